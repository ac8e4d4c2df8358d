// The file list view of a version tab in the running main window: its rows,
// colours and texts, the commands' rules as the menus see them, deleting,
// key files, sorting, the context menu and the column layout.
#include "tests/ui/DesignSessionFixture.h"
#include "tests/ui/UiTestSupport.h"

#include "controls/CommandItemIds.h"
#include "controls/ui/WorkingDialog.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "document/DesignViewModel.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "shell/AppSettings.h"
#include "shell/CommandTable.h"
#include "shell/ui/DesignApp.h"
#include "shell/ui/DesignView.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/MainTabbedView.h"

#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include <memory>
#include <string>
#include <vector>

using namespace qvtest;

namespace {

// Works on two sides that the tests compare: the list control in the window and the model behind
// it. SelectRows and SelectedRows use the window, Names reads the model's rows, and Add changes
// the document and rebuilds the list.
class DesignViewTest : public DesignSessionTest {
protected:
    void SetUp() override {
        // A fatal failure in the base only leaves the base's function. Without this wrapper the
        // next line would use a frame that may be null.
        ASSERT_NO_FATAL_FAILURE(DesignSessionTest::SetUp());
        view = frame->GetActiveDesignView();
        ASSERT_TRUE(view);
        ASSERT_TRUE(view->GetModel());
        // Drops prompts recorded during the start, so a test sees only its own.
        rec.prompts.clear();
    }
    CPatchVersion& Version() { return *Doc().FindVersion(view->GetVersionName()); }

    // An entry of the active version; the rows are built again.
    CSetupFileData& Add(const std::string& name, bool reference = false) {
        auto e = std::make_unique<CSetupFileData>();
        e->FileName = name;
        e->Source = "C:\\App";
        e->FullName = "C:\\App\\" + name;
        e->Ext = "txt";
        e->Dest = "%AppFolder%";
        e->FldRef = reference ? 1 : 0;
        // Taken before the move empties e. The entry lives on the heap, so the reference survives
        // growth of the vector and ends only when the entry itself is removed.
        CSetupFileData& ref = *e;
        Version().Files.push_back(std::move(e));
        view->ReloadList(false);
        return ref;
    }
    // Selects the rows in the window, as a click does.
    void SelectRows(const std::vector<int>& rows) {
        wxListCtrl* list = view->GetListCtrl();
        // Clears every row first, so the selection ends up as exactly the given rows, and an empty
        // list selects nothing. The mask limits the change to the selected state and leaves the
        // focus alone.
        for (long i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
        for (int r : rows) list->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    std::vector<int> SelectedRows() const {
        std::vector<int> out;
        wxListCtrl* list = view->GetListCtrl();
        // Rows come out in ascending order, so expected lists must be written that way.
        for (long i = 0; i < list->GetItemCount(); ++i)
            if (list->GetItemState(i, wxLIST_STATE_SELECTED)) out.push_back(static_cast<int>(i));
        return out;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        // Gives the order of the rows as shown, which sorting changes.
        for (const auto& row : view->GetModel()->Rows()) out.push_back(row.entry->FileName);
        return out;
    }
    // Whether the frame's menus show the command enabled.
    bool MenuEnabled(int32_t id) {
        // Sends the frame the same kind of update event that wxWidgets sends to refresh a menu
        // item, so the real rule runs without opening a menu.
        wxUpdateUIEvent update(ItemIdOfCommand(id));
        update.SetEventObject(frame);
        frame->ProcessWindowEvent(update);
        // A handler must have set the state. A command that nobody answers for counts as disabled,
        // although the event's own default may say otherwise.
        return update.GetSetEnabled() && update.GetEnabled();
    }
    // Finds a column by what row 0 shows in it, so tests don't depend on the column order. The
    // text must be the whole cell of the first row; -1 means no column has it.
    int ColumnOf(const std::string& text) {
        for (int c = 0; c < view->GetListCtrl()->GetColumnCount(); ++c)
            if (view->GetCellText(0, c) == text) return c;
        return -1;
    }

    CDesignView* view = nullptr;
};

TEST_F(DesignViewTest, RowsColoursAndLongTextsAndTheFramesModel) {
    Doc().Preferences.MissingFile = 0x0000FF;
    Doc().Preferences.KeyFile = 0xFF0000;
    CSetupFileData& missing = Add("gone.txt");
    missing.Missing = 1;
    CSetupFileData& key = Add("key.txt");
    key.Key = 1;
    const std::string longName(300, 'n');
    Add(longName);
    Add("plain.txt");
    EXPECT_EQ(view->GetRowCount(), 4u);
    EXPECT_EQ(view->GetListCtrl()->GetItemCount(), 4);

    uint32_t colour = 0;
    ASSERT_TRUE(view->GetRowColour(0, colour));
    EXPECT_EQ(colour, 0x0000FFu);
    ASSERT_TRUE(view->GetRowColour(1, colour));
    EXPECT_EQ(colour, 0xFF0000u);
    // False means that the row has no colour of its own, so the value in colour is not looked at.
    EXPECT_FALSE(view->GetRowColour(3, colour));
    // A missing key file shows as missing.
    key.Missing = 1;
    // The entry was changed in place without a reload, so the colour must come from the entry's
    // present state. It also fixes the order: missing wins over key.
    ASSERT_TRUE(view->GetRowColour(1, colour));
    EXPECT_EQ(colour, 0x0000FFu);

    const int nameColumn = ColumnOf("gone.txt");
    ASSERT_GE(nameColumn, 0);
    const std::string cut = view->GetCellText(2, nameColumn);
    // 252 characters and three dots make 255, the longest text a cell gives for this name of 300.
    EXPECT_EQ(cut, std::string(252, 'n') + "...");
    // Rows past the end and columns that are none draw nothing.
    EXPECT_EQ(view->GetCellText(9, nameColumn), "");

    EXPECT_EQ(frame->GetFileListModel(view->GetVersionName()), view->GetModel());
    EXPECT_EQ(frame->GetFileListModel("no such version"), nullptr);
}

TEST_F(DesignViewTest, CommandRulesFollowSelectionAndBuild) {
    Add("a.txt");
    Add("b.txt", true);
    struct Case {
        int32_t id;
        bool none, selected, building;
    };
    // Enabled with nothing selected, with row 0 selected, and with row 0
    // selected during a build.
    const Case cases[] = {
        {cmd::AddReference, true, true, false},  {cmd::Delete, false, true, false},
        {cmd::FileProperties, false, true, false}, {cmd::SelectAll, true, true, false},
        {cmd::SelectInverse, true, true, false}, {cmd::OpenSelectedFile, false, true, true},
        {cmd::SetKeyfile, false, true, false},   {cmd::ClearKeyfile, false, false, false},
        {cmd::CalculateCrc, true, true, false},  {cmd::Copy, false, true, false},
        {cmd::Cut, false, true, false},
    };
    // Row 0 is a plain file that is not yet a key file, which is why ClearKeyfile is off in every
    // column. Opening the selected file is the only command here that stays on during a build.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SelectRows({});
        EXPECT_EQ(MenuEnabled(c.id), c.none);
        SelectRows({0});
        EXPECT_EQ(MenuEnabled(c.id), c.selected);
        // Setting the flag is enough to make the rules see a build; none is run. It goes back to 0
        // before the next case, which expects an idle document.
        Doc().IsBuilding.store(1);
        EXPECT_EQ(MenuEnabled(c.id), c.building);
        Doc().IsBuilding.store(0);
    }
    // Key files are the files' only: a reference alone offers neither.
    SelectRows({1});
    EXPECT_FALSE(MenuEnabled(cmd::SetKeyfile));
    EXPECT_FALSE(MenuEnabled(cmd::ClearKeyfile));
    SelectRows({0});
    frame->RunCommand(cmd::SetKeyfile);
    EXPECT_EQ(Version().Files[0]->Key, 1);
    // Once the file is a key file the two commands swap: clearing is offered and setting is not.
    EXPECT_TRUE(MenuEnabled(cmd::ClearKeyfile));
    EXPECT_FALSE(MenuEnabled(cmd::SetKeyfile));
    // The row keeps its selection through the command.
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0}));
}

TEST_F(DesignViewTest, KeyfileOnReferencesChangesNothing) {
    Add("r1", true);
    Add("r2", true);
    // Adding entries is only set-up. With the flag cleared here, a changed document at the end
    // could only come from the command.
    Doc().SetModifiedFlag(false);
    SelectRows({0, 1});
    // Goes straight to the view, because the menu rule doesn't offer this command for references.
    // The command itself must skip them too.
    view->RunCommand(cmd::SetKeyfile);
    EXPECT_EQ(Version().Files[0]->Key, 0);
    EXPECT_EQ(Version().Files[1]->Key, 0);
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(DesignViewTest, DeleteAtTheEndAndInTheMiddle) {
    for (const char* n : {"a", "b", "c", "d", "e"}) Add(n);
    // The last two: the new last row is selected.
    SelectRows({3, 4});
    frame->RunCommand(cmd::Delete);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
    // Rows 3 and 4 are gone and three rows are left, so index 3 no longer exists and the selection
    // falls back to 2.
    EXPECT_EQ(SelectedRows(), (std::vector<int>{2}));
    EXPECT_EQ(Version().Files.size(), 3u);
    EXPECT_TRUE(Doc().IsModified());
    // From the middle: the row that moved up is selected.
    SelectRows({1});
    frame->RunCommand(cmd::Delete);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));
    // Removing "b" at index 1 moves "c" up into its place, so the index stays and the entry under
    // it changes.
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));
    // Select All, Select Inverse through the frame.
    frame->RunCommand(cmd::SelectAll);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0, 1}));
    SelectRows({0});
    frame->RunCommand(cmd::SelectInverse);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1}));
}

// The model's selection reaches the window and comes back unchanged
// whichever state most rows have, and a removal takes exactly the
// selected rows' entries, in one go or scattered.
TEST_F(DesignViewTest, SelectionsOfEveryShareRoundTripAndRemoveTheirRows) {
    const std::vector<std::string> all = {"a", "b", "c", "d", "e", "f", "g"};
    struct Case {
        const char* name;
        std::vector<int> rows;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"none", {}, all},
        {"one", {3}, {"a", "b", "c", "e", "f", "g"}},
        {"scattered", {0, 2, 6}, {"b", "d", "e", "f"}},
        {"all but one", {0, 1, 2, 3, 5, 6}, {"e"}},
        {"all", {0, 1, 2, 3, 4, 5, 6}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the same seven entries, since the one before ended by
        // deleting some.
        Version().Files.clear();
        for (const std::string& n : all) Add(n);
        CDesignViewModel& model = *view->GetModel();
        model.DeselectAll();
        for (int r : c.rows) model.Select(r, true);
        // The focus goes to the last selected row, or to -1 when there is none, so the check below
        // can tell that focus travels as well as selection.
        model.SetFocus(c.rows.empty() ? -1 : c.rows.back());
        view->PushRows();
        EXPECT_EQ(SelectedRows(), c.rows);
        EXPECT_EQ(view->GetListCtrl()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED),
                  c.rows.empty() ? -1L : static_cast<long>(c.rows.back()));
        // Read back from the window, as every command does first.
        model.SelectInverse();
        view->PullSelection();
        EXPECT_EQ(model.GetSelectedRows(), c.rows);
        // With nothing selected the command must leave all seven entries in place.
        frame->RunCommand(cmd::Delete);
        EXPECT_EQ(Names(), c.left);
        // Rows and document are checked apart: a row could vanish from the list while its entry
        // stayed in the version. Nothing is sorted here, so both have the same order.
        std::vector<std::string> files;
        for (const auto& f : Version().Files) files.push_back(f->FileName);
        EXPECT_EQ(files, c.left);
    }
    // The window's own Select All and none come into the model.
    for (const std::string& n : all) Add(n);
    // Item -1 addresses all rows in one call, so the change doesn't arrive row by row as it does
    // in SelectRows.
    view->GetListCtrl()->SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    view->PullSelection();
    EXPECT_EQ(view->GetModel()->GetSelectedCount(), 7);
    view->GetListCtrl()->SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    view->PullSelection();
    EXPECT_EQ(view->GetModel()->GetSelectedCount(), 0);
}

TEST_F(DesignViewTest, AColumnClickedTwiceSortsBothWays) {
    for (const char* n : {"b.txt", "c.txt", "a.txt"}) Add(n);
    // Looked up before sorting, while "b.txt" is still in row 0 where ColumnOf searches.
    const int column = ColumnOf("b.txt");
    ASSERT_GE(column, 0);
    SelectRows({1});  // c.txt
    view->SortByColumn(column);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    // The selection goes with its entry.
    EXPECT_EQ(SelectedRows(), (std::vector<int>{2}));
    // The same column again turns the order round. The selected c.txt moves from row 2 to row 0,
    // and the selection must follow the entry, not the index.
    view->SortByColumn(column);
    EXPECT_EQ(Names(), (std::vector<std::string>{"c.txt", "b.txt", "a.txt"}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0}));
}

TEST_F(DesignViewTest, ContextMenuItemsAndTheirRules) {
    Add("a.txt");
    SelectRows({});
    std::vector<std::pair<int, bool>> items;
    // Takes each item's command and state while the menu exists, as plain values that can be
    // compared after it is gone. Separators carry no command and are left out.
    view->m_popupMenu = [&](wxMenu& menu) {
        for (wxMenuItem* item : menu.GetMenuItems())
            if (!item->IsSeparator()) items.emplace_back(CommandOfItemId(item->GetId()), item->IsEnabled());
    };
    wxContextMenuEvent event(wxEVT_CONTEXT_MENU, view->GetListCtrl()->GetId());
    // The event starts at the list, as a right click there would, and can travel up to the window
    // that handles it.
    event.SetEventObject(view->GetListCtrl());
    view->GetListCtrl()->ProcessWindowEvent(event);
    // The state of Paste is not set up by this test, so the recorded one is taken as expected and
    // only its presence and place count. The size check keeps index 4 in range; a shorter menu
    // still fails the comparison. With no row selected, only the two adding commands must be on.
    const std::vector<std::pair<int, bool>> expected = {
        {cmd::Undo, false},         {cmd::Redo, false},          {cmd::Cut, false},
        {cmd::Copy, false},         {cmd::Paste, items.size() > 4 && items[4].second},
        {cmd::Delete, false},       {cmd::AddFiles, true},       {cmd::AddReference, true},
        {cmd::OpenSelectedFile, false}, {cmd::FileProperties, false},
    };
    EXPECT_EQ(items, expected);
}

TEST_F(DesignViewTest, AWidthChangeReachesEveryViewAndIsSaved) {
    CMainTabbedView* tabs = frame->GetTabbedView();
    // A second view is needed to see the width arrive somewhere other than where it was set.
    ASSERT_GE(tabs->GetTabCount(), 2);
    CDesignView* other = tabs->GetDesignView(1);
    ASSERT_NE(other, view);
    view->GetListCtrl()->SetColumnWidth(0, 222);
    // Setting a width from code is not a drag of the column header, so the layout is passed on by
    // an explicit call.
    view->SyncColumnLayout();
    EXPECT_EQ(other->GetListCtrl()->GetColumnWidth(0), 222);
    EXPECT_TRUE(qv::platform::PathExists(Doc().Paths.UserColumnsFile));
}

TEST_F(DesignViewTest, AddingFilesProgressShowsOnTheVersionsView) {
    frame->ShowAddingFilesProgress("no such version", true);
    // An unknown version name must be ignored and not fall back to the active view.
    EXPECT_EQ(view->GetWorkingDialog(), nullptr);
    frame->ShowAddingFilesProgress(view->GetVersionName(), true);
    CWorkingDialog* working = view->GetWorkingDialog();
    ASSERT_TRUE(working);
    EXPECT_TRUE(working->IsShown());
    EXPECT_EQ(working->GetTextControl()->GetLabel().utf8_string(), "Adding files to project...");
    // Compares addresses: the window has to point at this model's own flag, since a copy of its
    // value would never reach the model.
    EXPECT_EQ(working->m_pCancelFlag, &view->GetModel()->CancelFlag());
    // A second show keeps the one window.
    frame->ShowAddingFilesProgress(view->GetVersionName(), true);
    EXPECT_EQ(view->GetWorkingDialog(), working);
    frame->ShowAddingFilesProgress(view->GetVersionName(), false);
    EXPECT_EQ(view->GetWorkingDialog(), nullptr);
}

}  // namespace
