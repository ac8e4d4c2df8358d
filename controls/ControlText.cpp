/*
 * Converts texts between the form the controls hold and the form the data holds, and filter texts
 * into the dialogs' form. The two line break functions are not exact inverses: a lone CR comes
 * back as CR LF. FilterToWildcard drops trailing bars, splits at the others and widens just the
 * patterns, which are the parts at odd indexes.
 */
#include "controls/ControlText.h"

#include <vector>

std::string ToControlLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string FromControlLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // Looks back in the input, so an existing CR LF passes through without a second CR.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

namespace {

std::string WidenPatterns(const std::string& patterns) {
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t semi = patterns.find(';', start);
        std::string one = patterns.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        // Compares the whole pattern: "*.*;*.txt" becomes "*;*.txt", but "a*.*" stays.
        if (one == "*.*") one = "*";
        if (!out.empty()) out += ';';
        out += one;
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    return out;
}

} // namespace

std::string FilterToWildcard(const std::string& filter) {
    std::string text = filter;
    while (!text.empty() && text.back() == '|') text.pop_back();
    if (text.find('|') == std::string::npos) return text.empty() ? std::string("*") : WidenPatterns(text);
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '|';
        out += (i % 2 == 1) ? WidenPatterns(parts[i]) : parts[i];
    }
    // Keeps the parts in pairs: "Text|*.txt|All" ends as "Text|*.txt|All|*".
    if (parts.size() % 2 == 1) out += "|*";  // a description without its pattern
    return out;
}
