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

namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A warning longer than a line of the message box keeps its reason whole
// and loses the middle of its quoted path ("Z:\a\b...name.txt"), cut between
// characters, never inside one; the Output pane keeps the whole text.
std::string ShortenedForMessage(const std::string& warning) {
    constexpr size_t kLine = CLeftOutFiles::kMessageLine;
    const size_t open = warning.find('"');
    const size_t close = open == std::string::npos ? std::string::npos : warning.rfind('"');
    if (warning.size() <= kLine || close == std::string::npos || close <= open) return warning;
    const std::string path = warning.substr(open + 1, close - open - 1);
    const size_t excess = warning.size() - kLine + 3;  // with the "..."
    if (path.size() < excess + 20) return warning;
    const size_t keep = path.size() - excess;
    size_t head = keep / 2;
    while (head > 0 && IsContinuationByte(path[head])) --head;
    size_t tail = path.size() - (keep - keep / 2);
    while (tail < path.size() && IsContinuationByte(path[tail])) ++tail;
    return warning.substr(0, open + 1) + path.substr(0, head) + "..." + path.substr(tail) + warning.substr(close);
}

} // namespace

std::string CLeftOutFiles::MessageText(const std::vector<std::string>& warnings, size_t shown) {
    const size_t n = warnings.size();
    std::string text = n == 1 ? std::string("1 file was left out:") : std::to_string(n) + " files were left out:";
    // A blank line between them: the box wraps a long one.
    for (size_t i = 0; i < n && i < shown; ++i) text += "\r\n\r\n" + ShortenedForMessage(warnings[i]);
    if (n > shown)
        text += "\r\n\r\n... and " + std::to_string(n - shown) + " more, each named in the Output pane.";
    return text;
}
