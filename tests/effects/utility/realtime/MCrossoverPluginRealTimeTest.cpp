// The crossover's block allocates nothing and takes no blocking lock while
// every parameter changes from block to block as a host changes it: the
// blocks and the changes run on an audio thread of their own, the light
// types retuned in place, the filter and spectral designs built by the
// pool's worker thread meanwhile and taken over at block boundaries, the
// latency told on the main thread (the services between blocks). A type
// change keeps the old splitter playing until the new one is taken over.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/MAudioPluginInterface.h"
#include "effects/dynamics/realtime/LockCounter.h"
#include "effects/utility/CrossoverTestSupport.h"
#include "events/MRealTimeScope.h"
#include "memory/MTemp.h"
#include "support/realtime/MAllocationTrap.h"
#include "support/threads/MAwait.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MCrossoverPluginRealTimeTestFile
{

using namespace CrossoverTest;

namespace
{

struct Tally
{
    long allocations = 0;
    long locked = 0;
};

// A host's audio thread: runs one job at a time for the main thread, which
// waits for it.
class AudioThread
{
public:
    AudioThread()
        : thread(
              [this]
              {
                  std::unique_lock<std::mutex> lock(mutex);
                  for (;;)
                  {
                      wake.wait(lock, [this] { return job != nullptr || quit; });
                      if (quit)
                          return;
                      lock.unlock();
                      job();
                      lock.lock();
                      job = nullptr;
                      wake.notify_all();
                  }
              })
    {
        // The thread's first scratch block registers it with the pool of
        // blocks, which may make the system's per-thread slot once.
        Run([] { MTemp first(256); });
    }
    ~AudioThread()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        wake.notify_all();
        thread.join();
    }
    void Run(std::function<void()> work)
    {
        std::unique_lock<std::mutex> lock(mutex);
        job = std::move(work);
        wake.notify_all();
        wake.wait(lock, [this] { return job == nullptr; });
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> job;
    bool quit = false;
    std::thread thread;
};

// Runs body on the audio thread with the trap armed and the locks counted.
template <class F>
void Trapped(AudioThread& audio, Tally& tally, F body)
{
    audio.Run(
        [&]
        {
            MAllocationTrap trap;
            LockCounter::counting = true;
            long const before = LockCounter::locks;
            {
                MRealTimeScope scope;
                body();
            }
            tally.locked += LockCounter::locks - before;
            LockCounter::counting = false;
            tally.allocations += trap.GetCount();
        });
}

// A host's change: the edited value, then the processing value.
void HostSet(MParameter& parameter, double ratio)
{
    parameter.SetParameterEdited(ratio);
    parameter.SetParameterProcessing(ratio);
}

// Every parameter but the type moves, as block k of a host's automation.
void MoveEverythingButTheType(MCrossoverPlugin& p, int k)
{
    auto wave = [k](double rate, double phase)
    {
        return 0.5 + 0.45 * std::sin(rate * k + phase);
    };
    HostSet(p.slope,
            static_cast<double>(k % MCrossoverGeneralizedType::Count) / (MCrossoverGeneralizedType::Count - 1));
    HostSet(p.levelValue, wave(0.9, 0.0));
    HostSet(p.levelSlope, wave(0.4, 1.0));
    HostSet(p.transientRelease, wave(0.3, 2.0));
    HostSet(p.transientResolution, wave(0.5, 3.0));
    HostSet(p.smoothing, wave(0.6, 4.0));
    // The spectral frame changes every fourth block only: a new geometry
    // is a rebuild by the worker.
    if (k % 4 == 0)
        HostSet(p.spectralResolution, wave(0.8, 5.0));
    HostSet(p.tone, wave(0.7, 6.0));
    for (std::size_t b = 0; b < p.bandLimits.size(); ++b)
        HostSet(*p.bandLimits[b], (static_cast<double>(b) + wave(0.2, static_cast<double>(b))) /
                                      static_cast<double>(p.bandLimits.size()));
    for (std::size_t b = 0; b < p.bandGains.size(); ++b)
        HostSet(*p.bandGains[b], wave(0.35, 0.5 * static_cast<double>(b)));
    p.SetBandMuted(k % 3, k % 5 == 0);
}

struct Outcome
{
    Tally tally;
    int adopted = 0;
};

// blocks blocks of 1 to 2048 samples on buses of the given layout; the
// input is also the first output bus every fifth block.
Outcome RunBlocks(Crossover& x, int blocks, bool changeTheType, bool awaitDesign)
{
    MCrossoverPlugin& p = x.p;
    int const bands = p.GetBandCount();
    int const channels = p.dspChannels;
    constexpr int Longest = 2048;
    Buses in(1, x.Slots(), Longest);
    Buses out(bands, x.Slots(), Longest);
    AudioThread audio;
    Outcome run;
    int const adoptedBefore = p.GetAdoptedDesignCount();
    int const counts[] = {512, 128, 1, Longest, 333};
    for (int k = 0; k < blocks; ++k)
    {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < Longest; ++i)
                in.At(0, c)[i] = static_cast<float>(std::sin(0.013 * (i + k * 17) + c));
        int const count = counts[k % 5];
        float* inPointers[MAudioPluginInterface::MaxPointerSlots];
        for (int c = 0; c < x.Slots(); ++c)
            inPointers[c] = k % 5 == 4 ? out.At(0, c).data() : in.At(0, c).data();
        if (k % 5 == 4)
            for (int c = 0; c < channels; ++c)
                std::copy(in.At(0, c).begin(), in.At(0, c).end(), out.At(0, c).begin());
        Trapped(audio, run.tally,
                [&]
                {
                    if (changeTheType && k % 7 == 0)
                        HostSet(p.crossover, static_cast<double>((k / 7) % MCrossoverPlugin::MCrossoverType::Count) /
                                                 (MCrossoverPlugin::MCrossoverType::Count - 1));
                    MoveEverythingButTheType(p, k);
                    p.AnyChangeNotify();
                    p.ProcessBasicPlugin(inPointers, out.Get(), count);
                });
        for (int b = 0; b < bands; ++b)
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < count; ++i)
                    if (!std::isfinite(out.At(b, c)[i]))
                    {
                        ADD_FAILURE() << "band " << b << " channel " << c << " block " << k;
                        return run;
                    }
        // The main thread between blocks; now and then the worker gets time
        // to finish a design.
        ServiceEvents();
        if (k % 6 == 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Once the changes stop, the last design requested is taken over: a
    // loaded machine may starve the worker while every block supersedes
    // its design, so for a type that designs, the blocks go on (still
    // counted) until one is adopted or 20 s have passed.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (awaitDesign && p.GetAdoptedDesignCount() == adoptedBefore && std::chrono::steady_clock::now() < deadline)
    {
        Trapped(audio, run.tally, [&] { p.ProcessBasicPlugin(in.Get(), out.Get(), 256); });
        ServiceEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    run.adopted = p.GetAdoptedDesignCount() - adoptedBefore;
    return run;
}

} // namespace

TEST(CrossoverModuleRealTime, TheBlockAllocatesAndLocksNothingWhileEveryParameterButTheTypeChanges)
{
    // Under a sanitizer nothing is counted; the blocks still run against
    // the worker, for the thread checker.
    for (int type = 0; type < MCrossoverPlugin::MCrossoverType::Count; ++type)
        for (int bands : {3, 6})
        {
            Crossover x(bands, 2, 48000.0, 6, 2048);
            x.Use(type);
            int const mode = MCrossoverPlugin::ProcessingType(type);
            bool const designs = mode <= Type::Hybrid || mode >= Type::Spectrum;
            Outcome const run = RunBlocks(x, 60, false, designs);
            EXPECT_EQ(run.tally.allocations, 0) << "type " << type << ", " << bands << " bands";
            EXPECT_EQ(run.tally.locked, 0) << "type " << type << ", " << bands << " bands";
            // The designs moved with the parameters: built meanwhile and
            // taken over by the blocks.
            if (designs)
            {
                EXPECT_GT(run.adopted, 0) << "type " << type << ", " << bands << " bands";
            }
        }
}

TEST(CrossoverModuleRealTime, TheBlockAllocatesAndLocksNothingWhileTheTypeChangesToo)
{
    // Under a sanitizer nothing is counted; the blocks still run against
    // the worker, for the thread checker.
    for (int channels : {1, 2})
    {
        Crossover x(4, channels, 96000.0, 6, 2048);
        Outcome const run = RunBlocks(x, 200, true, true);
        EXPECT_EQ(run.tally.allocations, 0) << channels << " channels";
        EXPECT_EQ(run.tally.locked, 0) << channels << " channels";
        EXPECT_GT(run.adopted, 0) << channels << " channels";
    }
}

TEST(CrossoverModuleRealTime, AHeavyTypeTakesOverWithinBlocksOfItsRequestAndTheLatencyIsToldOnTheMainThread)
{
    struct Counter : MEventTarget
    {
        int count = 0;
        void On(MOnNotifyParams&) { ++count; }
    } counter;
    Crossover x(3, 2);
    x.p.latencyChangeEvent.Add(&counter, &Counter::On);
    Buses in(1, x.Slots(), 256);
    Buses out(3, x.Slots(), 256);
    AudioThread audio;
    Tally tally;
    Trapped(audio, tally,
            [&]
            {
                HostSet(x.p.crossover, static_cast<double>(Type::LinearPhase) / (Type::Count - 1));
                x.p.AnyChangeNotify();
                x.p.ProcessBasicPlugin(in.Get(), out.Get(), 256);
            });
    // Blocks keep coming while the worker designs; the one after it is done
    // takes over.
    MAwait(
        [&]
        {
            if (x.p.GetModeInForce() == Type::LinearPhase)
                return true;
            EXPECT_EQ(x.p.GetModeInForce(), Type::Analog);
            Trapped(audio, tally, [&] { x.p.ProcessBasicPlugin(in.Get(), out.Get(), 256); });
            return false;
        });
    EXPECT_EQ(x.p.GetModeInForce(), Type::LinearPhase);
    EXPECT_EQ(x.p.GetLatency(), 3072);
    EXPECT_EQ(tally.allocations, 0);
    EXPECT_EQ(tally.locked, 0);
    EXPECT_EQ(counter.count, 0);
    ServiceEvents();
    EXPECT_EQ(counter.count, 1);
    x.p.latencyChangeEvent.Delete(&counter);
}

} // namespace MCrossoverPluginRealTimeTestFile
