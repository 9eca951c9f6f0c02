// The dynamic equalizer's block boundary on the audio thread allocates
// nothing and takes no blocking lock while the main thread adds, removes and
// retypes bands every 10 blocks and rebuilds, and while the audio thread
// itself automates band gains and the cut frequencies; every new list is
// heard from the next block on. Then the same with real threads, for the
// thread sanitizer.

#include "equalizer/MDynamicEqProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "LockCounter.h"
#include "effects/equalizer/MDynamicEqTestLoop.h"
#include "equalizer/MEqualizerCutParameters.h"
#include "events/MRealTimeScope.h"
#include "runtime/MModule.h"
#include "support/SanitizedBuild.h"
#include "support/realtime/MAllocationTrap.h"
#include "threads/MLock.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MDynamicEqProcessorRealTimeTestFile
{

namespace
{
using Type = MDynamicEqProcessorFilters::FilterType;
constexpr double Rate = 48000.0;
constexpr int Block = 256;
constexpr int Bands = 7;

// The equalizer's synchronizer, counting the waits of the counting thread.
class CountingLock : public MSynchronizer
{
public:
    bool Enter(bool wait, int mode, bool spinOnly) override
    {
        if (LockCounter::counting && wait)
            ++LockCounter::locks;
        return lock.Enter(wait, mode, spinOnly);
    }
    void Exit(int mode) override { lock.Exit(mode); }

private:
    MLock lock;
};

// The layout of step s: bands come and go and change type; gains stay away
// from 0 dB, so a gain target never needs another set of filters.
void Edit(MDynamicEqProcessor& eq, int s)
{
    static const int types[] = {Type::Peak,     Type::LowShelfHO, Type::HighShelfHO, Type::LowPass,
                                Type::HighPass, Type::BandPass,   Type::Notch,       Type::PeakAnalog,
                                Type::LowSlope, Type::HighSlope,  Type::BandShelfHO, Type::AllPass};
    for (int i = 0; i < Bands; ++i)
    {
        MEqualizerBandPoint& b = eq.GetBandPoint(i);
        const int k = s + 5 * i;
        b.Enabled = (k % 4) != 0;
        b.type = types[k % 12];
        b.X = 1.6 + 0.37 * ((k * 7) % 8);
        b.Y = (k % 2 ? 4.0 : -5.0);
        b.order = k % 8;
        b.harmonicsDepth = (k % 3 == 0) ? 0.0 : 0.5;
        b.harmonicsMaxCount = k % 5;
        b.dynamics.depth = (k % 3 == 1) ? 0.0 : -6.0;
        b.dynamics.linkChannels = (k % 5 == 2) ? 0.5 : 1.0;
        b.dynamics.bandPassEnabled = (k % 6) == 1;
        b.dynamics.highPass = 2.0;
        b.dynamics.lowPass = 4.0;
        b.dynamics.rmsLength = 0.002 * (1 + k % 3);
        b.dynamics.transient = (k % 7 == 3) ? 0.5 : 0.0;
        b.TakeProcessingCopies();
    }
}

struct Stereo
{
    std::vector<float> left = std::vector<float>(Block);
    std::vector<float> right = std::vector<float>(Block);
    float* io[2] = {left.data(), right.data()};
    void Fill(int b)
    {
        for (int i = 0; i < Block; ++i)
        {
            const double t = static_cast<double>(b * Block + i);
            left[i] = static_cast<float>(0.5 * std::sin(0.05 * t) + 0.2 * std::sin(0.9 * t));
            right[i] = static_cast<float>(0.4 * std::sin(0.07 * t));
        }
    }
};
} // namespace

TEST(DynamicEqRealTime, BlocksWhileBandsComeGoAndChangeAllocateAndLockNothing)
{
    MModule module;
    MDynamicEqProcessor eq;
    eq.Create(module, Bands, 0);
    CountingLock lock;
    eq.SetSynchronizer(&lock);
    eq.ActivateHP(nullptr, MStringT<60>(""));
    eq.ActivateLP(nullptr, MStringT<60>(""));
    MEqualizerCutParameters& cuts = *eq.GetCutParameters();
    cuts.highPassType->SetIndex(11);
    cuts.lowPassType->SetIndex(4);
    eq.Setup(2, Rate);
    Edit(eq, 0);
    eq.RequestInitialize();
    MDynamicEqTestLoop loop(eq, 2, Block);
    Stereo signal;

    long allocations = 0;
    long locked = 0;
    int changes = 0;
    int heard = 0;
    int largest = 0;
    double sum = 0.0;
    for (int b = 0; b < 600; ++b)
    {
        const bool changed = b % 10 == 0 && b > 0;
        if (changed)
        {
            // The main thread's edit and rebuild, outside the block.
            Edit(eq, b / 10);
            eq.RequestInitialize();
            ++changes;
        }
        signal.Fill(b);
        {
            MRealTimeScope realTime;
            MAllocationTrap trap;
            LockCounter::counting = true;
            const long before = LockCounter::locks;
            // Automation on the audio thread: band gains and cut frequencies.
            eq.SetBandGainTarget(b % Bands, (b % 2 ? 3.0 : -4.0));
            cuts.highPassFrequency->SetParameterProcessing(0.1 + 0.2 * ((b / 3) % 3));
            cuts.lowPassFrequency->SetParameterProcessing(0.5 + 0.1 * ((b / 5) % 4));
            loop.Process(signal.io, Block);
            locked += LockCounter::locks - before;
            LockCounter::counting = false;
            allocations += trap.GetCount();
        }
        // The new list runs from the block after the change on.
        if (changed && eq.GetRunningList() == eq.GetLatestList())
            ++heard;
        largest = std::max(largest, eq.GetRunningList()->GetCount());
        sum += signal.left[Block - 1] + signal.right[Block - 1];
    }
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(allocations, 0);
    }
#if !DRIFT_SANITIZED_BUILD
    EXPECT_EQ(locked, 0);
#endif
    EXPECT_EQ(heard, changes);
    EXPECT_GT(largest, 8);
    EXPECT_TRUE(std::isfinite(sum));
}

// The main thread rebuilds while the audio thread runs blocks without a
// pause; the audio thread takes each list at a block boundary. Real threads;
// the thread sanitizer checks the hand-over of lists, memories and gains.
TEST(DynamicEqRealTime, MainThreadRebuildsAreTakenWhileBlocksRun)
{
    MModule module;
    MDynamicEqProcessor eq;
    eq.Create(module, Bands, 0);
    MLock lock;
    eq.SetSynchronizer(&lock);
    eq.Setup(2, Rate);
    Edit(eq, 0);
    eq.RequestInitialize();
    MDynamicEqTestLoop loop(eq, 2, Block);

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::atomic<long> audioAllocations{0};
    std::atomic<unsigned long long> lastSerial{0};
    std::thread audio(
        [&]
        {
            Stereo signal;
            MRealTimeScope realTime;
            MAllocationTrap trap;
            double sum = 0.0;
            for (int b = 0; !done.load() || b < 200; ++b)
            {
                signal.Fill(b);
                eq.SetBandGainTarget(b % Bands, (b % 2 ? 3.0 : -4.0));
                loop.Process(signal.io, Block);
                sum += signal.left[0];
                lastSerial = eq.GetRunningList()->GetSerial();
                blocks.fetch_add(1);
            }
            audioAllocations = trap.GetCount();
            EXPECT_TRUE(std::isfinite(sum));
        });
    const int steps = DRIFT_SANITIZED_BUILD ? 30 : 150;
    for (int s = 1; s <= steps; ++s)
    {
        // Every 10 blocks or so.
        const int until = blocks.load() + 10;
        while (blocks.load() < until)
            std::this_thread::yield();
        {
            MLockerT<1> locker(lock);
            Edit(eq, s);
        }
        eq.RequestInitialize();
    }
    const std::uint64_t newest = eq.GetLatestList()->GetSerial();
    const int at = blocks.load();
    while (blocks.load() < at + 3)
        std::this_thread::yield();
    done = true;
    audio.join();
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(audioAllocations.load(), 0);
    }
    EXPECT_EQ(lastSerial.load(), newest);
}

} // namespace MDynamicEqProcessorRealTimeTestFile
