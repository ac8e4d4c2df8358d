/*
 * Checks text against a set of main dictionaries, which share one Hunspell object, and custom word
 * lists held in memory. OpenDictionary resolves a small text file to an affix and a word file and
 * loads them. CheckText walks the text once, copies separators, passes each word to IsKnown and
 * asks the corrector about the rest, building the corrected text as it goes. Ignored words live in
 * m_ignored and outlast a single check. FindUnknownWords reuses the same walk with a corrector
 * that merely collects positions.
 */
#include "controls/SpellEngine.h"

#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"

#include <hunspell.hxx>

#include <sys/stat.h>

#include <algorithm>
#include <map>

namespace pf = qv::platform;

namespace {

bool IsHostFile(const std::string& host) {
    struct stat st {};
    return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Bytes from 0x80 up count as letters, so the multibyte characters of UTF-8 are never split inside
// a word.
bool IsWordByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
}

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The comparison includes the end position, so a last line without a newline is still read. A
    // text ending in a newline yields one more empty piece, which is dropped like other blank
    // lines.
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        while (!line.empty() && IsSpace(static_cast<unsigned char>(line.back()))) line.pop_back();
        size_t lead = 0;
        while (lead < line.size() && IsSpace(static_cast<unsigned char>(line[lead]))) ++lead;
        line.erase(0, lead);
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool IsValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        if (c < 0x80) n = 0;
        else if (c >= 0xC2 && c <= 0xDF) n = 1;
        else if (c >= 0xE0 && c <= 0xEF) n = 2;
        else if (c >= 0xF0 && c <= 0xF4) n = 3;
        else return false;
        // Rejects a sequence cut off by the end of the text before its bytes are read. A final
        // 0xC3 needs one more byte, but one byte remains in all, and 1 <= 1 fails it.
        if (s.size() - i <= n) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

std::string Lower(std::string s) { return pf::ToLowerAscii(s); }

size_t EditDistance(const std::string& a, const std::string& b) {
    // One row of the edit table is enough: diag keeps the upper left value that row[j] loses when
    // it is overwritten. "cat" and "cut" give 1. The count is in bytes, so replacing "e" by a
    // two-byte accented letter costs 2.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0u : 1u)});
            diag = up;
        }
    }
    return row[b.size()];
}

// A token that names a web or mail address or a file path.
bool LooksLikeAddress(const std::string& token) {
    // Any slash or backslash is enough, so "and/or" also counts as an address.
    const std::string t = Lower(token);
    return t.find("://") != std::string::npos || t.rfind("www.", 0) == 0 || t.find('@') != std::string::npos ||
           t.find('\\') != std::string::npos || t.find('/') != std::string::npos;
}

} // namespace

// Reads a text file whose lines "aff=" and "dic=" name the Hunspell files, in any letter case and
// with the last line of each kind winning. The outputs are host paths; relative names are taken
// from the folder of the lex file. A named file that does not exist makes the result
// kSpellNotDictionary, since the lex file itself was found.
int ReadLexFile(const std::string& lexPath, std::string& affHost, std::string& dicHost) {
    if (lexPath.empty() || !pf::PathExists(lexPath) || pf::IsDirectory(lexPath)) return kSpellFileMissing;
    std::string bytes;
    if (!pf::ReadWholeFile(lexPath, bytes)) return kSpellFileMissing;
    // A zero byte marks a binary file, which is turned down before it is parsed as lines.
    if (bytes.find('\0') != std::string::npos) return kSpellNotDictionary;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    std::string aff, dic;
    for (const std::string& line : SplitLines(bytes)) {
        const std::string key = Lower(line.substr(0, 4));
        if (key == "aff=") aff = line.substr(4);
        else if (key == "dic=") dic = line.substr(4);
    }
    if (aff.empty() || dic.empty()) return kSpellNotDictionary;
    const std::string folder = pf::WinPathFolder(lexPath);
    auto resolve = [&](const std::string& p, std::string& host) {
        const std::string win = pf::IsAbsoluteWinPath(p) ? p : pf::JoinWinPath(folder, p);
        return pf::WinToHostPath(win, host) && IsHostFile(host);
    };
    if (!resolve(aff, affHost) || !resolve(dic, dicHost)) return kSpellNotDictionary;
    return kSpellOk;
}

CSpellEngine::CSpellEngine() = default;
CSpellEngine::~CSpellEngine() = default;

// Hunspell can add a dictionary but not take one out, so closing one means building the object
// again from the remaining list. The first entry supplies the affix rules and the others add their
// words.
void CSpellEngine::Rebuild() {
    m_hunspell.reset();
    if (m_main.empty()) return;
    m_hunspell = std::make_unique<Hunspell>(m_main[0].affHost.c_str(), m_main[0].dicHost.c_str());
    for (size_t i = 1; i < m_main.size(); ++i) m_hunspell->add_dic(m_main[i].dicHost.c_str());
}

int CSpellEngine::OpenDictionary(const std::string& lexPath) {
    for (const MainDict& d : m_main)
        if (pf::EqualsNoCase(d.path, lexPath)) return kSpellOk;
    MainDict d;
    d.path = lexPath;
    const int rc = ReadLexFile(lexPath, d.affHost, d.dicHost);
    if (rc != kSpellOk) return rc;
    // One Hunspell object has one affix file, so a further dictionary must name the same one. This
    // also lets any entry become the first when the one before it is closed.
    if (!m_main.empty() && m_main[0].affHost != d.affHost) return kSpellIncompatible;
    m_main.push_back(d);
    if (m_main.size() == 1) Rebuild();
    else m_hunspell->add_dic(d.dicHost.c_str());
    return kSpellOk;
}

int CSpellEngine::CloseDictionary(const std::string& lexPath) {
    for (size_t i = 0; i < m_main.size(); ++i) {
        if (pf::EqualsNoCase(m_main[i].path, lexPath)) {
            m_main.erase(m_main.begin() + static_cast<std::ptrdiff_t>(i));
            Rebuild();
            break;
        }
    }
    return kSpellOk;
}

int CSpellEngine::GetDictionaryPath(int index, std::string& path) const {
    // Indexes run from 1 to the count; 0 and count + 1 answer kSpellNoPath and leave path
    // unchanged.
    if (index < 1 || index > GetDictionaryCount()) return kSpellNoPath;
    path = m_main[static_cast<size_t>(index - 1)].path;
    return kSpellOk;
}

int CSpellEngine::OpenCustomDictionary(const std::string& path) {
    for (const CustomDict& d : m_custom)
        if (pf::EqualsNoCase(d.path, path)) return kSpellOk;
    if (path.empty() || !pf::PathExists(path) || pf::IsDirectory(path)) return kSpellFileMissing;
    std::string bytes;
    if (!pf::ReadWholeFile(path, bytes)) return kSpellFileMissing;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    // The words are compared with UTF-8 text, so a list in another encoding is refused as a whole
    // rather than loaded in part.
    if (bytes.find('\0') != std::string::npos || !IsValidUtf8(bytes)) return kSpellNotDictionary;
    CustomDict d;
    d.path = path;
    for (const std::string& w : SplitLines(bytes)) d.words.insert(w);
    m_custom.push_back(std::move(d));
    return kSpellOk;
}

int CSpellEngine::CloseCustomDictionary(const std::string& path) {
    for (size_t i = 0; i < m_custom.size(); ++i) {
        if (pf::EqualsNoCase(m_custom[i].path, path)) {
            m_custom.erase(m_custom.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    return kSpellOk;
}

int CSpellEngine::GetCustomDictionaryPath(int index, std::string& path) const {
    if (index < 1 || index > GetCustomDictionaryCount()) return kSpellNoPath;
    path = m_custom[static_cast<size_t>(index - 1)].path;
    return kSpellOk;
}

bool CSpellEngine::InCustom(const std::string& word) const {
    // A word stored in lower case also matches its capitalised form: "hello" in the list accepts
    // "Hello". A stored "Hello" does not accept "hello".
    const std::string lower = Lower(word);
    for (const CustomDict& d : m_custom)
        if (d.words.count(word) || d.words.count(lower)) return true;
    return false;
}

bool CSpellEngine::IsKnown(const std::string& word) const {
    // The tests run from cheap to costly, with Hunspell last. Without a main dictionary, a word
    // that passes none of the earlier tests is unknown.
    if (word.empty() || m_ignored.count(word)) return true;
    bool hasDigit = false, hasLower = false, hasLetter = false;
    for (unsigned char c : word) {
        if (c >= '0' && c <= '9') hasDigit = true;
        else if (c >= 'a' && c <= 'z') hasLower = hasLetter = true;
        else if ((c >= 'A' && c <= 'Z') || c >= 0x80) hasLetter = true;
    }
    // Pure digits such as "2024" are accepted whatever the options say, while "B2B" is skipped
    // only with ignoreWithNumbers or ignoreUppercase set.
    if (!hasLetter) return true;  // numbers
    if (ignoreWithNumbers && hasDigit) return true;
    if (ignoreUppercase && !hasLower) return true;
    if (InCustom(word)) return true;
    return m_hunspell && m_hunspell->spell(word);
}

std::vector<std::string> CSpellEngine::Suggest(const std::string& word) const {
    std::vector<std::string> out;
    if (m_hunspell) out = m_hunspell->suggest(word);
    // Custom words within two edits follow Hunspell's suggestions. Case is levelled for the
    // comparison, but the word is offered as stored, and one that is already listed is not
    // repeated.
    if (!suggestFromMainOnly) {
        const std::string lower = Lower(word);
        for (const CustomDict& d : m_custom)
            for (const std::string& w : d.words)
                if (EditDistance(Lower(w), lower) <= 2 && std::find(out.begin(), out.end(), w) == out.end())
                    out.push_back(w);
    }
    return out;
}

bool CSpellEngine::AddToActiveCustom(const std::string& word) {
    if (m_active.empty() || word.empty()) return false;
    std::string bytes;
    if (pf::PathExists(m_active) && !pf::ReadWholeFile(m_active, bytes)) return false;
    // Closes an unfinished last line first, or the new word would be joined to it: "foo" plus
    // "bar" becomes two lines and not "foobar".
    if (!bytes.empty() && bytes.back() != '\n') bytes += "\r\n";
    bytes += word + "\r\n";
    // The file is written before the sets in memory change, so a failure leaves both as they were.
    if (!pf::WriteFileAtomic(m_active, bytes)) return false;
    for (CustomDict& d : m_custom)
        if (pf::EqualsNoCase(d.path, m_active)) d.words.insert(word);
    // Makes the word accepted even when the active file is not among the open custom dictionaries.
    m_ignored.insert(word);
    return true;
}

int CSpellEngine::CheckText(const std::string& text, int32_t& cancelled, std::string& corrected,
                            const SpellCorrector& corrector) {
    cancelled = 0;
    std::string out;
    out.reserve(text.size());
    // Holds for this call only and is keyed by the exact spelling, unlike m_ignored, which stays
    // with the engine.
    std::map<std::string, std::string> changeAll;
    bool sentenceStart = true;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!IsWordByte(c)) {
            if (c == '.' || c == '!' || c == '?') {
                // A mark ends a sentence only before white space or at the end of the text, so the
                // point in "3.14" does not.
                if (i + 1 >= text.size() || IsSpace(static_cast<unsigned char>(text[i + 1]))) sentenceStart = true;
            }
            out += text[i++];
            continue;
        }
        size_t tokStart = i;
        while (tokStart > 0 && !IsSpace(static_cast<unsigned char>(text[tokStart - 1]))) --tokStart;
        size_t tokEnd = i;
        while (tokEnd < text.size() && !IsSpace(static_cast<unsigned char>(text[tokEnd]))) ++tokEnd;
        if (ignoreAddresses && LooksLikeAddress(text.substr(tokStart, tokEnd - tokStart))) {
            out.append(text, i, tokEnd - i);
            i = tokEnd;
            sentenceStart = false;
            continue;
        }
        size_t end = i;
        while (end < text.size()) {
            const unsigned char e = static_cast<unsigned char>(text[end]);
            if (IsWordByte(e)) { ++end; continue; }
            // An apostrophe belongs to the word only between word bytes: "don't" is one word,
            // while the mark ending "dogs'" is copied as a separator.
            if (e == '\'' && end + 1 < text.size() && IsWordByte(static_cast<unsigned char>(text[end + 1]))) {
                ++end;
                continue;
            }
            break;
        }
        const std::string word = text.substr(i, end - i);
        const bool atStart = sentenceStart;
        sentenceStart = false;
        i = end;
        auto changed = changeAll.find(word);
        // Comes before IsKnown, so a replacement chosen for all is applied without asking again.
        if (changed != changeAll.end()) {
            out += changed->second;
            continue;
        }
        SpellQuery q;
        q.word = word;
        // The offset is in the corrected text built so far. If "teh" became "their" in "teh catt",
        // then "catt" is reported at 6 and not at 4.
        q.offset = out.size();
        q.alwaysSuggest = alwaysSuggest != 0;
        if (IsKnown(word)) {
            const unsigned char f = static_cast<unsigned char>(word[0]);
            // A known word is still put to the corrector when it opens a sentence with a small
            // ASCII letter. In "Done. next" the only suggestion for "next" is "Next".
            if (!(capitalizeSentence && atStart && f >= 'a' && f <= 'z')) {
                out += word;
                continue;
            }
            std::string cap = word;
            cap[0] = static_cast<char>(f - 'a' + 'A');
            q.suggestions.push_back(cap);
        } else {
            if (!m_noSuggestions) q.suggestions = Suggest(word);
        }
        // Without a corrector nothing is changed, and the walk returns the text as it came.
        if (!corrector) {
            out += word;
            continue;
        }
        const SpellDecision d = corrector(q);
        switch (d.action) {
        case SpellAction::Ignore: out += word; break;
        case SpellAction::IgnoreAll: m_ignored.insert(word); out += word; break;
        case SpellAction::Change: out += d.replacement; break;
        case SpellAction::ChangeAll: changeAll[word] = d.replacement; out += d.replacement; break;
        case SpellAction::Add:
            // If the word cannot be saved, it is at least ignored from now on, so the user is not
            // asked about it again.
            if (!AddToActiveCustom(word)) m_ignored.insert(word);
            out += word;
            break;
        case SpellAction::Cancel:
            cancelled = 1;
            // Cancelling gives back the original text and drops the changes made so far, but words
            // already added or ignored stay that way.
            corrected = text;
            return kSpellOk;
        }
    }
    corrected = std::move(out);
    return kSpellOk;
}

std::vector<std::pair<size_t, size_t>> CSpellEngine::FindUnknownWords(const std::string& text) {
    std::vector<std::pair<size_t, size_t>> found;
    // Suggestions are costly and not used here, so the flag turns them off during the walk.
    m_noSuggestions = true;
    int32_t cancelled = 0;
    std::string corrected;
    CheckText(text, cancelled, corrected, [&](const SpellQuery& q) {
        // CheckText also asks about known words that only lack a capital, so those are filtered
        // out here. The offsets fit the input as long as the decision returned leaves the words
        // unchanged.
        if (!IsKnown(q.word)) found.emplace_back(q.offset, q.word.size());
        return SpellDecision{};
    });
    m_noSuggestions = false;
    return found;
}
