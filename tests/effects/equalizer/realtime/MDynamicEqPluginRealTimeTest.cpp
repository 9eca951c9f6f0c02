// The dynamic equalizer module on the audio thread: blocks of the module's
// own path and of a voice, with all six global parameters and the band
// gains automated every block, the analyzer fed and rebuilds asked for by
// dry/wet and shift, allocate nothing and take no blocking lock; the
// rebuilds run on the pool and are heard from a later block. Then the same
// with real threads while the main thread edits bands and updates the
// views, and while the automatic equalizer analyses and equalizes, for the
// thread sanitizer.

#include "equalizer/MDynamicEqPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "LockCounter.h"
#include "MPluginCreateParams.h"
#include "core/MVoiceInfo.h"
#include "equalizer/MEqualizerCutParameters.h"
#include "equalizer/MParameterExtEQ.h"
#include "events/MDeferredNotification.h"
#include "events/MRealTimeScope.h"
#include "kernel/events/MEventTestSupport.h"
#include "support/SanitizedBuild.h"
#include "support/realtime/MAllocationTrap.h"
#include "support/threads/MAwait.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MDynamicEqPluginRealTimeTestFile
{

namespace
{
using Type = MDynamicEqProcessorFilters::FilterType;
constexpr int Block = 256;

void ServiceEvents()
{
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
}

// The module as the grid makes it, set up for stereo, with every band in
// use: dynamics of every kind (side chain, input measurement, transient,
// delay, partial link, harmonics, band-pass), static bands and both cuts.
struct Module
{
    Module() : plugin(static_cast<MDynamicEqPlugin&>(MAutoDynamicEqPluginBasicInterface(Params())))
    {
        if (MAudioPluginBase::AutomationCompatibilityMode == -1)
            MAudioPluginBase::AutomationCompatibilityMode = 0;
        plugin.InitializePlugin();
        plugin.sampleRate = 48000.0;
        plugin.dspChannels = 2;
        plugin.processingChannels = 2;
        plugin.maxBlockSize = Block;
        plugin.SetupBasicPlugin();
        plugin.analyzer.enableWhenHidden = 1;
        plugin.analyzer.PrepareForReader();
        MDynamicEqPlugin::Processor& eq = plugin.processor;
        const int types[] = {Type::LowShelfHO, Type::Peak, Type::Peak,       Type::PeakAnalog,
                             Type::Peak,       Type::Peak, Type::HighShelfHO};
        for (int i = 0; i < 7; ++i)
        {
            MEqualizerBandPoint& b = eq.GetBandPoint(i);
            b.Enabled = true;
            b.type = types[i];
            b.X = 1.8 + 0.35 * i;
            b.Y = i % 2 ? 3.0 : -4.0;
            b.dynamics.depth = i == 1 ? 0.0 : -6.0;
            b.dynamics.sideChain = i == 2;
            b.dynamics.inputMeasurement = i == 3;
            b.dynamics.transient = i == 4 ? 0.6 : 0.0;
            b.dynamics.detectorDelay = i == 4 ? 0.003 : 0.0;
            b.dynamics.linkChannels = i == 5 ? 0.5 : 1.0;
            b.dynamics.bandPassEnabled = i == 5;
            b.harmonicsDepth = i == 6 ? 0.5 : 0.0;
            b.harmonicsMaxCount = i == 6 ? 3 : 0;
        }
        MEqualizerCutParameters& cuts = *eq.GetCutParameters();
        cuts.highPassFrequency->SetParameterProcessing(0.1);
        cuts.lowPassFrequency->SetParameterProcessing(0.8);
        eq.TakeProcessingCopies();
        eq.Initialize();
    }
    ~Module()
    {
        plugin.DestroyPlugin();
        delete &plugin;
    }
    static MPluginCreateParams& Params()
    {
        static MPluginCreateParams params(nullptr, "Driftchamber", "Reverb");
        return params;
    }

    // Host automation within a block: every global, one band's gain, the
    // cut frequencies.
    void Automate(int b)
    {
        MDynamicEqPlugin::Processor& eq = plugin.processor;
        auto ratio = [b](int k)
        {
            return 0.5 + 0.4 * std::sin(0.37 * b + k);
        };
        eq.dryWetParameter.SetParameterProcessing(0.6 + 0.4 * ratio(0));
        eq.shiftParameter.SetParameterProcessing(0.45 + 0.1 * ratio(1));
        eq.inputGainParameter.SetParameterProcessing(ratio(2));
        eq.outputGainParameter.SetParameterProcessing(ratio(3));
        eq.softSaturationParameter.SetParameterProcessing(ratio(4));
        eq.analogParameter.SetParameterProcessing(0.5 * ratio(5));
        MParameterExtEQ& ext = eq.GetParameterExtension();
        ext.GetBand(b % 7).gain.SetParameterProcessing(0.3 + 0.4 * ratio(6));
        eq.GetCutParameters()->highPassFrequency->SetParameterProcessing(0.1 + 0.1 * ratio(7));
    }

    MDynamicEqPlugin& plugin;
};

// A stereo block with its side chain in the bus after the main one.
struct Buffers
{
    std::vector<std::vector<float>> data = std::vector<std::vector<float>>(4, std::vector<float>(Block));
    float* in[4] = {data[0].data(), data[1].data(), data[2].data(), data[3].data()};
    float* out[2] = {data[0].data(), data[1].data()};
    void Fill(int b)
    {
        for (int i = 0; i < Block; ++i)
        {
            const double t = static_cast<double>(b * Block + i);
            data[0][i] = static_cast<float>(0.5 * std::sin(0.05 * t) + 0.2 * std::sin(0.9 * t));
            data[1][i] = static_cast<float>(0.4 * std::sin(0.07 * t));
            data[2][i] = static_cast<float>(0.6 * std::sin(0.02 * t));
            data[3][i] = static_cast<float>(0.3 * std::sin(0.3 * t));
        }
    }
};

// Room for one voice of the module.
struct Voice
{
    explicit Voice(MDynamicEqPlugin& plugin)
        : memory(std::make_unique<unsigned char[]>(static_cast<size_t>(plugin.AllocateVoice(nullptr)) + 64))
    {
        void* p = memory.get();
        std::size_t room = static_cast<size_t>(plugin.AllocateVoice(nullptr)) + 64;
        data = static_cast<MVoiceData*>(
            std::align(alignof(MDynamicEqPlugin::MVoice), sizeof(MDynamicEqPlugin::MVoice), p, room));
        plugin.AllocateVoice(data);
    }
    ~Voice() { data->~MVoiceData(); }
    std::unique_ptr<unsigned char[]> memory;
    MVoiceData* data = nullptr;
};
} // namespace

TEST(DynamicEqModuleRealTime, BlocksAndVoicesWithEverythingAutomatedAllocateAndLockNothing)
{
    Module m;
    MDynamicEqPlugin::Processor& eq = m.plugin.processor;
    Voice voice(m.plugin);
    MVoiceInfo info;
    Buffers own, voiced;
    const int firstBuilds = eq.GetBuildCount();
    const int lengths[] = {Block, 64, 1, 200, Block, 129};
    long allocations = 0;
    long locked = 0;
    double sum = 0.0;
    for (int b = 0; b < 400; ++b)
    {
        own.Fill(b);
        voiced.Fill(b + 3);
        const int n = lengths[b % 6];
        {
            MRealTimeScope realTime;
            MAllocationTrap trap;
            LockCounter::counting = true;
            const long before = LockCounter::locks;
            if (b == 0)
            {
                EXPECT_TRUE(m.plugin.CreateVoice(info, voice.data));
            }
            m.Automate(b);
            m.plugin.ProcessBasicPlugin(own.in, own.out, n);
            m.plugin.ProcessVoicesBefore(n);
            m.plugin.ProcessVoice(info, voice.data, voiced.in, voiced.out, n, 0);
            locked += LockCounter::locks - before;
            LockCounter::counting = false;
            allocations += trap.GetCount();
        }
        sum += own.data[0][0] + voiced.data[1][0];
        // The main thread's views.
        if (b % 8 == 0)
        {
            ServiceEvents();
            m.plugin.ProcessUpdate();
        }
        // Now and then the pool gets time to rebuild.
        if (b % 50 == 49)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(allocations, 0);
    }
#if !DRIFT_SANITIZED_BUILD
    EXPECT_EQ(locked, 0);
#endif
    EXPECT_TRUE(std::isfinite(sum));
    MAwait([&] { return eq.GetBuildCount() != firstBuilds; });
    EXPECT_GT(eq.GetBuildCount(), firstBuilds) << "dry/wet and shift were rebuilt on the pool";
    EXPECT_GT(eq.GetFilterCount(), 7);
    ServiceEvents();
}

// Real threads: the audio thread runs the module and a voice with the
// globals automated while the main thread edits bands through their
// parameters, asks for rebuilds and updates the views.
TEST(DynamicEqModuleRealTime, MainThreadEditsWhileBlocksRun)
{
    Module m;
    MDynamicEqPlugin::Processor& eq = m.plugin.processor;
    Voice voice(m.plugin);
    MVoiceInfo info;
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::atomic<long> audioAllocations{0};
    std::thread audio(
        [&]
        {
            Buffers own, voiced;
            MRealTimeScope realTime;
            MAllocationTrap trap;
            double sum = 0.0;
            EXPECT_TRUE(m.plugin.CreateVoice(info, voice.data));
            for (int b = 0; !done.load() || b < 200; ++b)
            {
                own.Fill(b);
                voiced.Fill(b + 1);
                m.Automate(b);
                m.plugin.ProcessBasicPlugin(own.in, own.out, Block);
                m.plugin.ProcessVoicesBefore(Block);
                m.plugin.ProcessVoice(info, voice.data, voiced.in, voiced.out, Block, 0);
                sum += own.data[0][0] + voiced.data[0][0];
                blocks.fetch_add(1);
            }
            audioAllocations = trap.GetCount();
            EXPECT_TRUE(std::isfinite(sum));
        });
    const int steps = DRIFT_SANITIZED_BUILD ? 30 : 120;
    MParameterExtEQ& ext = eq.GetParameterExtension();
    for (int s = 1; s <= steps; ++s)
    {
        const int until = blocks.load() + 5;
        while (blocks.load() < until)
            std::this_thread::yield();
        // A band edit as the editor makes it, and the views' update.
        MParameterExtEQ::MBandParameters& band = ext.GetBand(s % 7);
        band.frequency.SetParameterEdited(0.2 + 0.05 * (s % 10));
        band.frequency.InitializeByEdited();
        band.dynamic->dynamics.SetParameterEdited(s % 2 ? 0.3 : 0.45);
        band.dynamic->dynamics.InitializeByEdited();
        ServiceEvents();
        m.plugin.ProcessUpdate();
        (void)m.plugin.GetTailSamples();
    }
    const int at = blocks.load();
    while (blocks.load() < at + 3)
        std::this_thread::yield();
    done = true;
    audio.join();
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(audioAllocations.load(), 0);
    }
    ServiceEvents();
}

// The automatic equalizer under real threads: while blocks run, the main
// thread starts and ends target and source analyses (the accumulation's
// reset handed to the audio thread, the results collected once it stopped
// adding) and equalizes, the fit on the pool writing the bands under the
// processing lock that blocks only try; the audio thread allocates
// nothing throughout.
TEST(DynamicEqModuleRealTime, AnalysesAndAnEqualizationWhileBlocksRun)
{
    Module m;
    auto& core = m.plugin.autoEqualizer;
    core.adaptionAlgorithm = MFAAlgorithm::Optimized;
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::atomic<long> audioAllocations{0};
    std::thread audio(
        [&]
        {
            Buffers own;
            MRealTimeScope realTime;
            MAllocationTrap trap;
            for (int b = 0; !done.load(); ++b)
            {
                own.Fill(b);
                m.plugin.ProcessBasicPlugin(own.in, own.out, Block);
                blocks.fetch_add(1);
            }
            audioAllocations = trap.GetCount();
        });
    auto waitBlocks = [&](int n)
    {
        const int until = blocks.load() + n;
        while (blocks.load() < until)
            std::this_thread::yield();
    };
    MParameterBool* buttons[] = {&m.plugin.analyseTargetButton, &m.plugin.analyseSourceFromSideChainButton};
    const int rounds = DRIFT_SANITIZED_BUILD ? 2 : 4;
    for (int r = 0; r < rounds; ++r)
        for (MParameterBool* button : buttons)
        {
            button->SetParameterEdited(1.0);
            ServiceEvents();
            waitBlocks(40);
            button->SetParameterEdited(0.0);
            ServiceEvents();
        }
    EXPECT_EQ(core.targetDefined, 1);
    EXPECT_EQ(core.sourceDefined, 1);
    m.plugin.equalizeButton.SetParameterEdited(1.0);
    ServiceEvents();
    core.WaitForFit();
    EXPECT_TRUE(core.GetLastMessage().IsEmpty());
    waitBlocks(10);
    done = true;
    audio.join();
    int enabled = 0;
    for (int i = 0; i < m.plugin.processor.bands.GetCount(); ++i)
        enabled += m.plugin.processor.bands[i].Enabled ? 1 : 0;
    EXPECT_GE(enabled, 1);
    if (MAllocationTrap::Available())
    {
        EXPECT_EQ(audioAllocations.load(), 0);
    }
    ServiceEvents();
}

} // namespace MDynamicEqPluginRealTimeTestFile
