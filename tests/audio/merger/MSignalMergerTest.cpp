#include "merger/MSignalMerger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

using Mode = MSignalMergerMode;

std::vector<float> Sine(int n, double frequency, double rate, double amplitude = 1.0, double phase = 0.0)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = float(amplitude * std::sin(2 * M_PI * frequency * i / rate + phase));
    return v;
}

// One channel through a merger; returns the merged signal.
std::vector<float> Merge(MSignalMerger& merger, std::vector<float> modulator, std::vector<float> signal, double mix,
                         double depth)
{
    float* m = modulator.data();
    float* s = signal.data();
    merger.Process(&m, &s, int(signal.size()), mix, 0.0, 0, depth, 0.0, 0);
    return signal;
}

MSignalMerger Make(Mode::Enum mode, int maxVibrato = 10, char highQuality = 0, double rate = 44100.0)
{
    MSignalMerger merger;
    merger.Initialize(1, rate, mode, maxVibrato, highQuality);
    return merger;
}

// The amplitude of one frequency in a block (a single DFT bin).
double Amplitude(const std::vector<float>& v, size_t from, double frequency, double rate)
{
    double re = 0, im = 0;
    for (size_t i = from; i < v.size(); ++i)
    {
        re += v[i] * std::cos(2 * M_PI * frequency * double(i) / rate);
        im += v[i] * std::sin(2 * M_PI * frequency * double(i) / rate);
    }
    return 2 * std::hypot(re, im) / double(v.size() - from);
}

} // namespace

TEST(SignalMerger, DefaultVibratoIsTenMilliseconds)
{
    EXPECT_EQ(MSignalMerger::GetDefaultMaxVibratoSize(44100.0), 441);
    EXPECT_EQ(MSignalMerger::GetDefaultMaxVibratoSize(48000.0), 480);
    EXPECT_EQ(MSignalMerger::GetDefaultMaxVibratoSize(96000.0), 960);
}

TEST(SignalMerger, MixLaw)
{
    struct
    {
        double mix;
        float destinationGain;
        float sourceGain;
    } cases[] = {{0.0, 1.0f, 0.0f}, {1.0, 1.0f, 1.0f},   {2.0, 0.0f, 1.0f},   {0.5, 1.0f, 0.5f},
                 {1.5, 0.5f, 1.0f}, {-0.5, 1.0f, -0.5f}, {-2.0, 0.0f, -1.0f}, {2.5, -0.5f, 1.0f}};
    const std::vector<float> source = {0.5f, -1.0f, 0.25f, 2.0f};
    for (const auto& c : cases)
        for (char ramp : {char(0), char(1)})
        {
            MSignalMerger merger = Make(Mode::RingModulation);
            std::vector<float> destination = {1.0f, 0.5f, -0.75f, 0.0f};
            std::vector<float> expected(4);
            for (size_t i = 0; i < 4; ++i)
                expected[i] = destination[i] * c.destinationGain + source[i] * c.sourceGain;
            float* src = const_cast<float*>(source.data());
            float* dst = destination.data();
            merger.ProcessDryWet(&src, &dst, 4, 0, c.mix, 0.0, ramp);
            for (size_t i = 0; i < 4; ++i)
                EXPECT_FLOAT_EQ(destination[i], expected[i]) << "mix " << c.mix << " ramp " << int(ramp);
        }
}

// A ramp over 3000 samples (three chunks): sample i mixes with the gains of
// mix + i * step in every chunk.
TEST(SignalMerger, RampedMixRunsAcrossChunks)
{
    const int n = 3000;
    const double step = 2.0 / n;
    MSignalMerger merger = Make(Mode::RingModulation);
    std::vector<float> modulator = Sine(n, 300, 44100);
    std::vector<float> signal = Sine(n, 1000, 44100, 0.5);
    const std::vector<float> dry = signal;
    float* m = modulator.data();
    float* s = signal.data();
    merger.Process(&m, &s, n, 0.0, step, 1, 0.0, 0.0, 0);
    for (int i = 0; i < n; i += 7)
    {
        const double e = i * step;
        const float sg = float(std::clamp(e, -1.0, 1.0));
        const float dg = float(std::min(1.0, 2.0 - std::fabs(e)));
        const float wet = dry[size_t(i)] * modulator[size_t(i)];
        EXPECT_NEAR(signal[size_t(i)], dry[size_t(i)] * dg + wet * sg, 1e-6) << i;
    }
}

TEST(SignalMerger, MixZeroLeavesTheSignalInEveryMode)
{
    const std::vector<float> modulator = Sine(500, 200, 44100, 0.9);
    const std::vector<float> signal = Sine(500, 700, 44100, 0.6);
    for (int mode = 0; mode <= 10; ++mode)
    {
        MSignalMerger merger = Make(Mode::Enum(mode));
        EXPECT_EQ(Merge(merger, modulator, signal, 0.0, 0.5), signal) << mode;
    }
}

TEST(SignalMerger, RingAndMaximization)
{
    const std::vector<float> modulator = Sine(200, 300, 44100, 0.9);
    const std::vector<float> signal = Sine(200, 1100, 44100, 0.7);
    MSignalMerger ring = Make(Mode::RingModulation);
    MSignalMerger max = Make(Mode::Maximization);
    const std::vector<float> ringed = Merge(ring, modulator, signal, 1.0, 0.0);
    const std::vector<float> maxed = Merge(max, modulator, signal, 2.0, 0.0);
    for (size_t i = 0; i < signal.size(); ++i)
    {
        EXPECT_FLOAT_EQ(ringed[i], signal[i] + signal[i] * modulator[i]);
        EXPECT_EQ(maxed[i], std::max(signal[i], modulator[i]));
    }
}

// With the modulator at 1 the vibrato delay is its base (2 samples for the
// cubic read) whatever the depth; at -1 and depth 1 it adds 2 * G. "abs"
// delays by 2 * d * G * |m|. Modulator values beyond +-1 act as +-1 and the
// caller's modulator buffer is left as it was.
TEST(SignalMerger, FrequencyModulationDelays)
{
    const int g = 10;
    const int n = 300;
    const std::vector<float> signal = Sine(n, 500, 44100, 0.8);
    struct
    {
        Mode::Enum mode;
        float modulator;
        double depth;
        int delay;
    } cases[] = {
        {Mode::FrequencyModulation, 1.0f, 0.3, 2},          {Mode::FrequencyModulation, 1.0f, 1.0, 2},
        {Mode::FrequencyModulation, 3.0f, 1.0, 2},          {Mode::FrequencyModulation, -1.0f, 1.0, 2 + 2 * g},
        {Mode::FrequencyModulation, -7.0f, 1.0, 2 + 2 * g}, {Mode::FrequencyModulation, 0.0f, 0.5, 2 + g / 2},
        {Mode::FrequencyModulationAbs, -0.5f, 1.0, 2 + g},  {Mode::FrequencyModulationAbs, 0.0f, 1.0, 2},
        {Mode::FrequencyModulationAbs, 4.0f, 0.5, 2 + g},
    };
    for (const auto& c : cases)
    {
        MSignalMerger merger = Make(c.mode, g);
        EXPECT_EQ(merger.GetVibratoBaseDelay(), 2);
        std::vector<float> modulator(size_t(n), c.modulator);
        std::vector<float> wet = signal;
        float* m = modulator.data();
        float* s = wet.data();
        merger.Process(&m, &s, n, 2.0, 0.0, 0, c.depth, 0.0, 0);
        EXPECT_EQ(modulator, std::vector<float>(size_t(n), c.modulator));
        for (int i = 0; i < n; ++i)
        {
            const float expected = i >= c.delay ? signal[size_t(i - c.delay)] : 0.0f;
            ASSERT_NEAR(wet[size_t(i)], expected, 1e-6) << "mode " << c.mode << " m " << c.modulator << " i " << i;
        }
    }
}

// The sinc read delays by 19 samples at the base; its kernel is a low-pass
// just below Nyquist, so a low tone comes through delayed and unchanged.
TEST(SignalMerger, HighQualityReadDelaysByNineteen)
{
    const int n = 600;
    MSignalMerger merger = Make(Mode::FrequencyModulation, 10, 1);
    EXPECT_EQ(merger.GetVibratoBaseDelay(), 19);
    const std::vector<float> signal = Sine(n, 440, 44100, 0.8);
    const std::vector<float> wet = Merge(merger, std::vector<float>(size_t(n), 1.0f), signal, 2.0, 1.0);
    for (int i = 60; i < n; ++i)
        ASSERT_NEAR(wet[size_t(i)], signal[size_t(i - 19)], 2e-3) << i;
    MSignalMerger deep = Make(Mode::FrequencyModulation, 10, 1);
    const std::vector<float> late = Merge(deep, std::vector<float>(size_t(n), -1.0f), signal, 2.0, 1.0);
    for (int i = 80; i < n; ++i)
        ASSERT_NEAR(late[size_t(i)], signal[size_t(i - 39)], 2e-3) << i;
}

// L = (int)(d * rate / 220.5) and k = 1 / (int)sqrt(L + 1): the scratch is
// k times the sum of |m| * s over the last L + 1 samples.
TEST(SignalMerger, ConvolutionIsAMovingSumOfTheProduct)
{
    const int n = 400;
    const std::vector<float> modulator = Sine(n, 300, 44100, 0.9);
    const std::vector<float> signal = Sine(n, 1300, 44100, 0.7);
    struct
    {
        double depth;
        int length;
        float k;
    } cases[] = {{0.0, 0, 1.0f}, {0.05, 10, 1.0f / 3.0f}, {1.0, 200, 1.0f / 14.0f}};
    for (const auto& c : cases)
    {
        MSignalMerger merger = Make(Mode::Convolution);
        const std::vector<float> wet = Merge(merger, modulator, signal, 2.0, c.depth);
        for (int i = 0; i < n; ++i)
        {
            double sum = 0;
            for (int j = std::max(0, i - c.length); j <= i; ++j)
                sum += std::fabs(modulator[size_t(j)]) * signal[size_t(j)];
            ASSERT_NEAR(wet[size_t(i)], c.k * sum, 1e-5) << "depth " << c.depth << " i " << i;
        }
    }
    // A negative depth writes the lines but merges nothing.
    MSignalMerger negative = Make(Mode::Convolution);
    EXPECT_EQ(Merge(negative, modulator, signal, 2.0, -0.5), std::vector<float>(size_t(n), 0.0f));
}

// A change of depth keeps the history, stretched over the new length; the
// lines were sized at set-up, so the change needs no new memory below depth
// 1 (observed: the output just continues).
TEST(SignalMerger, ConvolutionDepthChangeKeepsHistory)
{
    MSignalMerger merger = Make(Mode::Convolution);
    std::vector<float> modulator(100, 1.0f);
    std::vector<float> signal(100, 0.5f);
    float* m = modulator.data();
    float* s = signal.data();
    merger.Process(&m, &s, 100, 2.0, 0.0, 0, 0.05, 0.0, 0); // L = 10
    std::fill(signal.begin(), signal.end(), 0.5f);
    merger.Process(&m, &s, 100, 2.0, 0.0, 0, 0.1, 0.0, 0); // L = 20: eleven stored values stretched to 21
    // The stretched history is all 0.5 as well: the first new output sums 21 equal pairs.
    EXPECT_NEAR(signal[0], (1.0f / 4.0f) * 21 * 0.5f, 1e-5);
}

TEST(SignalMerger, SyncRestartsTheModulator)
{
    const int n = 4410;
    MSignalMerger silent = Make(Mode::Sync, 441);
    EXPECT_EQ(Merge(silent, std::vector<float>(size_t(n), 0.0f), Sine(n, 100, 44100), 2.0, 1.0),
              std::vector<float>(size_t(n), 0.0f));

    // Same period, the modulator about a quarter period ahead (no zero
    // crossing falls on a sample): after the first cycles the output is the
    // modulator at one constant delay.
    MSignalMerger merger = Make(Mode::Sync, 441);
    const std::vector<float> modulator = Sine(n, 100, 44100, 1.0, 0.5 * M_PI + 0.37);
    const std::vector<float> wet = Merge(merger, modulator, Sine(n, 100, 44100, 0.5, 0.05), 2.0, 1.0);
    int best = -1;
    double bestError = 1e9;
    for (int delay = 0; delay < 900; ++delay)
    {
        double error = 0;
        for (int i = 2000; i < n; ++i)
            error = std::max(error, double(std::fabs(wet[size_t(i)] - modulator[size_t(i - delay)])));
        if (error < bestError)
        {
            bestError = error;
            best = delay;
        }
    }
    EXPECT_LT(bestError, 1e-4) << "delay " << best;
}

// The single-sideband product keeps the sum frequency of the two inputs and
// suppresses their difference.
TEST(SignalMerger, FrequencyShiftKeepsTheSumFrequency)
{
    const int n = 8820;
    MSignalMerger merger = Make(Mode::FrequencyShift);
    const std::vector<float> wet = Merge(merger, Sine(n, 3000, 44100), Sine(n, 1000, 44100), 2.0, 0.0);
    const double sum = Amplitude(wet, 2000, 4000, 44100);
    const double difference = Amplitude(wet, 2000, 2000, 44100);
    EXPECT_GT(sum, 0.8);
    EXPECT_LT(difference, 0.05 * sum);
}

// The stateful modes give one stream over any block split, also across the
// chunk size.
TEST(SignalMerger, BlockSplitsGiveOneStream)
{
    const int n = 2500;
    const std::vector<float> modulator = Sine(n, 170, 44100, 0.9);
    const std::vector<float> signal = Sine(n, 610, 44100, 0.8);
    for (Mode::Enum mode :
         {Mode::FrequencyModulation, Mode::FrequencyModulationAbs, Mode::FrequencyShift, Mode::Convolution, Mode::Sync})
    {
        MSignalMerger whole = Make(mode, 441);
        const std::vector<float> once = Merge(whole, modulator, signal, 1.5, 0.7);
        MSignalMerger split = Make(mode, 441);
        std::vector<float> m = modulator;
        std::vector<float> s = signal;
        int at = 0;
        for (int len : {700, 1, 1799})
        {
            float* mp = m.data() + at;
            float* sp = s.data() + at;
            split.Process(&mp, &sp, len, 1.5, 0.0, 0, 0.7, 0.0, 0);
            at += len;
        }
        EXPECT_EQ(s, once) << mode;
    }
}

TEST(SignalMerger, ModeNames)
{
    EXPECT_EQ(MSignalMergerMode::ParseString("Frequency modulation (abs)"), Mode::FrequencyModulationAbs);
    EXPECT_EQ(MSignalMergerMode::ParseString("sync"), Mode::Sync);
    EXPECT_STREQ(MSignalMergerMode::Names[Mode::Ducking], "Ducking");
}
