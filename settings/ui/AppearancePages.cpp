/*
 * Builds and runs two settings pages, one for the background window and one for the project theme.
 * The background page works on m_settings: LoadControls shows it, SaveControls reads the controls
 * back, and UpdateEnabling does that reading before it asks the rules which controls are usable.
 * The theme page works on the document: a change of theme or banner style runs RefreshPreview,
 * which saves the choice, applies the theme to a sample screen and shows it. As the project theme
 * changes at once, the starting one is kept for Cancel.
 */
#include "settings/ui/AppearancePages.h"

#include "controls/ui/DialogServices.h"
#include "controls/ui/HoverButtons.h"
#include "controls/ui/QXFontDialog.h"
#include "controls/ui/UiApplication.h"
#include "controls/ui/UiHelpers.h"
#include "controls/WindowPlacementText.h"
#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "screens/KLNScreenBase.h"
#include "screens/ScreenListXml.h"
#include "screens/ui/ScreenPreviewCtrl.h"
#include "settings/AppearancePageRules.h"
#include "settings/ui/ImagePreviewFileDlg.h"
#include "settings/ui/NewThemeNameDlg.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace pf = qv::platform;
using namespace bgpage;
using M = CMainWindowSettingsData;

namespace {

// Red sits in the low byte and blue in the third: 0x336699 gives red 0x99, green 0x66 and blue
// 0x33.
wxColour FromColorRef(uint32_t c) { return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// The reverse of FromColorRef. The alpha of c is dropped and the top byte comes out as zero, so
// only the three colour bytes survive a load and save.
uint32_t ToColorRef(const wxColour& c) {
    return static_cast<uint32_t>(c.Red()) | (static_cast<uint32_t>(c.Green()) << 8) |
           (static_cast<uint32_t>(c.Blue()) << 16);
}

// A colour button that offers its default colour as the first custom
// colour of the colour dialog.
class CDefaultColourButton : public CSampleColorButton {
public:
    CDefaultColourButton(wxWindow* parent, int id, uint32_t defaultColour)
        : CSampleColorButton(parent, id), m_default(defaultColour) {}

protected:
    // The dialog opens on the current colour. The colour is written only after OK, so a cancelled
    // dialog leaves the caller's value as it was.
    bool ChooseColour(wxColour& colour) override {
        wxColourData data;
        data.SetColour(colour);
        data.SetCustomColour(0, FromColorRef(m_default));
        wxColourDialog dialog(this, &data);
        if (dialog.ShowModal() != wxID_OK) return false;
        colour = dialog.GetColourData().GetColour();
        return true;
    }

private:
    uint32_t m_default;
};

// An icon that can't be loaded leaves the button with its text alone.
void SetIconOf(wxButton* button, int iconId) {
    const wxIcon icon = LoadUiIcon(iconId);
    if (!icon.IsOk()) return;
    wxBitmap bitmap;
    bitmap.CopyFromIcon(icon);
    if (bitmap.IsOk()) button->SetBitmap(bitmap);
}

// One of the three texts of the Text group with its controls and fields.
struct TextRow {
    const char* label;
    // Control ids. The constructor creates the controls under them, and the other methods look
    // them up again through the same row.
    int edit, font, colour, left, center, right, threeD, shadow;
    const char* fontTip;
    // Pointers to members of the settings, so that one loop can serve all the texts: s.*row.text
    // is s.Headline for the first row and s.Footer for the last.
    std::string M::*text;
    CQXFont M::*fontField;
    uint32_t M::*textColour;
    uint32_t M::*shadowColour;
    // Holds the index of the checked alignment button: 0 left, 1 center, 2 right.
    int32_t M::*align;
    uint8_t M::*threeDField;
};

// The order here is the order down the page. A further row would be laid out, loaded and saved by
// the loops, but its 3D check box must also join the id list that the constructor binds to
// UpdateEnabling.
const TextRow kTextRows[] = {
    {"&Heading:", IDC_HEADLINE, IDC_HEADLINE_FONT, IDC_HEADLINE_COLOR, IDC_HEADLINE_LEFT, IDC_HEADLINE_CENTER,
     IDC_HEADLINE_RIGHT, IDC_HEADLINE_3D, IDC_HEADLINE_SHADOW, "Choose headline font", &M::Headline, &M::HeadingFont,
     &M::HeadlineTextColor, &M::Headline3DColor, &M::HeadlineAlign, &M::Headline3d},
    {"S&ubheading:", IDC_SUBHEADING, IDC_SUBHEADING_FONT, IDC_SUBHEADING_COLOR, IDC_SUBHEADING_LEFT,
     IDC_SUBHEADING_CENTER, IDC_SUBHEADING_RIGHT, IDC_SUBHEADING_3D, IDC_SUBHEADING_SHADOW, "Choose subheading font",
     &M::SubHeading, &M::SubHeadingFont, &M::SubHeadingTextColor, &M::SubHeading3DColor, &M::SubHeadingAlign,
     &M::SubHeading3d},
    {"&Footer:", IDC_FOOTER, IDC_FOOTER_FONT, IDC_FOOTER_COLOR, IDC_FOOTER_LEFT, IDC_FOOTER_CENTER, IDC_FOOTER_RIGHT,
     IDC_FOOTER_3D, IDC_FOOTER_SHADOW, "Choose footer font", &M::Footer, &M::FooterFont, &M::FooterTextColor,
     &M::Footer3DColor, &M::FooterAlign, &M::Footer3d},
};

// Null when no child has the id or when it is of another type. LoadControls and SaveControls use
// the result untested, so each id in kTextRows must belong to a control of the type they ask for.
template <class T>
T* ChildOf(wxWindow* parent, int id) {
    return dynamic_cast<T*>(parent->FindWindow(id));
}

} // namespace

// ---- Background page -------------------------------------------------------------

CAppearanceBGWindowPage::CAppearanceBGWindowPage(wxWindow* parent) : CQVPage(parent, IDD, "BACKGROUND_WINDOW") {
    SetName("Background");
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    const int small = gap / 2;
    const wxSize colourSize = ConvertDialogToPixels(wxSize(40, 14));
    // Each colour button is entered in m_colours under its id, which is how LoadControls and
    // SaveControls reach it. The default starts as 0, black, in case BackgroundDefaultColour sets
    // nothing for the id.
    auto colourButton = [&](int id, const char* tip) {
        uint32_t def = 0;
        BackgroundDefaultColour(id, def);
        auto* button = new CDefaultColourButton(this, id, def);
        button->SetMinSize(colourSize);
        button->SetToolTip(tip);
        m_colours[id] = button;
        return button;
    };

    auto* top = new wxBoxSizer(wxVERTICAL);
    m_show = new wxCheckBox(this, IDC_SHOW, "Show background &window");
    top->Add(m_show, 0, wxLEFT | wxRIGHT | wxTOP, gap);

    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    auto* styleBox = new wxStaticBoxSizer(wxVERTICAL, this, "Style");
    const char* styles[3] = {"&Standard", "&Bordered", "&Kiosk"};
    // The ids are counted up from IDC_STANDARD, so the three style ids must be consecutive and in
    // this order. The index is also the value stored in WindowStyle.
    for (int i = 0; i < 3; ++i) {
        m_style[i] = new wxRadioButton(this, IDC_STANDARD + i, styles[i], wxDefaultPosition, wxDefaultSize,
                                       i == 0 ? wxRB_GROUP : 0);
        styleBox->Add(m_style[i], 0, wxALL, small);
    }
    // Group frames have no control id of their own to look up, so they are kept under the keys -1,
    // -2 and -3.
    m_labels[-1] = styleBox->GetStaticBox();
    upper->Add(styleBox, 0, wxEXPAND | wxRIGHT, gap);

    auto* fillBox = new wxStaticBoxSizer(wxVERTICAL, this, "Appearance");
    auto* fillGrid = new wxFlexGridSizer(2, small, gap);
    const char* fills[3] = {"Solid &color:", "&Gradient:", "&Image:"};
    // These buttons share their parent with the style buttons, so wxRB_GROUP on the first one is
    // what starts a separate group. Without it, choosing a fill would clear the style. The ids
    // again have to be consecutive, from IDC_SOLID.
    for (int i = 0; i < 3; ++i)
        m_fill[i] = new wxRadioButton(this, IDC_SOLID + i, fills[i], wxDefaultPosition, wxDefaultSize,
                                      i == 0 ? wxRB_GROUP : 0);
    fillGrid->Add(m_fill[0], 0, wxALIGN_CENTER_VERTICAL);
    fillGrid->Add(colourButton(IDC_SOLID_COLOR, "Select solid color"), 0, wxALIGN_CENTER_VERTICAL);
    fillGrid->Add(m_fill[1], 0, wxALIGN_CENTER_VERTICAL);
    auto* gradient = new wxBoxSizer(wxHORIZONTAL);
    gradient->Add(colourButton(IDC_GRADIENT_TOP, "Select top gradient color"), 0, wxRIGHT, small);
    gradient->Add(colourButton(IDC_GRADIENT_BOTTOM, "Select bottom gradient color"), 0);
    fillGrid->Add(gradient, 0, wxALIGN_CENTER_VERTICAL);
    fillGrid->Add(m_fill[2], 0, wxALIGN_CENTER_VERTICAL);
    auto* imageRow = new wxBoxSizer(wxHORIZONTAL);
    m_image = new wxTextCtrl(this, IDC_IMAGE_FILE, wxEmptyString, wxDefaultPosition,
                             ConvertDialogToPixels(wxSize(140, -1)));
    imageRow->Add(m_image, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
    auto* browse = new wxButton(this, IDC_BROWSE, "Browse");
    SetIconOf(browse, 659);
    browse->SetToolTip("Browse for image file");
    imageRow->Add(browse, 0, wxALIGN_CENTER_VERTICAL);
    fillGrid->Add(imageRow, 1, wxEXPAND);
    fillGrid->AddGrowableCol(1);
    fillBox->Add(fillGrid, 1, wxEXPAND | wxALL, small);
    m_labels[-2] = fillBox->GetStaticBox();
    upper->Add(fillBox, 1, wxEXPAND);
    top->Add(upper, 0, wxEXPAND | wxALL, gap);

    auto* textBox = new wxStaticBoxSizer(wxVERTICAL, this, "Text");
    m_labels[-3] = textBox->GetStaticBox();
    // Each text takes two grid lines of four cells: label, edit, font and colour, then the options
    // below the edit.
    auto* grid = new wxFlexGridSizer(4, small, gap);
    for (const TextRow& row : kTextRows) {
        auto* label = new wxStaticText(this, wxID_ANY, row.label);
        // The label is stored under the id of its edit, so UpdateEnabling can switch both with one
        // rule.
        m_labels[row.edit] = label;
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(new wxTextCtrl(this, row.edit), 1, wxEXPAND);
        auto* font = new wxButton(this, row.font, "Font");
        SetIconOf(font, 668);
        font->SetToolTip(row.fontTip);
        grid->Add(font, 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(colourButton(row.colour, "Select font color"), 0, wxALIGN_CENTER_VERTICAL);

        // Fills the label column. With the two spacers after the options it completes the line of
        // four cells; one spacer fewer would shift the next text's label out of the first column.
        grid->AddSpacer(0);
        auto* options = new wxBoxSizer(wxHORIZONTAL);
        const int aligns[3] = {row.left, row.center, row.right};
        const char* names[3] = {"Left", "Center", "Right"};
        for (int i = 0; i < 3; ++i)
            options->Add(new wxRadioButton(this, aligns[i], names[i], wxDefaultPosition, wxDefaultSize,
                                           i == 0 ? wxRB_GROUP : 0),
                         0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
        options->Add(new wxCheckBox(this, row.threeD, "3D"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
        options->Add(colourButton(row.shadow, "Select shadow color"), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(options, 0, wxALIGN_CENTER_VERTICAL | wxBOTTOM, small);
        grid->AddSpacer(0);
        grid->AddSpacer(0);
    }
    grid->AddGrowableCol(1);
    textBox->Add(grid, 1, wxEXPAND | wxALL, small);
    top->Add(textBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    SetSizer(top);

    // Command events travel up from the controls to the page, so they can be bound here by id.
    // Only controls that affect the enabling of others are listed.
    for (int id : {IDC_SHOW, IDC_HEADLINE_3D, IDC_SUBHEADING_3D, IDC_FOOTER_3D})
        Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateEnabling(); }, id);
    for (int id : {IDC_SOLID, IDC_GRADIENT, IDC_IMAGE})
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateEnabling(); }, id);
    for (const TextRow& row : kTextRows) {
        // The id is copied into the handler, which runs long after this loop has ended.
        const int id = row.font;
        Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { ChooseFont(id); }, id);
    }
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseForImage(); }, IDC_BROWSE);

    // ChooseFont and BrowseForImage run their dialogs through these two callables, so others can
    // be put in their place. True means the choice was accepted.
    RunFontDialog = [](CQXFontDialog& dlg) { return dlg.ShowModal() == wxID_OK; };
    // The path is written only on OK.
    RunImageDialog = [](CImagePreviewFileDlg& dlg, std::string& path) {
        if (dlg.ShowModal() != wxID_OK) return false;
        path = dlg.GetWinPath();
        return true;
    };
}

CAppearanceBGWindowPage::~CAppearanceBGWindowPage() = default;

void CAppearanceBGWindowPage::OnFillPage() {
    // Filling happens once. A second load would replace what the user has changed in the controls
    // since with the stored settings.
    if (m_filled) return;
    m_filled = true;
    // This must come before UpdateEnabling, which reads the controls back into m_settings and
    // would otherwise store their blank starting state.
    LoadControls();
    UpdateEnabling();
}

void CAppearanceBGWindowPage::OnSetActive() { UpdateEnabling(); }

bool CAppearanceBGWindowPage::OnValidatePage(wxWindow**) {
    // A page that was never filled still has blank controls, and saving them would wipe the
    // settings, so it passes without saving.
    if (m_filled) SaveControls();
    return true;
}

void CAppearanceBGWindowPage::LoadControls() {
    const M& s = m_settings;
    m_show->SetValue(s.ShowBackGroundWindow != 0);
    // Stored values are button indexes: WindowStyle 2 checks Kiosk, and WindowAppearance 1 checks
    // Gradient on the next line.
    for (int i = 0; i < 3; ++i) m_style[i]->SetValue(s.WindowStyle == i);
    for (int i = 0; i < 3; ++i) m_fill[i]->SetValue(s.WindowAppearance == i);
    m_colours[IDC_SOLID_COLOR]->SetColor(FromColorRef(s.SolidBackColor));
    m_colours[IDC_GRADIENT_TOP]->SetColor(FromColorRef(s.GradientForeColor));
    m_colours[IDC_GRADIENT_BOTTOM]->SetColor(FromColorRef(s.GradientBackColor));
    // ChangeValue sets the text without raising a text event, unlike SetValue.
    m_image->ChangeValue(ToWx(s.ImageFile));
    for (const TextRow& row : kTextRows) {
        ChildOf<wxTextCtrl>(this, row.edit)->ChangeValue(ToWx(s.*row.text));
        m_colours[row.colour]->SetColor(FromColorRef(s.*row.textColour));
        m_colours[row.shadow]->SetColor(FromColorRef(s.*row.shadowColour));
        const int aligns[3] = {row.left, row.center, row.right};
        for (int i = 0; i < 3; ++i) ChildOf<wxRadioButton>(this, aligns[i])->SetValue(s.*row.align == i);
        ChildOf<wxCheckBox>(this, row.threeD)->SetValue(s.*row.threeDField != 0);
    }
}

// Reads everything LoadControls shows. The fonts have no control that holds them; ChooseFont
// writes them straight into m_settings, so they are left alone here.
void CAppearanceBGWindowPage::SaveControls() {
    M& s = m_settings;
    s.ShowBackGroundWindow = m_show->GetValue() ? 1 : 0;
    // The field is written only for a checked button, so with none checked the earlier value
    // stays.
    for (int i = 0; i < 3; ++i)
        if (m_style[i]->GetValue()) s.WindowStyle = i;
    for (int i = 0; i < 3; ++i)
        if (m_fill[i]->GetValue()) s.WindowAppearance = i;
    s.SolidBackColor = ToColorRef(m_colours[IDC_SOLID_COLOR]->GetColor());
    s.GradientForeColor = ToColorRef(m_colours[IDC_GRADIENT_TOP]->GetColor());
    s.GradientBackColor = ToColorRef(m_colours[IDC_GRADIENT_BOTTOM]->GetColor());
    s.ImageFile = FromWx(m_image->GetValue());
    for (const TextRow& row : kTextRows) {
        s.*row.text = FromWx(ChildOf<wxTextCtrl>(this, row.edit)->GetValue());
        s.*row.textColour = ToColorRef(m_colours[row.colour]->GetColor());
        s.*row.shadowColour = ToColorRef(m_colours[row.shadow]->GetColor());
        const int aligns[3] = {row.left, row.center, row.right};
        for (int i = 0; i < 3; ++i)
            if (ChildOf<wxRadioButton>(this, aligns[i])->GetValue()) s.*row.align = i;
        s.*row.threeDField = ChildOf<wxCheckBox>(this, row.threeD)->GetValue() ? 1 : 0;
    }
}

void CAppearanceBGWindowPage::UpdateEnabling() {
    // The rules work on m_settings, so the controls are read first. A click on a check box or
    // radio button thus reaches the settings right away.
    SaveControls();
    const BackgroundEnablingInput in = BackgroundEnablingOf(m_settings);
    for (const auto& [id, on] : BackgroundEnabling(in)) {
        if (wxWindow* w = FindWindow(id)) w->Enable(on);
        // The text labels were created with wxID_ANY, so FindWindow can't reach them by the id of
        // their edit; m_labels supplies them.
        if (auto it = m_labels.find(id); it != m_labels.end()) it->second->Enable(on);
    }
    // The group frames follow the show box.
    for (int box : {-1, -2, -3}) m_labels[box]->Enable(in.show);
}

// The pointer leads into m_settings, so changes through it are changes to the settings. Null for
// an id that is no font button of kTextRows.
CQXFont* CAppearanceBGWindowPage::FontOf(int fontButtonId) {
    for (const TextRow& row : kTextRows)
        if (row.font == fontButtonId) return &(m_settings.*row.fontField);
    return nullptr;
}

bool CAppearanceBGWindowPage::ChooseFont(int fontButtonId) {
    CQXFont* font = FontOf(fontButtonId);
    if (!font) return false;
    CQXFontDialog dlg(FontChoiceStart(*font), BackgroundFontDialogFlags(), this);
    // The anti-alias choice travels beside the log font, in a member of the dialog, and is taken
    // back together with it after OK.
    dlg.m_bAntiAlias = font->AntiAlias;
    // On Cancel the stored font has not been touched, so nothing needs restoring.
    if (!RunFontDialog(dlg)) return false;
    TakeFontChoice(*font, dlg.GetLogFont(), dlg.m_bAntiAlias);
    return true;
}

bool CAppearanceBGWindowPage::BrowseForImage() {
    CImagePreviewFileDlg dlg(this, true, std::string(), kBackgroundImageName, kBackgroundImageFilter,
                             kBackgroundImageTitle);
    std::string path;
    // An accepted dialog without a path counts as cancelled, which keeps an image file chosen
    // earlier.
    if (!RunImageDialog(dlg, path) || path.empty()) return false;
    // What was typed on the page since it was last read stays.
    SaveControls();
    // The path is put in after SaveControls, which would overwrite it with the old text of the
    // edit. LoadControls then shows it.
    m_settings.ImageFile = path;
    LoadControls();
    UpdateEnabling();
    return true;
}

// ---- Theme page ------------------------------------------------------------------

CAppearanceThemePage::CAppearanceThemePage(wxWindow* parent, CDesignDoc& doc)
    : CQVPage(parent, themepage::IDD, "THEME"), m_doc(doc), m_startTheme(doc.ProjectData.ProjectTheme) {
    using namespace themepage;
    SetName("Theme");
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    const int small = gap / 2;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* previewBox = new wxStaticBoxSizer(wxVERTICAL, this, "Preview");
    m_preview = new ScreenPreviewCtrl(this, IDC_PREVIEW, wxDefaultPosition, ConvertDialogToPixels(wxSize(250, 150)));
    previewBox->Add(m_preview, 1, wxEXPAND | wxALL, small);
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    radios->Add(new wxStaticText(this, wxID_ANY, "Preview &banner style:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT,
                small);
    const char* names[3] = {"Top", "Side", "None"};
    // The ids count up from IDC_TOP and must be consecutive; the index is the preview style that
    // is stored.
    for (int i = 0; i < 3; ++i) {
        m_radios[i] = new wxRadioButton(this, IDC_TOP + i, names[i], wxDefaultPosition, wxDefaultSize,
                                        i == 0 ? wxRB_GROUP : 0);
        radios->Add(m_radios[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
        m_radios[i]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { RefreshPreview(); });
    }
    previewBox->Add(radios, 0, wxALL, small);
    top->Add(previewBox, 1, wxEXPAND | wxALL, gap);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "Project &theme:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
    m_combo = new wxComboBox(this, IDC_THEME, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                             wxCB_READONLY | wxCB_DROPDOWN);
    row->Add(m_combo, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    const struct {
        int id;
        const char* text;
        int icon;
        const char* tip;
    } buttons[] = {
        {IDC_SAVE_AS, "&Save As", 297, "Create a new theme based on the current theme"},
        {IDC_EDIT, "&Edit", 680, "Edit the current theme"},
        {IDC_REMOVE, "&Remove", 547, "Remove the current theme"},
    };
    for (const auto& b : buttons) {
        auto* button = new wxButton(this, b.id, b.text);
        SetIconOf(button, b.icon);
        button->SetToolTip(b.tip);
        row->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, small);
    }
    top->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
    SetSizer(top);

    // Only a choice by the user raises this event. SetSelection in code does not, so the methods
    // that reload the combo box call RefreshPreview themselves.
    m_combo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { RefreshPreview(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveAs(); }, IDC_SAVE_AS);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnEdit(); }, IDC_EDIT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemove(); }, IDC_REMOVE);
}

CAppearanceThemePage::~CAppearanceThemePage() {
    // Without Init the page was never shown with its placement, so there is nothing worth storing.
    if (!m_initialised) return;
    WindowPlacement placement;
    const wxRect r = GetRect();
    placement.left = r.x;
    placement.top = r.y;
    placement.width = r.width;
    placement.height = r.height;
    // An empty rectangle is not written, so a placement stored earlier survives.
    if (placement.width > 0 && placement.height > 0)
        GetSettingsStore().WriteProfileString(kThemePagePlacementSection, kThemePagePlacementKey,
                                              FormatWindowPlacement(placement));
}

// The screen stays owned by m_entries and is valid until LoadSampleScreen clears them. Null when
// no sample could be loaded.
CKLNScreenBase* CAppearanceThemePage::GetSampleScreen() const {
    return m_entries.empty() ? nullptr : m_entries.front().Screen.get();
}

void CAppearanceThemePage::OnFillPage() {
    if (!m_initialised) Init();
}

void CAppearanceThemePage::Init() {
    m_initialised = true;
    // The wait cursor is switched off on the last line, so a return added in between would leave
    // it on.
    pf::GetServices().ShowWaitCursor(true);
    // The stored style is read before anything else, because RefreshPreview below writes the style
    // taken from the radio buttons back to the store.
    m_nPreviewStyle = ReadThemePreviewStyle(GetSettingsStore());
    // The combo box needs its items before LoadControls can select one, and the sample screen must
    // be there before RefreshPreview draws it.
    FillCombo();
    LoadSampleScreen();
    LoadControls();
    RefreshPreview();
    const std::optional<WindowPlacement> placement = ParseWindowPlacement(
        GetSettingsStore().GetProfileString(kThemePagePlacementSection, kThemePagePlacementKey));
    // Inside a sheet the sheet lays its pages out itself.
    if (placement && !dynamic_cast<wxBookCtrlBase*>(GetParent()))
        SetSize(placement->left, placement->top, placement->width, placement->height);
    pf::GetServices().ShowWaitCursor(false);
}

// Leaves at most one entry. If the header or the screen can't be read, m_entries stays empty; the
// preview is then blank and OnEdit does nothing.
void CAppearanceThemePage::LoadSampleScreen() {
    m_entries.clear();
    const std::string path = SampleScreenPath(m_doc.Paths.ProgramFolder);
    GalleryEntry entry;
    if (!ReadSampleScreenHeader(path, entry.Name, entry.Description)) return;
    CKLNScreenList list;
    if (!m_doc.LoadScreenFile(&list, path) || list.empty() || !list.front()) return;
    entry.Path = path;
    // Ownership moves out of the local list, which would otherwise destroy the screen on return.
    entry.Screen = std::move(list.front());
    entry.Screen->OverrideProjTheme = 0;
    m_entries.push_back(std::move(entry));
}

void CAppearanceThemePage::FillCombo() {
    m_combo->Clear();
    std::vector<std::string> names;
    // A null theme still gets an empty name, so that the sorted indexes match the positions in the
    // document's list. With themes Slate, null, Amber and the order 1, 2, 0, index 1 is skipped
    // and Amber is added before Slate.
    for (const auto& theme : m_doc.Themes.Themes) names.push_back(theme ? theme->Name : std::string());
    for (size_t i : SortedThemeOrder(names)) {
        CKLNThemeData* theme = m_doc.Themes.Themes[i].get();
        // The item carries a plain pointer to a theme the document owns, so the combo box must be
        // refilled after a theme is deleted.
        if (theme) m_combo->Append(ToWx(theme->Name), static_cast<void*>(theme));
    }
}

CKLNThemeData* CAppearanceThemePage::GetSelectedTheme() const {
    const int sel = m_combo->GetSelection();
    if (sel == wxNOT_FOUND) return nullptr;
    return static_cast<CKLNThemeData*>(m_combo->GetClientData(static_cast<unsigned>(sel)));
}

void CAppearanceThemePage::LoadControls() {
    for (int i = 0; i < 3; ++i) m_radios[i]->SetValue(m_nPreviewStyle == i);
    // A name the document doesn't know leaves the selection alone. Straight after FillCombo that
    // means none, and the preview goes blank.
    if (!m_doc.Themes.FindTheme(m_strThemeName)) return;
    for (unsigned i = 0; i < m_combo->GetCount(); ++i)
        if (FromWx(m_combo->GetString(i)) == m_strThemeName) {
            m_combo->SetSelection(static_cast<int>(i));
            break;
        }
}

void CAppearanceThemePage::SaveControls() {
    for (int i = 0; i < 3; ++i)
        if (m_radios[i]->GetValue()) m_nPreviewStyle = i;
    // Without a selection both the remembered name and the project theme stay as they are.
    // OnSaveAs and OnRemove rely on this after they have set a new name.
    if (const CKLNThemeData* theme = GetSelectedTheme()) {
        m_strThemeName = theme->Name;
        m_doc.SetProjectTheme(theme->Name);
    }
}

void CAppearanceThemePage::RefreshPreview() {
    // The preview uses the saved style, so the controls are read first. This also makes the
    // selected theme the project theme, not just the one previewed.
    SaveControls();
    WriteThemePreviewStyle(GetSettingsStore(), m_nPreviewStyle);
    m_preview->ClearCache();
    CKLNScreenBase* screen = GetSampleScreen();
    const CKLNThemeData* theme = GetSelectedTheme();
    if (!screen || !theme) {
        // Showing null clears the preview when the sample screen or the selection is missing.
        m_preview->PostShowScreen(nullptr);
        return;
    }
    m_doc.Themes.ApplyThemeToScreen(screen, theme);
    // Set after the theme is applied, so the style chosen with the radio buttons has the last
    // word.
    screen->BannerStyle = BannerStyleForPreview(m_nPreviewStyle);
    screen->FreePreviewImages();
    m_preview->PostShowScreen(screen);
}

void CAppearanceThemePage::OnEdit() {
    if (m_entries.empty()) return;
    CKLNThemeData* theme = GetSelectedTheme();
    if (!theme) return;
    // A default theme can't be edited; the user is offered a copy through OnSaveAs instead, and
    // this method ends either way.
    if (theme->IsDefault) {
        if (pf::ShowPrompt(CannotEditDefaultThemeText(theme->Name), kCannotEditCaption, pf::PromptButtons::YesNo,
                           pf::PromptIcon::Question, pf::kIdNo) == pf::kIdYes)
            OnSaveAs();
        return;
    }
    // The style as it was, for Cancel.
    CMemFile saved(0x8000);
    {
        // The inner block ends the storing archive before the same memory file is read again
        // below.
        CArchive ar(saved, CArchive::store);
        ar.SerializeObject(theme->StyleData);
        ar.Close();
    }
    if (!CUiApplication::Get()->GetDialogServices().EditThemeStyle(this, theme->StyleData, theme->Folder)) {
        // Cancel: the defaults are set first, then the saved style is loaded over them, so the
        // state from before the dialog replaces the edits.
        theme->StyleData.SetDefaults();
        // Storing left the position at the end of the data, so it has to go back to the start for
        // loading.
        saved.SeekToBegin();
        CArchive ar(saved, CArchive::load);
        ar.SerializeObject(theme->StyleData);
        ar.Close();
        RefreshPreview();
        return;
    }
    if (m_doc.Themes.SaveThemeFile(theme)) RefreshPreview();
    else
        pf::ShowPrompt(FailedToUpdateThemeText(m_doc.Themes.GetLastError()), "Error", pf::PromptButtons::Ok,
                       pf::PromptIcon::Error);
}

void CAppearanceThemePage::OnSaveAs() {
    const CKLNThemeData* theme = GetSelectedTheme();
    if (!theme) return;
    CNewThemeNameDlg dlg(this, m_doc.Paths.ThemesFolder, m_doc.Paths.SharedThemesFolder);
    if (dlg.ShowModal() != wxID_OK) return;
    if (!m_doc.Themes.CreateThemeCopy(theme, dlg.Name)) {
        pf::ShowPrompt(FailedToSaveThemeText(m_doc.Themes.GetLastError()), "Error", pf::PromptButtons::Ok,
                       pf::PromptIcon::Error);
        return;
    }
    // The new name is set before the combo box is rebuilt, so LoadControls looks for the copy.
    // RefreshPreview then makes it the project theme through SaveControls.
    m_strThemeName = dlg.Name;
    FillCombo();
    LoadControls();
    RefreshPreview();
}

void CAppearanceThemePage::OnRemove() {
    CKLNThemeData* theme = GetSelectedTheme();
    if (!theme) return;
    if (theme->IsDefault) {
        pf::ShowPrompt(kCannotRemoveDefaultText, kCannotRemoveCaption, pf::PromptButtons::Ok, pf::PromptIcon::Warning);
        return;
    }
    if (pf::ShowPrompt(kConfirmRemoveText, "Confirm", pf::PromptButtons::OkCancel, pf::PromptIcon::Information,
                       pf::kIdCancel) != pf::kIdOk)
        return;
    // The project moves to the replacement theme before the old one is deleted, so it never names
    // a theme that is already gone.
    m_strThemeName = kThemeAfterRemove;
    m_doc.SetProjectTheme(kThemeAfterRemove);
    m_combo->SetSelection(wxNOT_FOUND);  // the theme's item goes with it
    // The theme pointer must not be used after this call. FillCombo then drops the item that still
    // carries it.
    m_doc.Themes.DeleteThemeFolder(theme);
    FillCombo();
    LoadControls();
    RefreshPreview();
}

bool CAppearanceThemePage::OnValidatePage(wxWindow**) {
    // A page that was never opened has no selection to save and leaves the project theme
    // untouched.
    if (!m_initialised) return true;
    SaveControls();
    // SaveControls has done this already when a theme is selected; this call also covers the case
    // without a selection, where the remembered name counts.
    m_doc.SetProjectTheme(m_strThemeName);
    m_doc.Themes.ApplyProjectTheme(false, std::string());
    return true;
}

void CAppearanceThemePage::OnPageCancel() {
    if (!m_initialised) return;
    // Puts back the name read from the project when the page was constructed. It is needed because
    // RefreshPreview changes the project theme with each choice, not just on OK.
    m_strThemeName = m_startTheme;
    m_doc.SetProjectTheme(m_startTheme);
    m_doc.Themes.ApplyProjectTheme(false, std::string());
}
