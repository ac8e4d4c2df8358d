/*
 * Declares a warning dialog that takes its caption, message and items from public fields, to be
 * filled after construction and before it is shown, since they are read during initialisation.
 */
#pragma once
// A resizable warning with a list of items, one a line.

#include "controls/ui/QVDialog.h"

#include <string>
#include <vector>

class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;

class CWarningListDlg : public CQVDialog {
public:
    enum { IDD = 1435, IDC_MESSAGE = 1083, IDC_ICON = 1474, IDC_LIST = 1004 };

    explicit CWarningListDlg(wxWindow* parent = nullptr);

    std::string m_strCaption;
    std::string m_strMessage;
    std::vector<std::string> m_items;

    wxTextCtrl* GetListControl() const { return m_list; }
    wxStaticText* GetMessageControl() const { return m_message; }

protected:
    void OnInitDialog() override;

private:
    // Child windows of the dialog, which destroys them with itself.
    wxStaticBitmap* m_icon;
    wxStaticText* m_message;
    wxTextCtrl* m_list;
};
