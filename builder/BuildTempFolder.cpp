#include "builder/BuildTempFolder.h"

#include "platform/TempFiles.h"
#include "platform/WinPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace {

int LockFd(int fd, int operation) {
    int rc;
    do rc = flock(fd, operation);
    while (rc != 0 && errno == EINTR);
    return rc;
}

// The area's lock, held while the area is looked over and a folder made.
class AreaLock {
public:
    explicit AreaLock(const std::string& host) : m_fd(open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (m_fd >= 0 && LockFd(m_fd, LOCK_EX) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~AreaLock() {
        if (m_fd >= 0) close(m_fd);  // closing lets the lock go
    }
    AreaLock(const AreaLock&) = delete;
    AreaLock& operator=(const AreaLock&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

// The folders of ended builds in the area, each opened and locked.
std::vector<std::pair<std::string, int>> LockEndedBuilds(int areaFd) {
    std::vector<std::pair<std::string, int>> ended;
    const int listFd = dup(areaFd);
    if (listFd < 0) return ended;
    DIR* d = fdopendir(listFd);
    if (!d) {
        close(listFd);
        return ended;
    }
    const uid_t me = geteuid();
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (!CBuildTempFolder::IsBuildFolderName(name)) continue;
        // A link of that name is no build's folder.
        const int fd = openat(areaFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st;
        if (fstat(fd, &st) != 0 || st.st_uid != me || LockFd(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            continue;
        }
        ended.emplace_back(name, fd);
    }
    closedir(d);
    return ended;
}

} // namespace

bool CBuildTempFolder::IsBuildFolderName(const std::string& name) {
    const size_t prefix = std::strlen(kPrefix);
    if (name.size() != prefix + 6 || name.compare(0, prefix, kPrefix) != 0) return false;
    for (size_t i = prefix; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

bool CBuildTempFolder::Create(const std::string& areaWin) {
    Release();
    m_removed.clear();
    std::string areaHost;
    if (!qv::platform::WinToHostPath(areaWin, areaHost)) return false;

    std::vector<std::pair<std::string, int>> ended;
    {
        AreaLock area(areaHost);
        if (area.Fd() >= 0) ended = LockEndedBuilds(area.Fd());
        std::string path;
        if (qv::platform::CreateTempFolder(areaWin, kPrefix, path)) {
            std::string host;
            const int fd = qv::platform::WinToHostPath(path, host)
                               ? open(host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                               : -1;
            if (fd >= 0 && LockFd(fd, LOCK_EX | LOCK_NB) == 0) {
                m_fd = fd;
            } else if (fd >= 0) {
                // A file system without locks: the folder serves unlocked,
                // and no build there can take it for an ended one's (the
                // lock a sweep needs fails the same way).
                close(fd);
            }
            m_path = path;
        }
    }

    // The ended builds' folders go once the area is free again; their
    // locks keep any other build from taking them meanwhile.
    const std::string base = areaHost == "/" ? std::string() : areaHost;
    for (auto& [name, fd] : ended) {
        std::error_code ec;
        const std::string host = base + "/" + name;
        std::filesystem::remove_all(host, ec);  // links inside are removed, never followed
        if (!ec) m_removed.push_back(qv::platform::HostToWinPath(host));
        close(fd);
    }
    return !m_path.empty();
}

void CBuildTempFolder::Release() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
    m_path.clear();
}
