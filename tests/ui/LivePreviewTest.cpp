// The screen preview window with its live controls: size and title, real
// clicks and keys reaching the screen's events at the recording hook,
// Escape and close, Next ending the preview.

#include "tests/ui/UiTestSupport.h"

#include "controls/ui/UiApplication.h"
#include "controls/ui/WxServices.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlCheckBox.h"
#include "screens/KLNScreenBase.h"
#include "screens/KLNScreenCheckBoxes.h"
#include "screens/ui/LivePreviewHost.h"
#include "screens/ui/RuntimeLookWindows.h"
#include "screens/ui/ScreenPreviewSession.h"

#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace qvtest;

namespace {

class LivePreviewTest : public UiTest {
protected:
    void SetUp() override {
        services().SetPreviewHost(&host_);
        host_.SetScriptHook([this](const std::string& name, const std::string& prefix, const std::string&) {
            events_.push_back(name);
            prefixes_.push_back(prefix);
        });
        parent_ = new wxFrame(nullptr, wxID_ANY, "Opener", wxPoint(10, 10), wxSize(200, 100));
        parent_->Show();
    }
    void TearDown() override {
        services().SetPreviewHost(nullptr);
        parent_->Destroy();
        UiTest::TearDown();
    }
    static CWxServices& services() { return static_cast<CUiApplication*>(wxTheApp)->GetUiServices(); }
    bool Heard(const std::string& ending) const {
        for (const std::string& e : events_)
            if (e.size() >= ending.size() && e.compare(e.size() - ending.size(), ending.size(), ending) == 0)
                return true;
        return false;
    }
    static std::unique_ptr<CKLNScreenBase> Screen(uint32_t type, int32_t w = 520, int32_t h = 380) {
        auto s = CreateScreenByType(type);
        s->InitNew();
        s->CreateDefaultEvents();
        s->Name = "Shot";
        s->StyleData.ScreenW = w;
        s->StyleData.ScreenH = h;
        return s;
    }
    static wxWindow* WindowOf(CKLNScreenBase& s, int32_t id) {
        CKLNCtrlBase* c = s.FindControlById(id);
        CPreviewWindow* w = c ? c->GetControlWindow() : nullptr;
        return w ? static_cast<wxWindow*>(w->Handle()) : nullptr;
    }
    static void ClickOn(wxWindow* w) {
        wxUIActionSimulator sim;
        const wxRect r = w->GetScreenRect();
        sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        PumpUi();
        sim.MouseClick();
        PumpUi();
    }
    // With QV_SCREENSHOTS set, the display is saved to /tmp/NAME.png for
    // a person to look at.
    static void Screenshot(const char* name) {
        if (!std::getenv("QV_SCREENSHOTS")) return;
        const std::string out = std::string("/tmp/") + name + ".png";
        const char* argv[] = {"gm", "import", "-window", "root", out.c_str(), nullptr};
        wxExecute(argv, wxEXEC_SYNC);
    }

    CLivePreviewHost host_;
    std::vector<std::string> events_, prefixes_;
    wxFrame* parent_ = nullptr;
};

TEST_F(LivePreviewTest, OpensWithTheScreensClientSizeAndTitle) {
    auto screen = Screen(kScreenButtons);
    std::vector<CKLNScreenBase*> screens{screen.get()};
    CScreenPreviewSession session;
    ASSERT_EQ(session.Run(&screens, parent_, "", true), 0);
    CScreenPreviewCanvas* canvas = session.GetCanvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(WaitFor([&] { return canvas->IsShownOnScreen(); }));
    EXPECT_EQ(canvas->GetClientSize(), wxSize(520, 380));
    EXPECT_EQ(canvas->GetTitle().utf8_string(), ExpandScreenText(screen->MsgStore.GetMessage("IDS_WINDOW_TITLE")));
    wxWindow* next = WindowOf(*screen, 100);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->IsShown());
    EXPECT_TRUE(static_cast<CRuntimeLookWindow*>(next)->IsDefault());
    EXPECT_TRUE(host_.IsWindow(canvas));
    PumpUi();
    wxMilliSleep(200);
    PumpUi();
    Screenshot("qv-preview-buttons");
    session.Close();
    PumpUi();
    EXPECT_EQ(session.GetCanvas(), nullptr);
    EXPECT_EQ(screen->FindControlById(100)->GetControlWindow(), nullptr);

    // No list or no parent: nothing opens.
    EXPECT_EQ(session.Run(nullptr, parent_, "", true), 1);
    EXPECT_EQ(session.Run(&screens, nullptr, "", true), 1);
    // An empty list ends at once.
    std::vector<CKLNScreenBase*> none;
    EXPECT_EQ(session.Run(&none, parent_, "", false), 0);
    EXPECT_EQ(session.GetCanvas(), nullptr);
}

TEST_F(LivePreviewTest, KeysAndClicksReachTheScreenAndNextEndsThePreview) {
    auto screen = Screen(kScreenButtons);
    std::vector<CKLNScreenBase*> screens{screen.get()};
    CScreenPreviewSession session;
    bool escapeKeptTheWindow = false, tabMoved = false;
    ModalGuard guard([&] {
        if (CScreenPreviewCanvas* c = session.GetCanvas()) c->Close();
    }, 8000);
    wxTheApp->CallAfter([&] {
        CScreenPreviewCanvas* canvas = session.GetCanvas();
        if (!canvas || !WaitFor([&] { return canvas->IsShownOnScreen(); })) return;
        canvas->Raise();
        WaitFor([&] { return host_.GetFocusWindow() != nullptr; });
        wxUIActionSimulator sim;
        sim.Char(WXK_ESCAPE);
        WaitFor([&] { return Heard("On Cancel"); });
        escapeKeptTheWindow = Heard("Shot > On Cancel") && session.GetCanvas() != nullptr;
        void* before = host_.GetFocusWindow();
        sim.Char(WXK_TAB);
        WaitFor([&] { return host_.GetFocusWindow() != before; });
        tabMoved = host_.GetFocusWindow() != before && host_.GetFocusWindow() != nullptr;
        // A real click on Next: "On Next" runs, and the preview ends.
        if (wxWindow* next = WindowOf(*screen, 100)) ClickOn(next);
    });
    EXPECT_EQ(session.Run(&screens, parent_, "", false), 0);
    EXPECT_FALSE(guard.Fired());
    EXPECT_TRUE(escapeKeptTheWindow);
    EXPECT_TRUE(tabMoved);
    EXPECT_TRUE(Heard("Shot > On Next"));
    EXPECT_EQ(session.GetCanvas(), nullptr);
    EXPECT_EQ(screen->FindControlById(100)->GetControlWindow(), nullptr);
}

TEST_F(LivePreviewTest, EnterClicksTheDefaultButton) {
    auto screen = Screen(kScreenButtons);
    std::vector<CKLNScreenBase*> screens{screen.get()};
    CScreenPreviewSession session;
    ModalGuard guard([&] {
        if (CScreenPreviewCanvas* c = session.GetCanvas()) c->Close();
    }, 8000);
    wxTheApp->CallAfter([&] {
        CScreenPreviewCanvas* canvas = session.GetCanvas();
        if (!canvas || !WaitFor([&] { return canvas->IsShownOnScreen(); })) return;
        canvas->Raise();
        WaitFor([&] { return host_.GetFocusWindow() != nullptr; });
        wxUIActionSimulator sim;
        sim.Char(WXK_RETURN);
    });
    EXPECT_EQ(session.Run(&screens, parent_, "", false), 0);
    EXPECT_FALSE(guard.Fired());
    EXPECT_TRUE(Heard("Shot > On Next"));
}

TEST_F(LivePreviewTest, CheckBoxClickReportsItsStateAndKeepsIt) {
    auto screen = Screen(kScreenCheckBoxes);
    auto* boxes = static_cast<CKLNScreenCheckBoxes*>(screen.get());
    ASSERT_TRUE(boxes->AddItem(0));
    std::vector<CKLNScreenBase*> screens{screen.get()};
    auto* box = dynamic_cast<CKLNCtrlCheckBox*>(screen->FindControlById(1300));
    ASSERT_NE(box, nullptr);
    box->Label = "Install the extras";
    box->Visible = 1;
    box->Enabled = 1;
    const int32_t was = box->Checked;
    CScreenPreviewSession session;
    ASSERT_EQ(session.Run(&screens, parent_, "", true), 0);
    CScreenPreviewCanvas* canvas = session.GetCanvas();
    ASSERT_TRUE(WaitFor([&] { return canvas && canvas->IsShownOnScreen(); }));
    wxWindow* w = WindowOf(*screen, box->ID);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(WaitFor([&] { return w->IsShownOnScreen(); }));
    PumpUi();
    Screenshot("qv-preview-checkboxes");
    ClickOn(w);
    ASSERT_TRUE(WaitFor([&] { return Heard("On Ctrl Message"); }));
    const std::string expected = std::string("local e_CtrlID=") + std::to_string(box->ID) +
                                 "; local e_MsgID=110;local e_Details={Checked = " + (was ? "false" : "true") + ";};";
    EXPECT_EQ(prefixes_.back(), expected);
    session.Close();
    PumpUi();
    EXPECT_EQ(box->Checked, was ? 0 : 1);  // what the user checked stays with the screen
}

} // namespace
