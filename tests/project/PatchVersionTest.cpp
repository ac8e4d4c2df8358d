/*
 * Exercises one version of a patch: its name, base directory and list of file entries. The tests
 * cover default values, the XML form, the exact archive bytes, the replacement of variables in the
 * entries, and searches through the list. Small helpers store and load through an in-memory file,
 * add entries and read from XML text. Variable replacement is run both on one thread and split
 * into ranges on several, and the two must give the same texts.
 */
#include "project/PatchVersion.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/XmlDocument.h"
#include "project/SessionVarManager.h"
#include "TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The archive is closed before the bytes are taken from the file, and a failed close is reported
// with the archive's own error text.
std::string Store(CArchivable& obj) {
    CMemFile f;
    CArchive ar(f, CArchive::store);
    obj.Serialize(ar);
    EXPECT_TRUE(ar.Close()) << ar.GetErrorText();
    return f.GetData();
}

// Returns the result of Close, which is how a failed load becomes visible to the caller.
bool Load(const std::string& bytes, CArchivable& obj) {
    CMemFile f(bytes);
    CArchive ar(f, CArchive::load);
    obj.Serialize(ar);
    return ar.Close();
}

// The list owns the entry. The pointer returned stays good while more entries are added, because
// growth moves the owning pointers and not the objects. It ends with the entry, for example on
// Clear.
CSetupFileData* Add(CPatchVersion& v, const std::string& name, const std::string& full = {}) {
    auto f = std::make_unique<CSetupFileData>();
    f->FileName = name;
    f->FullName = full;
    v.Files.push_back(std::move(f));
    return v.Files.back().get();
}

// ReadXml looks for the version below the current element, so the position has to be on the root
// first.
int ReadText(const std::string& xml, CPatchVersion& v) {
    CXmlDocument doc;
    EXPECT_TRUE(doc.SetDocument(xml));
    doc.FindElement();
    return v.ReadXml(doc);
}

std::vector<std::string> Names(const CPatchVersion& v) {
    std::vector<std::string> n;
    for (const auto& f : v.Files) n.push_back(f->FileName);
    return n;
}

} // namespace

// A new version and a Reset one have the default name and are enabled for building. Clear empties
// the name, the directory and the list.
TEST(PatchVersion, ResetAndClear) {
    CPatchVersion v;
    EXPECT_EQ(v.VersionName, "New Version");
    EXPECT_TRUE(v.BaseDir.empty());
    EXPECT_EQ(v.BuildEnabled, 1);
    v.BaseDir = "C:\\b";
    v.BuildEnabled = 0;
    Add(v, "a");
    v.Clear();
    EXPECT_TRUE(v.VersionName.empty() && v.BaseDir.empty() && v.Files.empty());
    // Set to 0 again so that the 1 seen below must come from Reset, whatever Clear did with the
    // field.
    v.BuildEnabled = 0;
    v.Reset();
    EXPECT_EQ(v.VersionName, "New Version");
    EXPECT_EQ(v.BuildEnabled, 1);
}

TEST(PatchVersion, XmlRoundTrip) {
    CPatchVersion v;
    v.VersionName = "1.0 & up";
    v.BaseDir = "C:\\src\\1.0";
    Add(v, "a.exe")->Size = 5;
    Add(v, "b.dll");
    CXmlDocument doc;
    doc.SetDocument("<Versions>\r\n</Versions>");
    doc.FindElement();
    ASSERT_EQ(v.WriteXml(doc), 1);
    const std::string text = doc.GetDocument();
    // Compared up to the start of the first FileData. The fields inside an entry aren't spelled
    // out here, so a change to them doesn't break this comparison.
    const std::string head =
        "<Versions>\r\n<PatchVersionData>\r\n<VersionName>1.0 &amp; up</VersionName>\r\n"
        "<BaseDir>C:\\src\\1.0</BaseDir>\r\n<Files>\r\n<FileData>\r\n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("</FileData>\r\n</Files>\r\n</PatchVersionData>\r\n</Versions>"), std::string::npos);

    CPatchVersion w;
    ASSERT_EQ(ReadText(text, w), 1);
    EXPECT_EQ(w.VersionName, "1.0 & up");
    EXPECT_EQ(w.BaseDir, "C:\\src\\1.0");
    EXPECT_EQ(Names(w), (std::vector<std::string>{"a.exe", "b.dll"}));
    // One field of an entry is checked after the round trip, to show that the entries carry more
    // than their names.
    EXPECT_EQ(w.Files[0]->Size, 5u);

    // An empty version writes an empty Files element.
    CXmlDocument d2;
    d2.SetDocument("<r>\r\n</r>");
    d2.FindElement();
    CPatchVersion().WriteXml(d2);
    EXPECT_NE(d2.GetDocument().find("<Files/>"), std::string::npos);
}

TEST(PatchVersion, XmlReadFindsFilesAnywhere) {
    // Files before VersionName and BaseDir, with an unknown element and a
    // non-FileData child among the entries.
    CPatchVersion v;
    // The order of the elements must not matter. Junk between the entries is skipped without
    // ending the list, so both a and b are found.
    ASSERT_EQ(ReadText("<r><PatchVersionData><Files><FileData><FileName>a</FileName></FileData><Junk/>"
                       "<FileData><FileName>b</FileName></FileData></Files><Extra>1</Extra>"
                       "<BaseDir>D</BaseDir><VersionName>V</VersionName></PatchVersionData></r>",
                       v),
              1);
    EXPECT_EQ(v.VersionName, "V");
    EXPECT_EQ(v.BaseDir, "D");
    EXPECT_EQ(Names(v), (std::vector<std::string>{"a", "b"}));

    // Without Files the entries stay; without VersionName the name stays.
    ASSERT_EQ(ReadText("<r><PatchVersionData><BaseDir>E</BaseDir></PatchVersionData></r>", v), 1);
    EXPECT_EQ(v.VersionName, "V");
    EXPECT_EQ(v.BaseDir, "E");
    EXPECT_EQ(v.Files.size(), 2u);

    // An empty Files element empties the list.
    ASSERT_EQ(ReadText("<r><PatchVersionData><Files/></PatchVersionData></r>", v), 1);
    EXPECT_TRUE(v.Files.empty());

    // The return value tells the caller whether a PatchVersionData element was found at all.
    EXPECT_EQ(ReadText("<r><Version/></r>", v), 0);
}

TEST(PatchVersion, ArchiveGoldenBytes) {
    CPatchVersion v;
    v.VersionName = "1.0";
    v.BaseDir = "C:\\b";
    Add(v, "a");
    Add(v, "b");
    const std::string bytes = Store(v);

    // No version word: the name comes first, then the entries, each an
    // object of class CSetupFileData (class index 1, objects 2 and 3).
    CSetupFileData plain;
    plain.FileName = "a";
    // Stored by itself, an entry gives just its field bytes. Inside the list each one is preceded
    // by a class tag, which is added separately below.
    std::string entryA = Store(plain);
    plain.FileName = "b";
    std::string entryB = Store(plain);
    ArchiveBytes head;
    // The name, the directory, the number of entries as a word, and then the class description
    // that comes before the first object of a class.
    head.T("1.0").T("C:\\b").W(2).NewClass("CSetupFileData");
    ArchiveBytes second;
    // The second entry refers back to the class instead of describing it again: 0x8000 marks a
    // class tag and 1 is the class index.
    second.W(0x8001);
    EXPECT_EQ(bytes, head.str() + entryA + second.str() + entryB);

    CPatchVersion w;
    // Loading replaces the list, so the stale entry must not be among the names afterwards.
    Add(w, "stale");
    w.BuildEnabled = 0;
    ASSERT_TRUE(Load(bytes, w));
    EXPECT_EQ(w.VersionName, "1.0");
    EXPECT_EQ(Names(w), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(w.BuildEnabled, 0);  // not in the archive form

    // Data cut off near the start, a little later, or one byte before the end must each be
    // reported as a failed load.
    for (size_t cut : {size_t(1), size_t(6), bytes.size() - 1}) {
        CPatchVersion x;
        EXPECT_FALSE(Load(bytes.substr(0, cut), x)) << cut;
    }
}

TEST(PatchVersion, ExpandVariables) {
    CSessionVarManager vars;
    vars.Set("%Product%", "Widget", 10);
    // This value must not reach the texts. The call sets the variable to the version's own
    // expanded name, and removes it at the end, so a value the caller had under that name is lost.
    vars.Set("#VERSIONTABNAME#", "stale", 0);
    CPatchVersion v;
    v.VersionName = "%Product% 1.0";
    v.BaseDir = "%Product%";
    CSetupFileData* f = Add(v, "x");
    f->Dest = "%AppFolder%\\#VERSIONTABNAME#";
    f->Desc = "#VERSIONTABNAME#";
    // The name is expanded first, to "Widget 1.0", so that entries using it as a variable get the
    // finished text. BaseDir and Desc are left as written, and %AppFolder% stays because no
    // variable of that name is set.
    v.ExpandVariables(vars);
    EXPECT_EQ(v.VersionName, "Widget 1.0");
    EXPECT_EQ(v.BaseDir, "%Product%");
    EXPECT_EQ(f->Dest, "%AppFolder%\\Widget 1.0");
    EXPECT_EQ(f->Desc, "#VERSIONTABNAME#");
    EXPECT_EQ(vars.Find("#VERSIONTABNAME#"), nullptr);
    EXPECT_NE(vars.Find("%Product%"), nullptr);
}

TEST(PatchVersion, ExpandVariablesReachesANameInAnyTextOfAnEntry) {
    // Entries that name a variable in one text only, among entries that
    // name none: each of the seven texts expanded in place, the others as
    // they were.
    using Text = std::string CSetupFileData::*;
    const Text texts[] = {&CSetupFileData::FullName, &CSetupFileData::FileName, &CSetupFileData::Source,
                          &CSetupFileData::Ext,      &CSetupFileData::RTSource, &CSetupFileData::Dest,
                          &CSetupFileData::RTCond};
    CSessionVarManager vars;
    vars.Set("#Root#", "C:\\Out", 10);
    vars.Set("@Deep@", "#Root#\\deep", 10);  // expands into another name
    CPatchVersion v;
    v.VersionName = "2.0";
    // Three names in seven texts, with a plain entry before each named one, make 42 entries.
    for (const char* name : {"#Root#", "@Deep@", "#VERSIONTABNAME#"}) {
        for (Text text : texts) {
            Add(v, "plain.txt", "C:\\Src\\plain.txt")->Dest = "%AppFolder%";
            CSetupFileData* named = Add(v, "x");
            named->*text = std::string("a\\") + name + "\\b";
        }
    }
    v.ExpandVariables(vars);
    // The loops must run in the same order as those that filled the list, since the index simply
    // moves on by two entries each time.
    size_t at = 0;
    for (const char* value : {"C:\\Out", "C:\\Out\\deep", "2.0"}) {
        for (Text text : texts) {
            const CSetupFileData& plain = *v.Files[at++];
            EXPECT_EQ(plain.FullName, "C:\\Src\\plain.txt");
            EXPECT_EQ(plain.Dest, "%AppFolder%");
            const CSetupFileData& named = *v.Files[at++];
            EXPECT_EQ(named.*text, std::string("a\\") + value + "\\b") << at;
        }
    }
}

TEST(PatchVersion, ExpandVariablesThroughRangesOnThreadsAsOnOneThread) {
    // Texts with names, with names formed only as others are expanded, with
    // more name bytes than passes, and without names; the values plain, and
    // then one that holds a name (nothing then goes through the ranges).
    auto fill = [](CPatchVersion& v) {
        v.VersionName = "2.0";
        // 600 entries with different mixes. Every third has a Source without names, every fifth
        // has extra # signs around #Sub#, and the seven at multiples of 97 have a condition with a
        // long run of # in front of a real name.
        for (int i = 0; i < 600; ++i) {
            CSetupFileData* f = Add(v, "f" + std::to_string(i) + ".txt", "#Root#\\#VERSIONTABNAME#\\f" + std::to_string(i));
            f->Source = i % 3 ? "#Root#\\#VERSIONTABNAME#" : "C:\\plain";
            f->Dest = i % 5 ? "%AppFolder%\\#Sub#" : "%AppFolder%\\##Sub##";
            if (i % 97 == 0) f->RTCond = std::string(150, '#') + "#Root#";
        }
    };
    // Each range on a thread of its own.
    const CPatchVersion::ForEachRange onThreads = [](size_t count, const std::function<void(size_t, size_t)>& work) {
        // With 600 entries there are ten ranges, the last from 576 to 600. The start is captured
        // by value because the loop changes it while the threads run. The work may be captured by
        // reference because every thread is joined before the function returns.
        std::vector<std::thread> threads;
        for (size_t begin = 0; begin < count; begin += 64)
            threads.emplace_back([&work, begin, count] { work(begin, std::min(count, begin + 64)); });
        for (auto& t : threads) t.join();
    };
    for (const char* sub : {"sub", "#Root#\\sub"}) {
        SCOPED_TRACE(sub);
        // Both versions use the same variables one after the other, which works because each call
        // sets the version name variable anew and removes it again.
        CSessionVarManager vars;
        vars.Set("#Root#", "C:\\Out", 10);
        vars.Set("#Sub#", sub, 10);
        CPatchVersion alone, ranged;
        fill(alone);
        fill(ranged);
        alone.ExpandVariables(vars);
        ranged.ExpandVariables(vars, onThreads);
        ASSERT_EQ(ranged.Files.size(), alone.Files.size());
        for (size_t i = 0; i < alone.Files.size(); ++i) {
            const CSetupFileData& a = *alone.Files[i];
            const CSetupFileData& r = *ranged.Files[i];
            EXPECT_EQ(std::vector<std::string>({r.FullName, r.Source, r.Dest, r.RTCond}),
                      std::vector<std::string>({a.FullName, a.Source, a.Dest, a.RTCond}))
                << i;
        }
        // Fixed values for one entry, since comparing the two versions alone would also pass if
        // both were wrong in the same way.
        EXPECT_EQ(alone.Files[1]->FullName, "C:\\Out\\2.0\\f1");
        // When the value of #Sub# itself holds #Root#, that inner name must be expanded too.
        EXPECT_EQ(alone.Files[1]->Dest, std::string("%AppFolder%\\") + (sub[0] == '#' ? "C:\\Out\\sub" : "sub"));
        EXPECT_EQ(vars.Find("#VERSIONTABNAME#"), nullptr);
    }
}

TEST(PatchVersion, Lookups) {
    CPatchVersion v;
    CSetupFileData* a1 = Add(v, "App.exe", "C:\\s\\App.exe");
    CSetupFileData* ref = Add(v, "*.dll");
    ref->FldRef = 1;
    ref->Source = "C:\\Src";
    Add(v, "other");
    CSetupFileData* a2 = Add(v, "app.EXE", "C:\\t\\app.exe");

    // Every entry of a name once, in order, then no position.
    CPatchVersion::ListPos pos = 0;
    EXPECT_EQ(v.FindNextFileByName("APP.exe", pos), a1);
    EXPECT_NE(pos, 0u);
    EXPECT_EQ(v.FindNextFileByName("APP.exe", pos), a2);
    EXPECT_EQ(pos, 0u);
    pos = 0;
    EXPECT_EQ(v.FindNextFileByName("none", pos), nullptr);
    EXPECT_EQ(pos, 0u);
    // An empty name finds nothing and leaves the position as it was, unlike a failed search, which
    // sets it to 0.
    pos = 2;
    EXPECT_EQ(v.FindNextFileByName("", pos), nullptr);
    EXPECT_EQ(pos, 2u);

    // A folder reference is found by its source folder and file pattern together, without regard
    // to case, and needs FldRef to be set.
    EXPECT_EQ(v.FindFolderReference("c:\\src", "*.DLL"), ref);
    EXPECT_EQ(v.FindFolderReference("", "*.dll"), nullptr);
    EXPECT_EQ(v.FindFolderReference("C:\\s", "App.exe"), nullptr);  // not a folder reference

    // Both App.exe entries match by file name, so the folder in the full name decides which one is
    // returned.
    EXPECT_EQ(v.FindFileByFullName("c:\\T\\APP.EXE"), a2);
    EXPECT_EQ(v.FindFileByFullName(""), nullptr);
}

TEST(PatchVersion, CountHandledFiles) {
    CPatchVersion v;
    Add(v, "plain");                 // not a key file
    Add(v, "key")->Key = 1;          // key file only
    CSetupFileData* ku = Add(v, "ku");
    ku->Key = 1;
    ku->Updates.push_back(std::make_unique<CFileUpdateData>());
    CSetupFileData* kf = Add(v, "kf");
    kf->Key = 1;
    kf->ForceInstall = 1;
    // Each of the three entries with Key set counts once. Having an update or ForceInstall neither
    // adds to the count nor takes the entry out of it.
    EXPECT_EQ(v.CountHandledFiles(), 3);
}
