#pragma once
// What the Background and Theme pages of the Project Settings sheet decide
// without a window: which Background controls are enabled, how a font
// description goes into the font dialog and comes back, the Theme page's
// preview banner style, its sample screen, the order of its theme list and
// its messages.

#include "core/QXFont.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CMainWindowSettingsData;
class CSettingsStore;

// ---- Background page -------------------------------------------------------------

namespace bgpage {
enum : int {
    IDD = 1355,
    IDC_SHOW = 1568,
    IDC_STANDARD = 1572, IDC_BORDERED = 1573, IDC_KIOSK = 1574,
    IDC_SOLID = 1575, IDC_GRADIENT = 1576, IDC_IMAGE = 1577,
    IDC_SOLID_COLOR = 1578, IDC_GRADIENT_BOTTOM = 1579, IDC_GRADIENT_TOP = 1580,
    IDC_IMAGE_FILE = 1036, IDC_BROWSE = 1020,
    IDC_HEADLINE = 1591, IDC_HEADLINE_FONT = 1585, IDC_HEADLINE_COLOR = 1620,
    IDC_HEADLINE_LEFT = 1597, IDC_HEADLINE_CENTER = 1598, IDC_HEADLINE_RIGHT = 1599,
    IDC_HEADLINE_3D = 1619, IDC_HEADLINE_SHADOW = 1623,
    IDC_SUBHEADING = 1005, IDC_SUBHEADING_FONT = 1589, IDC_SUBHEADING_COLOR = 1621,
    IDC_SUBHEADING_LEFT = 1606, IDC_SUBHEADING_CENTER = 1607, IDC_SUBHEADING_RIGHT = 1608,
    IDC_SUBHEADING_3D = 1609, IDC_SUBHEADING_SHADOW = 1625,
    IDC_FOOTER = 1592, IDC_FOOTER_FONT = 1595, IDC_FOOTER_COLOR = 1622,
    // Left, Center, Right in that order (the tab order); the ids run down.
    IDC_FOOTER_LEFT = 1614, IDC_FOOTER_CENTER = 1613, IDC_FOOTER_RIGHT = 1612,
    IDC_FOOTER_3D = 1611, IDC_FOOTER_SHADOW = 1627,
};
} // namespace bgpage

// The values the Background page's enabling depends on.
struct BackgroundEnablingInput {
    bool show = false;
    int32_t appearance = 0;  // 0 solid, 1 gradient, 2 image
    bool headline3d = false;
    bool subHeading3d = false;
    bool footer3d = false;
};
BackgroundEnablingInput BackgroundEnablingOf(const CMainWindowSettingsData& settings);

// Every control of the page but the show box, by id, with whether it is
// enabled. Without the show box nothing is; with it the style and fill
// radios are, the fill's own controls (solid: its colour; gradient: both
// colours; image: the file and Browse), the whole text group, and each
// shadow colour while its 3D box is checked.
std::map<int, bool> BackgroundEnabling(const BackgroundEnablingInput& in);

// The ids of every control BackgroundEnabling answers for, in page order.
const std::vector<int>& BackgroundControlIds();

// The colours a colour button offers as its default: the record's own
// defaults for the fill, white for text, black for shadows; 0 and false
// for an id that is no colour button.
bool BackgroundDefaultColour(int id, uint32_t& colour);

// The font dialog's flags on this page: screen fonts, effects, TrueType.
uint32_t BackgroundFontDialogFlags();
// What the font dialog opens on: the font the description makes.
QXLogFont FontChoiceStart(const CQXFont& font);
// The dialog's OK: face, height, weight, italic, underline and strike-out
// (as 0 or 1), character set and the anti-alias flag go into the
// description; the rest of it stays.
void TakeFontChoice(CQXFont& font, const QXLogFont& chosen, int32_t antiAlias);

// The image chooser's title, first file name text and filter.
extern const char* const kBackgroundImageTitle;
extern const char* const kBackgroundImageName;
extern const char* const kBackgroundImageFilter;

// ---- Theme page ------------------------------------------------------------------

namespace themepage {
enum : int {
    IDD = 1347,
    IDC_PREVIEW = 1069, IDC_THEME = 1046, IDC_SAVE_AS = 1169, IDC_EDIT = 1315, IDC_REMOVE = 1329,
    IDC_TOP = 1888, IDC_SIDE = 1889, IDC_NONE = 1890,
};
} // namespace themepage

// The preview banner style: 0 Top, 1 Side, 2 None, kept in the settings
// store ([Preferences] ThemePrevStyle, default 1); any other stored value
// is taken as the nearest of the three.
int32_t ClampThemePreviewStyle(int32_t stored);
int32_t ReadThemePreviewStyle(const CSettingsStore& store);
void WriteThemePreviewStyle(CSettingsStore& store, int32_t style);
// The screen's BannerStyle for a preview banner style: Top 2 (top banner),
// Side 1 (side banner), None 0.
int32_t BannerStyleForPreview(int32_t previewStyle);

// The sample screen's file: the program folder, then
// "\Screens\Ready to Patch\Ready to Patch.dat".
std::string SampleScreenPath(const std::string& programFolder);
// Reads the sample file's Name and Description; false when the file is
// missing, no XML, of another root or without a Name.
bool ReadSampleScreenHeader(const std::string& path, std::string& name, std::string& description);

// The combo's order: names with ASCII letters folded, ties by bytes; the
// indexes into names in that order (equal names keep their order).
std::vector<size_t> SortedThemeOrder(const std::vector<std::string>& names);

// The name every removal falls back to.
extern const char* const kThemeAfterRemove;

// Texts and captions of the page's questions and messages.
std::string CannotEditDefaultThemeText(const std::string& themeName);
extern const char* const kCannotEditCaption;
extern const char* const kCannotRemoveDefaultText;
extern const char* const kCannotRemoveCaption;
extern const char* const kConfirmRemoveText;
std::string FailedToUpdateThemeText(const std::string& lastError);
std::string FailedToSaveThemeText(const std::string& lastError);

// The page's window placement in the settings store (section name spelt as
// the program has always stored it).
extern const char* const kThemePagePlacementSection;
extern const char* const kThemePagePlacementKey;
