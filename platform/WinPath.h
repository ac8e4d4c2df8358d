#pragma once
// Windows-form paths over the host file system.
//
// Every path the program holds is in Windows form ("Z:\home\ada\x.exe" or
// "\\server\share\x"). Only this layer turns such a path into a host path and
// back, through the drive map: Z: is the host root, and QUORVANE_DRIVES maps
// further letters or shares ("C=/srv/c;D=/mnt/d;\\server\share=/mnt/share").

#include <string>
#include <vector>

namespace qv::platform {

struct DriveMapping {
    std::string root;  // "C:" or "\\SERVER\SHARE" (upper case)
    std::string host;  // absolute host folder, no trailing slash ("" for "/")
};

// Re-reads QUORVANE_DRIVES (tests change it at run time).
void ReloadDriveMap();
std::vector<DriveMapping> GetDriveMappings();

// ASCII-only case folding; UTF-8 bytes above 127 are left alone.
char ToUpperAscii(char c);
std::string ToUpperAscii(const std::string& s);
std::string ToLowerAscii(const std::string& s);
bool EqualsNoCase(const std::string& a, const std::string& b);
// strcmp-like comparison of the upper-cased texts.
int CompareNoCase(const std::string& a, const std::string& b);

// Lexical form: '/' becomes '\', repeated separators fold, "." and ".." are
// resolved, the drive letter is upper-cased; a relative path is taken from
// the current folder. A trailing separator is dropped except after a drive.
std::string NormalizeWinPath(const std::string& path);

// Splits a normalised path into its root ("C:" or "\\server\share") and the
// rest (without the leading backslash). False when the path has no root.
bool SplitWinRoot(const std::string& normalized, std::string& root, std::string& rest);

// The host path for a Windows path. Each component is matched exactly first;
// when it does not exist the first case-insensitive match in byte order is
// taken; a component that matches nothing is kept as written. False when the
// drive or share is not mapped (such a path names nothing on this machine).
bool WinToHostPath(const std::string& winPath, std::string& hostPath);
// The same, with errno set to ENOENT when it fails, as a failed open sets it.
bool WinToHostPathOrNoEntry(const std::string& winPath, std::string& hostPath);
// WinToHostPath for platform's own calls that stat, open or change the file
// anyway: `look` is called at most once, with the host path as spelled,
// before anything else is looked at (not for a drive's root, nor for an
// unmapped drive), and answers true only when something is there (stat
// found it, or the call itself succeeded on it; it keeps what it learnt).
// Then that is the answer; false leaves the question to the conversion,
// which looks again.
using SpelledLook = bool (*)(const std::string& spelledHostPath, void* context);
bool WinToHostPathLooking(const std::string& winPath, std::string& hostPath, SpelledLook look, void* context);

// While one lives, WinToHostPath on the same thread remembers how each
// folder of a path resolved and, for a name that is not there as spelled,
// the folder's listing: a pass over many files of a few folders looks at
// each folder once, not once for every file. Changes made on the disk while
// it lives may go unseen. An inner one on the same thread adds nothing.
class ScopedHostPathCache {
public:
    ScopedHostPathCache();
    ~ScopedHostPathCache();
    ScopedHostPathCache(const ScopedHostPathCache&) = delete;
    ScopedHostPathCache& operator=(const ScopedHostPathCache&) = delete;

    struct Data;

private:
    Data* m_data = nullptr;  // owned when this one is the thread's outermost
};

// The Windows form of a host path, through the longest mapped prefix.
std::string HostToWinPath(const std::string& hostPath);

// True when a Windows path can hold this host name (valid UTF-8, none of
// \ : * ? " < > | and no control characters).
bool IsWindowsSafeName(const std::string& name);

// True for "X:\..." and "\\server\share..." forms.
bool IsAbsoluteWinPath(const std::string& path);

} // namespace qv::platform
