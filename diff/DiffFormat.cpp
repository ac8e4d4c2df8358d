/*
 * Encodes and decodes the diff format's header and its variable-length code words. The first byte
 * of a code word selects the form: below 0x80 a short add, below 0xA0 an add with a separate
 * count, below 0xC0 a short copy, and above that a copy with chosen widths. The size functions
 * repeat the thresholds of the encoders, so a change to one must be made in the other and in the
 * decoder. A reader gets the length from the first byte, gathers that many bytes and then decodes
 * them.
 */
#include "diff/DiffFormat.h"

#include "diff/DiffEngineFile.h"
#include "diff/DiffWriteWindow.h"
#include "platform/AddressSpace.h"

#include <cstring>

namespace {

inline uint32_t NumberWidth(uint32_t v) {
    if (v < 256) return 1;
    if (v <= 0xFFFF) return 2;
    if (v <= 0xFFFFFF) return 3;
    return 4;
}

// Width 3 is bits 16-23 in one byte, then bits 0-15 in two.
inline uint8_t* PutNumber(uint8_t* p, uint32_t v, uint32_t width) {
    switch (width) {
    case 1: *p++ = static_cast<uint8_t>(v); break;
    case 2: *p++ = static_cast<uint8_t>(v); *p++ = static_cast<uint8_t>(v >> 8); break;
    case 3:
        *p++ = static_cast<uint8_t>(v >> 16);
        *p++ = static_cast<uint8_t>(v);
        *p++ = static_cast<uint8_t>(v >> 8);
        break;
    default:
        *p++ = static_cast<uint8_t>(v);
        *p++ = static_cast<uint8_t>(v >> 8);
        *p++ = static_cast<uint8_t>(v >> 16);
        *p++ = static_cast<uint8_t>(v >> 24);
        break;
    }
    return p;
}

// Must mirror PutNumber, including the mixed order of width 3, where 0x123456 is stored as 12 56
// 34.
inline uint32_t GetNumber(const uint8_t* p, uint32_t width) {
    switch (width) {
    case 1: return p[0];
    case 2: return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    case 3: return uint32_t(p[0]) << 16 | uint32_t(p[1]) | uint32_t(p[2]) << 8;
    default: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
}

void Put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

} // namespace

uint32_t AddCodeSize(uint32_t n) {
    if (n < 128) return 1;
    if (n < 256) return 2;
    if (n <= 0xFFFF) return 3;
    if (n <= 0xFFFFFF) return 4;
    return 5;
}

uint32_t CopyCodeSize(uint32_t offset, uint32_t n) {
    // The short form has five bits for the length and two bytes for the offset, so both limits
    // must hold.
    if (offset <= 0xFFFF && n < 32) return 3;
    return 1 + NumberWidth(offset) + NumberWidth(n);
}

uint32_t EncodeAddCode(uint8_t* buffer, uint32_t n) {
    if (!buffer) return 0;
    if (n < 128) {
        buffer[0] = static_cast<uint8_t>(n);
        return 1;
    }
    // The low bits of the code byte carry the width of the count that follows: 300 becomes 82 2C
    // 01.
    uint32_t w = n < 256 ? 1 : NumberWidth(n);
    buffer[0] = static_cast<uint8_t>(0x80 | w);
    return static_cast<uint32_t>(PutNumber(buffer + 1, n, w) - buffer);
}

uint32_t EncodeCopyCode(uint8_t* buffer, uint32_t offset, uint32_t n) {
    if (!buffer) return 0;
    if (offset <= 0xFFFF && n < 32) {
        buffer[0] = static_cast<uint8_t>(0xA0 | n);
        buffer[1] = static_cast<uint8_t>(offset);
        buffer[2] = static_cast<uint8_t>(offset >> 8);
        return 3;
    }
    uint32_t ow = NumberWidth(offset), lw = NumberWidth(n);
    // Bits 4 and 5 hold the offset width less one, the low four bits the length width. Offset
    // 0x12345 with length 100 has widths 3 and 1 and becomes E1 01 45 23 64.
    buffer[0] = static_cast<uint8_t>(0xC0 | ((ow - 1) << 4) | lw);
    uint8_t* p = PutNumber(buffer + 1, offset, ow);
    p = PutNumber(p, n, lw);
    return static_cast<uint32_t>(p - buffer);
}

uint32_t CodeWordLength(uint8_t b) {
    if (b < 0x80) return 1;
    if (b < 0xA0) return (b & 0x0F) + 1u;
    if (b < 0xC0) return 3;
    // The 2 stands for the code byte and the one taken off the offset width, so 0xE1 gives 2 + 1 +
    // 2 = 5. The length width is not checked here: 0xFF gives 20, and DecodeCodeWord refuses it.
    return ((b >> 4) & 3u) + (b & 0x0Fu) + 2u;
}

// Takes no byte count, so the caller must have the whole code word, as given by CodeWordLength, in
// memory. The end byte 0x00 decodes as an add of length 0. When the result is false, op is left
// untouched.
bool DecodeCodeWord(const uint8_t* p, DiffCodeWord& op) {
    uint8_t b = p[0];
    if (b < 0x80) {
        op.kind = 0;
        op.codeLength = 1;
        op.offset = 0;
        op.length = b & 0x7F;
        return true;
    }
    if (b < 0xA0) {
        uint32_t n = b & 0x0F;
        if (n < 1 || n > 4) return false;
        op.kind = 0;
        op.codeLength = n + 1;
        op.offset = 0;
        op.length = GetNumber(p + 1, n);
        return true;
    }
    if (b < 0xC0) {
        op.kind = 1;
        op.codeLength = 3;
        op.length = b & 0x1F;
        op.offset = uint32_t(p[1]) | uint32_t(p[2]) << 8;
        return true;
    }
    uint32_t k = (b >> 4) & 3u, l = b & 0x0Fu;
    if (l < 1 || l > 4) return false;
    op.kind = 1;
    op.codeLength = k + l + 2;
    op.offset = GetNumber(p + 1, k + 1);
    op.length = GetNumber(p + 2 + k, l);
    return true;
}

DiffHeader::~DiffHeader() {
    if (m_buffer) qv::platform::FreePages(m_buffer, m_bufferSize);
}

// Leaves the read buffer allocated, so that one header object can read again without a new
// allocation.
void DiffHeader::Reset() {
    std::memcpy(m_magic, kDiffMagic, 8);
    m_version = kDiffFormatVersion;
    m_reserved1 = m_reserved2 = 0;
    m_blockSize = 0;
    m_targetSize = 0;
}

void DiffHeader::Encode(uint8_t out[kDiffHeaderSize]) const {
    std::memcpy(out, m_magic, 8);
    Put16(out + 8, m_version);
    Put16(out + 10, m_reserved1);
    Put16(out + 12, m_reserved2);
    Put16(out + 14, m_blockSize);
    for (int i = 0; i < 8; ++i) out[16 + i] = static_cast<uint8_t>(m_targetSize >> (8 * i));
}

bool DiffHeader::Decode(const uint8_t in[kDiffHeaderSize]) {
    Reset();
    std::memcpy(m_magic, in, 8);
    m_version = Get16(in + 8);
    m_reserved1 = Get16(in + 10);
    m_reserved2 = Get16(in + 12);
    m_blockSize = Get16(in + 14);
    m_targetSize = 0;
    for (int i = 0; i < 8; ++i) m_targetSize |= uint64_t(in[16 + i]) << (8 * i);
    // Compared last, so the fields hold what was read even when the magic is wrong; only the magic
    // decides the result.
    return std::memcmp(m_magic, kDiffMagic, 8) == 0;
}

bool DiffHeader::Write(CDiffWriteWindow& writer) const {
    uint8_t bytes[kDiffHeaderSize];
    Encode(bytes);
    // The header goes into the window's memory, and success here does not mean it has reached the
    // file; that takes a flush.
    if (!writer.Seek(0)) return false;
    return writer.Write(bytes, kDiffHeaderSize) == kDiffHeaderSize;
}

int DiffHeader::Read(CDiffEngineFile& file) {
    Reset();
    size_t want = kDiffHeaderSize;
    // An unbuffered file is read in whole sectors, so with 512-byte sectors the 24 bytes become
    // 512.
    if (file.IsUnbuffered()) want = static_cast<size_t>(file.AlignUp(want));
    if (want > m_bufferSize) {
        if (m_buffer) qv::platform::FreePages(m_buffer, m_bufferSize);
        size_t page = qv::platform::PageSize();
        // Rounded up to whole pages: 512 wanted bytes take 4096 where that is the page size. The
        // rounded size is kept because FreePages is given it later.
        size_t size = (want + page - 1) / page * page;
        m_buffer = static_cast<uint8_t*>(qv::platform::AllocatePages(size));
        m_bufferSize = m_buffer ? size : 0;
    }
    if (!m_buffer) return 1;
    uint32_t got = file.Read(m_buffer, static_cast<uint32_t>(want));
    // Only the header itself must arrive, so a file shorter than the rounded request is still
    // accepted.
    if (got < kDiffHeaderSize) return 2;
    return Decode(m_buffer) ? 0 : 3;
}

bool DiffHeader::ReadFromFile(const std::string& path) {
    CDiffEngineFile f;
    if (!f.OpenForSequentialRead(path)) return false;
    return Read(f) == 0;
}
