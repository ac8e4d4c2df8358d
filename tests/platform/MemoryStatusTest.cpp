/*
 * Feeds the memory query with literal meminfo text and a fake cgroup tree, then asks the real
 * host. The parsers take their text and root folder as arguments, so those cases do not depend on
 * the machine. The override is static state that outlives a test.
 */
#include "platform/MemoryStatus.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qv::platform;
using qvtest::TempDir;

TEST(MemoryStatus, ParsesMeminfo) {
    MemoryStatus s;
    ASSERT_TRUE(CMemoryStatus::ParseMeminfo("MemTotal:       16384000 kB\nMemFree:  1000 kB\nMemAvailable:   8192000 kB\n", s));
    EXPECT_EQ(s.total, 16384000ull * 1024);
    EXPECT_EQ(s.available, 8192000ull * 1024);
    // Old kernels without MemAvailable.
    ASSERT_TRUE(CMemoryStatus::ParseMeminfo("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 20 kB\nCached: 30 kB\n", s));
    // Without MemAvailable the value is the sum of free, buffers and cached: 100 + 20 + 30 = 150
    // kB.
    EXPECT_EQ(s.available, 150ull * 1024);
    EXPECT_FALSE(CMemoryStatus::ParseMeminfo("garbage", s));
}

TEST(MemoryStatus, CgroupLimits) {
    TempDir d;
    // v2: the process's group and a tighter limit above it.
    qvtest::WriteHostFile(d.hostPath("cg/a/b/memory.max"), "max\n");
    qvtest::WriteHostFile(d.hostPath("cg/a/memory.max"), "1073741824\n");
    qvtest::WriteHostFile(d.hostPath("cg/a/memory.current"), "73741824\n");
    auto v2 = CMemoryStatus::ReadCgroupLimit("0::/a/b\n", d.hostPath("cg"));
    // The group's own "max" sets no limit, so the one from its parent applies, and the usage has
    // to come from that same level.
    ASSERT_TRUE(v2.has_value());
    EXPECT_EQ(v2->limit, 1073741824u);
    EXPECT_EQ(v2->usage, 73741824u);
    // v1: memory controller line; "no limit" is a huge number.
    qvtest::WriteHostFile(d.hostPath("v1/memory/job/memory.limit_in_bytes"), "536870912\n");
    qvtest::WriteHostFile(d.hostPath("v1/memory/job/memory.usage_in_bytes"), "1000\n");
    qvtest::WriteHostFile(d.hostPath("v1/memory/memory.limit_in_bytes"), "9223372036854771712\n");
    auto v1 = CMemoryStatus::ReadCgroupLimit("5:cpu:/\n4:memory:/job\n0::/\n", d.hostPath("v1"));
    ASSERT_TRUE(v1.has_value());
    EXPECT_EQ(v1->limit, 536870912u);
    EXPECT_EQ(v1->usage, 1000u);
    // The root group holds just the huge number, which counts as no limit and gives no result.
    EXPECT_FALSE(CMemoryStatus::ReadCgroupLimit("4:memory:/\n", d.hostPath("v1")).has_value());
    EXPECT_FALSE(CMemoryStatus::ReadCgroupLimit("0::/none\n", d.hostPath("cg")).has_value());
}

TEST(MemoryStatus, HostAndOverride) {
    MemoryStatus s;
    ASSERT_TRUE(CMemoryStatus::Query(s));
    EXPECT_GT(s.total, 0u);
    EXPECT_LE(s.available, s.total);
    CMemoryStatus::SetOverride(MemoryStatus{100, 40});
    ASSERT_TRUE(CMemoryStatus::Query(s));
    EXPECT_EQ(s.total, 100u);
    EXPECT_EQ(s.available, 40u);
    // Clears the override; otherwise later queries in this process would still see 100 and 40.
    CMemoryStatus::SetOverride(std::nullopt);
}
