/*
 * Holds the decisions of the Background and Theme pages as plain functions, so the pages can ask
 * for them without passing a window. For the Background page, settings are reduced to a small
 * input record, from which a map of control id to enabled state is worked out; fonts are converted
 * to and from the font dialog's form. For the Theme page, the preview style goes through one clamp
 * on reading, writing and mapping to a banner style, and there are helpers for the sample screen,
 * the theme order and the message texts.
 */
#include "settings/AppearancePageRules.h"

#include "core/SettingsStore.h"
#include "core/XmlDocument.h"
#include "core/XmlValues.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"
#include "project/MainWindowSettingsData.h"

#include <algorithm>
#include <numeric>

using namespace bgpage;

// ---- Background page -------------------------------------------------------------

BackgroundEnablingInput BackgroundEnablingOf(const CMainWindowSettingsData& s) {
    BackgroundEnablingInput in;
    // The settings hold these switches as numbers; any value but 0 counts as on.
    in.show = s.ShowBackGroundWindow != 0;
    in.appearance = s.WindowAppearance;
    in.headline3d = s.Headline3d != 0;
    in.subHeading3d = s.SubHeading3d != 0;
    in.footer3d = s.Footer3d != 0;
    return in;
}

const std::vector<int>& BackgroundControlIds() {
    // The show box is left out because it has to stay usable when the rest is disabled. The order
    // is kept here because the map from BackgroundEnabling is sorted by id.
    static const std::vector<int> ids = {
        IDC_STANDARD, IDC_BORDERED, IDC_KIOSK, IDC_SOLID, IDC_GRADIENT, IDC_IMAGE, IDC_SOLID_COLOR,
        IDC_GRADIENT_TOP, IDC_GRADIENT_BOTTOM, IDC_IMAGE_FILE, IDC_BROWSE,
        IDC_HEADLINE, IDC_HEADLINE_FONT, IDC_HEADLINE_COLOR, IDC_HEADLINE_LEFT, IDC_HEADLINE_CENTER,
        IDC_HEADLINE_RIGHT, IDC_HEADLINE_3D, IDC_HEADLINE_SHADOW,
        IDC_SUBHEADING, IDC_SUBHEADING_FONT, IDC_SUBHEADING_COLOR, IDC_SUBHEADING_LEFT, IDC_SUBHEADING_CENTER,
        IDC_SUBHEADING_RIGHT, IDC_SUBHEADING_3D, IDC_SUBHEADING_SHADOW,
        IDC_FOOTER, IDC_FOOTER_FONT, IDC_FOOTER_COLOR, IDC_FOOTER_LEFT, IDC_FOOTER_CENTER, IDC_FOOTER_RIGHT,
        IDC_FOOTER_3D, IDC_FOOTER_SHADOW,
    };
    return ids;
}

std::map<int, bool> BackgroundEnabling(const BackgroundEnablingInput& in) {
    std::map<int, bool> on;
    // Each id gets an entry before anything is decided, so the early return below still answers
    // for the full list, with false throughout.
    for (int id : BackgroundControlIds()) on[id] = false;
    if (!in.show) return on;
    for (int id : {IDC_STANDARD, IDC_BORDERED, IDC_KIOSK, IDC_SOLID, IDC_GRADIENT, IDC_IMAGE}) on[id] = true;
    // An appearance outside 0 to 2 enables none of the fill's own controls; the radios stay
    // enabled, so a fill can still be picked.
    switch (in.appearance) {
    case 0: on[IDC_SOLID_COLOR] = true; break;
    case 1: on[IDC_GRADIENT_TOP] = on[IDC_GRADIENT_BOTTOM] = true; break;
    case 2: on[IDC_IMAGE_FILE] = on[IDC_BROWSE] = true; break;
    default: break;
    }
    for (int id : {IDC_HEADLINE, IDC_HEADLINE_FONT, IDC_HEADLINE_COLOR, IDC_HEADLINE_LEFT, IDC_HEADLINE_CENTER,
                   IDC_HEADLINE_RIGHT, IDC_HEADLINE_3D, IDC_SUBHEADING, IDC_SUBHEADING_FONT, IDC_SUBHEADING_COLOR,
                   IDC_SUBHEADING_LEFT, IDC_SUBHEADING_CENTER, IDC_SUBHEADING_RIGHT, IDC_SUBHEADING_3D, IDC_FOOTER,
                   IDC_FOOTER_FONT, IDC_FOOTER_COLOR, IDC_FOOTER_LEFT, IDC_FOOTER_CENTER, IDC_FOOTER_RIGHT,
                   IDC_FOOTER_3D})
        on[id] = true;
    // Shadows are set apart from the group above because each follows its own 3D box. With show
    // on, appearance 1 and only headline3d set, both gradient colours and the headline shadow are
    // enabled, while the solid colour, image file, Browse and the other two shadows stay off.
    on[IDC_HEADLINE_SHADOW] = in.headline3d;
    on[IDC_SUBHEADING_SHADOW] = in.subHeading3d;
    on[IDC_FOOTER_SHADOW] = in.footer3d;
    return on;
}

bool BackgroundDefaultColour(int id, uint32_t& colour) {
    // A freshly made record supplies the fill colours, so a changed default there is followed here
    // without an edit.
    const CMainWindowSettingsData defaults;
    switch (id) {
    case IDC_SOLID_COLOR: colour = defaults.SolidBackColor; return true;
    case IDC_GRADIENT_TOP: colour = defaults.GradientForeColor; return true;
    case IDC_GRADIENT_BOTTOM: colour = defaults.GradientBackColor; return true;
    case IDC_HEADLINE_COLOR:
    case IDC_SUBHEADING_COLOR:
    case IDC_FOOTER_COLOR: colour = 0xFFFFFF; return true;
    case IDC_HEADLINE_SHADOW:
    case IDC_SUBHEADING_SHADOW:
    case IDC_FOOTER_SHADOW: colour = 0; return true;
    default: colour = 0; return false;
    }
}

// The bits are those of the Windows ChooseFont dialog and add up to 0x40101.
uint32_t BackgroundFontDialogFlags() { return 0x1u | 0x100u | 0x40000u; }

QXLogFont FontChoiceStart(const CQXFont& font) {
    // The anti-alias flag travels into the dialog as the font's quality. It does not come back
    // that way: TakeFontChoice gets it as a separate argument.
    return font.GetLogFont(font.AntiAlias ? kFontQualityAntialiased : kFontQualityNonAntialiased);
}

void TakeFontChoice(CQXFont& font, const QXLogFont& chosen, int32_t antiAlias) {
    font.FontName = chosen.FaceName;
    font.Height = chosen.Height;
    font.Weight = chosen.Weight;
    // A LOGFONT style byte may hold any nonzero value for on, so it is brought down to 1 before it
    // is stored.
    font.Italic = chosen.Italic ? 1 : 0;
    font.Underline = chosen.Underline ? 1 : 0;
    font.StrikeOut = chosen.StrikeOut ? 1 : 0;
    font.CharacterSet = chosen.CharSet;
    font.AntiAlias = antiAlias;
}

const char* const kBackgroundImageTitle = "Select Image File";
const char* const kBackgroundImageName =
    "*.apm; *.bmp; *.emf; *.gif; *.jpg; *.pcd; *.pcx; *.png; *.psd; *.tga; *.tif; *.wmf";
// Pairs of description and pattern, parted by bars, with a double bar at the end; a new type needs
// both halves or the later pairs shift.
const char* const kBackgroundImageFilter =
    "All Graphic Files|*.apm; *.bmp; *.emf; *.gif; *.jpg; *.pcd; *.pcx; *.png; *.psd; *.tga; *.tif; *.wmf|"
    "Aldus Placeable Metafile (*.apm)|*.apm|Microsoft Bitmap (*.bmp)|*.bmp|"
    "Windows Enhanced Metafile (*.emf)|*.emf|Graphics Interchange Format (*.gif)|*.gif|"
    "JPG Images (*.jpg;*.jpeg)|*.jpg; *.jpeg|Photo-CD (*.pcd)|*.pcd|ZSoft Paintbrush (*.pcx)|*.pcx|"
    "Portable Network Graphics (*.png)|*.png|Adobe Photoshop (*.psd)|*.psd|Truevision (*.tga)|*.tga|"
    "Aldus Corporation format TIFF (*.tif)|*.tif|Windows Metafile (*.wmf)|*.wmf|All Files (*.*)|*.*||";

// ---- Theme page ------------------------------------------------------------------

namespace {
const char* const kPrefsSection = "Preferences";
const char* const kPrevStyleKey = "ThemePrevStyle";
} // namespace

// For example -1 becomes 0 and 7 becomes 2.
int32_t ClampThemePreviewStyle(int32_t stored) { return std::clamp<int32_t>(stored, 0, 2); }

int32_t ReadThemePreviewStyle(const CSettingsStore& store) {
    // The 1 applies when no value is stored; the clamp covers a stored value that is out of range.
    return ClampThemePreviewStyle(store.GetProfileInt(kPrefsSection, kPrevStyleKey, 1));
}

void WriteThemePreviewStyle(CSettingsStore& store, int32_t style) {
    store.WriteProfileInt(kPrefsSection, kPrevStyleKey, ClampThemePreviewStyle(style));
}

int32_t BannerStyleForPreview(int32_t previewStyle) {
    // The two numberings run in opposite directions: 0 gives 2, 1 gives 1 and 2 gives 0. After the
    // clamp, default stands for 2 alone.
    switch (ClampThemePreviewStyle(previewStyle)) {
    case 0: return 2;
    case 1: return 1;
    default: return 0;
    }
}

std::string SampleScreenPath(const std::string& programFolder) {
    // Stripping first avoids a doubled separator: "C:\App\" and "C:\App" both lead to
    // "C:\App\Screens\Ready to Patch\Ready to Patch.dat".
    return qv::platform::StripTrailingBackslashes(programFolder) + "\\Screens\\" +
           "Ready to Patch\\Ready to Patch.dat";
}

bool ReadSampleScreenHeader(const std::string& path, std::string& name, std::string& description) {
    // Cleared before any check, so a failure leaves no text from an earlier call. When just the
    // Name is lacking, description may be filled although the result is false.
    name.clear();
    description.clear();
    if (path.empty() || !qv::platform::PathExists(path)) return false;
    CXmlDocument doc;
    // The order matters: the file must be loaded and FindElement must have moved to the root
    // before GetNodeName can tell its name.
    if (!doc.LoadFile(path) || !doc.FindElement() || doc.GetNodeName() != "KLN7ScreenData") return false;
    XmlReadString(doc, "Name", &name);
    XmlReadString(doc, "Description", &description);
    return !name.empty();
}

std::vector<size_t> SortedThemeOrder(const std::vector<std::string>& names) {
    // Indexes are sorted instead of the names, so a position in the combo can be traced back to
    // the caller's own list.
    std::vector<size_t> order(names.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // For {"beta", "Alpha", "alpha"} the last two tie when folded, and the byte comparison
        // puts "Alpha" first, as 'A' is below 'a'. The result is {1, 2, 0}.
        const int folded = qv::platform::CompareNoCase(names[a], names[b]);
        if (folded != 0) return folded < 0;
        return names[a] < names[b];
    });
    return order;
}

const char* const kThemeAfterRemove = "Quorvane Default";

std::string CannotEditDefaultThemeText(const std::string& themeName) {
    return "The current theme is Quorvane's default setup theme and cannot be edited.\r\nWould you like to create a "
           "new theme based on " +
           themeName + ".";
}
const char* const kCannotEditCaption = "Cannot Edit Theme";
const char* const kCannotRemoveDefaultText = "The default theme cannot be removed.";
const char* const kCannotRemoveCaption = "Cannot Delete Theme";
const char* const kConfirmRemoveText =
    "Deleting the selected theme will be permanent and cannot be undone.\r\nThe deleted theme will no longer be "
    "available to any setups\r\nthat you create or edit.";

std::string FailedToUpdateThemeText(const std::string& lastError) { return "Failed to update theme: " + lastError; }
std::string FailedToSaveThemeText(const std::string& lastError) { return "Failed to save theme: " + lastError; }

// Part of the stored format: with another spelling, placements saved earlier would no longer be
// found.
const char* const kThemePagePlacementSection = "AppearcnceThemePage";
const char* const kThemePagePlacementKey = "WindowPlacement";
