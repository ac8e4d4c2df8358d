// The style page's data: its grid items and fields, the read-only states,
// the offset lines, the override's effects and the choice of image files
// in both modes on a temporary theme folder.

#include "designer/StylePageModel.h"
#include "platform/HostFile.h"
#include "screens/KLNScreenBase.h"
#include "screens/StyleData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// Walks the item table and collects the IDs and the addresses of the bound fields in two sets,
// where a failed insert reveals a duplicate. The model is in theme mode and has no screen, so the
// fields belong to the local style.
TEST(StylePageModel, ItemsCoverEveryFieldOnce) {
    const auto& items = CStylePageModel::Items();
    ASSERT_EQ(items.size(), 53u);
    std::set<int32_t> ids;
    CStyleData style;
    CStylePageModel model(&style, nullptr, true);
    std::set<const void*> fields;
    for (const StyleItemSpec& item : items) {
        EXPECT_TRUE(ids.insert(item.Id).second) << item.Id;
        const void* field = nullptr;
        switch (item.Kind) {
        case StyleItemKind::Check:
        case StyleItemKind::Number: field = model.IntField(item.Id); break;
        case StyleItemKind::Color: field = model.ColorField(item.Id); break;
        case StyleItemKind::Font: field = model.FontField(item.Id); break;
        case StyleItemKind::Image: field = model.ImageField(item.Id); break;
        // Kinds without an editable field skip the pointer checks, but their IDs have already been
        // counted above.
        default: continue;
        }
        ASSERT_NE(field, nullptr) << item.Caption;
        // Two items with the same address would edit the same value, so a change on one grid line
        // would silently change another.
        EXPECT_TRUE(fields.insert(field).second) << item.Caption << " shares a field";
    }
    // With 53 distinct IDs, a smallest of 0 and a largest of 52 leave no room for a gap.
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), 52);
    EXPECT_EQ(CStylePageModel::FindItem(16)->Parent, 1);
    EXPECT_EQ(CStylePageModel::FindItem(23)->Parent, 18);
    EXPECT_EQ(CStylePageModel::FindItem(40)->Caption, "Top");
    EXPECT_EQ(CStylePageModel::FindItem(40)->Parent, 38);
    // The binding reaches the style: the side banner's left offset.
    *model.IntField(39) = 20;
    EXPECT_EQ(style.AreaOffsets[1].L, 20);
    *model.ColorField(5) = 0x123456;
    EXPECT_EQ(style.Colors[kStyleTBTXT], 0x123456u);
}

TEST(StylePageModel, OffsetLinesShowTheirFourNumbers) {
    CStyleData style;
    CStylePageModel model(&style, nullptr, true);
    EXPECT_EQ(model.OffsetLine(38), "15, 15, 15, 15");
    *model.IntField(39) = 20;
    EXPECT_EQ(model.OffsetLine(38), "20, 15, 15, 15");
    *model.IntField(47) = -3;
    EXPECT_EQ(model.OffsetLine(43), "15, 15, 15, -3");
    EXPECT_EQ(model.OffsetLine(33), "15, 15, 15, 15");
    struct Case {
        int32_t id, line;
    };
    // Checks the first and last item of each group, then the neighbours: 48 lies past the last
    // group, and 33 and 38 are lines themselves, so they belong to none and give 0.
    for (Case c : {Case{34, 33}, {37, 33}, {39, 38}, {42, 38}, {44, 43}, {47, 43}, {38, 0}, {48, 0}, {33, 0}})
        EXPECT_EQ(CStylePageModel::OffsetLineOf(c.id), c.line) << c.id;
    // Item 34 is a single number and not an offset line, so it has no combined text.
    EXPECT_EQ(model.OffsetLine(34), "");
}

TEST(StylePageModel, ReadOnlyStatesFollowTheOverrideAndTheCustomSwitches) {
    auto screen = CreateScreenByType(100);
    CStylePageModel model(&screen->StyleData, screen.get(), false);
    struct Case {
        int32_t override, colors, fonts;
        int32_t item;
        bool readOnly;
    };
    // Each row gives the override, the colour switch, the font switch, the item and the expected
    // state. Item 1 can be edited with the colour switch off while item 2 can't; setting colors to
    // 1 unlocks item 2 but leaves item 19 locked until fonts is 1.
    const Case cases[] = {
        {0, 1, 1, 1, true},   {0, 1, 1, 2, true},   {0, 1, 1, 51, true},  // all without the override
        {1, 0, 0, 1, false},  {1, 0, 0, 2, true},   {1, 1, 0, 2, false},  // colours follow their switch
        {1, 1, 0, 19, true},  {1, 0, 1, 19, false},                       // fonts follow theirs
        {1, 0, 0, 25, false}, {1, 0, 0, 39, false}, {1, 0, 0, 38, true},  // offset lines stay read-only
    };
    for (const Case& c : cases) {
        screen->OverrideProjTheme = c.override;
        screen->StyleData.CstClrs = c.colors;
        screen->StyleData.CstFnts = c.fonts;
        // The three switches are printed as digits before the item, so a failure in the fourth row
        // reads "100 1".
        EXPECT_EQ(model.IsItemReadOnly(c.item), c.readOnly) << c.override << c.colors << c.fonts << " " << c.item;
    }
    // Theme mode always edits.
    CStyleData theme;
    theme.CstClrs = 1;
    EXPECT_FALSE(CStylePageModel(&theme, nullptr, true).IsItemReadOnly(2));
}

TEST(StylePageModel, OverrideMakesBareNamesThemePathsAndClearingTakesTheThemesStyle) {
    qvtest::TempDir tmp;
    // The temporary folder plays the program's folder, the last argument of ApplyOverride, and
    // this file makes the name beside.bmp resolve there.
    ASSERT_TRUE(qv::platform::WriteFileAtomic(tmp.winPath("beside.bmp"), "BM"));
    auto screen = CreateScreenByType(100);
    CStylePageModel model(&screen->StyleData, screen.get(), false);
    CStyleData theme;
    theme.ScreenW = 640;
    theme.TBIMG = "ThemeTop.bmp";
    // The folder ends in two backslashes, yet the path expected for banner.bmp has a single one
    // before the name, so the join must not simply append.
    const std::string themeFolder = "C:\\Themes\\Ocean\\\\";

    screen->StyleData.TBIMG = "banner.bmp";         // not beside the program: into the theme folder
    screen->StyleData.SBIMG = "beside.bmp";         // beside the program: kept
    screen->StyleData.BDIMG = "D:\\Art\\body.bmp";  // has a folder: kept
    // Switching the override on rewrites image names only and returns false; clearing it below
    // replaces the whole style and returns true, which tells the caller to rebuild the grid.
    EXPECT_FALSE(model.ApplyOverride(true, &theme, themeFolder, tmp.winPath("")));
    EXPECT_EQ(screen->OverrideProjTheme, 1);
    EXPECT_EQ(screen->StyleData.TBIMG, "C:\\Themes\\Ocean\\banner.bmp");
    EXPECT_EQ(screen->StyleData.SBIMG, "beside.bmp");
    EXPECT_EQ(screen->StyleData.BDIMG, "D:\\Art\\body.bmp");

    // Cleared: the screen's style is the theme's, the grid built again.
    screen->StyleData.ScreenW = 300;
    EXPECT_TRUE(model.ApplyOverride(false, &theme, themeFolder, tmp.winPath("")));
    EXPECT_EQ(screen->OverrideProjTheme, 0);
    EXPECT_EQ(screen->StyleData.ScreenW, 640);
    EXPECT_EQ(screen->StyleData.TBIMG, "ThemeTop.bmp");

    // Without a project theme only the flag changes.
    screen->StyleData.ScreenW = 300;
    // With a null theme there is no style to take over, so ScreenW stays 300 through both calls
    // and neither asks for a new grid.
    EXPECT_FALSE(model.ApplyOverride(true, nullptr, themeFolder, tmp.winPath("")));
    EXPECT_FALSE(model.ApplyOverride(false, nullptr, themeFolder, tmp.winPath("")));
    EXPECT_EQ(screen->StyleData.ScreenW, 300);
    EXPECT_EQ(screen->OverrideProjTheme, 0);
}

TEST(StylePageModel, ImageChoiceInScreenAndThemeMode) {
    qvtest::TempDir tmp;
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("theme/.keep"), ""));
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("theme/inside.bmp"), "BMi"));
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("elsewhere/outside.bmp"), "BMo"));
    const std::string folder = tmp.winPath("theme");
    const std::string inside = tmp.winPath("theme/inside.bmp");
    const std::string outside = tmp.winPath("elsewhere/outside.bmp");
    CStyleData style;
    int asked = 0;
    std::vector<std::string> errors;
    // Makes a question callback with a fixed reply that counts its calls. The inner lambda copies
    // yes, because the parameter is gone by the time the callback runs, but refers to asked so the
    // count is shared.
    auto answer = [&](bool yes) {
        return [&asked, yes] {
            ++asked;
            return yes;
        };
    };
    auto report = [&](const std::string& e) { errors.push_back(e); };

    // Screen mode: the full path, nothing asked.
    auto screen = CreateScreenByType(100);
    CStylePageModel screenMode(&style, screen.get(), false);
    // The callback would say Yes, so getting the full path back with asked still at 0 shows that
    // screen mode never reaches the question.
    EXPECT_EQ(screenMode.ImageChoiceValue(outside, answer(true), report), outside);
    EXPECT_EQ(asked, 0);

    CStylePageModel themeMode(&style, nullptr, true, folder + "\\");
    // Inside the folder (letter case aside): the name alone.
    std::string upper = inside;
    // The cast to unsigned char is needed because toupper is undefined for negative char values,
    // which a path with non-ASCII bytes can contain.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(themeMode.ImageChoiceValue(inside, answer(true), report), "inside.bmp");
    // The folder comparison ignores case, but the name comes back spelled as it was chosen.
    EXPECT_EQ(themeMode.ImageChoiceValue(upper, answer(true), report), "INSIDE.BMP");
    EXPECT_EQ(asked, 0);
    // Elsewhere, No: the full path; Yes: copied in, the name alone.
    EXPECT_EQ(themeMode.ImageChoiceValue(outside, answer(false), report), outside);
    EXPECT_FALSE(qvtest::HostExists(tmp.hostPath("theme/outside.bmp")));
    EXPECT_EQ(themeMode.ImageChoiceValue(outside, answer(true), report), "outside.bmp");
    EXPECT_EQ(qvtest::ReadHostFile(tmp.hostPath("theme/outside.bmp")), "BMo");
    // Only the two choices of the outside file asked, once for No and once for Yes; the inside
    // ones needed no question.
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(errors.empty());
    // A copy that fails is reported and the full path kept.
    const std::string gone = tmp.winPath("elsewhere/gone.bmp");
    // gone.bmp was never created, so the answer Yes leads to a copy that must fail.
    EXPECT_EQ(themeMode.ImageChoiceValue(gone, answer(true), report), gone);
    EXPECT_EQ(errors, (std::vector<std::string>{"Failed to copy file: " + gone}));
    // Cancelled: nothing.
    EXPECT_EQ(themeMode.ImageChoiceValue("", answer(true), report), "");
}

TEST(StylePageModel, HelpTopicsAndPictureChanges) {
    CStyleData style;
    // Theme mode has a topic of its own; screen mode takes it from the screen's type and gives an
    // empty one when there is no screen.
    EXPECT_EQ(CStylePageModel(&style, nullptr, true).GetHelpTopic(), "THEME_PROPERTIES");
    EXPECT_EQ(CStylePageModel(&style, nullptr, false).GetHelpTopic(), "");
    for (auto [type, topic] : {std::pair<uint32_t, const char*>{100, "STATIC_TEXT_STYLE"},
                               {165, "BUTTONS_STYLE"},
                               {130, "PROGRESS_BARS_STYLE"}}) {
        auto screen = CreateScreenByType(type);
        EXPECT_EQ(CStylePageModel(&style, screen.get(), false).GetHelpTopic(), topic);
    }
    // Runs over the whole ID range, so an item wrongly counted as a picture is caught as well as a
    // missing one; only 25 to 28 qualify.
    for (int32_t id = 0; id <= 52; ++id)
        EXPECT_EQ(CStylePageModel::TouchesPictures(id), id >= 25 && id <= 28) << id;
}
