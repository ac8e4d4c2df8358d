/*
 * Exercises a list of named, typed variables in its binary archive form, its XML form and its text
 * expansion. The helpers store or load a whole list and flatten it into strings, so one comparison
 * covers names, values, types and order. Type 0 marks a built-in, which the archive keeps and the
 * XML form drops. Expansion runs over the list in passes until the text settles, and the later
 * tests pin down the limits that end a runaway expansion and how often it is reported through the
 * installed platform services.
 */
#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/XmlDocument.h"
#include "platform/Services.h"
#include "project/SessionVarManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Takes ints because a constant such as 0xFF does not fit a signed char and would be rejected as a
// narrowing conversion in a braced list of char.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

std::string Store(CSessionVarManager& list) {
    CMemFile f;
    {
        // The inner scope ends the archive's life before the bytes are taken from the file it
        // writes to.
        CArchive ar(f, CArchive::store);
        list.Serialize(ar);
        EXPECT_TRUE(ar.Close());
    }
    return f.GetData();
}

// Serialize returns nothing here, so a damaged stream shows up only as false from Close.
bool Load(CSessionVarManager& list, const std::string& bytes) {
    CMemFile f(bytes);
    CArchive ar(f, CArchive::load);
    list.Serialize(ar);
    return ar.Close();
}

// Gives each variable as name=value/type, for example "%A%=x/10", in list order.
std::vector<std::string> Names(const CSessionVarManager& list) {
    std::vector<std::string> out;
    for (const auto& v : list.GetList()) out.push_back(v->Name + "=" + v->Value + "/" + std::to_string(v->Type));
    return out;
}

// A list read from the text of a QV2SessionVars element.
bool LoadXml(CSessionVarManager& list, const std::string& xml, bool clear = true) {
    CXmlDocument doc;
    if (!doc.SetDocument(xml)) return false;
    doc.FindElement();
    return list.LoadFromXml(doc, clear);
}

} // namespace

// ---- Binary form.

TEST(SessionVarArchive, GoldenBytesWithRepeatedClass) {
    // Two objects are needed to see both class tags. The first carries FF FF, the schema, the name
    // length 11 and the class name; the second carries only 0x8001, the high bit plus class index
    // 1. Numbers are little-endian and each text has a one-byte length, such as 15 for
    // "%WindowsFolder%".
    CSessionVarManager list;
    list.Set("%A%", "x", 10);
    list.Set("%WindowsFolder%", "C:", 0);
    const std::string expected =
        Bytes({2, 0}) +                                                    // count
        Bytes({0xFF, 0xFF, 1, 0, 11, 0}) + "CSessionVar" +                 // new class, schema 1
        Bytes({1, 0, 0, 0}) + Bytes({3}) + "%A%" + Bytes({1}) + "x" + Bytes({10, 0, 0, 0}) +
        Bytes({0x01, 0x80}) +                                              // new object of class 1
        Bytes({1, 0, 0, 0}) + Bytes({15}) + "%WindowsFolder%" + Bytes({2}) + "C:" + Bytes({0, 0, 0, 0});
    EXPECT_EQ(Store(list), expected);

    CSessionVarManager back;
    back.Set("%Old%", "gone", 10);
    ASSERT_TRUE(Load(back, expected));
    EXPECT_EQ(Names(back), (std::vector<std::string>{"%A%=x/10", "%WindowsFolder%=C:/0"}))
        << "loading empties the list first; type 0 travels in the binary form";
}

TEST(SessionVarArchive, HostileStreamsFailCleanly) {
    CSessionVarManager list;
    list.Set("%A%", "value", 10);
    const std::string good = Store(list);
    // Tries every proper prefix, from no bytes at all to one byte short, so no field may be read
    // past the end unnoticed.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        CSessionVarManager back;
        EXPECT_FALSE(Load(back, good.substr(0, cut))) << "cut at " << cut;
    }
    // A count far beyond the bytes, another class name, a text longer than the data.
    const std::string bad[] = {
        Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
        Bytes({1, 0, 0xFF, 0xFF, 1, 0, 11, 0}) + "CSessionVaR" + Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0}),
        Bytes({1, 0, 0xFF, 0xFF, 1, 0, 11, 0}) + "CSessionVar" + Bytes({1, 0, 0, 0, 0xFE, 'a'}),
        Bytes({1, 0, 0xFF, 0xFF, 7, 0, 11, 0}) + "CSessionVar" + Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
    };
    // In the first stream, FF FF announces a 32-bit count, here 0x7FFFFFFF, with no objects after
    // it. The third promises 254 characters and supplies one. The last is complete in length but
    // states schema 7 where the writer uses 1.
    for (const auto& b : bad) {
        CSessionVarManager back;
        EXPECT_FALSE(Load(back, b));
    }
}

// ---- XML form.

TEST(SessionVarXml, WritesTheFixedOrderAndSkipsBuiltins) {
    // The type 0 entry stands between the two others, so the expected text also shows that leaving
    // it out does not disturb their order. An empty value is written as an empty element rather
    // than omitted.
    CSessionVarManager list;
    list.Set("%ProductName%", "Tom & <Jerry>", 1);
    list.Set("%WindowsFolder%", "C:\\Windows", 0);
    list.Set("%Custom%", "", 10);
    CXmlDocument doc;
    ASSERT_TRUE(doc.AddElement("Project"));
    ASSERT_TRUE(list.SaveToXml(doc));
    EXPECT_EQ(doc.GetDocument(),
              "<Project>\r\n<QV2SessionVars>\r\n"
              "<SessionVar>\r\n<Name>%ProductName%</Name>\r\n<Value>Tom &amp; &lt;Jerry&gt;</Value>\r\n"
              "<Type>1</Type>\r\n</SessionVar>\r\n"
              "<SessionVar>\r\n<Name>%Custom%</Name>\r\n<Value/>\r\n<Type>10</Type>\r\n</SessionVar>\r\n"
              "</QV2SessionVars>\r\n</Project>\r\n");

    CSessionVarManager back;
    // Returns to the start of the document so that the search for Project begins at the top.
    doc.SetPosition(0, 0, 0);
    ASSERT_TRUE(doc.FindElement("Project"));
    ASSERT_TRUE(back.LoadFromXml(doc, true));
    EXPECT_EQ(Names(back), (std::vector<std::string>{"%ProductName%=Tom & <Jerry>/1", "%Custom%=/10"}));
}

TEST(SessionVarXml, HostileAndReorderedElements) {
    CSessionVarManager list;
    ASSERT_TRUE(LoadXml(list,
                        "<QV2SessionVars>"
                        "<Junk>1</Junk>"
                        "<SessionVar><Type>1</Type><Value>v1</Value><Extra/><Name>%One%</Name></SessionVar>"
                        "<SessionVar><Name>%NoType%</Name><Value>v2</Value></SessionVar>"
                        "<SessionVar><Name>%BadType%</Name><Type>abc</Type></SessionVar>"
                        "<SessionVar><Name>%Signed%</Name><Type> -3x</Type></SessionVar>"
                        "<SessionVar><Value>orphan</Value></SessionVar>"
                        "<SessionVar><Name><b>x</b></Name><Value>nested</Value></SessionVar>"
                        "<SessionVar/>"
                        "</QV2SessionVars>"));
    // Children are found by name, so their order does not matter. A missing or non-numeric type
    // becomes 10, while " -3x" gives -3 because leading blanks and trailing characters are
    // tolerated. Entries without a usable name are still added, with an empty name, but Junk adds
    // nothing.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"%One%=v1/1", "%NoType%=v2/10", "%BadType%=/10",
                                                      "%Signed%=/-3", "=orphan/10", "=nested/10", "=/10"}));
    EXPECT_EQ(list.Expand("a%One%b"), "av1b");
    EXPECT_EQ(list.Expand("orphan?"), "orphan?") << "an empty name changes nothing";
}

// A type beyond 32 bits must not wrap into a built-in (type 0), which the
// next save would drop.
TEST(SessionVarXml, OutOfRangeTypesAreCustom) {
    // Cut to its low 32 bits, 4294967296 would be 0 and 4294967297 would be 1, so both must be
    // caught before narrowing. The two 32-bit limits themselves are valid and must come through
    // exactly; one step beyond either gives 10.
    struct Case {
        const char* text;
        int32_t type;
    } cases[] = {
        {"4294967296", 10}, {"4294967297", 10}, {"2147483648", 10}, {"-2147483649", 10},
        {"99999999999999999999999", 10}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"0", 0}, {" 7x", 7},
    };
    for (const Case& c : cases) {
        CSessionVarManager list;
        ASSERT_TRUE(LoadXml(list, std::string("<QV2SessionVars><SessionVar><Name>%V%</Name><Type>") + c.text +
                                      "</Type></SessionVar></QV2SessionVars>"))
            << c.text;
        ASSERT_EQ(list.GetCount(), 1u);
        EXPECT_EQ(list.GetAt(0)->Type, c.type) << c.text;
    }
    // Kept at the next save.
    CSessionVarManager list;
    // The value 2^32 is the one that would wrap to 0; read as 10, it is written out again.
    ASSERT_TRUE(LoadXml(list, "<QV2SessionVars><SessionVar><Name>%V%</Name><Type>4294967296</Type>"
                              "</SessionVar></QV2SessionVars>"));
    CXmlDocument doc;
    ASSERT_TRUE(doc.AddElement("Project"));
    ASSERT_TRUE(list.SaveToXml(doc));
    EXPECT_NE(doc.GetDocument().find("<Name>%V%</Name>"), std::string::npos);
}

TEST(SessionVarXml, CurrentElementIsReadFromItsFirstChild) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDocument("<QV2SessionVars><SessionVar><Name>%A%</Name></SessionVar>"
                                "<SessionVar><Name>%B%</Name></SessionVar></QV2SessionVars>"));
    ASSERT_TRUE(doc.FindElement("QV2SessionVars"));
    ASSERT_TRUE(doc.FindChildElement("SessionVar"));
    ASSERT_TRUE(doc.FindChildElement("SessionVar"));  // the caller stands on the second one
    // Remembered so that the load can be shown to rewind for its own reading and then restore the
    // caller's place.
    const int child = doc.GetChildIndex();
    CSessionVarManager list;
    ASSERT_TRUE(list.LoadFromXml(doc, true));
    // Two entries, although the caller stood on the second: reading starts at the first child, not
    // at the current one.
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(doc.GetChildIndex(), child) << "the caller's position is kept";
    EXPECT_FALSE(doc.FindChildElement("SessionVar")) << "the caller still stands on the last one";

    // Read from inside a project: the caller goes on where it stood.
    ASSERT_TRUE(doc.SetDocument("<Project><Before/><QV2SessionVars><SessionVar><Name>%A%</Name></SessionVar>"
                                "</QV2SessionVars><After/></Project>"));
    ASSERT_TRUE(doc.FindElement("Project"));
    ASSERT_TRUE(doc.FindChildElement("Before"));
    // Here the current element is the parent, so the load has to look for QV2SessionVars among its
    // children; above, the current element was QV2SessionVars itself. The clear flag drops the two
    // earlier entries, leaving one.
    ASSERT_TRUE(list.LoadFromXml(doc, true));
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(doc.GetChildElementName(), "Before");
    ASSERT_TRUE(doc.FindChildElement());
    EXPECT_EQ(doc.GetChildElementName(), "QV2SessionVars");
}

// Without clearing, loading appends even when the name already exists, unlike Set, which updates
// in place. Find returns the earliest match and Remove takes out just that one, so the second
// value then comes to light.
TEST(SessionVarXml, ClearFlagAndDuplicates) {
    CSessionVarManager list;
    list.Set("%ProductName%", "first", 1);
    ASSERT_TRUE(LoadXml(list, "<QV2SessionVars><SessionVar><Name>%ProductName%</Name><Value>second</Value>"
                              "</SessionVar></QV2SessionVars>",
                        false));
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.Find("%ProductName%")->Value, "first");
    list.Remove("%ProductName%");
    EXPECT_EQ(list.Find("%ProductName%")->Value, "second");

    // Another element: false; a clear flag has emptied the list all the same.
    EXPECT_FALSE(LoadXml(list, "<Other><SessionVar><Name>%X%</Name></SessionVar></Other>", true));
    // The list is cleared before the element is checked, so even a rejected document empties it.
    // LoadFromFile behaves differently and keeps the list on failure.
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(SessionVarXml, LoadFromFile) {
    qvtest::TempDir t;
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("good.xml"),
                                      "<?xml version=\"1.0\"?>\r\n<QV2SessionVars>\r\n<SessionVar>\r\n"
                                      "<Name>%A%</Name>\r\n<Value>1</Value>\r\n<Type>1</Type>\r\n"
                                      "</SessionVar>\r\n</QV2SessionVars>\r\n"));
    // Well formed, but the variables sit one level down; a file must have QV2SessionVars as its
    // root.
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("other.xml"),
                                      "<Root><QV2SessionVars><SessionVar><Name>%B%</Name></SessionVar>"
                                      "</QV2SessionVars></Root>"));
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("broken.xml"), "<QV2SessionVars><SessionVar>"));

    CSessionVarManager list;
    list.Set("%Keep%", "k", 10);
    // Each failing call passes the clear flag, so the surviving entry shows that the list is
    // emptied only once the file has proved usable.
    EXPECT_FALSE(list.LoadFromFile(t.winPath("other.xml"), true));
    EXPECT_FALSE(list.LoadFromFile(t.winPath("broken.xml"), true));
    EXPECT_FALSE(list.LoadFromFile(t.winPath("missing.xml"), true));
    EXPECT_FALSE(list.LoadFromFile("", true));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"%Keep%=k/10"})) << "failures leave the list untouched";
    EXPECT_TRUE(list.LoadFromFile(t.winPath("good.xml"), false));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"%Keep%=k/10", "%A%=1/1"}));
}

// ---- Find, set and expand.

TEST(SessionVarList, SetKeepsTypeAndPlace) {
    CSessionVarManager list;
    list.Set("%A%", "1", 1);
    list.Set("%B%", "2", 10);
    // The name exists, so only the value changes: the entry keeps type 1 and first place, and the
    // 0 passed here is ignored.
    list.Set("%A%", "3", 0);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"%A%=3/1", "%B%=2/10"}));
    EXPECT_EQ(list.GetValue("%B%"), "2");
    // An unknown name yields itself, which leaves an unresolved placeholder visible.
    EXPECT_EQ(list.GetValue("%None%"), "%None%");
    EXPECT_EQ(list.Find("%a%"), nullptr) << "names are case-sensitive";
    list.Remove("%None%");
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(SessionVarExpand, Rules) {
    // Every pass applies the variables in list order. With %ProductName% listed first, the first
    // pass turns "[%CompanyName%]" into "[Acme %ProductName%]" and the second finishes it. Five
    // percent signs hold two whole "%%" matches, each becoming "<%>", and the fifth is left over.
    struct Case {
        std::vector<std::pair<std::string, std::string>> vars;
        std::string text, expected;
    } cases[] = {
        // A value naming a later variable: one pass; an earlier one: two passes, same result.
        {{{"%CompanyName%", "Acme %ProductName%"}, {"%ProductName%", "Rocket"}}, "[%CompanyName%]", "[Acme Rocket]"},
        {{{"%ProductName%", "Rocket"}, {"%CompanyName%", "Acme %ProductName%"}}, "[%CompanyName%]", "[Acme Rocket]"},
        {{{"%ProductName%", "Rocket"}}, "%productname% %ProductName%", "%productname% Rocket"},
        // Each other's names: back at the start of the pass, so returned unchanged.
        {{{"%A%", "%B%"}, {"%B%", "%A%"}}, "x%A%y", "x%A%y"},
        // Left to right without overlap; an inserted value is not searched again in its step.
        {{{"%%", "<%>"}}, "%%%%%", "<%><%>%"},
        {{{"%A%", "%A%"}}, "%A%%A%", "%A%%A%"},
        {{{"#NEWESTVERSION#", "2.0"}, {"%V%", "#NEWESTVERSION#"}}, "v%V%", "v2.0"},
        {{}, "", ""},
        {{{"%A%", "a"}}, "", ""},
    };
    for (const auto& c : cases) {
        CSessionVarManager list;
        for (const auto& [n, v] : c.vars) list.Set(n, v, 10);
        EXPECT_EQ(list.Expand(c.text), c.expected) << c.text;
    }
}

// Names are looked up in the list passed as the argument and results are written to the values of
// the list the call is made on. A placeholder the other list lacks stays as it is.
TEST(SessionVarExpand, ExpandValuesUsesTheOtherList) {
    CSessionVarManager constants, vars;
    constants.Set("#NEWESTVERSION#", "3.1", 10);
    vars.Set("%Title%", "Patch to #NEWESTVERSION#", 1);
    vars.Set("%Plain%", "#OTHER#", 10);
    vars.ExpandValues(constants);
    EXPECT_EQ(vars.Find("%Title%")->Value, "Patch to 3.1");
    EXPECT_EQ(vars.Find("%Plain%")->Value, "#OTHER#");
}

TEST(SessionVarExpand, RunawayExpansionIsBoundedAndReportedOnce) {
    qv::platform::RecordingServices prompt;
    qv::platform::ScopedServices scoped(&prompt);

    // Grows by one character a pass: stops after the pass limit.
    CSessionVarManager self;
    // Each pass puts one more x in front of a fresh %A%, so the number of x's in the result equals
    // the number of passes run.
    self.Set("%A%", "x%A%", 10);
    const std::string once = self.Expand("%A%");
    EXPECT_EQ(once, std::string(CSessionVarManager::kMaxExpandPasses, 'x') + "%A%");
    ASSERT_EQ(prompt.prompts.size(), 1u);
    EXPECT_NE(prompt.prompts[0].text.find("%A%"), std::string::npos);
    EXPECT_EQ(prompt.prompts[0].caption, "Notice");
    EXPECT_EQ(self.Expand("b%A%"), "b" + once) << "the same answer, not reported again";
    EXPECT_EQ(prompt.prompts.size(), 1u);

    // Reaching the cycle through another variable names the variable that kept changing the text.
    CSessionVarManager pair;
    // One pass turns %P% into %Q% and then into "%P%!". The text gains a "!" each time, so it
    // never returns to its starting state and only the pass limit ends it.
    pair.Set("%P%", "%Q%", 10);
    pair.Set("%Q%", "%P%!", 10);
    pair.Expand("%P%");
    ASSERT_EQ(prompt.prompts.size(), 2u);
    EXPECT_NE(prompt.prompts[1].text.find("%P%"), std::string::npos);

    // A variable named "%" doubles every percent sign: stops at the growth bound.
    CSessionVarManager percent;
    percent.Set("%", "%%", 10);
    percent.Set("%B%", "never", 10);
    const std::string grown = percent.Expand("100%");
    // The 4 is the length of "100%", since the bound applies to growth beyond the input. The
    // result must exceed half the bound because the signs double each pass: had it been smaller,
    // another doubling would still have fitted.
    EXPECT_LE(grown.size(), 4 + CSessionVarManager::kMaxExpandGrowth);
    EXPECT_GT(grown.size(), CSessionVarManager::kMaxExpandGrowth / 2);
    EXPECT_EQ(grown, "100" + std::string(grown.size() - 3, '%'));
    ASSERT_EQ(prompt.prompts.size(), 3u);
    // The space after the sign matters: it shows that the variable is reported as "%" and not as
    // "%B%", which never takes part.
    EXPECT_NE(prompt.prompts[2].text.find("variable % "), std::string::npos);

    // One large value pushed past the bound in one step: the text before that step.
    CSessionVarManager big;
    big.Set("%Big%", std::string(CSessionVarManager::kMaxExpandGrowth / 2, 'b'), 10);
    big.Set("%Two%", "%Big%%Big%%Big%", 10);
    // The first pass replaces %Two% with three %Big%. The next would insert three values of half
    // the bound each, one and a half times what is allowed, so that step is dropped as a whole and
    // not cut short.
    EXPECT_EQ(big.Expand("<%Two%>"), "<%Big%%Big%%Big%>");
    EXPECT_EQ(big.Expand(std::string("%Big%")).size(), CSessionVarManager::kMaxExpandGrowth / 2)
        << "growth below the bound expands";
    EXPECT_EQ(prompt.prompts.size(), 4u);

    // A new open or build reports again.
    self.Expand("%A%");
    // This list has already reported and keeps quiet until ResetReported, even though other lists
    // have reported since.
    EXPECT_EQ(prompt.prompts.size(), 4u);
    self.ResetReported();
    self.Expand("%A%");
    EXPECT_EQ(prompt.prompts.size(), 5u);
}

TEST(SessionVarExpand, UnattendedReportGoesToTheLog) {
    std::vector<std::string> log;
    // The callback holds a reference to log, which is declared first and so outlives the service.
    qv::platform::ConsoleServices prompt([&](const std::string& line) { log.push_back(line); });
    qv::platform::ScopedServices scoped(&prompt);
    CSessionVarManager list;
    list.Set("%Loop%", "%Loop%%Loop%", 10);
    // The value contains its own name twice, so the text doubles with each pass and has to be
    // stopped by a limit. Both calls run into it, yet only the first adds a line to the log.
    list.Expand("%Loop%");
    list.Expand("%Loop%");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("%Loop%"), std::string::npos);
}
