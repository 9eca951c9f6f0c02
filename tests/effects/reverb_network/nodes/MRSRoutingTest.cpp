/*
 * Checks how routing nodes combine, weight, bypass and scale signals. Parallel and serial-tap
 * texts are compared with Taps, a plain sum of delayed and weighted copies of the input. The other
 * tests look into the nodes and the channel's settings to see where weights, gains and the bypass
 * decision came from, including how many shared coefficients were counted and how many were taken.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NodeTestSupport.h"
#include "reverb_network/nodes/MRSBypass.h"
#include "reverb_network/nodes/MRSLevel.h"
#include "reverb_network/nodes/MRSParallel.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSRoutingTestFile
{

namespace
{
using namespace NodeTest;

// Sample-wise: out = sum_k weight_k x[i - delay_k].
Signal Taps(Signal const& x, std::vector<std::pair<int, double>> const& taps)
{
    // Samples before a tap's delay add nothing, as if the input were preceded by silence. The sum
    // is kept in double and rounded to float once per sample.
    Signal y(x.size(), 0.0f);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        double sum = 0;
        for (auto [delay, weight] : taps)
            if (static_cast<int>(i) >= delay)
                sum += weight * x[i - delay];
        y[i] = static_cast<float>(sum);
    }
    return y;
}

TEST(RoutingNodes, SumsAndTapsAreNormalisedByTheirPower)
{
    struct Case
    {
        char const* text;
        std::vector<std::pair<int, double>> taps;
        int delay;
    };
    double const r3 = std::sqrt(3.0);
    // Sums are divided by the root of the summed squared weights: weights 2 and 0.5 give 2.5 /
    // sqrt(4.25), about 1.213. A delay of 0.2083333 ms is 10 samples at 48000, so three in series
    // tap at 10, 20 and 30. Levels are in dB, with 200 held to 100 dB (a factor of 1e5), while lc
    // takes a plain factor, with 2 held to 1.
    Case const cases[] = {
        {"p[s;s;s]", {{0, 3 / r3}}, 0},
        {"pw(2;0.5)[s;s]", {{0, 2.5 / std::sqrt(4.25)}}, 0},
        {"st[d(0.2083333);d(0.2083333);d(0.2083333)]", {{10, 1 / r3}, {20, 1 / r3}, {30, 1 / r3}}, 30},
        {"p[d(0.2083333);d(0.2083333);d(0.2083333)]", {{10, 3 / r3}}, 10},
        {"stw(1;-2)[d(0.2083333);d(0.2083333)]", {{10, 1 / std::sqrt(5.0)}, {20, -2 / std::sqrt(5.0)}}, 20},
        {"b(1)[l(-6)]", {{0, 1}}, 0},
        {"b(0)[l(-6)]", {{0, std::exp(-6 * 0.11512925464970228)}}, 0},
        {"l(-6)", {{0, 0.501187}}, 0},
        {"l(0)", {{0, 1}}, 0},
        {"l(200)", {{0, 1e5}}, 0},
        {"lc(2)", {{0, 1}}, 0},
        {"lc(-0.5)", {{0, -0.5}}, 0},
    };
    Signal const input = Noise(400, 7);
    for (Case const& test : cases)
    {
        Rig rig(test.text);
        Signal const y = rig.Run(input, 128, true);
        Signal const expected = Taps(input, test.taps);
        // The tolerance is absolute up to 1 and relative above it, since a gain of 1e5 enlarges
        // the float rounding with the signal.
        for (std::size_t i = 0; i < y.size(); ++i)
            ASSERT_NEAR(y[i], expected[i], 2e-6 * std::max(1.0f, std::fabs(expected[i]))) << test.text << " at " << i;
        // The reported delay is that of the longest path: 30 for three delays in series, 10 for
        // the same three side by side.
        EXPECT_EQ(rig.Root().GetDelay(0), test.delay) << test.text;
    }
}

TEST(RoutingNodes, WeightsComeFromInputsListsOrDraws)
{
    Rig fromInputs("pw(c)[a;a;a;a]");
    MRS::Settings& s = fromInputs.SettingsOf(0);
    // Four inputs for the children and four for the weights.
    EXPECT_EQ(s.requirements.inputCount, 8);
    auto& weighted = fromInputs.As<MRS::ParallelT<1, MRS::MultiProcessor<MRS::Processor>>>();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(weighted.channelWeights[0][i], s.inputs[4 + i]); // after the children's own
    // The index is the position of the next unused coefficient, so 8 means that all counted ones
    // were taken.
    EXPECT_EQ(s.inputIndex, 8);

    Rig counted("p(c)[a;a;a;a]");
    EXPECT_EQ(counted.SettingsOf(0).requirements.inputCount, 8);
    EXPECT_EQ(counted.SettingsOf(0).inputIndex, 4); // counted, never taken

    // One weight is given for two children, so the second is drawn, with either sign and a size of
    // at most 1.
    Rig drawn("pw(2)[s;s]");
    auto& node = drawn.As<MRS::ParallelT<1, MRS::MultiProcessor<MRS::Processor>>>();
    EXPECT_EQ(node.channelWeights[0][0], 2.0f);
    float const w = node.channelWeights[0][1];
    EXPECT_GT(std::fabs(w), 0.0f);
    EXPECT_LE(std::fabs(w), 1.0f);
    // The normalisation must include the drawn weight: with w = 0.5 it would be 1 / sqrt(4.25),
    // about 0.485.
    EXPECT_NEAR(node.normalization[0], 1 / std::sqrt(4.0 + w * w), 1e-7);

    // Explicit weights are limited to 100 in either direction.
    Rig clamped("pw(300;-300)[s;s]");
    auto& limits = clamped.As<MRS::ParallelT<1, MRS::MultiProcessor<MRS::Processor>>>();
    EXPECT_EQ(limits.channelWeights[0][0], 100.0f);
    EXPECT_EQ(limits.channelWeights[0][1], -100.0f);
}

TEST(RoutingNodes, BypassDecidesAtChannelZeroForAllChannels)
{
    int bypassed = 0;
    for (int seed = 0; seed < 40; ++seed)
    {
        // The seed is multiplied as unsigned, where overflow wraps around; the same product in int
        // would be undefined for larger seeds.
        MRS::GeneratorSettings g = Generator(48000, 2);
        // Spread: nearby seeds give nearby first draws.
        g.seed = static_cast<int>(static_cast<unsigned>(seed) * 2654435761u);
        Rig rig("b[l(-6)]", g);
        // Without a parameter the bypass is drawn. The one flag read here has to explain the
        // output of both channels below.
        bool const off = rig.As<MRS::Bypass>().bypassed;
        bypassed += off;
        Signal const input = Noise(64, 1);
        // A level has no memory, so a single sample per channel tells the two outcomes apart:
        // unchanged, or scaled by -6 dB, about 0.501.
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ(rig.Run(input, 64, false, ch)[10],
                      off ? input[10] : input[10] * static_cast<float>(std::exp(-6 * 0.11512925464970228)));
    }
    // About 20 of the 40 are expected, and the limits lie more than three standard deviations
    // away. The seeds are fixed, so the count does not vary between runs.
    EXPECT_GT(bypassed, 8); // probability one half
    EXPECT_LT(bypassed, 32);
}

TEST(RoutingNodes, LevelWordsTakeCoefficients)
{
    struct Case
    {
        char const* text;
        int mode, inputs, outputs;
    };
    // The words are matched without regard to case and take one coefficient from the named list. A
    // number takes none, and neither does lc, even when given "in".
    Case const cases[] = {
        {"l(in)", 1, 1, 0}, {"L(IN)", 1, 1, 0}, {"l(Out)", 2, 0, 1}, {"l(-3)", 0, 0, 0}, {"lc(in)", 0, 0, 0}};
    for (Case const& test : cases)
    {
        Rig rig(test.text);
        auto& level = rig.As<MRS::Level>();
        MRS::Settings& s = rig.SettingsOf(0);
        EXPECT_EQ(level.mode, test.mode) << test.text;
        EXPECT_EQ(s.requirements.inputCount, test.inputs) << test.text;
        EXPECT_EQ(s.requirements.outputCount, test.outputs) << test.text;
        // The gain must be the first entry of its list, as no other node in the text takes one
        // before it.
        if (test.mode == 1)
        {
            EXPECT_EQ(level.gain, s.inputs[0]);
        }
        if (test.mode == 2)
        {
            EXPECT_EQ(level.gain, s.outputs[0]);
        }
    }
}
} // namespace

} // namespace MRSRoutingTestFile
