#include "memory/MVirtualMemory.h"

#include <gtest/gtest.h>

#include <unistd.h>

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
