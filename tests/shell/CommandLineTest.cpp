/*
 * Checks how a command line becomes build options and a project path, and how the settings folder
 * and the error reporting flag are found. The command line cases give one argument list both to
 * ParseBuildSwitches, which fills an options object, and to FindProjectArgument, which returns a
 * path in Windows form. The settings test points environment variables at a temporary folder and
 * depends on its order of steps: the folder is asked for before it is created, and the flag is
 * read before its ini file exists.
 */
#include "shell/AppSettings.h"
#include "shell/CommandLineSwitches.h"
#include "support/TestSupport.h"

#include "platform/WinPath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The working directory differs from run to run, so the text expected for a relative argument is
// built here. Run from /work, c.ini gives Z:\work\c.ini.
std::string CwdWin(const std::string& rel) {
    char buf[4096];
    return qv::platform::HostToWinPath(std::string(getcwd(buf, sizeof buf)) + "/" + rel);
}

TEST(CommandLineTest, SwitchCases) {
    struct Case {
        const char* trace;
        std::vector<std::string> args;  // after the program path
        int build, stdOut;
        std::string config, log, constants, project;
    };
    const Case cases[] = {
        {"lower case matches", {"/build", "/home/ada/p.qv2"}, 1, 0, "", "", "", "Z:\\home\\ada\\p.qv2"},
        {"exact switches need their whole text", {"/BUILDX", "/STDOUTX"}, 0, 0, "", "", "", "Z:\\BUILDX"},
        {"values keep their case", {"/BUILD", "/config:Release", "/CONFIG:Debug"}, 1, 0, "Release", "", "", ""},
        {"a switch without its value", {"/BUILD", "/CONFIG:", "/LOG:", "/CONST:"}, 1, 0, "", "", "", ""},
        {"build switches need /BUILD",
         {"/STDOUT", "/CONFIG:R", "/LOG:/tmp/l.txt", "/CONST:/tmp/c.ini", "/p.qv2"}, 0, 0, "", "", "", "Z:\\p.qv2"},
        {"the first of two /LOG: wins, paths made absolute",
         {"/Log:/srv/a.txt", "/BUILD", "/LOG:/srv/b.txt", "/const:c.ini", "/StdOut"}, 1, 1, "", "Z:\\srv\\a.txt",
         CwdWin("c.ini"), ""},
        {"the first non-switch is the project", {"first.qv2", "/BUILD", "/second.qv2"}, 1, 0, "", "", "",
         CwdWin("first.qv2")},
        {"Windows paths are kept", {"/BUILD", "/LOG:C:/Logs/b.txt", "c:\\p\\x.qv2"}, 1, 0, "", "C:\\Logs\\b.txt",
         "", "C:\\p\\x.qv2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        std::vector<std::string> args = {"/usr/bin/quorvane"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        CDesignAppOptions app;
        // Leftovers from an earlier parse. The exit code must come back as 0 and the name as empty
        // where no /CONFIG: applies, so parsing has to reset the object.
        app.ExitCode = 5;
        app.ConfigName = "stale";
        ParseBuildSwitches(args, app);
        EXPECT_EQ(app.BuildMode, c.build);
        EXPECT_EQ(app.StdOut, c.stdOut);
        EXPECT_EQ(app.ConfigName, c.config);
        EXPECT_EQ(app.LogPath, c.log);
        EXPECT_EQ(app.ConstantsPath, c.constants);
        EXPECT_EQ(app.ExitCode, 0);
        EXPECT_EQ(FindProjectArgument(args), c.project);
    }
}

TEST(CommandLineTest, FindSwitchGivesTheArgumentAsTyped) {
    const std::vector<std::string> args = {"prog", "/Config:Rel", "/CONFIG:Other", "/registryinit"};
    EXPECT_EQ(FindCommandLineSwitch(args, "/config:", false), "/Config:Rel");
    EXPECT_EQ(FindCommandLineSwitch(args, "/REGISTRYINIT", true), "/registryinit");
    // The last parameter asks for a whole match: /REGISTRY is not the whole of /registryinit, but
    // it is a prefix of it. An empty string means not found.
    EXPECT_EQ(FindCommandLineSwitch(args, "/REGISTRY", true), "");
    EXPECT_EQ(FindCommandLineSwitch(args, "/REGISTRY", false), "/registryinit");
    EXPECT_TRUE(IsCommandLineSwitch("/log:x"));
    EXPECT_FALSE(IsCommandLineSwitch("/logs/x.qv2"));
}

TEST(AppSettingsTest, SettingsFolderAndErrorReporting) {
    qvtest::TempDir dir;
    qvtest::ScopedEnv config("XDG_CONFIG_HOME", dir.hostPath("cfg").c_str());
    EXPECT_EQ(GetAppSettingsFolder(), dir.win() + "\\cfg\\Zendrow\\Quorvane\\3.0\\");
    // Asking for the folder's name leaves the disk untouched; the prepare call below creates it.
    EXPECT_FALSE(qvtest::HostExists(dir.hostPath("cfg")));
    EXPECT_EQ(PrepareAppSettingsStore(), dir.win() + "\\cfg\\Zendrow\\Quorvane\\3.0\\AppData.ini");
    EXPECT_TRUE(qvtest::HostExists(dir.hostPath("cfg/Zendrow/Quorvane/3.0")));

    qvtest::ScopedEnv program("QUORVANE_PROGRAM_FOLDER", dir.host().c_str());
    EXPECT_FALSE(IsErrorReportingEnabled());  // no user.ini
    mkdir(dir.hostPath("Data").c_str(), 0755);
    struct Case {
        const char* ini;
        bool enabled;
    };
    const Case cases[] = {
        {"[Reports]\r\nSubmitErrors=Enable\r\n", true},
        {"[reports]\nsubmiterrors = eNaBle\n", true},
        {"[Reports]\r\nSubmitErrors=Disable\r\n", false},
        {"[Reports]\r\nSubmitErrors=Enabled\r\n", false},
        {"[Other]\r\nSubmitErrors=Enable\r\n", false},
    };
    for (const Case& c : cases) {
        // Every case overwrites the same file, so the differing answers also show that the value
        // is read afresh on each call.
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("Data/user.ini"), c.ini));
        EXPECT_EQ(IsErrorReportingEnabled(), c.enabled) << c.ini;
    }
}

} // namespace
