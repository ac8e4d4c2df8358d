// The main window's rules without windows: status texts, placement, the
// command table's update rules, the recent list, and what the commands ask
// and do.
#include "document/DocumentTestSupport.h"

#include "core/SettingsStore.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "shell/AppSettings.h"
#include "shell/CommandTable.h"
#include "shell/FrameCommands.h"
#include "shell/FrameRules.h"

#include <gtest/gtest.h>

#include <set>

using doctest::DocumentFolders;
using qv::platform::HostToWinPath;

namespace {

TEST(FrameRulesTest, StatusTexts) {
    struct Case {
        uint64_t bytes;
        const char* text;
    };
    // Each unit is tried at its edges. Below 1024 the bytes are written out, from there on whole
    // KB, and from 1048576 on MB with two decimals. KB are rounded, so 1048575 bytes, one short of
    // 1024 KB, still show as 1024 KB. GB are not used: 5368709120 bytes are 5120.00 MB.
    const Case sizes[] = {
        {0, "0 bytes"},          {1023, "1,023 bytes"},      {1024, "1 KB"},
        {1048575, "1024 KB"},    {1048576, "1.00 MB"},       {5368709120ULL, "5120.00 MB"},
    };
    for (const Case& c : sizes) EXPECT_EQ(FormatStatusSize(c.bytes), c.text) << c.bytes;

    EXPECT_EQ(FormatItemsStatus(true, 12, 3, true), "3 / 12 (Filtered)");
    // A second count of 0 leaves out the slash and the part before it.
    EXPECT_EQ(FormatItemsStatus(true, 12, 0, false), "12");
    // With the first argument false the other numbers are ignored; the size text below follows the
    // same rule.
    EXPECT_EQ(FormatItemsStatus(false, 12, 3, true), "0");
    // The part is written before the total, though the arguments come in the other order.
    EXPECT_EQ(FormatSizeStatus(true, 1048576, true, 1024), "1 KB / 1.00 MB");
    EXPECT_EQ(FormatSizeStatus(true, 1023, false, 0), "1,023 bytes");
    EXPECT_EQ(FormatSizeStatus(false, 1023, true, 10), "0 KB");
}

TEST(FrameRulesTest, DefaultPlacementAndRecord) {
    // The default window is 800 by 600, centred in the given area: (1280 - 800) / 2 = 240 and
    // (1024 - 600) / 2 = 212. In the second case the odd pixel is dropped, as 481 / 2 gives 240
    // and 1 / 2 gives 0, and the area's own top of 30 is added.
    EXPECT_EQ(DefaultFramePlacement({0, 0, 1280, 1024}), (PlacementRect{240, 212, 1040, 812}));
    EXPECT_EQ(DefaultFramePlacement({0, 30, 1281, 631}), (PlacementRect{240, 30, 1040, 630}));
    EXPECT_EQ(DefaultFramePlacement({0, 0, 800, 600}), (PlacementRect{0, 0, 800, 600}));

    WindowPlacementRecord record;
    record.showCmd = kShowMaximized;
    record.normal = {10, 20, 810, 620};
    const std::string bytes = record.ToBytes();
    // The damaged records below are made from these bytes, so the length has to be right before
    // they prove anything.
    ASSERT_EQ(bytes.size(), 44u);
    WindowPlacementRecord back;
    ASSERT_TRUE(back.FromBytes(bytes));
    EXPECT_EQ(back.normal, record.normal);
    EXPECT_EQ(back.showCmd, kShowMaximized);

    // Each string is wrong in one way: a changed first byte, a rectangle that was never set, one
    // byte cut off, or no bytes at all. FromBytes must refuse them, so that a bad stored value
    // cannot place the window.
    std::string badLength = bytes;
    badLength[0] = 40;
    std::string emptyRect = WindowPlacementRecord{}.ToBytes();
    for (const std::string& damaged : {bytes.substr(0, 43), badLength, emptyRect, std::string()})
        EXPECT_FALSE(back.FromBytes(damaged));
}

TEST(FrameRulesTest, UpdateRulesPerState) {
    // The states build on each other by copying, so a field has to be set before the copy is made:
    // the others take hasDocument from idle, and lastOfThree takes its tabs from firstOfThree.
    CommandState idle;
    idle.hasDocument = true;
    CommandState building = idle;
    building.building = true;
    // Left at its defaults, for a window with no document.
    CommandState none;

    struct Case {
        int32_t id;
        CommandState state;
        bool enabled;
    };
    CommandState modified = idle;
    modified.modified = true;
    CommandState oneUndo = idle;
    oneUndo.undoCount = 1;
    CommandState twoUndo = idle;
    twoUndo.undoCount = 2;
    CommandState redo = idle;
    redo.redoCount = 1;
    CommandState firstOfThree = idle;
    firstOfThree.hasTabbedView = true;
    firstOfThree.tabCount = 3;
    firstOfThree.currentTab = 0;
    CommandState lastOfThree = firstOfThree;
    lastOfThree.currentTab = 2;
    // Undo needs two snapshots, as one of them is the state the project is in now; redo needs only
    // one. Tabs count from 0, so 2 is the last of three and has no next one. During a build New,
    // Exit, Build and the recent files are off, while Refresh, the help and Stop are on.
    const Case cases[] = {
        {cmd::FileNew, idle, true},           {cmd::FileNew, building, false},
        {cmd::FileNew, none, false},          {cmd::AppExit, building, false},
        {cmd::FileSave, idle, false},         {cmd::FileSave, modified, true},
        {cmd::Undo, oneUndo, false},          {cmd::Undo, twoUndo, true},
        {cmd::Redo, idle, false},             {cmd::Redo, redo, true},
        {cmd::StopBuild, idle, false},        {cmd::StopBuild, building, true},
        {cmd::Build, building, false},        {cmd::Refresh, building, true},
        {cmd::Columns, none, true},           {cmd::HelpContents, building, true},
        {cmd::PreviousTab, firstOfThree, false}, {cmd::PreviousTab, lastOfThree, true},
        {cmd::NextTab, firstOfThree, true},   {cmd::NextTab, lastOfThree, false},
        {cmd::RecentFirst + 5, building, false}, {32957, idle, true},
    };
    for (const Case& c : cases) {
        const CommandInfo* info = FindCommand(c.id);
        // The next line follows the pointer, so an id that is not in the table has to end the test
        // here.
        ASSERT_TRUE(info) << c.id;
        EXPECT_EQ(EvaluateUpdateRule(info->rule, c.state).enabled, c.enabled) << c.id;
    }

    // Starts from the building state to show that panes can still be switched during a build. The
    // filter keeps its tick but cannot be changed meanwhile.
    CommandState panes = building;
    panes.outputShown = true;
    panes.filterOn = true;
    const CommandUpdate output = EvaluateUpdateRule(FindCommand(cmd::ToggleOutput)->rule, panes);
    EXPECT_TRUE(output.enabled && output.checkable && output.checked);
    EXPECT_FALSE(EvaluateUpdateRule(FindCommand(cmd::ToggleTasks)->rule, panes).checked);
    const CommandUpdate hiddenBar = EvaluateUpdateRule(FindCommand(cmd::ViewStatusBar)->rule, panes);
    // A hidden bar is unticked but stays enabled, or the command could not bring it back.
    EXPECT_TRUE(hiddenBar.enabled && hiddenBar.checkable && !hiddenBar.checked);
    panes.statusBarShown = true;
    EXPECT_TRUE(EvaluateUpdateRule(FindCommand(cmd::ViewStatusBar)->rule, panes).checked);
    const CommandUpdate filter = EvaluateUpdateRule(FindCommand(cmd::ToggleFilter)->rule, panes);
    EXPECT_TRUE(filter.checked);
    EXPECT_FALSE(filter.enabled);
}

TEST(FrameRulesTest, TablesHoldEachIdOnceAndFitTheToolkit) {
    std::set<int32_t> ids;
    for (const CommandInfo& info : GetCommandTable()) {
        // insert gives false in second when the id is already in the set, which is how a duplicate
        // shows.
        EXPECT_TRUE(ids.insert(info.id).second) << info.id;
        // Command ids can be too large for the toolkit, such as 33092 in the version tab menu, so
        // each is mapped to an item id, which has to lie from 6000 to 32766.
        const int32_t item = ItemIdOfCommand(info.id);
        EXPECT_GE(item, 6000) << info.id;  // above the toolkit's own ids
        EXPECT_LT(item, 32767) << info.id;
    }
    // The recent files take a range of ids, so its upper end is tested on its own.
    EXPECT_LT(ItemIdOfCommand(cmd::RecentLast), 32767);
    EXPECT_EQ(CommandMenuText(*FindCommand(cmd::ConfigureRuntimes)), "Configure Runtimes");
    EXPECT_EQ(CommandTooltip(*FindCommand(cmd::ProjectSettingsTool)), "Project Settings");
    EXPECT_EQ(CommandTooltip(*FindCommand(cmd::FileOpen)), "Open");

    std::vector<std::string> menus;
    for (const MenuItemSpec& m : GetMainMenu()) menus.push_back(m.text);
    EXPECT_EQ(menus, (std::vector<std::string>{"&File", "&Edit", "Ver&sions", "&Project", "Pu&blish", "&View",
                                               "&Tools", "&Help"}));
    std::vector<int32_t> tabMenu;
    for (const MenuItemSpec& m : GetVersionTabMenu()) tabMenu.push_back(m.id);
    // The order is part of the check, including the place of the entry with id 0.
    EXPECT_EQ(tabMenu, (std::vector<int32_t>{33092, 33093, 33094, 33096, 0, 33095}));
    std::vector<int32_t> groups;
    for (const TaskGroupSpec& g : GetTaskGroups()) groups.push_back(g.id);
    EXPECT_EQ(groups, (std::vector<int32_t>{40048, 40011, 40066, 40057}));
    // The key is the word Group and the id, so it changes when the id does.
    EXPECT_EQ(TaskGroupKey(40048), "Group40048");
    EXPECT_EQ(MapTaskPanelTheme(4), 1);
    EXPECT_EQ(MapDockingPaneTheme(3), 4);
    EXPECT_EQ(MapPaintTheme(9), 3);
}

TEST(FrameRulesTest, VersionTabOrderFollowsVersionOrder) {
    const std::vector<std::string> versions = {"1.0", "1.1", "1.2"};
    // 0 keeps the order of the versions, 1 turns it round.
    EXPECT_EQ(VersionTabOrder(versions, 0), versions);
    EXPECT_EQ(VersionTabOrder(versions, 1), (std::vector<std::string>{"1.2", "1.1", "1.0"}));
}

TEST(FrameRulesTest, RecentListKeepsSixteenInWindowsForm) {
    DocumentFolders folders(false);
    // Puts the settings in the temporary folder. This has to come before the store is prepared, or
    // the test would write to the settings of the user who runs it.
    qvtest::ScopedEnv config("XDG_CONFIG_HOME", folders.tmp.hostPath("appdata").c_str());
    ASSERT_FALSE(PrepareAppSettingsStore().empty());
    CRecentFileList list;
    // Eighteen names go in, so p0 and p1 fall off the end and p17 is first. The name added next
    // differs from p10 only in letter case and form, so it replaces that entry, moves to the front
    // with its new spelling and leaves the count at 16, with p2 still last.
    for (int i = 0; i < 18; ++i) list.Add("/home/ada/p" + std::to_string(i) + ".qv2");
    list.Add("Z:\\HOME\\ADA\\P10.QV2");
    ASSERT_EQ(list.Entries().size(), 16u);
    EXPECT_EQ(list.Entries()[0], "Z:\\HOME\\ADA\\P10.QV2");
    EXPECT_EQ(list.Entries()[1], "Z:\\home\\ada\\p17.qv2");
    EXPECT_EQ(list.Entries()[15], "Z:\\home\\ada\\p2.qv2");
    ASSERT_TRUE(list.Save());
    // The stored names count from 1, so File2 is Entries()[1].
    EXPECT_EQ(GetSettingsStore().GetProfileString("Recent File List", "File2"), "Z:\\home\\ada\\p17.qv2");
    // This list is filled from the store alone, so equal entries prove that saving and loading
    // agree.
    CRecentFileList again;
    again.Load();
    EXPECT_EQ(again.Entries(), list.Entries());
}

// Stands in for the version tabs. Each changing call is written to calls with its arguments and
// answers with result, so a test sees both what a command asked for and how it takes a refusal.
class FakeTabs : public IVersionTabs {
public:
    std::string GetCurrentVersionName() const override { return current; }
    int32_t GetTabCount() const override { return count; }
    bool RemoveVersion(const std::string& name) override { calls.push_back("remove " + name); return result; }
    bool RenameVersion(const std::string& a, const std::string& b) override {
        calls.push_back("rename " + a + " " + b);
        return result;
    }
    bool DuplicateVersion(const std::string& name) override { calls.push_back("duplicate " + name); return result; }

    // The defaults let a command go through: a named version, a second tab so that one may be
    // removed, and success from the tabs.
    std::string current = "1.1";
    int32_t count = 2;
    bool result = true;
    std::vector<std::string> calls;
};

TEST(FrameRulesTest, VersionCommandsAskAndReport) {
    DocumentFolders folders(false);
    auto& s = folders.services;
    // Takes the place of the question for a new name: it fills in the name, and true means that
    // the user accepted it.
    auto rename = [](std::string& name) { name = "2.0"; return true; };
    {
        FakeTabs tabs;
        // Answers are queued before the call and taken by the prompts in order.
        s.answers = {qv::platform::kIdYes};
        RemoveCurrentVersion(tabs);
        EXPECT_EQ(tabs.calls, (std::vector<std::string>{"remove 1.1"}));
        ASSERT_EQ(s.prompts.size(), 1u);
        EXPECT_EQ(s.prompts[0].text, "Are you sure that you want to remove the version \"1.1\"?");
        EXPECT_EQ(s.prompts[0].icon, qv::platform::PromptIcon::Warning);
    }
    {
        FakeTabs tabs;
        // The last version cannot be removed, so the command stops at a notice and does not reach
        // the tabs.
        tabs.count = 1;
        RemoveCurrentVersion(tabs);
        EXPECT_TRUE(tabs.calls.empty());
        EXPECT_EQ(s.prompts.back().text, "You must have at least one release in your project.");
    }
    {
        FakeTabs tabs;
        // The tabs are still asked, and the commands turn their refusal into a message each, so
        // the last two prompts belong to these two calls.
        tabs.result = false;
        RenameCurrentVersion(tabs, rename);
        DuplicateCurrentVersion(tabs);
        EXPECT_EQ(tabs.calls, (std::vector<std::string>{"rename 1.1 2.0", "duplicate 1.1"}));
        const size_t n = s.prompts.size();
        EXPECT_EQ(s.prompts[n - 2].text, "Failed to rename version.");
        EXPECT_EQ(s.prompts[n - 1].text, "Failed to duplicate version.");
    }
    {
        FakeTabs tabs;
        tabs.current = kNoVersionName;
        // The prompts pile up over the blocks of this test, so silence is shown by an unchanged
        // count and not by an empty list.
        const size_t before = s.prompts.size();
        RemoveCurrentVersion(tabs);
        RenameCurrentVersion(tabs, rename);
        DuplicateCurrentVersion(tabs);
        EXPECT_TRUE(tabs.calls.empty());
        EXPECT_EQ(s.prompts.size(), before);
    }
}

TEST(FrameRulesTest, BuildStopsWithItsMessagesAndRestoresCaching) {
    DocumentFolders folders(true);
    CDesignDoc doc;
    doc.InitNewProject();
    folders.services.prompts.clear();
    auto& s = folders.services;
    InteractiveBuildHooks hooks;
    int shown = 0;
    hooks.showOutputPane = [&] { ++shown; };
    // Reports 10485760 free bytes for whatever folder is asked about, so the low-space warning
    // comes up without a full disk.
    hooks.freeBytes = [](const std::string&, uint64_t& bytes) { bytes = 10 * 1024 * 1024; return 0; };
    // Turns off the question before a build, so that the prompts counted below are only the ones
    // under test.
    doc.Preferences.BuildConfirm = 0;

    // One version: the notice, also with caching on.
    while (doc.Versions.size() > 1) doc.RemoveVersion(doc.Versions.back()->VersionName);
    doc.ProjectData.CacheDiffFiles = 1;
    EXPECT_EQ(RunInteractiveBuild(doc, hooks), -1);
    EXPECT_EQ(s.prompts.back().text, "You must have at least two versions in your project to build a patch.");
    EXPECT_EQ(s.prompts.back().caption, "Notice");

    // Too little room: OK builds without caching; no configuration stops it;
    // the caching values come back.
    doc.AddVersion("2.0");
    doc.ProjectData.CacheCompFileSizes = 1;
    doc.ProjectData.CacheFolder = "C:\\cache";
    // Without a configuration the build ends after the warning was accepted and caching was
    // switched off. This shows that the caching values are put back on a failing way out, with no
    // need for a real build.
    doc.BuildConfigs.Configs.clear();
    s.prompts.clear();
    s.answers.insert(s.answers.end(), {qv::platform::kIdOk});
    EXPECT_EQ(RunInteractiveBuild(doc, hooks), -1);
    // The first prompt is the low-space warning, answered with OK; the second is the reason for
    // stopping.
    ASSERT_EQ(s.prompts.size(), 2u) << s.prompts[0].text << "|" << s.prompts[1].text;
    EXPECT_EQ(s.prompts[1].text, "Invalid project - no build configurations");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(doc.ProjectData.CacheDiffFiles, 1);
    EXPECT_EQ(doc.ProjectData.CacheCompFileSizes, 1);
    // A build that fails must clear this flag, or the project would go on looking busy.
    EXPECT_EQ(doc.IsBuilding.load(), 0);

    // Cancelling the low-space warning does not start the build.
    s.prompts.clear();
    s.answers.insert(s.answers.end(), {qv::platform::kIdCancel});
    EXPECT_EQ(RunInteractiveBuild(doc, hooks), -1);
    EXPECT_EQ(s.prompts.size(), 1u);
    // Still 1 from the run before: the cancelled run ended before the pane was shown.
    EXPECT_EQ(shown, 1);
}

TEST(FrameRulesTest, BuildAsksBeforeOverwritingAndKeepsTheOldPatch) {
    DocumentFolders folders(true);
    CDesignDoc doc;
    doc.InitNewProject();
    folders.services.prompts.clear();
    auto& s = folders.services;
    doc.Preferences.BuildConfirm = 1;
    ASSERT_FALSE(doc.BuildConfigs.Configs.empty());
    CBuildConfig& config = *doc.BuildConfigs.Configs[0];
    // The two extra backslashes have to be gone from the path that canReplace receives, which is
    // checked at the end.
    config.OutputFolder = folders.tmp.winPath("out") + "\\\\";
    config.Filename = "patch.exe";
    ASSERT_TRUE(doctest::MakeHostDirs(folders.tmp.hostPath("out")));
    ASSERT_TRUE(qvtest::WriteHostFile(folders.tmp.hostPath("out/patch.exe"), "old"));
    InteractiveBuildHooks hooks;
    std::vector<std::string> asked;
    // Refuses each file and notes its path. The build then stops with a message after both
    // questions, and the old patch is not touched.
    hooks.canReplace = [&](const std::string& path) { asked.push_back(path); return false; };

    struct Case {
        std::vector<int> answers;
        size_t prompts;
        const char* last;
    };
    // Each row gets one prompt further than the one before: No to the start gives one, No to
    // overwriting gives two, and two times Yes reaches the refusal from canReplace, which adds a
    // third.
    const Case cases[] = {
        {{qv::platform::kIdNo}, 1, "Are you sure you want to start the build process?"},
        {{qv::platform::kIdYes, qv::platform::kIdNo}, 2, "already exists.  Do you want to overwrite it?"},
        {{qv::platform::kIdYes, qv::platform::kIdYes}, 3, "could not be deleted."},
    };
    for (const Case& c : cases) {
        s.prompts.clear();
        s.answers.insert(s.answers.end(), c.answers.begin(), c.answers.end());
        EXPECT_EQ(RunInteractiveBuild(doc, hooks), -1);
        ASSERT_EQ(s.prompts.size(), c.prompts) << s.prompts.back().text;
        EXPECT_NE(s.prompts.back().text.find(c.last), std::string::npos) << s.prompts.back().text;
        EXPECT_EQ(qvtest::ReadHostFile(folders.tmp.hostPath("out/patch.exe")), "old");
    }
    // One call over three runs: the file is looked at only after the user has agreed to overwrite
    // it.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], folders.tmp.winPath("out") + "\\patch.exe");
    // The function itself, without a build: an existing file in a folder that can be written
    // passes, a path in a folder that does not exist fails.
    EXPECT_TRUE(CanReplaceOutputFile(folders.tmp.winPath("out") + "\\patch.exe"));
    EXPECT_FALSE(CanReplaceOutputFile(folders.tmp.winPath("missing") + "\\patch.exe"));
}

TEST(FrameRulesTest, StopBuildClearsTheFlagOnlyOnYes) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    folders.services.prompts.clear();
    // Set by hand, so the test needs no running build: StopBuild asks and, on Yes, only has this
    // flag to clear.
    doc.IsBuilding.store(1);
    folders.services.answers = {qv::platform::kIdNo, qv::platform::kIdYes};
    EXPECT_FALSE(StopBuild(doc));
    EXPECT_EQ(doc.IsBuilding.load(), 1);
    EXPECT_TRUE(StopBuild(doc));
    EXPECT_EQ(doc.IsBuilding.load(), 0);
    EXPECT_EQ(folders.services.prompts[0].text, "Are you sure that you want to abort the build?");
}

TEST(FrameRulesTest, UndoAndRedoMarkTheProject) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    doc.InitNewProject();
    folders.services.prompts.clear();
    EXPECT_FALSE(UndoProjectChange(doc));  // one snapshot: nothing to go back to
    doc.AddVersion("9.9");
    // Cleared before the undo, and again before the redo, so that the mark found afterwards can
    // only come from the step itself.
    doc.SetModifiedFlag(false);
    ASSERT_TRUE(UndoProjectChange(doc));
    EXPECT_FALSE(doc.FindVersion("9.9"));
    EXPECT_TRUE(doc.IsModified());
    doc.SetModifiedFlag(false);
    ASSERT_TRUE(RedoProjectChange(doc));
    EXPECT_TRUE(doc.FindVersion("9.9"));
    EXPECT_TRUE(doc.IsModified());
    // The one step that was undone is back, so nothing is left to redo.
    EXPECT_FALSE(RedoProjectChange(doc));
}

TEST(FrameRulesTest, FileOpenFolderAndLegacyRoad) {
    DocumentFolders folders(true);
    qvtest::ScopedEnv config("XDG_CONFIG_HOME", folders.tmp.hostPath("appdata").c_str());
    ASSERT_FALSE(PrepareAppSettingsStore().empty());
    CDesignDoc doc;
    folders.services.prompts.clear();
    // This folder does not exist yet; asking for the start folder has to create it, both levels at
    // once.
    doc.Preferences.ProjectsFolder = folders.tmp.winPath("projects\\mine");
    EXPECT_EQ(FileOpenStartFolder(doc), doc.Preferences.ProjectsFolder);
    EXPECT_TRUE(qvtest::HostExists(folders.tmp.hostPath("projects/mine")));
    // Only the folder part of the path is kept. From now on it goes before the projects folder
    // from the preferences.
    RememberFileOpenFolder(folders.tmp.winPath("other") + "\\p.qv2");
    EXPECT_EQ(GetSettingsStore().GetProfileString("Defaults", "LastFileOpenDir"), folders.tmp.winPath("other"));
    // The remembered folder is made again when it has gone.
    EXPECT_EQ(FileOpenStartFolder(doc), folders.tmp.winPath("other"));
    EXPECT_TRUE(qvtest::HostExists(folders.tmp.hostPath("other")));
    // The extension is compared without regard to letter case.
    EXPECT_TRUE(IsLegacyProjectPath("C:\\x\\OLD.QV1"));
    EXPECT_FALSE(IsLegacyProjectPath("C:\\x\\new.qv2"));

    int news = 0;
    // Stands in for the New command. It counts its calls and leaves an untitled, empty project
    // behind.
    auto fileNew = [&] { ++news; doc.OnNewDocument(); doc.SetPathName({}); };
    EXPECT_EQ(OpenLegacyProject(doc, folders.tmp.winPath("missing.qv1"), fileNew), 1);
    // A conversion that fails asks for a new project twice, so no half-imported data stays open,
    // and the document ends unmodified.
    EXPECT_EQ(news, 2);
    const auto texts = folders.PromptTexts();
    ASSERT_GE(texts.size(), 2u);
    // rfind with position 0 looks at the start of the text only, so a result of 0 means that it
    // begins with these words.
    EXPECT_EQ(texts.front().rfind("Quorvane will now import only the versions and file data\r\n", 0), 0u);
    EXPECT_EQ(texts.back(), "An error occured when converting the project.");
    EXPECT_FALSE(doc.IsModified());
}

TEST(FrameRulesTest, SaveQuestionAndSessionEnd) {
    DocumentFolders folders(false);
    CDesignDoc doc;
    doc.InitNewProject();
    folders.services.prompts.clear();
    doc.SetModifiedFlag();
    // The result tells the caller whether to go on: Cancel gives false, No gives true without
    // saving.
    folders.services.answers = {qv::platform::kIdCancel, qv::platform::kIdNo};
    EXPECT_FALSE(SaveModifiedProject(doc));
    EXPECT_EQ(folders.services.prompts[0].text, "Save changes to Untitled?");
    EXPECT_TRUE(SaveModifiedProject(doc));

    // The end of the session saves nothing untitled, and a titled project
    // where it is.
    EXPECT_FALSE(SaveAtSessionEnd(doc));
    const std::string path = folders.tmp.winPath("p.qv2");
    // With a path the same call saves without asking. It works here because the No above left the
    // project modified.
    doc.SetPathName(path);
    EXPECT_EQ(ProjectTitle(doc), "p.qv2");
    EXPECT_TRUE(SaveAtSessionEnd(doc));
    EXPECT_TRUE(qv::platform::IsExistingFile(path));
    EXPECT_FALSE(doc.IsModified());
    // Just saved and not changed since, so there is nothing to save.
    EXPECT_FALSE(SaveAtSessionEnd(doc));
}

TEST(FrameRulesTest, PreviewFolderCleanedNeverAtTheRoot) {
    DocumentFolders folders(false);
    ASSERT_TRUE(doctest::MakeHostDirs(folders.tmp.hostPath("temp/qv2scrn_preview_data")));
    ASSERT_TRUE(qvtest::WriteHostFile(folders.tmp.hostPath("temp/qv2scrn_preview_data/a.png"), "x"));
    // An empty temp folder would put the path at the root of the drive, so the call refuses before
    // it deletes anything.
    EXPECT_FALSE(CleanPreviewDataFolder(""));
    // The trailing backslash is accepted. The preview folder goes with the file in it, and the
    // temp folder around it stays.
    EXPECT_TRUE(CleanPreviewDataFolder(folders.tmp.winPath("temp") + "\\"));
    EXPECT_FALSE(qvtest::HostExists(folders.tmp.hostPath("temp/qv2scrn_preview_data")));
    EXPECT_TRUE(qvtest::HostExists(folders.tmp.hostPath("temp")));
}

TEST(FrameRulesTest, CheckForUpdateStartsNothing) {
    DocumentFolders folders(false);
    CheckForUpdate();
    EXPECT_TRUE(folders.services.shellOpens.empty());
    ASSERT_EQ(folders.services.prompts.size(), 1u);
    // The expected text uses the path as the function gives it, so it does not depend on where
    // programs are installed. The last check holds only the end of that path.
    EXPECT_EQ(folders.services.prompts[0].text, "Could not execute update program:\n" + UpdateProgramPath());
    EXPECT_EQ(folders.services.prompts[0].caption, "Update Error");
    EXPECT_NE(UpdateProgramPath().find("\\Zendrow\\Quorvane\\3.0\\Update.exe"), std::string::npos);
}

} // namespace
