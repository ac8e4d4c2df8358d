#pragma once
// The script editor's keyboard: hot keys (one or two chords) bound to
// editor commands, the key names and hot-key texts shown in menus, the
// dispatcher that turns key presses into commands, the registered commands
// of the editor window and the ten recorded macros.
//
// Hot keys, registered commands and macros belong to the process, not to
// one editor: every editor reads and changes the same table, which starts
// with the control's defaults at its first use. Keys are kept as Windows
// virtual-key codes; one table maps them to the window library's key codes.
//
// Byte forms (stored Base64 in the settings file):
//   hot-key table  uint32 version 1, then per binding the 16-byte hot-key
//                  record and the uint32 command;
//   macro          uint32 version 1, uint32 step count, then per step the
//                  uint32 message, uint32 parameter, uint32 text length and
//                  that many bytes of UTF-8 text.
// All numbers little-endian. Bytes of another version or length are refused
// and leave what was there.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum : uint8_t { kHotKeyShift = 1, kHotKeyCtrl = 2, kHotKeyAlt = 4 };

// Editor commands the control itself runs.
enum CodeEditorCommand : int32_t {
    kCmdLowerCase = 125,
    kCmdUndo = 129,
    kCmdSelectAll = 137,
    kCmdRedo = 139,
    kCmdPaste = 140,
    kCmdUpperCase = 147,
    kCmdReplace = 169,
    kCmdFindNext = 176,
    kCmdFind = 178,
    kCmdToggleWhitespace = 185,
    kCmdDelete = 195,
    kCmdCut = 197,
    kCmdCopy = 198,
    kCmdBookmarkToggle = 204,
    kCmdBookmarkPrevious = 205,
    kCmdBookmarkNext = 206,
    kCmdBookmarkClear = 207,
    kCmdBookmarkFirst = 208,
    kCmdBookmarkLast = 209,
    kCmdScrollToCaret = 212,
    kCmdRecordMacro = 213,
    kCmdPlayMacro1 = 214,  // to 223 for macro 10
    kCmdPlayMacro10 = 223,
    kCmdSettings = 224,
    kCmdMemberList = 242,
    kCmdCodeTip = 243,
    kCmdFirstRegistered = 1001,  // the editor window's own commands
    kCmdLastRegistered = 1013,
};

// One chord: modifiers and a virtual key.
struct CodeEditorChord {
    uint8_t Modifiers = 0;
    uint32_t Key = 0;
    bool operator==(const CodeEditorChord&) const = default;
};

// A hot key, as the control's 16-byte record: modifier byte at 0, key at 4
// (32-bit), second modifier at 8, second key at 12. No second key: one chord.
struct CodeEditorHotKey {
    CodeEditorChord First;
    CodeEditorChord Second;

    static CodeEditorHotKey One(uint8_t modifiers, uint32_t key) { return {{modifiers, key}, {}}; }
    static CodeEditorHotKey Two(uint8_t m1, uint32_t k1, uint8_t m2, uint32_t k2) { return {{m1, k1}, {m2, k2}}; }
    bool IsTwoChord() const { return Second.Key != 0; }

    std::array<uint8_t, 16> ToRecord() const;
    static CodeEditorHotKey FromRecord(const uint8_t* record);

    bool operator==(const CodeEditorHotKey&) const = default;
};

struct CodeEditorBinding {
    CodeEditorHotKey HotKey;
    int32_t Command = 0;
    bool operator==(const CodeEditorBinding&) const = default;
};

// ---- key names and codes ------------------------------------------------------

// The name of a virtual key from the fixed key-name table (the last matching
// row wins); empty for a key without a name.
std::string VirtualKeyName(uint32_t key);
// "Ctrl+Shift+F": the names of Ctrl, Shift and Alt when held, then the key's,
// joined by "+"; a part without a name adds nothing. A two-chord hot key
// gives both chords' texts joined by ", ".
std::string ChordText(const CodeEditorChord& chord);
std::string HotKeyText(const CodeEditorHotKey& hotKey);

// The window library's key codes for the keys that are not characters, as
// the library numbers them (the window layer checks these numbers against
// its own names when it compiles).
enum WxKeyCode : int32_t {
    kWxkBack = 8, kWxkTab = 9, kWxkReturn = 13, kWxkEscape = 27, kWxkSpace = 32, kWxkDelete = 127,
    kWxkStart = 300, kWxkLButton = 301, kWxkRButton = 302, kWxkCancel = 303, kWxkMButton = 304,
    kWxkClear = 305, kWxkShift = 306, kWxkAlt = 307, kWxkControl = 308, kWxkMenu = 309,
    kWxkPause = 310, kWxkCapital = 311, kWxkEnd = 312, kWxkHome = 313, kWxkLeft = 314, kWxkUp = 315,
    kWxkRight = 316, kWxkDown = 317, kWxkSelect = 318, kWxkPrint = 319, kWxkExecute = 320,
    kWxkSnapshot = 321, kWxkInsert = 322, kWxkHelp = 323, kWxkNumpad0 = 324, kWxkMultiply = 334,
    kWxkAdd = 335, kWxkSeparator = 336, kWxkSubtract = 337, kWxkDecimal = 338, kWxkDivide = 339,
    kWxkF1 = 340, kWxkF24 = 363, kWxkNumLock = 364, kWxkScroll = 365, kWxkPageUp = 366,
    kWxkPageDown = 367, kWxkWindowsLeft = 393, kWxkWindowsRight = 394, kWxkWindowsMenu = 395,
};

// Virtual key -> the library's key code, 0 when the key has none. Letters
// give their capital, digits and the US-layout punctuation keys their
// character.
int32_t VirtualKeyToWxKey(uint32_t key);
// The library's key code -> virtual key, 0 when none. Lower-case letters
// count as their key; the keypad's own codes give the keypad keys.
uint32_t WxKeyToVirtualKey(int32_t wxKey);
// True for Shift, Ctrl, Alt and the Windows keys, which make no chord alone.
bool IsModifierKey(uint32_t key);

// ---- recorded macros ---------------------------------------------------------

struct CodeEditorMacroStep {
    uint32_t Message = 0;
    uint32_t Parameter = 0;
    std::string Text;
    bool operator==(const CodeEditorMacroStep&) const = default;
};

struct CodeEditorMacro {
    std::vector<CodeEditorMacroStep> Steps;

    std::string ToBytes() const;
    // False (the macro unchanged) for bytes of another version or length.
    bool FromBytes(const std::string& bytes);
    bool IsEmpty() const { return Steps.empty(); }
    bool operator==(const CodeEditorMacro&) const = default;
};

// ---- the process's table ---------------------------------------------------------

struct CodeEditorRegisteredCommand {
    int32_t Id = 0;
    std::string Name;
    std::string Description;
};

class CCodeEditorKeyboard {
public:
    static constexpr int kMacroCount = 10;

    // The one table, with the control's defaults at first use.
    static CCodeEditorKeyboard& Get();
    // Back to the state of first use: default hot keys, no registered
    // command, empty macros. For tests.
    static void ResetForTests();

    // The control's own defaults (never Ctrl+A, never a registered command).
    static const std::vector<CodeEditorBinding>& ControlDefaults();

    void RestoreDefaultHotKeys();
    // A chord names one command: a binding of the same hot key goes, and so
    // do bindings whose first chord clashes (a one-chord key and a two-chord
    // key starting with it). False for a key of no chord.
    bool Bind(const CodeEditorHotKey& hotKey, int32_t command);
    // False when the hot key was not bound.
    bool Unbind(const CodeEditorHotKey& hotKey);
    // The command's hot keys in table order.
    std::vector<CodeEditorHotKey> HotKeysOf(int32_t command) const;
    std::optional<CodeEditorHotKey> FirstHotKey(int32_t command) const;
    // The command bound to the hot key, 0 when none.
    int32_t CommandOf(const CodeEditorHotKey& hotKey) const;
    const std::vector<CodeEditorBinding>& Bindings() const { return m_bindings; }

    std::string HotKeyTableBytes() const;
    bool LoadHotKeyTable(const std::string& bytes);

    // Registering an id again replaces its name and description.
    void RegisterCommand(int32_t id, const std::string& name, const std::string& description);
    const std::vector<CodeEditorRegisteredCommand>& RegisteredCommands() const { return m_commands; }
    const CodeEditorRegisteredCommand* FindRegisteredCommand(int32_t id) const;

    // Slots 0 to 9; an empty macro outside them.
    const CodeEditorMacro& Macro(int slot) const;
    void SetMacro(int slot, CodeEditorMacro macro);
    std::string MacroBytes(int slot) const;
    bool LoadMacroBytes(int slot, const std::string& bytes);

private:
    CCodeEditorKeyboard();
    std::vector<CodeEditorBinding> m_bindings;
    std::vector<CodeEditorRegisteredCommand> m_commands;
    std::array<CodeEditorMacro, kMacroCount> m_macros;
};

// Turns chords into commands against the process's table. A two-chord
// binding's first chord waits; the matching second chord runs it, any other
// key ends the wait and is taken as a fresh key. Modifier keys alone neither
// count nor end a wait.
class CCodeEditorKeyDispatcher {
public:
    enum class Outcome { NotBound, Waiting, Command };
    struct Result {
        Outcome outcome = Outcome::NotBound;
        int32_t command = 0;
    };

    Result OnKey(const CodeEditorChord& chord);
    bool IsWaiting() const { return m_waiting.has_value(); }
    void Reset() { m_waiting.reset(); }

private:
    std::optional<CodeEditorChord> m_waiting;
};
