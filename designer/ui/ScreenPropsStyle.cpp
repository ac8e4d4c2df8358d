/*
 * Edits one style record in a property grid with a live thumbnail beside it, either as a screen's
 * own override of the project theme or as the style of a theme. The host sets the public fields
 * first; the first OnFillPage then runs Init, which builds the model from them and fills the grid.
 * Edits reach the style through field pointers that the model hands out, and OnItemChanged then
 * refreshes dependent items and the thumbnail. SaveControls carries the check box and the radio
 * buttons back to the screen. RunThemeStyleSheet hosts the page on a copy of a theme's style.
 */
#include "designer/ui/ScreenPropsStyle.h"

#include <wx/bookctrl.h>
#include <wx/textctrl.h>

#include "controls/ui/GridItems.h"
#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/UiHelpers.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "screens/KLNScreenBase.h"
#include "screens/StyleData.h"
#include "screens/ui/ScreenPreviewCtrl.h"
#include "settings/ui/ImagePreviewFileDlg.h"
#include "settings/ui/NewThemeNameDlg.h"

#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace pf = qv::platform;

namespace {

// The grid item of each id is found by its name.
wxString ItemName(int32_t id) { return wxString::Format("style%d", id); }

} // namespace

// Builds the controls and binds the events; the style, the screen and the mode are set by the host
// afterwards, so no code here may read them before an event runs. The methods that use m_doc test
// it for null.
CScreenPropsStyle::CScreenPropsStyle(wxWindow* parent, CDesignDoc* doc)
    : CQVPage(parent, 1344), m_doc(doc ? doc : GetDesignDoc()) {
    SetName("Style");
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    const int small = gap / 2;
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_override = new wxCheckBox(this, IDC_OVERRIDE, "&Override project theme");
    m_themeLabel = new wxStaticText(this, IDC_THEME_LABEL, wxEmptyString);
    top->Add(m_override, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    top->Add(m_themeLabel, 0, wxLEFT | wxRIGHT, gap);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const wxSize gridSize = ConvertDialogToPixels(wxSize(169, 209));
    m_grid = new wxPropertyGrid(this, IDC_GRID, wxDefaultPosition, gridSize,
                                wxPG_SPLITTER_AUTO_CENTER | wxPG_BOLD_MODIFIED);
    // Every caption shows whole: the grid measures the captions at their
    // depths once, before the items have their fields, and is at least as
    // wide as that label column and the value column it had centred.
    for (const StyleItemSpec& item : CStylePageModel::Items()) {
        // Placeholders with the real captions and nesting are enough here, as no model exists yet
        // to supply values. A parent has to come before its children in Items(), because AppendIn
        // looks it up by name.
        wxPGProperty* p = item.Kind == StyleItemKind::Category
                              ? static_cast<wxPGProperty*>(new wxPropertyCategory(ToWx(item.Caption)))
                              : new wxStringProperty(ToWx(item.Caption), ItemName(item.Id));
        p->SetName(ItemName(item.Id));
        if (item.Parent < 0) m_grid->Append(p);
        else m_grid->AppendIn(m_grid->GetPropertyByName(ItemName(item.Parent)), p);
    }
    m_grid->ExpandAll();
    m_grid->SetSplitterLeft(true);
    m_labelWidth = m_grid->GetSplitterPosition();
    // Clear deletes the placeholders. Only the measured label width is kept, and BuildGrid puts
    // the splitter back there after each rebuild.
    m_grid->Clear();
    // With a 300 pixel grid and captions needing 180, the minimum is max(300, 180 + 150) = 330, so
    // the values keep at least half the grid's base width. Captions needing 100 leave the minimum
    // at 300.
    m_grid->SetMinSize(wxSize(std::max(gridSize.x, m_labelWidth + gridSize.x / 2), gridSize.y));
    row->Add(m_grid, 0, wxEXPAND | wxRIGHT, gap);
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(new wxStaticText(this, wxID_ANY, "Preview:"), 0, wxBOTTOM, small);
    m_preview = new ScreenPreviewCtrl(this, IDC_PREVIEW, wxDefaultPosition, ConvertDialogToPixels(wxSize(170, 183)));
    right->Add(m_preview, 1, wxEXPAND);
    auto* radios = new wxBoxSizer(wxHORIZONTAL);
    m_bannerLabel = new wxStaticText(this, IDC_BANNER_LABEL, "Preview &banner style:");
    radios->Add(m_bannerLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
    const char* names[3] = {"Top", "Side", "None"};
    for (int i = 0; i < 3; ++i) {
        // wxRB_GROUP on the first button starts the group that makes the three exclude each other.
        // The ids run on from IDC_TOP, 1888 to 1890, and the loop index is the number m_banner
        // holds.
        m_radios[i] = new wxRadioButton(this, IDC_TOP + i, names[i], wxDefaultPosition, wxDefaultSize,
                                        i == 0 ? wxRB_GROUP : 0);
        radios->Add(m_radios[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
        m_radios[i]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
            // The choice has to be stored in the screen before the thumbnail is asked to show that
            // screen again.
            SaveControls();
            UpdatePreview();
        });
    }
    right->Add(radios, 0, wxTOP | wxALIGN_RIGHT, small);
    row->Add(right, 1, wxEXPAND);
    top->Add(row, 1, wxEXPAND | wxALL, gap);
    SetSizer(top);

    m_override->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { ApplyOverrideState(); });
    m_grid->Bind(wxEVT_PG_CHANGED, &CScreenPropsStyle::OnGridChanged, this);
    m_grid->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
        if (m_bThemeMode) return;
        // The check box is stored first, so the model is asked about the override only after the
        // screen has the present state.
        SaveControls();
        if (!m_model || !m_model->GetOverride()) return;
        wxMenu menu;
        menu.Append(ID_SAVE_AS_THEME, "&Save as Theme...");
        menu.Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnSaveAsTheme(); }, ID_SAVE_AS_THEME);
        m_grid->PopupMenu(&menu);
    });
    BindHelp(this, [this] { ShowPageHelp(); });
}

CScreenPropsStyle::~CScreenPropsStyle() = default;

// The page owns the sample and m_pScreen merely points to it. Call this before Init, which hands
// m_pScreen to the model.
void CScreenPropsStyle::AdoptSampleScreen(std::unique_ptr<CKLNScreenBase> screen) {
    m_sample = std::move(screen);
    m_pScreen = m_sample.get();
}

// The order matters. LoadControls comes before ApplyOverrideState because the latter calls
// SaveControls: with the box not yet loaded, a screen's override flag would be overwritten with 0.
// The grid is built before it as well, since it updates items found by id.
void CScreenPropsStyle::Init() {
    m_initialised = true;
    m_model = std::make_unique<CStylePageModel>(m_pStyleData, m_pScreen, m_bThemeMode != 0, m_strThemeFolder);
    if (m_bThemeMode) {
        m_override->Hide();
        m_themeLabel->SetLabel(ToWx("Style Settings for Theme \"" + m_strThemeName + "\""));
    } else {
        m_themeLabel->Hide();
    }
    Layout();
    LoadControls();
    BuildGrid();
    ApplyOverrideState();
}

void CScreenPropsStyle::LoadControls() {
    if (!m_pStyleData || !m_pScreen) return;
    const int32_t style = m_pScreen->BannerStyle;
    // Radio index and BannerStyle run in opposite directions: Top is index 0 and style 2, Side is
    // 1 in both, None is index 2 and style 0. A style outside 0 to 2 leaves m_banner alone, so on
    // the first load it stays -1 and no button is set here.
    if (style >= 0 && style <= 2) m_banner = 2 - style;
    if (m_banner >= 0) m_radios[m_banner]->SetValue(true);
    m_override->SetValue(m_bThemeMode ? true : m_pScreen->OverrideProjTheme != 0);
}

// The banner choice is stored only in theme mode, where the screen is a sample. In screen mode the
// radio buttons just display the screen's banner, and the override flag is the one value written.
void CScreenPropsStyle::SaveControls() {
    for (int i = 0; i < 3; ++i)
        if (m_radios[i]->GetValue()) m_banner = i;
    if (!m_pStyleData || !m_pScreen) return;
    if (m_bThemeMode) {
        if (m_banner >= 0) m_pScreen->BannerStyle = 2 - m_banner;
        m_pScreen->OverrideProjTheme = 0;
    } else {
        m_pScreen->OverrideProjTheme = m_override->GetValue() ? 1 : 0;
    }
}

wxPGProperty* CScreenPropsStyle::GetItem(int32_t id) const {
    const auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second;
}

// Clear deletes the old properties, so m_items is emptied along with it; its pointers would dangle
// otherwise. A rebuild also takes fresh field pointers from the model.
void CScreenPropsStyle::BuildGrid() {
    m_grid->Clear();
    m_items.clear();
    if (!m_model || !m_pStyleData) return;
    for (const StyleItemSpec& item : CStylePageModel::Items()) {
        wxPGProperty* p = nullptr;
        const std::string caption = item.Caption;
        switch (item.Kind) {
        case StyleItemKind::Category: p = new wxPropertyCategory(ToWx(caption)); break;
        case StyleItemKind::Check: {
            int32_t* field = m_model->IntField(item.Id);
            p = new wxBoolProperty(ToWx(caption), wxPG_LABEL, *field != 0);
            p->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
            break;
        }
        case StyleItemKind::Color:
            p = new CQXPropertyGridItemColor(caption, *m_model->ColorField(item.Id), m_model->ColorField(item.Id));
            break;
        case StyleItemKind::Font: p = new CQXPropertyGridItemFont(caption, m_model->FontField(item.Id)); break;
        case StyleItemKind::Number: {
            int32_t* field = m_model->IntField(item.Id);
            p = new CKLNXTPPropertyGridItemNumberSpin(caption, *field, field);
            break;
        }
        case StyleItemKind::Image: {
            std::string* field = m_model->ImageField(item.Id);
            auto* text = new CKLNXTPPropertyGridItem(caption, *field, field);
            text->SetHasButton(true);
            const int32_t id = item.Id;
            text->onButton = [this, id](CKLNXTPPropertyGridItem&) { OnImageButton(id); };
            p = text;
            break;
        }
        case StyleItemKind::OffsetLine:
            p = new wxStringProperty(ToWx(caption), wxPG_LABEL, ToWx(m_model->OffsetLine(item.Id)));
            break;
        }
        p->SetName(ItemName(item.Id));
        // The id travels with the property, so OnGridChanged can read it back from the event
        // without searching m_items.
        p->SetClientData(reinterpret_cast<void*>(static_cast<intptr_t>(item.Id)));
        m_items[item.Id] = p;
        if (item.Parent < 0) m_grid->Append(p);
        else m_grid->AppendIn(GetItem(item.Parent), p);
    }
    m_grid->ExpandAll();
    m_grid->SetSplitterPosition(m_labelWidth);
    ApplyItemStates();
}

// The model decides for each id whether its value is locked. Categories are left out, as they hold
// no value.
void CScreenPropsStyle::ApplyItemStates() {
    if (!m_model) return;
    for (const StyleItemSpec& item : CStylePageModel::Items())
        if (wxPGProperty* p = GetItem(item.Id); p && item.Kind != StyleItemKind::Category)
            p->ChangeFlag(wxPG_PROP_READONLY, m_model->IsItemReadOnly(item.Id));
    m_grid->Refresh();
}

void CScreenPropsStyle::ApplyOverrideState() {
    if (!m_model) return;
    SaveControls();
    const bool on = m_model->GetOverride();
    m_grid->Enable(on);
    m_bannerLabel->Enable(on);
    if (!m_bThemeMode) {
        for (wxRadioButton* r : m_radios) r->Disable();
        const CKLNThemeData* theme = m_doc ? m_doc->Themes.FindTheme(m_doc->GetProjectTheme()) : nullptr;
        const std::string program = m_doc ? m_doc->GetProgramFolder() : std::string();
        // A true result rebuilds the whole grid from the model. Otherwise, with the override on,
        // just the image items 25, 26 and 27 reload their text from the style. Without a project
        // theme the model gets a null style and an empty folder.
        if (m_model->ApplyOverride(on, theme ? &theme->StyleData : nullptr, theme ? theme->Folder : std::string(),
                                   program))
            BuildGrid();
        else if (on)
            for (int32_t id : {25, 26, 27})
                if (wxPGProperty* p = GetItem(id)) p->SetValueFromString(ToWx(*m_model->ImageField(id)));
        if (m_pScreen) m_pScreen->FreePreviewImages();
    }
    ApplyItemStates();
    UpdatePreview();
}

void CScreenPropsStyle::UpdatePreview() {
    // Until OnSetActive has run once this does nothing, so filling the page early does not touch
    // the thumbnail.
    if (!m_activated || !m_pScreen) return;
    // In theme mode the sample screen has a style of its own, so the edited one is copied into it
    // before each showing. In screen mode nothing is copied.
    if (m_bThemeMode && m_pStyleData) CopyStyleData(*m_pStyleData, m_pScreen->StyleData);
    m_preview->PostShowScreen(nullptr);
    m_preview->ClearCache();
    m_preview->PostShowScreen(m_pScreen);
}

void CScreenPropsStyle::OnFillPage() {
    if (!m_initialised) Init();
}

void CScreenPropsStyle::OnSetActive() {
    m_activated = true;
    UpdatePreview();
    // Items 51 and 52 are read again from the style each time the page comes up, so that a change
    // made to them outside this grid shows.
    if (m_model && m_model->GetOverride() && m_pScreen)
        for (int32_t id : {51, 52})
            if (wxPGProperty* p = GetItem(id)) p->SetValue(static_cast<long>(*m_model->IntField(id)));
}

bool CScreenPropsStyle::OnValidatePage(wxWindow**) {
    // On a page that was never filled the check box was never loaded, and saving it would clear
    // the screen's override flag.
    if (m_initialised) SaveControls();
    return true;
}

bool CScreenPropsStyle::ShowPageHelp() {
    const std::string topic = m_model ? m_model->GetHelpTopic() : std::string();
    return !topic.empty() && ShowHelpTopic(topic);
}

void CScreenPropsStyle::OnGridChanged(wxPropertyGridEvent& event) {
    wxPGProperty* p = event.GetProperty();
    if (!p) return;
    const int32_t id = static_cast<int32_t>(reinterpret_cast<intptr_t>(p->GetClientData()));
    const StyleItemSpec* item = CStylePageModel::FindItem(id);
    // Check items are the one kind stored here; color, font, number and image items were given
    // their field when BuildGrid made them.
    if (item && item->Kind == StyleItemKind::Check)
        if (int32_t* field = m_model->IntField(id)) *field = p->GetValue().GetBool() ? 1 : 0;
    OnItemChanged(id);
}

// The two custom switches alter which items are locked, so the states are applied again. An item
// that feeds an offset line has that line's text rebuilt; 0 from OffsetLineOf means it feeds none.
void CScreenPropsStyle::OnItemChanged(int32_t id) {
    if (!m_model) return;
    if (id == CStylePageModel::kUseCustomColors || id == CStylePageModel::kUseCustomFonts) ApplyItemStates();
    if (const int32_t line = CStylePageModel::OffsetLineOf(id))
        if (wxPGProperty* p = GetItem(line)) p->SetValueFromString(ToWx(m_model->OffsetLine(line)));
    // The editor and the thumbnails show the new pictures.
    if (CStylePageModel::TouchesPictures(id) && m_pScreen) m_pScreen->FreePreviewImages();
    UpdatePreview();
}

void CScreenPropsStyle::OnImageButton(int32_t id) {
    const std::string value = SelectImageFile();
    if (value.empty() || !m_model) return;
    *m_model->ImageField(id) = value;
    // Setting the text from code sends no change event, so the field is written above and
    // OnItemChanged is called by hand.
    if (wxPGProperty* p = GetItem(id)) p->SetValueFromString(ToWx(value));
    OnItemChanged(id);
}

// The model turns the picked path into the value to store. The two callbacks let it ask about
// copying the file and report an error without opening any window itself. A cancelled picker gives
// an empty string, which OnImageButton takes as no change.
std::string CScreenPropsStyle::SelectImageFile() {
    if (!m_model) return {};
    pf::PickerRequest request;
    request.kind = pf::PickerKind::Open;
    request.title = "Select Image File";
    request.filter = CStylePageModel::kImageFilter;
    request.initialName = "*.bmp; *.gif; *.jpg; *.pcx; *.png; *.tga; *.tif";
    request.mustExist = true;
    if (m_bThemeMode) request.initialFolder = m_strThemeFolder;
    const pf::PickerAnswer answer = pf::GetServices().Pick(request);
    if (answer.cancelled) return {};
    return m_model->ImageChoiceValue(
        answer.path,
        [] {
            return pf::ShowPrompt(CStylePageModel::kCopyQuestion, "Confirm File Copy", pf::PromptButtons::YesNo,
                                  pf::PromptIcon::Question) == pf::kIdYes;
        },
        [](const std::string& error) { pf::ShowPrompt(error, "Error", pf::PromptButtons::Ok, pf::PromptIcon::Error); });
}

void CScreenPropsStyle::OnSaveAsTheme() {
    if (!m_doc || !m_pStyleData) return;
    CNewThemeNameDlg dlg(this, m_doc->Paths.ThemesFolder, m_doc->Paths.SharedThemesFolder);
    if (dlg.ShowModal() != wxID_OK) return;
    // Nonzero means the theme was saved; after a failure the theme list supplies the text of the
    // error.
    if (m_doc->Themes.SaveThemeAs(m_pStyleData, dlg.Name) != 0)
        pf::ShowPrompt("Theme added successfully.", "Status", pf::PromptButtons::Ok, pf::PromptIcon::Warning);
    else
        pf::ShowPrompt("Failed to save theme: " + m_doc->Themes.GetLastError(), "Error", pf::PromptButtons::Ok,
                       pf::PromptIcon::Error);
}

bool RunThemeStyleSheet(wxWindow* parent, CStyleData& style, const std::string& themeFolder,
                        const std::string& themeName, CDesignDoc* doc) {
    CStyleData edited;
    if (!CopyStyleData(style, edited)) return false;
    auto* sheet = new CQXResizePropSheet("Theme Properties", parent);
    sheet->m_strPlacementName = "ThemeProps";
    auto* page = new CScreenPropsStyle(sheet->GetBookCtrl(), doc);
    // These fields are set before the page joins the sheet, because Init reads them once to build
    // the model.
    page->m_bThemeMode = 1;
    page->m_strThemeName = themeName;
    page->m_strThemeFolder = themeFolder;
    page->m_pStyleData = &edited;
    page->AdoptSampleScreen(CreateScreenByType(100));
    sheet->AddSheetPage(page, "Style");
    sheet->LayoutSheet(false);
    const bool ok = sheet->ShowModal() == wxID_OK;
    sheet->Destroy();
    if (ok) CopyStyleData(edited, style);
    return ok;
}
