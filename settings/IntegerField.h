#pragma once
// Whole-number fields of the settings windows: the text read back as an
// integer, refused with the two usual prompts' texts.

#include <cstdint>
#include <string>

namespace integer_field {
inline constexpr const char* kNotAnInteger = "Please enter an integer.";
} // namespace integer_field

// Reads text (blanks around it allowed, a sign, decimal digits) into value.
// Without a number, or with one outside the 32-bit range: kNotAnInteger.
// With ranged, a number outside lo..hi: "Please enter an integer between lo
// and hi.". Empty when the text was taken; value is unchanged otherwise.
std::string ReadIntegerField(const std::string& text, int32_t& value, bool ranged = false, int32_t lo = 0,
                             int32_t hi = 0);
