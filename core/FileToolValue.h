#pragma once
// The values and texts of the file tool dialog: a file's CRC-32, its MD5
// digest or its file version, and the dialog's texts in each mode.

#include <cstdint>
#include <optional>
#include <string>

enum class FileToolMode : int32_t { Crc = 0, Md5 = 1, Version = 2 };

struct FileToolTexts {
    const char* caption;
    const char* valueLabel;
    const char* copyTip;
    const char* helpTopic;
};

inline constexpr const char* kFileToolBrowseTip = "Browse for a file";
inline constexpr const char* kFileToolNoVersion = "The selected file does not contain version information.";

FileToolTexts GetFileToolTexts(FileToolMode mode);

// CRC-32 of the whole file (zlib's, over 64-bit sizes); nothing when the
// file cannot be opened or read.
std::optional<uint32_t> FileCrc32(const std::string& winPath);

// The text the dialog shows: CRC-32 in decimal, MD5 in lower-case hex, the
// version or the no-version sentence. A file that cannot be read gives an
// empty text in CRC and MD5 mode.
std::string ComputeFileToolValue(FileToolMode mode, const std::string& winPath);
