/*
 * Checks what happens to a spectrum between analysis and drawing: tilt, gain, bars, smoothing and
 * normalising, then reading it at a display position. The post-processor reaches its settings
 * through pointers to variables owned by the caller; an unset pointer leaves its step off, and a
 * changed variable counts from the next call. ProcessResultPre and Normalize are separate calls
 * that alter the spectrum in place. The interpolator first derives a half width from the points
 * per pixel, and GetValue uses it to choose a reader.
 */
#include "spectrum/MSpectralPostProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace MSpectralPostProcessorTest
{
using Analyzer = MSpectralAnalyzerT<float, 1024>;
using Spectrum = Analyzer::Spectrum;

Spectrum Filled(float value)
{
    Spectrum s;
    for (float& v : s.values)
        v = value;
    return s;
}

double dB(double ratio)
{
    return 20 * std::log10(ratio);
}

TEST(SpectralPostProcessor, NullSettingsAreOff)
{
    Analyzer::PostProcessor p;
    EXPECT_EQ(p.GetSlope(), 0.0);
    EXPECT_EQ(p.GetGain(), 0.0);
    EXPECT_EQ(p.GetDeharmonize(), 0.0);
    EXPECT_FALSE(p.IsNormalize());
    EXPECT_EQ(p.GetBarGraphCount(), 0);
    Spectrum s;
    for (int i = 0; i < 1024; ++i)
        s[i] = float(i % 13) + 0.5f;
    Spectrum const before = s;
    p.ProcessResultPre(s);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(s[i], before[i]) << i;
    // These variables must outlive their use through the processor, which holds just their
    // addresses.
    double deharmonize = 0.4;
    char normalize = 1;
    p.deharmonize = &deharmonize;
    p.normalize = &normalize;
    EXPECT_EQ(p.GetDeharmonize(), 0.4);
    EXPECT_TRUE(p.IsNormalize());
}

TEST(SpectralPostProcessor, SlopeAndGainTiltAndLift)
{
    struct Case
    {
        double slope;
        double gain;
        double first;
        double last; // dB at points 0 and 1023
    } const cases[] = {
        {3.0, 0.0, 0.0, 3 * 0.0097322265625 * 1023},
        {-6.0, 0.0, 0.0, -6 * 0.0097322265625 * 1023},
        {0.00005, 0.0, 0.0, 0.0},
        {0.0, 6.0, 6.0, 6.0},
        {3.0, -12.0, -12.0, 3 * 0.0097322265625 * 1023 - 12},
    };
    for (auto const& c : cases)
    {
        double slope = c.slope, gain = c.gain;
        Analyzer::PostProcessor p;
        p.slope = &slope;
        p.gain = &gain;
        // A level of 1 is 0 dB, so the decibel values read below are directly the change applied.
        Spectrum s = Filled(1.0f);
        p.ProcessResultPre(s);
        EXPECT_NEAR(dB(s[0]), c.first, 1e-4) << c.slope << " " << c.gain;
        // The tilt grows by slope * 0.0097322265625 dB per point from zero at point 0. A slope of
        // 3 reaches about 29.87 dB at point 1023.
        EXPECT_NEAR(dB(s[1023]), c.last, 1e-3) << c.slope << " " << c.gain;
        // The comparison acts as a factor of 1 or 0, so a slope smaller than 1e-4 in size is
        // expected to add no tilt.
        EXPECT_NEAR(dB(s[512]) - dB(s[511]), c.slope * 0.0097322265625 * (std::fabs(c.slope) >= 1e-4), 1e-4);
    }
}

TEST(SpectralPostProcessor, BarsTakeTheirGroupsMaximum)
{
    struct Case
    {
        int viewType;
        int override_;
        // A positive override wins even for view type 0, as the 16-bar row shows. Zero and
        // negative overrides fall back to the view type's own count.
        int bars;
    } const cases[] = {{0, 0, 0}, {1, 0, 30}, {2, 0, 10}, {1, 7, 7}, {0, 16, 16}, {2, -3, 10}};
    for (auto const& c : cases)
    {
        int viewType = c.viewType, override_ = c.override_;
        Analyzer::PostProcessor p;
        p.viewType = &viewType;
        p.barCount = &override_;
        EXPECT_EQ(p.GetBarGraphCount(), c.bars);
        Spectrum s;
        for (int i = 0; i < 1024; ++i)
            s[i] = float((i * 37) % 101);
        Spectrum const before = s;
        p.ProcessResultPre(s);
        if (c.bars == 0)
        {
            EXPECT_EQ(s[5], before[5]);
            continue;
        }
        int steps = 0;
        for (int b = 0; b < c.bars; ++b)
        {
            // Multiplying before dividing spreads the remainder, so groups meet without gaps or
            // overlaps. For 30 bars, 1024 = 30 * 34 + 4, which makes four groups of 35 points and
            // 26 of 34.
            int const from = b * 1024 / c.bars, to = (b + 1) * 1024 / c.bars;
            float top = before[from];
            for (int i = from; i < to; ++i)
                top = std::max(top, before[i]);
            for (int i = from; i < to; ++i)
                ASSERT_EQ(s[i], top) << c.bars << " bars, point " << i;
            if (c.bars == 30)
            {
                EXPECT_TRUE(to - from == 34 || to - from == 35) << b;
            }
            ++steps;
        }
        EXPECT_EQ(steps, c.bars);
    }
}

TEST(SpectralPostProcessor, SmoothsPlainlyOrPeakPreservinglyWhenWiderThanOne)
{
    MInterpolation::SmoothGauss<float> smoother(1);
    Analyzer::PostProcessor p;
    p.smoother = &smoother;
    char peak = 0;
    p.peakPreserving = &peak;
    Spectrum s = Filled(0.0f);
    s[500] = 1.0f;
    p.ProcessResultPre(s);
    EXPECT_EQ(s[500], 1.0f); // width 1: unchanged
    EXPECT_EQ(s[501], 0.0f);
    // The width is raised on the smoother the processor already points to, so the next call
    // smooths without being set up again.
    smoother.Initialize(10.0, 0.0);
    p.ProcessResultPre(s);
    // Plain smoothing spreads the single spike over the kernel, leaving the centre at one over the
    // kernel sum.
    EXPECT_NEAR(s[500], 1.0 / smoother.GetKernelSum(), 1e-6);
    Spectrum t = Filled(0.0f);
    t[500] = 1.0f;
    peak = 1;
    p.ProcessResultPre(t);
    EXPECT_NEAR(t[500], 1.0f, 1e-6f);
    // Five points from the spike, half the width of 10, the skirt is down to exp(-1), about 0.368,
    // while the spike keeps its height.
    EXPECT_NEAR(t[505], std::exp(-1.0), 1e-6);
}

TEST(SpectralPostProcessor, NormalisesByTheSharedOrOwnMaximumAndNeverByLessThanATenThousandth)
{
    Analyzer::PostProcessor p;
    Spectrum s = Filled(0.5f);
    s[3] = 2.0f;
    p.Normalize(s);
    EXPECT_FLOAT_EQ(s[3], 1.0f);
    EXPECT_FLOAT_EQ(s[4], 0.25f);
    float shared = 4.0f;
    char use = 1;
    p.sharedMaximum = &shared;
    p.useSharedMaximum = &use;
    Spectrum t = Filled(2.0f);
    p.Normalize(t);
    EXPECT_FLOAT_EQ(t[0], 0.5f);
    // Switches back to the spectrum's own maximum although the shared pointer is still set.
    use = 0;
    Spectrum quiet = Filled(1e-6f);
    p.Normalize(quiet);
    // The divisor is held at 1e-4, so 1e-6 becomes 0.01. Dividing by its own maximum would have
    // blown near silence up to full scale.
    EXPECT_FLOAT_EQ(quiet[0], 0.01f);
}

// P is span * 1024 / (pixels + 1), so even zero pixels give a finite P of 1024 and a half width of
// 512. Wide enough steps use half of P rounded down, as 10.1 gives 5; P = 2.55 gives 0 and P up to
// 1 gives -1.
TEST(SpectralInterpolator, ChoosesTheReaderByPointsPerPixel)
{
    struct Case
    {
        double span;
        int pixels;
        int halfWidth;
    } const cases[] = {
        {1.0, 200, 2},                                   // P = 1024 / 201 = 5.09
        {1.0, 1023, -1},                                 // P = 1
        {1.0, 3000, -1}, {0.5, 200, 0},                  // P = 2.55
        {0.5, 1023, -1}, {0.5, 3000, -1}, {1.0, 100, 5}, // P = 10.1
        {1.0, 300, 1},                                   // P = 3.40
        {1.0, 0, 512},
    };
    for (auto const& c : cases)
        EXPECT_EQ(Analyzer::Interpolator::GetHalfWidth(c.span, c.pixels), c.halfWidth) << c.span << " " << c.pixels;
}

TEST(SpectralInterpolator, ReadersInterpolateOrTakeMaxima)
{
    Analyzer::Interpolator r;
    for (int i = 0; i < 1024; ++i)
        r.display[i] = float(i % 10) / 10.0f;
    // x = 3.25 / 1023: between points 3 (0.3) and 4 (0.4).
    double const x = 3.25 / 1023;
    EXPECT_NEAR(r.GetValue_Interpolated(x), 0.325f, 1e-6f);
    // The larger of the two neighbouring points, 0.3 and 0.4, with no interpolation.
    EXPECT_FLOAT_EQ(r.GetValue_Max(x), 0.4f);
    r.halfWidth = 2;
    // Points 1 .. 5.
    EXPECT_FLOAT_EQ(r.GetValue_ArrayMax(x), 0.5f);
    EXPECT_FLOAT_EQ(r.GetValue(x), 0.5f);
    r.halfWidth = 3;
    // At position 0 the range is cut off at the start of the axis, leaving points 0 to 3.
    EXPECT_FLOAT_EQ(r.GetValue_ArrayMax(0.0), 0.3f);
    // The last point is read as the end of the last segment; positions off
    // the axis read its ends.
    EXPECT_FLOAT_EQ(r.GetValue_Interpolated(1.0), 0.3f);
    EXPECT_FLOAT_EQ(r.GetValue_Interpolated(2.0), 0.3f);
    EXPECT_FLOAT_EQ(r.GetValue_Interpolated(-1.0), 0.0f);
    // The half width selects the reader: -1 interpolates, 0 takes the larger neighbour, and a
    // positive value takes the maximum over the range.
    r.halfWidth = -1;
    EXPECT_NEAR(r.GetValue(x), 0.325f, 1e-6f);
    r.halfWidth = 0;
    EXPECT_FLOAT_EQ(r.GetValue(x), 0.4f);
}
} // namespace MSpectralPostProcessorTest
