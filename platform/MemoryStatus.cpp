/*
 * Works out how much memory the process may use and how much of that is free. Query answers from
 * the override or a recent reading if it can; otherwise it reads /proc/meminfo, or asks sysinfo
 * when that fails, and then lowers both figures to what the cgroup limit leaves. One mutex guards
 * the override and the cached reading. It is not held while the files are read, so two threads may
 * read at once, and the last to finish sets the cache.
 */
#include "platform/MemoryStatus.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <sys/sysinfo.h>

namespace qv::platform {

namespace {

std::mutex g_overrideLock;
std::optional<MemoryStatus> g_override;
// The last reading and when it was taken: a build asks once per diff, and
// each reading opens four files.
std::optional<MemoryStatus> g_last;
std::chrono::steady_clock::time_point g_lastTaken;
constexpr std::chrono::milliseconds kReadingLasts{100};

// Streams to the end of the file instead of asking its size first, since files under /proc report
// a size of zero.
bool ReadText(const std::string& path, std::string& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream s;
    s << f.rdbuf();
    out = s.str();
    return true;
}

// A number from a cgroup file; "max" and absurd values mean no limit.
std::optional<uint64_t> ReadNumber(const std::string& path) {
    std::string text;
    if (!ReadText(path, text)) return std::nullopt;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (text.empty() || text == "max") return std::nullopt;
    char* end = nullptr;
    // A number too big for 64 bits comes back as the largest value, which the bound of 2^62 in
    // ReadCgroupLimit then drops as no limit.
    unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str()) return std::nullopt;
    return static_cast<uint64_t>(v);
}

} // namespace

// Writes status only on success, and fails only when there is no MemTotal line.
bool CMemoryStatus::ParseMeminfo(const std::string& meminfo, MemoryStatus& status) {
    std::istringstream in(meminfo);
    std::string line;
    uint64_t total = 0, avail = 0, freeKb = 0, buffers = 0, cached = 0;
    bool haveTotal = false, haveAvail = false;
    while (std::getline(in, line)) {
        char key[64];
        unsigned long long kb = 0;
        // The width of 63 leaves room for the terminator in key. "MemTotal: 2048 kB" gives the key
        // MemTotal and kb 2048, hence a total of 2097152 bytes; a line without a number after its
        // colon is skipped.
        if (std::sscanf(line.c_str(), "%63[^:]: %llu", key, &kb) != 2) continue;
        if (!std::strcmp(key, "MemTotal")) { total = kb; haveTotal = true; }
        else if (!std::strcmp(key, "MemAvailable")) { avail = kb; haveAvail = true; }
        else if (!std::strcmp(key, "MemFree")) freeKb = kb;
        else if (!std::strcmp(key, "Buffers")) buffers = kb;
        else if (!std::strcmp(key, "Cached")) cached = kb;
    }
    if (!haveTotal) return false;
    if (!haveAvail) avail = freeKb + buffers + cached;  // kernels before 3.14
    status.total = total * 1024;
    status.available = (avail < total ? avail : total) * 1024;
    return true;
}

// Prefers a v1 memory limit and turns to v2 only when v1 gives none. The v2 path is tried under
// the root itself, then under /unified, where mixed setups mount it.
std::optional<CMemoryStatus::CgroupLimit> CMemoryStatus::ReadCgroupLimit(
    const std::string& procSelfCgroup, const std::string& cgroupRoot) {
    std::istringstream in(procSelfCgroup);
    std::string line, v2Path, v1Path;
    bool haveV2 = false, haveV1 = false;
    while (std::getline(in, line)) {
        // hierarchy-id:controllers:path
        size_t a = line.find(':');
        if (a == std::string::npos) continue;
        size_t b = line.find(':', a + 1);
        if (b == std::string::npos) continue;
        // "4:cpu,memory:/a/b" splits into "4", "cpu,memory" and "/a/b". Only the first two colons
        // count, so the path may hold more of them.
        std::string id = line.substr(0, a), ctl = line.substr(a + 1, b - a - 1), path = line.substr(b + 1);
        if (id == "0" && ctl.empty()) { v2Path = path; haveV2 = true; }
        std::stringstream cs(ctl);
        std::string c;
        while (std::getline(cs, c, ','))
            if (c == "memory") { v1Path = path; haveV1 = true; }
    }
    // Walk from the process's own group up to the root; the tightest limit counts.
    auto walk = [&](const std::string& base, std::string path, const char* limitName,
                    const char* usageName) -> std::optional<CgroupLimit> {
        // For "/a/b" the groups tried are /a/b, /a and the base itself. The usage kept belongs to
        // the group whose limit won, because Query subtracts one from the other; of equal limits
        // the innermost stays.
        std::optional<CgroupLimit> best;
        for (;;) {
            std::string dir = base + (path == "/" ? "" : path);
            auto lim = ReadNumber(dir + "/" + limitName);
            // v1 reports "no limit" as a huge page-rounded number.
            if (lim && *lim < (uint64_t(1) << 62)) {
                auto use = ReadNumber(dir + "/" + usageName);
                CgroupLimit c{*lim, use ? *use : 0};
                if (!best || c.limit < best->limit) best = c;
            }
            if (path.empty() || path == "/") break;
            size_t slash = path.find_last_of('/');
            path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
        }
        return best;
    };
    if (haveV1) {
        if (auto r = walk(cgroupRoot + "/memory", v1Path, "memory.limit_in_bytes", "memory.usage_in_bytes"))
            return r;
    }
    if (haveV2) {
        if (auto r = walk(cgroupRoot, v2Path, "memory.max", "memory.current")) return r;
        if (auto r = walk(cgroupRoot + "/unified", v2Path, "memory.max", "memory.current")) return r;
    }
    return std::nullopt;
}

void CMemoryStatus::SetOverride(std::optional<MemoryStatus> status) {
    std::lock_guard<std::mutex> lock(g_overrideLock);
    g_override = status;
    // Without this, a Query soon after the override ends could still answer from a reading taken
    // before it began.
    g_last.reset();
}

bool CMemoryStatus::Query(MemoryStatus& status) {
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> lock(g_overrideLock);
        if (g_override) {
            status = *g_override;
            return true;
        }
        if (g_last && now - g_lastTaken < kReadingLasts) {
            status = *g_last;
            return true;
        }
    }
    std::string text;
    bool ok = ReadText("/proc/meminfo", text) && ParseMeminfo(text, status);
    if (!ok) {
        struct sysinfo si;
        if (sysinfo(&si) != 0) return false;
        status.total = uint64_t(si.totalram) * si.mem_unit;
        status.available = (uint64_t(si.freeram) + si.bufferram) * si.mem_unit;
    }
    std::string cg;
    if (ReadText("/proc/self/cgroup", cg)) {
        if (auto lim = ReadCgroupLimit(cg, "/sys/fs/cgroup")) {
            if (lim->limit < status.total) status.total = lim->limit;
            // A group may use more than its limit, say 1200 of 1000; the room is then 0, where the
            // unsigned subtraction would wrap to a huge number.
            uint64_t room = lim->limit > lim->usage ? lim->limit - lim->usage : 0;
            if (room < status.available) status.available = room;
        }
    }
    if (status.available > status.total) status.available = status.total;
    std::lock_guard<std::mutex> lock(g_overrideLock);
    // An override may have been set while the files were read. Storing the reading then would undo
    // the reset in SetOverride.
    if (!g_override) {
        g_last = status;
        g_lastTaken = now;
    }
    return true;
}

} // namespace qv::platform
