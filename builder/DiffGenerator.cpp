#include "builder/DiffGenerator.h"

#include "builder/DiffWorkers.h"
#include "builder/ParallelDeflate.h"
#include "builder/ZipArchive.h"
#include "core/FileCopyEngine.h"
#include "core/Md5Hasher.h"
#include "platform/HostFile.h"
#include "platform/MemoryStatus.h"
#include "platform/Services.h"
#include "platform/WinPath.h"
#include "platform/WinPathString.h"
#include "project/PatchVersion.h"
#include "project/PreferencesData.h"
#include "project/SetupFileData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>

namespace qp = qv::platform;

namespace {

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
    char buf[4096];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

double Ratio(uint64_t compressed, uint64_t size) {
    if (size == 0)
        return 0.0;
    return 100.0 - 100.0 * static_cast<double>(compressed) / static_cast<double>(size);
}

uint64_t DiskSize(const std::string& path) {
    uint64_t size = 0;
    return qp::GetFileSize64(path, size) ? size : 0;
}

// Why the engine cannot read the file, as the system says; empty when it
// can be opened now.
std::string OpenReason(const std::string& path) {
    std::string host;
    if (!qp::WinToHostPath(path, host))
        return "names no file on this machine";
    const int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    struct stat st;
    std::string reason;
    if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode))
        reason = std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    close(fd);
    return reason;
}

std::string ReasonOf(const std::string& path) {
    const std::string reason = OpenReason(path);
    return reason.empty() ? reason : " (" + reason + ")";
}

// The engine's text for a failed run, then the file it could not use and,
// when the system gives one, its reason.
std::string EngineFailureText(int code, const std::string& source, const std::string& target,
                              const std::string& diff) {
    std::string text = Format("Could not create diff file: %s (%d)", EngineErrorText(code).c_str(), code);
    switch (code) {
    case 100: case 103: case 106: case 109: return text + ": " + source + ReasonOf(source);
    case 101: case 104: case 107: case 110: return text + ": " + target + ReasonOf(target);
    // The diff's name was made by the stage and is gone with the failed
    // run: the engine's text is all there is.
    default: return text + ": " + diff;
    }
}

uint32_t MegabytesToBytes(int32_t mb) {
    if (mb <= 0)
        return 0;
    uint64_t bytes = static_cast<uint64_t>(mb) << 20;
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

} // namespace

std::string FormatCount(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string EngineErrorText(int code) {
    switch (code) {
    case 1: return "Operation aborted";
    case 100: return "Source file not found";
    case 101: return "Target file not found";
    case 103: return "Unable to open source file";
    case 104: return "Unable to open target file";
    case 105: return "Unable to open diff file";
    case 106: return "Source file is greater than 2GB in size";
    case 107: return "Target file is greater than 2GB in size";
    case 109: return "Unable to access source file";
    case 110: return "Unable to access target file";
    case 200: return "Unable to reserve address space";
    case 201: return "Unable to fit hash table into available address space";
    case 202: return "Not enough address space for hash table";
    case 203: return "Unable to allocate memory";
    case 300: return "Unable to create hash table";
    case 301: return "Unable to write add code";
    case 302: return "Unable to write copy code";
    case 303: return "Unable to rename multipass temp file";
    case 304: return "Invalid code word";
    default: return "Unknown encoding error";
    }
}

std::string CreateUniqueDiffFolder(const std::string& base, const std::string& stem) {
    std::string root = qp::StripTrailingBackslashes(base);
    if (root.empty() || !qp::IsDirectory(root))
        return {};
    for (int n = 0; n < 100000; ++n) {
        std::string path = root + "\\" + stem + "_" + std::to_string(n);
        std::string host;
        if (!qp::WinToHostPath(path, host))
            return {};
        if (mkdir(host.c_str(), 0700) == 0)
            return path;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

CDiffGenerator::CDiffGenerator() : m_engine(true, nullptr) {}

CDiffGenerator::~CDiffGenerator() = default;

bool CDiffGenerator::Notify(const std::string& text, int kind) {
    (void)text;
    (void)kind;
    return true;
}

bool CDiffGenerator::IsCancelled() { return false; }

int CDiffGenerator::RunCreateDiff(const std::string& source, const std::string& target, const std::string& diff) {
    if (m_workers)
        if (auto code = m_workers->TakeDiff(source, target, diff, [this] { return WaitTick(); }, nullptr, &m_made))
            return *code;
    return m_engine.CreateDiff(source, target, diff);
}

int CDiffGenerator::RunWorkerDiff(CDiffEngine& engine, const std::string& source, const std::string& target,
                                  const std::string& diff) {
    return engine.CreateDiff(source, target, diff);
}

bool CDiffGenerator::WaitTick() {
    Idle();
    return !IsCancelled();
}

void CDiffGenerator::StartWorkers(const std::string& folder) {
    DiffWorkerSettings settings;
    settings.threads = m_threads;
    settings.options = m_engine.GetCreateOptions();
    settings.windows = m_engine.GetCreateWindowSizes();
    settings.limits = m_engine.GetMemoryLimits();
    settings.scanWorkers = m_engine.GetScanWorkers();
    settings.indexWorkers = m_engine.GetIndexWorkers();
    // The engines that run at once share the memory one engine may use.
    uint64_t budget = settings.limits.byteLimit;
    qp::MemoryStatus ms;
    if (qp::CMemoryStatus::Query(ms)) {
        if (budget == 0 && settings.limits.limitPercent > 0)
            budget = ms.total / 100 * settings.limits.limitPercent;
        if (budget == 0)
            budget = ms.total;
    }
    settings.memoryBudget = budget;
    // The diff cache's folder is where the archive keeps its streams (the
    // archive step keeps them only when diff files are cached).
    std::string host;
    if (!m_temporary && m_cacheDiffFiles && qp::WinToHostPath(qp::StripTrailingBackslashes(folder), host))
        settings.streamCache = host;
    m_workers = std::make_unique<CDiffWorkers>(
        settings,
        [this](const std::string& path, const std::atomic<bool>& stop, CWorkerPool& pool) {
            return MeasureCompressedSize(path, &stop, &pool);
        },
        [this](CDiffEngine& engine, const std::string& s, const std::string& t, const std::string& d) {
            return RunWorkerDiff(engine, s, t, d);
        });
}

void CDiffGenerator::Plan(CPatchVersion* version, const std::string& folder) {
    // What the stage will ask for, as far as it can be known before: every
    // target's size, every older form's diff, every whole copy known to be
    // needed, every cached file's check and size. A guess that misses costs
    // work, never a result. The names of the new diffs and copies are given
    // here, in file order, the same whatever the number of threads.
    std::unordered_set<std::string> pairs;
    uint32_t known = 0;
    auto sizeKnown = [&](const std::string& key) {
        return m_cacheCompressedSizes && m_cache.FindCompressedSize(key, known);
    };
    size_t planned = 0;
    for (auto& entry : version->Files) {
        CSetupFileData* f = entry.get();
        if (!f || (f->Key && f->Updates.empty() && !f->ForceInstall))
            continue;
        // The workers start on the first files while the rest is planned.
        if (m_workers && ++planned % kPlanFlushFiles == 0)
            m_workers->Flush();
        if (m_workers && !f->MD5.empty() && !sizeKnown(f->MD5))
            m_workers->PlanMeasure(f->FullName, f->MD5);
        CFullFile* full = m_cacheDiffFiles ? m_cache.FindFullFile(f->MD5) : nullptr;
        // Asks a worker to read the cached file ahead, when it may be one.
        auto cached = [&](const std::string& sourceKey) {
            std::string path;
            const CDiffFile* d = full ? full->PeekDiff(sourceKey, path) : nullptr;
            if (d && m_workers && !path.empty())
                m_workers->PlanCheck(path, d->m_md5, d->IsFullCopy(), !d->IsFullCopy() && !sizeKnown(d->m_md5));
            return d != nullptr;
        };
        // Whole whatever the measurements say: forced, or missing from an
        // older version.
        const bool whole = f->ForceInstall ||
                           std::any_of(f->Updates.begin(), f->Updates.end(),
                                       [](const auto& rec) { return rec->OldFileMD5 == "0"; });
        if (whole) {
            if (m_workers)
                m_workers->PlanKeep(f->FullName, f->MD5);
            if (!cached("0")) {
                const std::string name = ReserveName(folder);
                m_plannedCopies[f] = name;
                // A large copy stays with the stage, which shows its progress.
                if (m_workers && f->Size < kWorkerCopyBytes)
                    m_workers->PlanCopy(f->FullName, name);
            }
        }
        if (f->ForceInstall)
            continue;
        std::set<std::string> seen;
        for (auto& rec : f->Updates) {
            if (rec->OldFileMD5 == "0")
                break;
            if (!seen.insert(rec->OldFileMD5).second || cached(rec->OldFileMD5))
                continue;
            // A later file of the same content finds this diff in the cache.
            if (m_cacheDiffFiles && !pairs.insert(f->MD5 + "|" + rec->OldFileMD5).second)
                continue;
            const std::string name = ReserveName(folder);
            m_plannedDiffs[{rec->OldFilePath, f->FullName}] = name;
            if (m_workers)
                m_workers->PlanDiff(rec->OldFilePath, f->FullName, name);
        }
    }
    // The largest work of each part of the plan goes first, whatever the
    // file order.
    if (m_workers)
        m_workers->Start();
}

std::string CDiffGenerator::ReserveName(const std::string& folder) {
    int n = folder == m_nextNameFolder ? m_nextNameNumber : 1;
    std::string path;
    for (;; ++n) {
        path = folder + Format("diff_%06d.dif", n);
        if (!IsUsed(path))
            break;
    }
    MarkUsed(path);
    m_nextNameFolder = folder;
    m_nextNameNumber = n;
    return path;
}

bool CDiffGenerator::MakeFreeName(const std::string& folder, const std::string& planned, std::string& name,
                                  std::string& reason) {
    // The planned name made here, exclusively; one that something holds is
    // stepped over as NextFreeName does.
    if (!planned.empty()) {
        const int fd = qp::OpenFd(planned, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            close(fd);
            name = planned;
            return true;
        }
        if (errno != EEXIST) {
            reason = std::strerror(errno);
            name = planned;
            return false;
        }
    }
    return NextFreeName(folder, name, reason);
}

std::string CDiffGenerator::TakePlannedName(const std::string& source, const std::string& target) {
    auto it = m_plannedDiffs.find({source, target});
    if (it == m_plannedDiffs.end())
        return {};
    std::string name = std::move(it->second);
    m_plannedDiffs.erase(it);
    return name;
}

bool CDiffGenerator::IsWhole(const CDiffFile& entry, const std::string& path, uint64_t* size) {
    if (m_workers)
        if (auto whole = m_workers->TakeCheck(path, entry.m_md5, [this] { return WaitTick(); }, size))
            return *whole;
    return IsCachedFileWhole(path, entry.m_md5, entry.IsFullCopy(), size);
}

int CDiffGenerator::RunCheckMemory(uint64_t size, double* needMiB, double* freeMiB) {
    return m_engine.CheckMemory(size, needMiB, freeMiB);
}

bool CDiffGenerator::IsUsed(const std::string& path) const { return m_usedKeys.count(qp::ToUpperAscii(path)) != 0; }

void CDiffGenerator::MarkUsed(const std::string& path) {
    if (m_usedKeys.insert(qp::ToUpperAscii(path)).second)
        m_usedNames.push_back(path);
}

bool CDiffGenerator::NextFreeName(const std::string& folder, std::string& name, std::string& reason) {
    // Names are only ever added while a stage runs: the search goes on from
    // the last number taken in the same folder. A name is free only when
    // nothing holds it on the disk either: the file is made here,
    // exclusively, so that whatever took a dropped entry's place (a folder,
    // a link, a pipe) is stepped over and never written through.
    int n = folder == m_nextNameFolder ? m_nextNameNumber : 1;
    for (int tries = 0;; ++n) {
        std::string path = folder + Format("diff_%06d.dif", n);
        if (IsUsed(path))
            continue;
        std::string host;
        if (!qp::WinToHostPath(path, host)) {
            name = path;
            reason = "names no file on this machine";
            return false;
        }
        const int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            const int err = errno;
            // Ten thousand names held by things other than the stage's own
            // files mean something else is wrong.
            if (err == EEXIST && ++tries < 10000)
                continue;
            name = path;
            reason = std::strerror(err);
            return false;
        }
        close(fd);
        MarkUsed(path);
        m_nextNameFolder = folder;
        m_nextNameNumber = n;
        name = path;
        return true;
    }
}


bool CDiffGenerator::CheckMemory(CPatchVersion* version) {
    if (!m_prefs || !m_prefs->CheckMemory) {
        Notify(">> Memory check skipped by user preference", kDiffHeading);
        return true;
    }
    Notify(">> Checking available memory", kDiffHeading);
    uint64_t largest = 1;
    if (version)
        for (const auto& f : version->Files)
            if (f && !f->ForceInstall)
                largest = std::max(largest, f->Size);
    for (;;) {
        double need = 0, avail = 0;
        int code = RunCheckMemory(largest, &need, &avail);
        std::string text;
        switch (code) {
        case 0:
            return true;
        case 3:
            Notify("Patch engine is not initialized", kDiffError);
            return false;
        case 4:
            Notify("Not enough memory to create diff files", kDiffError);
            return false;
        case 1:
            text = "The total system memory may not be sufficient to produce\r\nan optimal patch for one of your "
                   "files. It is possible that\r\nincreasing the system memory may result in a slightly "
                   "smaller\r\npatch file for this project.";
            break;
        case 2:
            text = Format("There may not be enough free memory to complete the build process\r\nas quickly as "
                          "possible. It is recommended that you close all other\r\nprograms before starting the "
                          "build process.\r\n\r\nMemory needed:\t%.2f MB\r\nMemory free:\t%.2f MB",
                          need, avail);
            break;
        default:
            Notify("Not enough memory to create diff files", kDiffError);
            return false;
        }
        if (m_unattended) {
            Notify(text, kDiffWarning);
            return true;
        }
        qp::PromptRequest req;
        req.text = text + "\r\n\r\nNote: You can turn this warning off from Edit > Preferences (Build section)";
        req.caption = "Warning";
        req.buttons = qp::PromptButtons::AbortRetryIgnore;
        req.icon = qp::PromptIcon::Warning;
        req.defaultAnswer = qp::kIdIgnore;
        req.ownedByMainWindow = true;
        int answer = qp::GetServices().Ask(req);
        if (answer == qp::kIdAbort) {
            Notify("Build cancelled by user", kDiffError);
            return false;
        }
        if (answer == qp::kIdIgnore) {
            Notify("Memory warning ignored by user", kDiffWarning);
            return true;
        }
    }
}

bool CDiffGenerator::GenerateAll(CPatchVersion* version, bool cacheDiffFiles, bool cacheCompressedSizes,
                                 std::vector<std::string>& files, const std::string& cacheFolder) {
    m_temporary = false;
    m_diffFolder.clear();
    if (!version) {
        Notify("An internal error has occured.", kDiffError);
        return false;
    }
    DiffMemoryLimits limits;
    if (m_prefs) {
        limits.byteLimit = m_prefs->MaxMemMode ? MegabytesToBytes(m_prefs->MaxMemMegabytes) : 0;
        limits.limitPercent = static_cast<uint32_t>(std::max(0, m_prefs->MaxMemPercent));
        limits.minimumFree = MegabytesToBytes(m_prefs->MinFreeMegabytes);
    }
    m_engine.SetMemoryLimits(limits);
    if (!CheckMemory(version))
        return false;
    Notify(">> Start diff file generation", kDiffHeading);

    m_cacheDiffFiles = cacheDiffFiles;
    m_cacheCompressedSizes = cacheCompressedSizes;
    m_version = version;
    m_usedNames.clear();
    m_usedKeys.clear();
    m_nextNameFolder.clear();
    m_nextNameNumber = 1;
    m_engineSeconds = 0;
    m_engineRuns = 0;

    std::string folder = cacheFolder;
    if (IsCacheEnabled() && !folder.empty()) {
        if (m_cache.Load(folder)) {
            std::vector<std::string> kept;
            m_cache.ListDiffFiles(&kept);
            for (const auto& k : kept)
                MarkUsed(k);
        }
        else
            folder.clear();
    } else {
        folder.clear();
    }
    if (folder.empty()) {
        m_cache.Clear();
        m_temporary = true;
        folder = m_privateFolder.empty() ? std::string() : CreateUniqueDiffFolder(m_privateFolder, "_qw20_diff");
        if (folder.empty()) {
            Notify("An internal error has occured.", kDiffError);
            return false;
        }
        m_cacheDiffFiles = m_cacheCompressedSizes = true;
        files.push_back(folder);
    }
    folder = qp::StripTrailingBackslashes(folder) + "\\";
    m_diffFolder = folder;

    // Every diff is first named before it exists: without the kept
    // listing, each such name had the diff folder, thousands of files by
    // the end, listed again to look for it under another case. The names
    // are this stage's own, so a listing taken once answers them all.
    qp::ScopedHostPathCache hostPaths;
    m_plannedDiffs.clear();
    m_plannedCopies.clear();
    if (m_threads > 1)
        StartWorkers(folder);
    Plan(version, folder);
    bool result = true;
    for (auto& f : version->Files) {
        if (!result)
            break;
        if (IsCancelled())
            break;
        result = GenerateForFile(f.get(), folder, files);
    }
    // No worker outlives the stage; what they made and the stage did not
    // take goes with them.
    m_workers.reset();
    m_plannedDiffs.clear();
    m_plannedCopies.clear();
    if (!m_temporary && IsCacheEnabled())
        m_cache.Save();
    return result;
}

bool CDiffGenerator::GenerateForFile(CSetupFileData* file, const std::string& diffFolder,
                                     std::vector<std::string>& files) {
    if (!file) {
        Notify("An internal error has occured.", kDiffError);
        return false;
    }
    if (file->Key && file->Updates.empty() && !file->ForceInstall)
        return true;

    bool forceFull = file->ForceInstall != 0;
    bool missing = false;
    MarkUsed(diffFolder + "diff_.dif");
    file->LargestUpdateSize = 0;
    int count = 0;
    uint64_t sum = 0;
    std::vector<std::string> names, duplicates;
    auto known = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };

    CFullFile* full = nullptr;
    if (m_cacheDiffFiles) {
        full = m_cache.FindFullFile(file->MD5);
        if (!full)
            full = m_cache.AddFullFile(file->MD5);
    }
    // The analysis of this build took the target's digest: the cache keys
    // on it, and so does the compressed size.
    uint32_t target = GetCompressedSize(file->FullName, file->MD5);
    Notify(Format("Target: %s (%s bytes, Compressed: %s bytes)", file->FullName.c_str(),
                  FormatCount(file->Size).c_str(), FormatCount(target).c_str()),
           kDiffFileStart);

    for (auto& rec : file->Updates) {
        if (forceFull)
            break;
        if (IsCancelled())
            break;
        if (rec->OldFileMD5 == "0") {
            forceFull = true;
            missing = true;
            continue;
        }
        uint64_t oldSize = DiskSize(rec->OldFilePath);
        if (!rec->OldFilePath.empty())
            Notify(Format("Source: %s (%s bytes)", rec->OldFilePath.c_str(), FormatCount(oldSize).c_str()),
                   kDiffDetail);
        std::string name, digest;
        bool fromCache = false;
        // The diff's length when known without a look at the disk.
        std::optional<uint64_t> length;
        if (m_cacheDiffFiles && full) {
            // A cache entry is found only when its file still has its digest.
            uint64_t checked = 0;
            auto whole = [&](const CDiffFile& e, const std::string& p) { return IsWhole(e, p, &checked); };
            if (CDiffFile* d = full->FindDiff(rec->OldFileMD5, true, whole)) {
                name = d->m_diffPath;
                digest = d->m_md5;
                fromCache = true;
                length = checked;
            }
        }
        if (!fromCache) {
            std::string reason;
            // The planned name, made by the workers or here; else (none,
            // or held) the next free one.
            const std::string planned = TakePlannedName(rec->OldFilePath, file->FullName);
            const auto cannotCreate = [&] {
                Notify(Format("Could not create diff file: %s (%d): %s (%s)", EngineErrorText(105).c_str(), 105,
                              name.c_str(), reason.c_str()),
                       kDiffError);
                return false;
            };
            if (m_workers && !planned.empty())
                name = planned;
            else if (!MakeFreeName(diffFolder, planned, name, reason))
                return cannotCreate();
            const auto started = std::chrono::steady_clock::now();
            m_made = {};
            int code = RunCreateDiff(rec->OldFilePath, file->FullName, name);
            if (code == CDiffWorkers::kNameHeld) {
                // As without workers, and the run here.
                if (!MakeFreeName(diffFolder, planned, name, reason))
                    return cannotCreate();
                code = RunCreateDiff(rec->OldFilePath, file->FullName, name);
            }
            m_engineSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            ++m_engineRuns;
            if (code != 0) {
                // What a stopped or failed run wrote is no diff: it goes
                // here, as nobody knows its name (the stage made it).
                qp::RemoveFile(name);
                Notify(EngineFailureText(code, rec->OldFilePath, file->FullName, name), kDiffError);
                return false;
            }
            if (!m_made.digest.empty())
                length = m_made.size;
            if (m_cacheDiffFiles && full)
                digest = full->AddDiff(rec->OldFileMD5, name, false, m_made.digest)->m_md5;
        }
        files.push_back(name);
        if (known(name)) {
            duplicates.push_back(name);
            rec->PatchFileName = name;
            Notify(Format("Duplicate diff file created. Including only one copy in patch: %s",
                          qp::WinPathName(name).c_str()),
                   kDiffDetail);
            continue;
        }
        MarkUsed(name);
        names.push_back(name);
        ++count;
        uint32_t compressed = GetCompressedSize(name, digest, length.has_value());
        uint64_t diffSize = length ? *length : DiskSize(name);
        Notify(Format(fromCache ? "Diff file found in cache: %s (%s bytes, %s bytes compressed)"
                                : "Diff file created: %s (%s bytes, %s bytes compressed)",
                      qp::WinPathName(name).c_str(), FormatCount(diffSize).c_str(),
                      FormatCount(compressed).c_str()),
               kDiffDetail);
        rec->PatchFileName = name;
        sum += compressed;
        uint32_t diffSize32 = static_cast<uint32_t>(std::min<uint64_t>(diffSize, 0xFFFFFFFFull));
        file->LargestUpdateSize = std::max(file->LargestUpdateSize, diffSize32);
        forceFull = sum > target;
    }

    if (forceFull) {
        if (file->ForceInstall)
            Notify("Force install setting enabled", kDiffDetail);
        else if (missing)
            Notify("File does not exist in all old versions", kDiffDetail);
        else
            Notify("Sum of comressed diff sizes exceeds compressed target file size", kDiffDetail);
        std::string name;
        auto whole = [&](const CDiffFile& e, const std::string& p) { return IsWhole(e, p, nullptr); };
        CDiffFile* cached = (m_cacheDiffFiles && full) ? full->FindDiff("0", true, whole) : nullptr;
        if (cached) {
            name = cached->m_diffPath;
            Notify(Format("Target file found in cache: %s", qp::WinPathName(name).c_str()), kDiffDetail);
        } else {
            std::string planned, reason, digest;
            if (auto it = m_plannedCopies.find(file); it != m_plannedCopies.end()) {
                planned = std::move(it->second);
                m_plannedCopies.erase(it);
            }
            // Made by a worker: taken as it is.
            std::optional<int> copied;
            CDiffWorkers::Made made;
            if (m_workers && !planned.empty())
                copied = m_workers->TakeCopy(planned, [this] { return WaitTick(); }, &made);
            if (copied && *copied == 0) {
                name = planned;
                digest = made.digest;
                // Done at once, as a copy here would show it.
                if (m_progressBar) {
                    m_progressBar->SetRange(0, 100);
                    m_progressBar->SetPos(100);
                }
            } else if (copied && *copied != CDiffWorkers::kNameHeld) {
                Notify(Format("Could not make copy of target file: %d", *copied), kDiffError);
                return false;
            } else {
                if (!MakeFreeName(diffFolder, planned, name, reason)) {
                    Notify(Format("Could not make copy of target file: %s (%s)", name.c_str(), reason.c_str()),
                           kDiffError);
                    return false;
                }
                // The copy is renamed into the name when whole; the empty
                // file that holds the name is the stage's own.
                qp::RemoveFile(name);
                CFileCopyEngine copier;
                copier.m_source = file->FullName;
                copier.m_destination = name;
                copier.m_overwrite = true;
                copier.m_progressBar = m_progressBar;
                int result = copier.Run();
                if (result != 0) {
                    Notify(Format("Could not make copy of target file: %d", result), kDiffError);
                    return false;
                }
            }
            Notify(Format("Target file added to patch: %s", qp::WinPathName(name).c_str()), kDiffDetail);
            if (m_cacheDiffFiles && full)
                full->AddDiff("0", name, true, digest);
        }
        files.push_back(name);
        Notify(Format("Result: Full target file will be included in patch (%s bytes compressed, compression "
                      "ratio: %.2f%%)",
                      FormatCount(target).c_str(), Ratio(target, file->Size)),
               kDiffDetail);
        if (file->ForceInstall) {
            file->Updates.clear();
            file->Updates.push_back(std::make_unique<CFileUpdateData>(file->FullName, "1", name, 1));
        } else {
            for (auto& rec : file->Updates) {
                rec->PatchFileName = name;
                rec->WholeFile = 1;
            }
        }
        MarkUsed(name);
        file->LargestUpdateSize = static_cast<uint32_t>(std::min<uint64_t>(file->Size, 0xFFFFFFFFull));
        return true;
    }

    RemoveDuplicateUpdates(duplicates, *file);
    Notify(Format("Result: %d diff files included in patch (%s bytes total, compression ratio: %.2f%%)", count,
                  FormatCount(sum).c_str(), Ratio(sum, file->Size)),
           kDiffDetail);
    return true;
}

void CDiffGenerator::RemoveDuplicateUpdates(const std::vector<std::string>& names, CSetupFileData& file) {
    for (const auto& n : names) {
        if (file.Updates.size() <= 1)
            break;
        auto it = std::find_if(file.Updates.begin(), file.Updates.end(),
                               [&](const auto& r) { return r->PatchFileName == n; });
        if (it != file.Updates.end())
            file.Updates.erase(it);
    }
}

uint32_t CDiffGenerator::GetCompressedSize(const std::string& path, const std::string& digest, bool regular) {
    if (!regular && (!qp::PathExists(path) || qp::IsDirectory(path)))
        return 0;
    std::string key = digest;
    if (key.empty())
        key = CMd5Hasher().HashFile(path);
    uint32_t size = 0;
    if (m_cacheCompressedSizes && !key.empty() && m_cache.FindCompressedSize(key, size))
        return size;
    std::optional<uint32_t> measured;
    if (m_workers && !key.empty())
        measured = m_workers->TakeSize(key, [this] { return WaitTick(); });
    // Measured here, a large file keeps the window running and the build
    // stoppable as the engine's progress does.
    bool cancelled = false;
    if (!measured)
        measured = MeasureCompressedSize(path, nullptr, nullptr, [this, &cancelled] {
            cancelled = !WaitTick();
            return !cancelled;
        });
    else if (*measured == 0)
        cancelled = IsCancelled();  // the workers were stopped
    size = *measured;
    if (size == 0)
        size = static_cast<uint32_t>(DiskSize(path) & 0xFFFFFFFFull);
    // A count the cancellation cut short is no size of the file.
    if (m_cacheCompressedSizes && !key.empty() && !cancelled)
        m_cache.AddCompressedSize(key, size);
    return size;
}

uint32_t CDiffGenerator::MeasureCompressedSize(const std::string& path, const std::atomic<bool>* stop,
                                              CWorkerPool* pool, const std::function<bool()>& goOn) {
    // The size the file takes as the only entry of an archive at level 5:
    // the length of libzip's deflate stream, counted without writing one.
    if (!qp::PathExists(path) || m_privateFolder.empty())
        return 0;
    std::string host;
    uint64_t length = 0;
    if (!qp::WinToHostPath(path, host) || !DeflatedLength(host, 5, stop, length, pool, goOn))
        return 0;
    return static_cast<uint32_t>(length);
}
