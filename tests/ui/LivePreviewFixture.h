#pragma once
// What the live preview's tests share: the live preview host in the
// application's services with the script events it hears, an opener frame,
// new screens, the windows the preview made for controls, and a preview run
// whose steps come once its window shows.

#include "tests/ui/UiTestSupport.h"

#include "controls/ui/UiApplication.h"
#include "controls/ui/WxServices.h"
#include "screens/KLNScreenBase.h"
#include "screens/ui/LivePreviewHost.h"
#include "screens/ui/ScreenPreviewSession.h"

#include <wx/frame.h>
#include <wx/utils.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qvtest {

class LivePreviewFixture : public UiTest {
protected:
    void SetUp() override {
        services().SetPreviewHost(&host_);
        host_.SetScriptHook([this](const std::string& name, const std::string& prefix, const std::string&) {
            events_.push_back(name);
            prefixes_.push_back(prefix);
            if (onEvent_) onEvent_();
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
    // Whether an event whose name ends so was heard.
    bool Heard(const std::string& ending) const {
        for (const std::string& e : events_)
            if (e.size() >= ending.size() && e.compare(e.size() - ending.size(), ending.size(), ending) == 0)
                return true;
        return false;
    }
    // Whether an event's script prefix starts so.
    bool HeardPrefix(const std::string& start) const {
        for (const std::string& p : prefixes_)
            if (p.rfind(start, 0) == 0) return true;
        return false;
    }
    // A new screen of the type with its default events, named "Shot".
    static std::unique_ptr<CKLNScreenBase> NewScreen(uint32_t type, int32_t w = 520, int32_t h = 380) {
        auto s = CreateScreenByType(type);
        s->InitNew();
        s->CreateDefaultEvents();
        s->Name = "Shot";
        s->StyleData.ScreenW = w;
        s->StyleData.ScreenH = h;
        return s;
    }
    // The window the preview made for the control; nullptr when none.
    static wxWindow* WindowOf(CKLNCtrlBase* c) {
        CPreviewWindow* w = c ? c->GetControlWindow() : nullptr;
        return w ? static_cast<wxWindow*>(w->Handle()) : nullptr;
    }
    static wxWindow* WindowOf(CKLNScreenBase& s, int32_t id) { return WindowOf(s.FindControlById(id)); }
    // Runs the preview of the screens with its own loop; steps run once the
    // window shows and has the focus somewhere. The preview is closed when
    // steps leave it open, and by the guard after guardMs when the steps
    // never came.
    int RunPreview(std::vector<CKLNScreenBase*> screens, const std::function<void(CScreenPreviewSession&)>& steps,
                   int guardMs = 10000) {
        CScreenPreviewSession session;
        ModalGuard guard([&] {
            if (CScreenPreviewCanvas* c = session.GetCanvas()) c->Close();
        }, guardMs);
        wxTheApp->CallAfter([&] {
            CScreenPreviewCanvas* canvas = session.GetCanvas();
            if (!canvas || !WaitFor([&] { return canvas->IsShownOnScreen(); })) return;
            canvas->Raise();
            WaitFor([&] { return host_.GetFocusWindow() != nullptr; });
            steps(session);
            if (CScreenPreviewCanvas* c = session.GetCanvas()) c->Close();
        });
        const int result = session.Run(&screens, parent_, "", false);
        EXPECT_FALSE(guard.Fired());
        return result;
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
    // Runs at each script event the host hears.
    std::function<void()> onEvent_;
    wxFrame* parent_ = nullptr;
};

} // namespace qvtest
