// The saturator's block and voice paths allocate nothing and take no
// blocking lock while its mode, depth, drive and compander change from block
// to block, the compander's records being built on the "main" thread (the
// services between blocks) and taken by the blocks; and records built on
// another thread reach the blocks that run meanwhile.

#include "dynamics/MSaturatorPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "LockCounter.h"
#include "core/MVoiceInfo.h"
#include "effects/dynamics/DynamicsModuleTestSupport.h"
#include "events/MDeferredNotification.h"
#include "events/MRealTimeScope.h"
#include "support/SanitizedBuild.h"
#include "support/realtime/MAllocationTrap.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MSaturatorPluginRealTimeTestFile
{

using namespace DynamicsModuleTest;

namespace
{

// What the interface timer runs on the main thread.
void ServiceEvents()
{
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
}

struct Saturator : Configured
{
    explicit Saturator(int channels)
        : made(MSaturatorPluginBasicInterface(GridParams())), plugin(static_cast<MSaturatorPlugin&>(made))
    {
        plugin.InitializePlugin();
        plugin.sampleRate = 48000.0;
        plugin.dspChannels = channels;
        plugin.processingChannels = channels;
        plugin.SetupBasicPlugin();
        plugin.AnyChangeNotify();
        plugin.harmonics.SetParameterEdited(1.0);
        SetValue(plugin.h2, 0.3);
        SetValue(plugin.h5, -0.2);
        SetValue(plugin.companderThreshold, 0.2);
        SetValue(plugin.companderRatio, 5.0);
    }
    ~Saturator()
    {
        ServiceEvents();
        plugin.DestroyPlugin();
        delete &made;
    }

    MAudioPlugin& made;
    MSaturatorPlugin& plugin;
};

// One block's changes, as host automation makes them on the audio thread:
// the mode, the depth, the drive and the compander's switch every block,
// the compander's values every few blocks.
void Change(MSaturatorPlugin& p, int block)
{
    p.mode.SetIndex(block % 10);
    MoveValue(p.depth, 0.5 + 0.45 * std::sin(0.3 * block));
    MoveValue(p.gain, 9.0 * std::cos(0.2 * block));
    MoveValue(p.evenHarmonics, 1.0 + std::sin(0.1 * block));
    p.companderGroup.SetParameterEdited(block % 3 != 0 ? 1.0 : 0.0);
    if (block % 5 == 0)
    {
        MoveValue(p.companderThreshold, 0.1 + 0.05 * (block % 4));
        MoveValue(p.companderAttack, 0.001 * (1 + block % 7));
    }
    // The change notification the framework serves before the block.
    p.SetUpdateNeeded();
}

} // namespace

TEST(SaturatorRealTime, BlockAndVoicePathsAllocateAndLockNothingWhileEverythingToggles)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    for (int channels : {1, 2})
    {
        Saturator s(channels);
        MSaturatorPlugin& p = s.plugin;
        std::vector<std::max_align_t> memory(static_cast<std::size_t>(p.AllocateVoice(nullptr)));
        auto* voiceData = reinterpret_cast<MVoiceData*>(memory.data());
        p.AllocateVoice(voiceData);
        MVoiceInfo voice;
        ASSERT_TRUE(p.CreateVoice(voice, voiceData));

        Channels in(channels, 1500);
        Channels out(channels, 1500);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 1500; ++i)
                in[c][i] = static_cast<float>(1.5 * std::sin(0.01 * i + c));
        long allocations = 0;
        long locked = 0;
        int const taken = p.GetCompanderRecordsTaken();
        for (int block = 0; block < 200; ++block)
        {
            // Longer blocks than the compander's stack piece too.
            int const count = block % 4 == 3 ? 1500 : 128;
            ServiceEvents();
            MRealTimeScope audio;
            MAllocationTrap trap;
            LockCounter::counting = true;
            long const before = LockCounter::locks;
            Change(p, block);
            if (p.TakeUpdateNeeded())
                p.AnyChangeNotify();
            p.ProcessBasicPlugin(in.Get(), out.Get(), count);
            Change(p, block + 1);
            p.ProcessVoicesBefore(count);
            EXPECT_EQ(p.ProcessVoice(voice, voiceData, in.Get(), out.Get(), count, 1), 0);
            locked += LockCounter::locks - before;
            LockCounter::counting = false;
            allocations += trap.GetCount();
        }
        EXPECT_EQ(allocations, 0) << channels << " channels";
        EXPECT_EQ(locked, 0) << channels << " channels";
        EXPECT_GT(p.GetCompanderRecordsTaken(), taken + 10) << "records reached the block";
        for (int c = 0; c < channels; ++c)
            for (float x : out[c])
                ASSERT_TRUE(std::isfinite(x));
        voiceData->~MVoiceData();
    }
}

// The compander's records are built on a main thread while an audio thread
// runs blocks and moves the compander's values; each block takes the newest
// record at its start (the sanitizer builds check the hand-over).
TEST(SaturatorRealTime, RecordsBuiltOnTheMainThreadReachTheRunningBlocks)
{
    Saturator s(2);
    MSaturatorPlugin& p = s.plugin;
    p.companderGroup.SetParameterEdited(1.0);
    p.AnyChangeNotify();
    int const blocks = DRIFT_SANITIZED_BUILD ? 300 : 3000;
    std::atomic<bool> done{false};
    std::atomic<int> served{0};
    std::thread audio(
        [&]
        {
            MRealTimeScope scope;
            Channels buffer(2, 64);
            for (int block = 0; block < blocks; ++block)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 64; ++i)
                        buffer[c][i] = static_cast<float>(std::sin(0.02 * (block * 64 + i) + c));
                MoveValue(p.companderThreshold, 0.05 + 0.001 * (block % 200));
                if (p.TakeUpdateNeeded())
                    p.AnyChangeNotify();
                p.ProcessBasicPlugin(buffer.Get(), buffer.Get(), 64);
                for (int c = 0; c < 2; ++c)
                    ASSERT_TRUE(std::isfinite(buffer[c][63]));
                // Gives the main thread a chance on a loaded machine.
                if (block % 16 == 0)
                    std::this_thread::yield();
            }
            done.store(true);
        });
    while (!done.load())
    {
        ServiceEvents();
        served.fetch_add(1);
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_GT(served.load(), 0);
    EXPECT_GT(p.GetCompanderRecordsTaken(), 1);
}

} // namespace MSaturatorPluginRealTimeTestFile
