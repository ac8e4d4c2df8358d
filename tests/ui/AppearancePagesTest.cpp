// The Background and Theme pages of the Project Settings sheet, hosted in a
// sheet of the test's own over a fixture program folder (the sample screen
// and the default theme) and a temporary all-users theme folder holding one
// theme of the user's, with recorded prompts and a recording theme editor.
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/DialogDriving.h"

#include "controls/WindowPlacementText.h"
#include "controls/ui/DialogServices.h"
#include "controls/ui/HoverButtons.h"
#include "controls/ui/QXFontDialog.h"
#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/UiApplication.h"
#include "controls/ui/UiHelpers.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "platform/HostFile.h"
#include "screens/KLNScreenBase.h"
#include "screens/StyleData.h"
#include "screens/ui/ScreenPreviewCtrl.h"
#include "settings/AppearancePageRules.h"
#include "settings/ui/AppearancePages.h"
#include "settings/ui/ImagePreviewFileDlg.h"
#include "settings/ui/NewThemeNameDlg.h"
#include "tests/document/DocumentTestSupport.h"

#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

using namespace qvtest;
using namespace bgpage;
namespace pf = qv::platform;

namespace {

// A file that cannot be opened gives an empty string and no error. Callers that need the text
// check for that themselves, as SetUp does for the sample screen.
std::string ReadHost(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is destroyed at the end of the statement, so the text is on disk and the
// file closed before the caller goes on. An existing file is cut to the new text.
void WriteHost(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Only the first occurrence is replaced. A missing pattern fails the test but the text comes back
// unchanged; it is an EXPECT because an ASSERT cannot be used in a function that returns a value.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The theme editor: changes the style it is given, then answers.
class RecordingThemeEditor : public CStandInDialogServices {
public:
    // The colour is changed even when the answer is false, so a test of Cancel can see whether the
    // page puts the old style back. Green sits in the middle byte, so the value reads 00ff00 in
    // the theme file whichever end red is at.
    bool EditThemeStyle(wxWindow*, CStyleData& style, const std::string& themeFolder) override {
        folders.push_back(themeFolder);
        style.Colors[kStyleTBBG] = 0x00FF00;
        return answer;
    }
    // True stands for OK, false for Cancel. It may be changed between two calls on the same
    // editor.
    bool answer = true;
    // One entry per call, so an empty list shows that the editor was never opened.
    std::vector<std::string> folders;
};

// Does to a control what a user's click does: a check box flips, a radio button is set, anything
// else gets a button event. wxWidgets sends no event when code calls SetValue, so the event is
// built here and handed to the control. That also reaches the handler of a disabled control, which
// the enabling test relies on when it picks a fill while the Show box is off.
void Click(wxWindow* page, int id) {
    wxWindow* w = page->FindWindow(id);
    ASSERT_TRUE(w) << id;
    if (auto* box = dynamic_cast<wxCheckBox*>(w)) {
        box->SetValue(!box->GetValue());
        wxCommandEvent e(wxEVT_CHECKBOX, id);
        e.SetEventObject(box);
        e.SetInt(box->GetValue());
        box->ProcessWindowEvent(e);
    } else if (auto* radio = dynamic_cast<wxRadioButton*>(w)) {
        radio->SetValue(true);
        wxCommandEvent e(wxEVT_RADIOBUTTON, id);
        e.SetEventObject(radio);
        radio->ProcessWindowEvent(e);
    } else {
        wxCommandEvent e(wxEVT_BUTTON, id);
        e.SetEventObject(w);
        w->ProcessWindowEvent(e);
    }
    PumpUi();
}

// IsEnabled also takes the parents into account, so a control in a disabled parent counts as off.
// An id without a window is left out, and then shows up as a difference if the rules want it
// enabled.
std::set<int> EnabledControls(wxWindow* page) {
    std::set<int> on;
    for (int id : BackgroundControlIds())
        if (wxWindow* w = page->FindWindow(id); w && w->IsEnabled()) on.insert(id);
    return on;
}

// The expected set comes from BackgroundEnabling, so the tests compare the page with that rule
// function and keep no table of their own. The input lists the Show box, the fill (0 solid, 1
// gradient, 2 image) and the 3D boxes of headline, subheading and footer.
std::set<int> Expected(const BackgroundEnablingInput& in) {
    std::set<int> on;
    for (const auto& [id, enabled] : BackgroundEnabling(in))
        if (enabled) on.insert(id);
    return on;
}

// Shared ground of the tests: SetUp lays out the folders, OpenSheet builds the sheet from doc and
// settings, and TearDown takes it all down. A test therefore fills settings, or calls MakeDoc and
// alters the document, before it calls OpenSheet.
class AppearancePagesTest : public UiTest {
protected:
    void SetUp() override {
        const std::string program = folders.tmp.hostPath("program");
        // The folders that are only read are linked to the built ones. Screens is not among them:
        // its sample is rewritten below, and through a link that would change the built file.
        symlink((std::string(QV_BIN_DIR) + "/ui").c_str(), (program + "/ui").c_str());
        symlink((std::string(QV_BIN_DIR) + "/Data").c_str(), (program + "/Data").c_str());
        symlink((std::string(QV_BIN_DIR) + "/Themes").c_str(), (program + "/Themes").c_str());
        symlink((std::string(QV_BIN_DIR) + "/Languages").c_str(), (program + "/Languages").c_str());
        // The sample screen with the header the page asks for.
        const std::string shipped = ReadHost(std::string(QV_BIN_DIR) + "/Screens/Ready to Patch/Ready to Patch.dat");
        // ReadHost gives an empty text for a file it cannot open, so this stops the test before a
        // useless sample is written.
        ASSERT_FALSE(shipped.empty());
        doctest::MakeHostDirs(program + "/Screens/Ready to Patch");
        samplePath = program + "/Screens/Ready to Patch/Ready to Patch.dat";
        // The pattern includes the CR LF after the root tag, so the sample must keep its Windows
        // line ends for the header to be put in.
        WriteHost(samplePath, Replaced(shipped, "<KLN7ScreenData>\r\n",
                                       "<KLN7ScreenData>\r\n<Name>Ready to Patch</Name>\r\n"
                                       "<Description>The last screen before patching.</Description>\r\n"));
        // A theme of the user's: the default one, renamed and blue on top.
        const std::string theme =
            ReadHost(std::string(QV_BIN_DIR) + "/Themes/Quorvane Default/Quorvane Default.xml");
        // The three changes make a theme that can be told from the default: its own name, no
        // default flag, since the page refuses to edit or remove the default theme, and a top
        // colour other than ffffff to compare.
        std::string ocean = Replaced(theme, "<Name>Quorvane Default</Name>", "<Name>Ocean</Name>");
        ocean = Replaced(ocean, "<IsDefault>1</IsDefault>", "<IsDefault>0</IsDefault>");
        ocean = Replaced(ocean, "<TBBG format=\"hex\">ffffff</TBBG>", "<TBBG format=\"hex\">ff0000</TBBG>");
        doctest::MakeHostDirs(folders.AllUsersHost("Themes/Ocean"));
        WriteHost(folders.AllUsersHost("Themes/Ocean/Ocean.xml"), ocean);
        // The picture is needed later: the Save As test looks for TopBanner.png in the folder of
        // the copy.
        WriteHost(folders.AllUsersHost("Themes/Ocean/TopBanner.png"), ReadHost(std::string(QV_BIN_DIR) + "/Themes/Quorvane Default/TopBanner.png"));
        // A banner style stored by an earlier test would otherwise decide which radio button is
        // set at the start.
        GetSettingsStore().DeleteProfileKey("Preferences", "ThemePrevStyle");
    }
    // The order matters. wxWidgets puts off deleting a top-level window until the event loop is
    // idle, hence the PumpUi; the Theme page was built over *doc, so the document may go only
    // after the sheet has gone.
    void TearDown() override {
        if (sheet) sheet->Destroy();
        PumpUi();
        CUiApplication::Get()->SetDialogServices(nullptr);
        doc.reset();
        UiTest::TearDown();
    }
    // Makes a fresh document with exactly one screen in each list, so that front() is the screen
    // to look at. A second call replaces the document, so a sheet over the old one must be gone by
    // then.
    void MakeDoc() {
        doc = std::make_unique<CDesignDoc>();
        doc->ProjectData.ProjectTheme = "Quorvane Default";
        for (CKLNScreenList* list : {&doc->BeforeScreens, &doc->AfterScreens}) {
            list->clear();
            list->push_back(CreateScreenByType(100));
        }
        // Puts the default theme's style on the two new screens, so their colours have a known
        // start before a test chooses another theme.
        doc->Themes.ApplyProjectTheme(false, {});
    }
    // The sheet of the Theme page (as the Project Settings sheet has it,
    // before the Background page), shown.
    void OpenSheet() {
        // A document the test has already made is kept, with whatever it changed in it.
        if (!doc) MakeDoc();
        sheet = new CQXResizePropSheet("Project Settings", nullptr);
        theme = new CAppearanceThemePage(sheet->GetBookCtrl(), *doc);
        theme->m_strThemeName = doc->ProjectData.ProjectTheme;
        bg = new CAppearanceBGWindowPage(sheet->GetBookCtrl());
        // The page works on its own copy. Later changes to the fixture's settings do not reach it,
        // and results are read from bg->m_settings.
        bg->m_settings = settings;
        // The order of adding gives the page numbers used in SetActivePage: 0 is Theme, 1 is
        // Background. Theme is thus the page shown first.
        sheet->AddSheetPage(theme, "Theme");
        sheet->AddSheetPage(bg, "Background");
        sheet->LayoutSheet();
        sheet->Show();
        // A failed ASSERT leaves only this function; the test body that called it carries on.
        ASSERT_TRUE(WaitFor([&] { return sheet->IsShownOnScreen(); }));
        PumpUi();
    }
    std::vector<std::string> ComboItems() const {
        std::vector<std::string> out;
        for (unsigned i = 0; i < theme->GetThemeCombo()->GetCount(); ++i)
            out.push_back(FromWx(theme->GetThemeCombo()->GetString(i)));
        return out;
    }
    // Picks a theme as a user would. The name must match in case too, and as SetSelection sends no
    // event, the one the page listens for is sent by hand.
    void Choose(const std::string& name) {
        wxComboBox* combo = theme->GetThemeCombo();
        const int at = combo->FindString(ToWx(name), true);
        ASSERT_NE(at, wxNOT_FOUND) << name;
        combo->SetSelection(at);
        wxCommandEvent e(wxEVT_COMBOBOX, combo->GetId());
        e.SetEventObject(combo);
        e.SetInt(at);
        combo->ProcessWindowEvent(e);
        PumpUi();
    }
    // Both lists must hold a screen. The colour returned is that of the first list, and the check
    // fails the test if the second one differs, so callers compare a single value for both.
    uint32_t TopColourOfScreens() const {
        const uint32_t c = doc->BeforeScreens.front()->StyleData.Colors[kStyleTBBG];
        EXPECT_EQ(doc->AfterScreens.front()->StyleData.Colors[kStyleTBBG], c);
        return c;
    }
    // The application takes ownership of the editor. The pointer returned is for reading its
    // records and must not be used once other services are set, which TearDown does too.
    RecordingThemeEditor* InstallEditor() {
        auto editor = std::make_unique<RecordingThemeEditor>();
        RecordingThemeEditor* raw = editor.get();
        CUiApplication::Get()->SetDialogServices(std::move(editor));
        return raw;
    }

    // Must stay declared before rec, which is bound to a member of it: members are initialised in
    // the order of declaration.
    doctest::DocumentFolders folders{false};
    pf::RecordingServices& rec = folders.services;
    std::string samplePath;
    std::unique_ptr<CDesignDoc> doc;
    CMainWindowSettingsData settings;
    // Not a smart pointer, because wxWidgets deletes the window itself after Destroy. A test that
    // destroys the sheet must set this to nullptr, or TearDown would destroy it a second time.
    CQXResizePropSheet* sheet = nullptr;
    // This page and the next are children of the sheet and are deleted with it, so the two
    // pointers are good only until the sheet goes.
    CAppearanceThemePage* theme = nullptr;
    CAppearanceBGWindowPage* bg = nullptr;
};

// ---- Background page -------------------------------------------------------------

TEST_F(AppearancePagesTest, BackgroundEnablingFollowsTheShowBoxTheFillAndThe3dBoxes) {
    // Walks the page through a chain of clicks and compares the enabled controls with the rules
    // after each one.
    settings.ShowBackGroundWindow = 1;
    settings.WindowAppearance = 0;
    settings.Headline3d = 1;
    settings.SubHeading3d = 0;
    settings.Footer3d = 0;
    OpenSheet();
    ASSERT_TRUE(sheet->SetActivePage(1));
    EXPECT_EQ(EnabledControls(bg), Expected({true, 0, true, false, false}));
    EXPECT_TRUE(bg->FindWindow(IDC_SOLID_COLOR)->IsEnabled());
    EXPECT_TRUE(bg->FindWindow(IDC_HEADLINE_SHADOW)->IsEnabled());

    struct Step {
        int click;
        BackgroundEnablingInput after;
    };
    // Each step starts from the state the one before it left, so the order cannot be changed
    // alone. Headline 3D starts at 1, for example, so its one click turns it off, and it stays off
    // to the end.
    const Step steps[] = {
        {IDC_GRADIENT, {true, 1, true, false, false}},
        {IDC_IMAGE, {true, 2, true, false, false}},
        {IDC_SUBHEADING_3D, {true, 2, true, true, false}},
        {IDC_FOOTER_3D, {true, 2, true, true, true}},
        {IDC_HEADLINE_3D, {true, 2, false, true, true}},
        {IDC_SHOW, {false, 2, false, true, true}},  // everything off, whatever the rest
        {IDC_SOLID, {false, 0, false, true, true}},
        {IDC_SHOW, {true, 0, false, true, true}},   // the fill and 3D boxes' enabling is back
        {IDC_SUBHEADING_3D, {true, 0, false, false, true}},
    };
    for (const Step& s : steps) {
        Click(bg, s.click);
        EXPECT_EQ(EnabledControls(bg), Expected(s.after)) << "after clicking " << s.click;
    }
    EXPECT_TRUE(bg->FindWindow(IDC_SHOW)->IsEnabled());
    // The copy holds what the controls show once the page is left.
    dynamic_cast<wxTextCtrl*>(bg->FindWindow(IDC_HEADLINE))->ChangeValue("Welcome");
    Shot(sheet, "background_page");
    // ChangeValue sends no text event, so the headline can get into the copy only by the page
    // reading its controls as it is left.
    ASSERT_TRUE(sheet->SetActivePage(0));
    EXPECT_EQ(bg->m_settings.Headline, "Welcome");
    // The values follow from the chain: the last fill clicked was solid (0), subheading 3D was
    // clicked twice and is back at 0, footer 3D once and is 1.
    EXPECT_EQ(bg->m_settings.WindowAppearance, 0);
    EXPECT_EQ(bg->m_settings.SubHeading3d, 0);
    EXPECT_EQ(bg->m_settings.Footer3d, 1);
}

// The sheet opens on the Theme page, so the controls of the Background page are never filled. OK
// must then not read them back, or their blank contents would replace the settings.
TEST_F(AppearancePagesTest, AnUnshownBackgroundPageKeepsItsCopyOnOK) {
    settings.ShowBackGroundWindow = 1;
    settings.Headline = "Kept";
    settings.WindowStyle = 2;
    OpenSheet();
    EXPECT_FALSE(bg->IsFilled());
    Press(sheet, wxID_OK);
    EXPECT_EQ(bg->m_settings.Headline, "Kept");
    EXPECT_EQ(bg->m_settings.WindowStyle, 2);
    EXPECT_EQ(bg->m_settings.ShowBackGroundWindow, 1);
}

// Opens the font dialog twice on the same font. WhileModal takes two functions: the first works
// the dialog while it is open, the second is the call that opens it and whose result is returned.
TEST_F(AppearancePagesTest, AFontIsChosenAndACancelledChoiceChangesNothing) {
    settings.HeadingFont.FontName = "Arial";
    settings.HeadingFont.Height = -16;
    settings.HeadingFont.AntiAlias = 1;
    OpenSheet();
    ASSERT_TRUE(sheet->SetActivePage(1));
    const bool chosen = WhileModal(
        [] {
            CQXFontDialog* d = FindShown<CQXFontDialog>();
            ASSERT_TRUE(d);
            EXPECT_EQ(d->GetFaceCombo()->GetValue(), "Arial");
            // The height -16 is in pixels at 96 dots per inch: 16 * 72 / 96 gives 12 points.
            EXPECT_EQ(d->GetSizeCombo()->GetValue(), "12");
            EXPECT_TRUE(d->GetAntiAliasCheck()->IsShown());
            EXPECT_TRUE(d->GetAntiAliasCheck()->GetValue());
            d->GetFaceCombo()->SetValue("DejaVu Sans");
            d->GetSizeCombo()->SetValue("14");
            d->GetStyleCombo()->SetSelection(3);  // bold italic
            d->GetAntiAliasCheck()->SetValue(false);
            Press(d, wxID_OK);
        },
        [&] { return bg->ChooseFont(IDC_HEADLINE_FONT); });
    EXPECT_TRUE(chosen);
    // A reference into the page's copy, so the checks after the second dialog read the current
    // values and not those of the first.
    const CQXFont& f = bg->m_settings.HeadingFont;
    EXPECT_EQ(f.FontName, "DejaVu Sans");
    // 14 points are 14 * 96 / 72 = 18.67 pixels, rounded to 19; the minus sign marks a character
    // height, as in a Windows font description.
    EXPECT_EQ(f.Height, -19);
    EXPECT_EQ(f.Weight, 700);
    EXPECT_EQ(f.Italic, 1);
    EXPECT_EQ(f.AntiAlias, 0);
    // The other descriptions are untouched.
    EXPECT_EQ(bg->m_settings.FooterFont.FontName, CQXFont().FontName);

    // Cancel leaves the description as it is, the anti-alias flag too.
    const bool again = WhileModal(
        [] {
            CQXFontDialog* d = FindShown<CQXFontDialog>();
            ASSERT_TRUE(d);
            // Off here shows that the dialog starts from the choice accepted before, not from the
            // settings the test began with.
            EXPECT_FALSE(d->GetAntiAliasCheck()->GetValue());
            d->GetFaceCombo()->SetValue("Liberation Serif");
            d->GetAntiAliasCheck()->SetValue(true);
            d->EndModal(wxID_CANCEL);
        },
        [&] { return bg->ChooseFont(IDC_HEADLINE_FONT); });
    EXPECT_FALSE(again);
    EXPECT_EQ(f.FontName, "DejaVu Sans");
    EXPECT_EQ(f.Height, -19);
    EXPECT_EQ(f.AntiAlias, 0);
}

// The hook RunImageDialog stands in for the real file dialog, so the test can look at its title
// and filter and decide the answer.
TEST_F(AppearancePagesTest, BrowsingForTheImageKeepsWhatWasTypedMeanwhile) {
    settings.ShowBackGroundWindow = 1;
    settings.WindowAppearance = 2;
    OpenSheet();
    ASSERT_TRUE(sheet->SetActivePage(1));
    std::string title, wildcard;
    bool answer = false;
    // The path is set even when the answer is false, so the first call shows that the page ignores
    // a path from a cancelled dialog. The answer is captured by reference and can be switched
    // between calls.
    bg->RunImageDialog = [&](CImagePreviewFileDlg& dlg, std::string& path) {
        title = FromWx(dlg.GetMessage());
        wildcard = FromWx(dlg.GetWildcard());
        path = "C:\\Pictures\\back.png";
        return answer;
    };
    EXPECT_FALSE(bg->BrowseForImage());  // cancelled
    EXPECT_EQ(title, "Select Image File");
    EXPECT_EQ(wildcard, FromWx(CImagePreviewFileDlg::ToWxWildcard(kBackgroundImageFilter)));
    EXPECT_TRUE(bg->m_settings.ImageFile.empty());

    // This text is only in the control so far. Refreshing the page from its copy after the choice
    // would lose it unless the controls are read first.
    dynamic_cast<wxTextCtrl*>(bg->FindWindow(IDC_FOOTER))->ChangeValue("Typed just now");
    answer = true;
    EXPECT_TRUE(bg->BrowseForImage());
    EXPECT_EQ(bg->m_settings.ImageFile, "C:\\Pictures\\back.png");
    EXPECT_EQ(FromWx(dynamic_cast<wxTextCtrl*>(bg->FindWindow(IDC_IMAGE_FILE))->GetValue()), "C:\\Pictures\\back.png");
    EXPECT_EQ(FromWx(dynamic_cast<wxTextCtrl*>(bg->FindWindow(IDC_FOOTER))->GetValue()), "Typed just now");
}

// ---- Theme page ------------------------------------------------------------------

TEST_F(AppearancePagesTest, BannerStyleComesFromTheStoreClampedAndIsStoredAgain) {
    struct Case {
        int stored;  // -100: nothing stored
        int radio;
        int32_t banner;
    };
    MakeDoc();  // the settings folder is there from now on
    // A stored 7 is brought down to 2, -1 up to 0, and with nothing stored the middle button, 1,
    // is set. The sample's banner style runs the other way, 2 minus the button: button 0 gives 2,
    // button 2 gives 0.
    for (const Case& c : {Case{7, 2, 0}, Case{-1, 0, 2}, Case{-100, 1, 1}}) {
        if (c.stored == -100) GetSettingsStore().DeleteProfileKey("Preferences", "ThemePrevStyle");
        else GetSettingsStore().WriteProfileInt("Preferences", "ThemePrevStyle", c.stored);
        OpenSheet();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(theme->GetStyleRadio(i)->GetValue(), i == c.radio) << c.stored;
        ASSERT_TRUE(theme->GetSampleScreen());
        EXPECT_EQ(theme->GetSampleScreen()->BannerStyle, c.banner) << c.stored;
        // The default of -5 is no valid style, so a match shows that the page wrote the corrected
        // value back and did not just use it.
        EXPECT_EQ(GetSettingsStore().GetProfileInt("Preferences", "ThemePrevStyle", -5), c.radio);
        // The next case needs a new page to read the store again, so this one is destroyed and the
        // event loop run before the sheet is opened anew.
        sheet->Destroy();
        sheet = nullptr;
        PumpUi();
    }
    OpenSheet();
    Click(theme, themepage::IDC_SIDE);
    EXPECT_EQ(theme->GetSampleScreen()->BannerStyle, 1);
    EXPECT_EQ(GetSettingsStore().GetProfileInt("Preferences", "ThemePrevStyle", -5), 1);
    // The preview picture is not there at once, so the test waits for it.
    EXPECT_TRUE(WaitFor([&] { return theme->GetPreview()->Current() != nullptr; }));
}

// A choice reaches the project data and the sample screen at once, but the document's screens only
// when the Theme page is left; both moments are checked.
TEST_F(AppearancePagesTest, TheComboIsSortedAndAChoiceIsTheProjectThemeAtOnce) {
    OpenSheet();
    EXPECT_EQ(ComboItems(), (std::vector<std::string>{"Ocean", "Quorvane Default"}));
    EXPECT_EQ(FromWx(theme->GetThemeCombo()->GetStringSelection()), "Quorvane Default");
    ASSERT_TRUE(theme->GetSampleScreen());
    EXPECT_EQ(theme->GetSampleScreen()->OverrideProjTheme, 0);
    EXPECT_TRUE(WaitFor([&] { return theme->GetPreview()->Current() != nullptr; }));
    const CKLNThemeData* ocean = doc->Themes.FindTheme("Ocean");
    ASSERT_TRUE(ocean);
    Choose("Ocean");
    EXPECT_EQ(doc->ProjectData.ProjectTheme, "Ocean");
    EXPECT_EQ(theme->m_strThemeName, "Ocean");
    EXPECT_EQ(theme->GetSampleScreen()->StyleData.Colors[kStyleTBBG], ocean->StyleData.Colors[kStyleTBBG]);
    EXPECT_TRUE(WaitFor([&] { return theme->GetPreview()->Current() != nullptr; }));
    // The screens take it when the page is left.
    EXPECT_NE(TopColourOfScreens(), ocean->StyleData.Colors[kStyleTBBG]);
    Shot(sheet, "theme_page");
    ASSERT_TRUE(sheet->SetActivePage(1));
    EXPECT_EQ(TopColourOfScreens(), ocean->StyleData.Colors[kStyleTBBG]);
}

TEST_F(AppearancePagesTest, EditingTheDefaultThemeOffersACopy) {
    RecordingThemeEditor* editor = InstallEditor();
    OpenSheet();
    ASSERT_EQ(FromWx(theme->GetThemeCombo()->GetStringSelection()), "Quorvane Default");
    // No: nothing happens.
    rec.answers.push_back(pf::kIdNo);
    // Earlier prompts are dropped, so that index 0 below is the prompt of this call.
    rec.prompts.clear();
    theme->OnEdit();
    ASSERT_EQ(rec.prompts.size(), 1u) << rec.prompts.back().text;
    EXPECT_EQ(rec.prompts[0].caption, "Cannot Edit Theme");
    EXPECT_EQ(rec.prompts[0].text, CannotEditDefaultThemeText("Quorvane Default"));
    EXPECT_EQ(rec.prompts[0].buttons, pf::PromptButtons::YesNo);
    EXPECT_EQ(rec.prompts[0].icon, pf::PromptIcon::Question);
    EXPECT_TRUE(editor->folders.empty());
    EXPECT_EQ(ComboItems().size(), 2u);

    // Yes: the new name is asked for, and the copy becomes the project theme.
    rec.answers.push_back(pf::kIdYes);
    WhileModal(
        [] {
            CNewThemeNameDlg* d = FindShown<CNewThemeNameDlg>();
            ASSERT_TRUE(d);
            d->GetNameEdit()->SetValue("Sunrise");
            Press(d, wxID_OK);
        },
        [&] {
            theme->OnEdit();
            return 0;
        });
    EXPECT_TRUE(editor->folders.empty());  // the default theme itself is never edited
    EXPECT_EQ(ComboItems(), (std::vector<std::string>{"Ocean", "Quorvane Default", "Sunrise"}));
    EXPECT_EQ(FromWx(theme->GetThemeCombo()->GetStringSelection()), "Sunrise");
    EXPECT_EQ(doc->ProjectData.ProjectTheme, "Sunrise");
    // The copy must be a theme folder of its own under the all-users themes, with the picture as
    // well as the XML file.
    EXPECT_TRUE(pf::PathExists(folders.tmp.winPath("allusers\\Zendrow\\Quorvane\\3.0\\Themes\\Sunrise\\Sunrise.xml")));
    EXPECT_TRUE(pf::PathExists(folders.tmp.winPath("allusers\\Zendrow\\Quorvane\\3.0\\Themes\\Sunrise\\TopBanner.png")));
}

// One long run in which each part builds on the one before: the edited Ocean is the source of Deep
// Ocean, and the list with both is what the removal starts from.
TEST_F(AppearancePagesTest, SaveAsEditAndRemoveWorkOnTheAllUsersThemeFolder) {
    RecordingThemeEditor* editor = InstallEditor();
    OpenSheet();
    Choose("Ocean");
    CKLNThemeData* ocean = doc->Themes.FindTheme("Ocean");
    ASSERT_TRUE(ocean);
    const uint32_t before = ocean->StyleData.Colors[kStyleTBBG];
    const std::string oceanFile = folders.AllUsersHost("Themes/Ocean/Ocean.xml");
    rec.prompts.clear();

    // Edit, Cancel: the style is as before, the file untouched.
    const std::string fileBefore = ReadHost(oceanFile);
    editor->answer = false;
    theme->OnEdit();
    ASSERT_EQ(editor->folders.size(), 1u);
    EXPECT_EQ(editor->folders[0], ocean->Folder);
    // The recording editor had already turned the style green before it answered Cancel, so an
    // equal colour means that the page restored it.
    EXPECT_EQ(ocean->StyleData.Colors[kStyleTBBG], before);
    EXPECT_EQ(ReadHost(oceanFile), fileBefore);

    // Edit, OK: the theme file is written and the preview shows it.
    editor->answer = true;
    theme->OnEdit();
    EXPECT_EQ(ocean->StyleData.Colors[kStyleTBBG], 0x00FF00u);
    EXPECT_NE(ReadHost(oceanFile).find("<TBBG format=\"hex\">00ff00</TBBG>"), std::string::npos);
    EXPECT_EQ(theme->GetSampleScreen()->StyleData.Colors[kStyleTBBG], 0x00FF00u);
    EXPECT_TRUE(rec.prompts.empty());

    // Edit, OK, but the theme's folder is gone: the failure is shown.
    const std::string folderWas = ocean->Folder;
    // Points the theme at a folder that does not exist, so that saving fails after the editor has
    // said OK.
    ocean->Folder = folders.tmp.winPath("gone");
    theme->OnEdit();
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].caption, "Error");
    // A position of 0 from rfind starting at 0 means that the text begins with this; the rest of
    // the message is left open.
    EXPECT_EQ(rec.prompts[0].text.rfind("Failed to update theme: Could not locate theme folder", 0), 0u);
    // Save As below copies the theme's files and so needs the real folder back.
    ocean->Folder = folderWas;
    rec.prompts.clear();

    // Save As copies the edited theme, pictures and all, under a new name.
    WhileModal(
        [] {
            CNewThemeNameDlg* d = FindShown<CNewThemeNameDlg>();
            ASSERT_TRUE(d);
            d->GetNameEdit()->SetValue("Deep Ocean");
            Press(d, wxID_OK);
        },
        [&] {
            theme->OnSaveAs();
            return 0;
        });
    EXPECT_EQ(ComboItems(), (std::vector<std::string>{"Deep Ocean", "Ocean", "Quorvane Default"}));
    EXPECT_EQ(doc->ProjectData.ProjectTheme, "Deep Ocean");
    CKLNThemeData* deep = doc->Themes.FindTheme("Deep Ocean");
    ASSERT_TRUE(deep);
    // The green comes from the accepted edit above, which shows that the copy is made from the
    // edited theme.
    EXPECT_EQ(deep->StyleData.Colors[kStyleTBBG], 0x00FF00u);
    EXPECT_EQ(deep->IsDefault, 0);
    EXPECT_TRUE(pf::PathExists(folders.tmp.winPath("allusers\\Zendrow\\Quorvane\\3.0\\Themes\\Deep Ocean\\TopBanner.png")));

    // Remove, Cancel: nothing goes.
    rec.answers.push_back(pf::kIdCancel);
    theme->OnRemove();
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].caption, "Confirm");
    EXPECT_EQ(rec.prompts[0].text, kConfirmRemoveText);
    EXPECT_EQ(rec.prompts[0].buttons, pf::PromptButtons::OkCancel);
    EXPECT_EQ(ComboItems().size(), 3u);

    // Remove, OK: the theme and its folder go; the project theme is the
    // default one even though Ocean was chosen before.
    rec.prompts.clear();
    rec.answers.push_back(pf::kIdOk);
    // After Save As the selected theme is Deep Ocean, so Ocean has to be chosen again to be the
    // one removed. The pointer ocean must not be used after the removal.
    Choose("Ocean");
    theme->OnRemove();
    EXPECT_EQ(ComboItems(), (std::vector<std::string>{"Deep Ocean", "Quorvane Default"}));
    EXPECT_EQ(FromWx(theme->GetThemeCombo()->GetStringSelection()), "Quorvane Default");
    EXPECT_EQ(doc->ProjectData.ProjectTheme, "Quorvane Default");
    EXPECT_EQ(theme->m_strThemeName, "Quorvane Default");
    EXPECT_FALSE(pf::PathExists(folders.tmp.winPath("allusers\\Zendrow\\Quorvane\\3.0\\Themes\\Ocean")));
    EXPECT_FALSE(doc->Themes.FindTheme("Ocean"));

    // The default theme is never removed.
    rec.prompts.clear();
    // The removal above left the default theme selected, so this call meets it without another
    // choice.
    theme->OnRemove();
    ASSERT_EQ(rec.prompts.size(), 1u);
    EXPECT_EQ(rec.prompts[0].caption, "Cannot Delete Theme");
    EXPECT_EQ(rec.prompts[0].text, "The default theme cannot be removed.");
    EXPECT_EQ(rec.prompts[0].icon, pf::PromptIcon::Warning);
    EXPECT_TRUE(doc->Themes.FindTheme("Quorvane Default"));
}

TEST_F(AppearancePagesTest, TheSheetsCancelGivesTheScreensBackTheThemeItStartedWith) {
    MakeDoc();
    // Taken before the sheet opens, as the colour that Cancel must bring back.
    const uint32_t start = TopColourOfScreens();
    OpenSheet();
    Choose("Ocean");
    ASSERT_TRUE(sheet->SetActivePage(1));  // leaving applies Ocean
    const CKLNThemeData* ocean = doc->Themes.FindTheme("Ocean");
    ASSERT_TRUE(ocean);
    EXPECT_EQ(TopColourOfScreens(), ocean->StyleData.Colors[kStyleTBBG]);
    // If the two themes had the same top colour, the comparison after Cancel would prove nothing.
    ASSERT_NE(start, ocean->StyleData.Colors[kStyleTBBG]);
    // By now Ocean is in the project data and on the screens, so Cancel has to undo both.
    Press(sheet, wxID_CANCEL);
    EXPECT_EQ(doc->ProjectData.ProjectTheme, "Quorvane Default");
    EXPECT_EQ(TopColourOfScreens(), start);
}

TEST_F(AppearancePagesTest, WithoutASampleScreenOrThemesThePageStaysUsable) {
    struct Case {
        const char* what;
        const char* sample;  // nullptr: no file
    };
    // Besides a file that is not there, the samples cover XML cut off in the middle, a screen
    // without the name and a name without a screen. In each case the page must have no sample and
    // no preview.
    const Case cases[] = {
        {"missing", nullptr},
        {"damaged", "<KLN7ScreenData><Name>Ready to Patch</Name><Screen><Type>"},
        {"no name", "<KLN7ScreenData><Screen><Type>100</Type></Screen></KLN7ScreenData>"},
        {"no screen", "<KLN7ScreenData><Name>Ready to Patch</Name></KLN7ScreenData>"},
    };
    for (const Case& c : cases) {
        unlink(samplePath.c_str());
        if (c.sample) WriteHost(samplePath, c.sample);
        RecordingThemeEditor* editor = InstallEditor();
        MakeDoc();
        rec.prompts.clear();
        OpenSheet();
        EXPECT_FALSE(theme->GetSampleScreen()) << c.what;
        PumpUi();
        EXPECT_EQ(theme->GetPreview()->Current(), nullptr) << c.what;
        Choose("Ocean");
        // Ocean may be edited, so it is the lack of a sample screen, not the default theme's
        // refusal, that keeps the editor closed and the prompts empty.
        theme->OnEdit();  // nothing to edit on
        EXPECT_TRUE(editor->folders.empty()) << c.what;
        EXPECT_TRUE(rec.prompts.empty()) << c.what;
        EXPECT_EQ(doc->ProjectData.ProjectTheme, "Ocean") << c.what;
        sheet->Destroy();
        sheet = nullptr;
        PumpUi();
        doc.reset();
    }

    // No theme at all: an empty list, and the buttons do nothing.
    unlink(folders.AllUsersHost("Themes/Ocean/Ocean.xml").c_str());
    MakeDoc();
    // Has to follow MakeDoc, which still needs the default theme for the screens. The linked theme
    // folder cannot be emptied, so the list is.
    doc->Themes.Themes.clear();
    rec.prompts.clear();
    OpenSheet();
    EXPECT_TRUE(ComboItems().empty());
    theme->OnEdit();
    theme->OnRemove();
    theme->OnSaveAs();
    EXPECT_TRUE(rec.prompts.empty());
    EXPECT_EQ(FindShown<CNewThemeNameDlg>(), nullptr);
    // The banner buttons still work without a theme. The 2 can come only from this click, since
    // with nothing stored the page starts at 1.
    Click(theme, themepage::IDC_NONE);
    EXPECT_EQ(GetSettingsStore().GetProfileInt("Preferences", "ThemePrevStyle", -5), 2);
}

// Asks for help on both pages in turn; the two topics must differ and come in the order of the
// pages, so the request follows the active page and not the sheet.
TEST_F(AppearancePagesTest, ThePagesShowTheirHelpTopics) {
    ScopedHelpTopics topics({"BACKGROUND_WINDOW", "THEME"});
    OpenSheet();
    rec.helpRequests.clear();
    Press(sheet, wxID_HELP);
    ASSERT_TRUE(sheet->SetActivePage(1));
    Press(sheet, wxID_HELP);
    ASSERT_EQ(rec.helpRequests.size(), 2u);
    EXPECT_EQ(rec.helpRequests[0].displayText, ScopedHelpTopics::DisplayTextOf("THEME"));
    EXPECT_EQ(rec.helpRequests[1].displayText, ScopedHelpTopics::DisplayTextOf("BACKGROUND_WINDOW"));
}

TEST_F(AppearancePagesTest, TheThemePageKeepsItsPlacementUnderItsOwnSection) {
    OpenSheet();
    sheet->Destroy();
    sheet = nullptr;
    // Destroy may only queue the deletion. The event loop has to run first, so that the page has
    // stored its placement before it is read.
    PumpUi();
    // The section name must match the page's letter for letter. The test asks only that the text
    // can be parsed, as the position itself depends on the screen.
    const std::string text = GetSettingsStore().GetProfileString("AppearcnceThemePage", "WindowPlacement");
    EXPECT_TRUE(ParseWindowPlacement(text).has_value()) << text;
}

} // namespace
