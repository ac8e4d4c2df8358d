// Screens loaded from damaged archives (undo snapshots, object copies) fail
// cleanly. The inputs are files of the fuzz corpus: one selector byte, then
// the archive.
#include "screens/KLNScreenBase.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string Corpus(const std::string& name) {
    return qvtest::ReadHostFile(std::string(QV_FIXTURES) + "/../fuzz/corpus/archive/" + name).substr(1);
}

} // namespace

// While a screen loads, its type drops the events it does not have; a later
// reference to one of them must fail the load, not reach the freed event.
TEST(DamagedScreenArchive, ReferenceToAnEventDroppedWhileLoading) {
    {
        const std::string bytes = Corpus("screen-archive-event-backref.bin");
        ASSERT_FALSE(bytes.empty());
        std::vector<std::unique_ptr<CKLNScreenBase>> screens;
        CMemFile f(bytes);
        CArchive ar(f, CArchive::load);
        ar.ObjectList(screens);
        EXPECT_FALSE(ar.Close());
        EXPECT_EQ(ar.GetError(), ArchiveError::BadIndex) << ar.GetErrorText();
        EXPECT_NE(ar.GetErrorText().find("deleted while loading"), std::string::npos) << ar.GetErrorText();
    }
    {
        const std::string bytes = Corpus("custom-screen-archive-event-backref.bin");
        ASSERT_GE(bytes.size(), 8u);
        auto screen = CreateScreenByType(kScreenCustom);
        ASSERT_TRUE(screen);
        CMemFile f(bytes);
        CArchive ar(f, CArchive::load);
        EXPECT_FALSE(ar.SerializeObject(*screen));
        EXPECT_FALSE(ar.Close());
        EXPECT_EQ(ar.GetError(), ArchiveError::BadIndex) << ar.GetErrorText();
        EXPECT_NE(ar.GetErrorText().find("deleted while loading"), std::string::npos) << ar.GetErrorText();
    }
}
