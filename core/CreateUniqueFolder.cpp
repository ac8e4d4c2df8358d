#include "core/CreateUniqueFolder.h"

#include "core/CreateDirectoryPath.h"
#include "platform/HostFile.h"

#include <cerrno>
#include <climits>

std::string CreateUniqueFolder(const std::string& parentIn, const std::string& base) {
    std::string parent = parentIn;
    while (!parent.empty() && parent.back() == '\\') parent.pop_back();
    if (parent.empty() || !CreateDirectoryPath(parent)) return {};
    for (int n = 0; n < INT_MAX; ++n) {
        std::string path = parent + "\\" + base + "_" + std::to_string(n);
        errno = 0;
        if (qv::platform::MakeDirectory(path)) return path;
        if (errno != EEXIST) return {};
    }
    return {};
}
