/*
 * Checks the text of the build log file and the choice of its path. Most tests fill a builder's
 * log by hand, call WriteBuildLog and compare the file byte for byte; the last one lets a whole
 * build write it. A path given in LogFilePath comes first, otherwise the document's BuildLogMode
 * picks a folder and the project name and clock make the file name. After the call LogFilePath
 * holds the path written, or is empty when a write failed or no file was due.
 */
#include "BuilderFixtures.h"

#include "builder/ConsoleBuilder.h"
#include "platform/FileAttributes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

using namespace buildtest;

namespace {

// A fixed clock makes the time stamp in the file names predictable: 15-12-2026_08-05-09 in UTC.
class ClockBuilder : public CPatchBuilder {
public:
    using CPatchBuilder::CPatchBuilder;
    std::time_t CurrentTime() const override { return kStartTime; }
};

class BuildLogTest : public ::testing::Test {
protected:
    qvtest::TempDir dir;
    qvtest::ScopedEnv tz{"TZ", "UTC"};
    FakeDocument doc;
    CBuildConfig config;
    CBuildRequest request;

    void SetUp() override {
        tzset();
        doc.path = "D:\\P\\My.Project.qv2";
        config.Name = "Release";
        // This constant has to stay first in Vars, because the test of the log modes changes its
        // value through Vars[0].
        config.Vars.push_back(std::make_unique<CBCVar>("#OUT#", dir.win()));
        request.BuildConfig = &config;
    }

    // The stream was last written to, and C requires a flush or a reposition before it is read.
    // The loop ends when fread returns 0, at the end of the file or on an error.
    static std::string ReadFileText(std::FILE* f) {
        std::fflush(f);
        std::rewind(f);
        std::string text;
        char buf[512];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
        return text;
    }
};

// Each error or warning is repeated in its block under the last line logged with 0 before it: e1
// stands under "Compressing files", w1 under "Starting build...". The errors block comes first
// although the warning was logged earlier.
TEST_F(BuildLogTest, LogFileLayoutWithBothBlocks) {
    ClockBuilder b(&doc);
    b.Request = &request;
    b.LogFilePath = dir.winPath("given.txt");
    b.Log("Starting build...", 0);
    b.Warning("w1", 7000);
    b.Log("Compressing files", 0);
    b.Error("e1", 2053);
    b.Log("Build completed successfully - 1 Error(s), 1 Warning(s)", 1);
    ASSERT_TRUE(b.WriteBuildLog());
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("given.txt")),
              "Starting build...\r\n"
              "Warning 7000: w1\r\n"
              "Compressing files\r\n"
              "Error 2053: e1\r\n"
              "Build completed successfully - 1 Error(s), 1 Warning(s)\r\n"
              "\r\n"
              "\r\n--------- Errors ---------\r\n"
              "Compressing files\r\nError 2053: e1\r\n\r\n"
              "--------------------------\r\n"
              "\r\n--------- Warnings ---------\r\n"
              "Starting build...\r\nWarning 7000: w1\r\n\r\n"
              "----------------------------\r\n");
    EXPECT_EQ(b.LogFilePath, dir.winPath("given.txt"));
}

// A log of megabytes is spooled while the build runs; the file gets every
// line in order, with the errors block behind them.
TEST_F(BuildLogTest, ALongLogIsWrittenWhole) {
    qvtest::ScopedEnv tmp{"TMPDIR", dir.host().c_str()};
    ClockBuilder b(&doc);
    b.Request = &request;
    b.LogFilePath = dir.winPath("long.txt");
    std::string expected;
    // The lines average about 48 bytes, so the loop logs some 2.9 million bytes, above the 2097152
    // asserted below. They are logged with 2, not 0, which is why the error in the block has an
    // empty line where its heading would be.
    for (int i = 0; i < 60000; ++i) {
        const std::string line = "> Adding file: C:\\product\\folder " + std::to_string(i % 200) + "\\f" + std::to_string(i) + ".txt";
        b.Log(line, 2);
        expected += line + "\r\n";
    }
    b.Error("last", 2053);
    ASSERT_GT(expected.size(), size_t(2) << 20);
    EXPECT_EQ(b.GetLogText(), expected + "Error 2053: last\r\n");
    ASSERT_TRUE(b.WriteBuildLog());
    const std::string written = qvtest::ReadHostFile(dir.hostPath("long.txt"));
    EXPECT_EQ(written.substr(0, expected.size()), expected);
    EXPECT_EQ(written.substr(expected.size()), "Error 2053: last\r\n\r\n\r\n--------- Errors ---------\r\n"
                                                "\r\nError 2053: last\r\n\r\n--------------------------\r\n");
}

TEST_F(BuildLogTest, GivenPathWinsOverTheModeAndReplacesTheOldFile) {
    // The old text is longer than the new one, so a file that was overwritten but not shortened
    // would show a leftover tail. The read-only mode set next must not stop the replacement
    // either.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("given.txt"), "an old and longer log"));
    chmod(dir.hostPath("given.txt").c_str(), 0444);
    doc.prefs.BuildLogMode = 0;
    ClockBuilder b(&doc);
    b.Request = &request;
    b.LogFilePath = dir.winPath("given.txt");
    b.Log("only line", 1);
    ASSERT_TRUE(b.WriteBuildLog());
    // No errors and no warnings: the log text and one CR LF.
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("given.txt")), "only line\r\n\r\n");
    EXPECT_EQ(qv::platform::GetFileAttributes(dir.winPath("given.txt")) & qv::platform::kFileAttributeReadOnly, 0u);
}

TEST_F(BuildLogTest, ModesNameTheFileAfterTheProject) {
    struct Case {
        const char* trace;
        int mode;
        const char* outputFolder;
        const char* altFolder;
        const char* project;
        const char* file;  // under dir; nullptr: none written
    };
    const Case cases[] = {
        {"mode 1: output folder, name up to the last dot", 1, "#OUT#\\out\\\\", "", "D:\\P\\My.Project.qv2",
         "out/My.Project_15-12-2026_08-05-09.txt"},
        {"mode 2: unsaved project in the other folder", 2, "#OUT#\\out", "#OUT#\\logs\\", "",
         "logs/Unsaved Project_15-12-2026_08-05-09.txt"},
        {"mode 2: name without a dot", 2, "", "#OUT#\\logs", "D:\\P\\Plain", "logs/Plain_15-12-2026_08-05-09.txt"},
        {"mode 0: no file", 0, "#OUT#\\out", "#OUT#\\logs", "D:\\P\\My.qv2", nullptr},
        {"mode 1 with no folder: no file", 1, "", "#OUT#\\logs", "D:\\P\\My.qv2", nullptr},
        {"mode 2 with no folder: no file", 2, "#OUT#\\out", "\\", "D:\\P\\My.qv2", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        // A new folder for each case lets the cases without a file check that it stays empty.
        // Nothing here makes out or logs beforehand, so WriteBuildLog has to.
        qvtest::TempDir here;
        config.Vars[0]->Value = here.win();
        doc.prefs.BuildLogMode = c.mode;
        doc.prefs.BuildLogAltFolder = c.altFolder;
        config.OutputFolder = c.outputFolder;
        doc.path = c.project;
        ClockBuilder b(&doc);
        b.Request = &request;
        b.Log("line", 1);
        if (c.file) {
            ASSERT_TRUE(b.WriteBuildLog());
            std::string rel = c.file;
            EXPECT_EQ(qvtest::ReadHostFile(here.hostPath(rel)), "line\r\n\r\n");
            std::string win = rel;
            for (char& ch : win) ch = ch == '/' ? '\\' : ch;
            EXPECT_EQ(b.LogFilePath, here.win() + "\\" + win);
        } else {
            EXPECT_FALSE(b.WriteBuildLog());
            EXPECT_EQ(b.LogFilePath, "");
            EXPECT_TRUE(ListHost(here.host()).empty());
        }
    }
}

// The request has no configuration set, and then neither the mode nor the given path leads to a
// file.
TEST_F(BuildLogTest, NothingWithoutAConfiguration) {
    doc.prefs.BuildLogMode = 1;
    config.OutputFolder = dir.win();
    ClockBuilder b(&doc);
    CBuildRequest empty;
    b.Request = &empty;
    b.LogFilePath = dir.winPath("given.txt");
    EXPECT_FALSE(b.WriteBuildLog());
    EXPECT_TRUE(ListHost(dir.host()).empty());
}

TEST_F(BuildLogTest, AGivenFileThatCannotBeWrittenIsReportedOnStandardError) {
    CConsoleBuilder b(&doc);
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    b.ErrorOutput = err;
    b.Request = &request;
    // Neither folder in this path exists. Unlike the folders chosen by a mode, they are not made
    // for a given path, so the write fails.
    const std::string path = dir.winPath("missing\\folder\\log.txt");
    b.LogFilePath = path;
    EXPECT_FALSE(b.WriteBuildLog());
    EXPECT_EQ(b.LogFilePath, "");
    EXPECT_EQ(ReadFileText(err), "quorvane: could not write the build log " + path + "\n");
    std::fclose(err);
}

TEST_F(BuildLogTest, AWholeBuildWritesItsLogLast) {
    qvtest::TempDir tmp;
    qvtest::ScopedEnv tmpdir("TMPDIR", tmp.host().c_str());
    config.OutputFolder = "#OUT#";
    RecordingBuilder b(&doc);
    b.LogFilePath = dir.winPath("build.log");
    b.plans["AnalyzeVersions"].fail = 3200;
    EXPECT_EQ(b.Build(&request), 3200);
    std::string log = qvtest::ReadHostFile(dir.hostPath("build.log"));
    // Composing the log again after the build gives the same text, so nothing was logged once the
    // file had been written.
    EXPECT_EQ(log, b.ComposeBuildLog());
    EXPECT_NE(log.find("Build failed - 1 Error(s), 0 Warning(s)\r\n\r\n\r\n--------- Errors ---------\r\n"
                       "Analyzing versions for differences\r\nError 3200: AnalyzeVersions failed\r\n\r\n"
                       "--------------------------\r\n"),
              std::string::npos)
        << log;
}

} // namespace
