/*
 * Holds a text file as lines that can be searched, inserted and removed. SetText stores the text
 * and splits it at CR LF, which keeps m_text and m_lines in step. Line edits change a copy of the
 * list, and Rebuild joins it and goes through SetText again. Save writes m_text.
 */
#include "core/TextFileLines.h"

#include "core/TextFile.h"
#include "platform/WinPath.h"

namespace {
const char kCrLf[] = "\r\n";
}

// Splitting the empty text with empty tokens kept gives one empty line, not zero lines.
CTextFileLines::CTextFileLines() { SetText(std::string()); }

int CTextFileLines::ReadTextFile(const std::string& winPath, std::string& text) {
    return ReadTextFileLimited(winPath, text, kTextFileMaxBytes);
}

int CTextFileLines::WriteTextFile(const std::string& winPath, const std::string& text) {
    // The leading :: selects the global function; without it this method would call itself.
    return ::WriteTextFile(winPath, text) ? 0 : 1;
}

int CTextFileLines::Load(const std::string& winPath) {
    std::string text;
    int code = ReadTextFile(winPath, text);
    // m_path follows successful loads only; a failed one empties the text but keeps the earlier
    // path.
    if (code == kTextFileRead) m_path = winPath;
    SetText(code == kTextFileRead ? text : std::string());
    return code;
}

int CTextFileLines::Save(const std::string& winPath) {
    return WriteTextFile(winPath.empty() ? m_path : winPath, m_text);
}

void CTextFileLines::SetText(const std::string& text) {
    m_text = text;
    // A lone LF does not end a line. A final CR LF yields an empty last line, so joining the lines
    // restores the text exactly.
    m_lines.Tokenize(m_text, kCrLf, true, false);
}

void CTextFileLines::Rebuild(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += kCrLf;
        text += lines[i];
    }
    SetText(text);
}

int CTextFileLines::RemoveLine(int index) {
    if (index < 0 || index >= GetLineCount()) return 1;
    std::vector<std::string> lines = m_lines.GetTokens();
    lines.erase(lines.begin() + index);
    Rebuild(lines);
    return 0;
}

int CTextFileLines::InsertLine(const std::string& line, int index) {
    // -1 appends; an index equal to the line count is refused.
    if (index < -1 || index >= GetLineCount()) return 1;
    // The empty text already counts as one empty line, so the new line takes its place instead of
    // leaving a blank one beside it.
    if (m_text.empty()) {
        SetText(line);
        return 0;
    }
    std::vector<std::string> lines = m_lines.GetTokens();
    lines.insert(index == -1 ? lines.end() : lines.begin() + index, line);
    Rebuild(lines);
    return 0;
}

int CTextFileLines::FindLine(const std::string& search, int start, bool caseSensitive,
                             int end) const {
    int count = GetLineCount();
    if (start < 0 || start >= count) return -1;
    // end is exclusive, and -1 or a value past the last line means search to the end.
    int stop = (end == -1 || end > count) ? count : end;
    const std::string needle = caseSensitive ? search : qv::platform::ToUpperAscii(search);
    const auto& lines = m_lines.GetTokens();
    for (int i = start; i < stop; ++i) {
        const std::string& l = lines[static_cast<size_t>(i)];
        bool hit = caseSensitive ? l.find(needle) != std::string::npos
                                 : qv::platform::ToUpperAscii(l).find(needle) != std::string::npos;
        if (hit) return i;
    }
    return -1;
}
