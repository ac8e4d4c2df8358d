/*
 * Checks the mapped file view and the file name list against real files and hand-made paths. A
 * view opens and maps in its constructor, and the status tells how far it got. The list keeps a
 * path and its last part per node and is walked from the newest node to the oldest.
 */
#include "platform/FileNameList.h"
#include "platform/MappedFileView.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <sys/stat.h>
#include <vector>

using qvtest::TempDir;

TEST(MappedFileView, StatusByKindOfFile) {
    TempDir t;
    qvtest::WriteHostFile(t.hostPath("data.bin"), std::string("MZ\0\x01payload", 10));
    qvtest::WriteHostFile(t.hostPath("empty.bin"), "");
    mkdir(t.hostPath("folder").c_str(), 0755);
    mkfifo(t.hostPath("pipe").c_str(), 0644);
    struct {
        const char* name;
        int32_t status;
    } cases[] = {
        {"data.bin", CMappedFileView::kReady},   {"DATA.BIN", CMappedFileView::kReady},
        {"missing.bin", CMappedFileView::kNotOpened}, {"empty.bin", CMappedFileView::kMappingFailed},
        {"folder", CMappedFileView::kNotOpened},  {"pipe", CMappedFileView::kNotOpened},
    };
    // The pipe has no writer, so a plain blocking open for reading would hang the test here; it
    // has to be refused instead. The empty file does open but has nothing to map, hence its own
    // status.
    for (const auto& c : cases) {
        CMappedFileView view(t.winPath(c.name));
        EXPECT_EQ(view.GetStatus(), c.status) << c.name;
        EXPECT_EQ(view.GetView() != nullptr, c.status == CMappedFileView::kReady) << c.name;
    }
    CMappedFileView view(t.winPath("data.bin"));
    ASSERT_EQ(view.GetSize(), 10u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view.GetView()), view.GetSize()), std::string("MZ\0\x01payload", 10));
    CMappedFileView unmapped("Q:\\not\\mapped.bin");
    EXPECT_EQ(unmapped.GetStatus(), CMappedFileView::kNotOpened);
}

TEST(FileNameList, NamePartsAndReverseOrder) {
    CFileNameList list;
    EXPECT_EQ(list.GetNext(nullptr), nullptr);
    CFileNameList::Node* a = list.AddHead("C:\\dir\\a.txt");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "a.txt");
    EXPECT_STREQ(a->path, "C:\\dir\\a.txt");
    CFileNameList::Node* b = list.AddHead("a.txt");
    EXPECT_STREQ(b->name, "a.txt");
    EXPECT_STREQ(b->path, "a.txt");
    list.AddHead("C:\\trailing\\");
    std::vector<std::string> names;
    // GetNext(nullptr) yields the head, so the same call both starts and continues the walk.
    for (auto* n = list.GetNext(nullptr); n; n = list.GetNext(n)) names.push_back(n->path);
    EXPECT_EQ(names, (std::vector<std::string>{"C:\\trailing\\", "a.txt", "C:\\dir\\a.txt"}));
    EXPECT_STREQ(list.GetNext(nullptr)->name, "");
}

TEST(FileNameList, LongPathsAreCutWithoutSplittingCharacters) {
    CFileNameList list;
    std::string longName(258, 'x');
    longName += "\xC3\xA9\xC3\xA9";  // the cut at 259 bytes falls inside the first é
    auto* n = list.AddHead(("C:\\" + longName).c_str());
    // 258 x and the first byte of é would make 259, so the whole é is dropped. The path loses only
    // x characters: 3 for the prefix plus 256 make 259.
    EXPECT_EQ(std::string(n->name), std::string(258, 'x'));
    EXPECT_EQ(std::strlen(n->path), 259u);
    auto* m = list.AddHead(std::string(400, 'y').c_str());
    EXPECT_EQ(std::string(m->name), std::string(259, 'y'));
}
