#pragma once
// The user's and the machine's special folders.

#include <string>

class CShellFolders {
public:
    // The folder of a shell special-folder number (CSIDL_APPDATA and the
    // others, see platform/ShellFolders.h) without one trailing backslash;
    // empty when there is no such folder or its path does not fit 259
    // characters.
    static std::string GetSpecialFolderPath(int folderId);
    // The user's application-data folder, without trailing backslashes; the
    // registry's "AppData" shell folder when the shell gives fewer than
    // three characters.
    static std::string GetAppDataFolder();
    // The all-users application-data folder, likewise ("Common AppData").
    static std::string GetCommonAppDataFolder();
};

// The user's documents folder without trailing backslashes; the registry's
// "Personal" shell folder when the shell gives fewer than three characters,
// and "C:" when that fails too.
std::string GetMyDocumentsFolder();
