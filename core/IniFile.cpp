#include "core/IniFile.h"

#include "core/TextEncoding.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"

#include <cstdint>
#include <unordered_map>

namespace qv::ini {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

enum class Kind { Blank, Comment, Section, Key };

struct Parsed {
    Kind kind = Kind::Blank;
    std::string name;  // section name or key
    std::string value; // key lines
    bool hasEquals = false;
};

Parsed Classify(const std::string& line) {
    Parsed p;
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) return p;
    if (line[i] == ';') {
        p.kind = Kind::Comment;
    } else if (line[i] == '[') {
        p.kind = Kind::Section;
        size_t close = line.find(']', i + 1);
        p.name = Trim(line.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1));
    } else {
        p.kind = Kind::Key;
        size_t eq = line.find('=');
        p.hasEquals = eq != std::string::npos;
        p.name = Trim(line.substr(0, eq));
        if (p.hasEquals) p.value = Trim(line.substr(eq + 1));
    }
    return p;
}

// The file as lines, each with its own line end, so that a rewrite keeps
// every untouched byte.
struct File {
    bool bom = false;
    std::vector<std::string> lines;
    std::vector<std::string> ends; // "\r\n", "\n", or "" for a last line without one

    bool Load(const std::string& path) {
        lines.clear();
        ends.clear();
        bom = false;
        if (path.empty()) return false;
        std::string bytes;
        if (!qv::platform::ReadWholeFile(path, bytes)) return !qv::platform::PathExists(path);
        bom = bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
        std::string text = qv::text::ExternalTextToUtf8(bytes);
        size_t pos = 0;
        while (pos < text.size()) {
            size_t nl = text.find('\n', pos);
            if (nl == std::string::npos) {
                lines.push_back(text.substr(pos));
                ends.emplace_back();
                break;
            }
            size_t end = nl;
            bool cr = end > pos && text[end - 1] == '\r';
            if (cr) --end;
            lines.push_back(text.substr(pos, end - pos));
            ends.push_back(cr ? "\r\n" : "\n");
            pos = nl + 1;
        }
        return true;
    }

    bool Save(const std::string& path) const {
        std::string out = bom ? "\xEF\xBB\xBF" : "";
        for (size_t i = 0; i < lines.size(); ++i) out += lines[i] + ends[i];
        return qv::platform::WriteFileAtomic(path, out);
    }

    std::string NewLineEnd() const { return !ends.empty() && !ends[0].empty() ? ends[0] : "\r\n"; }

    void Insert(size_t at, const std::string& line) {
        // The line before must end before another can follow it.
        if (at > 0 && ends[at - 1].empty()) ends[at - 1] = NewLineEnd();
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), line);
        ends.insert(ends.begin() + static_cast<std::ptrdiff_t>(at), NewLineEnd());
    }

    void Erase(size_t from, size_t to) {
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.begin() + static_cast<std::ptrdiff_t>(to));
        ends.erase(ends.begin() + static_cast<std::ptrdiff_t>(from), ends.begin() + static_cast<std::ptrdiff_t>(to));
    }

    // The header line of the first section of that name, or npos.
    size_t FindSection(const std::string& section, size_t from = 0) const {
        for (size_t i = from; i < lines.size(); ++i) {
            Parsed p = Classify(lines[i]);
            if (p.kind == Kind::Section && qv::platform::EqualsNoCase(p.name, section)) return i;
        }
        return std::string::npos;
    }

    // One past the last line of the section whose header is at `header`.
    size_t SectionEnd(size_t header) const {
        size_t i = header + 1;
        while (i < lines.size() && Classify(lines[i]).kind != Kind::Section) ++i;
        return i;
    }
};

bool ValidSection(const std::string& s) {
    return !Trim(s).empty() && s.find_first_of("]\r\n") == std::string::npos;
}

bool ValidKey(const std::string& k) {
    std::string t = Trim(k);
    return !t.empty() && t[0] != '[' && t[0] != ';' && k.find_first_of("=\r\n") == std::string::npos;
}

// Cuts to at most `max` bytes without splitting a UTF-8 sequence.
std::string CutToFit(std::string s, size_t max) {
    if (s.size() <= max) return s;
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
    return s;
}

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
        Parsed p = Classify(f.lines[i]);
        if (p.kind == Kind::Key && qv::platform::EqualsNoCase(p.name, key)) {
            value = p.value;
            return true;
        }
    }
    return false;
}

// What ReadString gives for a key's raw value.
std::string StringValue(std::string value, size_t bufferSize) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
    return CutToFit(value, bufferSize ? bufferSize - 1 : 0);
}

// What ReadInt gives for the text ReadString gave.
int IntValue(const std::string& v, int defaultValue);

} // namespace

std::string ReadString(const std::string& path, const std::string& section, const std::string& key,
                       const std::string& defaultValue, size_t bufferSize) {
    File f;
    std::string value;
    if (!f.Load(path) || !FindValue(f, section, key, value)) return defaultValue;
    return StringValue(std::move(value), bufferSize);
}

int ReadInt(const std::string& path, const std::string& section, const std::string& key, int defaultValue) {
    return IntValue(ReadString(path, section, key, std::string()), defaultValue);
}

namespace {
std::string UpperAscii(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}
} // namespace

Snapshot::Snapshot(const std::string& path) {
    File f;
    if (!f.Load(path)) return;
    std::map<std::string, std::string>* current = nullptr;
    for (const std::string& line : f.lines) {
        Parsed p = Classify(line);
        if (p.kind == Kind::Section) {
            // A later section of a name already seen is not read.
            auto [it, added] = m_values.try_emplace(UpperAscii(p.name));
            current = added ? &it->second : nullptr;
        } else if (p.kind == Kind::Key && current) {
            current->try_emplace(UpperAscii(p.name), p.value);
        }
    }
}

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

bool Snapshot::HasSection(const std::string& section) const { return m_values.count(UpperAscii(section)) != 0; }

namespace {
int IntValue(const std::string& v, int defaultValue) {
    if (v.empty()) return defaultValue;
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
    return static_cast<int>(neg ? ~n + 1u : n);
}
} // namespace

bool ReadSectionNames(const std::string& path, std::vector<std::string>& names, size_t bufferSize) {
    names.clear();
    File f;
    f.Load(path);
    for (const auto& line : f.lines) {
        Parsed p = Classify(line);
        if (p.kind != Kind::Section) continue;
        bool seen = false;
        for (const auto& n : names) seen = seen || qv::platform::EqualsNoCase(n, p.name);
        if (!seen) names.push_back(p.name);
    }
    return FitsBuffer(names, bufferSize);
}

bool ReadSectionLines(const std::string& path, const std::string& section, std::vector<std::string>& out,
                      size_t bufferSize) {
    out.clear();
    File f;
    f.Load(path);
    size_t h = f.FindSection(section);
    if (h == std::string::npos) return true;
    size_t end = f.SectionEnd(h);
    for (size_t i = h + 1; i < end; ++i) {
        Parsed p = Classify(f.lines[i]);
        if (p.kind == Kind::Key) out.push_back(p.hasEquals ? p.name + "=" + p.value : p.name);
    }
    return FitsBuffer(out, bufferSize);
}

namespace {

bool ValidValue(const std::string& value) { return value.find_first_of("\r\n") == std::string::npos; }

// The write of one key on the lines; false when nothing changed.
bool ApplyWrite(File& f, const std::string& section, const std::string& key, const std::string& value) {
    const std::string sec = Trim(section), k = Trim(key);
    size_t h = f.FindSection(sec);
    if (h == std::string::npos) {
        if (!f.lines.empty() && !Trim(f.lines.back()).empty()) f.Insert(f.lines.size(), "");
        f.Insert(f.lines.size(), "[" + sec + "]");
        f.Insert(f.lines.size(), k + "=" + value);
        return true;
    }
    size_t end = f.SectionEnd(h);
    size_t lastKey = h;
    for (size_t i = h + 1; i < end; ++i) {
        Parsed p = Classify(f.lines[i]);
        if (p.kind != Kind::Key) continue;
        lastKey = i;
        if (!qv::platform::EqualsNoCase(p.name, k)) continue;
        std::string& line = f.lines[i];
        std::string changed;
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            size_t e = line.size();
            while (e > 0 && IsBlank(line[e - 1])) --e;
            changed = line.substr(0, e) + "=" + value;
        } else {
            size_t v = eq + 1;
            while (v < line.size() && IsBlank(line[v])) ++v;
            changed = line.substr(0, v) + value;
        }
        if (changed == line) return false;
        line = std::move(changed);
        return true;
    }
    f.Insert(lastKey + 1, k + "=" + value);
    return true;
}

// Removes every line of the key in the section; false when there was none.
bool ApplyDeleteKey(File& f, const std::string& section, const std::string& key) {
    size_t h = f.FindSection(section);
    if (h == std::string::npos) return false;
    bool changed = false;
    for (size_t i = f.SectionEnd(h); i-- > h + 1;) {
        Parsed p = Classify(f.lines[i]);
        if (p.kind == Kind::Key && qv::platform::EqualsNoCase(p.name, key)) {
            f.Erase(i, i + 1);
            changed = true;
        }
    }
    return changed;
}

} // namespace

bool WriteString(const std::string& path, const std::string& section, const std::string& key,
                 const std::string& value) {
    if (path.empty() || !ValidSection(section) || !ValidKey(key) || !ValidValue(value)) return false;
    File f;
    if (!f.Load(path)) return false;
    ApplyWrite(f, section, key, value);
    return f.Save(path);
}

bool DeleteKey(const std::string& path, const std::string& section, const std::string& key) {
    File f;
    if (path.empty() || !f.Load(path)) return false;
    return !ApplyDeleteKey(f, section, key) || f.Save(path);
}

bool DeleteSection(const std::string& path, const std::string& section) {
    File f;
    if (path.empty() || !f.Load(path)) return false;
    bool changed = false;
    for (size_t h = f.FindSection(section); h != std::string::npos; h = f.FindSection(section, h)) {
        size_t end = f.SectionEnd(h), last = h;
        for (size_t i = h + 1; i < end; ++i)
            if (Classify(f.lines[i]).kind == Kind::Key) last = i;
        f.Erase(h, last + 1);
        changed = true;
    }
    return !changed || f.Save(path);
}

// ---------------------------------------------------------------- Document

namespace {

uint64_t HashName(const std::string& upperSection, const std::string& upperKey) {
    // FNV-1a over both names and a separator no name holds.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const std::string& s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    };
    mix(upperSection);
    h = (h ^ 0x0Au) * 1099511628211ull;
    mix(upperKey);
    return h;
}

constexpr uint32_t kNoSection = 0xFFFFFFFFu;

} // namespace

struct Document::Impl {
    File file;
    // Upper-cased section name -> the line of the first header of it.
    std::unordered_map<std::string, uint32_t> sections;
    // Per line: the header line of the first-of-its-name section it lies
    // in, kNoSection elsewhere.
    std::vector<uint32_t> lineSection;
    // Hash of section and key -> the lines of the first key of that name
    // in each such section (collisions are told apart by the line).
    std::unordered_multimap<uint64_t, uint32_t> keys;

    void Index() {
        sections.clear();
        keys.clear();
        lineSection.assign(file.lines.size(), kNoSection);
        uint32_t current = kNoSection;
        std::string currentUpper;
        for (size_t i = 0; i < file.lines.size(); ++i) {
            Parsed p = Classify(file.lines[i]);
            if (p.kind == Kind::Section) {
                currentUpper = UpperAscii(p.name);
                auto [it, added] = sections.try_emplace(currentUpper, static_cast<uint32_t>(i));
                current = added ? it->second : kNoSection;
                continue;
            }
            lineSection[i] = current;
            if (p.kind != Kind::Key || current == kNoSection) continue;
            if (!Find(currentUpper, current, p.name)) keys.emplace(HashName(currentUpper, UpperAscii(p.name)), static_cast<uint32_t>(i));
        }
    }

    // The line of the first key of that name in the first section of that
    // name, or null.
    const std::string* Find(const std::string& upperSection, uint32_t header, const std::string& key) const {
        auto [from, to] = keys.equal_range(HashName(upperSection, UpperAscii(key)));
        for (auto it = from; it != to; ++it) {
            const uint32_t line = it->second;
            if (lineSection[line] != header) continue;
            if (qv::platform::EqualsNoCase(Classify(file.lines[line]).name, key)) return &file.lines[line];
        }
        return nullptr;
    }

    bool Lookup(const std::string& section, const std::string& key, std::string& value) const {
        const std::string upper = UpperAscii(section);
        auto s = sections.find(upper);
        if (s == sections.end()) return false;
        const std::string* line = Find(upper, s->second, key);
        if (!line) return false;
        value = Classify(*line).value;
        return true;
    }
};

Document::Document() : m_impl(std::make_unique<Impl>()) {}
Document::~Document() = default;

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

bool Document::WriteString(const std::string& section, const std::string& key, const std::string& value,
                           bool& changed) {
    changed = false;
    if (!ValidSection(section) || !ValidKey(key) || !ValidValue(value)) return false;
    changed = ApplyWrite(m_impl->file, section, key, value);
    if (changed) m_impl->Index();
    return true;
}

bool Document::DeleteKey(const std::string& section, const std::string& key, bool& changed) {
    changed = ApplyDeleteKey(m_impl->file, section, key);
    if (changed) m_impl->Index();
    return true;
}

} // namespace qv::ini

// ---------------------------------------------------------------- CIniFile

void SplitKeyValue(const std::string& line, std::string* key, std::string* value) {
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

int CIniFile::SetFile(const std::string& path, bool mustExist) {
    m_path.clear();
    if (mustExist && !qv::platform::PathExists(path)) return 1;
    m_path = path;
    return 0;
}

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
