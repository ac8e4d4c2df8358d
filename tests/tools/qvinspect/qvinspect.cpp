// qv-inspect PATCH [--apply]: checks the layout of a built patch executable
// and prints what it holds, one stable line per fact:
//   L, marker, R, runtime level, scramble, S, T, archive slice, entries,
//   the configuration file's twelve parts.
// With --apply the patch is applied to a copy of each older version's folder
// as the runtime applies it (install paths, diffs or whole files, legacy
// deletions) and the result compared with the newest version's folder:
// every name and byte, nothing extra, nothing missing. Both folders are taken
// as the build's folder walk takes them: links followed, and an entry that is
// then no file or folder (a link whose target is missing) left out, with a
// line that says so. A failed check prints
// "FAIL ..." and the exit status is 1; bad usage is 64. PATCH is a host path
// or a Windows-form path.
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
#include "platform/FileFind.h"
#include "platform/HostFile.h"
#include "platform/PeImage.h"
#include "platform/TempFiles.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"
#include "project/FileUpdateData.h"
#include "project/PatchVersion.h"
#include "screens/KLNLanguageFile.h"
#include "screens/KLNLanguageMap.h"
#include "screens/KLNScreenBase.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

// ---- --apply: the patch applied to every older version ---------------------

constexpr const char* kAppFolder = "%AppFolder%";

// The folder below the application folder that dest names: true with "" for
// "%AppFolder%", "sub\dir" for "%AppFolder%\sub\dir"; false for any other
// install path.
bool AppSubfolder(const std::string& dest, std::string& sub) {
    const size_t n = std::strlen(kAppFolder);
    if (dest.size() < n || !EqualsNoCase(dest.substr(0, n), kAppFolder)) return false;
    sub = StripTrailingBackslashes(dest.substr(n));
    if (!sub.empty() && sub[0] != '\\') return false;
    while (!sub.empty() && sub[0] == '\\') sub.erase(0, 1);
    return sub.find('%') == std::string::npos;
}

// Where an entry lands below the application folder: "" when it does not,
// or when a part of the path would leave the folder or name no file.
std::string InstallPath(const CSetupFileData& entry) {
    std::string sub;
    if (!AppSubfolder(entry.Dest, sub) || entry.FileName.empty()) return std::string();
    const std::string rel = sub.empty() ? entry.FileName : sub + "\\" + entry.FileName;
    for (size_t start = 0; start <= rel.size();) {
        size_t end = rel.find('\\', start);
        if (end == std::string::npos) end = rel.size();
        const std::string part = rel.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find_first_of(":/") != std::string::npos)
            return std::string();
        start = end + 1;
    }
    return rel;
}

// The folder a version was built from: its BaseDir when that is a folder
// here, else the source folder of an entry installed into the application
// folder, less the entry's subfolder.
std::string VersionFolder(const CPatchVersion& version) {
    if (!version.BaseDir.empty() && IsDirectory(version.BaseDir)) return StripTrailingBackslashes(version.BaseDir);
    for (const auto& f : version.Files) {
        std::string sub;
        if (!f || !AppSubfolder(f->Dest, sub)) continue;
        const std::string source = StripTrailingBackslashes(f->Source);
        if (sub.empty()) return source;
        const size_t cut = source.size() - std::min(source.size(), sub.size() + 1);
        if (source.size() > sub.size() + 1 && source[cut] == '\\' && EqualsNoCase(source.substr(cut + 1), sub))
            return source.substr(0, cut);
    }
    return std::string();
}

// A name for a line of the report: control bytes and bytes past ASCII as
// \xNN, as the build's warnings write them.
std::string Printable(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The files below a host folder as the build's folder walk takes them:
// links are followed, a folder already on the walk's path is not entered
// again, and an entry that is no file or folder once its links are
// followed (a link whose target is missing, a device, a pipe) is left out.
// With the folder's Windows form (the build's view of it), the listing's
// rules apply too: a name a Windows path cannot hold is left out, and so
// is an entry whose whole path would reach the path limit. Each file is
// given with its path relative to the folder ('/' between folders) and its
// host path; each entry left out with its relative path and why. False
// when a folder cannot be read.
bool WalkAsBuilt(const std::string& host, const std::string& win, const std::string& rel,
                 std::vector<std::pair<dev_t, ino_t>>& path,
                 const std::function<void(const std::string&, const std::string&)>& file,
                 const std::function<void(const std::string&, const std::string&)>& leftOut) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec) return false;
    std::sort(names.begin(), names.end());
    const std::string folderWin = win.empty() ? std::string() : WithSingleTrailingBackslash(win);
    for (const std::string& name : names) {
        const std::string entryHost = host + "/" + name, entryRel = rel.empty() ? name : rel + "/" + name;
        if (!win.empty() && !IsWindowsSafeName(name)) {
            leftOut(entryRel, "a Windows path cannot hold its name");
            continue;
        }
        if (!win.empty() && folderWin.size() + name.size() >= kMaxPathLength) {
            leftOut(entryRel, "its path has " + std::to_string(folderWin.size() + name.size()) + " characters, " +
                                  std::to_string(kMaxPathLength - 1) + " at most are allowed");
            continue;
        }
        struct stat st, lst;
        if (::stat(entryHost.c_str(), &st) != 0) {
            const bool link = ::lstat(entryHost.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
            leftOut(entryRel, link ? "a link whose target is missing" : "unreadable");
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
            if (std::find(path.begin(), path.end(), id) != path.end()) {
                leftOut(entryRel, "a link back to a folder above it");
                continue;
            }
            path.push_back(id);
            const bool ok =
                WalkAsBuilt(entryHost, win.empty() ? std::string() : folderWin + name, entryRel, path, file, leftOut);
            path.pop_back();
            if (!ok) return false;
        } else if (S_ISREG(st.st_mode)) {
            file(entryRel, entryHost);
        } else {
            leftOut(entryRel, "neither a file nor a folder");
        }
    }
    return true;
}

// win: the folder's Windows form as the build takes it; empty for a folder
// of this tool's own, listed whole.
bool WalkAsBuilt(const std::string& host, const std::string& win,
                 const std::function<void(const std::string&, const std::string&)>& file,
                 const std::function<void(const std::string&, const std::string&)>& leftOut) {
    struct stat st;
    if (::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    std::vector<std::pair<dev_t, ino_t>> path{{st.st_dev, st.st_ino}};
    return WalkAsBuilt(host, win, std::string(), path, file, leftOut);
}

// A whole file read by its host path (a Windows form of it may pass the
// path limit in a folder of this tool's own).
bool ReadHostBytes(const std::string& host, std::string& bytes) {
    std::ifstream in(host, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Every file below a host folder as the build takes it (win as above): its
// relative path and its MD5. Each entry the build leaves out is said on a
// line of its own. False when a folder or a file cannot be read.
bool ListTree(const std::string& host, const std::string& win, const std::string& label,
              std::map<std::string, std::string>& files) {
    bool ok = true;
    const bool walked = WalkAsBuilt(
        host, win,
        [&](const std::string& rel, const std::string& fileHost) {
            std::string bytes;
            if (ReadHostBytes(fileHost, bytes)) files[rel] = Hex(bytes);
            else ok = false;
        },
        [&](const std::string& rel, const std::string& why) {
            Line(label + ": " + Printable(rel) + " left out as the build leaves it out: " + why);
        });
    return walked && ok;
}

// A copy of a host folder as the build takes it: the files the walk above
// gives, their links resolved; the error of the first that fails.
bool CopyAsBuilt(const std::string& fromHost, const std::string& fromWin, const std::string& toHost,
                 const std::string& label, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(toHost, ec);
    if (ec) return error = ec.message(), false;
    const bool walked = WalkAsBuilt(
        fromHost, fromWin,
        [&](const std::string& rel, const std::string& fileHost) {
            if (!error.empty()) return;
            const fs::path to = fs::path(toHost) / rel;
            fs::create_directories(to.parent_path(), ec);
            if (!ec) fs::copy_file(fileHost, to, ec);
            if (ec) error = rel + ": " + ec.message();
        },
        [&](const std::string& rel, const std::string& why) {
            Line(label + ": " + Printable(rel) + " left out of the copy as the build leaves it out: " + why);
        });
    if (!walked && error.empty()) error = "the folder cannot be read";
    return error.empty();
}

// One older version: a copy of its folder with every entry of the newest
// version applied as the runtime applies it (the update whose older digest
// is the installed file's, the whole file for a missing or forced one) and
// the legacy files deleted, then compared with the newest version's folder.
void ApplyToVersion(Archive& archive, PatchConfigurationParts& parts, const CPatchVersion& older,
                    const std::string& newestHost, const std::string& newestWin, const std::string& scratchWin) {
    const std::string label = "apply " + older.VersionName;
    const std::string folder = VersionFolder(older);
    std::string folderHost, scratchHost;
    if (folder.empty() || !WinToHostPath(folder, folderHost) || !IsDirectory(folder)) {
        Fail(label + ": no folder of the version" + (folder.empty() ? std::string() : ": " + folder));
        return;
    }
    WinToHostPath(scratchWin, scratchHost);
    std::error_code ec;
    std::string copyError;
    if (!CopyAsBuilt(folderHost, folder, scratchHost, label, copyError)) {
        Fail(label + ": cannot copy " + folder + ": " + copyError);
        return;
    }
    CMd5Hasher md5;
    for (const auto& f : parts.versions->front()->Files) {
        if (!f) continue;
        const std::string rel = InstallPath(*f);
        if (rel.empty()) {
            Fail(label + ": " + f->FileName + " does not install into the application folder: " + f->Dest);
            continue;
        }
        const std::string target = scratchWin + "\\" + rel;
        const bool present = IsExistingFile(target);
        const std::string installed = present ? md5.HashFile(target) : std::string();
        const CFileUpdateData* update = nullptr;
        for (const auto& u : f->Updates) {
            if (u && (u->OldFileMD5 == "1" || u->OldFileMD5 == (present ? installed : std::string("0")))) {
                update = u.get();
                break;
            }
        }
        if (!update) {
            if (present && installed == f->MD5) continue;  // already the newest form
            Fail(label + ": " + rel + ": no update from " + (present ? installed : std::string("a missing file")));
            continue;
        }
        const std::string what = label + ": " + rel + " from " + update->OldFileMD5;
        std::string data;
        if (!archive.Read(update->PatchFileName, data)) {
            Fail(what + ": cannot read " + update->PatchFileName);
            continue;
        }
        std::string result;
        if (update->WholeFile || update->OldFileMD5 == "0" || update->OldFileMD5 == "1") {
            result = data;
        } else {
            const std::string diff = scratchWin + ".dif", out = scratchWin + ".out";
            if (!WriteFileAtomic(diff, data)) {
                Fail(what + ": cannot write the diff");
                continue;
            }
            CDiffEngine engine(false);
            const int rc = engine.ApplyDiff(target, out, diff);
            ReadWholeFile(out, result);
            RemoveFile(diff);
            RemoveFile(out);
            if (rc != 0) {
                Fail(what + ": decoder code " + std::to_string(rc));
                continue;
            }
        }
        if (Hex(result) != f->MD5) {
            Fail(what + ": MD5 " + Hex(result) + " is not " + f->MD5);
            continue;
        }
        std::string targetHost;
        WinToHostPath(target, targetHost);
        std::filesystem::create_directories(std::filesystem::path(targetHost).parent_path(), ec);
        if (!WriteFileAtomic(target, result)) {
            Fail(what + ": cannot write " + target);
            continue;
        }
        Line(what + " ok");
    }
    for (const auto& legacy : *parts.legacyFiles) {
        const std::string rel = legacy ? InstallPath(*legacy) : std::string();
        if (rel.empty()) continue;
        const std::string target = scratchWin + "\\" + rel;
        if (!IsExistingFile(target)) continue;
        if (RemoveFile(target)) Line(label + ": " + rel + " deleted");
        else Fail(label + ": cannot delete " + rel);
    }

    // The whole tree: the same names and bytes as the newest version's folder.
    std::map<std::string, std::string> got, want;
    // The patched copy is this tool's own folder, listed whole; the newest
    // folder as the build took it.
    if (!ListTree(scratchHost, std::string(), label + " patched copy", got) ||
        !ListTree(newestHost, newestWin, label + " newest folder", want)) {
        Fail(label + ": cannot list the folders");
        return;
    }
    const int before = g_failures;
    for (const auto& [name, digest] : want) {
        const auto at = got.find(name);
        if (at == got.end()) Fail(label + ": missing " + name);
        else if (at->second != digest) Fail(label + ": differs " + name);
    }
    for (const auto& entry : got)
        if (!want.count(entry.first)) Fail(label + ": extra " + entry.first);
    if (g_failures == before)
        Line(label + ": " + std::to_string(want.size()) + " files equal the newest version's folder");
}

// Applies the patch to a copy of each older version's folder.
void Apply(Archive& archive, PatchConfigurationParts& parts) {
    if (parts.versions->size() < 2) {
        Fail("apply: fewer than two versions");
        return;
    }
    const CPatchVersion& newest = *parts.versions->front();
    const std::string newestFolder = VersionFolder(newest);
    std::string newestHost;
    if (newestFolder.empty() || !WinToHostPath(newestFolder, newestHost) || !IsDirectory(newestFolder)) {
        Fail("apply: no folder of the newest version " + newest.VersionName);
        return;
    }
    std::string folder;
    if (!CreateTempFolder(GetTempFolder(), "qvinspect_", folder)) {
        Fail("apply: no temporary folder");
        return;
    }
    for (size_t i = 1; i < parts.versions->size(); ++i) {
        const auto& older = (*parts.versions)[i];
        if (older) ApplyToVersion(archive, parts, *older, newestHost, newestFolder, folder + "\\v" + std::to_string(i));
    }
    std::string host;
    std::error_code ec;
    if (WinToHostPath(folder, host)) std::filesystem::remove_all(host, ec);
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
