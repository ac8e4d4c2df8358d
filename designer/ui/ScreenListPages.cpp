/*
 * Builds the settings page for one kind of list screen and keeps its controls in step with a page
 * model. The page owns the model; the list window borrows a pointer to it, to draw cells and to
 * carry selection and focus. Commands from buttons, menu, keys and double clicks end in
 * RunOperation, which pulls the window's selection into the model, runs the model's operation and
 * pushes the rows back. Pulling has to come before the model is asked or changed, pushing after
 * it. The page's text and number fields reach the model on a save, an undo or a redo.
 */
#include "designer/ui/ScreenListPages.h"

#include "controls/ListHelpers.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/ListContextMenu.h"
#include "controls/ui/UiEvents.h"
#include "controls/ui/UiHelpers.h"
#include "controls/ui/WxClipboard.h"
#include "core/SettingsStore.h"
#include "designer/ItemDialogModel.h"
#include "designer/ui/ListItemDialogs.h"
#include "document/DesignDoc.h"
#include "screens/KLNLanguageMap.h"
#include "settings/ui/LanguageComboBox.h"

#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <limits>

namespace {

struct KindTexts {
    const char* group;
    const char* what;     // in the tooltips
    const char* several;  // Remove's object
    const char* an;       // "a" or "an"
};

KindTexts TextsOf(ListPageKind kind) {
    switch (kind) {
    case ListPageKind::Buttons: return {"B&uttons", "button", "button", "a"};
    case ListPageKind::CheckBoxes: return {"&Check Boxes", "check box", "check box", "a"};
    case ListPageKind::ComboBoxes: return {"&Combo Boxes", "combo box", "combo box(es)", "a"};
    case ListPageKind::EditFields: return {"Edit &Fields", "edit field", "edit field(s)", "an"};
    case ListPageKind::RadioButtons: return {"Radio Buttons", "radio button", "radio button(s)", "a"};
    }
    // Reached for a kind without a case above. The strings are empty rather than null because the
    // page builds std::string objects from them, and a null pointer there would be undefined
    // behaviour.
    return {"", "", "", ""};
}

} // namespace

// ---- CScreenItemListView ---------------------------------------------------------

CScreenItemListView::CScreenItemListView(wxWindow* parent, int id, CScreenListPageModel* model)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL | wxLC_NO_SORT_HEADER),
      m_model(model) {
    // Activation can arrive before the posted change message has been handled, so the selection is
    // pulled here before it is counted. With two rows selected, or none, a double click or Enter
    // opens nothing.
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) {
        PullSelection();
        if (m_model && m_model->GetSelectedCount() == 1) PostWindowMessage(GetParent(), kMsgItemProperties);
    });
    // Posted rather than handled on the spot, so the list finishes its own processing first and
    // the page then reads the settled state. Skip lets the list handle the event as usual.
    auto changed = [this](wxEvent& e) {
        PostWindowMessage(GetParent(), kMsgListChanged);
        e.Skip();
    };
    Bind(wxEVT_LIST_ITEM_SELECTED, changed);
    Bind(wxEVT_LIST_ITEM_DESELECTED, changed);
    // Key and mouse releases are watched too, because focus can move without an item being
    // selected or deselected, and the model keeps the focused row as well.
    Bind(wxEVT_KEY_UP, changed);
    Bind(wxEVT_LEFT_UP, changed);
}

// Has an effect only while the model is attached. When the page is destroyed it has already saved
// the widths and detached the model, so this call returns at once.
CScreenItemListView::~CScreenItemListView() { SaveColumnWidths(); }

void CScreenItemListView::SaveColumnWidths() {
    if (!m_model) return;
    const ListPageTable& t = m_model->Table();
    // Bounded by the window's columns as well as the table's, so a list whose InitColumns never
    // ran has no columns and writes nothing.
    for (size_t c = 0; c < t.Columns.size() && static_cast<int>(c) < GetColumnCount(); ++c)
        GetSettingsStore().WriteProfileInt(t.WidthSection, t.Columns[c].Name, GetColumnWidth(static_cast<int>(c)));
}

void CScreenItemListView::InitColumns() {
    const ListPageTable& t = m_model->Table();
    // The smallest int stands for "nothing stored", which keeps a stored 0 or negative width
    // distinguishable from a missing one.
    constexpr int kNotKept = std::numeric_limits<int>::min();
    m_fitting = true;
    for (size_t c = 0; c < t.Columns.size(); ++c) {
        int width = GetSettingsStore().GetProfileInt(t.WidthSection, t.Columns[c].Name, kNotKept);
        // A single stored width is enough to turn fitting off for the whole list. The columns
        // without one then take their width from the table.
        if (width != kNotKept) m_fitting = false;
        else width = t.Columns[c].Width;
        // A stored 0 therefore shows as 100 pixels, and still counts as stored, so the columns are
        // not fitted.
        if (width < 1) width = 100;
        InsertColumn(static_cast<long>(c), ToWx(t.Columns[c].Name), wxLIST_FORMAT_LEFT, width);
    }
    if (!m_fitting) return;
    FitColumns();
    // Bound only for a list that starts out fitted; with stored widths the method has returned
    // above and resizing leaves the columns alone.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        FitColumns();
    });
    Bind(wxEVT_LIST_COL_END_DRAG, [this](wxListEvent& e) {
        e.Skip();
        // The size handler stays bound, but FitColumns now returns at once, so the dragged width
        // survives later resizes.
        m_fitting = false;
    });
}

// The model works out the widths from the client width and a measuring callback, which keeps fonts
// and pixels on the window's side. A text 50 pixels wide is reported as 66, with the room for the
// margins added.
void CScreenItemListView::FitColumns() {
    if (!m_fitting || !m_model) return;
    // A cell draws margins each side of its text.
    constexpr int kTextRoom = 16;
    const std::vector<int32_t> widths = m_model->FitColumnWidths(
        GetClientSize().x, [this](const std::string& text) { return GetTextExtent(ToWx(text)).x + kTextRoom; });
    // Columns that already have their width are left alone. Setting widths can bring scroll bars
    // in or out and so raise another size event; skipping equal widths lets that settle.
    for (size_t c = 0; c < widths.size() && static_cast<int>(c) < GetColumnCount(); ++c)
        if (GetColumnWidth(static_cast<int>(c)) != widths[c]) SetColumnWidth(static_cast<int>(c), widths[c]);
}

// Stops at the smaller of the two row counts, since the window still has the old count between a
// change in the model and the next PushRows. With no focused item GetNextItem returns -1, which
// the model receives as its focused row.
void CScreenItemListView::PullSelection() {
    if (!m_model) return;
    const long count = GetItemCount();
    for (long r = 0; r < count && r < m_model->GetRowCount(); ++r)
        m_model->SetSelected(static_cast<int32_t>(r), GetItemState(r, wxLIST_STATE_SELECTED) != 0);
    m_model->SetFocusedRow(static_cast<int32_t>(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED)));
}

// Overwrites the window's selection with the model's, so a selection not yet pulled is lost here.
// Setting item states can raise selection events; their messages are only posted, so the page does
// not pull a half-written selection back into the model during the loop.
void CScreenItemListView::PushRows() {
    if (!m_model) return;
    Freeze();
    SetItemCount(m_model->GetRowCount());
    // Follows SetItemCount because the new count can add or remove the vertical scroll bar, which
    // changes the client width the columns have to fill.
    FitColumns();
    for (int32_t r = 0; r < m_model->GetRowCount(); ++r) {
        long state = m_model->IsSelected(r) ? wxLIST_STATE_SELECTED : 0;
        if (r == m_model->GetFocusedRow()) state |= wxLIST_STATE_FOCUSED;
        // The mask names both states, so a row that is neither selected nor focused in the model
        // has both cleared.
        SetItemState(r, state, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    }
    Refresh();
    Thaw();
}

// The virtual list stores no texts and calls this whenever it draws a cell. Once the model is
// detached, cells come out empty.
wxString CScreenItemListView::OnGetItemText(long item, long column) const {
    if (!m_model) return wxEmptyString;
    return ToWx(m_model->GetCellText(static_cast<int32_t>(item), static_cast<int32_t>(column)));
}

// ---- CScreenListPage -------------------------------------------------------------

CScreenListPage::CScreenListPage(wxWindow* parent, ListPageKind kind, CKLNScreenBase* screen, CDesignDoc* doc)
    : CScreenPageBase(parent, wxID_ANY, screen, doc, GetListPageTable(kind).HelpTopic),
      m_model(std::make_unique<CScreenListPageModel>(kind, screen, &GetWxClipboard())) {
    SetName("Settings");
    const KindTexts texts = TextsOf(kind);
    const int gap = ConvertDialogToPixels(wxSize(7, 0)).x;
    // Integer division: a gap of 11 pixels gives 5 here.
    const int small = gap / 2;
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* instructions = new wxStaticBoxSizer(wxVERTICAL, this, "Instructions");
    wxWindow* ib = instructions->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, small, small);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(ib, wxID_ANY, "&Top:"), 0, wxTOP, small);
    m_top = m_edits.Add(ib, IDC_TOP, true, 250, 24);
    grid->Add(m_top, 1, wxEXPAND);
    grid->Add(new wxStaticText(ib, wxID_ANY, "&Bottom:"), 0, wxTOP, small);
    m_bottom = m_edits.Add(ib, IDC_BOTTOM, true, 250, 24);
    grid->Add(m_bottom, 1, wxEXPAND);
    instructions->Add(grid, 1, wxEXPAND | wxALL, small);
    top->Add(instructions, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    auto* listGroup = new wxStaticBoxSizer(wxVERTICAL, this, texts.group);
    // The parent is the page itself, not the static box, because the list posts its messages to
    // GetParent() and the page is where they are bound. A list made a child of the box would send
    // them to the box.
    m_list = new CScreenItemListView(this, IDC_LIST, m_model.get());
    m_list->SetMinSize(ConvertDialogToPixels(wxSize(200, 70)));
    listGroup->Add(m_list, 1, wxEXPAND | wxALL, small);
    struct Spec {
        int id;
        const char* caption;
        int icon;
        std::string tip;
    };
    const std::string what = texts.what;
    const Spec specs[5] = {
        {IDC_ADD, "Add", 554, std::string("Add ") + texts.an + " " + what},
        {IDC_REMOVE, "Remove", 547, std::string("Remove selected ") + texts.several},
        {IDC_EDIT, "Edit", 549, "Edit selected " + what},
        {IDC_UP, "", 594, "Move selected " + what + " up"},
        {IDC_DOWN, "", 595, "Move selected " + what + " down"},
    };
    // On the radio button page all five buttons show only their icon. At 18 dialog units each they
    // take 90 units, against 3 * 45 + 2 * 18 = 171 on the other pages, spacing not counted; the
    // tooltips are the same on both.
    const bool captionless = kind == ListPageKind::RadioButtons;
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < 5; ++i) {
        const std::string caption = captionless ? std::string() : specs[i].caption;
        auto* b = new CImageButton(this, specs[i].id, caption, kKitButtonStyle);
        b->SetIcon(specs[i].icon);
        b->SetTooltipText(specs[i].tip);
        b->SetMinSize(ConvertDialogToPixels(wxSize(caption.empty() ? 18 : 45, 14)));
        m_buttons[static_cast<size_t>(i)] = b;
        buttons->Add(b, 0, wxRIGHT, small);
    }
    listGroup->Add(buttons, 0, wxALL, small);
    middle->Add(listGroup, 1, wxEXPAND);

    // Makes a label and a number field tied to a spin button, and returns the field. The inner
    // handlers capture by value because they run long after the constructor's locals are gone.
    auto spinEdit = [&](wxWindow* p, wxSizer* s, const char* label, int id, int spinId, int lo, int hi) {
        s->Add(new wxStaticText(p, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* edit = new wxTextCtrl(p, id);
        edit->SetMinSize(ConvertDialogToPixels(wxSize(30, -1)));
        auto* spin = new wxSpinButton(p, spinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        spin->SetRange(lo, hi);
        // ChangeValue raises no text event, so a spin step does not come back through the handler
        // below.
        spin->Bind(wxEVT_SPIN, [edit](wxSpinEvent& e) { edit->ChangeValue(wxString::Format("%d", e.GetPosition())); });
        edit->Bind(wxEVT_TEXT, [edit, spin, lo, hi](wxCommandEvent& e) {
            long v = 0;
            // Text that is no number, or lies outside the range, leaves the spin button where it
            // was. Typing 600 with a range of 1 to 500 keeps 600 in the field; it is checked when
            // ReadFields runs.
            if (edit->GetValue().ToLong(&v) && v >= lo && v <= hi) spin->SetValue(static_cast<int>(v));
            e.Skip();
        });
        row->Add(edit, 0, wxALIGN_CENTER_VERTICAL);
        row->Add(spin, 0, wxALIGN_CENTER_VERTICAL);
        s->Add(row, 0);
        return edit;
    };
    // Combo box and edit field pages get no options box, so m_first, m_second, the two radio
    // buttons and the fields below stay null there. The methods that show and read the fields test
    // for this.
    if (kind == ListPageKind::Buttons || kind == ListPageKind::CheckBoxes || kind == ListPageKind::RadioButtons) {
        auto* options = new wxStaticBoxSizer(wxVERTICAL, this, "&Options");
        wxWindow* ob = options->GetStaticBox();
        auto* og = new wxFlexGridSizer(2, small, small);
        if (kind == ListPageKind::Buttons) {
            m_first = spinEdit(ob, og, "&Height:", IDC_HEIGHT, 1040, 1, 500);
            m_second = spinEdit(ob, og, "&Width", IDC_WIDTH, 1039, 1, 500);
            options->Add(og, 0, wxALL, small);
        } else {
            m_first = spinEdit(ob, og, "&Number of columns:", IDC_COLS, 1485, 1, 4);
            options->Add(og, 0, wxALL, small);
            options->Add(new wxStaticText(ob, wxID_ANY, "Distribute:"), 0, wxLEFT | wxRIGHT, small);
            // wxRB_GROUP starts a new group that the next radio button joins, which makes the two
            // exclude each other.
            m_vertical = new wxRadioButton(ob, IDC_VERTICAL, "&Vertical", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
            m_horizontal = new wxRadioButton(ob, IDC_HORIZONTAL, "&Horizontal");
            options->Add(m_vertical, 0, wxLEFT | wxTOP, small);
            options->Add(m_horizontal, 0, wxLEFT | wxTOP, small);
            if (kind == ListPageKind::RadioButtons) {
                options->Add(new wxStaticText(ob, wxID_ANY, "&Default selection"), 0, wxLEFT | wxTOP, small);
                m_defaultSelection = new wxChoice(ob, IDC_DEFAULT_SELECTION);
                options->Add(m_defaultSelection, 0, wxEXPAND | wxALL, small);
                options->Add(new wxStaticText(ob, wxID_ANY, "Store &result in session variable:"), 0,
                             wxLEFT | wxTOP, small);
                m_variable = m_edits.Add(ob, IDC_RESULT_VARIABLE, false);
                options->Add(m_variable, 0, wxEXPAND | wxALL, small);
                // The choice goes into the model at once, so ReadFields has no need to read it.
                m_defaultSelection->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
                    m_model->OnDefaultSelectionChanged(m_defaultSelection->GetSelection());
                });
            }
        }
        middle->Add(options, 0, wxEXPAND | wxLEFT, gap);
    }
    top->Add(middle, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    top->Add(LanguageRow(), 0, wxEXPAND | wxALL, gap);
    SetSizer(top);

    // Maps each button's window id to the command id the menu also uses, so both pass the same
    // enable check in RunCommand.
    const std::pair<int, int> commands[] = {{IDC_ADD, ID_ADD},
                                            {IDC_REMOVE, ID_REMOVE},
                                            {IDC_EDIT, ID_PROPERTIES},
                                            {IDC_UP, ID_MOVE_UP},
                                            {IDC_DOWN, ID_MOVE_DOWN}};
    for (const auto& [button, command] : commands)
        Bind(wxEVT_BUTTON, [this, command](wxCommandEvent&) { RunCommand(command); }, button);
    BindWindowMessage(this, CScreenItemListView::kMsgListChanged, [this](CWindowMessageEvent&) { UpdateListButtons(); });
    // Runs without the enable check, as the list posts this message only after finding exactly one
    // row selected.
    BindWindowMessage(this, CScreenItemListView::kMsgItemProperties,
                      [this](CWindowMessageEvent&) { RunOperation(ID_PROPERTIES); });
    m_list->Bind(wxEVT_KEY_DOWN, &CScreenListPage::OnKeyDown, this);
    m_list->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        std::unique_ptr<wxMenu> menu = BuildContextMenu();
        // A context menu opened from the keyboard carries no position; it then appears at the
        // list's top left corner.
        const wxPoint at = e.GetPosition() == wxDefaultPosition ? wxPoint(0, 0) : m_list->ScreenToClient(e.GetPosition());
        PopupCommandMenu(*m_list, *menu, at, [this](int command) { RunCommand(command); });
    });

    // The model asks for an item dialog through this callback, which keeps it free of windows.
    // Capturing the page is sound because the page owns the model.
    m_model->SetItemDialog([this](CKLNScreenBase& s, ListItemValues& v) {
        return RunListItemDialog(this, m_model->Table().Kind, s, v, m_doc);
    });
    // The order matters: columns have to exist before rows are pushed and fitted, and the language
    // is handed over before the model initializes. SyncLanguage in turn relies on the combo that
    // LanguageRow made above.
    m_list->InitColumns();
    SyncLanguage();
    m_model->Initialize();
    ShowFields();
    m_list->PushRows();
    UpdateListButtons();
}

// The model is a member and dies when this body ends, while the list is a child window destroyed
// later by the base class. The widths have to be written now, while the model can still name their
// section, and the pointer cleared so that the list's destructor does not touch a dead model.
CScreenListPage::~CScreenListPage() {
    // The model goes before the list window.
    m_list->SaveColumnWidths();
    m_list->DetachModel();
}

// Takes the button's window id, such as IDC_ADD, not a command id, and returns null for an id that
// is none of the five.
CImageButton* CScreenListPage::GetButton(int id) const {
    for (CImageButton* b : m_buttons)
        if (b && b->GetId() == id) return b;
    return nullptr;
}

// Null when this kind has no such control, and also when the id belongs to something that is not a
// text control, such as IDC_LIST.
wxTextCtrl* CScreenListPage::GetField(int id) const { return dynamic_cast<wxTextCtrl*>(FindWindow(id)); }

// With no language chosen the model keeps the one it had, and is only told to select its current
// language again.
void CScreenListPage::SyncLanguage() {
    if (const CKLNLanguageMap* l = ChosenLanguage()) m_model->SetCurrentLanguage(l->Primary, l->Secondary);
    m_model->SelectCurrentLanguage();
}

// Does nothing except on the radio button page. Entries are appended in the model's order, so the
// index the user picks can be passed straight back. SetSelection raises no choice event, so
// refilling does not report a change to the model.
void CScreenListPage::FillDefaultSelection() {
    if (!m_defaultSelection) return;
    m_defaultSelection->Clear();
    for (const auto& entry : m_model->GetDefaultEntries()) m_defaultSelection->Append(ToWx(entry.first));
    const int32_t index = m_model->GetDefaultEntryIndex();
    m_defaultSelection->SetSelection(index >= 0 ? index : wxNOT_FOUND);
}

void CScreenListPage::ShowFields() {
    SetControlText(m_top, m_model->TopText);
    SetControlText(m_bottom, m_model->BottomText);
    const ListPageKind kind = m_model->Table().Kind;
    if (kind == ListPageKind::Buttons) {
        SetControlText(m_first, std::to_string(m_model->ButtonHeight));
        SetControlText(m_second, std::to_string(m_model->ButtonWidth));
    } else if (m_first) {
        SetControlText(m_first, std::to_string(m_model->Cols));
        m_vertical->SetValue(m_model->Distribute == 0);
        m_horizontal->SetValue(m_model->Distribute == 1);
    }
    if (m_variable) SetControlText(m_variable, m_model->ResultVariable);
    FillDefaultSelection();
}

// Fields are stored as they are read, so the two texts are already in the model when a number is
// refused. On the buttons page a refused height returns before the width is looked at.
std::string CScreenListPage::ReadFields(wxWindow** field) {
    m_model->TopText = GetControlText(m_top);
    m_model->BottomText = GetControlText(m_bottom);
    const ListPageKind kind = m_model->Table().Kind;
    std::string problem;
    if (kind == ListPageKind::Buttons) {
        problem = CheckIntegerField(GetControlText(m_first), 1, 0, &m_model->ButtonHeight);
        if (!problem.empty()) {
            if (field) *field = m_first;
            return problem;
        }
        problem = CheckIntegerField(GetControlText(m_second), 1, 0, &m_model->ButtonWidth);
        if (!problem.empty() && field) *field = m_second;
    } else if (m_first) {
        problem = CheckIntegerField(GetControlText(m_first), 1, 4, &m_model->Cols);
        if (!problem.empty() && field) *field = m_first;
        // With neither radio button set, the model keeps the value it had.
        m_model->Distribute = m_horizontal->GetValue() ? 1 : m_vertical->GetValue() ? 0 : m_model->Distribute;
    }
    if (m_variable) m_model->ResultVariable = GetControlText(m_variable);
    return problem;
}

// The language is passed on before Load, so that the model loads for the language now chosen.
// PushRows then replaces the window's rows and selection with the model's.
void CScreenListPage::LoadPage() {
    SyncLanguage();
    m_model->Load();
    ShowFields();
    m_list->PushRows();
    UpdateListButtons();
}

bool CScreenListPage::SavePage(wxWindow** field) {
    m_list->PullSelection();
    SyncLanguage();
    std::string problem = ReadFields(field);
    // The model saves only after the fields have passed. If it refuses, m_first is handed out as
    // the field, which is null on pages without options; SaveNow checks for that before setting
    // the focus.
    if (problem.empty() && !m_model->Save(&problem) && field) *field = m_first;
    if (!problem.empty()) {
        ShowFieldPrompt(problem);
        return false;
    }
    return true;
}

// Pulls first because the model answers from its own copy of the selection. The buttons are used
// unchecked, since the constructor creates all five.
void CScreenListPage::UpdateListButtons() {
    m_list->PullSelection();
    GetButton(IDC_ADD)->Enable(m_model->CanAdd());
    GetButton(IDC_REMOVE)->Enable(m_model->CanRemove());
    GetButton(IDC_EDIT)->Enable(m_model->CanEdit());
    GetButton(IDC_UP)->Enable(m_model->CanMoveUp());
    GetButton(IDC_DOWN)->Enable(m_model->CanMoveDown());
}

std::unique_ptr<wxMenu> CScreenListPage::BuildContextMenu() {
    m_list->PullSelection();
    return BuildListContextMenu([this](int id) { return IsEnabled(id); });
}

// Answers from the model's selection without pulling it, so callers pull first, as RunCommand and
// BuildContextMenu do. An unknown id counts as disabled.
bool CScreenListPage::IsEnabled(int id) const {
    switch (id) {
    case ID_UNDO: return m_model->CanUndoPage();
    case ID_REDO: return m_model->CanRedoPage();
    case ID_CUT: return m_model->CanCut();
    case ID_COPY: return m_model->CanCopy();
    case ID_PASTE: return m_model->CanPaste();
    case ID_SELECT_ALL: return m_model->CanSelectAll();
    case ID_DESELECT_ALL: return m_model->CanDeselectAll();
    case ID_ADD: return m_model->CanAdd();
    case ID_REMOVE: return m_model->CanRemove();
    case ID_MOVE_UP: return m_model->CanMoveUp();
    case ID_MOVE_DOWN: return m_model->CanMoveDown();
    case ID_PROPERTIES: return m_model->CanEdit();
    default: return false;
    }
}

// True means the operation was run, not that it changed anything.
bool CScreenListPage::RunCommand(int id) {
    m_list->PullSelection();
    if (!IsEnabled(id)) return false;
    RunOperation(id);
    return true;
}

// Rows are pushed first so that the focused row exists in the window before it is scrolled into
// view. The focus returns to the list because a button or dialog may have taken it, and the keys
// work only there.
void CScreenListPage::AfterRowsChanged() {
    m_list->PushRows();
    if (m_model->GetFocusedRow() >= 0) m_list->EnsureVisible(m_model->GetFocusedRow());
    FillDefaultSelection();
    m_list->SetFocus();
    UpdateListButtons();
}

void CScreenListPage::RunOperation(int id) {
    m_list->PullSelection();
    SyncLanguage();
    switch (id) {
    case ID_UNDO:
    case ID_REDO:
        // Brings what was typed into the model before the step is undone or redone. The prompt is
        // dropped, so a refused number does not stop the command.
        ReadFields(nullptr);
        if (id == ID_UNDO) m_model->OnUndo();
        else m_model->OnRedo();
        break;
    case ID_CUT: m_model->OnCutItems(); break;
    case ID_COPY: m_model->OnCopyItems(); break;
    case ID_PASTE: m_model->OnPasteItems(); break;
    case ID_SELECT_ALL: m_model->OnSelectAllItems(); break;
    case ID_DESELECT_ALL: m_model->OnDeselectAllItems(); break;
    case ID_ADD: m_model->OnAddItem(); break;
    case ID_REMOVE: m_model->OnRemoveItems(); break;
    case ID_MOVE_UP: m_model->OnMoveItemUp(); break;
    case ID_MOVE_DOWN: m_model->OnMoveItemDown(); break;
    case ID_PROPERTIES: m_model->OnItemProperties(); break;
    // An unknown id leaves without touching rows or focus.
    default: return;
    }
    if (id == ID_ADD || id == ID_PROPERTIES) {
        // The dialog's own combo may have changed the language.
        m_language->SelectCurrentLanguage();
        SyncLanguage();
    }
    AfterRowsChanged();
}

void CScreenListPage::OnKeyDown(wxKeyEvent& e) {
    const int id = ListCommandForKey(e.GetKeyCode(), e.GetModifiers());
    // Zero means the key is no list command; skipping leaves it to the list, for instance to move
    // the focus with the arrows.
    if (id == 0) {
        e.Skip();
        return;
    }
    // Keys run the operation itself; each checks its own preconditions.
    CallAfter([this, id] { RunOperation(id); });
}
