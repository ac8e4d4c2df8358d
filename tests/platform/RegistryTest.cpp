/*
 * Checks the registry interface twice: first the default backend, where opening and creating fail,
 * then MemoryRegistry, which keeps keys and typed values in memory. The fixture installs its store
 * for the length of a test, so direct calls on `reg` and the free RegRead helpers see the same
 * data. Values travel as a type plus raw bytes, which the Reg...Data functions build and the
 * RegRead helpers decode. Handles have to be closed by whoever opened them, and several tests end
 * by checking that none is left open.
 */
#include "platform/Registry.h"

#include <gtest/gtest.h>

using namespace qv::platform;

TEST(NoRegistry, IsTheDefaultAndEveryOpenFails) {
    RegistryBackend& reg = GetRegistry();
    RegKey k = 0;
    for (RegKey root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG}) {
        EXPECT_NE(reg.OpenKey(root, "", KEY_READ, k), kRegOk);
        EXPECT_NE(reg.OpenKey(root, "Software", KEY_WRITE, k), kRegOk);
        EXPECT_NE(reg.CreateKey(root, "Software\\X", KEY_ALL_ACCESS, k), kRegOk);
        EXPECT_NE(reg.ConnectRegistry("", root, k), kRegOk);
    }
    std::string s;
    EXPECT_FALSE(RegReadString(HKEY_CURRENT_USER, "Software", "x", s));
    uint32_t type;
    // The predefined roots serve as handles without being opened, so value calls can be tried on
    // them even though no key could be opened.
    EXPECT_NE(reg.QueryValue(HKEY_CURRENT_USER, "x", type, s), kRegOk);
    EXPECT_NE(reg.SetValue(HKEY_CURRENT_USER, "x", REG_SZ, RegStringData("v")), kRegOk);
}

class MemoryRegistryTest : public ::testing::Test {
protected:
    MemoryRegistry reg;
    // Declared after `reg` so that it is destroyed first: the store is taken out of use before it
    // goes away.
    ScopedRegistry installed{&reg};

    // The caller owns the returned handle and must close it; `access` sets the rights of that
    // handle.
    RegKey Create(RegKey root, const std::string& path, uint32_t access = KEY_ALL_ACCESS) {
        RegKey k = 0;
        EXPECT_EQ(reg.CreateKey(root, path, access, k), kRegOk) << path;
        return k;
    }
    std::vector<std::string> SubKeys(RegKey k) {
        std::vector<std::string> names;
        std::string n;
        for (uint32_t i = 0; reg.EnumKey(k, i, n) == kRegOk; ++i) names.push_back(n);
        // The loop stops at any failure, so the same index is asked once more to tell the true end
        // of the list from another error, such as missing rights.
        EXPECT_EQ(reg.EnumKey(k, static_cast<uint32_t>(names.size()), n), kRegNoMoreItems);
        return names;
    }
    std::vector<std::string> ValueNames(RegKey k) {
        std::vector<std::string> names;
        std::string n, d;
        uint32_t t;
        for (uint32_t i = 0; reg.EnumValue(k, i, n, t, d) == kRegOk; ++i) names.push_back(n);
        return names;
    }
};

TEST_F(MemoryRegistryTest, CreatesPathsAndOpensThemIgnoringCase) {
    bool created = false;
    RegKey k = 0;
    // Missing parents are made on the way, and one trailing backslash is accepted.
    ASSERT_EQ(reg.CreateKey(HKEY_CURRENT_USER, "Software\\Zendrow\\Quorvane\\", KEY_ALL_ACCESS, k, &created), kRegOk);
    EXPECT_TRUE(created);
    reg.CloseKey(k);
    // Asking to create a key that exists opens it, and `created` is set back to false. The
    // different case here does not rename anything, as the sub-key check below shows for
    // "Quorvane".
    ASSERT_EQ(reg.CreateKey(HKEY_CURRENT_USER, "SOFTWARE\\zendrow", KEY_READ, k, &created), kRegOk);
    EXPECT_FALSE(created);
    EXPECT_EQ(SubKeys(k), std::vector<std::string>{"Quorvane"});
    reg.CloseKey(k);

    ASSERT_EQ(reg.OpenKey(HKEY_CURRENT_USER, "software\\ZENDROW\\quorvane", KEY_READ, k), kRegOk);
    reg.CloseKey(k);
    EXPECT_EQ(reg.OpenKey(HKEY_LOCAL_MACHINE, "Software", KEY_READ, k), kRegNotFound);  // roots are separate
    EXPECT_EQ(reg.OpenKey(HKEY_CURRENT_USER, "Software\\Missing", KEY_READ, k), kRegNotFound);
    // A leading or doubled backslash is a malformed path, reported differently from a well-formed
    // path to a missing key.
    EXPECT_EQ(reg.OpenKey(HKEY_CURRENT_USER, "\\Software", KEY_READ, k), kRegBadPathName);
    EXPECT_EQ(reg.OpenKey(HKEY_CURRENT_USER, "Software\\\\Zendrow", KEY_READ, k), kRegBadPathName);
    // One character more than the 255 a key name may have.
    EXPECT_EQ(reg.CreateKey(HKEY_CURRENT_USER, std::string(256, 'k'), KEY_ALL_ACCESS, k), kRegInvalidParameter);
    EXPECT_EQ(reg.OpenKey(0x1234, "", KEY_READ, k), kRegInvalidHandle);
    EXPECT_EQ(reg.CloseKey(0x1234), kRegInvalidHandle);
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

TEST_F(MemoryRegistryTest, TypedValuesRoundTrip) {
    RegKey k = Create(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion");
    struct Case {
        const char* name;
        uint32_t type;
        std::string data;
    };
    // The bytes must come back exactly as stored, whatever the type. The blob needs its explicit
    // length because it starts with a zero byte, and the empty name is the key's default value.
    const Case cases[] = {
        {"ProgramFilesDir", REG_SZ, RegStringData("C:\\Program Files")},
        {"Path", REG_EXPAND_SZ, RegStringData("%SystemRoot%\\x")},
        {"List", REG_MULTI_SZ, RegMultiStringData({"one", "", "three"})},
        {"Empty", REG_MULTI_SZ, RegMultiStringData({})},
        {"Count", REG_DWORD, RegDwordData(0x12345678)},
        {"Big", REG_QWORD, RegQwordData(0x0102030405060708ull)},
        {"Blob", REG_BINARY, std::string("\0\x01\xFF", 3)},
        {"", REG_SZ, RegStringData("default value")},
    };
    // Everything is written before anything is read, so a value that overwrote another would be
    // noticed.
    for (const auto& c : cases) ASSERT_EQ(reg.SetValue(k, c.name, c.type, c.data), kRegOk) << c.name;
    for (const auto& c : cases) {
        uint32_t type = 0;
        std::string data;
        ASSERT_EQ(reg.QueryValue(k, c.name, type, data), kRegOk) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(data, c.data) << c.name;
    }
    // An empty list is still two zero bytes.
    EXPECT_EQ(RegMultiStringData({}), std::string("\0\0", 2));
    // Low byte first: 0x12345678 is stored as 78 56 34 12.
    EXPECT_EQ(RegDwordData(0x12345678), "\x78\x56\x34\x12");
    reg.CloseKey(k);

    const char* key = "Software\\Microsoft\\Windows\\CurrentVersion";
    std::string s;
    uint32_t n = 0;
    std::vector<std::string> list;
    // The helpers take a root and a path and match the value name without regard to case.
    EXPECT_TRUE(RegReadString(HKEY_LOCAL_MACHINE, key, "programfilesdir", s));
    EXPECT_EQ(s, "C:\\Program Files");
    EXPECT_TRUE(RegReadString(HKEY_LOCAL_MACHINE, key, "Path", s));
    // The %...% part comes back as stored, not expanded.
    EXPECT_EQ(s, "%SystemRoot%\\x");
    EXPECT_TRUE(RegReadString(HKEY_LOCAL_MACHINE, key, "", s));
    EXPECT_EQ(s, "default value");
    // A value of another type is refused rather than converted; below, the eight-byte number is
    // likewise not cut down to four.
    EXPECT_FALSE(RegReadString(HKEY_LOCAL_MACHINE, key, "Count", s));
    EXPECT_TRUE(RegReadDword(HKEY_LOCAL_MACHINE, key, "Count", n));
    EXPECT_EQ(n, 0x12345678u);
    EXPECT_FALSE(RegReadDword(HKEY_LOCAL_MACHINE, key, "ProgramFilesDir", n));
    EXPECT_FALSE(RegReadDword(HKEY_LOCAL_MACHINE, key, "Big", n));
    EXPECT_TRUE(RegReadMultiString(HKEY_LOCAL_MACHINE, key, "Empty", list));
    EXPECT_TRUE(list.empty());
    // An empty string inside a list ends it, as the list layout has it.
    EXPECT_TRUE(RegReadMultiString(HKEY_LOCAL_MACHINE, key, "List", list));
    EXPECT_EQ(list, std::vector<std::string>{"one"});
    EXPECT_FALSE(RegReadString(HKEY_LOCAL_MACHINE, key, "Missing", s));
    // `k` was closed above, so a count of zero also shows that the helpers closed what they
    // opened.
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

TEST_F(MemoryRegistryTest, EnumeratesInADefinedOrder) {
    RegKey k = Create(HKEY_CURRENT_USER, "Order");
    for (const char* n : {"b", "A", "c", "B2", "_x", "a1"}) reg.CloseKey(Create(k, n));
    // Case is ignored and "b" comes before "B2" as its prefix. The underscore comes last, as it
    // does when upper-cased names are compared: 'Z' is 0x5A and '_' is 0x5F.
    EXPECT_EQ(SubKeys(k), (std::vector<std::string>{"A", "a1", "b", "B2", "c", "_x"}));

    for (const char* n : {"zeta", "Alpha", "mid"}) reg.SetValue(k, n, REG_DWORD, RegDwordData(1));
    reg.SetValue(k, "ALPHA", REG_SZ, RegStringData("again"));  // keeps its place and name
    // Values keep the order in which they were first set, unlike sub-keys, which are sorted.
    EXPECT_EQ(ValueNames(k), (std::vector<std::string>{"zeta", "Alpha", "mid"}));

    RegKeyInfo info;
    ASSERT_EQ(reg.QueryInfoKey(k, info), kRegOk);
    EXPECT_EQ(info.subKeys, 6u);
    EXPECT_EQ(info.maxSubKeyLen, 2u);
    EXPECT_EQ(info.values, 3u);
    EXPECT_EQ(info.maxValueNameLen, 5u);
    // The longest data is "again": five characters and the closing zero make 6 bytes, against 4
    // for a number.
    EXPECT_EQ(info.maxValueLen, 6u);
    uint32_t type;
    std::string data, name;
    EXPECT_EQ(reg.EnumValue(k, 3, name, type, data), kRegNoMoreItems);
    reg.CloseKey(k);
}

TEST_F(MemoryRegistryTest, DeletesValuesKeysAndTrees) {
    RegKey k = Create(HKEY_CURRENT_USER, "Tree\\A\\B\\C");
    reg.SetValue(k, "v", REG_SZ, RegStringData("x"));
    RegKey a = 0;
    ASSERT_EQ(reg.OpenKey(HKEY_CURRENT_USER, "Tree\\A", KEY_ALL_ACCESS, a), kRegOk);

    EXPECT_EQ(reg.DeleteValue(k, "V"), kRegOk);
    EXPECT_EQ(reg.DeleteValue(k, "v"), kRegNotFound);
    EXPECT_EQ(reg.DeleteKey(HKEY_CURRENT_USER, "Tree\\A"), kRegAccessDenied);  // has sub-keys
    EXPECT_EQ(reg.DeleteKey(HKEY_CURRENT_USER, "Tree\\Missing"), kRegNotFound);
    EXPECT_EQ(reg.DeleteKey(HKEY_CURRENT_USER, ""), kRegAccessDenied);  // a root
    // The path is relative to the handle `a`. The key goes although `k` is still open on it, and
    // `k` then reports a deleted key rather than a bad handle.
    EXPECT_EQ(reg.DeleteKey(a, "B\\C"), kRegOk);
    EXPECT_EQ(reg.SetValue(k, "v", REG_SZ, RegStringData("x")), kRegKeyDeleted);
    RegKey again = 0;
    EXPECT_EQ(reg.OpenKey(HKEY_CURRENT_USER, "Tree\\A\\B\\C", KEY_READ, again), kRegNotFound);

    // B survived the deletion of C, so this makes C anew with D below it; the old handle `k` is
    // not used for it.
    reg.CloseKey(Create(a, "B\\C\\D"));
    reg.CloseKey(Create(a, "E"));
    reg.SetValue(a, "keep", REG_SZ, RegStringData("y"));
    EXPECT_EQ(reg.DeleteTree(HKEY_CURRENT_USER, "Tree\\A\\B"), kRegOk);
    EXPECT_EQ(SubKeys(a), std::vector<std::string>{"E"});
    // With an empty path the sub-keys and values go but the key stays, so `a` can still be listed.
    // With a path, as in the next call, the named key goes too.
    EXPECT_EQ(reg.DeleteTree(a, ""), kRegOk);  // everything below, not the key
    EXPECT_TRUE(SubKeys(a).empty());
    EXPECT_TRUE(ValueNames(a).empty());
    EXPECT_EQ(reg.DeleteTree(HKEY_CURRENT_USER, "Tree"), kRegOk);
    RegKeyInfo info;
    EXPECT_EQ(reg.QueryInfoKey(a, info), kRegKeyDeleted);
    EXPECT_EQ(reg.DeleteTree(HKEY_CURRENT_USER, "Tree"), kRegNotFound);
    // Handles to deleted keys still have to be closed, and closing them succeeds.
    EXPECT_EQ(reg.CloseKey(a), kRegOk);
    EXPECT_EQ(reg.CloseKey(k), kRegOk);
}

TEST_F(MemoryRegistryTest, ChecksTheRightsOfHandles) {
    reg.CloseKey(Create(HKEY_CURRENT_USER, "Rights"));
    // Three handles to one key, so each refusal below comes from the handle's rights and not from
    // the key.
    RegKey ro = 0, wo = 0, q = 0;
    ASSERT_EQ(reg.OpenKey(HKEY_CURRENT_USER, "Rights", KEY_READ, ro), kRegOk);
    ASSERT_EQ(reg.OpenKey(HKEY_CURRENT_USER, "Rights", KEY_WRITE, wo), kRegOk);
    ASSERT_EQ(reg.OpenKey(HKEY_CURRENT_USER, "Rights", KEY_QUERY_VALUE, q), kRegOk);
    uint32_t type;
    std::string data;
    RegKey sub;
    EXPECT_EQ(reg.SetValue(ro, "x", REG_SZ, RegStringData("1")), kRegAccessDenied);
    // Creating needs a right on the parent handle, even when the new handle is only meant for
    // reading.
    EXPECT_EQ(reg.CreateKey(ro, "Sub", KEY_READ, sub), kRegAccessDenied);
    EXPECT_EQ(reg.SetValue(wo, "x", REG_SZ, RegStringData("1")), kRegOk);
    // KEY_WRITE does not include reading values.
    EXPECT_EQ(reg.QueryValue(wo, "x", type, data), kRegAccessDenied);
    EXPECT_EQ(reg.DeleteValue(ro, "x"), kRegAccessDenied);
    // What was written through `wo` is visible through `ro`, which was opened earlier: both refer
    // to the same key.
    EXPECT_EQ(reg.QueryValue(ro, "x", type, data), kRegOk);
    // The right to query values does not cover listing sub-keys.
    EXPECT_EQ(reg.EnumKey(q, 0, data), kRegAccessDenied);
    for (RegKey k : {ro, wo, q}) reg.CloseKey(k);
}

TEST_F(MemoryRegistryTest, AReadOnlyRootRefusesEveryWrite) {
    // Made before the root is locked, since afterwards it could not be.
    reg.CloseKey(Create(HKEY_CLASSES_ROOT, ".qv2"));
    reg.SetRootReadOnly(HKEY_CLASSES_ROOT, true);
    RegKey k = 0;
    EXPECT_EQ(reg.OpenKey(HKEY_CLASSES_ROOT, "", KEY_WRITE, k), kRegAccessDenied);
    EXPECT_EQ(reg.OpenKey(HKEY_CLASSES_ROOT, ".qv2", KEY_SET_VALUE, k), kRegAccessDenied);
    // Refused although only KEY_READ is asked for, because making the key is itself a write.
    EXPECT_EQ(reg.CreateKey(HKEY_CLASSES_ROOT, ".qv3", KEY_READ, k), kRegAccessDenied);
    EXPECT_EQ(reg.SetValue(HKEY_CLASSES_ROOT, "", REG_SZ, RegStringData("x")), kRegAccessDenied);
    EXPECT_EQ(reg.DeleteTree(HKEY_CLASSES_ROOT, ".qv2"), kRegAccessDenied);
    // Reading still works, and the key is there: the refused DeleteTree removed nothing.
    ASSERT_EQ(reg.OpenKey(HKEY_CLASSES_ROOT, ".qv2", KEY_READ, k), kRegOk);
    reg.CloseKey(k);
    EXPECT_EQ(reg.OpenKey(HKEY_CURRENT_USER, "", KEY_WRITE, k), kRegOk);  // other roots stay writable
    reg.CloseKey(k);
    reg.SetRootReadOnly(HKEY_CLASSES_ROOT, false);
    EXPECT_EQ(reg.OpenKey(HKEY_CLASSES_ROOT, "", KEY_WRITE, k), kRegOk);
    reg.CloseKey(k);
}

TEST_F(MemoryRegistryTest, ConnectsOnlyToThisMachine) {
    RegKey k = Create(HKEY_LOCAL_MACHINE, "Software");
    reg.SetValue(k, "v", REG_DWORD, RegDwordData(7));
    reg.CloseKey(k);
    RegKey remote = 0;
    // An empty machine name means this one. The handle leads to the same store, so the value set
    // above is found through it, and it counts as open until it is closed.
    ASSERT_EQ(reg.ConnectRegistry("", HKEY_LOCAL_MACHINE, remote), kRegOk);
    RegKey sub = 0;
    ASSERT_EQ(reg.OpenKey(remote, "software", KEY_READ, sub), kRegOk);
    uint32_t type;
    std::string data;
    EXPECT_EQ(reg.QueryValue(sub, "v", type, data), kRegOk);
    EXPECT_EQ(data, RegDwordData(7));
    reg.CloseKey(sub);
    reg.CloseKey(remote);
    EXPECT_EQ(reg.ConnectRegistry("\\\\buildserver", HKEY_LOCAL_MACHINE, remote), kRegBadNetPath);
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
}
