/*
 * Checks the spectral analyser from its set-up values to the spectra it returns, and tests the
 * frame processors, stage blending and listeners separately. A typical test initialises an
 * Analyzer for a rate and FFT size, prepares a State from Settings, pushes generated samples
 * through Feed and reads a 1024-point Spectrum with GetResults. The Analyzer carries the
 * configuration and the State what one stream has gathered, so several states can share one
 * Analyzer. Where both are called, Initialize comes before InitializeState. Expected set-up values
 * come from tables of the row types declared here.
 */
#include "spectrum/MSpectralAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/MException.h"

namespace MSpectralAnalyzerTest
{
using Analyzer = MSpectralAnalyzerT<float, 1024>;
using Kind = MSpectralAnalyzerBlockProcessorType;
constexpr double Pi = 3.14159265358979323846;

// The fixture tables are built from this and the next three row types, so the types must stay
// above the include that follows them.
struct AnalyzerDecimationCase
{
    double rate;
    // Whole number that divides the input rate: the effective rate is expected to be rate /
    // factor.
    int factor;
};
struct AnalyzerWindowCase
{
    double rate;
    int fftSize;
    double timeResolution;
    int length;
};
struct AnalyzerStageCase
{
    double rate;
    int fftSize;
    double overlap;
    double time;
    int overlapLength;
    // One entry per stage, index 0 being the stage that also runs when multi-stage is off.
    double rates[5];
    int counts[5];
};
struct AnalyzerAxisCase
{
    double rate;
    int fftSize;
    double top;
    // Borrowed arrays that the axis test reads from index 0 to 1023, so each must hold at least
    // 1024 values.
    float const* frequencies;
    float const* positions;
};
#include "MSpectralAnalyzerFixtures.inc"

// Members not set here, such as enabled, keep what StateSettings gives them; a test that needs
// another value changes the returned copy before InitializeState.
Analyzer::StateSettings Settings(double time, double overlap, bool multiStage, bool logarithmic)
{
    Analyzer::StateSettings s;
    s.time = time;
    s.overlap = overlap;
    s.multiStage = multiStage ? 1 : 0;
    s.logarithmic = logarithmic ? 1 : 0;
    return s;
}

// The phase starts at zero on each call. Two calls therefore join without a jump only when the
// first holds whole cycles, as 48000 samples of 1000 Hz at 48 kHz do.
std::vector<float> Sine(double frequency, double rate, int n, double amplitude = 1.0)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[std::size_t(i)] = float(amplitude * std::sin(2 * Pi * frequency * i / rate));
    return x;
}

// The fixed default seed makes the sequence repeatable, so separate states can be compared on
// identical input.
std::vector<float> Noise(int n, unsigned seed = 7u)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    for (float& v : x)
    {
        // The generator relies on unsigned arithmetic wrapping modulo a power of two; the same
        // step on a signed int would overflow, which is undefined.
        seed = seed * 1664525u + 1013904223u;
        // Read as a signed number, the seed spans both signs: dividing by 2^31 gives about -1 to
        // 1, and the factor brings that to about -0.5 to 0.5.
        v = float(static_cast<int>(seed) / 2147483648.0) * 0.5f;
    }
    return x;
}

// Cuts the signal into calls of block samples, the last one taking the remainder: 2560 samples in
// blocks of 100 make 25 full calls and one of 60. The block must be positive, since a zero would
// never advance the loop.
void Feed(Analyzer& a, Analyzer::State& s, std::vector<float> const& x, int block)
{
    for (std::size_t at = 0; at < x.size(); at += std::size_t(block))
        a.ProcessSamples(s, x.data() + at, int(std::min<std::size_t>(std::size_t(block), x.size() - at)));
}

// The strict comparison keeps the lowest index among equal points, so a flat spectrum gives 0.
int PeakPoint(Analyzer::Spectrum const& r)
{
    int best = 0;
    for (int i = 1; i < 1024; ++i)
        if (r[i] > r[best])
            best = i;
    return best;
}

float MaximumOf(Analyzer::Spectrum const& r)
{
    return r[PeakPoint(r)];
}

TEST(SpectralAnalyzerSetup, DecimationWindowAndStagesMatchTheReference)
{
    for (auto const& c : AnalyzerDecimationCases)
    {
        Analyzer a;
        a.Initialize(c.rate, 4096, 20000, 0.0);
        EXPECT_EQ(a.GetDecimation(), c.factor) << c.rate;
        EXPECT_DOUBLE_EQ(a.GetEffectiveRate(), c.rate / c.factor) << c.rate;
    }
    for (auto const& c : AnalyzerWindowCases)
    {
        Analyzer a;
        a.Initialize(c.rate, c.fftSize, 20000, c.timeResolution);
        EXPECT_EQ(a.GetWindowLength(), c.length) << c.rate << " " << c.fftSize << " " << c.timeResolution;
        // The magnitude scale is one over the window's sum (Hann over L - 1).
        double sum = 0;
        // With L - 1 in the cosine both end samples are zero and the sum is (L - 1) / 2. For L = 5
        // the terms are 0, 0.5, 1, 0.5, 0, which add up to 2, so the scale would be 0.5.
        for (int i = 0; i < c.length; ++i)
            sum += 0.5 - 0.5 * std::cos(2 * Pi * i / (c.length - 1));
        EXPECT_NEAR(a.GetMagnitudeScale() * sum, 1.0, 1e-5);
    }
    for (auto const& c : AnalyzerStageCases)
    {
        Analyzer a;
        a.Initialize(c.rate, c.fftSize, 20000, 0.0);
        Analyzer::State s;
        a.InitializeState(s, Settings(c.time, c.overlap, true, true));
        EXPECT_EQ(s.GetOverlapLength(), c.overlapLength);
        for (int k = 0; k < 5; ++k)
        {
            // The tolerance is relative, so a low stage rate is held to the same precision as a
            // high one.
            EXPECT_NEAR(s.GetBlockRate(k), c.rates[k], 1e-6 * c.rates[k]) << k;
            EXPECT_EQ(s.GetBlockCount(k), c.counts[k]) << k;
        }
    }
}

TEST(SpectralAnalyzerSetup, DisplayAxisMatchesTheReference)
{
    for (auto const& c : AnalyzerAxisCases)
    {
        Analyzer a;
        a.Initialize(c.rate, c.fftSize, int(c.top), 0.0);
        auto const* convertor = a.GetConvertor();
        // A fatal assertion, because the following lines dereference the pointer.
        ASSERT_NE(convertor, nullptr);
        float const* f = convertor->GetFrequencyList().GetFrequencies();
        float const* p = convertor->GetPositions();
        for (int i = 0; i < 1024; ++i)
        {
            ASSERT_NEAR(f[i], c.frequencies[i], 1e-6 * c.frequencies[i]) << i;
            // The extra absolute term matters for positions at or near zero, where a purely
            // relative tolerance would shrink to nothing.
            ASSERT_NEAR(p[i], c.positions[i], 1e-6 * c.positions[i] + 1e-6) << i;
        }
    }
}

TEST(SpectralAnalyzerSetup, SingleStageUsesOnlyTheFirstStageAndDisabledTypesHaveNoProcessors)
{
    Analyzer a;
    a.Initialize(48000, 4096, 20000, 0.0);
    Analyzer::State s;
    Analyzer::StateSettings settings = Settings(0.3, 0.75, false, true);
    // Must be cleared before InitializeState, which decides from these flags which processors the
    // state gets.
    settings.enabled[Kind::Maximum] = 0;
    a.InitializeState(s, settings);
    EXPECT_TRUE(s.HasProcessors(0, Kind::Average));
    EXPECT_FALSE(s.HasProcessors(0, Kind::Maximum));
    for (int k = 1; k < 5; ++k)
        EXPECT_FALSE(s.HasProcessors(k, Kind::Average)) << k;
    settings.multiStage = 1;
    // The same state is set up a second time, so this also covers switching from single-stage to
    // multi-stage with one type still disabled.
    a.InitializeState(s, settings);
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_TRUE(s.HasProcessors(k, Kind::MaximumInfinite)) << k;
        EXPECT_FALSE(s.HasProcessors(k, Kind::Maximum)) << k;
    }
    // A multi-stage read of a type without processors is all zeros.
    Feed(a, s, Sine(1000, 48000, 20000), 512);
    Analyzer::Spectrum r;
    // A value left over from earlier use: the zeros expected below prove that GetResults
    // overwrites the spectrum and does not merely leave it alone.
    r[5] = 3;
    a.GetResults(s, r, Kind::Maximum, 0);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(r[i], 0.0f) << i;
}

TEST(SpectralAnalyzerResults, AnUnreadAverageShowsTheFloorAndAnUninitialisedStateTakesTheDefaults)
{
    Analyzer a;
    a.Initialize(48000, 4096, 20000, 0.0);
    Analyzer::State fresh;
    EXPECT_FALSE(fresh.IsInitialized());
    // Processing alone sets nothing up (it would allocate on the audio thread).
    Feed(a, fresh, Sine(1000, 48000, 5000), 256);
    EXPECT_FALSE(fresh.IsInitialized());
    Analyzer::Spectrum r;
    // Reading, unlike processing, sets the state up with default settings, which the checks below
    // then inspect.
    a.GetResults(fresh, r, Kind::Average, 0);
    EXPECT_TRUE(fresh.IsInitialized());
    EXPECT_TRUE(fresh.IsMultiStage());
    EXPECT_TRUE(fresh.IsLogarithmic());
    EXPECT_EQ(fresh.GetOverlapLength(), 0);
    for (int t = 0; t < 5; ++t)
        EXPECT_TRUE(fresh.HasProcessors(4, Kind::Enum(t))) << t;
    // The default is multi-stage: the lower stages' lifts of s * 0.316
    // neper raise their floor, and only the first stage's own points read
    // the floor itself.
    r.ConvertTodB();
    for (int i = 0; i < 1024; ++i)
    {
        // The floor is -200 dB. The largest lift, at stage 4, is 4 * 0.316 = 1.264 neper, or about
        // 10.98 dB, which gives about -189.02 dB and sets the upper bound.
        ASSERT_GE(r[i], -200.001f) << i;
        ASSERT_LE(r[i], -189.0f) << i;
    }
    for (int i = 819; i < 1024; ++i)
        ASSERT_NEAR(r[i], -200.0f, 1e-3f) << i;
    Analyzer::State single;
    // With one stage there is no lift, so the floor itself is expected at every point.
    a.InitializeState(single, Settings(0.3, 0.5, false, true));
    a.GetResults(single, r, Kind::Average, 0);
    r.ConvertTodB();
    for (int i = 0; i < 1024; ++i)
        ASSERT_NEAR(r[i], -200.0f, 1e-3f) << i;
}

TEST(SpectralAnalyzerResults, TonesPeakAtTheirDisplayPoint)
{
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        Analyzer a;
        a.Initialize(rate, 4096, 20000, 0.0);
        for (double tone : {20.0, 100.0, 1000.0, 15000.0})
        {
            Analyzer::State s;
            a.InitializeState(s, Settings(0.0, 0.75, true, true));
            // Enough for the lowest stage's first frames.
            Feed(a, s, Sine(tone, rate, int(rate * 4.5), 0.5), 4096);
            Analyzer::Spectrum r;
            a.GetResults(s, r, Kind::Average, 0);
            // Where points are more than a bin apart, each shows the bins
            // between its lower neighbour and itself, so a tone can show up
            // to a point higher still.
            double const nearest = 1023.0 * std::log(tone / 20.0) / std::log(20000.0 / 20.0);
            // The axis is logarithmic from 20 Hz at point 0 to 20000 Hz at point 1023. A 1000 Hz
            // tone lies at 1023 * ln(50) / ln(1000) = 579.35, so points 577 to 581 pass.
            EXPECT_NEAR(PeakPoint(r), std::round(nearest), 2.0) << rate << " Hz, tone " << tone;
        }
    }
}

// A full-scale sine on a bin centre reads half its amplitude: the FFT's
// doubling is undone, and the magnitude scale is one over the window sum.
TEST(SpectralAnalyzerResults, ABinCentredSineReadsHalfItsAmplitude)
{
    Analyzer a;
    a.Initialize(48000, 4096, 20000, 0.0);
    Analyzer::State s;
    a.InitializeState(s, Settings(0.0, 0.5, false, false));
    // Bin 400 lies where every display point aggregates whole bins.
    Feed(a, s, Sine(400 * 48000.0 / 4096, 48000, 4096 * 4), 1000);
    Analyzer::Spectrum r;
    a.GetResults(s, r, Kind::Average, 0);
    EXPECT_NEAR(MaximumOf(r), 0.5f, 1e-4f);
}

TEST(SpectralAnalyzerResults, PeakDetectionKeepsTheSineBinAndDropsItsNeighboursBy120dB)
{
    double const f = 400 * 48000.0 / 4096;
    std::vector<float> x = Sine(f, 48000, 4096 * 3);
    float neighbour[2] = {};
    // Pass 0 runs with detection off and pass 1 with it on. The input and settings are otherwise
    // equal, so the change in the neighbouring point comes from detection alone.
    for (int pass = 0; pass < 2; ++pass)
    {
        Analyzer a;
        a.Initialize(48000, 4096, 20000, 0.0);
        a.SetPeakDetection(pass, -40);
        Analyzer::State s;
        a.InitializeState(s, Settings(0.0, 0.5, false, false));
        Feed(a, s, x, 4096);
        Analyzer::Spectrum r;
        a.GetResults(s, r, Kind::Average, 0);
        int const peak = PeakPoint(r);
        EXPECT_NEAR(r[peak], 0.5f, 1e-4f);
        neighbour[pass] = r[peak + 1];
    }
    // Comparing the two passes cancels the neighbour's own level: a drop of 120 dB is a factor of
    // one millionth.
    EXPECT_NEAR(20 * std::log10(neighbour[1] / neighbour[0]), -120.0, 0.01);
}

TEST(SpectralAnalyzerResults, TheDecayingMaximumFallsOneNeperPerSecond)
{
    Analyzer a;
    a.Initialize(48000, 4096, 20000, 0.0);
    Analyzer::State s;
    a.InitializeState(s, Settings(1.0, 0.75, false, true));
    Feed(a, s, Sine(1000, 48000, 48000), 1024);
    std::vector<float> silence(48 * 1024, 0.0f);
    // The first stretch of silence flushes the tone out of the analysed frames. Without it, frames
    // still holding the tone could renew the maximum between the two readings.
    Feed(a, s, silence, 1024);
    Analyzer::Spectrum first, second;
    a.GetResults(s, first, Kind::Maximum, 0);
    Feed(a, s, silence, 1024);
    a.GetResults(s, second, Kind::Maximum, 0);
    int const point = PeakPoint(first);
    double const seconds = 48 * 1024 / 48000.0;
    // The second stretch lasts 49152 / 48000 = 1.024 s, so the fall is divided by that time. One
    // neper is 20 * log10(e), about 8.69 dB.
    double const fall = 20 * std::log10(double(first[point]) / double(second[point])) / seconds;
    EXPECT_NEAR(fall, 8.69, 0.1);
}

// White noise: the lower stage's bins hold half the bandwidth each, which
// its lift makes up for. Compared over groups of 16 points, since each
// point's long-term mean still varies by about half a decibel.
TEST(SpectralAnalyzerResults, MultiStageAgreesWithSingleStageAboveTheLowerStages)
{
    Analyzer a;
    a.Initialize(48000, 4096, 20000, 0.0);
    // Both states use the same analyser and the same noise and differ only in the multi-stage
    // flag.
    Analyzer::State single, multi;
    a.InitializeState(single, Settings(0.0, 0.75, false, true));
    a.InitializeState(multi, Settings(0.0, 0.75, true, true));
    std::vector<float> x = Noise(48000 * 12);
    Feed(a, single, x, 4096);
    Feed(a, multi, x, 4096);
    Analyzer::Spectrum r1, r2;
    a.GetResults(single, r1, Kind::AverageInfinite, 0);
    a.GetResults(multi, r2, Kind::AverageInfinite, 0);
    r1.ConvertTodB();
    r2.ConvertTodB();
    // Steps through whole groups only: the last one starts at 997 and ends at 1012, since a group
    // from 1013 would run past point 1023.
    for (int from = 613; from + 16 <= 1024; from += 16)
    {
        double difference = 0;
        for (int i = from; i < from + 16; ++i)
            difference += (double(r2[i]) - double(r1[i])) / 16;
        EXPECT_LT(std::fabs(difference), 0.5) << from;
    }
    // From point 819 on the first stage alone supplies the display, so the two readings must be
    // equal and not just close.
    for (int i = 819; i < 1024; ++i)
        ASSERT_EQ(r1[i], r2[i]) << i;
}

TEST(SpectralAnalyzerResults, AStreamGivesTheSameResultsHoweverItIsCut)
{
    for (double rate : {48000.0, 192000.0})
    {
        Analyzer a;
        a.Initialize(rate, 2048, 20000, 0.2);
        std::vector<float> x = Noise(int(rate * 1.5));
        std::vector<float> tone = Sine(440, rate, int(x.size()), 0.3);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] += tone[i];
        std::vector<Analyzer::Spectrum> reference;
        // The size 4096 must stay first, because its pass fills the reference list that the later
        // sizes index by type.
        for (int block : {4096, 1, 64, 1000})
        {
            Analyzer::State s;
            a.InitializeState(s, Settings(0.2, 0.75, true, true));
            Feed(a, s, x, block);
            for (int t = 0; t < 5; ++t)
            {
                Analyzer::Spectrum r;
                a.GetResults(s, r, Kind::Enum(t), 0.0);
                if (block == 4096)
                    reference.push_back(r);
                else
                    EXPECT_EQ(std::memcmp(r.values, reference[std::size_t(t)].values, sizeof r.values), 0)
                        << rate << " Hz, blocks of " << block << ", type " << t;
            }
        }
    }
}

TEST(SpectralAnalyzerResults, LinearMaximaNeverReadNegative)
{
    Analyzer a;
    a.Initialize(48000, 1024, 20000, 0.0);
    Analyzer::State s;
    a.InitializeState(s, Settings(0.0, 0.0, false, false));
    Feed(a, s, Sine(1000, 48000, 4096, 0.1), 512);
    // Three seconds without signal give the maximum time to decay. If a linear value simply lost
    // one unit per second, a tone of amplitude 0.1 would soon end up below zero.
    Feed(a, s, std::vector<float>(48000 * 3, 0.0f), 512);
    Analyzer::Spectrum r;
    a.GetResults(s, r, Kind::Maximum, 0);
    for (int i = 0; i < 1024; ++i)
    {
        ASSERT_TRUE(std::isfinite(r[i])) << i;
        ASSERT_GE(r[i], 0.0f) << i;
    }
}

TEST(SpectralAnalyzerResults, ResetStateRestoresTheStartState)
{
    Analyzer a;
    a.Initialize(48000, 2048, 20000, 0.0);
    Analyzer::State s;
    a.InitializeState(s, Settings(0.3, 0.5, false, true));
    Feed(a, s, Sine(1000, 48000, 48000), 512);
    a.ResetState(s);
    Analyzer::Spectrum r;
    // With a single stage and no lift, each of the five types should return to the same -200 dB
    // floor.
    for (int t = 0; t < 5; ++t)
    {
        a.GetResults(s, r, Kind::Enum(t), 0);
        r.ConvertTodB();
        EXPECT_NEAR(MaximumOf(r), -200.0f, 1e-3f) << t;
    }
    // The stages kept their samples: one more hop analyses a frame at once.
    std::vector<float> hop = Sine(1000, 48000, 1024);
    // Half of the 2048-sample frame is new and the rest comes from before the reset. Had the reset
    // dropped those samples, 1024 could not complete a frame and the average would stay on the
    // floor.
    Feed(a, s, hop, 1024);
    a.GetResults(s, r, Kind::Average, 0);
    r.ConvertTodB();
    EXPECT_GT(MaximumOf(r), -20.0f);
}

TEST(SpectralAnalyzerResults, InitializeStateKeepsTheRunningValuesOfTypesThatStay)
{
    Analyzer a;
    a.Initialize(48000, 2048, 20000, 0.0);
    Analyzer::State s;
    a.InitializeState(s, Settings(0.3, 0.5, false, true));
    Feed(a, s, Sine(1000, 48000, 24000), 512);
    Analyzer::Spectrum before, after;
    a.GetResults(s, before, Kind::MaximumInfinite, 0);
    a.InitializeState(s, Settings(0.6, 0.5, false, true));
    // The audio thread takes the new set-up over with its next block.
    float nothing = 0.0f;
    // One sample triggers the take-over without completing a frame. After the first 2048 samples,
    // frames come every 1024, so 24000 samples leave 448 pending and this makes 449; the held
    // maximum cannot change through new data.
    a.ProcessSamples(s, &nothing, 1);
    a.GetResults(s, after, Kind::MaximumInfinite, 0);
    EXPECT_EQ(std::memcmp(before.values, after.values, sizeof before.values), 0);
}

TEST(SpectralAnalyzerResults, SpectralInputIsOneFrameAndTakesAtMostTheFFTSize)
{
    Analyzer a;
    a.Initialize(48000, 1024, 20000, 0.0);
    a.SetSpectralInput(true);
    Analyzer::State s;
    a.InitializeState(s, Settings(0.0, 0.0, false, false));
    // A packed frame with bin 300 (where points aggregate whole bins) at
    // magnitude 3 / scale, and twice the frame's length offered.
    std::vector<float> frame(2048, 0.0f);
    // Real and imaginary parts alternate in the packed frame, so index 600 is the real part of bin
    // 300. Dividing by the magnitude scale cancels the multiplication made during analysis and
    // leaves 3.
    frame[600] = 3.0f / a.GetMagnitudeScale();
    for (std::size_t i = 1024; i < frame.size(); ++i)
        frame[i] = 1e6f;
    a.ProcessSamples(s, frame.data(), int(frame.size()));
    Analyzer::Spectrum r;
    a.GetResults(s, r, Kind::Average, 0);
    EXPECT_NEAR(MaximumOf(r), 3.0f, 1e-4f);
}

TEST(SpectralAnalyzerResults, AWholeFrameOverlapStillMovesOn)
{
    Analyzer a;
    a.Initialize(48000, 1024, 20000, 0.0);
    Analyzer::State s;
    a.InitializeState(s, Settings(0.0, 1.0, true, true));
    // The overlap is held at 1020 of 1024 samples, which leaves a hop of 4. A hop of 0 would
    // analyse the same frame for ever.
    EXPECT_EQ(s.GetOverlapLength(), 1020);
    Feed(a, s, Sine(1000, 48000, 8192), 512);
    Analyzer::Spectrum r;
    a.GetResults(s, r, Kind::Average, 0);
    EXPECT_TRUE(std::isfinite(MaximumOf(r)));
}

TEST(SpectralAnalyzerProcessors, EachTypeKeepsWhatItShould)
{
    // Builds a processor for three values per block; count and rate are the two parameters the
    // cases below vary.
    auto make = [](Kind::Enum type, int count, double rate)
    {
        auto p = Analyzer::BlockProcessorType::Create(type);
        p->Initialize(count, 3, rate);
        return p;
    };
    float out[3];
    auto block = [](float a, float b, float c)
    {
        return std::vector<float>{a, b, c};
    };
    {
        auto p = make(Kind::Average, 2, 10);
        EXPECT_EQ(p->GetType(), Kind::Average);
        p->Get(out);
        // The start value is ln(1e-10), which is the -200 dB floor expressed in neper.
        EXPECT_NEAR(out[0], -23.025850296f, 1e-5f);
        for (float v : {1.0f, 2.0f, 4.0f})
            p->Process(block(v, -v, 0).data());
        p->Get(out);
        // A count of 2 averages the last two blocks: (2 + 4) / 2 = 3, the first block having
        // dropped out.
        EXPECT_FLOAT_EQ(out[0], 3.0f);
        EXPECT_FLOAT_EQ(out[1], -3.0f);
        p->Reset(0);
        p->Get(out);
        EXPECT_NEAR(out[2], -23.025850296f, 1e-5f);
    }
    {
        auto p = make(Kind::AverageInfinite, 1, 10);
        p->Process(block(-1, -3, -5).data());
        // The threshold of -80 dB is about -9.21 neper, and each of these three values is under
        // it. Had -9.3 been counted, the first mean would be about -4.43 instead of -2.
        p->Process(block(-9.3f, -10, -12).data()); // below -80 dB: ignored
        p->Process(block(-3, -5, -7).data());
        p->Get(out);
        EXPECT_FLOAT_EQ(out[0], -2.0f);
        EXPECT_FLOAT_EQ(out[2], -6.0f);
    }
    {
        auto p = make(Kind::Maximum, 1, 4);
        p->Get(out);
        EXPECT_FLOAT_EQ(out[0], -400.0f);
        p->Process(block(-1, -2, -3).data());
        p->Process(block(-5, -1.9f, -5).data());
        p->Get(out);
        // At 4 blocks per second the held value falls by 0.25 per block: -1 becomes -1.25 and
        // beats -5, whereas -2 becomes -2.25 and loses to the new -1.9.
        EXPECT_FLOAT_EQ(out[0], -1.25f);
        EXPECT_FLOAT_EQ(out[1], -1.9f);
        EXPECT_FLOAT_EQ(out[2], -3.25f);
    }
    {
        auto p = make(Kind::MaximumInfinite, 1, 4);
        p->Process(block(-1, -2, -3).data());
        p->Process(block(-5, -1.5f, -5).data());
        p->Get(out);
        // The same kind of input as for the decaying maximum, but here the held values stay where
        // they are between blocks.
        EXPECT_FLOAT_EQ(out[0], -1.0f);
        EXPECT_FLOAT_EQ(out[1], -1.5f);
        EXPECT_FLOAT_EQ(out[2], -3.0f);
    }
    {
        auto p = make(Kind::MaximumMinusAverageInfinite, 1, 4);
        p->Process(block(-1, -2, -4).data());
        p->Process(block(-3, -2, -2).data());
        // Maxima -1, -2, -2; means -2, -2, -3; differences 1, 0, 1, lifted
        // so that the top equals the top maximum (-1).
        p->Get(out);
        // The largest difference is 1 and must land on -1, so each difference is shifted by -2: 1,
        // 0, 1 become -1, -2, -1.
        EXPECT_FLOAT_EQ(out[0], -1.0f);
        EXPECT_FLOAT_EQ(out[1], -2.0f);
        EXPECT_FLOAT_EQ(out[2], -1.0f);
    }
    // The value 9 matches none of the five types and falls back to the average.
    EXPECT_EQ(Analyzer::BlockProcessorType::Create(Kind::Enum(9))->GetType(), Kind::Average);
}

TEST(SpectralAnalyzerBlending, CrossFadeWeightsSumToOneEverywhere)
{
    std::vector<double> total(1024, 0.0);
    for (int s = 0; s < 5; ++s)
    {
        Analyzer::Spectrum w;
        // Starting from ones turns the faded spectrum into the stage's weights themselves, which
        // can then be added up.
        for (float& v : w.values)
            v = 1.0f;
        Analyzer::PerformStageCrossFade(s, w);
        // The last point is inclusive, and just the stage's own range is summed. Weights that did
        // not add up to one would show as a step or dip where two stages meet.
        for (int i = Analyzer::StageFirstPoint[s]; i <= Analyzer::StageLastPoint[s]; ++i)
            total[std::size_t(i)] += w[i];
    }
    for (int i = 0; i < 1024; ++i)
        ASSERT_NEAR(total[std::size_t(i)], 1.0, 1e-6) << i;
}

TEST(SpectralAnalyzerBlending, DeharmonizeKeepsTheHarmonicProductAtFullAmount)
{
    Analyzer a;
    // Six ones: the second-harmonic pass gives 0, 2, 2, 1, 0, 0 (bin 6 is
    // past the input and silent), the third 0, 6, 4, 0, 0, 0, rescaled to
    // the old maximum 1.
    float x[6] = {1, 1, 1, 1, 1, 1};
    a.PerformDeharmonize(x, 6, 1.0);
    // The products 6 and 4 are divided by the new maximum 6, which restores the old maximum of 1.
    float const expected[6] = {0, 1, 4.0f / 6, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(x[i], expected[i], 1e-6f) << i;
    float y[4] = {0.5f, 0.25f, 1, 2};
    a.PerformDeharmonize(y, 4, 0.0);
    EXPECT_EQ(y[3], 2.0f);
    // Half the amount blends with g = 0.5^16: bins 1 and 2 become 2 - g
    // after the second-harmonic pass, then (2 - g)(3 - 2g) and (2 - g)(2 - g)
    // (the harmonic sums read the original bins), rescaled to the old maximum.
    float z[6] = {1, 1, 1, 1, 1, 1};
    a.PerformDeharmonize(z, 6, 0.5);
    double const g = std::pow(0.5, 16);
    EXPECT_NEAR(z[1], 1.0f, 1e-6f);
    EXPECT_NEAR(z[2], (2 - g) / (3 - 2 * g), 1e-6);
    // With g about 1.5e-5 the expected value is only about 2.5e-6, so the tolerance has to be much
    // finer than for the other bins.
    EXPECT_NEAR(z[3], g / ((2 - g) * (3 - 2 * g)), 1e-9);
}

// Counts its calls and, if order is set, appends its id to a list shared with other listeners,
// which reveals the sequence they are called in. The list is borrowed and must outlive the
// listener's last call.
struct CountingListener : Analyzer::Listener
{
    std::vector<int>* order = nullptr;
    int id = 0;
    int calls = 0;
    void BlockProcessed(Analyzer::State&) override
    {
        ++calls;
        if (order != nullptr)
            order->push_back(id);
    }
};

TEST(SpectralAnalyzerListeners, AreToldOfEveryFirstStageFrameInOrderAndRemovedBothWays)
{
    Analyzer a;
    a.Initialize(48000, 1024, 20000, 0.0);
    Analyzer::State s;
    a.InitializeState(s, Settings(0.0, 0.5, true, true));
    std::vector<int> order;
    // Declared after the state and the list, so they are destroyed before either of them.
    CountingListener first, second;
    first.order = second.order = &order;
    first.id = 1;
    second.id = 2;
    s.RegisterListener(first);
    s.RegisterListener(second);
    EXPECT_EQ(s.GetListenerCount(), 2);
    EXPECT_EQ(first.GetStateCount(), 1);
    // 1024 + 3 * 512 samples: four frames of the first stage.
    Feed(a, s, Sine(500, 48000, 1024 + 3 * 512), 100);
    // With an overlap of half a frame, frames complete at 1024, 1536, 2048 and 2560 samples. Lower
    // stages run too, but their frames must not add calls.
    EXPECT_EQ(first.calls, 4);
    EXPECT_EQ((std::vector<int>{1, 2, 1, 2, 1, 2, 1, 2}), order);
    try
    {
        s.RemoveListener(5);
        ADD_FAILURE() << "no exception";
    }
    catch (MException const& e)
    {
        std::string text;
        // Copied character by character, so that the message can be compared as a std::string.
        for (int i = 0; i < e.GetMessage().GetLength(); ++i)
            text += static_cast<char>(e.GetMessage()[i]);
        EXPECT_EQ(text, "Index out of range.");
    }
    // The listener knows one state, at index 0, so index 1 is already out of range.
    EXPECT_THROW(first.RemoveState(1), MException);
    // Index 0 is the listener registered first. Removal through the state must also clear the link
    // held by the listener, which the next line checks.
    s.RemoveListener(0);
    EXPECT_EQ(first.GetStateCount(), 0);
    {
        // Going out of scope must unregister the listener; otherwise the state would keep a
        // pointer to a destroyed object and call it on the next frame.
        CountingListener third;
        s.RegisterListener(third);
        EXPECT_EQ(s.GetListenerCount(), 2);
    }
    EXPECT_EQ(s.GetListenerCount(), 1);
    // With half a frame already held, 512 samples complete one more: the remaining listener goes
    // from 4 to 5 calls and the removed one stays at 4.
    Feed(a, s, Sine(500, 48000, 512), 512);
    EXPECT_EQ(first.calls, 4);
    EXPECT_EQ(second.calls, 5);
}
} // namespace MSpectralAnalyzerTest
