// Automation of the equalizers' band parameters on the audio thread: every
// parameter of both instances set, processing and edited, block after block,
// allocates nothing and takes no blocking lock (the rebuilds it asks for go
// to the pool's ring or wait for the owner's block, the change
// announcements take the lock-free hand-off). Then the same with real
// threads while the main thread rebuilds, for the thread sanitizer: the
// rebuilds copy the bands that automation writes.

#include "equalizer/MParameterExtEQ.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "LockCounter.h"
#include "effects/equalizer/MDynamicEqTestLoop.h"
#include "equalizer/MDynamicEqProcessor.h"
#include "equalizer/MEqualizerProcessor.h"
#include "events/MDeferredNotification.h"
#include "events/MRealTimeScope.h"
#include "support/threads/MAwait.h"
#include "kernel/events/MEventTestSupport.h"
#include "plugin/parameters/ParameterTestSupport.h"
#include "runtime/MModule.h"
#include "support/SanitizedBuild.h"
#include "support/realtime/MAllocationTrap.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MParameterExtEQRealTimeTestFile
{

namespace
{
using Type = MDynamicEqProcessorFilters::FilterType;
constexpr double Rate = 48000.0;
constexpr int Block = 128;

class ChangeCounter : public MEventTarget
{
public:
    explicit ChangeCounter(MEqualizerCore& eq) { eq.OnChanged.Add(this, &ChangeCounter::OnChanged); }
    void OnChanged(MOnNotifyParams&) { ++count; }
    int count = 0;
};

// The ratio parameter r of block b gets.
double RatioOf(int b, int r)
{
    return std::fmod(0.137 * b + 0.071 * r, 1.0);
}

// Sets every registered band parameter of an extension, as host automation
// and modulation do within a block.
void Automate(MParameterExtEQ& ext, int b)
{
    for (int band = 0; band < ext.GetBandCount(); ++band)
        for (int r = 0; r < ext.GetParametersPerBand(); ++r)
        {
            MParameter& p = ext.GetBand(band)[r];
            const double ratio = RatioOf(b + band, r);
            p.SetParameterEdited(ratio);
            p.SetParameterProcessing(ratio);
        }
}

class BandParameterRealTime : public EventLockTest
{
};
} // namespace

TEST_F(BandParameterRealTime, AutomatingEveryBandParameterAllocatesAndLocksNothing)
{
    MModule module;
    MDynamicEqProcessor dynamic;
    dynamic.Create(module, 7, 0);
    dynamic.Setup(2, Rate);
    MStaticEqualizerProcessor side;
    side.Create(module, 6, 0);
    side.Setup(1, Rate);
    TestPlugin plugin;
    dynamic.GetParameterExtension().AddParametersToPlugin(plugin);
    side.GetParameterExtension().AddParametersToPlugin(plugin);
    ChangeCounter dynamicChanges(dynamic);
    ChangeCounter sideChanges(side);
    MDynamicEqTestLoop loop(dynamic, 2, Block);
    MStaticEqualizerProcessor::State sideState;
    side.InitializeState(sideState);
    std::vector<float> left(Block), right(Block), detector(Block);
    float* io[2] = {left.data(), right.data()};

    long allocations = 0;
    long locked = 0;
    int rebuiltInBlock = 0;
    const int blocks = DRIFT_SANITIZED_BUILD ? 40 : 400;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < Block; ++i)
        {
            left[i] = static_cast<float>(0.5 * std::sin(0.03 * (b * Block + i)));
            right[i] = left[i];
            detector[i] = left[i];
        }
        {
            MRealTimeScope realTime;
            MAllocationTrap trap;
            LockCounter::counting = true;
            const long before = LockCounter::locks;
            Automate(dynamic.GetParameterExtension(), b);
            Automate(side.GetParameterExtension(), b);
            loop.Process(io, Block);
            // The side chain rebuilds in the block when it finds the flag.
            if (side.IsChanged() && side.TryInitialize())
                ++rebuiltInBlock;
            side.ProcessSamples(0, sideState, detector.data(), detector.data(), Block);
            locked += LockCounter::locks - before;
            LockCounter::counting = false;
            allocations += trap.GetCount();
        }
        // The GUI tick.
        ServiceEvents();
    }
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(allocations, 0);
    }
#if !DRIFT_SANITIZED_BUILD
    EXPECT_EQ(locked, 0);
#endif
    EXPECT_GT(rebuiltInBlock, blocks / 2);
    // The ticks found changes of both equalizers to announce (a tick may
    // meet an announcement that a rebuild on the pool has queued already).
    EXPECT_GT(sideChanges.count, blocks / 2);
    EXPECT_GT(dynamicChanges.count, blocks / 2);
    // The dynamic equalizer's rebuilds ran on the pool (a busy machine may
    // start the pool's worker only after the blocks).
    MAwait([&] { return dynamic.GetBuildCount() > 1; });
    EXPECT_GT(dynamic.GetBuildCount(), 1);
    EXPECT_TRUE(std::isfinite(left[Block - 1]));
}

// Real threads: the audio thread automates the bands of both equalizers
// and runs blocks while the main thread rebuilds them, copies the processing
// values and reads the parameters back.
TEST_F(BandParameterRealTime, AutomationWhileTheMainThreadRebuilds)
{
    MModule module;
    MDynamicEqProcessor dynamic;
    dynamic.Create(module, 5, 0);
    dynamic.Setup(2, Rate);
    MStaticEqualizerProcessor side;
    side.Create(module, 6, 0);
    side.Setup(1, Rate);
    MDynamicEqTestLoop loop(dynamic, 2, Block);
    MStaticEqualizerProcessor::State sideState;
    side.InitializeState(sideState);

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            std::vector<float> left(Block), right(Block), detector(Block);
            float* io[2] = {left.data(), right.data()};
            MRealTimeScope realTime;
            double sum = 0.0;
            for (int b = 0; !done.load() || b < 100; ++b)
            {
                for (int i = 0; i < Block; ++i)
                    left[i] = right[i] = detector[i] = static_cast<float>(0.25 * std::sin(0.05 * i));
                Automate(dynamic.GetParameterExtension(), b);
                Automate(side.GetParameterExtension(), b);
                loop.Process(io, Block);
                if (side.IsChanged())
                    side.TryInitialize();
                side.ProcessSamples(0, sideState, detector.data(), detector.data(), Block);
                sum += left[Block - 1] + detector[Block - 1];
                blocks.fetch_add(1);
            }
            EXPECT_TRUE(std::isfinite(sum));
        });
    const int steps = DRIFT_SANITIZED_BUILD ? 20 : 100;
    double seen = 0.0;
    for (int s = 0; s < steps; ++s)
    {
        const int until = blocks.load() + 2;
        while (blocks.load() < until)
            std::this_thread::yield();
        dynamic.Initialize();
        side.Initialize();
        dynamic.GetParameterExtension().GetBand(s % 5).gain.InitializeByEdited();
        side.GetParameterExtension().GetBand(s % 6).q.InitializeByEdited();
        MParameterExtEQ::MBandParameters& b = dynamic.GetParameterExtension().GetBand(s % 5);
        seen += b.frequency.GetParameterEdited() + b.dynamic->attack.GetParameterProcessing() +
                MRelaxedLoad(dynamic.GetBandPoint(s % 5).type);
        ServiceEvents();
    }
    done = true;
    audio.join();
    EXPECT_TRUE(std::isfinite(seen));
    EXPECT_GE(blocks.load(), 100);
}

} // namespace MParameterExtEQRealTimeTestFile
