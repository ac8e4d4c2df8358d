// The main window through the program's start-up: its first layout, the
// host calls of the document, the icon lists, status texts, the update
// rules, the version tabs, File New and Open, closing, the Output log, and
// the program itself from outside.
#include "tests/ui/DesignSessionFixture.h"
#include "tests/ui/ProgramOutside.h"
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/UiHelpers.h"
#include "document/DocumentTestSupport.h"
#include "examples/VersionFileEntry.h"
#include "controls/ui/WxFileIconSource.h"
#include "core/SettingsStore.h"
#include "platform/HostFile.h"
#include "platform/ShellOpen.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "document/DesignDoc.h"
#include "shell/AppSettings.h"
#include "shell/CommandTable.h"
#include "shell/ui/CustomizeDialog.h"
#include "shell/ui/DesignApp.h"
#include "shell/ui/DesignView.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/MainTabbedView.h"
#include "controls/ui/OutputLogEdit.h"
#include "support/TestSupport.h"
#include "tests/ui/WindowManager.h"
#include "tests/ui/XCloseRequest.h"

#include <wx/accel.h>
#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>
#include <wx/eventfilter.h>
#include <wx/collpane.h>
#include <wx/dialog.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/imaglist.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace qvtest;

namespace {

class MainFrameTest : public DesignSessionTest {
protected:
    void BeforeStart() override {
        // Every test starts as a first start.
        CSettingsStore& store = GetSettingsStore();
        store.DeleteProfileKey("NormalLayout", "Perspective");
        store.DeleteProfileKey("Settings", "Window Position");
        for (const ToolbarSpec& bar : GetToolbars()) store.DeleteProfileKey("CommandBars", bar.name);
        for (const TaskGroupSpec& group : GetTaskGroups()) store.DeleteProfileKey("TaskPanelStates", TaskGroupKey(group.id));
        CShortcutMap::Defaults().Save();
    }
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DesignSessionTest::SetUp());
        rec.prompts.clear();
    }
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (int i = 0; i < frame->GetTabbedView()->GetTabCount(); ++i)
            out.push_back(frame->GetTabbedView()->GetPageText(static_cast<size_t>(i)).utf8_string());
        return out;
    }
};

TEST_F(MainFrameTest, FirstStartLayoutHostAndIconLists) {
    EXPECT_TRUE(frame->IsShown());
    // 800 wide and at least 600 high (as high as the whole Tasks pane
    // needs), centred in the 1280 x 1024 screen.
    const wxRect first = frame->GetRect();
    EXPECT_EQ(first.x, 240);
    EXPECT_EQ(first.width, 800);
    EXPECT_GE(first.height, 600);
    EXPECT_EQ(first.y, (1024 - first.height) / 2);
    EXPECT_FALSE(frame->GetAuiManager().GetPane("Filters").IsShown());
    EXPECT_TRUE(frame->GetAuiManager().GetPane("Standard").IsShown());
    EXPECT_FALSE(frame->IsPaneShown(cmd::OutputPane));
    EXPECT_TRUE(frame->IsPaneShown(cmd::TasksPane));
    EXPECT_EQ(frame->GetAuiManager().GetPane("Tasks").dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_EQ(frame->GetTitle(), "Untitled - Quorvane");

    EXPECT_EQ(Doc().GetHost(), static_cast<IDocumentHost*>(frame));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"1.0", "1.1", "1.2"}));
    EXPECT_EQ(frame->GetTabbedView()->GetCurrentVersionName(), "1.0");
    ASSERT_EQ(frame->GetDesignViews().size(), 3u);
    EXPECT_EQ(frame->GetViewVersionName(frame->GetDesignViews()[2]), "1.2");
    EXPECT_EQ(Doc().FindDesignView("1.1"), frame->GetDesignViews()[1]);

    ASSERT_TRUE(Doc().FileIcons);
    EXPECT_GE(Doc().FolderIconIndex, 0);
    // Every version's view shows the session's small file icons.
    wxImageList* small = session->Icons().GetSmallImageList();
    ASSERT_TRUE(small);
    for (CDesignView* view : frame->GetDesignViews())
        EXPECT_EQ(view->GetListCtrl()->GetImageList(wxIMAGE_LIST_SMALL), small) << view->GetVersionName();
    EXPECT_GT(small->GetImageCount(), Doc().FolderIconIndex);
    EXPECT_EQ(small->GetSize(), wxSize(16, 16));
    EXPECT_EQ(session->Icons().GetLargeImageList()->GetSize(), wxSize(32, 32));
    EXPECT_EQ(session->Icons().GetLargeImageList()->GetImageCount(), small->GetImageCount());

    frame->UpdateStatusFields();
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "0");
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), "0 bytes");
    Doc().FilterOn = 1;
    frame->UpdateStatusFields();
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(2), "0 (Filtered)");
    Doc().FilterOn = 0;
    frame->SetStatusText(std::string("Loading project..."));
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Loading project...");

    // Closing keeps placement, panes and task groups.
    frame->GetTaskGroup(40011)->Collapse(true);
    frame->Close();
    PumpUi();
    EXPECT_FALSE(session->Frame());
    EXPECT_EQ(GetSettingsStore().GetProfileInt("TaskPanelStates", "Group40011", -1), 0);
    EXPECT_EQ(GetSettingsStore().GetProfileInt("TaskPanelStates", "Group40048", -1), 1);
    EXPECT_EQ(GetSettingsStore().GetProfileInt("CommandBars", "Filters", -1), 0);
    EXPECT_EQ(GetSettingsStore().GetProfileString("NormalLayout", "Perspective").rfind("layout2|", 0), 0u);
    WindowPlacementRecord placement;
    ASSERT_TRUE(LoadFramePlacement(placement));
    EXPECT_EQ(placement.normal, (PlacementRect{first.x, first.y, first.GetRight() + 1, first.GetBottom() + 1}));

    // A damaged layout gives the default one; the groups come back.
    GetSettingsStore().WriteProfileString("NormalLayout", "Perspective", "layout2|garbage");
    session.reset();  // one document at a time
    session = StartDesignEnvironment({});
    frame = session->Frame();
    PumpUi();
    EXPECT_TRUE(frame->IsPaneShown(cmd::TasksPane));
    EXPECT_FALSE(frame->GetTaskGroup(40011)->IsExpanded());
    EXPECT_TRUE(frame->GetTaskGroup(40048)->IsExpanded());
    GetSettingsStore().DeleteProfileKey("Settings", "Window Position");
    frame->GetTaskGroup(40011)->Collapse(false);
}

// The pixels a picture shows (its transparent colour left out), as
// "x,y=rgb" words, so that two pictures compare.
std::string ShownPixels(const wxBitmap& bitmap, size_t* count) {
    const wxImage image = bitmap.ConvertToImage();
    std::string out;
    *count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (image.HasAlpha() && image.GetAlpha(x, y) == 0) continue;
            if (image.HasMask() && image.GetRed(x, y) == image.GetMaskRed() &&
                image.GetGreen(x, y) == image.GetMaskGreen() && image.GetBlue(x, y) == image.GetMaskBlue())
                continue;
            ++*count;
            out += std::to_string(x) + "," + std::to_string(y) + "=" +
                   std::to_string(image.GetRed(x, y) << 16 | image.GetGreen(x, y) << 8 | image.GetBlue(x, y)) + " ";
        }
    return out;
}

// A picture of that size that shows something and is transparent around
// it; its pixels go into seen, which must not hold them yet.
void ExpectOwnPicture(const wxBitmap& bitmap, int size, std::set<std::string>& seen, const std::string& what) {
    ASSERT_TRUE(bitmap.IsOk()) << what;
    EXPECT_EQ(bitmap.GetSize(), wxSize(size, size)) << what;
    size_t shown = 0;
    const std::string pixels = ShownPixels(bitmap, &shown);
    EXPECT_GE(shown, static_cast<size_t>(size * size / 16)) << what;
    EXPECT_LT(shown, static_cast<size_t>(size * size)) << what;
    EXPECT_TRUE(seen.insert(pixels).second) << what << " looks like another picture";
}

TEST_F(MainFrameTest, ToolbarsTasksAndStatusFieldsShowTheirOwnPictures) {
    for (const ToolbarSpec& spec : GetToolbars()) {
        wxAuiToolBar* bar = frame->GetToolbar(spec.name);
        ASSERT_TRUE(bar) << spec.name;
        // One picture per button in the strip, the filter choice's too.
        const wxBitmap strip = LoadUiBitmap(spec.bitmap);
        ASSERT_TRUE(strip.IsOk()) << spec.bitmap;
        EXPECT_EQ(strip.GetSize(),
                  wxSize(spec.imageSize * static_cast<int>(std::count_if(spec.ids.begin(), spec.ids.end(),
                                                                         [](int32_t id) { return id != 0; })),
                         spec.imageSize))
            << spec.bitmap;
        std::set<std::string> seen;
        for (int32_t id : spec.ids) {
            if (id == 0 || id == cmd::FilterCombo) continue;
            wxAuiToolBarItem* tool = bar->FindTool(ItemIdOfCommand(id));
            ASSERT_TRUE(tool) << id;
            ExpectOwnPicture(tool->GetBitmapFor(bar), spec.imageSize, seen, std::string(spec.name) + " " + std::to_string(id));
        }
    }
    std::set<std::string> tasks;
    for (const TaskGroupSpec& group : GetTaskGroups())
        for (const TaskItemSpec& item : group.items) {
            wxButton* button = frame->GetTaskButton(item.id);
            ASSERT_TRUE(button) << item.id;
            ExpectOwnPicture(button->GetBitmap(), 16, tasks, item.text);
        }
    std::set<std::string> fields;
    ExpectOwnPicture(frame->GetStatusIcon(1), 16, fields, "SIZE");
    ExpectOwnPicture(frame->GetStatusIcon(2), 16, fields, "ITEMS");
}

// The main menu's command ids, popups included.
void MenuCommands(const std::vector<MenuItemSpec>& items, std::vector<int32_t>& out) {
    for (const MenuItemSpec& item : items) {
        if (!item.items.empty()) MenuCommands(item.items, out);
        else if (item.id != 0 && item.id != cmd::RecentFirst) out.push_back(item.id);
    }
}

bool OnAToolbar(int32_t id) {
    for (const ToolbarSpec& spec : GetToolbars())
        if (id != cmd::FilterCombo && ToolbarImageIndex(spec, id) >= 0) return true;
    return false;
}

TEST_F(MainFrameTest, MenuItemsShowTheToolbarPicturesOfTheirCommands) {
    std::vector<int32_t> ids;
    for (const MenuItemSpec& top : GetMainMenu()) MenuCommands(top.items, ids);
    std::set<std::string> seen;
    size_t pictured = 0;
    for (int32_t id : ids) {
        wxMenuItem* item = frame->GetMenuItem(id);
        ASSERT_TRUE(item) << id;
        // The Project menu's Settings opens the toolbar's Project Settings.
        const bool onToolbar = OnAToolbar(id == cmd::ProjectSettings ? cmd::ProjectSettingsTool : id);
        const wxBitmap bitmap = item->GetBitmap();
        EXPECT_EQ(bitmap.IsOk(), onToolbar) << id;
        if (!onToolbar || !bitmap.IsOk()) continue;
        ++pictured;
        ExpectOwnPicture(bitmap, 16, seen, "menu " + std::to_string(id));
        // Transparent at the corners, as the strips are.
        const wxImage image = bitmap.ConvertToImage();
        EXPECT_TRUE(image.HasMask() || image.HasAlpha()) << id;
        if (image.HasMask()) {
            EXPECT_EQ(wxColour(image.GetRed(0, 0), image.GetGreen(0, 0), image.GetBlue(0, 0)),
                      wxColour(image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue()))
                << id;
        }
    }
    // New, Open, Save, Undo, Redo, the version and file commands, the
    // project sheets, Build and the two help items.
    EXPECT_GE(pictured, 19u);
    EXPECT_TRUE(frame->GetMenuItem(cmd::FileNew)->GetBitmap().IsOk());
    EXPECT_FALSE(frame->GetMenuItem(cmd::FileSaveAs)->GetBitmap().IsOk());
    EXPECT_FALSE(frame->GetMenuItem(cmd::ToggleTasks)->GetBitmap().IsOk());
}

// Shows the frame with the focus in its tabs, ready for real keys.
void FocusFrame(CMainFrame* frame) {
    frame->Raise();
    frame->GetTabbedView()->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return frame->IsActive() && frame->IsShownOnScreen(); }));
    PumpUi();
}

// Presses the keys in the shortcut edit until it shows them.
void PressIn(CShortcutKeyEdit* edit, int key, int modifiers, const std::string& shown) {
    edit->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == edit; }));
    wxUIActionSimulator sim;
    sim.Char(key, modifiers);
    ASSERT_TRUE(WaitFor([&] { return edit->GetValue().utf8_string() == shown; })) << edit->GetValue().utf8_string();
}

TEST_F(MainFrameTest, CustomizeGivesACommandAShortcutThatWorksAndIsKept) {
    const Shortcut ctrlShiftO{kShortcutCtrl | kShortcutShift, "O"};
    FocusFrame(frame);
    bool drove = false;
    frame->CallAfter([&] {
        CCustomizeDialog* dialog = nullptr;
        WaitFor([&] {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<CCustomizeDialog*>(w); d && d->IsShownOnScreen()) dialog = d;
            return dialog != nullptr;
        });
        if (!dialog) return;
        struct Closer {
            CCustomizeDialog* d;
            ~Closer() {
                if (d->IsModal()) d->EndModal(wxID_CANCEL);
            }
        } closer{dialog};
        EXPECT_EQ(dialog->m_category->GetCount(), GetShortcutCategories().size());
        // View, then its Output command.
        dialog->m_category->SetSelection(5);
        wxCommandEvent choice(wxEVT_CHOICE, dialog->m_category->GetId());
        choice.SetInt(5);
        choice.SetEventObject(dialog->m_category);
        dialog->m_category->ProcessWindowEvent(choice);
        const int output = dialog->m_commands->FindString("Output");
        ASSERT_NE(output, wxNOT_FOUND);
        dialog->m_commands->SetSelection(output);
        wxCommandEvent pick(wxEVT_LISTBOX, dialog->m_commands->GetId());
        pick.SetInt(output);
        pick.SetEventObject(dialog->m_commands);
        dialog->m_commands->ProcessWindowEvent(pick);
        ASSERT_EQ(dialog->GetSelectedCommand(), cmd::ToggleOutput);
        EXPECT_EQ(dialog->m_keys->GetCount(), 0u);
        EXPECT_FALSE(dialog->m_assign->IsEnabled());

        // A key another command holds says so; a typing key makes none.
        PressIn(dialog->m_newKey, 'N', wxMOD_CONTROL, "Ctrl+N");
        EXPECT_EQ(dialog->m_assignedTo->GetLabel(), "Assigned to: New Project");
        PressIn(dialog->m_newKey, 'q', wxMOD_NONE, "");
        EXPECT_FALSE(dialog->m_assign->IsEnabled());
        PressIn(dialog->m_newKey, 'O', wxMOD_CONTROL | wxMOD_SHIFT, "Ctrl+Shift+O");
        EXPECT_EQ(dialog->m_assignedTo->GetLabel(), "");
        ASSERT_TRUE(dialog->m_assign->IsEnabled());
        wxCommandEvent assign(wxEVT_BUTTON, dialog->m_assign->GetId());
        assign.SetEventObject(dialog->m_assign);
        dialog->m_assign->ProcessWindowEvent(assign);
        ASSERT_EQ(dialog->m_keys->GetCount(), 1u);
        EXPECT_EQ(dialog->m_keys->GetString(0), "Ctrl+Shift+O");
        EXPECT_EQ(dialog->m_newKey->GetValue(), "");

        // Build's default key goes, and comes back with Reset All before
        // it goes again.
        dialog->SelectCategory(4);
        dialog->SelectCommand(0);
        ASSERT_EQ(dialog->GetSelectedCommand(), cmd::Build);
        ASSERT_EQ(dialog->m_keys->GetCount(), 1u);
        dialog->RemoveKey();
        EXPECT_EQ(dialog->m_keys->GetCount(), 0u);
        EXPECT_TRUE(dialog->GetShortcuts().KeysOf(cmd::Build).empty());
        dialog->ResetAll();
        EXPECT_EQ(dialog->m_keys->GetCount(), 1u);
        EXPECT_TRUE(dialog->GetShortcuts().KeysOf(cmd::ToggleOutput).empty());
        dialog->RemoveKey();
        dialog->SelectCategory(5);
        dialog->SelectCommand(output);
        PressIn(dialog->m_newKey, 'O', wxMOD_CONTROL | wxMOD_SHIFT, "Ctrl+Shift+O");
        dialog->AssignKey();

        wxCommandEvent close(wxEVT_BUTTON, wxID_CANCEL);
        close.SetEventObject(dialog->FindWindow(wxID_CANCEL));
        dialog->FindWindow(wxID_CANCEL)->ProcessWindowEvent(close);
        drove = true;
    });
    frame->RunCommand(cmd::Customize);
    ASSERT_TRUE(drove);
    EXPECT_EQ(frame->GetShortcuts().KeysOf(cmd::ToggleOutput), std::vector<Shortcut>{ctrlShiftO});
    EXPECT_TRUE(frame->GetShortcuts().KeysOf(cmd::Build).empty());
    EXPECT_EQ(GetSettingsStore().GetProfileString("Accel", std::to_string(cmd::ToggleOutput)), "Ctrl+Shift+O");
    EXPECT_EQ(GetSettingsStore().GetProfileString("Accel", std::to_string(cmd::Build), "missing"), "");
    // The menu shows the keys as they are now.
    EXPECT_EQ(frame->GetMenuItem(cmd::ToggleOutput)->GetItemLabel(), "&Output\tCtrl+Shift+O");
    EXPECT_EQ(frame->GetMenuItem(cmd::Build)->GetItemLabel(), "&Build");

    // The key works in the window.
    FocusFrame(frame);
    ASSERT_FALSE(frame->IsPaneShown(cmd::OutputPane));
    wxUIActionSimulator sim;
    sim.Char('O', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_TRUE(WaitFor([&] { return frame->IsPaneShown(cmd::OutputPane); }));

    // A second start has it again, a damaged value beside it ignored.
    frame->Close();
    PumpUi();
    GetSettingsStore().WriteProfileString("Accel", std::to_string(cmd::Refresh), "Ctrl+Nowhere");
    session.reset();
    session = StartDesignEnvironment({});
    ASSERT_TRUE(session);
    frame = session->Frame();
    PumpUi();
    EXPECT_EQ(frame->GetShortcuts().KeysOf(cmd::ToggleOutput), std::vector<Shortcut>{ctrlShiftO});
    EXPECT_EQ(frame->GetShortcuts().KeysOf(cmd::Refresh), (std::vector<Shortcut>{{0, "F5"}}));
    const bool shown = frame->IsPaneShown(cmd::OutputPane);
    FocusFrame(frame);
    sim.Char('O', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_TRUE(WaitFor([&] { return frame->IsPaneShown(cmd::OutputPane) != shown; }));
}

// The label's key text as an accelerator.
std::pair<int, int> LabelKey(CMainFrame* frame, int32_t id) {
    std::unique_ptr<wxAcceleratorEntry> accel(frame->GetMenuItem(id)->GetAccel());
    return accel ? std::make_pair(accel->GetFlags(), accel->GetKeyCode()) : std::make_pair(-1, -1);
}

TEST_F(MainFrameTest, MenuLabelsShowTheFirstKeyAndEachKeyPressRunsItsCommandOnce) {
    // The defaults are in the labels.
    const struct {
        int32_t id;
        int flags, code;
    } defaults[] = {{cmd::FileNew, wxACCEL_CTRL, 'N'}, {cmd::FileSave, wxACCEL_CTRL, 'S'},
                    {cmd::Redo, wxACCEL_CTRL, 'Y'},    {cmd::HelpContents, wxACCEL_NORMAL, WXK_F1},
                    {cmd::Build, wxACCEL_NORMAL, WXK_F7}, {cmd::ToggleTasks, -1, -1}};
    for (const auto& d : defaults) EXPECT_EQ(LabelKey(frame, d.id), std::make_pair(d.flags, d.code)) << d.id;
    EXPECT_EQ(frame->GetMenuItem(cmd::FileNew)->GetItemLabelText(), "New Project");

    // Tasks on F9 (the label's key) and Shift+F9 (a second key); Output on
    // F8, pressed after the others so that their effects are all in.
    CShortcutMap keys = CShortcutMap::Defaults();
    ASSERT_EQ(keys.Assign(cmd::ToggleTasks, {0, "F9"}), 0);
    ASSERT_EQ(keys.Assign(cmd::ToggleTasks, {kShortcutShift, "F9"}), 0);
    ASSERT_EQ(keys.Assign(cmd::ToggleOutput, {0, "F8"}), 0);
    frame->SetShortcuts(keys);
    EXPECT_EQ(frame->GetMenuItem(cmd::ToggleTasks)->GetItemLabel(), "Ta&sks\tF9");
    EXPECT_EQ(frame->GetMenuItem(cmd::ToggleOutput)->GetItemLabel(), "&Output\tF8");
    ASSERT_EQ(frame->GetMenuItem(cmd::ToggleTasks)->GetExtraAccels().size(), 1u);
    EXPECT_EQ(frame->GetMenuItem(cmd::ToggleTasks)->GetExtraAccels()[0].GetFlags(), wxACCEL_SHIFT);

    wxUIActionSimulator sim;
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> presses;  // key, modifiers
        bool tasksShown;
    } steps[] = {
        {"the label's key toggles once", {{WXK_F9, wxMOD_NONE}}, false},
        {"the second key toggles once", {{WXK_F9, wxMOD_SHIFT}}, true},
        {"both keys", {{WXK_F9, wxMOD_NONE}, {WXK_F9, wxMOD_SHIFT}, {WXK_F9, wxMOD_NONE}}, false},
    };
    // With the focus in the tabs, and in a task button that goes with the
    // Tasks pane, leaving the focus in no window.
    for (const bool inTasks : {false, true}) {
        FocusFrame(frame);
        frame->ShowPane(cmd::TasksPane);
        if (inTasks) {
            wxButton* button = frame->GetTaskButton(40049);
            button->SetFocus();
            ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == button; }));
        }
        ASSERT_TRUE(frame->IsPaneShown(cmd::TasksPane));
        for (const auto& step : steps) {
            const bool output = frame->IsPaneShown(cmd::OutputPane);
            for (const auto& [key, modifiers] : step.presses) sim.Char(key, modifiers);
            sim.Char(WXK_F8);
            ASSERT_TRUE(WaitFor([&] { return frame->IsPaneShown(cmd::OutputPane) != output; }))
                << step.what << (inTasks ? " in Tasks" : "");
            PumpUi();
            EXPECT_EQ(frame->IsPaneShown(cmd::TasksPane), step.tasksShown) << step.what << (inTasks ? " in Tasks" : "");
        }
    }

    // Tasks moves to F6: the label follows and F9 does nothing any more.
    CShortcutMap moved = keys;
    ASSERT_TRUE(moved.Remove(cmd::ToggleTasks, {0, "F9"}));
    ASSERT_TRUE(moved.Remove(cmd::ToggleTasks, {kShortcutShift, "F9"}));
    ASSERT_EQ(moved.Assign(cmd::ToggleTasks, {0, "F6"}), 0);
    frame->SetShortcuts(moved);
    EXPECT_EQ(frame->GetMenuItem(cmd::ToggleTasks)->GetItemLabel(), "Ta&sks\tF6");
    EXPECT_TRUE(frame->GetMenuItem(cmd::ToggleTasks)->GetExtraAccels().empty());
    EXPECT_EQ(GetSettingsStore().GetProfileString("Accel", std::to_string(cmd::ToggleTasks)), "F6");
    FocusFrame(frame);
    ASSERT_FALSE(frame->IsPaneShown(cmd::TasksPane));
    const bool output = frame->IsPaneShown(cmd::OutputPane);
    sim.Char(WXK_F9);
    sim.Char(WXK_F9, wxMOD_SHIFT);
    sim.Char(WXK_F6);
    sim.Char(WXK_F8);
    ASSERT_TRUE(WaitFor([&] { return frame->IsPaneShown(cmd::OutputPane) != output; }));
    PumpUi();
    EXPECT_TRUE(frame->IsPaneShown(cmd::TasksPane));
}

TEST_F(MainFrameTest, UpdateRulesFollowTheDocument) {
    EXPECT_FALSE(frame->GetCommandUpdate(cmd::FileSave).enabled);
    Doc().SetModifiedFlag();
    EXPECT_TRUE(frame->GetCommandUpdate(cmd::FileSave).enabled);
    EXPECT_FALSE(frame->GetCommandUpdate(cmd::Undo).enabled);
    EXPECT_FALSE(frame->GetCommandUpdate(cmd::PreviousTab).enabled);
    EXPECT_TRUE(frame->GetCommandUpdate(cmd::NextTab).enabled);

    // Undo and Redo through the commands.
    Doc().AddVersion("2.0");
    frame->RebuildVersionTabs();
    EXPECT_TRUE(frame->GetCommandUpdate(cmd::Undo).enabled);
    frame->RunCommand(cmd::Undo);
    EXPECT_FALSE(Doc().FindVersion("2.0"));
    EXPECT_EQ(Labels().size(), 3u);
    EXPECT_TRUE(frame->GetCommandUpdate(cmd::Redo).enabled);
    frame->RunCommand(cmd::Redo);
    EXPECT_TRUE(Doc().FindVersion("2.0"));
    EXPECT_EQ(Labels().size(), 4u);

    // The menu items follow the rules through the update events.
    Doc().IsBuilding.store(1);
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxMenuBar* bar = frame->GetMenuBar();
    bar->UpdateMenus();
    EXPECT_FALSE(bar->IsEnabled(ItemIdOfCommand(cmd::Build)));
    EXPECT_FALSE(bar->IsEnabled(ItemIdOfCommand(cmd::AppExit)));
    EXPECT_TRUE(bar->IsEnabled(ItemIdOfCommand(cmd::StopBuild)));
    EXPECT_TRUE(bar->IsEnabled(ItemIdOfCommand(cmd::ToggleOutput)));
    EXPECT_FALSE(bar->IsChecked(ItemIdOfCommand(cmd::ToggleOutput)));
    EXPECT_TRUE(bar->IsChecked(ItemIdOfCommand(cmd::ToggleTasks)));
    // View > Status Bar is checked while the bar shows, and follows it.
    EXPECT_TRUE(bar->IsChecked(ItemIdOfCommand(cmd::ViewStatusBar)));
    frame->RunCommand(cmd::ViewStatusBar);
    EXPECT_FALSE(frame->GetStatusBar()->IsShown());
    bar->UpdateMenus();
    EXPECT_FALSE(bar->IsChecked(ItemIdOfCommand(cmd::ViewStatusBar)));
    frame->RunCommand(cmd::ViewStatusBar);
    bar->UpdateMenus();
    EXPECT_TRUE(bar->IsChecked(ItemIdOfCommand(cmd::ViewStatusBar)));

    // Closing is refused while the build runs; task clicks are ignored.
    frame->OnTaskItem(40049);
    frame->Close();
    PumpUi();
    ASSERT_TRUE(session->Frame());
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].text,
              "You cannot exit while your patch is being generated.\nSelect Publish | Stop Build to stop the build first.");
    Doc().IsBuilding.store(0);

    frame->RunCommand(cmd::ToggleOutput);
    EXPECT_TRUE(frame->IsPaneShown(cmd::OutputPane));
    frame->RunCommand(cmd::ToggleOutput);
    EXPECT_FALSE(frame->IsPaneShown(cmd::OutputPane));
}

TEST_F(MainFrameTest, VersionCommandsAndTabs) {
    CMainTabbedView* tabs = frame->GetTabbedView();
    std::vector<std::string> names = {"2.0", "Beta"};
    size_t asked = 0;
    tabs->m_askVersionName = [&](std::string& name) {
        if (asked >= names.size()) return false;
        name = names[asked++];
        return true;
    };
    frame->RunCommand(cmd::AddVersion);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"1.0", "1.1", "1.2", "2.0"}));
    EXPECT_TRUE(tabs->GetDesignView(3)->IsInitialized());

    frame->RunCommand(cmd::NextTab);
    frame->RunCommand(cmd::NextTab);
    EXPECT_EQ(tabs->GetCurrentVersionName(), "1.2");
    frame->RunCommand(cmd::PreviousTab);
    EXPECT_EQ(tabs->GetCurrentVersionName(), "1.1");

    rec.answers = {qv::platform::kIdYes};
    frame->RunCommand(cmd::RemoveVersion);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"1.0", "1.2", "2.0"}));
    EXPECT_FALSE(Doc().FindVersion("1.1"));
    EXPECT_EQ(rec.prompts.back().text, "Are you sure that you want to remove the version \"1.1\"?");

    tabs->SelectTab(2);
    frame->RunCommand(cmd::DuplicateVersion);
    EXPECT_EQ(Labels().size(), 4u);

    // Renaming by double click on a tab keeps its place.
    tabs->SelectTab(0);
    PumpUi();
    wxPoint onTab1(-1, -1);
    for (int x = 0; x < tabs->GetSize().x && onTab1.x < 0; x += 4)
        for (int y = 0; y < 40 && onTab1.x < 0; y += 4)
            if (tabs->TabAt(wxPoint(x, y)) == 1) onTab1 = wxPoint(x, y);
    ASSERT_GE(onTab1.x, 0);
    tabs->OnTabDoubleClick(onTab1);
    EXPECT_EQ(Labels()[1], "Beta");
    EXPECT_TRUE(Doc().FindVersion("Beta"));
    EXPECT_EQ(tabs->GetDesignView(1)->GetVersionName(), "Beta");
    ASSERT_TRUE(tabs->GetDesignView(1)->GetModel());
    EXPECT_EQ(tabs->GetDesignView(1)->GetModel()->GetVersionName(), "Beta");
    // Beside the tabs nothing is asked.
    tabs->OnTabDoubleClick(wxPoint(tabs->GetSize().x - 3, 5));
    EXPECT_EQ(asked, 2u);

    // The tab menu makes its tab current and offers the version commands.
    std::vector<int> items;
    tabs->m_popupMenu = [&](wxMenu& menu) {
        for (wxMenuItem* item : menu.GetMenuItems())
            items.push_back(item->IsSeparator() ? 0 : CommandOfItemId(item->GetId()));
    };
    tabs->ShowTabMenu(2);
    EXPECT_EQ(tabs->GetCurSel(), 2);
    EXPECT_EQ(items, (std::vector<int>{33092, 33093, 33094, 33096, 0, 33095}));
}

TEST_F(MainFrameTest, VersionOrderPutsTheNewestFirst) {
    Doc().Preferences.VersionOrder = 1;
    // Visited from the last version to the first, each tab put in front:
    // the tabs keep the list's order, whose head is the newest here.
    frame->RefreshViews(true, false);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"1.0", "1.1", "1.2"}));
    EXPECT_TRUE(frame->GetTabbedView()->IsNewestVersionTab(0));
    frame->GetTabbedView()->m_askVersionName = [](std::string& name) { name = "3.0"; return true; };
    frame->RunCommand(cmd::AddVersion);
    EXPECT_EQ(Labels()[0], "3.0");
    EXPECT_EQ(frame->GetTabbedView()->GetDesignView(0)->GetVersionName(), "3.0");
    Doc().Preferences.VersionOrder = 0;
}

TEST_F(MainFrameTest, FileNewAsksAndOpenRemembersItsFolder) {
    TempDir dir;
    Doc().SetModifiedFlag();
    rec.answers = {qv::platform::kIdCancel};
    frame->RunCommand(cmd::FileNew);
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].text, "Save changes to Untitled?");
    EXPECT_TRUE(Doc().IsModified());

    rec.answers.push_back(qv::platform::kIdNo);
    int wizards = 0;
    frame->Hooks().runProjectWizard = [&] { ++wizards; };
    frame->RunCommand(cmd::FileNew);
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_TRUE(Doc().GetPathName().empty());
    EXPECT_EQ(wizards, 1);
    EXPECT_EQ(Labels().size(), 3u);

    // Open: the start folder, the notice of a 1.0 file, the folder kept.
    Doc().Preferences.ProjectsFolder = dir.winPath("projects");
    GetSettingsStore().WriteProfileString("Defaults", "LastFileOpenDir", "NONE");
    qv::platform::PickerAnswer chosen;
    chosen.cancelled = false;
    chosen.path = dir.winPath("old") + "\\P.QV1";
    rec.pickerAnswers = {chosen};
    rec.prompts.clear();
    frame->RunCommand(cmd::FileOpen);
    ASSERT_EQ(rec.pickers.size(), 1u);
    EXPECT_EQ(rec.pickers[0].initialFolder, dir.winPath("projects"));
    EXPECT_EQ(rec.pickers[0].title, "Open");
    EXPECT_TRUE(rec.pickers[0].mustExist);
    EXPECT_EQ(GetSettingsStore().GetProfileString("Defaults", "LastFileOpenDir"), dir.winPath("old"));
    ASSERT_GE(rec.prompts.size(), 2u);
    EXPECT_EQ(rec.prompts[0].caption, "Notice");
    EXPECT_EQ(rec.prompts.back().text, "An error occured when converting the project.");
    EXPECT_FALSE(Doc().IsModified());
    GetSettingsStore().DeleteProfileKey("Defaults", "LastFileOpenDir");
}

// After File > Open the frame draws what it draws itself again: the Tasks
// pane's caption is painted without the mouse passing over it.
TEST_F(MainFrameTest, FileOpenPaintsTheTasksCaptionAgain) {
    TempDir dir;
    ASSERT_TRUE(WriteHostFile(dir.hostPath("p.qv2"), ""));
    wxAuiManager* aui = wxAuiManager::GetManager(frame);
    ASSERT_TRUE(aui);
    wxAuiPaneInfo& tasks = aui->GetPane("Tasks");
    ASSERT_TRUE(tasks.IsOk() && tasks.IsShown());
    PumpUi();
    const int height = aui->GetArtProvider()->GetMetric(wxAUI_DOCKART_CAPTION_SIZE);
    const wxPoint at = tasks.window->GetPosition();
    const wxRect caption(at.x, at.y - height, tasks.window->GetSize().x, height);

    struct PaintWatch : wxEventFilter {
        wxWindow* frame;
        wxRect rect;
        bool painted = false;
        PaintWatch(wxWindow* f, const wxRect& r) : frame(f), rect(r) { wxEvtHandler::AddFilter(this); }
        ~PaintWatch() override { wxEvtHandler::RemoveFilter(this); }
        int FilterEvent(wxEvent& event) override {
            if (event.GetEventType() == wxEVT_PAINT && event.GetEventObject() == frame &&
                frame->GetUpdateRegion().Contains(rect) == wxInRegion)
                painted = true;
            return Event_Skip;
        }
    } watch(frame, caption);
    // What the first show still paints goes before the Open.
    WaitFor([] { return false; });
    watch.painted = false;

    qv::platform::PickerAnswer chosen;
    chosen.cancelled = false;
    chosen.path = dir.winPath("p.qv2");
    rec.pickerAnswers = {chosen};
    frame->RunCommand(cmd::FileOpen);
    ASSERT_EQ(Doc().GetPathName(), dir.winPath("p.qv2"));
    EXPECT_TRUE(WaitFor([&] { return watch.painted; }));
}

TEST_F(MainFrameTest, BuildIntoTheOutputPane) {
    // One version: the notice, nothing shown.
    while (Doc().Versions.size() > 1) Doc().RemoveVersion(Doc().Versions.back()->VersionName);
    frame->RunCommand(cmd::Build);
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].text, "You must have at least two versions in your project to build a patch.");
    EXPECT_FALSE(frame->IsPaneShown(cmd::OutputPane));

    // Two versions: the pane shows the build's lines. (Stop Build during a
    // build is chosen with real keys through the real pump:
    // BuildInputTest.)
    Doc().AddVersion("2.0");
    Doc().Preferences.BuildConfirm = 0;
    Doc().Preferences.BuildWithWizard = 0;  // the Output pane road
    TempDir out;
    Doc().BuildConfigs.Configs[0]->OutputFolder = out.win();
    frame->GetOutputLog()->AppendLine("old text", false);
    frame->RunCommand(cmd::Build);
    EXPECT_TRUE(frame->IsPaneShown(cmd::OutputPane));
    const std::string log = frame->GetOutputLog()->GetLogText();
    EXPECT_EQ(log.find("old text"), std::string::npos);
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(Doc().IsBuilding.load(), 0);
}

TEST_F(MainFrameTest, BuildsAFixtureProjectToAFinishedPatch) {
    TempDir dir;
    TempDir out;
    TempDir tmp;
    ScopedEnv tmpdir("TMPDIR", tmp.host().c_str());
    // Two versions of a small product beside the project: the key file
    // changes, one file stays, one comes new.
    while (Doc().Versions.size() > 1) Doc().RemoveVersion(Doc().Versions.back()->VersionName);
    const std::string first = Doc().Versions.front()->VersionName;
    ASSERT_TRUE(Doc().AddVersion("2.0"));
    const std::string project = dir.winPath("Fixture.qv2");
    ASSERT_TRUE(Doc().DoSave(project));
    struct FileOf {
        std::string version;
        const char* name;
        const char* text;
    };
    const FileOf product[] = {{first, "app.exe", "the first app"},
                              {first, "readme.txt", "read me"},
                              {"2.0", "app.exe", "the second app, a little longer"},
                              {"2.0", "readme.txt", "read me"},
                              {"2.0", "new.dll", "new in 2.0"}};
    for (const FileOf& f : product) {
        ASSERT_TRUE(doctest::MakeHostDirs(dir.hostPath(f.version)));
        ASSERT_TRUE(WriteHostFile(dir.hostPath(f.version + "/" + f.name), f.text));
        Doc().FindVersion(f.version)->Files.push_back(
            VersionFileEntry(Doc(), f.version, f.name, std::string(f.name) == "app.exe"));
    }
    CBuildConfig& config = *Doc().BuildConfigs.Configs[0];
    config.OutputFolder = out.win();
    config.Filename = "Fixture.exe";
    config.VersionsInBuild = {first, "2.0"};
    Doc().Preferences.BuildConfirm = 0;
    Doc().Preferences.AutoSaveEnabled = 0;
    Doc().Preferences.OpenFolderAfterBuild = 0;
    Doc().Preferences.BuildWithWizard = 0;
    ASSERT_TRUE(Doc().DoSave(project));

    const std::string done = "Build completed successfully - 0 Error(s), 0 Warning(s)";
    wxPostEvent(frame, wxCommandEvent(wxEVT_MENU, ItemIdOfCommand(cmd::Build)));
    ASSERT_TRUE(WaitFor([&] {
        return Doc().IsBuilding.load() == 0 && frame->GetOutputLog()->GetLogText().find(done) != std::string::npos;
    })) << frame->GetOutputLog()->GetLogText();

    EXPECT_TRUE(frame->IsPaneShown(cmd::OutputPane));
    std::vector<std::string> lines;
    std::istringstream text(frame->GetOutputLog()->GetLogText());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Starting build...");
    EXPECT_EQ(lines.back(), done);
    const std::string patch = out.win() + "\\Fixture.exe";
    const std::string all = frame->GetOutputLog()->GetLogText();
    for (const std::string& line : {"Project file: " + project, "Output folder: " + out.win(),
                                    std::string("Patch files created:"), std::string("Creating patch executable")})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line << "\n" << all;
    EXPECT_NE(all.find("\n> " + patch + " - "), std::string::npos) << all;
    EXPECT_TRUE(rec.prompts.empty()) << rec.prompts[0].text;
    ASSERT_TRUE(HostExists(out.hostPath("Fixture.exe")));
    EXPECT_GT(ReadHostFile(out.hostPath("Fixture.exe")).size(), 1024u);
    EXPECT_FALSE(Doc().IsModified());

    // Built again (the patch replaced) with "Open output folder after
    // build" where no program shows folders: the user is told, as the
    // publish wizard tells it.
    Doc().Preferences.OpenFolderAfterBuild = 1;
    rec.shellOpenResult = qv::platform::kShellNoAssociation;
    rec.answers = {qv::platform::kIdYes};  // Output File Exists: overwrite
    rec.prompts.clear();
    rec.shellOpens.clear();
    wxPostEvent(frame, wxCommandEvent(wxEVT_MENU, ItemIdOfCommand(cmd::Build)));
    ASSERT_TRUE(WaitFor([&] { return Doc().IsBuilding.load() == 0 && rec.prompts.size() >= 2; }))
        << frame->GetOutputLog()->GetLogText();
    EXPECT_NE(frame->GetOutputLog()->GetLogText().find(done), std::string::npos);
    ASSERT_EQ(rec.shellOpens.size(), 1u);
    EXPECT_EQ(rec.shellOpens[0].second, out.win());
    ASSERT_EQ(rec.prompts.size(), 2u);
    EXPECT_EQ(rec.prompts[0].caption, "Output File Exists");
    EXPECT_EQ(rec.prompts[1].text, "Could not open the output folder:\n" + out.win());
    EXPECT_EQ(rec.prompts[1].caption, "Open Error");
    EXPECT_EQ(rec.prompts[1].icon, qv::platform::PromptIcon::Warning);
}

TEST_F(MainFrameTest, OutputLogAppendsReplacesAndHandsBackTheFocus) {
    COutputLogEdit* log = frame->GetOutputLog();
    log->ReplaceLastLine("first", false);
    EXPECT_EQ(log->GetLogText(), "first\n");
    log->AppendLine("second", false);
    log->ReplaceLastLine("third", false);
    EXPECT_EQ(log->GetLogText(), "first\nthird\n");
    const std::string line(100, 'x');
    for (int i = 0; i < 400; ++i) log->AppendLine(line, false);
    EXPECT_GT(log->GetLogText().size(), 40000u);
    EXPECT_EQ(log->GetLastPosition(), static_cast<long>(log->GetLogText().size()));

    auto* edit = new wxTextCtrl(frame, wxID_ANY);
    log->m_bAllowFocus = 0;
    wxFocusEvent focus(wxEVT_SET_FOCUS, log->GetId());
    focus.SetWindow(edit);
    focus.SetEventObject(log);
    log->GetEventHandler()->ProcessEvent(focus);
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == edit; }));
    log->m_bAllowFocus = 1;

    // A dialog over the main window with a log as its first control: the
    // log gets the focus from the main window's edit. It passes it on to
    // the dialog's button, and the dialog stays on top: handed back, the
    // focus activated and raised the main window over the dialog (over the
    // publish wizard, whose pages start with a log).
    edit->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == edit; }));
    auto* dialog = new wxDialog(frame, wxID_ANY, "Log", frame->GetScreenPosition() + wxPoint(60, 60),
                                wxSize(300, 200));
    auto* dialogLog = new COutputLogEdit(dialog, wxID_ANY);
    auto* button = new wxButton(dialog, wxID_OK, "OK");
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(dialogLog, 1, wxEXPAND);
    column->Add(button);
    dialog->SetSizer(column);
    dialog->Show();
    ASSERT_TRUE(WaitFor([&] { return dialog->IsShownOnScreen(); }));
    // Shown, the toolkit may have centred it on its owner: it is moved to a
    // place of the test's own.
    const wxPoint place = dialog->GetScreenPosition() + wxPoint(10, 10);
    dialog->Move(place);
    ASSERT_TRUE(WaitForOutside([&] {
        int x = 0, y = 0;
        return ClientPosition(XWindowOf(dialog), x, y) && wxPoint(x, y) == place;
    }));
    // The display's focus follows the pointer (as after a window it was
    // given to closed): over the dialog, it makes the dialog the active
    // window, and its log, the first control, gets the focus.
    const wxPoint middle = place + dialog->GetSize() / 2;
    Capture({"xdotool", "mousemove", std::to_string(middle.x), std::to_string(middle.y)});
    FocusFollowsPointer();
    EXPECT_TRUE(WaitForOutside([&] { return wxWindow::FindFocus() == button; }));
    PumpUi();
    EXPECT_EQ(TopWindowAt(middle.x, middle.y), XWindowOf(dialog)) << "the main window is " << XWindowOf(frame);
    dialog->Destroy();
    edit->Destroy();
}

// ---- From outside.

struct Spawned {
    pid_t pid = -1;
};

// The program's standard error goes to errorFile when one is named.
Spawned StartProgram(const std::string& config, const std::vector<std::string>& args,
                     const std::string& errorFile = {}) {
    const std::string program = std::string(QV_BIN_DIR) + "/quorvane";
    ChildCommand command(program, args, {"XDG_CONFIG_HOME"}, {"XDG_CONFIG_HOME=" + config});
    Spawned s;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&s.pid, program.c_str(), &actions, nullptr, command.argv(), command.envp()) != 0) s.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return s;
}

// Waits for a shown window whose whole title is the text; its id, or empty.
std::string FindShownWindow(const std::string& title) {
    for (int i = 0; i < 200; ++i) {
        std::string id = Capture({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
        if (!id.empty()) return id.substr(0, id.find('\n'));
        usleep(100000);
    }
    return {};
}

// The exit status once the program has ended by itself, or -1 when it is
// still running after about 20 seconds (it is killed then).
int WaitForEnd(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(100000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// The roads out of the program.
enum class End { Exit, CloseBox, Sigterm };
enum class Start { Project, Damaged, ReadOnly };
struct Stage {
    std::vector<std::string> keys;  // typed into the last window opened
    const char* title;              // the window they open from it
    int clickX = -1, clickY = 0;    // a click into that window first (from its bottom when negative)
};
struct Road {
    const char* trace;
    bool change;                    // Versions > Duplicate first
    End end;
    std::vector<std::string> open;  // keys that open a modal window, after the end for Exit and close box
    const char* modal;              // its title; nullptr for none
    std::vector<std::string> answer;  // keys typed into it
    bool sigtermAfter;              // then the session ends
    bool saved;
    std::vector<Stage> then = {};          // windows opened from the modal window, one from the other
    Start start = Start::Project;          // the modal window is then the start-up's box
    bool saveFails = false;                // the project's folder is gone when the session ends
};
const Road kRoads[] = {
    {"File > Exit", false, End::Exit, {}, nullptr, {}, false, false},
    {"the close box", false, End::CloseBox, {}, nullptr, {}, false, false},
    {"File > Exit of a changed project, saved", true, End::Exit, {}, "Quorvane", {"Return"}, false, true},
    {"the close box of a changed project, not saved", true, End::CloseBox, {}, "Quorvane", {"alt+n"}, false,
     false},
    {"the session ends during the save question", true, End::Exit, {}, "Quorvane", {}, true, true},
    {"the session ends", true, End::Sigterm, {}, nullptr, {}, false, true},
    {"the session ends with Customize open", false, End::Sigterm, {"alt+t", "u"}, "Customize", {}, false,
     false},
    {"the session ends with About open", true, End::Sigterm, {"alt+h", "a"}, "About Quorvane", {}, false, true},
    {"the session ends with a screen preview open from the Screens sheet", true, End::Sigterm,
     {"alt+p", "n"}, "Screens", {}, false, true, {{{"ctrl+t"}, "Your Product Setup"}}},
    {"the session ends with the screen properties over the Screens sheet", true, End::Sigterm,
     {"alt+p", "n"}, "Screens", {}, false, true, {{{"ctrl+p"}, "Screen Properties"}}},
    {"the session ends with a preview over the screen properties over the Screens sheet", false,
     End::Sigterm, {"alt+p", "n"}, "Screens", {}, false, false,
     {{{"ctrl+p"}, "Screen Properties"}, {{}, "Your Product Setup", 49, -26}}},
    {"the session ends with the script editor's find dialog open", false, End::Sigterm, {"alt+p", "t"},
     "Actions", {}, false, false, {{{"ctrl+f"}, "Find", 300, 300}}},
    {"the session ends during the start-up's error box", false, End::Sigterm, {}, "Error Loading Document",
     {}, false, false, {}, Start::Damaged},
    {"the session ends during the start-up's read-only question", false, End::Sigterm, {},
     "File is Read-Only", {}, false, false, {}, Start::ReadOnly},
    {"the session ends with a changed project that cannot be saved", true, End::Sigterm, {}, nullptr, {},
     false, false, {}, Start::Project, true},
};

// Each road is a test of its own: the sanitizer tree's program started
// fifteen times over in one test ran past its hang guard on a loaded
// machine.
class ProgramRoadTest : public ::testing::TestWithParam<size_t> {};

// The test's name from the road's description: its words run together.
std::string RoadName(const ::testing::TestParamInfo<size_t>& info) {
    std::string name;
    bool upper = true;
    for (const char* c = kRoads[info.param].trace; *c; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c))) {
            upper = true;
            continue;
        }
        name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        upper = false;
    }
    return name;
}

// Every road out of the program ends it with status 0: Exit and the close
// box (after the save question when the project changed), and the end of
// the session with any window open (a changed project with a path is then
// saved without asking): a modal window, a window opened from one (the
// screen preview, a sheet over a sheet, the script editor's find dialog),
// the start-up's own boxes, and a save that fails (reported on standard
// error; nobody is asked).
TEST_P(ProgramRoadTest, EveryRoadOutEndsTheProgram) {
    const Road& road = kRoads[GetParam()];
    SCOPED_TRACE(road.trace);
    TempDir dir;
    const std::string config = dir.hostPath("config");
    const std::string folder = dir.hostPath("work");
    const std::string project = folder + "/p.qv2";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(qvtest::MakeNewProject(project, config));
    if (road.start == Start::Damaged) {
        ASSERT_TRUE(qvtest::WriteHostFile(project, "<KLNProject><Broken"));
    }
    if (road.start == Start::ReadOnly) {
        ASSERT_EQ(chmod(project.c_str(), 0444), 0);
    }
    const std::string before = ReadHostFile(project);
    const auto versions = [](const std::string& text) {
        size_t n = 0;
        for (size_t at = text.find("<PatchVersionData>"); at != std::string::npos;
             at = text.find("<PatchVersionData>", at + 1))
            ++n;
        return n;
    };
    if (road.start != Start::Damaged) {
        ASSERT_EQ(versions(before), 3u);
    }

    const std::string errors = dir.hostPath("stderr.txt");
    Spawned program = StartProgram(config, {project}, errors);
    ASSERT_GT(program.pid, 0);
    std::string kept = project;
    if (road.start != Start::Project) {
        // The start-up's box is up before the main window.
        EXPECT_FALSE(FindShownWindow(road.modal).empty()) << road.modal;
        kill(program.pid, SIGTERM);
    } else {
        const std::string window = FindWindow("p.qv2 - Quorvane");
        ASSERT_FALSE(window.empty());
        if (road.change) TypeKeys(window, {"alt+s", "d"});
        if (road.end == End::Sigterm) {
            if (!road.open.empty()) {
                TypeKeys(window, road.open);
                std::string last = FindShownWindow(road.modal);
                EXPECT_FALSE(last.empty()) << road.modal;
                for (const Stage& stage : road.then) {
                    if (last.empty()) break;
                    if (stage.clickX >= 0) {
                        int y = stage.clickY;
                        if (y < 0) {
                            const std::string shape = Capture({"xdotool", "getwindowgeometry", "--shell", last});
                            const size_t at = shape.find("HEIGHT=");
                            y += at == std::string::npos ? 0 : std::atoi(shape.c_str() + at + 7);
                        }
                        Capture({"xdotool", "mousemove", "--window", last, std::to_string(stage.clickX),
                                 std::to_string(y), "click", "1"});
                        usleep(300000);
                    }
                    if (!stage.keys.empty()) TypeKeys(last, stage.keys);
                    last = FindShownWindow(stage.title);
                    EXPECT_FALSE(last.empty()) << stage.title;
                }
            }
            if (road.saveFails) {
                kept = dir.hostPath("kept") + "/p.qv2";
                ASSERT_EQ(rename(folder.c_str(), dir.hostPath("kept").c_str()), 0);
            }
            kill(program.pid, SIGTERM);
        } else {
            if (road.end == End::Exit) {
                TypeKeys(window, {"alt+f", "x"});
            } else {
                EXPECT_TRUE(SendCloseRequest(window));
            }
            if (road.modal) {
                const std::string question = FindShownWindow(road.modal);
                EXPECT_FALSE(question.empty()) << road.modal;
                if (!road.answer.empty()) TypeKeys(question, road.answer);
            }
            if (road.sigtermAfter) kill(program.pid, SIGTERM);
        }
    }
    EXPECT_EQ(WaitForEnd(program.pid), 0);
    const std::string after = ReadHostFile(kept);
    if (road.start != Start::Damaged) {
        EXPECT_EQ(versions(after), road.saved ? 4u : 3u);
    }
    if (!road.saved) {
        EXPECT_EQ(after, before);
    }
    if (road.saveFails) {
        const std::string said = ReadHostFile(errors);
        EXPECT_NE(said.find("Error Saving Document"), std::string::npos) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, ProgramRoadTest, ::testing::Range<size_t>(0, std::size(kRoads)), RoadName);

TEST(ProgramWindowTest, ShowsItsWindowEndsOnSigtermAndRestoresItsState) {
    TempDir dir;
    const std::string config = dir.hostPath("config");
    const std::string ini = config + "/Zendrow/Quorvane/3.0/AppData.ini";
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("p.qv2"), ""));

    Spawned first = StartProgram(config, {dir.hostPath("p.qv2")});
    ASSERT_GT(first.pid, 0);
    const std::string window = FindWindow("p.qv2 - Quorvane");
    EXPECT_FALSE(window.empty());
    EXPECT_EQ(EndWithSigterm(first.pid), 0);
    std::string text = qvtest::ReadHostFile(ini);
    for (const char* part : {"[TaskPanelStates]", "Group40048=1", "[NormalLayout]", "Perspective=layout2|",
                             "[Settings]", "Window Position=", "[Recent File List]"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    EXPECT_NE(text.find("File1=" + qv::platform::HostToWinPath(dir.hostPath("p.qv2"))), std::string::npos) << text;

    // A second start restores a changed placement and group state.
    {
        qvtest::ScopedEnv env("XDG_CONFIG_HOME", config.c_str());
        WindowPlacementRecord record;
        record.showCmd = kShowNormal;
        record.normal = {100, 50, 740, 530};
        ASSERT_TRUE(SaveFramePlacement(record));
        GetSettingsStore().WriteProfileInt("TaskPanelStates", "Group40011", 0);
    }
    Spawned second = StartProgram(config, {});
    ASSERT_GT(second.pid, 0);
    const std::string again = FindWindow("Untitled - Quorvane");
    ASSERT_FALSE(again.empty());
    const std::string geometry = Capture({"xdotool", "getwindowgeometry", again});
    EXPECT_NE(geometry.find("Geometry: 640x480"), std::string::npos) << geometry;
    EXPECT_EQ(EndWithSigterm(second.pid), 0);
    {
        qvtest::ScopedEnv env("XDG_CONFIG_HOME", config.c_str());
        WindowPlacementRecord record;
        ASSERT_TRUE(LoadFramePlacement(record));
        EXPECT_EQ(record.normal, (PlacementRect{100, 50, 740, 530}));
        EXPECT_EQ(GetSettingsStore().GetProfileInt("TaskPanelStates", "Group40011", -1), 0);
    }
}

} // namespace
