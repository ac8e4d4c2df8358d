/*
 * Turns the nested blocks of a version resource into fixed fields, string tables and translations,
 * and writes them back in the same layout. Parse walks the tree from the root: ReadNode decodes
 * one block and ForEachChild steps through the blocks inside it, bounded by the parent's end.
 * Build goes the other way through Writer, which opens a block with a zero length and fills it in
 * when the block is closed. Alignment counts from the start of the whole resource, not of the
 * block.
 */
#include "platform/PeVersionInfo.h"

#include "platform/PeImage.h"
#include "platform/WinPath.h"

#include <cstdio>

namespace qv::platform {

namespace {

// Rounds up to a multiple of four: 38 becomes 40, and 40 stays 40.
size_t Align4(size_t v) { return (v + 3) & ~size_t(3); }

// Offsets count from the start of the resource data. ReadNode keeps valueOff, valueEnd and
// childOff at or below end, so ranges taken from a node stay inside its parent.
struct Node {
    size_t off = 0;
    size_t end = 0;  // clamped to the parent's end
    uint16_t valueLength = 0;
    uint16_t type = 0;
    std::u16string key;
    size_t valueOff = 0;
    size_t valueEnd = 0;
    size_t childOff = 0;
};

// limit is the parent's end, or the data size for the root, and must lie inside the buffer. On
// failure err holds the reason and n may be partly filled.
bool ReadNode(const uint8_t* data, size_t off, size_t limit, Node& n, std::string& err) {
    if (off + 6 > limit) {
        err = "a version block is cut short";
        return false;
    }
    uint16_t len = PeRead16(data + off);
    if (len < 6) {
        err = "a version block has an invalid length";
        return false;
    }
    n = Node();
    n.off = off;
    // A length that runs past the parent is cut to fit instead of being refused.
    n.end = std::min(off + len, limit);
    n.valueLength = PeRead16(data + off + 2);
    n.type = PeRead16(data + off + 4);
    size_t p = off + 6;
    bool terminated = false;
    while (p + 2 <= n.end) {
        char16_t c = static_cast<char16_t>(PeRead16(data + p));
        p += 2;
        if (c == 0) {
            terminated = true;
            break;
        }
        n.key += c;
    }
    if (!terminated) {
        err = "a version block key is not terminated";
        return false;
    }
    // For the root, the 6 header bytes and the 32 bytes of "VS_VERSION_INFO" with its terminator
    // end at 38, so the value starts at 40.
    n.valueOff = std::min(Align4(p), n.end);
    // Text blocks (type 1) count their value in UTF-16 units including the terminator, others in
    // bytes: "1.0" has length 4 and takes 8 bytes.
    size_t valueBytes = n.type == 1 ? size_t(n.valueLength) * 2 : n.valueLength;
    n.valueEnd = std::min(n.valueOff + valueBytes, n.end);
    n.childOff = std::min(Align4(n.valueOff + valueBytes), n.end);
    return true;
}

// Calls fn(child) for every child block of n.
template <class Fn>
bool ForEachChild(const uint8_t* data, const Node& n, std::string& err, Fn fn) {
    size_t c = n.childOff;
    // Fewer than 6 bytes cannot hold a header, so such a rest is taken as padding and ends the
    // walk without an error.
    while (c + 6 <= n.end) {
        Node child;
        if (!ReadNode(data, c, n.end, child, err)) return false;
        if (!fn(child)) return false;
        // The stored length leaves out the padding after a block, so the next sibling starts at
        // the aligned end.
        size_t next = Align4(c + PeRead16(data + c));
        if (next <= c) return false;
        c = next;
    }
    return true;
}

// Stops at the first null or at the end of the range, whichever comes first; an odd last byte is
// ignored.
std::string ReadText(const uint8_t* data, size_t from, size_t to) {
    std::u16string s;
    for (size_t p = from; p + 2 <= to; p += 2) {
        char16_t c = static_cast<char16_t>(PeRead16(data + p));
        if (c == 0) break;
        s += c;
    }
    return PeText::ToUtf8(s);
}

// Blocks nest: each Begin needs an End with the offset it returned, inner blocks first, so that an
// outer length covers its children.
class Writer {
public:
    std::string bytes;
    bool overflow = false;

    void Put16(uint16_t v) { bytes += static_cast<char>(v & 0xFF); bytes += static_cast<char>(v >> 8); }
    void Put32(uint32_t v) { Put16(static_cast<uint16_t>(v)); Put16(static_cast<uint16_t>(v >> 16)); }
    void Pad4() { while (bytes.size() % 4) bytes += '\0'; }
    void PutText(const std::u16string& s) {
        for (char16_t c : s) Put16(c);
        Put16(0);
    }
    size_t Begin(const std::string& key, uint16_t valueLength, uint16_t type) {
        // Padding goes in before the start is taken, so it counts towards the parent and not
        // towards the sibling before it.
        Pad4();
        size_t start = bytes.size();
        Put16(0);
        Put16(valueLength);
        Put16(type);
        PutText(PeText::FromUtf8(key));
        Pad4();
        return start;
    }
    void End(size_t start) {
        size_t len = bytes.size() - start;
        // The length field has 16 bits. A larger block keeps its zero length and sets the flag
        // that makes Build return nothing.
        if (len > 0xFFFF) {
            overflow = true;
            return;
        }
        bytes[start] = static_cast<char>(len & 0xFF);
        bytes[start + 1] = static_cast<char>(len >> 8);
    }
};

} // namespace

bool PeVersionInfo::Parse(const uint8_t* data, size_t size, std::string* error) {
    *this = PeVersionInfo();
    // A default object has hasFixed set, for building new blocks; here it may be set only once the
    // fixed part has been read.
    hasFixed = false;
    std::string err;
    auto fail = [&](const std::string& why) {
        if (error) *error = why.empty() ? "malformed version resource" : why;
        *this = PeVersionInfo();
        hasFixed = false;
        return false;
    };
    Node root;
    if (!ReadNode(data, 0, size, root, err)) return fail(err);
    if (root.key != u"VS_VERSION_INFO") return fail("not a version resource");
    // Without 52 bytes (13 fields of 4) and the signature, the fixed part counts as absent and
    // parsing goes on.
    if (root.valueEnd - root.valueOff >= 52 && PeRead32(data + root.valueOff) == 0xFEEF04BD) {
        const uint8_t* v = data + root.valueOff;
        // The order is that of the fields in the resource and must match the list in Build.
        uint32_t* f[] = {&fixed.signature, &fixed.strucVersion, &fixed.fileVersionMS, &fixed.fileVersionLS,
                         &fixed.productVersionMS, &fixed.productVersionLS, &fixed.fileFlagsMask,
                         &fixed.fileFlags, &fixed.fileOS, &fixed.fileType, &fixed.fileSubtype,
                         &fixed.fileDateMS, &fixed.fileDateLS};
        for (size_t i = 0; i < 13; ++i) *f[i] = PeRead32(v + 4 * i);
        hasFixed = true;
    }
    bool ok = ForEachChild(data, root, err, [&](const Node& block) {
        if (block.key == u"StringFileInfo") {
            return ForEachChild(data, block, err, [&](const Node& table) {
                PeStringTable t;
                t.key = PeText::ToUtf8(table.key);
                bool tok = ForEachChild(data, table, err, [&](const Node& str) {
                    PeVersionString s;
                    s.name = PeText::ToUtf8(str.key);
                    // Reads up to the block's end, not valueEnd, so the text is complete even when
                    // the stored length is too small; the terminator ends it.
                    if (str.valueLength != 0) s.value = ReadText(data, str.valueOff, str.end);
                    t.strings.push_back(std::move(s));
                    return true;
                });
                stringTables.push_back(std::move(t));
                return tok;
            });
        }
        if (block.key == u"VarFileInfo") {
            return ForEachChild(data, block, err, [&](const Node& var) {
                if (var.key == u"Translation") {
                    for (size_t p = var.valueOff; p + 4 <= var.valueEnd; p += 4)
                        translations.push_back({PeRead16(data + p), PeRead16(data + p + 2)});
                }
                return true;
            });
        }
        return true;  // unknown blocks are skipped
    });
    if (!ok) return fail(err);
    return true;
}

std::string PeVersionInfo::Build() const {
    Writer w;
    size_t root = w.Begin("VS_VERSION_INFO", hasFixed ? 52 : 0, 0);
    if (hasFixed) {
        const uint32_t f[] = {fixed.signature, fixed.strucVersion, fixed.fileVersionMS, fixed.fileVersionLS,
                              fixed.productVersionMS, fixed.productVersionLS, fixed.fileFlagsMask,
                              fixed.fileFlags, fixed.fileOS, fixed.fileType, fixed.fileSubtype,
                              fixed.fileDateMS, fixed.fileDateLS};
        for (uint32_t v : f) w.Put32(v);
    }
    if (!stringTables.empty()) {
        size_t sfi = w.Begin("StringFileInfo", 0, 1);
        for (const auto& t : stringTables) {
            size_t tb = w.Begin(t.key, 0, 1);
            for (const auto& s : t.strings) {
                std::u16string value = PeText::FromUtf8(s.value);
                // The cap only keeps the cast in range: a value that long takes more than 64 KB,
                // so End reports the overflow anyway.
                size_t sb = w.Begin(s.name, static_cast<uint16_t>(std::min<size_t>(value.size() + 1, 0xFFFF)), 1);
                w.PutText(value);
                w.End(sb);
            }
            w.End(tb);
        }
        w.End(sfi);
    }
    if (!translations.empty()) {
        size_t vfi = w.Begin("VarFileInfo", 0, 1);
        size_t var = w.Begin("Translation", static_cast<uint16_t>(std::min<size_t>(4 * translations.size(), 0xFFFC)), 0);
        for (const auto& t : translations) {
            w.Put16(t.lang);
            w.Put16(t.codePage);
        }
        w.End(var);
        w.End(vfi);
    }
    w.End(root);
    return w.overflow ? std::string() : w.bytes;
}

// If several tables have the same key, they are searched in turn until one holds the name. The
// pointer leads into the tables, so adding tables or strings can make it invalid.
const std::string* PeVersionInfo::FindString(const std::string& tableKey, const std::string& name) const {
    for (const auto& t : stringTables) {
        if (!EqualsNoCase(t.key, tableKey)) continue;
        for (const auto& s : t.strings)
            if (EqualsNoCase(s.name, name)) return &s.value;
    }
    return nullptr;
}

void PeVersionInfo::SetString(const std::string& tableKey, const std::string& name, const std::string& value) {
    PeStringTable* table = nullptr;
    for (auto& t : stringTables)
        if (EqualsNoCase(t.key, tableKey)) { table = &t; break; }
    if (!table) {
        stringTables.push_back({tableKey, {}});
        // Taken after the insertion, which may move the tables.
        table = &stringTables.back();
    }
    for (auto& s : table->strings) {
        if (EqualsNoCase(s.name, name)) {
            s.value = value;
            return;
        }
    }
    table->strings.push_back({name, value});
}

std::string PeVersionInfo::FormatVersion(uint32_t ms, uint32_t ls) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", int(ms >> 16), int(ms & 0xFFFF), int(ls >> 16), int(ls & 0xFFFF));
    return buf;
}

// Language 1033 and code page 1200 give "040904b0".
std::string PeVersionInfo::TableKey(uint16_t lang, uint16_t codePage) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04x%04x", lang, codePage);
    return buf;
}

} // namespace qv::platform
