#pragma once
// Path checks, shortening and folder creation on Windows-form paths.

#include <string>

// The text after the last backslash (the whole path without one; empty
// when the backslash ends the path).
std::string GetFileNamePart(const std::string& path);
// The text before the last backslash; empty without one.
std::string GetFolderPart(const std::string& path);
// The program's folder, without a trailing backslash.
std::string GetProgramFolder();
// True when the file's attributes can be read and include read-only.
bool IsFileReadOnly(const std::string& path);

// ElidePathFolders; a negative length counts as 0 (the shortest form).
std::string CompactPathText(std::string path, int maxLength);

// Creates every missing folder of a drive-letter path ("C:\a\b"). True when
// every folder exists afterwards; false for other paths, for a drive that is
// not mapped and at the first folder that cannot be made (the ones made
// before it stay). The current folder of the process is not changed.
bool CreateFolderTree(std::string path);

// Results of ValidateDestinationPath.
enum : int {
    kDestinationValid = 0,
    kDestinationEndsWithBackslash = 1,
    kDestinationTooShort = 2,  // also empty
    kDestinationInvalid = 3,
};
int ValidateDestinationPath(std::string path, bool allowVariables, bool refuseDriveRoot);

// Results of ValidateFilePath.
enum : int {
    kFilePathValid = 0,
    kFilePathEmpty = 1,
    kFilePathTooShort = 2,
    kFilePathWrongForm = 3,
    kFilePathMissing = 4,
    kFilePathIllegalChar = 5,
};
int ValidateFilePath(std::string path, bool allowVariableStart, bool mustExist);

// A drive or UNC folder path without '*', '?' or ';'; unless long names are
// allowed (or it is a bare root) also without blanks and with every
// component in 8.3 form.
bool IsValidFolderPath(std::string path, bool allowLongNames);
// True when some component (those holding '%' are skipped) does not fit
// the 8.3 form, or the path holds a blank.
bool NeedsLongFileNames(std::string path);

// 1 when the file does not exist, 10 when it is a language file of the
// older installer product, 2 otherwise.
int CheckLegacyLanguageFile(const std::string& path);

// The common files folder: the registry's CommonFilesDir when it holds
// one, else the platform's common files folder, else the Windows folder.
// "%CommonFilesFolder%" and ToFolderVariablePath both take it from here.
std::string GetCommonFilesFolder();

// The path with its longest leading Windows, system, fonts or common files
// folder replaced by "%WindowsFolder%", "%SystemFolder%", "%FontsFolder%"
// or "%CommonFilesFolder%" (folders compared exactly); defaultText when it
// lies in none of them.
std::string ToFolderVariablePath(std::string path, std::string defaultText);
