/*
 * Tests the helpers behind screen controls: the table of control types, the patterns that message
 * and item IDs are made from, text escaping and mnemonics, and the fixed-size item list. A
 * control's numeric ID is first turned into an item number within its type. That number is then
 * put into a pattern to form an ID or a default text such as Button 03. Unknown types and patterns
 * yield neutral values instead of failing.
 */
#include "screens/ControlTypes.h"
#include "screens/ScreenItemList.h"

#include "core/ProjectContext.h"

#include <gtest/gtest.h>

#include <vector>

// The item number is the ID minus the type's first ID plus 1. Buttons start at 121, so 121 gives 1
// and 100 gives -20; IDs below the range are not clamped. Types without an ID range give -99 and
// empty texts.
TEST(ControlTypes, TableAndItemNumbers) {
    struct Case {
        int32_t type, id;
        int32_t item;
        const char* msg;
        const char* text;
    } cases[] = {
        {kCtrlCheckBox, 1300, 1, "IDS_CTRL_CHECK_BOX_%02d", "Option 01"},
        {kCtrlCheckBox, 1299, 0, "IDS_CTRL_CHECK_BOX_%02d", "Option 00"},
        {kCtrlCheckBox, 1302, 3, "IDS_CTRL_CHECK_BOX_%02d", "Option 03"},
        {kCtrlButton, 121, 1, "IDS_CTRL_BUTTON_%02d", "Button 01"},
        {kCtrlButton, 100, -20, "IDS_CTRL_BUTTON_%02d", "Button -20"},
        {kCtrlStaticText, 211, 1, "IDS_CTRL_STATICTEXT_LABEL_%02d", "Your text goes here."},
        {kCtrlScrollingText, 400, 1, "IDS_CTRL_SCROLLTEXT_BODY_%02d", "Insert your text here..."},
        {kCtrlComboBox, 502, 1, "IDS_CTRL_COMBOBOX_%02d_DEFAULT", ""},
        {kCtrlRadioButton, 604, 1, "IDS_CTRL_RADIO_BUTTON_%02d", "Option 01"},
        {kCtrlGroupBox, 1600, 1, "IDS_CTRL_GROUP_BOX_%02d", "GroupBox"},
        {kCtrlBillboard, 1701, 2, "IDS_CTRL_BILLBOARD_%02d", ""},
        {kCtrlSelectPackages, 5, -99, "", ""},
        {kCtrlCategory, 5, -99, "", ""},
        {77, 5, -99, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ItemNumberFromId(c.type, c.id), c.item) << c.type << "/" << c.id;
        EXPECT_EQ(GetMessageIdPattern(c.type), c.msg) << c.type;
        EXPECT_EQ(DefaultTextForType(c.type, c.id), c.text) << c.type << "/" << c.id;
    }
    EXPECT_EQ(TypeDisplayName(13), "Billboard");
    EXPECT_EQ(TypeDisplayName(8), "");
    EXPECT_EQ(FirstIdOfType(9), -99);
    EXPECT_EQ(GetScriptConstantPattern(kCtrlListBox), "CTRL_LIST_BOX_%02d");
    EXPECT_EQ(DefaultSizeForType(kCtrlComboBox), (QVSize{90, 21}));
    EXPECT_EQ(DefaultSizeForType(8), (QVSize{50, 16}));
    EXPECT_EQ(DefaultSizeForType(99), (QVSize{50, 16}));
    // No overflow at the ends of the ID range.
    EXPECT_EQ(ItemNumberFromId(kCtrlButton, INT32_MIN), static_cast<int32_t>(0x80000000u - 121u + 1u));
}

TEST(ControlTypes, PatternFormatting) {
    // A width counts the minus sign and a precision counts digits, so -3 becomes -3 with %02d but
    // -03 with %.2d. Only the first integer conversion is filled: A%dB%d gives A1B%d. A %s, a lone
    // percent sign at the end and an oversized width stay as they are.
    struct Case {
        const char* pattern;
        int32_t n;
        const char* out;
    } cases[] = {
        {"IDS_%02d", 7, "IDS_07"},   {"IDS_%02d", 123, "IDS_123"},    {"IDS_%02d", -3, "IDS_-3"},
        {"X_%.2d", -3, "X_-03"},     {"X_%.2d", 4, "X_04"},           {"%d%%", 5, "5%"},
        {"A%sB%d", 1, "A%sB1"},      {"A%dB%d", 1, "A1B%d"},          {"plain", 9, "plain"},
        {"end%", 1, "end%"},         {"%-4d|", 1, "1   |"},         {"%99999d", 1, "%99999d"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatIdPattern(c.pattern, c.n), c.out) << c.pattern;
    EXPECT_EQ(DefaultTextForMessagePattern("IDS_CTRL_BUTTON_%02d", 3), "Button 03");
    EXPECT_EQ(DefaultTextForMessagePattern("IDS_CTRL_STATICTEXT_LABEL_%02d", 3), "Your text goes here.");
    // The edit mask place holder has a single blank as its default, which is not the same as the
    // empty text for an unknown pattern.
    EXPECT_EQ(DefaultTextForMessagePattern("IDS_CTRL_EDIT_MASK_PLACE_HOLDER_%.2d", 3), " ");
    EXPECT_EQ(DefaultTextForMessagePattern("IDS_CTRL_COMBOBOX_%02d_ITEMS", 3), "");
}

// The screens spell an item pattern "%.2d", the type table "%02d": any
// spelling of the conversion finds the type's default text.
TEST(ControlTypes, DefaultTextForAnySpellingOfThePattern) {
    // The text around the conversion still has to match: a trailing _X finds nothing, and neither
    // does a pattern without a conversion. %.2x fails because it is not a decimal conversion,
    // while %02i counts the same as %02d.
    struct Case {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"IDS_CTRL_BUTTON_%.2d", "Button 03"},
        {"IDS_CTRL_BUTTON_%d", "Button 03"},
        {"IDS_CTRL_BUTTON_%2d", "Button 03"},
        {"IDS_CTRL_CHECK_BOX_%.2d", "Option 03"},
        {"IDS_CTRL_RADIO_BUTTON_%02i", "Option 03"},
        {"IDS_CTRL_STATICTEXT_LABEL_%.2d", "Your text goes here."},
        {"IDS_CTRL_EDIT_MASK_PLACE_HOLDER_%02d", " "},
        {"IDS_CTRL_BUTTON_%.2x", ""},
        {"IDS_CTRL_BUTTON_%.2d_X", ""},
        {"IDS_CTRL_BUTTON_", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DefaultTextForMessagePattern(c.pattern, 3), c.text) << c.pattern;
}

// Item IDs are made from patterns of tables and callers: a pattern is never
// a printf format.
TEST(ControlTypes, FormatItemIdFillsOnlyTheItemNumber) {
    struct Case {
        const char* pattern;
        const char* out;
    } cases[] = {
        {"IDS_CTRL_BUTTON_%.2d", "IDS_CTRL_BUTTON_07"},
        {"%%EditVar%.2d%%", "%EditVar07%"},
        {"%s%s%s%n %.2d", "%s%s%s%n 07"},
        {"no number", "no number"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatItemId(c.pattern, 7), c.out) << c.pattern;
    // The result is 302 characters long and must arrive whole, so no short fixed buffer may limit
    // it.
    const std::string longPattern = std::string(300, 'x') + "%.2d";
    EXPECT_EQ(FormatItemId(longPattern.c_str(), 7), std::string(300, 'x') + "07");
    EXPECT_EQ(FormatItemId(nullptr, 7), "");
}

TEST(ControlTypes, EscapeLuaString) {
    EXPECT_EQ(EscapeLuaString(std::string("a\"b\\\r\n")), "a\\\"b\\\\\\r\\n");
    // A lone CR or LF would end the literal: escaped like the pair.
    EXPECT_EQ(EscapeLuaString("x\ny\rz"), "x\\ny\\rz");
    EXPECT_EQ(EscapeLuaString("\r\r\n\n"), "\\r\\r\\n\\n");
    EXPECT_EQ(EscapeLuaString("it's\t\a\b"), "it\\'s\\t\\a\\b");
    EXPECT_EQ(EscapeLuaString("\\\""), "\\\\\\\"");
    EXPECT_EQ(EscapeLuaString(""), "");
    // The length is given because a plain literal would end at the NUL. The NUL passes through
    // unescaped and does not cut the text.
    EXPECT_EQ(EscapeLuaString(std::string("\0q", 2)), std::string("\0q", 2));
}

TEST(ControlTypes, MnemonicRule) {
    // A doubled && stands for a literal ampersand, so &&NEXT has no mnemonic, and X&&Y&Y finds its
    // Y only at the later single &. In N&EXT &N the mnemonic is E, and the second mark is not
    // considered.
    struct Case {
        const char* text;
        char key;
        bool match;
    } cases[] = {
        {"&NEXT", 'N', true},    {"&&NEXT", 'N', false},    {"N&EXT &N", 'N', false},
        {"B&ACK", 'A', true},    {"NA&ME", 'M', true},      {"X&&Y&Y", 'Y', true},
        {"NONE", 'N', false},    {"", 'N', false},          {"&", '&', false},
        {"A&&&B", 'B', false},
    };
    for (const auto& c : cases) EXPECT_EQ(MnemonicMatches(c.text, c.key), c.match) << c.text;
    // Bytes above 127 are left alone, which keeps the two-byte UTF-8 character intact.
    EXPECT_EQ(UpperAscii("a&b\xC3\xA9z"), "A&B\xC3\xA9Z");
}

TEST(ControlTypes, ExpandControlTextUsesTheProject) {
    // With no project context set, the text comes back unchanged.
    EXPECT_EQ(ExpandControlText("%ProductName%"), "%ProductName%");
    struct Ctx : IProjectContext {
        std::string ExpandSessionVars(const std::string& t) override { return t == "%ProductName%" ? "Demo" : t; }
    } ctx;
    // ctx is declared first and so outlives the scope that refers to it.
    ScopedProjectContext scoped(&ctx);
    EXPECT_EQ(ExpandControlText("%ProductName%"), "Demo");
}

// Removing from a list whose every slot is used: the last slot becomes
// free, nothing is read or written past the end.
TEST(ItemList, RemoveFromAFullList) {
    struct Case {
        int32_t remove;
        int32_t count;  // as stored; above the slots counts as full
        bool removed;
        std::vector<int32_t> after;
        int32_t countAfter;
    } cases[] = {
        {4, 4, true, {7, 5, 6, kNoItem}, 3},
        {7, 4, true, {4, 5, 6, kNoItem}, 3},
        {6, 4, true, {4, 7, 5, kNoItem}, 3},
        {6, 9, true, {4, 7, 5, kNoItem}, 3},
        {8, 4, false, {4, 7, 5, 6}, 4},
    };
    for (const Case& c : cases) {
        int32_t order[4] = {4, 7, 5, 6};
        int32_t count = c.count;
        EXPECT_EQ(ItemListRemove(order, 4, count, c.remove), c.removed) << c.remove;
        EXPECT_EQ(std::vector<int32_t>(order, order + 4), c.after) << c.remove;
        EXPECT_EQ(count, c.countAfter) << c.remove;
        // After a failed removal there is no removed item to look for, so 99, which is in none of
        // the lists, is used.
        EXPECT_FALSE(ItemListIsShown(order, 4, count, c.removed ? c.remove : 99));
        // Adding succeeds exactly when a slot was freed. After a failed removal the list is still
        // full and the new item is turned away.
        EXPECT_EQ(ItemListAdd(order, 4, count, 1), c.removed) << "a freed slot takes a new item";
    }
}
