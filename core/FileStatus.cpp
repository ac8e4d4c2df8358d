#include "core/FileStatus.h"

#include "core/PathHelpers.h"
#include "platform/FileFind.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <vector>

using namespace qv::platform;

namespace {
constexpr size_t kMaxPath = kMaxPathLength;

constexpr time_t kOneDay = 24 * 60 * 60;

bool FitsTime32(time_t t) { return t >= INT32_MIN && t <= INT32_MAX; }
} // namespace

int32_t CurrentTime32() {
    time_t now = time(nullptr);
    return FitsTime32(now) ? static_cast<int32_t>(now) : INT32_MAX;
}

namespace {
// The local time's offset from UTC at t, or false when there is none.
bool UtcOffsetAt(time_t t, long& offset) {
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return false;
    offset = tm.tm_gmtoff;
    return true;
}
} // namespace

int32_t FileTimeToTime32(FileTime time) {
    int32_t result = CurrentTime32();
    std::tm tm{};
    if (!FileTimeToLocalCalendar(time, tm)) return result;
    const bool inRange = tm.tm_mday >= 1 && tm.tm_mday <= 31 && tm.tm_mon >= 0 && tm.tm_mon <= 11 &&
                         tm.tm_year >= 0 && tm.tm_year <= 137;
    // Fields that need no clamping and a UTC offset that stays the same a
    // day before and after name one moment only: the calendar's way back
    // gives that moment itself. mktime reads the time zone's file again on
    // every call, which cost more than the rest of reading a file's status.
    // (-1 is mktime's failure, and so the current time.)
    const time_t t = static_cast<time_t>(FileTimeToUnix(time));
    if (inRange && t != static_cast<time_t>(-1)) {
        long before = 0, after = 0;
        if (UtcOffsetAt(t - kOneDay, before) && UtcOffsetAt(t + kOneDay, after) && before == tm.tm_gmtoff &&
            after == tm.tm_gmtoff)
            return FitsTime32(t) ? static_cast<int32_t>(t) : result;
    }
    if (tm.tm_mday < 1 || tm.tm_mday > 31) tm.tm_mday = 1;
    if (tm.tm_mon < 0) tm.tm_mon = 0;
    if (tm.tm_mon > 11) tm.tm_mon = 11;
    if (tm.tm_year < 0) tm.tm_year = 0;
    if (tm.tm_year > 137) tm.tm_year = 137;
    tm.tm_isdst = -1;
    const time_t back = mktime(&tm);
    if (back == static_cast<time_t>(-1) || !FitsTime32(back)) return result;
    return static_cast<int32_t>(back);
}

bool GetFullPathWithVolumeCase(std::string& buffer, const std::string& path) {
    std::string full = path.empty() ? std::string() : NormalizeWinPath(path);
    if (full.empty() || full.size() >= kMaxPath) {
        buffer = path.substr(0, kMaxPath - 1);
        return false;
    }
    buffer = full;
    std::string root;
    GetPathRoot(full, root);
    root = WithSingleTrailingBackslash(root);
    // The volume is there when its root is; host volumes keep case and
    // store names in Unicode, so the name stays as given.
    return IsDirectory(root);
}

namespace {
void FillStatus(CFileStatus& status, const FileInfo& info) {
    status.m_attribute = static_cast<uint8_t>(info.attributes & 0x7F);
    status.m_size = info.size;
    status.m_mtime = FileTimeToTime32(info.lastWriteTime);
    status.m_ctime = info.creationTime ? FileTimeToTime32(info.creationTime) : status.m_mtime;
    status.m_atime = info.lastAccessTime ? FileTimeToTime32(info.lastAccessTime) : status.m_mtime;
}
} // namespace

bool GetFileStatus(const std::string& path, CFileStatus& status) {
    // The absolute form must fit. Its volume is there whenever the file is,
    // so the volume's root is not looked at on its own.
    const std::string full = path.empty() ? std::string() : NormalizeWinPath(path);
    if (full.empty() || full.size() >= kMaxPath) {
        status.m_szFullName.clear();
        return false;
    }
    std::string root;
    GetPathRoot(path, root);
    const bool bareDrive = path == StripTrailingBackslashes(root);
    // One look at the file itself: the name is matched exactly, and only
    // when that is missing is its folder read for the name in another case;
    // the folder's other entries are never looked at. A path that ends in a
    // separator, "." or "..", whose name holds a wildcard or another
    // character a Windows name cannot hold, or that has no folder at all,
    // names no entry of a folder.
    FileInfo info;
    if (!GetFileInfo(path, info)) {
        status.m_szFullName.clear();
        return false;
    }
    status.m_szFullName = path;
    std::string pattern = path;
    std::replace(pattern.begin(), pattern.end(), '/', '\\');
    const std::string name = WinPathName(pattern);
    if (!bareDrive && (pattern.find('\\') == std::string::npos || name.empty() || name == "." ||
                       name == ".." || !IsWindowsSafeName(name)))
        return false;
    if (bareDrive) {
        // A bare drive reports the first entry of its root.
        std::vector<FindData> found;
        if (!FindFiles(path + "\\*", found) || found.empty()) return false;
        FillStatus(status, found.front());
        return true;
    }
    FillStatus(status, info);
    return true;
}
