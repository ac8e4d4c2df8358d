#pragma once
// The main window's client: one tab per version of the project, each
// holding that version's file list view. A tab is linked to its version
// only by its label.

#include "shell/FrameCommands.h"

#include <wx/aui/auibook.h>

#include <functional>
#include <string>
#include <vector>

class CDesignDoc;
class CDesignView;
class CPatchVersion;
class wxImageList;
class wxMenu;

class CMainTabbedView : public wxAuiNotebook, public IVersionTabs {
public:
    // smallFileImages: the file icons of the versions' views.
    CMainTabbedView(wxWindow* parent, CDesignDoc* document, wxImageList* smallFileImages = nullptr);
    ~CMainTabbedView() override;

    // Asks for a name (the version name dialog) and adds the version and
    // its tab.
    void AddVersion();
    CDesignView* AddVersionTab(CPatchVersion* version);
    bool RemoveVersion(const std::string& name) override;
    bool RenameVersion(const std::string& oldName, const std::string& newName) override;
    bool DuplicateVersion(const std::string& name) override;
    void DeleteAllTabs();
    int32_t FindTab(const std::string& name) const;
    int32_t GetTabCount() const override { return static_cast<int32_t>(GetPageCount()); }
    int32_t GetCurSel() const { return GetSelection(); }
    std::string GetCurrentVersionName() const override;
    CDesignView* GetActiveDesignView() const;
    CDesignView* GetDesignView(int32_t index) const;
    std::vector<CDesignView*> GetDesignViews() const;
    bool IsNewestVersionTab(int32_t index) const;
    // Redraws every view's rows (the document announced a change).
    void OnUpdate();
    // Every view reads the column files again, builds its columns and
    // reloads its rows from disk (after the Columns sheet).
    void RebuildAllColumns();
    // Every view reads the column files again and takes the widths on the
    // columns it has (after one view's layout changed).
    void ApplyColumnLayoutToAll();
    // Makes the tab current and activates its view.
    void SelectTab(int32_t index);
    void DetachDocument() { m_doc = nullptr; }

    // The tab menu at a tab ("VERSIONS_TABS"); the frame owns its commands.
    void ShowTabMenu(int32_t index);
    static wxMenu* BuildTabMenu();
    // Rename by double click at a point in the view's client coordinates.
    void OnTabDoubleClick(const wxPoint& clientPoint);
    // The tab under a point in client coordinates, or -1.
    int32_t TabAt(const wxPoint& clientPoint) const;

    // Asks for a version name: the dialog services' version name dialog
    // unless tests set their own.
    std::function<bool(std::string& name)> m_askVersionName;
    // Shows a menu at the pointer; tests set their own.
    std::function<void(wxMenu& menu)> m_popupMenu;

private:
    bool AskVersionName(std::string& name);
    void BindTabControls();
    void OnTabRightUp(wxAuiNotebookEvent& event);
    void OnTabControlDoubleClick(wxMouseEvent& event);

    CDesignDoc* m_doc;
    wxImageList* m_smallFileImages;
    std::vector<wxWindow*> m_boundTabControls;
};
