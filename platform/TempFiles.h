#pragma once
// The temporary folder and exclusively created temporary files and folders,
// so two runs at once never share a name.

#include <string>

namespace qv::platform {

// $TMPDIR (when it is an absolute path), else /tmp, in Windows form with a
// trailing backslash, as the Windows temporary path comes.
std::string GetTempFolder();

// Creates a new file folderWin\<prefix><6 random characters><suffix> with
// O_EXCL and mode 0600. Gives its Windows path, and the open descriptor in
// *fd (closed when fd is null). Prefix and suffix must be plain name parts.
bool CreateTempFile(const std::string& folderWin, const std::string& prefix, const std::string& suffix,
                    std::string& pathWin, int* fd = nullptr);

// A read-write file without a name in the temporary folder: nothing to
// remove, it goes when the descriptor is closed. -1 where the file system
// cannot make one.
int OpenScratchFile();

// Creates a new folder folderWin\<prefix><6 random characters> (mode 0700).
bool CreateTempFolder(const std::string& folderWin, const std::string& prefix, std::string& pathWin);

} // namespace qv::platform
