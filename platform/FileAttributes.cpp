/*
 * Translates between host file status and Windows attributes and 100-nanosecond times. Queries by
 * path map the path first, then fill a FileInfo through detail::HostEntryInfo, which also serves
 * callers that hold an open folder. Setters map the path the same way and end in chmod, utimensat
 * or futimens. No state is kept between calls.
 */
#include "platform/FileAttributes.h"

#include "platform/WinPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::platform {

namespace {

// Seconds from 1601-01-01 to 1970-01-01: Unix time 0 is tick 116444736000000000.
constexpr int64_t kUnixEpochInFileTimeSeconds = 11644473600LL;
constexpr int64_t kTicksPerSecond = 10000000LL;

// The root "/" gives an empty name, which AttributesFromMode accepts and doesn't mark hidden.
std::string BaseName(const std::string& host) {
    size_t s = host.find_last_of('/');
    return s == std::string::npos ? host : host.substr(s + 1);
}

uint32_t AttributesFromMode(mode_t mode, const std::string& baseName) {
    uint32_t a = 0;
    if (S_ISDIR(mode)) a |= kFileAttributeDirectory;
    if (S_ISREG(mode)) a |= kFileAttributeArchive;
    if (!(mode & S_IWUSR)) a |= kFileAttributeReadOnly;
    if (!baseName.empty() && baseName[0] == '.') a |= kFileAttributeHidden;
    return a;
}

// For ticks below 2^63 the remainder is never negative, so tv_nsec stays valid even before 1970: 5
// ticks give tv_sec -11644473600 and tv_nsec 500.
void ToTimespec(FileTime t, timespec& ts) {
    int64_t ticks = static_cast<int64_t>(t);
    int64_t sec = ticks / kTicksPerSecond - kUnixEpochInFileTimeSeconds;
    ts.tv_sec = static_cast<time_t>(sec);
    ts.tv_nsec = static_cast<long>((ticks % kTicksPerSecond) * 100);
}

} // namespace

FileTime UnixToFileTime(int64_t seconds, int64_t nanoseconds) {
    int64_t ticks = (seconds + kUnixEpochInFileTimeSeconds) * kTicksPerSecond + nanoseconds / 100;
    // A moment before 1601 has no unsigned tick value and becomes 0.
    return ticks < 0 ? 0 : static_cast<FileTime>(ticks);
}

int64_t FileTimeToUnix(FileTime time) {
    // Dividing before the epoch is subtracted makes times before 1970 round down: one tick before
    // 1970 gives -1, not 0.
    return static_cast<int64_t>(time / kTicksPerSecond) - kUnixEpochInFileTimeSeconds;
}

FileTime CurrentFileTime() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return UnixToFileTime(ts.tv_sec, ts.tv_nsec);
}

bool FileTimeToLocalCalendar(FileTime time, std::tm& out) {
    // Windows keeps file times below 2^63 ticks.
    if (time >= (1ULL << 63)) return false;
    time_t t = static_cast<time_t>(FileTimeToUnix(time));
    return localtime_r(&t, &out) != nullptr;
}

namespace detail {

bool HostEntryInfo(int dirFd, const char* name, const std::string& baseName, FileInfo& info) {
    struct statx sx;
    // Without AT_SYMLINK_NOFOLLOW a link reports its target's kind, size and times, while the
    // hidden bit still comes from the baseName passed in.
    if (statx(dirFd, name, AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        mode_t mode = sx.stx_mode;
        if (!S_ISREG(mode) && !S_ISDIR(mode)) return false;
        info.attributes = AttributesFromMode(mode, baseName);
        info.size = S_ISREG(mode) ? sx.stx_size : 0;
        info.lastWriteTime = UnixToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
        info.lastAccessTime = UnixToFileTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
        // statx can succeed without a birth time; only the returned mask tells whether stx_btime
        // was filled.
        info.creationTime = (sx.stx_mask & STATX_BTIME)
                                ? UnixToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                                : info.lastWriteTime;
        return true;
    }
    // Only a system without statx goes on to fstatat, which has no birth time to offer; any other
    // error is final.
    if (errno != ENOSYS) return false;
    struct stat st;
    if (fstatat(dirFd, name, &st, 0) != 0) return false;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
    info.attributes = AttributesFromMode(st.st_mode, baseName);
    info.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    info.lastWriteTime = UnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    info.lastAccessTime = UnixToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    info.creationTime = info.lastWriteTime;
    return true;
}

} // namespace detail

bool GetFileInfo(const std::string& winPath, FileInfo& info) {
    std::string host;
    if (!WinToHostPathOrNoEntry(winPath, host)) return false;
    FileInfo got;
    if (!detail::HostEntryInfo(AT_FDCWD, host.c_str(), BaseName(host), got)) return false;
    info = got;
    return true;
}

uint32_t GetFileAttributes(const std::string& winPath) {
    FileInfo info;
    return GetFileInfo(winPath, info) ? info.attributes : kInvalidFileAttributes;
}

bool SetFileAttributes(const std::string& winPath, uint32_t attributes) {
    std::string host;
    if (!WinToHostPathOrNoEntry(winPath, host)) return false;
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return false;
    bool isReadOnly = !(st.st_mode & S_IWUSR);
    bool wantReadOnly = (attributes & kFileAttributeReadOnly) != 0;
    if (isReadOnly == wantReadOnly) return true;
    // Keeps the set-id and sticky bits along with the permissions, since chmod replaces them all.
    mode_t mode = st.st_mode & 07777;
    // Not a round trip: 0664 made read-only is 0444, and clearing the bit then gives 0644, without
    // the group's write permission.
    mode = wantReadOnly ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
    return chmod(host.c_str(), mode) == 0;
}

namespace {
// A null path selects fd; otherwise fd is unused and the path is taken relative to dirFd.
bool Times(int dirFd, const char* path, int fd, const FileTime* lastAccess, const FileTime* lastWrite) {
    timespec ts[2];
    ts[0].tv_sec = ts[1].tv_sec = 0;
    // UTIME_OMIT makes the host leave a time alone, so a null argument needs no earlier read of
    // the old value.
    ts[0].tv_nsec = ts[1].tv_nsec = UTIME_OMIT;
    if (lastAccess) ToTimespec(*lastAccess, ts[0]);
    if (lastWrite) ToTimespec(*lastWrite, ts[1]);
    if (!lastAccess && !lastWrite) return true;
    return path ? utimensat(dirFd, path, ts, 0) == 0 : futimens(fd, ts) == 0;
}
} // namespace

bool SetFileTimes(const std::string& winPath, const FileTime*, const FileTime* lastAccess,
                  const FileTime* lastWrite) {
    std::string host;
    if (!WinToHostPathOrNoEntry(winPath, host)) return false;
    // With both times null, Times succeeds without touching the host, so this check is what makes
    // a missing path fail.
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return false;
    return Times(AT_FDCWD, host.c_str(), -1, lastAccess, lastWrite);
}

bool SetFileTimes(int fd, const FileTime*, const FileTime* lastAccess, const FileTime* lastWrite) {
    return Times(AT_FDCWD, nullptr, fd, lastAccess, lastWrite);
}

} // namespace qv::platform
