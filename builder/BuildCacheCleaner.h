#pragma once
// Empties the diff cache folder of the Optimizations page: only the
// cache's own files go (the diff files "diff_*.dif", the index
// "pc_arch.dat" and the index copies set aside as "pc_arch.dat.bad-*"),
// only in the folder itself, never in its subfolders, and other files of a
// shared folder stay. Read-only files are deleted too.

#include <functional>
#include <string>
#include <vector>

class CBuildCacheCleaner {
public:
    static constexpr const char* kDoneText = "Cache files deleted.";
    static constexpr const char* kFailedText = "Some cache files could not be deleted:\n%s";
    static constexpr const char* kCaption = "Status";

    // Deletes the cache files of the folder (Windows form; trailing
    // backslashes dropped). An empty text or one that names no folder
    // deletes nothing. Answers the cache files still there afterwards.
    std::vector<std::string> Clear(const std::string& folder);
    // Clear, then the status message: done when none is left, else the
    // warning with the folder.
    void ClearAndReport(const std::string& folder);

    // Deletes one file; the platform's delete unless replaced (tests).
    std::function<bool(const std::string& winPath)> RemoveFile;

    static bool IsCacheFileName(const std::string& name);
};
