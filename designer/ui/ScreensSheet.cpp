#include "designer/ui/ScreensSheet.h"

#include "controls/ui/QXResizePropSheet.h"
#include "designer/ScreensSheetSession.h"
#include "designer/ui/ScreenProgressPages.h"
#include "designer/ui/ScreensManagerPage.h"
#include "document/DesignDoc.h"

#include <wx/bookctrl.h>

namespace {

constexpr int kPageCount = 3;

} // namespace

int32_t RunScreensSheet(wxWindow* frame, CDesignDoc& doc, int32_t startPage) {
    CScreensSheetSession session(doc);
    // Remove and the moves mark the project modified at once; Cancel puts
    // the screens back and the mark with them.
    const bool wasModified = doc.IsModified();
    if (!session.Begin()) return startPage;
    // The rows each list showed selected when the sheet last closed with
    // OK; a row past the end of a list that changed since is no row.
    int32_t& beforeRow = doc.SheetSelections[0];
    int32_t& afterRow = doc.SheetSelections[1];
    if (beforeRow >= static_cast<int32_t>(doc.BeforeScreens.size())) beforeRow = -1;
    if (afterRow >= static_cast<int32_t>(doc.AfterScreens.size())) afterRow = -1;
    int code = wxID_CANCEL;
    int active = -1;
    int32_t before = -1;
    int32_t after = -1;
    {
        CQXResizePropSheet sheet("Screens", frame, startPage >= 0 && startPage < kPageCount ? startPage : 0);
        sheet.m_strPlacementName = "ScreenManager";
        sheet.m_nTabBitmap = 569;
        sheet.m_crMask = 0xCCCCCC;
        wxWindow* book = sheet.GetBookCtrl();
        auto* first = new CScreensManagerPage(book, &doc.BeforeScreens, &doc, kGalleryBefore, "BEFORE_PATCHING",
                                              beforeRow);
        first->m_strProgramFolder = doc.Paths.ProgramFolder;
        sheet.AddSheetPage(first, "Before Patching");
        sheet.AddSheetPage(new CScreenProgressPage(book, &doc.DuringScreens, &doc, "PROGRESS"), "Progress");
        auto* last = new CScreensManagerPage(book, &doc.AfterScreens, &doc, kGalleryAfter, "AFTER_PATCHING", afterRow);
        last->m_strProgramFolder = doc.Paths.ProgramFolder;
        sheet.AddSheetPage(last, "After Patching");
        sheet.LayoutSheet(false);
        code = sheet.ShowModal();
        // The pages store their rows when left; OK leaves them all.
        if (code == wxID_OK) {
            first->OnValidatePage(nullptr);
            last->OnValidatePage(nullptr);
        }
        active = sheet.m_nActivePageAtClose >= 0 ? sheet.m_nActivePageAtClose : sheet.GetBookCtrl()->GetSelection();
        before = first->m_nRememberedRow;
        after = last->m_nRememberedRow;
    }
    if (code != wxID_OK) {
        if (session.Cancel()) doc.SetModifiedFlag(wasModified);
        return startPage;
    }
    beforeRow = before;
    afterRow = after;
    session.Ok();
    return active >= 0 ? active : startPage;
}
