/*
 * Holds a page's text in memory, fills its tags and writes the result out. The usual path is to
 * load the template, fetch a repeat block's row pattern, insert one filled row per record, replace
 * the single fields and then save, open or print. All these steps work on the same text, so each
 * sees what the earlier ones left.
 */
#include "core/HtmlTemplate.h"

#include "core/TextFile.h"
#include "platform/Services.h"
#include "platform/WinPath.h"

namespace {

constexpr uint64_t kMaxTemplateBytes = 2000000;

std::string RepeatMarker(const std::string& name) { return "<!--*REPEAT:" + name + "="; }

// Position of find in text at or after start, ignoring ASCII case; npos when none.
size_t FindNoCase(const std::string& text, const std::string& find, size_t start) {
    // An empty search text must find nothing, or the replace-all loop would match at every
    // position and never end.
    if (find.empty() || start > text.size()) return std::string::npos;
    // The position is found in an upper-cased copy but used on the original, so the conversion
    // must keep every byte in its place.
    return qv::platform::ToUpperAscii(text).find(qv::platform::ToUpperAscii(find), start);
}

} // namespace

bool CHtmlTemplate::ReplaceFirstNoCase(std::string& text, const std::string& find,
                                       const std::string& replacement, size_t start) {
    size_t p = FindNoCase(text, find, start);
    if (p == std::string::npos) return false;
    text.replace(p, find.size(), replacement);
    return true;
}

size_t CHtmlTemplate::ReplaceAllNoCase(std::string& text, const std::string& find,
                                       const std::string& replacement) {
    size_t count = 0;
    size_t p = 0;
    while ((p = FindNoCase(text, find, p)) != std::string::npos) {
        text.replace(p, find.size(), replacement);
        p += replacement.size();  // a value holding the tag is inserted once
        ++count;
    }
    return count;
}

int CHtmlTemplate::LoadTextFile(const std::string& winPath, std::string& text) {
    return ReadTextFileLimited(winPath, text, kMaxTemplateBytes);
}

int CHtmlTemplate::WriteTextFile(const std::string& winPath, const std::string& text) {
    return ::WriteTextFile(winPath, text) ? 0 : 1;
}

bool CHtmlTemplate::LoadTemplate() { return LoadTextFile(m_templatePath, m_text) == kTextFileRead; }

bool CHtmlTemplate::Save() { return WriteTextFile(m_outputPath, m_text) == 0; }

bool CHtmlTemplate::SaveAndOpen() {
    // Shell open follows the ShellExecute convention, where results up to 32 are errors.
    return Save() && qv::platform::GetServices().ShellOpen(m_outputPath, "open") > 32;
}

bool CHtmlTemplate::SaveAndPrint() { return Save() && qv::platform::GetServices().PrintHtml(m_outputPath); }

void CHtmlTemplate::ReplaceField(const std::string& name, const std::string& value) {
    ReplaceAllNoCase(m_text, "<!--*" + name + "*-->", value);
}

std::string CHtmlTemplate::GetRepeatBlock(const std::string& name) const {
    const std::string marker = RepeatMarker(name);
    size_t start = m_text.find(marker);
    if (start == std::string::npos) return std::string();
    size_t body = start + marker.size();
    // The first "*-->" after the marker ends the block, so a row pattern cannot itself contain a
    // field tag.
    size_t end = m_text.find("*-->", body);
    if (end == std::string::npos) return std::string();
    return m_text.substr(body, end - body);
}

void CHtmlTemplate::InsertRepeat(const std::string& rowPattern, const std::vector<Cell>& cells,
                                 const std::string& name) {
    std::string row = rowPattern;
    // Cells are applied in turn to the same row, so a value that holds a later cell's placeholder
    // has it filled in too.
    for (const Cell& cell : cells) ReplaceAllNoCase(row, "*" + cell.key + "*", cell.value);
    size_t at = m_text.find(RepeatMarker(name));
    // The marker moves down behind each new row, so rows appear in the order of the calls. Without
    // a block each row goes to the very start, which puts later rows first.
    m_text.insert(at == std::string::npos ? 0 : at, row);
}
