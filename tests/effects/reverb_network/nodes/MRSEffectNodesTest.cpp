/*
 * Tests the saturation, noise, pitch, transient and frequency shift nodes of the reverb network.
 * Networks are built from short texts, and their output is compared with a formula, a plainly
 * written reference or the amplitudes of single frequencies. Where the output alone would not tell
 * enough, a test also reads the node's own fields, such as ratios, filter settings and phase
 * steps. Several tests run channel 1 of a two-channel network, so that state kept for channel 0
 * alone would be noticed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "EffectsTestEngines.h"
#include "NodeTestSupport.h"
#include "reverb_network/nodes/MRSFreqShift.h"
#include "reverb_network/nodes/MRSNoise.h"
#include "reverb_network/nodes/MRSPitch.h"
#include "reverb_network/nodes/MRSSaturation.h"
#include "reverb_network/nodes/MRSTransient.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSEffectNodesTestFile
{

namespace
{
using namespace NodeTest;

// The amplitude of one frequency in y[from, end), Hann-windowed.
double Amplitude(Signal const& y, double frequency, double rate, std::size_t from)
{
    // The Hann window keeps a strong tone from leaking into the measurement of a weak one nearby,
    // even where the span holds no whole number of periods. Dividing by the sum of the weights
    // undoes the window's loss of level, and the factor 2 is for a real sine. The span must not be
    // empty: from has to lie below y.size(), or the unsigned count wraps.
    std::complex<double> sum = 0;
    double weight = 0;
    std::size_t const count = y.size() - from;
    for (std::size_t i = 0; i < count; ++i)
    {
        double const w =
            0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(count));
        sum += w * static_cast<double>(y[from + i]) *
               std::polar(1.0, -2 * std::numbers::pi * frequency * static_cast<double>(from + i) / rate);
        weight += w;
    }
    return 2 * std::abs(sum) / weight;
}

TEST(EffectNodes, SaturationMixesAndLowersByOneAndAHalfDecibels)
{
    Signal const x = Sine(2000, 300, 48000, 0.9);
    for (bool inPlace : {false, true})
    {
        Rig dry("sat(0)", Generator(48000, 2));
        Signal const y = dry.Run(x, 100, inPlace, 1);
        // At amount 0 nothing but the output gain of -1.5 dB is left, a single float product, so
        // the comparison can be exact.
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(y[i], x[i] * 0.8413951396942139f) << i;
    }
    EXPECT_EQ(MRS::Saturation::OutputGain, static_cast<float>(std::pow(10.0, -1.5 / 20)));

    // Fully shaped: odd symmetric, compressed peaks; half way between.
    Rig full("sat(1)"), half("sat(0.5)");
    Signal const wet = full.Run(x, 128, false), mid = half.Run(x, 128, false);
    double peakWet = 0, peakMid = 0;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        peakWet = std::max(peakWet, static_cast<double>(std::fabs(wet[i])));
        peakMid = std::max(peakMid, static_cast<double>(std::fabs(mid[i])));
        double const dryOut = x[i] * 0.8413951396942139;
        // The mix is linear and the output gain applies to both sides, so an amount of 0.5 gives
        // the mean of the shaped and the dry output.
        ASSERT_NEAR(mid[i], 0.5 * (wet[i] + dryOut), 2e-6) << i;
    }
    // The dry peak would be 0.9 * 0.8414 = 0.757; shaping has to take at least one percent off it.
    EXPECT_LT(peakWet, 0.9 * 0.8413951396942139 * 0.99);

    struct Case
    {
        char const* text;
        int mode;
    };
    // The mode is held within 0 to 8: 12 becomes 8, -3 becomes 0 and 4 stays.
    for (Case const& test : {Case{"sat(0.5;12)", 8}, Case{"sat(0.5;-3)", 0}, Case{"sat(0.5;4)", 4}})
        EXPECT_EQ(Rig(test.text).As<MRS::Saturation>().mode, test.mode) << test.text;

    // A drawn amount, from channel 0's sequence, shared by every channel.
    Rig drawn("sat", Generator(48000, 2));
    Signal const a = drawn.Run(x, 200, false, 0), b = drawn.Run(x, 200, false, 1);
    // The channels run one after the other on the same node, so equal output needs the same amount
    // and a separate shaper state for each of them.
    EXPECT_EQ(a, b);
    EXPECT_EQ(drawn.As<MRS::Saturation>().shaperStates.GetCount(), 2);
}

TEST(EffectNodes, NoiseIsOneUniformSequenceAcrossChannels)
{
    Rig rig("noise", Generator(48000, 2));
    auto& node = rig.As<MRS::Noise>();
    // Taken before the run, so that the reference starts from the same state as the node.
    std::uint64_t state = node.seed;
    // Loud constant inputs of either sign: the expected values below depend on the seed alone, so
    // the input must not reach the output.
    std::vector<Signal> const y = rig.RunAll({Signal(50000, 3.0f), Signal(50000, -3.0f)}, 1000, false);
    // The reference generator: the 48-bit congruential step, bits 47..16.
    for (int block = 0; block < 50; ++block)
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 1000; ++i)
            {
                // The loops follow the order of the draws: within a block of 1000, channel 0 takes
                // its samples first, then channel 1, and the next block goes on from there.
                state = (state * 0x5DEECE66Dull + 11) & ((1ull << 48) - 1);
                std::uint32_t x = static_cast<std::uint32_t>(state >> 16);
                if (x == 0xFFFFFFFFu)
                    x = 0;
                // The factor is 1 / (2^32 - 1), so the largest draw would give 1 and is replaced
                // by 0 above. Draws just below it can still round to 1 as a float; the minimum
                // holds them at the largest float under 1.
                float const v = static_cast<float>(x * 2.3283064370807974e-10);
                ASSERT_EQ(y[ch][block * 1000 + i], std::min(v, 0.99999994f));
            }
    double sum = 0;
    for (Signal const& s : y)
        for (float v : s)
        {
            ASSERT_GE(v, 0.0f);
            ASSERT_LT(v, 1.0f);
            sum += v;
        }
    // The mean of 100000 uniform values has a standard error of about 0.0009, so 0.005 is a wide
    // margin.
    EXPECT_NEAR(sum / 100000, 0.5, 0.005);
}

TEST(EffectNodes, PitchSizesFollowTheRate)
{
    struct Case
    {
        long long parameter;
        int size;
    };
    // Sizes go up to the next power of two, within 64 to 16384: 1000 gives 1024 and 1025 gives
    // 2048. The last value does not fit 32 bits, so the parameter has to stay a long long until it
    // is limited.
    for (Case const& test : {Case{1000, 1024}, Case{2, 64}, Case{10, 64}, Case{100000, 16384}, Case{-5, 64},
                             Case{1024, 1024}, Case{1025, 2048}, Case{99999999999, 16384}})
        EXPECT_EQ(MRS::Pitch::SizeOf(test.parameter), test.size) << test.parameter;
    struct RateCase
    {
        int size;
        double rate;
        int n;
    };
    // The size counts at 48 kHz and goes to the nearest power of two after scaling: 1024 at 32 kHz
    // is 682.7, closer to 512 than to 1024.
    for (RateCase const& test : {RateCase{1024, 48000, 1024}, RateCase{1024, 44100, 1024}, RateCase{1024, 96000, 2048},
                                 RateCase{1024, 32000, 512}, RateCase{64, 22050, 32}})
        EXPECT_EQ(MRS::Pitch::SizeAt(test.size, test.rate), test.n) << test.size << " " << test.rate;

    Rig rig("pitch(1000)", Generator(96000, 2));
    ASSERT_EQ(rig.As<MRS::Pitch>().shifters.GetCount(), 2);
    // Both steps in a row: 1000 becomes 1024, which doubles at 96 kHz.
    EXPECT_EQ(rig.As<MRS::Pitch>().shifters[1]->frameSize, 2048);
    EXPECT_EQ(rig.Root().GetDelay(0), 0);
}

TEST(EffectNodes, PitchShiftsUpAnOctave)
{
    MRS::GeneratorSettings g = Generator(48000, 2);
    g.pitchShift = -7; // ignored: the text gives the shift
    // The plain peak shift keeps the level; keeping the envelope of a lone
    // sine lowers it, but the tone moves all the same.
    for (char const* text : {"pitch(1024;12;0;0)", "pitch(1024;12)"})
        for (bool inPlace : {false, true})
        {
            Rig rig(text, g);
            auto& node = rig.As<MRS::Pitch>();
            // Twelve semitones are a ratio of 2^(12 / 12) = 2; the generator's -7 would have given
            // 0.667.
            EXPECT_NEAR(node.shifters[1]->ratio, 2.0, 1e-12);
            Signal const y = rig.Run(Sine(24000, 500, 48000), 256, inPlace, 1);
            double const up = Amplitude(y, 1000, 48000, 8000), left = Amplitude(y, 500, 48000, 8000);
            if (text[13] == '0')
            {
                EXPECT_GT(up, 0.3) << inPlace;
            }
            // The bound is relative to the octave, so it holds whatever level the envelope setting
            // leaves.
            EXPECT_LT(left, 0.1 * up) << text << inPlace;
        }
    // "c" takes the generator's pitch; the envelope settings as given.
    Rig generator("pitch(1024;c;0;0)", g);
    auto& node = generator.As<MRS::Pitch>();
    EXPECT_NEAR(node.shifters[0]->ratio, std::pow(2.0, -7.0 / 12), 1e-12);
    EXPECT_EQ(node.shifters[0]->formantFactor, 1.0);
    EXPECT_EQ(node.shifters[0]->formantKeeping, 0.0);
    // A drawn envelope shift lies within an octave either way.
    Rig drawn("pitch", g);
    double const factor = drawn.As<MRS::Pitch>().shifters[0]->formantFactor;
    EXPECT_GT(factor, 0.5);
    EXPECT_LT(factor, 2.0);
    // After Reset the shifter waits for Initialize and passes through.
    drawn.Root().Reset();
    Signal const x = Noise(300, 2);
    // Reinitialize is left out on purpose here; the input has to come back to the bit.
    EXPECT_EQ(drawn.Run(x, 300, false), x);
}

// The detector written out plainly (EffectsTestEngines.h).
using PlainDetector = EffectsTest::PlainTransientDetector;

TEST(EffectNodes, TransientGainFollowsThePlainDetector)
{
    EXPECT_NEAR(MRS::Transient::MaximumOf(0.05), 0.0039, 0.00005);
    EXPECT_NEAR(MRS::Transient::MaximumOf(0.01), 0.0076, 0.00005);
    EXPECT_NEAR(MRS::Transient::MaximumOf(0.1), 0.0017, 0.00005);

    // Silence, then bursts: the gain at the strongest rise is 10^(amount/20).
    Signal x(12000, 0.0f);
    // The silence of 3000 samples is longer than the 50 ms window (2400 samples), so the first
    // burst rises from empty windows.
    for (std::size_t i = 3000; i < x.size(); ++i)
        x[i] = static_cast<float>((i < 7000 ? 0.5 : 0.9) * std::sin(i * 0.05));
    struct Case
    {
        char const* text;
        double amount, release, window;
    };
    // The first parameter counts in units of 20 dB: 0.5 is 10 dB, and the default matches -0.3, or
    // -6 dB. A window of 0.0001 s is raised to 0.001 s.
    for (Case const& test : {Case{"transient(0.5)", 10, 0, 0.05}, Case{"transient(-1;0.02;0.01)", -20, 0.02, 0.01},
                             Case{"transient", -6, 0, 0.05}, Case{"transient(-0.3;0;0.0001)", -6, 0, 0.001}})
    {
        Rig rig(test.text, Generator(48000));
        Signal const y = rig.Run(x, 100, false);
        PlainDetector plain(test.window, 48000, test.release);
        double const c = std::log(plain.maximum + 1);
        double extreme = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            double const t = plain.Step(static_cast<double>(x[i]) * x[i]);
            // The constant is ln(10) / 20. With t at the detector's maximum the power becomes
            // 10^(amount / 20); with t = 0 the gain is 1.
            double const gain = std::pow(t + 1, test.amount * 0.11512925464970228 / c);
            ASSERT_NEAR(y[i], x[i] * gain, 2e-4 * std::fabs(x[i]) + 1e-7) << test.text << " " << i;
            // Distance from unity is taken in the logarithm, so that boosts and cuts count alike;
            // 0 means no gain has been kept yet.
            if (std::fabs(std::log(gain)) > std::fabs(std::log(extreme > 0 ? extreme : 1)))
                extreme = gain;
        }
        if (test.window == 0.05)
        {
            EXPECT_NEAR(20 * std::log10(extreme), test.amount, 0.01) << test.text;
        }
    }
}

TEST(EffectNodes, TransientLinksChannelsToChannelZero)
{
    Signal const a = Noise(5000, 1), quiet(5000, 0.25f);
    std::vector<Signal> const x = {a, quiet};
    Rig linked("transient(1)", Generator(48000, 2));
    std::vector<Signal> const y = linked.RunAll(x, 500, false);
    Rig single("transient(1)", Generator(48000, 1));
    Signal const y0 = single.Run(a, 500, false);
    EXPECT_EQ(y[0], y0);
    // Channel 1 is multiplied by channel 0's gains.
    for (std::size_t i = 0; i < a.size(); ++i)
        ASSERT_NEAR(y[1][i], 0.25f * (a[i] != 0 ? y0[i] / a[i] : 1.0f), 1e-4) << i;

    // The fourth parameter, 0, unlinks the channels: channel 1 now follows its own level, while
    // channel 0 stays as it was.
    Rig apart("transient(1;0;0.05;0)", Generator(48000, 2));
    std::vector<Signal> const z = apart.RunAll(x, 500, true);
    EXPECT_EQ(z[0], y0);
    // A constant gets a gain of 1 once the windows have filled.
    for (std::size_t i = 4900; i < a.size(); ++i)
        ASSERT_NEAR(z[1][i], 0.25f, 1e-6) << i;
}
} // namespace

namespace
{
using namespace NodeTest;

// The frequency of the strongest of a few candidates.
double Strength(Signal const& y, double frequency)
{
    // Returns the amplitude at one frequency, at a fixed 48 kHz and past the first quarter second,
    // so the signal must be longer than 12000 samples.
    return Amplitude(y, frequency, 48000, 12000);
}

TEST(EffectNodes, FrequencyShiftMovesEveryFrequency)
{
    struct Case
    {
        char const* text;
        double from, to;
        bool bandLimited;
    };
    // The second parameter is the shift in Hz, and the first does not limit it: -250 holds beside
    // 100. Where it is empty, 1000 and 0.5 make a shift of 500. The small shift of 15 Hz runs
    // without a band limit.
    for (Case const& test :
         {Case{"freqshift(1000;;0.5)", 1000, 1500, true}, Case{"freqshift(1000;-300)", 1000, 700, true},
          Case{"freqshift(1000;15)", 1000, 1015, false}, Case{"freqshift(100;-250)", 5000, 4750, true},
          Case{"freqshift(1000;1000;2)", 3000, 5000, true}})
        for (bool inPlace : {false, true})
        {
            Rig rig(test.text, Generator(48000, 2));
            ASSERT_TRUE(rig.ok);
            auto& node = rig.As<MRS::FreqShift>();
            EXPECT_EQ(node.antiAliasActive[1] != 0, test.bandLimited) << test.text;
            Signal const y = rig.Run(Sine(48000, test.from, 48000), 333, inPlace, 1);
            // The mirror is the other sideband: for 1000 to 1500 it lies at 500. Plain
            // multiplication by a sine would leave both, a true shift only one.
            double const moved = Strength(y, test.to), left = Strength(y, test.from),
                         mirror = Strength(y, 2 * test.from - test.to);
            EXPECT_NEAR(moved, 0.5, 0.02) << test.text;
            EXPECT_LT(left, 0.01) << test.text;
            EXPECT_LT(mirror, 0.01) << test.text;
            EXPECT_GE(node.phases[1], 0) << test.text;
            EXPECT_LT(node.phases[1], 6.283185307179586) << test.text;
        }
    // The band limits: a low-pass below Nyquist less the shift, a high-pass
    // at the downward shift.
    Rig up("freqshift(1000;;0.5)"), down("freqshift(1000;-300)");
    EXPECT_EQ(up.As<MRS::FreqShift>().antiAliasFilters[0].type, MFilterType::LowPass);
    // 24000 - 500 = 23500: anything higher would pass Nyquist once shifted. Downwards, content
    // below 300 Hz would cross zero and fold back, hence the high-pass at 300.
    EXPECT_DOUBLE_EQ(up.As<MRS::FreqShift>().antiAliasFilters[0].frequency, 23500);
    EXPECT_EQ(down.As<MRS::FreqShift>().antiAliasFilters[0].type, MFilterType::HighPass);
    EXPECT_DOUBLE_EQ(down.As<MRS::FreqShift>().antiAliasFilters[0].frequency, 300);

    // Drawn shifts stay within the range; after Reset the oscillator stands.
    MRS::GeneratorSettings g = Generator(48000, 8);
    g.channelSeedsUnrelated = true;
    Rig drawn("freqshift", g);
    for (int ch = 0; ch < 8; ++ch)
    {
        double step = drawn.As<MRS::FreqShift>().phaseSteps[ch];
        // Steps are kept within one turn, so a downward shift appears as a step above pi: -300 Hz
        // is stored as 6.2439, and taking off 2 pi gives the sign back.
        double const hz = (step > 3.14159 ? step - 6.283185307179586 : step) * 48000 / 6.283185307179586;
        EXPECT_LE(std::fabs(hz), 1000.0 + 1e-9);
    }
    drawn.Root().Reset();
    EXPECT_EQ(drawn.As<MRS::FreqShift>().phaseSteps[3], 0.0);
}
} // namespace

} // namespace MRSEffectNodesTestFile
