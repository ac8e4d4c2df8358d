// The custom controls' property dialogs over a custom screen of two
// languages: texts per language with OK and Cancel, the dependent states of
// the edit-field and scrolling-text dialogs, Browse and Import through
// recorded pickers and prompts.
#include "tests/ui/DialogDriving.h"
#include "tests/ui/TwoLanguageDocFixture.h"
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/UiHelpers.h"
#include "core/Archive.h"
#include "core/MemFile.h"
#include "designer/ControlDialogModels.h"
#include "designer/CustomScreenEditorModel.h"
#include "designer/ui/ControlDialogs.h"
#include "document/DesignDoc.h"
#include "screens/ControlTypes.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNCtrlScrollingText.h"
#include "screens/KLNMessageID.h"
#include "screens/KLNScreenCustom.h"
#include "settings/ui/LanguageComboBox.h"
#include "tests/document/DocumentTestSupport.h"

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <unistd.h>

using namespace qvtest;

namespace {

// A click on a radio button of the dialog.
void ClickRadio(wxWindow* dlg, int id) {
    // The cast gives null both for a missing id and for a control of another kind. The ASSERT then
    // leaves only this helper, and the calling test goes on with a failure recorded.
    auto* radio = dynamic_cast<wxRadioButton*>(dlg->FindWindow(id));
    ASSERT_TRUE(radio) << id;
    radio->SetValue(true);
    wxCommandEvent e(wxEVT_RADIOBUTTON, id);
    // SetValue changes the button without sending an event. The click is therefore sent by hand,
    // or the dialog would not update the fields that depend on the choice.
    e.SetEventObject(radio);
    e.SetInt(1);
    radio->ProcessWindowEvent(e);
}

// Sets the box without sending an event. That is enough for boxes whose state the dialog reads
// when it is closed with OK, but code that reacts to a click would not run.
void SetBox(wxWindow* dlg, int id, bool on) {
    auto* box = dynamic_cast<wxCheckBox*>(dlg->FindWindow(id));
    ASSERT_TRUE(box) << id;
    box->SetValue(on);
}

class ControlDialogsTest : public TwoLanguageDocTest {
protected:
    // The custom screen has a file for each of the document's languages.
    void SetUp() override {
        // The base class has to be set up first, since the language files added next follow the
        // languages of its document. The ASSERT stops here if that failed.
        ASSERT_NO_FATAL_FAILURE(TwoLanguageDocTest::SetUp());
        AddLanguageFiles(screen);
    }
    CKLNCtrlBase* Add(int32_t type) { return screen.AddControl(CreateControlOfType(type)); }
    std::string TextIn(int32_t primary, const std::string& id) const {
        return TwoLanguageDocTest::TextIn(&screen, primary, id);
    }
    void SetText(int32_t primary, const std::string& id, const std::string& text) {
        // Only the file of the given language is changed. A message that exists gets the new text,
        // and a missing one is added, so a test need not know whether the control came with texts.
        for (auto& f : screen.Languages)
            if (f->Language.Primary == primary) {
                if (CKLNMessageID* m = FindMessageById(f->Messages, id)) m->Text = text;
                else f->Messages.push_back(std::make_unique<CKLNMessageID>(id, text));
            }
    }
    // Runs the dialog of the model with the script; its result.
    bool Run(CControlDialogModel& model, std::function<void(CCustCtrlPropDlg*)> script) {
        // Each dialog starts in the default language.
        doc->CurrentLanguage = startLanguage;
        // The dialog blocks in the second function until it is closed, and the first one drives it
        // meanwhile. The script therefore has to end by pressing a button that closes the dialog.
        // The result is true after OK and false after Cancel.
        return WhileModal(
            [&] {
                auto* dlg = FindShown<CCustCtrlPropDlg>();
                ASSERT_TRUE(dlg);
                script(dlg);
            },
            [&] { return RunControlDialog(nullptr, model, doc.get()); });
    }

    CKLNScreenCustom screen;
    CKLNLanguageMap startLanguage;
};

} // namespace

TEST_F(ControlDialogsTest, CancelAfterALanguageSwitchLeavesTheScreenAsItWas) {
    CKLNCtrlBase* box = Add(kCtrlGroupBox);
    SetText(kEnglish, box->GetMessageId(), "Options");
    SetText(kGerman, box->GetMessageId(), "Optionen");
    // The whole screen is kept as bytes. Comparing them at the end finds a change in a text, a
    // setting or the order of the messages, also in places the test does not name.
    const std::string before = ArchiveOf(screen);
    auto model = CreateControlDialogModel(*box, screen);
    ASSERT_TRUE(model);
    std::string title, label, german;
    const bool ok = Run(*model, [&](CCustCtrlPropDlg* dlg) {
        title = dlg->GetTitle().utf8_string();
        EXPECT_EQ(dlg->GetHelpTopic(), "CUSTOM_GROUP_BOX_PROPERTIES");
        EXPECT_EQ(dlg->GetTextEdit(0)->GetValue(), "Options");
        dlg->GetTextEdit(0)->SetValue("Changed");
        SetBox(dlg, 1364, false);
        ChooseLanguage(dlg->GetLanguageCombo(), 1);
        // The languages are picked by their place in the list, 0 for English and 1 for German. A
        // switch keeps the texts of the language being left, so by the time of Cancel both
        // languages hold edits that have to be undone.
        german = dlg->GetTextEdit(0)->GetValue().utf8_string();
        dlg->GetTextEdit(0)->SetValue("Geaendert");
        ChooseLanguage(dlg->GetLanguageCombo(), 0);
        // Back in English: the text edited before the switch.
        EXPECT_EQ(dlg->GetTextEdit(0)->GetValue(), "Changed");
        Shot(dlg, "group_box_dialog");
        Press(dlg, wxID_CANCEL);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(title, "Group Box Properties");
    EXPECT_EQ(german, "Optionen");
    EXPECT_EQ(ArchiveOf(screen), before);
    EXPECT_EQ(box->Visible, 1);
}

TEST_F(ControlDialogsTest, OkStoresEachLanguagesTextsAndTheSettingsInTheModel) {
    // Per type: the box that clears Visible.
    struct Case {
        int32_t type;
        int visibleBox;
    } cases[] = {{kCtrlButton, 1364},     {kCtrlStaticText, 1364}, {kCtrlProgressBar, 1364}, {kCtrlCheckBox, 1013},
                 {kCtrlListBox, 1013},    {kCtrlComboBox, 1013},   {kCtrlEditField, 1013},   {kCtrlScrollingText, 1364}};
    for (const Case& c : cases) {
        CKLNCtrlBase* control = Add(c.type);
        auto model = CreateControlDialogModel(*control, screen);
        ASSERT_TRUE(model) << c.type;
        const bool ok = Run(*model, [&](CCustCtrlPropDlg* dlg) {
            // The number of text fields differs by control type, so the loop follows the model.
            // The index in the text, such as "en 0" and "en 1", shows up two fields stored under
            // each other's message.
            for (size_t i = 0; i < model->Texts.size(); ++i)
                dlg->GetTextEdit(i)->SetValue("en " + std::to_string(i));
            SetBox(dlg, c.visibleBox, false);
            ChooseLanguage(dlg->GetLanguageCombo(), 1);
            for (size_t i = 0; i < model->Texts.size(); ++i) dlg->GetTextEdit(i)->SetValue("de " + std::to_string(i));
            Press(dlg, wxID_OK);
        });
        ASSERT_TRUE(ok) << c.type;
        for (size_t i = 0; i < model->Texts.size(); ++i) {
            const std::string& id = model->Texts[i].messageId;
            EXPECT_EQ(TextIn(kEnglish, id), "en " + std::to_string(i)) << id;
            EXPECT_EQ(TextIn(kGerman, id), "de " + std::to_string(i)) << id;
        }
        // The control changes only when the editor applies the model.
        EXPECT_EQ(control->Visible, 1) << c.type;
        // OK has written the texts to the screen, but the settings wait in the model until this
        // call. Code that runs the dialog and leaves this out would lose the settings and keep the
        // texts.
        model->ApplyToControl(*control);
        EXPECT_EQ(control->Visible, 0) << c.type;
    }
}

TEST_F(ControlDialogsTest, EditFieldMaskFieldsFollowTheInputStyleAndMultilineWritesZero) {
    auto* edit = dynamic_cast<CKLNCtrlEditField*>(Add(kCtrlEditField));
    ASSERT_TRUE(edit);
    edit->Style = 2;  // neither 0 nor 1: the box shows unchecked
    edit->Mode = 0;
    auto model = CreateControlDialogModel(*edit, screen);
    std::vector<bool> maskStates;
    const bool ok = Run(*model, [&](CCustCtrlPropDlg* dlg) {
        // Fields 1682 and 1683 have to be enabled or disabled together, so one recorded state
        // stands for both. The first is taken before any click and shows what Mode 0 gives.
        auto state = [&] {
            const bool mask = dlg->FindWindow(1682)->IsEnabled();
            EXPECT_EQ(dlg->FindWindow(1683)->IsEnabled(), mask);
            maskStates.push_back(mask);
        };
        EXPECT_FALSE(dynamic_cast<wxCheckBox*>(dlg->FindWindow(1200))->GetValue());
        state();
        ClickRadio(dlg, 1680);
        state();
        dlg->GetTextEdit(1)->SetValue("###-###");
        ClickRadio(dlg, 1679);
        state();
        ClickRadio(dlg, 1680);
        state();
        Shot(dlg, "edit_field_dialog");
        Press(dlg, wxID_OK);
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(maskStates, (std::vector<bool>{false, true, false, true}));
    model->ApplyToControl(*edit);
    // The box was shown unchecked for the odd value 2, and unchecked is written back as 0. The
    // original number is not kept, even though nobody touched the box.
    EXPECT_EQ(edit->Style, 0);
    EXPECT_EQ(edit->Mode, 2);
    EXPECT_EQ(edit->Mask, "###-###");
    // The radio click stored the mask typed before it.
    EXPECT_EQ(TextIn(kEnglish, model->Texts[1].messageId), "###-###");
}

TEST_F(ControlDialogsTest, ScrollingTextSourceSwitchAndBrowse) {
    auto* text = dynamic_cast<CKLNCtrlScrollingText*>(Add(kCtrlScrollingText));
    ASSERT_TRUE(text);
    text->SpecifyType = 1;
    text->IsHTML = 1;
    auto model = CreateControlDialogModel(*text, screen);
    const std::string fileBefore = TextIn(kEnglish, model->Texts[1].messageId);
    // The answer is queued before the dialog runs. Browse then takes it in place of a real file
    // picker, which would block the test.
    rec.pickerAnswers = {qv::platform::PickerAnswer(false, "C:\\Docs\\readme.htm")};
    std::string shownPath;
    const bool ok = Run(*model, [&](CCustCtrlPropDlg* dlg) {
        auto on = [&](int id) { return dlg->FindWindow(id)->IsEnabled(); };
        // Specify now: the text and Import.
        EXPECT_TRUE(on(1084));
        EXPECT_TRUE(on(1009));
        EXPECT_FALSE(on(1545));
        EXPECT_FALSE(on(1047));
        // Switching the source turns both pairs around: the text and its Import button go off, the
        // path and its Browse button come on. Browse can be pressed only after this.
        ClickRadio(dlg, 1543);
        EXPECT_FALSE(on(1084));
        EXPECT_FALSE(on(1009));
        EXPECT_TRUE(on(1545));
        EXPECT_TRUE(on(1047));
        Press(dlg, 1047);
        shownPath = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(1545))->GetValue().utf8_string();
        Shot(dlg, "scrolling_text_dialog");
        Press(dlg, wxID_CANCEL);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(shownPath, "C:\\Docs\\readme.htm");
    ASSERT_EQ(rec.pickers.size(), 1u);
    EXPECT_TRUE(rec.pickers[0].mustExist);
    // The search is tied to position 0, so this checks that the filter begins with the HTML files.
    // The control was marked as HTML above.
    EXPECT_EQ(rec.pickers[0].filter.rfind("HTML Files (*.htm;*.html)", 0), 0u);
    // Cancel took the browsed path back out of the messages.
    EXPECT_EQ(TextIn(kEnglish, model->Texts[1].messageId), fileBefore);
}

TEST_F(ControlDialogsTest, ImportShowsTheLoadMessagesAndKeepsTheText) {
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("docs/a.txt"), "Line one\r\nLine two"));
    // One byte more than 10 MiB, that is 10485761 bytes, which the import has to refuse.
    ASSERT_TRUE(WriteHostFile(folders.tmp.hostPath("docs/big.txt"), std::string(10 * 1024 * 1024 + 1, 'x')));
    const std::string good = folders.tmp.winPath("docs/a.txt");
    const std::string big = folders.tmp.winPath("docs/big.txt");
    const std::string missing = folders.tmp.winPath("docs/none.txt");
    struct Case {
        std::string path;
        std::string message;  // empty: imported
        std::string body;
    } cases[] = {
        {big, "Error: The specified file: '" + big + "' is to large to read.", "kept"},
        {missing, "Error: The specified file: '" + missing + "' could not be found.", "kept"},
        {good, "", "Line one\r\nLine two"},
    };
    // The answers for all runs are queued at once, in the order of the cases. Each run presses
    // Import once and so uses up one answer; a second press would shift the rest.
    for (const Case& c : cases) rec.pickerAnswers.push_back(qv::platform::PickerAnswer(false, c.path));
    for (const Case& c : cases) {
        CKLNCtrlBase* control = Add(kCtrlScrollingText);
        auto model = CreateControlDialogModel(*control, screen);
        rec.prompts.clear();
        std::string body;
        Run(*model, [&](CCustCtrlPropDlg* dlg) {
            // Import belongs to the choice of typing the text in the dialog, so that source is
            // selected first. The word "kept" is then set to see whether a failed import touches
            // the field.
            ClickRadio(dlg, 1544);
            dlg->GetTextEdit(0)->SetValue("kept");
            Press(dlg, 1009);
            body = GetControlText(dlg->GetTextEdit(0));
            Press(dlg, wxID_OK);
        });
        EXPECT_EQ(body, c.body) << c.path;
        if (c.message.empty()) {
            EXPECT_TRUE(rec.prompts.empty());
        } else {
            ASSERT_EQ(rec.prompts.size(), 1u) << c.path;
            EXPECT_EQ(rec.prompts[0].text, c.message);
            EXPECT_EQ(rec.prompts[0].caption, "Error");
            EXPECT_EQ(rec.prompts[0].icon, qv::platform::PromptIcon::Error);
        }
        // The dialog was closed with OK in each case. After a failed import that stores the text
        // typed before it, and after a good one the content of the file with its line ends.
        EXPECT_EQ(TextIn(kEnglish, model->Texts[0].messageId), c.body);
    }
}

TEST_F(ControlDialogsTest, ComboLinesRefuseOtherTextAndKeepTheDialogOpen) {
    CKLNCtrlBase* combo = Add(kCtrlComboBox);
    auto model = CreateControlDialogModel(*combo, screen);
    bool stayedOpen = false;
    const bool ok = Run(*model, [&](CCustCtrlPropDlg* dlg) {
        auto* lines = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(1814));
        lines->SetValue("many");
        Press(dlg, wxID_OK);
        // The prompt has been answered by the recorder at this point, and OK has not closed the
        // dialog. The second try with 7 can therefore use the same field.
        stayedOpen = dlg->IsModal();
        lines->SetValue("7");
        Press(dlg, wxID_OK);
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].text, "Please enter an integer.");
    // The cast to a reference throws if the model is of another type, so a wrong model fails the
    // test instead of being read as something else.
    EXPECT_EQ(dynamic_cast<CComboBoxDialogModel&>(*model).Lines, 7);
}

TEST_F(ControlDialogsTest, AScreenWithoutTheChosenLanguageExchangesNoTexts) {
    CKLNCtrlBase* button = Add(kCtrlButton);
    SetText(kEnglish, button->GetMessageId(), "Next");
    // The screen lacks German, the language the document has chosen.
    screen.Languages.pop_back();
    // Run copies this into the document before the dialog opens, so the dialog starts in German,
    // for which the screen no longer has a file.
    startLanguage = *doc->ProjectLanguages.back();
    auto model = CreateControlDialogModel(*button, screen);
    std::string shown;
    const bool ok = Run(*model, [&](CCustCtrlPropDlg* dlg) {
        shown = dlg->GetTextEdit(0)->GetValue().utf8_string();
        dlg->GetTextEdit(0)->SetValue("typed");
        SetBox(dlg, 1363, false);
        Press(dlg, wxID_OK);
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(shown, "");
    // The field was empty and the text typed into it went nowhere, above all not into the English
    // file. The settings do not depend on a language, so the cleared box 1363 still arrives in the
    // model as Enabled 0.
    EXPECT_EQ(TextIn(kEnglish, button->GetMessageId()), "Next");
    EXPECT_TRUE(rec.prompts.empty());
    EXPECT_EQ(model->Enabled, 0);
}
