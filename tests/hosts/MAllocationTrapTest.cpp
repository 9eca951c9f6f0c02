#include "support/realtime/MAllocationTrap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

TEST(AllocationTrap, CountsOnlyInsideTheScopeOnThisThread)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    void* before = std::malloc(8);
    MAllocationTrap trap;
    EXPECT_EQ(0, trap.GetCount());
    void* volatile p = std::malloc(16);
    EXPECT_EQ(1, trap.GetCount());
    auto* v = new std::vector<int>(10);
    asm volatile("" : : "r"(v) : "memory");
    EXPECT_EQ(3, trap.GetCount());
    delete v;
    std::free(p);
    std::free(before);
}
