// Keyboard shortcuts: their text form, the categories of the main menu,
// assigning with conflicts, and keeping them in the settings store.
#include "document/DocumentTestSupport.h"

#include "core/SettingsStore.h"
#include "shell/AppSettings.h"
#include "shell/CommandTable.h"
#include "shell/Shortcuts.h"

#include <gtest/gtest.h>

using doctest::DocumentFolders;

namespace {

TEST(ShortcutsTest, ParseAndFormat) {
    // A text as typed, whether it is a shortcut, and its normal form. Formatting puts the
    // modifiers in the order Ctrl, Alt, Shift and restores the spelling of the key, so "shift +
    // ctrl + f7" becomes "Ctrl+Shift+F7".
    struct Case {
        const char* text;
        bool ok;
        const char* formatted;
    };
    const Case cases[] = {
        {"Ctrl+N", true, "Ctrl+N"},
        {"shift + ctrl + f7", true, "Ctrl+Shift+F7"},
        {"Alt+Shift+Ctrl+pageup", true, "Ctrl+Alt+Shift+PageUp"},
        {"F12", true, "F12"},
        {"Delete", true, "Delete"},
        {"Ctrl+Space", true, "Ctrl+Space"},
        {"Alt+0", true, "Alt+0"},
        // A typing key alone, or with Shift only, stays typing.
        {"A", false, ""},
        {"Shift+A", false, ""},
        {"Space", false, ""},
        {"Ctrl+Ctrl+N", false, ""},
        {"Ctrl+", false, ""},
        {"Ctrl+F13", false, ""},
        {"Meta+N", false, ""},
        {"Ctrl+N+O", false, ""},
        {"", false, ""},
        {"Ctrl+Tab", false, ""},
    };
    for (const Case& c : cases) {
        // The key starts with a valid value that no case parses to. If a refused text changed even
        // a part of it, the comparison with Alt+Home below would fail.
        Shortcut key{kShortcutAlt, "Home"};
        EXPECT_EQ(ParseShortcut(c.text, key), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(FormatShortcut(key), c.formatted) << c.text;
        else EXPECT_EQ(key, (Shortcut{kShortcutAlt, "Home"})) << c.text;
    }
    // Each key name on offer must be readable again in exactly its own spelling. The modifiers are
    // needed because a typing key such as A is refused alone.
    for (const std::string& name : ShortcutKeyNames()) {
        Shortcut key;
        ASSERT_TRUE(ParseShortcut("Ctrl+Alt+" + name, key)) << name;
        EXPECT_EQ(key.key, name);
    }
}

TEST(ShortcutsTest, CategoriesFollowTheMainMenu) {
    const auto& categories = GetShortcutCategories();
    std::vector<std::string> names;
    for (const ShortcutCategory& c : categories) names.push_back(c.name);
    // The order matters below, where the menus are addressed by index: 0 is File and 5 is View.
    EXPECT_EQ(names, (std::vector<std::string>{"File", "Edit", "Versions", "Project", "Publish", "View", "Tools",
                                               "Help"}));
    // Stops the test here if the File menu is too short, since its first entries are then read by
    // index.
    ASSERT_GE(categories[0].commands.size(), 5u);
    EXPECT_EQ(categories[0].commands[0].id, cmd::FileNew);
    EXPECT_EQ(categories[0].commands[0].name, "New Project");
    EXPECT_EQ(categories[0].commands[1].name, "Open");
    for (const ShortcutCategory& c : categories)
        for (const ShortcutCommand& command : c.commands) {
            EXPECT_NE(command.id, cmd::RecentFirst) << c.name;
            EXPECT_NE(command.id, 0) << c.name;
            EXPECT_FALSE(command.name.empty()) << command.id;
            // The ampersand marks the access key in a menu text and must not show up in the name
            // of a command.
            EXPECT_EQ(command.name.find('&'), std::string::npos) << command.name;
        }
    // Popups give their commands to their menu.
    EXPECT_EQ(ShortcutCommandName(cmd::ToggleOutput), "Output");
    bool inView = false;
    for (const ShortcutCommand& command : categories[5].commands) inView |= command.id == cmd::ToggleOutput;
    EXPECT_TRUE(inView);
    EXPECT_EQ(ShortcutCommandName(cmd::Build), "Build");
    EXPECT_EQ(ShortcutCommandName(12345), "");
}

TEST(ShortcutsTest, AssignTakesTheKeyFromItsHolder) {
    CShortcutMap map = CShortcutMap::Defaults();
    const Shortcut ctrlN{kShortcutCtrl, "N"};
    const Shortcut f9{0, "F9"};
    EXPECT_EQ(map.CommandOf(ctrlN), cmd::FileNew);
    EXPECT_EQ(map.CommandOf(f9), 0);

    // Assign returns 0 if no other command lost the key, the id of the command that did, or -1 if
    // it refused and changed nothing.
    EXPECT_EQ(map.Assign(cmd::Build, f9), 0);
    // A new key is added behind those the command has, so F7 stays first.
    EXPECT_EQ(map.KeysOf(cmd::Build), (std::vector<Shortcut>{{0, "F7"}, f9}));
    EXPECT_EQ(map.Assign(cmd::Build, f9), 0);  // held already: once
    EXPECT_EQ(map.KeysOf(cmd::Build).size(), 2u);

    // A key belongs to one command at a time: Ctrl+N moves to Output, and New Project is left with
    // no key at all.
    EXPECT_EQ(map.Assign(cmd::ToggleOutput, ctrlN), cmd::FileNew);
    EXPECT_TRUE(map.KeysOf(cmd::FileNew).empty());
    EXPECT_EQ(map.CommandOf(ctrlN), cmd::ToggleOutput);

    // Not assignable, or no command of the menus: nothing changes.
    const CShortcutMap before = map;
    // Q without Ctrl or Alt is a typing key. The next line has a usable key but an unknown
    // command, and both are refused alike.
    EXPECT_EQ(map.Assign(cmd::Build, Shortcut{0, "Q"}), -1);
    EXPECT_EQ(map.Assign(12345, Shortcut{kShortcutCtrl, "Q"}), -1);
    EXPECT_FALSE(map.Remove(cmd::Build, Shortcut{kShortcutCtrl, "Q"}));
    EXPECT_EQ(map, before);

    EXPECT_TRUE(map.Remove(cmd::Build, f9));
    EXPECT_EQ(map.CommandOf(f9), 0);
    map.Reset();
    EXPECT_EQ(map, CShortcutMap::Defaults());
    EXPECT_EQ(map.Entries().size(), 8u);
}

TEST(ShortcutsTest, KeptInTheStoreAndDamagedValuesIgnored) {
    DocumentFolders folders(false);
    // Has to be set before the store is prepared, so that the settings are written below the
    // test's temporary folder.
    qvtest::ScopedEnv config("XDG_CONFIG_HOME", folders.tmp.hostPath("appdata").c_str());
    ASSERT_FALSE(PrepareAppSettingsStore().empty());
    CSettingsStore& store = GetSettingsStore();

    CShortcutMap map = CShortcutMap::Defaults();
    map.Assign(cmd::ToggleOutput, Shortcut{kShortcutCtrl | kShortcutShift, "O"});
    map.Assign(cmd::ToggleOutput, Shortcut{kShortcutCtrl, "N"});  // taken from New
    ASSERT_TRUE(map.Save());
    EXPECT_EQ(store.GetProfileString("Accel", std::to_string(cmd::ToggleOutput)), "Ctrl+Shift+O, Ctrl+N");
    // An empty value is not the same as a missing one: it records that New Project has no key. If
    // nothing were stored, loading would give it Ctrl+N again.
    EXPECT_EQ(store.GetProfileString("Accel", std::to_string(cmd::FileNew), "missing"), "");
    // Build still has its default keys, and for such a command Save writes nothing.
    EXPECT_EQ(store.GetProfileString("Accel", std::to_string(cmd::Build), "missing"), "missing");
    CShortcutMap again;
    again.Load();
    EXPECT_EQ(again, map);

    // Back to the defaults: the values go.
    map.Reset();
    ASSERT_TRUE(map.Save());
    EXPECT_EQ(store.GetProfileString("Accel", std::to_string(cmd::ToggleOutput), "missing"), "missing");

    // A damaged value keeps the command's defaults; a stored key wins over
    // another command's default; ids of no menu command are not read.
    store.WriteProfileString("Accel", std::to_string(cmd::Build), "F9, Ctrl+Bogus");
    // The empty parts after the commas count as damage too, so Ctrl+Shift+S is not taken and
    // Ctrl+S stays.
    store.WriteProfileString("Accel", std::to_string(cmd::FileSave), "Ctrl+Shift+S,,");
    // Spaces and small letters are accepted, as in typed shortcuts. This value also claims F1,
    // which is why the help command ends up without a key.
    store.WriteProfileString("Accel", std::to_string(cmd::Refresh), " ctrl+r , F1 ");
    store.WriteProfileString("Accel", "12345", "Ctrl+Q");
    CShortcutMap loaded;
    loaded.Load();
    EXPECT_EQ(loaded.KeysOf(cmd::Build), (std::vector<Shortcut>{{0, "F7"}}));
    EXPECT_EQ(loaded.KeysOf(cmd::FileSave), (std::vector<Shortcut>{{kShortcutCtrl, "S"}}));
    EXPECT_EQ(loaded.KeysOf(cmd::Refresh), (std::vector<Shortcut>{{kShortcutCtrl, "R"}, {0, "F1"}}));
    EXPECT_TRUE(loaded.KeysOf(cmd::HelpContents).empty());
    EXPECT_EQ(loaded.CommandOf(Shortcut{kShortcutCtrl, "Q"}), 0);
}

} // namespace
