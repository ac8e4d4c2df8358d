// The masked edit field's mask: what each position takes, literals kept
// in place and skipped by the caret, prompts, input data both ways.

#include "screens/EditMask.h"

#include <gtest/gtest.h>

#include <string>

TEST(EditMask, EachPositionTakesOnlyItsCharacters) {
    const CEditMask mask("#9Aa?&\\#x", '_');
    ASSERT_EQ(mask.GetLength(), 8u);
    const struct {
        size_t pos;
        const char* ch;
        bool fits;
    } cases[] = {
        {0, "5", true},  {0, " ", false}, {0, "x", false},             // '#'
        {1, "5", true},  {1, " ", true},  {1, "x", false},             // '9'
        {2, "x", true},  {2, "7", true},  {2, " ", false}, {2, "-", false},  // 'A'
        {3, "x", true},  {3, " ", true},  {3, "-", false},             // 'a'
        {4, "Q", true},  {4, "7", false}, {4, "\xC3\xA9", false},      // '?': ASCII letters only
        {5, "-", true},  {5, "\xC3\xA9", true}, {5, "\t", false},      // '&': any printable
        {6, "#", false}, {6, "1", false},                              // the escaped literal '#'
        {7, "x", false},                                               // the literal 'x'
        {8, "1", false},                                               // past the end
    };
    for (const auto& c : cases) EXPECT_EQ(mask.Fits(c.pos, c.ch), c.fits) << c.pos << " '" << c.ch << "'";
    EXPECT_FALSE(mask.IsInputPosition(6));
    EXPECT_EQ(mask.GetDisplayText(), "______#x");
    // A trailing escape stands for nothing; a blank prompt by default.
    EXPECT_EQ(CEditMask("##\\", '\0').GetDisplayText(), "  ");
    EXPECT_TRUE(CEditMask("", '_').IsEmpty());
}

TEST(EditMask, TypingSkipsLiteralsAndRefusesWhatDoesNotFit) {
    CEditMask phone("(###) ###-####", '_');
    EXPECT_EQ(phone.GetDisplayText(), "(___) ___-____");
    size_t caret = 0;
    for (const char* ch : {"5", "5", "5"}) ASSERT_TRUE(phone.Type(caret, ch));
    EXPECT_EQ(caret, 6u);  // past ") "
    EXPECT_FALSE(phone.Type(caret, "x"));
    EXPECT_EQ(caret, 6u);
    for (const char* ch : {"1", "2", "3", "4", "5", "6", "7"}) ASSERT_TRUE(phone.Type(caret, ch));
    EXPECT_EQ(phone.GetDisplayText(), "(555) 123-4567");
    EXPECT_EQ(caret, 14u);
    EXPECT_FALSE(phone.Type(caret, "8"));  // full

    // Backspace goes back over literals; Delete empties the next input.
    caret = 10;
    phone.Backspace(caret);
    EXPECT_EQ(caret, 8u);
    EXPECT_EQ(phone.GetDisplayText(), "(555) 12_-4567");
    phone.Delete(9);  // on the '-': the 4 after it
    EXPECT_EQ(phone.GetDisplayText(), "(555) 12_-_567");
    phone.Clear(0, 5);
    EXPECT_EQ(phone.GetDisplayText(), "(___) 12_-_567");
    EXPECT_EQ(phone.GetInputData(), "   12  567");
    size_t start = 0;
    phone.Backspace(start);  // nothing before
    EXPECT_EQ(start, 0u);
}

TEST(EditMask, InputDataAndFieldTextBothFill) {
    CEditMask date("##/##/####", '_');
    date.SetInputData("1231x099");  // 'x' does not fit its position
    EXPECT_EQ(date.GetDisplayText(), "12/31/_099");
    date.SetText("01/02/2003");  // the field's own form
    EXPECT_EQ(date.GetDisplayText(), "01/02/2003");
    EXPECT_EQ(date.GetInputData(), "01022003");
    date.SetText("07");  // shorter: input data
    EXPECT_EQ(date.GetDisplayText(), "07/__/____");
    date.SetText("__/__/____");  // prompts are empty positions
    EXPECT_EQ(date.GetInputData(), "        ");
}
