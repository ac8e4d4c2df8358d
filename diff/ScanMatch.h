#pragma once
// Byte matching and the index probe shared by the scans.

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv::diff {

// Equal bytes of a and b from the start, at most n.
inline uint32_t MatchForward(const uint8_t* a, const uint8_t* b, uint32_t n) {
    uint32_t k = 0;
    while (k + 8 <= n) {
        uint64_t x, y;
        std::memcpy(&x, a + k, 8);
        std::memcpy(&y, b + k, 8);
        if (x != y) return k + static_cast<uint32_t>(__builtin_ctzll(x ^ y) >> 3);
        k += 8;
    }
    while (k < n && a[k] == b[k]) ++k;
    return k;
}

// Equal bytes of a[-1], a[-2], ... and b[-1], b[-2], ..., at most n.
inline uint32_t MatchBackward(const uint8_t* a, const uint8_t* b, uint32_t n) {
    uint32_t k = 0;
    while (k + 8 <= n) {
        uint64_t x, y;
        std::memcpy(&x, a - k - 8, 8);
        std::memcpy(&y, b - k - 8, 8);
        if (x != y) return k + static_cast<uint32_t>(__builtin_clzll(x ^ y) >> 3);
        k += 8;
    }
    while (k < n && a[-1 - static_cast<int64_t>(k)] == b[-1 - static_cast<int64_t>(k)]) ++k;
    return k;
}

// The probe after the home slot: the first of slots [k, lim] that is empty
// (not found) or holds c (found, its offset in o). Four slots at a time
// where SSE2 is there.
template <typename Slot>
inline bool ProbeFull(const Slot* idx, uint64_t k, uint64_t lim, uint32_t c, uint32_t& o) {
#if defined(__SSE2__)
    static_assert(sizeof(Slot) == 8, "two 32-bit fields");
    const __m128i want = _mm_set1_epi32(static_cast<int>(c));
    const __m128i zero = _mm_setzero_si128();
    for (; k + 3 <= lim; k += 4) {
        const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(idx + k)));
        const __m128 b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(idx + k + 2)));
        const __m128i sums = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        const int empty = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(sums, zero)));
        const int hit = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(sums, want)));
        if (const int any = empty | hit) {
            const int j = __builtin_ctz(static_cast<unsigned>(any));
            if (empty & (1 << j)) return false;
            o = idx[k + j].offset;
            return true;
        }
    }
#endif
    for (; k <= lim; ++k) {
        const uint32_t ck = idx[k].checksum;
        if (ck == 0) return false;
        if (ck == c) {
            o = idx[k].offset;
            return true;
        }
    }
    return false;
}

// The index as the scans read it. Full entries: a checksum is found in its
// home slot or up to probe slots past it, an empty slot ending the probe;
// compact entries: the home slot's offset, empty when all ones.
template <bool Full, typename Slot>
struct IndexReader {
    const Slot* full;
    const uint32_t* compact;
    uint32_t shift;
    uint64_t lastSlot;
    uint32_t probe;
    uint32_t probeLine;  // slots past the home slot whose line is fetched too

    uint32_t Home(uint32_t c) const { return static_cast<uint32_t>((c * 0x9E370001u) >> shift); }
    // Fetches what a lookup of c reads first: with full entries a miss
    // probes past the home slot, so the line after the home slot's too
    // when the probe can reach it.
    void Fetch(uint32_t c) const {
        const uint32_t h = Home(c);
        if constexpr (Full) {
            __builtin_prefetch(&full[h]);
            __builtin_prefetch(&full[std::min<uint64_t>(uint64_t(h) + probeLine, lastSlot)]);
        } else {
            __builtin_prefetch(&compact[h]);
        }
    }
    bool Find(uint32_t c, uint32_t& o) const {
        const uint32_t h = Home(c);
        if constexpr (Full) {
            if (full[h].checksum == c) {
                o = full[h].offset;
                return true;
            }
            return ProbeFull(full, uint64_t(h) + 1, std::min<uint64_t>(uint64_t(h) + probe, lastSlot), c, o);
        } else {
            o = compact[h];
            return o != 0xFFFFFFFFu;
        }
    }
};

} // namespace qv::diff
