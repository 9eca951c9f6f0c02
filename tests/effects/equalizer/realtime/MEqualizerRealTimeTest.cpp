// The static equalizer on the audio thread allocates nothing while its
// bands, gains and types change every block: neither when the block itself
// rebuilds the sections (the side chain's in-block rebuild) nor while the
// main thread rebuilds them and the block only takes the new list over, and
// the change announcements of both take the lock-free road.

#include "equalizer/MEqualizerProcessor.h"
#include "equalizer/MEqualizerSideChain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "dynamics/MDynamicsProcessorPreprocessor.h"
#include "events/MDeferredNotification.h"
#include "events/MRealTimeScope.h"
#include "runtime/MModule.h"
#include "support/realtime/MAllocationTrap.h"
#include "threads/MLock.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MEqualizerRealTimeTestFile
{

namespace
{
constexpr double Rate = 48000.0;
constexpr int Block = 128;

class ChangeCounter : public MEventTarget
{
public:
    void OnChanged(MOnNotifyParams&) { ++calls; }
    int calls = 0;
};

// A new band layout for block b: every band's type, gain, width and
// harmonics move, and bands come and go.
void Edit(MEqualizerCore& eq, int b)
{
    static const int types[] = {MFilterType::Peak,     MFilterType::LowShelf, MFilterType::HighShelf,
                                MFilterType::LowPass,  MFilterType::HighPass, MFilterType::LowPass6,
                                MFilterType::BandPass, MFilterType::Notch,    MFilterType::AllPass};
    for (int i = 0; i < eq.GetBandPointCount(); ++i)
    {
        MEqualizerBandPoint& band = eq.GetBandPoint(i);
        const int k = b + 3 * i;
        band.type = types[k % 9];
        band.X = 1.5 + 0.37 * ((k * 7) % 8);
        band.Y = -12.0 + (k * 5) % 25;
        band.width = 0.1 * (k % 10);
        band.order = k % 17;
        band.harmonicsDepth = (k % 3) * 0.4 - 0.4;
        band.harmonicsLinear = (k & 4) != 0;
        band.right = (k % 5) != 0;
        band.Enabled = (k % 7) != 0;
        band.TakeProcessingCopies();
    }
    eq.autoListenEnabled = (b % 11) == 5;
    eq.autoListenBand = b % 4;
    eq.listening = (b % 13) == 7;
    eq.listenFrequency = 300.0 + 100.0 * (b % 50);
    eq.listenWidth = 0.3;
}

std::vector<float> Signal()
{
    std::vector<float> x(Block);
    for (int i = 0; i < Block; ++i)
        x[i] = static_cast<float>(0.5 * std::sin(0.05 * i) + 0.25 * std::sin(1.3 * i));
    return x;
}
} // namespace

TEST(EqualizerRealTime, InBlockRebuildsOfChangingBandsAllocateNothing)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    MModule module;
    MEqualizerProcessor<0> eq;
    eq.Create(module, 32, 0);
    eq.ActivateHP();
    eq.ActivateLP();
    eq.highPassCut.frequencyLog = 1.8;
    eq.lowPassCut.frequencyLog = 3.9;
    eq.highPassCut.type = 11;
    eq.lowPassCut.type = 6;
    MLock lock;
    eq.SetSynchronizer(&lock);
    eq.Setup(2, Rate);
    ChangeCounter counter;
    eq.OnChanged.Add(&counter, &ChangeCounter::OnChanged);
    MEqualizerProcessor<0>::State states[2];
    for (auto& s : states)
        eq.InitializeState(s);
    const std::vector<float> in = Signal();
    std::vector<float> out(Block);

    long allocations = 0;
    int maximum = 0;
    double sum = 0.0;
    {
        MRealTimeScope realTime;
        MAllocationTrap trap;
        for (int b = 0; b < 400; ++b)
        {
            lock.Enter(); // the block holds the processing lock, as the plug-in core does
            Edit(eq, b);
            eq.RequestInitialize();
            if (eq.IsChanged())
                eq.TryInitialize();
            maximum = std::max(maximum, eq.GetFilterCount());
            for (int c = 0; c < 2; ++c)
            {
                eq.ProcessSamples(c, states[c], in.data(), out.data(), Block);
                sum += out[Block - 1];
            }
            lock.Exit();
        }
        allocations = trap.GetCount();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(std::isfinite(sum));
    EXPECT_GT(maximum, 100); // long lists were built and run
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(counter.calls, 1);
}

TEST(EqualizerRealTime, TheSideChainStageRebuildsInBlockWithoutAllocating)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    MModule module;
    MDynamicsProcessorPreprocessor p(module);
    p.sideChainEqEnabled = true;
    MLock lock;
    p.SetSynchronizer(&lock);
    p.Reset(Rate);
    std::vector<MDynamicsProcessorPreprocessor::State> states(2);
    for (auto& s : states)
        p.ResetState(s);
    auto* sideChain = dynamic_cast<MEqualizerSideChain*>(p.GetSideChainEqualizer());
    ASSERT_NE(sideChain, nullptr);
    MEqualizerProcessor<0>& eq = sideChain->GetEqualizer();
    const std::vector<float> in = Signal();
    std::vector<float> out(Block);

    long allocations = 0;
    {
        MRealTimeScope realTime;
        MAllocationTrap trap;
        for (int b = 0; b < 300; ++b)
        {
            lock.Enter();
            Edit(eq, b);
            eq.RequestInitialize(); // only marks: the stage rebuilds before it runs
            for (auto& s : states)
                p.ProcessSamples(s, in.data(), out.data(), Block, 1);
            EXPECT_FALSE(eq.IsChanged());
            lock.Exit();
        }
        allocations = trap.GetCount();
    }
    EXPECT_EQ(allocations, 0);
}

// The main thread rebuilds (under the lock) while the audio thread runs
// blocks; the audio thread takes each new list over at a block boundary and
// allocates nothing. Real threads; the TSan build checks the hand-over.
TEST(EqualizerRealTime, MainThreadRebuildsAreTakenOverAtBlockBoundaries)
{
    MModule module;
    MEqualizerProcessor<0> eq;
    eq.Create(module, 6, 0);
    MLock lock;
    eq.SetSynchronizer(&lock);
    eq.Setup(1, Rate);
    MEqualizerProcessor<0>::State state;
    eq.InitializeState(state);
    const std::vector<float> in = Signal();

    std::atomic<bool> done{false};
    std::atomic<long> audioAllocations{0};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            std::vector<float> out(Block);
            MRealTimeScope realTime;
            MAllocationTrap trap;
            double sum = 0.0;
            while (!done.load() || blocks.load() < 200)
            {
                // In-block rebuilds only try the lock: they may lose to the
                // main thread and leave the work to it or the next block.
                if (eq.IsChanged())
                    eq.TryInitialize();
                eq.ProcessSamples(0, state, in.data(), out.data(), Block);
                sum += out[0];
                blocks.fetch_add(1);
            }
            audioAllocations = trap.GetCount();
            EXPECT_TRUE(std::isfinite(sum));
        });
    for (int b = 0; b < 500; ++b)
    {
        {
            MLockerT<1> locker(lock);
            Edit(eq, b);
        }
        eq.RequestInitialize(); // rebuilt here, off the audio thread, when the lock is free
    }
    done = true;
    audio.join();
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(audioAllocations.load(), 0);
    }
    EXPECT_GE(blocks.load(), 200);
}

} // namespace MEqualizerRealTimeTestFile
