/*
 * Cuts and joins path text without asking the file system whether anything exists. GetPathRoot
 * accepts both kinds of slash, while ElidePathFolders splits at backslashes only, so it expects
 * the Windows form. ShortenPathForDisplay is the entry for callers with a signed limit.
 */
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
        // The test for npos comes first because npos + 1 wraps to 0 and would find the separator
        // at the start. For "\\srv\share\x" serverEnd is 5 and shareEnd 11, so the root is
        // "\\srv\share\".
        size_t shareEnd = serverEnd == std::string::npos ? std::string::npos : FindSep(path, serverEnd + 1);
        root = shareEnd == std::string::npos ? path : path.substr(0, shareEnd + 1);
        return;
    }
    size_t first = FindSep(path, 0);
    root = first == std::string::npos ? path : path.substr(0, first + 1);
}

std::string ElidePathFolders(const std::string& path, size_t maxLength) {
    if (path.size() <= maxLength) return path;
    std::string root, rest;
    if (path.compare(0, 2, "\\\\") == 0) {
        const size_t s = path.find('\\', 2);
        if (s == std::string::npos) return path;
        root = path.substr(0, s);
        rest = path.substr(s + 1);
    } else {
        // Takes two characters as the drive and skips the third as its separator: "C:\a\f.txt"
        // splits into "C:" and "a\f.txt".
        root = path.substr(0, 2);
        rest = path.size() > 3 ? path.substr(3) : std::string();
    }
    const size_t last = rest.rfind('\\');
    if (last == std::string::npos) return path;
    const std::string name = rest.substr(last + 1);
    rest.erase(last);
    const std::string shortest = root + "\\...\\" + name;
    // The 5 is the length of "\...\". Once these parts reach the limit, a form that also keeps a
    // folder is longer still and cannot fit.
    if (name.size() + root.size() + 5 >= maxLength) return shortest;
    // Drop the folders nearest the name one by one; the first stays.
    for (size_t cut = rest.rfind('\\'); cut != std::string::npos; cut = rest.rfind('\\')) {
        rest.erase(cut);
        // "C:\aa\bb\cc\f.txt" with a limit of 15 first gives "C:\aa\bb\...\f.txt", 18 characters
        // and too long, then "C:\aa\...\f.txt", which is exactly 15.
        std::string candidate = root + "\\" + rest + "\\...\\" + name;
        if (candidate.size() <= maxLength) return candidate;
    }
    return shortest;
}

std::string ShortenPathForDisplay(const std::string& path, int maxLength) {
    if (maxLength < 0) return path;
    return ElidePathFolders(path, static_cast<size_t>(maxLength));
}
