// The analyzer's audio side against a reader and a set-up thread running at
// the same time: the feeding thread allocates nothing and never waits,
// while the reader maps results in a loop and the main thread rebuilds and
// resets the state and changes its listeners. Under ThreadSanitizer the
// same run checks the hand-off for races (the counters are off there).

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "spectrum/MSpectralAnalyzer.h"
#include "support/realtime/MAllocationTrap.h"
#include "support/realtime/MWaitProbe.h"

namespace MSpectralAnalyzerRealTimeTest
{
using Analyzer = MSpectralAnalyzerT<float, 1024>;

struct FrameCounter : Analyzer::Listener
{
    std::atomic<int> frames{0};
    void BlockProcessed(Analyzer::State&) override { frames.fetch_add(1, std::memory_order_relaxed); }
    ~FrameCounter() override { RemoveFromAllStates(); }
};

TEST(SpectralAnalyzerRealTime, TheFeedingThreadNeitherAllocatesNorWaitsWhileOthersReadAndRebuild)
{
    for (double rate : {48000.0, 192000.0})
    {
        Analyzer a;
        a.Initialize(rate, 2048, 20000, 0.25);
        Analyzer::State s;
        Analyzer::StateSettings settings;
        settings.time = 0.2;
        settings.overlap = 0.75;
        a.InitializeState(s, settings);
        FrameCounter counter;
        s.RegisterListener(counter);

        constexpr int Block = 256;
        std::vector<float> x(std::size_t(Block) * 64);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = float(0.5 * std::sin(0.05 * double(i)));
        // The kernels bind their builds on first use, as in a host's first
        // blocks; the check is of the steady state.
        for (std::size_t at = 0; at < x.size(); at += Block)
            a.ProcessSamples(s, x.data() + at, Block);
        std::atomic<bool> stop{false};
        long allocations = -1, waits = -1;
        std::thread audio(
            [&]
            {
                MAllocationTrap trap;
                MWaitProbe probe;
                for (int round = 0; round < 60; ++round)
                    for (std::size_t at = 0; at < x.size(); at += Block)
                        a.ProcessSamples(s, x.data() + at, Block);
                allocations = trap.GetCount();
                waits = probe.GetTotal();
                stop.store(true);
            });
        std::thread reader(
            [&]
            {
                Analyzer::Spectrum r;
                while (!stop.load())
                    for (int t = 0; t < 5; ++t)
                        a.GetResults(s, r, MSpectralAnalyzerBlockProcessorType::Enum(t), 0.3);
            });
        int rounds = 0;
        while (!stop.load())
        {
            settings.multiStage = char(rounds & 1);
            settings.time = 0.1 + 0.05 * (rounds % 3);
            a.InitializeState(s, settings);
            a.ResetState(s);
            FrameCounter passing;
            s.RegisterListener(passing);
            s.RemoveListener(passing);
            ++rounds;
            std::this_thread::yield();
        }
        audio.join();
        reader.join();
        EXPECT_GT(counter.frames.load(), 0);
        if (MAllocationTrap::Available())
        {
            EXPECT_EQ(allocations, 0) << rate;
        }
        if (MWaitProbe::Available())
        {
            EXPECT_EQ(waits, 0) << rate;
        }
    }
}
} // namespace MSpectralAnalyzerRealTimeTest
