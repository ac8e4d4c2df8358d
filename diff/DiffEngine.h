#pragma once
// The in-process differencing engine. In create mode it writes a diff file
// of add and copy codes from a source and a target file (with multipass:
// further passes with doubled block sizes, keeping the smallest diff); in
// apply mode it rebuilds a target from a source and a diff. Operations
// return DiffResult codes and throw nothing.

#include "diff/AddDataRing.h"
#include "diff/DiffEngineTypes.h"
#include "diff/DiffFileWindow.h"
#include "diff/DiffFormat.h"
#include "diff/DiffOpList.h"
#include "diff/DiffProgress.h"
#include "diff/DiffWriteWindow.h"
#include "diff/RollingChecksum.h"
#include "diff/ScanMatch.h"
#include "diff/ScanSpeculation.h"

#include <cstdint>
#include <string>
#include <vector>

class CDiffEngineFile;

class CDiffEngine {
public:
    explicit CDiffEngine(bool create = true, const DiffMemoryLimits* limits = nullptr);
    CDiffEngine(const DiffMemoryLimits* limits, const DiffCreateOptions& options,
                const DiffCreateWindowSizes& windows);
    CDiffEngine(const DiffMemoryLimits* limits, const DiffApplyOptions& options,
                const DiffApplyWindowSizes& windows);
    virtual ~CDiffEngine();
    CDiffEngine(const CDiffEngine&) = delete;
    CDiffEngine& operator=(const CDiffEngine&) = delete;

    int CreateDiff(const std::string& source, const std::string& target, const std::string& diff);
    int ApplyDiff(const std::string& source, const std::string& output, const std::string& diff);
    // 0 optimal, 1 enough but compact or coarse index, 2 not enough
    // available memory, 3 no address space, 4 no index fits.
    int CheckMemory(uint64_t size, double* needMiB = nullptr, double* availMiB = nullptr);
    int SetMemoryLimits(const DiffMemoryLimits& limits);

    void SetProgress(CDiffProgress* progress) { m_progress = progress; }
    void ClearProgress() { m_progress = nullptr; }
    void SetMultipass(uint32_t on) { m_createOptions.multipass = on; }
    uint32_t GetMultipass() const { return m_createOptions.multipass; }
    void SetMultipassTimeLimit(uint32_t ms) { m_createOptions.multipassTimeLimit = ms; }
    uint32_t GetMultipassTimeLimit() const { return m_createOptions.multipassTimeLimit; }
    int SetMultipassPasses(uint32_t n);
    uint32_t GetMultipassPasses() const { return m_createOptions.passes; }
    void SetLowMemoryMode(uint32_t v);
    uint32_t GetLowMemoryMode() const { return m_createOptions.lowMemoryMode; }
    int SetMaxFileSize(uint32_t low, uint32_t high);
    int SetFixedBlockSize(uint32_t n);
    void SetBlockSizeMode(bool automatic, bool grow);
    // Threads that walk the target ahead of the scan, in chunks of chunk
    // positions (0: the scan walks it all itself); used where source and
    // target are held whole in memory and the target has at least
    // minPositions positions. The diff, the codes and the callbacks are
    // the same either way.
    void SetScanWorkers(uint32_t workers, uint32_t minPositions = 1u << 21, uint32_t chunk = 16384);
    uint32_t GetScanWorkers() const { return m_scanWorkers; }
    // Threads that enter the source blocks into the index beside the
    // calling thread, each into its own range of slots (0: the calling
    // thread alone); used from minBlocks blocks on.
    // With the source whole in memory, from 2^17 blocks (or minBlocks, if
    // smaller) on, one of them also clears the index and another reads a
    // whole target while the source loads. The index is the same either
    // way, slot for slot.
    void SetIndexWorkers(uint32_t workers, uint32_t minBlocks = 1u << 20);
    uint32_t GetIndexWorkers() const { return m_indexWorkers; }
    // Index build in parts: how many batches of checksums the ring holds
    // (at least 1; fewer make the parts compute more batches themselves).
    void SetIndexRing(uint32_t batches) { m_indexRing = batches ? batches : 1; }

    const DiffCreateOptions& GetCreateOptions() const { return m_createOptions; }
    void SetCreateOptions(const DiffCreateOptions& o) { m_createOptions = o; }
    const DiffApplyOptions& GetApplyOptions() const { return m_applyOptions; }
    void SetApplyOptions(const DiffApplyOptions& o) { m_applyOptions = o; }
    const DiffCreateWindowSizes& GetCreateWindowSizes() const { return m_createWindows; }
    void SetCreateWindowSizes(const DiffCreateWindowSizes& w) { m_createWindows = w; }
    const DiffApplyWindowSizes& GetApplyWindowSizes() const { return m_applyWindows; }
    void SetApplyWindowSizes(const DiffApplyWindowSizes& w) { m_applyWindows = w; }
    const DiffMemoryLimits& GetMemoryLimits() const { return m_limits; }
    const DiffCreateStats& GetCreateStats() const { return m_createStats; }
    const DiffApplyStats& GetApplyStats() const { return m_applyStats; }
    // 1 when the limits are below the smallest workable region, else 0.
    int CheckCreateLimits(const DiffMemoryLimits& limits);
    int CheckApplyLimits(const DiffMemoryLimits& limits);

    // Block size and index.
    uint32_t ChooseBlockSize(uint64_t size);
    uint32_t ChooseBlockSizeSinglePass(uint64_t size);
    void SetIndexCapacity();
    uint64_t SizeHashIndex(uint64_t size, uint32_t block);
    bool FitHashIndex();
    uint64_t HashIndexBytesFor(uint64_t size, uint32_t block) const;
    uint64_t HashIndexBytes() const { return m_slots * (m_fullEntries ? 8u : 4u); }
    bool LookupBlock(uint32_t checksum, uint32_t& offset) const;
    // Builds the index over source bytes in memory with the current layout
    // (own memory; for checking the index rules).
    bool IndexMemoryForTest(const uint8_t* data, uint32_t size, uint32_t block, bool fullEntries);
    // The index built by IndexMemoryForTest, as bytes.
    const std::vector<uint8_t>& TestIndexBytes() const { return m_testIndex; }

    // Memory planning.
    bool InitMemory(bool create);
    void MemoryBudget(uint64_t sourceSize);
    void PlanCreateBuffers(uint32_t sourceSize, uint32_t targetSize);
    void PlanApplyBuffers(uint32_t sourceSize, uint32_t diffSize, uint32_t targetSize);
    bool ReserveRegion();
    bool ReleaseRegion();
    uint64_t LargestFreeBlock(uintptr_t* base = nullptr) const;
    uint32_t GetPageSize() const;
    // The bytes of the pages a commitment of `size` bytes takes.
    uint64_t CommittedPages(uint64_t size) const;
    uint32_t DefaultCreateWindows() const;
    uint32_t DefaultApplyWindows() const;

    // State, for the statistics and for tests.
    uint32_t GetBlockSize() const { return m_blockSize; }
    void SetBlockSize(uint32_t b) { m_blockSize = b; }
    bool GetFullEntries() const { return m_fullEntries; }
    uint32_t GetIndexBits() const { return m_bits; }
    uint64_t GetIndexSlots() const { return m_slots; }
    uint32_t GetIndexBudget() const { return m_indexBudget; }
    uint32_t GetCapacityFull() const { return m_capFull; }
    uint32_t GetCapacityCompact() const { return m_capCompact; }
    uint64_t GetReservedSize() const { return m_region.reservedSize; }
    uint64_t GetCommittedSize() const { return m_region.committedSize; }
    uint64_t GetRequestedSize() const { return m_region.requested; }
    uint64_t GetMinimumSize() const { return m_region.minimum; }
    bool IsReserved() const { return m_region.reservedBase != nullptr; }
    uint64_t GetAvailablePhysical() const { return m_available; }
    uint64_t GetTotalPhysical() const { return m_total; }
    uint64_t GetFreeBudget() const { return m_freeBudget; }
    uint64_t GetReserveBudget() const { return m_reserveBudget; }
    struct PlannedWindows { uint32_t target, secondTarget, source, writer, ring; };
    PlannedWindows GetPlannedWindows() const {
        return {m_planTarget, m_planTarget2, m_planSource, m_planWriter, m_planRing};
    }
    // The largest committed size of the last operation.
    uint64_t GetPeakCommitted() const { return m_peakCommitted; }
    // Pass reuse: whether the last creation pass took the whole source or
    // target the pass before left in memory instead of reading it again.
    bool ReusedSource() const { return m_reusedSource; }
    bool ReusedTarget() const { return m_reusedTarget; }

    int CreateDiffPass(CDiffEngineFile& source, CDiffEngineFile& target, CDiffEngineFile& diff, uint32_t pass);
    bool LoadSourceInParts(CDiffEngineFile& file, uint32_t size);
    int DecodeDiff(CDiffEngineFile& source, CDiffEngineFile& output, CDiffEngineFile& diff);

    // Passes at once. With no progress object set, the further passes of a
    // small file run beside the first one, each in an engine of its own,
    // when their memory fits the limits; the diff, the result and the
    // statistics but the timings are those of passes one after another,
    // and GetPeakCommitted counts the passes that ran at once together.
    // Off: always one after another.
    void SetConcurrentPasses(bool on) { m_concurrentPasses = on; }
    bool GetConcurrentPasses() const { return m_concurrentPasses; }
    // Below this many bytes of source and target together the passes run
    // one after another all the same: a thread and an engine of its own
    // cost more than such a pass (default kConcurrentPassMinimum).
    void SetConcurrentPassMinimum(uint64_t bytes) { m_concurrentPassMinimum = bytes; }
    static constexpr uint64_t kConcurrentPassMinimum = 256u << 10;
    // The further passes the last creation started beside its first one.
    uint32_t GetPassesAtOnce() const { return m_passesAtOnce; }
    // A further pass one after another over a target below this many bytes
    // is made in memory and written out only when it is the better diff
    // (default kPassInMemoryBytes); for every engine of the program, set
    // before any runs.
    static void SetPassInMemoryBytes(uint64_t bytes);
    static uint64_t PassInMemoryBytes();
    static constexpr uint64_t kPassInMemoryBytes = 4u << 20;

private:
    struct FullSlot {
        uint32_t checksum;
        uint32_t offset;
    };
    struct MemoryRegion {
        uint8_t* reservedBase = nullptr;
        uint8_t* committedBase = nullptr;
        uint64_t minimum = 0;
        uint64_t requested = 0;
        uint64_t reservedSize = 0;
        uint64_t mappedSize = 0;
        uint64_t committedSize = 0;
        uint64_t retainedSize = 0;  // pages kept read-write between passes and small runs
    };

    void InitDefaults();
    // Milliseconds of a steady clock, and those since a tick (saturated).
    static uint64_t TickMs();
    static uint32_t Elapsed(uint64_t since);
    uint32_t ResolveByteLimit(const DiffMemoryLimits& limits) const;
    bool PrepareRegion(bool create);
    int CommitCreateMemory();
    int CommitApplyMemory();
    int CommitRegion(uint64_t need, bool exactly, int cpDecommit, int cpCommit);
    bool Decommit();
    void RetireCommitment();
    bool DropRetained();
    void EndRunMemory();
    void DetachWindows();
    uint64_t Layout(bool create, bool attach);

    bool Checkpoint(int id);
    bool Report(uint64_t position);

    // Index.
    void ClearIndex();
    void ClearSlots(uint64_t from, uint64_t to);
    void InsertBlock(uint32_t checksum, uint32_t offset);
    bool IndexBlocks(const uint8_t* data, uint32_t dataStart, uint32_t dataLength, uint64_t& entered);
    bool IndexBlocksOneThread(const uint8_t* data, uint32_t dataStart, uint32_t dataLength, uint64_t& entered);
    // 0: built; 1: aborted by a report; 2: no threads, nothing entered.
    int IndexBlocksInParts(const uint8_t* data, uint32_t dataStart, uint32_t dataLength, uint64_t& entered,
                           uint32_t parts);
    bool IndexSource(CDiffEngineFile& file, uint32_t size, bool cleared);
    uint32_t Slot(uint32_t c) const { return static_cast<uint32_t>((c * 0x9E370001u) >> m_shift); }
    // True when `pages` bytes from the start of the region are whole huge pages.
    bool OnHugePages(uint64_t pages) const;
    // The slot first: GCC drops a prefetch whose address calls a function.
    void PrefetchSlot(uint32_t c) const {
        const uint32_t h = Slot(c);
        if (m_fullEntries)
            __builtin_prefetch(&m_fullIndex[h], 1);
        else
            __builtin_prefetch(&m_compactIndex[h], 1);
    }
    template <bool Full>
    qv::diff::IndexReader<Full, FullSlot> Reader() const {
        const uint32_t probe = m_createOptions.probeLimit;
        return {m_fullIndex, m_compactIndex, m_shift, m_slots - 1, probe, probe < 7 ? probe : 7};
    }

    // Creation pass.
    int DiffEmptyTarget();
    int DiffAsSingleAdd();
    int ScanTarget();
    template <bool Full>
    int ScanTargetWith();
    int TryCandidate(uint32_t i, uint32_t o, bool& jumped);
    static bool MatchPays(uint32_t o, uint32_t w, uint32_t f);
    int QueueMatch(uint32_t i, uint32_t o, uint32_t w, uint32_t f, bool& jumped);
    // The scan along paths walked ahead by worker threads (CScanSpeculation),
    // with source and target whole in memory.
    template <bool Full>
    int ScanTargetAlongPaths();
    template <bool Full>
    void WalkPath(uint32_t first, uint32_t end, ScanPath& path) const;
    // The reports TryCandidate makes while it extends a hit at i, offset o,
    // by f bytes forward.
    bool ReportForward(uint32_t i, uint32_t o, uint32_t f);
    void QueueAdd(uint32_t start, uint32_t n);
    bool QueueCopy(uint32_t hit, uint32_t offset, uint32_t n, uint32_t start, uint32_t end);
    int FlushOp();
    int FlushAllOps();
    int WriteAddCode(DiffOp& op);
    int WriteCopyCode(const DiffOp& op);
    bool WriteHeader();
    bool WriteEndMarker();
    void ReleaseLiteral(DiffOp& op);
    void SwapTargetWindows();
    bool WholeSource() const { return m_planSource >= m_sourceSize; }
    bool WholeTarget() const { return m_planTarget2 == 0; }

    CDiffProgress* m_progress = nullptr;
    DiffCreateOptions m_createOptions;
    DiffApplyOptions m_applyOptions;
    DiffCreateWindowSizes m_createWindows;
    DiffApplyWindowSizes m_applyWindows;

    // Budgets and address space.
    uint64_t m_available = 0, m_total = 0, m_freeBudget = 0, m_reserveBudget = 0;
    uint32_t m_growthStep = 4096;
    uint32_t m_pageSize = 0;

    // Block size and index.
    uint32_t m_blockSize = 16;
    uint32_t m_bits = 0;
    uint64_t m_slots = 0;
    uint32_t m_shift = 32;
    bool m_fullEntries = true;
    FullSlot* m_fullIndex = nullptr;
    uint32_t* m_compactIndex = nullptr;
    uint32_t m_indexBudget = 0, m_capFull = 0, m_capCompact = 0;
    std::vector<uint8_t> m_testIndex;

    // Sizes and plan.
    uint32_t m_sourceSize = 0, m_targetSize = 0, m_diffSize = 0;
    uint32_t m_planTarget = 0, m_planTarget2 = 0, m_planSource = 0, m_planWriter = 0, m_planRing = 0;

    CRollingChecksum m_checksum;
    DiffOp m_lastWritten;
    DiffHeader m_header;
    MemoryRegion m_region;
    DiffMemoryLimits m_limits;
    DiffCreateStats m_createStats;
    DiffApplyStats m_applyStats;
    uint64_t m_peakCommitted = 0;

    // Windows: main target (the diff window when applying), second target,
    // source, writer, add-data ring.
    CDiffFileWindow m_target;
    CDiffFileWindow m_target2;
    CDiffFileWindow m_source;
    CDiffWriteWindow m_writer;
    CAddDataRing m_ring;
    bool m_create = true;

    // Pass state.
    CDiffOpList m_queue;
    uint32_t m_pendingAdd = 0;
    uint8_t* m_codeBuffer = nullptr;
    uint32_t m_codeBufferSize = 0;
    bool m_exchanged = false;
    CDiffEngineFile* m_sourceFile = nullptr;

    // Workers of the scan.
    uint32_t m_scanWorkers = 0, m_scanMinPositions = 1u << 21, m_scanChunk = 16384;
    // Walks list the hits with no equal byte too (they matter to reports).
    bool m_pathEmptyHits = false;
    // The queue's oldest operations written on a thread of their own, in
    // order (the scan along paths, with no progress to report); the add
    // data then comes straight from the target in memory.
    struct OpPipe;
    OpPipe* m_opPipe = nullptr;
    bool m_storeLiterals = true;
    int PipeOp(const DiffOp& op);
    // Threads of the index build.
    uint32_t m_indexWorkers = 0, m_indexMinBlocks = 1u << 20;
    // The index clear and the target read beside the source load pay from
    // here on (or from minBlocks, if smaller).
    static constexpr uint32_t kOverlapMinBlocks = 1u << 17;
    // Batches of checksums in the ring of the index build in parts.
    uint32_t m_indexRing = 16;

    // Reuse of loaded bytes between the passes of one run: a file's bytes
    // that a pass held whole in its committed memory, kept with the pages,
    // for the next pass to take where its plan puts the same window at the
    // same place.
    struct KeptBytes {
        const CDiffEngineFile* file = nullptr;
        uint64_t handleId = 0;
        uint64_t offset = 0;  // from the region's base
        uint32_t fileSize = 0;
        uint32_t valid = 0;   // bytes from the file's start
    };
    KeptBytes m_keptSource, m_keptTarget;
    bool m_reusedSource = false, m_reusedTarget = false;
    void KeepLoaded();
    bool TakeKept(KeptBytes& kept, CDiffFileWindow& window, const KeptBytes& other);
    void ForgetKept() { m_keptSource = m_keptTarget = KeptBytes{}; }

    // Passes at once (DiffEngineConcurrentPasses.cpp).
    struct PassSettings;
    struct ConcurrentPasses;
    // An engine for one further pass, with the settings and the region
    // size of the engine that runs the first one.
    explicit CDiffEngine(const PassSettings& settings);
    // The figures of the pass that just ran in this engine.
    DiffPassStats PassStats(int rc, uint64_t diffSize, uint32_t ms) const;
    // The bytes CommitCreateMemory would commit for the current plan.
    uint64_t PlannedCreateBytes();
    // Plans the passes and starts the further ones beside the first; false
    // when they would not fit or do not pay (nothing started).
    bool StartConcurrentPasses(ConcurrentPasses& run, CDiffEngineFile& src, CDiffEngineFile& tgt,
                               CDiffEngineFile& out, const std::string& source, const std::string& target,
                               const std::string& diff);
    static void RunConcurrentPass(const PassSettings& settings, ConcurrentPasses& run, uint32_t pass);
    // Takes the result of further pass `pass` when it stands for the pass
    // the sequential rules run now: its temporary file, result, size, time
    // and statistics; the engine's state becomes that pass's. False: run it
    // here (every later concurrent pass is then discarded).
    bool TakeConcurrentPass(ConcurrentPasses& run, uint32_t pass, std::string& tempName, int& rc, uint64_t& size,
                            uint32_t& ms, DiffPassStats& stats);
    // Waits for every concurrent pass still running and removes the
    // temporary files nobody took; the honest peak of the run is noted.
    void EndConcurrentPasses(ConcurrentPasses& run);
    bool m_concurrentPasses = true;
    uint64_t m_concurrentPassMinimum = kConcurrentPassMinimum;
    uint32_t m_passesAtOnce = 0;
    // All further passes at once together commit no more than this.
    static constexpr uint64_t kConcurrentPassBytes = 32ull << 20;
};
