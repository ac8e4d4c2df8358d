#pragma once
// The control type table and the text helpers of the control family: item
// numbers from IDs, message IDs and script constants from item numbers,
// default texts and sizes, and the escaping of texts for scripts.

#include "screens/Geometry.h"

#include <cstdint>
#include <string>

enum ControlType : int32_t {
    kCtrlButton = 1,
    kCtrlStaticText = 2,
    kCtrlScrollingText = 3,
    kCtrlComboBox = 4,
    kCtrlRadioButton = 5,
    kCtrlEditField = 6,
    kCtrlProgressBar = 7,
    kCtrlSelectPackages = 8,  // known by name only
    kCtrlCategory = 9,        // known by name only
    kCtrlCheckBox = 10,
    kCtrlListBox = 11,
    kCtrlGroupBox = 12,
    kCtrlBillboard = 13,  // known by name only
};

// The item number of types without a first ID.
inline constexpr int32_t kNoItemNumber = -99;

int32_t FirstIdOfType(int32_t type);
// ID - first ID + 1; -99 for a type without a first ID.
int32_t ItemNumberFromId(int32_t type, int32_t id);
std::string GetMessageIdPattern(int32_t type);
std::string GetScriptConstantPattern(int32_t type);
std::string DefaultTextForType(int32_t type, int32_t id);
std::string TypeDisplayName(int32_t type);
QVSize DefaultSizeForType(int32_t type);

// The pattern with its first integer conversion ("%d", "%02d", "%.2d", ...)
// filled with the number and "%%" turned into "%"; any other conversion is
// kept as it stands, so a pattern can never read a missing argument.
std::string FormatIdPattern(const std::string& pattern, int32_t number);

// The default text of a message made from a pattern for an item number:
// the type's default text for a type's own message pattern, a single space
// for an edit field's placeholder, else empty. Any spelling of the item
// number's conversion ("%02d", "%.2d", "%d", ...) names the same pattern.
std::string DefaultTextForMessagePattern(const std::string& pattern, int32_t itemNumber);

// The text with the open project's session variables expanded (unchanged
// without a project).
std::string ExpandControlText(const std::string& text);

// The text made safe inside a double- or single-quoted string of the
// script language: backslash, both quotes, tab, bell and backspace get a
// backslash escape; CR LF becomes \r\n, and so does a lone CR or LF (\r,
// \n), so the literal never breaks across lines. Every other byte stays.
std::string EscapeLuaString(const std::string& text);

// True when the text (already upper-cased) marks key as its mnemonic: the
// first occurrence of key preceded by one '&' that is not itself preceded
// by another '&'. An occurrence at the very start ends the search.
bool MnemonicMatches(const std::string& upperText, char upperKey);

// ASCII upper case of a text.
std::string UpperAscii(std::string text);
