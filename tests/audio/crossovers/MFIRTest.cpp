/*
 * Checks the building blocks of FIR filtering against results worked out independently: a table of
 * section Qs, a sample queue, the low-pass design, its spectrum and the streaming convolution. The
 * expected values are computed in double from closed formulas or plain sums, so an error in the
 * fast code cannot hide in the reference. The FFT tests keep one order: design the taps, call
 * InitializeFFT, then read the spectrum or process. Samples carried between blocks live in a
 * separate state object, so one filter can serve several streams.
 */
#include "crossovers/MArrayQueue.h"
#include "crossovers/MFIR.h"
#include "crossovers/MHigherOrderFilterDefinitions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "runtime/MException.h"
#include "AudioTestSupport.h"

namespace
{

using AudioTest::Signal;
} // namespace

TEST(HigherOrderFilterDefinitions, ButterworthSectionQs)
{
    // Row k describes k + 1 second-order sections, and the slots past its count must be 0. For
    // count 2 the formula gives 1 / (2 sin(pi/8)) = 1.30656 and 1 / (2 sin(3 pi/8)) = 0.54120, so
    // the Qs fall as j rises.
    for (int k = 0; k < 10; ++k)
    {
        const MHigherOrderFilterDefinition& r = MHigherOrderFilterDefinitions[k];
        ASSERT_EQ(k + 1, r.count);
        for (int j = 0; j < 10; ++j)
        {
            const double want =
                j < r.count ? 1.0 / (2.0 * std::sin((2 * j + 1) * std::numbers::pi / (4.0 * r.count))) : 0.0;
            // The entries carry ten decimals, so rounding alone can put them up to 5e-11 away from
            // the formula.
            EXPECT_NEAR(want, r.q[j], 5.1e-11) << k << " " << j;
        }
    }
    // Exact comparisons pin the rounded digits themselves; full-precision values would pass the
    // loop above but fail here.
    EXPECT_EQ(0.7071067812, MHigherOrderFilterDefinitions[0].q[0]);
    EXPECT_EQ(1.3065629649, MHigherOrderFilterDefinitions[1].q[0]);
    EXPECT_EQ(0.5411961001, MHigherOrderFilterDefinitions[1].q[1]);
    EXPECT_EQ(6.3727474216, MHigherOrderFilterDefinitions[9].q[0]);
    EXPECT_EQ(0.5015460992, MHigherOrderFilterDefinitions[9].q[9]);
}

TEST(ArrayQueue, KeepsOrderAndRefusesToUnderrun)
{
    MArrayQueue<float> q;
    q.Put(0.5f, 3);
    const float data[4] = {1, 2, 3, 4};
    q.Put(data, 4);
    EXPECT_EQ(7, q.GetCount());
    EXPECT_EQ(8, q.GetCapacity());
    float out[8] = {};
    // Takes 0.5 three times and then 1, which leaves 2, 3 and 4 queued.
    q.Get(out, 4);
    EXPECT_EQ(0.5f, out[0]);
    EXPECT_EQ(1.0f, out[3]);
    try
    {
        // Four are asked for and three are left. The refused call must take nothing: the count
        // stays 3 and the next Get still starts at 2.
        q.Get(out, 4);
        ADD_FAILURE() << "no exception";
    }
    catch (const MException& e)
    {
        std::string text;
        for (int i = 0; i < e.GetMessage().GetLength(); ++i)
            text += static_cast<char>(e.GetMessage()[i]);
        EXPECT_EQ("Not enough data in the queue.", text);
    }
    EXPECT_EQ(3, q.GetCount());
    q.Get(out, 3);
    EXPECT_EQ(2.0f, out[0]);
    EXPECT_EQ(4.0f, out[2]);

    // Storage follows the largest fill and never shrinks.
    q.Put(0.0f, 2);
    EXPECT_EQ(8, q.GetCapacity());
    // 2 + 10 = 12 values no longer fit in 8, so the capacity goes to the next power of two, 16;
    // likewise Reserve(100) gives 128.
    q.Put(0.0f, 10);
    EXPECT_EQ(16, q.GetCapacity());
    q.Clear();
    EXPECT_EQ(0, q.GetCount());
    EXPECT_EQ(16, q.GetCapacity());
    q.Reserve(100);
    EXPECT_EQ(128, q.GetCapacity());
    MArrayQueue<float> copy = q;
    EXPECT_EQ(0, copy.GetCount());
    q.Put(data, 2);
    copy = q;
    // Reading from the copy must leave the source's count alone, so the two may not share their
    // read position.
    copy.Get(out, 2);
    EXPECT_EQ(2.0f, out[1]);
    EXPECT_EQ(2, q.GetCount());
}

// The design against the windowed sinc computed independently (the standard
// library's modified Bessel function for the Kaiser window).
TEST(FIR, LowPassIsAKaiserWindowedSinc)
{
    struct Case
    {
        double cutoff, rate;
        int taps;
        double transition;
    };
    const Case cases[] = {{23520.0, 96000.0, 512, -1.0},
                          {1000.0, 48000.0, 100, -1.0},
                          {5000.0, 44100.0, 301, 8000.0},
                          {200.0, 48000.0, 64, 0.0}};
    for (const Case& c : cases)
    {
        MFIR<float> fir;
        fir.InitializeLowPass(c.cutoff, c.rate, c.taps, c.transition, 1);
        // An even tap count is raised to the next odd one (512 gives 513), so that there is a
        // centre tap.
        const int t = c.taps | 1;
        ASSERT_EQ(t, fir.GetTapCount());
        int l = t;
        // A positive transition width can shorten the active part: 8000 Hz at 44100 Hz gives 69.1,
        // hence 69 of the 301 taps. Zero or a negative width keeps the full length.
        if (c.transition > 0)
            l = std::min(t, static_cast<int>(180.0 * c.rate / (c.transition * 14.357078426905355)) | 1);
        EXPECT_EQ(l, fir.GetActiveLength());
        const double a = 2.0 * c.cutoff / c.rate;
        const double beta = 0.1102 * (170.0 - 8.7);
        // Both lengths are odd, so the padding splits evenly: (301 - 69) / 2 = 116 zeros on each
        // side, with the centre still at tap 150.
        const int first = (t - l) / 2;
        for (int i = 0; i < t; ++i)
        {
            double want = 0.0;
            const int j = i - first;
            if (j >= 0 && j < l)
            {
                const int offset = i - (t - 1) / 2;
                // At offset 0 the quotient would be 0 / 0; its limit is a, the cutoff as a
                // fraction of half the sample rate.
                const double sinc =
                    offset == 0 ? a : std::sin(a * offset * std::numbers::pi) / (offset * std::numbers::pi);
                // Dividing by l, not l - 1, runs r from -1 to 1 - 2 / l, so the window peaks half
                // a tap after the sinc's centre and the taps are not exactly symmetric.
                const double r = (2.0 * j - l) / l;
                want = sinc * std::cyl_bessel_i(0.0, beta * std::sqrt(std::max(0.0, 1.0 - r * r))) /
                       std::cyl_bessel_i(0.0, beta);
            }
            EXPECT_NEAR(want, fir.GetTaps()[i], 1e-7 * std::max(1.0, std::fabs(want))) << c.taps << " tap " << i;
        }
    }
}

TEST(FIRFFT, SpectrumIsThePlainDFTOfTheTaps)
{
    MFIRFFT<float> fir;
    fir.InitializeLowPass(3000.0, 48000.0, 8, -1.0, 1);
    fir.InitializeFFT();
    const int s = fir.GetFFTSize();
    ASSERT_EQ(16, s);
    // The spectrum is packed: the bins at 0 and s / 2 are real for real taps and share the first
    // two floats, while every bin between them has its real and imaginary parts at 2k and 2k + 1.
    const float* h = fir.GetSpectrum();
    for (int k = 0; k <= s / 2; ++k)
    {
        std::complex<double> x = 0;
        for (int n = 0; n < fir.GetTapCount(); ++n)
            x += static_cast<double>(fir.GetTaps()[n]) * std::polar(1.0, -2.0 * std::numbers::pi * k * n / s);
        if (k == 0)
            EXPECT_NEAR(x.real(), h[0], 1e-6);
        else if (k == s / 2)
            EXPECT_NEAR(x.real(), h[1], 1e-6);
        else
        {
            EXPECT_NEAR(x.real(), h[2 * k], 1e-6) << k;
            EXPECT_NEAR(x.imag(), h[2 * k + 1], 1e-6) << k;
        }
    }
}

// Blocks of any size give one stream: the direct convolution delayed by the
// half block of queueing.
TEST(FIRFFT, BlockConvolutionEqualsDirectConvolution)
{
    for (int taps : {0, 31, 200})
    {
        MFIRFFT<float> fir;
        fir.InitializeLowPass(5000.0, 48000.0, taps, -1.0, 1);
        fir.InitializeFFT();
        // Read back rather than reusing the requested count, which may have been raised, as 200 is
        // to 201.
        const int t = fir.GetTapCount();
        const int b = fir.GetFFTSize() / 2;
        const std::vector<float> x = Signal(5000, static_cast<unsigned>(taps) + 1);
        std::vector<double> direct(x.size(), 0.0);
        for (size_t n = 0; n < x.size(); ++n)
            for (int i = 0; i < t && static_cast<size_t>(i) <= n; ++i)
                direct[n] += static_cast<double>(fir.GetTaps()[i]) * x[n - static_cast<size_t>(i)];
        // The patterns cover single samples, exactly one half block, more than a whole FFT per
        // call, and a mix that lands on both sides of the half-block boundary.
        for (const std::vector<int>& blocks :
             std::vector<std::vector<int>>{{1}, {b}, {3 * b + 5}, {7, 1, 300, b - 1, b + 1}})
        {
            // Each pattern needs a fresh state, or samples queued by the previous run would come
            // out at the start of this one.
            MFIRFFT<float>::StateFFT state;
            std::vector<float> y(x);
            size_t at = 0;
            for (size_t k = 0; at < y.size(); ++k)
            {
                const int n = std::min<int>(blocks[k % blocks.size()], static_cast<int>(y.size() - at));
                fir.ProcessSamplesFFT(state, y.data() + at, y.data() + at, n);
                at += static_cast<size_t>(n);
            }
            for (size_t n = 0; n < y.size(); ++n)
            {
                // The delay is b whatever the caller's block size, even for single samples: b
                // zeros come first, then the direct result from its first sample.
                const double want = n < static_cast<size_t>(b) ? 0.0 : direct[n - static_cast<size_t>(b)];
                ASSERT_NEAR(want, y[n], 2e-6) << "taps " << t << " block " << blocks[0] << " at " << n;
            }
        }
    }
}
