#pragma once
// The page of one version tab: the file list view of that version. The
// frame and the tabs reach it only through these calls; this page shows no
// rows yet.

#include <wx/panel.h>

#include <cstdint>
#include <string>

class CDesignView : public wxPanel {
public:
    explicit CDesignView(wxWindow* parent);

    const std::string& GetVersionName() const { return m_versionName; }
    void SetVersionName(const std::string& name) { m_versionName = name; }
    // Fills the view for its version.
    virtual void InitializeView() { ++m_initCount; }
    // Rebuilds the rows; refreshAll re-reads every entry too.
    virtual void ReloadList(bool refreshAll) { ++m_reloadCount; if (refreshAll) ++m_refreshCount; }
    // Re-reads every entry from disk.
    virtual void RefreshAllItems() { ++m_refreshCount; }
    // Redraws every row.
    virtual void RedrawAllItems() { Refresh(); }
    virtual uint32_t GetRowCount() const { return 0; }
    // The selected rows and their total size.
    virtual void GetSelectionStats(uint32_t& selected, uint64_t& selectedSize) const {
        selected = 0;
        selectedSize = 0;
    }

    // What the calls did, for the frame's tests.
    int32_t m_initCount = 0;
    int32_t m_reloadCount = 0;
    int32_t m_refreshCount = 0;

private:
    std::string m_versionName;
};
