/*
 * Judges the entries of small dialogs when OK is pressed and turns the verdict into a
 * DialogCheckResult. The tests of a check run in a fixed order and the first failure returns at
 * once, so one call shows at most one prompt. Nothing is kept between calls: names, flags and
 * folders come in as arguments, and the checks for galleries and themes also ask the file system
 * what already exists. A Stay without a message leaves the dialog open silently.
 */
#include "settings/SettingsDialogChecks.h"

#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"

#include <algorithm>

using qv::platform::PromptButtons;
using qv::platform::PromptIcon;
using qv::platform::ShowPrompt;
using qv::platform::StripTrailingBackslashes;
using namespace settings_checks;

namespace {

void Notice(const std::string& text, const std::string& caption = "Notice") {
    ShowPrompt(text, caption, PromptButtons::Ok, PromptIcon::Warning);
}

// The constant serves as a set of characters, not as a substring, so one of them anywhere in the
// name is enough. An empty name has none and gives false.
bool HasForbiddenChar(const std::string& name) {
    return name.find_first_of(kForbiddenNameChars) != std::string::npos;
}

} // namespace

DialogCheckResult CheckNewScreenName(const std::string& name, const std::vector<std::string>& existingNames) {
    if (std::find(existingNames.begin(), existingNames.end(), name) != existingNames.end()) {
        ShowPrompt("That screen name already exists.  Choose a unique name", "Quorvane");
        return DialogCheckResult::Stay();
    }
    return DialogCheckResult::Accept();
}

std::string GalleryNameProblem(const std::string& name) {
    if (name.empty()) return "Enter a screen name.";
    if (HasForbiddenChar(name)) return std::string("Screen name cannot contain characters: ") + kForbiddenNameChars;
    // back() needs a non-empty name, which the first test ensures. This line is also what refuses
    // "." and "..", as both end in a period.
    if (name.back() == ' ' || name.back() == '.') return "Screen name cannot end with a blank or a period.";
    return {};
}

DialogCheckResult CheckAddToGallery(const std::string& name, bool beforePatching, bool whilePatching,
                                    bool afterPatching, const std::string& galleryFolder) {
    const std::string problem = GalleryNameProblem(name);
    if (!problem.empty()) {
        Notice(problem);
        return DialogCheckResult::Stay(kGalleryNameEdit);
    }
    if (!beforePatching && !whilePatching && !afterPatching) {
        Notice("Screen must be visible in at least one gallery.");
        return DialogCheckResult::Stay();
    }
    // Stripping first gives a single separator whether or not the folder ends in a backslash:
    // "C:\Gallery\" and "Intro" make "C:\Gallery\Intro".
    const std::string folder = StripTrailingBackslashes(galleryFolder) + "\\" + name;
    // An empty gallery folder skips the question, since the joined path would then start at the
    // root of the drive.
    if (!galleryFolder.empty() && qv::platform::IsDirectory(folder)) {
        const int answer = ShowPrompt(
            "A screen by that name already exists in the Gallery.  Do you want to overwrite the existing screen?",
            "Confirm", PromptButtons::YesNo, PromptIcon::Warning, qv::platform::kIdNo);
        // Anything but an explicit Yes keeps the dialog open, with the focus back on the name.
        if (answer != qv::platform::kIdYes) return DialogCheckResult::Stay(kGalleryNameEdit);
    }
    return DialogCheckResult::Accept();
}

DialogCheckResult CheckNewBuildConfig(const std::string& name, const std::vector<std::string>& configNames,
                                      bool hasCopySource) {
    if (name.empty()) {
        Notice("Build configuration name cannot be empty.");
        return DialogCheckResult::Stay(kNameEdit);
    }
    for (const std::string& existing : configNames) {
        if (qv::platform::EqualsNoCase(existing, name)) {
            Notice("That build configuration name is already used. Pick a unique name.");
            return DialogCheckResult::Stay(kNameEdit, true);
        }
    }
    // A missing copy source keeps the dialog open without a message, and only after the name has
    // passed.
    if (!hasCopySource) return DialogCheckResult::Stay();
    return DialogCheckResult::Accept();
}

DialogCheckResult CheckSelectBuildConfig(bool hasSelection) {
    return hasSelection ? DialogCheckResult::Accept() : DialogCheckResult::Stay();
}

DialogCheckResult CheckSessionVarDialog(bool hasProject, bool constantMode, const std::string& name,
                                        const std::function<bool(const std::string&)>& variableExists) {
    if (!hasProject) return DialogCheckResult::Stay();
    if (constantMode) {
        if (name.empty()) {
            Notice("The constant name cannot be empty.");
            return DialogCheckResult::Stay(kNameEdit, true);
        }
        return DialogCheckResult::Accept();
    }
    // An empty std::function would throw when called, so it is tested first; without one the
    // duplicate check is left out.
    if (variableExists && variableExists(name)) {
        Notice("That session variable already exists. Choose a different variable name.", "Variable Already Exists");
        return DialogCheckResult::Stay(kNameEdit, true);
    }
    return DialogCheckResult::Accept();
}

DialogCheckResult CheckNewThemeName(const std::string& name, const std::string& programThemeFolder,
                                    const std::string& allUsersThemeFolder) {
    // Both folders are searched before the characters are looked at, so a clash is reported ahead
    // of a forbidden character.
    for (const std::string& folder : {programThemeFolder, allUsersThemeFolder}) {
        // An empty name builds the theme folder itself.
        const std::string path = StripTrailingBackslashes(StripTrailingBackslashes(folder) + "\\" + name);
        if (qv::platform::PathExists(path)) {
            Notice("A theme with that name already exists. Choose a unique theme name.", "Theme Already Exists");
            return DialogCheckResult::Stay();
        }
    }
    if (HasForbiddenChar(name)) {
        Notice(std::string("Theme name cannot contain characters: ") + kForbiddenNameChars);
        return DialogCheckResult::Stay();
    }
    return DialogCheckResult::Accept();
}
