// The document's part in the screen preview's pictures: theme names
// resolved through the document, and a theme applied freeing the pictures
// prepared for the old look.

#include "DocumentTestSupport.h"
#include "core/ProjectContext.h"
#include "document/ThemeManager.h"
#include "screens/KLNScreenStaticText.h"
#include "screens/PreviewHost.h"

#include <gtest/gtest.h>

namespace {

using doctest::DocumentFolders;

// Notes which pictures the previewed screen holds.
class PictureHost : public IPreviewHost {
public:
    std::unique_ptr<CPreviewWindow> CreateControlWindow(CKLNCtrlBase&, CKLNScreenBase&, void*, QVPoint) override {
        return nullptr;
    }
    void PostWindowMessage(void*, uint32_t, uintptr_t, intptr_t) override {}
    // Copies plain values out of the screen during the session, because the test must not hold on
    // to the preview's own copy of it afterwards.
    void RunPreviewSession(const std::vector<CKLNScreenBase*>& screens, void*, const std::string&) override {
        ASSERT_EQ(screens.size(), 1u);
        imagesLoaded = screens[0]->ImagesLoaded;
        top = screens[0]->TopBannerImage.IsLoaded();
        side = screens[0]->SideBannerImage.IsLoaded();
        topWidth = screens[0]->TopBannerImage.GetWidth();
    }
    // The start value -1 differs from 0 and 1, so a session that never ran can be recognised.
    int32_t imagesLoaded = -1;
    bool top = false, side = false;
    uint32_t topWidth = 0;
};

} // namespace

TEST(ThemePreview, ApplyingAThemeFreesThePreparedPictures) {
    CThemeManager themes;
    CKLNThemeData theme;
    theme.Name = "Sky";
    for (int32_t keepOwn : {0, 1}) {
        CKLNScreenStaticText screen;
        screen.OverrideProjTheme = keepOwn;
        // Set by hand to stand for prepared pictures; no picture is loaded in this test.
        screen.ImagesLoaded = 1;
        themes.ApplyThemeToScreen(&screen, &theme);
        // A screen that keeps its own style is not changed, so its pictures still fit and stay.
        EXPECT_EQ(screen.ImagesLoaded, keepOwn ? 1 : 0) << keepOwn;
    }
}

TEST(ThemePreview, TheDocumentResolvesThemePicturesForThePreview) {
    DocumentFolders folders(true);
    CDesignDoc doc;
    // Keeps the document's temporary files inside the test's own folder.
    doc.Preferences.TempFilesFolder = folders.tmp.winPath("temp");
    const CKLNThemeData* theme = doc.Themes.FindTheme(doc.ProjectData.ProjectTheme);
    ASSERT_NE(theme, nullptr);
    const std::string top = theme->StyleData.TBIMG;
    ASSERT_FALSE(top.empty());

    // Making the document has registered it as the project context, through which screens reach it
    // without knowing its type.
    IProjectContext* ctx = GetProjectContext();
    ASSERT_EQ(ctx, static_cast<IProjectContext*>(&doc));
    EXPECT_EQ(ctx->ResolveThemeFile(top, false), doc.Themes.ResolveThemeFile(top, false));
    EXPECT_NE(ctx->ResolveThemeFile(top, false), top);
    // With the keep flag set the name comes back unchanged.
    EXPECT_EQ(ctx->ResolveThemeFile(top, true), top);

    // The preview's copy of a screen gets the theme's banner, cut to the screen.
    PictureHost host;
    folders.services.previewHost = &host;
    CKLNScreenStaticText screen;
    // With this banner style the preview loads the top picture and leaves out the side one, as the
    // checks below show.
    screen.BannerStyle = 2;
    int parent = 0;
    doc.PreviewScreen(&screen, &parent);
    // The host lives on the stack, so the services must let go of it before the test ends.
    folders.services.previewHost = nullptr;
    EXPECT_EQ(host.imagesLoaded, 1);
    EXPECT_TRUE(host.top);
    EXPECT_FALSE(host.side);
    EXPECT_LE(host.topWidth, static_cast<uint32_t>(theme->StyleData.ScreenW));
    // The lower bound is needed too, since a width of 0 would also pass the check before it.
    EXPECT_GT(host.topWidth, 0u);
}
