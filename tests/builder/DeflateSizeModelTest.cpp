#include "builder/DeflateSizeModel.h"
#include "builder/ParallelDeflate.h"
#include "builder/WorkerPool.h"
#include "support/TestContents.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Bytes = std::string;
using qvtest::Noise;

// Noise without a three-byte string repeated within 4 KiB: nothing but
// literals, blocks of exactly 32767 bytes (their starts drift out of the
// window).
Bytes LiteralsOnly(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n, '\0');
    std::unordered_map<uint32_t, size_t> seen;
    for (size_t i = 0; i < n; ++i) {
        for (;;) {
            b[i] = static_cast<char>(rng());
            if (i < 2)
                break;
            const uint32_t key = uint32_t(uint8_t(b[i - 2])) << 16 | uint32_t(uint8_t(b[i - 1])) << 8 | uint8_t(b[i]);
            auto it = seen.find(key);
            if (it == seen.end() || i - it->second > 8192) {
                seen[key] = i;
                break;
            }
        }
    }
    return b;
}

Bytes Words(size_t n, unsigned seed) {
    static const char* const words[] = {"alpha ", "beta ", "gamma\n", "delta ", "epsilon ", "zeta, ",
                                        "eta ", "theta. ", "iota ", "kappa ", "lambda ", "mu "};
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < n) {
        b += words[rng() % 12];
        if (rng() % 7 == 0)
            b += std::to_string(rng() % 100000);
    }
    b.resize(n);
    return b;
}

// Long runs of one byte with short islands of noise: the chunks' parses
// step through a run in their own phases and meet only after it.
Bytes Runs(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n, 'r');
    for (size_t at = 0; at < n; at += 100000 + rng() % 300000)
        for (size_t i = at; i < std::min(n, at + 200 + rng() % 2000); ++i)
            b[i] = static_cast<char>(rng());
    return b;
}

Bytes Periodic(size_t n, size_t period, unsigned seed) {
    Bytes unit = Noise(period, seed);
    Bytes b;
    while (b.size() < n)
        b += unit;
    b.resize(n);
    return b;
}

// Symbols with Fibonacci frequencies, shuffled: the optimal code lengths
// pass 15 bits and zlib's fix-up of too long codes runs.
Bytes Skewed(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b;
    uint32_t f0 = 1, f1 = 1;
    for (int s = 0; s < 24; ++s) {
        b.append(f0, static_cast<char>(s * 7 + 1));
        const uint32_t f2 = f0 + f1;
        f0 = f1;
        f1 = f2;
    }
    std::shuffle(b.begin(), b.end(), rng);
    b.resize(std::min(n, b.size()));
    return b;
}

// Pieces of all the kinds above.
Bytes Mixture(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < n) {
        const size_t len = 1 + rng() % 20000;
        switch (rng() % 5) {
        case 0: b += Noise(len, rng()); break;
        case 1: b += Bytes(len, 'z'); break;
        case 2: b += Words(len, rng()); break;
        case 3: b += Periodic(len, 1 + rng() % 300, rng()); break;
        default:
            // Copies from far back.
            for (size_t i = 0; i < len; ++i)
                b += b.size() > 30000 && rng() % 40 ? b[b.size() - 30000 + rng() % 4] : static_cast<char>(rng());
            break;
        }
    }
    b.resize(n);
    return b;
}

// The end of the data lies just past a slide that lands the position
// exactly MAX_DIST into the window; the chain head at the window's first
// byte (the start of a copy of what follows, found nowhere else) is not
// offered then. Text around it, so that the last block is not stored.
Bytes SlideAtTheEnd(uint32_t windowStart, size_t tail, unsigned seed) {
    const uint32_t pos = windowStart + 32506;
    std::mt19937 rng(seed);
    Bytes b = Words(pos + tail, seed);
    for (size_t k = 0; k < std::min<size_t>(tail, 40); ++k)
        b[windowStart + k] = b[pos + k] = static_cast<char>(0x80 | rng());
    return b;
}

uint64_t ZlibLength(const qvtest::TempDir& dir, const Bytes& data) {
    const std::string path = dir.hostPath("data.bin");
    EXPECT_TRUE(qvtest::WriteHostFile(path, data));
    uint64_t length = 0;
    EXPECT_TRUE(DeflatedLength(path, 5, nullptr, length));
    return length;
}

struct ModelCase {
    const char* name;
    Bytes data;
};

} // namespace

TEST(DeflateSizeModel, EqualsZlibsLengthOnEveryKindOfData) {
    std::vector<ModelCase> cases = {
        {"empty", ""},
        {"one byte", "a"},
        {"two bytes", "ab"},
        {"three bytes", "abc"},
        {"a short repeat", "abcabcabcab"},
        {"words", Words(300000, 1)},
        {"words across 1 MiB pieces", Words((1u << 20) + 70001, 2)},
        {"noise: stored blocks", Noise(300000, 3)},
        {"literals only: stored blocks, then out of the window", LiteralsOnly(200000, 4)},
        {"runs", Runs(700000, 5)},
        {"one long run", Bytes(300000, '\0')},
        {"period 3", Periodic(200000, 3, 6)},
        {"period 300", Periodic(200000, 300, 7)},
        {"period 5000 (far, short matches dropped)", Periodic(300000, 5000, 8)},
        {"period 40000 (beyond the window)", Periodic(300000, 40000, 9)},
        {"skewed frequencies", Skewed(60000, 10)},
        {"mixture", Mixture(600000, 11)},
    };
    for (size_t n : {65273u, 65274u, 65275u, 65535u, 65536u, 65537u, 98042u, 131071u, 131072u})
        cases.push_back({"around the window's edges", Mixture(n, 12 + unsigned(n))});
    for (uint32_t start : {32768u, 65536u})
        for (size_t tail : {4u, 100u, 261u})
            cases.push_back({"a slide at the end", SlideAtTheEnd(start, tail, 20 + unsigned(tail))});

    qvtest::TempDir dir;
    CWorkerPool pool(4);
    for (const auto& c : cases) {
        const uint64_t expected = ZlibLength(dir, c.data);
        const auto* p = reinterpret_cast<const uint8_t*>(c.data.data());
        // Chunks of 2 MiB, a few windows, and less than a window: single
        // chunks, and many chunks meeting (or not) across their edges.
        for (size_t chunk : {kDeflateModelChunk, size_t(100000), size_t(7001)}) {
            for (unsigned threads : {1u, 4u}) {
                DeflateSizeOptions options;
                options.pool = threads > 1 ? &pool : nullptr;
                options.threads = threads;
                options.chunk = chunk;
                uint64_t length = 0;
                EXPECT_TRUE(ExactDeflatedLength(p, c.data.size(), options, length));
                EXPECT_EQ(length, expected)
                    << c.name << ", " << c.data.size() << " bytes, chunk " << chunk << ", " << threads << " threads";
            }
        }
    }
}

TEST(DeflateSizeModel, AStopEndsTheCountWithoutALength) {
    const Bytes data = Words(400000, 30);
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    CWorkerPool pool(3);
    std::atomic<bool> stop{true};
    for (unsigned threads : {1u, 3u}) {
        DeflateSizeOptions options;
        options.pool = threads > 1 ? &pool : nullptr;
        options.threads = threads;
        options.chunk = 50000;
        options.stop = &stop;
        uint64_t length = 1;
        EXPECT_FALSE(ExactDeflatedLength(p, data.size(), options, length));
        EXPECT_EQ(length, 0u);
    }
    // The pool is left as it was: later work runs to its end.
    stop = false;
    DeflateSizeOptions options;
    options.pool = &pool;
    options.threads = 3;
    options.chunk = 50000;
    options.stop = &stop;
    uint64_t length = 0;
    EXPECT_TRUE(ExactDeflatedLength(p, data.size(), options, length));
    qvtest::TempDir dir;
    EXPECT_EQ(length, ZlibLength(dir, data));
}
