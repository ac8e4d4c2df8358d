/*
 * Drives the registry key tree against an in-memory registry and compares node lists written as
 * short strings. AddRoots puts up the five roots, with a placeholder child under a root that has
 * sub keys. Expand swaps the placeholder for the real keys, which get placeholders of their own
 * where something lies below them. Refresh gives a childless node its placeholder later on. Four
 * of the tree tests also check that no key handle is left open.
 */
#include "scripting/RegistryKeyTree.h"

#include "platform/Registry.h"

#include <gtest/gtest.h>

namespace pf = qv::platform;

namespace {

class RegistryKeyTreeTest : public testing::Test {
protected:
    // The path with Deep also creates SOFTWARE and Alpha on its way. SOFTWARE ends up with three
    // sub keys and SYSTEM with none, the two situations the tests need.
    RegistryKeyTreeTest() : scoped(&reg) {
        for (const char* path : {"SOFTWARE\\Alpha\\Deep", "SOFTWARE\\Beta", "SOFTWARE\\gamma\\One", "SYSTEM"})
            Create(pf::HKEY_LOCAL_MACHINE, path);
        Create(pf::HKEY_CURRENT_USER, "Console");
        tree.onCloseError = [this] { ++closeErrors; };
    }
    // A separate void function because ASSERT_EQ cannot be used in a constructor. A failure only
    // leaves this function, not the calling test. The handle is closed at once so that
    // OpenHandleCount later counts the tree's handles alone.
    void Create(pf::RegKey root, const std::string& path) {
        pf::RegKey key = 0;
        ASSERT_EQ(reg.CreateKey(root, path, pf::KEY_ALL_ACCESS, key), pf::kRegOk);
        reg.CloseKey(key);
    }
    // The index follows the order of AddRoots: 2 is HKEY_CURRENT_USER and 3 is HKEY_LOCAL_MACHINE.
    RegistryKeyNode& Root(int index) { return *tree.Roots()[static_cast<size_t>(index)]; }
    // Writes the direct children in order, separated by bars. A star marks a placeholder and a
    // plus a child that has children itself, so "SOFTWARE+|SYSTEM" is two real keys of which only
    // the first can be opened.
    static std::string Children(const RegistryKeyNode& node) {
        std::string s;
        for (const auto& c : node.Children)
            s += (s.empty() ? "" : "|") + c->Text + (c->Placeholder ? "*" : "") + (c->Children.empty() ? "" : "+");
        return s;
    }

    // The order of these members matters: the registry exists before scoped takes its address, and
    // the tree is destroyed before either of them.
    pf::MemoryRegistry reg;
    pf::ScopedRegistry scoped;
    RegistryKeyTree tree;
    int closeErrors = 0;
};

// Root names must match in full and in case, so "hkey_users" and "HKEY_LOCAL" are refused. A
// trailing backslash is dropped from the key path.
TEST(RegistryItemPathTest, SplitsIntoRootAndKeyPath) {
    struct Case {
        const char* path;
        bool ok;
        int root;
        const char* key;
    } cases[] = {
        {"HKEY_CLASSES_ROOT", true, 0, ""},
        {"HKEY_CURRENT_CONFIG\\System", true, 1, "System"},
        {"HKEY_CURRENT_USER\\Software\\Vendor", true, 2, "Software\\Vendor"},
        {"HKEY_LOCAL_MACHINE\\SOFTWARE\\", true, 3, "SOFTWARE"},
        {"HKEY_USERS", true, 4, ""},
        {"hkey_users", false, 0, ""},
        {"HKEY_LOCAL", false, 0, ""},
        {"", false, 0, ""},
    };
    for (const Case& c : cases) {
        // Both outputs start with values no good case expects, so one left unset would show. After
        // a refusal they are not looked at.
        int32_t root = -1;
        std::string key = "untouched";
        EXPECT_EQ(SplitRegistryItemPath(c.path, root, key), c.ok) << c.path;
        if (!c.ok) continue;
        EXPECT_EQ(root, c.root) << c.path;
        EXPECT_EQ(key, c.key) << c.path;
    }
}

// A root's placeholder bears the name of its first sub key. HKEY_LOCAL_MACHINE has SOFTWARE and
// SYSTEM, yet only "SOFTWARE*" appears until it is expanded.
TEST_F(RegistryKeyTreeTest, RootsCarryPlaceholdersOfTheirFirstSubKey) {
    tree.AddRoots();
    ASSERT_EQ(tree.Roots().size(), 5u);
    const char* texts[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                           "HKEY_USERS"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Root(i).Text, texts[i]);
    EXPECT_EQ(Children(Root(0)), "");
    EXPECT_EQ(Children(Root(2)), "Console*");
    EXPECT_EQ(Children(Root(3)), "SOFTWARE*");
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

TEST_F(RegistryKeyTreeTest, ExpandingFillsOnceWithExpandButtonsWhereKeysHaveSubKeys) {
    tree.AddRoots();
    ASSERT_TRUE(tree.Expand(Root(3)));
    EXPECT_EQ(Children(Root(3)), "SOFTWARE+|SYSTEM");
    // Taken only after the expansion, since the child that stood here before was the placeholder.
    RegistryKeyNode& software = *Root(3).Children[0];
    EXPECT_EQ(software.ItemPath(), "HKEY_LOCAL_MACHINE\\SOFTWARE");
    ASSERT_TRUE(tree.Expand(software));
    EXPECT_EQ(Children(software), "Alpha+|Beta|gamma+");
    // Below the roots an expansion uses the fixed text TEMP for placeholders, not a real key name.
    EXPECT_EQ(software.Children[0]->Children[0]->Text, "TEMP");
    EXPECT_EQ(software.Children[2]->ItemPath(), "HKEY_LOCAL_MACHINE\\SOFTWARE\\gamma");

    // A second expansion reads nothing, even after the registry changed.
    Create(pf::HKEY_LOCAL_MACHINE, "SOFTWARE\\Delta");
    EXPECT_FALSE(tree.Expand(software));
    EXPECT_EQ(Children(software), "Alpha+|Beta|gamma+");
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
    EXPECT_EQ(closeErrors, 0);
}

TEST_F(RegistryKeyTreeTest, ACancelledExpansionKeepsWhatItReadAndIsNotRefilled) {
    tree.AddRoots();
    tree.Expand(Root(3));
    RegistryKeyNode& software = *Root(3).Children[0];
    int asked = 0;
    // The callback is asked before each key: the first two answers let Alpha and Beta in, the
    // third stops before gamma. The expansion still counts as done.
    ASSERT_TRUE(tree.Expand(software, [&asked] { return ++asked > 2; }));
    EXPECT_EQ(Children(software), "Alpha+|Beta");
    // The placeholder is gone and children are present, so the node passes for filled and gamma is
    // not fetched later.
    EXPECT_FALSE(tree.Expand(software));
    EXPECT_EQ(Children(software), "Alpha+|Beta");
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

TEST_F(RegistryKeyTreeTest, VanishedKeysAndKeysThatGainSubKeys) {
    tree.AddRoots();
    tree.Expand(Root(3));
    RegistryKeyNode& system = *Root(3).Children[1];
    EXPECT_EQ(Children(system), "");
    // Sub keys that appear later give the selected key its expand button,
    // and it is read on its next expansion.
    Create(pf::HKEY_LOCAL_MACHINE, "SYSTEM\\Setup");
    // Created after Setup but listed before it, so the order seen is not the order of creation.
    Create(pf::HKEY_LOCAL_MACHINE, "SYSTEM\\Control");
    ASSERT_TRUE(tree.Expand(system));
    EXPECT_EQ(Children(system), "Control|Setup");

    // This node still holds only its placeholder, so the deletion below happens before its sub
    // keys were ever read.
    RegistryKeyNode& software = *Root(3).Children[0];
    ASSERT_EQ(reg.DeleteTree(pf::HKEY_LOCAL_MACHINE, "SOFTWARE"), pf::kRegOk);
    EXPECT_TRUE(tree.Expand(software));  // the placeholder goes, nothing is read
    EXPECT_EQ(Children(software), "");
    EXPECT_FALSE(tree.Refresh(software));
    EXPECT_EQ(reg.OpenHandleCount(), 0u);
}

TEST_F(RegistryKeyTreeTest, RefreshGivesAChildlessKeyItsPlaceholder) {
    tree.AddRoots();
    tree.Expand(Root(3));
    RegistryKeyNode& system = *Root(3).Children[1];
    tree.Expand(system);  // nothing below it yet
    Create(pf::HKEY_LOCAL_MACHINE, "SYSTEM\\Setup");
    // As with the roots, the placeholder takes the first sub key's name. "Setup*" and "Setup" look
    // alike in the tree, but only the expansion puts the real key there.
    ASSERT_TRUE(tree.Refresh(system));
    EXPECT_EQ(Children(system), "Setup*");
    ASSERT_TRUE(tree.Expand(system));
    EXPECT_EQ(Children(system), "Setup");
    EXPECT_FALSE(tree.Refresh(Root(3)));  // has children already
}

} // namespace
