// Every window class opens, shows one fact of its own (its title, its first
// control or its number of pages), closes and is destroyed.

#include "builder/BuildSettingsRun.h"
#include "builder/ui/BuildSettingsSheet.h"
#include "builder/ui/ProjectReportDlg.h"
#include "builder/ui/PublishWizard.h"
#include "controls/ui/BuildProgressDialog.h"
#include "controls/ui/QVPage.h"
#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/WorkingDialog.h"
#include "core/SettingsStore.h"
#include "core/ui/CalCRCDlg.h"
#include "core/ui/FileReferenceDlg.h"
#include "core/ui/WarningListDlg.h"
#include "designer/ui/ListItemDialogs.h"
#include "designer/ui/ScreenFormPages.h"
#include "designer/ui/ScreenListPages.h"
#include "designer/ui/ScreenPropsStyle.h"
#include "designer/ui/ScreenEditorWnd.h"
#include "designer/ui/ScreenPropsCustom.h"
#include "screens/KLNScreenCustom.h"
#include "designer/ui/ScreenGalleryDlg.h"
#include "designer/ui/ScreenProgressPages.h"
#include "designer/ui/ScreensManagerPage.h"
#include "settings/DuringInstallingScreenData.h"
#include "document/DesignDoc.h"
#include "document/DesignViewModel.h"
#include "platform/Services.h"
#include "screens/KLNScreenBase.h"
#include "screens/ui/ScreenPreviewCtrl.h"
#include "scripting/ActionTemplate.h"
#include "scripting/ActionTemplateList.h"
#include "scripting/KLNAction.h"
#include "scripting/ui/ActionPages.h"
#include "scripting/ui/AdvancedOptionsPage.h"
#include "scripting/ui/GlobalIncludesScriptFilesPage.h"
#include "scripting/ui/ImportRegistryDlg.h"
#include "scripting/ui/InsertFileReferenceDlg.h"
#include "scripting/ui/QXCodeEditorWnd.h"
#include "scripting/ui/ScriptEditorEmbedded.h"
#include "scripting/ui/ScriptMultiTabsPage.h"
#include "scripting/ui/ScriptPage.h"
#include "scripting/ui/SessionVariablesPage.h"
#include "settings/ui/AppearancePages.h"
#include "settings/ui/ImagePreviewFileDlg.h"
#include "settings/ui/LanguageComboBox.h"
#include "settings/ui/LanguagePages.h"
#include "settings/ui/NewThemeNameDlg.h"
#include "settings/ui/OrganizeVersionsDlg.h"
#include "settings/ui/PreferencesDialog.h"
#include "settings/ui/ProjectDialogs.h"
#include "settings/ui/ProjectFilePropsSheet.h"
#include "settings/ui/ProjectWizardPages.h"
#include "settings/ui/StartDialog.h"
#include "platform/WinPath.h"
#include "shell/ui/CustomizeDialog.h"
#include "shell/ui/ColumnsPropertyPage.h"
#include "shell/ui/DesignView.h"
#include "shell/ui/EditMultipleValuesDlg.h"
#include "shell/ui/FileInfoDlg.h"
#include "shell/ui/FilePropertyPages.h"
#include "shell/ui/FilterManagerPage.h"
#include "shell/ui/MultiPropertySheets.h"
#include "shell/ui/ProjectSheets.h"
#include "settings/ui/AppearancePages.h"
#include "settings/ui/PluginsPage.h"
#include "settings/ui/PrimerFilesPage.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/DialogDriving.h"
#include "designer/ControlDialogModels.h"
#include "designer/CustomScreenEditorModel.h"
#include "designer/ui/ControlDialogs.h"
#include "designer/ui/ScreenPropertiesSheet.h"
#include "screens/ControlTypes.h"
#include "screens/KLNScreenCustom.h"

#include <wx/bookctrl.h>
#include <wx/frame.h>
#include <wx/stc/stc.h>
#include <wx/weakref.h>

#include <functional>
#include <string>
#include <utility>

using namespace qvtest;

namespace {

// Opens the program's dialogs, sheets, wizards, pages and views and checks that they can be shown
// and destroyed. A test builds a window, often over a nearly empty document, and hands it to
// ShowCloseDestroy with a Fact that says how to read one property and what it must be.
// ShowCloseDestroy ends the window's life, so the pointer is dead afterwards, while the documents,
// models and lists behind the window must outlive the call. Where prompts could appear, recording
// services stand in for the real ones.
class SmokeTest : public UiTest {};

// One fact of a shown window: what it is, how it is read, what it must be.
struct Fact {
    // Only names the fact in a failure message. The value itself is compared as text, so that
    // titles, page counts and window IDs can share one type.
    std::string what;
    std::function<std::string(wxWindow*)> read;
    std::string expected;
};

// For a top-level window GetLabel returns the title, so the reader needs no cast from wxWindow.
Fact Title(const std::string& title) {
    return {"title", [](wxWindow* w) { return w->GetLabel().utf8_string(); }, title};
}

// The pages of the first book control inside the window.
Fact Pages(size_t count) {
    return {"pages",
            [](wxWindow* w) {
                // The search needs std::function because a plain lambda cannot call itself by
                // name. It looks at a window before its children, so the sheet's own book is found
                // before any book nested inside one of its pages.
                std::function<wxBookCtrlBase*(wxWindow*)> find = [&](wxWindow* at) -> wxBookCtrlBase* {
                    if (auto* book = dynamic_cast<wxBookCtrlBase*>(at)) return book;
                    for (wxWindow* child : at->GetChildren())
                        if (wxBookCtrlBase* book = find(child)) return book;
                    return nullptr;
                };
                wxBookCtrlBase* book = find(w);
                // A window without a book gives readable text that can match no count, instead of
                // a null access.
                return book ? std::to_string(book->GetPageCount()) : std::string("no book");
            },
            std::to_string(count)};
}

// Children are kept in the order of their creation, so the first one is the control that was
// created first. The result is null for a window without children, and the readers below allow for
// that.
wxWindow* FirstChild(wxWindow* w) { return w->GetChildren().empty() ? nullptr : w->GetChildren().front(); }

// The first control's window ID.
Fact FirstId(int id) {
    return {"first control",
            [](wxWindow* w) { return FirstChild(w) ? std::to_string(FirstChild(w)->GetId()) : std::string("none"); },
            std::to_string(id)};
}

// The first control's label.
Fact FirstLabel(const std::string& label) {
    return {"first control",
            [](wxWindow* w) { return FirstChild(w) ? FirstChild(w)->GetLabel().utf8_string() : std::string("none"); },
            label};
}

// The first control is of the class.
template <typename C>
Fact FirstIs(const std::string& name) {
    // The cast of a null child gives null too, so a window without children reads as "other" and
    // fails the comparison.
    return {"first control", [name](wxWindow* w) { return dynamic_cast<C*>(FirstChild(w)) ? name : std::string("other"); },
            name};
}

template <typename T>
void ShowCloseDestroy(T* window, const Fact& fact) {
    // The weak reference becomes null when the window is deleted, which is the only way to ask
    // about it after Destroy. The window must come from new, because Destroy deletes it.
    wxWeakRef<wxWindow> ref(window);
    window->Show();
    PumpUi();
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(fact.read(window), fact.expected) << fact.what;
    // Destroy only marks a top-level window for deletion; the event loop deletes it later. Without
    // the second PumpUi the reference would still be set and the check would fail.
    window->Destroy();
    PumpUi();
    EXPECT_FALSE(ref) << "not destroyed";
}

TEST_F(SmokeTest, EveryWindowOpensShowsAndGoes) {
    qv::platform::RecordingServices rec;
    // The scope is declared after the recorder it points to, so it ends first.
    qv::platform::ScopedServices scope(&rec);
    {
        auto* sheet = new CQXResizePropSheet("Smoke Sheet", nullptr);
        sheet->AddSheetPage(new CQVPage(sheet->GetBookCtrl(), wxID_ANY), "One");
        sheet->LayoutSheet();
        ShowCloseDestroy(sheet, Pages(1));
    }
    {
        auto* working = new CWorkingDialog(nullptr);
        // This dialog is built in two steps: the constructor makes the object and Create makes the
        // window, which must exist before it can be shown.
        ASSERT_TRUE(working->Create(nullptr));
        ShowCloseDestroy(working, Title("Working..."));
    }
    ShowCloseDestroy(new CWarningListDlg(nullptr), FirstId(1474));  // the warning picture; the caller gives the title
    ShowCloseDestroy(new CFileReferenceDlg(nullptr), Title("File or Folder Reference"));
    ShowCloseDestroy(new CCalCRCDlg(nullptr), Title("Calculate File CRC"));
    ShowCloseDestroy(new CImportRegistryDlg(nullptr), Title("Import Registry Key/Values"));
    ShowCloseDestroy(new CInsertFileReferenceDlg(nullptr), Title("Insert File Reference"));
    {
        CActionTemplateList list;
        auto t = std::make_unique<CActionTemplate>();
        t->Name = "Dialog.Message";
        // The raw pointer is taken before the move, after which the list owns the template. The
        // list, the call and the last name are declared before the sheets and so outlive the pages
        // that point to them.
        CActionTemplate* tmpl = t.get();
        list.Add(std::move(t));
        CKLNAction call;
        // The name matches the template's name in the list, so the call and its template belong
        // together on the pages below.
        call.Name = "Dialog.Message";
        std::string last;
        auto* sheet = new CQXResizePropSheet("Smoke Properties", nullptr);
        sheet->AddSheetPage(new CKLNActionSettingsPage(sheet->GetBookCtrl(), &call, tmpl, nullptr, {}), "Settings");
        sheet->LayoutSheet(false);
        ShowCloseDestroy(sheet, Pages(1));
        auto* wizard = new CQXResizePropSheet("Smoke Wizard", nullptr, 0, 0, -1, -1, true);
        wizard->AddSheetPage(new CActWizSelectActionPage(wizard->GetBookCtrl(), &call, &list, "", {}, &last), "1");
        wizard->AddSheetPage(new CActWizSettingsPage(wizard->GetBookCtrl(), &call, &list, nullptr, "", {}), "2");
        wizard->LayoutSheet();
        ShowCloseDestroy(wizard, Pages(2));
    }
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Script");
        // The editor object is not the window itself: the frame owns the wxStyledTextCtrl, and the
        // test owns the wrapper.
        auto editor = std::make_unique<CQXCodeEditorWnd>(frame);
        editor->SetUpLua();
        ShowCloseDestroy(frame, FirstIs<wxStyledTextCtrl>("the editor"));
        // The wrapper outlives its window here. It must have noticed that the frame deleted the
        // control, or it would still hold a dead pointer.
        EXPECT_EQ(editor->GetWindow(), nullptr);
    }
    {
        // The project pages without a document or list.
        auto* sheet = new CQXResizePropSheet("Project Settings", nullptr);
        sheet->AddSheetPage(new CGenDesignSessionVariablesPg(sheet->GetBookCtrl(), nullptr), "Session Variables");
        sheet->AddSheetPage(new CGenDesignOptions(sheet->GetBookCtrl()), "Advanced");
        sheet->AddSheetPage(new CGlobalIncludesScriptFilesPage(sheet->GetBookCtrl(), nullptr), "Includes");
        sheet->LayoutSheet();
        ShowCloseDestroy(sheet, Pages(3));
    }
    {
        // The file lists' pages over an empty column set and filter list.
        CFileListColumnManager columns;
        CFilterList filters;
        auto* sheet = new CQXResizePropSheet("File Lists", nullptr);
        sheet->AddSheetPage(new CColumnsPropertyPage(sheet->GetBookCtrl(), columns, "COLUMNS"), "Settings");
        sheet->AddSheetPage(new CFilterManagerPage(sheet->GetBookCtrl(), &filters), "Filters");
        // The same page is added twice, once over an empty list and once with no list at all, as
        // both must open.
        sheet->AddSheetPage(new CFilterManagerPage(sheet->GetBookCtrl(), nullptr), "None");
        sheet->LayoutSheet(false);
        ShowCloseDestroy(sheet, Pages(3));
    }
    ShowCloseDestroy(new CFilterPropertiesDlg(nullptr), Title("Filter Properties"));
    {
        // The script pages and their editor, without a document.
        CQXEventList events;
        // The list owns the event, and the tabs page gets only the list's address. Both must
        // therefore stay alive until the sheet is gone.
        events.push_back(std::make_unique<CQXEvent>("On Show", "", "x = 1\r\n"));
        auto* sheet = new CQXResizePropSheet("Script Pages", nullptr);
        sheet->AddSheetPage(new CScriptPage(sheet->GetBookCtrl()), "Event");
        auto* tabs = new CScriptMultiTabsPage(sheet->GetBookCtrl());
        // The list is assigned before the page is added to the sheet and shown, so it is in place
        // when the page first needs it.
        tabs->EventList = &events;
        sheet->AddSheetPage(tabs, "Actions");
        sheet->LayoutSheet();
        ShowCloseDestroy(sheet, Pages(2));
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Embedded");
        auto* embedded = new CScriptEditorEmbedded();
        ASSERT_TRUE(embedded->Create(frame));
        ShowCloseDestroy(frame, FirstIs<CScriptEditorEmbedded>("the embedded editor"));
    }
    ShowCloseDestroy(new CRenameSessionVarDlg(nullptr, "%Name%"), Title("Rename Session Variable"));
    ShowCloseDestroy(new CGlobalScriptFilePropDlg(nullptr, nullptr), Title("Global Script File Properties"));
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Thumbnail");
        // The pointer is not kept, because the frame owns the control and deletes it along with
        // itself.
        new ScreenPreviewCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(160, 120));
        ShowCloseDestroy(frame, FirstIs<ScreenPreviewCtrl>("the thumbnail"));
    }
}

TEST_F(SmokeTest, TheFilePropertyWindowsOpenShowAndGo) {
    doctest::DocumentFolders folders(false);
    CDesignDoc doc;
    auto version = std::make_unique<CPatchVersion>();
    version->VersionName = "1.0";
    // Adds one plain file and one folder reference, since the property sheet gives the two
    // different titles. The version becomes part of the document only after both are in it.
    for (bool reference : {false, true}) {
        auto e = std::make_unique<CSetupFileData>();
        e->FileName = reference ? "*.*" : "a.txt";
        e->FldRef = reference;
        version->Files.push_back(std::move(e));
    }
    doc.Versions.push_back(std::move(version));
    CDesignViewModel list(doc, "1.0");
    // The order matters: the reload fills the rows from version 1.0, SelectAll then selects them,
    // and only after that is the model for several items built on the selection.
    list.ReloadList(false);
    list.SelectAll();
    CMultiItemPropertiesModel multi(list);
    for (auto& e : doc.Versions[0]->Files)
        ShowCloseDestroy(new CFilePropertiesSheet(nullptr, doc, "1.0", *e),
                         Title(e->FldRef ? "Folder Reference Properties" : "a.txt Properties"));
    // The flag selects between the file and the folder reference form of the sheet; the model is
    // the same for both.
    ShowCloseDestroy(new CMultiPropertiesSheet(nullptr, multi, false), Title("Multiple File Properties"));
    ShowCloseDestroy(new CMultiPropertiesSheet(nullptr, multi, true), Title("Multiple Folder Reference Properties"));
    ShowCloseDestroy(new EditMultipleValuesDlg(nullptr, CModifyModeText()), Title("Edit Multiple Values"));
    ShowCloseDestroy(new EditMultipleNumbersDlg(nullptr, CModifyModeNumber()), Title("Edit Multiple Install Order Values"));
    // The first label is checked here, not a title.
    ShowCloseDestroy(new CFileInfoDlg(nullptr, FileInfoTexts()), FirstLabel("Name:"));
}

TEST_F(SmokeTest, TheFileListViewOpensShowsAndGoes) {
    doctest::DocumentFolders folders(false);
    CDesignDoc doc;
    auto version = std::make_unique<CPatchVersion>();
    version->VersionName = "1.0";
    auto e = std::make_unique<CSetupFileData>();
    e->FileName = "a.txt";
    version->Files.push_back(std::move(e));
    doc.Versions.push_back(std::move(version));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Smoke");
    auto* view = new CDesignView(frame, &doc);
    // The view must know its version before it is initialised and loaded; the row count of 1 then
    // shows that the file of version 1.0 was found.
    view->SetVersionName("1.0");
    view->InitializeView();
    view->ReloadList(false);
    EXPECT_EQ(view->GetRowCount(), 1u);
    // Destroying the frame also deletes the view, which points to the document. The document is
    // declared earlier, so it is still there.
    ShowCloseDestroy(frame, FirstIs<CDesignView>("the file list view"));
}

TEST_F(SmokeTest, TheScreenPagesAndTheirDialogsOpenShowAndGo) {
    doctest::DocumentFolders folders(false);
    CDesignDoc doc;
    auto screen = CreateScreenByType(150);
    auto* sheet = new CQXResizePropSheet("Screen Properties", nullptr);
    sheet->AddSheetPage(new CScreenPropsCheckBoxes(sheet->GetBookCtrl(), screen.get(), &doc), "Settings");
    sheet->AddSheetPage(new CScreenPropsAttributesNavBtns(sheet->GetBookCtrl(), screen.get(), &doc), "Attributes");
    // This page receives its style data and its screen through fields, not through the
    // constructor. They are set before the page is laid out and shown, and they point into the
    // screen, which the test keeps until the end.
    auto* style = new CScreenPropsStyle(sheet->GetBookCtrl(), &doc);
    style->m_pStyleData = &screen->StyleData;
    style->m_pScreen = screen.get();
    sheet->AddSheetPage(style, "Style");
    sheet->LayoutSheet();
    ShowCloseDestroy(sheet, Pages(3));
    ShowCloseDestroy(new CheckBoxItemDlg(nullptr, screen.get(), 0, &doc), Title("Check Box Properties"));
    ShowCloseDestroy(new CNewThemeNameDlg(nullptr, "C:\\Themes", "C:\\Shared"), Title("New Theme Name"));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Smoke");
    // The combo box must be created before the preview panel: FirstId reads the child created
    // first, so swapping these two lines would break the check for 1276.
    new CLanguageComboBox(frame, 1276, &doc);
    new CImagePreviewPanel(frame);
    ShowCloseDestroy(frame, FirstId(1276));
}

TEST_F(SmokeTest, TheCustomScreenPageOpensShowsAndGoes) {
    doctest::DocumentFolders folders(false);
    CDesignDoc doc;
    // A screen without controls, and one with a control of every kind.
    for (bool filled : {false, true}) {
        // A fresh screen is made for each pass, so the controls of one do not carry over to the
        // next. It is declared before the sheet, whose page points to it.
        CKLNScreenCustom screen;
        auto* sheet = new CQXResizePropSheet("Screen Properties", nullptr);
        auto* page = new CScreenPropsCustom(sheet->GetBookCtrl(), &screen, &doc);
        sheet->AddSheetPage(page, "Settings");
        sheet->LayoutSheet();
        // The controls go in through the page's own editor, after the layout. Types run from 1 to
        // 13, and the first two values are ten times the type: type 3 gets {30, 30, 0, 0}, so no
        // two controls get the same ones.
        if (filled)
            for (int32_t type = 1; type <= 13; ++type) page->GetEditor()->InsertControl({type * 10, type * 10, 0, 0}, type);
        ShowCloseDestroy(sheet, Pages(1));
    }
}

} // namespace

TEST_F(SmokeTest, TheBuildSettingsSheetOpensShowsAndGoes) {
    doctest::DocumentFolders folders(false);
    CDesignDoc doc;
    // Without configurations, then with two.
    for (int configs : {0, 2}) {
        // The first pass adds nothing. In the second, i = 0 gives "Main" and i = 1 gives "Beta",
        // added before the run is made from the document. The sheet is then opened at its first,
        // its second and its last page, and each time it must have all six.
        for (int i = 0; i < configs; ++i) doc.BuildConfigs.AddConfig(i ? "Beta" : "Main");
        CBuildSettingsRun run(doc);
        for (int page : {0, 1, 5})
            ShowCloseDestroy(new CBuildSettingsPropertySheet("Build Settings", nullptr, page, run), Pages(6));
    }
}

namespace {

TEST_F(SmokeTest, TheSettingsWindowsOpenShowAndGo) {
    doctest::DocumentFolders folders(false);
    CDesignDoc doc;
    ShowCloseDestroy(new CVersionNameDlg(nullptr), Title("New Version"));
    ShowCloseDestroy(new CInsertValueDlg(nullptr), Title("Insert Value"));
    ShowCloseDestroy(new CAboutDlg(nullptr), Title("About Quorvane"));
    ShowCloseDestroy(new CNewScreenDlg(nullptr), Title("Create New Screen File"));
    ShowCloseDestroy(new CAddToGalleryDlg(nullptr), Title("Add to Gallery"));
    // The dialog is given the names that already exist, here a single one.
    ShowCloseDestroy(new CNewBuildConfigDlg(nullptr, {"Default"}), Title("New Build Configuration"));
    ShowCloseDestroy(new CSelectBuildConfigDlg("Default", {"Default"}, nullptr), Title("Select Build Configuration"));
    ShowCloseDestroy(new CSessionVarDlg(nullptr), Title("New Session Variable"));
    ShowCloseDestroy(new COrganizeVersionsDlg(nullptr, doc), Title("Organize Versions"));
    ShowCloseDestroy(new CAddLanguageDialog(nullptr, doc.LanguageMap.Entries, doc.ProjectLanguages, false),
                     Title("Add New Language"));
    {
        PreferencesPageValues values;
        // Fills the values from the document. This must come before the dialog is made, since the
        // dialog starts from them.
        CPreferencesCommit::Open(doc, values);
        auto* dlg = new CPreferencesDialog(nullptr, values, 0);
        // Visits each page once before the dialog is shown, so that a page which fails when
        // selected is caught even though only the last one stays visible.
        for (int i = 0; i < dlg->GetPageCount(); ++i) dlg->SelectPage(i);
        ShowCloseDestroy(dlg, Title("Preferences"));
    }
    {
        auto* sheet = new CQXResizePropSheet("Project File Properties", nullptr);
        sheet->AddSheetPage(new CProjFilePropsGeneral(sheet->GetBookCtrl()), "General");
        sheet->AddSheetPage(new CProjFilePropsStats(sheet->GetBookCtrl()), "Statistics");
        sheet->AddSheetPage(new CLanguageManager(sheet->GetBookCtrl(), doc), "Settings");
        sheet->LayoutSheet(false);
        ShowCloseDestroy(sheet, Pages(3));
    }
    {
        auto* progress = new BuildProgressDialog();
        // Create reports success as 1, and the test stops here if there is no window to show.
        ASSERT_EQ(progress->Create(nullptr), 1);
        ShowCloseDestroy(progress, Title("Operation Status"));
    }
}

TEST_F(SmokeTest, TheBuildWindowsOpenShowAndGo) {
    qv::platform::RecordingServices rec;
    qv::platform::ScopedServices scope(&rec);
    doctest::DocumentFolders folders(false);
    CDesignDoc doc;
    ShowCloseDestroy(new CProjectReportDlg(nullptr, &doc, GetSettingsStore()), Title("Generate Project Report"));
    CPublishRequest request;
    // The wizard gets pointers to the document and the request, so both are declared before it and
    // outlive it.
    auto* wizard = new CPublishWizard(nullptr, {&doc, nullptr, &request, {}});
    // Jumps straight to the output page. The title names the page that is shown, so the check
    // below also proves that the jump worked.
    wizard->ShowPage(wizard->OutputPage());
    ShowCloseDestroy(wizard, Title("Publish Wizard - Output"));
}

TEST_F(SmokeTest, TheControlDialogsAndTheScreenPropertiesSheetOpenShowAndGo) {
    doctest::DocumentFolders folders(false);
    CDesignDoc doc;
    CKLNScreenCustom custom;
    const std::pair<int32_t, const char*> dialogs[] = {
        {kCtrlButton, "Button Properties"},        {kCtrlStaticText, "Text Properties"},
        {kCtrlScrollingText, "Scrollable Text Properties"}, {kCtrlComboBox, "Combo Box Properties"},
        {kCtrlEditField, "Edit Properties"},       {kCtrlProgressBar, "Progress Bar Properties"},
        {kCtrlCheckBox, "Check Box Properties"},   {kCtrlListBox, "List Box Properties"}};
    for (const auto& [type, title] : dialogs) {
        // The screen keeps the control, and the returned pointer only refers to it. The controls
        // of earlier passes stay in the same screen.
        CKLNCtrlBase* control = custom.AddControl(CreateControlOfType(type));
        // The model decides which dialog is created. It is tested for null before it is
        // dereferenced, and it lives until the end of the pass, after ShowCloseDestroy has deleted
        // the dialog that uses it.
        auto model = CreateControlDialogModel(*control, custom);
        ASSERT_TRUE(model) << type;
        ShowCloseDestroy(CreateControlDialog(nullptr, *model, &doc), Title(title));
    }
    for (uint32_t type : {100u, 130u, 170u}) {
        auto screen = CreateScreenByType(type);
        ScreenPropertiesLauncher launcher;
        // The launcher runs its own modal loop and returns only when the sheet is closed, so
        // ShowCloseDestroy cannot be used. WhileModal runs the first function while the second one
        // blocks; the first finds the sheet and presses Cancel, and the launcher reports that as
        // 2.
        const int result = qvtest::WhileModal(
            [] {
                if (auto* sheet = qvtest::FindShown<CScreenPropsPropertySheet>()) qvtest::Press(sheet, wxID_CANCEL);
            },
            [&] { return launcher.ShowProperties(screen.get(), nullptr, &doc); });
        EXPECT_EQ(result, 2) << type;
    }
}

TEST_F(SmokeTest, TheProjectWizardWindowsOpenShowAndGo) {
    qv::platform::RecordingServices rec;
    qv::platform::ScopedServices scope(&rec);
    doctest::DocumentFolders folders(false);
    CDesignDoc doc;
    CProjectWizardModel model;
    // The model is filled from the settings and the document's theme before the sheet is built on
    // it.
    model.LoadDefaults(GetSettingsStore(), doc.ProjectData.ProjectTheme);
    auto* sheet = new CProjectWizardPropertySheet(nullptr, doc, model);
    // The pages are looked up by ID and shown one after another, so each is opened once. The title
    // follows the page, which is why the check below expects that of the options page.
    for (int id : {kWizPageGeneralInfo, kWizPageWindowSettings, kWizPageTheme, kWizPageDefineVersions,
                   kWizPageOptions})
        sheet->ShowPage(sheet->PageById(id));
    ShowCloseDestroy(sheet, Title("Project Wizard - Optional Features"));  // the last page shown
    // The dialog works on the entry that the model hands out for a new version, so the model must
    // outlive it.
    ShowCloseDestroy(new CVersionPropertiesDlg(nullptr, model.BeginAddVersion()), Title("Version Properties"));
}

TEST_F(SmokeTest, TheStartDialogAndTheCustomizeSheetOpenShowAndGo) {
    qv::platform::RecordingServices rec;
    qv::platform::ScopedServices scope(&rec);
    doctest::DocumentFolders folders(false);
    CDesignDoc doc;
    // The start dialog and the customize sheet below get a visible parent window, so it is shown
    // and its events are handled first.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Main", wxPoint(20, 20), wxSize(640, 480));
    frame->Show();
    PumpUi();
    // The program's own pictures, then none.
    const size_t before = folders.services.prompts.size();
    // The first archive opens without a prompt. The second causes exactly one, so the count rises
    // by 1 over both passes, and the dialog must still open with its first control in place.
    for (const char* archive : {"/Data/intro.izp", "/Data/none.izp"})
        ShowCloseDestroy(new CStartDialog(frame, qv::platform::HostToWinPath(std::string(QV_BIN_DIR) + archive),
                                          "C:\\p.qv2"),
                         FirstId(1018));
    // The prompts are read from the folders' own services and not from rec: the folders are
    // created after the scope, so theirs are the ones in use by then.
    ASSERT_EQ(folders.services.prompts.size(), before + 1);
    EXPECT_EQ(folders.services.prompts.back().text, "Failed to init archive image: bg.png");
    ShowCloseDestroy(new CCustomizeDialog(frame, CShortcutMap::Defaults()), Pages(2));
    // The frame was the parent and was not handed to ShowCloseDestroy, so it is destroyed here,
    // and the pump lets the deletion happen before the test ends.
    frame->Destroy();
    PumpUi();
}

TEST_F(SmokeTest, TheProjectSheetsOpenShowAndGo) {
    qv::platform::RecordingServices rec;
    qv::platform::ScopedServices scope(&rec);
    doctest::DocumentFolders folders(false);
    CDesignDoc doc;
    using Look = CProjectPropertySheet::Look;
    // The look is passed in place of a caption, so it also settles the title, as the check for
    // "Globals" below shows.
    auto sheet = [](const Look& look) { return new CProjectPropertySheet(look, nullptr, 0); };
    // Adds a script page to the given sheet under the given title. All these pages share the
    // document, and the sheet owns them.
    auto script = [&](CProjectPropertySheet* s, const char* title) {
        s->AddSheetPage(new CScriptPage(s->GetBookCtrl(), 0, 0, &doc), title);
    };
    {
        auto* s = sheet(CProjectPropertySheet::kProjectSettings);
        s->AddSheetPage(new CGenDesignSessionVariablesPg(s->GetBookCtrl(), &doc.SessionVars), "Session Variables");
        s->AddSheetPage(new CAppearanceThemePage(s->GetBookCtrl(), doc), "Theme");
        s->AddSheetPage(new CAppearanceBGWindowPage(s->GetBookCtrl()), "Background");
        s->AddSheetPage(new CGenDesignOptions(s->GetBookCtrl()), "Advanced");
        s->LayoutSheet(false);
        ShowCloseDestroy(s, Pages(4));
    }
    {
        auto* s = sheet(CProjectPropertySheet::kActions);
        // The four action pages differ only in their titles.
        for (const char* title : {"On Startup", "On Pre Patch", "On Post Patch", "On Shutdown"}) script(s, title);
        s->LayoutSheet(false);
        ShowCloseDestroy(s, Pages(4));
    }
    {
        auto* s = sheet(CProjectPropertySheet::kResources);
        s->AddSheetPage(new CPrimerFilesPage(s->GetBookCtrl(), doc), "Primer Files");
        script(s, "Global Functions");
        s->AddSheetPage(new CGlobalIncludesScriptFilesPage(s->GetBookCtrl(), &doc), "Includes");
        s->AddSheetPage(new CPluginsPage(s->GetBookCtrl(), doc), "Plugins");
        s->LayoutSheet(false);
        ShowCloseDestroy(s, Pages(4));
    }
    {
        auto* s = sheet(CProjectPropertySheet::kGlobals);
        script(s, "Global Functions");
        s->LayoutSheet(false);
        // The sheet has a single page, so its title is checked instead of the page count.
        ShowCloseDestroy(s, Title("Globals"));
    }
}

} // namespace

namespace {

TEST_F(SmokeTest, TheLookPagesOpenShowAndGo) {
    doctest::DocumentFolders folders(true);
    CDesignDoc doc;
    // Starts once on each page, so that both are tried as the page visible at first and as the one
    // that stays hidden.
    for (int start : {0, 1}) {
        auto* sheet = new CQXResizePropSheet("Project Settings", nullptr, start);
        auto* theme = new CAppearanceThemePage(sheet->GetBookCtrl(), doc);
        // The theme name comes from the document and is set before the sheet is shown, so the page
        // can start on the project's theme.
        theme->m_strThemeName = doc.ProjectData.ProjectTheme;
        sheet->AddSheetPage(theme, "Theme");
        sheet->AddSheetPage(new CAppearanceBGWindowPage(sheet->GetBookCtrl()), "Background");
        sheet->LayoutSheet();
        ShowCloseDestroy(sheet, Pages(2));
    }
}

} // namespace
TEST_F(SmokeTest, TheScreensPagesAndTheGalleryOpenShowAndGo) {
    doctest::DocumentFolders folders(false);
    CDesignDoc doc;
    // Empty groups, then a screen in each.
    for (int screens : {0, 1}) {
        // The second pass adds one screen to each group of the same document. This happens before
        // the new sheet is made, while no page holds a pointer to the groups.
        if (screens) {
            doc.BeforeScreens.push_back(CreateScreenByType(100));
            doc.DuringScreens.Screens.push_back(CreateScreenByType(130));
        }
        auto* sheet = new CQXResizePropSheet("Screens", nullptr);
        // The three pages work directly on the document's groups through pointers, and the last
        // two share the same one. The document must therefore outlive the sheet.
        sheet->AddSheetPage(new CScreensManagerPage(sheet->GetBookCtrl(), &doc.BeforeScreens, &doc, 1, "", -1),
                            "Before Patching");
        sheet->AddSheetPage(new CScreenProgressPage(sheet->GetBookCtrl(), &doc.DuringScreens, &doc), "Progress");
        sheet->AddSheetPage(new CScreensWhileInstallingPage(sheet->GetBookCtrl(), &doc.DuringScreens, &doc),
                            "While Patching");
        sheet->LayoutSheet(false);
        ShowCloseDestroy(sheet, Pages(3));
        // The gallery is opened in both passes too, so it is tried with an empty document and with
        // a filled one.
        ShowCloseDestroy(new CScreenGalleryDlg(nullptr, doc), Title("Screen Gallery"));
    }
}
