/*
 * Tests Gaussian smoothing of a signal that is continued past its ends, in a plain form that keeps
 * the sum and a peak-preserving form that keeps the height of a lone point. A smoother gets its
 * width and mix from Initialize and can then process many signals; its last processing argument
 * chooses the direct or the FFT form, which must agree. Results are compared with fixture arrays,
 * with the closed-form kernel exp(-(2d / width)^2), or between the two forms.
 */
#include "interpolation/MSmoothGauss.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace MSmoothGaussPaddedTest
{
using Smoother = MInterpolation::SmoothGauss<float>;

// The expected results for one width: plain for ProcessSamples and peak for ProcessMaximized, both
// for the shared SmoothInput and Count values long.
struct SmoothFixture
{
    double width;
    float const* plain;
    float const* peak;
};
#include "MSmoothFixtures.inc"

constexpr int Count = 1024;

TEST(SmoothGaussPadded, MatchesTheReferenceOfTheEdgePaddedSignal)
{
    for (auto const& c : SmoothFixtures)
    {
        Smoother s(1);
        s.Initialize(c.width, 0.0);
        std::vector<float> in(SmoothInput, SmoothInput + Count), out(Count);
        // One smoother runs both forms in turn, so neither may leave state behind that disturbs
        // the next.
        for (char fft : {char(0), char(1)})
        {
            s.ProcessSamples(in.data(), out.data(), Count, fft);
            for (int i = 0; i < Count; ++i)
                ASSERT_NEAR(out[std::size_t(i)], c.plain[i], 1e-5 * (1 + std::fabs(c.plain[i])))
                    << c.width << " fft " << int(fft) << " at " << i;
        }
        // ProcessMaximized takes the output first and the input second, the reverse of
        // ProcessSamples.
        s.ProcessMaximized(out.data(), in.data(), Count, 1);
        for (int i = 0; i < Count; ++i)
            ASSERT_NEAR(out[std::size_t(i)], c.peak[i], 1e-5 * (1 + std::fabs(c.peak[i]))) << c.width << " at " << i;
        // In place gives the same.
        std::vector<float> same = in;
        s.ProcessSamples(same.data(), same.data(), Count, 1);
        EXPECT_NEAR(same[500], c.plain[500], 1e-5 * (1 + std::fabs(c.plain[500])));
    }
}

// The room for the widest kernel may be made after smoothing has set its
// transform up for a shorter signal (an analyzer reserves it when its first
// display attaches): the smoothing after it still matches the reference.
TEST(SmoothGaussPadded, RoomMadeBetweenSmoothingsChangesNoResult)
{
    for (auto const& c : SmoothFixtures)
    {
        Smoother s(1);
        s.Initialize(c.width, 0.0);
        std::vector<float> in(SmoothInput, SmoothInput + Count), out(Count);
        s.ProcessSamples(in.data(), out.data(), Count, 1);
        // Smoothing makes room for its own kernel, which does not count as the reserve for the
        // widest one.
        EXPECT_FALSE(s.IsReserved(Count)) << c.width;
        s.Reserve(Count);
        EXPECT_TRUE(s.IsReserved(Count)) << c.width;
        // The FFT form goes first, as it is the one whose transform was set up before Reserve.
        for (char fft : {char(1), char(0)})
        {
            s.ProcessSamples(in.data(), out.data(), Count, fft);
            for (int i = 0; i < Count; ++i)
                ASSERT_NEAR(out[std::size_t(i)], c.plain[i], 1e-5 * (1 + std::fabs(c.plain[i])))
                    << c.width << " fft " << int(fft) << " at " << i;
        }
    }
}

TEST(SmoothGaussPadded, ASinglePointKeepsItsSumPlainlyAndItsHeightPeakPreservingly)
{
    for (double width : {10.0, 60.0, 1024.0})
    {
        Smoother s(1);
        s.Initialize(width, 0.0);
        std::vector<float> in(Count, 0.0f), out(Count);
        // The point lies in the middle, 512 samples from the start, so the kernels of width 10 and
        // 60 fit inside the signal and lose nothing.
        in[512] = 2.0f;
        s.ProcessSamples(in.data(), out.data(), Count, 1);
        double sum = 0;
        for (float v : out)
            sum += v;
        // The widest kernel reaches past the ends, into the zero padding.
        if (width < 500)
        {
            EXPECT_NEAR(sum, 2.0, 1e-4) << width;
        }
        else
        {
            EXPECT_LT(sum, 2.0) << width;
        }
        s.ProcessMaximized(out.data(), in.data(), Count, 1);
        EXPECT_NEAR(out[512], 2.0f, 1e-5f) << width;
        // Five samples from the point the height follows the kernel before normalisation: width 10
        // gives 2 * exp(-1), about 0.736.
        double const d = 5.0;
        EXPECT_NEAR(out[517], 2.0 * std::exp(-std::pow(2 * d / width, 2)), 1e-5) << width;
    }
}

TEST(SmoothGaussPadded, TheFFTFormEqualsTheDirectForm)
{
    for (double width : {31.5, 51.0, 201.0, 1000.0})
    {
        Smoother s(1);
        s.Initialize(width, 0.25);
        std::vector<float> in(Count), direct(Count), fft(Count);
        // The added 1 keeps the input from going negative, so the output stays clear of zero and a
        // relative tolerance makes sense. The spikes give the kernel sharp detail to smooth.
        for (int i = 0; i < Count; ++i)
            in[std::size_t(i)] = float(1.0 + std::sin(0.05 * i) + (i % 97 == 0 ? 5.0 : 0.0));
        s.ProcessSamples(in.data(), direct.data(), Count, 0);
        s.ProcessSamples(in.data(), fft.data(), Count, 1);
        for (int i = 0; i < Count; ++i)
            ASSERT_NEAR(fft[std::size_t(i)], direct[std::size_t(i)], 1e-4 * std::fabs(direct[std::size_t(i)]))
                << width << " at " << i;
    }
}

TEST(SmoothGaussPadded, AWidthOfOneOrLessCopies)
{
    for (double width : {0.0, 0.5, 1.0})
    {
        Smoother s(1);
        s.Initialize(width, 0.0);
        // The outputs start at -1, a value the input never has, so a call that writes nothing
        // cannot pass.
        std::vector<float> in(Count), out(Count, -1.0f), peak(Count, -1.0f);
        for (int i = 0; i < Count; ++i)
            in[std::size_t(i)] = float(i % 7);
        s.ProcessSamples(in.data(), out.data(), Count, 1);
        s.ProcessMaximized(peak.data(), in.data(), Count, 1);
        EXPECT_EQ(out, in) << width;
        EXPECT_EQ(peak, in) << width;
    }
}

TEST(SmoothGaussPadded, KeepsTheSumBeforeNormalisation)
{
    Smoother s(1);
    s.Initialize(10.0, 0.0);
    // The centre tap counts 1 and the ten on either side count twice, to about 8.84 in all. At the
    // radius the kernel is down to exp(-4).
    double sum = 1;
    for (int k = 1; k <= 10; ++k)
        sum += 2 * std::exp(-std::pow(2.0 * k / 10.0, 2));
    EXPECT_NEAR(s.GetKernelSum(), sum, 1e-12);
}
} // namespace MSmoothGaussPaddedTest
