#pragma once
// The read-only window of one file's details: name, folder, size,
// attributes, times and versions.

#include "controls/ui/QVDialog.h"
#include "shell/FileInfo.h"

#include <string>

class wxTextCtrl;

class CFileInfoDlg : public CQVDialog {
public:
    explicit CFileInfoDlg(wxWindow* parent, const FileInfoTexts& texts);

    const FileInfoTexts& Texts() const { return m_texts; }
    // The value shown beside a label ("Name:", "Size:", ...); empty when
    // there is no such row.
    std::string ValueOf(const std::string& label) const;

    // Shows the window of a file; false, with no window, for an empty path
    // or a missing file.
    static bool ShowFor(wxWindow* parent, const std::string& winPath);

private:
    FileInfoTexts m_texts;
    std::vector<std::pair<std::string, wxTextCtrl*>> m_rows;
};
