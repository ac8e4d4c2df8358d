// The script editor window with real input: lists and tips while typing,
// the syntax check key, the context menu, Ctrl with a double click, help,
// dropped files, and pictures of the window.
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/GtkAccess.h"

#include "platform/Services.h"
#include "scripting/CodeEditorPreferences.h"
#include "scripting/KLNAction.h"
#include "scripting/ui/QXCodeEditorWnd.h"
#include "scripting/ui/StcCodeEditorControl.h"
#include "scripting/ui/WxScriptEditorServices.h"
#include "support/TestSupport.h"

#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/stc/stc.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace qvtest;

namespace {

// Saves a picture of the screen area of the window when QV_SCREENSHOT_DIR
// names a folder.
void Screenshot(wxWindow* w, const char* name, wxSize extra = wxSize(0, 0)) {
    const char* folder = std::getenv("QV_SCREENSHOT_DIR");
    if (!folder) return;
    w->Refresh();
    w->Update();
    for (int i = 0; i < 20; ++i) {
        PumpUi();
        wxMilliSleep(20);
    }
    const auto root = GtkCall<void* (*)()>("gdk_get_default_root_window");
    const auto grab = GtkCall<void* (*)(void*, int, int, int, int)>("gdk_pixbuf_get_from_window");
    const auto save = GtkCall<int (*)(void*, const char*, const char*, void**, ...)>("gdk_pixbuf_save");
    const auto unref = GtkCall<void (*)(void*)>("g_object_unref");
    if (!root || !grab || !save || !unref) return;
    const wxRect r = w->GetScreenRect();
    void* pixbuf = grab(root(), r.x, r.y, r.width + extra.x, r.height + extra.y);
    if (!pixbuf) return;
    const std::string path = std::string(folder) + "/" + name + ".png";
    save(pixbuf, path.c_str(), "png", nullptr, nullptr);
    unref(pixbuf);
}

// Counts the left-button releases that reach the application, before any
// window handles them. Once a double click's second release has come, its
// presses have been handled and what they posted is queued.
class LeftReleases : public wxEventFilter {
public:
    LeftReleases() { wxEvtHandler::AddFilter(this); }
    ~LeftReleases() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_LEFT_UP) ++count;
        return Event_Skip;
    }
    int count = 0;
};

struct Recorder : CNullScriptEditorServices {
    std::vector<std::string> log;
    ScriptEditorMenuItem menu;
    bool EditActionProperties(CKLNAction& call, const CActionTemplate& t, const ScriptActionHelp&,
                              const ActionContext*) override {
        log.push_back("edit " + t.Name + " " + std::to_string(call.Arguments.size()));
        return false;
    }
    int32_t ShowContextMenu(const ScriptEditorMenuItem& m, int, int) override {
        log.push_back("menu");
        menu = m;
        return 0;
    }
    void FocusEditor() override { log.push_back("focus"); }
    void RedrawEditor() override {
        if (redraw) redraw();
    }
    std::function<void()> redraw;
};

std::unique_ptr<CActionTemplate> Action(const std::string& name, std::vector<std::string> args) {
    auto t = std::make_unique<CActionTemplate>();
    t->Name = name;
    for (const std::string& a : args) {
        auto arg = std::make_unique<CActionArgument>();
        arg->Name = a;
        t->Arguments.push_back(std::move(arg));
    }
    return t;
}

class QXCodeEditorWndTest : public UiTest {
protected:
    void SetUp() override {
        CCodeEditorKeyboard::ResetForTests();
        frame = new wxFrame(nullptr, wxID_ANY, "Script Editor", wxPoint(40, 40), wxSize(640, 400));
        Open(&recorder);
    }
    void Open(IScriptEditorServices* services) {
        wnd = std::make_unique<CQXCodeEditorWnd>(frame, wxID_ANY, nullptr, services);
        stc = wnd->GetWindow();
        CActionTemplateList catalogue;
        catalogue.Add(Action("Dialog.Message", {"Title", "Text"}));
        catalogue.Add(Action("Dialog.Input", {"Title"}));
        catalogue.Add(Action("File.Copy", {"Source", "Target"}));
        CQXCodeEditor& e = wnd->Editor();
        e.SetUpLua();
        e.LoadActionTemplates(&catalogue);
        e.AddConstant("MB_OK", "MB_OK=0");
        e.BuildWordLists();
        InstallDefaultHotKeys(wnd->Control());
        if (services == &recorder) {
            real = std::make_unique<CWxScriptEditorServices>(wnd->Control());
            recorder.redraw = [this] { real->RedrawEditor(); };
        }
    }
    void TearDown() override {
        recorder.redraw = nullptr;
        real.reset();
        wnd.reset();
        frame->Destroy();
        CCodeEditorKeyboard::ResetForTests();
        UiTest::TearDown();
    }
    void ShowAndFocus() {
        frame->Show();
        ASSERT_TRUE(WaitFor([&] { return stc->IsShownOnScreen(); }));
        PumpUi();
        wxUIActionSimulator sim;
        const wxRect r = stc->GetScreenRect();
        sim.MouseMove(r.x + r.width / 2, r.y + r.height - 20);
        PumpUi();
        sim.MouseClick();
        ASSERT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == stc; }));
        PumpUi();
    }
    void Type(const char* text) {
        wxUIActionSimulator sim;
        for (const char* p = text; *p; ++p) {
            const bool shifted = (*p >= 'A' && *p <= 'Z') || std::strchr("\"()_", *p);
            sim.Char(*p, shifted ? wxMOD_SHIFT : wxMOD_NONE);
            PumpUi();
        }
    }
    void Key(int code, int modifiers = wxMOD_NONE) {
        wxUIActionSimulator sim;
        sim.Char(code, modifiers);
        PumpUi();
    }
    CStcCodeEditorControl& control() { return wnd->Control(); }
    void CaretToEnd() {
        const int32_t last = control().GetLineCount() - 1;
        control().SetSelection({last, control().GetLineLength(last), last, control().GetLineLength(last)});
    }

    qv::platform::RecordingServices prompts;
    qv::platform::ScopedServices scoped{&prompts};
    Recorder recorder;
    wxFrame* frame = nullptr;
    std::unique_ptr<CQXCodeEditorWnd> wnd;
    std::unique_ptr<CWxScriptEditorServices> real;
    wxStyledTextCtrl* stc = nullptr;
};

} // namespace

TEST_F(QXCodeEditorWndTest, ListsAndTipsWhileTyping) {
    ASSERT_NO_FATAL_FAILURE(ShowAndFocus());
    Type("Dialog.");
    ASSERT_TRUE(WaitFor([&] { return control().IsListShown(); }));
    EXPECT_TRUE(wnd->Editor().MemberListMode());
    EXPECT_EQ(stc->AutoCompGetCurrentText(), "Message");  // members in reverse
    Screenshot(frame, "script-editor-members", wxSize(0, 0));
    Key(WXK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return !control().IsListShown(); }));
    EXPECT_EQ(control().GetText(), "Dialog.Message");

    // Ctrl+Space lists everything.
    Key(WXK_RETURN);
    Key(WXK_SPACE, wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([&] { return control().IsListShown(); }));
    EXPECT_FALSE(wnd->Editor().MemberListMode());
    EXPECT_EQ(stc->AutoCompGetCurrentText(), "Dialog.Message");
    Key(WXK_ESCAPE);
    ASSERT_TRUE(WaitFor([&] { return !control().IsListShown(); }));

    // One name left: the completion tip, taken with Tab and no tab typed.
    Type("fi");
    ASSERT_TRUE(WaitFor([&] { return control().IsTipShown(); }));
    EXPECT_EQ(control().GetTipKind(), kTipCompletion);
    Screenshot(frame, "script-editor-completion");
    Key(WXK_TAB);
    EXPECT_TRUE(WaitFor([&] { return control().GetLine(1) == "File.Copy"; })) << control().GetLine(1);
    EXPECT_EQ(control().GetText().find('\t'), std::string::npos);

    // "(" shows the prototype, "," moves its highlight, ")" closes it.
    Type("(");
    ASSERT_TRUE(WaitFor([&] { return control().IsTipShown() && control().GetTipKind() == kTipCall; }));
    EXPECT_EQ(wnd->Editor().TipArgument(), 0);
    Screenshot(frame, "script-editor-call-tip");
    Type("\"a\",");
    EXPECT_TRUE(WaitFor([&] { return wnd->Editor().TipArgument() == 1; }));
    EXPECT_TRUE(control().IsTipShown());
    Type("\"b\")");
    EXPECT_TRUE(WaitFor([&] { return !control().IsTipShown(); }));
    EXPECT_EQ(control().GetLine(1), "File.Copy(\"a\",\"b\")");
}

TEST_F(QXCodeEditorWndTest, AListTheCompletionTipClosesLeavesNoMembersBehind) {
    ASSERT_NO_FATAL_FAILURE(ShowAndFocus());
    // "File." has one member, which is also the one name the word can still
    // become: the tip takes the list's place, and the list is gone for the
    // editor too.
    Type("File.");
    ASSERT_TRUE(WaitFor([&] { return control().IsTipShown(); }));
    EXPECT_EQ(control().GetTipKind(), kTipCompletion);
    EXPECT_FALSE(control().IsListShown());
    EXPECT_FALSE(wnd->Editor().MemberListMode());
    Key(WXK_ESCAPE);
    ASSERT_TRUE(WaitFor([&] { return !control().IsTipShown(); }));

    // A typed prefix: Ctrl+Space lists the whole catalogue, the first name
    // of the prefix selected.
    Key(WXK_RETURN);
    Type("Fil");
    Key(WXK_ESCAPE);  // the completion tip goes; Ctrl+Space then lists
    Key(WXK_SPACE, wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([&] { return control().IsListShown(); }));
    EXPECT_FALSE(wnd->Editor().MemberListMode());
    EXPECT_EQ(stc->AutoCompGetCurrentText(), "File.Copy");
    Screenshot(frame, "script-editor-prefix-list");
    Key(WXK_ESCAPE);
    ASSERT_TRUE(WaitFor([&] { return !control().IsListShown(); }));

    // An object name: Ctrl+Space lists its members.
    Key(WXK_RETURN);
    Type("Dialog.");
    ASSERT_TRUE(WaitFor([&] { return control().IsListShown(); }));
    Key(WXK_ESCAPE);
    ASSERT_TRUE(WaitFor([&] { return !control().IsListShown(); }));
    Key(WXK_SPACE, wxMOD_CONTROL);
    ASSERT_TRUE(WaitFor([&] { return control().IsListShown(); }));
    EXPECT_TRUE(wnd->Editor().MemberListMode());
    EXPECT_EQ(stc->AutoCompGetCurrentText(), "Message");
    Key(WXK_ESCAPE);
}

TEST_F(QXCodeEditorWndTest, SyntaxCheckKeyShowsTheErrorAndMovesTheCaret) {
    control().SetText("local a = 1\r\nif then\r\nend\r\n");
    ASSERT_NO_FATAL_FAILURE(ShowAndFocus());
    control().SetSelection({0, 0, 0, 0});
    Key(WXK_F12);
    ASSERT_TRUE(WaitFor([&] { return prompts.prompts.size() == 1; }));
    EXPECT_EQ(prompts.prompts[0].caption, "Syntax Error");
    EXPECT_EQ(prompts.prompts[0].text.rfind("Line=2: ", 0), 0u) << prompts.prompts[0].text;
    EXPECT_EQ(control().GetCaret().Line, 1);
}

TEST_F(QXCodeEditorWndTest, MouseAndHelp) {
    ASSERT_NO_FATAL_FAILURE(ShowAndFocus());
    wxUIActionSimulator sim;
    // A right click on the empty script shows the menu.
    const wxRect r = stc->GetScreenRect();
    sim.MouseMove(r.x + 120, r.y + 60);
    PumpUi();
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(WaitFor([&] { return !recorder.log.empty(); }));
    EXPECT_EQ(recorder.log.at(0), "menu");
    EXPECT_EQ(recorder.menu.Items.size(), 23u);

    // Ctrl with a double click on a call opens Edit Action; a plain one does not.
    recorder.log.clear();
    control().SetText("x = Dialog.Input(\"Name\")");
    PumpUi();
    const int pos = stc->PositionFromLine(0) + 8;
    const wxPoint at = stc->ClientToScreen(stc->PointFromPosition(pos)) + wxPoint(2, 4);
    sim.MouseMove(at);
    PumpUi();
    {
        LeftReleases released;
        sim.MouseDblClick();
        ASSERT_TRUE(WaitFor([&] { return released.count >= 2; })) << "the double click never arrived";
        PumpUi();  // the edit the double click posts
    }
    EXPECT_EQ(stc->GetSelectedText().utf8_string(), "Dialog");  // the double click selected the word under it
    EXPECT_TRUE(recorder.log.empty());
    // Past the double-click time, so that the next clicks make a pair of their own.
    for (int i = 0; i < 10; ++i) {
        wxMilliSleep(100);
        PumpUi();
    }
    sim.KeyDown(WXK_CONTROL);
    EXPECT_TRUE(WaitFor([] { return wxGetKeyState(WXK_CONTROL); }));
    sim.MouseDblClick();
    PumpUi();
    sim.KeyUp(WXK_CONTROL);
    EXPECT_TRUE(WaitFor([&] { return !recorder.log.empty(); }));
    EXPECT_EQ(recorder.log, std::vector<std::string>{"edit Dialog.Input 1"});

    // F1 on the call asks for that action's help.
    std::vector<std::string> asked;
    wnd->Editor().SetHelpCallback([&](const std::string& name) { asked.push_back(name); });
    control().SetSelection({0, 6, 0, 6});
    Key(WXK_F1);
    EXPECT_TRUE(WaitFor([&] { return asked.size() == 1; }));
    EXPECT_EQ(asked, std::vector<std::string>{"Dialog.Input"});
}

TEST_F(QXCodeEditorWndTest, DroppedFileIsAppended) {
    TempDir dir;
    ASSERT_TRUE(WriteHostFile(dir.hostPath("more.lua"), "b = 2"));
    control().SetText("a = 1");
    ASSERT_TRUE(control().GetListener());
    control().GetListener()->OnFilesDropped({dir.winPath("more.lua"), dir.winPath("x.txt")});
    EXPECT_EQ(control().GetText(), "a = 1\r\nb = 2");
    EXPECT_TRUE(control().IsModified());
}

TEST_F(QXCodeEditorWndTest, ContextMenuOnScreen) {
    // The program's services show the menu; Escape closes it unchosen.
    wnd.reset();
    Open(nullptr);
    control().SetText("-- Welcome\r\nlocal r = Dialog.Message(\"Hello\", \"Text\");\r\n");
    ASSERT_NO_FATAL_FAILURE(ShowAndFocus());
    Screenshot(frame, "script-editor");
    control().SetSelection({1, 14, 1, 14});
    bool shot = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!shot) Screenshot(frame, "script-editor-menu", wxSize(260, 200));
        shot = true;
        wxUIActionSimulator sim;  // again on every tick until the menu goes
        sim.Char(WXK_ESCAPE);
    });
    timer.Start(400);
    const std::string before = control().GetText();
    EXPECT_TRUE(wnd->Editor().OnRightClick(80, 30));
    timer.Stop();
    EXPECT_TRUE(shot);
    EXPECT_EQ(control().GetText(), before);
}
