/*
 * Decides what OK does in two small dialogs: a failed check shows a notice and keeps the dialog
 * open, otherwise the dialog may close. CheckVersionName trims first, so its later tests and the
 * caller see the trimmed name.
 */
#include "settings/VersionNameChecks.h"

#include "platform/Services.h"

using qv::platform::PromptButtons;
using qv::platform::PromptIcon;
using qv::platform::ShowPrompt;

std::string TrimWhiteSpace(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(blanks);
    // Both positions are inclusive, hence the + 1: " 1.0 " has first 1 and last 3, which gives 3
    // characters.
    return text.substr(first, last - first + 1);
}

DialogCheckResult CheckVersionName(std::string& name, bool rename, const std::string& oldName,
                                   const std::function<bool(const std::string&)>& versionExists) {
    name = TrimWhiteSpace(name);
    if (name.empty()) {
        ShowPrompt("Version names cannot be blank. Enter a version name of one or more characters", "Notice",
                   PromptButtons::Ok, PromptIcon::Warning);
        return DialogCheckResult::Stay(version_checks::kVersionNameEdit);
    }
    // This comes before the uniqueness test, as an unchanged name could be reported as already
    // used.
    if (rename && name == oldName) return DialogCheckResult::Cancel();
    if (versionExists && versionExists(name)) {
        ShowPrompt("That version name has already been used. Choose a unique name.", "Notice", PromptButtons::Ok,
                   PromptIcon::Warning);
        return DialogCheckResult::Stay(version_checks::kVersionNameEdit);
    }
    return DialogCheckResult::Accept();
}

DialogCheckResult CheckInsertValue(int selectedIndex) {
    if (selectedIndex < 0) {
        ShowPrompt("Please select a value.", "Notice", PromptButtons::Ok, PromptIcon::Warning);
        return DialogCheckResult::Stay();
    }
    return DialogCheckResult::Accept();
}
