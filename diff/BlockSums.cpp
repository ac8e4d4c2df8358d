/*
 * Computes the checksums of many consecutive equal-length blocks, either with a plain loop or with
 * AVX-512 code that gives the same values. The vector path splits the 16-bit table into byte
 * tables, looks up 64 input bytes at once and adds up the plain and the position-weighted table
 * values, from which both checksum halves follow. Block lengths 8, 16 and 32 share a vector
 * between several blocks; other lengths go through OneBlock one by one. The choice between the two
 * paths is made once, on first use, from the processor's features.
 */
#include "diff/BlockSums.h"

#include "diff/RollingChecksum.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define QV_BLOCKSUMS_X86 1
// GCC 12 takes the "undefined" pass-through operands inside its AVX-512
// intrinsics for uninitialized variables.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#endif

void BlockSumsPortable(const uint8_t* p, uint32_t len, uint32_t n, uint32_t* out) {
    const uint16_t* tab = CRollingChecksum::Table();
    for (uint32_t i = 0; i < n; ++i, p += len) {
        uint32_t s1 = 1, s2 = 0;
        // Adding s1 into s2 after each byte counts byte k (len - k) times. For two table values a
        // and b, s2 = (1 + a) + (1 + a + b) = 2 * (1 + a + b) - b, the closed form the vector code
        // uses. Overflow is harmless, as only the low 16 bits of both sums are kept.
        for (uint32_t k = 0; k < len; ++k) {
            s1 += tab[p[k]];
            s2 += s1;
        }
        out[i] = (s2 << 16) | (s1 & 0xFFFF);
    }
}

#ifdef QV_BLOCKSUMS_X86
namespace {

// Only functions marked with this are compiled for AVX-512, so they must be reached through
// Resolve's processor check.
#define QV_AVX512 __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// The table's low and high bytes, 64 entries to a register: lo 0-63,
// 64-127, 128-191, 192-255, then hi likewise.
struct alignas(64) SplitTable {
    uint8_t bytes[8][64];
    SplitTable() {
        const uint16_t* tab = CRollingChecksum::Table();
        for (int v = 0; v < 256; ++v) {
            // Value 130 lands in row 2, column 2, its high byte in row 6.
            bytes[v / 64][v % 64] = static_cast<uint8_t>(tab[v]);
            bytes[4 + v / 64][v % 64] = static_cast<uint8_t>(tab[v] >> 8);
        }
    }
};

struct Tables {
    __m512i t[8];
};

QV_AVX512 inline void LoadTables(Tables& t) {
    static const SplitTable split;
    // The aligned load needs the 64-byte alignment of SplitTable.
    for (int k = 0; k < 8; ++k) t.t[k] = _mm512_load_si512(split.bytes[k]);
}

// The low and high bytes of the table values of the 64 bytes in x.
QV_AVX512 inline void Lookup(const Tables& t, __m512i x, __m512i& lo, __m512i& hi) {
    // A two-register permute sees only the low 7 bits of an index, so the top bit chooses between
    // two of them. Byte 200 has its top bit set and 72 in the low bits, which is entry 8 of the
    // second register, table entry 192 + 8.
    const __mmask64 upper = _mm512_movepi8_mask(x);
    lo = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(t.t[0], x, t.t[1]),
                                _mm512_permutex2var_epi8(t.t[2], x, t.t[3]));
    hi = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(t.t[4], x, t.t[5]),
                                _mm512_permutex2var_epi8(t.t[6], x, t.t[7]));
}

// Per 8 bytes (a 64-bit lane): the sum of the table values in the low
// half, the sum of weight * value (mod 2^32) in the high half. Weights
// are bytes 0..63.
QV_AVX512 inline __m512i LaneSums(__m512i lo, __m512i hi, __m512i weights) {
    const __m512i zero = _mm512_setzero_si512();
    // maddubs saturates at 32767, but two products of at most 255 * 63 stay below that. The
    // high-byte products wrap at 16 bits after the shift, so only the low 16 bits of the weighted
    // sum are exact, which is all the checksum uses.
    const __m512i w16 = _mm512_add_epi16(_mm512_maddubs_epi16(lo, weights),
                                         _mm512_slli_epi16(_mm512_maddubs_epi16(hi, weights), 8));
    const __m512i w32 = _mm512_madd_epi16(w16, _mm512_set1_epi16(1));
    const __m512i w = _mm512_add_epi32(w32, _mm512_srli_epi64(w32, 32));
    // At most 8 * 65535 per lane, so the plain sum cannot carry into the weighted half.
    const __m512i s = _mm512_add_epi64(_mm512_sad_epu8(lo, zero), _mm512_slli_epi64(_mm512_sad_epu8(hi, zero), 8));
    return _mm512_add_epi64(s, _mm512_slli_epi64(w, 32));
}

// One block of any length, 64 bytes at a time; the last ones masked.
QV_AVX512 uint32_t OneBlock(const Tables& t, const uint8_t* p, uint32_t len) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i index = _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45,
                                          44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26,
                                          25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6,
                                          5, 4, 3, 2, 1, 0);
    __m512i sum = zero, prefixes = zero, weighted = zero;
    const uint32_t vectors = (len + 63) / 64;
    for (uint32_t v = 0; v < vectors; ++v) {
        const uint32_t left = len - v * 64;
        __m512i lo, hi;
        if (left >= 64) {
            Lookup(t, _mm512_loadu_si512(p + v * 64), lo, hi);
        } else {
            // Here left is 1 to 63, so the shift is defined. The masked load does not touch memory
            // past the block.
            const __mmask64 m = (uint64_t(1) << left) - 1;
            Lookup(t, _mm512_maskz_loadu_epi8(m, p + v * 64), lo, hi);
            // The masked-off bytes were loaded as 0 and then looked up like real ones; table entry
            // 0 need not be 0, so their results are cleared too.
            lo = _mm512_maskz_mov_epi8(m, lo);
            hi = _mm512_maskz_mov_epi8(m, hi);
        }
        // Must come before sum is updated: prefixes adds up the totals of the earlier vectors. For
        // vector sums A, B, C it ends as 2A + B, and 2 * (A + B + C) - (2A + B) = B + 2C, each sum
        // times its vector number.
        prefixes = _mm512_add_epi64(prefixes, sum);
        sum = _mm512_add_epi64(sum, _mm512_add_epi64(_mm512_sad_epu8(lo, zero),
                                                     _mm512_slli_epi64(_mm512_sad_epu8(hi, zero), 8)));
        weighted = _mm512_add_epi16(weighted, _mm512_add_epi16(_mm512_maddubs_epi16(lo, index),
                                                               _mm512_slli_epi16(_mm512_maddubs_epi16(hi, index), 8)));
    }
    const uint64_t a = static_cast<uint64_t>(_mm512_reduce_add_epi64(sum));
    const uint64_t q = static_cast<uint64_t>(_mm512_reduce_add_epi64(prefixes));
    const uint32_t w = static_cast<uint32_t>(_mm512_reduce_add_epi32(_mm512_madd_epi16(weighted, _mm512_set1_epi16(1))));
    // Sum of v * (the sum of vector v) = (vectors - 1) * a - q.
    const uint32_t m = static_cast<uint32_t>(64 * ((vectors - 1) * a - q)) + w;
    const uint32_t s1 = static_cast<uint32_t>(1 + a);
    const uint32_t s2 = len * s1 - m;
    return (s2 << 16) | (s1 & 0xFFFF);
}

// Blocks of 8, 16 or 32 bytes, 64 / L of them to a vector.
template <uint32_t L>
QV_AVX512 void SmallBlocks(const Tables& t, const uint8_t* p, uint32_t n, uint32_t* out) {
    constexpr uint32_t kPer = 64 / L;
    constexpr int kShift = L == 8 ? 3 : L == 16 ? 4 : 5;
    constexpr char m = static_cast<char>(L - 1);
    // The position of a byte within its own block: for L = 16, byte 20 gets weight 4.
    const __m512i weights = _mm512_and_si512(
        _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41, 40,
                        39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16,
                        15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0),
        _mm512_set1_epi8(m));
    const __m512i one = _mm512_set1_epi64(1);
    const __m512i low16 = _mm512_set1_epi32(0xFFFF);
    // Where the blocks' values are: 32-bit elements 0, 4, 8, 12 (L 16) or 0, 8 (L 32).
    const __m512i pick = L == 16 ? _mm512_setr_epi32(0, 4, 8, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
                                 : _mm512_setr_epi32(0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const uint32_t vectors = n / kPer;
    for (uint32_t v = 0; v < vectors; ++v, p += 64, out += kPer) {
        __m512i lo, hi;
        Lookup(t, _mm512_loadu_si512(p), lo, hi);
        __m512i x = LaneSums(lo, hi, weights);
        // Adds the neighbouring 8-byte lane, then for L = 32 the neighbouring 16 bytes, so the
        // first lane of a block holds the sums of the whole block.
        if constexpr (L >= 16) x = _mm512_add_epi64(x, _mm512_shuffle_epi32(x, _MM_PERM_BADC));
        if constexpr (L >= 32) x = _mm512_add_epi64(x, _mm512_shuffle_i64x2(x, x, _MM_SHUFFLE(2, 3, 0, 1)));
        const __m512i s1 = _mm512_add_epi64(x, one);
        // Shifting by kShift multiplies s1 by L. Only the low 32 bits of a lane matter from here
        // on; the upper half is leftover that the stores below drop.
        const __m512i s2 = _mm512_sub_epi32(_mm512_slli_epi32(s1, kShift), _mm512_srli_epi64(x, 32));
        const __m512i val = _mm512_or_si512(_mm512_slli_epi32(s2, 16), _mm512_and_si512(s1, low16));
        if constexpr (L == 8) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm512_cvtepi64_epi32(val));
        } else if constexpr (L == 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                             _mm512_castsi512_si128(_mm512_permutexvar_epi32(pick, val)));
        } else {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                             _mm512_castsi512_si128(_mm512_permutexvar_epi32(pick, val)));
        }
    }
    // Blocks too few to fill a vector: with L = 16 and n = 10, two vectors cover 8 and this loop
    // does the last 2.
    for (uint32_t i = vectors * kPer; i < n; ++i, p += L) *out++ = OneBlock(t, p, L);
}

QV_AVX512 void BlockSumsAvx512(const uint8_t* p, uint32_t len, uint32_t n, uint32_t* out) {
    Tables t;
    LoadTables(t);
    switch (len) {
    case 8:
        SmallBlocks<8>(t, p, n, out);
        return;
    case 16:
        SmallBlocks<16>(t, p, n, out);
        return;
    case 32:
        SmallBlocks<32>(t, p, n, out);
        return;
    default:
        for (uint32_t i = 0; i < n; ++i, p += len) out[i] = OneBlock(t, p, len);
    }
}

using SumsFn = void (*)(const uint8_t*, uint32_t, uint32_t, uint32_t*);

SumsFn Resolve() {
    __builtin_cpu_init();
    // All three features are needed, since the marked functions may use instructions from any of
    // them.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi"))
        return BlockSumsAvx512;
    return BlockSumsPortable;
}

SumsFn Chosen() {
    static const SumsFn fn = Resolve();
    return fn;
}

} // namespace

void BlockSums(const uint8_t* p, uint32_t len, uint32_t n, uint32_t* out) { Chosen()(p, len, n, out); }

bool BlockSumsVectorized() { return Chosen() != BlockSumsPortable; }

#else

void BlockSums(const uint8_t* p, uint32_t len, uint32_t n, uint32_t* out) { BlockSumsPortable(p, len, n, out); }

bool BlockSumsVectorized() { return false; }

#endif
