/*
 * Checks the models that stand between a screen control and its properties dialog. A model copies
 * the control's settings when it is built, is edited freely, and writes them back in
 * ApplyToControl. Texts that depend on the language travel separately, through LoadTexts and
 * SaveTexts, to the screen's message store under their message IDs. A language switch needs a
 * fixed order: OnLanguageDropDown while the old language is still selected, then the switch, then
 * OnLanguageChanged to load the new texts.
 */
#include "designer/ControlDialogModels.h"
#include "designer/CustomScreenEditorModel.h"
#include "screens/KLNCtrlCheckBox.h"
#include "screens/KLNCtrlComboBox.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNScreenCustom.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int32_t primary : {9, 7}) {
            auto f = std::make_unique<CKLNLanguageFile>();
            f->Language.Primary = primary;
            f->Language.Default = primary == 9 ? 1 : 0;
            screen.Languages.push_back(std::move(f));
        }
        // The tests start in language 9, and the switching test relies on that.
        screen.MsgStore.SelectLanguage(9, {}, false);
    }
    // No test deletes the returned pointer; screen is a fixture member and outlives the test body.
    CKLNCtrlBase* Add(int32_t type) { return screen.AddControl(CreateControlOfType(type)); }
    CKLNScreenCustom screen;
};

} // namespace

TEST_F(DialogTest, EachTypeHasItsDialogTitleTopicAndTexts) {
    struct Case {
        int32_t type;
        // Null stands for a title built from the control's display name followed by " Properties".
        const char* title;
        const char* topic;
        // The order counts, because other code reaches the texts by position: Texts[1] of an edit
        // field is its mask. Each type is added once to a fresh screen, so the IDs carry the
        // number 01.
        std::vector<std::string> messages;
    } cases[] = {
        {kCtrlButton, "Button Properties", "CUSTOM_BUTTON_PROPERTIES", {"IDS_CTRL_BUTTON_01"}},
        {kCtrlRadioButton, nullptr, "CUSTOM_RADIO_BUTTON_PROPERTIES", {"IDS_CTRL_RADIO_BUTTON_01"}},
        {kCtrlGroupBox, "Group Box Properties", "CUSTOM_GROUP_BOX_PROPERTIES", {"IDS_CTRL_GROUP_BOX_01"}},
        {kCtrlStaticText, nullptr, "CUSTOM_STATIC_TEXT_PROPERTIES", {"IDS_CTRL_STATICTEXT_LABEL_01"}},
        {kCtrlScrollingText, nullptr, "CUSTOM_SCROLLABLE_TEXT_PROPERTIES",
         {"IDS_CTRL_SCROLLTEXT_BODY_01", "IDS_CTRL_SCROLLTEXT_FILE_01"}},
        {kCtrlComboBox, nullptr, "CUSTOM_COMBO_BOX_PROPERTIES",
         {"IDS_CTRL_COMBOBOX_01_DEFAULT", "IDS_CTRL_COMBOBOX_01_ITEMS"}},
        {kCtrlEditField, nullptr, "CUSTOM_EDIT_FIELD_PROPERTIES",
         {"IDS_CTRL_EDIT_01", "IDS_CTRL_EDIT_MASK_01", "IDS_CTRL_EDIT_MASK_PLACE_HOLDER_01"}},
        {kCtrlProgressBar, nullptr, "CUSTOM_PROGRESS_BAR_PROPERTIES", {"IDS_CTRL_PROGRESS_BAR_01"}},
        {kCtrlCheckBox, "Check Box Properties", "CUSTOM_CHECK_BOX_PROPERTIES", {"IDS_CTRL_CHECK_BOX_01"}},
        {kCtrlListBox, nullptr, "CUSTOM_LIST_BOX_PROPERTIES", {"IDS_CTRL_LISTBOX_01"}},
    };
    for (const Case& c : cases) {
        CKLNCtrlBase* control = Add(c.type);
        auto d = CreateControlDialogModel(*control, screen);
        ASSERT_NE(d, nullptr) << c.type;
        EXPECT_EQ(d->GetTitle(), (c.title ? std::string(c.title) : control->GetTypeDisplayName() + " Properties"));
        EXPECT_EQ(d->GetHelpTopic(), c.topic);
        std::vector<std::string> ids;
        for (const auto& t : d->Texts) ids.push_back(t.messageId);
        EXPECT_EQ(ids, c.messages) << c.type;
        EXPECT_EQ(d->HasEnabled, c.type != kCtrlStaticText);
    }
    // A type without a dialog gives a null model, so callers have to test the result.
    CKLNCtrlBase base;
    base.Type = kCtrlSelectPackages;
    EXPECT_EQ(CreateControlDialogModel(base, screen), nullptr);
}

TEST_F(DialogTest, TextsStayWithTheirLanguageAcrossSwitches) {
    CKLNCtrlBase* b = Add(kCtrlButton);
    const std::string id = b->GetMessageId();
    auto d = CreateControlDialogModel(*b, screen);
    ASSERT_TRUE(d->LoadTexts());
    // Both languages begin with this same text, so finding it again after the switch proves that
    // the edit stayed in language 9.
    const std::string original = d->Texts[0].text;
    d->Texts[0].text = "Edited";
    d->OnLanguageDropDown();  // still language 9
    screen.MsgStore.SelectLanguage(7, {}, false);
    d->OnLanguageChanged();
    EXPECT_EQ(d->Texts[0].text, original);  // language 7's own text
    d->Texts[0].text = "Sieben";
    d->OnLanguageDropDown();
    screen.MsgStore.SelectLanguage(9, {}, false);
    d->OnLanguageChanged();
    EXPECT_EQ(d->Texts[0].text, "Edited");
    // Saves under language 9 only. The text for language 7 was handed over by the drop-down call
    // before the switch back.
    ASSERT_TRUE(d->SaveTexts());
    screen.MsgStore.SelectLanguage(7, {}, false);
    EXPECT_EQ(screen.MsgStore.GetMessage(id), "Sieben");

    // A message missing in the language shows its ID; without a language
    // nothing is exchanged.
    screen.RemoveMessageFromAllLanguages(id);
    d->LoadTexts();
    EXPECT_EQ(d->Texts[0].text, id);
    // This hook runs before texts are exchanged. When it returns false, loading and saving both
    // stop and the text in the dialog stays as it was.
    d->SelectLanguage = [](MessageStore&) { return false; };
    d->Texts[0].text = "kept";
    EXPECT_FALSE(d->LoadTexts());
    EXPECT_FALSE(d->SaveTexts());
    EXPECT_EQ(d->Texts[0].text, "kept");
}

TEST_F(DialogTest, ApplyWritesOnlyTheDialogsSettings) {
    auto* edit = dynamic_cast<CKLNCtrlEditField*>(Add(kCtrlEditField));
    edit->Style = 1;
    // The dialog does not edit the return mode or the read-only flag, so both must come through
    // ApplyToControl unchanged.
    edit->MaskReturnMode = 2;
    edit->ReadOnly = 1;
    CEditFieldDialogModel ed(*edit, screen);
    // Style 1 on the control shows up as MultiLine in the model, and clearing MultiLine below
    // writes Style 0 back.
    EXPECT_TRUE(ed.MultiLine);
    EXPECT_FALSE(ed.MaskFieldsEnabled());
    ed.Mode = 2;
    // The answer follows the model's present Mode and not the control, which has not been changed
    // yet.
    EXPECT_TRUE(ed.MaskFieldsEnabled());
    ed.MultiLine = false;
    ed.TextAlign = 2;
    ed.Variable = "%Name%";
    // Positions 1 and 2 are the mask and its placeholder; ApplyToControl also copies them into the
    // control's own fields.
    ed.Texts[1].text = "###";
    ed.Texts[2].text = "_";
    ed.ApplyToControl(*edit);
    EXPECT_EQ(edit->Style, 0);
    EXPECT_EQ(edit->Mode, 2);
    EXPECT_EQ(edit->TextAlign, 2);
    EXPECT_EQ(edit->Variable, "%Name%");
    EXPECT_EQ(edit->Mask, "###");
    EXPECT_EQ(edit->PlaceHolder, "_");
    EXPECT_EQ(edit->MaskReturnMode, 2);
    EXPECT_EQ(edit->ReadOnly, 1);

    auto* combo = dynamic_cast<CKLNCtrlComboBox*>(Add(kCtrlComboBox));
    // Set on the control only, to show that applying the dialog keeps it.
    combo->PerUser = 1;
    CComboBoxDialogModel cd(*combo, screen);
    cd.Sorted = 1;
    cd.ComboType = 0;
    cd.Lines = 9;
    cd.Enabled = 0;
    cd.ApplyToControl(*combo);
    EXPECT_EQ(combo->Sorted, 1);
    EXPECT_EQ(combo->ComboType, 0);
    EXPECT_EQ(combo->Lines, 9);
    EXPECT_EQ(combo->Enabled, 0);
    EXPECT_EQ(combo->PerUser, 1);

    auto* check = dynamic_cast<CKLNCtrlCheckBox*>(Add(kCtrlCheckBox));
    CCheckBoxDialogModel kd(*check, screen);
    kd.Checked = 1;
    kd.ApplyToControl(*check);
    EXPECT_EQ(check->Checked, 1);
}

TEST_F(DialogTest, ScrollingTextSourceFieldsAndImport) {
    auto* st = dynamic_cast<CKLNCtrlScrollingText*>(Add(kCtrlScrollingText));
    CScrollingTextDialogModel d(*st, screen);
    // With 0 the text comes from a file, so the file fields are enabled and the text fields are
    // not.
    d.SpecifyType = 0;
    EXPECT_TRUE(d.FileFieldsEnabled());
    EXPECT_FALSE(d.TextFieldsEnabled());
    d.IsHTML = 1;
    // rfind with position 0 matches only at the start, so this tests the first filter entry and
    // ignores the rest.
    EXPECT_EQ(d.FileFilter().rfind("HTML Files", 0), 0u);
    d.IsHTML = 0;
    EXPECT_EQ(d.FileFilter().rfind("Text Files", 0), 0u);

    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("a.txt"), "line one\r\nline two"));
    // 10 * 1024 * 1024 + 1 is one byte over 10 MiB, just enough to be refused.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("big.txt"), std::string(10 * 1024 * 1024 + 1, 'x')));
    d.LoadTexts();
    d.Body().text = "before";
    // An empty result means success; otherwise the error message is returned. The imported text
    // goes into the message store at once, with no SaveTexts call.
    EXPECT_EQ(d.ImportFile(dir.winPath("a.txt")), "");
    EXPECT_EQ(d.Body().text, "line one\r\nline two");
    EXPECT_EQ(screen.MsgStore.GetMessage(d.Body().messageId), "line one\r\nline two");

    const std::string big = dir.winPath("big.txt");
    EXPECT_EQ(d.ImportFile(big), "Error: The specified file: '" + big + "' is to large to read.");
    const std::string missing = dir.winPath("none.txt");
    EXPECT_EQ(d.ImportFile(missing), "Error: The specified file: '" + missing + "' could not be found.");
    // Neither failed import may disturb the text loaded before.
    EXPECT_EQ(d.Body().text, "line one\r\nline two");

    // The chosen path is also stored at once, under the ID of the file text and not that of the
    // body.
    d.SetBrowsedPath("C:\\Docs\\a.htm");
    EXPECT_EQ(screen.MsgStore.GetMessage(d.File().messageId), "C:\\Docs\\a.htm");
}
