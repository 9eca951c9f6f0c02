// The dynamic equalizer's audio path allocates nothing once its banks and
// states are prepared: filter banks set up again before every block with
// another shape, gain, frequency, order and width (difference set-ups and
// orders outside the table included) and run with a per-sample gain, mono,
// stereo and on three channels, with and without saturation; and band
// filters set up again before every block with new dynamics settings.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "equalizer/MDynamicEqProcessorFilter.h"
#include "filters/MFilterBank.h"
#include "support/realtime/MAllocationTrap.h"

namespace
{
constexpr double Rate = 48000.0;
constexpr int Block = 256;
constexpr int Channels = 3;

// Under a sanitizer nothing is counted, but a tenth of the blocks still run.
int Blocks()
{
    return MAllocationTrap::Available() ? 10000 : 1000;
}

struct Signal
{
    std::vector<std::vector<float>> channels = std::vector<std::vector<float>>(Channels, std::vector<float>(Block));
    std::vector<float*> in = std::vector<float*>(Channels);
    std::vector<float*> out = std::vector<float*>(Channels);
    std::vector<float> gains = std::vector<float>(Block);
    std::vector<float> scratch = std::vector<float>(Block);

    // Fresh input; the pointers reset (the bank moves in onto out).
    void Fill(int b)
    {
        for (int c = 0; c < Channels; ++c)
        {
            for (int i = 0; i < Block; ++i)
                channels[size_t(c)][size_t(i)] = static_cast<float>(0.8 * std::sin(0.05 * (i + b) + c));
            in[size_t(c)] = out[size_t(c)] = channels[size_t(c)].data();
        }
        for (int i = 0; i < Block; ++i)
            gains[size_t(i)] = static_cast<float>(12.0 * std::sin(0.001 * (b * Block + i)));
    }
};
} // namespace

TEST(DynamicEqRealTime, BanksSetUpAndRunEveryBlockAllocateNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    MFilterBank bank, copy;
    bank.Reserve();
    copy.Reserve();
    std::vector<MFilterBank::State> states(Channels);
    for (MFilterBank::State& s : states)
        MFilterBank::PrepareState(s);
    Signal signal;
    long allocations = 0;
    for (int b = 0; b < Blocks(); ++b)
    {
        signal.Fill(b);
        const int type = b % 19; // 18 is no type at all
        const double order = b % 13 == 0 ? nan : -1.0 + (b % 37) * 0.5;
        const double frequency = 20.0 * std::pow(1000.0, (b % 101) / 100.0);
        const double width = (b % 11) / 10.0;
        const int channels = 1 + b % Channels;
        MAllocationTrap trap;
        if (b % 5 == 0)
            bank.InitializeDifference(type, 6.0, frequency, Rate, 1.0, width, order, b % 2 == 0);
        else
            bank.Initialize(type, -9.0 + b % 19, frequency, Rate, 0.3 + (b % 7), width, order);
        copy = bank;
        copy.ProcessSamplesDynamic(states.data(), signal.in.data(), signal.out.data(), Block, channels,
                                   signal.gains.data(), signal.scratch.data(), b % 3 == 0 ? 0.0 : 0.5);
        allocations += trap.GetCount();
    }
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(0, allocations);
    }
    for (const auto& c : signal.channels)
        for (float v : c)
            ASSERT_TRUE(std::isfinite(v));
}

TEST(DynamicEqRealTime, BandFiltersSetUpAgainWithTheSameLayoutAllocateNothing)
{
    using Filter = MDynamicEqProcessorFilters::Filter;
    using Type = MDynamicEqProcessorFilters::FilterType;
    const bool both[2] = {true, true};
    MEqualizerBandPointDynamicSettings settings;
    settings.linkChannels = 0.5;
    settings.transient = 0.3;
    settings.gainShapeEnabled = true;
    settings.bandPassEnabled = true;
    Filter filter;
    // The first set-up makes the banks, the windows and the curve.
    filter.Initialize(settings, Type::Peak, 3.0, 6.0, 1.0, nullptr, 1000.0, 2, Rate, 1.0, 0.5, 5.0, both, 1000.0, 1.0,
                      0.5);
    std::vector<MFilterBank::State> states(2);
    for (MFilterBank::State& s : states)
        MFilterBank::PrepareState(s);
    Signal signal;
    long allocations = 0;
    for (int b = 0; b < Blocks(); ++b)
    {
        signal.Fill(b);
        const double gains[2] = {-3.0 + b % 7, 2.0 - b % 5};
        MAllocationTrap trap;
        settings.mode = b % 3;
        settings.shape = (b / 3) % 3;
        settings.threshold = 0.01 * (b % 100);
        settings.highPass = 1.3 + (b % 30) * 0.1;
        settings.lowPass = 4.3 - (b % 29) * 0.1;
        settings.levelGain = b % 4 - 2.0;
        settings.detectorDelay = 0.0001 * (b % 50);
        filter.Initialize(settings, b % Type::Count, 3.0, b % 9 - 4.0, 1.0, b % 2 == 0 ? gains : nullptr,
                          20.0 * std::pow(1000.0, (b % 97) / 96.0), 2, Rate, 0.5 + b % 4, (b % 10) / 9.0, b % 17, both,
                          500.0 + b, 0.1 + b % 5, 0.4);
        filter.banks[b % 2].ProcessSamplesDynamic(states.data(), signal.in.data(), signal.out.data(), Block, 2,
                                                  signal.gains.data(), signal.scratch.data(), 0.0);
        allocations += trap.GetCount();
    }
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(0, allocations);
    }
}
