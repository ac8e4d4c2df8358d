/*
 * Ties command ids to the functions that open their sheets. Standard fills the table, Open looks a
 * command up and runs its row, and Install puts a copy of the table behind the frame's openSheet
 * hook. A row takes the frame and a start page and answers a page; where the sheet reports none,
 * the start page comes back unchanged. The document is fetched from the frame at each call, so a
 * row follows whichever one is open then.
 */
#include "shell/ui/SheetCommands.h"

#include "builder/ui/BuildSettingsSheet.h"
#include "builder/ui/ProjectReportDlg.h"
#include "designer/ui/ScreensSheet.h"
#include "document/DesignDoc.h"
#include "shell/CommandTable.h"
#include "shell/ui/FileListSheets.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/ProjectSheets.h"
#include "settings/ui/LanguagePages.h"
#include "settings/ui/OrganizeVersionsDlg.h"
#include "settings/ui/PreferencesDialog.h"
#include "settings/ui/ProjectFilePropsSheet.h"

#include <utility>

CSheetCommands CSheetCommands::Standard() {
    CSheetCommands table;
    // One row per sheet.
    table.Add(cmd::BuildSettings, [](CMainFrame& frame, int32_t startPage) {
        CDesignDoc* doc = frame.GetDocument();
        // Without a document, or while a build runs, no sheet opens and the caller keeps its start
        // page.
        if (!doc || doc->IsBuilding.load() != 0) return startPage;
        return ShowBuildSettingsDialog(&frame, *doc, startPage);
    });
    // Needs no document here, as the sheet is given the frame alone. The start page is returned
    // because ShowColumnsSheet is not asked for one.
    auto columns = [](CMainFrame& frame, int32_t startPage) {
        ShowColumnsSheet(frame);
        return startPage;
    };
    auto filters = [](CMainFrame& frame, int32_t startPage) {
        ShowFiltersManagerSheet(frame);
        return startPage;
    };
    table.Add(cmd::Columns, columns);
    table.Add(cmd::FiltersManager, filters);
    // Two commands open the same filters sheet, so both rows hold a copy of one function.
    table.Add(cmd::EditFilters, filters);
    table.Add(cmd::Preferences, [](CMainFrame& frame, int32_t start) {
        CDesignDoc* doc = frame.GetDocument();
        return doc ? RunPreferencesDialog(&frame, *doc, start) : start;
    });
    table.Add(cmd::Languages, [](CMainFrame& frame, int32_t start) {
        if (CDesignDoc* doc = frame.GetDocument()) RunLanguagesSheet(&frame, *doc);
        return start;
    });
    table.Add(cmd::ProjectFileProperties, [](CMainFrame& frame, int32_t start) {
        if (CDesignDoc* doc = frame.GetDocument()) RunProjectFilePropertiesSheet(&frame, *doc);
        return start;
    });
    table.Add(cmd::OrganizeVersions, [](CMainFrame& frame, int32_t start) {
        CDesignDoc* doc = frame.GetDocument();
        if (!doc) return start;
        CDesignView* view = frame.GetActiveDesignView();
        // With no active design view the dialog gets an empty version name.
        RunOrganizeVersionsDialog(&frame, *doc, view ? frame.GetViewVersionName(view) : std::string());
        return start;
    });
    table.Add(cmd::ProjectReport, [](CMainFrame& frame, int32_t startPage) {
        // The document is tested before its build flag, so the flag is not read through a null
        // pointer.
        if (CDesignDoc* doc = frame.GetDocument(); doc && !doc->IsBuilding.load())
            RunProjectReportCommand(&frame, *doc);
        return startPage;
    });
    table.Add(cmd::Screens, [](CMainFrame& frame, int32_t startPage) {
        CDesignDoc* doc = frame.GetDocument();
        if (!doc || doc->IsBuilding.load() != 0) return startPage;
        return RunScreensSheet(&frame, *doc, startPage);
    });
    // The project sheets; with no document, or while a build runs, they do
    // nothing. The toolbar's Project Settings is the menu's.
    auto projectSheet = [](int32_t (*run)(CMainFrame&, CDesignDoc&, int32_t)) {
        // The function pointer is captured by value, because the parameter is gone once
        // projectSheet returns and the row is called much later.
        return [run](CMainFrame& frame, int32_t startPage) {
            CDesignDoc* doc = frame.GetDocument();
            if (!doc || doc->IsBuilding.load() != 0) return startPage;
            return run(frame, *doc, startPage);
        };
    };
    table.Add(cmd::ProjectSettings, projectSheet(RunProjectSettingsSheet));
    table.Add(cmd::ProjectSettingsTool, projectSheet(RunProjectSettingsSheet));
    table.Add(cmd::Actions, projectSheet(RunActionsSheet));
    table.Add(cmd::Resources, projectSheet(RunResourcesSheet));
    return table;
}

// Adding a command that already has a row replaces that row.
void CSheetCommands::Add(int32_t command, Run run) { m_rows[command] = std::move(run); }

int32_t CSheetCommands::Open(CMainFrame& frame, int32_t command, int32_t startPage) const {
    auto it = m_rows.find(command);
    // An unknown command opens nothing: Open with start page 2 simply returns 2.
    return it == m_rows.end() ? startPage : it->second(frame, startPage);
}

void CSheetCommands::Install(CMainFrame& frame) const {
    // The hook holds its own copy of the table, so it works after this object is gone, but rows
    // added here later do not reach it. The frame is held by reference and must outlive the hook.
    frame.Hooks().openSheet = [table = *this, &frame](int32_t command, int32_t startPage) {
        return table.Open(frame, command, startPage);
    };
}
