/*
 * Turns the text of a number field into a 32-bit integer by narrowing two indexes past the blanks,
 * reading a sign and then adding up digits in 64 bits. The result is a prompt to show, or an empty
 * string on success. The output is written after the last check has passed, so a refusal can't
 * leave it half changed.
 */
#include "settings/IntegerField.h"

#include <cctype>
#include <limits>

std::string ReadIntegerField(const std::string& text, int32_t& value, bool ranged, int32_t lo, int32_t hi) {
    size_t i = 0, end = text.size();
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (i < end && blank(text[i])) ++i;
    while (end > i && blank(text[end - 1])) --end;
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i == end) return integer_field::kNotAnInteger;
    int64_t number = 0;
    for (; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return integer_field::kNotAnInteger;
        number = number * 10 + (text[i] - '0');
        // Stopping above 2147483648 keeps a long run of digits from overflowing the 64-bit total.
        // That one value must still pass here, because "-2147483648" is valid; without the minus
        // sign the check after the loop refuses it.
        if (number > int64_t(std::numeric_limits<int32_t>::max()) + 1) return integer_field::kNotAnInteger;
    }
    if (negative) number = -number;
    if (number > std::numeric_limits<int32_t>::max() || number < std::numeric_limits<int32_t>::min())
        return integer_field::kNotAnInteger;
    if (ranged && (number < lo || number > hi))
        return "Please enter an integer between " + std::to_string(lo) + " and " + std::to_string(hi) + ".";
    value = static_cast<int32_t>(number);
    return {};
}
