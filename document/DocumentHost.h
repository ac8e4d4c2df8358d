#pragma once
// What the document asks of the windows around it: the main frame, its
// views and version tabs, the status bar, the recent-file list, the autosave
// timer, the file properties sheet, the preview session and the Output pane.
// The main window sets itself on the document; without a host (the
// unattended road, tests of the model) the document works on its data alone
// and nobody is asked anything.

#include <string>
#include <vector>

class CDesignView;      // the file-list view of one version (shell)
class CDesignViewModel; // the rows and file operations of one version's list
class IOutputLineSink;  // core/OutputLineSink.h

class IDocumentHost {
public:
    virtual ~IDocumentHost() = default;

    // Rebuilds the version tabs (rebuild) and reloads their file lists
    // (reload).
    virtual void RefreshViews(bool rebuild, bool reload) = 0;
    // Removes every version tab of the tabbed view; nothing without one.
    virtual void DeleteAllVersionTabs() = 0;

    // The first field of the status bar.
    virtual void SetStatusText(const std::string& text) { (void)text; }
    // Puts a project file at the head of the recent-file list.
    virtual void AddToRecentFiles(const std::string& path) { (void)path; }
    // Starts (minutes above 0) or stops (0) the autosave timer.
    virtual void SetAutosaveTimer(int minutes) { (void)minutes; }
    // Shows the shell's properties sheet of a file; false without one.
    virtual bool ShowFileProperties(const std::string& path) { (void)path; return false; }
    // True while a screen preview session runs in the designer.
    virtual bool IsPreviewSessionRunning() const { return false; }
    virtual void ApplyThemes() {}  // applies the look preferences (command bars, panes, task panel)
    // The Output pane as a line sink; nullptr when there is none.
    virtual IOutputLineSink* GetOutputPane() { return nullptr; }

    // ---- Version views.
    // The view of the active version tab; nullptr without one.
    virtual CDesignView* GetActiveDesignView() { return nullptr; }
    // Every file-list view, in view order.
    virtual std::vector<CDesignView*> GetDesignViews() { return {}; }
    // The name of the version a view shows.
    virtual std::string GetViewVersionName(const CDesignView* view) const { (void)view; return {}; }
    // The model behind the view of a version; nullptr without one (the
    // caller then makes its own and asks for RefreshViews(false, true)).
    virtual CDesignViewModel* GetFileListModel(const std::string& version) { (void)version; return nullptr; }
    // Shows (show) or closes the "Adding files to project..." window of a version's view.
    virtual void ShowAddingFilesProgress(const std::string& version, bool show) { (void)version; (void)show; }
};
