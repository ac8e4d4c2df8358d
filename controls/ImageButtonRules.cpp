/*
 * Computes what an image button looks like and how it reacts, as plain values without drawing
 * anything. The free functions derive colours, pixel maps, caption lines, arrow runs and style
 * information from their arguments alone. The class keeps the button's settings: subclassing and
 * the style and check messages update its flags, and the drawing queries read them. For one
 * drawing, the pressed state is passed into the colour, picture and layout queries. The picture
 * rectangle comes before the caption's, since placing the picture also adjusts the caption
 * rectangle.
 */
#include "controls/ImageButtonRules.h"

#include "controls/SystemColors.h"

#include <algorithm>
#include <cstring>

uint32_t ShiftColor(uint32_t colour, int shade) {
    const int parts[3] = {int(RedOf(colour)), int(GreenOf(colour)), int(BlueOf(colour))};
    int shift = shade;
    // The component with the least room limits the shift for all three, which keeps their
    // differences. Colour 250, 100, 0 with shade 20 has room for 5 in red, so it becomes 255, 105,
    // 5.
    for (int c : parts) {
        if (shade > 0) {
            const int proposal = c + shade > 255 ? 255 - c : shade;
            shift = std::min(shift, proposal);
        } else {
            const int proposal = c + shade < 0 ? -c : shade;
            shift = std::max(shift, proposal);
        }
    }
    return MakeRgb(uint32_t(parts[0] + shift), uint32_t(parts[1] + shift), uint32_t(parts[2] + shift));
}

uint8_t GrayLevel(uint8_t red, uint8_t green, uint8_t blue) {
    // In thousandths, so that the truncation is exact.
    return uint8_t((299u * red + 587u * green + 114u * blue) / 1000u);
}

uint32_t GrayPixel(uint32_t colour) {
    if ((colour & 0xFFFFFF) == 0) return 0;
    const uint32_t g = GrayLevel(uint8_t(RedOf(colour)), uint8_t(GreenOf(colour)), uint8_t(BlueOf(colour)));
    return MakeRgb(g, g, g);
}

std::vector<uint8_t> EmbossInk(const std::vector<uint8_t>& ink, int w, int h) {
    std::vector<uint8_t> out(size_t(w + 1) * size_t(h + 1), kEmbossNone);
    // An empty size or too few ink entries gives a map with nothing to paint.
    if (w <= 0 || h <= 0 || ink.size() < size_t(w) * size_t(h)) return out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (ink[size_t(y) * w + x]) out[size_t(y + 1) * (w + 1) + x + 1] = kEmbossHighlight;
    // A separate second pass, so that shadow wins where it meets the highlight of a neighbour. A
    // single ink pixel gives the rows 2 0 and 0 1.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (ink[size_t(y) * w + x]) out[size_t(y) * (w + 1) + x] = kEmbossShadow;
    return out;
}

std::vector<std::string> WrapCaptionLines(const std::string& text, int width,
                                          const std::function<int(const std::string&)>& measure) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The "<=" lets an empty text give one empty line, and a text ending in a line break give a
    // last empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string paragraph = text.substr(start, end - start);
        // Drops the carriage return of a CR LF pair, so that it is neither measured nor drawn.
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();
        std::string line;
        size_t pos = 0;
        bool any = false;
        while (pos <= paragraph.size()) {
            size_t blank = paragraph.find(' ', pos);
            if (blank == std::string::npos) blank = paragraph.size();
            const std::string word = paragraph.substr(pos, blank - pos);
            const std::string joined = line.empty() ? word : line + " " + word;
            // Testing for an empty line first keeps an over-wide word from pushing an empty line
            // before it. With one unit per character and width 5, "ab cd efg" gives "ab cd" and
            // "efg".
            if (!line.empty() && measure(joined) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = joined;
            }
            any = true;
            pos = blank + 1;
        }
        if (any) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<ArrowRun> DropArrowRuns(const BtnRect& item, int32_t zoneWidth, bool down, bool pressed) {
    BtnRect area{item.right - zoneWidth, item.top + 5, item.right, item.bottom - 5};
    if (!down) {
        area.left += 5;
        area.right -= 5;
    }
    if (pressed) {
        area.left += 1;
        area.right += 1;
        area.top += 1;
        area.bottom += 1;
    }
    std::vector<ArrowRun> runs;
    // For an item 0..100 by 0..30 with a 15-pixel zone, the area runs from row 5 to 25 and middle
    // is 15. The down arrow then fills rows 13 to 17 from x = 85, with lengths 9, 7, 5, 3, 1.
    const int32_t middle = area.top + area.Height() / 2;
    if (down) {
        for (int k = 0; k < 5; ++k) runs.push_back({area.left + k, middle - 2 + k, 9 - 2 * k});
    } else {
        const int32_t lengths[9] = {1, 2, 3, 4, 5, 4, 3, 2, 1};
        for (int k = 0; k < 9; ++k) runs.push_back({area.left, middle - 4 + k, lengths[k]});
    }
    return runs;
}

std::vector<ArrowRun> SampleArrowRuns(const BtnRect& item, bool down, bool pressed) {
    BtnRect area{item.right - kSampleArrowWidth, item.top + 5, item.right, item.bottom - 5};
    if (!down) {
        area.left += 5;
        area.right -= 5;
    }
    const int32_t dx = pressed ? 1 : 0;
    std::vector<ArrowRun> runs;
    if (down) {
        // Centres by the space left over, not by the middle row as DropArrowRuns does. With an
        // inner height of 20 this arrow starts at row 5 + 7 = 12, one row higher; with 21 both
        // start at the same row.
        const int32_t top = area.top + (area.Height() - 5) / 2;
        for (int i = 0; i < 5; ++i) runs.push_back({area.left + i + dx, top + i + dx, 9 - 2 * i});
    } else {
        const int32_t top = area.top + (area.Height() - 9) / 2;
        for (int i = 1; i <= 9; ++i)
            runs.push_back({area.left + dx, top + i - 1 + dx, i <= 4 ? i : (i == 5 ? 5 : 10 - i)});
    }
    return runs;
}

ButtonKind ButtonKindFromStyle(uint32_t style) {
    ButtonKind kind;
    const uint32_t low = style & 0xFF;
    kind.type = low & kBsTypeMask;
    // The bit is set in kBsCheckBox (2) and kBsAutoCheckBox (3), but also in kBsOwnerDraw (11).
    // The template's style must therefore be passed, not one already changed to owner-drawn.
    kind.checkBoxMode = (low & 2) != 0;
    if (kind.type == kBsDefPushButton) {
        kind.isDefault = true;
        kind.type = kBsPushButton;
    }
    // The bits above the type survive: 0x50010001 becomes 0x5001000B.
    kind.ownerDrawStyle = (style & ~kBsTypeMask) | kBsOwnerDraw;
    return kind;
}

int ThemedButtonState(bool isDefault, bool toolbarStyle, bool drawBorder, bool mouseOver, bool pressed,
                      bool disabled, bool focused) {
    // Later tests override earlier ones, so their order is the priority. Focus without the mouse
    // comes last and gives 5 even for a pressed or disabled button.
    int state = 1;
    if (isDefault && (!toolbarStyle || drawBorder)) state = 5;
    if (mouseOver) state = 2;
    if (pressed) state = 3;
    if (disabled) state = 4;
    if (focused && !mouseOver) state = 5;
    return state;
}

CImageButtonFields::CImageButtonFields() {
    // The colours and the URL have no initialisers in the class, so they get their first values
    // here.
    SetDefaultColors();
    std::memset(m_szURL, 0, sizeof m_szURL);
}

int CImageButtonFields::SetAlign(int align) {
    if (align < 0 || align > kBtnAlignOverlap) return kBtnInvalidAlign;
    m_byAlign = uint8_t(align);
    return kBtnOk;
}

int CImageButtonFields::SetPressedStyle(int style) {
    // The offsets say how far picture and caption move while pressed; an unknown style leaves them
    // as they were.
    switch (style) {
    case 0: m_ptPressedOffsetX = 1; m_ptPressedOffsetY = 1; return kBtnOk;
    case 1: m_ptPressedOffsetX = 0; m_ptPressedOffsetY = 2; return kBtnOk;
    default: return kBtnInvalidPressedStyle;
    }
}

int CImageButtonFields::SetCheck(bool check) {
    // Outside check-box mode the request is ignored and still reported as kBtnOk.
    if (m_bIsCheckBox) m_bChecked = check;
    return kBtnOk;
}

void CImageButtonFields::SetDefaultColors() {
    // Relies on the colour indexes alternating, with backgrounds even and text colours odd.
    for (int i = 0; i < kBtnMaxColors; ++i)
        m_crColors[i] = GetSystemColor(i % 2 == 0 ? kSysColorButtonFace : kSysColorButtonText);
}

int CImageButtonFields::SetColor(int index, uint32_t colour) {
    if (index < 0 || index >= kBtnMaxColors) return kBtnInvalidIndex;
    m_crColors[index] = colour;
    return kBtnOk;
}

int CImageButtonFields::GetColor(int index, uint32_t* colour) const {
    if (index < 0 || index >= kBtnMaxColors) return kBtnInvalidIndex;
    // With a null pointer the call just checks the index.
    if (colour) *colour = m_crColors[index];
    return kBtnOk;
}

int CImageButtonFields::OffsetColor(int index, int shade) {
    if (index < 0 || index >= kBtnMaxColors) return kBtnInvalidIndex;
    if (shade < -255 || shade > 255) return kBtnBadParam;
    // Works on the stored colour, so repeated calls add up.
    m_crColors[index] = ShiftColor(m_crColors[index], shade);
    return kBtnOk;
}

void CImageButtonFields::SetURL(const char* url) {
    std::memset(m_szURL, 0, sizeof m_szURL);
    // Copies at most 259 bytes; the zero left in the last byte ends a longer text, where strncpy
    // writes no terminator.
    if (url) std::strncpy(m_szURL, url, sizeof m_szURL - 1);
}

uint32_t CImageButtonFields::Subclass(uint32_t style) {
    const ButtonKind kind = ButtonKindFromStyle(style);
    m_nTypeStyle = kind.type;
    // The flags are set but not cleared here, so a default or check-box mark made earlier survives
    // subclassing.
    if (kind.checkBoxMode) m_bIsCheckBox = true;
    if (kind.isDefault) m_bIsDefault = true;
    return kind.ownerDrawStyle;
}

void CImageButtonFields::OnSetCheck(uintptr_t param) {
    // The checked (1) and indeterminate (2) states both count as checked; other values clear the
    // check.
    if (m_bIsCheckBox) m_bChecked = param == 1 || param == 2;
}

uint32_t CImageButtonFields::OnSetStyle(uint32_t style) {
    const uint32_t type = style & kBsTypeMask;
    // Other types leave the default mark alone, so passing an owner-drawn style does not lose it.
    if (type == kBsPushButton || type == kBsDefPushButton) m_bIsDefault = type == kBsDefPushButton;
    return (style & ~kBsTypeMask) | kBsOwnerDraw;
}

uint32_t CImageButtonFields::DialogCode(uint32_t defaultCode) const {
    return defaultCode | (m_bIsDefault ? kDlgcDefPushButton : kDlgcUndefPushButton);
}

bool CImageButtonFields::IsDrawnPressed(bool selected, bool menuShowing) const {
    // A check box looks pressed as long as it is checked, a push button as long as its menu is
    // showing.
    return m_bIsCheckBox ? (selected || m_bChecked) : (selected || menuShowing);
}

int CImageButtonFields::PictureEntry(bool hasSecond, bool pressed) const {
    if (!hasSecond) return 0;
    // Hovering selects the first picture for push buttons but not for check boxes.
    const bool first = m_bIsCheckBox ? (pressed || m_bChecked) : (m_bMouseOnButton || pressed);
    return first ? 0 : 1;
}

int CImageButtonFields::BackgroundColorIndex(bool pressed, bool focused) const {
    if (m_bMouseOnButton || pressed) return kBtnColorBkIn;
    return focused ? kBtnColorBkFocus : kBtnColorBkOut;
}

std::pair<int, int> CImageButtonFields::TextColorIndexes(bool pressed, bool focused) const {
    // The background halves of these pairs must follow the same order of tests as
    // BackgroundColorIndex, or text and button would get different backgrounds.
    if (m_bMouseOnButton || pressed) return {kBtnColorFgIn, kBtnColorBkIn};
    if (focused) return {kBtnColorFgFocus, kBtnColorBkFocus};
    return {kBtnColorFgOut, kBtnColorBkOut};
}

BtnRect CImageButtonFields::PrepareImageRect(bool hasCaption, const BtnRect& item, BtnRect& caption, int32_t w,
                                             int32_t h, bool pressed, const BtnRect& client) const {
    int32_t left = item.left;
    int32_t top = item.top;
    const int32_t width = item.Width();
    const int32_t height = item.Height();
    auto centreH = [&] { left = item.left + (width - w) / 2; };
    auto centreV = [&] { top = item.top + (height - h) / 2; };
    switch (m_byAlign) {
    case kBtnAlignHoriz:
        if (!hasCaption) {
            centreH();
        } else {
            left = item.left + m_nXMargin + 3;
            // The caption starts where the picture ends. With margin 3, a 16-pixel picture and
            // both rectangles starting at 0, the picture covers 6 to 22 and the caption begins at
            // 22.
            caption.left += m_nXMargin + w + 3;
        }
        centreV();
        break;
    case kBtnAlignVert:
        centreH();
        if (hasCaption) {
            // Measured from the window's top, not from item.top.
            top = m_nYMargin;
            caption.top += h;
        } else {
            centreV();
        }
        break;
    case kBtnAlignHorizRight:
        if (!hasCaption) {
            centreH();
        } else {
            const int32_t captionWidth = caption.Width();
            // Uses the width as a right edge, which assumes a caption starting at 0. With caption
            // and client 100 wide, margin 3 and a 16-pixel picture, the caption becomes 3 to 81
            // and the picture covers 81 to 97.
            caption.right = captionWidth - m_nXMargin - w;
            caption.left = m_nXMargin;
            left = client.right - m_nXMargin - w;
            centreV();
        }
        break;
    default:
        // The overlap alignment leaves the picture at the item's top left corner and the caption
        // untouched.
        break;
    }
    // Moves the picture alone; CaptionDrawRect adds the same offset to the caption, which would
    // move twice if it were shifted here as well.
    if (pressed && !m_bIsCheckBox) {
        left += m_ptPressedOffsetX;
        top += m_ptPressedOffsetY;
    }
    return BtnRect{left, top, left + w, top + h};
}

BtnRect CImageButtonFields::CaptionDrawRect(BtnRect caption, int32_t w, int32_t h, bool pressed) const {
    if (pressed && !m_bIsCheckBox) {
        caption.left += m_ptPressedOffsetX;
        caption.right += m_ptPressedOffsetX;
        caption.top += m_ptPressedOffsetY;
        caption.bottom += m_ptPressedOffsetY;
    }
    // Centres the text in what the picture left free: a caption from 22 to 100 and a text 40 wide
    // give 22 + 38 / 2 = 41. A text wider than the rectangle sticks out on both sides.
    const int32_t left = caption.left + (caption.Width() - w) / 2;
    const int32_t top = caption.top + (caption.Height() - h) / 2;
    return BtnRect{left, top, left + w, top + h};
}

std::string FormatValidationErrors(const std::vector<std::pair<std::string, std::string>>& errors) {
    if (errors.empty()) return {};
    std::string text = errors.size() == 1 ? "The following data validation error occurred:\n\n"
                                          : "The following data validation errors occurred:\n\n";
    // Each entry ends with a blank line, the last one included.
    for (const auto& [field, error] : errors) text += "Field: " + field + "\nError: " + error + "\n\n";
    return text;
}
