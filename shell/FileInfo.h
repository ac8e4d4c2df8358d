#pragma once
// What the file Details window shows of one file: its name and folder, its
// size, attributes, times and version numbers, as texts. Times are local,
// written in the C locale.

#include <cstdint>
#include <string>

struct FileInfoTexts {
    std::string name;
    std::string folder;
    std::string size;        // "1,234 bytes"
    std::string attributes;  // the letters of R H S A that are set, blank-separated
    std::string created;
    std::string modified;
    std::string accessed;
    std::string fileVersion;
    std::string productVersion;
};

inline constexpr const char* kFileInfoTimeFormat = "%A, %B %d, %Y - %H:%M:%S";

// False, the texts untouched, for an empty path or a missing file.
bool ReadFileInfoTexts(const std::string& winPath, FileInfoTexts& out);
// A file time (seconds since 1970) in the window's format; empty when it
// cannot be written.
std::string FormatFileInfoTime(int64_t seconds);
