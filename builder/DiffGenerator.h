#pragma once
// The diff stage: per file of the analysed newest version, one diff from
// each older form (engine or cache) or the whole file, whichever is smaller
// compressed. Notifications and cancellation go through two virtuals.

#include "builder/DiffWorkers.h"
#include "diff/DiffCache.h"
#include "diff/DiffEngine.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CDiffWorkers;
class CPatchVersion;
class CProgressBarSink;
class CSetupFileData;
class CWorkerPool;
class PreferencesData;

enum DiffNotifyKind {
    kDiffDetail = 0,
    kDiffFileStart = 1,
    kDiffError = 2,
    kDiffWarning = 3,
    kDiffHeading = 4,
};

class CDiffGenerator {
public:
    CDiffGenerator();
    virtual ~CDiffGenerator();
    CDiffGenerator(const CDiffGenerator&) = delete;
    CDiffGenerator& operator=(const CDiffGenerator&) = delete;

    virtual bool Notify(const std::string& text, int kind);
    virtual bool IsCancelled();

    // The build's private folder: the uncached diff folder and the
    // measuring archives are made inside it.
    void SetPrivateFolder(const std::string& folder) { m_privateFolder = folder; }
    // Unattended builds log memory warnings in place of asking.
    void SetUnattended(bool flag) { m_unattended = flag; }
    // Memory preferences; null keeps the defaults (no check).
    void SetPreferences(const PreferencesData* prefs) { m_prefs = prefs; }
    // Shows the share of bytes copied of each whole-file copy; not owned.
    void SetProgressControl(CProgressBarSink* bar) { m_progressBar = bar; }
    // Threads for the engine runs and the measurements (1, the default:
    // all on the calling thread). The stage's decisions, its notifications
    // and its cache are the same whatever the number; only the calling
    // thread notifies and asks IsCancelled.
    void SetThreads(unsigned threads) { m_threads = threads ? threads : 1; }
    unsigned Threads() const { return m_threads; }

    bool GenerateAll(CPatchVersion* version, bool cacheDiffFiles, bool cacheCompressedSizes,
                     std::vector<std::string>& files, const std::string& cacheFolder);
    bool GenerateForFile(CSetupFileData* file, const std::string& diffFolder,
                         std::vector<std::string>& files);
    bool CheckMemory(CPatchVersion* version);
    // The compressed size of the file, from the cache by the MD5 of its
    // content when sizes are cached. digest: that MD5 when the caller has
    // just taken it; empty: read from the file.
    // regular: the caller knows path for a regular file it has just read
    // or made.
    uint32_t GetCompressedSize(const std::string& path, const std::string& digest = std::string(),
                               bool regular = false);
    // stop: when set during the measurement, it ends with 0; so does goOn
    // (asked on the calling thread about every MiB) when it says false.
    // With a pool of several threads, a large file's count is spread over
    // it (the same size).
    uint32_t MeasureCompressedSize(const std::string& path, const std::atomic<bool>* stop = nullptr,
                                   CWorkerPool* pool = nullptr, const std::function<bool()>& goOn = {});
    bool IsCacheEnabled() const { return m_cacheDiffFiles || m_cacheCompressedSizes; }
    void RemoveDuplicateUpdates(const std::vector<std::string>& names, CSetupFileData& file);

    // True after a run whose diff folder was made for this build only; its
    // files are then listed for deletion whatever the caching settings.
    bool WasTemporary() const { return m_temporary; }
    const std::string& DiffFolder() const { return m_diffFolder; }
    CDiffEngine& Engine() { return m_engine; }
    CDiffCache& Cache() { return m_cache; }
    // Wall seconds spent in the engine and its runs during the last
    // GenerateAll (diffs found in the cache cost nothing here).
    double EngineSeconds() const { return m_engineSeconds; }
    int EngineRuns() const { return m_engineRuns; }

protected:
    // The engine calls, a seam for tests.
    virtual int RunCreateDiff(const std::string& source, const std::string& target, const std::string& diff);
    virtual int RunCheckMemory(uint64_t size, double* needMiB, double* freeMiB);
    // An engine run on a worker thread, on that worker's engine.
    virtual int RunWorkerDiff(CDiffEngine& engine, const std::string& source, const std::string& target,
                              const std::string& diff);
    // Called on the calling thread about every 100 ms while it waits for a
    // worker.
    virtual void Idle() {}

private:
    // The next numbered name in folder that neither this stage nor anything
    // on the disk holds, made there as an empty file of the stage's own.
    // False with the name tried and the system's reason.
    bool NextFreeName(const std::string& folder, std::string& name, std::string& reason);
    bool IsUsed(const std::string& path) const;
    void StartWorkers(const std::string& folder);
    // Names the new diffs and copies in file order and hands the work
    // known ahead to the workers, when there are any.
    void Plan(CPatchVersion* version, const std::string& folder);
    // The next numbered name neither this stage nor the cache holds, taken
    // without a look at the disk.
    std::string ReserveName(const std::string& folder);
    // The name planned for the pair's diff (empty when none), no longer
    // planned.
    std::string TakePlannedName(const std::string& source, const std::string& target);
    // The planned name made here; else (none, or held) NextFreeName.
    bool MakeFreeName(const std::string& folder, const std::string& planned, std::string& name,
                      std::string& reason);
    // Whether the cached file is whole, as a worker found it or read here.
    bool IsWhole(const CDiffFile& entry, const std::string& path, uint64_t* size);
    bool WaitTick();
    void MarkUsed(const std::string& path);

    CDiffEngine m_engine;
    std::vector<std::string> m_usedNames;
    // The same names folded to upper case, for the lookups.
    std::unordered_set<std::string> m_usedKeys;
    // Where NextFreeName found its last name.
    std::string m_nextNameFolder;
    int m_nextNameNumber = 1;
    CPatchVersion* m_version = nullptr;
    CDiffCache m_cache;
    bool m_cacheDiffFiles = false;
    bool m_cacheCompressedSizes = false;
    bool m_temporary = false;
    bool m_unattended = false;
    const PreferencesData* m_prefs = nullptr;
    CProgressBarSink* m_progressBar = nullptr;
    std::string m_privateFolder;
    std::string m_diffFolder;
    unsigned m_threads = 1;
    std::unique_ptr<CDiffWorkers> m_workers;
    // Names given ahead: a diff's by its (source, target), a whole copy's
    // by its file.
    std::map<std::pair<std::string, std::string>, std::string> m_plannedDiffs;
    std::unordered_map<const CSetupFileData*, std::string> m_plannedCopies;
    // The plan hands its work to the workers after every so many files.
    static constexpr size_t kPlanFlushFiles = 2048;
    // Copies of at least this size stay with the stage (their progress).
    static constexpr uint64_t kWorkerCopyBytes = 4u << 20;
    double m_engineSeconds = 0;
    int m_engineRuns = 0;
    // What the workers told of the diff of the last RunCreateDiff.
    CDiffWorkers::Made m_made;
};

// Makes "<base>\<stem>_<n>" for the smallest n whose name is free, creating
// it exclusively (a name taken meanwhile steps on). Empty on failure.
std::string CreateUniqueDiffFolder(const std::string& base, const std::string& stem);
std::string EngineErrorText(int code);
// 1234567 -> "1,234,567".
std::string FormatCount(uint64_t n);
