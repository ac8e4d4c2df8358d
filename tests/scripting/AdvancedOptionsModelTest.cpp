// The Advanced page's rules: enabled controls, the checks on leaving and
// the privilege question.
#include "scripting/AdvancedOptionsModel.h"

#include "platform/Services.h"

#include <gtest/gtest.h>

using namespace qv::platform;

namespace {

using Field = CAdvancedOptionsModel::Field;

// The first and last flags follow the backup and log options, the two in the middle the icon and
// silent mode options. With nothing set, all four match a value-initialised Enables.
TEST(AdvancedOptionsModelTest, ControlsFollowTheirChecks) {
    CAdvancedOptions o;
    EXPECT_EQ(CAdvancedOptionsModel::EnablesOf(o), CAdvancedOptionsModel::Enables{});
    o.BackupFiles = 1;
    o.CreateLogFile = 1;
    EXPECT_EQ(CAdvancedOptionsModel::EnablesOf(o), (CAdvancedOptionsModel::Enables{true, false, false, true}));
    // Clears the options of the first round, so that the next result comes from the two set below
    // alone.
    o = {};
    o.UseCustomIcon = 1;
    o.EnableSilentMode = 1;
    EXPECT_EQ(CAdvancedOptionsModel::EnablesOf(o), (CAdvancedOptionsModel::Enables{false, true, true, false}));
}

// The icon path is checked before the log file name, and checking stops at the first failure: the
// last row breaks both rules but expects the icon message alone. Each rule applies only while its
// option is on. "C:\" ends in a backslash yet passes, while the folder path "C:\Icons\" does not.
TEST(AdvancedOptionsModelTest, LeavingChecksTheIconPathAndTheLogFileName) {
    struct Case {
        int useIcon;
        const char* icon;
        int createLog;
        const char* log;
        Field field;
        const char* message;  // empty: none
    };
    const Case cases[] = {
        {1, "C:\\Icons\\app.ico", 0, "", Field::None, ""},
        {1, "C:\\Icons\\", 0, "", Field::IconPath, "Icon path cannot end in a slash (\"\\\")."},
        {1, "ab", 0, "", Field::IconPath, "Icon path must be at least three characters."},
        {1, "", 0, "", Field::IconPath, "Icon path must be at least three characters."},
        {1, "app.ico", 0, "", Field::IconPath, "Invalid path."},
        {1, "%TempLaunchFolder%\\app.ico", 0, "", Field::None, ""},
        {1, "C:\\", 0, "", Field::None, ""},  // a drive root
        {0, "ab\\", 0, "", Field::None, ""},  // no custom icon: anything
        {0, "", 1, "%WindowsFolder%\\Patch Log.txt", Field::None, ""},
        {0, "", 1, "logs\\patch.txt", Field::None, ""},
        {0, "", 1, "patch.txt", Field::LogFileName,
         "Your log file name must specify a full path, such as: '%WindowsFolder%\\%ProductName% Patch Log.txt.'"},
        {0, "", 0, "patch.txt", Field::None, ""},
        {1, "x", 1, "patch.txt", Field::IconPath, "Icon path must be at least three characters."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.icon) + " / " + c.log);
        // A new recorder for each case starts the prompt count at zero. It is declared before the
        // scope that points to it, so it is destroyed after that scope has ended.
        RecordingServices rec;
        ScopedServices scope(&rec);
        CAdvancedOptions o;
        o.UseCustomIcon = c.useIcon;
        o.IconPath = c.icon;
        o.CreateLogFile = c.createLog;
        o.LogFileName = c.log;
        EXPECT_EQ(CAdvancedOptionsModel::Validate(o), c.field);
        if (*c.message) {
            // Must be an ASSERT, because the next lines read the first prompt and there may be
            // none.
            ASSERT_EQ(rec.prompts.size(), 1u);
            EXPECT_EQ(rec.prompts[0].text, c.message);
            EXPECT_EQ(rec.prompts[0].caption, "Notice");
            EXPECT_EQ(rec.prompts[0].icon, PromptIcon::Warning);
        } else {
            EXPECT_TRUE(rec.prompts.empty());
        }
    }
}

// Yes returns true; No, or no answer at all, returns false.
TEST(AdvancedOptionsModelTest, ThePrivilegeQuestionOffersTheHelp) {
    RecordingServices rec;
    ScopedServices scope(&rec);
    // Answers are used up in order, so two of them serve the first two calls and the third finds
    // none left.
    rec.answers = {kIdYes, kIdNo};
    EXPECT_TRUE(CAdvancedOptionsModel::AskPrivilegeChange());
    EXPECT_FALSE(CAdvancedOptionsModel::AskPrivilegeChange());
    EXPECT_FALSE(CAdvancedOptionsModel::AskPrivilegeChange());  // nobody asked: No
    // The unanswered question is recorded as well, which makes three.
    ASSERT_EQ(rec.prompts.size(), 3u);
    EXPECT_EQ(rec.prompts[0].text, "It is not recommended to change this setting.\r\n\r\nWould you like to open the "
                                   "help file for more information?");
    EXPECT_EQ(rec.prompts[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(rec.prompts[0].icon, PromptIcon::Question);
}

} // namespace
