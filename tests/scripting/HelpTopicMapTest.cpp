/*
 * Feeds a help topic map small XML files from a temporary folder and checks the page requests and
 * prompts that recording services collect. The base fixture loads a map under fixed help file
 * names; the derived one also fills an action catalogue, scans a plugin folder and hands both to
 * the map. Topics and built-in actions end in a recorded page request, while plugin actions go to
 * the plugin. Load failures and actions without help end in a prompt. The recorder keeps adding
 * up, so the order of calls inside a test decides the indexes and counts it checks.
 */
#include "scripting/HelpTopicMap.h"

#include "PluginTestSupport.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "scripting/ActionPluginList.h"
#include "scripting/ActionTemplateList.h"

#include <gtest/gtest.h>

namespace pf = qv::platform;

namespace {

class HelpTopicMapTest : public ::testing::Test {
protected:
    // Writes through the host path and loads the same file through its Windows path. The second
    // argument is the short help file name, which returns in the sync text; the third is the full
    // path, which returns in the display text.
    int LoadText(const std::string& text) {
        EXPECT_TRUE(qvtest::WriteHostFile(dir.hostPath("map.xml"), text));
        return map.Load(dir.winPath("map.xml"), "QVHelp.chm", "Z:\\prog\\Docs\\QVHelp.chm");
    }
    qvtest::TempDir dir;
    pf::RecordingServices services;
    // Refers to services, so it must be declared after it; members are destroyed in reverse order,
    // which ends the scope while the recorder still exists.
    pf::ScopedServices scoped{&services};
    HelpTopicMap map;
};

TEST_F(HelpTopicMapTest, LoadFailuresAreReportedOnceEach) {
    struct Case {
        std::string file;
        const char* content;  // nullptr: not written
        std::string message;
    } cases[] = {
        {"", nullptr, "Help topic ID filename is empty"},
        {dir.winPath("none.xml"), nullptr, "Help topic ID file does not exist: " + dir.winPath("none.xml")},
        {dir.winPath("bad.xml"), "no xml here", "Invalid XML file: " + dir.winPath("bad.xml")},
        {dir.winPath("root.xml"), "<TopicMap><Topic><ID>A</ID></Topic></TopicMap>",
         "Invalid help topic ID file: " + dir.winPath("root.xml")},
    };
    // A good map with one topic is loaded before each case, so an empty list afterwards proves
    // that a failed load drops the old topics.
    for (const auto& c : cases) {
        LoadText("<KLN7TopicIDMap><Topic><ID>OLD</ID></Topic></KLN7TopicIDMap>");
        ASSERT_EQ(map.Topics.size(), 1u);
        services.prompts.clear();
        // The first two cases write no file; the other two need the Windows path turned back into
        // a host path before writing.
        if (c.content) {
            std::string host;
            ASSERT_TRUE(pf::WinToHostPath(c.file, host));
            ASSERT_TRUE(qvtest::WriteHostFile(host, c.content));
        }
        EXPECT_EQ(map.Load(c.file, "h.chm", "Z:\\h.chm"), 0) << c.message;
        EXPECT_TRUE(map.Topics.empty());
        // The help file name is taken over even when the load fails.
        EXPECT_EQ(map.HelpFileName, "h.chm");
        ASSERT_EQ(services.prompts.size(), 1u) << c.message;
        EXPECT_EQ(services.prompts[0].text, c.message);
        EXPECT_EQ(services.prompts[0].caption, "Error");
        EXPECT_EQ(services.prompts[0].icon, pf::PromptIcon::Warning);
        EXPECT_FALSE(services.prompts[0].ownedByMainWindow);
    }
}

TEST_F(HelpTopicMapTest, TopicsShowTheirPageAndUnknownNamesShowNothing) {
    // Covers a path before its ID, a repeated ID, an ID without a path and an empty topic. All
    // four are kept as entries, and a lookup of the repeated ID gets the first one,
    // /Dialogs/Vars.htm.
    ASSERT_EQ(LoadText("<KLN7TopicIDMap>"
                       "<Topic><Path>/Dialogs/Vars.htm</Path><ID>SESSION_VARIABLES</ID></Topic>"
                       "<Topic><ID>SESSION_VARIABLES</ID><Path>/second.htm</Path></Topic>"
                       "<Topic><ID>NO_PATH</ID></Topic>"
                       "<Topic/>"
                       "</KLN7TopicIDMap>"),
              1);
    EXPECT_EQ(map.Topics.size(), 4u);
    // The recorder answers a help request with this flag, and the map passes the answer on as its
    // own result.
    services.helpShown = true;
    EXPECT_TRUE(map.ShowHelpTopic("SESSION_VARIABLES"));
    services.helpShown = false;
    // This topic exists, so a request still goes out, with nothing after the "::"; the false comes
    // from the recorder. The next two names are not found (one differs only in letter case) and
    // send no request, hence two requests in all.
    EXPECT_FALSE(map.ShowHelpTopic("NO_PATH"));
    EXPECT_FALSE(map.ShowHelpTopic("session_variables"));
    EXPECT_FALSE(map.ShowHelpTopic("MISSING"));
    ASSERT_EQ(services.helpRequests.size(), 2u);
    EXPECT_EQ(services.helpRequests[0].displayText, "Z:\\prog\\Docs\\QVHelp.chm::/Dialogs/Vars.htm>Quorvane");
    EXPECT_EQ(services.helpRequests[0].syncText, "QVHelp.chm::/Dialogs/Vars.htm");
    EXPECT_EQ(services.helpRequests[1].displayText, "Z:\\prog\\Docs\\QVHelp.chm::>Quorvane");
    EXPECT_TRUE(services.prompts.empty());
}

// Adds the two sources that action help needs: a catalogue with built-in and plugin actions, and a
// plugin list scanned from a real folder.
class ActionHelpTest : public HelpTopicMapTest {
protected:
    void SetUp() override {
        for (const char* name : {"Dialog.Message", "tree.collapsenode"}) {
            auto t = std::make_unique<CActionTemplate>();
            t->Name = name;
            catalogue.Add(std::move(t));
        }
        auto plugin = [&](const char* name, const char* ref, int32_t source) {
            auto t = std::make_unique<CActionTemplate>();
            t->Name = name;
            t->Source = source;
            t->PluginName = ref;
            catalogue.Add(std::move(t));
        };
        // The reference is in capitals while the folder holds normal.lmd, so the plugin is found
        // only if file names compare ignoring case.
        plugin("Plugin.DoThing", "NORMAL.lmd", 2);
        // No gone.lmd is added to the folder below, so this action's plugin cannot be found.
        plugin("Plugin.Gone", "gone.lmd", 2);
        plugin("Plugin.NoHelp", "fail.lmd", 2);
        plugin("Other.Source", "", 1);
        folder.Add("normal", "normal.lmd");
        folder.Add("fail", "fail.lmd");
        // The scan must follow the two Add calls, or the list would not know the plugins.
        plugins.ScanPluginsFolder();
        map.SetActionSources(&catalogue, &plugins);
        // The map holds no topics, which shows that action help does not depend on topic entries.
        LoadText("<KLN7TopicIDMap/>");
    }
    PluginFolder folder;
    CActionTemplateList catalogue;
    // Built from the folder's path, so folder has to be declared before it.
    CActionPluginList plugins{-1, folder.PluginsWin()};
};

TEST_F(ActionHelpTest, BuiltInActionsOpenTheirPage) {
    services.helpShown = true;
    EXPECT_TRUE(map.ShowActionHelp("Dialog.Message"));
    // The page name is not simply the action name: this one becomes Tree_CollapseNode.htm, while
    // Dialog.Message keeps its dot and spelling.
    EXPECT_TRUE(map.ShowActionHelp("tree.collapsenode"));
    services.helpShown = false;
    EXPECT_FALSE(map.ShowActionHelp("Dialog.Message"));
    ASSERT_EQ(services.helpRequests.size(), 3u);
    EXPECT_EQ(services.helpRequests[0].displayText,
              "Z:\\prog\\Docs\\QVHelp.chm::/Program_Reference/Actions/Dialog.Message.htm>Quorvane");
    EXPECT_EQ(services.helpRequests[0].syncText, "QVHelp.chm::/Program_Reference/Actions/Dialog.Message.htm");
    EXPECT_EQ(services.helpRequests[1].syncText, "QVHelp.chm::/Program_Reference/Actions/Tree_CollapseNode.htm");
    EXPECT_TRUE(services.prompts.empty());

    // The name is found case-sensitively.
    EXPECT_FALSE(map.ShowActionHelp("Tree.CollapseNode"));
    EXPECT_FALSE(map.ShowActionHelp("dialog.message"));
    ASSERT_EQ(services.prompts.size(), 2u);
    EXPECT_EQ(services.prompts[0].text, "The action \"Tree.CollapseNode\" does not have a help topic");
    EXPECT_EQ(services.prompts[0].caption, "Error");
    EXPECT_TRUE(services.prompts[0].ownedByMainWindow);
    // Still the three from before: an unknown action prompts and opens no page.
    EXPECT_EQ(services.helpRequests.size(), 3u);
}

TEST_F(ActionHelpTest, PluginActionsAskThePlugin) {
    // Names a log file through the environment; the plugin's help call leaves a line there with
    // the action name and the plugins folder.
    qvtest::ScopedEnv log("QV_PLUGIN_HELP_LOG", folder.dir.hostPath("help.log").c_str());
    EXPECT_TRUE(map.ShowActionHelp("Plugin.DoThing"));
    EXPECT_EQ(qvtest::ReadHostFile(folder.dir.hostPath("help.log")),
              "action|Plugin.DoThing|" + folder.PluginsWin() + "|none\n");
    EXPECT_TRUE(map.ShowActionHelp("Plugin.Gone"));  // no longer installed: nothing, success
    // An action with Source 1 also counts as success, with no prompt and no page request.
    EXPECT_TRUE(map.ShowActionHelp("Other.Source"));
    EXPECT_TRUE(services.prompts.empty());
    // This plugin is installed but its help call fails, and that is the one case here that tells
    // the user.
    EXPECT_FALSE(map.ShowActionHelp("Plugin.NoHelp"));
    ASSERT_EQ(services.prompts.size(), 1u);
    EXPECT_EQ(services.prompts[0].text, "Help could not be displayed for that topic.");
    EXPECT_TRUE(services.prompts[0].ownedByMainWindow);
    EXPECT_TRUE(services.helpRequests.empty());
}

// The base fixture never calls SetActionSources, so even a name known to the other fixture's
// catalogue ends in the prompt for missing help.
TEST_F(HelpTopicMapTest, WithoutACatalogueNoActionHasHelp) {
    EXPECT_FALSE(map.ShowActionHelp("Dialog.Message"));
    ASSERT_EQ(services.prompts.size(), 1u);
}

} // namespace
