/*
 * Checks how a Windows version is named and flagged, and which users count as administrators under
 * it. The version comes from an environment variable, so each case sets the variable for a limited
 * scope and then creates the object or calls the function that depends on it. The administrator
 * tests compare against the effective user id of the running process, so they hold for root and
 * for ordinary users.
 */
#include "core/OsVersionInfo.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The names of the flags that are set.
std::vector<std::string> Flags(const COsVersionInfo& v) {
    // A flag missing from this table would go unnoticed when set by mistake, so a new flag in the
    // class needs an entry here too.
    const std::pair<bool, const char*> all[] = {
        {v.bWindows95, "95"},         {v.bWindows98, "98"},
        {v.bWindowsME, "ME"},         {v.bWindowsNT3, "NT3"},
        {v.bWindowsNT4, "NT4"},       {v.bWindows2000, "2000"},
        {v.bWindowsXP, "XP"},         {v.bWindowsNT52, "NT52"},
        {v.bWindowsVista, "Vista"},   {v.bWindowsServer2008, "Server2008"},
        {v.bWindows7, "7"},           {v.bWindowsServer2008R2, "Server2008R2"},
        {v.bWindows8, "8"},           {v.bWindowsServer2012, "Server2012"},
        {v.bWindows81, "8.1"},        {v.bWindowsServer2012R2, "Server2012R2"},
        {v.bWindows10, "10"},         {v.bWindowsServer10, "Server10"},
    };
    std::vector<std::string> set;
    for (const auto& [on, name] : all)
        if (on) set.push_back(name);
    return set;
}

} // namespace

// The name and the flag are checked separately because they can disagree: a failed query gives an
// unknown name but still sets the Windows 95 flag.
TEST(COsVersionInfo, NamesTheVersionAndSetsAtMostOneFlag) {
    struct Case {
        const char* setting;
        const char* name;
        const char* flag;  // nullptr: none
        uint32_t platformId, major, minor, build;
    };
    // The rows also fix the fallbacks. A server suffix changes 6.3 from Windows 8.1 to Server 2012
    // R2 but makes no difference for 5.2, and dc counts as a server. The unlisted 5.3 falls back
    // to Windows XP, whereas 6.4 and 10.1 stay unknown. A missing minor or build part reads as 0,
    // except that the unset variable gives 10.0.19045.
    const Case cases[] = {
        {nullptr, "Windows 10", "10", 2, 10, 0, 19045},
        {"10.0.20348 server", "Windows Server 10", "Server10", 2, 10, 0, 20348},
        {"10.0.17763 dc", "Windows Server 10", "Server10", 2, 10, 0, 17763},
        {"6.3.9600", "Windows 8.1", "8.1", 2, 6, 3, 9600},
        {"6.3.9600 server", "Windows Server 2012 R2", "Server2012R2", 2, 6, 3, 9600},
        {"6.2", "Windows 8", "8", 2, 6, 2, 0},
        {"6.2 server", "Windows Server 2012", "Server2012", 2, 6, 2, 0},
        {"6.1.7601", "Windows 7", "7", 2, 6, 1, 7601},
        {"6.1 server", "Windows Server 2008 R2", "Server2008R2", 2, 6, 1, 0},
        {"6.0.6002", "Windows Vista", "Vista", 2, 6, 0, 6002},
        {"6.0 server", "Windows Server 2008", "Server2008", 2, 6, 0, 0},
        {"5.2.3790", "Windows Server,XP x64", "NT52", 2, 5, 2, 3790},
        {"5.2.3790 server", "Windows Server,XP x64", "NT52", 2, 5, 2, 3790},
        {"5.1.2600", "Windows XP", "XP", 2, 5, 1, 2600},
        {"5.3", "Windows XP", "XP", 2, 5, 3, 0},
        {"5.0.2195", "Windows 2000", "2000", 2, 5, 0, 2195},
        {"4.0.1381", "Windows NT 4", "NT4", 2, 4, 0, 1381},
        {"3.51.1057", "Windows NT 3", "NT3", 2, 3, 51, 1057},
        {"6.4", "Unknown OS", nullptr, 2, 6, 4, 0},
        {"7.0", "Unknown OS", nullptr, 2, 7, 0, 0},
        {"10.1", "Unknown OS", nullptr, 2, 10, 1, 0},
        {"11.0", "Unknown OS", nullptr, 2, 11, 0, 0},
        {"2.0", "Unknown OS", nullptr, 2, 2, 0, 0},
        {"4.0.950 9x", "Windows 95", "95", 1, 4, 0, 950},
        {"3.95 9x", "Windows 95", "95", 1, 3, 95, 0},
        {"4.10.2222 9x", "Windows 98", "98", 1, 4, 10, 2222},
        {"4.90.3000 9x", "Windows ME", "ME", 1, 4, 90, 3000},
        // A failed query: the Windows 95 flag and nothing else.
        {"not a version", "Unknown OS", "95", 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Must be in place before the object is created, since nothing is called on it afterwards
        // to read the version. It ends with each pass, so no row sees the setting of another.
        qvtest::ScopedEnv env("QUORVANE_WINVER", c.setting);
        COsVersionInfo v;
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        EXPECT_EQ(v.Name, c.name);
        // Comparing the whole list rejects extra flags as well as a missing one.
        EXPECT_EQ(Flags(v), c.flag ? std::vector<std::string>{c.flag} : std::vector<std::string>{});
        EXPECT_EQ(v.PlatformId, c.platformId);
        EXPECT_EQ(v.MajorVersion, c.major);
        EXPECT_EQ(v.MinorVersion, c.minor);
        EXPECT_EQ(v.BuildNumber, c.build);
    }
}

TEST(IsUserAdministrator, IsRootOnNtAndAlwaysTrueWithoutTokens) {
    bool root = geteuid() == 0;
    EXPECT_EQ(IsUserAdministrator(), root);
    EXPECT_FALSE(IsUserLimitedAdministrator());  // root's token is never filtered
    {
        qvtest::ScopedEnv xp("QUORVANE_WINVER", "5.1.2600");
        EXPECT_EQ(IsUserAdministrator(), root);
        // Under 5.1 both functions are expected to agree: root counts as a limited administrator
        // too, unlike in the check above.
        EXPECT_EQ(IsUserLimitedAdministrator(), root);
    }
    // The first is a 9x version and the second fails to parse, which the table above shows also
    // ends up as platform 1. Both must give true whoever runs the test.
    for (const char* noTokens : {"4.10.2222 9x", "garbage"}) {
        qvtest::ScopedEnv env("QUORVANE_WINVER", noTokens);
        EXPECT_TRUE(IsUserAdministrator()) << noTokens;
    }
}
