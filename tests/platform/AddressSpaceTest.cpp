/*
 * Takes address space through its life of reserve, commit, decommit and release, then checks that
 * the largest free region reported lies within the user range and that a large reservation works.
 */
#include "platform/AddressSpace.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qv::platform;

TEST(AddressSpace, ReserveCommitDecommitRelease) {
    const size_t page = PageSize();
    ASSERT_GE(page, 4096u);
    const size_t size = 64 * page;
    auto* base = static_cast<uint8_t*>(ReserveAddressSpace(size));
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(CommitMemory(base, 4 * page));
    std::memset(base, 0xAB, 4 * page);
    EXPECT_EQ(base[4 * page - 1], 0xAB);
    // Decommitted pages come back zeroed.
    ASSERT_TRUE(DecommitMemory(base, 4 * page));
    // Commits twice as much as before, so the check covers the four pages that held 0xAB as well
    // as four never used.
    ASSERT_TRUE(CommitMemory(base, 8 * page));
    EXPECT_EQ(base[0], 0);
    EXPECT_EQ(base[8 * page - 1], 0);
    EXPECT_TRUE(ReleaseAddressSpace(base, size));
    // A size of zero and a null base are refused by return value.
    EXPECT_EQ(ReserveAddressSpace(0), nullptr);
    EXPECT_FALSE(CommitMemory(nullptr, page));
}

TEST(AddressSpace, LargestFreeRegionIsUsable) {
    uintptr_t base = 0;
    uint64_t largest = LargestFreeRegion(&base);
    EXPECT_GT(largest, uint64_t(1) << 32);
    EXPECT_GE(base, LowestUserAddress());
    // The end of the region is exclusive, hence the page of slack above the highest address.
    EXPECT_LE(base + largest, HighestUserAddress() + PageSize());
    // A reservation of 4 GiB without backing store succeeds.
    void* p = ReserveAddressSpace(size_t(4) << 30);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(ReleaseAddressSpace(p, size_t(4) << 30));
}
