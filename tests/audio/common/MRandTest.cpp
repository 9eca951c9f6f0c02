/*
 * Pins the draws of the shared generator to fixed numbers and checks how clock time becomes a
 * seed. Rand::Global is one state for the whole process, so the tests that draw from it hold a
 * MRandSeedGuard and set their own seed first; their expected values then do not depend on test
 * order. The last test reseeds and replays on one thread what several threads drew together.
 */
#include "common/MRand.h"

#include "support/audio/MRandSeedGuard.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

namespace
{
using Rand = MRandT<MRandBase, unsigned int>;

} // namespace

// First draws from seed 12345, computed with Python integers from the
// generator's definition.
TEST(SharedRandom, DrawsFollowTheFortyEightBitSequence)
{
    MRandSeedGuard guard;
    Rand::Global.SetSeed(12345);
    const unsigned int expected[] = {454757875u, 3428499331u, 68972694u, 2852015737u};
    for (unsigned int e : expected)
        EXPECT_EQ(Rand::Global.Get(), e);
    // Seeds keep 48 bits.
    Rand::Global.SetSeed((1ULL << 48) + 12345);
    EXPECT_EQ(Rand::Global.Get(), expected[0]);
}

TEST(SharedRandom, LoadSeedIsTheAbsoluteClockInMillisecondsLow32Bits)
{
    const auto before =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count() -
        978307200000LL;
    const std::uint32_t seed = MRandClockSeed();
    const std::uint32_t expected = static_cast<std::uint32_t>(before);
    // Unsigned subtraction wraps, so the bound holds even if the low half rolls over between the
    // two readings: 4 - 4294967290 gives 10. A seed behind the first reading gives a huge
    // difference and fails.
    EXPECT_LT(static_cast<std::uint32_t>(seed - expected), 5000u);
}

TEST(SharedRandom, SeedIsMillisecondsOfTheAbsoluteTimeTruncatedToTheLow32Bits)
{
    struct Case
    {
        double seconds;
        std::uint32_t seed;
    };
    // For the negative row, -0.5 s is -500 ms, and 2^32 - 500 = 4294966796. Converting a negative
    // double straight to an unsigned type is undefined in C++, so a signed integer step has to
    // come first.
    const Case cases[] = {
        {3.5, 3500u},        {0.0, 0u},
        {0.0019, 1u},                              // truncated, not rounded
        {4294967.296, 0u},                         // 2^32 ms wraps to 0
        {4294967.297, 1u},   {8.5e8, 3891442688u}, // 850000000000 ms mod 2^32
        {-0.5, 4294966796u},                       // before 2001: the two's complement low half
    };
    for (const Case& c : cases)
        EXPECT_EQ(MRandSeedFromAbsoluteTime(c.seconds), c.seed) << c.seconds;
}

TEST(SharedRandom, DocumentRandomMergeDrawsFromTheSharedGenerator)
{
    MRandSeedGuard guard;
    Rand::Global.SetSeed(12345);
    EXPECT_EQ(MXmlItem::RandomDraw(), 454757875u);
    // The second value of the sequence shows that RandomDraw advanced this same state by exactly
    // one step.
    EXPECT_EQ(Rand::Global.Get(), 3428499331u);
}

// Draws from several threads at once take distinct steps of the one
// sequence: together they are exactly the sequence drawn in order.
TEST(SharedRandom, ThreadedDrawsTakeDistinctSteps)
{
    MRandSeedGuard guard;
    constexpr int threads = 4;
    constexpr int draws = 20000;
    Rand::Global.SetSeed(987654321);
    std::vector<std::vector<unsigned int>> got(threads);
    std::latch start(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(
            [&, t]
            {
                // Each thread fills only its own inner vector, so the draws are the only contended
                // step.
                got[size_t(t)].reserve(draws);
                start.arrive_and_wait();
                for (int i = 0; i < draws; ++i)
                    got[size_t(t)].push_back(Rand::Global.Get());
            });
    for (std::thread& w : workers)
        w.join();
    std::vector<unsigned int> all;
    for (const auto& g : got)
        all.insert(all.end(), g.begin(), g.end());
    Rand::Global.SetSeed(987654321);
    std::vector<unsigned int> sequence;
    for (int i = 0; i < threads * draws; ++i)
        sequence.push_back(Rand::Global.Get());
    // The interleaving is unknown, so order is dropped but duplicates still count: two threads
    // taking the same step would leave a repeated value.
    std::sort(all.begin(), all.end());
    std::sort(sequence.begin(), sequence.end());
    EXPECT_EQ(all, sequence);
}
