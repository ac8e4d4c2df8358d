// New, open, save and autosave of the document's project.

#include "DocumentTestSupport.h"

#include "core/SettingsStore.h"
#include "core/XmlDocument.h"
#include "platform/FileAttributes.h"
#include "platform/WinPath.h"
#include "document/DesignDoc.h"
#include "scripting/WizardScriptGenerator.h"
#include "tools/defaultscreens/DefaultScreens.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

using doctest::DocumentFolders;
using doctest::MakeHostDirs;
using qv::platform::HostToWinPath;
using qv::platform::PromptIcon;
using qvtest::HostExists;
using qvtest::ReadHostFile;
using qvtest::WriteHostFile;

constexpr time_t kFixedTime = 1940760000;  // 2031-07-02

// The host with what the document tells it.
class Host : public doctest::RecordingHost {
public:
    // These calls are kept in order, so a test can check the last one or the exact number of them.
    void SetStatusText(const std::string& text) override { status.push_back(text); }
    void AddToRecentFiles(const std::string& path) override { recent.push_back(path); }
    void SetAutosaveTimer(int minutes) override { timers.push_back(minutes); }
    std::vector<std::string> status, recent;
    std::vector<int> timers;
};

// Returns an empty list when the folder does not exist, so callers need not check first. Names
// that begin with a dot are left out, which also drops the entries for the folder itself and its
// parent.
std::vector<std::string> HostFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
    }
    // The system returns names in no particular order, so they are sorted to be compared with
    // fixed lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Turns a style into XML text, so that two styles can be compared as a whole and a difference is
// readable in the failure.
std::string StyleText(const CStyleData& style) {
    CXmlDocument doc;
    doc.SetDocument("<R>\r\n</R>");
    // Makes R the current element, so that the style is written inside it.
    doc.FindElement("R");
    style.WriteXml(doc);
    return doc.GetDocument();
}

std::vector<std::string> ScreenNames(const CKLNScreenList& list) {
    std::vector<std::string> names;
    for (const auto& s : list) names.push_back(s->Name);
    return names;
}

// A saved new project of the shipped data; its Windows path.
std::string SaveNewProject(DocumentFolders& folders, const std::string& rel,
                           const std::function<void(CDesignDoc&)>& change = {}) {
    CDesignDoc doc;
    doc.OnNewDocument();
    // The change comes after OnNewDocument, which would otherwise overwrite it with the defaults,
    // and before the save, so that it reaches the file.
    if (change) change(doc);
    const std::string path = folders.tmp.winPath(rel);
    EXPECT_TRUE(doc.SaveProjectXml(path, true));
    return path;
}

} // namespace

TEST(NewProject, StartsWithEveryDefault) {
    DocumentFolders folders(true);
    // The preferences are saved below this folder, so it has to exist first.
    ASSERT_TRUE(MakeHostDirs(folders.UserDataHost()));
    CSettingsStore& store = GetSettingsStore();
    // A new project takes its author, company, address and mail from these remembered values.
    store.WriteProfileString("Preferences", "LastAuthor", "Ada");
    store.WriteProfileString("Preferences", "LastCompany", "Acme");
    store.WriteProfileString("Preferences", "LastURL", "https://acme.example");
    store.WriteProfileString("Preferences", "LastEmail", "ada@acme.example");
    PreferencesData prefs;
    prefs.SetDefaults();
    prefs.AutoSaveEnabled = 1;
    prefs.AutoSaveInterval = 7;
    // The document reads the preferences from disk, so they must be saved before it is created.
    // The interval of 7 comes back at the end as the only timer call.
    ASSERT_NE(prefs.Save(), 0);

    Host host;  // outlives the document
    CDesignDoc doc;
    doc.SetHost(&host);
    doc.Clock = [] { return kFixedTime; };
    // A leftover selection from an earlier project, which the new one has to reset to -1.
    doc.SheetSelections[2] = 5;
    folders.services.prompts.clear();
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_TRUE(folders.services.prompts.empty()) << ::testing::PrintToString(folders.PromptTexts());

    ASSERT_EQ(doc.Versions.size(), 3u);
    EXPECT_EQ(doc.Versions[0]->VersionName, "1.0");
    EXPECT_EQ(doc.Versions[1]->VersionName, "1.1");
    EXPECT_EQ(doc.Versions[2]->VersionName, "1.2");
    ASSERT_EQ(doc.BuildConfigs.Configs.size(), 1u);
    EXPECT_EQ(doc.BuildConfigs.Configs[0]->Name, "Default");
    EXPECT_EQ(ScreenNames(doc.BeforeScreens),
              (std::vector<std::string>{"Ready to Patch", "Software is Current", "Cannot Locate Software"}));
    EXPECT_EQ(ScreenNames(doc.DuringScreens.Screens), std::vector<std::string>{"Patching"});
    EXPECT_EQ(ScreenNames(doc.AfterScreens), std::vector<std::string>{"Patch Complete"});
    ASSERT_EQ(doc.ProjectLanguages.size(), 1u);
    EXPECT_EQ(doc.ProjectLanguages[0]->Name, "English");
    EXPECT_EQ(doc.ProjectLanguages[0]->Default, 1);
    ASSERT_EQ(doc.GlobalIncludes.Files.size(), 1u);
    EXPECT_NE(doc.SessionVars.Find("%ProductName%"), nullptr);

    const CProjectData& p = doc.ProjectData;
    EXPECT_EQ(p.ProjFileDesc, "New Project");
    EXPECT_EQ(p.ProjFileAuthor, "Ada");
    EXPECT_EQ(p.ProjFileCompany, "Acme");
    EXPECT_EQ(p.ProjFileCopyright, "Copyright 2031 Acme");
    EXPECT_EQ(p.ProjFileURL, "https://acme.example");
    EXPECT_EQ(p.ProjFileEmail, "ada@acme.example");
    EXPECT_EQ(p.ProjFileCreatedVer, "3.0.0.0");
    // Empty because the project has never been saved. The version that created it is filled in at
    // once, while this one is written by the first save.
    EXPECT_EQ(p.ProjFileSavedVer, "");
    const CQXEvent* startup = p.FindEvent("on startup");
    ASSERT_NE(startup, nullptr);
    EXPECT_EQ(startup->Script, WizardScriptGenerator().BuildDefaultStartupScript());

    // The screens carry the default theme's style.
    const CKLNThemeData* theme = doc.Themes.FindTheme("Quorvane Default");
    ASSERT_NE(theme, nullptr);
    for (const auto* list : {&doc.BeforeScreens, &doc.DuringScreens.Screens, &doc.AfterScreens})
        for (const auto& s : *list) EXPECT_EQ(StyleText(s->StyleData), StyleText(theme->StyleData)) << s->Name;

    // One undo state, nothing modified, the views and the timer told.
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(doc.IsModified());
    for (int s : doc.SheetSelections) EXPECT_EQ(s, -1);
    EXPECT_NE(std::find(host.refreshes.begin(), host.refreshes.end(), std::make_pair(true, false)),
              host.refreshes.end());
    EXPECT_EQ(host.timers, std::vector<int>{7});
    EXPECT_EQ(doc.GetPathName(), "");
}

TEST(NewProject, TheShippedDefaultScreensAreWhatTheGeneratorWrites) {
    const std::string bin = QV_BIN_DIR;
    CStyleData style;
    // The generator works from the style of the shipped theme, so a change to that theme also
    // makes the shipped screens out of date.
    ASSERT_TRUE(qvdata::ReadThemeStyle(ReadHostFile(bin + "/Themes/Quorvane Default/Quorvane Default.xml"), style));
    const auto files = qvdata::MakeDefaultScreenFiles(style);
    EXPECT_EQ(files.size(), 7u);
    // The blank custom screen is in the gallery for before and after
    // patching, and no new project starts with it.
    const std::string custom = files.at("Screens\\Custom\\Custom.dat");
    EXPECT_NE(custom.find("<Type>170</Type>"), std::string::npos) << custom;
    EXPECT_NE(custom.find("<GalleryVisiblity>3</GalleryVisiblity>"), std::string::npos) << custom;
    EXPECT_EQ(files.at("Data\\_DefaultScreens.xml").find("Custom"), std::string::npos);
    for (const auto& [rel, bytes] : files) {
        std::string host = rel;
        // The keys are Windows paths, while the files are read from the host's file system.
        std::replace(host.begin(), host.end(), '\\', '/');
        EXPECT_EQ(ReadHostFile(bin + "/" + host), bytes) << rel << ": run qv-default-screens data";
    }
}

TEST(DefaultScreens, BadFilesAreReportedAndLeaveTheListsEmpty) {
    DocumentFolders folders(true);
    CDesignDoc doc;
    const std::string file = folders.tmp.winPath("screens.xml");
    doc.Paths.DefaultScreensFile = file;
    struct Case {
        const char* bytes;  // nullptr: no file
        const char* message;
    };
    // The rows cover a missing file, an unclosed element, text that is not XML, and well-formed
    // XML with the wrong root. The missing file must come first, because later rows write to the
    // same path and do not remove it.
    const Case cases[] = {
        {nullptr, "Could not add default screens. File not found:\r\n"},
        {"<QV2DefaultScreens><BeforePatching>", "Could not add default screens. Invalid XML file:\r\n"},
        {"no XML here", "Could not add default screens. Invalid XML file:\r\n"},
        {"<DefaultScreens/>", "Could not add default screens. Invalid default screens file:\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        if (c.bytes) {
            ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("screens.xml"), c.bytes));
        }
        // Empties the lists, so the checks below show that a bad file adds no screen, and not just
        // that old ones remain.
        doc.DeleteContents();
        folders.services.prompts.clear();
        doc.LoadDefaultScreens();
        // Exactly one message per failure: a file that fails the first check must not go on to the
        // next and be reported twice.
        ASSERT_EQ(folders.services.prompts.size(), 1u);
        const auto& prompt = folders.services.prompts[0];
        EXPECT_EQ(prompt.text, c.message + file);
        EXPECT_EQ(prompt.caption, "Project Initialization Warning");
        EXPECT_EQ(prompt.icon, PromptIcon::Warning);
        EXPECT_FALSE(prompt.ownedByMainWindow);
        EXPECT_TRUE(doc.BeforeScreens.empty());
        EXPECT_TRUE(doc.DuringScreens.Screens.empty());
        EXPECT_TRUE(doc.AfterScreens.empty());
    }
}

TEST(DefaultScreens, GroupsInAnyOrderAndOnlyOneWhilePatchingScreen) {
    DocumentFolders folders(true);
    CDesignDoc doc;
    doc.Paths.DefaultScreensFile = folders.tmp.winPath("screens.xml");
    // The groups are stored in reverse, to show that each is found by its name and not by its
    // position. The WhilePatching group has two screens, of which only the first is taken.
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("screens.xml"),
                              "<QV2DefaultScreens>\r\n<AfterPatching><ScreenName>Patch Complete</ScreenName>"
                              "<ScreenName>Ready to Patch</ScreenName></AfterPatching>\r\n"
                              "<WhilePatching><ScreenName>Patching</ScreenName><ScreenName>Patch Complete</ScreenName>"
                              "</WhilePatching>\r\n<BeforePatching><ScreenName>No Such Screen</ScreenName>"
                              "<ScreenName>Software is Current</ScreenName><ScreenName>Software is Current"
                              "</ScreenName></BeforePatching>\r\n</QV2DefaultScreens>"));
    doc.DeleteContents();
    folders.services.prompts.clear();
    doc.LoadDefaultScreens();
    // The unknown screen is skipped without a message, unlike a bad list file, which is reported.
    EXPECT_TRUE(folders.services.prompts.empty());
    // A screen that will not load is passed over; a second copy gets a number.
    EXPECT_EQ(ScreenNames(doc.BeforeScreens),
              (std::vector<std::string>{"Software is Current", "Software is Current 01"}));
    EXPECT_EQ(ScreenNames(doc.DuringScreens.Screens), std::vector<std::string>{"Patching"});
    // Within a group the order of the file is kept. "Ready to Patch" is accepted here although a
    // new project uses it before patching, so a screen is not tied to one group.
    EXPECT_EQ(ScreenNames(doc.AfterScreens), (std::vector<std::string>{"Patch Complete", "Ready to Patch"}));
}

TEST(OpenDocument, MissingAndEmptyFilesOpenAsNewProjectsUnderTheirPath) {
    DocumentFolders folders(true);
    // Both cases give a new project that already has the requested path, so a first save goes
    // there without asking. Until then the disk is untouched: a missing file stays missing and an
    // empty one stays empty.
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "zero bytes" : "missing");
        const std::string host = folders.tmp.hostPath(exists ? "empty.qv2" : "missing.qv2");
        if (exists) {
            ASSERT_TRUE(WriteHostFile(host, ""));
        }
        CDesignDoc doc;
        folders.services.prompts.clear();
        ASSERT_TRUE(doc.OnOpenDocument(HostToWinPath(host)));
        EXPECT_TRUE(folders.services.prompts.empty()) << ::testing::PrintToString(folders.PromptTexts());
        EXPECT_EQ(doc.GetPathName(), HostToWinPath(host));
        EXPECT_EQ(doc.Versions.size(), 3u);
        EXPECT_EQ(doc.BeforeScreens.size(), 3u);
        EXPECT_FALSE(doc.IsModified());
        EXPECT_FALSE(doc.CanUndo());
        // Nothing was written.
        EXPECT_EQ(HostExists(host), exists);
        if (exists) {
            EXPECT_EQ(ReadHostFile(host), "");
        }
    }
}

TEST(OpenDocument, AFailedOpenLeavesAnUntitledNewProjectThatWritesNothing) {
    DocumentFolders folders(true);
    // The extra version makes four, so this project can be told from a new one, which has three.
    const std::string good = SaveNewProject(folders, "good.qv2", [](CDesignDoc& d) { d.AddVersion("2.0"); });
    const std::string goodBytes = ReadHostFile(folders.tmp.hostPath("good.qv2"));
    // The ProjectData section is complete and the Versions section is absent, so loading fails
    // after part of the file has been read. The description "half" must not survive in the
    // document.
    const std::string damaged = "<DocumentData>\r\n<ProductID>{A9481884-10F4-4345-AEF9-D74B4E41AB1F}</ProductID>\r\n"
                                "<ProjectData><ProjFileDesc>half</ProjFileDesc></ProjectData>\r\n</DocumentData>";
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("bad.qv2"), damaged));

    for (const bool withHost : {true, false}) {
        SCOPED_TRACE(withHost ? "with a main window" : "without");
        Host host;
        CDesignDoc doc;
        if (withHost) doc.SetHost(&host);
        // A good project is opened first, so that there is an earlier path and content that a
        // failed open could wrongly keep.
        ASSERT_TRUE(doc.OnOpenDocument(good));
        ASSERT_EQ(doc.Versions.size(), 4u);
        folders.services.prompts.clear();
        EXPECT_FALSE(doc.OnOpenDocument(folders.tmp.winPath("bad.qv2")));

        ASSERT_EQ(folders.services.prompts.size(), 1u);
        const auto& prompt = folders.services.prompts[0];
        // With a host, the heading is the caption and the main window owns the prompt. Without
        // one, the heading is put in front of the text and the caption is the product name.
        if (withHost) {
            EXPECT_EQ(prompt.text, "Failed to read the Versions section.");
            EXPECT_EQ(prompt.caption, "Error Loading Document");
            EXPECT_TRUE(prompt.ownedByMainWindow);
            // The status line has to return to its idle text, or the loading message would stay
            // after the failure.
            EXPECT_EQ(host.status.back(), "Ready");
        } else {
            EXPECT_EQ(prompt.text, "Error Loading Document: Failed to read the Versions section.");
            EXPECT_EQ(prompt.caption, "Quorvane");
        }
        EXPECT_EQ(prompt.icon, PromptIcon::Error);

        // Untitled, new, unchanged: neither autosave nor Save reaches a file.
        EXPECT_EQ(doc.GetPathName(), "");
        EXPECT_EQ(doc.Versions.size(), 3u);
        EXPECT_EQ(doc.ProjectData.ProjFileDesc, "New Project");
        EXPECT_FALSE(doc.IsModified());
        // Without a path there is no project folder to put a copy in, so autosave does nothing and
        // returns 0.
        EXPECT_EQ(doc.AutoSaveProject(), 0);
        EXPECT_FALSE(doc.DoSave(doc.GetPathName()));  // asks for a name; the picker is cancelled
        EXPECT_EQ(ReadHostFile(folders.tmp.hostPath("bad.qv2")), damaged);
        EXPECT_EQ(ReadHostFile(folders.tmp.hostPath("good.qv2")), goodBytes);
        // The four folders belong to the test setup. With the two projects they must be all that
        // is there, so no Autosave folder and no stray file was made.
        EXPECT_EQ(HostFiles(folders.tmp.host()),
                  (std::vector<std::string>{"allusers", "appdata", "bad.qv2", "docs", "good.qv2", "program"}));
    }
}

TEST(OpenDocument, TheReadOnlyQuestion) {
    DocumentFolders folders(true);
    // The first project has four versions and the read-only one three, so the version count tells
    // which of them is open.
    const std::string first = SaveNewProject(folders, "first.qv2", [](CDesignDoc& d) { d.AddVersion("9.0"); });
    const std::string ro = SaveNewProject(folders, "ro.qv2");
    ASSERT_EQ(chmod(folders.tmp.hostPath("ro.qv2").c_str(), 0444), 0);
    const std::string roBytes = ReadHostFile(folders.tmp.hostPath("ro.qv2"));
    struct Case {
        bool unattended;
        int answer;
        bool opens, asked;
    };
    // Yes opens the file and No refuses it. The unattended row has No waiting as its answer and
    // must still open, which shows that the question was not put at all.
    const Case cases[] = {{false, qv::platform::kIdYes, true, true},
                          {false, qv::platform::kIdNo, false, true},
                          {true, qv::platform::kIdNo, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.unattended) + " " + std::to_string(c.answer));
        Host host;
        CDesignDoc doc;
        doc.SetHost(&host);
        doc.SetUnattendedBuild(c.unattended);
        ASSERT_TRUE(doc.OnOpenDocument(first));
        // An unattended build keeps no undo state of the project.
        EXPECT_EQ(doc.GetUndoCount(), c.unattended ? 0u : 1u);
        folders.services.prompts.clear();
        folders.services.answers.push_back(c.answer);  // the queue goes on from the last answer taken
        EXPECT_EQ(doc.OnOpenDocument(ro), c.opens);
        ASSERT_EQ(folders.services.prompts.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            const auto& prompt = folders.services.prompts[0];
            EXPECT_EQ(prompt.text, "The file \"" + ro +
                                       "\" is read-only.\nYou will not be able to save changes made to this file.  "
                                       "Are you sure that you want to open this file?");
            EXPECT_EQ(prompt.caption, "File is Read-Only");
            EXPECT_EQ(prompt.buttons, qv::platform::PromptButtons::YesNo);
            EXPECT_EQ(prompt.icon, PromptIcon::Question);
            EXPECT_EQ(prompt.defaultAnswer, qv::platform::kIdYes);
        }
        // No leaves the project as it was.
        EXPECT_EQ(doc.GetPathName(), c.opens ? ro : first);
        EXPECT_EQ(doc.Versions.size(), c.opens ? 3u : 4u);
        EXPECT_EQ(ReadHostFile(folders.tmp.hostPath("ro.qv2")), roBytes);
    }
}

TEST(ProjectLanguages, CheckedAfterLoading) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    // Builds one language entry. The primary number and the list of secondary numbers identify the
    // language, while the name is only for display.
    auto language = [](const char* name, int primary, std::vector<uint8_t> secondary, int isDefault, int rtl = 0) {
        auto l = std::make_unique<CKLNLanguageMap>();
        l->Name = name;
        l->Primary = primary;
        l->Secondary = std::move(secondary);
        l->Default = isDefault;
        l->RTL = rtl;
        return l;
    };
    struct Case {
        const char* name;
        // The entries are owned by unique pointers and cannot be copied into the table, so each
        // row holds functions that make new ones whenever they are needed.
        std::vector<std::function<std::unique_ptr<CKLNLanguageMap>()>> map, project;
        std::vector<std::string> expected;  // name:default:rtl
        bool message;
    };
    auto english = [&] { return language("English", 9, {1, 2}, 0); };
    auto german = [&] { return language("German", 7, {1}, 1, 1); };
    // German is marked as default in the map, yet the first row takes English and the last keeps
    // German at 0. The map's default flag is therefore not carried into the project.
    const std::vector<Case> cases = {
        {"none takes English", {german, english}, {}, {"English:1:0"}, false},
        {"none and no English", {german}, {}, {}, true},
        {"the first becomes default",
         {german, english},
         {[&] { return language("Old German", 7, {1}, 0); }, [&] { return language("Klingon", 99, {}, 0); }},
         {"German:1:1", "Klingon:0:0"},
         false},
        {"the project's own default flag stays",
         {german, english},
         {[&] { return language("Deutsch", 7, {1}, 0); }, [&] { return language("Englisch", 9, {2}, 1); }},
         {"German:0:1", "English:1:0"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One document serves the whole table, so both lists are rebuilt for each row.
        doc.LanguageMap.Entries.clear();
        for (const auto& m : c.map) doc.LanguageMap.Entries.push_back(m());
        doc.ProjectLanguages.clear();
        for (const auto& p : c.project) doc.ProjectLanguages.push_back(p());
        folders.services.prompts.clear();
        doc.CheckProjectLanguages();
        std::vector<std::string> got;
        for (const auto& l : doc.ProjectLanguages)
            got.push_back(l->Name + ":" + std::to_string(l->Default) + ":" + std::to_string(l->RTL));
        EXPECT_EQ(got, c.expected);
        ASSERT_EQ(folders.services.prompts.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(folders.services.prompts[0].text,
                      "There are no languages in your project and the English language map\r\ncould not be found. "
                      "Please re-install Quorvane and try again.");
            EXPECT_EQ(folders.services.prompts[0].caption, "Error");
            EXPECT_EQ(folders.services.prompts[0].icon, PromptIcon::Warning);
        }
    }
}

TEST(Autosave, NamingAndPruning) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    doc.Clock = [] { return kFixedTime; };
    doc.OnNewDocument();
    // A project without a path has no folder for its copies, so the call returns 0 and records no
    // path.
    EXPECT_EQ(doc.AutoSaveProject(), 0);  // never saved
    EXPECT_EQ(doc.GetLastAutosavePath(), "");

    ASSERT_TRUE(MakeHostDirs(folders.tmp.hostPath("proj")));
    ASSERT_TRUE(doc.DoSave(folders.tmp.winPath("proj/p.qv2")));
    const std::string projectBytes = ReadHostFile(folders.tmp.hostPath("proj/p.qv2"));
    doc.SetModifiedFlag(true);
    // A normal save would replace this text with the product version. It stays "old" in the
    // document and in the copy, which shows that autosave does not stamp the project.
    doc.ProjectData.ProjFileSavedVer = "old";

    std::tm local{};
    const time_t t = kFixedTime;
    // The names use local time, so the expected one is worked out the same way and the test passes
    // in any time zone.
    localtime_r(&t, &local);
    char name[64];
    strftime(name, sizeof name, "autosave_%Y-%m-%d_%H-%M-%S.qv2", &local);
    const std::string folder = folders.tmp.hostPath("proj/Autosave");

    struct Case {
        const char* name;
        int purgeLevel;
        std::vector<std::string> before;  // files in the folder; empty: no folder
        std::vector<std::string> after;   // besides the new copy
    };
    const std::vector<std::string> ten = {
        "autosave_2020-01-01_00-00-00.qv2", "autosave_2020-01-02_00-00-00.qv2", "autosave_2020-01-03_00-00-00.qv2",
        "autosave_2020-01-04_00-00-00.qv2", "autosave_2020-01-05_00-00-00.qv2", "autosave_2020-01-06_00-00-00.qv2",
        "autosave_2020-01-07_00-00-00.qv2", "autosave_2020-01-08_00-00-00.qv2", "autosave_2020-01-09_00-00-00.qv2",
        "autosave_2020-01-10_00-00-00.qv2"};
    const std::vector<Case> cases = {
        {"a fresh folder is not pruned", 1, {}, {}},
        {"ten kept with the new one", 10, ten, std::vector<std::string>(ten.begin() + 1, ten.end())},
        {"below the level nothing goes", 10, {ten[0], ten[1]}, {ten[0], ten[1]}},
        {"level 0 deletes every copy", 0, {ten[0], ten[1], ten[2]}, {}},
        {"other names stay", 2, {ten[0], ten[1], "notes.qv2", "autosave_x.txt"}, {ten[1], "autosave_x.txt", "notes.qv2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string cmd;
        // The clock stands still, so each row produces the same file name and the previous one
        // must be cleared away. The files go first because rmdir only removes an empty folder.
        for (const auto& n : HostFiles(folder)) {
            const std::string f = folder + "/" + n;
            chmod(f.c_str(), 0644);
            unlink(f.c_str());
        }
        rmdir(folder.c_str());
        // Without earlier files the folder is left out, so autosave has to create it.
        if (!c.before.empty()) {
            ASSERT_TRUE(MakeHostDirs(folder));
            for (const auto& n : c.before) ASSERT_TRUE(WriteHostFile(folder + "/" + n, "old"));
            // The first name is the oldest one, and so the one that is pruned whenever something
            // has to go.
            chmod((folder + "/" + c.before[0]).c_str(), 0444);  // read-only copies go too
        }
        doc.Preferences.AutoSavePurgeLevel = c.purgeLevel;
        EXPECT_EQ(doc.AutoSaveProject(), 1);
        EXPECT_EQ(doc.GetLastAutosavePath(), HostToWinPath(folder + "/" + name));
        std::vector<std::string> expected = c.after;
        expected.push_back(name);
        // The new name has to be sorted in, because HostFiles returns its names in order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(HostFiles(folder), expected);
    }
    // The copy leaves the document as it was.
    EXPECT_EQ(doc.GetPathName(), folders.tmp.winPath("proj/p.qv2"));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.ProjectData.ProjFileSavedVer, "old");
    EXPECT_EQ(ReadHostFile(folders.tmp.hostPath("proj/p.qv2")), projectBytes);
    EXPECT_NE(ReadHostFile(folder + "/" + name).find("<ProjFileSavedVer>old</ProjFileSavedVer>"), std::string::npos);
}

TEST(SaveAs, ThePickerAndTheLastFolder) {
    DocumentFolders folders(false);
    ASSERT_TRUE(MakeHostDirs(folders.UserDataHost()));
    Host host;  // outlives the document
    CDesignDoc doc;
    doc.SetHost(&host);
    doc.OnNewDocument();
    doc.Preferences.ProjectsFolder = folders.tmp.winPath("projects/mine");
    doc.SetModifiedFlag(true);

    // Cancelled: nothing saved; the projects folder was made to start in.
    EXPECT_FALSE(doc.DoSave(""));
    ASSERT_EQ(folders.services.pickers.size(), 1u);
    // This refers into the recorded list, so its checks stay ahead of the next DoSave, which adds
    // an entry.
    const auto& request = folders.services.pickers[0];
    EXPECT_EQ(request.kind, qv::platform::PickerKind::Save);
    EXPECT_EQ(request.filter, "Project Files (*.qv2)|*.qv2|All Files (*.*)|*.*||");
    EXPECT_EQ(request.initialName, "Untitled.qv2");
    EXPECT_EQ(request.defaultExtension, "qv2");
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_EQ(request.initialFolder, folders.tmp.winPath("projects/mine"));
    // Neither "projects" nor "mine" existed before, so the missing parent folder is created as
    // well.
    EXPECT_TRUE(HostExists(folders.tmp.hostPath("projects/mine")));
    EXPECT_TRUE(doc.IsModified());

    qv::platform::PickerAnswer answer;
    answer.cancelled = false;
    answer.path = folders.tmp.winPath("projects/mine/a.qv2");
    folders.services.pickerAnswers.push_back(answer);
    ASSERT_TRUE(doc.DoSave(""));
    EXPECT_EQ(doc.GetPathName(), answer.path);
    EXPECT_EQ(host.recent.back(), answer.path);
    // A save under a new name clears the modified flag, stamps the version and remembers the
    // folder, none of which happened when the picker was cancelled.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.ProjectData.ProjFileSavedVer, "3.0.0.0");
    EXPECT_EQ(GetSettingsStore().GetProfileString("Defaults", "LastFileOpenDir", "NONE"),
              folders.tmp.winPath("projects/mine"));

    // The next dialog starts where the last one ended; Save As a copy keeps
    // the document's own path.
    answer.path = folders.tmp.winPath("b.qv2");
    folders.services.pickerAnswers.push_back(answer);
    // The second argument decides whether the document takes over the new path. With false, the
    // file is written but later saves still go to a.qv2.
    ASSERT_TRUE(doc.DoSave("", false));
    ASSERT_EQ(folders.services.pickers.size(), 3u);
    EXPECT_EQ(folders.services.pickers[2].initialFolder, folders.tmp.winPath("projects/mine"));
    EXPECT_EQ(doc.GetPathName(), folders.tmp.winPath("projects/mine/a.qv2"));
    EXPECT_TRUE(HostExists(folders.tmp.hostPath("b.qv2")));
}

TEST(PluginNotice, NamesThePluginsWhoseActionsAreBuiltIn) {
    DocumentFolders folders(false);
    const std::string plugins = folders.programHost + "/Includes/Plugins";
    // The plugins have to be in place before any document is created, because the document looks
    // for them when it is built. The library files hold only dummy text; the descriptor beside
    // each one gives the plugin's name.
    for (const char* name : {"xml", "CRYPTO", "Other"}) {
        ASSERT_TRUE(MakeHostDirs(plugins + "/" + name));
        const std::string lib = plugins + "/" + name + "/" + name + ".lmd";
        ASSERT_TRUE(WriteHostFile(lib, "MZ a Windows library"));
        ASSERT_TRUE(WriteHostFile(lib + ".xml", std::string("<PluginDescriptor><PluginName>") + name +
                                                    "</PluginName><ActionTemplates/></PluginDescriptor>"));
    }
    const std::string notice = "The following plugins are included in this project\r\nbut are no longer necessary "
                               "because the actions they\r\ninclude are now built into this product:\r\n\r\n";
    const std::string tail = "\r\nAlthough the plugins will still work with this project\r\nit is better to remove "
                             "them in order to save size in\r\nyour patch executable. You can remove them from\r\n"
                             "Project > Resources on the \"Plugins\" tab.";
    struct Case {
        std::vector<std::string> listed;
        bool unattended;
        const char* lines;  // nullptr: no notice
    };
    const std::vector<Case> cases = {
        {{"Other\\Other.lmd", "CRYPTO\\crypto.lmd", "xml\\XML.LMD"}, false, "Crypto\r\nXML\r\n"},
        {{"xml\\xml.lmd"}, true, nullptr},
        {{"Other\\Other.lmd"}, false, nullptr},
        {{}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.listed));
        // The file is written again for each row, with only the plugin list changed.
        const std::string path = SaveNewProject(folders, "p.qv2", [&](CDesignDoc& d) { d.ProjectData.ActionPlugins = c.listed; });
        CDesignDoc doc;
        // Makes sure that the three plugins were found; otherwise a row that expects no notice
        // could pass for the wrong reason.
        ASSERT_EQ(doc.ActionPlugins.GetCount(), 3);
        doc.SetUnattendedBuild(c.unattended);
        folders.services.prompts.clear();
        ASSERT_TRUE(doc.OnOpenDocument(path));
        // Other prompts may be shown while a project opens, so only those with this caption are
        // counted. The pointers refer into the recorded prompts and hold only until more are
        // added.
        std::vector<const qv::platform::PromptRequest*> notices;
        for (const auto& p : folders.services.prompts)
            if (p.caption == "Notice") notices.push_back(&p);
        // An unattended build gets no notice even though its project lists a built-in plugin, so
        // nothing waits for an answer.
        ASSERT_EQ(notices.size(), c.lines ? 1u : 0u);
        if (c.lines) {
            EXPECT_EQ(notices[0]->text, notice + c.lines + tail);
            EXPECT_EQ(notices[0]->icon, PromptIcon::Information);
        }
    }
}
