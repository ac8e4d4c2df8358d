#pragma once
// The state of a creation whose further passes run beside the first one:
// the plan of every pass, made before the first one commits, and what each
// further pass's own engine gave. Private to the engine.

#include "diff/DiffEngine.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// What an engine for one further pass takes from the engine of the run.
struct CDiffEngine::PassSettings {
    DiffCreateOptions options;
    DiffCreateWindowSizes windows;
    DiffMemoryLimits limits;
    uint32_t pageSize = 0, growthStep = 0;
    uint32_t scanWorkers = 0, scanMinPositions = 0, scanChunk = 1;
    uint32_t indexWorkers = 0, indexMinBlocks = 0;
    uint64_t reservedSize = 0;
    uint32_t indexBudget = 0, capFull = 0, capCompact = 0;
};

struct CDiffEngine::ConcurrentPasses {
    struct Pass {
        // The plan: the block size the pass starts with, and the layout,
        // windows and commitment it then chooses.
        uint32_t startBlock = 0, block = 0;
        bool full = false;
        uint64_t slots = 0;
        PlannedWindows windows{};
        uint64_t need = 0;

        // What the pass gave; written by its thread, read after the join.
        std::thread thread;
        std::atomic<bool> done{false};
        bool ran = false;
        std::string tempName;
        int rc = 0;
        uint64_t size = 0;
        uint32_t ms = 0;
        uint64_t peak = 0;
        DiffPassStats stats;
        uint32_t bits = 0, shift = 32;
        uint64_t total = 0;
        bool taken = false;
    };

    PassSettings settings;
    std::string source, target, prefix;
    uint64_t sourceSize = 0, targetSize = 0;
    // passes[k] is pass k + 1.
    std::vector<std::unique_ptr<Pass>> passes;
    bool active = false;
    // The first pass's threads while the others run beside it, and the
    // engine's own settings, given back after it.
    bool shared = false;
    uint32_t scanWorkers = 0, indexWorkers = 0;
    // The commitment of the first pass, and of all passes together.
    uint64_t firstPeak = 0, peak = 0;

    // Joins what still runs and removes the temporary files nobody took.
    ~ConcurrentPasses();
};
