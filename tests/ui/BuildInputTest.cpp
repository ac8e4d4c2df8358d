// Input that reaches a running build as a user's does: a real click on the
// publish wizard's Cancel and Publish > Stop Build chosen with real keys,
// both through the program's own pump with its filters and keep lists;
// and the states the menus and the toolbars show, during a build and on a
// fresh main window.
#include "tests/ui/BuildFixture.h"
#include "tests/ui/DesignSessionFixture.h"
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
#include "shell/CommandTable.h"
#include "shell/ui/MainFrame.h"
#include "support/TestSupport.h"

#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/menu.h>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

using namespace qvtest;
namespace pf = qv::platform;

namespace {

// Puts the pointer back where it was, so that later windows shown under it
// are not given the focus by it.
class PointerKept {
public:
    PointerKept() {
        const std::string where = Capture({"xdotool", "getmouselocation", "--shell"});
        auto value = [&](const char* name) {
            const size_t at = where.find(name);
            return at == std::string::npos ? std::string("0") : where.substr(at + 2, where.find('\n', at) - at - 2);
        };
        m_x = value("X=");
        m_y = value("Y=");
    }
    ~PointerKept() { Capture({"xdotool", "mousemove", m_x, m_y}); }

private:
    std::string m_x, m_y;
};

// Leaves the keyboard as it was: the keys typed here released (one of them
// was found still down after the question closed, repeating into the next
// test's windows) and the focus given back (the display's own rule, the
// focus following the pointer, unless a test set another).
class KeyboardKept {
public:
    KeyboardKept() {
        using OpenFn = void* (*)(const char*);
        using GetFn = int (*)(void*, unsigned long*, int*);
        static const auto open = reinterpret_cast<OpenFn>(dlsym(RTLD_DEFAULT, "XOpenDisplay"));
        static const auto get = reinterpret_cast<GetFn>(dlsym(RTLD_DEFAULT, "XGetInputFocus"));
        m_display = open ? open(nullptr) : nullptr;
        if (m_display && get) get(m_display, &m_window, &m_revert);
    }
    ~KeyboardKept() {
        Capture({"xdotool", "keyup", "Alt_L", "b", "t", "Return", "Escape"});
        using SetFn = int (*)(void*, unsigned long, int, unsigned long);
        using DisplayFn = int (*)(void*);
        static const auto set = reinterpret_cast<SetFn>(dlsym(RTLD_DEFAULT, "XSetInputFocus"));
        static const auto sync = reinterpret_cast<DisplayFn>(dlsym(RTLD_DEFAULT, "XFlush"));
        static const auto close = reinterpret_cast<DisplayFn>(dlsym(RTLD_DEFAULT, "XCloseDisplay"));
        if (!m_display) return;
        if (set && m_window != 0) set(m_display, m_window, m_revert, 0);
        if (sync) sync(m_display);
        if (close) close(m_display);
    }

private:
    void* m_display = nullptr;
    unsigned long m_window = 0;
    int m_revert = 0;
};

// Waits, without running events, until what the X server shows satisfies
// the condition; false after about two seconds.
bool WaitForX(const std::function<bool()>& condition) {
    for (int n = 0; n < 200; ++n) {
        if (condition()) return true;
        usleep(10000);
    }
    return false;
}

class BuildInputTest : public DesignSessionTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DesignSessionTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(MakeFixtureProject());
    }
    CBuildConfig& Config() { return *Doc().BuildConfigs.Configs[0]; }

    // Two versions of a product whose large file changed here and there,
    // built into a folder of the test's own.
    void MakeFixtureProject() {
        MakeBuildFixture(Doc(), dir, out, NoiseProduct(FirstVersion(Doc()), 768 * 1024, 64 * 1024));
    }
    std::string PatchHost() const { return out.hostPath("Fixture.exe"); }

    // Every command on a menu item and a shown toolbar's button whose two
    // states differ, with both states.
    std::vector<std::string> StateMismatches() const {
        std::vector<std::string> found;
        for (const ToolbarSpec& spec : GetToolbars()) {
            wxAuiToolBar* bar = frame->GetToolbar(spec.name);
            if (!bar || !bar->IsShown()) continue;
            for (int32_t id : spec.ids) {
                wxMenuItem* item = frame->GetMenuItem(id);
                if (id == 0 || !item || !bar->FindTool(ItemIdOfCommand(id))) continue;
                const bool menu = item->IsEnabled(), button = bar->GetToolEnabled(ItemIdOfCommand(id));
                if (menu != button)
                    found.push_back(std::to_string(id) + ": menu " + (menu ? "on" : "off") + ", button " +
                                    (button ? "on" : "off"));
            }
        }
        return found;
    }
    bool MenuEnabled(int32_t id) const { return frame->GetMenuItem(id) && frame->GetMenuItem(id)->IsEnabled(); }
    // The Tasks pane's items shown enabled.
    std::vector<std::string> EnabledTasks() const {
        std::vector<std::string> found;
        for (const TaskGroupSpec& group : GetTaskGroups())
            for (const TaskItemSpec& item : group.items)
                if (wxButton* button = frame->GetTaskButton(item.id); button && button->IsEnabled())
                    found.push_back(item.text);
        return found;
    }
    size_t TaskCount() const {
        size_t count = 0;
        for (const TaskGroupSpec& group : GetTaskGroups()) count += group.items.size();
        return count;
    }

    TempDir dir, out, tmp;
    ScopedEnv tmpdir{"TMPDIR", tmp.host().c_str()};
};

// The diff stage waits for its workers with several build threads and makes
// the diff on this thread with one; either way the click goes through the
// wizard front-end's own pump. Yes stops the build, No lets it go on.
struct StopCase {
    const char* threads;
    int answer;
};
const StopCase kStopCases[] = {{"4", pf::kIdYes}, {"1", pf::kIdYes}, {"4", pf::kIdNo}};

TEST_F(BuildInputTest, ARealClickOnTheWizardsCancelStopsTheBuild) {
    Doc().Preferences.BuildWithWizard = 1;
    PointerKept pointer;
    for (const StopCase& c : kStopCases) {
        const bool yes = c.answer == pf::kIdYes;
        SCOPED_TRACE(std::string("build threads ") + c.threads + (yes ? ", Yes" : ", No"));
        ScopedEnv threadCount("QUORVANE_BUILD_THREADS", c.threads);
        std::remove(PatchHost().c_str());
        RealPumpServices services;
        pf::ScopedServices scope(&services);
        services.answers = {c.answer};
        ProgramBeside input;
        bool held = false, covered = false;
        frame->Hooks().runPublishWizard = [&](IBuildDocument& buildDoc, CBuildConfig& config) {
            PublishWizardOptions options;
            options.makeBuilder = [&](IBuildDocument* document) {
                auto builder = std::make_unique<CHeldBuilder<CWizardBuilder>>(document);
                builder->startInput = [&] {
                    CPublishWizard* wizard = RunningWizard();
                    wxButton* cancel = wizard ? wizard->GetButton(wxID_CANCEL) : nullptr;
                    if (!cancel) return;
                    // The click goes where the X server shows the wizard on
                    // top, once it has handled what the program sent. The
                    // program itself once raised the main window over it.
                    const wxPoint at = cancel->GetScreenRect().GetPosition() + cancel->GetSize() / 2;
                    covered = !WaitForX([&] { return TopWindowAt(at.x, at.y) == XWindowOf(wizard); });
                    if (covered) {
                        ADD_FAILURE() << "the wizard's Cancel is covered by window " << TopWindowAt(at.x, at.y)
                                      << " (the main window is " << XWindowOf(frame) << ")";
                        return;
                    }
                    input.Start({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"});
                };
                // The click has done its work once the question is asked:
                // xdotool's end only says the X server has the click.
                builder->inputSent = [&] { return covered || (input.Ended() && !services.prompts.empty()); };
                builder->whileHeld = [&] { held = true; };
                return std::unique_ptr<CWizardBuilder>(std::move(builder));
            };
            return RunPublishWizard(frame, Doc(), buildDoc, config, options);
        };

        // Inside the wizard's own loop: Next twice starts the build; the
        // finished page's text is read and Close ends the wizard.
        std::string finishedText;
        int presses = 0;
        FunctionTimer driver([&] {
            CPublishWizard* w = RunningWizard();
            if (!w) return;
            if (presses < 2 && (w->GetCurrentPage() == w->OutputPage() || w->GetCurrentPage() == w->VersionsPage())) {
                ++presses;
                w->PressNext();
            } else if (w->GetCurrentPage() == w->FinishedPage() && finishedText.empty()) {
                finishedText = GetControlText(w->FinishedPage()->GetLog());
                w->EndModal(wxID_CANCEL);
            }
        });
        driver.Start(20);
        ModalGuard guard([] {
            if (CPublishWizard* w = RunningWizard()) w->EndModal(wxID_CANCEL);
        }, 60000);
        frame->RunCommand(cmd::Build);
        driver.Stop();
        EXPECT_FALSE(guard.Fired()) << "the wizard did not come to its finished page";

        EXPECT_TRUE(held) << "the build never pumped in its diff stage";
        ASSERT_EQ(services.prompts.size(), 1u) << "the click on Cancel did not reach the wizard";
        EXPECT_EQ(services.prompts[0].text, "Are you sure you want to abort the build?");
        EXPECT_EQ(finishedText.find("Error 1000: Build cancelled by user") != std::string::npos, yes) << finishedText;
        EXPECT_EQ(finishedText.find("Build completed successfully") != std::string::npos, !yes) << finishedText;
        EXPECT_EQ(finishedText.find("Error 3210"), std::string::npos) << finishedText;
        EXPECT_EQ(HostExists(PatchHost()), !yes);
        EXPECT_EQ(Doc().IsBuilding.load(), 0);
        PumpUi();
    }
}

// Alt+B opens Publish, T chooses Stop Build, and the question, shown as the
// program shows it, is answered with Return (its default, Yes) or Escape.
// Meanwhile Stop Build is enabled and Build is not, on the menu and on the
// toolbar alike, and the Tasks pane's items, which a build refuses, are
// greyed; after the build it is the other way round.
TEST_F(BuildInputTest, StopBuildFromTheKeyboardStopsAnOutputPaneBuild) {
    Doc().Preferences.BuildWithWizard = 0;
    KeyboardKept keyboard;
    PumpUi();
    const std::string window = FindWindow("^" + FromWx(frame->GetTitle()) + "$", WindowSearch::OnlyVisible);
    ASSERT_FALSE(window.empty());
    for (const StopCase& c : kStopCases) {
        const bool yes = c.answer == pf::kIdYes;
        SCOPED_TRACE(std::string("build threads ") + c.threads + (yes ? ", Yes" : ", No"));
        ScopedEnv threadCount("QUORVANE_BUILD_THREADS", c.threads);
        std::remove(PatchHost().c_str());
        RealPumpServices services;
        pf::ScopedServices scope(&services);
        services.realPrompts = true;
        ProgramBeside input;
        bool held = false, stopOn = false, buildOn = true;
        std::vector<std::string> mismatches, tasksOn;
        frame->Hooks().makeBuilder = [&](IBuildDocument* document, IOutputLineSink* pane) {
            auto builder = std::make_unique<CHeldBuilder<COutputPaneBuilder>>(document, pane);
            builder->whileHeld = [&] {
                held = true;
                stopOn = MenuEnabled(cmd::StopBuild);
                buildOn = MenuEnabled(cmd::Build);
                mismatches = StateMismatches();
                tasksOn = EnabledTasks();
            };
            builder->startInput = [&] {
                input.Start({"xdotool", "windowfocus", "--sync", window, "key", "--clearmodifiers", "alt+b", "sleep",
                             "0.5", "key", "t", "search", "--sync", "--onlyvisible", "--name", "^Confirm$",
                             "windowfocus", "--sync", "key", yes ? "Return" : "Escape"});
            };
            builder->inputSent = [&] { return input.Ended(); };
            return std::unique_ptr<CPatchBuilder>(std::move(builder));
        };
        frame->RunCommand(cmd::Build);

        EXPECT_TRUE(held) << "the build never pumped in its diff stage";
        EXPECT_TRUE(stopOn) << "Stop Build greyed while the build runs";
        EXPECT_FALSE(buildOn) << "Build enabled while the build runs";
        EXPECT_EQ(mismatches, std::vector<std::string>{});
        EXPECT_EQ(tasksOn, std::vector<std::string>{}) << "Tasks items shown enabled while the build runs";
        ASSERT_EQ(services.prompts.size(), 1u) << "Stop Build was not chosen";
        EXPECT_EQ(services.prompts[0].text, "Are you sure that you want to abort the build?");
        const std::string log = frame->GetOutputLog()->GetLogText();
        EXPECT_EQ(log.find("Error 1000: Build cancelled by user") != std::string::npos, yes) << log;
        EXPECT_EQ(log.find("Build completed successfully") != std::string::npos, !yes) << log;
        EXPECT_EQ(log.find("Error 3210"), std::string::npos) << log;
        EXPECT_EQ(HostExists(PatchHost()), !yes) << "a stopped build wrote its patch, or one let go on did not";
        EXPECT_EQ(Doc().IsBuilding.load(), 0);

        PumpUi();
        EXPECT_FALSE(MenuEnabled(cmd::StopBuild));
        EXPECT_TRUE(MenuEnabled(cmd::Build));
        EXPECT_EQ(StateMismatches(), std::vector<std::string>{});
        EXPECT_EQ(EnabledTasks().size(), TaskCount());
    }
    frame->Hooks().makeBuilder = {};
}

// Before any menu has been opened: Redo, Cut, Copy and Delete, which cannot
// act, are greyed on the menu as on the toolbar.
TEST_F(BuildInputTest, AFreshWindowsMenusShowTheToolbarsStates) {
    PumpUi();
    EXPECT_EQ(StateMismatches(), std::vector<std::string>{});
    for (int32_t id : {cmd::Redo, cmd::Cut, cmd::Copy, cmd::Delete}) EXPECT_FALSE(MenuEnabled(id)) << id;
}

} // namespace

namespace {

// The pumps' filter on a real click: the command of the button the click
// reached passes a pump that lets the click through, whatever its mode
// says of commands; a pump that drops the click gets no command either,
// and a command posted to another window meanwhile is dropped as before.
class PumpClickTest : public ButtonPanelTest {};

TEST_F(PumpClickTest, AClickedButtonsCommandPassesWhereTheClickDoes) {
    PointerKept pointer;
    auto* button = new wxButton(panel_, wxID_OK, "Press", wxPoint(20, 20), wxSize(120, 40));
    ASSERT_NO_FATAL_FAILURE(ShowAll());
    auto* other = new wxFrame(nullptr, wxID_ANY, "Other", wxPoint(600, 50), wxSize(200, 100));
    int posted = 0;
    other->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++posted; });
    struct {
        pf::PumpMode mode;
        int clicks, posted;
    } cases[] = {
        {pf::PumpMode::OutputIdle, 1, 0},
        {pf::PumpMode::OneMessage, 1, 1},
        {pf::PumpMode::AllPending, 1, 1},
        {pf::PumpMode::PaintOnly, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        clicks_ = 0;
        posted = 0;
        auto* command = new wxCommandEvent(wxEVT_MENU, wxID_ANY);
        command->SetEventObject(other);
        other->GetEventHandler()->QueueEvent(command);
        const wxPoint at = button->GetScreenRect().GetPosition() + button->GetSize() / 2;
        ProgramBeside input;
        input.Start({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"});
        for (int after = 0, n = 0; after < 50 && n < 3000; ++n) {
            RunUiPump(c.mode);
            if (input.Ended()) ++after;
            usleep(10000);
        }
        EXPECT_EQ(clicks_, c.clicks);
        EXPECT_EQ(lastId_, c.clicks ? wxID_OK : 0);
        EXPECT_EQ(posted, c.posted);
        lastId_ = 0;
        // Move away, so the next case's move enters the button afresh.
        Capture({"xdotool", "mousemove", "1270", "1010"});
        PumpUi();
    }
    other->Destroy();
}

} // namespace
