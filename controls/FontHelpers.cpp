/*
 * Reads font names from three sources: the bytes of a TrueType file, a rich-text font table and
 * fontconfig's list of installed fonts. The file reader walks from the table directory to the
 * "name" table and then to one record, checking each offset against the data before use. The text
 * parser moves from blank to semicolon and appends what lies between. The two fontconfig functions
 * each load their own configuration and release it before returning, so they share no state.
 */
#include "controls/FontHelpers.h"

#include "platform/HostFile.h"

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <cstring>
#include <set>

namespace {

const char kUnknown[] = "Unknown";
constexpr size_t kMaxName = 255;

// Big-endian reads that fail outside the bytes.
struct Reader {
    // A reference, not a copy: the string must outlive the reader.
    const std::string& b;
    bool U16(uint64_t at, uint32_t& v) const {
        // The position is 64 bits wide, so sums of 32-bit offsets from the file cannot wrap around
        // and pass this test.
        if (at + 2 > b.size()) return false;
        v = (static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 8) | static_cast<unsigned char>(b[at + 1]);
        return true;
    }
    bool U32(uint64_t at, uint32_t& v) const {
        uint32_t hi = 0, lo = 0;
        if (!U16(at, hi) || !U16(at + 2, lo)) return false;
        v = (hi << 16) | lo;
        return true;
    }
};

} // namespace

std::string GetTrueTypeFontNameFromBytes(const std::string& bytes) {
    const Reader r{bytes};
    uint32_t tables = 0;
    if (!r.U16(4, tables)) return kUnknown;
    for (uint32_t t = 0; t < tables; ++t) {
        // The directory starts at byte 12 with 16 bytes per table: tag, checksum, offset, length.
        // The third entry (t = 2) is at 12 + 32 = 44.
        const uint64_t entry = 12 + 16ull * t;
        if (entry + 16 > bytes.size()) return kUnknown;
        if (bytes.compare(entry, 4, "name") != 0) continue;
        uint32_t tableOffset = 0, tableLength = 0, count = 0, storage = 0;
        if (!r.U32(entry + 8, tableOffset) || !r.U32(entry + 12, tableLength)) return kUnknown;
        // Added in 64 bits; in 32 bits a large offset plus a length could wrap to a small,
        // seemingly valid end.
        const uint64_t tableEnd = static_cast<uint64_t>(tableOffset) + tableLength;
        if (tableEnd > bytes.size() || tableLength < 6) return kUnknown;
        if (!r.U16(tableOffset + 2, count) || !r.U16(tableOffset + 4, storage)) return kUnknown;
        // The table has a 6-byte header and 12 bytes per record, so 10 records need at least 126
        // bytes.
        if (6 + 12ull * count > tableLength) return kUnknown;
        for (uint32_t i = 0; i < count; ++i) {
            const uint64_t rec = tableOffset + 6 + 12ull * i;
            if (rec + 12 > tableEnd) return kUnknown;
            uint32_t platform = 0, encoding = 0, language = 0, nameId = 0, length = 0, offset = 0;
            // The results of these six reads can be ignored, because the check above has shown
            // that the whole record lies inside the bytes.
            r.U16(rec, platform);
            r.U16(rec + 2, encoding);
            r.U16(rec + 4, language);
            r.U16(rec + 6, nameId);
            r.U16(rec + 8, length);
            r.U16(rec + 10, offset);
            if (platform != 1 || encoding != 0 || language != 0 || nameId != 4) continue;
            // The record's offset counts from the string storage, and the storage offset counts
            // from the start of the table.
            const uint64_t at = static_cast<uint64_t>(tableOffset) + storage + offset;
            if (at + length > tableEnd) return kUnknown;
            std::string name = bytes.substr(at, length);
            // Cuts the name at its first zero byte, if it has one.
            name.resize(std::strlen(name.c_str()));
            // The limit applies before the suffix is added, so the returned text can reach 255 +
            // 11 = 266 bytes.
            if (name.size() > kMaxName) name.resize(kMaxName);
            for (char& c : name)
                if (static_cast<unsigned char>(c) > 0x7F) c = '?';
            return name + " (TrueType)";
        }
        return kUnknown;
    }
    return kUnknown;
}

std::string GetTrueTypeFontName(const std::string& winPath) {
    std::string bytes;
    if (!qv::platform::ReadWholeFile(winPath, bytes)) return kUnknown;
    return GetTrueTypeFontNameFromBytes(bytes);
}

void ParseRtfFontTable(std::string rtf, std::vector<std::string>& names) {
    size_t pos = rtf.find("{\\fonttbl");
    if (pos == std::string::npos) return;
    // Skips the nine characters of "{\fonttbl". In "{\fonttbl{\f0\fnil Arial;}{\f1 Courier New;}}"
    // the first blank follows \fnil, which gives "Arial"; the search resumes after its semicolon
    // and gives "Courier New".
    pos += 9;
    for (;;) {
        const size_t space = rtf.find(' ', pos);
        // Without a further blank or semicolon the parse ends, and names already appended stay.
        if (space == std::string::npos) return;
        const size_t semi = rtf.find(';', space + 1);
        if (semi == std::string::npos) return;
        names.push_back(rtf.substr(space + 1, semi - space - 1));
        // One brace closes the last font entry and the other closes the table.
        if (rtf.compare(semi + 1, 2, "}}") == 0) return;
        pos = semi + 1;
    }
}

bool IsTrueTypeFace(const std::string& face) {
    if (face.empty()) return false;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    // The listed patterns carry just the properties named here, so both are needed by the loop
    // below.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    bool found = false;
    for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
        FcChar8* format = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0)
            continue;
        FcChar8* family = nullptr;
        // A font can have several family names, so each is tried. The comparison is exact because
        // fontconfig matches families without regard to case.
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
            if (face == reinterpret_cast<const char*>(family)) found = true;
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

std::vector<std::string> ListTrueTypeFaces() {
    std::set<std::string> faces;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return {};
    // An empty pattern matches every font; the format test in the loop then keeps the TrueType
    // ones.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
    FcFontSet* fonts = FcFontList(config, pattern, objects);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* format = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0)
            continue;
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
            faces.insert(reinterpret_cast<const char*>(family));
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return {faces.begin(), faces.end()};
}
