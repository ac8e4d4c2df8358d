/*
 * Builds the six-page sheet over one settings run and shows it modally. The pages edit through
 * references into that run, so the run is created before the sheet and outlives it, and its Ok or
 * Cancel comes once the sheet is gone.
 */
#include "builder/ui/BuildSettingsSheet.h"

#include "builder/BuildSettingsRun.h"
#include "builder/ui/BuildSettingsPages.h"

#include <wx/bookctrl.h>

CBuildSettingsPropertySheet::CBuildSettingsPropertySheet(const std::string& caption, wxWindow* parent,
                                                         int32_t startPage, CBuildSettingsRun& run)
    : CQXResizePropSheet(caption, parent, startPage >= 0 && startPage < kPageCount ? startPage : 0), m_run(run) {
    // Wide enough for every tab.
    m_nInitialWidth = 820;
    m_nTabBitmap = kTabBitmap;
    m_crMask = kTabMask;
    wxWindow* book = GetBookCtrl();
    // The pages go in the order of the Page enum, so a start page or an answered index means the
    // same tab.
    AddSheetPage(new CBldSettingsSetupFile(book, run), "Output");
    AddSheetPage(new CBuildSettingsDTConstants(book, run), "Constants");
    AddSheetPage(new CBuildSettingsCodeSigning(book, run), "Code Signing");
    AddSheetPage(new CBuildSettingsResources(book, run), "Resources");
    AddSheetPage(new CBuildSettingsPrePostBuild(book, run), "Pre/Post Build");
    AddSheetPage(new CBldSettingsOptimizations(book, run.Optimizations), "Optimizations");
    LayoutSheet(false);
}

int32_t ShowBuildSettingsDialog(wxWindow* parent, CDesignDoc& doc, int32_t startPage) {
    CBuildSettingsRun run(doc);
    int code = wxID_CANCEL;
    int active = -1;
    {
        // The pages go before the list may be read back.
        CBuildSettingsPropertySheet sheet("Build Settings", parent, startPage, run);
        code = sheet.ShowModal();
        // Read here because the book control goes with the sheet at the end of this block.
        active = sheet.GetBookCtrl()->GetSelection();
    }
    if (code != wxID_OK) {
        run.Cancel();
        return startPage;
    }
    run.Ok();
    return active >= 0 ? active : startPage;
}
