/*
 * Tests a group of system helpers and an MD5 text digest: folders and disk space, starting
 * programs, registry and INI reads, and finding out whether a library registers itself. Each
 * helper runs against surroundings made by its test, such as temporary folders, an environment
 * variable, an in-memory registry or library files built byte by byte. Results come back as a
 * return value plus output arguments, and many cases pin down what the outputs hold after a
 * failure. The meaning of 0 and 1 differs between helpers, so each has to be read by its own
 * expectations.
 */
#include "controls/Md5TextDigest.h"
#include "controls/SystemUtils.h"

#include "core/ProjectContext.h"
#include "platform/Registry.h"
#include "platform/ShellFolders.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace qv::platform;

TEST(SystemUtils, SpecialFoldersAndDiskSpace) {
    qvtest::TempDir dir;
    // The variable is named after the folder number, 0x14 for CSIDL_FONTS. Its value ends in a
    // slash, which the returned path does not keep.
    qvtest::ScopedEnv fonts("QUORVANE_CSIDL_14", (dir.host() + "/").c_str());
    EXPECT_EQ(GetCsidlFolderPath(CSIDL_FONTS), dir.win());
    EXPECT_EQ(GetCsidlFolderPath(0x7F), "");

    // Both start at 7 so that the zeros after a failing call are seen to be written by it. For
    // these two functions 0 is success and 1 is failure.
    uint64_t free = 7, total = 7;
    EXPECT_EQ(GetDiskFreeBytes(dir.win(), free), 0);
    EXPECT_EQ(GetDiskTotalBytes(dir.win(), total), 0);
    EXPECT_GT(total, 0u);
    EXPECT_LE(free, total);
    EXPECT_EQ(GetDiskFreeBytes("Q:\\", free), 1);
    EXPECT_EQ(free, 0u);
    EXPECT_EQ(GetDiskTotalBytes("Q:\\", total), 1);
    EXPECT_EQ(total, 0u);
}

TEST(SystemUtils, RunProgramAndWaitStartsWithoutAShell) {
    qvtest::TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir.hostPath("my tools"));
    fs::create_directories(dir.hostPath("work dir"));
    // A copy of touch under a name with a blank shows by the files it creates how the arguments
    // were split.
    fs::copy_file("/usr/bin/touch", dir.hostPath("my tools/touch it"));
    const std::string program = dir.winPath("my tools\\touch it");

    // The program path keeps its blank; the argument text is split by the
    // Windows rules; the files land in the working folder; the call waits.
    EXPECT_EQ(RunProgramAndWait(program, "\"new file.txt\" second;$(x)", dir.winPath("work dir"), true), 1);
    EXPECT_TRUE(qvtest::HostExists(dir.hostPath("work dir/new file.txt")));
    EXPECT_TRUE(qvtest::HostExists(dir.hostPath("work dir/second;$(x)")));

    // Without arguments the path alone is the program (its exit code, here
    // a failure, is not read).
    EXPECT_EQ(RunProgramAndWait(program, "", "", true), 1);
    EXPECT_EQ(RunProgramAndWait(dir.winPath("missing prog"), "", "", true), 0);
}

TEST(SystemUtils, ShellExecuteErrorTextsAndRootNames) {
    // Codes without a text of their own, such as 1 and 33, fall back to the general message.
    struct { uint32_t code; const char* text; } texts[] = {
        {0, "The operating system is out of memory or resources."},
        {2, "The specified file was not found."},
        {3, "The specified path was not found."},
        {11, "The .exe file is invalid (non-Win32\xC2\xAE .exe or error in .exe image)."},
        {31, "There is no application associated with the given file name extension."},
        {32, "The specified dynamic-link library was not found."},
        {1, "Unknown Error"},
        {33, "Unknown Error"},
    };
    for (const auto& t : texts) EXPECT_EQ(GetShellExecuteErrorText(t.code), t.text) << t.code;

    const char* names[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG", "HKEY_CURRENT_USER",
                           "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
    // The position in this array is the root index that ReadRegistryValueByRootIndex takes, so 3
    // is HKEY_LOCAL_MACHINE.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GetHkeyName(i), names[i]);
    EXPECT_EQ(GetHkeyName(5), "");
    EXPECT_EQ(GetHkeyName(-1), "");
}

// Puts the same subkey under two roots with different Path values, so a test can tell which root
// was read.
class RegistryReads : public ::testing::Test {
protected:
    void SetUp() override {
        RegKey key = 0;
        ASSERT_EQ(reg.CreateKey(HKEY_LOCAL_MACHINE, "Software\\Acme", KEY_ALL_ACCESS, key), 0);
        ASSERT_EQ(reg.SetValue(key, "Path", REG_SZ, RegStringData("C:\\Acme")), 0);
        ASSERT_EQ(reg.SetValue(key, "Count", REG_DWORD, RegDwordData(42)), 0);
        reg.CloseKey(key);
        ASSERT_EQ(reg.CreateKey(HKEY_CURRENT_USER, "Software\\Acme", KEY_ALL_ACCESS, key), 0);
        ASSERT_EQ(reg.SetValue(key, "Path", REG_SZ, RegStringData("user")), 0);
        reg.CloseKey(key);
    }
    // Runs after each test and shows that the helpers closed every key they opened, on failing
    // reads too.
    void TearDown() override { EXPECT_EQ(reg.OpenHandleCount(), 0u); }

    MemoryRegistry reg;
    // Makes reg the registry that the helpers read. It points to reg and so is declared after it.
    ScopedRegistry scoped{&reg};
};

TEST_F(RegistryReads, ReadRegistryBytes) {
    std::string buf = "old";
    EXPECT_EQ(ReadRegistryBytes(HKEY_LOCAL_MACHINE, "Software\\Acme", "Count", buf, 64), 1);
    EXPECT_EQ(buf, RegDwordData(42));
    // The result 1 says that the key was opened. A value that is missing or does not fit still
    // gives 1, with an empty buffer.
    EXPECT_EQ(ReadRegistryBytes(HKEY_LOCAL_MACHINE, "Software\\Acme", "Missing", buf, 64), 1);
    EXPECT_EQ(buf, "");
    // The text has seven characters and the limit is three; nothing is cut to fit.
    EXPECT_EQ(ReadRegistryBytes(HKEY_LOCAL_MACHINE, "Software\\Acme", "Path", buf, 3), 1);  // too big
    EXPECT_EQ(buf, "");
    EXPECT_EQ(ReadRegistryBytes(HKEY_LOCAL_MACHINE, "Software\\Nobody", "Path", buf, 64), 0);
}

TEST_F(RegistryReads, ReadRegistryValueByRootIndex) {
    std::string buf;
    uint32_t type = 0;
    EXPECT_EQ(ReadRegistryValueByRootIndex(3, "Software\\Acme", "Path", buf, 260, type), 1);
    EXPECT_EQ(buf, "C:\\Acme");
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(ReadRegistryValueByRootIndex(3, "Software\\Acme", "Count", buf, 260, type), 1);
    EXPECT_EQ(buf, RegDwordData(42));
    EXPECT_EQ(type, REG_DWORD);

    // Index 2 and unknown indices are the current user.
    for (int index : {2, 9, -1}) {
        EXPECT_EQ(ReadRegistryValueByRootIndex(index, "Software\\Acme", "Path", buf, 260, type), 1);
        EXPECT_EQ(buf, "user") << index;
    }
    // Unlike ReadRegistryBytes, a missing value gives 0 here even though the key exists.
    EXPECT_EQ(ReadRegistryValueByRootIndex(3, "Software\\Acme", "Missing", buf, 260, type), 0);
    EXPECT_EQ(buf, "");

    // Cleared so that REG_SZ below must come from the call.
    type = 0;
    // This special value name asks whether the key itself exists. The answer is the text TRUE, or
    // the result 0 when there is no such key under the chosen root.
    EXPECT_EQ(ReadRegistryValueByRootIndex(3, "Software\\Acme", "**keyexists**", buf, 260, type), 1);
    EXPECT_EQ(buf, "TRUE");
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(ReadRegistryValueByRootIndex(3, "Software\\Gone", "**keyexists**", buf, 260, type), 0);
    EXPECT_EQ(ReadRegistryValueByRootIndex(0, "Software\\Acme", "**keyexists**", buf, 260, type), 0);
}

TEST(SystemUtils, ReadIniSection) {
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("a.ini"),
                                      "[Other]\r\nx=1\r\n[Files]\r\n; note\r\nmain = app.exe\r\na=b=c\r\nflag\r\n"));
    const std::string ini = dir.winPath("a.ini");
    std::vector<std::string> list = {"stale"};
    EXPECT_EQ(ReadIniSection(&list, ini, "files"), 1);
    // Each line gives two entries, a name and a value, with the blanks around them removed and the
    // comment line left out. For a=b=c the second equals sign is dropped, giving a and bc, and
    // flag gets an empty value. The section is found although its case differs, and the stale
    // entry is gone.
    EXPECT_EQ(list, (std::vector<std::string>{"main", "app.exe", "a", "bc", "flag", ""}));
    // A section that is not there counts as success with an empty list. The result 0 is kept for a
    // null list, an empty path or section name, or a path that is not a readable file.
    EXPECT_EQ(ReadIniSection(&list, ini, "Absent"), 1);
    EXPECT_TRUE(list.empty());

    EXPECT_EQ(ReadIniSection(nullptr, ini, "Files"), 0);
    EXPECT_EQ(ReadIniSection(&list, "", "Files"), 0);
    EXPECT_EQ(ReadIniSection(&list, ini, ""), 0);
    EXPECT_EQ(ReadIniSection(&list, dir.winPath("none.ini"), "Files"), 0);
    EXPECT_EQ(ReadIniSection(&list, dir.win(), "Files"), 0);
}

TEST(SystemUtils, Md5TextDigest) {
    CMd5TextDigest none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.GetHexText(), nullptr);

    CMd5TextDigest abc("abc");
    ASSERT_TRUE(abc.IsValid());
    EXPECT_STREQ(abc.GetHexText(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(abc.GetDigest()[0], 0x90);
    EXPECT_EQ(abc.GetDigest()[15], 0x72);
    abc.SetText("");
    EXPECT_STREQ(abc.GetHexText(), "d41d8cd98f00b204e9800998ecf8427e");
    // A null text leaves no digest, while the empty text above has a valid one.
    abc.SetText(nullptr);
    EXPECT_FALSE(abc.IsValid());
}

// A minimal 32-bit PE library whose export table names `exports`.
std::string MakeLibrary(const std::vector<std::string>& exports, bool cutNames = false) {
    // Headers take the first 0x200 bytes and the one section the rest, so an RVA maps to file
    // offset RVA - 0x1000 + 0x200: 0x1080 is at 0x280. That leaves room for 16 name pointers and
    // 0x180 bytes of names with their terminators, which callers must not exceed.
    std::string f(0x400, '\0');
    // Values are written low byte first, as the format requires: 0x14C becomes 4C 01.
    auto put16 = [&](size_t at, uint16_t v) { f[at] = char(v); f[at + 1] = char(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) f[at + i] = char(v >> (8 * i));
    };
    f[0] = 'M';
    f[1] = 'Z';
    put32(0x3C, 0x40);
    std::memcpy(&f[0x40], "PE\0\0", 4);
    put16(0x44, 0x14C);          // i386
    put16(0x46, 1);              // one section
    put16(0x54, 0xE0);           // optional header size
    put16(0x56, 0x2102);         // DLL
    // The optional header follows the 4-byte signature and the 20-byte file header: 0x40 + 4 + 20
    // = 0x58.
    const size_t opt = 0x58;
    put16(opt, 0x10B);
    put32(opt + 32, 0x1000);     // section alignment
    put32(opt + 36, 0x200);      // file alignment
    put32(opt + 56, 0x2000);     // size of image
    put32(opt + 60, 0x200);      // size of headers
    put32(opt + 92, 16);         // data directories
    put32(opt + 96, 0x1000);     // export table
    put32(opt + 100, 0x100);
    const size_t sec = opt + 0xE0;
    std::memcpy(&f[sec], ".edata", 6);
    // The next four fields are the section's size in memory, its RVA, its size in the file and its
    // file offset.
    put32(sec + 8, 0x200);
    put32(sec + 12, 0x1000);
    put32(sec + 16, 0x200);
    put32(sec + 20, 0x200);
    put32(sec + 36, 0x40000040);
    // Export directory at 0x200 (RVA 0x1000), name pointers at RVA 0x1040,
    // names from RVA 0x1080.
    put32(0x200 + 20, static_cast<uint32_t>(exports.size()));
    put32(0x200 + 24, static_cast<uint32_t>(exports.size()));
    put32(0x200 + 32, 0x1040);
    uint32_t rva = 0x1080;
    for (size_t i = 0; i < exports.size(); ++i) {
        // Names are packed one after another. DllCanUnloadNow takes 15 characters and a
        // terminator, so a second name starts at RVA 0x1090.
        put32(0x240 + 4 * i, rva);
        std::memcpy(&f[0x200 + (rva - 0x1000)], exports[i].c_str(), exports[i].size() + 1);
        rva += static_cast<uint32_t>(exports[i].size() + 1);
    }
    // Leaves 8 bytes of the first name, DllRegis, with no terminator before the end of the file.
    if (cutNames) f.resize(0x200 + 0x88);  // the names run past the end of the file
    return f;
}

// Replaces the first occurrence of one variable. The field from must be set, because an empty text
// is found at position 0 and the replacement would be put in front.
struct ExpandingContext : IProjectContext {
    std::string from, to;
    std::string ExpandSessionVars(const std::string& text) override {
        std::string s = text;
        size_t at = s.find(from);
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    }
};

TEST(SystemUtils, IsSelfRegisteringLibraryReadsTheExportTable) {
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("reg.dll"), MakeLibrary({"DllCanUnloadNow", "DllRegisterServer"})));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("REG2.OCX"), MakeLibrary({"DllRegisterServer"})));
    // The longer name begins with the one searched for, so it shows that the whole name has to
    // match.
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("plain.dll"), MakeLibrary({"DllRegisterServerEx", "Other"})));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("none.dll"), MakeLibrary({})));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("cut.dll"), MakeLibrary({"DllRegisterServer"}, true)));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("text.dll"), "not a library"));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("empty.dll"), ""));
    ASSERT_TRUE(qvtest::WriteHostFile(dir.hostPath("reg.exe"), MakeLibrary({"DllRegisterServer"})));

    // A readable library without the export, or with its names cut off, gives kLibraryNoExport,
    // while a file that is no library gives kLibraryBadFormat. reg.exe has the export but is ruled
    // out by its extension and reports no error.
    struct { const char* name; bool want; uint32_t error; } cases[] = {
        {"reg.dll", true, 0},
        {"REG2.OCX", true, 0},
        {"plain.dll", false, kLibraryNoExport},
        {"none.dll", false, kLibraryNoExport},
        {"cut.dll", false, kLibraryNoExport},
        {"text.dll", false, kLibraryBadFormat},
        {"empty.dll", false, kLibraryBadFormat},
        {"missing.dll", false, kLibraryNotFound},
        {"reg.exe", false, 0},  // not tested at all
    };
    for (const auto& c : cases) {
        uint32_t error = 0;
        EXPECT_EQ(IsSelfRegisteringLibrary(dir.winPath(c.name), &error), c.want) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    EXPECT_FALSE(IsSelfRegisteringLibrary("", nullptr));

    // The path is expanded through the open project first.
    ExpandingContext context;
    context.from = "%AppFolder%";
    context.to = dir.win();
    // While this object lives, the variable in the path below becomes the temporary folder, which
    // leads to the reg.dll written above.
    ScopedProjectContext scoped(&context);
    EXPECT_TRUE(IsSelfRegisteringLibrary("%AppFolder%\\reg.dll", nullptr));
}

} // namespace
