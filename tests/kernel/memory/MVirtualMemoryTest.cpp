#include "memory/MVirtualMemory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/SanitizedBuild.h"

TEST(VirtualMemory, ReserveNothingGivesNull)
{
    EXPECT_EQ(MVirtualReserve(0), nullptr);
    EXPECT_EQ(MVirtualReserve(-5), nullptr);
}

TEST(VirtualMemory, ReservedPagesAreZeroAndWritable)
{
    long long const page = sysconf(_SC_PAGESIZE);
    for (long long size : {1LL, page, page + 1, 64 * page})
    {
        auto* p = static_cast<unsigned char*>(MVirtualReserve(size));
        ASSERT_NE(p, nullptr) << size;
        EXPECT_EQ(MVirtualBlockSize, page);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % page, 0u);
        MVirtualAlloc(p, 0, 0);
        // The whole rounded-up range is usable, not just the requested bytes.
        long long const rounded = (size + page - 1) / page * page;
        for (long long i = 0; i < rounded; i += 97)
        {
            ASSERT_EQ(p[i], 0) << i;
            p[i] = 0xA5;
        }
        EXPECT_EQ(p[rounded - 1], 0);
        MVirtualFree(p, size);
    }
}

TEST(VirtualMemory, HugeReservationFailsWithNull)
{
    EXPECT_EQ(MVirtualReserve(0x7FFFFFFFFFFFFFFFLL), nullptr);
    MVirtualFree(nullptr, 100); // no effect
}

namespace MVirtualMemoryTestFile
{
long long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atoll(line.c_str() + 6);
    return -1;
}

// Heap blocks freed between live ones (which keep the heap from shrinking
// at its end or merging them) stay resident until the free pages are given
// back: afterwards the resident set is back near where it was before they
// were made.
TEST(VirtualMemory, FreedHeapMemoryGoesBackToTheSystem)
{
#if DRIFT_SANITIZED_BUILD
    GTEST_SKIP() << "the sanitizer's allocator keeps its own heap";
#else
    constexpr int Blocks = 1024;
    constexpr std::size_t Bytes = 48 * 1024;
    MReturnFreeMemoryToSystem();
    long long const start = ResidentKilobytes();
    std::vector<char*> blocks;
    std::vector<char*> keepers;
    blocks.reserve(Blocks);
    keepers.reserve(Blocks);
    for (int i = 0; i < Blocks; ++i)
    {
        blocks.push_back(static_cast<char*>(std::malloc(Bytes)));
        keepers.push_back(static_cast<char*>(std::malloc(64)));
        ASSERT_NE(blocks.back(), nullptr);
        ASSERT_NE(keepers.back(), nullptr);
        std::memset(blocks.back(), 1, Bytes);
    }
    long long const full = ResidentKilobytes();
    for (char* block : blocks)
        std::free(block);
    MReturnFreeMemoryToSystem();
    long long const after = ResidentKilobytes();
    for (char* keeper : keepers)
        std::free(keeper);
    EXPECT_GE(full, start + 40 * 1024) << start << " " << full;
    // Most of the 48 MB freed have left the resident set.
    EXPECT_LT(after, start + 16 * 1024) << start << " " << full << " " << after;
#endif
}
} // namespace MVirtualMemoryTestFile
