// The automatic gain control's block allocates nothing and takes no
// blocking lock while Speed resizes its windows (through the change
// notification the framework serves before a block), "Set output gain"
// writes Gain Out and the side chain is listened to; the math module's
// block and voice paths neither while every function is played in turn.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LockCounter.h"
#include "core/MVoiceInfo.h"
#include "effects/utility/RatioTestSupport.h"
#include "events/MRealTimeScope.h"
#include "support/realtime/MAllocationTrap.h"
#include "utility/MAGCPlugin.h"
#include "utility/MMathPlugin.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAGCMathRealTimeTestFile
{

using namespace RatioTest;

namespace
{

struct Tally
{
    long allocations = 0;
    long locked = 0;
};

// Runs body on the "audio thread" with the trap armed and the locks counted.
template <class F>
void Trapped(Tally& tally, F body)
{
    MRealTimeScope audio;
    MAllocationTrap trap;
    LockCounter::counting = true;
    long const before = LockCounter::locks;
    body();
    tally.locked += LockCounter::locks - before;
    LockCounter::counting = false;
    tally.allocations += trap.GetCount();
}

// A main bus and a side chain of distinct tones, bus b channel c at
// b * slots + c.
void Fill(Buses& in, int channels, int samples)
{
    for (int b = 0; b < 2; ++b)
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                in.At(b, c)[i] = static_cast<float>((0.6 - 0.4 * b) * std::sin(0.02 * (b + 1) * i + c));
}

} // namespace

TEST(AGCRealTime, TheBlockAllocatesAndLocksNothingWhileSpeedAndTheSwitchesChange)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    for (int channels : {1, 2})
    {
        Module<MAGCPlugin> m(MAGCPluginBasicInterface(GridParams()), channels);
        MAGCPlugin& p = m.plugin;
        p.SetupBasicPlugin();
        // Longer blocks than the work buffers, which are measured in pieces.
        int const longest = 2 * p.maxBlockSize + 5;
        Buses in(p.channelSlots, longest);
        Buses out(p.channelSlots, longest);
        Fill(in, channels, longest);
        Tally tally;
        int lengths = 0;
        int lastLength = p.GetWindowLength();
        for (int block = 0; block < 120; ++block)
        {
            int const count = block % 4 == 3 ? longest : (block % 4 == 1 ? 1 : 256);
            Trapped(tally,
                    [&]
                    {
                        // Up to the longest Speed, whose window set-up sized.
                        if (block % 6 == 0)
                            MoveValue(p.speed, block % 12 == 0 ? MAGCPlugin::LongestSpeed : 0.001 * (1 + block));
                        MoveValue(p.gainIn, 6.0 * std::sin(0.2 * block));
                        MoveValue(p.range, 12.0 + 10.0 * std::cos(0.3 * block));
                        p.setOutputGain.SetParameterEdited(block % 10 < 3 ? 1.0 : 0.0);
                        p.sideChainListen.SetParameterEdited(block % 9 == 4 ? 1.0 : 0.0);
                        p.prefiltering.SetParameterEdited(block % 8 < 4 ? 1.0 : 0.0);
                        if (p.TakeUpdateNeeded())
                            p.AnyChangeNotify();
                        p.ProcessBasicPlugin(in.Get(), out.Get(), count);
                    });
            if (p.GetWindowLength() != lastLength)
                ++lengths;
            lastLength = p.GetWindowLength();
        }
        EXPECT_EQ(tally.allocations, 0) << channels << " channels";
        EXPECT_EQ(tally.locked, 0) << channels << " channels";
        EXPECT_GT(lengths, 10) << "Speed resized the windows";
        EXPECT_EQ(p.GetWindowLength(), static_cast<int>(std::lround(p.speed.GetProcessingValue() * 48000.0)));
        for (int c = 0; c < channels; ++c)
            for (float x : out.At(0, c))
                ASSERT_TRUE(std::isfinite(x));
    }
}

TEST(MathRealTime, BlockAndVoicePathsAllocateAndLockNothingThroughEveryFunction)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    for (int channels : {1, 2})
    {
        Module<MMathPlugin> m(MMathPluginBasicInterface(GridParams()), channels);
        MMathPlugin& p = m.plugin;
        p.SetupBasicPlugin();
        std::vector<std::max_align_t> memory(static_cast<std::size_t>(p.AllocateVoice(nullptr)));
        auto* voiceData = reinterpret_cast<MVoiceData*>(memory.data());
        p.AllocateVoice(voiceData);
        MVoiceInfo voice;
        ASSERT_TRUE(p.CreateVoice(voice, voiceData));
        int const longest = 2 * p.maxBlockSize + 7;
        Buses in(p.channelSlots, longest);
        Buses out(p.channelSlots, longest);
        Fill(in, channels, longest);
        Tally tally;
        for (int block = 0; block < 3 * MMathFunction::Count; ++block)
        {
            int const count = block % 3 == 2 ? longest : (block % 3 == 1 ? 1 : 128);
            Trapped(tally,
                    [&]
                    {
                        p.mode.SetIndex(block % MMathFunction::Count);
                        MoveValue(p.parameter, 2.0 * std::sin(0.4 * block));
                        MoveValue(p.minimum, -0.5 + 0.1 * std::cos(0.3 * block));
                        MoveValue(p.maximum, 0.5 + 0.1 * std::sin(0.3 * block));
                        MoveValue(p.limit, block % 5 == 0 ? MMathPlugin::LimitOff : 1.0 + (block % 4));
                        p.ProcessBasicPlugin(in.Get(), out.Get(), count);
                        p.ProcessVoicesBefore(count);
                        EXPECT_EQ(p.ProcessVoice(voice, voiceData, in.Get(), out.Get(), count, 1), 0);
                    });
        }
        EXPECT_EQ(tally.allocations, 0) << channels << " channels";
        EXPECT_EQ(tally.locked, 0) << channels << " channels";
        for (int c = 0; c < channels; ++c)
            for (float x : out.At(0, c))
                ASSERT_FALSE(std::isnan(x));
        voiceData->~MVoiceData();
    }
}

} // namespace MAGCMathRealTimeTestFile
