/*
 * Exercises the parts of the publish wizard that work without a window: functions that check
 * output texts, compare version sets, build the output path and the closing text and work out
 * percentages, then the builder and progress classes that report to a page. The function tests are
 * mostly tables of input and expected result. For the classes, RecordingPage stands in for the
 * building page and writes down what it is told, so a test can compare the order of calls as well
 * as their content. An abort flag owned by the test plays the part of a cancel.
 */
#include "BuilderFixtures.h"

#include "builder/PublishRequest.h"
#include "builder/WizardBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace buildtest;

namespace {

TEST(PublishRequestTest, OutputTextsChangeOnlyWhenTheyDiffer) {
    struct Case {
        const char* folder;
        const char* file;
        PublishOutputCheck check;
        int32_t changed;
    } cases[] = {
        {"C:\\Out", "patch.exe", PublishOutputCheck::Ok, 0},
        {"C:\\Out\\", "patch.exe", PublishOutputCheck::Ok, 1},   // a trailing backslash is a change
        {"c:\\out", "patch.exe", PublishOutputCheck::Ok, 1},     // exact comparison
        {"C:\\Out", "Patch.exe", PublishOutputCheck::Ok, 1},
        {"", "patch.exe", PublishOutputCheck::EmptyFolder, 0},
        {"", "", PublishOutputCheck::EmptyFolder, 0},            // the folder is asked about first
        {"C:\\Other", "", PublishOutputCheck::EmptyFileName, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from a new request, so a stored text or a raised flag from one case
        // cannot reach the next.
        CPublishRequest request;
        request.OutputFolder = "C:\\Out";
        request.PatchFileName = "patch.exe";
        // The folder is checked before the file name. Only when both have text are they compared
        // with the request and stored.
        EXPECT_EQ(ApplyOutputTexts(request, c.folder, c.file), c.check) << c.folder << "|" << c.file;
        EXPECT_EQ(request.SettingsChanged, c.changed) << c.folder << "|" << c.file;
        if (c.check == PublishOutputCheck::Ok) {
            EXPECT_EQ(request.OutputFolder, c.folder);
            EXPECT_EQ(request.PatchFileName, c.file);
        } else {
            EXPECT_EQ(request.OutputFolder, "C:\\Out");  // a refused check stores nothing
            EXPECT_EQ(request.PatchFileName, "patch.exe");
        }
    }
    EXPECT_STREQ(OutputCheckNotice(PublishOutputCheck::EmptyFolder), "The output folder cannot be empty.");
    EXPECT_STREQ(OutputCheckNotice(PublishOutputCheck::EmptyFileName), "The patch filename cannot be empty.");

    // A change once made stays, even when the texts go back.
    CPublishRequest request;
    request.OutputFolder = "A";
    request.PatchFileName = "p";
    ApplyOutputTexts(request, "B", "p");
    // This call compares with B, which the first call stored, so going back to A is a difference
    // as well. The request does not remember the text it began with.
    ApplyOutputTexts(request, "A", "p");
    EXPECT_EQ(request.SettingsChanged, 1);
}

// A comparison position by position would report the reordered lists as changed, and a comparison
// of counts would miss 2.0 becoming 2.1. The names have to be compared as sets, with their case.
TEST(PublishRequestTest, VersionSetChangeIgnoresOrder) {
    using V = std::vector<std::string>;
    struct Case {
        V before, after;
        bool changed;
    } cases[] = {
        {{"1.0", "2.0", "3.0"}, {"1.0", "2.0", "3.0"}, false},
        {{"1.0", "2.0", "3.0"}, {"3.0", "1.0", "2.0"}, false},  // reordered, equal sets
        {{"1.0", "2.0", "3.0"}, {"1.0", "3.0"}, true},          // one unticked
        {{"1.0", "3.0"}, {"1.0", "2.0", "3.0"}, true},
        {{"1.0", "2.0"}, {"1.0", "2.1"}, true},                 // same count, another name
        {{"Alpha", "Beta"}, {"alpha", "Beta"}, true},           // exact names
        {{}, {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(VersionSetChanged(c.before, c.after), c.changed);
}

// Constants are expanded first, then trailing backslashes go, then one is put before the file
// name. #OUT# becomes C:\Builds\, is cut to C:\Builds and gives C:\Builds\patch_2.0.exe; stripping
// before the expansion would leave two backslashes there. A folder of one backslash is cut to
// nothing and gives \p.exe. A constant without a value stays in the path as written.
TEST(PublishRequestTest, OutputPathExpandsAndStripsTrailingBackslashes) {
    CSessionVarManager constants;
    constants.Set("#OUT#", "C:\\Builds\\", 10);
    constants.Set("#VER#", "2.0", 10);
    struct Case {
        const char* folder;
        const char* file;
        const char* path;
    } cases[] = {
        {"C:\\Out", "patch.exe", "C:\\Out\\patch.exe"},
        {"C:\\Out\\\\\\", "patch.exe", "C:\\Out\\patch.exe"},
        {"#OUT#", "patch_#VER#.exe", "C:\\Builds\\patch_2.0.exe"},   // the expansion's backslash goes too
        {"#OUT#\\#VER#\\", "p.exe", "C:\\Builds\\\\2.0\\p.exe"},      // only trailing ones are stripped
        {"\\", "p.exe", "\\p.exe"},
        {"#UNKNOWN#", "p.exe", "#UNKNOWN#\\p.exe"},
    };
    for (const Case& c : cases) EXPECT_EQ(PublishOutputPath(c.folder, c.file, constants), c.path) << c.folder;
}

// Each block depends on its count being other than 0, and the count need not match the text:
// ErrorCount 2 prints an errors text that holds a single error.
TEST(PublishRequestTest, FinishedTextPutsErrorsBeforeWarnings) {
    CPublishRequest r;
    r.LogViewText = "line 1\r\nline 2";
    r.ErrorsText = "Stage 5\r\nError 2051: x\r\n\r\n";
    r.WarningsText = "Stage 2\r\nWarning 7000: y\r\n\r\n";
    // Counts decide, not the texts.
    EXPECT_EQ(FinishedPageText(r), "line 1\r\nline 2\r\n");

    r.WarningCount = 1;
    EXPECT_EQ(FinishedPageText(r), "line 1\r\nline 2\r\n"
                                   "\r\n--------- Warnings ---------\r\n"
                                   "Stage 2\r\nWarning 7000: y\r\n\r\n"
                                   "----------------------------\r\n");
    r.ErrorCount = 2;
    EXPECT_EQ(FinishedPageText(r), "line 1\r\nline 2\r\n"
                                   "\r\n--------- Errors ---------\r\n"
                                   "Stage 5\r\nError 2051: x\r\n\r\n"
                                   "--------------------------\r\n"
                                   "\r\n--------- Warnings ---------\r\n"
                                   "Stage 2\r\nWarning 7000: y\r\n\r\n"
                                   "----------------------------\r\n");
    // The warnings text is still filled, yet its block goes because the count is 0 again.
    r.WarningCount = 0;
    EXPECT_EQ(FinishedPageText(r).find("Warnings"), std::string::npos);
}

TEST(PublishRequestTest, ProgressPercentIsTruncatedAndBounded) {
    // kMax64 is 2^63 - 1. Half of it times 100 does not fit in 64 bits, so a plain position * 100
    // / total would go wrong there. kHuge / 2 is exactly kMax64, and kHuge as a total is limited
    // to that same number, so this pair comes out as 100 and not 49.
    constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max();
    constexpr uint64_t kMax64 = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    struct Case {
        uint64_t position, total;
        int percent;
    } cases[] = {
        {0, 0, 0},        {5, 0, 0},       {0, 200, 0},          {1, 200, 0},  // 0.5 truncated
        {199, 200, 99},   {100, 200, 50},  {200, 200, 100},      {300, 200, 100},
        {kMax64 / 2, kMax64, 49},  // no overflow in the product
        {kMax64 - 1, kMax64, 99},
        {kHuge, kHuge, 100},      {kHuge / 2, kHuge, 100},  // both beyond the signed range: the largest one
    };
    // A total of 0 gives 0 instead of a division by zero, and a position past the total stays at
    // 100.
    for (const Case& c : cases)
        EXPECT_EQ(PublishProgressPercent(c.position, c.total), c.percent) << c.position << "/" << c.total;
}

// What the building page was told, in order.
class RecordingPage : public IPublishBuildPage {
public:
    // Log lines go to a list of their own, so their order relative to the status and bar calls is
    // not recorded.
    void AppendLogLine(const std::string& line) override { log.push_back(line); }
    void SetStatusText(const std::string& text) override { calls.push_back("status " + text); }
    void SetMainRange(int32_t steps) override { calls.push_back("range " + std::to_string(steps)); }
    void StepMain() override { calls.push_back("step"); }
    void ShowSecondBar(bool show) override { calls.push_back(show ? "second shown" : "second hidden"); }
    // The answer tells the caller whether the bar is still there. A test sets live to false to act
    // as a page that has lost it; the call is recorded either way.
    bool SetSecondRange(int upper) override {
        calls.push_back("second range " + std::to_string(upper));
        return live;
    }
    bool SetSecondPos(int pos) override {
        calls.push_back("second pos " + std::to_string(pos));
        return live;
    }
    std::vector<std::string> log, calls;
    bool live = true;
};

// The recorded steps on the wizard's front-end; its stage texts reach the
// page, and one step can find the abort flag set.
class WizardRecordingBuilder : public RecordingBuilderT<CWizardBuilder> {
public:
    using RecordingBuilderT<CWizardBuilder>::RecordingBuilderT;
    // Names CWizardBuilder outright to step over the recording layer that sits between the two
    // classes.
    void SetStageText(const std::string& text) override { CWizardBuilder::SetStageText(text); }
    // The flag goes up after the step has begun, and PollCancel(0) looks at it within the same
    // step, so the cancel comes out as this step's result. PageAbortFlag must point to a flag when
    // abortInAnalysis is on.
    int32_t AnalyzeVersions() override {
        steps.push_back("AnalyzeVersions");
        if (abortInAnalysis) *PageAbortFlag = 1;
        return PollCancel(0);
    }
    bool abortInAnalysis = false;
};

TEST(WizardBuilderTest, StageTextsDriveTheStatusAndTheSecondBar) {
    RecordingPage page;
    CWizardBuilder builder;
    builder.Page = &page;
    // Each stage text gives two calls, the status first and then the second bar, which is shown
    // only for stages 5 and 6.
    for (int stage = 1; stage <= 7; ++stage) builder.SetStageText(FormatStageText(stage));
    EXPECT_EQ(page.calls, (std::vector<std::string>{
                              "status Stage 1 of 7 - Initializing Data", "second hidden",
                              "status Stage 2 of 7 - Verifying Files", "second hidden",
                              "status Stage 3 of 7 - Expanding Folder References", "second hidden",
                              "status Stage 4 of 7 - Analyzing Versions", "second hidden",
                              "status Stage 5 of 7 - Creating Diff Files", "second shown",
                              "status Stage 6 of 7 - Compressing Files", "second shown",
                              "status Stage 7 of 7 - Creating Patch Executable", "second hidden",
                          }));
    // The test is by case: "diff" alone does not show it.
    EXPECT_FALSE(StageShowsSecondBar("checking diff cache"));
    EXPECT_TRUE(StageShowsSecondBar("Compressing"));

    // Without a page nothing is shown and nothing breaks.
    CWizardBuilder alone;
    // The builder keeps the log text itself, so it fills without a page. With no abort flag set
    // either, the build does not count as cancelled.
    alone.SetStageText("Creating Diff Files");
    alone.SetProgressRange(3);
    alone.StepProgress();
    alone.Log("a line", CPatchBuilder::kLogStatus);
    EXPECT_EQ(alone.LogText.str(), "a line\r\n");
    EXPECT_FALSE(alone.IsCancelled());
}

TEST(WizardBuilderTest, LinesBarsAndSummaryReachThePage) {
    RecordingPage page;
    CWizardBuilder builder;
    builder.Page = &page;
    // All five lines reach both the page and LogText. A status line also sets WizardStatus, which
    // therefore stays at the second heading although a detail follows it.
    builder.Log("Stage heading", CPatchBuilder::kLogStatus);
    builder.LogDetail("first detail");
    builder.Warning("odd", 7000);
    builder.Log("Second heading", CPatchBuilder::kLogStatus);
    // The percent sign must come through unchanged, so the line has to be handled as text and not
    // as a format.
    builder.LogDetail("100% done");
    builder.SetProgressRange(2);
    builder.StepProgress();
    builder.StepProgress();

    EXPECT_EQ(page.log, (std::vector<std::string>{"Stage heading", "first detail", "Warning 7000: odd",
                                                  "Second heading", "100% done"}));
    EXPECT_EQ(builder.WizardStatus, "Second heading");
    // Only detail lines go into the summary; the warning line does not.
    EXPECT_EQ(builder.SummaryText, "first detail\r\n100% done\r\n");
    EXPECT_EQ(builder.LogText.str(), "Stage heading\r\nfirst detail\r\nWarning 7000: odd\r\nSecond heading\r\n100% done\r\n");
    // No status call appears: the status lines above went to the page's log only, unlike the stage
    // texts of the test before.
    EXPECT_EQ(page.calls, (std::vector<std::string>{"range 2", "step", "step"}));
}

TEST(WizardBuilderTest, TheAbortFlagStopsTheBuildInTheStepThatSawIt) {
    FakeDocument doc;
    CBuildConfig* config = doc.configs.AddConfig("Default");
    config->VersionsInBuild = {"1.0", "2.0"};
    RecordingPage page;
    WizardRecordingBuilder builder(&doc);
    int32_t abort = 0;
    builder.Page = &page;
    builder.PageAbortFlag = &abort;
    builder.abortInAnalysis = true;
    CBuildRequest request;
    request.BuildConfig = config;
    // AnalyzeVersions raises the flag and returns the cancel. Build then gives back 1000 and skips
    // the creation of diff files, but the log is still written as the last step.
    EXPECT_EQ(builder.Build(&request), 1000);
    EXPECT_EQ(builder.steps.back(), "WriteBuildLog");
    const auto at = std::find(builder.steps.begin(), builder.steps.end(), "AnalyzeVersions");
    // Without this check, a run that never reached the analysis would pass the next line too,
    // because a search from end() also gives end().
    ASSERT_NE(at, builder.steps.end());
    EXPECT_EQ(std::find(at, builder.steps.end(), "CreateDiffFiles"), builder.steps.end());
    EXPECT_EQ(builder.ErrorCount, 1);
    EXPECT_NE(builder.ErrorsText.find("Error 1000: Build cancelled by user\r\n"), std::string::npos)
        << builder.ErrorsText;
    EXPECT_NE(std::find(page.log.begin(), page.log.end(), "Error 1000: Build cancelled by user"), page.log.end());
    // The building flag is not what this front-end listens to.
    EXPECT_EQ(doc.building.load(), 1);
}

TEST(WizardBuilderTest, EngineProgressMovesTheSecondBarAndAnswersTheAbortFlag) {
    RecordingPage page;
    int32_t abort = 0;
    CPublishWizardProgress progress(&page, &abort);
    progress.Begin();
    progress.total = 1000;
    // OnTotal takes a hundredth of the total as the step, 1000 / 100 = 10, and sets the bar to
    // range 100 and position 0.
    progress.OnTotal();
    EXPECT_EQ(progress.step, 10u);  // a report at every hundredth
    // 255 of 1000 is 25.5 percent, which is shown as 25.
    progress.position = 255;
    EXPECT_TRUE(progress.OnProgress());
    // The bar is moved before the flag is answered, so position 100 is recorded although the call
    // returns false.
    abort = 1;
    progress.position = 1000;
    EXPECT_FALSE(progress.OnProgress());
    EXPECT_EQ(page.calls, (std::vector<std::string>{"second range 100", "second pos 0", "second pos 25",
                                                    "second pos 100"}));

    // A bar that is gone: nothing is refused.
    page.live = false;
    page.calls.clear();
    EXPECT_TRUE(progress.OnProgress());
    progress.OnTotal();
    EXPECT_EQ(page.calls, (std::vector<std::string>{"second pos 100", "second range 100"}));
    // A missing page acts like a lost bar: the flag is set and the answer is still true.
    CPublishWizardProgress noPage(nullptr, &abort);
    EXPECT_TRUE(noPage.OnProgress());
}

} // namespace
