// The session's end while a build runs, from outside: the real program
// builds a patch started from its own keys and menus, in the Output pane or
// in the publish wizard, and gets SIGTERM, SIGINT or SIGHUP (the terminal it
// was started from closed) once the build is seen in its diff stage. The
// build stops as Stop Build stops it, and the program ends as every session
// end does: status 0, the changed project saved, nobody asked.
#include "tests/ui/ProgramOutside.h"

#include "project/PreferencesData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace buildsignaltest {

using qvtest::Capture;
using qvtest::FindWindow;
using qvtest::ReadHostFile;
using qvtest::TempDir;
using qvtest::TypeKeys;
using qvtest::WindowSearch;
namespace fs = std::filesystem;

// Bytes over four letters: the diff engine and the deflater find many short
// matches in them, so the diff stage of a pair of these takes a while on one
// thread (seconds on a quiet machine) while the files stay small.
std::string FourLetterBytes(size_t size, uint32_t seed) {
    std::string bytes(size, 'A');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = "ACGT"[seed >> 30];
    }
    return bytes;
}

enum class Road { OutputPaneByF7, OutputPaneByMenu, PublishWizard };

struct SignalCase {
    const char* name;
    Road road;
    int signal;
    bool oldPatch;  // a patch of an earlier build is in the output folder
};

const SignalCase kCases[] = {
    {"OutputPaneSigterm", Road::OutputPaneByF7, SIGTERM, true},
    {"OutputPaneSigint", Road::OutputPaneByMenu, SIGINT, false},
    {"OutputPaneSighup", Road::OutputPaneByF7, SIGHUP, false},
    {"PublishWizardSigterm", Road::PublishWizard, SIGTERM, true},
    {"PublishWizardSigint", Road::PublishWizard, SIGINT, false},
    {"PublishWizardSighup", Road::PublishWizard, SIGHUP, true},
};

// The shown window whose whole title is one of the texts, looked for over
// about the given tenths of a second; empty when none came.
std::string ShownWindow(const std::vector<std::string>& titles, int tenths) {
    for (int n = 0; n < tenths; ++n) {
        for (const std::string& title : titles) {
            const std::string id = Capture({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
            if (!id.empty()) return id.substr(0, id.find('\n'));
        }
        usleep(100000);
    }
    return {};
}

// A button's key typed into the window until done says it has worked: a
// key typed while the toolkit moves the focus (to a new page, into a new
// box) is sometimes lost. False when it never worked.
bool PressUntil(const std::string& window, const std::string& key, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        TypeKeys(window, {key});
        for (int n = 0; n < 30; ++n) {
            if (done()) return true;
            usleep(100000);
        }
    }
    return false;
}

std::string CaseName(const ::testing::TestParamInfo<size_t>& info) { return kCases[info.param].name; }

// A machine of its own: settings, the build's temporary folder and the
// output folder in the test's folder, and a project of two versions whose
// large file changed all over.
class BuildSignalTest : public ::testing::TestWithParam<size_t> {
protected:
    std::vector<std::string> Env() const {
        // One build thread: the diffs and the size counts run on the
        // window's thread, which hears the signal between their reports.
        return {"XDG_CONFIG_HOME=" + dir.hostPath("config"), "XDG_DATA_HOME=" + dir.hostPath("data"),
                "XDG_CACHE_HOME=" + dir.hostPath("cache"), "QUORVANE_BUILD_THREADS=1"};
    }

    void WritePreferences(bool withWizard) const {
        qvtest::ScopedEnv env("XDG_CONFIG_HOME", dir.hostPath("config").c_str());
        PreferencesData p;
        p.Load();
        p.TempFilesFolder = dir.winPath("tmp");
        p.OutputFolder = dir.winPath("out");
        p.BuildWithWizard = withWizard ? 1 : 0;
        p.BuildConfirm = 0;
        p.OpenFolderAfterBuild = 0;
        p.UpdateEnabled = 0;
        ASSERT_NE(p.Save(), 0);
    }

    // Made by the project wizard (its new-project answers), so each version
    // has its key file; the output folder comes from the preferences.
    void MakeProject() const {
        const size_t size = 24u << 20;
        const std::string old = FourLetterBytes(size, 7);
        std::string changed = old;
        for (size_t at = 0; at + 8 < size; at += 2048)
            changed.replace(at, 8, FourLetterBytes(8, static_cast<uint32_t>(at)));
        for (const char* version : {"v1", "v2"}) fs::create_directories(dir.hostPath(version));
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("v1/app.exe"), "the first app"));
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("v1/data.bin"), old));
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("v2/app.exe"), "the second app, a little longer"));
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("v2/data.bin"), changed));
        const std::string answers = "[Answers]\nVersion1=1.0|" + dir.hostPath("v1") + "|app.exe|1\nVersion2=2.0|" +
                                    dir.hostPath("v2") + "|app.exe|1\n";
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("answers.ini"), answers));
        const std::string tool = std::string(QV_BIN_DIR) + "/qv-project";
        Capture({tool, "--unattended", "new", Project()}, Env());
        Capture({tool, "--unattended", "wizard", Project(), "--answers", dir.hostPath("answers.ini"), "--save",
                 Project()},
                Env());
        ASSERT_EQ(Versions(ReadHostFile(Project())), 2u) << "the project was not made";
    }

    std::string Project() const { return dir.hostPath("p.qv2"); }
    std::string Patch() const { return dir.hostPath("out/patch.exe"); }

    static size_t Versions(const std::string& text) {
        size_t n = 0;
        for (size_t at = text.find("<PatchVersionData>"); at != std::string::npos;
             at = text.find("<PatchVersionData>", at + 1))
            ++n;
        return n;
    }

    // What the preferred temporary folder holds.
    std::vector<std::string> TemporaryEntries() const {
        std::vector<std::string> found;
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(dir.hostPath("tmp"), error))
            found.push_back(entry.path().lexically_relative(dir.hostPath("tmp")).string());
        return found;
    }

    // True once the build's private folder holds its diff folder: the diff
    // stage has begun, the large file's diff still to come. Looked at every
    // hundredth of a second; false after the bound.
    bool WaitForTheDiffStage(pid_t pid) const {
        for (int n = 0; n < 9000; ++n) {
            for (const std::string& entry : TemporaryEntries())
                if (fs::path(entry).filename().string().rfind("_qw20_diff", 0) == 0) return true;
            siginfo_t ended{};
            if (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid == pid)
                return false;
            usleep(10000);
        }
        return false;
    }

    // The build's log in the output folder (one build, one log).
    std::string BuildLog() const {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(dir.hostPath("out"), error))
            if (entry.path().extension() == ".txt") return ReadHostFile(entry.path().string());
        return {};
    }

    TempDir dir;
};

TEST_P(BuildSignalTest, ASignalDuringABuildStopsItAndEndsTheSession) {
    const SignalCase& c = kCases[GetParam()];
    const bool wizard = c.road == Road::PublishWizard;
    for (const char* folder : {"config", "tmp", "out"}) fs::create_directories(dir.hostPath(folder));
    ASSERT_NO_FATAL_FAILURE(WritePreferences(wizard));
    ASSERT_NO_FATAL_FAILURE(MakeProject());
    const std::string oldPatch = "MZ an earlier build's patch\r\n" + FourLetterBytes(4096, 3);
    if (c.oldPatch) {
        ASSERT_TRUE(qvtest::WriteHostFile(Patch(), oldPatch));
    }

    const std::string errors = dir.hostPath("stderr.txt");
    const pid_t pid = qvtest::StartBinProgram("quorvane", {Project()}, Env(), errors);
    ASSERT_GT(pid, 0);
    struct Killed {
        pid_t pid;
        ~Killed() { qvtest::WaitForExit(pid, 0); }
    } killed{pid};
    const std::string window = FindWindow("p.qv2 - Quorvane", WindowSearch::OnlyVisible);
    ASSERT_FALSE(window.empty());
    // A change the session's end must save: Versions > Duplicate.
    TypeKeys(window, {"alt+s", "d"});
    TypeKeys(window, c.road == Road::OutputPaneByMenu ? std::vector<std::string>{"alt+b", "b"}
                                                      : std::vector<std::string>{"F7"});
    std::string question;
    if (wizard) {
        const std::string output = FindWindow("Publish Wizard - Output", WindowSearch::OnlyVisible);
        ASSERT_FALSE(output.empty()) << "no publish wizard";
        ASSERT_TRUE(PressUntil(output, "alt+e", [] { return !ShownWindow({"Publish Wizard - Versions"}, 1).empty(); }))
            << "the wizard did not go on to its versions";
        ASSERT_TRUE(PressUntil(output, "alt+u", [&] {
            question = ShownWindow({"Output File Exists"}, 1);
            return !question.empty() || !ShownWindow({"Publish Wizard - Building Patch"}, 1).empty();
        })) << "Build did not build";
    } else if (c.oldPatch) {
        question = FindWindow("Output File Exists", WindowSearch::OnlyVisible);
    }
    if (c.oldPatch) {
        ASSERT_FALSE(question.empty()) << "no question about the old patch";
        ASSERT_TRUE(PressUntil(question, "alt+y", [] { return ShownWindow({"Output File Exists"}, 1).empty(); }))
            << "Yes did not answer the question";
    }
    ASSERT_TRUE(WaitForTheDiffStage(pid)) << "the build was never seen in its diff stage\n" << ReadHostFile(errors);
    kill(pid, c.signal);

    // The bound only ends a program that never ends (the machine may be
    // busy); the build stops at its next progress report.
    EXPECT_EQ(qvtest::WaitForExit(pid, 600), 0) << ReadHostFile(errors);
    if (c.oldPatch) {
        EXPECT_EQ(ReadHostFile(Patch()), oldPatch) << "the old patch was not kept as it was";
    } else {
        EXPECT_FALSE(qvtest::HostExists(Patch())) << "a stopped build left a patch";
    }
    EXPECT_EQ(TemporaryEntries(), std::vector<std::string>{}) << "the build's temporary files were left";
    const std::string log = BuildLog();
    EXPECT_NE(log.find("Error 1000: Build cancelled by user"), std::string::npos) << log;
    EXPECT_EQ(log.find("Build completed successfully"), std::string::npos) << log;
    EXPECT_EQ(Versions(ReadHostFile(Project())), 3u) << "the changed project was not saved";
}

INSTANTIATE_TEST_SUITE_P(Signals, BuildSignalTest, ::testing::Range<size_t>(0, std::size(kCases)), CaseName);

} // namespace buildsignaltest
