/*
 * Makes temporary files and folders from a name pattern built on the host side, which the C
 * library fills in as it creates the entry. Named entries are then reported to the status cache
 * and returned in Windows form. Scratch files skip both steps because they have no path.
 */
#include "platform/TempFiles.h"

#include "platform/StatusCache.h"

#include "platform/WinPath.h"
#include "platform/WinPathString.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace qv::platform {

namespace {

bool PlainPart(const std::string& s) {
    return s.find('/') == std::string::npos && IsWindowsSafeName(s);
}

// The result is a writable, null-terminated buffer because mkostemps and mkdtemp replace the six X
// characters in place. Afterwards the same buffer holds the real name.
bool Template(const std::string& folderWin, const std::string& prefix, const std::string& suffix,
              std::vector<char>& buf) {
    std::string host;
    if (!PlainPart(prefix) || !PlainPart(suffix)) {
        errno = EINVAL;
        return false;
    }
    if (!WinToHostPathOrNoEntry(folderWin, host)) return false;
    // The root becomes empty here so that the path starts with one slash, not two.
    std::string t = (host == "/" ? "" : host) + "/" + prefix + "XXXXXX" + suffix;
    buf.assign(t.begin(), t.end());
    buf.push_back('\0');
    return true;
}

// $TMPDIR when it is an absolute path, else /tmp.
std::string TempHostFolder() {
    const char* env = getenv("TMPDIR");
    return (env && env[0] == '/') ? env : "/tmp";
}

} // namespace

std::string GetTempFolder() {
    std::string win = HostToWinPath(TempHostFolder());
    return AddTrailingBackslash(win);
}

bool CreateTempFile(const std::string& folderWin, const std::string& prefix, const std::string& suffix,
                    std::string& pathWin, int* fd) {
    std::vector<char> buf;
    if (!Template(folderWin, prefix, suffix, buf)) return false;
    // The suffix length tells mkostemps how far before the end the X characters stand.
    int f = mkostemps(buf.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (f < 0) return false;
    // Marked even if the descriptor is closed below, since the caller may still write to the file
    // by its path.
    status::OpenForWriting(buf.data());
    pathWin = HostToWinPath(buf.data());
    if (fd) *fd = f;
    else close(f);
    return true;
}

int OpenScratchFile() {
    const std::string host = TempHostFolder();
    int fd;
    do {
        // O_TMPFILE takes the folder itself as the path.
        fd = open(host.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool CreateTempFolder(const std::string& folderWin, const std::string& prefix, std::string& pathWin) {
    std::vector<char> buf;
    if (!Template(folderWin, prefix, "", buf)) return false;
    if (!mkdtemp(buf.data())) return false;
    // Drops an answer kept from before the folder existed.
    status::Changed(buf.data());
    pathWin = HostToWinPath(buf.data());
    return true;
}

} // namespace qv::platform
