#pragma once
// When to start the updater program: at most once every FrequencyDays days
// (every start with 0), while updates are enabled. The bookkeeping lives in
// the Updates section of the preferences, which are reloaded before the
// test and saved after it whatever its outcome.
//
// Nothing is started from here: the launcher is handed the program and its
// arguments, and without one the due check only moves the last day on.

#include "project/DesignTimeConstants.h"

#include <cstdint>
#include <functional>
#include <string>

class PreferencesData;

class CUpdateCheckScheduler {
public:
    // Takes the program's path and its arguments.
    using Launcher = std::function<void(const std::string& program, const std::string& arguments)>;

    // clock: the local time of "today"; unset, the system's.
    explicit CUpdateCheckScheduler(PreferencesData& preferences, DesignTimeClock clock = {});
    virtual ~CUpdateCheckScheduler() = default;

    // The preferences reloaded from their file, then the four values taken.
    bool Load();
    // The four values into the preferences, and their file saved; false
    // when it could not be written.
    bool Save();
    // Loads; when enabled and due, makes today the last day and hands the
    // updater to the launcher; saves in every case. False when the load or
    // the save failed.
    bool RunUpdateCheckIfDue();
    // Whether a check on that day is due for the values held.
    bool IsDue(uint32_t today) const;
    // The updater's arguments: "/QUIET" for a quiet check, then the extra
    // arguments.
    std::string LaunchArguments() const;
    uint32_t Today() const;

    void SetLauncher(Launcher launcher) { m_launcher = std::move(launcher); }

    std::string UpdaterPath;
    std::string UpdaterArguments;
    int32_t Enabled = 1;
    int32_t FrequencyDays = 10;
    int32_t Quiet = 0;
    uint32_t LastCheckDay = 0;

private:
    PreferencesData& m_prefs;
    DesignTimeClock m_clock;
    Launcher m_launcher;
};
