#pragma once
// Question dialogs with a "Don't ask me again" check: CTipDialog answers
// like a Yes/No/Cancel message box (6, 7, 2), CYesNoTipDialog answers 1 or
// 0 under a caption of its own. Closing with Yes or No keeps the check's
// state; Cancel, Escape and the close box leave the field as it was.

#include <wx/dialog.h>

#include <string>

class wxCheckBox;
class wxStaticBitmap;
class wxStaticText;

class CTipDialog : public wxDialog {
public:
    enum { IDD = 280, IDC_YES = 1324, IDC_NO = 1325, IDC_CANCEL = 1896, IDC_DONT_ASK = 1316, IDC_TEXT = 1317,
           IDC_ICON = 1474 };

    explicit CTipDialog(wxWindow* parent);
    int ShowModal() override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    int m_bDontAskAgain = 0;
    std::string m_strMessage;
    int m_nResult = 7;

    wxStaticText* GetTextControl() const { return m_text; }

private:
    void Answer(int result, bool ok);
    wxStaticBitmap* m_icon;
    wxStaticText* m_text;
    wxCheckBox* m_check;
};

class CYesNoTipDialog : public wxDialog {
public:
    enum { IDD = 1403, IDC_YES = 1324, IDC_NO = 1325, IDC_DONT_ASK = 1316, IDC_TEXT = 1317, IDC_ICON = 1341 };

    explicit CYesNoTipDialog(wxWindow* parent);
    int ShowModal() override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    int m_bDontAskAgain = 0;
    std::string m_strMessage;
    std::string m_strCaption;
    int m_nResult = 0;

    wxStaticText* GetTextControl() const { return m_text; }

private:
    void Answer(int result);
    wxStaticBitmap* m_icon;
    wxStaticText* m_text;
    wxCheckBox* m_check;
};
