// The screen's preview behaviour over a fake host: control windows in tab
// order, the default push button, keyboard moves, and preview pictures.

#include "screens/KLNScreenBase.h"

#include "core/ImageObject.h"
#include "core/ProjectContext.h"
#include "platform/HostFile.h"
#include "project/PreferencesData.h"
#include "screens/KLNCtrlButton.h"
#include "screens/KLNCtrlCheckBox.h"
#include "screens/KLNCtrlEditField.h"
#include "screens/KLNCtrlRadioButton.h"
#include "screens/KLNScreenNavigateBtnsBase.h"

#include "FakePreviewHost.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace screentest;

namespace {

// A screen with the four standard buttons, which come from the base class (100 Next, 101 Back, 102
// Cancel, 103 Help), and one default language. Tests add their own controls on top, and can set
// the name of the variable that a radio choice is reported to.
struct PreviewScreen : CKLNScreenNavigateBtnsBase {
    explicit PreviewScreen(int32_t rtl = 0) {
        auto f = std::make_unique<CKLNLanguageFile>();
        f->Language.Name = "English";
        f->Language.Primary = 9;
        f->Language.Default = 1;
        f->Language.RTL = rtl;
        Languages.push_back(std::move(f));
        // The language must be selected after it was added, as the message store can only pick
        // from what the screen has.
        MsgStore.SelectLanguage(9, {});
    }
    template <class Ctrl>
    Ctrl* Add(int32_t id, int32_t tabOrder) {
        auto c = std::make_unique<Ctrl>();
        c->ID = id;
        c->TabOrder = tabOrder;
        // The plain pointer is taken before the move and stays good afterwards, because moving the
        // unique_ptr does not move the control. The screen owns it, so it must not be deleted or
        // used after the control leaves the list.
        Ctrl* raw = c.get();
        Controls.push_back(std::move(c));
        return raw;
    }
    // StartID and EndID name the whole group, both ends included. Every button of one group must
    // carry the same pair, since moves by Tab or arrow key rely on it.
    CKLNCtrlRadioButton* AddRadio(int32_t id, int32_t tabOrder, int32_t first, int32_t last) {
        auto* r = Add<CKLNCtrlRadioButton>(id, tabOrder);
        r->StartID = first;
        r->EndID = last;
        return r;
    }
    std::vector<int32_t> ListIds() const {
        std::vector<int32_t> ids;
        for (const auto& c : Controls) ids.push_back(c->ID);
        return ids;
    }
    std::string previewVariable;
    // Without a name it returns false, meaning the screen has no variable to set.
    bool GetPreviewVariableName(std::string& name) const override {
        name = previewVariable;
        return !previewVariable.empty();
    }
};

// The host outlives the screen (members go in reverse order).
struct Preview {
    ScopedFakeHost fake;
    int parent = 0;
    PreviewScreen screen;
    void Show() {
        // Keyboard moves look at ParentWindow, which LayoutScreen would normally set. These tests
        // skip the layout, so it is set by hand; without it MoveFocus does nothing.
        screen.ParentWindow = &parent;
        screen.CreateControlWindows(&parent, {}, {});
    }
    FakeWindow* W(int32_t id) const { return fake.host.WindowOf(id); }
    std::vector<int32_t> WindowIds() const {
        std::vector<int32_t> ids;
        for (const FakeWindow* w : fake.host.live) ids.push_back(w->id);
        return ids;
    }
};

// Keeps each variable that is set as one string, name=value/type, for example "%Pick%=605/10".
struct VarContext : IProjectContext {
    std::vector<std::string> sets;
    void SetSessionVar(const std::string& name, const std::string& value, int type) override {
        sets.push_back(name + "=" + value + "/" + std::to_string(type));
    }
};

} // namespace

// The windows are made in the order of tab orders -5, 1, 1, 2, 3, with 822 before 824 because it
// comes first in the list. Unlike the first DrawScreen, this call must leave Controls in its own
// order.
TEST(ScreenPreview, WindowsAreMadeInTabOrderWithTheOffsets) {
    Preview p;
    PreviewScreen& s = p.screen;
    s.Controls.clear();
    for (auto [id, tab] : {std::pair{821, 3}, {822, 1}, {823, 2}, {824, 1}, {825, -5}})
        s.Add<CKLNCtrlEditField>(id, tab);
    // Changed after the constructor selected the language, so the expected RTL of 1 shows that
    // CreateControlWindows reads the direction anew and hands it on to each control.
    s.Languages.front()->Language.RTL = 1;
    s.CreateControlWindows(&p.parent, {7, 8}, {2, 3});

    // Equal tab orders keep list order; the list itself is not sorted.
    EXPECT_EQ(p.WindowIds(), (std::vector<int32_t>{825, 822, 824, 823, 821}));
    EXPECT_EQ(s.ListIds(), (std::vector<int32_t>{821, 822, 823, 824, 825}));
    EXPECT_EQ(s.RTL, 1);
    for (const auto& c : s.Controls) {
        EXPECT_EQ(c->RTL, 1) << c->ID;
        EXPECT_EQ(c->AreaOffset, (QVPoint{7, 8})) << c->ID;
        EXPECT_EQ(p.W(c->ID)->createdScroll, (QVPoint{2, 3})) << c->ID;
        EXPECT_EQ(p.W(c->ID)->parent, &p.parent);
    }
}

// Stability matters because equal tab orders are allowed and list order decides between them. In
// the third case 2 and 4 share tab order 1 and must stay in that sequence, giving 5, 2, 4, 3, 1.
TEST(ScreenPreview, SortByTabOrderIsStableAndAscending) {
    const struct {
        std::vector<std::pair<int32_t, int32_t>> controls;  // id, tab order
        std::vector<int32_t> sorted;
    } cases[] = {
        {{}, {}},
        {{{1, 9}}, {1}},
        {{{1, 3}, {2, 1}, {3, 2}, {4, 1}, {5, -5}}, {5, 2, 4, 3, 1}},
        {{{1, 4}, {2, 3}, {3, 2}, {4, 1}}, {4, 3, 2, 1}},
        {{{1, 7}, {2, 7}, {3, 7}}, {1, 2, 3}},
        {{{1, 0}, {2, 1}, {3, 2}}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        CKLNScreenBase s;
        for (auto [id, tab] : c.controls) {
            auto e = std::make_unique<CKLNCtrlEditField>();
            e->ID = id;
            e->TabOrder = tab;
            s.Controls.push_back(std::move(e));
        }
        s.SortControlsByTabOrder();
        std::vector<int32_t> ids;
        for (const auto& ctl : s.Controls) ids.push_back(ctl->ID);
        EXPECT_EQ(ids, c.sorted) << c.controls.size();
    }
}

// A focused standard button is the default one. Otherwise it is the first that is shown and
// enabled in the fixed order Next, Cancel, Back, Help (100, 102, 101, 103). This is not the tab
// order, where Help comes before Back: with Next hidden and Cancel disabled the answer is 101, not
// 103. If none qualifies, no button is marked.
TEST(ScreenPreview, DefaultButtonFollowsFocusVisibilityAndOrder) {
    Preview p;
    p.screen.Add<CKLNCtrlEditField>(821, 1);
    p.screen.Add<CKLNCtrlButton>(121, 2);
    p.Show();
    const std::vector<int32_t> buttons = {100, 101, 102, 103, 121};
    const struct {
        int32_t focus;  // 0: no focus
        std::vector<int32_t> hidden, disabled;
        std::vector<int32_t> defaults;
    } cases[] = {
        {821, {}, {}, {100}},
        {0, {}, {}, {100}},
        {821, {100}, {}, {102}},
        {821, {100}, {102}, {101}},
        {821, {100, 102, 101}, {}, {103}},
        {821, {100, 101, 102, 103}, {}, {}},
        {101, {}, {}, {101}},              // a focused standard button is the default
        {103, {100}, {}, {103}},
        {121, {}, {}, {100}},              // any other button is not
        {121, {}, {100, 102, 101, 103}, {}},
    };
    for (const auto& c : cases) {
        for (int32_t id : buttons) {
            FakeWindow* w = p.W(id);
            ASSERT_NE(w, nullptr) << id;
            w->shown = true;
            w->enabled = true;
            w->defaultStyle = true;  // stale: every button is set again
        }
        for (int32_t id : c.hidden) p.W(id)->shown = false;
        for (int32_t id : c.disabled) p.W(id)->enabled = false;
        p.fake.host.focus = c.focus ? p.W(c.focus) : nullptr;
        p.screen.UpdateDefaultButton();
        std::vector<int32_t> defaults;
        for (int32_t id : buttons)
            if (p.W(id)->defaultStyle) defaults.push_back(id);
        // All five buttons began with the mark set, so this comparison also proves that it was
        // taken away from the others, the screen's own button 121 included.
        EXPECT_EQ(defaults, c.defaults) << "focus " << c.focus;
    }
    // A button without a window is passed over.
    p.screen.FindControlById(100)->DestroyControlWindow();
    p.fake.host.focus = nullptr;
    for (int32_t id : {101, 102, 103}) {
        p.W(id)->enabled = true;
        p.W(id)->defaultStyle = false;
    }
    p.screen.UpdateDefaultButton();
    EXPECT_TRUE(p.W(102)->defaultStyle);
}

// MoveFocus takes 0 for forwards and non-zero for backwards, and works from the window passed in,
// not from the host's focus. A radio group counts as a single stop: it is entered at its checked
// button from either side and left as a whole.
TEST(ScreenPreview, TabSkipsARadioGroupAndEntersItAtItsCheckedButton) {
    Preview p;
    p.screen.Add<CKLNCtrlEditField>(821, 1);
    // Only the middle button is checked, so entering the group at 605 cannot be confused with
    // taking its first or last member.
    for (int32_t i = 0; i < 3; ++i) p.screen.AddRadio(604 + i, 2 + i, 604, 606)->CheckedState = i == 1;
    p.screen.Add<CKLNCtrlCheckBox>(1300, 5);
    p.Show();
    // Tab order: Next, Cancel, the edit, three radio buttons, the check box, Help, Back.
    ASSERT_EQ(p.WindowIds(), (std::vector<int32_t>{100, 102, 821, 604, 605, 606, 1300, 103, 101}));
    // Hidden buttons cannot become the default, so the standard ones are shown for the check of
    // defaultStyle in the loop.
    for (int32_t id : {100, 101, 102, 103}) p.W(id)->shown = true;

    const struct {
        int32_t from, previous, to;
    } cases[] = {
        {821, 0, 605},   // into the group at its checked button
        {1300, 1, 605},  // also backwards
        {604, 0, 1300},  // out of it past the rest of the group
        {605, 0, 1300},
        {606, 1, 821},
        {1300, 0, 103},
        {101, 0, 100},   // wraps around
        {100, 1, 101},
    };
    for (const auto& c : cases) {
        p.fake.host.focus = nullptr;
        p.screen.MoveFocus(c.previous, p.W(c.from));
        EXPECT_EQ(p.screen.FocusWindow, p.W(c.to)) << c.from << (c.previous ? " back" : "");
        EXPECT_EQ(p.fake.host.focus, p.W(c.to)) << c.from;
        // The default button is brought up to date.
        const int32_t expectedDefault = c.to == 101 || c.to == 103 ? c.to : 100;
        EXPECT_TRUE(p.W(expectedDefault)->defaultStyle) << c.from;
    }

    // With no button of the group checked the first one is entered.
    p.W(605)->checked = false;
    p.screen.MoveFocus(0, p.W(821));
    EXPECT_EQ(p.screen.FocusWindow, p.W(604));

    // Without a parent window nothing moves.
    p.screen.ParentWindow = nullptr;
    p.screen.FocusWindow = nullptr;
    p.screen.MoveFocus(0, p.W(821));
    EXPECT_EQ(p.screen.FocusWindow, nullptr);
}

// The limit keeps the search from running on without end. With 34 buttons (604 to 637) the
// candidate 605 plus 33 steps just reaches the check box. With 35 buttons the same steps end on
// 638, still inside the group, and the focus goes to 605 instead.
TEST(ScreenPreview, LeavingARadioGroupTakesAtMost33Steps) {
    // From the first button: the candidate is the second, then up to 33 more.
    const struct {
        int32_t buttons;
        int32_t to;
    } cases[] = {{34, 1300}, {35, 605}};
    for (const auto& c : cases) {
        Preview p;
        for (int32_t i = 0; i < c.buttons; ++i) p.screen.AddRadio(604 + i, 2 + i, 604, 604 + c.buttons - 1);
        // Tab order 50 lies after the last radio button, at most 2 + 34 = 36, and before Help and
        // Back, so the check box is the first stop behind the group.
        p.screen.Add<CKLNCtrlCheckBox>(1300, 50);
        p.Show();
        p.screen.MoveFocus(0, p.W(604));
        EXPECT_EQ(p.screen.FocusWindow, p.W(c.to)) << c.buttons << " buttons";
    }
}

// Down and right take the next control in tab order, up and left the previous one. The move
// happens only if that neighbour is a radio button, so it stops at the ends of the group and does
// not wrap round. A successful move sets the focus, checks the button, sets the screen's variable
// to the control's ID and runs the screen's script with the details of the event.
TEST(ScreenPreview, ArrowKeysCheckTheNextRadioButtonAndReportIt) {
    VarContext ctx;
    ScopedProjectContext scoped(&ctx);
    Preview p;
    std::vector<std::string> prefixes;
    p.fake.host.onScript = [&](const std::string&, const std::string& prefix, const std::string&) {
        prefixes.push_back(prefix);
    };
    p.screen.Name = "Pick";
    p.screen.previewVariable = "%Pick%";
    p.screen.Add<CKLNCtrlEditField>(821, 1);
    for (int32_t i = 0; i < 3; ++i) p.screen.AddRadio(604 + i, 2 + i, 604, 606)->CheckedState = i == 0;
    p.screen.Add<CKLNCtrlCheckBox>(1300, 5);
    p.Show();

    const struct {
        int32_t from, key, to;  // to 0: nothing happens
    } cases[] = {
        {604, 40, 605},  // down
        {605, 39, 606},  // right
        {606, 37, 605},  // left
        {605, 38, 604},  // up
        {604, 38, 0},    // the edit before the group is no radio button
        {606, 40, 0},    // nor the check box after it
    };
    for (const auto& c : cases) {
        prefixes.clear();
        ctx.sets.clear();
        // Clears what the previous case left behind, so that a checked button or a focus found
        // afterwards must come from this call.
        for (int32_t id : {604, 605, 606}) p.W(id)->checked = false;
        p.screen.FocusWindow = nullptr;
        p.fake.host.focus = nullptr;
        p.screen.MoveRadioSelection(c.key, p.W(c.from));
        if (!c.to) {
            EXPECT_EQ(p.screen.FocusWindow, nullptr) << c.from << "/" << c.key;
            EXPECT_TRUE(prefixes.empty()) << c.from << "/" << c.key;
            continue;
        }
        FakeWindow* w = p.W(c.to);
        EXPECT_EQ(p.screen.FocusWindow, w) << c.from << "/" << c.key;
        EXPECT_EQ(p.fake.host.focus, w);
        EXPECT_TRUE(w->checked);
        // The check is made for the whole ID range 604 to 606, which is how the other buttons of
        // the group can be told apart from unrelated ones.
        EXPECT_EQ(w->groupFirst, 604);
        EXPECT_EQ(w->groupLast, 606);
        // Exactly one entry is expected, so reporting the same choice twice would also fail.
        EXPECT_EQ(ctx.sets, (std::vector<std::string>{"%Pick%=" + std::to_string(c.to) + "/10"}));
        ASSERT_EQ(prefixes.size(), 1u);
        EXPECT_EQ(prefixes[0], "local e_CtrlID=" + std::to_string(c.to) +
                                   "; local e_MsgID=110;local e_Details={Checked = true;};");
        EXPECT_TRUE(p.W(100)->defaultStyle || !p.W(100)->shown);
    }
}

// ---------------------------------------------------------------- preview pictures

namespace {

// A 24-bit picture whose blue byte is x / 4, so a crop shows which columns
// it kept.
bool MakePicture(const std::string& winPath, uint32_t w, uint32_t h, uint32_t type) {
    CImageObject img;
    if (img.Create(w, h, 24) != CImageObject::kOk) return false;
    for (uint32_t y = 0; y < h; ++y) {
        // GetRowBytes gives the step from row to row. It can be more than w * 3, because bitmap
        // rows may be padded, so the offset must not be worked out from the width.
        uint8_t* row = img.GetBits() + size_t(y) * img.GetRowBytes();
        for (uint32_t x = 0; x < w; ++x) {
            // Dividing by 4 keeps the value inside a byte for the widest picture used here: 639 /
            // 4 = 159. Plain x would start again at 0 after 255 and columns could be mixed up.
            row[x * 3] = uint8_t(x / 4);
            row[x * 3 + 1] = uint8_t(y);
            row[x * 3 + 2] = 0x40;
        }
    }
    return img.SaveFile(winPath, type) == CImageObject::kOk;
}

// Reads the blue byte of the leftmost pixel in the first stored row. Blue depends on the column
// alone, so it does not matter whether rows are stored from the top or from the bottom.
uint8_t FirstBlue(const CImageFileLoader& picture) { return picture.GetImage().GetBits()[0]; }

// A project with a theme folder and a temporary folder of its own.
struct ThemeContext : IProjectContext {
    PreferencesData prefs;
    std::string themeFolder;
    const PreferencesData* GetPreferences() const override { return &prefs; }
    // A name is looked up in the theme folder unless keep is set. When the file is not there the
    // name comes back unchanged, which lets a full path such as the body picture's pass through.
    std::string ResolveThemeFile(const std::string& name, bool keep) const override {
        const std::string inTheme = themeFolder + "\\" + name;
        return !keep && qv::platform::PathExists(inTheme) ? inTheme : name;
    }
};

} // namespace

// Gives each test a theme folder with a top and a side picture, a body picture outside the theme
// and a temporary folder. Screen is the last member and so is destroyed first, while the context
// and services it uses are still in place.
class PreviewImages : public ::testing::Test {
protected:
    void SetUp() override {
        // The path ends in two backslashes on purpose; GetPreviewImageFolder must still join its
        // own folder name with a single one.
        ctx.prefs.TempFilesFolder = dir.winPath("temp") + "\\\\";
        ctx.themeFolder = dir.winPath("theme");
        // The folder has to exist before the pictures are saved into it.
        ASSERT_EQ(mkdir(dir.hostPath("theme").c_str(), 0755), 0);
        ASSERT_TRUE(MakePicture(dir.winPath("theme/top.bmp"), 600, 80, CImageObject::kTypeBmp));
        ASSERT_TRUE(MakePicture(dir.winPath("theme/side.jpg"), 100, 300, CImageObject::kTypeJpeg));
        ASSERT_TRUE(MakePicture(dir.winPath("body.bmp"), 640, 100, CImageObject::kTypeBmp));
        screen.StyleData.TBIMG = "top.bmp";
        screen.StyleData.SBIMG = "side.jpg";
        screen.StyleData.BDIMG = dir.winPath("body.bmp");
    }
    std::string Folder() const { return dir.hostPath("temp/qv2scrn_preview_data"); }
    std::vector<bool> Loaded() const {
        return {screen.TopBannerImage.IsLoaded(), screen.SideBannerImage.IsLoaded(), screen.BodyImage.IsLoaded()};
    }

    qvtest::TempDir dir;
    ThemeContext ctx;
    ScopedProjectContext scoped{&ctx};
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scope{&services};
    CKLNScreenBase screen;
};

// The top picture is loaded for style 2 only and the side picture for style 1 only, while the body
// picture does not depend on the style. The same screen goes through all cases, so each load must
// also let go of the pictures from the one before.
TEST_F(PreviewImages, EachBannerStyleLoadsItsPictures) {
    const struct {
        int32_t bannerStyle;
        std::vector<bool> loaded;  // top, side, body
    } cases[] = {
        {2, {true, false, true}},
        {1, {false, true, true}},
        {0, {false, false, true}},
        {7, {false, false, true}},
    };
    for (const auto& c : cases) {
        screen.BannerStyle = c.bannerStyle;
        screen.LoadPreviewImages();
        EXPECT_EQ(screen.ImagesLoaded, 1);
        EXPECT_EQ(Loaded(), c.loaded) << "banner style " << c.bannerStyle;
    }
    screen.FreePreviewImages();
    EXPECT_EQ(screen.ImagesLoaded, 0);
    EXPECT_EQ(Loaded(), (std::vector<bool>{false, false, false}));
}

// Pictures wider or higher than the screen are cut, not scaled, and smaller sides stay as they
// are: the height of 80 is kept under a screen height of 362. Which side is cut depends on the
// kind of picture.
TEST_F(PreviewImages, PicturesAreCutToTheScreenByTheirKind) {
    screen.BannerStyle = 2;
    screen.StyleData.ScreenW = 497;
    screen.StyleData.ScreenH = 362;
    screen.LoadPreviewImages();
    ASSERT_TRUE(screen.TopBannerImage.IsLoaded());
    ASSERT_TRUE(screen.BodyImage.IsLoaded());
    // The top banner keeps its right-hand part, the body its left-hand part.
    EXPECT_EQ(screen.TopBannerImage.GetWidth(), 497u);
    EXPECT_EQ(screen.TopBannerImage.GetHeight(), 80u);
    // 600 - 497 = 103 columns are cut off at the left, and column 103 carries the blue value 103 /
    // 4 = 25.
    EXPECT_EQ(FirstBlue(screen.TopBannerImage), (600 - 497) / 4);
    EXPECT_EQ(screen.BodyImage.GetWidth(), 497u);
    EXPECT_EQ(FirstBlue(screen.BodyImage), 0);
    screen.StyleData.BDFILL = 1;  // a filling body picture is cut the same way
    screen.LoadPreviewImages();
    EXPECT_EQ(screen.BodyImage.GetWidth(), 497u);
    EXPECT_EQ(FirstBlue(screen.BodyImage), 0);
    // A smaller screen bounds both sides.
    screen.StyleData.ScreenW = 300;
    screen.StyleData.ScreenH = 50;
    screen.LoadPreviewImages();
    EXPECT_EQ(screen.TopBannerImage.GetWidth(), 300u);
    EXPECT_EQ(screen.TopBannerImage.GetHeight(), 50u);
}

TEST_F(PreviewImages, ThemeNamesMissingFilesAndTheScreensOwnLook) {
    screen.BannerStyle = 1;
    screen.LoadPreviewImages();
    EXPECT_TRUE(screen.SideBannerImage.IsLoaded());
    EXPECT_EQ(screen.SideBannerImage.GetType(), CImageFileLoader::kTypeJpeg);
    // A screen keeping its own look does not look in the theme.
    screen.OverrideProjTheme = 1;
    screen.LoadPreviewImages();
    // The side picture is given by its bare name and is found through the theme alone, so it is
    // lost here. The body picture has a full path and still loads.
    EXPECT_EQ(Loaded(), (std::vector<bool>{false, false, true}));
    screen.OverrideProjTheme = 0;
    screen.StyleData.BDIMG = dir.winPath("missing.bmp");
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("theme/broken.bmp"), "BM not a picture"));
    screen.StyleData.SBIMG = "broken.bmp";
    screen.LoadPreviewImages();
    // ImagesLoaded says that a load was carried out, not that it found anything: here one file is
    // missing and the other is no picture, and it is still 1.
    EXPECT_EQ(screen.ImagesLoaded, 1);
    EXPECT_EQ(Loaded(), (std::vector<bool>{false, false, false}));
}

// LoadPreviewImages empties its folder before it fills it. Only picture files are removed,
// whatever the case of their extension, and other files such as notes.txt stay.
TEST_F(PreviewImages, TheFolderIsEmptiedOfOldPicturesOnly) {
    ASSERT_TRUE(qvtest::WriteHostFile(Folder() + "/old.JPG", "x"));
    ASSERT_TRUE(qvtest::WriteHostFile(Folder() + "/old.bmp", "x"));
    ASSERT_TRUE(qvtest::WriteHostFile(Folder() + "/notes.txt", "x"));
    screen.StyleData.TBIMG.clear();
    screen.StyleData.BDIMG.clear();
    screen.LoadPreviewImages();
    EXPECT_FALSE(qvtest::HostExists(Folder() + "/old.JPG"));
    EXPECT_FALSE(qvtest::HostExists(Folder() + "/old.bmp"));
    EXPECT_TRUE(qvtest::HostExists(Folder() + "/notes.txt"));
    EXPECT_EQ(CKLNScreenBase::GetPreviewImageFolder(), dir.winPath("temp") + "\\qv2scrn_preview_data");

    // The converted pictures go into the folder, and the next preparation
    // clears them away.
    screen.StyleData.BDIMG = dir.winPath("body.bmp");
    screen.LoadPreviewImages();
    EXPECT_TRUE(qvtest::HostExists(Folder() + "/QXIMG1.BMP"));
    screen.StyleData.BDIMG.clear();
    screen.LoadPreviewImages();
    EXPECT_FALSE(qvtest::HostExists(Folder() + "/QXIMG1.BMP"));
}

// The preview folder is emptied on each load, so following a link would delete pictures that
// belong to some other folder. The load must notice the link, leave its target alone and show no
// pictures.
TEST_F(PreviewImages, AFolderThatIsALinkIsNeitherEmptiedNorUsed) {
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("elsewhere/photo.jpg"), "x"));
    // Writing this file makes the temp folder exist, which the link needs as its place.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("temp/keep.txt"), "x"));
    ASSERT_EQ(symlink(dir.hostPath("elsewhere").c_str(), Folder().c_str()), 0);
    screen.LoadPreviewImages();
    EXPECT_TRUE(qvtest::HostExists(dir.hostPath("elsewhere/photo.jpg")));
    EXPECT_EQ(Loaded(), (std::vector<bool>{false, false, false}));
    // The load still counts as done, and the user hears of it through a single warning that names
    // the folder.
    EXPECT_EQ(screen.ImagesLoaded, 1);
    ASSERT_EQ(services.warnings.size(), 1u);
    EXPECT_NE(services.warnings[0].find("qv2scrn_preview_data"), std::string::npos);
}
