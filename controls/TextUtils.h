#pragma once
// Small text conversions shared by the windows and the project code. Texts
// are UTF-8 byte strings; lengths count bytes; letter case folds ASCII only.

#include <cstdint>
#include <string>

// Replaces the first occurrence of find (letter case ignored) by
// replacement: 1. 0, with the text unchanged, when find is absent or empty.
int ReplaceFirstNoCase(std::string& text, const std::string& find, const std::string& replacement);

// 1234567 -> "1,234,567", over the whole 64-bit range (file sizes: the
// file list's Size column, the file properties' size).
std::string FormatNumberWithCommas(uint64_t number);

// "1 K" below 1,024 bytes; whole kilobytes and " K" below 1 MB; megabytes
// with one truncated tenth and " MB" below 99 MB ("12.3 MB"); whole
// megabytes and " MB" from there on.
std::string FormatFileSizeText(uint64_t bytes);

// True when every character is a decimal digit (an empty text is true); with
// allowSign the first may also be '+' or '-'.
bool IsDigitString(const std::string& text, bool allowSign);

std::string SpacesToUnderscores(const std::string& text);
// Every CR LF, then every remaining LF, becomes one space.
std::string LineBreaksToSpaces(std::string text);
// CR LF and LF become the two characters "\n", a tab "\t".
std::string EscapeControlChars(std::string text);
// escape: as EscapeControlChars. Otherwise the reverse: "\r\n" and then
// "\n" become CR LF, "\t" a tab, letter case ignored ("\N" too). Empty texts
// are left alone.
void EscapeOrUnescapeInPlace(std::string& text, bool escape);

// A text longer than maxLength: its first maxLength - 3 bytes (cut back to
// a whole UTF-8 character) and "...".
std::string TruncateWithEllipsis(const std::string& text, int maxLength);

// Remove every trailing / leading occurrence of ch; null does nothing.
void TrimRightChar(std::string* text, char ch);
void TrimLeftChar(std::string* text, char ch);
// Removes leading, then trailing backslashes and slashes.
void TrimSlashes(std::string& text);

// Starts with "http", "ftp" or "mailto", letter case ignored.
bool IsUrlText(const std::string& text);

// Control character 1 becomes "=" and "&" in turn: a\1b\1c\1d -> a=b&c=d.
std::string FieldMarkersToQuery(std::string text);

// Every byte combined with value by exclusive or; the length stays.
std::string XorText(const std::string& text, uint8_t value);
