/*
 * Runs the file delete engine and the directory path creator on real files in a temporary folder
 * and checks what is left on disk. A delete test builds a tree, fills in the engine's public
 * fields, calls Run and compares the result code, m_failedList and the recorded texts or bar
 * positions. Recycle bin answers and message pumping come from replacement services held by scoped
 * objects, and QUORVANE_DRIVES maps drives and shares to host folders. Where several runs share a
 * tree, the later ones rely on what the earlier ones left behind.
 */
#include "core/CreateDirectoryPath.h"
#include "core/FileDeleteEngine.h"
#include "platform/HostFile.h"
#include "platform/Services.h"
#include "FileEngineSinks.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace qv::platform;
using qvtest::HostExists;
using qvtest::ScopedEnv;
using qvtest::TempDir;
using qvtest::WriteHostFile;

namespace {

using RecordingDelete = RecordingEngine<CFileDeleteEngine>;

// Answers recycle bin requests with a handler while the object lives. scope is built with the
// address of services, so services is declared first and outlives it, and the object must not be
// copied or moved. An empty handler, such as one made from nullptr, is replaced by one that
// refuses, because calling an empty std::function throws.
struct ScopedRecycleBin {
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scope{&services};
    explicit ScopedRecycleBin(std::function<bool(const std::string&)> h) {
        services.recycleAnswer = h ? std::move(h) : [](const std::string&) { return false; };
    }
};

// The size test comes first: with a tail longer than s the subtraction would wrap round and
// compare would throw.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

TEST(FileDeleteEngine, InvalidSources) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("keep.txt"), "x"));
    // "C:\" has three characters and also ends with a backslash, so its expected text fixes the
    // order of the checks: length before trailing slash.
    struct { std::string source; const char* text; } cases[] = {
        {"", "Source was empty"},
        {"C:\\", "Source was less than 4 characters"},
        {t.win() + "\\", "Source ends with a slash"},  // even though the folder exists
        {"keep.txt", "Source did not have drive specifier"},
        {t.win() + "/keep.txt", "Source contains invalid character"},
        {t.win() + "\\k|*.txt", "Source contains invalid character"},
        {t.win() + "\\\"keep.txt\"", "Source contains invalid character"},
    };
    for (auto& c : cases) {
        RecordingDelete e;
        e.m_source = c.source;
        EXPECT_EQ(e.Run(false), CFileDeleteEngine::kInvalidSource) << c.source;
        // The whole list is compared, so a refused source sends these three texts and no "End
        // deleting files".
        EXPECT_EQ(e.texts, (std::vector<std::string>{"Start deleting files", c.text, "Invalid source"})) << c.source;
        EXPECT_EQ(e.m_failedList, c.source);
    }
    EXPECT_TRUE(HostExists(t.hostPath("keep.txt")));
}

TEST(FileDeleteEngine, SingleFileAndStatusTexts) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("dir/a.txt"), "x"));
    ASSERT_EQ(chmod(t.hostPath("dir/a.txt").c_str(), 0444), 0);  // read-only goes too
    RecordingDelete e;
    RecordingBar bar;
    RecordingText status;
    e.m_progressBar = &bar;
    e.m_statusWindow = &status;
    // The case differs from the name on disk; the file is still found, and the status text below
    // shows the stored name a.txt.
    e.m_source = t.winPath("dir\\A.TXT");
    EXPECT_EQ(e.Run(true), CFileDeleteEngine::kSuccess);
    EXPECT_FALSE(HostExists(t.hostPath("dir/a.txt")));
    EXPECT_TRUE(HostExists(t.hostPath("dir")));  // the source's own folder stays
    EXPECT_EQ(e.texts, (std::vector<std::string>{"Start deleting files", t.winPath("dir\\a.txt"), "Delete successful",
                                                 "End deleting files"}));
    EXPECT_EQ(bar.positions, (std::vector<int>{0, 100, 100}));
    EXPECT_EQ(status.texts.back(), "Done");
    EXPECT_EQ(e.m_done, 1u);

    // A single file that is not there, or a pattern that matches nothing: nothing to do.
    RecordingDelete missing;
    missing.m_source = t.winPath("dir\\gone.txt");
    EXPECT_EQ(missing.Run(false), CFileDeleteEngine::kSuccess);
    RecordingDelete nomatch;
    nomatch.m_source = t.winPath("dir\\*.none");
    EXPECT_EQ(nomatch.Run(false), CFileDeleteEngine::kSuccess);
}

TEST(FileDeleteEngine, PatternWithAndWithoutRecursion) {
    TempDir t;
    for (const char* f : {"root/a.dat", "root/b.txt", "root/sub/c.dat", "root/sub/deeper/d.dat", "root/only/e.dat"})
        ASSERT_TRUE(WriteHostFile(t.hostPath(f), "x"));
    ASSERT_EQ(mkdir(t.hostPath("root/empty").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(t.hostPath("root/only/nested").c_str(), 0755), 0);
    ASSERT_TRUE(WriteHostFile(t.hostPath("onlyfolders/sub/x.dat"), "x"));

    // Only subfolders and no recursion: nothing to delete.
    CFileDeleteEngine flat;
    flat.m_source = t.winPath("onlyfolders\\*.*");
    EXPECT_EQ(flat.Run(false), CFileDeleteEngine::kSuccess);
    EXPECT_TRUE(HostExists(t.hostPath("onlyfolders/sub/x.dat")));

    CFileDeleteEngine e;
    e.m_source = t.winPath("root\\*.dat");
    e.m_recurse = true;
    EXPECT_EQ(e.Run(false), CFileDeleteEngine::kSuccess);
    EXPECT_TRUE(HostExists(t.hostPath("root/b.txt")));
    // sub and only go once their .dat files are deleted, and empty goes although it held nothing
    // from the start. only can go only after its empty subfolder nested.
    for (const char* gone : {"root/a.dat", "root/sub", "root/only", "root/empty"}) EXPECT_FALSE(HostExists(t.hostPath(gone))) << gone;
    EXPECT_TRUE(HostExists(t.hostPath("root")));
}

TEST(FileDeleteEngine, HiddenFilesKeptAndProgressStaysInRange) {
    TempDir t;
    for (const char* f : {"d/.h1", "d/.h2", "d/.h3", "d/z.txt"}) ASSERT_TRUE(WriteHostFile(t.hostPath(f), "x"));
    RecordingDelete e;
    RecordingBar bar;
    e.m_progressBar = &bar;
    e.m_source = t.winPath("d\\*.*");
    e.m_includeHiddenSystem = false;
    EXPECT_EQ(e.Run(false), CFileDeleteEngine::kSuccess);
    for (const char* f : {"d/.h1", "d/.h2", "d/.h3"}) EXPECT_TRUE(HostExists(t.hostPath(f))) << f;
    EXPECT_FALSE(HostExists(t.hostPath("d/z.txt")));
    // Each passed-over file shrinks the total below the count done.
    for (int p : bar.positions) {
        // A plain percentage would leave the range here: 2 done out of a total of 1 would give
        // 200.
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 100);
    }
    EXPECT_EQ(bar.positions.back(), 100);
    // Four files match; the three dot files count as hidden and are taken off, 4 - 3 = 1.
    EXPECT_EQ(e.m_total, 1u);
}

TEST(FileDeleteEngine, FailuresStopOrGoOn) {
    TempDir t;
    for (const char* f : {"d/a.txt", "d/b.txt", "d/c.txt", "d/d.txt"}) ASSERT_TRUE(WriteHostFile(t.hostPath(f), "x"));
    // The recycle bin refuses a.txt and c.txt and takes the others.
    std::vector<std::string> binned;
    // binned is declared before bin, so the captured reference outlives the handler. Accepting a
    // file has to remove it here, as the handler stands in for the real bin.
    ScopedRecycleBin bin([&](const std::string& p) {
        if (EndsWith(p, "a.txt") || EndsWith(p, "c.txt")) return false;
        binned.push_back(p);
        return RemoveFile(p);
    });
    {
        RecordingDelete e;
        RecordingText status;
        e.m_statusWindow = &status;
        e.m_source = t.winPath("d\\*.txt");
        e.m_useRecycleBin = true;
        // a.txt comes first and is refused. With m_continueAfterFailure unset the run ends there,
        // so all four files are still present for the next block.
        EXPECT_EQ(e.Run(false), CFileDeleteEngine::kDeleteFailed);
        EXPECT_EQ(e.m_failedList, t.winPath("d\\a.txt"));
        EXPECT_TRUE(binned.empty());
        EXPECT_TRUE(e.Saw("Delete failed"));
        EXPECT_TRUE(e.Saw("Failed to delete one or more files"));
        EXPECT_EQ(status.texts.back(), "Error");
    }
    {
        RecordingDelete e;
        e.m_source = t.winPath("d\\*.txt");
        e.m_useRecycleBin = true;
        e.m_continueAfterFailure = true;
        EXPECT_EQ(e.Run(false), CFileDeleteEngine::kDeleteFailed);
        EXPECT_EQ(e.m_failedList, t.winPath("d\\a.txt") + "," + t.winPath("d\\c.txt"));
        EXPECT_EQ(binned, (std::vector<std::string>{t.winPath("d\\b.txt"), t.winPath("d\\d.txt")}));
    }
    // A recycle bin that refuses the file leaves the deletion failed and the file in place.
    ScopedRecycleBin none(nullptr);
    CFileDeleteEngine e;
    e.m_source = t.winPath("d\\a.txt");
    e.m_useRecycleBin = true;
    EXPECT_EQ(e.Run(false), CFileDeleteEngine::kDeleteFailed);
    EXPECT_TRUE(HostExists(t.hostPath("d/a.txt")));
}

TEST(FileDeleteEngine, CancelAndVanishedFilesStopTheRun) {
    TempDir t;
    // ASSERT_TRUE returns from the lambda alone, so a failed write is reported but the test
    // carries on.
    auto make = [&] {
        for (const char* f : {"d/s1/a.txt", "d/s2/b.txt", "d/s2/c.txt"}) ASSERT_TRUE(WriteHostFile(t.hostPath(f), "x"));
    };
    const std::string second = t.winPath("d\\s2\\b.txt");
    std::atomic<int32_t> cancel{0};
    int pumps = 0;
    ScopedPump pump([&](PumpMode) { ++pumps; });
    // Lets a test act at the moment a file is announced: the text is recorded first, then the hook
    // runs, before that file is deleted.
    struct Engine : RecordingDelete {
        std::function<void(const std::string&)> onText;
        void OnStatusText(const std::string& t) override {
            RecordingDelete::OnStatusText(t);
            if (onText) onText(t);
        }
    };

    for (bool removeEmptied : {true, false}) {
        make();
        cancel = 0;
        Engine e;
        // The cancel comes while the second file is up.
        e.onText = [&](const std::string& text) {
            if (text == second) cancel = 1;
        };
        e.m_source = t.winPath("d\\*.txt");
        e.m_recurse = true;
        e.m_cancelFlag = &cancel;
        e.m_removeEmptiedFolders = removeEmptied;
        EXPECT_EQ(e.Run(true), CFileDeleteEngine::kDeleteFailed);
        EXPECT_FALSE(HostExists(t.hostPath("d/s1/a.txt")));
        EXPECT_TRUE(HostExists(t.hostPath("d/s2/b.txt")));
        // s1 is empty once a.txt is gone. With m_removeEmptiedFolders it is removed before the run
        // reaches s2, so the later cancel does not save it.
        EXPECT_EQ(HostExists(t.hostPath("d/s1")), !removeEmptied);  // the folder pass never ran
        // A cancel is not charged to a file: the list stays empty although the result code and
        // closing text are those of a failure.
        EXPECT_TRUE(e.m_failedList.empty());
        EXPECT_TRUE(e.Saw("Failed to delete one or more files"));
    }

    // Pumping off: the pump is never asked, the cancel flag still read.
    pumps = 0;
    // cancel is still 1 from the loop's last pass, so b.txt, the first file left, is not deleted.
    CFileDeleteEngine quiet;
    quiet.m_source = t.winPath("d\\*.txt");
    quiet.m_recurse = true;
    quiet.m_cancelFlag = &cancel;
    EXPECT_EQ(quiet.Run(false), CFileDeleteEngine::kDeleteFailed);
    EXPECT_EQ(pumps, 0);
    EXPECT_TRUE(HostExists(t.hostPath("d/s2/b.txt")));

    // A file that vanished after the scan.
    make();
    Engine e;
    e.onText = [&](const std::string& text) {
        if (text == second) unlink(t.hostPath("d/s2/b.txt").c_str());
    };
    e.m_source = t.winPath("d\\*.txt");
    e.m_recurse = true;
    // b.txt existed at the scan but not at its deletion, which is a failure, unlike a source that
    // matches nothing to begin with. The run stops there and leaves c.txt.
    EXPECT_EQ(e.Run(true), CFileDeleteEngine::kDeleteFailed);
    EXPECT_TRUE(e.Saw("Delete failed"));
    EXPECT_TRUE(HostExists(t.hostPath("d/s2/c.txt")));
    // The count was reset before the quiet run, which added nothing, so these pumps belong to the
    // Run(true) above.
    EXPECT_GT(pumps, 0);
}

TEST(CreateDirectoryPath, DrivesSharesAndFailures) {
    TempDir t;
    ASSERT_EQ(mkdir(t.hostPath("share").c_str(), 0755), 0);
    ASSERT_TRUE(WriteHostFile(t.hostPath("c/file"), "x"));
    // A semicolon separates the two entries. Q: and noshare have none, which is why they fail
    // below.
    std::string map = "C=" + t.hostPath("c") + ";\\\\srv\\share=" + t.hostPath("share");
    ScopedEnv env("QUORVANE_DRIVES", map.c_str());
    // The working directory is compared at the end, after successful and failed calls alike,
    // because creating a path must not change it.
    char cwdBefore[4096];
    ASSERT_NE(getcwd(cwdBefore, sizeof cwdBefore), nullptr);

    EXPECT_NE(CreateDirectoryPath("  C:\\a\\b\\\\  "), 0);
    EXPECT_TRUE(HostExists(t.hostPath("c/a/b")));
    EXPECT_NE(CreateDirectoryPath("C:\\a\\b"), 0);  // already there
    EXPECT_NE(CreateDirectoryPath("C:"), 0);
    EXPECT_NE(CreateDirectoryPath("\\\\srv\\share\\x\\y"), 0);
    EXPECT_TRUE(HostExists(t.hostPath("share/x/y")));

    EXPECT_EQ(CreateDirectoryPath("\\\\srv\\noshare\\x"), 0);
    EXPECT_EQ(CreateDirectoryPath("Q:\\x"), 0);
    EXPECT_EQ(CreateDirectoryPath("relative\\x"), 0);
    EXPECT_EQ(CreateDirectoryPath("C"), 0);
    EXPECT_EQ(CreateDirectoryPath(""), 0);
    // A file in the way stops the walk; what was made before stays.
    EXPECT_EQ(CreateDirectoryPath("C:\\file\\sub"), 0);
    // The path is walked as written: fresh is made, ".." steps back, and file stops the walk.
    // Collapsed beforehand to C:\file\sub, it would leave no fresh folder.
    EXPECT_EQ(CreateDirectoryPath("C:\\fresh\\..\\file\\sub"), 0);
    EXPECT_TRUE(HostExists(t.hostPath("c/fresh")));

    char cwdAfter[4096];
    ASSERT_NE(getcwd(cwdAfter, sizeof cwdAfter), nullptr);
    EXPECT_STREQ(cwdBefore, cwdAfter);
}
