/*
 * Puts one unknown word to the user and turns the button pressed into a decision, and separately
 * underlines unknown words in a text control. The dialog records its answer in m_decision before
 * it closes, and the corrector function reads it after ShowModal returns. The edit creates its
 * checker state on the first Attach, marks words again through a deferred call after text changes,
 * and lends a corrector to the checker only while CheckSpelling runs.
 */
#include "controls/ui/SpellCheckDialog.h"

#include "controls/ui/UiHelpers.h"
#include "platform/Services.h"
#include "document/SpellPreferencesStore.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace pf = qv::platform;

namespace {

const char kNotAvailable[] =
    "Spell Checker not available.  Please install DCOM95 (v1.3) on Windows 95, DCOM98 (v1.3) on Windows 98, or "
    "the latest Windows NT service pack on Windows NT 4.0.";

// Character position of a byte offset in UTF-8 text.
long CharsOf(const std::string& text, size_t bytes) {
    // The engine counts UTF-8 bytes, the control counts characters. In "é ab" the word ab has
    // offset 3 and length 2, which becomes the range 2 to 4. Offsets must fall on character
    // boundaries, because a slice that ends inside a character does not decode.
    return static_cast<long>(wxString::FromUTF8(text.data(), std::min(bytes, text.size())).length());
}

} // namespace

// ---------------------------------------------------------------- dialog

CSpellCheckDialog::CSpellCheckDialog(wxWindow* parent, const SpellQuery& query)
    : CQVDialog(parent, IDD, "Check Spelling", false), m_query(query) {
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(this, wxID_ANY, "Not in dictionary:"), 0, wxBOTTOM, 2);
    m_word = new wxStaticText(this, IDC_WORD, ToWx(query.word));
    m_word->SetFont(m_word->GetFont().Bold());
    left->Add(m_word, 0, wxBOTTOM, 8);
    left->Add(new wxStaticText(this, wxID_ANY, "Change &to:"), 0, wxBOTTOM, 2);
    m_changeTo = new wxTextCtrl(this, IDC_CHANGE_TO, ToWx(query.word));
    left->Add(m_changeTo, 0, wxEXPAND | wxBOTTOM, 8);
    left->Add(new wxStaticText(this, wxID_ANY, "Suggestio&ns:"), 0, wxBOTTOM, 2);
    m_suggestions = new wxListBox(this, IDC_SUGGESTIONS, wxDefaultPosition, wxSize(220, 120));
    left->Add(m_suggestions, 1, wxEXPAND);
    top->Add(left, 1, wxEXPAND | wxALL, 10);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    const std::pair<int, const char*> labels[] = {
        {IDC_IGNORE, "&Ignore"},       {IDC_IGNORE_ALL, "I&gnore All"}, {IDC_CHANGE, "&Change"},
        {IDC_CHANGE_ALL, "Change A&ll"}, {IDC_ADD, "&Add"},             {IDC_SUGGEST, "&Suggest"},
        {wxID_CANCEL, "Cancel"},
    };
    for (const auto& [id, label] : labels) {
        auto* b = new wxButton(this, id, label);
        buttons->Add(b, 0, wxEXPAND | wxBOTTOM, 4);
        b->Bind(wxEVT_BUTTON, &CSpellCheckDialog::OnButton, this);
    }
    top->Add(buttons, 0, wxTOP | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    SetEscapeId(wxID_CANCEL);
    m_suggestions->Bind(wxEVT_LISTBOX, &CSpellCheckDialog::OnSuggestion, this);
    // A double click copies the entry into the edit first and then answers Change with it, so the
    // decision reads the text just chosen.
    m_suggestions->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent& e) {
        OnSuggestion(e);
        m_decision = {SpellAction::Change, FromWx(m_changeTo->GetValue())};
        Finish(IDC_CHANGE);
    });
    // Filling the list also replaces the word in the edit with the first suggestion; without
    // alwaysSuggest both wait for the Suggest button.
    if (query.alwaysSuggest) FillSuggestions();
    FindWindow(IDC_CHANGE)->SetFocus();
}

void CSpellCheckDialog::FillSuggestions() {
    m_suggestions->Clear();
    for (const std::string& s : m_query.suggestions) m_suggestions->Append(ToWx(s));
    if (!m_query.suggestions.empty()) {
        m_suggestions->SetSelection(0);
        m_changeTo->SetValue(ToWx(m_query.suggestions[0]));
    }
}

void CSpellCheckDialog::OnSuggestion(wxCommandEvent&) {
    const int i = m_suggestions->GetSelection();
    if (i != wxNOT_FOUND) m_changeTo->SetValue(m_suggestions->GetString(static_cast<unsigned>(i)));
}

void CSpellCheckDialog::OnButton(wxCommandEvent& e) {
    const std::string to = FromWx(m_changeTo->GetValue());
    switch (e.GetId()) {
    case IDC_IGNORE: m_decision = {SpellAction::Ignore, ""}; break;
    case IDC_IGNORE_ALL: m_decision = {SpellAction::IgnoreAll, ""}; break;
    case IDC_CHANGE: m_decision = {SpellAction::Change, to}; break;
    case IDC_CHANGE_ALL: m_decision = {SpellAction::ChangeAll, to}; break;
    case IDC_ADD: m_decision = {SpellAction::Add, ""}; break;
    // Suggest returns without touching m_decision, so the dialog stays open; the other buttons go
    // on to Finish.
    case IDC_SUGGEST: FillSuggestions(); return;
    default: m_decision = {SpellAction::Cancel, ""}; break;
    }
    Finish(e.GetId());
}

void CSpellCheckDialog::Finish(int id) {
    // EndModal is valid only while ShowModal is running, so a dialog shown otherwise just records
    // the code.
    if (IsModal()) EndModal(id);
    else SetReturnCode(id);
}

SpellCorrector MakeSpellCheckDialogCorrector(wxWindow* parent) {
    // The lambda keeps the raw parent pointer, so the window must outlive the corrector.
    return [parent](const SpellQuery& q) {
        CSpellCheckDialog dlg(parent, q);
        dlg.ShowModal();
        return dlg.GetDecision();
    };
}

// ---------------------------------------------------------------- typing edit

CSpellCheckEdit::CSpellCheckEdit() = default;

CSpellCheckEdit::~CSpellCheckEdit() {
    // Stores only while the control is still alive. If the control went first, OnDestroyControl
    // has already stored and cleared m_control, and this does not repeat it.
    if (m_spell && m_control) m_spell->StoreAll(false);
}

void CSpellCheckEdit::Attach(wxTextCtrl* control) {
    // Attaching the same control again must stop here, or each handler below would be bound twice.
    if (!control || m_control == control) return;
    m_control = control;
    if (!m_spell) {
        // The store and the factory are used only when the state is first created, so setting them
        // later has no effect on it. m_ownStore is declared before m_spell and therefore outlives
        // the state built on it.
        if (!m_store) {
            m_ownStore = MakeSpellSettingsStore();
            m_store = m_ownStore.get();
        }
        m_spell = std::make_unique<CSpellCheckState>(*m_store, m_factory);
        m_spell->AttachSpellChecker();
    }
    control->Bind(wxEVT_TEXT, &CSpellCheckEdit::OnText, this);
    control->Bind(wxEVT_KEY_DOWN, &CSpellCheckEdit::OnKeyDown, this);
    control->Bind(wxEVT_DESTROY, &CSpellCheckEdit::OnDestroyControl, this);
    MarkUnknownWords();
}

void CSpellCheckEdit::OnDestroyControl(wxWindowDestroyEvent& e) {
    e.Skip();
    // Destroy events also climb up from child windows, so only the one for the attached control
    // itself counts.
    if (e.GetWindow() != m_control) return;
    if (m_spell) m_spell->StoreAll(false);
    m_control = nullptr;
}

void CSpellCheckEdit::OnKeyDown(wxKeyEvent& e) {
    if (m_control && e.ControlDown() && e.GetKeyCode() == 'A') {
        m_control->SelectAll();
        m_control->ShowPosition(m_control->GetLastPosition());
    }
    e.Skip();
}

void CSpellCheckEdit::OnText(wxCommandEvent& e) {
    e.Skip();
    // One queued pass serves a whole burst of changes, because it reads the full text when it
    // runs.
    if (m_markPending) return;
    m_markPending = true;
    // After the change is in the control; the weak reference keeps a
    // destroyed edit from being reached.
    wxWeakRef<wxEvtHandler> self(this);
    CallAfter([self] {
        if (auto* edit = dynamic_cast<CSpellCheckEdit*>(self.get())) {
            edit->m_markPending = false;
            edit->MarkUnknownWords();
        }
    });
}

void CSpellCheckEdit::MarkUnknownWords() {
    // Cleared before the early returns, so GetMarkedRanges is empty when checking is off instead
    // of describing an earlier text.
    m_marked.clear();
    if (!m_control || !m_spell || !m_spell->spellChecking || !m_spell->binding) return;
    CSpellEngine* engine = m_spell->binding->Engine();
    if (!engine) return;
    const std::string text = FromWx(m_control->GetValue());
    const long last = m_control->GetLastPosition();
    wxTextAttr plain;
    plain.SetFontUnderlined(false);
    // Old underlines are removed over the whole text first; otherwise a word that has since been
    // corrected would keep its line.
    m_control->SetStyle(0, last, plain);
    wxTextAttr marked;
    marked.SetFontUnderlined(wxTEXT_ATTR_UNDERLINE_SPECIAL, *wxRED);
    for (const auto& [offset, length] : engine->FindUnknownWords(text)) {
        const long from = CharsOf(text, offset), to = CharsOf(text, offset + length);
        m_control->SetStyle(from, to, marked);
        m_marked.emplace_back(from, to);
    }
}

void CSpellCheckEdit::CheckSpelling() {
    if (!m_control) return;
    if (!m_spell || !m_spell->spellChecking) {
        pf::ShowPrompt(kNotAvailable, "Spell Checker not Available", pf::PromptButtons::Ok, pf::PromptIcon::Warning);
        return;
    }
    // A corrector set by the owner takes the place of the dialog.
    m_spell->binding->SetCorrector(m_corrector ? m_corrector : MakeSpellCheckDialogCorrector(m_control));
    std::string text = GetControlText(m_control);
    // The check works on a copy of the text, and the control is rewritten only when
    // OnCheckSpelling returns true.
    if (m_spell->OnCheckSpelling(text)) SetControlText(m_control, text);
    // Dropping the corrector here also drops the control pointer captured in it, so the checker
    // does not hold it after the control is destroyed.
    m_spell->binding->SetCorrector({});
    MarkUnknownWords();
}
