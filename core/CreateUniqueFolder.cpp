/*
 * Finds a free numbered folder name by trying to create each candidate in turn, with the creating
 * step supplied as a function.
 */
#include "core/CreateUniqueFolder.h"

#include "core/CreateDirectoryPath.h"
#include "platform/HostFile.h"

#include <cerrno>
#include <climits>

std::string CreateUniqueFolder(const std::string& parent, const std::string& base) {
    return CreateUniqueFolder(parent, base, [](const std::string& path) { return qv::platform::MakeDirectory(path); });
}

std::string CreateUniqueFolder(const std::string& parentIn, const std::string& base,
                               const std::function<bool(const std::string& winPath)>& makeDirectory) {
    std::string parent = parentIn;
    while (!parent.empty() && parent.back() == '\\') parent.pop_back();
    // A drive root works too: "C:\" has become "C:", which passes here and gives "C:\base_0".
    if (parent.empty() || !CreateDirectoryPath(parent)) return {};
    for (int n = 0; n < INT_MAX; ++n) {
        std::string path = parent + "\\" + base + "_" + std::to_string(n);
        // A leftover EEXIST would make another failure look like a taken name.
        errno = 0;
        if (makeDirectory(path)) return path;
        if (errno != EEXIST) return {};
    }
    return {};
}
