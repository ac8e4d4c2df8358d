/*
 * Gives a project's variable list its content from two sources: the defaults file, and the machine
 * the program runs on. Reading a project runs the base reader and then appends the defaults whose
 * names are still absent, so what the project holds comes first. RefreshBuiltinValues asks the
 * program path, the shell folders, the registry and the environment, and stores each answer in the
 * list through Set. Its steps depend on one another, since several values are read back through
 * Expand from variables set a few lines earlier. DefaultsFilePath has to be filled before the
 * defaults can be read.
 */
#include "project/ProjectSessionVarManager.h"

#include "controls/PathUtils.h"
#include "controls/SystemUtils.h"
#include "core/OsVersionInfo.h"
#include "core/ShellFolders.h"
#include "platform/PathLimit.h"
#include "platform/Registry.h"
#include "platform/ShellFolders.h"
#include "platform/SystemInfo.h"
#include "platform/WinPathString.h"

#include <cstdlib>

namespace {

namespace pf = qv::platform;

// Limit for the module and system paths below: a module path that reaches it is cut to one
// character less, while a system path that reaches it is dropped.
constexpr size_t kMaxPath = pf::kMaxPathLength;
const char* const kWindowsKey = "Software\\Microsoft\\Windows\\CurrentVersion";
const char* const kWindowsNtKey = "Software\\Microsoft\\Windows NT\\CurrentVersion";
const char* const kShellFoldersKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

std::string CsidlFolder(int csidl) { return GetCsidlFolderPath(csidl); }

// A registry key opened for reading, closed with the object.
class ReadKey {
public:
    ReadKey(pf::RegKey root, const char* subKey) {
        // m_open records success alone, so the destructor closes a key exactly when this call
        // opened one.
        m_open = pf::GetRegistry().OpenKey(root, subKey, pf::KEY_READ, m_key) == pf::kRegOk;
    }
    ~ReadKey() {
        if (m_open) pf::GetRegistry().CloseKey(m_key);
    }
    // A copy would close the same key a second time.
    ReadKey(const ReadKey&) = delete;
    ReadKey& operator=(const ReadKey&) = delete;

    bool IsOpen() const { return m_open; }
    // The string value up to its first zero; empty when it is missing or
    // holds no text.
    std::string String(const char* name) const {
        uint32_t type = 0;
        std::string data;
        // A key that did not open gives an empty string here too, so callers ask IsOpen only where
        // they want another fallback.
        if (!m_open || pf::GetRegistry().QueryValue(m_key, name, type, data) != pf::kRegOk) return {};
        // Text of type REG_EXPAND_SZ is returned as stored, with its %names% still in it.
        if (type != pf::REG_SZ && type != pf::REG_EXPAND_SZ && type != pf::REG_LINK) return {};
        const size_t zero = data.find('\0');
        if (zero != std::string::npos) data.resize(zero);
        return data;
    }

private:
    pf::RegKey m_key = 0;
    bool m_open = false;
};

// The environment expansion of "%name%": the setting's value, or the text
// itself when the setting is not there.
std::string ExpandEnvironmentName(const char* name) {
    // A setting that exists but is empty counts as missing. The caller recognises the missing case
    // by getting "%name%" back unchanged.
    const char* v = getenv(name);
    if (!v || !*v) return std::string("%") + name + "%";
    std::string s(v);
    // Longer values are cut to 1023 bytes.
    if (s.size() > 1023) s.resize(1023);
    return s;
}

} // namespace

CProjectSessionVarManager::~CProjectSessionVarManager() = default;

// LoadFromFile ends in the virtual LoadFromXml, so the override below runs here as well. With
// clear false the file's variables go behind the present ones, and a name held twice is still
// found at its earlier entry.
void CProjectSessionVarManager::LoadDefaults() { LoadFromFile(DefaultsFilePath, false); }

void CProjectSessionVarManager::AddMissingDefaults() {
    CSessionVarManager defaults;
    // The local list is a plain CSessionVarManager on purpose: its LoadFromXml is the base one. A
    // CProjectSessionVarManager here would come back into this method without end.
    defaults.LoadFromFile(DefaultsFilePath, true);
    // The variables are copied, because the local list owns its own and deletes them on return.
    // Find sees what was just added, so a name that the file holds twice is added once. If the
    // file cannot be read, the loop has nothing to do.
    for (const auto& var : defaults.GetList())
        if (var && !Find(var->Name)) Add(std::make_unique<CSessionVar>(var->Name, var->Value, var->Type));
}

bool CProjectSessionVarManager::LoadFromXml(CXmlDocument& doc, bool clear) {
    const bool ok = CSessionVarManager::LoadFromXml(doc, clear);
    AddMissingDefaults();
    return ok;
}

void CProjectSessionVarManager::RefreshBuiltinValues() {
    const int32_t kBuiltin = CSessionVar::kTypeBuiltin;
    // Platform 1 is the Windows 95 family; it decides the registration key and the source of the
    // common folders below.
    const bool platform1 = COsVersionInfo().PlatformId == 1;

    // The running program.
    std::string module = pf::GetModuleFilePath();
    if (module.size() >= kMaxPath) module.resize(kMaxPath - 1);
    Set("%SourceFilename%", module, kBuiltin);
    std::string moduleFolder, moduleName;
    // When the path cannot be split, %SourceFolder% keeps what it had.
    if (pf::SplitWinPath(module, moduleFolder, moduleName)) Set("%SourceFolder%", moduleFolder, kBuiltin);
    std::string drive;
    // A network path has no drive letter, so its server part is taken: \\server\share\app.exe
    // gives \\server, as the search for the next backslash starts behind the leading two.
    // C:\App\app.exe gives C: through the other branch.
    if (module.compare(0, 2, "\\\\") == 0) {
        const size_t slash = module.find('\\', 2);
        if (slash != std::string::npos) drive = module.substr(0, slash);
    } else {
        drive = module.substr(0, 2);
    }
    Set("%SourceDrive%", drive, kBuiltin);

    // Windows, system and temporary folders.
    std::string windows = pf::StripTrailingBackslashes(CShellFolders::GetSpecialFolderPath(pf::CSIDL_WINDOWS));
    Set("%WindowsFolder%", windows, kBuiltin);
    // Read back through the list, so that names inside the value are resolved as well. C:\WINDOWS
    // gives the drive C:. With fewer than two characters %SystemDrive% is left as it was.
    const std::string expandedWindows = Expand("%WindowsFolder%");
    if (expandedWindows.size() >= 2) Set("%SystemDrive%", expandedWindows.substr(0, 2), kBuiltin);
    std::string system = pf::GetSystemFolderPath();
    if (system.size() >= kMaxPath) system.clear();  // does not fit the buffer
    system = pf::StripTrailingBackslashes(system);
    Set("%SystemFolder%", system, kBuiltin);
    for (const char* name : {"%TempFolder%", "%TempLaunchFolder%"}) {
        std::string temp = pf::StripTrailingBackslashes(pf::GetTempFolderPath());
        // Without a temporary folder the program's own folder is used, which is why %SourceFolder%
        // has to be set before this loop.
        if (temp.empty()) temp = Expand("%SourceFolder%");
        Set(name, temp, kBuiltin);
    }

    // Registration.
    Set("%RegOwner%", "", kBuiltin);
    Set("%RegOrganization%", "", kBuiltin);
    {
        ReadKey key(pf::HKEY_LOCAL_MACHINE, platform1 ? kWindowsKey : kWindowsNtKey);
        if (key.IsOpen()) {
            Set("%RegOwner%", key.String("RegisteredOwner"), kBuiltin);
            Set("%RegOrganization%", key.String("RegisteredOrganization"), kBuiltin);
        }
    }

    // Shell folders; on the 95 family the common start menu, programs,
    // startup and desktop folders are the user's.
    auto commonOr = [&](int csidl, const char* perUser) {
        return platform1 ? Expand(perUser) : CsidlFolder(csidl);
    };
    Set("%FontsFolder%", CsidlFolder(pf::CSIDL_FONTS), kBuiltin);
    Set("%DesktopFolder%", CsidlFolder(pf::CSIDL_DESKTOP), kBuiltin);
    Set("%DesktopFolderCommon%", commonOr(pf::CSIDL_COMMON_DESKTOPDIRECTORY, "%DesktopFolder%"), kBuiltin);
    Set("%StartFolder%", CsidlFolder(pf::CSIDL_STARTMENU), kBuiltin);
    Set("%StartFolderCommon%", commonOr(pf::CSIDL_COMMON_STARTMENU, "%StartFolder%"), kBuiltin);
    Set("%ApplicationDataFolder%", CsidlFolder(pf::CSIDL_APPDATA), kBuiltin);
    Set("%ApplicationDataFolderCommon%", CsidlFolder(pf::CSIDL_COMMON_APPDATA), kBuiltin);
    Set("%StartProgramsFolder%", CsidlFolder(pf::CSIDL_PROGRAMS), kBuiltin);
    Set("%StartProgramsFolderCommon%", commonOr(pf::CSIDL_COMMON_PROGRAMS, "%StartProgramsFolder%"), kBuiltin);
    Set("%StartupFolder%", CsidlFolder(pf::CSIDL_STARTUP), kBuiltin);
    Set("%StartupFolderCommon%", commonOr(pf::CSIDL_COMMON_STARTUP, "%StartupFolder%"), kBuiltin);

    {
        ReadKey key(pf::HKEY_LOCAL_MACHINE, kWindowsKey);
        std::string common = GetCommonFilesFolder();
        common = pf::StripTrailingBackslashes(common);
        Set("%CommonFilesFolder%", common, kBuiltin);
        // The fixed path is used only when the key does not open; an open key without
        // ProgramFilesDir gives an empty value.
        Set("%ProgramFilesFolder%", key.IsOpen() ? key.String("ProgramFilesDir") : "C:\\Program Files", kBuiltin);
    }

    std::string documents = CsidlFolder(pf::CSIDL_PERSONAL);
    // Two characters or fewer is no usable folder, only an empty answer or a bare drive. The
    // user's Shell Folders entry is tried next, and "C:" is the last resort, so this variable
    // never ends up empty.
    if (documents.size() <= 2) {
        ReadKey key(pf::HKEY_CURRENT_USER, kShellFoldersKey);
        documents = key.IsOpen() ? key.String("Personal") : std::string();
        if (documents.size() <= 2) documents = "C:";
    }
    Set("%MyDocumentsFolder%", documents, kBuiltin);
    Set("%CommonDocumentsFolder%", CsidlFolder(pf::CSIDL_COMMON_DOCUMENTS), kBuiltin);
    Set("%MyMusicFolder%", CsidlFolder(pf::CSIDL_MYMUSIC), kBuiltin);
    Set("%MyMusicFolderCommon%", CsidlFolder(pf::CSIDL_COMMON_MUSIC), kBuiltin);
    Set("%MyPicturesFolder%", CsidlFolder(pf::CSIDL_MYPICTURES), kBuiltin);
    Set("%MyPicturesFolderCommon%", CsidlFolder(pf::CSIDL_COMMON_PICTURES), kBuiltin);
    Set("%MyVideosFolder%", CsidlFolder(pf::CSIDL_MYVIDEO), kBuiltin);
    Set("%MyVideosFolderCommon%", CsidlFolder(pf::CSIDL_COMMON_VIDEO), kBuiltin);

    // ProgramW6432 names the 64-bit folder even for a 32-bit program on 64-bit Windows. Where it
    // is not set, the unexpanded name comes back and the ordinary shell folder is taken; the
    // common files below follow the same pattern.
    std::string programFiles64 = ExpandEnvironmentName("ProgramW6432");
    if (programFiles64 == "%ProgramW6432%") programFiles64 = CsidlFolder(pf::CSIDL_PROGRAM_FILES);
    Set("%ProgramFilesFolder64%", programFiles64, kBuiltin);
    std::string commonFiles64 = ExpandEnvironmentName("CommonProgramW6432");
    if (commonFiles64 == "%CommonProgramW6432%") commonFiles64 = CsidlFolder(pf::CSIDL_PROGRAM_FILES_COMMON);
    Set("%CommonFilesFolder64%", commonFiles64, kBuiltin);
}
