#include "core/FileCopyEngine.h"
#include "core/PathHelpers.h"
#include "platform/Services.h"
#include "FileEngineSinks.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv::platform;
using qvtest::HostExists;
using qvtest::ReadHostFile;
using qvtest::TempDir;
using qvtest::WriteHostFile;

namespace {

using RecordingCopy = RecordingEngine<CFileCopyEngine>;

// Every name in a host folder, hidden ones too.
std::vector<std::string> Listing(const std::string& host) {
    std::vector<std::string> r;
    for (auto& e : std::filesystem::directory_iterator(host)) r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
}

mode_t Mode(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

time_t MTime(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 ? st.st_mtime : 0;
}

void SetMTime(const std::string& host, time_t t) {
    timespec ts[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), ts, 0), 0);
}

// Makes a file that even root can neither delete nor chmod, where the file
// system allows it; undone when the object goes.
struct Immutable {
    std::string host;
    bool ok = false;
    explicit Immutable(std::string h) : host(std::move(h)) { ok = Set(true); }
    ~Immutable() {
        if (ok) Set(false);
    }
    bool Set(bool on) {
        int fd = open(host.c_str(), O_RDONLY);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return done;
    }
};

} // namespace

TEST(FileCopyEngine, InvalidSources) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("a.txt"), "x"));
    struct { std::string source; const char* text; } cases[] = {
        {"", "Source was empty"},
        {"C:\\", "Source was less than 4 characters"},
        {"abc\\", "Source did not have drive specifier"},  // checked before the trailing slash
        {t.win() + "\\", "Source ends with a slash"},
        {t.win() + "/a.txt", "Source contains invalid character"},
        {t.win() + "\\<a>.txt", "Source contains invalid character"},
    };
    for (auto& c : cases) {
        RecordingCopy e;
        e.m_source = c.source;
        e.m_destination = t.win() + "\\";
        EXPECT_EQ(e.Run(), CFileCopyEngine::kInvalidSource) << c.source;
        EXPECT_EQ(e.texts, (std::vector<std::string>{"Start copying files", c.text, "Invalid source"})) << c.source;
        EXPECT_EQ(e.m_failedList, c.source);
    }
}

TEST(FileCopyEngine, DestinationChecks) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("src/a.txt"), "x"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("cwd/x"), "x"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("cwd/sub/y"), "x"));
    const std::string src = t.winPath("src\\a.txt");

    struct { std::string dest; const char* text; } missing[] = {
        {"", nullptr},
        {t.winPath("nowhere\\"), nullptr},
        {t.winPath("src\\a.txt\\"), nullptr},  // a file is no folder
        {t.winPath("nowhere\\b.txt"), nullptr},
        {"nobackslash", nullptr},
    };
    for (auto& c : missing) {
        RecordingCopy e;
        e.m_source = src;
        e.m_destination = c.dest;
        EXPECT_EQ(e.Run(), CFileCopyEngine::kDestinationFolderMissing) << c.dest;
        EXPECT_EQ(e.texts, (std::vector<std::string>{"Start copying files", "The destination directory doesn't exist"}));
        EXPECT_EQ(e.m_failedList, c.dest);
    }

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(t.hostPath("cwd").c_str()), 0);
    struct { std::string source, dest; const char* text; } invalid[] = {
        {src, "x", "Destination was less than 2 characters"},
        {src, "sub\\y", "Destination did not have drive specifier"},
        {src, t.win() + "\\cwd/sub", "Destination contains invalid character"},
        {src, t.winPath("cwd\\b|c.txt"), "Destination contains invalid character"},
        {t.winPath("src\\*.*"), t.winPath("cwd\\x"), "Source includes wildcards but destination has a file name at the end"},
        {t.winPath("src\\?.txt"), t.winPath("cwd\\new.txt"), "Source includes wildcards but destination has a file name at the end"},
    };
    for (auto& c : invalid) {
        RecordingCopy e;
        e.m_source = c.source;
        e.m_destination = c.dest;
        EXPECT_EQ(e.Run(), CFileCopyEngine::kInvalidDestination) << c.dest;
        EXPECT_EQ(e.texts, (std::vector<std::string>{"Start copying files", c.text, "Invalid destination"})) << c.dest;
        EXPECT_EQ(e.m_failedList, c.source);
    }
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(Listing(t.hostPath("cwd")), (std::vector<std::string>{"sub", "x"}));
}

TEST(FileCopyEngine, NoSourceFile) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("src/only/a.txt"), "x"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("src/skip.txt"), "x"));
    ASSERT_EQ(mkdir(t.hostPath("dst").c_str(), 0755), 0);
    struct { std::string source; bool recurse; std::vector<std::string> exclusions; } cases[] = {
        {t.winPath("src\\missing.txt"), false, {}},
        {t.winPath("src\\*.none"), true, {}},
        {t.winPath("src\\only"), false, {}},  // a folder is no file
        {t.winPath("src\\*.txt"), true, {"*\\a.txt", t.winPath("SRC\\SKIP.TXT")}},
    };
    for (auto& c : cases) {
        RecordingCopy e;
        e.m_source = c.source;
        e.m_destination = t.winPath("dst\\");
        e.m_recurse = c.recurse;
        e.SetExclusions(c.exclusions);
        EXPECT_EQ(e.Run(), CFileCopyEngine::kNoSourceFile) << c.source;
        EXPECT_EQ(e.texts.back(), "The source file(s) doesn't exist");
        EXPECT_EQ(e.m_failedList, c.source);
    }
    EXPECT_TRUE(Listing(t.hostPath("dst")).empty());
}

TEST(FileCopyEngine, FolderCopyRecreatesTheTree) {
    TempDir t;
    for (const char* f : {"a/one.txt", "a/noext", "a/sub/two.dat", "a/sub/deeper/three.txt"})
        ASSERT_TRUE(WriteHostFile(t.hostPath(f), std::string("content of ") + f));
    ASSERT_EQ(chmod(t.hostPath("a/one.txt").c_str(), 0444), 0);
    ASSERT_EQ(chmod(t.hostPath("a/noext").c_str(), 0750), 0);
    SetMTime(t.hostPath("a/sub/two.dat"), 1100000000);
    ASSERT_EQ(mkdir(t.hostPath("b").c_str(), 0755), 0);

    RecordingCopy e;
    RecordingBar bar;
    e.m_progressBar = &bar;
    e.m_source = t.winPath("a\\*.*");
    e.m_destination = t.winPath("b\\");
    e.m_recurse = true;
    EXPECT_EQ(e.Run(), CFileCopyEngine::kSuccess);
    for (const char* f : {"one.txt", "noext", "sub/two.dat", "sub/deeper/three.txt"})
        EXPECT_EQ(ReadHostFile(t.hostPath(std::string("b/") + f)), std::string("content of a/") + f) << f;
    EXPECT_EQ(Mode(t.hostPath("b/one.txt")), 0444u);  // the source's attributes
    EXPECT_EQ(Mode(t.hostPath("b/noext")), 0750u);
    EXPECT_EQ(MTime(t.hostPath("b/sub/two.dat")), 1100000000);  // and times
    EXPECT_EQ(Listing(t.hostPath("b")), (std::vector<std::string>{"noext", "one.txt", "sub"}));  // no temporary files
    EXPECT_EQ(e.m_bytesDone, e.m_totalBytes);
    EXPECT_EQ(bar.positions.back(), 100);
    EXPECT_TRUE(std::is_sorted(bar.positions.begin() + 1, bar.positions.end()));
    EXPECT_TRUE(HostExists(t.hostPath("a/sub/deeper/three.txt")));  // a copy, not a move

    // Without recursion only the folder's own files.
    ASSERT_EQ(mkdir(t.hostPath("c").c_str(), 0755), 0);
    RecordingCopy flat;
    flat.m_source = t.winPath("a\\*.txt");
    flat.m_destination = t.winPath("c");
    EXPECT_EQ(flat.Run(), CFileCopyEngine::kSuccess);
    EXPECT_EQ(Listing(t.hostPath("c")), (std::vector<std::string>{"one.txt"}));
    EXPECT_EQ(flat.texts, (std::vector<std::string>{"Start copying files", "Copying \"" + t.winPath("a\\one.txt") + "\"",
                                                    "Copy successful", "End copying files"}));
}

TEST(FileCopyEngine, SingleFileTargets) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("src/file.bin"), "payload"));
    ASSERT_EQ(mkdir(t.hostPath("dst").c_str(), 0755), 0);
    RecordingText srcWin, dstWin;

    RecordingCopy intoFolder;
    intoFolder.m_sourceNameWindow = &srcWin;
    intoFolder.m_targetNameWindow = &dstWin;
    intoFolder.m_displayWidth = 30;
    intoFolder.m_source = t.winPath("src\\file.bin");
    intoFolder.m_destination = t.winPath("dst");
    EXPECT_EQ(intoFolder.Run(), CFileCopyEngine::kSuccess);
    EXPECT_EQ(ReadHostFile(t.hostPath("dst/file.bin")), "payload");
    EXPECT_EQ(srcWin.texts, (std::vector<std::string>{ShortenPathForDisplay(t.winPath("src\\file.bin"), 30)}));
    EXPECT_EQ(dstWin.texts, (std::vector<std::string>{ShortenPathForDisplay(t.winPath("dst\\file.bin"), 30)}));

    RecordingCopy rename;
    rename.m_source = t.winPath("src\\file.bin");
    rename.m_destination = t.winPath("dst\\renamed.bin");
    EXPECT_EQ(rename.Run(), CFileCopyEngine::kSuccess);
    EXPECT_TRUE(rename.m_destinationIsFile);
    EXPECT_EQ(ReadHostFile(t.hostPath("dst/renamed.bin")), "payload");
    EXPECT_EQ(rename.texts, (std::vector<std::string>{"Start copying files", "Copying \"" + t.winPath("src\\file.bin") + "\"",
                                                      "Copy successful", "End copying files"}));

    RecordingCopy missingFolder;
    missingFolder.m_source = t.winPath("src\\file.bin");
    missingFolder.m_destination = t.winPath("dst\\missing\\renamed.bin");
    EXPECT_EQ(missingFolder.Run(), CFileCopyEngine::kDestinationFolderMissing);
}

TEST(FileCopyEngine, ExistingTargets) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("src/a.txt"), "new"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("dst/a.txt"), "old"));

    // Without overwrite the target stays and the run succeeds.
    RecordingCopy keep;
    keep.m_source = t.winPath("src\\a.txt");
    keep.m_destination = t.winPath("dst\\");
    EXPECT_EQ(keep.Run(), CFileCopyEngine::kSuccess);
    EXPECT_EQ(ReadHostFile(t.hostPath("dst/a.txt")), "old");
    EXPECT_EQ(keep.m_totalBytes, 0u);

    // A read-only target is replaced with overwrite, keeping its name's case.
    ASSERT_EQ(rename(t.hostPath("dst/a.txt").c_str(), t.hostPath("dst/A.TXT").c_str()), 0);
    ASSERT_EQ(chmod(t.hostPath("dst/A.TXT").c_str(), 0444), 0);
    RecordingCopy replace;
    replace.m_source = t.winPath("src\\a.txt");
    replace.m_destination = t.winPath("dst\\");
    replace.m_overwrite = true;
    EXPECT_EQ(replace.Run(), CFileCopyEngine::kSuccess);
    EXPECT_EQ(Listing(t.hostPath("dst")), (std::vector<std::string>{"A.TXT"}));
    EXPECT_EQ(ReadHostFile(t.hostPath("dst/A.TXT")), "new");
    EXPECT_EQ(Mode(t.hostPath("dst/A.TXT")), Mode(t.hostPath("src/a.txt")));

    // A copy onto itself fails and leaves the file alone.
    RecordingCopy self;
    self.m_source = t.winPath("src\\a.txt");
    self.m_destination = t.winPath("SRC\\A.txt");
    self.m_overwrite = true;
    EXPECT_EQ(self.Run(), CFileCopyEngine::kCopyFailed);
    EXPECT_TRUE(self.Saw("Copy failed"));
    EXPECT_EQ(ReadHostFile(t.hostPath("src/a.txt")), "new");
}

TEST(FileCopyEngine, FailedOrCancelledCopyLeavesTargetsWhole) {
    TempDir t;
    std::string big(100000, 'n');
    ASSERT_TRUE(WriteHostFile(t.hostPath("src/big.bin"), big));
    ASSERT_TRUE(WriteHostFile(t.hostPath("src/other.bin"), "other"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("dst/big.bin"), "the old target"));
    std::atomic<int32_t> cancel{0};
    int pumps = 0;
    ScopedPump pump([&](PumpMode mode) {
        if (mode == PumpMode::OneMessage && ++pumps == 3) cancel = 1;  // in the third block
    });

    for (bool move : {false, true}) {
        cancel = 0;
        pumps = 0;
        RecordingCopy e;
        e.m_source = t.winPath("src\\*.bin");
        e.m_destination = t.winPath("dst\\");
        e.m_overwrite = true;
        e.m_move = move;
        e.m_cancelFlag = &cancel;
        EXPECT_EQ(e.Run(), CFileCopyEngine::kCopyFailed);
        EXPECT_EQ(e.m_failedList, t.winPath("src\\big.bin"));
        EXPECT_EQ(ReadHostFile(t.hostPath("dst/big.bin")), "the old target");
        EXPECT_EQ(Listing(t.hostPath("dst")), (std::vector<std::string>{"big.bin"}));  // no partial file
        EXPECT_TRUE(HostExists(t.hostPath("src/big.bin")));
        EXPECT_TRUE(e.Saw("Copy failed"));
        EXPECT_EQ(e.texts.back(), move ? "End moving files" : "End copying files");
    }

    // A new target is not left half written either.
    cancel = 0;
    pumps = 0;
    RecordingCopy fresh;
    fresh.m_source = t.winPath("src\\big.bin");
    fresh.m_destination = t.winPath("dst\\fresh.bin");
    fresh.m_cancelFlag = &cancel;
    EXPECT_EQ(fresh.Run(), CFileCopyEngine::kCopyFailed);
    EXPECT_EQ(Listing(t.hostPath("dst")), (std::vector<std::string>{"big.bin"}));
}

TEST(FileCopyEngine, StopOrGoOnAfterFailure) {
    TempDir t;
    for (const char* f : {"src/x.txt", "src/y.txt", "src/z.txt"}) ASSERT_TRUE(WriteHostFile(t.hostPath(f), f));
    // Folders in the way of x.txt and z.txt: a file cannot replace them.
    for (bool goOn : {false, true}) {
        TempDir d;
        ASSERT_EQ(mkdir(d.hostPath("x.txt").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(d.hostPath("z.txt").c_str(), 0755), 0);
        RecordingCopy e;
        e.m_source = t.winPath("src\\*.txt");
        e.m_destination = d.win();
        e.m_overwrite = true;
        e.m_continueAfterFailure = goOn;
        EXPECT_EQ(e.Run(), CFileCopyEngine::kCopyFailed);
        EXPECT_EQ(e.m_failedList, goOn ? t.winPath("src\\x.txt") + "," + t.winPath("src\\z.txt") : t.winPath("src\\x.txt"));
        EXPECT_EQ(HostExists(d.hostPath("y.txt")), goOn);
    }
}

TEST(FileCopyEngine, HiddenFilesAndProgressWithNothingToCopy) {
    TempDir t;
    for (const char* f : {"src/.hidden", "src/empty1", "src/empty2"}) ASSERT_TRUE(WriteHostFile(t.hostPath(f), ""));
    ASSERT_TRUE(WriteHostFile(t.hostPath("src/.hidden"), "secret"));
    ASSERT_EQ(mkdir(t.hostPath("dst").c_str(), 0755), 0);
    RecordingBar bar;
    RecordingCopy e;
    e.m_progressBar = &bar;
    e.m_source = t.winPath("src\\*.*");
    e.m_destination = t.winPath("dst");
    e.m_includeHiddenSystem = false;
    EXPECT_EQ(e.Run(), CFileCopyEngine::kSuccess);
    EXPECT_EQ(Listing(t.hostPath("dst")), (std::vector<std::string>{"empty1", "empty2"}));
    EXPECT_EQ(e.m_totalBytes, 0u);
    // A second run adds to the bytes done; the bar still stops at 100.
    ASSERT_TRUE(WriteHostFile(t.hostPath("src/empty1"), "now with content"));
    e.m_overwrite = true;
    EXPECT_EQ(e.Run(), CFileCopyEngine::kSuccess);
    e.m_bytesDone = 1000;
    EXPECT_EQ(e.Run(), CFileCopyEngine::kSuccess);
    for (int p : bar.positions) {
        EXPECT_GE(p, 0);
        EXPECT_LE(p, 100);
    }
}

TEST(FileCopyEngine, StampTimes) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("src/a.txt"), "x"));
    SetMTime(t.hostPath("src/a.txt"), 1000000000);
    ASSERT_EQ(mkdir(t.hostPath("dst").c_str(), 0755), 0);
    RecordingCopy e;
    e.m_source = t.winPath("src\\*.txt");
    e.m_destination = t.winPath("dst");
    e.m_stampTimes = true;
    time_t before = time(nullptr);
    EXPECT_EQ(e.Run(), CFileCopyEngine::kSuccess);
    EXPECT_GE(MTime(t.hostPath("dst/a.txt")), before);
    EXPECT_EQ(FileTimeToUnix(e.m_startTime), MTime(t.hostPath("dst/a.txt")));
}

TEST(FileCopyEngine, MoveRemovesSourcesAndEmptiedFolders) {
    TempDir t;
    for (const char* f : {"a/top.txt", "a/sub/f.txt", "a/outer/inner/g.txt"}) ASSERT_TRUE(WriteHostFile(t.hostPath(f), f));
    ASSERT_EQ(mkdir(t.hostPath("b").c_str(), 0755), 0);
    RecordingCopy e;
    e.m_source = t.winPath("a\\*.*");
    e.m_destination = t.winPath("b");
    e.m_recurse = true;
    e.m_move = true;
    EXPECT_EQ(e.Run(), CFileCopyEngine::kSuccess);
    EXPECT_EQ(e.texts.front(), "Start moving files");
    EXPECT_EQ(e.texts.back(), "End moving files");
    for (const char* f : {"top.txt", "sub/f.txt", "outer/inner/g.txt"}) EXPECT_TRUE(HostExists(t.hostPath(std::string("b/") + f)));
    // A folder emptied by the move of its own file goes; one without files
    // of its own stays, and so does the source folder.
    EXPECT_EQ(Listing(t.hostPath("a")), (std::vector<std::string>{"outer"}));
    EXPECT_TRUE(Listing(t.hostPath("a/outer")).empty());
}

TEST(FileCopyEngine, MoveFailures) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("src/writable.txt"), "w"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("src/readonly.txt"), "r"));
    ASSERT_EQ(chmod(t.hostPath("src/readonly.txt").c_str(), 0444), 0);
    ASSERT_EQ(mkdir(t.hostPath("dst").c_str(), 0755), 0);
    Immutable w(t.hostPath("src/writable.txt")), r(t.hostPath("src/readonly.txt"));
    if (!w.ok || !r.ok) GTEST_SKIP() << "the file system or user cannot make files immutable";

    struct { const char* name; const char* text; } cases[] = {
        {"writable.txt", "Failed to delete file after copy"},
        {"readonly.txt", "Failed to set source file attribute to normal durign move"},
    };
    for (auto& c : cases) {
        RecordingCopy e;
        e.m_source = t.winPath(std::string("src\\") + c.name);
        e.m_destination = t.winPath("dst");
        e.m_move = true;
        EXPECT_EQ(e.Run(), CFileCopyEngine::kCopyFailed) << c.name;
        EXPECT_TRUE(e.Saw(c.text)) << c.name;
        EXPECT_TRUE(e.Saw("Copy failed"));
        EXPECT_EQ(e.m_failedList, e.m_source);
        EXPECT_TRUE(HostExists(t.hostPath(std::string("src/") + c.name)));
        EXPECT_TRUE(HostExists(t.hostPath(std::string("dst/") + c.name)));  // the copy itself was made
    }
}
