#pragma once
// "Screen Gallery": the templates of the program's and the user's gallery
// that the screen group being edited offers, sorted by name, with the
// chosen one's description and thumbnail. OK returns the chosen template
// files in row order; in single-selection mode only one may be chosen.

#include "controls/ui/QVDialog.h"
#include "designer/ScreenGallery.h"

#include <cstdint>
#include <string>
#include <vector>

class CDesignDoc;
class ScreenPreviewCtrl;
class wxListBox;
class wxStaticText;

class CScreenGalleryDlg : public CQVDialog {
public:
    enum { IDD = 213, IDC_LIST = 1002, IDC_DESCRIPTION = 1278, IDC_PREVIEW = 1069, IDC_HELP = 1016 };
    static constexpr const char* kHelpTopic = "SCREEN_GALLERY";

    CScreenGalleryDlg(wxWindow* parent, CDesignDoc& doc);
    ~CScreenGalleryDlg() override;

    // Set by the caller before the dialog runs.
    int32_t m_nVisibilityMask = kGalleryAll;
    int32_t m_bSingleSelection = 0;
    // The chosen template files, filled by OK.
    std::vector<std::string> m_result;

    wxListBox* GetList() const { return m_list; }
    ScreenPreviewCtrl* GetPreview() const { return m_preview; }
    const std::string& GetDescription() const { return m_description; }
    const std::vector<GalleryEntry>& GetEntries() const { return m_entries; }

    void OnSelChangeScreenList();
    // OK: false (the dialog stays open with its notice) when the selection
    // does not fit.
    bool TryOk();

protected:
    void OnInitDialog() override;

private:
    CDesignDoc& m_doc;
    std::vector<GalleryEntry> m_entries;
    std::string m_description;
    wxListBox* m_list = nullptr;
    wxStaticText* m_descriptionText = nullptr;
    ScreenPreviewCtrl* m_preview = nullptr;
};
