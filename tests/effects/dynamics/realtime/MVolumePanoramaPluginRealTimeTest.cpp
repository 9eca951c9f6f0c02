// The volume and panorama module's block and voice paths allocate nothing
// and take no blocking lock, with every stage active and every value moving
// from block to block (the ramps live in the parameters' previous values).

#include "dynamics/MVolumePanoramaPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/MVoiceInfo.h"
#include "LockCounter.h"
#include "effects/dynamics/DynamicsModuleTestSupport.h"
#include "support/realtime/MAllocationTrap.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MVolumePanoramaPluginRealTimeTestFile
{

using namespace DynamicsModuleTest;

using LockCounter::locks;

namespace
{

// Moves every parameter to a new value, so that the next block ramps.
void MoveAll(MVolumePanoramaPlugin& p, int block)
{
    double const t = 0.1 * block;
    MoveValue(p.volume, 0.5 + 0.4 * std::sin(t));
    MoveValue(p.gain, 6.0 * std::cos(t));
    MoveValue(p.panorama, 0.8 * std::sin(1.3 * t));
    MoveValue(p.panoramaLaw, 6.0 + 5.0 * std::cos(0.7 * t));
    MoveValue(p.gainLeft, -3.0 + 2.0 * std::sin(0.5 * t));
    MoveValue(p.gainRight, 2.0 * std::cos(0.9 * t));
    MoveValue(p.widening, 0.5 + 1.2 * std::sin(0.3 * t));
}

} // namespace

TEST(VolumePanoramaRealTime, BlockAndVoicePathsAllocateAndLockNothing)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    for (int channels : {1, 2, 3})
    {
        Configure();
        MAudioPlugin& made = MVolumePanoramaPluginBasicInterface(GridParams());
        auto& p = static_cast<MVolumePanoramaPlugin&>(made);
        p.InitializePlugin();
        p.sampleRate = 48000.0;
        p.dspChannels = channels;
        p.processingChannels = channels;
        Channels in(channels, 512);
        Channels out(channels, 512);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 512; ++i)
                in[c][i] = static_cast<float>(std::sin(0.01 * i + c));
        MVoiceInfo voice;
        long allocations = 0;
        long locked = 0;
        for (int block = 0; block < 40; ++block)
        {
            MoveAll(p, block);
            // Block lengths beyond the core's stack chunks too.
            int const count = block % 2 == 0 ? 128 : 512;
            {
                MAllocationTrap trap;
                LockCounter::counting = true;
                long const before = locks;
                p.ProcessBasicPlugin(in.Get(), out.Get(), count);
                if (block % 4 == 1)
                    p.SetUpdateNeeded();
                p.ProcessVoicesBefore(count);
                (void)p.ProcessVoice(voice, nullptr, in.Get(), out.Get(), count, 1);
                locked += locks - before;
                LockCounter::counting = false;
                allocations += trap.GetCount();
            }
        }
        EXPECT_EQ(allocations, 0) << channels << " channels";
        EXPECT_EQ(locked, 0) << channels << " channels";
        for (int c = 0; c < channels; ++c)
            for (float x : out[c])
                ASSERT_TRUE(std::isfinite(x));
        p.DestroyPlugin();
        delete &made;
    }
}

} // namespace MVolumePanoramaPluginRealTimeTestFile
