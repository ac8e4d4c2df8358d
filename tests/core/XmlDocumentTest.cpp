/*
 * Checks a document class that keeps XML as one text with a table of element records, edits the
 * text in place and writes it back. A position of parent, current and child index lives in the
 * document: searches move it, EnterElement and LeaveElement step down and up, and SetPosition
 * restores or resets it. The tests parse or build a text, move to an element, read or change it,
 * and compare the whole text, often parsing it again. The later ones hold folded elements and the
 * streaming writer against the plain document, which sets the expected result.
 */
#include "core/XmlDocument.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <unistd.h>

using qvtest::TempDir;

namespace {

// QV_FIXTURES is the folder of the test data and is set by the build.
std::string Fixture(const std::string& rel) { return qvtest::ReadHostFile(std::string(QV_FIXTURES) + "/" + rel); }

// Replaces the one occurrence of `from` in `text`; fails the test when it is
// not there exactly once.
std::string ReplaceOnce(std::string text, const std::string& from, const std::string& to) {
    size_t p = text.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    // If the first search failed, p + 1 wraps to 0 and this one searches from the front again, so
    // a missing text is reported once and not twice.
    EXPECT_EQ(text.find(from, p + 1), std::string::npos) << from;
    // The check above does not end the function, and replace throws for a position behind the end.
    if (p != std::string::npos) text.replace(p, from.size(), to);
    return text;
}

std::string Repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

} // namespace

// Each row breaks off or mismatches the markup at another point. The message names the open
// element and not the end tag found: for "<a></b>" it is "a".
TEST(XmlDocument, ParseErrors) {
    struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"<a>", "Element tag not found"},
        {"  just text", "Element tag not found"},
        {"<", "Abrupt end within tag"},
        {"<a>< ", "Abrupt end within tag"},
        {"<'a'>", "Tag starts with quote"},
        {"<!-- never closed", "Invalid node"},
        {"<? never closed", "Invalid node"},
        {"< !-- x -->", "Invalid node"},
        {"<a", "End of tag not found"},
        {"<a></b>", "End tag does not correspond to a"},
        {"<a><b>x</a>", "End tag does not correspond to b"},
        {"<a></", "End tag not completed for element a"},
        {"<a></a", "End tag not completed for element a"},
    };
    for (const auto& c : cases) {
        // A new document for each row, because an error stays in a document until the next one
        // replaces it.
        CXmlDocument doc;
        EXPECT_FALSE(doc.SetDocument(c.text)) << c.text;
        EXPECT_EQ(doc.GetParseError(), c.error) << c.text;
        EXPECT_FALSE(doc.HasRootElement());
        EXPECT_FALSE(doc.FindElement());
        EXPECT_EQ(doc.GetDocument(), c.text) << "the text stays as it was";
    }
}

// A failure names the line it was found on, for the messages of callers.
TEST(XmlDocument, ParseErrorsNameTheirLine) {
    using namespace std::string_literals;
    // The text is a std::string with its length, since some rows hold a zero byte that would end a
    // C string.
    struct {
        std::string text;
        int line;
        const char* error;
    } cases[] = {
        {"<a>\r\n<b>\r\nx</a>", 3, "End tag does not correspond to b"},
        {"<a>\n<b>\n</b>\n", 4, "Element tag not found"},  // cut: the text's end
        {"<r>\n\n  <a\n", 3, "End of tag not found"},
        {"<r>\n<!-- \0 -->\n</r>"s, 2, "Zero byte in markup"},
        {"<r>\n<a>x</a \0>\n</r>"s, 2, "Zero byte in end tag of element a"},
    };
    for (const auto& c : cases) {
        CXmlDocument doc;
        EXPECT_FALSE(doc.SetDocument(c.text)) << c.text;
        EXPECT_EQ(doc.GetParseError(), c.error) << c.text;
        EXPECT_EQ(doc.GetParseErrorLine(), c.line) << c.text;
        EXPECT_EQ(doc.DescribeParseError(), "line " + std::to_string(c.line) + ": " + c.error);
    }
    CXmlDocument fresh;
    EXPECT_EQ(fresh.GetParseErrorLine(), 0);
    EXPECT_EQ(fresh.DescribeParseError(), "");
}

// Neither a good parse nor an empty or null text touches the stored error. Whether a parse worked
// is told by the result of SetDocument, not by the error text.
TEST(XmlDocument, ParseErrorIsKeptAcrossSuccess) {
    CXmlDocument doc;
    EXPECT_FALSE(doc.SetDocument("<a>"));
    EXPECT_TRUE(doc.SetDocument("<a/>"));
    EXPECT_EQ(doc.GetParseError(), "Element tag not found");
    EXPECT_FALSE(doc.SetDocument(""));
    EXPECT_FALSE(doc.SetDocument(nullptr));
    EXPECT_EQ(doc.GetParseError(), "Element tag not found");
}

TEST(XmlDocument, NestingDepthIsCapped) {
    // Builds one element inside the other, so the number of tags opened equals the depth. The
    // limit itself is still accepted.
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += "<e>";
        for (int i = 0; i < depth; ++i) s += "</e>";
        return s;
    };
    CXmlDocument doc;
    EXPECT_TRUE(doc.SetDocument(nested(CXmlDocument::kMaxDepth)));
    EXPECT_FALSE(doc.SetDocument(nested(CXmlDocument::kMaxDepth + 1)));
    EXPECT_EQ(doc.GetParseError(), "Elements nested too deeply in e");
    // Far deeper than the stack could take by recursion.
    std::string deep;
    for (int i = 0; i < 200000; ++i) deep += "<x>";
    EXPECT_FALSE(doc.SetDocument(deep));
}

TEST(XmlDocument, ProloguesAndTrailersStayInTheText) {
    const std::string text =
        "<?xml version=\"1.0\"?>\r\n<!-- c -->\r\n<!DOCTYPE r [ <!ELEMENT r ANY> ]>\r\n"
        "<r><!-- inside --><?pi x?><a/></r>\r\n<second/>trailing";
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDocument(text));
    // The declaration, the comment and the document type before the root make no elements, so the
    // first one found is "r".
    ASSERT_TRUE(doc.FindElement("r"));
    ASSERT_TRUE(doc.FindChildElement());
    EXPECT_EQ(doc.GetChildElementName(), "a");
    // The comment and the processing instruction inside the root are no children; "a" is the only
    // one.
    EXPECT_FALSE(doc.FindChildElement());
    EXPECT_FALSE(doc.FindElement()) << "only the first element is parsed";
    EXPECT_EQ(doc.GetDocument(), text);
}

// An end tag needs the right name and may carry more up to its '>'. A '>' inside quotes does not
// end it.
TEST(XmlDocument, EndTagForms) {
    for (const char* text : {"<a></a >", "<a></ a>", "<a></a junk>", "<a></a 'q>'>"}) {
        CXmlDocument doc;
        EXPECT_TRUE(doc.SetDocument(text)) << text;
    }
}

TEST(XmlDocument, FindPaths) {
    CXmlDocument doc;
    // The first <a> has no <b>, the second has. Each step of a path takes the first element that
    // fits and does not return to try another, which the searches below depend on.
    ASSERT_TRUE(doc.SetDocument("<r><a><x/></a><a><b>second</b></a><c><b>in c</b></c></r>"));
    ASSERT_TRUE(doc.FindElement("r"));

    // a/b looks under the first a only.
    EXPECT_FALSE(doc.FindChildElement("a/b"));
    EXPECT_TRUE(doc.FindChildElement("c/b"));
    EXPECT_EQ(doc.GetChildText(), "in c");
    EXPECT_EQ(doc.GetNodeName(), "c") << "the found element's parent becomes current";

    // Searches go on from the position, so it is set back to the document level before a new path
    // from the top.
    doc.SetPosition(0, 0, 0);
    EXPECT_TRUE(doc.FindElement("/r/c/b"));
    EXPECT_EQ(doc.GetNodeName(), "b");
    doc.SetPosition(0, 0, 0);
    EXPECT_FALSE(doc.FindElement("/c/b")) << "a rooted path names the root first";
    EXPECT_FALSE(doc.FindElement("/*/*/b")) << "no backtracking once '*' descended into the first a";
    EXPECT_TRUE(doc.FindElement("/*/c/b"));
    EXPECT_EQ(doc.GetNodeName(), "b");

    // Anything after a space, '=' or '[' is ignored; a longer tag does not match.
    doc.SetPosition(0, 0, 0);
    // The bracket is cut off, so this finds "r" without counting elements.
    EXPECT_TRUE(doc.FindElement("r[1]"));
    EXPECT_FALSE(doc.FindChildElement("aa"));
}

TEST(XmlDocument, RepeatedChildSearchAndNavigation) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDocument("<r><i>1</i><j/><i>2</i><i>3</i></r>"));
    ASSERT_TRUE(doc.FindElement());
    std::vector<std::string> seen;
    while (doc.FindChildElement("i")) seen.push_back(doc.GetChildText());
    // Each search starts behind the current child, so the loop meets the three in order and ends
    // when none is left.
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3"}));

    // Child index 0 means no child yet. This keeps the current element and lets the search begin
    // at its first child again; without it the <j> behind would be missed.
    doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
    ASSERT_TRUE(doc.FindChildElement("j"));
    const int j = doc.GetChildIndex();
    // Entering makes the child the current element, with no child chosen. Leaving turns it back
    // into the current child of its parent, so a search goes on behind it.
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_EQ(doc.GetNodeName(), "j");
    EXPECT_FALSE(doc.FindChildElement());
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetNodeName(), "r");
    EXPECT_EQ(doc.GetChildIndex(), j);
    EXPECT_FALSE(doc.LeaveElement()) << "already at the document level";

    // Indexes that name no record are taken as none.
    doc.SetPosition(-3, 99999, 12345);
    EXPECT_EQ(doc.GetCurrentIndex(), 0);
    EXPECT_EQ(doc.GetChildIndex(), 0);
    EXPECT_EQ(doc.GetAttributeAt(99999, "x"), "");
    EXPECT_FALSE(doc.SetAttributeAt(99999, "x", "1"));
    EXPECT_FALSE(doc.SetDataAt(-1, "x"));
}

// The five named entities and numbers from 1 to 255 are decoded, and the result is UTF-8: &#233;
// gives two bytes. Whatever else starts with '&' stays as written. 65601 is 65536 + 65, so a value
// cut to 16 bits would wrongly read as "A".
TEST(XmlDocument, EntitiesAndCharacterReferences) {
    struct {
        const char* content;
        const char* text;
    } cases[] = {
        {"&lt;x&gt; &amp; &#65;&#x42;", "<x> & AB"},
        {"&apos;&quot;", "'\""},
        {"&#X41;", "&#X41;"},
        {"&#300;", "&#300;"},
        {"&#0;", "&#0;"},
        {"&nbsp;", "&nbsp;"},
        {"&#12345678;", "&#12345678;"},
        {"&#65601;", "&#65601;"},
        {"&#6x;", "&#6x;"},
        {"&#;", "&#;"},
        {"&amp", "&amp"},
        {"a & b", "a & b"},
        {"&#233;&#xe9;&#xE9;", "\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"&#128;&#255;", "\xC2\x80\xC3\xBF"},
        {"&#127;", "\x7F"},
        {"\r\n  x  \r\n", "\r\n  x  \r\n"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        CXmlDocument doc;
        ASSERT_TRUE(doc.SetDocument(std::string("<r><v>") + c.content + "</v></r>")) << c.content;
        // No FindElement is needed first: at the document level a child search looks under the
        // root.
        ASSERT_TRUE(doc.FindChildElement("v"));
        EXPECT_EQ(doc.GetChildText(), c.text) << c.content;
    }
}

// A text may hold a zero byte (markup may not); what reads so is written
// whole, so a saved file reads back the same.
TEST(XmlDocument, ZeroByteInTextIsWrittenWhole) {
    static const char kText[] = "A\0B &";
    static const char kDoc[] = "<r><t>A\0B &amp;</t></r>";
    // sizeof counts past the zero byte inside, where strlen would stop; the 1 taken off is the
    // closing zero.
    const std::string text(kText, sizeof kText - 1);
    CXmlDocument read;
    ASSERT_TRUE(read.SetDocument(std::string(kDoc, sizeof kDoc - 1)));
    ASSERT_TRUE(read.FindChildElement("t"));
    ASSERT_EQ(read.GetChildText(), text);

    CXmlDocument written;
    ASSERT_TRUE(written.AddElement("r"));
    // The value goes in as a string with its length, so the bytes behind the zero are not lost.
    ASSERT_TRUE(written.AddElement("t", read.GetChildText(), false, true));
    CXmlDocument back;
    ASSERT_TRUE(back.SetDocument(written.GetDocument()));
    ASSERT_TRUE(back.FindChildElement("t"));
    EXPECT_EQ(back.GetChildText(), text);
}

TEST(XmlDocument, ElementData) {
    CXmlDocument doc;
    // If the content is white space followed by a CDATA section, only the inside of that section
    // is the value, with its entities left alone. Otherwise the content up to the end tag is
    // decoded, comments included. An element with children has no text.
    ASSERT_TRUE(doc.SetDocument("<r><c> \r\n <![CDATA[<b>&amp;]]>tail</c><d><![CDATA[]]></d>"
                                "<p><q/></p><e/><t>&lt;<!-- x -->&gt;</t></r>"));
    ASSERT_TRUE(doc.FindElement());
    struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"c", "<b>&amp;"},   // raw CDATA inside, white space before and text after dropped
        {"d", ""},
        {"p", ""},           // has a child element
        {"e", ""},           // empty-element tag
        {"t", "<<!-- x -->>"}, // a comment is content like any other text
    };
    for (const auto& c : cases) {
        // The rows are sought one by one from the first child, so their order need not follow the
        // document.
        doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
        ASSERT_TRUE(doc.FindChildElement(c.name)) << c.name;
        EXPECT_EQ(doc.GetChildText(), c.text) << c.name;
    }
}

TEST(XmlDocument, Attributes) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDocument("<r><a x = 'one' y=\"t&amp;wo\" z=bare/><b></b></r>"));
    ASSERT_TRUE(doc.FindElement());
    ASSERT_TRUE(doc.FindChildElement("a"));
    EXPECT_EQ(doc.GetChildAttribute("x"), "one");
    EXPECT_EQ(doc.GetChildAttribute("y"), "t&wo");
    EXPECT_EQ(doc.GetChildAttribute("z"), "") << "an unquoted value is not found";
    EXPECT_EQ(doc.GetChildAttribute("X"), "") << "names are case-sensitive";
    EXPECT_EQ(doc.GetChildAttribute("one"), "") << "values are not names";

    // The index stays good through the edits below, although the text grows and what stands behind
    // moves.
    const int a = doc.GetChildIndex();
    // In an attribute both kinds of quote are escaped, so the value fits between the single quotes
    // that were there, which are kept.
    ASSERT_TRUE(doc.SetAttributeAt(a, "x", "<\"it's\">"));
    EXPECT_EQ(doc.GetChildAttribute("x"), "<\"it's\">");
    // The bare z is not seen as having a value, so a second z is added at the end of the tag and
    // the bare one stays.
    ASSERT_TRUE(doc.SetAttributeAt(a, "z", "set"));
    EXPECT_EQ(doc.GetChildAttribute("z"), "set");
    ASSERT_TRUE(doc.SetAttributeIntAt(a, "n", -42));
    EXPECT_EQ(doc.GetChildAttribute("n"), "-42");
    EXPECT_EQ(doc.GetDocument(),
              "<r><a x = '&lt;&quot;it&apos;s&quot;&gt;' y=\"t&amp;wo\" z=bare z=\"set\" n=\"-42\"/><b></b></r>");

    // The element behind still reads right after the shifts.
    ASSERT_TRUE(doc.FindChildElement("b"));
    ASSERT_TRUE(doc.SetAttributeAt(doc.GetChildIndex(), "k", "v"));
    EXPECT_EQ(doc.GetChildAttribute("k"), "v");
    // Index 0 stands for no element.
    EXPECT_FALSE(doc.SetAttributeAt(0, "k", "v"));
    CXmlDocument reparsed;
    EXPECT_TRUE(reparsed.SetDocument(doc.GetDocument()));
}

TEST(XmlDocument, WritingFromEmpty) {
    CXmlDocument doc;
    EXPECT_FALSE(doc.HasRootElement());
    // The arguments are name, text, insert-before and as-child. A child needs a current element,
    // and an empty document has none.
    EXPECT_FALSE(doc.AddElement("x", "1", false, true)) << "no current element";
    ASSERT_TRUE(doc.AddElement("a"));
    // The new root becomes the current element, so children can be added at once.
    EXPECT_EQ(doc.GetDocument(), "<a/>\r\n");
    EXPECT_FALSE(doc.AddElement("second")) << "one root only";
    ASSERT_TRUE(doc.AddElement("b", "1", false, true));
    // The first child opens the empty tag into a pair, with a line break behind the start tag and
    // one behind each child.
    EXPECT_EQ(doc.GetDocument(), "<a>\r\n<b>1</b>\r\n</a>\r\n");
    // In text only '<', '>' and '&' are escaped; quotes stay as they are.
    ASSERT_TRUE(doc.AddElement("c", "x<&>\"'y", false, true));
    // Written as "<d/>", for an empty text as for a null one, and opened later when it gets its
    // own children.
    ASSERT_TRUE(doc.AddElement("d", "", false, true));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddElement("e", nullptr, false, true));
    // The child just added is the current child, so this one goes behind it.
    ASSERT_TRUE(doc.AddElement("f", "2", false, true));
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetDocument(),
              "<a>\r\n<b>1</b>\r\n<c>x&lt;&amp;&gt;\"'y</c>\r\n<d>\r\n<e/>\r\n<f>2</f>\r\n</d>\r\n</a>\r\n");
    EXPECT_FALSE(doc.AddElement("z", nullptr, true, true)) << "insert-before is not offered";

    // What was written reads back.
    CXmlDocument back;
    ASSERT_TRUE(back.SetDocument(doc.GetDocument()));
    ASSERT_TRUE(back.FindChildElement("c"));
    EXPECT_EQ(back.GetChildText(), "x<&>\"'y");
    ASSERT_TRUE(back.FindChildElement("d/f"));
    EXPECT_EQ(back.GetChildText(), "2");
}

TEST(XmlDocument, AddingChildrenToEmptyAndTightParents) {
    for (const char* text : {"<p/>", "<p></p>", "<p x='1'/>"}) {
        CXmlDocument doc;
        ASSERT_TRUE(doc.SetDocument(text));
        ASSERT_TRUE(doc.FindElement());
        ASSERT_TRUE(doc.AddElement("c", "1", false, true));
        ASSERT_TRUE(doc.AddElement("d", nullptr, false, true));
        // Cuts at the first '/' or '>', which leaves the start tag without its end: "<p x='1'/>"
        // gives "<p x='1'". All three forms must then end up alike.
        std::string tag = std::string(text).substr(0, std::string(text).find_first_of("/>")) ;
        EXPECT_EQ(doc.GetDocument(), tag + ">\r\n<c>1</c>\r\n<d/>\r\n</p>") << text;
        EXPECT_EQ(doc.GetChildElementName(), "d");
        CXmlDocument back;
        EXPECT_TRUE(back.SetDocument(doc.GetDocument()));
    }
}

TEST(XmlDocument, ProjectWriterTemplateAndDeclarationOnly) {
    CXmlDocument doc;
    // The template already has a break behind its start tag, so the first child must not add
    // another.
    ASSERT_TRUE(doc.SetDocument("<DocumentData>\r\n</DocumentData>"));
    ASSERT_TRUE(doc.FindElement("DocumentData"));
    ASSERT_TRUE(doc.AddElement("ProductID", "7", false, true));
    ASSERT_TRUE(doc.AddElement("ProductType", "1", false, true));
    EXPECT_EQ(doc.GetDocument(), "<DocumentData>\r\n<ProductID>7</ProductID>\r\n<ProductType>1</ProductType>\r\n"
                                 "</DocumentData>");

    // There is no element, so the parse fails, but the text is kept, and a root can still be added
    // behind the declaration.
    EXPECT_FALSE(doc.SetDocument("<?xml version=\"1.0\"?>"));
    ASSERT_TRUE(doc.AddElement("root"));
    EXPECT_EQ(doc.GetDocument(), "<?xml version=\"1.0\"?><root/>\r\n");
    EXPECT_TRUE(doc.HasRootElement());
}

TEST(XmlDocument, SiblingsAndMiddleInsertKeepLaterElements) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDocument("<r>\r\n<a>1</a>\r\n<c>3</c>\r\n</r>"));
    ASSERT_TRUE(doc.FindElement());
    ASSERT_TRUE(doc.FindChildElement("a"));
    // The new element goes in front of <c>, so the places of all records behind it must move by
    // the length inserted.
    ASSERT_TRUE(doc.AddElement("b", "2", false, true)) << "behind the current child";
    EXPECT_EQ(doc.GetDocument(), "<r>\r\n<a>1</a>\r\n<b>2</b>\r\n<c>3</c>\r\n</r>");
    // The added child is now the current one, and <c> lies behind it, so the search finds it
    // without a reset.
    ASSERT_TRUE(doc.FindChildElement("c"));
    EXPECT_EQ(doc.GetChildText(), "3");

    // As a sibling: behind the current element at its level.
    ASSERT_TRUE(doc.EnterElement());
    // Without the as-child flag the new element stands beside the current one and itself becomes
    // current, with no child chosen.
    ASSERT_TRUE(doc.AddElement("d", "4"));
    EXPECT_EQ(doc.GetNodeName(), "d");
    EXPECT_EQ(doc.GetChildIndex(), 0);
    EXPECT_EQ(doc.GetDocument(), "<r>\r\n<a>1</a>\r\n<b>2</b>\r\n<c>3</c>\r\n<d>4</d>\r\n</r>");
}

TEST(XmlDocument, InPlaceEditOfLoadedFileKeepsEveryOtherByte) {
    const std::string original = Fixture("xml/settings.xml");
    // Stops here if the fixture could not be read; the replacements below would only fail one by
    // one.
    ASSERT_FALSE(original.empty());
    TempDir t;
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("s.xml"), original));

    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(t.winPath("s.xml")));
    ASSERT_TRUE(doc.FindElement("Settings"));
    ASSERT_TRUE(doc.SetAttributeAt(doc.GetCurrentIndex(), "version", "6"));
    ASSERT_TRUE(doc.FindChildElement("Name"));
    EXPECT_EQ(doc.GetChildText(), "  Old & tired  ");
    // Each edit changes the length of the text, so the searches that follow also check that the
    // later records were moved rightly.
    ASSERT_TRUE(doc.SetDataAt(doc.GetChildIndex(), "New <one>"));
    ASSERT_TRUE(doc.FindChildElement("Colour"));
    EXPECT_EQ(doc.GetChildAttribute("format"), "hex");
    ASSERT_TRUE(doc.SetAttributeAt(doc.GetChildIndex(), "format", "dec"));
    ASSERT_TRUE(doc.SetDataAt(doc.GetChildIndex(), "255"));
    ASSERT_TRUE(doc.FindChildElement("Empty"));
    // The empty tag has to open into a start and an end tag to hold the text.
    ASSERT_TRUE(doc.SetDataAt(doc.GetChildIndex(), "filled"));
    ASSERT_TRUE(doc.FindChildElement("Script"));
    EXPECT_EQ(doc.GetChildText(), "if a < b then");
    // A CDATA section ends at the first "]]>", so it cannot hold this value.
    ASSERT_TRUE(doc.SetDataAt(doc.GetChildIndex(), "x = a ]]> b", true)) << "falls back to escaped text";
    ASSERT_TRUE(doc.FindChildElement("List"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindChildElement("Item"));
    ASSERT_TRUE(doc.AddElement("Item", "two", false, true));
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.AddElement("Added", "z", false, true));
    ASSERT_TRUE(doc.SaveFile(t.winPath("s.xml")));

    // The expected text is the original with only the edited spots replaced, so a change to any
    // other byte shows. Added elements end in CR LF even though the file uses LF, and they get no
    // indentation of their own.
    std::string expected = original;
    expected = ReplaceOnce(expected, "version='5'", "version='6'");
    expected = ReplaceOnce(expected, "<Name>  Old &amp; tired  </Name>", "<Name>New &lt;one&gt;</Name>");
    expected = ReplaceOnce(expected, "<Colour format = \"hex\">ff0000", "<Colour format = \"dec\">255");
    expected = ReplaceOnce(expected, "<Empty/>", "<Empty>filled</Empty>");
    expected = ReplaceOnce(expected, "<![CDATA[if a < b then]]>", "x = a ]]&gt; b");
    expected = ReplaceOnce(expected, "\t\t<Item>one</Item>\n\t</List>\n</Settings>",
                           "\t\t<Item>one</Item>\n\t<Item>two</Item>\r\n</List>\n<Added>z</Added>\r\n</Settings>");
    EXPECT_EQ(qvtest::ReadHostFile(t.hostPath("s.xml")), expected);

    // And the edited file reads back.
    CXmlDocument back;
    ASSERT_TRUE(back.LoadFile(t.winPath("s.xml")));
    ASSERT_TRUE(back.FindChildElement("Script"));
    EXPECT_EQ(back.GetChildText(), "x = a ]]> b");
    ASSERT_TRUE(back.FindChildElement("List"));
    ASSERT_TRUE(back.EnterElement());
    ASSERT_TRUE(back.FindChildElement("Item"));
    // The second search steps on from the first item to the added one.
    ASSERT_TRUE(back.FindChildElement("Item"));
    EXPECT_EQ(back.GetChildText(), "two");
}

TEST(XmlDocument, SetDataAsCData) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDocument("<r><s>old</s><t/></r>"));
    ASSERT_TRUE(doc.FindChildElement("s"));
    // Inside CDATA nothing is escaped, so '<' and '&' appear as they are.
    ASSERT_TRUE(doc.SetDataAt(doc.GetChildIndex(), "a < b && c", true));
    ASSERT_TRUE(doc.FindChildElement("t"));
    // An empty value leaves an empty tag as it is, without opening it into a pair.
    ASSERT_TRUE(doc.SetDataAt(doc.GetChildIndex(), ""));
    EXPECT_EQ(doc.GetDocument(), "<r><s><![CDATA[a < b && c]]></s><t/></r>");
    doc.SetPosition(0, doc.GetCurrentIndex(), 0);
    ASSERT_TRUE(doc.FindChildElement("s"));
    EXPECT_EQ(doc.GetChildText(), "a < b && c");
    doc.SetPosition(0, 0, 0);
    ASSERT_TRUE(doc.FindElement("r"));
    // Refused because it would wipe out the elements inside.
    EXPECT_FALSE(doc.SetDataAt(doc.GetCurrentIndex(), "x")) << "an element with children";
}

TEST(XmlDocument, ChildSubDocument) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDocument("<r>\r\n<a k='1'><b/></a>\r\n<c/> text\r\n</r>"));
    ASSERT_TRUE(doc.FindChildElement("a"));
    // White space behind the element belongs to the piece when a tag comes next, so pieces can be
    // put together without losing their line breaks.
    EXPECT_EQ(doc.GetChildSubDocument(), "<a k='1'><b/></a>\r\n");
    ASSERT_TRUE(doc.FindChildElement("c"));
    EXPECT_EQ(doc.GetChildSubDocument(), "<c/>") << "white space not followed by a tag stays out";
    doc.SetPosition(0, 0, 0);
    // With no current child there is nothing to copy.
    EXPECT_EQ(doc.GetChildSubDocument(), "");
}

TEST(XmlDocument, CopiesAreIndependent) {
    CXmlDocument doc;
    // Leaves an error in the source, to show below that a copy starts without it.
    EXPECT_FALSE(doc.SetDocument("<bad>"));
    ASSERT_TRUE(doc.SetDocument("<r><a>1</a></r>"));
    ASSERT_TRUE(doc.FindChildElement("a"));
    CXmlDocument copy(doc);
    EXPECT_EQ(copy.GetParseError(), "");
    EXPECT_EQ(copy.GetChildText(), "1") << "the position is copied";
    // Copies the position but not the text itself: the same child index now names a record in each
    // of the two documents.
    ASSERT_TRUE(copy.SetDataAt(copy.GetChildIndex(), "2"));
    EXPECT_EQ(doc.GetChildText(), "1");
    EXPECT_EQ(copy.GetChildText(), "2");
}

// Enough elements to fill several blocks of the record table: written,
// copied, assigned, edited and parsed again, every record still reads right.
TEST(XmlDocument, DocumentsOfManyElements) {
    // 5000 items of <i>, <n> and <t> make 15000 records besides the root.
    constexpr int kItems = 5000;  // three records each
    CXmlDocument doc;
    ASSERT_TRUE(doc.AddElement("r"));
    std::string expected = "<r>\r\n";
    for (int i = 0; i < kItems; ++i) {
        const std::string n = std::to_string(i);
        // A null text makes an empty element that can be entered and given children.
        ASSERT_TRUE(doc.AddElement("i", nullptr, false, true));
        ASSERT_TRUE(doc.EnterElement());
        ASSERT_TRUE(doc.AddElement("n", n, false, true));
        ASSERT_TRUE(doc.AddElement("t", "<" + n + "&>", false, true));
        ASSERT_TRUE(doc.LeaveElement());
        expected += "<i>\r\n<n>" + n + "</n>\r\n<t>&lt;" + n + "&amp;&gt;</t>\r\n</i>\r\n";
    }
    expected += "</r>\r\n";
    ASSERT_EQ(doc.GetDocument(), expected);

    // The last item, edited in a copy and in an assigned document.
    // Leaves the last item's <t> as the current child.
    auto lastItemText = [](CXmlDocument& d) {
        d.SetPosition(0, 0, 0);
        if (!d.FindElement("r")) return std::string("?");
        // A search that finds nothing leaves the child where it was, so after the loop the last
        // item is still chosen and can be entered.
        while (d.FindChildElement("i")) {
        }
        if (!d.EnterElement() || !d.FindChildElement("t")) return std::string("?");
        return d.GetChildText();
    };
    CXmlDocument copy(doc);
    CXmlDocument assigned;
    // The target holds a document already, which the assignment has to replace whole.
    ASSERT_TRUE(assigned.SetDocument("<x/>"));
    assigned = doc;
    for (CXmlDocument* d : {&copy, &assigned}) {
        EXPECT_EQ(lastItemText(*d), "<4999&>");
        ASSERT_TRUE(d->SetDataAt(d->GetChildIndex(), "edited"));
        EXPECT_EQ(lastItemText(*d), "edited");
        ASSERT_TRUE(d->AddElement("u", "1", false, true)) << "behind the last child, in the last item";
    }
    // Taking hands the text over and leaves the document empty but usable, as the new root below
    // shows.
    const std::string taken = copy.TakeDocument();
    EXPECT_EQ(taken, assigned.GetDocument());
    EXPECT_EQ(copy.GetDocument(), "");
    EXPECT_FALSE(copy.HasRootElement()) << "taking leaves an empty document";
    ASSERT_TRUE(copy.AddElement("n"));
    EXPECT_EQ(copy.GetDocument(), "<n/>\r\n");
    EXPECT_EQ(doc.GetDocument(), expected) << "the copies share nothing";
    EXPECT_EQ(lastItemText(doc), "<4999&>");

    CXmlDocument parsed;
    ASSERT_TRUE(parsed.SetDocument(expected));
    EXPECT_EQ(lastItemText(parsed), "<4999&>");
    ASSERT_TRUE(parsed.SetDataAt(parsed.GetChildIndex(), "edited"));
    ASSERT_TRUE(parsed.AddElement("u", "1", false, true));
    // Both ways, building and parsing, must leave records that lead an edit to the same place.
    EXPECT_EQ(parsed.GetDocument(), taken) << "edits of a parsed text give the same bytes";
}

// The flag adds the two quotes to what is escaped. A '&' is escaped even where it starts an
// entity, so a text may go through only once: "&amp;" would otherwise gain another "amp;".
TEST(XmlDocument, EscapeTextTable) {
    const struct { std::string text; bool attribute; std::string expected; } cases[] = {
        {"", false, ""},
        {"plain", true, "plain"},
        {"<&>'\"", false, "&lt;&amp;&gt;'\""},
        {"<&>'\"", true, "&lt;&amp;&gt;&apos;&quot;"},
        {"a<<b&&c", false, "a&lt;&lt;b&amp;&amp;c"},
        {std::string("z\0<\0", 4), false, std::string("z\0&lt;\0", 7)},
        {"&amp;", false, "&amp;amp;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CXmlDocument::EscapeText(c.text, c.attribute), c.expected) << c.text;
        // The appending form must keep what the string already holds.
        std::string out = "head:";
        CXmlDocument::AppendEscaped(out, c.text, c.attribute);
        EXPECT_EQ(out, "head:" + c.expected) << c.text;
    }
}

// Unlike the line reader, which takes a whole file as Windows-1252 for one stray byte, this
// converts only the bytes that form no valid sequence. A lone C3 before '<' becomes U+00C3, while
// the good sequences beside it stay.
TEST(XmlDocument, LoadFileEncodings) {
    struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"\xEF\xBB\xBF<a>caf\xC3\xA9</a>", "<a>caf\xC3\xA9</a>"},       // UTF-8 with BOM: BOM dropped
        {"<a>caf\xC3\xA9</a>", "<a>caf\xC3\xA9</a>"},                   // UTF-8 unchanged
        {"<a>caf\xE9 \x80 \x93</a>", "<a>caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9C</a>"}, // Windows-1252
        // UTF-8 with one stray byte: only that byte is taken as Windows-1252.
        {"<a>caf\xE9</a><b>caf\xC3\xA9 \xE2\x82\xAC</b>", "<a>caf\xC3\xA9</a><b>caf\xC3\xA9 \xE2\x82\xAC</b>"},
        {"<a>\xC3</a><b>\xE2\x82</b><c>\xF0\x9F\x98\x80</c>", "<a>\xC3\x83</a><b>\xC3\xA2\xE2\x80\x9A</b><c>\xF0\x9F\x98\x80</c>"},
    };
    TempDir t;
    for (const auto& c : cases) {
        ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("e.xml"), c.bytes));
        CXmlDocument doc;
        ASSERT_TRUE(doc.LoadFile(t.winPath("e.xml")));
        EXPECT_EQ(doc.GetDocument(), c.text);
    }
}

// A text set from outside with stray bytes still reads as valid UTF-8.
TEST(XmlDocument, ValuesAreValidUtf8) {
    CXmlDocument doc;
    // E9 before a space or a quote starts no complete sequence and is read as Windows-1252, and so
    // are 93 and 94 inside the CDATA section. The proper C3 A9 next to them stays as it is.
    ASSERT_TRUE(doc.SetDocument("<r k='Ren\xE9'><a>caf\xE9 \xC3\xA9</a><b><![CDATA[\x93x\x94]]></b></r>"));
    ASSERT_TRUE(doc.FindElement("r"));
    ASSERT_TRUE(doc.FindChildElement("a"));
    EXPECT_EQ(doc.GetChildText(), "caf\xC3\xA9 \xC3\xA9");
    ASSERT_TRUE(doc.FindChildElement("b"));
    EXPECT_EQ(doc.GetChildText(), "\xE2\x80\x9Cx\xE2\x80\x9D");
    EXPECT_EQ(doc.GetAttributeAt(doc.GetCurrentIndex(), "k"), "Ren\xC3\xA9");
}

TEST(XmlDocument, FileFailures) {
    TempDir t;
    CXmlDocument doc;
    EXPECT_FALSE(doc.SetDocument("<a>"));
    EXPECT_FALSE(doc.LoadFile(t.winPath("missing.xml")));
    EXPECT_EQ(doc.GetParseError(), "Element tag not found") << "untouched when the file cannot be read";
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("bad.xml"), "<a><b></a>"));
    EXPECT_FALSE(doc.LoadFile(t.winPath("bad.xml")));
    EXPECT_EQ(doc.GetParseError(), "End tag does not correspond to b");
    EXPECT_FALSE(doc.SaveFile(t.winPath("no\\such\\folder\\x.xml")));
    // The text that failed to parse is still held, and saving writes it as it is. A good result
    // from SaveFile says nothing about the markup.
    ASSERT_TRUE(doc.SaveFile(t.winPath("out.xml")));
    EXPECT_EQ(qvtest::ReadHostFile(t.hostPath("out.xml")), "<a><b></a>");
}

// A file larger than a document can be is refused from its size: a sparse
// file of 2 GB is not read (which took minutes and gigabytes).
TEST(XmlDocument, AFileTooLargeIsRefusedBeforeItIsRead) {
    TempDir t;
    const std::string big = t.hostPath("big.xml");
    ASSERT_TRUE(qvtest::WriteHostFile(big, "<a/>"));
    // Grows the file to 2^31 bytes, one more than a 32-bit signed integer can count, without
    // writing data.
    ASSERT_EQ(truncate(big.c_str(), 2147483648LL), 0);
    CXmlDocument doc;
    // A document from before, to show that this refusal empties it and sets an error, where a
    // missing file leaves the error alone.
    ASSERT_TRUE(doc.SetDocument("<kept/>"));
    EXPECT_FALSE(doc.LoadFile(t.winPath("big.xml")));
    EXPECT_EQ(doc.GetParseError(), CXmlDocument::kTooLargeError);
    EXPECT_FALSE(doc.HasRootElement());
    EXPECT_EQ(doc.GetDocument(), "");
    // A file within the limit is read and parsed as any other.
    ASSERT_EQ(truncate(big.c_str(), 4), 0);
    EXPECT_TRUE(doc.LoadFile(t.winPath("big.xml")));
}

// A break comes first, and each line has 64 characters for 48 bytes. Another break follows a full
// line or a padded group, but not a short line of whole groups: "abc" ends without one.
TEST(XmlDocument, Base64Layout) {
    std::string bytes48(48, '\0');
    for (int i = 0; i < 48; ++i) bytes48[i] = static_cast<char>(i * 5);
    struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", "\r\n"},
        {"abc", "\r\nYWJj"},
        {"a", "\r\nYQ==\r\n"},
        {"ab", "\r\nYWI=\r\n"},
        {std::string(48, 'x'), "\r\n" + Repeat("eHh4", 16) + "\r\n"},
        {std::string(47, 'x'), "\r\n" + Repeat("eHh4", 15) + "eHg=\r\n"},
        {std::string(49, 'x'), "\r\n" + Repeat("eHh4", 16) + "\r\neA==\r\n"},
        {std::string(96, 'x'), "\r\n" + Repeat("eHh4", 16) + "\r\n" + Repeat("eHh4", 16) + "\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CXmlDocument::BytesToBase64Text(c.in.data(), c.in.size()), c.out) << c.in.size();
        // One byte more than needed, so the buffer of the empty row is not null; a null buffer
        // asks for a size instead of decoding.
        std::vector<char> buf(c.in.size() + 1);
        EXPECT_EQ(CXmlDocument::Base64TextToBytes(c.out, buf.data(), static_cast<int>(buf.size())),
                  static_cast<int>(c.in.size()));
        EXPECT_EQ(std::string(buf.data(), c.in.size()), c.in);
    }
    // Every byte value round-trips, across several lines.
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    std::string text = CXmlDocument::BytesToBase64Text(all.data(), all.size());
    // With no buffer the call returns a size that is large enough, not the exact one. The count of
    // bytes comes from the second call.
    std::vector<char> buf(CXmlDocument::Base64TextToBytes(text, nullptr, 0));
    ASSERT_GE(buf.size(), all.size());
    EXPECT_EQ(CXmlDocument::Base64TextToBytes(text, buf.data(), static_cast<int>(buf.size())), 256);
    EXPECT_EQ(std::string(buf.data(), 256), all);
}

TEST(XmlDocument, Base64DecodeIntoTightBuffers) {
    // Four little-endian words, as event bookmarks store them: the last group
    // carries one byte and fits a buffer of exactly 16 bytes.
    const unsigned char words[16] = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
    // 16 bytes make five groups of three and one byte left over, which is written as a padded
    // group.
    std::string text = CXmlDocument::BytesToBase64Text(words, 16);
    unsigned char out[16] = {};
    EXPECT_EQ(CXmlDocument::Base64TextToBytes(text, out, 16), 16);
    EXPECT_EQ(std::memcmp(out, words, 16), 0);
    // When the bytes do not fit, the result is 0, not the part that did fit.
    EXPECT_EQ(CXmlDocument::Base64TextToBytes(text, out, 15), 0) << "the last group does not fit";
    EXPECT_EQ(CXmlDocument::Base64TextToBytes(text, out, -1), 0);

    EXPECT_EQ(CXmlDocument::Base64TextToBytes("YWJjZA", nullptr, 0), 6) << "(6 / 4 + 1) * 3";
    // "YWJj" is one whole group and gives "abc". The "ZA" behind it is only half a group.
    char small[8] = {};
    EXPECT_EQ(CXmlDocument::Base64TextToBytes("YWJjZA", small, 8), 3) << "an incomplete last group is dropped";
    EXPECT_EQ(CXmlDocument::Base64TextToBytes("YW\r\nJj", small, 8), 3) << "line breaks are skipped";
    EXPECT_EQ(std::string(small, 3), "abc");
    // A group of padding alone carries no bytes.
    EXPECT_EQ(CXmlDocument::Base64TextToBytes("====", small, 8), 0);
}

// Markup that an edit could not write back whole, or that name lookups
// would misread, fails the parse.
TEST(XmlDocument, MalformedMarkupIsRefused) {
    using namespace std::string_literals;
    // Strings with their length, for the rows with a zero byte. A message shows the name only up
    // to that byte: "na" for a tag that goes on with "me".
    struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"<a//>", "Malformed empty-element tag a"},
        {"<r><a//></r>", "Malformed empty-element tag a"},
        {"<r><a x='1'//></r>", "Malformed empty-element tag a"},
        {"<r><na\0me/></r>"s, "Zero byte in tag na"},
        {"<r><a \0/></r>"s, "Zero byte in tag a"},
        {"<r><a>x</a\0></r>"s, "End tag does not correspond to a"},
        {"<r><a>x</a \0></r>"s, "Zero byte in end tag of element a"},
        {"<r><!-- \0 --></r>"s, "Zero byte in markup"},
    };
    for (const auto& c : cases) {
        CXmlDocument doc;
        EXPECT_FALSE(doc.SetDocument(c.text)) << c.text;
        EXPECT_EQ(doc.GetParseError(), c.error) << c.text;
        EXPECT_FALSE(doc.HasRootElement());
    }
    // Neighbours that stay valid.
    for (std::string ok : {"<r><a/></r>"s, "<r><a /></r>"s, "<r><a x='/'/></r>"s, "<r>t\0t</r>"s}) {
        CXmlDocument doc;
        // A '/' inside quotes is part of the value, and a zero byte is refused in markup only, not
        // in text.
        EXPECT_TRUE(doc.SetDocument(ok)) << ok;
    }
}

TEST(XmlDocument, NamesCompareByLength) {
    CXmlDocument doc;
    // One neighbour is longer than "Mode" and one is shorter, so a comparison over too few
    // characters would stop at the wrong element.
    ASSERT_TRUE(doc.SetDocument("<r><Mode2/><Mod/><Mode>3</Mode></r>"));
    ASSERT_TRUE(doc.FindElement("r"));
    ASSERT_TRUE(doc.FindChildElement("Mode"));
    EXPECT_EQ(doc.GetChildText(), "3");
    doc.SetPosition(0, 0, 0);
    ASSERT_TRUE(doc.FindElement("r/Mode"));
    EXPECT_EQ(doc.GetNodeName(), "Mode");
    doc.SetPosition(0, 0, 0);
    EXPECT_FALSE(doc.FindElement("r/Mo"));
}

// A reader seeks every field from the first child, again and again under
// one parent: each search finds the first child of that name, also after
// the document changes between searches.
TEST(XmlDocument, SearchesFromTheFirstChildFindTheFirstOfEachName) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDocument("<r><e><a>1</a><b>2</b><a>3</a><c/><b>4</b></e><e><c>5</c></e></r>"));
    ASSERT_TRUE(doc.FindElement("r"));
    ASSERT_TRUE(doc.FindChildElement("e"));
    ASSERT_TRUE(doc.EnterElement());
    // Searches from the first child and joins text and tag name, so a hit on the wrong element
    // shows even where the text is the same.
    const auto seek = [&](const char* path) {
        doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
        return doc.FindChildElement(path) ? doc.GetChildText() + "@" + doc.GetChildElementName()
                                          : std::string("none");
    };
    struct Step {
        std::function<void()> edit;  // null: none before the searches
        std::vector<std::pair<const char*, const char*>> found;
    };
    // The pairs are sought in the order given, partly backwards and more than once, since a later
    // search must not depend on what an earlier one found. "a x" is cut at the space and finds
    // "a".
    const std::vector<Step> steps = {
        {nullptr, {{"a", "1@a"}, {"b", "2@b"}, {"c", "@c"}, {"d", "none"}, {"a x", "1@a"}, {"a", "1@a"}}},
        // The first <a> now holds more text: the names behind it moved.
        {[&] {
             doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
             ASSERT_TRUE(doc.FindChildElement("a"));
             // The longer text moves all that follows, so places remembered from before this edit
             // would be wrong.
             ASSERT_TRUE(doc.SetDataAt(doc.GetChildIndex(), "one, longer"));
         },
         {{"b", "2@b"}, {"a", "one, longer@a"}, {"c", "@c"}, {"b", "2@b"}}},
        // A new first <d> behind the last child, then <c> given text.
        {[&] {
             doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
             ASSERT_TRUE(doc.FindChildElement("b"));
             // The second search reaches the last child, so the new <d> goes behind it.
             ASSERT_TRUE(doc.FindChildElement("b"));
             ASSERT_TRUE(doc.AddElement("d", "6", false, true));
             doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
             ASSERT_TRUE(doc.FindChildElement("c"));
             ASSERT_TRUE(doc.SetDataAt(doc.GetChildIndex(), "7"));
         },
         {{"d", "6@d"}, {"c", "7@c"}, {"d", "6@d"}, {"a", "one, longer@a"}, {"d", "6@d"}}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        if (steps[i].edit) steps[i].edit();
        for (const auto& [path, want] : steps[i].found) EXPECT_EQ(seek(path), want) << path;
    }
    // The other parent, and the same document text parsed again.
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.FindChildElement("e"));
    ASSERT_TRUE(doc.EnterElement());
    // Asked again and again: the <c> of this parent must be found, not the one in the first <e>.
    for (int n = 0; n < 4; ++n) EXPECT_EQ(seek("c"), "5@c");
    EXPECT_EQ(seek("a"), "none");
    // The new text has the two names in the other order, so whatever was remembered for the old
    // document must be gone.
    ASSERT_TRUE(doc.SetDocument("<r><e><b>8</b><a>9</a></e></r>"));
    ASSERT_TRUE(doc.FindElement("r"));
    ASSERT_TRUE(doc.FindChildElement("e"));
    ASSERT_TRUE(doc.EnterElement());
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(seek("a"), "9@a");
        EXPECT_EQ(seek("b"), "8@b");
    }
}

namespace {

// Everything a reader can take from the elements e: their children by name
// and by path, texts and attributes, a nested e, and back to earlier ones.
std::vector<std::string> ReadAll(CXmlDocument& doc) {
    std::vector<std::string> seen;
    doc.SetPosition(0, 0, 0);
    if (!doc.FindElement("r")) return {"no root"};
    std::vector<int> es;
    while (doc.FindChildElement("e")) {
        es.push_back(doc.GetChildIndex());
        seen.push_back("[" + doc.GetChildText() + "]");
        // Entering the element and searching in it move the position, so it is kept here and put
        // back at the end of the round. The search for the next <e> needs it.
        const int parent = doc.GetParentIndex(), current = doc.GetCurrentIndex(), child = doc.GetChildIndex();
        if (doc.EnterElement()) {
            for (const char* name : {"b", "a", "c/d", "c", "zz"}) {
                doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
                seen.push_back(doc.FindChildElement(name)
                                   ? std::string(name) + "=" + doc.GetChildText() + "/" + doc.GetChildAttribute("x")
                                   : std::string(name) + " none");
            }
            doc.LeaveElement();
        }
        doc.SetPosition(parent, current, child);
    }
    doc.SetPosition(0, 0, 0);
    doc.FindElement("r");
    seen.push_back(doc.FindChildElement("f/e/a") ? doc.GetChildText() : "no f/e/a");
    // Back to the first e after the others were opened.
    if (!es.empty()) {
        // Makes the first element current through its index alone, without entering it, after
        // others have been opened in between.
        doc.SetPosition(doc.GetCurrentIndex(), es.front(), 0);
        seen.push_back(doc.FindChildElement("b") ? doc.GetChildText() : "first e lost");
    }
    return seen;
}

// Holds the cases that matter for folding: an element with children, an empty one, one with text
// only, one with another <e> inside, and one that is not directly under the root.
const char kFoldText[] =
    "<r>\r\n<e><a>1</a><b x=\"q\">2 &amp; 3</b><c><d>4</d></c></e>\r\n<e/>\r\n<e>text only</e>\r\n"
    "<e><b>5</b><e><a>inner</a></e><a>6</a></e>\r\n<f><e><a>7</a></e></f>\r\n</r>";

} // namespace

TEST(XmlDocument, FoldedElementsReadAsAnyOther) {
    CXmlDocument plain, folded;
    ASSERT_TRUE(plain.SetDocument(kFoldText));
    // Set before the parse, which is when the named elements are folded.
    folded.SetFoldedName("e");
    ASSERT_TRUE(folded.SetDocument(kFoldText));
    const std::vector<std::string> expected = ReadAll(plain);
    // Four elements with one text and five searches each make 24 entries, and the two at the end
    // make 26. The number shows that the reading did not stop early in both documents alike.
    ASSERT_EQ(expected.size(), 26u);
    EXPECT_EQ(ReadAll(folded), expected);
    // Copied after the reading, so the copy has to take over whatever was opened by then.
    CXmlDocument copy(folded);
    EXPECT_EQ(ReadAll(copy), expected);
    EXPECT_EQ(ReadAll(folded), expected) << "a second reading";
    EXPECT_EQ(folded.GetDocument(), kFoldText);

    // Folded elements are checked whole: the same faults, at the same lines.
    for (const char* bad : {"<r>\r\n<e><a>1</a>\r\n<b></c></e></r>", "<r><e><a>1</a><a x=\"1></e></r>",
                            "<r><e>\r\n<a><b></a></e></r>"}) {
        // The plain document sets the expected message and line. The faults lie inside the folded
        // element and must be found by the parse, not only when it is opened.
        CXmlDocument p, f;
        f.SetFoldedName("e");
        EXPECT_FALSE(p.SetDocument(bad));
        EXPECT_FALSE(f.SetDocument(bad)) << bad;
        EXPECT_EQ(f.DescribeParseError(), p.DescribeParseError()) << bad;
    }
}

TEST(XmlDocument, FoldedElementsAreEditedAsAnyOther) {
    // Does the same edits on either document, so the two texts can be compared.
    auto edit = [](CXmlDocument& doc) {
        EXPECT_TRUE(doc.SetDocument(kFoldText));
        doc.FindElement("r");
        EXPECT_TRUE(doc.FindChildElement("e"));
        const int first = doc.GetChildIndex();
        // The element must be known to have children even while it is folded.
        EXPECT_FALSE(doc.SetDataAt(first, "x")) << "it holds elements";
        EXPECT_TRUE(doc.SetAttributeAt(first, "n", "1"));
        // A child added to an element not yet opened goes behind the ones
        // it has.
        doc.SetPosition(doc.GetCurrentIndex(), first, 0);
        EXPECT_TRUE(doc.AddElement("z", "added", false, true));
        doc.SetPosition(0, 0, 0);
        doc.FindElement("r");
        EXPECT_TRUE(doc.FindChildElement("f/e/a"));
        EXPECT_TRUE(doc.SetDataAt(doc.GetChildIndex(), "seven"));
        return doc.GetDocument();
    };
    CXmlDocument plain, folded;
    folded.SetFoldedName("e");
    const std::string expected = edit(plain);
    // The two documents could agree on a wrong text, so the expected form is also checked by
    // itself.
    EXPECT_NE(expected.find("<e n=\"1\"><a>1</a><b x=\"q\">2 &amp; 3</b><c><d>4</d></c><z>added</z>\r\n</e>"),
              std::string::npos)
        << expected;
    EXPECT_EQ(edit(folded), expected);
    EXPECT_EQ(ReadAll(folded), ReadAll(plain));
}

TEST(XmlDocument, FoldedElementsKeepTheRecordsOfOneAtATime) {
    // Parsed in full this would need 8001 records: the root, and four for each of the 2000
    // elements.
    std::string text = "<r>";
    for (int i = 0; i < 2000; ++i) text += "<e><a>" + std::to_string(i) + "</a><b/><c/></e>";
    text += "</r>";
    CXmlDocument doc;
    doc.SetFoldedName("e");
    ASSERT_TRUE(doc.SetDocument(text));
    doc.FindElement("r");
    int i = 0, largest = 0;
    while (doc.FindChildElement("e")) {
        const int parent = doc.GetParentIndex(), current = doc.GetCurrentIndex(), child = doc.GetChildIndex();
        ASSERT_TRUE(doc.EnterElement());
        ASSERT_TRUE(doc.FindChildElement("a"));
        EXPECT_EQ(doc.GetChildText(), std::to_string(i++));
        largest = std::max(largest, doc.GetChildIndex());
        // Back to the <e> just read, so that the loop goes on behind it.
        doc.SetPosition(parent, current, child);
    }
    EXPECT_EQ(i, 2000);
    // The records of the elements' children are those of one element.
    EXPECT_LT(largest, 2000 + 10);
}

namespace {

struct WriteStep {
    enum { Open, Leaf, Close } kind;
    std::string name, text;
};

// Opens and closes are in balance, and the last close ends the root. The steps cover text to
// escape, empty text, a zero byte, an element closed with nothing in it, and elements behind
// deeper ones.
const std::vector<WriteStep> kWriteSteps = {
    {WriteStep::Open, "r", ""},
    {WriteStep::Leaf, "escaped", "a<b&c>d 'single' \"double\""},
    {WriteStep::Leaf, "empty", ""},
    {WriteStep::Leaf, "zero", std::string("z\0z", 3)},
    {WriteStep::Open, "none", ""},
    {WriteStep::Close, "", ""},
    {WriteStep::Open, "outer", ""},
    {WriteStep::Open, "inner", ""},
    {WriteStep::Leaf, "deep", "1"},
    {WriteStep::Close, "", ""},
    {WriteStep::Leaf, "after", "2"},
    {WriteStep::Open, "last", ""},
    {WriteStep::Close, "", ""},
    {WriteStep::Close, "", ""},
    {WriteStep::Leaf, "tail", "3"},
    {WriteStep::Close, "", ""},
};

} // namespace

TEST(XmlDocument, TextWriterWritesWhatTheDocumentWrites) {
    CXmlDocument doc;
    CXmlTextWriter writer;
    for (const WriteStep& s : kWriteSteps) {
        switch (s.kind) {
        case WriteStep::Open:
            // The root becomes current as soon as it is added. Other elements are added as
            // children and then have to be entered.
            if (!doc.HasRootElement()) {
                ASSERT_TRUE(doc.AddElement(s.name));
            } else {
                ASSERT_TRUE(doc.AddElement(s.name, nullptr, false, true));
                ASSERT_TRUE(doc.EnterElement());
            }
            writer.OpenElement(s.name);
            break;
        case WriteStep::Leaf:
            ASSERT_TRUE(doc.AddElement(s.name, s.text, false, true));
            writer.AddElement(s.name, s.text);
            break;
        case WriteStep::Close:
            // Not asserted, because the last step leaves the root, where the document answers
            // false.
            doc.LeaveElement();
            writer.CloseElement();
            break;
        }
    }
    EXPECT_EQ(writer.GetText(), doc.GetDocument());
    // An element closed without content is written as an empty tag. The writer can decide this
    // only once it knows what comes next.
    EXPECT_NE(writer.GetText().find("<none/>\r\n<outer>\r\n<inner>\r\n<deep>1</deep>\r\n</inner>\r\n"),
              std::string::npos);

    CXmlTextWriter numbers;
    // The smallest value has no positive counterpart in 64 bits, so it fails in code that just
    // turns the sign.
    numbers.AddNumber("min", INT64_MIN);
    numbers.AddNumber("minus", -1);
    numbers.AddUnsigned("max", UINT64_MAX);
    EXPECT_EQ(numbers.GetText(), "<min>" + std::to_string(INT64_MIN) + "</min>\r\n<minus>-1</minus>\r\n<max>" +
                                     std::to_string(UINT64_MAX) + "</max>\r\n");
}

TEST(XmlDocument, TextWriterHandsItsTextOnInPiecesAndStopsWhenRefused) {
    auto write = [](CXmlTextWriter& w) {
        w.OpenElement("r");
        // A line has at most 33 bytes with its tags and break, so a piece may pass the chunk size
        // by less than the 100 allowed below.
        for (int i = 0; i < 80000; ++i) w.AddElement("item", "text of item " + std::to_string(i));
        w.CloseElement();
    };
    CXmlTextWriter whole;
    write(whole);
    ASSERT_GT(whole.GetText().size(), 2 * CXmlTextWriter::kChunk);

    std::vector<std::string> pieces;
    CXmlTextWriter chunked([&](std::string_view piece) {
        pieces.emplace_back(piece);
        return true;
    });
    write(chunked);
    // Hands on what is left below a full chunk; without it the end of the text would be missing.
    EXPECT_TRUE(chunked.Flush());
    std::string joined;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Each piece but the last is about a chunk: the text is never held whole.
        if (i + 1 < pieces.size()) {
            EXPECT_GE(pieces[i].size(), CXmlTextWriter::kChunk);
            EXPECT_LT(pieces[i].size(), CXmlTextWriter::kChunk + 100);
        }
        joined += pieces[i];
    }
    EXPECT_GE(pieces.size(), 3u);
    EXPECT_EQ(joined, whole.GetText());

    int calls = 0;
    // Takes the first piece and refuses the second, so the count has to stop at 2 although many
    // items are still to be written.
    CXmlTextWriter refused([&](std::string_view) { return ++calls < 2; });
    write(refused);
    EXPECT_TRUE(refused.Failed());
    // The refusal is remembered: the last flush reports it without calling the sink again.
    EXPECT_FALSE(refused.Flush());
    EXPECT_EQ(calls, 2) << "nothing is handed on after a refusal";
}
