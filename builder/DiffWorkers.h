#pragma once
// The diff stage's work ahead of it: engine runs and compressed-size
// measurements started on worker threads, the longest first (by the bytes
// each reads), while the stage takes the results one by one, in file
// order, as it reaches them. The stage decides
// everything itself, in its own order, on its own thread; what it asks for
// and no worker has made, it makes itself. The workers never call the
// front-end and never touch the diff cache.

#include "builder/WorkerPool.h"
#include "diff/DiffEngine.h"

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

struct DiffWorkerSettings {
    unsigned threads = 2;
    // Every worker's engine is set up as the stage's own, limits included:
    // the diffs are the same as the stage's engine would make.
    DiffCreateOptions options;
    DiffCreateWindowSizes windows;
    DiffMemoryLimits limits;
    uint32_t scanWorkers = 0;
    uint32_t indexWorkers = 0;
    // The bytes all engines that run at once may plan together.
    uint64_t memoryBudget = 0;
    // A host folder where the archive keeps its entries' streams (empty:
    // none): what the workers have no other work for, they spend
    // deflating there, at the archive's level, the files that will be
    // entries, so that the archive finds them made.
    std::string streamCache;
    int streamLevel = 9;
};

class CDiffWorkers {
public:
    // measure: the compressed size of a file (0: not measurable), stopping
    // early when the flag is set; it may hand parts of its work to the
    // workers' pool (it runs on one of its threads). engine: one engine run
    // (a seam for tests).
    using MeasureFn =
        std::function<uint32_t(const std::string& path, const std::atomic<bool>& stop, CWorkerPool& pool)>;
    using EngineFn =
        std::function<int(CDiffEngine& engine, const std::string& source, const std::string& target, const std::string& diff)>;
    // Answers false when the wait should end the work (the build was
    // cancelled); called about every 100 ms while the stage waits.
    using TickFn = std::function<bool()>;

    CDiffWorkers(const DiffWorkerSettings& settings, MeasureFn measure, EngineFn engine);
    // Stops the workers, waits for them and removes every file they made
    // that the stage did not take.
    ~CDiffWorkers();
    CDiffWorkers(const CDiffWorkers&) = delete;
    CDiffWorkers& operator=(const CDiffWorkers&) = delete;

    // Measures the file under the content key (nothing when the key is
    // already planned).
    void PlanMeasure(const std::string& path, const std::string& key);
    // Runs the engine from source to target into name, which a thread of
    // this object makes exclusively (never through a link), the planned
    // names one after another in the order planned; when it cannot, the run
    // ends with kNameHeld and nothing is written. Then measures the diff
    // under its content digest, as soon as it is written.
    void PlanDiff(const std::string& source, const std::string& target, const std::string& name);
    // Copies the file whole into name, made as PlanDiff's (kNameHeld when
    // it cannot be), with the source's permissions and times.
    void PlanCopy(const std::string& source, const std::string& name);
    // Reads a cached file to tell whether it is still whole
    // (IsCachedFileWhole); measure: then measures it under its digest, md5.
    void PlanCheck(const std::string& path, const std::string& md5, bool fullCopy, bool measure);
    // Deflates the file into the stream cache once nothing else waits (a
    // file the archive will hold whatever the stage decides); nothing when
    // a stream is kept under digest, the content's digest as last taken.
    void PlanKeep(const std::string& path, const std::string& digest);
    // Hands what was planned so far to the workers: work of at least
    // kLargeWork bytes first, the most bytes first (an engine run counts its
    // source and its target, a measurement its file), then the smaller work
    // in the order planned, in batches of up to kBatchItems, one task each;
    // what is planned later starts at once in its turn.
    void Start();
    // Hands what was planned so far to the workers as Start does, while
    // later work is still gathered for the next Flush or Start: a long plan
    // keeps them busy meanwhile.
    void Flush();
    static constexpr uint64_t kLargeWork = 1u << 20;
    static constexpr size_t kBatchItems = 64;

    // A planned name that could not be made: nothing was written.
    static constexpr int kNameHeld = -1;
    // What a worker learnt of the file it made.
    struct Made {
        std::string digest;  // empty: could not be taken
        uint64_t size = 0;
    };

    // The engine's code for source and target into name; nothing when no
    // worker was asked for that pair under that name (or it was taken
    // before). seconds: the engine time of the run; made: the diff's digest
    // and size.
    std::optional<int> TakeDiff(const std::string& source, const std::string& target, const std::string& name,
                                const TickFn& tick, double* seconds = nullptr, Made* made = nullptr);
    // The copy's code (0, kNameHeld, or 5 when it failed: nothing left),
    // nothing when none was planned into name.
    std::optional<int> TakeCopy(const std::string& name, const TickFn& tick, Made* made = nullptr);
    // Whether the cached file was found whole (and then its length in
    // size); nothing when not planned.
    std::optional<bool> TakeCheck(const std::string& path, const std::string& md5, const TickFn& tick,
                                  uint64_t* size = nullptr);
    // The measured size for the key; nothing when none was planned.
    std::optional<uint32_t> TakeSize(const std::string& key, const TickFn& tick);

    // Waits until the workers have done everything planned, the streams
    // too (the stage itself never waits for those).
    void Drain();
    // Every worker stops at its next check (engine runs abort).
    void Stop();
    // Streams queued and not yet made hold their file open; at most this
    // many wait at once.
    static constexpr size_t kMaxKeepsWaiting = 256;
    size_t KeepsWaiting() const { return m_keepsWaiting.load(); }
    // The largest sum of planned engine memory that ran at once.
    uint64_t PeakPlannedMemory() const { return m_peakPlanned.load(); }
    // The bytes an engine run is counted with against the budget.
    static uint64_t PlannedBytes(uint64_t sourceSize, uint64_t targetSize, uint64_t budget);

private:
    struct DiffJob;
    struct SizeJob;
    struct CopyJob;
    struct CheckJob;
    struct NameJob;
    // Under m_mutex.
    std::shared_ptr<NameJob> PlanNameLocked(const std::string& name);
    void RunNamer();
    // Makes name exclusively in its folder (dfd: that folder, opened for
    // the last name); st: the file made.
    static bool MakeName(const std::string& name, std::string& folder, std::string& host, int& dfd,
                         struct stat& st);
    // Names made and told of at once.
    static constexpr size_t kNamesAtOnce = 32;
    // Waits until the name is made (true) or could not be (false), or the
    // workers stop (false).
    bool WaitForName(NameJob& job);
    // The file an engine run left at the made name becomes the one the name
    // stands for.
    void NoteRunFile(NameJob& job);
    class StopProgress;
    void RunDiff(unsigned worker, DiffJob& job);
    void RunMeasure(SizeJob& job);
    void RunCopy(CopyJob& job);
    void RunCheck(CheckJob& job);
    // last: after all other work (the streams).
    void Queue(CWorkerPool::Task task, uint64_t bytes, bool last = false);
    void QueueLocked(CWorkerPool::Task task, uint64_t bytes, bool last);
    // Under m_mutex: every waiter looks again (a stop).
    void WakeAllLocked();
    // Queues the stream of the file open on fd (closed when done or dropped);
    // nothing is made when a stream is kept under digest.
    void QueueKeep(int fd, const std::string& digest);
    CDiffEngine& EngineFor(unsigned worker);
    void AcquireMemory(uint64_t bytes);
    void ReleaseMemory(uint64_t bytes);
    bool WaitFor(const std::function<bool()>& done, const TickFn& tick);

    DiffWorkerSettings m_settings;
    MeasureFn m_measure;
    EngineFn m_engine;
    std::atomic<bool> m_stop{false};
    // Before every member that may hold a queued stream's task.
    std::atomic<size_t> m_keepsWaiting{0};
    // One per engine: a progress object keeps the position of its run.
    std::vector<std::unique_ptr<StopProgress>> m_progress;

    std::mutex m_mutex;
    // Each waits for its own news, so that none wakes the others: the
    // stage for results, the namer for names to make, the workers for
    // their names and for memory.
    std::condition_variable m_changed;
    std::condition_variable m_namesPlanned;
    std::condition_variable m_namesMade;
    std::condition_variable m_memoryFreed;
    size_t m_memoryWaiters = 0;
    // Names the namer was told of.
    size_t m_namesAnnounced = 0;
    struct PairHash {
        size_t operator()(const std::pair<std::string, std::string>& p) const {
            const size_t a = std::hash<std::string>()(p.first);
            return a ^ (std::hash<std::string>()(p.second) + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2));
        }
    };
    std::unordered_map<std::pair<std::string, std::string>, std::shared_ptr<DiffJob>, PairHash> m_diffs;
    std::unordered_map<std::string, std::shared_ptr<SizeJob>> m_sizes;
    std::vector<std::shared_ptr<DiffJob>> m_allDiffs;
    std::unordered_map<std::string, std::shared_ptr<CopyJob>> m_copies;
    std::vector<std::shared_ptr<CopyJob>> m_allCopies;
    std::unordered_map<std::pair<std::string, std::string>, std::shared_ptr<CheckJob>, PairHash> m_checks;
    // The planned names in order; the namer makes them (joined first).
    std::vector<std::shared_ptr<NameJob>> m_names;
    std::thread m_namer;
    // Planned before Start, with the bytes each reads.
    struct PlannedTask {
        uint64_t bytes;
        bool last;
        CWorkerPool::Task task;
    };
    std::vector<PlannedTask> m_planned;
    bool m_started = false;
    bool m_closing = false;  // the destructor runs: nothing more is queued
    uint64_t m_memoryUsed = 0;
    // Raised under m_mutex by the workers, read by the stage at any time.
    std::atomic<uint64_t> m_peakPlanned{0};
    std::vector<std::unique_ptr<CDiffEngine>> m_engines;
    std::unique_ptr<CWorkerPool> m_pool;   // last: its threads end first
    // The same pool for the measurements: still there while its threads end
    // (m_pool is null by then).
    CWorkerPool* m_measurePool = nullptr;
};
