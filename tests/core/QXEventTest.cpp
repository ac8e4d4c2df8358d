/*
 * Checks how script events are saved and read, as XML elements and in the binary archive, one by
 * one and in lists. The XML tests start with the root element current and also watch the
 * document's position, because readers must put it back for their caller. Writers leave the new
 * element as the current child, which lets a test read it straight back. The two forms differ in
 * content: bookmarks are written to XML but not to the archive.
 */
#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/QXEvent.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A document with the root current.
struct Doc {
    CXmlDocument doc;
    // FindElement makes the root current, which the event readers and writers need in order to
    // work on its children.
    explicit Doc(const std::string& text = "<r>\r\n</r>") {
        doc.SetDocument(text);
        doc.FindElement();
    }
};

// Gives the four bytes of a value, lowest first: Le32(1) is 01 00 00 00.
std::string Le32(uint32_t v) {
    std::string s;
    for (int k = 0; k < 4; ++k) s += static_cast<char>((v >> (8 * k)) & 0xFF);
    return s;
}

// The archive is closed before the data is taken, so that buffered bytes have reached the memory
// file and write errors have come out.
std::string Store(CArchivable& obj) {
    CMemFile f;
    CArchive ar(f, CArchive::store);
    obj.Serialize(ar);
    EXPECT_TRUE(ar.Close()) << ar.GetErrorText();
    return f.GetData();
}

// Serialize returns nothing, so the result of Close is what tells a complete load from one that
// ran out of bytes.
bool Load(const std::string& bytes, CArchivable& obj) {
    CMemFile f(bytes);
    CArchive ar(f, CArchive::load);
    obj.Serialize(ar);
    return ar.Close();
}

// A snapshot of where the document stands. Taken before and after a call, two equal ones show that
// the call moved nothing or put everything back.
struct Position {
    int parent, current, child;
    explicit Position(const CXmlDocument& d)
        : parent(d.GetParentIndex()), current(d.GetCurrentIndex()), child(d.GetChildIndex()) {}
    bool operator==(const Position&) const = default;
};

} // namespace

TEST(QXEvent, XmlText) {
    CQXEvent e("On Next", "", "a < b\r\n");
    // The second value has four different bytes, which makes the byte order visible: the data is
    // 01 00 00 00 01 02 03 04, or AQAAAAECAwQ= in Base64.
    e.BookMarks = {1, 0x04030201};
    Doc d;
    ASSERT_TRUE(e.WriteXml(d.doc));
    EXPECT_EQ(d.doc.GetDocument(),
              "<r>\r\n<Event>\r\n<Name>On Next</Name>\r\n<Args/>\r\n<Script>a &lt; b\r\n</Script>\r\n"
              "<BookMarks count=\"2\">\r\nAQAAAAECAwQ=\r\n</BookMarks>\r\n</Event>\r\n</r>");
    EXPECT_EQ(d.doc.GetNodeName(), "r");
    EXPECT_EQ(d.doc.GetChildElementName(), "Event");

    // No bookmarks still gives the element, with count 0.
    Doc d2;
    ASSERT_TRUE(CQXEvent("On Back", "x", "").WriteXml(d2.doc));
    EXPECT_NE(d2.doc.GetDocument().find("<BookMarks count=\"0\">\r\n</BookMarks>"), std::string::npos);

    // Without a root there is no element to write under, so the call must fail.
    CXmlDocument empty;
    EXPECT_FALSE(e.WriteXml(empty));
}

TEST(QXEvent, XmlRoundTripFromChildOrInPlace) {
    CQXEvent e("On Ctrl Message", "e_CtrlID, e_MsgID", "if a & b then\r\n  x = \"<y>\"\r\nend");
    e.BookMarks = {0, 7, 0xFFFFFFFF};
    Doc d;
    e.WriteXml(d.doc);

    // The writer left Event as the current child.
    CQXEvent a;
    const Position before(d.doc);
    ASSERT_TRUE(a.ReadXml(d.doc));
    EXPECT_EQ(Position(d.doc), before);
    EXPECT_EQ(a.Name, e.Name);
    EXPECT_EQ(a.Args, e.Args);
    EXPECT_EQ(a.Script, e.Script);
    EXPECT_EQ(a.BookMarks, e.BookMarks);

    // With Event itself current, it reads in place and puts the child back.
    d.doc.EnterElement();
    // Moves the child to an element inside Event, so that there is a position for the reader to
    // lose and restore.
    d.doc.FindChildElement("Script");
    const Position inside(d.doc);
    CQXEvent b;
    ASSERT_TRUE(b.ReadXml(d.doc));
    EXPECT_EQ(Position(d.doc), inside);
    EXPECT_EQ(b.Script, e.Script);
}

// The fields are read in the order Name, Args, Script, and a failure does not undo the earlier
// ones. A missing Name stops at once and leaves the old values, a missing Script fails after Name
// and Args were replaced, and a missing Args is accepted and keeps its old value.
TEST(QXEvent, XmlReadFailures) {
    struct {
        const char* what;
        const char* inner;
        bool ok;
        const char* name;
        const char* args;
        const char* script;
    } cases[] = {
        {"no Args", "<Name>N</Name><Script>S</Script>", true, "N", "old", "S"},
        {"no Script", "<Name>N</Name><Args>A</Args>", false, "N", "A", "old"},
        {"no Name", "<Args>A</Args><Script>S</Script>", false, "old", "old", "old"},
        {"fields in any order", "<Script>S</Script><Args>A</Args><Name>N</Name>", true, "N", "A", "S"},
    };
    for (const auto& c : cases) {
        // The x element in front means that Event is not the first child, so a reader that
        // restores the position by going back to the first child is caught.
        Doc d(std::string("<r><x/><Event>") + c.inner + "</Event></r>");
        d.doc.FindChildElement("Event");
        const Position before(d.doc);
        CQXEvent e("old", "old", "old");
        EXPECT_EQ(e.ReadXml(d.doc), c.ok) << c.what;
        EXPECT_EQ(Position(d.doc), before) << c.what;
        EXPECT_EQ(e.Name, c.name) << c.what;
        EXPECT_EQ(e.Args, c.args) << c.what;
        EXPECT_EQ(e.Script, c.script) << c.what;
    }

    // Neither the child nor the element is an Event: nothing moves.
    Doc d("<r><x/><Event><Name>N</Name><Script>S</Script></Event></r>");
    d.doc.FindChildElement("x");
    const Position before(d.doc);
    CQXEvent e;
    EXPECT_FALSE(e.ReadXml(d.doc));
    EXPECT_EQ(Position(d.doc), before);
    EXPECT_EQ(e.Name, "");
}

// The number of bookmarks is the smaller of the count and what the data holds, so a huge count
// cannot make the list grow beyond its data. A count that is missing, not a number, negative or
// 4294967296 (too large for 32 bits) counts as 0. A partial last value is filled up: the bytes 02
// 01 become 02 01 00 00, which is 0x0102.
TEST(QXEvent, BookMarkCountsAreBoundByTheirData) {
    // AQAAAAIAAAADAAAA: the values 1, 2, 3; AQAAAAI=: five bytes.
    struct {
        const char* bookMarks;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"<BookMarks count=\"3\">AQAAAAIAAAADAAAA</BookMarks>", {1, 2, 3}},
        {"<BookMarks count=\"2\">AQAAAAIAAAADAAAA</BookMarks>", {1, 2}},
        {"<BookMarks count=\"0\">AQAAAAIAAAADAAAA</BookMarks>", {}},
        {"<BookMarks>AQAAAAIAAAADAAAA</BookMarks>", {}},
        {"<BookMarks count=\"x\">AQAAAAIAAAADAAAA</BookMarks>", {}},
        {"<BookMarks count=\"-1\">AQAAAAIAAAADAAAA</BookMarks>", {}},
        // Counts above the data give only what the data holds.
        {"<BookMarks count=\"5\">AQAAAAIAAAA=</BookMarks>", {1, 2}},
        {"<BookMarks count=\"2000000000\">AQAAAAIAAAADAAAA</BookMarks>", {1, 2, 3}},
        {"<BookMarks count=\"4294967296\">AQAAAAIAAAADAAAA</BookMarks>", {}},
        {"<BookMarks count=\"2147483647\"/>", {}},
        {"<BookMarks count=\"3\"></BookMarks>", {}},
        {"<BookMarks count=\"3\">\r\n</BookMarks>", {}},
        // A value cut short is filled with zero bytes.
        {"<BookMarks count=\"2\">AQAAAAI=</BookMarks>", {1, 2}},
        {"<BookMarks count=\"2\">AQAAAAIB</BookMarks>", {1, 0x0102}},
    };
    for (const auto& c : cases) {
        Doc d(std::string("<r><Event><Name>N</Name><Script/>") + c.bookMarks + "</Event></r>");
        d.doc.FindChildElement("Event");
        CQXEvent e;
        // A value that no row expects, so a list that was left alone instead of replaced is
        // noticed, also where the result should be empty.
        e.BookMarks = {99};
        ASSERT_TRUE(e.ReadXml(d.doc)) << c.bookMarks;
        EXPECT_EQ(e.BookMarks, c.expected) << c.bookMarks;
    }

    // Without the element the bookmarks are kept.
    Doc d("<r><Event><Name>N</Name><Script/></Event></r>");
    d.doc.FindChildElement("Event");
    CQXEvent e;
    e.BookMarks = {99};
    ASSERT_TRUE(e.ReadXml(d.doc));
    EXPECT_EQ(e.BookMarks, std::vector<uint32_t>{99});
}

TEST(QXEvent, ArchiveForm) {
    CQXEvent e("On Next", "", "x = 1\r\n");
    e.BookMarks = {4};
    const std::string bytes = Store(e);
    // The layout is a 32-bit version, then Args, Name and Script, each after a length byte; On
    // Next and the script both have length 7. The bookmark 4 does not appear. The zero length
    // needs an explicit size, because a plain literal would end at it and add nothing.
    EXPECT_EQ(bytes, Le32(1) + std::string("\x00", 1) + "\x07On Next" + "\x07x = 1\r\n");

    // Loading ignores the version and keeps the bookmarks it has.
    CQXEvent b;
    b.BookMarks = {8, 9};
    // Replaces the four version bytes with 7 and leaves the rest as stored.
    ASSERT_TRUE(Load(Le32(7) + bytes.substr(4), b));
    EXPECT_EQ(b.Name, "On Next");
    EXPECT_EQ(b.Args, "");
    EXPECT_EQ(b.Script, "x = 1\r\n");
    EXPECT_EQ(b.BookMarks, (std::vector<uint32_t>{8, 9}));

    // Each shorter prefix must fail, from no bytes at all up to one byte short, so a file cut
    // anywhere is not taken for a complete event.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        CQXEvent s;
        EXPECT_FALSE(Load(bytes.substr(0, cut), s)) << cut;
    }
}

TEST(QXEvent, ArchivedInListsUnderItsClassName) {
    CQXEventList list;
    list.push_back(std::make_unique<CQXEvent>("A", "", "s"));
    list.push_back(std::make_unique<CQXEvent>("B", "p", ""));
    CMemFile f;
    {
        CArchive ar(f, CArchive::store);
        ar.ObjectList(list);
        ASSERT_TRUE(ar.Close());
    }
    // The literal is split before the A because a hex escape takes in all the hex digits that
    // follow, and A is one. The size 5 keeps the leading zero byte.
    const std::string event1 = Le32(1) + std::string("\x00\x01" "A\x01s", 5);
    const std::string event2 = Le32(1) + std::string("\x01p\x01" "B\x00", 5);
    // The first object carries its class: count 02 00, new-class tag FF FF, schema 01 00, name
    // length 08 00 and the name. The second refers back to it with 01 80, which is class index 1
    // with the high bit set. Renaming the class would change these bytes and with them the stored
    // format.
    EXPECT_EQ(f.GetData(), std::string("\x02\x00\xFF\xFF\x01\x00\x08\x00", 8) + "CQXEvent" + event1 +
                               std::string("\x01\x80", 2) + event2);

    CQXEventList back;
    // Writing left the position at the end of the data, so loading must first go back to the
    // start.
    f.Seek(0, CFile::begin);
    CArchive ar(f, CArchive::load);
    ar.ObjectList(back);
    ASSERT_TRUE(ar.Close());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1]->Name, "B");
    EXPECT_EQ(back[1]->Args, "p");
}

TEST(QXEvent, EventListRoundTrip) {
    CQXEventList list;
    list.push_back(std::make_unique<CQXEvent>("On Startup", "", "a()"));
    list.push_back(std::make_unique<CQXEvent>("On Shutdown", "", ""));
    list[1]->BookMarks = {3};
    Doc d;
    ASSERT_TRUE(XmlWriteEvents(d.doc, &list));
    EXPECT_EQ(d.doc.GetChildElementName(), "Events");

    CQXEventList back;
    // Reading must replace the list, not append to it; the size check below would see 3 if this
    // entry stayed.
    back.push_back(std::make_unique<CQXEvent>("stale", "", ""));
    ASSERT_TRUE(XmlReadEvents(d.doc, &back));
    EXPECT_EQ(d.doc.GetNodeName(), "r");
    EXPECT_EQ(d.doc.GetChildElementName(), "Events");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->Script, "a()");
    EXPECT_EQ(back[1]->Name, "On Shutdown");
    EXPECT_EQ(back[1]->BookMarks, std::vector<uint32_t>{3});

    Doc empty;
    CQXEventList none;
    ASSERT_TRUE(XmlWriteEvents(empty.doc, &none));
    // An empty list still writes its element, so it succeeds and is not the same as a null list,
    // which is refused in both directions.
    EXPECT_EQ(empty.doc.GetDocument(), "<r>\r\n<Events/>\r\n</r>");
    EXPECT_FALSE(XmlWriteEvents(empty.doc, nullptr));
    EXPECT_FALSE(XmlReadEvents(empty.doc, nullptr));
}

TEST(QXEvent, EventListReadsEveryEventPastAFailingOne) {
    Doc d("<r><Events>"
          "<Event><Name>One</Name><Script>1</Script></Event>"
          "<x/>"
          "<Event><Name>Two</Name><Args>a</Args></Event>"
          "<Event><Name>Three</Name><Script>3</Script></Event>"
          "<Event><Script>4</Script></Event>"
          "<Event><Name>Five</Name><Script>5</Script></Event>"
          "</Events></r>");
    CQXEventList list;
    // The result is false because two of the events fail, yet reading goes on to the end. The x
    // element is skipped and the failed events keep their places, which gives 5 entries.
    EXPECT_FALSE(XmlReadEvents(d.doc, &list));
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0]->Script, "1");
    // The failed ones keep what they read.
    EXPECT_EQ(list[1]->Name, "Two");
    EXPECT_EQ(list[1]->Args, "a");
    EXPECT_EQ(list[1]->Script, "");
    EXPECT_EQ(list[2]->Name, "Three");
    EXPECT_EQ(list[2]->Script, "3");
    EXPECT_EQ(list[3]->Name, "");
    EXPECT_EQ(list[4]->Script, "5");

    // Saving again keeps every script.
    Doc out;
    ASSERT_TRUE(XmlWriteEvents(out.doc, &list));
    CQXEventList again;
    // True this time: the writer gives empty fields an element too, so the events that lacked a
    // Name or Script now have one.
    EXPECT_TRUE(XmlReadEvents(out.doc, &again));
    ASSERT_EQ(again.size(), 5u);
    EXPECT_EQ(again[2]->Script, "3");
    EXPECT_EQ(again[4]->Script, "5");
}

TEST(QXEvent, EventListWithoutElementIsEmptied) {
    Doc d("<r><Other/></r>");
    CQXEventList list;
    list.push_back(std::make_unique<CQXEvent>("x", "", ""));
    // A missing Events element counts as an empty list, not as a failure, so the old entries must
    // go.
    EXPECT_TRUE(XmlReadEvents(d.doc, &list));
    EXPECT_TRUE(list.empty());
    // The search must not leave the Other element as the current child.
    EXPECT_EQ(d.doc.GetChildIndex(), 0);
}
