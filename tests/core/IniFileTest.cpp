/*
 * Pins down how INI text is read and written through four routes: the CIniFile class, the qv::ini
 * functions that take a path, the in-memory Snapshot, and the editable Document. Most tests put
 * exact bytes into a temporary folder through Ini, act on the file by its Windows path, and then
 * compare either looked-up values or the raw bytes read back by host path. The path functions
 * serve as the reference for Snapshot and Document, which must give the same answers on the same
 * text. Steps inside a test often build on each other, so their order matters.
 */
#include "core/IniFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using qvtest::TempDir;

namespace {

std::string Fixture(const std::string& rel) { return qvtest::ReadHostFile(std::string(QV_FIXTURES) + "/" + rel); }

// A temporary INI file with the given bytes, bound to a CIniFile.
struct Ini {
    TempDir dir;
    CIniFile ini;
    explicit Ini(const std::string& bytes) {
        qvtest::WriteHostFile(dir.hostPath("f.ini"), bytes);
        // The file must be written first: with true, SetFile tests that it exists and would
        // otherwise leave the object bound to no file. The result is not checked here.
        ini.SetFile(dir.winPath("f.ini"), true);
    }
    std::string Bytes() const { return qvtest::ReadHostFile(dir.hostPath("f.ini")); }
};

} // namespace

TEST(IniFile, ReadsHandWrittenConstantsFile) {
    Ini f(Fixture("ini/constants.ini"));
    struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Constants", "#PRODUCT#", "Widget Pro"},      // names case-insensitive, blanks trimmed
        {"CONSTANTS", "#product#", "Widget Pro"},      // the first of two keys wins
        {"constants", "#QUOTED#", "  spaced  "},        // one pair of quotes stripped
        {"Constants", "#SINGLE#", "x"},
        {"Constants", "#MISMATCH#", "\"open"},
        {"Constants", "#DOUBLE#", "\"twice\""},
        {"Constants", "#EQ#", "a=b"},
        {"Constants", "#EMPTY#", ""},
        {"Constants", "#BARE#", ""},
        {"Constants", "#CAF\xC3\x89#", "caf\xC3\xA9 \xE2\x82\xAC"}, // Windows-1252 read as UTF-8
        {"Constants", ";#COMMENTED#", "__NONE__"},
        {"Constants", "#COMMENTED#", "__NONE__"},
        {"Constants", "#LATE#", "__NONE__"},            // only the first section of a name counts
        {"Constants", "stray", "__NONE__"},
        {"Other", "K", "1"},
        {"Missing", "k", "__NONE__"},
    };
    // The default "__NONE__" tells a missing key from an empty value: #EMPTY# and #BARE# are found
    // and give "", while #LATE# falls back to the default.
    for (const auto& c : cases)
        EXPECT_EQ(f.ini.GetString(c.section, c.key, "__NONE__"), c.value) << c.section << " " << c.key;

    std::vector<std::string> keys;
    ASSERT_TRUE(f.ini.GetSectionKeys("Constants", &keys));
    // Unlike a lookup, the key list keeps duplicates, in file order and with their own spelling,
    // and a line without '=' contributes an empty key.
    EXPECT_EQ(keys, (std::vector<std::string>{"#PRODUCT#", "#QUOTED#", "#SINGLE#", "#MISMATCH#", "#DOUBLE#", "#EQ#",
                                              "#EMPTY#", "", "#product#", "#CAF\xC3\x89#"}));
    std::string names;
    ASSERT_TRUE(f.ini.GetSectionNamesText("|", &names));
    EXPECT_EQ(names, "constants|Other");
}

TEST(IniFile, Integers) {
    Ini f("[s]\nneg=-5\nhex=0x1F\nlead= 12abc\nword=abc\nempty=\nquoted=\"7\"\n");
    struct {
        const char* key;
        int value;
    } cases[] = {{"neg", -5}, {"hex", 31}, {"lead", 12}, {"word", 0}, {"empty", 99}, {"quoted", 7}, {"none", 99}};
    // The default 99 comes back for an absent key and also for an empty value, but text with no
    // leading number gives 0. Parsing stops at the first character that does not fit, so " 12abc"
    // gives 12.
    for (const auto& c : cases) EXPECT_EQ(f.ini.GetInt("s", c.key, 99), c.value) << c.key;

    ASSERT_TRUE(f.ini.WriteInt("s", "w", -5));
    EXPECT_EQ(f.ini.GetString("s", "w", ""), "-5");
    EXPECT_EQ(f.ini.GetInt("s", "w", 0), -5);
}

TEST(IniFile, ValuesAreCutToTheBuffer) {
    // 8190 letters plus a two-byte character make 8192 bytes, one more than the 8191 that fit. A
    // plain cut would keep only the lead byte \xC3, so the whole character has to go and 8190
    // bytes remain.
    std::string utf8Tail = std::string(8190, 'b') + "\xC3\xA9";
    Ini f("[s]\nlong=" + std::string(9000, 'a') + "\nutf8=" + utf8Tail + "\n");
    EXPECT_EQ(f.ini.GetString("s", "long", ""), std::string(8191, 'a'));
    EXPECT_EQ(f.ini.GetString("s", "utf8", ""), std::string(8190, 'b')) << "no half character";
}

// A snapshot answers every lookup as the profile functions do on the same
// text, and keeps that text when the file changes afterwards.
TEST(IniFile, ASnapshotReadsAsTheProfileFunctions) {
    Ini f("; top\nloose=1\n[S]\nKey = \"q\" \nkey=second\nnum= 0x10\nbare\nempty=\n[other]\nx=1\n"
          "[s]\nlate=never\n[ Spaced ]\ny='2'\nlong=" + std::string(100, 'a') + "\n");
    const std::string path = f.dir.winPath("f.ini");
    // Must be built before the file is overwritten further down, since that later write is what
    // shows the snapshot holds its own text.
    const qv::ini::Snapshot snapshot(path);
    struct {
        const char* section;
        const char* key;
    } lookups[] = {{"S", "key"}, {"s", "KEY"}, {"s", "num"}, {"s", "bare"}, {"s", "empty"}, {"s", "late"},
                   {"OTHER", "x"}, {"Spaced", "y"}, {"Spaced", "long"}, {"", "loose"}, {"none", "x"},
                   {"s", "none"}};
    for (const auto& l : lookups) {
        SCOPED_TRACE(std::string(l.section) + "/" + l.key);
        EXPECT_EQ(snapshot.ReadString(l.section, l.key, "dflt"), qv::ini::ReadString(path, l.section, l.key, "dflt"));
        // The size of 10 is smaller than the 100-character value of "long", so the cutting of
        // values is compared as well.
        EXPECT_EQ(snapshot.ReadString(l.section, l.key, "dflt", 10),
                  qv::ini::ReadString(path, l.section, l.key, "dflt", 10));
        EXPECT_EQ(snapshot.ReadInt(l.section, l.key, -7), qv::ini::ReadInt(path, l.section, l.key, -7));
    }
    // Fixed expectations, because the loop above only proves that both routes agree, not that they
    // are right.
    EXPECT_EQ(snapshot.ReadString("s", "key", ""), "q");
    EXPECT_EQ(snapshot.ReadInt("s", "num", 0), 16);
    EXPECT_EQ(snapshot.ReadString("s", "late", "dflt"), "dflt") << "a second section of a name is not read";
    EXPECT_TRUE(snapshot.HasSection("OTHER"));
    EXPECT_FALSE(snapshot.HasSection("none"));

    ASSERT_TRUE(qvtest::WriteHostFile(f.dir.hostPath("f.ini"), "[s]\nkey=changed\n"));
    EXPECT_EQ(snapshot.ReadString("s", "key", ""), "q");
    EXPECT_FALSE(qv::ini::Snapshot(f.dir.winPath("missing.ini")).HasSection("s"));
}

TEST(IniFile, ADocumentReadsAndWritesAsTheProfileFunctions) {
    // Each step is done to the document in memory and to a second file by
    // the profile functions; every lookup, and the bytes saved, must agree.
    const std::string start = "; top\nloose=1\n[S]\nKey = \"q\" \nkey=second\nnum= 0x10\nbare\nempty=\n"
                              "[other]\nx=1\n[s]\nlate=never\n[ Spaced ]\ny='2'\n";
    // Two copies in separate folders: f is edited through the document, g directly on disk by the
    // path functions.
    Ini f(start), g(start);
    const std::string docPath = f.dir.winPath("f.ini"), path = g.dir.winPath("f.ini");
    qv::ini::Document doc;
    ASSERT_TRUE(doc.Load(docPath));
    struct Step {
        char op;  // w write, d delete
        const char* section;
        const char* key;
        const char* value;
        // The value the document must report in its changed argument for this step.
        bool changes;
    } steps[] = {
        {'w', "S", "NUM", "0x10", false},     // the value it has, in its own line
        {'w', "s", "KEY", "\"q\"", true},    // the same value, but its trailing blank goes
        {'w', "s", "late", "now", true},     // the first section of the name takes it
        {'w', "Other", "y", "3", true},
        {'w', "bare", "k", "v", true},       // a new section at the end
        {'w', "s", "bare", "", true},        // a key without '=' gets one
        {'d', "s", "key", nullptr, true},    // both lines of the key go
        {'d', "none", "x", nullptr, false},
        {'w', "S", "num", "7", true},
    };
    const char* const lookups[][2] = {{"S", "key"},    {"s", "num"},    {"s", "bare"},  {"s", "empty"},
                                      {"s", "late"},   {"OTHER", "x"},  {"other", "y"}, {"Spaced", "y"},
                                      {"bare", "K"},   {"", "loose"},   {"none", "x"},  {"s", "none"}};
    // Round 0 compares the untouched texts; round n then applies steps[n - 1]. Edits pile up, so a
    // lookup such as bare/K gives the default until the fifth step creates it.
    for (size_t n = 0; n <= std::size(steps); ++n) {
        SCOPED_TRACE("after step " + std::to_string(n));
        if (n > 0) {
            const Step& st = steps[n - 1];
            // Starts as the opposite of the expected value, so a call that never sets the flag
            // fails the check.
            bool changed = !st.changes;
            if (st.op == 'w') {
                ASSERT_TRUE(doc.WriteString(st.section, st.key, st.value, changed));
                ASSERT_TRUE(qv::ini::WriteString(path, st.section, st.key, st.value));
            } else {
                ASSERT_TRUE(doc.DeleteKey(st.section, st.key, changed));
                ASSERT_TRUE(qv::ini::DeleteKey(path, st.section, st.key));
            }
            EXPECT_EQ(changed, st.changes);
        }
        for (const auto& l : lookups) {
            SCOPED_TRACE(std::string(l[0]) + "/" + l[1]);
            EXPECT_EQ(doc.ReadString(l[0], l[1], "dflt"), qv::ini::ReadString(path, l[0], l[1], "dflt"));
            EXPECT_EQ(doc.ReadInt(l[0], l[1], -7), qv::ini::ReadInt(path, l[0], l[1], -7));
        }
    }
    // The document is saved only once, after all steps, whereas g was rewritten along the way;
    // equal bytes show that both routes place and format lines alike.
    ASSERT_TRUE(doc.Save(docPath));
    EXPECT_EQ(f.Bytes(), g.Bytes());
    // Starts true so that the refused write has to clear it.
    bool changed = true;
    EXPECT_FALSE(doc.WriteString("s", "k=", "v", changed));
    EXPECT_FALSE(changed);
    // A missing file loads as empty; one that cannot be read is no file.
    EXPECT_TRUE(doc.Load(f.dir.winPath("missing.ini")));
    // The last step left num at 7, so getting the default shows that Load discards the earlier
    // content.
    EXPECT_EQ(doc.ReadString("s", "num", "dflt"), "dflt");
}

TEST(IniFile, SectionLists) {
    Ini f("[S]\na=1\nb = 2\n; note\n\nc\n[T]\n");
    std::vector<std::string> keys{"kept"}, lines{"kept"};
    ASSERT_TRUE(f.ini.GetSectionKeys("s", &keys));
    // The comment and the blank line add nothing, but "c" has no '=' and appears as an empty key.
    EXPECT_EQ(keys, (std::vector<std::string>{"kept", "a", "b", ""})) << "appended";
    ASSERT_TRUE(f.ini.GetSectionLines("s", &lines));
    // Blanks around '=' are dropped, so "b = 2" is listed as "b=2", and here "c" keeps its text.
    EXPECT_EQ(lines, (std::vector<std::string>{"kept", "a=1", "b=2", "c"}));

    std::vector<CIniEntry> entries{CIniEntry("old", "x")};
    // With true the vector is emptied first, so "old" disappears; the call with false below
    // appends another three, giving 6.
    ASSERT_TRUE(f.ini.GetSectionEntries("S", &entries, true));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].GetKey(), "a");
    EXPECT_EQ(entries[0].GetValue(), "1");
    EXPECT_EQ(entries[1].GetKey(), "b");
    EXPECT_EQ(entries[1].GetValue(), "2");
    EXPECT_EQ(entries[2].GetKey(), "");
    EXPECT_EQ(entries[2].GetValue(), "");
    ASSERT_TRUE(f.ini.GetSectionEntries("S", &entries, false));
    EXPECT_EQ(entries.size(), 6u);

    std::string text = "stale";
    ASSERT_TRUE(f.ini.GetSectionKeysText("S", ",", &text));
    // The text replaces "stale" instead of being appended, and it ends in a separator because the
    // third key is empty.
    EXPECT_EQ(text, "a,b,");
    ASSERT_TRUE(f.ini.GetSectionLinesText("S", ";", &text));
    EXPECT_EQ(text, "a=1;b=2;c");
    ASSERT_TRUE(f.ini.GetSectionLinesText("T", ";", &text));
    // A section that exists but has no lines is a success with empty text, not a failure.
    EXPECT_EQ(text, "");
    EXPECT_FALSE(f.ini.GetSectionKeysText("S", ",", nullptr));
    EXPECT_FALSE(f.ini.GetSectionKeys("S", nullptr));
    EXPECT_FALSE(f.ini.GetSectionNames(nullptr));
}

TEST(IniFile, TruncatedSectionsAddNothing) {
    // 4 lines of 10000 characters: too many for the 32767 of a line list,
    // within the 65534 of the key list.
    std::string text = "[s]\n";
    // Each line is "k0=" plus 9997 letters, 10000 characters, and takes 10001 with its terminator.
    // Four of them need 40004.
    for (int i = 0; i < 4; ++i) text += "k" + std::to_string(i) + "=" + std::string(9997, 'v') + "\n";
    Ini f(text);
    std::vector<std::string> lines{"kept"};
    EXPECT_FALSE(f.ini.GetSectionLines("s", &lines));
    // A failed call leaves the caller's vector as it was, without the lines that did fit.
    EXPECT_EQ(lines, (std::vector<std::string>{"kept"}));
    std::vector<CIniEntry> entries;
    EXPECT_FALSE(f.ini.GetSectionEntries("s", &entries, true));
    EXPECT_TRUE(entries.empty());
    std::vector<std::string> keys;
    EXPECT_TRUE(f.ini.GetSectionKeys("s", &keys));
    EXPECT_EQ(keys.size(), 4u);

    // The profile functions' own rule: a list that reaches size - 2 counts as cut.
    std::vector<std::string> out;
    // The list takes 40004 characters. Size 40007 puts the limit at 40005, which is not reached;
    // size 40006 puts it at 40004, which is reached exactly and counts as cut.
    EXPECT_TRUE(qv::ini::ReadSectionLines(f.dir.winPath("f.ini"), "s", out, 4 * 10001 + 3));
    EXPECT_FALSE(qv::ini::ReadSectionLines(f.dir.winPath("f.ini"), "s", out, 4 * 10001 + 2));
}

TEST(IniFile, WritesKeepTheRestOfTheFile) {
    // The last line has no line break on purpose, so adding y to [Other] must first end the line
    // x=1.
    const std::string original =
        "; settings\n[Main]\nName = old value\n  Size=1\n; trailing comment of Main\n\n[Other]\nx=1";
    Ini f(original);
    ASSERT_TRUE(f.ini.WriteString("main", "NAME", "new value"));
    ASSERT_TRUE(f.ini.WriteString("Main", "Added", "2"));
    ASSERT_TRUE(f.ini.WriteString("Other", "y", "  padded"));
    ASSERT_TRUE(f.ini.WriteString("New Section", "k", "v"));
    // An existing key keeps its spelling and the blanks around '='. A new key goes after the last
    // key of its section, ahead of the trailing comment, and a new section is set off by a blank
    // line.
    EXPECT_EQ(f.Bytes(),
              "; settings\n[Main]\nName = new value\n  Size=1\nAdded=2\n; trailing comment of Main\n\n"
              "[Other]\nx=1\ny=  padded\n\n[New Section]\nk=v\n");
    EXPECT_EQ(f.ini.GetString("Main", "name", ""), "new value");

    ASSERT_TRUE(f.ini.DeleteKey("MAIN", "size"));
    ASSERT_TRUE(f.ini.DeleteSection("other"));
    // Deleting something that is not there succeeds and leaves the bytes alone.
    ASSERT_TRUE(f.ini.DeleteKey("Nowhere", "k"));
    ASSERT_TRUE(f.ini.DeleteSection("Nowhere"));
    // DeleteSection takes the header and its keys but not the blank line after them, so two blank
    // lines now stand before [New Section].
    EXPECT_EQ(f.Bytes(),
              "; settings\n[Main]\nName = new value\nAdded=2\n; trailing comment of Main\n\n\n[New Section]\nk=v\n");

    // Nothing but the file itself is left in the folder.
    int count = 0;
    for (auto& e : std::filesystem::directory_iterator(f.dir.host())) count += e.is_regular_file();
    EXPECT_EQ(count, 1);
}

TEST(IniFile, NewLinesFollowTheFile) {
    Ini crlf("[a]\r\nk=1");
    ASSERT_TRUE(crlf.ini.WriteString("a", "j", "2"));
    ASSERT_TRUE(crlf.ini.WriteString("a", "k", "3"));
    // The missing final line break is supplied as CRLF, the style the file already uses.
    EXPECT_EQ(crlf.Bytes(), "[a]\r\nk=3\r\nj=2\r\n");

    TempDir t;
    CIniFile fresh;
    // With false the object is bound although the file does not exist yet. Reads then give the
    // default, and the first write creates the file with CRLF line ends.
    ASSERT_EQ(fresh.SetFile(t.winPath("new.ini"), false), 0);
    EXPECT_EQ(fresh.GetString("a", "k", "def"), "def");
    ASSERT_TRUE(fresh.WriteString("a", "k", "v"));
    EXPECT_EQ(qvtest::ReadHostFile(t.hostPath("new.ini")), "[a]\r\nk=v\r\n");
    ASSERT_TRUE(fresh.DeleteKey("a", "k"));
    // Removing the last key leaves the section header in place.
    EXPECT_EQ(qvtest::ReadHostFile(t.hostPath("new.ini")), "[a]\r\n");
}

TEST(IniFile, EncodingOnRewrite) {
    Ini cp1252("[s]\r\nk=caf\xE9\r\n");
    ASSERT_TRUE(cp1252.ini.WriteString("s", "n", "1"));
    // A lone \xE9 is not valid UTF-8 and is taken as Windows-1252. Any write saves the whole file
    // as UTF-8, so the line of k changes its bytes although only n was written.
    EXPECT_EQ(cp1252.Bytes(), "[s]\r\nk=caf\xC3\xA9\r\nn=1\r\n");

    Ini bom("\xEF\xBB\xBF[s]\nk=1\n");
    // The byte order mark must not count as part of the first line, or the [s] header would not be
    // found; the rewrite keeps it.
    EXPECT_EQ(bom.ini.GetString("s", "k", ""), "1");
    ASSERT_TRUE(bom.ini.WriteString("s", "k", "\xE2\x82\xAC"));
    EXPECT_EQ(bom.Bytes(), "\xEF\xBB\xBF[s]\nk=\xE2\x82\xAC\n");
}

TEST(IniFile, RefusesTextsThatWouldChangeTheStructure) {
    Ini f("[s]\nk=1\n");
    struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"s", "k", "two\r\nlines"}, {"s", "a=b", "v"}, {"s", "", "v"}, {"s", "[x]", "v"},
        {"s", ";c", "v"},           {"s]", "k", "v"},  {"", "k", "v"}, {"s\nt", "k", "v"},
    };
    // Each text would read back as something else: key "a=b" with value "v" would become key a
    // with value "b=v", and ";c" would turn into a comment.
    for (const auto& c : cases) EXPECT_FALSE(f.ini.WriteString(c.section, c.key, c.value)) << c.key << c.value;
    EXPECT_EQ(f.Bytes(), "[s]\nk=1\n");

    CIniFile unbound;
    EXPECT_FALSE(unbound.WriteString("s", "k", "v"));
    EXPECT_EQ(unbound.GetString("s", "k", "__NONE__"), "__NONE__");
}

TEST(IniFile, SetFileExistenceTest) {
    TempDir t;
    CIniFile ini;
    ASSERT_EQ(ini.SetFile(t.winPath("there.ini"), false), 0);
    EXPECT_EQ(ini.GetFile(), t.winPath("there.ini"));
    EXPECT_EQ(ini.SetFile(t.winPath("missing.ini"), true), 1);
    // A failed existence test also drops the earlier binding to there.ini, so the object must be
    // bound again before use.
    EXPECT_EQ(ini.GetFile(), "");
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("there.ini"), "[Constants]\n#A#=1\n"));
    EXPECT_EQ(ini.SetFile(t.winPath("there.ini"), true), 0);
    EXPECT_EQ(ini.GetString("Constants", "#A#", "__NONE__"), "1");
}

TEST(IniFile, SplitKeyValue) {
    struct {
        const char* line;
        const char* key;
        const char* value;
    } cases[] = {{"a=1", "a", "1"}, {" a = 1 ", " a ", " 1 "}, {"a=b=c", "a", "b=c"}, {"c", "", ""}, {"=v", "", "v"}};
    for (const auto& c : cases) {
        std::string k = "x", v = "y";
        // Splits at the first '=' and trims nothing. Without '=' both outputs are emptied,
        // overwriting "x" and "y", which fits the empty key that the section lists report for such
        // a line.
        SplitKeyValue(c.line, &k, &v);
        EXPECT_EQ(k, c.key) << c.line;
        EXPECT_EQ(v, c.value) << c.line;
    }
}
