// A project path with nothing there, which still starts a new project (what
// no project can be read from is in MainWindowRoadsTest.cpp), and the end of
// the session when the terminal the program was started from closes.
#include "tests/ui/DesignSessionFixture.h"
#include "tests/ui/ProgramOutside.h"
#include "tests/ui/UiTestSupport.h"

#include "document/DocumentTestSupport.h"
#include "platform/Services.h"
#include "shell/CommandTable.h"
#include "shell/ui/DesignApp.h"
#include "shell/ui/MainFrame.h"
#include "support/TestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using namespace qvtest;
namespace pf = qv::platform;

namespace {

class ProjectPathProblemTest : public DesignSessionTest {};

// A path with nothing there is still a new project of that name.
TEST_F(ProjectPathProblemTest, APathWithNothingThereIsANewProject) {
    TempDir dir;
    pf::PickerAnswer chosen;
    chosen.cancelled = false;
    chosen.path = dir.winPath("new.qv2");
    rec.pickerAnswers.push_back(chosen);
    rec.prompts.clear();
    frame->RunCommand(cmd::FileOpen);
    EXPECT_TRUE(rec.prompts.empty());
    EXPECT_EQ(Doc().GetPathName(), dir.winPath("new.qv2"));
}

// ---- From outside.

size_t VersionCount(const std::string& text) {
    size_t n = 0;
    for (size_t at = text.find("<PatchVersionData>"); at != std::string::npos;
         at = text.find("<PatchVersionData>", at + 1))
        ++n;
    return n;
}

// The terminal the program was started from closes (SIGHUP): the session
// ends as on SIGTERM, a changed project is saved and the program ends with
// status 0. Started under nohup (SIGHUP ignored), it goes on.
TEST(ProgramHangUpTest, TheTerminalClosingEndsTheSessionAndSavesTheProject) {
    TempDir dir;
    const std::string config = dir.hostPath("config");
    const std::string project = dir.hostPath("p.qv2");
    ASSERT_TRUE(MakeNewProject(project, config));
    ASSERT_EQ(VersionCount(ReadHostFile(project)), 3u);

    const std::string program = std::string(QV_BIN_DIR) + "/quorvane";
    const auto start = [&](bool underNohup) {
        ChildCommand command(program, {project}, {"XDG_CONFIG_HOME"}, {"XDG_CONFIG_HOME=" + config});
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        // An ignored signal stays ignored across the start of a program.
        struct sigaction ignore {}, old {};
        ignore.sa_handler = SIG_IGN;
        if (underNohup) sigaction(SIGHUP, &ignore, &old);
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), nullptr, &attributes, command.argv(), command.envp()) != 0) pid = -1;
        if (underNohup) sigaction(SIGHUP, &old, nullptr);
        posix_spawnattr_destroy(&attributes);
        return pid;
    };

    pid_t pid = start(false);
    ASSERT_GT(pid, 0);
    std::string window = FindWindow("p.qv2 - Quorvane");
    ASSERT_FALSE(window.empty());
    TypeKeys(window, {"alt+s", "d"});  // Versions > Duplicate
    kill(pid, SIGHUP);
    EXPECT_EQ(WaitForExit(pid, 300), 0);
    EXPECT_EQ(VersionCount(ReadHostFile(project)), 4u);

    pid = start(true);
    ASSERT_GT(pid, 0);
    window = FindWindow("p.qv2 - Quorvane");
    ASSERT_FALSE(window.empty());
    kill(pid, SIGHUP);
    usleep(500000);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "still running";
    EXPECT_EQ(EndWithSigterm(pid), 0);
}

} // namespace
