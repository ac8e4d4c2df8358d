/*
 * Drives real child processes through ChildProcess and RunAndWait, with a helper program whose
 * switches make it print, sleep, exit with a chosen code or ignore interrupts. Tool builds the
 * start request, and a Captured gathers the output through the callback that its Fn hands to the
 * waiting, reading or stopping call. Tests that stop a child by hand first wait for its "ready"
 * text, so the stop cannot arrive before the child has set itself up. They keep the pid and ask
 * Reaped about it afterwards.
 */
#include "platform/Process.h"

#include "platform/WinPath.h"
#include "support/TestSupport.h"
#include "tools/proctool/ProcTool.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qv::platform;
using qvtest::ProcToolWin;

namespace {

// The callback from Fn holds `this`, so a Captured has to stay where it is and outlive each call
// that was given its Fn.
struct Captured {
    std::string out, err;
    // Sizes of the pieces of both streams together, in the order they were handed over.
    std::vector<size_t> chunks;
    ChildProcess::OutputFn Fn() {
        return [this](ChildProcess::Stream s, const std::string& t) {
            (s == ChildProcess::kStdOut ? out : err) += t;
            chunks.push_back(t.size());
            return true;
        };
    }
};

ProcessStart Tool(std::vector<std::string> args, bool capture = true) {
    ProcessStart s;
    s.program = ProcToolWin();
    s.args = std::move(args);
    s.captureOutput = capture;
    return s;
}

// Waits until the child has written `text` to its standard output.
void WaitForOutput(ChildProcess& c, Captured& cap, const std::string& text) {
    // The search runs over all the text gathered so far, so a word split between two pieces is
    // still found. The HasExited test ends the loop when the child dies without writing it.
    while (cap.out.find(text) == std::string::npos && !c.HasExited()) {
        c.WaitForActivity(100);
        c.ReadAvailable(cap.Fn());
    }
    ASSERT_NE(cap.out.find(text), std::string::npos);
}

// True when pid is no child of ours any more (it has been reaped).
bool Reaped(pid_t pid) {
    int st;
    // With WNOHANG a running child gives 0 and an ended but uncollected one gives its pid, so only
    // -1 with ECHILD means that somebody has already collected it.
    return waitpid(pid, &st, WNOHANG) < 0 && errno == ECHILD;
}

} // namespace

TEST(ChildProcess, CapturesEachStreamInOrderAndTheExitCode) {
    ChildProcess c;
    ASSERT_EQ(c.Start(Tool({"--interleave", "300", "--exit", "7"})), kProcessOk);
    Captured cap;
    c.WaitForExit(cap.Fn());
    std::string out, err;
    // Order is checked within each stream only; how the two were interleaved on arrival is left
    // open.
    for (int i = 0; i < 300; ++i) {
        out += "out " + std::to_string(i) + "\n";
        err += "err " + std::to_string(i) + "\n";
    }
    EXPECT_EQ(cap.out, out);
    EXPECT_EQ(cap.err, err);
    EXPECT_EQ(c.ExitCode(), 7u);
}

TEST(ChildProcess, HandsLargeOutputInChunksOfAtMost4096Bytes) {
    ChildProcess c;
    ASSERT_EQ(c.Start(Tool({"--out", "200000"})), kProcessOk);
    Captured cap;
    c.WaitForExit(cap.Fn());
    ASSERT_EQ(cap.out.size(), 200000u);
    // The letters repeat every 26 bytes (index 26 is 'a' again), so a lost or swapped piece shows
    // up as a wrong letter at a known index.
    for (size_t i = 0; i < cap.out.size(); ++i)
        ASSERT_EQ(cap.out[i], static_cast<char>('a' + i % 26)) << i;
    for (size_t n : cap.chunks) EXPECT_LE(n, 4096u);
    EXPECT_EQ(c.ExitCode(), 0u);
}

TEST(ChildProcess, StartFailuresGiveWindowsErrors) {
    qvtest::TempDir dir;
    qvtest::WriteHostFile(dir.hostPath("plain.txt"), "not a program");
    chmod(dir.hostPath("plain.txt").c_str(), 0644);
    qvtest::WriteHostFile(dir.hostPath("garbage.exe"), "\x01\x02\x03 not an executable");
    // Executable on purpose: the start gets past the permission that stops plain.txt and fails on
    // the content instead.
    chmod(dir.hostPath("garbage.exe").c_str(), 0755);
    struct Case {
        std::string program, folder;
        uint32_t expected;
    };
    // A missing file in an existing folder and a missing folder give different errors. The last
    // two rows name a program that does exist, so only the working folder can be at fault.
    const Case cases[] = {
        {"", "", kProcessInvalidParameter},
        {dir.winPath("missing.exe"), "", kProcessFileNotFound},
        {dir.winPath("no\\such\\folder\\tool"), "", kProcessPathNotFound},
        {"Q:\\unmapped\\tool.exe", "", kProcessPathNotFound},
        {"qv-no-such-program-on-path", "", kProcessFileNotFound},
        {dir.winPath("plain.txt"), "", kProcessAccessDenied},
        {dir.winPath("garbage.exe"), "", kProcessBadExeFormat},
        {ProcToolWin(), dir.winPath("no such folder"), kProcessDirectoryInvalid},
        {ProcToolWin(), dir.winPath("plain.txt"), kProcessDirectoryInvalid},
    };
    for (const auto& c : cases) {
        ChildProcess child;
        ProcessStart s = Tool({"--exit", "0"});
        s.program = c.program;
        s.workingFolder = c.folder;
        EXPECT_EQ(child.Start(s), c.expected) << c.program << " in " << c.folder;
        EXPECT_FALSE(child.Started());
    }
}

TEST(ChildProcess, RunsInTheWorkingFolderInItsOwnGroupWithEmptyInput) {
    qvtest::TempDir dir;
    ChildProcess c;
    ProcessStart s = Tool({"--cwd", "--stdin", "--pgid"});
    s.workingFolder = dir.win();
    ASSERT_EQ(c.Start(s), kProcessOk);
    Captured cap;
    c.WaitForExit(cap.Fn());
    std::string pid = std::to_string(c.Id());
    // Equal pgid and pid mean that the child leads its own group; "stdin 0" is the report for an
    // empty input.
    EXPECT_EQ(cap.out, dir.host() + "\nstdin 0\npgid " + pid + " pid " + pid + "\n");
    EXPECT_NE(getpgrp(), c.Id());
}

TEST(ChildProcess, PassesWindowsPathArgumentsAsHostPaths) {
    qvtest::TempDir dir;
    // Only C: is mapped, so the D: argument below must arrive unchanged, just like the switch and
    // the plain text.
    qvtest::ScopedEnv drives("QUORVANE_DRIVES", ("C=" + dir.host()).c_str());
    ChildProcess c;
    ASSERT_EQ(c.Start(Tool({"--args", "C:\\sub dir\\f.txt", "D:\\unmapped", "/switch", "plain text"})), kProcessOk);
    Captured cap;
    c.WaitForExit(cap.Fn());
    EXPECT_EQ(cap.out, "[" + dir.host() + "/sub dir/f.txt]\n[D:\\unmapped]\n[/switch]\n[plain text]\n");
}

TEST(ChildProcess, StopInterruptsTheWholeGroupAndReaps) {
    qvtest::TempDir dir;
    ChildProcess c;
    ASSERT_EQ(c.Start(Tool({"--grandchild", dir.hostPath("mark")})), kProcessOk);
    Captured cap;
    WaitForOutput(c, cap, "ready");
    pid_t pid = c.Id();
    c.Stop(kProcessStopGraceMs, cap.Fn());
    // 130 is 128 plus SIGINT (2).
    EXPECT_EQ(c.ExitCode(), 130u);
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("mark")), "interrupted\n");
    EXPECT_TRUE(Reaped(pid));
}

TEST(ChildProcess, StopKillsAChildThatIgnoresTheInterrupt) {
    ChildProcess c;
    ASSERT_EQ(c.Start(Tool({"--ignore-int", "--ready", "--sleep", "600000"})), kProcessOk);
    Captured cap;
    WaitForOutput(c, cap, "ready");
    pid_t pid = c.Id();
    // The child would sleep for ten minutes and ignores the interrupt, so only the kill after the
    // short grace time ends it: 128 + 9 = 137.
    c.Stop(50);
    EXPECT_EQ(c.ExitCode(), 128u + SIGKILL);
    EXPECT_TRUE(Reaped(pid));
}

TEST(ChildProcess, DestroyingARunningChildStopsAndReapsIt) {
    pid_t pid;
    {
        ChildProcess c;
        ASSERT_EQ(c.Start(Tool({"--sleep", "600000"})), kProcessOk);
        pid = c.Id();
        EXPECT_FALSE(c.HasExited());
        EXPECT_EQ(c.ExitCode(), kProcessStillActive);
    }
    EXPECT_TRUE(Reaped(pid));
}

TEST(RunAndWait, WaitsForTheExitCodeAndCallsIdle) {
    uint32_t exitCode = 99, pid = 0;
    int idles = 0;
    EXPECT_EQ(RunAndWait(ProcToolWin(), "--sleep 250 --exit 5", "", true, [&] { ++idles; }, &exitCode, &pid),
              kProcessOk);
    EXPECT_EQ(exitCode, 5u);
    EXPECT_NE(pid, 0u);
    EXPECT_GT(idles, 0);
    EXPECT_TRUE(Reaped(static_cast<pid_t>(pid)));
}

TEST(RunAndWait, ADetachedChildIsReapedWhenItEnds) {
    uint32_t exitCode = 99, pid = 0;
    ASSERT_EQ(RunAndWait(ProcToolWin(), "--exit 3", "", false, {}, &exitCode, &pid), kProcessOk);
    // Without waiting, the preset 99 becomes 0; the child's own code 3 is not reported.
    EXPECT_EQ(exitCode, 0u);
    ASSERT_NE(pid, 0u);
    // Gone from the process table, not left as a zombie.
    std::string proc = "/proc/" + std::to_string(pid);
    // A zombie keeps its /proc entry, so stat starts to fail only after the child has been
    // collected.
    struct stat st;
    while (stat(proc.c_str(), &st) == 0) usleep(10000);
}

TEST(RunAndWait, ReportsStartErrors) {
    uint32_t exitCode = 99;
    EXPECT_EQ(RunAndWait("Z:\\no\\such\\program", "", "", true, {}, &exitCode, nullptr), kProcessPathNotFound);
    // A failed start leaves the caller's exit code as it was.
    EXPECT_EQ(exitCode, 99u);
}
