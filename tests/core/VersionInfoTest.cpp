/*
 * Checks what version queries answer for Windows programs, and the form of fresh GUID strings. The
 * version tests read prebuilt fixture programs, or take the 32-bit one, swap its version resource
 * with the resource editor, save it to a temporary folder and query that copy. Tests that need a
 * fixture are skipped where it was not built. The file version comes from the fixed part of the
 * resource; the product version and the private build are looked up through the first entry of its
 * language table.
 */
#include "core/FileVersionInfo.h"
#include "core/GuidString.h"
#include "platform/PeResourceEditor.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"
#include "tools/pefixtures/PeTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

using namespace qv::platform;
using qvtest::PeFixture;
using qvtest::TempDir;

namespace {

// GTEST_SKIP returns from the function it stands in, so this has to be used in the test body
// itself; in a helper only the helper would end.
#define REQUIRE_FIXTURE(name)                                                   \
    do {                                                                        \
        if (!qvtest::HostExists(PeFixture(name)))                               \
            GTEST_SKIP() << "PE fixture " << (name) << " was not built";        \
    } while (0)

struct Versions {
    std::string file, product, privateBuild;
};

// Asks one object for all three values, so a query must not disturb the ones after it.
Versions Read(const std::string& winPath) {
    CFileVersionInfo v;
    return {v.GetFileVersion(winPath), v.GetProductVersion(winPath), v.GetPrivateBuild(winPath)};
}

// A copy of the 32-bit fixture with the given version resource.
std::string StubWithVersion(const TempDir& t, const PeVersionInfo& vi) {
    // The callers make sure first that the fixture exists. The copy has the same name each time,
    // so a later call in one folder replaces the earlier file, and the result has to be read
    // before that.
    PeResourceEditor ed;
    EXPECT_TRUE(ed.Load(HostToWinPath(PeFixture("app32.exe"))));
    EXPECT_TRUE(ed.ReplaceVersionInfo(vi));
    EXPECT_TRUE(ed.Save(t.winPath("v.exe"))) << ed.ErrorText();
    return t.winPath("v.exe");
}

// Each number holds two parts of a version, the higher one in its upper 16 bits: 0x000F012C is 15
// and 300. Languages and strings are left to the caller.
PeVersionInfo FixedOnly(uint32_t fileMS, uint32_t fileLS, uint32_t prodMS, uint32_t prodLS) {
    PeVersionInfo vi;
    vi.fixed.fileVersionMS = fileMS;
    vi.fixed.fileVersionLS = fileLS;
    vi.fixed.productVersionMS = prodMS;
    vi.fixed.productVersionLS = prodLS;
    return vi;
}

} // namespace

TEST(FileVersionInfo, ReadsFixtureVersions) {
    REQUIRE_FIXTURE("app64.exe");
    REQUIRE_FIXTURE("app32.exe");
    // The fixed part wins over the FileVersion string (9.9.9.9).
    Versions v64 = Read(HostToWinPath(PeFixture("app64.exe")));
    EXPECT_EQ(v64.file, "2.0.15.300");
    EXPECT_EQ(v64.product, "3.1-beta");
    EXPECT_EQ(v64.privateBuild, "pb-7");
    // No ProductVersion string: the fixed product version.
    Versions v32 = Read(HostToWinPath(PeFixture("app32.exe")));
    EXPECT_EQ(v32.file, "1.0.0.1");
    EXPECT_EQ(v32.product, "4.5.6.7");
    EXPECT_EQ(v32.privateBuild, "");
}

TEST(FileVersionInfo, LanguageTableRules) {
    REQUIRE_FIXTURE("app32.exe");
    TempDir t;
    {
        SCOPED_TRACE("no language table: no product version even with a fixed part");
        PeVersionInfo vi = FixedOnly(0x00020000, 0x000F012C, 0x00090008, 0x00070006);
        vi.SetString("040904b0", "ProductVersion", "unused");
        Versions v = Read(StubWithVersion(t, vi));
        EXPECT_EQ(v.file, "2.0.15.300");
        EXPECT_EQ(v.product, "");
        EXPECT_EQ(v.privateBuild, "");
    }
    {
        SCOPED_TRACE("only the first language counts");
        PeVersionInfo vi = FixedOnly(0, 0, 0x00010002, 0x00030004);
        // The first pair makes the key "040704e4", so the values under "040904b0" are not looked
        // at, not even for the private build that only they have.
        vi.translations = {{0x0407, 0x04E4}, {0x0409, 0x04B0}};
        vi.SetString("040704e4", "ProductVersion", "de-1");
        vi.SetString("040904b0", "ProductVersion", "en-1");
        vi.SetString("040904b0", "PrivateBuild", "en-only");
        Versions v = Read(StubWithVersion(t, vi));
        EXPECT_EQ(v.product, "de-1");
        EXPECT_EQ(v.privateBuild, "");
    }
    {
        SCOPED_TRACE("first language without the string: fixed product version");
        PeVersionInfo vi = FixedOnly(0, 0, 0x00010002, 0x00030004);
        vi.translations = {{0x0407, 0x04E4}, {0x0409, 0x04B0}};
        vi.SetString("040904b0", "ProductVersion", "en-1");
        vi.SetString("040704e4", "ProductVersion", "");
        Versions v = Read(StubWithVersion(t, vi));
        EXPECT_EQ(v.product, "1.2.3.4");
    }
    {
        SCOPED_TRACE("the table key is the language and code page in lower-case hex");
        // The largest part, 0xFFFF, has to print as 65535 and not as a negative number.
        PeVersionInfo vi = FixedOnly(0xFFFF0000, 0x0001FFFF, 0, 0);
        vi.translations = {{0x0409, 0x04B0}};
        // Stored with a capital B but looked up as "040904b0": the keys compare without case.
        vi.SetString("040904B0", "PrivateBuild", "found");
        Versions v = Read(StubWithVersion(t, vi));
        EXPECT_EQ(v.file, "65535.0.1.65535");
        EXPECT_EQ(v.privateBuild, "found");
    }
}

// A missing file, a text, an empty file, a folder, a path on an unmapped drive and programs
// without a usable resource all give empty strings and no error.
TEST(FileVersionInfo, FilesWithoutVersionAnswerEmpty) {
    TempDir t;
    qvtest::WriteHostFile(t.hostPath("text.exe"), "not a program");
    qvtest::WriteHostFile(t.hostPath("empty.exe"), "");
    std::vector<std::string> paths = {t.winPath("missing.exe"), t.winPath("text.exe"), t.winPath("empty.exe"), t.win(),
                                      "Q:\\unmapped\\x.exe"};
    // The fixtures add to the list where they were built; without them the test still runs with
    // the other paths.
    if (qvtest::HostExists(PeFixture("app32bare.exe"))) paths.push_back(HostToWinPath(PeFixture("app32bare.exe")));
    if (qvtest::HostExists(PeFixture("app32.exe"))) {
        // A version resource that is not a VS_VERSIONINFO block.
        PeResourceEditor ed;
        ASSERT_TRUE(ed.Load(HostToWinPath(PeFixture("app32.exe"))));
        // The first word gives a length of 16, but only eight bytes follow, and the key is "X"
        // where "VS_VERSION_INFO" belongs.
        ed.SetResource(kRtVersion, 1, 1033, std::string("\x10\x00\x00\x00\x00\x00X\x00", 8));
        ASSERT_TRUE(ed.Save(t.winPath("broken.exe")));
        paths.push_back(t.winPath("broken.exe"));
    }
    for (const auto& p : paths) {
        Versions v = Read(p);
        EXPECT_EQ(v.file, "") << p;
        EXPECT_EQ(v.product, "") << p;
        EXPECT_EQ(v.privateBuild, "") << p;
    }
}

// 32 hex digits and four hyphens make 36 characters. The set keeps equal strings once, so its size
// of 4 shows that the four differ.
TEST(GuidString, FreshUpperCaseGuids) {
    CGuidString g;
    std::set<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        std::string s = g.Create();
        ASSERT_EQ(s.size(), 36u);
        for (size_t k = 0; k < s.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23) {
                EXPECT_EQ(s[k], '-') << s;
            } else {
                // The cast matters: the character functions are undefined for negative values,
                // which a plain char can have.
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(s[k])) && !std::islower(static_cast<unsigned char>(s[k])))
                    << s;
            }
        }
        seen.insert(s);
    }
    EXPECT_EQ(seen.size(), 4u);
}
