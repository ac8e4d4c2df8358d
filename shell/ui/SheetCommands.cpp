#include "shell/ui/SheetCommands.h"

#include "builder/ui/ProjectReportDlg.h"
#include "document/DesignDoc.h"
#include "shell/CommandTable.h"
#include "shell/ui/MainFrame.h"

#include <utility>

CSheetCommands CSheetCommands::Standard() {
    CSheetCommands table;
    // One row per sheet.
    table.Add(cmd::ProjectReport, [](CMainFrame& frame, int32_t startPage) {
        if (CDesignDoc* doc = frame.GetDocument(); doc && !doc->IsBuilding.load()) RunProjectReportCommand(&frame, *doc);
        return startPage;
    });
    return table;
}

void CSheetCommands::Add(int32_t command, Run run) { m_rows[command] = std::move(run); }

int32_t CSheetCommands::Open(CMainFrame& frame, int32_t command, int32_t startPage) const {
    auto it = m_rows.find(command);
    return it == m_rows.end() ? startPage : it->second(frame, startPage);
}

void CSheetCommands::Install(CMainFrame& frame) const {
    frame.Hooks().openSheet = [table = *this, &frame](int32_t command, int32_t startPage) {
        return table.Open(frame, command, startPage);
    };
}
