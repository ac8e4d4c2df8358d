#include "builder/VersionAnalyzer.h"

#include "builder/BuildDocument.h"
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

void CBuildVersionAnalyzer::ComputeDigest(CSetupFileData& entry) {
    const auto it = m_digests.find(&entry);
    if (it == m_digests.end()) {
        entry.ComputeMD5();
        return;
    }
    entry.MD5 = it->second;
    m_digests.erase(it);  // a later change of the file is read again
}

void CBuildVersionAnalyzer::ComputeDigestsAhead(const VersionList& versions, unsigned threads) {
    m_digests.clear();
    if (threads < 2) return;
    std::vector<const CSetupFileData*> entries;
    for (const auto& version : versions) {
        if (!version || !version->BuildEnabled) continue;
        for (const auto& f : version->Files)
            if (f) entries.push_back(f.get());
    }
    if (entries.size() < 2) return;
    // Each task writes only its own slot; the map is filled after the pool
    // has gone quiet.
    std::vector<std::string> digests(entries.size());
    std::vector<char> computed(entries.size(), 0);
    std::atomic<size_t> done{0};
    std::atomic<bool> stop{false};
    {
        CWorkerPool pool(std::min<unsigned>(threads, static_cast<unsigned>(entries.size())));
        for (size_t i = 0; i < entries.size(); ++i) {
            pool.Submit([&, i](unsigned) {
                // Counted whatever happens (the loop below waits for every
                // one); a digest not taken here the analysis takes itself.
                try {
                    if (!stop.load()) {
                        digests[i] = CMd5Hasher().HashFile(entries[i]->FullName);
                        computed[i] = 1;
                    }
                } catch (...) {
                    computed[i] = 0;
                }
                done.fetch_add(1);
            });
        }
        while (done.load() < entries.size()) {
            if (IsCancelled()) {
                stop.store(true);
                pool.DropQueued();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pool.Wait();
    }
    for (size_t i = 0; i < entries.size(); ++i)
        if (computed[i]) m_digests.emplace(entries[i], std::move(digests[i]));
}

int32_t RunVersionAnalysis(CPatchBuilder& builder) {
    CBuildVersionAnalyzer analyzer(&builder);
    if (builder.Document) analyzer.Verbose = builder.Document->GetPreferences().VerboseBuildLog != 0;
    analyzer.ComputeDigestsAhead(builder.Versions, builder.BuildThreads);
    if (!analyzer.Analyze(&builder.Versions)) return builder.Report(BuildMessage::VersionAnalysisFailed, "");
    return 0;
}
