/*
 * Checks that ShowPrompt goes to the prompt object a ScopedUserPrompt has installed, one that
 * writes lines and one that answers from a queue.
 */
#include "platform/UserPrompt.h"

#include <gtest/gtest.h>

using namespace qv::platform;

TEST(UserPrompt, UnattendedWritesAndTakesTheDefaultAtOnce) {
    std::vector<std::string> lines;
    UnattendedPrompt p([&](const std::string& s) { lines.push_back(s); });
    ScopedUserPrompt scope(&p);
    // stdin is never read: a question answers with its default.
    EXPECT_EQ(ShowPrompt("Overwrite?", "Notice", PromptButtons::YesNo, PromptIcon::Question, kIdNo), kIdNo);
    EXPECT_EQ(ShowPrompt("Done.", "Notice"), kIdOk);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Notice: Overwrite?");
}

TEST(UserPrompt, RecordingPromptAnswersFromItsQueue) {
    RecordingPrompt p;
    p.answers = {kIdYes};
    ScopedUserPrompt scope(&p);
    EXPECT_EQ(ShowPrompt("a", "c", PromptButtons::YesNo, PromptIcon::None, kIdNo), kIdYes);
    // The queue held one answer, so the second question falls back to the default passed with it,
    // kIdNo.
    EXPECT_EQ(ShowPrompt("b", "c", PromptButtons::YesNo, PromptIcon::None, kIdNo), kIdNo);
    EXPECT_EQ(p.requests.size(), 2u);
}
