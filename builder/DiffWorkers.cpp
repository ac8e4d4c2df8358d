#include "builder/DiffWorkers.h"

#include "builder/DeflateStreamCache.h"
#include "builder/ParallelDeflate.h"
#include "builder/WorkerPool.h"
#include "core/Md5Hasher.h"
#include "diff/DiffCache.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <new>

namespace qp = qv::platform;

namespace {
constexpr int kEngineAborted = 1;
constexpr int kEngineNoMemory = 203;
constexpr int kCopyFailed = 5;


// The source's bytes into out, then its permissions and times; the digest
// and size of what was written in made. False when stopped or failing.
bool CopyInto(const std::string& source, int out, const std::atomic<bool>& stop, CDiffWorkers::Made& made) {
    struct stat st;
    const int in = qp::OpenRegularFileForReading(source, nullptr, st);
    if (in < 0)
        return false;
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{in};
    CMd5Hasher md5;
    std::vector<char> block(64 * 1024);
    uint64_t total = 0;
    for (;;) {
        if (stop.load(std::memory_order_relaxed))
            return false;
        const ssize_t n = qp::ReadFull(in, block.data(), block.size());
        if (n < 0 || !qp::WriteAll(out, block.data(), static_cast<size_t>(n)))
            return false;
        md5.Update(block.data(), static_cast<size_t>(n));
        total += static_cast<uint64_t>(n);
        if (static_cast<size_t>(n) < block.size())
            break;
    }
    // As a copy of the file engine has them; failures here do not count.
    qp::CopyPermissions(in, out);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out, times);
    made.digest = md5.GetDigestHex();
    made.size = total;
    return true;
}
} // namespace

struct CDiffWorkers::SizeJob {
    std::string path;
    bool done = false;
    uint32_t size = 0;
};

struct CDiffWorkers::DiffJob {
    std::string source, target, name;
    uint64_t sourceSize = 0, targetSize = 0;  // when planned
    bool done = false;
    bool taken = false;
    int code = 0;
    double seconds = 0;
    Made result;
    std::shared_ptr<NameJob> named;  // the making of name
};

// A planned name, made on the disk by the namer in the order planned.
struct CDiffWorkers::NameJob {
    std::string name;
    bool done = false;
    bool made = false;  // the namer made it (dev, ino)
    dev_t dev = 0;
    ino_t ino = 0;
};

struct CDiffWorkers::CopyJob {
    std::string source, name;
    std::shared_ptr<NameJob> named;
    bool made = false;
    bool done = false;
    bool taken = false;
    int code = 0;
    Made result;
};

struct CDiffWorkers::CheckJob {
    std::string path, md5;
    bool fullCopy = false;
    bool done = false;
    bool whole = false;
    uint64_t length = 0;
    // Its measurement under md5, made once the file is found whole.
    std::shared_ptr<SizeJob> size;
};

// The workers' engines report to this alone: it answers the stop flag.
class CDiffWorkers::StopProgress : public CDiffProgress {
public:
    explicit StopProgress(const std::atomic<bool>& stop) : m_stop(stop) {}
    bool OnProgress() override { return !m_stop.load(std::memory_order_relaxed); }
    bool OnCheckpoint(int) override { return !m_stop.load(std::memory_order_relaxed); }

private:
    const std::atomic<bool>& m_stop;
};

uint64_t CDiffWorkers::PlannedBytes(uint64_t sourceSize, uint64_t targetSize, uint64_t budget) {
    // Both files whole, an index of about a quarter of the source and the
    // write buffers: more than the engine commits for any file it holds in
    // memory. A run that needs most of the budget has it all, so it runs
    // alone.
    uint64_t need = sourceSize + targetSize + sourceSize / 4 + (16u << 20);
    if (budget == 0)
        return need;
    if (need >= budget / 2)
        return budget;
    return need;
}

CDiffWorkers::CDiffWorkers(const DiffWorkerSettings& settings, MeasureFn measure, EngineFn engine)
    : m_settings(settings), m_measure(std::move(measure)), m_engine(std::move(engine)) {
    m_engines.resize(std::max(1u, settings.threads));
    m_progress.resize(m_engines.size());
    m_pool = std::make_unique<CWorkerPool>(std::max(1u, settings.threads));
    m_measurePool = m_pool.get();
}

CDiffWorkers::~CDiffWorkers() {
    Stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    if (m_namer.joinable())
        m_namer.join();
    m_pool.reset();
    // Only what this object made itself, and the stage did not take: a
    // planned name only while it is still the file made for it.
    auto removeNamed = [](const NameJob& n) {
        std::string host;
        struct stat st;
        if (n.made && qp::WinToHostPath(n.name, host) && lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_dev == n.dev && st.st_ino == n.ino)
            qp::RemoveFile(n.name);
    };
    for (auto& job : m_allDiffs)
        if (!job->taken)
            removeNamed(*job->named);
    for (auto& job : m_allCopies)
        if (!job->taken && job->named)
            removeNamed(*job->named);
}

std::shared_ptr<CDiffWorkers::NameJob> CDiffWorkers::PlanNameLocked(const std::string& name) {
    auto job = std::make_shared<NameJob>();
    job->name = name;
    m_names.push_back(job);
    if (!m_namer.joinable())
        m_namer = std::thread([this] { RunNamer(); });
    // No worker waits for a name whose work is still only planned: the
    // namer is told of those when they are handed out, or a batch at a time.
    if (m_started || m_names.size() - m_namesAnnounced >= kNamesAtOnce) {
        m_namesAnnounced = m_names.size();
        m_namesPlanned.notify_one();
    }
    return job;
}

void CDiffWorkers::RunNamer() {
    // One after another, in the order planned: a folder takes one new
    // name at a time whoever asks, and the workers need them in that order.
    std::string folder, host;
    int dfd = -1;
    size_t next = 0;
    struct Result {
        bool made = false;
        struct stat st {};
    };
    std::vector<std::shared_ptr<NameJob>> batch;
    std::vector<Result> results;
    for (;;) {
        // A batch of names at a time, and their news to the workers at once.
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_namesPlanned.wait(lock, [&] {
                return m_stop.load() || m_closing || next < m_namesAnnounced ||
                       (m_started && next < m_names.size());
            });
            if (m_stop || next >= m_names.size())
                break;
            const size_t end = std::min(m_names.size(), next + kNamesAtOnce);
            batch.assign(m_names.begin() + static_cast<std::ptrdiff_t>(next),
                         m_names.begin() + static_cast<std::ptrdiff_t>(end));
            next = end;
        }
        results.assign(batch.size(), Result());
        for (size_t i = 0; i < batch.size() && !m_stop; ++i)
            results[i].made = MakeName(batch[i]->name, folder, host, dfd, results[i].st);
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = 0; i < batch.size(); ++i) {
            NameJob& job = *batch[i];
            job.made = results[i].made;
            job.dev = results[i].st.st_dev;
            job.ino = results[i].st.st_ino;
            job.done = true;
        }
        m_namesMade.notify_all();
    }
    if (dfd >= 0)
        close(dfd);
}

bool CDiffWorkers::MakeName(const std::string& name, std::string& folder, std::string& host, int& dfd,
                            struct stat& st) {
    const size_t slash = name.rfind('\\');
    if (slash == std::string::npos)
        return false;
    const std::string in = name.substr(0, slash);
    if (in != folder) {
        if (dfd >= 0)
            close(dfd);
        folder = in;
        dfd = qp::WinToHostPath(folder.empty() ? std::string("\\") : folder, host)
                  ? open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)
                  : -1;
    }
    const std::string base = name.substr(slash + 1);
    const int fd = dfd < 0 ? -1 : openat(dfd, base.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool made = fstat(fd, &st) == 0;
    close(fd);
    if (!made)
        unlinkat(dfd, base.c_str(), 0);
    return made;
}

void CDiffWorkers::NoteRunFile(NameJob& job) {
    std::string host;
    struct stat st;
    if (!qp::WinToHostPath(job.name, host) || lstat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    job.dev = st.st_dev;
    job.ino = st.st_ino;
}

bool CDiffWorkers::WaitForName(NameJob& job) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_namesMade.wait(lock, [&] { return m_stop.load() || job.done; });
    return job.done && job.made;
}

void CDiffWorkers::Drain() {
    Start();
    m_pool->Wait();
}

void CDiffWorkers::Stop() {
    m_stop = true;
    std::lock_guard<std::mutex> lock(m_mutex);
    WakeAllLocked();
}

void CDiffWorkers::WakeAllLocked() {
    m_changed.notify_all();
    m_namesPlanned.notify_all();
    m_namesMade.notify_all();
    m_memoryFreed.notify_all();
}

CDiffEngine& CDiffWorkers::EngineFor(unsigned worker) {
    auto& slot = m_engines[worker];
    if (!slot) {
        slot = std::make_unique<CDiffEngine>(true, nullptr);
        slot->SetMemoryLimits(m_settings.limits);
        slot->SetCreateOptions(m_settings.options);
        slot->SetCreateWindowSizes(m_settings.windows);
        slot->SetScanWorkers(m_settings.scanWorkers);
        slot->SetIndexWorkers(m_settings.indexWorkers);
        m_progress[worker] = std::make_unique<StopProgress>(m_stop);
        slot->SetProgress(m_progress[worker].get());
    }
    return *slot;
}

void CDiffWorkers::AcquireMemory(uint64_t bytes) {
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_memoryWaiters;
    m_memoryFreed.wait(lock, [&] {
        return m_stop.load() || m_memoryUsed == 0 || m_memoryUsed + bytes <= m_settings.memoryBudget;
    });
    --m_memoryWaiters;
    m_memoryUsed += bytes;
    m_peakPlanned = std::max(m_peakPlanned.load(), m_memoryUsed);
}

void CDiffWorkers::ReleaseMemory(uint64_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_memoryUsed -= bytes;
    if (m_memoryWaiters)
        m_memoryFreed.notify_all();
}

void CDiffWorkers::PlanMeasure(const std::string& path, const std::string& key) {
    if (key.empty())
        return;
    uint64_t bytes = 0;
    qp::GetFileSize64(path, bytes);
    auto job = std::make_shared<SizeJob>();
    job->path = path;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_sizes.emplace(key, job).second)
        return;
    QueueLocked([this, job](unsigned) { RunMeasure(*job); }, bytes, false);
}

void CDiffWorkers::Queue(CWorkerPool::Task task, uint64_t bytes, bool last) {
    // Under the lock: a worker queueing a stream while the workers are
    // being ended leaves it.
    std::lock_guard<std::mutex> lock(m_mutex);
    QueueLocked(std::move(task), bytes, last);
}

void CDiffWorkers::QueueLocked(CWorkerPool::Task task, uint64_t bytes, bool last) {
    if (m_closing)
        return;
    if (!m_started) {
        m_planned.push_back({bytes, last, std::move(task)});
        return;
    }
    m_pool->Submit(std::move(task), last ? 0 : bytes + 1);
}

void CDiffWorkers::QueueKeep(int fd, const std::string& digest) {
    if (fd < 0)
        return;
    // Each waiting stream holds its file open: past the bound the file is
    // left to the archive, which deflates what it does not find kept (a
    // product of thousands of changed files ran out of descriptors).
    if (m_settings.streamCache.empty() || m_keepsWaiting.fetch_add(1) >= kMaxKeepsWaiting) {
        if (!m_settings.streamCache.empty())
            m_keepsWaiting.fetch_sub(1);
        close(fd);
        return;
    }
    int* held = nullptr;
    try {
        held = new int(fd);
    } catch (...) {
        m_keepsWaiting.fetch_sub(1);
        close(fd);
        return;
    }
    // From here on the file is closed by its holder's end, whatever throws;
    // a stream that cannot be queued is left to the archive.
    try {
        std::shared_ptr<int> file(held, [this](int* p) {
            close(*p);
            delete p;
            m_keepsWaiting.fetch_sub(1);
        });
        // Last of all: the stage waits for everything else.
        Queue(
            [this, file, digest](unsigned) {
                if (m_stop)
                    return;
                // A stream not made here is made by the archive.
                try {
                    CDeflateStreamCache cache(m_settings.streamCache, m_settings.streamLevel, kDeflateChunk);
                    if (!digest.empty() && cache.Has(digest))
                        return;
                    cache.Make(*file, &m_stop);
                } catch (...) {
                }
            },
            0, true);
    } catch (...) {
    }
}

void CDiffWorkers::PlanKeep(const std::string& path, const std::string& digest) {
    // Whether the stream is kept already is the worker's look.
    if (!m_settings.streamCache.empty())
        QueueKeep(qp::OpenFd(path, O_RDONLY | O_CLOEXEC), digest);
}

void CDiffWorkers::Start() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_started = true;
    }
    Flush();
}

void CDiffWorkers::Flush() {
    std::vector<PlannedTask> planned;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        planned.swap(m_planned);
        // The work handed out waits for its names.
        if (m_namesAnnounced < m_names.size()) {
            m_namesAnnounced = m_names.size();
            m_namesPlanned.notify_one();
        }
    }
    // The pool orders what waits in it; a worker may take the first one
    // before the second is queued, so the first one is the largest.
    std::vector<PlannedTask*> large, small, last;
    for (auto& p : planned)
        (p.last ? last : p.bytes >= kLargeWork ? large : small).push_back(&p);
    std::stable_sort(large.begin(), large.end(), [](const auto* a, const auto* b) { return a->bytes > b->bytes; });
    for (auto* p : large)
        m_pool->Submit(std::move(p->task), p->bytes + 1);
    // The small work in the order the stage takes it: one task, one wake,
    // for each batch.
    auto submitBatches = [this](std::vector<PlannedTask*>& list, uint64_t priority) {
        // At least four batches for each worker, so that few tasks still
        // spread over all of them.
        const size_t spread = static_cast<size_t>(m_pool->Size()) * 4;
        const size_t items = std::clamp<size_t>((list.size() + spread - 1) / spread, 1, kBatchItems);
        for (size_t i = 0; i < list.size(); i += items) {
            auto batch = std::make_shared<std::vector<CWorkerPool::Task>>();
            for (size_t j = i; j < std::min(list.size(), i + items); ++j)
                batch->push_back(std::move(list[j]->task));
            m_pool->Submit(
                [batch](unsigned worker) {
                    // Every task runs, whatever one of them throws: the
                    // stage waits for each.
                    std::exception_ptr failure;
                    for (auto& task : *batch) {
                        try {
                            task(worker);
                        } catch (...) {
                            if (!failure)
                                failure = std::current_exception();
                        }
                        task = nullptr;
                    }
                    if (failure)
                        std::rethrow_exception(failure);
                },
                priority);
        }
    };
    submitBatches(small, 1);
    submitBatches(last, 0);
}

void CDiffWorkers::PlanDiff(const std::string& source, const std::string& target, const std::string& name) {
    auto job = std::make_shared<DiffJob>();
    job->source = source;
    job->target = target;
    job->name = name;
    qp::GetFileSize64(source, job->sourceSize);
    qp::GetFileSize64(target, job->targetSize);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_diffs.emplace(std::make_pair(source, target), job).second)
        return;
    m_allDiffs.push_back(job);
    job->named = PlanNameLocked(name);
    QueueLocked([this, job](unsigned worker) { RunDiff(worker, *job); }, job->sourceSize + job->targetSize, false);
}

void CDiffWorkers::PlanCopy(const std::string& source, const std::string& name) {
    auto job = std::make_shared<CopyJob>();
    job->source = source;
    job->name = name;
    uint64_t bytes = 0;
    qp::GetFileSize64(source, bytes);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_copies.emplace(name, job).second)
        return;
    m_allCopies.push_back(job);
    job->named = PlanNameLocked(name);
    QueueLocked([this, job](unsigned) { RunCopy(*job); }, bytes, false);
}

void CDiffWorkers::PlanCheck(const std::string& path, const std::string& md5, bool fullCopy, bool measure) {
    auto job = std::make_shared<CheckJob>();
    job->path = path;
    job->md5 = md5;
    job->fullCopy = fullCopy;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_checks.count({path, md5}))
        return;
    if (measure && !md5.empty() && !m_sizes.count(md5)) {
        job->size = std::make_shared<SizeJob>();
        job->size->path = path;
        m_sizes[md5] = job->size;
    }
    m_checks[{path, md5}] = job;
    // Its size is not known without a look at the file: small work.
    QueueLocked([this, job](unsigned) { RunCheck(*job); }, 0, false);
}

void CDiffWorkers::RunCopy(CopyJob& job) {
    int code = kCopyFailed;
    bool made = false;
    Made result;
    try {
        if (!m_stop && !WaitForName(*job.named)) {
            code = kNameHeld;
        } else if (!m_stop) {
            // The empty file the namer made, never reached through a link.
            const int out = qp::OpenFd(job.name, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
            struct stat st;
            if (out < 0 || fstat(out, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) {
                if (out >= 0)
                    close(out);
                code = kCopyFailed;
            } else {
                made = true;
                const bool copied = CopyInto(job.source, out, m_stop, result);
                code = close(out) == 0 && copied ? 0 : kCopyFailed;
            }
        }
    } catch (...) {
        code = kCopyFailed;
    }
    // A copy cut short is no copy: it goes, as this object made it.
    if (made && code != 0)
        qp::RemoveFile(job.name);
    std::lock_guard<std::mutex> lock(m_mutex);
    job.code = code;
    job.made = made;
    job.result = std::move(result);
    job.done = true;
    m_changed.notify_all();
}

void CDiffWorkers::RunCheck(CheckJob& job) {
    bool whole = false;
    uint64_t length = 0;
    try {
        whole = !m_stop && IsCachedFileWhole(job.path, job.md5, job.fullCopy, &length);
    } catch (...) {
        whole = false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        job.whole = whole;
        job.length = length;
        job.done = true;
        if (job.size && !whole) {
            // Nothing to measure: the stage drops the entry.
            job.size->done = true;
            job.size->size = 0;
        }
        m_changed.notify_all();
    }
    if (job.size && whole)
        RunMeasure(*job.size);
}

void CDiffWorkers::RunMeasure(SizeJob& job) {
    uint32_t size = 0;
    if (!m_stop) {
        try {
            size = m_measure(job.path, m_stop, *m_measurePool);
        } catch (...) {
            size = 0;
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    job.size = size;
    job.done = true;
    m_changed.notify_all();
}

void CDiffWorkers::RunDiff(unsigned worker, DiffJob& job) {
    int code = kEngineAborted;
    double seconds = 0;
    std::string digest;
    uint64_t diffSize = 0;
    int keep = -1;
    const bool held = !m_stop && !WaitForName(*job.named);
    if (held)
        code = kNameHeld;
    // Whatever throws here ends this run with a code, never the worker
    // thread: the stage waits for the job's end.
    try {
        // The engine names a file of its own beside the diff before it
        // exists; a listing of the diff folder kept for the worker's life
        // answers such names, where each would list the folder again (see
        // the stage's own).
        thread_local qp::ScopedHostPathCache hostPaths;
        if (!m_stop && !held) {
            const uint64_t planned = PlannedBytes(job.sourceSize, job.targetSize, m_settings.memoryBudget);
            AcquireMemory(planned);
            try {
                if (!m_stop) {
                    const auto started = std::chrono::steady_clock::now();
                    code = m_engine(EngineFor(worker), job.source, job.target, job.name);
                    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
                }
            } catch (...) {
                code = kEngineNoMemory;
            }
            ReleaseMemory(planned);
            // A later pass's better diff replaces the file at the name (a
            // rename): what stands there now is this run's, and goes as
            // such when the stage does not take it.
            NoteRunFile(*job.named);
        }
    } catch (...) {
        code = kEngineNoMemory;
    }
    if (code == 0 && !m_stop) {
        // The digest and the stream are work ahead: without them (no
        // memory for the hashing) the stage measures the diff itself and
        // the archive deflates it.
        try {
            digest = CMd5Hasher().HashFile(job.name);
            if (!qp::GetFileSize64(job.name, diffSize))
                digest.clear();
            // The diff is likely an entry of the archive.
            if (!m_settings.streamCache.empty())
                keep = qp::OpenFd(job.name, O_RDONLY | O_CLOEXEC);
        } catch (...) {
            digest.clear();
        }
    }
    std::shared_ptr<SizeJob> size;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The diff's compressed size, under the digest the stage will look
        // it up by.
        try {
            if (!digest.empty() && !m_sizes.count(digest)) {
                size = std::make_shared<SizeJob>();
                size->path = job.name;
                m_sizes[digest] = size;
            }
        } catch (...) {
            // Nothing was entered: the stage measures the diff itself.
            size.reset();
        }
        job.code = code;
        job.seconds = seconds;
        job.result.digest = digest;
        job.result.size = diffSize;
        job.done = true;
        m_changed.notify_all();
    }
    if (size)
        RunMeasure(*size);
    QueueKeep(keep, std::string());
}

bool CDiffWorkers::WaitFor(const std::function<bool()>& done, const TickFn& tick) {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!done()) {
        m_changed.wait_for(lock, std::chrono::milliseconds(100));
        if (done())
            break;
        if (tick) {
            lock.unlock();
            bool go_on = tick();
            lock.lock();
            if (!go_on && !m_stop) {
                m_stop = true;
                WakeAllLocked();
            }
        }
    }
    return true;
}

std::optional<int> CDiffWorkers::TakeDiff(const std::string& source, const std::string& target,
                                          const std::string& name, const TickFn& tick, double* seconds,
                                          Made* made) {
    if (!m_started)
        Start();
    std::shared_ptr<DiffJob> job;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_diffs.find({source, target});
        if (it == m_diffs.end() || it->second->name != name)
            return std::nullopt;
        job = it->second;
        m_diffs.erase(it);
    }
    WaitFor([&] { return job->done; }, tick);
    if (seconds)
        *seconds = job->seconds;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        job->taken = true;
    }
    if (made && job->code == 0)
        *made = job->result;
    return job->code;
}

std::optional<uint32_t> CDiffWorkers::TakeSize(const std::string& key, const TickFn& tick) {
    if (!m_started)
        Start();
    std::shared_ptr<SizeJob> job;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_sizes.find(key);
        if (it == m_sizes.end())
            return std::nullopt;
        job = it->second;
    }
    WaitFor([&] { return job->done; }, tick);
    return job->size;
}

std::optional<int> CDiffWorkers::TakeCopy(const std::string& name, const TickFn& tick, Made* made) {
    if (!m_started)
        Start();
    std::shared_ptr<CopyJob> job;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_copies.find(name);
        if (it == m_copies.end())
            return std::nullopt;
        job = it->second;
        m_copies.erase(it);
    }
    WaitFor([&] { return job->done; }, tick);
    std::lock_guard<std::mutex> lock(m_mutex);
    job->taken = true;
    if (made)
        *made = job->result;
    return job->code;
}

std::optional<bool> CDiffWorkers::TakeCheck(const std::string& path, const std::string& md5, const TickFn& tick,
                                            uint64_t* size) {
    if (!m_started)
        Start();
    std::shared_ptr<CheckJob> job;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_checks.find({path, md5});
        if (it == m_checks.end())
            return std::nullopt;
        job = it->second;
        m_checks.erase(it);
    }
    WaitFor([&] { return job->done; }, tick);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (size && job->whole)
        *size = job->length;
    return job->whole;
}
