// The language combo box, the list-type screen pages with their item
// dialogs and the form-type screen pages, each in a sheet over a fixture
// screen of two languages, with recorded prompts and pickers.
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/DialogDriving.h"
#include "tests/ui/TwoLanguageDocFixture.h"

#include "tests/ui/GtkAccess.h"

#include "controls/ui/ImageButton.h"
#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/UiEvents.h"
#include "designer/ui/ListItemDialogs.h"
#include "designer/ui/ScreenFormPages.h"
#include "designer/ui/ScreenListPages.h"
#include "designer/ui/ScreensManagerPage.h"
#include "designer/ScreenGallery.h"
#include "controls/ui/DragReorderListCtrl.h"
#include "scripting/ui/GlobalIncludesScriptFilesPage.h"
#include "document/DesignDoc.h"
#include "platform/Process.h"
#include "screens/KLNCtrlBase.h"
#include "screens/KLNMessageID.h"
#include "screens/KLNScreenBase.h"
#include "screens/KLNScreenRadioButtons.h"
#include "settings/ui/LanguageComboBox.h"
#include "settings/ui/NewThemeNameDlg.h"
#include "designer/ui/ScreenPropsStyle.h"
#include "shell/ui/DesignDialogServices.h"
#include "controls/ui/DialogServices.h"
#include "controls/ui/UiApplication.h"
#include "screens/StyleData.h"
#include "screens/ui/ScreenPreviewCtrl.h"
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/propgridpagestate.h>
#include <wx/radiobut.h>
#include "settings/ui/ImagePreviewFileDlg.h"
#include "core/ImageObject.h"
#include "core/SettingsStore.h"

#include <algorithm>
#include "tests/document/DocumentTestSupport.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

#include <fstream>
#include <map>
#include <tuple>
#include <unistd.h>

using namespace qv::platform;
using namespace qvtest;

namespace {

// SetValue sends a text event, as real typing does, so the handlers of the page or dialog run.
// Where a test calls ChangeValue instead, no event goes out and the text is only seen when
// something later reads the field.
void Type(wxTextCtrl* edit, const std::string& text) {
    edit->SetValue(wxString::FromUTF8(text));
}

// GoogleTest builds a new fixture for each test, so each starts with an empty sheet and no screen.
// A test calls MakeScreen first and then hosts pages that take the raw pointers screen.get() and
// doc.get(). The screen and the document must therefore outlive the sheet.
class ScreenPagesTest : public TwoLanguageDocTest {
protected:
    // The order matters. The sheet goes first, and PumpUi lets its pending deletion run while the
    // screen its pages point at still exists. Only then are the screen and the document let go. A
    // test that destroys the sheet itself must set the pointer to null or to a new sheet, or it
    // would be destroyed twice.
    void TearDown() override {
        if (sheet) sheet->Destroy();
        PumpUi();
        screen.reset();
        TwoLanguageDocTest::TearDown();
    }
    // A further call frees the former screen, so a sheet with a page on that screen has to be
    // destroyed and pumped away before it. The languages the screen was created with are dropped,
    // leaving those that AddLanguageFiles puts in.
    void MakeScreen(uint32_t type) {
        screen = CreateScreenByType(type);
        screen->Languages.clear();
        AddLanguageFiles(*screen);
    }
    // The page is laid out and visible on return, which the tests with real clicks, keys and
    // screenshots rely on. The wait is checked with EXPECT because ASSERT can only be used in a
    // function that returns void.
    template <class Page>
    Page* Host(Page* page, const char* title) {
        sheet->AddSheetPage(page, title);
        sheet->LayoutSheet();
        sheet->Show();
        EXPECT_TRUE(WaitFor([&] { return sheet->IsShownOnScreen(); }));
        PumpUi();
        return page;
    }
    // The Style page of a type-100 screen, with the project's theme
    // overridden or not, in the sheet.
    CScreenPropsStyle* HostStylePage(bool overrideTheme) {
        MakeScreen(100);
        screen->OverrideProjTheme = overrideTheme ? 1 : 0;
        // The page gets pointers into the screen itself and not a copy. A test can thus change
        // screen->StyleData behind the page and then report the change, or read what the page
        // wrote from the screen.
        auto* page = new CScreenPropsStyle(sheet->GetBookCtrl(), doc.get());
        page->m_pStyleData = &screen->StyleData;
        page->m_pScreen = screen.get();
        return Host(page, "Style");
    }
    // This hides the base's version of the same name, which also takes a screen. The call has to
    // be qualified, since an unqualified one would find only this two-argument form.
    std::string TextIn(int32_t primary, const std::string& id) const {
        return TwoLanguageDocTest::TextIn(screen.get(), primary, id);
    }
    std::vector<std::string> PromptTexts() const { return folders.PromptTexts(); }

    std::unique_ptr<CKLNScreenBase> screen;
    // The sheet is created with the fixture and has no parent window, so nothing else destroys it.
    // Tests that need several sheets in a row destroy this one and assign a new one.
    CQXResizePropSheet* sheet = new CQXResizePropSheet("Screen Properties", nullptr);
};

} // namespace

// ---- The language combo box ------------------------------------------------------

TEST_F(ScreenPagesTest, LanguageComboSelectsTheCurrentLanguageAndTellsItsParent) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Combo", wxPoint(50, 50), wxSize(300, 120));
    auto* panel = new wxPanel(frame);
    std::vector<std::pair<uint32_t, std::string>> told;
    // Both messages carry a pointer to a language in the WParam, or null for none, and 0 in the
    // LParam. The message number is captured by value because the loop variable changes with each
    // pass, while the record is shared by reference.
    for (uint32_t m : {CLanguageComboBox::kMsgLanguageChanged, CLanguageComboBox::kMsgLanguageDropDown})
        BindWindowMessage(panel, m, [&told, m](CWindowMessageEvent& e) {
            auto* l = reinterpret_cast<const CKLNLanguageMap*>(e.GetWParam());
            told.emplace_back(m, l ? l->Name : "(none)");
            EXPECT_EQ(e.GetLParam(), 0);
        });
    // No current language yet: the default one.
    auto* first = new CLanguageComboBox(panel, 1276, doc.get());
    EXPECT_EQ(first->GetCount(), 2u);
    EXPECT_EQ(first->GetStringSelection(), "English");
    // The second language current: it is selected, not the default.
    doc->CurrentLanguage = *doc->ProjectLanguages[1];
    auto* second = new CLanguageComboBox(panel, 1277, doc.get(), wxPoint(0, 40));
    EXPECT_EQ(second->GetStringSelection(), "German");
    frame->Show();
    ASSERT_TRUE(WaitFor([&] { return frame->IsShownOnScreen(); }));

    // The drop-down message (1048) comes before the change message (1047), so the parent hears of
    // the old language while it is still selected. It says English although the document's current
    // language was set to German above: the name comes from the combo's own selection. Only the
    // choice then makes the document follow.
    ChooseLanguage(first, 1);
    EXPECT_EQ(told, (std::vector<std::pair<uint32_t, std::string>>{{1048, "English"}, {1047, "German"}}));
    EXPECT_EQ(doc->CurrentLanguage.Name, "German");
    EXPECT_EQ(doc->CurrentLanguage.Primary, kGerman);

    // The real drop-down tells the parent as well.
    told.clear();
    // The list is opened for real here, and the message may arrive through the event loop, hence
    // the wait. The selection is still German from the step before.
    first->Popup();
    EXPECT_TRUE(WaitFor([&] { return !told.empty(); }));
    first->Dismiss();
    PumpUi();
    // A failed EXPECT does not stop the test, and front() on an empty vector is undefined, so the
    // content is checked only when something arrived.
    if (!told.empty()) {
        EXPECT_EQ(told.front(), (std::pair<uint32_t, std::string>{1048, "German"}));
    }
    // The handlers bound to the panel refer to the local record, so the windows are destroyed and
    // pumped away before it goes out of scope.
    frame->Destroy();
    PumpUi();
}

// ---- List pages ----------------------------------------------------------------------

class ListPageTest : public ScreenPagesTest {
protected:
    // The screen type is taken from the table of the page's kind, so the screen always has the
    // sort of items that the page edits.
    void Open(ListPageKind kind) {
        MakeScreen(GetListPageTable(kind).ScreenType);
        page = Host(new CScreenListPage(sheet->GetBookCtrl(), kind, screen.get(), doc.get()), "Settings");
        list = page->GetList();
    }
    // Selection and focus are first cleared on every row, so the result does not depend on what
    // was selected before. Select({0, 1}, 0) leaves rows 0 and 1 selected with the focus on row 0;
    // a negative focus sets none. The buttons are then updated by hand, so that their enabled
    // state can be checked at once.
    void Select(std::initializer_list<int> rows, int focus = -1) {
        for (long r = 0; r < list->GetItemCount(); ++r)
            list->SetItemState(r, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        for (int r : rows) list->SetItemState(r, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        if (focus >= 0) list->SetItemState(focus, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
        page->UpdateListButtons();
    }
    std::vector<std::string> Ids() const {
        std::vector<std::string> out;
        for (long r = 0; r < list->GetItemCount(); ++r) out.push_back(list->GetItemText(r, 0).utf8_string());
        return out;
    }
    // Column 1 holds the text in the language chosen in the page's own combo box, so the result
    // changes with that combo while Ids() stays the same.
    std::vector<std::string> Labels() const {
        std::vector<std::string> out;
        for (long r = 0; r < list->GetItemCount(); ++r) out.push_back(list->GetItemText(r, 1).utf8_string());
        return out;
    }
    // What the screen shows once the page is saved.
    std::vector<int32_t> ScreenOrder() {
        // LeavePage writes the rows to the screen, and a second model then loads them from there.
        // The result is thus what was really stored and not the page's own state. Items count from
        // 0: CTRL_BUTTON_01 and CTRL_BUTTON_03 in that order give {0, 2}.
        EXPECT_TRUE(page->LeavePage());
        CScreenListPageModel fresh(page->Model().Table().Kind, screen.get(), nullptr);
        fresh.Load();
        std::vector<int32_t> items;
        for (int32_t r = 0; r < fresh.GetRowCount(); ++r) items.push_back(fresh.GetRecordItem(r));
        return items;
    }
    // Adds one item through its dialog: the label typed in English, the
    // dialog switched to German, the German label typed, then OK.
    void AddItem(const std::string& english, const std::string& german, int answer = wxID_OK) {
        // The German field is read before anything is typed into it, which tells whether the
        // item's message already existed. The returned value stands for the button that closes the
        // dialog, so the saving is done here by hand, and a save that is refused is turned into
        // Cancel.
        ExpectModalRun<CListItemDlg> run([&](CListItemDlg* dlg) {
            Type(dlg->GetTextEdit(0), english);
            ChooseLanguage(dlg->GetLanguageCombo(), 1);
            germanShown = dlg->GetTextEdit(0)->GetValue().utf8_string();
            Type(dlg->GetTextEdit(0), german);
            if (answer == wxID_OK && !dlg->SaveDialog()) return static_cast<int>(wxID_CANCEL);
            return answer;
        });
        wxTEST_DIALOG(page->RunCommand(CScreenListPage::ID_ADD), run);
        // The dialog was left on German, and a choice of language also changes the document's
        // current one. Going back to English here means that Labels() reads the English texts
        // after each added item and the next dialog starts in English.
        ChooseLanguage(page->GetLanguageCombo(), 0);
    }
    bool On(int id) const { return page->GetButton(id)->IsEnabled(); }

    CScreenListPage* page = nullptr;
    CScreenItemListView* list = nullptr;
    std::string germanShown;  // what the dialog showed in German before typing
};

// With no widths kept, the columns show their headings and texts whole and
// fill the rows' width, also once the sheet is made wider; widths that are
// kept are taken as they are.
TEST_F(ListPageTest, WithoutKeptWidthsTheColumnsShowTheirTextsWholeAndFillTheList) {
    const ListPageTable& table = GetListPageTable(ListPageKind::CheckBoxes);
    CSettingsStore& store = GetSettingsStore();
    // Widths kept in the settings would be taken as they are and hide the fitting, so the key of
    // every column is deleted before the page opens.
    for (const ListPageColumn& c : table.Columns) store.DeleteProfileKey(table.WidthSection, c.Name);
    Open(ListPageKind::CheckBoxes);
    AddItem("Install the help", "Hilfe installieren");
    PumpUi();
    // The same check runs after opening and after widening. Each column must hold its heading and
    // each of its cells, and the columns together must fill the rows' area.
    const auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        int total = 0;
        for (int c = 0; c < list->GetColumnCount(); ++c) {
            const int width = list->GetColumnWidth(c);
            total += width;
            // A cell draws margins of 8 each side of its text.
            EXPECT_GE(width, list->GetTextExtent(ToWxHost(table.Columns[static_cast<size_t>(c)].Name)).x + 16) << c;
            for (long r = 0; r < list->GetItemCount(); ++r)
                EXPECT_GE(width, list->GetTextExtent(list->GetItemText(r, c)).x + 16) << c << " " << r;
        }
        // The rows' area is the list's tallest child, below its header.
        int rows = 0, tallest = 0;
        for (wxWindow* child : list->GetChildren())
            if (child->GetSize().y > tallest) {
                tallest = child->GetSize().y;
                rows = child->GetClientSize().x;
            }
        // The sum may not exceed the visible width, or the list would have to scroll sideways, and
        // it may fall short by 2 pixels at most. With a rows' area of 600, totals from 598 to 600
        // pass.
        EXPECT_LE(total, rows);
        EXPECT_GE(total, rows - 2);
    };
    check("opened");
    sheet->SetSize(sheet->GetSize() + wxSize(200, 0));
    PumpUi();
    check("widened");
    Shot(sheet, "check_boxes_fitted");
    // Kept widths are the user's.
    sheet->Destroy();
    // The null pointer keeps TearDown from destroying the sheet twice if the test ends here. The
    // new width is written only after the old sheet is gone, so nothing the old page does while
    // closing can replace the 90.
    sheet = nullptr;
    PumpUi();
    store.WriteProfileInt(table.WidthSection, "ID", 90);
    sheet = new CQXResizePropSheet("Screen Properties", nullptr);
    Open(ListPageKind::CheckBoxes);
    PumpUi();
    EXPECT_EQ(list->GetColumnWidth(0), 90);
}

TEST_F(ListPageTest, AddKeepsTheTextsOfBothLanguagesAndCancelledPropertiesRestoreThem) {
    Open(ListPageKind::CheckBoxes);
    EXPECT_EQ(list->GetColumnCount(), 3);
    EXPECT_FALSE(page->Model().CanUndoPage());
    AddItem("Install help", "Hilfe installieren");
    // A new item's message does not exist yet: its ID is shown.
    EXPECT_EQ(germanShown, "IDS_CTRL_CHECK_BOX_01");
    AddItem("Desktop icon", "Desktopsymbol");
    Shot(sheet, "check_boxes_page");
    EXPECT_EQ(Ids(), (std::vector<std::string>{"CTRL_CHECK_BOX_01", "CTRL_CHECK_BOX_02"}));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Install help", "Desktop icon"}));
    EXPECT_EQ(TextIn(kEnglish, "IDS_CTRL_CHECK_BOX_01"), "Install help");
    EXPECT_EQ(TextIn(kGerman, "IDS_CTRL_CHECK_BOX_01"), "Hilfe installieren");
    EXPECT_EQ(ScreenOrder(), (std::vector<int32_t>{0, 1}));

    // Properties: typed in both languages, then cancelled.
    Select({1}, 1);
    // Both languages are given a changed text and are then left by a switch of language before the
    // dialog is cancelled. Cancel therefore has to bring back two texts, and not only the one
    // shown in the field at the end.
    ExpectModalRun<CListItemDlg> cancel([&](CListItemDlg* dlg) {
        Type(dlg->GetTextEdit(0), "Changed");
        ChooseLanguage(dlg->GetLanguageCombo(), 1);
        EXPECT_EQ(dlg->GetTextEdit(0)->GetValue(), "Desktopsymbol");
        Type(dlg->GetTextEdit(0), "Geaendert");
        ChooseLanguage(dlg->GetLanguageCombo(), 0);
        return static_cast<int>(wxID_CANCEL);
    });
    wxTEST_DIALOG(page->RunCommand(CScreenListPage::ID_PROPERTIES), cancel);
    EXPECT_EQ(TextIn(kEnglish, "IDS_CTRL_CHECK_BOX_02"), "Desktop icon");
    EXPECT_EQ(TextIn(kGerman, "IDS_CTRL_CHECK_BOX_02"), "Desktopsymbol");

    // The page's own combo: German shown in the Label column.
    ChooseLanguage(page->GetLanguageCombo(), 1);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Hilfe installieren", "Desktopsymbol"}));
}

// The steps build on each other: each expects the rows, the clipboard and the undo history that
// the step before left. A step put in between changes the numbers expected further down.
TEST_F(ListPageTest, RemoveMoveCutCopyPasteUndoAndRedo) {
    Open(ListPageKind::Buttons);
    for (const char* t : {"One", "Two", "Three"}) AddItem(t, std::string(t) + " de");
    EXPECT_EQ(Ids(), (std::vector<std::string>{"CTRL_BUTTON_01", "CTRL_BUTTON_02", "CTRL_BUTTON_03"}));

    // Remove the second: the row now at its place becomes selected.
    Select({1}, 1);
    // The items that stay keep their numbers. After item 1 is removed, the screen holds items 0
    // and 2 and does not renumber the last one, which leaves number 1 free for the next item
    // added.
    EXPECT_TRUE(page->RunCommand(CScreenListPage::ID_REMOVE));
    EXPECT_EQ(Ids(), (std::vector<std::string>{"CTRL_BUTTON_01", "CTRL_BUTTON_03"}));
    EXPECT_EQ(ScreenOrder(), (std::vector<int32_t>{0, 2}));
    // Adding again takes the smallest free number, at the end.
    AddItem("Again", "Wieder");
    // The removed item's texts stayed in the messages.
    EXPECT_EQ(germanShown, "Two de");
    EXPECT_EQ(Ids(), (std::vector<std::string>{"CTRL_BUTTON_01", "CTRL_BUTTON_03", "CTRL_BUTTON_02"}));

    // Move the last up: the screen's order follows on saving.
    Select({2}, 2);
    EXPECT_TRUE(On(CScreenListPage::IDC_UP));
    EXPECT_FALSE(On(CScreenListPage::IDC_DOWN));
    // The rows stand for items 0, 2 and 1, since the item added again went to the end. Moving the
    // last row up gives 0, 1, 2, which the screen takes over when ScreenOrder saves the page.
    EXPECT_TRUE(page->RunCommand(CScreenListPage::ID_MOVE_UP));
    EXPECT_EQ(ScreenOrder(), (std::vector<int32_t>{0, 1, 2}));

    // Copy the first two: the clipboard holds the buttons' XML with the
    // languages, as another program reads it.
    Select({0, 1}, 0);
    EXPECT_TRUE(page->RunCommand(CScreenListPage::ID_COPY));
    const std::string xml = ReadClipboardElsewhere();
    EXPECT_NE(xml.find("<KLN7_CB_BUTTONS>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<ButtonText>"), std::string::npos);
    EXPECT_NE(xml.find("Again"), std::string::npos);
    // Paste with six at most: three shown, two pasted with free numbers
    // and the copied texts in both languages.
    Select({}, -1);
    EXPECT_TRUE(page->RunCommand(CScreenListPage::ID_PASTE));
    // The copies come from items 0 and 1, "One" and "Again". Numbers 0 to 2 are in use, so the
    // copies take 3 and 4 and become CTRL_BUTTON_04 and CTRL_BUTTON_05, in the order in which they
    // were copied.
    EXPECT_EQ(Ids(), (std::vector<std::string>{"CTRL_BUTTON_01", "CTRL_BUTTON_02", "CTRL_BUTTON_03", "CTRL_BUTTON_04",
                                               "CTRL_BUTTON_05"}));
    EXPECT_EQ(TextIn(kEnglish, "IDS_CTRL_BUTTON_05"), "Again");
    EXPECT_EQ(TextIn(kGerman, "IDS_CTRL_BUTTON_04"), "One de");
    EXPECT_EQ(ScreenOrder(), (std::vector<int32_t>{0, 1, 2, 3, 4}));

    // Cut the last: gone from the rows, back by Undo, gone again by Redo.
    Select({4}, 4);
    EXPECT_TRUE(page->RunCommand(CScreenListPage::ID_CUT));
    EXPECT_EQ(Ids().size(), 4u);
    EXPECT_NE(ReadClipboardElsewhere().find("<KLN7_CB_BUTTONS>"), std::string::npos);
    EXPECT_TRUE(page->RunCommand(CScreenListPage::ID_UNDO));
    EXPECT_EQ(Ids().size(), 5u);
    EXPECT_EQ(ScreenOrder(), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // Redo removes the fifth item again, and the screen's order confirms it. No undone step is
    // left after that, so a second Redo returns false and changes nothing.
    EXPECT_TRUE(page->RunCommand(CScreenListPage::ID_REDO));
    EXPECT_EQ(ScreenOrder(), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_FALSE(page->RunCommand(CScreenListPage::ID_REDO));

    // Paste on another kind's page is disabled: the roots differ.
    auto boxes = CreateScreenByType(GetListPageTable(ListPageKind::CheckBoxes).ScreenType);
    // This page is never added to the sheet; only its model is asked. It points at the local
    // screen, so it is destroyed and pumped away before that screen goes out of scope.
    auto* other = new CScreenListPage(sheet->GetBookCtrl(), ListPageKind::CheckBoxes, boxes.get(), doc.get());
    // CanAdd being true rules out a full page as the reason for the refused paste. The first page
    // can still paste the same clipboard, so the content itself is usable.
    EXPECT_TRUE(other->Model().CanAdd());
    EXPECT_FALSE(other->Model().CanPaste());
    EXPECT_TRUE(page->Model().CanPaste());
    other->Destroy();
    PumpUi();
}

TEST_F(ListPageTest, ColumnsOutOfRangeAreRefusedWithTheRangePrompt) {
    Open(ListPageKind::CheckBoxes);
    wxTextCtrl* cols = page->GetField(CScreenListPage::IDC_COLS);
    ASSERT_NE(cols, nullptr);
    // 0 and 5 lie just outside the range of 1 to 4 on either side. The recorded prompts are
    // cleared in each pass, since they would otherwise pile up and the comparison with a single
    // text would fail.
    for (const char* typed : {"0", "5"}) {
        rec.prompts.clear();
        cols->ChangeValue(typed);
        EXPECT_FALSE(page->LeavePage()) << typed;
        EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"Please enter an integer between 1 and 4."}));
    }
    rec.prompts.clear();
    // Text that is no number gets a prompt of its own without the range. The valid 3 at the end
    // shows that an earlier refusal does not keep the page from being left.
    cols->ChangeValue("x");
    EXPECT_FALSE(page->LeavePage());
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"Please enter an integer."}));
    cols->ChangeValue("3");
    EXPECT_TRUE(page->LeavePage());
}

TEST_F(ListPageTest, DefaultSelectionFollowsRemovals) {
    Open(ListPageKind::RadioButtons);
    for (const char* t : {"A", "B", "C"}) AddItem(t, t);
    wxChoice* def = page->GetDefaultSelection();
    ASSERT_NE(def, nullptr);
    // The choice holds NONE and one entry for each of the three radio buttons, so an item's entry
    // is its row plus one: item 1 is at index 2.
    ASSERT_EQ(def->GetCount(), 4u);
    EXPECT_EQ(def->GetString(0), "NONE");
    // Choose item 1's entry as the default.
    def->SetSelection(2);
    // SetSelection sends no event, so the one a user's choice would cause is sent by hand. Without
    // it the page would not hear of the new default.
    wxCommandEvent e(wxEVT_CHOICE, def->GetId());
    e.SetInt(2);
    def->GetEventHandler()->ProcessEvent(e);
    EXPECT_TRUE(page->LeavePage());
    // The screen does not store the index in the choice but a number of its own: 605 for item 1,
    // and -99 for NONE as seen further down.
    EXPECT_EQ(dynamic_cast<CKLNScreenRadioButtons&>(*screen).DefaultSelection, 605);
    // Removing another keeps it; removing it selects NONE.
    Select({0}, 0);
    page->RunCommand(CScreenListPage::ID_REMOVE);
    EXPECT_EQ(def->GetStringSelection(), "CTRL_RADIO_BUTTON_02");
    // Row 0 now shows CTRL_RADIO_BUTTON_02, because the row above it was removed. This second
    // removal therefore hits the default itself, which leaves NONE and the third button's entry in
    // the choice.
    Select({0}, 0);
    page->RunCommand(CScreenListPage::ID_REMOVE);
    EXPECT_EQ(def->GetStringSelection(), "NONE");
    EXPECT_EQ(def->GetCount(), 2u);
    EXPECT_TRUE(page->LeavePage());
    EXPECT_EQ(dynamic_cast<CKLNScreenRadioButtons&>(*screen).DefaultSelection, -99);
    // The radio page's buttons have no captions.
    EXPECT_EQ(page->GetButton(CScreenListPage::IDC_ADD)->GetLabel(), "");
    Shot(sheet, "radio_buttons_page");
}

TEST_F(ListPageTest, EditFieldDialogKeepsItsDependentStatesAndChecksTheWidth) {
    MakeScreen(120);
    EditFieldItemDlg dlg(nullptr, screen.get(), 0, doc.get());
    // The values are set before the dialog is initialised, as its fields and their enabled states
    // are made from them. A width of 0 is outside the range of 1 to 4, and with input style 1 both
    // the mask and the button text are greyed.
    dlg.Values().Columns = 0;
    dlg.Values().InputStyle = 1;
    // The first save at opening shows the range prompt for width 0.
    dlg.InitDialogOnce();
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"Please enter an integer between 1 and 4."}));
    auto* mask = dlg.GetTextEdit(3);
    auto* buttonText = dlg.GetTextEdit(2);
    EXPECT_FALSE(mask->IsEnabled());
    EXPECT_FALSE(buttonText->IsEnabled());
    dlg.Show();
    PumpUi();
    Shot(&dlg, "edit_field_dialog");
    dlg.Hide();
}

// ---- Form pages ----------------------------------------------------------------------

TEST_F(ScreenPagesTest, AttributesPageRefusesAnotherScreensIdAndGreysTheHeading) {
    MakeScreen(100);
    screen->Name = "Welcome";
    // The list of names contains the screen's own name as well as the other screen's. Only the
    // other one counts as taken.
    const std::vector<std::string> names{"Welcome", "Licence"};
    auto* page = new CScreenFormPage(sheet->GetBookCtrl(), ScreenFormKind::AttributesNav, screen.get(), doc.get());
    page->SetNames(&names);
    Host(page, "Attributes");
    Shot(sheet, "attributes_page");
    auto* id = dynamic_cast<wxTextCtrl*>(page->FindWindow(attributes_fields::kScreenId));
    ASSERT_NE(id, nullptr);
    id->ChangeValue("Licence");
    // A refused ID leaves the screen as it was: its name is still "Welcome" afterwards, and the
    // user's text is not taken over.
    EXPECT_FALSE(page->LeavePage());
    EXPECT_EQ(PromptTexts(), (std::vector<std::string>{"That Screen ID is already in use."}));
    EXPECT_EQ(screen->Name, "Welcome");
    // Only the case of the first letter differs from the other screen's ID and the page accepts
    // it, so IDs are compared with regard to case.
    id->ChangeValue("licence");
    EXPECT_TRUE(page->LeavePage());
    EXPECT_EQ(screen->Name, "licence");

    // The second button of the banner group. SetValue sends no event, so the click's event is sent
    // by hand. The page then greys the heading and writes the style to the screen at once, without
    // waiting for LeavePage.
    auto* side = dynamic_cast<wxRadioButton*>(page->FindWindow(attributes_fields::kBanner + 1));
    side->SetValue(true);
    wxCommandEvent e(wxEVT_RADIOBUTTON, side->GetId());
    side->GetEventHandler()->ProcessEvent(e);
    EXPECT_FALSE(page->FindWindow(attributes_fields::kHeading)->IsEnabled());
    EXPECT_EQ(screen->BannerStyle, 1);
}

TEST_F(ScreenPagesTest, LicenceImportOfAnOversizedFileGivesTheSizeMessage) {
    MakeScreen(125);
    auto* page = Host(new CScreenPropsLicenseAgreement(sheet->GetBookCtrl(), screen.get(), doc.get()), "Settings");
    Shot(sheet, "licence_page");
    const std::string big = folders.tmp.hostPath("big.txt");
    // The size is 10 x 1024 x 1024 plus one byte. The stream is a temporary, so the file is
    // written out and closed at the end of this statement, before the import looks at it.
    std::ofstream(big, std::ios::binary) << std::string(10485761, 'a');
    PickerAnswer answer;
    answer.cancelled = false;
    // The file was written through its host path, while the picker answers with the Windows form
    // of the same path. The error text must quote the latter.
    answer.path = folders.tmp.winPath("big.txt");
    rec.pickerAnswers = {answer};
    auto* body = dynamic_cast<wxTextCtrl*>(page->FindWindow(1084));
    // Text put in beforehand shows that a refused import leaves the field alone instead of
    // emptying it.
    body->ChangeValue("kept");
    rec.prompts.clear();
    page->OnImport();
    // ASSERT is used because the lines below index the first prompt, which must exist for that.
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].text, "Error: The specified file: '" + answer.path + "' is to large to read.");
    EXPECT_EQ(rec.prompts[0].caption, "Error");
    EXPECT_EQ(body->GetValue(), "kept");
    ASSERT_EQ(rec.pickers.size(), 1u);
    // rfind with position 0 can only match at the very start, so this checks that the filter
    // begins with these words.
    EXPECT_EQ(rec.pickers[0].filter.rfind("Text Files", 0), 0u);
}

TEST_F(ScreenPagesTest, TextTypedInOneLanguageStaysWhenAnotherIsChosen) {
    struct Case {
        ScreenFormKind kind;
        uint32_t type;
        int field;
        std::string id;
    };
    // Each row gives a page kind, a screen type to open it on, the window ID of a text field and
    // the ID of the message which that field edits.
    const Case cases[] = {
        {ScreenFormKind::ListBox, 160, 1795, "IDS_CTRL_LISTBOX"},
        {ScreenFormKind::StaticText, 100, 2201, "IDS_CTRL_STATICTEXT_BODY"},
        {ScreenFormKind::ScrollingText, 105, 1084, "IDS_CTRL_SCROLLTEXT_BODY"},
        {ScreenFormKind::ScrollingTextProgress, 155, 1672, "IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS"},
        {ScreenFormKind::ProgressBars, 130, 1742, "IDS_CTRL_STATICTEXT_LABEL_01"},
        {ScreenFormKind::AttributesProgress, 130, attributes_fields::kTitle, "IDS_WINDOW_TITLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        MakeScreen(c.type);
        // An empty current language makes the page's combo fall back to the default, English,
        // whatever the pass before left in the document.
        doc->CurrentLanguage = CKLNLanguageMap();
        auto* page = new CScreenFormPage(sheet->GetBookCtrl(), c.kind, screen.get(), doc.get());
        Host(page, "Settings");
        auto* edit = dynamic_cast<wxTextCtrl*>(page->FindWindow(c.field));
        ASSERT_NE(edit, nullptr);
        edit->SetValue("first line\nsecond");
        ChooseLanguage(page->GetLanguageCombo(), 1);
        // German has no message for this field yet, so the message's ID is shown in its place, as
        // in the item dialogs.
        EXPECT_EQ(edit->GetValue().utf8_string(), c.id);
        edit->SetValue("zweite");
        ChooseLanguage(page->GetLanguageCombo(), 0);
        EXPECT_EQ(edit->GetValue(), "first line\nsecond");
        // The control works with plain line feeds, while the message is stored with a carriage
        // return before each. The text is converted on saving and converted back when English is
        // shown again.
        EXPECT_EQ(TextIn(kEnglish, c.id), "first line\r\nsecond");
        EXPECT_EQ(TextIn(kGerman, c.id), "zweite");
        if (c.kind == ScreenFormKind::ProgressBars) Shot(sheet, "progress_bars_page");
        if (c.kind == ScreenFormKind::ListBox) Shot(sheet, "list_box_page");
        // The page points at the current screen, which the next pass replaces in MakeScreen. The
        // sheet has to be gone before that.
        sheet->Destroy();
        PumpUi();
        sheet = new CQXResizePropSheet("Screen Properties", nullptr);
    }
}

TEST_F(ScreenPagesTest, EveryPageAndDialogOpensAndCloses) {
    const std::pair<ScreenFormKind, uint32_t> forms[] = {
        {ScreenFormKind::License, 125},       {ScreenFormKind::ListBox, 160},
        {ScreenFormKind::AttributesNav, 170}, {ScreenFormKind::AttributesProgress, 155},
        {ScreenFormKind::StaticText, 100},    {ScreenFormKind::ScrollingText, 105},
        {ScreenFormKind::ScrollingTextProgress, 155}, {ScreenFormKind::ProgressBars, 130},
    };
    // Keeps the screens of the pages alive while the sheet exists. The sheet is destroyed and
    // pumped away further down, before this vector goes out of scope.
    std::vector<std::unique_ptr<CKLNScreenBase>> screens;
    for (const auto& [kind, type] : forms) {
        screens.push_back(CreateScreenByType(type));
        sheet->AddSheetPage(new CScreenFormPage(sheet->GetBookCtrl(), kind, screens.back().get(), doc.get()), "Form");
    }
    for (ListPageKind kind : {ListPageKind::Buttons, ListPageKind::CheckBoxes, ListPageKind::ComboBoxes,
                              ListPageKind::EditFields, ListPageKind::RadioButtons}) {
        screens.push_back(CreateScreenByType(GetListPageTable(kind).ScreenType));
        sheet->AddSheetPage(new CScreenListPage(sheet->GetBookCtrl(), kind, screens.back().get(), doc.get()), "List");
    }
    // Pages without a screen change nothing and do not fail.
    sheet->AddSheetPage(new CScreenFormPage(sheet->GetBookCtrl(), ScreenFormKind::ProgressBars, nullptr, doc.get()), "None");
    sheet->AddSheetPage(new CScreenListPage(sheet->GetBookCtrl(), ListPageKind::Buttons, nullptr, doc.get()), "None");
    sheet->LayoutSheet();
    sheet->Show();
    EXPECT_TRUE(WaitFor([&] { return sheet->IsShownOnScreen(); }));
    // The sheet holds 15 pages here: eight forms, five lists and the two without a screen. Each is
    // made active in turn, so that the code that runs on showing a page runs for each of them.
    for (size_t i = 0; i < sheet->GetBookCtrl()->GetPageCount(); ++i) {
        EXPECT_TRUE(sheet->SetActivePage(static_cast<int>(i))) << i;
        PumpUi();
    }
    sheet->Destroy();
    sheet = nullptr;
    PumpUi();
    for (ListPageKind kind : {ListPageKind::Buttons, ListPageKind::CheckBoxes, ListPageKind::ComboBoxes,
                              ListPageKind::EditFields, ListPageKind::RadioButtons}) {
        auto s = CreateScreenByType(GetListPageTable(kind).ScreenType);
        auto* dlg = new CListItemDlg(nullptr, kind, s.get(), 0, doc.get());
        // A width inside the allowed range. With 0, the edit field dialog would show its range
        // prompt already while opening.
        dlg->Values().Columns = 1;
        dlg->InitDialogOnce();
        dlg->Show();
        PumpUi();
        if (kind == ListPageKind::ComboBoxes) Shot(dlg, "combo_box_dialog");
        // The screen s belongs to this pass only, so the dialog that points at it is destroyed and
        // pumped away before the pass ends.
        dlg->Destroy();
        PumpUi();
    }
}

// ---- New theme name ------------------------------------------------------------------

TEST_F(ScreenPagesTest, NewThemeNameRefusesTakenNamesAndForbiddenCharacters) {
    // Each folder holds one theme the other lacks, so a check that looked into only one of them
    // would accept "Ocean" or "Forest".
    ASSERT_TRUE(doctest::MakeHostDirs(folders.tmp.hostPath("themes/Ocean")));
    ASSERT_TRUE(doctest::MakeHostDirs(folders.tmp.hostPath("shared/Forest")));
    struct Case {
        std::string name;
        std::string prompt;  // empty: accepted
    };
    const std::string taken = "A theme with that name already exists. Choose a unique theme name.";
    const Case cases[] = {
        {"Ocean", taken},  // only in the program's folder
        {"Forest", taken},  // only in the all-users folder
        {"", taken},        // the folder itself
        {"Sea:Side", "Theme name cannot contain characters: \\/:*?\"<>|"},
        {"Sunset", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.prompts.clear();
        // A new dialog for each case, so Name starts out empty. It is filled only when CheckOK
        // accepts the name, and a refusal leaves it empty.
        CNewThemeNameDlg dlg(nullptr, folders.tmp.winPath("themes"), folders.tmp.winPath("shared"));
        dlg.InitDialogOnce();
        dlg.GetNameEdit()->ChangeValue(wxString::FromUTF8(c.name));
        EXPECT_EQ(dlg.CheckOK(), c.prompt.empty());
        if (c.prompt.empty()) {
            EXPECT_TRUE(rec.prompts.empty());
            EXPECT_EQ(dlg.Name, c.name);
        } else {
            EXPECT_EQ(PromptTexts(), (std::vector<std::string>{c.prompt}));
            EXPECT_EQ(dlg.Name, "");
        }
    }
    CNewThemeNameDlg shown(nullptr, folders.tmp.winPath("themes"), folders.tmp.winPath("shared"));
    shown.InitDialogOnce();
    shown.Show();
    PumpUi();
    Shot(&shown, "new_theme_name");
}

// ---- Image preview -------------------------------------------------------------------

TEST(ImagePreviewFit, FitsLargePicturesAndKeepsSmallOnes) {
    struct Case {
        int w, h, fw, fh;
        int shownW, shownH, scale;
    };
    const Case cases[] = {
        {1000, 500, 200, 150, 200, 100, 20},  // the smaller of 20 and 30
        {100, 80, 200, 150, 100, 80, 0},      // smaller than the frame: its own size
        {200, 150, 200, 150, 200, 150, 0},    // exactly the frame
        {0, 500, 200, 150, 0, 500, 0},        // a side of 0 is never scaled
        {100000, 10, 200, 150, 100000, 10, 0},  // a scale below 1 leaves the size
    };
    for (const Case& c : cases) {
        const PreviewFit fit = FitPreview(c.w, c.h, c.fw, c.fh);
        EXPECT_EQ(fit.width, c.shownW) << c.w << "x" << c.h;
        EXPECT_EQ(fit.height, c.shownH) << c.w << "x" << c.h;
        EXPECT_EQ(fit.scale, c.scale) << c.w << "x" << c.h;
    }
    // Half of the free room goes before the picture on each axis: 10 + (200 - 100) / 2 = 60 and 20
    // + (150 - 80) / 2 = 55.
    EXPECT_EQ(CentrePreview(wxRect(10, 20, 200, 150), wxSize(100, 80)), wxPoint(60, 55));
    EXPECT_EQ(ColorDepthText(24), "24 bit (16M Colors)");
    EXPECT_EQ(ColorDepthText(1), "1 bit (Monochrome)");
    EXPECT_EQ(ColorDepthText(12), "Unknown");
    // The toolkit's form has no spaces after the semicolons and no closing pair of bars, so both
    // are taken out. The descriptions stay as they are, "(*.*)" included.
    EXPECT_EQ(CImagePreviewFileDlg::ToWxWildcard("All Graphic Files|*.bmp; *.png|All Files (*.*)|*.*||"),
              "All Graphic Files|*.bmp;*.png|All Files (*.*)|*.*");
}

TEST_F(ScreenPagesTest, ImagePreviewShowsTheSelectedPictureAndKeepsShowPreview) {
    CImageObject picture;
    ASSERT_EQ(picture.Create(400, 100, 24), 0u);
    // Fills the pixels with a known grey, so the saved picture does not depend on what the new
    // buffer happens to hold.
    std::fill(picture.GetBits(), picture.GetBits() + picture.GetBufferSize(), 0x80);
    const std::string path = folders.tmp.winPath("wide.bmp");
    ASSERT_EQ(picture.SaveFile(path), 0u);
    // The panel takes its first state from this setting, so it is written before the panel is
    // created.
    GetSettingsStore().WriteProfileInt("Prefs", "ShowImagePreview", 1);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Preview", wxPoint(50, 50), wxSize(360, 200));
    auto* panel = new CImagePreviewPanel(frame);
    frame->Show();
    ASSERT_TRUE(WaitFor([&] { return frame->IsShownOnScreen(); }));
    EXPECT_TRUE(panel->IsShowingPreview());
    panel->PreviewFile(path);
    EXPECT_TRUE(panel->HasPicture());
    EXPECT_EQ(panel->GetWidthText(), "Width: 400");
    EXPECT_EQ(panel->GetHeightText(), "Height: 100");
    EXPECT_EQ(panel->GetDepthText(), "24 bit (16M Colors)");
    const wxSize shown = panel->GetDisplayedSize();
    const wxSize room = panel->FindWindow(CImagePreviewPanel::IDC_FRAME)->GetClientSize();
    // The picture is wider than the frame, so it must have been scaled down: it has to fit the
    // room, with one pixel of slack, and be narrower than its own 400.
    EXPECT_LE(shown.x, room.x + 1);
    EXPECT_LT(shown.x, 400);
    Shot(frame, "image_preview");

    // A file that is no picture: the bare labels.
    panel->PreviewFile(folders.tmp.winPath("none.bmp"));
    EXPECT_FALSE(panel->HasPicture());
    EXPECT_EQ(panel->GetWidthText(), "Width:");
    EXPECT_EQ(panel->GetDepthText(), "");

    // Unchecked at closing: the next panel opens hidden.
    panel->GetShowBox()->SetValue(false);
    panel->UpdateVisibility();
    EXPECT_FALSE(panel->FindWindow(CImagePreviewPanel::IDC_FRAME)->IsShown());
    frame->Destroy();
    PumpUi();
    // The setting is written when the panel goes away, so it is read only after the frame is
    // destroyed and pumped. The default of 1 means that a missing key would fail the check and not
    // pass as 0.
    EXPECT_EQ(GetSettingsStore().GetProfileInt("Prefs", "ShowImagePreview", 1), 0);
    auto* again = new wxFrame(nullptr, wxID_ANY, "Preview");
    auto* hidden = new CImagePreviewPanel(again);
    EXPECT_FALSE(hidden->IsShowingPreview());
    again->Destroy();
    PumpUi();
    // Puts the setting back, so the hidden state does not stay in the store for whatever reads it
    // next.
    GetSettingsStore().WriteProfileInt("Prefs", "ShowImagePreview", 1);
}

// The real file dialog: a file chosen in the toolkit's chooser shows in the
// panel under it, and choosing another replaces it.
TEST_F(ScreenPagesTest, ImagePreviewFollowsTheSelectionInTheFileDialog) {
    for (auto [name, w, h] : {std::tuple<const char*, uint32_t, uint32_t>{"wide.bmp", 400, 100}, {"tall.bmp", 30, 60}}) {
        CImageObject picture;
        ASSERT_EQ(picture.Create(w, h, 24), 0u);
        std::fill(picture.GetBits(), picture.GetBits() + picture.GetBufferSize(), 0x40);
        ASSERT_EQ(picture.SaveFile(folders.tmp.winPath(name)), 0u);
    }
    GetSettingsStore().WriteProfileInt("Prefs", "ShowImagePreview", 1);
    // The chooser's functions are fetched by name at run time. They act on the GTK widget behind
    // the dialog, so the file is chosen in the real chooser and the panel has to follow by itself.
    static const auto selectFile = GtkCall<int (*)(void*, const char*)>("gtk_file_chooser_select_filename");
    static const auto setFolder = GtkCall<int (*)(void*, const char*)>("gtk_file_chooser_set_current_folder");
    ASSERT_TRUE(selectFile && setFolder);
    CImagePreviewFileDlg dlg(nullptr, true, std::string(), std::string(), "Bitmaps (*.bmp)|*.bmp||", "Pick");
    std::vector<std::string> seen;
    // ShowModal blocks until the dialog ends, so the steps in the first function run while it is
    // open, and the second one opens it. The first has to finish with EndModal, whose value is
    // then the result.
    const int result = WhileModal(
        [&] {
            auto* panel = dynamic_cast<CImagePreviewPanel*>(dlg.GetExtraControl());
            ASSERT_TRUE(panel);
            setFolder(dlg.GetHandle(), folders.tmp.hostPath("").c_str());
            PumpUi();
            for (const char* name : {"wide.bmp", "tall.bmp"}) {
                const std::string host = folders.tmp.hostPath(name);
                // The chooser lists the folder a moment after it is set.
                WaitFor([&] {
                    // The selection is repeated on every try, since a file the chooser has not
                    // listed yet cannot be selected. The wait ends when the width text differs
                    // from the last one seen, which works because the two pictures have different
                    // widths, 400 and 30.
                    selectFile(dlg.GetHandle(), host.c_str());
                    PumpUi();
                    return panel->HasPicture() && panel->GetWidthText() != (seen.empty() ? "" : seen.back());
                });
                seen.push_back(panel->GetWidthText());
                if (seen.size() == 1) Shot(&dlg, "image_preview_dialog");
            }
            dlg.EndModal(wxID_CANCEL);
        },
        [&] { return dlg.ShowModal(); });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(seen, (std::vector<std::string>{"Width: 400", "Width: 30"}));
}

// ---- The style page ------------------------------------------------------------------

TEST_F(ScreenPagesTest, StyleGridIsGreyWithoutTheOverrideAndTheThumbnailFollowsEdits) {
    // Without the override the grid is disabled and its items are also marked read-only. Item 38
    // still shows its text, put together from the four offsets below it.
    auto* page = HostStylePage(false);
    EXPECT_FALSE(page->GetGrid()->IsEnabled());
    EXPECT_TRUE(page->GetItem(51)->HasFlag(wxPG_PROP_READONLY));
    EXPECT_EQ(page->GetItem(38)->GetValueAsString(), "15, 15, 15, 15");

    // The override on: the grid edits, colours only with custom colours.
    page->GetOverrideBox()->SetValue(true);
    page->ApplyOverrideState();
    EXPECT_EQ(screen->OverrideProjTheme, 1);
    EXPECT_TRUE(page->GetGrid()->IsEnabled());
    EXPECT_FALSE(page->GetItem(51)->HasFlag(wxPG_PROP_READONLY));
    EXPECT_TRUE(page->GetItem(2)->HasFlag(wxPG_PROP_READONLY));
    // The style is changed directly and the page is then told which item changed, which stands for
    // an edit in the grid. Item 2 is a colour and stays read-only until custom colours are on,
    // even with the override set.
    screen->StyleData.CstClrs = 1;
    page->OnItemChanged(CStylePageModel::kUseCustomColors);
    EXPECT_FALSE(page->GetItem(2)->HasFlag(wxPG_PROP_READONLY));

    // An edit renders the thumbnail afresh.
    ASSERT_TRUE(WaitFor([&] { return page->GetPreview()->RenderCount() > 0; }));
    const int before = page->GetPreview()->RenderCount();
    // Item 39 is the left offset, the first of the four that make up item 38. Changing it to 20
    // must also renew the text of its parent, from "15, 15, 15, 15" to "20, 15, 15, 15".
    screen->StyleData.AreaOffsets[1].L = 20;
    page->OnItemChanged(39);
    EXPECT_EQ(page->GetItem(38)->GetValueAsString(), "20, 15, 15, 15");
    EXPECT_TRUE(WaitFor([&] { return page->GetPreview()->RenderCount() > before; }));
    Shot(sheet, "style_page");
}

namespace {

// What the grid itself counts as the room a column needs for every text of
// its items, indents included.
struct ColumnFit : wxPropertyGridPageState {
    // The grid's own measuring method is not public. A derived class may name it, and the
    // resulting pointer has the base's type, so it can be called on the grid's state, which is no
    // ColumnFit. The last argument includes the items nested below the root.
    static int Of(wxPropertyGrid* grid, unsigned column) {
        using Fit = int (wxPropertyGridPageState::*)(const wxPGProperty*, unsigned int, bool) const;
        const Fit fit = &ColumnFit::GetColumnFitWidth;
        return (grid->GetState()->*fit)(grid->GetRoot(), column, true);
    }
};

} // namespace

// In the sheet's own size every caption of the grid shows whole, the deepest
// ("Controls Disabled Text", "Top Banner Subheading") too, and the colour
// values keep their room.
TEST_F(ScreenPagesTest, StyleGridShowsEveryCaptionWholeAtTheSheetsOwnSize) {
    auto* page = HostStylePage(true);
    wxPropertyGrid* grid = page->GetGrid();
    // The splitter's position counts from the grid's left edge, so the margin is taken off to get
    // the width that the captions really have.
    const int labels = grid->GetSplitterPosition() - grid->GetMarginWidth();
    EXPECT_GE(labels, ColumnFit::Of(grid, 0));
    // The value column must hold a colour written as text, plus two row heights of extra room.
    EXPECT_GE(grid->GetState()->GetColumnWidth(1), grid->GetTextExtent("#D4D0C8").x + 2 * grid->GetRowHeight());
    // Turning the override off and on again keeps the column.
    const int splitter = grid->GetSplitterPosition();
    page->GetOverrideBox()->SetValue(false);
    page->ApplyOverrideState();
    page->GetOverrideBox()->SetValue(true);
    page->ApplyOverrideState();
    EXPECT_EQ(grid->GetSplitterPosition(), splitter);
    Shot(sheet, "style_page_captions");
}

TEST_F(ScreenPagesTest, EditThemeStyleThroughTheProgramsDialogServices) {
    // The application's services are replaced for this test only. They are taken out again at the
    // end, so that later tests do not reach these dialogs.
    CUiApplication::Get()->SetDialogServices(std::make_unique<CDesignDialogServices>());
    CStyleData style;
    style.ScreenW = 500;
    // Cancel comes first, so the check that the width is still 500 also proves that the OK pass
    // starts from an unchanged style. The edit to 640 must reach the caller's style only with OK.
    for (int answer : {wxID_CANCEL, wxID_OK}) {
        ExpectModalRun<CQXResizePropSheet> run([&](CQXResizePropSheet* themeSheet) {
            EXPECT_EQ(themeSheet->GetTitle(), "Theme Properties");
            auto* page = dynamic_cast<CScreenPropsStyle*>(themeSheet->GetBookCtrl()->GetPage(0));
            // EXPECT and a return are used because the function returns a value, which ASSERT does
            // not allow. A missing page thus ends the dialog as cancelled instead of going on with
            // a null pointer.
            EXPECT_NE(page, nullptr);
            if (!page) return static_cast<int>(wxID_CANCEL);
            // The page is filled and activated by hand before its grid is used. A theme has no
            // project theme to override, so the grid is enabled from the start and the override
            // box is hidden.
            page->OnFillPage();
            page->OnSetActive();
            EXPECT_TRUE(page->GetGrid()->IsEnabled());
            EXPECT_FALSE(page->GetOverrideBox()->IsShown());
            *page->Model()->IntField(51) = 640;
            page->OnItemChanged(51);
            return answer;
        });
        bool ok = false;
        wxTEST_DIALOG(ok = CUiApplication::Get()->GetDialogServices().EditThemeStyle(nullptr, style, "C:\\Themes\\Sea"),
                      run);
        EXPECT_EQ(ok, answer == wxID_OK);
        EXPECT_EQ(style.ScreenW, answer == wxID_OK ? 640 : 500);
    }
    CUiApplication::Get()->SetDialogServices(nullptr);
}

TEST_F(ScreenPagesTest, SaveAsThemeReportsSuccessAndTheFailedCopy) {
    auto* page = HostStylePage(true);
    struct Case {
        std::string name;
        std::string image;   // the body picture of the style
        std::string prompt;  // what the user is told; starts with
        bool saved;
    };
    // The second case names a body picture that was never created, so copying it into the theme's
    // folder fails. The prompt must then name the file, and the theme must not turn up in the
    // document's list.
    const Case cases[] = {
        {"Dusk", "", "Theme added successfully.", true},
        {"Dawn", folders.tmp.winPath("missing.bmp"), "Failed to save theme: Failed to copy file: " +
                                                         folders.tmp.winPath("missing.bmp"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec.prompts.clear();
        screen->StyleData.BDIMG = c.image;
        ExpectModalRun<CNewThemeNameDlg> name([&](CNewThemeNameDlg* dlg) {
            dlg->GetNameEdit()->ChangeValue(wxString::FromUTF8(c.name));
            return static_cast<int>(dlg->CheckOK() ? wxID_OK : wxID_CANCEL);
        });
        wxTEST_DIALOG(page->OnSaveAsTheme(), name);
        const std::vector<std::string> told = PromptTexts();
        ASSERT_EQ(told.size(), 1u);
        // Only the start of the prompt is compared, as more text may follow the file's path.
        EXPECT_EQ(told[0].rfind(c.prompt, 0), 0u) << told[0];
        EXPECT_EQ(doc->Themes.FindTheme(c.name) != nullptr, c.saved);
    }
    // Cancelled: nothing is saved, nothing said.
    rec.prompts.clear();
    ExpectModalRun<CNewThemeNameDlg> cancel([](CNewThemeNameDlg*) { return static_cast<int>(wxID_CANCEL); });
    wxTEST_DIALOG(page->OnSaveAsTheme(), cancel);
    EXPECT_TRUE(rec.prompts.empty());
}

TEST_F(ScreenPagesTest, BrowseTakesThePickedFileAndF1ShowsThePagesTopic) {
    MakeScreen(125);
    auto* page = Host(new CScreenFormPage(sheet->GetBookCtrl(), ScreenFormKind::License, screen.get(), doc.get()),
                      "Settings");
    auto* path = dynamic_cast<wxTextCtrl*>(page->FindWindow(1545));
    ASSERT_NE(path, nullptr);
    path->ChangeValue("C:\\Texts\\old.txt");
    // Cancelled: the path stays; picked: the path is the file.
    rec.pickerAnswers = {PickerAnswer(true), PickerAnswer(false, "C:\\Licences\\eula.rtf")};
    page->OnBrowse();
    EXPECT_EQ(path->GetValue(), "C:\\Texts\\old.txt");
    page->OnBrowse();
    EXPECT_EQ(path->GetValue(), "C:\\Licences\\eula.rtf");
    ASSERT_EQ(rec.pickers.size(), 2u);
    // The picker opens in the folder of the path already in the field, here the part of
    // "C:\\Texts\\old.txt" before the file name.
    EXPECT_EQ(rec.pickers[0].initialFolder, "C:\\Texts");
    EXPECT_TRUE(rec.pickers[0].mustExist);

    // F1 typed in the page shows its topic.
    ScopedHelpTopics help({"LICENSE_AGREEMENT_PROPERTIES"});
    // The simulated key goes to whichever window has the keyboard focus, so the field is focused
    // first. F1 then has to find its way from the field to the page's topic.
    FocusForKeys(path);
    wxUIActionSimulator sim;
    sim.Char(WXK_F1);
    ASSERT_TRUE(WaitFor([&] { return !rec.helpRequests.empty(); }));
    EXPECT_EQ(rec.helpRequests.size(), 1u);
    EXPECT_EQ(rec.helpRequests[0].displayText, ScopedHelpTopics::DisplayTextOf("LICENSE_AGREEMENT_PROPERTIES"));
}

// Each list page's menu, opened by a real right click on its first row,
// shows the page's items, and Select All chosen there by its mnemonic
// selects every row.
TEST_F(ListPageTest, EachListPagesRightClickShowsItsMenuAndItsChoiceRuns) {
    using Labels = std::vector<std::string>;
    const Labels general = {"Undo", "Redo", "-", "Cut", "Copy", "Paste", "Select All", "Deselect All", "-",
                            "Add...", "Remove", "-", "Move Up", "Move Down", "-", "Properties"};
    const Labels manager = {"Undo", "Redo", "-", "Cut", "Copy", "Paste", "-", "Select All", "Deselect All", "-",
                            "Add...", "Remove", "-", "Move Up", "Move Down", "Advanced", "-", "Preview", "Properties"};
    Open(ListPageKind::Buttons);
    AddItem("One", "Eins");
    AddItem("Two", "Zwei");
    // Gives the screens manager three rows and, with the files added below, the scripts page two.
    // Select All can only be told from a single selected row when a list has at least two.
    for (ListPageKind kind : {ListPageKind::Buttons, ListPageKind::CheckBoxes, ListPageKind::EditFields})
        doc->BeforeScreens.push_back(CreateScreenByType(GetListPageTable(kind).ScreenType));
    for (const char* name : {"C:\\Scripts\\a.lua", "C:\\Scripts\\b.lua"}) {
        auto r = std::make_unique<CGlobalIncludeLuaFile>();
        r->Filename = name;
        doc->GlobalIncludes.Files.push_back(std::move(r));
    }
    struct Case {
        const char* page;
        // The pages are opened by functions, so each is added to the sheet only when its case
        // runs. The first case uses the page that Open has already hosted.
        std::function<std::pair<wxWindow*, wxListCtrl*>()> open;  // the page and its list
        Labels shown;
    };
    const Case cases[] = {
        {"screen items", [&] { return std::pair<wxWindow*, wxListCtrl*>(page, list); }, general},
        {"screens manager",
         [&] {
             auto* p = Host(new CScreensManagerPage(sheet->GetBookCtrl(), &doc->BeforeScreens, doc.get(),
                                                    kGalleryBefore, "BEFORE_PATCHING", -1),
                            "Screens");
             return std::pair<wxWindow*, wxListCtrl*>(p, p->GetList());
         },
         manager},
        {"include scripts",
         [&] {
             auto* p = Host(new CGlobalIncludesScriptFilesPage(sheet->GetBookCtrl(), doc.get()), "Includes");
             return std::pair<wxWindow*, wxListCtrl*>(p, p->GetList());
         },
         general},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const auto [shownPage, rows] = c.open();
        ASSERT_NE(rows, nullptr);
        sheet->SetActivePage(sheet->GetBookCtrl()->FindPage(shownPage));
        PumpUi();
        ASSERT_GE(rows->GetItemCount(), 2);
        wxRect first;
        rows->GetItemRect(0, first);
        // A point 20 pixels into the row and halfway down its height, so that the click lands on
        // the row itself.
        const wxPoint at(first.x + 20, first.y + first.height / 2);
        ClickAt(rows, at.x, at.y);
        ASSERT_EQ(rows->GetSelectedItemCount(), 1);
        // RightClickMenu gives back the labels of the menu, with "-" for a separator, and types
        // the given key into it. One row was selected before, so a selection as large as the list
        // proves that the command ran.
        EXPECT_EQ(RightClickMenu(rows, at, 's'), c.shown);
        EXPECT_TRUE(WaitFor([&] { return rows->GetSelectedItemCount() == rows->GetItemCount(); }));
    }
}

// Move Up and Move Down have a key each in the menu: N typed into it
// moves the row down, M moves it back up.
TEST_F(ListPageTest, MoveUpAndMoveDownAreChosenByTheirOwnKeys) {
    Open(ListPageKind::Buttons);
    AddItem("One", "Eins");
    AddItem("Two", "Zwei");
    const std::vector<std::string> start = Labels();
    // The rectangle is read anew on each call, so the point stays right when the list has changed.
    auto rowAt = [&](long r) {
        wxRect rect;
        list->GetItemRect(r, rect);
        return wxPoint(rect.x + 20, rect.y + rect.height / 2);
    };
    ClickAt(list, rowAt(0).x, rowAt(0).y);
    ASSERT_EQ(list->GetSelectedItemCount(), 1);
    RightClickMenu(list, rowAt(0), 'n');
    EXPECT_TRUE(WaitFor([&] { return Labels() == std::vector<std::string>{start[1], start[0]}; }));
    // The moved row is now at index 1, so the second right click goes there. M has to bring back
    // exactly the order recorded at the start.
    RightClickMenu(list, rowAt(1), 'm');
    EXPECT_TRUE(WaitFor([&] { return Labels() == start; }));
}

TEST_F(ListPageTest, ARealRightClickOnTheListOpensItsMenu) {
    Open(ListPageKind::Buttons);
    AddItem("One", "Eins");
    std::vector<std::pair<std::string, bool>> shown;
    // The handler lets the event go on with Skip and records only the first menu that opens.
    // Separators are left out, so the positions match the list of labels below.
    list->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
        e.Skip();
        wxMenu* menu = e.GetMenu();
        if (!menu || !shown.empty()) return;
        for (wxMenuItem* item : menu->GetMenuItems())
            if (!item->IsSeparator()) shown.emplace_back(item->GetItemLabelText().utf8_string(), item->IsEnabled());
        // The menu is closed as the user would close it.
        wxTheApp->CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
    });
    // An open menu holds up the test until it closes. If nothing has closed it after 5000
    // milliseconds, the guard sends Escape, and the check on Fired then makes the test fail
    // instead of hanging.
    ModalGuard guard([] { wxUIActionSimulator().Char(WXK_ESCAPE); }, 5000);
    const wxRect row = [&] {
        wxRect r;
        list->GetItemRect(0, r);
        return r;
    }();
    ClickAt(list, row.x + 20, row.y + row.height / 2);
    wxUIActionSimulator sim;
    // The left click before has moved the pointer onto the row and selected it, so the right click
    // needs no movement of its own.
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(WaitFor([&] { return !shown.empty(); }));
    PumpUi();
    EXPECT_FALSE(guard.Fired());
    // The page's commands, enabled for the one selected row (Paste
    // depends on what the clipboard holds).
    const std::vector<std::string> labels = {"Undo", "Redo", "Cut", "Copy", "Paste", "Select All", "Deselect All",
                                             "Add...", "Remove", "Move Up", "Move Down", "Properties"};
    ASSERT_EQ(shown.size(), labels.size());
    // The added item can be undone and nothing can be redone. With a single row there is no place
    // to move to, so both moves are off. Commands that are not in this map are checked for their
    // label and position only.
    const std::map<std::string, bool> enabled = {{"Undo", true},   {"Redo", false},   {"Cut", true},
                                                 {"Copy", true},   {"Remove", true},  {"Move Up", false},
                                                 {"Move Down", false}, {"Properties", true}};
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(shown[i].first, labels[i]);
        if (auto it = enabled.find(labels[i]); it != enabled.end()) {
            EXPECT_EQ(shown[i].second, it->second) << labels[i];
        }
    }
}

