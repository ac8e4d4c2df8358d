/*
 * Lets the user lay out a custom screen's controls in an embedded editor window, with a row below
 * it to insert, pick, edit and remove controls and to read their position and size. The buttons
 * and the list only pass requests to the editor; the editor answers with window messages, and
 * those handlers update the list, the Remove button and the readouts. Edits go directly into the
 * screen object, so loading the page does nothing and saving it only refreshes the control
 * constants. Without a screen there is no editor, and the handlers have to cope with that.
 */
#include "designer/ui/ScreenPropsCustom.h"

#include "controls/CommandItemIds.h"
#include "controls/ui/ImageButton.h"
#include "controls/ui/UiEvents.h"
#include "designer/CustomScreenEditorModel.h"
#include "designer/ui/ScreenEditorWnd.h"
#include "document/DesignDoc.h"
#include "screens/KLNCtrlBase.h"
#include "screens/KLNScreenCustom.h"
#include "settings/ui/LanguageComboBox.h"

#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

// Both bounds are inclusive and reach past the menu below, whose commands run from 43093 to 43111.
constexpr int32_t kFirstInsertCommand = 43092;
constexpr int32_t kLastInsertCommand = 43113;
// Size of the editing area when the screen's style data holds no positive width or height.
constexpr int32_t kDefaultWidth = 497;
constexpr int32_t kDefaultHeight = 362;

struct MenuItem {
    int32_t command;
    const char* text;
};
// The entries appear in the menu in this order. The commands are the program's own numbers and
// need ItemIdOfCommand before they can serve as menu ids.
constexpr MenuItem kInsertMenu[] = {
    {43106, "&Button"},      {43093, "&Check Box"},   {43094, "C&ombo Box"},       {43097, "&Edit"},
    {43098, "&Group Box"},   {43101, "Li&st Box"},    {43105, "Pro&gress Bar"},    {43108, "R&adio Button"},
    {43109, "&Scrollable Text"}, {43111, "Te&xt"},
};

// The statics show their text anew only when it changed, so repeated
// notices do not flicker.
void SetIfChanged(wxStaticText* label, const std::string& text, bool enabled) {
    if (!label) return;
    const wxString t = wxString::FromUTF8(text);
    if (label->GetLabel() != t) label->SetLabel(t);
    if (label->IsEnabled() != enabled) label->Enable(enabled);
}

} // namespace

CScreenPropsCustom::CScreenPropsCustom(wxWindow* parent, CKLNScreenCustom* screen, CDesignDoc* doc)
    : CScreenPageBase(parent, 151, screen, doc, "CUSTOM_SCREEN_PROPERTIES"), m_custom(screen) {
    SetName("Settings");
    const int gap = ConvertDialogToPixels(wxSize(7, 7)).x;
    const int small = ConvertDialogToPixels(wxSize(4, 4)).x;
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "Screen");
    group->GetStaticBox()->SetId(1486);
    if (m_custom) {
        if (m_doc) {
            const CKLNLanguageMap& l = m_doc->CurrentLanguage;
            // Selected before the editor is created, so that it starts with the texts of the
            // document's current language. A primary id of 0 is taken as no language and leaves
            // the store as it is.
            if (l.Primary != 0) m_custom->MsgStore.SelectLanguage(l.Primary, l.Secondary, false);
        }
        m_editor = new CScreenEditorWnd(this, m_custom, m_doc, kDefaultWidth, kDefaultHeight);
        m_editor->SetMinSize(ConvertDialogToPixels(wxSize(329, 163)));
        group->Add(m_editor, 1, wxEXPAND | wxALL, small);
    } else {
        group->AddStretchSpacer();
    }

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_insert = new CImageButton(this, IDC_INSERT, "&Insert", kKitButtonStyle);
    m_insert->SetIcon(554);
    m_insert->SetTooltipText(std::string("Add a new item"));
    m_insert->SetMinSize(ConvertDialogToPixels(wxSize(45, 14)));
    row->Add(m_insert, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
    // The list sorts itself, so a position says nothing about the order of the controls, and
    // lookups go by text. Entry 0 is treated as the "no control" entry throughout, so that entry
    // has to sort ahead of the control names.
    m_list = new wxChoice(this, IDC_CONTROL_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_SORT);
    m_list->SetMinSize(ConvertDialogToPixels(wxSize(110, -1)));
    row->Add(m_list, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
    m_edit = new CImageButton(this, IDC_EDIT, "", kKitButtonStyle);
    m_edit->SetIcon(549);
    m_edit->SetTooltipText(std::string("Edit the selected item"));
    m_edit->SetMinSize(ConvertDialogToPixels(wxSize(18, 14)));
    row->Add(m_edit, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
    m_remove = new CImageButton(this, IDC_REMOVE, "", kKitButtonStyle);
    m_remove->SetIcon(547);
    m_remove->SetTooltipText(std::string("Remove the selected item"));
    m_remove->SetMinSize(ConvertDialogToPixels(wxSize(18, 14)));
    // Nothing is selected yet; OnSelectionChanged enables it once a control is.
    m_remove->Enable(false);
    row->Add(m_remove, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    const int readoutIds[4] = {IDC_X, IDC_Y, IDC_W, IDC_H};
    const char* readoutTexts[4] = {"X: ", "Y: ", "W: ", "H: "};
    for (int i = 0; i < 4; ++i) {
        // The fixed width keeps the row from shifting as the numbers change during a drag.
        m_readout[i] = new wxStaticText(this, readoutIds[i], readoutTexts[i], wxDefaultPosition,
                                        ConvertDialogToPixels(wxSize(28, -1)), wxST_NO_AUTORESIZE);
        m_readout[i]->Enable(false);
        row->Add(m_readout[i], 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, small);
    }
    group->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, small);
    top->Add(group, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    top->Add(LanguageRow(), 0, wxEXPAND | wxALL, gap);
    SetSizer(top);

    m_insert->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowInsertMenu(); });
    m_edit->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (m_editor) m_editor->EditSelectedProperties();
    });
    m_remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (m_editor) m_editor->DeleteSelected();
    });
    m_list->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnListChoice(); });
    // The menu id is turned back into a command first. Commands outside the insert range are
    // skipped so that other handlers can still get them.
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        if (!RunInsertCommand(CommandOfItemId(e.GetId()))) e.Skip();
    });
    // The message carries the control's address as a plain number, which LiveControl checks before
    // it is used. A nonzero second parameter says that the set of controls changed and the list
    // must be refilled.
    BindWindowMessage(this, CScreenEditorWnd::kMsgSelectionChanged, [this](CWindowMessageEvent& e) {
        OnSelectionChanged(LiveControl(e.GetWParam()), e.GetLParam() != 0);
    });
    // A move changes neither the selection nor the names, so only the readouts are refreshed.
    BindWindowMessage(this, CScreenEditorWnd::kMsgControlMoved, [this](CWindowMessageEvent& e) {
        if (CKLNCtrlBase* c = LiveControl(e.GetWParam())) ShowReadout(c);
    });
    BindWindowMessage(this, CScreenEditorWnd::kMsgDialogClosed, [this](CWindowMessageEvent&) {
        // The dialog's own language combo may have chosen another language.
        if (m_language) m_language->SelectCurrentLanguage();
    });
    FillControlList();
}

CImageButton* CScreenPropsCustom::GetButton(int id) const {
    switch (id) {
    case IDC_INSERT: return m_insert;
    case IDC_EDIT: return m_edit;
    case IDC_REMOVE: return m_remove;
    default: return nullptr;
    }
}

wxStaticText* CScreenPropsCustom::GetReadout(int id) const {
    for (wxStaticText* s : m_readout)
        if (s && s->GetId() == id) return s;
    return nullptr;
}

// The caller owns the menu. The conversion is needed because wxWidgets expects ids below 32767,
// and commands such as 43106 lie above that.
std::unique_ptr<wxMenu> CScreenPropsCustom::MakeInsertMenu() {
    auto menu = std::make_unique<wxMenu>();
    for (const MenuItem& item : kInsertMenu) menu->Append(ItemIdOfCommand(item.command), item.text);
    return menu;
}

// Only tells the editor which kind to insert; no control is added here. The result says whether
// the command is in range, not whether anything happened: 43113 gives true even without an editor,
// 43114 gives false.
bool CScreenPropsCustom::RunInsertCommand(int32_t command) {
    if (command < kFirstInsertCommand || command > kLastInsertCommand) return false;
    if (m_editor) m_editor->SetInsertType(InsertCommandKindName(command));
    return true;
}

// PopupMenu returns only after the menu is closed, so the local pointer keeps it alive long
// enough. It opens at the button's upper right corner.
void CScreenPropsCustom::ShowInsertMenu() {
    if (!m_insert) return;
    std::unique_ptr<wxMenu> menu = MakeInsertMenu();
    const wxRect r = m_insert->GetRect();
    PopupMenu(menu.get(), wxPoint(r.GetRight(), r.GetTop()));
}

// Compares addresses as numbers and never dereferences the value, so a message about a control
// that has since been deleted yields null instead of a dangling pointer.
CKLNCtrlBase* CScreenPropsCustom::LiveControl(uintptr_t value) const {
    if (!value || !m_custom) return nullptr;
    for (const auto& c : m_custom->Controls)
        if (reinterpret_cast<uintptr_t>(c.get()) == value) return c.get();
    return nullptr;
}

// Clearing loses the selection, so the list ends on entry 0 and the caller selects the current
// control again. SetSelection sends no choice event, so this does not run OnListChoice.
void CScreenPropsCustom::FillControlList() {
    if (!m_list) return;
    m_list->Freeze();
    m_list->Clear();
    if (m_editor) {
        const std::vector<std::string> entries = ControlListEntries(m_editor->ListControls());
        for (const std::string& e : entries) m_list->Append(wxString::FromUTF8(e));
    } else {
        m_list->Append("<Select a control>");
    }
    m_list->SetSelection(0);
    m_list->Thaw();
}

// Without a control a null rectangle is passed on, which is how MakeControlReadout learns that
// there is nothing to measure.
void CScreenPropsCustom::ShowReadout(const CKLNCtrlBase* control) {
    QVRect r;
    if (control) r = control->GetRect();
    const ControlReadout readout = MakeControlReadout(control ? &r : nullptr);
    SetIfChanged(m_readout[0], readout.x, readout.enabled);
    SetIfChanged(m_readout[1], readout.y, readout.enabled);
    SetIfChanged(m_readout[2], readout.w, readout.enabled);
    SetIfChanged(m_readout[3], readout.h, readout.enabled);
}

// The refill must come before the search, or a control that was just added would not be found by
// name. The match is case-sensitive, and a name missing from the list falls back to entry 0.
void CScreenPropsCustom::OnSelectionChanged(CKLNCtrlBase* control, bool listChanged) {
    if (m_remove) m_remove->Enable(control != nullptr);
    if (listChanged) FillControlList();
    if (control) {
        const int at = m_list->FindString(wxString::FromUTF8(control->GetScriptConstantName()), true);
        m_list->SetSelection(at == wxNOT_FOUND ? 0 : at);
    } else {
        m_list->SetSelection(0);
    }
    ShowReadout(control);
}

void CScreenPropsCustom::OnListChoice() {
    if (!m_editor) return;
    const int at = m_list->GetSelection();
    if (at == wxNOT_FOUND) return;
    // Entry 0 stands for no control: the editor drops its selection, and the row is reset right
    // here with the list left as it is.
    if (at == 0) {
        m_editor->DeselectAll();
        OnSelectionChanged(nullptr, false);
        return;
    }
    // The control's own notice selects its entry again.
    if (m_editor->SelectControlByName(m_list->GetString(static_cast<unsigned>(at)).utf8_string()))
        m_list->SetSelection(0);
}

// There are no fields to fill, because the editor works on the screen itself.
void CScreenPropsCustom::LoadPage() {}

// Rebuilds the control constants so that they match the controls after inserts, removals and
// renames. It always succeeds, so this page never holds the user back.
bool CScreenPropsCustom::SavePage(wxWindow**) {
    if (m_custom) m_custom->LoadControlIdConstants();
    return true;
}

// Language and screen size may have changed while another page was active, so both are taken anew.
// Each dimension falls back on its own: a stored width of 640 with a height of 0 gives 640 by 362.
void CScreenPropsCustom::OnSetActive() {
    if (!m_custom || !m_editor) return;
    if (m_language) m_language->SelectCurrentLanguage();
    m_editor->RefreshLanguage();
    const int32_t w = m_custom->StyleData.ScreenW > 0 ? m_custom->StyleData.ScreenW : kDefaultWidth;
    const int32_t h = m_custom->StyleData.ScreenH > 0 ? m_custom->StyleData.ScreenH : kDefaultHeight;
    m_editor->SetScreenSize(w, h);
}

// The texts live in the editor, so it has to reread them for the newly chosen language.
void CScreenPropsCustom::OnLanguageChanged() {
    LoadPage();
    if (m_editor) m_editor->RefreshLanguage();
}
