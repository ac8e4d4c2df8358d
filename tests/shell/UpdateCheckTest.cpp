// The start-up update check: when it is due, what the updater is given,
// and what is written back; the web browser control's version that picks
// the connection settings' page.
#include "shell/UpdateCheckScheduler.h"

#include "platform/PeResourceEditor.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "project/PreferencesData.h"
#include "settings/InternetOptions.h"
#include "support/TestSupport.h"
#include "tools/pefixtures/PeTestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using qvtest::ReadHostFile;
using qvtest::WriteHostFile;

// Noon, local time, of the day with that Julian day number.
time_t NoonOfJulianDay(uint32_t jdn) {
    // 1 January 2000 is 2451545.
    std::tm t{};
    t.tm_year = 100;
    t.tm_mon = 0;
    // mktime carries days beyond the month's end into the following months. Day 2451555 gives 1 +
    // 2451555 - 2451545 = 11, the 11th of January 2000. The cast keeps the sum signed for days
    // before that year.
    t.tm_mday = 1 + static_cast<int>(jdn) - 2451545;
    // At noon a clock shift of an hour cannot move the time into a neighbouring day; the -1 below
    // lets mktime work out whether daylight saving applies.
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

class UpdateCheckTest : public ::testing::Test {
protected:
    // Host needs dir_, so dir_ has to stay declared before the three variables. They point at
    // folders that exist only once the body has run.
    UpdateCheckTest()
        : config_("XDG_CONFIG_HOME", Host("config").c_str()),
          docs_("QUORVANE_CSIDL_05", Host("docs").c_str()),
          tmp_("TMPDIR", Host("tmp").c_str()) {
        for (const char* d : {"config", "docs", "tmp"}) std::filesystem::create_directories(Host(d));
    }
    std::string Host(const std::string& rel) const { return dir_.hostPath(rel); }
    std::string FileHost() const { return Host("config/Zendrow/Quorvane/3.0/Preferences.xml"); }

    // Preferences.xml with these Updates values.
    void WritePreferences(int32_t enabled, int32_t frequency, int32_t quiet, uint32_t last) {
        PreferencesData p;
        // Loaded first so that values not set here keep what the file or the defaults give them.
        // Save answers nonzero on success. A failed ASSERT leaves only this helper, and the
        // calling test goes on.
        p.Load();
        p.UpdateEnabled = enabled;
        p.Frequency = frequency;
        p.HideInterface = quiet;
        p.JulianLastUpdateDate = last;
        ASSERT_NE(p.Save(), 0);
    }

    qvtest::TempDir dir_;
    qvtest::ScopedEnv config_, docs_, tmp_;
    qv::platform::RecordingServices rec_;
    qv::platform::ScopedServices scope_{&rec_};
};

TEST_F(UpdateCheckTest, DueChecksStartTheUpdaterAndMoveTheLastDay) {
    struct Case {
        const char* trace;
        int32_t enabled, frequency, quiet;
        const char* extra;
        uint32_t last, today;
        bool launched;
        const char* arguments;
        uint32_t lastAfter;
    };
    // A check is due when the days since the last one reach the frequency: 2451554 - 2451545 = 9
    // is short of 10, while 2451555 gives exactly 10. /QUIET goes in front of the extra arguments,
    // with a space only when there are some. The day moves on only when a check was due.
    const Case cases[] = {
        {"one day short", 1, 10, 0, "", 2451545, 2451554, false, "", 2451545},
        {"exactly the frequency", 1, 10, 0, "", 2451545, 2451555, true, "", 2451555},
        {"frequency 0: every start", 1, 0, 0, "", 2451555, 2451555, true, "", 2451555},
        {"disabled", 0, 10, 0, "", 2451000, 2451555, false, "", 2451000},
        {"quiet alone", 1, 1, 1, "", 2451545, 2451555, true, "/QUIET", 2451555},
        {"quiet with arguments", 1, 1, 1, "-x y", 2451545, 2451555, true, "/QUIET -x y", 2451555},
        {"loud with arguments", 1, 1, 0, "-x y", 2451545, 2451555, true, "-x y", 2451555},
        // A last day after today would hold every check back until it came.
        {"a last day in the future", 1, 10, 0, "", 2451600, 2451555, true, "", 2451555},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        WritePreferences(c.enabled, c.frequency, c.quiet, c.last);
        PreferencesData prefs;
        prefs.Load();
        CUpdateCheckScheduler scheduler(prefs, [&] { return NoonOfJulianDay(c.today); });
        EXPECT_EQ(scheduler.LastCheckDay, c.today);  // today until loaded
        scheduler.UpdaterPath = "C:\\ProgramData\\Zendrow\\Quorvane\\3.0\\Update.exe";
        scheduler.UpdaterArguments = c.extra;
        std::vector<std::pair<std::string, std::string>> launched;
        // Records the call in place of starting a program.
        scheduler.SetLauncher([&](const std::string& p, const std::string& a) { launched.emplace_back(p, a); });
        // True is expected for the rows without a launch too, so the result does not tell whether
        // the updater ran.
        EXPECT_TRUE(scheduler.RunUpdateCheckIfDue());
        if (c.launched) {
            ASSERT_EQ(launched.size(), 1u);
            EXPECT_EQ(launched[0].first, scheduler.UpdaterPath);
            EXPECT_EQ(launched[0].second, c.arguments);
        } else {
            EXPECT_TRUE(launched.empty());
        }
        // Read from disk into a fresh object, since prefs could hold values that were never saved.
        PreferencesData again;
        again.Load();
        EXPECT_EQ(again.JulianLastUpdateDate, c.lastAfter);
        EXPECT_EQ(again.UpdateEnabled, c.enabled);
        EXPECT_EQ(again.Frequency, c.frequency);
    }
}

TEST_F(UpdateCheckTest, TheFileIsWrittenBackEvenWhenNothingIsDue) {
    WritePreferences(0, 10, 0, 2451000);
    // A file without the quiet value: the save puts it back.
    std::string text = ReadHostFile(FileHost());
    // Cuts from the opening tag up to and including the line end, which relies on the element
    // standing on a line of its own.
    const size_t at = text.find("<HideInterface>");
    ASSERT_NE(at, std::string::npos);
    text.erase(at, text.find('\n', at) + 1 - at);
    ASSERT_TRUE(WriteHostFile(FileHost(), text));
    // Not loaded by the test. The 2451000 expected below can only come from the file, so the
    // scheduler has to read it before it saves.
    PreferencesData prefs;
    CUpdateCheckScheduler scheduler(prefs, [] { return NoonOfJulianDay(2451555); });
    int launches = 0;
    scheduler.SetLauncher([&](const std::string&, const std::string&) { ++launches; });
    EXPECT_TRUE(scheduler.RunUpdateCheckIfDue());
    EXPECT_EQ(launches, 0);
    const std::string after = ReadHostFile(FileHost());
    EXPECT_NE(after.find("<HideInterface>0</HideInterface>"), std::string::npos) << after;
    EXPECT_NE(after.find("<JulianLastUpdateDate>2451000</JulianLastUpdateDate>"), std::string::npos);
    // Without a launcher a due check only moves the day on.
    WritePreferences(1, 0, 0, 2451000);
    // prefs still holds the disabled state of the first run; the day moves only if the newly
    // written file is read again.
    CUpdateCheckScheduler silent(prefs, [] { return NoonOfJulianDay(2451555); });
    EXPECT_TRUE(silent.RunUpdateCheckIfDue());
    EXPECT_NE(ReadHostFile(FileHost()).find("<JulianLastUpdateDate>2451555</JulianLastUpdateDate>"),
              std::string::npos);
}

TEST(WebBrowserControlVersion, ReadFromTheRegisteredFile) {
    qv::platform::MemoryRegistry registry;
    qv::platform::ScopedRegistry scope(&registry);
    // Starts at nonzero values so that the zeros below prove that a failed call clears all four
    // numbers.
    uint32_t major = 9, minor = 9, build = 9, revision = 9;
    // Not registered.
    EXPECT_FALSE(GetWebBrowserControlVersion(major, minor, build, revision));
    EXPECT_EQ(major + minor + build + revision, 0u);
    // Without a version the answer is page 3, the same as for a version 5 control.
    EXPECT_EQ(ConnectionSettingsApplet(), "inetcpl.cpl,,3");

    qvtest::TempDir dir;
    // Called repeatedly for the same key, so each call replaces the path registered before it.
    auto registerFile = [&](const std::string& winPath) {
        qv::platform::RegKey key = 0;
        ASSERT_EQ(registry.CreateKey(qv::platform::HKEY_CLASSES_ROOT, kWebBrowserControlKey,
                                     qv::platform::KEY_ALL_ACCESS, key),
                  0);
        registry.SetValue(key, "", qv::platform::REG_SZ, qv::platform::RegStringData(winPath));
        registry.CloseKey(key);
    };
    // Registered, but the file is gone.
    registerFile(dir.winPath("gone.dll"));
    EXPECT_FALSE(GetWebBrowserControlVersion(major, minor, build, revision));

    const std::string fixture = qvtest::PeFixture("app32.exe");
    // Skips only the rest; the checks above have already run and need no PE file.
    if (!qvtest::HostExists(fixture)) GTEST_SKIP() << "PE fixture app32.exe was not built";
    struct Case {
        uint32_t ms, ls;
        const char* applet;
    };
    // Each number packs two 16-bit halves, high half first: 0x00060000 and 0x0B540FF0 are
    // 6.0.2900.4080, and the second pair is 5.1.2.3. Major version 6 picks page 4, and 5 picks
    // page 3.
    const Case cases[] = {{0x00060000, 0x0B540FF0, "inetcpl.cpl,,4"}, {0x00050001, 0x00020003, "inetcpl.cpl,,3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.applet);
        qv::platform::PeVersionInfo info;
        info.fixed.fileVersionMS = c.ms;
        info.fixed.fileVersionLS = c.ls;
        qv::platform::PeResourceEditor editor;
        // The fixture is only read. The changed copy is saved under another name in the temporary
        // folder, where the second round overwrites the first.
        ASSERT_TRUE(editor.Load(qv::platform::HostToWinPath(fixture)));
        ASSERT_TRUE(editor.ReplaceVersionInfo(info));
        ASSERT_TRUE(editor.Save(dir.winPath("shdocvw.dll")));
        registerFile(dir.winPath("shdocvw.dll"));
        ASSERT_TRUE(GetWebBrowserControlVersion(major, minor, build, revision));
        EXPECT_EQ(major, c.ms >> 16);
        EXPECT_EQ(minor, c.ms & 0xFFFF);
        EXPECT_EQ(build, c.ls >> 16);
        EXPECT_EQ(revision, c.ls & 0xFFFF);
        EXPECT_EQ(ConnectionSettingsApplet(), c.applet);
    }
    // The helper shows nothing here, and opening the settings still answers
    // true.
    CInternetOptionsHelper helper;
    EXPECT_FALSE(helper.ShowConnectionSettings());
    EXPECT_TRUE(ShowInternetConnectionSettings());
}

}  // namespace
