#pragma once
// The freedesktop trash, standing in for the recycle bin.

#include <string>

namespace qv::platform {

// Moves a file or folder to the trash without asking: into
// $XDG_DATA_HOME/Trash/files with its description in Trash/info/<name>.trashinfo
// (original path and deletion time), or, for a file on another file system,
// into the .Trash-<uid> folder at the top of that file system. A name
// already in the trash gets a number ("a.2.txt"). False with errno set when
// the item could not be moved; it is then left where it was.
bool MoveToTrash(const std::string& winPath);

} // namespace qv::platform
