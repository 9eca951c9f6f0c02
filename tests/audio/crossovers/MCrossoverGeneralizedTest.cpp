#include "crossovers/MCrossoverGeneralized.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "crossovers/CrossoverTestSupport.h"

namespace
{
struct CrossoverCase
{
    int slope;
    int bands;
    double rate;
    double values[6 * 10 * 2];
};
#include "crossovers/MCrossoverFixtures.inc"

constexpr int GridPoints = sizeof(CrossoverGrid) / sizeof(CrossoverGrid[0]);
using Type = MCrossoverGeneralizedType::Enum;

std::string Describe(int slope, int bands, double rate)
{
    return std::string(MCrossoverGeneralizedType::Names[slope]) + ", " + std::to_string(bands) + " bands at " +
           std::to_string(rate);
}

// Every band of a fresh channel over the whole of in, with Process.
template <class T>
std::vector<std::vector<T>> Bands(MCrossoverGeneralized& crossover, const std::vector<T>& in, int block)
{
    MCrossoverGeneralized::State state;
    std::vector<std::vector<T>> out(static_cast<size_t>(crossover.GetBandCount()), std::vector<T>(in.size()));
    for (size_t start = 0; start < in.size(); start += static_cast<size_t>(block))
    {
        const int n = static_cast<int>(std::min(in.size() - start, static_cast<size_t>(block)));
        for (int b = 0; b < crossover.GetBandCount(); ++b)
            crossover.Process(state, b, in.data() + start, out[size_t(b)].data() + start, n);
    }
    return out;
}

using CrossoverTest::Sum;
} // namespace

TEST(CrossoverGeneralized, SlopeNamesInValueOrder)
{
    const char* expected[] = {"6dB/oct A", "6dB/oct B", "12dB/oct", "24dB/oct",
                              "48dB/oct",  "72dB/oct",  "96dB/oct", "120dB/oct"};
    for (int i = 0; i < MCrossoverGeneralizedType::Count; ++i)
        EXPECT_STREQ(expected[i], MCrossoverGeneralizedType::Names[i]);
}

// Every slope, band count 1 to 6 and sample rate: the impulse response of
// each band, transformed at a grid of frequencies, is the product of its
// sections' transfer functions (fixture from scipy); for the slopes above 12
// dB/oct the bands add up to an all-pass (magnitude 1).
TEST(CrossoverGeneralized, BandsFollowTheirTransferFunctions)
{
    constexpr int Length = 8192;
    for (const CrossoverCase& c : CrossoverCases)
    {
        const std::string where = Describe(c.slope, c.bands, c.rate);
        MCrossoverGeneralized crossover;
        crossover.Initialize(c.bands, CrossoverSplits, c.rate, Type(c.slope));
        ASSERT_EQ(c.bands, crossover.GetBandCount());
        const std::vector<std::vector<double>> bands = Bands(crossover, CrossoverTest::Impulse<double>(Length), 1000);
        for (int b = 0; b < c.bands; ++b)
            for (int k = 0; k < GridPoints; ++k)
            {
                const std::complex<double> want(c.values[(b * GridPoints + k) * 2],
                                                c.values[(b * GridPoints + k) * 2 + 1]);
                const std::complex<double> got = CrossoverTest::Transform(bands[size_t(b)], CrossoverGrid[k], c.rate);
                ASSERT_NEAR(0.0, std::abs(got - want), 1e-7) << where << ", band " << b << " at " << CrossoverGrid[k];
            }
        if (c.slope >= 3)
        {
            const std::vector<double> sum = Sum(bands);
            for (int k = 0; k < GridPoints; ++k)
                ASSERT_NEAR(1.0, std::abs(CrossoverTest::Transform(sum, CrossoverGrid[k], c.rate)), 1e-7) << where;
        }
    }
}

// The float instance computes the same bands.
TEST(CrossoverGeneralized, FloatBandsMatchTheDoubleOnes)
{
    const std::vector<double> x = CrossoverTest::Noise<double>(3000, 7);
    const std::vector<float> xf(x.begin(), x.end());
    for (int slope = 0; slope < MCrossoverGeneralizedType::Count; ++slope)
        for (int n : {1, 2, 4, 6})
        {
            MCrossoverGeneralized crossover;
            crossover.Initialize(n, CrossoverSplits, 48000.0, Type(slope));
            const auto d = Bands(crossover, x, 512);
            const auto f = Bands(crossover, xf, 512);
            for (int b = 0; b < n; ++b)
                for (size_t i = 0; i < x.size(); ++i)
                    ASSERT_NEAR(d[size_t(b)][i], f[size_t(b)][i], 2e-5)
                        << Describe(slope, n, 48000.0) << " band " << b << " sample " << i;
        }
}

// With the first-order slopes the bands add up to the input, sample for
// sample, in any block split.
TEST(CrossoverGeneralized, FirstOrderBandsAddUpToTheInput)
{
    const std::vector<double> x = CrossoverTest::Noise<double>(2000, 3);
    const std::vector<float> xf(x.begin(), x.end());
    for (int slope : {0, 1})
        for (double rate : {44100.0, 96000.0})
            for (int n = 1; n <= 6; ++n)
                for (int block : {1, 7, 256, 2000})
                {
                    MCrossoverGeneralized crossover;
                    crossover.Initialize(n, CrossoverSplits, rate, Type(slope));
                    const std::vector<double> sum = Sum(Bands(crossover, x, block));
                    const std::vector<float> sumf = Sum(Bands(crossover, xf, block));
                    for (size_t i = 0; i < x.size(); ++i)
                    {
                        ASSERT_NEAR(x[i], sum[i], 1e-12) << Describe(slope, n, rate) << " sample " << i;
                        ASSERT_NEAR(xf[i], sumf[i], 1e-5) << Describe(slope, n, rate) << " sample " << i;
                    }
                }
}

// "12dB/oct" adds up to a flat response within 0.01 dB for splits up to
// 12 kHz at 48 kHz, two bands and three with splits an octave or more apart
// (the one-pole all-passes only approximate the exact compensation: by the
// transfer functions themselves, splits at 11 and 12 kHz are 0.13 dB off).
TEST(CrossoverGeneralized, SecondOrderSumIsFlatWithinAHundredthOfADecibel)
{
    const double splits[][5] = {{12000.0},         {3000.0, 12000.0}, {100.0, 12000.0}, {1000.0, 8000.0},
                                {6000.0, 12000.0}, {2000.0, 4000.0},  {40.0, 400.0}};
    for (const auto& s : splits)
    {
        const int n = 1 + static_cast<int>(std::count_if(std::begin(s), std::end(s), [](double f) { return f > 0; }));
        MCrossoverGeneralized crossover;
        crossover.Initialize(n, s, 48000.0, MCrossoverGeneralizedType::SecondOrder);
        const std::vector<double> sum = Sum(Bands(crossover, CrossoverTest::Impulse<double>(1 << 15), 4096));
        for (double f = 20.0; f <= 20000.0; f *= 1.09)
        {
            const double db = 20.0 * std::log10(std::abs(CrossoverTest::Transform(sum, f, 48000.0)));
            ASSERT_LE(std::fabs(db), 0.01) << n << " bands at " << f << " Hz";
        }
    }
}

// ProcessOptimized gives the bands of Process when bands are asked for in
// ascending order, in float and double, in any block split.
template <class T>
void CheckOptimized(double tolerance)
{
    const std::vector<double> noise = CrossoverTest::Noise<double>(1500, 11);
    const std::vector<T> x(noise.begin(), noise.end());
    for (int slope = 0; slope < MCrossoverGeneralizedType::Count; ++slope)
        for (int n = 1; n <= 6; ++n)
            for (int block : {3, 64, 1500})
            {
                MCrossoverGeneralized crossover;
                crossover.Initialize(n, CrossoverSplits, 44100.0, Type(slope));
                const auto reference = Bands(crossover, x, block);
                MCrossoverGeneralized::StateOptimized<T> state;
                std::vector<std::vector<T>> bands(size_t(n), std::vector<T>(x.size()));
                for (size_t start = 0; start < x.size(); start += size_t(block))
                {
                    const int m = static_cast<int>(std::min(x.size() - start, size_t(block)));
                    for (int b = 0; b < n; ++b)
                        crossover.ProcessOptimized(state, b, x.data() + start, bands[size_t(b)].data() + start, m);
                }
                for (int b = 0; b < n; ++b)
                    for (size_t i = 0; i < x.size(); ++i)
                        ASSERT_NEAR(reference[size_t(b)][i], bands[size_t(b)][i], tolerance)
                            << Describe(slope, n, 44100.0) << " band " << b << " block " << block << " sample " << i;
            }
}

TEST(CrossoverGeneralized, OptimizedGivesTheBandsOfProcess)
{
    CheckOptimized<double>(1e-12);
    CheckOptimized<float>(1e-5);
}

// The dry path through the all-pass compensation has the phase of the band
// sum: for the slopes above 12 dB/oct the two are the same signal; for the
// first-order slopes it is the input itself.
TEST(CrossoverGeneralized, BypassMatchesTheBandSum)
{
    const std::vector<double> x = CrossoverTest::Noise<double>(2000, 5);
    for (int slope = 0; slope < MCrossoverGeneralizedType::Count; ++slope)
    {
        if (slope == 2)
            continue;
        for (int n = 1; n <= 6; ++n)
        {
            MCrossoverGeneralized crossover;
            crossover.Initialize(n, CrossoverSplits, 48000.0, Type(slope));
            const std::vector<double> sum = Sum(Bands(crossover, x, 300));
            for (int band = 0; band < n; ++band)
            {
                MCrossoverGeneralized::State state;
                std::vector<double> dry = x;
                for (size_t start = 0; start < x.size(); start += 300)
                    crossover.ProcessBypassed(state, band, dry.data() + start, dry.data() + start,
                                              static_cast<int>(std::min<size_t>(300, x.size() - start)));
                for (size_t i = 0; i < x.size(); ++i)
                    ASSERT_NEAR(sum[i], dry[i], 1e-9) << Describe(slope, n, 48000.0) << " band " << band << " " << i;
                if (slope <= 1)
                {
                    EXPECT_EQ(x, dry);
                }
            }
        }
    }
}

// A new band count zeroes the channel's memories at the next call; a new
// frequency keeps them, so a redesign between blocks does not cut the tail.
TEST(CrossoverGeneralized, BandCountChangeZeroesMemoriesFrequencyChangeDoesNot)
{
    const double moved[5] = {500.0, 1700.0, 4500.0, 9000.0, 15000.0};
    for (int slope = 0; slope < MCrossoverGeneralizedType::Count; ++slope)
    {
        MCrossoverGeneralized crossover;
        crossover.Initialize(3, CrossoverSplits, 48000.0, Type(slope));
        MCrossoverGeneralized::State state;
        std::vector<double> x = CrossoverTest::Noise<double>(256, 9), y(256);
        for (int b = 0; b < 3; ++b)
            crossover.Process(state, b, x.data(), y.data(), 256);
        const std::vector<double> silence(64, 0.0);
        std::vector<double> tail(64);

        crossover.Initialize(3, moved, 48000.0, Type(slope));
        crossover.Process(state, 0, silence.data(), tail.data(), 64);
        EXPECT_NE(0.0, tail[0]) << MCrossoverGeneralizedType::Names[slope];

        crossover.Initialize(4, moved, 48000.0, Type(slope));
        for (int b = 0; b < 4; ++b)
        {
            crossover.Process(state, b, silence.data(), tail.data(), 64);
            EXPECT_EQ(std::vector<double>(64, 0.0), tail) << MCrossoverGeneralizedType::Names[slope] << " band " << b;
        }
        EXPECT_EQ(4, state.bandCount);
        EXPECT_EQ(4 * 4 * 4, state.sectionStates.GetCount());
    }
}

// One band copies its input in every form; band numbers outside the design
// write nothing.
TEST(CrossoverGeneralized, OneBandIsTheInputAndOtherBandsAreIgnored)
{
    for (int slope = 0; slope < MCrossoverGeneralizedType::Count; ++slope)
    {
        MCrossoverGeneralized crossover;
        crossover.Initialize(1, CrossoverSplits, 48000.0, Type(slope));
        const std::vector<float> x = CrossoverTest::Noise<float>(100, 2);
        MCrossoverGeneralized::StateOptimized<float> optimized;
        std::vector<float> a(100), b(100), c(100), d(100);
        crossover.Process(optimized.state, 0, x.data(), a.data(), 100);
        crossover.ProcessNoAP(optimized.state, 0, x.data(), b.data(), 100);
        crossover.ProcessOptimized(optimized, 0, x.data(), c.data(), 100);
        crossover.ProcessBypassed(optimized.state, 0, x.data(), d.data(), 100);
        EXPECT_EQ(x, a);
        EXPECT_EQ(x, b);
        EXPECT_EQ(x, c);
        EXPECT_EQ(x, d);
        std::vector<float> untouched(100, 5.0f);
        crossover.Process(optimized.state, 1, x.data(), untouched.data(), 100);
        crossover.Process(optimized.state, -1, x.data(), untouched.data(), 100);
        EXPECT_EQ(std::vector<float>(100, 5.0f), untouched);
    }
}

// Splits at or above half the sample rate (20 kHz at 22.05 and 32 kHz) are
// designed just below it: every band stays finite and bounded, the
// first-order bands still add up to the input and the higher slopes to an
// all-pass.
TEST(CrossoverGeneralized, SplitsAtOrAboveNyquistStayStable)
{
    const double splits[2] = {5000.0, 20000.0};
    for (double rate : {22050.0, 32000.0})
        for (int slope = 0; slope < MCrossoverGeneralizedType::Count; ++slope)
        {
            MCrossoverGeneralized crossover;
            crossover.Initialize(3, splits, rate, Type(slope));
            for (int s = 0; s < 2; ++s)
                for (const MCrossoverGeneralized::Cascade* c :
                     {&crossover.GetHighPass(s), &crossover.GetLowPass(s), &crossover.GetAllPass(s)})
                    for (int k = 0; k < c->count; ++k)
                    {
                        const MFilter& f = c->sections[k];
                        EXPECT_LT(f.frequency, rate / 2) << Describe(slope, 3, rate);
                        EXPECT_TRUE(std::fabs(f.f2) < 1.0 && std::fabs(f.f1) < 1.0 - f.f2) << Describe(slope, 3, rate);
                    }
            const std::vector<double> x = CrossoverTest::Noise<double>(20000, 4);
            const auto bands = Bands(crossover, x, 1024);
            for (const auto& band : bands)
                for (double v : band)
                    ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 10.0) << Describe(slope, 3, rate);
            const std::vector<double> sum = Sum(bands);
            if (slope <= 1)
            {
                for (size_t i = 0; i < x.size(); ++i)
                    ASSERT_NEAR(x[i], sum[i], 1e-12);
            }
            if (slope >= 3)
            {
                const auto impulseBands = Bands(crossover, CrossoverTest::Impulse<double>(1 << 14), 1 << 14);
                const std::vector<double> h = Sum(impulseBands);
                for (double f = 50.0; f < rate / 2; f *= 1.5)
                    ASSERT_NEAR(1.0, std::abs(CrossoverTest::Transform(h, f, rate)), 1e-6) << Describe(slope, 3, rate);
            }
        }
}

// Six bands fit the slots held inside the state; Reserve makes the running
// buffer and the slots for a design in set-up, so processing blocks up to
// that size keeps every piece of storage where it is.
TEST(CrossoverGeneralized, ReservedStatesKeepTheirStorage)
{
    {
        MCrossoverGeneralized::State state;
        state.SetBandCount(6);
        const auto data = reinterpret_cast<std::uintptr_t>(state.sectionStates.GetData());
        const auto object = reinterpret_cast<std::uintptr_t>(&state);
        EXPECT_TRUE(data >= object && data < object + sizeof(state)) << "six bands inside the state";
        state.SetBandCount(7);
        EXPECT_EQ(4 * 49, state.sectionStates.GetCount());
    }
    for (int slope : {0, 3})
        for (int n : {3, 6, 8})
        {
            const double splits[7] = {200, 500, 1000, 2000, 4000, 8000, 12000};
            MCrossoverGeneralized crossover;
            crossover.Initialize(n, splits, 48000.0, Type(slope));
            MCrossoverGeneralized::StateOptimized<float> state;
            crossover.Reserve(state, 1000);
            const float* running = state.runningBuffer;
            const void* slots = state.state.sectionStates.GetData();
            ASSERT_NE(nullptr, running);
            EXPECT_GE(state.runningCapacity, 1000);
            const std::vector<float> x = CrossoverTest::Noise<float>(1000, 1);
            std::vector<float> y(1000);
            for (int block : {1000, 512, 3, 999})
                for (int b = 0; b < n; ++b)
                    crossover.ProcessOptimized(state, b, x.data(), y.data(), block);
            EXPECT_EQ(running, state.runningBuffer);
            EXPECT_EQ(slots, state.state.sectionStates.GetData());
        }
}
