#pragma once
// What the screen pages and the item dialogs share: text edits with their
// context menus, the "&Language:" row with the language combo box, the
// integer prompts, and a page base that reloads itself when a language is
// chosen, saves itself when the list drops down, fills itself on every
// activation and saves itself when left.

#include "controls/ui/QVPage.h"

#include <memory>
#include <string>
#include <vector>

class CContextMenuEdit;
class CDesignDoc;
class CKLNLanguageMap;
class CKLNScreenBase;
class CLanguageComboBox;
class wxSizer;
class wxTextCtrl;
class wxWindow;

// The text edits of one window, each with its context menu.
class CScreenTextEdits {
public:
    CScreenTextEdits();
    ~CScreenTextEdits();
    wxTextCtrl* Add(wxWindow* parent, int id, bool multiLine, int minWidth = -1, int minHeight = -1);

private:
    std::vector<std::unique_ptr<CContextMenuEdit>> m_menus;
};

// "&Language:" and the combo, right-aligned; the combo's parent is window.
wxSizer* MakeLanguageRow(wxWindow* window, CDesignDoc* doc, CLanguageComboBox** combo);

// The framework's prompt for a refused integer field.
void ShowFieldPrompt(const std::string& problem);

class CScreenPageBase : public CQVPage {
public:
    CScreenPageBase(wxWindow* parent, int id, CKLNScreenBase* screen, CDesignDoc* doc, std::string helpTopic);

    CKLNScreenBase* GetScreen() const { return m_screen; }
    CLanguageComboBox* GetLanguageCombo() const { return m_language; }

    // Screen to page in the language chosen.
    virtual void LoadPage() = 0;
    // Page to screen; false with *field the refused field.
    virtual bool SavePage(wxWindow** field) = 0;
    // Saves; a refused field takes the focus. False when refused.
    bool SaveNow();
    // The combo's list drops down: the texts go into the language still
    // shown. A language was chosen: the page shows it.
    virtual void OnLanguageDropDown() { SaveNow(); }
    virtual void OnLanguageChanged() { LoadPage(); }

    void OnFillPage() override;
    bool OnValidatePage(wxWindow** field) override;

protected:
    // The chosen language (copied into the document's current one), or none.
    const CKLNLanguageMap* ChosenLanguage();
    wxSizer* LanguageRow();

    CKLNScreenBase* m_screen;
    CDesignDoc* m_doc;
    CLanguageComboBox* m_language = nullptr;
    bool m_filled = false;
    CScreenTextEdits m_edits;
};
