#pragma once
// The main window: menus, toolbars, the Tasks and Output panes, the status
// bar and the version tabs around the project document, whose host it is.
// Its state (placement, panes and toolbars, task groups) lives in
// AppData.ini.

#include "document/DocumentHost.h"
#include "shell/CommandTable.h"
#include "shell/FrameRules.h"
#include "shell/Shortcuts.h"

#include <wx/aui/aui.h>
#include <wx/frame.h>
#include <wx/scrolwin.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CBuildConfig;
class CDesignDoc;
class CDesignView;
class CMainTabbedView;
class COutputLogEdit;
class CWorkingDialog;
class IBuildDocument;
class wxImageList;
class CPatchBuilder;
class wxAuiToolBar;
class wxButton;
class wxChoice;
class wxCollapsiblePane;
class wxMenu;
class wxMenuItem;

// What later windows fill in: the sheets, the wizards and the preview.
struct MainFrameHooks {
    // A sheet opened by its command from a start page; the page to
    // remember. Unset: the command does nothing.
    std::function<int32_t(int32_t command, int32_t startPage)> openSheet;
    std::function<void()> runProjectWizard;
    // The publish wizard on the chosen configuration; true: mark modified.
    std::function<bool(IBuildDocument& document, CBuildConfig& config)> runPublishWizard;
    std::function<bool()> isPreviewSessionRunning;
    // The Build command's builder; unset: the Output pane's.
    std::function<std::unique_ptr<CPatchBuilder>(IBuildDocument*, IOutputLineSink*)> makeBuilder;
};

class CMainFrame : public wxFrame, public IDocumentHost {
public:
    // smallFileImages: the file icons of the design views (none when null).
    explicit CMainFrame(CDesignDoc* document, wxImageList* smallFileImages = nullptr);
    ~CMainFrame() override;

    // ---- The document's host.
    void RefreshViews(bool rebuild, bool reload) override;
    void DeleteAllVersionTabs() override;
    void SetStatusText(const std::string& text) override;
    void AddToRecentFiles(const std::string& path) override;
    void SetAutosaveTimer(int minutes) override { SetAutoSaveTimer(minutes); }
    bool IsPreviewSessionRunning() const override;
    // The read-only details window of our own; false for an empty or
    // missing path.
    bool ShowFileProperties(const std::string& path) override;
    IOutputLineSink* GetOutputPane() override;
    CDesignView* GetActiveDesignView() override;
    std::vector<CDesignView*> GetDesignViews() override;
    std::string GetViewVersionName(const CDesignView* view) const override;
    CDesignViewModel* GetFileListModel(const std::string& version) override;
    void ShowAddingFilesProgress(const std::string& version, bool show) override;

    // ---- The window.
    // The saved placement, or 800 x 600 centred in the work area; then shown.
    void RestoreWindowPlacement();
    void RebuildVersionTabs();
    void ShowWorkingDialog(bool show);
    void SetAutoSaveTimer(int minutes);
    void ApplyThemes();
    void RefreshFilterCombo();
    // Recomputes the status fields from the active view.
    void UpdateStatusFields();
    // Writes placement, panes, toolbars and task groups to the store.
    void SaveFrameState();
    // The end of the session: closes without a question, saving a modified
    // project that has a path.
    void EndSession();

    // ---- Commands.
    void RunCommand(int32_t id);
    CommandState GetCommandState() const;
    CommandUpdate GetCommandUpdate(int32_t id) const;
    void OnBuild();
    void OnStopBuild();
    // The Customize dialog; the shortcuts it leaves are applied and kept.
    void OnCustomize();
    const CShortcutMap& GetShortcuts() const { return m_shortcuts; }
    // Applies and keeps the shortcuts: menu labels and keys.
    void SetShortcuts(const CShortcutMap& shortcuts);
    // The main menu's item of a command; null for none.
    wxMenuItem* GetMenuItem(int32_t id) const;
    void OnTaskItem(int32_t id);
    // The topic's help page; a message when it cannot be shown.
    void ShowHelpTopic(const std::string& topic);
    void TogglePane(int32_t paneId);
    bool IsPaneShown(int32_t paneId) const;
    void ShowPane(int32_t paneId);
    void NewProject(bool runWizard);
    void OpenProject();
    bool OpenProjectFile(const std::string& path);

    CDesignDoc* GetDocument() const { return m_doc; }
    // The document goes before the window: the window forgets it.
    void DetachDocument();
    CMainTabbedView* GetTabbedView() const { return m_tabs; }
    COutputLogEdit* GetOutputLog() const { return m_output; }
    wxAuiManager& GetAuiManager() { return m_aui; }
    wxAuiToolBar* GetToolbar(const std::string& name) const;
    wxChoice* GetFilterCombo() const { return m_filterCombo; }
    CWorkingDialog* GetWorkingDialog() const { return m_working; }
    const wxTimer& GetAutoSaveTimer() const { return m_autosave; }
    const CRecentFileList& GetRecentFiles() const { return m_recent; }
    wxCollapsiblePane* GetTaskGroup(int32_t groupId) const;
    wxButton* GetTaskButton(int32_t itemId) const;
    // The icon in front of a status field's text (1 SIZE, 2 ITEMS).
    wxBitmap GetStatusIcon(int field) const;
    MainFrameHooks& Hooks() { return m_hooks; }
    // The remembered start pages of the six sheets.
    int32_t m_lastPages[6] = {0, 0, 0, 0, 0, 0};
    int32_t m_bDisplay = 1;

    static constexpr int32_t kAutoSaveTimerId = 5;

private:
    void BuildMenus();
    void AppendMenuItems(wxMenu* menu, const std::vector<MenuItemSpec>& items);
    void BuildToolbars();
    void BuildTaskPanel();
    void BuildPanes();
    void LoadLayout();
    void UpdateRecentMenu();
    void UpdateTitle();
    void ApplyShortcuts();
    void OnClose(wxCloseEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnUpdateUi(wxUpdateUIEvent& event);
    void OnIdle(wxIdleEvent& event);
    // Sets m_mapped once the window is mapped on the screen.
    void WatchFirstMap();
    // The window's frame on the screen, decorations included.
    wxRect FrameRect() const;
    // A window manager has framed the window, at the outer size the
    // toolkit asked for.
    bool IsFramedAsAsked() const;
    // The work area of the window's display.
    wxRect WorkArea() const;
    // Makes the window taller, centred in the work area, where the Tasks
    // pane would cut off its last group.
    void GrowForTasksPane();
    void OnTimer(wxTimerEvent& event);
    void OnFilterSelected(wxCommandEvent& event);
    void OpenSheet(int32_t command, int32_t* page);

    CDesignDoc* m_doc;
    wxAuiManager m_aui;
    CMainTabbedView* m_tabs = nullptr;
    COutputLogEdit* m_output = nullptr;
    wxScrolledWindow* m_taskPanel = nullptr;
    std::map<int32_t, wxCollapsiblePane*> m_taskGroups;
    std::map<int32_t, wxButton*> m_taskButtons;
    std::map<std::string, wxAuiToolBar*> m_toolbars;
    wxChoice* m_filterCombo = nullptr;
    CWorkingDialog* m_working = nullptr;
    wxTimer m_autosave;
    wxMenu* m_fileMenu = nullptr;
    // The main menu's command items with their labels before the key.
    struct MenuEntry {
        wxMenuItem* item;
        wxString text;
    };
    std::map<int32_t, MenuEntry> m_menuItems;
    size_t m_recentPosition = 0;
    size_t m_recentShown = 0;
    CRecentFileList m_recent;
    MainFrameHooks m_hooks;
    CShortcutMap m_shortcuts;
    std::string m_defaultLayout;
    std::string m_itemsText, m_sizeText, m_title;
    wxRect m_normalRect;
    // The place the window goes back to once it is mapped, when a window
    // manager put it elsewhere; cleared after that one look.
    std::optional<wxPoint> m_keptPlace;
    bool m_mapped = false;
    // The rectangle the window was shown with, given again once when the
    // window manager framed it otherwise; cleared after that one look.
    std::optional<wxRect> m_askedRect;
    // A first start: the Tasks pane is measured again once the window is
    // framed.
    bool m_fitTasksOnMap = false;
    // Maximise asked for and not yet done by the window manager.
    bool m_maximizing = false;
    bool m_wasMaximized = false;
    unsigned long m_mapSignal = 0;
    bool m_sessionEnding = false;
    bool m_stateSaved = false;
};
