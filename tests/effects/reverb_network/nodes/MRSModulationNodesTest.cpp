/*
 * Runs tremolo and autopan networks built from short texts and compares their parameters, output
 * and phase with closed formulas. Each Rig holds one network and its settings; Run feeds one
 * channel through it, RunAll feeds all channels together. At 1 Hz and 48000 samples per second,
 * one second of input is exactly one sine cycle, so samples 12000 and 36000 are its peak and
 * trough. The phase is state carried from block to block, so the last test runs the same rig
 * repeatedly before it reinitialises and resets it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "NodeTestSupport.h"
#include "reverb_network/nodes/MRSTremolo.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSModulationNodesTestFile
{

namespace
{
using namespace NodeTest;
// Phase steps are radians per sample, so step * 48000 / TwoPi gives the rate in Hz.
constexpr double TwoPi = 6.283185307179586;

TEST(ModulationNodes, TremoloParametersAreClampedOrDrawn)
{
    struct Case
    {
        char const* text;
        double depth; // < 0: drawn
        double rate;  // < 0: drawn
    };
    // An out-of-range number is clamped, while a missing or empty one is drawn: rate 0 becomes
    // 0.00001 and 90000 becomes 20000, but "0.5;" draws its rate just as "0.5" does.
    Case const cases[] = {
        {"tremolo(1;1)", 1, 1},       {"tremolo(0.25;3)", 0.25, 3},
        {"tremolo(2;0)", 1, 0.00001}, {"tremolo(-1;90000)", 0, 20000},
        {"tremolo(0.5)", 0.5, -1},    {"tremolo(0.5;)", 0.5, -1},
        {"tremolo", -1, -1},
    };
    MRS::GeneratorSettings unrelated = Generator(48000, 3);
    unrelated.channelSeedsUnrelated = true; // each channel its own sequence
    for (Case const& test : cases)
    {
        Rig rig(test.text, unrelated);
        ASSERT_TRUE(rig.ok) << test.text;
        auto const& node = rig.As<MRS::Tremolo>();
        // One step per channel even when the text fixes the rate, because a drawn rate may differ
        // between channels.
        ASSERT_EQ(node.phaseSteps.GetCount(), 3) << test.text;
        if (test.depth >= 0)
            EXPECT_EQ(node.depth, static_cast<float>(test.depth)) << test.text;
        else
        {
            EXPECT_GE(node.depth, 0.0f);
            EXPECT_LT(node.depth, 1.0f);
        }
        for (int ch = 0; ch < 3; ++ch)
        {
            double const rate = node.phaseSteps[ch] * 48000 / TwoPi;
            // The tolerance scales with the rate, so 0.00001 Hz is held as tightly as 20000 Hz.
            if (test.rate >= 0)
                EXPECT_NEAR(rate, test.rate, test.rate * 1e-12) << test.text;
            else
            {
                // The rate is recomputed from the stored step, and rounding on the way there and
                // back may land a hair under 0.1.
                EXPECT_GE(rate, 0.1 - 1e-12) << test.text;
                EXPECT_LT(rate, 10.1) << test.text;
            }
        }
        if (test.rate < 0) // each channel its own draw
        {
            EXPECT_NE(node.phaseSteps[0], node.phaseSteps[1]) << test.text;
        }
        // The same seeds give the same values.
        Rig again(test.text, unrelated);
        EXPECT_EQ(again.As<MRS::Tremolo>().depth, node.depth) << test.text;
        EXPECT_EQ(again.As<MRS::Tremolo>().phaseSteps[2], node.phaseSteps[2]) << test.text;
        EXPECT_EQ(rig.Root().GetDelay(0), 0);
    }
}

TEST(ModulationNodes, TremoloSwingsTheGainOnASine)
{
    // Depth 0 must be an exact identity, hence the comparison without tolerance.
    Rig none("tremolo(0)");
    Signal const noise = Noise(1000, 4);
    EXPECT_EQ(none.Run(noise, 100, false), noise);

    for (bool inPlace : {false, true})
    {
        Rig rig("tremolo(1;1)");
        // A constant input of 1 makes the output the gain itself, (sin + 1) / 2: 0.5 at the start,
        // 1 at the peak, 0 at the trough.
        Signal const y = rig.Run(Signal(48000, 1.0f), 1000, inPlace);
        EXPECT_FLOAT_EQ(y[0], 0.5f);
        EXPECT_NEAR(y[12000], 1.0, 1e-6);
        EXPECT_NEAR(y[36000], 0.0, 1e-6);
        // The stride 97 shares no factor with the block length 1000, so the checked samples fall
        // at varying places within the blocks.
        for (int i = 0; i < 48000; i += 97)
            ASSERT_NEAR(y[i], (std::sin(TwoPi * i / 48000) + 1) / 2, 2e-6) << i;
    }
    // Depth 0.5: between 0.5 and 1, 0.75 at phase 0.
    Rig half("tremolo(0.5;1)");
    // The input is 2, so gains of 0.75, 1 and 0.5 show up as 1.5, 2 and 1.
    Signal const y = half.Run(Signal(48000, 2.0f), 512, true);
    EXPECT_FLOAT_EQ(y[0], 1.5f);
    EXPECT_NEAR(y[12000], 2.0, 1e-5);
    EXPECT_NEAR(y[36000], 1.0, 1e-5);
}

TEST(ModulationNodes, AutopanMovesOneChannelIntoTheOther)
{
    float const l = 0.3f, r = 0.7f;
    for (bool inPlace : {false, true})
    {
        Rig rig("autopan(1;1)", Generator(48000, 3));
        ASSERT_TRUE(rig.ok);
        EXPECT_TRUE(rig.Root().multiChannel);
        // The third channel carries noise to show that panning touches the first two and leaves
        // further channels bit for bit alone.
        std::vector<Signal> const y = rig.RunAll({Signal(48000, l), Signal(48000, r), Noise(48000, 2)}, 700, inPlace);
        struct Point
        {
            int at;
            double left, right;
        };
        // With u the sine, u = 0 leaves both channels as they are, u = 1 moves all of the left
        // into the right, and u = -1 does the reverse.
        for (Point const& p : {Point{0, l, r}, Point{12000, 0, l + r}, Point{36000, l + r, 0}})
        {
            EXPECT_NEAR(y[0][p.at], p.left, 1e-6) << p.at;
            EXPECT_NEAR(y[1][p.at], p.right, 1e-6) << p.at;
        }
        for (int i = 0; i < 48000; i += 101)
        {
            // What one channel loses the other gains, so the sum stays at l + r at every phase.
            ASSERT_NEAR(y[0][i] + y[1][i], l + r, 1e-6) << i;
            double const u = std::sin(TwoPi * i / 48000);
            // For u = 0.5 the left keeps half of 0.3, which is 0.15; for u = -0.5 it keeps its 0.3
            // and gains half of 0.7, which is 0.65.
            double const left = u >= 0 ? (1 - u) * l : l - u * r;
            ASSERT_NEAR(y[0][i], left, 2e-6) << i;
        }
        EXPECT_EQ(y[2], Noise(48000, 2));
    }
}

TEST(ModulationNodes, AutopanDrawsFromChannelZeroOnly)
{
    Rig a("autopan", Generator(48000, 2)), b("autopan", Generator(48000, 2));
    auto const& node = a.As<MRS::Autopan>();
    double const rate = node.phaseStep * 48000 / TwoPi;
    EXPECT_GE(rate, 0.1 - 1e-12);
    EXPECT_LT(rate, 10.1);
    EXPECT_GE(node.depth, 0.0f);
    EXPECT_LT(node.depth, 1.0f);
    EXPECT_EQ(b.As<MRS::Autopan>().phaseStep, node.phaseStep);
    EXPECT_EQ(b.As<MRS::Autopan>().depth, node.depth);
    // The tremolo's channel 0 makes the same two draws from the same sequence.
    Rig t("tremolo", Generator(48000, 2));
    EXPECT_EQ(t.As<MRS::Tremolo>().phaseSteps[0], node.phaseStep);

    // With a single channel there is nothing to pan into: the node asks for no joint processing,
    // passes the input exactly, and its phase does not advance.
    Rig mono("autopan(1;1)", Generator(48000, 1));
    EXPECT_FALSE(mono.Root().multiChannel);
    Signal const noise = Noise(500, 8);
    EXPECT_EQ(mono.RunAll({noise}, 100, false)[0], noise);
    EXPECT_EQ(mono.As<MRS::Autopan>().phase, 0.0);
}

TEST(ModulationNodes, PhaseRunsOnAcrossBlocksAndInitializeAndRestartsAtReset)
{
    // The slow rate covers about half a cycle in this test, while rates near 20000 Hz step some
    // 2.6 radians per sample and so wrap every few samples.
    for (char const* text : {"tremolo(1;3.7)", "autopan(1;3.7)", "tremolo(1;20000)", "autopan(1;19999)"})
    {
        Rig whole(text, Generator(48000, 2)), split(text, Generator(48000, 2));
        std::vector<Signal> const input = {Noise(128, 1), Noise(128, 2)};
        whole.RunAll(input, 128, false);
        split.RunAll(input, 64, false);
        bool const tremolo = text[0] == 't';
        // The tremolo keeps a phase per channel and channel 1 stands for them here; the autopan
        // has one phase for the pair.
        auto phaseOf = [&](Rig& rig)
        {
            return tremolo ? rig.As<MRS::Tremolo>().phases[1] : rig.As<MRS::Autopan>().phase;
        };
        // Not compared exactly, since the phase may be rounded differently when the same 128
        // samples are split in two.
        EXPECT_NEAR(phaseOf(whole), phaseOf(split), 1e-12) << text;
        for (int block = 0; block < 50; ++block)
        {
            // 61 does not divide 128, so block boundaries fall unevenly; the phase must stay in
            // [0, TwoPi) after every run.
            split.RunAll(input, 61, true);
            double const p = phaseOf(split);
            ASSERT_GE(p, 0.0) << text;
            ASSERT_LT(p, TwoPi) << text;
        }
        double const before = phaseOf(split);
        EXPECT_GT(before, 0.0) << text;
        // A new initialisation must keep the phase to the last bit, so that the modulation does
        // not jump; Reset is what takes it back to 0.
        split.Reinitialize();
        EXPECT_EQ(phaseOf(split), before) << text;
        split.Root().Reset();
        EXPECT_EQ(phaseOf(split), 0.0) << text;
    }
}
} // namespace

} // namespace MRSModulationNodesTestFile
