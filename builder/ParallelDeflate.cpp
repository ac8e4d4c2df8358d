#include "builder/ParallelDeflate.h"

#include "builder/DeflateSizeModel.h"
#include "builder/DeflateStreamCache.h"
#include "builder/WorkerPool.h"
#include "platform/HostFile.h"
#include "platform/WinPath.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace qp = qv::platform;

namespace {

// The compressor of the calling thread at one level, made once per thread
// and reset for each stream: a reset stream writes what a new one writes,
// without allocating and clearing its state again.
class CKeptDeflater {
public:
    ~CKeptDeflater() { Drop(); }
    z_stream* Take(int level) {
        if (m_level == level && deflateReset(&m_zs) == Z_OK)
            return &m_zs;
        Drop();
        m_zs = z_stream{};
        // The memory level libzip compresses with when it deflates an entry itself.
        if (deflateInit2(&m_zs, level, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK)
            return nullptr;
        m_level = level;
        return &m_zs;
    }
    // After a failure the state is not trusted again.
    void Drop() {
        if (m_level >= 0)
            deflateEnd(&m_zs);
        m_level = -1;
    }

private:
    z_stream m_zs{};
    int m_level = -1;
};

// One a level: a worker measures at one level and deflates entries at another.
CKeptDeflater& ThreadDeflater(int level) {
    thread_local CKeptDeflater kept[11];
    return kept[std::clamp(level, -1, 9) + 1];
}

// A buffer of the calling thread of at least size bytes, kept for its next
// use and never cleared.
uint8_t* ThreadBuffer(int slot, size_t size) {
    struct Buffer {
        std::unique_ptr<uint8_t[]> data;
        size_t size = 0;
    };
    thread_local Buffer buffers[2];
    Buffer& b = buffers[slot];
    if (b.size < size) {
        b.data.reset(new uint8_t[size]);
        b.size = size;
    }
    return b.data.get();
}

} // namespace

bool DeflateChunk(const uint8_t* dict, size_t dictLength, const uint8_t* data, size_t length, bool last,
                  int level, std::vector<uint8_t>& out) {
    CKeptDeflater& kept = ThreadDeflater(level);
    z_stream* zs = kept.Take(level);
    if (!zs)
        return false;
    bool ok = true;
    if (dictLength > 0)
        ok = deflateSetDictionary(zs, dict, static_cast<uInt>(dictLength)) == Z_OK;
    const size_t start = out.size();
    out.resize(start + deflateBound(zs, static_cast<uLong>(length)) + 16);
    zs->next_in = const_cast<Bytef*>(data);
    zs->avail_in = static_cast<uInt>(length);
    zs->next_out = out.data() + start;
    zs->avail_out = static_cast<uInt>(out.size() - start);
    if (ok) {
        // A sync flush ends on a byte boundary with an empty stored block;
        // the next chunk's blocks follow it directly.
        int rc = deflate(zs, last ? Z_FINISH : Z_SYNC_FLUSH);
        ok = last ? rc == Z_STREAM_END : (rc == Z_OK && zs->avail_in == 0);
    }
    out.resize(ok ? out.size() - zs->avail_out : start);
    if (!ok)
        kept.Drop();
    return ok;
}

namespace {

// The model's count of the file open on fd, mapped whole; nothing when it
// cannot be mapped or the model fails (zlib counts it then).
std::optional<bool> ModelLength(int fd, uint64_t size, const std::atomic<bool>* stop, CWorkerPool& pool,
                                uint64_t& length) {
    void* view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (view == MAP_FAILED)
        return std::nullopt;
    madvise(view, size, MADV_SEQUENTIAL);
    DeflateSizeOptions options;
    options.pool = &pool;
    options.threads = pool.Size();
    options.stop = stop;
    const bool ok = ExactDeflatedLength(static_cast<const uint8_t*>(view), size, options, length);
    munmap(view, size);
    // A failure other than the stop (no memory for a chunk) leaves it to zlib.
    if (!ok && !(stop && stop->load()))
        return std::nullopt;
    return ok;
}

} // namespace

bool DeflatedLength(const std::string& hostPath, int level, const std::atomic<bool>* stop, uint64_t& length,
                    CWorkerPool* pool, const std::function<bool()>& goOn) {
    length = 0;
    int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // The model's positions are 32-bit.
    if (pool && pool->Size() > 1 && level == 5 && regular && uint64_t(st.st_size) >= kDeflateModelMinimum &&
        uint64_t(st.st_size) < (uint64_t(1) << 32) - (1u << 20)) {
        std::optional<bool> ok = ModelLength(fd, uint64_t(st.st_size), stop, *pool, length);
        if (ok) {
            close(fd);
            return *ok;
        }
    }
    CKeptDeflater& kept = ThreadDeflater(level);
    z_stream* zs = kept.Take(level);
    if (!zs) {
        close(fd);
        return false;
    }
    // Read buffer the size of the file (one more byte sees its end), up to
    // 1 MiB; the stream is only counted, through a small buffer.
    size_t inSize = 1u << 20;
    if (regular)
        inSize = static_cast<size_t>(std::min<uint64_t>(uint64_t(st.st_size) + 1, inSize));
    constexpr size_t kOutSize = 64u << 10;
    uint8_t* in = ThreadBuffer(0, inSize);
    uint8_t* out = ThreadBuffer(1, kOutSize);
    bool ok = true, done = false;
    while (ok && !done) {
        if (stop && stop->load()) {
            ok = false;
            break;
        }
        ssize_t n = read(fd, in, inSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        const int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        zs->next_in = in;
        zs->avail_in = static_cast<uInt>(n);
        do {
            zs->next_out = out;
            zs->avail_out = static_cast<uInt>(kOutSize);
            int rc = deflate(zs, flush);
            if (rc == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            length += kOutSize - zs->avail_out;
            if (rc == Z_STREAM_END)
                done = true;
        } while (zs->avail_out == 0 || (flush == Z_FINISH && !done));
        // A full buffer: more of the file may follow.
        if (ok && !done && goOn && static_cast<size_t>(n) == inSize && !goOn()) {
            ok = false;
            break;
        }
    }
    if (!done)
        kept.Drop();
    close(fd);
    return ok && done;
}

std::vector<uint8_t> DeflateInChunks(const std::string& data, int level, size_t chunk) {
    std::vector<uint8_t> out;
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    size_t off = 0;
    do {
        size_t len = std::min(chunk, data.size() - off);
        size_t dict = std::min(off, kDeflateWindow);
        if (!DeflateChunk(p + off - dict, dict, p + off, len, off + len >= data.size(), level, out))
            return {};
        off += len;
    } while (off < data.size());
    return out;
}

struct CParallelDeflater::Job {
    std::mutex mutex;
    size_t chunks = 0;
    size_t written = 0;                           // chunks in the output so far
    std::vector<std::vector<uint8_t>> pending;    // done, waiting for earlier ones
    std::vector<char> ready;
    std::vector<uint32_t> crcs;
    std::vector<uint64_t> lengths;
    bool failed = false;
    std::string error;  // of the first failure; empty when no text could be made
};

CParallelDeflater::CParallelDeflater(CWorkerPool& pool, int level, size_t chunk)
    : m_pool(pool), m_level(level), m_chunk(std::max<size_t>(chunk, kDeflateWindow)) {}

CParallelDeflater::~CParallelDeflater() {
    m_cancel = true;
    m_pool.DropQueued();
    m_pool.Wait();
}

size_t CParallelDeflater::Add(const std::string& sourceHost, const std::string& outputHost, bool digest) {
    DeflatedFile f;
    f.source = sourceHost;
    f.output = outputHost;
    m_files.push_back(std::move(f));
    m_wantDigest.push_back(digest ? 1 : 0);
    return m_files.size() - 1;
}

void CParallelDeflater::RunDigest(size_t file) {
    // Counted down and woken whatever happens: Run waits for it.
    struct Done {
        CParallelDeflater* self;
        ~Done() {
            --self->m_digestsLeft;
            std::lock_guard<std::mutex> lock(self->m_waitMutex);
            self->m_waitCv.notify_all();
        }
    } done{this};
    if (m_cancel)
        return;
    try {
        m_files[file].digest = HashHostFile(m_files[file].source);
    } catch (...) {
        // No digest: the stream is not kept, the entry is written all the same.
        m_files[file].digest.clear();
    }
}

namespace {

std::function<void(const std::string&, size_t)>& ChunkTaskHook() {
    static std::function<void(const std::string&, size_t)> hook;
    return hook;
}

// What a file's failure says: its Windows form, then the reason.
std::string FileFailure(const std::string& hostPath, const std::string& reason) {
    return qp::HostToWinPath(hostPath) + ": " + reason;
}

} // namespace

void SetChunkTaskHookForTest(std::function<void(const std::string& sourceHost, size_t chunk)> hook) {
    ChunkTaskHook() = std::move(hook);
}

bool CallChunkTaskHook(const std::string& sourceHost, size_t chunk) {
    const auto& hook = ChunkTaskHook();
    if (!hook)
        return false;
    hook(sourceHost, chunk);
    return true;
}

void CParallelDeflater::Fail(Job& job, std::string text) noexcept {
    std::lock_guard<std::mutex> lock(job.mutex);
    job.failed = true;
    if (job.error.empty())
        job.error.swap(text);
    m_cancel = true;
}

void CParallelDeflater::RunChunk(size_t file, size_t chunk) {
    // Run is woken whatever happens: it waits for every chunk's end.
    struct Wake {
        CParallelDeflater* self;
        ~Wake() {
            std::lock_guard<std::mutex> lock(self->m_waitMutex);
            self->m_waitCv.notify_all();
        }
    } wake{this};
    Job& job = *m_jobs[file];
    if (m_cancel)
        return;
    try {
        DeflateOneChunk(job, file, chunk);
    } catch (...) {
        // The chunk's memory, mostly; the file is named with the reason.
        std::string text;
        try {
            text = FileFailure(m_files[file].source, CurrentExceptionText());
        } catch (...) {
        }
        Fail(job, std::move(text));
    }
}

void CParallelDeflater::DeflateOneChunk(Job& job, size_t file, size_t chunk) {
    const DeflatedFile& f = m_files[file];
    if (const auto& hook = ChunkTaskHook())
        hook(f.source, chunk);
    const uint64_t offset = static_cast<uint64_t>(chunk) * m_chunk;
    const size_t length = static_cast<size_t>(std::min<uint64_t>(m_chunk, f.size - offset));
    const size_t dict = static_cast<size_t>(std::min<uint64_t>(offset, kDeflateWindow));
    std::vector<uint8_t> in(dict + length);
    int fd = open(f.source.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Fail(job, FileFailure(f.source, std::strerror(errno)));
    const ssize_t got = qp::ReadFullAt(fd, in.data(), in.size(), offset - dict);
    const int readError = errno;
    close(fd);
    if (got < 0)
        return Fail(job, FileFailure(f.source, std::strerror(readError)));
    if (static_cast<size_t>(got) < in.size())
        return Fail(job, FileFailure(f.source, "the file changed during the build: it is shorter than the " +
                                                   std::to_string(f.size) + " bytes it had"));
    std::vector<uint8_t> out;
    if (!DeflateChunk(in.data(), dict, in.data() + dict, length, chunk + 1 == job.chunks, m_level, out))
        return Fail(job, FileFailure(f.source, "compression failed"));
    const uint32_t crc = static_cast<uint32_t>(crc32(0L, in.data() + dict, static_cast<uInt>(length)));

    std::unique_lock<std::mutex> lock(job.mutex);
    job.crcs[chunk] = crc;
    job.lengths[chunk] = length;
    job.pending[chunk] = std::move(out);
    job.ready[chunk] = 1;
    // Whoever completes the next chunk in order writes every chunk ready.
    if (job.written != chunk)
        return;
    int outFd = open(f.output.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (outFd < 0) {
        const int openError = errno;
        lock.unlock();
        return Fail(job, FileFailure(f.output, std::strerror(openError)));
    }
    while (job.written < job.chunks && job.ready[job.written]) {
        auto& buf = job.pending[job.written];
        if (!qp::WriteAll(outFd, buf.data(), buf.size())) {
            const int writeError = errno;
            close(outFd);
            lock.unlock();
            return Fail(job, FileFailure(f.output, std::strerror(writeError)));
        }
        m_done += job.lengths[job.written];
        std::vector<uint8_t>().swap(buf);
        if (++job.written == job.chunks)
            ++m_filesDone;
    }
    close(outFd);
}

bool CParallelDeflater::Run(const std::function<bool(double)>& tick, std::string& error) {
    error.clear();
    m_stopped = false;
    m_cancel = false;
    m_done = 0;
    m_filesDone = 0;
    m_jobs.clear();
    uint64_t total = 0;
    for (auto& f : m_files) {
        struct stat st;
        if (stat(f.source.c_str(), &st) != 0) {
            error = FileFailure(f.source, std::strerror(errno));
            return false;
        }
        f.size = static_cast<uint64_t>(st.st_size);
        total += f.size;
        unlink(f.output.c_str());
        int fd = open(f.output.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = FileFailure(f.output, std::strerror(errno));
            return false;
        }
        close(fd);
        auto job = std::make_unique<Job>();
        job->chunks = f.size == 0 ? 1 : static_cast<size_t>((f.size + m_chunk - 1) / m_chunk);
        job->pending.resize(job->chunks);
        job->ready.assign(job->chunks, 0);
        job->crcs.assign(job->chunks, 0);
        job->lengths.assign(job->chunks, 0);
        m_jobs.push_back(std::move(job));
    }
    // The largest files first, so that no worker is left alone with a
    // large file at the end; a file's chunks in order, so that the files
    // finish roughly one after another and few chunks wait in memory for an
    // earlier one. A digest asked for goes before its file's chunks, on a
    // worker of its own.
    std::vector<size_t> order(m_files.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return m_files[a].size > m_files[b].size; });
    m_digestsLeft = 0;
    for (size_t i : order)
        if (m_wantDigest[i])
            ++m_digestsLeft;
    for (size_t i : order) {
        const uint64_t priority = m_files[i].size;
        if (m_wantDigest[i])
            m_pool.Submit([this, i](unsigned) { RunDigest(i); }, priority);
        for (size_t c = 0; c < m_jobs[i]->chunks; ++c)
            m_pool.Submit([this, i, c](unsigned) { RunChunk(i, c); }, priority);
    }

    for (;;) {
        if (tick && !tick(total ? static_cast<double>(m_done.load()) / static_cast<double>(total) : 1.0)) {
            m_cancel = true;
            m_stopped = true;
            break;
        }
        // A worker changes what is looked at here before it takes the wait
        // mutex to wake this loop: looked at under that mutex, no wake is
        // lost. A failure sets m_cancel.
        std::unique_lock<std::mutex> lock(m_waitMutex);
        if ((m_filesDone.load() == m_jobs.size() && m_digestsLeft.load() == 0) || m_cancel || m_pool.Failed())
            break;
        m_waitCv.wait_for(lock, std::chrono::milliseconds(100));
    }
    m_pool.DropQueued();
    m_pool.Wait();
    if (m_stopped) {
        error = "cancelled";
        return false;
    }
    // A failure stops the other files' chunks too: the first failing file
    // is named, never one that was only stopped because of it.
    for (size_t i = 0; i < m_files.size(); ++i) {
        const Job& j = *m_jobs[i];
        if (j.failed) {
            error = j.error.empty() ? FileFailure(m_files[i].source, "not enough memory") : j.error;
            return false;
        }
    }
    if (m_pool.Failed()) {
        error = m_pool.Failure();
        return false;
    }
    for (size_t i = 0; i < m_files.size(); ++i) {
        Job& j = *m_jobs[i];
        if (j.written < j.chunks) {
            error = "cancelled";
            m_stopped = true;
            return false;
        }
        uint32_t crc = 0;
        uint64_t comp = 0;
        for (size_t c = 0; c < j.chunks; ++c)
            crc = static_cast<uint32_t>(crc32_combine(crc, j.crcs[c], static_cast<z_off_t>(j.lengths[c])));
        struct stat st;
        if (stat(m_files[i].output.c_str(), &st) == 0)
            comp = static_cast<uint64_t>(st.st_size);
        m_files[i].crc = crc;
        m_files[i].compressedSize = comp;
    }
    return true;
}
