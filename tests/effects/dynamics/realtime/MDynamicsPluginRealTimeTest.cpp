// The dynamics module's block path allocates nothing and takes no blocking
// lock while every enum, every section switch, the link and the look-ahead
// change from block to block, the engine records being built on the "main"
// thread (the services between blocks) and taken by the blocks; the
// multiband module's blocks do the same while its bands' settings move; and
// records built and states saved on a main thread reach and wait for the
// blocks an audio thread runs meanwhile.

#include "dynamics/MDynamicsPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "LockCounter.h"
#include "core/MAudioPluginInterface.h"
#include "dynamics/MDynamicsMBPlugin.h"
#include "effects/dynamics/DynamicsModuleTestSupport.h"
#include "events/MDeferredNotification.h"
#include "events/MRealTimeScope.h"
#include "events/MTryLocker.h"
#include "runtime/MModule.h"
#include "support/SanitizedBuild.h"
#include "support/realtime/MAllocationTrap.h"
#include "xml/MXmlStore.h"

namespace MDynamicsPluginRealTimeTest
{
using namespace DynamicsModuleTest;

// What the interface timer runs on the main thread.
void ServiceEvents()
{
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
}

// The full module (its side-chain input in use), set up for 48 kHz.
struct Dynamics : Configured
{
    explicit Dynamics(int channels)
        : made(MDynamicsPluginInterface(ParamsWithModule())), plugin(static_cast<MDynamicsPlugin&>(made))
    {
        plugin.InitializePlugin();
        plugin.sampleRate = 48000.0;
        plugin.dspChannels = channels;
        plugin.processingChannels = channels;
        plugin.maxBlockSize = 1500;
        plugin.SetupBasicPlugin();
        plugin.AnyChangeNotify();
        ServiceEvents();
    }
    ~Dynamics()
    {
        ServiceEvents();
        plugin.DestroyPlugin();
        delete &made;
    }

    MAudioPlugin& made;
    MDynamicsPlugin& plugin;
};

// One block's changes, as host automation and the module's own settings
// make them: every enum, every section and switch, the link across full
// linking, the look-ahead and the curve modes every block, continuous values
// now and then.
void Change(MDynamicsPlugin& p, int block)
{
    p.shapeMode.SetIndex(block % 3);
    p.releaseTimeMode.SetIndex(block % 4);
    p.attackMode = static_cast<MDynamicsPlugin::CurveMode::Enum>(block % 6);
    p.releaseMode = static_cast<MDynamicsPlugin::CurveMode::Enum>((block / 2) % 6);
    p.processor1Group.SetParameterEdited(block % 5 != 4 ? 1.0 : 0.0);
    p.processor2Group.SetParameterEdited(block % 3 == 0 ? 1.0 : 0.0);
    p.gateGroup.SetParameterEdited(block % 4 < 2 ? 1.0 : 0.0);
    p.sideChainGroup.SetParameterEdited(block % 2 != 0 ? 1.0 : 0.0);
    p.useSecondaryChannel.SetParameterEdited(block % 6 < 3 ? 1.0 : 0.0);
    p.invert.SetParameterEdited(block % 7 == 0 ? 1.0 : 0.0);
    p.enabledCustomShape = block % 9 == 8;
    p.expander1 = block % 8 == 1;
    MoveValue(p.linkChannels, block % 3 == 0 ? 1.0 : 0.5 + 0.1 * (block % 4));
    MoveValue(p.lookAhead, 0.001 * (block % 11));
    MoveValue(p.ratio1, -1.0 + (block % 22));
    if (block % 5 == 0)
    {
        MoveValue(p.threshold1, 0.2 + 0.05 * (block % 4));
        MoveValue(p.attack, 0.001 * (1 + block % 7));
        MoveValue(p.rmsLength, 0.01 * (block % 10));
        MoveValue(p.peakHold, 0.02 * (block % 5));
        MoveValue(p.minimalFrequency, 50.0 * (1 + block % 5));
        MoveValue(p.resonance, 0.1 * (block % 10));
        MoveValue(p.tempGain, -6.0 + block % 13);
    }
    // The change notification the framework serves before the block.
    p.SetUpdateNeeded();
}

// The multiband module as the registry makes it, bound to an adapter.
struct Multiband : Configured
{
    Multiband() : plugin(static_cast<MDynamicsMBPlugin&>(MDynamicsMBPluginInterface(ParamsWithModule())))
    {
        adapter.Adopt(plugin, 512);
        ServiceEvents();
    }
    ~Multiband() { ServiceEvents(); }
    MDynamicsPlugin& Band(int i) { return static_cast<MDynamicsPlugin&>(plugin.GetBandPlugin(i)); }

    MDynamicsMBPlugin& plugin;
    QuietAdapter adapter;
};

TEST(DynamicsModuleRealTime, TheBlockAllocatesAndLocksNothingWhileEverythingChanges)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    for (int channels : {1, 2})
    {
        Dynamics d(channels);
        MDynamicsPlugin& p = d.plugin;
        int const slots = p.channelSlots;
        Channels in(2 * slots, 1500);
        Channels out(channels, 1500);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 1500; ++i)
            {
                in[c][i] = static_cast<float>(0.9 * std::sin(0.01 * i + c));
                in[slots + c][i] = static_cast<float>(0.5 * std::sin(0.003 * i));
            }
        long allocations = 0;
        long locked = 0;
        int const taken = p.GetRecordsTaken();
        int latencies = 0;
        int last = -1;
        for (int block = 0; block < 300; ++block)
        {
            // Longer blocks than the engine's stack piece too, and silence.
            int const count = block % 4 == 3 ? 1500 : 128;
            ServiceEvents();
            MRealTimeScope audio;
            MAllocationTrap trap;
            LockCounter::counting = true;
            long const before = LockCounter::locks;
            Change(p, block);
            if (p.TakeUpdateNeeded())
                p.AnyChangeNotify();
            if (block % 10 == 9)
                p.ProcessSpace(count);
            else
                p.ProcessBasicPlugin(in.Get(), out.Get(), count);
            (void)p.IsFinishedReady();
            int const latency = p.GetLatency();
            locked += LockCounter::locks - before;
            LockCounter::counting = false;
            allocations += trap.GetCount();
            latencies += latency != last ? 1 : 0;
            last = latency;
        }
        EXPECT_EQ(allocations, 0) << channels << " channels";
        EXPECT_EQ(locked, 0) << channels << " channels";
        EXPECT_GT(p.GetRecordsTaken(), taken + 100) << "records reached the blocks";
        EXPECT_GT(latencies, 50) << "the look-ahead moved with them";
        for (int c = 0; c < channels; ++c)
            for (float x : out[c])
                ASSERT_TRUE(std::isfinite(x));
    }
}

// The multiband module's blocks while its bands' enums, sections, ratios
// and thresholds move (the look-ahead stays: a change of the bands'
// latencies resizes the base's alignment lines).
TEST(DynamicsModuleRealTime, TheMultibandBlockAllocatesAndLocksNothingWhileTheBandsMove)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    Multiband m;
    std::vector<std::vector<float>> in(4, std::vector<float>(512)), out(2, std::vector<float>(512));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            in[c][i] = static_cast<float>(0.8 * std::sin(0.05 * i + c) + 0.2 * std::sin(0.7 * i));
    // The main input, then the side chain (silent).
    float* inputs[] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
    float* outputs[] = {out[0].data(), out[1].data()};
    // The first blocks settle the base's buffers.
    for (int block = 0; block < 4; ++block)
        m.adapter.ProcessAudio(inputs, outputs, 512);
    long allocations = 0;
    long locked = 0;
    int taken = 0;
    for (int b = 0; b < 3; ++b)
        taken += m.Band(b).GetRecordsTaken();
    for (int block = 0; block < 200; ++block)
    {
        ServiceEvents();
        int const count = block % 3 == 2 ? 512 : 96;
        MRealTimeScope audio;
        MAllocationTrap trap;
        LockCounter::counting = true;
        long const before = LockCounter::locks;
        for (int b = 0; b < 3; ++b)
        {
            MDynamicsPlugin& band = m.Band(b);
            band.shapeMode.SetIndex((block + b) % 3);
            band.releaseTimeMode.SetIndex((block + b) % 4);
            band.processor1Group.SetParameterEdited((block + b) % 4 != 0 ? 1.0 : 0.0);
            band.gateGroup.SetParameterEdited((block + b) % 3 == 0 ? 1.0 : 0.0);
            MoveValue(band.ratio1, 1.0 + (block + 3 * b) % 19);
            MoveValue(band.threshold1, 0.1 + 0.02 * ((block + b) % 20));
            band.SetUpdateNeeded();
        }
        MoveValue(m.plugin.tempGain, -3.0 + block % 9);
        m.adapter.ProcessAudio(inputs, outputs, count);
        locked += LockCounter::locks - before;
        LockCounter::counting = false;
        allocations += trap.GetCount();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locked, 0);
    int now = 0;
    for (int b = 0; b < 3; ++b)
        now += m.Band(b).GetRecordsTaken();
    EXPECT_GT(now, taken + 100) << "the bands' records reached their blocks";
    for (auto const& channel : out)
        for (float x : channel)
            ASSERT_TRUE(std::isfinite(x));
}

// The records are built, a section edited and the state saved on a main
// thread while an audio thread runs blocks under the processing lock (as
// the core does) and moves the values as automation does; each block takes
// the newest record at its start, and a save waits for the block to take
// the record in flight (the sanitizer builds check the hand-over).
TEST(DynamicsModuleRealTime, RecordsAndSavesOnTheMainThreadMeetTheRunningBlocks)
{
    Dynamics d(2);
    MDynamicsPlugin& p = d.plugin;
    int const blocks = DRIFT_SANITIZED_BUILD ? 400 : 4000;
    int const before = p.GetRecordsTaken();
    std::atomic<bool> done{false};
    std::atomic<int> busy{0};
    int iterations = 0;
    std::thread audio(
        [&]
        {
            MRealTimeScope scope;
            Channels buffer(2 * p.channelSlots, 64);
            // The blocks go on until they have taken two of the main thread's
            // records (a loaded machine may run all of them before its first
            // edit), within a bound that a block path taking none still meets.
            int block = 0;
            for (; block < blocks || (p.GetRecordsTaken() < before + 2 && block < 100 * blocks); ++block)
            {
                MTryLocker processing(p.GetProcessingLock());
                if (!processing.IsHolding())
                {
                    // The core's block copies the input meanwhile (a builder
                    // or a save takes a record in flight only while no block
                    // runs, holding the lock for that moment).
                    busy.fetch_add(1);
                    continue;
                }
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 64; ++i)
                        buffer[c][i] = static_cast<float>(std::sin(0.02 * (block * 64 + i) + c));
                MoveValue(p.threshold1, 0.1 + 0.001 * (block % 200));
                MoveValue(p.lookAhead, 0.0005 * (block % 7));
                p.AnyChangeNotify();
                p.ProcessBasicPlugin(buffer.Get(), buffer.Get(), 64);
                for (int c = 0; c < 2; ++c)
                    ASSERT_TRUE(std::isfinite(buffer[c][63]));
                processing.Release();
                // Gives the main thread a chance on a loaded machine.
                if (block % 16 == 0)
                    std::this_thread::yield();
            }
            iterations = block;
            done.store(true);
        });
    int saves = 0;
    int edits = 0;
    while (!done.load())
    {
        ServiceEvents();
        // An edit of a section, as the editor makes it.
        p.processor2Group.SetParameterEdited(++edits % 2 != 0 ? 1.0 : 0.0);
        p.AnyChangeNotify();
        if (saves < 50)
        {
            std::string const state = StoredState(p);
            ASSERT_NE(state.find("LookAheadDelay=\""), std::string::npos);
            ++saves;
        }
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_GT(saves, 0);
    EXPECT_GT(p.GetRecordsTaken(), before + 1);
    EXPECT_LT(busy.load(), iterations) << "blocks ran";
}

// The same for the multiband module's bands, whose blocks run under the
// module's processing lock (taken by the core's block on the audio thread):
// a band's record built on the main thread is taken by the band's next
// block, or by the main thread only while the module's blocks are idle.
TEST(DynamicsModuleRealTime, BandRecordsAndSavesOnTheMainThreadMeetTheMultibandBlocks)
{
    Multiband m;
    int const blocks = DRIFT_SANITIZED_BUILD ? 200 : 2000;
    int before = 0;
    for (int b = 0; b < 3; ++b)
        before += m.Band(b).GetRecordsTaken();
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            MRealTimeScope scope;
            std::vector<std::vector<float>> in(4, std::vector<float>(128)), out(2, std::vector<float>(128));
            // The main input, then the side chain (silent).
            float* inputs[] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
            float* outputs[] = {out[0].data(), out[1].data()};
            for (int block = 0; block < blocks; ++block)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 128; ++i)
                        in[c][i] = static_cast<float>(0.7 * std::sin(0.03 * (block * 128 + i) + c));
                for (int b = 0; b < 3; ++b)
                {
                    MoveValue(m.Band(b).ratio1, 1.0 + (block + b) % 10);
                    m.Band(b).SetUpdateNeeded();
                }
                m.adapter.ProcessAudio(inputs, outputs, 128);
                for (int c = 0; c < 2; ++c)
                    ASSERT_TRUE(std::isfinite(out[c][127]));
                if (block % 16 == 0)
                    std::this_thread::yield();
            }
            done.store(true);
        });
    int saves = 0;
    int edits = 0;
    while (!done.load())
    {
        ServiceEvents();
        MDynamicsPlugin& band = m.Band(edits % 3);
        band.gateGroup.SetParameterEdited(++edits % 2 != 0 ? 1.0 : 0.0);
        band.AnyChangeNotify();
        if (saves < 20)
        {
            ASSERT_NE(StoredState(m.plugin).find("LookAheadDelay=\""), std::string::npos);
            ++saves;
        }
        std::this_thread::yield();
    }
    audio.join();
    int now = 0;
    for (int b = 0; b < 3; ++b)
        now += m.Band(b).GetRecordsTaken();
    EXPECT_GT(saves, 0);
    EXPECT_GT(now, before + 3);
}

} // namespace MDynamicsPluginRealTimeTest
