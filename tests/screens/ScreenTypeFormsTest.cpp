// XML and archive forms of the screen types: idempotent round trips, the
// messages of hidden items, the bytes of each type's own archive part, and
// hostile screen files.

#include "screens/KLNCtrlButton.h"
#include "screens/KLNScreenButtons.h"
#include "screens/KLNScreenCheckBoxes.h"
#include "screens/KLNScreenComboBoxes.h"
#include "screens/KLNScreenCustom.h"
#include "screens/KLNScreenEditFields.h"
#include "screens/KLNScreenLicenseAgreement.h"
#include "screens/KLNScreenProgressBars.h"
#include "screens/KLNScreenRadioButtons.h"

#include "ScreenTestSupport.h"
#include "core/XmlDocument.h"

#include <gtest/gtest.h>

using namespace screentest;

namespace {

// CreateScreenByType must return a screen for each of these numbers, because the tests that walk
// the list use the result without a null check. A type with no class, such as 175, cannot stand
// here.
const uint32_t kAllTypes[] = {100, 105, 120, 125, 130, 135, 140, 150, 155, 160, 165, 170};

// The messages come from the screen's own AddDefaultMessages, so their number depends on the
// screen type. They must be filled in before the push_back, which moves f away and leaves it null.
void AddLanguage(CKLNScreenBase& s, int32_t primary, int32_t isDefault) {
    auto f = std::make_unique<CKLNLanguageFile>();
    f->Language.Name = "Lang" + std::to_string(primary);
    f->Language.Primary = primary;
    f->Language.Default = isDefault;
    s.AddDefaultMessages(&f->Messages);
    s.Languages.push_back(std::move(f));
}

// The root element is created and found first, because WriteXml gets only the document and writes
// from its current position. A failed write is reported with EXPECT, since gtest's ASSERT macros
// cannot be used in a function that returns a value.
std::string WriteScreen(CKLNScreenBase& s, bool languages) {
    CXmlDocument doc;
    doc.SetDocument("<Screens/>");
    doc.FindElement("Screens");
    EXPECT_TRUE(s.WriteXml(doc, languages));
    return doc.GetDocument();
}

// Returns null both for a type without a class and for XML the screen refuses, so callers can test
// either with one check. Text that starts with exactly "<Screen>" is wrapped in a parent;
// "<Screens>" does not match, as its eighth character is "s" and not ">".
std::unique_ptr<CKLNScreenBase> ReadScreen(uint32_t type, const std::string& xml, bool languages = true) {
    auto s = CreateScreenByType(type);
    CXmlDocument doc;
    // A bare Screen element is read from a parent around it.
    doc.SetDocument(xml.rfind("<Screen>", 0) == 0 ? "<Screens>" + xml + "</Screens>" : xml);
    doc.FindElement();
    if (!s || !s->ReadXml(doc, languages)) return nullptr;
    return s;
}

// The bytes of the base part alone, in a fresh archive.
std::string BasePart(CKLNScreenBase& s) {
    CMemFile f;
    {
        // The inner block closes and destroys the archive before the file's data is read, so
        // nothing can still be waiting in the archive's buffer.
        CArchive ar(f, CArchive::store);
        // The qualified name switches off virtual dispatch. A plain s.Serialize(ar) would run the
        // derived type's version and add the type's own part to the bytes.
        s.CKLNScreenBase::Serialize(ar);
        EXPECT_TRUE(ar.Close());
    }
    return f.GetData();
}

// Two shown items, in reverse order, with a user text.
void ShowTwoItems(CKLNScreenBase& s) {
    // A screen without an item list matches none of the casts and stays as it is, so the tests can
    // call this for every type. Item 3 goes in before item 1 so that stored order differs from
    // index order, and 3 is also the highest index the four-slot combo box screen has.
    if (auto* b = dynamic_cast<CKLNScreenButtons*>(&s)) b->AddItem(3), b->AddItem(1);
    if (auto* c = dynamic_cast<CKLNScreenCheckBoxes*>(&s)) c->AddItem(3), c->AddItem(1);
    if (auto* r = dynamic_cast<CKLNScreenRadioButtons*>(&s)) r->AddItem(3), r->AddItem(1);
    if (auto* e = dynamic_cast<CKLNScreenEditFields*>(&s)) e->AddItem(3), e->AddItem(1);
    if (auto* c = dynamic_cast<CKLNScreenComboBoxes*>(&s)) c->AddItem(3), c->AddItem(1);
}

} // namespace

TEST(ScreenTypeForms, XmlRoundTripIsIdempotentForEveryType) {
    for (uint32_t type : kAllTypes) {
        SCOPED_TRACE(type);
        auto s = CreateScreenByType(type);
        s->Name = "Screen " + std::to_string(type);
        // A default and a non-default language are both present, so the round trip covers a list
        // of languages and the flag that tells them apart.
        AddLanguage(*s, 9, 1);
        AddLanguage(*s, 7, 0);
        ShowTwoItems(*s);
        if (auto* c = dynamic_cast<CKLNScreenCustom*>(s.get())) {
            auto b = std::make_unique<CKLNCtrlButton>();
            b->Rect = {10, 20, 110, 50};
            c->AddControl(std::move(b));
        }
        const std::string first = WriteScreen(*s, true);
        auto back = ReadScreen(type, first);
        ASSERT_NE(back, nullptr);
        // Comparing the two texts covers everything the file form holds without naming fields. A
        // value lost or altered by reading shows up as a difference in the second text.
        EXPECT_EQ(WriteScreen(*back, true), first);
        // Writing changed nothing in memory: a second write is the same.
        EXPECT_EQ(WriteScreen(*s, true), first);
    }
}

TEST(ScreenTypeForms, WritingKeepsUserTextsOfHiddenItemsInMemory) {
    CKLNScreenCheckBoxes s;
    AddLanguage(s, 9, 1);
    // Only item 0 is shown. Item indexes start at 0 and message numbers at 01, so its text is
    // IDS_CTRL_CHECK_BOX_01, while IDS_CTRL_CHECK_BOX_05 belongs to the hidden item 4.
    s.AddItem(0);
    FindMessageById(s.Languages[0]->Messages, "IDS_CTRL_CHECK_BOX_05")->Text = "Mine";
    for (bool languages : {true, false}) {
        const std::string xml = WriteScreen(s, languages);
        EXPECT_EQ(xml.find("IDS_CTRL_CHECK_BOX_05"), std::string::npos);
        EXPECT_EQ(FindMessageById(s.Languages[0]->Messages, "IDS_CTRL_CHECK_BOX_05")->Text, "Mine");
        // The full set of 9 general and 32 item messages must still be there after each write, so
        // leaving hidden items out of the file may not shorten the list in memory.
        EXPECT_EQ(s.Languages[0]->Messages.size(), 9u + 32u);
    }
    // The file holds the shown item's text; the reader completes the rest
    // with default texts.
    FindMessageById(s.Languages[0]->Messages, "IDS_CTRL_CHECK_BOX_01")->Text = "First";
    auto back = ReadScreen(150, WriteScreen(s, true));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(FindMessageById(back->Languages[0]->Messages, "IDS_CTRL_CHECK_BOX_01")->Text, "First");
    EXPECT_EQ(FindMessageById(back->Languages[0]->Messages, "IDS_CTRL_CHECK_BOX_05")->Text, "Option 05");
}

TEST(ScreenTypeForms, TypeElementsAreWrittenAndRead) {
    CKLNScreenRadioButtons r;
    r.AddItem(5);
    r.Cols = 2;
    // 609 is the control ID of the item just added: the radio buttons start at 604, and 604 + 5 =
    // 609.
    r.DefaultSelection = 609;
    // An empty variable must survive as an empty element. It differs from a missing element, for
    // which the reader keeps the default %RadioSelection%, as the end of this part checks.
    r.Variable = "";
    const std::string xml = WriteScreen(r, false);
    for (const char* part : {"<NumRadioButtons>1</NumRadioButtons>", "<Radio0>5</Radio0>", "<Cols>2</Cols>",
                             "<DefaultSelection>609</DefaultSelection>", "<Variable/>"})
        EXPECT_NE(xml.find(part), std::string::npos) << part;
    auto back = ReadScreen(135, xml);
    auto* rb = dynamic_cast<CKLNScreenRadioButtons*>(back.get());
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->ItemCount, 1);
    EXPECT_EQ(rb->ItemOrder[0], 5);
    EXPECT_EQ(rb->DefaultSelection, 609);
    EXPECT_EQ(rb->Variable, "");  // present but empty
    auto absent = ReadScreen(135, "<Screen><Type>135</Type><Name>x</Name></Screen>");
    EXPECT_EQ(dynamic_cast<CKLNScreenRadioButtons*>(absent.get())->Variable, "%RadioSelection%");

    CKLNScreenCustom c;
    auto b = std::make_unique<CKLNCtrlButton>();
    b->Rect = {10, 20, 110, 50};
    c.AddControl(std::move(b));
    const std::string cx = WriteScreen(c, false);
    // The file holds a size instead of right and bottom edges: 110 - 10 = 100 wide and 50 - 20 =
    // 30 high. Reading adds them back to reach the same rectangle.
    EXPECT_NE(cx.find("<CustomCtrlInfo Left=\"10\" Top=\"20\" Width=\"100\" Height=\"30\" ID=\"121\"/>"),
              std::string::npos);
    EXPECT_EQ(cx.find("<Rect"), std::string::npos);  // rectangles live only in the records
    auto cb = ReadScreen(170, cx);
    auto* cs = dynamic_cast<CKLNScreenCustom*>(cb.get());
    ASSERT_EQ(cs->CustomCtrlList.size(), 1u);
    EXPECT_EQ(cs->CustomCtrlList[0]->GetRect(), (QVRect{10, 20, 110, 50}));

    // A progress screen read from XML gets the events of the mode it read.
    auto p = ReadScreen(130,
                        "<Screen><Type>130</Type><Name>p</Name><IsWhileInstallingMode>1</IsWhileInstallingMode>"
                        "<Events><Event><Name>On Start</Name><Script>x</Script></Event></Events></Screen>");
    ASSERT_NE(p, nullptr);
    // The file carries an On Start event, but mode 1 has no such event, so it is gone after
    // reading and On Progress is there instead.
    EXPECT_EQ(p->FindEvent("On Start"), nullptr);
    EXPECT_NE(p->FindEvent("On Progress"), nullptr);
}

TEST(ScreenTypeForms, GoldenArchiveBytesOfEveryType) {
    const std::string none;
    struct Case {
        uint32_t type;
        std::string before;  // the type's part before the base part
        std::string after;   // and after it
    };
    // After the leading 1 come the count 2 and the item indexes 3 and 1, in the order ShowTwoItems
    // added them.
    const std::string twoItems = D(1) + D(2) + D(3) + D(1);
    // In the row for type 135, 0xFFFFFF9D is -99 as a 32-bit value, the DefaultSelection of a
    // screen where nothing was chosen. Only 130 and 155 store something ahead of the base part.
    const Case cases[] = {
        {100, none, none},
        {105, none, none},
        {120, none, twoItems},
        {125, none, D(1) + D(1)},
        {130, D(1) + D(1), D(1)},
        {135, none, twoItems + D(4) + D(1) + D(0xFFFFFF9D) + T("%RadioSelection%")},
        {140, none, twoItems},
        {150, none, twoItems + D(4) + D(1)},
        {155, D(1) + D(0), D(1)},
        {160, none, none},
        {165, none, twoItems + D(30) + D(60)},
        {170, none, D(1) + W(1) + NewClass("CCustomCtrlInfo") + D(1) + D(121) + D(1) + D(2) + D(3) + D(4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto s = CreateScreenByType(c.type);
        AddLanguage(*s, 9, 1);
        ShowTwoItems(*s);
        if (auto* l = dynamic_cast<CKLNScreenLicenseAgreement*>(s.get())) l->Checked = 1;
        // Type 130 gets mode 1 and type 155 mode 0, which is the second number in the bytes
        // expected before their base parts.
        if (auto* p = dynamic_cast<CKLNProgressScreenBase*>(s.get())) p->SetWhileInstallingMode(c.type == 130);
        if (auto* cu = dynamic_cast<CKLNScreenCustom*>(s.get())) {
            auto b = std::make_unique<CKLNCtrlButton>();
            b->Rect = {1, 2, 3, 4};
            cu->AddControl(std::move(b));
        }
        // The base bytes are taken after all changes to the screen, so that they and the full
        // bytes below describe the same state.
        const std::string base = BasePart(*s);
        ASSERT_EQ(base.substr(0, 8), D(1) + D(c.type));
        const std::string all = Store(*s);
        EXPECT_EQ(all, c.before + base + c.after);

        // Loading the bytes gives a screen that stores them again.
        auto back = CreateScreenByType(c.type);
        ASSERT_TRUE(Load(*back, all));
        EXPECT_EQ(Store(*back), all);
    }
}

TEST(ScreenTypeForms, HostileCountsAreBoundedBySlots) {
    const struct {
        uint32_t type;
        const char* count;
        const char* item;
        int32_t slots;
    } cases[] = {
        {150, "NumCheckBoxes", "Check", 32}, {135, "NumRadioButtons", "Radio", 32},
        {120, "NumEditFields", "Edit", 32},  {140, "NumComboBoxes", "ComboBox", 4},
        {165, "NumButtons", "Button", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::string xml = "<Screen><Type>" + std::to_string(c.type) + "</Type><Name>h</Name><" + c.count + ">40</" +
                          c.count + ">";
        // The index is taken modulo the slot count, so each value is valid by itself and only the
        // count of 40 is too large. For six buttons, Button6 holds 0 again and Button39 holds 3.
        for (int i = 0; i < 40; ++i)
            xml += "<" + std::string(c.item) + std::to_string(i) + ">" + std::to_string(i % c.slots) + "</" +
                   c.item + std::to_string(i) + ">";
        xml += "<Controls><Control><Type>8</Type></Control><Control><Type>99</Type></Control>"
               "<Control><Type>1</Type><ID>121</ID></Control></Controls></Screen>";
        auto s = ReadScreen(c.type, xml);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->Controls.size(), 1u);  // unknown control types are skipped
        const std::string out = WriteScreen(*s, true);
        // The count is cut down to the slots when read, so the six-button screen writes 6, and its
        // last element is Button5.
        EXPECT_NE(out.find("<" + std::string(c.count) + ">" + std::to_string(c.slots) + "<"), std::string::npos);
        EXPECT_EQ(out.find("<" + std::string(c.item) + std::to_string(c.slots) + ">"), std::string::npos);

        // In an archive a count beyond the slots fails the load.
        auto good = CreateScreenByType(c.type);
        std::string bytes = Store(*good);
        // The count is found from the end, as an empty list stores no indexes after it. Type 135
        // has three numbers and a 17-byte text behind it (one length byte and 16 characters),
        // types 150 and 165 have two numbers, and the others have nothing.
        const size_t countAt = bytes.size() - 4 - (c.type == 135 ? 4 * 3 + 17 : c.type == 150 ? 8 : c.type == 165 ? 8 : 0);
        // Proves the offset points at a zero count before it is overwritten. If a type's stored
        // tail changes, the offset above has to change with it.
        ASSERT_EQ(bytes.substr(countAt, 4), D(0));
        bytes.replace(countAt, 4, D(40));
        auto bad = CreateScreenByType(c.type);
        EXPECT_FALSE(Load(*bad, bytes));
    }
    // A Screen element of a type with no class makes no screen.
    EXPECT_EQ(ReadScreen(175, "<Screen><Type>175</Type><Name>x</Name></Screen>"), nullptr);
}

TEST(ScreenTypeForms, TruncatedArchivesFailCleanly) {
    for (uint32_t type : kAllTypes) {
        SCOPED_TRACE(type);
        auto s = CreateScreenByType(type);
        AddLanguage(*s, 9, 1);
        ShowTwoItems(*s);
        const std::string good = Store(*s);
        // Every cut near the type's own data, and a sample of the others.
        for (size_t n = 0; n < good.size(); n += (n + 80 < good.size() ? 37 : 1)) {
            // A fresh screen for each cut keeps what one failed load left behind out of the next.
            // The cuts go in steps of 37 until 80 bytes or fewer remain, then byte by byte.
            auto back = CreateScreenByType(type);
            EXPECT_FALSE(Load(*back, good.substr(0, n))) << n;
            // A failed load leaves a screen that still saves within bounds.
            Store(*back);
        }
    }
}
