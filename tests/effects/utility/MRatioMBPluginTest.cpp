#include "utility/MRatioMBPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "RatioTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "midi/MMIDIState.h"
#include "utility/MRatioPlugin.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRatioMBPluginTestFile
{

using namespace RatioTest;

namespace
{

constexpr int Block = 256;

// The module as its plain factory makes it, set up for stereo at 48 kHz
// the way a host prepares a plug-in of its own.
struct MultibandRatio : Configured
{
    MultibandRatio() : plugin(static_cast<MRatioMBPlugin&>(MRatioMBPluginInterface(GridParams())))
    {
        plugin.InitializePlugin();
        plugin.interfaceSampleRate = 48000.0;
        plugin.fullChannels = 2;
        plugin.maxBlockSize = Block;
        plugin.disableOnSilence = 0;
        plugin.Setup();
    }
    ~MultibandRatio()
    {
        plugin.DestroyPlugin();
        delete &plugin;
    }
    MRatioPlugin& Band(int i) { return static_cast<MRatioPlugin&>(plugin.GetBandPlugin(i)); }

    // Blocks of main and side noise (different seeds) through the module.
    std::vector<float> Render(int blocks, float mainLevel, float sideLevel)
    {
        std::vector<float> left;
        std::uint32_t seed = 77;
        auto noise = [&seed]
        {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / (1 << 23);
        };
        int const slots = plugin.channelSlots;
        Buses in(slots, Block);
        Buses out(slots, Block);
        for (int k = 0; k < blocks; ++k)
        {
            for (int i = 0; i < Block; ++i)
                for (int c = 0; c < 2; ++c)
                {
                    in.At(0, c)[i] = mainLevel * noise();
                    in.At(1, c)[i] = sideLevel * noise();
                }
            plugin.Full_Process(in.Get(), out.Get(), Block, MMIDIState());
            left.insert(left.end(), out.At(0, 0).begin(), out.At(0, 0).end());
        }
        return left;
    }

    MRatioMBPlugin& plugin;
};

} // namespace

TEST(RatioMultibandModule, SixBasicRatioBandsBehindTheMultibandBase)
{
    MultibandRatio m;
    MRatioMBPlugin& p = m.plugin;
    EXPECT_FALSE(p.basic) << "made by a plain factory";
    EXPECT_EQ(Text(p.GetPluginID()), "MRatioMB");
    EXPECT_EQ(Text(p.GetPluginCategory()), "Tools");
    EXPECT_EQ(p.inputBusCount, 2);
    EXPECT_EQ(p.inputBusesInUse, 2);
    EXPECT_EQ(p.lfoCount, 4);
    EXPECT_EQ(p.lfos.GetCount(), 4);
    ASSERT_EQ(p.GetBandPluginCount(), 6);
    for (int i = 0; i < 6; ++i)
    {
        MAudioPlugin& band = p.GetBandPlugin(i);
        EXPECT_NE(dynamic_cast<MRatioPluginBasic*>(&band), nullptr) << i;
        EXPECT_TRUE(band.basic) << i;
        EXPECT_EQ(band.parent, &p) << i;
        EXPECT_EQ(band.inputBusCount, 2) << i;
        std::vector<std::string> names;
        for (int k = 0; k < band.GetParameterListCount(); ++k)
            names.push_back(Text(band.GetParameterListItem(k).GetName()));
        EXPECT_EQ(names, (std::vector<std::string>{"Ratio", "Gain", "Volume", "Panorama", "Mode"})) << i;
    }
}

// The bands split both inputs alike and each mixes them linearly, so with
// "Linear" at ratio r everywhere the sum is (1 - r) times the output at
// ratio 0 (the main input's bands alone) plus r times the output at ratio 1
// (the side chain's alone), sample for sample.
TEST(RatioMultibandModule, TheBandsBlendBothInputsAcrossTheCrossover)
{
    std::vector<std::vector<float>> renders;
    for (double r : {0.0, 1.0, 0.3})
    {
        MultibandRatio m;
        for (int i = 0; i < 6; ++i)
        {
            m.Band(i).mode.SetIndex(MRatioMode::Linear);
            SetValue(m.Band(i).ratio, r);
        }
        renders.push_back(m.Render(8, 0.5f, 0.25f));
    }
    double energy = 0.0;
    for (std::size_t i = 0; i < renders[0].size(); ++i)
    {
        energy += renders[0][i] * renders[0][i];
        ASSERT_NEAR(renders[2][i], 0.7 * renders[0][i] + 0.3 * renders[1][i], 2e-6) << i;
    }
    EXPECT_GT(energy, 1.0) << "the bands carry the signal";

    // At ratio 0 the side chain does not reach the output, at 1 the main
    // input does not.
    MultibandRatio mainOnly;
    for (int i = 0; i < 6; ++i)
        SetValue(mainOnly.Band(i).ratio, 0.0);
    EXPECT_EQ(mainOnly.Render(8, 0.5f, 0.0f), renders[0]);
}

} // namespace MRatioMBPluginTestFile
