#include "shell/UpdateCheckScheduler.h"

#include "project/PreferencesData.h"

CUpdateCheckScheduler::CUpdateCheckScheduler(PreferencesData& preferences, DesignTimeClock clock)
    : m_prefs(preferences), m_clock(std::move(clock)) {
    LastCheckDay = Today();
}

uint32_t CUpdateCheckScheduler::Today() const { return GetJulianDate(m_clock); }

bool CUpdateCheckScheduler::Load() {
    m_prefs.Load();
    Enabled = m_prefs.UpdateEnabled;
    FrequencyDays = m_prefs.Frequency;
    Quiet = m_prefs.HideInterface;
    LastCheckDay = m_prefs.JulianLastUpdateDate;
    return true;
}

bool CUpdateCheckScheduler::Save() {
    m_prefs.UpdateEnabled = Enabled;
    m_prefs.Frequency = FrequencyDays;
    m_prefs.HideInterface = Quiet;
    m_prefs.JulianLastUpdateDate = LastCheckDay;
    return m_prefs.Save() != 0;
}

bool CUpdateCheckScheduler::IsDue(uint32_t today) const {
    // A last day after today (a clock that was set wrong, a damaged file)
    // would hold every check back until that day comes: it counts as due,
    // and today becomes the last day.
    if (LastCheckDay > today) return true;
    return static_cast<int64_t>(today) - static_cast<int64_t>(LastCheckDay) >= static_cast<int64_t>(FrequencyDays);
}

std::string CUpdateCheckScheduler::LaunchArguments() const {
    if (!Quiet) return UpdaterArguments;
    return UpdaterArguments.empty() ? std::string("/QUIET") : "/QUIET " + UpdaterArguments;
}

bool CUpdateCheckScheduler::RunUpdateCheckIfDue() {
    const uint32_t today = Today();
    if (!Load()) return false;
    if (Enabled && IsDue(today)) {
        LastCheckDay = today;
        if (m_launcher) m_launcher(UpdaterPath, LaunchArguments());
    }
    return Save();
}
