// The engine's own threads when their work throws (no memory for a list
// of hits, say): the failure comes out where the engine handles it, or the
// work falls back to the engine's thread, never std::terminate in a thread
// of its own.

#include "diff/RunInParts.h"
#include "diff/ScanSpeculation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>

TEST(WorkerThreadFailure, APartThatThrowsComesOutOnTheCallingThreadAfterTheOthersEnd) {
    // Part 0 runs on the calling thread, the others on threads of their own.
    for (uint32_t thrower : {0u, 1u, 3u}) {
        SCOPED_TRACE(thrower);
        std::atomic<int> ended{0};
        EXPECT_THROW(qv::diff::RunInParts(4,
                                          [&](uint32_t k) {
                                              if (k == thrower)
                                                  throw std::bad_alloc();
                                              ++ended;
                                          }),
                     std::bad_alloc);
        EXPECT_EQ(ended.load(), 3);
    }
    // Two that throw: one exception, the other parts' work done.
    std::atomic<int> ended{0};
    EXPECT_THROW(qv::diff::RunInParts(5,
                                      [&](uint32_t k) {
                                          if (k % 2 == 1)
                                              throw std::runtime_error("part");
                                          ++ended;
                                      }),
                 std::runtime_error);
    EXPECT_EQ(ended.load(), 3);
}

TEST(WorkerThreadFailure, AWalkThatThrowsLeavesItsChunkToTheScan) {
    constexpr uint32_t kChunk = 100, kChunks = 40, kBroken = 3;
    CScanSpeculation speculation;
    std::atomic<bool> reached{false};
    ASSERT_TRUE(speculation.Start(kChunk * kChunks, kChunk, 3, 6, [&](uint32_t first, uint32_t end, ScanPath& path) {
        if (first == kBroken * kChunk) {
            reached = true;
            reached.notify_all();
            throw std::bad_alloc();
        }
        path.hits.assign(1, PathHit{first, first, 7, 1, 0, 0});
        path.tailFrom = end;
    }));
    // The scan is in chunk 0, so a worker takes the broken chunk: the scan
    // moves on once it has.
    reached.wait(false);
    for (uint32_t k = 0; k < kChunks; ++k) {
        SCOPED_TRACE(k);
        const ScanPath* path = speculation.Take(k);
        if (k == kBroken) {
            EXPECT_EQ(path, nullptr);
        } else if (path) {
            // What a worker walked is its chunk's, whatever the broken one did.
            ASSERT_EQ(path->hits.size(), 1u);
            EXPECT_EQ(path->hits[0].position, k * kChunk);
            EXPECT_EQ(path->tailFrom, (k + 1) * kChunk);
        }
    }
    speculation.Stop();
}
