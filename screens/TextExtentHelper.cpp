/*
 * Measures text and breaks it into lines for the screen layouts. CalcTextRect checks the window
 * with the preview host, then MeasureTextRect picks the font and calls WrapScreenText, which cuts
 * the text into paragraphs and fills lines word by word. Each width comes from
 * MeasureScreenTextLine, so prefix marks and tabs count the same in the wrap test and in the
 * result. No state is kept between calls; the flags decide at each step which rules apply.
 */
#include "screens/TextExtentHelper.h"

#include "platform/Services.h"
#include "screens/PreviewHost.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int32_t kTabStopChars = 8;

// The paragraphs of a text: cut at CR LF, a lone CR or a lone LF; a final
// break adds no paragraph and an empty text has none.
std::vector<std::string> SplitParagraphs(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    std::string cur;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out.push_back(cur);
            cur.clear();
            // CR LF is stepped over as one break, so "a\r\n\r\nb" gives "a", "" and "b".
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        cur += c;
        ++i;
    }
    // After a final break cur is empty and the last byte is a break, so nothing is added: "a\n"
    // gives one paragraph.
    if (!cur.empty() || (text.back() != '\r' && text.back() != '\n')) out.push_back(cur);
    return out;
}

} // namespace

// A mark is dropped and the character after it is copied on the next turn. "A&&B &C" gives "A&B C"
// with index 4; with several marks the first one gives the index.
std::string StripMnemonicPrefix(const std::string& line, int32_t* mnemonicIndex) {
    std::string out;
    if (mnemonicIndex) *mnemonicIndex = -1;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '&') {
            out += line[i];
            continue;
        }
        if (i + 1 >= line.size()) break;  // a mark with nothing to mark
        if (line[i + 1] == '&') {
            out += '&';
            ++i;
            continue;
        }
        // Taken before the marked character is appended, so the size of out is that character's
        // byte index.
        if (mnemonicIndex && *mnemonicIndex < 0) *mnemonicIndex = static_cast<int32_t>(out.size());
    }
    return out;
}

int32_t MeasureScreenTextLine(IFontServices& fonts, const QXLogFont& font, const std::string& line, uint32_t flags) {
    const std::string shown = (flags & kDtNoPrefix) ? line : StripMnemonicPrefix(line);
    if (!(flags & kDtExpandTabs) || shown.find('\t') == std::string::npos) return fonts.GetTextWidth(font, shown);
    // At least 1, because the stop is divided by below and a font may report an average width of
    // 0.
    const int32_t stop = std::max<int32_t>(1, fonts.GetAverageCharWidth(font) * kTabStopChars);
    int32_t x = 0;
    size_t start = 0;
    for (;;) {
        const size_t tab = shown.find('\t', start);
        x += fonts.GetTextWidth(font, shown.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return x;
        // Goes on to the next stop strictly to the right: with a stop of 48, x = 50 becomes 96,
        // and x = 48 becomes 96 too.
        x = (x / stop + 1) * stop;
        start = tab + 1;
    }
}

WrappedText WrapScreenText(IFontServices& fonts, const QXLogFont& font, const std::string& text, int32_t width,
                           uint32_t flags) {
    WrappedText out;
    out.lineHeight = fonts.GetLineHeight(font);
    // Stores the line with its prefix marks, while the width is measured by the flags.
    auto emit = [&](const std::string& line) {
        const int32_t w = MeasureScreenTextLine(fonts, font, line, flags);
        out.lines.push_back({line, w});
        out.width = std::max(out.width, w);
    };
    std::vector<std::string> paragraphs;
    // Single-line wins over word break: the whole text, line breaks included, becomes one line.
    if (flags & kDtSingleLine) {
        if (!text.empty()) paragraphs.push_back(text);
    } else {
        paragraphs = SplitParagraphs(text);
    }
    for (const std::string& para : paragraphs) {
        if (!(flags & kDtWordBreak) || (flags & kDtSingleLine)) {
            emit(para);
            continue;
        }
        // Words and the blanks before them; the paragraph's leading blanks
        // belong to its first word.
        std::string line;
        // Stays false only until the first word is taken; that word goes in unmeasured, so an
        // overlong one still gets a line.
        bool lineHasWord = false;
        size_t i = 0;
        while (i < para.size()) {
            size_t wordStart = para.find_first_not_of(' ', i);
            if (wordStart == std::string::npos) break;  // trailing blanks are not measured
            size_t wordEnd = para.find(' ', wordStart);
            if (wordEnd == std::string::npos) wordEnd = para.size();
            const std::string blanks = para.substr(i, wordStart - i);
            const std::string word = para.substr(wordStart, wordEnd - wordStart);
            if (!lineHasWord) {
                line += blanks + word;
                lineHasWord = true;
            } else if (MeasureScreenTextLine(fonts, font, line + blanks + word, flags) <= width) {
                // The test measures the whole candidate line, not just the new word, since a tab's
                // width depends on where it starts.
                line += blanks + word;
            } else {
                // The blanks before the word are dropped here. At 10 pixels a character and a
                // width of 50, "aa bb cc" gives "aa bb" and "cc".
                emit(line);
                line = word;
            }
            i = wordEnd;
        }
        // Also reached with an empty line, so an empty or all-blank paragraph still counts in the
        // height.
        emit(line);
    }
    // Multiplied in 64 bits, so that many lines cannot overflow before the clamp.
    const int64_t height = static_cast<int64_t>(out.lines.size()) * out.lineHeight;
    out.height = ClampLayoutCoordinate(height);
    out.width = ClampLayoutCoordinate(out.width);
    return out;
}

int32_t MeasureTextRect(const CQXFontObject* font, QVRect& rect, const std::string& text, uint32_t flags) {
    IFontServices* fonts = qv::platform::GetServices().Fonts();
    if (!fonts) return -1;
    const QXLogFont lf = (font && font->HasFont()) ? font->GetLogFont() : fonts->GetDefaultGuiFont();
    // The width is read from the rectangle before its right edge is overwritten.
    const WrappedText wrapped = WrapScreenText(*fonts, lf, text, rect.Width(), flags);
    rect.right = SaturateToInt32(int64_t{rect.left} + wrapped.width);
    rect.bottom = SaturateToInt32(int64_t{rect.top} + wrapped.height);
    return wrapped.height;
}

int32_t CTextExtentHelper::GetTextHeight(void* window, const CQXFontObject* font, const QVRect& rect,
                                         const std::string& text, uint32_t flags) {
    QVRect copy = rect;
    return CalcTextRect(window, font, copy, text, flags);
}

int32_t CTextExtentHelper::CalcTextRect(void* window, const CQXFontObject* font, QVRect& rect, const std::string& text,
                                        uint32_t flags) {
    IPreviewHost* host = qv::platform::GetServices().PreviewHost();
    if (!window || !host || !host->IsWindow(window)) return -1;
    // Word break is added here, but a caller's single-line flag still turns wrapping off.
    return MeasureTextRect(font, rect, text, flags | kDtCalcRect | kDtWordBreak);
}
