#pragma once
// The Advanced page's fields (one record that the Project Settings sheet
// fills before it shows the page and reads back after OK), which controls
// follow which check, the checks made on leaving the page and the privilege
// question. Messages go through the prompt services.
#include <cstdint>
#include <string>

struct CAdvancedOptions {
    int32_t BackupFiles = 0;
    std::string BackupFolder;
    int32_t Rollback = 0;
    int32_t DeleteLegacyFiles = 0;
    int32_t UseCustomIcon = 0;
    std::string IconPath;
    int32_t HideTaskbarIcon = 0;
    int32_t AlwaysOnTop = 0;
    int32_t EnableSilentMode = 0;
    int32_t StartInSilentMode = 0;
    int32_t CreateLogFile = 0;
    std::string LogFileName;
    int32_t WriteMode = -1;          // 0 append, 1 overwrite
    int32_t ActionDetailLevel = -1;  // 0 none, 1 errors, 2 extended errors
    int32_t PrivilegeLevel = 2;      // 0 as invoker, 1 highest available, 2 require administrator

    bool operator==(const CAdvancedOptions&) const = default;
};

class CAdvancedOptionsModel {
public:
    // Which controls are enabled.
    struct Enables {
        bool backupFolder = false;
        bool iconPath = false;  // the path and its Browse button
        bool startSilent = false;
        bool logFile = false;   // name, write mode and detail level with their labels
        bool operator==(const Enables&) const = default;
    };
    static Enables EnablesOf(const CAdvancedOptions& options);

    // The field that kept the user on the page.
    enum class Field { None, IconPath, LogFileName };
    // The checks on leaving: the icon path while a custom icon is used, the
    // log file name (it needs a backslash somewhere) while a log is made.
    // None when the page may be left; otherwise the message was shown.
    static Field Validate(const CAdvancedOptions& options);

    // A click on "As invoker" or "Highest available": true when the user
    // asked for the help on it (the choice stays either way).
    static bool AskPrivilegeChange();

    // What Browse asks the file reference dialog for: a primer file, the
    // current version not offered, icon files.
    struct IconReferenceRequest {
        int32_t source = 1;  // primer files
        int32_t allowCurrentVersion = 0;
        std::string filter = "*.ico";
        std::string addFileFilter = "Icon Files (*.ico)|*.ico||";
        std::string addFileDefault = "*.ico";
    };
    static IconReferenceRequest IconReference() { return {}; }
};
