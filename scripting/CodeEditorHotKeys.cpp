/*
 * Keeps the process-wide table that ties hot keys to command numbers, along with registered
 * commands and macros, and turns key presses into commands. The dispatcher looks in the table at
 * each key press and itself holds only the first chord of an unfinished two-chord key, so changed
 * bindings count from the next key on. Bindings and macros are saved as little-endian bytes behind
 * a format version; loading parses into a local first and replaces the live data only when the
 * whole input is good. Separate functions name virtual keys and translate them to and from the wx
 * key codes.
 */
#include "scripting/CodeEditorHotKeys.h"

#include <algorithm>
#include <cstring>

namespace {

// Writes the lowest byte first whatever the machine's byte order, so 1 becomes 01 00 00 00 and
// GetU32 reads it back the same everywhere.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint32_t GetU32(const uint8_t* p) {
    // Each byte is widened to unsigned before the shift; as a plain int, a high byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Reads 32-bit values from bytes, refusing to run past the end.
class ByteReader {
public:
    // Keeps a reference, so the string must outlive the reader.
    explicit ByteReader(const std::string& bytes) : m_bytes(bytes) {}
    bool U32(uint32_t& v) {
        // m_pos never passes the size, so the subtraction cannot wrap. Comparing what is left with
        // what is needed also avoids a sum that could overflow when a huge length is read from the
        // input.
        if (m_bytes.size() - m_pos < 4) return false;
        v = GetU32(reinterpret_cast<const uint8_t*>(m_bytes.data()) + m_pos);
        m_pos += 4;
        return true;
    }
    bool Take(size_t n, std::string& out) {
        if (m_bytes.size() - m_pos < n) return false;
        out.assign(m_bytes, m_pos, n);
        m_pos += n;
        return true;
    }
    size_t Left() const { return m_bytes.size() - m_pos; }

private:
    const std::string& m_bytes;
    size_t m_pos = 0;
};

constexpr uint32_t kFormatVersion = 1;

struct KeyName {
    uint32_t key;
    const char* name;
};

// The key-name table; the last matching row wins.
std::vector<KeyName> BuildKeyNames() {
    static const char* digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    static const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* fkeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
    static const char* numpad[] = {"Num 0", "Num 1", "Num 2", "Num 3", "Num 4",
                                   "Num 5", "Num 6", "Num 7", "Num 8", "Num 9"};
    std::vector<KeyName> rows;
    for (uint32_t i = 0; i < 10; ++i) rows.push_back({48 + i, digits[i]});
    for (uint32_t i = 0; i < 26; ++i) rows.push_back({65 + i, letters[i]});
    const KeyName middle[] = {
        {1, "Left Button"}, {2, "Right Button"}, {3, "Ctrl+Break"}, {4, "Middle Button"}, {8, "Back"},
        {9, "Tab"}, {12, "Clear"}, {13, "Enter"}, {16, "Shift"}, {17, "Ctrl"}, {18, "Alt"}, {19, "Pause"},
        {20, "Caps Lock"}, {27, "Esc"}, {32, "Space"}, {33, "Page Up"}, {34, "Page Down"}, {35, "End"},
        {36, "Home"}, {37, "Left Arrow"}, {38, "Up Arrow"}, {39, "Right Arrow"}, {40, "Down Arrow"},
        {41, "Select"}, {42, "Print"}, {43, "Execute"}, {44, "Snapshot"}, {45, "Ins"}, {46, "Del"},
        {47, "Help"}, {91, "Left Windows"}, {92, "Right Windows"}, {93, "Application"}, {106, "Num *"},
        {107, "Num +"}, {108, "Separator"}, {109, "Num -"}, {110, "Num ."}, {111, "Num /"},
    };
    // The order of the groups matters only if two rows share a key, because VirtualKeyName lets
    // the later row win.
    rows.insert(rows.end(), std::begin(middle), std::end(middle));
    for (uint32_t i = 0; i < 12; ++i) rows.push_back({112 + i, fkeys[i]});
    for (uint32_t i = 0; i < 10; ++i) rows.push_back({96 + i, numpad[i]});
    const KeyName last[] = {
        {144, "Num Lock"}, {145, "Scrl Lock"}, {246, "Attn"}, {247, "Crsel"}, {248, "Exsel"}, {249, "Ereof"},
        {250, "Play"}, {251, "Zoom"}, {252, "No Name"}, {253, "Pa1"}, {254, "Oem Clear"},
    };
    rows.insert(rows.end(), std::begin(last), std::end(last));
    return rows;
}

// Virtual keys and the library's key codes, both ways. Characters map to
// themselves: digits, capital letters, and the punctuation keys of the US
// layout.
struct KeyCodePair {
    uint32_t vk;
    int32_t wx;
};

// Searched in both directions, so each virtual key and each wx code should appear once; with a
// repeat, the first row would win.
const KeyCodePair kKeyCodes[] = {
    {0x03, kWxkCancel}, {0x08, kWxkBack}, {0x09, kWxkTab}, {0x0C, kWxkClear}, {0x0D, kWxkReturn},
    {0x10, kWxkShift}, {0x11, kWxkControl}, {0x12, kWxkAlt}, {0x13, kWxkPause}, {0x14, kWxkCapital},
    {0x1B, kWxkEscape}, {0x20, kWxkSpace}, {0x21, kWxkPageUp}, {0x22, kWxkPageDown}, {0x23, kWxkEnd},
    {0x24, kWxkHome}, {0x25, kWxkLeft}, {0x26, kWxkUp}, {0x27, kWxkRight}, {0x28, kWxkDown},
    {0x29, kWxkSelect}, {0x2A, kWxkPrint}, {0x2B, kWxkExecute}, {0x2C, kWxkSnapshot}, {0x2D, kWxkInsert},
    {0x2E, kWxkDelete}, {0x2F, kWxkHelp}, {0x5B, kWxkWindowsLeft}, {0x5C, kWxkWindowsRight},
    {0x5D, kWxkWindowsMenu}, {0x6A, kWxkMultiply}, {0x6B, kWxkAdd}, {0x6C, kWxkSeparator},
    {0x6D, kWxkSubtract}, {0x6E, kWxkDecimal}, {0x6F, kWxkDivide}, {0x90, kWxkNumLock}, {0x91, kWxkScroll},
    // US-layout punctuation keys.
    {0xBA, ';'}, {0xBB, '='}, {0xBC, ','}, {0xBD, '-'}, {0xBE, '.'}, {0xBF, '/'}, {0xC0, '`'},
    {0xDB, '['}, {0xDC, '\\'}, {0xDD, ']'}, {0xDE, '\''},
};

// The keypad's own codes of the library, one way only.
struct WxOnly {
    int32_t wx;
    uint32_t vk;
};
// Keypad codes fold onto keys that kKeyCodes or the F-key range already covers: 370 gives 0x0D,
// but 0x0D goes back to kWxkReturn. Putting these rows in the two-way table would suggest a return
// path that the first match never takes.
const WxOnly kKeypadCodes[] = {
    {368, 0x20}, {369, 0x09}, {370, 0x0D}, {371, 0x70}, {372, 0x71}, {373, 0x72}, {374, 0x73},
    {375, 0x24}, {376, 0x25}, {377, 0x26}, {378, 0x27}, {379, 0x28}, {380, 0x21}, {381, 0x22},
    {382, 0x23}, {383, 0x0C}, {384, 0x2D}, {385, 0x2E}, {386, 0xBB}, {387, 0x6A}, {388, 0x6B},
    {389, 0x6C}, {390, 0x6D}, {391, 0x6E}, {392, 0x6F},
};

} // namespace

// ---- records -------------------------------------------------------------------

std::array<uint8_t, 16> CodeEditorHotKey::ToRecord() const {
    // The 16 bytes are two halves of 8: modifiers at 0 and 8, keys at 4 to 7 and 12 to 15 with the
    // lowest byte first, zeros elsewhere. Ctrl+Z as one chord has 0x5A in byte 4. This layout is
    // what HotKeyTableBytes saves, so changing it makes saved tables unreadable.
    std::array<uint8_t, 16> r{};
    r[0] = First.Modifiers;
    r[8] = Second.Modifiers;
    for (int i = 0; i < 4; ++i) {
        r[4 + i] = static_cast<uint8_t>(First.Key >> (8 * i));
        r[12 + i] = static_cast<uint8_t>(Second.Key >> (8 * i));
    }
    return r;
}

// The caller must supply 16 readable bytes; the filler bytes are ignored.
CodeEditorHotKey CodeEditorHotKey::FromRecord(const uint8_t* record) {
    CodeEditorHotKey k;
    k.First = {record[0], GetU32(record + 4)};
    k.Second = {record[8], GetU32(record + 12)};
    return k;
}

// ---- names ---------------------------------------------------------------------

std::string VirtualKeyName(uint32_t key) {
    // Built once on the first call and kept for the life of the process.
    static const std::vector<KeyName> rows = BuildKeyNames();
    const char* name = "";
    // Runs through the whole table without stopping, which is what lets the last row win. A key
    // with no row gives an empty name.
    for (const KeyName& row : rows)
        if (row.key == key) name = row.name;
    return name;
}

std::string ChordText(const CodeEditorChord& chord) {
    std::string text;
    auto add = [&text](const std::string& part) {
        // A key without a name adds nothing, not even a "+", so the text never ends in a dangling
        // sign. Ctrl and Shift with 'R' give "Ctrl+Shift+R".
        if (part.empty()) return;
        if (!text.empty()) text += '+';
        text += part;
    };
    if (chord.Modifiers & kHotKeyCtrl) add(VirtualKeyName(17));
    if (chord.Modifiers & kHotKeyShift) add(VirtualKeyName(16));
    if (chord.Modifiers & kHotKeyAlt) add(VirtualKeyName(18));
    add(VirtualKeyName(chord.Key));
    return text;
}

std::string HotKeyText(const CodeEditorHotKey& hotKey) {
    std::string text = ChordText(hotKey.First);
    if (hotKey.IsTwoChord()) {
        const std::string second = ChordText(hotKey.Second);
        // The separator appears only between two texts that are both there, as in "Ctrl+K,
        // Ctrl+C".
        if (!second.empty()) text += (text.empty() ? "" : ", ") + second;
    }
    return text;
}

// Ranges are computed and the rest looked up; this relies on the library numbering its keypad
// digits and function keys without gaps. 0x72 becomes kWxkF1 + 2, which is F3. 0 means the key has
// no counterpart.
int32_t VirtualKeyToWxKey(uint32_t key) {
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return static_cast<int32_t>(key);
    if (key >= 0x60 && key <= 0x69) return kWxkNumpad0 + static_cast<int32_t>(key - 0x60);
    if (key >= 0x70 && key <= 0x87) return kWxkF1 + static_cast<int32_t>(key - 0x70);
    for (const KeyCodePair& p : kKeyCodes)
        if (p.vk == key) return p.wx;
    return 0;
}

// The two numberings overlap with different meanings, so a code must not be passed on
// untranslated: 0x2E is Delete as a virtual key, but as a wx code it is '.', which becomes 0xBE
// here.
uint32_t WxKeyToVirtualKey(int32_t wxKey) {
    if ((wxKey >= '0' && wxKey <= '9') || (wxKey >= 'A' && wxKey <= 'Z')) return static_cast<uint32_t>(wxKey);
    // Virtual keys have no lower case, so 'a' and 'A' both give 0x41.
    if (wxKey >= 'a' && wxKey <= 'z') return static_cast<uint32_t>(wxKey - 'a' + 'A');
    if (wxKey >= kWxkNumpad0 && wxKey <= kWxkNumpad0 + 9) return 0x60 + static_cast<uint32_t>(wxKey - kWxkNumpad0);
    if (wxKey >= kWxkF1 && wxKey <= kWxkF24) return 0x70 + static_cast<uint32_t>(wxKey - kWxkF1);
    for (const KeyCodePair& p : kKeyCodes)
        if (p.wx == wxKey) return p.vk;
    for (const WxOnly& p : kKeypadCodes)
        if (p.wx == wxKey) return p.vk;
    return 0;
}

bool IsModifierKey(uint32_t key) {
    // Covers Shift, Ctrl, Alt, the two Windows keys and the separate left and right codes from
    // 0xA0 to 0xA5.
    return key == 0x10 || key == 0x11 || key == 0x12 || key == 0x5B || key == 0x5C || (key >= 0xA0 && key <= 0xA5);
}

// ---- macros ----------------------------------------------------------------------

std::string CodeEditorMacro::ToBytes() const {
    std::string out;
    PutU32(out, kFormatVersion);
    // The step count and each text length go before their data, so texts may hold any bytes. A
    // macro of one step with the text "ab" takes 4 + 4 + 12 + 2 = 22 bytes.
    PutU32(out, static_cast<uint32_t>(Steps.size()));
    for (const CodeEditorMacroStep& s : Steps) {
        PutU32(out, s.Message);
        PutU32(out, s.Parameter);
        PutU32(out, static_cast<uint32_t>(s.Text.size()));
        out += s.Text;
    }
    return out;
}

bool CodeEditorMacro::FromBytes(const std::string& bytes) {
    ByteReader in(bytes);
    uint32_t version = 0;
    uint32_t count = 0;
    if (!in.U32(version) || version != kFormatVersion || !in.U32(count)) return false;
    // Every step takes at least 12 bytes: a count beyond that is a lie.
    if (count > in.Left() / 12) return false;
    std::vector<CodeEditorMacroStep> steps(count);
    for (CodeEditorMacroStep& s : steps) {
        uint32_t length = 0;
        if (!in.U32(s.Message) || !in.U32(s.Parameter) || !in.U32(length) || !in.Take(length, s.Text)) return false;
    }
    // Trailing bytes mean the input is not a macro of this format. Steps is replaced only after
    // this test, so a failed load keeps the old macro.
    if (in.Left() != 0) return false;
    Steps = std::move(steps);
    return true;
}

// ---- the table ---------------------------------------------------------------------

CCodeEditorKeyboard::CCodeEditorKeyboard() { RestoreDefaultHotKeys(); }

// Created with the default bindings on first use; the dispatcher reads this same table, so a
// binding changed here counts for every editor in the process.
CCodeEditorKeyboard& CCodeEditorKeyboard::Get() {
    static CCodeEditorKeyboard table;
    return table;
}

void CCodeEditorKeyboard::ResetForTests() {
    CCodeEditorKeyboard& t = Get();
    t.RestoreDefaultHotKeys();
    t.m_commands.clear();
    t.m_macros = {};
}

const std::vector<CodeEditorBinding>& CCodeEditorKeyboard::ControlDefaults() {
    using K = CodeEditorHotKey;
    // Editing, find, lists, bookmarks and macros. Ctrl+A stays free (the
    // editor window binds it) and the window's own commands have no key.
    static const std::vector<CodeEditorBinding> defaults = {
        {K::One(kHotKeyCtrl, 'Z'), kCmdUndo},
        {K::One(kHotKeyCtrl, 'Y'), kCmdRedo},
        {K::One(kHotKeyCtrl, 'X'), kCmdCut},
        {K::One(kHotKeyCtrl, 'C'), kCmdCopy},
        {K::One(kHotKeyCtrl, 'V'), kCmdPaste},
        {K::One(0, 0x2E), kCmdDelete},
        {K::One(kHotKeyCtrl, 'F'), kCmdFind},
        {K::One(0, 0x72), kCmdFindNext},
        {K::One(kHotKeyCtrl, 'H'), kCmdReplace},
        {K::One(kHotKeyCtrl, 0x20), kCmdMemberList},
        {K::One(kHotKeyCtrl | kHotKeyShift, 0x20), kCmdCodeTip},
        {K::One(kHotKeyCtrl, 0x71), kCmdBookmarkToggle},
        {K::One(0, 0x71), kCmdBookmarkNext},
        {K::One(kHotKeyShift, 0x71), kCmdBookmarkPrevious},
        {K::One(kHotKeyCtrl | kHotKeyShift, 0x71), kCmdBookmarkClear},
        {K::One(kHotKeyCtrl | kHotKeyShift, 'R'), kCmdRecordMacro},
        {K::One(kHotKeyCtrl | kHotKeyShift, 'P'), kCmdPlayMacro1},
    };
    return defaults;
}

// Copies the defaults over the whole table, dropping custom bindings; registered commands and
// macros stay.
void CCodeEditorKeyboard::RestoreDefaultHotKeys() { m_bindings = ControlDefaults(); }

bool CCodeEditorKeyboard::Bind(const CodeEditorHotKey& hotKey, int32_t command) {
    // Key 0 stands for no key, and the dispatcher ignores it, so such a binding could never fire.
    if (hotKey.First.Key == 0) return false;
    std::erase_if(m_bindings, [&](const CodeEditorBinding& b) {
        if (b.HotKey == hotKey) return true;
        // A one-chord key and a two-chord key that starts with it clash.
        const bool clash = b.HotKey.First == hotKey.First && b.HotKey.IsTwoChord() != hotKey.IsTwoChord();
        return clash;
    });
    // New bindings go to the end, so FirstHotKey keeps answering with a command's older key while
    // that one is bound. A command may have several keys.
    m_bindings.push_back({hotKey, command});
    return true;
}

bool CCodeEditorKeyboard::Unbind(const CodeEditorHotKey& hotKey) {
    return std::erase_if(m_bindings, [&](const CodeEditorBinding& b) { return b.HotKey == hotKey; }) > 0;
}

std::vector<CodeEditorHotKey> CCodeEditorKeyboard::HotKeysOf(int32_t command) const {
    std::vector<CodeEditorHotKey> keys;
    for (const CodeEditorBinding& b : m_bindings)
        if (b.Command == command) keys.push_back(b.HotKey);
    return keys;
}

std::optional<CodeEditorHotKey> CCodeEditorKeyboard::FirstHotKey(int32_t command) const {
    for (const CodeEditorBinding& b : m_bindings)
        if (b.Command == command) return b.HotKey;
    return std::nullopt;
}

int32_t CCodeEditorKeyboard::CommandOf(const CodeEditorHotKey& hotKey) const {
    for (const CodeEditorBinding& b : m_bindings)
        if (b.HotKey == hotKey) return b.Command;
    // 0 means unbound, and the dispatcher tests for it, so 0 cannot serve as a command number.
    return 0;
}

std::string CCodeEditorKeyboard::HotKeyTableBytes() const {
    std::string out;
    PutU32(out, kFormatVersion);
    for (const CodeEditorBinding& b : m_bindings) {
        const auto record = b.HotKey.ToRecord();
        out.append(reinterpret_cast<const char*>(record.data()), record.size());
        // Each binding takes 20 bytes, the 16-byte record and the command, written in table order
        // so that FirstHotKey gives the same answer after a reload. The 17 defaults make 4 + 17 *
        // 20 = 344 bytes.
        PutU32(out, static_cast<uint32_t>(b.Command));
    }
    return out;
}

bool CCodeEditorKeyboard::LoadHotKeyTable(const std::string& bytes) {
    // The size is tested against 4 first, as the unsigned subtraction would otherwise wrap. Four
    // bytes holding only the version are valid and leave the table with no bindings.
    if (bytes.size() < 4 || (bytes.size() - 4) % 20 != 0) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    if (GetU32(p) != kFormatVersion) return false;
    std::vector<CodeEditorBinding> bindings;
    for (size_t at = 4; at < bytes.size(); at += 20) {
        const CodeEditorHotKey key = CodeEditorHotKey::FromRecord(p + at);
        // One entry without a key rejects the whole input, and the current bindings stay as they
        // were.
        if (key.First.Key == 0) return false;
        bindings.push_back({key, static_cast<int32_t>(GetU32(p + at + 16))});
    }
    m_bindings = std::move(bindings);
    return true;
}

void CCodeEditorKeyboard::RegisterCommand(int32_t id, const std::string& name, const std::string& description) {
    for (CodeEditorRegisteredCommand& c : m_commands) {
        // Registering a known id again updates its texts in place, so an id appears once and keeps
        // its position.
        if (c.Id == id) {
            c.Name = name;
            c.Description = description;
            return;
        }
    }
    m_commands.push_back({id, name, description});
}

// The result points into m_commands, so use it before the registered commands change; it is null
// for an unknown id.
const CodeEditorRegisteredCommand* CCodeEditorKeyboard::FindRegisteredCommand(int32_t id) const {
    for (const CodeEditorRegisteredCommand& c : m_commands)
        if (c.Id == id) return &c;
    return nullptr;
}

const CodeEditorMacro& CCodeEditorKeyboard::Macro(int slot) const {
    // Shared by all slots out of range, so the caller gets a valid reference for any number.
    static const CodeEditorMacro empty;
    if (slot < 0 || slot >= kMacroCount) return empty;
    return m_macros[static_cast<size_t>(slot)];
}

void CCodeEditorKeyboard::SetMacro(int slot, CodeEditorMacro macro) {
    if (slot < 0 || slot >= kMacroCount) return;
    m_macros[static_cast<size_t>(slot)] = std::move(macro);
}

std::string CCodeEditorKeyboard::MacroBytes(int slot) const {
    const CodeEditorMacro& m = Macro(slot);
    // An empty macro is saved as no bytes at all, not as a header with a count of 0.
    return m.IsEmpty() ? std::string() : m.ToBytes();
}

bool CCodeEditorKeyboard::LoadMacroBytes(int slot, const std::string& bytes) {
    if (slot < 0 || slot >= kMacroCount) return false;
    CodeEditorMacro m;
    // Parsed into a local, so bad bytes leave the slot's macro alone. An empty string is bad too,
    // as it has no version to read.
    if (!m.FromBytes(bytes)) return false;
    m_macros[static_cast<size_t>(slot)] = std::move(m);
    return true;
}

// ---- dispatcher ----------------------------------------------------------------------

CCodeEditorKeyDispatcher::Result CCodeEditorKeyDispatcher::OnKey(const CodeEditorChord& chord) {
    // Returns before the wait is touched: between the chords of "Ctrl+K, Ctrl+C" the user may
    // release Ctrl and press it again, and that press must not end the wait.
    if (IsModifierKey(chord.Key) || chord.Key == 0) return {};
    const CCodeEditorKeyboard& table = CCodeEditorKeyboard::Get();
    if (m_waiting) {
        const CodeEditorHotKey two{*m_waiting, chord};
        // Cleared before the lookup, so the wait lasts for one key whether or not it completes a
        // binding; the pair already holds its own copy of the first chord.
        m_waiting.reset();
        if (const int32_t command = table.CommandOf(two)) return {Outcome::Command, command};
        // Any other key ends the wait and counts on its own.
    }
    // Also reached when a second chord did not fit: after Ctrl+K, a Ctrl+Z that completes nothing
    // still runs its own command.
    if (const int32_t command = table.CommandOf(CodeEditorHotKey{chord, {}})) return {Outcome::Command, command};
    // Only a chord with no command of its own gets here. If it begins a two-chord key it is
    // remembered and Waiting is returned; otherwise the default result is given.
    for (const CodeEditorBinding& b : table.Bindings()) {
        if (b.HotKey.IsTwoChord() && b.HotKey.First == chord) {
            m_waiting = chord;
            return {Outcome::Waiting, 0};
        }
    }
    return {};
}
