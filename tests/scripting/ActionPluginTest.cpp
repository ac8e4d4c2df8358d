/*
 * Checks how plugin libraries are found in a folder, asked for their details and turned into
 * action templates. The base fixture fills a plugins folder and scans it once, so files that a
 * test adds later are unknown to the list. Details come from a library's exports or from a
 * descriptor file beside it. The derived fixture adds a catalogue and records prompts: project
 * references are looked up in the scanned list, the plugins' new actions join the catalogue, and
 * failures show up as warnings.
 */
#include "scripting/ActionPluginList.h"
#include "scripting/ActionTemplateList.h"

#include "PluginTestSupport.h"
#include "core/XmlDocument.h"
#include "platform/Services.h"
#include "platform/WinPath.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace pf = qv::platform;

namespace {

// Written beside win.lmd, this supplies the answers expected for that plugin. The escaped "&amp;"
// has to come back as a plain "&", and SDK version 2 lets the plugin pass a minimum of 0.
const char kDescriptor[] = R"(<?xml version="1.0"?>
<PluginDescriptor>
  <PluginName>Windows Plugin</PluginName>
  <PluginVersion>2.0</PluginVersion>
  <LuaVersion>5.0</LuaVersion>
  <AuthorInfo>Someone &amp; Co</AuthorInfo>
  <Dependencies>w.dll</Dependencies>
  <SDKVersion>2</SDKVersion>
  <ActionTemplates><Action><Name>Win.Action</Name></Action></ActionTemplates>
</PluginDescriptor>
)";

// Member order matters here: plugins is initialised from f.PluginsWin(), so f has to be declared
// first.
class ActionPluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        f.Add("normal", "normal.lmd");
        f.Add("fail", "fail.lmd");
        f.Add("retry", "Sub/retry.lmd");
        f.Add("oldsdk", "oldsdk.lmd");
        f.Add("badxml", "badxml.lmd");
        // Has the plugin extension but cannot be loaded. The scan keeps it, because its version of
        // -1 still meets the fixture's minimum of -1.
        ASSERT_TRUE(qvtest::WriteHostFile(f.PluginsHost("garbage.lmd"), "not a library"));
        ASSERT_TRUE(qvtest::WriteHostFile(f.PluginsHost("win.lmd"), "MZ\x90\x00 a Windows library"));
        // A descriptor is named after the whole file name of its library plus ".xml".
        ASSERT_TRUE(qvtest::WriteHostFile(f.PluginsHost("win.lmd.xml"), kDescriptor));
        ASSERT_TRUE(qvtest::WriteHostFile(f.PluginsHost("notes.txt"), "x"));
        // Comes last, since the list holds just what is in the folder at this moment.
        plugins.ScanPluginsFolder();
    }
    std::string Relative() const {
        std::string s;
        for (const auto& p : plugins.GetPlugins()) s += (s.empty() ? "" : " ") + p->RelativePath;
        return s;
    }
    PluginFolder f;
    CActionPluginList plugins{-1, f.PluginsWin()};
};

TEST_F(ActionPluginTest, ScanKeepsSupportedLibrariesInListingOrder) {
    // oldsdk answers -5, below the minimum; the others pass, also those
    // that cannot be loaded (-1).
    EXPECT_EQ(Relative(), "badxml.lmd fail.lmd garbage.lmd normal.lmd Sub\\retry.lmd win.lmd");
    // Lookup ignores case but needs the whole relative path with backslashes. A forward slash or
    // the bare file name finds nothing.
    ASSERT_NE(plugins.FindByName("SUB\\Retry.LMD"), nullptr);
    EXPECT_EQ(plugins.FindByName("SUB\\Retry.LMD")->FullPath, f.PluginsWin() + "\\Sub\\retry.lmd");
    EXPECT_EQ(plugins.FindByName("Sub/retry.lmd"), nullptr);
    EXPECT_EQ(plugins.FindByName("retry.lmd"), nullptr);

    // A minimum of 0 drops badxml, fail and garbage, which answer -1. win.lmd stays through its
    // descriptor. The backslash at the end of the folder must not alter the relative paths.
    CActionPluginList strict(0, f.PluginsWin() + "\\");
    strict.ScanPluginsFolder();
    std::string s;
    for (const auto& p : strict.GetPlugins()) s += p->RelativePath + " ";
    EXPECT_EQ(s, "normal.lmd Sub\\retry.lmd win.lmd ");  // no SDK export counts as -1
}

TEST_F(ActionPluginTest, TextExportsOfANormalPlugin) {
    const CActionPluginInfo* p = plugins.FindByName("normal.lmd");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetPluginName(), "Normal Plugin");
    EXPECT_EQ(p->GetPluginVersion(), "1.2.0");
    EXPECT_EQ(p->GetLuaVersion(), "5.1");
    EXPECT_EQ(p->GetAuthorInfo(), "Caf\xc3\xa9 Plugins");  // Windows-1252 made UTF-8
    EXPECT_EQ(p->GetDependencies(), "a.dll|data\\b.dat");
    EXPECT_NE(p->GetActionXml().find("Plugin.DoThing"), std::string::npos);
    EXPECT_EQ(p->GetSDKVersion(), 3);
    // The plugin answers 3, below this minimum of 4, so Open refuses it. RelativePath is filled in
    // all the same.
    CActionPluginInfo picky(4, f.PluginsWin());
    EXPECT_FALSE(picky.Open(p->FullPath));
    EXPECT_EQ(picky.RelativePath, "normal.lmd");
    EXPECT_FALSE(picky.Open(f.PluginsWin() + "\\missing.lmd"));
}

TEST_F(ActionPluginTest, RetryWithTheNeededLengthAndAlwaysTooSmall) {
    const CActionPluginInfo* retry = plugins.FindByName("sub\\retry.lmd");
    ASSERT_NE(retry, nullptr);
    // The size in the text is the buffer length the plugin was given on the second call, after it
    // had asked for more room.
    EXPECT_EQ(retry->GetPluginName(), "Retry size=151");
    // A plugin that fills the whole buffer: the last byte is taken as zero.
    EXPECT_EQ(retry->GetAuthorInfo(), std::string(150, 'A'));
    EXPECT_EQ(retry->GetPluginVersion(), "");  // no such export

    // A text export that cannot be satisfied gives an empty string, not a partial one, and the
    // list entry itself stays usable.
    const CActionPluginInfo* fail = plugins.FindByName("fail.lmd");
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(fail->GetPluginName(), "");
    EXPECT_EQ(fail->GetActionXml(), "");
    EXPECT_EQ(fail->GetLuaVersion(), "");    // needs more than 16 MiB
    EXPECT_EQ(fail->GetDependencies(), "");  // needs a negative length
    EXPECT_EQ(fail->GetSDKVersion(), -1);

    const CActionPluginInfo* garbage = plugins.FindByName("garbage.lmd");
    ASSERT_NE(garbage, nullptr);
    EXPECT_EQ(garbage->GetPluginName(), "");
    EXPECT_EQ(garbage->ShowHelpForPlugin(), 0);
}

TEST_F(ActionPluginTest, ADescribedWindowsPluginIsNeverLoaded) {
    const CActionPluginInfo* win = plugins.FindByName("win.lmd");
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->HasDescriptor());
    EXPECT_EQ(win->GetPluginName(), "Windows Plugin");
    EXPECT_EQ(win->GetPluginVersion(), "2.0");
    EXPECT_EQ(win->GetLuaVersion(), "5.0");
    EXPECT_EQ(win->GetAuthorInfo(), "Someone & Co");
    EXPECT_EQ(win->GetDependencies(), "w.dll");
    EXPECT_EQ(win->GetSDKVersion(), 2);
    // The action part of the descriptor has to parse as a document of its own, just like the XML
    // that an export returns.
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDocument(win->GetActionXml()));
    EXPECT_TRUE(doc.FindElement("ActionTemplates"));
    // Help needs an export to call, and a described plugin is not loaded, so the answer is 0.
    EXPECT_EQ(win->ShowHelpForPlugin(), 0);
    EXPECT_EQ(win->ShowHelpForAction("Win.Action"), 0);

    // A descriptor without the elements answers empty texts and -1.
    ASSERT_TRUE(qvtest::WriteHostFile(f.PluginsHost("win.lmd.xml"), "<PluginDescriptor/>"));
    EXPECT_EQ(win->GetPluginName(), "");
    EXPECT_EQ(win->GetActionXml(), "");
    EXPECT_EQ(win->GetSDKVersion(), -1);
    ASSERT_TRUE(qvtest::WriteHostFile(f.PluginsHost("win.lmd.xml"), "garbage <<"));
    EXPECT_EQ(win->GetPluginName(), "");
}

TEST_F(ActionPluginTest, HelpExportsGetThePluginFolder) {
    // Has to be set before the help calls, whose lines end up in this log. Each line holds the
    // kind of help, the action name, which is empty for the plugin's own help, and the folder
    // passed in.
    qvtest::ScopedEnv log("QV_PLUGIN_HELP_LOG", f.dir.hostPath("help.log").c_str());
    const CActionPluginInfo* p = plugins.FindByName("normal.lmd");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetPluginFolder(), f.PluginsWin());
    EXPECT_EQ(p->ShowHelpForPlugin(), 1);
    EXPECT_EQ(p->ShowHelpForAction("Plugin.DoThing"), 1);
    EXPECT_EQ(qvtest::ReadHostFile(f.dir.hostPath("help.log")),
              "plugin||" + f.PluginsWin() + "|none\naction|Plugin.DoThing|" + f.PluginsWin() + "|none\n");
    const CActionPluginInfo* retry = plugins.FindByName("Sub\\retry.lmd");
    // The folder is the one that holds the library, so a plugin in Sub does not get the root of
    // the plugins folder.
    EXPECT_EQ(retry->GetPluginFolder(), f.PluginsWin() + "\\Sub");
    EXPECT_EQ(retry->ShowHelpForAction("x"), 0);  // no help export
    // With the file gone from disk the list entry remains, but its questions are answered with
    // empty texts.
    std::filesystem::remove(f.PluginsHost("Sub/retry.lmd"));
    EXPECT_EQ(retry->GetPluginFolder(), "");
    EXPECT_EQ(retry->GetPluginName(), "");
}

// A version is supported when it is at least the minimum: 3 passes for 3 and fails for 4. A null
// module counts as -1, so it passes for a minimum of -1 but not for 0.
TEST_F(ActionPluginTest, SdkTestOnALoadedModule) {
    EXPECT_EQ(GetModuleSDKVersion(nullptr), -1);
    EXPECT_FALSE(IsModuleSDKVersionSupported(nullptr, 0));
    EXPECT_TRUE(IsModuleSDKVersionSupported(nullptr, -1));
    // dlopen takes the host path, not the Windows path used by the list. RTLD_LOCAL keeps the
    // plugin's symbols from resolving references in libraries loaded later.
    void* normal = dlopen(f.PluginsHost("normal.lmd").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(GetModuleSDKVersion(normal), 3);
    EXPECT_TRUE(IsModuleSDKVersionSupported(normal, 3));
    EXPECT_FALSE(IsModuleSDKVersionSupported(normal, 4));
    dlclose(normal);
    void* fail = dlopen(f.PluginsHost("fail.lmd").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(GetModuleSDKVersion(fail), -1);
    dlclose(fail);
}

class PluginActionsTest : public ActionPluginTest {
protected:
    void SetUp() override {
        // Fills and scans the plugins folder. Without it the references in these tests would find
        // no plugins.
        ActionPluginTest::SetUp();
        for (const char* name : {"Dialog.Message", "Application.Exit"}) {
            auto t = std::make_unique<CActionTemplate>();
            t->Name = name;
            catalogue.Add(std::move(t));
        }
    }
    // Lists the templates in catalogue order. Those with a nonzero Source get "@" and their
    // plugin's name, so one string shows both order and origin.
    std::string Catalogue() const {
        std::string s;
        for (const auto& t : catalogue.GetTemplates())
            s += (s.empty() ? "" : " ") + t->Name + (t->Source ? "@" + t->PluginName : "");
        return s;
    }
    std::vector<std::string> Prompts() const {
        std::vector<std::string> v;
        for (const auto& p : services.prompts) v.push_back(p.text);
        return v;
    }
    // Puts the fixed introduction before the expected lines. Each line is the reference as
    // written, two spaces, the reason in brackets and "\r\n".
    static std::string MissingMessage(const std::string& lines) {
        return "The following action plugins are referenced by\r\nthis project but could not be loaded. Please\r\n"
               "re-install or address the issues for the plugins\r\nreferenced below:\r\n\r\n" +
               lines;
    }
    CActionTemplateList catalogue;
    // Declared before scoped, which holds its address. Members are destroyed in reverse order, so
    // the recorder outlives it.
    pf::RecordingServices services;
    pf::ScopedServices scoped{&services};
};

TEST_F(PluginActionsTest, ReferencedPluginsAddTheirNewActionsOnce) {
    // Three spellings of normal.lmd count as one plugin, and its actions are added once.
    EXPECT_EQ(catalogue.LoadProjectPluginActions({"normal.lmd", "NORMAL.LMD", "normal.lmd", "Sub\\retry.lmd",
                                                  "win.lmd"},
                                                 plugins),
              1);
    // The plugin's Dialog.Message is dropped; the second spelling adds nothing.
    EXPECT_EQ(Catalogue(),
              "Dialog.Message Application.Exit Plugin.DoThing@normal.lmd Retry.Action@Sub\\retry.lmd "
              "Win.Action@win.lmd");
    // Source 0 shows that the template already in the catalogue won over the plugin's action of
    // the same name.
    EXPECT_EQ(catalogue.FindTemplate("Dialog.Message")->Source, 0);
    EXPECT_EQ(catalogue.FindTemplate("Plugin.DoThing")->Source, 2);
    EXPECT_EQ(catalogue.FindTemplate("Plugin.DoThing")->Arguments.size(), 1u);
    EXPECT_EQ(catalogue.FindTemplate("Retry.Action")->Description, "size=151");
    EXPECT_TRUE(services.prompts.empty());

    // The next project's plugins replace them; folder templates stay.
    EXPECT_EQ(catalogue.LoadProjectPluginActions({"win.lmd"}, plugins), 1);
    EXPECT_EQ(Catalogue(), "Dialog.Message Application.Exit Win.Action@win.lmd");
    // An empty list is a success too, and it still removes the actions of the previous project.
    EXPECT_EQ(catalogue.LoadProjectPluginActions({}, plugins), 1);
    EXPECT_EQ(Catalogue(), "Dialog.Message Application.Exit");
}

TEST_F(PluginActionsTest, UnreadableActionXmlAndMissingPluginsAreReported) {
    EXPECT_EQ(catalogue.LoadProjectPluginActions(
                  {"fail.lmd", "gone.lmd", "badxml.lmd", "gone.lmd", "Gone.lmd", "normal.lmd"}, plugins),
              1);
    // Unreadable plugins are reported one by one, while missing ones are gathered into a single
    // prompt at the end, although gone.lmd comes before badxml.lmd. A repeated reference is listed
    // once, but "Gone.lmd" has a line of its own because the spelling differs. The name in the
    // first text is empty because fail.lmd gives none.
    EXPECT_EQ(Prompts(), (std::vector<std::string>{
                             "Failed to read XML from plugin: \n",
                             "Failed to find main XML tag from plugin: Bad XML Plugin\n",
                             MissingMessage("gone.lmd  (file not found)\r\nGone.lmd  (file not found)\r\n"),
                         }));
    for (const auto& p : services.prompts) {
        EXPECT_EQ(p.caption, "Error Reading Plugin Actions");
        EXPECT_EQ(p.icon, pf::PromptIcon::Warning);
        EXPECT_EQ(p.buttons, pf::PromptButtons::Ok);
        EXPECT_TRUE(p.ownedByMainWindow);
    }
    EXPECT_EQ(Catalogue(), "Dialog.Message Application.Exit Plugin.DoThing@normal.lmd");
}

// A file that exists but is not in the scanned list is reported as failed to load. A folder such
// as Sub counts as not found.
TEST_F(PluginActionsTest, ReasonsForPluginsTheScanDidNotKeep) {
    qvtest::ScopedEnv marker("QV_PLUGIN_MARKER", f.dir.hostPath("marker.txt").c_str());
    ASSERT_TRUE(qvtest::WriteHostFile(f.PluginsHost("late.lmd"), "not a library either"));
    f.Add("marker", "late_marker.lmd");  // after the scan
    catalogue.LoadProjectPluginActions({"late.lmd", "oldsdk.lmd", "Sub", "late_marker.lmd"}, plugins);
    EXPECT_EQ(Prompts(), std::vector<std::string>{MissingMessage(
                             "late.lmd  (failed to load plugin)\r\noldsdk.lmd  (failed to load plugin)\r\n"
                             "Sub  (file not found)\r\nlate_marker.lmd  (failed to load plugin)\r\n")});
    // Finding the reason loads nothing the scan did not keep.
    EXPECT_FALSE(qvtest::HostExists(f.dir.hostPath("marker.txt")));
}

TEST_F(PluginActionsTest, ReferencesOutsideThePluginsFolderAreNeverLoaded) {
    const std::string markerFile = f.dir.hostPath("marker.txt");
    qvtest::ScopedEnv marker("QV_PLUGIN_MARKER", markerFile.c_str());
    // These copies really exist, so the "file not found" lines below come from where a reference
    // leads, not from an absent file. "Sub\..\..\evil.lmd", for example, enters Sub, returns to
    // the plugins folder and then leaves it.
    PluginFolder::CopyPlugin("marker", f.dir.hostPath("Includes/evil.lmd"));
    PluginFolder::CopyPlugin("marker", f.dir.hostPath("Includes/Plugins2/evil.lmd"));
    const std::string evilWin = f.dir.winPath("Includes\\evil.lmd");
    std::string evilHost = f.dir.hostPath("Includes/evil.lmd");
    const std::vector<std::string> references = {
        "..\\evil.lmd",
        "../evil.lmd",
        "Sub\\..\\..\\evil.lmd",
        ".\\Sub\\..\\..\\.\\evil.lmd",
        "..\\Plugins2\\evil.lmd",
        evilWin,
        evilHost,
        "\\\\server\\share\\evil.lmd",
        "//server/share/evil.lmd",
        "Z:evil.lmd",
        "",
        ".",
    };
    catalogue.LoadProjectPluginActions(references, plugins);
    std::string lines;
    // Each reference is reported in its original spelling and order, the empty one included.
    for (const auto& r : references) lines += r + "  (file not found)\r\n";
    EXPECT_EQ(Prompts(), std::vector<std::string>{MissingMessage(lines)});
    EXPECT_FALSE(qvtest::HostExists(markerFile));
    std::string resolved;
    EXPECT_FALSE(plugins.ResolveReference("..\\evil.lmd", resolved));
    // What counts is where the path ends: this one steps into Sub and back, stays inside the
    // plugins folder and is accepted.
    EXPECT_TRUE(plugins.ResolveReference("Sub\\..\\normal.lmd", resolved));
    EXPECT_EQ(resolved, pf::NormalizeWinPath(f.PluginsWin() + "\\normal.lmd"));
}

} // namespace
