#pragma once
#include <string>

// Creates every missing folder of a drive path ("C:\a\b") or UNC path
// ("\\server\share\a"; the share itself must exist), after trimming blanks
// and trailing backslashes. Nonzero when the whole path exists afterwards;
// 0 for other paths and at the first folder that cannot be created (the
// ones made before it stay).
int CreateDirectoryPath(const std::string& path);
