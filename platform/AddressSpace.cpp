/*
 * Manages memory through the Linux calls mmap, mprotect, madvise and munmap, reads /proc and /sys
 * for the limits of the address space, and tunes the glibc heap. A range is first reserved without
 * access, then parts of it are committed and decommitted in place, and at the end it is unmapped.
 * No sizes are recorded here, so the caller keeps each base and size and passes them back.
 */
#include "platform/AddressSpace.h"

#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace qv::platform {

size_t PageSize() {
    static const size_t page = [] {
        long p = sysconf(_SC_PAGESIZE);
        return p > 0 ? static_cast<size_t>(p) : size_t(4096);
    }();
    return page;
}

namespace {
// Large reservations start on a huge-page boundary, so that committed
// memory can be backed by transparent huge pages (far fewer page faults).
constexpr size_t kHugePage = size_t(2) << 20;
}

void* ReserveAddressSpace(size_t size) {
    if (size == 0) return nullptr;
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
    if (size >= kHugePage) {
        void* p = mmap(nullptr, size + kHugePage, PROT_NONE, flags, -1, 0);
        if (p != MAP_FAILED) {
            uintptr_t start = reinterpret_cast<uintptr_t>(p);
            // The extra huge page guarantees that an aligned start with size bytes after it fits.
            // For 2 MiB, a 4 MiB mapping at 0x7f0000101000 gives the aligned start 0x7f0000200000;
            // the 0xFF000 bytes before the block and the 0x101000 after it are unmapped, so the
            // caller later releases exactly size bytes.
            uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t(kHugePage) - 1);
            if (aligned > start) munmap(p, aligned - start);
            uintptr_t end = start + size + kHugePage, alignedEnd = aligned + size;
            if (end > alignedEnd) munmap(reinterpret_cast<void*>(alignedEnd), end - alignedEnd);
            return reinterpret_cast<void*>(aligned);
        }
    }
    // Reached for small sizes, and also when the padded mapping failed, since the exact size may
    // still fit.
    void* p = mmap(nullptr, size, PROT_NONE, flags, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

bool CommitMemory(void* base, size_t size) {
    if (!base) return false;
    if (size == 0) return true;
    if (mprotect(base, size, PROT_READ | PROT_WRITE) != 0) return false;
#ifdef MADV_HUGEPAGE
    if (size >= kHugePage) madvise(base, size, MADV_HUGEPAGE);
#endif
    return true;
}

bool DecommitMemory(void* base, size_t size) {
    if (!base) return false;
    if (size == 0) return true;
    // For private anonymous memory this drops the contents, so a later commit reads zeros. The
    // protection is changed even when this call fails, but true needs both to succeed.
    bool ok = madvise(base, size, MADV_DONTNEED) == 0;
    return mprotect(base, size, PROT_NONE) == 0 && ok;
}

bool ReleaseAddressSpace(void* base, size_t size) {
    if (!base) return false;
    return munmap(base, size) == 0;
}

bool HugePagesAvailable() {
    static const bool on = [] {
        FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
        if (!f) return false;
        char line[128] = {};
        const bool read = std::fgets(line, sizeof line, f) != nullptr;
        std::fclose(f);
        // The kernel puts the active mode in brackets, so "[never]" gives false.
        return read && (std::strstr(line, "[always]") || std::strstr(line, "[madvise]"));
    }();
    return on;
}

uintptr_t LowestUserAddress() {
    static const uintptr_t low = [] {
        uintptr_t v = 0x10000;
        if (FILE* f = std::fopen("/proc/sys/vm/mmap_min_addr", "r")) {
            unsigned long long x = 0;
            if (std::fscanf(f, "%llu", &x) == 1 && x > 0) v = static_cast<uintptr_t>(x);
            std::fclose(f);
        }
        return v;
    }();
    return low;
}

uintptr_t HighestUserAddress() {
    // 47-bit user space on x86-64 and most 64-bit Linux targets.
    if (sizeof(void*) == 8) return (uintptr_t(1) << 47) - PageSize();
    return uintptr_t(0xFFFF0000u);
}

uint64_t LargestFreeRegion(uintptr_t* base) {
    uintptr_t prevEnd = LowestUserAddress();
    const uintptr_t top = HighestUserAddress();
    uint64_t best = 0;
    uintptr_t bestBase = 0;
    FILE* f = std::fopen("/proc/self/maps", "r");
    if (!f) return 0;
    char line[512];
    // Measures the gap from the highest mapping end so far to start, which relies on the kernel
    // listing mappings in ascending order.
    auto consider = [&](uintptr_t start) {
        if (start > top) start = top;
        if (start > prevEnd && start - prevEnd > best) {
            best = start - prevEnd;
            bestBase = prevEnd;
        }
    };
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long s = 0, e = 0;
        if (std::sscanf(line, "%llx-%llx", &s, &e) != 2) continue;
        consider(static_cast<uintptr_t>(s));
        // Only a larger end counts, so a mapping below the lowest user address cannot move prevEnd
        // back.
        if (static_cast<uintptr_t>(e) > prevEnd) prevEnd = static_cast<uintptr_t>(e);
    }
    std::fclose(f);
    // The gap above the last mapping has no following line to close it.
    consider(top);
    if (base) *base = bestBase;
    return best;
}

void* AllocatePages(size_t size) {
    if (size == 0) return nullptr;
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void FreePages(void* p, size_t size) {
    if (p && size) munmap(p, size);
}

void KeepLargeAllocationsApart(size_t threshold, size_t trimBytes) {
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(threshold));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(trimBytes));
}

void ReturnFreeHeapPages() { malloc_trim(0); }

} // namespace qv::platform
