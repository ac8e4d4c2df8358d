#include "builder/VersionAnalyzer.h"

#include "builder/BuildDocument.h"
#include "builder/OrderedBatches.h"
#include "builder/PatchBuilder.h"
#include "builder/WorkerPool.h"
#include "core/Md5Hasher.h"
#include "core/PathHelpers.h"
#include "core/StringHelper.h"
#include "platform/WinPath.h"
#include "project/FileUpdateData.h"
#include "project/PreferencesData.h"
#include "project/SetupFileData.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

const char kInternalError[] = "An internal error has occured.";

// What one task of the analysis reads ahead: the names of this many older
// entries, the digests of this many files (a newest file or an older
// form), or of files of about this many bytes.
constexpr size_t kKeyBatch = 512;
constexpr size_t kDigestBatch = 32;
constexpr uint64_t kDigestBatchBytes = 4u << 20;

// What an entry is called in the findings: a folder reference may have no
// full name, only its folder.
std::string EntryName(const CSetupFileData& entry) {
    return entry.FldRef && entry.FullName.empty() ? entry.Source : entry.FullName;
}

}  // namespace

std::string CompactPath(const std::string& path, int32_t maxLength) {
    return ElidePathFolders(path, static_cast<size_t>(std::max<int32_t>(maxLength, 0)));
}

bool CVersionAnalyzer::Notify(const std::string&, int32_t, int32_t, int) { return true; }

bool CVersionAnalyzer::IsCancelled() { return false; }

void CVersionAnalyzer::ComputeDigest(CSetupFileData& entry) { entry.ComputeMD5(); }

void CVersionAnalyzer::RemoveExcludedVersions(VersionList& versions) {
    for (auto it = versions.begin(); it != versions.end();) {
        if (IsCancelled()) return;
        if (!*it || !(*it)->BuildEnabled) it = versions.erase(it);
        else ++it;
    }
}

bool CVersionAnalyzer::Analyze(VersionList* versions) {
    if (!versions) {
        Notify(kInternalError, 0, 0, kError);
        return false;
    }
    RemoveExcludedVersions(*versions);
    Total = 0;
    Index = 0;
    if (versions->empty()) {
        Notify("Nothing to do, no versions included", 0, 0, kError);
        return false;
    }
    if (versions->size() == 1) {
        Notify("Nothing to do, only one version included.", 0, 0, kError);
        return false;
    }
    CPatchVersion& newest = *versions->front();
    Total = static_cast<int32_t>(newest.Files.size());
    m_olderByName.clear();
    struct Forget {
        std::unordered_map<const CPatchVersion*, std::unordered_map<std::string, size_t>>& index;
        ~Forget() { index.clear(); }
    } forget{m_olderByName};
    // One pass: what stays moves down over what goes, in its order; the
    // entries the loop did not reach (a stop) stay, also on an exception.
    auto& files = newest.Files;
    struct Compact {
        CPatchVersion::FileList& files;
        size_t kept = 0, next = 0;
        ~Compact() {
            for (; next < files.size(); ++next, ++kept)
                if (kept != next) files[kept] = std::move(files[next]);
            files.resize(kept);
        }
    } compact{files};
    bool answer = true;
    for (; compact.next < files.size() && answer && !IsCancelled(); ++compact.next) {
        CSetupFileData* entry = files[compact.next].get();
        ++Index;
        FirstMessage = 1;
        bool keep = true;
        if (entry) {
            FilePosition = compact.next;
            const std::string name = EntryName(*entry);
            const std::string shown = CompactPaths ? CompactPath(name, MaxPathLength) : name;
            answer = Notify("Analyzing file: " + shown, Index, Total, kFileStart);
            m_analyzing = true;
            m_digestTaken = nullptr;
            m_unreadable = false;
            for (size_t v = 1; v < versions->size() && answer && !m_unreadable && !IsCancelled(); ++v)
                answer = AnalyzeFile(entry, (*versions)[v].get());
            m_analyzing = false;
            m_digestTaken = nullptr;
            keep = !entry->Updates.empty() || entry->Key || entry->ForceInstall;
        }
        if (keep) {
            if (compact.kept != compact.next)
                files[compact.kept] = std::move(files[compact.next]);
            ++compact.kept;
        }
    }
    return answer;
}

std::string EntryNameKey(const CSetupFileData& f) {
    return qv::platform::ToUpperAscii(f.Dest) + '\0' + qv::platform::ToUpperAscii(f.FileName);
}

CSetupFileData* CVersionAnalyzer::FindOlder(const CSetupFileData& entry, const CPatchVersion& older) {
    if (!m_analyzing) {
        for (const auto& other : older.Files)
            if (other && qv::platform::EqualsNoCase(other->Dest, entry.Dest) &&
                qv::platform::EqualsNoCase(other->FileName, entry.FileName))
                return other.get();
        return nullptr;
    }
    auto found = m_olderByName.find(&older);
    if (found == m_olderByName.end()) {
        found = m_olderByName.emplace(&older, std::unordered_map<std::string, size_t>{}).first;
        found->second.reserve(older.Files.size());
        for (size_t i = 0; i < older.Files.size(); ++i)
            if (older.Files[i])
                found->second.emplace(EntryNameKey(*older.Files[i]), i);
    }
    auto it = found->second.find(EntryNameKey(entry));
    return it == found->second.end() ? nullptr : older.Files[it->second].get();
}

bool CVersionAnalyzer::AnalyzeFile(CSetupFileData* entry, CPatchVersion* older) {
    if (!entry || !older) {
        Notify(kInternalError, Index, Total, kError);
        return false;
    }
    if (!m_analyzing || m_digestTaken != entry) {
        ComputeDigest(*entry);
        if (m_analyzing) m_digestTaken = entry;
    }
    // An unreadable file has no digest; two of them are not equal files.
    if (entry->MD5.empty()) {
        m_unreadable = true;
        return Notify("File cannot be read: " + EntryName(*entry), Index, Total, kError);
    }
    bool answer = true;
    if (entry->ForceInstall && FirstMessage) {
        FirstMessage = 0;
        answer = Notify("Force install enabled, full file needed for patch.", Index, Total, kFinding);
    }
    if (CSetupFileData* other = answer && !IsCancelled() ? FindOlder(*entry, *older) : nullptr) {
        ComputeDigest(*other);
        if (other->MD5.empty())
            return Notify("File cannot be read in version: " + older->VersionName + ": " + EntryName(*other), Index,
                          Total, kError);
        if (other->MD5 != entry->MD5) {
            if (!entry->ForceInstall)
                answer = Notify("Difference found in version: " + older->VersionName, Index, Total, kFinding);
            if (answer) {
                std::string source = other->Source;
                while (!source.empty() && source.back() == '\\') source.pop_back();
                entry->Updates.push_back(
                    std::make_unique<CFileUpdateData>(source + "\\" + other->FileName, other->MD5, "", 0));
            }
        }
        return answer;
    }
    if (answer) {
        entry->Updates.push_back(std::make_unique<CFileUpdateData>("", "0", "", 0));
        if (!entry->ForceInstall)
            answer = Notify("File not found in version: " + older->VersionName + ", full file needed for patch.",
                            Index, Total, kFinding);
    }
    return answer;
}

bool CBuildVersionAnalyzer::Notify(const std::string& text, int32_t, int32_t total, int kind) {
    if (!Builder) return true;
    switch (kind) {
    case kFinding:
        if (Verbose) Builder->Log(">> " + text, CPatchBuilder::kLogDetail);
        break;
    case kFileStart:
        if (FirstNotification) {
            FirstNotification = false;
            Builder->SetProgressRange(total);
        }
        if (Verbose) Builder->Log("> " + text, CPatchBuilder::kLogDetail);
        Builder->StepProgress();
        break;
    case kError:
        Builder->Error(text, 3200);
        return false;
    case kWarning:
        Builder->Report(BuildMessage::VersionAnalysisWarning, text);
        break;
    default:
        break;
    }
    return true;
}

bool CBuildVersionAnalyzer::IsCancelled() { return Builder && Builder->IsCancelled(); }

// What ComputeDigestsAhead reads for the analysis: for the newest entry at
// each position, the position of its older form in each older version and
// the digests of them all.
struct CBuildVersionAnalyzer::Ahead {
    static constexpr size_t kNone = static_cast<size_t>(-1);
    enum : uint8_t { kNotRead, kRead, kTaken };

    std::vector<const CPatchVersion*> older;          // the older versions in the build, newest first
    std::vector<const CSetupFileData*> newestFiles;  // by position, as planned
    std::vector<size_t> olderAt;       // position * older.size() + version: the older form's position, or kNone
    std::vector<std::string> digests;  // position * (1 + older.size()) + 0 (the newest) or 1 + version
    std::vector<uint8_t> state;        // beside digests: each written by one task, read once its batch is done
    // Last: no read runs once they have gone.
    std::unique_ptr<CWorkerPool> pool;
    std::unique_ptr<COrderedBatches> batches;

    ~Ahead() {
        batches.reset();
        pool.reset();
    }
    size_t Width() const { return 1 + older.size(); }
    // True when entry is the one planned at position and its batch has
    // been read.
    bool Planned(size_t position, const CSetupFileData* entry) {
        if (position >= newestFiles.size() || newestFiles[position] != entry) return false;
        for (size_t k = 0; k < Width(); ++k)
            if (!batches->WaitFor(position * Width() + k)) return false;
        return true;
    }
};

CBuildVersionAnalyzer::CBuildVersionAnalyzer(CPatchBuilder* builder, bool verbose) : Builder(builder), Verbose(verbose) {}

CBuildVersionAnalyzer::~CBuildVersionAnalyzer() = default;

void CBuildVersionAnalyzer::ComputeDigest(CSetupFileData& entry) {
    if (m_ahead && IsAnalyzing()) {
        Ahead& a = *m_ahead;
        const size_t position = FilePosition;
        const CSetupFileData* newest = position < a.newestFiles.size() ? a.newestFiles[position] : nullptr;
        if (newest && a.Planned(position, newest)) {
            size_t slot = Ahead::kNone;
            if (&entry == newest) slot = 0;
            for (size_t v = 0; slot == Ahead::kNone && v < a.older.size(); ++v) {
                const size_t at = a.olderAt[position * a.older.size() + v];
                if (at != Ahead::kNone && a.older[v]->Files[at].get() == &entry) slot = 1 + v;
            }
            if (slot != Ahead::kNone) {
                const size_t i = position * a.Width() + slot;
                if (a.state[i] == Ahead::kRead) {
                    // Served once: a later change of the file is read again.
                    a.state[i] = Ahead::kTaken;
                    entry.MD5 = std::move(a.digests[i]);
                    return;
                }
            }
        }
    }
    entry.ComputeMD5();
}

CSetupFileData* CBuildVersionAnalyzer::FindOlder(const CSetupFileData& entry, const CPatchVersion& older) {
    if (m_ahead && IsAnalyzing()) {
        Ahead& a = *m_ahead;
        const size_t position = FilePosition;
        const auto v = std::find(a.older.begin(), a.older.end(), &older);
        if (v != a.older.end() && a.Planned(position, &entry)) {
            const size_t at = a.olderAt[position * a.older.size() + static_cast<size_t>(v - a.older.begin())];
            return at == Ahead::kNone ? nullptr : older.Files[at].get();
        }
    }
    return CVersionAnalyzer::FindOlder(entry, older);
}

void CBuildVersionAnalyzer::ComputeDigestsAhead(const VersionList& versions, unsigned threads) {
    m_ahead.reset();
    if (threads < 2) return;
    const CPatchVersion* newest = nullptr;
    auto ahead = std::make_unique<Ahead>();
    for (const auto& version : versions) {
        if (!version || !version->BuildEnabled) continue;
        if (!newest) newest = version.get();
        else ahead->older.push_back(version.get());
    }
    if (!newest || ahead->older.empty() || newest->Files.empty()) return;
    Ahead& a = *ahead;
    a.pool = std::make_unique<CWorkerPool>(threads);

    // Each older version's entries by destination and name folded, the
    // first of each (the one a walk of its list finds): the names are made
    // on the workers, the index here as they come.
    std::vector<std::unordered_map<std::string, size_t>> byName(a.older.size());
    for (size_t v = 0; v < a.older.size(); ++v) {
        const CPatchVersion::FileList& files = a.older[v]->Files;
        std::vector<std::string> keys(files.size());
        COrderedBatches named(a.pool.get(), COrderedBatches::Cut(files.size(), kKeyBatch), [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                if (files[i]) keys[i] = EntryNameKey(*files[i]);
        });
        byName[v].reserve(files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            if (!files[i]) continue;
            if (!named.WaitFor(i)) keys[i] = EntryNameKey(*files[i]);
            byName[v].emplace(std::move(keys[i]), i);
        }
        if (IsCancelled()) return;
    }

    const size_t count = newest->Files.size();
    a.newestFiles.reserve(count);
    for (const auto& f : newest->Files) a.newestFiles.push_back(f.get());
    a.olderAt.assign(count * a.older.size(), Ahead::kNone);
    a.digests.resize(count * a.Width());
    a.state.assign(count * a.Width(), Ahead::kNotRead);
    // One slot per file read: the newest file's, then its older form's in
    // each older version, so that the forms of a large file are read side
    // by side. The newest file's size stands for each of its slots.
    const size_t width = a.Width();
    const auto cost = [&](size_t s) { return a.newestFiles[s / width] ? a.newestFiles[s / width]->Size : 0; };
    // Whatever a task reads it puts only into its own slots.
    a.batches = std::make_unique<COrderedBatches>(
        a.pool.get(), COrderedBatches::Cut(count * width, kDigestBatch, kDigestBatchBytes, cost),
        [&a, width, byName = std::move(byName)](size_t begin, size_t end) {
            const size_t olderCount = a.older.size();
            for (size_t s = begin; s < end; ++s) {
                const size_t i = s / width, k = s % width;
                const CSetupFileData* entry = a.newestFiles[i];
                if (!entry) continue;
                if (k == 0) {
                    a.digests[s] = CMd5Hasher().HashFile(entry->FullName);
                    a.state[s] = Ahead::kRead;
                    continue;
                }
                const size_t v = k - 1;
                const auto found = byName[v].find(EntryNameKey(*entry));
                if (found == byName[v].end()) continue;
                a.olderAt[i * olderCount + v] = found->second;
                const CSetupFileData* other = a.older[v]->Files[found->second].get();
                a.digests[s] = CMd5Hasher().HashFile(other->FullName);
                a.state[s] = Ahead::kRead;
            }
        });
    m_ahead = std::move(ahead);
}

int32_t RunVersionAnalysis(CPatchBuilder& builder) {
    CBuildVersionAnalyzer analyzer(&builder);
    if (builder.Document) analyzer.Verbose = builder.Document->GetPreferences().VerboseBuildLog != 0;
    analyzer.ComputeDigestsAhead(builder.Versions, builder.BuildThreads);
    if (!analyzer.Analyze(&builder.Versions)) return builder.Report(BuildMessage::VersionAnalysisFailed, "");
    return 0;
}
