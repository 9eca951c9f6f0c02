// The ratio modules' block and voice paths allocate nothing and take no
// blocking lock while "Mode" and "Ratio" change every block (the weights of
// a ramp live in stack chunks, the ramp in the parameter's previous value),
// and the multiband ratio's block neither while its bands' values move.

#include <gtest/gtest.h>

#include <cmath>

#include "LockCounter.h"

#include "core/MVoiceInfo.h"
#include "effects/utility/RatioTestSupport.h"
#include "midi/MMIDIState.h"
#include "support/SanitizedBuild.h"
#include "support/realtime/MAllocationTrap.h"
#include "utility/MRatioMBPlugin.h"
#include "utility/MRatioSplitterPlugin.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRatioPluginRealTimeTestFile
{

using namespace RatioTest;

namespace
{

// Changes the law as a host does (edited, then processing value) and moves
// the ratio, so that the next block ramps under another law.
void MoveRatioAndMode(MRatioPlugin& p, int block)
{
    double const mode = ((block * 3) % MRatioMode::Count) / 7.0;
    p.mode.SetParameterEdited(mode);
    p.mode.SetParameterProcessing(mode);
    MoveValue(p.ratio, 0.5 + 0.45 * std::sin(0.7 * block));
    MoveValue(p.gain, 3.0 * std::cos(0.3 * block));
    MoveValue(p.panorama, 0.5 * std::sin(0.2 * block));
}

struct Tally
{
    long allocations = 0;
    long locked = 0;
};

// Runs body with the trap armed and the locks counted.
template <class F>
void Trapped(Tally& tally, F body)
{
    MAllocationTrap trap;
    LockCounter::counting = true;
    long const before = LockCounter::locks;
    body();
    tally.locked += LockCounter::locks - before;
    LockCounter::counting = false;
    tally.allocations += trap.GetCount();
}

template <class T>
void RunBlocksAndVoices(MAudioPlugin& made, int channels)
{
    Module<T> m(made, channels);
    T& p = m.plugin;
    int const slots = p.channelSlots;
    Buses in(slots, 600);
    Buses out(slots, 600);
    for (int b = 0; b < 2; ++b)
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 600; ++i)
                in.At(b, c)[i] = static_cast<float>(std::sin(0.01 * i + c + 3 * b));
    MVoiceInfo voice;
    Tally tally;
    for (int block = 0; block < 40; ++block)
    {
        // Blocks shorter and longer than one chunk of weights.
        int const count = block % 3 == 0 ? 600 : (block % 3 == 1 ? 128 : 1);
        Trapped(tally,
                [&]
                {
                    MoveRatioAndMode(p, block);
                    p.ProcessBasicPlugin(in.Get(), out.Get(), count);
                    p.ProcessVoicesBefore(count);
                    (void)p.ProcessVoice(voice, nullptr, in.Get(), out.Get(), count, 1);
                });
    }
    EXPECT_EQ(tally.allocations, 0) << channels << " channels";
    EXPECT_EQ(tally.locked, 0) << channels << " channels";
    for (int b = 0; b < 2; ++b)
        for (int c = 0; c < channels; ++c)
            for (float x : out.At(b, c))
                ASSERT_TRUE(std::isfinite(x));
}

} // namespace

TEST(RatioModulesRealTime, BlockAndVoicePathsAllocateAndLockNothingWhileModeAndRatioChange)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    for (int channels : {1, 2, 3})
    {
        Configure();
        RunBlocksAndVoices<MRatioPlugin>(MRatioPluginBasicInterface(GridParams()), channels);
        RunBlocksAndVoices<MRatioSplitterPlugin>(MRatioSplitterPluginBasicInterface(GridParams()), channels);
    }
}

TEST(RatioModulesRealTime, TheMultibandRatiosBlockAllocatesAndLocksNothing)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    Configure();
    auto& p = static_cast<MRatioMBPlugin&>(MRatioMBPluginInterface(GridParams()));
    p.InitializePlugin();
    p.interfaceSampleRate = 48000.0;
    p.fullChannels = 2;
    p.maxBlockSize = 512;
    p.disableOnSilence = 0;
    p.Setup();
    int const slots = p.channelSlots;
    Buses in(slots, 512);
    Buses out(slots, 512);
    for (int b = 0; b < 2; ++b)
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                in.At(b, c)[i] = static_cast<float>(std::sin(0.02 * i + c + 3 * b));
    Tally tally;
    for (int block = 0; block < 40; ++block)
    {
        int const count = block % 2 == 0 ? 512 : 100;
        Trapped(tally,
                [&]
                {
                    for (int band = 0; band < p.GetBandPluginCount(); ++band)
                        MoveRatioAndMode(static_cast<MRatioPlugin&>(p.GetBandPlugin(band)), block + band);
                    p.Full_Process(in.Get(), out.Get(), count, MMIDIState());
                });
    }
    EXPECT_EQ(tally.allocations, 0);
    EXPECT_EQ(tally.locked, 0);
    for (float x : out.At(0, 0))
        ASSERT_TRUE(std::isfinite(x));
    p.DestroyPlugin();
    delete &p;
}

} // namespace MRatioPluginRealTimeTestFile
