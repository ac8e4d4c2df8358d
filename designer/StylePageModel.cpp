/*
 * Presents a style as a tree of numbered items and maps each editable id to the CStyleData field
 * behind it. The ids carry the whole scheme: the item table, the colour map, the switches and the
 * offset arithmetic must agree on them, so a renumbered item has to be changed in all of these.
 * The field functions return pointers into the caller's style, or null when the id is of another
 * kind or there is no style, so a write through them takes effect at once. The override setting
 * decides whether the items can be edited and whether the style is replaced by the theme's.
 */
#include "designer/StylePageModel.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"
#include "screens/KLNScreenBase.h"
#include "screens/StyleData.h"

#include <cstdio>
#include <map>

using qv::platform::StripTrailingBackslashes;

namespace pf = qv::platform;

namespace {

using K = StyleItemKind;

// Each entry gives its id, its parent's id (-1 at the top level), a label and a kind. Parents
// stand before their children, but ids do not follow the position (5 comes right after 2), so
// items must be found by Id.
std::vector<StyleItemSpec> MakeItems() {
    std::vector<StyleItemSpec> items{
        {0, -1, "Colors", K::Category},
        {1, 0, "Use Custom Colors", K::Check},
        {2, 1, "Top Banner BG", K::Color},
        {5, 1, "Top Banner Text", K::Color},
        {3, 1, "Body BG", K::Color},
        {6, 1, "Body Text", K::Color},
        {4, 1, "Footer BG", K::Color},
        {7, 1, "Controls BG", K::Color},
        {13, 1, "Controls Text", K::Color},
        {8, 1, "Controls 3D Face", K::Color},
        {12, 1, "Button Text", K::Color},
        {9, 1, "3D Highlight", K::Color},
        {10, 1, "3D Light", K::Color},
        {11, 1, "3D Shadow", K::Color},
        {16, 1, "3D Dark Shadow", K::Color},
        {14, 1, "Controls Disabled Text", K::Color},
        {15, 1, "Progress Bar", K::Color},
        {17, -1, "Fonts", K::Category},
        {18, 17, "Use Custom Fonts", K::Check},
        {19, 18, "Top Banner Heading", K::Font},
        {20, 18, "Top Banner Subheading", K::Font},
        {21, 18, "Body Heading", K::Font},
        {22, 18, "Body Text", K::Font},
        {23, 18, "Controls", K::Font},
        {24, -1, "Images", K::Category},
        {25, 24, "Top Banner", K::Image},
        {26, 24, "Side Banner", K::Image},
        {27, 24, "Body", K::Image},
        {28, 24, "Fill Footer", K::Check},
        {29, -1, "Separators", K::Category},
        {30, 29, "Header", K::Check},
        {31, 29, "Footer", K::Check},
        {32, -1, "Offsets", K::Category},
    };
    const char* groups[3] = {"Top Banner", "Side Banner", "No Banner"};
    const char* sides[4] = {"Left", "Top", "Right", "Bottom"};
    for (int g = 0; g < 3; ++g) {
        // Each group takes five ids, the line itself and then its four sides: 33 to 37, 38 to 42
        // and 43 to 47. Banner Text X follows at 48, so a further group or side would collide with
        // the ids after it.
        const int32_t line = 33 + 5 * g;
        items.push_back({line, 32, groups[g], K::OffsetLine});
        for (int s = 0; s < 4; ++s) items.push_back({line + 1 + s, line, sides[s], K::Number});
    }
    items.push_back({48, 32, "Banner Text X", K::Number});
    items.push_back({49, 32, "Banner Text Y", K::Number});
    items.push_back({50, -1, "Size", K::Category});
    items.push_back({51, 50, "Screen Width", K::Number});
    items.push_back({52, 50, "Screen Height", K::Number});
    return items;
}

// The colour index of each colour item.
const std::map<int32_t, int>& ColorIndexes() {
    // Every Color item in MakeItems needs an entry here; without one ColorField returns null for
    // it.
    static const std::map<int32_t, int> m{
        {2, kStyleTBBG},   {5, kStyleTBTXT},    {3, kStyleBDYBG},   {6, kStyleBDYTXT},  {4, kStyleFTBG},
        {7, kStyleCBG},    {13, kStyleCTEXT},   {8, kStyleC3DFACE}, {12, kStyleCBTNTXT}, {9, kStyleC3DHLT},
        {10, kStyleC3DLIT}, {11, kStyleC3DSH},  {16, kStyleC3DSHDK}, {14, kStyleCDISTXT}, {15, kStyleCPRGRS},
    };
    return m;
}

bool HasFolderOrDrive(const std::string& name) {
    // The colon catches a name with a drive but no slash, such as "C:top.bmp".
    return name.find_first_of("\\/:") != std::string::npos;
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies by writing the style to a memory file and reading it back, so what is copied is exactly
// what Serialize handles.
void CopyStyle(const CStyleData& from, CStyleData& to) {
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        // Serialize serves both directions and so is not const; the cast is needed to store from a
        // const style.
        const_cast<CStyleData&>(from).Serialize(ar);
        ar.Close();
    }
    // The storing archive is closed and destroyed by now, so its data is in the file; loading has
    // to start from the beginning.
    file.SeekToBegin();
    // Defaults go in first, so a field the load does not set cannot keep its old value.
    to.SetDefaults();
    CArchive ar(file, CArchive::load);
    to.Serialize(ar);
    ar.Close();
}

} // namespace

const std::vector<StyleItemSpec>& CStylePageModel::Items() {
    static const std::vector<StyleItemSpec> items = MakeItems();
    return items;
}

const StyleItemSpec* CStylePageModel::FindItem(int32_t id) {
    for (const StyleItemSpec& s : Items())
        if (s.Id == id) return &s;
    return nullptr;
}

CStylePageModel::CStylePageModel(CStyleData* style, CKLNScreenBase* screen, bool themeMode, std::string themeFolder)
    : m_style(style), m_screen(screen), m_themeMode(themeMode), m_themeFolder(std::move(themeFolder)) {}

int32_t* CStylePageModel::IntField(int32_t id) const {
    if (!m_style) return nullptr;
    CStyleData& s = *m_style;
    switch (id) {
    case 1: return &s.CstClrs;
    case 18: return &s.CstFnts;
    case 28: return &s.BDFILL;
    case 30: return &s.HDSEP;
    case 31: return &s.FTSEP;
    case 48: return &s.TBTXTX;
    case 49: return &s.TBTXTY;
    case 51: return &s.ScreenW;
    case 52: return &s.ScreenH;
    default: break;
    }
    // Ids 34 to 47 are offset sides, except 38 and 43, which are group lines. The quotient picks
    // the group and the remainder the side: for 41, 41 - 33 = 8, 8 / 5 = 1 and 8 % 5 = 3, the
    // right offset of the Side Banner.
    if (id >= 34 && id <= 47 && (id - 33) % 5 != 0) {
        CStyleControlAreaOffsets& o = s.AreaOffsets[static_cast<size_t>((id - 33) / 5)];
        switch ((id - 33) % 5) {
        case 1: return &o.L;
        case 2: return &o.T;
        case 3: return &o.R;
        case 4: return &o.B;
        default: break;
        }
    }
    return nullptr;
}

uint32_t* CStylePageModel::ColorField(int32_t id) const {
    const auto it = ColorIndexes().find(id);
    return m_style && it != ColorIndexes().end() ? &m_style->Colors[static_cast<size_t>(it->second)] : nullptr;
}

CQXFont* CStylePageModel::FontField(int32_t id) const {
    // Font ids run without a gap, so 19 to 23 map to Fonts[0] to Fonts[4].
    return m_style && id >= 19 && id <= 23 ? &m_style->Fonts[static_cast<size_t>(id - 19)] : nullptr;
}

std::string* CStylePageModel::ImageField(int32_t id) const {
    if (!m_style) return nullptr;
    switch (id) {
    case 25: return &m_style->TBIMG;
    case 26: return &m_style->SBIMG;
    case 27: return &m_style->BDIMG;
    default: return nullptr;
    }
}

std::string CStylePageModel::OffsetLine(int32_t id) const {
    if (!m_style || (id != 33 && id != 38 && id != 43)) return {};
    const CStyleControlAreaOffsets& o = m_style->AreaOffsets[static_cast<size_t>((id - 33) / 5)];
    // Four 32-bit numbers of at most 11 characters, three separators of 2 and the terminator need
    // 51 bytes, so the text always fits.
    char text[64];
    std::snprintf(text, sizeof text, "%d, %d, %d, %d", o.L, o.T, o.R, o.B);
    return text;
}

// Gives the group line whose text must be refreshed after one of its sides changes: 41 gives 33 +
// 5 * 1 = 38. Ids that are not sides give 0, which is no group line's id.
int32_t CStylePageModel::OffsetLineOf(int32_t id) {
    if (id < 34 || id > 47 || (id - 33) % 5 == 0) return 0;
    return 33 + 5 * ((id - 33) / 5);
}

bool CStylePageModel::GetOverride() const {
    if (m_themeMode) return true;
    return m_screen && m_screen->OverrideProjTheme != 0;
}

// The result is true only when the whole style was replaced by the theme's, which happens on
// turning the override off. Turning it on may rewrite image names and still returns false. The
// screen's flag is set even when there is no theme style to work with.
bool CStylePageModel::ApplyOverride(bool on, const CStyleData* themeStyle, const std::string& projectThemeFolder,
                                    const std::string& programFolder) {
    if (m_themeMode) return false;
    if (m_screen) m_screen->OverrideProjTheme = on ? 1 : 0;
    if (!themeStyle || !m_style) return false;
    if (on) {
        const std::string folder = StripTrailingBackslashes(projectThemeFolder);
        // A bare image name in the style may mean a file in the project theme's folder. Once the
        // screen has a style of its own, the name is spelled out: "top.bmp" with folder "C:\Blue"
        // becomes "C:\Blue\top.bmp". Empty names and names with a folder or drive stay as they
        // are.
        for (int32_t id : {25, 26, 27}) {
            std::string& name = *ImageField(id);
            if (name.empty() || HasFolderOrDrive(name)) continue;
            // Names are looked up beside the program.
            if (pf::PathExists(StripTrailingBackslashes(programFolder) + "\\" + name)) continue;
            name = folder + "\\" + name;
        }
        return false;
    }
    CopyStyle(*themeStyle, *m_style);
    return true;
}

bool CStylePageModel::IsItemReadOnly(int32_t id) const {
    if (!GetOverride()) return true;
    const StyleItemSpec* item = FindItem(id);
    if (!item || !m_style) return false;
    // Only the colours and fonts are locked by their "Use Custom" checks. The checks themselves
    // stay editable, or they could not be turned on again.
    if (item->Kind == StyleItemKind::Color) return m_style->CstClrs == 0;
    if (item->Kind == StyleItemKind::Font) return m_style->CstFnts == 0;
    // A group line is text put together from its four sides, so it is changed only through them.
    return item->Kind == StyleItemKind::OffsetLine;
}

std::string CStylePageModel::ImageChoiceValue(const std::string& chosen, const std::function<bool()>& askCopy,
                                              const std::function<void(const std::string&)>& reportError) const {
    // Only a theme stores bare file names; for a screen the full path is kept as chosen.
    if (chosen.empty() || !m_themeMode) return chosen;
    const std::string folder = StripTrailingBackslashes(m_themeFolder);
    if (chosen.size() > folder.size() && pf::EqualsNoCase(chosen.substr(0, folder.size()), folder))
        return NameOf(chosen);
    // Without a callback, or when the answer is no, the picture stays where it is and the style
    // refers to it by full path.
    if (!askCopy || !askCopy()) return chosen;
    const std::string target = folder + "\\" + NameOf(chosen);
    std::string bytes;
    // If the read fails the write is not tried, so an existing target file is left alone.
    if (!pf::ReadWholeFile(chosen, bytes) || !pf::WriteFileAtomic(target, bytes)) {
        // The theme would name a file that is not there: keep the full path.
        if (reportError) reportError("Failed to copy file: " + chosen);
        return chosen;
    }
    return NameOf(chosen);
}

// Fill Footer is a check item, but it counts here along with the three images.
bool CStylePageModel::TouchesPictures(int32_t id) { return id == 25 || id == 26 || id == 27 || id == 28; }

std::string CStylePageModel::GetHelpTopic() const {
    if (m_themeMode) return "THEME_PROPERTIES";
    if (!m_screen) return {};
    static const std::map<uint32_t, std::string> topics{
        {100, "STATIC_TEXT_STYLE"},          {105, "SCROLLING_TEXT_STYLE"},  {110, "SELECT_INSTALL_FOLDER_STYLE"},
        {115, "SELECT_SHORTCUT_FOLDER_STYLE"}, {120, "EDIT_FIELD_STYLE"},    {125, "LICENSE_AGREEMENT_STYLE"},
        {130, "PROGRESS_BARS_STYLE"},        {135, "RADIO_BUTTONS_STYLE"},   {140, "COMBO_BOXES_STYLE"},
        {145, "SELECT_PACKAGES_STYLE"},      {150, "CHECK_BOXES_STYLE"},     {155, "SCROLLING_TEXT_PROGRESS_STYLE"},
        {160, "LIST_BOX_STYLE"},             {165, "BUTTONS_STYLE"},         {170, "CUSTOM_STYLE"},
        {175, "CUSTOM_PROGRESS_STYLE"},
    };
    // A screen type that is not in the table gives an empty topic.
    const auto it = topics.find(m_screen->Type);
    return it == topics.end() ? std::string() : it->second;
}
