// The main window's place and size under a window manager (openbox), where
// the window gets a frame with a title bar: a maximised start restored,
// the kept place over sessions, and the first start's height.
#include "tests/ui/DesignSessionFixture.h"
#include "tests/ui/DialogDriving.h"
#include "tests/ui/ProgramOutside.h"
#include "tests/ui/UiTestSupport.h"
#include "tests/ui/WindowManager.h"

#include "core/SettingsStore.h"
#include "shell/AppSettings.h"
#include "shell/FrameRules.h"
#include "shell/ui/DesignApp.h"
#include "shell/ui/MainFrame.h"
#include "support/TestSupport.h"

#include <wx/aui/framemanager.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/scrolwin.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace qvtest;

namespace {

// Each test starts its sessions itself, the window manager running before
// the process shows its first window, as the program's own start has it.
class MainWindowPlacementTest : public DesignSessionTest {
protected:
    MainWindowPlacementTest() : DesignSessionTest(Folders::Temporary) {}
    void SetUp() override {
        ASSERT_FALSE(PrepareAppSettingsStore().empty());
        ASSERT_NO_FATAL_FAILURE(BeforeStart());
        m_manager = std::make_unique<WindowManagerOnDisplay>();
        ASSERT_TRUE(m_manager->Running()) << "openbox did not start";
    }
    void BeforeStart() override {
        CSettingsStore& store = GetSettingsStore();
        store.DeleteProfileKey("NormalLayout", "Perspective");
        store.DeleteProfileKey("Settings", "Window Position");
    }
    void TearDown() override {
        CloseSession();
        BeforeStart();
        DesignSessionTest::TearDown();
        m_manager.reset();
    }

    // A session of the program under the window manager: the main window
    // as the start leaves it, framed and settled.
    void Start(const CDesignAppOptions& options = {}) {
        session = StartDesignEnvironment(options);
        ASSERT_TRUE(session);
        frame = session->Frame();
        ASSERT_TRUE(frame);
        ASSERT_TRUE(Settles()) << "the window manager never framed the window";
    }
    // The frame's outer corner and the window's size stay the same for a
    // while; false when the window is never framed.
    bool Settles() {
        wxRect last;
        int steady = 0;
        for (int i = 0; i < 500 && steady < 15; ++i) {
            PumpUi();
            wxMilliSleep(20);
            wxPoint at;
            if (!FramePosition(XWindowOf(frame), at.x, at.y)) continue;
            const wxRect now(at, frame->GetSize());
            steady = now == last ? steady + 1 : 0;
            last = now;
        }
        return steady >= 15;
    }
    std::unique_ptr<WindowManagerOnDisplay> m_manager;
    // Where the manager shows the frame's outer corner.
    wxPoint Corner() {
        wxPoint at(-1000, -1000);
        FramePosition(XWindowOf(frame), at.x, at.y);
        return at;
    }
    static void Keep(uint32_t show, const PlacementRect& normal) {
        WindowPlacementRecord record;
        record.showCmd = show;
        record.normal = normal;
        ASSERT_TRUE(SaveFramePlacement(record));
    }
    static PlacementRect Kept(uint32_t* show = nullptr) {
        WindowPlacementRecord record;
        EXPECT_TRUE(LoadFramePlacement(record));
        if (show) *show = record.showCmd;
        return record.normal;
    }
};

// Opened maximised, then restored: the window takes the kept normal place
// and size back, not the size of its menu bar; the next session keeps them.
TEST_F(MainWindowPlacementTest, AMaximizedStartRestoresTheKeptNormalPlaceAndSize) {
    const PlacementRect normal{252, 240, 1052, 932};
    ASSERT_NO_FATAL_FAILURE(Keep(kShowMaximized, normal));
    ASSERT_NO_FATAL_FAILURE(Start());
    const wxRect area = wxDisplay(static_cast<unsigned>(0)).GetClientArea();
    ASSERT_TRUE(frame->IsMaximized());
    EXPECT_GT(frame->GetSize().x, area.width * 9 / 10);

    // The title bar's restore button, second from its right end.
    int clientX = 0, clientY = 0, frameX = 0, frameY = 0;
    ASSERT_TRUE(ClientPosition(XWindowOf(frame), clientX, clientY));
    ASSERT_TRUE(FramePosition(XWindowOf(frame), frameX, frameY));
    Capture({"xdotool", "mousemove", std::to_string(clientX + frame->GetSize().x - 26),
             std::to_string((frameY + clientY) / 2), "click", "1"});
    ASSERT_TRUE(WaitForOutside([&] {
        PumpUi();
        return !frame->IsMaximized();
    })) << "the restore button was not reached";
    ASSERT_TRUE(Settles());
    Shot(frame, "main-window-restored-from-maximized");
    EXPECT_FALSE(frame->IsMaximized());
    EXPECT_EQ(Corner(), wxPoint(252, 240));
    EXPECT_EQ(frame->GetSize(), wxSize(800, 692));
    CloseSession();
    uint32_t show = 0;
    EXPECT_EQ(Kept(&show), normal);
    EXPECT_EQ(show, kShowNormal);

    // Maximised and closed, the normal rectangle is kept beside the state.
    ASSERT_NO_FATAL_FAILURE(Start());
    frame->Maximize(true);
    ASSERT_TRUE(Settles());
    ASSERT_TRUE(frame->IsMaximized());
    CloseSession();
    EXPECT_EQ(Kept(&show), normal);
    EXPECT_EQ(show, kShowMaximized);
}

// Sessions that open a project named on the command line (the Working
// window is framed before the main window): the window stays where it was
// kept, not a title bar's height lower each time.
TEST_F(MainWindowPlacementTest, TheKeptPlaceHoldsOverSessionsThatOpenAProject) {
    TempDir dir;
    // A path that names nothing yet: a new project of that name.
    const std::string project = dir.winPath("Kept.qv2");
    const PlacementRect normal{252, 240, 1052, 932};
    ASSERT_NO_FATAL_FAILURE(Keep(kShowNormal, normal));
    CDesignAppOptions options;
    options.ProjectPath = project;
    options.OpenedFromCommandLine = 1;
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(Start(options));
        EXPECT_EQ(Corner(), wxPoint(252, 240));
        CloseSession();
        EXPECT_EQ(Kept(), normal);
    }
}

// A first start under a window manager: the title bar and the frame's
// border take their height from the window, and the Tasks pane still shows
// its last item; the window stays centred in the work area.
TEST_F(MainWindowPlacementTest, AFirstStartUnderAWindowManagerShowsTheWholeTasksPane) {
    ASSERT_NO_FATAL_FAILURE(Start());
    auto* tasks = dynamic_cast<wxScrolledWindow*>(frame->GetAuiManager().GetPane("Tasks").window);
    ASSERT_TRUE(tasks && tasks->GetSizer());
    Shot(frame, "main-window-first-start-framed");
    EXPECT_GE(tasks->GetClientSize().y, tasks->GetSizer()->GetMinSize().y);
    wxButton* about = frame->GetTaskButton(40065);
    ASSERT_TRUE(about);
    const wxRect shown(tasks->GetScreenPosition(), tasks->GetClientSize());
    const wxRect button(about->GetScreenPosition(), about->GetSize());
    EXPECT_TRUE(shown.Contains(button)) << "About at " << button.y << ".." << button.GetBottom() << ", the pane to "
                                        << shown.GetBottom();
    const wxRect area = wxDisplay(static_cast<unsigned>(0)).GetClientArea();
    const wxPoint corner = Corner();
    const wxSize size = frame->GetSize();
    EXPECT_EQ(size.x, 800);
    EXPECT_LE(size.y, area.height);
    EXPECT_LE(std::abs((corner.x - area.x) - (area.GetRight() - (corner.x + size.x - 1))), 1) << corner.x;
    EXPECT_LE(std::abs((corner.y - area.y) - (area.GetBottom() - (corner.y + size.y - 1))), 1) << corner.y;
}

// The harness's window manager frames a window mapped the moment it counts
// as running: openbox names its check window on the root before it frames
// windows, and drops the map request of a window mapped in between (on a
// busy machine, a test's first window). A bare X window, mapped at once.
TEST(WindowManagerHarnessTest, AWindowMappedAsSoonAsTheManagerRunsIsFramed) {
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        WindowManagerOnDisplay manager;
        ASSERT_TRUE(manager.Running()) << "openbox did not start";
        const BareWindow window;
        ASSERT_NE(window.Id(), 0u);
        int x = 0, y = 0;
        EXPECT_TRUE(WaitForOutside([&] { return StackingIndex(window.Id()) >= 0 && FramePosition(window.Id(), x, y); }))
            << "the window manager never framed the window";
    }
}

// The program's first start under a window manager that gets to its window
// only seconds after the program has shown it (held still, as a busy
// machine holds it): the window's frame, read from the X server, takes the
// rectangle of a start the manager answers at once (800 wide, as tall as
// the Tasks pane needs), centred in the work area, not a frame put round a
// window sized as if it had none.
TEST(MainWindowSlowManagerTest, AFirstStartShownBeforeTheManagerAnswersGetsItsSizeAndPlace) {
    WindowManagerOnDisplay manager;
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    const wxRect area = wxDisplay(static_cast<unsigned>(0)).GetClientArea();
    // A start the manager answers at once gives the rectangle to hold to.
    const auto start = [&](bool held, int& x, int& y, int& width, int& height) {
        TempDir dir;
        const std::vector<std::string> env = {"XDG_CONFIG_HOME=" + dir.hostPath("config"),
                                              "XDG_DATA_HOME=" + dir.hostPath("data"),
                                              "XDG_CACHE_HOME=" + dir.hostPath("cache"), "ASAN_OPTIONS=detect_leaks=0"};
        std::vector<std::string> drop;
        for (const std::string& e : env) drop.push_back(e.substr(0, e.find('=')));
        const std::string program = std::string(QV_BIN_DIR) + "/quorvane";
        ChildCommand command(program, {}, drop, env);
        if (held) manager.Hold(true);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, command.argv(), command.envp()), 0);
        struct Ends {
            pid_t pid;
            WindowManagerOnDisplay& manager;
            ~Ends() {
                manager.Hold(false);
                if (waitpid(pid, nullptr, WNOHANG) == 0) {
                    kill(pid, SIGKILL);
                    waitpid(pid, nullptr, 0);
                }
            }
        } ends{pid, manager};
        const std::string window = FindWindow("Untitled - Quorvane");
        ASSERT_FALSE(window.empty()) << "no main window";
        if (held) {
            // The window's hints come with its show, just before the request
            // to map it; the program then waits on the manager a while.
            bool shown = false;
            for (int i = 0; i < 600 && !shown; ++i) {
                shown = Capture({"xprop", "-id", window, "WM_HINTS"}).find("not found") == std::string::npos;
                if (!shown) usleep(50000);
            }
            EXPECT_TRUE(shown) << "the window was never shown";
            sleep(2);
            manager.Hold(false);
        }
        int steady = 0;
        int last[4] = {0, 0, 0, 0};
        for (int i = 0; i < 600 && steady < 15; ++i) {
            usleep(50000);
            int now[4];
            if (!FrameRectangle(std::stoul(window), now[0], now[1], now[2], now[3])) continue;
            steady = std::equal(now, now + 4, last) ? steady + 1 : 0;
            std::copy(now, now + 4, last);
        }
        ASSERT_GE(steady, 15) << "the window never came to rest";
        x = last[0], y = last[1], width = last[2], height = last[3];
        EXPECT_EQ(EndWithSigterm(pid), 0);
    };
    int quick[4], slow[4];
    ASSERT_NO_FATAL_FAILURE(start(false, quick[0], quick[1], quick[2], quick[3]));
    ASSERT_NO_FATAL_FAILURE(start(true, slow[0], slow[1], slow[2], slow[3]));
    EXPECT_EQ(quick[2], 800);
    EXPECT_EQ(std::vector<int>(slow, slow + 4), std::vector<int>(quick, quick + 4)) << "held: " << slow[0] << "," << slow[1] << " " << slow[2] << "x" << slow[3];
    EXPECT_LE(std::abs((slow[1] - area.y) - (area.GetBottom() - (slow[1] + slow[3] - 1))), 1) << slow[1];
}

} // namespace
