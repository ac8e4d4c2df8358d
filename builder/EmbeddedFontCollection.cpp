/*
 * Collects copies of installed fonts so that an archive can carry them. AddFont turns away
 * duplicates and excluded names first, then has fontconfig locate the font file, reads it whole
 * and lets FreeType check its embedding rights; the entry joins the list only when all of that
 * succeeded. The collection's own Serialize stores or loads that list but leaves the excluded
 * names out.
 */
#include "builder/EmbeddedFontCollection.h"

#include "core/Archive.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPath.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

IMPLEMENT_SERIAL(CQXTTFInfo, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CEmbeddedFontCollection, CArchivable, VERSIONABLE_SCHEMA | 1)

void CQXTTFInfo::Serialize(CArchive& ar) {
    // These calls serve loading and storing alike, so their order is the stored layout: changing
    // it makes existing archives unreadable.
    ar.Dword(Weight);
    ar.Byte(Italic);
    ar.Byte(CharacterSet);
    ar.Text(FontName);
    if (ar.IsStoring()) {
        ar.WriteCount(FontData.size());
        ar.WriteBytes(FontData.data(), FontData.size());
    } else {
        const uint32_t count = ar.ReadCount();
        FontData.assign(count, '\0');
        // A failed read drops the partly filled buffer, so the entry keeps its description with
        // empty data.
        if (count && !ar.ReadBytes(FontData.data(), count)) FontData.clear();
    }
}

namespace {

// Only meaningful when FindFace returned true: a match without a file name can leave family set.
struct FoundFace {
    std::string family;  // as the font names itself
    std::string hostFile;
    int index = 0;
};

// The face fontconfig matches for the description, when it is of the
// requested family: fontconfig offers a substitute for any name.
bool FindFace(const CQXTTFInfo& font, FoundFace& found) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return false;
    bool ok = false;
    FcPattern* pattern = FcPatternCreate();
    if (pattern) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.FontName.c_str()));
        // Converts to fontconfig's own scale, where 400 becomes 80 and 700 becomes 200. A weight
        // of 0 or less is left to the defaults.
        if (font.Weight > 0) FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(font.Weight));
        FcPatternAddInteger(pattern, FC_SLANT, font.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        // Both substitutions must come before FcFontMatch, which expects a completed pattern.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        if (match) {
            FcChar8* value = nullptr;
            // A face may carry several family names, and any of them may match. The strings belong
            // to the match, hence the copies made before it is destroyed.
            for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
                const std::string family = reinterpret_cast<const char*>(value);
                if (qv::platform::EqualsNoCase(family, font.FontName)) {
                    found.family = family;
                    ok = true;
                    break;
                }
            }
            if (ok && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch)
                found.hostFile = reinterpret_cast<const char*>(value);
            else ok = false;
            if (FcPatternGetInteger(match, FC_INDEX, 0, &found.index) != FcResultMatch) found.index = 0;
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return ok;
}

// The OS/2 embedding-rights word of the face; false when FreeType cannot
// read the face.
bool ReadEmbeddingRights(const std::string& data, int index, unsigned& fsType) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return false;
    FT_Face face = nullptr;
    // FreeType does not copy the bytes, so data must outlive the face.
    const bool ok = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(data.data()),
                                       static_cast<FT_Long>(data.size()), index, &face) == 0;
    if (ok) {
        fsType = FT_Get_FSType_Flags(face);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ok;
}

} // namespace

void CEmbeddedFontCollection::Clear() {
    Fonts.clear();
    ExcludedNames.clear();
}

bool CEmbeddedFontCollection::AddFont(const CQXTTFInfo& font) {
    // The name is compared with case here, unlike the excluded names below; weights 400 and 700 of
    // one font are two entries.
    for (const auto& f : Fonts)
        if (f->FontName == font.FontName && f->Weight == font.Weight && f->Italic == font.Italic &&
            f->CharacterSet == font.CharacterSet)
            return false;
    for (const std::string& name : ExcludedNames)
        if (qv::platform::EqualsNoCase(name, font.FontName)) return false;

    FoundFace face;
    if (!FindFace(font, face)) return false;
    std::string data;
    if (!qv::platform::ReadWholeFile(qv::platform::HostToWinPath(face.hostFile), data) || data.empty())
        return false;
    // Only the low four bits decide: 0x0102 gives 2 and is refused, 0x0104 gives 4 and passes.
    unsigned fsType = 0;
    if (!ReadEmbeddingRights(data, face.index, fsType)) return false;
    // Restricted-licence embedding: the only usage value that forbids it.
    if ((fsType & 0x000F) == 0x0002) {
        qv::platform::ShowPrompt("Cannot include font \"" + face.family +
                                     "\" with this application.\r\nIt is a non-embeddable font.",
                                 "", qv::platform::PromptButtons::Ok);
        return false;
    }
    auto added = std::make_unique<CQXTTFInfo>();
    added->Weight = font.Weight;
    added->Italic = font.Italic;
    added->CharacterSet = font.CharacterSet;
    // Keeps the requested spelling, not the font's own, so that the same request is recognised as
    // a duplicate next time.
    added->FontName = font.FontName;
    added->FontData = std::move(data);
    Fonts.push_back(std::move(added));
    return true;
}

void CEmbeddedFontCollection::Serialize(CArchive& ar) {
    // Loading replaces the fonts held so far, while ExcludedNames stays as it was.
    if (ar.IsLoading()) Fonts.clear();
    ar.ObjectList(Fonts);
}
