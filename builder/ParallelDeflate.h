#pragma once
// Deflate on several threads: every file is cut into chunks compressed on
// their own, each primed with the 32 KiB before it and ended on a byte
// boundary, so that the chunks joined in order are one raw deflate stream.
// The CRC-32 of the whole file is combined from the chunks'.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CWorkerPool;

constexpr size_t kDeflateChunk = 1u << 20;
constexpr size_t kDeflateWindow = 32u << 10;

// One chunk: dict (up to 32 KiB, may be empty) primes the compressor; the
// last chunk ends the stream, every other one ends on a byte boundary.
// Appends to out; false on a zlib failure.
bool DeflateChunk(const uint8_t* dict, size_t dictLength, const uint8_t* data, size_t length, bool last,
                  int level, std::vector<uint8_t>& out);

// The length of the raw deflate stream libzip writes for the file at
// hostPath at this level (one stream, not chunked); false when it cannot be
// read or stop was set meanwhile. With a pool of several threads, a large
// file at level 5 is counted by the deflate size model on it, the pool's
// threads helping the caller (which may be one of them). goOn, when given,
// is asked on the calling thread after each full read buffer (a MiB) of a
// file counted by zlib, so a large file's count on the window's thread lets
// the window run and can be stopped: false stops it as stop does.
bool DeflatedLength(const std::string& hostPath, int level, const std::atomic<bool>* stop, uint64_t& length,
                    CWorkerPool* pool = nullptr, const std::function<bool()>& goOn = {});
// The smallest file DeflatedLength counts with the model.
constexpr uint64_t kDeflateModelMinimum = 16u << 20;

// The chunked stream of a block in memory, for tests and small callers.
std::vector<uint8_t> DeflateInChunks(const std::string& data, int level, size_t chunk = kDeflateChunk);

struct DeflatedFile {
    std::string source;   // host paths
    std::string output;
    uint64_t size = 0;    // uncompressed
    uint64_t compressedSize = 0;
    uint32_t crc = 0;
    // The MD5 digest of the source's content, when it was asked for.
    std::string digest;
    // When not -1, the stream is read through this descriptor (a stream
    // kept from an earlier build, owned by whoever filled it in).
    int fd = -1;
    // The output is a stream kept in the cache, read by its path: never
    // removed with the archive's temporary streams.
    bool kept = false;
    // A small entry's stream held in memory (inMemory): read from here,
    // never from output.
    std::vector<uint8_t> stream;
    bool inMemory = false;
    // The source's status when it was opened (statKnown), for the entry's
    // time and attributes.
    bool statKnown = false;
    int64_t mtime = 0;
    uint32_t mode = 0;
};

// For tests: called at the start of every chunk's task with the source's
// host path and the chunk's number; what it throws is that task's failure.
// Set only while no deflater runs; an empty function removes it.
void SetChunkTaskHookForTest(std::function<void(const std::string& sourceHost, size_t chunk)> hook);
// Calls that function, when set (true then): the archive's writer does
// for a small entry's one chunk (0) as the deflater does for each chunk,
// and opens the file again after it, as a chunk's task opens its file.
bool CallChunkTaskHook(const std::string& sourceHost, size_t chunk);

class CParallelDeflater {
public:
    CParallelDeflater(CWorkerPool& pool, int level, size_t chunk = kDeflateChunk);
    ~CParallelDeflater();
    CParallelDeflater(const CParallelDeflater&) = delete;
    CParallelDeflater& operator=(const CParallelDeflater&) = delete;

    // Compresses the file at source into output (made anew); with digest,
    // also takes the MD5 digest of its content, beside the compression.
    // Returns its index. The largest files' chunks start first.
    size_t Add(const std::string& sourceHost, const std::string& outputHost, bool digest = false);
    // Compresses everything; tick is called about every 100 ms on the
    // calling thread with the share done (0 to 1) and stops the work when it
    // answers false. Returns false on a failure or a stop (error says which;
    // stopped() tells the two apart). Every task has ended when it returns.
    bool Run(const std::function<bool(double)>& tick, std::string& error);
    bool Stopped() const { return m_stopped; }
    const DeflatedFile& Result(size_t i) const { return m_files[i]; }
    size_t Count() const { return m_files.size(); }

private:
    struct Job;
    void RunChunk(size_t file, size_t chunk);
    void DeflateOneChunk(Job& job, size_t file, size_t chunk);
    // Records the job's failure (the first text stays) and stops the rest.
    void Fail(Job& job, std::string text) noexcept;
    void RunDigest(size_t file);

    CWorkerPool& m_pool;
    int m_level;
    size_t m_chunk;
    std::vector<DeflatedFile> m_files;
    std::vector<std::unique_ptr<Job>> m_jobs;
    std::atomic<bool> m_cancel{false};
    std::atomic<uint64_t> m_done{0};
    std::atomic<size_t> m_filesDone{0};  // files whose every chunk is written
    std::vector<char> m_wantDigest;
    std::atomic<size_t> m_digestsLeft{0};
    bool m_stopped = false;
    std::mutex m_waitMutex;
    std::condition_variable m_waitCv;
};
