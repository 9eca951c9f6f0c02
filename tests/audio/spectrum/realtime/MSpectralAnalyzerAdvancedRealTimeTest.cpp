// The advanced analyzer's intake on the audio thread while the main thread
// saves, loads and re-initialises it in a loop: the intake allocates nothing
// and never waits. Under ThreadSanitizer the same run checks the settings
// that both sides touch for races (the counters are off there).

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "spectrum/MSpectralAnalyzerAdvanced.h"
#include "support/realtime/MAllocationTrap.h"
#include "support/realtime/MWaitProbe.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MSpectralAnalyzerAdvancedRealTimeTest
{
using Analyzer = MSpectralAnalyzerAdvancedT<float, 1024>;

TEST(SpectralAnalyzerAdvancedRealTime, TheIntakeNeitherAllocatesNorWaitsWhileAnotherThreadSetsUp)
{
    Analyzer a;
    a.options = std::uint8_t(a.options | 6);
    a.source = 3;
    a.channelMode = MSpectralAnalyzerChannelMode::LeftAndRight;
    a.fftSizePow = 11;
    a.enableWhenHidden = 1;
    a.Initialize(48000.0, 1);

    constexpr int Block = 64;
    constexpr int Blocks = 256;
    std::vector<float> x(std::size_t(Block) * Blocks), y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        x[i] = float(0.5 * std::sin(0.05 * double(i)));
        y[i] = float(0.25 * std::sin(0.11 * double(i)));
    }
    auto feed = [&](int first, int count)
    {
        for (int b = first; b < first + count; ++b)
        {
            float* set[2] = {x.data() + b * Block, y.data() + b * Block};
            a.Process(set, set, set, Block, 2);
            a.ProcessInput(set, set, Block, 2);
            a.ProcessOutput(set, Block, 2);
            a.ProcessSilence(Block);
        }
    };
    // The kernels bind their builds on first use, as in a host's first
    // blocks; the check is of the steady state.
    feed(0, Blocks);
    std::atomic<bool> stop{false};
    long allocations = -1, waits = -1;
    std::thread audio(
        [&]
        {
            MAllocationTrap trap;
            MWaitProbe probe;
            for (int round = 0; round < 20; ++round)
                feed(0, Blocks);
            allocations = trap.GetCount();
            waits = probe.GetTotal();
            stop.store(true);
        });
    int rounds = 0;
    while (!stop.load())
    {
        MXmlItem item("Analyzer");
        {
            MXmlStore save(item, true);
            a.Store(save);
        }
        item.SetAttribute(MStringAndHashT<24>(MStringT<60>("Source")), MVariant(MStringT<60>(rounds & 1 ? "4" : "3")));
        {
            MXmlStore load(item, false);
            a.Store(load);
        }
        a.superResolution = char(rounds & 1);
        a.Initialize(48000.0, 1);
        ++rounds;
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_GT(rounds, 0);
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(allocations, 0);
    }
    if (MWaitProbe::Available())
    {
        EXPECT_EQ(waits, 0);
    }
}
} // namespace MSpectralAnalyzerAdvancedRealTimeTest
