#include "builder/BuildTimeFolderRefExpander.h"

#include "builder/PatchBuilder.h"
#include "platform/PeVersionInfo.h"
#include "platform/Services.h"
#include "project/SetupFileData.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using qvtest::TempDir;
using qvtest::WriteHostFile;

// A minimal 32-bit executable whose only content is a version resource.
std::string ExecutableWithVersion(uint32_t fileMS, uint32_t fileLS, uint32_t prodMS, uint32_t prodLS) {
    qv::platform::PeVersionInfo vi;
    vi.fixed.fileVersionMS = fileMS;
    vi.fixed.fileVersionLS = fileLS;
    vi.fixed.productVersionMS = prodMS;
    vi.fixed.productVersionLS = prodLS;
    const std::string block = vi.Build();
    std::string rsrc(0x58, '\0');
    rsrc += block;
    std::string pe(0x200, '\0');
    auto put16 = [](std::string& s, size_t at, uint32_t v) {
        s[at] = char(v & 0xFF), s[at + 1] = char((v >> 8) & 0xFF);
    };
    auto put32 = [&](std::string& s, size_t at, uint32_t v) { put16(s, at, v & 0xFFFF), put16(s, at + 2, v >> 16); };
    // Resource tree: type 16, name 1, language 1033, then the data entry.
    put16(rsrc, 0x0E, 1), put32(rsrc, 0x10, 16), put32(rsrc, 0x14, 0x80000018u);
    put16(rsrc, 0x18 + 0x0E, 1), put32(rsrc, 0x28, 1), put32(rsrc, 0x2C, 0x80000030u);
    put16(rsrc, 0x30 + 0x0E, 1), put32(rsrc, 0x40, 1033), put32(rsrc, 0x44, 0x48);
    put32(rsrc, 0x48, 0x1000 + 0x58), put32(rsrc, 0x4C, static_cast<uint32_t>(block.size()));
    const uint32_t raw = static_cast<uint32_t>((rsrc.size() + 0x1FF) & ~size_t(0x1FF));
    rsrc.resize(raw, '\0');
    pe[0] = 'M', pe[1] = 'Z';
    put32(pe, 0x3C, 0x40);
    pe[0x40] = 'P', pe[0x41] = 'E';
    put16(pe, 0x44, 0x14C), put16(pe, 0x46, 1), put16(pe, 0x54, 0xE0), put16(pe, 0x56, 0x102);
    const size_t oh = 0x58;
    put16(pe, oh, 0x10B);
    put32(pe, oh + 32, 0x1000), put32(pe, oh + 36, 0x200), put32(pe, oh + 56, 0x2000 + raw);
    put32(pe, oh + 60, 0x200), put32(pe, oh + 92, 16);
    put32(pe, oh + 96 + 16, 0x1000), put32(pe, oh + 96 + 20, static_cast<uint32_t>(0x58 + block.size()));
    const size_t sh = oh + 0xE0;
    pe.replace(sh, 5, ".rsrc");
    put32(pe, sh + 8, raw), put32(pe, sh + 12, 0x1000), put32(pe, sh + 16, raw), put32(pe, sh + 20, 0x200);
    put32(pe, sh + 36, 0x40000040u);
    return pe + rsrc;
}

// Counts progress steps; cancels once the given number of pumps has run.
class ExpandBuilder : public CPatchBuilder {
public:
    void StepProgress() override { ++progress; }
    void PumpMessages() override { ++pumps; }
    bool IsCancelled() override { return cancelAtPump > 0 && pumps >= cancelAtPump; }
    int progress = 0;
    int pumps = 0;
    int cancelAtPump = 0;
};

// src\a.dll, src\b.exe, src\c.txt, src\sub\d.dll, src\sub\e.txt.
class ExpanderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"src/a.dll", "src/b.exe", "src/c.txt", "src/sub/d.dll", "src/sub/e.txt"})
            ASSERT_TRUE(WriteHostFile(dir.hostPath(f), f));
    }
    CSetupFileData* AddPlain(const std::string& fullName) {
        auto f = std::make_unique<CSetupFileData>();
        f->FullName = fullName;
        f->FileName = fullName.substr(fullName.rfind('\\') + 1);
        files.push_back(std::move(f));
        return files.back().get();
    }
    CSetupFileData* AddReference(const std::string& masks, uint8_t matchMode = 0, bool recurse = true) {
        auto f = std::make_unique<CSetupFileData>();
        f->FldRef = 1;
        f->Source = dir.winPath("src") + "\\\\";
        f->FileName = masks;
        f->MatchMode = matchMode;
        f->Recurse = recurse ? 1 : 0;
        f->Dest = "%AppFolder%\\lib";
        f->RTSource = "%SrcFolder%\\";
        files.push_back(std::move(f));
        return files.back().get();
    }
    // The entries' paths below src (or the whole FullName of other entries).
    std::vector<std::string> Names() const {
        const std::string base = dir.winPath("src") + "\\";
        std::vector<std::string> out;
        for (const auto& f : files)
            out.push_back(f->FullName.rfind(base, 0) == 0 ? f->FullName.substr(base.size()) : f->FullName);
        return out;
    }
    int32_t Expand() { return CBuildTimeFolderRefExpander().Expand(&files, &builder); }

    TempDir dir;
    CPatchVersion::FileList files;
    ExpandBuilder builder;
};

TEST_F(ExpanderFixture, MasksJoinedByBarsTakeMatchingFilesInScanOrder) {
    AddPlain("Z:\\first.txt");
    AddReference("*.dll|*.exe");
    AddPlain("Z:\\last.txt");
    ASSERT_EQ(Expand(), 0);
    // Each mask in turn; subfolders come before a folder's own files.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Z:\\first.txt", "sub\\d.dll", "a.dll", "b.exe", "Z:\\last.txt"}));
    EXPECT_EQ(builder.progress, 3);  // the entries added are not visited
    EXPECT_EQ(builder.GetLogText(), "> Expanding folder reference: " + dir.winPath("src") + "\\*.dll|*.exe\r\n"
                                    ">> File added: " + dir.winPath("src\\sub") + "\\d.dll\r\n"
                                    ">> File added: " + dir.winPath("src") + "\\a.dll\r\n"
                                    ">> File added: " + dir.winPath("src") + "\\b.exe\r\n");
}

TEST_F(ExpanderFixture, MatchModeOneTakesTheFilesNoMaskMatches) {
    AddReference("*.DLL|*.exe", 1);
    ASSERT_EQ(Expand(), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"sub\\e.txt", "c.txt"}));
}

TEST_F(ExpanderFixture, RecursionAndEmptyMasks) {
    AddReference("", 0, false);
    ASSERT_EQ(Expand(), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.dll", "b.exe", "c.txt"}));
    files.clear();
    AddReference("");
    ASSERT_EQ(Expand(), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"sub\\d.dll", "sub\\e.txt", "a.dll", "b.exe", "c.txt"}));
}

TEST_F(ExpanderFixture, EntriesTakeThePathPartsAndTheSubfolderOfTheirFile) {
    CSetupFileData* ref = AddReference("*.dll");
    ref->Desc = "libraries";
    ref->InstallOrder = 7;
    ref->OSCond = {0x0102, 0x0304};
    ref->RTCond = "x == 1";
    ref->BuildConfigs = {"Release", "Beta"};
    ref->Notes = "note";
    ASSERT_EQ(Expand(), 0);
    ASSERT_EQ(files.size(), 2u);
    const CSetupFileData& d = *files[0];
    EXPECT_EQ(d.FullName, dir.winPath("src\\sub\\d.dll"));
    EXPECT_EQ(d.FileName, "d.dll");
    EXPECT_EQ(d.Source, dir.winPath("src\\sub") + "\\");
    EXPECT_EQ(d.Ext, ".dll");
    EXPECT_EQ(d.Dest, "%AppFolder%\\lib\\sub");
    EXPECT_EQ(d.RTSource, "%SrcFolder%\\sub");
    EXPECT_EQ(files[1]->Dest, "%AppFolder%\\lib");
    EXPECT_EQ(files[1]->RTSource, "%SrcFolder%\\");
    for (const auto& f : files) {
        EXPECT_FALSE(f->FldRef);
        EXPECT_EQ(f->Desc, "libraries");
        EXPECT_EQ(f->InstallOrder, 7);
        EXPECT_EQ(f->OSCond, (OSConditionMask{0x0102, 0x0304}));
        EXPECT_EQ(f->RTCond, "x == 1");
        EXPECT_EQ(f->BuildConfigs, (ConfigNameSet{"Release", "Beta"}));
        EXPECT_EQ(f->Notes, "note");
    }
    EXPECT_EQ(d.Size, 13u);  // the files hold their own relative paths
    EXPECT_EQ(files[1]->Size, 9u);
    EXPECT_NE(files[1]->TmModify, 0u);
    // Plain files carry no version resource: the version words stay 0.
    EXPECT_EQ(d.UseTrueVer, 0);
    EXPECT_EQ(files[1]->UseTrueVer, 0);
    EXPECT_EQ(files[1]->FileVerMS | files[1]->FileVerLS | files[1]->ProdVerMS | files[1]->ProdVerLS, 0u);
}

TEST_F(ExpanderFixture, AnExecutableGivesItsVersionWords) {
    ASSERT_TRUE(WriteHostFile(dir.hostPath("src/v.exe"), ExecutableWithVersion(0x00020000, 0x000F012C, 0x00030001,
                                                                                0x00000007)));
    AddReference("v.exe");
    ASSERT_EQ(Expand(), 0);
    ASSERT_EQ(files.size(), 1u);
    const CSetupFileData& v = *files[0];
    EXPECT_EQ(v.UseTrueVer, 1);
    EXPECT_EQ(v.FileVerMS, 0x00020000u);
    EXPECT_EQ(v.FileVerLS, 0x000F012Cu);
    EXPECT_EQ(v.ProdVerMS, 0x00030001u);
    EXPECT_EQ(v.ProdVerLS, 0x00000007u);
    EXPECT_EQ(v.FileDateMS | v.FileDateLS, 0u);
}

size_t CountOf(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

TEST_F(ExpanderFixture, ALinkLoopEndsTheScan) {
    ASSERT_EQ(symlink("..", dir.hostPath("src/sub/up").c_str()), 0);
    AddReference("d.dll");
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scope(&services);
    ASSERT_EQ(Expand(), 0);
    // The file once, from the folder it is in; the link back up is not
    // followed, and the scan says so once.
    EXPECT_EQ(Names(), (std::vector<std::string>{"sub\\d.dll"}));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]->Dest, "%AppFolder%\\lib\\sub");
    // The build's own warning, not a line on standard error.
    EXPECT_TRUE(services.warnings.empty());
    ASSERT_EQ(builder.WarningCount, 1);
    EXPECT_NE(builder.GetWarningsText().find("Warning 7501: File Skipped - \"" + dir.winPath("src\\sub\\up")),
              std::string::npos)
        << builder.GetWarningsText();
}

// Names no Windows path can hold and paths at the length limit are left out
// of the expanded list, each named in the build's log with why, as a
// numbered warning of the build; nothing of it goes past the build to the
// services (standard error, or nowhere in the windows).
TEST_F(ExpanderFixture, FilesTheListingLeavesOutAreNamedInTheBuildLog) {
    const std::string folder = dir.winPath("src") + "\\";
    // A name that makes the whole path 259 characters is kept, 260 is not.
    const std::string longest = std::string(259 - folder.size() - 4, 'k') + ".dll";
    const std::string tooLong = std::string(260 - folder.size() - 4, 'l') + ".dll";
    const std::string huge = std::string(251, 'h') + ".dll";  // 255 bytes, a name the host allows
    ASSERT_GT(folder.size() + huge.size(), 260u);
    struct Case {
        std::string name;  // host name below src
        std::string said;  // in the warning: the path as given and why
    };
    const Case cases[] = {
        {"line\nbreak.dll", dir.hostPath("src/line\\x0Abreak.dll") + "\" is left out of the folder listing: a "
                                                                     "Windows path cannot hold its name"},
        {"back\\slash.dll", dir.hostPath("src/back\\slash.dll") + "\" is left out of the folder listing: a "
                                                                     "Windows path cannot hold its name"},
        {tooLong, folder + tooLong + "\" is left out of the folder listing: its path has 260 characters, 259 at "
                                     "most are allowed"},
        {huge, folder + huge + "\" is left out of the folder listing: its path has " +
                   std::to_string(folder.size() + huge.size()) + " characters, 259 at most are allowed"},
    };
    ASSERT_TRUE(WriteHostFile(dir.hostPath("src/" + longest), "k"));
    for (const Case& c : cases) ASSERT_TRUE(WriteHostFile(dir.hostPath("src/" + c.name), "x")) << c.name;
    AddReference("*.dll", 0, false);
    qv::platform::RecordingServices services;
    qv::platform::ScopedServices scope(&services);
    ASSERT_EQ(Expand(), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.dll", longest}));
    EXPECT_EQ(builder.WarningCount, 4);
    const std::string& log = builder.GetLogText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        EXPECT_EQ(CountOf(log, "Warning 7501: File Skipped - \"" + c.said + "\r\n"), 1u) << log;
        EXPECT_EQ(CountOf(builder.GetWarningsText(), "Warning 7501: File Skipped - \"" + c.said), 1u);
    }
    EXPECT_TRUE(services.warnings.empty());
    EXPECT_EQ(builder.ErrorCount, 0);
}

TEST_F(ExpanderFixture, AFileAlreadyListedIsSkippedWithOneWarning) {
    AddReference("*.dll");
    AddPlain(dir.winPath("SRC\\A.DLL"));  // another spelling, later in the list
    AddReference("*.dll|*.exe");            // at the end of the list
    ASSERT_EQ(Expand(), 0);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0]->FullName, dir.winPath("src\\sub\\d.dll"));
    EXPECT_EQ(files[1]->FullName, dir.winPath("SRC\\A.DLL"));
    EXPECT_EQ(files[2]->FullName, dir.winPath("src\\b.exe"));
    // a.dll for each reference; d.dll, which the first reference added,
    // for the second.
    EXPECT_EQ(builder.WarningCount, 3);
    const std::string prefix =
        "Warning 7500: File Skipped - Folder reference source file already exists in file list: \"";
    const std::string& text = builder.GetWarningsText();
    EXPECT_EQ(CountOf(text, prefix + dir.winPath("src\\a.dll") + "\"\r\n"), 2u) << text;
    EXPECT_EQ(CountOf(text, prefix + dir.winPath("src\\sub\\d.dll") + "\"\r\n"), 1u) << text;
    EXPECT_EQ(builder.ErrorCount, 0);
}

// Lists of plain entries and references, and the list each expands to:
// the check for a file already listed sees every entry of the list under
// any case, the entries made so far included, and the reference's own place
// takes its entries in scan order.
TEST_F(ExpanderFixture, ExpandedListsKeepOrderAndSkipListedFilesUnderAnyCase) {
    ASSERT_TRUE(WriteHostFile(dir.hostPath("src/sub/deeper/f.dll"), "f"));
    ASSERT_EQ(mkdir(dir.hostPath("empty").c_str(), 0755), 0);
    // 'p': a plain entry below src (or "Z:\..." as it is); 'r': a reference
    // to src with the masks and match mode; 'e': a reference to an empty
    // folder.
    struct Item {
        char kind;
        std::string text;
        uint8_t mode = 0;
    };
    struct Case {
        const char* name;
        std::vector<Item> list;
        std::vector<std::string> expanded;
        int skipped;
    };
    const std::vector<Case> cases = {
        {"listed before, other case",
         {{'p', "SUB\\D.DLL"}, {'r', "*.dll"}},
         {"SUB\\D.DLL", "sub\\deeper\\f.dll", "a.dll"},
         1},
        {"listed after, other case",
         {{'r', "*.dll"}, {'p', "A.Dll"}, {'p', "Z:\\last.txt"}},
         {"sub\\deeper\\f.dll", "sub\\d.dll", "A.Dll", "Z:\\last.txt"},
         1},
        {"a later reference skips what an earlier one added",
         {{'p', "Z:\\first.txt"}, {'r', "*.dll"}, {'p', "Z:\\middle.txt"}, {'r', ""}},
         {"Z:\\first.txt", "sub\\deeper\\f.dll", "sub\\d.dll", "a.dll", "Z:\\middle.txt", "sub\\e.txt", "b.exe",
          "c.txt"},
         3},
        {"one scan finding a file twice",
         {{'r', "*.dll|A.*"}},
         {"sub\\deeper\\f.dll", "sub\\d.dll", "a.dll"},
         1},
        {"excluding masks",
         {{'p', "C.TXT"}, {'r', "*.dll", 1}},
         {"C.TXT", "sub\\e.txt", "b.exe"},
         1},
        {"an entry listed twice and its file",
         {{'p', "a.dll"}, {'p', "A.DLL"}, {'r', "a.dll"}, {'p', "Z:\\last.txt"}},
         {"a.dll", "A.DLL", "Z:\\last.txt"},
         1},
        {"an empty folder",
         {{'p', "Z:\\first.txt"}, {'e', "*.*"}, {'r', "b.exe"}, {'e', ""}, {'p', "Z:\\last.txt"}},
         {"Z:\\first.txt", "b.exe", "Z:\\last.txt"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.clear();
        ExpandBuilder fresh;
        for (const Item& item : c.list) {
            if (item.kind == 'p') {
                AddPlain(item.text.rfind("Z:", 0) == 0 ? item.text : dir.winPath("src\\" + item.text));
            } else {
                CSetupFileData* ref = AddReference(item.text, item.mode);
                if (item.kind == 'e') ref->Source = dir.winPath("empty") + "\\";
            }
        }
        ASSERT_EQ(CBuildTimeFolderRefExpander().Expand(&files, &fresh), 0);
        EXPECT_EQ(Names(), c.expanded);
        EXPECT_EQ(fresh.WarningCount, c.skipped);
        EXPECT_EQ(fresh.progress, static_cast<int>(c.list.size()));
    }
}

TEST_F(ExpanderFixture, CancellationStopsAtTheNextFileAndArgumentsAreChecked) {
    AddReference("*.dll|*.exe");
    AddPlain("Z:\\after.txt");
    builder.cancelAtPump = 1;
    EXPECT_EQ(Expand(), 1000);
    EXPECT_EQ(Names(), (std::vector<std::string>{"sub\\d.dll", "Z:\\after.txt"}));
    EXPECT_EQ(builder.ErrorCount, 1);
    EXPECT_NE(builder.GetErrorsText().find("Error 1000: Build cancelled by user"), std::string::npos);

    CBuildTimeFolderRefExpander expander;
    EXPECT_EQ(expander.Expand(nullptr, &builder), 1010);
    EXPECT_EQ(expander.Expand(&files, nullptr), 1010);
}

}  // namespace
