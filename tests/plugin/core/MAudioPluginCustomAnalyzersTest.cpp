// The plug-in core's side of the editor's analyzers: set-up, the feed from
// the capture table at the end of every sub-block and the periodic repaint
// of their displays.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "MPluginServices.h"
#include "core/MCustomPluginData.h"
#include "core/StateTestSupport.h"
#include "spectrum/MSpectralAnalyzerAdvanced.h"
#include "support/realtime/MAllocationTrap.h"
#include "threads/MLock.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MAudioPluginCustomAnalyzersTest
{
using Data = MAudioPlugin::MCustomPluginData;
using Analyzer = MSpectralAnalyzerAdvancedT<float, 1024>;
// Matches the analyzer's template argument and the length of each sample buffer, so a capture
// marked with this many samples is exactly full.
constexpr int Count = 1024;

// Counts the blocks an analyzer reports. Relaxed order is enough because the number publishes no
// other data. The destructor unregisters, so no analyzer state keeps a pointer to a dead listener.
struct FrameCounter : Analyzer::Listener
{
    std::atomic<int> frames{0};
    void BlockProcessed(Analyzer::State&) override { frames.fetch_add(1, std::memory_order_relaxed); }
    ~FrameCounter() override { RemoveFromAllStates(); }
};

// A definition-driven plug-in with an analyzer in slot 2 and a capture
// table of two channels per slot.
class AnalyzerPlugin : public StateTest::StatePlugin
{
public:
    AnalyzerPlugin() : samples(2, std::vector<float>(Count))
    {
        customPluginData = new Data();
        for (int i = 0; i < Count; ++i)
            samples[0][std::size_t(i)] = samples[1][std::size_t(i)] = float(0.5 * std::sin(0.07 * i));
        // Every one of the 16 captures refers to the same two buffers, so the sample vectors must
        // not be resized afterwards.
        for (auto& capture : captures)
            for (auto& channel : samples)
                capture.channels.Add(channel.data());
        GetShared().captures = captures;
        dspChannels = 2;
        sampleRate = 48000.0;
        analyzer = new Analyzer;
        analyzer->fftSizePow = 9;
        analyzer->enableWhenHidden = 1;
        customPluginData->analyzers[2].Set(analyzer);
    }
    // The table is a member and dies before the base class destructor runs, so the shared pointer
    // to it is cleared first.
    ~AnalyzerPlugin() override { GetShared().captures = nullptr; }

    using MAudioPlugin::InitializeCustomAnalyzers;
    using MAudioPlugin::ProcessCustomAnalyzers;
    using MAudioPlugin::UpdateCustomAnalyzers;
    Data& D() { return *customPluginData; }

    std::vector<std::vector<float>> samples;
    MPluginShared::Capture captures[16];
    Analyzer* analyzer = nullptr;
};

// Set-up happens if the set is active or the call forces it. With neither, the analyzer keeps a
// rate of 0 and no lock; otherwise it gets the plug-in's 48000 and a pointer to its automation
// lock.
TEST(CustomAnalyzers, SetUpHandsOverTheLockAndTheRateWhenActiveOrForced)
{
    struct Case
    {
        std::uint8_t active;
        char force;
        bool initialized;
    };
    for (Case c : {Case{0, 0, false}, Case{0, 1, true}, Case{1, 0, true}})
    {
        AnalyzerPlugin p;
        p.D().analyzersActive = c.active;
        p.InitializeCustomAnalyzers(c.force);
        EXPECT_EQ(p.analyzer->GetSampleRate(), c.initialized ? 48000.0 : 0.0);
        EXPECT_EQ(p.analyzer->synchronizer, c.initialized ? &p.GetAutomationLock() : nullptr);
    }
}

TEST(CustomAnalyzers, CapturesFeedTheirAnalyzerAndAreEmptiedUnlessTheSetIsBusy)
{
    AnalyzerPlugin p;
    p.D().analyzersActive = 1;
    p.InitializeCustomAnalyzers(0);
    FrameCounter counter;
    p.analyzer->stateA.RegisterListener(counter);
    p.captures[2].captured = Count;
    // An arbitrary value other than zero, so that the later check for 0 proves the feed resets the
    // counter too.
    p.captures[2].counter = 7;
    p.captures[5].captured = Count; // no analyzer in this slot
    {
        // The GUI holds the set's lock: the sub-block leaves everything.
        std::atomic<bool> held{false}, release{false};
        // The lock is taken on a second thread so that the call below meets one held by somebody
        // else. The held flag is set only after Enter, and the test waits for it.
        std::thread gui(
            [&]
            {
                p.D().analyzerLock.Enter();
                held = true;
                while (!release.load())
                    std::this_thread::yield();
                p.D().analyzerLock.Exit();
            });
        while (!held.load())
            std::this_thread::yield();
        // This must return without waiting for the lock. The release flag is set only afterwards,
        // so a blocking feed would hang the test here.
        p.ProcessCustomAnalyzers();
        release = true;
        gui.join();
    }
    EXPECT_EQ(p.captures[2].captured, Count);
    EXPECT_EQ(counter.frames.load(), 0);
    // With the lock free, slot 2 is fed and emptied. Slot 5 keeps its 1024 samples because it has
    // no analyzer to take them.
    p.ProcessCustomAnalyzers();
    EXPECT_EQ(p.captures[2].captured, 0);
    EXPECT_EQ(p.captures[2].counter, 0);
    EXPECT_EQ(p.captures[5].captured, Count);
    EXPECT_GT(counter.frames.load(), 0);

    // An inactive set is not fed.
    p.D().analyzersActive = 0;
    p.captures[2].captured = Count;
    p.ProcessCustomAnalyzers();
    EXPECT_EQ(p.captures[2].captured, Count);
}

TEST(CustomAnalyzers, TheUpdateRepaintsTheDisplaysOfActiveAnalyzers)
{
    // Static because the local struct below cannot use automatic variables. It is set to zero
    // separately, since the initializer runs only once even if the test is repeated in one
    // process.
    static int invalidated = 0;
    invalidated = 0;
    struct : MControlRepaint
    {
        void InvalidateControl(MControl&) override { ++invalidated; }
    } repaint;
    MScopedService<MControlRepaint> const installed(MControlRepaint::Installed, repaint);
    int dummy[2] = {};
    AnalyzerPlugin p;
    p.D().analyzersActive = 1;
    // The integers only lend two distinct addresses to act as displays. The repaint stub counts
    // calls and does not look at its argument.
    EXPECT_TRUE(p.analyzer->AttachDisplay(*reinterpret_cast<MControl*>(&dummy[0])));
    EXPECT_TRUE(p.analyzer->AttachDisplay(*reinterpret_cast<MControl*>(&dummy[1])));
    // Before its set-up the spectrum is not active.
    p.UpdateCustomAnalyzers();
    EXPECT_EQ(invalidated, 0);
    p.InitializeCustomAnalyzers(0);
    // One repaint for each attached display: the count goes from 0 to 2, and to 3 after one
    // display has been detached.
    p.UpdateCustomAnalyzers();
    EXPECT_EQ(invalidated, 2);
    p.analyzer->DetachDisplay(*reinterpret_cast<MControl*>(&dummy[0]));
    p.UpdateCustomAnalyzers();
    EXPECT_EQ(invalidated, 3);
}

TEST(CustomAnalyzers, TheFeedAllocatesNothingWhileAnotherThreadSavesAndSetsUp)
{
    AnalyzerPlugin p;
    p.D().analyzersActive = 1;
    p.InitializeCustomAnalyzers(0);
    // Warms up with 64 blocks of 256 samples, so that allocations made on first use happen before
    // counting starts.
    for (int i = 0; i < 64; ++i)
    {
        p.captures[2].captured = 256;
        p.ProcessCustomAnalyzers();
    }
    std::atomic<bool> stop{false};
    // A plain variable is enough: the audio thread writes it and the test reads it only after
    // join. The -1 differs from every valid count, so a missing result cannot pass as zero.
    long allocations = -1;
    std::thread audio(
        [&]
        {
            MAllocationTrap trap;
            for (int i = 0; i < 2000; ++i)
            {
                // Set again on each pass because a successful feed empties the capture. A pass
                // that finds the set busy leaves it at 256, and the next one offers the same
                // amount.
                p.captures[2].captured = 256;
                p.ProcessCustomAnalyzers();
            }
            allocations = trap.GetCount();
            stop = true;
        });
    // While the audio thread feeds, this thread keeps saving, loading and setting up the same
    // analyzer. It allocates for its XML items, yet the expected count stays zero, since only the
    // feed is being measured.
    while (!stop.load())
    {
        MXmlItem item("Analyzer");
        MXmlStore save(item, true);
        p.analyzer->Store(save);
        MXmlStore load(item, false);
        p.analyzer->Store(load);
        p.analyzer->Initialize(48000.0, 1);
        std::this_thread::yield();
    }
    audio.join();
    // The count means something only where the trap is available. Elsewhere the test still runs
    // both threads against each other.
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(allocations, 0);
    }
}
} // namespace MAudioPluginCustomAnalyzersTest
