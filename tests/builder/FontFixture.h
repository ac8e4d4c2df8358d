#pragma once
// A private fontconfig setup for the font tests: FONTCONFIG_FILE names a
// configuration that knows only copies of three DejaVu faces.

#include "support/TestSupport.h"

#include <cstdint>
#include <string>

namespace buildtest {

inline const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/";

inline uint32_t Be32(const std::string& d, size_t at) {
    return uint32_t(uint8_t(d[at])) << 24 | uint32_t(uint8_t(d[at + 1])) << 16 |
           uint32_t(uint8_t(d[at + 2])) << 8 | uint8_t(d[at + 3]);
}

// Sets the OS/2 table's embedding-rights word of a TrueType file.
inline bool PatchFsType(std::string& font, uint16_t fsType) {
    if (font.size() < 12) return false;
    const size_t tables = size_t(uint8_t(font[4])) << 8 | uint8_t(font[5]);
    for (size_t i = 0; i < tables && 12 + 16 * (i + 1) <= font.size(); ++i) {
        const size_t rec = 12 + 16 * i;
        if (font.compare(rec, 4, "OS/2") != 0) continue;
        const size_t at = Be32(font, rec + 8) + 8;
        if (at + 2 > font.size()) return false;
        font[at] = char(fsType >> 8);
        font[at + 1] = char(fsType & 0xFF);
        return true;
    }
    return false;
}

// A private fontconfig setup holding copies of DejaVu Sans, DejaVu Sans
// Bold and DejaVu Serif, the last with the given embedding-rights word.
class FontFixture {
public:
    explicit FontFixture(uint16_t serifFsType = 0)
        : m_env("FONTCONFIG_FILE", m_dir.hostPath("fonts.conf").c_str()) {
        sans = qvtest::ReadHostFile(std::string(kDejaVu) + "DejaVuSans.ttf");
        sansBold = qvtest::ReadHostFile(std::string(kDejaVu) + "DejaVuSans-Bold.ttf");
        serif = qvtest::ReadHostFile(std::string(kDejaVu) + "DejaVuSerif.ttf");
        ok = !sans.empty() && !sansBold.empty() && PatchFsType(serif, serifFsType) &&
             qvtest::WriteHostFile(m_dir.hostPath("fonts/a.ttf"), sans) &&
             qvtest::WriteHostFile(m_dir.hostPath("fonts/b.ttf"), sansBold) &&
             qvtest::WriteHostFile(m_dir.hostPath("fonts/c.ttf"), serif) &&
             qvtest::WriteHostFile(m_dir.hostPath("fonts.conf"),
                                   "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                   "<fontconfig><dir>" + m_dir.hostPath("fonts") + "</dir><cachedir>" +
                                       m_dir.hostPath("cache") + "</cachedir></fontconfig>\n");
    }

    bool ok = false;
    std::string sans, sansBold, serif;

private:
    qvtest::TempDir m_dir;
    qvtest::ScopedEnv m_env;
};

} // namespace buildtest
