/*
 * Lets the user choose how progress is shown, and view, replace and edit the progress screen. The
 * first page holds three radio buttons and opens a nested sheet that contains the second page;
 * both work on the same data object, each through its own model. The second page shows the
 * screen's type and a preview, and its gallery, edit and language commands refresh these when the
 * screen may have changed. The preview is posted, so it draws whatever screen the model has at
 * that later moment.
 */
#include "designer/ui/ScreenProgressPages.h"

#include "controls/CommandItemIds.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/UiHelpers.h"
#include "designer/ui/ScreenGalleryDlg.h"
#include "designer/ui/ScreenPropertiesSheet.h"
#include "document/DesignDoc.h"
#include "screens/KLNScreenBase.h"
#include "screens/ui/ScreenPreviewCtrl.h"
#include "settings/DuringInstallingScreenData.h"
#include "settings/ui/ProjectDialogs.h"

#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
}

// ---- CScreenProgressPage ---------------------------------------------------------

CScreenProgressPage::CScreenProgressPage(wxWindow* parent, CDuringInstallingScreenData* data, CDesignDoc* doc,
                                         const std::string& helpTopic)
    : CQVPage(parent, IDD, helpTopic), m_model(data), m_data(data), m_doc(doc) {
    SetName("Progress");
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "Progress Type");
    wxWindow* box = group->GetStaticBox();
    const char* texts[3] = {"&None", "&Minimal", "&Progress screen"};
    const int ids[3] = {IDC_NONE, IDC_MINIMAL, IDC_SCREEN};
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* radios = new wxBoxSizer(wxVERTICAL);
    // The loop index is at once the array position and the value given to the model, so the texts
    // and ids above have to stay in the order of those values. Only the first button carries
    // wxRB_GROUP, which puts all three in one group.
    for (int32_t k = 0; k < 3; ++k) {
        m_radios[k] = new wxRadioButton(box, ids[k], texts[k], wxDefaultPosition, wxDefaultSize, k == 0 ? wxRB_GROUP : 0);
        radios->Add(m_radios[k], 0, wxALL, gap / 2);
        m_radios[k]->Bind(wxEVT_RADIOBUTTON, [this, k](wxCommandEvent&) { OnRadio(k); });
    }
    row->Add(radios, 1, wxEXPAND);
    m_settings = new CImageButton(box, IDC_SETTINGS, "&Settings...", kKitButtonStyle);
    m_settings->SetIcon(549);
    m_settings->SetTooltipText("Edit the settings of the progress screen");
    m_settings->SetMinSize(ConvertDialogToPixels(wxSize(60, 16)));
    row->Add(m_settings, 0, wxALIGN_BOTTOM | wxALL, gap / 2);
    group->Add(row, 0, wxEXPAND | wxALL, gap / 2);
    top->Add(group, 0, wxEXPAND | wxALL, gap);
    SetSizer(top);
    m_settings->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EditProgressScreen(); });

    // First display.
    m_model.Initialize();
    const int32_t value = m_model.GetRadioValue();
    for (int32_t k = 0; k < 3; ++k) m_radios[k]->SetValue(k == value);
    m_settings->Enable(m_model.CanEditSettings());
}

// Takes the model's value, 0 to 2, not a window id; anything else gives null.
wxRadioButton* CScreenProgressPage::GetRadio(int value) const {
    return value >= 0 && value < 3 ? m_radios[value] : nullptr;
}

// The model decides from the new value whether the settings can be edited, so it has to be set
// before the button is updated.
void CScreenProgressPage::OnRadio(int32_t value) {
    m_model.SetRadioValue(value);
    m_settings->Enable(m_model.CanEditSettings());
}

// Edits the screen inside a session around the shared data: Begin may refuse, in which case no
// sheet opens, and End is told whether the user pressed OK. Returns the dialog's code, or
// wxID_CANCEL when nothing was opened.
int CScreenProgressPage::EditProgressScreen() {
    if (!m_data) return wxID_CANCEL;
    CProgressScreensSheetSession session(*m_data);
    if (!session.Begin()) return wxID_CANCEL;
    int code = wxID_CANCEL;
    {
        CQXResizePropSheet sheet("Progress Screens Properties", this, 0);
        sheet.m_strPlacementName = "ProgressScreensProperties";
        sheet.m_nTabBitmap = kNestedTabBitmap;
        sheet.m_crMask = 0xCCCCCC;
        sheet.AddSheetPage(new CScreensWhileInstallingPage(sheet.GetBookCtrl(), m_data, m_doc, kGalleryWhile),
                           "While Patching");
        sheet.LayoutSheet(false);
        code = sheet.ShowModal();
    }
    session.End(code == wxID_OK);
    return code;
}

// ---- CScreensWhileInstallingPage -------------------------------------------------

CScreensWhileInstallingPage::CScreensWhileInstallingPage(wxWindow* parent, CDuringInstallingScreenData* data,
                                                         CDesignDoc* doc, int32_t stage, const std::string& helpTopic)
    : CQVPage(parent, IDD, helpTopic), m_model(data, doc), m_doc(doc), m_stage(stage) {
    SetName("While Patching");
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    const int small = gap / 2;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "Progress Screen");
    wxWindow* box = group->GetStaticBox();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(box, 1724, "&Type:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
    m_type = new wxTextCtrl(box, IDC_TYPE, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    row->Add(m_type, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
    struct Spec {
        int id;
        const char* caption;
        int icon;
        const char* tip;
    };
    // The order fixes the positions in m_buttons: 0 is Change, 1 is Edit, 2 is Advanced. The
    // handlers and the popup menu below use these numbers.
    const Spec specs[3] = {{IDC_CHANGE, "&Change", 575, "Select a different screen from the Screen Gallery"},
                           {IDC_EDIT, "&Edit", 679, "Edit the current screen"},
                           {IDC_ADVANCED, "A&dvanced", 300, "Advanced options"}};
    for (int k = 0; k < 3; ++k) {
        auto* b = new CImageButton(box, specs[k].id, specs[k].caption, kKitButtonStyle);
        b->SetIcon(specs[k].icon);
        b->SetTooltipText(specs[k].tip);
        // The third button, Advanced, is 60 dialog units wide, the other two 50.
        b->SetMinSize(ConvertDialogToPixels(wxSize(k == 2 ? 60 : 50, 16)));
        m_buttons[k] = b;
        row->Add(b, 0, wxLEFT, small);
    }
    group->Add(row, 0, wxEXPAND | wxALL, small);
    top->Add(group, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    top->Add(new wxStaticText(this, 1370, "Preview:"), 0, wxLEFT | wxRIGHT | wxTOP, gap);
    m_preview = new ScreenPreviewCtrl(this, IDC_PREVIEW, wxDefaultPosition, ConvertDialogToPixels(wxSize(324, 142)));
    top->Add(m_preview, 1, wxEXPAND | wxALL, gap);
    SetSizer(top);

    m_buttons[0]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectFromGallery(); });
    m_buttons[1]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EditScreen(); });
    m_buttons[2]->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowAdvancedMenu(); });

    SetControlText(m_type, m_model.GetTypeText());
    PostPreview();
}

// Looks up by window id; null when it is none of the three.
CImageButton* CScreensWhileInstallingPage::GetButton(int id) const {
    for (CImageButton* b : m_buttons)
        if (b && b->GetId() == id) return b;
    return nullptr;
}

// The cache is emptied first, since the preview could otherwise show a picture made before the
// screen was replaced or edited.
void CScreensWhileInstallingPage::ShowScreen() {
    SetControlText(m_type, m_model.GetTypeText());
    m_preview->ClearCache();
    PostPreview();
}

void CScreensWhileInstallingPage::PostPreview() {
    // The progress screen is looked up when the thumbnail shows it, so a
    // screen replaced before then is never shown.
    CallAfter([this] { m_preview->OnShowScreen(m_model.GetScreen()); });
}

// The screen can have changed while another page was in front, so the preview is made afresh on
// each activation.
void CScreensWhileInstallingPage::OnSetActive() {
    m_preview->ClearCache();
    PostPreview();
}

// Needs a document, as the gallery is built on it. A cancelled gallery leaves everything as it is,
// and the page is redrawn only if the model accepts the change.
void CScreensWhileInstallingPage::SelectFromGallery() {
    if (!m_doc) return;
    std::vector<std::string> paths;
    {
        CScreenGalleryDlg gallery(this, *m_doc);
        // The stage given to the constructor limits what the gallery shows, and one screen at most
        // can be picked.
        gallery.m_nVisibilityMask = m_stage;
        gallery.m_bSingleSelection = 1;
        if (gallery.ShowModal() != wxID_OK) return;
        // Copied out because the dialog and its result are gone after this block.
        paths = gallery.m_result;
    }
    if (m_model.Change(paths)) ShowScreen();
}

void CScreensWhileInstallingPage::EditScreen() {
    CKLNScreenBase* screen = m_model.GetScreen();
    if (!screen) return;
    ScreenPropertiesLauncher launcher;
    launcher.ShowProperties(screen, this, m_doc);
    // Refreshes however the properties were closed, without looking at the launcher's result.
    ShowScreen();
}

// Returns null when there is no screen to work on, and ShowAdvancedMenu then shows nothing. The
// caller owns the menu; the submenu belongs to it once appended.
std::unique_ptr<wxMenu> CScreensWhileInstallingPage::BuildAdvancedMenu() {
    if (!m_model.GetScreen()) return nullptr;
    auto menu = std::make_unique<wxMenu>();
    menu->Append(ItemIdOfCommand(ID_ADD_TO_GALLERY), "&Add to Gallery...");
    auto* languages = new wxMenu;
    const std::vector<std::string> names = m_model.GetExportLanguageNames();
    // Each language gets the id ID_EXPORT_FIRST plus its index, so the third is ID_EXPORT_FIRST +
    // 2 and RunCommand subtracts to get 2 back. Names that would pass ID_EXPORT_LAST are left out,
    // which keeps the ids clear of other commands.
    for (size_t k = 0; k < names.size() && ID_EXPORT_FIRST + static_cast<int>(k) <= ID_EXPORT_LAST; ++k)
        languages->Append(ID_EXPORT_FIRST + static_cast<int>(k), ToWx(names[k]));
    menu->AppendSubMenu(languages, "&Export Language");
    menu->Append(ItemIdOfCommand(ID_IMPORT_LANGUAGE), "&Import Language...");
    return menu;
}

// Expects the id as the menu item carries it and turns it back into a command. The result tells
// whether something was written, imported or exported; a missing screen or an unknown id gives
// false.
bool CScreensWhileInstallingPage::RunCommand(int id) {
    // The export items keep their own ids (no command of these menus is
    // moved onto them).
    if (id < ID_EXPORT_FIRST || id > ID_EXPORT_LAST) id = CommandOfItemId(id);
    if (!m_model.GetScreen()) return false;
    if (id == ID_ADD_TO_GALLERY) {
        const std::string folder = m_doc ? m_doc->Paths.SharedScreensFolder : std::string();
        // The model calls this to have its request filled in. Returning false on cancel leaves the
        // request unchanged.
        const bool written = m_model.SaveToGallery([this, &folder](GalleryTemplateRequest& request) {
            CAddToGalleryDlg dialog(this);
            dialog.Name = request.Name;
            dialog.Description = request.Description;
            dialog.WhilePatching = request.While;
            dialog.ProgressScreen = true;
            dialog.GalleryFolder = folder;
            if (dialog.ShowModal() != wxID_OK) return false;
            request.Name = dialog.Name;
            request.Description = dialog.Description;
            // A progress screen belongs to no stage before or after, so these are cleared and only
            // the While flag follows the dialog.
            request.Before = request.After = false;
            request.While = dialog.WhilePatching;
            return true;
        });
        // The screen may have taken the gallery name.
        SetControlText(m_type, m_model.GetTypeText());
        return written;
    }
    if (id == ID_IMPORT_LANGUAGE) {
        const LanguageImportResult result = m_model.ImportLanguage();
        // Tested apart from the return value: the model decides which results need a refresh,
        // while only Imported counts as success.
        if (CScreensWhileInstallingModel::ImportNeedsRefresh(result)) ShowScreen();
        return result == LanguageImportResult::Imported;
    }
    if (id >= ID_EXPORT_FIRST && id <= ID_EXPORT_LAST) {
        const size_t index = static_cast<size_t>(id - ID_EXPORT_FIRST);
        // The id range can be wider than the list of languages, so the index is checked against
        // the names as they are now.
        if (index >= m_model.GetExportLanguageNames().size()) return false;
        return m_model.ExportLanguage(index) == LanguageExportResult::Exported;
    }
    return false;
}

// PopupMenu returns only after the menu has closed, so the menu can be owned by this function.
void CScreensWhileInstallingPage::ShowAdvancedMenu() {
    std::unique_ptr<wxMenu> menu = BuildAdvancedMenu();
    if (!menu) return;
    menu->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { RunCommand(e.GetId()); });
    // GetRect is relative to the button's parent, so the menu is popped up on that parent; it
    // opens at the button's top right corner.
    const wxRect r = m_buttons[2]->GetRect();
    m_buttons[2]->GetParent()->PopupMenu(menu.get(), wxPoint(r.GetRight(), r.GetTop()));
}
