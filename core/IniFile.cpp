/*
 * Reads and edits INI text by several routes that share one line parser. The free functions load
 * the file for each operation, and CIniFile wraps them with a remembered path. Snapshot reads once
 * into maps for repeated lookups, while Document keeps the lines in memory, edits them there and
 * touches the disk only in Load and Save. File holds the lines and Classify tells what each one
 * is; ApplyWrite and ApplyDeleteKey make the edits for both the free functions and Document. Names
 * match without regard to ASCII case, and a value lookup takes the first key of that name in the
 * first section of that name.
 */
#include "core/IniFile.h"

#include "core/TextEncoding.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace qv::ini {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Bytes outside a to z pass unchanged, so letters beyond ASCII match only in the same case.
char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = FoldAscii(c);
    return out;
}

enum class Kind { Blank, Comment, Section, Key };

// One line's parts, as views into the line.
struct Parsed {
    Kind kind = Kind::Blank;
    std::string_view name;  // section name or key
    std::string_view value; // key lines
    // Tells "key" from "key=": the value is empty in both, but ReadSectionLines gives them back
    // differently.
    bool hasEquals = false;
};

// The first non-blank character decides the kind, so a ';' further on belongs to the value. " Key
// = a=b " gives the name "Key" and the value "a=b", as only the first '=' splits. The views last
// only as long as the line's text.
Parsed Classify(std::string_view line) {
    Parsed p;
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) return p;
    if (line[i] == ';') {
        p.kind = Kind::Comment;
    } else if (line[i] == '[') {
        p.kind = Kind::Section;
        size_t close = line.find(']', i + 1);
        // Without a ']' the name runs to the end of the line, so "[Main" still opens section Main.
        p.name = Trim(line.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
    } else {
        p.kind = Kind::Key;
        size_t eq = line.find('=');
        p.hasEquals = eq != std::string_view::npos;
        p.name = Trim(line.substr(0, eq));
        if (p.hasEquals) p.value = Trim(line.substr(eq + 1));
    }
    return p;
}

// The file as lines, each with its own line end, so that a rewrite keeps
// every untouched byte. The file's text is held once: a line is a place in
// it, and only a line that was changed or added holds a text of its own.
class File {
public:
    bool bom = false;

    bool Load(const std::string& path) {
        *this = File();
        if (path.empty()) return false;
        std::string bytes;
        // A file that does not exist loads as one with no lines, so a first write can create it.
        // One that exists but cannot be read is a failure, which stops writers from replacing it
        // with a single key.
        if (!qv::platform::ReadWholeFile(path, bytes)) return !qv::platform::PathExists(path);
        bom = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
        if (qv::text::IsValidUtf8(bytes)) {
            if (bom) bytes.erase(0, 3);
            m_text = std::move(bytes);
        } else {
            // Text that fails the UTF-8 check is held in converted form, and that form is what
            // Save writes.
            m_text = qv::text::ExternalTextToUtf8(bytes);
        }
        size_t lines = 0;
        // Counting first lets the vector be sized once; the extra place is for a last line with no
        // line end.
        for (char c : m_text) lines += c == '\n';
        m_lines.reserve(lines + 1);
        size_t pos = 0;
        // "a=1", CR, LF, "b=2" becomes a line at 0 of length 3 with kCrLf and one at 5 of length 3
        // with kNoEnd. Text that ends in a line feed gets no empty line after it.
        while (pos < m_text.size()) {
            size_t nl = m_text.find('\n', pos);
            if (nl == std::string::npos) {
                m_lines.push_back(Place(pos, m_text.size() - pos, kNoEnd));
                break;
            }
            size_t end = nl;
            bool cr = end > pos && m_text[end - 1] == '\r';
            if (cr) --end;
            m_lines.push_back(Place(pos, end - pos, cr ? kCrLf : kLf));
            pos = nl + 1;
        }
        return true;
    }

    // Written line by line: the file is not held a second time.
    bool Save(const std::string& path) const {
        return qv::platform::WriteFileAtomic(path, [this](const qv::platform::ByteSink& sink) {
            if (bom && !sink("\xEF\xBB\xBF")) return false;
            for (size_t i = 0; i < m_lines.size(); ++i)
                if (!sink(Text(i)) || !sink(End(i))) return false;
            return true;
        });
    }

    size_t Count() const { return m_lines.size(); }
    bool Empty() const { return m_lines.empty(); }
    std::string_view Text(size_t i) const {
        const Line& l = m_lines[i];
        // The view goes stale when this line is Set again or the File is reloaded.
        return l.own ? std::string_view(m_own[l.at]) : std::string_view(m_text).substr(l.at, l.length);
    }
    std::string_view End(size_t i) const {
        // Indexed by kNoEnd, kLf and kCrLf, so the order must follow their values 0, 1 and 2.
        static constexpr std::string_view kEnds[] = {"", "\n", "\r\n"};
        return kEnds[m_lines[i].end];
    }

    // The loaded text is never edited. The first change gives the line a text of its own, and
    // later changes reuse that slot.
    void Set(size_t i, std::string text) {
        Line& l = m_lines[i];
        if (l.own) {
            m_own[l.at] = std::move(text);
            return;
        }
        m_own.push_back(std::move(text));
        l.at = m_own.size() - 1;
        l.own = 1;
    }

    // The new line goes in front of line `at`; Count() appends. Lines behind it move up by one, so
    // line numbers kept elsewhere, as in Document's index, must be rebuilt.
    void Insert(size_t at, std::string text) {
        const uint8_t end = NewLineEnd();
        // The line before must end before another can follow it.
        if (at > 0 && m_lines[at - 1].end == kNoEnd) m_lines[at - 1].end = end;
        m_own.push_back(std::move(text));
        Line l{};
        l.at = m_own.size() - 1;
        l.own = 1;
        l.end = end;
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), l);
    }

    // Removes `from` up to but not including `to`. Their own texts stay in m_own, since taking one
    // out would shift the indexes that other lines hold.
    void Erase(size_t from, size_t to) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(from),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(to));
    }

    // The header line of the first section of that name, or npos.
    size_t FindSection(std::string_view section, size_t from = 0) const {
        for (size_t i = from; i < m_lines.size(); ++i) {
            Parsed p = Classify(Text(i));
            // Classify has trimmed the header's name, but the argument is compared as passed.
            if (p.kind == Kind::Section && EqualsNoCase(p.name, section)) return i;
        }
        return std::string::npos;
    }

    // One past the last line of the section whose header is at `header`.
    size_t SectionEnd(size_t header) const {
        // Comments and blank lines ahead of the next header still count as part of this section.
        size_t i = header + 1;
        while (i < m_lines.size() && Classify(Text(i)).kind != Kind::Section) ++i;
        return i;
    }

private:
    static constexpr uint8_t kNoEnd = 0, kLf = 1, kCrLf = 2;
    // 16 bytes a line: where its text is, and its line end.
    struct Line {
        // The own flag decides how this is read. The three fields after it, 61 + 2 + 1 bits, share
        // one 64-bit word.
        uint64_t at;               // offset into the file's text, or index of an own text
        uint64_t length : 61;      // of a line in the file's text
        uint64_t end : 2;
        uint64_t own : 1;
    };
    static Line Place(size_t at, size_t length, uint8_t end) {
        Line l{};
        l.at = at;
        l.length = length;
        l.end = end;
        return l;
    }
    // New lines copy the line end of the first line; a file without one gets CRLF.
    uint8_t NewLineEnd() const { return !m_lines.empty() && m_lines[0].end != kNoEnd ? m_lines[0].end : kCrLf; }

    std::string m_text;
    std::vector<Line> m_lines;
    // Texts of changed and added lines; a deque, so a view of one stays
    // good while more are added.
    std::deque<std::string> m_own;
};

// A ']' or a line break inside the name would end the header early when it is read back.
bool ValidSection(const std::string& s) {
    return !Trim(s).empty() && s.find_first_of("]\r\n") == std::string::npos;
}

// A leading '[' or ';' would read back as a header or a comment, and an '=' would cut the key
// short.
bool ValidKey(const std::string& k) {
    std::string_view t = Trim(k);
    return !t.empty() && t[0] != '[' && t[0] != ';' && k.find_first_of("=\r\n") == std::string::npos;
}

// Cuts to at most `max` bytes without splitting a UTF-8 sequence.
std::string CutToFit(std::string s, size_t max) {
    if (s.size() <= max) return s;
    // s[n] is the first byte to be dropped. If it continues a sequence, n moves back to where that
    // sequence starts: with the bytes 61 C3 A9 and a max of 2, s[2] is a continuation, so only 61
    // is kept.
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
    return s;
}

// Counts one terminator per item. "ab" and "c" make 3 + 2 = 5, so a size of 8 fits (5 < 6) and 7
// does not. Testing for 2 first keeps the subtraction from wrapping.
bool FitsBuffer(const std::vector<std::string>& items, size_t bufferSize) {
    size_t chars = 0;
    for (const auto& s : items) chars += s.size() + 1;
    return bufferSize >= 2 && chars < bufferSize - 2;
}

// Looks a key up; false when the section or the key is missing.
bool FindValue(const File& f, const std::string& section, const std::string& key, std::string& value) {
    size_t h = f.FindSection(section);
    if (h == std::string::npos) return false;
    size_t end = f.SectionEnd(h);
    for (size_t i = h + 1; i < end; ++i) {
        Parsed p = Classify(f.Text(i));
        if (p.kind == Kind::Key && EqualsNoCase(p.name, key)) {
            value = p.value;
            return true;
        }
    }
    return false;
}

// What ReadString gives for a key's raw value.
std::string StringValue(std::string value, size_t bufferSize) {
    // Takes off one matching pair of quotes; the size test keeps a lone quote from pairing with
    // itself. This precedes the cut, so the quotes use up no room. One byte of bufferSize is set
    // aside: 4 leaves 3 bytes of value, and 0 gives an empty string.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return CutToFit(value, bufferSize ? bufferSize - 1 : 0);
}

// What ReadInt gives for the text ReadString gave.
int IntValue(const std::string& v, int defaultValue);

} // namespace

// The default comes back as given, neither unquoted nor cut to bufferSize.
std::string ReadString(const std::string& path, const std::string& section, const std::string& key,
                       const std::string& defaultValue, size_t bufferSize) {
    File f;
    std::string value;
    if (!f.Load(path) || !FindValue(f, section, key, value)) return defaultValue;
    return StringValue(std::move(value), bufferSize);
}

// With an empty default, a missing key and an empty value look alike to IntValue, and both yield
// defaultValue.
int ReadInt(const std::string& path, const std::string& section, const std::string& key, int defaultValue) {
    return IntValue(ReadString(path, section, key, std::string()), defaultValue);
}

// An unreadable file leaves the snapshot empty, so reads give their defaults. Later changes to the
// file are not seen.
Snapshot::Snapshot(const std::string& path) {
    File f;
    if (!f.Load(path)) return;
    std::map<std::string, std::string>* current = nullptr;
    for (size_t i = 0; i < f.Count(); ++i) {
        Parsed p = Classify(f.Text(i));
        if (p.kind == Kind::Section) {
            // A later section of a name already seen is not read.
            auto [it, added] = m_values.try_emplace(UpperAscii(p.name));
            // While current is null, keys are dropped: those under a repeated header and those
            // before the first header.
            current = added ? &it->second : nullptr;
        } else if (p.kind == Kind::Key && current) {
            // try_emplace leaves an existing entry alone, so the first key of a name wins, as in
            // FindValue.
            current->try_emplace(UpperAscii(p.name), p.value);
        }
    }
}

// The pointer leads into the snapshot's own map, so it must not outlive the snapshot. The value is
// still raw, with its quotes.
const std::string* Snapshot::Find(const std::string& section, const std::string& key) const {
    auto s = m_values.find(UpperAscii(section));
    if (s == m_values.end()) return nullptr;
    auto k = s->second.find(UpperAscii(key));
    return k == s->second.end() ? nullptr : &k->second;
}

std::string Snapshot::ReadString(const std::string& section, const std::string& key, const std::string& defaultValue,
                                 size_t bufferSize) const {
    const std::string* value = Find(section, key);
    return value ? StringValue(*value, bufferSize) : defaultValue;
}

int Snapshot::ReadInt(const std::string& section, const std::string& key, int defaultValue) const {
    return IntValue(ReadString(section, key, std::string()), defaultValue);
}

// A section without keys counts too, because the constructor adds the name when it meets the
// header.
bool Snapshot::HasSection(const std::string& section) const { return m_values.count(UpperAscii(section)) != 0; }

namespace {
// Stops at the first character that is not a digit: "12px" gives 12, "0x1F" gives 31, and "abc"
// gives 0 rather than the default. Larger numbers wrap modulo 2^32, so 4294967295 comes out as -1.
int IntValue(const std::string& v, int defaultValue) {
    if (v.empty()) return defaultValue;
    // Blanks can still lead here, since StringValue takes the quotes off after the value was
    // trimmed.
    size_t i = 0;
    while (i < v.size() && IsBlank(v[i])) ++i;
    bool neg = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) neg = v[i++] == '-';
    unsigned base = 10;
    if (i + 1 < v.size() && v[i] == '0' && (v[i + 1] == 'x' || v[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    uint32_t n = 0;
    for (; i < v.size(); ++i) {
        char c = v[i];
        unsigned d;
        if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
        else break;
        n = n * base + d;
    }
    // Negates in unsigned arithmetic, where wrapping is defined: for 5, ~5 + 1 is 0xFFFFFFFB,
    // which is -5.
    return static_cast<int>(neg ? ~n + 1u : n);
}
} // namespace

// False means that the list would not fit bufferSize; names is filled all the same. A failed load
// leaves no lines and therefore an empty list.
bool ReadSectionNames(const std::string& path, std::vector<std::string>& names, size_t bufferSize) {
    names.clear();
    File f;
    f.Load(path);
    for (size_t i = 0; i < f.Count(); ++i) {
        Parsed p = Classify(f.Text(i));
        if (p.kind != Kind::Section) continue;
        bool seen = false;
        for (const auto& n : names) seen = seen || EqualsNoCase(n, p.name);
        if (!seen) names.emplace_back(p.name);
    }
    return FitsBuffer(names, bufferSize);
}

// Lines are rebuilt from their trimmed parts, so " a = 1 " becomes "a=1"; quotes stay, comments
// and blank lines are left out. A missing section counts as success with an empty list.
bool ReadSectionLines(const std::string& path, const std::string& section, std::vector<std::string>& out,
                      size_t bufferSize) {
    out.clear();
    File f;
    f.Load(path);
    size_t h = f.FindSection(section);
    if (h == std::string::npos) return true;
    size_t end = f.SectionEnd(h);
    for (size_t i = h + 1; i < end; ++i) {
        Parsed p = Classify(f.Text(i));
        if (p.kind == Kind::Key) out.push_back(p.hasEquals ? std::string(p.name) + "=" + std::string(p.value) : std::string(p.name));
    }
    return FitsBuffer(out, bufferSize);
}

namespace {

bool ValidValue(const std::string& value) { return value.find_first_of("\r\n") == std::string::npos; }

// What a write did to the lines.
enum class Written { Nothing, InPlace, Inserted };

// The write of one key on the lines.
Written ApplyWrite(File& f, const std::string& section, const std::string& key, const std::string& value) {
    // Names in the file are compared trimmed, so the new ones are trimmed too, or a padded name
    // would never match.
    const std::string sec(Trim(section)), k(Trim(key));
    size_t h = f.FindSection(sec);
    if (h == std::string::npos) {
        // Sets the new section apart with a blank line, unless the last line is blank already.
        if (!f.Empty() && !Trim(f.Text(f.Count() - 1)).empty()) f.Insert(f.Count(), "");
        f.Insert(f.Count(), "[" + sec + "]");
        f.Insert(f.Count(), k + "=" + value);
        return Written::Inserted;
    }
    size_t end = f.SectionEnd(h);
    // Starting at the header puts the first key of an empty section directly below it.
    size_t lastKey = h;
    for (size_t i = h + 1; i < end; ++i) {
        Parsed p = Classify(f.Text(i));
        if (p.kind != Kind::Key) continue;
        lastKey = i;
        if (!EqualsNoCase(p.name, k)) continue;
        const std::string_view line = f.Text(i);
        std::string changed;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            size_t e = line.size();
            while (e > 0 && IsBlank(line[e - 1])) --e;
            // Indentation stays and trailing blanks go: "  Flag  " with the value 1 becomes "
            // Flag=1".
            changed.append(line.substr(0, e)).append("=").append(value);
        } else {
            size_t v = eq + 1;
            while (v < line.size() && IsBlank(line[v])) ++v;
            // Keeps everything up to the old value, spacing included: "a =  1" with the value 2
            // becomes "a =  2".
            changed.append(line.substr(0, v)).append(value);
        }
        // Compared before Set, which can overwrite the very text that `line` looks into.
        if (changed == line) return Written::Nothing;
        f.Set(i, std::move(changed));
        return Written::InPlace;
    }
    // Placed after the last key and not at the section's end, so comments and blank lines ahead of
    // the next header stay beside it.
    f.Insert(lastKey + 1, k + "=" + value);
    return Written::Inserted;
}

// Removes every line of the key in the section; false when there was none.
bool ApplyDeleteKey(File& f, const std::string& section, const std::string& key) {
    size_t h = f.FindSection(section);
    if (h == std::string::npos) return false;
    bool changed = false;
    // Runs backwards, so an erase shifts only lines already visited. The decrement inside the test
    // takes i from the section's last line down to h + 1 and never to the header.
    for (size_t i = f.SectionEnd(h); i-- > h + 1;) {
        Parsed p = Classify(f.Text(i));
        if (p.kind == Kind::Key && EqualsNoCase(p.name, key)) {
            f.Erase(i, i + 1);
            changed = true;
        }
    }
    return changed;
}

} // namespace

bool WriteString(const std::string& path, const std::string& section, const std::string& key,
                 const std::string& value) {
    // The arguments are checked before anything is loaded, so a refused write leaves the file
    // alone.
    if (path.empty() || !ValidSection(section) || !ValidKey(key) || !ValidValue(value)) return false;
    File f;
    if (!f.Load(path)) return false;
    // The result is not used: the file is saved even when no line changed.
    ApplyWrite(f, section, key, value);
    return f.Save(path);
}

bool DeleteKey(const std::string& path, const std::string& section, const std::string& key) {
    File f;
    if (path.empty() || !f.Load(path)) return false;
    // A key that is not there counts as success, and the file is then not written.
    return !ApplyDeleteKey(f, section, key) || f.Save(path);
}

bool DeleteSection(const std::string& path, const std::string& section) {
    File f;
    if (path.empty() || !f.Load(path)) return false;
    bool changed = false;
    // Every section of the name goes, not just the first. After an erase the line that followed
    // sits at h, so the search resumes there.
    for (size_t h = f.FindSection(section); h != std::string::npos; h = f.FindSection(section, h)) {
        // The cut runs from the header through the last key. Comments and blank lines after that
        // key stay in the file.
        size_t end = f.SectionEnd(h), last = h;
        for (size_t i = h + 1; i < end; ++i)
            if (Classify(f.Text(i)).kind == Kind::Key) last = i;
        f.Erase(h, last + 1);
        changed = true;
    }
    return !changed || f.Save(path);
}

// ---------------------------------------------------------------- Document

namespace {

uint64_t HashName(std::string_view section, std::string_view key) {
    // FNV-1a over both names, folded to upper case, and a separator no name
    // holds.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::string_view s) {
        for (char c : s) h = (h ^ static_cast<unsigned char>(FoldAscii(c))) * 1099511628211ull;
    };
    mix(section);
    // Without the separator, "ab" with "c" would hash the same as "a" with "bc".
    h = (h ^ 0x0Au) * 1099511628211ull;
    mix(key);
    return h;
}

constexpr uint32_t kNoSection = 0xFFFFFFFFu;

} // namespace

// The lines plus an index that refers to them by number. Index must run after lines are inserted
// or erased. A value changed in place needs no rebuild, because Find fetches the line's current
// text.
struct Document::Impl {
    File file;
    // Upper-cased section name -> the line of the first header of it.
    std::unordered_map<std::string, uint32_t> sections;
    // Per line: the header line of the first-of-its-name section it lies
    // in, kNoSection elsewhere.
    std::vector<uint32_t> lineSection;
    // The keys of those sections by the hash of section and key names,
    // each hash's lines in file order (collisions are told apart by the
    // line, a later key of one name by coming later).
    struct KeyLine {
        uint64_t hash;
        uint32_t line;
    };
    std::vector<KeyLine> keys;

    void Index() {
        sections.clear();
        keys.clear();
        lineSection.assign(file.Count(), kNoSection);
        uint32_t current = kNoSection;
        std::string_view currentName;
        for (size_t i = 0; i < file.Count(); ++i) {
            Parsed p = Classify(file.Text(i));
            if (p.kind == Kind::Section) {
                currentName = p.name;
                auto [it, added] = sections.try_emplace(UpperAscii(p.name), static_cast<uint32_t>(i));
                // Lines under a repeated header get kNoSection and no key entry, so lookups see
                // only the first section of a name.
                current = added ? it->second : kNoSection;
                continue;
            }
            lineSection[i] = current;
            if (p.kind != Kind::Key || current == kNoSection) continue;
            keys.push_back({HashName(currentName, p.name), static_cast<uint32_t>(i)});
        }
        // Find needs the order by hash for its binary search. A stable sort keeps equal hashes in
        // file order, which is what makes the first key of a name win.
        std::stable_sort(keys.begin(), keys.end(), [](const KeyLine& a, const KeyLine& b) { return a.hash < b.hash; });
    }

    // The line of the first key of that name in the first section of that
    // name, or null.
    std::optional<std::string_view> Find(std::string_view section, uint32_t header, std::string_view key) const {
        // An equal hash only proposes a line; it must also lie under the given header and carry
        // the key's name.
        const uint64_t hash = HashName(section, key);
        auto at = std::lower_bound(keys.begin(), keys.end(), hash,
                                   [](const KeyLine& k, uint64_t h) { return k.hash < h; });
        for (; at != keys.end() && at->hash == hash; ++at) {
            if (lineSection[at->line] != header) continue;
            const std::string_view line = file.Text(at->line);
            if (EqualsNoCase(Classify(line).name, key)) return line;
        }
        return std::nullopt;
    }

    // value is left untouched unless the key is found.
    bool Lookup(const std::string& section, const std::string& key, std::string& value) const {
        auto s = sections.find(UpperAscii(section));
        if (s == sections.end()) return false;
        const std::optional<std::string_view> line = Find(section, s->second, key);
        if (!line) return false;
        value = Classify(*line).value;
        return true;
    }
};

Document::Document() : m_impl(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is a complete type, because unique_ptr needs that to delete it.
Document::~Document() = default;

// A failed load leaves the document empty. Index runs either way, so no line numbers of the former
// text remain.
bool Document::Load(const std::string& path) {
    const bool ok = m_impl->file.Load(path);
    if (!ok) m_impl->file = File();
    m_impl->Index();
    return ok;
}

bool Document::Save(const std::string& path) const { return !path.empty() && m_impl->file.Save(path); }

std::string Document::ReadString(const std::string& section, const std::string& key, const std::string& defaultValue,
                                 size_t bufferSize) const {
    std::string value;
    if (!m_impl->Lookup(section, key, value)) return defaultValue;
    return StringValue(std::move(value), bufferSize);
}

int Document::ReadInt(const std::string& section, const std::string& key, int defaultValue) const {
    return IntValue(ReadString(section, key, std::string()), defaultValue);
}

// The result says whether the names and the value were acceptable; changed says whether a line now
// differs. Nothing reaches the disk until Save.
bool Document::WriteString(const std::string& section, const std::string& key, const std::string& value,
                           bool& changed) {
    changed = false;
    if (!ValidSection(section) || !ValidKey(key) || !ValidValue(value)) return false;
    const Written written = ApplyWrite(m_impl->file, section, key, value);
    changed = written != Written::Nothing;
    // A value changed in place moves no line and renames no key.
    if (written == Written::Inserted) m_impl->Index();
    return true;
}

// Returns true in either case; only changed shows whether the key was there.
bool Document::DeleteKey(const std::string& section, const std::string& key, bool& changed) {
    changed = ApplyDeleteKey(m_impl->file, section, key);
    if (changed) m_impl->Index();
    return true;
}

} // namespace qv::ini

// ---------------------------------------------------------------- CIniFile

void SplitKeyValue(const std::string& line, std::string* key, std::string* value) {
    // Either output may be null. A line without '=' leaves both empty, the key included; "a=b=c"
    // gives "a" and "b=c".
    if (key) key->clear();
    if (value) value->clear();
    size_t eq = line.find('=');
    if (eq == std::string::npos) return;
    if (key) *key = line.substr(0, eq);
    if (value) *value = line.substr(eq + 1);
}

void DeleteIniEntries(std::vector<CIniEntry>* list) {
    if (list) list->clear();
}

namespace {
std::string Join(const std::vector<std::string>& items, const std::string& separator) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += separator;
        out += items[i];
    }
    return out;
}
} // namespace

// Returns 1 when the file has to exist and does not, else 0. The path is cleared first, so after a
// 1 value reads give their defaults and writes return false.
int CIniFile::SetFile(const std::string& path, bool mustExist) {
    m_path.clear();
    if (mustExist && !qv::platform::PathExists(path)) return 1;
    m_path = path;
    return 0;
}

// Loads and parses the file anew for each call, so outside changes show up; for many reads in a
// row Snapshot or Document does less work.
std::string CIniFile::GetString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    return qv::ini::ReadString(m_path, section, key, defaultValue);
}

int CIniFile::GetInt(const std::string& section, const std::string& key, int defaultValue) const {
    return qv::ini::ReadInt(m_path, section, key, defaultValue);
}

bool CIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    return qv::ini::WriteString(m_path, section, key, value);
}

bool CIniFile::WriteInt(const std::string& section, const std::string& key, int value) {
    return WriteString(section, key, std::to_string(value));
}

bool CIniFile::DeleteKey(const std::string& section, const std::string& key) {
    return qv::ini::DeleteKey(m_path, section, key);
}

bool CIniFile::DeleteSection(const std::string& section) { return qv::ini::DeleteSection(m_path, section); }

// Replaces the list's contents, and leaves it empty when the read fails.
bool CIniFile::GetSectionNames(std::vector<std::string>* list) const {
    if (!list) return false;
    list->clear();
    std::vector<std::string> names;
    if (!qv::ini::ReadSectionNames(m_path, names, qv::ini::kSectionBufferSize)) return false;
    *list = std::move(names);
    return true;
}

bool CIniFile::GetSectionNamesText(const std::string& separator, std::string* text) const {
    if (!text) return false;
    std::vector<std::string> names;
    bool ok = GetSectionNames(&names);
    *text = Join(names, separator);
    return ok;
}

// Appends without clearing, unlike GetSectionNames. The size limit applies to the full "key=value"
// lines, not to the keys alone.
bool CIniFile::GetSectionKeys(const std::string& section, std::vector<std::string>* list) const {
    if (!list) return false;
    std::vector<std::string> lines;
    if (!qv::ini::ReadSectionLines(m_path, section, lines, qv::ini::kKeyListBufferSize)) return false;
    for (const auto& line : lines) {
        std::string key;
        SplitKeyValue(line, &key, nullptr);
        list->push_back(key);
    }
    return true;
}

bool CIniFile::GetSectionKeysText(const std::string& section, const std::string& separator,
                                  std::string* text) const {
    if (!text) return false;
    std::vector<std::string> keys;
    bool ok = GetSectionKeys(section, &keys);
    *text = Join(keys, separator);
    return ok;
}

// Appends as well, and leaves the list unchanged on failure.
bool CIniFile::GetSectionLines(const std::string& section, std::vector<std::string>* list) const {
    if (!list) return false;
    std::vector<std::string> lines;
    if (!qv::ini::ReadSectionLines(m_path, section, lines, qv::ini::kSectionBufferSize)) return false;
    list->insert(list->end(), lines.begin(), lines.end());
    return true;
}

bool CIniFile::GetSectionLinesText(const std::string& section, const std::string& separator,
                                   std::string* text) const {
    if (!text) return false;
    std::vector<std::string> lines;
    bool ok = GetSectionLines(section, &lines);
    *text = Join(lines, separator);
    return ok;
}

// Clearing comes before the read, so a failed read leaves an empty list with clearFirst and the
// old entries without it.
bool CIniFile::GetSectionEntries(const std::string& section, std::vector<CIniEntry>* list, bool clearFirst) const {
    if (!list) return false;
    if (clearFirst) DeleteIniEntries(list);
    std::vector<std::string> lines;
    if (!qv::ini::ReadSectionLines(m_path, section, lines, qv::ini::kSectionBufferSize)) return false;
    for (const auto& line : lines) {
        std::string key, value;
        SplitKeyValue(line, &key, &value);
        list->emplace_back(key, value);
    }
    return true;
}
