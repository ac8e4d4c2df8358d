#include "platform/Trash.h"

#include "platform/StatusCache.h"

#include "platform/HostFile.h"
#include "platform/ShellFolders.h"
#include "platform/WinPath.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::platform {

namespace {

bool MakeFolders(const std::string& host, mode_t mode) {
    struct stat st;
    if (stat(host.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        errno = ENOTDIR;
        return false;
    }
    size_t slash = host.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(host.substr(0, slash), 0700)) return false;
    return mkdir(host.c_str(), mode) == 0 || errno == EEXIST;
}

std::string PercentEncode(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// "name.N.ext" for the N-th try (the name itself for the first).
std::string NumberedName(const std::string& name, int n) {
    if (n == 1) return name;
    size_t dot = name.rfind('.');
    std::string num = "." + std::to_string(n);
    if (dot == std::string::npos || dot == 0) return name + num;
    return name.substr(0, dot) + num + name.substr(dot);
}

// The top of the file system that holds `host` (the last folder upwards on
// the same device).
std::string MountTop(const std::string& host, dev_t dev) {
    std::string top = host;
    for (;;) {
        size_t slash = top.rfind('/');
        if (slash == std::string::npos) return "/";
        std::string up = slash == 0 ? "/" : top.substr(0, slash);
        struct stat st;
        if (lstat(up.c_str(), &st) != 0 || st.st_dev != dev) return top;
        if (up == "/") return up;
        top = up;
    }
}

// The device of the path, or of its nearest existing folder above.
dev_t ExistingAncestorDevice(std::string host) {
    struct stat st;
    while (stat(host.c_str(), &st) != 0) {
        size_t slash = host.rfind('/');
        if (slash == std::string::npos || slash == 0) return stat("/", &st) == 0 ? st.st_dev : 0;
        host.resize(slash);
    }
    return st.st_dev;
}

// Writes the description and moves the item into trash folder `trash`.
bool MoveInto(const std::string& trash, const std::string& host, const std::string& infoPath) {
    std::string files = trash + "/files", info = trash + "/info";
    if (!MakeFolders(files, 0700) || !MakeFolders(info, 0700)) return false;

    std::string name = host.substr(host.rfind('/') + 1);
    char date[32];
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tmv);
    std::string text = "[Trash Info]\nPath=" + PercentEncode(infoPath) + "\nDeletionDate=" + date + "\n";

    for (int n = 1; n < 10000; ++n) {
        std::string base = NumberedName(name, n);
        std::string infoFile = info + "/" + base + ".trashinfo";
        std::string target = files + "/" + base;
        int fd = open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        struct stat st;
        if (lstat(target.c_str(), &st) == 0) {
            // A stray file without description keeps its name.
            close(fd);
            unlink(infoFile.c_str());
            continue;
        }
        bool ok = WriteAll(fd, text.data(), text.size());
        ok = close(fd) == 0 && ok;
        if (ok && rename(host.c_str(), target.c_str()) == 0) {
            status::TreeChanged(host);
            return true;
        }
        int err = errno;
        unlink(infoFile.c_str());
        errno = err;
        return false;
    }
    errno = EEXIST;
    return false;
}

} // namespace

bool MoveToTrash(const std::string& winPath) {
    std::string host;
    if (!WinToHostPathOrNoEntry(winPath, host)) return false;
    struct stat item;
    if (lstat(host.c_str(), &item) != 0) return false;
    if (host == "/") {
        errno = EINVAL;
        return false;
    }

    // The home trash serves every file on its own file system, also when it
    // has to be made first.
    std::string home = XdgDataHostFolder() + "/Trash";
    if (ExistingAncestorDevice(home) == item.st_dev) return MoveInto(home, host, host);

    // Another file system: its own trash folder, with the path relative to
    // its top.
    std::string top = MountTop(host, item.st_dev);
    std::string trash = (top == "/" ? "" : top) + "/.Trash-" + std::to_string(getuid());
    std::string rel = host.substr(top == "/" ? 1 : top.size() + 1);
    return MoveInto(trash, host, rel);
}

} // namespace qv::platform
