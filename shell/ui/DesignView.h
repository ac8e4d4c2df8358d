#pragma once
// The page of one version tab: the file list of that version. The rows, the
// selection and every rule live in the view's model (CDesignViewModel); the
// window draws the rows on request (a virtual list), colours missing and key
// files, and turns the list's commands into the model's operations. The
// column layout is kept in the view's column manager and saved when the
// window goes.

#include "document/DesignViewModel.h"
#include "shell/FileListColumnManager.h"

#include <wx/event.h>
#include <wx/listctrl.h>
#include <wx/panel.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLeftOutFiles;
class CDesignDoc;
class CFileListCtrl;
class CMainFrame;
class CWorkingDialog;
class wxImageList;
class wxMenu;

// The start-up message, posted to the active view once the main window is
// shown; its int is 1 when the command line named the project.
wxDECLARE_EVENT(EVT_DESIGN_VIEW_STARTUP, wxCommandEvent);

class CDesignView : public wxPanel {
public:
    // document: nullptr leaves an empty page that acts on nothing;
    // smallFileImages: the file icons the rows show (none when null).
    CDesignView(wxWindow* parent, CDesignDoc* document, wxImageList* smallFileImages = nullptr);
    ~CDesignView() override;

    const std::string& GetVersionName() const { return m_versionName; }
    void SetVersionName(const std::string& name);
    // The one-time set-up: columns, icon list. Repeated calls do nothing.
    void InitializeView();
    bool IsInitialized() const { return m_initialized; }
    // Rebuilds the rows; refreshAll re-reads every entry too.
    void ReloadList(bool refreshAll);
    // Re-reads every entry from disk.
    void RefreshAllItems();
    // Redraws every row.
    void RedrawAllItems();
    uint32_t GetRowCount() const;
    // The selected rows whose entries exist and their total size.
    void GetSelectionStats(uint32_t& selected, uint64_t& selectedSize) const;

    // The rows and rules; nullptr without a document.
    CDesignViewModel* GetModel() { return m_model.get(); }
    CFileListColumnManager& Columns() { return m_columns; }
    wxListCtrl* GetListCtrl() const;

    // The list's commands (ids of the command table): whether one is the
    // view's, whether it is enabled now, and running it.
    static bool IsViewCommand(int32_t id);
    bool IsCommandEnabled(int32_t id);
    void RunCommand(int32_t id);

    // Shows the window's rows again after the model changed them.
    void PushRows();
    // The window's selection and focus into the model.
    void PullSelection();
    // The same for what only shows it (enabling, the status line): reading
    // row by row is skipped while the list sent no selection or focus event
    // and its row count, selected count and focus are as at the last reading.
    void PullSelectionForDisplay();

    // The properties of the selection (double click, File Properties).
    void OnEditProperties();
    // Sorts by a header column, then flips its direction.
    void SortByColumn(int column);
    // This view's widths and visibility into the user's column file, then
    // every view of the tabs takes them.
    void SyncColumnLayout();
    // Reads the column file again and applies its widths.
    void ReloadColumnLayout();
    // This view's widths and visibility into the user's column file; false
    // when it could not be written.
    bool SaveColumnLayout();
    // Reads the column file again and builds the columns afresh.
    void RebuildColumns();
    // The view's own "Adding files to project..." window, owned by the main
    // window; its Cancel raises the model's cancel flag.
    void ShowWorkingDialog(bool show);
    CWorkingDialog* GetWorkingDialog() const { return m_working; }
    // The context menu's items.
    static wxMenu* BuildContextMenu();

    // Add Files: the file dialog (files, a folder or a folder tree), then
    // the additions.
    void OnAddFiles();
    // Paths dropped from the desktop, in host form (one whose Windows form
    // would name no file or another one is left out and told, as a folder
    // listing leaves it out).
    void DropHostPaths(const std::vector<std::string>& hostPaths);
    // Dropped paths in Windows form: the folder question through the Drag
    // and Drop Assistant; a single project file is opened instead.
    void DropFiles(const std::vector<std::string>& paths);
    // Whether the Drag and Drop Assistant answers Yes (6), No (7) or Cancel
    // (2) with "Don't ask me again" ticked; tests set their own.
    std::function<CDesignViewModel::DropAnswer(const std::string& text)> m_dropAssistant;

    // The first start-up of the windows, once per run: the autosave timer,
    // the update check, then the start dialog or the last project by
    // StartupOption.
    void OnStartup(bool openedFromCommandLine);
    // Starts the updater of a due update check; unset, nothing is started.
    std::function<void(const std::string& program, const std::string& arguments)> m_launchUpdater;

    // The text and colour the list draws for a cell and a row.
    std::string GetCellText(int row, int column) const;
    // The colour (0x00BBGGRR) of a row's text; false: the list's own.
    bool GetRowColour(int row, uint32_t& colour) const;
    int GetRowImage(int row) const;

    // Shows a menu at the pointer; tests set their own.
    std::function<void(wxMenu& menu)> m_popupMenu;

private:
    // DropFiles, telling what the drop left out through leftOut.
    void DropFilesTelling(const std::vector<std::string>& paths, CLeftOutFiles& leftOut);
    class ColumnHost;
    void OnContextMenu(wxContextMenuEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnListKey(wxKeyEvent& event);
    void OnSelectionChanged();
    void CheckSum(int mode);
    CMainFrame* GetFrame() const;
    CDesignViewModel::DropAnswer AskDropAssistant(const std::string& text);

    CDesignDoc* m_doc;
    wxImageList* m_smallFileImages;
    std::string m_versionName;
    std::unique_ptr<CDesignViewModel> m_model;
    CFileListColumnManager m_columns;
    std::unique_ptr<ColumnHost> m_host;
    CFileListCtrl* m_list = nullptr;
    CWorkingDialog* m_working = nullptr;
    bool m_initialized = false;
    bool m_pushing = false;
    struct SelectionMark {
        long rows = -1, selected = -1, focus = -2;
        uint64_t events = 0;
        bool operator==(const SelectionMark&) const = default;
    };
    SelectionMark CurrentSelectionMark() const;
    void OnSelectionEvent(wxListEvent& event);
    SelectionMark m_pulledMark;
    // The list's selection and focus events so far.
    uint64_t m_selectionEvents = 0;
};
