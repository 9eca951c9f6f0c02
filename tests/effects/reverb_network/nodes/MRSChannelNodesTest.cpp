/*
 * Builds small networks of channel-mixing and modulating nodes from their text form, feeds them
 * known signals and compares the output with values worked out by hand. A Rig takes the text and a
 * Generator that sets the rate and channel count; the signal then goes through Run, RunAll or the
 * root node directly. Constant channels suit the mixing formulas, because block borders must leave
 * no trace in them, while noise is used where a copy, a round trip or a delay has to be
 * recognised. Runs are repeated in place, where a node that overwrites one channel too early would
 * spoil the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "NodeTestSupport.h"
#include "reverb_network/nodes/MRSMul.h"
#include "reverb_network/nodes/MRSProcessorMultiChannel.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSChannelNodesTestFile
{

namespace
{
using namespace NodeTest;

// Constant channels of the given values.
std::vector<Signal> Constants(std::vector<float> const& values, std::size_t n = 100)
{
    std::vector<Signal> s;
    for (float v : values)
        s.emplace_back(n, v);
    return s;
}

// The size check comes first because the loop indexes expected by got's channel numbers. ASSERT
// macros need a void function and leave only this helper, so a calling test carries on with its
// next case; what names the case in the message.
void ExpectConstants(std::vector<Signal> const& got, std::vector<double> const& expected, char const* what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t ch = 0; ch < got.size(); ++ch)
        for (std::size_t i = 0; i < got[ch].size(); ++i)
            ASSERT_NEAR(got[ch][i], expected[ch], 1e-6) << what << " channel " << ch << " at " << i;
}

TEST(ChannelNodes, OneChannelIsCopiedUnchanged)
{
    Signal const input = Noise(300, 3);
    for (char const* text : {"swap", "mono", "widening(2)", "widening", "lrtoms", "mstolr"})
    {
        Rig rig(text, Generator(48000, 1));
        ASSERT_TRUE(rig.ok) << text;
        // With nothing to mix, the node must not ask for multichannel processing, so the plain
        // per-channel path has to work as well as RunAll.
        EXPECT_FALSE(rig.Root().multiChannel) << text;
        for (bool inPlace : {false, true})
        {
            EXPECT_EQ(rig.RunAll({input}, 64, inPlace)[0], input) << text;
            EXPECT_EQ(rig.Run(input, 64, inPlace), input) << text;
        }
        EXPECT_EQ(rig.Root().GetDelay(0), 0) << text;
        EXPECT_EQ(rig.Root().GetLevelSqr(), 1.0) << text;
    }
}

TEST(ChannelNodes, MixChannelsAsTheirTablesGive)
{
    struct Case
    {
        char const* text;
        std::vector<float> in;
        std::vector<double> out;
    };
    // With width w the left output is ((1 + w) L + (1 - w) R) g, where g = 0.5 / sqrt(0.5 w² +
    // 0.5), and the right output mirrors it. Width 1 gives g = 0.5 and returns the input; width 0
    // gives both sides (L + R) · 0.7071.
    double const g5 = 0.5 / std::sqrt(0.5 * 25 + 0.5); // widening(9): w = 5
    // The number of inputs in a row also sets the channel count of its rig. An odd last channel
    // has no partner, so swap leaves it alone, whereas mono averages all channels: (1 + 2 + 6) / 3
    // = 3.
    Case const cases[] = {
        {"swap", {1, 2}, {2, 1}},
        {"swap", {1, 2, 3}, {2, 1, 3}},
        {"swap", {1, 2, 3, 4}, {2, 1, 4, 3}},
        {"mono", {1, 3}, {2, 2}},
        {"mono", {1, 2, 6}, {3, 3, 3}},
        {"widening(0)", {1, 0.5f}, {1, 0.5}},
        {"widening(-1)", {1, 0.5f}, {0.75 * std::sqrt(2.0), 0.75 * std::sqrt(2.0)}},
        {"widening(-1)", {1, 0.5f, 7}, {0.75 * std::sqrt(2.0), 0.75 * std::sqrt(2.0), 7}},
        {"widening(9)", {1, 0.5f}, {(6 - 4 * 0.5) * g5, (6 * 0.5 - 4) * g5}},
        {"lrtoms", {1, 0.5f}, {0.75, 0.25}},
        {"mstolr", {0.75f, 0.25f}, {1, 0.5}},
        // Channels from 2 on pass through, so nothing later reads stale data.
        {"lrtoms", {1, 0.5f, 0.3f}, {0.75, 0.25, 0.3}},
        {"mstolr", {0.75f, 0.25f, 0.3f, -2}, {1, 0.5, 0.3, -2}},
        // The children make the modulator from the input, all channels at once.
        {"mul[swap]", {0.5f, 0.25f}, {0.125, 0.125}},
        {"mul(0.5)[swap]", {0.5f, 0.25f}, {0.5 * (0.5 + 0.5 * 0.25), 0.25 * (0.5 + 0.5 * 0.5)}},
        {"mul", {0.5f, -0.25f}, {0.25, 0.0625}},
    };
    for (Case const& test : cases)
    {
        Rig rig(test.text, Generator(48000, static_cast<int>(test.in.size())));
        ASSERT_TRUE(rig.ok) << test.text;
        // Plain mul is exempt: without children each channel is modulated by itself, so the flag
        // is left open for it.
        EXPECT_TRUE(rig.Root().multiChannel || std::string(test.text) == "mul") << test.text;
        for (bool inPlace : {false, true})
            ExpectConstants(rig.RunAll(Constants(test.in), 37, inPlace), test.out, test.text);
    }
}

TEST(ChannelNodes, OutOfPlaceWritesEveryOutputChannel)
{
    // Outputs start as garbage: a node that leaves one unwritten shows it.
    for (char const* text : {"swap", "mono", "widening(1)", "lrtoms", "mstolr", "mul"})
    {
        Rig rig(text, Generator(48000, 3));
        std::vector<Signal> in = Constants({1, 0.5f, 0.3f}, 16);
        std::vector<Signal> out = Constants({99, 99, 99}, 16);
        float* ip[3] = {in[0].data(), in[1].data(), in[2].data()};
        float* op[3] = {out[0].data(), out[1].data(), out[2].data()};
        rig.Root().ProcessMultiChannel(ip, op, 16, 3);
        // The inputs are at most 1 and these nodes keep them far below 10, so a value of 99 that
        // survives can only be the initial fill.
        for (auto const& channel : out)
            for (float v : channel)
                ASSERT_LT(std::fabs(v), 10.0f) << text;
    }
}

TEST(ChannelNodes, LRtoMSThenMStoLRGivesBackTheInput)
{
    // Three different signals, so that a swapped channel or a leak into the third one shows up as
    // a difference.
    std::vector<Signal> const input = {Noise(500, 1), Noise(500, 2), Noise(500, 3)};
    Rig rig("s[lrtoms;mstolr]", Generator(48000, 3));
    ASSERT_TRUE(rig.ok);
    for (bool inPlace : {false, true})
    {
        std::vector<Signal> const out = rig.RunAll(input, 100, inPlace);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_LT(MaxDifference(out[ch], input[ch]), 1e-6) << ch;
    }
}

TEST(ChannelNodes, WideningDrawsItsWidthUnlessGiven)
{
    Rig a("widening", Generator(48000, 2)), b("widening", Generator(48000, 2));
    // Without a parameter the width is drawn from the seed and lies in [0, 2), on either side of
    // the neutral width 1.
    float const w = a.As<MRS::Widening>().width;
    EXPECT_GE(w, 0.0f);
    EXPECT_LT(w, 2.0f);
    EXPECT_FALSE(a.As<MRS::Widening>().fixedWidth);
    EXPECT_EQ(b.As<MRS::Widening>().width, w); // same seed, same width
    MRS::GeneratorSettings other = Generator(48000, 2);
    other.seed = 999;
    Rig c("widening", other);
    EXPECT_NE(c.As<MRS::Widening>().width, w);

    struct Case
    {
        char const* text;
        float width;
    };
    // The parameter is an offset from the neutral width: width = parameter + 1, limited to 0 to 5.
    // So 0.25 gives 1.25, 9 would give 10 and is cut to 5, and -3 would give -2 and is raised to
    // 0.
    for (Case const& test : {Case{"widening(0)", 1.0f}, Case{"widening(-1)", 0.0f}, Case{"widening(9)", 5.0f},
                             Case{"widening(-3)", 0.0f}, Case{"widening(0.25)", 1.25f}})
    {
        Rig rig(test.text, Generator(48000, 2));
        EXPECT_EQ(rig.As<MRS::Widening>().width, test.width) << test.text;
        EXPECT_TRUE(rig.As<MRS::Widening>().fixedWidth) << test.text;
    }
}

TEST(ChannelNodes, MulModulatesTheInputByItsChildren)
{
    struct Case
    {
        char const* text;
        double expected; // for a constant input of 0.5
    };
    // The output is x (1 - d + d m), with depth d limited to 0 to 1 and 1 when absent. The
    // modulator m is the input after the serial children, or the input itself without any. For
    // mul(0.5)[lc(0.5)], m = 0.25 and the result is 0.5 · 0.625 = 0.3125.
    Case const cases[] = {
        {"mul", 0.25},
        {"mul(1)", 0.25},
        {"mul(0.5)", 0.375},
        {"mul(0)", 0.5},
        {"mul(-2)", 0.5},
        {"mul(7)", 0.25},
        {"mul[lc(0.5)]", 0.125},
        {"mul(0.5)[lc(0.5)]", (0.5 + 0.5 * 0.25) * 0.5},
        {"mul[lc(0.5);lc(-1)]", -0.125},
    };
    for (Case const& test : cases)
        for (int channels : {1, 2})
        {
            Rig rig(test.text, Generator(48000, channels));
            ASSERT_TRUE(rig.ok) << test.text;
            for (bool inPlace : {false, true})
            {
                // 2500 samples in steps of 1100 leave a short last block of 300, so the modulator
                // must follow a changing block size.
                Signal const y = rig.Run(Signal(2500, 0.5f), 1100, inPlace);
                for (float v : y)
                    ASSERT_NEAR(v, test.expected, 1e-7) << test.text << " in place " << inPlace;
                ExpectConstants(rig.RunAll(Constants(std::vector<float>(channels, 0.5f), 2500), 1100, inPlace),
                                std::vector<double>(channels, test.expected), test.text);
            }
        }
}

TEST(ChannelNodes, MulReportsItsChildrensDelayButDoesNotDelay)
{
    // Depth 0 takes the modulator out of the product, so the output must equal the input although
    // the children's 10 samples are still reported as the node's delay.
    Rig rig("mul(0)[d(1)]", Generator(10000, 1)); // a delay of 10 samples
    ASSERT_TRUE(rig.ok);
    EXPECT_EQ(rig.Root().GetDelay(0), 10);
    Signal const input = Noise(200, 9);
    EXPECT_EQ(rig.Run(input, 64, false), input);
    // Depth 1: the input times its own copy 10 samples earlier.
    Rig full("mul[d(1)]", Generator(10000, 1));
    Signal const y = full.Run(input, 64, true);
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_FLOAT_EQ(y[i], i < 10 ? 0.0f : input[i] * input[i - 10]) << i;
}
} // namespace

} // namespace MRSChannelNodesTestFile
