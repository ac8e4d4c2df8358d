#pragma once
// The main window's project sheets: Project Settings, Actions, Resources
// and Globals. Each runs from a start page and answers the page active at
// OK (the start page after Cancel).

#include <cstdint>

class CDesignDoc;
class CMainFrame;
class wxWindow;

int32_t RunProjectSettingsSheet(CMainFrame& frame, CDesignDoc& doc, int32_t startPage);
int32_t RunActionsSheet(CMainFrame& frame, CDesignDoc& doc, int32_t startPage);
int32_t RunResourcesSheet(CMainFrame& frame, CDesignDoc& doc, int32_t startPage);
// Owner the caller's window, else the frame.
void ShowGlobalFunctionsDialog(wxWindow* owner, CMainFrame* frame, CDesignDoc& doc);
