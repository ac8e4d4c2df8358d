// Block size choice and the hash index of source blocks.

#include "diff/DiffEngine.h"

#include "diff/DiffEngineFile.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

namespace {
constexpr uint32_t kEmptyOffset = 0xFFFFFFFFu;
constexpr uint32_t kMaxBlockSize = 8192;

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
    std::vector<std::thread> threads;
    for (uint64_t p = 1, from = per; p < parts; ++p, from += per) {
        const uint64_t to = p + 1 == parts ? m_slots : from + per;
        try {
            threads.emplace_back([this, from, to] { ClearSlots(from, to); });
        } catch (const std::system_error&) {
            ClearSlots(from, to);
        }
    }
    ClearSlots(0, per);
    for (std::thread& t : threads) t.join();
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
inline uint32_t BlockSum(const uint16_t* tab, const uint8_t* p, uint32_t len) {
    uint32_t s1 = 1, s2 = 0;
    for (uint32_t k = 0; k < len; ++k) {
        s1 += tab[p[k]];
        s2 += s1;
    }
    return (s2 << 16) | (s1 & 0xFFFF);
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
        const uint64_t parts = std::min<uint64_t>(uint64_t(m_indexWorkers) + 1, m_slots / (2 * probe + 2));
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
    const uint16_t* tab = CRollingChecksum::Table();
    uint32_t lastRel = (dataLength - 1) / B * B;
    // Checksums are computed a batch ahead so the index slots can be
    // fetched before they are written; blocks are still entered in order.
    constexpr int kBatch = 16;
    uint32_t sums[kBatch];
    uint32_t offs[kBatch];
    uint32_t lens[kBatch];
    int64_t rel = lastRel;
    while (rel >= 0) {
        int n = 0;
        for (; n < kBatch && rel >= 0; ++n, rel -= B) {
            uint32_t r = static_cast<uint32_t>(rel);
            uint32_t len = std::min(B, dataLength - r);
            sums[n] = BlockSum(tab, data + r, len);
            offs[n] = dataStart + r;
            lens[n] = len;
            uint32_t h = Slot(sums[n]);
            if (m_fullEntries)
                __builtin_prefetch(&m_fullIndex[h], 1);
            else
                __builtin_prefetch(&m_compactIndex[h], 1);
        }
        for (int k = 0; k < n; ++k) {
            InsertBlock(sums[k], offs[k]);
            entered += lens[k];
            if (m_progress && m_progress->IsDue(entered) && !m_progress->Report(entered)) return false;
        }
    }
    return true;
}

// The index built by parts at once: part p enters the blocks whose home
// slot lies in its range [lo_p, lo_p+1), in block order. An entry touches
// only the slots from its home slot to probeLimit past it, so entries of
// different parts meet only where a home slot lies within probeLimit of a
// range's edge; such an entry waits until the neighbour part has entered
// every block before it, which keeps the order of every two entries that
// can meet. Every part computes every checksum (cheap beside the index
// misses), so that no part waits for another but at those edges; the
// calling thread makes the reports, block by block as the one-thread build
// does, and a refused report stops every part.
int CDiffEngine::IndexBlocksInParts(const uint8_t* data, uint32_t dataStart, uint32_t dataLength,
                                    uint64_t& entered, uint32_t parts) {
    const uint32_t B = m_blockSize;
    const uint16_t* tab = CRollingChecksum::Table();
    const uint32_t lastRel = (dataLength - 1) / B * B;
    const uint32_t blocks = lastRel / B + 1;
    const uint64_t probe = m_fullEntries ? m_createOptions.probeLimit : 0;

    struct alignas(64) Progress {
        std::atomic<uint64_t> done{0};  // this part has entered its blocks before this one
    };
    std::vector<Progress> progress(parts);
    std::vector<uint64_t> lo(parts + 1);
    for (uint32_t p = 0; p <= parts; ++p) lo[p] = m_slots * p / parts;
    std::atomic<int> go{0};  // 1: run, 2: give up before the first entry
    std::atomic<bool> stop{false};

    // False when the build stopped meanwhile.
    auto waitFor = [&](uint32_t p, uint32_t q, uint64_t t) {
        progress[p].done.store(t, std::memory_order_release);
        for (uint32_t spin = 0; progress[q].done.load(std::memory_order_acquire) < t; ++spin) {
            if (stop.load(std::memory_order_relaxed)) return false;
            if (spin < 256)
                __builtin_ia32_pause();
            else
                std::this_thread::yield();
        }
        return true;
    };
    auto run = [&](uint32_t p) {
        for (int g; (g = go.load(std::memory_order_acquire)) != 1;) {
            if (g == 2) return;
            std::this_thread::yield();
        }
        const uint64_t plo = lo[p], phi = lo[p + 1];
        const bool left = p > 0, right = p + 1 < parts;
        // Own entries wait in a short ring with their slots fetched.
        constexpr uint32_t kRing = 16;
        struct Pending {
            uint32_t sum, block;
        } ring[kRing];
        uint32_t head = 0, count = 0;
        auto enter = [&]() {
            const Pending e = ring[head];
            head = (head + 1) % kRing;
            --count;
            const uint32_t h = Slot(e.sum);
            if (left && h < plo + probe) {
                if (!waitFor(p, p - 1, e.block)) return false;
            } else if (right && h + probe >= phi) {
                if (!waitFor(p, p + 1, e.block)) return false;
            }
            InsertBlock(e.sum, dataStart + (lastRel - e.block * B));
            return true;
        };
        for (uint32_t t = 0; t < blocks; ++t) {
            const uint32_t r = lastRel - t * B;
            const uint32_t len = std::min(B, dataLength - r);
            const uint32_t c = BlockSum(tab, data + r, len);
            if (p == 0) {
                entered += len;
                if (m_progress && m_progress->IsDue(entered) && !m_progress->Report(entered)) {
                    stop.store(true, std::memory_order_relaxed);
                    return;
                }
            } else if ((t & 1023) == 0 && stop.load(std::memory_order_relaxed)) {
                return;
            }
            if ((t & 255) == 0)
                progress[p].done.store(count ? ring[head].block : t, std::memory_order_release);
            const uint32_t h = Slot(c);
            if (h < plo || h >= phi) continue;
            if (m_fullEntries)
                __builtin_prefetch(&m_fullIndex[h], 1);
            else
                __builtin_prefetch(&m_compactIndex[h], 1);
            if (count == kRing && !enter()) return;
            ring[(head + count) % kRing] = Pending{c, t};
            ++count;
        }
        while (count)
            if (!enter()) return;
        progress[p].done.store(blocks, std::memory_order_release);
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
