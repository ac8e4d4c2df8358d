// The program walked through as a user walks it, under a window manager,
// with real keys typed by xdotool: a new project of two versions from the
// project wizard, a screen's text and a screen preview, an event script, the
// save, the publish wizard's build, the close box; then the saved project
// opened again from the command line, built unattended, its patch proved.
#include "tests/ui/ProgramOutside.h"
#include "tests/ui/WindowManager.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using qvtest::Capture;
using qvtest::TempDir;

// Every wait is for something the program shows; the bound only ends a
// walk that went wrong (the machine may be busy).
constexpr int kWaitTenths = 900;

class Walk {
public:
    explicit Walk(const TempDir& dir) : m_dir(dir) {}

    // The program runs with the leak check at its end: a leak makes it
    // end with status 1, which fails the walk.
    std::vector<std::string> Env() const {
        return {"XDG_CONFIG_HOME=" + m_dir.hostPath("config"), "XDG_DATA_HOME=" + m_dir.hostPath("data"),
                "XDG_CACHE_HOME=" + m_dir.hostPath("cache"),
                "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1"};
    }
    pid_t Start(const std::vector<std::string>& args) const {
        const std::string program = std::string(QV_BIN_DIR) + "/quorvane";
        std::vector<std::string> drop;
        for (const std::string& e : Env()) drop.push_back(e.substr(0, e.find('=')));
        qvtest::ChildCommand command(program, args, drop, Env());
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, command.argv(), command.envp()) != 0) return -1;
        return pid;
    }
    // The shown window whose whole title is the text; empty when none came.
    static std::string Window(const std::string& title) {
        for (int i = 0; i < kWaitTenths; ++i) {
            const std::string id = Shown(title);
            if (!id.empty()) return id;
            usleep(100000);
        }
        return {};
    }
    static std::string Shown(const std::string& title) {
        const std::string id = Capture({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
        return id.substr(0, id.find('\n'));
    }
    // True once no window with the title is shown.
    static bool Gone(const std::string& title) {
        for (int i = 0; i < kWaitTenths; ++i) {
            if (Shown(title).empty()) return true;
            usleep(100000);
        }
        return false;
    }
    // True once the window's title is the text.
    static bool Titled(const std::string& window, const std::string& title) {
        for (int i = 0; i < kWaitTenths; ++i) {
            if (Capture({"xdotool", "getwindowname", window}) == title + "\n") return true;
            usleep(100000);
        }
        return false;
    }
    // A shown window of the program other than the one given; empty when
    // none came.
    static std::string OtherWindow(pid_t pid, const std::string& besides, int tenths = kWaitTenths) {
        for (int i = 0; i < tenths; ++i) {
            const std::string ids =
                Capture({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid), "--class", "."});
            for (size_t at = 0; at < ids.size();) {
                const size_t end = ids.find('\n', at);
                const std::string id = ids.substr(at, end - at);
                if (!id.empty() && id != besides) return id;
                if (end == std::string::npos) break;
                at = end + 1;
            }
            usleep(100000);
        }
        return {};
    }
    // Keys typed into the window, made the active one first; a short pause
    // after each, as a person types (a menu opens before its letter).
    static void Keys(const std::string& window, const std::vector<std::string>& keys) {
        Capture({"xdotool", "windowactivate", "--sync", window});
        for (const std::string& key : keys) {
            Capture({"xdotool", "key", "--clearmodifiers", key});
            usleep(400000);
        }
    }
    static void Type(const std::string& window, const std::string& text) {
        Capture({"xdotool", "windowactivate", "--sync", window});
        Capture({"xdotool", "type", "--delay", "40", "--", text});
    }
    // A menu's keys, then the window they open; once more after Escape
    // (which closes a menu a busy program opened too late for its letter).
    static std::string FromMenu(const std::string& window, const std::vector<std::string>& keys,
                                const std::string& title) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            Keys(window, keys);
            for (int i = 0; i < kWaitTenths / 3; ++i) {
                const std::string id = Shown(title);
                if (!id.empty()) return id;
                usleep(100000);
            }
            Keys(window, {"Escape"});
        }
        return {};
    }
    // A click at a point of the window measured from its bottom right
    // corner (the sheets' and wizards' buttons sit there), or from its top
    // left corner when the distances are negative.
    static void Click(const std::string& window, int fromRight, int fromBottom) {
        const std::string shape = Capture({"xdotool", "getwindowgeometry", "--shell", window});
        const auto value = [&](const char* name) {
            const size_t at = shape.find(name);
            return at == std::string::npos ? 0 : std::atoi(shape.c_str() + at + std::strlen(name));
        };
        const int x = fromRight < 0 ? -fromRight : value("WIDTH=") - fromRight;
        const int y = fromBottom < 0 ? -fromBottom : value("HEIGHT=") - fromBottom;
        Capture({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
    }
    // A click on the close box of the window manager's frame (at the right
    // end of its title bar).
    static void ClickCloseBox(const std::string& window) {
        const unsigned long id = std::stoul(window);
        int clientX = 0, clientY = 0, frameX = 0, frameY = 0;
        ASSERT_TRUE(qvtest::ClientPosition(id, clientX, clientY));
        ASSERT_TRUE(qvtest::FramePosition(id, frameX, frameY));
        const std::string shape = Capture({"xdotool", "getwindowgeometry", "--shell", window});
        const size_t at = shape.find("WIDTH=");
        ASSERT_NE(at, std::string::npos);
        const int width = std::atoi(shape.c_str() + at + 6);
        Capture({"xdotool", "mousemove", std::to_string(clientX + width - 10), std::to_string((clientY + frameY) / 2),
                 "click", "1"});
    }
    // The clipboard once it holds the text (empty when it never did).
    static std::string ClipboardWith(const std::string& text, int tenths = kWaitTenths / 3) {
        for (int i = 0; i < tenths; ++i) {
            const std::string now = Capture({"xclip", "-o", "-selection", "clipboard"});
            if (now.find(text) != std::string::npos) return now;
            usleep(100000);
        }
        return {};
    }
    // The program's exit status once it ends by itself; -1 (killed) when it
    // did not.
    static int End(pid_t pid) { return qvtest::WaitForExit(pid, kWaitTenths); }

private:
    const TempDir& m_dir;
};

// Each step of the walk named on standard error as it starts, so a walk
// that stops shows where.
void Step(const char* what) {
    std::fprintf(stderr, "walk: %s\n", what);
    std::fflush(stderr);
}

// Ends the program, when a failed step left it running.
struct EndsTheProgram {
    pid_t& pid;
    ~EndsTheProgram() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// A version's folder: the key program and data files, each saying which
// version it is of.
void MakeVersion(const TempDir& dir, const std::string& name, const std::string& program,
                 const std::vector<std::string>& data) {
    std::filesystem::create_directories(dir.hostPath(name + "/data"));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath(name + "/App.exe"), program));
    for (const std::string& file : data)
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath(name + "/data/" + file), file + " of " + name));
}

// Where the sheets and wizards have their buttons, from the bottom right.
constexpr int kOkRight = 60, kCancelRight = 150, kSheetButtonsBottom = 24;
constexpr int kWizardNextRight = 240, kWizardCloseRight = 144, kWizardButtonsBottom = 28;
constexpr int kPreviewButtonLeft = 50;

// The walk a user makes through the program's windows, with real keys and
// clicks: each window reached from the program's own menus and keys, each
// step waiting on what the program shows. What it leaves must hold: the
// saved project opens again with its versions, files, screen text and
// script, builds unattended, and the patch the publish wizard built brings
// the old version up to the new one.
TEST(ProgramWalkTest, ANewProjectWalkedThroughTheWindowsIsSavedBuiltAndOpensAgain) {
    qvtest::WindowManagerOnDisplay manager;
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    // The walk's folder lies in a folder of its own, not in the shared
    // temporary folder: the save dialog lists each folder of the path typed
    // into it, and the toolkit loses the text of a listed entry that goes
    // away meanwhile, as other tests' folders there do.
    const std::filesystem::path own = std::filesystem::path(QV_BIN_DIR).parent_path() / "walk-tmp";
    std::filesystem::create_directories(own);
    qvtest::ScopedEnv tmpdir("TMPDIR", own.c_str());
    TempDir dir;
    Walk walk(dir);
    ASSERT_NO_FATAL_FAILURE(MakeVersion(dir, "old", std::string(4000, 'a') + "first", {"readme.txt"}));
    ASSERT_NO_FATAL_FAILURE(MakeVersion(dir, "new", std::string(4000, 'a') + "second", {"readme.txt", "added.txt"}));
    std::filesystem::create_directories(dir.hostPath("out"));
    const std::string project = dir.hostPath("walk.qv2");
    const std::string patch = dir.hostPath("out/patch.exe");
    const std::string screenText = "Walked through every window";
    const std::string scriptLine = "-- walked by hand";

    pid_t pid = walk.Start({});
    EndsTheProgram ends{pid};
    ASSERT_GT(pid, 0);
    std::string main = Walk::Window("Untitled - Quorvane");
    ASSERT_FALSE(main.empty());
    Step("the start dialog");
    // The first start's own dialog, closed.
    const std::string start = Walk::OtherWindow(pid, main);
    ASSERT_FALSE(start.empty()) << "no start dialog";
    Walk::Keys(start, {"Escape"});
    for (int i = 0; i < kWaitTenths && !Walk::OtherWindow(pid, main, 1).empty(); ++i) usleep(100000);

    Step("the project wizard");
    // File > New: the project wizard, with two versions.
    Walk::Keys(main, {"ctrl+n"});
    std::string wizard = Walk::Window("Project Wizard - General Information");
    ASSERT_FALSE(wizard.empty());
    for (const char* next : {"User Interface", "Window Settings", "Theme", "Define Versions"}) {
        Walk::Click(wizard, kWizardNextRight, kWizardButtonsBottom);
        ASSERT_TRUE(Walk::Titled(wizard, std::string("Project Wizard - ") + next)) << next;
    }
    for (const char* folder : {"old", "new"}) {
        SCOPED_TRACE(folder);
        Walk::Click(wizard, 250, 184);  // into the list of versions
        Walk::Keys(wizard, {"Insert"});
        const std::string version = Walk::Window("Version Properties");
        ASSERT_FALSE(version.empty());
        Walk::Keys(version, {"alt+s"});
        Walk::Type(version, dir.winPath(folder));
        Walk::Keys(version, {"alt+k"});
        Walk::Type(version, "App.exe");
        Walk::Keys(version, {"Return"});
        ASSERT_TRUE(Walk::Gone("Version Properties"));
    }
    for (const char* next : {"Locate Installed Version", "Registry Location", "File Search", "Optional Features"}) {
        Walk::Click(wizard, kWizardNextRight, kWizardButtonsBottom);
        ASSERT_TRUE(Walk::Titled(wizard, std::string("Project Wizard - ") + next)) << next;
    }
    Walk::Click(wizard, kWizardNextRight, kWizardButtonsBottom);  // Finish
    ASSERT_TRUE(Walk::Gone("Project Wizard - Optional Features"));

    Step("the screens");
    // Project > Screens, the first screen's properties: its text, and a
    // preview of it that takes a key meant for it and closes by its box.
    const std::string screens = Walk::FromMenu(main, {"alt+p", "n"}, "Screens");
    ASSERT_FALSE(screens.empty());
    Walk::Keys(screens, {"ctrl+p"});
    const std::string properties = Walk::Window("Screen Properties");
    ASSERT_FALSE(properties.empty());
    Walk::Keys(properties, {"alt+t", "ctrl+a"});
    Walk::Type(properties, screenText);
    Walk::Click(properties, -kPreviewButtonLeft, kSheetButtonsBottom);
    const std::string preview = Walk::Window("Your Product Setup");
    ASSERT_FALSE(preview.empty());
    Walk::Keys(preview, {"Escape"});
    EXPECT_FALSE(Walk::Shown("Your Product Setup").empty()) << "Escape ended the preview";
    EXPECT_FALSE(Walk::Shown("Screen Properties").empty()) << "the preview's Escape reached the sheet";
    Walk::ClickCloseBox(preview);
    ASSERT_TRUE(Walk::Gone("Your Product Setup"));
    EXPECT_FALSE(Walk::Shown("Screen Properties").empty());
    Walk::Click(properties, kOkRight, kSheetButtonsBottom);
    ASSERT_TRUE(Walk::Gone("Screen Properties"));
    Walk::Click(screens, kOkRight, kSheetButtonsBottom);
    ASSERT_TRUE(Walk::Gone("Screens"));

    Step("the actions");
    // Project > Actions: a line at the top of the start-up script.
    const std::string actions = Walk::FromMenu(main, {"alt+p", "t"}, "Actions");
    ASSERT_FALSE(actions.empty());
    Walk::Click(actions, -400, -300);  // into the editor
    Walk::Keys(actions, {"ctrl+Home"});
    Walk::Type(actions, scriptLine);
    Walk::Keys(actions, {"Return"});
    Walk::Click(actions, kOkRight, kSheetButtonsBottom);
    ASSERT_TRUE(Walk::Gone("Actions"));

    Step("the save");
    // Ctrl+S: the new project is saved under a name.
    Walk::Keys(main, {"ctrl+s"});
    const std::string saveAs = Walk::Window("Save As");
    ASSERT_FALSE(saveAs.empty());
    Walk::Keys(saveAs, {"ctrl+a"});
    Walk::Type(saveAs, project);
    Walk::Keys(saveAs, {"Return"});
    ASSERT_TRUE(Walk::Titled(main, "walk.qv2 - Quorvane"));

    Step("the publish wizard");
    // Publish > Build: the publish wizard builds into the folder typed.
    const std::string publish = Walk::FromMenu(main, {"alt+b", "b"}, "Publish Wizard - Output");
    ASSERT_FALSE(publish.empty());
    Walk::Keys(publish, {"ctrl+a"});
    Walk::Type(publish, dir.winPath("out"));
    Walk::Click(publish, kWizardNextRight, kWizardButtonsBottom);
    ASSERT_TRUE(Walk::Titled(publish, "Publish Wizard - Versions"));
    Walk::Click(publish, kWizardNextRight, kWizardButtonsBottom);  // Build
    ASSERT_TRUE(Walk::Titled(publish, "Publish Wizard - Finished"));
    Walk::Click(publish, kWizardCloseRight, kWizardButtonsBottom);
    ASSERT_TRUE(Walk::Gone("Publish Wizard - Finished"));

    Step("the close box");
    // The close box; the changed output folder is saved on the way out.
    Walk::ClickCloseBox(main);
    const std::string question = Walk::Window("Quorvane");
    ASSERT_FALSE(question.empty());
    Walk::Keys(question, {"Return"});
    EXPECT_EQ(Walk::End(pid), 0);

    Step("the patch");
    // The patch proves itself: the old version's folder becomes the new one.
    ASSERT_TRUE(qvtest::HostExists(patch));
    const qvtest::ToolRun inspect = qvtest::RunBinTool("qv-inspect", {patch, "--apply"}, dir.win());
    EXPECT_EQ(inspect.exitCode, 0u) << inspect.out << inspect.err;

    Step("the project again");
    // The project opens again from the command line with what was made.
    pid = walk.Start({project});
    ASSERT_GT(pid, 0);
    main = Walk::Window("walk.qv2 - Quorvane");
    ASSERT_FALSE(main.empty());
    // Each version's rows, copied from its tab (View > Next Tab to the
    // second): the copy is taken again until the tab shown gives it.
    const auto copiedRows = [&](const std::string& name) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            Walk::Keys(main, {"ctrl+a", "ctrl+c"});
            const std::string rows = Walk::ClipboardWith(name, 30);
            if (!rows.empty()) return rows;
        }
        return std::string();
    };
    const std::string oldRows = copiedRows("readme.txt");
    EXPECT_NE(oldRows.find("<FileName>App.exe</FileName>"), std::string::npos) << oldRows;
    EXPECT_EQ(oldRows.find("added.txt"), std::string::npos) << oldRows;
    Walk::Keys(main, {"alt+v", "n"});
    const std::string newRows = copiedRows("added.txt");
    EXPECT_NE(newRows.find("<FileName>App.exe</FileName>"), std::string::npos) << newRows;
    EXPECT_NE(newRows.find("<FileName>readme.txt</FileName>"), std::string::npos) << newRows;

    Step("the script again");
    const std::string again = Walk::FromMenu(main, {"alt+p", "t"}, "Actions");
    ASSERT_FALSE(again.empty());
    Walk::Click(again, -400, -300);
    Walk::Keys(again, {"ctrl+a", "ctrl+c"});
    EXPECT_FALSE(Walk::ClipboardWith(scriptLine).empty()) << "the script";
    Walk::Click(again, kCancelRight, kSheetButtonsBottom);
    ASSERT_TRUE(Walk::Gone("Actions"));

    Step("the screen text again");
    const std::string screensAgain = Walk::FromMenu(main, {"alt+p", "n"}, "Screens");
    ASSERT_FALSE(screensAgain.empty());
    Walk::Keys(screensAgain, {"ctrl+p"});
    const std::string propertiesAgain = Walk::Window("Screen Properties");
    ASSERT_FALSE(propertiesAgain.empty());
    Walk::Keys(propertiesAgain, {"alt+t", "ctrl+a", "ctrl+c"});
    EXPECT_FALSE(Walk::ClipboardWith(screenText).empty()) << "the screen's text";
    Walk::Click(propertiesAgain, kCancelRight, kSheetButtonsBottom);
    ASSERT_TRUE(Walk::Gone("Screen Properties"));
    Walk::Click(screensAgain, kCancelRight, kSheetButtonsBottom);
    ASSERT_TRUE(Walk::Gone("Screens"));

    Step("the close box again");
    // Nothing changed: the close box ends it without a question.
    Walk::ClickCloseBox(main);
    EXPECT_EQ(Walk::End(pid), 0);

    Step("the unattended build");
    // And the saved project builds unattended.
    const qvtest::ToolRun build = qvtest::RunBinTool("quorvane", {"/BUILD", project}, dir.win());
    EXPECT_EQ(build.exitCode, 0u) << build.out << build.err;
    EXPECT_TRUE(qvtest::HostExists(patch));
}

} // namespace
