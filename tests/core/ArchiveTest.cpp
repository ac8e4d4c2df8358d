/*
 * Fixes the archive's byte format and its behaviour on damaged input. Small record classes are
 * stored to a memory file and compared with bytes built by hand, then loaded back through the same
 * Serialize methods, which serve both directions. Classes and objects share one index table per
 * archive, starting at 1, and later tags and references refer to it. Owning lists take the loaded
 * objects, plain references only point at them. The first error sticks, and the tests read it
 * after the load to see which rule was broken.
 */
#include "core/Archive.h"
#include "core/MemFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>

namespace {

// ---- Record classes used by the tests.

class CArchTestItem : public CArchivable {
    DECLARE_SERIAL(CArchTestItem)
public:
    uint32_t value = 0;
    void Serialize(CArchive& ar) override { ar.Dword(value); }
};
// The flag marks a class that accepts other schema numbers when loading. It is not part of the
// stored number: the stream carries a plain 1 for this class.
IMPLEMENT_SERIAL(CArchTestItem, CArchivable, VERSIONABLE_SCHEMA | 1)

class CArchTestDerived : public CArchTestItem {
    DECLARE_SERIAL(CArchTestDerived)
public:
    std::string name;
    uint32_t seenSchema = 0;
    void Serialize(CArchive& ar) override {
        // Taken before any field is read, so a record could choose its layout by the schema found
        // in the stream.
        if (ar.IsLoading()) seenSchema = ar.GetObjectSchema();
        // The base fields go first, so the bytes are the value and then the name. The expected
        // streams below rely on this order.
        CArchTestItem::Serialize(ar);
        ar.Text(name);
    }
};
IMPLEMENT_SERIAL(CArchTestDerived, CArchTestItem, VERSIONABLE_SCHEMA | 3)

// Not versionable: another schema number in a stream is refused.
class CArchTestOther : public CArchivable {
    DECLARE_SERIAL(CArchTestOther)
public:
    uint8_t flag = 0;
    void Serialize(CArchive& ar) override { ar.Byte(flag); }
};
IMPLEMENT_SERIAL(CArchTestOther, CArchivable, 2)

class CArchTestNode : public CArchivable {
    DECLARE_SERIAL(CArchTestNode)
public:
    std::unique_ptr<CArchTestNode> child;
    // Object stores or loads the child, whose own Serialize comes back here, so a chain of nodes
    // recurses once per level until a null child, stored as a zero word, ends it.
    void Serialize(CArchive& ar) override { ar.Object(child); }
};
IMPLEMENT_SERIAL(CArchTestNode, CArchivable, VERSIONABLE_SCHEMA | 1)

class CArchTestThrower : public CArchivable {
    DECLARE_SERIAL(CArchTestThrower)
public:
    void Serialize(CArchive& ar) override {
        // An exception thrown by a record must not leave the archive; the load has to end with
        // BadData instead.
        if (ar.IsLoading()) throw std::runtime_error("record refused");
    }
};
IMPLEMENT_SERIAL(CArchTestThrower, CArchivable, 1)

// Created by name but never archived.
class CArchTestDynOnly : public CArchivable {
    DECLARE_DYNCREATE(CArchTestDynOnly)
};
// Registered by name but without a schema number, so the class can be created through the registry
// while storing or loading it gives BadClass.
IMPLEMENT_DYNCREATE(CArchTestDynOnly, CArchivable)

// A record holding two owning lists and a non-owning reference.
struct Holder : CArchivable {
    // These two lists own their objects. The pointer below them does not: after a load it points
    // at an object that a list holds, so it is valid only as long as that list keeps the object.
    std::vector<std::unique_ptr<CArchTestItem>> items;
    std::list<std::unique_ptr<CArchTestOther>> others;
    CArchTestItem* pick = nullptr;
    std::vector<std::string> names;
    std::vector<uint16_t> words;
    void Serialize(CArchive& ar) override {
        ar.Version();
        ar.ObjectList(items);
        ar.ObjectList(others);
        // Comes after the lists, so an object they already hold goes out as a bare index instead
        // of a second copy. Loading names the expected class, and a reference to an object of
        // another class is refused.
        if (ar.IsStoring()) ar.WriteObject(pick);
        else pick = static_cast<CArchTestItem*>(ar.ReadObject(RUNTIME_CLASS(CArchTestItem)));
        ar.StringList(names);
        ar.WordArray(words);
    }
};

// Takes ints so that values above 0x7F need no cast at the call, and appends byte by byte so that
// zeros stay in the string.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += static_cast<char>(c);
    return s;
}

// Each call uses a new archive, so class and object indices start again at 1. The bytes are taken
// after Close, which has to succeed; a test that expects a failing store builds its own archive.
std::string Store(const std::function<void(CArchive&)>& fn) {
    CMemFile f;
    CArchive ar(f, CArchive::store);
    fn(ar);
    EXPECT_TRUE(ar.Close()) << ar.GetErrorText();
    return f.GetData();
}

// Loads with fn and returns the archive's error.
ArchiveError Load(const std::string& bytes, const std::function<void(CArchive&)>& fn) {
    // The result of Close is dropped because the caller gets the error itself, read after closing.
    // The archive ends with this function and takes unclaimed objects with it, so a pointer from
    // ReadObject must not be used afterwards unless a list took the object.
    CMemFile f(bytes);
    CArchive ar(f, CArchive::load);
    fn(ar);
    ar.Close();
    return ar.GetError();
}

std::string Le16(uint32_t v) { return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF)}); }
// The low half goes first: 70000 is 0x00011170 and becomes 70 11 01 00.
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }
std::string ClassTag(const char* name, uint16_t schema) {
    // A new class is announced by 0xFFFF, then its schema, the length of its name and the name
    // without a closing zero. An object's data follows directly.
    return Le16(0xFFFF) + Le16(schema) + Le16(uint16_t(strlen(name))) + name;
}

// ---- Golden bytes.

TEST(Archive, PrimitivesAreLittleEndian) {
    std::string out = Store([](CArchive& ar) {
        uint8_t b = 0xAB;
        uint16_t w = 0x1234;
        uint32_t d = 0xDEADBEEF;
        int32_t l = -2;
        uint64_t q = 0x0102030405060708ull;
        int64_t t = 0x5F000000;
        bool f8 = true, f32 = true;
        ar.Byte(b);
        ar.Word(w);
        ar.Dword(d);
        ar.Dword(l);
        ar.Qword(q);
        ar.Time(t);
        ar.Version();
        ar.Bool8(f8);
        ar.Bool32(f32);
        ar.WriteTime(-5);             // before 1970: stored as 0
        ar.WriteTime(0x100000000ll);  // past 2106: stored as the largest value
    });
    // The values follow each other without tags or padding, 40 bytes in all. Times take four bytes
    // although they are 64-bit in memory, Version writes a 32-bit 1, and Bool8 and Bool32 differ
    // only in width.
    EXPECT_EQ(out, Bytes({0xAB, 0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 0xFE, 0xFF, 0xFF, 0xFF,
                          8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0x5F, 1, 0, 0, 0, 1, 1, 0, 0, 0,
                          0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

    EXPECT_EQ(Load(out, [](CArchive& ar) {
                  uint8_t b;
                  uint16_t w;
                  uint32_t d;
                  int32_t l;
                  uint64_t q;
                  int64_t t;
                  // Both start as false, so a true at the end must come from the stream.
                  bool f8 = false, f32 = false;
                  ar.Byte(b);
                  ar.Word(w);
                  ar.Dword(d);
                  ar.Dword(l);
                  ar.Qword(q);
                  ar.Time(t);
                  EXPECT_EQ(ar.Version(), 1u);
                  ar.Bool8(f8);
                  ar.Bool32(f32);
                  EXPECT_EQ(ar.ReadTime(), 0);
                  EXPECT_EQ(ar.ReadTime(), 0xFFFFFFFFll);
                  EXPECT_EQ(b, 0xAB);
                  EXPECT_EQ(w, 0x1234);
                  EXPECT_EQ(d, 0xDEADBEEFu);
                  EXPECT_EQ(l, -2);
                  EXPECT_EQ(q, 0x0102030405060708ull);
                  EXPECT_EQ(t, 0x5F000000);
                  EXPECT_TRUE(f8 && f32);
                  EXPECT_EQ(ar.GetBytesLeft(), 0u);
              }),
              ArchiveError::None);
}

TEST(Archive, TextPrefixAtEachBoundary) {
    // Lengths up to 254 take one byte. From 255 on, 0xFF and a word follow, but only up to 65533:
    // 65534 would give FF FE FF, the bytes that mark UTF-16 text in the next test. So from there
    // on FF FF FF and a double word are used, as for 70000 = 0x11170.
    struct Case {
        size_t len;
        std::string prefix;
    } cases[] = {
        {0, Bytes({0})},
        {1, Bytes({1})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {65533, Bytes({0xFF, 0xFD, 0xFF})},
        {65534, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {65535, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00})},
        {70000, Bytes({0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        std::string text(c.len, 'x');
        // A running alphabet instead of one repeated letter, so that a lost, doubled or shifted
        // piece shows in the comparison.
        for (size_t i = 0; i < c.len; ++i) text[i] = char('a' + i % 26);
        std::string out = Store([&](CArchive& ar) { ar.WriteString(text); });
        ASSERT_EQ(out.size(), c.prefix.size() + c.len) << c.len;
        EXPECT_EQ(out.substr(0, c.prefix.size()), c.prefix) << c.len;
        EXPECT_EQ(out.substr(c.prefix.size()), text) << c.len;
        std::string back;
        EXPECT_EQ(Load(out, [&](CArchive& ar) { back = ar.ReadString(); }), ArchiveError::None);
        EXPECT_EQ(back, text) << c.len;
    }
}

TEST(Archive, Utf16TextIsReadAsUtf8) {
    // The length after the marker counts 16-bit units, not characters: the first case says 4 for
    // three characters, since the last is a surrogate pair. An unpaired surrogate is replaced by
    // U+FFFD, the bytes EF BF BD.
    struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {
        // "Aé" then U+1F600 as a surrogate pair.
        {Bytes({0xFF, 0xFE, 0xFF, 4, 'A', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE}), "A\xC3\xA9\xF0\x9F\x98\x80"},
        // U+20AC, then an unpaired low surrogate.
        {Bytes({0xFF, 0xFE, 0xFF, 2, 0xAC, 0x20, 0x00, 0xDC}), "\xE2\x82\xAC\xEF\xBF\xBD"},
        // Word length form after the marker.
        {Bytes({0xFF, 0xFE, 0xFF, 0xFF, 1, 0, 'z', 0}), "z"},
        // Double word length form after the marker.
        {Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 'q', 0}), "q"},
        {Bytes({0xFF, 0xFE, 0xFF, 0}), ""},
    };
    for (const Case& c : cases) {
        // Preset so that the empty text in the last case is seen to be assigned.
        std::string back = "unchanged";
        EXPECT_EQ(Load(c.bytes + "!", [&](CArchive& ar) {
                      back = ar.ReadString();
                      // The extra byte proves that reading stopped right after the text: a wrong
                      // unit count would give another value here or run out of data.
                      EXPECT_EQ(ar.ReadByte(), '!');
                  }),
                  ArchiveError::None);
        EXPECT_EQ(back, c.text);
    }
    // A second marker after the first is malformed.
    EXPECT_EQ(Load(Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0}), [](CArchive& ar) { ar.ReadString(); }),
              ArchiveError::BadData);
}

TEST(Archive, CountsStringListsAndWordArrays) {
    // A count fits in a word up to 0xFFFE. 0xFFFF itself announces a double word, so a count of
    // exactly 0xFFFF already needs the long form.
    struct Case {
        uint64_t count;
        std::string bytes;
    } cases[] = {
        {0, Bytes({0, 0})},
        {0xFFFE, Bytes({0xFE, 0xFF})},
        {0xFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0})},
        {0x12345678, Bytes({0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes) << c.count;
    }

    std::vector<std::string> names = {"one", "", "three"};
    std::vector<uint16_t> words = {1, 0xFFFF};
    std::string out = Store([&](CArchive& ar) {
        ar.StringList(names);
        ar.WordArray(words);
    });
    // Each string carries its own length prefix after the list's count, so the empty one is a
    // single zero byte. The words follow their count without prefixes.
    EXPECT_EQ(out, Bytes({3, 0, 3, 'o', 'n', 'e', 0, 5, 't', 'h', 'r', 'e', 'e', 2, 0, 1, 0, 0xFF, 0xFF}));

    // String lists append; word arrays replace.
    std::list<std::string> list = {"kept"};
    std::vector<uint16_t> arr = {7, 7, 7};
    EXPECT_EQ(Load(out, [&](CArchive& ar) {
                  ar.StringList(list);
                  ar.WordArray(arr);
              }),
              ArchiveError::None);
    EXPECT_EQ(list, (std::list<std::string>{"kept", "one", "", "three"}));
    EXPECT_EQ(arr, words);

    // A long list takes the double word count form and still reads back.
    std::vector<std::string> many(70000, "a");
    std::string big = Store([&](CArchive& ar) { ar.StringList(many); });
    EXPECT_EQ(big.substr(0, 6), Bytes({0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}));
    std::vector<std::string> backMany;
    EXPECT_EQ(Load(big, [&](CArchive& ar) { ar.StringList(backMany); }), ArchiveError::None);
    EXPECT_EQ(backMany, many);
}

TEST(Archive, ClassTagsForFirstAndRepeatedClasses) {
    Holder h;
    for (uint32_t v : {10u, 11u}) {
        h.items.push_back(std::make_unique<CArchTestItem>());
        h.items.back()->value = v;
    }
    auto derived = std::make_unique<CArchTestDerived>();
    derived->value = 12;
    derived->name = "d";
    h.items.push_back(std::move(derived));
    h.others.push_back(std::make_unique<CArchTestOther>());
    h.others.back()->flag = 5;
    h.others.push_back(nullptr);
    // Points into the owning list, so the stream must hold an index here and the loaded pointer
    // must be the very object in the loaded list.
    h.pick = h.items[1].get();

    // A later object of a known class starts with 0x8000 | class index, so 0x8001 here. A
    // reference is the bare object index, and null is 0. Each new class and each new object takes
    // the next index, null entries and references take none.
    std::string out = Store([&](CArchive& ar) { ar.SerializeObject(h); });
    // Indices: CArchTestItem 1, items 2 and 3, CArchTestDerived 4, its object
    // 5, CArchTestOther 6, its object 7.
    std::string expected = Le32(1) + Le16(3) +
                           ClassTag("CArchTestItem", 1) + Le32(10) +
                           Le16(0x8001) + Le32(11) +
                           ClassTag("CArchTestDerived", 3) + Le32(12) + Bytes({1, 'd'}) +
                           Le16(2) + ClassTag("CArchTestOther", 2) + Bytes({5}) + Le16(0) +
                           Le16(3) +              // the reference to the second item
                           Le16(0) + Le16(0);     // empty string list and word array
    EXPECT_EQ(out, expected);

    Holder back;
    EXPECT_EQ(Load(out, [&](CArchive& ar) { EXPECT_TRUE(ar.SerializeObject(back)); }), ArchiveError::None);
    ASSERT_EQ(back.items.size(), 3u);
    EXPECT_EQ(back.items[0]->value, 10u);
    EXPECT_EQ(back.items[1]->value, 11u);
    auto* d = dynamic_cast<CArchTestDerived*>(back.items[2].get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->name, "d");
    // The stored number is 3 without the versionable flag.
    EXPECT_EQ(d->seenSchema, 3u);
    ASSERT_EQ(back.others.size(), 1u);  // the null entry is skipped
    EXPECT_EQ(back.others.front()->flag, 5);
    EXPECT_EQ(back.pick, back.items[1].get());
}

TEST(Archive, BigIndexFormPast32766Objects) {
    // With one index for the class, item i gets i + 2, so the last item has 32771. That passes
    // 0x7FFF, which cannot serve as a word index because it announces a double word index.
    constexpr uint32_t kItems = 32770;
    Holder h;
    for (uint32_t i = 0; i < kItems; ++i) {
        h.items.push_back(std::make_unique<CArchTestItem>());
        h.items.back()->value = i;
    }
    for (int i = 0; i < 2; ++i) h.others.push_back(std::make_unique<CArchTestOther>());
    // Item i has index i + 2; item 32765 is the first with index 0x7FFF.
    h.pick = h.items[32765].get();

    std::string out = Store([&](CArchive& ar) { ar.SerializeObject(h); });
    // Version and count take 4 + 2 bytes and the first item its full class tag and 4 bytes of
    // value. Each later item takes 6: a two-byte tag and the value.
    size_t listEnd = 4 + 2 + ClassTag("CArchTestItem", 1).size() + 4 + (kItems - 1) * 6;
    // The other class takes index 32772 and is written in the big form
    // from its second object on; the reference to index 0x7FFF too.
    std::string tail = Le16(2) + ClassTag("CArchTestOther", 2) + Bytes({0}) +
                       Le16(0x7FFF) + Le32(0x80000000u | 32772) + Bytes({0}) +
                       Le16(0x7FFF) + Le32(0x7FFF) + Le16(0) + Le16(0);
    ASSERT_EQ(out.size(), listEnd + tail.size());
    EXPECT_EQ(out.substr(4, 2), Le16(kItems));
    // The items' own tags stay short to the end of the list, because the form depends on the class
    // index, here 1, and not on the object's.
    EXPECT_EQ(out.substr(listEnd - 6, 2), Le16(0x8001));
    EXPECT_EQ(out.substr(listEnd), tail);

    Holder back;
    EXPECT_EQ(Load(out, [&](CArchive& ar) { ar.SerializeObject(back); }), ArchiveError::None);
    ASSERT_EQ(back.items.size(), kItems);
    EXPECT_EQ(back.items[kItems - 1]->value, kItems - 1);
    EXPECT_EQ(back.others.size(), 2u);
    // Reached through the double word form, the reference must still resolve to the same object.
    EXPECT_EQ(back.pick, back.items[32765].get());

    // One index lower is still the word form.
    h.pick = h.items[32764].get();
    out = Store([&](CArchive& ar) { ar.SerializeObject(h); });
    // The last six bytes are the reference and two empty counts, two bytes each. Item 32764 has
    // index 32766 = 0x7FFE, the largest that fits the word form.
    EXPECT_EQ(out.substr(out.size() - 6, 2), Le16(0x7FFE));

    // A class that takes index 0x7FFF itself: 0x8000 | 0x7FFF would read as
    // a new class, so its second object takes the big form.
    h.items.resize(32765);
    h.pick = nullptr;
    out = Store([&](CArchive& ar) { ar.SerializeObject(h); });
    // The first object still comes with a full class tag. In the double word form the top bit
    // marks a class, so 0x80007FFF is class index 0x7FFF and not an object.
    tail = Le16(2) + ClassTag("CArchTestOther", 2) + Bytes({0}) + Le16(0x7FFF) + Le32(0x80007FFFu) +
           Bytes({0}) + Le16(0) + Le16(0) + Le16(0);
    ASSERT_GT(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    Holder back2;
    EXPECT_EQ(Load(out, [&](CArchive& ar) { ar.SerializeObject(back2); }), ArchiveError::None);
    EXPECT_EQ(back2.items.size(), 32765u);
    EXPECT_EQ(back2.others.size(), 2u);
}

TEST(Archive, SchemaOfVersionableAndFixedClasses) {
    // A versionable class accepts another schema and tells it to the record.
    std::string older = Le16(1) + ClassTag("CArchTestDerived", 1) + Le32(4) + Bytes({0});
    std::vector<std::unique_ptr<CArchTestItem>> list;
    // The class is registered with schema 3 and the stream says 1; the record is still loaded and
    // sees the 1.
    EXPECT_EQ(Load(older, [&](CArchive& ar) { ar.ObjectList(list); }), ArchiveError::None);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(static_cast<CArchTestDerived*>(list[0].get())->seenSchema, 1u);

    // A fixed schema must match.
    std::vector<std::unique_ptr<CArchTestOther>> others;
    // This class is registered with 2 and carries no versionable flag, so a stream with 1 fails
    // and nothing reaches the list.
    EXPECT_EQ(Load(Le16(1) + ClassTag("CArchTestOther", 1) + Bytes({0}), [&](CArchive& ar) { ar.ObjectList(others); }),
              ArchiveError::BadSchema);
    EXPECT_TRUE(others.empty());
}

TEST(Archive, RuntimeClassRegistry) {
    // The registry hands back the registered descriptor itself, so classes can be compared by
    // address. Names are matched with regard to case.
    EXPECT_EQ(CRuntimeClass::FromName("CArchTestItem"), RUNTIME_CLASS(CArchTestItem));
    EXPECT_EQ(CRuntimeClass::FromName("carchtestitem"), nullptr);
    EXPECT_TRUE(RUNTIME_CLASS(CArchTestDerived)->IsDerivedFrom(RUNTIME_CLASS(CArchTestItem)));
    EXPECT_FALSE(RUNTIME_CLASS(CArchTestItem)->IsDerivedFrom(RUNTIME_CLASS(CArchTestDerived)));
    std::unique_ptr<CArchivable> made = CRuntimeClass::FromName("CArchTestDynOnly")->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CArchTestDynOnly)));
    EXPECT_TRUE(CRuntimeClass::Register(RUNTIME_CLASS(CArchTestDerived)));  // again: harmless
    // The same name at another address is a different class and is refused, and the first
    // registration stays in force. It is static because the registry hands out the pointers it was
    // given, so a descriptor must outlive the test.
    static const CRuntimeClass impostor = {"CArchTestItem", 1, nullptr, RUNTIME_CLASS(CArchivable)};
    EXPECT_FALSE(CRuntimeClass::Register(&impostor));
    EXPECT_EQ(CRuntimeClass::FromName("CArchTestItem"), RUNTIME_CLASS(CArchTestItem));

    // A class without a schema is not archived.
    CArchTestDynOnly dyn;
    CMemFile f;
    CArchive ar(f, CArchive::store);
    ar.WriteObject(&dyn);
    EXPECT_EQ(ar.GetError(), ArchiveError::BadClass);
}

// ---- Ownership and references.

TEST(Archive, OwnershipOfLoadedObjects) {
    // A new object read through a non-owning reference is claimed by the
    // owning list that refers to it later.
    std::string stream = ClassTag("CArchTestItem", 1) + Le32(1) + Le16(1) + Le16(2);
    // In the stream the class takes index 1 and the new object 2; the list that follows has one
    // entry, a reference to 2. The list must take over that object instead of getting a copy, so
    // the plain pointer stays valid.
    CArchivable* ref = nullptr;
    std::vector<std::unique_ptr<CArchTestItem>> list;
    EXPECT_EQ(Load(stream, [&](CArchive& ar) {
                  ref = ar.ReadObject(RUNTIME_CLASS(CArchTestItem));
                  ar.ObjectList(list);
              }),
              ArchiveError::None);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].get(), ref);

    // Unclaimed objects go with the archive (the leak checker watches).
    EXPECT_EQ(Load(stream, [&](CArchive& ar) { EXPECT_NE(ar.ReadObject(nullptr), nullptr); }), ArchiveError::None);

    // Owned pointer members.
    CArchTestNode root;
    root.child = std::make_unique<CArchTestNode>();
    root.child->child = std::make_unique<CArchTestNode>();
    // The root's Serialize is called directly, so the root gets no tag and no index. The first tag
    // belongs to its child, the grandchild repeats the class as 0x8001, and the grandchild's null
    // child is the closing zero.
    std::string out = Store([&](CArchive& ar) { root.Serialize(ar); });
    EXPECT_EQ(out, ClassTag("CArchTestNode", 1) + Le16(0x8001) + Le16(0));
    CArchTestNode back;
    EXPECT_EQ(Load(out, [&](CArchive& ar) { back.Serialize(ar); }), ArchiveError::None);
    ASSERT_TRUE(back.child && back.child->child);
    EXPECT_EQ(back.child->child->child, nullptr);
}

TEST(Archive, StoringOneObjectTwiceInOwningPlacesFails) {
    CArchTestItem shared;
    // Lists of plain pointers count as owners too when stored: the second list fails because the
    // first one has already claimed the object. Such a stream could not be loaded, since a loaded
    // object has one owner.
    std::vector<CArchTestItem*> a = {&shared}, b = {&shared};
    CMemFile f;
    CArchive ar(f, CArchive::store);
    ar.WriteObjectList(a);
    ar.WriteObject(&shared);  // a plain reference is fine
    EXPECT_TRUE(ar.IsOk());
    ar.WriteObjectList(b);
    EXPECT_EQ(ar.GetError(), ArchiveError::DoubleOwner);
    EXPECT_FALSE(ar.Close());
}

// ---- Hostile streams.

TEST(Archive, HostileStreamsFailCleanly) {
    using List = std::vector<std::unique_ptr<CArchTestItem>>;
    auto readText = [](CArchive& ar) { ar.ReadString(); };
    auto readList = [](CArchive& ar) {
        // The lists live inside the lambda, so whatever was loaded before the error is freed when
        // the read returns.
        List l;
        ar.ObjectList(l);
    };
    auto readStrings = [](CArchive& ar) {
        std::vector<std::string> l;
        ar.StringList(l);
    };
    auto readWords = [](CArchive& ar) {
        std::vector<uint16_t> w;
        ar.WordArray(w);
    };
    auto readTwoLists = [](CArchive& ar) {
        List a, b;
        ar.ObjectList(a);
        ar.ObjectList(b);
    };
    // On its own this takes index 1 for the class and 2 for the object. The cases below build on
    // that: 0x8002 is a class tag that names an object, and 1 is a reference that names a class.
    std::string item = ClassTag("CArchTestItem", 1) + Le32(0);
    // BadLength means a length or count that claims more than the bytes left, EndOfFile a
    // fixed-size field that is cut off. Indices that were never given, or name the wrong kind of
    // entry, are BadIndex; unknown, unsuitable or wrongly typed classes are BadClass.
    struct Case {
        const char* what;
        std::string bytes;
        std::function<void(CArchive&)> read;
        ArchiveError error;
    } cases[] = {
        {"huge text length", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}), readText, ArchiveError::BadLength},
        {"huge UTF-16 length", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}), readText, ArchiveError::BadLength},
        {"text cut short", Bytes({10, 'a', 'b'}), readText, ArchiveError::BadLength},
        {"prefix cut short", Bytes({0xFF, 0xFF}), readText, ArchiveError::EndOfFile},
        {"empty stream", "", readText, ArchiveError::EndOfFile},
        {"huge string count", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}), readStrings, ArchiveError::BadLength},
        {"huge word count", Bytes({0xFF, 0xFF, 0x00, 0x00, 0x00, 0x40, 0, 0, 0, 0}), readWords, ArchiveError::BadLength},
        {"huge object count", Bytes({0xFF, 0xFF, 0x00, 0x00, 0x00, 0x10}), readList, ArchiveError::BadLength},
        {"object data cut short", Le16(1) + ClassTag("CArchTestItem", 1) + Bytes({1, 2}), readList, ArchiveError::EndOfFile},
        {"unknown class", Le16(1) + ClassTag("CNoSuchClass", 1) + Le32(0), readList, ArchiveError::BadClass},
        {"class name of zero length", Le16(1) + Le16(0xFFFF) + Le16(1) + Le16(0), readList, ArchiveError::BadClass},
        {"class name too long", Le16(1) + Le16(0xFFFF) + Le16(1) + Le16(300) + std::string(300, 'C'), readList, ArchiveError::BadClass},
        {"class not archivable", Le16(1) + ClassTag("CArchTestDynOnly", 0xFFFF), readList, ArchiveError::BadClass},
        {"class index never given", Le16(1) + Le16(0x8005) + Le32(0), readList, ArchiveError::BadIndex},
        {"class tag 0x8000", Le16(1) + Le16(0x8000) + Le32(0), readList, ArchiveError::BadIndex},
        {"big class index never given", Le16(1) + Le16(0x7FFF) + Le32(0x80000009u) + Le32(0), readList, ArchiveError::BadIndex},
        {"object index never given", Le16(1) + Le16(9), readList, ArchiveError::BadIndex},
        {"big object index never given", Le16(1) + Le16(0x7FFF) + Le32(0x7FFFFFFF), readList, ArchiveError::BadIndex},
        {"class tag naming an object", Le16(2) + item + Le16(0x8002) + Le32(0), readList, ArchiveError::BadIndex},
        {"object reference naming a class", Le16(2) + item + Le16(1), readList, ArchiveError::BadIndex},
        {"object of the wrong class", Le16(1) + ClassTag("CArchTestOther", 2) + Bytes({0}), readList, ArchiveError::BadClass},
        {"reference of the wrong class", Le16(1) + ClassTag("CArchTestOther", 2) + Bytes({0}) + Le16(2),
         [](CArchive& ar) {
             // The object at index 2 is valid and owned by this list, but the reference asks for
             // another class. The error is about the type, not the index.
             std::vector<std::unique_ptr<CArchTestOther>> o;
             ar.ObjectList(o);
             ar.ReadObject(RUNTIME_CLASS(CArchTestItem));
         },
         ArchiveError::BadClass},
        // An owned object is refused to a second owner before it is looked at.
        {"owned object for a second owner of another class",
         Le16(1) + ClassTag("CArchTestOther", 2) + Bytes({0}) + Le16(1) + Le16(2),
         [](CArchive& ar) {
             std::vector<std::unique_ptr<CArchTestOther>> o;
             ar.ObjectList(o);
             List l;
             ar.ObjectList(l);
         },
         ArchiveError::DoubleOwner},
        {"one object twice in a list", Le16(2) + item + Le16(2), readList, ArchiveError::DoubleOwner},
        {"one object in two lists", Le16(1) + item + Le16(1) + Le16(2), readTwoLists, ArchiveError::DoubleOwner},
        {"record throws", Le16(1) + ClassTag("CArchTestThrower", 1),
         [](CArchive& ar) {
             // A list of the base class accepts the thrower, so the load gets as far as its
             // Serialize.
             std::vector<std::unique_ptr<CArchivable>> l;
             ar.ObjectList(l);
         },
         ArchiveError::BadData},
    };
    for (const Case& c : cases) {
        // The exact error is compared, since a load that failed for another reason would leave the
        // rule of that case untested.
        EXPECT_EQ(Load(c.bytes, c.read), c.error) << c.what;
    }
}

// A count needing one byte more than is left fails; exactly the bytes left
// pass.
TEST(Archive, CountAtTheBytesLeft) {
    // ReadCount gets the least size of one element and refuses a count when count * minEach
    // exceeds the bytes left. Two elements of 2 bytes need 4, so they pass with 4 bytes left and
    // fail with 3, and a refused count is returned as 0.
    struct Case {
        std::string bytes;
        uint32_t minEach;
        uint32_t count;
        ArchiveError error;
    } cases[] = {
        {Le16(3) + "abc", 1, 3, ArchiveError::None},
        {Le16(4) + "abc", 1, 0, ArchiveError::BadLength},
        {Le16(2) + "abcd", 2, 2, ArchiveError::None},
        {Le16(2) + "abc", 2, 0, ArchiveError::BadLength},
        {Le16(0xFFFF) + Le32(5) + "abcd", 1, 0, ArchiveError::BadLength},
        {Le16(0xFFFF) + Le32(4) + "abcd", 1, 4, ArchiveError::None},
    };
    for (const Case& c : cases) {
        CMemFile f(c.bytes);
        CArchive ar(f, CArchive::load);
        EXPECT_EQ(ar.ReadCount(c.minEach), c.count) << c.bytes.size();
        EXPECT_EQ(ar.GetError(), c.error) << c.bytes.size();
    }
    // The string list over the same boundary.
    std::vector<std::string> list;
    // Each string needs at least its one-byte prefix, so three strings cannot fit in the two bytes
    // left. Two empty strings in two bytes can.
    EXPECT_EQ(Load(Le16(3) + Bytes({1, 'a'}), [&](CArchive& ar) { ar.StringList(list); }), ArchiveError::BadLength);
    EXPECT_EQ(Load(Le16(2) + Bytes({0, 0}), [&](CArchive& ar) { ar.StringList(list); }), ArchiveError::None);
}

// Texts enter as valid UTF-8: stray bytes are taken as Windows-1252.
TEST(Archive, TextsAreReadAsValidUtf8) {
    // The conversion works on the stray bytes alone: in the second case the valid pair for é stays
    // and only 0x80 becomes the euro sign. The text can therefore grow while it is read.
    struct Case {
        std::string stored, read;
    } cases[] = {
        {"Ren\xE9", "Ren\xC3\xA9"},
        {"caf\xC3\xA9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"ok \xE2\x82\xAC", "ok \xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        // One length byte is enough, as the texts here are far below 255 bytes.
        std::string bytes = std::string(1, static_cast<char>(c.stored.size())) + c.stored;
        CMemFile f(bytes);
        CArchive ar(f, CArchive::load);
        EXPECT_EQ(ar.ReadString(), c.read);
        EXPECT_TRUE(ar.IsOk());
    }
}

// A record that deletes objects it has just read (a screen dropping events
// its type does not have) leaves no dangling entry: a later reference to
// such an object fails the load cleanly.
TEST(Archive, ObjectDeletedWhileLoadingLeavesTheTable) {
    using List = std::vector<std::unique_ptr<CArchTestItem>>;
    const std::string item = ClassTag("CArchTestItem", 1) + Le32(5);
    // Two items (indexes 2 and 3), then a second list naming item 2 again.
    const std::string stream = Le16(2) + item + Le16(0x8001) + Le32(6) + Le16(1) + Le16(2);
    auto pruneThenReadAgain = [](CArchive& ar) {
        List first;
        ar.ObjectList(first);
        // Erasing destroys the object while the archive still has an index for it. The archive
        // must notice this, or the reference to 2 in the second list would lead to freed memory.
        first.erase(first.begin());  // item 2 is gone
        List second;
        ar.ObjectList(second);
        EXPECT_TRUE(second.empty());
    };
    EXPECT_EQ(Load(stream, pruneThenReadAgain), ArchiveError::BadIndex);
    // A non-owning reference is refused the same way.
    const std::string weak = Le16(1) + item + Le16(2);
    // The same item at index 2, but followed by a plain reference instead of a second list.
    EXPECT_EQ(Load(weak,
                   [](CArchive& ar) {
                       List first;
                       ar.ObjectList(first);
                       first.clear();
                       EXPECT_EQ(ar.ReadObject(nullptr), nullptr);
                   }),
              ArchiveError::BadIndex);
    // Without the deletion, the second owner is refused as before.
    EXPECT_EQ(Load(stream,
                   [](CArchive& ar) {
                       // Both lists stay alive here, so index 2 still names a living object and
                       // the error is about its owner, not its index.
                       List first, second;
                       ar.ObjectList(first);
                       ar.ObjectList(second);
                   }),
              ArchiveError::DoubleOwner);
}

TEST(Archive, DeepNestingIsRefused) {
    std::string deep = ClassTag("CArchTestNode", 1);
    // Each tag opens one more node inside the one before, and loading recurses through Serialize
    // for each. The stream is well formed, so only a limit on depth can stop it before the call
    // stack runs out.
    for (int i = 0; i < 5000; ++i) deep += Le16(0x8001);
    deep += Le16(0);
    CArchTestNode root;
    EXPECT_EQ(Load(deep, [&](CArchive& ar) { root.Serialize(ar); }), ArchiveError::TooDeep);

    // A nesting the limit allows loads.
    std::string ok = ClassTag("CArchTestNode", 1);
    // With the first tag this makes 101 nested nodes, which must stay within the limit.
    for (int i = 0; i < 100; ++i) ok += Le16(0x8001);
    ok += Le16(0);
    CArchTestNode root2;
    EXPECT_EQ(Load(ok, [&](CArchive& ar) { root2.Serialize(ar); }), ArchiveError::None);
}

TEST(Archive, ErrorsAreStickyAndKeepCompleteObjects) {
    // Three items are announced, but the third has only two of its four value bytes.
    std::string stream = Le16(3) + ClassTag("CArchTestItem", 1) + Le32(1) + Le16(0x8001) + Le32(2) +
                         Le16(0x8001) + Bytes({3, 0});
    std::vector<std::unique_ptr<CArchTestItem>> list;
    CMemFile f(stream);
    CArchive ar(f, CArchive::load);
    ar.ObjectList(list);
    EXPECT_EQ(ar.GetError(), ArchiveError::EndOfFile);
    EXPECT_FALSE(ar.GetErrorText().empty());
    // Objects that were read in full stay in the list after an error, so a caller has to check the
    // archive and not the list to learn whether the load succeeded.
    ASSERT_EQ(list.size(), 2u);  // the incomplete third object is dropped
    EXPECT_EQ(list[1]->value, 2u);
    // Later reads give nothing and change nothing.
    EXPECT_EQ(ar.ReadDword(), 0u);
    EXPECT_EQ(ar.ReadString(), "");
    EXPECT_EQ(ar.ReadCount(), 0u);
    EXPECT_EQ(ar.ReadObject(nullptr), nullptr);
    EXPECT_EQ(ar.GetError(), ArchiveError::EndOfFile);
    EXPECT_FALSE(ar.Close());
}

// Every truncation and many single-byte changes of a valid stream must load
// or fail without a crash or a leak.
TEST(Archive, DamagedCopiesOfAValidStream) {
    // The stream covers first and repeated class tags, a derived class, two lists, a reference,
    // strings and words. The name of 300 characters brings in the longer text prefix as well.
    Holder h;
    for (uint32_t v : {1u, 2u}) {
        h.items.push_back(std::make_unique<CArchTestItem>());
        h.items.back()->value = v;
    }
    auto derived = std::make_unique<CArchTestDerived>();
    derived->name = std::string(300, 'n');
    h.items.push_back(std::move(derived));
    h.others.push_back(std::make_unique<CArchTestOther>());
    h.pick = h.items[2].get();
    h.names = {"alpha", "beta"};
    h.words = {1, 2, 3};
    std::string good = Store([&](CArchive& ar) { ar.SerializeObject(h); });

    // Each strict prefix must fail, as the record needs its bytes up to the last one. A new Holder
    // per round keeps one failed load from affecting the next.
    for (size_t len = 0; len < good.size(); ++len) {
        Holder back;
        EXPECT_NE(Load(good.substr(0, len), [&](CArchive& ar) { ar.SerializeObject(back); }), ArchiveError::None)
            << len;
    }
    for (size_t pos = 0; pos < good.size(); ++pos) {
        // These values lie at the edges of the format: null or zero, a small index or count, the
        // top bit with and without the rest, and the bytes that introduce longer prefixes.
        for (int v : {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF}) {
            std::string bad = good;
            bad[pos] = static_cast<char>(v);
            Holder back;
            // The error is not checked, because a changed byte can still be valid, for instance
            // inside an item's value. What counts is that the load returns and the Holder can be
            // destroyed.
            Load(bad, [&](CArchive& ar) { ar.SerializeObject(back); });
        }
    }
}

// ---- Streams.

TEST(Archive, LoadingLeavesTheFileAfterTheConsumedBytes) {
    CMemFile f;
    {
        CArchive ar(f, CArchive::store);
        ar.WriteString("first");
        EXPECT_TRUE(ar.Close());
    }
    {
        // A second archive goes on where the first left off, so the file holds 6 bytes of text and
        // then 4 of the number.
        CArchive ar(f, CArchive::store);
        ar.WriteDword(42);
        EXPECT_TRUE(ar.Close());
    }
    f.SeekToBegin();
    {
        // The buffer of 64 bytes is larger than the whole file, so the archive may have read
        // ahead. After Close the file must nevertheless stand at 6, one length byte and five
        // letters, or the next archive would start in the wrong place.
        CArchive ar(f, CArchive::load, 64);
        EXPECT_EQ(ar.ReadString(), "first");
        EXPECT_TRUE(ar.Close());
    }
    EXPECT_EQ(f.GetPosition(), 6u);
    CArchive ar(f, CArchive::load);
    EXPECT_EQ(ar.ReadDword(), 42u);
    EXPECT_EQ(ar.GetBytesLeft(), 0u);
}

TEST(Archive, DiskFileRoundTripWithLargeData) {
    qvtest::TempDir dir;
    std::string path = dir.winPath("data.bin");
    // Together with the 12000 bytes of numbers this makes a stream of over 100000 bytes, and the
    // text needs the double word length.
    std::string big(100000, 'b');
    {
        // The block ends the archive and the file object before the path is opened again for
        // reading.
        CDiskFile f;
        ASSERT_TRUE(f.Open(path, CDiskFile::modeCreate | CDiskFile::modeWrite));
        CArchive ar(f, CArchive::store);
        for (int i = 0; i < 3000; ++i) ar.WriteDword(uint32_t(i));
        ar.WriteString(big);
        ar.WriteString("end");
        EXPECT_TRUE(ar.Close());
    }
    CDiskFile f;
    ASSERT_TRUE(f.Open(path, CDiskFile::modeRead));
    CArchive ar(f, CArchive::load);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(ar.ReadDword(), uint32_t(i));
    EXPECT_EQ(ar.ReadString(), big);
    EXPECT_EQ(ar.ReadString(), "end");
    EXPECT_TRUE(ar.Close());
    // The archive has consumed everything, so the position after Close has to be the end of the
    // file.
    EXPECT_EQ(f.GetPosition(), f.GetLength());

    CDiskFile missing;
    EXPECT_FALSE(missing.Open(dir.winPath("none.bin"), CDiskFile::modeRead));
    EXPECT_EQ(missing.GetLastErrno(), ENOENT);
}

TEST(Archive, WriteFailuresAndWrongModeAreReported) {
    // Refuses each write, so the failure comes from the file and not from the archive's own
    // checks. It must show at the latest in Close, so a caller that stores has to look at that
    // result.
    struct FailingFile : CMemFile {
        bool Write(const void*, size_t) override { return false; }
    } failing;
    {
        CArchive ar(failing, CArchive::store);
        ar.WriteString("x");
        EXPECT_FALSE(ar.Close());
        EXPECT_EQ(ar.GetError(), ArchiveError::WriteFailed);
    }
    CMemFile f(std::string("abc"));
    CArchive ar(f, CArchive::load);
    // Writing to a loading archive is recorded as an error like the others, instead of changing
    // the file or being ignored.
    ar.WriteByte(1);
    EXPECT_EQ(ar.GetError(), ArchiveError::BadMode);
}

} // namespace
