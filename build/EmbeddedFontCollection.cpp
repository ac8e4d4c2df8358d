/*
 * Collects font files so that they travel inside a serialized object, each with the weight, italic
 * flag, character set and name it was requested by. AddFont turns a request into data in three
 * steps: fontconfig finds the host file, the whole file is read into memory, and FreeType reads
 * the embedding rights from those bytes before they are kept. Both libraries are reached through
 * one shared table of function pointers filled at run time, so without them adding a font fails
 * while loading and storing a collection still work.
 */
#include "build/EmbeddedFontCollection.h"

#include "core/Archive.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "platform/WinPath.h"

#include <fontconfig/fontconfig.h>

#include <dlfcn.h>

IMPLEMENT_SERIAL(CQXTTFInfo, CArchivable, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CEmbeddedFontCollection, CArchivable, VERSIONABLE_SCHEMA | 1)

void CQXTTFInfo::Serialize(CArchive& ar) {
    // The same calls run for storing and loading, so their order is the stored layout. Moving one
    // would make existing archives unreadable.
    ar.Dword(Weight);
    ar.Byte(Italic);
    ar.Byte(CharacterSet);
    ar.Text(FontName);
    if (ar.IsStoring()) {
        ar.WriteCount(FontData.size());
        ar.WriteBytes(FontData.data(), FontData.size());
    } else {
        // A failed read empties the buffer, so FontData ends up with all the counted bytes or with
        // none.
        const uint32_t count = ar.ReadCount();
        FontData.assign(count, '\0');
        if (count && !ar.ReadBytes(FontData.data(), count)) FontData.clear();
    }
}

namespace {

// fontconfig and FreeType, opened on first use.
class FontEngine {
public:
    // The static is built once, on the first call, and a failed load is remembered too: later
    // calls answer null without trying the libraries again.
    static const FontEngine* Get() {
        static const FontEngine engine;
        return engine.m_ok ? &engine : nullptr;
    }

    // decltype takes each signature from the fontconfig header without calling the function, so no
    // link to the library is needed.
    decltype(&FcInitLoadConfigAndFonts) InitLoadConfigAndFonts = nullptr;
    decltype(&FcConfigDestroy) ConfigDestroy = nullptr;
    decltype(&FcPatternCreate) PatternCreate = nullptr;
    decltype(&FcPatternDestroy) PatternDestroy = nullptr;
    decltype(&FcPatternAddString) PatternAddString = nullptr;
    decltype(&FcPatternAddInteger) PatternAddInteger = nullptr;
    decltype(&FcPatternGetString) PatternGetString = nullptr;
    decltype(&FcPatternGetInteger) PatternGetInteger = nullptr;
    decltype(&FcConfigSubstitute) ConfigSubstitute = nullptr;
    decltype(&FcDefaultSubstitute) DefaultSubstitute = nullptr;
    decltype(&FcFontMatch) FontMatch = nullptr;
    decltype(&FcWeightFromOpenType) WeightFromOpenType = nullptr;

    // These signatures are written by hand with untyped handles. They must match the library's
    // own, because the cast in Bind hides any mismatch from the compiler.
    int (*InitFreeType)(void** library) = nullptr;
    int (*DoneFreeType)(void* library) = nullptr;
    int (*NewMemoryFace)(void* library, const unsigned char* data, long size, long index, void** face) = nullptr;
    int (*DoneFace)(void* face) = nullptr;
    unsigned short (*GetFSTypeFlags)(void* face) = nullptr;

private:
    FontEngine() {
        void* fc = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
        void* ft = dlopen("libfreetype.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!fc || !ft) return;
        // Set before the Bind calls, since each of them can only clear it. One missing symbol thus
        // disables the whole engine, and no caller meets a null pointer in the table.
        m_ok = true;
        Bind(fc, InitLoadConfigAndFonts, "FcInitLoadConfigAndFonts");
        Bind(fc, ConfigDestroy, "FcConfigDestroy");
        Bind(fc, PatternCreate, "FcPatternCreate");
        Bind(fc, PatternDestroy, "FcPatternDestroy");
        Bind(fc, PatternAddString, "FcPatternAddString");
        Bind(fc, PatternAddInteger, "FcPatternAddInteger");
        Bind(fc, PatternGetString, "FcPatternGetString");
        Bind(fc, PatternGetInteger, "FcPatternGetInteger");
        Bind(fc, ConfigSubstitute, "FcConfigSubstitute");
        Bind(fc, DefaultSubstitute, "FcDefaultSubstitute");
        Bind(fc, FontMatch, "FcFontMatch");
        Bind(fc, WeightFromOpenType, "FcWeightFromOpenType");
        Bind(ft, InitFreeType, "FT_Init_FreeType");
        Bind(ft, DoneFreeType, "FT_Done_FreeType");
        Bind(ft, NewMemoryFace, "FT_New_Memory_Face");
        Bind(ft, DoneFace, "FT_Done_Face");
        Bind(ft, GetFSTypeFlags, "FT_Get_FSType_Flags");
    }
    template <class F> void Bind(void* lib, F& fn, const char* name) {
        fn = reinterpret_cast<F>(dlsym(lib, name));
        if (!fn) m_ok = false;
    }
    bool m_ok = false;
};

struct FoundFace {
    std::string family;  // as the font names itself
    std::string hostFile;
    // Position of the face within its file; a font collection file holds several.
    int index = 0;
};

// The face fontconfig matches for the description, when it is of the
// requested family: fontconfig offers a substitute for any name.
bool FindFace(const FontEngine& fe, const CQXTTFInfo& font, FoundFace& found) {
    // A private configuration is loaded for each search and destroyed at the end, whatever the
    // outcome.
    FcConfig* config = fe.InitLoadConfigAndFonts();
    if (!config) return false;
    bool ok = false;
    FcPattern* pattern = fe.PatternCreate();
    if (pattern) {
        fe.PatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.FontName.c_str()));
        // OpenType weights have to be converted to fontconfig's scale, where 400 becomes 80 and
        // 700 becomes 200. A weight of 0 is left out, and fontconfig's default applies.
        if (font.Weight > 0) fe.PatternAddInteger(pattern, FC_WEIGHT, fe.WeightFromOpenType(font.Weight));
        fe.PatternAddInteger(pattern, FC_SLANT, font.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        // Both substitutions must precede FontMatch: the first applies the configuration's rules,
        // the second fills in what the pattern still lacks.
        fe.ConfigSubstitute(config, pattern, FcMatchPattern);
        fe.DefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = fe.FontMatch(config, pattern, &result);
        if (match) {
            FcChar8* value = nullptr;
            // A font can carry several family names, for instance in different languages, so they
            // are tried in turn until no value is left. The strings belong to the match, hence the
            // copies taken before it is destroyed.
            for (int i = 0; fe.PatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
                const std::string family = reinterpret_cast<const char*>(value);
                if (qv::platform::EqualsNoCase(family, font.FontName)) {
                    found.family = family;
                    ok = true;
                    break;
                }
            }
            if (ok && fe.PatternGetString(match, FC_FILE, 0, &value) == FcResultMatch)
                found.hostFile = reinterpret_cast<const char*>(value);
            else ok = false;
            if (fe.PatternGetInteger(match, FC_INDEX, 0, &found.index) != FcResultMatch) found.index = 0;
            fe.PatternDestroy(match);
        }
        fe.PatternDestroy(pattern);
    }
    fe.ConfigDestroy(config);
    return ok;
}

// The OS/2 embedding-rights word of the face; false when FreeType cannot
// read the face.
bool ReadEmbeddingRights(const FontEngine& fe, const std::string& data, int index, unsigned& fsType) {
    void* library = nullptr;
    if (fe.InitFreeType(&library) != 0) return false;
    void* face = nullptr;
    // FreeType does not copy the buffer, so the data has to outlive the face; here the face is
    // closed before returning.
    const bool ok = fe.NewMemoryFace(library, reinterpret_cast<const unsigned char*>(data.data()),
                                     static_cast<long>(data.size()), index, &face) == 0;
    if (ok) {
        fsType = fe.GetFSTypeFlags(face);
        fe.DoneFace(face);
    }
    fe.DoneFreeType(library);
    return ok;
}

} // namespace

void CEmbeddedFontCollection::Clear() {
    Fonts.clear();
    ExcludedNames.clear();
}

// Answers true only when an entry was appended; a refusal leaves Fonts as it was. Regular and bold
// of one family are two entries, since weight is part of the duplicate test. That test compares
// names exactly, while the excluded names match in any case.
bool CEmbeddedFontCollection::AddFont(const CQXTTFInfo& font) {
    for (const auto& f : Fonts)
        if (f->FontName == font.FontName && f->Weight == font.Weight && f->Italic == font.Italic &&
            f->CharacterSet == font.CharacterSet)
            return false;
    for (const std::string& name : ExcludedNames)
        if (qv::platform::EqualsNoCase(name, font.FontName)) return false;

    const FontEngine* fe = FontEngine::Get();
    if (!fe) return false;
    FoundFace face;
    if (!FindFace(*fe, font, face)) return false;
    std::string data;
    // The search yields a host path, which is converted first for ReadWholeFile.
    if (!qv::platform::ReadWholeFile(qv::platform::HostToWinPath(face.hostFile), data) || data.empty())
        return false;
    unsigned fsType = 0;
    if (!ReadEmbeddingRights(*fe, data, face.index, fsType)) return false;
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
    // The requested spelling is kept, not the font's own, so that repeating the same request is
    // caught by the duplicate test above.
    added->FontName = font.FontName;
    added->FontData = std::move(data);
    Fonts.push_back(std::move(added));
    return true;
}

void CEmbeddedFontCollection::Serialize(CArchive& ar) {
    // Fonts already held are dropped before a load, but ExcludedNames stays, unlike in Clear.
    if (ar.IsLoading()) Fonts.clear();
    ar.ObjectList(Fonts);
}
