/*
 * Holds plain data and constants that pass between the engine and its callers, with no logic of
 * its own. Settings go in through the option, limit and window structs, whose defaults make a
 * default-constructed object complete. What happened comes back as a result code and in the
 * statistics structs, which start at zero. The numbers of both enums are written out, so a new
 * entry does not shift the others.
 */
#pragma once
// Options, memory limits, window sizes, statistics and result codes of the
// differencing engine.

#include <cstdint>

// Result codes.
enum DiffResult : int {
    // Must stay 0: callers test codes with "if (int rc = ...)", and OpPipe's failed uses 0 for no
    // failure yet.
    kDiffOk = 0,
    // The scan returns this as soon as a progress Report returns false.
    kDiffAborted = 1,
    kDiffSourceMissing = 100,
    kDiffTargetMissing = 101,
    kDiffDiffMissing = 102,
    kDiffSourceOpen = 103,
    kDiffTargetOpen = 104,  // create: target cannot be opened; apply: output cannot be created
    kDiffDiffOpen = 105,
    kDiffSourceTooLarge = 106,
    kDiffTargetTooLarge = 107,
    kDiffDiffTooLarge = 108,
    kDiffSourceLoad = 109,
    // In the scan, the first block of the target could not be had in full.
    kDiffTargetRead = 110,
    kDiffDiffRead = 111,
    kDiffReserve = 200,
    kDiffNoIndexLayout = 201,
    kDiffIndexTooLarge = 202,
    kDiffCommit = 203,
    kDiffIndexSource = 300,
    // Covers the add code and the literal bytes after it: a code that cannot be encoded or a short
    // write of either ends here. From the writer thread it reaches the scan through a later Push
    // or Finish.
    kDiffWriteAdd = 301,
    kDiffWriteCopy = 302,
    kDiffRenameTemp = 303,
    // An operation that is neither an add nor a copy.
    kDiffBadOp = 304,
    kDiffBadHeader = 400,
    kDiffBadMagic = 401,
    kDiffBadKind = 402,
    kDiffCodeTooLong = 403,
    kDiffBadCode = 404,
    kDiffShortAdd = 405,
    kDiffShortSource = 406,
    kDiffEndNotLast = 407,
    kDiffSizeMismatch = 408,
    kDiffSetOutputSize = 409,
};

// Checkpoint ids passed to CDiffProgress::OnCheckpoint.
enum DiffCheckpoint : int {
    kCpCreateStart = 0,
    kCpPassStart = 1,
    kCpPathsExist = 2,
    kCpBeforeCommit = 3,
    kCpBeforeHeader = 4,
    kCpEmptyTarget = 5,
    kCpSingleAdd = 6,
    kCpBeforeSourceLoad = 7,
    kCpBeforeIndex = 8,
    kCpBeforeScan = 9,
    kCpBeforeFlush = 10,
    kCpAfterEnd = 11,
    kCpBeforeDecommit = 12,
    kCpPassEnd = 13,
    kCpCreateEnd = 14,
    kCpApplyStart = 15,
    kCpApplyPathsExist = 16,
    kCpDecodeStart = 17,
    kCpOutputSizeKnown = 18,
    kCpApplyBeforeCommit = 19,
    kCpApplyBeforeSourceLoad = 20,
    kCpBeforeCodes = 21,
    kCpDecodeEnd = 22,
    kCpApplyBeforeDecommit = 23,
    kCpApplyEnd = 24,
};

struct DiffCreateOptions {
    // The largest uint32_t, 4 GiB less one byte; the scan keeps sizes and positions in that type.
    uint64_t maxFileSize = 0xFFFFFFFFull;
    uint32_t probeLimit = 9;
    uint32_t opQueueLength = 4096;
    bool compactEntriesAllowed = true;
    bool commitExactly = true;
    bool limitToReserveBudget = false;
    uint32_t lowMemoryMode = 0;
    uint32_t multipass = 1;
    // The default is five minutes.
    uint32_t multipassTimeLimit = 300000;  // ms; 0 = no limit
    uint32_t passes = 0;
    uint32_t fixedBlockSize = 16;
    bool automaticBlockSize = true;
    bool growBlockSize = true;
};

// Both flags default to the opposite of their namesakes in DiffCreateOptions.
struct DiffApplyOptions {
    uint64_t maxFileSize = 0xFFFFFFFFull;
    bool commitExactly = false;
    bool limitToReserveBudget = true;
};

struct DiffMemoryLimits {
    uint32_t byteLimit = 0;           // 0: limitPercent of physical memory
    // 8 MiB.
    uint32_t minimumFree = 0x800000;
    uint32_t reservePercent = 12;
    uint32_t limitPercent = 80;
};

// A maximum of 0xFFFFFFFF stands for the file size.
struct DiffCreateWindowSizes {
    uint32_t sourceWindow = 512;
    // 64 KiB, 1 MiB and 32 MiB.
    uint32_t targetSmall = 0x10000, targetLarge = 0x100000, targetMax = 0x2000000;
    uint32_t writerSmall = 0x10000, writerLarge = 0x80000, writerMax = 0x400000;
    uint32_t ringSmall = 4096, ringLarge = 0x40000, ringMax = 0x100000;
    bool tryWholeSource = true;
    // The scan along walked paths needs the target buffered from 0 to its end, and a source
    // buffer; otherwise it falls back to ScanTargetWith.
    bool tryWholeTarget = true;
    bool growWindows = true;
    bool useLargeSizes = true;
};

struct DiffApplyWindowSizes {
    uint32_t diffSmall = 0x10000, diffLarge = 0x80000, diffMax = 0x2000000;
    // 64 KiB, 512 KiB and 60 MiB; the last is 15 times the maximum for create.
    uint32_t writerSmall = 0x10000, writerLarge = 0x80000, writerMax = 0x3C00000;
    bool tryWholeSource = true;
    bool tryWholeOutput = false;
    bool tryWholeDiff = true;
    bool growWindows = true;
    bool useLargeSizes = false;
};

struct DiffPassStats {
    uint64_t availablePhysical = 0;
    uint64_t reserveBudget = 0;
    uint64_t freeBudget = 0;
    uint64_t reservedSize = 0;
    uint64_t committedSize = 0;
    uint32_t blockSize = 0;
    uint64_t slots = 0;
    uint32_t targetWindow = 0, secondTargetWindow = 0, sourceWindow = 0, writer = 0, ring = 0;
    uint64_t diffSize = 0;
    uint32_t milliseconds = 0;
    bool fullEntries = false;
    // Starts equal to kDiffOk, so an entry that was never filled in also reads as success.
    int result = 0;
};

struct DiffCreateStats {
    uint64_t totalPhysical = 0;
    uint64_t sourceSize = 0;
    uint64_t targetSize = 0;
    uint32_t optimumBlockSize = 0;
    uint32_t totalMilliseconds = 0;
    uint32_t passesRun = 0;
    uint32_t bestPass = 0;
    // Fixed room for 11 entries, so an index must stay within 0 to 10.
    DiffPassStats passes[11];
};

struct DiffApplyStats {
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t reserveBudget = 0;
    uint64_t freeBudget = 0;
    uint64_t reservedSize = 0;
    uint64_t committedSize = 0;
    uint64_t sourceSize = 0;
    uint64_t diffSize = 0;
    uint64_t targetSize = 0;
    uint64_t headerTargetSize = 0;
    uint32_t decodeMilliseconds = 0;
    uint32_t totalMilliseconds = 0;
    uint32_t diffWindow = 0, writer = 0, sourceWindow = 0;
    int result = 0;
};
