#include "document/LeftOutFiles.h"

CLeftOutFiles::CLeftOutFiles() {
    // A folder is listed once for its subfolders and once for its files:
    // each name is told once.
    m_sink.emplace([this](const std::string& text) {
        if (m_seen.insert(text).second) m_warnings.push_back(text);
    });
}

void CLeftOutFiles::Tell(const std::string& caption) {
    if (!m_sink) return;
    m_sink.reset();
    if (m_warnings.empty()) return;
    for (const std::string& text : m_warnings) qv::platform::Warn(text);
    qv::platform::ShowPrompt(MessageText(m_warnings), caption, qv::platform::PromptButtons::Ok,
                             qv::platform::PromptIcon::Warning);
}

std::string CLeftOutFiles::MessageText(const std::vector<std::string>& warnings, size_t shown) {
    const size_t n = warnings.size();
    std::string text = n == 1 ? std::string("1 file was left out:") : std::to_string(n) + " files were left out:";
    text += "\r\n";
    for (size_t i = 0; i < n && i < shown; ++i) text += "\r\n" + warnings[i];
    if (n > shown)
        text += "\r\n\r\n... and " + std::to_string(n - shown) + " more, each named in the Output pane.";
    return text;
}
