// The Columns and Filters Manager sheets in the running main window: the
// Columns page's buttons, moves, keys and Defaults; the sheet reaching every
// view; the Filters page with its dialog; the toolbar's choice; and damaged
// filter files at start.
#include "tests/ui/DesignSessionFixture.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/DialogDriving.h"

#include "controls/CommandItemIds.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/QXResizePropSheet.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "document/DocumentTestSupport.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "shell/AppSettings.h"
#include "shell/CommandTable.h"
#include "shell/ui/ColumnsPropertyPage.h"
#include "shell/ui/DesignApp.h"
#include "shell/ui/DesignView.h"
#include "shell/ui/FilterManagerPage.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/MainTabbedView.h"
#include "support/TestSupport.h"
#include "tests/ui/GtkAccess.h"
#include "platform/Process.h"

#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace qvtest;
using namespace qv::platform;
namespace pf = qv::platform;

namespace {

// Hands the button's command event straight to its handler, with no pointer or focus involved, so
// the handler has finished when this returns. The enabled state is not looked at here; tests that
// care about it ask the button itself.
void Click(wxWindow* button) {
    wxCommandEvent e(wxEVT_BUTTON, button->GetId());
    // Handlers find the sender through the event object, which stays null unless it is set by
    // hand.
    e.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(e);
}

// Gives the first page of the wanted type, or null when the sheet has none. Callers inside a
// dialog callback test for null and still return an id, so a missing page ends the dialog instead
// of crashing the run.
template <class Page>
Page* FindPage(CQXResizePropSheet* sheet) {
    wxBookCtrlBase* book = sheet->GetBookCtrl();
    for (size_t i = 0; i < book->GetPageCount(); ++i)
        if (auto* page = dynamic_cast<Page*>(book->GetPage(i))) return page;
    return nullptr;
}

// Starts a session in temporary folders for each test and keeps raw pointers into its main window.
// They hold only as long as that session does: whoever resets the session must call Start again
// before using them.
class FileListSheetsTest : public DesignSessionTest {
protected:
    FileListSheetsTest() : DesignSessionTest(Folders::Temporary) {}
    void SetUp() override { Start(); }
    // Kept apart from SetUp so that a test can end the session and start a second one; it takes
    // the tabs and the view anew each time.
    void Start() {
        // A fatal assertion leaves only the function it stands in. The wrapper makes a failed
        // session start leave Start too, before the frame is used.
        ASSERT_NO_FATAL_FAILURE(StartSession());
        tabs = frame->GetTabbedView();
        ASSERT_TRUE(tabs);
        // The sheet tests compare the active view with a second one, so one tab would not do.
        ASSERT_GE(tabs->GetTabCount(), 2);
        view = frame->GetActiveDesignView();
        ASSERT_TRUE(view);
    }
    // The hosted sheet is a child of the frame and goes first. wxWidgets deletes a destroyed
    // top-level window later, from the event loop, hence the pumping before the base class ends
    // the session.
    void TearDown() override {
        if (hosted) hosted->Destroy();
        PumpUi();
        DesignSessionTest::TearDown();
    }
    // Reads the headings from the control itself, left to right, so hidden columns do not appear
    // and a view without columns gives an empty vector.
    std::vector<std::string> Headings(CDesignView* v) const {
        std::vector<std::string> out;
        wxListCtrl* list = v->GetListCtrl();
        for (int c = 0; c < list->GetColumnCount(); ++c) {
            wxListItem item;
            // GetColumn fills in only what the mask asks for; without the text bit the heading
            // would come back empty.
            item.SetMask(wxLIST_MASK_TEXT);
            list->GetColumn(c, item);
            out.push_back(item.GetText().utf8_string());
        }
        return out;
    }
    // The names as the document holds them in memory, which may differ from the filter file while
    // a manager sheet is open.
    std::vector<std::string> FilterNames() {
        std::vector<std::string> out;
        for (const auto& f : Doc().Filters.Filters) out.push_back(f->Name);
        return out;
    }
    // A page in a sheet of its own, shown without a modal loop.
    template <class Page>
    Page* Host(Page* page, const char* title) {
        // The caller must have set hosted already and built the page with that sheet's book as
        // parent.
        hosted->AddSheetPage(page, title);
        hosted->LayoutSheet(false);
        hosted->Show();
        // An expectation and not an assertion, because a fatal assertion needs a function
        // returning void and this one returns the page.
        EXPECT_TRUE(WaitFor([&] { return hosted->IsShownOnScreen(); }));
        PumpUi();
        return page;
    }

    CMainTabbedView* tabs = nullptr;
    CDesignView* view = nullptr;
    // Stays null in tests that open their sheet through a frame command; only sheets shown by Host
    // are left for TearDown to destroy.
    CQXResizePropSheet* hosted = nullptr;
};

// ---- The Columns page -------------------------------------------------------------

class ColumnsPageTest : public FileListSheetsTest {
protected:
    // Loads a column manager of the test's own from the document's two files and hosts the page on
    // it, so the page's edits can be read from columns without closing the sheet.
    void SetUp() override {
        FileListSheetsTest::SetUp();
        columns.SetFiles(Doc().Paths.UserColumnsFile, Doc().Paths.DefaultColumnsFile);
        columns.Load();
        // With three columns or more, the first, second and last rows are three different rows, as
        // the button cases need.
        ASSERT_GE(columns.Definitions.size(), 3u);
        hosted = new CQXResizePropSheet("Columns", frame);
        page = Host(new CColumnsPropertyPage(hosted->GetBookCtrl(), columns, "COLUMNS"), "Settings");
        list = page->GetList();
    }
    bool On(int id) const { return page->GetButton(id)->IsEnabled(); }
    // Writes the list box in the same form as Definitions does the model: a sign for the tick,
    // then the text. One comparison thus covers order, ticks and names; a ticked "Size" is "+Size"
    // in both.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (unsigned i = 0; i < list->GetCount(); ++i)
            out.push_back((list->IsChecked(i) ? "+" : "-") + list->GetString(i).utf8_string());
        return out;
    }
    std::vector<std::string> Definitions() const {
        std::vector<std::string> out;
        for (const auto& d : columns.Definitions) out.push_back((d->Visible ? "+" : "-") + d->Text);
        return out;
    }
    // Selecting a row from code sends no event, so the page is told to work out its buttons again.
    void Select(int row) {
        list->SetSelection(row);
        page->UpdateButtons();
    }

    // The page edits this object in place, so it has to outlive the page; TearDown destroys the
    // sheet before the fixture's members go.
    CFileListColumnManager columns;
    CColumnsPropertyPage* page = nullptr;
    wxCheckListBox* list = nullptr;
};

// Follows the two move buttons over the selection and the two check buttons over the ticks,
// comparing list and model after each change.
TEST_F(ColumnsPageTest, ButtonsFollowTheSelectionAndTheChecks) {
    using P = CColumnsPropertyPage;
    EXPECT_EQ(Shown(), Definitions());
    const int last = static_cast<int>(list->GetCount()) - 1;
    struct Case {
        int row;
        bool up, down;
    };
    // Row -1 means no selection and greys both buttons. With five columns last is 4: row 0 can
    // only go down, row 1 either way, row 4 only up.
    for (const Case& c : {Case{-1, false, false}, Case{0, false, true}, Case{1, true, true}, Case{last, true, false}}) {
        Select(c.row);
        EXPECT_EQ(On(P::IDC_UP), c.up) << c.row;
        EXPECT_EQ(On(P::IDC_DOWN), c.down) << c.row;
    }
    Click(page->GetButton(P::IDC_UNCHECK_ALL));
    // Each button greys once it has nothing left to change: with no box ticked only Check All
    // works, with all ticked only Uncheck All.
    EXPECT_FALSE(On(P::IDC_UNCHECK_ALL));
    EXPECT_TRUE(On(P::IDC_CHECK_ALL));
    for (const auto& d : columns.Definitions) EXPECT_EQ(d->Visible, 0) << d->Text;
    EXPECT_EQ(Shown(), Definitions());
    // One box ticked by hand: both buttons work.
    list->Check(1, true);
    // Check changes the box without an event, so the one a user's click would send is made here.
    // Its integer is the row, which tells the page which definition to update.
    wxCommandEvent ticked(wxEVT_CHECKLISTBOX, list->GetId());
    ticked.SetInt(1);
    ticked.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(ticked);
    EXPECT_TRUE(On(P::IDC_UNCHECK_ALL));
    EXPECT_TRUE(On(P::IDC_CHECK_ALL));
    EXPECT_EQ(columns.Definitions[1]->Visible, 1);
    Click(page->GetButton(P::IDC_CHECK_ALL));
    EXPECT_FALSE(On(P::IDC_CHECK_ALL));
    EXPECT_TRUE(On(P::IDC_UNCHECK_ALL));
    EXPECT_EQ(Shown(), Definitions());
    Shot(hosted, "columns-page");
}

// Moves the same row by button and by typed keys, checking that model and list box keep the same
// order and ticks throughout.
TEST_F(ColumnsPageTest, UpDownAndControlArrowsMoveTheDefinitionsWithTheirChecks) {
    using P = CColumnsPropertyPage;
    const std::vector<std::string> before = Definitions();
    // An unticked row moves with its state.
    list->Check(0, false);
    // Only the list box has been unticked so far, with no event sent; the definition must still
    // come out unticked after the move.
    Select(0);
    Click(page->GetButton(P::IDC_DOWN));
    EXPECT_EQ(list->GetSelection(), 1);
    std::vector<std::string> expected = before;
    // The first character is the tick sign, so it is replaced and the name kept. From "+A", "+B"
    // this makes "-A", "+B", and the swap then gives "+B", "-A".
    expected[0] = "-" + before[0].substr(1);
    std::swap(expected[0], expected[1]);
    EXPECT_EQ(Definitions(), expected);
    EXPECT_EQ(Shown(), expected);
    EXPECT_TRUE(On(P::IDC_UP));

    // Ctrl+Up, typed, takes it back; a plain Down only moves the selection.
    FocusForKeys(list);
    // The simulator types into whichever window has the focus, which is why the list is focused
    // first.
    wxUIActionSimulator sim;
    sim.Char(WXK_UP, wxMOD_CONTROL);
    // Typed keys arrive through the event loop, so the result is waited for and not read at once.
    EXPECT_TRUE(WaitFor([&] { return list->GetSelection() == 0; }));
    std::swap(expected[0], expected[1]);
    EXPECT_EQ(Definitions(), expected);
    sim.Char(WXK_DOWN);
    PumpUi();
    EXPECT_EQ(Definitions(), expected);
    // The plain Down has left the selection on row 1, so this moves another definition than
    // before; the check asks only that the order changes.
    sim.Char(WXK_DOWN, wxMOD_CONTROL);
    PumpUi();
    EXPECT_TRUE(WaitFor([&] { return Definitions() != expected; }));
    // Nothing moves past the ends.
    Select(static_cast<int>(list->GetCount()) - 1);
    const std::vector<std::string> atEnd = Definitions();
    // False means down. The handler is called directly because the Down button is grey on the last
    // row, and the handler has to hold the limit by itself.
    page->OnMove(false);
    EXPECT_EQ(Definitions(), atEnd);
}

// The flip goes to the selected row, 2, although y stays at 5 near the top of the list; x alone
// decides whether the click counts.
TEST_F(ColumnsPageTest, ADoubleClickPastTheBoxFlipsTheSelectedRow) {
    Select(2);
    const bool before = columns.Definitions[2]->Visible != 0;
    struct Case {
        int x;
        bool flipped;
    };
    bool expected = before;
    // At x 5 the click is on the box and this handler leaves the tick alone; at 40 it is past it
    // and flips. A ticked row goes ticked, unticked, ticked, so it ends as it began.
    for (const Case& c : {Case{5, false}, Case{40, true}, Case{40, true}}) {
        wxMouseEvent click(wxEVT_LEFT_DCLICK);
        click.SetEventObject(list);
        click.m_x = c.x;
        click.m_y = 5;
        list->GetEventHandler()->ProcessEvent(click);
        if (c.flipped) expected = !expected;
        EXPECT_EQ(list->IsChecked(2), expected) << c.x;
        EXPECT_EQ(columns.Definitions[2]->Visible != 0, expected) << c.x;
    }
    EXPECT_EQ(expected, before);
}

// Answers the question with No and then with Yes: the first must leave list and file alone, the
// second deletes the file and loads the defaults into both list and model.
TEST_F(ColumnsPageTest, DefaultsAsksAndYesDropsTheUsersFile) {
    // The user's own order in the user's file.
    std::swap(columns.Definitions[0], columns.Definitions[1]);
    ASSERT_TRUE(columns.Save());
    // The swap was made in the model behind the page's back, so the list box has to be filled
    // again before it is read.
    page->FillList();
    const std::vector<std::string> mine = Shown();
    rec.prompts.clear();
    // The answers are used up in order, one for each press of Defaults.
    rec.answers = {pf::kIdNo, pf::kIdYes};
    Click(page->GetButton(CColumnsPropertyPage::IDC_DEFAULTS));
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].text, "Are you sure that you want to revert to the default settings?");
    EXPECT_EQ(rec.prompts[0].caption, "Confirm");
    EXPECT_EQ(rec.prompts[0].icon, pf::PromptIcon::Question);
    EXPECT_EQ(Shown(), mine);
    EXPECT_TRUE(pf::PathExists(Doc().Paths.UserColumnsFile));

    Click(page->GetButton(CColumnsPropertyPage::IDC_DEFAULTS));
    EXPECT_FALSE(pf::PathExists(Doc().Paths.UserColumnsFile));
    std::vector<std::string> defaults = mine;
    // In the fresh folders the user's layout differed from the defaults only by the swap above, so
    // swapping back gives the order to expect.
    std::swap(defaults[0], defaults[1]);
    EXPECT_EQ(Shown(), defaults);
    EXPECT_EQ(Definitions(), defaults);
}

// ---- The Columns sheet ------------------------------------------------------------

TEST_F(FileListSheetsTest, TheColumnsSheetSavesTheViewFirstAndOkRebuildsEveryView) {
    // Whichever of the first two tabs is not the active one.
    CDesignView* other = tabs->GetDesignView(1) == view ? tabs->GetDesignView(0) : tabs->GetDesignView(1);
    const std::vector<std::string> headings = Headings(view);
    ASSERT_GE(headings.size(), 3u);
    // The width is changed in the control alone. It can reach the sheet and the file only if the
    // command stores the view's layout before opening the sheet.
    view->GetListCtrl()->SetColumnWidth(0, 155);

    // Cancel after edits and Defaults: the views stay as they were, the
    // view's layout was saved first and the Defaults' deletion stays.
    std::string savedFirst;
    // The dialog is not run by a user: the callback gets the sheet, works on it, and the id it
    // returns is the answer the command sees.
    wxTEST_DIALOG(frame->RunCommand(cmd::Columns), ExpectModalRun<CQXResizePropSheet>([&](CQXResizePropSheet* sheet) {
        EXPECT_EQ(sheet->GetTitle().utf8_string(), "Columns");
        EXPECT_EQ(sheet->m_nTabBitmap, 682);
        EXPECT_EQ(sheet->GetParent(), frame);
        EXPECT_EQ(sheet->FindWindow(wxID_APPLY), nullptr);
        EXPECT_EQ(sheet->GetBookCtrl()->GetPageText(0).utf8_string(), "Settings");
        auto* page = FindPage<CColumnsPropertyPage>(sheet);
        EXPECT_TRUE(page);
        if (!page) return wxID_CANCEL;
        EXPECT_EQ(page->GetHelpTopic(), "COLUMNS");
        // Read while the sheet is open, since the Defaults a few steps on delete this file.
        pf::ReadWholeFile(Doc().Paths.UserColumnsFile, savedFirst);
        EXPECT_EQ(page->Model().Columns().Definitions[0]->Width, 155);
        page->OnCheckAll(false);
        rec.answers = {pf::kIdYes};
        page->OnDefaults();
        return wxID_CANCEL;
    }));
    EXPECT_NE(savedFirst.find("<Width>155</Width>"), std::string::npos);
    EXPECT_EQ(Headings(view), headings);
    EXPECT_EQ(view->GetListCtrl()->GetColumnWidth(0), 155);
    // Defaults acts on the file at once, so Cancel drops the edits but does not bring the file
    // back.
    EXPECT_FALSE(pf::PathExists(Doc().Paths.UserColumnsFile));
    // The next saved layout brings the file back from the view.
    view->SyncColumnLayout();
    EXPECT_TRUE(pf::PathExists(Doc().Paths.UserColumnsFile));

    // OK with the second column first and the last one hidden.
    size_t definitions = 0;
    wxTEST_DIALOG(frame->RunCommand(cmd::Columns), ExpectModalRun<CQXResizePropSheet>([&](CQXResizePropSheet* sheet) {
        auto* page = FindPage<CColumnsPropertyPage>(sheet);
        if (!page) return wxID_CANCEL;
        page->GetList()->SetSelection(1);
        page->OnMove(true);
        // The last column shown goes.
        auto& defs = page->Model().Columns().Definitions;
        // Remembered to check later that hiding columns removes none of them from the file.
        definitions = defs.size();
        // The search runs from the end because definitions may be hidden already, and hiding one
        // of those would change no heading. With A, B, C shown and D hidden, C is the one to go.
        for (auto it = defs.rbegin(); it != defs.rend(); ++it)
            if ((*it)->Visible) {
                (*it)->Visible = 0;
                break;
            }
        return wxID_OK;
    }));
    std::vector<std::string> expected = headings;
    // The move up puts the second heading first and the hidden one falls off the end: A, B, C
    // becomes B, A in both views.
    std::swap(expected[0], expected[1]);
    expected.pop_back();
    EXPECT_EQ(Headings(view), expected);
    EXPECT_EQ(Headings(other), expected);

    // Every column hidden: no columns anywhere, the definitions still in
    // the file.
    wxTEST_DIALOG(frame->RunCommand(cmd::Columns), ExpectModalRun<CQXResizePropSheet>([&](CQXResizePropSheet* sheet) {
        if (auto* page = FindPage<CColumnsPropertyPage>(sheet)) page->OnCheckAll(false);
        return wxID_OK;
    }));
    EXPECT_TRUE(Headings(view).empty());
    EXPECT_TRUE(Headings(other).empty());
    // Without headings the views cannot show whether the definitions survived, so a fresh manager
    // reads them from the file.
    CFileListColumnManager stored;
    stored.SetFiles(Doc().Paths.UserColumnsFile, Doc().Paths.DefaultColumnsFile);
    stored.Load();
    EXPECT_EQ(stored.Definitions.size(), definitions);
    for (const auto& d : stored.Definitions) EXPECT_EQ(d->Visible, 0) << d->Text;
    // The views still draw and act without columns.
    view->ReloadList(true);
    PumpUi();
}

// Drags the header's divider with real pointer input and follows the new width to the other view
// and to the user's file.
TEST_F(FileListSheetsTest, ADraggedColumnWidthReachesEveryView) {
    CDesignView* other = tabs->GetDesignView(1) == view ? tabs->GetDesignView(0) : tabs->GetDesignView(1);
    wxListCtrl* list = view->GetListCtrl();
    wxWindow* header = nullptr;
    // The generic list control draws its titles in a child window of this name, and the pointer
    // positions must be in that window's coordinates.
    for (wxWindow* child : list->GetChildren())
        if (child->GetName() == "wxlistctrlcolumntitles") header = child;
    ASSERT_TRUE(header);
    const int width = list->GetColumnWidth(0);
    const int y = header->GetClientSize().y / 2;
    wxUIActionSimulator sim;
    // One pixel inside the right edge of the first column, where the header takes a press as a
    // grab of the divider.
    sim.MouseMove(header->ClientToScreen(wxPoint(width - 1, y)));
    PumpUi();
    sim.MouseDown();
    PumpUi();
    // The pointer moves in steps with the events pumped between, so the header sees a drag and not
    // one jump. From a width of 100 it goes from 99 to 159.
    for (int dx = 10; dx <= 60; dx += 10) {
        sim.MouseMove(header->ClientToScreen(wxPoint(width - 1 + dx, y)));
        PumpUi();
    }
    sim.MouseUp();
    // The header resizes the column while it is dragged; the other view
    // follows only once the drag has ended.
    ASSERT_TRUE(WaitFor([&] {
        const int now = list->GetColumnWidth(0);
        // The drag covers 60 pixels and only more than 30 is asked for, as the exact result is the
        // header's to decide. What must match exactly is the other view.
        return now > width + 30 && other->GetListCtrl()->GetColumnWidth(0) == now;
    })) << list->GetColumnWidth(0) << " " << other->GetListCtrl()->GetColumnWidth(0);
    const int dragged = list->GetColumnWidth(0);
    CFileListColumnManager stored;
    stored.SetFiles(Doc().Paths.UserColumnsFile, Doc().Paths.DefaultColumnsFile);
    stored.Load();
    ASSERT_FALSE(stored.Definitions.empty());
    EXPECT_EQ(stored.Definitions[0]->Width, dragged);
}

// ---- Filters ----------------------------------------------------------------------

TEST_F(FileListSheetsTest, TheFilterDialogGreysTheCriteriaForTheEmptyRules) {
    // Names the help topic for this test, so that the request made by the Help button can be
    // compared with its display text.
    ScopedHelpTopics topics({"FILTER_PROPERTIES"});
    auto* dlg = new CFilterPropertiesDlg(frame);
    dlg->Name = "Docs";
    // Positions in the two boxes: 4 is "File Extension" and 8 is "Matches Pattern", as the checks
    // after Show confirm.
    dlg->PropertyIndex = 4;
    dlg->RuleIndex = 8;
    dlg->Criteria = "*.txt";
    dlg->Show();
    PumpUi();
    EXPECT_EQ(dlg->GetNameEdit()->GetValue(), "Docs");
    EXPECT_EQ(dlg->GetPropertyBox()->GetStringSelection(), "File Extension");
    EXPECT_EQ(dlg->GetRuleBox()->GetStringSelection(), "Matches Pattern");
    EXPECT_TRUE(dlg->GetCriteriaEdit()->IsEnabled());
    Shot(dlg, "filter-properties");
    // A selection set from code sends no event, so the choice event that makes the dialog grey or
    // enable the criteria is sent by hand.
    auto choose = [&](const char* rule) {
        dlg->GetRuleBox()->SetStringSelection(rule);
        wxCommandEvent e(wxEVT_CHOICE, CFilterPropertiesDlg::IDC_RULE);
        e.SetEventObject(dlg->GetRuleBox());
        dlg->GetRuleBox()->GetEventHandler()->ProcessEvent(e);
    };
    for (const char* rule : {"Is Empty", "Is Not Empty"}) {
        choose(rule);
        EXPECT_FALSE(dlg->GetCriteriaEdit()->IsEnabled()) << rule;
        EXPECT_FALSE(dlg->GetCriteriaLabel()->IsEnabled()) << rule;
    }
    choose("Matches Pattern");
    EXPECT_TRUE(dlg->GetCriteriaEdit()->IsEnabled());
    // Greying keeps the text, so passing through the empty rules and back loses nothing the user
    // typed.
    EXPECT_EQ(dlg->GetCriteriaEdit()->GetValue(), "*.txt");
    // Nothing is checked: empty texts are taken as they are.
    dlg->GetNameEdit()->Clear();
    dlg->TakeData();
    EXPECT_EQ(dlg->Name, "");
    // The rule was changed three times and ends where it began, so the index read back is 8 again.
    EXPECT_EQ(dlg->RuleIndex, 8);
    wxCommandEvent help(wxEVT_BUTTON, wxID_HELP);
    dlg->GetEventHandler()->ProcessEvent(help);
    ASSERT_EQ(rec.helpRequests.size(), 1u);
    EXPECT_EQ(rec.helpRequests[0].displayText, ScopedHelpTopics::DisplayTextOf("FILTER_PROPERTIES"));
    // The dialog was shown without a modal loop, so nothing else in the test ends it.
    dlg->Destroy();
}

// Puts two known filters in place of the document's own and hosts the page on the document's list,
// so edits show in Doc().Filters at once, without an OK.
class FilterPageTest : public FileListSheetsTest {
protected:
    void SetUp() override {
        FileListSheetsTest::SetUp();
        // The list is replaced before the page is built, so the page's rows start out as these
        // two.
        Doc().Filters.RemoveAll();
        Doc().Filters.AddFilter("Libraries", CKLNFilesFilter::kPropExtension, CKLNFilesFilter::kRuleEqual, "dll");
        Doc().Filters.AddFilter("Missing", CKLNFilesFilter::kPropStatus, CKLNFilesFilter::kRuleEqual, "Missing");
        hosted = new CQXResizePropSheet("Filters Manager", frame);
        page = Host(new CFilterManagerPage(hosted->GetBookCtrl(), &Doc().Filters), "Filters");
        list = page->GetList();
    }
    bool On(int id) const { return page->GetButton(id)->IsEnabled(); }
    void Select(std::initializer_list<int> rows) {
        // The list allows several selected rows, so the old ones are cleared first; otherwise the
        // cases would add up.
        for (long r = 0; r < list->GetItemCount(); ++r) list->SetItemState(r, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        for (int r : rows) list->SetItemState(r, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        page->UpdateButtons();
    }
    // Joins a row's cells with bars so that all columns are compared in one string, such as
    // "Libraries|File Extension|Equal To|dll".
    std::string Row(long row) const {
        std::string out;
        for (int c = 0; c < list->GetColumnCount(); ++c) out += (c ? "|" : "") + list->GetItemText(row, c).utf8_string();
        return out;
    }
    CFilterManagerPage* page = nullptr;
    CFilterListCtrl* list = nullptr;
};

TEST_F(FilterPageTest, AddEditAndRemoveThroughTheDialog) {
    using P = CFilterManagerPage;
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(Row(0), "Libraries|File Extension|Equal To|dll");
    struct Case {
        std::initializer_list<int> rows;
        bool edit, remove;
    };
    // Edit needs exactly one selected row, Remove at least one, and Add none.
    for (const Case& c : {Case{{}, false, false}, Case{{1}, true, true}, Case{{0, 1}, false, true}}) {
        Select(c.rows);
        EXPECT_TRUE(On(P::IDC_ADD));
        EXPECT_EQ(On(P::IDC_EDIT), c.edit);
        EXPECT_EQ(On(P::IDC_REMOVE), c.remove);
    }
    Shot(hosted, "filters-page");

    // Add starts from a new filter's fields; Cancel adds nothing.
    wxTEST_DIALOG(Click(page->GetButton(P::IDC_ADD)), ExpectModalRun<CFilterPropertiesDlg>([&](CFilterPropertiesDlg* dlg) {
        EXPECT_EQ(dlg->GetNameEdit()->GetValue(), "New Filter");
        EXPECT_EQ(dlg->GetPropertyBox()->GetSelection(), CKLNFilesFilter::kPropFilename);
        EXPECT_EQ(dlg->GetRuleBox()->GetSelection(), CKLNFilesFilter::kRuleEqual);
        return wxID_CANCEL;
    }));
    EXPECT_EQ(Doc().Filters.Filters.size(), 2u);
    wxTEST_DIALOG(Click(page->GetButton(P::IDC_ADD)), ExpectModalRun<CFilterPropertiesDlg>([&](CFilterPropertiesDlg* dlg) {
        dlg->GetNameEdit()->SetValue("Big");
        dlg->GetPropertyBox()->SetSelection(CKLNFilesFilter::kPropSize);
        dlg->GetRuleBox()->SetSelection(CKLNFilesFilter::kRuleGreater);
        dlg->GetCriteriaEdit()->SetValue("1000");
        // The callback answers with an id and presses no button, so it copies the controls into
        // the dialog's fields itself before the page reads them.
        dlg->TakeData();
        return wxID_OK;
    }));
    ASSERT_EQ(Doc().Filters.Filters.size(), 3u);
    EXPECT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(Row(2), "Big|Size|Greater Than|1000");

    // A double click on a row edits it.
    Select({0});
    // The click needs a real place on the screen: 20 pixels into the first row, at half its
    // height.
    const wxRect rect = [&] {
        wxRect r;
        list->GetItemRect(0, r);
        return r;
    }();
    wxTEST_DIALOG(ClickAt(list, rect.x + 20, rect.y + rect.height / 2, true),
                  ExpectModalRun<CFilterPropertiesDlg>([&](CFilterPropertiesDlg* dlg) {
                      EXPECT_EQ(dlg->GetNameEdit()->GetValue(), "Libraries");
                      dlg->GetCriteriaEdit()->SetValue("exe");
                      dlg->TakeData();
                      return wxID_OK;
                  }));
    EXPECT_EQ(Doc().Filters.Filters[0]->Criteria, "exe");
    EXPECT_EQ(Row(0), "Libraries|File Extension|Equal To|exe");

    // Removing every filter leaves only Add.
    Select({0, 1, 2});
    Click(page->GetButton(P::IDC_REMOVE));
    EXPECT_TRUE(Doc().Filters.Filters.empty());
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_TRUE(On(P::IDC_ADD));
    EXPECT_FALSE(On(P::IDC_EDIT));
    EXPECT_FALSE(On(P::IDC_REMOVE));
}

// The sheet edits the document's list directly. Cancel therefore has to load the list from its
// file again, while OK writes the file and refills the toolbar's choice.
TEST_F(FileListSheetsTest, TheFiltersManagerSavesOnOkAndReadsBackOnCancel) {
    const std::vector<std::string> before = FilterNames();
    ASSERT_FALSE(before.empty());
    const std::string file = Doc().Filters.FileName;
    ASSERT_FALSE(file.empty());
    auto removeAll = [&](CQXResizePropSheet* sheet) {
        EXPECT_EQ(sheet->GetTitle().utf8_string(), "Filters Manager");
        EXPECT_EQ(sheet->m_nTabBitmap, 683);
        auto* page = FindPage<CFilterManagerPage>(sheet);
        EXPECT_TRUE(page);
        if (!page) return wxID_CANCEL;
        EXPECT_EQ(page->GetHelpTopic(), "FILTERS_MANAGER");
        page->GetList()->SelectAll();
        page->OnRemove();
        // The document's list is already empty while the sheet is open, so the names found after
        // Cancel can only have been read back.
        EXPECT_TRUE(Doc().Filters.Filters.empty());
        return wxID_CANCEL;
    };
    wxTEST_DIALOG(frame->RunCommand(cmd::FiltersManager), ExpectModalRun<CQXResizePropSheet>(removeAll));
    EXPECT_EQ(FilterNames(), before);

    // OK keeps a new filter in the file and in the toolbar's choice; the
    // toolbar's own button opens the same sheet.
    wxTEST_DIALOG(frame->RunCommand(cmd::EditFilters), ExpectModalRun<CQXResizePropSheet>([&](CQXResizePropSheet* sheet) {
        auto* page = FindPage<CFilterManagerPage>(sheet);
        if (!page) return wxID_CANCEL;
        CKLNFilesFilter big("Big files", CKLNFilesFilter::kPropSize, CKLNFilesFilter::kRuleGreater, "1000");
        page->GetList()->EditRows([&](CListRows&) { page->GetList()->FilterModel().AddFilter(big); });
        return wxID_OK;
    }));
    EXPECT_EQ(FilterNames().back(), "Big files");
    // A separate list loaded from the file shows what was written, apart from what the document
    // holds in memory.
    CFilterList stored;
    ASSERT_TRUE(stored.LoadFromFile(file));
    ASSERT_FALSE(stored.Filters.empty());
    EXPECT_EQ(stored.Filters.back()->Name, "Big files");
    wxChoice* choice = frame->GetFilterCombo();
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->GetCount(), stored.Filters.size());
    EXPECT_EQ(choice->GetString(choice->GetCount() - 1), "Big files");
    EXPECT_TRUE(rec.prompts.empty());
}

// Runs from the document's current filter to the toolbar's choice and back: first a name that no
// filter has, then a pick by the user that must reach the document, the settings and the rows.
TEST_F(FileListSheetsTest, TheChoiceNamesTheCurrentFilterAndTheListsFollowIt) {
    Doc().Filters.RemoveAll();
    Doc().Filters.AddFilter("Everything", CKLNFilesFilter::kPropFilename, CKLNFilesFilter::kRuleMatchPattern, "*");
    Doc().Filters.AddFilter("Text files", CKLNFilesFilter::kPropExtension, CKLNFilesFilter::kRuleEqual, "txt");
    for (const char* name : {"a.txt", "b.dll"}) {
        auto e = std::make_unique<CSetupFileData>();
        e->FileName = name;
        // The names have one letter before the dot, so the extension starts at index 2: "a.txt"
        // gives "txt".
        e->Ext = std::string(name).substr(2);
        // The files go into the version this view shows; in another one they would not change its
        // row count.
        Doc().FindVersion(view->GetVersionName())->Files.push_back(std::move(e));
    }
    // An unknown current filter: the first is chosen, and named.
    Doc().CurrentFilter = "gone";
    frame->RefreshFilterCombo();
    wxChoice* choice = frame->GetFilterCombo();
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->GetSelection(), 0);
    EXPECT_EQ(Doc().CurrentFilter, "Everything");
    Doc().FilterOn = 1;
    view->ReloadList(false);
    // The pattern "*" takes both files, so filtering is on and still hides nothing.
    EXPECT_EQ(view->GetRowCount(), 2u);

    choice->SetSelection(1);
    // The selection set above sends no event; this one carries the index and the name, as a pick
    // by the user would.
    wxCommandEvent picked(wxEVT_CHOICE, choice->GetId());
    picked.SetEventObject(choice);
    picked.SetInt(1);
    picked.SetString(choice->GetString(1));
    choice->GetEventHandler()->ProcessEvent(picked);
    EXPECT_EQ(Doc().CurrentFilter, "Text files");
    // No reload is asked for here: the handler does it, and "b.dll" drops out.
    EXPECT_EQ(view->GetRowCount(), 1u);
    EXPECT_EQ(GetSettingsStore().GetProfileString("Preferences", "CurrentFilter", ""), "Text files");
    Doc().FilterOn = 0;
}

TEST_F(FileListSheetsTest, ADamagedUserFilterFileIsReportedAndTheDefaultsServe) {
    // Path and names are copied now, because the document goes away with the session below.
    const std::string user = Doc().UserFiltersFile;
    const std::vector<std::string> defaults = FilterNames();
    ASSERT_FALSE(defaults.empty());
    // The window is closed and its events are pumped before the session object goes. From the
    // reset until Start, tabs and view point at nothing usable.
    session->Frame()->Close();
    PumpUi();
    session.reset();
    // The text breaks off inside an element, so it is not well-formed XML and cannot be loaded.
    ASSERT_TRUE(pf::WriteFileAtomic(user, "<KLNListFilters><Filter><Name>x"));
    // Only what the second start reports should count.
    rec.prompts.clear();
    Start();
    std::vector<std::string> texts;
    for (const auto& p : rec.prompts) texts.push_back(p.text);
    // The message is looked for among all prompts, so other reports at start do not disturb the
    // check.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Failed to initialize user filters: " + user), texts.end());
    EXPECT_EQ(FilterNames(), defaults);
    // The list is usable: the manager shows it and writes it back whole.
    wxTEST_DIALOG(frame->RunCommand(cmd::FiltersManager), ExpectModalRun<CQXResizePropSheet>([&](CQXResizePropSheet* sheet) {
        auto* page = FindPage<CFilterManagerPage>(sheet);
        EXPECT_TRUE(page);
        if (page) {
            EXPECT_EQ(page->GetList()->GetItemCount(), static_cast<int>(defaults.size()));
        }
        // OK saves the defaults over the damaged text, which is why the same path loads below with
        // the full number of filters.
        return wxID_OK;
    }));
    CFilterList stored;
    EXPECT_TRUE(stored.LoadFromFile(user));
    EXPECT_EQ(stored.Filters.size(), defaults.size());
}

} // namespace
