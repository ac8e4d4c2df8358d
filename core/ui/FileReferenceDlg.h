#pragma once
// Asks whether file properties or folder-reference properties are edited.

#include "controls/ui/QVDialog.h"

#include <cstdint>

class wxRadioButton;

class CFileReferenceDlg : public CQVDialog {
public:
    enum { IDD = 283, IDC_ICON = 1474, IDC_FILE = 1925, IDC_FOLDER = 1926 };

    explicit CFileReferenceDlg(wxWindow* parent = nullptr);

    // 0 file properties, 1 folder-reference properties.
    int32_t m_nSelection = 0;

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

protected:
    void OnInitDialog() override;

private:
    wxRadioButton* m_file;
    wxRadioButton* m_folder;
};
