// The resizable property sheet.
#include "tests/ui/UiTestSupport.h"

#include "controls/WindowPlacementText.h"
#include "controls/ui/QVPage.h"
#include "controls/ui/QXResizePropSheet.h"
#include "controls/ui/UiEvents.h"
#include "core/SettingsStore.h"
#include "support/TestSupport.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/imaglist.h>

#include <filesystem>

using namespace qvtest;

namespace {

// Each test runs on a fresh fixture object, so the settings folder starts out empty and a
// placement stored by one test can't reach the next.
class PropSheetTest : public UiTest {
protected:
    // A sheet of three pages.
    static CQXResizePropSheet* MakeSheet(const std::string& caption, int width = -1, int height = -1) {
        // The sheet has no parent, so each test ends it with Destroy(). The pages take the sheet's
        // book control as parent, which is why the sheet has to exist before them.
        auto* sheet = new CQXResizePropSheet(caption, nullptr, 0, 0, width, height);
        for (const char* title : {"General", "Files", "Build"})
            sheet->AddSheetPage(new CQVPage(sheet->GetBookCtrl(), wxID_ANY), title);
        // The layout comes after the last page is added. InitSheet() is left to the caller, so
        // that a test can first set members that it reads.
        sheet->LayoutSheet();
        return sheet;
    }
    // Members are built in the order declared and destroyed in reverse: the folder must stand
    // before config_ takes its path, and the variable is put back before the folder goes.
    TempDir dir_;
    ScopedEnv config_{"XDG_CONFIG_HOME", dir_.hostPath("config").c_str()};
};

TEST_F(PropSheetTest, PlacementIsKeptPerCaptionWithBlanksAsUnderscores) {
    CQXResizePropSheet* first = MakeSheet("Project Settings");
    first->InitSheet();
    EXPECT_EQ(first->m_strPlacementName, "Project_Settings");
    first->SetSize(33, 44, 520, 430);
    first->Destroy();
    // Destroying a top-level window is finished in the event loop, so events are run before the
    // store is read.
    PumpUi();
    const std::string stored = GetSettingsStore().GetProfileString(kWindowPlacementsSection, "Project_Settings");
    const auto placement = ParseWindowPlacement(stored);
    // Stops the test here if the text doesn't parse, since the next lines dereference the result.
    // The raw text is printed on failure.
    ASSERT_TRUE(placement) << stored;
    EXPECT_EQ(placement->width, 520);
    EXPECT_EQ(placement->height, 430);

    // A second sheet of the same caption opens where the first was.
    CQXResizePropSheet* second = MakeSheet("Project Settings", 300, 200);
    // The sheet asked for 300x200, so a size of 520x430 can only come from the stored placement.
    second->InitSheet();
    EXPECT_EQ(second->GetSize(), wxSize(520, 430));
    second->Destroy();

    // An owner's own name wins over the caption.
    CQXResizePropSheet* named = MakeSheet("Project Settings");
    // The name has to be set before InitSheet(), which fills it from the caption only when the
    // owner has given none.
    named->m_strPlacementName = "Mine";
    named->InitSheet();
    named->Destroy();
    PumpUi();
    EXPECT_FALSE(GetSettingsStore().GetProfileString(kWindowPlacementsSection, "Mine").empty());
}

TEST_F(PropSheetTest, FirstOpeningIsLimitedToTheWorkAreaAndCentred) {
    const wxRect work = wxDisplay(0u).GetClientArea();
    // Asks for more than the screen has: with a work area of 1920x1040 this is 2420x1340, and both
    // sides must come back within the limits.
    CQXResizePropSheet* big = MakeSheet("Big Sheet", work.width + 500, work.height + 300);
    big->InitSheet();
    EXPECT_LE(big->GetSize().x, work.width);
    EXPECT_LE(big->GetSize().y, work.height);
    big->Destroy();

    CQXResizePropSheet* kept = MakeSheet("Kept Size");
    // The size as laid out, with no width or height requested. Nothing is stored under this
    // caption, so InitSheet() must keep the size and only move the sheet.
    const wxSize before = kept->GetSize();
    kept->InitSheet();
    EXPECT_EQ(kept->GetSize(), before);
    // Half of the space left over on each axis: a 400x300 sheet in a 1280x1024 work area lands at
    // (440, 362).
    EXPECT_EQ(kept->GetPosition(), wxPoint((work.width - before.x) / 2, (work.height - before.y) / 2));
    kept->Destroy();
}

TEST_F(PropSheetTest, ApplyWithoutMnemonicActivePageAtClose) {
    CQXResizePropSheet* sheet = MakeSheet("Apply Sheet");
    auto* apply = dynamic_cast<wxButton*>(sheet->FindWindow(wxID_APPLY));
    ASSERT_NE(apply, nullptr);
    // Checked before InitSheet() so that the comparison after it proves the ampersand was removed
    // there.
    EXPECT_TRUE(apply->GetLabel().Contains("&"));
    sheet->InitSheet();
    EXPECT_EQ(apply->GetLabel(), "Apply");
    sheet->GetBookCtrl()->SetSelection(2);
    // The member stays at -1 while the sheet is open, even after a page change; closing records
    // the index, here 2 for "Build".
    EXPECT_EQ(sheet->m_nActivePageAtClose, -1);
    sheet->Close();
    EXPECT_EQ(sheet->m_nActivePageAtClose, 2);
    sheet->Destroy();
}

TEST_F(PropSheetTest, TabImagesFromTheStripAndTheMaskColour) {
    // A strip of three 16x16 images; the first pixel of each is the mask.
    std::filesystem::create_directories(dir_.hostPath("prog/ui"));
    wxImage strip(48, 16);
    strip.SetRGB(wxRect(0, 0, 48, 16), 255, 0, 255);
    // The block covers pixels 4 to 11 of the first image only, so (6, 6) falls on the picture and
    // (0, 0) on the mask.
    strip.SetRGB(wxRect(4, 4, 8, 8), 200, 10, 10);
    ASSERT_TRUE(strip.SaveFile(ToWxHost(dir_.hostPath("prog/ui/900.png")), wxBITMAP_TYPE_PNG));
    ScopedEnv program("QUORVANE_PROGRAM_FOLDER", dir_.hostPath("prog").c_str());

    CQXResizePropSheet* sheet = MakeSheet("Tabbed");
    // The strip's number is also its file name, ui/900.png under the program folder. It must be
    // set before InitSheet(), which loads the images.
    sheet->m_nTabBitmap = 900;
    sheet->InitSheet();
    wxImageList* images = sheet->GetTabImages();
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->GetImageCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sheet->GetBookCtrl()->GetPageImage(i), i);
    const wxImage first = images->GetBitmap(0).ConvertToImage();
    EXPECT_TRUE(first.IsTransparent(0, 0));
    EXPECT_FALSE(first.IsTransparent(6, 6));
    sheet->Destroy();

    // A missing strip: an empty image list.
    CQXResizePropSheet* missing = MakeSheet("Untabbed");
    missing->m_nTabBitmap = 901;
    missing->InitSheet();
    ASSERT_NE(missing->GetTabImages(), nullptr);
    EXPECT_EQ(missing->GetTabImages()->GetImageCount(), 0);
    missing->Destroy();
}

// The pictures beside the program: a strip per sheet, one image per page,
// on the sheet's transparent colour, and the small icon on magenta.
TEST_F(PropSheetTest, ShippedTabStripsAndSmallIcon) {
    struct {
        int strip;
        uint32_t mask;
        int pages;
    } cases[] = {{568, 0xCCCCCC, 4}, {600, 0xC0C0C0, 3}, {364, 0xFF00FF, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strip);
        auto* sheet = new CQXResizePropSheet("Shipped", nullptr);
        for (int i = 0; i < c.pages; ++i) sheet->AddSheetPage(new CQVPage(sheet->GetBookCtrl(), wxID_ANY), "Page");
        sheet->LayoutSheet();
        sheet->m_nTabBitmap = c.strip;
        sheet->m_crMask = c.mask;
        sheet->m_bSmallIcon = 1;
        sheet->InitSheet();
        wxImageList* images = sheet->GetTabImages();
        // A null list counts as 0 images, so it is reported as a failure, and the loop below is
        // skipped instead of dereferencing it.
        EXPECT_EQ(images ? images->GetImageCount() : 0, c.pages);
        for (int i = 0; images && i < c.pages; ++i) {
            EXPECT_EQ(sheet->GetBookCtrl()->GetPageImage(i), i);
            const wxImage image = images->GetBitmap(i).ConvertToImage();
            EXPECT_EQ(image.GetSize(), wxSize(16, 16));
            EXPECT_TRUE(image.IsTransparent(0, 0));
            EXPECT_FALSE(image.IsTransparent(7, 8));
        }
        // The bundle is copied, so it outlives the sheet. Destroying the sheet before the ASSERT
        // means an early return doesn't leave it behind.
        const wxIconBundle icons = sheet->GetIcons();
        sheet->Destroy();
        ASSERT_EQ(icons.GetIconCount(), 1u);
        const wxIcon icon = icons.GetIconByIndex(0);
        EXPECT_EQ(icon.GetWidth(), 16);
        const wxImage picture = wxBitmap(icon).ConvertToImage();
        EXPECT_TRUE(picture.IsTransparent(0, 0));
        EXPECT_FALSE(picture.IsTransparent(7, 8));
    }
}

TEST_F(PropSheetTest, EyedropperTimerAndColourToTheActivePage) {
    CQXResizePropSheet* sheet = MakeSheet("Eyedropper");
    sheet->Show();
    sheet->SetBackgroundColour(wxColour(10, 200, 30));
    sheet->Refresh();
    sheet->Update();
    EXPECT_FALSE(sheet->IsEyedropperTimerRunning());
    sheet->EnableEyedropper(true);
    EXPECT_TRUE(sheet->IsEyedropperTimerRunning());
    // A start value that shows whether the handler ran: a colour of three bytes can't reach
    // 0xFFFFFFFF.
    uintptr_t colour = 0xFFFFFFFF;
    int messages = 0;
    // Bound to the active page and not to the sheet, since the page is where the colour is
    // delivered.
    BindWindowMessage(sheet->GetActiveSheetPage(), CQXResizePropSheet::kMsgEyedropperColour,
                      [&](CWindowMessageEvent& e) {
                          colour = e.GetWParam();
                          ++messages;
                      });
    // Takes screen coordinates and is called directly, without waiting for the timer. The count is
    // checked right after, so the message must arrive before the call returns.
    sheet->PickColourAt(sheet->GetScreenPosition() + wxPoint(2, 2));
    EXPECT_EQ(messages, 1);
    EXPECT_NE(colour, 0xFFFFFFFFu);
    sheet->EnableEyedropper(false);
    EXPECT_FALSE(sheet->IsEyedropperTimerRunning());
    EXPECT_FALSE(sheet->IsCapturing());
    sheet->Destroy();
}

// A page that counts its activations and refuses to be left while told to.
class StepPage : public CQVPage {
public:
    explicit StepPage(wxWindow* parent) : CQVPage(parent, wxID_ANY) {}
    bool OnValidatePage(wxWindow**) override { return !refuse; }
    void OnSetActive() override { ++activations; }
    bool refuse = false;
    int activations = 0;
};

TEST_F(PropSheetTest, WizardModeStepsThroughItsPagesByTheirHooks) {
    auto* sheet = new CQXResizePropSheet("Steps", nullptr, 0, 0, -1, -1, true);
    auto* first = new StepPage(sheet->GetBookCtrl());
    auto* second = new StepPage(sheet->GetBookCtrl());
    sheet->AddSheetPage(first, "One");
    sheet->AddSheetPage(second, "Two");
    sheet->LayoutSheet();
    sheet->Show();
    PumpUi();
    // The casts give the list a single element type, which the loop needs to deduce it.
    for (int id : {int(wxID_BACKWARD), int(wxID_FORWARD), CQXResizePropSheet::kCmdWizardFinish, int(wxID_CANCEL),
                   int(wxID_HELP)})
        EXPECT_NE(sheet->FindWindow(id), nullptr) << id;
    EXPECT_EQ(sheet->FindWindow(wxID_OK), nullptr);
    EXPECT_EQ(first->activations, 1);

    // The flags describe the whole state: Next isn't among them, so its button is disabled.
    sheet->SetWizardButtons(CQXResizePropSheet::kWizardBack | CQXResizePropSheet::kWizardFinish);
    EXPECT_TRUE(sheet->FindWindow(wxID_BACKWARD)->IsEnabled());
    EXPECT_FALSE(sheet->FindWindow(wxID_FORWARD)->IsEnabled());
    EXPECT_TRUE(sheet->FindWindow(CQXResizePropSheet::kCmdWizardFinish)->IsEnabled());

    // The default hooks validate: a refusing page keeps the wizard on it.
    first->refuse = true;
    // False means that the page didn't change. The disabled Next button plays no part, as the same
    // call succeeds below once the page agrees.
    EXPECT_FALSE(sheet->WizardNext());
    EXPECT_EQ(sheet->GetActiveSheetPage(), first);
    first->refuse = false;
    EXPECT_TRUE(sheet->WizardNext());
    EXPECT_EQ(sheet->GetActiveSheetPage(), second);
    // Still 1, so the refused attempt didn't activate the second page.
    EXPECT_EQ(second->activations, 1);
    EXPECT_FALSE(sheet->WizardNext());  // no page after the last
    EXPECT_TRUE(sheet->WizardBack());
    EXPECT_EQ(first->activations, 2);
    EXPECT_FALSE(sheet->WizardBack());

    // The Finish command ends it as Finish does, once the page lets it.
    first->refuse = true;
    wxCommandEvent finish(wxEVT_BUTTON, CQXResizePropSheet::kCmdWizardFinish);
    // WizardBack() left the first page active, so its refusal is the one that counts here.
    sheet->ProcessWindowEvent(finish);
    EXPECT_TRUE(sheet->IsShown());
    first->refuse = false;
    sheet->ProcessWindowEvent(finish);
    // Finishing hides the sheet without deleting it, so the return code can still be read. It is
    // wxID_OK although a wizard has no OK button.
    EXPECT_FALSE(sheet->IsShown());
    EXPECT_EQ(sheet->GetReturnCode(), wxID_OK);
    sheet->Destroy();
}

} // namespace
