#pragma once
// Keyboard shortcuts of the main window's commands without windows: their
// text form ("Ctrl+Shift+F7"), the categories the Customize dialog offers
// (one per menu of the main menu), the table of shortcuts with its
// defaults, and how it is kept in the settings store (section "Accel").

#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum : uint8_t { kShortcutCtrl = 1, kShortcutAlt = 2, kShortcutShift = 4 };

struct Shortcut {
    uint8_t modifiers = 0;
    std::string key;  // one of ShortcutKeyNames()
    bool operator==(const Shortcut&) const = default;
};

// The keys a shortcut can use, in their written form: A-Z, 0-9, F1-F12 and
// the named keys (Insert, Delete, Home, End, PageUp, PageDown, Left, Right,
// Up, Down, Space, Backspace).
const std::vector<std::string>& ShortcutKeyNames();
// Whether a command may get the shortcut: a known key, and a letter, digit,
// Space or Backspace only with Ctrl or Alt (alone they are typing).
bool IsAssignableShortcut(const Shortcut& shortcut);
// "Ctrl+Alt+Shift+Key" with the modifiers present, in that order.
std::string FormatShortcut(const Shortcut& shortcut);
// The text form back, modifiers in any order, letter case and blanks
// around the parts ignored; false for anything not assignable.
bool ParseShortcut(const std::string& text, Shortcut& shortcut);

struct ShortcutCommand {
    int32_t id;
    std::string name;  // the menu text without '&', "..." and its tab
};
struct ShortcutCategory {
    std::string name;  // the menu's name without '&'
    std::vector<ShortcutCommand> commands;
};
// One category per menu of the main menu, in its order, with the commands
// of the menu and its popups in menu order; separators and the recent-file
// list left out.
const std::vector<ShortcutCategory>& GetShortcutCategories();
// The name of a command of a category; empty for another id.
std::string ShortcutCommandName(int32_t id);

class CShortcutMap {
public:
    // Ctrl+N New, Ctrl+O Open, Ctrl+S Save, Ctrl+Z Undo, Ctrl+Y Redo, F1
    // Help, F5 Refresh, F7 Build.
    static CShortcutMap Defaults();

    std::vector<Shortcut> KeysOf(int32_t id) const;
    // The command holding the shortcut, or 0.
    int32_t CommandOf(const Shortcut& shortcut) const;
    // Gives the shortcut to the command, taking it from the command that
    // had it: that command, or 0. Nothing changes (and -1 comes back) for
    // a shortcut that is not assignable or a command of no category.
    int32_t Assign(int32_t id, const Shortcut& shortcut);
    bool Remove(int32_t id, const Shortcut& shortcut);
    void Reset() { *this = Defaults(); }
    // Every shortcut with its command, by command id.
    std::vector<std::pair<Shortcut, int32_t>> Entries() const;

    // Reads the store over the defaults: a command's value ("Ctrl+N,
    // Ctrl+Shift+N", empty for none) replaces its default keys; a value
    // with a part that does not parse is ignored whole.
    void Load();
    // Writes the commands whose keys differ from the defaults and removes
    // the others' values.
    bool Save() const;

    bool operator==(const CShortcutMap&) const = default;

private:
    std::map<int32_t, std::vector<Shortcut>> m_keys;
};
