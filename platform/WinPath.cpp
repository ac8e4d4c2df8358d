#include "platform/WinPath.h"

#include "platform/StatusCache.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::platform {

struct ScopedHostPathCache::Data {
    // Base folder, NUL, the folder's Windows path below the root as spelled:
    // the host folder it resolved to, and whether it exists.
    std::unordered_map<std::string, std::pair<std::string, bool>> folders;
    // Host folder: each upper-cased name with its first spelling in byte order.
    std::unordered_map<std::string, std::unordered_map<std::string, std::string>> listings;
};

namespace {

thread_local ScopedHostPathCache::Data* t_cache = nullptr;

// The drive map in force: a list never changed once published and read
// without a lock by every conversion. A reload that changes it publishes a
// new one; the old ones stay until the process ends (a reader may still
// hold one), a few small lists in a run.
std::mutex g_mapMutex;  // the reloads'
std::atomic<const std::vector<DriveMapping>*> g_map{nullptr};
std::vector<std::unique_ptr<const std::vector<DriveMapping>>>& KeptMaps() {
    static auto* kept = new std::vector<std::unique_ptr<const std::vector<DriveMapping>>>;
    return *kept;
}

std::string TrimBlanks(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::string StripTrailingSlashes(std::string h) {
    while (!h.empty() && h.back() == '/') h.pop_back();
    return h;
}

void LoadLocked() {
    std::vector<DriveMapping> map;
    map.push_back({"Z:", ""});
    if (const char* env = getenv("QUORVANE_DRIVES")) {
        std::string all = env;
        size_t pos = 0;
        while (pos <= all.size()) {
            size_t semi = all.find(';', pos);
            std::string entry = all.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
            pos = semi == std::string::npos ? all.size() + 1 : semi + 1;
            size_t eq = entry.find('=');
            if (eq == std::string::npos) continue;
            std::string key = TrimBlanks(entry.substr(0, eq));
            std::string host = TrimBlanks(entry.substr(eq + 1));
            if (key.empty() || host.empty() || host[0] != '/') continue;
            std::string root;
            if (key.size() <= 2 && isalpha(static_cast<unsigned char>(key[0])) && (key.size() == 1 || key[1] == ':')) {
                root = std::string(1, ToUpperAscii(key[0])) + ":";
            } else if (key.size() > 2 && (key[0] == '\\' || key[0] == '/') && (key[1] == '\\' || key[1] == '/')) {
                std::string k = key;
                std::replace(k.begin(), k.end(), '/', '\\');
                while (k.size() > 2 && k.back() == '\\') k.pop_back();
                root = ToUpperAscii(k);
            } else {
                continue;
            }
            host = StripTrailingSlashes(host);
            auto it = std::find_if(map.begin(), map.end(), [&](const DriveMapping& m) { return m.root == root; });
            if (it != map.end()) it->host = host;
            else map.push_back({root, host});
        }
    }
    const std::vector<DriveMapping>* now = g_map.load(std::memory_order_acquire);
    auto same = [](const DriveMapping& a, const DriveMapping& b) { return a.root == b.root && a.host == b.host; };
    if (now && std::equal(now->begin(), now->end(), map.begin(), map.end(), same)) return;
    auto next = std::make_unique<const std::vector<DriveMapping>>(std::move(map));
    g_map.store(next.get(), std::memory_order_release);
    KeptMaps().push_back(std::move(next));
}

const std::vector<DriveMapping>& Maps() {
    if (const std::vector<DriveMapping>* map = g_map.load(std::memory_order_acquire)) return *map;
    std::lock_guard<std::mutex> lock(g_mapMutex);
    if (!g_map.load(std::memory_order_acquire)) LoadLocked();
    return *g_map.load(std::memory_order_acquire);
}

// Through the build's status cache while one lives.
bool HostExistsNoFollow(const std::string& p) { return status::ExistsNoFollow(p); }

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
    return true;
}

// Calls `visit` with each entry of folder `dir` but "." and "..".
template <typename Visit>
void ListFolder(const std::string& dir, Visit visit) {
    DIR* d = opendir(dir.empty() ? "/" : dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        const char* n = e->d_name;
        if (!strcmp(n, ".") || !strcmp(n, "..")) continue;
        visit(n);
    }
    closedir(d);
}

// The entry of folder `dir` whose name equals `name` ignoring case, first in
// byte order; empty when none.
std::string FindNoCase(const std::string& dir, std::string_view name) {
    if (t_cache) {
        auto it = t_cache->listings.find(dir);
        if (it == t_cache->listings.end()) {
            std::unordered_map<std::string, std::string> names;
            ListFolder(dir, [&names](const char* n) {
                auto [at, added] = names.try_emplace(ToUpperAscii(std::string(n)), n);
                if (!added && strcmp(n, at->second.c_str()) < 0) at->second = n;
            });
            it = t_cache->listings.emplace(dir, std::move(names)).first;
        }
        auto found = it->second.find(ToUpperAscii(std::string(name)));
        return found == it->second.end() ? std::string() : found->second;
    }
    std::string best;
    bool found = false;
    ListFolder(dir, [&](const char* n) {
        if (SameNoCase(n, name) && (!found || strcmp(n, best.c_str()) < 0)) {
            best = n;
            found = true;
        }
    });
    return best;
}

// Resolves the components of rest[from, to) onto `cur`: each as spelled when
// it exists, else its first case-insensitive match; once one matches
// nothing, the rest as written. With lastMissing the last one is known not
// to exist as spelled on top of `cur` (it was just looked at).
void ResolveComponents(std::string& cur, bool& exists, std::string_view rest, size_t from, size_t to,
                       bool lastMissing = false) {
    size_t pos = from;
    while (pos < to) {
        size_t s = rest.find('\\', pos);
        if (s == std::string_view::npos || s > to) s = to;
        const std::string_view comp = rest.substr(pos, s - pos);
        pos = s == to ? to : s + 1;
        if (exists) {
            const size_t at = cur.size();
            cur += '/';
            cur += comp;
            if (!(lastMissing && pos == to) && HostExistsNoFollow(cur)) continue;
            cur.resize(at);
            std::string alt = FindNoCase(cur, comp);
            if (!alt.empty()) {
                cur += '/';
                cur += alt;
                continue;
            }
            exists = false;
        }
        cur += '/';
        cur += comp;
    }
}

// The root and the rest of a normalised path, as SplitWinRoot gives them.
bool SplitRoot(std::string_view n, std::string_view& root, std::string_view& rest) {
    if (n.size() >= 2 && n[0] == '\\' && n[1] == '\\') {
        size_t s1 = n.find('\\', 2);
        if (s1 == std::string_view::npos || s1 == 2) return false;
        size_t s2 = n.find('\\', s1 + 1);
        root = n.substr(0, s2);
        if (root.size() == s1 + 1) return false;
        rest = s2 == std::string_view::npos ? std::string_view() : n.substr(s2 + 1);
        return true;
    }
    if (n.size() >= 2 && isalpha(static_cast<unsigned char>(n[0])) && n[1] == ':') {
        root = n.substr(0, 2);
        rest = n.size() > 3 ? n.substr(3) : std::string_view();
        return true;
    }
    return false;
}

// True when every component of `rest` is a name: none empty (no doubled,
// leading or trailing separator), none "." or "..", no '/'. Such a rest is
// its own normal form.
bool IsCleanRest(std::string_view rest) {
    size_t start = 0;
    for (size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && rest[i] != '\\') {
            if (rest[i] == '/') return false;
            continue;
        }
        const size_t len = i - start;
        if (len == 0) return false;
        if (rest[start] == '.' && (len == 1 || (len == 2 && rest[start + 1] == '.'))) return false;
        start = i + 1;
    }
    return true;
}

// The root and rest of an absolute path that NormalizeWinPath would leave
// as it is but for the drive letter's case (taken care of by the mapping's
// comparison), read in place; false for anything else.
bool SplitNormalForm(std::string_view p, std::string_view& root, std::string_view& rest) {
    if (p.size() >= 2 && isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        root = p.substr(0, 2);
        if (p.size() == 2 || (p.size() == 3 && p[2] == '\\')) {
            rest = {};
            return true;
        }
        if (p[2] != '\\') return false;
        rest = p.substr(3);
        return IsCleanRest(rest);
    }
    if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
        const size_t s1 = p.find('\\', 2);
        if (s1 == std::string_view::npos || s1 == 2) return false;
        const size_t s2 = p.find('\\', s1 + 1);
        if (s2 == s1 + 1) return false;
        root = p.substr(0, s2);
        if (root.find('/') != std::string_view::npos) return false;
        if (s2 == std::string_view::npos) {
            rest = {};
            return true;
        }
        rest = p.substr(s2 + 1);
        return IsCleanRest(rest);
    }
    return false;
}

// The mapping of a root ("c:", "\\server\share"), compared ignoring case.
const DriveMapping* FindMapping(std::string_view root) {
    for (const auto& m : Maps())
        if (SameNoCase(m.root, root)) return &m;
    return nullptr;
}

std::string CurrentWinFolder() {
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) return "Z:\\";
    return HostToWinPath(buf);
}

} // namespace

void ReloadDriveMap() {
    std::lock_guard<std::mutex> lock(g_mapMutex);
    LoadLocked();
}

std::vector<DriveMapping> GetDriveMappings() { return Maps(); }

char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string ToUpperAscii(const std::string& s) {
    std::string r = s;
    for (auto& c : r) c = ToUpperAscii(c);
    return r;
}

std::string ToLowerAscii(const std::string& s) {
    std::string r = s;
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}

bool EqualsNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
    return true;
}

int CompareNoCase(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(ToUpperAscii(a[i]));
        unsigned char y = static_cast<unsigned char>(ToUpperAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool IsAbsoluteWinPath(const std::string& p) {
    if (p.size() >= 3 && isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && (p[2] == '\\' || p[2] == '/'))
        return true;
    return p.size() > 2 && (p[0] == '\\' || p[0] == '/') && (p[1] == '\\' || p[1] == '/');
}

std::string NormalizeWinPath(const std::string& input) {
    std::string_view normalRoot, normalRest;
    if (SplitNormalForm(input, normalRoot, normalRest)) {
        // Already in normal form but perhaps for the drive letter's case or a
        // bare "C:".
        if (input[0] == '\\') return input;
        std::string out = input;
        out[0] = ToUpperAscii(out[0]);
        if (out.size() == 2) out += '\\';
        return out;
    }
    std::string p = input;
    std::replace(p.begin(), p.end(), '/', '\\');
    std::string out;
    std::string_view rest;
    if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
        // \\server\share\rest
        size_t s1 = p.find('\\', 2);
        if (s1 == std::string::npos) return p;
        size_t s2 = p.find('\\', s1 + 1);
        out = p.substr(0, s2);
        if (s2 != std::string::npos) rest = std::string_view(p).substr(s2 + 1);
    } else if (p.size() >= 2 && isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        out = {ToUpperAscii(p[0]), ':'};
        rest = std::string_view(p).substr(2);
    } else {
        std::string cwd = CurrentWinFolder();
        if (!p.empty() && p[0] == '\\') {
            std::string cr, crest;
            SplitWinRoot(cwd, cr, crest);
            return NormalizeWinPath(cr + p);
        }
        return NormalizeWinPath(cwd + "\\" + p);
    }
    // Each part after a backslash; ".." takes the last one off again.
    const size_t rootSize = out.size();
    out.reserve(rootSize + 1 + rest.size());
    size_t pos = 0;
    while (pos <= rest.size()) {
        size_t n = rest.find('\\', pos);
        if (n == std::string_view::npos) n = rest.size();
        const std::string_view c = rest.substr(pos, n - pos);
        pos = n + 1;
        if (c.empty() || c == ".") continue;
        if (c == "..") {
            if (out.size() > rootSize) out.resize(out.rfind('\\'));
            continue;
        }
        out += '\\';
        out += c;
    }
    if (out.size() == rootSize && out[0] != '\\') out += '\\';
    return out;
}

bool SplitWinRoot(const std::string& n, std::string& root, std::string& rest) {
    std::string_view r, t;
    if (!SplitRoot(n, r, t)) return false;
    root.assign(r);
    rest.assign(t);
    return true;
}

bool WinToHostPath(const std::string& winPath, std::string& hostPath) {
    return WinToHostPathLooking(winPath, hostPath, nullptr, nullptr);
}

bool WinToHostPathLooking(const std::string& winPath, std::string& hostPath, SpelledLook look, void* context) {
    if (winPath.empty()) return false;
    // A path already in normal form, the common case, is read in place.
    std::string normalized;
    std::string_view root, rest;
    if (!SplitNormalForm(winPath, root, rest)) {
        normalized = NormalizeWinPath(winPath);
        if (!SplitRoot(normalized, root, rest)) return false;
    }
    const DriveMapping* mapping = FindMapping(root);
    if (!mapping) return false;
    const std::string& base = mapping->host;
    std::string spelled;
    spelled.reserve(base.size() + 1 + rest.size());
    spelled = base;
    if (rest.empty()) {
        hostPath = spelled.empty() ? "/" : std::move(spelled);
        return true;
    }
    spelled += '/';
    const size_t restAt = spelled.size();
    spelled += rest;
    std::replace(spelled.begin() + static_cast<std::ptrdiff_t>(restAt), spelled.end(), '\\', '/');
    // A path that exists as spelled is its own answer: every folder on the
    // way exists as spelled too, so the walk below would take each as it is.
    // One look instead of one for every part.
    if ((look && look(spelled, context)) || HostExistsNoFollow(spelled)) {
        hostPath = std::move(spelled);
        return true;
    }
    std::string cur = base;
    bool exists = true;
    const size_t slash = rest.rfind('\\');
    if (t_cache && slash != std::string_view::npos) {
        // The folder as it resolved before, else resolved now and kept.
        std::string key = base;
        key += '\0';
        key.append(rest.substr(0, slash));
        auto it = t_cache->folders.find(key);
        if (it == t_cache->folders.end()) {
            ResolveComponents(cur, exists, rest, 0, slash);
            t_cache->folders.emplace(std::move(key), std::make_pair(cur, exists));
        } else {
            cur = it->second.first;
            exists = it->second.second;
        }
        // Where the folder resolved as spelled, the name was just looked for.
        const bool asSpelled = spelled.compare(0, restAt + slash, cur) == 0 && cur.size() == restAt + slash;
        ResolveComponents(cur, exists, rest, slash + 1, rest.size(), asSpelled);
    } else if (slash != std::string_view::npos &&
               HostExistsNoFollow(cur = spelled.substr(0, restAt + slash))) {
        // The folder exists as spelled, so each of its parts does: only the
        // name, just found missing as spelled, is looked for in it.
        ResolveComponents(cur, exists, rest, slash + 1, rest.size(), true);
    } else {
        cur = base;
        ResolveComponents(cur, exists, rest, 0, rest.size(), slash == std::string_view::npos);
    }
    hostPath = cur.empty() ? "/" : std::move(cur);
    return true;
}

bool WinToHostPathOrNoEntry(const std::string& winPath, std::string& hostPath) {
    if (WinToHostPath(winPath, hostPath)) return true;
    errno = ENOENT;
    return false;
}

ScopedHostPathCache::ScopedHostPathCache() {
    if (!t_cache) t_cache = m_data = new Data;
}

ScopedHostPathCache::~ScopedHostPathCache() {
    if (!m_data) return;
    t_cache = nullptr;
    delete m_data;
}

std::string HostToWinPath(const std::string& hostIn) {
    std::string h = hostIn;
    if (h.empty() || h[0] != '/') {
        char buf[4096];
        std::string cwd = getcwd(buf, sizeof buf) ? buf : "/";
        h = cwd + "/" + h;
    }
    // Lexical clean-up: fold slashes, resolve "." and "..", in one string.
    std::string clean;
    clean.reserve(h.size());
    size_t pos = 1;
    while (pos <= h.size()) {
        size_t s = h.find('/', pos);
        if (s == std::string::npos) s = h.size();
        const std::string_view c = std::string_view(h).substr(pos, s - pos);
        pos = s + 1;
        if (c.empty() || c == ".") continue;
        if (c == "..") {
            if (!clean.empty()) clean.resize(clean.rfind('/'));
            continue;
        }
        clean += '/';
        clean += c;
    }

    const DriveMapping* best = nullptr;
    for (const auto& m : Maps()) {
        bool match = m.host.empty() ||
                     (clean.compare(0, m.host.size(), m.host) == 0 &&
                      (clean.size() == m.host.size() || clean[m.host.size()] == '/'));
        if (match && (!best || m.host.size() > best->host.size())) best = &m;
    }
    if (clean.size() == best->host.size()) return best->root[0] == '\\' ? best->root : best->root + "\\";
    std::string win = best->root;
    const size_t restAt = win.size();
    win.append(clean, best->host.size());
    std::replace(win.begin() + static_cast<std::ptrdiff_t>(restAt), win.end(), '/', '\\');
    return win;
}

bool IsWindowsSafeName(const std::string& name) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(name.data());
    size_t n = name.size();
    for (size_t i = 0; i < n;) {
        unsigned char c = s[i];
        if (c < 0x20 || strchr("\\:*?\"<>|", c) != nullptr) return false;
        if (c < 0x80) { ++i; continue; }
        int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (!len || i + len > n) return false;
        unsigned cp = c & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

} // namespace qv::platform
