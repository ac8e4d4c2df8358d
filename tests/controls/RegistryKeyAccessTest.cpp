/*
 * Exercises typed registry values and the class that reads, writes, deletes and walks keys,
 * against an in-memory registry. The first tests use CRegValueBuffer alone, checking how each type
 * is laid out in bytes and which getters accept it. The fixture tests then send such values
 * through CRegistryKeyAccess, whose calls take a path below the current root and report failure by
 * returning false. Outputs are often preset to odd values, so a check can tell a real result from
 * an untouched variable. The last test runs with no registry installed at all.
 */
#include "controls/RegistryKeyAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qv::platform;

class RegistryKeyAccessTest : public ::testing::Test {
protected:
    // Runs after each fixture test and fails it if a key was left open, so every path through the
    // access class, failed calls included, must close what it opened.
    void TearDown() override { EXPECT_EQ(reg.OpenHandleCount(), 0u); }

    // The order of these members matters: the registry exists before it is installed and before
    // access is used, and it is destroyed last.
    MemoryRegistry reg;
    ScopedRegistry scoped{&reg};
    CRegistryKeyAccess access{HKEY_CURRENT_USER};
};

TEST(RegValueBuffer, TypedValues) {
    CRegValueBuffer number(0x12345678u);
    uint32_t n = 0;
    EXPECT_EQ(number.GetType(), 4u);
    EXPECT_EQ(number.GetSize(), 4u);
    ASSERT_TRUE(number.GetNumber(n));
    EXPECT_EQ(n, 0x12345678u);
    std::string text;
    // Getters do not convert between types: a number is not returned as text.
    EXPECT_FALSE(number.GetText(text));

    // Most significant byte first. Read in little-endian order these bytes would give 0x78563412,
    // so the expected 0x12345678 proves that the type decides the byte order.
    const uint8_t be[] = {0x12, 0x34, 0x56, 0x78};
    CRegValueBuffer big(be, 4);
    big.SetType(CRegValueBuffer::kTypeNumberBigEndian);
    ASSERT_TRUE(big.GetNumber(n));
    EXPECT_EQ(n, 0x12345678u);
    // The right type does not help when the data is shorter than the four bytes of a number.
    CRegValueBuffer shortNumber(be, 2);
    shortNumber.SetType(CRegValueBuffer::kTypeNumber);
    EXPECT_FALSE(shortNumber.GetNumber(n));

    CRegValueBuffer t;
    // The flag selects the stored type: true gives 2 here and false gives 1 below. The size counts
    // the closing zero, so "abc" takes 4 bytes.
    t.SetText("abc", true);
    EXPECT_EQ(t.GetType(), 2u);
    EXPECT_EQ(t.GetSize(), 4u);
    ASSERT_TRUE(t.GetText(text));
    EXPECT_EQ(text, "abc");
    const char* p = nullptr;
    ASSERT_TRUE(t.GetTextPointer(p));
    EXPECT_STREQ(p, "abc");
    // A null text is stored as an empty one, leaving just the closing zero and a size of 1.
    t.SetText(static_cast<const char*>(nullptr), false);
    EXPECT_EQ(t.GetType(), 1u);
    EXPECT_EQ(t.GetSize(), 1u);
    EXPECT_FALSE(t.GetBinary(nullptr, 1));

    // A text without its zero stops at the end of the data.
    CRegValueBuffer raw;
    raw.Assign(CRegValueBuffer::kTypeLink, "xyz");
    ASSERT_TRUE(raw.GetText(text));
    EXPECT_EQ(text, "xyz");

    uint8_t out[3] = {};
    CRegValueBuffer bin("\x01\x02\x03", 3);
    // The requested size must equal the stored size. Asking for 2 of 3 bytes fails instead of
    // returning a shortened value.
    EXPECT_FALSE(bin.GetBinary(out, 2));
    ASSERT_TRUE(bin.GetBinary(out, 3));
    EXPECT_EQ(out[2], 3);
    // Changing the type keeps the bytes, and a resource list is still readable as binary data.
    bin.SetType(CRegValueBuffer::kTypeResourceList);
    EXPECT_TRUE(bin.GetBinary(out, 3));
    EXPECT_FALSE(bin.GetNumber(n));

    EXPECT_NE(bin.Allocate(10), nullptr);
    EXPECT_EQ(bin.GetSize(), 10u);
    // After Free the buffer has no data pointer, so callers must check the size or pointer before
    // reading.
    bin.Free();
    EXPECT_EQ(bin.GetSize(), 0u);
    EXPECT_EQ(bin.GetData(), nullptr);
}

TEST(RegValueBuffer, MultiTextLayout) {
    // Even an empty list occupies two zero bytes, not none.
    CRegValueBuffer empty(std::vector<std::string>{});
    EXPECT_EQ(empty.GetType(), 7u);
    ASSERT_EQ(empty.GetSize(), 2u);
    EXPECT_EQ(empty.GetData()[0], 0);
    EXPECT_EQ(empty.GetData()[1], 0);

    CRegValueBuffer two(std::vector<std::string>{"ab", "c"});
    // The expected text is built with an explicit length of 6, since the embedded zeros would
    // otherwise end it after "ab".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(two.GetData()), two.GetSize()), std::string("ab\0c\0\0", 6));
    // The old entry shows that GetMultiText replaces the list and does not append to it.
    std::vector<std::string> list = {"stale"};
    ASSERT_TRUE(two.GetMultiText(list));
    EXPECT_EQ(list, (std::vector<std::string>{"ab", "c"}));
    ASSERT_TRUE(empty.GetMultiText(list));
    EXPECT_TRUE(list.empty());

    // A null entry is written as an empty string. That makes 2 + 1 + 2 + 1 = 6 bytes, and "y" is
    // stored but not returned, because reading stops at the empty entry.
    const char* texts[] = {"x", nullptr, "y"};
    CRegValueBuffer fromArray;
    fromArray.SetMultiText(texts, 3);
    EXPECT_EQ(fromArray.GetSize(), 6u);  // "x\0\0y\0\0": the empty entry ends the list
    ASSERT_TRUE(fromArray.GetMultiText(list));
    EXPECT_EQ(list, (std::vector<std::string>{"x"}));

    // A list without its final zero still reads to the end.
    CRegValueBuffer cut;
    cut.Assign(7, std::string("a\0b", 3));
    ASSERT_TRUE(cut.GetMultiText(list));
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
    std::string text;
    EXPECT_FALSE(cut.GetText(text));
}

TEST_F(RegistryKeyAccessTest, WritesAndReadsTypedValues) {
    uint32_t number = 7;
    // The path has several levels that do not exist yet; writing a value creates them.
    ASSERT_TRUE(access.WriteNumber("Software\\Acme\\App", "Count", &number));
    ASSERT_TRUE(access.WriteText("Software\\Acme\\App", "Name", "Acme App"));
    // The length is passed separately because the data begins with a zero byte.
    ASSERT_TRUE(access.WriteBinary("Software\\Acme\\App", "Blob", "\x00\x01\x02", 3));
    ASSERT_TRUE(access.WriteMultiText("Software\\Acme\\App", "List", {"one", "two"}));
    ASSERT_TRUE(access.WriteMultiText("Software\\Acme\\App", "Empty", {}));
    EXPECT_FALSE(access.WriteNumber("Software\\Acme\\App", "Null", nullptr));

    uint32_t readNumber = 0;
    std::string text;
    std::vector<std::string> list;
    // Filled with nines so that the leading zero checked below must come from the read.
    uint8_t blob[3] = {9, 9, 9};
    ASSERT_TRUE(access.ReadNumber("Software\\Acme\\App", "Count", readNumber));
    EXPECT_EQ(readNumber, 7u);
    ASSERT_TRUE(access.ReadText("Software\\Acme\\App", "Name", text));
    EXPECT_EQ(text, "Acme App");
    ASSERT_TRUE(access.ReadBinary("Software\\Acme\\App", "Blob", blob, 3));
    EXPECT_EQ(blob[0], 0);
    EXPECT_EQ(blob[2], 2);
    ASSERT_TRUE(access.ReadMultiText("Software\\Acme\\App", "List", list));
    EXPECT_EQ(list, (std::vector<std::string>{"one", "two"}));

    // What the backend holds: the text with its zero, the empty list as two zeros.
    CRegValueBuffer raw;
    ASSERT_TRUE(access.ReadValue("Software\\Acme\\App", "Name", raw));
    // Eight characters of "Acme App" plus the closing zero.
    EXPECT_EQ(raw.GetSize(), 9u);
    ASSERT_TRUE(access.ReadValue("Software\\Acme\\App", "Empty", raw));
    EXPECT_EQ(raw.GetType(), 7u);
    EXPECT_EQ(raw.GetSize(), 2u);

    // Wrong types and sizes fail; a failed read frees the buffer.
    EXPECT_FALSE(access.ReadNumber("Software\\Acme\\App", "Name", readNumber));
    EXPECT_FALSE(access.ReadBinary("Software\\Acme\\App", "Blob", blob, 4));
    EXPECT_FALSE(access.ReadText("Software\\Acme\\App", "Count", text));
    EXPECT_FALSE(access.ReadValue("Software\\Acme\\App", "Missing", raw));
    // raw still held the two bytes of the empty list before the failed read, so a size of 0 shows
    // that old data is not left behind.
    EXPECT_EQ(raw.GetSize(), 0u);
    EXPECT_FALSE(access.ReadValue("Software\\Nobody", "Name", raw));

    // Another root sees none of it.
    CRegistryKeyAccess machine(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(machine.ReadText("Software\\Acme\\App", "Name", text));
    // SetRoot returns the root it replaces, which lets a caller put it back later.
    EXPECT_EQ(access.SetRoot(HKEY_LOCAL_MACHINE), HKEY_CURRENT_USER);
    EXPECT_EQ(access.GetRoot(), HKEY_LOCAL_MACHINE);
}

// Delete has two meanings: with a value name it removes that value, and with nullptr it removes
// the key and everything below it.
TEST_F(RegistryKeyAccessTest, DeletesValuesAndWholeTrees) {
    for (const char* path : {"Soft\\A\\B\\C", "Soft\\A\\B\\D", "Soft\\A\\E", "Soft\\Keep"})
        ASSERT_TRUE(access.WriteText(path, "v", path));
    ASSERT_TRUE(access.WriteText("Soft\\A", "own", "x"));

    EXPECT_TRUE(access.Delete("Soft\\A", "own"));
    EXPECT_FALSE(access.Delete("Soft\\A", "own"));

    EXPECT_TRUE(access.Delete("Soft\\A", nullptr));
    // Preset to 9 to show that a failed query still sets both counts to zero.
    uint32_t keys = 9, values = 9;
    EXPECT_FALSE(access.QueryInfo("Soft\\A", &keys, &values));
    EXPECT_EQ(keys, 0u);
    EXPECT_EQ(values, 0u);
    EXPECT_TRUE(access.QueryInfo("Soft", &keys, &values));
    EXPECT_EQ(keys, 1u);  // only Keep is left
    std::string text;
    EXPECT_TRUE(access.ReadText("Soft\\Keep", "v", text));

    EXPECT_FALSE(access.Delete("Soft\\A", nullptr));  // already gone
    EXPECT_FALSE(access.Delete("", nullptr));         // never the root itself
    // Either count may be left out by passing nullptr.
    EXPECT_TRUE(access.QueryInfo("Soft", nullptr, nullptr));

    // A read-only root refuses, and leaves the tree whole.
    CRegistryKeyAccess machine(HKEY_LOCAL_MACHINE);
    // The tree has to be written before the root is made read-only, and it has two levels so that
    // a delete which removed children before failing would be noticed.
    ASSERT_TRUE(machine.WriteText("Soft\\X\\Y", "v", "1"));
    reg.SetRootReadOnly(HKEY_LOCAL_MACHINE, true);
    EXPECT_FALSE(machine.Delete("Soft\\X", nullptr));
    EXPECT_TRUE(machine.ReadText("Soft\\X\\Y", "v", text));
}

TEST_F(RegistryKeyAccessTest, QueryInfoCounts) {
    ASSERT_TRUE(access.WriteText("K\\Sub1", "a", "1"));
    ASSERT_TRUE(access.WriteText("K\\Sub2", "a", "1"));
    ASSERT_TRUE(access.WriteText("K", "a", "1"));
    ASSERT_TRUE(access.WriteText("K\\Empty\\Child", "a", "1"));
    ASSERT_TRUE(access.Delete("K\\Empty\\Child", nullptr));
    uint32_t keys = 0, values = 0;
    EXPECT_TRUE(access.QueryInfo("K", &keys, &values));
    // Sub1, Sub2 and Empty are counted, but not anything deeper. Likewise the single value is K's
    // own, not those of its subkeys.
    EXPECT_EQ(keys, 3u);
    EXPECT_EQ(values, 1u);
    // Empty still exists after its child is deleted, but with no subkeys and no values the query
    // returns false. The result therefore does not distinguish an empty key from a missing one.
    EXPECT_FALSE(access.QueryInfo("K\\Empty", &keys, &values));
    EXPECT_EQ(keys, 0u);
    EXPECT_EQ(values, 0u);
}

// Records the walk.
class Recorder : public CRegistryKeyAccess {
public:
    using CRegistryKeyAccess::CRegistryKeyAccess;
    bool OnValue(const std::string& path, const std::string& name, CRegValueBuffer& value, int depth) override {
        std::string text;
        value.GetText(text);
        log.push_back(std::to_string(depth) + " value [" + path + "] " + name + "=" + text);
        // The size is compared after the entry is added, so the entry that stops the walk is
        // itself in the log.
        return stopAt != log.size();
    }
    bool OnKey(const std::string& path, const std::string& name, int depth) override {
        log.push_back(std::to_string(depth) + " key [" + path + "] " + name);
        return stopAt != log.size();
    }
    std::vector<std::string> log;
    // The number of the log entry at which a hook returns false. Zero never matches, because the
    // log has at least one entry by then, so the walk runs to its end.
    size_t stopAt = 0;
};

TEST_F(RegistryKeyAccessTest, WalkOrder) {
    ASSERT_TRUE(access.WriteText("Top", "z", "1"));
    ASSERT_TRUE(access.WriteText("Top", "a", "2"));  // values come in the order they were set
    // beta is written before Alpha, yet the walk must visit Alpha first: subkeys do not come in
    // the order of creation, unlike values.
    ASSERT_TRUE(access.WriteText("Top\\beta", "v", "3"));
    ASSERT_TRUE(access.WriteText("Top\\Alpha\\Deep", "v", "4"));
    ASSERT_TRUE(access.WriteText("Top\\Alpha", "v", "5"));

    Recorder both(HKEY_CURRENT_USER);
    ASSERT_TRUE(both.Enumerate("Top", CRegistryKeyAccess::kEnumValues | CRegistryKeyAccess::kEnumKeys));
    // A key's values come before its subkeys, and each subkey is reported by its parent just
    // before the walk enters it. The depth counts from the starting key, so Top's own values and
    // subkeys have 0 and the contents of Top\Alpha have 1.
    EXPECT_EQ(both.log, (std::vector<std::string>{
                            "0 value [Top] z=1",
                            "0 value [Top] a=2",
                            "0 key [Top] Alpha",
                            "1 value [Top\\Alpha] v=5",
                            "1 key [Top\\Alpha] Deep",
                            "2 value [Top\\Alpha\\Deep] v=4",
                            "0 key [Top] beta",
                            "1 value [Top\\beta] v=3",
                        }));

    // Keys only still descends; from the root the paths have no leading backslash.
    Recorder keys(HKEY_CURRENT_USER);
    ASSERT_TRUE(keys.Enumerate(nullptr, CRegistryKeyAccess::kEnumKeys));
    EXPECT_EQ(keys.log, (std::vector<std::string>{"0 key [] Top", "1 key [Top] Alpha", "2 key [Top\\Alpha] Deep",
                                                  "1 key [Top] beta"}));

    // A hook's false ends the whole walk.
    Recorder stop(HKEY_CURRENT_USER);
    // The fourth entry is the value in Top\Alpha, one level down, so the false has to travel back
    // through the outer level and keep beta from being visited.
    stop.stopAt = 4;
    EXPECT_FALSE(stop.Enumerate("Top", CRegistryKeyAccess::kEnumValues | CRegistryKeyAccess::kEnumKeys));
    EXPECT_EQ(stop.log.size(), 4u);

    // The base hooks stop at the first value.
    EXPECT_FALSE(access.Enumerate("Top", CRegistryKeyAccess::kEnumValues));
    // With no flags no hook is called, so nothing can stop the walk and an existing key gives
    // true.
    EXPECT_TRUE(access.Enumerate("Top\\Alpha\\Deep", 0));
    EXPECT_FALSE(access.Enumerate("Missing", CRegistryKeyAccess::kEnumValues));
}

TEST_F(RegistryKeyAccessTest, ConnectedRootServesEveryRead) {
    CRegistryKeyAccess machine(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(machine.WriteText("Software\\Acme", "a", "1"));
    ASSERT_TRUE(machine.WriteText("Software\\Acme", "b", "2"));

    EXPECT_FALSE(access.Connect("otherpc", HKEY_LOCAL_MACHINE));
    // A failed Connect leaves the previous root in place.
    EXPECT_EQ(access.GetRoot(), HKEY_CURRENT_USER);
    ASSERT_TRUE(access.Connect(nullptr, HKEY_LOCAL_MACHINE));
    // Connecting replaces the root with a newly opened handle, which the reads below must leave
    // open: if the first read closed it, the second would fail.
    EXPECT_NE(access.GetRoot(), HKEY_CURRENT_USER);
    std::string a, b;
    EXPECT_TRUE(access.ReadText("Software\\Acme", "a", a));
    EXPECT_TRUE(access.ReadText("Software\\Acme", "b", b));
    EXPECT_EQ(a + b, "12");
    EXPECT_EQ(reg.OpenHandleCount(), 1u);  // only the connected root
    // The test closes the connected root itself, otherwise the handle check in TearDown would
    // fail.
    reg.CloseKey(access.GetRoot());
}

// Uses TEST and not the fixture, so no registry is installed. Calls must fail quietly, and
// QueryInfo still resets its count.
TEST(RegistryKeyAccessNone, EverythingFailsWithoutARegistry) {
    CRegistryKeyAccess access(HKEY_CURRENT_USER);
    std::string text;
    uint32_t keys = 5;
    EXPECT_FALSE(access.WriteText("A", "b", "c"));
    EXPECT_FALSE(access.ReadText("A", "b", text));
    EXPECT_FALSE(access.Delete("A", nullptr));
    EXPECT_FALSE(access.QueryInfo("A", &keys, nullptr));
    EXPECT_EQ(keys, 0u);
    EXPECT_FALSE(access.Enumerate(nullptr, CRegistryKeyAccess::kEnumValues));
    EXPECT_FALSE(access.Connect(nullptr, HKEY_LOCAL_MACHINE));
}

} // namespace
