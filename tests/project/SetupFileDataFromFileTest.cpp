/*
 * Checks how a CSetupFileData entry is filled from a file on disk and how two entries are
 * compared. The first test writes small files into a temporary folder and compares the names,
 * folders and sizes that SetFromFile derives from a path and a base folder. The other two start
 * from the entry that Fill prepares and take a second one with CopyFrom, so they rely on an
 * untouched copy being equal. One then shows that a failed SetFromFile changes nothing, the other
 * that a single changed field is enough to make IsEqual fail.
 */
#include "project/SetupFileData.h"

#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using qvtest::TempDir;
using qvtest::WriteHostFile;

// The values must differ from those that the change table in EveryPersistentFieldCounts assigns.
// Key is 1 here because the table sets it to 0; were it 0 already, the changed copy would still be
// equal and the test would fail. Fields not set here keep their defaults, and the same rule holds
// for them.
void Fill(CSetupFileData& f) {
    f.FullName = "C:\\src\\1.0\\app.exe";
    f.FileName = "app.exe";
    f.Source = "C:\\src\\1.0";
    f.Ext = "exe";
    f.RTSource = "Archive";
    f.Desc = "d";
    f.MD5 = "0123456789abcdef0123456789abcdef";
    f.Key = 1;
    f.Size = 5;
    f.TmModify = 100;
    f.UseTrueVer = 1;
    f.ProdVerMS = 0x00010002;
    f.Dest = "%AppFolder%\\bin";
    f.OSCond[3] = 0x7;
    f.RTCond = "x";
    f.BuildConfigs = {"Release", "Beta"};
    f.Notes = "n";
    f.LargestUpdateSize = 9;
    f.CompressedSize = 4;
    f.CompressedMD5 = "ffff";
    // One update record has to exist, since the update changes further down write to Updates[0].
    f.Updates.push_back(std::make_unique<CFileUpdateData>("C:\\old\\app.exe", "aa", "app.exe.diff", 0));
}

} // namespace

// Dest is %AppFolder% plus the part of the file's folder that lies below the base. For
// Data.Dir\sub\Read.Me that part is Data.Dir\sub. With nothing left over, or a base that does not
// contain the file, %AppFolder% stands alone.
TEST(SetupFileDataFromFile, NamesSourceExtensionAndDestination) {
    TempDir tmp;
    ASSERT_TRUE(WriteHostFile(tmp.hostPath("Setup.EXE"), "12345"));
    ASSERT_TRUE(WriteHostFile(tmp.hostPath("Data.Dir/sub/Read.Me"), "abc"));
    ASSERT_TRUE(WriteHostFile(tmp.hostPath("Data.Dir/noext"), ""));
    const std::string base = tmp.win();

    struct Case {
        std::string path;
        std::string base;
        const char* fileName;
        std::string source;
        const char* ext;
        const char* dest;
        uint64_t size;
    };
    // Sizes follow from the contents written above: 5, 3 and 0 bytes. Extensions come out in lower
    // case, EXE as exe, while FileName keeps its case. The dot in Data.Dir must not give noext an
    // extension.
    const Case cases[] = {
        // Directly in the base folder: the application folder alone.
        {tmp.winPath("Setup.EXE"), base, "Setup.EXE", base, "exe", "%AppFolder%", 5},
        {tmp.winPath("Setup.EXE"), base + "\\\\", "Setup.EXE", base, "exe", "%AppFolder%", 5},
        // Below it: its folders, base compared ignoring case.
        {tmp.winPath("Data.Dir\\sub\\Read.Me"), qv::platform::ToUpperAscii(base), "Read.Me", tmp.winPath("Data.Dir\\sub"), "me",
         "%AppFolder%\\Data.Dir\\sub", 3},
        {tmp.winPath("Data.Dir\\noext"), base, "noext", tmp.winPath("Data.Dir"), "", "%AppFolder%\\Data.Dir", 0},
        // Outside the base folder, or no base folder at all.
        {tmp.winPath("Setup.EXE"), tmp.winPath("Data.Dir"), "Setup.EXE", base, "exe", "%AppFolder%", 5},
        {tmp.winPath("Data.Dir\\sub\\Read.Me"), "", "Read.Me", tmp.winPath("Data.Dir\\sub"), "me", "%AppFolder%", 3},
    };
    for (const Case& c : cases) {
        // Setup.EXE occurs with several bases, so the trace needs both strings to tell the cases
        // apart.
        SCOPED_TRACE(c.path + " below " + c.base);
        CSetupFileData e;
        // A Dest left from earlier use has to be replaced, also where the file is outside the
        // base.
        e.Dest = "old";
        ASSERT_EQ(e.SetFromFile(c.path, c.base, nullptr), 1);
        EXPECT_EQ(e.FullName, c.path);
        EXPECT_EQ(e.FileName, c.fileName);
        EXPECT_EQ(e.Source, c.source);
        EXPECT_EQ(e.Ext, c.ext);
        EXPECT_EQ(e.Dest, c.dest);
        EXPECT_EQ(e.RTSource, "Archive");
        EXPECT_EQ(e.Size, c.size);
        // The time depends on when the test runs, so only a nonzero value can be expected.
        EXPECT_NE(e.TmModify, 0u);
        // Plain files carry no version resource.
        EXPECT_EQ(e.UseTrueVer, 0);
        EXPECT_EQ(e.ProdVerMS, 0u);
    }
}

// A path with no file behind it, an empty path and a path on another drive all have to return 0.
TEST(SetupFileDataFromFile, MissingFileLeavesTheEntry) {
    TempDir tmp;
    CSetupFileData e;
    Fill(e);
    CSetupFileData before;
    before.CopyFrom(e);
    const std::vector<std::string> exts{"exe"};
    EXPECT_EQ(e.SetFromFile(tmp.winPath("gone.exe"), tmp.win(), &exts), 0);
    EXPECT_EQ(e.SetFromFile("", tmp.win(), nullptr), 0);
    EXPECT_EQ(e.SetFromFile("Q:\\unmapped\\a.exe", "Q:\\unmapped", nullptr), 0);
    // This comparison is only as strong as IsEqual itself, which the next test checks field by
    // field.
    EXPECT_TRUE(e.IsEqual(before));
}

TEST(SetupFileDataEquality, EveryPersistentFieldCounts) {
    CSetupFileData a;
    Fill(a);
    CSetupFileData same;
    same.CopyFrom(a);
    ASSERT_TRUE(a.IsEqual(same));
    ASSERT_TRUE(same.IsEqual(a));

    // Each row changes one thing. The case rows show that text is compared exactly, even for
    // paths: C:\src and c:\src count as different. The order of build configurations counts as
    // well. A new persistent field needs a row here, and a value in Fill if its default equals the
    // changed value.
    const std::vector<std::pair<const char*, std::function<void(CSetupFileData&)>>> changes = {
        {"FldRef", [](CSetupFileData& f) { f.FldRef = 1; }},
        {"FullName case", [](CSetupFileData& f) { f.FullName = "c:\\src\\1.0\\app.exe"; }},
        {"FileName", [](CSetupFileData& f) { f.FileName = "App.exe"; }},
        {"Source", [](CSetupFileData& f) { f.Source += "x"; }},
        {"Ext", [](CSetupFileData& f) { f.Ext = "EXE"; }},
        {"RTSource", [](CSetupFileData& f) { f.RTSource.clear(); }},
        {"Desc", [](CSetupFileData& f) { f.Desc = "D"; }},
        {"MD5", [](CSetupFileData& f) { f.MD5[0] = '1'; }},
        {"Key", [](CSetupFileData& f) { f.Key = 0; }},
        {"ForceInstall", [](CSetupFileData& f) { f.ForceInstall = 1; }},
        {"Recurse", [](CSetupFileData& f) { f.Recurse = 0; }},
        {"MatchMode", [](CSetupFileData& f) { f.MatchMode = 1; }},
        {"Size", [](CSetupFileData& f) { f.Size = 6; }},
        {"Attrib", [](CSetupFileData& f) { f.Attrib = 1; }},
        {"TmCreate", [](CSetupFileData& f) { f.TmCreate = 1; }},
        {"TmAccess", [](CSetupFileData& f) { f.TmAccess = 1; }},
        {"TmModify", [](CSetupFileData& f) { f.TmModify = 1; }},
        {"UseTrueVer", [](CSetupFileData& f) { f.UseTrueVer = 0; }},
        {"ProdVerMS", [](CSetupFileData& f) { f.ProdVerMS = 0; }},
        {"ProdVerLS", [](CSetupFileData& f) { f.ProdVerLS = 1; }},
        {"FileVerMS", [](CSetupFileData& f) { f.FileVerMS = 1; }},
        {"FileVerLS", [](CSetupFileData& f) { f.FileVerLS = 1; }},
        {"FileDateMS", [](CSetupFileData& f) { f.FileDateMS = 1; }},
        {"FileDateLS", [](CSetupFileData& f) { f.FileDateLS = 1; }},
        {"Dest", [](CSetupFileData& f) { f.Dest = "%AppFolder%"; }},
        {"InstallOrder", [](CSetupFileData& f) { f.InstallOrder = 999; }},
        {"OSCond word", [](CSetupFileData& f) { f.OSCond[15] ^= 1; }},
        {"RTCond", [](CSetupFileData& f) { f.RTCond = "y"; }},
        {"config order", [](CSetupFileData& f) { f.BuildConfigs = {"Beta", "Release"}; }},
        {"config case", [](CSetupFileData& f) { f.BuildConfigs = {"release", "Beta"}; }},
        {"Notes", [](CSetupFileData& f) { f.Notes.clear(); }},
        {"CompSize", [](CSetupFileData& f) { f.CompSize = 1; }},
        {"CRC", [](CSetupFileData& f) { f.CRC = 1; }},
        {"StoreOnly", [](CSetupFileData& f) { f.StoreOnly = 1; }},
        {"LargestUpdateSize", [](CSetupFileData& f) { f.LargestUpdateSize = 0; }},
        {"CompressedSize", [](CSetupFileData& f) { f.CompressedSize = 0; }},
        {"CompressedMD5", [](CSetupFileData& f) { f.CompressedMD5 = "FFFF"; }},
        {"update added", [](CSetupFileData& f) { f.Updates.push_back(std::make_unique<CFileUpdateData>()); }},
        {"updates gone", [](CSetupFileData& f) { f.Updates.clear(); }},
        {"update path case", [](CSetupFileData& f) { f.Updates[0]->OldFilePath = "c:\\old\\app.exe"; }},
        {"update digest", [](CSetupFileData& f) { f.Updates[0]->OldFileMD5 = "ab"; }},
        {"update name", [](CSetupFileData& f) { f.Updates[0]->PatchFileName = "app.exe"; }},
        {"update whole", [](CSetupFileData& f) { f.Updates[0]->WholeFile = 1; }},
    };
    for (const auto& [name, change] : changes) {
        // A fresh copy for each row keeps changes from adding up, so a failure points to the one
        // field named.
        CSetupFileData b;
        b.CopyFrom(a);
        change(b);
        // Both directions are needed: a comparison that walked only the left entry's updates could
        // miss a record that exists only on the right.
        EXPECT_FALSE(a.IsEqual(b)) << name;
        EXPECT_FALSE(b.IsEqual(a)) << name;
    }

    // What lives only in memory does not count.
    CSetupFileData b;
    b.CopyFrom(a);
    // These are set after the copy, so b alone holds them and a still has its defaults.
    b.SpareText = "s";
    b.Missing = 1;
    b.SpareFlags[0] = 1;
    EXPECT_TRUE(a.IsEqual(b));
}
