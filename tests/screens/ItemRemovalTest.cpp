// An item taken out of an item screen: each of its controls is put back as
// a fresh item has it, and the other items keep theirs.

#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlCheckBox.h"
#include "screens/KLNCtrlComboBox.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNCtrlRadioButton.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNMessageID.h"
#include "screens/KLNScreenCheckBoxes.h"
#include "screens/KLNScreenComboBoxes.h"
#include "screens/KLNScreenEditFields.h"
#include "screens/KLNScreenRadioButtons.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// What a control of the item must be once it is out.
struct FreshControl {
    int32_t id;
    std::string text;
    int32_t visible;
};

// The shown text sits in a different member from class to class, so casts pick it. A control of
// another class gives a text that no expectation holds and fails the comparison.
std::string ShownText(CKLNCtrlBase& c) {
    if (auto* t = dynamic_cast<CKLNCtrlStaticText*>(&c)) return t->DisplayText;
    if (auto* t = dynamic_cast<CKLNCtrlComboBox*>(&c)) return t->DefaultText;
    if (auto* t = dynamic_cast<CKLNCtrlEditField*>(&c)) return t->DisplayText;
    if (auto* t = dynamic_cast<CKLNCtrlButton*>(&c)) return t->Caption;
    if (auto* t = dynamic_cast<CKLNCtrlCheckBox*>(&c)) return t->Label;
    if (auto* t = dynamic_cast<CKLNCtrlRadioButton*>(&c)) return t->Label;
    return "<no text>";
}

// Items 2 and 3 shown, every control of both changed (texts, hidden,
// disabled, a label made a heading); item 2 taken out.
template <class Screen>
void TakeOutItemTwo(const std::vector<std::pair<std::string, std::string>>& messages,
                    const std::vector<FreshControl>& fresh, int32_t otherItemId) {
    Screen s;
    auto lang = std::make_unique<CKLNLanguageFile>();
    lang->Language.Primary = 9;
    lang->Language.Default = 1;
    for (const auto& [id, text] : messages) lang->Messages.push_back(std::make_unique<CKLNMessageID>(id, text));
    s.Languages.push_back(std::move(lang));
    s.MsgStore.SelectLanguage(9, {}, false);
    // Item numbers start at 0 while message names start at 01, so item 2 goes with the names
    // numbered 03.
    ASSERT_TRUE(s.AddItem(2));
    ASSERT_TRUE(s.AddItem(3));
    auto change = [&](int32_t id, int32_t visible) {
        CKLNCtrlBase* c = s.FindControlById(id);
        // A failed ASSERT leaves this lambda, not the test function, so the remaining controls are
        // still changed.
        ASSERT_NE(c, nullptr) << id;
        c->SetText("changed");
        c->Visible = visible;
        c->Enabled = 0;
        if (auto* label = dynamic_cast<CKLNCtrlStaticText*>(c)) label->IsHeading = 1;
    };
    // Each control gets the opposite of the visibility expected at the end: a button expected
    // hidden (0) is shown (1). An untouched flag would then fail the check.
    for (const FreshControl& f : fresh) change(f.id, 1 - f.visible);
    change(otherItemId, 0);

    s.RemoveItem(2);
    EXPECT_EQ(s.ItemCount, 1);
    // RemoveItem takes the item number, not the position: item 3, which stood second, moves up to
    // slot 0.
    EXPECT_EQ(s.ItemOrder[0], 3);
    for (const FreshControl& f : fresh) {
        SCOPED_TRACE(f.id);
        // The item's controls stay in the screen after the removal, so they can still be looked up
        // by ID.
        CKLNCtrlBase& c = *s.FindControlById(f.id);
        EXPECT_EQ(ShownText(c), f.text);
        EXPECT_EQ(c.Visible, f.visible);
        EXPECT_EQ(c.Enabled, 1);
        if (auto* label = dynamic_cast<CKLNCtrlStaticText*>(&c)) {
            EXPECT_EQ(label->IsHeading, 0);
        }
    }
    CKLNCtrlBase& other = *s.FindControlById(otherItemId);
    EXPECT_EQ(ShownText(other), "changed");
    EXPECT_EQ(other.Enabled, 0);

    // Not shown any more: a second time changes nothing.
    s.FindControlById(fresh[0].id)->Enabled = 0;
    s.RemoveItem(2);
    // A second reset would have made this 1 again.
    EXPECT_EQ(s.FindControlById(fresh[0].id)->Enabled, 0);
    EXPECT_EQ(s.ItemCount, 1);
}

} // namespace

// Each call names the messages, the fresh state of item 2's controls and, last, a control of item
// 3, which must keep its changes.
TEST(ItemRemoval, EachItemScreenPutsTheItemsControlsBack) {
    {
        SCOPED_TRACE("combo boxes");
        TakeOutItemTwo<CKLNScreenComboBoxes>(
            {{"IDS_CTRL_STATICTEXT_LABEL_03", "Colour:"},
             {"IDS_CTRL_COMBOBOX_03_DEFAULT", "Red"},
             {"IDS_CTRL_COMBOBOX_03_ITEMS", "Red\r\nBlue"}},
            {{213, "Colour:", 1}, {504, "Red", 1}}, 505);
        // ShownText looks at DefaultText alone for a combo box, so the entries of the list need a
        // run of their own.
        CKLNScreenComboBoxes s;
        auto lang = std::make_unique<CKLNLanguageFile>();
        lang->Language.Primary = 9;
        lang->Messages.push_back(std::make_unique<CKLNMessageID>("IDS_CTRL_COMBOBOX_03_ITEMS", "Red\r\nBlue"));
        s.Languages.push_back(std::move(lang));
        s.MsgStore.SelectLanguage(9, {}, false);
        s.AddItem(2);
        auto* combo = dynamic_cast<CKLNCtrlComboBox*>(s.FindControlById(504));
        combo->Items = {"Other"};
        s.RemoveItem(2);
        // The same pointer is read after the removal, as the control is reset in place and not
        // replaced. The message is split at its line breaks, so Red and Blue become two entries.
        EXPECT_EQ(combo->Items, (std::vector<std::string>{"Red", "Blue"}));
    }
    {
        SCOPED_TRACE("edit fields");
        // The button stays hidden.
        TakeOutItemTwo<CKLNScreenEditFields>(
            {{"IDS_CTRL_STATICTEXT_LABEL_03", "Name:"}, {"IDS_CTRL_EDIT_03", "Ada"}, {"IDS_CTRL_BUTTON_03", "Pick"}},
            {{213, "Name:", 1}, {823, "Ada", 1}, {123, "Pick", 0}}, 824);
    }
    {
        SCOPED_TRACE("check boxes");
        TakeOutItemTwo<CKLNScreenCheckBoxes>({{"IDS_CTRL_CHECK_BOX_03", "Third"}}, {{1302, "Third", 1}}, 1303);
    }
    {
        SCOPED_TRACE("radio buttons");
        TakeOutItemTwo<CKLNScreenRadioButtons>({{"IDS_CTRL_RADIO_BUTTON_03", "Third"}}, {{606, "Third", 1}}, 607);
    }
}
