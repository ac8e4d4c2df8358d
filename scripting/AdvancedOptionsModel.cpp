/*
 * Works out from one options record which dependent controls are live and whether the page may be
 * left. Nothing here changes the record or keeps state; the only outside effect is a prompt.
 */
#include "scripting/AdvancedOptionsModel.h"

#include "controls/PathUtils.h"
#include "platform/Services.h"

namespace pf = qv::platform;

namespace {

void Notice(const char* text) { pf::ShowPrompt(text, "Notice", pf::PromptButtons::Ok, pf::PromptIcon::Warning); }

} // namespace

CAdvancedOptionsModel::Enables CAdvancedOptionsModel::EnablesOf(const CAdvancedOptions& o) {
    Enables e;
    e.backupFolder = o.BackupFiles != 0;
    e.iconPath = o.UseCustomIcon != 0;
    e.startSilent = o.EnableSilentMode != 0;
    e.logFile = o.CreateLogFile != 0;
    return e;
}

// Stops at the first failure, so one call shows at most one message: the log file name is looked
// at only after the icon path has passed or is not in use.
CAdvancedOptionsModel::Field CAdvancedOptionsModel::Validate(const CAdvancedOptions& o) {
    if (o.UseCustomIcon) {
        switch (ValidateDestinationPath(o.IconPath, true, false)) {
        case kDestinationValid:
            break;
        case kDestinationEndsWithBackslash:
            Notice("Icon path cannot end in a slash (\"\\\").");
            return Field::IconPath;
        case kDestinationTooShort:
            Notice("Icon path must be at least three characters.");
            return Field::IconPath;
        default:
            Notice("Invalid path.");
            return Field::IconPath;
        }
    }
    // One backslash at any position is enough: "Logs\a.txt" passes, while "a.txt" and an empty
    // name do not.
    if (o.CreateLogFile && o.LogFileName.find('\\') == std::string::npos) {
        Notice("Your log file name must specify a full path, such as: '%WindowsFolder%\\%ProductName% Patch "
               "Log.txt.'");
        return Field::LogFileName;
    }
    return Field::None;
}

bool CAdvancedOptionsModel::AskPrivilegeChange() {
    // Only kIdYes counts as asking for help; any other answer gives false.
    return pf::ShowPrompt("It is not recommended to change this setting.\r\n\r\nWould you like to open the help "
                          "file for more information?",
                          "Notice", pf::PromptButtons::YesNo, pf::PromptIcon::Question, pf::kIdNo) == pf::kIdYes;
}
