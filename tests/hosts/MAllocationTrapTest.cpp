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

// The aligned forms count too (operator new with an alignment ends in
// aligned_alloc), and a held scope counts nothing.
TEST(AllocationTrap, CountsTheAlignedFormsAndNothingWhileHeld)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    MAllocationTrap trap;
    // volatile: the compiler may leave out an allocation that is only freed.
    void* volatile a = std::aligned_alloc(64, 256);
    void* b = nullptr;
    EXPECT_EQ(0, posix_memalign(&b, 128, 64));
    asm volatile("" : : "r"(b) : "memory");
    struct alignas(64) Wide
    {
        char bytes[64];
    };
    auto* w = new Wide;
    asm volatile("" : : "r"(w) : "memory");
    EXPECT_EQ(3, trap.GetCount());
    {
        MAllocationTrap::Hold hold;
        void* volatile c = std::malloc(8);
        std::free(c);
    }
    EXPECT_EQ(3, trap.GetCount());
    delete w;
    std::free(b);
    std::free(a);
}
