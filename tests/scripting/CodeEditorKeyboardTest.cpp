/*
 * Checks the editor's keyboard layer, from single key codes up to a whole settings file. Key
 * codes, key names and hot-key records are tested as plain conversions that need no shared state.
 * The dispatcher, binding, table-byte and macro tests work on the one table that
 * CCodeEditorKeyboard::Get() hands out, so the fixture resets it around each test. The last tests
 * load and save settings through a recording control: its log shows which calls were made and in
 * what order, and the table shows the bindings and macros that resulted.
 */
#include "scripting/CodeEditorHotKeys.h"
#include "scripting/CodeEditorPreferences.h"
#include "support/TestSupport.h"
#include "tests/scripting/RecordingCodeEditorControl.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using K = CodeEditorHotKey;
// The flags are bits: Shift is 1, Ctrl 2 and Alt 4, as the record bytes below show, so Ctrl+Shift
// is stored as 3.
constexpr uint8_t kCtrl = kHotKeyCtrl, kShift = kHotKeyShift, kAlt = kHotKeyAlt;

// The table outlives a single test, so a binding or macro left behind would change the result of
// the next one.
class CodeEditorKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { CCodeEditorKeyboard::ResetForTests(); }
    void TearDown() override { CCodeEditorKeyboard::ResetForTests(); }
    CCodeEditorKeyboard& table() { return CCodeEditorKeyboard::Get(); }
};

} // namespace

// The pairs must convert in both directions, so a code that shares its partner with another cannot
// stand here. Function keys count up from F1: 0x72 is two past 0x70 and gives kWxkF1 + 2.
TEST(CodeEditorKeys, KeyCodesBothWays) {
    struct Case {
        uint32_t vk;
        int32_t wx;
    } cases[] = {
        {'A', 'A'}, {'Z', 'Z'}, {'0', '0'}, {'9', '9'}, {0x08, kWxkBack}, {0x09, kWxkTab}, {0x0D, kWxkReturn},
        {0x1B, kWxkEscape}, {0x20, kWxkSpace}, {0x2E, kWxkDelete}, {0x2D, kWxkInsert}, {0x21, kWxkPageUp},
        {0x22, kWxkPageDown}, {0x23, kWxkEnd}, {0x24, kWxkHome}, {0x25, kWxkLeft}, {0x28, kWxkDown},
        {0x70, kWxkF1}, {0x72, kWxkF1 + 2}, {0x7B, kWxkF1 + 11}, {0x87, kWxkF24}, {0x60, kWxkNumpad0},
        {0x69, kWxkNumpad0 + 9}, {0x6A, kWxkMultiply}, {0x6F, kWxkDivide}, {0x11, kWxkControl},
        {0x10, kWxkShift}, {0x12, kWxkAlt}, {0x90, kWxkNumLock}, {0x91, kWxkScroll}, {0x5D, kWxkWindowsMenu},
        {0xBA, ';'}, {0xBB, '='}, {0xBC, ','}, {0xBD, '-'}, {0xBE, '.'}, {0xBF, '/'}, {0xC0, '`'},
        {0xDB, '['}, {0xDC, '\\'}, {0xDD, ']'}, {0xDE, '\''},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualKeyToWxKey(c.vk), c.wx) << c.vk;
        EXPECT_EQ(WxKeyToVirtualKey(c.wx), c.vk) << c.wx;
    }
    // One way only: small letters, the keypad's own codes; nothing for the rest.
    EXPECT_EQ(WxKeyToVirtualKey('d'), static_cast<uint32_t>('D'));
    // Shares 0x0D with the main Enter key, and 0x0D converts back to kWxkReturn, so 370 would fail
    // the round trip above.
    EXPECT_EQ(WxKeyToVirtualKey(370), 0x0Du);  // keypad Enter
    EXPECT_EQ(WxKeyToVirtualKey(385), 0x2Eu);  // keypad Delete
    EXPECT_EQ(WxKeyToVirtualKey(1000), 0u);
    EXPECT_EQ(VirtualKeyToWxKey(0xFF), 0);
    EXPECT_EQ(VirtualKeyToWxKey(0), 0);
}

// Modifiers are written as Ctrl, Shift, Alt, and two chords are joined by a comma and a space.
// Ctrl with key 0x03 reads Ctrl+Ctrl+Break because that key's own name already contains Ctrl. A
// key with no name leaves no trailing plus sign.
TEST(CodeEditorKeys, NamesAndHotKeyTexts) {
    // The key-name table has 108 named keys.
    int named = 0;
    for (uint32_t vk = 0; vk < 256; ++vk) named += VirtualKeyName(vk).empty() ? 0 : 1;
    EXPECT_EQ(named, 108);

    struct Case {
        CodeEditorHotKey key;
        const char* text;
    } cases[] = {
        {K::One(kCtrl, 'A'), "Ctrl+A"},
        {K::One(kCtrl | kShift, 0x20), "Ctrl+Shift+Space"},
        {K::One(kAlt | kShift | kCtrl, 0x24), "Ctrl+Shift+Alt+Home"},
        {K::One(0, 0x7B), "F12"},
        {K::One(kShift, 0x71), "Shift+F2"},
        {K::One(0, 0x2E), "Del"},
        {K::One(0, 0x2D), "Ins"},
        {K::One(kCtrl, 0x03), "Ctrl+Ctrl+Break"},
        {K::One(0, 0x60), "Num 0"},
        {K::One(0, 0x6A), "Num *"},
        {K::One(0, 0x25), "Left Arrow"},
        {K::One(0, 0x1B), "Esc"},
        {K::One(0, 0x91), "Scrl Lock"},
        {K::One(0, 0xFE), "Oem Clear"},
        {K::One(kCtrl, 0xBA), "Ctrl"},  // a key without a name adds nothing
        {K::One(0, 0xBA), ""},
        {K::Two(kCtrl, 'K', kCtrl, 'D'), "Ctrl+K, Ctrl+D"},
        {K::Two(kCtrl, 'K', 0, 'D'), "Ctrl+K, D"},
    };
    for (const Case& c : cases) EXPECT_EQ(HotKeyText(c.key), c.text) << c.text;
}

// A record is two chords of eight bytes, each with its modifiers in the first four and its key in
// the next four, low byte first. The key 0x1234 fills two bytes, so a swapped order would show.
TEST(CodeEditorKeys, HotKeyRecord) {
    const K key = K::Two(kCtrl | kShift, 0x1234, kAlt, 0x7B);
    const auto r = key.ToRecord();
    const std::array<uint8_t, 16> expected = {3, 0, 0, 0, 0x34, 0x12, 0, 0, 4, 0, 0, 0, 0x7B, 0, 0, 0};
    EXPECT_EQ(r, expected);
    EXPECT_EQ(K::FromRecord(r.data()), key);
}

// The command is 0 unless the outcome is Command. Ctrl+K has no command of its own here; it merely
// starts two longer keys, so it answers Waiting.
TEST_F(CodeEditorKeyboardTest, Dispatcher) {
    using O = CCodeEditorKeyDispatcher::Outcome;
    table().Bind(K::Two(kCtrl, 'K', kCtrl, 'D'), 1011);
    table().Bind(K::Two(kCtrl, 'K', 0, 'U'), 147);
    struct Step {
        CodeEditorChord chord;
        O outcome;
        int32_t command;
    };
    // The wait after Ctrl+K ends with the next chord that is not a bare modifier key. In Ctrl+K,
    // Ctrl+Z the second chord completes nothing, so it is looked up again as a first chord and
    // gives undo; the Ctrl+D after it finds no wait left and is NotBound.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"single chord", {{{kCtrl, 'Z'}, O::Command, kCmdUndo}, {{0, 0x72}, O::Command, kCmdFindNext}}},
        {"unbound", {{{kCtrl, 'Q'}, O::NotBound, 0}, {{0, 'A'}, O::NotBound, 0}}},
        {"two chords", {{{kCtrl, 'K'}, O::Waiting, 0}, {{kCtrl, 'D'}, O::Command, 1011}}},
        {"second chord without Ctrl", {{{kCtrl, 'K'}, O::Waiting, 0}, {{0, 'U'}, O::Command, 147}}},
        {"modifiers alone keep the wait",
         {{{kCtrl, 'K'}, O::Waiting, 0}, {{kCtrl, 0x11}, O::NotBound, 0}, {{kCtrl | kShift, 0x10}, O::NotBound, 0},
          {{kCtrl, 'D'}, O::Command, 1011}}},
        {"wrong second key counts on its own",
         {{{kCtrl, 'K'}, O::Waiting, 0}, {{kCtrl, 'Z'}, O::Command, kCmdUndo}, {{kCtrl, 'D'}, O::NotBound, 0}}},
        {"wrong second key unbound", {{{kCtrl, 'K'}, O::Waiting, 0}, {{0, 'X'}, O::NotBound, 0}}},
        {"a first chord again waits again",
         {{{kCtrl, 'K'}, O::Waiting, 0}, {{kCtrl, 'K'}, O::Waiting, 0}, {{0, 'U'}, O::Command, 147}}},
    };
    for (const Case& c : cases) {
        // The wait is state inside the dispatcher, so each case needs a new one.
        CCodeEditorKeyDispatcher d;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const auto r = d.OnKey(c.steps[i].chord);
            EXPECT_EQ(r.outcome, c.steps[i].outcome) << c.name << " step " << i;
            EXPECT_EQ(r.command, c.steps[i].command) << c.name << " step " << i;
        }
    }
}

// A chord belongs to one command at a time. A one-chord key and a longer key that starts with it
// cannot both be bound, since the dispatcher could not tell whether to run the first or wait.
TEST_F(CodeEditorKeyboardTest, BindingRules) {
    // Rebinding a chord moves it; the old command keeps its other keys.
    ASSERT_TRUE(table().Bind(K::One(kCtrl, 'Z'), kCmdRedo));
    EXPECT_EQ(table().CommandOf(K::One(kCtrl, 'Z')), kCmdRedo);
    EXPECT_TRUE(table().HotKeysOf(kCmdUndo).empty());
    EXPECT_EQ(table().HotKeysOf(kCmdRedo), (std::vector<K>{K::One(kCtrl, 'Y'), K::One(kCtrl, 'Z')}));
    EXPECT_EQ(table().FirstHotKey(kCmdRedo), K::One(kCtrl, 'Y'));

    // A two-chord key pushes out the one-chord key it starts with, and back.
    ASSERT_TRUE(table().Bind(K::Two(kCtrl, 'F', 0, 'F'), 1001));
    EXPECT_EQ(table().CommandOf(K::One(kCtrl, 'F')), 0);
    ASSERT_TRUE(table().Bind(K::One(kCtrl, 'F'), kCmdFind));
    EXPECT_TRUE(table().HotKeysOf(1001).empty());

    EXPECT_FALSE(table().Bind(K::One(kCtrl, 0), 1));
    // Unbind reports whether there was a binding to remove, so the second call is false. Ctrl+F
    // was the last key of kCmdFind, so FirstHotKey then tests false too.
    EXPECT_TRUE(table().Unbind(K::One(kCtrl, 'F')));
    EXPECT_FALSE(table().Unbind(K::One(kCtrl, 'F')));
    EXPECT_FALSE(table().FirstHotKey(kCmdFind));

    // The control's defaults never take Ctrl+A or a registered command.
    for (const CodeEditorBinding& b : CCodeEditorKeyboard::ControlDefaults()) {
        EXPECT_NE(b.HotKey, K::One(kCtrl, 'A'));
        EXPECT_FALSE(b.Command >= kCmdFirstRegistered && b.Command <= kCmdLastRegistered);
    }
    table().RegisterCommand(1012, "Action Wizard", "x");
    table().RegisterCommand(1012, "Action Wizard", "Insert a new action");
    ASSERT_EQ(table().RegisteredCommands().size(), 1u);
    EXPECT_EQ(table().FindRegisteredCommand(1012)->Description, "Insert a new action");
}

// The bytes are a four-byte word holding 1, then 20 bytes per binding: the 16-byte hot-key record
// and a four-byte command, low byte first. Command 1011 is 0x3F3, stored as F3 03 00 00.
TEST_F(CodeEditorKeyboardTest, HotKeyTableBytes) {
    table().Bind(K::Two(kCtrl, 'K', kShift, 'D'), 1011);
    const std::string bytes = table().HotKeyTableBytes();
    ASSERT_EQ(bytes.size(), 4 + 20 * table().Bindings().size());
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x01\x00\x00\x00", 4));
    // The last binding: its record, then its command.
    EXPECT_EQ(bytes.substr(bytes.size() - 20), std::string("\x02\x00\x00\x00K\x00\x00\x00\x01\x00\x00\x00"
                                                           "D\x00\x00\x00\xF3\x03\x00\x00",
                                                           20));
    const auto saved = table().Bindings();
    table().RestoreDefaultHotKeys();
    ASSERT_TRUE(table().LoadHotKeyTable(bytes));
    EXPECT_EQ(table().Bindings(), saved);
    ASSERT_TRUE(table().LoadHotKeyTable(std::string("\x01\x00\x00\x00", 4)));  // an empty table is a table
    EXPECT_TRUE(table().Bindings().empty());
    // Loading replaces the table instead of adding to it, so it must be filled again before the
    // refusals below can show that nothing is lost.
    ASSERT_TRUE(table().LoadHotKeyTable(bytes));

    std::string v2 = bytes;
    v2[0] = 2;
    std::string noKey = bytes;
    // The first binding starts at byte 4 with four bytes of modifiers, so its key begins at byte
    // 8. Key 0 is refused here just as Bind refuses it.
    noKey[8] = noKey[9] = 0;  // the first binding's key
    const std::string refused[] = {"", std::string("\x01\x00\x00", 3), bytes.substr(0, bytes.size() - 1),
                                   bytes + "x", v2, noKey};
    for (const std::string& r : refused) {
        EXPECT_FALSE(table().LoadHotKeyTable(r)) << r.size();
        EXPECT_EQ(table().Bindings(), saved);
    }
}

// A macro is a word holding 1, a step count, then for each step three four-byte numbers and a
// text, the third number being the text's length in bytes. The first text is d and a two-byte
// character, so its length is 3 and the step takes 12 + 3 = 15 bytes.
TEST_F(CodeEditorKeyboardTest, MacroBytes) {
    CodeEditorMacro m;
    m.Steps = {{2170, 0, "d\xC3\xA9"}, {2329, 0, ""}, {0, kCmdUpperCase, ""}};
    const std::string bytes = m.ToBytes();
    EXPECT_EQ(bytes, std::string("\x01\x00\x00\x00\x03\x00\x00\x00"
                                 "\x7A\x08\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00" "d\xC3\xA9"
                                 "\x19\x09\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                                 "\x00\x00\x00\x00\x93\x00\x00\x00\x00\x00\x00\x00",
                                 8 + 15 + 12 + 12));
    ASSERT_TRUE(table().LoadMacroBytes(4, bytes));
    EXPECT_EQ(table().Macro(4), m);
    EXPECT_EQ(table().MacroBytes(4), bytes);
    EXPECT_EQ(table().MacroBytes(5), "");  // an empty slot has no bytes

    std::string v2 = bytes;
    v2[0] = 2;
    std::string longText = bytes;
    longText[16] = 100;  // the first text claims 100 bytes
    std::string hugeCount = bytes;
    // Byte 7 is the highest byte of the count, which becomes 0x7F000003, far more steps than the
    // remaining bytes can hold. A reader must not reserve room for it first.
    hugeCount[7] = '\x7F';
    const std::string refused[] = {"", bytes.substr(0, 7), bytes.substr(0, bytes.size() - 1), bytes + "x",
                                   v2, longText, hugeCount};
    for (const std::string& r : refused) {
        EXPECT_FALSE(table().LoadMacroBytes(4, r)) << r.size();
        EXPECT_EQ(table().Macro(4), m);
    }
    // Slots run from 0 to 9. The bytes are good, so the slot number alone causes the refusal.
    EXPECT_FALSE(table().LoadMacroBytes(10, bytes));
    EXPECT_FALSE(table().LoadMacroBytes(-1, bytes));
    EXPECT_TRUE(CodeEditorMacro().FromBytes(CodeEditorMacro().ToBytes()));
}

// ---- the settings file on a control --------------------------------------------

TEST_F(CodeEditorKeyboardTest, NoFileInstallsTheDefaultHotKeys) {
    qvtest::TempDir dir;
    table().Bind(K::One(kCtrl, 'A'), 1001);  // whatever was there goes
    CRecordingCodeEditorControl c;
    EXPECT_EQ(LoadPreferences(c, dir.winPath("_codeprefs.xml")), CCodeEditorPrefs::kNoFile);
    ASSERT_GE(c.log.size(), 4u);
    EXPECT_EQ(c.log[0], "restore hot keys");
    EXPECT_EQ(c.log[1], "unbind Ctrl+A");  // Ctrl+A's chord is freed before it is bound
    EXPECT_EQ(c.log[2], "bind Ctrl+A 137");
    EXPECT_EQ(c.log[3], "bind Ctrl+Z 129");
    // "Drop" unbinds every key of the command first: cut's default goes, then comes back.
    auto at = std::find(c.log.begin(), c.log.end(), "unbind Ctrl+X");
    // The entry after this one is read next, so the test must stop here if the search failed.
    ASSERT_NE(at, c.log.end());
    EXPECT_EQ(*(at + 1), "bind Ctrl+X 197");
    EXPECT_EQ(c.log.back(), "bind Ctrl+H 169");

    // Looked up after all the binds have run, so a later default that took a key from an earlier
    // one would show. Ctrl+Shift+F and F3 both lead to 176: a command may have several keys.
    struct Expect {
        K key;
        int32_t command;
    } expects[] = {
        {K::One(kCtrl, 'A'), 137}, {K::One(kCtrl, 'Z'), 129}, {K::One(kCtrl | kShift, 0x20), 243},
        {K::One(kCtrl | kShift, 'F'), 176}, {K::One(0, 0x72), 176}, {K::One(kCtrl, 'W'), 1012},
        {K::One(kCtrl, 'D'), 1011}, {K::One(0, 0x7B), 1002}, {K::One(kCtrl, 'P'), 1008},
        {K::One(kCtrl, 'H'), 169}, {K::One(kCtrl, 'F'), 178}, {K::One(kCtrl, 0x20), 242},
    };
    for (const Expect& e : expects) EXPECT_EQ(table().CommandOf(e.key), e.command) << HotKeyText(e.key);
    // Every dropped command ends with exactly its one key.
    for (int32_t cmd : {137, 197, 198, 140, 139, 169}) EXPECT_EQ(table().HotKeysOf(cmd).size(), 1u) << cmd;
    // Nothing but hot keys was touched.
    for (const std::string& line : c.log) EXPECT_TRUE(line.rfind("bind", 0) == 0 || line.rfind("unbind", 0) == 0 ||
                                                      line == "restore hot keys") << line;
}

// A wrong root applies nothing, not even the undo limit. A missing HotKeys section applies the
// rest, restores the defaults and adds Ctrl+A, while an empty one counts as loaded and makes no
// call. The tab size is brought into range: 0 becomes 1 and 100000 becomes 64. Properties are set
// in index order, not file order, so property 0 is logged before property 15.
TEST_F(CodeEditorKeyboardTest, LoadResultsOnAControl) {
    qvtest::TempDir dir;
    struct Case {
        const char* name;
        const char* xml;
        CCodeEditorPrefs::LoadResult result;
        std::vector<std::string> log;
    } cases[] = {
        {"other root",
         "<Prefs><UndoLevels><UndoLimit>5</UndoLimit></UndoLevels><HotKeys/></Prefs>",
         CCodeEditorPrefs::kWrongRoot, {}},
        {"no hot keys",
         "<CodePreferences><UndoLevels><UndoLimit>5</UndoLimit></UndoLevels></CodePreferences>",
         CCodeEditorPrefs::kNoHotKeys, {"undo limit 5", "restore hot keys", "bind Ctrl+A 137"}},
        {"empty hot keys",
         "<CodePreferences><HotKeys><HOTKEYS BuffSize=\"0\"/></HotKeys></CodePreferences>",
         CCodeEditorPrefs::kLoaded, {}},
        {"hostile values",
         "<CodePreferences><WindowProperties><TABSIZE>0</TABSIZE><COLORSYNTAX>7</COLORSYNTAX></WindowProperties>"
         "<Macros><Macro1 BuffSize=\"4\">AQIDBA==</Macro1></Macros>"
         "<HotKeys><HOTKEYS BuffSize=\"3\">AQID</HOTKEYS></HotKeys></CodePreferences>",
         CCodeEditorPrefs::kLoaded, {"property 0 7", "property 15 1", "load macro 1", "load hot keys"}},
        {"huge tab",
         "<CodePreferences><WindowProperties><TABSIZE>100000</TABSIZE></WindowProperties><HotKeys/></CodePreferences>",
         CCodeEditorPrefs::kLoaded, {"property 15 64"}},
    };
    for (const Case& c : cases) {
        CCodeEditorKeyboard::ResetForTests();
        // Ctrl+Q has no default command, so this binding is a marker: it is gone afterwards if the
        // load restored the defaults.
        table().Bind(K::One(kCtrl, 'Q'), 1001);
        const auto before = table().Bindings();
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("p.xml"), c.xml));
        CRecordingCodeEditorControl control;
        EXPECT_EQ(LoadPreferences(control, dir.winPath("p.xml")), c.result) << c.name;
        // The log holds attempts. In the hostile case both loads appear in it although the table
        // refuses the bytes, as the checks below confirm.
        EXPECT_EQ(control.log, c.log) << c.name;
        if (c.result == CCodeEditorPrefs::kNoHotKeys) {
            EXPECT_EQ(table().CommandOf(K::One(kCtrl, 'A')), kCmdSelectAll);
            EXPECT_EQ(table().CommandOf(K::One(kCtrl, 'Q')), 0);
        } else {
            // Refused bytes and a missing table leave the keys as they were.
            EXPECT_EQ(table().Bindings(), before) << c.name;
        }
        EXPECT_TRUE(table().Macro(1).IsEmpty()) << c.name;  // four bytes are no macro
    }
}

// Bindings and macros live in the shared table, not in a control, so the reset between saving and
// loading is what proves that they came from the file.
TEST_F(CodeEditorKeyboardTest, SavedThenLoadedGivesTheSameValues) {
    qvtest::TempDir dir;
    CRecordingCodeEditorControl a;
    // Values cycle through 1, 2 and 3, so neighbouring properties differ. Property 15, the tab
    // size, gets 1; a value outside its range would come back changed.
    for (size_t i = 0; i < kCodeEditorPropertyCount; ++i) a.SetProperty(static_cast<CodeEditorProperty>(i), 1 + (i % 3));
    CodeEditorColors colors{};
    for (size_t i = 0; i < colors.size(); ++i) colors[i] = static_cast<uint32_t>(i * 0x010203);
    a.SetColors(colors);
    a.SetFontStyles({1, 2, 4, 3, 5, 6, 7, 0, 1, 2, 4, 1});
    CodeEditorFont font;
    font.lfFaceName = "No Such Face";
    font.lfHeight = -17;
    font.lfWeight = 700;
    font.lfItalic = 1;
    a.SetFont(font);
    a.SetLineNumbers({0, 5, 3});
    a.SetUndoLimit(250);
    table().Bind(K::Two(kCtrl, 'K', kCtrl, 'D'), 1011);
    CodeEditorMacro m;
    m.Steps = {{2170, 0, "x"}, {0, kCmdLowerCase, ""}};
    table().SetMacro(9, m);
    const auto bindings = table().Bindings();
    ASSERT_TRUE(SavePreferences(a, dir.winPath("_codeprefs.xml")));

    CCodeEditorKeyboard::ResetForTests();
    CRecordingCodeEditorControl b;
    EXPECT_EQ(LoadPreferences(b, dir.winPath("_codeprefs.xml")), CCodeEditorPrefs::kLoaded);
    for (size_t i = 0; i < kCodeEditorPropertyCount; ++i) {
        const auto p = static_cast<CodeEditorProperty>(i);
        EXPECT_EQ(b.GetProperty(p), a.GetProperty(p)) << i;
    }
    EXPECT_EQ(b.GetColors(), a.GetColors());
    EXPECT_EQ(b.GetFontStyles(), a.GetFontStyles());
    EXPECT_EQ(b.GetFont(), a.GetFont());
    EXPECT_EQ(b.GetLineNumbers(), a.GetLineNumbers());
    EXPECT_EQ(b.GetUndoLimit(), 250);
    EXPECT_EQ(table().Bindings(), bindings);
    EXPECT_EQ(table().Macro(9), m);
    for (int slot = 0; slot < 9; ++slot) EXPECT_TRUE(table().Macro(slot).IsEmpty());
}
