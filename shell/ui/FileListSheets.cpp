/*
 * Opens the Columns and Filters Manager sheets for the main window and applies their outcome. The
 * columns are edited in a local manager that is saved only after OK, so Cancel just drops it. The
 * filters are edited in the document's own list, so CFilterListEdit has to wrap the sheet and take
 * the changes back on Cancel.
 */
#include "shell/ui/FileListSheets.h"

#include "controls/ui/QXResizePropSheet.h"
#include "document/DesignDoc.h"
#include "platform/Services.h"
#include "shell/FileListColumnManager.h"
#include "shell/FilterListModel.h"
#include "shell/ui/ColumnsPropertyPage.h"
#include "shell/ui/DesignView.h"
#include "shell/ui/FilterManagerPage.h"
#include "shell/ui/MainFrame.h"
#include "shell/ui/MainTabbedView.h"

namespace pf = qv::platform;

namespace {

constexpr int kColumnsTabBitmap = 682;
constexpr uint32_t kColumnsTabMask = 0xC0C0C0;
constexpr int kFiltersTabBitmap = 683;
constexpr uint32_t kFiltersTabMask = 0xCCCCCC;
constexpr int kResizeFlags = 48;

} // namespace

void ShowColumnsSheet(CMainFrame& frame) {
    CMainTabbedView* tabs = frame.GetTabbedView();
    // There may be no tabbed view at all, which is treated like having no active view.
    CDesignView* view = tabs ? tabs->GetActiveDesignView() : nullptr;
    if (!frame.GetDocument() || !view) return;
    // The page starts from what the user sees now.
    view->SaveColumnLayout();
    CFileListColumnManager columns;
    columns.SetFiles(view->Columns().UserColumnFile, view->Columns().DefaultColumnFile);
    columns.Load();

    int result = wxID_CANCEL;
    {
        CQXResizePropSheet sheet("Columns", &frame, 0, kResizeFlags);
        sheet.m_nTabBitmap = kColumnsTabBitmap;
        sheet.m_crMask = kColumnsTabMask;
        sheet.AddSheetPage(new CColumnsPropertyPage(sheet.GetBookCtrl(), columns, "COLUMNS"), "Settings");
        sheet.LayoutSheet(false);
        result = sheet.ShowModal();
    }
    // Anything but OK leaves the column files as SaveColumnLayout left them.
    if (result != wxID_OK) return;
    columns.Save();
    tabs->RebuildAllColumns();
}

void ShowFiltersManagerSheet(CMainFrame& frame) {
    CDesignDoc* doc = frame.GetDocument();
    if (!doc) return;
    // Created before the sheet, as the page changes doc->Filters directly.
    CFilterListEdit edit(doc->Filters, doc->UserFiltersFile);

    int result = wxID_CANCEL;
    {
        // The page's rows point into the list: the sheet goes before the
        // list is read back.
        CQXResizePropSheet sheet("Filters Manager", &frame);
        sheet.m_nTabBitmap = kFiltersTabBitmap;
        sheet.m_crMask = kFiltersTabMask;
        sheet.AddSheetPage(new CFilterManagerPage(sheet.GetBookCtrl(), &doc->Filters), "Filters");
        sheet.LayoutSheet(false);
        result = sheet.ShowModal();
    }
    if (result != wxID_OK) {
        edit.Cancel();
        return;
    }
    // A failed save only warns: the edited filters stay in the document and the views or combo are
    // still refreshed below.
    if (!edit.Commit())
        pf::ShowPrompt("Failed to save filters: " + doc->Filters.FileName, "Error", pf::PromptButtons::Ok,
                       pf::PromptIcon::Warning);
    // A changed filter shows at once while filtering is on.
    if (doc->FilterOn) frame.RefreshViews(false, false);
    else frame.RefreshFilterCombo();
}
