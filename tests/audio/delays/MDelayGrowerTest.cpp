#include "delays/MDelayGrower.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "support/threads/MAwait.h"

namespace
{
// Lines that play on at the length they hold until the worker's storage
// arrives, then take it over with their ring.
TEST(DelayGrower, ALineAskedForMoreGrowsBetweenBlocks)
{
    MDelay<float> lines[2];
    for (MDelay<float>& line : lines)
    {
        line.Reserve(100);
        line.SetCountZeroIfChanged(100);
    }
    MDelay<float>* pointers[2] = {&lines[0], &lines[1]};
    MDelayGrower grower;
    grower.Bind(pointers, 2, false);
    EXPECT_TRUE(grower.Ask(0, 128));
    EXPECT_FALSE(grower.IsAsking());
    std::vector<float> block(64, 1.0f);
    lines[1].ProcessSamples(block.data(), 64);
    EXPECT_FALSE(grower.Ask(1, 5000));
    EXPECT_TRUE(grower.IsAsking());
    EXPECT_FALSE(lines[1].CanHold(5000));
    bool const grown = MAwait(
        [&]
        {
            grower.WaitForWorker();
            grower.Adopt();
            return lines[1].CanHold(5000);
        });
    ASSERT_TRUE(grown);
    EXPECT_FALSE(grower.IsAsking());
    EXPECT_EQ(lines[1].GetHoldableLength(), 8192);
    // The ring came along: the 64 ones written come out after the other 36.
    std::vector<float> out(100, 0.0f);
    lines[1].ProcessSamples(out.data(), 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(out[static_cast<std::size_t>(i)], i < 36 ? 0.0f : 1.0f) << i;
}

// Offline the answer waits for the storage.
TEST(DelayGrower, ASynchronousAskTakesTheStorageAtOnce)
{
    MDelay<float> line;
    line.Reserve(1);
    MDelay<float>* pointer = &line;
    MDelayGrower grower;
    grower.Bind(&pointer, 1, true);
    EXPECT_TRUE(grower.Ask(0, 70000));
    EXPECT_TRUE(line.CanHold(70000));
    EXPECT_FALSE(grower.IsAsking());
    EXPECT_TRUE(line.SetCount(70000));
}
} // namespace

namespace MDelayGrowerTestFile
{
// A gliding line grows the same way: it takes the longer storage with its
// samples where they were, so that it plays on exactly as a line that held
// the length from the start.
TEST(DelayGrower, AGlidingLineTakesTheStorageWithItsHistory)
{
    MDelayMod<float> grown;
    MDelayMod<float> reference;
    grown.Reserve(100);
    reference.Reserve(5000);
    MDelayMod<float>* pointer = &grown;
    MDelayModGrower grower;
    grower.Bind(&pointer, 1, false);
    auto play = [&](int length, int samples, int seed)
    {
        std::vector<float> a(static_cast<std::size_t>(samples));
        for (int i = 0; i < samples; ++i)
            a[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(0.01 * (i + seed)) + 0.001 * seed);
        std::vector<float> b = a;
        grown.SetCount(length);
        reference.SetCount(length);
        grown.ProcessSamples(a.data(), samples);
        reference.ProcessSamples(b.data(), samples);
        return a == b;
    };
    EXPECT_TRUE(play(100, 300, 1));
    EXPECT_TRUE(play(60, 50, 2)); // a glide runs when the storage comes
    EXPECT_FALSE(grower.Ask(0, 5000));
    EXPECT_TRUE(grower.IsAsking());
    bool const held = MAwait(
        [&]
        {
            grower.WaitForWorker();
            grower.Adopt();
            return grown.CanHold(5000);
        });
    ASSERT_TRUE(held);
    EXPECT_FALSE(grower.IsAsking());
    EXPECT_TRUE(play(60, 20, 3));
    EXPECT_TRUE(play(5000, 7000, 4));
    EXPECT_TRUE(play(3000, 4000, 5));
}
} // namespace MDelayGrowerTestFile
