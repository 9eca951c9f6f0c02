/*
 * Checks the mapping of FFT bins onto points of a logarithmic frequency axis. Initialize works out
 * a fractional bin position for each point, and ConvertMagnitudes then reads the bins through
 * these positions. Low points interpolate between bins; from GetInterpolatedCount on, a point
 * gathers the bins between its predecessor's position and its own.
 */
#include "spectrum/MLogScaleConvertor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(LogScaleConvertor, PositionsFollowTheLogAxisUpToNyquist)
{
    MLogScaleConvertor<float> convertor;
    convertor.Initialize(4096, 1024, 44100, 20, 20000);
    float const* p = convertor.GetPositions();
    // A position is f · size / rate, in bins: 20 Hz falls at about 1.86.
    EXPECT_NEAR(p[0], 20 * 4096 / 44100.0, 1e-4);
    EXPECT_NEAR(p[1023], 20000 * 4096 / 44100.0, 1e-2);
    EXPECT_NEAR(p[512], std::pow(10.0, std::log10(20.0) + 512 * 3.0 / 1023) * 4096 / 44100, 1e-2);
    for (int i = 1; i < 1024; ++i)
        ASSERT_GT(p[i], p[i - 1]);

    // At 32 kHz every point above 15999 Hz lands on one position; all of
    // them but the first show 0.
    convertor.Initialize(4096, 1024, 32000, 20, 20000);
    p = convertor.GetPositions();
    std::vector<float> bins(2048, 1.0f), points(1024, -1.0f);
    convertor.ConvertMagnitudes(bins.data(), points.data(), 0, 0);
    int clamped = -1;
    for (int i = 0; i < 1024 && clamped < 0; ++i)
        if (p[i] == p[1023])
            clamped = i;
    // The limit is met near point 990, as 1023 · log10(15999 / 20) / 3 is about 989.9.
    ASSERT_GT(clamped, 900);
    EXPECT_NEAR(points[clamped], 1.0f, 1e-5);
    for (int i = clamped + 1; i < 1024; ++i)
        ASSERT_EQ(points[i], 0.0f) << i;
    for (int i = 0; i < clamped; ++i)
        ASSERT_NEAR(points[i], 1.0f, 1e-5) << i;
}

TEST(LogScaleConvertor, AggregatedPointsTakeTheMeanOrTheMaximum)
{
    MLogScaleConvertor<float> convertor;
    convertor.Initialize(1024, 64, 48000, 20, 20000);
    const int first = convertor.GetInterpolatedCount();
    // Without an aggregated point the loop below would check nothing.
    ASSERT_LT(first, 64);
    float const* p = convertor.GetPositions();
    std::vector<float> bins(512);
    for (int i = 0; i < 512; ++i)
        bins[i] = float(i);
    std::vector<float> mean(64), maximum(64);
    convertor.ConvertMagnitudes(bins.data(), mean.data(), 0, 0);
    convertor.ConvertMagnitudes(bins.data(), maximum.data(), 1, 0);
    for (int i = first; i < 64; ++i)
    {
        // The bins read are a to b - 1. With a = 10 and b = 14 the maximum is 13 and the mean
        // 11.5.
        const int a = int(p[i - 1]), b = int(p[i]);
        EXPECT_FLOAT_EQ(maximum[i], float(b - 1)) << i;
        EXPECT_FLOAT_EQ(mean[i], float(a + b - 1) / 2) << i;
    }
    // Interpolated points read a ramp between its bins (on logarithms, so
    // only nearly linearly where neighbouring bins differ little).
    for (int i = 1; i < first; ++i)
        if (p[i] >= 4)
        {
            EXPECT_NEAR(mean[i], p[i], 0.01 * p[i]) << i;
        }
}
