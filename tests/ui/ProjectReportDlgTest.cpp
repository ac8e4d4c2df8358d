// The Generate Project Report dialog and its options tree, and the
// Project Report command of the main window.
#include "tests/ui/DesignSessionFixture.h"
#include "tests/ui/UiTestSupport.h"

#include "builder/ui/ProjectReportDlg.h"
#include "controls/ui/UiHelpers.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "shell/AppSettings.h"
#include "shell/CommandTable.h"
#include "shell/ui/DesignApp.h"
#include "shell/ui/MainFrame.h"
#include "support/TestSupport.h"

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>

using namespace qvtest;
namespace pf = qv::platform;
using R = CReportOptionsTree;

namespace {

// Drives the report dialog through its tree, its path field and the main window's command, then
// checks four places: the tree, the collected options, the settings store and the calls recorded
// in rec. Item states are 1 for unchecked, 2 for checked and 3 for mixed. A click or key goes to
// the tree, which passes the change to parents and children; CollectOptions turns the states into
// on/off switches, and an accepted CheckOK leaves the states in the store. SetUp has to remove the
// stored keys first, because the tests rely on absent keys both for the default states and as
// proof that nothing was written.
class ProjectReportDlgTest : public DesignSessionTest {
protected:
    void SetUp() override {
        // A fatal failure in the base SetUp only returns from that function, so this wrapper is
        // what stops the code below from running on a half-built session.
        ASSERT_NO_FATAL_FAILURE(DesignSessionTest::SetUp());
        CSettingsStore& store = GetSettingsStore();
        for (int item = 0; item < R::kItemCount; ++item)
            store.DeleteProfileKey("ReportPrefs", R::GetItemInfo(item).key);
        store.DeleteProfileKey("Settings", "Last Report Folder");
        store.DeleteProfileKey("Reports", "DisplayReport");
        rec.prompts.clear();
    }
    // Reads the state from the tree's model, whereas Shown reads the one the wx control displays.
    // Checking both catches a change that reached the model but was not drawn.
    static int State(CProjectReportDlg* d, int item) {
        return d->GetTree()->OptionsModel().GetCheckState(CReportOptionsCheckTree::HandleOf(item));
    }
    static int Shown(CProjectReportDlg* d, int item) {
        return d->GetTree()->GetItemState(d->GetTree()->GetWxItem(CReportOptionsCheckTree::HandleOf(item)));
    }
    // A left click on the item's check box, as the window receives it.
    static void ClickBox(CReportOptionsTreeWnd* tree, int item) {
        // The box has no rectangle of its own to ask for, so the loop probes the middle of the row
        // pixel by pixel until HitTest reports this item's state icon. The assertion on the
        // bounding rectangle leaves only this helper: the calling test is marked failed but
        // carries on.
        const wxTreeItemId id = tree->GetWxItem(CReportOptionsCheckTree::HandleOf(item));
        wxRect row;
        ASSERT_TRUE(tree->GetBoundingRect(id, row, false));
        for (int x = 0; x < row.GetRight() + 40; ++x) {
            int flags = 0;
            const wxPoint p(x, row.y + row.height / 2);
            if (tree->HitTest(p, flags) == id && (flags & wxTREE_HITTEST_ONITEMSTATEICON)) {
                wxMouseEvent down(wxEVT_LEFT_DOWN);
                // The first hit is the left edge of the icon; 4 pixels further right lands inside
                // the box.
                down.SetPosition(wxPoint(x + 4, p.y));
                down.SetEventObject(tree);
                tree->GetEventHandler()->ProcessEvent(down);
                return;
            }
        }
        ADD_FAILURE() << "no check box for item " << item;
    }
    static void Space(CReportOptionsTreeWnd* tree, int item) {
        // The key event names no item, so the selection decides which one the space bar toggles.
        tree->SelectItem(tree->GetWxItem(CReportOptionsCheckTree::HandleOf(item)));
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_SPACE;
        key.SetEventObject(tree);
        tree->GetEventHandler()->ProcessEvent(key);
    }
};

using ExpectReport = ExpectModalRun<CProjectReportDlg>;

TEST_F(ProjectReportDlgTest, TheTreeShowsStoredStatesAndPropagatesClicksAndSpace) {
    CSettingsStore& store = GetSettingsStore();
    store.WriteProfileInt("ReportPrefs", "Files", 3);
    store.WriteProfileInt("ReportPrefs", "Actions", 0);
    store.WriteProfileInt("ReportPrefs", "Languages", 7);
    // Shown without a modal loop, so the test keeps control and can click and read between steps.
    // The stored values must be written before this point for the tree to show them.
    auto* dlg = new CProjectReportDlg(frame, &Doc(), store);
    dlg->Show();
    PumpUi();
    CReportOptionsTreeWnd* tree = dlg->GetTree();
    EXPECT_EQ(tree->GetId(), 1862);
    // The eleven items in order under their parents; 1, 2 and 10 expanded.
    CTriStateCheckTree& model = tree->OptionsModel();
    ASSERT_EQ(model.GetCount(), 11u);
    const char* texts[] = {"Full Report", "Files", "Show File Properties", "Show Verbose File Properties",
                           "Session Variables", "Screen List", "Actions", "Languages", "Resources",
                           "Build Configurations", "Patch Report"};
    // Each entry is the index of the item's parent, with -1 for the top level: entries 2 and 3
    // hold 1, which puts both file property items under "Files", and the last holds 9, which puts
    // "Patch Report" under "Build Configurations".
    const int parents[] = {-1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 9};
    for (int item = 0; item < R::kItemCount; ++item) {
        const TreeItem handle = CReportOptionsCheckTree::HandleOf(item);
        EXPECT_EQ(model.GetItemText(handle), texts[item]);
        EXPECT_EQ(model.GetParent(handle), parents[item] < 0 ? kTreeRoot : CReportOptionsCheckTree::HandleOf(parents[item]));
        const bool expanded = item == R::kFullReport || item == R::kFiles || item == R::kBuildConfigurations;
        EXPECT_EQ(tree->IsExpanded(tree->GetWxItem(handle)), expanded) << texts[item];
    }
    // Stored: 3 stays, 0 and 7 show as unchecked, a missing key is checked.
    EXPECT_EQ(Shown(dlg, R::kFiles), 3);
    EXPECT_EQ(Shown(dlg, R::kActions), 1);
    EXPECT_EQ(Shown(dlg, R::kLanguages), 1);
    EXPECT_EQ(Shown(dlg, R::kResources), 2);

    // Unchecking the only child unchecks its parent; the root turns mixed.
    ClickBox(tree, R::kPatchReport);
    EXPECT_EQ(State(dlg, R::kPatchReport), 1);
    EXPECT_EQ(State(dlg, R::kBuildConfigurations), 1);
    EXPECT_EQ(Shown(dlg, R::kBuildConfigurations), 1);
    // Other branches are still checked while this one is now 1, so the root can be neither 1 nor
    // 2.
    EXPECT_EQ(State(dlg, R::kFullReport), 3);
    // The space bar on the parent checks it and its child.
    Space(tree, R::kBuildConfigurations);
    EXPECT_EQ(State(dlg, R::kBuildConfigurations), 2);
    EXPECT_EQ(Shown(dlg, R::kPatchReport), 2);
    // A click on the mixed "Files" checks everything below it.
    ClickBox(tree, R::kFiles);
    EXPECT_EQ(State(dlg, R::kFiles), 2);
    EXPECT_EQ(State(dlg, R::kVerboseFileProperties), 2);
    // Unchecking one file option: "Files" mixed, still counted as on.
    ClickBox(tree, R::kFileProperties);
    EXPECT_EQ(State(dlg, R::kFiles), 3);
    EXPECT_EQ(State(dlg, R::kFullReport), 3);
    // The switches are a snapshot that follows the tree only when this is called. A mixed item
    // gives 1, as "Files" and the root do here, while "Actions", stored as 0 and shown unchecked,
    // gives 0.
    dlg->CollectOptions();
    EXPECT_EQ(dlg->m_options.General, 1);
    EXPECT_EQ(dlg->m_options.Files, 1);
    EXPECT_EQ(dlg->m_options.FileProperties, 0);
    EXPECT_EQ(dlg->m_options.VerboseFileProperties, 1);
    EXPECT_EQ(dlg->m_options.Actions, 0);
    EXPECT_EQ(dlg->m_options.PatchReport, 1);
    // The root unchecked: every switch off.
    ClickBox(tree, R::kFullReport);  // mixed counts as unchecked: checked
    // This second click takes the root from 2 to 1 and carries down to "Resources", which had been
    // checked since the start.
    ClickBox(tree, R::kFullReport);
    EXPECT_EQ(State(dlg, R::kResources), 1);
    dlg->CollectOptions();
    EXPECT_EQ(dlg->m_options.General + dlg->m_options.Files + dlg->m_options.Resources, 0);
    // A wx top-level window is deleted later, from the event loop, so the events are pumped before
    // the fixture is torn down.
    dlg->Destroy();
    PumpUi();
}

TEST_F(ProjectReportDlgTest, OkChecksThePathAndKeepsAnOldReportCancelKeepsTheStore) {
    TempDir dir;
    const std::string report = dir.winPath("Old.htm");
    ASSERT_TRUE(WriteHostFile(dir.hostPath("Old.htm"), "old report"));
    CSettingsStore& store = GetSettingsStore();

    // Cancel: the stored states and the last folder stay as they were.
    wxTEST_DIALOG(EXPECT_FALSE(RunProjectReportCommand(frame, Doc())), ExpectReport([&](CProjectReportDlg* dlg) {
                      // An option and the path are both changed, so that Cancel has something to
                      // discard.
                      dlg->GetTree()->OptionsModel().Click(CReportOptionsCheckTree::HandleOf(R::kScreens), true);
                      dlg->GetPathField()->SetValue(ToWx(report));
                      return wxID_CANCEL;
                  }));
    // The fallbacks -1 and "none" come back because the keys are still absent after SetUp removed
    // them.
    EXPECT_EQ(store.GetProfileInt("ReportPrefs", "Screens", -1), -1);
    EXPECT_EQ(store.GetProfileString("Settings", "Last Report Folder", "none"), "none");
    EXPECT_EQ(store.GetProfileInt("Reports", "DisplayReport", -1), -1);

    auto* dlg = new CProjectReportDlg(frame, &Doc(), store);
    dlg->Show();
    PumpUi();
    // An unsaved project: Report.html in the projects folder's reports.
    EXPECT_EQ(FromWx(dlg->GetPathField()->GetValue()),
              Doc().Preferences.ProjectsFolder + "\\Project Reports\\Report.html");
    // Empty: the notice, the focus in the field.
    dlg->GetPathField()->SetValue("");
    EXPECT_FALSE(dlg->CheckOK());
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].text, "Please specify a report name.");
    EXPECT_EQ(rec.prompts[0].caption, "Notice");
    // The focus may move only once pending events are handled, hence the wait.
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == dlg->GetPathField(); }));
    // An existing report: asked; Cancel stays, OK goes on and keeps the old
    // file until the new one replaces it.
    dlg->GetPathField()->SetValue(ToWx(report));
    // Answers are used in order: the first CheckOK gets Cancel and the second gets OK. With the
    // earlier notice that makes three prompts.
    rec.answers = {pf::kIdCancel, pf::kIdOk};
    EXPECT_FALSE(dlg->CheckOK());
    EXPECT_EQ(store.GetProfileString("Settings", "Last Report Folder", "none"), "none");
    // "Screens" is still checked here, since the cancelled dialog stored nothing; this click takes
    // it to 1, and the root to 3, as the store shows below.
    ClickBox(dlg->GetTree(), R::kScreens);
    EXPECT_TRUE(dlg->CheckOK());
    ASSERT_EQ(rec.prompts.size(), 3u);
    EXPECT_EQ(rec.prompts[1].text, "The report file \"" + report + "\" already exists. Do you want to overwrite it?");
    EXPECT_EQ(rec.prompts[1].caption, "Confirm");
    EXPECT_EQ(rec.prompts[1].buttons, pf::PromptButtons::OkCancel);
    // CheckOK only settles the path and the settings; accepting the overwrite leaves the file's
    // content alone.
    EXPECT_EQ(ReadHostFile(dir.hostPath("Old.htm")), "old report");
    EXPECT_EQ(store.GetProfileString("Settings", "Last Report Folder", ""), dir.win());
    EXPECT_EQ(store.GetProfileInt("ReportPrefs", "Screens", -1), 1);
    EXPECT_EQ(store.GetProfileInt("ReportPrefs", "Full_Report", -1), 3);
    EXPECT_EQ(dlg->m_options.Screens, 0);

    // Browse: a save picker; its answer becomes the path.
    rec.pickerAnswers = {{false, dir.winPath("Picked.htm")}};
    dlg->OnBrowse();
    ASSERT_EQ(rec.pickers.size(), 1u);
    EXPECT_EQ(rec.pickers[0].kind, pf::PickerKind::Save);
    EXPECT_EQ(rec.pickers[0].defaultExtension, "htm");
    EXPECT_EQ(rec.pickers[0].initialName, "*.htm");
    EXPECT_TRUE(rec.pickers[0].confirmOverwrite);
    EXPECT_EQ(rec.pickers[0].filter, "Report Files (*.htm)|*.htm|All files (*.*)|*.*||");
    EXPECT_EQ(FromWx(dlg->GetPathField()->GetValue()), dir.winPath("Picked.htm"));
    dlg->Destroy();
    PumpUi();
}

TEST_F(ProjectReportDlgTest, TheCommandWritesTheReportAndOpensIt) {
    TempDir dir;
    const std::string report = dir.winPath("Project.htm");
    // Each row pairs the state of the display box with the result the shell open will return. By
    // the Windows convention a result above 32 means success, so 42 opens quietly and 32, the
    // highest failing value, brings the error prompt. With the box off the shell is not called.
    struct Case {
        int display;
        uint32_t shellResult;
        bool opened, openError;
    } cases[] = {{1, 42, true, false}, {1, 32, true, true}, {0, 42, false, false}};
    for (const Case& c : cases) {
        rec.prompts.clear();
        rec.shellOpens.clear();
        rec.shellOpenResult = c.shellResult;
        // Removing the last pass's report means that the file found afterwards was written in this
        // pass, and that CheckOK has no existing file to ask about.
        std::remove(dir.hostPath("Project.htm").c_str());
        wxTEST_DIALOG(frame->RunCommand(cmd::ProjectReport), ExpectReport([&](CProjectReportDlg* dlg) {
                          dlg->GetPathField()->SetValue(ToWx(report));
                          static_cast<wxCheckBox*>(dlg->FindWindow(CProjectReportDlg::IDC_DISPLAY))
                              ->SetValue(c.display != 0);
                          // The callback ends the dialog with a result code, so it calls CheckOK
                          // itself to have the path checked and the settings stored.
                          return dlg->CheckOK() ? wxID_OK : wxID_CANCEL;
                      }));
        EXPECT_TRUE(HostExists(dir.hostPath("Project.htm")));
        EXPECT_NE(ReadHostFile(dir.hostPath("Project.htm")).find("Quorvane Project Report"), std::string::npos);
        EXPECT_EQ(GetSettingsStore().GetProfileInt("Reports", "DisplayReport", -1), c.display);
        EXPECT_EQ(rec.shellOpens.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            EXPECT_EQ(rec.shellOpens[0].second, report);
        }
        bool openError = false;
        // Searches all the prompts instead of relying on a position or a count.
        for (const auto& p : rec.prompts)
            if (p.text == "Could not open file:\n" + report && p.caption == "Open Error") openError = true;
        EXPECT_EQ(openError, c.openError);
    }
    // A folder that cannot be made: no report, nothing opened.
    rec.shellOpens.clear();
    wxTEST_DIALOG(frame->RunCommand(cmd::ProjectReport), ExpectReport([&](CProjectReportDlg* dlg) {
                      dlg->GetPathField()->SetValue("Q:\\unmapped\\Report.htm");
                      return dlg->CheckOK() ? wxID_OK : wxID_CANCEL;
                  }));
    EXPECT_TRUE(rec.shellOpens.empty());
}

} // namespace
