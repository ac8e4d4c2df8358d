#pragma once
// Basic file access by Windows-form path. Everything below goes through the
// drive map; a path on an unmapped drive fails with ENOENT.

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace qv::platform {

// open(2) on the mapped host path; -1 with errno set on failure. With O_CREAT
// an existing file of another case is opened rather than a second one made.
int OpenFd(const std::string& winPath, int flags, mode_t mode = 0644);

// Files from outside (projects, scripts, settings, archives the user names)
// are read only when they are regular files (links followed). A named pipe,
// a device or a socket is refused before it is opened, so nothing blocks on
// a pipe without a writer or reads a device for ever.
//
// Why the path cannot be read as a file: empty for a regular file, else
// "does not exist", "is a folder", "is a named pipe", "is a device", "is a
// socket" or "is not a regular file".
std::string NonRegularFileReason(const std::string& winPath);
// Opens a regular file read-only; -1 with errno set otherwise (EISDIR for a
// folder, EINVAL for the other kinds). reason, when given, gets the text of
// NonRegularFileReason, or the system's text when the open itself failed.
int OpenRegularFileForReading(const std::string& winPath, std::string* reason = nullptr);

// Whole-file read of a regular file; false when it is not one or cannot be
// opened or read.
bool ReadWholeFile(const std::string& winPath, std::string& bytes);

// Writes a temporary file beside the target and renames it over the target,
// so a failed write leaves an existing file whole.
bool WriteFileAtomic(const std::string& winPath, const std::string& bytes);

bool PathExists(const std::string& winPath);
bool IsDirectory(const std::string& winPath);
// Something that is there and is not a folder; false for an empty path.
bool IsExistingFile(const std::string& winPath);
bool GetFileSize64(const std::string& winPath, uint64_t& size);
bool RemoveFile(const std::string& winPath);
bool RenamePath(const std::string& fromWin, const std::string& toWin);
bool MakeDirectory(const std::string& winPath);
// rmdir(2): only an empty folder goes.
bool RemoveEmptyDirectory(const std::string& winPath);
// Gives toFd the permission bits of fromFd.
bool CopyPermissions(int fromFd, int toFd);
// True when both paths exist and name the same file (links followed).
bool IsSameFile(const std::string& aWin, const std::string& bWin);

// Writes all of the buffer, retrying short writes and EINTR.
bool WriteAll(int fd, const void* data, size_t size);
// Reads up to size bytes, retrying short reads; returns the count or -1.
ssize_t ReadFull(int fd, void* data, size_t size);

} // namespace qv::platform
