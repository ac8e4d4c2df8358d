/*
 * Loads one action argument from XML, checks values against its constraints, and holds the rule
 * for variable names. ReadXml fills the fields, and ValidateValue then goes by DataType to a
 * length or a number range check that reads Constraints. These are either "none" or two bounds
 * with a comma between them, where "*" leaves a side open. Each check clears the message first and
 * fills it only when it returns false. The number readers don't report errors: text without a
 * number simply reads as 0.
 */
#include "scripting/ActionArgument.h"

#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/WinPath.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

IMPLEMENT_DYNCREATE(CActionArgument, CArchivable)

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Any byte from 0x80 up counts as a letter, so characters outside ASCII are accepted without being
// decoded.
bool IsLetter(char c) { return IsAsciiLetter(c) || static_cast<unsigned char>(c) >= 0x80; }

// Leading blanks, optional sign, digits; stops at the first other
// character; no digits give 0. Saturates at the 32-bit limits.
int32_t ReadInteger(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    int64_t v = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
        v = v * 10 + (s[i] - '0');
        // Capping after each digit keeps the 64-bit value from overflowing on long input. The cap
        // is one above INT_MAX so that "-2147483648" can still be reached; the positive case is
        // brought down to INT_MAX after the sign is applied.
        if (v > static_cast<int64_t>(INT_MAX) + 1) v = static_cast<int64_t>(INT_MAX) + 1;
    }
    if (neg) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    return static_cast<int32_t>(v);
}

// Leading blanks, sign, digits, fraction and exponent; stops at the first
// other character; no number gives 0. Independent of the C locale.
double ReadDecimal(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool neg = false;
    // The sign is taken off here because std::from_chars doesn't accept a leading plus.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    if (i >= s.size() || !(IsDigit(s[i]) || s[i] == '.')) return 0.0;  // no "inf", "nan" or second sign
    double v = 0.0;
    auto r = std::from_chars(s.data() + i, s.data() + s.size(), v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) v = 0.0;
    // On a range error std::from_chars leaves v unchanged, so it can't tell too large from too
    // small; strtod can.
    if (r.ec == std::errc::result_out_of_range) v = std::strtod(s.c_str() + i, nullptr);  // inf or 0
    return neg ? -v : v;
}

// Splits at ',' dropping empty parts; no blanks are trimmed.
std::vector<std::string> SplitBounds(const std::string& constraints) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The start may equal the size after a trailing comma; that last round finds an empty part and
    // ends the loop. "1,,20" gives "1" and "20", while ",5" gives a single part, which the checks
    // refuse as a constraint.
    while (start <= constraints.size()) {
        size_t comma = constraints.find(',', start);
        if (comma == std::string::npos) comma = constraints.size();
        if (comma > start) parts.push_back(constraints.substr(start, comma - start));
        start = comma + 1;
    }
    return parts;
}

// Digits, "-" first, "." at most once and not last.
bool IsPlainNumber(const std::string& v) {
    if (v.empty()) return false;
    bool dot = false;
    for (size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        if (IsDigit(c)) continue;
        if (c == '-' && i == 0) continue;
        if (c == '.' && !dot && i + 1 < v.size()) {
            dot = true;
            continue;
        }
        return false;
    }
    return true;
}

std::string Format(const char* fmt, double v) {
    // The largest double printed with %f takes over 300 characters, hence a bigger buffer than for
    // the integer form. snprintf cuts off whatever would not fit.
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

std::string Format(const char* fmt, int v) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

const char kInvalidConstraint[] = "Invalid constraint specified.";

} // namespace

// Accepts two starting positions: the tag is the current child, which is then entered, or the
// document already stands on the element itself. When neither holds it returns false without
// moving.
bool EnterRecordElement(CXmlDocument& doc, const char* tag) {
    if (doc.GetChildIndex() != 0 && doc.GetChildElementName() == tag) {
        if (!doc.EnterElement()) return false;
    } else if (doc.GetCurrentIndex() == 0 || doc.GetNodeName() != tag) {
        return false;
    }
    // Resetting the child position to 0 lets the caller's searches begin at the first child,
    // wherever an earlier search had stopped.
    doc.SetPosition(doc.GetParentIndex(), doc.GetCurrentIndex(), 0);
    return true;
}

int CActionArgument::ReadXml(CXmlDocument& doc) {
    if (!EnterRecordElement(doc, "Arg")) return 0;
    int ok = 0;
    // The name decides whether the record counts: without it the other fields stay untouched and
    // the result is 0, but the element is still left below.
    if (XmlReadString(doc, "Name", &Name)) {
        ok = 1;
        XmlReadString(doc, "Description", &Description);
        XmlReadString(doc, "Type", &Type);
        XmlReadString(doc, "Default", &Default);
        XmlReadInt(doc, "Required", &Required);
        if (XmlSeekChild(doc, "EasyMode") && doc.EnterElement()) {
            // Each search starts behind the child the previous one found.
            if (doc.FindChildElement("Default")) EasyModeDefault = doc.GetChildText();
            if (doc.FindChildElement("DataType")) DataType = doc.GetChildText();
            if (doc.FindChildElement("Constraints")) Constraints = doc.GetChildText();
            doc.LeaveElement();
        }
    }
    doc.LeaveElement();
    return ok;
}

// Data types other than the three named here are accepted without looking at Constraints.
bool CActionArgument::ValidateValue(const std::string& value, std::string& message) const {
    message.clear();
    if (DataType == "string" || DataType == "multiline") return CheckLength(value, message);
    if (DataType == "number") return CheckNumberRange(value, message);
    return true;
}

bool CActionArgument::CheckLength(const std::string& value, std::string& message) const {
    message.clear();
    if (qv::platform::EqualsNoCase(Constraints, "none")) return true;
    std::vector<std::string> parts = SplitBounds(Constraints);
    if (parts.size() != 2) {
        message = kInvalidConstraint;
        return false;
    }
    const int64_t length = static_cast<int64_t>(value.size());
    // A "*" as the minimum holds no digits and reads as 0, so it sets no lower limit. With "2,5",
    // "a" is too short and "abcdef" too long.
    int32_t min = ReadInteger(parts[0]);
    if (length < min) {
        message = Format("String must be at least %d characters in length", min);
        return false;
    }
    if (parts[1] != "*") {
        int32_t max = ReadInteger(parts[1]);
        if (length > max) {
            message = Format("String must not exceed %d characters in length", max);
            return false;
        }
    }
    return true;
}

bool CActionArgument::CheckNumberRange(const std::string& value, std::string& message) const {
    message.clear();
    if (qv::platform::EqualsNoCase(Constraints, "none")) return true;
    std::vector<std::string> parts = SplitBounds(Constraints);
    if (parts.size() != 2) {
        message = kInvalidConstraint;
        return false;
    }
    // Only plain numbers are compared with the bounds; other text, such as "12abc", is accepted.
    // Malformed constraints are reported before this point, whatever the value is. With "1,10", 0
    // and 11 are refused and 5 passes.
    if (!IsPlainNumber(value)) return true;
    double v = ReadDecimal(value);
    if (parts[0] != "*") {
        double lower = ReadDecimal(parts[0]);
        if (v < lower) {
            message = Format("Number must be greater than %f.", lower);
            return false;
        }
    }
    if (parts[1] != "*") {
        double upper = ReadInteger(parts[1]);
        if (v > upper) {
            message = Format("Number must be less than %f.", upper);
            return false;
        }
    }
    return true;
}

bool IsValidVariableName(const std::string& name, std::string& message) {
    message.clear();
    // Counts characters from 1, not bytes, for the error message. In UTF-8 "é-x" the second byte
    // of "é" is skipped, so "-" is reported at position 2. An empty name passes.
    int position = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if ((c & 0xC0) == 0x80) continue;  // inside a multibyte character
        ++position;
        char ch = name[i];
        bool ok = position == 1 ? (IsLetter(ch) || ch == '_')
                                : (IsLetter(ch) || IsDigit(ch) || ch == '.' || ch == '_' || ch == '[' || ch == ']');
        if (ok) continue;
        // A leading digit gets its own message because digits are valid from the second character
        // on.
        if (position == 1 && IsDigit(ch)) {
            message = "The first character in a variable cannot be numeric.";
        } else {
            message = Format("Only alphanumeric characters and the following characters (. _ [ ]) are valid in "
                             "variables.  The character at position %d is in error.",
                             position);
        }
        return false;
    }
    return true;
}
