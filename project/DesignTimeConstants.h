#pragma once
// The design-time constants: the #NAME# values that sources, destinations,
// output paths and screen texts may hold and that are expanded at design and
// build time. The list is filled on demand from a build configuration's
// constants, the version range, folders of this machine and the date; it
// does not keep itself current.

#include "project/SessionVarManager.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

class CBuildConfig;
class CBuildConfigList;

// The clock the date constants read; empty means the system clock.
using DesignTimeClock = std::function<time_t()>;

// What the fill needs of the open project.
struct DesignTimeConstantInputs {
    const CBuildConfig* config = nullptr;  // none: only folder and date constants
    std::string windowsFolder;             // #WINDIR#
    std::string systemFolder;              // #SYSDIR#
    std::string programFolder;             // #QVDIR#
    std::string projectPath;               // the project file; empty when never saved
    // The project's session variables; "%WindowsFolder%" is expanded through
    // them when neither the shell nor the registry knows the common files.
    const CSessionVarManager* sessionVars = nullptr;
    DesignTimeClock clock;
};

class CDesignTimeConstants : public CSessionVarManager {
public:
    CDesignTimeConstants();
    ~CDesignTimeConstants() override;

    // Empties the list, then fills it (see FillDesignTimeConstants).
    void Build(const DesignTimeConstantInputs& inputs);
};

// Empties target, then sets, in this order and each with type 10: the
// configuration's constants (a name starting with "#ASC" in any case holds
// the character of its value's code modulo 256), #OLDESTVERSION# and
// #NEWESTVERSION#, the folders, #PROJECTFILEDIR# and the date and time
// constants, all from one reading of the clock in local time. A constant
// that a later step names again is overwritten in place.
void FillDesignTimeConstants(CSessionVarManager& target, const DesignTimeConstantInputs& inputs);

// The configuration the constants are built for when none is given: the one
// named selectedName when that is set and found, else the first; nullptr
// for an empty list.
const CBuildConfig* SelectDesignTimeConfig(const CBuildConfigList& configs, const std::string& selectedName);

// The value of a "#ASC..." constant: the character of the leading decimal
// number of value modulo 256 (UTF-8 for codes from 128), empty for code 0.
std::string AsciiConstantValue(const std::string& value);

// Today's Julian day number in local time (JulianDayNumber of
// project/PreferencesData.h).
uint32_t GetJulianDate(const DesignTimeClock& clock = {});
