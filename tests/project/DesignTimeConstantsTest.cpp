/*
 * Checks the list of constants that Build derives from a configuration, a set of folders, the
 * project path and a clock. The fixture holds local time at UTC, and Inputs supplies fixed folders
 * and a clock stuck at a chosen instant, so the outcome can be stated exactly. The configuration's
 * own constants come first, then the version range, the folders and the date values; a computed
 * value replaces a constant of the same name where it stands. Other tests vary single inputs to
 * follow the fallbacks, the conversion of #ASC constants and the choice of configuration.
 */
#include "platform/Registry.h"
#include "platform/ShellFolders.h"
#include "project/BuildConfig.h"
#include "project/BuildConfigList.h"
#include "project/DesignTimeConstants.h"
#include "project/SessionVar.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using qvtest::ScopedEnv;

// Local time is UTC while it lives, so fixed instants give fixed fields.
class UtcTimeZone {
public:
    UtcTimeZone() {
        // The value is copied because a later setenv may invalidate the pointer from getenv. The
        // flag tells a TZ that was unset from one that was set but empty, so the destructor can
        // restore either.
        if (const char* old = getenv("TZ")) m_old = old, m_had = true;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~UtcTimeZone() {
        if (m_had) setenv("TZ", m_old.c_str(), 1);
        else unsetenv("TZ");
        // The C library must read TZ again, or later tests would keep running in UTC.
        tzset();
    }

private:
    std::string m_old;
    bool m_had = false;
};

class DesignTimeConstantsTest : public ::testing::Test {
protected:

    // Takes ordinary calendar numbers and shifts them to what tm expects: February 2026 becomes
    // year 126 and month 1. timegm reads the fields as UTC whatever TZ says.
    static time_t At(int year, int month, int day, int hour, int minute, int second) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        return timegm(&t);
    }

    DesignTimeConstantInputs Inputs(time_t now) {
        DesignTimeConstantInputs in;
        in.windowsFolder = "C:\\Windows";
        in.systemFolder = "C:\\Windows\\System32";
        in.programFolder = "Z:\\opt\\quorvane";
        in.projectPath = "Z:\\home\\ada\\product\\product.qv2";
        // Captures by value, because the parameter is gone by the time Build calls the clock.
        in.clock = [now] { return now; };
        return in;
    }

    // Keeps the order of the list, so one comparison checks names, values and sequence. It also
    // verifies on the way that each entry has type 10.
    static std::vector<std::pair<std::string, std::string>> Entries(const CSessionVarManager& list) {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& v : list.GetList()) {
            EXPECT_EQ(v->Type, 10) << v->Name;
            out.emplace_back(v->Name, v->Value);
        }
        return out;
    }

    UtcTimeZone m_tz;
    // An outer setting of these two variables would change the program and common files folders
    // that the tests expect.
    ScopedEnv m_pf{"QUORVANE_CSIDL_26", nullptr};
    ScopedEnv m_cf{"QUORVANE_CSIDL_2B", nullptr};
};

// A shell answer too long for a path makes the shell's folder empty.
const std::string kOverlong = "C:\\" + std::string(300, 'x');

TEST_F(DesignTimeConstantsTest, OrderAndValuesAtAFixedTime) {
    CBuildConfig config;
    config.VersionsInBuild = {"1.0", "1.1", "2.0"};
    config.Vars.push_back(std::make_unique<CBCVar>("#COMPANY#", "Zendrow"));
    config.Vars.push_back(std::make_unique<CBCVar>("#CURRENTYEAR#", "1999"));  // overwritten in place
    config.Vars.push_back(std::make_unique<CBCVar>("#ASCCR#", "13"));

    CDesignTimeConstants list;
    // Left over from before Build; it must not appear in the result.
    list.Set("#STALE#", "x", 10);
    // Month, day, hour, minute and second are all below ten, which shows which constants are
    // padded with a zero and which are not.
    auto in = Inputs(At(2026, 2, 3, 9, 5, 7));
    in.config = &config;
    list.Build(in);

    // #CURRENTYEAR# keeps its second place but holds 2026 instead of 1999. The oldest and newest
    // versions are the first and last names in the build. The Julian date can be worked out from
    // 2000-01-01, day 2451545: 26 years with 7 leap days are 9497 days, and 33 more reach 3
    // February, giving 2461075.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"#COMPANY#", "Zendrow"},
        {"#CURRENTYEAR#", "2026"},
        {"#ASCCR#", "\r"},
        {"#OLDESTVERSION#", "1.0"},
        {"#NEWESTVERSION#", "2.0"},
        {"#WINDIR#", "C:\\Windows"},
        {"#SYSDIR#", "C:\\Windows\\System32"},
        {"#QVDIR#", "Z:\\opt\\quorvane"},
        {"#PROGRAMFILESDIR#", "C:\\Program Files"},
        {"#COMMONFILESDIR#", "C:\\Program Files\\Common Files"},
        {"#PROJECTFILEDIR#", "Z:\\home\\ada\\product"},
        {"#JULIANDATE#", "2461075"},
        {"#DATE#", "02/03/26"},
        {"#CURRENTMONTH#", "2"},
        {"#CURRENTMONTH2#", "02"},
        {"#CURRENTDAY#", "3"},
        {"#CURRENTHOUR#", "9"},
        {"#CURRENTHOUR2#", "09"},
        {"#CURRENTMINUTE#", "05"},
        {"#CURRENTSECOND#", "07"},
        {"#ISODATE#", "2026-02-03"},
        {"#EUROPEANDATE#", "03/02/26"},
    };
    EXPECT_EQ(Entries(list), expected);
}

TEST_F(DesignTimeConstantsTest, TwoDigitFieldsAndAnAfternoon) {
    CDesignTimeConstants list;
    list.Build(Inputs(At(2031, 11, 28, 23, 59, 58)));
    // Hours run to 23, so an afternoon needs no further mark.
    EXPECT_EQ(list.GetValue("#CURRENTHOUR#"), "23");
    EXPECT_EQ(list.GetValue("#CURRENTMONTH#"), "11");
    EXPECT_EQ(list.GetValue("#CURRENTMONTH2#"), "11");
    EXPECT_EQ(list.GetValue("#ISODATE#"), "2031-11-28");
    EXPECT_EQ(list.GetValue("#EUROPEANDATE#"), "28/11/31");
    EXPECT_EQ(list.GetValue("#DATE#"), "11/28/31");
}

TEST_F(DesignTimeConstantsTest, NoConfigurationGivesOnlyFolderAndDateConstants) {
    CDesignTimeConstants list;
    auto in = Inputs(At(2026, 2, 3, 9, 5, 7));
    in.projectPath.clear();  // never saved
    list.Build(in);
    // Six folder constants and twelve for date and time. #CURRENTYEAR# is now appended among them,
    // since no configuration supplied it earlier.
    EXPECT_EQ(list.GetCount(), 18u);
    EXPECT_EQ(list.GetAt(0)->Name, "#WINDIR#");
    EXPECT_EQ(list.Find("#OLDESTVERSION#"), nullptr);
    EXPECT_EQ(list.GetValue("#PROJECTFILEDIR#"), "C:\\");

    // A configuration with no versions in the build leaves the range out.
    CBuildConfig config;
    in.config = &config;
    list.Build(in);
    EXPECT_EQ(list.Find("#OLDESTVERSION#"), nullptr);
    EXPECT_EQ(list.Find("#NEWESTVERSION#"), nullptr);

    // A path without a backslash has no folder either.
    in.projectPath = "product.qv2";
    list.Build(in);
    EXPECT_EQ(list.GetValue("#PROJECTFILEDIR#"), "C:\\");
}

TEST_F(DesignTimeConstantsTest, AscConstants) {
    // A value is converted only when its name begins with #ASC. The number at the front of the
    // text is taken modulo 256 and becomes one character, so 321 gives 321 - 256 = 65, an "A".
    // Zero, or text without a number, gives an empty value.
    struct Case {
        const char* name;
        const char* value;
        std::string expected;
    } cases[] = {
        {"#ASC13#", "13", "\r"},
        {"#asc10#", "10", "\n"},      // the prefix in any case
        {"#AsCtab#", "9", "\t"},
        {"#ASC0#", "0", ""},
        {"#ASCX#", "abc", ""},        // no number
        {"#ASC321#", "321", "A"},     // modulo 256
        {"#ASCLEAD#", " 66xyz", "B"},  // leading number
        {"#ASCNEG#", "-191", "A"},    // -191 + 256 = 65
        {"#ASCHI#", "233", "\xC3\xA9"},  // e acute, as UTF-8
        {"#ASK#", "13", "13"},        // not the prefix
    };
    CBuildConfig config;
    for (const auto& c : cases) config.Vars.push_back(std::make_unique<CBCVar>(c.name, c.value));
    CDesignTimeConstants list;
    auto in = Inputs(At(2026, 2, 3, 9, 5, 7));
    in.config = &config;
    list.Build(in);
    for (const auto& c : cases) EXPECT_EQ(list.GetValue(c.name), c.expected) << c.name;
}

TEST_F(DesignTimeConstantsTest, JulianDateOfTheLocalDay) {
    EXPECT_EQ(GetJulianDate([] { return time_t(946684800); }), 2451545u);      // 2000-01-01 00:00 UTC
    // This instant and the next are one second apart, on either side of midnight after a leap day,
    // so the day number must step by exactly one.
    EXPECT_EQ(GetJulianDate([] { return time_t(951868799); }), 2451604u);      // 2000-02-29 23:59:59
    EXPECT_EQ(GetJulianDate([] { return time_t(951868800); }), 2451605u);      // 2000-03-01 00:00
    {
        // Local time decides the day: 23:30 UTC is already the next day east.
        setenv("TZ", "UTC-2", 1);
        tzset();
        EXPECT_EQ(GetJulianDate([] { return time_t(946684800 - 1800); }), 2451545u);
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // The same instant as above, but back in UTC it still belongs to 31 December, one day less.
    EXPECT_EQ(GetJulianDate([] { return time_t(946684800 - 1800); }), 2451544u);
}

TEST_F(DesignTimeConstantsTest, ProgramAndCommonFilesFallBackThroughTheRegistry) {
    CSessionVarManager session;
    session.Set("%WindowsFolder%", "C:\\WINNT", 0);
    auto in = Inputs(At(2026, 2, 3, 9, 5, 7));
    in.sessionVars = &session;
    CDesignTimeConstants list;

    // The shell's answers, overridden.
    {
        ScopedEnv pf("QUORVANE_CSIDL_26", "D:\\Apps");
        ScopedEnv cf("QUORVANE_CSIDL_2B", "D:\\Apps\\Shared");
        list.Build(in);
        EXPECT_EQ(list.GetValue("#PROGRAMFILESDIR#"), "D:\\Apps");
        EXPECT_EQ(list.GetValue("#COMMONFILESDIR#"), "D:\\Apps\\Shared");
    }

    // From here to the end of the test the shell gives no usable folder, so each later Build shows
    // the next step of the fallback.
    ScopedEnv pf("QUORVANE_CSIDL_26", kOverlong.c_str());
    ScopedEnv cf("QUORVANE_CSIDL_2B", kOverlong.c_str());

    // No registry: the fixed program files folder and the session variable.
    list.Build(in);
    EXPECT_EQ(list.GetValue("#PROGRAMFILESDIR#"), "C:\\Program Files");
    EXPECT_EQ(list.GetValue("#COMMONFILESDIR#"), "C:\\WINNT");
    in.sessionVars = nullptr;
    list.Build(in);
    // Without session variables there is nothing to expand the name, so it stays as it is.
    EXPECT_EQ(list.GetValue("#COMMONFILESDIR#"), "%WindowsFolder%");

    using namespace qv::platform;
    MemoryRegistry reg;
    ScopedRegistry scoped(&reg);
    RegKey key = 0;
    ASSERT_EQ(reg.CreateKey(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", KEY_ALL_ACCESS, key),
              kRegOk);

    // The key opens but lacks the values: both are empty.
    list.Build(in);
    // The fixed folder serves only when the key cannot be opened. Once it opens, a missing value
    // is taken as empty.
    EXPECT_EQ(list.GetValue("#PROGRAMFILESDIR#"), "");
    EXPECT_EQ(list.GetValue("#COMMONFILESDIR#"), "");

    ASSERT_EQ(reg.SetValue(key, "ProgramFilesDir", REG_SZ, RegStringData("E:\\Programs")), kRegOk);
    ASSERT_EQ(reg.SetValue(key, "CommonFilesDir", REG_SZ, RegStringData("E:\\Programs\\Common")), kRegOk);
    // Closing the test's own handle first means the count of open handles at the end shows only
    // what Build left open.
    reg.CloseKey(key);
    list.Build(in);
    EXPECT_EQ(list.GetValue("#PROGRAMFILESDIR#"), "E:\\Programs");
    EXPECT_EQ(list.GetValue("#COMMONFILESDIR#"), "E:\\Programs\\Common");
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

TEST(DesignTimeConfigSelection, SelectedNameElseFirst) {
    CBuildConfigList configs;
    // An empty list has no first entry to fall back on, so callers must expect null.
    EXPECT_EQ(SelectDesignTimeConfig(configs, "Release"), nullptr);
    CBuildConfig* debug = configs.AddConfig("Debug");
    CBuildConfig* release = configs.AddConfig("Release");
    EXPECT_EQ(SelectDesignTimeConfig(configs, "Release"), release);
    EXPECT_EQ(SelectDesignTimeConfig(configs, "release"), debug);  // case-sensitive
    // An empty name matches nothing and selects the first configuration.
    EXPECT_EQ(SelectDesignTimeConfig(configs, ""), debug);
}

} // namespace
