/*
 * Builds Lua startup and shutdown scripts from sets of options and checks them in two ways: whole
 * scripts against stored fixture files, and single properties, such as the last fragment or the
 * escaping of typed text, by searching the result. Options that a test leaves alone keep the
 * defaults of StartupScriptOptions. The fixture comparison is exact, so a change to a generated
 * text needs the same change in its fixture.
 */
#include "scripting/WizardScriptGenerator.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

std::string Fixture(const std::string& name) {
    return qvtest::ReadHostFile(std::string(QV_FIXTURES) + "/scripting/" + name);
}

// Turns on the registry, folder, file search, administrator and running-program options together,
// and puts backslashes, quotes, apostrophes and percent signs into the texts, characters that a
// Lua literal or a format step could alter.
StartupScriptOptions AllChosenMinimal() {
    StartupScriptOptions o;
    o.UseRegistry = 1;
    o.RegistryMainKey = "HKEY_LOCAL_MACHINE";
    o.RegistrySubKey = "Software\\Zen Co\\It's 100%";
    o.RegistryValueName = "Install\"Dir\"";
    o.UseCurrentFolder = 1;
    o.UseFileSearch = 1;
    o.SearchFileName = "app\\it's.exe";
    o.SearchFolders = {"%ProgramFilesFolder%\\O'Brien", "D:\\Tools"};
    o.SearchFixedDrives = 0;
    o.SearchNetworkDrives = 1;
    o.CheckAdminRights = 1;
    o.EnsureProgramClosed = 1;
    o.ProgramFileName = "app.exe";
    o.ProgramDisplayName = "My \"App\"";
    o.InterfaceType = 1;
    return o;
}

} // namespace

TEST(WizardScriptGenerator, ScriptsMatchTheirFixtures) {
    WizardScriptGenerator gen;
    StartupScriptOptions none;
    none.InterfaceType = 2;
    StartupScriptOptions searchOnly;
    searchOnly.UseFileSearch = 1;
    searchOnly.SearchFileName = "x.exe";
    searchOnly.SearchFixedDrives = 1;
    searchOnly.SearchNetworkDrives = 1;
    const StartupScriptOptions all = AllChosenMinimal();

    struct Case {
        const char* fixture;
        std::string script;
    } cases[] = {
        {"startup_default.lua", gen.BuildDefaultStartupScript()},
        {"startup_default.lua", gen.BuildStartupScript(nullptr)},
        {"startup_all_minimal.lua", gen.BuildStartupScript(&all)},
        {"startup_none_silent.lua", gen.BuildStartupScript(&none)},
        {"startup_search_nofolders.lua", gen.BuildStartupScript(&searchOnly)},
        {"shutdown_minimal.lua", gen.GetMinimalUIScript()},
    };
    for (const Case& c : cases) {
        const std::string expected = Fixture(c.fixture);
        // Two empty strings would compare equal, so an empty fixture stops the test.
        ASSERT_FALSE(expected.empty()) << c.fixture;
        EXPECT_EQ(c.script, expected) << c.fixture;
    }
}

TEST(WizardScriptGenerator, InterfaceTypeChoosesTheLastFragment) {
    WizardScriptGenerator gen;
    StartupScriptOptions o;
    // The log fragment comes right before the interface fragment, so it anchors the expected end;
    // for types outside 0 to 2 it is itself the last text.
    const std::string log = gen.BuildLogResult();
    struct Case {
        int type;
        std::string tail;
    } cases[] = {
        {0, "\r\n" + gen.BuildSelectStartScreen()},
        {1, "\r\n" + gen.BuildMinimalInterface()},
        {2, "\r\n" + gen.BuildSilentPatch()},
        {3, ""},
        {-1, ""},
    };
    for (const Case& c : cases) {
        o.InterfaceType = c.type;
        const std::string script = gen.BuildStartupScript(&o);
        const std::string end = log + c.tail;
        // Sizes are unsigned: with a script shorter than end, the subtraction below would wrap and
        // substr would throw.
        ASSERT_GE(script.size(), end.size());
        EXPECT_EQ(script.substr(script.size() - end.size()), end) << c.type;
        EXPECT_EQ(script.find("Screen.SetStartScreen") != std::string::npos, c.type == 0) << c.type;
    }
}

TEST(WizardScriptGenerator, TypedTextsStayInsideTheirLiterals) {
    WizardScriptGenerator gen;
    StartupScriptOptions o;
    o.UseRegistry = 1;
    o.RegistryMainKey = "HKEY_CURRENT_USER";
    o.RegistrySubKey = "Soft\r\nware";
    o.RegistryValueName = "a\\b";
    // A program name that would close the block comment of the disabled
    // fragment and run what follows.
    o.ProgramFileName = "x]] os.exit() --[[";
    o.ProgramDisplayName = "100%";
    const std::string script = gen.BuildStartupScript(&o);
    EXPECT_NE(script.find("\tlocal SubKey = SessionVar.Expand(\"Soft\\r\\nware\");\r\n"), std::string::npos);
    EXPECT_NE(script.find("\tlocal ValueName = \"a\\\\b\";\r\n"), std::string::npos);
    // The second bracket of each pair becomes a decimal escape, 93 for ] and 91 for [, so Lua
    // reads the same name while the script text holds no ]] or --[[ there.
    EXPECT_NE(script.find("SessionVar.Expand(\"x]\\93 os.exit() --[\\91\");"), std::string::npos);
    EXPECT_NE(script.find("SessionVar.Expand(\"100%\");"), std::string::npos);
    const size_t open = script.find("--[[\r\nif g_InstalledVersion then\r\n\tlocal Filename");
    ASSERT_NE(open, std::string::npos);
    // The search starts after the four characters of --[[, and the first ]] it finds must be the
    // closing one on its own line; the 2 skips the CR LF before it. An unescaped ]] in the program
    // name would be found earlier.
    EXPECT_EQ(script.find("]]", open + 4), script.find("\r\n]]\r\n", open) + 2);
}
