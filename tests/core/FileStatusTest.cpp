// A file's status is read from the file itself; the folder listing that the
// status used to be taken from serves as the reference here.

#include "core/FileStatus.h"
#include "platform/FileFind.h"
#include "platform/Services.h"
#include "platform/WinPathString.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <optional>
#include <string>

using namespace qv::platform;
using qvtest::ScopedEnv;
using qvtest::ScopedTimeZone;
using qvtest::TempDir;
using qvtest::WriteHostFile;

namespace {

struct WarningCapture {
    RecordingServices services;
    ScopedServices scope{&services};
};

void SetTimes(const std::string& host, time_t atime, time_t mtime) {
    timespec ts[2] = {{atime, 0}, {mtime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), ts, 0), 0);
}

// The status as the search of the file's folder reports it: the entries
// whose names match the file's name ignoring case, first in listing order.
bool ListingStatus(const std::string& path, CFileStatus& st) {
    std::vector<FindData> found;
    if (!FindFiles(path, found) || found.empty()) return false;
    const FindData& e = found.front();
    st.m_attribute = static_cast<uint8_t>(e.attributes & 0x7F);
    st.m_size = e.size;
    st.m_mtime = FileTimeToTime32(e.lastWriteTime);
    st.m_ctime = e.creationTime ? FileTimeToTime32(e.creationTime) : st.m_mtime;
    st.m_atime = e.lastAccessTime ? FileTimeToTime32(e.lastAccessTime) : st.m_mtime;
    return true;
}

// A file time the way round through the local calendar: its fields with
// the day, month and year clamped, then back; nullopt where the way back
// fails (the current time then).
std::optional<int32_t> ThroughTheCalendar(time_t t) {
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return std::nullopt;
    tm.tm_year = std::clamp(tm.tm_year, 0, 137);
    tm.tm_isdst = -1;
    const time_t back = mktime(&tm);
    if (back == static_cast<time_t>(-1) || back < INT32_MIN || back > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(back);
}

void ExpectConvertsThroughTheCalendar(time_t t) {
    SCOPED_TRACE(t);
    const int32_t before = CurrentTime32();
    const int32_t got = FileTimeToTime32(UnixToFileTime(t, 500000000));
    const std::optional<int32_t> want = ThroughTheCalendar(t);
    if (want) {
        EXPECT_EQ(got, *want);
    } else {
        EXPECT_GE(got, before);
        EXPECT_LE(got, CurrentTime32());
    }
}

} // namespace

TEST(FileStatus, TimesConvertAsTheLocalCalendarGivesThemBack) {
    // Zones whose clocks go forward and back by an hour, half an hour, two
    // hours, and a whole day (Apia skipped 30 December 2011).
    const char* zones[] = {"UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Antarctica/Troll",
                           "Pacific/Apia"};
    for (const char* zone : zones) {
        SCOPED_TRACE(zone);
        if (std::string(zone) != "UTC" && access((std::string("/usr/share/zoneinfo/") + zone).c_str(), R_OK) != 0)
            continue;
        ScopedTimeZone tz(zone);
        // Every change of the offset in 2011 and 2024, looked at every ten
        // minutes for two days around it and at each second beside it.
        for (const int year : {2011, 2024}) {
            std::tm start{};
            start.tm_year = year - 1900;
            start.tm_mday = 1;
            start.tm_isdst = -1;
            const time_t from = mktime(&start);
            for (time_t t = from; t < from + 366 * 86400; t += 3600) {
                std::tm a{}, b{};
                localtime_r(&t, &a);
                const time_t next = t + 3600;
                localtime_r(&next, &b);
                if (a.tm_gmtoff == b.tm_gmtoff) continue;
                for (time_t u = t - 86400; u <= next + 86400; u += 600) ExpectConvertsThroughTheCalendar(u);
                for (time_t u = t; u <= next; ++u)
                    if (u % 60 == 0 || u % 60 == 59) ExpectConvertsThroughTheCalendar(u);
            }
        }
        // The ends of the 32-bit range, years clamped, the second mktime
        // fails at, and times far away.
        for (const time_t t : {time_t(INT32_MIN) - 1, time_t(INT32_MIN), time_t(INT32_MAX), time_t(INT32_MAX) + 1,
                               time_t(-1), time_t(0), time_t(-2208988800LL) - 86400, time_t(4102444800LL)})
            ExpectConvertsThroughTheCalendar(t);
    }
}

TEST(FileStatus, EqualsTheFolderListingsEntry) {
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("plain.txt"), "hello"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("ro.dll"), "1234567"));
    ASSERT_EQ(chmod(t.hostPath("ro.dll").c_str(), 0444), 0);
    ASSERT_TRUE(WriteHostFile(t.hostPath(".hidden"), ""));
    ASSERT_TRUE(WriteHostFile(t.hostPath("a[1].bin"), "xy"));
    ASSERT_EQ(mkdir(t.hostPath("Sub").c_str(), 0755), 0);
    ASSERT_TRUE(WriteHostFile(t.hostPath("Sub/Mixed.Case"), "abc"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("Sub/ok.txt"), "ok"));
    // Names a Windows path cannot hold beside the files read.
    ASSERT_TRUE(WriteHostFile(t.hostPath("Sub/bad:name.txt"), "x"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("Sub/inv\xFF.txt"), "x"));
    // Beyond 4 GiB, without the bytes.
    const int fd = open(t.hostPath("big.img").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 5LL << 30), 0);
    close(fd);
    SetTimes(t.hostPath("plain.txt"), 1300000000, 1200000000);
    SetTimes(t.hostPath("Sub/Mixed.Case"), 1100000000, 1000000000);

    const char* cases[] = {
        "plain.txt", "ro.dll", ".hidden", "a[1].bin", "big.img", "Sub",
        "PLAIN.TXT",        // only in another case
        "sub\\mixed.case",  // the folder and the name in another case
        "SUB\\OK.TXT",      // another case in a folder with unsafe names
        "Sub\\ok.txt",
    };
    WarningCapture w;
    for (const char* rel : cases) {
        SCOPED_TRACE(rel);
        const std::string path = t.win() + "\\" + rel;
        CFileStatus want, got;
        ASSERT_TRUE(ListingStatus(path, want));
        ASSERT_TRUE(GetFileStatus(path, got));
        EXPECT_EQ(got.m_szFullName, path);
        EXPECT_EQ(got.m_attribute, want.m_attribute);
        EXPECT_EQ(got.m_size, want.m_size);
        EXPECT_EQ(got.m_ctime, want.m_ctime);
        EXPECT_EQ(got.m_mtime, want.m_mtime);
        EXPECT_EQ(got.m_atime, want.m_atime);
    }
    CFileStatus st;
    ASSERT_TRUE(GetFileStatus(t.winPath("PLAIN.TXT"), st));
    EXPECT_EQ(st.m_size, 5u);
    EXPECT_EQ(st.m_mtime, 1200000000);
    EXPECT_EQ(st.m_atime, 1300000000);
    EXPECT_EQ(st.m_attribute, kFileAttributeArchive);
    ASSERT_TRUE(GetFileStatus(t.winPath("big.img"), st));
    EXPECT_EQ(st.m_size, 5ULL << 30);
    ASSERT_TRUE(GetFileStatus(t.winPath(".hidden"), st));
    EXPECT_EQ(st.m_attribute, kFileAttributeArchive | kFileAttributeHidden);
    // Reading the files of a folder says nothing about its other entries.
    EXPECT_TRUE(w.services.warnings.empty());
}

TEST(FileStatus, NamesThatNameNoSingleFile) {
    TempDir t;
    ASSERT_EQ(mkdir(t.hostPath("dir").c_str(), 0755), 0);
    ASSERT_TRUE(WriteHostFile(t.hostPath("dir/file.txt"), "x"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("dir/star*.txt"), "x"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("dir/bad:name.txt"), "x"));
    WarningCapture w;
    // keepsName: the path exists for the host, so the full name holds it.
    struct { std::string rel; bool keepsName; } cases[] = {
        {"dir\\", true},            // ends in a separator
        {"dir\\.", true},
        {"dir\\..", true},
        {"dir\\*.txt", false},      // a wildcard is no file's name
        {"dir\\star*.txt", true},   // the host file exists, Windows cannot name it
        {"dir\\missing.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rel);
        CFileStatus st;
        EXPECT_FALSE(GetFileStatus(t.win() + "\\" + c.rel, st));
        EXPECT_EQ(st.m_szFullName.empty(), !c.keepsName);
    }
    EXPECT_TRUE(w.services.warnings.empty());
}

TEST(FileStatus, ExactNameBeforeAnotherCase) {
    // Both spellings exist: the exact one is read, as every other path of
    // the program reads it (the listing's first entry would be the other).
    TempDir t;
    ASSERT_TRUE(WriteHostFile(t.hostPath("APP.EXE"), "upper"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("app.exe"), "lower-case"));
    ASSERT_TRUE(WriteHostFile(t.hostPath("App.Exe"), "mix"));
    CFileStatus st;
    ASSERT_TRUE(GetFileStatus(t.winPath("app.exe"), st));
    EXPECT_EQ(st.m_size, 10u);
    ASSERT_TRUE(GetFileStatus(t.winPath("APP.EXE"), st));
    EXPECT_EQ(st.m_size, 5u);
    // No exact match: the first in byte order, as the listing has it.
    ASSERT_TRUE(GetFileStatus(t.winPath("aPP.exe"), st));
    EXPECT_EQ(st.m_size, 5u);
    CFileStatus listed;
    ASSERT_TRUE(ListingStatus(t.winPath("aPP.exe"), listed));
    EXPECT_EQ(listed.m_size, 5u);
}
