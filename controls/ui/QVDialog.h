#pragma once
// The base of our own dialogs: OnInitDialog runs once before the dialog
// first shows (also when a test answers it), the placement is restored and
// saved under a name when one is set, and Help and F1 show the dialog's help
// topic.

#include <wx/dialog.h>

#include <string>

class CQVDialog : public wxDialog {
public:
    CQVDialog(wxWindow* parent, int id, const std::string& caption, bool resizable);
    ~CQVDialog() override;

    int ShowModal() override;
    bool Show(bool show = true) override;
    // Runs OnInitDialog once.
    void InitDialogOnce();

    virtual std::string GetHelpTopic() const { return m_helpTopic; }
    bool ShowDialogHelp();

protected:
    virtual void OnInitDialog() {}

    std::string m_helpTopic;
    std::string m_placementName;  // empty: the placement is not kept

private:
    bool m_initialised = false;
    bool m_saved = false;
    void SavePlacement();
};
