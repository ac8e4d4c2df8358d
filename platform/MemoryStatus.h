#pragma once
// Physical memory of the host: total and available, each capped by the
// memory limit of the process's cgroup (v2 memory.max, v1
// memory.limit_in_bytes) when one is set.

#include <cstdint>
#include <optional>
#include <string>

namespace qv::platform {

struct MemoryStatus {
    uint64_t total = 0;      // physical memory the process may use
    uint64_t available = 0;  // of that, what is free now
};

class CMemoryStatus {
public:
    // Fills the status; false when nothing could be read.
    static bool Query(MemoryStatus& status);

    // The parts, with the files' roots as arguments so they can be tested.
    // meminfo: text of /proc/meminfo.
    static bool ParseMeminfo(const std::string& meminfo, MemoryStatus& status);
    // Limit and usage of the cgroup named in procSelfCgroup (text of
    // /proc/self/cgroup) under cgroupRoot (normally /sys/fs/cgroup);
    // nothing when no limit is set.
    struct CgroupLimit { uint64_t limit = 0; uint64_t usage = 0; };
    static std::optional<CgroupLimit> ReadCgroupLimit(const std::string& procSelfCgroup,
                                                      const std::string& cgroupRoot);

    // Tests: answer these values instead of the host's (nothing: the host).
    static void SetOverride(std::optional<MemoryStatus> status);
};

} // namespace qv::platform
