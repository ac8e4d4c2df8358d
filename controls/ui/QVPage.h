#pragma once
// The base of every page of our sheets and dialogs: filled when shown,
// validated when left (the focus stays on the offending field), told of OK
// and Cancel, and showing its help topic for the Help button and F1.

#include <wx/panel.h>

#include <string>

class CQVPage : public wxPanel {
public:
    CQVPage(wxWindow* parent, int id, std::string helpTopic = {});

    // Fills the controls; the sheet runs it each time the page is shown.
    virtual void OnFillPage() {}
    // False keeps the user on the page; *field is the control to focus.
    virtual bool OnValidatePage(wxWindow** field) {
        (void)field;
        return true;
    }
    virtual void OnPageOK() {}
    virtual void OnPageCancel() {}
    // Asked before the sheet is cancelled (Cancel, Escape, the close box);
    // false refuses, and the sheet stays open.
    virtual bool OnQueryCancel() { return true; }
    // Pages that ask through one shared object give it here, so that the
    // sheet asks once for all of them; nullptr: the page asks for itself.
    virtual const void* GetCancelQueryGroup() const { return nullptr; }
    // Each time the page becomes the sheet's active page, after OnFillPage.
    virtual void OnSetActive() {}
    // A wizard's steps from this page: false keeps the wizard on it. By
    // default each validates the page and goes on.
    virtual bool OnWizardNext() { return LeavePage(); }
    virtual bool OnWizardBack() { return LeavePage(); }
    virtual bool OnWizardFinish() { return LeavePage(); }

    // Runs the validation; false (focus on the field) when it failed.
    bool LeavePage();
    // Shows the page's help topic; false when it has none or it is unknown.
    virtual bool ShowPageHelp();

    const std::string& GetHelpTopic() const { return m_helpTopic; }
    void SetHelpTopic(std::string topic) { m_helpTopic = std::move(topic); }

private:
    std::string m_helpTopic;
};

// Binds the Help button (wxID_HELP) and F1 of a window to a topic callback.
template <typename F>
void BindHelp(wxWindow* window, F showHelp);

// ---- inline ---------------------------------------------------------------------

#include <wx/event.h>

template <typename F>
void BindHelp(wxWindow* window, F showHelp) {
    window->Bind(wxEVT_BUTTON, [showHelp](wxCommandEvent&) { showHelp(); }, wxID_HELP);
    window->Bind(wxEVT_HELP, [showHelp](wxHelpEvent&) { showHelp(); });
    window->Bind(wxEVT_CHAR_HOOK, [showHelp](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_F1 && !e.HasAnyModifiers()) showHelp();
        else e.Skip();
    });
}
