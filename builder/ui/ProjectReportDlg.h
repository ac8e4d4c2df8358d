#pragma once
// The Generate Project Report dialog: where the report goes, what it holds
// (the options tree, whose states persist in the settings store) and
// whether it opens afterwards; and the Project Report command around it.

#include "builder/ReportOptions.h"
#include "controls/ui/CheckTreeCtrl.h"
#include "controls/ui/QVDialog.h"

#include <string>

class CDesignDoc;
class CImageButton;
class CSettingsStore;
class wxCheckBox;
class wxTextCtrl;

// The options tree's rules on the check-tree model: item handle n is the
// options item n - 1.
class CReportOptionsCheckTree : public CTriStateCheckTree {
public:
    // The eleven items with their stored states; items 1, 2 and 10
    // expanded.
    explicit CReportOptionsCheckTree(const CSettingsStore& store);

    // A click or the space bar changed the item: the options' propagation.
    void OnCheckStateChanged(TreeItem item) override;
    // The space bar on the selected item; false without one.
    bool ToggleSelected();

    static TreeItem HandleOf(int item) { return static_cast<TreeItem>(item + 1); }
    // The options with the tree's states.
    const CReportOptionsTree& Options();

private:
    void ShowOptionStates();
    CReportOptionsTree m_options;
};

class CReportOptionsTreeWnd : public CTriStateCheckTreeWnd {
public:
    static constexpr int kControlId = 1862;
    CReportOptionsTreeWnd(wxWindow* parent, const CSettingsStore& store, const wxSize& size = wxDefaultSize);

    CReportOptionsCheckTree& OptionsModel() { return static_cast<CReportOptionsCheckTree&>(Model()); }

protected:
    bool OnSpaceKey() override;
};

class CProjectReportDlg : public CQVDialog {
public:
    static constexpr int IDD = 199;
    static constexpr int IDC_PATH = 1444;
    static constexpr int IDC_BROWSE = 1018;
    static constexpr int IDC_DISPLAY = 1290;
    static constexpr int IDC_LINE = 1857;
    static constexpr int kSmallIcon = 192;

    CProjectReportDlg(wxWindow* parent, CDesignDoc* document, CSettingsStore& store);

    // Store the controls, ask for a file, load them.
    void OnBrowse();
    // The checks; true when the dialog may end with OK (the folder and the
    // tree's states are then stored).
    bool CheckOK();
    void CollectOptions();
    void SaveOptions();

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    std::string m_reportPath;
    int32_t m_display = 1;
    ReportOptions m_options;

    wxTextCtrl* GetPathField() const { return m_path; }
    CReportOptionsTreeWnd* GetTree() const { return m_tree; }
    CImageButton* GetBrowseButton() const { return m_browse; }

protected:
    void OnInitDialog() override;

private:
    CDesignDoc* m_doc;
    CSettingsStore& m_store;
    wxTextCtrl* m_path = nullptr;
    CImageButton* m_browse = nullptr;
    CReportOptionsTreeWnd* m_tree = nullptr;
    wxCheckBox* m_displayBox = nullptr;
};

// The Project Report command: the dialog, then the report written and,
// when asked, opened. True when a report was written.
bool RunProjectReportCommand(wxWindow* parent, CDesignDoc& document);
