#include "platform/HostFile.h"

#include "platform/StatusCache.h"
#include "platform/WinPath.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <time.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The conversion's look at the path as spelled, done by stat(2) itself:
// what stat finds exists as spelled too. So a file that is there costs one
// look where the conversion and then stat took two.
struct StatLook {
    bool looked = false;
    HostStatus status;
    std::string spelled;  // kept when nothing was found there
};

bool LookByStat(const std::string& spelled, void* context) {
    auto* look = static_cast<StatLook*>(context);
    look->looked = true;
    const int e = errno;
    if (status::Stat(spelled, look->status)) return true;
    look->spelled = spelled;
    errno = e;
    return false;
}

// The host path of winPath and its stat(2), through the build's status
// cache while one lives. False when stat fails, with errno set as it set
// it, or when the drive is not mapped (mapped false, errno ENOENT).
bool StatWin(const std::string& winPath, std::string& host, HostStatus& st, bool& mapped) {
    StatLook look;
    mapped = WinToHostPathLooking(winPath, host, LookByStat, &look);
    if (!mapped) {
        errno = ENOENT;
        return false;
    }
    // What stat said of the spelled path is its answer when that is the
    // path the conversion gave.
    if (look.looked && (look.status.Found() || host == look.spelled)) {
        st = look.status;
        if (!st.Found()) errno = st.error;
        return st.Found();
    }
    return status::Stat(host, st);
}

bool StatWin(const std::string& winPath, HostStatus& st) {
    std::string host;
    bool mapped;
    return StatWin(winPath, host, st, mapped);
}

// stat(2) of the mapped path (through the build's status cache while one
// lives); on failure errno is set and reason, when given, says why.
bool StatPath(const std::string& winPath, std::string& host, HostStatus& st, std::string* reason) {
    bool mapped;
    if (StatWin(winPath, host, st, mapped)) return true;
    if (!mapped) {
        if (reason) *reason = kNoSuchFile;
        errno = ENOENT;
        return false;
    }
    const int e = st.error;
    if (reason) *reason = StatFailureReason(host, e);
    errno = e;
    return false;
}

int OpenHostNow(const std::string& host, int flags, mode_t mode) {
    int fd;
    do {
        fd = open(host.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Runs `act` (true on success, else errno set) on the host path of winPath,
// the conversion's look at the path as spelled being act itself: what it
// succeeds on is there as spelled, and only a path it fails on is looked
// for in another case. When the conversion then gives the spelled path
// after all, act's failure there stands. For calls that make nothing: one
// that makes a name (O_CREAT, mkdir) must first find the name there in
// another case. False, with errno ENOENT, when the drive is not mapped.
template <typename Act>
bool ActOnHost(const std::string& winPath, std::string& host, Act act) {
    struct Look {
        Act* act = nullptr;
        bool looked = false;
        bool done = false;
        int error = 0;
        std::string spelled;  // kept when act failed on it
    } look;
    look.act = &act;
    SpelledLook byAct = [](const std::string& spelled, void* context) {
        auto* l = static_cast<Look*>(context);
        l->looked = true;
        if ((*l->act)(spelled)) return l->done = true;
        l->error = errno;
        l->spelled = spelled;
        return false;
    };
    if (!WinToHostPathLooking(winPath, host, byAct, &look)) {
        errno = ENOENT;
        return false;
    }
    if (look.done) return true;
    if (look.looked && host == look.spelled) {
        errno = look.error;
        return false;
    }
    return act(host);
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
    int fd = OpenHostNow(host, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0);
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
    int fd = -1;
    if (flags & O_CREAT) {
        if (!WinToHostPathOrNoEntry(winPath, host)) return -1;
        fd = OpenHostNow(host, flags, mode);
    } else if (!ActOnHost(winPath, host, [&](const std::string& h) {
                   return (fd = OpenHostNow(h, flags, mode)) >= 0;
               })) {
        return -1;
    }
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

namespace {

// Reads until size bytes are in or the file ends, retrying short reads and
// EINTR; readAt(p, n, done) is one read of the n bytes after done.
template <typename ReadAt>
ssize_t ReadFullWith(void* data, size_t size, ReadAt readAt) {
    char* p = static_cast<char*>(data);
    size_t got = 0;
    while (got < size) {
        ssize_t n = readAt(p + got, size - got, got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

} // namespace

ssize_t ReadFull(int fd, void* data, size_t size) {
    return ReadFullWith(data, size, [fd](char* p, size_t n, size_t) { return read(fd, p, n); });
}

ssize_t ReadFullAt(int fd, void* data, size_t size, uint64_t offset) {
    return ReadFullWith(data, size, [fd, offset](char* p, size_t n, size_t done) {
        return pread(fd, p, n, static_cast<off_t>(offset + done));
    });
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

std::atomic<const AtomicWriteTestSeam*> g_atomicWriteSeam{nullptr};

void AtStep(const AtomicWriteTestSeam* seam, AtomicWriteStep step, const std::string& folder,
            const std::string& name) {
    if (seam && seam->onStep) seam->onStep(step, name.empty() ? std::string() : folder + "/" + name);
}

// The name a temporary is given beside base: a dot, as much of base as fits,
// a mark and twelve random letters, NAME_MAX bytes at most whatever base's
// length, so that a target whose own name fits can always be saved. No
// user chooses such a name, and none is ever taken for ours by its name:
// a save removes only the temporary it holds (see RemoveIfStillOurs).
std::string TemporaryName(const std::string& base) {
    static constexpr char kMark[] = ".qv-saving-";
    static constexpr size_t kRandom = 12;
    static constexpr size_t kKept = NAME_MAX - 1 - (sizeof kMark - 1) - kRandom;
    size_t keep = std::min(base.size(), kKept);
    // Cut between characters, not inside one.
    while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        static std::atomic<uint64_t> counter{0};
        struct timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        bits = (static_cast<uint64_t>(ts.tv_nsec) << 20) ^ static_cast<uint64_t>(ts.tv_sec) ^
               (static_cast<uint64_t>(getpid()) << 40) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
    }
    std::string name = "." + base.substr(0, keep) + kMark;
    static constexpr char kLetters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (size_t i = 0; i < kRandom; ++i) {
        name += kLetters[bits % 36];
        bits /= 36;
    }
    return name;
}

// Removes folder's entry name only while it is still the file fd holds:
// a name that something else took meanwhile stays. errno is kept.
void RemoveIfStillOurs(int dfd, const std::string& name, int fd) {
    const int e = errno;
    struct stat ours, there;
    if (fstat(fd, &ours) == 0 && fstatat(dfd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        there.st_dev == ours.st_dev && there.st_ino == ours.st_ino)
        unlinkat(dfd, name.c_str(), 0);
    errno = e;
}

void CloseKeepingErrno(int fd) {
    const int e = errno;
    close(fd);
    errno = e;
}

// A file without a name in the folder (O_TMPFILE) that can be given one
// through /proc when it is whole; -1 where the file system or the system
// cannot (then a named temporary is made instead).
int OpenUnnamedTemporary(int dfd, std::string& procPath) {
    int fd;
    do {
        fd = openat(dfd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    procPath = "/proc/self/fd/" + std::to_string(fd);
    struct stat viaProc, held;
    if (stat(procPath.c_str(), &viaProc) != 0 || fstat(fd, &held) != 0 || viaProc.st_dev != held.st_dev ||
        viaProc.st_ino != held.st_ino) {
        close(fd);
        return -1;
    }
    return fd;
}

// A new file of a fresh temporary name in the folder, made exclusively.
int OpenNamedTemporary(int dfd, const std::string& base, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = TemporaryName(base);
        const int fd = openat(dfd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST && errno != EINTR) break;
    }
    name.clear();
    return -1;
}

} // namespace

void SetAtomicWriteTestSeam(const AtomicWriteTestSeam* seam) { g_atomicWriteSeam.store(seam); }

bool WriteFileAtomic(const std::string& winPath, const std::string& bytes) {
    return WriteFileAtomic(winPath, [&bytes](const ByteSink& sink) { return sink(bytes); });
}

// The temporary is written in the target's folder and renamed over the
// target once it is whole, so the old file stays whole until that moment
// and a reader sees one save or the other. Where the file system allows it,
// the temporary has no name until it is whole: a save killed before then
// leaves nothing behind. Nothing beside the target is looked at or removed
// but the temporary this save made, by the descriptor it holds; two saves
// of one target never meet.
bool WriteFileAtomic(const std::string& winPath, const std::function<bool(const ByteSink& sink)>& produce) {
    const AtomicWriteTestSeam* seam = g_atomicWriteSeam.load();
    std::string host;
    if (!WinToHostPathOrNoEntry(winPath, host)) return false;
    const size_t slash = host.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
    const std::string base = slash == std::string::npos ? host : host.substr(slash + 1);
    if (base.empty()) {
        errno = EISDIR;
        return false;
    }
    const int dfd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return false;
    std::string procPath, name;
    int fd = seam && seam->refuseUnnamedTemporary ? -1 : OpenUnnamedTemporary(dfd, procPath);
    const bool unnamed = fd >= 0;
    if (!unnamed) fd = OpenNamedTemporary(dfd, base, name);
    if (fd < 0) {
        CloseKeepingErrno(dfd);
        return false;
    }
    AtStep(seam, AtomicWriteStep::Opened, folder, name);
    // Keep the mode of the file being replaced; a new file gets 0644.
    struct stat st;
    fchmod(fd, fstatat(dfd, base.c_str(), &st, 0) == 0 ? (st.st_mode & 07777) : 0644);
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
    if (ok) AtStep(seam, AtomicWriteStep::Whole, folder, name);
    if (ok && unnamed) {
        // Named only now, under a fresh name, and at once renamed.
        ok = false;
        for (int attempt = 0; attempt < 100 && !ok; ++attempt) {
            name = TemporaryName(base);
            ok = linkat(AT_FDCWD, procPath.c_str(), dfd, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
            if (!ok && errno != EEXIST && errno != EINTR) break;
        }
        if (!ok) name.clear();
        if (ok) AtStep(seam, AtomicWriteStep::Named, folder, name);
    }
    ok = ok && renameat(dfd, name.c_str(), dfd, base.c_str()) == 0;
    if (!ok && !name.empty()) RemoveIfStillOurs(dfd, name, fd);
    CloseKeepingErrno(fd);
    CloseKeepingErrno(dfd);
    if (ok) status::Changed(host);
    return ok;
}

bool PathExists(const std::string& winPath) {
    HostStatus st;
    return StatWin(winPath, st);
}

bool IsDirectory(const std::string& winPath) {
    HostStatus st;
    return StatWin(winPath, st) && st.type == S_IFDIR;
}

bool IsExistingFile(const std::string& winPath) {
    HostStatus st;
    return !winPath.empty() && StatWin(winPath, st) && st.type != S_IFDIR;
}

bool GetFileSize64(const std::string& winPath, uint64_t& size) {
    HostStatus st;
    if (!StatWin(winPath, st)) return false;
    size = st.size;
    return true;
}

// Each change below is told to the build's status cache, errno kept.
bool RemoveFile(const std::string& winPath) {
    std::string host;
    const bool ok = ActOnHost(winPath, host, [](const std::string& h) { return unlink(h.c_str()) == 0; });
    const int e = errno;
    if (ok) status::Changed(host);
    errno = e;
    return ok;
}

bool RenamePath(const std::string& fromWin, const std::string& toWin) {
    std::string from, to;
    if (!WinToHostPathOrNoEntry(toWin, to)) return false;
    const bool ok =
        ActOnHost(fromWin, from, [&to](const std::string& h) { return rename(h.c_str(), to.c_str()) == 0; });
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
    const bool ok = ActOnHost(winPath, host, [](const std::string& h) { return rmdir(h.c_str()) == 0; });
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
