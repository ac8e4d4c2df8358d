/*
 * Checks how the code template list is filled from an XML file. The path comes from the current
 * project context and not from the argument of Load, so the tests install a small context and
 * point it at a file they write first. Without a context, or with a file that cannot be used, the
 * list ends up empty.
 */
#include "scripting/CodeTemplate.h"

#include "core/ProjectContext.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class TemplatesContext : public IProjectContext {
public:
    std::string GetCodeTemplatesFile() const override { return file; }
    std::string file;
};

class CodeTemplateTest : public ::testing::Test {
protected:
    void Write(const std::string& text) { ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("t.xml"), text)); }
    std::string Describe() const {
        std::string s;
        for (const auto& t : list.GetTemplates())
            s += std::to_string(t->CommandId) + ":" + t->Name + (t->Wrap ? " wrap" : "") +
                 (t->PropertyTable ? " table" : "") + ";";
        return s;
    }
    qvtest::TempDir dir;
    TemplatesContext context;
    // Declared after the context it points to, so it is destroyed before it.
    ScopedProjectContext scoped{&context};
    CCodeTemplateList list;
};

// Ids count from 20000 over the templates that are kept: one without a name or a top is skipped
// and uses up no id, so Plain gets 20002. The flag values match by exact case: Type "Wrap" and
// PropertyTable "Yes" set nothing. Of two Name elements the first counts.
TEST_F(CodeTemplateTest, IdsFlagsAndSkippedTemplates) {
    Write(R"(<QXCodeTemplates>
  <Template><Top>if x then</Top><Name>If</Name><Type>wrap</Type><Bottom>end</Bottom></Template>
  <Template PropertyTable="yes"><Name>Table</Name><Top>t = {}</Top><Type>Wrap</Type></Template>
  <Template><Name>No top</Name></Template>
  <Template PropertyTable="Yes"><Name>Plain</Name><Top>a &lt; b</Top><Name>Second name</Name></Template>
  <Template><Top>no name</Top></Template>
</QXCodeTemplates>)");
    context.file = dir.winPath("t.xml");
    list.Load("Z:\\ignored\\path.xml");
    EXPECT_EQ(Describe(), "20000:If wrap;20001:Table table;20002:Plain;");
    const CCodeTemplate& wrap = *list.GetTemplates()[0];
    EXPECT_EQ(wrap.Top, "if x then");
    EXPECT_EQ(wrap.Bottom, "end");
    EXPECT_EQ(list.GetTemplates()[2]->Top, "a < b");
    EXPECT_EQ(list.GetTemplates()[1]->Bottom, "");

    CCodeTemplate copy = wrap;  // a copy takes every field
    EXPECT_EQ(copy.CommandId, 20000);
    EXPECT_EQ(copy.Wrap, 1);
}

TEST_F(CodeTemplateTest, MissingOrMalformedFilesGiveAnEmptyList) {
    const char* bad[] = {"not xml", "<Other><Template><Name>a</Name><Top>b</Top></Template></Other>",
                         "<QXCodeTemplates/>", "<QXCodeTemplates><Template>"};
    // A good file is loaded before each bad one, so a count of 0 shows that Load drops the old
    // templates even when it finds no new ones.
    for (const char* text : bad) {
        Write("<QXCodeTemplates><Template><Name>a</Name><Top>b</Top></Template></QXCodeTemplates>");
        context.file = dir.winPath("t.xml");
        list.Load();
        ASSERT_EQ(list.GetCount(), 1);
        Write(text);
        list.Load();
        EXPECT_EQ(list.GetCount(), 0) << text;
    }
    context.file = dir.winPath("missing.xml");
    list.Load();
    EXPECT_EQ(list.GetCount(), 0);
    context.file.clear();
    list.Load(dir.winPath("t.xml"));  // the argument is not read
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(CodeTemplateNoContextTest, LoadsNothing) {
    ScopedProjectContext none(nullptr);
    CCodeTemplateList list;
    list.Load("Z:\\anything.xml");
    EXPECT_EQ(list.GetCount(), 0);
}

} // namespace
