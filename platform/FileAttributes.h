#pragma once
// Windows-style attributes and times of host files.
//
// Read-only = no write permission for the owner; hidden = a name starting
// with a dot; directory; archive for every regular file. The creation time
// is the birth time where the file system keeps one, else the last write
// time. Only regular files and folders (symbolic links followed) have
// attributes; other kinds of entries count as missing.

#include <cstdint>
#include <ctime>
#include <string>
#include <sys/stat.h>

namespace qv::platform {

constexpr uint32_t kFileAttributeReadOnly = 0x01;
constexpr uint32_t kFileAttributeHidden = 0x02;
constexpr uint32_t kFileAttributeSystem = 0x04;
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeArchive = 0x20;
constexpr uint32_t kFileAttributeNormal = 0x80;
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

// 100-nanosecond intervals since 1601-01-01 UTC.
using FileTime = uint64_t;

struct FileInfo {
    uint32_t attributes = kInvalidFileAttributes;
    uint64_t size = 0;  // 0 for folders
    FileTime creationTime = 0;
    FileTime lastAccessTime = 0;
    FileTime lastWriteTime = 0;
};

FileTime CurrentFileTime();
FileTime UnixToFileTime(int64_t seconds, int64_t nanoseconds = 0);
// Whole seconds since 1970 (rounded down).
int64_t FileTimeToUnix(FileTime time);
// The local calendar fields of a file time; false when out of range.
bool FileTimeToLocalCalendar(FileTime time, std::tm& out);

// kInvalidFileAttributes when the path does not exist.
uint32_t GetFileAttributes(const std::string& winPath);
// False when the path does not exist.
bool GetFileInfo(const std::string& winPath, FileInfo& info);

// Only the read-only bit has an effect, and the mode is changed only when
// that bit changes: setting it removes every write permission, clearing it
// gives the owner write permission back.
bool SetFileAttributes(const std::string& winPath, uint32_t attributes);

// Sets the times that are given (null leaves one as it is). The host keeps
// no settable creation time, so that one is accepted and ignored.
bool SetFileTimes(const std::string& winPath, const FileTime* creation, const FileTime* lastAccess,
                  const FileTime* lastWrite);
bool SetFileTimes(int fd, const FileTime* creation, const FileTime* lastAccess, const FileTime* lastWrite);

namespace detail {
// Fills info for the entry `name` of the open folder dirFd (AT_FDCWD with a
// whole host path works too). False for missing entries and for entries
// that are neither regular files nor folders.
bool HostEntryInfo(int dirFd, const char* name, const std::string& baseName, FileInfo& info);
} // namespace detail

} // namespace qv::platform
