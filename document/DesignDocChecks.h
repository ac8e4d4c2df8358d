#pragma once
// Free services beside the document: the free-space question before file
// caching, the version views' destination lists, the shell's properties
// sheet and the per-user data folder. The view and sheet requests go
// through the document's host; without a host there is no view and no
// sheet.

#include "project/FolderPaths.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDesignView;

// Free bytes of a drive root: 0 on success (see GetDiskFreeBytes).
using DiskFreeBytesFunction = std::function<int(const std::string& root, uint64_t& bytes)>;

// Whether the drive has more than requiredMB whole megabytes free. When it
// has not, the user is asked (OK continues without caching, Cancel aborts;
// OK when nobody is asked). enough, when given, receives 1 or 0; a drive
// whose free space cannot be read counts as enough. FALSE only when the
// user cancels.
int CheckDiskSpaceForCaching(const std::string& drive, int32_t requiredMB, int32_t* enough = nullptr);
// The same with the free-space reading given.
int CheckDiskSpaceForCaching(const std::string& drive, int32_t requiredMB, int32_t* enough,
                             const DiskFreeBytesFunction& freeBytes);

// The view of the active version tab of the document's host, or nullptr.
CDesignView* GetActiveDesignView();
// Empties the list, then "Dest\FileName" of every entry of the view's
// version, each once (case-sensitive).
void GetViewDestinationPaths(CDesignView* view, std::vector<std::string>& list);
// Empties the list, then the same for the active view when there is one.
void GetActiveViewDestinationPaths(std::vector<std::string>& list);

// 0 for an empty or missing path or without a host; else asks the host for
// the file's properties sheet under the wait cursor and returns 1. The
// sheet belongs to the main window; owner is kept for the callers' sake.
int ShowShellFileProperties(const std::string& path, void* owner = nullptr);

// The user's application-data folder without trailing backslashes (the
// shell's, else the registry's Shell Folders "AppData"); empty when
// neither gives one of at least three characters.
std::string GetUserAppDataFolder();
// "<application data>\Zendrow\Quorvane\3.0", or the program's Data folder
// without application data; created with its parents when missing. The
// path is returned whether or not the folder could be made.
std::string GetUserDataFolder();
