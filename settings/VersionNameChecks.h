#pragma once
// The OK checks of the version name dialog and of the insert-value dialog.

#include "settings/SettingsDialogChecks.h"

#include <functional>
#include <string>

namespace version_checks {
inline constexpr int kVersionNameEdit = 1277;
inline constexpr size_t kVersionNameMaxLength = 40;  // the edit takes no more
} // namespace version_checks

// Blanks, tabs and line ends trimmed from both ends.
std::string TrimWhiteSpace(const std::string& text);

// Trims name in place, then: blank is refused; a rename to the old name
// (exactly) cancels the dialog; a name versionExists knows (exactly) is
// refused; otherwise OK.
DialogCheckResult CheckVersionName(std::string& name, bool rename, const std::string& oldName,
                                   const std::function<bool(const std::string&)>& versionExists);

// OK of the insert-value list: a selected entry (index 0 or more) is needed.
DialogCheckResult CheckInsertValue(int selectedIndex);
