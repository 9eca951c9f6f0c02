#include "VastcaveTestSupport.h"

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "kernels/MFilterRunners.h"
#include "reverb/MVastcaveRound.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MVastcaveStagesTestFile
{

namespace
{

constexpr float SqrtHalf = 0.70710677f;

// Distinct signals per channel: channel c, sample i.
float Signal(int c, int i)
{
    return static_cast<float>(std::sin(0.1 * (i + 1) * (c + 1)) + 0.25 * c);
}

Channels Filled(int channels, int samples, float scale = 1.0f)
{
    Channels out(channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            out[c][i] = scale * Signal(c, i);
    return out;
}

int PeakIndex(std::vector<float> const& samples)
{
    int best = 0;
    for (int i = 1; i < static_cast<int>(samples.size()); ++i)
        if (std::fabs(samples[i]) > std::fabs(samples[best]))
            best = i;
    return best;
}

} // namespace

// The cross-feed: "Input" weighs the previous output against the dry
// signal, "Cross" exchanges the channels of each pair.
TEST(VastcaveStages, CrossFeedWeights)
{
    struct
    {
        int channels;
        bool withInput;
        double input;
        double cross;
        bool writes;
        // destination c = previous[c] * p + dry[c] * d + dry[partner] * x
        float p, d, x;
    } const cases[] = {
        {2, true, 1.0, 0.0, true, SqrtHalf, SqrtHalf, 0.0f},
        {2, true, 0.0, 2.0, true, 0.0f, 0.0f, 1.0f},
        {2, false, 0.0, 1.0, true, 0.0f, 0.5f, 0.5f},
        {1, true, 0.0, 1.0, false, 0, 0, 0},
        {2, true, 0.0, 0.0, false, 0, 0, 0},
        {2, false, 1.0, 0.0, false, 0, 0, 0},
        {2, true, 2.0, 0.0, true, 1.0f, 0.0f, 0.0f},
        {3, true, 1.0, 2.0, true, SqrtHalf, 0.0f, SqrtHalf},
        {3, false, 0.0, 1.5, true, 0.0f, 1.0f / 3.0f, 2.0f / 3.0f},
    };
    for (auto const& c : cases)
    {
        VastcaveModule module(48000, c.channels);
        MVastcavePlugin& plugin = module.plugin;
        MVastcaveLateGenerator& generator = plugin.late[0];
        SetValue(generator.input, c.input);
        SetValue(generator.cross, c.cross);
        Channels dry = Filled(c.channels, 64);
        Channels previous = Filled(c.channels, 64, -0.5f);
        Channels destination(c.channels, 64);
        bool const wrote = plugin.PerformCross(c.withInput ? &generator.input : nullptr, generator.cross, dry.Get(),
                                               previous.Get(), destination.Get(), 64);
        ASSERT_EQ(wrote, c.writes) << c.channels << " " << c.input << " " << c.cross;
        if (!wrote)
            continue;
        if (!c.withInput)
        {
            // No previous signal is silence, to the bit what a cleared one
            // gives, the sign of a zero included.
            Channels signedZeros = Filled(c.channels, 64);
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < 64; i += 2)
                    signedZeros[ch][i] = i % 4 == 0 ? -0.0f : 0.0f;
            Channels cleared(c.channels, 64), fromCleared(c.channels, 64), fromNone(c.channels, 64);
            ASSERT_TRUE(
                plugin.PerformCross(nullptr, generator.cross, signedZeros.Get(), cleared.Get(), fromCleared.Get(), 64));
            ASSERT_TRUE(plugin.PerformCross(nullptr, generator.cross, signedZeros.Get(), nullptr, fromNone.Get(), 64));
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(fromNone[ch][i]),
                              std::bit_cast<std::uint32_t>(fromCleared[ch][i]))
                        << c.channels << " " << ch << " " << i;
        }
        for (int ch = 0; ch < c.channels; ++ch)
        {
            bool const paired = (ch ^ 1) < c.channels;
            int const partner = paired ? (ch ^ 1) : ch;
            // A channel without a partner only mixes by "Input".
            float const x = paired ? c.x : 0.0f;
            float const d = paired ? c.d : (c.d + c.x);
            for (int i = 0; i < 64; ++i)
            {
                float const expected = previous[ch][i] * c.p + dry[ch][i] * d + dry[partner][i] * x;
                ASSERT_NEAR(destination[ch][i], expected, 1e-6f) << ch << " " << i;
            }
        }
    }
}

// Depth 1 at 48 kHz: D = 240, the delay swings between 3 and 483 samples on
// a 512-sample line.
TEST(VastcaveStages, VibratoDelayFollowsTheSine)
{
    struct
    {
        double phase;
        int delay;
    } const cases[] = {{4.71238898038469, 483}, {1.5707963267948966, 3}, {0.0, 243}};
    for (auto const& c : cases)
    {
        VastcaveModule module(48000, 2);
        MVastcavePlugin& plugin = module.plugin;
        MVastcaveEarlyGenerator& generator = plugin.early[0];
        ASSERT_EQ(generator.vibratoLines[0].GetDelayLength(), 512);
        SetValue(generator.modulationDepth, 1.0);
        SetValue(generator.modulationRate, 0.01);
        generator.lfoPhase = c.phase;
        Channels signal(2, 600);
        signal[0][0] = 1.0f;
        signal[1][0] = -1.0f;
        std::vector<double> modulation(600);
        ASSERT_TRUE(plugin.PerformVibrato(generator, generator.modulationDepth, generator.modulationRate, signal.Get(),
                                          signal.Get(), modulation.data(), 600));
        EXPECT_EQ(PeakIndex(signal[0]), c.delay) << c.phase;
        // Away from the ends of the swing the slow LFO has moved the read
        // point by a fraction of a sample by then.
        EXPECT_NEAR(signal[0][c.delay], 1.0f, 0.02f) << c.phase;
        EXPECT_NEAR(signal[1][c.delay], -1.0f, 0.02f) << c.phase;
    }
}

// The phase a block leaves is the remainder of a turn of where it got to,
// to the bit: within the turn, at zero, just below the turn's end, at it
// and past it, and below zero (a phase set from outside). Each case starts
// where the block's advance reaches its value (the ends of the turn exactly).
TEST(VastcaveStages, VibratoPhaseKeepsTheRemainderOfATurn)
{
    constexpr double TwoPi = 6.2831853071795862;
    struct
    {
        double reached;
        double rate;
        int count;
    } const cases[] = {
        {0.3, 0.2, 480},         {0.0, 0.2, 32},   {TwoPi - 1e-9, 10.0, 32}, {TwoPi, 0.2, 32}, {TwoPi, 10.0, 1},
        {TwoPi + 1e-9, 0.2, 32}, {7.0, 10.0, 480}, {13.0, 0.2, 32},          {-0.5, 0.2, 32},  {-1e-3, 10.0, 1},
    };
    for (auto const& c : cases)
    {
        VastcaveModule module(48000, 2);
        MVastcavePlugin& plugin = module.plugin;
        MVastcaveLateGenerator& generator = plugin.late[2];
        SetValue(generator.modulationDepth, 0.5);
        SetValue(generator.modulationRate, c.rate);
        double const advance = c.count * (generator.modulationRate.GetProcessingValue() * TwoPi / 48000.0);
        double phase = c.reached - advance;
        for (int step = 0; step < 8 && phase + advance != c.reached; ++step)
            phase = std::nextafter(phase, phase + advance < c.reached ? 1e300 : -1e300);
        // The ends of the turn are reached exactly; the others nearly.
        if (c.reached == 0.0 || c.reached == TwoPi)
        {
            ASSERT_EQ(phase + advance, c.reached);
        }
        generator.lfoPhase = phase;
        Channels signal = Filled(2, c.count);
        std::vector<double> modulation(static_cast<std::size_t>(c.count));
        plugin.PerformVibrato(generator, generator.modulationDepth, generator.modulationRate, signal.Get(),
                              signal.Get(), modulation.data(), c.count);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(generator.lfoPhase),
                  std::bit_cast<std::uint64_t>(std::fmod(phase + advance, TwoPi)))
            << c.reached << " " << c.rate << " " << c.count;
    }
}

TEST(VastcaveStages, VibratoPhaseAdvancesWithTheRate)
{
    VastcaveModule module(48000, 2);
    MVastcavePlugin& plugin = module.plugin;
    MVastcaveLateGenerator& generator = plugin.late[2];
    SetValue(generator.modulationDepth, 0.5);
    SetValue(generator.modulationRate, 0.2);
    generator.lfoPhase = 0.25;
    Channels signal = Filled(2, 480);
    std::vector<double> modulation(480);
    plugin.PerformVibrato(generator, generator.modulationDepth, generator.modulationRate, signal.Get(), signal.Get(),
                          modulation.data(), 480);
    EXPECT_NEAR(generator.lfoPhase - 0.25, 0.012566, 1e-6);
    EXPECT_NEAR(modulation[1] - modulation[0], 120.0 * (std::sin(0.25 + 2.618e-5) - std::sin(0.25)), 1e-6);

    // No depth: nothing written, the phase stays, the modulation is cleared.
    SetValue(generator.modulationDepth, 0.0);
    double const phase = generator.lfoPhase;
    EXPECT_FALSE(plugin.PerformVibrato(generator, generator.modulationDepth, generator.modulationRate, signal.Get(),
                                       signal.Get(), modulation.data(), 480));
    EXPECT_EQ(generator.lfoPhase, phase);
    EXPECT_EQ(modulation[17], 0.0);
}

// The predelay rounds to whole samples at the processing rate; polarity last.
TEST(VastcaveStages, PostprocessingPredelayAndPolarity)
{
    struct
    {
        double seconds;
        bool invert;
        int expectedIndex;
        float sign;
    } const cases[] = {{0.0200001, false, 882, 1.0f},
                       {0.00001, false, 0, 1.0f},
                       {0.001, true, 44, -1.0f},
                       {1.2 / 44100, false, 1, 1.0f},
                       {0.0, false, 0, 1.0f}};
    for (auto const& c : cases)
    {
        VastcaveModule module(44100, 2);
        MVastcavePlugin& plugin = module.plugin;
        MVastcaveEarlyGenerator& generator = plugin.early[1];
        SetValue(generator.predelay, c.seconds);
        SetSwitch(generator.invert, c.invert);
        // The set-up reserves the predelay's storage.
        module.Setup(44100, 2);
        Channels signal(2, 1024);
        signal[0][0] = 1.0f;
        signal[1][0] = 0.5f;
        plugin.PerformPostprocessing(generator.panorama, generator.widening, generator.predelay, generator.invert,
                                     generator.predelayLines, signal.Get(), 1024);
        EXPECT_EQ(PeakIndex(signal[0]), c.expectedIndex) << c.seconds;
        EXPECT_EQ(signal[0][c.expectedIndex], c.sign) << c.seconds;
        EXPECT_EQ(signal[1][c.expectedIndex], 0.5f * c.sign) << c.seconds;
    }
}

// A predelay beyond what its line holds plays at what the line holds (here
// nothing: no delay) until the grower's storage arrives, then jumps to it
// from silence; offline the block waits for the storage.
TEST(VastcaveStages, APredelayBeyondItsStorageGrowsOffTheAudioThread)
{
    for (bool const offline : {false, true})
    {
        VastcaveModule module(48000, 2);
        MVastcavePlugin& plugin = module.plugin;
        plugin.processingFlags = offline ? 1 : 0;
        module.Setup(48000, 2);
        MVastcaveLateGenerator& generator = plugin.late[2];
        ASSERT_EQ(generator.predelayLines[0].GetHoldableLength(), 0);
        SetValue(generator.predelay, 0.01);
        Channels signal(2, 1024);
        signal[0][0] = 1.0f;
        signal[1][0] = 0.5f;
        plugin.PerformPostprocessing(generator.panorama, generator.widening, generator.predelay, generator.invert,
                                     generator.predelayLines, signal.Get(), 1024);
        EXPECT_EQ(PeakIndex(signal[0]), offline ? 480 : 0) << offline;
        if (offline)
            continue;
        plugin.GetPredelayGrower().WaitForWorker();
        Channels next(2, 1024);
        next[0][0] = 1.0f;
        next[1][0] = 0.5f;
        plugin.PerformPostprocessing(generator.panorama, generator.widening, generator.predelay, generator.invert,
                                     generator.predelayLines, next.Get(), 1024);
        EXPECT_EQ(PeakIndex(next[0]), 480);
        EXPECT_EQ(next[1][480], 0.5f);
        EXPECT_TRUE(generator.predelayLines[1].CanHold(480));
    }
}

TEST(VastcaveStages, PanoramaAndWideningOnTheFirstPairOnly)
{
    VastcaveModule module(48000, 3);
    MVastcavePlugin& plugin = module.plugin;
    MVastcaveLateGenerator& generator = plugin.late[0];
    SetValue(generator.panorama, 0.5);
    SetValue(generator.widening, -1.0);
    Channels signal = Filled(3, 32);
    Channels before = signal;
    plugin.PerformPostprocessing(generator.panorama, generator.widening, generator.predelay, generator.invert,
                                 generator.predelayLines, signal.Get(), 32);
    for (int i = 0; i < 32; ++i)
    {
        // Pan 0.5: left keeps half, right gains the other half; then mono.
        float const left = before[0][i] * 0.5f;
        float const right = before[1][i] + before[0][i] * 0.5f;
        float const mid = (left + right) * 0.5f;
        EXPECT_NEAR(signal[0][i], signal[1][i], 1e-6f);
        EXPECT_NEAR(signal[0][i] / mid,
                    signal[0][0] / ((before[0][0] * 0.5f + before[1][0] + before[0][0] * 0.5f) * 0.5f), 1e-4f);
        EXPECT_EQ(signal[2][i], before[2][i]);
    }
}

// The filters run at 10^value Hz, capped at 0.499 x fs, and ramp a changed
// value in pieces of 32 samples whose coefficients step by 32/N of the
// change.
TEST(VastcaveStages, BaseFilterCapsAndRampsInPiecesOf32)
{
    struct
    {
        double rate;
        double from;
        double to;
        int samples;
        MFilterType::Enum type;
    } const cases[] = {{32000, 4.30103, 4.30103, 100, MFilterType::LowPass},
                       {48000, 3.0, 3.5, 100, MFilterType::HighPass},
                       {48000, 2.5, 2.0, 64, MFilterType::LowPass}};
    for (auto const& c : cases)
    {
        VastcaveModule module(c.rate, 1);
        MVastcavePlugin& plugin = module.plugin;
        MVastcaveLateGenerator& generator = plugin.late[0];
        SetValue(generator.lowPassFrequency, c.from);
        MoveValue(generator.lowPassFrequency, c.to);
        Channels signal = Filled(1, c.samples);
        Channels reference = signal;
        plugin.PerformBaseFilter(generator.lowPassFrequency, generator.lowPassQ, c.type, signal.Get(), c.samples,
                                 generator.lowPassStates);

        MFilterState state;
        double const step = (c.to - c.from) * 32 / c.samples;
        int pieces = 0;
        for (int done = 0; done < c.samples; done += 32, ++pieces)
        {
            int const n = std::min(32, c.samples - done);
            double const v = c.from == c.to ? c.to : c.from + pieces * step;
            double const hz = std::min(std::pow(10.0, v), 0.499 * c.rate);
            MFilter filter;
            filter.Initialize(c.type, 0.0, hz, c.rate, 0.70710678118654757);
            MFilterProcessSamplesFloatPtr(filter, state, reference[0].data() + done, reference[0].data() + done, n);
        }
        EXPECT_EQ(pieces, (c.samples + 31) / 32);
        for (int i = 0; i < c.samples; ++i)
            ASSERT_NEAR(signal[0][i], reference[0][i], 1e-6f) << c.rate << " " << i;
        EXPECT_EQ(generator.lowPassFrequency.GetPreviousValue(), generator.lowPassFrequency.GetProcessingValue());
    }
    EXPECT_NEAR(0.499 * 32000, 15968.0, 1e-9);
}

// The delays' rounding gives what std::llround gives: at the halves and
// the values a step either side of them, at the largest magnitudes the
// in-line way takes and beyond, and in every rounding mode a host may set.
TEST(VastcaveStages, DelayRoundingIsTheLibrarysRounding)
{
    double const below = std::nextafter(0.5, 0.0);
    double const above = std::nextafter(0.5, 1.0);
    double const limit = 0x1p52;
    std::vector<double> values = {0.0,
                                  -0.0,
                                  below,
                                  0.5,
                                  above,
                                  1.5,
                                  2.5,
                                  std::nextafter(2.5, 0.0),
                                  std::nextafter(2.5, 3.0),
                                  limit - 0.5,
                                  std::nextafter(limit, 0.0),
                                  limit,
                                  limit + 1.0,
                                  0x1p62,
                                  0.0123456 * 48000.0,
                                  0.25 * 44100.0,
                                  1e-300};
    // Every quarter up to 64 and the values a step either side of each.
    for (int i = 0; i <= 256; ++i)
    {
        double const x = 0.25 * i;
        values.push_back(x);
        values.push_back(std::nextafter(x, 0.0));
        values.push_back(std::nextafter(x, 1e9));
    }
    std::size_t const count = values.size();
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(-values[i]);
    int const modes[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
    int const saved = std::fegetround();
    for (int mode : modes)
    {
        ASSERT_EQ(std::fesetround(mode), 0);
        for (double x : values)
        {
            long long const expected = std::llround(x);
            long long const got = MVastcaveRound(x);
            std::fesetround(saved);
            ASSERT_EQ(got, expected) << "x " << x << " mode " << mode;
            std::fesetround(mode);
        }
    }
    std::fesetround(saved);
}

} // namespace MVastcaveStagesTestFile
