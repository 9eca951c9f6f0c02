#include "utility/MRatioSplitterPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "RatioTestSupport.h"
#include "core/MVoiceInfo.h"
#include "kernel/text/MStringTestSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRatioSplitterPluginTestFile
{

using namespace RatioTest;

namespace
{

#include "MRatioFixtures.inc"

constexpr int Block = 300;

using Splitter = Module<MRatioSplitterPlugin>;

MAudioPlugin& MakeBasic()
{
    return MRatioSplitterPluginBasicInterface(GridParams());
}

// Stereo noise on the input bus; both output buses start as NaN, so that a
// channel left unwritten shows.
struct Rig
{
    Rig() : in(2, Block), out(2, Block)
    {
        std::uint32_t seed = 2024;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < Block; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                in.At(0, c)[i] = static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / (1 << 23);
            }
    }
    void Run(MRatioSplitterPlugin& p, bool voice = false)
    {
        for (int b = 0; b < 2; ++b)
            for (int c = 0; c < 2; ++c)
                out.Fill(b, c, std::numeric_limits<float>::quiet_NaN());
        if (voice)
        {
            MVoiceInfo info;
            p.ProcessVoicesBefore(Block);
            EXPECT_EQ(p.ProcessVoice(info, nullptr, in.Get(), out.Get(), Block, 1), 0);
        }
        else
            p.ProcessBasicPlugin(in.Get(), out.Get(), Block);
    }
    Buses in;
    Buses out;
};

} // namespace

TEST(RatioSplitterModule, IdentityAndBusesAreItsOwnOnTheRatioModulesParameters)
{
    Splitter m(MakeBasic());
    MRatioSplitterPlugin& p = m.plugin;
    EXPECT_NE(dynamic_cast<MRatioSplitterPluginBasic*>(&p), nullptr);
    EXPECT_TRUE(p.basic);
    EXPECT_EQ(Text(p.GetPluginID()), "MRatioSplitter");
    EXPECT_EQ(Text(p.GetPluginCategory()), "Tools");
    EXPECT_EQ(p.inputBusCount, 1);
    EXPECT_EQ(p.inputBusesInUse, 1);
    EXPECT_EQ(p.outputBusCount, 2);
    EXPECT_EQ(p.GetTailSamples(), 0);
    std::vector<std::string> stored;
    for (int i = 0; i < p.GetParameterListCount(); ++i)
        stored.push_back(Text(p.GetParameterListItem(i).GetStorageIdentifier(1, 0)));
    EXPECT_EQ(stored, (std::vector<std::string>{"#Ratio", "#Gain", "#Volume", "#panorama", "#Mode"}));
    EXPECT_EQ(p.ratio.GetProcessingValue(), 0.5);
    EXPECT_EQ(p.mode.GetIndex(), MRatioMode::ConstantPower);
}

// Output 1 carries b(x) of the processed input and output 2 a(x): at the
// ends of the range all of it is on one output for every law, in the block
// and in the voice path, and both buses are written every time.
TEST(RatioSplitterModule, TheEndsOfTheRangePutTheWholeInputOnOneOutput)
{
    Splitter m(MakeBasic());
    MRatioSplitterPlugin& p = m.plugin;
    Rig rig;
    for (int mode = 0; mode < MRatioMode::Count; ++mode)
        for (double x : {0.0, 1.0})
            for (bool voice : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "mode " << mode << ", ratio " << x << (voice ? ", voice" : ""));
                p.mode.SetIndex(mode);
                SetValue(p.ratio, x);
                rig.Run(p, voice);
                int const full = x == 0.0 ? 0 : 1;
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < Block; ++i)
                    {
                        float const v = rig.in.At(0, c)[i];
                        ASSERT_EQ(rig.out.At(full, c)[i], v) << c << " " << i;
                        ASSERT_NEAR(rig.out.At(1 - full, c)[i], 0.0f, 1e-7f * std::fabs(v)) << c << " " << i;
                    }
            }
}

// "Constant power" keeps the power of the processed input, "Linear" its
// sum, per sample, at steady ratios and across a ramp; "Transition" at 0.5
// gives both outputs the whole input.
TEST(RatioSplitterModule, PowerAndSumIdentitiesHoldOnNoise)
{
    Splitter m(MakeBasic());
    MRatioSplitterPlugin& p = m.plugin;
    SetValue(p.gain, 3.0);
    double const g = std::pow(10.0, 3.0 / 20.0);
    Rig rig;
    struct Case
    {
        int mode;
        double from, to;
    } const cases[] = {
        {MRatioMode::ConstantPower, 0.25, 0.25}, {MRatioMode::ConstantPower, 0.6, 0.6},
        {MRatioMode::ConstantPower, 0.0, 1.0},   {MRatioMode::Linear, 0.3, 0.3},
        {MRatioMode::Linear, 0.9, 0.1},          {MRatioMode::Transition, 0.5, 0.5},
    };
    for (Case const& c : cases)
        for (bool voice : {false, true})
        {
            SCOPED_TRACE(testing::Message()
                         << "mode " << c.mode << ", " << c.from << " to " << c.to << (voice ? ", voice" : ""));
            if (voice && c.from != c.to)
                continue;
            p.mode.SetIndex(c.mode);
            SetValue(p.ratio, c.from);
            MoveValue(p.ratio, c.to);
            rig.Run(p, voice);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < Block; ++i)
                {
                    double const x = g * rig.in.At(0, ch)[i];
                    double const o1 = rig.out.At(0, ch)[i];
                    double const o2 = rig.out.At(1, ch)[i];
                    if (c.mode == MRatioMode::ConstantPower)
                        ASSERT_NEAR(o1 * o1 + o2 * o2, x * x, 1e-6) << ch << " " << i;
                    else if (c.mode == MRatioMode::Linear)
                        ASSERT_NEAR(o1 + o2, x, 1e-6) << ch << " " << i;
                    else
                    {
                        ASSERT_NEAR(o1, x, 1e-6) << ch << " " << i;
                        ASSERT_NEAR(o2, x, 1e-6) << ch << " " << i;
                    }
                }
        }
}

// The split follows the ratio module's ramp: against the laws' reference
// weights for every law, with output 2 carrying a and output 1 b.
TEST(RatioSplitterModule, TheSplitRampsAsTheRatioModulesMix)
{
    Splitter m(MakeBasic());
    MRatioSplitterPlugin& p = m.plugin;
    Buses in(2, RatioRampLength);
    Buses out(2, RatioRampLength);
    in.Fill(0, 0, 1.0f);
    in.Fill(0, 1, 1.0f);
    for (int mode = 0; mode < MRatioMode::Count; ++mode)
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        p.mode.SetIndex(mode);
        SetValue(p.ratio, RatioRampFrom);
        MoveValue(p.ratio, RatioRampTo);
        p.ProcessBasicPlugin(in.Get(), out.Get(), RatioRampLength);
        for (int k = 0; k < RatioRampSamples; ++k)
        {
            int const i = RatioRampIndices[k];
            EXPECT_NEAR(out.At(1, 0)[i], RatioRampSide[mode][k], 1e-6) << i;
            EXPECT_NEAR(out.At(0, 1)[i], RatioRampMain[mode][k], 1e-6) << i;
        }
        EXPECT_EQ(p.ratio.GetPreviousValue(), RatioRampTo);
    }
}

// Given a single output bus, the splitter keeps output 1's share there and
// writes nothing beyond it.
TEST(RatioSplitterModule, OneOutputBusKeepsTheMainShareOnly)
{
    Splitter m(MakeBasic());
    MRatioSplitterPlugin& p = m.plugin;
    p.outputBusCount = 1;
    p.mode.SetIndex(MRatioMode::Linear);
    SetValue(p.ratio, 0.25);
    MoveValue(p.ratio, 0.75);
    Buses in(2, 64);
    in.Fill(0, 0, 1.0f);
    in.Fill(0, 1, 1.0f);
    Channels out(2, 64);
    p.ProcessBasicPlugin(in.Get(), out.Get(), 64);
    EXPECT_NEAR(out[0][63], 1.0 - (0.25 + 63.0 / 64.0 * 0.5), 1e-6);
    MVoiceInfo voice;
    (void)p.ProcessVoice(voice, nullptr, in.Get(), out.Get(), 64, 1);
    EXPECT_NEAR(out[1][0], 0.25, 1e-6);
}

} // namespace MRatioSplitterPluginTestFile
