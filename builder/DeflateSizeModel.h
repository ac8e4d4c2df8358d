#pragma once
// The length of the raw deflate stream zlib makes of a block in memory at
// level 5 (memory level 9, default strategy, fed in 1 MiB pieces), counted
// without writing it, with the parse spread over several threads.
//
// The parse is zlib's lazy matcher, step for step. Right after a match (and
// at a fresh start) nothing of the parser's state but its position and its
// hash chains matters, and the chains hold the same positions in reach
// whoever inserted them; so a parse started fresh at a chunk's first byte,
// its chains primed with the 32 KiB before it, is the true one from the
// first place where it and the parse coming from before both stand right
// after a match. Each chunk's parse runs on past its end until it meets the
// next one's that way; one pass then takes the true tokens in order, cuts
// them into zlib's blocks and sizes each block as zlib would.

#include <atomic>
#include <cstddef>
#include <cstdint>

class CWorkerPool;

constexpr size_t kDeflateModelChunk = 2u << 20;

struct DeflateSizeOptions {
    // Helpers run there as tasks (the larger the work left, the sooner);
    // null: the caller parses everything itself.
    CWorkerPool* pool = nullptr;
    // Parses at once, the caller's included.
    unsigned threads = 1;
    size_t chunk = kDeflateModelChunk;
    const std::atomic<bool>* stop = nullptr;
};

// False when stop was set meanwhile or a chunk's parse failed (length is
// then 0). Positions are 32-bit: size stays below 4 GiB.
bool ExactDeflatedLength(const uint8_t* data, size_t size, const DeflateSizeOptions& options, uint64_t& length);
