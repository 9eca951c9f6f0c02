// The reverb module's dynamics section: its parameters as declared, the
// engine settings its update builds from them, the block's detector
// sources and meter feeding, and what it does to the reverb.
#include "VastcaveTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

#include "events/MDeferredNotification.h"
#include "graphs/MGraph.h"
#include "graphs/MGraphEditor.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestStyle.h"
#include "drawer/MStyleEnums.h"
#include "core/MControl.h"
#include "graphs/envelope/MEnvelopeGraph.h"
#include "reverb/MVastcaveDynamicsGraphs.h"
#include "events/MRealTimeScope.h"
#include "presets/MPresetManagerPluginGroup.h"
#include "threads/MLock.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MVastcaveDynamicsTestFile
{
namespace
{

void PassTaps(MVastcaveEarlyGenerator&, int, float const* in, float* out, float*, int count, double& normalisation)
{
    std::copy_n(in, count, out);
    normalisation = 1.0;
}

// A late network that puts out a fixed value whatever it hears.
class ConstantNetwork : public MRS::Processor
{
public:
    explicit ConstantNetwork(float v) : value(v) {}
    void ProcessChannel(int, float*, float* out, int samples) override { std::fill_n(out, samples, value); }
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override
    {
        for (int c = 0; c < channels; ++c)
            ProcessChannel(c, in[c], out[c], samples);
    }
    float value;
};

// A module with every generator off, wet only, and the dynamics section on
// (its update built and taken).
struct Rig
{
    explicit Rig(int samples = 4800) : module(48000, 2, samples), in(4, samples), out(2, samples), n(samples)
    {
        MVastcavePlugin& p = module.plugin;
        for (auto& g : p.early)
        {
            g.tapRenderer = &PassTaps;
            SetSwitch(g.group, false);
        }
        for (auto& g : p.late)
            SetSwitch(g.group, false);
        SetValue(p.dryWet, 1.0);
        SetSwitch(p.dynamics.group, true);
        Update();
    }
    MVastcavePlugin& Plugin() { return module.plugin; }
    MVastcaveDynamicsData& Dynamics() { return module.plugin.dynamics; }
    // The change notification, and the record taken as the next block's
    // start takes it.
    void Update()
    {
        module.plugin.AnyChangeNotify();
        module.plugin.dynamics.TakeRecord();
    }
    // Channel c of the main input (0, 1) or the side chain (2, 3): a 1 kHz
    // sine of the amplitude.
    void Tone(int c, double amplitude)
    {
        for (int i = 0; i < n; ++i)
            in[c][i] = static_cast<float>(amplitude * std::sin(2.0 * 3.141592653589793 * 1000.0 * i / 48000.0));
    }
    void Run() { module.plugin.ProcessBasicPlugin(in.Get(), out.Get(), n); }
    // The RMS of output channel 0 over the block's second half.
    double Level()
    {
        double sum = 0.0;
        for (int i = n / 2; i < n; ++i)
            sum += static_cast<double>(out[0][i]) * out[0][i];
        return std::sqrt(sum / (n - n / 2));
    }

    VastcaveModule module;
    Channels in;
    Channels out;
    int n;
};

double Decibels(double ratio)
{
    return 20.0 * std::log10(std::max(ratio, 1e-30));
}

} // namespace

TEST(VastcaveDynamics, ParametersAsStoredWithTheirDefaults)
{
    VastcaveModule module;
    MVastcaveDynamicsData& d = module.plugin.dynamics;
    struct Row
    {
        MParameterWithGUI* parameter;
        char const* id;
        char const* name;
        double value;
    } const rows[] = {
        {&d.group, "Dynamics", "Dynamics", 0.0},
        {&d.pre, "DPre", "Pre", 1.0},
        {&d.sideChain, "DSideChain", "Side-chain", 0.0},
        {&d.drySideChain, "DDrySideChain", "Dry as side-chain", 0.0},
        {&d.dryWet, "DDepth", "Dry/Wet", 1.0},
        {&d.rmsLength, "DRMSLength", "RMS length", 0.001},
        {&d.inputGain, "DGainIn", "Input gain", 0.0},
        {&d.outputGain, "DGainOut", "Output gain", 0.0},
        {&d.attack, "DAttack", "Attack", 0.01},
        {&d.release, "DRelease", "Release", 0.1},
        {&d.releaseMode, "DReleaseMode", "Release mode", 0.0},
        {&d.peakHold, "DPeakHold", "Peak hold", 0.0},
        {&d.lookAhead, "DLookAhead", "Look-ahead", 0.0},
        {&d.frequencyMin, "DBandPassMin", "Frequency min", -1.0},
        {&d.frequencyMax, "DBandPassMax", "Frequency max", -1.0},
        {&d.gate, "DGate", "Gate", 1.0},
        {&d.gateThreshold, "DGateThreshold", "Threshold", 0.4},
        {&d.gateRatio, "DGateRatio", "Ratio", 8.0},
        {&d.gateKnee, "DGateKnee", "Knee size", 0.5},
        {&d.gateRange, "DGateRange", "Range", 96.0},
        {&d.compressor, "DCompressor", "Compressor", 0.0},
        {&d.compressorThreshold, "DCompThreshold", "Threshold", 0.5},
        {&d.compressorRatio, "DComprRatio", "Ratio", 2.0},
        {&d.compressorKnee, "DCompKnee", "Knee size", 0.5},
        {&d.compressorRange, "DCompRange", "Range", 96.0},
    };
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(Utf8(r.parameter->GetIdentifier()), r.id);
        EXPECT_EQ(Utf8(r.parameter->GetName()), r.name);
        if (r.value < 0.0)
            continue; // a frequency, below
        if (auto* value = dynamic_cast<MValueNumber<double, double, 0, 0>*>(r.parameter->GetValue()))
            EXPECT_NEAR(value->GetDefault(), r.value, 1e-12);
        else if (r.parameter == &d.releaseMode)
            EXPECT_EQ(d.releaseMode.GetIndex(), 0);
        else
            EXPECT_EQ(r.parameter->GetParameterDefaultValue(), r.value);
    }
    EXPECT_NEAR(d.frequencyMin.GetProcessingValue(), 20.0, 1e-9);
    EXPECT_NEAR(d.frequencyMax.GetProcessingValue(), 20000.0, 1e-6);
    EXPECT_EQ(Utf8(d.inputGain.GetAlternativeName()), "Input");
    EXPECT_EQ(Utf8(d.outputGain.GetAlternativeName()), "Output");
    EXPECT_EQ(Utf8(d.lookAhead.GetParameterValueTextFrom01(0.0)), "Off");
    EXPECT_EQ(Utf8(d.rmsLength.GetParameterValueTextFrom01(0.0)), "Peak");
    ASSERT_NE(d.group.GetPresetManager(), nullptr);
    EXPECT_EQ(d.group.GetPresetManager()->GetPresetOwner().GetIndex(), 39);
    EXPECT_FALSE(d.enabled) << "the section starts off";
    EXPECT_EQ(d.buildCount.load(), 0) << "nothing reaches the engine while off";
}

// Every engine setting the update derives from the parameters.
TEST(VastcaveDynamics, EngineSettingsFromTheParameters)
{
    struct Case
    {
        char const* name;
        bool gate, compressor;
        double gateRatio, compressorThreshold, compressorRatio;
        double lookAhead;
        bool sideChain, dry;
        // Expected: the list, the follower threshold, the look-ahead.
        int count;
        double firstThreshold, firstRatio, firstKnee;
        bool firstIsCompressor;
        double secondKnee, secondRatio;
        double followerThreshold;
        int lookAheadSamples;
        bool secondary;
    } const cases[] = {
        {"defaults", true, false, 8.0, 0.5, 2.0, 0.0, false, false, 1, 0.16, 8.0, 0.25, false, 0, 0, 0.16, 0, false},
        {"both, gate first", true, true, 8.0, 0.5, 2.0, 0.0, false, false, 2, 0.16, 8.0, 0.25, false, 0.5, 2.0, 0.16, 0,
         false},
        {"compressor alone", false, true, 8.0, 0.3, 2.0, 0.0, true, false, 1, 0.09, 2.0, 0.5, true, 0, 0, 0.09, 0,
         true},
        {"a 0 dB threshold has no knee", false, true, 8.0, 1.0, 4.0, 0.0, false, true, 1, 1.0, 4.0, 0.0, true, 0, 0,
         1.0, 0, true},
        {"ratio 20 is infinite", true, true, 20.0, 0.5, 20.0, 0.0, false, false, 2, 0.16, 1.7e308, 0.25, false, 0.5,
         1.7e308, 0.16, 0, false},
        {"nothing on", false, false, 8.0, 0.5, 2.0, 1.0, false, false, 0, 0, 0, 0, false, 0, 0, 0.3, 48000, false},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig(256);
        MVastcaveDynamicsData& d = rig.Dynamics();
        SetSwitch(d.gate, c.gate);
        SetSwitch(d.compressor, c.compressor);
        SetValue(d.gateRatio, c.gateRatio);
        SetValue(d.compressorThreshold, c.compressorThreshold);
        SetValue(d.compressorRatio, c.compressorRatio);
        SetValue(d.lookAhead, c.lookAhead);
        SetSwitch(d.sideChain, c.sideChain);
        SetSwitch(d.drySideChain, c.dry);
        SetValue(d.inputGain, 6.0);
        SetValue(d.outputGain, -12.0);
        SetValue(d.attack, 0.02);
        SetValue(d.release, 0.3);
        SetValue(d.rmsLength, 0.004);
        SetValue(d.peakHold, 0.05);
        SetValue(d.dryWet, 0.75);
        SetValue(d.frequencyMin, 100.0);
        SetValue(d.frequencyMax, 8000.0);
        d.releaseMode.SetIndex(3);
        rig.Update();

        ASSERT_EQ(d.builtItemCount, c.count);
        if (c.count > 0)
        {
            EXPECT_NEAR(d.builtItems[0].threshold, c.firstThreshold, 1e-12);
            EXPECT_EQ(d.builtItems[0].ratio, c.firstRatio);
            EXPECT_NEAR(d.builtItems[0].knee, c.firstKnee, 1e-12);
            EXPECT_EQ(d.builtItems[0].above, c.firstIsCompressor);
            EXPECT_EQ(d.builtItems[0].range, 96.0);
        }
        if (c.count > 1)
        {
            EXPECT_TRUE(d.builtItems[1].above);
            EXPECT_NEAR(d.builtItems[1].knee, c.secondKnee, 1e-12);
            EXPECT_EQ(d.builtItems[1].ratio, c.secondRatio);
        }
        MDynamicsProcessor::Settings const& s = d.builtSettings;
        EXPECT_NEAR(s.Threshold, c.followerThreshold, 1e-12);
        EXPECT_EQ(s.SampleRate, 48000.0);
        EXPECT_NEAR(s.Attack, 0.02, 1e-12);
        EXPECT_NEAR(s.Release, 0.3, 1e-12);
        EXPECT_NEAR(s.RMSLength, 0.004, 1e-12);
        EXPECT_NEAR(s.PeakHold, 0.05, 1e-12);
        EXPECT_TRUE(s.TrueHold);
        EXPECT_EQ(static_cast<int>(s.ReleaseTimeMode), 3);
        EXPECT_NEAR(s.Mix, 0.75, 1e-12);
        EXPECT_NEAR(s.InputGain, std::pow(10.0, 6.0 / 20.0), 1e-12);
        EXPECT_NEAR(s.OutputGain, std::pow(10.0, -12.0 / 20.0), 1e-12);
        EXPECT_EQ(s.ShapeMode, 1);
        EXPECT_TRUE(s.HasShowShape);
        EXPECT_EQ(s.ShowShape.items.GetCount(), s.Shape.items.GetCount());

        // What the engine runs with.
        EXPECT_FALSE(d.engine.dynamicsOff);
        EXPECT_EQ(d.engine.lookAhead, c.lookAheadSamples);
        EXPECT_EQ(d.engine.sideChainSecondaryChannel, c.secondary);
        EXPECT_TRUE(d.engine.preprocessor.sideChainEnabled);
        EXPECT_NEAR(d.engine.preprocessor.minimumFrequency, 100.0, 1e-9);
        EXPECT_NEAR(d.engine.preprocessor.maximumFrequency, 8000.0, 1e-9);
        EXPECT_NEAR(d.engine.preprocessor.lowPassQ, 0.7071067811865476, 1e-15);
        EXPECT_NEAR(d.engine.mix, 0.75, 1e-12);
        EXPECT_EQ(d.recordsTaken.load(), d.buildCount.load());

        // The display curve is the engine curve's square roots.
        ASSERT_EQ(d.curve.items.GetCount(), s.Shape.items.GetCount());
        for (int i = 0; i < s.Shape.items.GetCount(); ++i)
        {
            EXPECT_NEAR(d.curve.items.Point(i).x, std::sqrt(s.Shape.items.Point(i).x), 1e-12);
            EXPECT_NEAR(d.curve.items.Point(i).y, std::sqrt(s.Shape.items.Point(i).y), 1e-12);
        }
    }
}

TEST(VastcaveDynamics, ChangesWaitWhileTheSectionIsOffAndArriveTogether)
{
    Rig rig(256);
    MVastcaveDynamicsData& d = rig.Dynamics();
    int const built = d.buildCount.load();
    SetSwitch(d.group, false);
    rig.Update();
    SetValue(d.lookAhead, 0.01);
    SetValue(d.gateThreshold, 0.2);
    rig.Update();
    EXPECT_FALSE(d.enabled);
    EXPECT_EQ(d.buildCount.load(), built);
    EXPECT_EQ(d.engine.lookAhead, 0);
    SetSwitch(d.group, true);
    rig.Update();
    EXPECT_TRUE(d.enabled);
    EXPECT_EQ(d.engine.lookAhead, 480);
    EXPECT_NEAR(d.builtItems[0].threshold, 0.04, 1e-12);
}

// Pre and the gate: a quiet burst hardly reaches the reverb, a loud one
// does.
TEST(VastcaveDynamics, TheGateLetsOnlyLoudHitsIntoTheReverb)
{
    double levels[2] = {};
    double const amplitudes[2] = {0.05, 0.3};
    for (int k = 0; k < 2; ++k)
    {
        Rig rig;
        SetSwitch(rig.Plugin().early[0].group, true);
        rig.Update();
        rig.Tone(0, amplitudes[k]);
        rig.Tone(1, amplitudes[k]);
        rig.Run();
        levels[k] = rig.Level();
    }
    EXPECT_GT(levels[1], 0.1) << "the loud burst passes";
    EXPECT_GE(Decibels(levels[1] / levels[0]), 30.0);
    EXPECT_GE(Decibels(levels[1] / levels[0]) - Decibels(0.3 / 0.05), 20.0) << "well beyond the input's ratio";
}

// Pre off and the compressor: the detector hears the dry input, the side
// chain or the reverb itself, and the reverb ducks under what it hears.
TEST(VastcaveDynamics, TheReverbDucksUnderWhatTheDetectorHears)
{
    struct Case
    {
        char const* name;
        bool sideChain, dry;
        double main, side;
        bool ducks;
    } const cases[] = {
        {"dry as side-chain, dry playing", false, true, 0.9, 0.0, true},
        {"dry as side-chain, dry silent", false, true, 0.0, 0.9, false},
        {"side-chain input playing", true, false, 0.0, 0.9, true},
        {"the reverb itself (side bus ignored)", false, false, 0.9, 0.9, false},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig;
        MVastcavePlugin& p = rig.Plugin();
        MVastcaveDynamicsData& d = rig.Dynamics();
        p.late[0].network = std::make_unique<ConstantNetwork>(0.1f);
        p.late[0].active = 1;
        SetSwitch(p.late[0].group, true);
        SetSwitch(d.pre, false);
        SetSwitch(d.gate, false);
        SetSwitch(d.compressor, true);
        SetValue(d.compressorRatio, 20.0);
        SetSwitch(d.sideChain, c.sideChain);
        SetSwitch(d.drySideChain, c.dry);
        rig.Update();
        rig.Tone(0, c.main);
        rig.Tone(1, c.main);
        rig.Tone(2, c.side);
        rig.Tone(3, c.side);
        // The reverb as it sounds without the section.
        SetSwitch(d.group, false);
        rig.Update();
        rig.Run();
        double const plain = std::fabs(rig.out[0][rig.n - 1]);
        ASSERT_GT(plain, 0.01);
        SetSwitch(d.group, true);
        rig.Update();
        rig.Run();
        double const reverb = std::fabs(rig.out[0][rig.n - 1]);
        if (c.ducks)
            EXPECT_LT(reverb, 0.5 * plain) << "at least 6 dB down";
        else
            EXPECT_NEAR(reverb, plain, 1e-3 * plain) << "untouched";
    }
}

TEST(VastcaveDynamics, LookAheadDelaysTheProcessedSignalBySamples)
{
    Rig rig(1024);
    MVastcaveDynamicsData& d = rig.Dynamics();
    SetSwitch(rig.Plugin().early[0].group, true);
    SetSwitch(d.gate, false);
    SetValue(d.lookAhead, 0.005);
    rig.Update();
    ASSERT_EQ(d.engine.lookAhead, 240);
    rig.in[0][10] = 1.0f;
    rig.in[1][10] = 1.0f;
    rig.Run();
    int peak = 0;
    for (int i = 0; i < rig.n; ++i)
        if (std::fabs(rig.out[0][i]) > std::fabs(rig.out[0][peak]))
            peak = i;
    EXPECT_EQ(peak, 250);
}

// With no view shown (no editor adds them in this product) the blocks feed
// nothing and leave the meter lock alone; once shown, every block feeds.
TEST(VastcaveDynamics, MetersNobodyShowsAreNotFed)
{
    Rig rig(256);
    MVastcaveDynamicsData& d = rig.Dynamics();
    rig.Run();
    rig.Run();
    EXPECT_EQ(d.meterFeeds.load(), 0);
    d.metersShown = true;
    rig.Run();
    EXPECT_EQ(d.meterFeeds.load(), 2) << "the input and the output views";
    // An instance created to run every step in full feeds them unshown.
    setenv("DRIFT_FULL_PATH", "1", 1);
    Rig full(256);
    unsetenv("DRIFT_FULL_PATH");
    full.Run();
    EXPECT_EQ(full.Dynamics().meterFeeds.load(), 2);
}

// The block never waits for the meter lock, and a busy one only drops that
// block's meter data; a busy automation lock leaves the display curve to
// the editor's refresh.
TEST(VastcaveDynamics, BusyLocksAreNeverWaitedFor)
{
    Rig rig(256);
    MVastcaveDynamicsData& d = rig.Dynamics();
    d.metersShown = true;
    rig.Run();
    EXPECT_EQ(d.meterFeeds.load(), 2);
    std::atomic<int> stage{0};
    std::thread holder(
        [&]
        {
            MLock& meter = rig.Plugin().GetGUISynchronizer();
            auto& automation = static_cast<MLock&>(rig.Plugin().GetAutomationLock());
            meter.Enter();
            automation.Enter();
            stage = 1;
            while (stage.load() != 2)
                std::this_thread::yield();
            automation.Exit();
            meter.Exit();
        });
    while (stage.load() != 1)
        std::this_thread::yield();
    rig.Run();
    EXPECT_EQ(d.meterFeeds.load(), 2) << "dropped, not waited for";
    std::int32_t const counter = d.curve.changeCounter;
    SetValue(d.gateThreshold, 0.2);
    rig.Update();
    EXPECT_NEAR(d.builtItems[0].threshold, 0.04, 1e-12) << "the engine has its settings";
    EXPECT_EQ(d.curve.changeCounter, counter) << "the display curve waits";
    stage = 2;
    holder.join();
    rig.Plugin().ProcessUpdate();
    EXPECT_NE(d.curve.changeCounter, counter);
    ASSERT_EQ(d.curve.items.GetCount(), d.builtSettings.Shape.items.GetCount());
    for (int i = 0; i < d.curve.items.GetCount(); ++i)
        EXPECT_NEAR(d.curve.items.Point(i).x, std::sqrt(d.builtSettings.Shape.items.Point(i).x), 1e-12);
}

// A build on the main thread never takes the block lock: the next block
// takes its record; a build under the block lock (set-up, a load) takes it
// at once.
// The channel states (look-ahead room for a second, detector windows) are
// what a section switched off never reaches: set-up leaves them empty, and
// switching the section on while blocks run prepares them in the build the
// main thread runs, before the record reaches a block, which then runs the
// dynamics.
TEST(VastcaveDynamics, ASectionSwitchedOffHoldsNoStatesUntilItsFirstBuild)
{
    VastcaveModule module(48000, 2, 256);
    MVastcaveDynamicsData& d = module.plugin.dynamics;
    ASSERT_FALSE(MVastcaveIsOn(d.group));
    ASSERT_EQ(d.states.GetCount(), 2);
    EXPECT_EQ(d.states[0].lookAheadLine.GetSamples().GetCapacity(), 0);
    int const taken = d.recordsTaken.load();
    SetSwitch(d.group, true);
    SetValue(d.lookAhead, 0.01);
    {
        MRealTimeScope realTime;
        module.plugin.AnyChangeNotify();
    }
    EXPECT_TRUE(d.enabled);
    EXPECT_EQ(d.states[1].lookAheadLine.GetSamples().GetCapacity(), 0);
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
    for (MDynamicsProcessorAdvanced::State& state : d.states)
        EXPECT_GE(state.lookAheadLine.GetSamples().GetCapacity(), 48000);
    Channels in(4, 256);
    Channels out(2, 256);
    module.plugin.ProcessBasicPlugin(in.Get(), out.Get(), 256);
    EXPECT_EQ(d.recordsTaken.load(), taken + 1);
    EXPECT_EQ(d.engine.lookAhead, 480);
    EXPECT_EQ(d.states[0].lookAheadLine.GetDelayLength(), 480);
    // Set up again while off: the states are let go of for the new rate.
    SetSwitch(d.group, false);
    module.plugin.AnyChangeNotify();
    module.Setup(96000, 2, 256);
    EXPECT_EQ(d.states[0].lookAheadLine.GetSamples().GetCapacity(), 0);
}

TEST(VastcaveDynamics, ARecordIsTakenByTheNextBlockOrAtOnceUnderTheBlockLock)
{
    Rig rig(64);
    MVastcaveDynamicsData& d = rig.Dynamics();
    int const taken = d.recordsTaken.load();
    SetValue(d.lookAhead, 0.001);
    rig.Plugin().AnyChangeNotify();
    EXPECT_EQ(d.recordsTaken.load(), taken);
    EXPECT_EQ(d.engine.lookAhead, 0);
    rig.Run();
    EXPECT_EQ(d.recordsTaken.load(), taken + 1);
    EXPECT_EQ(d.engine.lookAhead, 48);
    SetValue(d.lookAhead, 0.002);
    {
        MLockerT<1> blocks(rig.Plugin().GetProcessingLock());
        rig.Plugin().AnyChangeNotify();
    }
    EXPECT_EQ(d.recordsTaken.load(), taken + 2);
    EXPECT_EQ(d.engine.lookAhead, 96);
}

} // namespace MVastcaveDynamicsTestFile

// The section's display graphs: the thresholds' mapping and binding, the
// level line's column and the transfer curve's labels.
namespace MVastcaveDynamicsGraphsTestFile
{
TEST(VastcaveDynamicsGraphs, ThresholdLinesLimitAndEditTheirParameters)
{
    double const cases[][2] = {{0.0, 0.01}, {0.005, 0.01}, {0.01, 0.01}, {0.4, 0.4}, {1.0, 1.0}, {1.5, 1.0}};
    MVastcaveThresholdGraphV line;
    for (auto const& c : cases)
    {
        EXPECT_EQ(line.PutValueInto01(c[0]), c[1]) << c[0];
        EXPECT_EQ(line.GetValueFrom01(c[0]), c[1]) << c[0];
    }
    VastcaveModule module;
    MVastcaveDynamicsData& d = module.plugin.dynamics;
    EXPECT_EQ(d.gateThresholdGraph.value, d.gateThreshold.value.GetVariable());
    EXPECT_EQ(d.compressorThresholdGraph.value, d.compressorThreshold.value.GetVariable());
    EXPECT_EQ(int(d.gateThresholdGraph.stdColor), 2);
    EXPECT_EQ(d.gateThresholdGraph.color.A, 0);
    // A drag writes the value and raises the change: the processing value
    // follows as after any editor's change.
    *d.compressorThresholdGraph.value = 0.25;
    MOnNotifyParams p(nullptr, nullptr);
    d.compressorThresholdGraph.OnChange.ExecuteImmediately(p);
    EXPECT_DOUBLE_EQ(d.compressorThreshold.GetProcessingValue(), 0.25);
    // Shown while their processors are on (the gate on, the compressor
    // off by default).
    d.ProcessUpdate();
    EXPECT_TRUE(d.gateThresholdGraph.Has(MGraph::Visible));
    EXPECT_FALSE(d.compressorThresholdGraph.Has(MGraph::Visible));
    EXPECT_EQ(d.levelGraph.owner, &module.plugin);
    EXPECT_EQ(d.curveGraph.GetEnvelope(), &d.curve);
    EXPECT_EQ(d.curveGraph.pointNameCallback, &MEnvelopeGraph::PointNameCallbackGainInOut);
    EXPECT_FALSE(d.curveGraph.Has(MGraph::Editable));
    EXPECT_EQ(d.levelGraph.flags & 0x7f, 0x73);
    EXPECT_EQ(int(d.levelGraph.stdColor), 1);
    // No editor adds the views: they stay inert while the blocks feed them.
    for (MMeters::MView* view :
         {static_cast<MMeters::MView*>(&d.levelView), static_cast<MMeters::MView*>(&d.inputView),
          static_cast<MMeters::MView*>(&d.sideChainView), static_cast<MMeters::MView*>(&d.outputView)})
    {
        view->SetColor(MColor(1, 2, 3, 255));
        view->ProcessChannels(nullptr, 16, 2);
    }
    EXPECT_EQ(d.inputView.created, 0);
    EXPECT_EQ(d.inputView.timeGraph, nullptr);
}

TEST(VastcaveDynamicsGraphs, LevelLineOnlyInsideTheVisibleRange)
{
    struct Case
    {
        double level, minimum, maximum;
        bool drawn;
        double x;
    } const cases[] = {
        {0.0, 0.0, 1.0, true, 10.0},    {1.0, 0.0, 1.0, true, 110.0},    {0.5, 0.0, 1.0, true, 60.0},
        {0.25, 0.25, 0.75, true, 10.0}, {0.75, 0.25, 0.75, true, 110.0}, {0.2, 0.25, 0.75, false, 0.0},
        {0.8, 0.25, 0.75, false, 0.0},  {1.2, 0.0, 1.0, false, 0.0},
    };
    for (Case const& c : cases)
    {
        double x = -1;
        EXPECT_EQ(MVastcaveLevelGraph::Column(c.level, c.minimum, c.maximum, 10, 110, x), c.drawn) << c.level;
        if (c.drawn)
        {
            EXPECT_DOUBLE_EQ(x, c.x) << c.level;
        }
    }
}
TEST(VastcaveDynamicsGraphs, LevelLinePaintedAtTheRangeEdgesOnly)
{
    VastcaveModule module;
    MVastcaveDynamicsData& d = module.plugin.dynamics;
    MControlTestRig rig(MVector2DT<int>{200, 160});
    rig.Clear = MColor(0, 0, 0, 255);
    rig.gui.style.ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
    {
        return MColor(255, 255, 255, 255);
    };
    auto* editor = new MGraphEditor(*rig.Window, MStringT<60>("Levels"));
    editor->Set(MControl::ControlFlag::AutoSize, false);
    editor->MakePlain();
    editor->flags &= ~std::uint32_t(MGraphEditor::GridX | MGraphEditor::GridY | MGraphEditor::PositionText |
                                    MGraphEditor::CursorLineX | MGraphEditor::CursorLineY);
    editor->Position = {10, 10};
    editor->Size = {150, 120};
    rig.Initialize();
    rig.Window->InitializeAllControls();
    editor->AddGraph(d.levelGraph, 0);
    MRectT<int> const f = editor->field;
    MVector2DT<int> const at = editor->WindowPosition;
    int const row = at.y + (f.y1 + f.y2) / 2;
    // The light of the middle row around a column.
    auto const brightness = [&](int column)
    {
        int sum = 0;
        for (int x = column - 1; x <= column + 1; ++x)
            sum += rig.Pixel(at.x + x, row).G;
        return sum;
    };
    // Without an owner there is no level to draw.
    d.levelGraph.owner = nullptr;
    rig.Paint();
    d.levelGraph.owner = &module.plugin;
    int const left = brightness(f.x1), right = brightness(f.x2), middle = brightness((f.x1 + f.x2) / 2);
    // The square root of the detector level: 0 on the left edge, 1 on the
    // right one, beyond it nothing.
    struct Case
    {
        double detector;
        int leftAbove, rightAbove;
    } const cases[] = {{0.0, 1, 0}, {1.0, 0, 1}, {1.44, 0, 0}, {0.25, 0, 0}};
    for (Case const& c : cases)
    {
        d.detectorLevel.store(c.detector);
        rig.Paint();
        EXPECT_EQ(brightness(f.x1) > left, c.leftAbove != 0) << c.detector;
        EXPECT_EQ(brightness(f.x2) > right, c.rightAbove != 0) << c.detector;
        if (c.detector == 0.25)
        {
            EXPECT_GT(brightness((f.x1 + f.x2) / 2), middle);
        }
    }
    d.detectorLevel.store(0.0);
}
} // namespace MVastcaveDynamicsGraphsTestFile
