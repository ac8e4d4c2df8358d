// Every window class opens, shows, closes and is destroyed.
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/QVPage.h"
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

} // namespace
