/*
 * Checks that Scratch blocks come from a reserved arena in stack order, aligned to 32 bytes, and
 * from the heap when there is no room or no arena. A Use object has to be alive while blocks are
 * taken, since Scratch is never told which arena to use.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "reverb_network/MRSScratch.h"

namespace
{
bool Aligned(void const* p)
{
    return reinterpret_cast<std::uintptr_t>(p) % 32 == 0;
}

TEST(Scratch, TakesNestedBlocksFromTheArenaInStackOrder)
{
    MRS::ScratchArena arena;
    arena.Reserve(1000);
    MRS::ScratchArena::Use use(arena);
    float* first = nullptr;
    {
        MRS::Scratch outer(100);
        first = outer.Get();
        MRS::Scratch inner(3);
        EXPECT_TRUE(Aligned(outer.Get()));
        EXPECT_TRUE(Aligned(inner.Get()));
        EXPECT_GE(inner.Get(), outer.Get() + 100);
        for (int i = 0; i < 100; ++i)
            outer.Get()[i] = 1.0f;
        inner.Get()[2] = 2.0f;
        EXPECT_EQ(outer.Get()[99], 1.0f);
    }
    // Sizes count floats, eight to 32 bytes: 100 becomes 104 and 3 becomes 8.
    EXPECT_EQ(arena.GetPeak(), 104 + 8); // each block rounded up to whole 32 bytes
    MRS::Scratch again(500);
    EXPECT_EQ(again.Get(), first); // freed blocks are taken again
    EXPECT_EQ(arena.GetOverflows(), 0);
}

TEST(Scratch, TooLittleRoomOrNoArenaFallsBackToTheHeap)
{
    MRS::ScratchArena arena;
    arena.Reserve(64);
    {
        MRS::ScratchArena::Use use(arena);
        MRS::Scratch fits(64);
        // The block before it fills all 64 floats, so even a small one overflows.
        MRS::Scratch overflowing(10);
        overflowing.Get()[9] = 1.0f;
        EXPECT_TRUE(Aligned(overflowing.Get()));
        EXPECT_EQ(arena.GetOverflows(), 1);
    }
    MRS::Scratch alone(16); // no arena on this thread any more
    alone.Get()[15] = 1.0f;
    EXPECT_TRUE(Aligned(alone.Get()));
    EXPECT_EQ(arena.GetOverflows(), 1);
}
} // namespace
