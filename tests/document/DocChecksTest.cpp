/*
 * Exercises the document's checks and lookups against temporary folders and recording services
 * instead of a real user session. Every test first builds a DocumentFolders, which supplies the
 * program, temp and user data folders and records prompts and wait cursor changes; most then
 * create a CDesignDoc, set its public state and compare what the calls return. Table-driven tests
 * list inputs beside expected results and loop over them. Output arguments often start with a
 * stale value, so a call that fails to write or clear them is noticed. Later steps in a test often
 * depend on earlier ones, such as a file being absent, then written, then changed.
 */
#include "DocumentTestSupport.h"

#include "controls/SystemUtils.h"
#include "platform/Registry.h"
#include "platform/WinPath.h"
#include "document/DesignDoc.h"
#include "document/DesignDocChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using doctest::DocumentFolders;
using doctest::MakeHostDirs;
using doctest::RecordingHost;
using qv::platform::HostToWinPath;
using qvtest::HostExists;
using qvtest::WriteHostFile;
using Names = std::vector<std::string>;

// Views are opaque to the document: these stand for two of them.
char g_viewStorage[2];
// Only the addresses matter: they are compared, never dereferenced. Two array elements guarantee
// that the two pointers differ.
CDesignView* const kView10 = reinterpret_cast<CDesignView*>(&g_viewStorage[0]);
CDesignView* const kView11 = reinterpret_cast<CDesignView*>(&g_viewStorage[1]);

// Answers view queries from fixed data and records requests for the properties sheet. The names it
// gives to views are what connect a view to a CPatchVersion, whose VersionName must be equal.
class ViewHost : public RecordingHost {
public:
    CDesignView* GetActiveDesignView() override { return active; }
    std::vector<CDesignView*> GetDesignViews() override { return {kView10, kView11}; }
    std::string GetViewVersionName(const CDesignView* view) const override {
        return view == kView10 ? "1.0" : view == kView11 ? "1.1" : "";
    }
    // Returns false on purpose: the caller is still expected to report 1, which shows that the
    // host's answer does not change the result.
    bool ShowFileProperties(const std::string& path) override {
        shown.push_back(path);
        return false;
    }
    CDesignView* active = nullptr;
    std::vector<std::string> shown;
};

// Fills Ext from the name by hand, so an entry has an extension to filter on without a file
// existing on disk.
std::unique_ptr<CSetupFileData> Entry(const std::string& dest, const std::string& name) {
    auto e = std::make_unique<CSetupFileData>();
    e->Dest = dest;
    e->FileName = name;
    e->Ext = GetFileExtensionLower(name);
    return e;
}

} // namespace

TEST(DocumentChecks, ValidateFileName) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    doc.SessionVars.Set("%ProductName%", "Widget", 1);
    // A one-letter variable name, so that the name "q" is both too short and a known variable.
    // Code 2 for it shows that the length check comes before the variable lookup.
    doc.SessionVars.Set("q", "one letter", 1);
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("here.txt"), "x"));
    const std::string here = folders.tmp.winPath("here.txt");
    const std::string gone = folders.tmp.winPath("gone.txt");
    // Drops prompts left by the setup, so the last expectation counts only those raised by
    // validation.
    folders.services.prompts.clear();

    const char* const kMalformed = "The path is malformed.";
    const char* const kUnknownVar = "The path is malformed.\r\nIt appears to contain an unknown session variable.";
    // The four flags are passed to ValidateFileName in this order. Constants and vars let #...#
    // and %...% names count as known, exist asks for the file to be present, and asPath demands a
    // full path.
    struct Case {
        std::string name;
        bool constants, exist, vars, asPath;
        int code;
        const char* message;
    };
    // The rows also fix the order of the checks. A known variable ends validation with 0, even
    // where exist is set and no such file was made, or where the name holds a wildcard. "a|b" with
    // exist set gives 5, not 4, because characters are checked before the disk. The extra sentence
    // about an unknown variable appears when lookup is on; with lookup off, %ProductName% gives
    // just the plain malformed message.
    const Case cases[] = {
        {"", true, true, true, true, 1, "The filename is empty."},
        {"a", false, false, false, false, 2, "The filename must be at least two characters."},
        {"q", true, false, true, false, 2, "The filename must be at least two characters."},  // a known variable too
        {"ok.txt", false, false, false, false, 0, ""},
        // Known variables make a name valid at once.
        {"%ProductName%\\app.exe", false, true, true, true, 0, ""},
        {"%ProductName%\\a*.exe", false, true, true, true, 0, ""},
        {"#WINDIR#\\notepad.exe", true, true, false, true, 0, ""},
        {"#WINDIR#\\notepad.exe", false, false, false, true, 3, kMalformed},
        {"%ProductName%\\app.exe", false, false, false, true, 3, kMalformed},
        {"%Unknown%\\app.exe", true, false, true, true, 3, kUnknownVar},
        // Paths.
        {"folder\\file.txt", false, false, false, true, 3, kMalformed},
        {"C:file.txt", false, false, false, true, 3, kMalformed},
        {"C:\\folder\\", false, false, false, true, 3, kMalformed},
        {"C:\\folder/", false, false, false, true, 3, kMalformed},
        {"\\\\server\\share\\f.txt", false, false, false, true, 0, ""},
        {"folder\\file.txt", false, false, false, false, 0, ""},  // not checked as a path
        // Characters, then existence.
        {"C:\\a\\b?.txt", false, false, false, true, 5, "The filename contains invalid characters."},
        {"a|b", false, true, false, false, 5, "The filename contains invalid characters."},
        {"say \"hi\"", false, false, false, false, 5, "The filename contains invalid characters."},
        {"<a>", false, false, false, false, 5, "The filename contains invalid characters."},
        {here, false, true, false, true, 0, ""},
        {gone, false, true, false, true, 4, "The file does not exist."},
        {gone, false, false, false, true, 0, ""},
    };
    for (const Case& c : cases) {
        // A valid name must clear the message, not leave the old text in place.
        std::string message = "stale";
        EXPECT_EQ(doc.ValidateFileName(c.name, c.constants, c.exist, c.vars, c.asPath, message), c.code) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
    }
    EXPECT_TRUE(folders.services.prompts.empty());
}

TEST(DocumentChecks, DiskSpaceQuestion) {
    DocumentFolders folders(false);
    const uint64_t kMB = 1048576;
    const std::string kText =
        "You must have at least 50 MB of free disk space\r\non your C:\\ drive in order to use file caching.\r\n"
        "File caching has been disabled for this build.\r\n\r\nClick Cancel to abort the build or OK to continue.";
    // In result, 1 means the build goes on and 0 that it is aborted. It is separate from enough,
    // which can be 0 while the build continues without caching.
    struct Case {
        uint64_t freeBytes;
        int readResult;  // 0: the free space was read
        std::vector<int> answers;
        int result;
        int32_t enough;
        bool asked;
    };
    // The first row has 52428800 + 943718 = 53372518 bytes, which is 50 whole megabytes, so the
    // question is asked. With no queued answer the build continues. The last two rows queue Cancel
    // yet expect 1, so a question asked by mistake would show up in the result as well as in the
    // prompt count.
    const Case cases[] = {
        {50 * kMB + 9 * kMB / 10, 0, {}, 1, 0, true},  // 50.9 MB is not more than 50
        {50 * kMB + 9 * kMB / 10, 0, {qv::platform::kIdOk}, 1, 0, true},
        {50 * kMB + 9 * kMB / 10, 0, {qv::platform::kIdCancel}, 0, 0, true},
        {0, 0, {qv::platform::kIdCancel}, 0, 0, true},
        {51 * kMB, 0, {qv::platform::kIdCancel}, 1, 1, false},
        {0, 1, {qv::platform::kIdCancel}, 1, 1, false},  // unreadable: enough
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.freeBytes) + " bytes, read " + std::to_string(c.readResult));
        // New services for each row keep answers and prompts from carrying over. The object is
        // declared before the scope that installs it, so it outlives that scope.
        qv::platform::RecordingServices fresh;
        fresh.answers = c.answers;
        qv::platform::ScopedServices scoped(&fresh);
        // Neither 0 nor 1, so the comparison proves that the function wrote the value.
        int32_t enough = -1;
        const int result = CheckDiskSpaceForCaching("C:\\", 50, &enough, [&](const std::string& root, uint64_t& b) {
            EXPECT_EQ(root, "C:\\");
            b = c.freeBytes;
            return c.readResult;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(enough, c.enough);
        // Must stop the test on a mismatch, since the first prompt is indexed below.
        ASSERT_EQ(fresh.prompts.size(), c.asked ? 1u : 0u);
        if (!c.asked) continue;
        const qv::platform::PromptRequest& p = fresh.prompts[0];
        EXPECT_EQ(p.text, kText);
        EXPECT_EQ(p.caption, "Notice");
        EXPECT_EQ(p.buttons, qv::platform::PromptButtons::OkCancel);
        EXPECT_EQ(p.icon, qv::platform::PromptIcon::Warning);
        EXPECT_EQ(p.defaultAnswer, qv::platform::kIdOk);
    }

    // The real reading: an unmapped drive cannot be read and counts as
    // enough; no drive has this much.
    int32_t enough = -1;
    EXPECT_EQ(CheckDiskSpaceForCaching("Q:\\", 10, &enough), 1);
    EXPECT_EQ(enough, 1);
    EXPECT_TRUE(folders.services.prompts.empty());
    folders.services.answers = {qv::platform::kIdCancel};
    // INT32_MAX megabytes is about 2 PiB, so the question is certain to come up, and Cancel turns
    // into 0. The null pointer shows that the enough output is optional.
    EXPECT_EQ(CheckDiskSpaceForCaching(folders.tmp.win(), INT32_MAX, nullptr), 0);
    ASSERT_EQ(folders.services.prompts.size(), 1u);
}

TEST(DocumentChecks, VariableNameLists) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    doc.SessionVars.Set("%ProductName%", "Widget", 1);
    doc.SessionVars.Set("%Company%", "Zen", 1);
    doc.BuildConfigs.AddConfig("Default")->SetConstant("#MINE#", "1", true);

    // The list functions append: an entry already in the vector stays in front of the new names.
    Names sessions{"kept"};
    doc.GetSessionVariableNames(sessions);
    EXPECT_EQ(sessions, (Names{"kept", "%ProductName%", "%Company%"}));

    Names constants;
    doc.GetDesignTimeConstantNames(constants);
    ASSERT_EQ(constants.size(), doc.DesignTimeConstants.GetCount());
    // Guards the index below and requires room for both the constant set on the configuration and
    // the predefined #WINDIR#.
    ASSERT_GE(constants.size(), 2u);
    EXPECT_EQ(constants[0], "#MINE#");
    EXPECT_NE(std::find(constants.begin(), constants.end(), "#WINDIR#"), constants.end());

    Names all{"kept"};
    doc.GetAllVariableNames(all);
    // %AppFolder% goes ahead of even the existing entry; session variables and then design-time
    // constants follow at the end.
    Names want{"%AppFolder%", "kept", "%ProductName%", "%Company%"};
    want.insert(want.end(), constants.begin(), constants.end());
    EXPECT_EQ(all, want);
}

TEST(DocumentChecks, GlobalVariableNamesAreReadOnceFound) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    Names names{"kept"};
    doc.GetGlobalVariableNames(names);  // no file yet: nothing, tried again later
    EXPECT_EQ(names, Names{"kept"});

    ASSERT_TRUE(MakeHostDirs(folders.programHost + "/Data"));
    const std::string file = folders.programHost + "/Data/_globalvars.xml";
    // Of the four elements under the root, two yield names: a GlobalVar without a Name is skipped,
    // and a Name under another element is ignored.
    ASSERT_TRUE(WriteHostFile(file,
                              "<Globals>\r\n<GlobalVar>\r\n<Name>_SourceFolder</Name>\r\n<Hint>h</Hint>\r\n"
                              "</GlobalVar>\r\n<GlobalVar>\r\n<Hint>no name</Hint>\r\n</GlobalVar>\r\n"
                              "<Other><Name>not a global</Name></Other>\r\n"
                              "<GlobalVar>\r\n<Name>_TempFolder</Name>\r\n</GlobalVar>\r\n</Globals>\r\n"));
    doc.GetGlobalVariableNames(names);
    EXPECT_EQ(names, (Names{"kept", "_SourceFolder", "_TempFolder"}));

    // The names are kept; the file is not read again.
    ASSERT_TRUE(WriteHostFile(file, "<Globals><GlobalVar><Name>changed</Name></GlobalVar></Globals>"));
    Names again;
    doc.GetGlobalVariableNames(again);
    EXPECT_EQ(again, (Names{"_SourceFolder", "_TempFolder"}));

    // Another root gives nothing.
    CDesignDoc other;
    // Names already held would be returned without reading the file, so the list is emptied to
    // force a read.
    other.GlobalVariableNames.clear();
    ASSERT_TRUE(WriteHostFile(file, "<Locals><GlobalVar><Name>x</Name></GlobalVar></Locals>"));
    Names none;
    other.GetGlobalVariableNames(none);
    EXPECT_TRUE(none.empty());
}

// The system folder lies inside the Windows folder, so it has to win when both match:
// C:\Windows\System32\a.dll becomes %SystemFolder%\a.dll. A match ignores case and must end at a
// backslash or at the end of the path, which is why System32drv falls back to the Windows folder
// and WindowsApps matches nothing.
TEST(DocumentChecks, SystemFolderSubstitution) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    doc.Paths.WindowsFolder = "C:\\Windows";
    doc.Paths.SystemFolder = "C:\\Windows\\System32";
    struct Case {
        const char* path;
        const char* result;
        bool inside;
    };
    const Case cases[] = {
        {"C:\\Windows", "%WindowsFolder%", true},
        {"c:\\windows\\notepad.exe", "%WindowsFolder%\\notepad.exe", true},
        {"C:\\Windows\\System32\\a.dll", "%SystemFolder%\\a.dll", true},
        {"C:\\WINDOWS\\system32", "%SystemFolder%", true},
        {"C:\\Windows\\System32drv\\b.sys", "%WindowsFolder%\\System32drv\\b.sys", true},
        {"C:\\WindowsApps\\x.exe", "C:\\WindowsApps\\x.exe", false},
        {"D:\\Windows\\x.exe", "D:\\Windows\\x.exe", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(doc.SubstituteSystemFolders(c.path), c.result) << c.path;
        EXPECT_EQ(doc.IsInWindowsOrSystemFolder(c.path), c.inside) << c.path;
    }
    // Without the folders nothing lies in them.
    doc.Paths.WindowsFolder.clear();
    doc.Paths.SystemFolder.clear();
    EXPECT_EQ(doc.SubstituteSystemFolders("C:\\Windows\\x.exe"), "C:\\Windows\\x.exe");
    EXPECT_FALSE(doc.IsInWindowsOrSystemFolder("C:\\Windows\\x.exe"));
}

TEST(DocumentChecks, CurrentFilter) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    // Leaves "Programs" as the sole filter, so the other names in the table cannot match one that
    // was there already.
    doc.Filters.RemoveAll();
    ASSERT_EQ(doc.Filters.AddFilter("Programs", CKLNFilesFilter::kPropExtension, CKLNFilesFilter::kRuleEqual, "exe"), 1);
    const auto exe = Entry("%AppFolder%", "a.exe");
    const auto txt = Entry("%AppFolder%", "a.txt");
    struct Case {
        const char* filter;
        int32_t on;
        bool exePasses, txtPasses;
    };
    const Case cases[] = {
        {"Programs", 1, true, false},
        {"PROGRAMS", 1, true, false},  // found ignoring case
        {"Programs", 0, true, true},
        {"Nothing", 1, true, true},    // names no filter: everything passes
        {"", 1, true, true},
    };
    for (const Case& c : cases) {
        doc.CurrentFilter = c.filter;
        doc.FilterOn = c.on;
        EXPECT_EQ(doc.PassesCurrentFilter(*exe), c.exePasses) << c.filter << " " << c.on;
        EXPECT_EQ(doc.PassesCurrentFilter(*txt), c.txtPasses) << c.filter << " " << c.on;
    }
}

TEST(DocumentChecks, ViewsAndPropertiesGoThroughTheHost) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    auto v10 = std::make_unique<CPatchVersion>();
    // Equal to the name ViewHost gives for kView10; the destination paths are found through this
    // match.
    v10->VersionName = "1.0";
    v10->Files.push_back(Entry("%AppFolder%", "a.exe"));
    v10->Files.push_back(Entry("%AppFolder%\\bin", "a.exe"));
    v10->Files.push_back(Entry("%AppFolder%", "a.exe"));   // once
    v10->Files.push_back(Entry("%AppFolder%", "A.exe"));   // case counts
    // A null entry must be skipped. Together with the exact duplicate, that leaves three paths
    // from five entries.
    v10->Files.push_back(nullptr);
    doc.Versions.push_back(std::move(v10));
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("f.txt"), "x"));
    const std::string file = folders.tmp.winPath("f.txt");

    // No host: no view, no sheet.
    Names list{"stale"};
    EXPECT_EQ(GetActiveDesignView(), nullptr);
    EXPECT_EQ(doc.FindDesignView("1.0"), nullptr);
    GetActiveViewDestinationPaths(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(ShowShellFileProperties(file), 0);

    ViewHost host;
    // The free functions below take no document, yet they reach the host set here.
    doc.SetHost(&host);
    EXPECT_EQ(doc.FindDesignView("1.0"), kView10);
    EXPECT_EQ(doc.FindDesignView("1.1"), kView11);
    EXPECT_EQ(doc.FindDesignView("1.2"), nullptr);

    list = {"stale"};
    GetActiveViewDestinationPaths(list);  // no active tab
    EXPECT_TRUE(list.empty());
    host.active = kView10;
    EXPECT_EQ(GetActiveDesignView(), kView10);
    GetActiveViewDestinationPaths(list);
    EXPECT_EQ(list, (Names{"%AppFolder%\\a.exe", "%AppFolder%\\bin\\a.exe", "%AppFolder%\\A.exe"}));
    list = {"stale"};
    GetViewDestinationPaths(kView11, list);  // its version is unknown
    EXPECT_TRUE(list.empty());

    // The sheet is asked for, under the wait cursor; its answer is not examined.
    EXPECT_EQ(ShowShellFileProperties(""), 0);
    EXPECT_EQ(ShowShellFileProperties(folders.tmp.winPath("gone.txt")), 0);
    EXPECT_TRUE(host.shown.empty());
    EXPECT_EQ(ShowShellFileProperties(file, &host), 1);
    EXPECT_EQ(host.shown, Names{file});
    // One on and off pair for all the calls above: those refused for a missing host, an empty path
    // or an absent file never touched the cursor.
    EXPECT_EQ(folders.services.waitCursor, (std::vector<bool>{true, false}));
    // The host is declared after the document and so is destroyed first; detaching it keeps the
    // document from holding a dangling pointer.
    doc.SetHost(nullptr);
}

TEST(DocumentChecks, UserDataFolder) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    const std::string appData = HostToWinPath(folders.tmp.hostPath("appdata"));
    EXPECT_EQ(GetUserAppDataFolder(), appData);
    const std::string userData = GetUserDataFolder();
    EXPECT_EQ(userData, appData + "\\Zendrow\\Quorvane\\3.0");
    // Asking for the folder also creates it; the same is checked for both fallbacks below.
    EXPECT_TRUE(HostExists(folders.UserDataHost()));

    // A shell folder too short to use gives way to the registry's value.
    qvtest::ScopedEnv shortFolder("QUORVANE_CSIDL_1A", "C:");
    if (GetCsidlFolderPath(0x1A).size() >= 3) GTEST_SKIP() << "the shell folder cannot be made short";
    // With neither a usable shell folder nor a registry value the result is empty, and the data
    // folder moves under the program folder.
    EXPECT_EQ(GetUserAppDataFolder(), "");
    EXPECT_EQ(GetUserDataFolder(), doc.Paths.ProgramFolder + "\\Data");
    EXPECT_TRUE(HostExists(folders.programHost + "/Data"));
    qv::platform::MemoryRegistry registry;
    qv::platform::ScopedRegistry scoped(&registry);
    qv::platform::RegKey key = 0;
    ASSERT_EQ(registry.CreateKey(qv::platform::HKEY_CURRENT_USER,
                                 "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                 qv::platform::KEY_ALL_ACCESS, key),
              0);
    const std::string roaming = folders.tmp.winPath("roaming");
    // The stored value ends in two backslashes and a null character, all of which must be trimmed
    // before the folder is used. The null is added as a counted string because a plain literal
    // would lose it.
    ASSERT_EQ(registry.SetValue(key, "AppData", qv::platform::REG_SZ, roaming + "\\\\" + std::string(1, '\0')), 0);
    registry.CloseKey(key);
    EXPECT_EQ(GetUserAppDataFolder(), roaming);
    EXPECT_EQ(GetUserDataFolder(), roaming + "\\Zendrow\\Quorvane\\3.0");
    EXPECT_TRUE(HostExists(folders.tmp.hostPath("roaming/Zendrow/Quorvane/3.0")));
}
