// The runs of the main window's project sheets without windows: what the
// pages get, what OK writes back and commits, what Cancel restores.

#include "shell/ProjectSheetsRun.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "document/DesignDoc.h"
#include "document/DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Lets the caller write into a storing archive over a memory file and returns the stored bytes, so
// that two states can be compared in one string comparison. The archive is closed before the bytes
// are taken. A failed Close marks the test as failed but does not stop it, and the bytes are
// returned all the same.
std::string Bytes(const std::function<void(CArchive&)>& write) {
    CMemFile f;
    CArchive ar(f, CArchive::store);
    write(ar);
    EXPECT_TRUE(ar.Close());
    return f.GetData();
}

// Each test gets a new document with known scripts in five events, two session variables, a fresh
// undo history and a clear modified flag. The tests act as the pages would: they change the run's
// public fields or the document itself, then call Ok or Cancel and look at the document.
class ProjectSheetsRunTest : public ::testing::Test {
protected:
    ProjectSheetsRunTest() {
        CProjectData& data = doc.ProjectData;
        // The new document must already hold this event and the four named in kEventNames, because
        // the pointers FindEvent returns are used unchecked.
        data.FindEvent("Global Functions")->Script = "function Helper()\r\nend\r\n";
        int n = 0;
        for (const char* name : CActionsRun::kEventNames) {
            CQXEvent* e = data.FindEvent(name);
            e->Script = std::string("-- ") + name + "\r\n";
            e->CaretLine = ++n;
            e->CaretColumn = n * 2;
        }
        doc.SessionVars.Add(std::make_unique<CSessionVar>("%ProductName%", "Widget", CSessionVar::kTypeProduct));
        doc.SessionVars.Add(std::make_unique<CSessionVar>("%Custom%", "one", CSessionVar::kTypeCustom));
        // This comes after the setup, so that the events and variables added above count neither
        // as an undo step nor as a modification. The tests compare undo counts and the modified
        // flag against this state.
        doc.ResetUndoHistory();
        doc.SetModifiedFlag(false);
        folders.services.prompts.clear();  // the data files' messages
    }

    // Covers the whole variable list, so an added, removed or changed variable shows up as
    // different bytes.
    std::string VariableBytes() {
        return Bytes([&](CArchive& ar) { doc.SessionVars.Serialize(ar); });
    }
    // The order here, primer files, then plugin names, then global includes, has to match what
    // CResourcesRun keeps in its snapshot. The Cancel test compares the two byte for byte.
    std::string ResourceBytes() {
        CProjectData& data = doc.ProjectData;
        return Bytes([&](CArchive& ar) {
            ar.ObjectList(data.PrimerFiles);
            ar.StringList(data.ActionPlugins);
            doc.GlobalIncludes.Serialize(ar);
        });
    }
    // Only the path is set, the other fields keep the defaults of CPrimerFile. The document's list
    // takes ownership.
    void AddPrimer(const std::string& path) {
        auto p = std::make_unique<CPrimerFile>();
        p->SourcePath = path;
        doc.ProjectData.PrimerFiles.push_back(std::move(p));
    }
    void AddInclude(const std::string& name) {
        auto f = std::make_unique<CGlobalIncludeLuaFile>();
        f->Filename = name;
        doc.GlobalIncludes.Files.push_back(std::move(f));
    }
    // Searches all prompts gathered since the list was last cleared, so a test has to clear it
    // before the step it wants to judge. An older message would otherwise be found again.
    bool PluginPromptShown() const {
        for (const auto& p : folders.services.prompts)
            if (p.text.find("could not be loaded") != std::string::npos) return true;
        return false;
    }

    // Declared before doc, so the folders and their services are built before the document and
    // destroyed after it.
    doctest::DocumentFolders folders{true};
    CDesignDoc doc;
};

// ---- Project Settings -------------------------------------------------------------

TEST_F(ProjectSheetsRunTest, ProjectSettingsGivesThePagesEveryAdvancedFieldAndTakesThemBack) {
    // The project is filled before the run is made, because the run is expected to hold these
    // values as soon as it is constructed.
    CProjectData& data = doc.ProjectData;
    data.BackupFiles = 0;
    data.BackupFolder = "%AppFolder%\\Backup";
    data.Rollback = 0;
    data.DeleteLegacyFiles = 1;
    data.MainWindowSettings.UseCustomIcon = 1;
    data.MainWindowSettings.CustomIcon = "%TempLaunchFolder%\\app.ico";
    data.MainWindowSettings.HideTaskbarIcon = 1;
    data.MainWindowSettings.AlwaysOnTop = 1;
    data.EnableSilentMode = 1;
    data.StartInSilentMode = 1;
    data.Create = 0;
    data.Filename = "%WindowsFolder%\\patch.log";
    data.WriteMode = 1;
    data.ActionDetailLevel = 2;
    data.UserPrivilegeLevel = 0;
    data.MainWindowSettings.Headline = "Headline";

    CProjectSettingsRun run(doc);
    // Some fields have another name on the page than in the project: Create becomes CreateLogFile,
    // Filename becomes LogFileName, UserPrivilegeLevel becomes PrivilegeLevel, and the main
    // window's CustomIcon becomes IconPath.
    const CAdvancedOptions& in = run.Options;
    EXPECT_EQ(in.BackupFiles, 0);
    EXPECT_EQ(in.BackupFolder, "%AppFolder%\\Backup");
    EXPECT_EQ(in.Rollback, 0);
    EXPECT_EQ(in.DeleteLegacyFiles, 1);
    EXPECT_EQ(in.UseCustomIcon, 1);
    EXPECT_EQ(in.IconPath, "%TempLaunchFolder%\\app.ico");
    EXPECT_EQ(in.HideTaskbarIcon, 1);
    EXPECT_EQ(in.AlwaysOnTop, 1);
    EXPECT_EQ(in.EnableSilentMode, 1);
    EXPECT_EQ(in.StartInSilentMode, 1);
    EXPECT_EQ(in.CreateLogFile, 0);
    EXPECT_EQ(in.LogFileName, "%WindowsFolder%\\patch.log");
    EXPECT_EQ(in.WriteMode, 1);
    EXPECT_EQ(in.ActionDetailLevel, 2);
    EXPECT_EQ(in.PrivilegeLevel, 0);
    EXPECT_EQ(run.MainWindow.Headline, "Headline");

    // Every field changed on the page comes back; the Background page's
    // copy (which also carries the icon flags) does not undo the Advanced
    // page's icon settings.
    CAdvancedOptions out;
    // Each value differs from the one the project holds, for example BackupFiles goes from 0 to 1
    // and ActionDetailLevel from 2 to 1. A field that OK forgot to store would keep its old value
    // and fail the comparison below.
    out.BackupFiles = 1;
    out.BackupFolder = "C:\\Keep";
    out.Rollback = 1;
    out.DeleteLegacyFiles = 0;
    out.UseCustomIcon = 0;
    out.IconPath = "C:\\other.ico";
    out.HideTaskbarIcon = 0;
    out.AlwaysOnTop = 0;
    out.EnableSilentMode = 0;
    out.StartInSilentMode = 0;
    out.CreateLogFile = 1;
    out.LogFileName = "%AppFolder%\\new.log";
    out.WriteMode = 0;
    out.ActionDetailLevel = 1;
    out.PrivilegeLevel = 1;
    run.Options = out;
    run.MainWindow.Headline = "New headline";
    run.MainWindow.SolidBackColor = 0x123456;
    run.Ok();
    // OptionsOf reads the options afresh from the project, so this one comparison checks the way
    // back for the whole structure.
    EXPECT_EQ(CProjectSettingsRun::OptionsOf(data), out);
    EXPECT_EQ(data.MainWindowSettings.Headline, "New headline");
    EXPECT_EQ(data.MainWindowSettings.SolidBackColor, 0x123456u);
    // run.MainWindow was copied while the custom icon was on and named app.ico, and the test left
    // those fields alone. The values expected here come from run.Options, so the options must win
    // wherever both carry the same setting.
    EXPECT_EQ(data.MainWindowSettings.UseCustomIcon, 0);
    EXPECT_EQ(data.MainWindowSettings.CustomIcon, "C:\\other.ico");
}

TEST_F(ProjectSheetsRunTest, AdvancedChoicesLeftUnsetKeepTheProjectsValues) {
    CProjectData& data = doc.ProjectData;
    data.WriteMode = 1;
    data.ActionDetailLevel = 2;
    data.UserPrivilegeLevel = 1;
    CAdvancedOptions o = CProjectSettingsRun::OptionsOf(data);
    // The value -1 stands for a choice that was not made. StoreOptions has to skip it: stored as
    // it is, it would replace the project's 1, 2 and 1.
    o.WriteMode = -1;
    o.ActionDetailLevel = -1;
    o.PrivilegeLevel = -1;
    CProjectSettingsRun::StoreOptions(o, data);
    EXPECT_EQ(data.WriteMode, 1);
    EXPECT_EQ(data.ActionDetailLevel, 2);
    EXPECT_EQ(data.UserPrivilegeLevel, 1);
}

TEST_F(ProjectSheetsRunTest, ProjectSettingsOkStoresTheThemeAppliesItAndCommitsOnce) {
    // One press of OK: the theme name chosen on the page, whether snapshots are suspended
    // meanwhile, and the name and the number of new undo steps expected afterwards.
    struct Case {
        const char* chosen;
        bool suspended;
        const char* stored;  // after the theme is applied
        size_t snapshots;
    };
    const Case cases[] = {
        {"Quorvane Default", false, "Quorvane Default", 1},
        // A theme that is not installed falls back to the default one.
        {"No Such Theme", false, "Quorvane Default", 1},
        {"Quorvane Default", true, "Quorvane Default", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + (c.suspended ? " suspended" : ""));
        // No case chooses or expects this name, so finding the default theme afterwards proves
        // that OK stored something. The history and the flag are reset in each pass, so one case
        // cannot lend its result to the next.
        doc.ProjectData.ProjectTheme = "Old";
        doc.ResetUndoHistory();
        doc.SetModifiedFlag(false);
        const size_t before = doc.GetUndoCount();
        CProjectSettingsRun run(doc);
        EXPECT_EQ(run.ThemeName, "Old");
        run.ThemeName = c.chosen;
        if (c.suspended) {
            // The suspender works until the end of this block, so Ok has to be called inside it.
            // No undo step is added then, yet the document must still count as modified.
            CSnapshotSuspender suspend(doc);
            run.Ok();
        } else {
            run.Ok();
        }
        EXPECT_EQ(doc.ProjectData.ProjectTheme, c.stored);
        EXPECT_EQ(doc.GetUndoCount(), before + c.snapshots);
        EXPECT_TRUE(doc.IsModified());
    }
}

TEST_F(ProjectSheetsRunTest, ProjectSettingsCancelRestoresTheVariablesAndTheThemeName) {
    doc.ProjectData.ProjectTheme = "Quorvane Default";
    const std::string before = VariableBytes();
    const size_t undo = doc.GetUndoCount();
    const CAdvancedOptions options = CProjectSettingsRun::OptionsOf(doc.ProjectData);
    CProjectSettingsRun run(doc);
    // The run takes its snapshot when it is constructed, before a page can touch the list. Cancel
    // depends on that, since the pages edit the document's own variables.
    EXPECT_EQ(run.Snapshot().GetBytes(), before);
    // What the pages do in place: the variable list edited, the theme page
    // choosing and naming another theme.
    CSessionVarManager& vars = run.Variables();
    // The same object and not a copy: an edit on the page reaches the document at once, without
    // waiting for OK.
    EXPECT_EQ(&vars, &doc.SessionVars);
    // One change of each kind, a new value, an added variable and a removed one, so that Cancel
    // has to bring back contents and not just a count.
    vars.Set("%Custom%", "changed", CSessionVar::kTypeCustom);
    vars.Add(std::make_unique<CSessionVar>("%Added%", "x", CSessionVar::kTypeCustom));
    vars.Remove("%ProductName%");
    doc.ProjectData.ProjectTheme = "Another";
    // Unlike the variables and the theme name, the options live in the run until OK, so Cancel has
    // nothing to undo for them and the project keeps its own.
    run.Options.BackupFolder = "C:\\not kept";
    // Makes sure the edits really changed the bytes. Without it the comparison after Cancel could
    // succeed although nothing was restored.
    ASSERT_NE(VariableBytes(), before);

    EXPECT_TRUE(run.Cancel());
    EXPECT_EQ(VariableBytes(), before);
    EXPECT_EQ(doc.SessionVars.GetValue("%Custom%"), "one");
    EXPECT_EQ(doc.ProjectData.ProjectTheme, "Quorvane Default");
    EXPECT_EQ(CProjectSettingsRun::OptionsOf(doc.ProjectData), options);
    EXPECT_EQ(doc.GetUndoCount(), undo);
    EXPECT_FALSE(doc.IsModified());
}

// ---- Actions ------------------------------------------------------------------------

TEST_F(ProjectSheetsRunTest, ActionsGivesEachPageItsEventAndWritesTheFourScriptsBack) {
    CActionsRun run(doc);
    const size_t undo = doc.GetUndoCount();
    // Pages, kEventNames and kHelpTopics run in parallel: the same index means the same event in
    // all three.
    for (size_t i = 0; i < run.Pages.size(); ++i) {
        const CProjectScriptPageData& page = run.Pages[i];
        SCOPED_TRACE(page.Title);
        EXPECT_EQ(page.Title, CActionsRun::kEventNames[i]);
        EXPECT_EQ(page.HelpTopic, CActionsRun::kHelpTopics[i]);
        // The page points to the document's own event, while its text and caret are copies that
        // reach the event only through OK.
        EXPECT_EQ(page.Event, doc.ProjectData.FindEvent(CActionsRun::kEventNames[i]));
        EXPECT_EQ(page.ScriptText, std::string("-- ") + CActionsRun::kEventNames[i] + "\r\n");
        EXPECT_EQ(page.CaretLine, static_cast<int32_t>(i + 1));
        EXPECT_EQ(page.CaretColumn, static_cast<int32_t>(2 * (i + 1)));
    }
    for (size_t i = 0; i < run.Pages.size(); ++i) {
        run.Pages[i].ScriptText = "edited " + std::to_string(i);
        run.Pages[i].CaretLine = 0;
    }
    run.Ok();
    for (size_t i = 0; i < run.Pages.size(); ++i) {
        const CQXEvent* e = doc.ProjectData.FindEvent(CActionsRun::kEventNames[i]);
        EXPECT_EQ(e->Script, "edited " + std::to_string(i));
        EXPECT_EQ(e->CaretLine, 0);
    }
    // The Global Functions event is not one of the four.
    EXPECT_EQ(doc.ProjectData.FindEvent("Global Functions")->Script, "function Helper()\r\nend\r\n");
    // The four scripts are written back as one step, so a single undo covers the whole sheet.
    EXPECT_EQ(doc.GetUndoCount(), undo + 1);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(ProjectSheetsRunTest, ActionsWithoutAnEventGiveAnEmptyPageAndOkAddsNoEvent) {
    CQXEventList& events = doc.ProjectData.Events;
    // This is the event of page 1, which now finds nothing. The page must still exist, with a null
    // event and empty text, because the pages are addressed by index.
    std::erase_if(events, [](const auto& e) { return e->Name == "On Pre Patch"; });
    // Names are found ignoring case.
    doc.ProjectData.FindEvent("On Shutdown")->Name = "ON SHUTDOWN";
    const size_t count = events.size();
    CActionsRun run(doc);
    EXPECT_EQ(run.Pages[1].Event, nullptr);
    EXPECT_EQ(run.Pages[1].ScriptText, "");
    EXPECT_EQ(run.Pages[1].CaretLine, 0);
    ASSERT_NE(run.Pages[3].Event, nullptr);
    // Only the name was put in capitals after the fixture wrote the script, so the text still has
    // the old spelling. It shows that page 3 found the renamed event.
    EXPECT_EQ(run.Pages[3].ScriptText, "-- On Shutdown\r\n");
    // Text is typed on page 1 too, which has no event. OK has to drop that text instead of using
    // the null pointer or creating an event.
    for (auto& page : run.Pages) page.ScriptText = "typed";
    run.Ok();
    EXPECT_EQ(events.size(), count);
    EXPECT_EQ(doc.ProjectData.FindEvent("On Pre Patch"), nullptr);
    EXPECT_EQ(doc.ProjectData.FindEvent("On Startup")->Script, "typed");
    EXPECT_EQ(doc.ProjectData.FindEvent("On Shutdown")->Script, "typed");
}

// ---- Resources ----------------------------------------------------------------------

TEST_F(ProjectSheetsRunTest, ResourcesGivesTheGlobalFunctionsPageAndWritesItBack) {
    CResourcesRun run(doc);
    EXPECT_EQ(run.GlobalFunctions.Title, "Global Functions");
    EXPECT_EQ(run.GlobalFunctions.HelpTopic, "GLOBAL_FUNCTIONS");
    EXPECT_EQ(run.GlobalFunctions.Event, doc.ProjectData.FindEvent("Global Functions"));
    EXPECT_EQ(run.GlobalFunctions.ScriptText, "function Helper()\r\nend\r\n");
    run.GlobalFunctions.ScriptText = "function Other()\r\nend\r\n";
    const size_t undo = doc.GetUndoCount();
    // Ok returns whether the plugin actions were loaded again. The plugin names are unchanged
    // here, so it returns false, but the script is stored and committed regardless.
    EXPECT_FALSE(run.Ok());
    EXPECT_EQ(doc.ProjectData.FindEvent("Global Functions")->Script, "function Other()\r\nend\r\n");
    EXPECT_EQ(doc.GetUndoCount(), undo + 1);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(ProjectSheetsRunTest, ThePluginActionsAreLoadedAgainOnlyWhenThePluginNamesChanged) {
    struct Case {
        const char* what;
        // The names when the sheet opens and the names when OK is pressed. Their order does not
        // matter, but how often a name occurs does: a.lmd twice differs from a.lmd and b.lmd.
        Names kept, now;
        bool changed;
    };
    const Case cases[] = {
        {"no change", {"a.lmd", "b.lmd"}, {"a.lmd", "b.lmd"}, false},
        {"reordered", {"a.lmd", "b.lmd"}, {"b.lmd", "a.lmd"}, false},
        {"none before or after", {}, {}, false},
        {"one removed, another added", {"a.lmd", "b.lmd"}, {"a.lmd", "c.lmd"}, true},
        {"one renamed", {"a.lmd"}, {"A2.lmd"}, true},
        {"one added", {"a.lmd"}, {"a.lmd", "b.lmd"}, true},
        {"all removed", {"a.lmd"}, {}, true},
        // Duplicated names: every kept name is still there, the list is not.
        {"a duplicate replaced", {"a.lmd", "a.lmd"}, {"a.lmd", "b.lmd"}, true},
        {"an empty name kept", {"", "a.lmd"}, {"a.lmd", ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CResourcesRun::PluginListChanged(c.kept, c.now), c.changed);
        // Through the sheet's OK: the names are not installed, so loading
        // them again reports them.
        doc.ProjectData.ActionPlugins = c.kept;
        // The prompts of the previous case would otherwise still be there and be taken for this
        // one's.
        folders.services.prompts.clear();
        // The run has to be made between the two assignments: it remembers the names it finds now,
        // and the list changed below is what OK compares them with.
        CResourcesRun run(doc);
        EXPECT_EQ(run.KeptPlugins(), c.kept);
        doc.ProjectData.ActionPlugins = c.now;
        EXPECT_EQ(run.Ok(), c.changed);
        // An empty list has no name to report, so the case with all plugins removed loads again
        // without a prompt.
        EXPECT_EQ(PluginPromptShown(), c.changed && !c.now.empty());
    }
}

TEST_F(ProjectSheetsRunTest, ResourcesCancelPutsTheThreeListsBackByteForByte) {
    // Bad input among them: plugins that are not installed, an empty name
    // and a duplicate.
    AddPrimer("C:\\primer\\one.dll");
    AddPrimer("%TempLaunchFolder%\\two.txt");
    doc.ProjectData.ActionPlugins = {"missing.lmd", "", "missing.lmd"};
    AddInclude("_Global_Functions.lua");
    AddInclude("extra.lua");
    doc.ResetUndoHistory();
    doc.SetModifiedFlag(false);
    const std::string before = ResourceBytes();
    const size_t undo = doc.GetUndoCount();
    const std::string script = doc.ProjectData.FindEvent("Global Functions")->Script;

    CResourcesRun run(doc);
    // Also ties ResourceBytes to the run's own format: if the two wrote the lists in different
    // orders, this would fail before any edit is made.
    EXPECT_EQ(run.Snapshot().GetBytes(), before);
    AddPrimer("C:\\new.bin");
    // Changes an entry that stays in the list. Putting back only the number of entries or their
    // order would not be enough.
    doc.ProjectData.PrimerFiles[0]->DeleteOnExit = 0;
    doc.ProjectData.ActionPlugins = {"other.lmd"};
    doc.GlobalIncludes.Files.erase(doc.GlobalIncludes.Files.begin());
    run.GlobalFunctions.ScriptText = "not kept";
    ASSERT_NE(ResourceBytes(), before);

    EXPECT_TRUE(run.Cancel());
    EXPECT_EQ(ResourceBytes(), before);
    EXPECT_EQ(doc.ProjectData.PrimerFiles.size(), 2u);
    // The empty name and the duplicate must come back in their places. A restore that tidied the
    // list would lose them.
    EXPECT_EQ(doc.ProjectData.ActionPlugins, (Names{"missing.lmd", "", "missing.lmd"}));
    EXPECT_EQ(doc.GlobalIncludes.Files.size(), 2u);
    EXPECT_EQ(doc.ProjectData.FindEvent("Global Functions")->Script, script);
    EXPECT_EQ(doc.GetUndoCount(), undo);
    EXPECT_FALSE(doc.IsModified());
}

// ---- Globals ------------------------------------------------------------------------

TEST_F(ProjectSheetsRunTest, GlobalsWritesTheScriptBackAndCommitsUnlessSuspended) {
    for (bool suspended : {false, true}) {
        SCOPED_TRACE(suspended ? "suspended" : "not suspended");
        doc.ResetUndoHistory();
        doc.SetModifiedFlag(false);
        const size_t undo = doc.GetUndoCount();
        CGlobalsRun run(doc);
        EXPECT_EQ(run.GlobalFunctions.Event, doc.ProjectData.FindEvent("Global Functions"));
        EXPECT_EQ(run.GlobalFunctions.HelpTopic, "GLOBAL_FUNCTIONS");
        // Each pass writes its own text, so the suspended pass cannot succeed on the script the
        // first one left behind.
        run.GlobalFunctions.ScriptText = suspended ? "b" : "a";
        if (suspended) {
            CSnapshotSuspender suspend(doc);
            run.Ok();
        } else {
            run.Ok();
        }
        EXPECT_EQ(doc.ProjectData.FindEvent("Global Functions")->Script, suspended ? "b" : "a");
        // Suspending holds back only the undo step. The script is written and the document marked
        // as modified in both passes.
        EXPECT_EQ(doc.GetUndoCount(), undo + (suspended ? 0 : 1));
        EXPECT_TRUE(doc.IsModified());
    }
}

TEST_F(ProjectSheetsRunTest, GlobalsWithoutTheEventChangesNothing) {
    std::erase_if(doc.ProjectData.Events, [](const auto& e) { return e->Name == "Global Functions"; });
    const size_t count = doc.ProjectData.Events.size();
    CGlobalsRun run(doc);
    EXPECT_EQ(run.GlobalFunctions.Event, nullptr);
    EXPECT_EQ(run.GlobalFunctions.ScriptText, "");
    // There is no event to take this text. OK has to cope with the null event and must not add a
    // Global Functions event to hold it.
    run.GlobalFunctions.ScriptText = "typed";
    run.Ok();
    EXPECT_EQ(doc.ProjectData.Events.size(), count);
    EXPECT_EQ(doc.ProjectData.FindEvent("Global Functions"), nullptr);
}

} // namespace
