#pragma once
// The status of host paths, read once per build.
//
// A build looks at the same paths many times over: every conversion of a
// Windows path checks that the path exists as spelled, and the build then
// asks whether it exists, whether it is a folder, how large it is, before it
// opens it. While a ScopedStatusCache lives, these answers are read from the
// disk once and kept: whether a host path exists as spelled (lstat), and what
// stat(2) says of it (its error, its kind, its size).
//
// What the build itself changes it hears of: every write, create, rename and
// delete through platform forgets or updates the entries it touches, and a
// path opened for writing through platform is never kept again while the
// cache lives (its size changes with every write). Folders that the build
// writes by other means (the archive library, its own streams) are named with
// LeaveUncached and never kept. While a program started through platform
// during the build may run, nothing is kept, and everything is forgotten
// when it ends. Outside a build nothing is kept: the windows and tools see
// the disk as it is.
//
// Thread-safe: the build's workers read and change it beside its own thread.

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace qv::platform {

class ScopedStatusCache {
public:
    // Installs the process's cache; an inner one while another lives adds
    // nothing (the outermost decides when the cache ends).
    ScopedStatusCache();
    ~ScopedStatusCache();
    ScopedStatusCache(const ScopedStatusCache&) = delete;
    ScopedStatusCache& operator=(const ScopedStatusCache&) = delete;

    // True while a cache is installed.
    static bool Active();
    // The Windows folder and everything below it is never kept while this
    // cache lives (what was kept of it is forgotten). Nothing without a cache.
    static void LeaveUncached(const std::string& winFolder);
    // Off: nothing is kept and every answer comes from the disk (to compare
    // a build with a cache and one without).
    static void SetKeeping(bool on);

private:
    bool m_owner = false;
};

// stat(2) of a host path as far as the callers of platform need it.
struct HostStatus {
    int error = 0;       // 0, or the errno stat(2) failed with
    mode_t type = 0;     // st_mode & S_IFMT when found
    uint64_t size = 0;   // st_size when found
    bool Found() const { return error == 0; }
};

namespace status {

// stat(2) of `host` ("" is the root), through the cache while one lives.
// False when stat fails, with errno set as stat set it.
bool Stat(const std::string& host, HostStatus& out);
// Whether `host` exists as spelled, a final symbolic link not followed.
bool ExistsNoFollow(const std::string& host);

// What platform tells the cache (each does nothing without a cache):
// the entry of `host` changed (written, created, removed as a file).
void Changed(const std::string& host);
// `host` and everything below it changed (a folder removed or renamed).
void TreeChanged(const std::string& host);
// `host` was renamed to `to`: both forgotten, a folder with its contents.
void Renamed(const std::string& host, const std::string& to);
// `host` is open for writing: never kept again while the cache lives.
void OpenForWriting(const std::string& host);
// A program started or ended. One started while a cache lives is the
// build's own: nothing is kept until it ends (it may write anything), even
// in the next build; others are no more the build's concern than any
// other program on the machine.
void ProgramStarted(pid_t pid);
void ProgramEnded(pid_t pid);

} // namespace status

} // namespace qv::platform
