// The list-type screen pages' model: records, commands, clipboard, undo and
// the radio page's default-selection list, on real screens of each kind.

#include "controls/ListHelpers.h"
#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/XmlDocument.h"
#include "designer/ListElements.h"
#include "designer/ScreenListPageModel.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNScreenBase.h"
#include "screens/KLNScreenButtons.h"
#include "screens/KLNScreenRadioButtons.h"
#include "tests/designer/TwoLanguageScreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace designertest;

namespace {

std::string ArchiveBytes(CArchivable& obj) {
    CMemFile f;
    {
        // The archive has a block of its own, so it is closed and gone before the file's bytes are
        // read.
        CArchive ar(f, CArchive::store);
        obj.Serialize(ar);
        EXPECT_TRUE(ar.Close());
    }
    return f.GetData();
}

// Four bytes, lowest first, as the archive stores a 32-bit number: D(7) gives 07 00 00 00.
std::string D(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}
std::string B(uint8_t v) { return std::string(1, static_cast<char>(v)); }
// One length byte followed by the characters: T("%V%") is a 3 and three characters, T("") a single
// zero byte. This holds for short strings only, since the length must fit the byte.
std::string T(const std::string& s) { return B(static_cast<uint8_t>(s.size())) + s; }

// A screen of one kind with an English (default) and a German language,
// and its page model on a memory clipboard.
struct Page {
    // Passing another page's clipboard lets two pages exchange items; otherwise the page uses its
    // own. The dialog function keeps a pointer to this object, so a Page must stay where it was
    // built.
    explicit Page(ListPageKind kind, IClipboard* sharedClip = nullptr) {
        screen = TwoLanguageScreen(GetListPageTable(kind).ScreenType);
        model = std::make_unique<CScreenListPageModel>(kind, screen.get(), sharedClip ? sharedClip : &clip);
        model->SetCurrentLanguage(kEnglish, {});
        // Plays the user in the item dialog. It notes the values it was given, writes the prepared
        // texts into the screen, lets the test edit the values and returns the prepared answer.
        // The texts are written even when the answer is Cancel, so the model has real changes to
        // take back.
        model->SetItemDialog([this](CKLNScreenBase& s, ListItemValues& v) {
            ++dialogCalls;
            seen = v;
            for (const auto& [primary, id, text] : dialogTexts) {
                s.MsgStore.SelectLanguage(primary, {});
                // The pattern gets the one-based number: item 0 with "IDS_CTRL_CHECK_BOX_%02d"
                // writes IDS_CTRL_CHECK_BOX_01.
                s.MsgStore.SetMessage(FormatIdPattern(id, v.Item + 1), text);
            }
            if (edit) edit(v);
            return answer;
        });
        model->Initialize();
    }

    // The text of a message in one language ("<missing>" when absent).
    std::string Text(int32_t primary, const std::string& id) const {
        // Searches the language list itself and not MsgStore, so reading a text does not change
        // which language is selected.
        for (const auto& f : screen->Languages)
            if (f->Language.Primary == primary) {
                const CKLNMessageID* m = FindMessageById(f->Messages, id);
                return m ? m->Text : "<missing>";
            }
        return "<no language>";
    }
    // Writing selects the given language in the screen's message store, so the model's own
    // language is selected again afterwards. Without that, a German text set last would leave the
    // cells showing German.
    void SetText(int32_t primary, const std::string& id, const std::string& text) {
        screen->MsgStore.SelectLanguage(primary, {});
        screen->MsgStore.SetMessage(id, text);
        model->SelectCurrentLanguage();
    }
    std::vector<std::string> Ids() const {
        std::vector<std::string> ids;
        for (int32_t r = 0; r < model->GetRowCount(); ++r) ids.push_back(model->GetCellText(r, 0));
        return ids;
    }
    std::vector<int32_t> ScreenOrder() {
        // Through a fresh model: what the screen itself now shows.
        CScreenListPageModel fresh(model->Table().Kind, screen.get(), nullptr);
        // The fresh model has just what Load finds in the screen, so changes that the page's model
        // has not written yet do not appear.
        fresh.Load();
        std::vector<int32_t> items;
        for (int32_t r = 0; r < fresh.GetRowCount(); ++r) items.push_back(fresh.GetRecordItem(r));
        return items;
    }
    // Adds through the dialog, answering OK.
    void Add(int times = 1) {
        // With answer set to false or a full pool, a pass of this loop adds nothing.
        for (int k = 0; k < times; ++k) model->OnAddItem();
    }

    // The order of these members matters. The model points to the clipboard and the screen, and
    // members are destroyed in reverse order, so the model goes first.
    CMemoryClipboard clip;
    std::unique_ptr<CKLNScreenBase> screen;
    std::unique_ptr<CScreenListPageModel> model;
    bool answer = true;
    int dialogCalls = 0;
    // The values as the dialog received them, copied before edit changes them.
    ListItemValues seen;
    // Primary language, message ID pattern and text, one entry for each message the dialog writes.
    std::vector<std::tuple<int32_t, std::string, std::string>> dialogTexts;
    std::function<void(ListItemValues&)> edit;
};

} // namespace

// ---- Records.

TEST(ListElements, ArchiveFormsStoreFlagsAsBytes) {
    CRadioElement radio;
    radio.Item = 3;
    radio.Enabled = 1;
    radio.Caption = "IDS_CTRL_RADIO_BUTTON_04";
    // The form opens with the number 1, then come the item, Enabled and Visible as one byte each,
    // and the caption: 4 + 4 + 1 + 1 + 25 = 35 bytes. A flag stored as four bytes would shift
    // everything after it.
    EXPECT_EQ(ArchiveBytes(radio), D(1) + D(3) + B(1) + B(0) + T("IDS_CTRL_RADIO_BUTTON_04"));

    CComboElement combo;
    combo.Item = 1;
    combo.Sorted = 1;
    combo.Variable = "%V%";
    combo.Lines = 7;
    combo.ComboType = 2;
    EXPECT_EQ(ArchiveBytes(combo),
              D(1) + D(1) + B(0) + B(0) + B(1) + T("") + T("%V%") + T("") + T("") + D(7) + D(2));

    CEditElement edit;
    edit.Item = 2;
    edit.ShowButton = 1;
    edit.StartNewRow = 1;
    edit.Columns = 4;
    const std::string bytes = ArchiveBytes(edit);
    // StartNewRow is a flag and takes one byte although it stands between four-byte numbers: input
    // style and alignment before it, the columns after it. The button text sits between ShowButton
    // and Visible.
    EXPECT_EQ(bytes, D(1) + D(2) + B(0) + B(1) + T("") + B(0) + T("") + T("") + T("") + T("") + T("") + D(0) + D(0) +
                         B(1) + D(4));
    // Reading into a new record shows that load takes the fields in the same order and widths as
    // store; Columns comes last, so any slip before it would spoil the 4.
    CEditElement back;
    CMemFile f(bytes);
    CArchive ar(f, CArchive::load);
    back.Serialize(ar);
    EXPECT_TRUE(ar.Close());
    EXPECT_EQ(back.Item, 2);
    EXPECT_EQ(back.Columns, 4);
    EXPECT_EQ(back.StartNewRow, 1);
}

TEST(ListElements, XmlReaderTakesChildOrCurrentElementAndDefaultsMissingFields) {
    CComboElement written;
    written.Item = 2;
    written.Enabled = 1;
    written.Variable = "a<b";
    written.Lines = 9;
    CXmlDocument doc;
    ASSERT_TRUE(doc.AddElement("ROOT"));
    ASSERT_TRUE(written.WriteXml(doc));
    const std::string text = doc.GetDocument();
    EXPECT_NE(text.find("<Enabled>1</Enabled>"), std::string::npos);
    // An empty text is still written, as an empty element, and not left out.
    EXPECT_NE(text.find("<Caption/>"), std::string::npos) << text;

    // From the root: the child is entered.
    CXmlDocument in;
    ASSERT_TRUE(in.SetDocument(text));
    ASSERT_TRUE(in.FindElement("ROOT"));
    // The position is on the child but not inside it; ReadXml enters the element itself.
    ASSERT_TRUE(in.FindChildElement("ComboBox"));
    CComboElement a;
    ASSERT_TRUE(a.ReadXml(in));
    EXPECT_EQ(a.Item, 2);
    // The "<" was escaped in the document and must come back as one character.
    EXPECT_EQ(a.Variable, "a<b");
    EXPECT_EQ(a.Lines, 9);

    // Positioned on the element itself, children in another order, one missing.
    CXmlDocument own;
    // Fields are found by name, so Lines before ID does no harm, and the missing ComboType keeps
    // its default 0.
    ASSERT_TRUE(own.SetDocument("<ComboBox><Lines>3</Lines><ID>1</ID></ComboBox>"));
    ASSERT_TRUE(own.FindElement("ComboBox"));
    CComboElement b;
    ASSERT_TRUE(b.ReadXml(own));
    EXPECT_EQ(b.Item, 1);
    EXPECT_EQ(b.Lines, 3);
    EXPECT_EQ(b.ComboType, 0);

    // Another element: refused.
    CXmlDocument other;
    ASSERT_TRUE(other.SetDocument("<RadioButton><ID>1</ID></RadioButton>"));
    ASSERT_TRUE(other.FindElement("RadioButton"));
    CComboElement c;
    EXPECT_FALSE(c.ReadXml(other));
    // A refused read leaves the record as constructed, with -99 as its item number.
    EXPECT_EQ(c.Item, -99);
}

// Every field of each record: its child element's name, order and text,
// and read back into a fresh record the same archive bytes.
TEST(ListElements, EachRecordWritesEveryFieldAndReadsItBack) {
    // The number and text fields of a record get values of their own, so two fields swapped in
    // writing or reading would change the expected children or bytes. Some flags stay 0 to show
    // that zeros are written too.
    CComboElement combo;
    combo.Item = 3;
    combo.Enabled = 1;
    combo.Sorted = 1;
    combo.Caption = "Pick";
    combo.Variable = "%Combo04%";
    combo.DefaultText = "one";
    combo.Items = "one;two";
    combo.Lines = 6;
    combo.ComboType = 2;
    CEditElement edit;
    edit.Item = 31;
    edit.Enabled = 1;
    edit.ShowButton = 1;
    edit.ButtonText = "...";
    edit.Visible = 1;
    edit.DefaultText = "C:\\";
    edit.LabelText = "Folder:";
    edit.Mask = "##";
    edit.Placeholder = "_";
    edit.Variable = "%EditVar32%";
    edit.InputStyle = 2;
    edit.Alignment = 1;
    edit.StartNewRow = 1;
    edit.Columns = 3;
    CRadioElement radio;
    radio.Item = 5;
    radio.Visible = 1;
    radio.Caption = "Sixth";

    struct Case {
        const char* element;
        std::function<bool(CXmlDocument&)> write;
        std::function<std::string(CXmlDocument&)> readBack;  // the fresh record's archive bytes
        std::string bytes;
        std::vector<std::string> children;
    };
    // Makes a reader that owns a fresh record. The inner function is mutable because ReadXml fills
    // that captured copy. A refused read returns "(refused)", which cannot equal the expected
    // bytes and so fails the comparison with a clear text.
    auto readInto = [](auto fresh) {
        return [fresh](CXmlDocument& doc) mutable { return fresh.ReadXml(doc) ? ArchiveBytes(fresh) : "(refused)"; };
    };
    const Case cases[] = {
        {"ComboBox", [&](CXmlDocument& d) { return combo.WriteXml(d); }, readInto(CComboElement()),
         ArchiveBytes(combo),
         {"ID=3", "Enabled=1", "Visible=0", "Sorted=1", "Caption=Pick", "Variable=%Combo04%", "DefaultText=one",
          "Items=one;two", "Lines=6", "ComboType=2"}},
        {"EditField", [&](CXmlDocument& d) { return edit.WriteXml(d); }, readInto(CEditElement()), ArchiveBytes(edit),
         {"ID=31", "Enabled=1", "ShowButton=1", "ButtonText=...", "Visible=1", "DefaultText=C:\\", "LabelText=Folder:",
          "Mask=##", "Placeholder=_", "Variable=%EditVar32%", "InputStyle=2", "Alignment=1", "StartNewRow=1",
          "Columns=3"}},
        {"RadioButton", [&](CXmlDocument& d) { return radio.WriteXml(d); }, readInto(CRadioElement()),
         ArchiveBytes(radio), {"ID=5", "Enabled=0", "Visible=1", "Caption=Sixth"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        CXmlDocument doc;
        ASSERT_TRUE(doc.AddElement("ROOT"));
        ASSERT_TRUE(c.write(doc));
        CXmlDocument in;
        ASSERT_TRUE(in.SetDocument(doc.GetDocument()));
        ASSERT_TRUE(in.FindElement("ROOT"));
        ASSERT_TRUE(in.FindChildElement(c.element));
        // Once inside the element, FindChildElement without a name steps through the children in
        // document order.
        ASSERT_TRUE(in.EnterElement());
        std::vector<std::string> children;
        while (in.FindChildElement()) children.push_back(in.GetChildElementName() + "=" + in.GetChildText());
        EXPECT_EQ(children, c.children);
        // The walk above has moved the first document's position, so the read-back parses the text
        // again and starts at the element.
        CXmlDocument back;
        ASSERT_TRUE(back.SetDocument(doc.GetDocument()));
        ASSERT_TRUE(back.FindElement("ROOT"));
        ASSERT_TRUE(back.FindChildElement(c.element));
        EXPECT_EQ(c.readBack(back), c.bytes);
    }
}

// ---- Item numbers.

TEST(ListPageModel, ItemNumbersOutsideThePoolAreNeverFree) {
    // The Buttons pool has six items, 0 to 5. Numbers below or beyond it own no controls, so they
    // must count as not free, just like the used 0 and 1; otherwise a row could get a number
    // without controls.
    Page p(ListPageKind::Buttons);
    p.Add(2);  // items 0 and 1
    struct Case {
        int32_t item;
        bool free;
    } cases[] = {{-99, false}, {-5, false}, {-1, false}, {0, false}, {1, false},
                 {2, true},    {5, true},   {6, false},  {50, false}};
    for (const auto& c : cases) EXPECT_EQ(p.model->IsItemNumberFree(c.item), c.free) << c.item;
    EXPECT_EQ(p.model->FindFreeItemNumber(), 2);
}

TEST(ListPageModel, AddTakesTheSmallestFreeNumberAndAppends) {
    Page p(ListPageKind::Buttons);
    p.Add(4);  // 0 1 2 3
    p.model->SelectOnly(2);
    p.model->OnRemoveItems();  // item 2
    EXPECT_EQ(p.Ids(), (std::vector<std::string>{"CTRL_BUTTON_01", "CTRL_BUTTON_02", "CTRL_BUTTON_04"}));
    p.model->SelectOnly(1);
    p.model->OnRemoveItems();  // item 1
    // Items 0 and 3 are listed here, so 1 is the smallest free number. The new row goes to the end
    // and is not sorted in, which gives 0, 3, 1.
    p.Add();
    EXPECT_EQ(p.Ids(), (std::vector<std::string>{"CTRL_BUTTON_01", "CTRL_BUTTON_04", "CTRL_BUTTON_02"}));
    // Save was not called: adding an item writes the list into the screen at once.
    EXPECT_EQ(p.ScreenOrder(), (std::vector<int32_t>{0, 3, 1}));
    // Only the new row is selected and focused.
    EXPECT_EQ(p.model->GetSelectedRows(), std::vector<int32_t>{2});
    EXPECT_EQ(p.model->GetFocusedRow(), 2);
}

TEST(ListPageModel, AddStopsAtThePoolAndOnCancel) {
    Page p(ListPageKind::ComboBoxes);
    // There are four combo boxes, so the fifth call must do nothing. The dialog count of 4 shows
    // that it does not even open the dialog.
    p.Add(5);
    EXPECT_EQ(p.model->GetRowCount(), 4);
    EXPECT_EQ(p.dialogCalls, 4);
    EXPECT_FALSE(p.model->CanAdd());

    Page q(ListPageKind::CheckBoxes);
    q.answer = false;
    q.Add();
    EXPECT_EQ(q.model->GetRowCount(), 0);
    // A cancelled add must not leave an undo step that would undo nothing.
    EXPECT_FALSE(q.model->CanUndo());
}

TEST(ListPageModel, AddStartsFromTheControlsSettings) {
    Page p(ListPageKind::EditFields);
    // Control 821 is the edit control of item 0, the number that the first add takes.
    auto* edit = dynamic_cast<CKLNCtrlEditField*>(p.screen->FindControlById(821));
    ASSERT_NE(edit, nullptr);
    edit->Mode = 2;
    edit->Variable = "%Serial%";
    p.Add();
    // Enabled and Visible start at 1 for a new item, while input style and variable come from what
    // the control already holds.
    EXPECT_EQ(p.seen.Enabled, 1);
    EXPECT_EQ(p.seen.Visible, 1);
    EXPECT_EQ(p.seen.InputStyle, 2);
    EXPECT_EQ(p.seen.Variable, "%Serial%");
    EXPECT_EQ(p.model->GetCellText(0, 2), "%Serial%");
}

// ---- Saving into the controls.

TEST(ListPageModel, EditFieldButtonFollowsShowButtonAndVisible) {
    struct Case {
        int32_t visible, showButton, enabled;
        // The edit control follows Visible alone. Its button needs both Visible and ShowButton, so
        // a hidden item hides the button even with ShowButton at 1, as in the second case.
        int32_t editVisible, buttonVisible;
    } cases[] = {{1, 1, 1, 1, 1}, {0, 1, 1, 0, 0}, {1, 0, 0, 1, 0}};
    for (const auto& c : cases) {
        Page p(ListPageKind::EditFields);
        p.edit = [&](ListItemValues& v) {
            v.Visible = c.visible;
            v.ShowButton = c.showButton;
            v.Enabled = c.enabled;
        };
        p.Add();
        ASSERT_TRUE(p.model->Save());
        EXPECT_EQ(p.screen->FindControlById(821)->Visible, c.editVisible);
        EXPECT_EQ(p.screen->FindControlById(121)->Visible, c.buttonVisible);
        // Enabled goes to all three controls of item 0, also to a button that is hidden.
        for (int32_t id : {211, 821, 121}) EXPECT_EQ(p.screen->FindControlById(id)->Enabled, c.enabled) << id;
    }
}

TEST(ListPageModel, MovesChangeTheScreenOnlyWhenSaved) {
    Page p(ListPageKind::RadioButtons);
    p.Add(3);
    p.model->SelectOnly(2);
    EXPECT_FALSE(p.model->CanMoveDown());
    ASSERT_TRUE(p.model->CanMoveUp());
    p.model->OnMoveItemUp();
    EXPECT_EQ(p.model->GetFocusedRow(), 1);
    // Unlike adding, moving a row changes the model alone. The screen keeps 0, 1, 2 until Save,
    // after which it shows 0, 2, 1.
    EXPECT_EQ(p.ScreenOrder(), (std::vector<int32_t>{0, 1, 2}));
    ASSERT_TRUE(p.model->Save());
    EXPECT_EQ(p.ScreenOrder(), (std::vector<int32_t>{0, 2, 1}));
}

TEST(ListPageModel, ColumnsOutOfRangeRefuseTheSave) {
    // The two values just outside the allowed range of 1 to 4.
    for (int32_t cols : {0, 5}) {
        Page p(ListPageKind::CheckBoxes);
        p.model->Cols = cols;
        std::string problem;
        EXPECT_FALSE(p.model->Save(&problem));
        EXPECT_EQ(problem, "Please enter an integer between 1 and 4.");
        EXPECT_EQ(static_cast<CKLNScreenBase*>(p.screen.get())->Type, kScreenCheckBoxes);
    }
}

TEST(ListPageModel, LabelShowsTheMessageIdWhenTheTextIsMissing) {
    Page p(ListPageKind::RadioButtons);
    p.Add();
    p.SetText(kEnglish, "IDS_CTRL_RADIO_BUTTON_01", "First");
    EXPECT_EQ(p.model->GetCellText(0, 1), "First");
    // Setting the language and selecting it are separate steps; the cells show German after the
    // second.
    p.model->SetCurrentLanguage(kGerman, {});
    p.model->SelectCurrentLanguage();
    // German has no such message.
    p.screen->Languages[1]->Messages.clear();
    EXPECT_EQ(p.model->GetCellText(0, 1), "IDS_CTRL_RADIO_BUTTON_01");
}

// ---- Column widths.

// Without kept widths the columns show their headings and every ID whole,
// never fall below the table's widths, fill a wider list in the table's
// proportions and widen for long texts only up to their share of it.
TEST(ListPageModel, FittedColumnsShowHeadingsAndIdsWholeAndFillTheList) {
    Page p(ListPageKind::CheckBoxes);  // ID 125, Label 106, Lua Variable 79
    // Stands for text measuring: 7 units a character and 16 for the margins, so the 17 characters
    // of "CTRL_CHECK_BOX_32" need 135.
    const auto cell = [](const std::string& text) { return static_cast<int32_t>(7 * text.size() + 16); };
    // "CTRL_CHECK_BOX_32" needs 135, "Lua Variable" 100: 341 of a 450 list,
    // the other 109 shared out 125:106:79.
    EXPECT_EQ(p.model->FitColumnWidths(450, cell), (std::vector<int32_t>{178, 143, 129}));
    // A list narrower than that: the columns keep what their texts need.
    EXPECT_EQ(p.model->FitColumnWidths(200, cell), (std::vector<int32_t>{135, 106, 100}));
    // A label that the list can hold with the rest is whole...
    p.dialogTexts = {{kEnglish, "IDS_CTRL_CHECK_BOX_%02d", std::string(20, 'w')}};
    p.Add();
    p.model->SelectCurrentLanguage();
    // Twenty characters need 156, so the columns need 391 in all. The other 59 are shared as 23,
    // 20 and 16.
    EXPECT_EQ(p.model->FitColumnWidths(450, cell), (std::vector<int32_t>{158, 176, 116}));
    // At exactly 391 everything just fits and nothing is left to share, so each column has its
    // needed width.
    EXPECT_EQ(p.model->FitColumnWidths(391, cell), (std::vector<int32_t>{135, 156, 100}));
    // The first item is removed so that the next add takes number 0 again, and its long label is
    // the only one measured.
    p.model->SelectOnly(0);
    p.model->OnRemoveItems();
    // ...a longer one widens its column up to its share of the list (153),
    // then the 62 left are shared out as before.
    p.dialogTexts = {{kEnglish, "IDS_CTRL_CHECK_BOX_%02d", std::string(60, 'w')}};
    p.Add();
    p.model->SelectCurrentLanguage();
    ASSERT_EQ(p.model->GetCellText(0, 1), std::string(60, 'w'));
    // Sixty characters would need 436, which does not fit beside 135 and 100. The label column
    // stops at its share, 450 * 106 / 310 rounded down to 153, and the remaining 62 are shared as
    // 25, 21 and 16.
    EXPECT_EQ(p.model->FitColumnWidths(450, cell), (std::vector<int32_t>{160, 174, 116}));
    // The Buttons page's ID column: its table width already holds every ID.
    Page buttons(ListPageKind::Buttons);
    // The longest button ID has 14 characters and needs 114, less than the table's 117. Even a
    // list of width 0 does not push the column below that.
    EXPECT_EQ(buttons.model->FitColumnWidths(0, cell)[0], 117);
}

// ---- Properties.

TEST(ListPageModel, PropertiesCancelRestoresTextsInEveryLanguage) {
    Page p(ListPageKind::CheckBoxes);
    p.Add();
    p.SetText(kEnglish, "IDS_CTRL_CHECK_BOX_01", "Old");
    p.SetText(kGerman, "IDS_CTRL_CHECK_BOX_01", "Alt");
    p.answer = false;
    // The dialog writes into both languages before it answers, so Cancel has to restore each of
    // them and not just the one shown.
    p.dialogTexts = {{kEnglish, "IDS_CTRL_CHECK_BOX_%02d", "New"}, {kGerman, "IDS_CTRL_CHECK_BOX_%02d", "Neu"}};
    p.edit = [](ListItemValues& v) { v.Variable = "changed"; };
    p.model->SelectOnly(0);
    p.model->OnItemProperties();
    EXPECT_EQ(p.Text(kEnglish, "IDS_CTRL_CHECK_BOX_01"), "Old");
    EXPECT_EQ(p.Text(kGerman, "IDS_CTRL_CHECK_BOX_01"), "Alt");
    // The edited values must be dropped together with the texts, or record and messages would
    // disagree.
    EXPECT_NE(p.model->GetRecordValues(0).Variable, "changed");
    EXPECT_EQ(p.model->GetCellText(0, 1), "Old");

    // The same dialog with OK keeps everything, which shows that the restoring above came from
    // Cancel.
    p.answer = true;
    p.model->OnItemProperties();
    EXPECT_EQ(p.Text(kGerman, "IDS_CTRL_CHECK_BOX_01"), "Neu");
    EXPECT_EQ(p.model->GetRecordValues(0).Variable, "changed");
}

// ---- Clipboard.

TEST(ListPageModel, PasteIntoTheSameScreenRenumbersAndCarriesTexts) {
    Page p(ListPageKind::EditFields);
    p.Add(2);
    // The texts are spread over several fields, both items and both languages, so a copy that
    // takes one field or the current language alone would fail.
    p.SetText(kEnglish, "IDS_CTRL_STATICTEXT_LABEL_01", "Name");
    p.SetText(kGerman, "IDS_CTRL_STATICTEXT_LABEL_01", "Name DE");
    p.SetText(kEnglish, "IDS_CTRL_EDIT_MASK_PLACE_HOLDER_02", "_");
    p.SetText(kGerman, "IDS_CTRL_EDIT_MASK_02", "###");
    p.model->OnSelectAllItems();
    p.model->OnCopyItems();
    ASSERT_TRUE(p.model->CanPaste());
    // With the selection cleared the paste appends its rows; a focused row would make it insert
    // before that row.
    p.model->OnDeselectAllItems();
    p.model->OnPasteItems();
    // Items 0 and 1 are taken by the originals, so the copies become 2 and 3 and their messages
    // move with them, from _01 to _03 and from _02 to _04.
    EXPECT_EQ(p.Ids(), (std::vector<std::string>{"CTRL_EDIT_01", "CTRL_EDIT_02", "CTRL_EDIT_03", "CTRL_EDIT_04"}));
    EXPECT_EQ(p.model->GetSelectedRows(), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(p.Text(kEnglish, "IDS_CTRL_STATICTEXT_LABEL_03"), "Name");
    EXPECT_EQ(p.Text(kGerman, "IDS_CTRL_STATICTEXT_LABEL_03"), "Name DE");
    EXPECT_EQ(p.Text(kEnglish, "IDS_CTRL_EDIT_MASK_PLACE_HOLDER_04"), "_");
    EXPECT_EQ(p.Text(kGerman, "IDS_CTRL_EDIT_MASK_04"), "###");
    EXPECT_EQ(p.model->GetCellText(2, 1), "Name");
    // A paste writes the screen at once, without Save.
    EXPECT_EQ(p.ScreenOrder(), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST(ListPageModel, PasteInsertsBeforeTheFocusedRowAndAcrossScreens) {
    Page from(ListPageKind::RadioButtons);
    from.Add(1);
    // The text exists in German while the page shows English, so the clipboard must carry more
    // than the shown language.
    from.SetText(kGerman, "IDS_CTRL_RADIO_BUTTON_01", "Ja");
    from.model->SelectOnly(0);
    from.model->OnCopyItems();

    Page to(ListPageKind::RadioButtons, &from.clip);
    to.Add(3);  // 0 1 2
    to.model->SelectOnly(1);
    to.model->OnPasteItems();
    // Row 1 has the focus, so the new row takes its place and the rows from there on move down. It
    // gets number 3, as 0 to 2 are in use.
    EXPECT_EQ(to.Ids(), (std::vector<std::string>{"CTRL_RADIO_BUTTON_01", "CTRL_RADIO_BUTTON_04",
                                                  "CTRL_RADIO_BUTTON_02", "CTRL_RADIO_BUTTON_03"}));
    EXPECT_EQ(to.model->GetSelectedRows(), std::vector<int32_t>{1});
    EXPECT_EQ(to.Text(kGerman, "IDS_CTRL_RADIO_BUTTON_04"), "Ja");
}

TEST(ListPageModel, PasteStopsAtThePoolAndStillTakesOneSnapshot) {
    Page from(ListPageKind::Buttons);
    from.Add(3);
    from.model->OnSelectAllItems();
    from.model->OnCopyItems();

    Page to(ListPageKind::Buttons, &from.clip);
    to.Add(4);
    to.model->OnPasteItems();
    // Three rows are on the clipboard but four of six numbers are used, so two are pasted and the
    // third is dropped.
    EXPECT_EQ(to.model->GetRowCount(), 6);

    const size_t undo = to.model->GetUndoCount();
    to.model->OnPasteItems();  // full
    EXPECT_EQ(to.model->GetRowCount(), 6);
    // Even a paste that finds no free number records an undo step. Undoing it therefore leaves six
    // rows; the earlier paste would take one more undo.
    EXPECT_EQ(to.model->GetUndoCount(), undo + 1);
    to.model->OnUndo();
    EXPECT_EQ(to.model->GetRowCount(), 6);
}

TEST(ListPageModel, PasteRenumbersItemsWithoutOrOutsideThePool) {
    // Numbers that own no controls (none given, negative, beyond the pool)
    // are renumbered, so every pasted row has its controls.
    Page p(ListPageKind::CheckBoxes);
    ASSERT_TRUE(CopyTextToClipboard(p.clip,
                                    "<KLN7_CB_CHECK_BOXES>"
                                    "<CheckBox><Variable>a</Variable></CheckBox>"
                                    "<CheckBox><ID>50</ID><Variable>b</Variable></CheckBox>"
                                    "<CheckBox><ID>-5</ID><Variable>c</Variable></CheckBox>"
                                    "<CheckBox><ID>7</ID><Variable>d</Variable></CheckBox>"
                                    "<Other/>"
                                    "</KLN7_CB_CHECK_BOXES>",
                                    true));
    p.model->OnPasteItems();
    ASSERT_EQ(p.model->GetRowCount(), 4);
    std::vector<int32_t> items;
    for (int32_t r = 0; r < 4; ++r) items.push_back(p.model->GetRecordItem(r));
    // The missing ID, 50 and -5 get the smallest free numbers 0, 1 and 2 in the order of the text,
    // while the valid and free 7 is kept. The unknown element is skipped without stopping the
    // paste.
    EXPECT_EQ(items, (std::vector<int32_t>{0, 1, 2, 7}));
    EXPECT_EQ(p.model->GetCellText(1, 2), "b");
    ASSERT_TRUE(p.model->Save());
    EXPECT_EQ(p.ScreenOrder(), (std::vector<int32_t>{0, 1, 2, 7}));
}

TEST(ListPageModel, PasteRefusesOtherRootsAndBrokenText) {
    Page p(ListPageKind::CheckBoxes);
    // In order: the root of another kind, elements that are not closed, the right root below a
    // foreign one, and text that is no XML.
    const char* texts[] = {
        "<KLN7_CB_BUTTONS><ButtonText><ID>1</ID></ButtonText></KLN7_CB_BUTTONS>",
        "<KLN7_CB_CHECK_BOXES><CheckBox>",
        "<OTHER><KLN7_CB_CHECK_BOXES><CheckBox/></KLN7_CB_CHECK_BOXES></OTHER>",
        "not xml",
    };
    for (const char* text : texts) {
        ASSERT_TRUE(CopyTextToClipboard(p.clip, text, true));
        const size_t undo = p.model->GetUndoCount();
        p.model->OnPasteItems();
        EXPECT_EQ(p.model->GetRowCount(), 0) << text;
        // A refused text takes no undo step, unlike a paste of valid items into a full page.
        EXPECT_EQ(p.model->GetUndoCount(), undo) << text;
    }
}

// ---- Undo and redo.

TEST(ListPageModel, UndoAfterAddRemovesRowTextsAndScreenItem) {
    Page p(ListPageKind::ComboBoxes);
    p.dialogTexts = {{kEnglish, "IDS_CTRL_STATICTEXT_LABEL_%02d", "Typed"},
                     {kGerman, "IDS_CTRL_STATICTEXT_LABEL_%02d", "Getippt"}};
    p.Add();
    EXPECT_EQ(p.Text(kGerman, "IDS_CTRL_STATICTEXT_LABEL_01"), "Getippt");
    // Saving first makes sure the item is in the screen, so the undo has to take it out of there
    // as well as out of the list.
    ASSERT_TRUE(p.model->Save());
    ASSERT_TRUE(p.model->CanUndoPage());
    p.model->OnUndo();
    EXPECT_EQ(p.model->GetRowCount(), 0);
    // What is compared is that the typed text is gone; whether the message itself remains is left
    // open.
    EXPECT_NE(p.Text(kEnglish, "IDS_CTRL_STATICTEXT_LABEL_01"), "Typed");
    EXPECT_NE(p.Text(kGerman, "IDS_CTRL_STATICTEXT_LABEL_01"), "Getippt");
    EXPECT_TRUE(p.ScreenOrder().empty());

    p.model->OnRedo();
    EXPECT_EQ(p.model->GetRowCount(), 1);
    EXPECT_EQ(p.Text(kGerman, "IDS_CTRL_STATICTEXT_LABEL_01"), "Getippt");
    // Redo brings back the row, the texts of both languages and the screen's item, again without
    // Save.
    EXPECT_EQ(p.ScreenOrder(), std::vector<int32_t>{0});
}

TEST(ListPageModel, UndoAfterRemoveRewritesOrderAndControls) {
    Page p(ListPageKind::Buttons);
    // Disabled is not the state that a removed button is reset to, so the undo below shows whether
    // it restored the controls or merely listed the rows again.
    p.edit = [](ListItemValues& v) { v.Enabled = 0; };
    p.Add(3);
    ASSERT_TRUE(p.model->Save());
    p.model->OnSelectAllItems();
    p.model->OnRemoveItems();
    EXPECT_EQ(p.screen->FindControlById(121)->Enabled, 1);  // the removed button is reset
    p.model->OnUndo();
    // No Save follows the undo: it writes order and control settings into the screen itself.
    EXPECT_EQ(p.ScreenOrder(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(p.screen->FindControlById(121)->Enabled, 0);
    EXPECT_EQ(p.screen->FindControlById(211)->Enabled, 0);
}

TEST(ListPageModel, OnlyTheLastTwentyFiveChangesCanBeUndone) {
    Page p(ListPageKind::CheckBoxes);
    p.Add(27);
    EXPECT_EQ(p.model->GetRowCount(), 27);
    int undone = 0;
    while (p.model->CanUndoPage()) {
        p.model->OnUndo();
        ++undone;
    }
    // The history keeps 25 steps and drops the oldest. Of 27 adds the first two can no longer be
    // undone, so two rows stay.
    EXPECT_EQ(undone, 25);
    EXPECT_EQ(p.model->GetRowCount(), 2);
}

// ---- Radio page: the default selection.

namespace {

// "NONE" once and first, then one entry per listed button.
void ExpectDefaultListFollowsRows(const Page& p) {
    const auto& entries = p.model->GetDefaultEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().first, "NONE");
    EXPECT_EQ(entries.size(), static_cast<size_t>(p.model->GetRowCount()) + 1);
    for (int32_t r = 0; r < p.model->GetRowCount(); ++r) {
        // An entry's value is 604 plus the item number, so item 1 gives 605. The number follows
        // the item and not its row, which keeps it valid when rows move.
        const int32_t value = 604 + p.model->GetRecordItem(r);
        int found = 0;
        // The matches are counted and the search does not stop at the first, so a button entered
        // twice fails as well as one left out.
        for (const auto& e : entries) found += e.second == value;
        EXPECT_EQ(found, 1) << value;
    }
}

} // namespace

TEST(ListPageModel, DefaultSelectionFollowsEveryCommand) {
    Page p(ListPageKind::RadioButtons);
    EXPECT_EQ(p.model->Cols, 4);
    EXPECT_EQ(p.model->Distribute, 1);
    EXPECT_EQ(p.model->ResultVariable, "%RadioSelection%");
    EXPECT_EQ(p.model->GetDefaultEntryIndex(), 0);

    p.Add(3);
    ExpectDefaultListFollowsRows(p);
    // Entry 0 is "NONE", so entry 2 is the second button, item 1, with value 605.
    p.model->OnDefaultSelectionChanged(2);  // CTRL_RADIO_BUTTON_02
    EXPECT_EQ(p.model->DefaultSelection, 605);
    ASSERT_TRUE(p.model->Save());
    EXPECT_EQ(static_cast<CKLNScreenRadioButtons*>(p.screen.get())->DefaultSelection, 605);

    // Removing another button keeps it; removing it falls back to none.
    p.model->SelectOnly(2);
    // Row 2 holds item 2, which is not the default, so the selection must stay at 605.
    p.model->OnRemoveItems();
    EXPECT_EQ(p.model->DefaultSelection, 605);
    ExpectDefaultListFollowsRows(p);
    p.model->SelectOnly(1);
    p.model->OnRemoveItems();
    // The fallback is -99, the value for no default, and not the next button in the list.
    EXPECT_EQ(p.model->DefaultSelection, -99);
    EXPECT_EQ(p.model->GetDefaultEntryIndex(), 0);
    ExpectDefaultListFollowsRows(p);

    // Undo brings the button back but not the default.
    p.model->OnUndo();
    EXPECT_EQ(p.model->GetRowCount(), 2);
    // The undo restores rows, while the default selection is not part of what it brings back. It
    // therefore stays at none, though item 1 is listed again.
    EXPECT_EQ(p.model->DefaultSelection, -99);
    ExpectDefaultListFollowsRows(p);

    // Paste of the listed buttons gives entries for the new numbers.
    p.model->OnSelectAllItems();
    p.model->OnCopyItems();
    p.model->OnPasteItems();
    EXPECT_EQ(p.model->GetRowCount(), 4);
    ExpectDefaultListFollowsRows(p);
    p.model->OnDefaultSelectionChanged(4);
    p.model->OnUndo();
    p.model->OnRedo();
    ExpectDefaultListFollowsRows(p);
    // After choosing an entry, undo and redo, the value is not fixed here; what counts is that
    // screen and model hold the same one.
    EXPECT_EQ(static_cast<CKLNScreenRadioButtons*>(p.screen.get())->DefaultSelection, p.model->DefaultSelection);
}

// ---- Enable rules.

TEST(ListPageModel, EnableRulesFollowTheSelection) {
    Page p(ListPageKind::Buttons);
    // On an empty page with nothing copied and nothing changed, these commands are all disabled.
    EXPECT_FALSE(p.model->CanRemove());
    EXPECT_FALSE(p.model->CanSelectAll());
    EXPECT_FALSE(p.model->CanPaste());
    EXPECT_FALSE(p.model->CanUndoPage());
    p.Add(2);
    p.model->OnSelectAllItems();
    EXPECT_TRUE(p.model->CanRemove());
    // Editing and moving work on a single row, so two selected rows disable them, while removing
    // accepts several. Select All is off once every row is selected.
    EXPECT_FALSE(p.model->CanEdit());
    EXPECT_FALSE(p.model->CanMoveUp());
    EXPECT_FALSE(p.model->CanSelectAll());
    p.model->OnCopyItems();
    EXPECT_TRUE(p.model->CanPaste());

    Page other(ListPageKind::CheckBoxes, &p.clip);
    // The clipboard holds buttons and this page takes check boxes, so paste is disabled although
    // the clipboard is not empty.
    EXPECT_FALSE(other.model->CanPaste());

    // Without a screen the commands must return without doing anything, even though the shared
    // clipboard holds buttons that could be pasted.
    CScreenListPageModel none(ListPageKind::Buttons, nullptr, &p.clip);
    none.OnAddItem();
    none.OnPasteItems();
    none.OnUndo();
    EXPECT_EQ(none.GetRowCount(), 0);
    // A screen of another type counts as none.
    CScreenListPageModel wrong(ListPageKind::Buttons, other.screen.get(), &p.clip);
    // The model checks the screen's type against its kind when it is given one; a check box screen
    // under the Buttons kind is treated like no screen, so the model never works on controls that
    // are not its own.
    EXPECT_EQ(wrong.Screen(), nullptr);
}
