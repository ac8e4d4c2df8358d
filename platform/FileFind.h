#pragma once
// Folder listings with the rules of the Windows file search.
//
// Names match a mask case-insensitively (ASCII) with the search's wildcard
// rules: '*' matches any run of characters, '?' one character (none at a
// dot or at the end of the name), a '.' before a wildcard or at the end of
// the mask also matches the end of a name, and a '*' before a '.' stops at
// the name's last dot. So "*.*" matches every name, also one without a
// dot, "*." matches names without an extension, and '[' is an ordinary
// character. "." and ".." are never listed.
//
// Listings are sorted by name folded to upper case, ties broken by bytes.
// Names that a Windows path cannot hold are left out with a warning;
// entries that are neither files nor folders (sockets, broken links) are
// left out silently.

#include "platform/PathLimit.h"

#include "platform/FileAttributes.h"

#include <string>
#include <vector>

namespace qv::platform {

struct FindData : FileInfo {
    std::string name;  // the entry's name as stored on disk
};

bool MatchFileMask(const std::string& name, const std::string& mask);

// The entries of folderWin whose names match mask. False (and nothing
// listed) when the folder cannot be read; true with an empty list when
// nothing matches. Names a Windows path cannot hold, and names whose whole
// path would reach kMaxPathLength, are left out with a warning.
bool FindFiles(const std::string& folderWin, const std::string& mask, std::vector<FindData>& out);
// The same listing's regular files (links followed), names only, in the
// same order: what the folder's entries tell is read, a file's status only
// where they do not tell its kind.
bool FindFileNames(const std::string& folderWin, const std::string& mask, std::vector<std::string>& names);

// Why a file the user chose by its host path (a file dialog) is left out
// as a listing would leave it out, in the listing's words ("\"PATH\" is
// left out of the files chosen: a Windows path cannot hold its name"); empty
// when its Windows form names it.
std::string ChosenFileProblem(const std::string& hostPath);

// The same for a search pattern "folder\mask" as the Windows search takes
// it; a pattern without a backslash has no folder and finds nothing.
bool FindFiles(const std::string& patternWin, std::vector<FindData>& out);

// Less-than of the listing order.
bool ListingOrderLess(const std::string& a, const std::string& b);

} // namespace qv::platform
