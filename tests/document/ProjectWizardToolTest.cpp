// qv-project wizard: the wizard walked and finished from an answers file,
// as a program of its own.

#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using doctest::DocumentFolders;
using doctest::MakeHostDirs;
using qvtest::HostExists;
using qvtest::ReadHostFile;
using qvtest::WriteHostFile;

// Runs the tool as a separate process, so the tests judge it by its exit code, its error text and
// the files it leaves.
qvtest::ToolRun QvProject(const std::vector<std::string>& args, const std::string& workingFolder) {
    return qvtest::RunBinTool("qv-project", args, workingFolder);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The text of the first element of that name.
std::string Element(const std::string& xml, const std::string& name) {
    // The opening tag is searched without its ">", so an element with attributes is found too. For
    // the same reason the name must not be the start of a longer element name that comes earlier
    // in the text.
    const std::string open = "<" + name, close = "</" + name + ">";
    size_t start = xml.find(open);
    if (start == std::string::npos) return "<missing>";
    start = xml.find('>', start) + 1;
    return xml.substr(start, xml.find(close, start) - start);
}

// The value of a session variable in a saved project.
std::string SessionVar(const std::string& xml, const std::string& name) {
    const size_t at = xml.find("<Name>" + name + "</Name>");
    if (at == std::string::npos) return "<missing>";
    // Takes the first Value after the matching Name, so it relies on the name being written before
    // the value.
    return Element(xml.substr(at), "Value");
}

// Has the tool itself create the project that the wizard then works on, so nothing here depends on
// an open document.
struct ToolFixture {
    ToolFixture() : folders(true) {
        MakeHostDirs(folders.UserDataHost());
        in = folders.tmp.hostPath("new.qv2");
        out = folders.tmp.hostPath("out.qv2");
        EXPECT_EQ(QvProject({"new", in}, folders.tmp.win()).exitCode, 0u);
    }
    qvtest::ToolRun Run(const std::string& answers) {
        const std::string file = folders.tmp.hostPath("answers.ini");
        // The section header is added here, so tests pass just the key lines, each ending in a
        // line break.
        EXPECT_TRUE(WriteHostFile(file, "[Answers]\r\n" + answers));
        // The result goes to a file other than the input, so the existence of that file tells
        // whether a run got as far as saving.
        return QvProject({"--unattended", "wizard", in, "--answers", file, "--save", out}, folders.tmp.win());
    }
    std::string Folder(const std::string& name, const std::vector<std::string>& files) {
        for (const std::string& f : files) {
            const std::string host = folders.tmp.hostPath(name + "/" + f);
            MakeHostDirs(host.substr(0, host.rfind('/')));
            EXPECT_TRUE(WriteHostFile(host, f));
        }
        return folders.tmp.hostPath(name);
    }
    // Read from disk at each call, because the tool's process and not this one writes the
    // settings.
    std::string Settings() const { return ReadHostFile(folders.UserDataHost("AppData.ini")); }

    DocumentFolders folders;
    std::string in, out;
};

} // namespace

// Each case asks for a background window with AppStyle=1. The dialog and silent types must refuse
// it both in the saved project and in the remembered setting, so one expected value serves for
// both.
TEST(ProjectWizardTool, EachInterfaceTypeFromOutside) {
    struct Case {
        const char* what;
        std::string answers;
        const char* silent;
        const char* progress;
        bool screens;
        const char* background;
    } cases[] = {
        {"wizard style, gradient", "GUIType=0\r\nAppStyle=1\r\nBGStyle=1\r\nGradTop=0x112233\r\nGradBtm=4474966\r\n",
         "0", "2", true, "1"},
        {"wizard style, image", "GUIType=0\r\nAppStyle=1\r\nBGStyle=2\r\nBGImagePath=C:\\art\\bg.png\r\n", "0", "2",
         true, "1"},
        {"dialog style", "GUIType=1\r\nAppStyle=1\r\n", "0", "1", false, "0"},
        {"silent", "GUIType=2\r\nAppStyle=1\r\n", "1", "0", false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ToolFixture f;
        const qvtest::ToolRun r = f.Run(c.answers);
        // Stops the test at a failed run, since the checks below read the file it should have
        // saved.
        ASSERT_EQ(r.exitCode, 0u) << r.err;
        const std::string xml = ReadHostFile(f.out);
        EXPECT_EQ(Element(xml, "EnableSilentMode"), c.silent);
        EXPECT_EQ(Element(xml, "StartInSilentMode"), c.silent);
        EXPECT_EQ(Element(xml, "Progresstype"), c.progress);
        EXPECT_EQ(Has(xml, "<Name>Ready to Patch</Name>"), c.screens);
        EXPECT_EQ(Element(xml, "ShowBackGroundWindow"), c.background);
        const std::string settings = f.Settings();
        EXPECT_TRUE(Has(settings, std::string("LastProjWiz_AppStyle=") + c.background)) << settings;
        // No rows: the new project's versions stay.
        EXPECT_TRUE(Has(xml, "<VersionName>1.2</VersionName>"));
    }
    {
        // Runs the first case again for the values that belong to the gradient alone.
        ToolFixture f;
        ASSERT_EQ(f.Run(cases[0].answers).exitCode, 0u);
        const std::string xml = ReadHostFile(f.out);
        EXPECT_EQ(Element(xml, "WindowAppearance"), "1");
        // Red is the lowest byte of the number and is written first: 0x112233 has red 33, green 22
        // and blue 11, which gives 332211.
        EXPECT_EQ(Element(xml, "GradientForeColor"), "332211");  // red first
        // This answer was given in decimal: 4474966 is 0x444856, so red first gives 564844.
        EXPECT_EQ(Element(xml, "GradientBackColor"), "564844");
        EXPECT_TRUE(Has(f.Settings(), "LastProjWiz_GradTop=1122867"));
    }
    {
        ToolFixture f;
        ASSERT_EQ(f.Run(cases[1].answers).exitCode, 0u);
        EXPECT_EQ(Element(ReadHostFile(f.out), "ImageFile"), "C:\\art\\bg.png");
    }
}

// Takes two rows and awkward names through one run, then checks the project, the start-up script
// and the settings it leaves.
TEST(ProjectWizardTool, RowsNamesAndRememberedAnswers) {
    ToolFixture f;
    const std::string one = f.Folder("old", {"app.exe", "readme.txt", "sub/data.bin"});
    const std::string two = f.Folder("new", {"bin/App.EXE", "notes.txt", "sub/more.dat"});
    // A line starting with a semicolon is skipped. A version row holds name, folder, key file and
    // the recursive flag, parted by vertical bars.
    const qvtest::ToolRun r = f.Run("; the names\r\nCompany=A/B: C\r\nProduct=X*Y\r\nURL=https://a.example\r\n"
                                    "Version1=1.0|" + one + "|app.exe|0\r\n"
                                    "Version2=2.0|" + two + "|bin\\App.EXE|1\r\n"
                                    "Backup=0\r\nVerBaseBrowse=" + two + "\r\n");
    ASSERT_EQ(r.exitCode, 0u) << r.err;
    const std::string xml = ReadHostFile(f.out);
    EXPECT_EQ(SessionVar(xml, "%CompanyName%"), "A/B: C");
    EXPECT_EQ(SessionVar(xml, "%ProductName%"), "X*Y");
    EXPECT_EQ(SessionVar(xml, "%CompanyURL%"), "https://a.example");
    EXPECT_EQ(Element(xml, "BackupFiles"), "0");
    EXPECT_EQ(Element(xml, "ProjectTheme"), "Quorvane Default");

    // The versions in row order, each with its key file first.
    const size_t v1 = xml.find("<VersionName>1.0</VersionName>"), v2 = xml.find("<VersionName>2.0</VersionName>");
    // Both positions are used as offsets below, and substr throws when it is given npos, so the
    // test must stop here if one is missing.
    ASSERT_NE(v1, std::string::npos);
    ASSERT_NE(v2, std::string::npos);
    EXPECT_LT(v1, v2);
    // Just the part before the first build configuration is searched for a version left over from
    // the new project.
    EXPECT_FALSE(Has(xml.substr(0, xml.find("<BuildConfig")), "<VersionName>1.1</VersionName>"));
    // The first piece ends where version 2.0 begins, so a file found in it belongs to version 1.0.
    // Element returns the first match, which is how the next lines show that the key file leads.
    const std::string first = xml.substr(v1, v2 - v1), second = xml.substr(v2);
    EXPECT_EQ(Element(first, "FileName"), "app.exe");
    EXPECT_EQ(Element(first, "Key"), "1");
    EXPECT_TRUE(Has(first, "<FileName>readme.txt</FileName>"));
    EXPECT_FALSE(Has(first, "data.bin"));  // not recursive
    // The name keeps the capitals it was given in the row.
    EXPECT_EQ(Element(second, "FileName"), "App.EXE");
    EXPECT_EQ(Element(second, "Key"), "1");
    EXPECT_TRUE(Has(second, "<FileName>more.dat</FileName>"));

    // The start-up script is built from the safe names and the key file.
    EXPECT_TRUE(Has(xml, "Software\\\\A_B_ C\\\\X_Y")) << "registry key";
    EXPECT_TRUE(Has(xml, "%ProgramFilesFolder%\\\\X_Y"));
    EXPECT_TRUE(Has(xml, "%ProgramFilesFolder%\\\\A_B_ C"));
    // The name comes from the first row; the second row's App.EXE differs in case, so the two
    // cannot be confused.
    EXPECT_TRUE(Has(xml, "local TargetFileName = \"app.exe\";"));

    const std::string settings = f.Settings();
    EXPECT_TRUE(Has(settings, "LastProjWiz_Company=A/B: C"));
    EXPECT_TRUE(Has(settings, "LastProjWiz_URL=https://a.example"));
    EXPECT_TRUE(Has(settings, "LastProjWiz_Theme=Quorvane Default"));
    EXPECT_FALSE(Has(settings, "X*Y"));  // the product is never remembered
}

// Each case breaks one rule, from the form of a line to the checks of the versions page, and must
// end without a saved project or a remembered answer.
TEST(ProjectWizardTool, BadAnswersWriteNothing) {
    ToolFixture f;
    const std::string one = f.Folder("one", {"app.exe"});
    // The message is a part of the expected error text. Among the numbers, 0x1000000 is one above
    // 0xFFFFFF, the largest 24-bit colour, and GUIType=3 is one above the last type.
    struct Case {
        std::string answers;
        const char* message;
    } cases[] = {
        {"Colour=1\r\n", "unknown key Colour"},
        {"Company\r\n", "a line without a value"},
        {"GUIType=two\r\n", "GUIType must be a number from 0 to 2"},
        {"GUIType=3\r\n", "GUIType must be a number"},
        {"SolidClr=0x1000000\r\n", "SolidClr must be a number"},
        {"Backup=\r\n", "Backup must be a number"},
        {"Version1=1.0|" + one + "|app.exe\r\n", "Version1 is not name|folder|key file|0 or 1"},
        {"VersionX=1.0|" + one + "|app.exe|0\r\n", "unknown key VersionX"},
        {"Version1=1.0|" + one + "|none.exe|0\r\n", "Key file does not exist."},
        {"Version1=1.0|" + one + "|app.exe|0\r\nVersion2=1.0|" + one + "|app.exe|0\r\n",
         "Version name is not unique."},
        // Two rows on one folder: the versions page warns and stays.
        {"Version1=1.0|" + one + "|app.exe|0\r\nVersion2=2.0|" + one + "|app.exe|0\r\n", "the wizard stays on page"},
    };
    // One fixture serves all cases, because a refused run must leave nothing behind for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        const qvtest::ToolRun r = f.Run(c.answers);
        EXPECT_EQ(r.exitCode, 1u);
        EXPECT_TRUE(Has(r.err, c.message)) << r.err;
        EXPECT_FALSE(HostExists(f.out));
        // The shared prefix covers every remembered answer at once.
        EXPECT_FALSE(Has(f.Settings(), "LastProjWiz_")) << f.Settings();
    }
    // An answers file that does not exist counts as a failed run with code 1, while leaving out
    // the option, as in the last check, is a usage error with code 64.
    const qvtest::ToolRun missing =
        QvProject({"wizard", f.in, "--answers", f.folders.tmp.hostPath("none.ini"), "--save", f.out},
                  f.folders.tmp.win());
    EXPECT_EQ(missing.exitCode, 1u);
    EXPECT_FALSE(HostExists(f.out));
    EXPECT_EQ(QvProject({"wizard", f.in, "--save", f.out}, f.folders.tmp.win()).exitCode, 64u);
}
