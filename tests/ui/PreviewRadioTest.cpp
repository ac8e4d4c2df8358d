// A Radio Buttons screen in the live preview: arrows move the check inside
// the group, Tab enters the group at its checked button and leaves it as
// one stop, Alt with a caption's "&" letter clicks the control, and a real
// click sets the screen's variable while the project's own value is back
// once the preview ends.

#include "tests/ui/DialogDriving.h"
#include "tests/ui/LivePreviewFixture.h"
#include "tests/ui/UiTestSupport.h"

#include "controls/ui/UiApplication.h"
#include "controls/ui/WxServices.h"
#include "document/DesignDoc.h"
#include "project/SessionVarManager.h"
#include "screens/KLNCtrlRadioButton.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNScreenBase.h"
#include "screens/KLNScreenRadioButtons.h"
#include "screens/ui/LivePreviewHost.h"
#include "screens/ui/RuntimeLookWindows.h"
#include "screens/ui/ScreenPreviewSession.h"

#include <wx/frame.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace qvtest;

namespace {

constexpr int32_t kRed = 604, kGreen = 605, kBlue = 606;

class PreviewRadioTest : public LivePreviewFixture {
protected:
    // Three options, Green preselected; the captions carry their letters.
    static std::unique_ptr<CKLNScreenRadioButtons> Screen() {
        auto s = std::make_unique<CKLNScreenRadioButtons>();
        s->CreateDefaultEvents();
        s->Name = "Pick";
        s->StyleData.ScreenW = 520;
        s->StyleData.ScreenH = 380;
        auto f = std::make_unique<CKLNLanguageFile>();
        f->Language.Name = "English";
        f->Language.Primary = 9;
        f->Language.Default = 1;
        s->AddDefaultMessages(&f->Messages);
        SetOrAddMessage(&f->Messages, "IDS_CTRL_BUTTON_NEXT", "&Next >");
        SetOrAddMessage(&f->Messages, "IDS_CTRL_BUTTON_BACK", "< &Back");
        SetOrAddMessage(&f->Messages, "IDS_CTRL_RADIO_BUTTON_01", "&Red");
        SetOrAddMessage(&f->Messages, "IDS_CTRL_RADIO_BUTTON_02", "&Green");
        SetOrAddMessage(&f->Messages, "IDS_CTRL_RADIO_BUTTON_03", "Bl&&ue");
        s->Languages.clear();
        s->Languages.push_back(std::move(f));
        s->MsgStore.SelectLanguage(9, {}, false);
        for (int32_t item = 0; item < 3; ++item) {
            s->AddItem(item);
            CKLNCtrlBase* radio = s->FindControlById(kRed + item);
            radio->Visible = 1;
            radio->Enabled = 1;
        }
        s->DefaultSelection = kGreen;
        s->Variable = "%Colour%";
        return s;
    }
    static int32_t IdOf(void* window) { return window ? static_cast<wxWindow*>(window)->GetId() : 0; }
    int32_t CheckedOf(CKLNScreenBase& s) const {
        for (int32_t id : {kRed, kGreen, kBlue})
            if (auto* r = dynamic_cast<CRuntimeLookWindow*>(WindowOf(s, id)); r && r->IsChecked()) return id;
        return 0;
    }
    // The key goes to the focused window, as the user's would.
    void Type(int key, int modifiers = wxMOD_NONE) {
        auto* focus = static_cast<wxWindow*>(host_.GetFocusWindow());
        if (!focus) return;
        wxUIActionSimulator sim;
        const wxRect r = focus->GetScreenRect();
        sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        PumpUi();
        sim.Char(key, modifiers);
        PumpUi();
    }
    // Runs an interactive preview of the screen; steps run once it shows.
    int RunWith(CKLNScreenBase& screen, const std::function<void()>& steps) {
        return RunPreview({&screen}, [&](CScreenPreviewSession&) { steps(); }, 15000);
    }
};

TEST_F(PreviewRadioTest, ArrowsMoveTheCheckAndTabTakesTheGroupAsOneStop) {
    auto screen = Screen();
    struct Step {
        int key;
        int modifiers;
        int32_t focus;    // the control that has the focus afterwards; 0: not a radio button
        int32_t checked;  // the checked radio button afterwards
    };
    // From the first radio button's tab stop on: Tab came into the group
    // at its checked button.
    const Step steps[] = {
        {WXK_DOWN, wxMOD_NONE, kBlue, kBlue},   {WXK_UP, wxMOD_NONE, kGreen, kGreen},
        {WXK_LEFT, wxMOD_NONE, kRed, kRed},     {WXK_RIGHT, wxMOD_NONE, kGreen, kGreen},
        {WXK_TAB, wxMOD_NONE, 0, kGreen},       {WXK_TAB, wxMOD_SHIFT, kGreen, kGreen},
        {WXK_TAB, wxMOD_SHIFT, 0, kGreen},      {WXK_TAB, wxMOD_NONE, kGreen, kGreen},
    };
    int32_t enteredAt = 0;
    std::vector<std::pair<int32_t, int32_t>> seen;
    std::string lastPrefix;
    RunWith(*screen, [&] {
        // Tab from the first stop until the group is reached.
        for (int i = 0; i < 6; ++i) {
            const int32_t at = IdOf(host_.GetFocusWindow());
            if (at >= kRed && at <= kBlue) break;
            void* before = host_.GetFocusWindow();
            Type(WXK_TAB);
            WaitFor([&] { return host_.GetFocusWindow() != before; });
        }
        enteredAt = IdOf(host_.GetFocusWindow());
        for (const Step& s : steps) {
            void* before = host_.GetFocusWindow();
            const size_t heard = prefixes_.size();
            Type(s.key, s.modifiers);
            WaitFor([&] { return host_.GetFocusWindow() != before; });
            const int32_t at = IdOf(host_.GetFocusWindow());
            seen.push_back({at >= kRed && at <= kBlue ? at : 0, CheckedOf(*screen)});
            if (s.key != WXK_TAB && prefixes_.size() > heard) lastPrefix = prefixes_.back();
        }
        Shot(wxGetTopLevelParent(WindowOf(*screen, kRed)), "qv-preview-radios");
    });
    EXPECT_EQ(enteredAt, kGreen);
    ASSERT_EQ(seen.size(), std::size(steps));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, steps[i].focus) << "step " << i;
        EXPECT_EQ(seen[i].second, steps[i].checked) << "step " << i;
    }
    EXPECT_EQ(lastPrefix, "local e_CtrlID=605; local e_MsgID=110;local e_Details={Checked = true;};");
    EXPECT_EQ(screen->DefaultSelection, kGreen);
}

TEST_F(PreviewRadioTest, AltWithACaptionsLetterClicksItsControl) {
    auto screen = Screen();
    struct Case {
        char key;
        int32_t checked;  // afterwards
        bool reported;    // a control message was heard
    };
    // "Bl&&ue" has no letter; "&Red" and "&Green" have theirs.
    const Case cases[] = {{'r', kRed, true}, {'u', kRed, false}, {'x', kRed, false}, {'g', kGreen, true}};
    std::vector<std::pair<int32_t, bool>> seen;
    bool nextEnded = false;
    std::string nextCaption;
    RunWith(*screen, [&] {
        if (auto* next = dynamic_cast<CRuntimeLookWindow*>(WindowOf(*screen, 100))) nextCaption = next->GetText();
        for (const Case& c : cases) {
            const size_t heard = events_.size();
            Type(c.key, wxMOD_ALT);
            WaitFor([&] { return events_.size() > heard; });
            seen.push_back({CheckedOf(*screen), events_.size() > heard});
        }
        // Alt+N is Next's: the preview ends.
        Type('n', wxMOD_ALT);
        WaitFor([&] { return WindowOf(*screen, 100) == nullptr; });
        nextEnded = Heard("Pick > On Next") && WindowOf(*screen, 100) == nullptr;
    });
    EXPECT_EQ(nextCaption, "&Next >");
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, cases[i].checked) << cases[i].key;
        EXPECT_EQ(seen[i].second, cases[i].reported) << cases[i].key;
    }
    EXPECT_TRUE(nextEnded);
}

TEST_F(PreviewRadioTest, AClickSetsTheVariableDuringThePreviewAndTheProjectsValueIsBackAfter) {
    CDesignDoc doc;
    doc.SessionVars.Set("%Colour%", "mine", 10);
    doc.SetModifiedFlag(false);
    auto screen = Screen();
    // The document previews a copy; the copy's windows are found through
    // the canvas.
    std::string during, afterLayout;
    bool clicked = false;
    wxTheApp->CallAfter([&] {
        CScreenPreviewCanvas* canvas = nullptr;
        WaitFor([&] {
            for (wxWindow* top : wxTopLevelWindows)
                if (auto* c = dynamic_cast<CScreenPreviewCanvas*>(top); c && c->IsShownOnScreen()) canvas = c;
            return canvas != nullptr;
        });
        if (!canvas) return;
        canvas->Raise();
        WaitFor([&] { return host_.GetFocusWindow() != nullptr; });
        afterLayout = doc.SessionVars.GetValue("%Colour%");
        wxWindow* blue = canvas->FindWindow(kBlue);
        if (blue) {
            wxUIActionSimulator sim;
            const wxRect r = blue->GetScreenRect();
            sim.MouseMove(r.x + 8, r.y + r.height / 2);
            PumpUi();
            sim.MouseClick();
            clicked = WaitFor([&] { return doc.SessionVars.GetValue("%Colour%") == "606"; });
        }
        during = doc.SessionVars.GetValue("%Colour%");
        canvas->Close();
    });
    ModalGuard guard([] {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* c = dynamic_cast<CScreenPreviewCanvas*>(top)) c->Close();
    }, 15000);
    doc.PreviewScreen(screen.get(), parent_);
    EXPECT_FALSE(guard.Fired());
    // Laying the screen out checks the preselected button before its
    // window and its screen link exist: only the click reaches the variable.
    EXPECT_EQ(afterLayout, "mine");
    EXPECT_TRUE(clicked);
    EXPECT_EQ(during, "606");
    EXPECT_TRUE(Heard("Pick > On Cancel"));
    EXPECT_EQ(doc.SessionVars.GetValue("%Colour%"), "mine");
    EXPECT_FALSE(doc.IsModified());
    // The screen previewed was a copy: its own choice is untouched.
    EXPECT_EQ(screen->DefaultSelection, kGreen);
}

} // namespace
