#pragma once
// Free and total space of the file system that holds a path.

#include <cstdint>
#include <string>

namespace qv::platform {

struct DiskSpace {
    uint64_t freeToCaller = 0;  // what an unprivileged caller may still use
    uint64_t totalBytes = 0;
    uint64_t totalFree = 0;
};

// False when the path does not exist.
bool GetDiskFreeSpace(const std::string& winPath, DiskSpace& space);

} // namespace qv::platform
