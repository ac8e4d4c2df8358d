/*
 * Checks what CSetupFileData::SetFromFile takes from a built PE file on disk, and that its
 * extension list decides whether the version resource is read, while path, size and date come out
 * the same either way.
 */
#include "project/SetupFileData.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string PeFixture(const std::string& name) {
#ifdef QV_PE_FIXTURES
    return std::string(QV_PE_FIXTURES) + "/" + name;
#else
    (void)name;
    return {};
#endif
}

} // namespace

TEST(SetupFileDataFromFile, VersionOnlyForListedExtensions) {
    const std::string fixture = PeFixture("app64.exe");
    if (fixture.empty() || !qvtest::HostExists(fixture)) GTEST_SKIP() << "PE fixture app64.exe was not built";
    qvtest::TempDir tmp;
    const std::string bytes = qvtest::ReadHostFile(fixture);
    ASSERT_TRUE(qvtest::WriteHostFile(tmp.hostPath("bin/App.EXE"), bytes));

    const std::vector<std::string> listed{"dll", "EXE"};
    const std::vector<std::string> other{"dll", "ocx"};
    const std::vector<std::string> none;
    struct Case {
        const char* what;
        const std::vector<std::string>* extensions;
        bool versioned;
    };
    // A null pointer and an empty list are opposites here: no list means every extension gets its
    // version read, an empty one means none does.
    for (const Case& c : {Case{"no list", nullptr, true}, Case{"listed", &listed, true},
                          Case{"not listed", &other, false}, Case{"empty list", &none, false}}) {
        SCOPED_TRACE(c.what);
        CSetupFileData e;
        // A non-zero start value, so that the zero expected below shows SetFromFile cleared the
        // field.
        e.FileDateMS = 3;
        ASSERT_EQ(e.SetFromFile(tmp.winPath("bin\\App.EXE"), tmp.win(), c.extensions), 1);
        EXPECT_EQ(e.Ext, "exe");
        EXPECT_EQ(e.Dest, "%AppFolder%\\bin");
        EXPECT_EQ(e.Size, bytes.size());
        EXPECT_EQ(e.UseTrueVer, c.versioned ? 1 : 0);
        // Each half packs two numbers of 16 bits: 0x00020000 and 0x000F012C make file version
        // 2.0.15.300.
        EXPECT_EQ(e.FileVerMS, c.versioned ? 0x00020000u : 0u);
        EXPECT_EQ(e.FileVerLS, c.versioned ? 0x000F012Cu : 0u);
        EXPECT_EQ(e.ProdVerMS, c.versioned ? 0x00030001u : 0u);
        EXPECT_EQ(e.ProdVerLS, c.versioned ? 0x00000007u : 0u);
        // The file date is not taken from the resource.
        EXPECT_EQ(e.FileDateMS, 0u);
        EXPECT_EQ(e.FileDateLS, 0u);
    }
}
