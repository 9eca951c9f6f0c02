// The reverb's dynamics section and equalizer slots on the audio thread,
// through the core's block processing: every block automates the section's
// settings (its change path runs on the audio thread), the slots' dry/wet
// and shift (rebuilds on the pool) and a band gain, with both slots on at
// two locations and dynamic bands; the armed blocks allocate nothing and
// take no blocking lock, and the last settings arrive once the changes stop.
#include "AudioThreadProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "effects/reverb/VastcaveTestSupport.h"
#include "equalizer/MParameterExtEQ.h"
#include "events/MDeferredNotification.h"
#include "events/MRealTimeScope.h"
#include "kernel/events/MEventTestSupport.h"
#include "midi/MMIDIState.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace VastcaveSectionsRealTimeTestFile
{
namespace
{
constexpr int Block = 128;

void ServiceEvents()
{
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
}

struct CoreModule : VastcaveConfiguration
{
    CoreModule() : params(nullptr, "Vastcave", "Reverb"), plugin(params), in(4, Block), out(2, Block)
    {
        plugin.InitializePluginFeatures();
        plugin.interfaceSampleRate = 48000;
        plugin.fullChannels = 2;
        plugin.maxBlockSize = Block;
        plugin.Setup();
    }
    void Run(int b)
    {
        for (int i = 0; i < Block; ++i)
        {
            double const t = static_cast<double>(Block * b + i);
            in[0][i] = static_cast<float>(0.4 * std::sin(0.01 * t) + 0.1 * std::sin(0.3 * t));
            in[1][i] = static_cast<float>(0.3 * std::sin(0.013 * t));
            in[2][i] = static_cast<float>(0.5 * std::sin(0.002 * t));
            in[3][i] = in[2][i];
        }
        AudioThreadProbe::Arm(true);
        plugin.Full_Process(in.Get(), out.Get(), Block, MMIDIState());
        AudioThreadProbe::Arm(false);
    }
    MPluginCreateParams params;
    MVastcavePlugin plugin;
    Channels in;
    Channels out;
};

// As host automation sets a value: edited, then the processing step.
void Automate(MParameter& parameter, double ratio)
{
    parameter.SetParameterEdited(ratio);
    parameter.SetParameterProcessing(parameter.GetParameterEdited());
}

void SetBands(MVastcaveEQData::Processor& eq)
{
    using Type = MDynamicEqProcessorFilters::FilterType;
    for (int i = 0; i < eq.GetBandPointCount(); ++i)
    {
        MEqualizerBandPoint& b = eq.GetBandPoint(i);
        b.Enabled = true;
        b.type = i == 0 ? Type::LowShelfHO : Type::Peak;
        b.X = 2.0 + 0.4 * i;
        b.Y = i % 2 ? 3.0 : -3.0;
        b.dynamics.depth = -6.0;
        b.dynamics.sideChain = i == 2;
        b.dynamics.inputMeasurement = i == 3;
        b.dynamics.linkChannels = i == 4 ? 0.5 : 1.0;
    }
    eq.TakeProcessingCopies();
    eq.Initialize();
}
// The event lists guarded as in the running system.
class VastcaveSectionsRealTime : public EventLockTest
{
};
} // namespace

TEST_F(VastcaveSectionsRealTime, DynamicsAndEqualizerSlotsUnderAutomationAllocateNothing)
{
    CoreModule m;
    MVastcavePlugin& p = m.plugin;
    for (auto& g : p.early)
        SetSwitch(g.group, false);
    for (auto& g : p.late)
        SetSwitch(g.group, false);
    MVastcaveDynamicsData& d = p.dynamics;
    SetSwitch(d.group, true);
    SetSwitch(d.compressor, true);
    for (int slot = 0; slot < 2; ++slot)
    {
        SetSwitch(p.eq[slot].group, true);
        p.eq[slot].analyzer.enableWhenHidden = true;
        p.eq[slot].analyzer.PrepareForReader();
        SetBands(p.eq[slot].processor);
    }
    p.eq[0].location.SetIndex(MVastcaveEQLocation::Input);
    p.eq[1].location.SetIndex(MVastcaveEQLocation::ReverbAfterDynamics);
    // Warm up: the change path, the first records and rebuilds.
    for (int b = 0; b < 4; ++b)
    {
        m.Run(b);
        ServiceEvents();
    }
    int const built = d.buildCount.load();
    AudioThreadProbe::Clear();
    for (int b = 0; b < 300; ++b)
    {
        double const r = 0.5 + 0.4 * std::sin(0.37 * b);
        Automate(d.lookAhead, 0.2 * r);
        Automate(d.gateThreshold, r);
        Automate(d.compressorRatio, 1.0 - r);
        Automate(d.attack, r);
        Automate(d.frequencyMax, r);
        Automate(d.sideChain, b % 20 < 10 ? 1.0 : 0.0);
        Automate(d.drySideChain, b % 30 < 15 ? 1.0 : 0.0);
        Automate(d.pre, b % 50 < 25 ? 1.0 : 0.0);
        for (auto& e : p.eq)
        {
            Automate(e.processor.dryWetParameter, 0.5 + 0.5 * r);
            Automate(e.processor.shiftParameter, 0.45 + 0.1 * r);
            Automate(e.processor.softSaturationParameter, r);
            e.processor.GetParameterExtension().GetBand(b % 5).gain.SetParameterProcessing(0.3 + 0.4 * r);
        }
        m.Run(b);
        // The main thread serves what the blocks asked for.
        if (b % 3 == 0)
            ServiceEvents();
    }
    AudioThreadProbe::Counts const c = AudioThreadProbe::Read();
    std::printf("allocations %ld releases %ld locks %ld dynamics builds %d\n", c.allocations, c.releases, c.locks,
                d.buildCount.load() - built);
    EXPECT_EQ(c.locks, 0);
    if (AudioThreadProbe::Available())
    {
        EXPECT_EQ(c.allocations, 0);
        EXPECT_EQ(c.releases, 0);
    }
    EXPECT_GT(d.buildCount.load(), built) << "the changes reached the engine";
    for (int i = 0; i < Block; ++i)
        ASSERT_TRUE(std::isfinite(m.out[0][i]) && std::isfinite(m.out[1][i]));

    // Once the changes stop, the last settings run within a few blocks.
    int const wanted = static_cast<int>(std::nearbyint(d.lookAhead.GetProcessingValue() * 48000.0));
    for (int b = 0; b < 20 && d.engine.lookAhead != wanted; ++b)
    {
        ServiceEvents();
        m.Run(300 + b);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(d.engine.lookAhead, wanted);
    EXPECT_EQ(d.engine.sideChainSecondaryChannel, d.sideChain.IsOn() || d.drySideChain.IsOn());
}

// The same with real threads: an audio thread runs and automates blocks
// while the main thread serves the section's build requests, refreshes the
// editor side and edits a slot's band, for the thread sanitizer.
TEST_F(VastcaveSectionsRealTime, BlocksBesideTheMainThreadsBuildsAndEdits)
{
    CoreModule m;
    MVastcavePlugin& p = m.plugin;
    MVastcaveDynamicsData& d = p.dynamics;
    SetSwitch(d.group, true);
    SetSwitch(d.compressor, true);
    for (int slot = 0; slot < 2; ++slot)
    {
        SetSwitch(p.eq[slot].group, true);
        SetBands(p.eq[slot].processor);
    }
    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            // Host automation arrives on the audio thread, as in a block.
            MRealTimeScope realTime;
            // 400 blocks at least, and on until the main thread has served
            // a build of the changes: a fast block loop on a busy machine
            // could otherwise end before the main thread ran at all. The
            // deadline is there only for a hang.
            auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            for (int b = 0; b < 400 || (d.buildCount.load() <= 1 && std::chrono::steady_clock::now() < deadline); ++b)
            {
                double const r = 0.5 + 0.4 * std::sin(0.37 * b);
                Automate(d.lookAhead, 0.2 * r);
                Automate(d.gateThreshold, r);
                Automate(d.drySideChain, b % 30 < 15 ? 1.0 : 0.0);
                Automate(p.eq[0].processor.dryWetParameter, 0.5 + 0.5 * r);
                Automate(p.eq[1].processor.shiftParameter, 0.45 + 0.1 * r);
                m.Run(b);
            }
            done = true;
        });
    int edits = 0;
    while (!done.load())
    {
        ServiceEvents();
        p.ProcessUpdate();
        if (++edits % 50 == 0)
            p.eq[0].processor.GetParameterExtension().GetBand(edits / 50 % 5).gain.SetParameterEdited(0.3);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    audio.join();
    ServiceEvents();
    EXPECT_GT(d.buildCount.load(), 1);
    for (int i = 0; i < Block; ++i)
        ASSERT_TRUE(std::isfinite(m.out[0][i]) && std::isfinite(m.out[1][i]));
}

} // namespace VastcaveSectionsRealTimeTestFile
