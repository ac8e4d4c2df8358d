#pragma once
// The spell-checking windows: the dialog that answers the checker about one
// unknown word (the word, its suggestions, Change, Change All, Ignore,
// Ignore All, Add, Cancel), and the edit that underlines unknown words as
// the user types.

#include "controls/SpellCheckState.h"
#include "controls/ui/QVDialog.h"

#include <wx/event.h>

#include <memory>

class wxListBox;
class wxStaticText;
class wxTextCtrl;

class CSpellCheckDialog : public CQVDialog {
public:
    enum {
        IDD = 1300,
        IDC_WORD = 1301,
        IDC_CHANGE_TO = 1302,
        IDC_SUGGESTIONS = 1303,
        IDC_IGNORE = 1304,
        IDC_IGNORE_ALL = 1305,
        IDC_CHANGE = 1306,
        IDC_CHANGE_ALL = 1307,
        IDC_ADD = 1308,
        IDC_SUGGEST = 1309,
    };

    CSpellCheckDialog(wxWindow* parent, const SpellQuery& query);

    // What the dialog answered (Cancel unless a button said otherwise).
    SpellDecision GetDecision() const { return m_decision; }

    wxStaticText* GetWordControl() const { return m_word; }
    wxTextCtrl* GetChangeToControl() const { return m_changeTo; }
    wxListBox* GetSuggestionList() const { return m_suggestions; }

private:
    void OnButton(wxCommandEvent& e);
    void OnSuggestion(wxCommandEvent& e);
    void FillSuggestions();
    void Finish(int id);

    SpellQuery m_query;
    SpellDecision m_decision{SpellAction::Cancel, ""};
    wxStaticText* m_word = nullptr;
    wxTextCtrl* m_changeTo = nullptr;
    wxListBox* m_suggestions = nullptr;
};

// A corrector that shows the dialog for each unknown word.
SpellCorrector MakeSpellCheckDialogCorrector(wxWindow* parent);

// The multi-line edit that checks as the user types: unknown words are
// underlined in red a moment after each change.
class CSpellCheckEdit : public wxEvtHandler {
public:
    CSpellCheckEdit();
    ~CSpellCheckEdit() override;

    // Before Attach; the user's preferences and the engine unless set.
    void SetSpellSettingsStore(ISpellSettingsStore* store) { m_store = store; }
    void SetSpellLibraryFactory(CSpellCheckState::LibraryFactory factory) { m_factory = std::move(factory); }
    void SetSpellCorrector(SpellCorrector corrector) { m_corrector = std::move(corrector); }

    // Attaches to a rich multi-line text control and opens the checker.
    void Attach(wxTextCtrl* control);
    wxTextCtrl* GetControl() const { return m_control; }
    CSpellCheckState* GetSpellState() { return m_spell.get(); }

    // Underlines the unknown words now; the ranges underlined, as character
    // positions of the control.
    void MarkUnknownWords();
    const std::vector<std::pair<long, long>>& GetMarkedRanges() const { return m_marked; }
    // Checks the whole text with the dialog; a message when the checker is
    // not available.
    void CheckSpelling();

private:
    void OnText(wxCommandEvent& e);
    void OnKeyDown(wxKeyEvent& e);
    void OnDestroyControl(wxWindowDestroyEvent& e);

    std::unique_ptr<ISpellSettingsStore> m_ownStore;
    ISpellSettingsStore* m_store = nullptr;
    CSpellCheckState::LibraryFactory m_factory;
    std::unique_ptr<CSpellCheckState> m_spell;
    SpellCorrector m_corrector;
    wxTextCtrl* m_control = nullptr;
    std::vector<std::pair<long, long>> m_marked;
    bool m_markPending = false;
};
