/*
 * Converts texts byte by byte and formats numbers for display, with no state kept between calls.
 * Some functions return a changed copy, others edit the caller's string in place. The line-break
 * and escape conversions run several replacements through CStringHelper, and their order matters:
 * the longer pattern goes first.
 */
#include "controls/TextUtils.h"

#include "core/StringHelper.h"
#include "platform/WinPath.h"


using qv::platform::ToUpperAscii;

int ReplaceFirstNoCase(std::string& text, const std::string& find, const std::string& replacement) {
    if (find.empty()) return 0;
    // Folding ASCII letters keeps each byte's position, so the offset found in the upper-case copy
    // is valid in the original.
    size_t pos = ToUpperAscii(text).find(ToUpperAscii(find));
    if (pos == std::string::npos) return 0;
    text.replace(pos, find.size(), replacement);
    return 1;
}

std::string FormatNumberWithCommas(uint64_t number) {
    std::string digits = std::to_string(number);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits left are a multiple of three: "1234567" gets them before i
        // = 1 (6 left) and i = 4 (3 left). Testing i > 0 keeps "123" from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string FormatFileSizeText(uint64_t bytes) {
    constexpr uint64_t kK = 1024, kM = 1048576;
    if (bytes < kK) return "1 K";
    if (bytes < kM) return std::to_string(bytes / kK) + " K";
    if (bytes < 99 * kM)
        return std::to_string(bytes / kM) + "." + std::to_string((bytes % kM) * 10 / kM) + " MB";
    return std::to_string(bytes / kM) + " MB";
}

bool IsDigitString(const std::string& text, bool allowSign) {
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') continue;
        if (i == 0 && allowSign && (c == '+' || c == '-')) continue;
        return false;
    }
    return true;
}

std::string SpacesToUnderscores(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == ' ') c = '_';
    return out;
}

std::string LineBreaksToSpaces(std::string text) {
    CStringHelper h;
    // Replacing LF first would leave the CR of each pair behind.
    h.ReplaceAllInPlace(text, "\r\n", " ", true);
    h.ReplaceAllInPlace(text, "\n", " ", true);
    return text;
}

std::string EscapeControlChars(std::string text) {
    CStringHelper h;
    h.ReplaceAllInPlace(text, "\r\n", "\\n", true);
    h.ReplaceAllInPlace(text, "\n", "\\n", true);
    h.ReplaceAllInPlace(text, "\t", "\\t", true);
    return text;
}

void EscapeOrUnescapeInPlace(std::string& text, bool escape) {
    if (text.empty()) return;
    if (escape) {
        text = EscapeControlChars(text);
        return;
    }
    CStringHelper h;
    // Must precede the "\n" pass, which would otherwise match inside this form and leave a literal
    // "\r" in the text.
    h.ReplaceAllInPlace(text, "\\r\\n", "\r\n", false);
    h.ReplaceAllInPlace(text, "\\n", "\r\n", false);
    h.ReplaceAllInPlace(text, "\\t", "\t", false);
}

std::string TruncateWithEllipsis(const std::string& text, int maxLength) {
    if (maxLength < 0) maxLength = 0;
    if (text.size() <= static_cast<size_t>(maxLength)) return text;
    // text[keep] is the first byte dropped; while it continues a character, the cut moves back.
    // "abécde" (7 bytes) with a limit of 6 starts at 3, inside "é", and becomes "ab...".
    size_t keep = maxLength > 3 ? static_cast<size_t>(maxLength - 3) : 0;
    // Never cut inside a UTF-8 character.
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    return text.substr(0, keep) + "...";
}

void TrimRightChar(std::string* text, char ch) {
    if (!text) return;
    size_t n = text->size();
    while (n > 0 && (*text)[n - 1] == ch) --n;
    text->resize(n);
}

void TrimLeftChar(std::string* text, char ch) {
    if (!text) return;
    size_t n = 0;
    while (n < text->size() && (*text)[n] == ch) ++n;
    text->erase(0, n);
}

void TrimSlashes(std::string& text) {
    size_t b = text.find_first_not_of("\\/");
    // Nothing but separators, or an empty text: substr from npos would throw.
    if (b == std::string::npos) {
        text.clear();
        return;
    }
    size_t e = text.find_last_not_of("\\/");
    text = text.substr(b, e - b + 1);
}

bool IsUrlText(const std::string& text) {
    const std::string up = ToUpperAscii(text);
    // rfind from position 0 can match only at the start. Just the prefix counts, so "httpd" passes
    // too.
    return up.rfind("HTTP", 0) == 0 || up.rfind("FTP", 0) == 0 || up.rfind("MAILTO", 0) == 0;
}

std::string FieldMarkersToQuery(std::string text) {
    std::string out;
    out.reserve(text.size());
    // Flips at each marker whatever lies between, so an empty value still needs its own marker to
    // keep the pairs in step.
    bool equals = true;
    for (char c : text) {
        if (c == '\x01') {
            out += equals ? '=' : '&';
            equals = !equals;
        } else {
            out += c;
        }
    }
    return out;
}

std::string XorText(const std::string& text, uint8_t value) {
    std::string out = text;
    // Applying the same value twice restores the text.
    for (char& c : out) c = static_cast<char>(static_cast<uint8_t>(c) ^ value);
    return out;
}
