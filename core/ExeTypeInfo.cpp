/*
 * Reads the signatures of a mapped file once, in the constructor, and keeps the verdict for the
 * getters. Each check sets the status that holds if the next one fails, so an early return leaves
 * the right result.
 */
#include "core/ExeTypeInfo.h"

CExeTypeInfo::CExeTypeInfo(const std::string& path) : CMappedFileView(path) {
    m_checkStatus = kNotMapped;
    m_newHeaderOffset = -1;
    m_exeType = kNone;
    if (m_status != kReady) return;
    m_checkStatus = kNoMzHeader;
    const uint8_t* v = m_view;
    // 64 bytes cover every header field read below, the last at 0x3F.
    if (m_size < 64 || v[0] != 'M' || v[1] != 'Z') return;
    m_checkStatus = kChecked;
    if ((v[0x18] | (v[0x19] << 8)) < 0x40) {
        m_exeType = kDos;
        return;
    }
    uint32_t off = static_cast<uint32_t>(v[0x3C]) | (static_cast<uint32_t>(v[0x3D]) << 8) |
                   (static_cast<uint32_t>(v[0x3E]) << 16) | (static_cast<uint32_t>(v[0x3F]) << 24);
    // The shortest signature (two bytes) must lie inside the file.
    if (uint64_t(off) + 2 > m_size) return;
    m_newHeaderOffset = static_cast<int32_t>(off);
    const uint8_t* sig = v + off;
    if (sig[0] == 'L' && sig[1] == 'E') m_exeType = kLe;
    else if (sig[0] == 'N' && sig[1] == 'E') m_exeType = kNe;
    else if (sig[0] == 'L' && sig[1] == 'X') m_exeType = kLx;
    // Tested apart from the others because this signature needs four bytes inside the file, not
    // two.
    if (uint64_t(off) + 4 <= m_size && sig[0] == 'P' && sig[1] == 'E' && sig[2] == 0 && sig[3] == 0)
        m_exeType = kPe;
}

std::string CExeTypeInfo::GetTypeName() const {
    switch (m_exeType) {
    case kDos: return "DOS";
    case kNe: return "NE";
    case kLe: return "VXD";
    case kLx: return "LX";
    case kPe: return "PE";
    default: return "Invalid";
    }
}
