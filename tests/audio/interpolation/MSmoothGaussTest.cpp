/*
 * Tests Gaussian smoothing of a signal taken as periodic, and the resampling of a periodic source.
 * Reference computes the circular convolution in double straight from the closed-form kernel, and
 * Signal supplies an input with both steps and fast movement. The direct and FFT forms of
 * ProcessWrapped are held against that reference and against each other.
 */
#include "interpolation/MInterpolation.h"
#include "interpolation/MSmoothGauss.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Smoother = MInterpolation::SmoothGauss<float>;

// The circular convolution with the closed-form kernel, in double.
std::vector<double> Reference(std::vector<float> const& x, double width)
{
    int const n = static_cast<int>(x.size());
    int const r = static_cast<int>(std::ceil(width));
    std::vector<double> k(2 * r + 1);
    double sum = 0;
    // Fills the kernel and adds up its sum in one pass; the sum is divided out below, so a
    // constant signal keeps its level.
    for (int m = -r; m <= r; ++m)
        sum += k[m + r] = std::exp(-std::pow(2.0 * m / width, 2));
    std::vector<double> out(n, 0.0);
    // In C++ the remainder of a negative number is negative, so n is added and the remainder taken
    // again: with n = 50, index -3 becomes 47.
    for (int j = 0; j < n; ++j)
        for (int m = -r; m <= r; ++m)
            out[j] += k[m + r] / sum * x[((j + m) % n + n) % n];
    return out;
}

// A square wave of period 700 plus a sine of rising frequency. At 2048 samples the last one lies
// in a low half and the first in a high half, so the seam itself is a step and a wrong wrap shows.
std::vector<float> Signal(int n)
{
    std::vector<float> x(n);
    for (int i = 0; i < n; ++i)
        x[i] = (i % 700 < 350 ? 1.0f : -1.0f) + 0.3f * static_cast<float>(std::sin(0.01 * i * i));
    return x;
}

TEST(SmoothGauss, KernelIsTheNormalisedGaussian)
{
    Smoother s(1);
    s.Initialize(2.5, 0.0);
    // The radius is the width rounded up, which gives 7 taps with the centre at index 3.
    ASSERT_EQ(s.GetRadius(), 3);
    double sum = 0;
    for (int m = -3; m <= 3; ++m)
        sum += std::exp(-std::pow(2.0 * m / 2.5, 2));
    for (int m = -3; m <= 3; ++m)
        EXPECT_NEAR(s.GetTaps()[m + 3], std::exp(-std::pow(2.0 * m / 2.5, 2)) / sum, 1e-7) << m;
    // A mix lifts the outer taps before the normalisation.
    s.Initialize(2.5, 0.5);
    // With a mix of 0.5 the outer tap is 0.00315 * 0.5 + 0.5, about 0.502, and the centre stays 1.
    // Comparing their ratio leaves the normalisation out.
    double const centre = 1.0, outer = std::exp(-std::pow(2.0 * 3 / 2.5, 2)) * 0.5 + 0.5;
    EXPECT_NEAR(s.GetTaps()[0] / s.GetTaps()[3], outer / centre, 1e-6);
    s.Initialize(0.5, 0.0);
    EXPECT_EQ(s.GetRadius(), 1);
    std::vector<float> x = Signal(64), y(64);
    s.ProcessWrapped(y.data(), x.data(), 64, 1);
    EXPECT_EQ(y, x) << "radius 1 copies";
}

TEST(SmoothGauss, DirectAndFFTPathsMatchTheClosedForm)
{
    int const n = 2048;
    std::vector<float> const x = Signal(n);
    for (double width : {30.0, 31.0, 256.0})
    {
        Smoother s(1);
        s.Initialize(width, 0.0);
        std::vector<double> const expected = Reference(x, width);
        std::vector<float> direct(x), fft(x);
        // Both calls work in place, so the input must not be overwritten while it is still needed.
        s.ProcessWrapped(direct.data(), direct.data(), n, 0);
        s.ProcessWrapped(fft.data(), fft.data(), n, 1);
        double worstDirect = 0, worstFFT = 0, worstApart = 0;
        for (int i = 0; i < n; ++i)
        {
            worstDirect = std::max(worstDirect, std::fabs(direct[i] - expected[i]));
            worstFFT = std::max(worstFFT, std::fabs(fft[i] - expected[i]));
            worstApart = std::max(worstApart, std::fabs(double(direct[i]) - fft[i]));
        }
        EXPECT_LT(worstDirect, 1e-5) << width;
        EXPECT_LT(worstFFT, 1e-5) << width;
        // At the narrow widths the two forms must agree ten times more closely with each other
        // than with the reference.
        EXPECT_LT(worstApart, width <= 31.0 ? 1e-6 : 1e-5) << width;
    }
}

TEST(SmoothGauss, ReservedSmootherKeepsItsBuffersAndWrapsShortSignals)
{
    Smoother s(1);
    // Room is reserved before the width is known, and the smaller kernel set afterwards has to
    // work within it.
    s.Reserve(8192);
    s.Initialize(40.0, 0.0);
    // Shorter than the kernel: the wrap reads the signal round and round.
    std::vector<float> x = Signal(50);
    // The radius is 40, so 81 taps run over 50 samples and some samples are counted twice.
    std::vector<double> const expected = Reference(x, 40.0);
    std::vector<float> y(50);
    s.ProcessWrapped(y.data(), x.data(), 50, 1);
    for (int i = 0; i < 50; ++i)
        EXPECT_NEAR(y[i], expected[i], 1e-5) << i;
}
TEST(ResizeBufferPeriodic, CatmullRomOverAPeriodicSource)
{
    // At whole positions the source comes through; a sine read at n / 8192
    // steps comes out as the same sine over 8192 samples.
    int const n = 300;
    std::vector<float> src(n), dst(8192);
    for (int i = 0; i < n; ++i)
        src[i] = static_cast<float>(std::sin(2 * M_PI * i / n));
    MInterpolation::ResizeBufferPeriodic<float>(src.data(), n, dst.data(), 1.0);
    // With a step of 1 the positions are whole numbers, so the comparison is exact, also after the
    // source has wrapped at 300.
    for (int i = 0; i < 8192; i += 37)
        ASSERT_EQ(dst[i], src[i % n]) << i;
    MInterpolation::ResizeBufferPeriodic<float>(src.data(), n, dst.data(), n / 8192.0);
    for (int i = 0; i < 8192; i += 13)
        ASSERT_NEAR(dst[i], std::sin(2 * M_PI * i / 8192), 2e-5) << i;
    // Half-way between two samples: the Catmull-Rom midpoint.
    MInterpolation::ResizeBufferPeriodic<float>(src.data(), n, dst.data(), 0.5);
    // Output 1 reads position 0.5, and its left outer neighbour is the last source sample, reached
    // through the wrap.
    double const p0 = src[n - 1], p1 = src[0], p2 = src[1], p3 = src[2];
    EXPECT_NEAR(dst[1], (-p0 + 9 * p1 + 9 * p2 - p3) / 16, 1e-6);
    // Stretching a short history to a period keeps both ends.
    std::vector<float> buffer(8192, 0.0f);
    buffer[0] = -1.0f;
    buffer[1] = 0.0f;
    buffer[2] = 1.0f;
    MInterpolation::ResizeBuffer<float>(buffer.data(), 3);
    EXPECT_EQ(buffer[0], -1.0f);
    EXPECT_EQ(buffer[8191], 1.0f);
    // Entry 4096 reads position 4096 * 2 / 8191, which is 1/8191 past the middle sample, on the
    // rise from 0 to 1.
    EXPECT_NEAR(buffer[4096], 1.0 / 8191, 1e-6);
}
} // namespace
