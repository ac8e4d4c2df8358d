// Every window class opens, shows, closes and is destroyed.
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/QVPage.h"
#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/WorkingDialog.h"
#include "core/ui/CalCRCDlg.h"
#include "core/ui/FileReferenceDlg.h"
#include "core/ui/WarningListDlg.h"
#include "platform/Services.h"
#include "screens/ui/ScreenPreviewCtrl.h"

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
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Thumbnail");
        new ScreenPreviewCtrl(frame, wxID_ANY, wxDefaultPosition, wxSize(160, 120));
        ShowCloseDestroy(frame);
    }
}

} // namespace
