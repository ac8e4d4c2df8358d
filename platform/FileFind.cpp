#include "platform/FileFind.h"

#include "platform/Services.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace qv::platform {

namespace {

enum TokenKind { kLiteral, kStar, kDosStar, kDosQm, kDosDot };

struct Token {
    TokenKind kind;
    char c;
};

// The search's own translation of a mask: '?' becomes the DOS question
// mark, '*' before '.' the DOS star, '.' before a wildcard or at the end
// the DOS dot.
std::vector<Token> Translate(const std::string& mask) {
    std::vector<Token> t;
    for (size_t i = 0; i < mask.size(); ++i) {
        char c = mask[i];
        char next = i + 1 < mask.size() ? mask[i + 1] : '\0';
        if (c == '?') t.push_back({kDosQm, 0});
        else if (c == '*') t.push_back({next == '.' ? kDosStar : kStar, 0});
        else if (c == '.' && (next == '?' || next == '*' || next == '\0')) t.push_back({kDosDot, 0});
        else t.push_back({kLiteral, ToUpperAscii(c)});
    }
    return t;
}

std::string EscapeForMessage(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : s) {
        if (c < 0x20 || c >= 0x80) {
            r += "\\x";
            r += hex[c >> 4];
            r += hex[c & 15];
        } else {
            r += static_cast<char>(c);
        }
    }
    return r;
}

} // namespace

bool MatchFileMask(const std::string& nameIn, const std::string& mask) {
    if (mask == "*" || mask == "*.*") return true;
    std::vector<Token> t = Translate(mask);
    std::string name = ToUpperAscii(nameIn);
    const size_t n = name.size();
    size_t lastDot = name.find_last_of('.');

    // reach[j]: the tokens so far can match name[0, j).
    std::vector<char> reach(n + 1, 0), next(n + 1, 0);
    reach[0] = 1;
    for (const Token& tok : t) {
        std::fill(next.begin(), next.end(), 0);
        for (size_t j = 0; j <= n; ++j) {
            if (!reach[j]) continue;
            switch (tok.kind) {
            case kLiteral:
                if (j < n && name[j] == tok.c) next[j + 1] = 1;
                break;
            case kStar:
                for (size_t k = j; k <= n; ++k) next[k] = 1;
                break;
            case kDosStar: {
                // Up to, not past, the last dot of the name.
                size_t end = (lastDot != std::string::npos && lastDot >= j) ? lastDot : n;
                for (size_t k = j; k <= end; ++k) next[k] = 1;
                break;
            }
            case kDosQm:
                if (j == n || name[j] == '.') next[j] = 1;
                else next[j + 1] = 1;
                break;
            case kDosDot:
                if (j == n) next[j] = 1;
                else if (name[j] == '.') next[j + 1] = 1;
                break;
            }
        }
        reach.swap(next);
    }
    return reach[n] != 0;
}

bool ListingOrderLess(const std::string& a, const std::string& b) {
    int c = CompareNoCase(a, b);
    if (c != 0) return c < 0;
    return a < b;
}

std::string ChosenFileProblem(const std::string& hostPath) {
    const size_t slash = hostPath.rfind('/');
    const std::string name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
    // A backslash in the name would make its Windows form another file.
    if (!IsWindowsSafeName(name))
        return "\"" + EscapeForMessage(hostPath) +
               "\" is left out of the files chosen: a Windows path cannot hold its name";
    const std::string win = HostToWinPath(hostPath);
    if (win.size() >= kMaxPathLength)
        return "\"" + EscapeForMessage(win) + "\" is left out of the files chosen: its path has " +
               std::to_string(win.size()) + " characters, " + std::to_string(kMaxPathLength - 1) +
               " at most are allowed";
    return {};
}

namespace {

// Calls take(dirFd, hostName, name) for each entry of folderWin whose name
// matches mask and that a Windows path can reach (the others are left out
// with a warning). False when the folder cannot be read.
template <typename Take>
bool ListFolder(const std::string& folderWin, const std::string& mask, Take take) {
    std::string host;
    if (!WinToHostPathOrNoEntry(folderWin, host)) return false;
    DIR* d = opendir(host.c_str());
    if (!d) return false;
    int fd = dirfd(d);
    std::string prefix = host == "/" ? "/" : host + "/";
    // The whole path of an entry must stay under the path limit, or no
    // file function could reach what the listing gave.
    std::string fullFolder = NormalizeWinPath(folderWin);
    fullFolder = WithSingleTrailingBackslash(fullFolder.empty() ? folderWin : fullFolder);
    while (dirent* e = readdir(d)) {
        const char* n = e->d_name;
        if (!strcmp(n, ".") || !strcmp(n, "..")) continue;
        std::string name = n;
        if (!MatchFileMask(name, mask)) continue;
        if (!IsWindowsSafeName(name)) {
            Warn("\"" + EscapeForMessage(prefix + name) +
                 "\" is left out of the folder listing: a Windows path cannot hold its name");
            continue;
        }
        if (fullFolder.size() + name.size() >= kMaxPathLength) {
            Warn("\"" + EscapeForMessage(fullFolder + name) + "\" is left out of the folder listing: its path has " +
                 std::to_string(fullFolder.size() + name.size()) + " characters, " +
                 std::to_string(kMaxPathLength - 1) + " at most are allowed");
            continue;
        }
        take(fd, e, std::move(name));
    }
    closedir(d);
    return true;
}

} // namespace

bool FindFiles(const std::string& folderWin, const std::string& mask, std::vector<FindData>& out) {
    out.clear();
    const bool listed = ListFolder(folderWin, mask, [&](int fd, const dirent* e, std::string&& name) {
        FindData fdata;
        if (!detail::HostEntryInfo(fd, e->d_name, name, fdata)) return;
        fdata.name = std::move(name);
        out.push_back(std::move(fdata));
    });
    std::sort(out.begin(), out.end(), [](const FindData& a, const FindData& b) { return ListingOrderLess(a.name, b.name); });
    return listed;
}

bool FindFileNames(const std::string& folderWin, const std::string& mask, std::vector<std::string>& names) {
    names.clear();
    const bool listed = ListFolder(folderWin, mask, [&](int fd, const dirent* e, std::string&& name) {
        // The kind the folder tells is enough but for links and the unknown.
        if (e->d_type != DT_REG) {
            struct stat st;
            if ((e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) || fstatat(fd, e->d_name, &st, 0) != 0 ||
                !S_ISREG(st.st_mode))
                return;
        }
        names.push_back(std::move(name));
    });
    std::sort(names.begin(), names.end(), ListingOrderLess);
    return listed;
}

bool FindFiles(const std::string& patternWin, std::vector<FindData>& out) {
    out.clear();
    std::string p = patternWin;
    std::replace(p.begin(), p.end(), '/', '\\');
    if (p.find('\\') == std::string::npos) return false;
    return FindFiles(WinPathFolderWithBackslash(p), WinPathName(p), out);
}

} // namespace qv::platform
