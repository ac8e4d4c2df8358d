#pragma once
// The file status record and the helpers that fill it.

#include "platform/FileAttributes.h"

#include <cstdint>
#include <string>

struct CFileStatus {
    int32_t m_ctime = 0;   // creation
    int32_t m_mtime = 0;   // last write
    int32_t m_atime = 0;   // last access
    uint64_t m_size = 0;
    uint8_t m_attribute = 0;
    std::string m_szFullName;  // at most 259 characters
};

// A file time as 32-bit seconds since 1970, through local calendar fields
// with the day, month and year clamped to 1..31, 1..12 and 1900..2037; the
// current time when a conversion fails.
int32_t FileTimeToTime32(qv::platform::FileTime time);
int32_t CurrentTime32();

// Fills status for an existing file or folder; false when it is missing
// (the full name then holds the path, or nothing when the path could not
// be made absolute).
bool GetFileStatus(const std::string& path, CFileStatus& status);

// The absolute form of a path in the letter case the volume keeps (the
// host's volumes keep case, so the case given). False when the result does
// not fit 259 characters (buffer then holds the path cut there) or its
// volume does not exist.
bool GetFullPathWithVolumeCase(std::string& buffer, const std::string& path);
