/*
 * Converts between ordinary strings and the fixed-size version record, whose text fields are
 * zero-padded and whose versions are packed two 16-bit parts to a word.
 */
#include "builder/VersionResourceInfo.h"

#include <cstring>

VersionResourceInfo MakeEmptyVersionResourceInfo() {
    VersionResourceInfo info;
    std::memset(&info, 0, sizeof info);
    return info;
}

void ParseVersionWords(const std::string& text, uint32_t& ms, uint32_t& ls) {
    const std::string version = text.empty() ? "1.0.0.0" : text;
    uint32_t parts[4] = {0, 0, 0, 0};
    size_t start = 0;
    for (int i = 0; i < 4 && start <= version.size(); ++i) {
        size_t dot = version.find('.', start);
        if (dot == std::string::npos) dot = version.size();
        uint32_t value = 0;
        // An empty part, as in "1..2", counts as 0.
        bool numeric = dot > start;
        for (size_t k = start; k < dot && numeric; ++k) {
            char c = version[k];
            if (c < '0' || c > '9') {
                numeric = false;
            } else {
                // Reducing at each digit keeps long numbers from overflowing: 65537 becomes 1.
                value = (value * 10 + static_cast<uint32_t>(c - '0')) % 65536;
            }
        }
        parts[i] = numeric ? value : 0;
        // For "1.2" this ends at 4, past the size of 3, so the loop stops and the other parts stay
        // 0.
        start = dot + 1;
    }
    ms = (parts[0] << 16) | parts[1];
    ls = (parts[2] << 16) | parts[3];
}

void SetVersionText(char (&field)[kVersionTextField], const std::string& text) {
    size_t n = text.size() < kVersionTextField - 1 ? text.size() : kVersionTextField - 1;
    if (n < text.size()) {
        // Back off over continuation bytes so a cut never splits a sequence.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    }
    // Clearing first leaves no old text behind and guarantees a closing zero.
    std::memset(field, 0, kVersionTextField);
    std::memcpy(field, text.data(), n);
}

std::string GetVersionText(const char (&field)[kVersionTextField]) {
    size_t n = 0;
    while (n < kVersionTextField && field[n] != '\0') ++n;
    return std::string(field, n);
}
