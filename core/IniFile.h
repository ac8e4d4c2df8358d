#pragma once
// INI files with the rules of the Windows private-profile functions
// (GetPrivateProfileString, WritePrivateProfileString and relatives), on an
// engine of our own. qv::ini holds the profile functions; CIniFile binds
// them to one file.
//
// Reading
// - The file is read whole on every call; a missing file reads as empty.
//   A leading UTF-8 byte-order mark is skipped; a file that is not valid
//   UTF-8 is taken as Windows-1252 and converted.
// - Lines end at LF; a CR before it belongs to the line end. Blanks are
//   spaces, tabs and stray CRs.
// - A line whose first non-blank character is '[' starts a section; the
//   name runs to the first ']' (or the end of the line), trimmed of blanks;
//   text behind the ']' is ignored. Lines before the first section belong
//   to none.
// - A line whose first non-blank character is ';' is a comment. Comments
//   and blank lines are no keys.
// - Any other line is a key line: the key is the text before the first
//   '=', the value the text after it, both trimmed of blanks. A line
//   without '=' is a key without value, which reads as empty.
// - Section and key names compare case-insensitively (ASCII letters). Of
//   two sections of one name the first is used; of two keys of one name in
//   it the first wins.
// - ReadString: the value with one pair of matching surrounding quotes
//   (" or ') removed, cut to the buffer size minus one byte (at a character
//   boundary); the default when the key is missing.
// - ReadInt: the value as ReadString gives it; blanks, an optional sign,
//   then decimal digits, or "0x" and hex digits, up to the first other
//   character (no digits: 0); the default when the key is missing or its
//   value is empty.
// - Lists (section names, a section's lines) are measured as the profile
//   functions fill a buffer: every item with its terminating zero. A list
//   counts as truncated when those characters reach the buffer size minus
//   2. Section names come once each, in file order. A section's lines come
//   as key=value with key and value trimmed (quotes kept), a line without
//   '=' as its key alone.
//
// Writing
// - Every write reads the file, changes the lines it must and replaces the
//   file atomically; every other line, comment and blank stays byte for
//   byte, with its line end. The file is written as UTF-8 (a Windows-1252
//   file is converted as it is rewritten); a byte-order mark stays.
// - A key that exists gets the text after its '=' replaced (the key and
//   the blanks before the value stay). A new key goes behind the last key
//   line of its section; a new section goes at the end of the file, behind
//   an empty line. New lines end like the file's first line, CR LF in a
//   new file.
// - DeleteKey removes every line of the key in the section. DeleteSection
//   removes each section of that name from its header through its last key
//   line; comments and blank lines behind the last key stay. Deleting what
//   is not there succeeds and writes nothing.
// - Refused (false, nothing written): an empty path; a section name that
//   is empty or holds ']' or a line break; a key that is empty, begins with
//   '[' or ';', or holds '=' or a line break; a value holding a line break.
//   Such texts would change the structure of the file.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv::ini {

constexpr size_t kValueBufferSize = 8192;
constexpr size_t kSectionBufferSize = 32767;
constexpr size_t kKeyListBufferSize = 65534;

std::string ReadString(const std::string& path, const std::string& section, const std::string& key,
                       const std::string& defaultValue, size_t bufferSize = kValueBufferSize);
int ReadInt(const std::string& path, const std::string& section, const std::string& key, int defaultValue);
// Both return false when the list was truncated (the items are given all
// the same).
bool ReadSectionNames(const std::string& path, std::vector<std::string>& names,
                      size_t bufferSize = kSectionBufferSize);
bool ReadSectionLines(const std::string& path, const std::string& section, std::vector<std::string>& lines,
                      size_t bufferSize = kSectionBufferSize);

// The file read once for many lookups: ReadString and ReadInt with the
// rules above, on the text as it was when the object was made, each lookup
// without another reading or a walk over the file.
class Snapshot {
public:
    explicit Snapshot(const std::string& path);
    std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue,
                           size_t bufferSize = kValueBufferSize) const;
    int ReadInt(const std::string& section, const std::string& key, int defaultValue) const;
    bool HasSection(const std::string& section) const;

private:
    const std::string* Find(const std::string& section, const std::string& key) const;
    // Upper-cased section name (first section of a name) to upper-cased
    // key (first key of a name) to its raw value.
    std::map<std::string, std::map<std::string, std::string>> m_values;
};

// The file held in memory for many reads and writes: read once by Load,
// each lookup answered from an index, each change made to the lines in
// memory with the writing rules above and written out whole (atomically)
// by Save. The object knows nothing of the file's later changes on disk.
class Document {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // False when the file exists but cannot be read; it then holds nothing.
    bool Load(const std::string& path);
    bool Save(const std::string& path) const;

    std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue,
                           size_t bufferSize = kValueBufferSize) const;
    int ReadInt(const std::string& section, const std::string& key, int defaultValue) const;
    // False (nothing changed) for refused texts. `changed` says whether a
    // line changed: writing the value a key has already changes nothing.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value, bool& changed);
    bool DeleteKey(const std::string& section, const std::string& key, bool& changed);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

bool WriteString(const std::string& path, const std::string& section, const std::string& key,
                 const std::string& value);
bool DeleteKey(const std::string& path, const std::string& section, const std::string& key);
bool DeleteSection(const std::string& path, const std::string& section);

} // namespace qv::ini

// One key and value of a section.
class CIniEntry {
public:
    CIniEntry() = default;
    CIniEntry(const std::string& key, const std::string& value) : m_key(key), m_value(value) {}
    virtual ~CIniEntry() = default;
    CIniEntry(const CIniEntry&) = default;
    CIniEntry& operator=(const CIniEntry&) = default;

    const std::string& GetKey() const { return m_key; }
    void SetKey(const std::string& key) { m_key = key; }
    const std::string& GetValue() const { return m_value; }
    void SetValue(const std::string& value) { m_value = value; }

private:
    std::string m_key;
    std::string m_value;
};

// At the first '=': the key before it, the value after it, untrimmed. A
// line without '=' gives two empty texts.
void SplitKeyValue(const std::string& line, std::string* key, std::string* value);
void DeleteIniEntries(std::vector<CIniEntry>* list);

// One INI file, always named by its full (Windows-form) path. Values are
// read into 8192 bytes; section names and lines into 32767, the key list
// into 65534. A list that fills its buffer counts as truncated: the reader
// then adds nothing and answers false.
class CIniFile {
public:
    CIniFile() = default;
    virtual ~CIniFile() = default;

    // Empties the path; with mustExist and no such file answers 1 with the
    // path left empty; otherwise stores the path and answers 0.
    int SetFile(const std::string& path, bool mustExist);
    const std::string& GetFile() const { return m_path; }

    std::string GetString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    int GetInt(const std::string& section, const std::string& key, int defaultValue) const;
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteInt(const std::string& section, const std::string& key, int value);
    bool DeleteKey(const std::string& section, const std::string& key);
    bool DeleteSection(const std::string& section);

    // Empties the list, then adds every section name.
    bool GetSectionNames(std::vector<std::string>* list) const;
    bool GetSectionNamesText(const std::string& separator, std::string* text) const;
    // Append: the key of every line (empty for a line without '='), every
    // line, one entry per line.
    bool GetSectionKeys(const std::string& section, std::vector<std::string>* list) const;
    bool GetSectionKeysText(const std::string& section, const std::string& separator, std::string* text) const;
    bool GetSectionLines(const std::string& section, std::vector<std::string>* list) const;
    bool GetSectionLinesText(const std::string& section, const std::string& separator, std::string* text) const;
    bool GetSectionEntries(const std::string& section, std::vector<CIniEntry>* list, bool clearFirst) const;

private:
    std::string m_path;
};
