/*
 * Builds a folder path from the top down, testing each prefix that ends in a backslash and making
 * those that are missing.
 */
#include "core/CreateDirectoryPath.h"

#include "platform/HostFile.h"
#include "platform/WinPathString.h"

namespace {
const char* const kBlanks = " \t\r\n";

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(kBlanks);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(kBlanks) - b + 1);
}

bool EnsureFolder(const std::string& prefix) {
    using namespace qv::platform;
    if (IsDirectory(prefix)) return true;
    // Someone else may have made it meanwhile.
    return MakeDirectory(prefix) || IsDirectory(prefix);
}
} // namespace

int CreateDirectoryPath(const std::string& pathIn) {
    std::string p = Trim(pathIn);
    // The second trim removes blanks that stood before the trailing backslashes. The backslash
    // added back lets the loop treat the last folder like the others.
    p = Trim(qv::platform::StripTrailingBackslashes(p)) + "\\";
    if (p.size() <= 2) return 0;

    size_t firstActive;
    if (p[1] == ':') {
        firstActive = 3;  // the root's own backslash is index 2
    } else if (p[0] == '\\' && p[1] == '\\') {
        size_t serverEnd = p.find('\\', 2);
        if (serverEnd == std::string::npos) return 0;
        firstActive = serverEnd + 1;
    } else {
        return 0;
    }
    // For "C:\a\b\" the prefixes are "C:\a\" and "C:\a\b\"; for a UNC path the first is
    // "\\server\share\".
    for (size_t i = firstActive; i < p.size(); ++i)
        if (p[i] == '\\' && !EnsureFolder(p.substr(0, i + 1))) return 0;
    return 1;
}
