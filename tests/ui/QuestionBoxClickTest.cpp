// The questions a user meets most, answered as a user answers them: the
// toolkit's own message box, as the program shows it, found on the screen
// under a window manager and clicked at its button with the pointer, inside
// the program's own loop (the publish wizard's, the main window's and a
// build's pump). And the Output log's hand-back of the focus, which such a
// click once sent round without end.
#include "tests/ui/BuildFixture.h"
#include "tests/ui/DesignSessionFixture.h"
#include "tests/ui/DialogDriving.h"
#include "tests/ui/GtkAccess.h"
#include "tests/ui/ProgramOutside.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/WindowManager.h"

#include "builder/OutputPaneBuilder.h"
#include "builder/WizardBuilder.h"
#include "builder/ui/PublishWizard.h"
#include "controls/CommandItemIds.h"
#include "controls/ui/OutputLogEdit.h"
#include "controls/ui/UiHelpers.h"
#include "controls/ui/UiPump.h"
#include "controls/ui/WxServices.h"
#include "document/DesignDoc.h"
#include "document/DocumentTestSupport.h"
#include "examples/VersionFileEntry.h"
#include "platform/Services.h"
#include "project/BuildConfig.h"
#include "shell/ui/MainFrame.h"
#include "support/TestSupport.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

using namespace qvtest;
namespace pf = qv::platform;

namespace {

constexpr int kGtkResponseYes = -8;
constexpr int kGtkResponseNo = -9;

// A click by xdotool, a program beside this one, so that it arrives while
// this process runs whatever loop it is in.
class ClickBeside {
public:
    void At(const wxPoint& at) {
        // Without --sync, which waits for the pointer to move and so for
        // ever when it already stands there (the wizard's Next and Build
        // share a place).
        m_program.Start({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"});
        ++count;
    }
    int count = 0;

private:
    ProgramBeside m_program;
};

// The message box the program shows now.
class BoxHook : public wxModalDialogHook {
public:
    BoxHook() { Register(); }
    ~BoxHook() override { Unregister(); }
    wxDialog* shown = nullptr;
    int count = 0;

protected:
    int Enter(wxDialog* dialog) override {
        if (dynamic_cast<wxMessageDialog*>(dialog)) {
            shown = dialog;
            ++count;
        }
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        if (dialog == shown) shown = nullptr;
    }
};

// A window stands where it will stay: framed by the window manager, mapped,
// and at the same place as at the last look.
class SettledWatch {
public:
    bool Settled(wxWindow* top) {
        if (!top || !GtkMapped(top->GetHandle())) return Reset();
        const unsigned long id = XWindowOf(top);
        int fx = 0, fy = 0, x = 0, y = 0;
        if (!id || !FramePosition(id, fx, fy) || !ClientPosition(id, x, y)) return Reset();
        const bool same = m_window == id && m_at == wxPoint(x, y);
        m_window = id;
        m_at = wxPoint(x, y);
        return same;
    }

private:
    bool Reset() {
        m_window = 0;
        return false;
    }
    unsigned long m_window = 0;
    wxPoint m_at;
};

// Clicks the box's button of that answer once the box stands on the screen;
// polled by a timer, which runs inside the toolkit's loop of the box.
class BoxClicker {
public:
    BoxClicker(BoxHook& hook, int response) : m_hook(hook), m_response(response) {}
    void Poll() {
        wxDialog* box = m_hook.shown;
        if (!box || box == m_clicked || !m_watch.Settled(box)) return;
        static const auto buttonFor = GtkCall<void* (*)(void*, int)>("gtk_dialog_get_widget_for_response");
        void* button = buttonFor ? buttonFor(box->GetHandle(), m_response) : nullptr;
        if (!GtkMapped(button)) return;
        m_clicked = box;
        caption = FromWx(box->GetTitle());
        m_click.At(GtkWidgetCentre(button));
    }
    int Clicks() const { return m_click.count; }
    std::string caption;

private:
    BoxHook& m_hook;
    int m_response;
    SettledWatch m_watch;
    wxDialog* m_clicked = nullptr;
    ClickBeside m_click;
};

// What the screen shows of the window's area, as the X server holds it
// (another program reads it; this process does not draw meanwhile): the
// picture once three in a row are the same, the loop run between them.
std::string SettledPicture(wxWindow* w, const std::string& file) {
    const wxRect r = w->GetScreenRect();
    const std::string crop = std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
                             "+" + std::to_string(r.y);
    // Two alike can fall inside a redraw a busy machine has not finished.
    std::string last;
    int alike = 0;
    for (int n = 0; n < 60; ++n) {
        Capture({"gm", "import", "-window", "root", "-crop", crop, file});
        std::string now = ReadHostFile(file);
        alike = !now.empty() && now == last ? alike + 1 : 0;
        if (alike == 2) return now;
        last = std::move(now);
        PumpUi();
        wxMilliSleep(50);
        PumpUi();
    }
    return last;
}

// The first control of the window, other than the one named, that takes the
// focus.
wxWindow* FirstFocusableBesides(wxWindow* top, wxWindow* besides) {
    for (wxWindow* child : top->GetChildren()) {
        if (child->IsTopLevel()) continue;
        if (child != besides && dynamic_cast<wxControl*>(child) && child->IsShownOnScreen() && child->IsEnabled() &&
            child->AcceptsFocus() && !dynamic_cast<wxButton*>(child))
            return child;
        if (wxWindow* inside = FirstFocusableBesides(child, besides)) return inside;
    }
    return nullptr;
}

// The text view of a log draws all its rows again.
void ForceFreshDraw(COutputLogEdit* log) {
    static const auto child = GtkCall<void* (*)(void*)>("gtk_bin_get_child");
    static const auto queueDraw = GtkCall<void (*)(void*)>("gtk_widget_queue_draw");
    if (child && queueDraw && log->GetHandle()) queueDraw(child(log->GetHandle()));
    log->Refresh();
    PumpUi();
}

// The log's lines, without their line ends.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at = text.find('\n'); at != std::string::npos; from = at + 1, at = text.find('\n', from))
        lines.push_back(text.substr(from, at - from));
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

// The centre of a window on the screen.
wxPoint CentreOf(wxWindow* w) { return w->GetScreenRect().GetPosition() + w->GetSize() / 2; }

// The lines of the log at the top and the bottom of what it shows, and the
// last line it holds (the text ends with a line end, after which the control
// has an empty line); -1 when the toolkit cannot be asked.
struct ShownLines {
    int top = -1;
    int bottom = -1;
    int last = -1;
};
ShownLines ShownLinesOf(COutputLogEdit* log) {
    struct Rect {
        int x, y, width, height;
    };
    static const auto child = GtkCall<void* (*)(void*)>("gtk_bin_get_child");
    static const auto visibleRect = GtkCall<void (*)(void*, Rect*)>("gtk_text_view_get_visible_rect");
    static const auto lineAtY = GtkCall<void (*)(void*, void*, int, int*)>("gtk_text_view_get_line_at_y");
    static const auto lineOf = GtkCall<int (*)(const void*)>("gtk_text_iter_get_line");
    ShownLines shown;
    void* view = child && log->GetHandle() ? child(log->GetHandle()) : nullptr;
    if (!view || !visibleRect || !lineAtY || !lineOf) return shown;
    Rect r{};
    visibleRect(view, &r);
    alignas(16) unsigned char iter[256] = {};
    int lineTop = 0;
    lineAtY(view, iter, r.y, &lineTop);
    shown.top = lineOf(iter);
    lineAtY(view, iter, r.y + r.height - 1, &lineTop);
    shown.bottom = lineOf(iter);
    shown.last = log->GetNumberOfLines() - 2;
    return shown;
}

class QuestionBoxClickTest : public DesignSessionTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_manager.Running()) << "openbox did not start";
        ASSERT_NO_FATAL_FAILURE(DesignSessionTest::SetUp());
        frame->Raise();
        ASSERT_TRUE(WaitForOutside([&] { return m_watch.Settled(frame); }));
        ASSERT_NO_FATAL_FAILURE(MakeFixtureProject());
    }
    void TearDown() override {
        Capture({"xdotool", "mousemove", "1270", "1010"});
        DesignSessionTest::TearDown();
    }
    CBuildConfig& Config() { return *Doc().BuildConfigs.Configs[0]; }

    // Two versions of a small product, the second's large file changed here
    // and there, built into a folder of the test's own.
    void MakeFixtureProject() {
        MakeBuildFixture(Doc(), dir, out, NoiseProduct(FirstVersion(Doc()), 256 * 1024));
    }
    std::string PatchHost() const { return out.hostPath("Fixture.exe"); }

    WindowManagerOnDisplay m_manager;
    SettledWatch m_watch;
    TempDir dir, out, tmp;
    ScopedEnv tmpdir{"TMPDIR", tmp.host().c_str()};
};

// The patch of an earlier build is there: Build on the wizard's versions
// page asks "Output File Exists", and the answer is a click on the box.
// Yes builds over it, No keeps it and the page. The wizard is gone through
// with real clicks, so that the focus moves as a user's moves it: a click
// on Yes once sent the focus between the build page's log and the page
// without end, and the program died of it.
TEST_F(QuestionBoxClickTest, OutputFileExistsIsAnsweredByAClickInTheWizard) {
    Doc().Preferences.BuildWithWizard = 1;
    for (const int response : {kGtkResponseNo, kGtkResponseYes}) {
        const bool yes = response == kGtkResponseYes;
        SCOPED_TRACE(yes ? "Yes" : "No");
        ASSERT_TRUE(WriteHostFile(PatchHost(), "old patch"));
        RealPumpServices services(true);
        pf::ScopedServices scope(&services);
        BoxHook hook;
        BoxClicker box(hook, response);
        ClickBeside click;
        SettledWatch wizardWatch;
        wxWindow* pageClicked = nullptr;
        bool onVersionsAfterBox = false, logFocusedOnFinish = false;
        std::string finishedText;
        FunctionTimer driver([&] {
            box.Poll();
            CPublishWizard* w = RunningWizard();
            if (!w || hook.shown || !wizardWatch.Settled(w)) return;
            wxWindow* page = w->GetCurrentPage();
            wxButton* next = w->GetButton(wxID_FORWARD);
            if (page == w->FinishedPage()) {
                if (!finishedText.empty()) return;
                finishedText = GetControlText(w->FinishedPage()->GetLog());
                logFocusedOnFinish = wxWindow::FindFocus() == w->FinishedPage()->GetLog();
                w->EndModal(wxID_CANCEL);
            } else if (page == w->VersionsPage() && box.Clicks() == 1 && !yes) {
                // No: the page stays, and the wizard is left with Cancel.
                onVersionsAfterBox = true;
                w->EndModal(wxID_CANCEL);
            } else if ((page == w->OutputPage() || page == w->VersionsPage()) && page != pageClicked && next &&
                       next->IsShownOnScreen() && next->IsEnabled()) {
                pageClicked = page;
                click.At(CentreOf(next));
            }
        });
        driver.Start(50);
        ModalGuard guard([] {
            for (wxDialog* d : ModalDialogs()) d->EndModal(wxID_CANCEL);
        }, 90000);
        frame->RunCommand(cmd::Build);
        driver.Stop();
        EXPECT_FALSE(guard.Fired()) << "the wizard did not come to its end";
        EXPECT_EQ(box.Clicks(), 1);
        EXPECT_EQ(box.caption, "Output File Exists");
        ASSERT_EQ(services.prompts.size(), 1u);
        EXPECT_EQ(services.prompts[0].caption, "Output File Exists");
        if (yes) {
            EXPECT_NE(finishedText.find("Build completed successfully"), std::string::npos) << finishedText;
            EXPECT_GT(ReadHostFile(PatchHost()).size(), 1024u);
            EXPECT_FALSE(logFocusedOnFinish) << "the finished page's log kept the focus";
        } else {
            EXPECT_TRUE(onVersionsAfterBox);
            EXPECT_EQ(ReadHostFile(PatchHost()), "old patch");
        }
        PumpUi();
    }
}

// "Are you sure you want to abort the build?", asked by the wizard's Cancel
// and by Stop Build on the toolbar during an Output-pane build, each clicked
// with the pointer while the build pumps: Yes stops the build (no patch),
// No lets it run to its end. After a stop the Output pane shows its last
// line, the build's cancellation, at its bottom.
TEST_F(QuestionBoxClickTest, TheAbortQuestionIsAnsweredByAClickDuringABuild) {
    struct Case {
        bool wizard;
        int response;
    };
    const Case cases[] = {{true, kGtkResponseYes}, {true, kGtkResponseNo}, {false, kGtkResponseYes},
                          {false, kGtkResponseNo}};
    ScopedEnv threadCount("QUORVANE_BUILD_THREADS", "1");
    for (const Case& c : cases) {
        const bool yes = c.response == kGtkResponseYes;
        SCOPED_TRACE(std::string(c.wizard ? "wizard" : "Output pane") + (yes ? ", Yes" : ", No"));
        std::remove(PatchHost().c_str());
        Doc().Preferences.BuildWithWizard = c.wizard ? 1 : 0;
        RealPumpServices services(true);
        pf::ScopedServices scope(&services);
        BoxHook hook;
        BoxClicker box(hook, c.response);
        FunctionTimer boxDriver([&] { box.Poll(); });
        boxDriver.Start(50);
        ClickBeside click;
        bool held = false;
        // Held in the diff stage, the build pumps while the step clicks its
        // way to the question (true once its last click is sent).
        auto hold = [&](auto& builder, std::function<bool()> step) {
            builder.inputSent = [&] { return box.Clicks() == 1 && !hook.shown; };
            builder.settle = 50;
            builder.whileHeld = [&, step] {
                held = true;
                for (int n = 0; n < 3000 && !step(); ++n) {
                    builder.PumpOnce();
                    usleep(10000);
                }
            };
        };
        SettledWatch watch;
        std::string finishedText;
        std::unique_ptr<FunctionTimer> wizardDriver;
        if (c.wizard) {
            frame->Hooks().runPublishWizard = [&](IBuildDocument& buildDoc, CBuildConfig& config) {
                PublishWizardOptions options;
                options.makeBuilder = [&](IBuildDocument* document) {
                    auto builder = std::make_unique<CHeldBuilder<CWizardBuilder>>(document);
                    hold(*builder, [&] {
                        CPublishWizard* w = RunningWizard();
                        wxButton* cancel = w ? w->GetButton(wxID_CANCEL) : nullptr;
                        if (!cancel || !cancel->IsShownOnScreen() || !watch.Settled(w)) return false;
                        click.At(CentreOf(cancel));
                        return true;
                    });
                    return std::unique_ptr<CWizardBuilder>(std::move(builder));
                };
                return RunPublishWizard(frame, Doc(), buildDoc, config, options);
            };
            int presses = 0;
            wizardDriver = std::make_unique<FunctionTimer>([&, presses]() mutable {
                CPublishWizard* w = RunningWizard();
                if (!w || hook.shown) return;
                if (presses < 2 && (w->GetCurrentPage() == w->OutputPage() || w->GetCurrentPage() == w->VersionsPage())) {
                    ++presses;
                    w->PressNext();
                } else if (w->GetCurrentPage() == w->FinishedPage() && finishedText.empty()) {
                    finishedText = GetControlText(w->FinishedPage()->GetLog());
                    w->EndModal(wxID_CANCEL);
                }
            });
            wizardDriver->Start(50);
        } else {
            frame->Hooks().makeBuilder = [&](IBuildDocument* document, IOutputLineSink* pane) {
                auto builder = std::make_unique<CHeldBuilder<COutputPaneBuilder>>(document, pane);
                // While a file's diff runs, as a user's stop mostly comes.
                builder->holdWhen = [&] {
                    const std::string text = frame->GetOutputLog()->GetLogText();
                    return text.find("\n - Source: ") != std::string::npos;
                };
                // Publish on the menu bar, then its Stop Build, both clicked.
                hold(*builder, [&, menuClicked = false]() mutable {
                    wxMenu* menu = nullptr;
                    wxMenuItem* stop = frame->GetMenuBar()->FindItem(ItemIdOfCommand(cmd::StopBuild), &menu);
                    if (!stop || !menu || !menu->m_owner) return false;
                    if (!menuClicked) {
                        if (!watch.Settled(frame) || !GtkMapped(menu->m_owner)) return false;
                        menuClicked = true;
                        click.At(GtkWidgetCentre(menu->m_owner));
                        return false;
                    }
                    if (!GtkMapped(stop->GetMenuItem()) || !stop->IsEnabled()) return false;
                    click.At(GtkWidgetCentre(stop->GetMenuItem()));
                    return true;
                });
                return std::unique_ptr<CPatchBuilder>(std::move(builder));
            };
        }
        ModalGuard guard([] {
            for (wxDialog* d : ModalDialogs()) d->EndModal(wxID_CANCEL);
        }, 90000);
        frame->RunCommand(cmd::Build);
        boxDriver.Stop();
        if (wizardDriver) wizardDriver->Stop();
        frame->Hooks().runPublishWizard = {};
        frame->Hooks().makeBuilder = {};
        EXPECT_FALSE(guard.Fired());
        EXPECT_TRUE(held) << "the build never pumped in its diff stage";
        EXPECT_EQ(box.Clicks(), 1) << "no question box was clicked";
        ASSERT_EQ(services.prompts.size(), 1u) << "the click did not ask";
        EXPECT_EQ(services.prompts[0].text, c.wizard ? "Are you sure you want to abort the build?"
                                                     : "Are you sure that you want to abort the build?");
        const std::string log = c.wizard ? finishedText : frame->GetOutputLog()->GetLogText();
        EXPECT_EQ(log.find("Error 1000: Build cancelled by user") != std::string::npos, yes) << log;
        EXPECT_EQ(log.find("Build completed successfully") != std::string::npos, !yes) << log;
        EXPECT_EQ(HostExists(PatchHost()), !yes);
        EXPECT_EQ(Doc().IsBuilding.load(), 0);
        if (!c.wizard) {
            // What the pane shows once the loop has drawn it: its last rows,
            // the cancellation among them after a stop.
            COutputLogEdit* pane = frame->GetOutputLog();
            const std::vector<std::string> lines = SplitLines(pane->GetLogText());
            const auto error = std::find(lines.begin(), lines.end(), "Error 1000: Build cancelled by user");
            ShownLines shown;
            EXPECT_TRUE(WaitFor([&] {
                shown = ShownLinesOf(pane);
                return shown.last >= 0 && shown.top <= shown.last && shown.bottom >= shown.last;
            })) << "rows " << shown.top << " to " << shown.bottom << " shown of " << shown.last;
            if (yes) {
                ASSERT_NE(error, lines.end());
                const int at = static_cast<int>(error - lines.begin());
                EXPECT_TRUE(at >= shown.top && at <= shown.bottom)
                    << "the cancellation is row " << at << ", rows " << shown.top << " to " << shown.bottom << " shown";
                // The screen shows those rows as the text view draws them
                // afresh; the focus elsewhere, so that no blinking caret
                // tells the two pictures apart.
                wxWindow* elsewhere = FirstFocusableBesides(frame, pane);
                ASSERT_TRUE(elsewhere);
                elsewhere->SetFocus();
                EXPECT_TRUE(WaitFor([&] { return wxWindow::FindFocus() == elsewhere; }));
                const std::string drawn = SettledPicture(pane, tmp.hostPath("drawn.png"));
                ForceFreshDraw(pane);
                const std::string fresh = SettledPicture(pane, tmp.hostPath("fresh.png"));
                EXPECT_FALSE(drawn.empty());
                EXPECT_TRUE(drawn == fresh) << "the pane shows other rows than its text until redrawn";
                Shot(frame, "stopped-build-pane");
            }
        }
        PumpUi();
    }
}

// "Save changes to …?" when the main window closes with changes: Yes saves
// and closes, No closes without saving, Cancel keeps the window and the
// changes.
TEST_F(QuestionBoxClickTest, TheSaveQuestionOnClosingIsAnsweredByAClick) {
    constexpr int kGtkResponseCancel = -6;
    const std::string project = dir.hostPath("Fixture.qv2");
    const std::string saved = ReadHostFile(project);
    struct Case {
        int response;
        bool closes, written;
    };
    const Case cases[] = {{kGtkResponseCancel, false, false}, {kGtkResponseNo, true, false},
                          {kGtkResponseYes, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.response);
        if (!session || !session->Frame()) {
            ASSERT_NO_FATAL_FAILURE(StartSession());
            ASSERT_TRUE(frame->OpenProjectFile(dir.winPath("Fixture.qv2")));
        }
        ASSERT_TRUE(Doc().AddVersion("Unsaved 9.7"));
        ASSERT_TRUE(Doc().IsModified());
        RealPumpServices services(true);
        pf::ScopedServices scope(&services);
        BoxHook hook;
        BoxClicker box(hook, c.response);
        FunctionTimer driver([&] { box.Poll(); });
        driver.Start(50);
        ModalGuard guard([] {
            for (wxDialog* d : ModalDialogs()) d->EndModal(wxID_CANCEL);
        }, 60000);
        frame->Close();
        driver.Stop();
        PumpUi();
        EXPECT_FALSE(guard.Fired());
        EXPECT_EQ(box.Clicks(), 1);
        ASSERT_EQ(services.prompts.size(), 1u);
        EXPECT_EQ(services.prompts[0].text.rfind("Save changes to ", 0), 0u) << services.prompts[0].text;
        EXPECT_EQ(session->Frame() == nullptr, c.closes);
        EXPECT_EQ(ReadHostFile(project) != saved, c.written);
        EXPECT_EQ(ReadHostFile(project).find("Unsaved 9.7") != std::string::npos, c.written);
        if (!c.closes) {
            EXPECT_TRUE(Doc().IsModified());
            Doc().RemoveVersion("Unsaved 9.7");
            Doc().SetModifiedFlag(false);
        } else {
            session.reset();
            frame = nullptr;
        }
    }
}

// "File is Read-Only" on opening a project without write permission: Yes
// opens it, No leaves the open project as it was.
TEST_F(QuestionBoxClickTest, TheReadOnlyQuestionIsAnsweredByAClick) {
    const std::string other = dir.hostPath("ReadOnly.qv2");
    Config().Filename = "Other.exe";
    ASSERT_TRUE(Doc().DoSave(dir.winPath("ReadOnly.qv2")));
    ASSERT_TRUE(frame->OpenProjectFile(dir.winPath("Fixture.qv2")));
    ASSERT_EQ(chmod(other.c_str(), 0444), 0);
    for (const int response : {kGtkResponseNo, kGtkResponseYes}) {
        const bool yes = response == kGtkResponseYes;
        SCOPED_TRACE(yes ? "Yes" : "No");
        RealPumpServices services(true);
        pf::ScopedServices scope(&services);
        BoxHook hook;
        BoxClicker box(hook, response);
        FunctionTimer driver([&] { box.Poll(); });
        driver.Start(50);
        ModalGuard guard([] {
            for (wxDialog* d : ModalDialogs()) d->EndModal(wxID_CANCEL);
        }, 60000);
        const bool opened = frame->OpenProjectFile(dir.winPath("ReadOnly.qv2"));
        driver.Stop();
        EXPECT_FALSE(guard.Fired());
        EXPECT_EQ(box.Clicks(), 1);
        EXPECT_EQ(box.caption, "File is Read-Only");
        ASSERT_EQ(services.prompts.size(), 1u);
        EXPECT_EQ(opened, yes);
        EXPECT_EQ(Config().Filename, yes ? "Other.exe" : "Fixture.exe");
        PumpUi();
    }
    chmod(other.c_str(), 0644);
}

} // namespace

namespace {

// The log's hand-back of the focus where the window it came from gives it
// straight back: a panel that holds the log (given the focus, it passes it
// to its first control, the log) and a button that sends it back to the
// log after its own focus event. The focus comes to rest, on the control
// that follows the log or on the log, after a bounded number of arrivals.
class LogFocusTest : public UiTest {};

TEST_F(LogFocusTest, TheLogsHandBackComesToRestWhereverTheFocusCameFrom) {
    enum class From { HoldingPanel, BouncingButton };
    for (const From from : {From::HoldingPanel, From::BouncingButton}) {
        SCOPED_TRACE(from == From::HoldingPanel ? "a panel that holds the log" : "a button that gives it back");
        auto* top = new wxDialog(nullptr, wxID_ANY, "Log focus", wxPoint(80, 80), wxSize(360, 260));
        auto* panel = new wxPanel(top);
        auto* log = new COutputLogEdit(panel, wxID_ANY);
        log->m_bAllowFocus = 0;
        auto* bouncer = new wxButton(panel, wxID_ANY, "Bounce");
        auto* last = new wxButton(panel, wxID_OK, "Last");
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(log, 1, wxEXPAND);
        column->Add(bouncer);
        column->Add(last);
        panel->SetSizer(column);
        auto* outer = new wxBoxSizer(wxVERTICAL);
        outer->Add(panel, 1, wxEXPAND);
        top->SetSizer(outer);
        int arrivals = 0;
        bool bounce = false;
        log->Bind(wxEVT_SET_FOCUS, [&](wxFocusEvent& e) {
            ++arrivals;
            e.Skip();
        });
        bouncer->Bind(wxEVT_SET_FOCUS, [&, bouncer, log](wxFocusEvent& e) {
            e.Skip();
            if (bounce) bouncer->CallAfter([log] { log->SetFocus(); });
        });
        top->Show();
        ASSERT_TRUE(WaitFor([&] { return top->IsShownOnScreen(); }));
        if (from == From::HoldingPanel) {
            // The log has the focus, and the toolkit says it came from the
            // panel (as it said of the publish wizard's page once a message
            // box over the wizard closed).
            log->m_bAllowFocus = 1;
            FocusForKeys(log);
            log->m_bAllowFocus = 0;
            arrivals = 0;
            wxFocusEvent focus(wxEVT_SET_FOCUS, log->GetId());
            focus.SetWindow(panel);
            focus.SetEventObject(log);
            log->GetEventHandler()->ProcessEvent(focus);
        } else {
            FocusForKeys(bouncer);
            arrivals = 0;
            bounce = true;
            log->SetFocus();
        }
        // It comes to rest: no arrival during the second half of the wait.
        for (int n = 0; n < 40; ++n) {
            PumpUi();
            usleep(5000);
        }
        const int settled = arrivals;
        for (int n = 0; n < 40; ++n) {
            PumpUi();
            usleep(5000);
        }
        EXPECT_EQ(arrivals, settled) << "the focus still goes round";
        EXPECT_LE(arrivals, 3);
        bounce = false;
        wxWindow* focused = wxWindow::FindFocus();
        if (from == From::HoldingPanel)
            EXPECT_EQ(focused, bouncer) << "not moved on to the control after the log";
        else
            EXPECT_EQ(focused, log) << "given straight back, the log keeps it";
        top->Destroy();
        PumpUi();
    }
}

} // namespace
