// The mixer's block and voice paths allocate nothing and take no blocking
// lock while its inputs' modes, mixes, depths, volumes, mutes and solos
// change from block to block, the mergers for new modes being prepared on
// the "main" thread (the services between blocks) and taken by the blocks;
// and mergers prepared on another thread reach the blocks that run
// meanwhile.

#include "utility/MMixerPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "LockCounter.h"
#include "core/MVoiceInfo.h"
#include "effects/utility/RatioTestSupport.h"
#include "events/MDeferredNotification.h"
#include "events/MRealTimeScope.h"
#include "support/SanitizedBuild.h"
#include "support/realtime/MAllocationTrap.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MMixerPluginRealTimeTestFile
{

using namespace RatioTest;

namespace
{

constexpr int Inputs = 3;

// What the interface timer runs on the main thread.
void ServiceEvents()
{
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
}

MAudioPlugin& MadeWithInputs()
{
    MAudioPlugin& made = MMixerPluginBasicInterface(GridParams());
    made.inputBusCount = Inputs;
    made.inputBusesInUse = Inputs;
    return made;
}

// A stereo mixer of three inputs at 48 kHz, set up; what is still queued
// is served before it goes.
struct Mixer
{
    Mixer() : module(MadeWithInputs(), 2), p(module.plugin) { p.SetupBasicPlugin(); }
    ~Mixer() { ServiceEvents(); }
    Module<MMixerPlugin> module;
    MMixerPlugin& p;
};

// Three input buses of distinct tones, bus b channel c at b * slots + c.
struct InputBuses
{
    InputBuses(int slots, int samples) : channels(Inputs * slots, samples)
    {
        for (int b = 0; b < Inputs; ++b)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < samples; ++i)
                    channels[b * slots + c][i] = static_cast<float>(0.5 * std::sin(0.01 * (b + 1) * i + c));
    }
    float** Get() { return channels.Get(); }
    Channels channels;
};

// One block's changes, as host automation makes them on the audio thread.
void Change(MMixerPlugin& p, int block)
{
    for (int k = 1; k < Inputs; ++k)
    {
        MMixerPlugin::MInputParameters& panel = p.GetPanel(k);
        // A new mode every few blocks, so that prepared mergers are taken.
        panel.mode.SetIndex((block / 3 + 3 * k) % MMixerPlugin::OfferedModes);
        MoveValue(panel.dryWet, 1.5 * std::sin(0.3 * block + k));
        MoveValue(panel.depth, 0.5 + 0.45 * std::cos(0.2 * block + k));
    }
    for (int k = 0; k < Inputs; ++k)
    {
        MMixerPlugin::MInputParameters& panel = p.GetPanel(k);
        MoveValue(panel.volume, 1.0 + 0.9 * std::sin(0.1 * block + k));
        MoveValue(panel.panorama, 0.8 * std::sin(0.15 * block + k));
    }
    p.GetPanel(block % Inputs).mute.SetParameterEdited(block % 5 == 0 ? 1.0 : 0.0);
    p.GetPanel((block + 1) % Inputs).solo.SetParameterEdited(block % 7 == 0 ? 1.0 : 0.0);
}

} // namespace

TEST(MixerRealTime, BlockAndVoicePathsAllocateAndLockNothingWhileEveryInputChanges)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    Mixer m;
    MMixerPlugin& p = m.p;
    // Longer blocks than the scratch, which are merged in pieces.
    int const longest = 2 * p.maxBlockSize + 3;
    InputBuses in(p.channelSlots, longest);
    Buses out(p.channelSlots, longest);
    MVoiceInfo voice;
    long allocations = 0;
    long locked = 0;
    int takenOver = 0;
    for (int block = 0; block < 160; ++block)
    {
        int const count = block % 4 == 3 ? longest : (block % 4 == 1 ? 1 : 128);
        ServiceEvents();
        MRealTimeScope audio;
        MAllocationTrap trap;
        LockCounter::counting = true;
        long const before = LockCounter::locks;
        Change(p, block);
        MSignalMerger const* const playing = p.GetMerger(2);
        p.ProcessBasicPlugin(in.Get(), out.Get(), count);
        if (p.GetMerger(2) != playing)
            ++takenOver;
        p.ProcessVoicesBefore(count);
        EXPECT_EQ(p.ProcessVoice(voice, nullptr, in.Get(), out.Get(), count, 1), 0);
        locked += LockCounter::locks - before;
        LockCounter::counting = false;
        allocations += trap.GetCount();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locked, 0);
    EXPECT_GT(takenOver, 20) << "prepared mergers reached the blocks";
    for (int c = 0; c < 2; ++c)
        for (float x : out.At(0, c))
            ASSERT_TRUE(std::isfinite(x));

    // Held still, each input comes to play its mode within two services.
    for (int k = 0; k < Inputs; ++k)
        p.GetPanel(k).mute.SetParameterEdited(0.0);
    for (int k = 0; k < Inputs; ++k)
        p.GetPanel(k).solo.SetParameterEdited(0.0);
    p.GetPanel(1).mode.SetIndex(MSignalMergerMode::FrequencyShift);
    p.GetPanel(2).mode.SetIndex(MSignalMergerMode::Sync);
    for (int round = 0; round < 3; ++round)
    {
        {
            MRealTimeScope audio;
            p.ProcessBasicPlugin(in.Get(), out.Get(), 128);
        }
        ServiceEvents();
    }
    EXPECT_EQ(p.GetMerger(1)->GetMode(), MSignalMergerMode::FrequencyShift);
    EXPECT_EQ(p.GetMerger(2)->GetMode(), MSignalMergerMode::Sync);
}

// An audio thread switches the inputs' modes every few blocks while a main
// thread serves the requests; the prepared mergers reach the blocks, and
// the last modes asked for are played at the end (the sanitizer builds
// check the hand-over).
TEST(MixerRealTime, MergersPreparedOnTheMainThreadReachTheRunningBlocks)
{
    Mixer m;
    MMixerPlugin& p = m.p;
    int const blocks = DRIFT_SANITIZED_BUILD ? 400 : 4000;
    std::atomic<bool> done{false};
    std::atomic<int> served{0};
    std::atomic<int> reached{0};
    std::thread audio(
        [&]
        {
            MRealTimeScope scope;
            InputBuses in(p.channelSlots, 64);
            Buses out(p.channelSlots, 64);
            // The modes move on once the main thread has served twice since
            // the last move (so that it had the chance to prepare them) and
            // at least 8 blocks have played them; on a loaded machine the
            // blocks go on until 20 moves were made (or 30 s passed), so
            // that how often the main thread is scheduled decides nothing.
            auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            int moves = 0, movedAt = 0, servedAtMove = -2;
            for (int block = 0; block < blocks || (moves < 20 && std::chrono::steady_clock::now() < deadline); ++block)
            {
                if (int const s = served.load(); s >= servedAtMove + 2 && block >= movedAt + 8)
                {
                    ++moves;
                    movedAt = block;
                    servedAtMove = s;
                    for (int k = 1; k < Inputs; ++k)
                        p.GetPanel(k).mode.SetIndex(1 + (moves + k) % (MMixerPlugin::OfferedModes - 1));
                }
                p.ProcessBasicPlugin(in.Get(), out.Get(), 64);
                if (p.GetMerger(1)->GetMode() == p.GetPanel(1).mode.GetIndex())
                    reached.fetch_add(1);
                for (int c = 0; c < 2; ++c)
                    ASSERT_TRUE(std::isfinite(out.At(0, c)[63]));
                // Gives the main thread a chance on a loaded machine.
                if (block % 4 == 0)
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
    EXPECT_GT(reached.load(), 0) << "prepared mergers were played";
    // The last modes asked for arrive once the main thread has served them.
    InputBuses in(p.channelSlots, 64);
    Buses out(p.channelSlots, 64);
    for (int round = 0; round < 3; ++round)
    {
        {
            MRealTimeScope scope;
            p.ProcessBasicPlugin(in.Get(), out.Get(), 64);
        }
        ServiceEvents();
    }
    for (int k = 1; k < Inputs; ++k)
        EXPECT_EQ(p.GetMerger(k)->GetMode(), p.GetPanel(k).mode.GetIndex()) << k;
}

// The counter sees the lock the main thread's preparation takes, so a
// block taking it would be caught.
TEST(MixerRealTime, TheLockCounterSeesThePreparationsLock)
{
    if (DRIFT_SANITIZED_BUILD)
        GTEST_SKIP() << "the sanitizer owns the mutex entry points";
    Mixer m;
    MMixerPlugin& p = m.p;
    InputBuses in(p.channelSlots, 64);
    Buses out(p.channelSlots, 64);
    p.GetPanel(1).mode.SetIndex(MSignalMergerMode::Maximization);
    {
        MRealTimeScope audio;
        p.ProcessBasicPlugin(in.Get(), out.Get(), 64);
    }
    LockCounter::counting = true;
    long const before = LockCounter::locks;
    ServiceEvents();
    long const counted = LockCounter::locks - before;
    LockCounter::counting = false;
    EXPECT_GT(counted, 0);
}

} // namespace MMixerPluginRealTimeTestFile
