/*
 * Fills a constant list with values from one build configuration, this machine's folders and the
 * current date. FillDesignTimeConstants clears the target and sets the configuration's constants
 * first, so a built-in constant of the same name wins. The two folder lookups ask the shell, then
 * the registry, and end in a fallback text. The ISO and European dates come last because they read
 * the year, month and day back out of the target.
 */
#include "project/DesignTimeConstants.h"

#include "controls/SystemUtils.h"
#include "platform/Registry.h"
#include "platform/ShellFolders.h"
#include "project/BuildConfig.h"
#include "project/BuildConfigList.h"
#include "project/PreferencesData.h"
#include "project/SessionVar.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t kConstantType = CSessionVar::kTypeCustom;
const char* const kCurrentVersionKey = "Software\\Microsoft\\Windows\\CurrentVersion";

// Leading decimal number as the C library's atoi reads it, saturated to 32 bits.
int32_t LeadingInt(const std::string& text) {
    errno = 0;
    // strtoll saturates at the 64-bit limits, so a digit string too long even for that still ends
    // at the 32-bit limit below. Text without a leading number gives 0.
    long long v = strtoll(text.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

std::string TwoDigits(const std::string& s) { return s.size() == 1 ? "0" + s : s; }

std::string Number(int v) { return std::to_string(v); }

// The registry value of the current-version key: opened says whether the key
// could be read at all; a missing value gives an empty text.
std::string CurrentVersionValue(const char* valueName, bool& opened) {
    using namespace qv::platform;
    RegKey key = 0;
    // Opened only to learn whether the key can be read, then closed at once; RegReadString is
    // given the path again.
    opened = GetRegistry().OpenKey(HKEY_LOCAL_MACHINE, kCurrentVersionKey, KEY_READ, key) == kRegOk;
    if (!opened) return {};
    GetRegistry().CloseKey(key);
    std::string value;
    if (!RegReadString(HKEY_LOCAL_MACHINE, kCurrentVersionKey, valueName, value)) value.clear();
    return value;
}

std::string ProgramFilesFolder() {
    std::string path = GetCsidlFolderPath(qv::platform::CSIDL_PROGRAM_FILES);
    if (!path.empty()) return path;
    bool opened = false;
    std::string value = CurrentVersionValue("ProgramFilesDir", opened);
    // A key that opens but has no such value gives an empty text; the fixed path serves only when
    // the key cannot be opened.
    return opened ? value : "C:\\Program Files";
}

std::string CommonFilesFolder(const CSessionVarManager* sessionVars) {
    std::string path = GetCsidlFolderPath(qv::platform::CSIDL_PROGRAM_FILES_COMMON);
    if (!path.empty()) return path;
    bool opened = false;
    std::string value = CurrentVersionValue("CommonFilesDir", opened);
    if (opened) return value;
    const std::string windows = "%WindowsFolder%";
    // Without session variables the placeholder is returned unexpanded.
    return sessionVars ? sessionVars->Expand(windows) : windows;
}

std::string ProjectFileFolder(const std::string& projectPath) {
    // The last backslash is cut off with the file name: "D:\Work\a.prj" gives "D:\Work", and
    // "D:\a.prj" gives "D:".
    size_t slash = projectPath.rfind('\\');
    if (projectPath.empty() || slash == std::string::npos) return "C:\\";
    return projectPath.substr(0, slash);
}

std::tm LocalNow(const DesignTimeClock& clock) {
    time_t now = clock ? clock() : time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

} // namespace

CDesignTimeConstants::CDesignTimeConstants() = default;
CDesignTimeConstants::~CDesignTimeConstants() = default;

void CDesignTimeConstants::Build(const DesignTimeConstantInputs& inputs) { FillDesignTimeConstants(*this, inputs); }

std::string AsciiConstantValue(const std::string& value) {
    int code = LeadingInt(value) % 256;
    // The remainder keeps the sign of the number, so -1 stays -1 and is moved to 255 here. A value
    // of 321 gives 65, the letter A.
    if (code < 0) code += 256;
    if (code == 0) return {};
    if (code < 0x80) return std::string(1, static_cast<char>(code));
    // A byte above 127 is no text on its own: the character's UTF-8 form.
    std::string utf8;
    // Two bytes are enough for 128 to 255: code 233 (0xE9) becomes 0xC3 0xA9.
    utf8 += static_cast<char>(0xC0 | (code >> 6));
    utf8 += static_cast<char>(0x80 | (code & 0x3F));
    return utf8;
}

uint32_t GetJulianDate(const DesignTimeClock& clock) {
    std::tm t = LocalNow(clock);
    // tm_mon counts from 0 and tm_year from 1900, so both are shifted to calendar values first.
    return static_cast<uint32_t>(JulianDayNumber(t.tm_mon + 1, t.tm_mday, t.tm_year + 1900));
}

const CBuildConfig* SelectDesignTimeConfig(const CBuildConfigList& configs, const std::string& selectedName) {
    if (!selectedName.empty())
        if (const CBuildConfig* c = configs.FindByName(selectedName)) return c;
    return configs.Configs.empty() ? nullptr : configs.Configs.front().get();
}

void FillDesignTimeConstants(CSessionVarManager& target, const DesignTimeConstantInputs& in) {
    const std::tm now = LocalNow(in.clock);
    auto set = [&](const std::string& name, const std::string& value) { target.Set(name, value, kConstantType); };

    target.RemoveAll();

    if (const CBuildConfig* config = in.config) {
        for (const auto& var : config->Vars) {
            if (!var) continue;
            // The length is tested first so that the four index reads stay inside the name. A
            // constant "#ascTab#" with value "9" is stored as a tab character.
            const bool ascii = var->Name.size() >= 4 && (var->Name[0] == '#') &&
                               (var->Name[1] == 'A' || var->Name[1] == 'a') &&
                               (var->Name[2] == 'S' || var->Name[2] == 's') &&
                               (var->Name[3] == 'C' || var->Name[3] == 'c');
            set(var->Name, ascii ? AsciiConstantValue(var->Value) : var->Value);
        }
        // front and back need a non-empty list, so without versions neither constant is set. With
        // a single version both hold the same name.
        if (!config->VersionsInBuild.empty()) {
            set("#OLDESTVERSION#", config->VersionsInBuild.front());
            set("#NEWESTVERSION#", config->VersionsInBuild.back());
        }
    }

    set("#WINDIR#", in.windowsFolder);
    set("#SYSDIR#", in.systemFolder);
    set("#QVDIR#", in.programFolder);
    set("#PROGRAMFILESDIR#", ProgramFilesFolder());
    set("#COMMONFILESDIR#", CommonFilesFolder(in.sessionVars));
    set("#PROJECTFILEDIR#", ProjectFileFolder(in.projectPath));

    const int year = now.tm_year + 1900, month = now.tm_mon + 1;
    set("#JULIANDATE#", std::to_string(static_cast<uint32_t>(JulianDayNumber(month, now.tm_mday, year))));
    char date[32];
    // The double modulo keeps the year within 0 to 99 even for a negative one. 5 March 2024 gives
    // 03/05/24, month first.
    snprintf(date, sizeof date, "%02d/%02d/%02d", month, now.tm_mday, ((year % 100) + 100) % 100);
    set("#DATE#", date);
    set("#CURRENTMONTH#", Number(month));
    set("#CURRENTMONTH2#", TwoDigits(Number(month)));
    set("#CURRENTDAY#", Number(now.tm_mday));
    set("#CURRENTYEAR#", Number(year));
    set("#CURRENTHOUR#", Number(now.tm_hour));
    char hour2[16];
    snprintf(hour2, sizeof hour2, "%02d", now.tm_hour);
    set("#CURRENTHOUR2#", hour2);
    set("#CURRENTMINUTE#", TwoDigits(Number(now.tm_min)));
    set("#CURRENTSECOND#", TwoDigits(Number(now.tm_sec)));

    // The date forms take their parts back through the list.
    const std::string y = target.Expand("#CURRENTYEAR#");
    // #CURRENTMONTH# and #CURRENTDAY# are stored without a leading zero, so they are padded here.
    // 5 March 2024 gives 2024-03-05 and 05/03/24.
    const std::string m = TwoDigits(target.Expand("#CURRENTMONTH#"));
    const std::string d = TwoDigits(target.Expand("#CURRENTDAY#"));
    set("#ISODATE#", y + "-" + m + "-" + d);
    set("#EUROPEANDATE#", d + "/" + m + "/" + (y.size() >= 2 ? y.substr(y.size() - 2) : y));
}
