// The preview window's size, place and key table, the thumbnail's zoom and
// placement, and the screens' serials that key rendered pictures.

#include "screens/KLNScreenBase.h"
#include "screens/PreviewSessionRules.h"
#include "screens/ThumbnailGeometry.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(PreviewWindowRules, ClientAndFrameSize) {
    EXPECT_EQ(PreviewClientSize(nullptr), (QVSize{497, 362}));
    auto screen = CreateScreenByType(kScreenStaticText);
    ASSERT_TRUE(screen);
    screen->StyleData.ScreenW = 600;
    screen->StyleData.ScreenH = 0;  // no height: the default one
    EXPECT_EQ(PreviewClientSize(screen.get()), (QVSize{600, 362}));
    screen->StyleData.ScreenW = -5;
    screen->StyleData.ScreenH = 1 << 30;  // a hostile size stays a window size
    EXPECT_EQ(PreviewClientSize(screen.get()), (QVSize{497, 32767}));

    EXPECT_EQ(PreviewWindowSize({497, 362}), (QVSize{503, 387}));
    EXPECT_EQ(PreviewWindowOrigin({1024, 768}, {503, 387}), (QVPoint{260, 190}));
    EXPECT_EQ(PreviewWindowOrigin({400, 300}, {503, 387}), (QVPoint{-51, -43}));  // toward zero
}

TEST(PreviewWindowRules, KeyTable) {
    struct Case {
        int32_t key;
        bool control, system;
        PreviewKeyAction action;
    };
    const Case cases[] = {
        {0x0D, false, false, PreviewKeyAction::EnterThenDispatch},
        {0x0D, true, false, PreviewKeyAction::EnterThenDispatch},
        {0x41, true, false, PreviewKeyAction::SelectAll},
        {0x41, false, false, PreviewKeyAction::Dispatch},
        {0x1B, false, false, PreviewKeyAction::Escape},
        {0x09, false, false, PreviewKeyAction::Dispatch},
        {0x4E, false, true, PreviewKeyAction::OfferMnemonic},
        {0x41, true, true, PreviewKeyAction::OfferMnemonic},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyPreviewKey(c.key, c.control, c.system), c.action) << c.key;
}

TEST(PreviewWindowRules, EnterStaysOnlyInACustomScreensMultiLineField) {
    EXPECT_TRUE(EnterStaysInField(kScreenCustom, true, true));
    EXPECT_TRUE(EnterStaysInField(kScreenCustomProgress, true, true));
    EXPECT_FALSE(EnterStaysInField(kScreenCustom, true, false));
    EXPECT_FALSE(EnterStaysInField(kScreenCustom, false, true));
    EXPECT_FALSE(EnterStaysInField(kScreenEditFields, true, true));
}

TEST(PreviewWindowRules, HtmlIsWrappedUnlessItHoldsAnHtmlTag) {
    EXPECT_EQ(PreparePreviewHtml("<b>Hi</b>"), "<html>\r\n<b>Hi</b>\r\n</html>");
    EXPECT_EQ(PreparePreviewHtml("<HtMl><body>x</body></HtMl>"), "<HtMl><body>x</body></HtMl>");
    EXPECT_EQ(PreparePreviewHtml(""), "<html>\r\n\r\n</html>");
}

TEST(ThumbnailGeometry, ZoomScaleAndCentre) {
    // A default-size screen window in a control whose inner area is 300 x 300.
    ThumbnailPlacement p = PlaceThumbnail({497, 362}, {0, 0, 310, 310});
    EXPECT_EQ(p.inner, (QVRect{5, 5, 305, 305}));
    EXPECT_EQ(p.zoom, 60);
    EXPECT_EQ(p.scaled, (QVSize{298, 217}));
    EXPECT_EQ(p.origin, (QVPoint{6, 46}));

    // Smaller than the inner area: its own size, centred.
    p = PlaceThumbnail({100, 50}, {0, 0, 310, 310});
    EXPECT_EQ(p.zoom, 0);
    EXPECT_EQ(p.scaled, (QVSize{100, 50}));
    EXPECT_EQ(p.origin, (QVPoint{105, 130}));

    // Only too tall: fits the height.
    EXPECT_EQ(ThumbnailZoomPercent({0, 0, 100, 400}, {0, 0, 300, 200}), 50);
    // No image, or a control smaller than its margins, never divides by zero
    // or gives a negative zoom.
    EXPECT_EQ(ThumbnailZoomPercent({0, 0, 0, 0}, {0, 0, 300, 200}), 0);
    EXPECT_EQ(PlaceThumbnail({497, 362}, {0, 0, 6, 6}).zoom, 0);
}

TEST(ScreenSerials, EveryScreenObjectHasItsOwn) {
    // Screens made and deleted one after another, as Undo does, may reuse
    // an address; their serials never repeat.
    std::set<uint64_t> seen;
    for (uint32_t type : {kScreenStaticText, kScreenButtons, kScreenStaticText, kScreenCustom}) {
        auto s = CreateScreenByType(type);
        ASSERT_TRUE(s);
        EXPECT_NE(s->GetSerial(), 0u);
        EXPECT_TRUE(seen.insert(s->GetSerial()).second);
    }
}

} // namespace
