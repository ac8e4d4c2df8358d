/*
 * Implements the pages of the project wizard, the sheet that holds them, the version list and the
 * dialog for one version. The answers live in a shared model: showing a page fills its controls
 * through ShowAnswers, and leaving it or cancelling stores them through TakeAnswers. On Next the
 * model then picks the following page or holds the user where he is. Pages whose controls depend
 * on each other enable them from the model's state, so the answers must be stored before the
 * enabling is worked out. Version commands from buttons, keys and menu all pass through one
 * RunCommand.
 */
#include "settings/ui/ProjectWizardPages.h"

#include "controls/ListHelpers.h"
#include "controls/WaitCursor.h"
#include "controls/ui/ContextMenuEdit.h"
#include "controls/ui/HoverButtons.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/ListContextMenu.h"
#include "controls/ui/UiHelpers.h"
#include "controls/ui/WxClipboard.h"
#include "core/SettingsStore.h"
#include "document/DesignDoc.h"
#include "document/KLNThemeData.h"
#include "platform/Services.h"
#include "platform/WinPathString.h"
#include "screens/ui/ScreenPreviewCtrl.h"
#include "scripting/ui/ActionPages.h"
#include "settings/VersionListModel.h"
#include "settings/ui/ProjectDialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cctype>

namespace pf = qv::platform;

namespace {

// Horizontal dialog units follow the font, so spacing scales with it. Callers often halve the
// result with integer division, so an odd pixel is dropped.
int Gap(wxWindow* w) { return w->ConvertDialogToPixels(wxSize(7, 0)).x; }

// Windows colour values (0x00BBGGRR) and the toolkit's colours.
wxColour ColourOf(uint32_t value) {
    // Red sits in the lowest byte. For 0x00FF8000 the red is 0x00, the green 0x80 and the blue
    // 0xFF.
    return wxColour(static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>((value >> 8) & 0xFF),
                    static_cast<unsigned char>((value >> 16) & 0xFF));
}
// The reverse of ColourOf: red 0x12, green 0x34 and blue 0x56 give 0x00563412. The top byte comes
// out as zero, so anything a stored value held there is lost on the way through a control.
uint32_t ValueOf(const wxColour& colour) {
    return static_cast<uint32_t>(colour.Red()) | (static_cast<uint32_t>(colour.Green()) << 8) |
           (static_cast<uint32_t>(colour.Blue()) << 16);
}

std::string LowerCase(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

CImageButton* IconButton(wxWindow* parent, int id, int icon, const char* tip) {
    auto* button = new CImageButton(parent, id, "");
    button->SetIcon(icon);
    button->SetTooltipText(tip);
    const wxSize size = parent->ConvertDialogToPixels(wxSize(14, 14));
    // The size follows the font but does not fall below 24 pixels in either direction.
    button->SetMinSize(wxSize(std::max(size.x, 24), std::max(size.y, 24)));
    return button;
}

} // namespace

// ---------------------------------------------------------------- the sheet

CProjectWizardPropertySheet::CProjectWizardPropertySheet(wxWindow* parent, CDesignDoc& doc,
                                                         CProjectWizardModel& model)
    : CQVWizard(parent, wxID_ANY, "Project Wizard"), m_doc(doc), m_model(model) {
    // Each page is created as a child window of the sheet, which destroys it. m_pages holds plain
    // pointers for looking pages up and must not delete them.
    m_pages.push_back(new CProjectWizardSessionVariables(this));
    m_pages.push_back(new CProjectWizardGUIType(this));
    m_pages.push_back(new CProjectWizardWindowStyle(this));
    m_pages.push_back(new CProjectWizardThemePage(this));
    m_pages.push_back(new CProjectWizardDefineVersions(this));
    m_pages.push_back(new CProjectWizardLocateAppFolder(this));
    m_pages.push_back(new CProjectWizardRegistrySettings(this));
    m_pages.push_back(new CProjectWizardFileSearch(this));
    m_pages.push_back(new CProjectWizardOptionsPage(this));
    // The wizard's buttons are made before a help button can be asked for:
    // Help joins them after Cancel; the wizard sends it to the page.
    if (wxButton* cancel = GetButton(wxID_CANCEL); cancel && cancel->GetContainingSizer())
        cancel->GetContainingSizer()->Add(new wxButton(this, wxID_HELP, "&Help"), 0,
                                          wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
}

CProjectWizardPropertySheet::~CProjectWizardPropertySheet() = default;

std::string CProjectWizardPropertySheet::GetPicturePath() const {
    // Trailing backslashes are stripped first so that exactly one separator precedes Data:
    // "C:\App\" and "C:\App" both give "C:\App\Data\wiz.jpi".
    return pf::StripTrailingBackslashes(m_doc.Paths.ProgramFolder) + "\\Data\\wiz.jpi";
}

// Returns null for an id that no page carries, so callers have to check the result.
CProjectWizardPage* CProjectWizardPropertySheet::PageById(int id) const {
    for (CProjectWizardPage* page : m_pages)
        if (page->GetPageId() == id) return page;
    return nullptr;
}

CProjectWizardPage* CProjectWizardPropertySheet::CurrentPage() const {
    // The cast yields null both when no page is current and when the page is of another type.
    // CurrentPageId turns that null into 0.
    return dynamic_cast<CProjectWizardPage*>(GetCurrentPage());
}

int CProjectWizardPropertySheet::CurrentPageId() const {
    CProjectWizardPage* page = CurrentPage();
    return page ? page->GetPageId() : 0;
}

wxButton* CProjectWizardPropertySheet::GetButton(int id) const { return dynamic_cast<wxButton*>(FindWindow(id)); }

// Presses a wizard button from code by sending the click event a user would cause. A missing or
// disabled button is ignored, just as a disabled one cannot be clicked. ProcessEvent runs the
// handlers before it returns, so their effects are in place when Press ends.
void CProjectWizardPropertySheet::Press(int id) {
    wxButton* button = GetButton(id);
    if (!button || !button->IsEnabled()) return;
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// ---------------------------------------------------------------- the pages' frame

CProjectWizardPage::CProjectWizardPage(CProjectWizardPropertySheet* sheet, int id, const char* caption,
                                       const char* helpTopic, int defaultNext)
    : CQVWizardPage(sheet, std::to_string(id), helpTopic), m_sheet(sheet), m_id(id), m_caption(caption) {
    // Pages are named by their id as decimal text, and this default must use the same form to be
    // found. The last page passes 0 and gets no next page.
    if (defaultNext) SetNextPageName(std::to_string(defaultNext));
    // Leaving takes the controls in; Next asks the model where to go, and
    // stays when it says so. Back goes along the way taken.
    Bind(wxEVT_WIZARD_BEFORE_PAGE_CHANGED, [this](wxWizardEvent& e) {
        // The answers are stored on Back as well as on Next, so going back loses nothing. On Next
        // this has to come before Navigate, which decides from the model and would otherwise see
        // the page's earlier answers.
        TakeAnswers();
        if (e.GetDirection()) {
            const int next = M().Navigate(m_id, WizardMove::Next);
            // The veto keeps the wizard on this page. The answers are already in the model by
            // then, even though the move did not happen.
            if (next == kWizStay) {
                e.Veto();
                return;
            }
            // The default set in the constructor is replaced on each Next, since the route can
            // depend on the answers just given. Finishing is expressed as an empty name, that is,
            // no next page.
            SetNextPageName(next == kWizFinish ? std::string() : std::to_string(next));
        }
        e.Skip();
    });
    Bind(wxEVT_WIZARD_CANCEL, [this](wxWizardEvent& e) {
        // Cancel also stores the controls, so the model matches what the user last saw on this
        // page when the wizard ends.
        TakeAnswers();
        e.Skip();
    });
}

void CProjectWizardPage::OnFillPage() {
    m_sheet->SetTitle(ToWx(m_caption));
    // The model is told before the controls are filled, so anything it changes when a page is
    // shown already appears in them. Swapping the two calls would show the older values.
    M().OnPageShown(m_id);
    ShowAnswers();
}

// Builds the frame the pages share, with the picture on the left and a column on the right, and
// installs it as the page's sizer. The returned column belongs to that sizer, so a page
// constructor only adds to it and must not set a sizer of its own.
wxSizer* CProjectWizardPage::MakeLayout() {
    SetMinSize(ConvertDialogToPixels(wxSize(320, 158)));
    m_picture = new CWizardSidePicture(this, m_sheet->GetPicturePath());
    m_picture->SetMinSize(ConvertDialogToPixels(wxSize(92, 157)));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_picture, 0, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    row->Add(column, 1, wxEXPAND | wxLEFT, Gap(this));
    SetSizer(row);
    return column;
}

wxSizer* CProjectWizardPage::AddGroup(wxSizer* column, const char* title, int proportion) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, title);
    // Controls placed in a static box sizer should be children of the box itself, so the box is
    // kept for the page to use as their parent. A second call replaces it, so the parent has to be
    // fetched before another group is added.
    m_group = box->GetStaticBox();
    column->Add(box, proportion, wxEXPAND);
    return box;
}

wxStaticText* CProjectWizardPage::AddText(wxSizer* sizer, wxWindow* parent, const char* text, int wrapDlu) {
    auto* label = new wxStaticText(parent, wxID_STATIC, text);
    // Wrap puts line breaks into the label for this width once. The text does not flow again when
    // the page is resized later.
    label->Wrap(ConvertDialogToPixels(wxSize(wrapDlu, 0)).x);
    sizer->Add(label, 0, wxEXPAND | wxALL, Gap(this) / 2);
    return label;
}

wxTextCtrl* CProjectWizardPage::AddEdit(wxWindow* parent, int id, bool fileReference, long style) {
    auto* edit = new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, style);
    // The menu object is attached to the box and handed to m_menus, which keeps it alive after
    // this function returns. A local object would be gone while the box still relied on it.
    auto menu = std::make_unique<CContextMenuEdit>();
    menu->m_bFileReference = fileReference ? 1 : 0;
    menu->m_bSpellChecking = 0;
    menu->Attach(edit);
    m_menus.push_back(std::move(menu));
    return edit;
}

// ---------------------------------------------------------------- 1: General Information

CProjectWizardSessionVariables::CProjectWizardSessionVariables(CProjectWizardPropertySheet* sheet)
    : CProjectWizardPage(sheet, IDD, "Project Wizard - General Information", "PROJ_WIZ_GENERAL_INFORMATION",
                         kWizPageUserInterface) {
    wxSizer* column = MakeLayout();
    wxSizer* box = AddGroup(column, "Quorvane Project Wizard");
    wxWindow* area = GroupWindow();
    const int gap = Gap(this) / 2;
    AddText(box, area,
            "Welcome to the Quorvane Project Wizard! This wizard will guide you through the steps of creating a "
            "patch for your software.");
    // Adds a label and, below it, its edit box. The label is created first so that on Windows its
    // access key leads to the box that follows it.
    auto field = [&](const char* label, int id) {
        box->Add(new wxStaticText(area, wxID_STATIC, label), 0, wxLEFT | wxRIGHT | wxTOP, gap);
        wxTextCtrl* edit = AddEdit(area, id, false);
        box->Add(edit, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
        return edit;
    };
    m_company = field("What is your &company name?", IDC_COMPANY);
    m_product = field("What is your &product's name or title?", IDC_PRODUCT);
    m_url = field("What is your company &URL?", IDC_URL);
}

void CProjectWizardSessionVariables::ShowAnswers() {
    m_company->ChangeValue(ToWx(M().General.Company));
    m_product->ChangeValue(ToWx(M().General.Product));
    m_url->ChangeValue(ToWx(M().General.URL));
}

void CProjectWizardSessionVariables::TakeAnswers() {
    M().General.Company = FromWx(m_company->GetValue());
    M().General.Product = FromWx(m_product->GetValue());
    M().General.URL = FromWx(m_url->GetValue());
}

// ---------------------------------------------------------------- 2: User Interface

CProjectWizardGUIType::CProjectWizardGUIType(CProjectWizardPropertySheet* sheet)
    : CProjectWizardPage(sheet, IDD, "Project Wizard - User Interface", "PROJ_WIZ_USER_INTERFACE",
                         kWizPageWindowSettings) {
    wxSizer* column = MakeLayout();
    wxSizer* box = AddGroup(column, "Interface Type");
    wxWindow* area = GroupWindow();
    AddText(box, area,
            "The patch application can show screens, dialogs or present no interface at all. What type of "
            "interface would you like to display to the user?");
    // The array position is the value stored in InterfaceType: 0 for wizard, 1 for dialog and 2
    // for silent. Reordering the buttons would change the meaning of stored answers.
    const int ids[3] = {IDC_WIZARD, IDC_DIALOG, IDC_SILENT};
    const char* labels[3] = {"&Wizard style", "&Dialog style", "&Silent"};
    for (int i = 0; i < 3; ++i) {
        m_types[i] = new wxRadioButton(area, ids[i], labels[i], wxDefaultPosition, wxDefaultSize,
                                       i == 0 ? wxRB_GROUP : 0);
        box->Add(m_types[i], 0, wxALL, Gap(this) / 2);
    }
}

void CProjectWizardGUIType::ShowAnswers() {
    // Each button compares its own index with the model, so a value outside 0 to 2 matches none of
    // them.
    for (int i = 0; i < 3; ++i) m_types[i]->SetValue(M().InterfaceType == i);
}

void CProjectWizardGUIType::TakeAnswers() {
    // Only a checked button writes its index. If none is checked, the model keeps the interface
    // type it had.
    for (int i = 0; i < 3; ++i)
        if (m_types[i]->GetValue()) M().InterfaceType = i;
}

// ---------------------------------------------------------------- 3: Window Settings

CProjectWizardWindowStyle::CProjectWizardWindowStyle(CProjectWizardPropertySheet* sheet)
    : CProjectWizardPage(sheet, IDD, "Project Wizard - Window Settings", "PROJ_WIZ_WINDOW_SETTINGS",
                         kWizPageTheme) {
    wxSizer* column = MakeLayout();
    const int gap = Gap(this) / 2;
    // This page has two groups, so it makes the boxes itself and holds each box's window
    // separately. AddGroup would remember only the last one.
    auto* styleBox = new wxStaticBoxSizer(wxVERTICAL, this, "Window Style");
    wxWindow* styleArea = styleBox->GetStaticBox();
    const int styleIds[2] = {IDC_STYLE_WIZARD, IDC_STYLE_BACKGROUND};
    const int iconIds[2] = {IDC_ICON_WIZARD, IDC_ICON_BACKGROUND};
    const int icons[2] = {203, 204};
    const char* styleLabels[2] = {"Wi&zard", "Wizard with &background window"};
    auto* styleRow = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < 2; ++i) {
        const wxIcon icon = LoadUiIcon(icons[i]);
        // An icon that fails to load is left out of the row, and its radio button is still added,
        // so the choice remains available.
        if (icon.IsOk()) styleRow->Add(new wxStaticBitmap(styleArea, iconIds[i], icon), 0, wxALIGN_CENTER_VERTICAL | wxALL, gap);
        m_styles[i] = new wxRadioButton(styleArea, styleIds[i], styleLabels[i], wxDefaultPosition, wxDefaultSize,
                                        i == 0 ? wxRB_GROUP : 0);
        styleRow->Add(m_styles[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, gap);
    }
    styleBox->Add(styleRow, 0, wxEXPAND);
    column->Add(styleBox, 0, wxEXPAND | wxBOTTOM, gap);

    auto* lookBox = new wxStaticBoxSizer(wxVERTICAL, this, "Appearance");
    m_appearance = lookBox->GetStaticBox();
    m_appearance->SetId(IDC_APPEARANCE);
    wxWindow* area = m_appearance;
    auto* grid = new wxFlexGridSizer(2, gap, gap);
    grid->AddGrowableCol(1);
    const int lookIds[3] = {IDC_SOLID, IDC_GRADIENT, IDC_IMAGE};
    const char* lookLabels[3] = {"Solid &color:", "&Gradient:", "&Image:"};
    for (int i = 0; i < 3; ++i)
        m_looks[i] = new wxRadioButton(area, lookIds[i], lookLabels[i], wxDefaultPosition, wxDefaultSize,
                                       i == 0 ? wxRB_GROUP : 0);
    const wxSize swatch = ConvertDialogToPixels(wxSize(40, 14));
    m_solid = new CSampleColorButton(area, IDC_SOLID_COLOUR, "", wxDefaultPosition, swatch);
    m_top = new CSampleColorButton(area, IDC_GRADIENT_TOP, "", wxDefaultPosition, swatch);
    m_bottom = new CSampleColorButton(area, IDC_GRADIENT_BOTTOM, "", wxDefaultPosition, swatch);
    for (CSampleColorButton* b : {m_solid, m_top, m_bottom}) b->SetMinSize(swatch);
    m_image = AddEdit(area, IDC_IMAGE_FILE, false);
    m_browse = IconButton(area, IDC_BROWSE, kBrowseIcon, "Browse for an image file");
    // The two-column grid is filled row by row, with the radio button on the left and the controls
    // it governs on the right. Gradient and image need two controls each, so those are wrapped in
    // a box sizer that counts as one cell.
    grid->Add(m_looks[0], 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_solid, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_looks[1], 0, wxALIGN_CENTER_VERTICAL);
    auto* gradient = new wxBoxSizer(wxHORIZONTAL);
    gradient->Add(m_top, 0, wxRIGHT, gap);
    gradient->Add(m_bottom, 0);
    grid->Add(gradient, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_looks[2], 0, wxALIGN_CENTER_VERTICAL);
    auto* imageRow = new wxBoxSizer(wxHORIZONTAL);
    imageRow->Add(m_image, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    imageRow->Add(m_browse, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(imageRow, 1, wxEXPAND);
    lookBox->Add(grid, 1, wxEXPAND | wxALL, gap);
    column->Add(lookBox, 1, wxEXPAND);

    // Both radio groups share one handler, because the style choice as well as the look choice can
    // change which controls are usable.
    for (wxRadioButton* r : {m_styles[0], m_styles[1], m_looks[0], m_looks[1], m_looks[2]})
        r->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { ApplyEnabling(); });
    m_browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Browse(); });
}

void CProjectWizardWindowStyle::ShowAnswers() {
    const ProjectWizardWindowSettings& w = M().Window;
    for (int i = 0; i < 2; ++i) m_styles[i]->SetValue(w.AppStyle == i);
    for (int i = 0; i < 3; ++i) m_looks[i]->SetValue(w.BGStyle == i);
    m_solid->SetColor(ColourOf(w.SolidClr));
    m_top->SetColor(ColourOf(w.GradTop));
    m_bottom->SetColor(ColourOf(w.GradBtm));
    m_image->ChangeValue(ToWx(w.BGImagePath));
    // This must stay the last step. ApplyEnabling begins by storing the controls into the model,
    // and w refers to that same model, so an earlier call would overwrite settings with controls
    // not yet filled.
    ApplyEnabling();
}

void CProjectWizardWindowStyle::TakeAnswers() {
    ProjectWizardWindowSettings& w = M().Window;
    // The index is the stored value: AppStyle is 0 for the plain wizard and 1 with the background
    // window, and BGStyle is 0 for solid, 1 for gradient and 2 for image. A group with nothing
    // checked keeps its old value.
    for (int i = 0; i < 2; ++i)
        if (m_styles[i]->GetValue()) w.AppStyle = i;
    for (int i = 0; i < 3; ++i)
        if (m_looks[i]->GetValue()) w.BGStyle = i;
    w.SolidClr = ValueOf(m_solid->GetColor());
    w.GradTop = ValueOf(m_top->GetColor());
    w.GradBtm = ValueOf(m_bottom->GetColor());
    w.BGImagePath = FromWx(m_image->GetValue());
}

void CProjectWizardWindowStyle::ApplyEnabling() {
    // The enabling rules belong to the model's window settings, so the button just clicked has to
    // be stored first. Without this the controls would follow the previous choice.
    TakeAnswers();
    const ProjectWizardWindowSettings& w = M().Window;
    m_appearance->Enable(w.AppearanceEnabled());
    for (wxRadioButton* r : m_looks) r->Enable(w.AppearanceEnabled());
    m_solid->Enable(w.SolidColourEnabled());
    m_top->Enable(w.GradientEnabled());
    m_bottom->Enable(w.GradientEnabled());
    m_image->Enable(w.ImageEnabled());
    m_browse->Enable(w.ImageEnabled());
}

void CProjectWizardWindowStyle::Browse() {
    pf::PickerRequest request;
    request.kind = pf::PickerKind::Open;
    request.title = "Select Image File";
    // The filter is a list of description and pattern pairs separated by bars and closed by two
    // bars. The descriptions leave out *.jpeg and *.tiff, but the patterns accept them.
    request.filter =
        "All Graphic Files (*.bmp; *.gif; *.jpg; *.pcx; *.png; *.tga; *.tif)|*.bmp;*.gif;*.jpg;*.jpeg;*.pcx;*.png;"
        "*.tga;*.tif;*.tiff|All Files (*.*)|*.*||";
    request.mustExist = true;
    const pf::PickerAnswer answer = pf::GetServices().Pick(request);
    // A cancelled picker or an empty path returns early and leaves both the model and the box as
    // they were.
    if (answer.cancelled || answer.path.empty()) return;
    // The path goes to the model and the box together. ChangeValue sends no text event, so nothing
    // else reacts to the new text.
    M().Window.BGImagePath = answer.path;
    m_image->ChangeValue(ToWx(answer.path));
}

// ---------------------------------------------------------------- 4: Theme

CProjectWizardThemePage::CProjectWizardThemePage(CProjectWizardPropertySheet* sheet)
    : CProjectWizardPage(sheet, IDD, "Project Wizard - Theme", "PROJ_WIZ_THEME", kWizPageDefineVersions) {
    wxSizer* column = MakeLayout();
    wxSizer* box = AddGroup(column, "Project Theme");
    wxWindow* area = GroupWindow();
    const int gap = Gap(this) / 2;
    box->Add(new wxStaticText(area, wxID_STATIC, "Select a project &theme:"), 0, wxLEFT | wxRIGHT | wxTOP, gap);
    m_list = new wxChoice(area, IDC_THEMES);
    box->Add(m_list, 0, wxEXPAND | wxALL, gap);
    m_preview = new ScreenPreviewCtrl(area, IDC_PREVIEW, wxDefaultPosition, ConvertDialogToPixels(wxSize(150, 100)));
    box->Add(m_preview, 1, wxEXPAND | wxALL, gap);
    m_list->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelectionChanged(); });
}

// The preview is a child window and is destroyed by the base class, after this class's own
// members. m_screens, which owns the sample screen, therefore goes before the preview that was
// given a pointer to it.
CProjectWizardThemePage::~CProjectWizardThemePage() {
    // The thumbnail may still hold a posted screen: it goes first.
    if (m_preview) m_preview->ClearCache();
}

// Runs once, on the first showing of the page: loads the sample screen, fills the theme list and
// selects the model's theme.
void CProjectWizardThemePage::Initialise() {
    m_initialised = true;
    CDesignDoc& doc = Sheet().Doc();
    const std::string sample =
        pf::StripTrailingBackslashes(doc.Paths.ProgramFolder) + "\\Screens\\Ready to Patch\\Ready to Patch.dat";
    // A missing sample leaves the thumbnail empty; the list still fills.
    if (doc.LoadScreenFile(&m_screens, sample) && !m_screens.empty() && m_screens.front()) {
        // m_sample only borrows the screen that m_screens owns, so it stays valid as long as that
        // container is left alone. It remains null after a failed load, which OnSelectionChanged
        // checks for.
        m_sample = m_screens.front().get();
        m_sample->OverrideProjTheme = 0;
        m_sample->BannerStyle = 1;
    }
    m_names.clear();
    for (const auto& theme : doc.Themes.Themes)
        if (theme) m_names.push_back(theme->Name);
    // Sorts without regard to case and settles ties by the exact bytes, so the order is the same
    // on each run. "blue", "aqua" and "Blue" become "aqua", "Blue", "blue", because a capital B
    // has the lower code.
    std::sort(m_names.begin(), m_names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = LowerCase(a), lb = LowerCase(b);
        return la != lb ? la < lb : a < b;
    });
    // The entries are appended in the order of m_names, so a position in the list is also an index
    // into m_names. The rest of the page relies on that.
    for (const std::string& name : m_names) m_list->Append(ToWx(name));
    // The first theme is the fallback when the model's name matches nothing, and -1 means there
    // are no themes. The search ignores case, so "BLUE" in the model selects "Blue".
    int chosen = m_names.empty() ? -1 : 0;
    for (size_t i = 0; i < m_names.size(); ++i)
        if (LowerCase(m_names[i]) == LowerCase(M().ThemeName)) {
            chosen = static_cast<int>(i);
            break;
        }
    m_list->SetSelection(chosen);
    // SetSelection sends no choice event, so the handler is called by hand. It also writes the
    // selected name into the model, which replaces a name that was not found by the first theme's.
    OnSelectionChanged();
}

void CProjectWizardThemePage::OnFillPage() {
    CProjectWizardPage::OnFillPage();
    // The base method has already told the model that the page is shown, so Initialise reads the
    // theme name after that. Later showings skip it and keep the list and its selection.
    if (!m_initialised) Initialise();
}

void CProjectWizardThemePage::TakeAnswers() {
    const int at = m_list->GetSelection();
    // With nothing selected the model keeps its theme name. This also covers the time before the
    // first showing, when the list is still empty.
    if (at >= 0 && static_cast<size_t>(at) < m_names.size()) M().ThemeName = m_names[static_cast<size_t>(at)];
}

void CProjectWizardThemePage::OnSelectionChanged() {
    TakeAnswers();
    // The preview lets go of the sample before its images are freed and its theme changed below.
    // Otherwise it could still be holding the screen while that is being altered.
    m_preview->PostShowScreen(nullptr);
    m_preview->ClearCache();
    const int at = m_list->GetSelection();
    if (!m_sample || at < 0 || static_cast<size_t>(at) >= m_names.size()) {
        // Without a sample the choice still counts at once.
        if (at >= 0) Sheet().Doc().ProjectData.ProjectTheme = M().ThemeName;
        return;
    }
    CDesignDoc& doc = Sheet().Doc();
    // The choice is written to the document at once, while the wizard is still open, and not only
    // at Finish.
    doc.ProjectData.ProjectTheme = M().ThemeName;
    m_sample->FreePreviewImages();
    doc.Themes.ApplyThemeToScreen(m_sample, doc.Themes.FindTheme(M().ThemeName));
    // The order matters here: the old images are freed, the theme is applied, and only then are
    // images loaded, so they belong to the screen in its new theme. The screen is posted last,
    // when it is complete.
    m_sample->LoadPreviewImages();
    m_preview->PostShowScreen(m_sample);
}

// ---------------------------------------------------------------- the version list

CVersionListCtrl::CVersionListCtrl(wxWindow* parent, int id, CVersionListModel& model)
    : CObjectListCtrl(parent, id, &model.Rows(), wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_NO_SORT_HEADER),
      m_model(model) {
    wxWindow* rows = GetRowsWindow();
    // The handlers see the event before the list has acted on it. Skip lets the list process it,
    // and CallAfter delays the rest until the new selection is in place. Reading the rows directly
    // here would give the model the selection from before the click.
    auto changed = [this](wxEvent& e) {
        e.Skip();
        CallAfter([this] {
            PullSelection();
            m_model.OnClickOrKey();
            if (onChanged) onChanged();
        });
    };
    rows->Bind(wxEVT_LEFT_DOWN, changed);
    rows->Bind(wxEVT_RIGHT_DOWN, changed);
    rows->Bind(wxEVT_KEY_UP, changed);
    rows->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) {
        e.Skip();
        CallAfter([this] {
            PullSelection();
            // Editing needs exactly one selected row, so a double-click that leaves several
            // selected, or none, opens nothing. onChanged still runs, after the edit has ended.
            if (m_model.GetSingleSelection() && onEdit) onEdit();
            if (onChanged) onChanged();
        });
    });
}

// If the columns were never inserted, m_inserted is still 0 and nothing is written to the
// settings.
CVersionListCtrl::~CVersionListCtrl() {
    // The widths the user gave; a column the program sized stays its to size.
    for (int i = 0; i < m_inserted; ++i)
        if (!m_fitted[static_cast<size_t>(i)])
            GetSettingsStore().WriteProfileInt(m_model.ProfileSection, m_model.ColumnNames[static_cast<size_t>(i)],
                                               GetColumnWidth(i));
}

void CVersionListCtrl::InsertModelColumns() {
    // The columns are inserted a single time, and only after the model has set them up. A call
    // made too early does nothing and can be repeated later, so the page may call this on each
    // showing.
    if (m_inserted > 0 || !m_model.AreColumnsInitialised()) return;
    const auto& widths = m_model.GetInsertedWidths();
    m_fitted.clear();
    for (int i = 0; i < m_model.GetColumnCount(); ++i) {
        const std::string& name = m_model.ColumnNames[static_cast<size_t>(i)];
        InsertColumn(i, ToWx(name), wxLIST_FORMAT_LEFT, widths[static_cast<size_t>(i)]);
        // A column without a stored width is the program's to size.
        m_fitted.push_back(GetSettingsStore().GetProfileInt(m_model.ProfileSection, name, 0) < 1);
    }
    m_inserted = m_model.GetColumnCount();
    // Dragging a divider hands the column to the user: FitColumns leaves it alone from then on,
    // and the destructor saves its width. The index is checked against m_fitted before it is used.
    Bind(wxEVT_LIST_COL_END_DRAG, [this](wxListEvent& e) {
        e.Skip();
        if (e.GetColumn() >= 0 && static_cast<size_t>(e.GetColumn()) < m_fitted.size()) m_fitted[e.GetColumn()] = false;
    });
    FitColumns();
}

// Widens the columns the program sizes until the header and each cell fit, and never narrows one.
// With a header of 60 pixels and a longest cell of 120, the fit is 136: a column of 100 grows to
// 136, and one of 150 stays.
void CVersionListCtrl::FitColumns() {
    // What a header or a row draws around a text: its margins and the
    // column's divider.
    constexpr int kTextRoom = 16;
    const wxWindow* header = GetHeaderWindow();
    for (int c = 0; c < m_inserted; ++c) {
        if (!m_fitted[static_cast<size_t>(c)]) continue;
        int fit = header->GetTextExtent(ToWx(m_model.ColumnNames[static_cast<size_t>(c)])).x + kTextRoom;
        for (int row = 0; row < GetItemCount(); ++row)
            fit = std::max(fit, GetTextExtent(ToWx(GetRowText(row, c))).x + kTextRoom);
        if (fit > GetColumnWidth(c)) SetColumnWidth(c, fit);
    }
}

std::string CVersionListCtrl::GetRowText(int row, int column) const { return m_model.GetCellText(row, column); }

// ---------------------------------------------------------------- 5: Define Versions

CProjectWizardDefineVersions::CProjectWizardDefineVersions(CProjectWizardPropertySheet* sheet)
    : CProjectWizardPage(sheet, IDD, "Project Wizard - Define Versions", "PROJ_WIZ_DEFINE_VERSIONS",
                         kWizPageLocate) {
    wxSizer* column = MakeLayout();
    wxSizer* box = AddGroup(column, "Software Versions");
    wxWindow* area = GroupWindow();
    const int gap = Gap(this) / 2;
    AddText(box, area,
            "Define the versions of your software that will be patched (including the newest version) in the list "
            "below. Arrange them from the  oldest at the top of the list to newest at the bottom.");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The list shows the rows of the wizard's own model, so commands change M().Versions directly
    // and there is no separate copy to store when the page is left.
    m_list = new CVersionListCtrl(area, IDC_LIST, M().Versions);
    m_list->SetMinSize(ConvertDialogToPixels(wxSize(180, 70)));
    row->Add(m_list, 1, wxEXPAND | wxRIGHT, gap);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    // The ids, icons, tips and commands are matched by position, and m_buttons takes the same
    // order. UpdateButtons repeats the command list, so a change here has to be made there too.
    const int ids[5] = {IDC_ADD, IDC_REMOVE, IDC_EDIT, IDC_UP, IDC_DOWN};
    const int icons[5] = {554, 547, 549, 594, 595};
    const char* tips[5] = {"Add a version", "Remove selected version(s)", "Edit selected version",
                           "Move selected version(s) up", "Move selected version(s) down"};
    const int commands[5] = {ID_ADD, ID_REMOVE, ID_PROPERTIES, ID_MOVE_UP, ID_MOVE_DOWN};
    for (int i = 0; i < 5; ++i) {
        m_buttons[i] = IconButton(area, ids[i], icons[i], tips[i]);
        buttons->Add(m_buttons[i], 0, wxBOTTOM, gap);
        // The lambda captures this copy by value. The commands array is local to the constructor
        // and is gone by the time a button is clicked.
        const int command = commands[i];
        m_buttons[i]->Bind(wxEVT_BUTTON, [this, command](wxCommandEvent&) { RunCommand(command); });
    }
    row->Add(buttons, 0);
    box->Add(row, 1, wxEXPAND | wxALL, gap);
    m_list->onChanged = [this] { UpdateButtons(); };
    m_list->onEdit = [this] { RunCommand(ID_PROPERTIES); };
    m_list->GetRowsWindow()->Bind(wxEVT_KEY_DOWN, &CProjectWizardDefineVersions::OnKey, this);
    m_list->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        std::unique_ptr<wxMenu> menu = BuildContextMenu();
        // A menu opened from the keyboard has no mouse position, so it appears at a fixed point
        // just inside the list. Otherwise the event gives screen coordinates, which are converted
        // to the list's own.
        const wxPoint at = e.GetPosition() == wxDefaultPosition ? wxPoint(10, 10) : m_list->ScreenToClient(e.GetPosition());
        PopupCommandMenu(*m_list, *menu, at, [this](int command) { RunCommand(command); });
    });
}

CProjectWizardDefineVersions::~CProjectWizardDefineVersions() = default;

void CProjectWizardDefineVersions::OnFillPage() {
    CProjectWizardPage::OnFillPage();
    // The columns must exist before the rows are pushed and measured. On later showings
    // InsertModelColumns returns at once, while the rows and widths are brought up to date again.
    m_list->InsertModelColumns();
    m_list->PushRows();
    m_list->FitColumns();
    UpdateButtons();
}

// A clipboard set in m_clip takes the place of the system one, for the command states as well as
// for cut, copy and paste.
IClipboard& CProjectWizardDefineVersions::Clipboard() { return m_clip ? *m_clip : GetWxClipboard(); }

bool CProjectWizardDefineVersions::IsEnabled(int command) {
    // The model keeps its own record of the selection, so the list's current one is copied in
    // before the states are asked for. Buttons, menu and RunCommand share this check and therefore
    // agree on what is allowed. A command it does not know counts as disabled.
    m_list->PullSelection();
    const CVersionListModel::CommandStates s = M().Versions.GetCommandStates(&Clipboard());
    switch (command) {
    case ID_ADD: return s.add;
    case ID_REMOVE: return s.remove;
    case ID_PROPERTIES: return s.properties;
    case ID_MOVE_UP: return s.moveUp;
    case ID_MOVE_DOWN: return s.moveDown;
    case ID_CUT: return s.cut;
    case ID_COPY: return s.copy;
    case ID_PASTE: return s.paste;
    case ID_SELECT_ALL: return s.selectAll;
    case ID_DESELECT_ALL: return s.deselectAll;
    case ID_UNDO: return s.undo;
    case ID_REDO: return s.redo;
    default: return false;
    }
}

// Runs a list command if it is currently enabled, then brings the list and buttons in line with
// the model. True means the command was run, not that something changed: adding a version and
// cancelling its dialog also returns true.
bool CProjectWizardDefineVersions::RunCommand(int command) {
    if (!IsEnabled(command)) return false;
    CVersionListModel& v = M().Versions;
    switch (command) {
    case ID_ADD: Add(); break;
    case ID_PROPERTIES: Edit(); break;
    case ID_REMOVE: v.RemoveSelected(); break;
    case ID_MOVE_UP: v.MoveUp(); break;
    case ID_MOVE_DOWN: v.MoveDown(); break;
    case ID_CUT: v.Cut(Clipboard()); break;
    case ID_COPY: v.Copy(Clipboard()); break;
    // The braces limit the life of the wait cursor to the paste, so the normal cursor is back
    // before the list is redrawn.
    case ID_PASTE: {
        CWaitCursor wait;
        v.Paste(Clipboard());
        break;
    }
    case ID_SELECT_ALL: v.SelectAll(); break;
    case ID_DESELECT_ALL: v.DeselectAll(); break;
    case ID_UNDO: v.UndoRows(); break;
    case ID_REDO: v.RedoRows(); break;
    default: return false;
    }
    // The model has changed but the control has not, so the rows are pushed first. FitColumns then
    // measures the new texts, and the refresh redraws the list.
    m_list->PushRows();
    m_list->FitColumns();
    m_list->Refresh();
    // A click on a button moves the focus to it, so commands that change rows or open a dialog
    // give it back to the list and the list keys work again. Copying and selecting leave the focus
    // where it is.
    if (command != ID_COPY && command != ID_SELECT_ALL && command != ID_DESELECT_ALL) m_list->SetFocus();
    UpdateButtons();
    return true;
}

void CProjectWizardDefineVersions::Add() {
    CVersionPropertiesDlg dlg(this, M().BeginAddVersion());
    // RunDialog, when set, takes the place of the modal loop, so the dialog can be driven from
    // code. The model is told the outcome in either case, and a cancelled dialog is reported with
    // ok as false.
    const bool ok = RunDialog ? RunDialog(dlg) : dlg.ShowModal() == wxID_OK;
    M().EndVersionDialog(dlg.Fields, ok);
}

void CProjectWizardDefineVersions::Edit() {
    CVersionPropertiesModel fields;
    // If the model has no version to edit, no dialog opens and EndVersionDialog is not called.
    // Once the edit has begun it is closed with that call, whether or not the user accepted.
    if (!M().BeginEditVersion(fields)) return;
    CVersionPropertiesDlg dlg(this, fields);
    const bool ok = RunDialog ? RunDialog(dlg) : dlg.ShowModal() == wxID_OK;
    M().EndVersionDialog(dlg.Fields, ok);
}

void CProjectWizardDefineVersions::UpdateButtons() {
    const int commands[5] = {ID_ADD, ID_REMOVE, ID_PROPERTIES, ID_MOVE_UP, ID_MOVE_DOWN};
    for (int i = 0; i < 5; ++i) m_buttons[i]->Enable(IsEnabled(commands[i]));
}

std::unique_ptr<wxMenu> CProjectWizardDefineVersions::BuildContextMenu() {
    // The wizard's rows keep their order: no moving.
    return BuildListContextMenu([this](int id) { return IsEnabled(id); }, false);
}

void CProjectWizardDefineVersions::OnKey(wxKeyEvent& event) {
    // The list keys, without the moves: the wizard's rows keep their order.
    const int command = ListCommandForKey(event.GetKeyCode(), event.GetModifiers());
    // Keys without a list command are skipped so that the list can use them for its own
    // navigation. A key with a command is consumed even when that command is disabled, because the
    // result of RunCommand is not looked at.
    if (!command || command == ID_MOVE_UP || command == ID_MOVE_DOWN) {
        event.Skip();
        return;
    }
    RunCommand(command);
}

// ---------------------------------------------------------------- Version Properties

CVersionPropertiesDlg::CVersionPropertiesDlg(wxWindow* parent, CVersionPropertiesModel fields)
    : CQVDialog(parent, IDD, "Version Properties", true), Fields(std::move(fields)) {
    // The dialog works on its own copy of the fields, received by value. The caller reads Fields
    // after the dialog has closed and decides what to do with them.
    m_helpTopic = "VERSION_PROPERTIES";
    const int gap = 7;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto edit = [&](int id) {
        auto* e = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, ConvertDialogToPixels(wxSize(200, -1)));
        // The menu is kept in m_menus for as long as the dialog lives, since it stays attached to
        // the box after this lambda ends.
        auto menu = std::make_unique<CContextMenuEdit>();
        menu->m_bFileReference = 0;
        menu->m_bSpellChecking = 0;
        menu->Attach(e);
        m_menus.push_back(std::move(menu));
        return e;
    };
    auto browse = [&](int id, const char* tip) {
        auto* b = new CImageButton(this, id, "");
        b->SetIcon(kBrowseIcon);
        b->SetTooltipText(tip);
        b->SetMinSize(wxSize(26, 26));
        return b;
    };
    top->Add(new wxStaticText(this, wxID_STATIC, "&Version number:"), 0, wxLEFT | wxRIGHT | wxTOP, gap);
    m_name = edit(IDC_NAME);
    top->Add(m_name, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    top->Add(new wxStaticText(this, wxID_STATIC, "&Source folder:"), 0, wxLEFT | wxRIGHT | wxTOP, gap);
    auto* folderRow = new wxBoxSizer(wxHORIZONTAL);
    m_folder = edit(IDC_FOLDER);
    folderRow->Add(m_folder, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    CImageButton* browseFolder = browse(IDC_BROWSE_FOLDER, "Browse for the source folder");
    folderRow->Add(browseFolder, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(folderRow, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    m_recursive = new wxCheckBox(this, IDC_RECURSIVE, "&Recursive");
    top->Add(m_recursive, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    top->Add(new wxStaticText(this, wxID_STATIC, "&Key file:"), 0, wxLEFT | wxRIGHT | wxTOP, gap);
    auto* keyRow = new wxBoxSizer(wxHORIZONTAL);
    m_keyFile = edit(IDC_KEY_FILE);
    keyRow->Add(m_keyFile, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    CImageButton* browseKey = browse(IDC_BROWSE_KEY, "Browse for a key file");
    keyRow->Add(browseKey, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(keyRow, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, IDC_HELP, "Help"), 0);
    top->Add(buttons, 0, wxEXPAND | wxALL, gap);
    SetSizerAndFit(top);
    // The fitted size becomes the minimum, so the dialog can grow but cannot be made too small for
    // its controls.
    SetMinSize(GetSize());

    browseFolder->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseFolder(); });
    browseKey->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { BrowseKeyFile(); });
    // The event is not skipped, so the toolkit's own OK handling does not close the dialog. TryOk
    // alone decides whether it ends.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TryOk(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowDialogHelp(); }, IDC_HELP);
    BindHelp(this, [this] { ShowDialogHelp(); });
}

CVersionPropertiesDlg::~CVersionPropertiesDlg() = default;

void CVersionPropertiesDlg::OnInitDialog() {
    const wxIcon icon = LoadUiIcon(128);
    if (icon.IsOk()) SetIcon(icon);
    ShowFields();
}

void CVersionPropertiesDlg::ShowFields() {
    m_name->ChangeValue(ToWx(Fields.VersionName));
    m_folder->ChangeValue(ToWx(Fields.SourceFolder));
    // Any nonzero value shows as checked, and TakeFields writes back 1 or 0, so a stored 2 would
    // return as 1.
    m_recursive->SetValue(Fields.Recursive != 0);
    m_keyFile->ChangeValue(ToWx(Fields.KeyFile));
}

void CVersionPropertiesDlg::TakeFields() {
    Fields.VersionName = FromWx(m_name->GetValue());
    Fields.SourceFolder = FromWx(m_folder->GetValue());
    Fields.Recursive = m_recursive->GetValue() ? 1 : 0;
    Fields.KeyFile = FromWx(m_keyFile->GetValue());
}

// Stores the controls, lets the fields check themselves and closes the dialog only when they pass.
// On failure the check names a control through focus. If that is a text box, it gets the focus
// with its text selected, ready to be typed over, and the dialog stays open.
bool CVersionPropertiesDlg::TryOk() {
    TakeFields();
    int focus = 0;
    if (!Fields.OnOK(&focus)) {
        if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(focus))) {
            edit->SetFocus();
            edit->SelectAll();
        }
        return false;
    }
    EndQVDialog(*this, wxID_OK);
    return true;
}

void CVersionPropertiesDlg::BrowseFolder() {
    // What the user has typed is stored before browsing, because ShowFields afterwards rewrites
    // every control from Fields. Without this step a chosen folder would wipe out a version name
    // just entered. When browsing reports no change, the controls are left alone.
    TakeFields();
    if (Fields.BrowseSourceFolder()) ShowFields();
}

void CVersionPropertiesDlg::BrowseKeyFile() {
    TakeFields();
    if (Fields.BrowseKeyFile()) ShowFields();
}

// ---------------------------------------------------------------- 6: Locate Installed Version

CProjectWizardLocateAppFolder::CProjectWizardLocateAppFolder(CProjectWizardPropertySheet* sheet)
    : CProjectWizardPage(sheet, IDD, "Project Wizard - Locate Installed Version", "PROJ_WIZ_LOCATE_INSTALLED_VERSION",
                         kWizPageRegistry) {
    wxSizer* column = MakeLayout();
    wxSizer* box = AddGroup(column, "Locate Installed Version");
    wxWindow* area = GroupWindow();
    AddText(box, area,
            "The patch application needs to locate your software on the user's system. Which methods do you want "
            "to use?");
    m_fileSearch = new wxCheckBox(area, IDC_FILE_SEARCH, "&File search");
    m_registry = new wxCheckBox(area, IDC_REGISTRY, "&Registry key");
    m_current = new wxCheckBox(area, IDC_CURRENT_FOLDER, "&Current folder");
    // The order in this loop decides the position on the page, not the order of creation: current
    // folder at the top, then registry key, then file search.
    for (wxCheckBox* c : {m_current, m_registry, m_fileSearch}) box->Add(c, 0, wxALL, Gap(this) / 2);
}

void CProjectWizardLocateAppFolder::ShowAnswers() {
    m_fileSearch->SetValue(M().Locate.FileSearch != 0);
    m_registry->SetValue(M().Locate.Registry != 0);
    m_current->SetValue(M().Locate.CurrentFolder != 0);
}

void CProjectWizardLocateAppFolder::TakeAnswers() {
    // The model keeps these choices as integers, so the check boxes are stored as 1 or 0 and
    // compared with 0 when shown. The three are independent, and none of them need be checked.
    M().Locate.FileSearch = m_fileSearch->GetValue() ? 1 : 0;
    M().Locate.Registry = m_registry->GetValue() ? 1 : 0;
    M().Locate.CurrentFolder = m_current->GetValue() ? 1 : 0;
}

// ---------------------------------------------------------------- 7: Registry Location

CProjectWizardRegistrySettings::CProjectWizardRegistrySettings(CProjectWizardPropertySheet* sheet)
    : CProjectWizardPage(sheet, IDD, "Project Wizard - Registry Location", "PROJ_WIZ_REGISTRY_LOCATION",
                         kWizPageFileSearch) {
    wxSizer* column = MakeLayout();
    wxSizer* box = AddGroup(column, "Read Folder from Registry");
    wxWindow* area = GroupWindow();
    const int gap = Gap(this) / 2;
    AddText(box, area,
            "You have chosen to read your software's folder path from the value of a registry key. Please specify "
            "the registry value where the folder path is stored.");
    box->Add(new wxStaticText(area, wxID_STATIC, "&Main key:"), 0, wxLEFT | wxRIGHT | wxTOP, gap);
    m_mainKey = new wxChoice(area, IDC_MAIN_KEY);
    // The list position is what gets stored as MainKey, so the order of these names must stay as
    // it is for stored values to keep their meaning.
    for (const char* name : ProjectWizardRegistry::kMainKeyNames) m_mainKey->Append(name);
    box->Add(m_mainKey, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    box->Add(new wxStaticText(area, wxID_STATIC, "&Sub key:"), 0, wxLEFT | wxRIGHT | wxTOP, gap);
    m_subKey = AddEdit(area, IDC_SUB_KEY, true);
    box->Add(m_subKey, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    box->Add(new wxStaticText(area, wxID_STATIC, "&Value:"), 0, wxLEFT | wxRIGHT | wxTOP, gap);
    m_value = AddEdit(area, IDC_VALUE, true);
    box->Add(m_value, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, gap);
}

void CProjectWizardRegistrySettings::ShowAnswers() {
    const int key = M().Registry.MainKey;
    // Only 0 to 4 select an entry. For a value such as 7 the list shows no selection, and
    // TakeAnswers then stores wxNOT_FOUND (-1) in its place.
    m_mainKey->SetSelection(key >= 0 && key < 5 ? key : wxNOT_FOUND);
    m_subKey->ChangeValue(ToWx(M().Registry.SubKey));
    m_value->ChangeValue(ToWx(M().Registry.ValueName));
}

void CProjectWizardRegistrySettings::TakeAnswers() {
    M().Registry.MainKey = m_mainKey->GetSelection();
    M().Registry.SubKey = FromWx(m_subKey->GetValue());
    M().Registry.ValueName = FromWx(m_value->GetValue());
}

// ---------------------------------------------------------------- 8: File Search

CProjectWizardFileSearch::CProjectWizardFileSearch(CProjectWizardPropertySheet* sheet)
    : CProjectWizardPage(sheet, IDD, "Project Wizard - File Search", "PROJ_WIZ_FILE_SEARCH", kWizPageOptions) {
    wxSizer* column = MakeLayout();
    wxSizer* box = AddGroup(column, "File Search");
    wxWindow* area = GroupWindow();
    const int gap = Gap(this) / 2;
    box->Add(new wxStaticText(area, wxID_STATIC, "&Search for file:"), 0, wxLEFT | wxRIGHT | wxTOP, gap);
    m_file = AddEdit(area, IDC_FILE, true);
    box->Add(m_file, 0, wxEXPAND | wxLEFT | wxRIGHT, gap);
    box->Add(new wxStaticText(area, wxID_STATIC, "&Folders to search:"), 0, wxLEFT | wxRIGHT | wxTOP, gap);
    m_folders = AddEdit(area, IDC_FOLDERS, true, wxTE_MULTILINE);
    m_folders->SetMinSize(ConvertDialogToPixels(wxSize(-1, 36)));
    // The folders box is the one control here with a proportion, so it takes the spare height of
    // the page. The minimum height set above keeps it usable when there is none.
    box->Add(m_folders, 1, wxEXPAND | wxLEFT | wxRIGHT, gap);
    box->Add(new wxStaticText(area, wxID_STATIC, "If not located in the above folders or their subfolders:"), 0,
             wxLEFT | wxRIGHT | wxTOP, gap);
    m_local = new wxCheckBox(area, IDC_LOCAL, "&Search all local hard drives");
    m_network = new wxCheckBox(area, IDC_NETWORK, "Search all &network drives");
    box->Add(m_local, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    box->Add(m_network, 0, wxALL, gap);
}

void CProjectWizardFileSearch::ShowAnswers() {
    m_file->ChangeValue(ToWx(M().FileSearch.SearchFile));
    // The multi-line box is filled with SetControlText and read with GetControlText. The two
    // belong together, so a change to one side needs the matching change to the other.
    SetControlText(m_folders, M().FileSearch.SearchFolders);
    m_local->SetValue(M().FileSearch.SearchLocal != 0);
    m_network->SetValue(M().FileSearch.SearchNetwork != 0);
}

void CProjectWizardFileSearch::TakeAnswers() {
    M().FileSearch.SearchFile = FromWx(m_file->GetValue());
    M().FileSearch.SearchFolders = GetControlText(m_folders);
    M().FileSearch.SearchLocal = m_local->GetValue() ? 1 : 0;
    M().FileSearch.SearchNetwork = m_network->GetValue() ? 1 : 0;
}

// ---------------------------------------------------------------- 9: Optional Features

CProjectWizardOptionsPage::CProjectWizardOptionsPage(CProjectWizardPropertySheet* sheet)
    : CProjectWizardPage(sheet, IDD, "Project Wizard - Optional Features", "PROJ_WIZ_OPTIONAL_FEATURES", 0) {
    wxSizer* column = MakeLayout();
    wxSizer* box = AddGroup(column, "Project Options");
    wxWindow* area = GroupWindow();
    const int gap = Gap(this) / 2;
    AddText(box, area,
            "This is the final step of the Project Wizard. If you want to review your choices, click Back. "
            "Otherwise, click Finish to create the project, or Cancel to abort.");
    m_log = new wxCheckBox(area, IDC_LOG, "&Create a log file while patching");
    m_admin = new wxCheckBox(area, IDC_ADMIN, "&Warn the user if they don't have Administrative privileges");
    m_backup = new wxCheckBox(area, IDC_BACKUP, "&Backup patched files");
    m_rollback = new wxCheckBox(area, IDC_ROLLBACK, "&Enable file rollback support");
    m_requireClose = new wxCheckBox(area, IDC_REQUIRE_CLOSE, "&Require the user to close your software before patching");
    for (wxCheckBox* c : {m_log, m_admin, m_backup, m_rollback, m_requireClose}) box->Add(c, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    // The grid is filled row by row: both labels make the first row and both boxes the second, so
    // each box sits under its own label. The wide border below sets the pair in from the check box
    // that governs it.
    auto* grid = new wxFlexGridSizer(2, gap, gap * 2);
    grid->AddGrowableCol(0);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(area, IDC_CLOSE_FILE_LABEL, "&Filename:"));
    grid->Add(new wxStaticText(area, IDC_CLOSE_NAME_LABEL, "&Program name:"));
    m_closeFile = AddEdit(area, IDC_CLOSE_FILE, false);
    m_closeName = AddEdit(area, IDC_CLOSE_NAME, false);
    grid->Add(m_closeFile, 1, wxEXPAND);
    grid->Add(m_closeName, 1, wxEXPAND);
    box->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap * 3);
    m_requireClose->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        // ApplyEnabling on this page reads only the model, so the new state of the check box has
        // to be stored first. Otherwise the fields would follow the state before the click.
        TakeAnswers();
        ApplyEnabling();
    });
}

void CProjectWizardOptionsPage::ShowAnswers() {
    const ProjectWizardOptions& o = M().Options;
    m_log->SetValue(o.LogFile != 0);
    m_admin->SetValue(o.AdminWarning != 0);
    m_backup->SetValue(o.Backup != 0);
    m_rollback->SetValue(o.Rollback != 0);
    m_requireClose->SetValue(o.RequireClose != 0);
    m_closeFile->ChangeValue(ToWx(o.CloseFile));
    m_closeName->ChangeValue(ToWx(o.CloseName));
    // Comes after the fill and is needed here because SetValue on a check box sends no event, so
    // the handler bound in the constructor does not run.
    ApplyEnabling();
}

void CProjectWizardOptionsPage::TakeAnswers() {
    ProjectWizardOptions& o = M().Options;
    o.LogFile = m_log->GetValue() ? 1 : 0;
    o.AdminWarning = m_admin->GetValue() ? 1 : 0;
    o.Backup = m_backup->GetValue() ? 1 : 0;
    o.Rollback = m_rollback->GetValue() ? 1 : 0;
    o.RequireClose = m_requireClose->GetValue() ? 1 : 0;
    // Both texts are stored whether or not their boxes are enabled. Clearing the check box greys
    // them but keeps what was typed, and checking it again brings the same texts back into use.
    o.CloseFile = FromWx(m_closeFile->GetValue());
    o.CloseName = FromWx(m_closeName->GetValue());
}

// Each label is switched together with its box, so the pair reads as one unavailable field while
// the close option does not apply.
void CProjectWizardOptionsPage::ApplyEnabling() {
    const bool on = M().Options.CloseFieldsEnabled();
    for (int id : {IDC_CLOSE_FILE_LABEL, IDC_CLOSE_FILE, IDC_CLOSE_NAME_LABEL, IDC_CLOSE_NAME}) EnableDlgItem(this, id, on);
}
