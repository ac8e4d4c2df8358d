// Catalogue, template, map and descriptor texts come from outside: every
// cut of a well-formed file, and files with bytes turned over, are read
// without a crash, and what is read stays within what the whole file holds.

#include "core/ProjectContext.h"
#include "core/XmlDocument.h"
#include "platform/Services.h"
#include "scripting/ActionPluginList.h"
#include "scripting/ActionTemplateList.h"
#include "scripting/CodeTemplate.h"
#include "scripting/GlobalIncludeLuaFile.h"
#include "scripting/HelpTopicMap.h"
#include "scripting/KLNAction.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace pf = qv::platform;

namespace {

// Two actions, the first with two arguments; the upper bounds checked for this text below come
// from these counts.
const char kActions[] =
    "<ActionTemplates><Action><Name>A.B</Name><Description>d &amp; e</Description>"
    "<Arguments><Arg><Name>X</Name><EasyMode><Default>\"x\"</Default><DataType>number</DataType>"
    "<Constraints>1,2</Constraints></EasyMode></Arg><Arg><Name>Y</Name><Required>0</Required></Arg></Arguments>"
    "</Action><Action><Name>C.D</Name></Action></ActionTemplates>";
const char kTemplates[] =
    "<QXCodeTemplates><Template PropertyTable=\"yes\"><Name>T</Name><Top>a</Top><Bottom>b</Bottom>"
    "<Type>wrap</Type></Template><Template><Name>U</Name><Top>c</Top></Template></QXCodeTemplates>";
const char kMap[] = "<KLN7TopicIDMap><Topic><ID>A</ID><Path>/a.htm</Path></Topic><Topic><ID>B</ID></Topic>"
                    "</KLN7TopicIDMap>";
// One plugin with one action, so no damaged form of it may yield more than one template.
const char kDescriptor[] =
    "<PluginDescriptor><PluginName>P</PluginName><SDKVersion>2</SDKVersion>"
    "<ActionTemplates><Action><Name>P.A</Name></Action></ActionTemplates></PluginDescriptor>";

// Every cut of the text, then the text with each byte in turn replaced.
std::vector<std::string> Variants(const std::string& text) {
    std::vector<std::string> v;
    // The cut runs up to and including the full size, so the list starts with the empty text and
    // also holds the undamaged one. A text of n bytes gives n + 1 cuts and 2n replacements: "ab"
    // gives 3 + 4 = 7 variants.
    for (size_t cut = 0; cut <= text.size(); ++cut) v.push_back(text.substr(0, cut));
    for (size_t i = 0; i < text.size(); ++i) {
        // A '<' opens a tag in the middle of names and values, and the byte 0xFF never occurs in
        // valid UTF-8.
        for (char c : {'<', '\xff'}) {
            std::string s = text;
            s[i] = c;
            v.push_back(s);
        }
    }
    return v;
}

// Supplies the code template file's path through the project context, since
// CCodeTemplateList::Load takes no path.
class Context : public IProjectContext {
public:
    std::string GetCodeTemplatesFile() const override { return file; }
    std::string file;
};

TEST(HostileInputTest, CataloguesTemplatesMapsAndDescriptors) {
    qvtest::TempDir dir;
    pf::RecordingServices services;
    pf::ScopedServices scoped(&services);
    Context context;
    context.file = dir.winPath("t.xml");
    // Must be in place before the template lists load, as they get their file path from the
    // current context.
    ScopedProjectContext scopedContext(&context);
    CActionPluginList plugins(-1, dir.winPath("Plugins"));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("Plugins/p.lmd"), "MZ"));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("Plugins/p.lmd.xml"), kDescriptor));
    // Scanned once, while the descriptor is whole, so the plugin stays listed when the descriptor
    // is overwritten with damaged forms further down.
    plugins.ScanPluginsFolder();
    ASSERT_EQ(plugins.GetCount(), 1);

    for (const std::string& s : Variants(kActions)) {
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("Actions/a.xml"), s));
        // A fresh list for each variant keeps entries of earlier ones out of the count.
        CActionTemplateList list;
        list.LoadFolder(dir.winPath("Actions"));
        ASSERT_LE(list.GetCount(), 2);
        for (const auto& t : list.GetTemplates()) ASSERT_LE(t->Arguments.size(), 2u);
        std::string name;
        // The results of the search and the report are ignored; they run so that whatever survived
        // the damage is also walked through.
        list.FindActionNameInLine("A.B(1)", name);
        list.BuildHtmlReport();
    }
    for (const std::string& s : Variants(kTemplates)) {
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("t.xml"), s));
        CCodeTemplateList list;
        list.Load();
        ASSERT_LE(list.GetCount(), 2);
    }
    for (const std::string& s : Variants(kMap)) {
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("map.xml"), s));
        HelpTopicMap map;
        services.prompts.clear();
        int ok = map.Load(dir.winPath("map.xml"), "h.chm", "Z:\\h.chm");
        ASSERT_LE(map.Topics.size(), 2u);
        // Ties the return value to the prompts: a successful load is silent and a failed one warns
        // exactly once.
        ASSERT_EQ(services.prompts.size(), ok ? 0u : 1u);
        map.ShowHelpTopic("A");
    }
    for (const std::string& s : Variants(kDescriptor)) {
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("Plugins/p.lmd.xml"), s));
        CActionTemplateList list;
        services.prompts.clear();
        // The result stays 1 for every variant, damaged or not; damage may only cost the template
        // and raise at most one prompt.
        ASSERT_EQ(list.LoadProjectPluginActions({"p.lmd"}, plugins), 1);
        ASSERT_LE(list.GetCount(), 1);
        ASSERT_LE(services.prompts.size(), 1u);
    }
}

TEST(HostileInputTest, ActionCallsAndIncludeRecords) {
    CKLNAction a;
    a.Name = "F";
    a.Arguments = {"1", "<2>"};
    a.ReturnVariables = {"r"};
    CGlobalIncludeLuaFile g;
    g.Filename = "a.lua";
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDocument("<R/>"));
    // Makes the root the current element, so both records are written inside it.
    ASSERT_TRUE(doc.FindElement(nullptr));
    a.WriteXml(doc);
    g.WriteXml(doc);
    for (const std::string& s : Variants(doc.GetDocument())) {
        CXmlDocument d;
        // Variants that do not parse, or have no root, never reach the readers; the ones left are
        // well enough formed to read but may hold wrong names or values.
        if (!d.SetDocument(s) || !d.FindElement(nullptr)) continue;
        CKLNAction b;
        // Moves to the action's element only if the damage left its name intact; otherwise b stays
        // empty and still meets the bound.
        if (d.FindChildElement("KLNAction")) b.ReadXml(d);
        ASSERT_LE(b.Arguments.size(), 2u);
        CGlobalIncludeLuaFile h;
        // Reads from whatever element is current at this point, which may be the root or the
        // action's element, and must cope with either.
        h.ReadXml(d);
        ASSERT_LE(h.BuildConfigs.size(), 1u);
    }
}

} // namespace

// A plugin folder may hold links back up; each plugin is listed once, from
// where it lies, and the scan warns once.
TEST(HostileInputTest, APluginFolderLinkedBackUpIsScannedOnce) {
    qvtest::TempDir dir;
    pf::RecordingServices services;
    pf::ScopedServices scoped(&services);
    for (const char* p : {"Plugins/p.lmd", "Plugins/sub/q.lmd"}) {
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath(p), "MZ"));
        // Each plugin file gets its descriptor beside it, under the same name with .xml added.
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath(std::string(p) + ".xml"), kDescriptor));
    }
    // A relative target is resolved from the link's own folder, so Plugins/sub/up leads back to
    // Plugins.
    ASSERT_EQ(symlink("..", dir.hostPath("Plugins/sub/up").c_str()), 0);
    CActionPluginList plugins(-1, dir.winPath("Plugins"));
    plugins.ScanPluginsFolder();
    std::vector<std::string> found;
    for (const auto& p : plugins.GetPlugins()) found.push_back(p->RelativePath);
    EXPECT_EQ(found, (std::vector<std::string>{"p.lmd", "sub\\q.lmd"}));
    ASSERT_EQ(services.warnings.size(), 1u);
    EXPECT_EQ(services.warnings[0], "\"" + dir.winPath("Plugins\\sub\\up") +
                                        "\" is not scanned for plugins: it leads back into a folder the scan is "
                                        "already in");

    // Links to itself, three of them: each level would branch three ways.
    for (const char* self : {"Plugins/a", "Plugins/b", "Plugins/c"})
        ASSERT_EQ(symlink(".", dir.hostPath(self).c_str()), 0);
    // Scans again with the same object: the count stays at 2, so a scan replaces the earlier
    // result instead of adding to it.
    plugins.ScanPluginsFolder();
    EXPECT_EQ(plugins.GetCount(), 2);
}
