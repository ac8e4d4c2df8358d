/*
 * Checks a text held as lines and the decoding of files into UTF-8 beneath it. The tests write raw
 * bytes through the host path of a temporary folder, load them through the Windows path of the
 * same file, and compare text, lines, result code and stored path. Load and Save return 0 for
 * success and other numbers for failures. A failed load empties the text but leaves the path of
 * the last good one, which a Save without a path then uses.
 */
#include "core/TextFile.h"
#include "core/TextFileLines.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using qvtest::TempDir;
using qvtest::WriteHostFile;
using Lines = std::vector<std::string>;

namespace {
// Reads through GetLine up to GetLineCount, so the tables check that the two agree.
Lines AllLines(const CTextFileLines& f) {
    Lines out;
    for (int i = 0; i < f.GetLineCount(); ++i) out.push_back(f.GetLine(i));
    return out;
}
} // namespace

// An empty text still counts as one line, so the count is 1 where IsEmpty is true. Callers cannot
// use the count to tell whether there is text.
TEST(TextFileLines, NewObjectHasOneEmptyLine) {
    CTextFileLines f;
    EXPECT_TRUE(f.IsEmpty());
    EXPECT_EQ(f.GetLineCount(), 1);
    EXPECT_EQ(f.GetLine(0), "");
    EXPECT_EQ(f.GetPath(), "");
}

// Only CR LF ends a line; a lone CR or LF stays inside it. A break at the end opens one more,
// empty line: "a\r\nb\r\n" has three.
TEST(TextFileLines, LineSplitTable) {
    struct { const char* text; Lines lines; } cases[] = {
        {"", {""}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b", ""}},
        {"a\nb", {"a\nb"}},
        {"a\rb\r\n\r\n", {"a\rb", "", ""}},
    };
    CTextFileLines f;
    for (auto& c : cases) {
        f.SetText(c.text);
        EXPECT_EQ(AllLines(f), c.lines) << c.text;
    }
    f.SetText("a\r\nb");
    EXPECT_EQ(f.GetLine(-1), "");
    EXPECT_EQ(f.GetLine(2), "");
}

// The codes are 0 for read, 1 for not found, 2 for something that is no text file and, in the test
// of the size limit, 3 for too large.
TEST(TextFileLines, LoadResultCodes) {
    TempDir t;
    CTextFileLines f;
    EXPECT_EQ(f.Load(t.winPath("missing.txt")), 1);
    EXPECT_TRUE(f.IsEmpty());

    ASSERT_TRUE(WriteHostFile(t.hostPath("empty.txt"), ""));
    EXPECT_EQ(f.Load(t.winPath("empty.txt")), 0);
    EXPECT_EQ(f.GetText(), "");
    EXPECT_EQ(f.GetLineCount(), 1);
    EXPECT_EQ(f.GetPath(), t.winPath("empty.txt"));

    // A folder exists but is no text file.
    EXPECT_EQ(f.Load(t.win()), 2);
    // The path is still that of the last file that was read, not of the folder just refused.
    EXPECT_EQ(f.GetPath(), t.winPath("empty.txt"));
}

// The old lines must not survive a failed load, or they could be taken for the content of the file
// that was asked for.
TEST(TextFileLines, FailedLoadEmptiesTextAndKeepsPath) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("a.txt"), "one\r\ntwo"));
    CTextFileLines f;
    ASSERT_EQ(f.Load(t.winPath("a.txt")), 0);
    EXPECT_EQ(AllLines(f), (Lines{"one", "two"}));
    EXPECT_EQ(f.Load(t.winPath("nope.txt")), 1);
    EXPECT_TRUE(f.IsEmpty());
    EXPECT_EQ(f.GetLineCount(), 1);
    EXPECT_EQ(f.GetPath(), t.winPath("a.txt"));
}

TEST(TextFileLines, SizeLimitIsTenMegabytes) {
    TempDir t;
    // 10 * 1024 * 1024 = 10485760 bytes. The limit itself is still allowed; one byte more is
    // refused.
    std::string bytes(10485760, 'a');
    ASSERT_TRUE(WriteHostFile(t.hostPath("max.txt"), bytes));
    bytes += 'b';
    ASSERT_TRUE(WriteHostFile(t.hostPath("over.txt"), bytes));

    CTextFileLines f;
    EXPECT_EQ(f.Load(t.winPath("max.txt")), 0);
    EXPECT_EQ(f.GetText().size(), 10485760u);
    EXPECT_EQ(f.Load(t.winPath("over.txt")), 3);
    EXPECT_TRUE(f.IsEmpty());
    // The function beneath leaves its output as it was when it refuses a file. It is the line
    // object that empties its own text.
    std::string text = "untouched";
    EXPECT_EQ(ReadTextFileLimited(t.winPath("over.txt"), text), kTextFileTooLarge);
    EXPECT_EQ(text, "untouched");
}

TEST(TextFileLines, ZeroBytesDoNotCutTheText) {
    TempDir t;
    // A zero byte well inside the first 8 KB block and another in the second.
    std::string bytes = "head\r\n" + std::string(1, '\0') + "mid" + std::string(9000, 'x') +
                        std::string(1, '\0') + "\r\ntail";
    ASSERT_TRUE(WriteHostFile(t.hostPath("z.txt"), bytes));
    CTextFileLines f;
    ASSERT_EQ(f.Load(t.winPath("z.txt")), 0);
    EXPECT_EQ(f.GetText(), bytes);
    // The zero bytes sit inside the second line, so there are three lines: "head", the long one
    // and "tail".
    EXPECT_EQ(f.GetLineCount(), 3);
    EXPECT_EQ(f.GetLine(2), "tail");
}

// Each row gives the bytes of a file, the UTF-8 text expected from them and the encoding reported.
// Marks at the front choose UTF-8 or UTF-16 and are dropped. Half a surrogate pair or a cut last
// unit becomes U+FFFD. Without a mark the bytes are UTF-8 if they are valid as a whole, and
// otherwise Windows-1252.
TEST(TextFileLines, EncodingsAreReadAsUtf8) {
    struct {
        const char* name;
        std::string bytes;
        std::string text;
        TextEncoding enc;
    } cases[] = {
        {"plain", "caf\xC3\xA9\r\nx", "caf\xC3\xA9\r\nx", TextEncoding::Utf8},
        {"utf8bom", "\xEF\xBB\xBF" "caf\xC3\xA9", "caf\xC3\xA9", TextEncoding::Utf8Bom},
        // "café€" and a G clef (surrogate pair) in UTF-16 LE and BE, lines at CR LF.
        {"utf16le", std::string("\xFF\xFE" "c\0a\0\xE9\0\xAC\x20\r\0\n\0\x34\xD8\x1E\xDD", 18),
         "ca\xC3\xA9\xE2\x82\xAC\r\n\xF0\x9D\x84\x9E", TextEncoding::Utf16LE},
        {"utf16be", std::string("\xFE\xFF\0c\0a\0\xE9\x20\xAC\0\r\0\n\xD8\x34\xDD\x1E", 18),
         "ca\xC3\xA9\xE2\x82\xAC\r\n\xF0\x9D\x84\x9E", TextEncoding::Utf16BE},
        // UTF-16 text holding U+0000 keeps everything after it.
        {"utf16zero", std::string("\xFF\xFE" "a\0\0\0b\0", 8), std::string("a\0b", 3),
         TextEncoding::Utf16LE},
        {"utf16lone", std::string("\xFF\xFE\x00\xD8" "a\0" "b", 7), "\xEF\xBF\xBD" "a\xEF\xBF\xBD",
         TextEncoding::Utf16LE},
        {"cp1252", "caf\xE9 \x80 \x93q\x94 \x81", "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC2\x81",
         TextEncoding::Windows1252},
        // One stray byte makes the whole file Windows-1252, valid sequences too.
        {"mixed", "\xC3\xA9 \xE9", "\xC3\x83\xC2\xA9 \xC3\xA9", TextEncoding::Windows1252},
        {"overlong", "\xC0\xAF", "\xC3\x80\xC2\xAF", TextEncoding::Windows1252},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC", TextEncoding::Windows1252},
    };
    TempDir t;
    for (auto& c : cases) {
        TextEncoding enc{};
        // Each row is decoded in memory and again from a file, so reading in blocks must give the
        // same text as the direct call.
        EXPECT_EQ(DecodeTextBytes(c.bytes, &enc), c.text) << c.name;
        EXPECT_EQ(enc, c.enc) << c.name;
        ASSERT_TRUE(WriteHostFile(t.hostPath(c.name), c.bytes));
        CTextFileLines f;
        ASSERT_EQ(f.Load(t.winPath(c.name)), 0) << c.name;
        EXPECT_EQ(f.GetText(), c.text) << c.name;
    }
}

// A text is read as UTF-8 only when every sequence in it is well formed,
// wherever it stands among runs of ASCII.
TEST(TextFileLines, Utf8IsCheckedWhereverASequenceStands) {
    const struct {
        const char* name;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"two bytes", "\xC3\xA9", true},
        {"three bytes", "\xE2\x82\xAC", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"a lone continuation byte", "\x80", false},
        {"an overlong two-byte form", "\xC0\x80", false},
        {"an overlong three-byte form", "\xE0\x80\x80", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"above the last code point", "\xF4\x90\x80\x80", false},
        {"a cut sequence", "\xE2\x82", false},
        {"a byte never used", "\xFF", false},
    };
    // Inserting at 0 to 17 puts the sequence at each offset of an eight-byte word, with plain
    // ASCII in front of it and behind it.
    const std::string ascii(40, 'a');
    for (const auto& c : cases)
        for (size_t at = 0; at <= 17; ++at) {
            std::string text = ascii;
            text.insert(at, c.bytes);
            EXPECT_EQ(IsValidUtf8(text), c.valid) << c.name << " at " << at;
            // At the very end too, where no full word of ASCII follows.
            EXPECT_EQ(IsValidUtf8(ascii.substr(0, at) + c.bytes), c.valid) << c.name << " ending " << at;
        }
    // The empty text counts as valid.
    EXPECT_TRUE(IsValidUtf8(std::string()));
}

TEST(TextFileLines, Utf16FileAcrossBlocksSplitsIntoLines) {
    // Each ASCII character of UTF-16 carries a zero byte; more than one read
    // block of them must all arrive.
    std::string bytes = "\xFF\xFE";
    std::string expected;
    // The 2000 lines have 20890 characters with their breaks, so the file has 41782 bytes with its
    // mark and spans several 8 KB blocks.
    for (int i = 0; i < 2000; ++i) {
        std::string line = "line " + std::to_string(i);
        expected += line + "\r\n";
        for (char ch : line + "\r\n") {
            // The low byte goes first, as the mark FF FE says; for ASCII the high byte is zero.
            bytes += ch;
            bytes += '\0';
        }
    }
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("u.txt"), bytes));
    CTextFileLines f;
    ASSERT_EQ(f.Load(t.winPath("u.txt")), 0);
    EXPECT_EQ(f.GetText(), expected);
    EXPECT_EQ(f.GetLineCount(), 2001);
    EXPECT_EQ(f.GetLine(1999), "line 1999");
}

// An index of -1 appends. Otherwise the new line goes before the one at the index, which has to
// exist: with four lines, index 4 is refused with 1. Refused calls leave the text alone.
TEST(TextFileLines, InsertAndRemoveLines) {
    CTextFileLines f;
    EXPECT_EQ(f.InsertLine("x", 0), 0);  // into an empty text: one line
    EXPECT_EQ(f.GetText(), "x");
    f.SetText("a");
    EXPECT_EQ(f.InsertLine("n", -1), 0);
    EXPECT_EQ(f.GetText(), "a\r\nn");
    EXPECT_EQ(f.InsertLine("first", 0), 0);
    EXPECT_EQ(f.GetText(), "first\r\na\r\nn");
    EXPECT_EQ(f.InsertLine("mid", 2), 0);
    EXPECT_EQ(AllLines(f), (Lines{"first", "a", "mid", "n"}));
    EXPECT_EQ(f.InsertLine("bad", 4), 1);
    EXPECT_EQ(f.InsertLine("bad", -2), 1);
    EXPECT_EQ(f.RemoveLine(4), 1);
    EXPECT_EQ(f.RemoveLine(-1), 1);
    EXPECT_EQ(f.GetLineCount(), 4);
    // The line goes together with its break, so no empty line stays in its place.
    EXPECT_EQ(f.RemoveLine(1), 0);
    EXPECT_EQ(f.GetText(), "first\r\nmid\r\nn");

    // Taking away the only line leaves an empty text, which again counts as one line.
    f.SetText("only");
    EXPECT_EQ(f.RemoveLine(0), 0);
    EXPECT_TRUE(f.IsEmpty());
    EXPECT_EQ(f.GetLineCount(), 1);
}

TEST(TextFileLines, FindLine) {
    CTextFileLines f;
    f.SetText("Alpha\r\nbeta\r\nALPHABET\r\ngamma");
    EXPECT_EQ(f.FindLine("alpha", 0, false, -1), 0);
    EXPECT_EQ(f.FindLine("alpha", 1, false, -1), 2);
    EXPECT_EQ(f.FindLine("alpha", 1, false, 2), -1);
    EXPECT_EQ(f.FindLine("alpha", 0, true, -1), -1);
    EXPECT_EQ(f.FindLine("ALPHA", 1, true, -1), 2);
    EXPECT_EQ(f.FindLine("gam", 0, true, 99), 3);
    EXPECT_EQ(f.FindLine("beta", -1, true, -1), -1);
    EXPECT_EQ(f.FindLine("beta", 4, true, -1), -1);
}

TEST(TextFileLines, SaveWritesBytesToGivenOrStoredPath) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("in.txt"), "old"));
    CTextFileLines f;
    ASSERT_EQ(f.Load(t.winPath("in.txt")), 0);
    f.SetText("new\r\ntext");
    // Without an argument the text goes to the path kept from Load.
    EXPECT_EQ(f.Save(), 0);
    EXPECT_EQ(qvtest::ReadHostFile(t.hostPath("in.txt")), "new\r\ntext");
    EXPECT_EQ(f.Save(t.winPath("out.txt")), 0);
    EXPECT_EQ(qvtest::ReadHostFile(t.hostPath("out.txt")), "new\r\ntext");
    EXPECT_EQ(f.Save(t.winPath("no\\such\\folder.txt")), 1);

    // A UTF-16 file is saved back as UTF-8.
    ASSERT_TRUE(WriteHostFile(t.hostPath("w.txt"), std::string("\xFF\xFE\xE9\0", 4)));
    ASSERT_EQ(f.Load(t.winPath("w.txt")), 0);
    EXPECT_EQ(f.Save(), 0);
    // Only the two bytes of the character are written, with no mark in front.
    EXPECT_EQ(qvtest::ReadHostFile(t.hostPath("w.txt")), "\xC3\xA9");
}
