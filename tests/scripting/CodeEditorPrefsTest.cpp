/*
 * Checks the settings record by itself, without a control or the keyboard table: what Save writes,
 * what Load reads back and which result it reports. Most tests start from a record with every
 * section filled or from a small handwritten file, go through a temporary folder and compare
 * optional fields, where an absent value differs from a zero one. Macros and hot keys are plain
 * byte strings here, stored as Base64 with a byte count and not interpreted. The last test covers
 * the built-in list of default hot keys.
 */
#include "scripting/CodeEditorPrefs.h"

#include "core/XmlDocument.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Fills every section with values that are easy to lose on the way through text: negative numbers,
// colours too large for a signed 32-bit integer, markup characters and UTF-8 in the face name, and
// bytes that are not text. Macro slots other than 3 and 9 stay absent.
CCodeEditorPrefs FullRecord() {
    CCodeEditorPrefs p;
    for (size_t i = 0; i < p.WindowProperties.size(); ++i) p.WindowProperties[i] = static_cast<int32_t>(i) - 1;
    p.Colors.emplace();
    for (size_t i = 0; i < p.Colors->size(); ++i) (*p.Colors)[i] = 0xFFFFFF00u + static_cast<uint32_t>(i);
    p.FontStyles.emplace();
    for (size_t i = 0; i < p.FontStyles->size(); ++i) (*p.FontStyles)[i] = static_cast<uint8_t>(i * 20);
    CodeEditorFont f;
    f.lfHeight = -15;
    f.lfWeight = 700;
    f.lfFaceName = "Fira <Mono> & \xC3\xA9";
    p.Font = f;
    p.LineNumbering = CodeEditorLineNumbering{1, 0, 10u};
    p.UndoLimit = -1;
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end.
    p.Macros[3] = std::string("\x00\x01\xFF macro", 9);
    p.Macros[9] = std::string(200, '\x7F');
    // These bytes would not load as a hot-key table, whose first word must be 1, but the record
    // carries them unread.
    p.HotKeys = std::string("\x02\x00\x00\x00\x41\x00\x00\x00", 8);
    return p;
}

// Compares field by field, so that a failure names the section that differs.
void ExpectSame(const CCodeEditorPrefs& a, const CCodeEditorPrefs& b) {
    EXPECT_EQ(a.WindowProperties, b.WindowProperties);
    EXPECT_EQ(a.Colors, b.Colors);
    EXPECT_EQ(a.FontStyles, b.FontStyles);
    EXPECT_EQ(a.Font, b.Font);
    EXPECT_EQ(a.LineNumbering, b.LineNumbering);
    EXPECT_EQ(a.UndoLimit, b.UndoLimit);
    EXPECT_EQ(a.Macros, b.Macros);
    EXPECT_EQ(a.HotKeys, b.HotKeys);
}

} // namespace

TEST(CodeEditorPrefs, WrittenAndReadBack) {
    qvtest::TempDir dir;
    const std::string path = CCodeEditorPrefs::PathInFolder(dir.win());
    EXPECT_EQ(path, dir.win() + "\\_codeprefs.xml");
    const CCodeEditorPrefs written = FullRecord();
    ASSERT_TRUE(written.Save(path));

    const std::string text = qvtest::ReadHostFile(dir.hostPath("_codeprefs.xml"));
    // The face name's bytes are UTF-8, and the declaration says so.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CodePreferences>", 0), 0u);
    // Sections, and the names whose order or spelling the file fixes.
    const char* order[] = {"<WindowProperties>", "<COLORSYNTAX>-1<", "<SELBOUNDS>16<", "<ColorInfo>",
                           "<WindowBackground>4294967040<", "<LighlightedLine>4294967070<", "<FontStyleInfo>",
                           "<NumericLiteral>20<", "<PlainText>0<", "<Keyword>40<", "<LineNumber>220<", "<Font>",
                           "<lfHeight>-15<", "<lfWeight>700<", "<lfPitchAndFamily>49<",
                           "<lfFaceName>Fira &lt;Mono&gt; &amp; \xC3\xA9<", "<LineNumbering>", "<Enabled>1<",
                           "<StartAt>0<", "<Style>10<", "<UndoLevels>", "<UndoLimit>-1<", "<Macros>",
                           "<Macro0 BuffSize=\"0\"", "<Macro3 BuffSize=\"9\">", "<Macro9 BuffSize=\"200\">",
                           "<HotKeys>", "<HOTKEYS BuffSize=\"8\">"};
    // Each search starts where the last piece was found, so the pieces must appear in the listed
    // order and not merely exist. The values tie names to indexes: colour 30 is 4294967040 + 30 =
    // 4294967070.
    size_t at = 0;
    for (const char* piece : order) {
        const size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece;
        at = found;
    }

    CCodeEditorPrefs read;
    EXPECT_EQ(read.Load(path), CCodeEditorPrefs::kLoaded);
    ExpectSame(read, written);

    // An empty record writes the macro and hot-key elements only, all ASCII.
    CCodeEditorPrefs empty;
    ASSERT_TRUE(empty.Save(path));
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("_codeprefs.xml")).rfind(
                  "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<CodePreferences>", 0),
              0u);
    // Starts full, so the comparison with the empty record holds only if Load clears what the file
    // does not contain. Elements with a count of 0 read back as absent.
    CCodeEditorPrefs back = FullRecord();
    EXPECT_EQ(back.Load(path), CCodeEditorPrefs::kLoaded);
    ExpectSame(back, empty);
}

// A file that is missing, empty or not well formed gives kNoFile, and another root gives
// kWrongRoot without reading the sections inside. Without a HotKeys section the other sections are
// still read. In the last case HotKeys stands before UndoLevels, so loading does not depend on
// section order.
TEST(CodeEditorPrefs, LoadCases) {
    qvtest::TempDir dir;
    struct Case {
        const char* name;
        const char* text;  // null: no file
        CCodeEditorPrefs::LoadResult result;
    } cases[] = {
        {"missing.xml", nullptr, CCodeEditorPrefs::kNoFile},
        {"broken.xml", "<CodePreferences><Font></CodePreferences>", CCodeEditorPrefs::kNoFile},
        {"empty.xml", "", CCodeEditorPrefs::kNoFile},
        {"other.xml", "<Preferences><UndoLevels><UndoLimit>5</UndoLimit></UndoLevels><HotKeys/></Preferences>",
         CCodeEditorPrefs::kWrongRoot},
        {"nokeys.xml", "<CodePreferences><UndoLevels><UndoLimit>5</UndoLimit></UndoLevels></CodePreferences>",
         CCodeEditorPrefs::kNoHotKeys},
        {"keys.xml", "<CodePreferences><HotKeys><HOTKEYS BuffSize=\"0\"/></HotKeys>"
                     "<UndoLevels><UndoLimit>5</UndoLimit></UndoLevels></CodePreferences>",
         CCodeEditorPrefs::kLoaded},
    };
    for (const Case& c : cases) {
        if (c.text) {
            ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath(c.name), c.text));
        }
        CCodeEditorPrefs p = FullRecord();
        EXPECT_EQ(p.Load(dir.winPath(c.name)), c.result) << c.name;
        // Absent even in keys.xml: the section is there, which makes the result kLoaded, but it
        // holds no bytes.
        EXPECT_FALSE(p.HotKeys) << c.name;
        EXPECT_FALSE(p.Font) << c.name;
        const bool undo = c.result == CCodeEditorPrefs::kNoHotKeys || c.result == CCodeEditorPrefs::kLoaded;
        EXPECT_EQ(p.UndoLimit, undo ? std::optional<int32_t>(5) : std::nullopt) << c.name;
    }

    // A Font with only its face takes every other default.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("font.xml"),
                                      "<CodePreferences><Font><lfFaceName>Consolas</lfFaceName></Font>"
                                      "<ColorInfo><KeywordForeground>255</KeywordForeground></ColorInfo>"
                                      "</CodePreferences>"));
    CCodeEditorPrefs p;
    EXPECT_EQ(p.Load(dir.winPath("font.xml")), CCodeEditorPrefs::kNoHotKeys);
    CodeEditorFont expected;
    expected.lfFaceName = "Consolas";
    EXPECT_EQ(p.Font, expected);
    ASSERT_TRUE(p.Colors);
    // KeywordForeground is entry 8. The other colours stay absent instead of becoming 0, which
    // would be a real colour.
    for (size_t i = 0; i < CCodeEditorPrefs::kColorCount; ++i)
        EXPECT_EQ((*p.Colors)[i], i == 8 ? std::optional<uint32_t>(255) : std::nullopt) << i;
    EXPECT_FALSE(p.FontStyles);
    EXPECT_FALSE(p.WindowProperties[0]);
}

// BuffSize is a claim that Load checks against the text. With five bytes encoded, a count of 3
// cuts them to abc and 1000 yields the five there are, while a count that is zero, negative, not a
// number or above 1048576 makes the value absent. Macros and hot keys follow the same rules, and a
// bad count does not change the load result.
TEST(CodeEditorPrefs, HostileBufferSizes) {
    qvtest::TempDir dir;
    const std::string five = CXmlDocument::BytesToBase64Text("abcde", 5);
    struct Case {
        const char* size;
        std::string text;
        std::optional<std::string> bytes;
    } cases[] = {
        {"5", five, "abcde"},
        {"3", five, "abc"},           // cut to the count
        {"1000", five, "abcde"},      // more than the text holds: what it holds
        {"1048576", five, "abcde"},
        {"1048577", five, std::nullopt},  // above 1 MiB: absent
        {"99999999999999999999", five, std::nullopt},
        {"-5", five, std::nullopt},
        {"0", five, std::nullopt},
        {"x", five, std::nullopt},
        // Present but holding no bytes: a table of nothing is no table.
        {"8", "", std::nullopt},
        {"8", "  ", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::string xml = "<CodePreferences><Macros><Macro2 BuffSize=\"" + std::string(c.size) + "\">" + c.text +
                                "</Macro2></Macros><HotKeys><HOTKEYS BuffSize=\"" + c.size + "\">" + c.text +
                                "</HOTKEYS></HotKeys></CodePreferences>";
        ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("p.xml"), xml));
        CCodeEditorPrefs p;
        EXPECT_EQ(p.Load(dir.winPath("p.xml")), CCodeEditorPrefs::kLoaded) << c.size;
        EXPECT_EQ(p.Macros[2], c.bytes) << c.size << " " << c.text;
        EXPECT_EQ(p.HotKeys, c.bytes) << c.size << " " << c.text;
        EXPECT_FALSE(p.Macros[1]);
    }
}

// A zero byte ends a face name in the font record: a file's name holding one
// is not taken, and a record holding one is not written cut short.
TEST(CodeEditorPrefs, AFaceNameWithAZeroByteIsNeverCut) {
    using namespace std::string_literals;
    qvtest::TempDir dir;
    const std::string path = dir.winPath("p.xml");
    // The s suffix makes a std::string that keeps the zero byte; a plain literal would end there
    // and cut the file short.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("p.xml"),
                                      "<CodePreferences><Font><lfHeight>-9</lfHeight><lfFaceName>Fira\0Mono"
                                      "</lfFaceName></Font></CodePreferences>"s));
    CCodeEditorPrefs read;
    EXPECT_EQ(read.Load(path), CCodeEditorPrefs::kNoHotKeys);
    // The bad name costs just the name: the font is present with its height from the file and the
    // default face.
    ASSERT_TRUE(read.Font);
    EXPECT_EQ(read.Font->lfHeight, -9);
    EXPECT_EQ(read.Font->lfFaceName, "Courier New");

    const std::string before = qvtest::ReadHostFile(dir.hostPath("p.xml"));
    CCodeEditorPrefs written = FullRecord();
    // The same record with its usual face name saves in the first test, so this name is the one
    // reason for the refusal.
    written.Font->lfFaceName = "Fira\0Mono"s;
    EXPECT_FALSE(written.Save(path));
    EXPECT_EQ(qvtest::ReadHostFile(dir.hostPath("p.xml")), before) << "the file stays as it was";
}

// Records use 16 bytes with the second chord all zero for a one-chord key: Ctrl+A is modifier 2
// and key 0x41. Order matters, because the list is applied from front to back. Where
// UnbindCommandFirst is set, the command loses its earlier keys before it gets this one.
TEST(CodeEditorPrefs, DefaultHotKeysAsRecords) {
    const auto& keys = CCodeEditorPrefs::DefaultHotKeys();
    ASSERT_EQ(keys.size(), 19u);
    const std::array<uint8_t, 16> ctrlA = {2, 0, 0, 0, 0x41, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(keys[0].Record(), ctrlA);
    EXPECT_EQ(keys[0].Command, 137);
    EXPECT_TRUE(keys[0].UnbindCommandFirst && keys[0].UnbindChordFirst);
    const std::array<uint8_t, 16> ctrlShiftSpace = {3, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(keys[2].Record(), ctrlShiftSpace);
    EXPECT_EQ(keys[2].Command, 243);
    EXPECT_EQ(keys[14].Modifiers, 0);
    EXPECT_EQ(keys[14].VirtualKey, 0x7Bu);  // F12
    EXPECT_EQ(keys[14].Command, 1002);
    std::vector<int32_t> dropped;
    for (const DefaultHotKey& k : keys)
        if (k.UnbindCommandFirst) dropped.push_back(k.Command);
    EXPECT_EQ(dropped, (std::vector<int32_t>{137, 197, 198, 140, 139, 169}));
    EXPECT_EQ(keys.back().VirtualKey, static_cast<uint32_t>('H'));
}
