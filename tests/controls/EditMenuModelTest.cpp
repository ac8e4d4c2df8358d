/*
 * Checks the menus, shortcuts, undo record and remembered folder of text controls. A menu is built
 * from an EditMenuState, and Describe flattens it into one string so that a whole menu can be
 * compared at once. The undo test drives one record through a fixed sequence in which each step
 * relies on the state left by the last.
 */
#include "controls/EditMenuModel.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "text=on" per item, "-" for a separator, "Insert[...]" for the popup.
std::string Describe(const std::vector<EditMenuItem>& menu) {
    std::string out;
    for (const auto& i : menu) {
        if (!out.empty()) out += " | ";
        if (i.IsSeparator()) { out += "-"; continue; }
        if (i.id == 0) {
            std::vector<std::string> sub;
            // The popup is described by the same function; its own enabled flag does not appear in
            // the result.
            out += i.text + "[" + Describe(i.popup) + "]";
            continue;
        }
        // The shortcut behind the tab is cut off; a text without a tab is kept whole, as find then
        // returns npos.
        out += i.text.substr(0, i.text.find('\t')) + (i.enabled ? "=on" : "=off");
    }
    return out;
}

// Fills in just the length and the selection. The flags keep their defaults, which allow the four
// inserts and spell checking, so the tests switch off what they don't want.
EditMenuState State(const char* text, int64_t start, int64_t end) {
    EditMenuState s;
    s.length = static_cast<int64_t>(std::string(text).size());
    s.selStart = start;
    s.selEnd = end;
    return s;
}

TEST(EditMenuModel, ContextMenuItemsAndStates) {
    EditMenuState empty = State("", 0, 0);
    // Undo and clipboard text are available here on purpose: read-only must switch off Undo, Cut,
    // Paste and Delete all the same, while Copy still follows the selection.
    EditMenuState readOnly = State("hello", 1, 3);
    readOnly.readOnly = true;
    readOnly.canUndo = readOnly.clipboardHasText = true;
    // The selection 0 to 5 covers the whole text, so Select All has nothing left to do and is off.
    EditMenuState onlyRef = State("hello", 0, 5);
    onlyRef.variable = onlyRef.filePath = onlyRef.folderPath = false;
    onlyRef.canUndo = onlyRef.clipboardHasText = true;
    // With no insert allowed and no spell checking, the popup, the spelling item and the separator
    // before them all disappear.
    EditMenuState noInserts = State("hello", 2, 2);
    noInserts.variable = noInserts.filePath = noInserts.folderPath = noInserts.fileReference = false;
    noInserts.spellChecking = false;
    const std::string inserts = "Insert[Variable...=on | File Path...=on | Folder Path...=on | File Reference...=on]";
    struct { EditMenuState state; std::string want; } cases[] = {
        {empty, "&Undo=off | - | Cu&t=off | &Copy=off | &Paste=off | &Delete=off | - | Select &All=off | - | " +
                    inserts + " | Check &Spelling...=on"},
        {readOnly, "&Undo=off | - | Cu&t=off | &Copy=on | &Paste=off | &Delete=off | - | Select &All=on | - | " +
                       inserts + " | Check &Spelling...=on"},
        {onlyRef, "&Undo=on | - | Cu&t=on | &Copy=on | &Paste=on | &Delete=on | - | Select &All=off | - | "
                  "Insert[File Reference...=on] | Check &Spelling...=on"},
        {noInserts, "&Undo=off | - | Cu&t=off | &Copy=off | &Paste=off | &Delete=off | - | Select &All=on"},
    };
    for (const auto& c : cases) EXPECT_EQ(Describe(BuildEditContextMenu(c.state)), c.want);
    const auto menu = BuildEditContextMenu(empty);
    // Index 9 counts the separators: Undo 0, Cut 2 to Delete 5, Select All 7, Insert 9. The full
    // text is compared because Describe drops the shortcut.
    EXPECT_EQ(menu[9].popup[1].text, "File Path...\tCtrl+F");
    EXPECT_EQ(menu[9].popup[1].id, kEditInsertFilePath);
}

TEST(EditMenuModel, PlainEditMenu) {
    EditMenuState readOnly = State("hello", 1, 3);
    readOnly.readOnly = true;
    readOnly.canUndo = readOnly.clipboardHasText = true;
    // Unlike the context menu, this one keeps Undo on for a read-only control, and Clear Text is
    // on even with no text.
    struct { EditMenuState state; std::string want; } cases[] = {
        {State("", 0, 0), "Undo=off | - | Cut=off | Copy=off | Paste=off | Delete=off | - | Select All=off | "
                          "Clear Text=on"},
        {readOnly, "Undo=on | - | Cut=off | Copy=on | Paste=off | Delete=off | - | Select All=on | Clear Text=on"},
    };
    for (const auto& c : cases) EXPECT_EQ(Describe(BuildGlx50EditMenu(c.state)), c.want);
}

TEST(EditMenuModel, Shortcuts) {
    EditMenuState on;
    EditMenuState off;
    off.variable = off.filePath = off.folderPath = off.fileReference = false;
    off.readOnly = true;  // read-only keeps the insert shortcuts
    // The first result is for the state with the inserts allowed, the second for the one without.
    // In a grid the file path moves from F to I, R does nothing, and Copy, Paste and Cut are
    // answered, where 'C' outside a grid gives 0.
    struct { char key; bool grid; int withFlags, withoutFlags; } cases[] = {
        {'A', false, kEditSelectAll, kEditSelectAll},
        {'B', false, kEditInsertVariable, 0},
        {'D', false, kEditInsertFolderPath, 0},
        {'F', false, kEditInsertFilePath, 0},
        {'R', false, kEditInsertFileReference, 0},
        {'I', false, 0, 0},
        {'C', false, 0, 0},
        {'C', true, kEditCopy, kEditCopy},
        {'A', true, kEditSelectAll, kEditSelectAll},
        {'B', true, kEditInsertVariable, 0},
        {'D', true, kEditInsertFolderPath, 0},
        {'I', true, kEditInsertFilePath, 0},
        {'F', true, 0, 0},
        {'R', true, 0, 0},
        {'V', true, kEditPaste, kEditPaste},
        {'X', true, kEditCut, kEditCut},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EditShortcutCommand(c.key, on, c.grid), c.withFlags) << c.key << c.grid;
        EXPECT_EQ(EditShortcutCommand(c.key, off, c.grid), c.withoutFlags) << c.key << c.grid;
    }
    EXPECT_EQ(EditShortcutCommand('A', on, true, true), 0);
    EXPECT_EQ(EditShortcutCommand('a', on, false), kEditSelectAll);
}

TEST(EditMenuModel, OneLevelUndo) {
    CEditUndoRecord u;
    std::string text = "ab";
    int64_t s = 2, e = 2;
    EXPECT_FALSE(u.CanUndo());
    EXPECT_FALSE(u.Undo(text, s, e));
    // A typed run keeps the state before its first key.
    u.BeforeChange(CEditUndoRecord::Change::Typing, "ab", 2, 2);
    // This call belongs to the run begun with "ab", so its "abc" is not recorded.
    u.BeforeChange(CEditUndoRecord::Change::Typing, "abc", 3, 3);
    text = "abcd";
    s = e = 4;
    ASSERT_TRUE(u.Undo(text, s, e));
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(s, 2);
    // Undo exchanges the given text and selection with the recorded ones, so text, s and e must
    // hold the current state on each call.
    ASSERT_TRUE(u.Undo(text, s, e));  // undo again redoes
    EXPECT_EQ(text, "abcd");
    EXPECT_EQ(e, 4);

    // A paste ends the run; keys after a caret move start a new one.
    u.BeforeChange(CEditUndoRecord::Change::Typing, "abcd", 4, 4);
    u.BeforeChange(CEditUndoRecord::Change::Paste, "abcdx", 0, 5);
    text = "P";
    s = e = 1;
    ASSERT_TRUE(u.Undo(text, s, e));
    EXPECT_EQ(text, "abcdx");
    EXPECT_EQ(std::make_pair(s, e), std::make_pair(int64_t{0}, int64_t{5}));
    u.BeforeChange(CEditUndoRecord::Change::Typing, "abcdx", 5, 5);
    // Without this the next key would count as part of the run, and Undo would bring back "abcdx"
    // instead of "abcdxy".
    u.EndTypingRun();
    u.BeforeChange(CEditUndoRecord::Change::Typing, "abcdxy", 0, 0);
    text = "zabcdxy";
    ASSERT_TRUE(u.Undo(text, s, e));
    EXPECT_EQ(text, "abcdxy");
    u.Clear();
    EXPECT_FALSE(u.CanUndo());
}

TEST(EditMenuModel, RememberedBrowseFolder) {
    qvtest::TempDir dir;
    // The settings are looked up below the temporary folder, so the test starts with nothing
    // remembered and leaves the user's own settings alone.
    qvtest::ScopedEnv config("XDG_CONFIG_HOME", dir.hostPath("config").c_str());
    qvtest::WriteHostFile(dir.hostPath("config/Zendrow/Quorvane/3.0/AppData.ini"), "");
    EXPECT_EQ(GetLastBrowseFolder(), "");
    RememberBrowseFolderOfFile("C:\\Temp\\a.txt", false);
    EXPECT_EQ(GetLastBrowseFolder(), "C:\\Temp");
    // A name without a folder clears the remembered one rather than keeping "C:\Temp".
    RememberBrowseFolderOfFile("noslash.txt", false);
    EXPECT_EQ(GetLastBrowseFolder(), "");
    qvtest::WriteHostFile(dir.hostPath("files/it's.txt"), "x");
    RememberBrowseFolderOfFile(dir.winPath("files\\it's.txt"), true);
    // With true as the second argument the folder keeps its trailing "\"; the call with false
    // above returned it without one.
    EXPECT_EQ(GetLastBrowseFolder(), dir.winPath("files") + "\\");
}

} // namespace
