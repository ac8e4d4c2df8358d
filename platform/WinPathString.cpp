/*
 * Cuts and joins Windows-form path text around its backslashes. Each function works from the
 * string it is given and keeps no state, so calls can come in any order. Splitting goes by the
 * last backslash, and joining builds on the function that strips trailing ones.
 */
#include "platform/WinPathString.h"

namespace qv::platform {

std::string StripTrailingBackslashes(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

std::string StripOneTrailingBackslash(std::string path) {
    if (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

std::string AddTrailingBackslash(std::string path) {
    if (path.empty() || path.back() != '\\') path += '\\';
    return path;
}

std::string WithSingleTrailingBackslash(std::string path) {
    return StripTrailingBackslashes(std::move(path)) + '\\';
}

bool SplitWinPath(const std::string& path, std::string& folder, std::string& name) {
    const size_t bs = path.rfind('\\');
    if (bs == std::string::npos) {
        folder.clear();
        name.clear();
        return false;
    }
    // path is read again after folder is written, so the two must not be the same string.
    folder = path.substr(0, bs);
    name = path.substr(bs + 1);
    return true;
}

std::string WinPathFolder(const std::string& path) {
    const size_t bs = path.rfind('\\');
    return bs == std::string::npos ? std::string() : path.substr(0, bs);
}

std::string WinPathFolderWithBackslash(const std::string& path) {
    const size_t bs = path.rfind('\\');
    return bs == std::string::npos ? std::string() : path.substr(0, bs + 1);
}

std::string WinPathName(const std::string& path) {
    const size_t bs = path.rfind('\\');
    return bs == std::string::npos ? path : path.substr(bs + 1);
}

std::string WinPathExtension(const std::string& path) {
    const size_t bs = path.rfind('\\');
    const size_t start = bs == std::string::npos ? 0 : bs + 1;
    const size_t dot = path.rfind('.');
    // A dot before the last backslash belongs to a folder: in "C:\a.b\c" the dot is at 4 and the
    // name starts at 7, so the result is empty.
    return dot == std::string::npos || dot < start ? std::string() : path.substr(dot);
}

std::string JoinWinPath(const std::string& folder, const std::string& name) {
    return StripTrailingBackslashes(folder) + '\\' + name;
}

} // namespace qv::platform
