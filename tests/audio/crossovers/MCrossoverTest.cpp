#include "crossovers/MCrossoverLevel.h"
#include "crossovers/MCrossoverSpectral.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AudioTestSupport.h"

// The band rule beside a threshold: -6 dB each at it, full level 6/s dB
// away on one side and -12 dB on the other; farther away the far band
// falls by s dB per dB. A single band is always at 0 dB.
TEST(CrossoverLevel, GainsBesideEachThreshold)
{
    const double thresholds[] = {-40, -20};
    MCrossoverLevel rule;
    rule.Initialize(3, thresholds, -2); // the steepness counts by its size
    struct Case
    {
        double level;
        double gains[3];
    } cases[] = {
        // edges at -43/-37 and -23/-17
        {-20, {-46 - 6, -6, -6}}, {-17, {-52 - 12, -12, 0}}, {-23, {-40, 0, -12}},
        {-40, {-6, -6, -6 - 46}}, {-60, {0, -46, -46 - 86}}, {0, {-86 - 46, -46, 0}},
    };
    for (const Case& c : cases)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(c.gains[j], rule.GetGainDb(j, c.level), 1e-12) << c.level << " band " << j;
    EXPECT_NEAR(std::pow(10.0, -6.0 / 20), rule.GetGain(1, -20), 1e-15);

    MCrossoverLevel one;
    one.Initialize(1, nullptr, 1);
    EXPECT_EQ(1.0, one.GetGain(0, -80));
}

namespace
{
struct Split
{
    std::vector<std::vector<float>> bands; // [band x channels + channel]
};

// Runs the crossover over in (per channel) in blocks of the given size,
// taking every band of each block.
Split RunCrossover(MCrossoverSpectral& x, const std::vector<std::vector<float>>& in, int bandCount, int block)
{
    const int channels = int(in.size());
    const size_t length = in[0].size();
    Split split;
    split.bands.assign(size_t(bandCount * channels), std::vector<float>(length));
    for (size_t pos = 0; pos < length; pos += size_t(block))
    {
        const int n = int(std::min(size_t(block), length - pos));
        std::vector<const float*> ins;
        for (const auto& ch : in)
            ins.push_back(ch.data() + pos);
        for (int b = 0; b < bandCount; ++b)
        {
            std::vector<float*> outs;
            for (int c = 0; c < channels; ++c)
                outs.push_back(split.bands[size_t(b * channels + c)].data() + pos);
            x.Process(b, ins.data(), outs.data(), n);
        }
    }
    return split;
}

std::vector<float> Tone(size_t n, double cycles, double amplitude, size_t start = 0)
{
    std::vector<float> v(n);
    for (size_t i = start; i < n; ++i)
        v[i] = float(amplitude * std::sin(2 * M_PI * cycles * double(i)));
    return v;
}

// The energy of v over [from, to).
double Energy(const std::vector<float>& v, size_t from, size_t to)
{
    double e = 0;
    for (size_t i = from; i < to; ++i)
        e += double(v[i]) * v[i];
    return e;
}
} // namespace

// One band keeps every bin at gain 1: the plain resynthesis, the input
// delayed by the FFT size. The caller's stride is raised to the channel
// count in its own settings.
TEST(CrossoverSpectral, OneBandIsTheInputDelayedByTheFftSize)
{
    MCrossoverSpectral::Settings s;
    s.channelCount = 2;
    s.channelStride = 1;
    s.fftSize = 256;
    s.bandCount = 1;
    s.overlap = 0.75;
    s.smoothing = 3;
    s.toneSlope = 3;
    MCrossoverSpectral x;
    x.Initialize(s);
    EXPECT_EQ(2, s.channelStride);
    const std::vector<std::vector<float>> in = {AudioTest::Noise(3000, 3), AudioTest::Noise(3000, 4)};
    const Split split = RunCrossover(x, in, 1, 100);
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < 3000; ++i)
            ASSERT_NEAR(i < 256 ? 0.0f : in[size_t(c)][i - 256], split.bands[size_t(c)][i], 2e-5) << c << " " << i;
}

// Spectrum mode: a loud and a quiet tone on either side of the threshold
// go to the upper and the lower band, and the bands add back up to the
// delayed input within the rule's ripple near the thresholds.
TEST(CrossoverSpectral, BinsGoToBandsByLevelAndSumBack)
{
    MCrossoverSpectral::Settings s;
    s.channelCount = 1;
    s.fftSize = 512;
    s.bandCount = 2;
    s.sampleRate = 48000;
    s.thresholds.Add(-15);
    s.steepness = 4;
    MCrossoverSpectral x;
    x.Initialize(s);
    const size_t length = 8192;
    // Bin-centred tones: 0.5 amplitude at bin 40 (a level of about +9 dB:
    // a N/4 sqrt(1/N)) and 0.002 at bin 100 (about -39 dB).
    std::vector<float> loud = Tone(length, 40.0 / 512, 0.5), quiet = Tone(length, 100.0 / 512, 0.002);
    std::vector<float> mix(length);
    for (size_t i = 0; i < length; ++i)
        mix[i] = loud[i] + quiet[i];
    const Split split = RunCrossover(x, {mix}, 2, 333);
    // Band 0 holds the quiet tone alone, band 1 the loud tone alone.
    double err0 = 0, err1 = 0, errSum = 0;
    for (size_t i = 2048; i < length; ++i)
    {
        err0 += std::pow(split.bands[0][i] - quiet[i - 512], 2);
        err1 += std::pow(split.bands[1][i] - loud[i - 512], 2);
        errSum += std::pow(split.bands[0][i] + split.bands[1][i] - mix[i - 512], 2);
    }
    EXPECT_LT(err0, 1e-3 * Energy(quiet, 2048 - 512, length - 512));
    EXPECT_LT(err1, 1e-3 * Energy(loud, 2048 - 512, length - 512));
    EXPECT_LT(errSum, 1e-3 * Energy(mix, 2048 - 512, length - 512));
}

// Transient mode: a tone that has been steady for a while sits in band 0;
// its onset after silence moves it to the upper band until the envelope
// decays.
TEST(CrossoverSpectral, OnsetGoesToTheUpperBandThenDecays)
{
    MCrossoverSpectral::Settings s;
    s.mode = 1;
    s.channelCount = 1;
    s.fftSize = 256;
    s.bandCount = 2;
    s.sampleRate = 48000;
    s.overlap = 0.75;
    s.thresholds.Add(-20);
    s.steepness = 2;
    s.transientTime = 0.01;
    s.transientRelease = 0.05;
    MCrossoverSpectral x;
    x.Initialize(s);
    const size_t onset = 4800, length = 4800 * 6;
    const std::vector<float> tone = Tone(length, 1000.0 / 48000, 0.5, onset);
    const Split split = RunCrossover(x, {tone}, 2, 128);
    const size_t delay = 256;
    // Just after the onset the upper band carries most of the tone.
    const double upperEarly = Energy(split.bands[1], onset + delay, onset + delay + 480);
    const double lowerEarly = Energy(split.bands[0], onset + delay, onset + delay + 480);
    EXPECT_GT(upperEarly, 4 * lowerEarly);
    // Long after it, all of it is in band 0.
    const double upperLate = Energy(split.bands[1], length - 4800, length);
    const double lowerLate = Energy(split.bands[0], length - 4800, length);
    EXPECT_LT(upperLate, 1e-4 * lowerLate);
    EXPECT_NEAR(Energy(tone, length - 4800 - delay, length - delay), lowerLate, 1e-3 * lowerLate);

    // After a reset the same input splits the same way.
    x.ResetCrossover();
    const Split again = RunCrossover(x, {tone}, 2, 128);
    EXPECT_EQ(split.bands[1], again.bands[1]);
}
