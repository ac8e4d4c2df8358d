/*
 * Checks the project report from both ends: the tree of report options with its stored settings
 * and default paths, and the HTML that the generator writes from a document. Option tests drive
 * the tree directly and compare its states as a digit string. Generator tests build a document in
 * ReportFixture, run the generator with a fixed clock and time zone, read the written file back
 * and compare it with golden files or search it for lines. The cancel test swaps in services whose
 * working window raises the cancel flag after a set number of pumps, and the last test runs the
 * command-line tool.
 */
#include "document/DocumentTestSupport.h"

#include "builder/ProjectReportGenerator.h"
#include "builder/ReportOptions.h"
#include "core/OutputLineSink.h"
#include "core/QXEvent.h"
#include "core/SettingsStore.h"
#include "platform/FileAttributes.h"
#include "platform/WinPath.h"
#include "project/PrimerFile.h"
#include "project/SetupFileData.h"
#include "screens/KLNLanguageMap.h"
#include "screens/KLNScreenStaticText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <cstdlib>
#include <sys/wait.h>
#include <string>

namespace {

using qv::platform::HostToWinPath;
using qvtest::ReadHostFile;
using qvtest::ScopedEnv;
using qvtest::TempDir;
using Tree = CReportOptionsTree;

// ---- Options -------------------------------------------------------------------

struct SettingsFolder {
    // Members are built in declaration order before this body runs: the temporary folder, then
    // XDG_CONFIG_HOME pointing at it, then the store. Keep that order, since the variable takes
    // its value from tmp. The settings subfolder is made last, after the store is constructed but
    // before a test uses it.
    SettingsFolder() { doctest::MakeHostDirs(tmp.hostPath("Zendrow/Quorvane/3.0")); }
    TempDir tmp;
    ScopedEnv xdg{"XDG_CONFIG_HOME", tmp.host().c_str()};
    CSettingsStore store;
};

// Writes one digit per item in item order, so a whole tree compares as one string: 1 is unchecked,
// 2 checked and 3 partly checked.
std::string States(const Tree& tree) {
    std::string out;
    for (int i = 0; i < Tree::kItemCount; ++i) out += static_cast<char>('0' + tree.GetState(i));
    return out;
}

// Each case seeds a tree, changes one item and lets OnCheckStateChanged carry the change down and
// up. A parent whose children agree takes their state, otherwise it becomes 3. Unchecking the
// patch report in a fully checked tree thus unchecks its parent, the build configurations, and
// leaves the root at 3.
TEST(ReportOptions, PropagationDownAndUp) {
    // Item order: Full, Files, FileProps, Verbose, Vars, Screens, Actions,
    // Languages, Resources, BuildConfigs, PatchReport.
    const struct {
        int item, state;
        const char* before;
        const char* after;
    } cases[] = {
        // The only child of a parent takes the parent along.
        {Tree::kPatchReport, 1, "22222222222", "32222222211"},
        {Tree::kBuildConfigurations, 2, "32222222211", "22222222222"},
        // A leaf under Files makes Files and the root partly checked.
        {Tree::kFileProperties, 1, "22222222222", "33122222222"},
        // Unchecking the root unchecks everything.
        {Tree::kFullReport, 1, "33122222222", "11111111111"},
        {Tree::kFullReport, 2, "11111111111", "22222222222"},
        // All children of Files unchecked again: Files uniform, root partly.
        {Tree::kVerboseFileProperties, 1, "33122222222", "31112222222"},
        {Tree::kSessionVariables, 1, "22222222222", "32221222222"},
    };
    for (const auto& c : cases) {
        Tree tree;
        // SetState stores a state without carrying it to other items, so the seeding order does
        // not matter.
        for (int i = 0; i < Tree::kItemCount; ++i) tree.SetState(i, c.before[i] - '0');
        tree.SetState(c.item, c.state);
        tree.OnCheckStateChanged(c.item);
        EXPECT_EQ(States(tree), c.after) << c.item << " from " << c.before;
    }
}

// The steps share one tree, so each expected string builds on the step before it.
TEST(ReportOptions, StoredStatesSpaceBarAndCollection) {
    SettingsFolder settings;
    // Stored values outside 1 to 3 load as unchecked: 0, 4 and 7 in items 2 to 4 all become 1. The
    // last value is not written, which leaves the patch report key missing.
    const int stored[] = {2, 3, 0, 4, 7, 1, 2, 2, 2, 2, 2};
    for (int i = 0; i < Tree::kItemCount; ++i)
        if (i != Tree::kPatchReport) settings.store.WriteProfileInt("ReportPrefs", Tree::GetItemInfo(i).key, stored[i]);
    Tree tree;
    // Loading takes the states as stored and does not work out parents again: the root stays 2
    // although some items under it are unchecked.
    tree.LoadStates(settings.store);
    EXPECT_EQ(States(tree), "23111122222");  // missing key: 2

    ReportOptions o = tree.CollectOptions();
    EXPECT_EQ(o.General, 1);
    EXPECT_EQ(o.Files, 1);  // partly checked Files is on
    EXPECT_EQ(o.FileProperties, 0);
    EXPECT_EQ(o.SessionVariables, 0);
    EXPECT_EQ(o.Actions, 1);
    EXPECT_EQ(o.PatchReport, 1);

    // Space: 3 counts as 1 and becomes 2; 2 becomes 1.
    tree.ToggleWithSpace(Tree::kFiles);
    // Files goes from 3 to 2 and takes its two children along. The root turns from 2 to 3, because
    // session variables and screens are still unchecked.
    EXPECT_EQ(States(tree), "32221122222");
    tree.ToggleWithSpace(Tree::kFiles);
    EXPECT_EQ(States(tree), "31111122222");
    // This sets only the root to 3; the toggle then makes it 2 and checks every item below it.
    tree.SetState(Tree::kFullReport, 3);
    tree.ToggleWithSpace(Tree::kFullReport);
    EXPECT_EQ(States(tree), "22222222222");

    // Just the root changes here, the other items keep their 2. An unchecked root still turns
    // these four options off, so CollectOptions does not go by an item's own state alone.
    tree.SetState(Tree::kFullReport, Tree::kUnchecked);
    o = tree.CollectOptions();
    EXPECT_EQ(o.General + o.Files + o.BuildConfigurations + o.PatchReport, 0);

    tree.SetState(Tree::kFiles, 3);
    tree.SaveOptions(settings.store);
    // A second store must find the values, so they went through the settings storage and not just
    // the first object. The default 0 differs from each expected number, which makes a missing key
    // fail.
    CSettingsStore reread;
    EXPECT_EQ(reread.GetProfileInt("ReportPrefs", "Full_Report", 0), 1);
    EXPECT_EQ(reread.GetProfileInt("ReportPrefs", "Files", 0), 3);
    EXPECT_EQ(reread.GetProfileInt("ReportPrefs", "Uninstall_Settings", 0), 2);
    EXPECT_EQ(Tree::GetItemInfo(Tree::kPatchReport).text, std::string("Patch Report"));
}

TEST(ReportOptions, DefaultPaths) {
    SettingsFolder settings;
    PreferencesData prefs;
    prefs.ProjectsFolder = "C:\\Projects";
    // A saved project gets a Reports folder next to it and its own name, without the extension, in
    // the file name. A project in the root of a drive gives C:\Reports with no doubled backslash.
    EXPECT_EQ(DefaultReportPath("C:\\Work\\Demo.qv2", prefs, settings.store), "C:\\Work\\Reports\\Demo_Report.html");
    EXPECT_EQ(DefaultReportPath("C:\\Demo.qv2", prefs, settings.store), "C:\\Reports\\Demo_Report.html");
    // Without a project path the projects folder from the preferences is the base.
    EXPECT_EQ(DefaultReportPath("", prefs, settings.store), "C:\\Projects\\Project Reports\\Report.html");
    // Only the folder of the remembered path is kept: the next default is again named Report.html,
    // not r.html.
    RememberReportFolder("D:\\Out\\r.html", settings.store);
    EXPECT_EQ(DefaultReportPath("", prefs, settings.store), "D:\\Out\\Report.html");
    // Nothing has been stored for the flag yet, so this 1 is its default.
    EXPECT_EQ(GetDisplayReportFlag(settings.store), 1);
    SetDisplayReportFlag(settings.store, 0);
    EXPECT_EQ(GetDisplayReportFlag(settings.store), 0);
}

// ---- Generator -------------------------------------------------------------------

class FixedClockGenerator : public CProjectReportGenerator {
public:
    using CProjectReportGenerator::CProjectReportGenerator;
    // Replaces the generator's clock, so that the golden files do not depend on the time of the
    // run.
    std::time_t CurrentTime() const override { return 1700000000; }  // 14-Nov-23 10:13:20 PM UTC
};

// Keeps what the pane was told as a growing list. A replaced line is appended too, so the list
// also holds messages that a real pane would have overwritten.
struct RecordingPane : IOutputLineSink {
    void AppendLine(const std::string& line) override { lines.push_back(line); }
    void ReplaceLastLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

struct PaneHost : doctest::RecordingHost {
    IOutputLineSink* GetOutputPane() override { return &pane; }
    RecordingPane pane;
};

// A working window whose pump presses Cancel after a number of pumps.
class CancellingWorkingWindow : public qv::platform::IWorkingWindow {
public:
    // The count falls with each pump, and the flag is raised on the one that brings it to 0: with
    // 4, the fourth pump cancels. A start value of 0 goes straight to -1 and does not cancel.
    explicit CancellingWorkingWindow(int cancelAfter) : m_left(cancelAfter) {}
    void SetText(const std::string&) override {}
    void PumpMessages() override {
        // The flag belongs to the caller and is null until SetCancelFlag is called. If the count
        // reaches 0 before that, the cancel is lost, since later pumps count below 0.
        if (--m_left == 0 && m_flag) *m_flag = 1;
    }
    void SetCancelFlag(int32_t* flag) override { m_flag = flag; }
    bool IsCancelled() const override { return m_flag && *m_flag; }
    void ResizeTo(int32_t, int32_t) override {}

private:
    int m_left;
    int32_t* m_flag = nullptr;
};

class CancellingServices : public qv::platform::RecordingServices {
public:
    // The window copies cancelAfter when it is opened, so a test must set it before it generates
    // the report.
    std::unique_ptr<qv::platform::IWorkingWindow> OpenWorkingWindow(const qv::platform::WorkingRequest&) override {
        return std::make_unique<CancellingWorkingWindow>(cancelAfter);
    }
    int cancelAfter = 0;
};

// A document with its folders and time zone for one test. Members are built in the declared order,
// so TZ and the folders are in place before the document is constructed. Tests call tzset() after
// building the fixture, so that the C library takes up the zone.
struct ReportFixture {
    ReportFixture() {
        doc.ProjectData.ProjFileCreatedVer = "3.0.0.1";
        // The description holds <, > and &, which HTML needs escaped.
        doc.ProjectData.ProjFileDesc = "Demo <Product> & Co";
        doc.ProjectData.ProjFileCompany = "Sample Company";
        doc.ProjectData.ProjFileAuthor = "A. Author";
    }
    // Runs a new generator over the shared document, so a test can change the document and
    // generate again into the same file. The text returned is read back from disk, while the
    // generator's own answer is kept in written.
    std::string Generate(const ReportOptions& options) {
        FixedClockGenerator generator(doc);
        generator.ReportPath = HostToWinPath(folders.tmp.hostPath("out/Reports/r.html"));
        generator.Options = options;
        written = generator.Generate();
        return ReadHostFile(folders.tmp.hostPath("out/Reports/r.html"));
    }
    ScopedEnv tz{"TZ", "UTC"};
    doctest::DocumentFolders folders{true};
    CDesignDoc doc;
    bool written = false;
};

std::string Golden(const std::string& name) { return ReadHostFile(std::string(QV_FIXTURES) + "/report/" + name); }

// Gives each caller the same fixed size, times and target. They come from here and not from a file
// on disk: Size is 1234 even where a test writes a real file of another length.
std::unique_ptr<CSetupFileData> Entry(const char* name, uint8_t attrib) {
    auto e = std::make_unique<CSetupFileData>();
    e->FileName = name;
    e->Source = "C:\\Src";
    e->FullName = std::string("C:\\Src\\") + name;
    e->Dest = "%AppFolder%";
    e->Size = 1234;
    e->Attrib = attrib;
    e->TmCreate = 1000000000;
    e->TmModify = 1100000000;
    e->TmAccess = 1200000000;
    return e;
}

} // namespace

TEST(ProjectReport, HeaderOnlyForAnUnsavedProject) {
    ReportFixture fx;
    tzset();
    // Default options ask for no section, so the whole output is the header and can be compared
    // without cutting.
    const std::string report = fx.Generate(ReportOptions{});
    EXPECT_TRUE(fx.written);
    EXPECT_EQ(report, Golden("header_only.html"));
}

TEST(ProjectReport, FileEntries) {
    ReportFixture fx;
    tzset();
    CPatchVersion* v = fx.doc.AddVersion("1.0");
    // A version without files, so that the section is also produced for an empty one.
    fx.doc.AddVersion("Empty");
    auto file = Entry("a.dll", qv::platform::kFileAttributeReadOnly | qv::platform::kFileAttributeArchive);
    file->UseTrueVer = 1;
    file->ProdVerMS = 0x00010002;
    file->ProdVerLS = 0x00030004;
    file->FileVerMS = 0x00050006;
    file->FileVerLS = 0x00070008;
    file->Key = 1;
    file->BuildConfigs = {"Release", "Debug"};
    v->Files.push_back(std::move(file));
    auto folder = Entry("*.dat", 0);
    folder->FldRef = 1;
    folder->Recurse = 1;
    folder->MatchMode = 1;
    v->Files.push_back(std::move(folder));
    v->Files.push_back(Entry("plain.txt", 0));

    ReportOptions o;
    o.Files = 1;
    const std::string report = fx.Generate(o);
    // The comparison starts at the section, since the header has a golden file of its own.
    const size_t from = report.find("<h2>Files</h2>");
    ASSERT_NE(from, std::string::npos);
    EXPECT_EQ(report.substr(from, report.size() - from), Golden("files.html"));

    // Sizes past 4 GiB are printed whole.
    auto big = Entry("disk.img", 0);
    // 5 << 30 is 5368709120. Cut to 32 bits it would read 1073741824, so the search succeeds only
    // if the full width is kept.
    big->Size = 5ull << 30;
    fx.doc.Versions[1]->Files.push_back(std::move(big));
    EXPECT_NE(fx.Generate(o).find("<b>File size:</b>  5368709120 bytes<br>"), std::string::npos);
    // Removes the big entry, so the verbose run works on the entries compared above.
    fx.doc.Versions[1]->Files.clear();

    o.VerboseFileProperties = 1;
    const std::string verbose = fx.Generate(o);
    // The names are joined in the order they have in the entry, Release before Debug, and the
    // operating systems line must follow at once.
    EXPECT_NE(verbose.find("<b>Build configurations:</b>  Release, Debug<br>\r\n"
                           "<b>Operating systems:</b>  "),
              std::string::npos);
}

TEST(ProjectReport, SectionsWording) {
    ReportFixture fx;
    tzset();
    fx.doc.AddVersion("1.0");
    auto screen = std::make_unique<CKLNScreenStaticText>();
    screen->Name = "Welcome";
    // Drops any events the screen brings along, so that the golden file depends only on the one
    // added next. The project's own lists are emptied below for the same reason.
    screen->Events.clear();
    // The script contains <, which could be taken for the start of a tag if it went into the HTML
    // unescaped.
    screen->Events.push_back(std::make_unique<CQXEvent>("On Preload", "", "x = 1 < 2"));
    fx.doc.BeforeScreens.push_back(std::move(screen));
    fx.doc.DuringScreens.Progresstype = CDuringInstallingScreenData::kMinimal;
    fx.doc.ProjectData.Events.clear();
    fx.doc.ProjectData.Events.push_back(std::make_unique<CQXEvent>("On Startup", "", "a()"));
    fx.doc.ProjectData.Events.push_back(std::make_unique<CQXEvent>("Global Functions", "", ""));
    auto lang = std::make_unique<CKLNLanguageMap>();
    lang->Name = "Nowhere";
    lang->Primary = -1;
    fx.doc.ProjectLanguages.push_back(std::move(lang));
    fx.doc.ProjectData.PrimerFiles.clear();
    fx.doc.ProjectData.ActionPlugins.clear();
    fx.doc.GlobalIncludes.RemoveAll();
    CBuildConfig* config = fx.doc.BuildConfigs.AddConfig("Release");
    config->Vars.clear();
    config->VersionsInBuild = {"1.0"};
    config->OutputFolder = "C:\\Out";
    config->PreBuildProg = "C:\\pre.exe";
    config->PreBuildWait = 1;

    ReportOptions o;
    o.Screens = o.Actions = o.Languages = o.Resources = o.BuildConfigurations = o.PatchReport = 1;
    const std::string report = fx.Generate(o);
    // Files are not asked for, so Screens is the first section after the header and the comparison
    // runs to the end of the report.
    const size_t from = report.find("<h2>Screens</h2>");
    ASSERT_NE(from, std::string::npos);
    EXPECT_EQ(report.substr(from), Golden("sections.html"));
}

TEST(ProjectReport, PatchReportOfThreeVersions) {
    ReportFixture fx;
    tzset();
    const std::string dir = fx.folders.tmp.hostPath("v");
    for (const char* name : {"1.0", "1.1", "2.0"}) {
        CPatchVersion* v = fx.doc.AddVersion(name);
        doctest::MakeHostDirs(dir + "/" + name);
        // 1.0 and 1.1 get "app old", 2.0 gets "app new". Both texts are 7 bytes long and the
        // entries carry equal sizes and times, so only reading the contents shows the difference.
        qvtest::WriteHostFile(dir + "/" + name + "/app.exe", std::string("app ") + (name[0] == '2' ? "new" : "old"));
        auto e = Entry("app.exe", 0);
        e->FullName = HostToWinPath(dir + "/" + name + "/app.exe");
        e->Key = 1;
        v->Files.push_back(std::move(e));
    }
    CBuildConfig* config = fx.doc.BuildConfigs.AddConfig("Release");
    config->Vars.clear();
    config->Vars.push_back(std::make_unique<CBCVar>("#A#", "1"));
    ReportOptions o;
    o.BuildConfigurations = o.PatchReport = 1;
    const std::string report = fx.Generate(o);
    EXPECT_NE(report.find("<h4>Patch Report - Patching to version: '2.0'</h4>\r\n\r\n<p><b></b>  <b>Analyzing file: "),
              std::string::npos);
    EXPECT_NE(report.find("<b></b>  Difference found in version: 1.1<br>\r\n"), std::string::npos);
    EXPECT_EQ(fx.doc.Versions[0]->Files.size(), 1u);  // the document is untouched
}

TEST(ProjectReport, PatchReportSeesTheFilesABuildWould) {
    // Entries named through the design-time constants and a folder
    // reference: the report compares the files the build would compare. A
    // file that cannot be read is said to be so, never taken as unchanged.
    ReportFixture fx;
    tzset();
    const std::string dir = fx.folders.tmp.hostPath("p");
    // The project path gives #PROJECTFILEDIR# its value, and the version's name replaces
    // #VERSIONTABNAME#: for 2.0 the first entry below becomes 2.0\app.exe under dir.
    fx.doc.SetPathName(HostToWinPath(dir + "/Sample.qv2"));
    for (const char* name : {"1.0", "1.1", "2.0"}) {
        CPatchVersion* v = fx.doc.AddVersion(name);
        const std::string folder = dir + "/" + name;
        doctest::MakeHostDirs(folder + "/Data");
        qvtest::WriteHostFile(folder + "/app.exe", std::string("app ") + (name[0] == '2' ? "new" : "old"));
        // The table differs in all three versions, while app.exe is the same in 1.0 and 1.1.
        qvtest::WriteHostFile(folder + "/Data/table.dat", std::string("table ") + name);
        auto e = Entry("app.exe", 0);
        e->Source = "#PROJECTFILEDIR#\\#VERSIONTABNAME#";
        e->FullName = "#PROJECTFILEDIR#\\#VERSIONTABNAME#\\app.exe";
        e->Key = 1;
        v->Files.push_back(std::move(e));
        // The reference names a folder and a pattern, not a file, so the report has to expand it
        // to find table.dat.
        auto ref = std::make_unique<CSetupFileData>();
        ref->FldRef = 1;
        ref->Source = "#PROJECTFILEDIR#\\#VERSIONTABNAME#\\Data";
        ref->FileName = "*.*";
        ref->Dest = "%AppFolder%\\Data";
        v->Files.push_back(std::move(ref));
        // Only 2.0 gets this entry and its file is not written, which gives the unreadable case.
        if (name[0] == '2') {
            auto gone = Entry("gone.txt", 0);
            gone->FullName = HostToWinPath(folder + "/gone.txt");
            v->Files.push_back(std::move(gone));
        }
    }
    fx.doc.BuildConfigs.AddConfig("Release");
    ReportOptions o;
    o.BuildConfigurations = o.PatchReport = 1;
    const std::string report = fx.Generate(o);
    const std::string win = HostToWinPath(dir);
    // The plain literal is wrapped in std::string because the elements of a braced list in a
    // range-for must share one type.
    for (const std::string& line : {
             "<b>Analyzing file: " + win + "\\2.0\\app.exe</b><br>\r\n",
             std::string("<b></b>  Difference found in version: 1.1<br>\r\n"),
             "<b>Analyzing file: " + win + "\\2.0\\Data\\table.dat</b><br>\r\n",
             "<b></b>  File cannot be read: " + win + "\\2.0\\gone.txt<br>\r\n",
         })
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    // No constant may be left unexpanded, and no heading may lack its file name.
    EXPECT_EQ(report.find("#VERSIONTABNAME#"), std::string::npos) << report;
    EXPECT_EQ(report.find("Analyzing file: </b>"), std::string::npos) << report;
    // Both of table.dat's older forms differ from it.
    const size_t table = report.find("\\2.0\\Data\\table.dat</b>");
    ASSERT_NE(table, std::string::npos);
    // Cuts out the part about table.dat, up to the next analyzed file. If none follows, find gives
    // npos and substr stops at the end of the report.
    const std::string after = report.substr(table, report.find("Analyzing file:", table) - table);
    EXPECT_NE(after.find("Difference found in version: 1.1"), std::string::npos) << after;
    EXPECT_NE(after.find("Difference found in version: 1.0"), std::string::npos) << after;
    // The document keeps its folder references and unexpanded names.
    for (const auto& v : fx.doc.Versions) {
        ASSERT_GE(v->Files.size(), 2u);
        EXPECT_EQ(v->Files[0]->FullName, "#PROJECTFILEDIR#\\#VERSIONTABNAME#\\app.exe");
        EXPECT_EQ(v->Files[1]->FldRef, 1u);
    }
}

TEST(ProjectReport, CancelBetweenFileEntriesWritesNoFile) {
    ReportFixture fx;
    CancellingServices services;
    // The fourth pump comes with entry a, so b and c are still to be done when the flag goes up.
    services.cancelAfter = 4;  // start, header, files section, first entry
    qv::platform::ScopedServices scoped(&services);
    PaneHost host;
    fx.doc.SetHost(&host);
    CPatchVersion* v = fx.doc.AddVersion("1.0");
    for (const char* name : {"a", "b", "c"}) v->Files.push_back(Entry(name, 0));
    ReportOptions o;
    o.Files = 1;
    fx.Generate(o);
    // host is destroyed before fx, so the document must let go of the pointer while it is still
    // valid.
    fx.doc.SetHost(nullptr);
    EXPECT_FALSE(fx.written);
    // A cancelled run leaves the report folder behind, but no partial report in it.
    EXPECT_FALSE(qvtest::HostExists(fx.folders.tmp.hostPath("out/Reports/r.html")));
    EXPECT_TRUE(qvtest::HostExists(fx.folders.tmp.hostPath("out/Reports")));
    // front() and back() are undefined on an empty list, so the test stops here if nothing was
    // recorded.
    ASSERT_FALSE(host.pane.lines.empty());
    EXPECT_EQ(host.pane.lines.back(), "Report generation cancelled.");
    EXPECT_EQ(host.pane.lines.front(), "Initializing project report...");
}

TEST(ProjectReport, ToolWritesTheReportOfANewUnsavedProject) {
    doctest::DocumentFolders folders(true);
    const std::string out = folders.tmp.hostPath("report/new.html");
    // The tool runs in a process of its own, so zone and time are passed in the command: TZ for
    // the process, and --date with the same second that FixedClockGenerator uses. The single
    // quotes keep the shell from splitting the paths.
    const std::string command = "TZ=UTC '" + std::string(QV_BIN_DIR) + "/qv-report' --new '" + out +
                                "' --date 1700000000 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadHostFile(out), Golden("new_header.html"));
    const std::string bad = "'" + std::string(QV_BIN_DIR) + "/qv-report' --new '" + out + "' --bogus 2>/dev/null";
    // system() returns a wait status, not the exit code; WEXITSTATUS takes the code out. 64 is the
    // customary code for wrong command-line usage.
    const int status = std::system(bad.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 64);
}
