// The data files beside the program (copied into the build's bin folder)
// and qv-script run as a program of its own.

#include "core/ProjectContext.h"
#include "core/TextFile.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "scripting/ActionTemplateList.h"
#include "scripting/CodeTemplate.h"
#include "scripting/HelpTopicMap.h"
#include "scripting/LuaSyntaxCheck.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <set>

namespace pf = qv::platform;

namespace {

// Paths are given relative to the build's bin folder with forward slashes and come back in Windows
// form, as the loaders expect.
std::string Bin(const std::string& rel) { return pf::HostToWinPath(std::string(QV_BIN_DIR) + "/" + rel); }

// A generated script can only be edited as actions if the catalogue knows each call with the right
// number of arguments, so both are fixed here by name.
TEST(ScriptingDataTest, CatalogueHoldsTheActionsTheGeneratedScriptsCall) {
    CActionTemplateList list;
    ASSERT_EQ(list.LoadFolder(Bin("Data/Actions")), 1);
    struct Expect {
        const char* name;
        size_t arguments;
    } expected[] = {
        {"SessionVar.Expand", 1}, {"SessionVar.Get", 1}, {"SessionVar.Set", 2}, {"SessionVar.Remove", 1},
        {"Registry.GetValue", 4}, {"Registry.SetValue", 5}, {"Registry.CreateKey", 2}, {"Dialog.Message", 4},
        {"Application.Exit", 1}, {"Screen.SetStartScreen", 1}, {"Quorvane.CheckFolderVersion", 2},
        {"Quorvane.GetTargetVersion", 0}, {"Quorvane.GetLocalizedString", 1}, {"Quorvane.WriteToLogFile", 2},
        {"Tree.CollapseNode", 2},
    };
    for (const auto& e : expected) {
        const CActionTemplate* t = list.FindTemplate(e.name);
        // Stops the test if the action is missing, since the pointer is used right below. This
        // also covers the unchecked lookup of Application.Exit further down.
        ASSERT_NE(t, nullptr) << e.name;
        EXPECT_EQ(t->Arguments.size(), e.arguments) << e.name;
        EXPECT_FALSE(t->Description.empty()) << e.name;
        for (const auto& a : t->Arguments) {
            std::string message;
            // Every easy-mode default passes its own rule.
            EXPECT_TRUE(a->ValidateValue(a->EasyModeDefault, message)) << e.name << " " << a->Name << ": " << message;
        }
    }
    // Gathers the data types that carry a real constraint. Without this the defaults above could
    // all pass simply because no argument had a rule to break.
    std::set<std::string> kinds;
    for (const auto& t : list.GetTemplates())
        for (const auto& a : t->Arguments)
            if (a->Constraints != "none") kinds.insert(a->DataType);
    EXPECT_TRUE(kinds.count("string") && kinds.count("number") && kinds.count("combo"));
    std::string message;
    const CActionTemplate* exit = list.FindTemplate("Application.Exit");
    // The rule must refuse a negative number yet accept a named constant, so it cannot be a plain
    // numeric check.
    EXPECT_FALSE(exit->Arguments[0]->ValidateValue("-1", message));
    EXPECT_TRUE(exit->Arguments[0]->ValidateValue("EXIT_REASON_USER_ABORTED", message));
    EXPECT_EQ(list.BuildCallSkeleton("Registry.SetValue"), "Registry.SetValue (, \"\", \"\", \"\")");
}

// CCodeTemplateList::Load takes no path and asks the current project context for it. This context
// answers that one question and leaves the rest to the base class.
class ProgramContext : public IProjectContext {
public:
    std::string GetCodeTemplatesFile() const override { return Bin("Data/_code_templates.xml"); }
};

TEST(ScriptingDataTest, CodeTemplatesHelpMapAndGlobalFunctions) {
    ProgramContext context;
    // Has to be in place before Load runs, and stays until the end of the test.
    ScopedProjectContext scoped(&context);
    CCodeTemplateList templates;
    templates.Load();
    ASSERT_GT(templates.GetCount(), 0);
    // Counts the templates of each sort, so the syntax checks below cannot pass merely because a
    // sort is absent from the file.
    int wraps = 0, tables = 0, plain = 0;
    for (const auto& t : templates.GetTemplates()) {
        wraps += t->Wrap;
        tables += t->PropertyTable;
        plain += !t->Wrap && !t->PropertyTable;
        // A wrapping template goes round existing text, so its top may open a block that only its
        // bottom closes. The two are therefore checked together, while for other templates the top
        // must stand by itself.
        std::string text = t->Top + "\r\n" + t->Bottom;
        if (!t->Wrap) EXPECT_TRUE(CheckLuaSyntax(t->Top).ok) << t->Name;
        else EXPECT_TRUE(CheckLuaSyntax(text).ok) << t->Name;
    }
    EXPECT_GT(wraps, 0);
    EXPECT_GT(tables, 0);
    EXPECT_GT(plain, 0);

    pf::RecordingServices services;
    pf::ScopedServices s(&services);
    HelpTopicMap map;
    ASSERT_EQ(map.Load(Bin("Data/_help_map.xml"), "QVHelp.chm", Bin("Docs/QVHelp.chm")), 1);
    EXPECT_GT(map.Topics.size(), 100u);
    // Set before the topics are asked for, so that showing help succeeds without a real viewer.
    // The empty prompts afterwards show that none of the seven topics led to a message.
    services.helpShown = true;
    for (const char* topic : {"SESSION_VARIABLES", "ACTION_EDITOR_GENERAL", "CALCULATE_FILE_CRC", "CALCULATE_MD5",
                              "GET_FILE_VERSION", "GLOBAL_SCRIPT_FILE_PROPERTIES", "IMPORT_REGISTRY_VALUES"})
        EXPECT_TRUE(map.ShowHelpTopic(topic)) << topic;
    EXPECT_TRUE(services.prompts.empty());

    std::string script;
    ASSERT_TRUE(ReadTextFile(Bin("Includes/Scripts/_Global_Functions.lua"), script));
    EXPECT_TRUE(CheckLuaSyntax(script).ok) << CheckLuaSyntax(script).errorText;
    // The opening bracket is part of the search, so a longer function name with the same beginning
    // does not count.
    for (const char* f : {"function g_IsUserAdmin(", "function g_FindApplicationOnSystem(",
                          "function g_EnsureProgramIsClosed(", "function g_HandleSystemReboot("})
        EXPECT_NE(script.find(f), std::string::npos) << f;
}

// Starts qv-script as a separate process in the given folder and returns its exit code and both
// output streams.
qvtest::ToolRun RunTool(const std::vector<std::string>& args, const std::string& workingFolder) {
    return qvtest::RunBinTool("qv-script", args, workingFolder);
}

TEST(QvScriptToolTest, RunsFromAnyFolder) {
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("bad.lua"), "x = 1\r\nif x then\r\n"));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("good.lua"), "x = 1\r\n"));

    qvtest::ToolRun good = RunTool({"check", dir.hostPath("good.lua")}, dir.win());
    EXPECT_EQ(good.exitCode, 0u);
    EXPECT_EQ(good.out, "Script OK - No syntax errors were found.\n");
    qvtest::ToolRun bad = RunTool({"check", "bad.lua"}, dir.win());  // relative to the working folder
    EXPECT_EQ(bad.exitCode, 1u);
    EXPECT_EQ(bad.out, "Line=3: 'end' expected (to close 'if' at line 2) near '<eof>'\n");
    EXPECT_EQ(RunTool({"check", dir.hostPath("missing.lua")}, dir.win()).exitCode, 1u);
    // What is not a regular file is refused with its reason, never opened:
    // a pipe without a writer would hold the check for ever.
    {
        // The pipe lives only inside this block, and Opened is asked before it goes.
        qvtest::UnwrittenPipe pipe(dir.hostPath("pipe.lua"));
        // The folder also bears the ending .lua, so the refusal must come from what the entry is
        // and not from its name.
        ASSERT_EQ(mkdir(dir.hostPath("folder.lua").c_str(), 0755), 0);
        const std::pair<const char*, const char*> refused[] = {{"pipe.lua", "is a named pipe"},
                                                               {"folder.lua", "is a folder"}};
        for (const auto& [name, reason] : refused) {
            qvtest::ToolRun r = RunTool({"check", dir.hostPath(name)}, dir.win());
            EXPECT_EQ(r.exitCode, 1u) << name;
            // The message repeats the path just as it was passed, in host form.
            EXPECT_EQ(r.err, "qv-script: cannot read " + dir.hostPath(name) + ": " + reason + "\n");
        }
        EXPECT_FALSE(pipe.Opened());
    }

    // No folder is named and the working folder is an empty spot for this purpose, so the tool
    // must find the catalogue beside the program. The total of 15 equals the number of actions
    // listed in the catalogue test, so a new action has to be added in both places.
    qvtest::ToolRun actions = RunTool({"actions"}, dir.win());
    EXPECT_EQ(actions.exitCode, 0u);
    EXPECT_NE(actions.out.find("Action: Dialog.Message\r\n"), std::string::npos);
    EXPECT_NE(actions.out.find("TOTAL: 15\r\n"), std::string::npos);
    qvtest::ToolRun html = RunTool({"actions", "--html", "--folder", std::string(QV_BIN_DIR) + "/Data/Actions"}, dir.win());
    EXPECT_EQ(html.exitCode, 0u);
    EXPECT_EQ(html.out.rfind("<!doctype html", 0), 0u);
    // A well-formed file with the wrong root element makes the whole load fail, with the reason on
    // the error stream.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("acts/a.xml"), "<Wrong/>"));
    qvtest::ToolRun wrong = RunTool({"actions", "--folder", dir.hostPath("acts")}, dir.win());
    EXPECT_EQ(wrong.exitCode, 1u);
    EXPECT_EQ(wrong.err, "Failed to initialize action templates.\n");

    qvtest::ToolRun plugins = RunTool({"plugins", "--folder", QV_TEST_PLUGIN_DIR}, dir.win());
    EXPECT_EQ(plugins.exitCode, 0u);
    // Fields are separated by tabs. Searching for the one line leaves room for other plugins in
    // the folder.
    EXPECT_NE(plugins.out.find("normal.lmd\tNormal Plugin\t1.2.0\tSDK 3\n"), std::string::npos);

    // Wrong usage ends with 64, apart from the 1 of a failed check. The cases are no command, a
    // missing file, one file too many, an unknown option, --html where only actions takes it, and
    // an unknown command.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"check"}, {"check", "a", "b"}, {"actions", "--bogus"}, {"plugins", "--html"}, {"what"}})
        EXPECT_EQ(RunTool(args, dir.win()).exitCode, 64u);
}

} // namespace
