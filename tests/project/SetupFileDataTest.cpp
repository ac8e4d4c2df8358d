/*
 * Pins down the two stored forms of CSetupFileData, the XML of the project file and the binary
 * archive, along with its defaults, copying, variable expansion and digest. Fill gives an entry
 * recognisable values, which are written out and compared with text or bytes put together by hand.
 * They are then read into a second entry, and ExpectSamePersistent compares the fields that both
 * forms carry. Fields that only one form holds are checked in the tests themselves, as is Size,
 * which the archive narrows to 32 bits.
 */
#include "project/SetupFileData.h"

#include "core/Archive.h"
#include "core/MemFile.h"
#include "core/XmlDocument.h"
#include "project/SessionVarManager.h"
#include "support/TestSupport.h"
#include "TestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The archive is closed before the bytes are taken, and the result of Close is what tells whether
// writing worked.
std::string Store(CArchivable& obj) {
    CMemFile f;
    CArchive ar(f, CArchive::store);
    obj.Serialize(ar);
    EXPECT_TRUE(ar.Close()) << ar.GetErrorText();
    return f.GetData();
}

// Serialize gives no result here, so success is known only from Close. It is returned rather than
// expected, because the test with cut data wants false.
bool Load(const std::string& bytes, CArchivable& obj) {
    CMemFile f(bytes);
    CArchive ar(f, CArchive::load);
    obj.Serialize(ar);
    return ar.Close();
}

// The value goes in as given, without escaping, so a caller passes text that is already escaped,
// as for Desc. An empty value gives the self-closing form.
std::string E(const std::string& name, const std::string& value) {
    if (value.empty()) return "<" + name + "/>\r\n";
    return "<" + name + ">" + value + "</" + name + ">\r\n";
}

// An entry with every field set to something of its own.
void Fill(CSetupFileData& f) {
    f.FldRef = 0;
    f.FullName = "C:\\src\\1.0\\app.exe";
    f.FileName = "app.exe";
    f.Source = "C:\\src\\1.0";
    f.Ext = "exe";
    f.RTSource = "Archive";
    f.Desc = "Main <program>";
    f.MD5 = "0123456789abcdef0123456789abcdef";
    f.Key = 1;
    f.ForceInstall = 1;
    f.Recurse = 0;
    f.MatchMode = 2;
    f.Size = 0x123456789ull;  // above 4 GiB
    f.Attrib = 0x20;
    f.TmCreate = 0xFFFFFFFFu;  // written as -1
    f.TmAccess = 1000;
    // The top bit is set to show the sign: times are written as signed numbers, this one as
    // -2147483648, while FileVerMS below goes out unsigned as 4294967295.
    f.TmModify = 0x80000000u;
    f.UseTrueVer = 1;
    f.ProdVerMS = 0x00010002;
    f.ProdVerLS = 0x00030004;
    f.FileVerMS = 0xFFFFFFFFu;
    f.FileVerLS = 5;
    f.FileDateMS = 6;
    f.FileDateLS = 7;
    f.Dest = "%AppFolder%\\bin";
    f.InstallOrder = -3;
    // Word 0 has bit 15 clear, unlike the default mask, so a mask lost on the way would come back
    // visibly different. Values near both ends show that all sixteen words travel.
    f.OSCond.assign(16, 0);
    f.OSCond[1] = 0x9;
    f.OSCond[15] = 0xFFFF;
    f.RTCond = "a == b";
    f.BuildConfigs = {"Release", "Beta"};
    f.Notes = "n";
    f.CompSize = 11;
    f.CRC = 0xDEADBEEF;
    f.StoreOnly = 1;
    f.LargestUpdateSize = 99;
    // Above 2147483647, so reading or writing it as a signed 32-bit number would spoil it.
    f.CompressedSize = 4000000000u;
    f.CompressedMD5 = "ffff";
}

// Size, LargestUpdateSize, CompressedSize, CompressedMD5 and Updates are left out on purpose. The
// XML, the archive and CopyFrom treat them differently, so each caller checks them itself.
void ExpectSamePersistent(const CSetupFileData& a, const CSetupFileData& b) {
    EXPECT_EQ(a.FldRef, b.FldRef);
    EXPECT_EQ(a.FullName, b.FullName);
    EXPECT_EQ(a.FileName, b.FileName);
    EXPECT_EQ(a.Source, b.Source);
    EXPECT_EQ(a.Ext, b.Ext);
    EXPECT_EQ(a.RTSource, b.RTSource);
    EXPECT_EQ(a.Desc, b.Desc);
    EXPECT_EQ(a.MD5, b.MD5);
    EXPECT_EQ(a.Key, b.Key);
    EXPECT_EQ(a.ForceInstall, b.ForceInstall);
    EXPECT_EQ(a.Recurse, b.Recurse);
    EXPECT_EQ(a.MatchMode, b.MatchMode);
    EXPECT_EQ(a.Attrib, b.Attrib);
    EXPECT_EQ(a.TmCreate, b.TmCreate);
    EXPECT_EQ(a.TmAccess, b.TmAccess);
    EXPECT_EQ(a.TmModify, b.TmModify);
    EXPECT_EQ(a.UseTrueVer, b.UseTrueVer);
    EXPECT_EQ(a.ProdVerMS, b.ProdVerMS);
    EXPECT_EQ(a.ProdVerLS, b.ProdVerLS);
    EXPECT_EQ(a.FileVerMS, b.FileVerMS);
    EXPECT_EQ(a.FileVerLS, b.FileVerLS);
    EXPECT_EQ(a.FileDateMS, b.FileDateMS);
    EXPECT_EQ(a.FileDateLS, b.FileDateLS);
    EXPECT_EQ(a.Dest, b.Dest);
    EXPECT_EQ(a.InstallOrder, b.InstallOrder);
    EXPECT_EQ(a.OSCond, b.OSCond);
    EXPECT_EQ(a.RTCond, b.RTCond);
    EXPECT_EQ(a.BuildConfigs, b.BuildConfigs);
    EXPECT_EQ(a.Notes, b.Notes);
    EXPECT_EQ(a.CompSize, b.CompSize);
    EXPECT_EQ(a.CRC, b.CRC);
    EXPECT_EQ(a.StoreOnly, b.StoreOnly);
}

// Reads the first FileData below the root of the text into the entry.
int ReadText(const std::string& xml, CSetupFileData& f) {
    CXmlDocument doc;
    EXPECT_TRUE(doc.SetDocument(xml));
    // This steps onto the root; ReadXml then looks for FileData among the root's children and
    // returns 0 if there is none.
    doc.FindElement();
    return f.ReadXml(doc);
}

} // namespace

TEST(SetupFileData, Defaults) {
    CSetupFileData f;
    EXPECT_EQ(f.Recurse, 1);
    EXPECT_EQ(f.InstallOrder, 1000);
    EXPECT_EQ(f.Size, 0u);
    EXPECT_EQ(f.OSCond.size(), 16u);
    // Bit 15 of word 0 also decides how a short mask is filled up: set, the missing words become
    // 0xFFFF; clear, they become 0.
    EXPECT_EQ(f.OSCond[0], 0x8000);
    for (size_t i = 1; i < 16; ++i) EXPECT_EQ(f.OSCond[i], 0xFFFF) << i;
    EXPECT_EQ(f.BuildConfigs, ConfigNameSet{"All"});
    EXPECT_TRUE(f.FullName.empty() && f.RTSource.empty() && f.Dest.empty());
    EXPECT_TRUE(f.Updates.empty());
}

// The whole document is compared, so element order, line breaks and number formats are all fixed.
// ForceInstall, for one, stands after Dest and not next to Key.
TEST(SetupFileData, XmlElementOrderAndFormats) {
    CSetupFileData f;
    Fill(f);
    CXmlDocument doc;
    doc.SetDocument("<r>\r\n</r>");
    doc.FindElement();
    ASSERT_EQ(f.WriteXml(doc), 1);

    std::string os;
    for (uint16_t w : f.OSCond) os += E("OS", std::to_string(w));
    // Numbers are decimal: ProdVerMS 0x00010002 is 65536 + 2 = 65538, and ProdVerLS 0x00030004 is
    // 3 * 65536 + 4 = 196612. Size 0x123456789 needs more than 32 bits and gives 4886718345.
    // LargestUpdateSize has no element, though Fill sets it to 99.
    const std::string expected =
        "<r>\r\n<FileData>\r\n" + E("FldRef", "0") + E("FullName", "C:\\src\\1.0\\app.exe") +
        E("FileName", "app.exe") + E("Source", "C:\\src\\1.0") + E("Ext", "exe") + E("RTSource", "Archive") +
        E("Desc", "Main &lt;program&gt;") + E("MD5", "0123456789abcdef0123456789abcdef") + E("Key", "1") +
        E("Recurse", "0") + E("MatchMode", "2") + E("Size", "4886718345") + E("Attrib", "32") +
        E("TmCreate", "-1") + E("TmAccess", "1000") + E("TmModify", "-2147483648") + E("UseTrueVer", "1") +
        E("ProdVerMS", "65538") + E("ProdVerLS", "196612") + E("FileVerMS", "4294967295") +
        E("FileVerLS", "5") + E("FileDateMS", "6") + E("FileDateLS", "7") + E("Dest", "%AppFolder%\\bin") +
        E("ForceInstall", "1") + E("InstallOrder", "-3") + "<OSCond>\r\n" + os + "</OSCond>\r\n" +
        E("RTCond", "a == b") + "<BuildConfigs>\r\n" + E("Cfg", "Release") + E("Cfg", "Beta") +
        "</BuildConfigs>\r\n" + E("Notes", "n") + E("CompSize", "11") + E("CRC", "3735928559") +
        E("StoreOnly", "1") + E("CompressedSize", "4000000000") + E("CompressedMD5", "ffff") +
        "</FileData>\r\n</r>";
    EXPECT_EQ(doc.GetDocument(), expected);
}

TEST(SetupFileData, XmlRoundTripKeepsXmlFieldsOnly) {
    CSetupFileData f;
    Fill(f);
    // With a record present in f, the empty list in g proves that updates are not written, rather
    // than that there were none to write.
    f.Updates.push_back(std::make_unique<CFileUpdateData>("old", "md5", "p.dif", 0));
    CXmlDocument doc;
    doc.SetDocument("<r>\r\n</r>");
    doc.FindElement();
    f.WriteXml(doc);

    CSetupFileData g;
    ASSERT_EQ(ReadText(doc.GetDocument(), g), 1);
    ExpectSamePersistent(f, g);
    EXPECT_EQ(g.Size, 0x123456789ull);  // all 64 bits
    EXPECT_EQ(g.CompressedSize, 4000000000u);
    EXPECT_EQ(g.CompressedMD5, "ffff");
    // Archive-only fields are not in the project file.
    EXPECT_EQ(g.LargestUpdateSize, 0u);
    EXPECT_TRUE(g.Updates.empty());
}

TEST(SetupFileData, XmlReadConditionsAndConfigs) {
    // Without OSCond the mask stays; without BuildConfigs the set is empty.
    CSetupFileData a;
    // A mask unlike the default shows that a missing OSCond leaves the old words alone instead of
    // resetting them.
    a.OSCond.assign(16, 0);
    a.OSCond[4] = 7;
    ASSERT_EQ(ReadText("<r><FileData><FileName>x</FileName></FileData></r>", a), 1);
    EXPECT_EQ(a.OSCond[4], 7);
    EXPECT_EQ(a.OSCond[0], 0);
    // The entry started with All, so the set is emptied even though the element is absent.
    EXPECT_TRUE(a.BuildConfigs.empty());

    // An empty OSCond gives the "all" mask.
    CSetupFileData b;
    b.OSCond.assign(16, 0);
    ASSERT_EQ(ReadText("<r><FileData><OSCond/></FileData></r>", b), 1);
    EXPECT_EQ(b.OSCond, CSetupFileData().OSCond);

    // Fewer than 16 words are padded (word 0 bit 15 clear: with zeros);
    // more than 16 are cut.
    CSetupFileData c;
    // c starts with the default mask, so the zeros after word 1 can only come from the padding.
    ASSERT_EQ(ReadText("<r><FileData><OSCond><OS>0</OS><OS>9</OS></OSCond></FileData></r>", c), 1);
    std::vector<uint16_t> want(16, 0);
    want[1] = 9;
    EXPECT_EQ(c.OSCond, want);
    std::string many;
    for (int i = 0; i < 40; ++i) many += "<OS>32768</OS>";
    // 32768 is 0x8000. Of the forty words the first sixteen are kept, and they replace the mask
    // read before.
    ASSERT_EQ(ReadText("<r><FileData><OSCond>" + many + "</OSCond></FileData></r>", c), 1);
    EXPECT_EQ(c.OSCond, std::vector<uint16_t>(16, 0x8000));
}

TEST(SetupFileData, HostileXml) {
    // Reordered fields, unknown elements, wrong types, a nested decoy.
    CSetupFileData f;
    // Only a FileData directly below the root counts, so the decoy inside Other is passed over, as
    // is the Size inside Unknown. Numbers are read as far as their digits go: 12x gives 12, while
    // seven and yes give 0, which replaces even the default InstallOrder of 1000. A TmModify of -5
    // wraps to 4294967291.
    const std::string xml =
        "<r><Other><FileData><FileName>decoy</FileName></FileData></Other>"
        "<FileData><Unknown><Size>5</Size></Unknown><CompressedMD5>m</CompressedMD5>"
        "<BuildConfigs><Cfg>B</Cfg><Junk>z</Junk><Cfg>A</Cfg></BuildConfigs>"
        "<Size>12x</Size><InstallOrder>seven</InstallOrder><Key>yes</Key>"
        "<FileName>real.dll</FileName><TmModify>-5</TmModify><FldRef>1</FldRef></FileData></r>";
    ASSERT_EQ(ReadText(xml, f), 1);
    EXPECT_EQ(f.FileName, "real.dll");
    EXPECT_EQ(f.Size, 12u);
    EXPECT_EQ(f.InstallOrder, 0);
    EXPECT_EQ(f.Key, 0);
    EXPECT_EQ(f.TmModify, static_cast<uint32_t>(-5));
    EXPECT_EQ(f.FldRef, 1);
    EXPECT_EQ(f.CompressedMD5, "m");
    EXPECT_EQ(f.BuildConfigs, (ConfigNameSet{"B", "A"}));

    CSetupFileData g;
    EXPECT_EQ(ReadText("<r><NotFileData/></r>", g), 0);
    // With no FileData the entry is left untouched, so All survives here, unlike after a FileData
    // without BuildConfigs.
    EXPECT_EQ(g.BuildConfigs, ConfigNameSet{"All"});

    // Of two fields of one name the first counts, wherever the second is.
    CSetupFileData h;
    ASSERT_EQ(ReadText("<r><FileData><Size>1</Size><FileName>first</FileName><OSCond><OS>1</OS></OSCond>"
                       "<BuildConfigs><Cfg>A</Cfg></BuildConfigs><FileName>second</FileName><Size>2</Size>"
                       "<BuildConfigs><Cfg>B</Cfg></BuildConfigs><OSCond><OS>2</OS></OSCond></FileData></r>",
                       h),
              1);
    EXPECT_EQ(h.FileName, "first");
    EXPECT_EQ(h.Size, 1u);
    EXPECT_EQ(h.OSCond[0], 1);
    // A second BuildConfigs is not merged into the first.
    EXPECT_EQ(h.BuildConfigs, ConfigNameSet{"A"});
}

// Fixes the byte layout. A change to field order or width in Serialize fails here even when
// storing and loading still agree with each other, and existing archives would no longer load.
TEST(SetupFileData, ArchiveGoldenBytes) {
    CSetupFileData f;
    Fill(f);
    // This Size fits the 32-bit field, and its four different bytes show the order: they are
    // stored as 04 03 02 01.
    f.Size = 0x01020304;
    f.Updates.push_back(std::make_unique<CFileUpdateData>("C:\\old\\app.exe", "abc", "app.exe.dif", 0));
    f.Updates.push_back(std::make_unique<CFileUpdateData>("", "1", "app.exe", 1));

    ArchiveBytes want;
    want.D(1).B(0).T("C:\\src\\1.0\\app.exe").T("app.exe").T("C:\\src\\1.0").T("exe").T("Archive")
        .T("Main <program>").T("0123456789abcdef0123456789abcdef");
    // Key, Recurse and MatchMode take one byte each; ForceInstall follows only after Dest.
    want.B(1).B(0).B(2).D(0x01020304).B(0x20);
    want.D(0xFFFFFFFFu).D(1000).D(0x80000000u);
    want.B(1).D(0x00010002).D(0x00030004).D(0xFFFFFFFFu).D(5).D(6).D(7);
    want.T("%AppFolder%\\bin").B(1).D(static_cast<uint32_t>(-3));
    // A word count precedes the mask, which is what lets a shorter mask be stored and recognised
    // on loading.
    want.W(16);
    for (uint16_t w : f.OSCond) want.W(w);
    want.T("a == b").W(2).T("Release").T("Beta");
    want.T("n").D(11).D(0xDEADBEEF).B(1).D(99);
    // Two update records: a new class (index 1, object 2), then the class
    // by index.
    want.W(2).NewClass("CFileUpdateData").D(1).T("C:\\old\\app.exe").T("abc").T("app.exe.dif").D(0);
    // The high bit marks a reference to a known class and the rest is its index, so 0x8000 + 1
    // names the class introduced by the first record.
    want.W(0x8001).D(1).T("").T("1").T("app.exe").D(1);
    const std::string bytes = Store(f);
    EXPECT_EQ(bytes, want.str());

    CSetupFileData g;
    // Loading has to replace this set, not add to it.
    g.BuildConfigs = {"Stale"};
    ASSERT_TRUE(Load(bytes, g));
    ExpectSamePersistent(f, g);
    EXPECT_EQ(g.Size, 0x01020304u);
    EXPECT_EQ(g.LargestUpdateSize, 99u);
    ASSERT_EQ(g.Updates.size(), 2u);
    EXPECT_EQ(*g.Updates[0], *f.Updates[0]);
    EXPECT_EQ(*g.Updates[1], *f.Updates[1]);
    // XML-only fields stay out of the archive form.
    EXPECT_EQ(g.CompressedSize, 0u);
    EXPECT_TRUE(g.CompressedMD5.empty());
}

TEST(SetupFileData, ArchiveLoadPadsMaskAndFailsOnShortData) {
    CSetupFileData f;
    // The count stored is 2. Bit 15 of word 0 is set, so words 2 to 15 are filled with 0xFFFF on
    // loading.
    f.OSCond = {0x8000, 3};
    const std::string bytes = Store(f);
    CSetupFileData g;
    ASSERT_TRUE(Load(bytes, g));
    ASSERT_EQ(g.OSCond.size(), 16u);
    EXPECT_EQ(g.OSCond[1], 3);
    EXPECT_EQ(g.OSCond[2], 0xFFFF);

    // The cuts leave no data at all, stop inside the first four-byte number, stop halfway, and
    // drop just the last byte. Each must make Load fail.
    for (size_t cut : {size_t(0), size_t(3), bytes.size() / 2, bytes.size() - 1}) {
        CSetupFileData h;
        EXPECT_FALSE(Load(bytes.substr(0, cut), h)) << cut;
    }
}

TEST(SetupFileData, SizesBeyond32Bits) {
    CSetupFileData f;
    f.Size = 0xFFFFFFFEull;
    EXPECT_FALSE(f.IsTooLargeForPatch());
    // 4ull << 30 is 0x100000000, one more than 32 bits can hold. Cut to its low half it would be
    // stored as 0 and look like an empty file.
    f.Size = 4ull << 30;
    EXPECT_TRUE(f.IsTooLargeForPatch());

    // The archive's 32-bit field holds the limit, so a loaded copy is still
    // refused, never taken for a small file.
    CSetupFileData g;
    ASSERT_TRUE(Load(Store(f), g));
    EXPECT_EQ(g.Size, CSetupFileData::kPatchSizeLimit);
    EXPECT_TRUE(g.IsTooLargeForPatch());

    CSetupFileData h;
    // Cut to 32 bits this would become 1, so the copy has to keep the full width.
    f.Size = 0x500000001ull;
    h.CopyFrom(f);
    EXPECT_EQ(h.Size, 0x500000001ull);
}

TEST(SetupFileData, CopyFromIsIndependent) {
    // The source lives on the heap so that it can be destroyed before the copy is read; a shared
    // update record would then be gone.
    auto src = std::make_unique<CSetupFileData>();
    Fill(*src);
    src->SpareText = "spare";
    src->Missing = 1;
    src->Updates.push_back(std::make_unique<CFileUpdateData>("o", "m", "p", 0));

    CSetupFileData dst;
    dst.Updates.push_back(std::make_unique<CFileUpdateData>("stale", "", "", 0));
    EXPECT_EQ(&dst.CopyFrom(*src), &dst);
    ExpectSamePersistent(*src, dst);
    EXPECT_EQ(dst.Size, src->Size);
    EXPECT_EQ(dst.LargestUpdateSize, 99u);
    EXPECT_EQ(dst.CompressedSize, src->CompressedSize);
    EXPECT_EQ(dst.CompressedMD5, "ffff");
    // SpareText and Missing exist only in memory and are not carried over.
    EXPECT_TRUE(dst.SpareText.empty());
    EXPECT_EQ(dst.Missing, 0u);

    src.reset();
    ASSERT_EQ(dst.Updates.size(), 1u);
    EXPECT_EQ(dst.Updates[0]->OldFilePath, "o");

    // Copying an entry onto itself must not clear the update list before reading from it.
    EXPECT_EQ(&dst.CopyFrom(dst), &dst);
    EXPECT_EQ(dst.Updates.size(), 1u);
}

TEST(SetupFileData, ExpandVariablesAndMd5) {
    CSessionVarManager vars;
    vars.Set("%V%", "X", 10);
    CSetupFileData f;
    for (std::string* s : {&f.FullName, &f.FileName, &f.Source, &f.Ext, &f.RTSource, &f.Dest, &f.RTCond, &f.Desc,
                           &f.Notes})
        *s = "a%V%";
    f.ExpandVariables(vars);
    for (std::string* s : {&f.FullName, &f.FileName, &f.Source, &f.Ext, &f.RTSource, &f.Dest, &f.RTCond})
        EXPECT_EQ(*s, "aX");
    // Desc and Notes are stored as typed, with variables left in place.
    EXPECT_EQ(f.Desc, "a%V%");
    EXPECT_EQ(f.Notes, "a%V%");

    qvtest::TempDir dir;
    qvtest::WriteHostFile(dir.hostPath("f.txt"), "abc");
    f.FullName = dir.winPath("f.txt");
    // This is the well-known MD5 of the text abc. The digest is both returned and kept in the
    // entry.
    EXPECT_EQ(f.ComputeMD5(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(f.MD5, "900150983cd24fb0d6963f7d28e17f72");
    f.FullName = dir.winPath("missing.txt");
    // A file that cannot be read clears the old digest, so MD5 never describes a different file.
    EXPECT_EQ(f.ComputeMD5(), "");
    EXPECT_EQ(f.MD5, "");
}
