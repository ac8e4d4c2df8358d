#include "platform/Services.h"

#include <gtest/gtest.h>

using namespace qv::platform;

TEST(Services, ConsolePromptWritesAndTakesTheDefaultAtOnce) {
    std::vector<std::string> lines;
    ConsoleServices p([&](const std::string& s) { lines.push_back(s); });
    ScopedServices scope(&p);
    // stdin is never read: a question answers with its default.
    EXPECT_EQ(ShowPrompt("Overwrite?", "Notice", PromptButtons::YesNo, PromptIcon::Question, kIdNo), kIdNo);
    EXPECT_EQ(ShowPrompt("Done.", "Notice"), kIdOk);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Notice: Overwrite?");
}

TEST(Services, RecordingPromptAnswersFromItsQueue) {
    RecordingServices p;
    p.answers = {kIdYes};
    ScopedServices scope(&p);
    EXPECT_EQ(ShowPrompt("a", "c", PromptButtons::YesNo, PromptIcon::None, kIdNo), kIdYes);
    EXPECT_EQ(ShowPrompt("b", "c", PromptButtons::YesNo, PromptIcon::None, kIdNo), kIdNo);
    EXPECT_EQ(p.prompts.size(), 2u);
}
