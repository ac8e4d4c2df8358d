/*
 * Helpers over the platform layer that turn its status codes and objects into plain numbers, texts
 * and buffers, keeping no state of their own between calls. The two registry readers open a key
 * for query, take one value if it fits, and close the key before returning. The library test maps
 * the file, parses it as a PE image and searches the export names through ExportsName.
 */
#include "controls/SystemUtils.h"

#include "core/IniFile.h"
#include "core/ProjectContext.h"
#include "core/ShellFolders.h"
#include "platform/DiskSpace.h"
#include "platform/HostFile.h"
#include "platform/MappedFileView.h"
#include "platform/Services.h"
#include "platform/PeImage.h"
#include "platform/Process.h"
#include "platform/WinPath.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv::platform;

std::string GetCsidlFolderPath(int csidl) { return CShellFolders::GetSpecialFolderPath(csidl); }

int GetDiskFreeBytes(const std::string& rootPath, uint64_t& bytes) {
    DiskSpace space;
    if (!GetDiskFreeSpace(rootPath, space)) {
        bytes = 0;
        // 1 means failure here, the reverse of RunProgramAndWait and the registry readers, where 0
        // does.
        return 1;
    }
    bytes = space.totalFree;
    return 0;
}

int GetDiskTotalBytes(const std::string& rootPath, uint64_t& bytes) {
    DiskSpace space;
    if (!GetDiskFreeSpace(rootPath, space)) {
        bytes = 0;
        return 1;
    }
    bytes = space.totalBytes;
    return 0;
}

int RunProgramAndWait(const std::string& program, const std::string& arguments,
                      const std::string& workingFolder, bool wait) {
    return RunAndWait(program, arguments, workingFolder, wait, {}, nullptr, nullptr) == kProcessOk ? 1 : 0;
}

std::string GetShellExecuteErrorText(uint32_t code) {
    switch (code) {
    case 0: return "The operating system is out of memory or resources.";
    case 2: return "The specified file was not found.";
    case 3: return "The specified path was not found.";
    case 5: return "The operating system denied access to the specified file.";
    case 8: return "There was not enough memory to complete the operation.";
    // The two hex bytes are the registered sign in UTF-8; the space after them ends the escape,
    // since a following hex digit would be read as part of it.
    case 11: return "The .exe file is invalid (non-Win32\xC2\xAE .exe or error in .exe image).";
    case 26: return "A sharing violation occurred.";
    case 27: return "The file name association is incomplete or invalid.";
    case 28: return "The DDE transaction could not be completed because the request timed out.";
    case 29: return "The DDE transaction failed.";
    case 30: return "The DDE transaction could not be completed because other DDE transactions were being processed.";
    case 31: return "There is no application associated with the given file name extension.";
    case 32: return "The specified dynamic-link library was not found.";
    default: return "Unknown Error";
    }
}

std::string GetHkeyName(int rootIndex) {
    switch (rootIndex) {
    case 0: return "HKEY_CLASSES_ROOT";
    case 1: return "HKEY_CURRENT_CONFIG";
    case 2: return "HKEY_CURRENT_USER";
    case 3: return "HKEY_LOCAL_MACHINE";
    case 4: return "HKEY_USERS";
    default: return {};
    }
}

RegKey GetHkeyByRootIndex(int rootIndex) {
    switch (rootIndex) {
    case 0: return HKEY_CLASSES_ROOT;
    case 1: return HKEY_CURRENT_CONFIG;
    case 3: return HKEY_LOCAL_MACHINE;
    case 4: return HKEY_USERS;
    // Index 2 has no case of its own and lands here. An index out of range gets this same root,
    // although GetHkeyName returns an empty text for it.
    default: return HKEY_CURRENT_USER;
    }
}

int ReadRegistryBytes(RegKey root, const std::string& subKey, const std::string& valueName,
                      std::string& buffer, size_t bufferSize) {
    buffer.clear();
    RegistryBackend& reg = GetRegistry();
    RegKey key = 0;
    if (reg.OpenKey(root, subKey, KEY_QUERY_VALUE, key) != kRegOk) return 0;
    uint32_t type = 0;
    std::string data;
    // A value of exactly bufferSize bytes still fits. A missing or larger one leaves the buffer
    // empty while the call returns 1, so the result tells only that the key opened. Unlike the
    // index version, zeros inside a text stay.
    if (reg.QueryValue(key, valueName, type, data) == kRegOk && data.size() <= bufferSize)
        buffer = std::move(data);
    reg.CloseKey(key);
    return 1;
}

int ReadRegistryValueByRootIndex(int rootIndex, const std::string& subKey, const std::string& valueName,
                                 std::string& buffer, size_t bufferSize, uint32_t& type) {
    buffer.clear();
    RegistryBackend& reg = GetRegistry();
    RegKey key = 0;
    if (reg.OpenKey(GetHkeyByRootIndex(rootIndex), subKey, KEY_QUERY_VALUE, key) != kRegOk) return 0;
    int result = 0;
    // Reached only once the key has opened, which is the whole proof this marker needs; no value
    // is queried.
    if (valueName == "**keyexists**") {
        type = REG_SZ;
        buffer = "TRUE";
        result = 1;
    } else {
        uint32_t t = 0;
        std::string data;
        // The size is compared before the cut at the zero, so a terminator counts: four characters
        // stored with their zero need a bufferSize of 5. On failure type keeps the caller's value.
        if (reg.QueryValue(key, valueName, t, data) == kRegOk && data.size() <= bufferSize) {
            // The text ends at its first zero, so "AB\0CD" becomes "AB". Other types, REG_MULTI_SZ
            // and binary among them, keep their zeros as data.
            if (t == REG_SZ || t == REG_EXPAND_SZ || t == REG_LINK) {
                size_t zero = data.find('\0');
                if (zero != std::string::npos) data.resize(zero);
            }
            buffer = std::move(data);
            type = t;
            result = 1;
        }
    }
    reg.CloseKey(key);
    return result;
}

int ReadIniSection(std::vector<std::string>* list, const std::string& iniPath, const std::string& section) {
    if (!list) return 0;
    // Cleared before the other checks, so a failed call leaves an empty list and not the entries
    // of an earlier one.
    list->clear();
    if (iniPath.empty() || section.empty()) return 0;
    if (!qv::platform::NonRegularFileReason(iniPath).empty()) return 0;

    std::vector<std::string> lines;
    qv::ini::ReadSectionLines(iniPath, section, lines, 32000);
    for (const std::string& line : lines) {
        size_t eq = line.find('=');
        // Without a '=' eq is npos, so substr takes the whole line as the key and the value stays
        // empty. Both are pushed even then, which keeps keys at even positions and values at odd
        // ones.
        std::string key = line.substr(0, eq);
        std::string value;
        if (eq != std::string::npos)
            for (size_t i = eq + 1; i < line.size(); ++i)
                if (line[i] != '=') value += line[i];
        list->push_back(std::move(key));
        list->push_back(std::move(value));
    }
    return 1;
}

namespace {

// True when the export table of the image names `wanted`.
bool ExportsName(const PeImage& image, const char* wanted) {
    uint32_t dirRva = 0, dirSize = 0, dir = 0;
    if (!image.GetDataDirectory(kDirExport, dirRva, dirSize) || dirRva == 0) return false;
    // 40 bytes is the size of a PE export directory; the number of names sits at offset 24 and the
    // RVA of the name table at 32.
    if (!image.RvaToOffset(dirRva, 40, dir)) return false;
    const uint8_t* data = image.Data();
    uint32_t count = PeRead32(data + dir + 24);
    uint32_t namesRva = PeRead32(data + dir + 32);
    uint32_t names = 0;
    // Each name entry takes four bytes, so a count above a quarter of the image size can't be
    // true. Testing that before the multiplication matters: 0x40000001 * 4 would wrap to 4 in 32
    // bits and pass as a tiny table.
    if (count == 0 || count > image.Size() / 4 || !image.RvaToOffset(namesRva, count * 4, names)) return false;
    // Comparing the zero too makes the match exact: "DllRegisterServer" is compared over 18 bytes,
    // so a longer name that merely starts with it differs at the last one.
    const uint32_t len = static_cast<uint32_t>(std::strlen(wanted)) + 1;  // with its zero
    // A linear scan, so the names needn't be sorted; an entry whose RVA doesn't resolve is skipped
    // and the search goes on.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t name = 0;
        if (image.RvaToOffset(PeRead32(data + names + 4 * i), len, name) &&
            std::memcmp(data + name, wanted, len) == 0)
            return true;
    }
    return false;
}

} // namespace

bool IsSelfRegisteringLibrary(std::string path, uint32_t* lastError) {
    // Expanded before the ending is tested, as the ending may itself come from a constant.
    if (IProjectContext* context = GetProjectContext()) path = context->ExpandDesignTimeText(path);
    // Guards the subtraction below: on a shorter path size() - 3 would wrap and substr would
    // throw.
    if (path.size() < 3) return false;
    const std::string ext = ToLowerAscii(path.substr(path.size() - 3));
    if (ext != "dll" && ext != "ocx") return false;

    // Stores the code and yields false, so each failing step below can report and leave in one
    // statement.
    auto fail = [lastError](uint32_t code) {
        if (lastError) *lastError = code;
        return false;
    };
    CMappedFileView view(path);
    if (view.GetStatus() != CMappedFileView::kReady) {
        // An empty file cannot be mapped: it exists but is no library.
        return fail(PathExists(path) && !IsDirectory(path) ? kLibraryBadFormat : kLibraryNotFound);
    }
    PeImage image;
    if (!image.Parse(view.GetView(), view.GetSize())) return fail(kLibraryBadFormat);
    if (!ExportsName(image, "DllRegisterServer")) return fail(kLibraryNoExport);
    return true;
}

void PumpAppMessagesAndIdle() { PumpPendingMessages(); }
