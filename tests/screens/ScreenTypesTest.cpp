// New screens of every type: controls in order with their IDs and settings,
// default events, default messages; the item lists; the custom screen's
// records; the control-ID constants file.

#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlCheckBox.h"
#include "screens/KLNCtrlComboBox.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNCtrlRadioButton.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNCtrlStaticText.h"
#include "screens/CtrlMessage.h"
#include "screens/KLNScreenButtons.h"
#include "screens/KLNScreenCheckBoxes.h"
#include "screens/KLNScreenComboBoxes.h"
#include "screens/KLNScreenCustom.h"
#include "screens/KLNScreenEditFields.h"
#include "screens/KLNScreenLicenseAgreement.h"
#include "screens/KLNScreenProgressBars.h"
#include "screens/KLNScreenRadioButtons.h"

#include "FakePreviewHost.h"
#include "core/ProjectContext.h"
#include "core/XmlDocument.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The IDs keep the order of the Controls list, so comparing them also checks the order in which a
// screen creates its controls.
std::vector<int32_t> Ids(const CKLNScreenBase& s) {
    std::vector<int32_t> ids;
    for (const auto& c : s.Controls) ids.push_back(c->ID);
    return ids;
}

// The second argument is a count, not an end: Range(604, 32) gives 604 to 635.
std::vector<int32_t> Range(int32_t first, int32_t count) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < count; ++i) v.push_back(first + i);
    return v;
}

std::vector<int32_t> Cat(std::initializer_list<std::vector<int32_t>> parts) {
    std::vector<int32_t> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

std::vector<std::string> EventNames(const CKLNScreenBase& s) {
    std::vector<std::string> names;
    for (const auto& e : s.Events) names.push_back(e->Name);
    return names;
}

// Help, Back, Next and Cancel, in the order the screens create them and not in ID order. The
// expected lists below start with these four, except for the two progress screens, which have only
// Cancel (102).
const std::vector<int32_t> kNav = {103, 101, 100, 102};
const std::vector<std::string> kNavEvents = {"On Preload", "On Back", "On Next",
                                             "On Cancel", "On Help", "On Ctrl Message"};
const std::vector<std::string> kProgressEvents = {"On Preload", "On Start", "On Finish", "On Cancel"};

// Stands in for the project and keeps the last value set for each variable, so a test can see what
// a click stored. The third argument is ignored.
struct RecordingContext : IProjectContext {
    std::map<std::string, std::string> vars;
    void SetSessionVar(const std::string& name, const std::string& value, int) override { vars[name] = value; }
};

} // namespace

TEST(ScreenTypes, NewScreenOfEveryTypeHasItsControlsAndEvents) {
    std::vector<int32_t> edit;
    // Each edit item is a label, a field and a button, created together. Item 0 gives 211, 821,
    // 121 and item 31 gives 242, 852, 152.
    for (int32_t i = 0; i < 32; ++i) edit.insert(edit.end(), {211 + i, 821 + i, 121 + i});
    std::vector<int32_t> buttons;
    // Here the button comes before its label, the reverse of the edit and combo screens, where the
    // label is first.
    for (int32_t k = 0; k < 6; ++k) buttons.insert(buttons.end(), {121 + k, 211 + k});
    std::vector<int32_t> combos;
    for (int32_t i = 0; i < 4; ++i) combos.insert(combos.end(), {211 + i, 502 + i});
    const struct {
        uint32_t type;
        std::vector<int32_t> ids;
        std::vector<std::string> events;
    } cases[] = {
        {100, Cat({kNav, {200, 300}}), kNavEvents},
        {105, Cat({kNav, {400}}), kNavEvents},
        {120, Cat({kNav, {203}, edit, {204}}), kNavEvents},
        {125, Cat({kNav, {400, 602, 603}}), kNavEvents},
        {130, {102, 203, 211, 212, 900, 213, 214, 901}, kProgressEvents},
        {135, Cat({kNav, {203}, Range(604, 32), {204}}), kNavEvents},
        {140, Cat({kNav, {203}, combos, {204}}), kNavEvents},
        {150, Cat({kNav, {203}, Range(1300, 32), {204}}), kNavEvents},
        {155, {102, 203, 204, 400}, kProgressEvents},
        {160, Cat({kNav, {203, 1400, 204}}), kNavEvents},
        {165, Cat({kNav, {203}, buttons, {204}}), kNavEvents},
        {170, kNav, kNavEvents},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto s = CreateScreenByType(c.type);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Type, c.type);
        EXPECT_EQ(Ids(*s), c.ids);
        EXPECT_EQ(EventNames(*s), c.events);
        EXPECT_TRUE(s->Name.empty());
        EXPECT_EQ(s->BannerStyle, 2);
        EXPECT_TRUE(s->Languages.empty());
        // The footer buttons.
        for (const auto& ctl : s->Controls) {
            // Skips everything but the footer IDs 100 to 103. On the progress screens only 102
            // passes.
            if (ctl->ID < 100 || ctl->ID > 103) continue;
            auto* b = dynamic_cast<CKLNCtrlButton*>(ctl.get());
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->FTButton, 1);
            EXPECT_EQ(b->Visible, 1);
        }
    }
    // Gaps between the known numbers, zero and a number far outside must all give null instead of
    // some default screen.
    for (uint32_t type : {110u, 115u, 145u, 175u, 0u, 999u}) EXPECT_EQ(CreateScreenByType(type), nullptr);
}

TEST(ScreenTypes, SettingsAndTabOrderOfTheStandardControls) {
    auto nav = CreateScreenByType(170);
    // Looking up with at() throws for an ID that is not in the map, so an unexpected fifth control
    // on this screen fails the test too.
    const std::map<int32_t, int32_t> navTabs = {{103, 75}, {101, 76}, {100, -10}, {102, -9}};
    for (const auto& c : nav->Controls) EXPECT_EQ(c->TabOrder, navTabs.at(c->ID)) << c->ID;
    auto* cancel = dynamic_cast<CKLNCtrlButton*>(CreateScreenByType(130)->Controls.front().get());
    ASSERT_NE(cancel, nullptr);

    auto bars = CreateScreenByType(130);
    std::vector<int32_t> tabs;
    for (const auto& c : bars->Controls) tabs.push_back(c->TabOrder);
    // Cancel is first in the list but has the negative tab order -10. The other seven controls
    // count up from 1 in list order.
    EXPECT_EQ(tabs, (std::vector<int32_t>{-10, 1, 2, 3, 4, 5, 6, 7}));

    CKLNScreenCheckBoxes checks;
    // Check box IDs start at 1300, so 1302 is the box with index 2, and its variable, numbered
    // from 01, is check03.
    auto* box = dynamic_cast<CKLNCtrlCheckBox*>(checks.FindControlById(1302));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->TabOrder, 2);
    EXPECT_EQ(box->Visible, 0);
    EXPECT_EQ(box->Enabled, 0);
    EXPECT_EQ(box->Variable, "check03");
    // The boxes take tab places equal to their index, so the bottom text follows the last box,
    // index 31, at 32. The radio screen below starts one higher and ends at 33.
    EXPECT_EQ(checks.FindControlById(204)->TabOrder, 32);
    EXPECT_EQ(checks.Cols, 4);
    EXPECT_EQ(checks.Distribute, 1);
    EXPECT_EQ(checks.ItemCount, 0);
    // -99 marks a slot of ItemOrder that holds no item. Zero could not serve, because it is the
    // index of the first item.
    EXPECT_EQ(checks.ItemOrder[31], -99);

    CKLNScreenRadioButtons radios;
    auto* radio = dynamic_cast<CKLNCtrlRadioButton*>(radios.FindControlById(635));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->TabOrder, 32);
    EXPECT_EQ(radio->Group, 1);
    // A radio button knows the ID range of its whole group, 604 to 604 + 31 = 635, and not just
    // its own ID.
    EXPECT_EQ(radio->StartID, 604);
    EXPECT_EQ(radio->EndID, 635);
    EXPECT_EQ(radios.FindControlById(204)->TabOrder, 33);
    EXPECT_EQ(radios.DefaultSelection, -99);
    EXPECT_EQ(radios.Variable, "%RadioSelection%");

    CKLNScreenEditFields edits;
    auto* field = dynamic_cast<CKLNCtrlEditField*>(edits.FindControlById(822));
    ASSERT_NE(field, nullptr);
    // An edit item takes three tab places, so the field of item 1 is at 3 * 1 + 2 = 5 and the
    // bottom text comes after all items at 3 * 32 + 1 = 97.
    EXPECT_EQ(field->TabOrder, 5);
    EXPECT_EQ(field->Variable, "%EditVar02%");
    EXPECT_EQ(field->MaskReturnMode, 1);
    EXPECT_EQ(field->SizeColumns, 4);
    EXPECT_EQ(field->StartNewRow, 1);
    // The button beside an edit field starts hidden but enabled, unlike a check box, which starts
    // with both flags at 0.
    EXPECT_EQ(edits.FindControlById(122)->Visible, 0);
    EXPECT_EQ(edits.FindControlById(122)->Enabled, 1);
    EXPECT_EQ(edits.FindControlById(204)->TabOrder, 97);

    CKLNScreenComboBoxes combos;
    auto* combo = dynamic_cast<CKLNCtrlComboBox*>(combos.FindControlById(505));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->Variable, "%Combo04%");
    EXPECT_EQ(combo->PerUser, 0);
    // Label and combo box take two tab places per item, so the fourth box is at 2 * 4 = 8 and the
    // bottom text at 9.
    EXPECT_EQ(combo->TabOrder, 8);
    EXPECT_EQ(combos.FindControlById(204)->TabOrder, 9);

    CKLNScreenButtons btns;
    // Four footer buttons, the top and bottom texts, and a button and a label for each of the six
    // items: 4 + 2 + 12 = 18.
    EXPECT_EQ(btns.Controls.size(), 18u);
    EXPECT_EQ(btns.FindControlById(126)->TabOrder, 11);
    EXPECT_EQ(btns.FindControlById(216)->TabOrder, 12);
    EXPECT_EQ(btns.FindControlById(204)->TabOrder, 13);
    EXPECT_EQ(btns.Height, 30);
    EXPECT_EQ(btns.Width, 60);
    // The items hold message IDs here and not display text, numbered from 01 while the array
    // starts at 0.
    EXPECT_EQ(btns.Items[0].ButtonText, "IDS_CTRL_BUTTON_01");
    EXPECT_EQ(btns.Items[5].StaticText, "IDS_CTRL_STATICTEXT_LABEL_06");

    CKLNScreenLicenseAgreement lic;
    auto* text = dynamic_cast<CKLNCtrlScrollingText*>(lic.FindControlById(400));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->ReadOnly, 1);
    EXPECT_EQ(text->SpecifyType, 1);
    EXPECT_EQ(dynamic_cast<CKLNCtrlRadioButton*>(lic.FindControlById(603))->Group, 0);

    auto st = CreateScreenByType(100);
    // Heading and body are the same class, and only this flag tells them apart.
    EXPECT_EQ(dynamic_cast<CKLNCtrlStaticText*>(st->FindControlById(300))->IsHeading, 1);
    EXPECT_EQ(dynamic_cast<CKLNCtrlStaticText*>(st->FindControlById(200))->IsHeading, 0);
}

TEST(ScreenTypes, DefaultEventScriptsAndProgressModes) {
    auto s = CreateScreenByType(165);
    EXPECT_EQ(s->FindEvent("On Next")->Script, "Screen.Next();");
    EXPECT_EQ(s->FindEvent("On Cancel")->Script, "if g_ConfirmSetupAbort() then\r\n\tApplication.Exit();\r\nend");
    EXPECT_EQ(s->FindEvent("On Ctrl Message")->Args, "number e_CtrlID, number e_MsgID, table e_Details");

    CKLNScreenProgressBars p;
    // Both scripts are set before the switch. On Preload exists in both modes and On Start only in
    // mode 0, so one text has to survive and the other has to go.
    p.FindEvent("On Preload")->Script = "kept()";
    p.FindEvent("On Start")->Script = "dropped()";
    p.SetWhileInstallingMode(1);
    EXPECT_EQ(EventNames(p), (std::vector<std::string>{"On Preload", "On Cancel", "On Progress"}));
    EXPECT_EQ(p.FindEvent("On Preload")->Script, "kept()");
    EXPECT_EQ(p.FindEvent("On Progress")->Args,
              "number e_Stage, string e_CurrentItemText, number e_CurrentItemPct, number e_StagePct");
    p.SetWhileInstallingMode(0);
    // Going back to mode 0 creates On Start anew with an empty script. What it held before the
    // first switch is not remembered.
    EXPECT_EQ(p.FindEvent("On Start")->Script, "");
}

TEST(ScreenTypes, DefaultMessagesOfEachType) {
    // The sums split general messages from item messages: an edit item has 5 (5 * 32 = 160), a
    // combo item 3 (3 * 4 = 12) and a button item 2 (2 * 6 = 12).
    const struct {
        uint32_t type;
        size_t count;
        std::vector<std::pair<std::string, std::string>> some;
    } cases[] = {
        {100, 9, {{"IDS_CTRL_STATICTEXT_BODY", "Your text goes here."}, {"IDS_CTRL_HEADINGTEXT_BODY", "Title"}}},
        {105, 9, {{"IDS_CTRL_SCROLLTEXT_BODY", "Insert your text here..."}, {"IDS_CTRL_SCROLLTEXT_FILE", ""}}},
        {120, 9 + 160, {{"IDS_CTRL_STATICTEXT_LABEL_32", "Prompt 32:"}, {"IDS_CTRL_BUTTON_07", "..."}}},
        {125, 11, {{"IDS_CTRL_RADIOBTN_AGREE", "I agree to the terms of this license agreement"}}},
        {130, 11, {{"IDS_CTRL_STATICTEXT_LABEL_04", "Performing Actions..."}, {"IDS_CTRL_BUTTON_CANCEL", "Cancel"}}},
        {135, 9 + 32, {{"IDS_CTRL_RADIO_BUTTON_17", "Option 17"}}},
        {140, 9 + 12, {{"IDS_CTRL_STATICTEXT_LABEL_03", "Combo 03:"}, {"IDS_CTRL_COMBOBOX_04_ITEMS", ""}}},
        {150, 9 + 32,
         {{"IDS_CTRL_STATICTEXT_BOTTOMINSTRUCTIONS", "Note: You may select as many options as you want.\r\n"},
          {"IDS_CTRL_CHECK_BOX_32", "Option 32"}}},
        {155, 7, {{"IDS_CTRL_STATICTEXT_TOPINSTRUCTIONS", "Performing Actions: "}}},
        {160, 10, {{"IDS_CTRL_LISTBOX", ""}}},
        {165, 9 + 12,
         {{"IDS_CTRL_BUTTON_06", "Button 06"},
          {"IDS_CTRL_STATICTEXT_LABEL_01", "Use this text to describe what happens when you click on button 01."}}},
        {170, 7, {{"IDS_WINDOW_TITLE", "%ProductName% Setup"}, {"IDS_CTRL_BUTTON_NEXT", "Next >"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto s = CreateScreenByType(c.type);
        CKLNMessageList list;
        // The defaults go into a list outside the screen, so the count holds just what this one
        // call adds. The screen itself has no language yet.
        s->AddDefaultMessages(&list);
        EXPECT_EQ(list.size(), c.count);
        for (const auto& [id, text] : c.some) {
            const CKLNMessageID* m = FindMessageById(list, id);
            ASSERT_NE(m, nullptr) << id;
            EXPECT_EQ(m->Text, text) << id;
        }
    }
}

TEST(ScreenTypes, ItemListsAddRemoveAndPrune) {
    CKLNScreenButtons b;
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(b.AddItem(i));
    EXPECT_FALSE(b.AddItem(0));
    // The list and the count are both reset here, so the adds that follow fill the slots from the
    // start again.
    b.ClearItems();
    b.NumButtons = 0;
    for (int i : {4, 0, 2}) b.AddItem(i);
    // RemoveItem takes an item index, not a position. Taking 4 out of 4, 0, 2 moves the others up
    // to 0, 2 and puts -99 in the freed slot.
    b.RemoveItem(4);
    EXPECT_EQ(b.NumButtons, 2);
    EXPECT_EQ((std::vector<int32_t>{b.ItemOrder[0], b.ItemOrder[1], b.ItemOrder[2]}),
              (std::vector<int32_t>{0, 2, -99}));
    // 125 is the button of item 4 (121 + 4). Its Visible flag is 1 although the item was just
    // taken out of the list, so the flag alone does not tell whether an item is shown.
    EXPECT_EQ(b.FindControlById(125)->Visible, 1);
    b.RemoveItem(4);  // not shown: nothing
    EXPECT_EQ(b.NumButtons, 2);

    CKLNScreenCheckBoxes c;
    auto lang = std::make_unique<CKLNLanguageFile>();
    lang->Language.Primary = 9;
    lang->Language.Default = 1;
    lang->Messages.push_back(std::make_unique<CKLNMessageID>("IDS_CTRL_CHECK_BOX_10", "Tenth"));
    c.Languages.push_back(std::move(lang));
    // The language must already be in the list when it is selected. The store then has the texts
    // from which the label checked further down is taken.
    c.MsgStore.SelectLanguage(9, {}, false);
    for (int i : {5, 2, 9}) c.AddItem(i);
    c.RemoveItem(2);
    EXPECT_EQ(c.ItemCount, 2);
    EXPECT_EQ(c.ItemOrder[1], 9);
    EXPECT_EQ(c.ItemOrder[31], -99);
    auto* box = dynamic_cast<CKLNCtrlCheckBox*>(c.FindControlById(1302));
    // After the removal both flags are 1, although a new screen starts its boxes with 0 for both.
    EXPECT_EQ(box->Visible, 1);
    EXPECT_EQ(box->Enabled, 1);
    c.RemoveItem(9);
    // Item 9 is box 1309 and message number 10, so after removal its label is the text from the
    // selected language and not a built-in default.
    EXPECT_EQ(dynamic_cast<CKLNCtrlCheckBox*>(c.FindControlById(1309))->Label, "Tenth");

    c.EnsureItemMessages();
    // The language had one message, so 31 are added. The one that was there keeps its text, which
    // shows that existing IDs are not overwritten.
    EXPECT_EQ(c.Languages[0]->Messages.size(), 32u);
    EXPECT_EQ(FindMessageById(c.Languages[0]->Messages, "IDS_CTRL_CHECK_BOX_10")->Text, "Tenth");
    // Items 2 and 9 were removed above, so even the user's text "Tenth" is dropped. Item 5 keeps
    // message number 06.
    c.PruneItemMessages();  // only item 5 is shown
    ASSERT_EQ(c.Languages[0]->Messages.size(), 1u);
    EXPECT_EQ(c.Languages[0]->Messages[0]->ID, "IDS_CTRL_CHECK_BOX_06");

    CKLNScreenComboBoxes combos;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(combos.AddItem(3 - i));
    EXPECT_FALSE(combos.AddItem(0));

    CKLNScreenEditFields e;
    e.AddItem(0);
    // The screen owns the control, and RemoveItem resets its settings in place without deleting
    // it, so this pointer can still be used afterwards.
    auto* edit = dynamic_cast<CKLNCtrlEditField*>(e.FindControlById(821));
    edit->SizeColumns = 2;
    edit->Variable = "%Mine%";
    e.RemoveItem(0);
    EXPECT_EQ(e.ItemCount, 0);
    EXPECT_EQ(edit->SizeColumns, 4);
    EXPECT_EQ(edit->Variable, "%EditVar01%");
    EXPECT_EQ(edit->Visible, 1);
    // Removing an edit item leaves the field's flag at 1 but hides the button beside it.
    EXPECT_EQ(e.FindControlById(121)->Visible, 0);
    // Valid item indexes here are 0 to 31. A larger one must be ignored and must not reach past
    // the slots.
    e.RemoveItem(40);  // outside the items: nothing
}

// Every item screen adds each item's messages to a language that lacks
// them, and prunes the messages of exactly the items that are not shown.
TEST(ScreenTypes, ItemMessagesEnsuredAndPrunedPerScreenType) {
    // The shown item is counted from 0 and the message IDs from 01, so item 31 keeps the five
    // messages ending in 32. The combo label sample has no colon, while AddDefaultMessages gives
    // "Combo 03:" with one.
    const struct {
        uint32_t type;
        int32_t shown;
        size_t ensured;
        std::pair<std::string, std::string> sample;
        std::vector<std::string> kept;
    } cases[] = {
        {150, 5, 32, {"IDS_CTRL_CHECK_BOX_32", "Option 32"}, {"IDS_CTRL_CHECK_BOX_06"}},
        {135, 0, 32, {"IDS_CTRL_RADIO_BUTTON_07", "Option 07"}, {"IDS_CTRL_RADIO_BUTTON_01"}},
        {140, 2, 12, {"IDS_CTRL_STATICTEXT_LABEL_04", "Combo 04"},
         {"IDS_CTRL_STATICTEXT_LABEL_03", "IDS_CTRL_COMBOBOX_03_DEFAULT", "IDS_CTRL_COMBOBOX_03_ITEMS"}},
        {120, 31, 160, {"IDS_CTRL_BUTTON_02", "..."},
         {"IDS_CTRL_STATICTEXT_LABEL_32", "IDS_CTRL_EDIT_32", "IDS_CTRL_BUTTON_32", "IDS_CTRL_EDIT_MASK_32",
          "IDS_CTRL_EDIT_MASK_PLACE_HOLDER_32"}},
        {165, 1, 12,
         {"IDS_CTRL_STATICTEXT_LABEL_06", "Use this text to describe what happens when you click on button 06."},
         {"IDS_CTRL_BUTTON_02", "IDS_CTRL_STATICTEXT_LABEL_02"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<CKLNScreenBase> s = CreateScreenByType(c.type);
        ASSERT_NE(s, nullptr);
        // The language starts with no messages at all, so the count after EnsureItemMessages is
        // made up of item messages alone.
        auto lang = std::make_unique<CKLNLanguageFile>();
        lang->Language.Primary = 9;
        lang->Language.Default = 1;
        s->Languages.push_back(std::move(lang));
        // Just one of the casts below fits a given screen. If none did, added would stay false and
        // the test would stop before checking messages.
        bool added = false;
        if (auto* x = dynamic_cast<CKLNScreenCheckBoxes*>(s.get())) added = x->AddItem(c.shown);
        if (auto* x = dynamic_cast<CKLNScreenRadioButtons*>(s.get())) added = x->AddItem(c.shown);
        if (auto* x = dynamic_cast<CKLNScreenComboBoxes*>(s.get())) added = x->AddItem(c.shown);
        if (auto* x = dynamic_cast<CKLNScreenEditFields*>(s.get())) added = x->AddItem(c.shown);
        if (auto* x = dynamic_cast<CKLNScreenButtons*>(s.get())) added = x->AddItem(c.shown);
        ASSERT_TRUE(added);

        s->EnsureItemMessages();
        // A reference and not a copy, so the loop after PruneItemMessages sees the shortened list.
        const CKLNMessageList& messages = s->Languages[0]->Messages;
        EXPECT_EQ(messages.size(), c.ensured);
        const CKLNMessageID* m = FindMessageById(messages, c.sample.first);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Text, c.sample.second);

        s->PruneItemMessages();
        std::vector<std::string> kept;
        for (const auto& k : messages) kept.push_back(k->ID);
        // The order is compared as well: pruning has to leave the remaining messages in the
        // sequence in which they were added.
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(ScreenTypes, RadioClickSetsDefaultSelectionAndVariable) {
    RecordingContext ctx;
    // Makes ctx the project context until the end of the test. It is declared after ctx, so it is
    // destroyed first and the context is never left pointing at a dead object.
    ScopedProjectContext scoped(&ctx);
    CKLNScreenRadioButtons r;
    auto* radio = dynamic_cast<CKLNCtrlRadioButton*>(r.FindControlById(610));
    // The button needs to be enabled for its click to store the variable, as the second click, on
    // a button left disabled, shows.
    radio->Enabled = 1;
    radio->SetChecked(1);
    CCtrlMessage click(610, kCtrlMsgClick);
    r.OnCtrlMessage(&click);
    EXPECT_EQ(r.DefaultSelection, 610);
    // The value stored is the control's ID as decimal text, not the item's index or label.
    EXPECT_EQ(ctx.vars["%RadioSelection%"], "610");
    // A disabled button moves the selection but sets no variable.
    CCtrlMessage other(611, kCtrlMsgClick);
    r.OnCtrlMessage(&other);
    EXPECT_EQ(r.DefaultSelection, 611);
    EXPECT_EQ(ctx.vars["%RadioSelection%"], "610");

    // Help is handled and runs its event only; Next without its event too.
    std::vector<std::string> ran;
    // The fake host is set up only now, so the two radio clicks above leave nothing in ran. The
    // list is declared before it and so outlives the callback that writes to it.
    screentest::ScopedFakeHost fake;
    fake.host.onScript = [&](const std::string& name, const std::string&, const std::string&) {
        ran.push_back(name);
    };
    r.Name = "Pick";
    CCtrlMessage help(103, 5);
    r.OnCtrlMessage(&help);
    EXPECT_TRUE(help.Handled);
    EXPECT_TRUE(ran.empty());
    CCtrlMessage next(100, kCtrlMsgClick);
    r.OnCtrlMessage(&next);
    EXPECT_TRUE(next.Handled);
    // Scripts are reported under the screen's name and the event's name, which is why Name is set
    // above. Help added no entry, so Next is the only one.
    EXPECT_EQ(ran, (std::vector<std::string>{"Pick > On Next"}));
}

TEST(ScreenTypes, CustomScreenRecordsAndTabMoves) {
    CKLNScreenCustom s;
    // AddControl takes ownership and returns a plain pointer into the screen. It also gives the
    // control its ID, the first free one from 121 for buttons.
    auto* b1 = s.AddControl(std::make_unique<CKLNCtrlButton>());
    auto* b2 = s.AddControl(std::make_unique<CKLNCtrlButton>());
    EXPECT_EQ(b1->ID, 121);
    EXPECT_EQ(b2->ID, 122);
    ASSERT_EQ(s.CustomCtrlList.size(), 2u);

    // RemoveControl drops the record, and the test then takes the control itself out of Controls.
    // Position 4 is b1, as the four footer buttons come first, and b1 must not be used after that.
    s.RemoveControl(b1);
    s.Controls.erase(s.Controls.begin() + 4);
    auto* b3 = s.AddControl(std::make_unique<CKLNCtrlButton>());
    // 121 is free again and is given out before 123, so an ID does not identify one control for
    // the whole life of a screen.
    EXPECT_EQ(b3->ID, 121);
    auto t = std::make_unique<CKLNCtrlStaticText>();
    t->ID = 211;
    s.AddControl(std::move(t));

    auto order = [&] {
        std::vector<int32_t> v;
        for (const auto& r : s.CustomCtrlList) v.push_back(r->ID);
        return v;
    };
    // New records go to the end whatever their ID, so the reused 121 comes after 122.
    EXPECT_EQ(order(), (std::vector<int32_t>{122, 121, 211}));
    s.MoveControlToFront(211);
    EXPECT_EQ(order(), (std::vector<int32_t>{211, 122, 121}));
    // Three moves that must change nothing: the last record cannot go later, the first cannot go
    // earlier, and 999 has no record.
    s.MoveControlLater(121);
    s.MoveControlEarlier(211);
    s.MoveControlLater(999);
    EXPECT_EQ(order(), (std::vector<int32_t>{211, 122, 121}));
    s.MoveControlToEnd(211);
    // From 122, 121, 211 this swaps 121 with the record before it and gives 121, 122, 211.
    s.MoveControlEarlier(121);
    EXPECT_EQ(order(), (std::vector<int32_t>{121, 122, 211}));

    // The control reaches its record through the Screen pointer, so that SetRect also updates the
    // rectangle kept in the list. Without a window the test has to set the pointer itself.
    b2->Screen = &s;  // set when its window is made
    b2->SetRect({10, 20, 110, 50}, {});
    EXPECT_EQ(s.FindControlInfo(122)->GetRect(), (QVRect{10, 20, 110, 50}));
    // A control that has no record on this screen gets null, and no new record is made for it.
    EXPECT_EQ(s.UpdateControlInfo(CKLNCtrlButton{}), nullptr);
}

TEST(ScreenTypes, ControlIdConstantsFileNamesTheStandardIds) {
    CXmlDocument doc;
    // The test reads the data file from the program folder and stops here if it is absent, since
    // each check below looks names up in it.
    ASSERT_TRUE(doc.LoadFile(GetProgramFolderPath() + "\\Data\\_ctrl_IDs.xml"));
    // First and last IDs of the ranges are included: 121 is button 01 and 121 + 31 = 152 is button
    // 32, and 1300 + 31 = 1331 is check box 32.
    const std::map<int32_t, std::string> standard = {
        {100, "CTRL_BUTTON_NEXT"},      {101, "CTRL_BUTTON_BACK"},
        {102, "CTRL_BUTTON_CANCEL"},    {103, "CTRL_BUTTON_HELP"},
        {900, "CTRL_PROGRESS_BAR_01"},  {901, "CTRL_PROGRESS_BAR_02"},
        {200, "CTRL_STATICTEXT_BODY"},  {300, "CTRL_HEADINGTEXT_BODY"},
        {203, "CTRL_STATICTEXT_TOPINSTRUCTIONS"}, {204, "CTRL_STATICTEXT_BOTTOMINSTRUCTIONS"},
        {400, "CTRL_SCROLLTEXT_BODY_01"}, {1400, "CTRL_LIST_BOX_01"},
        {602, "CTRL_RADIOBTN_AGREE"},   {603, "CTRL_RADIOBTN_DISAGREE"},
        {121, "CTRL_BUTTON_01"},        {152, "CTRL_BUTTON_32"},
        {242, "CTRL_STATICTEXT_LABEL_32"}, {505, "CTRL_COMBOBOX_04"},
        {635, "CTRL_RADIO_BUTTON_32"},  {852, "CTRL_EDIT_32"},
        {1331, "CTRL_CHECK_BOX_32"},    {1600, "CTRL_GROUP_BOX_01"},
    };
    for (const auto& [id, name] : standard) EXPECT_EQ(FindControlConstantName(id, doc), name) << id;

    // Every control of every screen type has a constant name.
    for (uint32_t type : {100u, 105u, 120u, 125u, 130u, 135u, 140u, 150u, 155u, 160u, 165u, 170u}) {
        // Goes through the real controls of each new screen, so a control added to a type later
        // fails here until its ID has a name in the file.
        auto s = CreateScreenByType(type);
        for (const auto& c : s->Controls)
            EXPECT_NE(FindControlConstantName(c->ID, doc), "NOT_FOUND") << type << " " << c->ID;
    }
    // A custom screen names its controls from the same file.
    CKLNScreenCustom custom;
    // The constants are loaded before the control is added, so its name can be looked up when it
    // gets its ID.
    custom.LoadControlIdConstants();
    custom.AddControl(std::make_unique<CKLNCtrlCheckBox>());
    ASSERT_NE(custom.GetControlIdConstants(), nullptr);
    EXPECT_EQ(custom.GetControlIdConstants()->front()->Name, "CTRL_CHECK_BOX_01");
}
