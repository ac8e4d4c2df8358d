/*
 * Checks how one action call becomes script text and how it is filled from a template, written to
 * and read from XML, and stored in an archive. Two helpers build the calls and templates, so each
 * test states only names, arguments and return variables. The script text joins return variables,
 * name and arguments, and a template may shape empty or surplus arguments. The two ways of loading
 * differ: reading XML replaces what the action holds, while loading from an archive appends
 * arguments to it.
 */
#include "scripting/KLNAction.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/XmlDocument.h"
#include "scripting/ActionTemplate.h"

#include <gtest/gtest.h>

namespace {

// Sets only the name, arguments and return variables; the condition and error mode keep their
// defaults unless a test sets them.
CKLNAction Call(const std::string& name, std::vector<std::string> args, std::vector<std::string> vars = {}) {
    CKLNAction a;
    a.Name = name;
    a.Arguments = std::move(args);
    a.ReturnVariables = std::move(vars);
    return a;
}

// Each pair gives one argument's type and its easy mode default. The type shapes the script text,
// the default fills a new call.
std::unique_ptr<CActionTemplate> Template(const std::string& name, const std::string& returns,
                                          const std::vector<std::pair<std::string, std::string>>& args) {
    auto t = std::make_unique<CActionTemplate>();
    t->Name = name;
    t->ReturnValueType = returns;
    for (const auto& [type, easy] : args) {
        auto a = std::make_unique<CActionArgument>();
        a->Type = type;
        a->EasyModeDefault = easy;
        t->Arguments.push_back(std::move(a));
    }
    return t;
}

TEST(KLNActionTest, ScriptTexts) {
    struct Case {
        CKLNAction call;
        const char* text;
    } cases[] = {
        {CKLNAction(), ""},
        {Call("-- None --", {"a"}, {"r"}), ""},
        {Call("Script", {"x = 1\r\ny = 2", "ignored"}, {"r"}), "x = 1\r\ny = 2"},
        {Call("Script", {}), ""},
        {Call("Application.Exit", {}), "Application.Exit()"},
        {Call("Dialog.Message", {"\"T\"", "\"Text\""}, {"result"}), "result = Dialog.Message(\"T\", \"Text\")"},
        {Call("F", {"1"}, {"result", ""}), "result = F(1)"},
        {Call("F", {"1"}, {"", ""}), "F(1)"},
        {Call("F", {"a", "b"}, {"x", "y"}), "x, y = F(a, b)"},
        {Call("F", {"a", "", "c"}), "F(a, , c)"},
        {Call("F", {"a", "", ""}), "F(a)"},
        {Call("F", {"", ""}), "F()"},
        {Call("F", {"a ,,"}), "F(a)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.call.GetScriptText(), c.text) << c.call.Name;
}

TEST(KLNActionTest, TextsShapedByTheTemplate) {
    auto t = Template("Registry.SetValue", "nil", {{"number", ""}, {"string", ""}, {"string", ""}});
    // An empty argument of type string becomes a pair of quotes, while an empty number stays a
    // gap.
    EXPECT_EQ(Call("Registry.SetValue", {"", "", "x"}).GetScriptTextForTemplate(t.get()),
              "Registry.SetValue(, \"\", x)");
    // The quotes keep the last empty string from being cut off. The third argument, missing from
    // the call, is not filled in.
    EXPECT_EQ(Call("Registry.SetValue", {"1", ""}).GetScriptTextForTemplate(t.get()), "Registry.SetValue(1, \"\")");
    // Arguments beyond the template's are left out.
    EXPECT_EQ(Call("Registry.SetValue", {"1", "2", "3", "4"}).GetScriptTextForTemplate(t.get()),
              "Registry.SetValue(1, 2, 3)");
    // The type is compared with exact letter case: "String" is not "string", so the empty argument
    // gets no quotes and is dropped.
    auto typeCase = Template("A", "nil", {{"String", ""}});
    EXPECT_EQ(Call("A", {""}).GetScriptTextForTemplate(typeCase.get()), "A()");
    // Without a template the text is formed by the plain rules, so the leading gap stays.
    EXPECT_EQ(Call("A", {"", "z"}).GetScriptTextForTemplate(nullptr), "A(, z)");
}

TEST(KLNActionTest, SetFromTemplate) {
    CKLNAction a = Call("Old", {"x"}, {"y"});
    // A null template leaves the action as it was.
    a.SetFromTemplate(nullptr);
    EXPECT_EQ(a.Name, "Old");
    auto t = Template("Dialog.Message", "nil", {{"string", "\"Notice\""}, {"number", "0"}});
    a.SetFromTemplate(t.get());
    EXPECT_EQ(a.Name, "Dialog.Message");
    EXPECT_EQ(a.Arguments, (std::vector<std::string>{"\"Notice\"", "0"}));
    EXPECT_EQ(a.ReturnVariables, std::vector<std::string>{"result"});  // "nil" too
    EXPECT_EQ(a.GetArgument(1), "0");
    EXPECT_EQ(a.GetArgument(2), "");
    // Indexes outside the range, below zero as well as past the end, give an empty text instead of
    // failing.
    EXPECT_EQ(a.GetArgument(-1), "");
    EXPECT_EQ(a.GetReturnVariable(0), "result");
    EXPECT_EQ(a.GetReturnVariable(1), "");
    auto none = Template("-- None --", "nil", {{"string", "x"}});
    // This name clears the call, although the template has an argument with a default.
    a.SetFromTemplate(none.get());
    EXPECT_TRUE(a.Arguments.empty());
    EXPECT_TRUE(a.ReturnVariables.empty());
    // An empty return type gives no return variable, unlike "nil" above. The argument without a
    // default is still added as an empty entry, so the count matches the template.
    auto noResult = Template("Screen.SetStartScreen", "", {{"string", ""}});
    a.SetFromTemplate(noResult.get());
    EXPECT_EQ(a.Arguments, std::vector<std::string>{""});
    EXPECT_TRUE(a.ReturnVariables.empty());
}

TEST(KLNActionTest, XmlRoundTripAndMissingName) {
    CKLNAction a = Call("Dialog.Message", {"\"<T>\"", ""}, {"r"});
    a.Cond = "x > 1";
    a.ErrMode = -2;
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDocument("<Root/>"));
    ASSERT_TRUE(doc.FindElement(nullptr));
    ASSERT_TRUE(a.WriteXml(doc));
    // The empty argument is written as an empty element, so later arguments keep their position,
    // and markup characters in values are escaped.
    EXPECT_EQ(doc.GetDocument(),
              "<Root>\r\n<KLNAction>\r\n<Name>Dialog.Message</Name>\r\n<Cond>x &gt; 1</Cond>\r\n"
              "<ErrMode>-2</ErrMode>\r\n<Arguments>\r\n<Arg>\"&lt;T&gt;\"</Arg>\r\n<Arg/>\r\n</Arguments>\r\n"
              "<ReturnVariables>\r\n<Var>r</Var>\r\n</ReturnVariables>\r\n</KLNAction>\r\n</Root>");
    CXmlDocument back;
    ASSERT_TRUE(back.SetDocument(doc.GetDocument()));
    ASSERT_TRUE(back.FindElement(nullptr));
    ASSERT_TRUE(back.FindChildElement("KLNAction"));
    // Starts with old values, so the comparisons below also show that reading replaces both lists.
    CKLNAction b = Call("x", {"stale"}, {"stale"});
    ASSERT_TRUE(b.ReadXml(back));
    EXPECT_EQ(b.Name, a.Name);
    EXPECT_EQ(b.Cond, a.Cond);
    EXPECT_EQ(b.ErrMode, -2);
    EXPECT_EQ(b.Arguments, a.Arguments);
    EXPECT_EQ(b.ReturnVariables, a.ReturnVariables);

    CXmlDocument noName;
    ASSERT_TRUE(noName.SetDocument("<KLNAction><Arguments><Arg>1</Arg></Arguments></KLNAction>"));
    ASSERT_TRUE(noName.FindElement(nullptr));  // current element of that name
    CKLNAction c = Call("x", {"stale"});
    // A missing name makes the read fail. The old argument is gone by then, and the one in the
    // element is not taken over.
    EXPECT_FALSE(c.ReadXml(noName));
    EXPECT_TRUE(c.Arguments.empty());
}

TEST(KLNActionTest, ArchiveBytesAndAppendingLoad) {
    CKLNAction a = Call("F", {"1", ""}, {"r"});
    a.Cond = "not archived";
    CMemFile f;
    {
        CArchive ar(f, CArchive::store);
        a.Serialize(ar);
        ASSERT_TRUE(ar.Close());
    }
    // After four leading bytes come the name with a length byte, then two lists, each with a
    // two-byte count, low byte first, and a length byte per text: 4 + 2 + 2 + 2 + 1 + 2 + 2 = 15
    // bytes. The length is passed because the data holds zero bytes. The literal is split so that
    // F and 1 are not read as further hex digits.
    const std::string expected("\x01\x00\x00\x00\x01"
                               "F\x02\x00\x01"
                               "1\x00\x01\x00\x01r",
                               15);
    EXPECT_EQ(f.GetData(), expected);
    CMemFile in(expected);
    CKLNAction b = Call("x", {"kept"});
    CArchive ar(in, CArchive::load);
    b.Serialize(ar);
    ASSERT_TRUE(ar.Close());
    EXPECT_EQ(b.Name, "F");
    // Loading adds to the arguments already there, so a caller who wants only the stored ones must
    // start with an empty action.
    EXPECT_EQ(b.Arguments, (std::vector<std::string>{"kept", "1", ""}));
    EXPECT_EQ(b.ReturnVariables, std::vector<std::string>{"r"});
    // The condition is not part of the archive, so it does not survive this way of saving.
    EXPECT_EQ(b.Cond, "");
}

} // namespace
