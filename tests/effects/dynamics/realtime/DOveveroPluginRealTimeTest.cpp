// The limiter's block and voice paths allocate nothing and take no blocking
// lock while its values, its mode, its character and its latency move from
// block to block (the engine records built on the "main" thread between
// blocks and taken by the blocks); the multiband limiter's blocks do the same
// while its bands' attack, and with it their latencies, the slope, the
// crossover and the compensation mode move (the base's alignment lines were
// sized at set-up).

#include "dynamics/limiter/DOveveroPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "LockCounter.h"
#include "core/MAudioPluginInterface.h"
#include "core/MVoiceInfo.h"
#include "dynamics/limiter/DOveveroMBPlugin.h"
#include "effects/dynamics/DynamicsModuleTestSupport.h"
#include "events/MDeferredNotification.h"
#include "events/MRealTimeScope.h"
#include "events/MTryLocker.h"
#include "runtime/MModule.h"
#include "support/SanitizedBuild.h"
#include "support/realtime/MAllocationTrap.h"
#include "xml/MXmlStore.h"

namespace DOveveroPluginRealTimeTest
{
using namespace DynamicsModuleTest;

void ServiceEvents()
{
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
}

struct Limiter : Configured
{
    Limiter() : made(DOveveroPluginBasicInterface(ParamsWithModule())), plugin(static_cast<DOveveroPlugin&>(made))
    {
        plugin.InitializePlugin();
        plugin.sampleRate = 48000.0;
        plugin.dspChannels = 2;
        plugin.processingChannels = 2;
        plugin.maxBlockSize = 1500;
        plugin.SetupBasicPlugin();
        plugin.AnyChangeNotify();
        ServiceEvents();
    }
    ~Limiter()
    {
        ServiceEvents();
        plugin.DestroyPlugin();
        delete &made;
    }
    MAudioPlugin& made;
    DOveveroPlugin& plugin;
};

struct Multiband : Configured
{
    Multiband() : plugin(static_cast<DOveveroMBPlugin&>(DOveveroMBPluginInterface(ParamsWithModule())))
    {
        adapter.Adopt(plugin, 512);
        ServiceEvents();
    }
    ~Multiband() { ServiceEvents(); }
    DOveveroPlugin& Band(int i) { return static_cast<DOveveroPlugin&>(plugin.GetBandPlugin(i)); }

    DOveveroMBPlugin& plugin;
    QuietAdapter adapter;
};

void Change(DOveveroPlugin& p, int block)
{
    p.shapeMode.SetIndex(block % 3);
    p.character.SetIndex(block % 2);
    p.saturationMode.SetIndex(block % 9);
    p.attackMode = static_cast<DOveveroPlugin::CurveMode::Enum>(block % 6);
    p.releaseMode = static_cast<DOveveroPlugin::CurveMode::Enum>((block / 2) % 6);
    MoveValue(p.attack, 0.001 * (block % 11));
    MoveValue(p.peakHold, 0.002 * (block % 7));
    MoveValue(p.lookAhead, 0.5 + 0.25 * (block % 5));
    MoveValue(p.threshold, 0.2 + 0.05 * (block % 10));
    MoveValue(p.saturation, block % 4 == 0 ? 0.0 : 0.1 * (block % 8));
    MoveValue(p.ceilingGain, -0.5 * (block % 13));
    p.SetUpdateNeeded();
}

} // namespace DOveveroPluginRealTimeTest

using namespace DOveveroPluginRealTimeTest;

TEST(LimiterModuleRealTime, TheBlockAndVoicesAllocateAndLockNothingWhileEverythingChanges)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    Limiter l;
    DOveveroPlugin& p = l.plugin;
    Channels in(2, 1500);
    Channels out(2, 1500);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1500; ++i)
            in[c][i] = static_cast<float>(3.0 * std::sin(0.01 * i + c));
    MVoiceInfo info;
    std::vector<char> memory(static_cast<std::size_t>(p.AllocateVoice(nullptr)));
    p.AllocateVoice(reinterpret_cast<MVoiceData*>(memory.data()));
    auto* voice = reinterpret_cast<DOveveroPlugin::MVoice*>(memory.data());
    p.CreateVoice(info, voice);

    long allocations = 0;
    long locked = 0;
    int const taken = p.GetRecordsTaken();
    int latencies = 0;
    int last = -1;
    for (int block = 0; block < 300; ++block)
    {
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
        else if (block % 10 == 5)
            p.ProcessVoice(info, voice, in.Get(), out.Get(), count, 0);
        else
            p.ProcessBasicPlugin(in.Get(), out.Get(), count);
        int const latency = p.GetLatency();
        locked += LockCounter::locks - before;
        LockCounter::counting = false;
        allocations += trap.GetCount();
        latencies += latency != last ? 1 : 0;
        last = latency;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locked, 0);
    EXPECT_GT(p.GetRecordsTaken(), taken + 100) << "records reached the blocks";
    EXPECT_GT(latencies, 50) << "the look-ahead moved with them";
    for (int c = 0; c < 2; ++c)
        for (float x : out[c])
            ASSERT_TRUE(std::isfinite(x));
    voice->~MVoice();
}

TEST(LimiterModuleRealTime, TheMultibandBlockAllocatesNothingWhileTheBandLatenciesMove)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    Multiband m;
    // Six bands, the crossover made for them (a change of the band count
    // is a rebuild of the main thread's).
    m.plugin.CreateDefaultBands(6, 0);
    m.plugin.ReInitializeCrossover(0, 0);
    m.plugin.dryWet.value.SetValue(0.7);
    m.plugin.dryWet.InitializeByEdited();
    std::vector<std::vector<float>> in(2, std::vector<float>(512)), out(2, std::vector<float>(512));
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            in[c][i] = static_cast<float>(2.0 * std::sin(0.05 * i + c) + 0.5 * std::sin(0.7 * i));
    float* inputs[] = {in[0].data(), in[1].data()};
    float* outputs[] = {out[0].data(), out[1].data()};
    for (int block = 0; block < 4; ++block)
        m.adapter.ProcessAudio(inputs, outputs, 512);
    long allocations = 0;
    long locked = 0;
    int taken = 0;
    for (int b = 0; b < 6; ++b)
        taken += m.Band(b).GetRecordsTaken();
    int latencies = 0;
    int last = -1;
    for (int block = 0; block < 200; ++block)
    {
        ServiceEvents();
        int const count = block % 3 == 2 ? 512 : 96;
        MRealTimeScope audio;
        MAllocationTrap trap;
        LockCounter::counting = true;
        long const before = LockCounter::locks;
        for (int b = 0; b < 6; ++b)
        {
            DOveveroPlugin& band = m.Band(b);
            // Bands of their own latency, moving: the base aligns them.
            MoveValue(band.attack, 0.0005 * ((block + 3 * b) % 9));
            MoveValue(band.lookAhead, 1.0 + 0.5 * ((block + b) % 4));
            MoveValue(band.bandThreshold, -6.0 + (block + b) % 12);
            MoveValue(band.saturation, 0.1 * ((block + b) % 5));
            band.SetUpdateNeeded();
        }
        MoveValue(m.plugin.slope, -6.0 + block % 13);
        MoveValue(*m.plugin.bandLimits[2], std::log10(800.0 + 20.0 * (block % 10)));
        m.plugin.SetMode(block / 20 % 3);
        m.adapter.ProcessAudio(inputs, outputs, count);
        locked += LockCounter::locks - before;
        LockCounter::counting = false;
        allocations += trap.GetCount();
        int const latency = m.plugin.GetLatency();
        latencies += latency != last ? 1 : 0;
        last = latency;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locked, 0);
    int now = 0;
    for (int b = 0; b < 6; ++b)
        now += m.Band(b).GetRecordsTaken();
    EXPECT_GT(now, taken + 100) << "the bands' records reached their blocks";
    EXPECT_GT(latencies, 20) << "the bands' latencies moved";
    for (auto const& channel : out)
        for (float x : channel)
            ASSERT_TRUE(std::isfinite(x));
}

// The records are built, the character edited and the state saved on a main
// thread while an audio thread runs blocks under the processing lock (as the
// core does) and moves the values as automation does; each block takes the
// newest record at its start, and a save waits for the block to take the
// record in flight (the sanitizer builds check the hand-over).
TEST(LimiterModuleRealTime, RecordsAndSavesOnTheMainThreadMeetTheRunningBlocks)
{
    Limiter l;
    DOveveroPlugin& p = l.plugin;
    int const blocks = DRIFT_SANITIZED_BUILD ? 400 : 4000;
    int const before = p.GetRecordsTaken();
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            MRealTimeScope scope;
            Channels buffer(2, 64);
            // The blocks go on until they have taken two of the main thread's
            // records (a loaded machine may run all of them before its first
            // edit), within a bound that a block path taking none still meets.
            for (int block = 0; block < blocks || (p.GetRecordsTaken() < before + 2 && block < 100 * blocks); ++block)
            {
                MTryLocker processing(p.GetProcessingLock());
                if (!processing.IsHolding())
                    continue;
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 64; ++i)
                        buffer[c][i] = static_cast<float>(2.0 * std::sin(0.02 * (block * 64 + i) + c));
                MoveValue(p.threshold, 0.2 + 0.001 * (block % 200));
                MoveValue(p.attack, 0.0001 * (block % 7));
                p.AnyChangeNotify();
                p.ProcessBasicPlugin(buffer.Get(), buffer.Get(), 64);
                for (int c = 0; c < 2; ++c)
                    ASSERT_TRUE(std::isfinite(buffer[c][63]));
                processing.Release();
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
        p.character.SetIndex(++edits % 2);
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
}

// The multiband limiter's blocks on an audio thread while the main thread
// serves the bands' rebuilds that the slope and the mode ask for.
TEST(LimiterModuleRealTime, BandRebuildsOnTheMainThreadMeetTheMultibandBlocks)
{
    Multiband m;
    int const blocks = DRIFT_SANITIZED_BUILD ? 200 : 2000;
    int before = 0;
    for (int b = 0; b < 6; ++b)
        before += m.Band(b).GetRecordsTaken();
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            MRealTimeScope scope;
            std::vector<std::vector<float>> in(2, std::vector<float>(128)), out(2, std::vector<float>(128));
            float* inputs[] = {in[0].data(), in[1].data()};
            float* outputs[] = {out[0].data(), out[1].data()};
            for (int block = 0; block < blocks; ++block)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 128; ++i)
                        in[c][i] = static_cast<float>(1.5 * std::sin(0.03 * (block * 128 + i) + c));
                MoveValue(m.plugin.slope, -6.0 + block % 13);
                m.adapter.ProcessAudio(inputs, outputs, 128);
                ASSERT_TRUE(std::isfinite(out[0][127]));
                if (block % 16 == 0)
                    std::this_thread::yield();
            }
            done.store(true);
        });
    int modes = 0;
    while (!done.load())
    {
        ServiceEvents();
        m.plugin.SetMode(++modes / 50 % 3);
        std::this_thread::yield();
    }
    audio.join();
    ServiceEvents();
    int now = 0;
    for (int b = 0; b < 6; ++b)
        now += m.Band(b).GetRecordsTaken();
    EXPECT_GT(now, before);
}
