#pragma once
// "New Theme Name": asks for the name of a new theme. OK refuses a name
// already taken in the program's or the all-users theme folder and a name
// with a character that a folder name cannot hold; the dialog then stays
// open on the name.

#include "controls/ui/QVDialog.h"

#include <string>

class wxTextCtrl;

class CNewThemeNameDlg : public CQVDialog {
public:
    enum { IDD = 217, IDC_NAME = 1523 };

    // The theme folders without trailing backslashes.
    CNewThemeNameDlg(wxWindow* parent, std::string programThemeFolder, std::string allUsersThemeFolder);

    // The name: empty at the start, the accepted one after OK.
    std::string Name;
    wxTextCtrl* GetNameEdit() const { return m_edit; }
    // OK's check; false keeps the dialog open.
    bool CheckOK();

protected:
    void OnInitDialog() override;

private:
    std::string m_programFolder;
    std::string m_allUsersFolder;
    wxTextCtrl* m_edit = nullptr;
};
