/*
 * Reads the headers, sections and resource tree of a Windows executable held in memory, and
 * computes its checksum. Parse must succeed first: it checks the headers and fills the fields that
 * the other lookups rely on. Addresses in the image (RVAs) become file offsets through the section
 * list, and ReadResources walks the three-level tree of type, name and language on top of that.
 * Offsets taken from the image are mostly widened to 64 bits before they are added, so that a
 * large value cannot wrap past a bounds check. Failures go through Fail, which keeps the reason.
 */
#include "platform/PeImage.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <tuple>

namespace qv::platform {

namespace {

// Both caps bound the work a resource tree can cause: the first counts resources returned, the
// second directory entries met, counted again each time a shared directory is entered.
constexpr uint32_t kMaxResourceLeaves = 65536;
constexpr uint32_t kMaxDirectoryEntries = 1u << 20;

bool IsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

char16_t UpperAscii16(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// Orders names without regard to the case of ASCII letters; other characters compare by their code
// unit. Where one name begins the other, the shorter comes first.
int CompareNames(const std::u16string& a, const std::u16string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = UpperAscii16(a[i]), y = UpperAscii16(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

} // namespace

std::string PeText::ToUtf8(const std::u16string& s) { return Utf16UnitsToUtf8(s.data(), s.size()); }

// Decodes by hand so that bad input never fails: a byte that starts no valid sequence becomes
// U+FFFD and decoding resumes at the very next byte. A sequence cut off by the end of the string
// is treated the same way, byte by byte.
std::u16string PeText::FromUtf8(const std::string& s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<uint8_t>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            cp = b;
        } else {
            // C0 and C1 are left out because they could only begin an overlong two-byte form,
            // which is why the overlong test below looks at lengths 3 and 4 alone.
            size_t need = (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
            if (need && i + need <= s.size()) {
                uint32_t v = b & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
                bool ok = true;
                for (size_t k = 1; k < need; ++k) {
                    auto c = static_cast<uint8_t>(s[i + k]);
                    if ((c & 0xC0) != 0x80) { ok = false; break; }
                    // E2 82 AC runs through 0x2 and 0x82 to 0x20AC.
                    v = (v << 6) | (c & 0x3F);
                }
                bool overlong = (need == 3 && v < 0x800) || (need == 4 && v < 0x10000);
                if (ok && !overlong && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                    cp = v;
                    len = need;
                }
            }
        }
        if (cp >= 0x10000) {
            // Above U+FFFF a surrogate pair is needed: U+1F600 leaves 0xF600, which gives D83D and
            // DE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

std::string PeResId::ToString() const {
    if (IsName()) return PeText::ToUtf8(name);
    std::string s = "#";
    s += std::to_string(id);
    return s;
}

// A name never matches a number, and names match whatever the case of their ASCII letters.
bool PeResId::Matches(const PeResId& other) const {
    if (IsName() != other.IsName()) return false;
    return IsName() ? CompareNames(name, other.name) == 0 : id == other.id;
}

// Names sort before numbers. Names that differ only in case fall back to an exact comparison, so
// "ABC" comes before "abc" and the order stays strict, although Matches treats the two as equal.
bool PeResIdLess(const PeResId& a, const PeResId& b) {
    if (a.IsName() != b.IsName()) return a.IsName();
    if (a.IsName()) {
        int c = CompareNames(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    }
    return a.id < b.id;
}

// Returns false so that a check can record its reason and leave in one statement. It is const
// because the const readers report through it too.
bool PeImage::Fail(const std::string& why) const {
    m_error = why;
    return false;
}

// Keeps the pointer and copies nothing, so the buffer must outlive this object and its later
// lookups. Starting from a fresh PeImage clears whatever an earlier parse left, the error text
// included.
bool PeImage::Parse(const uint8_t* data, size_t size) {
    *this = PeImage();
    m_data = data;
    m_size = size;
    if (size < 64 || data[0] != 'M' || data[1] != 'Z') return Fail("not an executable (no MZ header)");
    uint32_t pe = PeRead32(data + 0x3C);
    // 24 bytes are the signature of 4 and the file header of 20, so the reads up to the optional
    // header stay inside the buffer.
    if (uint64_t(pe) + 24 > size) return Fail("the PE header lies outside the file");
    if (data[pe] != 'P' || data[pe + 1] != 'E' || data[pe + 2] != 0 || data[pe + 3] != 0)
        return Fail("no PE signature");
    m_peOffset = pe;
    const uint8_t* fh = data + pe + 4;
    uint32_t nsec = PeRead16(fh + 2);
    m_symbolTable = PeRead32(fh + 8);
    uint32_t optSize = PeRead16(fh + 16);
    uint32_t opt = pe + 24;
    if (uint64_t(opt) + optSize > size) return Fail("the optional header lies outside the file");
    if (optSize < 2) return Fail("the optional header is missing");
    uint16_t magic = PeRead16(data + opt);
    uint32_t dirStart;
    if (magic == 0x10B) {
        m_is64 = false;
        dirStart = 96;
    } else if (magic == 0x20B) {
        m_is64 = true;
        dirStart = 112;
    } else {
        return Fail("unknown optional header kind");
    }
    // This makes the fixed reads below safe to do, the last being the directory count in the 4
    // bytes before dirStart. The fields read sit at the same offsets in both header kinds.
    if (optSize < dirStart) return Fail("the optional header is too short");
    const uint8_t* oh = data + opt;
    m_entryPoint = PeRead32(oh + 16);
    m_sectionAlignment = PeRead32(oh + 32);
    m_fileAlignment = PeRead32(oh + 36);
    m_sizeOfImage = PeRead32(oh + 56);
    m_sizeOfHeaders = PeRead32(oh + 60);
    m_checksum = PeRead32(oh + 64);
    uint32_t declared = PeRead32(oh + dirStart - 4);
    // The declared count is not taken at its word: it is cut to the whole entries that fit in the
    // header and to 16. A 32-bit header of 224 bytes has room for (224 - 96) / 8 = 16.
    m_numDirs = std::min<uint32_t>({declared, (optSize - dirStart) / 8, 16});
    m_dirTable = opt + dirStart;
    if (!IsPowerOfTwo(m_fileAlignment) || m_fileAlignment > 0x10000)
        return Fail("invalid file alignment");
    if (!IsPowerOfTwo(m_sectionAlignment) || m_sectionAlignment < m_fileAlignment || m_sectionAlignment > 0x10000000)
        return Fail("invalid section alignment");

    // The table starts where the optional header ends by its declared size, not after the last
    // directory entry.
    m_sectionTable = opt + optSize;
    if (uint64_t(m_sectionTable) + 40ull * nsec > size) return Fail("the section table lies outside the file");
    m_sections.reserve(nsec);
    for (uint32_t i = 0; i < nsec; ++i) {
        const uint8_t* sh = data + m_sectionTable + 40 * i;
        PeSection s;
        // A name that fills all 8 bytes has no terminator, so the scan stops at 8.
        size_t n = 0;
        while (n < 8 && sh[n]) ++n;
        s.name.assign(reinterpret_cast<const char*>(sh), n);
        s.virtualSize = PeRead32(sh + 8);
        s.virtualAddress = PeRead32(sh + 12);
        s.rawSize = PeRead32(sh + 16);
        s.rawPointer = PeRead32(sh + 20);
        s.characteristics = PeRead32(sh + 36);
        m_sections.push_back(s);
    }
    return true;
}

// True means only that the entry exists; it may still be all zero, so callers test rva themselves.
// Both outputs are 0 on failure.
bool PeImage::GetDataDirectory(int index, uint32_t& rva, uint32_t& size) const {
    rva = size = 0;
    if (index < 0 || static_cast<uint32_t>(index) >= m_numDirs) return false;
    rva = PeRead32(m_data + DataDirectoryOffset(index));
    size = PeRead32(m_data + DataDirectoryOffset(index) + 4);
    return true;
}

// Goes by the size in memory, falling back to the raw size when that is 0, so it also finds
// addresses that have no bytes in the file. Use RvaToOffset when the bytes are to be read.
int PeImage::SectionOfRva(uint32_t rva) const {
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const PeSection& s = m_sections[i];
        uint64_t span = s.virtualSize ? s.virtualSize : s.rawSize;
        if (rva >= s.virtualAddress && rva < uint64_t(s.virtualAddress) + span) return static_cast<int>(i);
    }
    return -1;
}

// Accepts only a range that lies wholly in the file-backed part of one section. With address
// 0x1000, virtual size 0x300, raw size 0x200 and raw pointer 0x400, RVA 0x1010 gives 0x410, while
// 0x1250 fails. offset is written only on success.
bool PeImage::RvaToOffset(uint32_t rva, uint32_t len, uint32_t& offset) const {
    for (const PeSection& s : m_sections) {
        uint64_t avail = s.virtualSize ? std::min(s.virtualSize, s.rawSize) : s.rawSize;
        if (rva < s.virtualAddress || rva >= s.virtualAddress + avail) continue;
        uint64_t within = rva - s.virtualAddress;
        if (within + len > avail) return false;
        uint64_t off = uint64_t(s.rawPointer) + within;
        if (off + len > m_size) return false;
        offset = static_cast<uint32_t>(off);
        return true;
    }
    return false;
}

uint32_t PeImage::EndOfSectionData() const {
    uint64_t end = m_sizeOfHeaders;
    // Sections without raw data are passed over, as their raw pointer places nothing in the file.
    for (const PeSection& s : m_sections)
        if (s.rawSize) end = std::max<uint64_t>(end, uint64_t(s.rawPointer) + s.rawSize);
    return static_cast<uint32_t>(std::min<uint64_t>(end, m_size));
}

// An image without a resource directory succeeds with an empty list; after a failure the list is
// empty too.
bool PeImage::ReadResources(std::vector<PeResourceEntry>& out) const {
    out.clear();
    uint32_t rva, dirSize;
    if (!GetDataDirectory(kDirResource, rva, dirSize) || rva == 0) return true;
    int si = SectionOfRva(rva);
    if (si < 0) return Fail("the resource directory lies outside every section");
    const PeSection& s = m_sections[si];
    uint64_t avail = s.virtualSize ? std::min(s.virtualSize, s.rawSize) : s.rawSize;
    uint64_t base = uint64_t(s.rawPointer) + (rva - s.virtualAddress);
    uint64_t end = std::min<uint64_t>(uint64_t(s.rawPointer) + avail, m_size);
    if (base >= end) return Fail("the resource directory lies outside the file");
    const uint8_t* root = m_data + base;
    // Offsets inside the tree count from root and are checked against the end of the section's
    // file data, not against the size the directory declares.
    const uint64_t limit = end - base;
    uint32_t visited = 0;

    struct Walker {
        const PeImage& img;
        const uint8_t* root;
        uint64_t limit;
        uint32_t& visited;
        std::vector<PeResourceEntry>& out;

        // With the high bit set, the field is the offset of a 16-bit length followed by that many
        // UTF-16 units; otherwise it is a number that must fit 16 bits.
        bool ReadId(uint32_t field, PeResId& id, bool allowName) {
            if (field & 0x80000000u) {
                if (!allowName) return img.Fail("a resource language is named");
                uint64_t off = field & 0x7FFFFFFFu;
                if (off + 2 > limit) return img.Fail("a resource name lies outside the section");
                uint32_t len = PeRead16(root + off);
                if (len == 0 || off + 2 + 2ull * len > limit) return img.Fail("a resource name is malformed");
                id = PeResId();
                id.name.resize(len);
                for (uint32_t k = 0; k < len; ++k)
                    id.name[k] = static_cast<char16_t>(PeRead16(root + off + 2 + 2 * k));
                return true;
            }
            if (field > 0xFFFF) return img.Fail("a resource identifier is out of range");
            id = PeResId(static_cast<uint16_t>(field));
            return true;
        }

        // Reads one directory: a 16-byte header, then 8 bytes per entry, so 1 named and 2 numbered
        // entries need 40 bytes. cur carries the path down; each level overwrites only its own
        // part, leaving the type and name in place for the siblings below them.
        bool Dir(uint64_t off, int level, PeResourceEntry& cur) {
            if (off + 16 > limit) return img.Fail("a resource directory lies outside the section");
            uint32_t n = uint32_t(PeRead16(root + off + 12)) + PeRead16(root + off + 14);
            if (off + 16 + 8ull * n > limit) return img.Fail("a resource directory lies outside the section");
            visited += n;
            if (visited > kMaxDirectoryEntries) return img.Fail("the resource tree is too large");
            for (uint32_t i = 0; i < n; ++i) {
                const uint8_t* e = root + off + 16 + 8 * i;
                PeResId id;
                if (!ReadId(PeRead32(e), id, level < 2)) return false;
                if (level == 0) cur.type = id;
                else if (level == 1) cur.name = id;
                else cur.lang = id.id;
                uint32_t data = PeRead32(e + 4);
                // The high bit marks a subdirectory. Refusing one at level 2 ends the recursion
                // even when an entry points back to its own directory.
                if (data & 0x80000000u) {
                    if (level == 2) return img.Fail("the resource tree is too deep");
                    if (!Dir(data & 0x7FFFFFFFu, level + 1, cur)) return false;
                    continue;
                }
                if (level != 2) return img.Fail("a resource lies at the wrong level of the tree");
                if (uint64_t(data) + 16 > limit) return img.Fail("a resource data entry lies outside the section");
                PeResourceEntry leaf = cur;
                leaf.dataRva = PeRead32(root + data);
                leaf.size = PeRead32(root + data + 4);
                leaf.codePage = PeRead32(root + data + 8);
                // Unlike the offsets in the tree, dataRva is an image address. An empty resource
                // needs no file bytes, so it passes if its address falls in some section; its
                // fileOffset is then left as it was in cur.
                if (!img.RvaToOffset(leaf.dataRva, leaf.size, leaf.fileOffset) &&
                    !(leaf.size == 0 && img.SectionOfRva(leaf.dataRva) >= 0))
                    return img.Fail("resource data lies outside the file");
                if (out.size() >= kMaxResourceLeaves) return img.Fail("too many resources");
                out.push_back(leaf);
            }
            return true;
        }
    };

    PeResourceEntry cur;
    Walker w{*this, root, limit, visited, out};
    if (!w.Dir(0, 0, cur)) {
        out.clear();
        return false;
    }
    // Sorting pointers brings equal keys together while out keeps the order of the tree. Names are
    // compared exactly here, so two that differ only in case are not duplicates.
    std::vector<const PeResourceEntry*> sorted;
    sorted.reserve(out.size());
    for (const auto& e : out) sorted.push_back(&e);
    auto key = [](const PeResourceEntry* e) {
        return std::make_tuple(e->type.IsName(), e->type.id, e->type.name, e->name.IsName(), e->name.id, e->name.name, e->lang);
    };
    std::sort(sorted.begin(), sorted.end(), [&](auto a, auto b) { return key(a) < key(b); });
    for (size_t i = 1; i < sorted.size(); ++i) {
        if (key(sorted[i - 1]) == key(sorted[i])) {
            out.clear();
            return Fail("a resource appears twice in the tree");
        }
    }
    return true;
}

// Takes the first match in tree order; a negative lang accepts any language. The whole tree is
// read on each call, so damage anywhere in it makes the search fail, and out is left alone when
// nothing is found.
bool PeImage::FindResource(const PeResId& type, const PeResId& name, int lang, PeResourceEntry& out) const {
    std::vector<PeResourceEntry> all;
    if (!ReadResources(all)) return false;
    for (const auto& e : all) {
        if (e.type.Matches(type) && e.name.Matches(name) && (lang < 0 || e.lang == lang)) {
            out = e;
            return true;
        }
    }
    return false;
}

// Adds the data as 16-bit words, folding each carry back in (0xFFFF + 0x0002 = 0x10001 becomes
// 0x0002), and then adds the size.
uint32_t PeImage::ComputeChecksum(const uint8_t* data, size_t size, uint32_t checksumOffset) {
    uint64_t sum = 0;
    size_t i = 0;
    for (; i + 1 < size; i += 2) {
        // The 4 bytes of the checksum field itself are left out, as two words. i takes only even
        // values, so checksumOffset must be even.
        if (i == checksumOffset || i == size_t(checksumOffset) + 2) continue;
        sum += PeRead16(data + i);
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    // An odd last byte counts as a word whose high byte is zero.
    if (i < size) {
        sum += data[i];
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint32_t>(sum + size);
}

} // namespace qv::platform
