/*
 * These tests fix how action catalogues behave: checking argument values and variable names,
 * reading templates from XML, loading a folder of catalogue files, and turning a list into
 * lookups, call skeletons and reports. One XML text, kCatalogue, feeds both the reader test and
 * the sample list behind the later list tests, so a change to it shifts many expected strings.
 * Reading depends on the document's position: the root is found first, then each child in turn,
 * and the reader must hand the document back on the element it was given. The folder tests write
 * real files into a temporary directory and judge the result by the joined names.
 */
#include "scripting/ActionTemplateList.h"

#include "core/XmlDocument.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Sets just the two fields that value checking is tested on; everything else keeps the
// constructor's defaults.
CActionArgument Arg(const std::string& dataType, const std::string& constraints) {
    CActionArgument a;
    a.DataType = dataType;
    a.Constraints = constraints;
    return a;
}

// value is a std::string while its neighbours are plain pointers, because one row needs 5000
// generated characters.
struct RuleCase {
    const char* dataType;
    const char* constraints;
    std::string value;
    bool ok;
    const char* message;
};

// The constraint text is judged before the value: a number with an empty constraint fails even for
// "abc", which a valid range would let through. With a good range, text that is no plain number
// passes unchecked, so "x + 1" is accepted under "0,100". A "*" leaves its side open, and both
// bounds are inclusive, as the rows for 0 and 100 show. Combo and boolean arguments accept these
// values whatever the constraint says.
TEST(ActionArgumentTest, ValueRules) {
    const RuleCase cases[] = {
        {"string", "none", "", true, ""},
        {"string", "NONE", "anything", true, ""},
        {"string", "", "x", false, "Invalid constraint specified."},
        {"string", "3", "abc", false, "Invalid constraint specified."},
        {"string", "1,2,3", "ab", false, "Invalid constraint specified."},
        {"string", "2,,4", "abcd", true, ""},  // empty parts are dropped
        {"string", "2,4", "a", false, "String must be at least 2 characters in length"},
        {"string", "2,4", "ab", true, ""},
        {"string", "2,4", "abcd", true, ""},
        {"string", "2,4", "abcde", false, "String must not exceed 4 characters in length"},
        {"multiline", "*,3", "", true, ""},
        {"multiline", "*,3", "abcd", false, "String must not exceed 3 characters in length"},
        {"string", "2,*", std::string(5000, 'x'), true, ""},
        {"string", "2,4", "\xc3\xa9\xc3\xa9\xc3\xa9", false,
         "String must not exceed 4 characters in length"},  // bytes, not characters
        {"number", "none", "-5", true, ""},
        {"number", "", "5", false, "Invalid constraint specified."},
        {"number", "", "abc", false, "Invalid constraint specified."},
        {"number", "0,100", "abc", true, ""},
        {"number", "0,100", "x + 1", true, ""},
        {"number", "0,100", "", true, ""},
        {"number", "0,100", "-5", false, "Number must be greater than 0.000000."},
        {"number", "0,100", "100", true, ""},
        {"number", "0,100", "0", true, ""},
        {"number", "0,100", "100.5", false, "Number must be less than 100.000000."},
        {"number", "0,100", "500.", true, ""},     // ends in a point: no plain number
        {"number", "0,100", "1.2.3", true, ""},    // two points: no plain number
        {"number", "0,100", "5-", true, ""},
        {"number", "1,100", "-", false, "Number must be greater than 1.000000."},  // "-" reads as 0
        {"number", "1.5,2.5", "2.2", false, "Number must be less than 2.000000."},
        {"number", "1.5,2.5", "1.4", false, "Number must be greater than 1.500000."},
        {"number", "*,*", "-99999", true, ""},
        {"number", "x,y", "1", false, "Number must be less than 0.000000."},  // malformed bounds read as 0
        {"combo", "a,b,c", "zzz", true, ""},
        {"boolean", "", "whatever", true, ""},
    };
    for (const auto& c : cases) {
        // Starting from a non-empty text proves that a successful check clears the message; the
        // passing rows expect "", so leaving it alone would fail them.
        std::string message = "stale";
        EXPECT_EQ(Arg(c.dataType, c.constraints).ValidateValue(c.value, message), c.ok)
            << c.dataType << " [" << c.constraints << "] " << c.value;
        EXPECT_EQ(message, c.message) << c.dataType << " [" << c.constraints << "] " << c.value;
    }
}

// Names may hold letters, digits and the four listed signs, but a digit cannot come first and
// neither can a dot or bracket. An empty name passes, so callers that need a name must test for
// that themselves.
TEST(ActionArgumentTest, VariableNames) {
    const char* kPosition =
        "Only alphanumeric characters and the following characters (. _ [ ]) are valid in variables.  "
        "The character at position %d is in error.";
    // Positions count from 1 and in characters: in "ab c" the blank is the third character, giving
    // 3. The buffer of 300 bytes leaves ample room for the format text plus the number.
    auto positionMessage = [&](int p) {
        char buf[300];
        snprintf(buf, sizeof buf, kPosition, p);
        return std::string(buf);
    };
    struct Case {
        const char* name;
        bool ok;
        std::string message;
    } cases[] = {
        {"", true, ""},
        {"result", true, ""},
        {"_t.list[1]", true, ""},
        {"a9_.[]", true, ""},
        {"\xc3\xa9t\xc3\xa9", true, ""},
        {"9lives", false, "The first character in a variable cannot be numeric."},
        {".x", false, positionMessage(1)},
        {"[x]", false, positionMessage(1)},
        {"ab c", false, positionMessage(3)},
        {"\xc3\xa9-x", false, positionMessage(2)},  // a multibyte letter is one character
        {"a=b", false, positionMessage(2)},
    };
    for (const auto& c : cases) {
        std::string message;
        EXPECT_EQ(IsValidVariableName(c.name, message), c.ok) << c.name;
        EXPECT_EQ(message, c.message) << c.name;
    }
}

// Each oddity here serves an expectation below: an argument and an action without a name, a
// DataType placed ahead of Default, a repeated Name, and a Required without digits. Keep them when
// extending the text.
const char kCatalogue[] = R"(<?xml version="1.0"?>
<ActionTemplates>
  <Action>
    <Description>Shows a message.</Description>
    <Name>Dialog.Message</Name>
    <ReturnValueType>number</ReturnValueType>
    <Arguments>
      <Arg>
        <Name>Title</Name><Type>string</Type><Description>The caption.</Description>
        <EasyMode><Default>"Notice"</Default><DataType>string</DataType><Constraints>1,*</Constraints></EasyMode>
      </Arg>
      <Arg><Description>no name: skipped</Description></Arg>
      <Arg>
        <Required>0</Required><Name>Icon</Name><Type>number</Type><Default>0</Default>
        <EasyMode><DataType>combo</DataType><Default>MB_ICONINFORMATION</Default><Constraints>a,b</Constraints></EasyMode>
      </Arg>
    </Arguments>
  </Action>
  <Action><Description>no name</Description></Action>
  <Action><Name>Application.Exit</Name><Name>Second</Name>
    <Arguments><Arg><Name>ReturnCode</Name><Type>number</Type><Required>x</Required></Arg></Arguments></Action>
</ActionTemplates>
)";

// Walks the catalogue the way a loader would, keeping the templates that read successfully and
// counting the rest. Of the three Action elements the middle one has no name, which gives two
// templates and one failure.
TEST(ActionTemplateTest, ReadsActionsArgumentsAndEasyModeInOrder) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDocument(kCatalogue));
    ASSERT_TRUE(doc.FindElement("ActionTemplates"));
    std::vector<std::unique_ptr<CActionTemplate>> read;
    int failed = 0;
    // Each search goes on from the current child, so the loop advances only if reading an action
    // leaves the document on that same element, also after a failure.
    while (doc.FindChildElement("Action")) {
        auto t = std::make_unique<CActionTemplate>();
        if (t->ReadXml(doc)) read.push_back(std::move(t));
        else ++failed;
        EXPECT_EQ(doc.GetChildElementName(), "Action");  // positioned on the element again
    }
    // This has to be an ASSERT, since the lines below index into the vector and would run past its
    // end if fewer templates had been read.
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(failed, 1);

    const CActionTemplate& m = *read[0];
    EXPECT_EQ(m.Name, "Dialog.Message");
    EXPECT_EQ(m.Description, "Shows a message.");
    EXPECT_EQ(m.ReturnValueType, "number");
    EXPECT_EQ(m.Source, 0);
    ASSERT_EQ(m.Arguments.size(), 2u);
    // The quotation marks belong to the default: it is stored as script source, not as the bare
    // word.
    EXPECT_EQ(m.Arguments[0]->EasyModeDefault, "\"Notice\"");
    EXPECT_EQ(m.Arguments[0]->Constraints, "1,*");
    // Title has no Required element, so this shows that an argument counts as required unless the
    // catalogue says otherwise.
    EXPECT_EQ(m.Arguments[0]->Required, 1);
    // DataType before Default is not seen; Constraints after Default is.
    const CActionArgument& icon = *m.Arguments[1];
    // "string" is the value an argument starts with, left standing because the catalogue's "combo"
    // was not picked up.
    EXPECT_EQ(icon.DataType, "string");
    EXPECT_EQ(icon.EasyModeDefault, "MB_ICONINFORMATION");
    EXPECT_EQ(icon.Constraints, "a,b");
    EXPECT_EQ(icon.Required, 0);

    const CActionTemplate& e = *read[1];
    EXPECT_EQ(e.Name, "Application.Exit");  // first of two wins
    // The element is absent in the catalogue, so the template's starting value shows through.
    EXPECT_EQ(e.ReturnValueType, "nil");
    EXPECT_EQ(e.Arguments[0]->Required, 0);  // no digits
    EXPECT_EQ(e.Arguments[0]->DataType, "string");
    EXPECT_EQ(e.Arguments[0]->Constraints, "none");

    // Only an argument's own Default appears in the prototype. Title has just an easy mode default
    // and is therefore printed without one, while Icon shows "= 0" rather than MB_ICONINFORMATION.
    EXPECT_EQ(m.GetPrototype(), "number Dialog.Message(string Title, number Icon = 0)");
    EXPECT_EQ(e.GetPrototype(), "nil Application.Exit(number ReturnCode)");
    CActionTemplate bare;
    // With no return type the prototype must begin directly with the name, without a leading
    // blank.
    bare.ReturnValueType.clear();
    EXPECT_EQ(bare.GetPrototype(), "Unknown()");
}

// The reader can be called with the document on an Action or already inside it. Either way it ends
// on the Action element, so the caller can go on to the next sibling.
TEST(ActionTemplateTest, ReaderAcceptsBeingInsideTheElementAndRefusesOthers) {
    CXmlDocument doc;
    ASSERT_TRUE(doc.SetDocument("<ActionTemplates><Action><Name>A.B</Name></Action><Other/></ActionTemplates>"));
    ASSERT_TRUE(doc.FindElement("ActionTemplates"));
    ASSERT_TRUE(doc.FindChildElement("Action"));
    // Steps into the Action before reading; the check after the call then proves that the reader
    // stepped out again.
    ASSERT_TRUE(doc.EnterElement());
    CActionTemplate t;
    EXPECT_EQ(t.ReadXml(doc), 1);
    EXPECT_EQ(t.Name, "A.B");
    EXPECT_EQ(doc.GetChildElementName(), "Action");
    ASSERT_TRUE(doc.FindChildElement("Other"));
    // The same template object is reused here, and an element of another name is refused with 0.
    EXPECT_EQ(t.ReadXml(doc), 0);
    EXPECT_TRUE(t.Arguments.empty());
}

// GoogleTest builds a new fixture for every test, so each one starts with its own empty directory
// and no files carry over.
class ActionFolderTest : public ::testing::Test {
protected:
    // A failing ASSERT in a helper returns from the helper only; the test is marked as failed but
    // its body keeps running.
    void Write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath(name), text));
    }
    // Builds a catalogue from names separated by single blanks. For "B.One Same.Name" the first
    // blank is at 5, giving "B.One"; the second search finds none, so the end, 15, is used and the
    // loop stops at 16. The names go in unescaped, so they must not contain markup characters. The
    // description repeats the name, which lets a test tell these templates from ones written by
    // hand.
    static std::string Actions(const std::string& names) {
        std::string s = "<ActionTemplates>";
        size_t start = 0;
        while (start < names.size()) {
            size_t sp = names.find(' ', start);
            if (sp == std::string::npos) sp = names.size();
            s += "<Action><Name>" + names.substr(start, sp - start) + "</Name><Description>" +
                 names.substr(start, sp - start) + " in file</Description></Action>";
            start = sp + 1;
        }
        return s + "</ActionTemplates>";
    }
    // Joins the names in list order, so one comparison covers count, order and content together.
    std::string Names(const CActionTemplateList& list) {
        std::string s;
        for (const auto& t : list.GetTemplates()) s += (s.empty() ? "" : " ") + t->Name;
        return s;
    }
    qvtest::TempDir dir;
};

// A.XML is written after b.xml but read before it, so the order comes from the listing and not
// from creation. The extension matches in either case; other extensions and files in subfolders
// are left out.
TEST_F(ActionFolderTest, ReadsFilesInListingOrderAndFindsTheFirstOfEqualNames) {
    Write("b.xml", Actions("B.One Same.Name"));
    Write("A.XML", Actions("A.One"));
    Write("c.xml", "<ActionTemplates><Action><Name>Same.Name</Name><Description>second</Description></Action>"
                   "</ActionTemplates>");
    Write("notes.txt", "not a catalogue");
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("sub/d.xml"), Actions("Sub.Action")));
    CActionTemplateList list;
    // The path gets two trailing backslashes here, which loading must tolerate.
    EXPECT_EQ(list.LoadFolder(dir.win() + "\\\\"), 1);
    EXPECT_EQ(Names(list), "A.One B.One Same.Name Same.Name");
    ASSERT_NE(list.FindTemplate("Same.Name"), nullptr);
    // This description comes from b.xml; the entry of the same name in c.xml says "second", so the
    // earlier file wins while both stay in the list.
    EXPECT_EQ(list.FindTemplate("Same.Name")->Description, "Same.Name in file");
    EXPECT_EQ(list.FindTemplate("same.name"), nullptr);
    EXPECT_EQ(list.FindTemplate("Sub.Action"), nullptr);
}

// The three bad contents are a file without markup, one with another root element, and one whose
// elements are never closed. After each, 3.xml must not be read, while the action from 1.xml stays
// in the list although the load reports failure.
TEST_F(ActionFolderTest, ABadFileStopsTheReadingAndKeepsWhatCameBefore) {
    struct Case {
        const char* bad;
    } cases[] = {{"no root at all"}, {"<Other><Action><Name>X</Name></Action></Other>"}, {"<ActionTemplates><Action>"}};
    for (const auto& c : cases) {
        // A separate directory for each case keeps the files of one round out of the next.
        qvtest::TempDir d;
        ASSERT_TRUE(qvtest::WriteHostFile(d.hostPath("1.xml"), Actions("First")));
        ASSERT_TRUE(qvtest::WriteHostFile(d.hostPath("2.xml"), c.bad));
        ASSERT_TRUE(qvtest::WriteHostFile(d.hostPath("3.xml"), Actions("Third")));
        CActionTemplateList list;
        // The template added beforehand must be gone afterwards: loading replaces the list's
        // contents instead of adding to them.
        list.Add(std::make_unique<CActionTemplate>());
        EXPECT_EQ(list.LoadFolder(d.win()), 0) << c.bad;
        EXPECT_EQ(Names(list), "First") << c.bad;
    }
    CActionTemplateList list;
    list.Add(std::make_unique<CActionTemplate>());
    // Even a folder that does not exist empties the list first, hence the count of 0 after the
    // failed load.
    EXPECT_EQ(list.LoadFolder(dir.win() + "\\missing"), 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.LoadFolder(dir.win()), 1);  // an empty folder is no failure
}

// x.xml sorts ahead of y.xml, so trying to read the folder as a catalogue would end the load
// before Y was reached.
TEST_F(ActionFolderTest, AFolderNamedLikeACatalogueIsNoFile) {
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("x.xml/inner.txt"), "x"));
    Write("y.xml", Actions("Y"));
    CActionTemplateList list;
    EXPECT_EQ(list.LoadFolder(dir.win()), 1);
    EXPECT_EQ(Names(list), "Y");
}

CActionTemplateList SampleList() {
    // GoogleTest's ASSERT macros need a function returning void, so this helper, which returns a
    // list, can only use EXPECT.
    CActionTemplateList list;
    CXmlDocument doc;
    EXPECT_TRUE(doc.SetDocument(kCatalogue));
    EXPECT_TRUE(doc.FindElement("ActionTemplates"));
    while (doc.FindChildElement("Action")) {
        auto t = std::make_unique<CActionTemplate>();
        if (t->ReadXml(doc)) list.Add(std::move(t));
    }
    return list;
}

// The name is the trimmed text between the first "=", if there is one ahead of it, and the opening
// parenthesis, and it must equal a template name exactly, case included. For "local
// r=Application.Exit(0)" that leaves "Application.Exit". Without a parenthesis nothing is found,
// and a known action nested in an unknown call is not searched for.
TEST(ActionTemplateListTest, FindActionNameInLine) {
    CActionTemplateList list = SampleList();
    struct Case {
        const char* line;
        const char* name;  // nullptr: not found
    } cases[] = {
        {"Dialog.Message(\"a\", \"b\");", "Dialog.Message"},
        {"   Dialog.Message   (x)", "Dialog.Message"},
        {"result = Dialog.Message(\"a\")", "Dialog.Message"},
        {"local r=Application.Exit(0)", "Application.Exit"},
        {"if Dialog.Message(x) == 1 then", nullptr},  // the keyword is part of the text
        {"a = b = Dialog.Message(x)", nullptr},  // only the text after the first "="
        {"Dialog.Message", nullptr},
        {"dialog.message(x)", nullptr},
        {"Dialog.Message(x)\nApplication.Exit(0)", nullptr},
        {"x = Unknown.Action(Dialog.Message(y))", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // The output must change only on success, so a miss has to leave this text as it was.
        std::string name = "untouched";
        EXPECT_EQ(list.FindActionNameInLine(c.line, name), c.name != nullptr) << c.line;
        EXPECT_EQ(name, c.name ? c.name : "untouched") << c.line;
    }
}

// A skeleton is prefixed with the return type and "=" unless that type is nil or empty. The
// required string Title becomes an empty pair of quotes, while Icon and ReturnCode, both with
// Required 0, are left out. A name not in the list yields "Unknown".
TEST(ActionTemplateListTest, SkeletonsAndNameList) {
    CActionTemplateList list = SampleList();
    EXPECT_EQ(list.BuildCallSkeleton("Dialog.Message"), "number = Dialog.Message (\"\")");
    EXPECT_EQ(list.BuildCallSkeleton("Application.Exit"), "Application.Exit ()");
    EXPECT_EQ(list.BuildCallSkeleton("Nope"), "Unknown");
    auto t = std::make_unique<CActionTemplate>();
    t->Name = "Empty.Result";
    t->ReturnValueType.clear();
    list.Add(std::move(t));
    EXPECT_EQ(list.BuildCallSkeleton("Empty.Result"), "Empty.Result ()");
    EXPECT_EQ(list.BuildNameList(), "Dialog.Message\r\nApplication.Exit\r\nEmpty.Result\r\n\r\n\r\nTOTAL: 3\r\n");
}

// Both reports are compared byte for byte, line ends and blank lines included. The remarks in
// parentheses are built from whichever defaults exist, so ReturnCode, which has neither, still
// prints an empty pair.
TEST(ActionTemplateListTest, TextAndHtmlReports) {
    CActionTemplateList list = SampleList();
    const std::string hyphens(66, '-');
    EXPECT_EQ(list.BuildTextReport(),
              "Action: Dialog.Message\r\n\r\nnumber Dialog.Message(string Title, number Icon = 0)\r\n\r\n"
              "Description: Shows a message.\r\nArguments:\r\n"
              "string Title (Required): The caption. ( * Easy Mode Default=\"Notice\")\r\n"
              "number Icon:  (* Default=0 * Easy Mode Default=MB_ICONINFORMATION)\r\n" +
                  hyphens +
                  "\r\n"
                  "Action: Application.Exit\r\n\r\nnil Application.Exit(number ReturnCode)\r\n\r\n"
                  "Description: \r\nArguments:\r\n"
                  "number ReturnCode:  ()\r\n" +
                  hyphens + "\r\n\r\n\r\nTOTAL: 2\r\n");
    CActionTemplateList one;
    auto t = std::make_unique<CActionTemplate>();
    t->Name = "A<b>";
    t->Description = "x & y";
    // Only Default is set, so the report also shows what a new argument starts with: type string,
    // name "arg", and required.
    auto a = std::make_unique<CActionArgument>();
    a->Default = "1";
    t->Arguments.push_back(std::move(a));
    one.Add(std::move(t));
    EXPECT_EQ(one.BuildHtmlReport(),
              "<!doctype html public \"-//W3C//DTD HTML 3.2 Final//EN\">\r\n<html>\r\n<head>\r\n"
              "<title>Zendrow Corporation - GLX50 Actions Report</title>\r\n</head>\r\n<body>\r\n"
              "<h2>A<b></h2>\r\n<code>nil A<b>(string arg = 1)</code><br><b>Description:</b> x & y<br>"
              "\r\n<b>Arguments:</b>\r\n<br>string <b>arg </b> (Required):  (* Default=1)<br><hr>"
              "<br><b>TOTAL: 1</b>\r\n</body></html>\r\n");
}

} // namespace
