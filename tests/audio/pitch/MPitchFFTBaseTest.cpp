/*
 * Checks the pitch detector and the automatic tuning with tones whose pitch is known. Track pushes
 * a generated signal through an MPitchDetectorFFT that Configure has set up, while Core skips the
 * signal and writes one bin per frame into an MPitchFFTBase, so that stabilization and speed limit
 * can be followed with exact frequencies. The detector keeps its state between frames and between
 * calls of Track, and some tests depend on that. A pitch of -1 means that none has been found yet.
 * The tuning tests work on note numbers instead of frequencies.
 */
#include "pitch/MPitchFFTBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "pitch/MAutoTunePitchComputer.h"
#include "pitch/MPitchDetectorFFT.h"

namespace
{
// Feeds a signal through a detector in blocks of 300 samples; returns the
// pitch after the last block.
template <class Signal>
double Track(MPitchDetectorFFT& detector, double rate, int length, Signal signal)
{
    std::vector<float> block(300);
    // Whole blocks are fed, so a length of 20000 becomes 67 blocks or 20100 samples. Time starts
    // at 0 in each call, but the detector goes on from its earlier state.
    for (int start = 0; start < length; start += 300)
    {
        for (int i = 0; i < 300; ++i)
            block[size_t(i)] = float(signal((start + i) / rate));
        detector.Process(block.data(), 300);
    }
    return detector.pitch.currentPitch;
}

void Configure(MPitchDetectorFFT& detector, double rate, int size, double lowest, double highest)
{
    detector.frameSize = size;
    detector.overlap = 0.875;
    detector.pitch.sampleRate = rate;
    detector.pitch.lowestFrequency = lowest;
    detector.pitch.highestFrequency = highest;
    detector.Actualise();
}

// A detector core at 44.1 kHz with one strong bin per frame, set by hand.
struct Core
{
    MPitchFFTBase base;
    Core()
    {
        base.strongestBinMode = true;
        base.InitializePitchDetector(0.875, 44100, 2048);
    }
    void Frame(double frequency)
    {
        // Bins are 44100 / 2048 = 21.53 Hz wide, so 220 Hz goes to bin 10 while trueFrequencies
        // carries the exact 220. Entries of earlier frames stay in trueFrequencies, but their
        // magnitudes are cleared to 0.
        const int bin = int(std::lround(frequency / base.binWidth));
        std::fill(base.magnitudes.begin(), base.magnitudes.end(), 0.0f);
        base.magnitudes[bin] = 100;
        base.trueFrequencies[bin] = frequency;
        base.peakMagnitude = 100;
        base.ProcessPitchDetector(nullptr);
    }
};
} // namespace

TEST(PitchDetector, FrequencyRangeGivesTheSearchBins)
{
    MPitchFFTBase base;
    base.InitializePitchDetector(0.875, 44100, 2048);
    // With bins of 21.53 Hz the default range ends at bin 47, about 1012 Hz. The hop is 2048 x (1
    // - 0.875) = 256.
    EXPECT_EQ(base.lowestBin, 0);
    EXPECT_EQ(base.highestBin, 47);
    EXPECT_EQ(base.hop, 256);
    EXPECT_DOUBLE_EQ(base.phaseAdvance, 2 * M_PI * 256 / 2048);
}

TEST(PitchDetector, TracksASineWithinAFractionOfABin)
{
    struct Case
    {
        double frequency, lowest, highest;
    } cases[] = {
        {61.3, 20, 1000},  {150.2, 20, 1000},  {440.7, 20, 1000},
        {901.0, 20, 1000}, {1234.5, 20, 8000}, {4567.8, 20, 8000},
    };
    for (auto const& c : cases)
    {
        // Each case needs a fresh detector, since an old pitch would carry over.
        MPitchDetectorFFT detector;
        Configure(detector, 44100, 2048, c.lowest, c.highest);
        const double pitch =
            Track(detector, 44100, 44100, [&](double t) { return 0.5 * std::sin(2 * M_PI * c.frequency * t); });
        // A bin is 21.5 Hz wide; the phase vocoder lands far closer.
        EXPECT_NEAR(pitch, c.frequency, 0.05 * detector.pitch.binWidth) << c.frequency;
    }
}

TEST(PitchDetector, HarmonicTonesReportTheirFundamental)
{
    struct Case
    {
        double fundamental;
        std::vector<double> amplitudes;
        double highest;
        int harmonics;
    } cases[] = {
        {220, {1, 0.5, 0.33, 0.25, 0.2, 0.16}, 1000, 0},
        {220, {1, 0.5, 0.33, 0.25, 0.2, 0.16}, 8000, 3},
        // The second harmonic is the strongest.
        {180, {0.3, 1.0, 0.5, 0.2}, 8000, 0},
        {310, {0.2, 1.0, 0.6}, 1000, 0},
    };
    for (auto const& c : cases)
    {
        MPitchDetectorFFT detector;
        Configure(detector, 44100, 2048, 20, c.highest);
        detector.pitch.harmonicCount = c.harmonics;
        // harmonicCount is set after Configure has run, so Actualise is called again.
        detector.Actualise();
        const double pitch = Track(detector, 44100, 30000,
                                   [&](double t)
                                   {
                                       double x = 0;
                                       for (size_t h = 0; h < c.amplitudes.size(); ++h)
                                           x += 0.3 * c.amplitudes[h] *
                                                std::sin(2 * M_PI * c.fundamental * double(h + 1) * t + double(h));
                                       return x;
                                   });
        EXPECT_NEAR(pitch, c.fundamental, 1.0) << c.fundamental << " up to " << c.highest;
    }
}

TEST(PitchDetector, SilenceAndGatedNoiseReportNothingAndKeepTheLastPitch)
{
    MPitchDetectorFFT detector;
    Configure(detector, 48000, 2048, 20, 1000);
    EXPECT_EQ(Track(detector, 48000, 20000, [](double) { return 0.0; }), -1);
    detector.pitch.gate = 1e-3;
    unsigned x = 1;
    auto noise = [&](double)
    {
        // The unsigned product wraps around. Its upper 24 bits divided by 2^23 give 0 to 2, less 1
        // gives -1 to 1, and the scaled noise peaks at a hundredth of the gate's 1e-3. x is
        // captured by reference, so a later run continues the sequence.
        x = x * 1664525u + 1013904223u;
        return 1e-5 * (double(x >> 8) / double(1 << 23) - 1);
    };
    EXPECT_EQ(Track(detector, 48000, 20000, noise), -1);
    const double pitch = Track(detector, 48000, 20000, [](double t) { return 0.5 * std::sin(2 * M_PI * 333.3 * t); });
    EXPECT_NEAR(pitch, 333.3, 0.5);
    // Frames still holding the end of the tone may move it a little; once
    // they are gone the pitch holds through silence and quiet noise.
    const double last = Track(detector, 48000, 20000, [](double) { return 0.0; });
    EXPECT_NEAR(last, 333.3, 10);
    EXPECT_EQ(Track(detector, 48000, 20000, [](double) { return 0.0; }), last);
    EXPECT_EQ(Track(detector, 48000, 20000, noise), last);
}

TEST(PitchDetector, StabilizationWaitsForThePitchToHold)
{
    Core core;
    core.base.stabilizationTime = 3 * 256 / 44100.0;
    core.base.UpdateStabilization();
    ASSERT_EQ(core.base.stabilizationHops, 3);
    // The first 220 starts the wait and three more frames near it complete it, so the fourth
    // reports its own 230, not the 220 it began with. 300 starts a new wait, 200 lies below 300 x
    // 0.8 = 240 and starts another, and 207 is the third frame after that. Until then 230 stays.
    const double steps[][2] = {
        // frequency fed, pitch afterwards
        {220, -1},  {220, -1},  {225, -1},  {230, 230}, {300, 230}, {305, 230}, {200, 230}, // beyond -20 %: starts over
        {205, 230}, {206, 230}, {207, 207},
    };
    for (auto const& s : steps)
    {
        core.Frame(s[0]);
        EXPECT_EQ(core.base.currentPitch, s[1]) << s[0];
    }
}

TEST(PitchDetector, SlowSpeedLimitsTheChangePerUpdate)
{
    Core core;
    core.base.speed = 0;
    core.base.UpdateSpeed();
    ASSERT_TRUE(core.base.slewLimitOn);
    // The limit counts in powers of ten per update: about 0.000058, so 220 Hz may rise to about
    // 220.03 Hz in one frame.
    const double limit = 256 * 0.01 / 44100;
    EXPECT_DOUBLE_EQ(core.base.slewLimit, limit);
    // The first frame has no earlier pitch to be limited against and is taken as it is.
    core.Frame(220);
    EXPECT_EQ(core.base.currentPitch, 220);
    core.Frame(440);
    EXPECT_NEAR(core.base.currentPitch, 220 * std::pow(10.0, limit), 1e-9);
    core.base.speed = 1;
    core.base.UpdateSpeed();
    EXPECT_FALSE(core.base.slewLimitOn);
    core.Frame(440);
    EXPECT_EQ(core.base.currentPitch, 440);
}

TEST(AutoTune, IdealPitchSearchesOutwardsFromTheNearestNote)
{
    // Allowed notes count within the octave, so 63 matches entry 3. For 61.6 the search starts at
    // 62 and meets 63 before 60; for 61.4 it starts at 61 and meets 60 first. With entry 6 alone,
    // 54 and 66 are equally far from 60 and the pitch's side decides: 60.2 gives 66, 59.8 gives
    // 54.
    struct Case
    {
        std::vector<int> allowed;
        double pitch;
        int expected;
    } cases[] = {
        {{0}, 60.4, 60},
        {{0, 3}, 61.6, 63},
        {{0, 3}, 61.4, 60},
        {{}, 60.0, -1},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, -0.7, -1},
        {{6}, 60.2, 66},
        {{6}, 59.8, 54},
    };
    for (auto const& c : cases)
    {
        MAutoTunePitchComputer tune;
        for (auto& a : tune.allowedNotes)
            a = 0;
        for (int n : c.allowed)
            tune.allowedNotes[n] = 1;
        EXPECT_EQ(tune.GetIdealPitch(c.pitch), c.expected) << c.pitch;
    }
}

TEST(AutoTune, CorrectionFadesInAtTheRetuneSpeed)
{
    MAutoTunePitchComputer tune;
    tune.timeBase = 48000;
    tune.speed = 1;
    tune.smoothness = 1;
    tune.Initialize();
    tune.ProcessPitch(60.3, 512);
    // Progress is 0 before the first call's step.
    EXPECT_DOUBLE_EQ(tune.outputPitch, 60.3);
    EXPECT_EQ(tune.targetNote, 60);
    tune.ProcessPitch(60.3, 512);
    EXPECT_NEAR(tune.outputPitch, 60.0, 1e-12);

    MAutoTunePitchComputer slow;
    slow.timeBase = 48000;
    slow.speed = 0.5;
    slow.smoothness = 1;
    slow.Initialize();
    // The fade takes (1 - speed)^4 seconds: 3000 samples.
    for (int i = 0; i < 3; ++i)
        slow.ProcessPitch(61.8, 1000);
    // The third call sees the 2000 samples of the first two, about two thirds of the way from 61.8
    // to 62.
    EXPECT_NEAR(slow.outputPitch, 61.8 + 0.2 * (2000.0 / 3001), 1e-3);
    // The fourth call sees 3000 of 3001 and is still a trace short; the fifth is past the end and
    // must reach 62.
    slow.ProcessPitch(61.8, 1000);
    slow.ProcessPitch(61.8, 1000);
    EXPECT_NEAR(slow.outputPitch, 62.0, 1e-12);
}
