#include "builder/DeflateSizeModel.h"

#include "builder/WorkerPool.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr uint32_t kWindow = 32768;
constexpr uint32_t kWindowMask = kWindow - 1;
constexpr uint32_t kMinLookahead = 262;
constexpr uint32_t kMaxDist = kWindow - kMinLookahead;
constexpr uint32_t kMaxMatch = 258;
constexpr uint32_t kTooFar = 4096;
// Level 5: good, lazy, nice, chain.
constexpr uint32_t kGood = 8, kLazy = 16, kNice = 32, kChain = 32;
// Memory level 9: 32768 symbol slots, a block ends at one less.
constexpr uint32_t kBlockSymbols = 32767;
constexpr uint64_t kPiece = 1u << 20;
constexpr uint32_t kHashSize = 1u << 16;

// Tokens: a run of literals (its count), or a match (flag, length - 3,
// distance - 1).
constexpr uint32_t kMatchFlag = 0x80000000u;

inline uint32_t Hash(const uint8_t* p) {
    return ((uint32_t(p[0]) << 12) ^ (uint32_t(p[1]) << 6) ^ p[2]) & (kHashSize - 1);
}

// The bytes scan and match have in common from the third on, at most max.
inline uint32_t CommonLength(const uint8_t* scan, const uint8_t* match, uint32_t max) {
    static_assert(std::endian::native == std::endian::little);
    uint32_t i = 2;
    while (i + 8 <= max) {
        uint64_t a, b;
        std::memcpy(&a, scan + i, 8);
        std::memcpy(&b, match + i, 8);
        if (a != b)
            return i + static_cast<uint32_t>(std::countr_zero(a ^ b) >> 3);
        i += 8;
    }
    while (i < max && scan[i] == match[i])
        ++i;
    return i;
}

// zlib's lazy matcher at level 5 on data[0, size), positions absolute.
// Position 0 stands for "none" in the chains: zlib never offers it either.
class CParser {
public:
    CParser(const uint8_t* data, uint32_t size, bool record)
        : m_data(data), m_size(size), m_record(record), m_head(kHashSize, 0), m_prev(kWindow, 0) {}

    // A fresh parse at `at`, its chains holding the window before it.
    void Start(uint32_t at) {
        const uint32_t from = at > kWindow ? at - kWindow : 0;
        for (uint32_t q = from; q < at && q + 3 <= m_size; ++q)
            Insert(q);
        pos = at;
    }

    // One round of the matcher's loop, from the top at pos.
    void Step() {
        const uint32_t rest = m_size - pos;
        if (rest == 0) {
            if (m_available)
                Literal();
            m_available = false;
            ended = true;
            return;
        }
        uint32_t head = 0;
        if (rest >= 3)
            head = Insert(pos);
        const uint32_t prevLength = m_matchLength, prevMatch = m_matchStart;
        m_matchLength = 2;
        if (head != 0 && prevLength < kLazy && pos - head <= kMaxDist &&
            !(head == pos - kMaxDist && SlidesToEdge())) {
            m_matchLength = Longest(head, prevLength, rest);
            if (m_matchLength == 3 && pos - m_matchStart > kTooFar)
                m_matchLength = 2;
        }
        if (prevLength >= 3 && m_matchLength <= prevLength) {
            if (m_record)
                tokens.push_back(kMatchFlag | (prevLength - 3) << 15 | (pos - 1 - prevMatch - 1));
            const uint32_t end = pos - 1 + prevLength;
            const uint32_t last = std::min(end - 1, m_size - 3);
            for (uint32_t q = pos + 1; q <= last; ++q)
                Insert(q);
            m_available = false;
            m_matchLength = 2;
            pos = end;
            return;
        }
        if (m_available)
            Literal();
        m_available = true;
        ++pos;
    }

    // Whether both parses go on the same from their common top.
    bool SameState(const CParser& other) const {
        return pos == other.pos && m_available == other.m_available && m_matchLength == other.m_matchLength &&
               (m_matchLength < 3 || m_matchStart == other.m_matchStart);
    }
    // Where the tokens made so far end.
    uint32_t Covered() const { return pos - (m_available ? 1 : 0); }

    uint32_t pos = 0;
    bool ended = false;
    std::vector<uint32_t> tokens;

private:
    uint32_t Insert(uint32_t q) {
        const uint32_t h = Hash(m_data + q);
        const uint32_t old = m_head[h];
        m_prev[q & kWindowMask] = old;
        m_head[h] = q;
        return old;
    }

    void Literal() {
        if (!m_record)
            return;
        if (!tokens.empty() && !(tokens.back() & kMatchFlag))
            ++tokens.back();
        else
            tokens.push_back(1);
    }

    // The top where the window slides with the last bytes of the input in
    // it and pos lands exactly MAX_DIST into it: the chain head at the
    // window's first byte then reads as none.
    bool SlidesToEdge() const {
        return m_size - pos < kMinLookahead && pos >= 2 * kWindow - kMinLookahead && (pos & kWindowMask) == kMaxDist;
    }

    uint32_t Longest(uint32_t cur, uint32_t prevLength, uint32_t rest) {
        uint32_t best = prevLength;
        if (best >= rest)
            return rest;  // nothing longer fits before the end
        uint32_t chain = prevLength >= kGood ? kChain >> 2 : kChain;
        const uint32_t nice = std::min(kNice, rest);
        const uint32_t max = std::min(kMaxMatch, rest);
        const uint32_t limit = pos > kMaxDist ? pos - kMaxDist : 0;
        const uint8_t* scan = m_data + pos;
        do {
            const uint8_t* match = m_data + cur;
            if (match[best] != scan[best] || match[best - 1] != scan[best - 1] || match[0] != scan[0] ||
                match[1] != scan[1])
                continue;
            const uint32_t len = CommonLength(scan, match, max);
            if (len > best) {
                m_matchStart = cur;
                best = len;
                if (len >= nice)
                    break;
            }
        } while ((cur = m_prev[cur & kWindowMask]) > limit && --chain != 0);
        return best;
    }

    const uint8_t* m_data;
    uint32_t m_size;
    bool m_record;
    std::vector<uint32_t> m_head, m_prev;
    bool m_available = false;
    uint32_t m_matchLength = 2;
    uint32_t m_matchStart = 0;
};

// Huffman trees as zlib builds them, for the size of a block.
constexpr int kLiterals = 256;
constexpr int kEndBlock = 256;
constexpr int kLengthCodes = 29;
constexpr int kLCodes = kLiterals + 1 + kLengthCodes;
constexpr int kDCodes = 30;
constexpr int kBlCodes = 19;
constexpr int kHeapSize = 2 * kLCodes + 1;
constexpr int kMaxBits = 15;

constexpr int kExtraLBits[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kExtraDBits[kDCodes] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr int kExtraBlBits[kBlCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
constexpr uint8_t kBlOrder[kBlCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct CodeTables {
    uint8_t staticL[kLCodes + 2];
    uint8_t staticD[kDCodes];
    uint8_t lengthCode[256];    // by length - 3
    uint8_t distCode[kWindow];  // by distance - 1
    CodeTables() {
        for (int n = 0; n < kLCodes + 2; ++n)
            staticL[n] = n <= 143 ? 8 : n <= 255 ? 9 : n <= 279 ? 7 : 8;
        std::fill(std::begin(staticD), std::end(staticD), uint8_t(5));
        int length = 0;
        for (int code = 0; code < kLengthCodes - 1; ++code)
            for (int n = 0; n < (1 << kExtraLBits[code]); ++n)
                lengthCode[length++] = static_cast<uint8_t>(code);
        // 258 has a code of its own.
        lengthCode[255] = kLengthCodes - 1;
        int dist = 0;
        for (int code = 0; code < kDCodes; ++code)
            for (int n = 0; n < (1 << kExtraDBits[code]) && dist < int(kWindow); ++n)
                distCode[dist++] = static_cast<uint8_t>(code);
    }
};
const CodeTables& Tables() {
    static const CodeTables tables;
    return tables;
}

struct TreeKind {
    int elems;
    const uint8_t* staticLength;  // null: none (the bit length tree)
    const int* extra;
    int extraBase;
    int maxLength;
};

class CBlockTrees {
public:
    uint32_t freq[kHeapSize];
    uint16_t len[kHeapSize];
    uint64_t optLen = 0, staticLen = 0;

    // Builds the tree of freq[0, kind.elems) (freq changed as zlib changes
    // it); returns its largest code in use.
    int Build(const TreeKind& kind) {
        int maxCode = -1;
        m_heapLen = 0;
        m_heapMax = kHeapSize;
        for (int n = 0; n < kind.elems; ++n) {
            if (freq[n] != 0) {
                m_heap[++m_heapLen] = maxCode = n;
                m_depth[n] = 0;
            } else {
                len[n] = 0;
            }
        }
        // At least two codes, the missing ones counted as sent once.
        while (m_heapLen < 2) {
            const int node = m_heap[++m_heapLen] = maxCode < 2 ? ++maxCode : 0;
            freq[node] = 1;
            m_depth[node] = 0;
            --optLen;
            if (kind.staticLength)
                staticLen -= kind.staticLength[node];
        }
        for (int n = m_heapLen / 2; n >= 1; --n)
            Down(n);
        int node = kind.elems;
        do {
            const int n = m_heap[1];
            m_heap[1] = m_heap[m_heapLen--];
            Down(1);
            const int m = m_heap[1];
            m_heap[--m_heapMax] = n;
            m_heap[--m_heapMax] = m;
            freq[node] = freq[n] + freq[m];
            m_depth[node] = static_cast<uint8_t>(std::max(m_depth[n], m_depth[m]) + 1);
            m_dad[n] = m_dad[m] = static_cast<uint16_t>(node);
            m_heap[1] = node++;
            Down(1);
        } while (m_heapLen >= 2);
        m_heap[--m_heapMax] = m_heap[1];
        BitLengths(kind, maxCode);
        return maxCode;
    }

private:
    bool Smaller(int n, int m) const {
        return freq[n] < freq[m] || (freq[n] == freq[m] && m_depth[n] <= m_depth[m]);
    }

    void Down(int k) {
        const int v = m_heap[k];
        int j = k << 1;
        while (j <= m_heapLen) {
            if (j < m_heapLen && Smaller(m_heap[j + 1], m_heap[j]))
                ++j;
            if (Smaller(v, m_heap[j]))
                break;
            m_heap[k] = m_heap[j];
            k = j;
            j <<= 1;
        }
        m_heap[k] = v;
    }

    void BitLengths(const TreeKind& kind, int maxCode) {
        uint16_t count[kMaxBits + 1] = {};
        int overflow = 0;
        len[m_heap[m_heapMax]] = 0;
        int h;
        for (h = m_heapMax + 1; h < kHeapSize; ++h) {
            const int n = m_heap[h];
            int bits = len[m_dad[n]] + 1;
            if (bits > kind.maxLength) {
                bits = kind.maxLength;
                ++overflow;
            }
            len[n] = static_cast<uint16_t>(bits);
            if (n > maxCode)
                continue;
            ++count[bits];
            const int xbits = n >= kind.extraBase ? kind.extra[n - kind.extraBase] : 0;
            optLen += uint64_t(freq[n]) * unsigned(bits + xbits);
            if (kind.staticLength)
                staticLen += uint64_t(freq[n]) * unsigned(kind.staticLength[n] + xbits);
        }
        if (overflow == 0)
            return;
        // Too long codes: move leaves down until the lengths fit, then hand
        // the lengths out again by increasing frequency.
        do {
            int bits = kind.maxLength - 1;
            while (count[bits] == 0)
                --bits;
            --count[bits];
            count[bits + 1] += 2;
            --count[kind.maxLength];
            overflow -= 2;
        } while (overflow > 0);
        for (int bits = kind.maxLength; bits != 0; --bits) {
            int n = count[bits];
            while (n != 0) {
                const int m = m_heap[--h];
                if (m > maxCode)
                    continue;
                if (len[m] != bits) {
                    optLen += (uint64_t(bits) - len[m]) * freq[m];
                    len[m] = static_cast<uint16_t>(bits);
                }
                --n;
            }
        }
    }

    int m_heap[2 * kLCodes + 1];
    int m_heapLen = 0, m_heapMax = 0;
    uint8_t m_depth[kHeapSize];
    uint16_t m_dad[kHeapSize];
};

// The bit length codes' counts for one tree's lengths.
void ScanTree(uint16_t* len, int maxCode, uint32_t* blFreq) {
    int prevlen = -1, nextlen = len[0], count = 0, maxCount = 7, minCount = 4;
    if (nextlen == 0)
        maxCount = 138, minCount = 3;
    len[maxCode + 1] = 0xffff;
    for (int n = 0; n <= maxCode; ++n) {
        const int curlen = nextlen;
        nextlen = len[n + 1];
        if (++count < maxCount && curlen == nextlen)
            continue;
        if (count < minCount) {
            blFreq[curlen] += count;
        } else if (curlen != 0) {
            if (curlen != prevlen)
                ++blFreq[curlen];
            ++blFreq[16];
        } else if (count <= 10) {
            ++blFreq[17];
        } else {
            ++blFreq[18];
        }
        count = 0;
        prevlen = curlen;
        if (nextlen == 0)
            maxCount = 138, minCount = 3;
        else if (curlen == nextlen)
            maxCount = 6, minCount = 3;
        else
            maxCount = 7, minCount = 4;
    }
}

// Cuts the true tokens into zlib's blocks and counts the stream's bits,
// the window's slides followed as the 1 MiB feeding makes them.
class CBlockCounter {
public:
    CBlockCounter(const uint8_t* data, uint64_t size) : m_data(data), m_size(size) { Clear(); }

    void Literals(uint64_t at, uint64_t count) {
        Top(at);
        for (uint64_t q = at; q < at + count; ++q) {
            Top(q + 1);
            ++m_lit[m_data[q]];
            // The pending last byte is tallied after the loop, unflushed.
            if (++m_symbols == kBlockSymbols && q + 1 != m_size)
                Flush(q + 1, false);
        }
    }

    void Match(uint64_t at, uint32_t length, uint32_t dist) {
        const CodeTables& t = Tables();
        Top(at);
        Top(at + 1);
        ++m_lit[kLiterals + 1 + t.lengthCode[length - 3]];
        ++m_dist[t.distCode[dist - 1]];
        if (++m_symbols == kBlockSymbols)
            Flush(at + length, false);
    }

    uint64_t Finish() {
        Top(m_size);
        Flush(m_size, true);
        return m_bits >> 3;
    }

private:
    void Clear() {
        std::fill(std::begin(m_lit), std::end(m_lit), 0u);
        std::fill(std::begin(m_dist), std::end(m_dist), 0u);
        m_lit[kEndBlock] = 1;
        m_symbols = 0;
    }

    // The matcher's loop top at t: below the lookahead it fills the window,
    // sliding it first when t lies far enough in.
    void Top(uint64_t t) {
        if (t < m_fillAt)
            return;
        for (;;) {
            do {
                if (t - m_base >= kWindow + kMaxDist)
                    m_base += kWindow;
                if (m_fed == m_filled)
                    break;
                m_filled += std::min(m_base + 2 * kWindow - m_filled, m_fed - m_filled);
            } while (m_filled - t < kMinLookahead && m_fed != m_filled);
            if (m_filled - t >= kMinLookahead || m_finishing)
                break;
            // Input used up: the next piece, or the finish.
            if (m_fed < m_size)
                m_fed = std::min(m_fed + kPiece, m_size);
            else
                m_finishing = true;
        }
        m_fillAt = m_filled >= kMinLookahead - 1 ? m_filled - (kMinLookahead - 1) : 0;
    }

    void Flush(uint64_t end, bool last) {
        const uint64_t stored = end - m_blockStart;
        const bool inWindow = m_blockStart >= m_base;
        const CodeTables& t = Tables();
        CBlockTrees& trees = m_trees;
        trees.optLen = trees.staticLen = 0;
        static const TreeKind lKind{kLCodes, t.staticL, kExtraLBits, kLiterals + 1, kMaxBits};
        static const TreeKind dKind{kDCodes, t.staticD, kExtraDBits, 0, kMaxBits};
        static const TreeKind blKind{kBlCodes, nullptr, kExtraBlBits, 0, 7};

        std::copy(std::begin(m_lit), std::end(m_lit), trees.freq);
        const int lMax = trees.Build(lKind);
        uint16_t lLen[kHeapSize];
        std::copy(trees.len, trees.len + kHeapSize, lLen);
        std::fill(trees.freq, trees.freq + kHeapSize, 0u);
        std::copy(std::begin(m_dist), std::end(m_dist), trees.freq);
        const int dMax = trees.Build(dKind);
        uint16_t dLen[kHeapSize];
        std::copy(trees.len, trees.len + kHeapSize, dLen);

        uint32_t blFreq[kBlCodes] = {};
        ScanTree(lLen, lMax, blFreq);
        ScanTree(dLen, dMax, blFreq);
        std::fill(trees.freq, trees.freq + kHeapSize, 0u);
        std::copy(std::begin(blFreq), std::end(blFreq), trees.freq);
        trees.Build(blKind);
        int maxBlIndex;
        for (maxBlIndex = kBlCodes - 1; maxBlIndex >= 3; --maxBlIndex)
            if (trees.len[kBlOrder[maxBlIndex]] != 0)
                break;
        trees.optLen += 3 * (uint64_t(maxBlIndex) + 1) + 5 + 5 + 4;

        uint64_t optLenb = (trees.optLen + 3 + 7) >> 3;
        const uint64_t staticLenb = (trees.staticLen + 3 + 7) >> 3;
        if (staticLenb <= optLenb)
            optLenb = staticLenb;
        if (stored + 4 <= optLenb && inWindow) {
            m_bits = ((m_bits + 3 + 7) & ~uint64_t(7)) + 32 + 8 * stored;
        } else if (staticLenb == optLenb) {
            m_bits += 3 + trees.staticLen;
        } else {
            m_bits += 3 + trees.optLen;
        }
        if (last)
            m_bits = (m_bits + 7) & ~uint64_t(7);
        m_blockStart = end;
        Clear();
    }

    const uint8_t* m_data;
    uint64_t m_size;
    uint64_t m_bits = 0;
    uint32_t m_lit[kLCodes] = {};
    uint32_t m_dist[kDCodes] = {};
    uint32_t m_symbols = 0;
    uint64_t m_blockStart = 0;
    // The window: its first byte, the end of what it holds, the end of the
    // input handed over so far.
    uint64_t m_base = 0, m_filled = 0, m_fed = 0;
    uint64_t m_fillAt = 0;
    bool m_finishing = false;
    CBlockTrees m_trees;
};

// One chunk's parse: its tokens from start on, up to end, where the next
// chunk's parse (or the data's end) takes over.
struct ChunkParse {
    uint32_t start = 0, end = 0;
    std::vector<uint32_t> tokens;
};

bool Stopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }

// Parses chunk [start, next) and on until it meets the parse that starts
// fresh at next; false when stopped.
bool ParseChunk(const uint8_t* data, uint32_t size, uint32_t start, uint32_t next, const std::atomic<bool>* stop,
                ChunkParse& out) {
    CParser p(data, size, true);
    p.Start(start);
    p.tokens.reserve((next - start) / 4);
    uint32_t checked = start;
    auto stopNow = [&](uint32_t at) {
        if (at - checked < (256u << 10))
            return false;
        checked = at;
        return Stopped(stop);
    };
    while (!p.ended && p.pos < next)
        if (p.Step(), stopNow(p.pos))
            return false;
    out.start = start;
    if (next < size && !p.ended) {
        CParser q(data, size, false);
        q.Start(next);
        for (;;) {
            if (p.ended)
                break;
            if (p.SameState(q)) {
                out.end = p.Covered();
                out.tokens = std::move(p.tokens);
                return true;
            }
            if (p.pos <= q.pos || q.ended)
                p.Step();
            else
                q.Step();
            if (stopNow(std::min(p.pos, q.pos)))
                return false;
        }
    } else {
        while (!p.ended)
            if (p.Step(), stopNow(p.pos))
                return false;
    }
    out.end = size;
    out.tokens = std::move(p.tokens);
    return true;
}

// The chunks' parses on the caller and on helpers of the pool, handed to
// the counter in order; chunks parsed ahead wait in a bounded window.
struct SharedParse {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    size_t chunk = 0;
    size_t chunks = 0;
    size_t ahead = 0;  // chunks parsed or parsing beyond the one taken next
    const std::atomic<bool>* stop = nullptr;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::unique_ptr<ChunkParse>> done;
    size_t next = 0;      // the next chunk to claim
    size_t taken = 0;     // chunks the counter has had
    size_t helpers = 0;   // helper tasks queued or running
    size_t running = 0;   // chunks being parsed
    bool failed = false;

    uint32_t ChunkStart(size_t i) const { return static_cast<uint32_t>(std::min<uint64_t>(uint64_t(i) * chunk, size)); }

    // Under the lock: a chunk to parse, or chunks when none may be.
    bool Claim(size_t& i) {
        if (failed || next >= chunks || next >= taken + ahead)
            return false;
        i = next++;
        ++running;
        return true;
    }

    void RunClaimed(std::unique_lock<std::mutex>& lock, size_t i) {
        lock.unlock();
        // Counted back below whatever throws: the caller waits for it.
        std::unique_ptr<ChunkParse> parse;
        bool ok = false;
        try {
            parse = std::make_unique<ChunkParse>();
            ok = ParseChunk(data, size, ChunkStart(i), ChunkStart(i + 1), stop, *parse);
        } catch (...) {
            ok = false;
        }
        lock.lock();
        --running;
        if (ok)
            done[i] = std::move(parse);
        else
            failed = true;
        changed.notify_all();
    }
};

void Helper(const std::shared_ptr<SharedParse>& shared) {
    std::unique_lock<std::mutex> lock(shared->mutex);
    size_t i;
    while (shared->Claim(i))
        shared->RunClaimed(lock, i);
    --shared->helpers;
    shared->changed.notify_all();
}

} // namespace

bool ExactDeflatedLength(const uint8_t* data, size_t size, const DeflateSizeOptions& options, uint64_t& length) {
    length = 0;
    auto shared = std::make_shared<SharedParse>();
    shared->data = data;
    shared->size = static_cast<uint32_t>(size);
    shared->chunk = std::max<size_t>(options.chunk, 1);
    shared->chunks = size == 0 ? 1 : (size + shared->chunk - 1) / shared->chunk;
    const unsigned threads = options.pool ? std::max(1u, options.threads) : 1u;
    shared->ahead = 2 * size_t(threads) + 2;
    shared->stop = options.stop;
    shared->done.resize(shared->chunks);

    CBlockCounter counter(data, size);
    uint64_t pos = 0;  // the true parse is the taken chunk's from here on
    auto topUp = [&](std::unique_lock<std::mutex>&) {
        if (!options.pool)
            return;
        while (shared->helpers + 1 < threads && shared->next + shared->helpers < shared->chunks &&
               shared->next + shared->helpers < shared->taken + shared->ahead) {
            ++shared->helpers;
            const uint64_t left = uint64_t(shared->chunks - shared->next) * shared->chunk;
            options.pool->Submit([shared](unsigned) { Helper(shared); }, left);
        }
    };

    bool ok = true;
    std::unique_lock<std::mutex> lock(shared->mutex);
    while (shared->taken < shared->chunks) {
        topUp(lock);
        const size_t at = shared->taken;
        if (!shared->done[at]) {
            size_t i;
            if (Stopped(options.stop))
                shared->failed = true;
            if (shared->failed) {
                ok = false;
                break;
            }
            if (shared->Claim(i))
                shared->RunClaimed(lock, i);
            else
                shared->changed.wait(lock);
            continue;
        }
        std::unique_ptr<ChunkParse> parse = std::move(shared->done[at]);
        ++shared->taken;
        lock.unlock();
        if (pos < parse->end || parse->end == size) {
            uint64_t at2 = parse->start;
            for (uint32_t token : parse->tokens) {
                if (token & kMatchFlag) {
                    const uint32_t len = ((token >> 15) & 0xFF) + 3;
                    if (at2 >= pos)
                        counter.Match(at2, len, (token & 0x7FFF) + 1);
                    at2 += len;
                } else {
                    const uint64_t end = at2 + token;
                    if (end > pos)
                        counter.Literals(std::max(at2, pos), end - std::max(at2, pos));
                    at2 = end;
                }
            }
            pos = parse->end;
        }
        parse.reset();
        lock.lock();
        if (pos >= size) {
            shared->taken = shared->chunks;
            break;
        }
    }
    // Nothing more is claimed; wait for the chunks being parsed.
    shared->failed = true;
    shared->changed.wait(lock, [&] { return shared->running == 0; });
    lock.unlock();
    if (!ok || Stopped(options.stop))
        return false;
    length = counter.Finish();
    return true;
}
