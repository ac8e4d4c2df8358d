// The text measurer: wrapping, prefixes, tabs, line ends and empty texts,
// with the fixed font metrics; the extent helper's window and font rules.

#include "LayoutTestSupport.h"
#include "screens/TextExtentHelper.h"

#include <gtest/gtest.h>

using namespace screentest;

namespace {

// Height -10: 5 pixels a code point, 12 a line.
QXLogFont Font10() {
    QXLogFont f;
    f.Height = -10;
    f.Weight = 700;  // weight does not matter
    return f;
}

std::vector<std::string> LinesOf(const WrappedText& w) {
    std::vector<std::string> out;
    for (const auto& l : w.lines) out.push_back(l.text);
    return out;
}

} // namespace

TEST(TextMeasure, WrapsGreedilyAtBlanksAndKeepsLongWordsWhole) {
    CFixedFontServices fonts;
    const uint32_t wb = kDtWordBreak;
    const struct {
        const char* text;
        int32_t width;
        std::vector<std::string> lines;
        int32_t widest;
    } cases[] = {
        {"aaa bbb ccc", 35, {"aaa bbb", "ccc"}, 35},       // exactly fits
        {"aaa bbb ccc", 34, {"aaa", "bbb", "ccc"}, 15},    // one pixel less
        {"aaaaaaaaaa b", 20, {"aaaaaaaaaa", "b"}, 50},     // a long word stands alone, wider than the line
        {"a aaaaaaaaaa", 20, {"a", "aaaaaaaaaa"}, 50},
        {"aa   bb", 10, {"aa", "bb"}, 10},                 // blanks at the break are not measured
        {"aa   ", 100, {"aa"}, 10},                        // nor trailing ones
        {"  aa", 100, {"  aa"}, 20},                       // leading blanks are
        {"aa bb", 0, {"aa", "bb"}, 10},                    // no room: a word a line
        {"aa bb", 1000000, {"aa bb"}, 25},
    };
    for (const auto& c : cases) {
        const WrappedText w = WrapScreenText(fonts, Font10(), c.text, c.width, wb);
        EXPECT_EQ(LinesOf(w), c.lines) << c.text << " in " << c.width;
        EXPECT_EQ(w.width, c.widest) << c.text;
        EXPECT_EQ(w.height, static_cast<int32_t>(c.lines.size()) * 12) << c.text;
    }
    // Without word break only line breaks end lines.
    EXPECT_EQ(LinesOf(WrapScreenText(fonts, Font10(), "aaa bbb ccc", 10, 0)), std::vector<std::string>{"aaa bbb ccc"});
}

TEST(TextMeasure, PrefixMarksAndTabs) {
    CFixedFontServices fonts;
    const struct {
        const char* line;
        uint32_t flags;
        int32_t width;
    } cases[] = {
        {"&File", 0, 20},                    // the mark is not measured
        {"&File", kDtNoPrefix, 25},          // unless no prefix is asked
        {"A&&B", 0, 15},                     // "&&" is one "&"
        {"A&&B", kDtNoPrefix, 20},
        {"a&", 0, 5},                        // a mark with nothing after it
        {"a\tb", kDtExpandTabs, 45},         // to the next multiple of 8 x 5, then "b"
        {"aaaaaaaa\tb", kDtExpandTabs, 85},  // 40 is a stop: on to 80
        {"\t\tb", kDtExpandTabs, 85},
        {"a\tb", 0, 15},                     // unexpanded, a tab is a character
        {"\xC3\xA9\xC3\xA9", 0, 10},         // code points, not bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeasureScreenTextLine(fonts, Font10(), c.line, c.flags), c.width) << c.line << " " << c.flags;

    int32_t mnemonic = 0;
    EXPECT_EQ(StripMnemonicPrefix("Sa&ve && &Quit", &mnemonic), "Save & Quit");
    EXPECT_EQ(mnemonic, 2);
}

TEST(TextMeasure, LineEndsAndEmptyTexts) {
    CFixedFontServices fonts;
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},                       // no line, 0 high
        {"a\r\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},     // LF then a lone CR: two breaks
        {"a\r\n", {"a"}},               // a final break adds no line
        {"a\r\n\r\nb", {"a", "", "b"}}, // an empty paragraph is a line
        {"\r\n", {""}},
        {"   ", {""}},
    };
    for (const auto& c : cases) {
        const WrappedText w = WrapScreenText(fonts, Font10(), c.text, 100, kDtWordBreak);
        EXPECT_EQ(LinesOf(w), c.lines) << "text #" << (&c - cases);
        EXPECT_EQ(w.height, static_cast<int32_t>(c.lines.size()) * 12);
    }
    // Single-line takes the text whole, breaks and all.
    EXPECT_EQ(WrapScreenText(fonts, Font10(), "a\r\nb", 100, kDtSingleLine).lines.size(), 1u);
}

TEST(TextMeasure, FixedFontMetrics) {
    CFixedFontServices fonts;
    QXLogFont f;
    const struct {
        int32_t height;
        int32_t charWidth, line;
    } cases[] = {{-11, 5, 13}, {11, 5, 13}, {-10, 5, 12}, {0, 0, 2}, {-1, 0, 3}, {INT32_MIN, INT32_MAX / 2, INT32_MAX}};
    for (const auto& c : cases) {
        f.Height = c.height;
        EXPECT_EQ(fonts.GetTextWidth(f, "x"), c.charWidth) << c.height;
        EXPECT_EQ(fonts.GetLineHeight(f), c.line) << c.height;
    }
    const QXLogFont gui = fonts.GetDefaultGuiFont();
    EXPECT_EQ(gui.Height, -11);
    EXPECT_EQ(gui.Weight, 400);
    // A huge font never overflows a height or a rectangle.
    f.Height = INT32_MIN;
    auto font = fonts.CreateFontObject();
    ASSERT_TRUE(font->CreateAndKeep(f));
    qv::platform::RecordingServices services;
    services.fonts = &fonts;
    qv::platform::ScopedServices scope(&services);
    QVRect r{INT32_MAX - 10, INT32_MAX - 10, INT32_MAX, INT32_MAX};
    EXPECT_GE(MeasureTextRect(font.get(), r, Lines(50), kDtWordBreak), 0);
    EXPECT_GE(r.bottom, r.top);
}

TEST(TextExtentHelper, MeasuresOnAWindowInTheGivenFont) {
    HeadlessLayout env;
    auto font = env.fonts.CreateFontObject();
    QXLogFont f;
    f.Height = -20;  // 10 a character, 22 a line
    ASSERT_TRUE(font->CreateAndKeep(f));

    const QVRect given{10, 20, 110, 30};
    QVRect r = given;
    EXPECT_EQ(CTextExtentHelper::GetTextHeight(env.surface, font.get(), r, "aaaa bbbb cccc", 0), 44);
    EXPECT_EQ(r, given);  // the caller's rectangle stays
    EXPECT_EQ(CTextExtentHelper::CalcTextRect(env.surface, font.get(), r, "aaaa bbbb cccc", 0), 44);
    EXPECT_EQ(r, (QVRect{10, 20, 100, 64}));  // right: the widest line ("aaaa bbbb")
    // No font: the default GUI font.
    EXPECT_EQ(CTextExtentHelper::GetTextHeight(env.surface, nullptr, given, "a", 0), 13);

    // No window, a handle that is no window, or no font services: -1.
    int unregistered = 0;
    EXPECT_EQ(CTextExtentHelper::GetTextHeight(nullptr, font.get(), given, "a", 0), -1);
    EXPECT_EQ(CTextExtentHelper::GetTextHeight(&unregistered, font.get(), given, "a", 0), -1);
    env.services.fonts = nullptr;
    EXPECT_EQ(CTextExtentHelper::GetTextHeight(env.surface, font.get(), given, "a", 0), -1);
}

TEST(HeadlessPreviewHost, AnswersForItsSurfacesOnly) {
    CHeadlessPreviewHost host;
    void* a = host.AddSurface(300, 200);
    void* b = host.AddSurface(0, 0);
    EXPECT_TRUE(host.IsWindow(a));
    EXPECT_TRUE(host.IsWindow(b));
    EXPECT_EQ(host.GetClientRect(a), (QVRect{0, 0, 300, 200}));
    int other = 0;
    EXPECT_FALSE(host.IsWindow(&other));
    EXPECT_FALSE(host.IsWindow(nullptr));
    EXPECT_EQ(host.GetClientRect(&other), QVRect{});
    host.RemoveSurface(a);
    EXPECT_FALSE(host.IsWindow(a));
    EXPECT_TRUE(host.IsWindow(b));
}
