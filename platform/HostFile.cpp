#include "platform/HostFile.h"

#include "platform/StatusCache.h"
#include "platform/WinPath.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qv::platform {

namespace {

// Empty for a regular file; errnoOut is what the refusal sets.
std::string KindReason(mode_t mode, int& errnoOut) {
    errnoOut = EINVAL;
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) {
        errnoOut = EISDIR;
        return "is a folder";
    }
    if (S_ISFIFO(mode)) return "is a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
    if (S_ISSOCK(mode)) return "is a socket";
    return "is not a regular file";
}

// Why stat(2) of the host path failed with e, as NonRegularFileReason says it.
std::string StatFailureReason(const std::string& host, int e) {
    switch (e) {
    case ENOENT: {
        // The last name is there but leads nowhere: a link to nothing is
        // something, and writing to its name would replace the link.
        struct stat st;
        if (!host.empty() && lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return kLinkToNothing;
        return kNoSuchFile;
    }
    case ENOTDIR:
        return kNoSuchFile;
    case ELOOP:
        return "is a loop of symbolic links";
    case EACCES:
        return "lies in a folder that cannot be searched (permission denied)";
    case ENAMETOOLONG:
        return "has a name too long for this system";
    default:
        return std::string("cannot be examined (") + std::strerror(e) + ")";
    }
}

// stat(2) of the mapped path (through the build's status cache while one
// lives); on failure errno is set and reason, when given, says why.
bool StatPath(const std::string& winPath, std::string& host, HostStatus& st, std::string* reason) {
    if (!WinToHostPathOrNoEntry(winPath, host)) {
        if (reason) *reason = kNoSuchFile;
        errno = ENOENT;
        return false;
    }
    if (status::Stat(host, st)) return true;
    const int e = st.error;
    if (reason) *reason = StatFailureReason(host, e);
    errno = e;
    return false;
}
} // namespace

std::string NonRegularFileReason(const std::string& winPath) {
    std::string host, why;
    HostStatus st;
    if (!StatPath(winPath, host, st, &why)) return why;
    int unused;
    return KindReason(st.type, unused);
}

int OpenRegularFileForReading(const std::string& winPath, std::string* reason) {
    struct stat st;
    return OpenRegularFileForReading(winPath, reason, st);
}

int OpenRegularFileForReading(const std::string& winPath, std::string* reason, struct stat& st) {
    std::string host;
    HostStatus known;
    if (!StatPath(winPath, host, known, reason)) return -1;
    int refusal = 0;
    std::string why = KindReason(known.type, refusal);
    if (!why.empty()) {
        if (reason) *reason = why;
        errno = refusal;
        return -1;
    }
    // Not blocking even when the path was swapped for a pipe since the check;
    // the descriptor's own kind decides.
    int fd = OpenFd(winPath, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int e = errno;
        if (reason) *reason = std::strerror(e);
        errno = e;
        return -1;
    }
    if (fstat(fd, &st) != 0 || !(why = KindReason(st.st_mode, refusal)).empty()) {
        close(fd);
        if (reason) *reason = why.empty() ? "cannot be read" : why;
        errno = why.empty() ? EIO : refusal;
        return -1;
    }
    // O_NONBLOCK is the only status flag it was opened with.
    fcntl(fd, F_SETFL, 0);
    if (reason) reason->clear();
    return fd;
}

int OpenFd(const std::string& winPath, int flags, mode_t mode) {
    std::string host;
    if (!WinToHostPathOrNoEntry(winPath, host)) return -1;
    int fd;
    do {
        fd = open(host.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    // Its size and its very existence may change with every write now.
    if (fd >= 0 && (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND))) {
        const int e = errno;
        status::OpenForWriting(host);
        errno = e;
    }
    return fd;
}

bool WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

ssize_t ReadFull(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, p + got, size - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

bool ReadWholeFile(const std::string& winPath, std::string& bytes) {
    bool tooLarge = false;
    return ReadWholeFile(winPath, bytes, UINT64_MAX, tooLarge);
}

bool ReadWholeFile(const std::string& winPath, std::string& bytes, uint64_t maxSize, bool& tooLarge) {
    tooLarge = false;
    bytes.clear();
    int fd = OpenRegularFileForReading(winPath);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
        if (static_cast<uint64_t>(st.st_size) > maxSize) {
            close(fd);
            tooLarge = true;
            errno = EFBIG;
            return false;
        }
        bytes.reserve(static_cast<size_t>(st.st_size));
    }
    bool ok = true;
    char buf[65536];
    for (;;) {
        ssize_t n = ReadFull(fd, buf, sizeof buf);
        if (n < 0) { ok = false; break; }
        // A file that grew since its size was taken is still held to it.
        if (static_cast<uint64_t>(n) > maxSize - bytes.size()) {
            tooLarge = true;
            ok = false;
            break;
        }
        bytes.append(buf, static_cast<size_t>(n));
        if (static_cast<size_t>(n) < sizeof buf) break;
    }
    close(fd);
    if (!ok) {
        bytes.clear();
        bytes.shrink_to_fit();
        if (tooLarge) errno = EFBIG;
    }
    return ok;
}

namespace {

constexpr char kTempInfix[] = ".tmp-";
constexpr size_t kTempSuffixLength = 6;  // mkstemp's XXXXXX

bool IsTempSuffix(std::string_view s) {
    if (s.size() != kTempSuffixLength) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

// Removes NAME.tmp-XXXXXX files beside host that a killed save left: only
// regular files of this user (never followed through a link) whose
// descriptor nobody holds locked, which is what a save in progress does.
// keep is the name being written now.
void RemoveLeftoverTemporaries(const std::string& host, const std::string& keep) {
    const size_t slash = host.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
    const std::string prefix = host.substr(slash == std::string::npos ? 0 : slash + 1) + kTempInfix;
    const std::string keepName = keep.substr(keep.rfind('/') + 1);
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    const int dfd = dirfd(d);
    while (dirent* e = readdir(d)) {
        const std::string_view name = e->d_name;
        if (name.size() != prefix.size() + kTempSuffixLength || name.compare(0, prefix.size(), prefix) != 0 ||
            !IsTempSuffix(name.substr(prefix.size())) || name == keepName)
            continue;
        int fd = openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st, again;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(dfd, e->d_name, &again, AT_SYMLINK_NOFOLLOW) == 0 &&
            again.st_dev == st.st_dev && again.st_ino == st.st_ino)
            unlinkat(dfd, e->d_name, 0);
        close(fd);
    }
    closedir(d);
}

} // namespace

bool WriteFileAtomic(const std::string& winPath, const std::string& bytes) {
    return WriteFileAtomic(winPath, [&bytes](const ByteSink& sink) { return sink(bytes); });
}

bool WriteFileAtomic(const std::string& winPath, const std::function<bool(const ByteSink& sink)>& produce) {
    std::string host;
    if (!WinToHostPathOrNoEntry(winPath, host)) return false;
    std::string tmpl = host + ".tmp-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // Held locked while it is written, so that a save of the same target at
    // the same time does not take it for a leftover.
    flock(fd, LOCK_EX | LOCK_NB);
    RemoveLeftoverTemporaries(host, std::string(name.data()));
    // Keep the mode of the file being replaced; a new file gets 0644.
    struct stat st;
    fchmod(fd, stat(host.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    // Small pieces are gathered into larger writes.
    std::string buffer;
    constexpr size_t kChunk = 1 << 20;
    bool written = true;
    const ByteSink sink = [&](std::string_view piece) {
        if (!written) return false;
        if (buffer.size() + piece.size() > kChunk) {
            written = WriteAll(fd, buffer.data(), buffer.size());
            buffer.clear();
            if (written && piece.size() > kChunk) return written = WriteAll(fd, piece.data(), piece.size());
        }
        if (written) buffer.append(piece);
        return written;
    };
    bool ok = produce(sink) && written && WriteAll(fd, buffer.data(), buffer.size()) && fsync(fd) == 0;
    // Renamed while still locked: another save of the target never takes
    // the finished file for a leftover between its close and its rename.
    ok = ok && rename(name.data(), host.c_str()) == 0;
    if (!ok) unlink(name.data());
    close(fd);
    status::Changed(host);
    return ok;
}

bool PathExists(const std::string& winPath) {
    std::string host;
    HostStatus st;
    return WinToHostPathOrNoEntry(winPath, host) && status::Stat(host, st);
}

bool IsDirectory(const std::string& winPath) {
    std::string host;
    HostStatus st;
    return WinToHostPathOrNoEntry(winPath, host) && status::Stat(host, st) && st.type == S_IFDIR;
}

bool IsExistingFile(const std::string& winPath) {
    std::string host;
    HostStatus st;
    return !winPath.empty() && WinToHostPathOrNoEntry(winPath, host) && status::Stat(host, st) && st.type != S_IFDIR;
}

bool GetFileSize64(const std::string& winPath, uint64_t& size) {
    std::string host;
    HostStatus st;
    if (!WinToHostPathOrNoEntry(winPath, host) || !status::Stat(host, st)) return false;
    size = st.size;
    return true;
}

// Each change below is told to the build's status cache, errno kept.
bool RemoveFile(const std::string& winPath) {
    std::string host;
    if (!WinToHostPathOrNoEntry(winPath, host)) return false;
    const bool ok = unlink(host.c_str()) == 0;
    const int e = errno;
    if (ok) status::Changed(host);
    errno = e;
    return ok;
}

bool RenamePath(const std::string& fromWin, const std::string& toWin) {
    std::string from, to;
    if (!WinToHostPathOrNoEntry(fromWin, from) || !WinToHostPathOrNoEntry(toWin, to)) return false;
    const bool ok = rename(from.c_str(), to.c_str()) == 0;
    const int e = errno;
    if (ok) status::Renamed(from, to);
    errno = e;
    return ok;
}

bool MakeDirectory(const std::string& winPath) {
    std::string host;
    if (!WinToHostPathOrNoEntry(winPath, host)) return false;
    const bool ok = mkdir(host.c_str(), 0755) == 0;
    const int e = errno;
    if (ok) status::Changed(host);
    errno = e;
    return ok;
}

bool RemoveEmptyDirectory(const std::string& winPath) {
    std::string host;
    if (!WinToHostPathOrNoEntry(winPath, host)) return false;
    const bool ok = rmdir(host.c_str()) == 0;
    const int e = errno;
    if (ok) status::TreeChanged(host);
    errno = e;
    return ok;
}

bool CopyPermissions(int fromFd, int toFd) {
    struct stat st;
    return fstat(fromFd, &st) == 0 && fchmod(toFd, st.st_mode & 0777) == 0;
}

bool IsSameFile(const std::string& aWin, const std::string& bWin) {
    std::string a, b;
    struct stat sa, sb;
    return WinToHostPathOrNoEntry(aWin, a) && WinToHostPathOrNoEntry(bWin, b) && stat(a.c_str(), &sa) == 0 &&
           stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace qv::platform
