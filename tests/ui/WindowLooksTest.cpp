// What the windows show at their default sizes: the main window's first
// size and its panes, the status fields, and the default widths of lists
// against their own texts, measured with the fonts the windows draw in.
#include "tests/ui/DesignSessionFixture.h"
#include "tests/ui/DialogDriving.h"
#include "tests/ui/ProgramOutside.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/WindowManager.h"

#include "controls/ui/OutputLogEdit.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "document/DesignViewModel.h"
#include "document/DocumentTestSupport.h"
#include "examples/VersionFileEntry.h"
#include "shell/AppSettings.h"
#include "shell/CommandTable.h"
#include "shell/FileListColumnManager.h"
#include "shell/FrameRules.h"
#include "shell/ui/DesignApp.h"
#include "shell/ui/DesignView.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/MainTabbedView.h"
#include "support/TestSupport.h"

#include <wx/aui/framemanager.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/scrolwin.h>
#include <wx/statusbr.h>

#include <string>
#include <vector>

using namespace qvtest;

namespace {

// What a list or header draws around a text at least: margins each side.
constexpr int kTextRoom = 8;

class WindowLooksTest : public DesignSessionTest {
protected:
    WindowLooksTest() : DesignSessionTest(Folders::Temporary) {}
    void BeforeStart() override {
        // A first start: no placement, no layout.
        CSettingsStore& store = GetSettingsStore();
        store.DeleteProfileKey("NormalLayout", "Perspective");
        store.DeleteProfileKey("Settings", "Window Position");
    }
    void TearDown() override {
        GetSettingsStore().DeleteProfileKey("Settings", "Window Position");
        GetSettingsStore().DeleteProfileKey("NormalLayout", "Perspective");
        DesignSessionTest::TearDown();
    }
    wxWindow* Pane(const char* name) { return frame->GetAuiManager().GetPane(name).window; }
};

// The first start shows the whole Tasks pane, centred in the work area;
// the Output pane opens with room for ten lines of its log.
TEST_F(WindowLooksTest, TheFirstStartShowsTheWholeTasksPaneAndATallOutputPane) {
    PumpUi();
    auto* tasks = dynamic_cast<wxScrolledWindow*>(Pane("Tasks"));
    ASSERT_TRUE(tasks);
    ASSERT_TRUE(tasks->GetSizer());
    EXPECT_GE(tasks->GetClientSize().y, tasks->GetSizer()->GetMinSize().y);
    const wxRect area = wxDisplay(static_cast<unsigned>(0)).GetClientArea();
    const wxRect rect = frame->GetRect();
    EXPECT_EQ(rect.width, 800);
    EXPECT_GE(rect.height, 600);
    EXPECT_LE(std::abs((rect.x - area.x) - (area.GetRight() - rect.GetRight())), 1) << rect.x;
    EXPECT_LE(std::abs((rect.y - area.y) - (area.GetBottom() - rect.GetBottom())), 1) << rect.y;

    frame->TogglePane(cmd::OutputPane);
    PumpUi();
    COutputLogEdit* log = frame->GetOutputLog();
    ASSERT_TRUE(log->IsShownOnScreen());
    EXPECT_GE(log->GetClientSize().y, 10 * log->GetCharHeight());
}

// A project named on the command line, opened by a window kept maximized,
// under a window manager: the panes are laid out over the whole maximized
// window, not in its top-left corner at the normal size.
TEST_F(WindowLooksTest, AMaximizedStartWithAProjectLaysItsPanesOverTheWholeWindow) {
    TempDir dir;
    const std::string project = dir.winPath("Maximized.qv2");
    ASSERT_TRUE(Doc().DoSave(project));
    CloseSession();
    WindowManagerOnDisplay manager;
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    WindowPlacementRecord record;
    record.showCmd = kShowMaximized;
    record.normal = {60, 60, 660, 520};
    ASSERT_TRUE(SaveFramePlacement(record));
    CDesignAppOptions options;
    options.ProjectPath = project;
    options.OpenedFromCommandLine = 1;
    session = StartDesignEnvironment(options);
    ASSERT_TRUE(session);
    frame = session->Frame();
    ASSERT_TRUE(frame);
    const wxRect area = wxDisplay(static_cast<unsigned>(0)).GetClientArea();
    ASSERT_TRUE(WaitForOutside([&] { return frame->IsMaximized() && frame->GetSize().x > area.width * 9 / 10; }))
        << frame->GetSize().x;
    // The layout settles at the size the manager gave.
    wxSize last;
    for (int i = 0, steady = 0; i < 200 && steady < 10; ++i) {
        const wxSize now = frame->GetClientSize();
        steady = now == last ? steady + 1 : 0;
        last = now;
        PumpUi();
        wxMilliSleep(20);
    }
    EXPECT_EQ(Doc().GetPathName(), project);
    const wxSize client = frame->GetClientSize();
    wxWindow* tabs = frame->GetTabbedView();
    wxWindow* tasks = Pane("Tasks");
    ASSERT_TRUE(tabs && tasks);
    const wxRect tabsRect(frame->ScreenToClient(tabs->GetScreenPosition()), tabs->GetSize());
    const wxRect tasksRect(frame->ScreenToClient(tasks->GetScreenPosition()), tasks->GetSize());
    Shot(frame, "main-window-maximized-start");
    // The file list reaches the right edge, the Tasks pane and the file list
    // reach down to the status bar, which spans the whole width.
    EXPECT_GE(tabsRect.GetRight(), client.x - 12) << tabsRect.GetRight() << " of " << client.x;
    EXPECT_GE(tabsRect.GetBottom(), client.y - 12) << tabsRect.GetBottom() << " of " << client.y;
    EXPECT_GE(tasksRect.GetBottom(), client.y - 12) << tasksRect.GetBottom() << " of " << client.y;
    EXPECT_GE(frame->GetStatusBar()->GetSize().x, client.x - 2);
}

// A kept placement under a window manager that puts every new window in
// the top left corner, and a slow start (nothing handled for seconds after
// the window is shown): once the manager has shown it, the window goes back
// where it was kept; moved by the user afterwards, it stays there.
TEST_F(WindowLooksTest, AKeptPlacementHoldsAfterASlowStartAndAMoveStays) {
    CloseSession();
    WindowManagerOnDisplay manager(
        "<?xml version=\"1.0\"?><openbox_config xmlns=\"http://openbox.org/3.4/rc\"><applications>"
        "<application class=\"*\" type=\"normal\"><position force=\"yes\"><x>0</x><y>0</y></position>"
        "</application></applications></openbox_config>");
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    WindowPlacementRecord record;
    record.showCmd = kShowNormal;
    record.normal = {300, 200, 940, 680};
    ASSERT_TRUE(SaveFramePlacement(record));
    session = StartDesignEnvironment({});
    ASSERT_TRUE(session);
    frame = session->Frame();
    ASSERT_TRUE(frame);
    wxMilliSleep(3000);
    // Where the manager shows the frame's outer corner, once it stays put.
    const auto settled = [&] {
        wxPoint last(-1000, -1000);
        for (int i = 0, steady = 0; i < 500 && steady < 15; ++i) {
            PumpUi();
            wxMilliSleep(20);
            wxPoint now(-1000, -1000);
            if (!FramePosition(XWindowOf(frame), now.x, now.y)) continue;
            steady = now == last ? steady + 1 : 0;
            last = now;
        }
        return last;
    };
    EXPECT_EQ(settled(), wxPoint(300, 200));
    EXPECT_EQ(frame->GetPosition(), wxPoint(300, 200));
    Shot(frame, "main-window-kept-placement");

    // The manager moves the window for the user, as a drag does.
    Capture({"xdotool", "windowmove", std::to_string(XWindowOf(frame)), "500", "320"});
    const wxPoint moved = settled();
    EXPECT_GT(std::abs(moved.x - 300) + std::abs(moved.y - 200), 200) << moved.x << "," << moved.y;
    for (int i = 0; i < 20; ++i) {
        PumpUi();
        wxMilliSleep(50);
    }
    EXPECT_EQ(settled(), moved);
    EXPECT_EQ(frame->GetPosition(), moved);
}

// SIZE and ITEMS show their whole texts after their icons.
TEST_F(WindowLooksTest, TheStatusFieldsShowTheirWholeTexts) {
    TempDir dir;
    CDesignView* view = frame->GetActiveDesignView();
    ASSERT_TRUE(view && view->GetModel());
    const std::string version = view->GetVersionName();
    ASSERT_TRUE(Doc().DoSave(dir.winPath("p.qv2")));
    ASSERT_TRUE(doctest::MakeHostDirs(dir.hostPath(version)));
    for (const auto& [name, size] : {std::pair<const char*, size_t>{"a.txt", 70}, {"b.txt", 930}}) {
        ASSERT_TRUE(WriteHostFile(dir.hostPath(version + "/" + name), std::string(size, 'x')));
        Doc().FindVersion(version)->Files.push_back(VersionFileEntry(Doc(), version, name, false));
    }
    view->ReloadList(true);
    view->GetModel()->Select(0, true);
    view->PushRows();
    frame->UpdateStatusFields();
    PumpUi();
    wxStatusBar* bar = frame->GetStatusBar();
    const std::string size = bar->GetStatusText(1).utf8_string();
    ASSERT_EQ(size, "70 bytes / 1,000 bytes");
    for (int field : {1, 2}) {
        SCOPED_TRACE(field);
        wxRect rect;
        ASSERT_TRUE(bar->GetFieldRect(field, rect));
        EXPECT_GE(rect.width, bar->GetTextExtent(bar->GetStatusText(field)).x + 20 + kTextRoom);
    }
}

// The file list's default columns show their headings, and Date shows a
// whole date.
TEST_F(WindowLooksTest, TheFileListsDefaultColumnsShowTheirTexts) {
    CFileListColumnManager columns;
    columns.SetFiles(Doc().Paths.UserColumnsFile + ".none", Doc().Paths.DefaultColumnsFile);
    columns.Load();
    ASSERT_FALSE(columns.Definitions.empty());
    CDesignView* view = frame->GetActiveDesignView();
    ASSERT_TRUE(view);
    wxListCtrl* list = view->GetListCtrl();
    for (const auto& d : columns.Definitions) {
        SCOPED_TRACE(d->Text);
        EXPECT_GE(d->Width, list->GetTextExtent(wxString::FromUTF8(d->Text)).x + 2 * kTextRoom);
        if (d->Text == "Date") {
            EXPECT_GE(d->Width, list->GetTextExtent("28-Sep-2026").x + 2 * kTextRoom);
        }
    }
}

} // namespace
