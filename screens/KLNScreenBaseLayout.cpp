// The screen base's layout into banner, body, control area and footer, and
// its painting of backgrounds, banner pictures, separators and header texts.

#include "controls/SystemColors.h"
#include "platform/Services.h"
#include "screens/KLNScreenBase.h"
#include "screens/PreviewHost.h"
#include "screens/ScreenCanvas.h"
#include "screens/TextExtentHelper.h"

namespace {

// Sizes in pixels taken from the screen rectangle, whatever the style says; the style's own
// offsets come in later, when the control area is worked out.
constexpr int32_t kFooterHeight = 50;
constexpr int32_t kSideBannerWidth = 167;
constexpr int32_t kTopBannerHeight = 63;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0;

// The offsets set of a banner style: top banner (2) set 0, side banner (1)
// set 1, no banner (0) set 2.
size_t OffsetSetOf(int32_t bannerStyle) { return bannerStyle == 2 ? 0 : bannerStyle == 1 ? 1 : 2; }

// A font of the style when custom fonts are on and it can be made, else
// the default GUI font with the weight given (0: unchanged).
std::unique_ptr<CQXFontObject> MakeHeaderFont(const CStyleData& style, int styleFont, int32_t defaultWeight) {
    // The result is null when there are no font services or no font object can be made, and
    // DrawHeaderTexts then passes that null on to the canvas.
    IFontServices* fonts = qv::platform::GetServices().Fonts();
    if (!fonts) return nullptr;
    std::unique_ptr<CQXFontObject> font = fonts->CreateFontObject();
    if (!font) return nullptr;
    // A style font that cannot be made falls through to the default font, for which the same font
    // object is used. The title passes 700 and so stays bold in the default font; the subtitle's 0
    // keeps the default weight.
    if (style.CstFnts && style.Fonts[static_cast<size_t>(styleFont)].CreateFont(font.get(), 0)) return font;
    QXLogFont lf = fonts->GetDefaultGuiFont();
    if (defaultWeight) lf.Weight = defaultWeight;
    font->CreateAndKeep(lf);
    return font;
}

} // namespace

// The host is tested along with the window, so once this returns true LayoutScreen can call
// PreviewHost() without a test of its own.
bool CKLNScreenBase::IsLayoutWindow(void* parent) {
    IPreviewHost* host = qv::platform::GetServices().PreviewHost();
    return parent && host && host->IsWindow(parent);
}

// Each step builds on the one before: the screen rectangle gives banner, body and footer, and the
// body less the style's offsets gives the control area. For a window that fails the test nothing
// is changed, so the previous layout stays in force.
void CKLNScreenBase::LayoutScreen(void* parent, bool useGivenRect, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom, int32_t) {
    if (!IsLayoutWindow(parent)) return;
    ParentWindow = parent;
    FocusWindow = nullptr;
    RTL = MsgStore.GetCurrentRTL();

    if (useGivenRect) {
        ScreenRect = {left, top, right, bottom};
    } else {
        ScreenRect = qv::platform::GetServices().PreviewHost()->GetClientRect(parent);
        // A style size of 0 keeps the window's client size in that direction. The sum is made in
        // 64 bits because a large stored size added to the edge could overflow 32.
        if (StyleData.ScreenW != 0) ScreenRect.right = SaturateToInt32(int64_t{ScreenRect.left} + StyleData.ScreenW);
        if (StyleData.ScreenH != 0) ScreenRect.bottom = SaturateToInt32(int64_t{ScreenRect.top} + StyleData.ScreenH);
    }
    // Sizes from files may be anything; the layouts work within bounds.
    ScreenRect = {ClampLayoutCoordinate(ScreenRect.left), ClampLayoutCoordinate(ScreenRect.top),
                  ClampLayoutCoordinate(ScreenRect.right), ClampLayoutCoordinate(ScreenRect.bottom)};
    SubtitleFont.reset();
    TitleFont.reset();

    const QVRect s = ScreenRect;
    FooterRect = s;
    FooterRect.top = s.bottom - kFooterHeight;
    bool areas = true;
    switch (BannerStyle) {
    case 0:
        // Without a banner the banner rectangle is the whole screen, and the body stops one pixel
        // above the footer: a screen 400 high has its footer at 350 and its body ending at 349.
        BannerRect = s;
        BodyRect = s;
        BodyRect.bottom = s.bottom - kFooterHeight - 1;
        break;
    case 1:
        // Banner and body lie side by side with one pixel between them: from a left edge of 0 the
        // banner ends at 167 and the body starts at 168. Both reach down to the footer.
        BannerRect = {s.left, s.top, s.left + kSideBannerWidth, s.bottom - kFooterHeight};
        BodyRect = {s.left + kSideBannerWidth + 1, s.top, s.right, s.bottom - kFooterHeight};
        break;
    case 2:
        // The body starts one pixel below the banner and ends one above the footer; a screen from
        // 0 to 400 gives a banner 0 to 63 and a body 64 to 349.
        BannerRect = {s.left, s.top, s.right, s.top + kTopBannerHeight};
        BodyRect = {s.left, s.top + kTopBannerHeight + 1, s.right, s.bottom - kFooterHeight - 1};
        break;
    default: areas = false; break;  // banner, body and control area stay as they were
    }
    if (areas) {
        // The offsets are insets: left and top are added, right and bottom subtracted. A body of
        // 0, 64, 500, 349 with four offsets of 10 gives 10, 74, 490, 339. An unknown banner style
        // must not get here, as OffsetSetOf would give it the set for no banner.
        const CStyleControlAreaOffsets& o = StyleData.AreaOffsets[OffsetSetOf(BannerStyle)];
        ControlArea = {ClampLayoutCoordinate(int64_t{BodyRect.left} + o.L), ClampLayoutCoordinate(int64_t{BodyRect.top} + o.T),
                       ClampLayoutCoordinate(int64_t{BodyRect.right} - o.R),
                       ClampLayoutCoordinate(int64_t{BodyRect.bottom} - o.B)};
    }

    TitleFont = MakeHeaderFont(StyleData, kStyleFontTitle, 700);
    SubtitleFont = MakeHeaderFont(StyleData, kStyleFontSubtitle, 0);
    // Unlike the two header fonts, which are made anew in each layout because the style may have
    // changed, this one does not depend on the style and is kept once it holds a font.
    if (!PlainFont || !PlainFont->HasFont()) {
        if (IFontServices* fonts = qv::platform::GetServices().Fonts()) {
            PlainFont = fonts->CreateFontObject();
            if (PlainFont) PlainFont->CreateAndKeep(fonts->GetDefaultGuiFont());
        }
    }
    for (auto& c : Controls)
        if (c) c->SetDesignMode(useGivenRect);
}

// ---------------------------------------------------------------- colours

uint32_t CKLNScreenBase::GetScreenBackgroundColor() const {
    // Without custom colours the screen, footer and separators follow the system colours, while
    // the top banner stays white and its text black.
    return StyleData.CstClrs ? StyleData.Colors[kStyleBDYBG] : GetSystemColor(kSysColorButtonFace);
}
uint32_t CKLNScreenBase::GetTopBannerColor() const { return StyleData.CstClrs ? StyleData.Colors[kStyleTBBG] : kWhite; }
uint32_t CKLNScreenBase::GetFooterColor() const {
    return StyleData.CstClrs ? StyleData.Colors[kStyleFTBG] : GetSystemColor(kSysColorButtonFace);
}
uint32_t CKLNScreenBase::GetHeaderTextColor() const {
    return StyleData.CstClrs ? StyleData.Colors[kStyleTBTXT] : kBlack;
}
uint32_t CKLNScreenBase::GetSeparatorDarkColor() const {
    return StyleData.CstClrs ? StyleData.Colors[kStyleC3DSH] : GetSystemColor(kSysColorButtonShadow);
}
uint32_t CKLNScreenBase::GetSeparatorLightColor() const {
    return StyleData.CstClrs ? StyleData.Colors[kStyleC3DHLT] : GetSystemColor(kSysColorButtonHighlight);
}

// ---------------------------------------------------------------- painting

void CKLNScreenBase::DrawScreen(void* window, IScreenCanvas* dc, QVPoint offset) {
    // Painting goes from back to front: background, areas, controls. A null canvas skips the first
    // two, but the controls are still asked to draw and must cope with it.
    if (dc) dc->FillRect(ScreenRect.Offset(offset), GetScreenBackgroundColor());
    DrawAreas(window, dc, offset);
    // The sort is put off until painting and has to come before the loop below, since it reorders
    // the list that the loop walks.
    if (SortPending) {
        SortPending = 0;
        SortControlsByTabOrder();
    }
    for (auto& c : Controls)
        if (c) c->Draw(window, dc, offset);
}

void CKLNScreenBase::DrawAreas(void* window, IScreenCanvas* dc, QVPoint offset) {
    if (!dc) return;
    const QVRect screen = ScreenRect.Offset(offset);
    const QVRect banner = BannerRect.Offset(offset);
    // The body picture starts at the corner of the screen, not of the body, and is drawn first, so
    // banner and footer cover it where they are filled.
    if (BodyImage.IsLoaded()) dc->DrawPicture(BodyImage, {screen.left, screen.top});
    if (BannerStyle == 1 && SideBannerImage.IsLoaded()) dc->DrawPicture(SideBannerImage, {banner.left, banner.top});
    if (BannerStyle == 2) {
        dc->FillRect(banner, GetTopBannerColor());
        // The picture is aligned to the right edge: 120 wide in a banner ending at 500, it starts
        // at 380. The separator comes after it, so that the picture does not hide the lines.
        if (TopBannerImage.IsLoaded())
            dc->DrawPicture(TopBannerImage, {banner.right - static_cast<int32_t>(TopBannerImage.GetWidth()), banner.top});
        if (StyleData.HDSEP) DrawHeaderSeparator(window, dc, offset);
        DrawHeaderTexts(window, dc, offset);
    }
    // With BDFILL set the footer is left unfilled, and a body picture reaching that far shows
    // through behind the buttons.
    if (StyleData.BDFILL == 0) dc->FillRect(FooterRect.Offset(offset), GetFooterColor());
    if (StyleData.FTSEP) DrawFooterSeparator(window, dc, offset);
}

void CKLNScreenBase::DrawHeaderSeparator(void*, IScreenCanvas* dc, QVPoint offset) {
    if (!dc) return;
    const QVRect b = BannerRect.Offset(offset);
    // The two lines take the last two rows of the banner, 61 and 62 for a banner from 0 to 63.
    // DrawHeaderTexts ends its rectangles at bottom - 2 to keep clear of them.
    dc->DrawLine({b.left, b.bottom - 2}, {b.right, b.bottom - 2}, GetSeparatorDarkColor());
    dc->DrawLine({b.left, b.bottom - 1}, {b.right, b.bottom - 1}, GetSeparatorLightColor());
}

void CKLNScreenBase::DrawFooterSeparator(void*, IScreenCanvas* dc, QVPoint offset) {
    if (!dc) return;
    const QVRect f = FooterRect.Offset(offset);
    // The row at the footer's top edge stays free; with the footer at 350 the lines are at 351 and
    // 352.
    dc->DrawLine({f.left, f.top + 1}, {f.right, f.top + 1}, GetSeparatorDarkColor());
    dc->DrawLine({f.left, f.top + 2}, {f.right, f.top + 2}, GetSeparatorLightColor());
}

void CKLNScreenBase::DrawHeaderTexts(void*, IScreenCanvas* dc, QVPoint offset) {
    if (!dc) return;
    const QVRect b = BannerRect.Offset(offset);
    const int32_t x = ClampLayoutCoordinate(int64_t{b.left} + StyleData.TBTXTX);
    const int32_t y = ClampLayoutCoordinate(int64_t{b.top} + StyleData.TBTXTY);
    const uint32_t rtlFlags = RTL ? (kDtRight | kDtRtlReading) : 0u;
    const uint32_t drawFlags = kDtWordBreak | kDtExpandTabs | kDtNoPrefix | rtlFlags;

    // Mode, colour and font of the canvas are remembered here and put back at the end, because the
    // controls are painted with the same canvas afterwards.
    const bool oldMode = dc->SetTransparent(true);
    const uint32_t oldColor = dc->SetTextColor(GetHeaderTextColor());
    const CQXFontObject* oldFont = dc->SelectFont(TitleFont.get());
    const std::string title = ExpandScreenText(MsgStore.GetMessage("IDS_HEADER_TEXT"));
    QVRect t{x, y, b.right, y};
    {
        // The title's one-line extent first, then the wrapped rectangle.
        QVRect extent{0, 0, 0, 0};
        // The height of one line gives the rectangle a starting height; the second measurement,
        // with the flags used for drawing, sets the bottom for a title that wraps. The subtitle's
        // place depends on that bottom.
        const int32_t h = MeasureTextRect(TitleFont.get(), extent, title, kDtSingleLine | kDtNoPrefix);
        if (h > 0) t.bottom = y + h;
        MeasureTextRect(TitleFont.get(), t, title, kDtCalcRect | drawFlags);
        if (t.bottom > b.bottom - 2) t.bottom = b.bottom - 2;
    }
    // Measuring may have changed the right edge, so it is set again before the drawing.
    t.right = RTL ? b.right - x : b.right;
    dc->DrawText(title, t, drawFlags);
    dc->SelectFont(oldFont);

    dc->SetTextColor(GetHeaderTextColor());
    oldFont = dc->SelectFont(SubtitleFont.get());
    // The subtitle is indented by 5 and starts 5 below the title: a title ending at 24 in a banner
    // from 0 to 63 leaves it rows 29 to 61.
    QVRect sub{x + 5, t.bottom + 5, b.right, b.bottom - 2};
    if (RTL) {
        sub.left = b.left;
        sub.right = b.right - x - 5;
    }
    dc->DrawText(ExpandScreenText(MsgStore.GetMessage("IDS_SUBHEADER_TEXT")), sub, drawFlags);
    dc->SelectFont(oldFont);
    dc->SetTextColor(oldColor);
    dc->SetTransparent(oldMode);
}
