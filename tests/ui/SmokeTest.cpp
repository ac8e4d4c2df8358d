// Every window class opens, shows, closes and is destroyed.
#include "tests/ui/UiTestSupport.h"

#include "builder/ui/ProjectReportDlg.h"
#include "builder/ui/PublishWizard.h"
#include "controls/ui/QVPage.h"
#include "core/SettingsStore.h"
#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/WorkingDialog.h"
#include "core/ui/CalCRCDlg.h"
#include "core/ui/FileReferenceDlg.h"
#include "core/ui/WarningListDlg.h"
#include "platform/Services.h"
#include "document/DesignDoc.h"
#include "document/DesignViewModel.h"
#include "shell/ui/DesignView.h"
#include "shell/ui/EditMultipleValuesDlg.h"
#include "shell/ui/FileInfoDlg.h"
#include "shell/ui/FilePropertyPages.h"
#include "shell/ui/MultiPropertySheets.h"
#include "tests/document/DocumentTestSupport.h"
#include "scripting/ActionTemplate.h"
#include "scripting/ActionTemplateList.h"
#include "scripting/KLNAction.h"
#include "scripting/ui/ActionPages.h"
#include "scripting/ui/ImportRegistryDlg.h"
#include "scripting/ui/InsertFileReferenceDlg.h"
#include "scripting/ui/QXCodeEditorWnd.h"
#include "scripting/ui/AdvancedOptionsPage.h"
#include "scripting/ui/GlobalIncludesScriptFilesPage.h"
#include "scripting/ui/SessionVariablesPage.h"
#include "screens/ui/ScreenPreviewCtrl.h"

#include <wx/frame.h>
#include <wx/weakref.h>

using namespace qvtest;

namespace {

class SmokeTest : public UiTest {};

template <typename T>
void ShowCloseDestroy(T* window) {
    wxWeakRef<wxWindow> ref(window);
    window->Show();
    PumpUi();
    EXPECT_TRUE(window->IsShown());
    window->Destroy();
    PumpUi();
    EXPECT_FALSE(ref) << "not destroyed";
}

TEST_F(SmokeTest, EveryWindowOpensShowsAndGoes) {
    qv::platform::RecordingServices rec;
    qv::platform::ScopedServices scope(&rec);
    {
        auto* sheet = new CQXResizePropSheet("Smoke Sheet", nullptr);
        sheet->AddSheetPage(new CQVPage(sheet->GetBookCtrl(), wxID_ANY), "One");
        sheet->LayoutSheet();
        ShowCloseDestroy(sheet);
    }
    {
        auto* working = new CWorkingDialog(nullptr);
        ASSERT_TRUE(working->Create(nullptr));
        ShowCloseDestroy(working);
    }
    ShowCloseDestroy(new CWarningListDlg(nullptr));
    ShowCloseDestroy(new CFileReferenceDlg(nullptr));
    ShowCloseDestroy(new CCalCRCDlg(nullptr));
    ShowCloseDestroy(new CImportRegistryDlg(nullptr));
    ShowCloseDestroy(new CInsertFileReferenceDlg(nullptr));
    {
        CActionTemplateList list;
        auto t = std::make_unique<CActionTemplate>();
        t->Name = "Dialog.Message";
        CActionTemplate* tmpl = t.get();
        list.Add(std::move(t));
        CKLNAction call;
        call.Name = "Dialog.Message";
        std::string last;
        auto* sheet = new CQXResizePropSheet("Smoke Properties", nullptr);
        sheet->AddSheetPage(new CKLNActionSettingsPage(sheet->GetBookCtrl(), &call, tmpl, nullptr, {}), "Settings");
        sheet->LayoutSheet(false);
        ShowCloseDestroy(sheet);
        auto* wizard = new CQXResizePropSheet("Smoke Wizard", nullptr, 0, 0, -1, -1, true);
        wizard->AddSheetPage(new CActWizSelectActionPage(wizard->GetBookCtrl(), &call, &list, "", {}, &last), "1");
        wizard->AddSheetPage(new CActWizSettingsPage(wizard->GetBookCtrl(), &call, &list, nullptr, "", {}), "2");
        wizard->LayoutSheet();
        ShowCloseDestroy(wizard);
    }
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Script");
        auto editor = std::make_unique<CQXCodeEditorWnd>(frame);
        editor->SetUpLua();
        ShowCloseDestroy(frame);
        EXPECT_EQ(editor->GetWindow(), nullptr);
    }
    {
        // The project pages without a document or list.
        auto* sheet = new CQXResizePropSheet("Project Settings", nullptr);
        sheet->AddSheetPage(new CGenDesignSessionVariablesPg(sheet->GetBookCtrl(), nullptr), "Session Variables");
        sheet->AddSheetPage(new CGenDesignOptions(sheet->GetBookCtrl()), "Advanced");
        sheet->AddSheetPage(new CGlobalIncludesScriptFilesPage(sheet->GetBookCtrl(), nullptr), "Includes");
        sheet->LayoutSheet();
        ShowCloseDestroy(sheet);
    }
    ShowCloseDestroy(new CRenameSessionVarDlg(nullptr, "%Name%"));
    ShowCloseDestroy(new CGlobalScriptFilePropDlg(nullptr, nullptr));
    {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Thumbnail");
        new ScreenPreviewCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(160, 120));
        ShowCloseDestroy(frame);
    }
}

TEST_F(SmokeTest, TheFilePropertyWindowsOpenShowAndGo) {
    doctest::DocumentFolders folders(false);
    CDesignDoc doc;
    auto version = std::make_unique<CPatchVersion>();
    version->VersionName = "1.0";
    for (bool reference : {false, true}) {
        auto e = std::make_unique<CSetupFileData>();
        e->FileName = reference ? "*.*" : "a.txt";
        e->FldRef = reference;
        version->Files.push_back(std::move(e));
    }
    doc.Versions.push_back(std::move(version));
    CDesignViewModel list(doc, "1.0");
    list.ReloadList(false);
    list.SelectAll();
    CMultiItemPropertiesModel multi(list);
    for (auto& e : doc.Versions[0]->Files) ShowCloseDestroy(new CFilePropertiesSheet(nullptr, doc, "1.0", *e));
    ShowCloseDestroy(new CMultiPropertiesSheet(nullptr, multi, false));
    ShowCloseDestroy(new CMultiPropertiesSheet(nullptr, multi, true));
    ShowCloseDestroy(new EditMultipleValuesDlg(nullptr, CModifyModeText()));
    ShowCloseDestroy(new EditMultipleNumbersDlg(nullptr, CModifyModeNumber()));
    ShowCloseDestroy(new CFileInfoDlg(nullptr, FileInfoTexts()));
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
    view->SetVersionName("1.0");
    view->InitializeView();
    view->ReloadList(false);
    EXPECT_EQ(view->GetRowCount(), 1u);
    ShowCloseDestroy(frame);
}

TEST_F(SmokeTest, TheBuildWindowsOpenShowAndGo) {
    qv::platform::RecordingServices rec;
    qv::platform::ScopedServices scope(&rec);
    doctest::DocumentFolders folders(false);
    CDesignDoc doc;
    ShowCloseDestroy(new CProjectReportDlg(nullptr, &doc, GetSettingsStore()));
    CPublishRequest request;
    auto* wizard = new CPublishWizard(nullptr, {&doc, nullptr, &request, {}});
    wizard->ShowPage(wizard->OutputPage());
    ShowCloseDestroy(wizard);
}

} // namespace
