#pragma once
// The main window's project sheets: Project Settings, Actions, Resources
// and Globals. Each runs from a start page and answers the page active at
// OK (the start page after Cancel).

#include "controls/ui/QXResizePropSheet.h"

#include <cstdint>
#include <string>

class CDesignDoc;
class CMainFrame;
class wxWindow;

int32_t RunProjectSettingsSheet(CMainFrame& frame, CDesignDoc& doc, int32_t startPage);
int32_t RunActionsSheet(CMainFrame& frame, CDesignDoc& doc, int32_t startPage);
int32_t RunResourcesSheet(CMainFrame& frame, CDesignDoc& doc, int32_t startPage);
// Owner the caller's window, else the frame.
void ShowGlobalFunctionsDialog(wxWindow* owner, CMainFrame* frame, CDesignDoc& doc);

// The sheet the four commands show: no Apply, a Help button, tab images,
// and its window placement kept under its help topic's name (the caption's
// when it has none).
class CProjectPropertySheet : public CQXResizePropSheet {
public:
    struct Look {
        const char* caption;
        int resizeFlags;
        int tabBitmap;
        uint32_t mask;
        const char* helpTopic;  // empty for none
    };
    static constexpr Look kProjectSettings{"Project Settings", 0, 568, 0xCCCCCC, ""};
    static constexpr Look kActions{"Actions", 48, 304, 0xCCCCCC, "InstallationEvents"};
    static constexpr Look kResources{"Resources", 48, 671, 0xCCCCCC, "ResourcesDialog"};
    // The strip's own transparent colour.
    static constexpr Look kGlobals{"Globals", 48, 282, 0xFF00FF, "GlobalsScreen"};

    CProjectPropertySheet(const Look& look, wxWindow* owner, int32_t startPage);

    const std::string& GetSheetHelpTopic() const { return m_helpTopic; }
    int GetResizeFlags() const { return m_resizeFlags; }

private:
    std::string m_helpTopic;
    int m_resizeFlags;
};
