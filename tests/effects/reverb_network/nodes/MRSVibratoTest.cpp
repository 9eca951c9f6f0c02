/*
 * Builds small networks from texts and checks the vibrato node inside them, at 48 kHz. The first
 * test reads depth, ring size and phase step straight from the node. The later ones hold the
 * output against the delay 3 + D (1 - sin(phase)), using a ramp, a constant and an impulse. The
 * last one follows the phase and the delay lines through block splits, a second Initialize and a
 * Reset, after which the node is initialised again before it runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "NodeTestSupport.h"
#include "reverb_network/nodes/MRSVibrato.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSVibratoTestFile
{

namespace
{
using namespace NodeTest;
constexpr double TwoPi = 6.283185307179586;

TEST(VibratoNode, DepthRingAndRateFromParametersOrDrawn)
{
    struct Case
    {
        char const* text;
        int depth, ring;
        double rate; // < 0: drawn
    };
    // Depth 1 is one millisecond, 48 samples here; the result is held between 1 and 480 samples,
    // so -3 gives 1 and 50 gives 480. The ring is the power of two that holds 2D + 4: D = 48 needs
    // 100 and gets 128.
    Case const cases[] = {
        {"v(1;0.5)", 48, 128, 0.5},   {"vibrato(1;0.5)", 48, 128, 0.5},
        {"v(50;2)", 480, 1024, 2},    {"v(0;2)", 1, 8, 2},
        {"v(-3;2)", 1, 8, 2},         {"v(1;0)", 48, 128, 0.00001},
        {"v(1;1e9)", 48, 128, 20000}, {"v(1)", 48, 128, -1},
        {"v(1;)", 48, 128, -1},       {"v", 48, 128, -1},
        {"v(0.0834;3)", 4, 16, 3}, // 2D + 4 = 12
        {"v(0.0625;3)", 3, 16, 3}, // 2D + 4 = 10
    };
    MRS::GeneratorSettings unrelated = Generator(48000, 2);
    // Makes the two channels draw different rates, which the inequality further down relies on.
    unrelated.channelSeedsUnrelated = true;
    for (Case const& test : cases)
    {
        Rig rig(test.text, unrelated);
        ASSERT_TRUE(rig.ok) << test.text;
        auto const& node = rig.As<MRS::Vibrato>();
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ(node.depthSamples[ch], test.depth) << test.text;
            EXPECT_EQ(rig.Root().GetDelay(ch), test.depth) << test.text;
            EXPECT_EQ(node.lines[ch].GetDelayLength(), test.ring) << test.text;
            EXPECT_EQ(node.lines[ch].GetReadOffset(), test.ring - 3) << test.text;
            // The step is in radians per sample, so this turns it back into Hz; 0.5 Hz is a step
            // of about 6.5e-5.
            double const rate = node.phaseSteps[ch] * 48000 / TwoPi;
            if (test.rate >= 0)
                EXPECT_NEAR(rate, test.rate, test.rate * 1e-12) << test.text;
            else
            {
                EXPECT_GE(rate, 0.1 - 1e-12) << test.text;
                EXPECT_LT(rate, 1.1) << test.text;
            }
        }
        if (test.rate < 0)
        {
            EXPECT_NE(node.phaseSteps[0], node.phaseSteps[1]) << test.text;
            // The same seed must draw the same rate again.
            Rig again(test.text, unrelated);
            EXPECT_EQ(again.As<MRS::Vibrato>().phaseSteps[1], node.phaseSteps[1]) << test.text;
        }
    }
}

TEST(VibratoNode, DelaySwingsOnTheSine)
{
    // A ramp is reproduced exactly by the cubic read, so the output is the
    // ramp at the modulated delay 3 + D (1 - sin(phase)).
    struct Case
    {
        char const* text;
        double depth, rate;
    };
    for (Case const& test : {Case{"v(1;0.5)", 48, 0.5}, Case{"v(1;37)", 48, 37}, Case{"v(10;3)", 480, 3}})
        for (bool inPlace : {false, true})
        {
            Rig rig(test.text);
            Signal ramp(20000);
            for (std::size_t i = 0; i < ramp.size(); ++i)
                ramp[i] = static_cast<float>(i) * 0.001f;
            Signal const y = rig.Run(ramp, 333, inPlace);
            // The longest delay is 3 + 2 * 480 = 963 samples and the cubic read needs one older
            // sample, so from 964 on no read reaches back before the ramp.
            for (std::size_t i = 2 * 480 + 4; i < ramp.size(); ++i)
            {
                double const delay = 3 + test.depth * (1 - std::sin(TwoPi * test.rate * i / 48000));
                // The ramp rises 0.001 per sample, so 2e-4 allows a delay error of a fifth of a
                // sample.
                ASSERT_NEAR(y[i], 0.001 * (i - delay), 2e-4) << test.text << " at " << i;
            }
        }
}

TEST(VibratoNode, ConstantInputComesOutExactly)
{
    for (char const* text : {"v(1;0.5)", "v(1;333)", "v(0;20000)", "v(10;7)"})
    {
        Rig rig(text);
        int const d = rig.As<MRS::Vibrato>().depthSamples[0];
        Signal const y = rig.Run(Signal(30000, 1.0f), 500, true);
        for (std::size_t i = 2 * d + 4; i < y.size(); ++i)
            ASSERT_EQ(y[i], 1.0f) << text << " at " << i;
    }
}

TEST(VibratoNode, AnImpulseLeavesAfterThreePlusDepthAtPhaseZero)
{
    Rig rig("v(1;0)"); // the rate is raised to 0.00001 Hz
    Signal const y = rig.Run(Impulse(200), 64, false);
    // The phase moves less than 3e-7 rad in 200 samples, so the peak stays at 3 + 48 = 51. The
    // loop skips 49 to 53, where interpolation may leave traces.
    EXPECT_NEAR(y[51], 1.0, 1e-4);
    for (int i = 0; i < 200; ++i)
        if (i < 49 || i > 53)
        {
            ASSERT_NEAR(y[i], 0.0, 1e-4) << i;
        }
}

TEST(VibratoNode, BlocksPhaseAndLifecycle)
{
    Signal const input = Noise(5000, 7);
    for (char const* text : {"v(1;0.5)", "v(3;19)", "v(2;20000)"})
    {
        Rig whole(text, Generator(48000, 2)), split(text, Generator(48000, 2)), inPlace(text, Generator(48000, 2));
        Signal const expected = whole.Run(input, 1000, false, 1);
        EXPECT_EQ(inPlace.Run(input, 1000, true, 1), expected) << text;
        // Each block restarts its phase ramp from the reduced phase: the
        // same signal up to the rounding of the phase.
        Signal const pieces = split.Run(input, 17, false, 1);
        // At 20000 Hz the phase climbs about 2.6 rad per sample and the delay swings by up to 192
        // samples, so phase rounding weighs far more; only the phases are compared for that text.
        if (std::string(text) != "v(2;20000)")
        {
            EXPECT_LT(MaxDifference(pieces, expected), 2e-3) << text;
        }
        double const p = whole.As<MRS::Vibrato>().phases[1];
        EXPECT_NEAR(split.As<MRS::Vibrato>().phases[1], p, 1e-9) << text;
        EXPECT_GE(p, 0.0);
        EXPECT_LT(p, TwoPi);

        // Initialize again at the same ring size: the signal runs on.
        whole.Reinitialize();
        EXPECT_EQ(whole.As<MRS::Vibrato>().phases[1], p) << text;
        Signal const more = Noise(3000, 8);
        // inPlace has had the same input in the same block lengths, so its state matches exactly;
        // split's phase may differ by rounding.
        EXPECT_EQ(whole.Run(more, 300, false, 1), inPlace.Run(more, 300, false, 1)) << text;

        // Reset empties the lines and restarts the phase; Initialize brings
        // back a silent ring.
        whole.Root().Reset();
        EXPECT_EQ(whole.As<MRS::Vibrato>().phases[1], 0.0);
        EXPECT_EQ(whole.As<MRS::Vibrato>().lines[1].GetDelayLength(), 0);
        whole.Reinitialize();
        Rig fresh(text, Generator(48000, 2));
        // Both use blocks of 999, because the block length affects rounding and the comparison is
        // exact.
        EXPECT_EQ(whole.Run(input, 999, false, 1), fresh.Run(input, 999, false, 1)) << text;
    }
}
} // namespace

} // namespace MRSVibratoTestFile
