/*
 * Lists session variables in a property grid under a product and a custom category, with buttons
 * to add, remove and rename, and a small dialog that asks for a new name. The grid is a view over
 * m_model: each button's handler commits the cell being edited before it changes the model, then
 * extends or refills the rows and refreshes the buttons. Rows are given the address of their
 * variable's value, so they must not be used after that variable is gone. The selection goes to
 * the model as a caption, not as a pointer.
 */
#include "scripting/ui/SessionVariablesPage.h"

#include "controls/ui/DialogServices.h"
#include "controls/ui/GridItems.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/UiApplication.h"
#include "controls/ui/UiHelpers.h"

#include <wx/button.h>
#include <wx/utils.h>
#include <wx/propgrid/propgrid.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// ---- CRenameSessionVarDlg --------------------------------------------------------

CRenameSessionVarDlg::CRenameSessionVarDlg(wxWindow* parent, const std::string& name)
    : CQVDialog(parent, IDD, "Rename Session Variable", false), Name(name) {
    auto* label = new wxStaticText(this, wxID_STATIC, "&Session variable name:");
    m_edit = new wxTextCtrl(this, IDC_NAME, wxEmptyString, wxDefaultPosition, ConvertDialogToPixels(wxSize(206, 14)));
    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    ok->SetDefault();
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, gap / 2);
    buttons->Add(cancel, 0);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(label, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(m_edit, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, gap);
    SetSizerAndFit(sizer);
    m_menuEdit.m_bSpellChecking = 0;
    m_menuEdit.Attach(m_edit);
}

void CRenameSessionVarDlg::OnInitDialog() {
    SetControlText(m_edit, Name);
    m_edit->SetFocus();
    // With the whole name selected, the first key typed replaces it.
    m_edit->SelectAll();
}

// Name changes only on OK, so after a cancel it still holds the name passed in. The text is not
// checked here; the caller gives it to the model, which may refuse it.
int CRenameSessionVarDlg::ShowModal() {
    const int result = CQVDialog::ShowModal();
    if (result == wxID_OK) Name = GetControlText(m_edit);
    return result;
}

// ---- CGenDesignSessionVariablesPg ------------------------------------------------

namespace {

constexpr int kAddIcon = 554;
constexpr int kRemoveIcon = 547;
constexpr int kRenameIcon = 681;

// The image button draws its caption as it is, so the mnemonic marks go.
std::string ButtonCaption(const char* caption) { return FromWx(wxStripMenuCodes(wxString::FromUTF8(caption))); }

// Null when there is no application object; OnAdd then behaves as if its dialog had been
// cancelled.
IDialogServices* Dialogs() {
    CUiApplication* app = CUiApplication::Get();
    return app ? &app->GetDialogServices() : nullptr;
}

} // namespace

CGenDesignSessionVariablesPg::CGenDesignSessionVariablesPg(wxWindow* parent, CSessionVarManager* vars)
    : CQVPage(parent, IDD, "SESSION_VARIABLES"), m_model(vars) {
    SetName("Session Variables");
    const wxSize place = ConvertDialogToPixels(wxSize(298, 140));
    m_placeholder = new wxStaticText(this, IDC_PLACEHOLDER, wxEmptyString, wxDefaultPosition, place);
    m_add = new CImageButton(this, IDC_ADD, ButtonCaption("&Add"));
    m_remove = new CImageButton(this, IDC_REMOVE, ButtonCaption("&Remove"));
    m_rename = new CImageButton(this, IDC_RENAME, ButtonCaption("Re&name"));
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (CImageButton* b : {m_add, m_remove, m_rename}) {
        b->SetMinSize(ConvertDialogToPixels(wxSize(50, 14)));
        buttons->Add(b, 0, wxRIGHT, gap / 2);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_placeholder, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(buttons, 0, wxALL, gap);
    SetSizer(sizer);

    // Bound before the return for a missing list, so the handlers can run without a grid and have
    // to allow for a null m_grid.
    m_add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdd(); });
    m_remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRemove(); });
    m_rename->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRename(); });
    BindHelp(this, [this] { ShowPageHelp(); });

    // Without a list the page stays as it is.
    if (!vars) return;
    m_grid = new wxPropertyGrid(this, IDC_GRID, wxDefaultPosition, place, wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER);
    // Replace gives the grid the placeholder's place in the sizer, with the same proportion and
    // border, but does not destroy or hide the old window.
    sizer->Replace(m_placeholder, m_grid);
    m_placeholder->Hide();
    m_grid->Bind(wxEVT_PG_SELECTED, [this](wxPropertyGridEvent&) { OnSelectionChanged(); });

    m_add->SetIcon(kAddIcon);
    m_remove->SetIcon(kRemoveIcon);
    m_rename->SetIcon(kRenameIcon);
    m_add->SetTooltipText("Add a custom session variable");
    m_remove->SetTooltipText("Remove selected custom session variable");
    m_rename->SetTooltipText("Rename selected custom session variable");
    FillGrid();
    UpdateButtons();
}

CImageButton* CGenDesignSessionVariablesPg::GetButton(int id) const {
    switch (id) {
    case IDC_ADD: return m_add;
    case IDC_REMOVE: return m_remove;
    case IDC_RENAME: return m_rename;
    default: return nullptr;
    }
}

// Adds one row at the end of its category; a variable of any type other than product goes under
// custom. m_rowSerial is not reset by a refill, so names run on: after var1 to var3, the first row
// of the next fill is var4.
wxPGProperty* CGenDesignSessionVariablesPg::AppendRow(CSessionVar* var) {
    auto* item = new CKLNXTPPropertyGridItem(var->Name, var->Value, &var->Value);
    // Captions may repeat; the grid's names must not.
    item->SetName(wxString::Format("var%d", ++m_rowSerial));
    wxPropertyCategory* category = var->Type == CSessionVar::kTypeProduct ? m_product : m_custom;
    return m_grid->AppendIn(category, item);
}

// Rebuilds all rows from the model. Clear destroys the categories too, so m_product and m_custom
// must be made anew before AppendRow uses them. The selection is lost as well, which is why
// callers follow with UpdateButtons.
void CGenDesignSessionVariablesPg::FillGrid() {
    if (!m_grid) return;
    m_grid->Clear();
    m_product = static_cast<wxPropertyCategory*>(
        m_grid->Append(new wxPropertyCategory(CSessionVariablesModel::kProductCategory, "product")));
    m_custom = static_cast<wxPropertyCategory*>(
        m_grid->Append(new wxPropertyCategory(CSessionVariablesModel::kCustomCategory, "custom")));
    for (CSessionVar* var : m_model.FillRows()) AppendRow(var);
    m_grid->Expand(m_product);
    m_grid->Expand(m_custom);
}

// No value means that nothing is selected. A category row counts as a selection and gives its own
// label, so the model has to tell headings from variables.
std::optional<std::string> CGenDesignSessionVariablesPg::SelectedCaption() const {
    const wxPGProperty* selected = m_grid ? m_grid->GetSelection() : nullptr;
    if (!selected) return std::nullopt;
    return FromWx(selected->GetLabel());
}

// Goes through the categories as well as the variables and takes the first row whose label
// matches, so of two equal captions the upper one is selected.
bool CGenDesignSessionVariablesPg::SelectCaption(const std::string& caption) {
    if (!m_grid) return false;
    for (wxPropertyGridIterator it = m_grid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it) {
        if (FromWx((*it)->GetLabel()) != caption) continue;
        m_grid->SelectProperty(*it, false);
        // Selecting from code sends no wxEVT_PG_SELECTED, so the handler is called directly.
        OnSelectionChanged();
        return true;
    }
    return false;
}

// Remove and Rename always share one state. With nothing selected the model is asked with an empty
// optional rather than an empty name.
void CGenDesignSessionVariablesPg::UpdateButtons() {
    const bool on = m_model.CanEditSelection(SelectedCaption());
    m_remove->Enable(on);
    m_rename->Enable(on);
}

void CGenDesignSessionVariablesPg::OnSelectionChanged() {
    const std::optional<std::string> caption = SelectedCaption();
    // With no selection there is no caption to ask about, so the general rule in UpdateButtons
    // decides.
    if (!caption) return UpdateButtons();
    // A category row leaves the buttons as they are.
    if (const std::optional<bool> on = m_model.SelectionChangedState(*caption)) {
        m_remove->Enable(*on);
        m_rename->Enable(*on);
    }
}

void CGenDesignSessionVariablesPg::OnAdd() {
    if (!m_grid) return;
    // Stores a value still being typed before the dialog takes the focus.
    m_grid->CommitChangesFromEditor();
    std::string name = m_model.ProposeName();
    std::string value = CSessionVariablesModel::kProposedValue;
    IDialogServices* dialogs = Dialogs();
    // The dialog receives the proposed name and value by reference, and whatever they hold on
    // acceptance goes to the model.
    if (dialogs && dialogs->EditSessionVariable(this, IDialogServices::SessionVariableMode::SessionVariable, name, value)) {
        // Add returns null when it makes no variable, and then no row appears. Otherwise a single
        // row is appended, without a refill, so the existing rows stay as they are.
        if (CSessionVar* var = m_model.Add(name, value)) m_grid->SelectProperty(AppendRow(var), false);
    }
    m_grid->SetFocus();
    UpdateButtons();
}

// Works on a copy of the caption, which stays valid when the refill destroys the selected row.
void CGenDesignSessionVariablesPg::OnRemove() {
    const std::optional<std::string> caption = SelectedCaption();
    if (!caption) return;
    // A value being typed reaches its variable before the rows go.
    m_grid->CommitChangesFromEditor();
    if (!m_model.Remove(*caption)) return;
    // The old row still has the address of the removed variable's value, so the rows are replaced
    // at once.
    FillGrid();
    UpdateButtons();
}

void CGenDesignSessionVariablesPg::OnRename() {
    const std::optional<std::string> caption = SelectedCaption();
    // The model is asked before the dialog opens, so a variable it will not rename never brings up
    // the prompt.
    if (!caption || !m_model.CheckRename(*caption)) return;
    m_grid->CommitChangesFromEditor();
    CRenameSessionVarDlg dlg(this, *caption);
    if (dlg.ShowModal() != wxID_OK) return;
    // A new name that the model refuses ends the command with the rows and the selection
    // untouched.
    if (!m_model.Rename(*caption, dlg.Name)) return;
    FillGrid();
    UpdateButtons();
}

// Never keeps the user on the page; validation serves here as the moment to store and trim the
// values.
bool CGenDesignSessionVariablesPg::OnValidatePage(wxWindow**) {
    // A value still in its editor is the variable's before the trimming.
    if (m_grid) m_grid->CommitChangesFromEditor();
    m_model.TrimAll();
    return true;
}
