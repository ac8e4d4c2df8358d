#pragma once
// The rules of the image buttons that need no window: the fields and their
// setters' result codes, the button kind taken from a template style, the
// colour shift, grey pixels, the picture and caption layout, which picture
// and colours a state uses, the themed state, the drop arrows and the
// embossed look of a disabled picture.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct BtnRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const BtnRect&) const = default;
};

// Result codes of the setters.
enum : int {
    kBtnOk = 0,
    kBtnInvalidResource = 1,  // picture, cursor or menu not available
    kBtnFailedMask = 2,
    kBtnInvalidIndex = 3,
    kBtnInvalidAlign = 4,
    kBtnBadParam = 5,  // shade out of range, no transparent mode, no context
    kBtnInvalidPressedStyle = 6,
};

// Colour indexes.
enum : int {
    kBtnColorBkIn = 0,  // hot or pressed
    kBtnColorFgIn = 1,
    kBtnColorBkOut = 2,  // normal
    kBtnColorFgOut = 3,
    kBtnColorBkFocus = 4,
    kBtnColorFgFocus = 5,
    kBtnMaxColors = 6,
};

enum : int { kBtnAlignHoriz = 0, kBtnAlignVert = 1, kBtnAlignHorizRight = 2, kBtnAlignOverlap = 3 };

// Button styles of a dialog template: the type in the low five bits.
enum : uint32_t {
    kBsPushButton = 0,
    kBsDefPushButton = 1,
    kBsCheckBox = 2,
    kBsAutoCheckBox = 3,
    kBsOwnerDraw = 11,
    kBsTypeMask = 0x1F,
    // The push button of the settings pages and sheets.
    kKitButtonStyle = 0x1010,
};

// Answers of "get dialog code".
enum : uint32_t { kDlgcDefPushButton = 0x10, kDlgcUndefPushButton = 0x20 };

// The shade added to all three components: s, limited so that none passes
// 255 (s > 0) or goes below 0 (s <= 0). s must lie in -255..255.
uint32_t ShiftColor(uint32_t colour, int shade);

// truncate(0.299 r + 0.587 g + 0.114 b).
uint8_t GrayLevel(uint8_t red, uint8_t green, uint8_t blue);
// The grey of a pixel; pure black stays black.
uint32_t GrayPixel(uint32_t colour);

// What the pressed look of a disabled picture paints: ink drawn in the
// highlight colour one pixel right and down, then in the shadow colour at its
// place. ink has w * h entries (row by row); the result (w + 1) * (h + 1):
// 0 nothing, 1 highlight, 2 shadow.
enum : uint8_t { kEmbossNone = 0, kEmbossHighlight = 1, kEmbossShadow = 2 };
std::vector<uint8_t> EmbossInk(const std::vector<uint8_t>& ink, int w, int h);

// A caption broken into lines at blanks so that each fits the width (a word
// wider than that keeps a line of its own); line breaks in the text stay.
std::vector<std::string> WrapCaptionLines(const std::string& text, int width,
                                          const std::function<int(const std::string&)>& measure);

// One horizontal run of pixels: from x, length pixels, at row y.
struct ArrowRun {
    int32_t x = 0;
    int32_t y = 0;
    int32_t length = 0;
    bool operator==(const ArrowRun&) const = default;
};

// The drop-arrow button's arrow in the rightmost zone of the item rectangle.
std::vector<ArrowRun> DropArrowRuns(const BtnRect& item, int32_t zoneWidth, bool down, bool pressed);
// The colour button's arrow in the rightmost 15 pixels of the rectangle.
std::vector<ArrowRun> SampleArrowRuns(const BtnRect& item, bool down, bool pressed);
inline constexpr int32_t kSampleArrowWidth = 15;

// The kind a template's button style gives.
struct ButtonKind {
    uint32_t type = 0;  // button type at subclassing (a default push button counts as 0)
    bool checkBoxMode = false;
    bool isDefault = false;
    uint32_t ownerDrawStyle = 0;  // the style with the type replaced by owner-drawn
};
ButtonKind ButtonKindFromStyle(uint32_t style);

// The themed part state of a push button: 1 normal, 2 hot, 3 pressed,
// 4 disabled, 5 defaulted.
int ThemedButtonState(bool isDefault, bool toolbarStyle, bool drawBorder, bool mouseOver, bool pressed,
                      bool disabled, bool focused);

class CImageButtonFields {
public:
    CImageButtonFields();

    int SetAlign(int align);
    int SetPressedStyle(int style);
    // Check-box mode only; always 0.
    int SetCheck(bool check);
    bool GetCheck() const { return m_bChecked; }
    void SetDefaultColors();
    int SetColor(int index, uint32_t colour);
    int GetColor(int index, uint32_t* colour) const;
    int OffsetColor(int index, int shade);
    // At most 259 bytes of the text are kept; null or empty: no URL.
    void SetURL(const char* url);
    std::string GetURL() const { return m_szURL; }

    // Subclassing with the template's style; the owner-drawn style.
    uint32_t Subclass(uint32_t style);
    // BM_SETCHECK and BM_SETSTYLE (the style passed on).
    void OnSetCheck(uintptr_t param);
    uint32_t OnSetStyle(uint32_t style);
    uint32_t DialogCode(uint32_t defaultCode) const;

    // The state of one drawing.
    bool IsDrawnPressed(bool selected, bool menuShowing) const;
    // 0 for entry 1, 1 for entry 2 (when there is one).
    int PictureEntry(bool hasSecond, bool pressed) const;
    int BackgroundColorIndex(bool pressed, bool focused) const;
    // Text colour index, then background colour index.
    std::pair<int, int> TextColorIndexes(bool pressed, bool focused) const;

    // The picture's rectangle for a picture of w x h; the caption rectangle
    // is moved as the alignment says. client is the window's client area.
    BtnRect PrepareImageRect(bool hasCaption, const BtnRect& item, BtnRect& caption, int32_t w, int32_t h,
                             bool pressed, const BtnRect& client) const;
    // Where the measured caption (w x h) goes inside the caption rectangle.
    BtnRect CaptionDrawRect(BtnRect caption, int32_t w, int32_t h, bool pressed) const;

    int32_t m_nXMargin = 3;
    int32_t m_nYMargin = 3;
    int32_t m_ptPressedOffsetX = 1;
    int32_t m_ptPressedOffsetY = 1;
    bool m_bIsFlat = true;
    bool m_bMouseOnButton = false;
    bool m_bDrawTransparent = false;
    bool m_bIsDefault = false;
    bool m_bIsCheckBox = false;
    uint8_t m_byAlign = kBtnAlignHoriz;
    bool m_bDrawBorder = true;
    bool m_bDrawFlatFocus = false;
    uint32_t m_crColors[kBtnMaxColors];
    bool m_bAlwaysTrack = true;
    bool m_bChecked = false;
    uint32_t m_nTypeStyle = 31;
    int32_t m_dwToolTipStyle = 0;
    char m_szURL[260];
};

// The validation errors' message text; empty without errors.
std::string FormatValidationErrors(const std::vector<std::pair<std::string, std::string>>& errors);
