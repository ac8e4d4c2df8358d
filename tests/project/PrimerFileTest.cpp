/*
 * Checks how primer files are stored, once as an archive's binary form and once as XML. Lists are
 * built in memory, written, compared with literal bytes or text, and read back into a list that
 * may already hold entries. The binary form doubles as a way to compare two lists, since equal
 * lists give equal bytes. Further tests feed truncated bytes and reordered or incomplete XML to
 * the readers.
 */
#include "project/PrimerFile.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/XmlDocument.h"
#include "TestContext.h"

#include <gtest/gtest.h>

namespace {

// Assigning BuildConfigs replaces the "All" that a new object starts with, so an empty set here
// really means no configuration.
std::unique_ptr<CPrimerFile> Primer(const std::string& path, uint32_t del, ConfigNameSet configs) {
    auto p = std::make_unique<CPrimerFile>();
    p->SourcePath = path;
    p->DeleteOnExit = del;
    p->BuildConfigs = std::move(configs);
    return p;
}

// The list is taken by non-const reference because ObjectList() serves both directions and fills
// the list when the archive loads.
std::string StoreList(CPrimerFileList& list) {
    CMemFile f;
    CArchive ar(f, CArchive::store);
    ar.ObjectList(list);
    // Close() is where a failed archive shows, so it is checked before the bytes are used.
    EXPECT_TRUE(ar.Close());
    return f.GetData();
}

// Reads the document's root element's primer files.
bool ReadFromText(const std::string& xml, CPrimerFileList& list) {
    CXmlDocument doc;
    EXPECT_TRUE(doc.SetDocument(xml));
    // Makes the root the current element; XmlReadPrimerFiles() looks for the list directly below
    // that.
    EXPECT_TRUE(doc.FindElement(nullptr));
    return XmlReadPrimerFiles(doc, &list);
}

TEST(PrimerFileTest, NewFileBelongsToAllAndIsDeletedOnExit) {
    CPrimerFile p;
    EXPECT_EQ(p.SourcePath, "");
    EXPECT_EQ(p.DeleteOnExit, 1u);
    EXPECT_EQ(p.BuildConfigs, ConfigNameSet{"All"});
}

TEST(PrimerFileTest, BinaryFormGoldenBytes) {
    CPrimerFileList list;
    list.push_back(Primer("%SrcFolder%\\a.dll", 1, {"All"}));
    list.push_back(Primer("C:\\b.txt", 7, {"Beta", "Trial"}));
    ArchiveBytes e;
    // After the object count, each object holds a 1, the path, DeleteOnExit, the number of
    // configurations and their names.
    e.W(2).NewClass("CPrimerFile").D(1).T("%SrcFolder%\\a.dll").D(1).W(1).T("All");
    // 0x8001 stands where NewClass() stood for the first object, so the class name is written only
    // once.
    e.W(0x8001).D(1).T("C:\\b.txt").D(7).W(2).T("Beta").T("Trial");
    EXPECT_EQ(StoreList(list), e.str());

    CMemFile f(e.str());
    CArchive ar(f, CArchive::load);
    CPrimerFileList back;
    ar.ObjectList(back);
    ASSERT_TRUE(ar.Close());
    ASSERT_EQ(back.size(), 2u);
    // DeleteOnExit is kept as a number: 7 comes back as 7 and is not reduced to 1.
    EXPECT_EQ(back[1]->DeleteOnExit, 7u);
    // A new object starts with "All"; loading replaces the set, not extends it.
    EXPECT_EQ(back[1]->BuildConfigs, (ConfigNameSet{"Beta", "Trial"}));
    EXPECT_EQ(StoreList(back), e.str());
}

TEST(PrimerFileTest, TruncatedBinaryFormFailsCleanly) {
    CPrimerFileList list;
    list.push_back(Primer("C:\\b.txt", 0, {"Beta"}));
    const std::string bytes = StoreList(list);
    // Tries each proper prefix, from no bytes at all to one byte short. ObjectList() returns
    // normally, and the failure is reported by Close().
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        CMemFile f(bytes.substr(0, cut));
        CArchive ar(f, CArchive::load);
        CPrimerFileList back;
        ar.ObjectList(back);
        EXPECT_FALSE(ar.Close()) << cut;
    }
}

TEST(PrimerFileTest, XmlFormAndRoundTrip) {
    CPrimerFileList list;
    list.push_back(Primer("C:\\a & b.dll", 0, {"All"}));
    // An empty path and an empty set, to show that both are still written, as self-closing
    // elements.
    list.push_back(Primer("", 7, {}));
    CXmlDocument doc;
    // The writer adds PrimerFiles below the current element, so there has to be one first.
    ASSERT_TRUE(doc.AddElement("ProjectData"));
    ASSERT_TRUE(XmlWritePrimerFiles(doc, &list));
    EXPECT_EQ(doc.GetDocument(),
              "<ProjectData>\r\n<PrimerFiles>\r\n"
              "<PrimerFile>\r\n<SourcePath>C:\\a &amp; b.dll</SourcePath>\r\n<DeleteOnExit>0</DeleteOnExit>\r\n"
              "<BuildConfigs>\r\n<Cfg>All</Cfg>\r\n</BuildConfigs>\r\n</PrimerFile>\r\n"
              "<PrimerFile>\r\n<SourcePath/>\r\n<DeleteOnExit>7</DeleteOnExit>\r\n<BuildConfigs/>\r\n</PrimerFile>\r\n"
              "</PrimerFiles>\r\n</ProjectData>\r\n");

    CPrimerFileList back;
    // This entry must be gone after reading, since the list is replaced.
    back.push_back(Primer("stale", 1, {}));
    ASSERT_TRUE(ReadFromText(doc.GetDocument(), back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->SourcePath, "C:\\a & b.dll");
    EXPECT_EQ(back[0]->BuildConfigs, ConfigNameSet{"All"});
    EXPECT_EQ(back[1]->DeleteOnExit, 7u);
    EXPECT_TRUE(back[1]->BuildConfigs.empty());
    // Compares the two lists field by field through their bytes.
    EXPECT_EQ(StoreList(back), StoreList(list));

    CPrimerFileList empty;
    CXmlDocument d2;
    d2.AddElement("Root");
    ASSERT_TRUE(XmlWritePrimerFiles(d2, &empty));
    EXPECT_EQ(d2.GetDocument(), "<Root>\r\n<PrimerFiles/>\r\n</Root>\r\n");
    // A null list is refused, whereas an empty one succeeds and still leaves its element.
    EXPECT_FALSE(XmlWritePrimerFiles(d2, nullptr));
}

TEST(PrimerFileTest, HostileAndReorderedXml) {
    CPrimerFileList list;
    ASSERT_TRUE(ReadFromText(
        "<Root><Other><PrimerFile><SourcePath>hidden</SourcePath></PrimerFile></Other><PrimerFiles>"
        // reordered, with unknown children and a stray Cfg outside BuildConfigs
        "<PrimerFile><BuildConfigs><Cfg>Beta</Cfg><X>no</X><Cfg>Trial</Cfg></BuildConfigs><Cfg>no</Cfg>"
        "<Extra/><DeleteOnExit>0</DeleteOnExit><SourcePath>C:\\r.txt</SourcePath></PrimerFile>"
        "<NotAPrimer/>"
        "<PrimerFile><SourcePath>C:\\m.txt</SourcePath></PrimerFile>"
        "<PrimerFile><DeleteOnExit>yes</DeleteOnExit><BuildConfigs/></PrimerFile>"
        "<PrimerFile/>"
        "</PrimerFiles></Root>",
        list));
    // Four of the five children count: NotAPrimer is skipped, and "hidden" is not found because
    // its parent is not PrimerFiles.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->SourcePath, "C:\\r.txt");
    EXPECT_EQ(list[0]->DeleteOnExit, 0u);
    EXPECT_EQ(list[0]->BuildConfigs, (ConfigNameSet{"Beta", "Trial"}));
    // Without BuildConfigs, or with an empty one: no configuration.
    EXPECT_EQ(list[1]->DeleteOnExit, 1u);
    // A missing DeleteOnExit keeps the new object's 1, but a missing BuildConfigs does not keep
    // its "All".
    EXPECT_TRUE(list[1]->BuildConfigs.empty());
    // "yes" is present but no number, so it reads as 0 instead of the default.
    EXPECT_EQ(list[2]->DeleteOnExit, 0u);
    EXPECT_TRUE(list[2]->BuildConfigs.empty());
    EXPECT_EQ(list[3]->SourcePath, "");
}

TEST(PrimerFileTest, MissingListReadsAsEmpty) {
    CPrimerFileList list;
    list.push_back(Primer("stale", 1, {"All"}));
    // The PrimerFile directly below the root does not count without its PrimerFiles parent. A
    // missing list is still a success, and it empties the target.
    EXPECT_TRUE(ReadFromText("<Root><PrimerFile><SourcePath>x</SourcePath></PrimerFile></Root>", list));
    EXPECT_TRUE(list.empty());
    CXmlDocument doc;
    doc.SetDocument("<Root/>");
    EXPECT_FALSE(XmlReadPrimerFiles(doc, nullptr));
}

} // namespace
