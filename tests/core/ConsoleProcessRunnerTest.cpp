#include "core/ConsoleProcessRunner.h"
#include "core/ProcessLauncher.h"

#include "platform/WinPath.h"
#include "support/TestSupport.h"
#include "tools/proctool/ProcTool.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>

using qvtest::ProcToolWin;

namespace {

// Records every call; cancels or refuses on request.
class RecordingHandler : public CProcessOutputHandler {
public:
    std::string out, err;
    std::vector<size_t> outChunks;
    bool cancelled = false;
    std::string cancelWhenOutputHas;  // cancel once standard output holds this
    bool refuseOutput = false;
    int idles = 0;

    bool OnStdOut(const std::string& t) override {
        out += t;
        outChunks.push_back(t.size());
        return !refuseOutput;
    }
    bool OnStdErr(const std::string& t) override {
        err += t;
        return true;
    }
    bool IsCancelled() override {
        if (!cancelWhenOutputHas.empty() && out.find(cancelWhenOutputHas) != std::string::npos) cancelled = true;
        return cancelled;
    }
    void OnIdle() override { ++idles; }
};

bool Reaped(uint32_t pid) {
    int st;
    return waitpid(static_cast<pid_t>(pid), &st, WNOHANG) < 0 && errno == ECHILD;
}

} // namespace

TEST(ConsoleProcessRunner, ACancelBeforeTheStartStartsNothing) {
    qvtest::TempDir dir;
    qvtest::ScopedEnv opener("QV_PROCTOOL_OPENER", dir.hostPath("started").c_str());
    RecordingHandler h;
    h.cancelled = true;
    uint32_t exitCode = 77, pid = 77;
    EXPECT_EQ(CConsoleProcessRunner().Run(h, ProcToolWin(), "x", "", &exitCode, &pid), 1223u);
    EXPECT_EQ(exitCode, 77u);
    EXPECT_EQ(pid, 77u);
    EXPECT_FALSE(qvtest::HostExists(dir.hostPath("started")));
}

TEST(ConsoleProcessRunner, HandsOutputInChunksAndReturnsTheExitCodeApart) {
    RecordingHandler h;
    uint32_t exitCode = 0, pid = 0;
    EXPECT_EQ(CConsoleProcessRunner().Run(h, ProcToolWin(), "--out 10000 --warn \"to stderr\" --exit 3", "",
                                          &exitCode, &pid),
              0u);
    EXPECT_EQ(exitCode, 3u);
    ASSERT_EQ(h.out.size(), 10000u);
    size_t total = 0;
    for (size_t n : h.outChunks) {
        EXPECT_LE(n, 4096u);
        total += n;
    }
    EXPECT_EQ(total, 10000u);
    EXPECT_EQ(h.out.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);
    EXPECT_EQ(h.err, "to stderr\n");
    EXPECT_TRUE(Reaped(pid));
}

TEST(ConsoleProcessRunner, AMissingProgramGivesFileNotFoundAndNoExitCode) {
    qvtest::TempDir dir;
    RecordingHandler h;
    uint32_t exitCode = 55;
    EXPECT_EQ(CConsoleProcessRunner().Run(h, dir.winPath("signtool.exe"), "sign x", "", &exitCode, nullptr), 2u);
    EXPECT_EQ(exitCode, 55u);
    EXPECT_EQ(CConsoleProcessRunner().Run(h, "", "x", "", &exitCode, nullptr), 87u);
}

TEST(ConsoleProcessRunner, RunsAProgramWhosePathHoldsBlanks) {
    qvtest::TempDir dir;
    std::filesystem::create_directories(dir.hostPath("Program Files/Sign Tool"));
    std::filesystem::copy_file(qvtest::ProcToolHost(), dir.hostPath("Program Files/Sign Tool/sign tool"));
    std::string program = dir.winPath("Program Files\\Sign Tool\\sign tool");
    std::string out, err;
    uint32_t exitCode = 1;
    EXPECT_EQ(CConsoleProcessRunner().RunToStrings(&out, &err, program, "--args \"a b\" c", "", &exitCode, nullptr), 0u);
    EXPECT_EQ(out, "[a b]\n[c]\n");
    EXPECT_EQ(exitCode, 0u);
    // Without arguments too.
    exitCode = 1;
    EXPECT_EQ(CConsoleProcessRunner().RunToStrings(nullptr, nullptr, program, "", "", &exitCode, nullptr), 0u);
    EXPECT_EQ(exitCode, 0u);
}

TEST(ConsoleProcessRunner, ShellTextReachesTheProgramLiterally) {
    qvtest::TempDir dir;
    std::string out;
    uint32_t exitCode = 1;
    const char* args = "--args ; touch x && touch y | touch z $(touch w) `touch v` \"; touch u\" > t";
    EXPECT_EQ(CConsoleProcessRunner().RunToStrings(&out, nullptr, ProcToolWin(), args, dir.win(), &exitCode, nullptr),
              0u);
    EXPECT_EQ(out, "[;]\n[touch]\n[x]\n[&&]\n[touch]\n[y]\n[|]\n[touch]\n[z]\n[$(touch]\n[w)]\n[`touch]\n[v`]\n"
                   "[; touch u]\n[>]\n[t]\n");
    EXPECT_EQ(exitCode, 0u);
    EXPECT_TRUE(std::filesystem::is_empty(dir.host()));
}

TEST(ConsoleProcessRunner, TakesAnyLengthOfCommandLine) {
    std::string args = "--args";
    for (int i = 0; i < 20000; ++i) args += " argument" + std::to_string(i);
    std::string out;
    EXPECT_EQ(CConsoleProcessRunner().RunToStrings(&out, nullptr, ProcToolWin(), args, "", nullptr, nullptr), 0u);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 20000);
    EXPECT_NE(out.find("[argument19999]\n"), std::string::npos);
}

TEST(ConsoleProcessRunner, ACancelInterruptsTheProgramAndWaitsForIt) {
    RecordingHandler h;
    h.cancelWhenOutputHas = "ready";
    uint32_t exitCode = 0, pid = 0;
    EXPECT_EQ(CConsoleProcessRunner().Run(h, ProcToolWin(), "--ready --sleep 600000", "", &exitCode, &pid), 1223u);
    EXPECT_EQ(exitCode, 128u + 2u);  // ended by the interrupt
    EXPECT_TRUE(Reaped(pid));
    EXPECT_GT(h.idles, 0);
}

TEST(ConsoleProcessRunner, RefusedOutputStopsTheProgram) {
    RecordingHandler h;
    h.refuseOutput = true;
    uint32_t exitCode = 0, pid = 0;
    EXPECT_EQ(CConsoleProcessRunner().Run(h, ProcToolWin(), "--say hello --sleep 600000", "", &exitCode, &pid), 1223u);
    EXPECT_EQ(h.out, "hello\n");
    EXPECT_NE(exitCode, 0u);
    EXPECT_TRUE(Reaped(pid));
}

TEST(ConsoleProcessRunner, RunsInTheWorkingFolder) {
    qvtest::TempDir dir;
    std::string out;
    EXPECT_EQ(CConsoleProcessRunner().RunToStrings(&out, nullptr, ProcToolWin(), "--cwd", dir.win(), nullptr, nullptr),
              0u);
    EXPECT_EQ(out, dir.host() + "\n");
    EXPECT_EQ(CConsoleProcessRunner().RunToStrings(&out, nullptr, ProcToolWin(), "--cwd", dir.winPath("none"), nullptr,
                                                   nullptr),
              267u);
}

TEST(ProcessLauncher, StartsWithAndWithoutWaiting) {
    uint32_t exitCode = 99, pid = 0;
    EXPECT_EQ(RunProcessAndWait(ProcToolWin(), "--exit 4", "", true, 1, &exitCode, &pid), 0u);
    EXPECT_EQ(exitCode, 4u);
    EXPECT_TRUE(Reaped(pid));

    CProcessLauncher launcher;
    EXPECT_EQ(launcher.GetProcessId(), 0u);
    exitCode = 99;
    EXPECT_EQ(launcher.Run(ProcToolWin(), "--exit 6", "", true, 3, &exitCode), 0u);
    EXPECT_EQ(exitCode, 6u);
    EXPECT_NE(launcher.GetProcessId(), 0u);
    EXPECT_EQ(launcher.Run("Z:\\no\\such\\tool", "", "", true, 0, &exitCode), 3u);
    EXPECT_EQ(launcher.GetProcessId(), 0u);
}
