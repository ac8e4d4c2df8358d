/*
 * Tests the diff cache on real files in a temporary folder: entries are added under a target key
 * and a source key, saved to the index file, loaded by a second cache and looked up. A lookup
 * checks the file on disk against the digest stored when the entry was added, so the tests damage,
 * replace or move files between those two steps. The fixture supplies the folder in two spellings,
 * the Windows path given to the cache and the host path used to inspect the result. Other tests
 * cover the exact index bytes, damaged indexes, failed saves and the limits on what the cache may
 * delete.
 */
#include "core/Md5Hasher.h"
#include "diff/DiffCache.h"
#include "diff/DiffFormat.h"
#include "platform/Services.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

using qvtest::HostExists;
using qvtest::ReadHostFile;
using qvtest::TempDir;
using qvtest::WriteHostFile;

namespace {

const std::string kTarget = "0123456789abcdef0123456789abcdef";
const std::string kSource = "fedcba9876543210fedcba9876543210";

// A whole diff: header for a 3-byte target, one add of "abc", the end byte.
std::string ValidDiff() {
    // The add carries three bytes, matching the target size in the header, so the result is a
    // complete diff that the lookup accepts.
    DiffHeader h;
    h.SetTargetSize(3);
    h.SetBlockSize(16);
    uint8_t head[kDiffHeaderSize];
    h.Encode(head);
    // The literal is split because a hex escape takes every hex digit that follows, and a, b and c
    // are hex digits. The end byte is added as a counted string, since a zero inside a plain
    // literal would end it.
    return std::string(reinterpret_cast<char*>(head), kDiffHeaderSize) + "\x03" "abc" + std::string(1, '\0');
}

class DiffCacheTest : public ::testing::Test {
protected:
    std::string CacheWin() const { return td.winPath("cache"); }
    std::string CacheHost(const std::string& rel = "") const {
        return rel.empty() ? td.hostPath("cache") : td.hostPath("cache/" + rel);
    }
    std::string IndexHost() const { return CacheHost("pc_arch.dat"); }

    // A cache loaded from the folder.
    std::unique_ptr<CDiffCache> Loaded() {
        auto c = std::make_unique<CDiffCache>();
        // EXPECT is used because the ASSERT macros can't appear in a function that returns a
        // value; after a failed load the test goes on with an unloaded cache.
        EXPECT_TRUE(c->Load(CacheWin())) << c->GetLastError();
        return c;
    }
    // Saves and loads again, so entries come from the index file.
    std::unique_ptr<CDiffCache> Reloaded(CDiffCache& c) {
        // The first cache stays alive and unchanged; the returned one is a separate object that
        // knows only what the index file holds.
        EXPECT_TRUE(c.Save()) << c.GetLastError();
        return Loaded();
    }

    // GoogleTest builds a new fixture object for each test, so each one starts with its own
    // folder.
    TempDir td;
};

TEST_F(DiffCacheTest, LoadCreatesMissingFolderAndSaveWritesTwoEmptyLists) {
    CDiffCache c;
    ASSERT_TRUE(c.Load(CacheWin() + "\\\\"));
    EXPECT_TRUE(c.IsLoaded());
    EXPECT_TRUE(std::filesystem::is_directory(CacheHost()));
    EXPECT_EQ(c.GetArchivePath(), CacheWin() + "\\pc_arch.dat");  // trailing backslashes trimmed
    ASSERT_TRUE(c.Save());
    // The length is given because the bytes are all zero: two 16-bit counts, one for the
    // compressed sizes and one for the full files.
    EXPECT_EQ(ReadHostFile(IndexHost()), std::string("\0\0\0\0", 4));
}

TEST_F(DiffCacheTest, DiffAndCompressedSizeFoundAgainByDigest) {
    // The files must exist before AddDiff, which takes the digest of the file as it is at that
    // moment.
    WriteHostFile(CacheHost("diff_000001.dif"), ValidDiff());
    WriteHostFile(CacheHost("diff_000002.dif"), ValidDiff() + "x");
    WriteHostFile(CacheHost("diff_000003.dif"), "whole target");
    auto c = Loaded();
    CFullFile* f = c->AddFullFile(kTarget);
    f->AddDiff(kSource, CacheWin() + "\\diff_000001.dif", false);
    f->AddDiff(kSource, CacheWin() + "\\diff_000002.dif", false);  // same key: never found
    // A whole copy of the target needs no source file and is stored under the key "0".
    f->AddDiff("0", CacheWin() + "\\diff_000003.dif", true);
    c->AddCompressedSize(kTarget, 1234);
    c->AddCompressedSize(kTarget, 99);  // second record of a key: never found

    auto d = Reloaded(*c);
    CFullFile* g = d->FindFullFile(kTarget);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(d->FindFullFile(kSource), nullptr);
    EXPECT_EQ(d->FindFullFile("0123456789ABCDEF0123456789ABCDEF"), nullptr);  // keys are case-sensitive

    CDiffFile* e = g->FindDiff(kSource, false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->m_diffPath, CacheWin() + "\\diff_000001.dif");
    EXPECT_FALSE(e->IsFullCopy());
    CMd5Hasher md5;
    // Hashes the expected content separately, which shows that the digest covers the whole file,
    // header included, and survives the index.
    EXPECT_EQ(e->m_md5, md5.HashString(ValidDiff()));

    CDiffFile* whole = g->FindDiff("0", false);
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(whole->IsFullCopy());
    EXPECT_EQ(g->FindDiff("no such key", false), nullptr);
    // The second entry with the same key is still kept and saved; it is merely hidden by the first
    // one in a search.
    EXPECT_EQ(g->m_diffs.size(), 3u);

    uint32_t size = 0;
    EXPECT_TRUE(d->FindCompressedSize(kTarget, size));
    EXPECT_EQ(size, 1234u);
    EXPECT_FALSE(d->FindCompressedSize(kSource, size));
    // A failed search leaves the caller's variable alone, so the size from the earlier hit is
    // still there.
    EXPECT_EQ(size, 1234u);
}

TEST_F(DiffCacheTest, TouchRefreshesLastUsedTime) {
    WriteHostFile(CacheHost("diff_000001.dif"), ValidDiff());
    auto c = Loaded();
    CDiffFile* e = c->AddFullFile(kTarget)->AddDiff(kSource, CacheWin() + "\\diff_000001.dif", false);
    EXPECT_GT(e->m_lastUsed, 1000000000);
    // A value no clock would give: 5 after the reload proves that the time came from the index,
    // and any later large value that it was refreshed.
    e->m_lastUsed = 5;
    auto d = Reloaded(*c);
    CFullFile* f = d->FindFullFile(kTarget);
    CDiffFile* found = f->FindDiff(kSource, false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_lastUsed, 5);
    // The second argument decides whether a hit counts as use: the search with false left the time
    // at 5, the one with true sets it to now.
    EXPECT_EQ(f->FindDiff(kSource, true), found);
    EXPECT_GT(found->m_lastUsed, 1000000000);
}

// Pins the index format byte by byte, so a change in field order, width or class names shows up
// here before it makes existing indexes unreadable.
TEST_F(DiffCacheTest, GoldenIndexBytes) {
    auto c = Loaded();
    c->AddCompressedSize("k1", 0x1234);
    CFullFile* f = c->AddFullFile("t1");
    CDiffFile* a = f->AddDiff("s1", "C:\\c\\d1.dif", false);
    CDiffFile* b = f->AddDiff("0", "C:\\c\\d2.dif", true);
    // Digests and times are set by hand, because the real ones depend on files that aren't there
    // and on the clock.
    a->m_md5 = "m1";
    a->m_lastUsed = 0x01020304;
    b->m_md5 = "m2";
    b->m_lastUsed = 0x0A0B0C0D;
    ASSERT_TRUE(c->Save());

    // Strings are stored as one length byte and then the text, which is enough for the short ones
    // here.
    auto text = [](const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; };
    // The first object of a class is preceded by the marker FFFF, the version 1, a 16-bit name
    // length and the class name.
    auto cls = [](const std::string& name) {
        return std::string("\xFF\xFF\x01\x00", 4) + std::string(1, static_cast<char>(name.size())) +
               std::string(1, '\0') + name;
    };
    std::string expected;
    expected += std::string("\x01\x00", 2);                    // one compressed size
    expected += cls("CCompressedSizeOb");                       // class 1, object 2
    // Numbers are stored low byte first, so 0x1234 becomes 34 12 00 00.
    expected += text("k1") + std::string("\x34\x12\x00\x00", 4);
    expected += std::string("\x01\x00", 2);                    // one full file
    expected += cls("CFullFile");                               // class 3, object 4
    expected += text("t1") + std::string("\x02\x00", 2);       // two diffs
    expected += cls("CDiffFile");                               // class 5, object 6
    expected += text("s1") + text("C:\\c\\d1.dif") + text("m1");
    expected += std::string("\x04\x03\x02\x01", 4) + std::string("\x00\x00\x00\x00", 4);
    // Classes and objects share one running number. The second CDiffFile doesn't repeat its class
    // name but refers to class 5 with the high bit set: 0x8005, stored as 05 80.
    expected += std::string("\x05\x80", 2);                    // object of class 5
    expected += text("0") + text("C:\\c\\d2.dif") + text("m2");
    expected += std::string("\x0D\x0C\x0B\x0A", 4) + std::string("\x01\x00\x00\x00", 4);
    EXPECT_EQ(ReadHostFile(IndexHost()), expected);

    auto d = Loaded();
    CFullFile* g = d->FindFullFile("t1");
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->m_diffs.size(), 2u);
    const CDiffFile& back = *g->m_diffs.back();
    EXPECT_EQ(back.m_sourceKey, "0");
    EXPECT_EQ(back.m_diffPath, "C:\\c\\d2.dif");
    EXPECT_EQ(back.m_md5, "m2");
    EXPECT_EQ(back.m_lastUsed, 0x0A0B0C0D);
    EXPECT_TRUE(back.IsFullCopy());
}

// Every kind of damage drops the entry and deletes its file in the folder.
TEST_F(DiffCacheTest, DamagedOrMissingEntryIsDroppedAndItsFileDeleted) {
    // file bytes -> new bytes ("<gone>" removes the file; "<folder>", "<link>" and "<pipe>" put
    // a folder, a link to a valid copy elsewhere or a pipe in its place, which must stay)
    using Damage = std::function<std::string(std::string)>;
    struct Case {
        const char* name;
        bool fullCopy;
        Damage damage;
        size_t padding = 0;  // bytes after a valid diff's own, past the first read
    } cases[] = {
        {"diff removed", false, [](std::string) { return std::string("<gone>"); }},
        {"diff truncated in header", false, [](std::string s) { return s.substr(0, 10); }},
        {"diff cut after header", false, [](std::string s) { return s.substr(0, s.size() - 1); }},
        {"diff body changed", false, [](std::string s) { return s.replace(kDiffHeaderSize + 1, 1, "X"); }},
        {"wrong magic", false, [](std::string s) { return s.replace(0, 1, "X"); }},
        {"format version 2", false, [](std::string s) { return s.replace(8, 1, "\x02"); }},
        {"reserved word set", false, [](std::string s) { return s.replace(12, 1, "\x01"); }},
        {"whole copy removed", true, [](std::string) { return std::string("<gone>"); }},
        {"whole copy changed", true, [](std::string s) { return s.replace(0, 1, "T"); }},
        {"whole copy truncated", true, [](std::string s) { return s.substr(0, 3); }},
        {"diff replaced by a folder", false, [](std::string) { return std::string("<folder>"); }},
        {"diff replaced by a link to a copy", false, [](std::string) { return std::string("<link>"); }},
        {"whole copy replaced by a link to a copy", true, [](std::string) { return std::string("<link>"); }},
        {"diff replaced by a pipe", false, [](std::string) { return std::string("<pipe>"); }},
        {"long diff changed in its last byte", false, [](std::string s) { return s.replace(s.size() - 1, 1, "X"); },
         10000},
        {"long diff cut by one byte", false, [](std::string s) { return s.substr(0, s.size() - 1); }, 10000},
        {"long whole copy changed past its first read", true,
         [](std::string s) { return s.replace(5000, 1, "X"); }, 9000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Starts each case without the index and files of the one before, which would otherwise be
        // loaded again.
        std::filesystem::remove_all(CacheHost());
        const std::string bytes =
            (k.fullCopy ? std::string("the whole target file") : ValidDiff()) + std::string(k.padding, 'p');
        WriteHostFile(CacheHost("diff_000001.dif"), bytes);
        std::string key = k.fullCopy ? "0" : kSource;
        auto c = Loaded();
        c->AddFullFile(kTarget)->AddDiff(key, CacheWin() + "\\diff_000001.dif", k.fullCopy);
        // The entry is saved and reloaded while the file is still whole, so the digest in the
        // index describes the good bytes and the damage comes afterwards.
        auto d = Reloaded(*c);

        std::string changed = k.damage(bytes);
        const std::string path = CacheHost("diff_000001.dif"), copy = td.hostPath("copy.dif");
        // The original must go first, since a folder, link or pipe can't be created under a name
        // already taken.
        if (changed[0] == '<') std::filesystem::remove(path);
        if (changed == "<folder>") std::filesystem::create_directory(path);
        else if (changed == "<link>") {
            WriteHostFile(copy, bytes);
            std::filesystem::create_symlink(copy, path);
        } else if (changed == "<pipe>") ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        else if (changed != "<gone>") WriteHostFile(path, changed);

        CFullFile* f = d->FindFullFile(kTarget);
        // The pipe case also needs a lookup that doesn't wait: nobody writes to the pipe, so an
        // ordinary blocking open for reading would hang the test here.
        EXPECT_EQ(f->FindDiff(key, true), nullptr);
        EXPECT_TRUE(f->m_diffs.empty());
        // What the cache did not write is never followed nor removed.
        const auto status = std::filesystem::symlink_status(path);
        // The status was taken with symlink_status, which describes the link itself; following it
        // would report the regular file behind it.
        if (changed == "<folder>") EXPECT_TRUE(std::filesystem::is_directory(status));
        else if (changed == "<link>") {
            EXPECT_TRUE(std::filesystem::is_symlink(status));
            EXPECT_EQ(ReadHostFile(copy), bytes);
        } else if (changed == "<pipe>") EXPECT_TRUE(std::filesystem::is_fifo(status));
        else EXPECT_FALSE(HostExists(path));

        // A fresh entry for the key takes the place of the dropped one.
        WriteHostFile(CacheHost("diff_000002.dif"), bytes);
        f->AddDiff(key, CacheWin() + "\\diff_000002.dif", k.fullCopy);
        // The full file object stays usable after losing its last diff, so a caller may drop,
        // rebuild and add within the same pointer.
        EXPECT_NE(f->FindDiff(key, false), nullptr);
    }
}

TEST_F(DiffCacheTest, ReadOnlyDamagedDiffIsDeleted) {
    WriteHostFile(CacheHost("diff_000001.dif"), ValidDiff());
    auto c = Loaded();
    c->AddFullFile(kTarget)->AddDiff(kSource, CacheWin() + "\\diff_000001.dif", false);
    WriteHostFile(CacheHost("diff_000001.dif"), "no header at all, but long enough");
    // The write permission is taken away only after the damaged text is in place, as the rewrite
    // itself needs it.
    std::filesystem::permissions(CacheHost("diff_000001.dif"), std::filesystem::perms::owner_read);
    EXPECT_EQ(c->FindFullFile(kTarget)->FindDiff(kSource, false), nullptr);
    EXPECT_FALSE(HostExists(CacheHost("diff_000001.dif")));
}

TEST_F(DiffCacheTest, EntryAddedForMissingFileIsNeverTrusted) {
    auto c = Loaded();
    c->AddFullFile(kTarget)->AddDiff(kSource, CacheWin() + "\\diff_000001.dif", false);
    // With no file to hash, the digest stays empty. It can't equal the digest of a real file, so
    // even a valid diff that appears later under this name is rejected and deleted.
    EXPECT_EQ(c->FindFullFile(kTarget)->m_diffs.front()->m_md5, "");
    WriteHostFile(CacheHost("diff_000001.dif"), ValidDiff());  // appears later
    EXPECT_EQ(c->FindFullFile(kTarget)->FindDiff(kSource, false), nullptr);
    EXPECT_FALSE(HostExists(CacheHost("diff_000001.dif")));
}

// Index entries naming files outside the cache folder are never trusted
// and never deleted, whether the file there is whole or not.
TEST_F(DiffCacheTest, EntryOutsideFolderDeletesNothing) {
    std::filesystem::create_directories(CacheHost("sub"));
    std::filesystem::create_directories(td.hostPath("outside"));
    // Gives the cache folder a link that leads out of it, so a path can look as if it were inside
    // and still name a file elsewhere.
    std::filesystem::create_directory_symlink(td.hostPath("outside"), CacheHost("link"));
    const std::string cache = CacheWin();
    struct Case {
        // The rows reach the victim directly, through "..", with forward slashes and through the
        // link. For example, cache\sub\..\..\outside climbs two levels and ends beside the cache.
        // A file in a subfolder is refused too, as only files directly in the folder count. The
        // last two rows, a bare name and the folder itself, have no victim file.
        std::string path;      // as stored in the index
        std::string victim;    // host file it names
    } cases[] = {
        {td.winPath("outside\\victim.dif"), td.hostPath("outside/victim.dif")},
        {cache + "\\..\\outside\\victim.dif", td.hostPath("outside/victim.dif")},
        {cache + "\\sub\\..\\..\\outside\\victim.dif", td.hostPath("outside/victim.dif")},
        {cache + "/../outside/victim.dif", td.hostPath("outside/victim.dif")},
        {cache + "\\sub\\victim.dif", CacheHost("sub/victim.dif")},
        {cache + "\\link\\victim.dif", td.hostPath("outside/victim.dif")},
        {"victim.dif", ""},
        {cache, ""},
    };
    // In the first pass the victim is a valid diff, so its place alone must cause the refusal; the
    // second pass adds bad contents, the case in which a file inside the folder would be deleted.
    for (bool damaged : {false, true}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(k.path + (damaged ? " damaged" : " whole"));
            if (!k.victim.empty()) WriteHostFile(k.victim, ValidDiff());
            auto c = Loaded();
            c->AddFullFile(kTarget)->AddDiff(kSource, k.path, false);
            auto d = Reloaded(*c);
            if (damaged && !k.victim.empty()) WriteHostFile(k.victim, "garbage");
            CFullFile* f = d->FindFullFile(kTarget);
            EXPECT_EQ(f->FindDiff(kSource, false), nullptr);
            EXPECT_TRUE(f->m_diffs.empty());
            if (!k.victim.empty()) {
                EXPECT_TRUE(HostExists(k.victim));
            }
            // The last row names the cache folder itself, which must survive the dropping of its
            // entry.
            EXPECT_TRUE(std::filesystem::is_directory(CacheHost()));
        }
    }
}

TEST_F(DiffCacheTest, UnloadedCacheTrustsCheckedFilesButDeletesNothing) {
    // A cache that was never loaded (a build without a cache folder) still
    // finds its own entries; a damaged one is dropped and left on disk.
    WriteHostFile(td.hostPath("tmp/diff_000001.dif"), ValidDiff());
    // Without Load there is no folder to measure paths against, so the digest alone decides about
    // an entry, and with no folder of its own the cache removes no file.
    CDiffCache c;
    CFullFile* f = c.AddFullFile(kTarget);
    f->AddDiff(kSource, td.winPath("tmp\\diff_000001.dif"), false);
    EXPECT_NE(f->FindDiff(kSource, true), nullptr);
    WriteHostFile(td.hostPath("tmp/diff_000001.dif"), "damaged");
    EXPECT_EQ(f->FindDiff(kSource, true), nullptr);
    EXPECT_TRUE(HostExists(td.hostPath("tmp/diff_000001.dif")));
}

TEST_F(DiffCacheTest, DamagedIndexIsSetAsideAndCacheStartsEmpty) {
    std::string golden;
    {
        auto c = Loaded();
        c->AddCompressedSize(kTarget, 7);
        c->AddFullFile(kTarget)->AddDiff(kSource, CacheWin() + "\\diff_000001.dif", false);
        ASSERT_TRUE(c->Save());
        golden = ReadHostFile(IndexHost());
    }
    // The cuts and the extra byte are made from a real index. The huge count is the word FFFF
    // followed by FF FF FF 7F, which is 0x7FFFFFFF read low byte first, with no data behind it.
    // The last row shows that an index that could be read to its end is still rejected when a byte
    // is left over.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"truncated", golden.substr(0, golden.size() / 2)},
        {"last byte missing", golden.substr(0, golden.size() - 1)},
        {"garbage", "This is not a cache index at all.\r\n"},
        {"huge count", std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6)},
        {"trailing bytes", golden + "x"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::filesystem::remove_all(CacheHost());
        WriteHostFile(IndexHost(), k.bytes);
        CDiffCache c;
        // A damaged index isn't a load failure: the cache starts empty and usable, and the old
        // bytes are moved unchanged to a numbered name.
        ASSERT_TRUE(c.Load(CacheWin()));
        EXPECT_TRUE(c.IsLoaded());
        EXPECT_EQ(c.GetArchivePath(), CacheWin() + "\\pc_arch.dat");
        EXPECT_TRUE(c.GetCompressedSizes().empty());
        EXPECT_TRUE(c.GetFullFiles().empty());
        EXPECT_FALSE(HostExists(IndexHost()));
        EXPECT_EQ(ReadHostFile(IndexHost() + ".bad-1"), k.bytes);

        // The empty cache works.
        c.AddCompressedSize(kSource, 42);
        ASSERT_TRUE(c.Save());
        auto d = Loaded();
        uint32_t size = 0;
        EXPECT_TRUE(d->FindCompressedSize(kSource, size));
        EXPECT_EQ(size, 42u);
    }
}

// An earlier set-aside file is never overwritten; the new one gets the number after it.
TEST_F(DiffCacheTest, SecondDamagedIndexTakesNextFreeName) {
    WriteHostFile(IndexHost() + ".bad-1", "earlier");
    WriteHostFile(IndexHost(), "junk");
    auto c = Loaded();
    EXPECT_EQ(ReadHostFile(IndexHost() + ".bad-1"), "earlier");
    EXPECT_EQ(ReadHostFile(IndexHost() + ".bad-2"), "junk");
}

// Set-aside indexes never pile up into a cache that turns itself off: the
// newest few stay, each damage is reported.
TEST_F(DiffCacheTest, SetAsideIndexesKeepOnlyTheNewest) {
    // The recording services must be in place before the first Load, because the warnings checked
    // at the end are collected there.
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scoped(&services);
    std::filesystem::create_directories(CacheHost());
    // The gap between 3 and 9998 matters: the next number is one above the highest, 10000, and not
    // the free 4, so higher numbers stay the newer ones.
    for (int n : {1, 2, 3, 9998, 9999}) WriteHostFile(IndexHost() + ".bad-" + std::to_string(n), "old");
    // Has the prefix but no number, so it neither affects the numbering nor is cleared away.
    WriteHostFile(CacheHost("pc_arch.dat.bad-x"), "not one of them");
    for (int round = 0; round < 3; ++round) {
        WriteHostFile(IndexHost(), "junk " + std::to_string(round));
        CDiffCache c;
        ASSERT_TRUE(c.Load(CacheWin())) << round;
        EXPECT_TRUE(c.IsLoaded());
        EXPECT_FALSE(HostExists(IndexHost()));
    }
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(CacheHost()))
        left.push_back(e.path().filename().string());
    // The folder is listed in no particular order. Sorting by text puts 10000 before 9998, which
    // explains the order of the expected names.
    std::sort(left.begin(), left.end());
    // The three rounds added 10000, 10001 and 10002; with 9998 and 9999 that makes the five
    // highest numbers, while 1, 2 and 3 are gone.
    EXPECT_EQ(left, (std::vector<std::string>{"pc_arch.dat.bad-10000", "pc_arch.dat.bad-10001",
                                              "pc_arch.dat.bad-10002", "pc_arch.dat.bad-9998",
                                              "pc_arch.dat.bad-9999", "pc_arch.dat.bad-x"}));
    EXPECT_EQ(ReadHostFile(IndexHost() + ".bad-10002"), "junk 2");
    ASSERT_EQ(services.warnings.size(), 3u);
    EXPECT_NE(services.warnings[0].find("pc_arch.dat.bad-10000"), std::string::npos) << services.warnings[0];
}

TEST_F(DiffCacheTest, LoadFailures) {
    // The folder path names a file.
    WriteHostFile(td.hostPath("file"), "x");
    CDiffCache a;
    // A failed load leaves no path behind, and a later Save refuses with its own message instead
    // of writing somewhere unexpected.
    EXPECT_FALSE(a.Load(td.winPath("file")));
    EXPECT_FALSE(a.IsLoaded());
    EXPECT_EQ(a.GetArchivePath(), "");
    EXPECT_FALSE(a.Save());
    EXPECT_EQ(a.GetLastError(), "Error: Cache not loaded");

    // The index cannot be opened: nothing is set aside.
    std::filesystem::create_directories(CacheHost("pc_arch.dat"));
    CDiffCache b;
    EXPECT_FALSE(b.Load(CacheWin()));
    EXPECT_NE(b.GetLastError(), "");
    EXPECT_EQ(b.GetArchivePath(), "");
    EXPECT_TRUE(std::filesystem::is_directory(IndexHost()));
    EXPECT_FALSE(HostExists(IndexHost() + ".bad-1"));
}

// Writing the index fails part way (the file size limit is hit): the old
// index stays whole and nothing is left beside it.
TEST_F(DiffCacheTest, FailedSaveKeepsOldIndex) {
    auto c = Loaded();
    c->AddCompressedSize(kTarget, 1);
    ASSERT_TRUE(c->Save());
    const std::string old = ReadHostFile(IndexHost());
    // Fifty records with a 32-character key each need at least 1600 bytes, far beyond the limit of
    // 64 set below, so the write is sure to be cut short.
    for (int i = 0; i < 50; ++i) c->AddCompressedSize(kSource, static_cast<uint32_t>(i));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default; when it is ignored,
    // the write returns an error that Save can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, because an unprivileged process can't raise its hard limit
    // again.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool ok = c->Save();
    // Limit and handler are put back before any check, since they apply to the whole process and
    // would also hit the test's own output.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_NE(c->GetLastError(), "");
    EXPECT_EQ(ReadHostFile(IndexHost()), old);
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(CacheHost())) {
        (void)e;
        ++entries;
    }
    // The index is the only entry left, so no partly written file remains in the folder.
    EXPECT_EQ(entries, 1);
}

// The extension is matched without regard to case, and neither subfolders nor folders with a
// matching name are taken.
TEST_F(DiffCacheTest, ListDiffFilesTakesOnlyTheFolderOwnDifFiles) {
    WriteHostFile(CacheHost("diff_000001.dif"), "a");
    WriteHostFile(CacheHost("B.DIF"), "b");
    WriteHostFile(CacheHost("notes.txt"), "c");
    WriteHostFile(CacheHost("sub/diff_000002.dif"), "d");
    std::filesystem::create_directories(CacheHost("folder.dif"));
    // Links count as what they lead to: only a file is listed.
    std::filesystem::create_symlink(CacheHost("diff_000001.dif"), CacheHost("link.dif"));
    std::filesystem::create_directory_symlink(CacheHost("folder.dif"), CacheHost("to-folder.dif"));
    std::filesystem::create_symlink(CacheHost("nothing"), CacheHost("gone.dif"));
    auto c = Loaded();
    // A null list is allowed and does nothing.
    c->ListDiffFiles(nullptr);
    std::vector<std::string> list{"kept"};
    c->ListDiffFiles(&list);
    // The paths are appended in sorted order after what the list already held, so "kept" stays
    // first. The link is listed here, although a lookup would refuse a link put in place of a
    // diff.
    EXPECT_EQ(list, (std::vector<std::string>{"kept", CacheWin() + "\\B.DIF", CacheWin() + "\\diff_000001.dif",
                                              CacheWin() + "\\link.dif"}));
    EXPECT_EQ(c->GetFolder(), CacheWin() + "\\");

    CDiffCache none;
    none.ListDiffFiles(&list);
    // A cache that was never loaded has no folder to list, so the four names from before are
    // unchanged.
    EXPECT_EQ(list.size(), 4u);
}

// Clear takes the cache back to its state before Load: the folder and index paths go along with
// both lists, so it must be loaded again before it can save.
TEST_F(DiffCacheTest, ClearEmptiesEverything) {
    auto c = Loaded();
    c->AddCompressedSize(kTarget, 3);
    c->AddFullFile(kTarget);
    c->Clear();
    EXPECT_FALSE(c->IsLoaded());
    EXPECT_EQ(c->GetFolder(), "");
    EXPECT_EQ(c->GetArchivePath(), "");
    EXPECT_EQ(c->FindFullFile(kTarget), nullptr);
    uint32_t size = 0;
    EXPECT_FALSE(c->FindCompressedSize(kTarget, size));
}

} // namespace
