#pragma once
// Every message box, question and picker of a non-GUI layer goes through
// UserPrompt. The GUI installs a prompt that shows a dialog; the default is
// the unattended prompt, which writes the message and takes the default
// answer without waiting for anyone.

#include <functional>
#include <string>
#include <vector>

namespace qv::platform {

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class PromptIcon { None, Information, Warning, Error, Question };

// Answers, with the values of the Windows dialog results.
enum PromptAnswer { kIdOk = 1, kIdCancel = 2, kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5, kIdYes = 6, kIdNo = 7 };

struct PromptRequest {
    std::string text;
    std::string caption;
    PromptButtons buttons = PromptButtons::Ok;
    PromptIcon icon = PromptIcon::None;
    int defaultAnswer = kIdOk;  // taken when nobody is asked
};

class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    virtual int Ask(const PromptRequest& request) = 0;
};

// Writes "caption: text" to the log sink (standard error unless set) and
// returns the request's default answer at once.
class UnattendedPrompt : public UserPrompt {
public:
    using Sink = std::function<void(const std::string&)>;
    explicit UnattendedPrompt(Sink sink = {}) : m_sink(std::move(sink)) {}
    int Ask(const PromptRequest& request) override;
    void SetSink(Sink sink) { m_sink = std::move(sink); }

private:
    Sink m_sink;
};

// Keeps every request and answers with a queue of given answers, then with
// the default; for tests.
class RecordingPrompt : public UserPrompt {
public:
    int Ask(const PromptRequest& request) override;
    std::vector<PromptRequest> requests;
    std::vector<int> answers;
};

// The installed prompt (the unattended one unless another was set). The
// caller keeps ownership of what it installs; nullptr restores the default.
UserPrompt& GetUserPrompt();
void SetUserPrompt(UserPrompt* prompt);

// Shorthand for GetUserPrompt().Ask(...).
int ShowPrompt(const std::string& text, const std::string& caption,
               PromptButtons buttons = PromptButtons::Ok, PromptIcon icon = PromptIcon::None,
               int defaultAnswer = kIdOk);

// Installs a prompt for the life of the object.
class ScopedUserPrompt {
public:
    explicit ScopedUserPrompt(UserPrompt* p) : m_old(&GetUserPrompt()) { SetUserPrompt(p); }
    ~ScopedUserPrompt() { SetUserPrompt(m_old); }
private:
    UserPrompt* m_old;
};

} // namespace qv::platform
