/*
 * Runs unattended builds on a fake document and checks the chosen configuration, exit code,
 * printed text, written log and what is left afterwards. The fixture's Run hands
 * RunUnattendedBuild a factory for a RoadBuilder, which changes the configuration, shows a prompt
 * and may raise a signal on the way. The builder is gone when Run returns, so its destructor
 * copies its results into the fixture's Seen, and the tests read them from there. A null last
 * pointer means that the factory was not called. The last test covers the mapping of results to
 * exit statuses without a build.
 */
#include "builder/BuilderFixtures.h"

#include "builder/ConsoleBuilder.h"
#include "platform/Services.h"
#include "shell/UnattendedBuild.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

using namespace buildtest;

namespace {

// Flushes and rewinds, then reads to the end of the file. The position is left there, so later
// writes append and the next call returns the whole text again, not only the new part.
std::string ReadBack(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buf[512];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    return text;
}

// What a builder of the road left behind.
struct Seen {
    std::string built, logText, errorsText, composedLog, constantsPath;
    std::vector<std::string> steps;
    bool unattended = false;
};

// Changes the configuration as the configuration steps do, asks a question
// and can be stopped by a signal.
class RoadBuilder : public RecordingBuilderT<CConsoleBuilder> {
public:
    RoadBuilder(FakeDocument* doc, Seen* seen) : RecordingBuilderT(doc), m_seen(seen) {}
    // Last moment at which the log, errors and steps can be read. The values are given by position
    // and must stay in the order in which Seen declares its members.
    ~RoadBuilder() override {
        *m_seen = Seen{built, LogText.str(), ErrorsText, ComposeBuildLog(), Unattended.ConstantsPath, steps,
                       Unattended.BuildMode};
    }
    // The changes are made before the base step, on the configuration the request carries.
    // BuildsWithTheSwitchesAndRestoresTheConfiguration later checks that neither the folder nor
    // the constant survives in the document.
    int32_t LocateBuildConfiguration() override {
        built = Request->BuildConfig->Name;
        Request->BuildConfig->OutputFolder = "C:\\changed";
        Request->BuildConfig->SetConstant("#VER#", "9.9", true);
        // The title comes second here but first in the output, where the test looks for "Notice:
        // Replace the old patch?".
        qv::platform::ShowPrompt("Replace the old patch?", "Notice");
        return RecordingBuilderT::LocateBuildConfiguration();
    }
    int32_t AnalyzeVersions() override {
        // raise returns only after the handler has run, so the signal is already noted when
        // PollCancel looks on the next line. Zero means that no signal is sent.
        if (signal) std::raise(signal);
        return PollCancel(RecordingBuilderT::AnalyzeVersions());
    }
    std::string built;
    int signal = 0;

private:
    // Not owned; it points into the fixture, which outlives the builder.
    Seen* m_seen;
};

class UnattendedBuildTest : public ::testing::Test {
protected:
    // The order of these members matters: tmp must exist before tmpdir points TMPDIR at it, and
    // console before scoped installs it. Output goes to a folder of its own, so the signal test
    // can demand that tmp ends up empty.
    qvtest::TempDir tmp;
    qvtest::TempDir out;
    qvtest::ScopedEnv tmpdir{"TMPDIR", tmp.host().c_str()};
    qv::platform::ConsoleServices console;
    qv::platform::ScopedServices scoped{&console};
    FakeDocument doc;
    CDesignAppOptions app;
    std::FILE* stdoutFile = std::tmpfile();
    Seen seen;
    Seen* last = nullptr;  // set once a builder ran
    int signal = 0;

    void SetUp() override {
        ASSERT_NE(stdoutFile, nullptr);
        // The percent sign would be mangled if a log line were ever used as a printf format; the
        // printed project line is compared with this path.
        doc.path = "Z:\\p\\100%.qv2";
        // Release is added first, which makes it Configs[0] and the one expected when no name is
        // given.
        for (const char* name : {"Release", "Debug"}) {
            CBuildConfig* c = doc.configs.AddConfig(name);
            c->OutputFolder = out.win();
            c->EncryptArchiveData = 0;
        }
        app.BuildMode = 1;
    }
    void TearDown() override { std::fclose(stdoutFile); }

    int32_t Run() {
        // The factory runs only once a configuration was found, so setting last inside it records
        // whether a build began.
        return RunUnattendedBuild(doc, app, stdoutFile, [this](IBuildDocument* d) {
            auto b = std::make_unique<RoadBuilder>(static_cast<FakeDocument*>(d), &seen);
            b->signal = signal;
            last = &seen;
            return std::unique_ptr<CConsoleBuilder>(std::move(b));
        });
    }
};

TEST_F(UnattendedBuildTest, ChoosesTheConfigurationByItsExactName) {
    struct Case {
        const char* name;
        int32_t stdOut;
        int32_t exitCode;
        const char* built;
        std::string printed;
    };
    const Case cases[] = {
        {"", 0, 0, "Release", ""},
        {"Debug", 0, 0, "Debug", ""},
        {"debug", 0, -3, nullptr, ""},
        {"debug", 1, -3, nullptr, "Error (-3): Unattended build failed.  Could not find build configuration: debug\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.stdOut ? " /STDOUT" : ""));
        last = nullptr;
        std::FILE* f = std::tmpfile();
        // Gives each case an empty output file, so text from one case cannot satisfy or spoil the
        // next. The swap below puts the fixture's file back for TearDown, and f then closes the
        // case's own.
        std::swap(f, stdoutFile);
        app.ConfigName = c.name;
        app.StdOut = c.stdOut;
        EXPECT_EQ(Run(), c.exitCode);
        EXPECT_EQ(app.ExitCode, c.exitCode);
        if (c.built) {
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->built, c.built);
        } else {
            EXPECT_EQ(last, nullptr);  // no build
            EXPECT_EQ(ReadBack(stdoutFile), c.printed);
        }
        // Must be back at zero after a failed lookup as well as after a build.
        EXPECT_EQ(doc.building.load(), 0);
        std::swap(f, stdoutFile);
        std::fclose(f);
    }
}

TEST_F(UnattendedBuildTest, AProjectWithoutConfigurations) {
    doc.configs.RemoveAll();
    app.StdOut = 1;
    EXPECT_EQ(Run(), -3);
    EXPECT_EQ(ReadBack(stdoutFile), "Error (-3): Unattended build failed.  Could not find build configuration: \r\n");
}

TEST_F(UnattendedBuildTest, BuildsWithTheSwitchesAndRestoresTheConfiguration) {
    app.StdOut = 1;
    app.LogPath = out.winPath("build.log");
    app.ConstantsPath = "Z:\\c.ini";
    EXPECT_EQ(Run(), 0);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->unattended);
    EXPECT_EQ(last->constantsPath, "Z:\\c.ini");

    // Every line on standard output verbatim with CR LF, a prompt as a detail line.
    std::string printed = ReadBack(stdoutFile);
    // Both sides hold the complete text, so a line missing from either one fails here.
    EXPECT_EQ(printed, last->logText);
    EXPECT_NE(printed.find("\r\nProject file: Z:\\p\\100%.qv2\r\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\r\nNotice: Replace the old patch?\r\n"), std::string::npos) << printed;
    EXPECT_EQ(qvtest::ReadHostFile(out.hostPath("build.log")), last->composedLog);

    const CBuildConfig& release = *doc.configs.Configs[0];
    EXPECT_EQ(release.OutputFolder, out.win());
    EXPECT_EQ(release.FindConstant("#VER#"), nullptr);
}

// Does nothing; its address serves as a mark to recognise the earlier handler by.
void QuietUnattendedSignal(int) {}

// Each signal that ends a session stops the build at its next poll, with
// its log written and its temporary folder gone: SIGTERM, SIGINT and SIGHUP
// (the terminal the build was started from closed).
TEST_F(UnattendedBuildTest, ASignalStopsTheBuildAtItsNextPoll) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        last = nullptr;
        // Installed before the build so that a signal missed by the build's own handling does not
        // end the test program, and so that the check below can tell whether the build put the
        // former handler back.
        struct sigaction quiet {}, old {};
        quiet.sa_handler = QuietUnattendedSignal;
        sigemptyset(&quiet.sa_mask);
        sigaction(sig, &quiet, &old);
        signal = sig;
        EXPECT_EQ(Run(), 1000);
        ASSERT_NE(last, nullptr);
        // The log is written directly after the step that was interrupted, with no other recorded
        // step between them.
        EXPECT_EQ(last->steps.back(), "WriteBuildLog");
        EXPECT_EQ(last->steps[last->steps.size() - 2], "AnalyzeVersions");
        EXPECT_NE(last->errorsText.find("Error 1000: Build cancelled by user"), std::string::npos);
        EXPECT_TRUE(ListHost(tmp.host()).empty());
        struct sigaction now {};
        // A null new action only queries the current handler and changes nothing.
        sigaction(sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, QuietUnattendedSignal);
        sigaction(sig, &old, nullptr);
    }
}

// Zero stays 0, -3 becomes 2 without a message, and positive errors become 1 with one line each.
// The first read shows that nothing was written up to then; the second returns both later lines.
TEST(UnattendedExitStatusTest, ResultsBecomeExitStatuses) {
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(UnattendedExitStatus(0, err), 0);
    EXPECT_EQ(UnattendedExitStatus(-3, err), 2);
    EXPECT_EQ(ReadBack(err), "");
    EXPECT_EQ(UnattendedExitStatus(1000, err), 1);
    EXPECT_EQ(UnattendedExitStatus(2051, err), 1);
    EXPECT_EQ(ReadBack(err), "quorvane: build failed with error 1000\nquorvane: build failed with error 2051\n");
    std::fclose(err);
}

} // namespace
