// The Build Settings sheet and its pages over a document, with recorded
// prompts, pickers and dialog services.
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/DialogDriving.h"
#include "tests/ui/DesignSessionFixture.h"

#include "tests/ui/GtkAccess.h"

#include "builder/BuildSettingsRun.h"
#include "builder/ui/BuildSettingsPages.h"
#include "builder/ui/BuildSettingsSheet.h"
#include "controls/ui/DialogServices.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/UiApplication.h"
#include "document/DesignDoc.h"
#include "document/DocumentTestSupport.h"
#include "platform/Process.h"
#include "project/ui/BuildConfigWindows.h"
#include "shell/AppSettings.h"
#include "shell/CommandTable.h"
#include "shell/ui/DesignApp.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/SheetCommands.h"

#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/imaglist.h>
#include <wx/propgrid/propgrid.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <unistd.h>

#include <cstdlib>

using namespace qv::platform;
using namespace qvtest;

namespace {

using Names = std::vector<std::string>;

// Answers every call with the preset name, value and copyFrom as if the user had pressed OK, after
// noting what the caller passed in. A test sets the answers first, clicks, then reads what was
// recorded.
struct RecordingDialogs : CStandInDialogServices {
    struct Edit {
        SessionVariableMode mode;
        std::string name, value;
    };
    // Both overrides append here, so edits.back() is the latest request of either kind.
    std::vector<Edit> edits;
    std::string name, value;
    // An index into the names list given to NewBuildConfiguration, which is not the combo's sorted
    // order. With {"Main", "Beta"}, 1 means Beta, although Beta is entry 0 of the combo.
    int copyFrom = 0;
    std::vector<Names> newConfigNames;

    bool EditSessionVariable(wxWindow*, SessionVariableMode mode, std::string& n, std::string& v) override {
        // The strings are both input and output, so they must be recorded before they are
        // overwritten. Otherwise edits would hold the test's own answers rather than the texts the
        // page proposed.
        edits.push_back({mode, n, v});
        n = name;
        v = value;
        return true;
    }
    bool NewBuildConfiguration(wxWindow*, const std::vector<std::string>& names, std::string& n,
                               int& from) override {
        newConfigNames.push_back(names);
        // This request has no mode or value of its own. The SessionVariable mode and the empty
        // value only fill the record, and the proposed name is the part worth checking.
        edits.push_back({SessionVariableMode::SessionVariable, n, ""});
        n = name;
        from = copyFrom;
        return true;
    }
};

// Sends the event straight to the button's handler. ProcessEvent is synchronous, so whatever the
// click causes has been done by the time this returns.
void Click(wxWindow* button) {
    wxCommandEvent e(wxEVT_BUTTON, button->GetId());
    e.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(e);
}

// SetValue changes the box without raising an event, so the handler has to be triggered by hand.
// The box is set first because a handler may read either the box or the event.
void Toggle(wxCheckBox* box, bool on) {
    box->SetValue(on);
    wxCommandEvent e(wxEVT_CHECKBOX, box->GetId());
    e.SetEventObject(box);
    // wxCommandEvent::IsChecked() reads this integer, so it has to agree with the state of the
    // box.
    e.SetInt(on ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(e);
}

class BuildSettingsSheetTest : public UiTest {
protected:
    void SetUp() override {
        symlink((std::string(QV_BIN_DIR) + "/ui").c_str(), folders.tmp.hostPath("program/ui").c_str());
        symlink((std::string(QV_BIN_DIR) + "/Data").c_str(), folders.tmp.hostPath("program/Data").c_str());
        auto owned = std::make_unique<RecordingDialogs>();
        // The pointer must be taken before the move, which leaves owned empty. From then on the
        // application owns the object and dialogs only borrows it, so it must not be used after
        // TearDown replaces the services.
        dialogs = owned.get();
        CUiApplication::Get()->SetDialogServices(std::move(owned));
        doc = std::make_unique<CDesignDoc>();
        for (const char* name : {"1.0", "1.1"}) {
            auto v = std::make_unique<CPatchVersion>();
            v->VersionName = name;
            doc->Versions.push_back(std::move(v));
        }
        // Main goes in before Beta, so document order and the combo's sorted order differ. Both
        // define #A# with different values, which lets a test tell which configuration a write
        // reached.
        CBuildConfig* main = doc->BuildConfigs.AddConfig("Main");
        main->OutputFolder = "C:\\out\\main";
        main->VersionsInBuild = {"1.0", "1.1"};
        main->SetConstant("#A#", "main a", true);
        CBuildConfig* beta = doc->BuildConfigs.AddConfig("Beta");
        beta->OutputFolder = "C:\\out\\beta";
        beta->SetConstant("#A#", "beta a", true);
        // Drops whatever was recorded so far, so that the prompt counts in the tests start at
        // zero.
        rec.prompts.clear();
    }
    void TearDown() override {
        // Takes things apart in reverse order of use: the sheet refers to run, and run refers to
        // doc. Destroy() on a top-level window only schedules the deletion, so events are pumped
        // before run goes away. Tests that never call Open leave sheet null and skip this step.
        if (sheet) sheet->Destroy();
        PumpUi();
        run.reset();
        CUiApplication::Get()->SetDialogServices(nullptr);
        doc.reset();
        UiTest::TearDown();
    }
    // Shows the sheet without a modal loop, so the test keeps control and can drive it step by
    // step. Initial values that the pages should load, such as CodeSignSetups, must be put in doc
    // before this call. A failed ASSERT here returns from Open only, not from the calling test.
    void Open(int startPage = 0) {
        run = std::make_unique<CBuildSettingsRun>(*doc);
        sheet = new CBuildSettingsPropertySheet("Build Settings", nullptr, startPage, *run);
        sheet->Show();
        ASSERT_TRUE(WaitFor([&] { return sheet->IsShownOnScreen(); }));
        PumpUi();
    }
    // Gives null when the page at that index is of another class. The index is zero-based.
    template <class Page>
    Page* PageAt(int index) {
        return dynamic_cast<Page*>(sheet->GetBookCtrl()->GetPage(static_cast<size_t>(index)));
    }
    // Looks the name up afresh on each call and gives null when there is none, so tests also use
    // it to see that a removal or rename took place.
    CBuildConfig* Config(const std::string& name) { return doc->BuildConfigs.FindByName(name); }
    // The search stays inside the given page. That matters because pages reuse ids: 1012 is a
    // check box on Output, on Resources, on Code Signing and on Optimizations.
    static wxTextCtrl* Edit(wxWindow* page, int id) { return dynamic_cast<wxTextCtrl*>(page->FindWindow(id)); }
    // A selection change of the page's combo box, as the toolkit reports it.
    static void ChooseConfig(CBuildConfigPage* page, const std::string& name, bool dropDownFirst) {
        wxComboBox* combo = page->GetConfigCombo();
        if (dropDownFirst) {
            wxCommandEvent drop(wxEVT_COMBOBOX_DROPDOWN, combo->GetId());
            drop.SetEventObject(combo);
            combo->GetEventHandler()->ProcessEvent(drop);
        }
        // The position comes from the combo itself because its list is sorted. The second argument
        // makes the match case sensitive.
        const int index = combo->FindString(wxString::FromUTF8(name), true);
        ASSERT_NE(index, wxNOT_FOUND) << name;
        // SetSelection raises no event, hence the one built below. As with a real choice, the
        // combo already shows the new name when the handler runs, so the page cannot learn from it
        // which configuration it is leaving.
        combo->SetSelection(index);
        wxCommandEvent e(wxEVT_COMBOBOX, combo->GetId());
        e.SetEventObject(combo);
        e.SetInt(index);
        combo->GetEventHandler()->ProcessEvent(e);
    }

    doctest::DocumentFolders folders{false};
    // Refers into folders, so it must stay declared after it.
    RecordingServices& rec = folders.services;
    RecordingDialogs* dialogs = nullptr;
    std::unique_ptr<CDesignDoc> doc;
    std::unique_ptr<CBuildSettingsRun> run;
    // Not owned through this pointer. The window is released by Destroy() in TearDown.
    CBuildSettingsPropertySheet* sheet = nullptr;
};

} // namespace

TEST_F(BuildSettingsSheetTest, PagesInOrderWithCaptionsSelectorsAndHelp) {
    Open();
    EXPECT_EQ(sheet->GetTitle(), "Build Settings");
    wxBookCtrlBase* book = sheet->GetBookCtrl();
    const Names titles = {"Output", "Constants", "Code Signing", "Resources", "Pre/Post Build", "Optimizations"};
    const Names topics = {"OUTPUT", "CONSTANTS", "CODE_SIGNING", "BUILD_RESOURCES", "PRE_POST_BUILD", "OPTIMIZATIONS"};
    // The three lists run in parallel with the page index: entry 2 is "Code Signing", topic
    // "CODE_SIGNING", page id 1449.
    const int ids[] = {1371, 1374, 1449, 1451, 1375, 1446};
    // Fatal on a mismatch, because the loop below uses the indices of titles to fetch pages.
    ASSERT_EQ(book->GetPageCount(), titles.size());
    EXPECT_EQ(sheet->FindWindow(wxID_APPLY), nullptr);
    EXPECT_NE(sheet->FindWindow(wxID_HELP), nullptr);
    ASSERT_NE(sheet->GetTabImages(), nullptr);
    EXPECT_EQ(sheet->GetTabImages()->GetImageCount(), 6);
    for (size_t i = 0; i < titles.size(); ++i) {
        SCOPED_TRACE(titles[i]);
        EXPECT_EQ(book->GetPageText(i).utf8_string(), titles[i]);
        auto* page = dynamic_cast<CQVPage*>(book->GetPage(i));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetId(), ids[i]);
        EXPECT_EQ(page->GetHelpTopic(), topics[i]);
        auto* selectorPage = dynamic_cast<CBuildConfigPage*>(page);
        // Only the last page, index 5, has no configuration selector. Its settings go to
        // run->Optimizations instead of to a single configuration.
        EXPECT_EQ(selectorPage != nullptr, i != 5);
        if (!selectorPage) {
            EXPECT_EQ(page->FindWindow(CBuildConfigPage::IDC_CONFIG_COMBO), nullptr);
            continue;
        }
        EXPECT_EQ(selectorPage->GetConfigCombo()->GetId(), 1048);
        const std::pair<int, const char*> buttons[] = {
            {1018, "Add a new build configuration"},
            {1019, "Remove the current build configuration"},
            {1020, "Rename the current build configuration"}};
        for (const auto& [id, tip] : buttons) {
            CImageButton* b = selectorPage->GetSelectorButton(id);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->GetId(), id);
            EXPECT_TRUE(b->HasTooltipTool()) << tip;
        }
    }
    // The page's fields and their texts.
    auto* output = PageAt<CBldSettingsSetupFile>(0);
    EXPECT_EQ(Edit(output, 1725)->GetValue(), "C:\\out\\main");
    EXPECT_EQ(output->GetConfigCombo()->GetValue(), "Main");
    EXPECT_EQ(output->GetConfigCombo()->GetCount(), 2u);
    EXPECT_EQ(output->GetConfigCombo()->GetString(0), "Beta");  // sorted
    auto* versions = dynamic_cast<wxCheckListBox*>(output->FindWindow(1028));
    ASSERT_NE(versions, nullptr);
    EXPECT_EQ(versions->GetCount(), 2u);
    // Both boxes are ticked because Main lists 1.0 and 1.1, the two versions of the document.
    EXPECT_TRUE(versions->IsChecked(0) && versions->IsChecked(1));
    // GetLabel keeps the mnemonic marker, so the ampersand belongs in the expected text.
    EXPECT_EQ(dynamic_cast<wxCheckBox*>(output->FindWindow(1012))->GetLabel(), "E&ncrypt patch archive data");
    Shot(sheet, "build_settings_output");

    // Help shows the active page's topic.
    ScopedHelpTopics help({"OUTPUT", "OPTIMIZATIONS"});
    // The same button is clicked before and after a page change. The two requests must differ,
    // which shows that the topic is looked up at the click and not fixed when the sheet opens.
    Click(sheet->FindWindow(wxID_HELP));
    ASSERT_TRUE(sheet->SetActivePage(5));
    Click(sheet->FindWindow(wxID_HELP));
    ASSERT_EQ(rec.helpRequests.size(), 2u);
    EXPECT_EQ(rec.helpRequests[0].displayText, ScopedHelpTopics::DisplayTextOf("OUTPUT"));
    EXPECT_EQ(rec.helpRequests[1].displayText, ScopedHelpTopics::DisplayTextOf("OPTIMIZATIONS"));
    Shot(sheet, "build_settings_optimizations");
    // Pages 0 and 5 have had their pictures taken above. The empty first entry of names keeps its
    // index equal to the page index.
    for (int i : {1, 2, 3, 4}) {
        ASSERT_TRUE(sheet->SetActivePage(i));
        static const char* names[] = {"", "build_settings_constants", "build_settings_signing",
                                      "build_settings_resources", "build_settings_prepost"};
        Shot(sheet, names[i]);
    }
}

TEST_F(BuildSettingsSheetTest, SwitchingConfigurationsStoresIntoTheRightOneAndPagesFollow) {
    Open();
    auto* output = PageAt<CBldSettingsSetupFile>(0);
    // The keyboard: no drop-down before the selection changes.
    Edit(output, 1725)->SetValue("C:\\typed main");
    // The typed folder must be stored in Main before Beta's values fill the fields. In the wrong
    // order, Main would lose the text or Beta would receive it.
    ChooseConfig(output, "Beta", false);
    EXPECT_EQ(Config("Main")->OutputFolder, "C:\\typed main");
    EXPECT_EQ(Edit(output, 1725)->GetValue(), "C:\\out\\beta");
    // The mouse: the list drops down, then the selection changes.
    Edit(output, 1725)->SetValue("C:\\typed beta");
    ChooseConfig(output, "Main", true);
    // Checks the opposite direction with the drop-down event sent first. That event must not
    // change which configuration receives the typed text.
    EXPECT_EQ(Config("Beta")->OutputFolder, "C:\\typed beta");
    EXPECT_EQ(Edit(output, 1725)->GetValue(), "C:\\typed main");
    // Back to Beta, so that the next page has to show something other than the configuration the
    // sheet opened with.
    ChooseConfig(output, "Beta", false);

    // The next page shows the configuration the last one left.
    ASSERT_TRUE(sheet->SetActivePage(4));
    auto* prePost = PageAt<CBuildSettingsPrePostBuild>(4);
    EXPECT_EQ(prePost->GetConfigCombo()->GetValue(), "Beta");
    Edit(prePost, CBuildSettingsPrePostBuild::IDC_PRE_ARGS)->SetValue("-only args");
    ASSERT_TRUE(sheet->SetActivePage(0));
    // Leaving the page is what stores its fields. Arguments are accepted with no program given,
    // and the program stays empty.
    EXPECT_EQ(Config("Beta")->PreBuildCmdLine, "-only args");
    EXPECT_EQ(Config("Beta")->PreBuildProg, "");

    // Add copies the chosen configuration; Remove selects the one above.
    dialogs->name = "Copy";
    // Picks Beta, entry 1 of the names passed to the dialog. The arguments typed for Beta a moment
    // ago must therefore turn up in the copy.
    dialogs->copyFrom = 1;
    Click(output->GetSelectorButton(1018));
    ASSERT_EQ(dialogs->newConfigNames.size(), 1u);
    EXPECT_EQ(dialogs->newConfigNames[0], (Names{"Main", "Beta"}));
    EXPECT_EQ(dialogs->edits.back().name, "New Configuration");
    ASSERT_NE(Config("Copy"), nullptr);
    EXPECT_EQ(Config("Copy")->PreBuildCmdLine, "-only args");
    EXPECT_EQ(output->GetConfigCombo()->GetValue(), "Copy");
    Click(output->GetSelectorButton(1019));
    EXPECT_EQ(Config("Copy"), nullptr);
    // The sorted list was Beta, Copy, Main, so the entry above the removed one is Beta.
    EXPECT_EQ(output->GetConfigCombo()->GetValue(), "Beta");
    EXPECT_EQ(output->GetConfigCombo()->GetCount(), 2u);

    // Edit renames through the name dialog.
    wxTEST_DIALOG(Click(output->GetSelectorButton(1020)),
                  ExpectModalRun<CBuildConfigNameDialog>([](CBuildConfigNameDialog* dlg) {
                      // Renaming opens a real modal dialog instead of going through
                      // RecordingDialogs. The callback plays the user: it finds the current name,
                      // replaces it and closes with OK.
                      EXPECT_EQ(dlg->Name, "Beta");
                      dlg->Name = "Release";
                      return wxID_OK;
                  }));
    EXPECT_NE(Config("Release"), nullptr);
    EXPECT_EQ(output->GetConfigCombo()->GetValue(), "Release");
    // A removal and a rename each leave the former name here, in the order they happened. Adding
    // Copy left no entry.
    EXPECT_EQ(doc->BuildConfigTransactions.OldNames, (Names{"Copy", "Beta"}));
}

// Validation runs both on OK and on a page change. Each refused attempt raises its own prompt, so
// the count goes from 1 to 2 and then stays at 2 once the name is valid.
TEST_F(BuildSettingsSheetTest, OkWithAnEmptyFileNameStaysOnTheOutputPage) {
    Open();
    auto* output = PageAt<CBldSettingsSetupFile>(0);
    Edit(output, 1726)->SetValue("");
    Click(sheet->FindWindow(wxID_OK));
    EXPECT_TRUE(sheet->IsShown());
    EXPECT_EQ(sheet->GetBookCtrl()->GetSelection(), 0);
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].text, "The patch filename cannot be empty.");
    EXPECT_EQ(rec.prompts[0].caption, "Notice");
    EXPECT_EQ(rec.prompts[0].icon, PromptIcon::Warning);
    // The value that failed is already in the configuration.
    EXPECT_EQ(Config("Main")->Filename, "");
    // Another page cannot be reached either.
    EXPECT_FALSE(sheet->SetActivePage(2));
    EXPECT_EQ(rec.prompts.size(), 2u);

    Edit(output, 1726)->SetValue("p.exe");
    Click(sheet->FindWindow(wxID_OK));
    EXPECT_FALSE(sheet->IsShown());
    EXPECT_EQ(rec.prompts.size(), 2u);
}

TEST_F(BuildSettingsSheetTest, ResourcesIconNoticeAndEnablingRules) {
    Open(3);
    auto* resources = PageAt<CBuildSettingsResources>(3);
    auto* useIcon = dynamic_cast<wxCheckBox*>(resources->FindWindow(1012));
    auto* stamp = dynamic_cast<wxCheckBox*>(resources->FindWindow(1985));
    ASSERT_TRUE(useIcon && stamp);
    // Main starts with neither option set, so the icon field and the version field both begin
    // disabled.
    EXPECT_FALSE(resources->FindWindow(1004)->IsEnabled());
    EXPECT_FALSE(resources->FindWindow(1570)->IsEnabled());
    Toggle(useIcon, true);
    EXPECT_TRUE(resources->FindWindow(1004)->IsEnabled());
    EXPECT_TRUE(resources->FindWindow(1996)->IsEnabled());
    Toggle(stamp, true);
    EXPECT_TRUE(resources->FindWindow(1038)->IsEnabled());
    Edit(resources, 1570)->SetValue("1.2");
    Toggle(stamp, false);
    EXPECT_FALSE(resources->FindWindow(1570)->IsEnabled());
    // Read while the Resources page is still active, so the value got here without a page change.
    EXPECT_EQ(Config("Main")->ResourceFileVersion, "1.2");  // kept while disabled

    // The icon option is on and its file is still empty, so the page may not be left. This notice
    // carries the Information icon, while the empty file name on Output gives a Warning.
    EXPECT_FALSE(sheet->SetActivePage(0));
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].text, "To use the custom icon option, you must enter an icon file.");
    EXPECT_EQ(rec.prompts[0].caption, "Notice");
    EXPECT_EQ(rec.prompts[0].icon, PromptIcon::Information);
    EXPECT_EQ(sheet->GetBookCtrl()->GetSelection(), 3);

    // Browse puts the chosen icon in the field.
    rec.pickerAnswers.push_back({false, "C:\\icons\\a.ico"});
    Click(resources->FindWindow(1047));
    ASSERT_EQ(rec.pickers.size(), 1u);
    EXPECT_EQ(rec.pickers[0].filter, "Icon Files (*.ico)|*.ico|All Files (*.*)|*.*||");
    EXPECT_TRUE(rec.pickers[0].mustExist);
    EXPECT_EQ(Edit(resources, 1004)->GetValue(), "C:\\icons\\a.ico");
    EXPECT_TRUE(sheet->SetActivePage(0));
    EXPECT_EQ(Config("Main")->CustomIconFile, "C:\\icons\\a.ico");

    // The configuration loaded decides the enabling, not the one before.
    ASSERT_TRUE(sheet->SetActivePage(3));
    // Main now has the icon option on and Beta never had it. A disabled icon field therefore shows
    // that the state was worked out again from Beta's values.
    ChooseConfig(resources, "Beta", false);
    EXPECT_FALSE(resources->FindWindow(1004)->IsEnabled());
}

TEST_F(BuildSettingsSheetTest, CertificateBrowseFilterFollowsTheTool) {
    // Has to be set before Open, so that the page loads with signing switched on and its controls
    // enabled.
    Config("Main")->CodeSignSetups = 1;
    Open(2);
    auto* signing = PageAt<CBuildSettingsCodeSigning>(2);
    auto* tool = dynamic_cast<wxChoice*>(signing->FindWindow(1046));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetString(0), "SignTool.exe");
    EXPECT_EQ(tool->GetString(1), "SignCode.exe");
    EXPECT_TRUE(signing->FindWindow(2009)->IsEnabled());
    EXPECT_FALSE(signing->FindWindow(1037)->IsEnabled());

    struct Case {
        int tool;
        const char* filter;
        bool keyOn;
    };
    // The tool numbers are the choice indices checked above: 0 is SignTool.exe, 1 is SignCode.exe.
    // SignCode comes first, so fields 1037 and 1051 are seen to turn on and then off again.
    const Case cases[] = {
        {1, "Software Publisher Certificate Files (*.spc)|*.spc|All Files (*.*)|*.*||", true},
        {0, "Personal Information Exchange Files (*.pfx)|*.pfx|All Files (*.*)|*.*||", false},
    };
    for (const Case& c : cases) {
        // Selecting in code raises no event, so the page is told of the change by the event that
        // follows.
        tool->SetSelection(c.tool);
        wxCommandEvent e(wxEVT_CHOICE, tool->GetId());
        e.SetEventObject(tool);
        e.SetInt(c.tool);
        tool->GetEventHandler()->ProcessEvent(e);
        EXPECT_EQ(signing->FindWindow(1037)->IsEnabled(), c.keyOn);
        EXPECT_EQ(signing->FindWindow(1051)->IsEnabled(), c.keyOn);
        // Emptied on each pass, so that entry 0 is the picker opened for this tool.
        rec.pickers.clear();
        Click(signing->FindWindow(1049));
        ASSERT_EQ(rec.pickers.size(), 1u);
        EXPECT_EQ(rec.pickers[0].filter, c.filter);
    }
    // Unchecking signing disables every signing control and keeps values.
    Edit(signing, 1038)->SetValue("http://ts");
    Toggle(dynamic_cast<wxCheckBox*>(signing->FindWindow(1012)), false);
    // The last case left SignTool selected, so 1037 was already off. It must stay off together
    // with the rest.
    for (int id : {1046, 1004, 2009, 1038, 1003, 1043, 1036, 1047, 1049, 1037, 2006, 2011})
        EXPECT_FALSE(signing->FindWindow(id)->IsEnabled()) << id;
    EXPECT_EQ(Config("Main")->CodeSignTimeStampURL, "http://ts");
}

TEST_F(BuildSettingsSheetTest, TypedGridValuesReachTheConfiguration) {
    Open(1);
    auto* constants = PageAt<CBuildSettingsDTConstants>(1);
    wxPropertyGrid* grid = constants->GetGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetId(), 9999);
    EXPECT_FALSE(constants->FindWindow(1524)->IsShown());
    ASSERT_TRUE(constants->SelectCaption("#A#"));
    // Selecting with focus opens the cell's editor. Without an open editor GetEditorControl()
    // would return null.
    ASSERT_TRUE(grid->SelectProperty(grid->GetSelection(), true));
    auto* editor = dynamic_cast<wxTextCtrl*>(grid->GetEditorControl());
    ASSERT_NE(editor, nullptr);
    editor->SetValue("typed");
    // Leaving the page commits the edit in progress.
    ASSERT_TRUE(sheet->SetActivePage(0));
    EXPECT_EQ(Config("Main")->FindConstant("#A#")->Value, "typed");
    // A value belongs to one configuration: the edit reached Main, the one shown, and left Beta's
    // own text alone.
    EXPECT_EQ(Config("Beta")->FindConstant("#A#")->Value, "beta a");

    // Add, Rename and Remove act on every configuration.
    ASSERT_TRUE(sheet->SetActivePage(1));
    dialogs->name = "#B#";
    dialogs->value = "b";
    Click(constants->GetButton(1328));
    EXPECT_EQ(dialogs->edits.back().mode, IDialogServices::SessionVariableMode::NewConstant);
    EXPECT_EQ(dialogs->edits.back().name, "#NEWCONSTANT#");
    EXPECT_EQ(dialogs->edits.back().value, "Value");
    // The page is showing Main, so finding the new constant in Beta proves that it was added to
    // both.
    EXPECT_EQ(Config("Beta")->FindConstant("#B#")->Value, "b");
    ASSERT_TRUE(constants->SelectCaption("#A#"));
    dialogs->name = "#C#";
    dialogs->value = "same";
    Click(constants->GetButton(1330));
    EXPECT_EQ(dialogs->edits.back().mode, IDialogServices::SessionVariableMode::RenameConstant);
    // The dialog is offered the value of the configuration on show, which is the text committed
    // earlier.
    EXPECT_EQ(dialogs->edits.back().value, "typed");
    // The rename also carries the value across: Beta's "beta a" gives way to "same".
    EXPECT_EQ(Config("Beta")->FindConstant("#C#")->Value, "same");
    ASSERT_TRUE(constants->SelectCaption("Constants"));
    Click(constants->GetButton(1329));  // the category: nothing
    // #B# and #C# are both still there after Remove was clicked on the category row.
    EXPECT_EQ(Config("Main")->Vars.size(), 2u);
    ASSERT_TRUE(constants->SelectCaption("#C#"));
    Click(constants->GetButton(1329));
    EXPECT_EQ(Config("Main")->FindConstant("#C#"), nullptr);
    EXPECT_EQ(Config("Beta")->FindConstant("#C#"), nullptr);
    // The grid follows the removal, with #B# as the one row left under the category.
    EXPECT_EQ(grid->GetPropertyByName("category")->GetChildCount(), 1u);
}

TEST_F(BuildSettingsSheetTest, CacheOptionsAskOnceWhenBothGoAndNumbersAreChecked) {
    // Both options start off, so the dependent control 1036 must be disabled when the page opens.
    doc->ProjectData.CacheDiffFiles = 0;
    doc->ProjectData.CacheCompFileSizes = 0;
    Open(5);
    EXPECT_TRUE(rec.prompts.empty());  // not at opening
    wxWindow* page = sheet->GetBookCtrl()->GetPage(5);
    auto* diffs = dynamic_cast<wxCheckBox*>(page->FindWindow(1013));
    auto* sizes = dynamic_cast<wxCheckBox*>(page->FindWindow(1200));
    EXPECT_FALSE(page->FindWindow(1036)->IsEnabled());
    EXPECT_TRUE(page->FindWindow(1946)->IsEnabled());
    Toggle(diffs, true);
    Toggle(sizes, true);
    EXPECT_TRUE(page->FindWindow(1036)->IsEnabled());
    // One of the two is still on, so nothing is asked yet. The question comes only when the second
    // goes off and no caching is left.
    Toggle(diffs, false);
    EXPECT_TRUE(rec.prompts.empty());
    // Queued ahead of the toggle, since the question is asked while the toggle is being handled.
    rec.answers = {kIdNo};
    Toggle(sizes, false);
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].text, "Do you want to delete all cached files now?");
    EXPECT_EQ(rec.prompts[0].caption, "Confirm");
    EXPECT_EQ(rec.prompts[0].buttons, PromptButtons::YesNo);
    // Control 1036 follows the two check boxes, so answering No does not keep it enabled.
    EXPECT_FALSE(page->FindWindow(1036)->IsEnabled());

    // Numbers out of range keep the page, with the focus in the field.
    Edit(page, 1004)->SetValue("3601");
    EXPECT_FALSE(sheet->SetActivePage(0));
    EXPECT_EQ(rec.prompts.back().text, "Please enter an integer between 0 and 3600.");
    EXPECT_EQ(rec.prompts.back().caption, "Quorvane");
    Edit(page, 1004)->SetValue("3600");
    // The first field is valid by now, so the next refusal can only come from this one: 11 is one
    // over its limit of 10.
    Edit(page, 1005)->SetValue("11");
    EXPECT_FALSE(sheet->SetActivePage(0));
    EXPECT_EQ(rec.prompts.back().text, "Please enter an integer between 1 and 10.");
    Edit(page, 1005)->SetValue("10");
    EXPECT_TRUE(sheet->SetActivePage(0));
    EXPECT_EQ(run->Optimizations.MPThreshold, 3600);
    EXPECT_EQ(run->Optimizations.MPPasses, 10);
    // Multipass off disables the numbers; the values stay.
    ASSERT_TRUE(sheet->SetActivePage(5));
    Toggle(dynamic_cast<wxCheckBox*>(page->FindWindow(1012)), false);
    for (int id : {1004, 1005, 1485, 1486, 1960, 1961, 1962}) EXPECT_FALSE(page->FindWindow(id)->IsEnabled()) << id;
    // This control does not depend on the multipass box and stays usable.
    EXPECT_TRUE(page->FindWindow(1958)->IsEnabled());
    EXPECT_EQ(run->Optimizations.MPPasses, 10);
}

TEST_F(BuildSettingsSheetTest, TheCommandReopensTheSheetOnItsLastPage) {
    EXPECT_TRUE(CSheetCommands::Standard().Has(cmd::BuildSettings));
    // Starts from an unmodified document, so the flag checked after OK must have been set by
    // running the dialog.
    doc->ResetUndoHistory();
    doc->SetModifiedFlag(false);
    // OK on the fourth page: the values come back, the page is remembered.
    int32_t page = 0;
    wxTEST_DIALOG(page = ShowBuildSettingsDialog(nullptr, *doc, 0),
                  ExpectModalRun<CBuildSettingsPropertySheet>([](CBuildSettingsPropertySheet* s) {
                      EXPECT_EQ(s->GetBookCtrl()->GetSelection(), 0);
                      auto* output = dynamic_cast<CBldSettingsSetupFile*>(s->GetBookCtrl()->GetPage(0));
                      // The selected configuration is the one thing changed in this run. On OK it
                      // is written to the document, and that alone marks it as modified.
                      ChooseConfig(output, "Beta", false);
                      EXPECT_TRUE(s->SetActivePage(3));
                      return wxID_OK;
                  }));
    EXPECT_EQ(page, 3);
    EXPECT_EQ(doc->SelectedBuildConfig, "Beta");
    EXPECT_TRUE(doc->IsModified());

    // Reopened there; Cancel gives the start page back and the list as it was.
    wxTEST_DIALOG(page = ShowBuildSettingsDialog(nullptr, *doc, page),
                  ExpectModalRun<CBuildSettingsPropertySheet>([](CBuildSettingsPropertySheet* s) {
                      EXPECT_EQ(s->GetBookCtrl()->GetSelection(), 3);
                      auto* resources = dynamic_cast<CBuildSettingsResources*>(s->GetBookCtrl()->GetPage(3));
                      EXPECT_EQ(resources->GetConfigCombo()->GetValue(), "Beta");
                      // Goes straight into the document that the run is working on, past the
                      // pages. Cancel must take it out again, which the count of 2 below confirms.
                      s->Run().Document().BuildConfigs.AddConfig("Extra");
                      EXPECT_TRUE(s->SetActivePage(1));
                      return wxID_CANCEL;
                  }));
    // The sheet was on page 1 when it was cancelled, yet the result is the start page 3. Only OK
    // reports the page it ended on.
    EXPECT_EQ(page, 3);
    EXPECT_EQ(doc->BuildConfigs.Configs.size(), 2u);
}

// Through the main window: the command's start page comes from the frame
// and goes back to it.
class BuildSettingsCommandTest : public DesignSessionTest {};

TEST_F(BuildSettingsCommandTest, TheFrameReopensTheSheetOnItsLastPage) {
    // No page has index -1, so this value would remain if the callback never ran.
    int seen = -1;
    wxTEST_DIALOG(frame->RunCommand(cmd::BuildSettings),
                  ExpectModalRun<CBuildSettingsPropertySheet>([&](CBuildSettingsPropertySheet* s) {
                      seen = s->GetBookCtrl()->GetSelection();
                      EXPECT_EQ(s->GetParent(), frame);
                      EXPECT_TRUE(s->SetActivePage(4));
                      return wxID_OK;
                  }));
    EXPECT_EQ(seen, 0);
    // Slot 5 is where the frame keeps this sheet's last page.
    EXPECT_EQ(frame->m_lastPages[5], 4);
    wxTEST_DIALOG(frame->RunCommand(cmd::BuildSettings),
                  ExpectModalRun<CBuildSettingsPropertySheet>([&](CBuildSettingsPropertySheet* s) {
                      seen = s->GetBookCtrl()->GetSelection();
                      EXPECT_TRUE(s->SetActivePage(5));
                      return wxID_CANCEL;
                  }));
    // The second run started on the page stored by the first. It was cancelled on page 5, so the
    // stored 4 must survive.
    EXPECT_EQ(seen, 4);
    EXPECT_EQ(frame->m_lastPages[5], 4);
}
