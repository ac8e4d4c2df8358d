/*
 * Builds the list of assignable commands from the main menu and keeps a map from command id to its
 * shortcuts, changed by Assign and Remove and moved to and from the settings store as text.
 * GetShortcutCategories is the common ground: Assign refuses ids outside it, and Load and Save
 * walk it to decide which stored values to touch. FormatShortcut writes the text that
 * ParseShortcut reads back, and both rest on the spellings in ShortcutKeyNames. Assign keeps a
 * shortcut with one command at a time, and Remove drops a command's entry with its last key, so
 * whole maps can be compared.
 */
#include "shell/Shortcuts.h"

#include "core/SettingsStore.h"
#include "platform/WinPath.h"
#include "shell/CommandTable.h"

#include <algorithm>
#include <set>

namespace {

const char* const kSection = "Accel";

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Cuts at the tab before anything else, so the key text after it can't hide the trailing periods:
// "Save &As...\tF12" gives "Save As".
std::string MenuName(const std::string& text) {
    std::string out;
    for (char c : text.substr(0, text.find('\t')))
        if (c != '&') out += c;
    while (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

void CollectCommands(const std::vector<MenuItemSpec>& items, std::set<int32_t>& seen,
                     std::vector<ShortcutCommand>& out) {
    for (const MenuItemSpec& item : items) {
        if (!item.items.empty()) {
            // seen is handed down to the popups, so a command repeated inside one menu is listed
            // at its first place only.
            CollectCommands(item.items, seen, out);
        } else if (item.id != 0 && item.id != cmd::RecentFirst && seen.insert(item.id).second) {
            out.push_back({item.id, MenuName(item.text)});
        }
    }
}

bool InAnyCategory(int32_t id) { return !ShortcutCommandName(id).empty(); }

std::string KeyValue(const std::vector<Shortcut>& keys) {
    std::string value;
    for (const Shortcut& key : keys) {
        if (!value.empty()) value += ", ";
        value += FormatShortcut(key);
    }
    return value;
}

} // namespace

const std::vector<std::string>& ShortcutKeyNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (char c = 'A'; c <= 'Z'; ++c) out.emplace_back(1, c);
        for (char c = '0'; c <= '9'; ++c) out.emplace_back(1, c);
        for (int f = 1; f <= 12; ++f) out.push_back("F" + std::to_string(f));
        for (const char* name : {"Insert", "Delete", "Home", "End", "PageUp", "PageDown", "Left", "Right", "Up", "Down",
                                 "Space", "Backspace"})
            out.emplace_back(name);
        return out;
    }();
    return names;
}

bool IsAssignableShortcut(const Shortcut& shortcut) {
    const auto& names = ShortcutKeyNames();
    if (std::find(names.begin(), names.end(), shortcut.key) == names.end()) return false;
    if (shortcut.modifiers & ~(kShortcutCtrl | kShortcutAlt | kShortcutShift)) return false;
    const bool typing = shortcut.key.size() == 1 || shortcut.key == "Space" || shortcut.key == "Backspace";
    // Shift alone doesn't count: Shift+A has modifiers 4, and 4 & 3 is 0, so it is refused, while
    // Shift+F5 passes because F5 isn't a typing key.
    return !typing || (shortcut.modifiers & (kShortcutCtrl | kShortcutAlt)) != 0;
}

std::string FormatShortcut(const Shortcut& shortcut) {
    std::string out;
    if (shortcut.modifiers & kShortcutCtrl) out += "Ctrl+";
    if (shortcut.modifiers & kShortcutAlt) out += "Alt+";
    if (shortcut.modifiers & kShortcutShift) out += "Shift+";
    return out + shortcut.key;
}

// Peels modifiers off the front at each '+' and takes the last part as the key. " shift + ctrl+f7"
// collects 4, then 1, so modifiers become 5 and the key "F7". The caller's shortcut is written
// only on success.
bool ParseShortcut(const std::string& text, Shortcut& shortcut) {
    Shortcut parsed;
    std::string rest = text;
    for (;;) {
        const size_t plus = rest.find('+');
        const std::string part = Trim(rest.substr(0, plus));
        if (plus == std::string::npos) {
            // Stores the listed spelling, not the typed one. No match leaves the key empty, as for
            // "Ctrl+", and IsAssignableShortcut then refuses it.
            for (const std::string& name : ShortcutKeyNames())
                if (qv::platform::EqualsNoCase(name, part)) parsed.key = name;
            break;
        }
        uint8_t flag = 0;
        if (qv::platform::EqualsNoCase(part, "Ctrl")) flag = kShortcutCtrl;
        else if (qv::platform::EqualsNoCase(part, "Alt")) flag = kShortcutAlt;
        else if (qv::platform::EqualsNoCase(part, "Shift")) flag = kShortcutShift;
        if (flag == 0 || (parsed.modifiers & flag)) return false;
        parsed.modifiers |= flag;
        rest = rest.substr(plus + 1);
    }
    if (!IsAssignableShortcut(parsed)) return false;
    shortcut = parsed;
    return true;
}

const std::vector<ShortcutCategory>& GetShortcutCategories() {
    static const std::vector<ShortcutCategory> categories = [] {
        std::vector<ShortcutCategory> out;
        for (const MenuItemSpec& menu : GetMainMenu()) {
            ShortcutCategory category{MenuName(menu.text), {}};
            // A new set for each menu, so a command found in two menus shows in both categories.
            std::set<int32_t> seen;
            CollectCommands(menu.items, seen, category.commands);
            out.push_back(std::move(category));
        }
        return out;
    }();
    return categories;
}

std::string ShortcutCommandName(int32_t id) {
    for (const ShortcutCategory& category : GetShortcutCategories())
        for (const ShortcutCommand& command : category.commands)
            if (command.id == id) return command.name;
    return {};
}

CShortcutMap CShortcutMap::Defaults() {
    CShortcutMap map;
    const std::pair<int32_t, Shortcut> defaults[] = {
        {cmd::FileNew, {kShortcutCtrl, "N"}}, {cmd::FileOpen, {kShortcutCtrl, "O"}},
        {cmd::FileSave, {kShortcutCtrl, "S"}}, {cmd::Undo, {kShortcutCtrl, "Z"}},
        {cmd::Redo, {kShortcutCtrl, "Y"}},     {cmd::HelpContents, {0, "F1"}},
        {cmd::Refresh, {0, "F5"}},             {cmd::Build, {0, "F7"}},
    };
    // Goes straight into the map without Assign, so nothing here takes a key from another command:
    // a new default must use a free one.
    for (const auto& [id, key] : defaults) map.m_keys[id].push_back(key);
    return map;
}

std::vector<Shortcut> CShortcutMap::KeysOf(int32_t id) const {
    auto found = m_keys.find(id);
    return found == m_keys.end() ? std::vector<Shortcut>{} : found->second;
}

int32_t CShortcutMap::CommandOf(const Shortcut& shortcut) const {
    for (const auto& [id, keys] : m_keys)
        if (std::find(keys.begin(), keys.end(), shortcut) != keys.end()) return id;
    return 0;
}

int32_t CShortcutMap::Assign(int32_t id, const Shortcut& shortcut) {
    if (!IsAssignableShortcut(shortcut) || !InAnyCategory(id)) return -1;
    const int32_t holder = CommandOf(shortcut);
    if (holder == id) return 0;
    if (holder != 0) Remove(holder, shortcut);
    m_keys[id].push_back(shortcut);
    return holder;
}

bool CShortcutMap::Remove(int32_t id, const Shortcut& shortcut) {
    auto found = m_keys.find(id);
    if (found == m_keys.end()) return false;
    auto& keys = found->second;
    auto at = std::find(keys.begin(), keys.end(), shortcut);
    if (at == keys.end()) return false;
    keys.erase(at);
    // An empty list left behind would make this map unequal to one that has no entry for the
    // command.
    if (keys.empty()) m_keys.erase(found);
    return true;
}

std::vector<std::pair<Shortcut, int32_t>> CShortcutMap::Entries() const {
    std::vector<std::pair<Shortcut, int32_t>> out;
    for (const auto& [id, keys] : m_keys)
        for (const Shortcut& key : keys) out.emplace_back(key, id);
    return out;
}

void CShortcutMap::Load() {
    *this = Defaults();
    const CSettingsStore& store = GetSettingsStore();
    // KeyValue can't produce this text, so it tells an absent entry (the defaults stay) from a
    // stored empty one (no keys).
    const std::string missing(1, '\x01');
    for (const ShortcutCategory& category : GetShortcutCategories())
        for (const ShortcutCommand& command : category.commands) {
            const std::string value = store.GetProfileString(kSection, std::to_string(command.id), missing);
            if (value == missing) continue;
            std::vector<Shortcut> keys;
            bool damaged = false;
            size_t start = 0;
            // The whole value is parsed before the map is touched. An empty value skips the loop
            // and leaves keys empty, which clears the command; a trailing comma yields an empty
            // part and counts as damage.
            while (!damaged && !Trim(value).empty()) {
                const size_t comma = value.find(',', start);
                Shortcut key;
                damaged = !ParseShortcut(value.substr(start, comma - start), key);
                if (!damaged) keys.push_back(key);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
            if (damaged) continue;
            // KeysOf returns a copy, so Remove can edit the map during the loop. Assign then takes
            // a key from whichever command holds it, another command's default included.
            for (const Shortcut& old : KeysOf(command.id)) Remove(command.id, old);
            for (const Shortcut& key : keys) Assign(command.id, key);
        }
}

bool CShortcutMap::Save() const {
    CSettingsStore& store = GetSettingsStore();
    const CShortcutMap defaults = Defaults();
    bool ok = true;
    for (const ShortcutCategory& category : GetShortcutCategories())
        for (const ShortcutCommand& command : category.commands) {
            const std::vector<Shortcut> keys = KeysOf(command.id);
            const std::string key = std::to_string(command.id);
            // The comparison covers the order of the keys too. Deleting a value equal to the
            // defaults lets Load fall back to Defaults() for it.
            if (keys == defaults.KeysOf(command.id)) store.DeleteProfileKey(kSection, key);
            else ok &= store.WriteProfileString(kSection, key, KeyValue(keys));
        }
    return ok;
}
