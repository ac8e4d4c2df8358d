#pragma once
// Text measuring of the screen layouts, and the one word-wrap routine that
// measuring and drawing share. The rules are those of the word-breaking
// draw-text call:
// - paragraphs end at CR LF, a lone CR or a lone LF; a final line break adds
//   no line, and an empty text has no line at all;
// - each paragraph is wrapped greedily at blanks; a word wider than the
//   line stands alone, unbroken; the blanks at a break are not measured;
// - "&" marks a mnemonic and is not measured ("&&" is one "&") unless
//   no-prefix is asked;
// - with tab expansion a tab goes on to the next multiple of eight average
//   character widths;
// - the height is the number of lines times the font's line height.
// Widths and heights come from the services' font group.

#include "core/QXFont.h"
#include "screens/Geometry.h"
#include "screens/ScreenCanvas.h"

#include <cstdint>
#include <string>
#include <vector>

struct WrappedTextLine {
    std::string text;   // the line's bytes as given (prefix marks kept)
    int32_t width = 0;  // its measured width
};

struct WrappedText {
    std::vector<WrappedTextLine> lines;
    int32_t width = 0;       // the widest line
    int32_t lineHeight = 0;
    int32_t height = 0;      // lines x line height
};

// Breaks the text into the lines it is drawn in, within width pixels (word
// break asked in the flags; otherwise only the line breaks end lines, and
// with single-line not even they).
WrappedText WrapScreenText(IFontServices& fonts, const QXLogFont& font, const std::string& text, int32_t width,
                           uint32_t flags);

// The width of one line as drawn (prefix marks and tabs by the flags).
int32_t MeasureScreenTextLine(IFontServices& fonts, const QXLogFont& font, const std::string& line, uint32_t flags);

// The line as shown: the prefix marks taken out ("&&" gives "&"), and the
// index of the mnemonic character in the result, or -1.
std::string StripMnemonicPrefix(const std::string& line, int32_t* mnemonicIndex = nullptr);

// The calculate-only draw-text call: the rectangle's right edge becomes
// left + the widest line and its bottom top + the height; answers the
// height, or -1 without font services. A missing font is the default GUI
// font.
int32_t MeasureTextRect(const CQXFontObject* font, QVRect& rect, const std::string& text, uint32_t flags);

// The measuring the fixed-layout screens do on their parent window.
class CTextExtentHelper {
public:
    virtual ~CTextExtentHelper() = default;
    // The height of the text word-wrapped into a copy of the rectangle
    // (the flags plus calculate-only and word break); -1 when the window is
    // no window or nothing can measure.
    static int32_t GetTextHeight(void* window, const CQXFontObject* font, const QVRect& rect, const std::string& text,
                                 uint32_t flags);
    // The same in the caller's rectangle, whose right and bottom edges then
    // give the text's width and height.
    static int32_t CalcTextRect(void* window, const CQXFontObject* font, QVRect& rect, const std::string& text,
                                uint32_t flags);
};
