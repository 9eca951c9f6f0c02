#include "oversampling/MAudioOversampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace
{

// Host blocks through SetSource and GetDestination with the processing in
// between copying the oversampled input to the output.
std::vector<float> RoundTrip(MAudioOversampling& os, MAudioOversampling::State& state, const std::vector<float>& x,
                             int block)
{
    std::vector<float> y(x.size());
    for (size_t at = 0; at < x.size(); at += static_cast<size_t>(block))
    {
        const int n = std::min<int>(block, static_cast<int>(x.size() - at));
        os.SetSource(state, x.data() + at, n);
        std::copy(state.input.begin(), state.input.end(), state.output.begin());
        os.GetDestination(state, y.data() + at, n, 0);
    }
    return y;
}

// Level in dB of the component at frequency f (cycles per sample) over x.
double LevelDb(const std::vector<float>& x, size_t from, size_t count, double f)
{
    std::complex<double> sum = 0;
    for (size_t n = 0; n < count; ++n)
        sum += static_cast<double>(x[from + n]) * std::polar(1.0, -2.0 * std::numbers::pi * f * static_cast<double>(n));
    return 20.0 * std::log10(std::abs(sum) * 2.0 / static_cast<double>(count) + 1e-30);
}
} // namespace

TEST(Oversampling, LinearPhaseLengthsLatencyAndTail)
{
    struct Case
    {
        double rate;
        int factor, taps, fftSize, latency, tail;
    };
    const Case cases[] = {{44100, 2, 513, 1024, 768, 256},      {44100, 4, 1025, 2048, 768, 256},
                          {44100, 8, 2049, 4096, 768, 256},     {44100, 16, 4097, 8192, 768, 256},
                          {48000, 2, 513, 1024, 768, 256},      {48000, 4, 1025, 2048, 768, 256},
                          {48000, 8, 2049, 4096, 768, 256},     {48000, 16, 4097, 8192, 768, 256},
                          {96000, 2, 1025, 2048, 1536, 512},    {96000, 4, 2049, 4096, 1536, 512},
                          {96000, 8, 4097, 8192, 1536, 512},    {96000, 16, 8193, 16384, 1536, 512},
                          {192000, 2, 2049, 4096, 3072, 1024},  {192000, 4, 4097, 8192, 3072, 1024},
                          {192000, 8, 8193, 16384, 3072, 1024}, {192000, 16, 16385, 32768, 3072, 1024}};
    for (const Case& c : cases)
    {
        MAudioOversampling os;
        EXPECT_EQ(1, os.Initialize(c.rate, c.factor, 1));
        EXPECT_EQ(c.taps, os.GetFIR().GetTapCount()) << c.rate << " x" << c.factor;
        EXPECT_EQ(c.fftSize, os.GetFIR().GetFFTSize()) << c.rate << " x" << c.factor;
        EXPECT_EQ(c.latency, os.GetLatency()) << c.rate << " x" << c.factor;
        EXPECT_EQ(c.tail, os.GetTailSize()) << c.rate << " x" << c.factor;
    }
}

// A unit impulse at host sample 0 comes back with its peak at the reported
// latency; a fresh state first delivers half an FFT block of zeros per pass.
TEST(Oversampling, ImpulsePeaksAtTheReportedLatency)
{
    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0})
        for (int factor : {2, 3, 4, 8, 16})
        {
            MAudioOversampling os;
            os.Initialize(rate, factor, (true) ? 1 : 0);
            MAudioOversampling::State state;
            os.ClearState(state);
            os.ReserveState(state, 256);
            std::vector<float> x(static_cast<size_t>(os.GetLatency() + 2 * os.GetTailSize() + 600), 0.0f);
            x[0] = 1.0f;
            const std::vector<float> y = RoundTrip(os, state, x, 256);
            const size_t peak = static_cast<size_t>(
                std::max_element(y.begin(), y.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
                y.begin());
            EXPECT_EQ(static_cast<size_t>(os.GetLatency()), peak) << rate << " x" << factor;
            EXPECT_GT(y[peak], 0.95f) << rate << " x" << factor;

            MAudioOversampling::State fresh;
            os.ClearState(fresh);
            os.SetSource(fresh, x.data(), 1);
            const int half = os.GetFIR().GetFFTSize() / 2;
            for (int i = 0; i < std::min(half, factor); ++i)
                EXPECT_EQ(0.0f, fresh.input[i]);
        }
}

// DC passes both filters with unit gain (zero stuffing times f, low-pass at
// 1/f of the band), in both designs.
TEST(Oversampling, ConstantInputSurvivesTheRoundTrip)
{
    for (bool linearPhase : {true, false})
        for (int factor : {2, 4, 8})
        {
            MAudioOversampling os;
            os.Initialize(48000.0, factor, (linearPhase) ? 1 : 0);
            MAudioOversampling::State state;
            os.ClearState(state);
            const std::vector<float> x(8000, 1.0f);
            std::vector<float> up;
            std::vector<float> y(x.size());
            for (size_t at = 0; at < x.size(); at += 500)
            {
                os.SetSource(state, x.data() + at, 500);
                up.assign(state.input.begin(), state.input.end());
                std::copy(up.begin(), up.end(), state.output.begin());
                os.GetDestination(state, y.data() + at, 500, 0);
            }
            for (float v : up)
                ASSERT_NEAR(1.0f, v, 2e-4f) << factor << " " << linearPhase;
            for (size_t n = 6000; n < y.size(); ++n)
                ASSERT_NEAR(1.0f, y[n], 2e-4f) << factor << " " << linearPhase;
        }
}

// The up filter keeps the images of the host band out of the oversampled
// signal, the down filter keeps oversampled content above the host Nyquist
// from folding back.
TEST(Oversampling, ImagesAndAliasesAreRejected)
{
    struct Case
    {
        bool linearPhase;
        int factor;
        double tone;      // cycles per host sample, below 0.5
        double rejection; // dB at least
    };
    // The IIR cascade's own rejection follows from its Butterworth response
    // (about 142, 87 and 53 dB for these cases); the FIR's reaches the noise
    // floor of single precision.
    const Case cases[] = {{true, 2, 0.3, 110},  {true, 4, 0.3, 110}, {true, 8, 0.2, 110},
                          {false, 2, 0.3, 110}, {false, 4, 0.3, 85}, {false, 2, 0.45, 50}};
    const double rate = 48000.0;
    for (const Case& c : cases)
    {
        MAudioOversampling os;
        os.Initialize(rate, c.factor, (c.linearPhase) ? 1 : 0);
        const int f = c.factor;
        const int n = 512;
        const int blocks = 40;
        // Upsampling: a tone at the host rate; its first image sits at 1 - tone.
        MAudioOversampling::State up;
        os.ClearState(up);
        std::vector<float> oversampled;
        for (int b = 0; b < blocks; ++b)
        {
            std::vector<float> x(n);
            for (int i = 0; i < n; ++i)
                x[static_cast<size_t>(i)] = static_cast<float>(std::sin(2.0 * std::numbers::pi * c.tone * (b * n + i)));
            os.SetSource(up, x.data(), n);
            oversampled.insert(oversampled.end(), up.input.begin(), up.input.end());
        }
        const size_t from = oversampled.size() / 2, count = oversampled.size() / 4;
        const double wanted = LevelDb(oversampled, from, count, c.tone / f);
        const double image = LevelDb(oversampled, from, count, (1.0 - c.tone) / f);
        const double edge = std::tan(std::numbers::pi * 0.45351473922902497 / f);
        const double passband =
            c.linearPhase ? 0.0
                          : -10.0 * std::log10(1.0 + std::pow(std::tan(std::numbers::pi * c.tone / f) / edge, 40.0));
        EXPECT_NEAR(passband, wanted, 0.01) << c.linearPhase << " x" << f;
        EXPECT_LT(image - wanted, -c.rejection) << "image, " << c.linearPhase << " x" << f;

        // Downsampling: a tone above the host Nyquist at 1 - tone folds to tone.
        MAudioOversampling::State down;
        os.ClearState(down);
        std::vector<float> host;
        for (int b = 0; b < blocks; ++b)
        {
            os.SetNullSource(down, n);
            for (int i = 0; i < n * f; ++i)
                down.output[i] =
                    static_cast<float>(std::sin(2.0 * std::numbers::pi * (1.0 - c.tone) / f * (b * n * f + i)));
            std::vector<float> y(n);
            os.GetDestination(down, y.data(), n, 0);
            host.insert(host.end(), y.begin(), y.end());
        }
        const double alias = LevelDb(host, host.size() / 2, host.size() / 4, c.tone);
        EXPECT_LT(alias, -c.rejection) << "alias, " << c.linearPhase << " x" << f;
    }
}

// The IIR cascade is the 20th-order digital Butterworth low-pass at 20 kHz
// for 44.1 kHz (|H|^2 = 1 / (1 + (tan(w/2) / tan(wc/2))^40)); it reports no
// latency and a tail of 1024 samples.
TEST(Oversampling, IirCascadeIsAButterworthLowPass)
{
    for (double rate : {44100.0, 48000.0, 96000.0})
        for (int factor : {2, 4, 8})
        {
            MAudioOversampling os;
            os.Initialize(rate, factor, (false) ? 1 : 0);
            EXPECT_EQ(0, os.GetLatency());
            EXPECT_EQ(1024, os.GetTailSize());
            ASSERT_EQ(10, os.GetSectionCount());
            EXPECT_EQ(1, os.GetSections()[0].pairable);
            const double wc = 2.0 * std::numbers::pi * 0.45351473922902497 * rate / (factor * rate);
            for (double w = 0.001; w < std::numbers::pi; w *= 1.3)
            {
                std::complex<double> h = 1.0;
                for (int k = 0; k < 10; ++k)
                {
                    const MFilter& s = os.GetSections()[k];
                    const std::complex<double> z = std::polar(1.0, -w);
                    h *= (s.b0 + z * (s.b1 + z * s.b2)) / (1.0 - z * (s.f1 + z * s.f2));
                }
                const double want = -10.0 * std::log10(1.0 + std::pow(std::tan(w / 2) / std::tan(wc / 2), 40.0));
                EXPECT_NEAR(want, 20.0 * std::log10(std::abs(h)), 1e-6 + 1e-6 * std::fabs(want)) << rate << " " << w;
            }
        }
}

TEST(Oversampling, SettingsDecideWhenToRebuild)
{
    MAudioOversampling os;
    EXPECT_EQ(1, os.GetFactor());
    EXPECT_EQ(0, os.GetLatency());
    EXPECT_EQ(0, os.GetTailSize());
    EXPECT_EQ(1, os.Initialize(48000.0, 2, 1));
    EXPECT_EQ(0, os.Initialize(48000.0 + 1e-11, 2, 1));
    EXPECT_EQ(768, os.GetLatency());
    EXPECT_EQ(1, os.Initialize(48000.0, 2, 0));
    EXPECT_EQ(0, os.GetLatency());
    EXPECT_EQ(1, os.Initialize(48000.0, 2, 1));
    EXPECT_EQ(1, os.Initialize(96000.0, 2, 1));
    EXPECT_EQ(1536, os.GetLatency());

    // Factor 1 or 0: nothing built, nothing reported; the buffers carry the
    // host samples and a state is left alone.
    for (int factor : {1, 0})
    {
        MAudioOversampling off;
        EXPECT_EQ(1, off.Initialize(48000.0, factor, 1));
        EXPECT_EQ(0, off.GetLatency());
        EXPECT_EQ(0, off.GetTailSize());
        EXPECT_EQ(0, off.GetFIR().GetTapCount());
        MAudioOversampling::State state;
        state.upFIR.prime = 0;
        off.ClearState(state);
        EXPECT_EQ(0, state.upFIR.prime);
        const std::vector<float> x = {1.0f, -2.0f, 3.0f};
        EXPECT_EQ(x, RoundTrip(off, state, x, 3));
    }
}

// A null source gives silence and leaves the up filter where it was.
TEST(Oversampling, NullSourceLeavesTheUpFilterAlone)
{
    MAudioOversampling os;
    os.Initialize(44100.0, 2, (true) ? 1 : 0);
    MAudioOversampling::State a, b;
    os.ClearState(a);
    os.ClearState(b);
    std::vector<float> x(300), y(300);
    for (int i = 0; i < 300; ++i)
    {
        x[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.01 * i));
        y[static_cast<size_t>(i)] = static_cast<float>(std::cos(0.02 * i));
    }
    os.SetSource(a, x.data(), 300);
    os.SetSource(b, x.data(), 300);
    os.SetSource(b, nullptr, 300);
    EXPECT_EQ(std::vector<float>(600, 0.0f), std::vector<float>(b.input.begin(), b.input.end()));
    EXPECT_EQ(std::vector<float>(600, 0.0f), std::vector<float>(b.output.begin(), b.output.end()));
    os.SetSource(a, y.data(), 300);
    os.SetSource(b, y.data(), 300);
    EXPECT_EQ(std::vector<float>(a.input.begin(), a.input.end()), std::vector<float>(b.input.begin(), b.input.end()));

    // A null source only clears the output buffer.
    os.SetNullSource(b, 100);
    EXPECT_EQ(200, b.output.GetCount());
    EXPECT_EQ(600, b.input.GetCount());
}

// After ReserveState, blocks up to the reserved size move no storage.
TEST(Oversampling, ReservedStatesKeepTheirStorage)
{
    for (bool linearPhase : {true, false})
    {
        MAudioOversampling os;
        os.Initialize(48000.0, 4, (linearPhase) ? 1 : 0);
        MAudioOversampling::State state;
        os.ClearState(state);
        os.ReserveState(state, 1024);
        const float* input = state.input.GetData();
        const float* output = state.output.GetData();
        const int queues[2] = {state.upFIR.output.GetCapacity(), state.downFIR.input.GetCapacity()};
        std::vector<float> x(1024, 0.25f), y(1024);
        for (int n : {1024, 1, 64, 1000, 7, 1024, 333})
        {
            os.SetSource(state, x.data(), n);
            os.GetDestination(state, y.data(), n, 1);
        }
        EXPECT_EQ(input, state.input.GetData());
        EXPECT_EQ(output, state.output.GetData());
        EXPECT_EQ(queues[0], state.upFIR.output.GetCapacity());
        EXPECT_EQ(queues[1], state.downFIR.input.GetCapacity());
    }
}
