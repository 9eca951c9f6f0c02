// The transient shaper's audio-thread paths allocate nothing and take no
// blocking lock: the block, the change of every derived value (with the
// resolution and the detector mode moving, so that the windows change
// length) and the voices that re-initialise after a change. The voice lists
// and the window rings are sized at set-up and voice creation.

#include "transient/MTransientPlugin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <cmath>

#include "core/MVoiceInfo.h"
#include "effects/transient/TransientTestSupport.h"
#include "support/SanitizedBuild.h"
#include "support/realtime/MAllocationTrap.h"

using namespace TransientTest;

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
