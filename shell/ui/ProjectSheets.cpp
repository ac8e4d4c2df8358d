/*
 * Shows the project's settings, actions, resources and global functions as modal tabbed sheets.
 * Each function makes a run object from the document, fills the pages, shows the sheet and copies
 * what the script and settings pages hold back into the run. The run's Ok is called only when the
 * sheet was closed with OK. The sheet lives in an inner block, so its pages are gone before the
 * run's Ok or Cancel is called.
 */
#include "shell/ui/ProjectSheets.h"

#include "document/DesignDoc.h"
#include "scripting/ui/AdvancedOptionsPage.h"
#include "scripting/ui/GlobalIncludesScriptFilesPage.h"
#include "scripting/ui/ScriptEditorEmbedded.h"
#include "scripting/ui/ScriptPage.h"
#include "scripting/ui/SessionVariablesPage.h"
#include "settings/ui/AppearancePages.h"
#include "settings/ui/PluginsPage.h"
#include "settings/ui/PrimerFilesPage.h"
#include "shell/ProjectSheetsRun.h"
#include "shell/ui/MainFrame.h"

#include <wx/app.h>
#include <wx/bookctrl.h>

namespace {

// The page the sheet was left on after OK; the start page otherwise.
int32_t PageAfter(int code, int active, int32_t startPage) {
    // With start page 1, OK on tab 3 gives 3. An active index of -1, meaning that no tab is
    // selected, gives 1.
    return code == wxID_OK && active >= 0 ? active : startPage;
}

// A script page over one script of the project.
CScriptPage* AddScriptPage(CProjectPropertySheet& sheet, CDesignDoc& doc, const CProjectScriptPageData& data,
                           ScriptChangeList* changes, bool globalFunctions) {
    auto* page = new CScriptPage(sheet.GetBookCtrl(), data.CaretLine, data.CaretColumn, &doc);
    page->ScriptText = data.ScriptText;
    page->HelpTopic = data.HelpTopic;
    page->SetHelpTopic(data.HelpTopic);
    // This may be null, as for the Globals sheet. The Actions pages all get the same list, which
    // belongs to the run and so outlives them.
    page->ChangeList = changes;
    CScriptEditorEmbedded& editor = page->EmbeddedEditor();
    editor.Event = data.Event;
    // The page of global functions switches the event variables off and takes its own label; the
    // action pages keep the editor's defaults.
    if (globalFunctions) {
        editor.ShowEventVariables = 0;
        editor.VariablesLabel = CResourcesRun::kVariablesLabel;
    }
    sheet.AddSheetPage(page, data.Title);
    return page;
}

// What the page holds now into the run's record.
void ReadBack(CScriptPage* page, CProjectScriptPageData& data) {
    // Has to run while the sheet still exists, because the page is a child window and is destroyed
    // with it.
    data.ScriptText = page->ScriptText;
    data.CaretLine = page->GetCaretLine();
    data.CaretColumn = page->GetCaretColumn();
}

} // namespace

// A negative start page opens the first tab, yet after Cancel the callers still get back the
// negative number they passed. The placement name is taken from m_helpTopic, which the initializer
// list has set by the time the body runs.
CProjectPropertySheet::CProjectPropertySheet(const Look& look, wxWindow* owner, int32_t startPage)
    : CQXResizePropSheet(look.caption, owner, startPage >= 0 ? startPage : 0, look.resizeFlags),
      m_helpTopic(look.helpTopic), m_resizeFlags(look.resizeFlags) {
    m_nTabBitmap = look.tabBitmap;
    m_crMask = look.mask;
    m_strPlacementName = m_helpTopic;
}

int32_t RunProjectSettingsSheet(CMainFrame& frame, CDesignDoc& doc, int32_t startPage) {
    CProjectSettingsRun run(doc);
    int code = wxID_CANCEL;
    int active = -1;
    {
        CProjectPropertySheet sheet(CProjectPropertySheet::kProjectSettings, &frame, startPage);
        wxWindow* book = sheet.GetBookCtrl();
        // This page gets a pointer to the run's variables, so nothing is copied back for it. The
        // theme, background and options pages work on copies, which are read after ShowModal.
        sheet.AddSheetPage(new CGenDesignSessionVariablesPg(book, &run.Variables()), "Session Variables");
        auto* theme = new CAppearanceThemePage(book, doc);
        theme->m_strThemeName = run.ThemeName;
        sheet.AddSheetPage(theme, "Theme");
        auto* background = new CAppearanceBGWindowPage(book);
        background->m_settings = run.MainWindow;
        sheet.AddSheetPage(background, "Background");
        auto* options = new CGenDesignOptions(book);
        options->Options = run.Options;
        sheet.AddSheetPage(options, "Advanced");
        sheet.LayoutSheet(false);
        code = sheet.ShowModal();
        // The selected tab and the page values must be read before the block ends and destroys the
        // sheet. They are read after Cancel too; the code tested below decides between Ok and
        // Cancel.
        active = sheet.GetBookCtrl()->GetSelection();
        run.ThemeName = theme->m_strThemeName;
        run.MainWindow = background->m_settings;
        run.Options = options->Options;
    }
    if (code != wxID_OK) {
        run.Cancel();
        return startPage;
    }
    run.Ok();
    return PageAfter(code, active, startPage);
}

int32_t RunActionsSheet(CMainFrame& frame, CDesignDoc& doc, int32_t startPage) {
    CActionsRun run(doc);
    int code = wxID_CANCEL;
    int active = -1;
    {
        // The application's top window owns the sheet when there is one, else the frame does.
        wxWindow* owner = wxTheApp && wxTheApp->GetTopWindow() ? wxTheApp->GetTopWindow() : &frame;
        CProjectPropertySheet sheet(CProjectPropertySheet::kActions, owner, startPage);
        // Shares its index with run.Pages, so it needs at least as many slots as the run has
        // pages; four is the limit here.
        CScriptPage* pages[4] = {};
        for (size_t i = 0; i < run.Pages.size(); ++i)
            pages[i] = AddScriptPage(sheet, doc, run.Pages[i], &run.ChangeList, false);
        sheet.LayoutSheet(false);
        code = sheet.ShowModal();
        active = sheet.GetBookCtrl()->GetSelection();
        for (size_t i = 0; i < run.Pages.size(); ++i) ReadBack(pages[i], run.Pages[i]);
    }
    // The texts read back above went only into the local run, which is dropped on return.
    if (code != wxID_OK) return startPage;
    run.Ok();
    return PageAfter(code, active, startPage);
}

int32_t RunResourcesSheet(CMainFrame& frame, CDesignDoc& doc, int32_t startPage) {
    CResourcesRun run(doc);
    int code = wxID_CANCEL;
    int active = -1;
    {
        // The pages' rows point into the lists: the sheet goes before the
        // lists may be read back.
        CProjectPropertySheet sheet(CProjectPropertySheet::kResources, &frame, startPage);
        wxWindow* book = sheet.GetBookCtrl();
        // The primer files, includes and plugins pages get the document itself, so only the
        // functions page has anything to read back into the run.
        sheet.AddSheetPage(new CPrimerFilesPage(book, doc), "Primer Files");
        CScriptPage* functions = AddScriptPage(sheet, doc, run.GlobalFunctions, &run.ChangeList, true);
        sheet.AddSheetPage(new CGlobalIncludesScriptFilesPage(book, &doc), "Includes");
        sheet.AddSheetPage(new CPluginsPage(book, doc), "Plugins");
        sheet.LayoutSheet(false);
        code = sheet.ShowModal();
        active = sheet.GetBookCtrl()->GetSelection();
        ReadBack(functions, run.GlobalFunctions);
    }
    if (code != wxID_OK) {
        run.Cancel();
        return startPage;
    }
    run.Ok();
    return PageAfter(code, active, startPage);
}

// Unlike the other sheets this one has a single page, so it starts at 0 and returns no page. It
// passes no change list, and without OK the run ends with neither Ok nor Cancel called.
void ShowGlobalFunctionsDialog(wxWindow* owner, CMainFrame* frame, CDesignDoc& doc) {
    CGlobalsRun run(doc);
    int code = wxID_CANCEL;
    {
        CProjectPropertySheet sheet(CProjectPropertySheet::kGlobals, owner ? owner : frame, 0);
        CScriptPage* functions = AddScriptPage(sheet, doc, run.GlobalFunctions, nullptr, true);
        sheet.LayoutSheet(false);
        code = sheet.ShowModal();
        ReadBack(functions, run.GlobalFunctions);
    }
    if (code == wxID_OK) run.Ok();
}
