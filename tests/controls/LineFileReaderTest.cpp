/*
 * Checks a reader that turns a file of varying encoding and line breaks into UTF-8 lines, reports
 * progress while it reads and exposes a cancel flag. ReadLines writes raw bytes to a temporary
 * file through its host path, then reads them back through the Windows-style path and returns the
 * lines. Progress goes to an object the test owns and attaches, together with a total, before
 * ReadFile.
 */
#include "controls/LineFileReader.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

struct RecordingProgress : IProgressText {
    void SetText(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

Lines ReadLines(const std::string& bytes, int* result = nullptr) {
    qvtest::TempDir dir;
    EXPECT_TRUE(qvtest::WriteHostFile(dir.hostPath("f.txt"), bytes));
    CLineFileReader reader;
    int r = reader.ReadFile(dir.winPath("f.txt"));
    if (result) *result = r;
    // The lines are delivered through the tokens; the reader's text stays empty.
    EXPECT_TRUE(reader.GetText().empty());
    return reader.GetTokens();
}

// UTF-16 bytes of an ASCII-or-BMP text given as code units.
std::string Utf16(const std::u16string& s, bool bigEndian) {
    // The byte order mark comes first, since it tells the reader the encoding and which byte of
    // each pair is the high one.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : s) {
        char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

TEST(LineFileReader, SplitsLinesAndTrimsTheirEnds) {
    // A break ends a line and does not open another, so "a\r\nb\r\n" is two lines. Bytes after the
    // last break do form a line, even if trimming leaves it empty. An empty file has no lines but
    // still counts as read.
    struct Case {
        const char* name;
        std::string bytes;
        Lines want;
    } cases[] = {
        {"final break", "a\r\nb\r\n", {"a", "b"}},
        {"no final break", "a\r\nb", {"a", "b"}},
        {"bare line feeds", "a\nb\n", {"a", "b"}},
        {"empty file", "", {}},
        {"one empty line", "\r\n", {""}},
        {"empty lines kept", "a\r\n\r\n\r\nb\r\n", {"a", "", "", "b"}},
        {"trailing blanks go, leading stay", "  x \t \r\n\ty\t\r\n", {"  x", "\ty"}},
        {"blank last line", "a\r\n  ", {"a", ""}},
        {"UTF-8 mark dropped", "\xEF\xBB\xBFREGEDIT4\r\n", {"REGEDIT4"}},
        {"Windows-1252 converted", "caf\xE9\r\n", {"caf\xC3\xA9"}},
        {"UTF-16 LE", Utf16(u"Windows Registry Editor\r\n\"\u00e9\"=dword:1\r\nend", false),
         {"Windows Registry Editor", "\"\xC3\xA9\"=dword:1", "end"}},
        {"UTF-16 BE", Utf16(u"\u20ac 1 \r\n\u0100", true), {"\xE2\x82\xAC 1", "\xC4\x80"}},
    };
    for (const Case& c : cases) {
        int result = -1;
        EXPECT_EQ(ReadLines(c.bytes, &result), c.want) << c.name;
        EXPECT_EQ(result, 1) << c.name;
    }
}

TEST(LineFileReader, MissingFileGivesZeroAndNoLines) {
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("f.txt"), "a\r\nb\r\n"));
    CLineFileReader reader;
    ASSERT_EQ(reader.ReadFile(dir.winPath("f.txt")), 1);
    ASSERT_EQ(reader.GetCount(), 2);
    // The failed read must also discard the two lines of the earlier one, so no stale content
    // remains.
    EXPECT_EQ(reader.ReadFile(dir.winPath("gone.txt")), 0);
    EXPECT_EQ(reader.GetCount(), 0);
    EXPECT_EQ(reader.ReadFile(dir.win()), 0);  // a folder
    EXPECT_EQ(reader.ReadFile("Q:\\unmapped\\f.txt"), 0);
}

TEST(LineFileReader, Utf16ByteOrderMark) {
    qvtest::TempDir dir;
    // The literals are split after the mark because a hex escape would otherwise swallow a
    // following "a". The length 4 keeps the zero byte. A lone 0xFF is not enough for a mark.
    struct Case {
        std::string bytes;
        bool want;
    } cases[] = {
        {std::string("\xFF\xFE" "a\0", 4), true},
        {std::string("\xFE\xFF" "\0a", 4), true},
        {"\xEF\xBB\xBF" "a", false},
        {"\xFF", false},
        {"ab", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("m.txt"), c.bytes));
        EXPECT_EQ(CLineFileReader::HasUtf16ByteOrderMark(dir.winPath("m.txt")), c.want) << c.bytes;
    }
    EXPECT_FALSE(CLineFileReader::HasUtf16ByteOrderMark(dir.winPath("none.txt")));
}

TEST(LineFileReader, ProgressTextsCountBytesAndCycleTheDots) {
    qvtest::TempDir dir;
    std::string bytes;
    // Eight letters and the two break bytes. The break counts as processed, so twelve lines reach
    // the total of 120.
    for (int i = 0; i < 12; ++i) bytes += "abcdefgh\r\n";  // 10 bytes a line
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("f.txt"), bytes));

    RecordingProgress progress;
    CLineFileReader reader;
    reader.SetProgressDialog(&progress);
    reader.SetTotal(120);
    ASSERT_EQ(reader.ReadFile(dir.winPath("f.txt")), 1);
    EXPECT_EQ(reader.GetProcessed(), 120);
    ASSERT_EQ(progress.texts.size(), 12u);
    // One text per line, with the percentage cut off: 10 / 120 is 8.33 and 110 / 120 is 91.67. The
    // dots grow from one to ten before starting over.
    EXPECT_EQ(progress.texts[0], "Parsing lines: %8 .");
    EXPECT_EQ(progress.texts[9], "Parsing lines: %83 ..........");
    EXPECT_EQ(progress.texts[10], "Parsing lines: %91 .");  // the dots start again
    EXPECT_EQ(progress.texts[11], "Parsing lines: %100 ..");

    // A total below the bytes read never shows more than 100 %.
    RecordingProgress over;
    CLineFileReader small;
    small.SetProgressDialog(&over);
    // 120 of 50 bytes would be 240 %, so the figure is capped.
    small.SetTotal(50);
    ASSERT_EQ(small.ReadFile(dir.winPath("f.txt")), 1);
    EXPECT_EQ(over.texts.back(), "Parsing lines: %100 ..");

    // No total, or no dialog: no texts.
    RecordingProgress none;
    CLineFileReader quiet;
    quiet.SetProgressDialog(&none);
    ASSERT_EQ(quiet.ReadFile(dir.winPath("f.txt")), 1);
    EXPECT_TRUE(none.texts.empty());
    // A total without a dialog must not make the reader call through a null pointer.
    CLineFileReader alone;
    alone.SetTotal(120);
    EXPECT_EQ(alone.ReadFile(dir.winPath("f.txt")), 1);
}

TEST(LineFileReader, CancelFlagIsTheCallers) {
    CLineFileReader reader;
    EXPECT_FALSE(reader.IsCancelled());
    int32_t flag = 0;
    // The reader keeps the address and looks at the value at each query, so the flag has to
    // outlive its use by the reader.
    reader.SetCancelFlag(&flag);
    EXPECT_FALSE(reader.IsCancelled());
    flag = 1;
    EXPECT_TRUE(reader.IsCancelled());
}

} // namespace
