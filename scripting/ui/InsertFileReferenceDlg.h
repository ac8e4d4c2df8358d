#pragma once
// Picks the path at which a file of the patch is found on the end user's
// machine: a destination of the current version's files, or a primer file
// in the patch's temporary folder. Add File puts a new file into the
// current version or the primer files and selects it.
#include "controls/ui/QVDialog.h"

#include <cstdint>
#include <string>
#include <vector>

class wxListBox;
class wxRadioButton;
class wxTextCtrl;
class CDesignDoc;

class CInsertFileReferenceDlg : public CQVDialog {
public:
    enum {
        IDD = 273,
        IDC_CURRENT_VERSION = 1871,
        IDC_PRIMER_FILES = 1873,
        IDC_LIST = 1028,
        IDC_FILTER = 1894,
        IDC_REFRESH = 1018,
        IDC_ADD_FILE = 1328,
    };
    static constexpr const char* kAlreadyExists = "Failed to add file to project. The file already exists.";

    explicit CInsertFileReferenceDlg(wxWindow* parent);

    std::string Filter = "*.*";
    int32_t Source = 0;
    std::string Result;
    std::string AddFileFilter = "All Files (*.*)|*.*||";
    std::string AddFileDefault = "*.*";
    int32_t AllowCurrentVersion = 1;
    int32_t AllowPrimerFiles = 1;

    // The texts the list shows, in order.
    std::vector<std::string> GetListedReferences() const;
    // Reads the controls and fills the list again.
    void FillList();
    // What OK (and a double click) does; false when the dialog stays open.
    bool TryOk();
    // What Add File does.
    void AddFile();

    wxListBox* GetList() const { return m_list; }

protected:
    void OnInitDialog() override;

private:
    void ReadControls();
    void WriteControls();
    std::vector<std::string> Candidates() const;
    void SelectText(const std::string& text);

    wxRadioButton* m_current = nullptr;
    wxRadioButton* m_primer = nullptr;
    wxListBox* m_list = nullptr;
    wxTextCtrl* m_filter = nullptr;
};
