#pragma once
// System helpers: special folders, disk space, starting a program, the
// texts of shell-execution errors, registry and INI reads, and the
// self-registration test of a library. None shows a message.

#include "platform/Registry.h"

#include <cstdint>
#include <string>
#include <vector>

// The folder of a shell special-folder number without a trailing
// backslash; empty when there is none.
std::string GetCsidlFolderPath(int csidl);

// Free bytes of the volume (all of them, not the caller's quota) / its
// capacity. 0 on success; 1 with 0 stored on failure.
int GetDiskFreeBytes(const std::string& rootPath, uint64_t& bytes);
int GetDiskTotalBytes(const std::string& rootPath, uint64_t& bytes);

// Starts the program directly (never through a shell): the program path is
// one argument, the argument text is split by the Windows rules. The working
// folder, when not empty, is the program's current folder. With wait, the
// call returns when the program has ended. Non-zero when it started; the
// exit code is not read.
int RunProgramAndWait(const std::string& program, const std::string& arguments,
                      const std::string& workingFolder, bool wait);

// The text of a shell-execution error code; "Unknown Error" for others.
std::string GetShellExecuteErrorText(uint32_t code);

// 0 "HKEY_CLASSES_ROOT", 1 "HKEY_CURRENT_CONFIG", 2 "HKEY_CURRENT_USER",
// 3 "HKEY_LOCAL_MACHINE", 4 "HKEY_USERS"; empty for other indices.
std::string GetHkeyName(int rootIndex);
// The root of an index as above; the current user for any other index.
qv::platform::RegKey GetHkeyByRootIndex(int rootIndex);

// Reads a value's bytes (its type ignored) into buffer, which is emptied
// first; a value larger than bufferSize is not read. 1 whenever the key
// opened (also when the value is missing), else 0.
int ReadRegistryBytes(qv::platform::RegKey root, const std::string& subKey, const std::string& valueName,
                      std::string& buffer, size_t bufferSize);

// Reads a value and its type below the root of an index. The buffer is
// emptied first; text values come without their terminating zero. The value
// name "**keyexists**" only tests the key: type 1, buffer "TRUE". 1 on
// success, else 0.
int ReadRegistryValueByRootIndex(int rootIndex, const std::string& subKey, const std::string& valueName,
                                 std::string& buffer, size_t bufferSize, uint32_t& type);

// Every line of an INI section as two entries, key then value: the text
// before the first '=' and everything after it with further '=' dropped
// (a=b=c gives "a" and "bc"). 1 on success; 0 when list is null, the path or
// section is empty, or the file cannot be read.
int ReadIniSection(std::vector<std::string>* list, const std::string& iniPath, const std::string& section);

// Last-error numbers of IsSelfRegisteringLibrary.
enum : uint32_t {
    kLibraryNotFound = 126,     // ERROR_MOD_NOT_FOUND: missing or unreadable
    kLibraryNoExport = 127,     // ERROR_PROC_NOT_FOUND: no DllRegisterServer
    kLibraryBadFormat = 193,    // ERROR_BAD_EXE_FORMAT: not a PE image
};

// True when the library (its path with the project's design-time constants
// rebuilt and expanded, then its session variables; only names ending in "dll" or "ocx" are tested) exports
// "DllRegisterServer". The export table is read from the file; the library
// is never loaded. On failure lastError (when given) receives one of the
// numbers above; names of other kinds give false and leave it alone.
bool IsSelfRegisteringLibrary(std::string path, uint32_t* lastError);

// Lets pending window messages run, then the idle processing.
void PumpAppMessagesAndIdle();
