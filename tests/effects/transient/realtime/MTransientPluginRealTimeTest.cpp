// The transient shaper's audio-thread paths allocate nothing and take no
// blocking lock: the block, the change of every derived value (with the
// resolution and the detector mode moving, so that the windows change
// length) and the voices that re-initialise after a change. The voice lists
// and the window rings are sized at set-up and voice creation. The same holds
// for the multiband shaper's block, whose six bands are prepared with it.

#include "transient/MTransientPlugin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "core/MVoiceInfo.h"
#include "midi/MMIDIState.h"
#include "effects/transient/TransientTestSupport.h"
#include "support/SanitizedBuild.h"
#include "support/realtime/MAllocationTrap.h"

namespace
{
thread_local bool countingLocks = false;
thread_local long locks = 0;
} // namespace

#if !DRIFT_SANITIZED_BUILD
// Every blocking mutex acquisition of the counting thread (try-locks are
// not counted).
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using Lock = int (*)(pthread_mutex_t*);
    static Lock const next = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (countingLocks)
        ++locks;
    return next(mutex);
}
#endif

// This file's helpers, apart from its neighbours' in a unity build.
namespace MTransientPluginRealTimeTestFile
{

using namespace TransientTest;

namespace
{

// Moves every parameter that AnyChangeNotify reads, as host automation
// does (the processing values, which ask for the change).
void MoveAll(MTransientPlugin& p, int block)
{
    double const t = 0.37 * block;
    p.resolution.SetParameterProcessing(0.5 + 0.5 * std::sin(t));
    p.attack.SetParameterProcessing(0.5 + 0.5 * std::cos(1.3 * t));
    p.sustain.SetParameterProcessing(0.5 + 0.5 * std::sin(0.7 * t));
    p.saturation.SetParameterProcessing(0.5 + 0.5 * std::cos(t));
    p.detectorMode.SetIndex(block % 3);
    p.output.SetIndex((block / 3) % 3);
    p.levelIndependent.SetParameterProcessing((block / 2) % 2 == 0 ? 1.0 : 0.0);
    p.gainCompensation.SetParameterProcessing((block / 5) % 2 == 0 ? 1.0 : 0.0);
    p.SetUpdateNeeded();
}

} // namespace

TEST(TransientRealTime, ChangesBlocksAndVoicesAllocateAndLockNothing)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    for (int channels : {1, 2, 3})
    {
        Module m(Module::Kind::Basic, 96000.0, channels);
        MTransientPlugin& p = m.plugin;
        alignas(MTransientPlugin::MVoice) unsigned char memory[sizeof(MTransientPlugin::MVoice)];
        auto* data = reinterpret_cast<MVoiceData*>(memory);
        p.AllocateVoice(data);
        MVoiceInfo voice;
        ASSERT_TRUE(p.CreateVoice(voice, data));
        DynamicsModuleTest::Channels in(channels, 512);
        DynamicsModuleTest::Channels out(channels, 512);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 512; ++i)
                in[c][i] = static_cast<float>(std::sin(0.01 * i + c));
        long allocations = 0;
        long locked = 0;
        for (int block = 0; block < 60; ++block)
        {
            MoveAll(p, block);
            int const count = block % 2 == 0 ? 128 : 512;
            {
                MAllocationTrap trap;
                countingLocks = true;
                long const before = locks;
                if (p.TakeUpdateNeeded())
                    p.AnyChangeNotify();
                p.ProcessBasicPlugin(in.Get(), out.Get(), count);
                p.SetUpdateNeeded();
                p.ProcessVoicesBefore(count);
                (void)p.ProcessVoice(voice, data, in.Get(), out.Get(), count, 1);
                locked += locks - before;
                countingLocks = false;
                allocations += trap.GetCount();
            }
        }
        EXPECT_EQ(allocations, 0) << channels << " channels";
        EXPECT_EQ(locked, 0) << channels << " channels";
        auto& v = static_cast<MTransientPlugin::MVoice&>(*data);
        EXPECT_EQ(v.InitializedSettingsCount, p.SettingsCount);
        data->~MVoiceData();
    }
}

// The detector's cases (own squares, a blend, one shared mean, the side
// chain), the saturation, blocks longer than the scratch and the curve's
// evaluator, which recompiles an edited curve of up to the bound point
// count, and a loaded curve of more, within the room the set-up and the
// load made for it.
TEST(TransientRealTime, DetectorCasesLongBlocksAndCurveEditsAllocateAndLockNothing)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    Module m(Module::Kind::Basic, 48000.0, 2);
    MTransientPlugin& p = m.plugin;
    p.maxBlockSize = 256;
    p.SetupBasicPlugin();
    ASSERT_EQ(p.GetKernelScratchLength(), 256);
    p.TransformationEnabled = true;
    DynamicsModuleTest::SetValue(p.attack, 6.0);
    DynamicsModuleTest::SetValue(p.sustain, -6.0);
    DynamicsModuleTest::SetValue(p.saturation, 0.5);
    p.AnyChangeNotify();
    int const n = 1000;
    DynamicsModuleTest::Channels in(p.channelSlots + 2, n);
    DynamicsModuleTest::Channels out(2, n);
    for (int c = 0; c < p.channelSlots + 2; ++c)
        for (int i = 0; i < n; ++i)
            in[c][i] = static_cast<float>(std::sin(0.013 * i * (c + 1)) * (i % 300 < 40 ? 0.9 : 0.1));

    // A curve of 50 points, loaded (and so compiled) on the main thread.
    std::string points;
    for (int i = 0; i < 50; ++i)
        points += "<Point x=\"" + std::to_string(i / 49.0) + "\" y=\"" + std::to_string((i * i) / 2401.0) + "\"/>";
    long allocations = 0;
    long locked = 0;
    for (int block = 0; block < 24; ++block)
    {
        // Main-thread edits between the blocks: up to 32 points, then the
        // load of 50.
        if (block < 12)
        {
            int const count = 2 + (block * 3) % 31;
            p.Transformation.items.Clear();
            for (int k = 0; k < count; ++k)
                p.Transformation.items.Add(new MEnvelopeItem(k / (count - 1.0), (k % 3) / 2.0, 0.0));
            p.Transformation.AdvanceChangeCounter();
        }
        else if (block == 12)
            Load(p, "#=\"1\" TransformationEnabled=\"1\"><Transformation>" + points + "</Transformation></S>");
        else
            p.Transformation.AdvanceChangeCounter();
        static double const links[] = {0.0, 0.5, 1.0};
        DynamicsModuleTest::SetValue(p.linkChannels, links[block % 3]);
        SetSwitch(p.sideChain, block % 4 == 1);
        MAllocationTrap trap;
        countingLocks = true;
        long const before = locks;
        p.ProcessBasicPlugin(in.Get(), out.Get(), block % 2 == 0 ? n : 100);
        locked += locks - before;
        countingLocks = false;
        allocations += trap.GetCount();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locked, 0);
    EXPECT_EQ(p.Transformation.items.GetCount(), 50);
}

// Six bands behind the "Analog" and the "Linear phase" crossover, every
// band's settings (the side-chain switch among them) moving every block, in
// blocks of the set-up's length and shorter.
TEST(TransientRealTime, TheMultibandShapersBlockAllocatesAndLocksNothing)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    using Type = MAudioPluginMB::MCrossoverType;
    for (int type : {Type::Analog, Type::LinearPhase})
    {
        Multiband m(6, type, 512);
        MTransientMBPlugin& p = m.plugin;
        ASSERT_EQ(p.activeBandCount, 6);
        int const slots = p.channelSlots;
        DynamicsModuleTest::Channels in(2 * slots, 512);
        DynamicsModuleTest::Channels out(2 * slots, 512);
        for (int c = 0; c < 2 * slots; ++c)
            for (int i = 0; i < 512; ++i)
                in[c][i] = static_cast<float>(std::sin(0.02 * i * (c + 1)) * (i % 200 < 30 ? 0.9 : 0.1));
        std::uint32_t counts[6];
        for (int band = 0; band < 6; ++band)
            counts[band] = m.Band(band).SettingsCount;
        long allocations = 0;
        long locked = 0;
        for (int block = 0; block < 40; ++block)
        {
            int const count = block % 2 == 0 ? 512 : 100;
            MAllocationTrap trap;
            countingLocks = true;
            long const before = locks;
            for (int band = 0; band < 6; ++band)
            {
                MoveAll(m.Band(band), block + band);
                m.Band(band).sideChain.SetParameterProcessing((block + band) % 4 == 1 ? 1.0 : 0.0);
            }
            p.Full_Process(in.Get(), out.Get(), count, MMIDIState());
            locked += locks - before;
            countingLocks = false;
            allocations += trap.GetCount();
        }
        EXPECT_EQ(allocations, 0) << type;
        EXPECT_EQ(locked, 0) << type;
        for (int c = 0; c < 2; ++c)
            for (float x : out[c])
                ASSERT_TRUE(std::isfinite(x));
        // Every band took its changes on the audio thread, block by block.
        for (int band = 0; band < 6; ++band)
            EXPECT_GE(m.Band(band).SettingsCount - counts[band], 40u) << band;
    }
}

} // namespace MTransientPluginRealTimeTestFile
