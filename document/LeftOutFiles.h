#pragma once
// What the folder listings of one user operation (Add Files, files and
// folders dropped on the list) leave out, told once the operation ended:
// each warning goes to the services (the Output pane in the windows,
// standard error elsewhere) and one message names them, the first few in
// full, never one box per file.

#include "platform/Services.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

class CLeftOutFiles {
public:
    // Gathers the warnings raised on this thread from now on.
    CLeftOutFiles();
    // Ends the gathering and tells what was left out, if anything, under
    // the caption. A second call tells nothing.
    void Tell(const std::string& caption);

    const std::vector<std::string>& Warnings() const { return m_warnings; }

    // The message for the warnings: their number, then up to `shown` of
    // them, a blank line between (a path too long for a line shortened in its
    // middle), and how many more the warnings hold.
    static std::string MessageText(const std::vector<std::string>& warnings, size_t shown = kShownInMessage);
    static constexpr size_t kShownInMessage = 10;
    static constexpr size_t kMessageLine = 150;

private:
    std::vector<std::string> m_warnings;
    std::unordered_set<std::string> m_seen;
    std::optional<qv::platform::ScopedWarningSink> m_sink;
};
