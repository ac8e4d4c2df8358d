/*
 * Takes the XML index of cached diffs through its life: open a folder, select a target, select a
 * source under it, read or change that entry, save. Open sees to the folder and the file, while
 * the document is loaded at the first selection. The getters and setters work on the selected
 * pair, so leaving either key or choosing another target makes them fail until a source is
 * selected again. The tests compare the file's text as well as returned values, because a later
 * cache object has to find its entries in it.
 */
#include "core/Md5Hasher.h"
#include "diff/XmlDiffCache.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <regex>

using qvtest::ReadHostFile;
using qvtest::TempDir;
using qvtest::WriteHostFile;

namespace {

// GoogleTest builds a new fixture for each test, so each starts with its own temporary folder.
// Folder and FileHost give paths in two styles: the cache takes Windows paths, the file helpers
// host paths.
class XmlDiffCacheTest : public ::testing::Test {
protected:
    std::string Folder() const { return td.winPath("cache"); }
    std::string FileHost() const { return td.hostPath("cache/_pc.xml"); }
    // The value of the root's Created attribute in the file.
    std::string Created() const {
        // The match keeps iterators into text, so the content must stay in a named string until
        // str() has copied the digits. Without a match the result is empty, and std::stoll would
        // throw on it.
        std::smatch m;
        std::string text = ReadHostFile(FileHost());
        return std::regex_search(text, m, std::regex("Created=\"([0-9]+)\"")) ? m[1].str() : std::string();
    }
    // An opened cache with target and source selected.
    void OpenAt(CXmlDiffCache& c, const std::string& target, const std::string& source) {
        // An ASSERT macro returns only from the function it stands in. A failure here ends OpenAt,
        // and the calling test goes on.
        ASSERT_TRUE(c.Open(Folder()));
        ASSERT_TRUE(c.SelectTarget(target));
        ASSERT_TRUE(c.SelectSource(source));
    }

    TempDir td;
};

TEST_F(XmlDiffCacheTest, OpenCreatesFolderAndFileWithRootOnly) {
    CXmlDiffCache c;
    const int64_t before = std::time(nullptr);
    // The trailing backslash must not be doubled in the file path.
    ASSERT_TRUE(c.Open(Folder() + "\\"));
    EXPECT_EQ(c.GetFilePath(), Folder() + "\\_pc.xml");
    // Created() is read from the same file, so this line checks the layout only. The value is
    // checked below, between two readings of the clock.
    EXPECT_EQ(ReadHostFile(FileHost()), "<PatchCache Created=\"" + Created() + "\"/>\r\n");
    int64_t created = std::stoll(Created());
    EXPECT_GE(created, before);
    EXPECT_LE(created, std::time(nullptr));
    // Open only checks the file; the document loads at the first selection.
    EXPECT_FALSE(c.IsLoaded());
    // Without a loaded document there is nothing to write, so Save reports failure.
    EXPECT_FALSE(c.Save());
}

TEST_F(XmlDiffCacheTest, EntriesAreCreatedSavedAndFoundAgain) {
    {
        CXmlDiffCache c;
        OpenAt(c, "t1", "s1");
        EXPECT_TRUE(c.SetDiffFile("Z:\\cache\\a&b.dif", false, false));
        EXPECT_TRUE(c.SetLastUsed(1700000000));
        EXPECT_TRUE(c.SetMD5("abc"));
        EXPECT_TRUE(c.LeaveSource());
        ASSERT_TRUE(c.SelectSource("s12"));  // a longer key is another element
        EXPECT_TRUE(c.SetDiffFile("Z:\\cache\\two.dif", false, false));
        EXPECT_TRUE(c.LeaveTarget());
        ASSERT_TRUE(c.SelectTarget("t2"));
        EXPECT_TRUE(c.LeaveTarget());
        ASSERT_TRUE(c.Save());
    }
    // Keys are stored as element names with an M in front, which lets a key begin with a digit
    // although an XML name may not. The & of the path is escaped, values that were not set have no
    // element, and t2, selected without a source, stays as an empty element.
    const std::string expected = "<PatchCache Created=\"" + Created() +
                                 "\">\r\n"
                                 "<Mt1>\r\n"
                                 "<Ms1>\r\n"
                                 "<DiffFile>Z:\\cache\\a&amp;b.dif</DiffFile>\r\n"
                                 "<LastUsedDate>1700000000</LastUsedDate>\r\n"
                                 "<MD5Hash>abc</MD5Hash>\r\n"
                                 "</Ms1>\r\n"
                                 "<Ms12>\r\n"
                                 "<DiffFile>Z:\\cache\\two.dif</DiffFile>\r\n"
                                 "</Ms12>\r\n"
                                 "</Mt1>\r\n"
                                 "<Mt2/>\r\n"
                                 "</PatchCache>\r\n";
    EXPECT_EQ(ReadHostFile(FileHost()), expected);

    CXmlDiffCache d;
    OpenAt(d, "t1", "s1");
    std::string path, md5;
    int64_t used = 0;
    EXPECT_TRUE(d.GetDiffFile(path, false));
    EXPECT_EQ(path, "Z:\\cache\\a&b.dif");
    EXPECT_TRUE(d.GetLastUsed(used));
    EXPECT_EQ(used, 1700000000);
    EXPECT_TRUE(d.GetMD5(md5));
    EXPECT_EQ(md5, "abc");
    ASSERT_TRUE(d.SelectSource("s12"));  // without LeaveSource: still under t1
    EXPECT_TRUE(d.GetDiffFile(path, false));
    EXPECT_EQ(path, "Z:\\cache\\two.dif");
    // The digest of s1 must not show through after the move to s12.
    EXPECT_FALSE(d.GetMD5(md5));
    // Selecting what exists adds nothing.
    ASSERT_TRUE(d.SelectTarget("t2"));
    ASSERT_TRUE(d.Save());
    // The expected text holds the creation time of the first save, so this also shows that saving
    // again keeps it.
    EXPECT_EQ(ReadHostFile(FileHost()), expected);
}

TEST_F(XmlDiffCacheTest, SetDiffFileWithTouchAndDigest) {
    WriteHostFile(td.hostPath("d.dif"), "diff bytes");
    CXmlDiffCache c;
    OpenAt(c, "t", "s");
    const int64_t before = std::time(nullptr);
    // The second argument stamps the time of last use, the third reads the file and stores its
    // MD5.
    EXPECT_TRUE(c.SetDiffFile(td.winPath("d.dif"), true, true));
    std::string md5;
    int64_t used = 0;
    EXPECT_TRUE(c.GetMD5(md5));
    CMd5Hasher hasher;
    EXPECT_EQ(md5, hasher.HashString("diff bytes"));
    EXPECT_TRUE(c.GetLastUsed(used));
    EXPECT_GE(used, before);

    // A file that cannot be read: the step fails and no stale digest stays.
    EXPECT_FALSE(c.SetDiffFile(td.winPath("missing.dif"), false, true));
    EXPECT_FALSE(c.GetMD5(md5));
    std::string path;
    // The failed call still changed the entry: the new path is stored and the old digest is gone,
    // so the digest of one file is not left beside the path of another.
    EXPECT_TRUE(c.GetDiffFile(path, false));
    EXPECT_EQ(path, td.winPath("missing.dif"));
}

TEST_F(XmlDiffCacheTest, GetDiffFileWithTouchCreatesLastUsed) {
    CXmlDiffCache c;
    OpenAt(c, "t", "s");
    // The outputs start with other values to show that a failed read resets them to empty and 0.
    std::string path = "old";
    int64_t used = 99;
    EXPECT_FALSE(c.GetDiffFile(path, true));  // nothing stored yet
    EXPECT_EQ(path, "");
    // The failed read above asked for a touch, but with no path stored it creates no date either.
    EXPECT_FALSE(c.GetLastUsed(used));
    EXPECT_EQ(used, 0);

    EXPECT_TRUE(c.SetDiffFile("Z:\\x.dif", false, false));
    EXPECT_FALSE(c.GetLastUsed(used));
    const int64_t before = std::time(nullptr);
    // The entry was stored without a date; reading its path with the touch flag adds one.
    EXPECT_TRUE(c.GetDiffFile(path, true));
    EXPECT_TRUE(c.GetLastUsed(used));
    EXPECT_GE(used, before);

    // An empty stored path counts as none.
    EXPECT_TRUE(c.SetDiffFile("", false, false));
    EXPECT_FALSE(c.GetDiffFile(path, false));
}

TEST_F(XmlDiffCacheTest, OperationsNeedTheirSelections) {
    CXmlDiffCache c;
    std::string text;
    int64_t used = 0;
    EXPECT_FALSE(c.SelectTarget("t"));  // never opened
    ASSERT_TRUE(c.Open(Folder()));
    EXPECT_FALSE(c.SelectSource("s"));  // no target yet
    EXPECT_FALSE(c.SetMD5("x"));
    ASSERT_TRUE(c.SelectTarget("t"));
    EXPECT_FALSE(c.SetDiffFile("Z:\\a.dif", false, false));  // no source yet
    EXPECT_FALSE(c.SetLastUsed(1));
    ASSERT_TRUE(c.SelectSource("s"));
    EXPECT_TRUE(c.SetMD5("x"));
    EXPECT_TRUE(c.LeaveSource());
    EXPECT_FALSE(c.IsSourceSelected());
    EXPECT_FALSE(c.GetMD5(text));
    EXPECT_TRUE(c.LeaveSource());  // nothing to leave: still true
    ASSERT_TRUE(c.SelectSource("s"));
    // A new target ends the source selection.
    ASSERT_TRUE(c.SelectTarget("u"));
    EXPECT_FALSE(c.IsSourceSelected());
    EXPECT_FALSE(c.GetMD5(text));
    EXPECT_TRUE(c.LeaveTarget());
    EXPECT_FALSE(c.IsTargetSelected());
    EXPECT_FALSE(c.SelectSource("s"));
    EXPECT_TRUE(c.LeaveTarget());
    EXPECT_FALSE(c.GetLastUsed(used));
    // Save needs a loaded document but no selection, unlike the getters and setters.
    EXPECT_TRUE(c.Save());
}

TEST_F(XmlDiffCacheTest, KeysThatCannotFormElementNamesAreRefused) {
    CXmlDiffCache c;
    ASSERT_TRUE(c.Open(Folder()));
    // A key becomes part of an element name, where escaping as used for path values is not
    // possible. Spaces, slashes, markup characters and bytes beyond ASCII are therefore refused.
    for (const char* key : {"a b", "x/y", "*", "a<b", "q\"", "k>", "a&b", "\xC3\xA9"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(c.SelectTarget(key));
        EXPECT_FALSE(c.IsTargetSelected());
    }
    ASSERT_TRUE(c.SelectTarget("0123456789abcdef-_."));
    EXPECT_FALSE(c.SelectSource("bad key"));
    // The refused source left the target selected, so a valid key works at once.
    EXPECT_TRUE(c.SelectSource("0"));
    ASSERT_TRUE(c.Save());
    CXmlDocument doc;
    // Loading the file with a separate document object shows that the accepted keys gave
    // well-formed XML.
    EXPECT_TRUE(doc.LoadFile(Folder() + "\\_pc.xml"));
}

TEST_F(XmlDiffCacheTest, FilesThatAreNoCache) {
    CXmlDiffCache c;
    WriteHostFile(FileHost(), "not xml");
    EXPECT_FALSE(c.Open(Folder()));
    EXPECT_EQ(c.GetFilePath(), "");

    // Well-formed XML with another root passes Open and is refused only on loading, so a
    // successful Open does not yet mean a usable cache.
    WriteHostFile(FileHost(), "<Other/>");
    ASSERT_TRUE(c.Open(Folder()));
    EXPECT_FALSE(c.LoadDocument());
    EXPECT_FALSE(c.SelectTarget("t"));

    WriteHostFile(td.hostPath("file"), "x");
    CXmlDiffCache d;
    EXPECT_FALSE(d.Open(td.winPath("file")));  // the folder is a file
}

TEST_F(XmlDiffCacheTest, ListDiffFilesAndClear) {
    WriteHostFile(td.hostPath("cache/diff_000001.dif"), "a");
    WriteHostFile(td.hostPath("cache/other.txt"), "b");
    CXmlDiffCache c;
    ASSERT_TRUE(c.Open(Folder()));
    ASSERT_TRUE(c.SelectTarget("t"));
    std::vector<std::string> list;
    c.ListDiffFiles(&list);
    // The list holds full Windows paths and leaves out both other.txt and the index file in the
    // same folder.
    EXPECT_EQ(list, (std::vector<std::string>{Folder() + "\\diff_000001.dif"}));
    // Clear puts the object back to its unopened state, dropping document, selections and paths,
    // so the Save at the end has to fail.
    c.Clear();
    EXPECT_FALSE(c.IsLoaded());
    EXPECT_FALSE(c.IsTargetSelected());
    EXPECT_EQ(c.GetFolder(), "");
    EXPECT_EQ(c.GetFilePath(), "");
    EXPECT_EQ(c.GetTargetKey(), "");
    EXPECT_EQ(c.GetDocument().GetDocument(), "");
    EXPECT_FALSE(c.Save());
}

} // namespace
