/*
 * Checks the conversion between Windows paths and host paths, and the file calls built on it,
 * against real files in a temporary folder. QUORVANE_DRIVES supplies the mapping of drives and
 * shares, and ScopedEnv sets it for the span of a test. Small tables cover single rules, while the
 * larger tests compare with a slow reference, written out in namespace winpathtest, that asks
 * lstat and opendir directly. Those comparisons run again under ScopedStatusCache or
 * ScopedHostPathCache, because a cache may change the cost but not the answer.
 */
#include "platform/HostFile.h"
#include "platform/StatusCache.h"
#include "platform/WinPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sstream>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qv::platform;
using qvtest::ScopedEnv;
using qvtest::TempDir;

// The drive letter comes out in upper case and a bare "C:" gains its backslash, while the share
// keeps the case it was written in. ".." takes off the part before it and stops at the root, so
// C:\..\.. is C:\.
TEST(WinPath, NormalizeTable) {
    struct { const char* in; const char* out; } cases[] = {
        {"c:\\a\\b", "C:\\a\\b"},
        {"C:/a//b/", "C:\\a\\b"},
        {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
        {"C:\\..\\..", "C:\\"},
        {"C:", "C:\\"},
        {"\\\\srv\\share\\x\\..\\y", "\\\\srv\\share\\y"},
    };
    for (auto& c : cases) EXPECT_EQ(NormalizeWinPath(c.in), c.out) << c.in;
}

TEST(WinPath, RoundTripThroughRootDrive) {
    ScopedEnv env("QUORVANE_DRIVES", nullptr);
    EXPECT_EQ(HostToWinPath("/home/ada/x.exe"), "Z:\\home\\ada\\x.exe");
    EXPECT_EQ(HostToWinPath("/"), "Z:\\");
    std::string host;
    ASSERT_TRUE(WinToHostPath("Z:\\", host));
    EXPECT_EQ(host, "/");
}

TEST(WinPath, MappedLetterAndLongestPrefix) {
    TempDir t;
    // The share's folder lies inside that of C:, so a path under it matches both mappings and the
    // longer one must win: /share/a becomes \\SERVER\SHARE\a and not C:\share\a. The share's name
    // comes back in upper case although the spec has it mixed.
    std::string spec = "C=" + t.host() + ";\\\\Server\\Share=" + t.host() + "/share";
    ScopedEnv env("QUORVANE_DRIVES", spec.c_str());
    EXPECT_EQ(HostToWinPath(t.host() + "/x/y.txt"), "C:\\x\\y.txt");
    EXPECT_EQ(HostToWinPath(t.host()), "C:\\");
    EXPECT_EQ(HostToWinPath(t.host() + "/share/a"), "\\\\SERVER\\SHARE\\a");
    std::string host;
    ASSERT_TRUE(WinToHostPath("c:\\x\\y.txt", host));
    EXPECT_EQ(host, t.host() + "/x/y.txt");
    ASSERT_TRUE(WinToHostPath("\\\\server\\share\\a", host));
    EXPECT_EQ(host, t.host() + "/share/a");
}

TEST(WinPath, UnmappedDriveNamesNothing) {
    ScopedEnv env("QUORVANE_DRIVES", nullptr);
    std::string host;
    EXPECT_FALSE(WinToHostPath("Q:\\anything", host));
    EXPECT_FALSE(WinToHostPath("\\\\nobody\\share\\x", host));
}

TEST(WinPath, CaseInsensitiveComponentsFirstInByteOrder) {
    TempDir t;
    // The host file system must keep upper and lower case apart, as these two names differ in
    // nothing else.
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("Dir/setup.exe"), "a"));
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("Dir/SETUP.exe"), "b"));
    std::string host;
    ASSERT_TRUE(WinToHostPath(t.winPath("DIR\\Setup.EXE"), host));
    // "SETUP.exe" sorts before "setup.exe" in byte order.
    EXPECT_EQ(host, t.hostPath("Dir/SETUP.exe"));
    ASSERT_TRUE(WinToHostPath(t.winPath("dir\\setup.exe"), host));
    EXPECT_EQ(host, t.hostPath("Dir/setup.exe"));  // exact match wins
    // A folder that is found takes its spelling from the disk, Dir. From the first part that
    // matches nothing, the rest stays as written.
    ASSERT_TRUE(WinToHostPath(t.winPath("dir\\new\\file"), host));
    EXPECT_EQ(host, t.hostPath("Dir/new/file"));

    // Links: a path that exists as spelled through one is taken as spelled;
    // a link to nothing is itself an entry.
    ASSERT_EQ(symlink(t.hostPath("Dir").c_str(), t.hostPath("Link").c_str()), 0);
    ASSERT_EQ(symlink(t.hostPath("none").c_str(), t.hostPath("Dangling").c_str()), 0);
    struct {
        const char* win;
        const char* host;
    } cases[] = {
        {"Link\\setup.exe", "Link/setup.exe"},
        {"LINK\\Setup.exe", "Link/SETUP.exe"},
        {"Dangling", "Dangling"},
        {"dangling\\x", "Dangling/x"},
        {"Dir\\setup.exe\\x", "Dir/setup.exe/x"},
        {"Dir\\", "Dir"},
    };
    // A file in the middle does not stop the conversion: Dir\setup.exe\x still gives a host path,
    // and it is left to the system to refuse it.
    for (const auto& c : cases) {
        ASSERT_TRUE(WinToHostPath(t.winPath(c.win), host)) << c.win;
        EXPECT_EQ(host, t.hostPath(c.host)) << c.win;
    }
}

// Within a ScopedHostPathCache every path resolves as it does without one,
// however often its folders come up; after it, the disk is read afresh.
TEST(WinPath, FolderCacheGivesTheSameAnswers) {
    TempDir t;
    for (const char* f : {"Dir/setup.exe", "Dir/SETUP.exe", "Dir/Sub/a.txt", "Other/b.txt"})
        ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath(f), "x")) << f;
    ASSERT_EQ(symlink(t.hostPath("Dir").c_str(), t.hostPath("Link").c_str()), 0);
    const char* paths[] = {
        "Dir\\setup.exe", "DIR\\Setup.EXE",     "dir\\setup.exe",     "dir\\new\\file",
        "DIR\\SUB\\A.TXT", "Dir\\Sub\\missing.txt", "dir\\sub\\MISSING.txt", "Missing\\x\\y",
        "LINK\\Setup.exe", "link\\sub\\a.txt",   "Other\\B.TXT",       "dir",
    };
    std::vector<std::string> plain;
    for (const char* p : paths) {
        std::string host;
        ASSERT_TRUE(WinToHostPath(t.winPath(p), host)) << p;
        plain.push_back(host);
    }
    // The cached rounds compare with plain alone, so two entries are pinned to known answers
    // first. Index 1 is DIR\Setup.EXE, which takes SETUP.exe as the first in byte order; index 6
    // is a missing name that keeps its own spelling below folders spelled as on disk.
    EXPECT_EQ(plain[1], t.hostPath("Dir/SETUP.exe"));
    EXPECT_EQ(plain[6], t.hostPath("Dir/Sub/MISSING.txt"));
    {
        ScopedHostPathCache cache;
        // The inner scope ends with each round while the outer one lives on, so nesting is covered
        // too, and the second round asks again for folders the first has looked up.
        for (int round = 0; round < 2; ++round) {
            ScopedHostPathCache inner;
            for (size_t i = 0; i < std::size(paths); ++i) {
                std::string host;
                ASSERT_TRUE(WinToHostPath(t.winPath(paths[i]), host)) << paths[i];
                EXPECT_EQ(host, plain[i]) << paths[i] << ", round " << round;
            }
        }
        std::string host;
        EXPECT_FALSE(WinToHostPath("Q:\\x\\y", host)) << "an unmapped drive still names nothing";
    }
    // Until now the same path ended in MISSING.txt as written. An answer kept beyond the scope
    // would still say so, whereas a fresh look finds Missing.txt.
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("Dir/Sub/Missing.txt"), "x"));
    std::string host;
    ASSERT_TRUE(WinToHostPath(t.winPath("dir\\sub\\MISSING.txt"), host));
    EXPECT_EQ(host, t.hostPath("Dir/Sub/Missing.txt"));
}

namespace winpathtest {

// One mapping as the reference needs it. The host has no trailing slash, because parts are
// appended as "/" plus the name, and so the host's root is the empty string.
struct RefMapping {
    std::string root;  // upper case
    std::string host;
};

// Changes ASCII letters alone, so the bytes of a UTF-8 name pass through and É and é remain
// different names.
std::string RefUpper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// The lexical form done the long way: the root ("C:" upper-cased, a share
// as written) and the list of parts, "." and empty ones dropped, ".." taking
// the one before off. A relative path is taken from cwdWin. False for a
// share without its server or its name.
bool ReferenceNormalize(std::string p, const std::string& cwdWin, std::string& root, std::vector<std::string>& parts) {
    if (p.empty()) return false;
    std::replace(p.begin(), p.end(), '/', '\\');
    std::string rest;
    if (p.size() >= 2 && p[0] == '\\' && p[1] == '\\') {
        // s1 is the backslash that ends the server and s2 the one that ends the share. In
        // \\srv\share\x they are at 5 and 11, so root is \\srv\share and rest is x. With nothing
        // after the share s2 is npos, and substr takes the whole string as root.
        const size_t s1 = p.find('\\', 2);
        if (s1 == std::string::npos || s1 == 2) return false;  // no server
        const size_t s2 = p.find('\\', s1 + 1);
        if (s2 == s1 + 1) return false;  // no share
        root = p.substr(0, s2);
        rest = s2 == std::string::npos ? "" : p.substr(s2 + 1);
    } else if (p.size() >= 2 && isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        // What follows the colon is taken from the drive's root even without a backslash, so
        // C:Dir\File.txt means C:\Dir\File.txt.
        root = RefUpper(p.substr(0, 1)) + ":";
        rest = p.substr(2);
    } else if (p[0] == '\\') {
        // The first two characters of cwdWin are its drive, so cwdWin must lie on a drive letter
        // and not on a share. With C:\Dir, the path \Dir\File.txt becomes C:\Dir\File.txt, which
        // the branch above then handles.
        return ReferenceNormalize(cwdWin.substr(0, 2) + p, cwdWin, root, parts);
    } else {
        return ReferenceNormalize(cwdWin + "\\" + p, cwdWin, root, parts);
    }
    parts.clear();
    std::string part;
    std::istringstream in(rest);
    while (std::getline(in, part, '\\')) {
        if (part.empty() || part == ".") continue;
        // Only the exact ".." climbs, so "..." and "..x" are kept as names. At the root there is
        // nothing to take off, and C:\..\..\Dir ends as C:\Dir.
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else {
            parts.push_back(part);
        }
    }
    return true;
}

// The conversion done the long way, component by component with no
// shortcut: the lexical form, the mapping, then each part as spelled when
// lstat finds it, else the first entry of its folder equal to it ignoring
// ASCII case in byte order, and once a part matches nothing the rest as
// written.
bool ReferenceToHost(const std::string& p, const std::string& cwdWin, const std::vector<RefMapping>& maps,
                     std::string& out) {
    std::string root;
    std::vector<std::string> parts;
    if (!ReferenceNormalize(p, cwdWin, root, parts)) return false;
    root = RefUpper(root);
    const RefMapping* mapping = nullptr;
    for (const auto& m : maps)
        if (m.root == root) mapping = &m;
    if (!mapping) return false;
    // For Z: this starts out empty. As each part brings its own slash, the first lstat then sees a
    // path such as /home, and just opendir and the final result need "/" put in.
    std::string cur = mapping->host;
    bool found = true;
    for (const auto& name : parts) {
        if (found) {
            struct stat st;
            // With lstat and not stat, a link to nothing still counts as an entry found as
            // spelled.
            if (lstat((cur + "/" + name).c_str(), &st) == 0) {
                cur += "/" + name;
                continue;
            }
            std::vector<std::string> matches;
            if (DIR* d = opendir(cur.empty() ? "/" : cur.c_str())) {
                // readdir promises no order, so the matches are gathered and sorted afterwards.
                // std::string compares by byte value, which puts SETUP.exe (S is 0x53) before
                // setup.exe (s is 0x73). If cur is a file, opendir fails, there are no matches,
                // and the part is taken as written.
                while (dirent* e = readdir(d))
                    if (RefUpper(e->d_name) == RefUpper(name) && strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
                        matches.push_back(e->d_name);
                closedir(d);
            }
            std::sort(matches.begin(), matches.end());
            if (!matches.empty()) {
                cur += "/" + matches.front();
                continue;
            }
            // Nothing can exist below a name that was not found, so the disk is not asked again:
            // C:\DIR\Missing\deeper ends in Dir/Missing/deeper, with the first folder corrected
            // and the rest as given.
            found = false;
        }
        cur += "/" + name;
    }
    out = cur.empty() ? "/" : cur;
    return true;
}

// Moves the process into another folder and back again at the end of the scope. Locals are
// destroyed in reverse order, so an object declared after its TempDir leaves that folder before
// the TempDir goes. The current folder belongs to the whole process, so two of these must be
// nested and not overlap.
class ScopedChdir {
public:
    explicit ScopedChdir(const std::string& to) {
        char buf[4096];
        m_old = getcwd(buf, sizeof buf) ? buf : "/";
        EXPECT_EQ(chdir(to.c_str()), 0);
    }
    ~ScopedChdir() { EXPECT_EQ(chdir(m_old.c_str()), 0); }

private:
    std::string m_old;
};

} // namespace winpathtest

// Every path gives what the long way gives, its lexical form and its host
// path: normal forms read in place and
// the rest normalised first, names that exist in another case, names that do
// not exist at all, links, UNC shares, relative paths; with no cache, under
// the build's status cache and under the folder cache.
TEST(WinPath, ConversionMatchesTheComponentByComponentReference) {
    using namespace winpathtest;
    TempDir t;
    const std::string c = t.hostPath("c"), share = t.hostPath("share");
    // Mixed/x and Mixed/X differ in case alone and hold different files, which shows that the
    // search does not back out of a folder once chosen: C:\MIXED\x\2.txt goes into x, which exists
    // as spelled, and ends as the missing Mixed/x/2.txt although X holds a 2.txt.
    for (const char* f : {"c/Dir/File.txt", "c/Dir/setup.exe", "c/Dir/SETUP.exe", "c/Dir/Sub/a.txt", "c/Dir/a.",
                          "c/Dir/...", "c/Mixed/x/1.txt", "c/Mixed/X/2.txt", "c/Caf\xc3\xa9/\xc3\x9cn\xc3\xaf.txt",
                          "c/B/b/B/deep.txt", "share/A/b.txt", "d/Only.txt"})
        ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath(f), "x")) << f;
    ASSERT_EQ(symlink((c + "/Dir").c_str(), (c + "/Link").c_str()), 0);
    ASSERT_EQ(symlink((c + "/none").c_str(), (c + "/Dir/Dangling").c_str()), 0);
    // The spec has a drive in lower case, a host path with a trailing slash and a share in mixed
    // case. The maps below state the same mappings in the form the reference expects, upper-case
    // roots and no trailing slash, with Z: added for the host's root.
    const std::string spec = "C=" + c + ";d=" + t.hostPath("d") + "/;\\\\Srv\\Share=" + share;
    ScopedEnv drives("QUORVANE_DRIVES", spec.c_str());
    const std::vector<RefMapping> maps = {
        {"Z:", ""}, {"C:", c}, {"D:", t.hostPath("d")}, {"\\\\SRV\\SHARE", share}};
    // Relative paths depend on the process's current folder, while the reference takes its own
    // from cwdWin, so the two must name the same place.
    ScopedChdir here(c + "/Dir");
    const std::string cwdWin = "C:\\Dir";
    // The temporary folder as reached through Z:, for example Z:\tmp\x for /tmp/x. Its upper-case
    // form in the list below makes the search by case start at the host's root.
    std::string zTmp = t.host();
    std::replace(zTmp.begin(), zTmp.end(), '/', '\\');
    zTmp = "Z:" + zTmp;

    std::vector<std::string> paths = {
        "C:\\Dir\\File.txt", "c:\\dir\\FILE.TXT", "C:/Dir//File.txt/", "C:\\Dir\\.\\Sub\\..\\File.txt",
        "C:\\..\\..\\Dir\\file.txt", "C:", "C:\\", "c:", "C:Dir\\File.txt", "C:\\\\Dir\\\\\\Sub\\A.TXT",
        "C:\\Dir\\Sub\\", "C:\\Dir\\Sub\\.", "C:\\Dir\\Sub\\..", "C:\\Missing", "C:\\Missing\\x\\y",
        "C:\\Dir\\missing.txt", "C:\\DIR\\Missing\\deeper", "C:\\dir\\setup.exe", "C:\\DIR\\Setup.EXE",
        "C:\\Dir\\SETUP.EXE", "C:\\Dir\\a.", "C:\\Dir\\A.", "C:\\Dir\\...", "C:\\Dir\\....", "C:\\Dir\\.x",
        "C:\\Dir\\..x", "C:\\Mixed\\X\\1.txt", "C:\\MIXED\\x\\2.txt", "C:\\mixed\\X\\2.TXT",
        "C:\\b\\B\\b\\DEEP.TXT", "C:\\Caf\xc3\xa9\\\xc3\x9cn\xc3\xaf.txt", "C:\\CAF\xc3\xa9\\\xc3\x9cN\xc3\xaf.TXT",
        "C:\\CAF\xc3\x89\\\xc3\x9cn\xc3\xaf.txt", "C:\\Link\\setup.exe", "C:\\LINK\\Sub\\a.txt",
        "C:\\Dir\\Dangling", "C:\\dir\\dangling\\x", "C:\\Dir\\File.txt\\x", "C:\\Dir\\FILE.TXT\\x",
        "D:\\only.txt", "d:/Only.txt", "D:\\", "\\\\srv\\share\\A\\b.txt", "\\\\SRV\\SHARE\\a\\B.TXT",
        "//srv/share/a/b.txt", "\\\\srv/share\\A", "\\\\srv\\share", "\\\\srv\\share\\", "\\\\srv\\share\\..\\A",
        "\\\\srv", "\\\\srv\\", "\\\\\\x\\y", "\\\\srv\\\\share\\A", "\\\\other\\share\\x", "Q:\\x", "q:",
        "File.txt", "sub\\A.TXT", ".\\File.txt", "..\\Dir\\File.txt", "..\\..\\..", "\\Dir\\File.txt", "\\",
        "", ".", "Sub\\..\\..\\Mixed", zTmp + "\\c\\Dir\\File.txt", RefUpper(zTmp) + "\\C\\DIR\\FILE.TXT",
        zTmp + "\\c\\nothing\\here", "Z:\\", "Z:", "z:\\..",
    };
    for (const auto& p : paths) {
        std::string root;
        std::vector<std::string> parts;
        // Paths the reference rejects say nothing about a lexical form and are passed over here.
        // The check below still requires their conversion to fail.
        if (!ReferenceNormalize(p, cwdWin, root, parts)) continue;
        std::string want = root;
        for (const auto& part : parts) want += "\\" + part;
        // A drive's root keeps its backslash, as in C:\, while a share's root is written without
        // one.
        if (parts.empty() && root[0] != '\\') want += "\\";
        EXPECT_EQ(NormalizeWinPath(p), want) << p;
    }
    auto check = [&](const char* how) {
        for (const auto& p : paths) {
            std::string got = "untouched", want;
            const bool ok = WinToHostPath(p, got);
            ASSERT_EQ(ok, ReferenceToHost(p, cwdWin, maps, want)) << how << ": " << p;
            if (ok) {
                EXPECT_EQ(got, want) << how << ": " << p;
            }
        }
    };
    check("plain");
    {
        ScopedStatusCache cache;
        check("status cache");
        // The second pass meets whatever the first has left in the cache, so kept answers are
        // compared as well as first lookups.
        check("status cache, again");
    }
    {
        ScopedHostPathCache cache;
        check("folder cache");
        check("folder cache, again");
    }
}

// What the file calls answer for a Windows path is what the system calls
// answer for its host path (found the long way): whether it is there, its
// kind and size, why it cannot be read, what opens and with which error,
// with and without the status cache. An open with O_CREAT of a name there in
// another case opens that file and makes no second one.
TEST(HostFile, AnswersAsTheSystemDoesForTheConvertedPath) {
    using namespace winpathtest;
    TempDir t;
    const std::string c = t.hostPath("c");
    for (const char* f : {"Dir/File.txt", "Dir/setup.exe", "Dir/SETUP.exe", "Dir/Sub/a.txt", "Caf\xc3\xa9/x.bin"})
        ASSERT_TRUE(qvtest::WriteHostFile(c + "/" + f, f)) << f;
    ASSERT_EQ(symlink((c + "/Dir").c_str(), (c + "/Link").c_str()), 0);
    ASSERT_EQ(symlink((c + "/none").c_str(), (c + "/Dir/Dangling").c_str()), 0);
    ASSERT_EQ(symlink((c + "/Dir/File.txt").c_str(), (c + "/Dir/ToFile").c_str()), 0);
    // A pipe exists without being a regular file. IsExistingFile must accept it, while
    // OpenRegularFileForReading must refuse it and may not wait for a writer, or the test would
    // hang.
    ASSERT_EQ(mkfifo((c + "/Dir/Pipe").c_str(), 0600), 0);
    ScopedEnv drives("QUORVANE_DRIVES", ("C=" + c).c_str());
    const std::vector<RefMapping> maps = {{"Z:", ""}, {"C:", c}};
    const char* paths[] = {
        "C:\\Dir\\File.txt", "C:\\DIR\\FILE.TXT", "c:/dir//file.txt", "C:\\Dir\\SETUP.EXE", "C:\\Dir\\setup.exe",
        "C:\\Dir", "C:\\dir\\", "C:\\Dir\\SUB", "C:\\LINK\\sub\\A.TXT", "C:\\Dir\\Dangling", "C:\\Dir\\dangling",
        "C:\\Dir\\ToFile", "C:\\dir\\TOFILE", "C:\\Dir\\Pipe", "C:\\Dir\\missing", "C:\\Missing\\x",
        "C:\\Dir\\File.txt\\x", "C:\\CAF\xc3\xa9\\X.BIN", "C:\\", "Q:\\x",
    };
    auto check = [&](const char* how) {
        for (const char* p : paths) {
            SCOPED_TRACE(std::string(how) + ": " + p);
            std::string ref;
            const bool mapped = ReferenceToHost(p, "C:\\", maps, ref);
            struct stat st;
            // stat follows links, so Dangling counts as not there although its entry exists. The
            // lstat further down picks out that case, where the reason must be kLinkToNothing.
            const bool there = mapped && stat(ref.c_str(), &st) == 0;
            EXPECT_EQ(PathExists(p), there);
            EXPECT_EQ(IsDirectory(p), there && S_ISDIR(st.st_mode));
            EXPECT_EQ(IsExistingFile(p), there && !S_ISDIR(st.st_mode));
            uint64_t size = 12345;
            EXPECT_EQ(GetFileSize64(p, size), there);
            if (there) {
                EXPECT_EQ(size, static_cast<uint64_t>(st.st_size));
            }
            const std::string why = NonRegularFileReason(p);
            EXPECT_EQ(why.empty(), there && S_ISREG(st.st_mode)) << why;
            struct stat lst;
            if (mapped && !there && lstat(ref.c_str(), &lst) == 0) {
                EXPECT_EQ(why, kLinkToNothing);
            }
            const int reg = OpenRegularFileForReading(p);
            EXPECT_EQ(reg >= 0, there && S_ISREG(st.st_mode));
            if (reg >= 0) close(reg);
            // The flags bring out errors as well as successes: O_NOFOLLOW refuses a path whose
            // last part is a link, such as ToFile, and opening for writing refuses a folder.
            for (int flags : {O_RDONLY, O_RDONLY | O_NOFOLLOW, O_WRONLY | O_APPEND}) {
                if (mapped && there && S_ISFIFO(st.st_mode)) continue;  // would wait for the other end
                errno = 0;
                const int fd = OpenFd(p, flags);
                // Saved at once, because the reference's own open further down can overwrite
                // errno.
                const int error = errno;
                // Without a mapping there is no host path to open, and the error expected is
                // ENOENT, as for a missing file.
                int want = -1, wantError = ENOENT;
                if (mapped) {
                    want = open(ref.c_str(), flags | O_CLOEXEC);
                    wantError = errno;
                }
                EXPECT_EQ(fd >= 0, want >= 0) << "flags " << flags;
                if (fd < 0 && want < 0) {
                    EXPECT_EQ(error, wantError) << "flags " << flags;
                }
                if (fd >= 0) close(fd);
                if (want >= 0) close(want);
            }
        }
    };
    check("plain");
    {
        ScopedStatusCache cache;
        check("status cache");
        check("status cache, again");
    }
    // Each of the two runs appends one "+" through another case of the name, so File.txt must end
    // with two of them, after the relative name it was filled with.
    for (bool cached : {false, true}) {
        std::unique_ptr<ScopedStatusCache> cache;
        if (cached) cache = std::make_unique<ScopedStatusCache>();
        const int fd = OpenFd("C:\\DIR\\FILE.TXT", O_WRONLY | O_CREAT | O_APPEND);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(WriteAll(fd, "+", 1));
        close(fd);
        EXPECT_FALSE(qvtest::HostExists(c + "/DIR"));
        EXPECT_FALSE(qvtest::HostExists(c + "/Dir/FILE.TXT"));
    }
    EXPECT_EQ(qvtest::ReadHostFile(c + "/Dir/File.txt"), "Dir/File.txt++");
}

// A removal or rename through a Windows path takes the file that path names
// and nothing beside it: the name as spelled when it is there, else the
// first in another case; one that names nothing fails and changes nothing.
TEST(HostFile, RemovalsAndRenamesTakeTheNamedFileOnly) {
    struct {
        const char* what;
        // A callable and not a result, because a row runs twice, each time after its own folder
        // and mapping are in place.
        std::function<bool()> op;
        bool ok;
        int error;
        std::vector<std::string> after;  // what is left besides the untouched
    } cases[] = {
        {"remove as spelled beside its other case", [] { return RemoveFile("C:\\Dir\\setup.exe"); }, true, 0,
         {"Dir/File.txt", "Dir/SETUP.exe"}},
        {"remove in another case", [] { return RemoveFile("C:\\DIR\\Setup.exe"); }, true, 0,
         {"Dir/File.txt", "Dir/setup.exe"}},
        {"remove another case of a lone name", [] { return RemoveFile("c:/dir/FILE.TXT"); }, true, 0,
         {"Dir/SETUP.exe", "Dir/setup.exe"}},
        {"remove what is not there", [] { return RemoveFile("C:\\Dir\\File.tx"); }, false, ENOENT,
         {"Dir/File.txt", "Dir/SETUP.exe", "Dir/setup.exe"}},
        {"remove a folder", [] { return RemoveFile("C:\\Dir\\Empty"); }, false, EISDIR,
         {"Dir/File.txt", "Dir/SETUP.exe", "Dir/setup.exe"}},
        {"remove on an unmapped drive", [] { return RemoveFile("Q:\\Dir\\File.txt"); }, false, ENOENT,
         {"Dir/File.txt", "Dir/SETUP.exe", "Dir/setup.exe"}},
        {"rename in another case", [] { return RenamePath("C:\\dir\\file.txt", "C:\\Dir\\Moved.txt"); }, true, 0,
         {"Dir/Moved.txt", "Dir/SETUP.exe", "Dir/setup.exe"}},
        {"rename as spelled", [] { return RenamePath("C:\\Dir\\SETUP.exe", "C:\\DIR\\Moved.exe"); }, true, 0,
         {"Dir/File.txt", "Dir/Moved.exe", "Dir/setup.exe"}},
        {"rename what is not there", [] { return RenamePath("C:\\Dir\\none", "C:\\Dir\\Moved"); }, false, ENOENT,
         {"Dir/File.txt", "Dir/SETUP.exe", "Dir/setup.exe"}},
        {"rename into a missing folder", [] { return RenamePath("C:\\Dir\\File.txt", "C:\\No\\x"); }, false, ENOENT,
         {"Dir/File.txt", "Dir/SETUP.exe", "Dir/setup.exe"}},
        {"remove an empty folder in another case", [] { return RemoveEmptyDirectory("C:\\DIR\\EMPTY"); }, true, 0,
         {"Dir/File.txt", "Dir/SETUP.exe", "Dir/setup.exe"}},
        {"remove a folder that holds files", [] { return RemoveEmptyDirectory("C:\\dir"); }, false, ENOTEMPTY,
         {"Dir/File.txt", "Dir/SETUP.exe", "Dir/setup.exe"}},
    };
    for (bool cached : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (cached ? ", status cache" : ""));
            TempDir t;
            for (const char* f : {"Dir/File.txt", "Dir/setup.exe", "Dir/SETUP.exe", "Keep/File.txt"})
                ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath(f), f));
            ASSERT_EQ(mkdir(t.hostPath("Dir/Empty").c_str(), 0755), 0);
            ScopedEnv drives("QUORVANE_DRIVES", ("C=" + t.host()).c_str());
            // Held by pointer so that the cache can be left out. Being declared last, it ends
            // before the mapping and the temporary folder do.
            std::unique_ptr<ScopedStatusCache> cache;
            if (cached) cache = std::make_unique<ScopedStatusCache>();
            EXPECT_TRUE(PathExists("C:\\Dir\\File.txt"));  // something for the cache to keep
            errno = 0;
            EXPECT_EQ(c.op(), c.ok);
            if (!c.ok) {
                EXPECT_EQ(errno, c.error);
            }
            std::vector<std::string> left;
            // Folders are not listed, so Dir/Empty does not show up here, and the row that removes
            // it is judged by its return value.
            for (const auto& e : std::filesystem::recursive_directory_iterator(t.host()))
                if (e.is_regular_file()) left.push_back(std::filesystem::relative(e.path(), t.host()).string());
            std::sort(left.begin(), left.end());
            std::vector<std::string> want = c.after;
            want.push_back("Keep/File.txt");
            std::sort(want.begin(), want.end());
            EXPECT_EQ(left, want);
            // The files were filled with their own relative names, so content that still matches
            // shows that none was swapped or overwritten. The moved ones are skipped because they
            // hold their old name: Dir/Moved.txt contains "Dir/File.txt".
            for (const auto& f : want)
                if (f != "Dir/Moved.txt" && f != "Dir/Moved.exe") {
                    EXPECT_EQ(qvtest::ReadHostFile(t.hostPath(f)), f);
                }
        }
    }
}

// The host path's lexical form and its longest mapped prefix, on a folder
// boundary only.
TEST(WinPath, HostToWinPathTable) {
    TempDir t;
    const std::string h = t.host();
    const std::string spec = "C=" + h + ";\\\\Server\\Share=" + h + "/share";
    ScopedEnv env("QUORVANE_DRIVES", spec.c_str());
    std::string zh = h;
    std::replace(zh.begin(), zh.end(), '/', '\\');
    const std::string parent = zh.substr(0, zh.rfind('\\'));
    // The relative rows start from here, so rel/x lands on C:, and the empty path stands for this
    // folder itself.
    winpathtest::ScopedChdir here(h);
    const struct {
        std::string host, win;
    } cases[] = {
        {"/", "Z:\\"},
        {"//", "Z:\\"},
        {"/..", "Z:\\"},
        {"/a//b/./c/../d/", "Z:\\a\\b\\d"},
        {"/a/b/../../..", "Z:\\"},
        {h, "C:\\"},
        {h + "/", "C:\\"},
        {h + "/x/../y//z", "C:\\y\\z"},
        {h + "/..", parent.empty() ? "Z:\\" : "Z:" + parent},
        {h + "x/y", "Z:" + zh + "x\\y"},
        {h + "/share", "\\\\SERVER\\SHARE"},
        {h + "/share/./a/", "\\\\SERVER\\SHARE\\a"},
        {h + "/shared/a", "C:\\shared\\a"},
        {"rel/x", "C:\\rel\\x"},
        {"", "C:\\"},
        {"../" + h.substr(h.rfind('/') + 1) + "/q", "C:\\q"},
        {h + "/caf\xc3\xa9/\xc3\x9c", "C:\\caf\xc3\xa9\\\xc3\x9c"},
    };
    // Two rows merely look like a match. The temporary folder's name with an "x" added falls back
    // to Z:, and /shared goes to C: and not to the share, because a mapped prefix has to end where
    // a part ends.
    for (const auto& c : cases) EXPECT_EQ(HostToWinPath(c.host), c.win) << c.host;
}

TEST(WinPath, WindowsSafeNames) {
    EXPECT_TRUE(IsWindowsSafeName("readme.txt"));
    EXPECT_TRUE(IsWindowsSafeName("caf\xc3\xa9"));
    EXPECT_FALSE(IsWindowsSafeName("a:b"));
    EXPECT_FALSE(IsWindowsSafeName("what?"));
    // The byte 0xFF cannot occur in UTF-8, so this name is refused, while the valid two-byte é
    // above passes.
    EXPECT_FALSE(IsWindowsSafeName("bad\xff"));
    EXPECT_FALSE(IsWindowsSafeName("back\\slash"));
}

TEST(HostFile, AtomicWriteReplacesThroughDifferentCase) {
    TempDir t;
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("setup.exe"), "old"));
    // The write has to land on the name already there. Replacing under the spelling given would
    // leave setup.exe with its old text beside a new SETUP.EXE.
    ASSERT_TRUE(qv::platform::WriteFileAtomic(t.winPath("SETUP.EXE"), "new"));
    EXPECT_EQ(qvtest::ReadHostFile(t.hostPath("setup.exe")), "new");
    EXPECT_FALSE(qvtest::HostExists(t.hostPath("SETUP.EXE")));
    std::string bytes;
    ASSERT_TRUE(qv::platform::ReadWholeFile(t.winPath("Setup.Exe"), bytes));
    EXPECT_EQ(bytes, "new");
    EXPECT_FALSE(qv::platform::ReadWholeFile("Q:\\nothing", bytes));
}

// A read with a limit refuses a larger file from its size alone: a sparse
// file of 2 GB is refused without a byte read or held.
TEST(HostFile, AWholeReadWithALimitRefusesALargerFileBeforeReading) {
    TempDir t;
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("five"), "12345"));
    // The limit is inclusive: five bytes are read at 5 and refused at 4. Zero is a real limit and
    // does not mean unlimited.
    struct {
        uint64_t limit;
        bool read;
    } cases[] = {{5, true}, {6, true}, {4, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        // Both outputs start with wrong values, tooLarge with the opposite of what is expected, so
        // the call has to set them whichever way it ends. A refused read also clears bytes.
        std::string bytes = "stale";
        bool tooLarge = !c.read;
        EXPECT_EQ(ReadWholeFile(t.winPath("five"), bytes, c.limit, tooLarge), c.read);
        EXPECT_EQ(tooLarge, !c.read);
        EXPECT_EQ(bytes, c.read ? "12345" : "");
    }
    const std::string big = t.hostPath("big");
    ASSERT_TRUE(qvtest::WriteHostFile(big, ""));
    ASSERT_EQ(truncate(big.c_str(), 2147483648LL), 0);
    std::string bytes;
    bool tooLarge = false;
    errno = 0;
    EXPECT_FALSE(ReadWholeFile(t.winPath("big"), bytes, 0x3FFFFFFF, tooLarge));
    EXPECT_TRUE(tooLarge);
    EXPECT_EQ(errno, EFBIG);
    // Capacity and not size is checked, because clearing a string usually keeps its storage, and a
    // buffer filled and emptied again would still show.
    EXPECT_EQ(bytes.capacity() < 4096, true) << "nothing was held for it";
    // A file that cannot be read is not too large.
    EXPECT_FALSE(ReadWholeFile(t.winPath("missing"), bytes, 10, tooLarge));
    EXPECT_FALSE(tooLarge);
}

// Content written in pieces: small ones are gathered, large ones go
// straight through, and a producer that gives up leaves the old file whole
// and nothing beside it.
TEST(HostFile, AnAtomicWriteInPiecesGivesTheWholeOrNothing) {
    TempDir t;
    ASSERT_TRUE(qvtest::WriteHostFile(t.hostPath("f.ini"), "old"));
    const std::string large(3 << 20, 'L');
    std::string expected;
    ASSERT_TRUE(WriteFileAtomic(t.winPath("f.ini"), [&](const ByteSink& sink) {
        for (int i = 0; i < 100000; ++i) {
            const std::string piece = std::to_string(i) + "\r\n";
            expected += piece;
            if (!sink(piece)) return false;
            // The large piece arrives after 5001 small ones. Text still gathered at that point has
            // to go out before it, or the order in the file breaks.
            if (i == 5000) {
                expected += large;
                if (!sink(large)) return false;
            }
        }
        return true;
    }));
    EXPECT_TRUE(qvtest::ReadHostFile(t.hostPath("f.ini")) == expected);

    EXPECT_FALSE(WriteFileAtomic(t.winPath("f.ini"), [&](const ByteSink& sink) {
        // Both pieces are offered to the sink before the producer returns false, so the write is
        // given up midway and not before it has begun.
        return sink(large) && sink("half") && false;
    }));
    EXPECT_TRUE(qvtest::ReadHostFile(t.hostPath("f.ini")) == expected);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(t.host()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"f.ini"});
}
