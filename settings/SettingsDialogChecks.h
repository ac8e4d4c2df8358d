#pragma once
// The OK checks of the small project dialogs: new screen, add to gallery,
// new build configuration, select build configuration, session variable or
// constant, new theme name. Each check shows its messages through the
// services facade and says whether the dialog may close, and which field
// takes the focus when it may not. The dialogs only read their controls,
// call the check and act on the answer.

#include <functional>
#include <string>
#include <vector>

// What a dialog does after its OK check.
struct DialogCheckResult {
    enum Kind { kAccept, kStay, kCancel };
    Kind kind = kAccept;
    int focusControl = 0;   // the control that takes the focus when staying; 0 none
    bool selectAll = false; // its whole text selected (and scrolled into view)

    bool Accepted() const { return kind == kAccept; }
    static DialogCheckResult Accept() { return {}; }
    static DialogCheckResult Cancel() { return {kCancel, 0, false}; }
    static DialogCheckResult Stay(int focus = 0, bool selectAll = false) { return {kStay, focus, selectAll}; }
};

namespace settings_checks {

// Control ids the checks name for the focus.
inline constexpr int kNameEdit = 1277;         // screen, configuration, variable names
inline constexpr int kGalleryNameEdit = 1360;

// The nine characters that no file name may hold, in the order the
// messages list them.
inline constexpr const char* kForbiddenNameChars = "\\/:*?\"<>|";

} // namespace settings_checks

// New screen: the name must not equal (exactly) one of the names.
DialogCheckResult CheckNewScreenName(const std::string& name, const std::vector<std::string>& existingNames);

// Why a name cannot name a gallery template folder: the message, or empty
// when it can. Refuses an empty name, the nine characters, and "." , ".."
// and names ending in a blank or a period (which would name the gallery
// folder, its parent, or a folder the file system renames).
std::string GalleryNameProblem(const std::string& name);

// Add to gallery: the name (GalleryNameProblem), at least one of the three
// galleries, then the question before overwriting a template folder of that
// name in galleryFolder (the per-user gallery, Windows form).
DialogCheckResult CheckAddToGallery(const std::string& name, bool beforePatching, bool whilePatching,
                                    bool afterPatching, const std::string& galleryFolder);

// New build configuration: a non-empty name that no configuration has
// (letter case ignored) and a chosen configuration to copy.
DialogCheckResult CheckNewBuildConfig(const std::string& name, const std::vector<std::string>& configNames,
                                      bool hasCopySource);

// Select build configuration: one must be chosen (nothing is shown).
DialogCheckResult CheckSelectBuildConfig(bool hasSelection);

// Session variable (constantMode false) or design-time constant. Without a
// project OK does nothing. variableExists answers for the project's session
// variables (exact name).
DialogCheckResult CheckSessionVarDialog(bool hasProject, bool constantMode, const std::string& name,
                                        const std::function<bool(const std::string&)>& variableExists);

// New theme name: nothing of that name in the program's theme folder or the
// all-users theme folder, then no forbidden character.
DialogCheckResult CheckNewThemeName(const std::string& name, const std::string& programThemeFolder,
                                    const std::string& allUsersThemeFolder);
