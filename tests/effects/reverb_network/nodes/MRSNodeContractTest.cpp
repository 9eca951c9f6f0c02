#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "EffectsTestEngines.h"
#include "NodeTestSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSNodeContractTestFile
{

// What every node kind owes its callers: one output whatever the block
// length, in place or not; ProcessMultiChannel equal to per-channel
// processing when the node needs no channel mixing, and block-length
// independent when it does; no scratch beyond its share.
namespace
{
using namespace NodeTest;

// Rotates two channels (out0 = 0.8 in0 + 0.6 in1, out1 = 0.8 in1 - 0.6 in0,
// which keeps the energy, so loops around it still decay) once there
// are two; a lone channel passes.
class MixNode : public MRS::Processor
{
public:
    void UpdateRequirements(MRS::GeneratorSettings const& g, MRS::Requirements&) override
    {
        if (g.channels >= 2)
            multiChannel = true;
    }
    void ProcessChannel(int, float* in, float* out, int samples) override { PassThrough(in, out, samples); }
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override
    {
        if (channels < 2)
        {
            PassThrough(in, out, samples, channels);
            return;
        }
        EffectsTest::RotateChannels(in[0], in[1], out[0], out[1], samples);
        for (int ch = 2; ch < channels; ++ch)
            PassThrough(in[ch], out[ch], samples);
    }
};

MRS::Processor* MakeMix()
{
    return new MixNode();
}

// Short generated delays (tens to hundreds of samples) so that long blocks
// span many chunks.
MRS::GeneratorSettings ShortDelays(int channels)
{
    MRS::GeneratorSettings g = Generator(48000, channels, 0.4, 3);
    g.delayMin = 0.005;
    g.delayMax = 0.06;
    g.delayWidth = 0.7;
    return g;
}

char const* const Texts[] = {
    "d(2)",
    "d",
    "c",
    "cb(0.5;2)",
    "x(;1)",
    "xb",
    "cn[d(1)]",
    "cnb[a]",
    "xn[lc(0.5)]",
    "xnb",
    "cni[a;d(1)]",
    "xni[lc(-0.5);a]",
    "a",
    "a(0.5;3)",
    "an[a;d(1)]",
    "p[c;d(2)]",
    "pw(1;0.5)[a;c]",
    "st[d(1);a]",
    "stw[a;c]",
    "stfb[a;d(1);lc(0.5)]",
    "stfb(c)[a;a]",
    "b(0)[c]",
    "b(1)[c]",
    "l(-3)",
    "lc(-0.5)",
    "s[c;a;p[x;xb]]",
    "fdn4",
    "fdn4d",
    "xfdn4",
    "xfdn4d",
    "r",
    "rd",
    "rp[a;d(1)]",
    "rpd[a]",
    "cc[s;s]",
    "cc[a;d(1);lc(0.5);a]",
    "xc[s;s;s]",
    "ca[s;s;a;s]",
    "ca[a;s]",
    "fdn",
    "fdn(5)[a;d(1)]",
    "xfdn(8)",
    "fdn(1)",
    "s[r;fdn(3)[a]]",
};

// Texts whose tree holds a channel mixer ("mono" made into MixNode).
char const* const MixingTexts[] = {
    "cn[mono]",          "cnb[a;mono]",  "xni[mono;a]",    "cni[a;mono]",       "an[mono]",
    "p[c;mono]",         "pw[mono;a]",   "st[a;mono]",     "stw[mono;c]",       "stfb[mono;a]",
    "stfb[a;mono;d(1)]", "b(0)[mono;c]", "rp[mono;a]",     "rpd[a;a;mono]",     "cc[mono;a]",
    "ca[a;s;mono;s]",    "xc[a;mono]",   "fdn(4)[mono;a]", "xfdn(3)[a;a;mono]",
};

TEST(NodeContract, OneOutputForEveryBlockLengthInPlaceOrNot)
{
    Signal const input = Noise(6000, 11);
    for (char const* text : Texts)
    {
        Rig reference(text, ShortDelays(1));
        ASSERT_TRUE(reference.ok) << text;
        Signal const expected = reference.Run(input, 1, false);
        double energy = 0;
        for (float v : expected)
        {
            ASSERT_TRUE(std::isfinite(v)) << text;
            energy += v * v;
        }
        EXPECT_GT(energy, 0) << text;
        for (int block : {2, 3, 31, 128, 1000, 4096})
            for (bool inPlace : {false, true})
            {
                Rig rig(text, ShortDelays(1));
                ASSERT_EQ(rig.Run(input, block, inPlace), expected)
                    << text << " block " << block << " in place " << inPlace;
            }
    }
}

TEST(NodeContract, AllChannelsAtOnceEqualEachChannelAlone)
{
    std::vector<Signal> const inputs = {Noise(3000, 1), Noise(3000, 2)};
    for (char const* text : Texts)
    {
        Rig perChannel(text, ShortDelays(2));
        ASSERT_FALSE(perChannel.Root().multiChannel) << text;
        std::vector<Signal> expected = {perChannel.Run(inputs[0], 700, false, 0),
                                        perChannel.Run(inputs[1], 700, false, 1)};
        for (bool inPlace : {false, true})
        {
            Rig together(text, ShortDelays(2));
            EXPECT_EQ(together.RunAll(inputs, 700, inPlace), expected) << text;
        }
    }
}

TEST(NodeContract, MixingChildrenRunAllChannelsInLockstepWhateverTheBlock)
{
    OverrideMaker const maker("mono", &MakeMix);
    std::vector<Signal> const inputs = {Noise(4000, 3), Noise(4000, 4)};
    for (char const* text : MixingTexts)
    {
        Rig reference(text, ShortDelays(2), &maker);
        ASSERT_TRUE(reference.ok) << text;
        ASSERT_TRUE(reference.Root().multiChannel) << text;
        std::vector<Signal> const expected = reference.RunAll(inputs, 1, false);
        for (int block : {5, 64, 1024, 4000})
        {
            Rig rig(text, ShortDelays(2), &maker);
            EXPECT_EQ(rig.RunAll(inputs, block, block % 2 == 0), expected) << text << " block " << block;
        }
        // The mixer really mixes: channel 1 differs from running it alone.
        Rig alone(text, ShortDelays(2), &maker);
        EXPECT_NE(alone.Run(inputs[1], 4000, false, 1), expected[1]) << text;
    }
}

TEST(NodeContract, NodesStayWithinTheirScratchShareAndStayFiniteOnSilence)
{
    OverrideMaker const maker("mono", &MakeMix);
    std::vector<char const*> all(std::begin(Texts), std::end(Texts));
    all.insert(all.end(), std::begin(MixingTexts), std::end(MixingTexts));
    for (char const* text : all)
    {
        Rig rig(text, ShortDelays(2), &maker);
        std::vector<Signal> buffers = {Impulse(4096), Impulse(4096)};
        float* pointers[2] = {buffers[0].data(), buffers[1].data()};
        ASSERT_TRUE(rig.driver.Process(pointers, pointers, 4096, 2)) << text;
        std::vector<Signal> silence = {Signal(4096, 0.0f), Signal(4096, 0.0f)};
        float* quiet[2] = {silence[0].data(), silence[1].data()};
        for (int block = 0; block < 200; ++block)
        {
            // Silence again for every block (0.0f is all zero bits).
            std::memset(silence[0].data(), 0, silence[0].size() * sizeof(float));
            std::memset(silence[1].data(), 0, silence[1].size() * sizeof(float));
            ASSERT_TRUE(rig.driver.Process(quiet, quiet, 4096, 2)) << text << " block " << block; // finite throughout
        }
        EXPECT_EQ(rig.driver.GetScratch().GetOverflows(), 0) << text;
    }
}
} // namespace

} // namespace MRSNodeContractTestFile
