// The program from outside, on the display of the tests: fresh settings
// folders, keys typed with xdotool, the clipboard read with xclip, ended by
// SIGTERM. What it leaves behind: the user's column file, the copied rows,
// the update check's day in Preferences.xml.
#include "tests/ui/ProgramOutside.h"

#include "core/SettingsStore.h"
#include "platform/WinPath.h"
#include "project/PreferencesData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using qvtest::Capture;
using qvtest::EndWithSigterm;
using qvtest::FindWindow;
using qvtest::ReadHostFile;
using qvtest::TempDir;
using qvtest::WindowSearch;

// A machine of its own for one run.
struct Machine {
    TempDir dir;
    std::string Config() const { return dir.hostPath("config"); }
    std::vector<std::string> Env() const {
        return {"XDG_CONFIG_HOME=" + Config(), "XDG_DATA_HOME=" + dir.hostPath("data"),
                "XDG_CACHE_HOME=" + dir.hostPath("cache")};
    }
    std::string SettingsFolder() const { return Config() + "/Zendrow/Quorvane/3.0"; }

    // Preferences.xml with these Updates values and start-up choice.
    void WritePreferences(int32_t enabled, uint32_t lastDay, int32_t startupOption = 0) const {
        qvtest::ScopedEnv env("XDG_CONFIG_HOME", Config().c_str());
        PreferencesData p;
        p.Load();
        p.UpdateEnabled = enabled;
        p.Frequency = 10;
        p.JulianLastUpdateDate = lastDay;
        p.StartupOption = startupOption;
        ASSERT_NE(p.Save(), 0);
    }
    // The project as the first of the recent files.
    void WriteLastProject(const std::string& project) const {
        std::filesystem::create_directories(SettingsFolder());
        ASSERT_TRUE(qvtest::WriteHostFile(SettingsFolder() + "/AppData.ini",
                                          "[Recent File List]\r\nFile1=" + qv::platform::HostToWinPath(project) + "\r\n"));
    }
    // A project whose every version lists two files.
    std::string MakeProject() const {
        const std::string tool = std::string(QV_BIN_DIR) + "/qv-project";
        const std::string project = dir.hostPath("p.qv2");
        std::filesystem::create_directories(dir.hostPath("files"));
        EXPECT_TRUE(qvtest::WriteHostFile(dir.hostPath("files/one.txt"), "1"));
        EXPECT_TRUE(qvtest::WriteHostFile(dir.hostPath("files/two.txt"), "2"));
        Capture({tool, "--unattended", "new", project}, Env());
        // A new project's three versions.
        for (const char* v : {"1.0", "1.1", "1.2"})
            Capture({tool, "--unattended", "add-files", project, v, "--mode", "1", dir.hostPath("files"), "--save", project}, Env());
        return project;
    }
    // The program, given the project (none when empty).
    pid_t Start(const std::string& project) const {
        const std::string program = std::string(QV_BIN_DIR) + "/quorvane";
        std::vector<std::string> drop;
        for (const std::string& e : Env()) drop.push_back(e.substr(0, e.find('=')));
        std::vector<std::string> args;
        if (!project.empty()) args.push_back(project);
        qvtest::ChildCommand command(program, args, drop, Env());
        pid_t pid = -1;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, command.argv(), command.envp()) != 0) return -1;
        return pid;
    }
};

uint32_t LastUpdateDay(const std::string& preferencesText) {
    const std::string tag = "<JulianLastUpdateDate>";
    const size_t at = preferencesText.find(tag);
    if (at == std::string::npos) return 0;
    return static_cast<uint32_t>(std::stoul(preferencesText.substr(at + tag.size())));
}

TEST(FileListOutsideTest, CopiedRowsColumnsAndTheUpdateDayOutliveTheSession) {
    Machine m;
    m.WritePreferences(1, 2451545);
    const std::string project = m.MakeProject();
    const pid_t pid = m.Start(project);
    ASSERT_GT(pid, 0);
    const std::string window = FindWindow("p.qv2 - Quorvane", WindowSearch::OnlyVisible);
    ASSERT_FALSE(window.empty());
    qvtest::TypeKeys(window, {"ctrl+a", "ctrl+c"});
    std::string copied;
    for (int i = 0; i < 30 && copied.find("KLN7_CB_FILES") == std::string::npos; ++i) {
        copied = Capture({"xclip", "-o", "-selection", "clipboard"});
        usleep(100000);
    }
    EXPECT_NE(copied.find("<KLN7_CB_FILES>"), std::string::npos) << copied;
    size_t rows = 0;
    for (size_t at = copied.find("<FileData>"); at != std::string::npos; at = copied.find("<FileData>", at + 1)) ++rows;
    EXPECT_EQ(rows, 2u) << copied;
    for (const char* name : {"<FileName>one.txt</FileName>", "<FileName>two.txt</FileName>"})
        EXPECT_NE(copied.find(name), std::string::npos) << name;

    EXPECT_EQ(EndWithSigterm(pid), 0);
    // The column file, rewritten at the end: every column's four values in
    // their order.
    const std::string columns = ReadHostFile(m.SettingsFolder() + "/_columns_default.xml");
    ASSERT_NE(columns.find("<Columns>"), std::string::npos) << columns;
    size_t definitions = 0;
    for (size_t at = columns.find("<ColumnData>"); at != std::string::npos;
         at = columns.find("<ColumnData>", at + 1)) {
        ++definitions;
        const size_t end = columns.find("</ColumnData>", at);
        const size_t text = columns.find("<Text>", at), sort = columns.find("<SortAsc>", at),
                     visible = columns.find("<Visible>", at), width = columns.find("<Width>", at);
        EXPECT_TRUE(text < sort && sort < visible && visible < width && width < end) << columns.substr(at, end - at);
    }
    EXPECT_GT(definitions, 3u);
    // A due check: today is the last day now, and nothing was started.
    EXPECT_EQ(LastUpdateDay(ReadHostFile(m.SettingsFolder() + "/Preferences.xml")), GetTodayJulianDay());
}

// The update check runs first in the window's start-up, before the last
// project opens: the window showing that project is the sign that the check
// was made. A due check (the other case) moves the day by then; a disabled
// one never does.
TEST(FileListOutsideTest, ADisabledUpdateCheckLeavesTheLastDay) {
    const struct {
        int32_t enabled;
        uint32_t day;
    } cases[] = {{0, 2451545u}, {1, GetTodayJulianDay()}};
    for (const auto& c : cases) {
        Machine m;
        m.WritePreferences(c.enabled, 2451545, 1);  // start-up: open the last project
        const std::string project = m.MakeProject();
        m.WriteLastProject(project);
        const pid_t pid = m.Start("");
        ASSERT_GT(pid, 0);
        EXPECT_FALSE(FindWindow("p.qv2 - Quorvane", WindowSearch::OnlyVisible).empty()) << c.enabled;
        const uint32_t during = LastUpdateDay(ReadHostFile(m.SettingsFolder() + "/Preferences.xml"));
        EXPECT_EQ(EndWithSigterm(pid), 0);
        EXPECT_EQ(during, c.day) << "while the program ran, enabled " << c.enabled;
        EXPECT_EQ(LastUpdateDay(ReadHostFile(m.SettingsFolder() + "/Preferences.xml")), c.day)
            << "after its end, enabled " << c.enabled;
    }
}

}  // namespace
