#pragma once
// Basic file access by Windows-form path. Everything below goes through the
// drive map; a path on an unmapped drive fails with ENOENT.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

struct stat;

namespace qv::platform {

// open(2) on the mapped host path; -1 with errno set on failure. With O_CREAT
// an existing file of another case is opened rather than a second one made.
int OpenFd(const std::string& winPath, int flags, mode_t mode = 0644);

// Files from outside (projects, scripts, settings, archives the user names)
// are read only when they are regular files (links followed). A named pipe,
// a device or a socket is refused before it is opened, so nothing blocks on
// a pipe without a writer or reads a device for ever.
//
// Why the path cannot be read as a file, to follow "it" in a message: empty
// for a regular file; kNoSuchFile only when nothing of that name is there
// (no entry, or a part of the path is no folder), so only then may a caller
// create it; else what is there ("is a folder", "is a named pipe", "is a
// device", "is a socket", "is not a regular file", kLinkToNothing) or why
// it cannot be looked at (a loop of links, a folder that may not be
// searched, a name too long, another error of the system).
inline constexpr char kNoSuchFile[] = "does not exist";
inline constexpr char kLinkToNothing[] = "is a symbolic link to nothing";
std::string NonRegularFileReason(const std::string& winPath);
// Opens a regular file read-only; -1 with errno set otherwise (EISDIR for a
// folder, EINVAL for the other kinds). reason, when given, gets the text of
// NonRegularFileReason, or the system's text when the open itself failed.
int OpenRegularFileForReading(const std::string& winPath, std::string* reason = nullptr);
// The same, with the status of the file opened (its fstat) in `opened`.
int OpenRegularFileForReading(const std::string& winPath, std::string* reason, struct ::stat& opened);

// Whole-file read of a regular file; false when it is not one or cannot be
// opened or read.
bool ReadWholeFile(const std::string& winPath, std::string& bytes);
// The same for a file of at most maxSize bytes: a larger one is refused
// (false, tooLarge set, errno EFBIG) from its size, before a byte is read.
bool ReadWholeFile(const std::string& winPath, std::string& bytes, uint64_t maxSize, bool& tooLarge);

// Writes a temporary file in the target's folder and renames it over the
// target once it is whole, so a failed or killed write leaves an existing
// file whole and a reader sees one whole save or the other. The temporary
// has no name while it is written where the file system allows it
// (O_TMPFILE), so a killed save leaves nothing; elsewhere it is a hidden
// file of a name no user chooses (".NAME.qv-saving-" and random letters,
// within the system's name limit whatever the target's length). A save
// removes nothing but its own temporary, proved by the descriptor it
// holds; two saves of one target at the same time both succeed. The new
// file keeps the mode of the one it replaces (a new one gets 0644).
bool WriteFileAtomic(const std::string& winPath, const std::string& bytes);
// The same for content made in pieces: produce hands each piece to the sink
// it is given (false from the sink: the write failed, stop), and answers
// false to give the write up. The whole content is never held at once.
using ByteSink = std::function<bool(std::string_view piece)>;
bool WriteFileAtomic(const std::string& winPath, const std::function<bool(const ByteSink& sink)>& produce);

// For tests only: the road of a file system without unnamed temporaries,
// and a look at a save's steps (the temporary's host path, empty while it
// has no name): Opened once it exists, Whole once its content is written
// and synced, Named once an unnamed one has its name, just before the
// rename. The seam is the process's; nullptr ends it.
enum class AtomicWriteStep { Opened, Whole, Named };
struct AtomicWriteTestSeam {
    bool refuseUnnamedTemporary = false;
    std::function<void(AtomicWriteStep step, const std::string& temporaryHostPath)> onStep;
};
void SetAtomicWriteTestSeam(const AtomicWriteTestSeam* seam);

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
// The positioned form: reads at offset without moving the descriptor's
// position, so that threads may share one descriptor; less than size only
// where the file ends.
ssize_t ReadFullAt(int fd, void* data, size_t size, uint64_t offset);

} // namespace qv::platform
