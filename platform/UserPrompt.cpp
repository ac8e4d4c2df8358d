/*
 * Routes questions to one process-wide prompt, falling back to a static unattended one. The
 * pointer has no lock, so install prompts before other threads ask.
 */
#include "platform/UserPrompt.h"

#include <cstdio>

namespace qv::platform {

namespace {
UnattendedPrompt g_unattended;
UserPrompt* g_prompt = nullptr;
} // namespace

int UnattendedPrompt::Ask(const PromptRequest& r) {
    std::string line = r.caption.empty() ? r.text : r.caption + ": " + r.text;
    if (m_sink) m_sink(line);
    else std::fprintf(stderr, "%s\n", line.c_str());
    return r.defaultAnswer;
}

int RecordingPrompt::Ask(const PromptRequest& r) {
    requests.push_back(r);
    if (!answers.empty()) {
        int a = answers.front();
        // Answers are used up in order, first one first.
        answers.erase(answers.begin());
        return a;
    }
    return r.defaultAnswer;
}

UserPrompt& GetUserPrompt() { return g_prompt ? *g_prompt : g_unattended; }

// The built-in prompt is stored as null; ScopedUserPrompt passes its address back when nothing
// else was installed before.
void SetUserPrompt(UserPrompt* prompt) { g_prompt = prompt == &g_unattended ? nullptr : prompt; }

int ShowPrompt(const std::string& text, const std::string& caption, PromptButtons buttons, PromptIcon icon,
               int defaultAnswer) {
    return GetUserPrompt().Ask({text, caption, buttons, icon, defaultAnswer});
}

} // namespace qv::platform
