#pragma once
// Compares every file of the newest version with the file of the same
// destination and name in each older version, by MD5, and records one
// update record per older version where it differs or is missing. Files
// the same everywhere are dropped unless they are key files or forced.
// Findings go through the virtual Notify.

#include "project/PatchVersion.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CPatchBuilder;
class CSetupFileData;

// The path shortened to maxLength for display (ElidePathFolders' rule).
std::string CompactPath(const std::string& path, int32_t maxLength);
// An entry's destination and file name, case folded: two versions' entries
// of one file have the same key.
std::string EntryNameKey(const CSetupFileData& entry);

class CVersionAnalyzer {
public:
    using VersionList = std::vector<std::unique_ptr<CPatchVersion>>;

    // Notification kinds.
    static constexpr int kFinding = 0;
    static constexpr int kFileStart = 1;
    static constexpr int kError = 2;
    static constexpr int kWarning = 3;

    virtual ~CVersionAnalyzer() = default;
    // True to go on. A file that cannot be read is a kError, and its entry
    // gets no update records from it.
    virtual bool Notify(const std::string& text, int32_t index, int32_t total, int kind);
    virtual bool IsCancelled();

    // versions: newest first; versions not in the build are removed. True
    // when the analysis went through (also when it was cancelled).
    bool Analyze(VersionList* versions);
    // True to go on.
    bool AnalyzeFile(CSetupFileData* entry, CPatchVersion* older);
    void RemoveExcludedVersions(VersionList& versions);

    int32_t CompactPaths = 0;
    int32_t MaxPathLength = 55;
    int32_t Total = 0;
    int32_t Index = 0;
    int32_t FirstMessage = 0;

protected:
    // Takes the entry's MD5 from its file.
    virtual void ComputeDigest(CSetupFileData& entry);
    // The older version's entry of the same destination and name, or null.
    virtual CSetupFileData* FindOlder(const CSetupFileData& entry, const CPatchVersion& older);
    // Inside Analyze: the position in the newest version's list (as it
    // was when Analyze began) of the entry being analysed.
    size_t FilePosition = 0;
    bool IsAnalyzing() const { return m_analyzing; }

private:
    // Inside Analyze, the newest entry whose digest this analysis took:
    // one digest per file and build, not one per older version.
    bool m_analyzing = false;
    const CSetupFileData* m_digestTaken = nullptr;
    // The newest entry's file could not be read: its other versions are
    // not looked at.
    bool m_unreadable = false;
    // Inside Analyze: each older version's entries by destination and name
    // folded, the first of each (the one a walk of its list would find).
    std::unordered_map<const CPatchVersion*, std::unordered_map<std::string, size_t>> m_olderByName;
};

// The analyser of a build: findings and file starts go to the build log
// (verbose only) and the progress, errors become 3200 and warnings 7200.
class CBuildVersionAnalyzer : public CVersionAnalyzer {
public:
    explicit CBuildVersionAnalyzer(CPatchBuilder* builder = nullptr, bool verbose = false);
    ~CBuildVersionAnalyzer() override;
    bool Notify(const std::string& text, int32_t index, int32_t total, int kind) override;
    bool IsCancelled() override;
    // Starts, on `threads` threads (nothing with one), what the next Analyze
    // of these versions reads: each newest file's digest, its older forms
    // and their digests, a batch of newest files a task, in the order the
    // analysis takes them, which waits for each batch as it comes to it.
    // What was not read ahead (a file of a changed list, a task that
    // failed) the analysis reads itself; a digest read ahead serves once.
    void ComputeDigestsAhead(const VersionList& versions, unsigned threads);

    CPatchBuilder* Builder = nullptr;  // not owned
    bool FirstNotification = true;
    bool Verbose = false;

protected:
    void ComputeDigest(CSetupFileData& entry) override;
    CSetupFileData* FindOlder(const CSetupFileData& entry, const CPatchVersion& older) override;

private:
    struct Ahead;
    std::unique_ptr<Ahead> m_ahead;
};

// The builder's analysis step: 0, or 3200 after "Error Analyzing versions".
int32_t RunVersionAnalysis(CPatchBuilder& builder);
