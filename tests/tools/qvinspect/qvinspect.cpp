// qv-inspect PATCH [--apply]: checks the layout of a built patch executable
// and prints what it holds, one stable line per fact:
//   L, marker, R, runtime level, scramble, S, T, archive slice, entries,
//   the configuration file's twelve parts.
// With --apply every file of the newest version is rebuilt from each of its
// older forms (the diff engine's decoder, or the whole file) and its MD5
// checked. A failed check prints "FAIL ..." and the exit status is 1; bad
// usage is 64. PATCH is a host path or a Windows-form path.
// qv-inspect --compare PATCH1 PATCH2: the two patches' entries, uncompressed,
// must be equal byte for byte (the configuration file's fresh password and
// build time aside): "same NAME" per entry, "FAIL ..." for each difference.
#include "builder/PatchConfigContent.h"
#include "builder/PatchConfigFile.h"
#include "builder/PatchBuilder.h"
#include "core/Archive.h"
#include "core/BlowfishCipher.h"
#include "core/MemFile.h"
#include "core/Md5Hasher.h"
#include "core/ProjectContext.h"
#include "core/RuntimeDataKey.h"
#include "diff/DiffEngine.h"
#include "platform/HostFile.h"
#include "platform/PeImage.h"
#include "platform/TempFiles.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNLanguageMap.h"
#include "screens/KLNScreenBase.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace qv::platform;

namespace {

constexpr int kUsage = 64;
constexpr uint8_t kMarker[8] = {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7};
constexpr const char* kConfigEntry = "_qx_qv2_patchbindata.dat";
constexpr const char* kLevelPrefix = "QV-STANDIN-RUNTIME level=";

int g_failures = 0;

void Line(const std::string& text) { std::printf("%s\n", text.c_str()); }
void Fail(const std::string& text) {
    ++g_failures;
    std::printf("FAIL %s\n", text.c_str());
}

uint32_t Le32(const std::string& b, uint64_t at) {
    const auto* p = reinterpret_cast<const uint8_t*>(b.data() + at);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool ParsePe(const std::string& bytes, PeImage& pe) {
    return pe.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool IsSigned(const std::string& bytes) {
    PeImage pe;
    uint32_t rva = 0, size = 0;
    return ParsePe(bytes, pe) && pe.GetDataDirectory(4, rva, size) && size > 0;
}

// The deciphered runtime data files beside the program.
std::string Decipher(const std::string& name) {
    std::string bytes;
    const std::string path = StripTrailingBackslashes(GetProgramFolderPath()) + "\\Data\\" + name;
    if (!ReadWholeFile(path, bytes)) return std::string();
    CBlowfishCipher cipher;
    if (!cipher.DecryptBuffer(bytes, GetRuntimeDataKey())) return std::string();
    bytes.resize(CBlowfishCipher::GetUnpaddedLength(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    return bytes;
}

struct Archive {
    zip_t* za = nullptr;
    std::string password;
    ~Archive() {
        if (za) zip_discard(za);
    }
    // An encrypted entry is opened with the password.
    bool Read(const std::string& name, std::string& out) {
        zip_stat_t st;
        if (zip_stat(za, name.c_str(), 0, &st) != 0) return false;
        const bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        zip_file_t* f = encrypted ? zip_fopen_encrypted(za, name.c_str(), 0, password.c_str())
                                  : zip_fopen(za, name.c_str(), 0);
        if (!f) return false;
        out.clear();
        char buf[65536];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
        zip_fclose(f);
        return n == 0;
    }
};

std::string Hex(const std::string& bytes) {
    CMd5Hasher md5;
    return md5.HashBuffer(bytes.data(), bytes.size());
}

void CheckRuntime(const std::string& runtime) {
    std::string plain = runtime;
    const size_t n = std::min(plain.size(), kRuntimeScrambleLength);
    for (size_t i = 0; i < n; ++i) plain[i] = static_cast<char>(plain[i] ^ kRuntimeScrambleByte);
    PeImage pe;
    if (runtime.size() >= 2 && runtime.compare(0, 2, "MZ") == 0) Fail("runtime is not scrambled");
    if (!ParsePe(plain, pe)) {
        Fail("runtime does not unscramble to a PE file: " + pe.Error());
        return;
    }
    const size_t at = plain.find(kLevelPrefix);
    std::string level;
    if (at != std::string::npos) level = std::string(plain.c_str() + at + std::strlen(kLevelPrefix));
    Line("runtime level " + (level.empty() ? std::string("unknown") : level));
    if (IsSigned(plain)) {
        Line("scramble ok signed runtime");
        return;
    }
    for (const char* name : {"w32wiz.da2", "w32wiz.da3", "w32wiz.da4"}) {
        if (Decipher(name) == plain) {
            Line(std::string("scramble ok equals ") + name);
            return;
        }
    }
    Fail("unscrambled runtime matches no runtime data file");
}

void PrintConfig(const std::string& bytes, PatchConfigurationParts& parts) {
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    file.SeekToBegin();
    CArchive ar(file, CArchive::load);
    SerializePatchConfiguration(ar, parts);
    if (!ar.IsOk()) {
        Fail("configuration file: " + ar.GetErrorText());
        return;
    }
    if (ar.GetBytesLeft() != 0) Fail("configuration file: " + std::to_string(ar.GetBytesLeft()) + " bytes left over");
    Line("part 1 global include scripts " + std::to_string(parts.globalIncludeScripts->Files.size()));
    for (const auto& f : parts.globalIncludeScripts->Files) Line("  script " + f->Filename);
    Line("part 2 versions " + std::to_string(parts.versions->size()));
    for (const auto& v : *parts.versions) {
        Line("  version " + v->VersionName + " files " + std::to_string(v->Files.size()));
        for (const auto& f : v->Files) {
            Line("    file " + f->FileName + " md5 " + f->MD5 + " key " + std::to_string(f->Key) + " updates " +
                 std::to_string(f->Updates.size()));
            for (const auto& u : f->Updates)
                Line("      update " + u->OldFileMD5 + " " + u->PatchFileName + " whole " +
                     std::to_string(u->WholeFile));
        }
    }
    Line("part 3 before screens " + std::to_string(parts.beforeScreens->size()));
    for (const auto& s : *parts.beforeScreens) Line("  screen " + s->GetTypeName() + " " + s->Name);
    Line("part 4 during screens type " + std::to_string(parts.duringScreens->Progresstype) + " screens " +
         std::to_string(parts.duringScreens->Screens.size()));
    Line("part 5 after screens " + std::to_string(parts.afterScreens->size()));
    for (const auto& s : *parts.afterScreens) Line("  screen " + s->GetTypeName() + " " + s->Name);
    Line("part 6 session variables " + std::to_string(parts.sessionVariables->GetCount()));
    Line("part 7 project data password " + std::string(parts.projectData->ReservedText.empty() ? "none" : "set"));
    Line("part 8 images " + std::to_string(parts.images->GetCount()));
    Line("part 9 fonts " + std::to_string(parts.embeddedFonts->Fonts.size()));
    Line("part 10 language files " + std::to_string(parts.languageFiles->size()));
    for (const auto& l : *parts.languageFiles) Line("  language " + l->Language.Name);
    Line("part 11 build time " + std::to_string(parts.buildTime));
    Line("part 12 legacy files " + std::to_string(parts.legacyFiles->size()));
}

// Rebuilds every newest file from each older form and checks its MD5.
void Apply(Archive& archive, PatchConfigurationParts& parts) {
    if (parts.versions->empty()) {
        Fail("apply: no versions");
        return;
    }
    std::string folder;
    if (!CreateTempFolder(GetTempFolder(), "qvinspect_", folder)) {
        Fail("apply: no temporary folder");
        return;
    }
    CMd5Hasher md5;
    for (const auto& f : parts.versions->front()->Files) {
        for (const auto& u : f->Updates) {
            const std::string what = "apply " + f->FileName + " from " + u->OldFileMD5;
            std::string data;
            if (!archive.Read(u->PatchFileName, data)) {
                Fail(what + ": cannot read " + u->PatchFileName);
                continue;
            }
            std::string result;
            if (u->WholeFile || u->OldFileMD5 == "0" || u->OldFileMD5 == "1") {
                result = data;
            } else {
                if (md5.HashFile(u->OldFilePath) != u->OldFileMD5) {
                    Fail(what + ": older form differs from its MD5: " + u->OldFilePath);
                    continue;
                }
                const std::string diff = folder + "\\d.dif", out = folder + "\\out.bin";
                if (!WriteFileAtomic(diff, data)) {
                    Fail(what + ": cannot write the diff");
                    continue;
                }
                CDiffEngine engine(false);
                const int rc = engine.ApplyDiff(u->OldFilePath, out, diff);
                ReadWholeFile(out, result);
                RemoveFile(diff);
                RemoveFile(out);
                if (rc != 0) {
                    Fail(what + ": decoder code " + std::to_string(rc));
                    continue;
                }
            }
            if (Hex(result) != f->MD5) Fail(what + ": MD5 " + Hex(result) + " is not " + f->MD5);
            else Line(what + " ok");
        }
    }
    RemoveEmptyDirectory(folder);
}

// The archive slice of a patch, opened; false with the reason.
bool OpenPatchArchive(const std::string& path, Archive& archive, std::string& error) {
    const std::string win = IsAbsoluteWinPath(path) ? path : HostToWinPath(path);
    std::string host, bytes;
    if (!WinToHostPath(win, host) || !ReadWholeFile(win, bytes)) return error = "cannot read " + path, false;
    PeImage pe;
    if (!ParsePe(bytes, pe)) return error = path + ": launcher is not a PE file", false;
    const uint64_t L = pe.EndOfSectionData();
    if (L + 12 > bytes.size() || std::memcmp(bytes.data() + L, kMarker, sizeof kMarker) != 0)
        return error = path + ": no data marker", false;
    const uint64_t S = L + 12 + Le32(bytes, L + 8);
    if (S + 4 > bytes.size()) return error = path + ": runtime runs past the end", false;
    const uint64_t T = Le32(bytes, S);
    if (T < S + 4 || T > bytes.size()) return error = path + ": archive slice outside the file", false;
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_file_create(host.c_str(), S + 4, static_cast<zip_int64_t>(T - S - 4), &err);
    if (src) archive.za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!archive.za) {
        error = path + ": " + zip_error_strerror(&err);
        if (src) zip_source_free(src);
        zip_error_fini(&err);
        return false;
    }
    zip_error_fini(&err);
    return true;
}

// The configuration file again without what every build makes its own:
// the password, the build time and the name of the build's private
// temporary folder (qvbuild_ and six letters or digits, in the paths of the
// converted images).
bool NeutralConfig(const std::string& bytes, std::string& out, std::string& password) {
    CPatchConfigurationContent content;
    {
        CMemFile file;
        file.Write(bytes.data(), bytes.size());
        file.SeekToBegin();
        CArchive ar(file, CArchive::load);
        SerializePatchConfiguration(ar, content.parts);
        if (!ar.IsOk() || ar.GetBytesLeft() != 0) return false;
    }
    password = content.project.ReservedText;
    content.project.ReservedText.clear();
    content.parts.buildTime = 0;
    CMemFile file;
    {
        CArchive ar(file, CArchive::store);
        SerializePatchConfiguration(ar, content.parts);
        if (!ar.Close()) return false;
    }
    out = file.Detach();
    const std::string stem = "qvbuild_";
    for (size_t at = out.find(stem); at != std::string::npos; at = out.find(stem, at + 1)) {
        size_t n = 0;
        while (n < 6 && at + stem.size() + n < out.size() && std::isalnum(static_cast<unsigned char>(out[at + stem.size() + n])))
            ++n;
        if (n == 6) out.replace(at + stem.size(), 6, "XXXXXX");
    }
    return true;
}

// " at byte N" (sizes N and M when one is the start of the other).
std::string FirstDifference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() || i == b.size()) return " in size: " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    return " at byte " + std::to_string(i);
}

int Compare(const std::string& first, const std::string& second) {
    Archive a, b;
    std::string error;
    if (!OpenPatchArchive(first, a, error) || !OpenPatchArchive(second, b, error)) {
        std::fprintf(stderr, "qv-inspect: %s\n", error.c_str());
        return 1;
    }
    auto names = [](Archive& archive) {
        std::vector<std::string> list;
        const zip_int64_t n = zip_get_num_entries(archive.za, 0);
        for (zip_int64_t i = 0; i < n; ++i)
            if (const char* name = zip_get_name(archive.za, static_cast<zip_uint64_t>(i), 0)) list.push_back(name);
        std::sort(list.begin(), list.end());
        return list;
    };
    const std::vector<std::string> na = names(a), nb = names(b);
    for (const auto& n : na)
        if (!std::binary_search(nb.begin(), nb.end(), n)) Fail("only in " + first + ": " + n);
    for (const auto& n : nb)
        if (!std::binary_search(na.begin(), na.end(), n)) Fail("only in " + second + ": " + n);
    // The configuration file first: it holds the passwords of the others.
    std::string ca, cb, neutralA, neutralB;
    if (!a.Read(kConfigEntry, ca) || !b.Read(kConfigEntry, cb) || !NeutralConfig(ca, neutralA, a.password) ||
        !NeutralConfig(cb, neutralB, b.password)) {
        Fail("configuration file unreadable");
        return 1;
    }
    if (neutralA != neutralB) Fail(std::string("differs ") + kConfigEntry + FirstDifference(neutralA, neutralB));
    else Line(std::string("same ") + kConfigEntry);
    for (const auto& n : na) {
        if (n == kConfigEntry || !std::binary_search(nb.begin(), nb.end(), n)) continue;
        std::string da, db;
        if (!a.Read(n, da) || !b.Read(n, db)) Fail("unreadable " + n);
        else if (da != db) Fail("differs " + n + FirstDifference(da, db));
        else Line("same " + n);
    }
    return g_failures ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--compare") == 0) {
        if (argc != 4) {
            std::fprintf(stderr, "usage: qv-inspect --compare PATCH1 PATCH2\n");
            return kUsage;
        }
        (void)CreateScreenByType(0);
        return Compare(argv[2], argv[3]);
    }
    std::string path;
    bool apply = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--apply") == 0) apply = true;
        else if (path.empty()) path = argv[i];
        else path.clear(), argc = 0;
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: qv-inspect PATCH [--apply]\n");
        return kUsage;
    }
    const std::string win = IsAbsoluteWinPath(path) ? path : HostToWinPath(path);
    std::string host;
    std::string bytes;
    if (!WinToHostPath(win, host) || !ReadWholeFile(win, bytes)) {
        std::fprintf(stderr, "qv-inspect: cannot read %s\n", path.c_str());
        return 1;
    }
    // Screens are made by class name; keep their factory linked in.
    (void)CreateScreenByType(0);

    PeImage pe;
    if (!ParsePe(bytes, pe)) {
        Fail("launcher is not a PE file: " + pe.Error());
        return 1;
    }
    const uint64_t L = pe.EndOfSectionData();
    Line("L " + std::to_string(L));
    if (L + 12 > bytes.size() || std::memcmp(bytes.data() + L, kMarker, sizeof kMarker) != 0) {
        Fail("no data marker at L");
        return 1;
    }
    Line("marker ok");
    const uint64_t R = Le32(bytes, L + 8);
    Line("R " + std::to_string(R));
    const uint64_t S = L + 12 + R;
    if (S + 4 > bytes.size()) {
        Fail("runtime runs past the end of the file");
        return 1;
    }
    CheckRuntime(bytes.substr(L + 12, R));
    Line("S " + std::to_string(S));
    const uint64_t T = Le32(bytes, S);
    const bool signedPatch = IsSigned(bytes);
    Line("T " + std::to_string(T) + " file " + std::to_string(bytes.size()) + (signedPatch ? " signed" : ""));
    if (signedPatch ? !(T < bytes.size()) : T != bytes.size()) Fail("T does not fit the file size");
    if (T < S + 4 || T > bytes.size()) {
        Fail("archive slice outside the file");
        return 1;
    }
    const uint64_t start = S + 4, length = T - start;
    Line("archive " + std::to_string(start) + " " + std::to_string(length));

    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src = zip_source_file_create(host.c_str(), start, static_cast<zip_int64_t>(length), &err);
    Archive archive;
    if (src) archive.za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!archive.za) {
        Fail(std::string("archive slice: ") + zip_error_strerror(&err));
        if (src) zip_source_free(src);
        zip_error_fini(&err);
        return 1;
    }
    zip_error_fini(&err);
    bool anyEncrypted = false;
    const zip_int64_t count = zip_get_num_entries(archive.za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive.za, static_cast<zip_uint64_t>(i), 0, &st) != 0) {
            Fail("entry " + std::to_string(i) + " unreadable");
            continue;
        }
        const bool encrypted = st.encryption_method != ZIP_EM_NONE;
        anyEncrypted |= encrypted && std::strcmp(st.name, kConfigEntry) != 0;
        Line(std::string("entry ") + st.name + " size " + std::to_string(st.size) + " method " +
             (st.comp_method == ZIP_CM_STORE ? "store" : st.comp_method == ZIP_CM_DEFLATE ? "deflate" : "other") +
             (encrypted ? " encrypted" : ""));
    }

    std::string config;
    if (!archive.Read(kConfigEntry, config)) {
        Fail("no readable configuration file entry");
        return 1;
    }
    CPatchConfigurationContent content;
    PrintConfig(config, content.parts);
    archive.password = content.project.ReservedText;
    if (anyEncrypted && archive.password.empty()) Fail("encrypted entries without a password in part 7");
    if (apply && g_failures == 0) Apply(archive, content.parts);
    return g_failures ? 1 : 0;
}
