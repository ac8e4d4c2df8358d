// The report list window, the list helpers on a window and the clipboard.
#include "tests/ui/UiTestSupport.h"

#include "tests/controls/ListTestRecord.h"
#include "controls/ui/ReportListCtrl.h"
#include "controls/ui/WxClipboard.h"
#include "core/SettingsStore.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <atomic>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Drives a live report list window and the clipboard through a shared UI fixture. Each list test
// puts a vector of records behind a list, acts on it by calls or simulated pointer and key input,
// and pumps events until the effect shows. It then compares the vector, the window and, for column
// widths, the settings store. The clipboard tests share one clipboard object and start other
// programs to read or replace its contents, so the tests must keep serving events while such a
// program runs.
extern char** environ;

using namespace qvtest;

namespace {

// Model over the caller's vector that also records hook calls for the tests to wait on. The
// adapter edits that vector in place, so deletes and moves in the window show up in it, and the
// vector must outlive the list.
class UiRecordList : public CReportListModel {
public:
    explicit UiRecordList(RecordVector& v) : adapter(v) {
        // Points at a member of this same object, so the pointer stays good exactly as long as the
        // model does.
        ItemList = &adapter;
        // These names serve as headings and also as the keys under which the widths are stored in
        // the profile section.
        ColumnNames = {"Name", "Note"};
    }
    std::string GetItemText(CArchivable* object, int column, const std::string& heading) override {
        auto* r = static_cast<CListTestRecord*>(object);
        // Echoing the heading lets a test see which heading the control passed in, and the line
        // break must show in the cell as a single space: "Note" gives "Note !".
        return column == 0 ? r->Name : heading + "\r\n!";
    }
    void OnListChanged() override { ++changed; }
    void OnItemDoubleClicked(int row, CArchivable*) override { doubleRows.push_back(row); }
    CObjectListAdapter<CListTestRecord> adapter;
    int changed = 0;
    std::vector<int> doubleRows;
};

class ReportListTest : public UiTest {
protected:
    // dir_ and config_ are initialised before this body runs, so the directory is created under
    // the XDG_CONFIG_HOME already set for the test.
    ReportListTest() { std::filesystem::create_directories(dir_.hostPath("config/Zendrow/Quorvane/3.0")); }

    // A shown frame holding the list.
    CReportListCtrl* Open(RecordVector& v, const std::string& section) {
        frame_ = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(40, 40), wxSize(400, 300));
        auto model = std::make_unique<UiRecordList>(v);
        // Set before the model is handed over, as the control owns it from then on.
        model->ProfileSection = section;
        // Kept only to read the counters; it is usable until the frame, and with it the list and
        // model, is destroyed.
        model_ = model.get();
        auto* list = new CReportListCtrl(frame_, 1000, std::move(model));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(list, 1, wxEXPAND);
        frame_->SetSizer(sizer);
        frame_->Show();
        // Simulated clicks go to whatever window is on top at that screen point, so the frame has
        // to be in front.
        frame_->Raise();
        return list;
    }
    // A shown list of three rows whose "Name" and "Note" columns have the
    // stored widths.
    CReportListCtrl* OpenWithWidths(RecordVector& v, const std::string& section, int name, int note) {
        CSettingsStore& store = GetSettingsStore();
        // Stored before InitColumns(), which reads the widths when it inserts the columns.
        EXPECT_TRUE(store.WriteProfileInt(section, "Name", name));
        EXPECT_TRUE(store.WriteProfileInt(section, "Note", note));
        // Fills the caller's vector before the model is built on it; whatever it held is replaced.
        v = MakeRecords(3);
        CReportListCtrl* list = Open(v, section);
        EXPECT_TRUE(list->InitColumns());
        // Callers turn window points into screen points for the pointer, which needs a window that
        // is really on screen.
        EXPECT_TRUE(WaitFor([&] { return list->IsShownOnScreen(); }));
        PumpUi();
        return list;
    }
    void Close() {
        // A top-level wxWidgets window is not deleted at once by Destroy(). The PumpUi() below
        // lets the deletion run, so that the widths written at destruction can be read back right
        // after Close().
        if (frame_) frame_->Destroy();
        frame_ = nullptr;
        PumpUi();
    }
    // The centre of a row's first cell in the rows window.
    wxPoint RowPoint(CReportListCtrl* list, int row) {
        // The rectangle is relative to the list, while clicks are aimed at the rows window inside
        // it, hence the way through screen coordinates. The point lies 20 pixels in from the row's
        // left edge and half way down.
        wxRect r;
        list->GetItemRect(row, r);
        wxPoint p(r.x + 20, r.y + r.height / 2);
        wxWindow* rows = list->GetRowsWindow();
        return rows->ScreenToClient(list->ClientToScreen(p));
    }

    // Must stay declared before config_, whose initialiser takes a path from it.
    TempDir dir_;
    ScopedEnv config_{"XDG_CONFIG_HOME", dir_.hostPath("config").c_str()};
    wxFrame* frame_ = nullptr;
    UiRecordList* model_ = nullptr;
};

TEST_F(ReportListTest, CellsComeFromTheModelAndWidthsLandInAppDataAtDestruction) {
    CSettingsStore& store = GetSettingsStore();
    ASSERT_TRUE(store.WriteProfileInt("UiRecordList", "Name", 140));
    ASSERT_TRUE(store.WriteProfileInt("UiRecordList", "Note", -5));  // damaged: 100
    RecordVector v = MakeRecords(3);
    CReportListCtrl* list = Open(v, "UiRecordList");
    ASSERT_TRUE(list->InitColumns());
    ASSERT_TRUE(list->InitColumns());  // the second inserts nothing
    EXPECT_EQ(list->GetColumnCount(), 2);
    EXPECT_EQ(list->GetColumnWidth(0), 140);
    EXPECT_EQ(list->GetColumnWidth(1), 100);
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(2, 0), "r2");
    EXPECT_EQ(list->GetItemText(0, 1), "Note !");
    // Both new widths differ from those loaded, so the values found after Close() can only have
    // been written by the control.
    list->SetColumnWidth(0, 170);
    list->SetColumnWidth(1, 60);
    Close();
    // The default of -1 tells a missing key from a stored width.
    EXPECT_EQ(store.GetProfileInt("UiRecordList", "Name", -1), 170);
    EXPECT_EQ(store.GetProfileInt("UiRecordList", "Note", -1), 60);
}

TEST_F(ReportListTest, NoSectionWritesNothing) {
    RecordVector v = MakeRecords(1);
    CReportListCtrl* list = Open(v, "");
    ASSERT_TRUE(list->InitColumns());
    list->SetColumnWidth(0, 77);
    Close();
    std::string host;
    // The store gives its path in Windows form, which has to be converted before the file can be
    // read on the host. The whole file is then searched for the digits of the width set above.
    ASSERT_TRUE(qv::platform::WinToHostPath(GetSettingsStore().GetPath(), host));
    EXPECT_EQ(ReadHostFile(host).find("77"), std::string::npos);
}

TEST_F(ReportListTest, OperationsReadTheWindowSelectionAndShowTheRows) {
    RecordVector v = MakeRecords(10);
    CReportListCtrl* list = Open(v, "");
    ASSERT_TRUE(list->InitColumns());
    // The last three selected in the window: the new last row is selected.
    for (int row : {7, 8, 9}) list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    // Of ten rows 7, 8 and 9 go and seven stay. Old row 6 is now the last one and takes the
    // selection, the focus and the insert position.
    EXPECT_EQ(list->DeleteSelectedItems(), 3);
    EXPECT_EQ(Names(v), "r0,r1,r2,r3,r4,r5,r6");
    EXPECT_EQ(list->GetItemCount(), 7);
    EXPECT_EQ(list->GetSelectedItemCount(), 1);
    EXPECT_EQ(list->GetFocusedRow(), 6);
    EXPECT_EQ(list->GetInsertIndex(), 6);
    // Moves: at the ends nothing; two rows selected nothing.
    EXPECT_FALSE(list->MoveSelectedItemDown());
    // Setting a row's state adds to the selection. Without this, row 6 would stay selected beside
    // row 0 and the moves would refuse for having two rows.
    list->DeselectAll();
    list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    EXPECT_FALSE(list->MoveSelectedItemUp());
    // r0 and r1 change places, and the focus follows the moved record to row 1.
    EXPECT_TRUE(list->MoveSelectedItemDown());
    EXPECT_EQ(Names(v), "r1,r0,r2,r3,r4,r5,r6");
    EXPECT_EQ(list->GetItemText(1, 0), "r0");
    EXPECT_EQ(list->GetFocusedRow(), 1);
    // Joins row 1, which is still selected from the move. With two rows selected there is no
    // single selection and nothing moves.
    list->SetItemState(4, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_FALSE(list->MoveSelectedItemUp());
    EXPECT_EQ(list->GetSingleSelection(), nullptr);
    // Undo of a delete: the rows come back with new objects.
    model_->TakeSnapshot();
    list->DeselectAll();
    list->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_EQ(list->GetSingleSelection(), v[2].get());
    EXPECT_EQ(list->DeleteSelectedItems(), 1);
    // The snapshots stand on either side of the delete, seven rows before and six after, so one
    // Undo() steps back to the seven.
    model_->TakeSnapshot();
    EXPECT_TRUE(list->Undo());
    EXPECT_EQ(Names(v), "r1,r0,r2,r3,r4,r5,r6");
    EXPECT_EQ(list->GetItemCount(), 7);
    EXPECT_EQ(list->GetItemText(2, 0), "r2");
    Close();
}

TEST_F(ReportListTest, RealClicksSelectAndReachTheHooks) {
    RecordVector v = MakeRecords(4);
    CReportListCtrl* list = Open(v, "");
    ASSERT_TRUE(list->InitColumns());
    ASSERT_TRUE(WaitFor([&] { return list->IsShownOnScreen(); }));
    PumpUi();
    wxWindow* rows = list->GetRowsWindow();
    const wxPoint p = RowPoint(list, 2);
    ClickAt(rows, p.x, p.y);
    // The click arrives through the event queue, so the hook is waited for before the selection is
    // checked.
    ASSERT_TRUE(WaitFor([&] { return model_->changed >= 1; }));
    EXPECT_EQ(list->GetSingleSelection(), v[2].get());
    ClickAt(rows, p.x, p.y, true);
    ASSERT_TRUE(WaitFor([&] { return !model_->doubleRows.empty(); }));
    // Exactly one entry also proves that the single click before did not reach the double-click
    // hook.
    EXPECT_EQ(model_->doubleRows, std::vector<int>{2});
    Close();
    // The pointer leaves where later tests open their windows.
    wxUIActionSimulator().MouseMove(1270, 1010);
    PumpUi();
}

// Entry i is the inserted index of the column shown at position i, so {1, 0} means the second
// inserted column is shown first.
std::vector<int> OrderOf(const CReportListCtrl* list) {
    const wxArrayInt order = list->GetColumnsOrder();
    return std::vector<int>(order.begin(), order.end());
}

// Presses at one point of a window and releases at another, moving in
// small steps.
void DragAcross(wxWindow* window, const wxPoint& from, const wxPoint& to) {
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(from));
    // Pumping after each step lets the window handle the move, press and release one by one at
    // their own positions.
    PumpUi();
    sim.MouseDown();
    PumpUi();
    // Eight equal steps, multiplied before dividing so that the last lands exactly on the target:
    // from 100 to 60 the pointer passes 95, 90 and so on down to 60.
    for (int i = 1; i <= 8; ++i) {
        sim.MouseMove(window->ClientToScreen(from + (to - from) * i / 8));
        PumpUi();
    }
    sim.MouseUp();
    PumpUi();
}

TEST_F(ReportListTest, DraggingAHeadingReordersTheColumnsAndWidthsStayByInsertedIndex) {
    RecordVector v;
    CReportListCtrl* list = OpenWithWidths(v, "Reorder", 140, 90);
    wxWindow* header = list->GetHeaderWindow();
    // The points below are in the header's own coordinates, so it must be a window apart from the
    // list.
    ASSERT_NE(header, list);
    const int y = header->GetClientSize().y / 2;
    // On the border between the two headings the header resizes instead.
    DragAcross(header, {140, y}, {170, y});
    ASSERT_TRUE(WaitFor([&] { return list->GetColumnWidth(0) != 140; }));
    // Measured, not assumed to be 170: the test asks only that the column grew past 150 and uses
    // the real width from here on.
    const int nameWidth = list->GetColumnWidth(0);
    EXPECT_GT(nameWidth, 150);
    EXPECT_EQ(OrderOf(list), (std::vector<int>{0, 1}));
    // "Name" dragged past the middle of "Note": it shows second.
    DragAcross(header, {40, y}, {nameWidth + 80, y});
    ASSERT_TRUE(WaitFor([&] { return OrderOf(list) == std::vector<int>{1, 0}; }));
    // Two opposite lookups that both give 1 here: inserted column 0 is shown at position 1, and
    // position 0 shows inserted column 1.
    EXPECT_EQ(list->GetColumnOrder(0), 1);
    EXPECT_EQ(list->GetColumnIndexFromOrder(0), 1);
    EXPECT_FALSE(list->IsDraggingHeading());
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT);
    ASSERT_TRUE(list->GetColumn(0, heading));
    EXPECT_EQ(heading.GetText(), "Note");
    // After the reorder GetColumnWidth() goes by shown position, while GetInsertedColumnWidth()
    // keeps to the order of insertion.
    EXPECT_EQ(list->GetColumnWidth(0), 90);
    EXPECT_EQ(list->GetColumnWidth(1), nameWidth);
    EXPECT_EQ(list->GetInsertedColumnWidth(0), nameWidth);
    // Cells and their headings go by the inserted column.
    EXPECT_EQ(list->GetItemText(1, 0), "Note !");
    EXPECT_EQ(list->GetItemText(1, 1), "r1");
    // A drop back where it came from changes nothing.
    DragAcross(header, {100, y}, {95, y});
    // "Note" now covers 0 to 90 and "Name" starts at 90. A drop at 60 is past the middle of
    // "Note", so the nearest border is 90, where "Name" already begins.
    DragAcross(header, {100, y}, {60, y});
    EXPECT_EQ(OrderOf(list), (std::vector<int>{1, 0}));
    wxArrayInt twice;
    twice.push_back(1);
    twice.push_back(1);
    // An order that names column 1 twice and column 0 not at all is refused, and the current order
    // stays.
    EXPECT_FALSE(list->SetColumnsOrder(twice));
    EXPECT_EQ(OrderOf(list), (std::vector<int>{1, 0}));
    wxUIActionSimulator().MouseMove(1270, 1010);
    Close();
    CSettingsStore& store = GetSettingsStore();
    // Widths are stored under the column's name, so the reorder does not swap them.
    EXPECT_EQ(store.GetProfileInt("Reorder", "Name", -1), nameWidth);
    EXPECT_EQ(store.GetProfileInt("Reorder", "Note", -1), 90);
}

TEST_F(ReportListTest, AHeadingDragShowsTheDropBorderUntilTheDropOrEsc) {
    RecordVector v;
    CReportListCtrl* list = OpenWithWidths(v, "Marker", 120, 100);
    wxWindow* header = list->GetHeaderWindow();
    ASSERT_NE(header, list);
    EXPECT_EQ(list->GetDropMarkerX(), -1);
    const int y = header->GetClientSize().y / 2;
    wxUIActionSimulator sim;
    auto moveTo = [&](int x) {
        sim.MouseMove(header->ClientToScreen(wxPoint(x, y)));
        PumpUi();
    };
    // "Name" pressed and dragged: the marker follows the nearest border
    // (0, 120, 220).
    moveTo(40);
    sim.MouseDown();
    PumpUi();
    // The marker switches half way between borders, at 60 and 170: 50 gives 0, 90 gives 120, and
    // 180 gives 220. Past the last heading, at 300, it stays on 220. The path also runs backwards,
    // to 20, to show that the marker follows in both directions.
    const struct {
        int x, border;
    } path[] = {{50, 0}, {90, 120}, {150, 120}, {180, 220}, {300, 220}, {20, 0}, {200, 220}};
    for (const auto& p : path) {
        moveTo(p.x);
        EXPECT_TRUE(WaitForOutside([&] { return list->GetDropMarkerX() == p.border; }))
            << p.x << ": " << list->GetDropMarkerX();
    }
    EXPECT_TRUE(list->IsDraggingHeading());
    // The line is a window of its own on the header, over the border.
    wxWindow* marker = nullptr;
    // The marker is found as a visible child of the header, which is why this is done while the
    // drag is still on.
    for (wxWindow* child : header->GetChildren())
        if (child->IsShown()) marker = child;
    ASSERT_TRUE(marker);
    EXPECT_LE(marker->GetRect().GetLeft(), 220);
    EXPECT_GE(marker->GetRect().GetRight(), 218);
    EXPECT_EQ(marker->GetSize().y, header->GetClientSize().y);
    // Released at 200, where the marker stands on 220, so "Name" drops behind "Note".
    sim.MouseUp();
    ASSERT_TRUE(WaitForOutside([&] { return OrderOf(list) == std::vector<int>{1, 0}; }));
    EXPECT_EQ(list->GetDropMarkerX(), -1);
    EXPECT_FALSE(marker->IsShown());

    // Esc ends a drag with the marker and moves nothing; the release after
    // it neither.
    moveTo(30);
    // "Note" now comes first, so the press at 30 takes hold of it and the borders are 0, 100 and
    // 220. A drop at 210 would restore the order {0, 1}; finding {1, 0} afterwards proves that Esc
    // cancelled the move.
    sim.MouseDown();
    PumpUi();
    moveTo(60);
    moveTo(210);
    ASSERT_TRUE(WaitForOutside([&] { return list->GetDropMarkerX() == 220; })) << list->GetDropMarkerX();
    sim.KeyDown(WXK_ESCAPE);
    EXPECT_TRUE(WaitForOutside([&] { return list->GetDropMarkerX() == -1; }));
    sim.KeyUp(WXK_ESCAPE);
    EXPECT_FALSE(list->IsDraggingHeading());
    // The button is still down after Esc: neither this move nor the release may start the drag
    // again or drop the heading.
    moveTo(215);
    sim.MouseUp();
    PumpUi();
    EXPECT_EQ(OrderOf(list), (std::vector<int>{1, 0}));
    EXPECT_EQ(list->GetDropMarkerX(), -1);
    sim.MouseMove(1270, 1010);
    Close();
}

TEST_F(ReportListTest, OneClickActivatesTheRowAndTheSelectionStaysWithoutFocus) {
    RecordVector v = MakeRecords(3);
    CReportListCtrl* list = Open(v, "");
    auto* edit = new wxTextCtrl(frame_, wxID_ANY, "x");
    frame_->GetSizer()->Add(edit, 0, wxEXPAND);
    // The frame was shown before the text field joined its sizer, so the layout has to be run
    // again by hand.
    frame_->Layout();
    std::vector<long> activated;
    // Bound on the frame, so this also checks that the event travels up from the list and still
    // names the list as its source.
    frame_->Bind(wxEVT_LIST_ITEM_ACTIVATED, [&](wxListEvent& e) {
        EXPECT_EQ(e.GetEventObject(), list);
        activated.push_back(e.GetIndex());
    });
    ASSERT_TRUE(list->InitColumns());
    ASSERT_TRUE(WaitFor([&] { return list->IsShownOnScreen(); }));
    PumpUi();
    wxWindow* rows = list->GetRowsWindow();
    const wxPoint p = RowPoint(list, 2);
    ClickAt(rows, p.x, p.y);
    ASSERT_TRUE(WaitFor([&] { return activated.size() == 1; }));
    EXPECT_EQ(activated[0], 2);
    EXPECT_TRUE(model_->doubleRows.empty());  // the hook waits for a double click
    EXPECT_GE(model_->changed, 1);
    // A click below the rows activates nothing.
    const int changed = model_->changed;
    ClickAt(rows, p.x, rows->GetClientSize().y - 5);
    ASSERT_TRUE(WaitFor([&] { return model_->changed > changed; }));
    EXPECT_EQ(activated.size(), 1u);
    ClickAt(rows, p.x, p.y);
    ASSERT_TRUE(WaitFor([&] { return activated.size() == 2; }));
    // A double click activates once and calls the double-click hook once.
    ClickAt(rows, p.x, rows->GetClientSize().y - 5);
    ClickAt(rows, p.x, p.y, true);
    ASSERT_TRUE(WaitFor([&] { return !model_->doubleRows.empty(); }));
    // Gives a surplus activation time to arrive before the exact comparison. Two single clicks and
    // one double click must give three entries, not four.
    PumpUi();
    EXPECT_EQ(activated, (std::vector<long>{2, 2, 2}));
    EXPECT_EQ(model_->doubleRows, std::vector<int>{2});
    // The focus goes elsewhere: the row stays selected.
    edit->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return edit->HasFocus(); }));
    PumpUi();
    EXPECT_EQ(list->GetSingleSelection(), v[2].get());
    EXPECT_EQ(list->GetItemState(2, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);
    // Still drawn highlighted: its pixels differ from an unselected row's.
    list->Refresh();
    list->Update();
    PumpUi();
    // Reads the drawn pixels of rows 2 and 1 at the same x, 5 pixels in from the left edge, so
    // that only the highlight should tell them apart.
    wxClientDC dc(rows);
    const wxPoint q = RowPoint(list, 1);
    wxColour selected, plain;
    ASSERT_TRUE(dc.GetPixel(q.x - 15, RowPoint(list, 2).y, &selected));
    ASSERT_TRUE(dc.GetPixel(q.x - 15, q.y, &plain));
    EXPECT_NE(selected, plain) << selected.GetAsString().utf8_string() << " " << plain.GetAsString().utf8_string();
    wxUIActionSimulator().MouseMove(1270, 1010);
    Close();
}

TEST_F(ReportListTest, ListHelpersOnAWindow) {
    RecordVector v = MakeRecords(3);
    CObjectListAdapter<CListTestRecord> objects(v);
    // Stored in the fixture's member so that Close() works here too; no model is involved and
    // model_ stays null.
    frame_ = new wxFrame(nullptr, wxID_ANY, "helpers");
    auto* list = new CObjectListCtrl(frame_, wxID_ANY);
    list->InsertColumn(0, "Name");
    list->SetTextCallback([](CArchivable* o, int, int) { return static_cast<CListTestRecord*>(o)->Name; });
    EXPECT_EQ(ListCtrlRefill(*list, objects), 3);
    EXPECT_EQ(list->GetItemText(1, 0), "r1");
    ListCtrlSelectObject(*list, v[2].get());
    EXPECT_EQ(list->GetFocusedRow(), 2);
    // Moves r2 from row 2 to row 1 and returns the new row; the vector and the window must agree
    // afterwards.
    EXPECT_EQ(ListCtrlMoveSelectionUp(*list, objects), 1);
    EXPECT_EQ(Names(v), "r0,r2,r1");
    EXPECT_EQ(list->GetItemText(1, 0), "r2");
    ListCtrlDeselectAll(*list);
    EXPECT_EQ(list->GetSelectedItemCount(), 0);
    // Nothing selected: nothing deleted, the first row selected.
    EXPECT_EQ(ListCtrlDeleteSelection(*list, objects), 0);
    EXPECT_EQ(list->GetItemState(0, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);
    // Acts on row 0, which the call before selected, so r0 goes and the order of these two calls
    // matters.
    EXPECT_EQ(ListCtrlDeleteSelection(*list, objects), 1);
    EXPECT_EQ(Names(v), "r2,r1");
    EXPECT_EQ(list->GetItemCount(), 2);
    Close();
}

// ---- The clipboard.

// Runs a program with its standard output read to the end, pumping the
// windows meanwhile (the clipboard is served from this process).
bool RunReading(std::vector<std::string> argv, std::string& out) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the write end of the pipe; it has no use for the read
    // end, which is closed next.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which is held by value and outlives the spawn.
    // The list must end with a null pointer.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its own write end: while it is open, read() never reports the end of
    // the output and the reader thread would not finish.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    std::atomic<bool> done{false};
    // Reading happens on a thread because the child may be asking this process for the clipboard.
    // A blocking read here would stop the event loop, and each side would wait for the other.
    std::thread reader([&] {
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
        done = true;
    });
    const bool finished = WaitFor([&] { return done.load(); });
    // On a timeout, killing the child closes its end of the pipe, which lets the reader finish and
    // the join below return.
    if (!finished) kill(pid, SIGKILL);
    reader.join();
    close(fds[0]);
    int status = 0;
    // Reaps the child in either case. Success needs the output read to its end in time, a normal
    // exit and status 0.
    waitpid(pid, &status, 0);
    return finished && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class ClipboardTest : public UiTest {};

TEST_F(ClipboardTest, PlainTextRoundTripAndAnotherProcessReadsIt) {
    IClipboard& clip = GetWxClipboard();
    // Holds CR LF line ends and a two-byte UTF-8 character, so a conversion of either on the way
    // would show.
    const std::string text = "<kln7_cb_screens>\r\n  <Screen Name=\"Welcome \xC3\xA9\"/>\r\n</kln7_cb_screens>";
    ASSERT_TRUE(CopyTextToClipboard(clip, text, true));
    EXPECT_EQ(GetClipboardText(clip), text);
    // The root name is matched without regard to case: the text has it in lower case.
    EXPECT_TRUE(ClipboardHasXmlRoot(clip, "KLN7_CB_SCREENS"));
    EXPECT_FALSE(ClipboardHasXmlRoot(clip, "KLN7_CB_FILES"));
    EXPECT_EQ(GetClipboardTextHead(clip, 5), "<kln7");
    // A request for 1025 bytes gives an empty result, not the shorter text that is there.
    EXPECT_EQ(GetClipboardTextHead(clip, 1025), "");
    std::string seen;
    // Needs the xclip program on the search path, as the text must be fetched by a separate
    // process.
    ASSERT_TRUE(RunReading({"xclip", "-o", "-selection", "clipboard", "-target", "UTF8_STRING"}, seen));
    EXPECT_EQ(seen, text);
}

// What this process handed over is read from here while it holds the
// clipboard; once another program takes it, that program's text is read.
TEST_F(ClipboardTest, AnotherProgramsCopyReplacesWhatWeHeld) {
    IClipboard& clip = GetWxClipboard();
    const IClipboard::Format records = clip.RegisterFormat("QV_UI_HELD");
    const std::string ours = "<KLN7_CB_FILES>" + std::string(100000, 'o') + "</KLN7_CB_FILES>";
    ASSERT_TRUE(CopyTextToClipboard(clip, ours, true));
    std::string bytes = "list";
    ASSERT_TRUE(ClipboardTextWithFormat(clip, 0, bytes, "QV_UI_HELD"));
    // With false the clipboard is not emptied first, so the bytes stored under the registered
    // format remain beside the new text.
    ASSERT_TRUE(CopyTextToClipboard(clip, ours, false));
    EXPECT_EQ(GetClipboardText(clip), ours);
    EXPECT_EQ(GetClipboardTextHead(clip, 20), ours.substr(0, 20));
    EXPECT_TRUE(ClipboardHasXmlRoot(clip, "KLN7_CB_FILES"));
    EXPECT_TRUE(clip.HasFormat(records));
    ASSERT_EQ(ReadClipboardElsewhere(), ours);

    TempDir dir;
    const std::string theirs = "<KLN7_CB_SCREENS>theirs</KLN7_CB_SCREENS>";
    ASSERT_TRUE(WriteHostFile(dir.hostPath("theirs.txt"), theirs));
    ASSERT_TRUE(PutFileOnClipboardElsewhere(dir.hostPath("theirs.txt")));
    // From here the text this process handed over must no longer be returned, though it was the
    // last one copied from here.
    EXPECT_EQ(GetClipboardText(clip), theirs);
    EXPECT_EQ(GetClipboardTextHead(clip, 6), "<KLN7_");
    EXPECT_FALSE(ClipboardHasXmlRoot(clip, "KLN7_CB_FILES"));
    EXPECT_TRUE(ClipboardHasXmlRoot(clip, "KLN7_CB_SCREENS"));
    // The registered format went with the old contents: it is neither reported nor readable.
    EXPECT_FALSE(clip.HasFormat(records));
    std::string pasted;
    EXPECT_FALSE(ClipboardTextWithFormat(clip, 1, pasted, "QV_UI_HELD"));
}

TEST_F(ClipboardTest, ListsUnderARegisteredFormatBesideTheText) {
    IClipboard& clip = GetWxClipboard();
    // Registering the same name again gives the same id, so a copy and a later paste can each look
    // the format up by name.
    EXPECT_EQ(clip.RegisterFormat("QV_UI_RECORDS"), clip.RegisterFormat("QV_UI_RECORDS"));
    RecordVector v = MakeRecords(2);
    CObjectListAdapter<CListTestRecord> list(v);
    ASSERT_TRUE(CopyTextToClipboard(clip, "<X/>", true));
    // Not emptied first: the text stays beside the list.
    ASSERT_TRUE(ClipboardSerializeList(clip, 0, &list, "QV_UI_RECORDS", false));
    EXPECT_TRUE(IsRegisteredFormatAvailable(clip, "QV_UI_RECORDS"));
    EXPECT_EQ(GetClipboardText(clip), "<X/>");
    RecordVector pasted = MakeRecords(1);
    CObjectListAdapter<CListTestRecord> target(pasted);
    // A mode of 1 reads where 0 writes. The pasted records are appended, so the target's own r0 is
    // followed by the copied r0 and r1.
    ASSERT_TRUE(ClipboardSerializeList(clip, 1, &target, "QV_UI_RECORDS", false));
    EXPECT_EQ(Names(pasted), "r0,r0,r1");
    // An empty list copies nothing and leaves the clipboard as it was.
    RecordVector none;
    CObjectListAdapter<CListTestRecord> empty(none);
    EXPECT_FALSE(ClipboardSerializeListReplacing(clip, 0, &empty, "QV_UI_RECORDS"));
    EXPECT_TRUE(IsRegisteredFormatAvailable(clip, "QV_UI_RECORDS"));
    // Damaged data under the format: nothing appended.
    std::string damaged("\x05\x00garbage", 9);
    ASSERT_TRUE(ClipboardTextWithFormat(clip, 0, damaged, "QV_UI_RECORDS"));
    EXPECT_FALSE(ClipboardSerializeList(clip, 1, &target, "QV_UI_RECORDS", false));
    EXPECT_EQ(Names(pasted), "r0,r0,r1");
    // Text under a format: a paste appends.
    std::string read = "before:";
    EXPECT_TRUE(ClipboardTextWithFormat(clip, 1, read, "QV_UI_RECORDS"));
    // The text already in the string is kept, and the stored bytes follow it whole, zero byte
    // included.
    EXPECT_EQ(read, "before:" + damaged);
    // Replacing: the text is gone.
    ASSERT_TRUE(ClipboardSerializeListReplacing(clip, 0, &list, "QV_UI_RECORDS"));
    EXPECT_EQ(GetClipboardText(clip), "");
}

} // namespace
