/*
 * Shows the columns as a check list and keeps it in step with m_model, which holds their order and
 * visibility. Ticks travel from the list to the model through TakeChecks; order and restored
 * defaults travel back through FillList, which rebuilds the rows. A handler that rebuilds the list
 * must therefore take the ticks first, unless it means to replace them. UpdateButtons follows a
 * change of ticks or selection, since it works out the enabled buttons from the list itself.
 */
#include "shell/ui/ColumnsPropertyPage.h"

#include "controls/ui/ImageButton.h"
#include "platform/Services.h"

#include <wx/checklst.h>
#include <wx/sizer.h>

namespace pf = qv::platform;

namespace {

// The check box of a row lies within this many pixels of the list's left
// edge; a double click past it flips the row.
constexpr int kCheckBoxWidth = 16;

} // namespace

CColumnsPropertyPage::CColumnsPropertyPage(wxWindow* parent, CFileListColumnManager& columns, std::string helpTopic)
    : CQVPage(parent, IDD, std::move(helpTopic)), m_model(columns) {
    SetName("Settings");
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    const int small = gap / 2;
    m_list = new wxCheckListBox(this, IDC_LIST, wxDefaultPosition, ConvertDialogToPixels(wxSize(200, 120)));

    struct Spec {
        int id;
        const char* caption;
        int picture;
        const char* tip;
        int width;
    };
    const Spec specs[5] = {
        {IDC_CHECK_ALL, "Check All", 657, "Check (turn on) all items", 50},
        {IDC_UNCHECK_ALL, "Uncheck All", 658, "Uncheck (turn off) all items", 50},
        {IDC_UP, "", 594, "Move selected item up", 18},
        {IDC_DOWN, "", 595, "Move selected item down", 18},
        {IDC_DEFAULTS, "Defaults", 152, "Restore columns to original settings", 50},
    };
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < 5; ++i) {
        auto* b = new CImageButton(this, specs[i].id, specs[i].caption, kKitButtonStyle);
        // Pictures the program has are shown; the others leave the caption.
        b->SetIcon(specs[i].picture);
        b->SetTooltipText(specs[i].tip);
        b->SetMinSize(ConvertDialogToPixels(wxSize(specs[i].width, 14)));
        // GetButton searches this array, and UpdateButtons uses its result without a null test, so
        // the ids it asks for must stay in specs and the array must be filled before the first
        // UpdateButtons.
        m_buttons[i] = b;
        // The stretch spacer takes the spare width, which pushes Defaults to the right edge, away
        // from the other four.
        if (specs[i].id == IDC_DEFAULTS) buttons->AddStretchSpacer();
        buttons->Add(b, 0, wxRIGHT, specs[i].id == IDC_DEFAULTS ? 0 : small);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, gap);
    SetSizer(sizer);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCheckAll(true); }, IDC_CHECK_ALL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCheckAll(false); }, IDC_UNCHECK_ALL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMove(true); }, IDC_UP);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnMove(false); }, IDC_DOWN);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDefaults(); }, IDC_DEFAULTS);
    m_list->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) {
        TakeChecks();
        UpdateButtons();
        e.Skip();
    });
    // A click on a box or Space in the list.
    m_list->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent& e) {
        TakeChecks();
        UpdateButtons();
        e.Skip();
    });
    m_list->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        TakeChecks();
        e.Skip();
    });
    m_list->Bind(wxEVT_KEY_DOWN, &CColumnsPropertyPage::OnListKey, this);
    m_list->Bind(wxEVT_LEFT_DCLICK, &CColumnsPropertyPage::OnListDoubleClick, this);
    BindHelp(this, [this] { ShowPageHelp(); });

    FillList();
    UpdateButtons();
}

CImageButton* CColumnsPropertyPage::GetButton(int id) const {
    for (CImageButton* b : m_buttons)
        if (b && b->GetId() == id) return b;
    return nullptr;
}

std::vector<bool> CColumnsPropertyPage::ListChecks() const {
    std::vector<bool> checks;
    for (unsigned i = 0; i < m_list->GetCount(); ++i) checks.push_back(m_list->IsChecked(i));
    return checks;
}

// Clear also drops the selection, so a caller that wants a row selected has to set it again, as
// OnMove does.
void CColumnsPropertyPage::FillList() {
    m_list->Clear();
    for (const CColumnsPageModel::Row& row : m_model.GetRows()) {
        const int at = m_list->Append(wxString::FromUTF8(row.text));
        m_list->Check(static_cast<unsigned>(at), row.checked);
    }
}

void CColumnsPropertyPage::TakeChecks() { m_model.TakeChecks(ListChecks()); }

void CColumnsPropertyPage::UpdateButtons() {
    const auto b = CColumnsPageModel::GetButtons(m_list->GetSelection(), ListChecks());
    GetButton(IDC_UP)->Enable(b.up);
    GetButton(IDC_DOWN)->Enable(b.down);
    GetButton(IDC_CHECK_ALL)->Enable(b.checkAll);
    GetButton(IDC_UNCHECK_ALL)->Enable(b.uncheckAll);
}

void CColumnsPropertyPage::OnCheckAll(bool check) {
    m_model.SetAllVisible(check);
    // Check called from code sends no wxEVT_CHECKLISTBOX, so the handlers bound in the constructor
    // don't run; the model is set above and the buttons are refreshed below.
    for (unsigned i = 0; i < m_list->GetCount(); ++i) m_list->Check(i, check);
    UpdateButtons();
}

void CColumnsPropertyPage::OnMove(bool up) {
    // Must come before Move: FillList redraws the rows from the model, and ticks it hasn't been
    // given would be lost.
    TakeChecks();
    // Ctrl+Up and Ctrl+Down reach this even when the matching button is disabled, and the
    // selection may be wxNOT_FOUND; a negative result means there is nothing to redraw.
    const int to = m_model.Move(m_list->GetSelection(), up);
    if (to < 0) return;
    FillList();
    m_list->SetSelection(to);
    UpdateButtons();
}

void CColumnsPropertyPage::OnDefaults() {
    if (pf::ShowPrompt("Are you sure that you want to revert to the default settings?", "Confirm",
                       pf::PromptButtons::YesNo, pf::PromptIcon::Question) != pf::kIdYes)
        return;
    // The ticks aren't taken first, because the defaults replace them.
    m_model.RestoreDefaults();
    FillList();
    UpdateButtons();
}

void CColumnsPropertyPage::OnListKey(wxKeyEvent& e) {
    const int key = e.GetKeyCode();
    // The modifiers must be Control exactly, so Ctrl+Shift+Up goes on to the list. A handled key
    // isn't skipped, or the list would also act on the arrow and shift the selection just set.
    if (e.GetModifiers() == wxMOD_CONTROL && (key == WXK_UP || key == WXK_DOWN)) {
        OnMove(key == WXK_UP);
        return;
    }
    e.Skip();
}

void CColumnsPropertyPage::OnListDoubleClick(wxMouseEvent& e) {
    const int selected = m_list->GetSelection();
    if (e.GetX() > kCheckBoxWidth && selected != wxNOT_FOUND) {
        const auto row = static_cast<unsigned>(selected);
        m_list->Check(row, !m_list->IsChecked(row));
        // Needed here because the Check above raises no event that would pass the new state to the
        // model.
        TakeChecks();
        UpdateButtons();
    }
    e.Skip();
}
