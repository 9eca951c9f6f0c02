#include "crossovers/MCrossoverFIRFFT.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "crossovers/CrossoverTestSupport.h"
#include "runtime/MException.h"

namespace
{
const double Splits[5] = {400.0, 1500.0, 4000.0, 8000.0, 14000.0};

// How a crossover is designed in a test case.
enum class Design
{
    Direct,
    Hybrid,
    ByCrossover
};

template <class T>
void Make(MCrossoverFIRFFT<T>& fir, MCrossoverGeneralized& iir, Design design, int bands, int slope, int taps,
          double rate = 48000.0)
{
    if (design == Design::ByCrossover)
    {
        iir.Initialize(bands, Splits, rate, MCrossoverGeneralizedType::Enum(slope));
        fir.InitializeByCrossover(bands, iir, taps);
    }
    else
        fir.Initialize(bands, Splits, rate, taps, design == Design::Hybrid ? 1 : 0);
}

// Every band of one channel over in, in blocks.
template <class T>
std::vector<std::vector<T>> Bands(MCrossoverFIRFFT<T>& fir, const std::vector<T>& in, int block)
{
    typename MCrossoverFIRFFT<T>::State state;
    fir.PrepareState(state, block);
    std::vector<std::vector<T>> out(static_cast<size_t>(fir.GetBandCount()), std::vector<T>(in.size()));
    for (size_t start = 0; start < in.size(); start += static_cast<size_t>(block))
    {
        const int n = static_cast<int>(std::min(in.size() - start, static_cast<size_t>(block)));
        for (int b = 0; b < fir.GetBandCount(); ++b)
            fir.ProcessSamplesFFT(state, b, in.data() + start, out[size_t(b)].data() + start, n);
    }
    return out;
}

using CrossoverTest::Sum;

std::string Describe(Design design, int bands, int slope)
{
    const char* names[] = {"direct", "hybrid", "by crossover"};
    return std::string(names[int(design)]) + ", " + std::to_string(bands) + " bands, slope " + std::to_string(slope);
}
} // namespace

// Kaiser's length estimate for 180 dB over a transition as wide as the
// split: 601 taps at 1 kHz and 48 kHz; at 100 Hz the estimate exceeds the
// low-pass's own length, 1025 taps for a 2048-tap crossover.
TEST(FIR, HybridActiveLengthFollowsTheSplit)
{
    struct
    {
        double split;
        int active;
    } cases[] = {{1000.0, 601}, {100.0, 1025}, {12000.0, 51}};
    for (const auto& c : cases)
    {
        MFIR<double> fir;
        fir.InitializeLowPass(c.split, 48000.0, 1024, c.split, 1);
        EXPECT_EQ(1025, fir.GetTapCount()) << c.split;
        EXPECT_EQ(c.active, fir.GetActiveLength()) << c.split;
        const double* h = fir.GetTaps();
        const int outside = (fir.GetTapCount() - c.active) / 2;
        for (int i = 0; i < outside; ++i)
            ASSERT_EQ(0.0, h[i] + h[fir.GetTapCount() - 1 - i]) << c.split;
    }
}

// The complement of a low-pass h is delta - h: together they are the
// centre tap alone.
TEST(FIR, InvertGivesTheComplement)
{
    for (double transition : {-1.0, 3000.0})
    {
        MFIR<float> low, high;
        low.InitializeLowPass(2000.0, 48000.0, 256, transition, 1);
        high.InitializeLowPass(2000.0, 48000.0, 256, transition, 1);
        high.Invert();
        for (int i = 0; i < low.GetTapCount(); ++i)
            ASSERT_FLOAT_EQ(i == 128 ? 1.0f : 0.0f, low.GetTaps()[i] + high.GetTaps()[i]) << i;
    }
}

// Two bands of the direct design add up to a pure delay of 1.5 taps (the
// block queueing plus the filters' delay).
TEST(CrossoverFIRFFT, TwoBandsAddUpToAPureDelay)
{
    for (char hybrid : {0, 1})
    {
        MCrossoverFIRFFT<double> fir;
        fir.Initialize(2, Splits + 1, 48000.0, 2048, hybrid);
        EXPECT_EQ(3072, fir.GetLatency());
        const std::vector<double> sum = Sum(Bands(fir, CrossoverTest::Impulse<double>(8192), 1000));
        for (size_t i = 0; i < sum.size(); ++i)
            ASSERT_NEAR(i == 3072 ? 1.0 : 0.0, sum[i], 1e-12) << int(hybrid) << " sample " << i;
    }
}

// A middle band is the band-pass LP_b (1 - LP_(b-1)): its impulse response,
// past the block delay, is the linear convolution of the two designs.
TEST(CrossoverFIRFFT, MiddleBandIsTheProductOfItsNeighbours)
{
    constexpr int Taps = 512;
    MCrossoverFIRFFT<double> fir;
    fir.Initialize(3, Splits, 48000.0, Taps, 0);
    MFIR<double> below, above;
    below.InitializeLowPass(Splits[0], 48000.0, Taps / 2, -1.0, 1);
    above.InitializeLowPass(Splits[1], 48000.0, Taps / 2, -1.0, 1);
    below.Invert();
    std::vector<double> want(2 * Taps, 0.0);
    for (int i = 0; i < above.GetTapCount(); ++i)
        for (int j = 0; j < below.GetTapCount(); ++j)
            want[size_t(i + j)] += above.GetTaps()[i] * below.GetTaps()[j];
    const std::vector<double> band = Bands(fir, CrossoverTest::Impulse<double>(4 * Taps), 100)[1];
    for (int i = 0; i < 2 * Taps; ++i)
        ASSERT_NEAR(want[size_t(i)], band[size_t(Taps + i)], 1e-12) << i;
    for (int i = 0; i < Taps; ++i)
        ASSERT_EQ(0.0, band[size_t(i)]) << "the first block is silence";
}

// The outer bands are their filters moved by a quarter of the taps: band 0
// the low-pass LP_0 and the top band the complement of the highest
// low-pass, every one of their taps (the last one too), so that the move is
// a pure delay to the middle bands' delay.
TEST(CrossoverFIRFFT, OuterBandsAreTheirFiltersDelayed)
{
    constexpr int Taps = 256;
    MCrossoverFIRFFT<double> fir;
    fir.Initialize(3, Splits, 48000.0, Taps, 0);
    MFIR<double> low, high;
    low.InitializeLowPass(Splits[0], 48000.0, Taps / 2, -1.0, 1);
    high.InitializeLowPass(Splits[1], 48000.0, Taps / 2, -1.0, 1);
    high.Invert();
    ASSERT_EQ(Taps / 2 + 1, low.GetTapCount());
    for (int band : {0, 2})
    {
        const MFIR<double>& want = band == 0 ? low : high;
        const MFIRFFT<double>& got = fir.GetFIR(band);
        ASSERT_EQ(Taps, got.GetTapCount());
        for (int i = 0; i < Taps; ++i)
        {
            const int k = i - Taps / 4;
            const double expected = k >= 0 && k < want.GetTapCount() ? want.GetTaps()[k] : 0.0;
            ASSERT_EQ(expected, got.GetTaps()[i]) << "band " << band << " tap " << i;
        }
    }
}

// Every design, float and double, 2 to 6 bands: each band's impulse
// response and the bands' sum peak at the stated latency (one delay for all
// bands), symmetric about it (linear phase).
template <class T>
void CheckLatency(double tolerance)
{
    constexpr int Taps = 1024;
    for (Design design : {Design::Direct, Design::Hybrid, Design::ByCrossover})
        for (int slope : {0, 3, 5})
            for (int bands : {2, 3, 6})
            {
                if (design != Design::ByCrossover && slope != 0)
                    continue;
                MCrossoverGeneralized iir;
                MCrossoverFIRFFT<T> fir;
                Make(fir, iir, design, bands, slope, Taps);
                const int latency = fir.GetLatency();
                ASSERT_EQ(Taps * 3 / 2, latency) << Describe(design, bands, slope);
                const auto outputs = Bands(fir, CrossoverTest::Impulse<T>(3 * Taps), 256);
                auto largest = [](const std::vector<T>& v)
                {
                    return std::max_element(v.begin(), v.end(), [](T a, T b) { return std::fabs(a) < std::fabs(b); }) -
                           v.begin();
                };
                for (int b = 0; b < bands; ++b)
                {
                    EXPECT_EQ(latency, largest(outputs[size_t(b)])) << Describe(design, bands, slope) << " band " << b;
                    // The magnitude designs are exactly symmetric; the windowed
                    // sincs only as far as their window is (it is centred half a
                    // sample off the centre tap).
                    if (design == Design::ByCrossover)
                    {
                        for (int k = 1; k < Taps / 2; ++k)
                            ASSERT_NEAR(outputs[size_t(b)][size_t(latency + k)],
                                        outputs[size_t(b)][size_t(latency - k)], tolerance)
                                << Describe(design, bands, slope) << " band " << b << " offset " << k;
                    }
                }
                EXPECT_EQ(latency, largest(Sum(outputs))) << Describe(design, bands, slope);
            }
}

TEST(CrossoverFIRFFT, EveryDesignPeaksAtItsLatency)
{
    CheckLatency<double>(1e-12);
    CheckLatency<float>(1e-6);
}

// The same stream cut into blocks of 1, B and 3 B + 5 samples gives the same
// output, which starts with B zeros.
TEST(CrossoverFIRFFT, BlockSizesGiveOneStream)
{
    constexpr int Taps = 256; // B = 256
    MCrossoverGeneralized iir;
    for (Design design : {Design::Direct, Design::ByCrossover})
    {
        MCrossoverFIRFFT<float> fir;
        Make(fir, iir, design, 4, 3, Taps);
        const std::vector<float> x = CrossoverTest::Noise<float>(3000, 8);
        const auto whole = Bands(fir, x, 3000);
        for (int block : {1, Taps, 3 * Taps + 5})
            EXPECT_EQ(whole, Bands(fir, x, block)) << block;
        for (const auto& band : whole)
            EXPECT_EQ(std::vector<float>(Taps, 0.0f), std::vector<float>(band.begin(), band.begin() + Taps));
    }
}

// From "6dB/oct A" with two bands, T = 2048 at 48 kHz: at every bin the FIR
// magnitudes are those of the first-order low-pass and high-pass, the phase
// is linear and the latency 3072 samples.
TEST(CrossoverFIRFFT, ByCrossoverTakesTheIIRMagnitudes)
{
    constexpr int T = 2048;
    MCrossoverGeneralized iir;
    MCrossoverFIRFFT<double> fir;
    Make(fir, iir, Design::ByCrossover, 2, 0, T);
    EXPECT_EQ(3072, fir.GetLatency());
    const double w0 = 2.0 * CrossoverTest::Pi * Splits[0] / 48000.0;
    const double k = std::sin(w0) / (1 + std::sin(w0) + std::cos(w0));
    const double a = (1 - std::sin(w0) + std::cos(w0)) / (1 + std::sin(w0) + std::cos(w0));
    for (int band = 0; band < 2; ++band)
    {
        const std::vector<double> h(fir.GetFIR(band).GetTaps(), fir.GetFIR(band).GetTaps() + T);
        for (int bin = 1; bin < T / 2; bin += 37)
        {
            const std::complex<double> z = std::polar(1.0, -2.0 * CrossoverTest::Pi * bin / T);
            const std::complex<double> low = k * (1.0 + z) / (1.0 - a * z);
            const double want = std::abs(band == 0 ? low : 1.0 - low);
            const std::complex<double> got = CrossoverTest::Transform(h, bin * 48000.0 / T, 48000.0);
            ASSERT_NEAR(want, std::abs(got), 1e-9) << "band " << band << " bin " << bin;
            // Linear phase with delay T / 2: the response is real after
            // taking the delay off.
            ASSERT_NEAR(0.0, (got * std::polar(1.0, CrossoverTest::Pi * bin)).imag(), 1e-9);
        }
    }
}

// With the Linkwitz-Riley slopes the band magnitudes add up to 1, so the
// zero-phase bands from the IIR design add up to a pure delay.
TEST(CrossoverFIRFFT, ByCrossoverLinkwitzRileyBandsAddUpToADelay)
{
    constexpr int T = 4096;
    for (int slope = 3; slope <= 7; ++slope)
        for (int bands : {2, 4, 6})
        {
            MCrossoverGeneralized iir;
            MCrossoverFIRFFT<double> fir;
            Make(fir, iir, Design::ByCrossover, bands, slope, T);
            const std::vector<double> sum = Sum(Bands(fir, CrossoverTest::Impulse<double>(2 * T), 1024));
            for (size_t i = 0; i < sum.size(); ++i)
                ASSERT_NEAR(i == size_t(fir.GetLatency()) ? 1.0 : 0.0, sum[i], 1e-5)
                    << Describe(Design::ByCrossover, bands, slope) << " sample " << i;
        }
}

// A band count other than the IIR design's is not run: the design's count is.
TEST(CrossoverFIRFFT, ByCrossoverUsesTheIIRBandCount)
{
    MCrossoverGeneralized iir;
    iir.Initialize(3, Splits, 48000.0, MCrossoverGeneralizedType::Order48);
    for (int asked : {2, 3, 6})
    {
        MCrossoverFIRFFT<float> fir;
        fir.InitializeByCrossover(asked, iir, 512);
        EXPECT_EQ(3, fir.GetBandCount()) << asked;
        const auto bands = Bands(fir, CrossoverTest::Impulse<float>(2048), 512);
        EXPECT_EQ(3u, bands.size());
    }
}

// Splits at or above half the sample rate are designed just below it: the
// bands stay finite and two of them still add up to the delay.
TEST(CrossoverFIRFFT, SplitsAtOrAboveNyquistAreKeptBelowIt)
{
    for (double rate : {22050.0, 32000.0})
        for (char hybrid : {0, 1})
        {
            const double split[1] = {20000.0};
            MCrossoverFIRFFT<double> fir;
            fir.Initialize(2, split, rate, 1024, hybrid);
            const auto bands = Bands(fir, CrossoverTest::Impulse<double>(3072), 512);
            for (const auto& band : bands)
                for (double v : band)
                    ASSERT_TRUE(std::isfinite(v));
            const std::vector<double> sum = Sum(bands);
            for (size_t i = 0; i < sum.size(); ++i)
                ASSERT_NEAR(i == 1536 ? 1.0 : 0.0, sum[i], 1e-12) << rate << " " << i;
            // Band 0 passes low frequencies and band 1 does not: the split did
            // not fold down to low frequencies.
            EXPECT_GT(std::abs(CrossoverTest::Transform(bands[0], 1000.0, rate)), 0.98) << rate;
            EXPECT_LT(std::abs(CrossoverTest::Transform(bands[1], 1000.0, rate)), 0.02) << rate;
        }
}

// The float and double instances design and filter alike.
TEST(CrossoverFIRFFT, FloatAndDoubleAgree)
{
    MCrossoverGeneralized iir;
    for (Design design : {Design::Direct, Design::Hybrid, Design::ByCrossover})
    {
        MCrossoverFIRFFT<float> f;
        MCrossoverFIRFFT<double> d;
        Make(f, iir, design, 4, 4, 1024);
        Make(d, iir, design, 4, 4, 1024);
        const std::vector<double> x = CrossoverTest::Noise<double>(4000, 6);
        const std::vector<float> xf(x.begin(), x.end());
        const auto bf = Bands(f, xf, 333);
        const auto bd = Bands(d, x, 333);
        for (size_t b = 0; b < bd.size(); ++b)
            for (size_t i = 0; i < x.size(); ++i)
                ASSERT_NEAR(bd[b][i], bf[b][i], 2e-5) << Describe(design, 4, 4) << " band " << b << " " << i;
    }
}

// The queue in both precisions: Get of more samples than are queued throws
// and removes nothing.
TEST(ArrayQueue, UnderrunThrowsAndKeepsTheSamplesInBothPrecisions)
{
    MArrayQueue<double> q;
    const double data[3] = {1.0, 2.0, 3.0};
    q.Put(data, 3);
    double out[4] = {};
    try
    {
        q.Get(out, 4);
        FAIL() << "no exception";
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
    EXPECT_EQ(2.0, out[1]);
}

// Preparing a state for the largest block makes every queue and tail, so
// processing blocks up to that size moves no storage.
TEST(CrossoverFIRFFT, PreparedStatesKeepTheirStorage)
{
    MCrossoverFIRFFT<float> fir;
    fir.Initialize(3, Splits, 48000.0, 512, 1);
    MCrossoverFIRFFT<float>::State state;
    fir.PrepareState(state, 700);
    ASSERT_EQ(3, state.bands.GetCount());
    std::vector<int> capacities;
    for (int b = 0; b < 3; ++b)
        capacities.push_back(state.bands[b]->input.GetCapacity() + state.bands[b]->output.GetCapacity());
    const std::vector<float> x = CrossoverTest::Noise<float>(700, 3);
    std::vector<float> y(700);
    for (int block : {700, 1, 513, 699, 700})
        for (int b = 0; b < 3; ++b)
            fir.ProcessSamplesFFT(state, b, x.data(), y.data(), block);
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(capacities[size_t(b)], state.bands[b]->input.GetCapacity() + state.bands[b]->output.GetCapacity());
    // A band the state was not prepared for gives silence.
    MCrossoverFIRFFT<float>::State empty;
    std::fill(y.begin(), y.end(), 1.0f);
    fir.ProcessSamplesFFT(empty, 1, x.data(), y.data(), 700);
    EXPECT_EQ(std::vector<float>(700, 0.0f), y);
}
