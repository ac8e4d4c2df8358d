/*
 * Exercises the PE reader, the resource editor and the version block code on small prebuilt
 * programs. A typical test loads a fixture into the editor, changes resources, builds a new image
 * in memory and hands it to ExpectSoundImage, which parses it afresh and compares its resources
 * with the editor's list. Some results also go through external tools as a second opinion. Other
 * tests damage headers, icon files or version blocks and expect a refusal with an error set.
 * Fixtures that were not built cause a skip, not a failure.
 */
#include "platform/PeImage.h"
#include "platform/PeResourceEditor.h"
#include "platform/PeVersionInfo.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"
#include "tools/pefixtures/IcoMaker.h"
#include "tools/pefixtures/PeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

using namespace qv::platform;
using qvtest::PeFixture;
using qvtest::TempDir;

namespace {

std::string Fixture(const std::string& name) { return qvtest::ReadHostFile(PeFixture(name)); }

// Has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would end just the helper. Used within a loop over fixtures, it ends the whole test and the
// remaining fixtures are not tried.
#define REQUIRE_FIXTURE(name)                                                   \
    do {                                                                        \
        if (!qvtest::HostExists(PeFixture(name)))                               \
            GTEST_SKIP() << "PE fixture " << (name) << " was not built";        \
    } while (0)

// The pointer goes into the string itself, so it is valid only while that string lives and is not
// resized.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Gives the first section of that name, or -1 when there is none. The result is an index so that
// callers can also look at the neighbour, such as the section behind .rsrc.
int SectionIndex(const PeImage& pe, const std::string& name) {
    for (size_t i = 0; i < pe.Sections().size(); ++i)
        if (pe.Sections()[i].name == name) return static_cast<int>(i);
    return -1;
}

// The length is passed separately from the section's raw size, so a caller can compare the used
// part alone and leave out the padding up to the file alignment.
std::string SectionBytes(const std::string& file, const PeSection& s, uint32_t len) {
    return file.substr(s.rawPointer, len);
}

// Everything a rebuilt image must satisfy, checked on its bytes.
void ExpectSoundImage(const std::string& file, const std::vector<PeResource>& expected) {
    // The ASSERT macros below return from this helper only. After a fatal failure here the calling
    // test goes on with its next statement.
    PeImage pe;
    ASSERT_TRUE(pe.Parse(Bytes(file), file.size())) << pe.Error();
    EXPECT_EQ(pe.Checksum(), PeImage::ComputeChecksum(Bytes(file), file.size(), pe.ChecksumOffset()));
    const auto& secs = pe.Sections();
    uint64_t end = 0;
    for (size_t i = 0; i < secs.size(); ++i) {
        EXPECT_EQ(secs[i].virtualAddress % pe.SectionAlignment(), 0u) << secs[i].name;
        // A section of uninitialised data has no bytes in the file, so its raw pointer carries no
        // meaning and is not checked.
        if (secs[i].rawSize) {
            EXPECT_EQ(secs[i].rawPointer % pe.FileAlignment(), 0u) << secs[i].name;
            EXPECT_LE(uint64_t(secs[i].rawPointer) + secs[i].rawSize, file.size()) << secs[i].name;
        }
        // The larger of the virtual and raw size is rounded up to the section alignment. With
        // sizes 0x1234 and 0x1400 and an alignment of 0x1000, 0x1400 + 0xFFF = 0x23FF is masked to
        // 0x2000, so the next section must start 0x2000 further on. The mask works because the
        // alignment is a power of two.
        if (i > 0) {
            // Sections follow each other without gaps or overlaps.
            uint64_t prevEnd = secs[i - 1].virtualAddress +
                               ((std::max(secs[i - 1].virtualSize, secs[i - 1].rawSize) + pe.SectionAlignment() - 1) &
                                ~uint64_t(pe.SectionAlignment() - 1));
            EXPECT_EQ(secs[i].virtualAddress, prevEnd) << secs[i].name;
        }
        // A virtual size of zero falls back to the raw size, since the section still takes up room
        // in memory.
        end = std::max<uint64_t>(end, secs[i].virtualAddress + (secs[i].virtualSize ? secs[i].virtualSize : secs[i].rawSize));
    }
    EXPECT_EQ(pe.SizeOfImage(), (end + pe.SectionAlignment() - 1) & ~uint64_t(pe.SectionAlignment() - 1));
    // Resources are compared index by index, so the expected list must be in the order in which
    // the editor lists a loaded file. Callers pass the list of the editor that built the image.
    PeResourceEditor back;
    ASSERT_TRUE(back.LoadFromBytes(file)) << back.ErrorText();
    const auto& got = back.ListResources();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(got[i].type.Matches(expected[i].type) && got[i].name.Matches(expected[i].name))
            << got[i].type.ToString() << "/" << got[i].name.ToString();
        EXPECT_EQ(got[i].lang, expected[i].lang);
        EXPECT_EQ(got[i].data, expected[i].data) << got[i].type.ToString() << "/" << got[i].name.ToString();
    }
}

// Cuts the relocation part out of the objdump text, from its heading to the start of the resource
// dump, because the resource part does change when resources are edited. The result is empty when
// the tool is missing or prints no such heading, so two empty results compare equal without
// proving anything.
std::string BaseRelocListing(const std::string& hostPath) {
    std::string objdump = qvtest::FindTool("x86_64-w64-mingw32-objdump");
    if (objdump.empty()) return "";
    auto r = qvtest::RunTool({objdump, "-p", hostPath});
    size_t at = r.out.find("PE File Base Relocations");
    if (at == std::string::npos) return "";
    size_t end = r.out.find("\nThe .rsrc", at);
    return r.out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

struct FixtureCase {
    const char* file;
    bool is64;
};
const FixtureCase kFixtures[] = {{"app64.exe", true}, {"app64dbg.exe", true}, {"app32.exe", false}};

} // namespace

TEST(PeImage, FixturesParseWithLinkerChecksum) {
    for (const auto& c : kFixtures) {
        SCOPED_TRACE(c.file);
        REQUIRE_FIXTURE(c.file);
        std::string file = Fixture(c.file);
        PeImage pe;
        ASSERT_TRUE(pe.Parse(Bytes(file), file.size())) << pe.Error();
        EXPECT_EQ(pe.Is64(), c.is64);
        EXPECT_EQ(pe.Checksum(), PeImage::ComputeChecksum(Bytes(file), file.size(), pe.ChecksumOffset()));
        // The growth test relies on this layout: .reloc sits directly behind .rsrc and has to move
        // when the resources need more room.
        int rsrc = SectionIndex(pe, ".rsrc");
        ASSERT_GE(rsrc, 0);
        ASSERT_LT(rsrc + 1, int(pe.Sections().size()));
        EXPECT_EQ(pe.Sections()[rsrc + 1].name, ".reloc");
    }
}

TEST(PeResourceEditor, ListsFixtureResourcesInDirectoryOrder) {
    REQUIRE_FIXTURE("app64.exe");
    PeResourceEditor ed;
    ASSERT_TRUE(ed.Load(qv::platform::HostToWinPath(PeFixture("app64.exe")))) << ed.ErrorText();
    EXPECT_TRUE(ed.Is64());
    // Entries with a string name come before numbered ones on each level of the directory, and
    // numbers ascend. That puts QVDATA ahead of the icons, and the icons (3) ahead of the raw data
    // (10).
    struct { PeResId type, name; uint16_t lang; } want[] = {
        {PeResId::Named("QVDATA"), 5, 1031}, {kRtIcon, 1, 1033},      {kRtIcon, 2, 1033},
        {kRtRcData, PeResId::Named("HELLO"), 1033}, {kRtGroupIcon, 101, 1033}, {kRtVersion, 1, 1033},
        {kRtManifest, 1, 1033},
    };
    const auto& list = ed.ListResources();
    ASSERT_EQ(list.size(), std::size(want));
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_TRUE(list[i].type.Matches(want[i].type)) << i;
        EXPECT_TRUE(list[i].name.Matches(want[i].name)) << i;
        EXPECT_EQ(list[i].lang, want[i].lang) << i;
    }
    // Names match regardless of case, and a lookup without a language still finds the entry stored
    // under 1033.
    EXPECT_EQ(ed.GetResource(kRtRcData, PeResId::Named("hello"))->data, "hi there");
    EXPECT_EQ(ed.GetResource(PeResId::Named("QVDATA"), 5, 1031)->data, "Daten");
    EXPECT_EQ(ed.GetResource(kRtManifest, 1, 1033)->data, qvtest::ReadHostFile(std::string(QV_FIXTURES) + "/pe/app.manifest"));
    // A language given explicitly must match; the manifest stored under 1033 is not offered as a
    // substitute for 1031.
    EXPECT_EQ(ed.GetResource(kRtManifest, 1, 1031), nullptr);
}

TEST(PeResourceEditor, RebuildWithoutChangesKeepsLayoutAndResources) {
    for (const auto& c : kFixtures) {
        SCOPED_TRACE(c.file);
        REQUIRE_FIXTURE(c.file);
        std::string file = Fixture(c.file);
        PeResourceEditor ed;
        ASSERT_TRUE(ed.LoadFromBytes(file));
        std::string out;
        ASSERT_TRUE(ed.Build(out)) << ed.ErrorText();
        EXPECT_EQ(out.size(), file.size());
        ExpectSoundImage(out, ed.ListResources());
        PeImage a, b;
        ASSERT_TRUE(a.Parse(Bytes(file), file.size()));
        ASSERT_TRUE(b.Parse(Bytes(out), out.size()));
        ASSERT_EQ(a.Sections().size(), b.Sections().size());
        for (size_t i = 0; i < a.Sections().size(); ++i) {
            EXPECT_EQ(a.Sections()[i].virtualAddress, b.Sections()[i].virtualAddress);
            // The resource section is left out because its tree is written anew and may be
            // arranged differently with the same content. Its resources were already compared
            // above.
            if (a.Sections()[i].name != ".rsrc" && a.Sections()[i].rawSize) {
                EXPECT_EQ(SectionBytes(file, a.Sections()[i], a.Sections()[i].rawSize),
                          SectionBytes(out, b.Sections()[i], b.Sections()[i].rawSize)) << a.Sections()[i].name;
            }
        }
        // A second rebuild gives the same bytes.
        PeResourceEditor again;
        ASSERT_TRUE(again.LoadFromBytes(out));
        std::string out2;
        ASSERT_TRUE(again.Build(out2));
        EXPECT_EQ(out2, out);
    }
}

TEST(PeResourceEditor, GrowingResourcesMovesTheSectionsBehind) {
    for (const auto& c : kFixtures) {
        SCOPED_TRACE(c.file);
        REQUIRE_FIXTURE(c.file);
        std::string file = Fixture(c.file);
        PeImage before;
        ASSERT_TRUE(before.Parse(Bytes(file), file.size()));
        // A copy, taken from the untouched file, so the old address and bytes can be held against
        // the rebuilt image.
        const PeSection oldReloc = before.Sections()[SectionIndex(before, ".reloc")];
        uint32_t relRva, relSize;
        ASSERT_TRUE(before.GetDataDirectory(kDirBaseReloc, relRva, relSize));
        const std::string relocBytes = SectionBytes(file, oldReloc, relSize);
        const size_t tailFrom = before.SymbolTablePointer();

        PeResourceEditor ed;
        ASSERT_TRUE(ed.LoadFromBytes(file));
        // At 70000 bytes the resource data alone exceeds 64 KB, so the section cannot grow within
        // its old padding. The pattern steps by 7 modulo 256 (3, 10, 17 and so on), so data that
        // is shifted or cut shows up in the comparison, which a constant fill would hide.
        std::string big(70000, '\0');
        for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + 3);
        // Three ways to change the tree: a new number under an existing type, a new named type
        // with a named entry and language 0, and new content for an entry that already exists.
        ed.SetResource(kRtRcData, 900, 1033, big);
        ed.SetResource(PeResId::Named("Extra Type"), PeResId::Named("Blob"), 0, "named\x01\x02");
        ed.SetResource(kRtRcData, PeResId::Named("HELLO"), 1033, "replaced");
        std::string out;
        ASSERT_TRUE(ed.Build(out)) << ed.ErrorText();
        ExpectSoundImage(out, ed.ListResources());

        PeImage after;
        ASSERT_TRUE(after.Parse(Bytes(out), out.size()));
        ASSERT_EQ(after.Sections().size(), before.Sections().size());
        int rsrc = SectionIndex(after, ".rsrc");
        EXPECT_EQ(after.Sections()[rsrc + 1].name, ".reloc");
        const PeSection& newReloc = after.Sections()[rsrc + 1];
        EXPECT_GT(newReloc.virtualAddress, oldReloc.virtualAddress);
        uint32_t newRelRva, newRelSize;
        ASSERT_TRUE(after.GetDataDirectory(kDirBaseReloc, newRelRva, newRelSize));
        // The directory entry has to follow the section to its new address, while size and content
        // stay the same. Relocation blocks store the addresses of the pages they patch, so equal
        // bytes mean that those pages did not move.
        EXPECT_EQ(newRelRva, newReloc.virtualAddress);
        EXPECT_EQ(newRelSize, relSize);
        EXPECT_EQ(SectionBytes(out, newReloc, newRelSize), relocBytes);
        uint32_t rva, size;
        ASSERT_TRUE(after.GetDataDirectory(kDirResource, rva, size));
        EXPECT_EQ(rva, after.Sections()[rsrc].virtualAddress);
        // Zero means the file has no symbol table. Otherwise everything from the table to the end
        // of the file must be carried over byte for byte, at a later offset.
        if (tailFrom) {
            // The symbol table and its strings moved with the file.
            ASSERT_GT(after.SymbolTablePointer(), tailFrom);
            EXPECT_EQ(out.substr(after.SymbolTablePointer()), file.substr(tailFrom));
        }

        TempDir t;
        qvtest::WriteHostFile(t.hostPath("grown.exe"), out);
        qvtest::WriteHostFile(t.hostPath("orig.exe"), file);
        qvtest::ExpectToolsAccept(t.hostPath("grown.exe"), ed.ListResources());
        const std::string relocs = BaseRelocListing(t.hostPath("orig.exe"));
        // Without this check, two listings that both came out empty would pass the comparison
        // below even though objdump is installed.
        if (!qvtest::FindTool("x86_64-w64-mingw32-objdump").empty()) {
            EXPECT_NE(relocs, "");
        }
        EXPECT_EQ(BaseRelocListing(t.hostPath("grown.exe")), relocs);
    }
}

// Covers the other placement strategy: when the section behind the resources has to keep its
// address, the resources go into a new section at the end of the image.
TEST(PeResourceEditor, PlacesResourcesLastWhenTheNextSectionCannotMove) {
    REQUIRE_FIXTURE("app32.exe");
    REQUIRE_FIXTURE("app32bare.exe");
    struct Case {
        const char* file;
        bool pinReloc;
    } cases[] = {{"app32.exe", true}, {"app32bare.exe", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string file = Fixture(c.file);
        PeImage pe;
        ASSERT_TRUE(pe.Parse(Bytes(file), file.size()));
        int reloc = SectionIndex(pe, ".reloc");
        ASSERT_GE(reloc, 0);
        if (c.pinReloc) {
            // Without the discardable flag the relocations may be referenced
            // by address, so they must stay where they are.
            size_t at = pe.SectionTableOffset() + 40 * reloc + 36;
            // A section header takes 40 bytes and its flags are at offset 36, so for index 5 the
            // field lies 236 bytes into the table. The patch is not followed by a new checksum, so
            // the source no longer matches its own; the built image must carry a fresh one, which
            // ExpectSoundImage checks.
            PeWrite32(reinterpret_cast<uint8_t*>(file.data()) + at, pe.Sections()[reloc].characteristics & ~kScnDiscardable);
        }
        PeResourceEditor ed;
        ASSERT_TRUE(ed.LoadFromBytes(file)) << ed.ErrorText();
        ed.SetResource(kRtManifest, 1, 1033, "<assembly/>");
        ed.SetResource(kRtRcData, 7, 1033, std::string(9000, 'x'));
        std::string out;
        ASSERT_TRUE(ed.Build(out)) << ed.ErrorText();
        ExpectSoundImage(out, ed.ListResources());
        PeImage after;
        ASSERT_TRUE(after.Parse(Bytes(out), out.size()));
        // One section more than before, so the old ones are all still counted. The new one is
        // taken from the back and not searched by name, as an earlier section may have the same
        // name.
        ASSERT_EQ(after.Sections().size(), pe.Sections().size() + 1);
        const PeSection& last = after.Sections().back();
        EXPECT_EQ(last.name, ".rsrc");
        EXPECT_EQ(after.Sections()[reloc].virtualAddress, pe.Sections()[reloc].virtualAddress);
        uint32_t rva, size;
        ASSERT_TRUE(after.GetDataDirectory(kDirResource, rva, size));
        EXPECT_EQ(rva, last.virtualAddress);
        TempDir t;
        qvtest::WriteHostFile(t.hostPath("out.exe"), out);
        qvtest::ExpectToolsAccept(t.hostPath("out.exe"), ed.ListResources());
    }
}

TEST(PeResourceEditor, ReplacesIconGroupFromIcoFile) {
    REQUIRE_FIXTURE("app64.exe");
    PeResourceEditor ed;
    ASSERT_TRUE(ed.LoadFromBytes(Fixture("app64.exe")));
    // A second group shares icon 2, which must therefore stay.
    std::string shared = ed.GetResource(kRtGroupIcon, 101)->data;
    // Trims the copied group to its second icon. The group has a 6-byte header with the count at
    // offset 4, then 14 bytes per entry, so entry two starts at 6 + 14 = 20. It is moved to offset
    // 6, and the data is cut to 6 + 14 = 20 bytes.
    PeWrite16(reinterpret_cast<uint8_t*>(shared.data()) + 4, 1);
    std::memcpy(shared.data() + 6, shared.data() + 20, 14);
    shared.resize(20);
    ed.SetResource(kRtGroupIcon, 102, 1033, shared);
    // Copies the bytes before the replacement, so that the check at the end compares against the
    // old content.
    const std::string icon2 = ed.GetResource(kRtIcon, 2)->data;

    std::string ico = qvtest::MakeIco({16, 24, 48}, 42);
    ASSERT_TRUE(ed.ReplaceIconFromIco(ico, 101)) << ed.ErrorText();
    const PeResource* grp = ed.GetResource(kRtGroupIcon, 101);
    ASSERT_NE(grp, nullptr);
    EXPECT_EQ(grp->lang, 1033);
    ASSERT_EQ(grp->data.size(), 6u + 3 * 14);
    // Icon 1 was freed and is reused; 2 is kept; then 3 and 4.
    const uint16_t wantIds[] = {1, 3, 4};
    // Entries are 14 bytes in the group but 16 in the .ico. They agree up to offset 12, where the
    // group has a 2-byte icon id and the .ico a 4-byte file offset. For i = 1 the entries
    // therefore start at 20 and 22.
    for (int i = 0; i < 3; ++i) {
        const uint8_t* e = Bytes(grp->data) + 6 + 14 * i;
        uint16_t id = PeRead16(e + 12);
        EXPECT_EQ(id, wantIds[i]);
        EXPECT_EQ(e[0], ico[6 + 16 * i]);
        EXPECT_EQ(PeRead32(e + 8), PeRead32(Bytes(ico) + 6 + 16 * i + 8));
        const PeResource* icon = ed.GetResource(kRtIcon, id, 1033);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->data, ico.substr(PeRead32(Bytes(ico) + 6 + 16 * i + 12), PeRead32(e + 8)));
    }
    EXPECT_EQ(ed.GetResource(kRtIcon, 2)->data, icon2);

    std::string out;
    ASSERT_TRUE(ed.Build(out)) << ed.ErrorText();
    ExpectSoundImage(out, ed.ListResources());
    TempDir t;
    qvtest::WriteHostFile(t.hostPath("icon.exe"), out);
    qvtest::ExpectToolsAccept(t.hostPath("icon.exe"), ed.ListResources());
    std::string wrestool = qvtest::FindTool("wrestool");
    if (!wrestool.empty()) {
        // wrestool rebuilds the .ico from the group (it writes a few bytes
        // more after the images).
        auto r = qvtest::RunTool({wrestool, "-x", "--type=14", "--name=101", t.hostPath("icon.exe")});
        EXPECT_EQ(r.out.substr(0, ico.size()), ico);
    }
}

TEST(PeResourceEditor, RejectsMalformedIcoWithoutChanging) {
    REQUIRE_FIXTURE("app64.exe");
    PeResourceEditor ed;
    ASSERT_TRUE(ed.LoadFromBytes(Fixture("app64.exe")));
    const auto before = ed.ListResources().size();
    std::string good = qvtest::MakeIco({16}, 1);
    std::string badOffset = good;
    // Offset 12 of the first entry is where the image starts. 0xFFFFFF00 plus a size of 256 or
    // more wraps round in 32 bits to a small number, so a bounds check done on a 32-bit sum would
    // let it pass.
    PeWrite32(reinterpret_cast<uint8_t*>(badOffset.data()) + 6 + 12, 0xFFFFFF00u);
    std::string zeroCount = good;
    zeroCount[4] = 0;
    const std::string cases[] = {"", "not an icon", good.substr(0, 10), badOffset, zeroCount, good.substr(0, good.size() - 1)};
    for (const auto& ico : cases) {
        EXPECT_FALSE(ed.ReplaceIconFromIco(ico, 101));
        EXPECT_EQ(ed.LastError(), kWinErrorInvalidData);
        // An unchanged count and a surviving icon 1 show that the file is checked in full before
        // the old group and its icons are dropped.
        EXPECT_EQ(ed.ListResources().size(), before);
        EXPECT_NE(ed.GetResource(kRtIcon, 1), nullptr);
    }
}

TEST(PeVersionInfo, ReadsFixtureAndRoundTripsThroughBuilder) {
    REQUIRE_FIXTURE("app64.exe");
    PeResourceEditor ed;
    ASSERT_TRUE(ed.LoadFromBytes(Fixture("app64.exe")));
    PeVersionInfo vi;
    ASSERT_TRUE(ed.ReadVersionInfo(vi));
    ASSERT_TRUE(vi.hasFixed);
    EXPECT_EQ(PeVersionInfo::FormatVersion(vi.fixed.fileVersionMS, vi.fixed.fileVersionLS), "2.0.15.300");
    EXPECT_EQ(PeVersionInfo::FormatVersion(vi.fixed.productVersionMS, vi.fixed.productVersionLS), "3.1.0.7");
    ASSERT_EQ(vi.translations.size(), 1u);
    EXPECT_EQ(vi.translations[0].lang, 0x409);
    EXPECT_EQ(vi.translations[0].codePage, 1200);
    // The string block is named after the translation in hex: language 0x0409 and code page 1200,
    // which is 0x04B0. Both the block name and the string name are found regardless of case.
    ASSERT_NE(vi.FindString("040904B0", "productversion"), nullptr);
    EXPECT_EQ(*vi.FindString("040904b0", "ProductVersion"), "3.1-beta");
    EXPECT_EQ(*vi.FindString("040904b0", "CompanyName"), "Zendrow Test");

    // Our builder writes what the resource compiler writes for the same data.
    std::string built = vi.Build();
    EXPECT_EQ(built, ed.GetResource(kRtVersion, 1)->data);

    PeVersionInfo mine;
    mine.fixed.fileVersionMS = 0x00010002;
    mine.fixed.fileVersionLS = 0x00030004;
    mine.SetString("040904b0", "Comments", "Created with Quorvane");
    // The text is UTF-8 here but UTF-16 in the block. The é needs one unit and the emoji a
    // surrogate pair, so both conversions are exercised in each direction.
    mine.SetString("040904b0", "ProductName", "Caf\xC3\xA9 \xF0\x9F\x98\x80");
    // An empty value has to survive as a present string and not vanish, so FindString must still
    // return a pointer for it below.
    mine.SetString("040904b0", "SpecialBuild", "");
    mine.translations.push_back({0x409, 1200});
    std::string bytes = mine.Build();
    PeVersionInfo back;
    ASSERT_TRUE(back.Parse(Bytes(bytes), bytes.size()));
    EXPECT_EQ(back.fixed.fileVersionLS, 0x00030004u);
    EXPECT_EQ(*back.FindString("040904b0", "ProductName"), "Caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(*back.FindString("040904b0", "SpecialBuild"), "");
    EXPECT_EQ(back.Build(), bytes);
}

TEST(PeVersionInfo, MalformedBlocksFailCleanly) {
    PeVersionInfo vi;
    vi.SetString("040904b0", "ProductVersion", "1.0");
    vi.translations.push_back({0x409, 1200});
    const std::string good = vi.Build();
    // Every truncation and every single-byte corruption is either read or
    // refused; none reads outside the block.
    for (size_t n = 0; n < good.size(); ++n) {
        PeVersionInfo out;
        std::string cut = good.substr(0, n);
        out.Parse(Bytes(cut), cut.size());
    }
    for (size_t i = 0; i < good.size(); ++i) {
        // The four values stand for zero, a tiny number, the largest byte without the top bit, and
        // all bits set, which pushes length fields towards both extremes.
        for (uint8_t v : {0x00, 0x01, 0x7F, 0xFF}) {
            std::string bad = good;
            bad[i] = static_cast<char>(v);
            PeVersionInfo out;
            out.Parse(Bytes(bad), bad.size());
        }
    }
    std::string err;
    PeVersionInfo out;
    // A block starts with three 16-bit fields, 6 bytes in all, so 4 bytes cannot hold even the
    // header. The key follows at offset 6, which is why the patch below changes its first letter.
    EXPECT_FALSE(out.Parse(Bytes(good), 4, &err));
    EXPECT_FALSE(err.empty());
    std::string wrongKey = good;
    wrongKey[6] = 'X';
    EXPECT_FALSE(out.Parse(Bytes(wrongKey), wrongKey.size(), &err));
}

TEST(PeResourceEditor, HostileHeadersFailCleanly) {
    REQUIRE_FIXTURE("app32.exe");
    const std::string file = Fixture("app32.exe");
    PeImage pe;
    ASSERT_TRUE(pe.Parse(Bytes(file), file.size()));
    // The file header follows the 4-byte signature. Its section count is at offset 2 and the size
    // of the optional header at offset 16, and the patches below use both.
    const uint32_t fh = pe.PeOffset() + 4, opt = pe.OptionalHeaderOffset();
    uint32_t rsrcRva, rsrcSize, rootOff;
    ASSERT_TRUE(pe.GetDataDirectory(kDirResource, rsrcRva, rsrcSize));
    ASSERT_TRUE(pe.RvaToOffset(rsrcRva, 16, rootOff));
    // The first entry of the root (type 16) and its subdirectory.
    const uint32_t typeEntry = rootOff + 16;
    // A directory has a 16-byte header followed by 8-byte entries, whose second half is an offset
    // from the root. The top bit marks a subdirectory and is masked off to get the offset. The
    // language level points to data with the bit clear, so the last step needs no mask.
    const uint32_t nameDir = rootOff + (PeRead32(Bytes(file) + typeEntry + 4) & 0x7FFFFFFF);
    const uint32_t langDir = rootOff + (PeRead32(Bytes(file) + nameDir + 16 + 4) & 0x7FFFFFFF);
    const uint32_t dataEntry = rootOff + PeRead32(Bytes(file) + langDir + 16 + 4);
    // Each patch overwrites one field of an otherwise intact file, so a refusal can be put down to
    // that field. Offsets count from the start of the file, and the width is 2 or 4 bytes.
    struct Patch {
        const char* what;
        uint32_t offset;
        uint32_t value;
        int width;
    } patches[] = {
        {"new header beyond the file", 0x3C, 0x7FFFFFF0, 4},
        {"new header at the end", 0x3C, uint32_t(file.size() - 2), 4},
        {"no PE signature", pe.PeOffset(), 0x00004550 ^ 1, 4},
        {"huge optional header", fh + 16, 0xFFFF, 2},
        {"huge section count", fh + 2, 0xFFFF, 2},
        {"file alignment not a power of two", opt + 36, 0x201, 4},
        {"section alignment below file alignment", opt + 32, 0x100, 4},
        {"unknown optional header kind", opt, 0x1234, 2},
        {"section beyond the file", pe.SectionTableOffset() + 20, 0x7FFFFF00, 4},
        {"root with too many entries", rootOff + 14, 0xFFFF, 2},
        {"subdirectory cycles to the root", typeEntry + 4, 0x80000000u, 4},
        {"language level points to a directory", langDir + 16 + 4, 0x80000000u | (langDir - rootOff), 4},
        {"type level points to data", typeEntry + 4, dataEntry - rootOff, 4},
        {"name string outside the section", typeEntry, 0x8000FFF0u, 4},
        {"data entry outside the section", langDir + 16 + 4, 0x7FFFFFF0, 4},
        {"data larger than the file", dataEntry + 4, 0x7FFFFFFF, 4},
        {"data address outside every section", dataEntry, 0xFFFFFF00u, 4},
        {"resource directory outside every section", pe.DataDirectoryOffset(kDirResource), 0x7FFF0000, 4},
    };
    for (const auto& p : patches) {
        SCOPED_TRACE(p.what);
        std::string bad = file;
        auto* b = reinterpret_cast<uint8_t*>(bad.data());
        if (p.width == 2) PeWrite16(b + p.offset, static_cast<uint16_t>(p.value));
        else PeWrite32(b + p.offset, p.value);
        PeResourceEditor ed;
        EXPECT_FALSE(ed.LoadFromBytes(bad));
        EXPECT_EQ(ed.LastError(), kWinErrorBadExeFormat);
        EXPECT_FALSE(ed.ErrorText().empty());
        std::string out;
        // An editor whose load failed must not produce a file either.
        EXPECT_FALSE(ed.Build(out));
    }
    // The cuts fall at telling places: one byte short of the 64-byte DOS header, right behind it,
    // inside the file header, inside the first section header, and one byte into the data of the
    // last section.
    for (size_t n : {size_t(0), size_t(1), size_t(63), size_t(64), size_t(pe.PeOffset() + 20), size_t(pe.SectionTableOffset() + 8),
                     size_t(pe.Sections().back().rawPointer + 1)}) {
        PeResourceEditor ed;
        EXPECT_FALSE(ed.LoadFromBytes(file.substr(0, n))) << n;
    }
}

// Every byte of the headers and the resource tree, each set to a few
// values: the file is either refused or read, and whatever is read can be
// rebuilt into a file that reads back the same.
TEST(PeResourceEditor, CorruptedBytesNeverBreakTheEditor) {
    REQUIRE_FIXTURE("app32.exe");
    const std::string file = Fixture("app32.exe");
    PeImage pe;
    ASSERT_TRUE(pe.Parse(Bytes(file), file.size()));
    const PeSection rsrc = pe.Sections()[SectionIndex(pe, ".rsrc")];
    std::vector<size_t> offsets;
    // Headers run to the end of the section table at 40 bytes per section. For the resource
    // section the virtual size is the limit, which leaves out the padding behind the tree.
    for (size_t i = 0; i < pe.SectionTableOffset() + 40 * pe.Sections().size(); ++i) offsets.push_back(i);
    for (size_t i = rsrc.rawPointer; i < rsrc.rawPointer + rsrc.virtualSize; ++i) offsets.push_back(i);
    size_t loaded = 0;
    for (size_t off : offsets) {
        // The last value differs from the original byte in every case, wrapping from 0xFF to 0.
        // The fixed ones may equal it, and then the file is simply unchanged.
        for (uint8_t v : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0x80), uint8_t(file[off] + 1)}) {
            std::string bad = file;
            bad[off] = static_cast<char>(v);
            PeResourceEditor ed;
            if (!ed.LoadFromBytes(bad)) {
                EXPECT_FALSE(ed.ErrorText().empty());
                continue;
            }
            ++loaded;
            // Adding a resource makes Build lay out the damaged file anew with more data than it
            // had.
            ed.SetResource(kRtRcData, 3, 1033, std::string(5000, 'r'));
            std::string out;
            // Build may still refuse a file that loaded. Once it does return an image, that image
            // has to load again with the same resources.
            if (!ed.Build(out)) continue;
            PeResourceEditor back;
            ASSERT_TRUE(back.LoadFromBytes(out)) << "offset " << off << ": " << back.ErrorText();
            ASSERT_EQ(back.ListResources().size(), ed.ListResources().size()) << "offset " << off;
            for (size_t k = 0; k < back.ListResources().size(); ++k)
                ASSERT_EQ(back.ListResources()[k].data, ed.ListResources()[k].data) << "offset " << off;
        }
    }
    // There are four tries per offset, so more than a quarter of them must load. Otherwise the
    // rebuild half of the loop would hardly be tested.
    EXPECT_GT(loaded, offsets.size());  // most single-byte changes are harmless
}

TEST(PeResourceEditor, DropsSignatureAndTheResultSignsAgain) {
    REQUIRE_FIXTURE("app64.exe");
    if (qvtest::FindTool("osslsigncode").empty() || qvtest::FindTool("openssl").empty())
        GTEST_SKIP() << "osslsigncode or openssl is missing";
    TempDir t;
    qvtest::CodeSigner signer(t);
    ASSERT_TRUE(signer.Ready());
    auto sign = [&](const std::string& in, const std::string& out) { signer.SignAndVerify(in, out); };

    qvtest::WriteHostFile(t.hostPath("a.exe"), Fixture("app64.exe"));
    sign(t.hostPath("a.exe"), t.hostPath("signed.exe"));
    const std::string signedFile = qvtest::ReadHostFile(t.hostPath("signed.exe"));

    PeResourceEditor ed;
    ASSERT_TRUE(ed.Load(qv::platform::HostToWinPath(t.hostPath("signed.exe"))));
    ed.SetResource(kRtRcData, 77, 1033, std::string(20000, 's'));
    // Saves over the very file that was loaded, so the editor must not depend on the old content
    // while writing.
    ASSERT_TRUE(ed.Save(qv::platform::HostToWinPath(t.hostPath("signed.exe")))) << ed.ErrorText();
    const std::string edited = qvtest::ReadHostFile(t.hostPath("signed.exe"));
    PeImage pe;
    ASSERT_TRUE(pe.Parse(Bytes(edited), edited.size()));
    uint32_t certOff, certSize;
    ASSERT_TRUE(pe.GetDataDirectory(kDirSecurity, certOff, certSize));
    // For the security directory the first value is a file offset, not an address in memory. Both
    // must be zero, since a signature over the old bytes cannot match the edited ones.
    EXPECT_EQ(certOff, 0u);
    EXPECT_EQ(certSize, 0u);
    // The file ends with the section data, so the certificate bytes are really gone and not just
    // no longer referenced.
    EXPECT_EQ(edited.size(), pe.EndOfSectionData());
    ExpectSoundImage(edited, ed.ListResources());
    qvtest::ExpectToolsAccept(t.hostPath("signed.exe"), ed.ListResources());
    sign(t.hostPath("signed.exe"), t.hostPath("resigned.exe"));
}

TEST(PeResourceEditor, SaveKeepsDataAfterTheSectionsAndFailsWithoutHarm) {
    REQUIRE_FIXTURE("app32.exe");
    TempDir t;
    // The space after \xE7 also ends the hex escape, which would otherwise take in the a of
    // "appended".
    const std::string overlay = "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7 appended data";
    qvtest::WriteHostFile(t.hostPath("x.exe"), Fixture("app32.exe") + overlay);
    PeResourceEditor ed;
    ASSERT_TRUE(ed.Load(t.winPath("x.exe")));
    ed.SetResource(kRtRcData, 1, 1033, std::string(3000, 'q'));
    ASSERT_TRUE(ed.Save(t.winPath("x.exe")));
    std::string saved = qvtest::ReadHostFile(t.hostPath("x.exe"));
    ASSERT_GT(saved.size(), overlay.size());
    // The resources grew by 3000 bytes, yet the appended data must still be the very end of the
    // file, unchanged.
    EXPECT_EQ(saved.substr(saved.size() - overlay.size()), overlay);
    ExpectSoundImage(saved, ed.ListResources());

    chmod(t.hostPath("x.exe").c_str(), 0444);
    EXPECT_FALSE(ed.Save(t.winPath("x.exe")));
    EXPECT_EQ(ed.LastError(), kWinErrorAccessDenied);
    chmod(t.hostPath("x.exe").c_str(), 0644);
    EXPECT_FALSE(ed.Save(t.winPath("missing\\x.exe")));
    // Both codes are accepted, because the folder is missing as well as the file.
    EXPECT_TRUE(ed.LastError() == kWinErrorFileNotFound || ed.LastError() == kWinErrorPathNotFound) << ed.LastError();
    // Neither of the two failed saves may have touched the file.
    EXPECT_EQ(qvtest::ReadHostFile(t.hostPath("x.exe")), saved);

    PeResourceEditor none;
    EXPECT_FALSE(none.Load(t.winPath("nothing.exe")));
    EXPECT_EQ(none.LastError(), kWinErrorFileNotFound);
    qvtest::WriteHostFile(t.hostPath("empty.exe"), "");
    // The file exists but holds nothing, so the error is about the format and not about a missing
    // file. After two failed loads there is also nothing to remove.
    EXPECT_FALSE(none.Load(t.winPath("empty.exe")));
    EXPECT_EQ(none.LastError(), kWinErrorBadExeFormat);
    EXPECT_FALSE(none.RemoveResource(kRtIcon, 1, 1033));
}

TEST(PeResourceEditor, RemovesResourcesByExactLanguage) {
    REQUIRE_FIXTURE("app64.exe");
    PeResourceEditor ed;
    ASSERT_TRUE(ed.LoadFromBytes(Fixture("app64.exe")));
    // The entry exists under 1031 only. Removal does not fall back to another language, though it
    // does ignore the case of the name, as the next removal shows.
    EXPECT_FALSE(ed.RemoveResource(PeResId::Named("QVDATA"), 5, 1033));
    EXPECT_EQ(ed.LastError(), kWinErrorResourceNotFound);
    EXPECT_TRUE(ed.RemoveResource(PeResId::Named("qvdata"), 5, 1031));
    EXPECT_TRUE(ed.RemoveResource(kRtManifest, 1, 1033));
    std::string out;
    ASSERT_TRUE(ed.Build(out));
    ExpectSoundImage(out, ed.ListResources());
    // Seven resources in the fixture minus the two removed leave five.
    EXPECT_EQ(ed.ListResources().size(), 5u);
}
