// The patch stub (launcher with its resources, the data marker and the
// prepared runtime) and the final executable (stub, total size, archive).

#include "builder/BuildDocument.h"
#include "builder/PatchBuilder.h"
#include "builder/ResourceReplace.h"
#include "core/BlowfishCipher.h"
#include "core/ManifestEmbedder.h"
#include "core/ProjectContext.h"
#include "core/RuntimeDataKey.h"
#include "platform/FileAttributes.h"
#include "platform/HostFile.h"
#include "platform/PeImage.h"
#include "platform/TempFiles.h"
#include "platform/WinPathString.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace qv::platform;

namespace {

constexpr size_t kChunkSize = 32768;
// Stands directly behind the launcher in the stub. The runtime's size word and the runtime follow
// it.
constexpr uint8_t kDataMarker[8] = {0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7};
// Sizes are stored in four bytes, so 4294967295 is the largest that fits.
constexpr uint64_t kMaxPatchSize = 0xFFFFFFFFull;

// Closes a descriptor when it goes out of scope.
struct FdCloser {
    // -1 means there is nothing to close. Code that closes the descriptor itself must set this
    // back to -1, or it would be closed twice.
    int fd = -1;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

// Writes the low byte first whatever the host's byte order: 1000000 (0x000F4240) becomes 40 42 0F
// 00.
void PutLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Opens an existing file for writing with an exclusive lock, moves to its
// end and writes the bytes: 0, or 1 on failure.
int AppendBufferToFile(const void* buffer, size_t length, const std::string& path) {
    FdCloser f{OpenFd(path, O_WRONLY)};
    if (f.fd < 0) return 1;
    // Taken while the offset is still 0, so length 0 covers the whole file and whatever is
    // appended. F_TLOCK does not wait: a lock held by another process makes the append fail at
    // once. Closing the descriptor releases the lock.
    if (::lockf(f.fd, F_TLOCK, 0) != 0) return 1;
    if (::lseek(f.fd, 0, SEEK_END) < 0) return 1;
    return WriteAll(f.fd, buffer, length) ? 0 : 1;
}

// A missing file is no error, and the outcome of the removal is not passed on.
void DeleteFile(const std::string& path) {
    if (GetFileAttributes(path) == kInvalidFileAttributes) return;
    SetFileAttributes(path, kFileAttributeNormal);
    RemoveFile(path);
}

// Copies the whole source file to the end of fd, stepping the builder's
// progress once per chunk.
bool CopyFileToFd(CPatchBuilder& builder, const std::string& source, int fd) {
    FdCloser in{OpenFd(source, O_RDONLY)};
    if (in.fd < 0) return false;
    struct stat st{};
    if (::fstat(in.fd, &st) != 0) return false;
    // Divided in 64 bits before narrowing. A file of 65536 bytes gives a range of 2 and two steps;
    // the third read returns 0 and ends the loop.
    builder.SetProgressRange(static_cast<int32_t>(static_cast<uint64_t>(st.st_size) / kChunkSize));
    // Moves to the end itself, so callers can chain copies and plain writes on one descriptor
    // without positioning it.
    if (::lseek(fd, 0, SEEK_END) < 0) return false;
    std::vector<char> chunk(kChunkSize);
    for (;;) {
        const ssize_t n = ReadFull(in.fd, chunk.data(), chunk.size());
        if (n < 0) return false;
        if (n == 0) break;
        if (!WriteAll(fd, chunk.data(), static_cast<size_t>(n))) return false;
        builder.StepProgress();
        // A short read means the end of the source was reached, so another read is not needed.
        if (static_cast<size_t>(n) < chunk.size()) break;
    }
    return true;
}

// True when the file parses as a PE image.
bool IsPeFile(const std::string& path) {
    // Loads the whole file into memory and checks only its structure; nothing is run.
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    PeImage pe;
    return pe.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Combines the first bytes of the file with the scramble byte in place.
bool ScrambleHead(const std::string& path) {
    FdCloser f{OpenFd(path, O_RDWR)};
    if (f.fd < 0) return false;
    uint8_t head[kRuntimeScrambleLength];
    const ssize_t n = ReadFull(f.fd, head, sizeof head);
    if (n < 0) return false;
    // Exclusive-or undoes itself, so applying the same byte again restores the head. A file
    // shorter than the scramble length has just its n bytes changed.
    for (ssize_t i = 0; i < n; ++i) head[i] ^= kRuntimeScrambleByte;
    // The read moved the offset past the head. Without going back, the changed bytes would land
    // behind the original ones.
    if (::lseek(f.fd, 0, SEEK_SET) != 0) return false;
    return WriteAll(f.fd, head, static_cast<size_t>(n));
}

std::string DataFolder() { return StripTrailingBackslashes(GetProgramFolderPath()) + "\\Data"; }

} // namespace

// ---- Runtime and manifest ----------------------------------------------------

int32_t CPatchBuilder::ChooseRuntimeAndManifest(std::string& runtimePath) {
    // An empty path tells the caller to keep its own runtime, which is the answer when no document
    // is open.
    runtimePath.clear();
    if (!Document) return 0;
    ManifestWanted = 0;
    ManifestPath.clear();
    const std::string program = StripTrailingBackslashes(GetProgramFolderPath());
    // The default runtime, kept when manifests are not supported or the privilege level is outside
    // 0 to 2.
    runtimePath = program + "\\data\\w32wiz.da2";
    if (!IsWindowsNT()) {
        // The number Report answers is dropped on purpose of the flow: the build goes on with the
        // default runtime and no manifest.
        Report(BuildMessage::ManifestNotSupported);
        return 0;
    }
    struct Choice {
        const char* manifest;
        const char* runtime;
    };
    // Indexed by the document's privilege level, so the order of the rows matters. Level 1 picks
    // highestavailablemanifest.bin with w32wiz.da4. Level 2 uses the default runtime but, unlike
    // the default, also asks for its manifest.
    static const Choice kChoices[3] = {
        {"\\Data\\invokermanifest.bin", "\\data\\w32wiz.da3"},
        {"\\Data\\highestavailablemanifest.bin", "\\data\\w32wiz.da4"},
        {"\\Data\\requireadminmanifest.bin", "\\data\\w32wiz.da2"},
    };
    const int32_t level = Document->GetUserPrivilegeLevel();
    if (level >= 0 && level <= 2) {
        ManifestWanted = 1;
        ManifestPath = program + kChoices[level].manifest;
        runtimePath = program + kChoices[level].runtime;
    }
    return 0;
}

// ---- Resources -------------------------------------------------------------------

int CPatchBuilder::ResourceReplaceSupported() { return IsResourceReplaceSupported(DataFolder()); }

int CPatchBuilder::ReplaceStubVersionResources(const std::string& stubPath, const VersionResourceInfo& info,
                                               std::string& errorText) {
    // Zeroed so that errorText becomes an empty string when the call leaves no message.
    char buffer[1024] = {};
    const int rc = ReplaceExeVersionResources(DataFolder(), stubPath, &info, buffer, sizeof buffer);
    errorText = buffer;
    return rc;
}

int CPatchBuilder::ReplaceStubIcon(const std::string& stubPath, const std::string& iconPath,
                                   std::string& errorText) {
    char buffer[1024] = {};
    const int rc = ReplaceExeIcon(DataFolder(), stubPath, iconPath, 101, buffer, sizeof buffer);
    errorText = buffer;
    return rc;
}

// Without a configuration the empty record is returned. Otherwise the comments and the original
// file name are fixed texts and the other fields come from the configuration, whose constants
// should be expanded by then.
VersionResourceInfo CPatchBuilder::MakeVersionResourceInfo() const {
    VersionResourceInfo info = MakeEmptyVersionResourceInfo();
    const CBuildConfig* config = Config();
    if (!config) return info;
    ParseVersionWords(config->ResourceFileVersion, info.fileVersionMS, info.fileVersionLS);
    ParseVersionWords(config->ResourceProductVersion, info.productVersionMS, info.productVersionLS);
    SetVersionText(info.comments, "Created with Quorvane");
    SetVersionText(info.internalName, config->ResourceInternalName);
    SetVersionText(info.productName, config->ResourceProductName);
    SetVersionText(info.companyName, config->ResourceCompanyName);
    SetVersionText(info.legalCopyright, config->ResourceCopyright);
    SetVersionText(info.fileDescription, config->ResourceFileDescription);
    SetVersionText(info.legalTrademarks, config->ResourceTrademarks);
    SetVersionText(info.privateBuild, config->ResourcePrivateBuild);
    SetVersionText(info.originalFilename, "qvrun.exe");
    SetVersionText(info.specialBuild, config->ResourceSpecialBuild);
    return info;
}

// Version stamping and the custom icon are independent options. A replacement that fails stops the
// build, while missing support is only reported and the stub stays as it is. With both options on,
// that report is made twice.
int32_t CPatchBuilder::InsertVersionResource(const std::string& stubPath) {
    const CBuildConfig* config = Config();
    if (!config) return 0;
    std::string errorText;
    if (config->StampResources) {
        Log("Inserting resource version information...", kLogStatus);
        if (ResourceReplaceSupported()) {
            if (ReplaceStubVersionResources(stubPath, MakeVersionResourceInfo(), errorText) != 0)
                return Report(BuildMessage::VersionResourceFailed, errorText);
        } else {
            Report(BuildMessage::ResourceReplaceNotSupported);
        }
    }
    if (config->UseCustomIcon) {
        Log("Inserting custom icon file...", kLogStatus);
        if (ResourceReplaceSupported()) {
            if (ReplaceStubIcon(stubPath, config->CustomIconFile, errorText) != 0)
                return Report(BuildMessage::IconResourceFailed, errorText);
            Log("> Icon file: " + config->CustomIconFile, kLogDetail);
        } else {
            Report(BuildMessage::ResourceReplaceNotSupported);
        }
    }
    return 0;
}

// ---- The stub --------------------------------------------------------------------

int32_t CPatchBuilder::AppendFileToFile(const std::string& source, const std::string& target) {
    // The target must exist already. Its lock is held until the copy ends, and a target locked by
    // another process gives 1 without waiting.
    FdCloser out{OpenFd(target, O_WRONLY)};
    if (out.fd < 0 || ::lockf(out.fd, F_TLOCK, 0) != 0) return 1;
    return CopyFileToFd(*this, source, out.fd) ? 0 : 1;
}

// Builds the stub from front to back: launcher, data marker, four-byte runtime size, scrambled
// runtime. Resources and manifest go in while the file is still a bare launcher; from the marker
// on, the stub is only appended to.
int32_t CPatchBuilder::AssemblePatchStub(const std::string& launcherPath, const std::string& runtimePath,
                                         const std::string& stubPath, const std::string& tempFolder) {
    if (!PathExists(launcherPath) || IsDirectory(launcherPath))
        return Report(BuildMessage::LauncherMissing, launcherPath);
    if (!PathExists(runtimePath) || IsDirectory(runtimePath))
        return Report(BuildMessage::RuntimeMissing, runtimePath);

    if (GetFileAttributes(stubPath) != kInvalidFileAttributes) {
        SetFileAttributes(stubPath, kFileAttributeNormal);
        // Checked, because the exclusive creation below would fail on a leftover file.
        if (!RemoveFile(stubPath)) return Report(BuildMessage::OldStubNotDeleted, stubPath);
    }
    {
        // O_EXCL refuses a file that appeared since the check above. The inner block closes the
        // descriptor before the resource steps open the stub by its path.
        FdCloser out{OpenFd(stubPath, O_WRONLY | O_CREAT | O_EXCL, 0644)};
        if (out.fd < 0 || !CopyFileToFd(*this, launcherPath, out.fd)) {
            // Removes the stub only if this call created it.
            if (out.fd >= 0) RemoveFile(stubPath);
            return Report(BuildMessage::LauncherCopyFailed, launcherPath, stubPath);
        }
    }

    if (int32_t result = InsertVersionResource(stubPath)) return result;

    if (ManifestWanted) {
        Log("Inserting patch manifest...", kLogStatus);
        CManifestEmbedder embedder;
        // A manifest that cannot be embedded is reported, but the stub is carried on without it.
        if (!embedder.Embed(stubPath, ManifestPath)) Report(BuildMessage::ManifestWriteFailed);
    }

    if (AppendBufferToFile(kDataMarker, sizeof kDataMarker, stubPath) != 0)
        return Report(BuildMessage::DataMarkerFailed);
    if (int32_t result = PollCancel(0)) return result;

    // The deciphered runtime lives only while this step runs.
    const std::string runtime = StripTrailingBackslashes(tempFolder) + "\\qx_tmp_rtm.tmp";
    // Clears what an interrupted run may have left under the same name.
    DeleteFile(runtime);
    // Deletes the file on every return below. It refers to the runtime string, which must
    // therefore be declared before it and so outlive it.
    struct Remover {
        const std::string& path;
        ~Remover() { DeleteFile(path); }
    } remover{runtime};

    CBlowfishCipher cipher;
    if (int rc = cipher.DecryptFile(runtimePath, runtime, GetRuntimeDataKey()))
        return Report(BuildMessage::EngineDecryptFailed, rc);
    // A wrong key can still leave valid-looking padding: the result must be
    // an executable.
    if (!IsPeFile(runtime)) return Report(BuildMessage::EngineDecryptFailed, 13);

    const CBuildConfig* config = Config();
    if (config && config->CodeSignSetups) {
        Log("Code signing patch runtime...", kLogDetail);
        // Signing needs the executable with its head intact and may change its length, so it comes
        // before the scrambling and before the size is taken.
        if (int32_t result = CodeSignFile(runtime)) return result;
    }

    if (!ScrambleHead(runtime)) return Report(BuildMessage::PatchExecutableOpenFailed, runtime);

    uint64_t runtimeSize = 0;
    if (!GetFileSize64(runtime, runtimeSize)) return Report(BuildMessage::EngineSizeFailed);
    // Tested before the narrowing below, where 4294967296 would turn into 0.
    if (runtimeSize > kMaxPatchSize) return Report(BuildMessage::FinalTooLarge);
    uint8_t sizeWord[4];
    PutLe32(sizeWord, static_cast<uint32_t>(runtimeSize));
    // The size goes in front of the runtime, so a reader knows where the runtime ends.
    if (AppendBufferToFile(sizeWord, sizeof sizeWord, stubPath) != 0) return Report(BuildMessage::EngineSizeFailed);
    if (AppendFileToFile(runtime, stubPath) != 0) return Report(BuildMessage::EngineAddFailed, stubPath);
    return PollCancel(0);
}

// ---- The final executable ------------------------------------------------------

int32_t CPatchBuilder::SignFinalExecutable(const std::string& path) {
    // Without a configuration or with signing switched off the file is left alone and the answer
    // is 0.
    const CBuildConfig* config = Config();
    if (!config || !config->CodeSignSetups) return 0;
    Log("Code signing patch file...", kLogDetail);
    return CodeSignFile(path);
}

int32_t CPatchBuilder::AssembleFinalExecutable(const std::string& stubPath, const std::string& archivePath,
                                               const std::string& outputPath) {
    uint64_t stubSize = 0, archiveSize = 0;
    if (!GetFileSize64(stubPath, stubSize) || IsDirectory(stubPath)) return Report(BuildMessage::FinalCopyFailed);
    if (!GetFileSize64(archivePath, archiveSize) || IsDirectory(archivePath))
        return Report(BuildMessage::FinalArchiveFailed);
    // Counts its own four bytes: a stub of 1000000 and an archive of 500000 give 1500004. It is
    // fixed before signing, so anything a signature adds is not included.
    const uint64_t total = stubSize + 4 + archiveSize;
    if (total > kMaxPatchSize) return Report(BuildMessage::FinalTooLarge);

    // Assembled and signed beside the output and renamed over it once
    // whole, so a failure (a signing tool's too) never leaves a broken or
    // unsigned patch or destroys an earlier one. The part keeps the
    // output's extension for tools that go by it.
    const size_t slash = outputPath.find_last_of('\\');
    const std::string folder = slash == std::string::npos ? std::string() : outputPath.substr(0, slash);
    const std::string name = outputPath.substr(slash == std::string::npos ? 0 : slash + 1);
    const size_t dot = name.find_last_of('.');
    const std::string extension = dot == std::string::npos ? std::string(".tmp") : name.substr(dot);
    std::string partPath;
    int fd = -1;
    // The part is made in the output's own folder so that the final rename need not cross volumes.
    // A path without a backslash has no folder and is refused here.
    if (folder.empty() || !CreateTempFile(folder, "~qvpatch", extension, partPath, &fd))
        return Report(BuildMessage::FinalCopyFailed);
    FdCloser part{fd};
    ::fchmod(part.fd, 0644);
    auto fail = [&](BuildMessage id) {
        ::close(part.fd);
        // Keeps the destructor of part from closing the descriptor a second time.
        part.fd = -1;
        RemoveFile(partPath);
        return Report(id);
    };
    if (!CopyFileToFd(*this, stubPath, part.fd)) return fail(BuildMessage::FinalCopyFailed);
    // The total was worked out from the size measured earlier, so a stub whose length differs now
    // would make the stored word wrong.
    struct stat st{};
    if (::fstat(part.fd, &st) != 0 || static_cast<uint64_t>(st.st_size) != stubSize)
        return fail(BuildMessage::FinalCopyFailed);
    uint8_t sizeWord[4];
    PutLe32(sizeWord, static_cast<uint32_t>(total));
    if (!WriteAll(part.fd, sizeWord, sizeof sizeWord)) return fail(BuildMessage::FinalSizeFailed);
    if (!CopyFileToFd(*this, archivePath, part.fd)) return fail(BuildMessage::FinalArchiveFailed);
    if (::fsync(part.fd) != 0 || ::close(part.fd) != 0) {
        part.fd = -1;
        RemoveFile(partPath);
        return Report(BuildMessage::FinalArchiveFailed);
    }
    part.fd = -1;
    // Signing works on the path, so the part is already complete and closed here. On failure the
    // earlier output is still untouched.
    if (int32_t result = SignFinalExecutable(partPath)) {
        RemoveFile(partPath);
        return result;
    }
    // A read-only mark on an earlier patch could block its replacement.
    if (GetFileAttributes(outputPath) != kInvalidFileAttributes) SetFileAttributes(outputPath, kFileAttributeNormal);
    if (!RenamePath(partPath, outputPath)) {
        RemoveFile(partPath);
        return Report(BuildMessage::FinalCopyFailed);
    }
    // Listed only after the rename, so a failed build does not name a patch it did not produce.
    CreatedFiles.push_back(outputPath);
    return 0;
}
