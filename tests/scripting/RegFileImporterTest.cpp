/*
 * Runs the REG file importer over stored fixtures and small files written on the spot, and
 * compares the script text it produces character for character. The text collects in Output when
 * no Editor is set; with one, it goes there piece by piece and Output stays empty.
 * RecordingServices stands in for the platform during an import, so a test can read the warnings
 * raised and act on each message pump. The parsing helpers for numbers are also called directly,
 * without a file.
 */
#include "scripting/RegFileImporter.h"

#include "platform/Services.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using qv::platform::RecordingServices;
using qv::platform::ScopedServices;

namespace {

// The importer takes Windows paths while the fixture folder is a host path, so the joined path is
// converted as a whole.
std::string FixturePath(const std::string& name) {
    return qv::platform::HostToWinPath(std::string(QV_FIXTURES) + "/scripting/" + name);
}

// Keeps the progress texts in call order, so a test can check both the opening texts and one that
// turns up somewhere later.
class TextRecorder : public IProgressText {
public:
    void SetText(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// Keeps one entry per insert call. Joining the texts would hide where one insert ends and the next
// begins, which the editor test checks.
class InsertRecorder : public IScriptInsertTarget {
public:
    void InsertTextAtCaret(const std::string& text) override { inserted.push_back(text); }
    std::vector<std::string> inserted;
};

// The lines of the version 5 fixture, whichever encoding it is stored in.
const char* const kVersion5Lines[] = {
    "Registry.SetValue(HKEY_CURRENT_USER,\"Software\\\\Test\",\"Count\",\"10\",REG_DWORD);",
    "Registry.SetValue(HKEY_CURRENT_USER,\"Software\\\\Test\",\"\",\"default\",REG_SZ);",
    "Registry.SetValue(HKEY_CURRENT_USER,\"Software\\\\Test\",\"Quote\",\"say \\\"hi\\\" \\\\o/\",REG_SZ);",
    "Registry.SetValue(HKEY_CURRENT_USER,\"Software\\\\Test\",\"Name \\\\ with \\\" and = sign\",\"v\",REG_SZ);",
    "Registry.SetValue(HKEY_CURRENT_USER,\"Software\\\\Test\",\"Multi\",\"one|two||\",REG_MULTI_SZ);",
    "Registry.SetValue(HKEY_CURRENT_USER,\"Software\\\\Test\",\"Expand\",\"%PATH%\\\\\xC3\xA9\",REG_EXPAND_SZ);",
    "Registry.SetValue(HKEY_CURRENT_USER,\"Software\\\\Test\",\"Bin\",\"01 AB FF\",REG_BINARY);",
    "Registry.CreateKey(HKEY_CURRENT_USER,\"Software\\\\Test\\\\Empty\");",
    "Registry.SetValue(HKEY_LOCAL_MACHINE,\"Software\\\\Low\",\"Max\",\"4294967295\",REG_DWORD);",
};

// Wraps each of the first count lines in before and after. A count of 2 with "" and "\r\n" gives
// the first two lines, each with its own line break, which is what the cancel test expects; a
// count of 0 gives an empty string.
std::string Joined(const char* const* lines, size_t count, const char* before, const char* after) {
    std::string out;
    // The first operand has to be a std::string, since two plain character pointers cannot be
    // added.
    for (size_t i = 0; i < count; ++i) out += std::string(before) + lines[i] + after;
    return out;
}

} // namespace

TEST(RegFileImporter, FilesGiveTheirLines) {
    // Both version 5 fixtures must give this same text, so the encoding of the file may not show
    // in the output.
    const std::string v5 = Joined(kVersion5Lines, std::size(kVersion5Lines), "", "\r\n");
    struct Case {
        const char* file;
        int version5;
        std::string output;
    } cases[] = {
        {"v5_ansi.reg", 1, v5},
        {"v5_utf16.reg", 1, v5},
        {"v4.reg", 0,
         "Registry.SetValue(HKEY_CURRENT_USER,\"Software\\\\Test\",\"Count\",\"10\",REG_DWORD);\r\n"
         "Registry.SetValue(HKEY_CURRENT_USER,\"Software\\\\Test\",\"Cafe\",\"Caf\xC3\xA9\",REG_SZ);\r\n"
         "Registry.SetValue(HKEY_CURRENT_USER,\"Software\\\\Test\",\"Multi\",\"one|two||\",REG_MULTI_SZ);\r\n"
         "Registry.SetValue(HKEY_CURRENT_USER,\"Software\\\\Test\",\"Expand\",\"%PATH%\\\\\xC3\xA9\",REG_EXPAND_SZ);"
         "\r\n"},
    };
    for (const Case& c : cases) {
        // A new recorder for each file makes the warning indexes below start at 0. It is declared
        // before scoped, so it outlives its own registration as the current services.
        RecordingServices rec;
        ScopedServices scoped(&rec);
        CRegFileImporter importer;
        EXPECT_EQ(importer.Import(FixturePath(c.file)), 1) << c.file << ": " << importer.GetErrorText();
        EXPECT_EQ(importer.IsVersion5, c.version5) << c.file;
        EXPECT_EQ(importer.Output, c.output) << c.file;
        EXPECT_EQ(importer.GetErrorText(), "") << c.file;
        // Only the version 5 files have their warnings checked; for v4.reg nothing is asserted
        // about them. The size check is an ASSERT because the three lines after it index into the
        // vector.
        if (c.version5) {
            // The deletions and the section outside the roots are reported, not written.
            ASSERT_EQ(rec.warnings.size(), 3u) << c.file;
            EXPECT_NE(rec.warnings[0].find("[-HKEY_CURRENT_USER\\Software\\Gone]"), std::string::npos);
            EXPECT_NE(rec.warnings[1].find("\"Gone\"=-"), std::string::npos);
            EXPECT_NE(rec.warnings[2].find("os.execute"), std::string::npos);
        }
    }
}

// With an editor the line break comes before each line instead of after it, so a last lone break
// closes the block. Nine script lines therefore make eleven inserts: the header, the nine lines
// and the closing break.
TEST(RegFileImporter, EditorGetsHeaderEachLineAndClosingBreak) {
    RecordingServices rec;
    ScopedServices scoped(&rec);
    InsertRecorder editor;
    TextRecorder progress;
    CRegFileImporter importer;
    importer.Editor = &editor;
    importer.ProgressDialog = &progress;
    const std::string path = FixturePath("v5_ansi.reg");
    ASSERT_EQ(importer.Import(path), 1);
    EXPECT_EQ(importer.Output, "");
    ASSERT_EQ(editor.inserted.size(), std::size(kVersion5Lines) + 2);
    EXPECT_EQ(editor.inserted.front(), "\r\n--Imported from REG file: " + path);
    // The index is shifted by one because entry 0 is the header.
    for (size_t i = 0; i < std::size(kVersion5Lines); ++i)
        EXPECT_EQ(editor.inserted[i + 1], std::string("\r\n") + kVersion5Lines[i]);
    EXPECT_EQ(editor.inserted.back(), "\r\n");

    ASSERT_GE(progress.texts.size(), 3u);
    EXPECT_EQ(progress.texts[0], "Loading REG file...");
    // rfind with position 0 can only match at the start, so this is a prefix test; the percentage
    // after it is left open.
    EXPECT_EQ(progress.texts[1].rfind("Parsing lines: %", 0), 0u);
    // 25 lines; the first value is line 3.
    EXPECT_NE(std::find(progress.texts.begin(), progress.texts.end(),
                        "Importing: 12%\r\nSection: [HKEY_CURRENT_USER\\Software\\Test]\r\nLine: "
                        "\"Count\"=dword:0000000a"),
              progress.texts.end());
    EXPECT_NE(std::find(progress.texts.begin(), progress.texts.end(), "Locating sections..."), progress.texts.end());
}

// A failed import returns 0 and leaves its reason in GetErrorText. An empty file and one with only
// a header fail the same way, on the line count, before the format is looked at.
TEST(RegFileImporter, FailuresSayWhy) {
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("blank.reg"), ""));
    struct Case {
        std::string path;
        std::string error;
    } cases[] = {
        {FixturePath("missing.reg"), "The specified file does not exist: " + FixturePath("missing.reg")},
        {FixturePath("header_only.reg"), "Not a valid REG file.  Must have at least two lines."},
        {dir.winPath("blank.reg"), "Not a valid REG file.  Must have at least two lines."},
        {FixturePath("unknown_header.reg"), "Could not identify .REG file format."},
    };
    for (const Case& c : cases) {
        RecordingServices rec;
        ScopedServices scoped(&rec);
        InsertRecorder editor;
        CRegFileImporter importer;
        // The editor is attached so that a header inserted too early would be noticed: nothing may
        // reach it until the file has passed these checks.
        importer.Editor = &editor;
        EXPECT_EQ(importer.Import(c.path), 0) << c.path;
        EXPECT_EQ(importer.GetErrorText(), c.error) << c.path;
        EXPECT_TRUE(editor.inserted.empty()) << c.path;
    }
}

// Cancelling returns 0 like a failure, but the text gathered so far stays in Output.
TEST(RegFileImporter, CancelKeepsTheEntryInHandAndStops) {
    struct Case {
        size_t cancelAtPump;
        std::string output;
    } cases[] = {
        {1, ""},  // before the file is read
        // Pumps: 1 before reading, 2-3 the lines before the section, 4 the
        // section's first value, 5 the second: that one is still written.
        {5, Joined(kVersion5Lines, 2, "", "\r\n")},
    };
    for (const Case& c : cases) {
        RecordingServices rec;
        ScopedServices scoped(&rec);
        CRegFileImporter importer;
        // The flag is raised from inside the pump, as a click on a cancel button would do it. The
        // importer is captured by reference, so the hook is only usable while this loop pass
        // lasts.
        rec.onPump = [&](qv::platform::PumpMode) {
            if (rec.pumps.size() == c.cancelAtPump) importer.CancelFlag = 1;
        };
        EXPECT_EQ(importer.Import(FixturePath("v5_ansi.reg")), 0);
        EXPECT_EQ(importer.GetErrorText(), "Operation cancelled by user");
        EXPECT_EQ(importer.Output, c.output) << c.cancelAtPump;
    }
}

// ParseDword reads hexadecimal and stops at the first character that does not fit, so "12zz" is
// 0x12 and "zz" is 0. A minus wraps round, "-2" giving 4294967294, while a number too large gives
// 4294967295 with either sign. HexToInt uses at most four digits, "12345" giving 0x1234. It also
// takes "*" as 10 and "?" as 15, the low four bits of their codes 0x2A and 0x3F.
TEST(RegFileImporter, NumberAndHexDigitRules) {
    struct DwordCase {
        const char* text;
        uint32_t value;
    } dwords[] = {
        {"0000000a", 10},          {"ffffffff", 4294967295u}, {"-1", 4294967295u}, {"-2", 4294967294u},
        {"100000000", 4294967295u}, {"-100000000", 4294967295u}, {"  +1f", 31}, {"0x10", 16},
        {"12zz", 0x12},            {"zz", 0},                 {"", 0},
    };
    for (const auto& c : dwords) EXPECT_EQ(CRegFileImporter::ParseDword(c.text), c.value) << c.text;

    struct HexCase {
        const char* token;
        int value;
    } hexes[] = {
        {"0a", 10}, {"FF", 255}, {"ff", 255}, {"12345", 0x1234}, {"*", 10}, {"?", 15}, {"1g", 1}, {"g1", 0}, {"", 0},
    };
    for (const auto& c : hexes) EXPECT_EQ(CRegFileImporter::HexToInt(c.token), c.value) << c.token;
}

TEST(RegFileImporter, ValueLinesOneByOne) {
    qvtest::TempDir dir;
    struct Case {
        // In the hex(2) case the bytes are UTF-16 units 0041, 0000, 0042, and the text ends at the
        // zero, leaving "A". In the hex(7) case D83D and DE00 form one character of four UTF-8
        // bytes, and the two zero units become the two bars. "dword:" without digits is kept as
        // plain text.
        const char* entry;
        const char* line;  // empty: nothing written beyond the key
    } cases[] = {
        {"\"A\"=\"\"", "Registry.SetValue(HKEY_USERS,\"K\",\"A\",\"\",REG_SZ);"},
        {"\"Dir\"=\"C:\\\\x\\\\\"", "Registry.SetValue(HKEY_USERS,\"K\",\"Dir\",\"C:\\\\x\\\\\",REG_SZ);"},
        {"\"\\\"q\\\"\"=dword:1", "Registry.SetValue(HKEY_USERS,\"K\",\"\\\"q\\\"\",\"1\",REG_DWORD);"},
        {"\"T\"=\"a'b\tc\"", "Registry.SetValue(HKEY_USERS,\"K\",\"T\",\"a\\'b\\tc\",REG_SZ);"},
        {"\"B\"=hex:", "Registry.SetValue(HKEY_USERS,\"K\",\"B\",\"\",REG_BINARY);"},
        {"\"Q\"=hex(b):01,00,00,00,00,00,00,00", "Registry.SetValue(HKEY_USERS,\"K\",\"Q\",\"01 00 00 00 00 00 00 00\",REG_BINARY);"},
        {"\"S\"=dword:", "Registry.SetValue(HKEY_USERS,\"K\",\"S\",\"dword:\",REG_SZ);"},
        {"\"E\"=hex(2):41,00,00,00,42,00", "Registry.SetValue(HKEY_USERS,\"K\",\"E\",\"A\",REG_EXPAND_SZ);"},
        {"\"U\"=hex(7):3d,d8,00,de,00,00,00,00", "Registry.SetValue(HKEY_USERS,\"K\",\"U\",\"\xF0\x9F\x98\x80||\",REG_MULTI_SZ);"},
        {"@ = \"d\"", "Registry.SetValue(HKEY_USERS,\"K\",\"\",\"d\",REG_SZ);"},
        {"@x=\"d\"", ""},
        {"\"open", ""},
        {"\"no equals\" \"x\"", ""},
        {"; a=b", ""},
    };
    for (const Case& c : cases) {
        // The section has no other entry, so whatever follows the key comes from the case alone.
        const std::string file = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_USERS\\K]\r\n" +
                                 std::string(c.entry) + "\r\n";
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("one.reg"), file));
        RecordingServices rec;
        ScopedServices scoped(&rec);
        CRegFileImporter importer;
        // An entry that cannot be read does not fail the import; the result is still 1.
        ASSERT_EQ(importer.Import(dir.winPath("one.reg")), 1) << c.entry;
        // A section that yields no value is written as a CreateKey line, so an unusable entry
        // gives the same output as an empty section.
        const std::string expected =
            *c.line ? std::string(c.line) + "\r\n" : "Registry.CreateKey(HKEY_USERS,\"K\");\r\n";
        EXPECT_EQ(importer.Output, expected) << c.entry;
    }
}
