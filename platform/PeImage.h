#pragma once
// Read-only view of a PE (32- or 64-bit) executable held in memory: headers,
// section table, data directories and the resource tree. Every offset and
// size is checked against the bytes given; a malformed file fails Parse with
// a message and never reads outside the buffer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qv::platform {

// Resource types used by the program.
constexpr uint16_t kRtIcon = 3;
constexpr uint16_t kRtRcData = 10;
constexpr uint16_t kRtGroupIcon = 14;
constexpr uint16_t kRtVersion = 16;
constexpr uint16_t kRtManifest = 24;

// Data directory slots.
constexpr int kDirExport = 0;
constexpr int kDirImport = 1;
constexpr int kDirResource = 2;
constexpr int kDirSecurity = 4;
constexpr int kDirBaseReloc = 5;
constexpr int kDirDebug = 6;
constexpr int kDirBoundImport = 11;

// UTF-8 <-> UTF-16LE for resource names and version texts. Malformed input
// becomes U+FFFD.
struct PeText {
    static std::string ToUtf8(const std::u16string& s);
    static std::u16string FromUtf8(const std::string& s);
};

// A resource type or name: a 16-bit number or a text.
struct PeResId {
    uint16_t id = 0;
    std::u16string name;  // non-empty for a named identifier

    PeResId() = default;
    PeResId(uint16_t n) : id(n) {}  // NOLINT: numbers convert on purpose
    static PeResId Named(const std::string& utf8) { PeResId r; r.name = PeText::FromUtf8(utf8); return r; }

    bool IsName() const { return !name.empty(); }
    // "#101" for a number, the name in UTF-8 otherwise.
    std::string ToString() const;
    // Names compare without regard to ASCII case, as the loader does.
    bool Matches(const PeResId& other) const;
};

// Directory order: named entries first (by upper-cased name), then numbers.
bool PeResIdLess(const PeResId& a, const PeResId& b);

struct PeSection {
    std::string name;  // up to 8 bytes
    uint32_t virtualSize = 0;
    uint32_t virtualAddress = 0;
    uint32_t rawSize = 0;
    uint32_t rawPointer = 0;
    uint32_t characteristics = 0;
};

constexpr uint32_t kScnCode = 0x00000020;
constexpr uint32_t kScnInitializedData = 0x00000040;
constexpr uint32_t kScnDiscardable = 0x02000000;
constexpr uint32_t kScnExecute = 0x20000000;
constexpr uint32_t kScnRead = 0x40000000;

// One leaf of the resource tree, pointing into the image.
struct PeResourceEntry {
    PeResId type;
    PeResId name;
    uint16_t lang = 0;
    uint32_t codePage = 0;
    uint32_t dataRva = 0;
    uint32_t fileOffset = 0;
    uint32_t size = 0;
};

class PeImage {
public:
    // The buffer must outlive the object.
    bool Parse(const uint8_t* data, size_t size);
    const std::string& Error() const { return m_error; }

    const uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    bool Is64() const { return m_is64; }

    uint32_t PeOffset() const { return m_peOffset; }
    uint32_t OptionalHeaderOffset() const { return m_peOffset + 24; }
    uint32_t SectionTableOffset() const { return m_sectionTable; }
    uint32_t ChecksumOffset() const { return OptionalHeaderOffset() + 64; }
    // Offset of data directory slot i (its RVA word; the size follows).
    uint32_t DataDirectoryOffset(int i) const { return m_dirTable + 8u * static_cast<uint32_t>(i); }

    uint32_t FileAlignment() const { return m_fileAlignment; }
    uint32_t SectionAlignment() const { return m_sectionAlignment; }
    uint32_t SizeOfHeaders() const { return m_sizeOfHeaders; }
    uint32_t SizeOfImage() const { return m_sizeOfImage; }
    uint32_t Checksum() const { return m_checksum; }
    uint32_t EntryPoint() const { return m_entryPoint; }
    uint32_t NumberOfDirectories() const { return m_numDirs; }
    uint32_t SymbolTablePointer() const { return m_symbolTable; }

    // False when the slot is beyond the header's directory count.
    bool GetDataDirectory(int index, uint32_t& rva, uint32_t& size) const;
    const std::vector<PeSection>& Sections() const { return m_sections; }

    // Index of the section whose virtual range holds rva, or -1.
    int SectionOfRva(uint32_t rva) const;
    // File offset of [rva, rva+len) when all of it lies in one section's raw
    // data inside the file.
    bool RvaToOffset(uint32_t rva, uint32_t len, uint32_t& offset) const;
    // End of the last section's raw data (at least the headers' end).
    uint32_t EndOfSectionData() const;

    // The whole resource tree (type, name, language levels). An image without
    // a resource directory gives an empty list. False on a malformed tree.
    bool ReadResources(std::vector<PeResourceEntry>& out) const;
    // The data of one resource: exact language, or the first one when lang
    // is negative.
    bool FindResource(const PeResId& type, const PeResId& name, int lang, PeResourceEntry& out) const;

    // The PE checksum of a whole file, the checksum field counted as zero.
    static uint32_t ComputeChecksum(const uint8_t* data, size_t size, uint32_t checksumOffset);

private:
    bool Fail(const std::string& why) const;

    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    bool m_is64 = false;
    uint32_t m_peOffset = 0;
    uint32_t m_sectionTable = 0;
    uint32_t m_dirTable = 0;
    uint32_t m_numDirs = 0;
    uint32_t m_fileAlignment = 0;
    uint32_t m_sectionAlignment = 0;
    uint32_t m_sizeOfHeaders = 0;
    uint32_t m_sizeOfImage = 0;
    uint32_t m_checksum = 0;
    uint32_t m_entryPoint = 0;
    uint32_t m_symbolTable = 0;
    std::vector<PeSection> m_sections;
    mutable std::string m_error;
};

// Little-endian access used by the PE code.
inline uint16_t PeRead16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t PeRead32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void PeWrite16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); }
inline void PeWrite32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16); p[3] = static_cast<uint8_t>(v >> 24);
}

} // namespace qv::platform
