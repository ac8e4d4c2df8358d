#pragma once
// The diff file: a 24-byte header ("QUILLANE", version 3, two reserved
// words, block size, 64-bit target size), add and copy code words, and one
// end byte 0x00. Numbers are little-endian.

#include <cstddef>
#include <cstdint>
#include <string>

class CDiffEngineFile;
class CDiffWriteWindow;

constexpr size_t kDiffHeaderSize = 24;
constexpr uint16_t kDiffFormatVersion = 3;
constexpr char kDiffMagic[9] = "QUILLANE";
constexpr uint8_t kDiffEndByte = 0x00;
constexpr uint32_t kMaxCodeWordLength = 9;

class DiffHeader {
public:
    DiffHeader() { Reset(); }
    ~DiffHeader();
    DiffHeader(const DiffHeader&) = delete;
    DiffHeader& operator=(const DiffHeader&) = delete;

    void Reset();
    void SetTargetSize(uint64_t size) { m_targetSize = size; }
    void SetBlockSize(uint32_t n) { m_blockSize = n >= 65536 ? 0 : static_cast<uint16_t>(n); }
    // Moves the writer to position 0 and writes the 24 bytes; false when
    // they were not all accepted.
    bool Write(CDiffWriteWindow& writer) const;
    // Reads the header at the file's position: 0 ok, 1 no buffer, 2 fewer
    // than 24 bytes, 3 wrong magic.
    int Read(CDiffEngineFile& file);
    bool ReadFromFile(const std::string& path);
    // The 24 bytes.
    void Encode(uint8_t out[kDiffHeaderSize]) const;
    // Fills the fields from 24 bytes; false for a wrong magic.
    bool Decode(const uint8_t in[kDiffHeaderSize]);

    uint16_t GetVersion() const { return m_version; }
    uint16_t GetReserved1() const { return m_reserved1; }
    uint16_t GetReserved2() const { return m_reserved2; }
    uint16_t GetBlockSize() const { return m_blockSize; }
    uint64_t GetTargetSize64() const { return m_targetSize; }
    uint32_t GetTargetSize() const {
        return (m_targetSize >> 32) ? 0xFFFFFFFFu : static_cast<uint32_t>(m_targetSize);
    }

private:
    char m_magic[8];
    uint16_t m_version = kDiffFormatVersion;
    uint16_t m_reserved1 = 0;
    uint16_t m_reserved2 = 0;
    uint16_t m_blockSize = 0;
    uint64_t m_targetSize = 0;
    uint8_t* m_buffer = nullptr;
    size_t m_bufferSize = 0;
};

// A decoded code word.
struct DiffCodeWord {
    int kind = 0;           // 0 add, 1 copy
    uint32_t codeLength = 0;
    uint32_t offset = 0;    // copy: source offset
    uint32_t length = 0;    // bytes produced
};

uint32_t AddCodeSize(uint32_t n);
uint32_t CopyCodeSize(uint32_t offset, uint32_t n);
uint32_t EncodeAddCode(uint8_t* buffer, uint32_t n);
uint32_t EncodeCopyCode(uint8_t* buffer, uint32_t offset, uint32_t n);
// Bytes of the code word that starts with this byte (may exceed 9).
uint32_t CodeWordLength(uint8_t first);
// Decodes a whole code word; false when it cannot be decoded.
bool DecodeCodeWord(const uint8_t* bytes, DiffCodeWord& op);
