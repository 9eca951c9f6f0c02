#include "equalizer/MEqualizerBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}
} // namespace

// Both equalizer instances see the same range from the start of the module,
// bit for bit the logarithms of 20 Hz and 20 kHz.
TEST(EqualizerRange, BothInstancesHoldTheLogarithmsOf20HzAnd20kHzExactly)
{
    EXPECT_TRUE(SameBits(MParametricEqualizerBase::MINEQFREQUENCYLOG, 1.3010299956639813));
    EXPECT_TRUE(SameBits(MParametricEqualizerBase::MAXEQFREQUENCYLOG, 4.301029995663981));
    EXPECT_TRUE(SameBits(MDynamicEqualizerBase::MINEQFREQUENCYLOG, 1.3010299956639813));
    EXPECT_TRUE(SameBits(MDynamicEqualizerBase::MAXEQFREQUENCYLOG, 4.301029995663981));
    EXPECT_TRUE(SameBits(MParametricEqualizerBase::MINEQFREQUENCYLOG, std::log10(20.0)));
    EXPECT_TRUE(SameBits(MDynamicEqualizerBase::MAXEQFREQUENCYLOG, std::log10(20000.0)));
}

// The filter fitting's middle frequency is the geometric mean of the range's
// ends, and its logarithm the middle of the range.
TEST(EqualizerRange, MiddleFrequencyIsTheGeometricMeanOfTheEnds)
{
    EXPECT_NEAR(MParametricEqualizerBase::MiddleFrequency, std::sqrt(20.0 * 20000.0), 1e-12);
    EXPECT_NEAR(std::log10(MDynamicEqualizerBase::MiddleFrequency),
                (MDynamicEqualizerBase::MINEQFREQUENCYLOG + MDynamicEqualizerBase::MAXEQFREQUENCYLOG) / 2.0, 1e-15);
    EXPECT_NEAR(MParametricEqualizerBase::MAXEQFREQUENCYLOG - MParametricEqualizerBase::MINEQFREQUENCYLOG, 3.0, 1e-15);
}

namespace
{
// HSV to RGB on the 0..255 hue circle of six sectors of 256/6 hues, with the
// channels truncated: the colour model the band colours are defined in.
MColor FromHSV(int hue, int saturation, int value)
{
    const double h = hue * 6.0 / 256.0;
    const int sector = static_cast<int>(h);
    const double f = h - sector;
    const double v = value;
    const double s = saturation / 255.0;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    double r = 0, g = 0, b = 0;
    switch (sector)
    {
    case 0:
        r = v, g = t, b = p;
        break;
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    default:
        r = v, g = p, b = q;
        break;
    }
    return MColor(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b), 255);
}
} // namespace

// Five pairs of a light (value 120) and a dark (value 60) colour; the last
// pair repeats the first.
TEST(EqualizerBandColors, PairsOfLightAndDarkHues)
{
    const int hues[10] = {192, 160, 128, 96, 64, 32, 255, 224, 192, 160};
    for (int i = 0; i < 10; ++i)
    {
        const MColor expected = FromHSV(hues[i], 255, i % 2 == 0 ? 120 : 60);
        EXPECT_EQ(MParametricEqualizerBase::MEqualizerBandColors[i], expected) << i;
        EXPECT_EQ(MDynamicEqualizerBase::MEqualizerBandColors[i], expected) << i;
    }
    EXPECT_EQ(MParametricEqualizerBase::MEqualizerBandColors[0], MColor(60, 0, 120, 255));
    EXPECT_EQ(MParametricEqualizerBase::MEqualizerBandColors[6], MColor(120, 0, 2, 255));
    EXPECT_EQ(MParametricEqualizerBase::MEqualizerBandColors[8], MParametricEqualizerBase::MEqualizerBandColors[0]);
    EXPECT_EQ(MParametricEqualizerBase::MEqualizerBandColors[9], MParametricEqualizerBase::MEqualizerBandColors[1]);
}
