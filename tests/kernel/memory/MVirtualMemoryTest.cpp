#include "memory/MVirtualMemory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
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

// A large block is whole zero pages, all of it writable; one a little
// under a whole number of huge pages starts on a huge page, so that the
// system can back it by them (a block with much more room left in its last
// huge page is not rounded up to it).
TEST(VirtualMemory, LargeBlocksAreZeroWritablePagesAlignedForHugePages)
{
    long long const page = sysconf(_SC_PAGESIZE);
    long long const huge = 2LL << 20;
    struct Case
    {
        long long size;
        bool hugeAligned;
    };
    for (Case const c : {Case{1, false}, Case{page + 1, false}, Case{huge - huge / 16, true}, Case{huge, true},
                         Case{huge + page, false}, Case{huge + huge / 4, false}, Case{3 * huge - 1000, true}})
    {
        auto* p = static_cast<unsigned char*>(MLargeBlockAllocate(c.size));
        ASSERT_NE(p, nullptr) << c.size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % page, 0u) << c.size;
        if (c.hugeAligned)
        {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % huge, 0u) << c.size;
        }
        EXPECT_EQ(p[c.size - 1], 0);
        for (long long i = 0; i < c.size; i += 61)
        {
            ASSERT_EQ(p[i], 0) << c.size << " " << i;
            p[i] = 0x5A;
        }
        p[c.size - 1] = 1;
        MLargeBlockFree(p, c.size);
    }
    EXPECT_EQ(MLargeBlockAllocate(0), nullptr);
    EXPECT_EQ(MLargeBlockAllocate(-1), nullptr);
    EXPECT_EQ(MLargeBlockAllocate(0x7FFFFFFFFFFFFFFFLL), nullptr);
    MLargeBlockFree(nullptr, 100); // no effect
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
// Whether a prefault makes pages resident on this system, seen on a reserved
// page of its own: a system without the advice refuses it, and an emulated
// one (qemu's user mode) may take it and do nothing.
bool PrefaultsHere()
{
    long long const page = sysconf(_SC_PAGESIZE);
    auto* probe = static_cast<unsigned char*>(MVirtualReserve(page));
    if (probe == nullptr)
        return false;
    unsigned char resident = 0;
    bool const made = MPrefaultForWriting(probe, page) &&
                      mincore(probe, static_cast<std::size_t>(page), &resident) == 0 && (resident & 1) != 0;
    MVirtualFree(probe, page);
    return made;
}

// Prefaulting makes every page the range touches resident, partial pages at
// either end included, and no other, where the system prefaults (and says
// so); the bytes already written stay and the rest still read as zero.
// Nothing is asked for an empty range.
TEST(VirtualMemory, PrefaultingMakesTheRangesPagesResidentAndKeepsTheirBytes)
{
    bool const prefaults = PrefaultsHere();
    long long const page = sysconf(_SC_PAGESIZE);
    constexpr int Pages = 64;
    auto* p = static_cast<unsigned char*>(MVirtualReserve(Pages * page));
    ASSERT_NE(p, nullptr);
    p[5 * page + 7] = 42;
    p[12 * page + 3] = 17;
    EXPECT_FALSE(MPrefaultForWriting(p, 0));
    EXPECT_FALSE(MPrefaultForWriting(nullptr, page));
    // From inside page 10 to inside page 30.
    bool const done = MPrefaultForWriting(p + 10 * page + 100, 20 * page);
    if (prefaults)
    {
        EXPECT_TRUE(done);
    }
    std::vector<unsigned char> resident(Pages);
    ASSERT_EQ(mincore(p, static_cast<std::size_t>(Pages * page), resident.data()), 0);
    for (int i = 0; i < Pages; ++i)
    {
        bool const touched = i == 5 || i == 12 || (prefaults && i >= 10 && i <= 30);
        EXPECT_EQ((resident[static_cast<std::size_t>(i)] & 1) != 0, touched) << i;
    }
    for (long long i = 0; i < Pages * page; ++i)
    {
        unsigned char const expected = i == 5 * page + 7 ? 42 : (i == 12 * page + 3 ? 17 : 0);
        if (p[i] != expected)
        {
            ADD_FAILURE() << "byte " << i << " is " << int(p[i]);
            break;
        }
    }
    MVirtualFree(p, Pages * page);
}

// A prefaulted heap block is an ordinary block of the size asked for, its
// pages resident from the start where the system prefaults, and given back
// with ::operator delete.
TEST(VirtualMemory, PrefaultedHeapBlocksAreResidentHeapBlocks)
{
    long long const page = sysconf(_SC_PAGESIZE);
    bool const prefaults = PrefaultsHere();
    for (std::size_t const size : {std::size_t(1), std::size_t(7536), std::size_t(40000), std::size_t(300000)})
    {
        auto* p = static_cast<unsigned char*>(MPrefaultedHeapBlock(size));
        ASSERT_NE(p, nullptr) << size;
        auto const start = reinterpret_cast<std::uintptr_t>(p) / page * page;
        auto const end = (reinterpret_cast<std::uintptr_t>(p) + size + page - 1) / page * page;
        std::vector<unsigned char> resident((end - start) / page);
        ASSERT_EQ(mincore(reinterpret_cast<void*>(start), end - start, resident.data()), 0) << size;
        if (prefaults)
        {
            for (std::size_t i = 0; i < resident.size(); ++i)
                EXPECT_NE(resident[i] & 1, 0) << size << " page " << i;
        }
        std::memset(p, 0x5A, size);
        EXPECT_EQ(p[size - 1], 0x5A);
        ::operator delete(p);
    }
}

// A freed large block leaves the resident set at once, with no trimming of
// the heap, and its successors do not pile up.
TEST(VirtualMemory, FreedLargeBlocksLeaveTheResidentSet)
{
    constexpr long long Bytes = (2LL << 20) - (64LL << 10);
    long long const start = ResidentKilobytes();
    for (int round = 0; round < 16; ++round)
    {
        auto* p = static_cast<char*>(MLargeBlockAllocate(Bytes));
        ASSERT_NE(p, nullptr);
        std::memset(p, 1, Bytes);
        MLargeBlockFree(p, Bytes);
    }
    // 16 blocks of almost 2 MB were filled; at most one's worth remains.
    EXPECT_LT(ResidentKilobytes(), start + 2 * 1024) << start;
}
} // namespace MVirtualMemoryTestFile
