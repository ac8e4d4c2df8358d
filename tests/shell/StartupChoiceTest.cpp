// What the first start of the windows offers, by StartupOption and the
// state of the project.
#include "shell/StartupChoice.h"

#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Each row fills a StartupFacts and compares the decided action, so a new rule needs a row here.
TEST(StartupChoice, ByOptionAndProjectState) {
    using A = StartupAction;
    struct Case {
        int32_t option;
        bool rows, path, commandLine;
        const char* last;
        A action;
    };
    // Option 0 shows the dialog only while the list is empty and the project has no path, whatever
    // the last project is. Option 1 still opens the last project when the document has a path, but
    // not when the list has rows or a project came from the command line. Options 2 and -1 do
    // nothing.
    const Case cases[] = {
        {0, false, false, false, "", A::ShowStartDialog},
        {0, false, false, false, "C:\\p.qv2", A::ShowStartDialog},
        {0, true, false, false, "C:\\p.qv2", A::None},   // the list has files
        {0, false, true, false, "C:\\p.qv2", A::None},   // the project has a path
        {1, false, false, false, "C:\\p.qv2", A::OpenLastProject},
        {1, false, true, false, "C:\\p.qv2", A::OpenLastProject},
        {1, false, false, false, "", A::None},           // no last project
        {1, false, false, true, "C:\\p.qv2", A::None},   // one was named
        {1, true, false, false, "C:\\p.qv2", A::None},
        {2, false, false, false, "C:\\p.qv2", A::None},
        {-1, false, false, false, "C:\\p.qv2", A::None},
    };
    for (const Case& c : cases) {
        // Message writes a bool as a word and adds no separators, so a trace reads like
        // 1falsefalsefalseC:\p.qv2.
        SCOPED_TRACE(testing::Message() << c.option << c.rows << c.path << c.commandLine << c.last);
        StartupFacts facts;
        facts.startupOption = c.option;
        facts.listHasRows = c.rows;
        facts.documentHasPath = c.path;
        facts.openedFromCommandLine = c.commandLine;
        facts.lastProject = c.last;
        EXPECT_EQ(DecideStartupAction(facts), c.action);
    }
}

TEST(StartupChoice, TheStartDialogOffersOnlyAnExistingLastProject) {
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("p.qv2"), "x"));
    EXPECT_EQ(StartDialogLastProject(dir.winPath("p.qv2")), dir.winPath("p.qv2"));
    EXPECT_EQ(StartDialogLastProject(dir.winPath("gone.qv2")), "");
    // The folder carries the project extension, so neither the name nor mere existence is enough
    // to be offered.
    std::filesystem::create_directories(dir.hostPath("sub.qv2"));
    EXPECT_EQ(StartDialogLastProject(dir.winPath("sub.qv2")), "");  // a folder is no project
    EXPECT_EQ(StartDialogLastProject(""), "");
}

}  // namespace
