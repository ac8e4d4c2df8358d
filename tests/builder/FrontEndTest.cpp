/*
 * Exercises the common log and counters, the console output, the output pane and the signal guard.
 * Log, Warning, Error and Report feed one log text plus separate status, warning and error texts,
 * which the tests compare with exact strings. A build is stopped through an atomic flag that a
 * test, a pump callback or a signal handler sets to zero; PollCancel then turns it into error
 * 1000. TMPDIR, the services and the signal handlers are process-wide, so they are swapped only
 * for the length of a test.
 */
#include "BuilderFixtures.h"

#include "builder/BuildSignals.h"
#include "builder/ConsoleBuilder.h"
#include "builder/OutputPaneBuilder.h"
#include "core/OutputLineSink.h"
#include "platform/Services.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

using namespace buildtest;

namespace {

class RecordingSink : public IOutputLineSink {
public:
    void AppendLine(const std::string& line) override { lines.push_back(line); }
    void ReplaceLastLine(const std::string& line) override {
        if (lines.empty()) lines.push_back(line);
        else lines.back() = line;
    }
    std::vector<std::string> lines;
};

// The flush pushes buffered output into the file before the rewind. Reading until fread returns 0
// leaves the stream at end of file, where C permits writing again, so a later Log appends after
// the old text.
std::string ReadBack(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buf[512];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    return text;
}

TEST(BuilderFrameTest, WarningAndErrorEntriesNameTheirStatusLine) {
    CPatchBuilder b;
    b.Warning("first", 7000);  // before any status line
    b.Log("Compressing files", CPatchBuilder::kLogStatus);
    b.Log("a detail", CPatchBuilder::kLogDetail);
    b.Error("second", 2053);
    // The entry opens with the current status line, still empty here, which leaves the bare line
    // break in front. The error below comes after the Log call and so opens with "Compressing
    // files".
    EXPECT_EQ(b.WarningsText, "\r\nWarning 7000: first\r\n\r\n");
    EXPECT_EQ(b.ErrorsText, "Compressing files\r\nError 2053: second\r\n\r\n");
    EXPECT_EQ(b.StatusText, "Compressing files");
    EXPECT_EQ(b.LogText.str(), "Warning 7000: first\r\nCompressing files\r\na detail\r\nError 2053: second\r\n");
    EXPECT_EQ(b.WarningCount, 1);
    EXPECT_EQ(b.ErrorCount, 1);

    // Table rows report by their kind and number, with their arguments.
    EXPECT_EQ(b.Report(BuildMessage::FileMissing, std::string("C:\\a 100%.txt")), 2051);
    EXPECT_EQ(b.Report(BuildMessage::TopBannerNoImage, "Welcome"), 7000);
    EXPECT_EQ(b.Report(BuildMessage::CompressStage2Failed, 7), 2091);
    EXPECT_EQ(b.ErrorCount, 3);
    EXPECT_EQ(b.WarningCount, 2);
    // The percent sign in the path must come through unchanged, so an argument may not be treated
    // as a format string.
    EXPECT_NE(b.LogText.str().find("Error 2051: File missing: C:\\a 100%.txt\r\n"), std::string::npos);
    EXPECT_NE(b.LogText.str().find("Warning 7000: Screen \"Welcome\" uses top banner style but no image file specified"),
              std::string::npos);
    EXPECT_NE(b.LogText.str().find("Error 2091: Failed to compress files (7) stage 2"), std::string::npos);

    b.ResetBuildData();
    EXPECT_EQ(b.LogText.str() + b.StatusText + b.WarningsText + b.ErrorsText, "");
    EXPECT_EQ(b.ErrorCount, 3);  // the driver zeroes the counters itself
}

TEST(BuilderFrameTest, ThePollRecordsCancellationOnlyOnce) {
    FakeDocument doc;
    CConsoleBuilder b(&doc);
    EXPECT_EQ(b.PollCancel(0), 0);
    doc.building.store(0);
    EXPECT_EQ(b.PollCancel(2051), 2051);  // a step's error is not replaced
    // Handing back 2051 records nothing; the cancellation is recorded by the next poll, called
    // with 0.
    EXPECT_EQ(b.ErrorCount, 0);
    EXPECT_EQ(b.PollCancel(0), 1000);
    EXPECT_EQ(b.ErrorsText, "\r\nError 1000: Build cancelled by user\r\n\r\n");
    CConsoleBuilder noDocument(nullptr);
    EXPECT_FALSE(noDocument.IsCancelled());
}

TEST(ConsoleBuilderTest, LinesGoToStandardOutputVerbatimOnlyWhenAsked) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    CConsoleBuilder b;
    b.Output = out;
    b.Log("silent %s %d", 1);
    EXPECT_EQ(ReadBack(out), "");
    b.WriteToStdout = 1;
    b.Log("100% done %s %d", CPatchBuilder::kLogDetail);
    b.Log("detail", CPatchBuilder::kLogDetail);
    // Any line but a detail brings all before it out at once.
    b.Warning("w", 7250);
    EXPECT_EQ(ReadBack(out), "100% done %s %d\r\ndetail\r\nWarning 7250: w\r\n");
    // The line logged before WriteToStdout was set is kept in the log but does not reach the file.
    EXPECT_EQ(b.LogText.str(), "silent %s %d\r\n100% done %s %d\r\ndetail\r\nWarning 7250: w\r\n");
    std::fclose(out);
}

// Points TMPDIR at a fresh folder, so an empty listing of it after a build shows that nothing was
// left behind. Member order matters: tmp is built before tmpdir reads its path, and services
// before scoped takes its address; destruction runs the other way round.
class OutputPaneTest : public ::testing::Test {
protected:
    qvtest::TempDir tmp;
    qvtest::ScopedEnv tmpdir{"TMPDIR", tmp.host().c_str()};
    FakeDocument doc;
    CBuildConfig config;
    CBuildRequest request;
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scoped{&services};

    void SetUp() override { request.BuildConfig = &config; }
};

TEST_F(OutputPaneTest, EveryLineReachesThePaneAndMessagesArePumped) {
    RecordingSink pane;
    COutputPaneBuilder b(&doc, &pane);
    EXPECT_EQ(b.Build(&request), 1024);  // the configuration names no output folder
    EXPECT_EQ(pane.lines, SplitLines(b.LogText.str()));
    EXPECT_EQ(pane.lines.back(), "Build failed - 1 Error(s), 0 Warning(s)");
    ASSERT_FALSE(services.pumps.empty());
    for (auto mode : services.pumps) EXPECT_EQ(mode, qv::platform::PumpMode::AllPending);
    EXPECT_TRUE(ListHost(tmp.host()).empty());

    COutputPaneBuilder noPane(&doc, nullptr);
    EXPECT_EQ(noPane.Build(&request), 1024);
    EXPECT_EQ(SplitLines(noPane.LogText.str()).back(), "Build failed - 1 Error(s), 0 Warning(s)");
}

TEST_F(OutputPaneTest, StopsWhenTheBuildingFlagIsCleared) {
    RecordingSink pane;
    // Stop Build runs during the first pump.
    services.onPump = [&](qv::platform::PumpMode) { doc.building.store(0); };
    COutputPaneBuilder b(&doc, &pane);
    EXPECT_EQ(b.Build(&request), 1000);
    EXPECT_EQ(b.ErrorCount, 1);
    EXPECT_NE(std::find(pane.lines.begin(), pane.lines.end(), "Error 1000: Build cancelled by user"),
              pane.lines.end());
    // This line is absent because the cancellation ended the build before it was logged.
    EXPECT_EQ(std::find(pane.lines.begin(), pane.lines.end(), "Updating screen themes"), pane.lines.end());
    EXPECT_EQ(pane.lines.back(), "Build failed - 1 Error(s), 0 Warning(s)");
    EXPECT_TRUE(ListHost(tmp.host()).empty());
}

// Does nothing; its address serves as a recognisable earlier handler.
void NoteBuildSignal(int) {}

// SIGINT, SIGTERM and SIGHUP (the terminal closed) each stop the build; the
// handlers that were there before come back after it.
TEST(BuildSignalsTest, InterruptTerminateAndHangUpClearTheBuildingFlag) {
    struct sigaction previous {};
    previous.sa_handler = NoteBuildSignal;
    sigemptyset(&previous.sa_mask);
    struct sigaction oldInt {}, oldTerm {}, oldHup {};
    sigaction(SIGINT, &previous, &oldInt);
    sigaction(SIGTERM, &previous, &oldTerm);
    sigaction(SIGHUP, &previous, &oldHup);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        std::atomic<int32_t> flag{1};
        {
            CScopedBuildSignals guard(flag);
            // raise returns only after the handler has run in this thread, so the flag can be read
            // straight away.
            std::raise(sig);
            EXPECT_EQ(flag.load(), 0) << sig;
        }
        struct sigaction now {};
        sigaction(sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, NoteBuildSignal) << "the previous handler is back";
    }
    // A build started under nohup keeps running when the terminal goes.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, nullptr);
    {
        std::atomic<int32_t> flag{1};
        CScopedBuildSignals guard(flag);
        std::raise(SIGHUP);
        EXPECT_EQ(flag.load(), 1);
    }
    struct sigaction now {};
    sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    // Handlers belong to the whole process, so the ones saved at the start go back for the tests
    // that follow.
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    sigaction(SIGHUP, &oldHup, nullptr);
}

} // namespace
