/*
 * Turns one statvfs answer for the mapped host path into byte counts, and leaves the caller's
 * struct untouched on failure.
 */
#include "platform/DiskSpace.h"

#include "platform/WinPath.h"

#include <cerrno>
#include <sys/statvfs.h>

namespace qv::platform {

bool GetDiskFreeSpace(const std::string& winPath, DiskSpace& space) {
    std::string host;
    if (!WinToHostPathOrNoEntry(winPath, host)) return false;
    struct statvfs v;
    if (statvfs(host.c_str(), &v) != 0) return false;
    // Block counts are in f_frsize units; f_bsize stands in when that is zero.
    uint64_t unit = v.f_frsize ? v.f_frsize : v.f_bsize;
    space.freeToCaller = static_cast<uint64_t>(v.f_bavail) * unit;
    space.totalBytes = static_cast<uint64_t>(v.f_blocks) * unit;
    space.totalFree = static_cast<uint64_t>(v.f_bfree) * unit;
    return true;
}

} // namespace qv::platform
