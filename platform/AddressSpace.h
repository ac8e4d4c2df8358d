#pragma once
// Address-space reservation: a block of inaccessible address space is
// reserved once, then parts of it are committed (made read-write) and
// decommitted (pages handed back, made inaccessible again).

#include <cstddef>
#include <cstdint>

namespace qv::platform {

// The system page size (asked once).
size_t PageSize();

// Reserves size bytes anywhere (PROT_NONE, MAP_NORESERVE); null on failure.
void* ReserveAddressSpace(size_t size);
// Makes [base, base + size) read-write; false on failure.
bool CommitMemory(void* base, size_t size);
// Drops the pages of [base, base + size) and makes the range inaccessible.
bool DecommitMemory(void* base, size_t size);
// Unmaps a reservation.
bool ReleaseAddressSpace(void* base, size_t size);
// True when committed memory of 2 MiB and more can get transparent huge
// pages (the system has them on for all memory or where asked; asked once).
bool HugePagesAvailable();

// Size of the largest unmapped range of the process's address space below
// the top of the user address range; its start in *base when given.
uint64_t LargestFreeRegion(uintptr_t* base = nullptr);
// The usable address range of a process.
uintptr_t LowestUserAddress();
uintptr_t HighestUserAddress();

// Page-aligned memory straight from the system (for unbuffered I/O).
void* AllocatePages(size_t size);
void FreePages(void* p, size_t size);

// For a long run that frees large passing buffers among long-lived small
// objects: allocations of at least threshold bytes are mapped on their own
// (a fixed bound, not one that grows with what was freed), and the heap's
// free top goes back to the system beyond trimBytes.
void KeepLargeAllocationsApart(size_t threshold, size_t trimBytes);
// Gives the whole free pages inside the heap back to the system.
void ReturnFreeHeapPages();

} // namespace qv::platform
