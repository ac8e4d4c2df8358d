#pragma once
// Driving modal dialogs from a test: the shown window of a class, a script
// run once the dialog's loop is up, a button press, and a picture of a
// window for looking at it.

#include "tests/ui/UiTestSupport.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace qvtest {

// A window destroyed but not yet deleted is not counted: it stays in the
// list until the next idle pass and, while it is the only one shown, shown.
template <typename T>
T* FindShown() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* t = dynamic_cast<T*>(w); t && w->IsShown() && !wxPendingDelete.Member(w)) return t;
    return nullptr;
}

// The modal dialogs running now.
inline std::vector<wxDialog*> ModalDialogs() {
    std::vector<wxDialog*> out;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) out.push_back(d);
    return out;
}

// Runs call, which shows a modal dialog, and script once the dialog runs
// (a dialog that real input opens, or a large one on a loaded machine, may
// take a while; after 30 seconds the script runs regardless); a dialog the
// script leaves open is ended 15 seconds after the script started.
template <typename Call>
auto WhileModal(std::function<void()> script, Call call) {
    bool ran = false;
    const std::vector<wxDialog*> before = ModalDialogs();
    int polls = 0;
    std::optional<ModalGuard> guard;
    FunctionTimer timer([&] {
        bool opened = false;
        for (wxDialog* d : ModalDialogs())
            if (std::find(before.begin(), before.end(), d) == before.end()) opened = true;
        if (!opened && ++polls < 600) {
            timer.StartOnce(50);
            return;
        }
        ran = true;
        guard.emplace([] {
            for (wxDialog* d : ModalDialogs()) d->EndModal(wxID_CANCEL);
        }, 15000);
        script();
    });
    timer.StartOnce(100);
    auto result = call();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(guard && guard->Fired()) << "the script did not end the dialog";
    return result;
}

// Sends a button's click to it.
inline void Press(wxWindow* top, int id) {
    wxWindow* button = top->FindWindow(id);
    ASSERT_TRUE(button) << id;
    wxCommandEvent e(wxEVT_BUTTON, id);
    e.SetEventObject(button);
    button->ProcessWindowEvent(e);
    PumpUi();
}

// Typed keys go to the window under the pointer (no window manager here):
// the pointer moves over w, which takes the focus.
inline void FocusForKeys(wxWindow* w) {
    wxUIActionSimulator sim;
    const wxRect r = w->GetScreenRect();
    sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
    PumpUi();
    w->SetFocus();
    EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == w; }));
}

// With QV_SHOT_DIR set, the window's picture goes to <dir>/<name>.png once
// it is drawn.
void Shot(wxWindow* window, const char* name);

} // namespace qvtest
