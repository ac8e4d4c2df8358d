#pragma once
// What the windows' tests share: a fixture that fails a test leaving a
// window open, bounded waits for an effect, the test dialog hook that
// reports to GoogleTest and a hook's answer by a function of the dialog.

#include <gtest/gtest.h>

#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/filedlg.h>

// Failures of wxTEST_DIALOG become test failures.
class CGTestModalHook;
#define wxTEST_DIALOG_HOOK_CLASS CGTestModalHook
#include <wx/testing.h>

class CGTestModalHook : public wxTestingModalHook {
public:
    explicit CGTestModalHook(const char* file = nullptr, int line = 0, const char* func = nullptr)
        : wxTestingModalHook(file, line, func) {}
protected:
    void ReportFailure(const wxString& msg) override { ADD_FAILURE() << msg.utf8_string(); }
};

#include <functional>
#include <string>

namespace qvtest {

// Runs pending events and idle processing (so destroyed windows go).
void PumpUi();
// Pumps until the condition holds or about two seconds passed.
bool WaitFor(const std::function<bool()>& condition);
// The same for an effect another process has to bring about (the window
// manager, the X server, xdotool, a child program), which may answer late
// on a busy machine: up to fifteen seconds.
bool WaitForOutside(const std::function<bool()>& condition);
// The clipboard's text (or the primary selection's, "primary") as another
// program (xclip) reads it; this process keeps answering while it does.
std::string ReadClipboardElsewhere(const char* selection = "clipboard");
// Another program (xclip) takes the clipboard with the file's bytes as
// text; true once this process reads that text from the clipboard (the
// process xclip leaves behind may take it a moment after the command ends).
bool PutFileOnClipboardElsewhere(const std::string& hostFile);

class UiTest : public ::testing::Test {
protected:
    void TearDown() override;
};

// Runs a function on the dialog that a test hook answers; its result ends
// the dialog.
template <class T>
class ExpectModalRun : public wxExpectModalBase<T, ExpectModalRun<T>> {
public:
    explicit ExpectModalRun(std::function<int(T*)> f) : m_f(std::move(f)) {}

protected:
    int OnInvoked(T* dlg) const override { return m_f(dlg); }

private:
    std::function<int(T*)> m_f;
};

} // namespace qvtest

#include <string>
inline wxString ToWxHost(const std::string& host) { return wxString::FromUTF8(host); }

namespace qvtest {
// Makes the application's help topic map hold only topic ->
// "/Dialogs/<topic>.htm" for the life of the object.
class ScopedHelpTopics {
public:
    explicit ScopedHelpTopics(std::initializer_list<const char*> topics);
    ~ScopedHelpTopics();
    // What the services were asked to show for the topic.
    static std::string DisplayTextOf(const std::string& topic);
};
} // namespace qvtest

#include <wx/frame.h>
#include <wx/panel.h>

namespace qvtest {
// A frame with a panel that counts the button events it receives.
class ButtonPanelTest : public UiTest {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "Buttons", wxPoint(50, 50), wxSize(320, 240));
        panel_ = new wxPanel(frame_);
        panel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            ++clicks_;
            lastId_ = e.GetId();
        });
    }
    void TearDown() override {
        frame_->Destroy();
        UiTest::TearDown();
    }
    // Shows the frame and waits until it is on screen.
    void ShowAll() {
        frame_->Show();
        frame_->Raise();
        ASSERT_TRUE(WaitFor([&] { return frame_->IsShownOnScreen(); }));
        PumpUi();
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    int clicks_ = 0;
    int lastId_ = 0;
};
} // namespace qvtest

#include <wx/timer.h>

namespace qvtest {
// A timer that runs a function; it also fires inside nested event loops
// (modal dialogs, popup menus).
class FunctionTimer : public wxTimer {
public:
    explicit FunctionTimer(std::function<void()> f) : m_f(std::move(f)) {}
    ~FunctionTimer() override { Stop(); }
    void Notify() override { m_f(); }

private:
    std::function<void()> m_f;
};

// Rescues a test whose real input failed to end a modal loop: after the
// given time it runs the rescue once, so that the test fails instead of
// hanging. Fired() tells the test that the input did not work.
class ModalGuard {
public:
    ModalGuard(std::function<void()> rescue, int ms = 5000)
        : m_timer([this, rescue = std::move(rescue)] {
              m_fired = true;
              rescue();
          }) {
        m_timer.StartOnce(ms);
    }
    bool Fired() const { return m_fired; }

private:
    bool m_fired = false;
    FunctionTimer m_timer;
};
} // namespace qvtest

#include <wx/uiaction.h>
#include <wx/window.h>

namespace qvtest {

// A real left click (or double click) at a point of a window's client area.
inline void ClickAt(wxWindow* window, int x, int y, bool twice = false) {
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(wxPoint(x, y)));
    PumpUi();
    if (twice)
        sim.MouseDblClick();
    else
        sim.MouseClick();
    PumpUi();
}

} // namespace qvtest

#include <vector>

namespace qvtest {

// A real right click at a point of a window's client area: the items of
// the popup menu it opens, as shown ("-" for a separator, mnemonics and
// accelerators left out), then the key typed into the open menu (an
// item's mnemonic chooses it; 0 closes the menu with Escape). Empty when
// no menu opened.
std::vector<std::string> RightClickMenu(wxWindow* window, const wxPoint& at, int key = 0);

// Records the modal dialog that is showing.
class ShownDialogHook : public wxModalDialogHook {
public:
    ShownDialogHook() { Register(); }
    ~ShownDialogHook() override { Unregister(); }
    wxDialog* shown = nullptr;
    int count = 0;

protected:
    int Enter(wxDialog* dialog) override {
        shown = dialog;
        ++count;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { shown = nullptr; }
};

} // namespace qvtest
