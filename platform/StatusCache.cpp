#include "platform/StatusCache.h"

#include "platform/WinPath.h"

#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <string_view>
#include <memory>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qv::platform {

namespace {

struct Entry {
    uint64_t epoch = 0;          // the cache's life it belongs to
    bool writing = false;        // opened for writing: never kept
    bool linkKnown = false;      // lstat's answer is kept
    bool linkExists = false;
    bool statKnown = false;      // stat's answer is kept
    HostStatus stat;
};

// A path with its hash, worked out once for the shard and the lookup in it.
struct HashedPath {
    explicit HashedPath(const std::string& p) : path(p), hash(std::hash<std::string_view>()(p)) {}
    std::string_view path;
    size_t hash;
};

struct PathHash {
    using is_transparent = void;
    size_t operator()(std::string_view p) const { return std::hash<std::string_view>()(p); }
    size_t operator()(const HashedPath& p) const { return p.hash; }
};

struct PathEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
    bool operator()(const HashedPath& a, std::string_view b) const { return a.path == b; }
    bool operator()(std::string_view a, const HashedPath& b) const { return a == b.path; }
};

using EntryMap = std::unordered_map<std::string, Entry, PathHash, PathEqual>;

// The entries are spread over shards by the path's hash, so that the
// workers seldom wait for one another. A shard's version counts its
// changes: a reader that stats a path outside the lock keeps the answer
// only when no change came in the meantime.
struct Shard {
    std::mutex mutex;
    uint64_t version = 0;
    EntryMap entries;
};

constexpr size_t kShards = 64;

// One cache for the process, never freed: a reader that saw it installed
// may still be inside while the build that installed it ends. Its entries
// carry the epoch of the install that made them; others are not answers.
struct Cache {
    Shard shards[kShards];
    // The host folders left uncached (no trailing '/'), read by every
    // lookup without a lock: a list is never changed once published, a
    // longer one replaces it, and the lists stay until the process ends (a
    // few small ones a build) so that a reader never holds a freed one.
    std::atomic<const std::vector<std::string>*> uncached{nullptr};
    std::mutex uncachedMutex;  // the writers'
    std::vector<std::unique_ptr<const std::vector<std::string>>> lists;
};

Cache& TheCache() {
    static Cache* cache = new Cache;
    return *cache;
}

std::mutex g_installMutex;
bool g_installed = false;                 // under g_installMutex
std::atomic<uint64_t> g_epoch{0};         // the installed cache's epoch, 0 without one
std::atomic<int> g_programs{0};           // the size of g_programPids
std::mutex g_programMutex;
std::unordered_set<pid_t> g_programPids;  // started under a cache, not yet ended
std::atomic<bool> g_keeping{true};        // SetKeeping

// The hash's high bits pick the shard, its low ones the bucket in it.
Shard& ShardOf(const HashedPath& host) { return TheCache().shards[(host.hash >> 40) % kShards]; }

// The entry of `host` in its shard, made when there is none (under the
// shard's lock).
Entry& EntryOf(Shard& s, const HashedPath& host) {
    auto it = s.entries.find(host);
    if (it == s.entries.end()) it = s.entries.emplace(std::string(host.path), Entry()).first;
    return it->second;
}

bool Below(const std::string& path, const std::string& folder) {
    if (folder.empty()) return true;  // the root
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || path[folder.size()] == '/');
}

bool IsUncached(const std::string& host) {
    Cache& c = TheCache();
    const std::vector<std::string>* list = c.uncached.load(std::memory_order_acquire);
    if (!list) return false;
    for (const auto& folder : *list)
        if (Below(host, folder)) return true;
    return false;
}

// The epoch to keep answers under, 0 when nothing is kept now.
uint64_t KeepingEpoch() {
    const uint64_t epoch = g_epoch.load(std::memory_order_acquire);
    if (epoch == 0 || g_programs.load(std::memory_order_acquire) > 0 || !g_keeping.load(std::memory_order_acquire))
        return 0;
    return epoch;
}

// Every entry that `drop` selects forgotten, in every shard; entries of
// paths open for writing keep that mark.
template <typename Drop>
void ForgetWhere(Drop drop) {
    for (Shard& s : TheCache().shards) {
        std::lock_guard<std::mutex> lock(s.mutex);
        ++s.version;
        for (auto it = s.entries.begin(); it != s.entries.end();) {
            if (drop(it->first, it->second)) {
                if (it->second.writing) {
                    Entry& e = it->second;
                    e.linkKnown = e.statKnown = false;
                    ++it;
                } else {
                    it = s.entries.erase(it);
                }
            } else {
                ++it;
            }
        }
    }
}

void ForgetAll() {
    ForgetWhere([](const std::string&, const Entry&) { return true; });
}

HostStatus StatNow(const std::string& host) {
    struct stat st;
    HostStatus r;
    if (stat(host.empty() ? "/" : host.c_str(), &st) != 0) {
        r.error = errno;
    } else {
        r.type = st.st_mode & S_IFMT;
        r.size = static_cast<uint64_t>(st.st_size);
    }
    return r;
}

bool LstatNow(const std::string& host) {
    struct stat st;
    return lstat(host.empty() ? "/" : host.c_str(), &st) == 0;
}

} // namespace

ScopedStatusCache::ScopedStatusCache() {
    std::lock_guard<std::mutex> lock(g_installMutex);
    if (g_installed) return;
    g_installed = m_owner = true;
    // Epochs only grow, so what an earlier cache's straggler stores later is
    // never taken for an answer of this one.
    static uint64_t s_next = 0;
    g_epoch.store(++s_next, std::memory_order_release);
}

ScopedStatusCache::~ScopedStatusCache() {
    if (!m_owner) return;
    std::lock_guard<std::mutex> lock(g_installMutex);
    g_epoch.store(0, std::memory_order_release);
    for (Shard& s : TheCache().shards) {
        std::lock_guard<std::mutex> shardLock(s.mutex);
        ++s.version;
        EntryMap().swap(s.entries);
    }
    Cache& c = TheCache();
    std::lock_guard<std::mutex> uncachedLock(c.uncachedMutex);
    c.uncached.store(nullptr, std::memory_order_release);
    g_installed = false;
}

void ScopedStatusCache::SetKeeping(bool on) { g_keeping.store(on, std::memory_order_release); }

bool ScopedStatusCache::Active() { return g_epoch.load(std::memory_order_acquire) != 0; }

void ScopedStatusCache::LeaveUncached(const std::string& winFolder) {
    if (!Active() || winFolder.empty()) return;
    std::string host;
    if (!WinToHostPath(winFolder, host)) return;
    while (!host.empty() && host.back() == '/') host.pop_back();
    {
        Cache& c = TheCache();
        std::lock_guard<std::mutex> lock(c.uncachedMutex);
        const std::vector<std::string>* now = c.uncached.load(std::memory_order_acquire);
        auto next = std::make_unique<std::vector<std::string>>(now ? *now : std::vector<std::string>());
        for (const auto& folder : *next)
            if (folder == host) return;
        next->push_back(host);
        c.uncached.store(next.get(), std::memory_order_release);
        c.lists.push_back(std::move(next));
    }
    ForgetWhere([&host](const std::string& path, const Entry&) { return Below(path, host); });
}

namespace status {

namespace {

// The kept entry of `host` through `fill` (which reads the disk and sets
// the entry's answer); `known` says whether the entry already has it.
template <typename Known, typename Fill>
void Answer(const std::string& host, Known known, Fill fill) {
    const uint64_t epoch = KeepingEpoch();
    if (epoch == 0 || IsUncached(host)) {
        Entry fresh;
        fill(fresh);
        known(fresh);
        return;
    }
    const HashedPath key(host);
    Shard& s = ShardOf(key);
    uint64_t version;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.entries.find(key);
        if (it != s.entries.end() && it->second.epoch == epoch && !it->second.writing && known(it->second)) return;
        version = s.version;
    }
    Entry fresh;
    fill(fresh);
    known(fresh);
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.version != version || g_epoch.load(std::memory_order_acquire) != epoch) return;
    Entry& e = EntryOf(s, key);
    if (e.epoch != epoch) {
        e = Entry();
        e.epoch = epoch;
    }
    if (e.writing) return;
    if (fresh.statKnown) {
        e.statKnown = true;
        e.stat = fresh.stat;
    }
    if (fresh.linkKnown) {
        e.linkKnown = true;
        e.linkExists = fresh.linkExists;
    }
}

} // namespace

bool Stat(const std::string& host, HostStatus& out) {
    Answer(
        host,
        [&out](const Entry& e) {
            if (!e.statKnown) return false;
            out = e.stat;
            return true;
        },
        [&host](Entry& e) {
            e.statKnown = true;
            e.stat = StatNow(host);
        });
    if (!out.Found()) errno = out.error;
    return out.Found();
}

bool ExistsNoFollow(const std::string& host) {
    bool exists = false;
    Answer(
        host,
        [&exists](const Entry& e) {
            if (e.linkKnown) {
                exists = e.linkExists;
                return true;
            }
            // What stat found exists without following too.
            if (e.statKnown && e.stat.Found()) {
                exists = true;
                return true;
            }
            return false;
        },
        [&host](Entry& e) {
            e.linkKnown = true;
            e.linkExists = LstatNow(host);
        });
    return exists;
}

void Changed(const std::string& host) {
    if (!ScopedStatusCache::Active()) return;
    const HashedPath key(host);
    Shard& s = ShardOf(key);
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.version;
    auto it = s.entries.find(key);
    if (it == s.entries.end()) return;
    if (it->second.writing) it->second.linkKnown = it->second.statKnown = false;
    else s.entries.erase(it);
}

void TreeChanged(const std::string& host) {
    if (!ScopedStatusCache::Active()) return;
    ForgetWhere([&host](const std::string& path, const Entry&) { return Below(path, host); });
}

void Renamed(const std::string& host, const std::string& to) {
    if (!ScopedStatusCache::Active()) return;
    // A file open for writing goes on being written under its new name.
    const int savedErrno = errno;
    // What comes from a folder left uncached may still be written.
    bool writing = IsUncached(host) && !IsUncached(to);
    bool folder = true;
    {
        const HashedPath key(host);
        Shard& s = ShardOf(key);
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.entries.find(key);
        if (it != s.entries.end()) {
            writing = writing || it->second.writing;
            if (it->second.statKnown && it->second.stat.Found()) folder = it->second.stat.type == S_IFDIR;
        }
    }
    // Not known: what now lies at the new name says. A file's rename, the
    // common case, must not walk every entry.
    if (folder) {
        struct stat st;
        folder = lstat(to.empty() ? "/" : to.c_str(), &st) != 0 || S_ISDIR(st.st_mode);
    }
    if (folder) {
        // Whatever lies below either name is gone or somewhere else now;
        // files open for writing below the old name are written below the
        // new one.
        std::vector<std::string> moved;
        ForgetWhere([&](const std::string& path, const Entry& e) {
            const bool below = Below(path, host);
            if (below && e.writing && path.size() > host.size()) moved.push_back(to + path.substr(host.size()));
            return below || Below(path, to);
        });
        for (const auto& path : moved) OpenForWriting(path);
    } else {
        Changed(host);
        Changed(to);
    }
    if (writing) OpenForWriting(to);
    errno = savedErrno;
}

void OpenForWriting(const std::string& host) {
    const uint64_t epoch = g_epoch.load(std::memory_order_acquire);
    // Nothing is kept in a folder left uncached: no mark needed there (a
    // rename out of one marks its new name, see Renamed).
    if (epoch == 0 || IsUncached(host)) return;
    const HashedPath key(host);
    Shard& s = ShardOf(key);
    std::lock_guard<std::mutex> lock(s.mutex);
    ++s.version;
    Entry& e = EntryOf(s, key);
    e = Entry();
    e.epoch = epoch;
    e.writing = true;
}

void ProgramStarted(pid_t pid) {
    if (!ScopedStatusCache::Active()) return;
    {
        std::lock_guard<std::mutex> lock(g_programMutex);
        if (!g_programPids.insert(pid).second) return;
        g_programs.store(static_cast<int>(g_programPids.size()), std::memory_order_release);
    }
    ForgetAll();
}

void ProgramEnded(pid_t pid) {
    {
        std::lock_guard<std::mutex> lock(g_programMutex);
        if (g_programPids.erase(pid) == 0) return;
        g_programs.store(static_cast<int>(g_programPids.size()), std::memory_order_release);
    }
    // What it wrote is on the disk now: nothing kept from before holds.
    if (ScopedStatusCache::Active()) ForgetAll();
}

} // namespace status

} // namespace qv::platform
