// Whole-number fields: what is taken, what is refused and with which text.
#include "settings/IntegerField.h"

#include <gtest/gtest.h>

TEST(IntegerField, TakesWholeNumbersAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ranged;
        int32_t lo, hi;
        const char* problem;  // empty: taken
        int32_t value;
    };
    // The limits are inclusive: 300 passes for 1 to 300, and 301 fails. "12x" gets the general
    // text although its row has a range, so a text that is no number is refused before the range
    // matters.
    const Case cases[] = {
        {"  42 ", false, 0, 0, "", 42},
        {"-7", false, 0, 0, "", -7},
        {"+300", true, 1, 300, "", 300},
        {"2147483647", false, 0, 0, "", 2147483647},
        {"-2147483648", false, 0, 0, "", INT32_MIN},
        {"2147483648", false, 0, 0, "Please enter an integer.", 5},
        {"99999999999999999999", false, 0, 0, "Please enter an integer.", 5},
        {"", false, 0, 0, "Please enter an integer.", 5},
        {"-", false, 0, 0, "Please enter an integer.", 5},
        {"12x", true, 1, 300, "Please enter an integer.", 5},
        {"1 2", false, 0, 0, "Please enter an integer.", 5},
        {"0", true, 1, 300, "Please enter an integer between 1 and 300.", 5},
        {"301", true, 0, 300, "Please enter an integer between 0 and 300.", 5},
    };
    for (const Case& c : cases) {
        // The 5 is a marker. Refused rows expect it back, which shows that a bad text leaves the
        // caller's value untouched.
        int32_t value = 5;
        EXPECT_EQ(ReadIntegerField(c.text, value, c.ranged, c.lo, c.hi), c.problem) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}
