/*
 * Checks the rules behind the background and theme settings pages as plain functions, without a
 * dialog. The background tests turn a state into the set of enabled control ids and compare it
 * with sets built from the shared lists below; others cover default colours and the way a font
 * goes into the font dialog and back. The theme tests cover the preview style, the sample screen
 * header, the sort order and message texts. Those that touch storage work in temporary folders,
 * with the configuration folder redirected before the settings store is created.
 */
#include "core/SettingsStore.h"
#include "project/MainWindowSettingsData.h"
#include "settings/AppearancePageRules.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using namespace bgpage;

namespace {

// The ids enabled for a state, as a set, so a table can name them.
std::set<int> EnabledIds(const BackgroundEnablingInput& in) {
    // Ids that are reported but off are dropped, so this set alone cannot tell a disabled control
    // from one that was not reported; the size check further down covers that.
    std::set<int> out;
    for (const auto& [id, on] : BackgroundEnabling(in))
        if (on) out.insert(id);
    return out;
}

const std::set<int> kStyleAndFill = {IDC_STANDARD, IDC_BORDERED, IDC_KIOSK, IDC_SOLID, IDC_GRADIENT, IDC_IMAGE};
// Seven controls for each of the three texts, 21 in all. The 3D boxes belong here but the shadow
// colours do not, since each of those depends on its own 3D box.
const std::set<int> kTextWithout3dColours = {
    IDC_HEADLINE, IDC_HEADLINE_FONT, IDC_HEADLINE_COLOR, IDC_HEADLINE_LEFT, IDC_HEADLINE_CENTER,
    IDC_HEADLINE_RIGHT, IDC_HEADLINE_3D, IDC_SUBHEADING, IDC_SUBHEADING_FONT, IDC_SUBHEADING_COLOR,
    IDC_SUBHEADING_LEFT, IDC_SUBHEADING_CENTER, IDC_SUBHEADING_RIGHT, IDC_SUBHEADING_3D, IDC_FOOTER,
    IDC_FOOTER_FONT, IDC_FOOTER_COLOR, IDC_FOOTER_LEFT, IDC_FOOTER_CENTER, IDC_FOOTER_RIGHT, IDC_FOOTER_3D};

std::set<int> Union(std::initializer_list<std::set<int>> parts) {
    std::set<int> out;
    for (const auto& p : parts) out.insert(p.begin(), p.end());
    return out;
}

} // namespace

TEST(BackgroundPageRules, EachFillAndShadowBoxEnablesItsOwnControls) {
    struct Case {
        const char* what;
        BackgroundEnablingInput in;
        std::set<int> extra;  // beyond the style, fill and text controls
    };
    // The five values are the show box, the fill and the 3D boxes of headline, subheading and
    // footer, in that order. Fill 5 is none of the known fills and enables no colour or image
    // control, while the style, fill and text controls stay on.
    const Case cases[] = {
        {"solid", {true, 0, false, false, false}, {IDC_SOLID_COLOR}},
        {"gradient", {true, 1, false, false, false}, {IDC_GRADIENT_TOP, IDC_GRADIENT_BOTTOM}},
        {"image", {true, 2, false, false, false}, {IDC_IMAGE_FILE, IDC_BROWSE}},
        {"unknown fill", {true, 5, false, false, false}, {}},
        {"headline 3D", {true, 0, true, false, false}, {IDC_SOLID_COLOR, IDC_HEADLINE_SHADOW}},
        {"subheading 3D", {true, 1, false, true, false}, {IDC_GRADIENT_TOP, IDC_GRADIENT_BOTTOM, IDC_SUBHEADING_SHADOW}},
        {"footer 3D", {true, 2, false, false, true}, {IDC_IMAGE_FILE, IDC_BROWSE, IDC_FOOTER_SHADOW}},
        {"all 3D", {true, 0, true, true, true},
         {IDC_SOLID_COLOR, IDC_HEADLINE_SHADOW, IDC_SUBHEADING_SHADOW, IDC_FOOTER_SHADOW}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EnabledIds(c.in), Union({kStyleAndFill, kTextWithout3dColours, c.extra})) << c.what;
}

TEST(BackgroundPageRules, WithoutTheShowBoxNothingIsEnabledWhateverTheFillAnd3dBoxes) {
    for (int32_t fill : {0, 1, 2})
        for (bool threeD : {false, true}) {
            const auto enabling = BackgroundEnabling({false, fill, threeD, threeD, threeD});
            // Each id must still get an answer when all are off, so that the page has a state to
            // set for it.
            EXPECT_EQ(enabling.size(), BackgroundControlIds().size());
            EXPECT_TRUE(EnabledIds({false, fill, threeD, threeD, threeD}).empty()) << fill << threeD;
        }
    // Every id is answered for once, and the show box is not among them.
    const std::set<int> ids(BackgroundControlIds().begin(), BackgroundControlIds().end());
    // A set drops duplicates, so equal sizes mean that no id occurs twice.
    EXPECT_EQ(ids.size(), BackgroundControlIds().size());
    EXPECT_EQ(ids.count(IDC_SHOW), 0u);
}

TEST(BackgroundPageRules, EnablingReadsTheRecord) {
    CMainWindowSettingsData s;
    s.ShowBackGroundWindow = 1;
    s.WindowAppearance = 2;
    s.Headline3d = 0;
    s.SubHeading3d = 1;
    s.Footer3d = 1;
    const BackgroundEnablingInput in = BackgroundEnablingOf(s);
    EXPECT_TRUE(in.show);
    EXPECT_EQ(in.appearance, 2);
    EXPECT_FALSE(in.headline3d);
    EXPECT_TRUE(in.subHeading3d);
    EXPECT_TRUE(in.footer3d);
}

TEST(BackgroundPageRules, ColourButtonsDefaults) {
    struct Case {
        int id;
        bool known;
        uint32_t colour;
    };
    const Case cases[] = {
        {IDC_SOLID_COLOR, true, 0x808000},      {IDC_GRADIENT_TOP, true, 0xB67159},
        {IDC_GRADIENT_BOTTOM, true, 0xE3C2B4},  {IDC_HEADLINE_COLOR, true, 0xFFFFFF},
        {IDC_SUBHEADING_COLOR, true, 0xFFFFFF}, {IDC_FOOTER_COLOR, true, 0xFFFFFF},
        {IDC_HEADLINE_SHADOW, true, 0},         {IDC_SUBHEADING_SHADOW, true, 0},
        {IDC_FOOTER_SHADOW, true, 0},           {IDC_BROWSE, false, 0},
    };
    for (const Case& c : cases) {
        // A start value that is in no row shows that the function writes the colour even for an id
        // it does not know: IDC_BROWSE gives false and 0.
        uint32_t colour = 0x123456;
        EXPECT_EQ(BackgroundDefaultColour(c.id, colour), c.known) << c.id;
        EXPECT_EQ(colour, c.colour) << c.id;
    }
}

TEST(BackgroundPageRules, FontDescriptionGoesIntoTheDialogAndComesBack) {
    CQXFont font;
    font.FontName = "Verdana";
    font.Height = -21;
    font.Weight = 700;
    font.Italic = 1;
    font.CharacterSet = 161;
    font.AntiAlias = 0;
    font.Angle = 900;
    const QXLogFont start = FontChoiceStart(font);
    EXPECT_EQ(start.FaceName, "Verdana");
    EXPECT_EQ(start.Height, -21);
    EXPECT_EQ(start.Weight, 700);
    EXPECT_EQ(start.Italic, 1);
    EXPECT_EQ(start.CharSet, 161);
    // AntiAlias travels as the font quality: 0 becomes the non-antialiased value.
    EXPECT_EQ(start.Quality, kFontQualityNonAntialiased);

    QXLogFont chosen;
    chosen.FaceName = "DejaVu Sans";
    chosen.Height = -16;
    chosen.Weight = 400;
    chosen.Italic = 0;
    chosen.Underline = 255;  // any non-zero flag is stored as 1
    chosen.StrikeOut = 7;
    chosen.CharSet = 0;
    TakeFontChoice(font, chosen, 1);
    EXPECT_EQ(font.FontName, "DejaVu Sans");
    EXPECT_EQ(font.Height, -16);
    EXPECT_EQ(font.Weight, 400);
    EXPECT_EQ(font.Italic, 0);
    EXPECT_EQ(font.Underline, 1);
    EXPECT_EQ(font.StrikeOut, 1);
    EXPECT_EQ(font.CharacterSet, 0);
    EXPECT_EQ(font.AntiAlias, 1);
    EXPECT_EQ(font.Angle, 900);  // not the dialog's to change
    EXPECT_EQ(BackgroundFontDialogFlags(), 0x40101u);
}

TEST(ThemePageRules, PreviewStyleIsClampedAndStored) {
    struct Case {
        int32_t stored;
        int32_t used;
        int32_t banner;
    };
    // The stored number is clamped to 0 to 2, and the banner style is 2 minus the result: 7
    // becomes 2 and gives 0, -1 becomes 0 and gives 2. The clamped number has to be used for this,
    // as 2 minus INT32_MIN would overflow.
    const Case cases[] = {{-1, 0, 2}, {0, 0, 2}, {1, 1, 1}, {2, 2, 0}, {7, 2, 0}, {INT32_MIN, 0, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(ClampThemePreviewStyle(c.stored), c.used) << c.stored;
        EXPECT_EQ(BannerStyleForPreview(c.stored), c.banner) << c.stored;
    }

    qvtest::TempDir dir;
    // Must come before the store below, so that it works in the temporary folder and not in the
    // user's own settings.
    qvtest::ScopedEnv settings("XDG_CONFIG_HOME", dir.hostPath("cfg").c_str());
    std::filesystem::create_directories(dir.hostPath("cfg/Zendrow/Quorvane/3.0"));
    CSettingsStore store;
    EXPECT_EQ(ReadThemePreviewStyle(store), 1);  // nothing stored yet
    for (const Case& c : cases) {
        // Goes straight to the store, so numbers outside the range are really there and the
        // clamping must happen on reading.
        ASSERT_TRUE(store.WriteProfileInt("Preferences", "ThemePrevStyle", c.stored));
        EXPECT_EQ(ReadThemePreviewStyle(store), c.used) << c.stored;
    }
    WriteThemePreviewStyle(store, 2);
    EXPECT_EQ(store.GetProfileInt("Preferences", "ThemePrevStyle", -5), 2);
}

TEST(ThemePageRules, SampleScreenHeader) {
    qvtest::TempDir dir;
    // Both trailing backslashes are reduced to the single one that joins the path.
    EXPECT_EQ(SampleScreenPath("C:\\Quorvane\\\\"), "C:\\Quorvane\\Screens\\Ready to Patch\\Ready to Patch.dat");
    struct Case {
        const char* what;
        const char* content;  // nullptr: no file
        bool ok;
        const char* name;
        const char* description;
    };
    // A header needs the expected root and a name that is not empty; the description may be
    // absent. With an empty name the call fails but still hands out the description x.
    const Case cases[] = {
        {"good", "<KLN7ScreenData><Name>Ready</Name><Description>Last step</Description></KLN7ScreenData>", true,
         "Ready", "Last step"},
        {"no description", "<KLN7ScreenData><Name>Ready</Name></KLN7ScreenData>", true, "Ready", ""},
        {"missing", nullptr, false, "", ""},
        {"not XML", "\x01\x02 not xml <<<", false, "", ""},
        {"other root", "<KLN7ThemeData><Name>Ready</Name></KLN7ThemeData>", false, "", ""},
        {"empty name", "<KLN7ScreenData><Name></Name><Description>x</Description></KLN7ScreenData>", false, "",
         "x"},
        {"empty file", "", false, "", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case has its own file name, s0.dat, s1.dat and so on, so the missing case finds no
        // file left by an earlier one.
        const std::string rel = "s" + std::to_string(n++) + ".dat";
        // The stream is a temporary that closes at the end of the statement, before the header is
        // read. An empty text still creates a file, unlike a null pointer.
        if (c.content) std::ofstream(dir.hostPath(rel), std::ios::binary) << c.content;
        // Starting from old shows that both results are overwritten even when the read fails.
        std::string name = "old", description = "old";
        EXPECT_EQ(ReadSampleScreenHeader(dir.winPath(rel), name, description), c.ok) << c.what;
        EXPECT_EQ(name, c.name) << c.what;
        EXPECT_EQ(description, c.description) << c.what;
    }
}

TEST(ThemePageRules, ThemesSortWithLettersFoldedThenByBytes) {
    const std::vector<std::string> names = {"ocean", "Quorvane Default", "Aqua", "aqua", "Ocean", "B", "aqua"};
    const std::vector<size_t> order = SortedThemeOrder(names);
    std::vector<std::string> sorted;
    for (size_t i : order) sorted.push_back(names[i]);
    // Raw byte order would put B and Ocean before aqua. With case folded, Aqua and aqua are equal,
    // and the bytes then put the capital first.
    EXPECT_EQ(sorted, (std::vector<std::string>{"Aqua", "aqua", "aqua", "B", "Ocean", "ocean", "Quorvane Default"}));
    EXPECT_EQ(order[1], 3u);  // equal names keep their order
    EXPECT_EQ(order[2], 6u);
    EXPECT_TRUE(SortedThemeOrder({}).empty());
}

TEST(ThemePageRules, NamesInMessagesAreInsertedAsPlainText) {
    // Percent signs in a theme name must come out unchanged; used as a format, the name would make
    // %s read an argument that was never passed.
    EXPECT_EQ(CannotEditDefaultThemeText("100% %s %d"),
              "The current theme is Quorvane's default setup theme and cannot be edited.\r\nWould you like to "
              "create a new theme based on 100% %s %d.");
    EXPECT_EQ(FailedToSaveThemeText("%n"), "Failed to save theme: %n");
    EXPECT_EQ(FailedToUpdateThemeText("disk full"), "Failed to update theme: disk full");
}
