// The item dialogs' data: their text fields per kind, texts exchanged per
// language with a screen's messages, and the integer field checks.

#include "designer/ItemDialogModel.h"
#include "screens/KLNScreenBase.h"
#include "tests/designer/TwoLanguageScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace designertest;

namespace {

// Turns a page kind into the screen type its table names. The call inside must stay qualified:
// unqualified lookup from this namespace would stop at this overload, which takes a kind and not a
// type. The tests below may use the plain name, since there both overloads are visible and the
// argument picks one.
std::unique_ptr<CKLNScreenBase> TwoLanguageScreen(ListPageKind kind) {
    return designertest::TwoLanguageScreen(GetListPageTable(kind).ScreenType);
}

} // namespace

TEST(ItemDialogModel, EachKindEditsItsItemsMessages) {
    struct Case {
        ListPageKind kind;
        std::string caption, topic;
        // The order matters: entry i is the message behind Texts[i], and the checks below use the
        // first and the last entry.
        std::vector<std::string> ids;  // of item number 4
    };
    const Case cases[] = {
        {ListPageKind::Buttons, "Button Properties", "BUTTON_PROPERTIES",
         {"IDS_CTRL_BUTTON_05", "IDS_CTRL_STATICTEXT_LABEL_05"}},
        {ListPageKind::CheckBoxes, "Check Box Properties", "CHECK_BOX_PROPERTIES", {"IDS_CTRL_CHECK_BOX_05"}},
        {ListPageKind::ComboBoxes, "Combo Box Properties", "COMBO_BOX_PROPERTIES",
         {"IDS_CTRL_STATICTEXT_LABEL_05", "IDS_CTRL_COMBOBOX_05_DEFAULT", "IDS_CTRL_COMBOBOX_05_ITEMS"}},
        {ListPageKind::EditFields, "Edit Field Properties", "EDIT_FIELD_PROPERTIES",
         {"IDS_CTRL_STATICTEXT_LABEL_05", "IDS_CTRL_EDIT_05", "IDS_CTRL_BUTTON_05", "IDS_CTRL_EDIT_MASK_05",
          "IDS_CTRL_EDIT_MASK_PLACE_HOLDER_05"}},
        {ListPageKind::RadioButtons, "Radio Button Properties", "RADIO_BUTTON_PROPERTIES",
         {"IDS_CTRL_RADIO_BUTTON_05"}},
    };
    const CKLNLanguageMap english = LanguageOf(kEnglish);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        auto screen = TwoLanguageScreen(c.kind);
        // Item numbers count from 0 and message IDs from 1, so item 4 must give IDs with "05" in
        // them.
        CItemDialogModel model(c.kind, screen.get(), 4);
        EXPECT_EQ(model.Spec().Caption, c.caption);
        EXPECT_EQ(model.Spec().HelpTopic, c.topic);
        std::vector<std::string> ids;
        for (size_t i = 0; i < model.Texts.size(); ++i) ids.push_back(model.MessageId(i));
        EXPECT_EQ(ids, c.ids);
        // A new item's messages do not exist yet: the fields show their IDs,
        // and OK stores whatever they then hold.
        ASSERT_TRUE(model.LoadTexts(&english));
        EXPECT_EQ(model.Texts, c.ids);
        // Just the last field is changed, so the first one shows that untouched fields are stored
        // as well.
        model.Texts.back() = "typed";
        ASSERT_TRUE(model.SaveTexts(&english));
        EXPECT_EQ(TextIn(*screen, kEnglish, c.ids.back()), "typed");
        // With several fields the first message now holds its own ID as text, because the save
        // stores the shown ID like typed text. With one field, as for check boxes, first and last
        // are the same message, so it holds "typed".
        EXPECT_EQ(TextIn(*screen, kEnglish, c.ids.front()), c.ids.size() > 1 ? c.ids.front() : "typed");
        // A save creates messages in the language passed in and in no other.
        EXPECT_EQ(TextIn(*screen, kGerman, c.ids.back()), "<missing>");
    }
}

TEST(ItemDialogModel, SwitchingTheLanguageKeepsTheTextsOfBoth) {
    auto screen = TwoLanguageScreen(ListPageKind::CheckBoxes);
    const CKLNLanguageMap english = LanguageOf(kEnglish), german = LanguageOf(kGerman);
    CItemDialogModel model(ListPageKind::CheckBoxes, screen.get(), 0);
    ASSERT_TRUE(model.LoadTexts(&english));
    model.Texts[0] = "Install help";
    // The list drops down: the text goes into the language still shown; the
    // new language is then shown.
    ASSERT_TRUE(model.SaveTexts(&english));
    ASSERT_TRUE(model.LoadTexts(&german));
    // The German text does not exist yet, so the load must replace the English "Install help" left
    // in the field with the ID. Had the old text stayed, the next save would carry it into German.
    EXPECT_EQ(model.Texts[0], "IDS_CTRL_CHECK_BOX_01");
    model.Texts[0] = "Hilfe installieren";
    ASSERT_TRUE(model.SaveTexts(&german));
    EXPECT_EQ(TextIn(*screen, kEnglish, "IDS_CTRL_CHECK_BOX_01"), "Install help");
    EXPECT_EQ(TextIn(*screen, kGerman, "IDS_CTRL_CHECK_BOX_01"), "Hilfe installieren");
    // Loading English again shows that the German save did not reach the English message.
    ASSERT_TRUE(model.LoadTexts(&english));
    EXPECT_EQ(model.Texts[0], "Install help");
}

TEST(ItemDialogModel, WithoutLanguageOrScreenNoTextIsExchanged) {
    const CKLNLanguageMap english = LanguageOf(kEnglish);
    CItemDialogModel noScreen(ListPageKind::RadioButtons, nullptr, 2);
    // Texts has its entries even without a screen, and a refused load or save must leave them as
    // they are.
    noScreen.Texts[0] = "kept";
    EXPECT_FALSE(noScreen.LoadTexts(&english));
    EXPECT_FALSE(noScreen.SaveTexts(&english));
    EXPECT_EQ(noScreen.Texts[0], "kept");

    auto screen = TwoLanguageScreen(ListPageKind::RadioButtons);
    CItemDialogModel noLanguage(ListPageKind::RadioButtons, screen.get(), 2);
    noLanguage.Texts[0] = "kept";
    // With a screen but no language the save is refused too, and no message is created for item 2,
    // whose ID ends in 03.
    EXPECT_FALSE(noLanguage.SaveTexts(nullptr));
    EXPECT_EQ(TextIn(*screen, kEnglish, "IDS_CTRL_RADIO_BUTTON_03"), "<missing>");
}

TEST(ItemDialogModel, IntegerFieldsAreCheckedAsTheirDialogsSay) {
    struct Case {
        ListPageKind kind;
        std::string columns, lines;
        std::string problem;
        // Number of the field with the problem, or 0 when the input is accepted.
        int32_t field;
        int32_t value;  // the accepted value
    };
    // A kind checks its own field alone: "x" as lines does not trouble an edit field, nor "x" as
    // columns a combo box. Blanks around a number are allowed. A number too large for 32 bits,
    // such as 99999999999, gets the plain integer message and not the range message.
    const Case cases[] = {
        {ListPageKind::EditFields, "3", "x", "", 0, 3},
        {ListPageKind::EditFields, " 4 ", "", "", 0, 4},
        {ListPageKind::EditFields, "0", "", "Please enter an integer between 1 and 4.", 1696, 0},
        {ListPageKind::EditFields, "5", "", "Please enter an integer between 1 and 4.", 1696, 0},
        {ListPageKind::EditFields, "two", "", "Please enter an integer.", 1696, 0},
        {ListPageKind::EditFields, "", "", "Please enter an integer.", 1696, 0},
        {ListPageKind::EditFields, "99999999999", "", "Please enter an integer.", 1696, 0},
        // The lines have no range, only the integer check.
        {ListPageKind::ComboBoxes, "x", "250", "", 0, 250},
        {ListPageKind::ComboBoxes, "", "-3", "", 0, -3},
        {ListPageKind::ComboBoxes, "", "3 lines", "Please enter an integer.", 1814, 0},
        // Nothing else is checked.
        {ListPageKind::RadioButtons, "x", "y", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns + " / " + c.lines);
        // The checks work on the passed strings and on Values, so no screen is needed.
        CItemDialogModel model(c.kind, nullptr, 0);
        // Both values start at 0, so an accepted 3 or 250 can only come from CheckFields.
        model.Values.Columns = 0;
        model.Values.Lines = 0;
        int32_t field = 0;
        EXPECT_EQ(model.CheckFields(c.columns, c.lines, &field), c.problem);
        EXPECT_EQ(field, c.field);
        if (c.problem.empty() && c.kind == ListPageKind::EditFields) {
            EXPECT_EQ(model.Values.Columns, c.value);
        }
        if (c.problem.empty() && c.kind == ListPageKind::ComboBoxes) {
            EXPECT_EQ(model.Values.Lines, c.value);
        }
    }
}

TEST(ItemDialogModel, EditFieldStatesFollowTheButtonAndTheInputStyle) {
    CItemDialogModel model(ListPageKind::EditFields, nullptr, 0);
    // All eight pairs are tried to show that the two rules do not influence each other: the button
    // text depends on ShowButton alone, the mask on input style 2 alone. Style -1 also leaves the
    // mask disabled.
    for (int32_t show : {0, 1})
        for (int32_t style : {-1, 0, 1, 2}) {
            model.Values.ShowButton = show;
            model.Values.InputStyle = style;
            EXPECT_EQ(model.ButtonTextEnabled(), show == 1);
            EXPECT_EQ(model.MaskEnabled(), style == 2);
        }
}
