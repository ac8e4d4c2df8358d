// Block size choice and the hash index of source blocks.

#include "diff/DiffEngine.h"

#include "diff/BlockSums.h"
#include "diff/DiffEngineFile.h"
#include "diff/RunInParts.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {
constexpr uint32_t kEmptyOffset = 0xFFFFFFFFu;
constexpr uint32_t kMaxBlockSize = 8192;
// The index build in parts: at most this many parts; batches of at most
// kIndexBatch blocks.
constexpr uint64_t kMaxIndexParts = 64;
constexpr uint32_t kIndexBatch = 8192;
// Pauses to wait for a batch another thread computes before computing it.
constexpr uint32_t kLateSpins = 2048;

uint64_t LargestMersenneNotAbove(uint64_t v) {
    if (v == 0) return 0;
    uint64_t p = 1;
    while (p <= v / 2 + 1 && ((p << 1) - 1) <= v) p <<= 1;
    return p - 1;
}
} // namespace

void CDiffEngine::SetIndexCapacity() {
    uint32_t reserved = static_cast<uint32_t>(std::min<uint64_t>(m_region.reservedSize, 0xFFFFFFFFull));
    uint32_t defaults = DefaultCreateWindows();
    uint32_t room = reserved >= defaults ? reserved - defaults : 0;
    uint64_t budget = LargestMersenneNotAbove(room);
    const uint64_t twoPages = uint64_t(2) * GetPageSize();
    if (budget < twoPages) budget = twoPages;
    m_indexBudget = static_cast<uint32_t>(budget);
    m_capCompact = m_indexBudget / 4;
    m_capFull = m_indexBudget / 8;
}

uint32_t CDiffEngine::ChooseBlockSize(uint64_t size) {
    uint64_t b = 1;
    while (b < size + 1) {
        b <<= 1;
        if (b > 0x80000000ull) {
            b = 0xFFFFFFFFull;
            break;
        }
    }
    uint64_t q = m_capFull ? b / m_capFull : b;
    if (m_createOptions.compactEntriesAllowed && q > 16) {
        q = m_capCompact ? b / m_capCompact : b;
        m_fullEntries = false;
    } else {
        m_fullEntries = true;
    }
    if (q > size) q = size == 0 ? 8 : LargestMersenneNotAbove(size);
    if (q < 8) q = 8;
    return static_cast<uint32_t>(std::min<uint64_t>(q, 0xFFFFFFFFull));
}

uint32_t CDiffEngine::ChooseBlockSizeSinglePass(uint64_t size) {
    uint32_t r = ChooseBlockSize(size);
    if (size >= 0x40000000ull) return std::max<uint32_t>(r, 64);
    if (size >= 0x20000000ull) return std::max<uint32_t>(r, 32);
    if (size >= 0x4000000ull) return std::max<uint32_t>(r, 16);
    return r;
}

uint64_t CDiffEngine::SizeHashIndex(uint64_t size, uint32_t block) {
    if (block == 0) {
        m_slots = 0;
        m_bits = 0;
        m_shift = 32;
        return 0;
    }
    uint64_t want = size / block + 1;
    uint32_t bits = 1;
    while (bits < 32 && (uint64_t(1) << bits) < want) ++bits;
    m_bits = bits;
    m_slots = uint64_t(1) << bits;
    m_shift = 32 - bits;
    return m_slots;
}

bool CDiffEngine::FitHashIndex() {
    uint64_t slots = SizeHashIndex(m_sourceSize, m_blockSize);
    auto grow = [&](uint64_t capacity) {
        if (!m_createOptions.growBlockSize) return false;
        while (slots > capacity) {
            uint32_t b = m_blockSize * 2;
            if (b >= kMaxBlockSize || b == 0) return false;
            m_blockSize = b;
            slots = SizeHashIndex(m_sourceSize, m_blockSize);
        }
        return true;
    };
    if (m_createOptions.compactEntriesAllowed && m_blockSize >= 16) {
        if (slots <= m_capFull) {
            m_fullEntries = true;
            return true;
        }
        m_fullEntries = false;
        if (slots <= m_capCompact) return true;
        return grow(m_capCompact);
    }
    m_fullEntries = true;
    if (slots <= m_capFull) return true;
    return grow(m_capFull);
}

uint64_t CDiffEngine::HashIndexBytesFor(uint64_t size, uint32_t block) const {
    auto slotsFor = [&](uint32_t b) -> uint64_t {
        if (b == 0) return 0;
        uint64_t want = size / b + 1;
        uint32_t bits = 1;
        while (bits < 32 && (uint64_t(1) << bits) < want) ++bits;
        return uint64_t(1) << bits;
    };
    if (block == 0) return 0;
    uint64_t slots = slotsFor(block);
    if (slots <= m_capFull) return slots * 8;
    if (slots <= m_capCompact) return slots * 4;
    if (!m_createOptions.growBlockSize) return 0;
    uint32_t b = block;
    while (slots > m_capCompact) {
        b *= 2;
        if (b >= kMaxBlockSize || b == 0) return 0;
        slots = slotsFor(b);
    }
    return slots * 4;
}

void CDiffEngine::ClearSlots(uint64_t from, uint64_t to) {
    if (m_fullEntries) {
        FullSlot* p = m_fullIndex;
        for (uint64_t i = from; i < to; ++i) p[i] = FullSlot{0, kEmptyOffset};
    } else {
        std::memset(m_compactIndex + from, 0xFF, (to - from) * 4);
    }
}

// Large indexes are cleared by the index threads too, in parts of whole
// 2 MiB pages: on fresh memory the cost is the first touch of each page.
void CDiffEngine::ClearIndex() {
    constexpr uint64_t kPage = 2u << 20;
    const uint64_t entry = m_fullEntries ? 8 : 4;
    const uint64_t parts = std::min<uint64_t>(uint64_t(m_indexWorkers) + 1, HashIndexBytes() / (4 * kPage));
    if (parts < 2) {
        ClearSlots(0, m_slots);
        return;
    }
    const uint64_t per = HashIndexBytes() / parts / kPage * kPage / entry;
    qv::diff::RunInParts(static_cast<uint32_t>(parts), [&](uint32_t p) {
        const uint64_t from = p * per;
        ClearSlots(from, p + 1 == parts ? m_slots : from + per);
    });
}

inline void CDiffEngine::InsertBlock(uint32_t c, uint32_t offset) {
    uint32_t h = Slot(c);
    if (!m_fullEntries) {
        m_compactIndex[h] = offset;
        return;
    }
    FullSlot* idx = m_fullIndex;
    if (idx[h].checksum != 0) {
        const uint64_t last = m_slots - 1;
        uint64_t lim = std::min<uint64_t>(uint64_t(h) + m_createOptions.probeLimit, last);
        for (uint64_t k = uint64_t(h) + 1; k <= lim; ++k) {
            if (idx[k].checksum == 0) {
                idx[k] = idx[h];
                break;
            }
        }
    }
    idx[h] = FullSlot{c, offset};
}

bool CDiffEngine::LookupBlock(uint32_t c, uint32_t& offset) const {
    uint32_t h = Slot(c);
    if (!m_fullEntries) {
        offset = m_compactIndex[h];
        return offset != kEmptyOffset;
    }
    const FullSlot* idx = m_fullIndex;
    if (idx[h].checksum == c) {
        offset = idx[h].offset;
        return true;
    }
    const uint64_t last = m_slots - 1;
    uint64_t lim = std::min<uint64_t>(uint64_t(h) + m_createOptions.probeLimit, last);
    for (uint64_t k = uint64_t(h) + 1; k <= lim; ++k) {
        if (idx[k].checksum == 0) return false;
        if (idx[k].checksum == c) {
            offset = idx[k].offset;
            return true;
        }
    }
    return false;
}

namespace {
// Advances entered over blocks [t0, t1) (block 0 is len0 bytes long, the
// others B) and makes the reports that entering them one by one would
// make, in order. False when a report was refused.
bool ReportBlocks(CDiffProgress* progress, uint64_t& entered, uint32_t t0, uint32_t t1, uint32_t len0, uint32_t B) {
    if (t0 >= t1) return true;
    uint32_t t = t0;
    if (t == 0) {
        entered += len0;
        if (progress && progress->IsDue(entered) && !progress->Report(entered)) return false;
        ++t;
    }
    if (!progress) {
        entered += uint64_t(t1 - t) * B;
        return true;
    }
    while (t < t1) {
        const uint64_t base = entered, left = t1 - t;
        // The first block after which the position is at or past the next
        // report position, or at the total.
        uint64_t k = progress->next <= base + B ? 1 : (progress->next - base - 1) / B + 1;
        if (progress->total > base && (progress->total - base) % B == 0) k = std::min(k, (progress->total - base) / B);
        if (k > left) {
            entered = base + left * B;
            return true;
        }
        entered = base + k * B;
        t += static_cast<uint32_t>(k);
        if (!progress->Report(entered)) return false;
    }
    return true;
}

// The checksums of blocks [t0, t1), block t starting at lastRel - t * B,
// in memory order: out[j] is block t1 - 1 - j. Block 0 is len0 bytes.
void ChunkSums(const uint8_t* data, uint32_t lastRel, uint32_t len0, uint32_t B, uint32_t t0, uint32_t t1,
               uint32_t* out) {
    const uint32_t n = t1 - t0;
    BlockSums(data + (lastRel - (t1 - 1) * B), B, t0 == 0 ? n - 1 : n, out);
    if (t0 == 0) out[n - 1] = BlockSum(data + lastRel, len0);
}

inline void Pause(uint32_t spin) {
    if (spin < 64)
        __builtin_ia32_pause();
    else
        std::this_thread::yield();
}
} // namespace

// Enters the blocks that start in [dataStart, dataStart + dataLength), last
// first. data points at the byte at dataStart. entered counts the bytes
// entered so far (the progress position).
bool CDiffEngine::IndexBlocks(const uint8_t* data, uint32_t dataStart, uint32_t dataLength, uint64_t& entered) {
    if (dataLength == 0) return true;
    const uint32_t blocks = (dataLength - 1) / m_blockSize + 1;
    if (m_indexWorkers > 0 && blocks >= m_indexMinBlocks && blocks > 1) {
        // A part must be wider than the probe windows at both its edges.
        const uint64_t probe = m_fullEntries ? m_createOptions.probeLimit : 0;
        const uint64_t parts =
            std::min<uint64_t>({uint64_t(m_indexWorkers) + 1, m_slots / (2 * probe + 2), kMaxIndexParts});
        if (parts >= 2) {
            const int rc = IndexBlocksInParts(data, dataStart, dataLength, entered, static_cast<uint32_t>(parts));
            if (rc != 2) return rc == 0;
        }
    }
    return IndexBlocksOneThread(data, dataStart, dataLength, entered);
}

bool CDiffEngine::IndexBlocksOneThread(const uint8_t* data, uint32_t dataStart, uint32_t dataLength,
                                       uint64_t& entered) {
    const uint32_t B = m_blockSize;
    const uint32_t lastRel = (dataLength - 1) / B * B;
    const uint32_t blocks = lastRel / B + 1;
    const uint32_t len0 = dataLength - lastRel;
    // The checksums of a chunk of blocks are computed while the one before
    // is entered; each entry's slot is fetched kAhead entries ahead.
    constexpr uint32_t kChunk = 512, kAhead = 32;
    uint32_t sums[2][kChunk];
    uint32_t t0 = 0, cur = 0;
    uint32_t n = std::min(kChunk, blocks);
    ChunkSums(data, lastRel, len0, B, 0, n, sums[0]);
    for (uint32_t i = 0; i < std::min(kAhead, n); ++i) PrefetchSlot(sums[0][n - 1 - i]);
    while (t0 < blocks) {
        const uint32_t t1 = t0 + n;
        if (!ReportBlocks(m_progress, entered, t0, t1, len0, B)) return false;
        const uint32_t* mem = sums[cur];
        uint32_t* next = sums[cur ^ 1];
        const uint32_t nn = std::min(kChunk, blocks - t1);
        if (nn) ChunkSums(data, lastRel, len0, B, t1, t1 + nn, next);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t j = i + kAhead;
            if (j < n)
                PrefetchSlot(mem[n - 1 - j]);
            else if (j - n < nn)
                PrefetchSlot(next[nn - 1 - (j - n)]);
            InsertBlock(mem[n - 1 - i], dataStart + (lastRel - (t0 + i) * B));
        }
        t0 = t1;
        n = nn;
        cur ^= 1;
    }
    return true;
}

// The index built by parts at once: part p enters the blocks whose home
// slot lies in its range [lo_p, lo_p+1), in block order. An entry touches
// only the slots from its home slot to probeLimit past it, so entries of
// different parts meet only where a home slot lies within probeLimit of a
// range's edge; such an entry waits until the neighbour part has entered
// every block before it, which keeps the order of every two entries that
// can meet.
// The checksums are computed once: the blocks are cut into batches, and
// any thread computes the next batch into a ring of buffers, its entries
// sorted by part; a buffer is reused once every part has entered it. The
// calling thread makes the reports, batch by batch before its own entries,
// at the positions the one-thread build reports; a refused report stops
// every part.
int CDiffEngine::IndexBlocksInParts(const uint8_t* data, uint32_t dataStart, uint32_t dataLength,
                                    uint64_t& entered, uint32_t parts) {
    const uint32_t B = m_blockSize;
    const uint32_t lastRel = (dataLength - 1) / B * B;
    const uint32_t blocks = lastRel / B + 1;
    const uint32_t len0 = dataLength - lastRel;
    const uint64_t probe = m_fullEntries ? m_createOptions.probeLimit : 0;
    const uint32_t bits = m_bits;
    // The part of a slot: ranges start at ceil(p * slots / parts).
    auto partOf = [bits, parts](uint32_t h) { return static_cast<uint32_t>((uint64_t(h) * parts) >> bits); };
    auto rangeStart = [bits, parts](uint32_t p) {
        return static_cast<uint32_t>(((uint64_t(p) << bits) + parts - 1) / parts);
    };

    // Batches small enough for a few per part even on small sources.
    const uint32_t batch = std::clamp<uint32_t>(blocks / (8 * parts), 64, kIndexBatch);
    const uint32_t batches = (blocks - 1) / batch + 1;
    const uint32_t depth = m_indexRing;
    struct Entry {
        uint32_t sum, block;
    };
    struct alignas(64) Counter {
        std::atomic<uint32_t> v{0};
    };
    std::vector<Entry> entries, own;
    std::vector<uint32_t> begins, scratch;
    std::vector<Counter> ready(depth), done(parts);  // ready: batch + 1; done: blocks handled
    try {
        entries.resize(size_t(depth) * batch);
        begins.resize(size_t(depth) * (parts + 1));
        scratch.resize(size_t(parts) * batch);
        own.resize(size_t(parts) * batch);
    } catch (const std::bad_alloc&) {
        return 2;
    }
    std::atomic<uint32_t> claimed{0};
    std::atomic<int> go{0};  // 1: run, 2: give up before the first entry
    std::atomic<bool> stop{false};

    auto compute = [&](uint32_t b, uint32_t* sums) {
        const uint32_t t0 = b * batch, t1 = std::min(t0 + batch, blocks), n = t1 - t0;
        ChunkSums(data, lastRel, len0, B, t0, t1, sums);
        uint32_t* begin = &begins[size_t(b % depth) * (parts + 1)];
        uint32_t at[kMaxIndexParts + 1] = {};
        for (uint32_t j = 0; j < n; ++j) ++at[partOf(Slot(sums[j])) + 1];
        for (uint32_t p = 0; p < parts; ++p) at[p + 1] += at[p];
        std::copy(at, at + parts + 1, begin);
        Entry* e = &entries[size_t(b % depth) * batch];
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t c = sums[n - 1 - i];
            e[at[partOf(Slot(c))]++] = Entry{c, t0 + i};
        }
        ready[b % depth].v.store(b + 1, std::memory_order_release);
    };
    // Computes the next batch if its buffer is free; false when none was.
    auto tryCompute = [&](uint32_t* sums) {
        uint32_t b = claimed.load(std::memory_order_relaxed);
        if (b >= batches) return false;
        if (b >= depth) {
            // The buffer's last batch must be written whole (its writer may
            // still be at it after every part took that batch itself) and
            // entered by every part.
            if (ready[b % depth].v.load(std::memory_order_acquire) != b + 1 - depth) return false;
            const uint32_t need = (b + 1 - depth) * batch;
            for (uint32_t q = 0; q < parts; ++q)
                if (done[q].v.load(std::memory_order_acquire) < need) return false;
        }
        if (!claimed.compare_exchange_strong(b, b + 1, std::memory_order_relaxed)) return false;
        compute(b, sums);
        return true;
    };
    // Waits until part q has entered its blocks before t; false when the
    // build stopped meanwhile.
    auto waitFor = [&](uint32_t p, uint32_t q, uint32_t t, uint32_t* sums) {
        done[p].v.store(t, std::memory_order_release);
        for (uint32_t spin = 0; done[q].v.load(std::memory_order_acquire) < t; ++spin) {
            if (stop.load(std::memory_order_relaxed)) return false;
            if (!tryCompute(sums)) Pause(spin);
        }
        return true;
    };
    auto run = [&](uint32_t p) {
        for (int g; (g = go.load(std::memory_order_acquire)) != 1;) {
            if (g == 2) return;
            std::this_thread::yield();
        }
        uint32_t* sums = &scratch[size_t(p) * batch];
        Entry* mine = &own[size_t(p) * batch];
        const uint64_t plo = rangeStart(p), phi = rangeStart(p + 1);
        const bool left = p > 0, right = p + 1 < parts;
        constexpr uint32_t kAhead = 16;
        for (uint32_t b = 0; b < batches; ++b) {
            // One batch computed for each entered keeps the ring filled.
            tryCompute(sums);
            // The batch from the ring; while it is computed elsewhere, a
            // short wait. A part the ring cannot serve (full, waiting for
            // a slower part, or its batch late) computes the batch itself
            // and takes its own entries.
            const Counter& r = ready[b % depth];
            const Entry* e = nullptr;
            uint32_t n = 0;
            for (uint32_t spin = 0;; ++spin) {
                if (r.v.load(std::memory_order_acquire) == b + 1) {
                    const uint32_t* begin = &begins[size_t(b % depth) * (parts + 1)];
                    e = &entries[size_t(b % depth) * batch] + begin[p];
                    n = begin[p + 1] - begin[p];
                    break;
                }
                if (stop.load(std::memory_order_relaxed)) return;
                if (tryCompute(sums)) continue;
                if (claimed.load(std::memory_order_relaxed) <= b || spin >= kLateSpins) {
                    const uint32_t t0 = b * batch, t1 = std::min(t0 + batch, blocks);
                    ChunkSums(data, lastRel, len0, B, t0, t1, sums);
                    for (uint32_t i = 0; i < t1 - t0; ++i) {
                        const uint32_t c = sums[t1 - t0 - 1 - i];
                        if (partOf(Slot(c)) == p) mine[n++] = Entry{c, t0 + i};
                    }
                    e = mine;
                    break;
                }
                __builtin_ia32_pause();
            }
            if (p == 0) {
                const uint32_t t0 = b * batch;
                if (!ReportBlocks(m_progress, entered, t0, std::min(t0 + batch, blocks), len0, B)) {
                    stop.store(true, std::memory_order_relaxed);
                    return;
                }
            } else if (stop.load(std::memory_order_relaxed)) {
                return;
            }
            for (uint32_t i = 0; i < std::min(kAhead, n); ++i) PrefetchSlot(e[i].sum);
            for (uint32_t i = 0; i < n; ++i) {
                if (i + kAhead < n) PrefetchSlot(e[i + kAhead].sum);
                const uint32_t h = Slot(e[i].sum);
                if (left && h < plo + probe) {
                    if (!waitFor(p, p - 1, e[i].block, sums)) return;
                } else if (right && h + probe >= phi) {
                    if (!waitFor(p, p + 1, e[i].block, sums)) return;
                }
                InsertBlock(e[i].sum, dataStart + (lastRel - e[i].block * B));
            }
            done[p].v.store(std::min((b + 1) * batch, blocks), std::memory_order_release);
        }
    };

    std::vector<std::thread> threads;
    for (uint32_t p = 1; p < parts; ++p) {
        try {
            threads.emplace_back(run, p);
        } catch (const std::system_error&) {
            break;
        }
    }
    if (threads.size() + 1 < parts) {
        // Not every part has a thread: nothing is entered.
        go.store(2, std::memory_order_release);
        for (std::thread& t : threads) t.join();
        return 2;
    }
    go.store(1, std::memory_order_release);
    run(0);
    for (std::thread& t : threads) t.join();
    return stop.load() ? 1 : 0;
}

bool CDiffEngine::IndexSource(CDiffEngineFile& file, uint32_t size, bool cleared) {
    if (!cleared) ClearIndex();
    if (size == 0) return true;
    const uint32_t B = m_blockSize;
    uint64_t entered = 0;
    if (WholeSource() && m_source.Buffer() && m_source.Start() == 0 && m_source.ValidBytes() >= size)
        return IndexBlocks(m_source.Buffer(), 0, size, entered);

    // Read the file backwards in chunks, using the committed memory after
    // the index (the windows are reloaded afterwards).
    uint8_t* chunk = nullptr;
    uint64_t chunkLen = 0;
    uint8_t* own = nullptr;
    const uint64_t indexBytes = HashIndexBytes();
    const uint64_t page = GetPageSize();
    uint64_t after = (indexBytes + page - 1) / page * page;
    if (m_region.committedBase && m_region.committedSize > after + B) {
        chunk = m_region.committedBase + after;
        chunkLen = std::min<uint64_t>(m_region.committedSize - after, 0x2000000ull) / B * B;
    }
    if (chunkLen == 0) {
        uint64_t sizes[2] = {m_createWindows.targetLarge, m_createWindows.targetSmall};
        for (uint64_t s : sizes) {
            own = static_cast<uint8_t*>(std::malloc(s));
            if (own) {
                chunk = own;
                chunkLen = s / B * B;
                break;
            }
        }
        if (!own || chunkLen == 0) {
            std::free(own);
            return false;
        }
    }
    bool ok = true;
    int64_t start = static_cast<int64_t>((uint64_t(size) - 1) / chunkLen * chunkLen);
    for (; start >= 0; start -= static_cast<int64_t>(chunkLen)) {
        uint32_t len = static_cast<uint32_t>(std::min<uint64_t>(chunkLen, size - uint64_t(start)));
        if (file.Seek(start, SEEK_SET) < 0) {
            ok = false;
            break;
        }
        uint32_t got = 0;
        while (got < len) {
            uint32_t r = file.Read(chunk + got, len - got);
            if (r == 0) break;
            got += r;
        }
        if (got < len) break;  // no data: end early, with fewer blocks
        if (!IndexBlocks(chunk, static_cast<uint32_t>(start), len, entered)) {
            ok = false;
            break;
        }
    }
    std::free(own);
    // The chunks overwrote the windows' memory.
    m_target.Invalidate();
    m_target2.Invalidate();
    m_source.Invalidate();
    m_ring.Reset();
    return ok;
}

bool CDiffEngine::IndexMemoryForTest(const uint8_t* data, uint32_t size, uint32_t block, bool fullEntries) {
    m_sourceSize = size;
    m_blockSize = block;
    SizeHashIndex(size, block);
    m_fullEntries = fullEntries;
    m_testIndex.assign(HashIndexBytes(), 0);
    m_fullIndex = fullEntries ? reinterpret_cast<FullSlot*>(m_testIndex.data()) : nullptr;
    m_compactIndex = fullEntries ? nullptr : reinterpret_cast<uint32_t*>(m_testIndex.data());
    ClearIndex();
    uint64_t entered = 0;
    return IndexBlocks(data, 0, size, entered);
}
