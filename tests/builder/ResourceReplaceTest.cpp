// Version and icon replacement of the patch stub, on copies of the stand-in
// launcher, read back with the project's PE reader and with wrestool.
#include "builder/ResourceReplace.h"
#include "builder/VersionResourceInfo.h"
#include "platform/PeResourceEditor.h"
#include "support/TestSupport.h"
#include "tools/pefixtures/IcoMaker.h"

// The PE helpers' fixture folder; this program uses the stand-ins instead.
#define QV_PE_FIXTURES (std::string(QV_BIN_DIR) + "/Data")
#include "tools/pefixtures/PeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace qv::platform;
using qvtest::ReadHostFile;
using qvtest::TempDir;

namespace {

// Passed as the first argument of each call under test. The successful calls below work with this
// folder, so their result does not depend on real contents in it.
const char kFolder[] = "Z:\\unused";

// Returns the launcher's bytes. Tests write them to a copy in their own temporary folder, because
// the replacement changes the file in place and the launcher is shared.
std::string Launcher() {
    return ReadHostFile(std::string(QV_BIN_DIR) + "/Data/w32wiz.da1");
}

// Puts a zero byte after each character, which is UTF-16 in little-endian order for ASCII input
// only: "2." becomes 32 00 2E 00. No terminator is added, so the result can be searched for inside
// a larger block.
std::string Utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

} // namespace

// Each part is kept in 16 bits and missing or unreadable parts count as 0: 70000 becomes 70000 -
// 65536 = 4464, while 65536.65537 becomes 0.1. A fifth part is dropped, and a negative one gives
// 0. Only the wholly empty text has a default of its own, 1.0.0.0.
TEST(VersionResourceInfo, VersionTextsBecomeWords) {
    struct Case {
        const char* text;
        uint32_t ms, ls;
    };
    const Case cases[] = {
        {"", 0x00010000, 0},
        {"1.2.3.4", 0x00010002, 0x00030004},
        {"2.3.70000.5", 0x00020003, (4464u << 16) | 5},
        {"65536.65537", 0x00000001, 0},
        {"1.x.3", 0x00010000, 0x00030000},
        {"7", 0x00070000, 0},
        {"1.2.3.4.5", 0x00010002, 0x00030004},
        {"1..3", 0x00010000, 0x00030000},
        {"-1.2", 0x00000002, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // 99 is not an expected result in the table, so a word that the parser leaves unwritten is
        // noticed.
        uint32_t ms = 99, ls = 99;
        ParseVersionWords(c.text, ms, ls);
        EXPECT_EQ(ms, c.ms);
        EXPECT_EQ(ls, c.ls);
    }
}

TEST(VersionResourceInfo, TextsAreCutTo254BytesWholeCharacters) {
    VersionResourceInfo info = MakeEmptyVersionResourceInfo();
    // The layout of the record is fixed to the byte. Four 32-bit version words take 16 bytes, then
    // come text fields of 255 bytes, 254 for text and one for the zero. Nine of them lie before
    // specialBuild: 16 + 9 * 255 = 2311. Padding or a moved field breaks these two checks.
    EXPECT_EQ(reinterpret_cast<const char*>(&info.comments) - reinterpret_cast<const char*>(&info), 16);
    EXPECT_EQ(reinterpret_cast<const char*>(&info.specialBuild) - reinterpret_cast<const char*>(&info), 2311);

    SetVersionText(info.comments, std::string(300, 'a'));
    EXPECT_EQ(GetVersionText(info.comments), std::string(254, 'a'));
    EXPECT_EQ(info.comments[254], '\0');
    // The last character takes two bytes, so the text has 255. A cut at 254 would keep half of the
    // character; it is dropped whole and 253 bytes remain.
    SetVersionText(info.comments, std::string(253, 'a') + "\xC3\xA9");
    EXPECT_EQ(GetVersionText(info.comments), std::string(253, 'a'));
    SetVersionText(info.comments, "short");
    EXPECT_EQ(GetVersionText(info.comments), "short");
    // Position 6 lies behind the terminator of "short" and held an 'a' before, so a shorter text
    // must also clear what the longer one left.
    EXPECT_EQ(info.comments[6], '\0');
}

TEST(ResourceReplace, VersionResourceCarriesTheRecord) {
    EXPECT_EQ(IsResourceReplaceSupported(kFolder), 1);
    TempDir t;
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("stub.exe"), Launcher()));

    VersionResourceInfo info = MakeEmptyVersionResourceInfo();
    // The third part wraps to 4464, and the FileVersion text expected below is 2.3.4464.5: it
    // follows the stored words, not the text parsed here.
    ParseVersionWords("2.3.70000.5", info.fileVersionMS, info.fileVersionLS);
    ParseVersionWords("", info.productVersionMS, info.productVersionLS);
    SetVersionText(info.comments, "Created with Quorvane");
    SetVersionText(info.productName, "Product \xC3\xA9");
    SetVersionText(info.companyName, std::string(300, 'c'));
    SetVersionText(info.originalFilename, "qvrun.exe");
    char error[1024] = "untouched";
    ASSERT_EQ(ReplaceExeVersionResources(kFolder, t.winPath("stub.exe"), &info, error, sizeof error), 0) << error;

    // The file is loaded again from disk, so the checks see what was written and not what was
    // passed in.
    PeResourceEditor ed;
    ASSERT_TRUE(ed.Load(t.winPath("stub.exe"))) << ed.ErrorText();
    PeVersionInfo v;
    ASSERT_TRUE(ed.ReadVersionInfo(v));
    EXPECT_EQ(v.fixed.fileVersionMS, 0x00020003u);
    EXPECT_EQ(v.fixed.fileVersionLS, (4464u << 16) | 5);
    EXPECT_EQ(v.fixed.productVersionMS, 0x00010000u);
    EXPECT_EQ(v.fixed.productVersionLS, 0u);
    ASSERT_EQ(v.stringTables.size(), 1u);
    // The key joins the language 0409 and the code page 04B0 in hexadecimal. The translation entry
    // checked further down must name the same pair, since Windows programs use it to find the
    // table.
    EXPECT_EQ(v.stringTables[0].key, "040904B0");
    const std::pair<const char*, std::string> expected[] = {
        {"Comments", "Created with Quorvane"}, {"InternalName", ""},
        {"ProductName", "Product \xC3\xA9"},   {"CompanyName", std::string(254, 'c')},
        {"LegalCopyright", ""},                {"FileDescription", ""},
        {"LegalTrademarks", ""},               {"PrivateBuild", ""},
        {"OriginalFilename", "qvrun.exe"},     {"SpecialBuild", ""},
        {"FileVersion", "2.3.4464.5"},         {"ProductVersion", "1.0.0.0"},
    };
    // The order of the strings counts as well: ten texts from the record, then the two versions
    // made from the words. This check also keeps the loop within the list.
    ASSERT_EQ(v.stringTables[0].strings.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(v.stringTables[0].strings[i].name, expected[i].first);
        EXPECT_EQ(v.stringTables[0].strings[i].value, expected[i].second) << expected[i].first;
    }
    ASSERT_EQ(v.translations.size(), 1u);
    EXPECT_EQ(v.translations[0].lang, 0x0409);
    EXPECT_EQ(v.translations[0].codePage, 0x04B0);
    // The icon group stays.
    EXPECT_NE(ed.GetResource(kRtGroupIcon, 101), nullptr);

    const std::string wrestool = qvtest::FindTool("wrestool");
    ASSERT_FALSE(wrestool.empty()) << "wrestool (icoutils) is needed";
    // Reads the resource a second time with an outside tool, so an error shared by the project's
    // own writer and reader would still show. Type 16 is the version resource, and --raw gives its
    // bytes unchanged for the comparison.
    auto r = qvtest::RunTool({wrestool, "-x", "--raw", "--type=16", "--name=1", t.hostPath("stub.exe")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, ed.GetResource(kRtVersion, 1)->data);
    EXPECT_NE(r.out.find(Utf16("2.3.4464.5")), std::string::npos);
    EXPECT_NE(r.out.find(Utf16("040904B0")), std::string::npos);
    // The launcher's former text must be gone, which shows that the old block was replaced and not
    // kept beside the new one.
    EXPECT_EQ(r.out.find(Utf16("Stand-in patch launcher")), std::string::npos);
}

TEST(ResourceReplace, IconReplacesGroup101) {
    TempDir t;
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("stub.exe"), Launcher()));
    const std::string ico = qvtest::MakeIco({16, 32, 48}, 9);
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("app.ico"), ico));
    char error[1024] = "";
    ASSERT_EQ(ReplaceExeIcon(kFolder, t.winPath("stub.exe"), t.winPath("app.ico"), 101, error, sizeof error), 0)
        << error;

    PeResourceEditor ed;
    ASSERT_TRUE(ed.Load(t.winPath("stub.exe")));
    const PeResource* group = ed.GetResource(kRtGroupIcon, 101);
    ASSERT_NE(group, nullptr);
    ASSERT_GE(group->data.size(), 6u);
    // A group starts with three 16-bit fields, the last being the number of images, so byte 4 is
    // the low byte of that count. It is 3 for the sizes 16, 32 and 48.
    EXPECT_EQ(static_cast<uint8_t>(group->data[4]), 3);  // image count
    EXPECT_NE(ed.GetResource(kRtVersion, 1), nullptr);

    const std::string wrestool = qvtest::FindTool("wrestool");
    ASSERT_FALSE(wrestool.empty()) << "wrestool (icoutils) is needed";
    // Without --raw the tool puts the group and its images together as an icon file again, which
    // must begin with the bytes of the file that went in.
    auto r = qvtest::RunTool({wrestool, "-x", "--type=14", "--name=101", t.hostPath("stub.exe")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, ico.size()), ico);
}

// Runs each failing call twice, first with a large buffer for the full text and then with 8 bytes.
// The second run also shows that a failed first call does not change how the next one fails.
TEST(ResourceReplace, FailuresReturnNonZeroWithTextAndLeaveTheFile) {
    TempDir t;
    const std::string launcher = Launcher();
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("stub.exe"), launcher));
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("text.exe"), "not an executable at all"));
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("bad.ico"), "not an icon"));
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("good.ico"), qvtest::MakeIco({16}, 3)));
    VersionResourceInfo info = MakeEmptyVersionResourceInfo();

    struct Case {
        const char* what;
        const char* exe;
        const char* ico;  // null: the version call
        int number;
    };
    // The last number does not fit the 16 bits of a resource number, whose largest value is 65535.
    const Case cases[] = {
        {"missing exe, version", "none.exe", nullptr, 101},
        {"not a PE, version", "text.exe", nullptr, 101},
        {"missing exe, icon", "none.exe", "good.ico", 101},
        {"not a PE, icon", "text.exe", "good.ico", 101},
        {"missing icon", "stub.exe", "none.ico", 101},
        {"malformed icon", "stub.exe", "bad.ico", 101},
        {"icon number out of range", "stub.exe", "good.ico", 70000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        char error[1024] = "";
        int rc = c.ico ? ReplaceExeIcon(kFolder, t.winPath(c.exe), t.winPath(c.ico), c.number, error, sizeof error)
                       : ReplaceExeVersionResources(kFolder, t.winPath(c.exe), &info, error, sizeof error);
        EXPECT_NE(rc, 0);
        EXPECT_GT(std::strlen(error), 0u);
        // A small buffer gets the start of the text, zero-terminated.
        char small[8];
        // Filled with 'x', so that the zero at the end must come from the call. Of the 8 bytes, 7
        // are left for text.
        std::memset(small, 'x', sizeof small);
        rc = c.ico ? ReplaceExeIcon(kFolder, t.winPath(c.exe), t.winPath(c.ico), c.number, small, sizeof small)
                   : ReplaceExeVersionResources(kFolder, t.winPath(c.exe), &info, small, sizeof small);
        EXPECT_NE(rc, 0);
        EXPECT_EQ(small[7], '\0');
        EXPECT_EQ(std::string(small), std::string(error).substr(0, 7));
    }
    // Three of the cases work on stub.exe with a faulty icon or number, so its bytes must be the
    // same after all of them. A missing target must not be created either.
    EXPECT_EQ(ReadHostFile(t.hostPath("stub.exe")), launcher);
    EXPECT_FALSE(qvtest::HostExists(t.hostPath("none.exe")));
}
