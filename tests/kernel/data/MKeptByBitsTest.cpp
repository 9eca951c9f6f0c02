#include "data/MKeptByBits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

// The value is computed again exactly when the key's bits change: a repeat
// keeps it, a zero of the other sign or another NaN is a new key, and the
// same NaN is the same key.
TEST(KeptByBits, ComputesAgainExactlyWhenTheKeysBitsChange)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const otherNan = std::bit_cast<double>(std::bit_cast<std::uint64_t>(nan) | 1u);
    struct Step
    {
        double key;
        bool computes;
    };
    Step const steps[] = {{0.0, true},  {0.0, false},   {-0.0, true},   {-0.0, false},    {1.5, true},
                          {1.5, false}, {nan, true},    {nan, false},   {otherNan, true}, {1.5, true},
                          {0.0, true},  {1e-310, true}, {1e-310, false}};
    MKeptByBits<double, double> kept;
    int calls = 0;
    for (Step const& step : steps)
    {
        int const before = calls;
        double const value = kept.Of(step.key,
                                     [&](double key)
                                     {
                                         ++calls;
                                         return key * 2.0 + 1.0;
                                     });
        EXPECT_EQ(calls - before, step.computes ? 1 : 0) << step.key;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(step.key * 2.0 + 1.0)) << step.key;
    }
}

// The first call computes even for a key equal to the default one.
TEST(KeptByBits, TheFirstCallComputes)
{
    MKeptByBits<float, int> kept;
    EXPECT_EQ(kept.Of(0.0f, [](float) { return 7; }), 7);
    EXPECT_EQ(kept.Of(0.0f, [](float) { return 8; }), 7);
}
