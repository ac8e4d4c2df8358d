// The patch stub (launcher, resources, manifest, marker, prepared runtime),
// the final executable and the configuration file, on the stand-ins in
// bin/Data; whole patches are checked with qv-inspect.
#include "builder/BuilderFixtures.h"
#include "builder/PatchConfigContent.h"
#include "builder/PatchConfigFile.h"
#include "builder/ZipArchive.h"
#include "core/Archive.h"
#include "core/BlowfishCipher.h"
#include "core/Md5Hasher.h"
#include "core/MemFile.h"
#include "core/ProjectContext.h"
#include "core/RuntimeDataKey.h"
#include "diff/DiffEngine.h"
#include "platform/PeImage.h"
#include "platform/PeResourceEditor.h"
#include "platform/PeVersionInfo.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"
#include "project/FileUpdateData.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNLanguageMap.h"
#include "support/TestSupport.h"
#include "tools/pefixtures/IcoMaker.h"
#include "tools/proctool/ProcTool.h"

// The PE helpers' fixture folder; this program uses the stand-ins instead.
#define QV_PE_FIXTURES (std::string(QV_BIN_DIR) + "/Data")
#include "tools/pefixtures/PeTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

using namespace qv::platform;
using buildtest::FakeDocument;
using qvtest::ReadHostFile;
using qvtest::RunTool;
using qvtest::TempDir;
using qvtest::WriteHostFile;

namespace {

const std::string kBin = QV_BIN_DIR;
const std::string kInspect = kBin + "/qv-inspect";
const std::string kSignTool = kBin + "/qv-signtool";

// The two forms of one path: the host form for reads by the test and by Linux tools, the Windows
// form for calls into the builder.
std::string DataHost(const std::string& name) { return kBin + "/Data/" + name; }
std::string DataWin(const std::string& name) { return HostToWinPath(DataHost(name)); }

// Gives the plain bytes of an enciphered data file, to compare with what a stub carries. A failed
// decryption is recorded without leaving the function, so the caller then compares against useless
// bytes and fails as well.
std::string Deciphered(const std::string& name) {
    std::string bytes = ReadHostFile(DataHost(name));
    CBlowfishCipher cipher;
    EXPECT_TRUE(cipher.DecryptBuffer(bytes, GetRuntimeDataKey()));
    // The length of the padding is read from the decrypted bytes themselves, so this has to follow
    // the decryption. Without it the result would keep the padding and differ from the runtime in
    // the stub.
    bytes.resize(CBlowfishCipher::GetUnpaddedLength(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    return bytes;
}

// The reverse of Deciphered, for making runtimes of the test's own. The argument is taken by value
// because the cipher works in place and pads the buffer.
std::string Enciphered(std::string plain) {
    CBlowfishCipher cipher;
    cipher.EncryptBuffer(plain, GetRuntimeDataKey());
    return plain;
}

// XOR with one byte undoes itself, so this would scramble as well as unscramble. It stops at the
// scramble length or at the end of the runtime, whichever comes first, and leaves the bytes after
// that as they are.
std::string Unscrambled(std::string runtime) {
    for (size_t i = 0; i < runtime.size() && i < kRuntimeScrambleLength; ++i)
        runtime[i] = static_cast<char>(runtime[i] ^ kRuntimeScrambleByte);
    return runtime;
}

// The smallest file the PE reader takes: headers without sections, then
// the given tail.
std::string TinyPe(const std::string& tail) {
    // 64 bytes of DOS header, 24 of PE signature and file header, 224 of optional header: 312 in
    // all. The buffer starts zeroed, so fields not set below are 0, the number of sections among
    // them.
    std::string pe(64 + 24 + 224, '\0');
    auto put16 = [&](size_t at, uint16_t v) { PeWrite16(reinterpret_cast<uint8_t*>(&pe[at]), v); };
    auto put32 = [&](size_t at, uint32_t v) { PeWrite32(reinterpret_cast<uint8_t*>(&pe[at]), v); };
    pe[0] = 'M', pe[1] = 'Z';
    // The DOS header field at 0x3C holds the offset of the PE signature, which follows at once at
    // 64. The file header then begins at 68 and the optional header at 64 + 24 = 88; the offsets
    // below count from those two.
    put32(0x3C, 64);
    pe[64] = 'P', pe[65] = 'E';
    put16(68, 0x14C);        // i386
    put16(68 + 16, 224);     // optional header size
    put16(88, 0x10B);        // PE32
    put32(88 + 32, 4096);    // section alignment
    put32(88 + 36, 512);     // file alignment
    // Sixteen directories of 8 bytes are 128 bytes. With the 96 bytes of fixed fields before them
    // they make up the 224 declared as the optional header's size.
    put32(88 + 92, 16);      // directories
    return pe + tail;
}

// The parts of a stub.
struct Stub {
    // A stub is the launcher in [0, L), eight marker bytes at L, the runtime's length R in four
    // bytes at L + 8, and the scrambled runtime from L + 12 to the end. L is not stored: it is
    // where the launcher's section data ends.
    uint64_t L = 0;
    uint32_t R = 0;
    std::string launcher, runtime;
};

::testing::AssertionResult ParseStub(const std::string& bytes, Stub& out) {
    // Takes a stub apart by that layout and names the first rule it breaks. The parts are filled
    // in last, so after a failure out must not be used, which is why callers assert on the result.
    PeImage pe;
    if (!pe.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        return ::testing::AssertionFailure() << "not a PE file: " << pe.Error();
    out.L = pe.EndOfSectionData();
    static const char kMarker[] = "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7";
    // The size is tested first: compare throws when its start lies past the end of the string, and
    // the copy of R below needs those twelve bytes. The marker holds no zero byte, so it can be
    // compared as a C string of length 8.
    if (out.L + 12 > bytes.size() || bytes.compare(out.L, 8, kMarker) != 0)
        return ::testing::AssertionFailure() << "no marker at " << out.L;
    std::memcpy(&out.R, bytes.data() + out.L + 8, 4);
    // The runtime must end exactly where the file does; both a cut runtime and extra bytes after
    // it fail here. L is 64 bits wide, so the sum cannot wrap.
    if (out.L + 12 + out.R != bytes.size())
        return ::testing::AssertionFailure() << "R " << out.R << " does not reach the end of " << bytes.size();
    out.launcher = bytes.substr(0, out.L);
    out.runtime = bytes.substr(out.L + 12);
    return ::testing::AssertionSuccess();
}

// A builder whose resource calls can be replaced.
class StubBuilder : public CPatchBuilder {
public:
    using CPatchBuilder::CPatchBuilder;

    int supported = -1;  // -1: the real answer
    // A value other than 0 is returned as the result of that replacement, with a fixed error text,
    // and the real replacement is not run.
    int versionFails = 0, iconFails = 0;
    // Runs after the version step with the path of the stub, also when that step failed. It lets a
    // test disturb the stub before the later steps reach it.
    std::function<void(const std::string&)> afterResources;
    // The replacements asked for, in order. A call is recorded before it can be made to fail, so a
    // failing one is listed too.
    std::vector<std::string> calls;
    // The builder's clock. It stands still unless a test moves it, which makes the build time in a
    // configuration file predictable.
    std::time_t now = buildtest::kStartTime;

    std::time_t CurrentTime() const override { return now; }
    int ResourceReplaceSupported() override {
        return supported < 0 ? CPatchBuilder::ResourceReplaceSupported() : supported;
    }
    int ReplaceStubVersionResources(const std::string& stub, const VersionResourceInfo& info,
                                    std::string& error) override {
        calls.push_back("version");
        if (versionFails) {
            error = "no version";
            return versionFails;
        }
        return CPatchBuilder::ReplaceStubVersionResources(stub, info, error);
    }
    int ReplaceStubIcon(const std::string& stub, const std::string& icon, std::string& error) override {
        calls.push_back("icon");
        if (iconFails) {
            error = "no icon";
            return iconFails;
        }
        return CPatchBuilder::ReplaceStubIcon(stub, icon, error);
    }
    int32_t InsertVersionResource(const std::string& stub) override {
        int32_t result = CPatchBuilder::InsertVersionResource(stub);
        if (afterResources) afterResources(stub);
        return result;
    }
};

// A document, a configuration and a builder over them, building into a
// folder of the test.
struct Rig {
    TempDir dir;
    FakeDocument doc;
    CBuildConfig config;
    CBuildRequest request;
    // Holds the address of doc and, through the constructor, those of request and config. It is
    // declared after them so that it is destroyed before them.
    StubBuilder builder{&doc};
    std::string temp, stub;

    // Connects the configuration to the builder and makes the temporary folder, which
    // AssemblePatchStub is given both as the stub's place and as its working folder.
    Rig() {
        request.BuildConfig = &config;
        builder.Request = &request;
        temp = dir.winPath("tmp");
        MakeDirectory(temp);
        stub = temp + "\\_qx_qv2_patchstub.dat";
    }
    // Builds the stub from the launcher in the data folder. With no argument it takes the runtime
    // that belongs to the document's privilege level, so that level has to be set before the call.
    int32_t Assemble(const std::string& runtime = std::string()) {
        std::string chosen;
        // Called even when the caller brings a runtime, since it also sets the manifest members of
        // the builder.
        EXPECT_EQ(builder.ChooseRuntimeAndManifest(chosen), 0);
        return builder.AssemblePatchStub(DataWin("w32wiz.da1"), runtime.empty() ? chosen : runtime, stub, temp);
    }
    std::string StubBytes() const {
        std::string bytes;
        ReadWholeFile(stub, bytes);
        return bytes;
    }
    // Names left in the temporary folder besides the stub.
    std::vector<std::string> Leftovers() const {
        // Failing builds are checked with this as well: the stub's own name is taken out if it is
        // there, and a list that is then empty means no working file was left behind.
        std::vector<std::string> names = buildtest::ListHost(dir.hostPath("tmp"));
        names.erase(std::remove(names.begin(), names.end(), "_qx_qv2_patchstub.dat"), names.end());
        return names;
    }
};

// Looks up the manifest with name 1 in language 1033. No manifest gives an empty string, and a
// file that cannot be parsed gives a text no manifest equals, so the two cannot be confused.
std::string ManifestOf(const std::string& exe) {
    PeImage pe;
    PeResourceEntry entry;
    if (!pe.Parse(reinterpret_cast<const uint8_t*>(exe.data()), exe.size())) return "(not a PE file)";
    if (!pe.FindResource(kRtManifest, 1, 1033, entry)) return "";
    return exe.substr(entry.fileOffset, entry.size);
}

// Matches on the type alone, whatever the name or language. Checking that no manifest exists needs
// this wider search, because ManifestOf would miss one stored under another name.
bool HasResourceType(const std::string& exe, uint16_t type) {
    PeImage pe;
    std::vector<PeResourceEntry> list;
    pe.Parse(reinterpret_cast<const uint8_t*>(exe.data()), exe.size());
    pe.ReadResources(list);
    for (const auto& e : list)
        if (e.type.Matches(type)) return true;
    return false;
}

} // namespace

TEST(PatchStub, PrivilegeLevelChoosesManifestAndRuntime) {
    // The backslash is stripped because the expected paths are formed by appending texts that
    // begin with one.
    const std::string program = StripTrailingBackslashes(GetProgramFolderPath());
    struct Case {
        int32_t level;
        const char* manifest;
        const char* runtime;
    } cases[] = {
        {0, "\\Data\\invokermanifest.bin", "\\data\\w32wiz.da3"},
        {1, "\\Data\\highestavailablemanifest.bin", "\\data\\w32wiz.da4"},
        {2, "\\Data\\requireadminmanifest.bin", "\\data\\w32wiz.da2"},
        {3, "", "\\data\\w32wiz.da2"},
        {-1, "", "\\data\\w32wiz.da2"},
    };
    // Levels 0, 1 and 2 have a manifest and a runtime of their own. Values outside that range,
    // here 3 and -1, get the runtime of level 2 and no manifest, without a warning.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        FakeDocument doc;
        doc.privilegeLevel = c.level;
        CPatchBuilder builder(&doc);
        builder.ManifestWanted = 1;
        // Left over as if from an earlier choice. A level without a manifest has to clear both
        // members, or the later steps would embed the wrong manifest.
        builder.ManifestPath = "stale";
        std::string runtime;
        EXPECT_EQ(builder.ChooseRuntimeAndManifest(runtime), 0);
        EXPECT_EQ(runtime, program + c.runtime);
        EXPECT_EQ(builder.ManifestWanted, *c.manifest ? 1u : 0u);
        EXPECT_EQ(builder.ManifestPath, *c.manifest ? program + c.manifest : std::string());
        EXPECT_EQ(builder.WarningCount, 0);
    }
    CPatchBuilder noDocument;
    // Without a document the call still succeeds, but it empties the caller's string instead of
    // leaving the old path in it.
    std::string runtime = "kept?";
    EXPECT_EQ(noDocument.ChooseRuntimeAndManifest(runtime), 0);
    EXPECT_EQ(runtime, "");
}

TEST(PatchStub, EachLevelEmbedsItsManifestAndCarriesItsRuntime) {
    const std::string wrestool = qvtest::FindTool("wrestool");
    ASSERT_FALSE(wrestool.empty()) << "wrestool (icoutils) is needed";
    struct Case {
        int32_t level;
        const char* manifest;  // empty: none
        const char* runtime;
        const char* marker;
    } cases[] = {
        {0, "invokermanifest.bin", "w32wiz.da3", "level=asInvoker"},
        {1, "highestavailablemanifest.bin", "w32wiz.da4", "level=highestAvailable"},
        {2, "requireadminmanifest.bin", "w32wiz.da2", "level=requireAdministrator"},
        {3, "", "w32wiz.da2", "level=requireAdministrator"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Rig rig;
        // Read when the manifest and runtime are chosen, so it must be set before Assemble.
        rig.doc.privilegeLevel = c.level;
        ASSERT_EQ(rig.Assemble(), 0) << rig.builder.GetLogText();
        Stub stub;
        ASSERT_TRUE(ParseStub(rig.StubBytes(), stub));
        const std::string runtime = Unscrambled(stub.runtime);
        // The stub carries the deciphered runtime, scrambled: undoing the scrambling alone gives
        // the plain bytes, with no cipher or padding left.
        EXPECT_EQ(runtime, Deciphered(c.runtime));
        // The zero byte is part of the text looked for, so the level has to end there and cannot
        // be the beginning of a longer word.
        EXPECT_NE(runtime.find(std::string("QV-STANDIN-RUNTIME ") + c.marker + '\0'), std::string::npos);
        EXPECT_NE(stub.runtime.substr(0, 2), "MZ");

        // The launcher is saved by itself, without marker and runtime, so that the resource tool
        // gets a plain program file.
        WriteHostFile(rig.dir.hostPath("launcher.exe"), stub.launcher);
        // Type 24 is the manifest type. An outside tool reads it as a check on the project's own
        // reader, which would not notice a mistake it shares with the writer. Where there is no
        // manifest the tool is expected to exit with 0 and print nothing.
        auto r = RunTool({wrestool, "-x", "--raw", "--type=24", rig.dir.hostPath("launcher.exe")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        if (*c.manifest) {
            const std::string manifest = ReadHostFile(DataHost(c.manifest));
            EXPECT_EQ(ManifestOf(stub.launcher), manifest);
            EXPECT_EQ(r.out, manifest);
            EXPECT_NE(rig.builder.GetLogText().find("Inserting patch manifest...\r\n"), std::string::npos);
        } else {
            EXPECT_FALSE(HasResourceType(stub.launcher, kRtManifest));
            EXPECT_EQ(r.out, "");
        }
        EXPECT_TRUE(rig.Leftovers().empty());
        EXPECT_EQ(rig.builder.WarningCount, 0);
    }
}

TEST(PatchStub, VersionResourceAndIconFromTheConfiguration) {
    const std::string wrestool = qvtest::FindTool("wrestool");
    ASSERT_FALSE(wrestool.empty()) << "wrestool (icoutils) is needed";
    struct Case {
        const char* fileVersion;
        const char* productVersion;
        // The expected numbers pack two 16-bit parts each. "2.5" gives 2 and 5, so 0x00020005,
        // with the missing parts 0. In "70000.3.x.9" the first part keeps its low 16 bits, 70000 -
        // 65536 = 4464, and x counts as 0, which gives the text 4464.3.0.9. An empty version
        // becomes 1.0.0.0.
        uint32_t fileMS, fileLS, productMS, productLS;
        const char* fileText;
        const char* productText;
    } cases[] = {
        {"2.5", "", 0x00020005, 0, 0x00010000, 0, "2.5.0.0", "1.0.0.0"},
        {"", "70000.3.x.9", 0x00010000, 0, (70000u % 65536) << 16 | 3, 9, "1.0.0.0", "4464.3.0.9"},
    };
    const std::string ico = qvtest::MakeIco({16, 32}, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileVersion);
        Rig rig;
        ASSERT_TRUE(WriteHostFile(rig.dir.hostPath("app.ico"), ico));
        rig.config.StampResources = 1;
        rig.config.ResourceFileVersion = c.fileVersion;
        rig.config.ResourceProductVersion = c.productVersion;
        // Longer than the field may be: the version resource is expected to hold the first 254 of
        // these 300 characters.
        rig.config.ResourceCompanyName = std::string(300, 'c');
        rig.config.ResourceSpecialBuild = "special";
        rig.config.UseCustomIcon = 1;
        rig.config.CustomIconFile = rig.dir.winPath("app.ico");
        ASSERT_EQ(rig.Assemble(), 0) << rig.builder.GetLogText();
        Stub stub;
        ASSERT_TRUE(ParseStub(rig.StubBytes(), stub));
        ASSERT_TRUE(WriteHostFile(rig.dir.hostPath("launcher.exe"), stub.launcher));

        PeResourceEditor ed;
        ASSERT_TRUE(ed.Load(rig.dir.winPath("launcher.exe"))) << ed.ErrorText();
        PeVersionInfo v;
        ASSERT_TRUE(ed.ReadVersionInfo(v));
        EXPECT_EQ(v.fixed.fileVersionMS, c.fileMS);
        EXPECT_EQ(v.fixed.fileVersionLS, c.fileLS);
        EXPECT_EQ(v.fixed.productVersionMS, c.productMS);
        EXPECT_EQ(v.fixed.productVersionLS, c.productLS);
        // Must stop the test on a mismatch, since the first table is read next.
        ASSERT_EQ(v.stringTables.size(), 1u);
        std::map<std::string, std::string> texts;
        // Looking up a name the resource lacks adds an empty text, so a missing entry shows as a
        // failed comparison and not as a crash.
        for (const auto& s : v.stringTables[0].strings) texts[s.name] = s.value;
        // Apart from the company name, the special build and the two versions, these texts are
        // expected although the test sets none of them.
        EXPECT_EQ(texts["Comments"], "Created with Quorvane");
        EXPECT_EQ(texts["InternalName"], "qv_rt");
        EXPECT_EQ(texts["ProductName"], "Quorvane Runtime");
        EXPECT_EQ(texts["CompanyName"], std::string(254, 'c'));
        EXPECT_EQ(texts["FileDescription"], "Patch Application");
        EXPECT_EQ(texts["OriginalFilename"], "qvrun.exe");
        EXPECT_EQ(texts["SpecialBuild"], "special");
        EXPECT_EQ(texts["FileVersion"], c.fileText);
        EXPECT_EQ(texts["ProductVersion"], c.productText);

        // Type 14 is an icon group, and the custom icon is expected under the name 101. The tool
        // rebuilds an .ico file from the group and its images, so both sizes must have been stored
        // for the bytes to match.
        auto r = RunTool({wrestool, "-x", "--type=14", "--name=101", rig.dir.hostPath("launcher.exe")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Compares as many bytes as the source icon has; output beyond that length is ignored.
        EXPECT_EQ(r.out.substr(0, ico.size()), ico);
        // The raw version resource as the outside tool extracts it must equal what the project's
        // editor finds under the same type and name.
        r = RunTool({wrestool, "-x", "--raw", "--type=16", "--name=1", rig.dir.hostPath("launcher.exe")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, ed.GetResource(kRtVersion, 1)->data);

        const std::string log = rig.builder.GetLogText();
        EXPECT_NE(log.find("Inserting resource version information...\r\n"), std::string::npos);
        EXPECT_NE(log.find("Inserting custom icon file...\r\n> Icon file: " + rig.config.CustomIconFile + "\r\n"),
                  std::string::npos);
    }
}

TEST(PatchStub, ResourceFailuresAndUnsupportedReplacement) {
    struct Case {
        const char* name;
        int supported, versionFails, iconFails;
        int32_t result;
        std::vector<std::string> calls;
        const char* errors;  // the numbered line, empty: none
        int warnings;
    } cases[] = {
        {"not supported", 0, 0, 0, 0, {}, "", 2},
        {"version fails", 1, 1, 0, 7281, {"version"}, "Error 7281: Version resource replacement failed. no version",
         0},
        {"icon fails", 1, 0, 1, 7282, {"version", "icon"}, "Error 7282: Icon resource replacement failed. no icon",
         0},
    };
    // Unsupported replacement is a warning for each of the two requests, and the build goes on
    // with neither replacement called. A failure is an error that ends the assembly: when the
    // version fails, the icon is not tried.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(WriteHostFile(rig.dir.hostPath("app.ico"), qvtest::MakeIco({16}, 1)));
        rig.config.StampResources = 1;
        rig.config.UseCustomIcon = 1;
        rig.config.CustomIconFile = rig.dir.winPath("app.ico");
        rig.builder.supported = c.supported;
        rig.builder.versionFails = c.versionFails;
        rig.builder.iconFails = c.iconFails;
        EXPECT_EQ(rig.Assemble(), c.result);
        EXPECT_EQ(rig.builder.calls, c.calls);
        EXPECT_EQ(rig.builder.WarningCount, c.warnings);
        if (*c.errors) {
            // The numbered text ends with the error the replacement handed back, so this also
            // proves that the tool's own message reaches the log.
            EXPECT_NE(rig.builder.GetLogText().find(c.errors), std::string::npos);
        }
        if (c.warnings) {
            const std::string w =
                "Warning 7280: Skipped - Resource replacement not supported on build operating system.";
            const std::string log = rig.builder.GetLogText();
            const size_t first = log.find(w);
            ASSERT_NE(first, std::string::npos) << log;
            // Searching on from just past the first hit proves the warning is logged twice, once
            // for the version and once for the icon.
            EXPECT_NE(log.find(w, first + 1), std::string::npos);
            // Without replacement the launcher's own resources stay.
            Stub stub;
            ASSERT_TRUE(ParseStub(rig.StubBytes(), stub));
            EXPECT_EQ(stub.launcher.substr(0, 2), "MZ");
        }
        // Holds for the failing cases as well: an assembly that stops half way removes its working
        // files.
        EXPECT_TRUE(rig.Leftovers().empty());
    }
}

TEST(PatchStub, StubErrorsWithTheirTexts) {
    Rig texts;  // a folder for the bad runtimes
    const std::string notPe = texts.dir.hostPath("notpe.da");
    // Encrypted correctly, so decryption succeeds and the check for a program file is what fails.
    // That gives the 13 in the expected text.
    ASSERT_TRUE(WriteHostFile(notPe, Enciphered("plain text that deciphers well but is no program")));
    const std::string emptyPlain = texts.dir.hostPath("empty.da");
    // Encrypting nothing leaves padding alone, which decrypts to an empty runtime. It ends in the
    // same 13 as a runtime that is no program.
    ASSERT_TRUE(WriteHostFile(emptyPlain, Enciphered("")));
    const std::string unpadded = texts.dir.hostPath("unpadded.da");
    // Blowfish works on blocks of 8 bytes and 20 is no multiple of 8, so this file cannot be the
    // cipher's output. It is reported with the cipher's padding error instead of 13.
    ASSERT_TRUE(WriteHostFile(unpadded, std::string(20, 'x')));

    struct Case {
        const char* name;
        // An empty path stands for the usual file, so a case names just the input it spoils.
        std::string launcher, runtime;
        bool stubBecomesFolder;
        int32_t result;
        std::string text;
    } cases[] = {
        {"no launcher", "Z:\\nowhere\\w32wiz.da1", "", false, 3012,
         "Error 3012: Could not find launcher file: Z:\\nowhere\\w32wiz.da1"},
        {"no runtime", "", "Z:\\nowhere\\w32wiz.da2", false, 3012,
         "Error 3012: Could not find runtime file: Z:\\nowhere\\w32wiz.da2"},
        {"not a PE file", "", HostToWinPath(notPe), false, 3013, "Error 3013: Failed to decrypt patch engine file: 13"},
        {"empty", "", HostToWinPath(emptyPlain), false, 3013, "Error 3013: Failed to decrypt patch engine file: 13"},
        {"not enciphered", "", HostToWinPath(unpadded), false, 3013,
         "Error 3013: Failed to decrypt patch engine file: " + std::to_string(CBlowfishCipher::kErrBadPadding)},
        {"marker not written", "", "", true, 3014,
         "Error 3014: Could not add the data marker to the archive header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Puts a folder in the stub's place once the version step is done. The resource steps
        // still find a file, while adding the marker afterwards cannot open one.
        if (c.stubBecomesFolder) {
            rig.builder.afterResources = [&](const std::string& stub) {
                RemoveFile(stub);
                MakeDirectory(stub);
            };
        }
        std::string chosen;
        rig.builder.ChooseRuntimeAndManifest(chosen);
        const std::string launcher = c.launcher.empty() ? DataWin("w32wiz.da1") : c.launcher;
        EXPECT_EQ(rig.builder.AssemblePatchStub(launcher, c.runtime.empty() ? chosen : c.runtime, rig.stub, rig.temp),
                  c.result);
        EXPECT_NE(rig.builder.GetLogText().find(c.text + "\r\n"), std::string::npos) << rig.builder.GetLogText();
        // Exactly one error, so a failing step is not reported a second time by the code that
        // called it.
        EXPECT_EQ(rig.builder.ErrorCount, 1);
        EXPECT_TRUE(rig.Leftovers().empty());
        if (c.stubBecomesFolder) RemoveEmptyDirectory(rig.stub);
    }
}

TEST(PatchStub, RuntimeShorterThanTheScrambledLengthIsScrambledWhole) {
    Rig rig;
    const std::string tiny = TinyPe("QV-STANDIN-RUNTIME level=tiny");
    // The premise of the test. The runtime is 312 bytes of headers and 29 of text, 341 in all; if
    // the scramble length were not larger, the short case would no longer be covered.
    ASSERT_LT(tiny.size(), kRuntimeScrambleLength);
    ASSERT_TRUE(WriteHostFile(rig.dir.hostPath("tiny.da"), Enciphered(tiny)));
    ASSERT_EQ(rig.Assemble(rig.dir.winPath("tiny.da")), 0) << rig.builder.GetLogText();
    Stub stub;
    ASSERT_TRUE(ParseStub(rig.StubBytes(), stub));
    // Also guards the loop, which reads stub.runtime at each index of tiny.
    ASSERT_EQ(stub.R, tiny.size());
    for (size_t i = 0; i < tiny.size(); ++i)
        ASSERT_EQ(static_cast<uint8_t>(stub.runtime[i]), static_cast<uint8_t>(tiny[i]) ^ kRuntimeScrambleByte) << i;
}

TEST(PatchStub, AppendFileToFileStepsOncePerChunk) {
    // Records the progress calls. It is derived from the builder itself, as no resource call takes
    // part here.
    struct ProgressBuilder : CPatchBuilder {
        std::vector<int32_t> ranges;
        int steps = 0;
        void SetProgressRange(int32_t n) override { ranges.push_back(n); }
        void StepProgress() override { ++steps; }
    };
    struct Case {
        size_t size;
        int32_t range;
        int steps;
    } cases[] = {{0, 0, 0}, {32767, 0, 1}, {32768, 1, 1}, {70000, 2, 3}};
    // A chunk is 32768 bytes. The range is the size divided by that and rounded down, while a step
    // is made for each chunk, the last short one included: 70000 bytes give a range of 2 but 3
    // steps, of 32768, 32768 and 4464 bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        TempDir t;
        const std::string source(c.size, 'q');
        ASSERT_TRUE(WriteHostFile(t.hostPath("source"), source));
        ASSERT_TRUE(WriteHostFile(t.hostPath("target"), "head"));
        ProgressBuilder b;
        ASSERT_EQ(b.AppendFileToFile(t.winPath("source"), t.winPath("target")), 0);
        EXPECT_EQ(ReadHostFile(t.hostPath("target")), "head" + source);
        // One entry proves the range is set once per file. It is compared before the failing calls
        // below, which may add to the list.
        EXPECT_EQ(b.ranges, std::vector<int32_t>{c.range});
        EXPECT_EQ(b.steps, c.steps);
        // A source or target that does not exist gives 1. The target is opened as an existing
        // file, so a wrong name does not create one.
        EXPECT_EQ(b.AppendFileToFile(t.winPath("none"), t.winPath("target")), 1);
        EXPECT_EQ(b.AppendFileToFile(t.winPath("source"), t.winPath("none")), 1);
        EXPECT_FALSE(qvtest::HostExists(t.hostPath("none")));
    }
}

TEST(PatchStub, FinalExecutableCarriesItsTotalSize) {
    Rig rig;
    // Longer than two chunks of the copy, so a mistake at a chunk's edge would show in the
    // comparison below.
    const std::string stub = "STUB" + std::string(70000, 's');
    const std::string archive = std::string(100, 'a');
    ASSERT_TRUE(WriteHostFile(rig.dir.hostPath("stub.dat"), stub));
    ASSERT_TRUE(WriteHostFile(rig.dir.hostPath("archive.dat"), archive));
    ASSERT_TRUE(WriteHostFile(rig.dir.hostPath("patch.exe"), "the old patch"));
    ASSERT_EQ(rig.builder.AssembleFinalExecutable(rig.dir.winPath("stub.dat"), rig.dir.winPath("archive.dat"),
                                                  rig.dir.winPath("patch.exe")),
              0);
    const std::string out = ReadHostFile(rig.dir.hostPath("patch.exe"));
    // Four bytes with the total size stand between the stub and the archive: 70004 + 4 + 100 =
    // 70108. The number counts the whole file, its own four bytes included.
    ASSERT_EQ(out.size(), stub.size() + 4 + archive.size());
    uint32_t T = 0;
    std::memcpy(&T, out.data() + stub.size(), 4);
    EXPECT_EQ(T, out.size());
    EXPECT_EQ(out.substr(0, stub.size()), stub);
    EXPECT_EQ(out.substr(stub.size() + 4), archive);
    // The output is recorded as a created file although a file of that name was there before.
    EXPECT_EQ(rig.builder.CreatedFiles, std::vector<std::string>{rig.dir.winPath("patch.exe")});
    // The full listing shows that nothing else was left beside the output. The folder tmp belongs
    // to Rig.
    EXPECT_EQ(buildtest::ListHost(rig.dir.host()), (std::vector<std::string>{"archive.dat", "patch.exe", "stub.dat", "tmp"}));
}

TEST(PatchStub, FinalExecutableFailuresLeaveTheOldPatch) {
    struct Case {
        const char* name;
        // With the 16 bytes of the stub and the 4 of the size field, the total is 2^32 - 8 + 20 =
        // 2^32 + 12, just more than the 32-bit size field can hold.
        uint64_t archiveSize;  // sparse; 0: no archive file
        const char* text;
    } cases[] = {
        {"4 GB", 0x100000000ull - 8, "Error 3040: Patch executable is larger than 4 GB"},
        {"no archive", 0, "Error 3040: Failed to append patch archive to final executable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(WriteHostFile(rig.dir.hostPath("stub.dat"), std::string(16, 's')));
        if (c.archiveSize) {
            int fd = ::open(rig.dir.hostPath("archive.dat").c_str(), O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(fd, 0);
            // Sets the length without writing data, so the test needs no 4 GB of disk space on a
            // file system that supports sparse files.
            ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(c.archiveSize)), 0);
            ::close(fd);
        }
        // In a folder of its own, so that the listings below show the output and any working file
        // left beside it.
        ASSERT_TRUE(WriteHostFile(rig.dir.hostPath("out/patch.exe"), "the old patch"));
        EXPECT_EQ(rig.builder.AssembleFinalExecutable(rig.dir.winPath("stub.dat"), rig.dir.winPath("archive.dat"),
                                                      rig.dir.winPath("out\\patch.exe")),
                  3040);
        EXPECT_NE(rig.builder.GetLogText().find(std::string(c.text) + "\r\n"), std::string::npos)
            << rig.builder.GetLogText();
        // The old patch has to survive unchanged, which rules out writing into it directly: the
        // new one replaces it after it is complete.
        EXPECT_EQ(ReadHostFile(rig.dir.hostPath("out/patch.exe")), "the old patch");
        EXPECT_EQ(buildtest::ListHost(rig.dir.hostPath("out")), std::vector<std::string>{"patch.exe"});
        EXPECT_TRUE(rig.builder.CreatedFiles.empty());
        // Without an old patch no output appears either.
        RemoveFile(rig.dir.winPath("out\\patch.exe"));
        // The same failure with nothing to protect. Neither a partial output nor a working file
        // may appear.
        rig.builder.AssembleFinalExecutable(rig.dir.winPath("stub.dat"), rig.dir.winPath("archive.dat"),
                                            rig.dir.winPath("out\\patch.exe"));
        EXPECT_TRUE(buildtest::ListHost(rig.dir.hostPath("out")).empty());
    }
}

TEST(PatchStub, TheNewPatchIsSignedBeforeItReplacesTheOldOne) {
    // The signing tool records the file it is given; its exit code decides.
    struct Case {
        const char* exit;
        int32_t result;
        bool replaced;
    } cases[] = {{"0", 0, true}, {"3", 7274, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exit);
        Rig rig;
        ASSERT_TRUE(WriteHostFile(rig.dir.hostPath("stub.dat"), std::string(16, 's')));
        ASSERT_TRUE(WriteHostFile(rig.dir.hostPath("archive.dat"), std::string(8, 'a')));
        ASSERT_TRUE(WriteHostFile(rig.dir.hostPath("cert.pfx"), "c"));
        ASSERT_TRUE(WriteHostFile(rig.dir.hostPath("out/patch.exe"), "the old signed patch"));
        rig.config.CodeSignSetups = 1;
        rig.config.CodeSignLocation = qvtest::ProcToolWin();
        rig.config.CodeSignSPCFile = rig.dir.winPath("cert.pfx");
        const std::string record = rig.dir.hostPath("signed.txt");
        // Names the file into which the tool writes its arguments. Both variables are restored at
        // the end of each round, so the next case starts with a clean environment.
        qvtest::ScopedEnv opener{"QV_PROCTOOL_OPENER", record.c_str()};
        qvtest::ScopedEnv exit{"QV_PROCTOOL_EXIT", c.exit};
        EXPECT_EQ(rig.builder.AssembleFinalExecutable(rig.dir.winPath("stub.dat"), rig.dir.winPath("archive.dat"),
                                                      rig.dir.winPath("out\\patch.exe")),
                  c.result)
            << rig.builder.GetLogText();

        // The tool signed a whole new file beside the output, never the old patch.
        std::string args = ReadHostFile(record);
        ASSERT_FALSE(args.empty());
        // The record has one argument per line with the signed file last. Removing the final
        // newline makes the last remaining one the start of that argument.
        args.pop_back();
        const std::string signedFile = args.substr(args.find_last_of('\n') + 1);
        // Finding the prefix at position 0 means the name starts with it: the signed file lies in
        // the output's folder, under a temporary name.
        EXPECT_EQ(signedFile.rfind(rig.dir.hostPath("out/~qvpatch"), 0), 0u) << signedFile;
        EXPECT_EQ(signedFile.substr(signedFile.size() - 4), ".exe");
        EXPECT_NE(rig.builder.GetLogText().find("Code signing patch file...\r\n"), std::string::npos);

        const std::string patch = ReadHostFile(rig.dir.hostPath("out/patch.exe"));
        EXPECT_EQ(patch == "the old signed patch", !c.replaced);
        // The new patch has 16 + 4 + 8 = 28 bytes and the old text 20, so the length tells them
        // apart. Both checks compare with c.replaced and therefore also prove the opposite for the
        // failing tool.
        EXPECT_EQ(patch.size() == 16 + 4 + 8, c.replaced);
        // When signing fails, the new file is removed along with whatever the tool did to it.
        EXPECT_EQ(buildtest::ListHost(rig.dir.hostPath("out")), std::vector<std::string>{"patch.exe"});
        EXPECT_EQ(rig.builder.CreatedFiles.size(), c.replaced ? 1u : 0u);
    }
}

// ---- Configuration file and whole patches -----------------------------------------

namespace {

std::string Md5(const std::string& bytes) {
    CMd5Hasher md5;
    return md5.HashBuffer(bytes.data(), bytes.size());
}

// A build copy of two versions: the newest one's app.dat comes from a diff
// against the older form, notes.txt (new in it) whole.
struct BuildCopy {
    // The contents are kept so that a test can work out the digests and sizes it expects.
    std::string oldApp, newApp, notes;
    std::vector<std::string> stageOne;  // files of the first archive stage

    // Sets up the files on disk and the builder's lists so that they agree: the names, digests and
    // folders in the records must describe the files written here. A failed diff returns from Fill
    // early with the lists still empty, and the test that called it goes on.
    void Fill(CPatchBuilder& b, const TempDir& dir) {
        oldApp = std::string(20000, 'o') + "old tail";
        newApp = std::string(15000, 'o') + "something new" + std::string(5000, 'o') + "new tail";
        notes = "release notes\r\n";
        MakeDirectory(dir.winPath("v1"));
        MakeDirectory(dir.winPath("v2"));
        MakeDirectory(dir.winPath("work"));
        WriteHostFile(dir.hostPath("v1/app.dat"), oldApp);
        WriteHostFile(dir.hostPath("v2/app.dat"), newApp);
        // Written twice for two readers: the copy in work goes into the archive, the one in v2 is
        // what the inspector compares the applied result with.
        WriteHostFile(dir.hostPath("work/notes.txt"), notes);
        WriteHostFile(dir.hostPath("v2/notes.txt"), notes);
        CDiffEngine engine(true);
        // The name of the diff has to match the one in the update record below, by which the patch
        // data in the archive is found.
        ASSERT_EQ(engine.CreateDiff(dir.winPath("v1\\app.dat"), dir.winPath("v2\\app.dat"),
                                    dir.winPath("work\\app.dat.qd1")),
                  0);
        stageOne = {dir.winPath("work\\app.dat.qd1"), dir.winPath("work\\notes.txt")};

        auto newest = std::make_unique<CPatchVersion>();
        newest->VersionName = "2.0";
        auto app = std::make_unique<CSetupFileData>();
        app->FileName = "app.dat";
        app->Source = dir.winPath("v2");
        app->Dest = "%AppFolder%";
        app->MD5 = Md5(newApp);
        app->Key = 1;
        // An update leads from the form with the given digest to the newest one, by way of the
        // named archive entry. A target whose file has another digest has no update, as the test
        // with an edited notes.txt shows.
        app->Updates.push_back(std::make_unique<CFileUpdateData>(dir.winPath("v1\\app.dat"), Md5(oldApp),
                                                                 "app.dat.qd1", 0));
        auto note = std::make_unique<CSetupFileData>();
        note->FileName = "notes.txt";
        note->Source = dir.winPath("v2");
        note->Dest = "%AppFolder%";
        note->MD5 = Md5(notes);
        // The digest "0" stands for no older form: the entry holds the whole file, and the
        // inspector reports it as "notes.txt from 0".
        note->Updates.push_back(std::make_unique<CFileUpdateData>("", "0", "notes.txt", 1));
        newest->Files.push_back(std::move(app));
        newest->Files.push_back(std::move(note));
        auto older = std::make_unique<CPatchVersion>();
        older->VersionName = "1.0";
        auto key = std::make_unique<CSetupFileData>();
        key->FileName = "app.dat";
        // The older version's folder ends in a backslash and the newest one's does not, so the
        // steps get to handle both forms.
        key->Source = dir.winPath("v1") + "\\";
        key->Dest = "%AppFolder%";
        key->MD5 = Md5(oldApp);
        key->Key = 1;
        older->Files.push_back(std::move(key));
        // The newest version has to come first: the tests reach it as Versions[0], and the
        // inspector takes the last one, 1.0, as the form to start from.
        b.Versions.push_back(std::move(newest));
        b.Versions.push_back(std::move(older));

        // If no screen is made for this type the list stays empty. The test that reads the file
        // back therefore compares with the builder's own count and not with 1.
        if (auto screen = CreateScreenByType(100)) {
            screen->Name = "Welcome";
            b.BeforeScreens.push_back(std::move(screen));
        }
        auto language = std::make_unique<CKLNLanguageFile>();
        language->Language.Name = "English";
        b.LanguageFiles.push_back(std::move(language));
        b.SessionVariables.Set("%ProductName%", "Test Product", 1);
        auto script = std::make_unique<CGlobalIncludeLuaFile>();
        script->Filename = "Constant Definitions";
        script->ScriptText = "X = 1";
        b.GlobalIncludeScripts.Files.push_back(std::move(script));
    }

    // A file of 1.0 that 2.0 no longer has, on the legacy list.
    void AddLegacyFile(CPatchBuilder& b, const TempDir& dir) {
        // Written to v1 alone. After applying, the folder equals v2 only if the patch deletes this
        // file, and it does so because of the entry added below.
        WriteHostFile(dir.hostPath("v1/old.txt"), "gone in 2.0");
        auto legacy = std::make_unique<CSetupFileData>();
        legacy->FileName = "old.txt";
        legacy->Dest = "%AppFolder%";
        b.LegacyFiles.push_back(std::move(legacy));
    }
};

// The steps of a build after the build copy, as the driver runs them,
// with the archive stages done here.
int32_t BuildPatch(Rig& rig, BuildCopy& copy, const std::string& password, const std::string& output) {
    // Both files lie in the temporary folder. The second one's name also becomes the name of its
    // archive entry, so it must match what the inspector is expected to list.
    const std::string archive = rig.temp + "\\_qx_qv2_patcharchive.dat";
    const std::string config = rig.temp + "\\_qx_qv2_patchbindata.dat";
    if (int32_t r = rig.Assemble()) return r;
    // Set before the configuration is written, because the password travels in the project data,
    // where the inspector reports it as set or none.
    rig.builder.ProjectData->ReservedText = password;
    CZipArchiveWriter first;
    first.SetArchiveName(archive);
    // The first stage starts a new archive. The second leaves this out, so it adds the
    // configuration to the entries already there.
    first.SetStartNew(true);
    first.SetCompressionLevel(9);
    // An empty password turns encryption off for this stage. The second stage sets none at all,
    // which leaves the configuration readable without the password that it carries.
    first.SetPassword(!password.empty(), password);
    for (const auto& f : copy.stageOne) first.AddFile(f);
    EXPECT_EQ(first.Create(), 0) << first.LastError();
    // Has to come before the configuration is written, as that is taken from the builder's version
    // list.
    EXPECT_EQ(rig.builder.PruneOlderVersions(), 0);
    if (int32_t r = rig.builder.WriteConfigurationFile(config)) return r;
    CZipArchiveWriter second;
    second.SetArchiveName(archive);
    second.AddFile(config);
    EXPECT_EQ(second.Create(), 0) << second.LastError();
    return rig.builder.AssembleFinalExecutable(rig.stub, archive, output);
}

qvtest::ToolResult Inspect(const std::string& host, bool apply) {
    std::vector<std::string> argv{kInspect, host};
    if (apply) argv.push_back("--apply");
    return RunTool(argv);
}

// Matches whole lines. The newline put in front lets the first line match too, and the one behind
// keeps "versions 2" from matching "versions 20".
bool HasLine(const std::string& out, const std::string& line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

// The archive slice [S + 4, T) of a patch.
std::string Slice(const std::string& patch, const std::string& inspectOut) {
    // The inspector prints "archive", the start and the length. The 9 characters skipped are the
    // newline, the word and a space. Without such a line, or if the numbers cannot be read, the
    // result is empty.
    const size_t at = inspectOut.find("\narchive ");
    if (at == std::string::npos) return "";
    unsigned long long start = 0, length = 0;
    std::sscanf(inspectOut.c_str() + at + 9, "%llu %llu", &start, &length);
    return patch.substr(start, length);
}

// The twelve parts of a configuration file read back with the project's
// classes.
struct Decoded : CPatchConfigurationContent {
    ::testing::AssertionResult Read(const std::string& bytes) {
        CMemFile mem;
        mem.Write(bytes.data(), bytes.size());
        // Writing leaves the position at the end; without going back the archive would find
        // nothing to read.
        mem.SeekToBegin();
        CArchive ar(mem, CArchive::load);
        SerializePatchConfiguration(ar, parts);
        if (!ar.IsOk()) return ::testing::AssertionFailure() << ar.GetErrorText();
        // Left-over bytes mean that writer and reader disagree about some part, even if each
        // single read succeeded. Errors are tested first, since after one the remaining count says
        // nothing.
        if (ar.GetBytesLeft() != 0) return ::testing::AssertionFailure() << ar.GetBytesLeft() << " bytes left";
        return ::testing::AssertionSuccess();
    }
};

} // namespace

TEST(PatchConfigFile, TwoWritesOfOneBuildCopyAreEqual) {
    Rig rig;
    BuildCopy copy;
    copy.Fill(rig.builder, rig.dir);
    const std::string a = rig.dir.winPath("a.dat"), b = rig.dir.winPath("b.dat"), c = rig.dir.winPath("c.dat");
    // Its text must not show in the result: the file is compared below with one written to a fresh
    // name.
    ASSERT_TRUE(WriteHostFile(rig.dir.hostPath("a.dat"), "an older file to be replaced"));
    rig.builder.ProjectData->DeleteLegacyFiles = 0;
    ASSERT_EQ(rig.builder.WriteConfigurationFile(a), 0);
    ASSERT_EQ(rig.builder.WriteConfigurationFile(b), 0);
    const std::string first = ReadHostFile(rig.dir.hostPath("a.dat"));
    EXPECT_EQ(first, ReadHostFile(rig.dir.hostPath("b.dat")));
    EXPECT_NE(rig.builder.GetLogText().find("Creating patch configuration file...\r\n"), std::string::npos);

    // Part 12, the empty legacy list, is a zero count; part 11 before it
    // is the clock's time. A later clock changes those four bytes only.
    ASSERT_GE(first.size(), 6u);
    // Reading from the end, the last two bytes are the count and the four before them the time.
    // That is where the offsets size - 2 and size - 6 come from.
    EXPECT_EQ(first.substr(first.size() - 2), std::string(2, '\0'));
    uint32_t when = 0;
    std::memcpy(&when, first.data() + first.size() - 6, 4);
    EXPECT_EQ(static_cast<std::time_t>(when), buildtest::kStartTime);
    rig.builder.now += 100;
    ASSERT_EQ(rig.builder.WriteConfigurationFile(c), 0);
    const std::string later = ReadHostFile(rig.dir.hostPath("c.dat"));
    ASSERT_EQ(later.size(), first.size());
    // Everything before the time is the same, so no other part depends on the clock or on how
    // often the file has been written.
    EXPECT_EQ(later.substr(0, first.size() - 6), first.substr(0, first.size() - 6));
    EXPECT_EQ(later.substr(first.size() - 2), first.substr(first.size() - 2));
    std::memcpy(&when, later.data() + later.size() - 6, 4);
    EXPECT_EQ(static_cast<std::time_t>(when), buildtest::kStartTime + 100);
    rig.builder.now -= 100;

    // Read back part by part with the project's classes.
    Decoded d;
    ASSERT_TRUE(d.Read(first));
    // The counts are asserted before an element is read, so a missing element ends the test
    // instead of reading past the end of a list.
    ASSERT_EQ(d.scripts.Files.size(), 1u);
    EXPECT_EQ(d.scripts.Files[0]->ScriptText, "X = 1");
    ASSERT_EQ(d.versions.size(), 2u);
    EXPECT_EQ(d.versions[0]->VersionName, "2.0");
    ASSERT_EQ(d.versions[0]->Files.size(), 2u);
    ASSERT_EQ(d.versions[0]->Files[0]->Updates.size(), 1u);
    EXPECT_EQ(d.versions[0]->Files[0]->Updates[0]->PatchFileName, "app.dat.qd1");
    // Compared with the builder's list because Fill adds a screen only when one can be created.
    EXPECT_EQ(d.before.size(), rig.builder.BeforeScreens.size());
    EXPECT_EQ(d.variables.GetValue("%ProductName%"), "Test Product");
    ASSERT_EQ(d.languages.size(), 1u);
    EXPECT_EQ(d.languages[0]->Language.Name, "English");
    EXPECT_EQ(d.parts.buildTime, static_cast<int64_t>(buildtest::kStartTime));
    EXPECT_TRUE(d.legacy.empty());
}

TEST(PatchConfigFile, PartTwelveIsTheLegacyList) {
    struct Case {
        uint8_t deleteLegacy;
        std::vector<std::string> legacy;
    } cases[] = {{0, {}}, {1, {"old.dll", "gone.txt"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.deleteLegacy));
        Rig rig;
        BuildCopy copy;
        copy.Fill(rig.builder, rig.dir);
        rig.builder.ProjectData->DeleteLegacyFiles = c.deleteLegacy;
        for (const std::string& name : c.legacy) {
            auto entry = std::make_unique<CSetupFileData>();
            entry->FileName = name;
            rig.builder.LegacyFiles.push_back(std::move(entry));
        }
        // Both the setting in the project data and the list are read back. The names must return
        // in the order they were added.
        ASSERT_EQ(rig.builder.WriteConfigurationFile(rig.dir.winPath("cfg.dat")), 0);

        Decoded d;
        ASSERT_TRUE(d.Read(ReadHostFile(rig.dir.hostPath("cfg.dat"))));
        EXPECT_EQ(d.project.DeleteLegacyFiles, c.deleteLegacy);
        std::vector<std::string> names;
        for (const auto& e : d.legacy) names.push_back(e->FileName);
        EXPECT_EQ(names, c.legacy);
    }
}

TEST(PatchConfigFile, OpenAndWriteFailuresGive3010) {
    Rig rig;
    BuildCopy copy;
    copy.Fill(rig.builder, rig.dir);
    // The folder does not exist, so opening fails before anything is written. The configuration
    // step does not create folders.
    const std::string missing = rig.dir.winPath("no folder\\cfg.dat");
    EXPECT_EQ(rig.builder.WriteConfigurationFile(missing), 3010);
    EXPECT_NE(rig.builder.GetLogText().find("Error 3010: Failed to open config file for writing: " + missing + "\r\n"),
              std::string::npos);

    // A file size limit makes the archive's writes fail.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. Ignored, it turns
    // into an ordinary write error that the builder can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Lowers the soft limit and leaves the hard one, so an unprivileged process can raise it
    // again. 100 bytes are too few for the configuration file.
    limited.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and checked after the limit is back, because a failing check may itself
    // write to a file, such as redirected test output.
    const int32_t result = rig.builder.WriteConfigurationFile(rig.dir.winPath("cfg.dat"));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, 3010);
    EXPECT_NE(rig.builder.GetLogText().find("Error 3010: Failed to write config file: " + rig.dir.winPath("cfg.dat")),
              std::string::npos)
        << rig.builder.GetLogText();
    // The file could be opened and partly written, so its absence shows that the failed step
    // removes it.
    EXPECT_FALSE(qvtest::HostExists(rig.dir.hostPath("cfg.dat")));
}

TEST(PatchBuild, LaterStepsMakeAPatchThatInspectsAndApplies) {
    const std::string unzip = qvtest::FindTool("unzip");
    ASSERT_FALSE(unzip.empty()) << "unzip is needed";
    for (const std::string& password : {std::string(), std::string("3F2504E0-4F89-11D3-9A0C-0305E82C3301")}) {
        SCOPED_TRACE(password.empty() ? "plain" : "encrypted");
        Rig rig;
        // Level 0 goes with the runtime w32wiz.da3 and its asInvoker marker, the two names
        // expected in the inspector's lines below.
        rig.doc.privilegeLevel = 0;
        BuildCopy copy;
        copy.Fill(rig.builder, rig.dir);
        // Gives the patch something to delete. Applying then covers an updated, a new and a
        // removed file at once.
        copy.AddLegacyFile(rig.builder, rig.dir);
        const std::string output = rig.dir.winPath("out\\My Patch.exe");
        MakeDirectory(rig.dir.winPath("out"));
        ASSERT_EQ(BuildPatch(rig, copy, password, output), 0) << rig.builder.GetLogText();

        const auto r = Inspect(rig.dir.hostPath("out/My Patch.exe"), true);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_TRUE(HasLine(r.out, "marker ok")) << r.out;
        EXPECT_TRUE(HasLine(r.out, "runtime level asInvoker")) << r.out;
        EXPECT_TRUE(HasLine(r.out, "scramble ok equals w32wiz.da3")) << r.out;
        // Applied to a copy of 1.0's folder, the patch gives 2.0's folder.
        for (const std::string& line : {"apply 1.0: app.dat from " + Md5(copy.oldApp) + " ok",
                                        std::string("apply 1.0: notes.txt from 0 ok"),
                                        std::string("apply 1.0: old.txt deleted"),
                                        std::string("apply 1.0: 2 files equal the newest version's folder")})
            EXPECT_TRUE(HasLine(r.out, line)) << line << "\n" << r.out;
        EXPECT_TRUE(HasLine(r.out, "part 2 versions 2")) << r.out;
        EXPECT_TRUE(HasLine(r.out, "part 7 project data password " + std::string(password.empty() ? "none" : "set")));
        EXPECT_TRUE(HasLine(r.out, "part 11 build time " + std::to_string(buildtest::kStartTime)));
        EXPECT_TRUE(HasLine(r.out, "part 12 legacy files 1"));
        // The line must end after the method in both rounds. The configuration is added in the
        // stage without a password, so it is not encrypted even when the other entries are.
        EXPECT_TRUE(HasLine(r.out, "entry _qx_qv2_patchbindata.dat size " +
                                       std::to_string(ReadHostFile(rig.dir.hostPath("tmp/_qx_qv2_patchbindata.dat")).size()) +
                                       " method deflate"))
            << r.out;
        const std::string encrypted = password.empty() ? "" : " encrypted";
        // The newline after the optional word makes the plain round fail if the entry were
        // encrypted, and the other round fail if it were not.
        EXPECT_NE(r.out.find("entry notes.txt size " + std::to_string(copy.notes.size()) + " method deflate" +
                             encrypted + "\n"),
                  std::string::npos)
            << r.out;

        // The slice is a ZIP archive of its own.
        const std::string patch = ReadHostFile(rig.dir.hostPath("out/My Patch.exe"));
        const std::string slice = Slice(patch, r.out);
        ASSERT_FALSE(slice.empty());
        // Saved by itself, so the offsets in the archive must count from its own start and not
        // from the start of the patch.
        ASSERT_TRUE(WriteHostFile(rig.dir.hostPath("slice.zip"), slice));
        std::vector<std::string> args{unzip, "-t"};
        // The option has to stand before the archive's name, which is added next.
        if (!password.empty()) args.insert(args.end(), {"-P", password});
        args.push_back(rig.dir.hostPath("slice.zip"));
        const auto t = RunTool(args);
        EXPECT_EQ(t.exitCode, 0) << t.out << t.err;
        if (!password.empty()) {
            // Without the password the first stage's entries do not open.
            const auto n = RunTool({unzip, "-t", "-P", "wrong", rig.dir.hostPath("slice.zip")});
            EXPECT_NE(n.exitCode, 0) << n.out;
        }
        // The steps leave the archive and the configuration file for their caller. Anything more
        // would be a forgotten working file, such as a deciphered runtime.
        EXPECT_TRUE(rig.Leftovers() == (std::vector<std::string>{"_qx_qv2_patcharchive.dat", "_qx_qv2_patchbindata.dat"}));
    }
}

TEST(PatchBuild, ApplyingProvesTheWholeTreeOfTheNewestVersion) {
    // Each change leaves a patch whose files all decode to their recorded
    // digests but that does not bring 1.0 to 2.0.
    struct Case {
        const char* what;
        // Runs between filling the build copy and building. A change to the builder goes into the
        // configuration; a change to v1 or v2 is seen by the inspector alone, because the diff and
        // the digests already exist.
        std::function<void(const TempDir&, CPatchBuilder&)> change;
        const char* failure;
    } cases[] = {
        {"a file the patch does not carry",
         [](const TempDir& dir, CPatchBuilder&) { WriteHostFile(dir.hostPath("v2/forgotten.txt"), "x"); },
         "FAIL apply 1.0: missing forgotten.txt"},
        {"a file the older version has that no one deletes",
         [](const TempDir&, CPatchBuilder& b) { b.LegacyFiles.clear(); }, "FAIL apply 1.0: extra old.txt"},
        {"a file installed into another folder",
         [](const TempDir&, CPatchBuilder& b) { b.Versions[0]->Files[1]->Dest = "%AppFolder%\\Docs"; },
         "FAIL apply 1.0: missing notes.txt"},
        {"a path that leaves the application folder",
         [](const TempDir&, CPatchBuilder& b) { b.Versions[0]->Files[1]->FileName = "..\\notes.txt"; },
         "FAIL apply 1.0: ..\\notes.txt does not install into the application folder: %AppFolder%"},
        {"an older form the patch has no update from",
         [](const TempDir& dir, CPatchBuilder&) { WriteHostFile(dir.hostPath("v1/notes.txt"), "edited"); },
         "FAIL apply 1.0: notes.txt: no update from "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        BuildCopy copy;
        copy.Fill(rig.builder, rig.dir);
        copy.AddLegacyFile(rig.builder, rig.dir);
        c.change(rig.dir, rig.builder);
        MakeDirectory(rig.dir.winPath("out"));
        // The build itself succeeds in each case, so the fault is found by applying the patch and
        // not by making it.
        ASSERT_EQ(BuildPatch(rig, copy, "", rig.dir.winPath("out\\p.exe")), 0) << rig.builder.GetLogText();
        const auto r = Inspect(rig.dir.hostPath("out/p.exe"), true);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        // The newline ties the text to the start of a line, while its end stays open for what
        // follows, as after "no update from ".
        EXPECT_NE(r.out.find(std::string("\n") + c.failure), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("files equal the newest version's folder"), std::string::npos) << r.out;
    }
}

TEST(PatchBuild, ApplyingTakesLinksAsTheBuildDoes) {
    // A program folder of a real product: a link to a system file that this
    // machine lacks, and a link back to the folder itself. The build's walk
    // leaves the first out and does not enter the second; so does the proof.
    Rig rig;
    BuildCopy copy;
    copy.Fill(rig.builder, rig.dir);
    copy.AddLegacyFile(rig.builder, rig.dir);
    // The dangling link is put into both versions, so it is met in the copy of 1.0 and in the
    // newest folder, and each is expected to report it.
    for (const char* v : {"v1", "v2"}) {
        std::filesystem::create_directories(rig.dir.hostPath(std::string(v) + "/defaults"));
        std::filesystem::create_symlink("/nonexistent/qv-test/syspref",
                                        rig.dir.hostPath(std::string(v) + "/defaults/syspref"));
    }
    // Relative to v2/defaults the target is v2 itself, so following the link would never end. It
    // exists in v2 alone, which is why it is reported for the newest folder and not for the copy
    // of 1.0.
    std::filesystem::create_directory_symlink("..", rig.dir.hostPath("v2/defaults/up"));
    MakeDirectory(rig.dir.winPath("out"));
    ASSERT_EQ(BuildPatch(rig, copy, "", rig.dir.winPath("out\\p.exe")), 0) << rig.builder.GetLogText();
    const auto r = Inspect(rig.dir.hostPath("out/p.exe"), true);
    // Links that are left out are reported but are no failure, and the count below still has the
    // two regular files.
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    for (const char* line :
         {"apply 1.0: defaults/syspref left out of the copy as the build leaves it out: a link whose target is missing",
          "apply 1.0 newest folder: defaults/syspref left out as the build leaves it out: a link whose target is missing",
          "apply 1.0 newest folder: defaults/up left out as the build leaves it out: a link back to a folder above it",
          "apply 1.0: 2 files equal the newest version's folder"})
        EXPECT_TRUE(HasLine(r.out, line)) << line << "\n" << r.out;
}

TEST(PatchBuild, InspectorFailsOnADamagedPatch) {
    Rig rig;
    BuildCopy copy;
    copy.Fill(rig.builder, rig.dir);
    MakeDirectory(rig.dir.winPath("out"));
    ASSERT_EQ(BuildPatch(rig, copy, "", rig.dir.winPath("out\\p.exe")), 0) << rig.builder.GetLogText();
    std::string patch = ReadHostFile(rig.dir.hostPath("out/p.exe"));
    // The runtime's first byte changed: it no longer unscrambles to MZ.
    PeImage pe;
    ASSERT_TRUE(pe.Parse(reinterpret_cast<const uint8_t*>(patch.data()), patch.size()));
    std::string damaged = patch;
    // 12 bytes past the end of the launcher's sections, behind the marker and the length, lies the
    // first byte of the runtime. One flipped bit there leaves the sizes as they were, so this
    // failure cannot come from the size check.
    damaged[pe.EndOfSectionData() + 12] ^= 0x01;
    ASSERT_TRUE(WriteHostFile(rig.dir.hostPath("damaged.exe"), damaged));
    auto r = Inspect(rig.dir.hostPath("damaged.exe"), false);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("FAIL "), std::string::npos) << r.out;
    // One more byte at the end: T no longer matches.
    ASSERT_TRUE(WriteHostFile(rig.dir.hostPath("longer.exe"), patch + "x"));
    // Inspected without applying: reading the patch's structure is enough to notice the extra
    // byte.
    r = Inspect(rig.dir.hostPath("longer.exe"), false);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("FAIL T does not fit the file size"), std::string::npos) << r.out;
    // A file that cannot be read gives the same exit code as a damaged one, while a call without a
    // file has its own code.
    EXPECT_EQ(Inspect(rig.dir.hostPath("none.exe"), false).exitCode, 1);
    EXPECT_EQ(RunTool({kInspect}).exitCode, 64);
}

TEST(PatchBuild, SignedRuntimeAndPatch) {
    ASSERT_FALSE(qvtest::FindTool("osslsigncode").empty()) << "osslsigncode is needed";
    const std::string openssl = qvtest::FindTool("openssl");
    ASSERT_FALSE(openssl.empty()) << "openssl is needed";
    Rig rig;
    const std::string key = rig.dir.hostPath("key.pem"), pem = rig.dir.hostPath("cert.pem");
    const std::string pfx = rig.dir.hostPath("cert.pfx");
    // The certificate signs itself, so the same file can be named as the trusted authority when
    // the signature is verified below.
    ASSERT_EQ(RunTool({openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", pem, "-subj",
                       "/CN=Quorvane Test", "-days", "2"})
                  .exitCode,
              0);
    ASSERT_EQ(RunTool({openssl, "pkcs12", "-export", "-out", pfx, "-inkey", key, "-in", pem, "-passout",
                       "pass:secret"})
                  .exitCode,
              0);
    rig.config.CodeSignSetups = 1;
    rig.config.CodeSigningTool = 0;
    rig.config.CodeSignLocation = HostToWinPath(kSignTool);
    rig.config.CodeSignSPCFile = HostToWinPath(pfx);
    rig.config.CodeSignDescription = "Test patch";
    // Must carry the password the key file was exported with just above, or the tool cannot open
    // it.
    rig.config.Arguments = "/p secret";
    BuildCopy copy;
    copy.Fill(rig.builder, rig.dir);
    MakeDirectory(rig.dir.winPath("out"));
    ASSERT_EQ(BuildPatch(rig, copy, "", rig.dir.winPath("out\\signed.exe")), 0) << rig.builder.GetLogText();
    EXPECT_NE(rig.builder.GetLogText().find("Code signing patch runtime...\r\n"), std::string::npos);

    const std::string host = rig.dir.hostPath("out/signed.exe");
    // Verified with an outside tool, which also shows that the bytes appended behind the launcher
    // did not spoil the signature.
    auto v = RunTool({qvtest::FindTool("osslsigncode"), "verify", "-in", host, "-CAfile", pem});
    EXPECT_EQ(v.exitCode, 0) << v.out << v.err;
    auto r = Inspect(host, true);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // A signed runtime no longer equals the file in the data folder, so the inspector reports it
    // as signed where the unsigned build names w32wiz.da3.
    EXPECT_TRUE(HasLine(r.out, "scramble ok signed runtime")) << r.out;
    EXPECT_NE(r.out.find(" signed\n"), std::string::npos) << r.out;
    EXPECT_TRUE(HasLine(r.out, "apply 1.0: app.dat from " + Md5(copy.oldApp) + " ok")) << r.out;
    // The runtime and the patch were signed in two runs.
    const std::string log = rig.builder.GetLogText();
    const size_t first = log.find("Succeeded");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("Succeeded", first + 1), std::string::npos) << log;

    // A tool that fails while the runtime is signed stops the stub with
    // 7274 and leaves no deciphered runtime behind.
    Rig failing;
    // Uses the key file in the folder of rig, which must therefore still exist. The password given
    // below does not fit it, so the signing tool fails.
    failing.config.CodeSignSetups = 1;
    failing.config.CodeSignLocation = HostToWinPath(kSignTool);
    failing.config.CodeSignSPCFile = HostToWinPath(pfx);
    failing.config.Arguments = "/p wrong";
    EXPECT_EQ(failing.Assemble(), 7274);
    EXPECT_TRUE(failing.Leftovers().empty());
}
