// qv-script reg2lua and startup-script, run as a program of its own.

#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>


namespace {

// Runs the tool with workingFolder as its current folder, which is why the tests can write a file
// into their TempDir and then pass only its bare name.
qvtest::ToolRun QvScript(const std::vector<std::string>& args, const std::string& workingFolder) {
    return qvtest::RunBinTool("qv-script", args, workingFolder);
}

std::string Fixture(const std::string& name) { return std::string(QV_FIXTURES) + "/scripting/" + name; }

} // namespace

TEST(QvScriptTextCommands, Reg2Lua) {
    qvtest::TempDir dir;
    const qvtest::ToolRun v5 = QvScript({"reg2lua", Fixture("v5_utf16.reg")}, dir.win());
    EXPECT_EQ(v5.exitCode, 0u) << v5.err;
    // Searching with rfind from position 0 can match only at the start, so a result of 0 means the
    // output begins with this line. The doubled backslashes are really in the output, because the
    // path stands inside a Lua string literal.
    EXPECT_EQ(v5.out.rfind("Registry.SetValue(HKEY_CURRENT_USER,\"Software\\\\Test\",\"Count\",\"10\",REG_DWORD);\r\n", 0),
              0u);
    EXPECT_NE(v5.out.find("Registry.CreateKey(HKEY_CURRENT_USER,\"Software\\\\Test\\\\Empty\");\r\n"),
              std::string::npos);
    // A key marked for deletion yields no command in the script. It is named on the error stream
    // instead, and the exit code still stays 0.
    EXPECT_EQ(v5.out.find("os.execute"), std::string::npos);
    EXPECT_NE(v5.err.find("[-HKEY_CURRENT_USER\\Software\\Gone]"), std::string::npos);

    // The key has no values, so a single CreateKey call is the whole output. Comparing with
    // EXPECT_EQ also proves that nothing is printed before or after it.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("k.reg"), "REGEDIT4\r\n\r\n[HKEY_USERS\\K]\r\n"));
    const qvtest::ToolRun relative = QvScript({"reg2lua", "k.reg"}, dir.win());
    EXPECT_EQ(relative.exitCode, 0u) << relative.err;
    EXPECT_EQ(relative.out, "Registry.CreateKey(HKEY_USERS,\"K\");\r\n");

    const qvtest::ToolRun header = QvScript({"reg2lua", Fixture("header_only.reg")}, dir.win());
    EXPECT_EQ(header.exitCode, 1u);
    EXPECT_EQ(header.out, "");
    EXPECT_EQ(header.err, "qv-script: Not a valid REG file.  Must have at least two lines.\n");
    const qvtest::ToolRun missing = QvScript({"reg2lua", dir.hostPath("none.reg")}, dir.win());
    EXPECT_EQ(missing.exitCode, 1u);
    // The argument is a host path but the message shows the Windows form, so the tool must convert
    // the path before reporting it.
    EXPECT_EQ(missing.err, "qv-script: The specified file does not exist: " + dir.winPath("none.reg") + "\n");
    // Exit code 64 stands for a wrong number of arguments, here none and two. Neither "a" nor "b"
    // exists, so a tool that tried to read them first would give 1 instead.
    EXPECT_EQ(QvScript({"reg2lua"}, dir.win()).exitCode, 64u);
    EXPECT_EQ(QvScript({"reg2lua", "a", "b"}, dir.win()).exitCode, 64u);
}

TEST(QvScriptTextCommands, StartupScript) {
    qvtest::TempDir dir;
    const qvtest::ToolRun def = QvScript({"startup-script"}, dir.win());
    EXPECT_EQ(def.exitCode, 0u) << def.err;
    EXPECT_EQ(def.out, qvtest::ReadHostFile(Fixture("startup_default.lua")));

    // The values mix a lower-case root name, quotes, apostrophes, percent signs and backslashes,
    // which all have to survive being placed in Lua text. SearchFolder3 is left out on purpose, to
    // show that the folder list ends at the first gap.
    const std::string answers =
        "[StartupScript]\r\n"
        "UseRegistry=1\r\nRegistryMainKey=hkey_local_machine\r\nRegistrySubKey=Software\\Zen Co\\It's 100%\r\n"
        "RegistryValueName=Install\"Dir\"\r\nUseCurrentFolder=1\r\nUseFileSearch=1\r\n"
        "SearchFileName=app\\it's.exe\r\nSearchFolder1=%ProgramFilesFolder%\\O'Brien\r\nSearchFolder2=D:\\Tools\r\n"
        "SearchFolder4=never read\r\nSearchFixedDrives=0\r\nSearchNetworkDrives=1\r\nCheckAdminRights=1\r\n"
        "EnsureProgramClosed=1\r\nProgramFileName=app.exe\r\nProgramDisplayName=My \"App\"\r\nInterfaceType=1\r\n";
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("answers.ini"), answers));
    const qvtest::ToolRun all = QvScript({"startup-script", "answers.ini"}, dir.win());
    EXPECT_EQ(all.exitCode, 0u) << all.err;
    EXPECT_EQ(all.out, qvtest::ReadHostFile(Fixture("startup_all_minimal.lua")));

    // The root name is a piece of Lua here, so this case checks that it is refused rather than
    // copied into the script.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("root.ini"),
                                      "[StartupScript]\r\nUseRegistry=1\r\nRegistryMainKey=os.exit() or X\r\n"));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("other.ini"), "[Other]\r\nUseRegistry=1\r\n"));
    struct Case {
        std::vector<std::string> args;
        uint32_t exitCode;
        // Null means that the error text is not compared, only the exit code and the empty output.
        const char* err;
    } failures[] = {
        {{"startup-script", "root.ini"}, 1, "qv-script: root.ini: RegistryMainKey must name one of the five HKEY_ roots\n"},
        {{"startup-script", "other.ini"}, 1, "qv-script: other.ini: no [StartupScript] section\n"},
        {{"startup-script", "none.ini"}, 1, "qv-script: cannot read none.ini: does not exist\n"},
        {{"startup-script", "pipe.ini"}, 1, "qv-script: cannot read pipe.ini: is a named pipe\n"},
        {{"startup-script", "a.ini", "b.ini"}, 64, nullptr},
    };
    // The pipe has to exist before the loop starts, or the pipe.ini case would report a missing
    // file. Being declared after dir, it is also destroyed before the folder that holds it.
    qvtest::UnwrittenPipe pipe(dir.hostPath("pipe.ini"));
    for (const Case& c : failures) {
        const qvtest::ToolRun r = QvScript(c.args, dir.win());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back();
        EXPECT_EQ(r.out, "") << c.args.back();
        if (c.err) {
            EXPECT_EQ(r.err, c.err) << c.args.back();
        }
    }
    // Opening a pipe that has no writer can block forever, so the tool must recognise it without
    // opening it.
    EXPECT_FALSE(pipe.Opened());
}
