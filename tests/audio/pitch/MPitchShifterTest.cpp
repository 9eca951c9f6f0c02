#include "pitch/MPitchShifter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
// A transformer at 48 kHz with N = 1024 (hop 256) holding one analysed
// frame set by hand: peak bins with their regions, magnitudes 10 - |j - m|
// around each peak, phases 0.1 j, true frequency (m + 0.3) bins.
struct Frame
{
    MFrequencyTransformer t;
    MFrequencyTransformer::Voice voice;
    std::vector<float> spectrum = std::vector<float>(1024, 0.0f);

    Frame(std::vector<int> const& peaks, std::vector<int> const& bounds)
    {
        t.Initialize(0.75, 48000, 1024);
        voice.Clear(1024);
        t.peakCount = int(peaks.size());
        for (size_t i = 0; i < peaks.size(); ++i)
        {
            t.peakBins[int(i)] = peaks[i];
            t.trueFrequencies[peaks[i]] = (peaks[i] + 0.3) * t.binWidth;
        }
        for (size_t i = 0; i < bounds.size(); ++i)
            t.peakBounds[int(i)] = bounds[i];
        for (int j = 0; j < 512; ++j)
        {
            int m = peaks[0];
            for (int p : peaks)
                if (std::abs(j - p) < std::abs(j - m))
                    m = p;
            t.magnitudes[j] = float(std::max(10 - std::abs(j - m), 1));
            t.phases[j] = float(0.1 * j);
            t.envelope[j] = 1.0f;
        }
        t.peakMagnitude = 10;
    }
    void Shift(double ratio, bool envelope = false, double keeping = 0)
    {
        if (envelope)
            t.SynthesizePitchShiftT(ratio, 1.0, keeping, 1.0, voice, spectrum.data(), MBoolValue<1>(), 0);
        else
            t.SynthesizePitchShiftT(ratio, 1.0, keeping, 1.0, voice, spectrum.data(), MBoolValue<0>(), 0);
    }
    // The phase a peak at m moved to k gets: the voice's previous phase of k
    // plus the advance of the shifted frequency over one hop.
    double PeakPhase(int m, double ratio, double previous) const
    {
        const double f = t.trueFrequencies[m] * ratio;
        return MPitchWrapPhase(previous + 2 * M_PI * f * 256 / 48000);
    }
};

std::vector<float> Shifted(double ratio, double frequency, int length, double keeping = 0)
{
    MPitchShifter shifter;
    shifter.frameSize = 2048;
    shifter.Actualise(48000.0);
    shifter.voice.Clear(2048);
    shifter.ratio = ratio;
    shifter.formantKeeping = keeping;
    std::vector<float> in(static_cast<size_t>(length)), out(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        in[size_t(i)] = float(0.5 * std::sin(2 * M_PI * frequency * i / 48000));
    for (int start = 0; start < length; start += 480)
        shifter.ProcessSamples(in.data() + start, out.data() + start, std::min(480, length - start));
    return out;
}

// |sum of x[n] w[n] e^(-i 2 pi f n / rate)| with a Hann window, normalised
// so that a sine of amplitude A gives A.
double Level(std::vector<float> const& x, int from, int count, double frequency)
{
    std::complex<double> sum;
    double weight = 0;
    for (int n = 0; n < count; ++n)
    {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * n / count);
        sum += double(x[size_t(from + n)]) * w * std::polar(1.0, -2 * M_PI * frequency * n / 48000);
        weight += w;
    }
    return 2 * std::abs(sum) / weight;
}
} // namespace

TEST(FrequencyTransformer, RatioTwoMovesTheRegionAndContinuesThePeakPhase)
{
    Frame frame({100}, {96, 104});
    frame.voice.phases[200] = 0.4;
    frame.Shift(2);
    for (int j = 0; j < 512; ++j)
    {
        const bool inRegion = j >= 196 && j <= 203;
        EXPECT_EQ(frame.t.outputMagnitudes[j], inRegion ? frame.t.magnitudes[j - 100] : 0.0f) << j;
    }
    const double P = frame.PeakPhase(100, 2, 0.4);
    EXPECT_NEAR(frame.voice.phases[200], P, 1e-9);
    // The bins around the peak keep their phase relation to it.
    EXPECT_NEAR(frame.voice.phases[197], 0.1f * 97 + (P - 0.1f * 100), 1e-6);
    EXPECT_NEAR(frame.spectrum[400], 10 * std::cos(P), 1e-5);
    EXPECT_NEAR(frame.spectrum[401], 10 * std::sin(P), 1e-5);
    EXPECT_EQ(frame.spectrum[0], 0.0f);
}

TEST(FrequencyTransformer, RatioHalfShrinksTheRegionAroundItsPeak)
{
    Frame frame({100}, {96, 104});
    frame.voice.phases[50] = -1.0;
    frame.Shift(0.5);
    EXPECT_TRUE(frame.voice.shiftingDown);
    for (int j = 0; j < 512; ++j)
    {
        const bool inRegion = j >= 48 && j <= 51;
        EXPECT_EQ(frame.t.outputMagnitudes[j], inRegion ? frame.t.magnitudes[j + 50] : 0.0f) << j;
    }
    EXPECT_NEAR(frame.voice.phases[50], frame.PeakPhase(100, 0.5, -1.0), 1e-9);
}

TEST(FrequencyTransformer, RatioOneKeepsEveryRegionAndAdvancesByTheAnalysedFrequency)
{
    Frame frame({40, 100, 300}, {1, 70, 200, 512});
    frame.voice.phases[100] = 0.25;
    frame.Shift(1);
    for (int j = 1; j < 512; ++j)
        ASSERT_EQ(frame.t.outputMagnitudes[j], frame.t.magnitudes[j]) << j;
    EXPECT_NEAR(frame.voice.phases[100], frame.PeakPhase(100, 1, 0.25), 1e-9);
}

TEST(FrequencyTransformer, ALoudFrameAfterSilenceStartsThePhasesFromZero)
{
    Frame frame({100}, {96, 104});
    frame.t.peakMagnitude = 0.5;
    frame.Shift(2);
    EXPECT_TRUE(frame.voice.silent);
    frame.voice.phases[200] = 2.0;
    frame.t.peakMagnitude = 10;
    frame.Shift(2);
    EXPECT_FALSE(frame.voice.silent);
    EXPECT_NEAR(frame.voice.phases[200], frame.PeakPhase(100, 2, 0.0), 1e-9);
}

TEST(FrequencyTransformer, PitchAwareModeKeepsOrDropsWhatLiesBelowThePitch)
{
    for (char drop : {0, 1})
    {
        // The peak at 400 would land beyond the spectrum and ends the loop.
        Frame frame({30, 100, 400}, {1, 60, 150, 512});
        frame.t.pitchDetection = 1;
        frame.t.dropBelowPitch = drop;
        frame.t.currentPitch = 300;
        frame.t.currentBin = 50;
        frame.voice.phases[30] = 0.5;
        frame.Shift(2);
        // The peak at 100 and above moves by the ratio.
        EXPECT_EQ(frame.t.outputMagnitudes[200], 10.0);
        EXPECT_EQ(frame.t.outputMagnitudes[400], 0.0);
        for (int j = 1; j < 60; ++j)
            ASSERT_EQ(frame.t.outputMagnitudes[j], drop ? 0.0 : double(frame.t.magnitudes[j])) << j;
        if (!drop)
        {
            EXPECT_NEAR(frame.voice.phases[30], MPitchWrapPhase(0.5 + M_PI / 2 * 30.3), 1e-9);
        }
    }
}

TEST(FrequencyTransformer, KeptFormantsTakeTheEnvelopeAtTheTarget)
{
    Frame frame({100}, {96, 104});
    for (int j = 150; j < 512; ++j)
        frame.t.envelope[j] = 3.0f;
    frame.Shift(2, true, 1.0);
    EXPECT_EQ(frame.t.outputMagnitudes[200], 30.0);
    // Moved formants (keeping 0) read the envelope at the source.
    Frame moved({100}, {96, 104});
    for (int j = 150; j < 512; ++j)
        moved.t.envelope[j] = 3.0f;
    moved.Shift(2, true, 0.0);
    EXPECT_EQ(moved.t.outputMagnitudes[200], 10.0);
}

TEST(PitchShifter, ShiftsASineByTheRatioAsASteadyTone)
{
    const double f = 30.3 * 48000 / 2048;
    for (double ratio : {2.0, 0.5, 1.0})
    {
        const auto out = Shifted(ratio, f, 48000);
        // From 2N on the output is the shifted tone; the original is gone.
        const double target = Level(out, 8192, 16384, ratio * f);
        EXPECT_NEAR(target, 0.5, 0.1) << ratio;
        if (ratio != 1.0)
        {
            EXPECT_LT(Level(out, 8192, 16384, f), 0.01 * target) << ratio;
        }
        // Phases that continue from frame to frame keep the level steady.
        for (int block = 8192; block + 2048 <= 48000; block += 2048)
            ASSERT_NEAR(Level(out, block, 2048, ratio * f), target, 0.15 * target) << ratio << " at " << block;
    }
}
