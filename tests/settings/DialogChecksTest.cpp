/*
 * Runs the checks behind several settings dialogs without showing the dialogs. A check takes the
 * typed values, may show a prompt and returns a result that says accept, stay or cancel, and for
 * stay can name the control to focus and ask for its text to be selected. Prompts go to a
 * recording service that the fixture installs, so tests read back text, caption, icon and buttons,
 * and queue an answer before a call that asks a question. Existing names are passed in as
 * functions or lists, or looked up in temporary folders.
 */
#include "platform/Services.h"
#include "settings/SettingsDialogChecks.h"
#include "settings/VersionNameChecks.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

using qv::platform::kIdNo;
using qv::platform::kIdYes;
using qv::platform::PromptButtons;
using qv::platform::PromptIcon;
using qv::platform::RecordingServices;
using qv::platform::ScopedServices;

namespace {

class ChecksFixture : public ::testing::Test {
protected:
    // The one prompt shown, or "" when none; fails on more.
    std::string OnlyPrompt() {
        // This check does not end the test, so the first prompt's text is still returned when
        // there are more.
        EXPECT_LE(services.prompts.size(), 1u);
        return services.prompts.empty() ? std::string() : services.prompts[0].text;
    }
    // Answers are taken in order over the whole test: Reset keeps them.
    void Reset() { services.prompts.clear(); }

    // Declared before scoped, which holds its address and is destroyed first.
    RecordingServices services;
    ScopedServices scoped{&services};
};

const char kBlankVersion[] = "Version names cannot be blank. Enter a version name of one or more characters";
const char kUsedVersion[] = "That version name has already been used. Choose a unique name.";

} // namespace

TEST_F(ChecksFixture, VersionNames) {
    const std::set<std::string> versions{"1.0", "2.0"};
    auto exists = [&](const std::string& n) { return versions.count(n) != 0; };
    struct Case {
        const char* input;
        bool rename;
        const char* oldName;
        DialogCheckResult::Kind kind;
        const char* name;  // the name after the check
        const char* message;
    };
    // When renaming, the trimmed name is held against the old name before the lookup counts: 2.0
    // with blanks, renamed from 2.0, cancels although 2.0 is in use, while 1.0 is refused because
    // it belongs to another version.
    const Case cases[] = {
        {"  3.0\t", false, "", DialogCheckResult::kAccept, "3.0", ""},
        {" \t ", false, "", DialogCheckResult::kStay, "", kBlankVersion},
        {"2.0", false, "", DialogCheckResult::kStay, "2.0", kUsedVersion},
        // Renaming to itself, blanks around it, cancels.
        {" 2.0 ", true, "2.0", DialogCheckResult::kCancel, "2.0", ""},
        {"1.0", true, "2.0", DialogCheckResult::kStay, "1.0", kUsedVersion},
        // Letter case makes another name.
        {"1.0 BETA", true, "2.0", DialogCheckResult::kAccept, "1.0 BETA", ""},
        {"V2.0", true, "v2.0", DialogCheckResult::kAccept, "V2.0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        Reset();
        std::string name = c.input;
        // The check changes name in place: the caller gets the trimmed text back even on a
        // refusal, so an input of blanks alone comes back empty.
        const DialogCheckResult r = CheckVersionName(name, c.rename, c.oldName, exists);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(OnlyPrompt(), c.message);
        // In this table a prompt comes with a refusal and not otherwise, so prompts[0] is read
        // just for those cases.
        if (r.kind == DialogCheckResult::kStay) {
            EXPECT_EQ(r.focusControl, version_checks::kVersionNameEdit);
            EXPECT_EQ(services.prompts[0].caption, "Notice");
            EXPECT_EQ(services.prompts[0].icon, PromptIcon::Warning);
        }
    }
}

TEST_F(ChecksFixture, InsertValueNeedsASelection) {
    // -1 stands for no selection; 0 is the first row and is accepted.
    EXPECT_EQ(CheckInsertValue(-1).kind, DialogCheckResult::kStay);
    EXPECT_EQ(OnlyPrompt(), "Please select a value.");
    EXPECT_EQ(services.prompts[0].caption, "Notice");
    Reset();
    EXPECT_TRUE(CheckInsertValue(0).Accepted());
    EXPECT_EQ(OnlyPrompt(), "");
}

TEST_F(ChecksFixture, NewScreenNamesCompareExactly) {
    const std::vector<std::string> names{"Screen ID", "Welcome"};
    // Letter case counts here, unlike for build configuration names, so screen id may stand beside
    // Screen ID.
    EXPECT_TRUE(CheckNewScreenName("screen id", names).Accepted());
    EXPECT_EQ(CheckNewScreenName("Screen ID", names).kind, DialogCheckResult::kStay);
    EXPECT_EQ(OnlyPrompt(), "That screen name already exists.  Choose a unique name");
    EXPECT_EQ(services.prompts[0].caption, "Quorvane");
    EXPECT_EQ(services.prompts[0].buttons, PromptButtons::Ok);
}

TEST(GalleryNames, RefuseNamesThatDoNotNameAFolderOfTheirOwn) {
    const std::string chars = "Screen name cannot contain characters: \\/:*?\"<>|";
    const std::string ending = "Screen name cannot end with a blank or a period.";
    struct Case {
        std::string name;
        std::string problem;
    };
    // The names . and .. fall under the rule about the last character; as folder names they would
    // mean the gallery itself and its parent. A leading or inner period is accepted.
    const Case cases[] = {
        {"", "Enter a screen name."}, {"a/b", chars},     {"a\\b", chars},  {"x|y", chars},
        {".", ending},                {"..", ending},     {"Intro ", ending}, {"Intro.", ending},
        {"Intro screen", ""},         {".hidden", ""},    {"v1.2 final", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GalleryNameProblem(c.name), c.problem);
    }
}

TEST_F(ChecksFixture, AddToGallery) {
    qvtest::TempDir gallery;
    ASSERT_EQ(mkdir(gallery.hostPath("Welcome").c_str(), 0755), 0);
    const std::string folder = gallery.win();

    EXPECT_EQ(CheckAddToGallery("..", true, false, false, folder).kind, DialogCheckResult::kStay);
    EXPECT_EQ(OnlyPrompt(), "Screen name cannot end with a blank or a period.");
    EXPECT_EQ(services.prompts[0].caption, "Notice");

    // In progress-screen mode only While Patching can be on.
    Reset();
    // All three gallery flags are off, which is refused; one flag on is enough, as the next call
    // shows.
    EXPECT_EQ(CheckAddToGallery("Progress", false, false, false, folder).kind, DialogCheckResult::kStay);
    EXPECT_EQ(OnlyPrompt(), "Screen must be visible in at least one gallery.");
    Reset();
    EXPECT_TRUE(CheckAddToGallery("Progress", false, true, false, folder).Accepted());
    EXPECT_EQ(OnlyPrompt(), "");

    // An existing template: No stays, Yes overwrites.
    const char* question =
        "A screen by that name already exists in the Gallery.  Do you want to overwrite the existing screen?";
    Reset();
    // Queued before the call, because the check needs its answer while it runs.
    services.answers.push_back(kIdNo);
    EXPECT_EQ(CheckAddToGallery("Welcome", true, false, true, folder).kind, DialogCheckResult::kStay);
    EXPECT_EQ(OnlyPrompt(), question);
    EXPECT_EQ(services.prompts[0].caption, "Confirm");
    EXPECT_EQ(services.prompts[0].buttons, PromptButtons::YesNo);
    Reset();
    services.answers.push_back(kIdYes);
    // The folder is named Welcome, so the question shows that the gallery lookup ignores letter
    // case.
    EXPECT_TRUE(CheckAddToGallery("welcome", true, false, false, folder).Accepted());
    EXPECT_EQ(OnlyPrompt(), question);
}

TEST_F(ChecksFixture, NewBuildConfiguration) {
    const std::vector<std::string> configs{"Release", "Debug"};
    DialogCheckResult r = CheckNewBuildConfig("", configs, true);
    EXPECT_EQ(r.kind, DialogCheckResult::kStay);
    EXPECT_EQ(r.focusControl, settings_checks::kNameEdit);
    // An empty name leaves no text to select; a name in use is selected, so that typing replaces
    // it.
    EXPECT_FALSE(r.selectAll);
    EXPECT_EQ(OnlyPrompt(), "Build configuration name cannot be empty.");

    Reset();
    // Letter case is ignored: rELEASE counts as Release.
    r = CheckNewBuildConfig("rELEASE", configs, true);
    EXPECT_EQ(r.kind, DialogCheckResult::kStay);
    EXPECT_TRUE(r.selectAll);
    EXPECT_EQ(OnlyPrompt(), "That build configuration name is already used. Pick a unique name.");
    EXPECT_EQ(services.prompts[0].caption, "Notice");

    Reset();
    // The false flag keeps the dialog open without a prompt, although the name is free.
    EXPECT_EQ(CheckNewBuildConfig("Beta", configs, false).kind, DialogCheckResult::kStay);
    EXPECT_EQ(OnlyPrompt(), "");
    EXPECT_TRUE(CheckNewBuildConfig("Beta", configs, true).Accepted());
    EXPECT_EQ(CheckSelectBuildConfig(false).kind, DialogCheckResult::kStay);
    EXPECT_TRUE(CheckSelectBuildConfig(true).Accepted());
    // There is no Reset after the first Beta call, so this covers the silence of all four calls
    // above.
    EXPECT_EQ(OnlyPrompt(), "");
}

TEST_F(ChecksFixture, SessionVariablesAndConstants) {
    std::set<std::string> vars{"%ProductName%"};
    auto exists = [&](const std::string& n) { return vars.count(n) != 0; };

    // With the first flag false the dialog stays open silently; the second flag chooses constant
    // mode.
    EXPECT_EQ(CheckSessionVarDialog(false, false, "%New%", exists).kind, DialogCheckResult::kStay);
    EXPECT_EQ(OnlyPrompt(), "");

    // Variable mode: only a name in use is refused, an empty one too.
    EXPECT_TRUE(CheckSessionVarDialog(true, false, "", exists).Accepted());
    DialogCheckResult r = CheckSessionVarDialog(true, false, "%ProductName%", exists);
    EXPECT_EQ(r.kind, DialogCheckResult::kStay);
    EXPECT_TRUE(r.selectAll);
    EXPECT_EQ(OnlyPrompt(), "That session variable already exists. Choose a different variable name.");
    EXPECT_EQ(services.prompts[0].caption, "Variable Already Exists");
    // The lookup holds vars by reference, so the next call sees the empty name as used and refuses
    // what was accepted above.
    vars.insert("");
    Reset();
    EXPECT_EQ(CheckSessionVarDialog(true, false, "", exists).kind, DialogCheckResult::kStay);

    // Constant mode: any name but an empty one.
    Reset();
    // Constant mode does not refuse a name that a variable already has, so %ProductName% passes.
    EXPECT_TRUE(CheckSessionVarDialog(true, true, "%ProductName%", exists).Accepted());
    r = CheckSessionVarDialog(true, true, "", exists);
    EXPECT_EQ(r.kind, DialogCheckResult::kStay);
    EXPECT_EQ(r.focusControl, settings_checks::kNameEdit);
    EXPECT_EQ(OnlyPrompt(), "The constant name cannot be empty.");
    EXPECT_EQ(services.prompts[0].caption, "Notice");
}

TEST_F(ChecksFixture, NewThemeNames) {
    qvtest::TempDir program, allUsers;
    ASSERT_TRUE(qvtest::WriteHostFile(program.hostPath("Ocean"), "x"));  // a file counts too
    // One theme in each folder, so a check that looked in just one of them would miss Ocean or
    // Forest.
    ASSERT_EQ(mkdir(allUsers.hostPath("Forest").c_str(), 0755), 0);
    const std::string exists = "A theme with that name already exists. Choose a unique theme name.";
    const std::string chars = "Theme name cannot contain characters: \\/:*?\"<>|";
    struct Case {
        std::string name;
        std::string message;
        std::string caption;
    };
    const Case cases[] = {
        {"", exists, "Theme Already Exists"},  // the theme folder itself
        {"Ocean", exists, "Theme Already Exists"},
        {"Forest", exists, "Theme Already Exists"},
        {"Sea?", chars, "Notice"},
        {"Sea", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // One folder is passed with a trailing backslash and the other without; names must be
        // found in both.
        const DialogCheckResult r = CheckNewThemeName(c.name, program.win() + "\\", allUsers.win());
        EXPECT_EQ(r.Accepted(), c.message.empty());
        EXPECT_EQ(OnlyPrompt(), c.message);
        if (!c.message.empty()) {
            EXPECT_EQ(services.prompts[0].caption, c.caption);
        }
    }
}
