// Every script the program writes by itself compiles and calls only what
// the patch runtime offers: catalogue actions and the global functions.

#include "platform/Registry.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "scripting/ActionTemplateList.h"
#include "scripting/LuaSyntaxCheck.h"
#include "scripting/RegFileImporter.h"
#include "scripting/RegistryToActions.h"
#include "scripting/WizardScriptGenerator.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

// The catalogue and the global functions come from the data folder two levels above the fixtures,
// so a change there can make these tests fail.
const std::string kData = std::string(QV_FIXTURES) + "/../../data";

class GeneratedScripts : public ::testing::Test {
protected:
    // Runs before each test and builds the two sets of known names. A fatal failure here keeps the
    // test body from running.
    void SetUp() override {
        ASSERT_EQ(m_catalogue.LoadFolder(qv::platform::HostToWinPath(kData + "/Data/Actions")), 1);
        const std::string globals = qvtest::ReadHostFile(kData + "/Includes/Scripts/_Global_Functions.lua");
        // Finds only definitions written as "function g_name("; a function assigned to a g_
        // variable would not be known.
        const std::regex def(R"(function\s+(g_\w+)\s*\()");
        for (std::sregex_iterator it(globals.begin(), globals.end(), def), end; it != end; ++it)
            m_globals.insert((*it)[1]);
        // With an empty set every g_ call would be reported as unknown, so the test ends here
        // instead.
        ASSERT_FALSE(m_globals.empty());
    }

    // Compiles, and every Name.Member( call is a catalogue action and every
    // g_Name( call a global function.
    void ExpectRunnable(const std::string& script, const std::string& what) {
        SCOPED_TRACE(what);
        const LuaSyntaxResult r = CheckLuaSyntax(script);
        EXPECT_TRUE(r.ok) << FormatSyntaxCheckText(r) << "\n" << r.scriptLine;
        // The pattern reads plain text and not Lua, so calls inside comments, strings and disabled
        // fragments are checked too.
        const std::regex action(R"(\b([A-Za-z_]\w*\.[A-Za-z_]\w*)\s*\()");
        int calls = 0;
        for (std::sregex_iterator it(script.begin(), script.end(), action), end; it != end; ++it, ++calls)
            EXPECT_NE(m_catalogue.FindTemplate((*it)[1]), nullptr) << (*it)[1];
        // An empty script compiles and has no wrong calls; requiring at least one action call
        // keeps it from passing.
        EXPECT_GT(calls, 0);
        const std::regex global(R"(\b(g_\w+)\s*\()");
        for (std::sregex_iterator it(script.begin(), script.end(), global), end; it != end; ++it)
            EXPECT_TRUE(m_globals.count((*it)[1])) << (*it)[1];
    }

    // The script with its disabled fragments enabled, as the user would by
    // removing the two comment lines (and the closing one).
    static std::string Enabled(std::string script) {
        for (const char* line : {"-- Remove the following block comment to enable this script\r\n--[[\r\n",
                                 "\r\n]]\r\n"}) {
            const std::string cut = line;
            // The closing cut starts with the line break of the line before it, so one break is
            // put back: "x\r\n]]\r\ny" becomes "x\r\ny". The opening cut goes completely.
            const std::string keep = cut.rfind("\r\n]]", 0) == 0 ? "\r\n" : "";
            // Searches from the start after each replacement. It ends because the replacement is
            // always shorter than the cut.
            for (size_t at; (at = script.find(cut)) != std::string::npos;) script.replace(at, cut.size(), keep);
        }
        return script;
    }

    CActionTemplateList m_catalogue;
    std::set<std::string> m_globals;
};

} // namespace

TEST_F(GeneratedScripts, StartupScriptsForEveryChoice) {
    WizardScriptGenerator gen;
    ExpectRunnable(gen.BuildDefaultStartupScript(), "default");
    // Code inside a block comment is skipped by the syntax check, so the script is checked a
    // second time with those parts active.
    ExpectRunnable(Enabled(gen.BuildDefaultStartupScript()), "default, enabled");
    ExpectRunnable(gen.GetMinimalUIScript(), "shutdown");

    // Each flag on its own and all of them, under each interface type, with
    // texts that need escaping.
    for (int type = 0; type <= 3; ++type) {
        // 0 sets no option, 1 to 5 set one each and 6 sets all five. With four interface types
        // that makes 28 option sets, each checked as written and enabled.
        for (int flag = 0; flag <= 6; ++flag) {
            StartupScriptOptions o;
            o.InterfaceType = type;
            o.UseRegistry = flag == 1 || flag == 6;
            o.RegistryMainKey = "HKEY_LOCAL_MACHINE";
            // Quotes, backslashes and line breaks would end or break a quoted Lua string if they
            // were copied in unescaped.
            o.RegistrySubKey = "Software\\\"Q\"\r\n\\%ProductName%";
            o.RegistryValueName = "it's \\ \"here\"";
            o.UseCurrentFolder = flag == 2 || flag == 6;
            o.UseFileSearch = flag == 3 || flag == 6;
            o.SearchFileName = "a\tb'.exe";
            // "]]" would close a long string or a block comment too early, which matters most in
            // the fragments that start out commented.
            o.SearchFolders = {"C:\\x]]y", "[[z\n"};
            o.SearchFixedDrives = 1;
            o.CheckAdminRights = flag == 4 || flag == 6;
            o.EnsureProgramClosed = flag == 5 || flag == 6;
            o.ProgramFileName = "p]]\"q\".exe";
            o.ProgramDisplayName = "[[P]] --]]";
            const std::string script = gen.BuildStartupScript(&o);
            const std::string what = "type " + std::to_string(type) + " flag " + std::to_string(flag);
            ExpectRunnable(script, what);
            ExpectRunnable(Enabled(script), what + ", enabled");
        }
    }
}

TEST_F(GeneratedScripts, RegistryImports) {
    qv::platform::RecordingServices rec;
    qv::platform::ScopedServices scoped(&rec);
    for (const char* file : {"v5_ansi.reg", "v5_utf16.reg", "v4.reg"}) {
        // A new importer for each file, so Output holds the script of that file alone.
        CRegFileImporter importer;
        ASSERT_EQ(importer.Import(qv::platform::HostToWinPath(std::string(QV_FIXTURES) + "/scripting/" + file)), 1);
        ExpectRunnable(importer.Output, file);
    }

    qv::platform::MemoryRegistry reg;
    qv::platform::ScopedRegistry scopedReg(&reg);
    qv::platform::RegKey k = 0;
    ASSERT_EQ(reg.CreateKey(qv::platform::HKEY_USERS, "S-1\\App \"1\"\\Sub", qv::platform::KEY_ALL_ACCESS, k),
              qv::platform::kRegOk);
    // An unnamed value whose data has both CRLF and a lone LF, neither of which may reach a quoted
    // string as it is.
    reg.SetValue(k, "", qv::platform::REG_SZ, qv::platform::RegStringData("line\r\nbreak\nlone"));
    reg.SetValue(k, "q", qv::platform::REG_QWORD, qv::platform::RegQwordData(1));
    reg.SetValue(k, "m", qv::platform::REG_MULTI_SZ, qv::platform::RegMultiStringData({"a\\", "'b'"}));
    reg.CloseKey(k);
    RegistryImportChoice choice;
    choice.RootIndex = 4;
    // The values lie two levels below this key, so they are found only because Recurse is set.
    choice.KeyPath = "S-1";
    choice.Recurse = true;
    std::string script;
    // The script arrives in pieces through the callback and is joined first, because it is checked
    // as a whole.
    EXPECT_EQ(ImportRegistryToActions(choice, [&](const std::string& t) { script += t; }), 6);
    ExpectRunnable(script, "registry");
}
