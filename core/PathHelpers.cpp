#include "core/PathHelpers.h"

namespace {
bool IsSep(char c) { return c == '\\' || c == '/'; }

size_t FindSep(const std::string& s, size_t from) {
    for (size_t i = from; i < s.size(); ++i)
        if (IsSep(s[i])) return i;
    return std::string::npos;
}
} // namespace

void GetPathRoot(const std::string& path, std::string& root) {
    root.clear();
    if (path.empty()) return;
    size_t dbl = std::string::npos;
    for (size_t i = 0; i + 1 < path.size(); ++i)
        if (IsSep(path[i]) && IsSep(path[i + 1])) {
            dbl = i;
            break;
        }
    if (dbl != std::string::npos) {
        size_t serverEnd = FindSep(path, dbl + 2);
        size_t shareEnd = serverEnd == std::string::npos ? std::string::npos : FindSep(path, serverEnd + 1);
        root = shareEnd == std::string::npos ? path : path.substr(0, shareEnd + 1);
        return;
    }
    size_t first = FindSep(path, 0);
    root = first == std::string::npos ? path : path.substr(0, first + 1);
}

std::string ShortenPathForDisplay(const std::string& path, int maxLength) {
    if (maxLength < 0 || path.size() <= static_cast<size_t>(maxLength)) return path;
    const size_t max = static_cast<size_t>(maxLength);
    std::string root, rest;
    if (path.compare(0, 2, "\\\\") == 0) {
        std::string p = path.substr(2);
        size_t s = p.find('\\');
        if (s == std::string::npos) return path;
        root = "\\\\" + p.substr(0, s);
        rest = p.substr(s + 1);
    } else {
        root = path.substr(0, 2);
        rest = path.size() > 3 ? path.substr(3) : std::string();
    }
    size_t last = rest.rfind('\\');
    if (last == std::string::npos) return path;
    std::string name = rest.substr(last + 1);
    rest.erase(last);
    const std::string shortest = root + "\\...\\" + name;
    if (name.size() + root.size() + 5 >= max) return shortest;
    for (;;) {
        size_t cut = rest.rfind('\\');
        if (cut == std::string::npos) {
            std::string candidate = root + "\\" + rest + "\\...\\" + name;
            return candidate.size() <= max ? candidate : shortest;
        }
        rest.erase(cut);
        std::string candidate = root + "\\" + rest + "\\...\\" + name;
        if (candidate.size() <= max) return candidate;
    }
}
