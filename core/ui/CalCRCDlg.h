#pragma once
// The file tool: one file's CRC-32, MD5 digest or file version, with Browse
// and Copy.

#include "controls/ui/QVDialog.h"
#include "core/FileToolValue.h"

#include <cstdint>
#include <string>

class wxBitmapButton;
class wxButton;
class wxStaticText;
class wxTextCtrl;

class CCalCRCDlg : public CQVDialog {
public:
    enum {
        IDD = 206,
        IDC_FILENAME = 1080,
        IDC_BROWSE = 1018,
        IDC_VALUE_LABEL = 1930,
        IDC_VALUE = 1036,
        IDC_COPY = 1047,
        IDC_LINE = 1857,
        IDC_HELP = 1016,
    };
    static constexpr const char* kPlacementName = "CalCRCDlg";

    explicit CCalCRCDlg(wxWindow* parent = nullptr);

    std::string m_strFileName;  // Windows form
    int32_t m_nMode = 0;        // 0 CRC, 1 MD5, 2 file version

    std::string GetHelpTopic() const override;

    void OnBrowse();
    void OnCopy();

    wxTextCtrl* GetPathControl() const { return m_path; }
    wxTextCtrl* GetValueControl() const { return m_value; }
    wxStaticText* GetValueLabel() const { return m_label; }
    wxButton* GetCopyButton() const { return m_copy; }
    wxButton* GetBrowseButton() const { return m_browse; }

protected:
    void OnInitDialog() override;

private:
    // Computes and shows the value of a file, with the dialog disabled and
    // the wait cursor shown meanwhile.
    void ShowValueOf(const std::string& winPath);
    FileToolMode Mode() const;

    wxTextCtrl* m_path;
    wxTextCtrl* m_value;
    wxStaticText* m_label;
    wxButton* m_browse;
    wxButton* m_copy;
};
