/*
 * Feeds synthetic tones, noise and silence to MTuner and MPolyTuner and checks what they report.
 * The signal tests share one path: Initialize sets the frame size from the sample rate, Feed
 * pushes the signal through Process in 64-sample blocks, and GetState or GetResults reads the
 * outcome. Other tests skip the audio and look directly at fields such as frameSize,
 * stringFrequencies or deviationShown. Deviations are in semitones throughout, so limits given in
 * cents go through Semitones first.
 */
#include "pitch/MTuner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "pitch/MPolyTuner.h"

namespace MTunerTest
{

// Feed turns sample numbers into time with this rate, so a tuner fed by it must be initialized
// with the same value, or its pitches come out shifted.
constexpr double Rate = 48000;

// Semitones of cents.
double Semitones(double cents)
{
    return cents / 100;
}

std::string Text(MStringT<60> const& text)
{
    char buffer[64] = {};
    text.GetASCII(buffer, 1);
    return buffer;
}

// Feeds seconds of signal(t) in 64-sample blocks.
template <class Tuner, class Signal>
void Feed(Tuner& tuner, double seconds, Signal signal, double offset = 0)
{
    // The signal goes out in whole blocks, so a length that is no multiple of 64 is rounded up.
    // The lengths used here fit exactly: 0.8 s is 38400 samples or 600 blocks, 1 s is 750.
    std::vector<float> block(64);
    const int total = int(seconds * Rate);
    for (int start = 0; start < total; start += 64)
    {
        // The time runs on across blocks, and offset lets a second call continue the phase where
        // the first one stopped.
        for (int i = 0; i < 64; ++i)
            block[size_t(i)] = float(signal(offset + (start + i) / Rate));
        tuner.Process(block.data(), 64);
    }
}

// A plucked-string stand-in: eight harmonics at 1/h of amplitude a.
double Harmonics(double t, double f, double a)
{
    double v = 0;
    for (int h = 1; h <= 8; ++h)
        v += a / h * std::sin(2 * std::numbers::pi * h * f * t);
    return v;
}

// Equal temperament around pitch 69 at 440 Hz. Pitch 40 at -40 cents is 29.4 semitones below, 440
// * 2^(-29.4 / 12) = 80.5 Hz.
double MidiFrequency(int pitch, double cents)
{
    return 440 * std::exp2((pitch - 69 + cents / 100) / 12);
}

TEST(Tuner, InitializeScalesTheSizeToTheNearestPowerOfTwo)
{
    struct Case
    {
        double rate;
        int expected;
    };
    // The requested 4096 holds for rates near 44100 and 48000; half the rate halves it and twice
    // the rate doubles it, so a frame spans about the same time.
    for (Case c : {Case{22050, 2048}, Case{44100, 4096}, Case{48000, 4096}, Case{88200, 8192}, Case{96000, 8192}})
    {
        MTuner tuner;
        tuner.Initialize(c.rate, 4096);
        EXPECT_EQ(tuner.frameSize, c.expected) << c.rate;
        EXPECT_EQ(tuner.pitch.frameSize, c.expected) << c.rate;
    }
    // 3 lies midway between 2 and 4: the smaller; 6 between 4 and 8 too.
    EXPECT_EQ(MTuner::NearestPowerOfTwo(3), 2);
    EXPECT_EQ(MTuner::NearestPowerOfTwo(6), 4);
    EXPECT_EQ(MTuner::NearestPowerOfTwo(7), 8);
    EXPECT_EQ(MTuner::NearestPowerOfTwo(2), 2);
    MTuner idle;
    // At this rate the scaled size is far below one sample, and the result must be 0 rather than
    // the smallest power of two.
    idle.Initialize(0.5, 4096);
    EXPECT_EQ(idle.frameSize, 0);
}

TEST(PolyTuner, InitializeScalesItsSizeWithTheRate)
{
    struct Case
    {
        double rate;
        int expected;
    };
    // At each of these rates the frame is four times as long as the one MTuner gets for 4096.
    for (Case c : {Case{22050, 8192}, Case{44100, 16384}, Case{48000, 16384}, Case{88200, 32768}, Case{96000, 32768}})
    {
        MPolyTuner tuner;
        tuner.Initialize(c.rate);
        EXPECT_EQ(tuner.frameSize, c.expected) << c.rate;
        EXPECT_EQ(tuner.transformer.frameSize, c.expected) << c.rate;
    }
}

TEST(Tuner, GetStateNamesTheNoteAndItsDeviation)
{
    struct Case
    {
        double frequency;
        char const* note;
        double deviation; // semitones, 12 log2(f / 440) - round
    };
    // 452 Hz is 0.466 semitones above A4 and 428 Hz is 0.479 below, both just short of the half
    // semitone where the nearest note changes.
    for (Case c : {Case{880, "A5", 0.0}, Case{452, "A4", 12 * std::log2(452.0 / 440)},
                   Case{428, "A4", 12 * std::log2(428.0 / 440)}})
    {
        MTuner tuner;
        tuner.Initialize(Rate, 4096);
        Feed(tuner, 1.0, [&](double t) { return 0.5 * std::sin(2 * std::numbers::pi * c.frequency * t); });
        double frequency = 0, deviation = 9;
        MStringT<60> note("?");
        ASSERT_TRUE(tuner.GetState(frequency, deviation, note)) << c.frequency;
        EXPECT_EQ(Text(note), c.note);
        EXPECT_NEAR(deviation, c.deviation, Semitones(2)) << c.frequency;
    }
}

TEST(Tuner, SilenceAndNoiseLeaveTheStateUntouched)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(-0.5, 0.5);
    for (int signal = 0; signal < 2; ++signal)
    {
        MTuner tuner;
        tuner.Initialize(Rate, 4096);
        Feed(tuner, 1.0, [&](double) { return signal == 0 ? 0.0 : noise(random); });
        // Neither 9 nor "?" is a plausible result, so an output written despite the false return
        // would show up.
        double frequency = 0, deviation = 9;
        MStringT<60> note("?");
        EXPECT_FALSE(tuner.GetState(frequency, deviation, note)) << signal;
        EXPECT_EQ(deviation, 9);
        EXPECT_EQ(Text(note), "?");
    }
}

TEST(Tuner, ProcessSkipsABlockWhileTheGuiHoldsTheLock)
{
    MTuner tuner;
    tuner.Initialize(Rate, 4096);
    std::vector<float> block(64, 0.25f);
    const int before = tuner.fillPosition;
    // The GUI thread holds the lock (the lock lets its owner in again).
    std::atomic<int> stage{0};
    // The stages order the two threads: 1 means the lock is held, 2 that Process has returned. If
    // Process waited for the lock, stage 2 would never come and the test would hang.
    std::thread gui(
        [&]
        {
            tuner.tunerLock.Enter();
            stage = 1;
            while (stage.load() != 2)
                std::this_thread::yield();
            tuner.tunerLock.Exit();
        });
    while (stage.load() != 1)
        std::this_thread::yield();
    tuner.Process(block.data(), 64);
    stage = 2;
    gui.join();
    EXPECT_EQ(tuner.fillPosition, before);
    // After the join the lock is free, so the same block must now be taken in. This shows that the
    // lock caused the skip, not the block.
    tuner.Process(block.data(), 64);
    EXPECT_NE(tuner.fillPosition, before);
}

struct Strings
{
    double cents[6];
};

TEST(PolyTuner, DetectsDetunedGuitarStrings)
{
    const int pitches[6] = {40, 45, 50, 55, 59, 64};
    for (double detune : {-40.0, -10.0, 10.0, 40.0})
    {
        // Each string alone, then all six together.
        for (int only = 0; only <= 6; ++only)
        {
            // A new tuner for each combination keeps deviations and flags of the previous signal
            // out of the result.
            MPolyTuner tuner;
            tuner.Initialize(Rate);
            Feed(tuner, 0.8,
                 [&](double t)
                 {
                     double v = 0;
                     for (int s = 0; s < 6; ++s)
                         if (only == 6 || only == s)
                             v += Harmonics(t, MidiFrequency(pitches[s], detune), 0.1);
                     return v;
                 });
            MPolyTuner::Results results;
            tuner.GetResults(results);
            for (int s = 0; s < 6; ++s)
            {
                // Slots 1 to 6 belong to the strings, lowest first; the outer slots 0 and 7 have
                // no pitch by default and must stay undetected.
                const int slot = s + 1;
                // Slots of silent strings go unchecked, as a harmonic can land on them: the fourth
                // of pitch 40, 4 * 82.4 = 329.6 Hz, is the pitch of string 6.
                if (only != 6 && only != s)
                    continue;
                EXPECT_EQ(results.detected[slot], 1) << detune << " string " << s << " of " << only;
                EXPECT_NEAR(results.deviation[slot], Semitones(detune), Semitones(2))
                    << detune << " string " << s << " of " << only;
            }
            EXPECT_EQ(results.detected[0], 0);
            EXPECT_EQ(results.detected[7], 0);
        }
    }
}

// peakBins holds indices into magnitudes, so each peak is looked up through it. Without peaks the
// result is 0.
double LoudestPeak(MPolyTuner const& tuner)
{
    double loudest = 0;
    for (int p = 0; p < tuner.transformer.peakCount; ++p)
        loudest = std::max(loudest, double(tuner.transformer.magnitudes[tuner.transformer.peakBins[p]]));
    return loudest;
}

// The flags are 0 or 1, so their sum over all eight slots is the number of detected strings.
int DetectedCount(MPolyTuner const& tuner)
{
    MPolyTuner::Results results;
    tuner.GetResults(results);
    int detected = 0;
    for (int s = 0; s < 8; ++s)
        detected += results.detected[s];
    return detected;
}

TEST(PolyTuner, SilenceAndAQuietFrameDetectNothing)
{
    MPolyTuner silent;
    silent.Initialize(Rate);
    Feed(silent, 0.8, [](double) { return 0.0; });
    EXPECT_EQ(DetectedCount(silent), 0);
    // A chord sounds, then goes on at amplitude a from 0.8 s. The magnitudes
    // scale with a, so the last frame's loudest peak at a = 0.1 gives the
    // amplitude at which it is exactly 9.9 (below the limit of 10: every
    // flag cleared) and 10.5 (above it: all six strings found again).
    auto chord = [](double t, double a)
    {
        double v = 0;
        for (int p : {40, 45, 50, 55, 59, 64})
            v += Harmonics(t, MidiFrequency(p, 0), a);
        return v;
    };
    // The loud chord comes first and must set all six flags; otherwise a count of 0 after the
    // quiet part would not prove that they were cleared.
    auto run = [&](MPolyTuner& tuner, double a)
    {
        tuner.Initialize(Rate);
        Feed(tuner, 0.8, [&](double t) { return chord(t, 0.1); });
        EXPECT_EQ(DetectedCount(tuner), 6);
        Feed(
            tuner, 0.8, [&](double t) { return chord(t, a); }, 0.8);
    };
    MPolyTuner probe;
    run(probe, 0.1);
    const double loudest = LoudestPeak(probe);
    // With the probe above 10.5, both targets need an amplitude below the probe's 0.1. A loudest
    // peak of 50, for example, would give 0.1 * 9.9 / 50 = 0.0198.
    ASSERT_GT(loudest, 10.5);
    for (double target : {9.9, 10.5})
    {
        MPolyTuner tuner;
        run(tuner, 0.1 * target / loudest);
        EXPECT_NEAR(LoudestPeak(tuner), target, 1e-3);
        EXPECT_EQ(DetectedCount(tuner), target < 10 ? 0 : 6) << target;
    }
}

TEST(PolyTuner, NegativePitchesHaveNoFrequencyAndAreNeverDetected)
{
    MPolyTuner tuner;
    EXPECT_EQ(tuner.stringFrequencies[0], -1);
    EXPECT_EQ(tuner.stringFrequencies[7], -1);
    EXPECT_NEAR(tuner.stringFrequencies[6], 329.6275569128699, 1e-9);
    // Changes to a pitch or to the reference reach stringFrequencies through UpdateFrequencies.
    // Slot 1 holds pitch 40, 29 semitones below the reference, so 442 Hz moves it from 82.41 to
    // 82.78 Hz.
    tuner.stringPitches[2] = -1;
    tuner.referenceFrequency = 442;
    tuner.UpdateFrequencies();
    EXPECT_EQ(tuner.stringFrequencies[2], -1);
    EXPECT_NEAR(tuner.stringFrequencies[1], 442 * std::exp2(-29 / 12.0), 1e-9);
    tuner.referenceFrequency = 440;
    tuner.UpdateFrequencies();
    tuner.Initialize(Rate);
    // A2 sounds, but its string has no pitch.
    Feed(tuner, 0.8, [&](double t) { return Harmonics(t, MidiFrequency(50, 0), 0.3); });
    MPolyTuner::Results results;
    tuner.GetResults(results);
    EXPECT_EQ(results.detected[2], 0);
}

TEST(PolyTuner, AShownDeviationNeedsTwoFramesThatAgree)
{
    MPolyTuner tuner;
    struct Step
    {
        double estimate;
        double shown;
    };
    // The steps build on each other in one tuner. 0.15 is too far from 0.02 and the old value
    // stays; 0.16 agrees with 0.15 and is shown. Likewise -0.3 is held back until -0.35 confirms
    // it.
    for (Step step : {Step{0.02, 0.02}, Step{0.15, 0.02}, Step{0.16, 0.16}, Step{-0.3, 0.16}, Step{-0.35, -0.35}})
    {
        tuner.UpdateDeviation(3, step.estimate);
        EXPECT_EQ(tuner.deviationShown[3], step.shown) << step.estimate;
        // The estimate is remembered even when it is not shown. Otherwise 0.16 would be compared
        // with 0.02 again and a real change of pitch would never get through.
        EXPECT_EQ(tuner.lastDeviation[3], step.estimate);
    }
}

} // namespace MTunerTest
