// Every window class opens, shows, closes and is destroyed.
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/QVPage.h"
#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/WorkingDialog.h"
#include "core/ui/CalCRCDlg.h"
#include "core/ui/FileReferenceDlg.h"
#include "core/ui/WarningListDlg.h"
#include "platform/Services.h"
#include "scripting/ui/AdvancedOptionsPage.h"
#include "scripting/ui/GlobalIncludesScriptFilesPage.h"
#include "scripting/ui/SessionVariablesPage.h"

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
}

} // namespace
