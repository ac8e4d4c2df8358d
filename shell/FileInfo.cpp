/*
 * Collects the display texts of one file from its attributes, file times and version data.
 * ReadFileInfoTexts fills a local set and copies it out at the end, passing each of the three
 * times through FormatFileInfoTime.
 */
#include "shell/FileInfo.h"

#include "controls/TextUtils.h"
#include "core/FileVersionInfo.h"
#include "platform/FileAttributes.h"

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

std::string FormatFileInfoTime(int64_t seconds) {
    std::tm tm{};
    if (!qv::platform::FileTimeToLocalCalendar(qv::platform::UnixToFileTime(seconds), tm)) return {};
    std::ostringstream text;
    // Keeps day and month names independent of the program's global locale.
    text.imbue(std::locale::classic());
    text << std::put_time(&tm, kFileInfoTimeFormat);
    return text.str();
}

bool ReadFileInfoTexts(const std::string& winPath, FileInfoTexts& out) {
    using namespace qv::platform;
    if (winPath.empty()) return false;
    FileInfo info;
    // A directory is refused just like a file whose information cannot be read.
    if (!GetFileInfo(winPath, info) || (info.attributes & kFileAttributeDirectory)) return false;
    FileInfoTexts t;
    // "C:\dir\a.txt" splits into the name "a.txt" and the folder "C:\dir"; without a backslash the
    // whole path is the name.
    const size_t slash = winPath.find_last_of('\\');
    t.name = slash == std::string::npos ? winPath : winPath.substr(slash + 1);
    t.folder = slash == std::string::npos ? std::string() : winPath.substr(0, slash);
    t.size = FormatNumberWithCommas(info.size) + " bytes";
    const struct {
        uint32_t bit;
        const char* letter;
    } letters[] = {{kFileAttributeReadOnly, "R"},
                   {kFileAttributeHidden, "H"},
                   {kFileAttributeSystem, "S"},
                   {kFileAttributeArchive, "A"}};
    for (const auto& l : letters) {
        if (!(info.attributes & l.bit)) continue;
        // The blank goes in only between letters, so read-only plus archive gives "R A".
        if (!t.attributes.empty()) t.attributes += ' ';
        t.attributes += l.letter;
    }
    t.created = FormatFileInfoTime(FileTimeToUnix(info.creationTime));
    t.modified = FormatFileInfoTime(FileTimeToUnix(info.lastWriteTime));
    t.accessed = FormatFileInfoTime(FileTimeToUnix(info.lastAccessTime));
    CFileVersionInfo versions;
    t.fileVersion = versions.GetFileVersion(winPath);
    t.productVersion = versions.GetProductVersion(winPath);
    out = t;
    return true;
}
