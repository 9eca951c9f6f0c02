// The reverb module's dynamics section: its parameters, the engine settings
// built from them and the block.

#include <algorithm>
#include <cmath>
#include <memory>

#include "events/MRealTimeScope.h"
#include "events/MTryLocker.h"
#include "presets/MPresetManagerPluginGroup.h"
#include "reverb/MVastcavePlugin.h"
#include "reverb/MVastcaveSections.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"
#include "threads/MLock.h"

namespace
{
namespace VastcaveDynamics
{
// This is ln(10) / 20, so exp(dB * DecibelToLog) is a linear gain: 0 dB gives 1 and 6 dB gives
// about 1.995.
constexpr double DecibelToLog = 0.11512925464970228;
constexpr double Resonance = 0.7071067811865476;

// Help texts the section carries itself; the others name entries of the
// product's documentation.
constexpr char const* PreHelp =
    "<name>Pre</name> switch places the dynamics before the reverb generators, so that it processes the input "
    "signal; when off the dynamics process the reverberation signal.";
constexpr char const* SideChainHelp =
    "<name>Side-chain</name> switch makes the level detector listen to the side-chain input instead of the "
    "processed signal.";
constexpr char const* DrySideChainHelp =
    "<name>Dry as side-chain</name> switch makes the level detector listen to the dry input signal, so that the "
    "reverberation can be ducked under the dry performance.";
constexpr char const* InputGainHelp = "<name>Input gain</name> defines the gain applied to the incoming signal.";
constexpr char const* OutputGainHelp = "<name>Output gain</name> defines the gain applied to the outgoing signal.";
constexpr char const* FrequencyMinHelp =
    "<name>Frequency min</name> defines the cut-off frequency of the detector's high-pass filter.";
constexpr char const* FrequencyMaxHelp =
    "<name>Frequency max</name> defines the cut-off frequency of the detector's low-pass filter.";
constexpr char const* GateHelp = "<name>Gate panel</name> contains the parameters of the gate processor.";
constexpr char const* CompressorHelp = "<name>Processor 2 panel</name> contains the parameters of the secondary "
                                       "processor, which can behave like a compressor or expander.";
constexpr char const* ThresholdHelp = "<name>Threshold</name> defines the threshold level of the processor.";
constexpr char const* RatioHelp =
    "<name>Ratio</name> defines the compression ratio of the input signal above the threshold.";
constexpr char const* KneeHelp = "<name>Knee size</name> defines size of the knee.";
constexpr char const* RangeHelp = "<name>Range</name> defines size of the interval above the threshold after which "
                                  "the original signal ratio is restored.";

MStringT<4> Documentation(char const* key)
{
    return MStringT<4>(MGlobalsInstance.LoadDocumentation(MStringT<60>(key)));
}

// The top of the ratio parameters' range, 20, stands for an unlimited ratio; a lower setting such
// as 19.5 passes through unchanged. The tolerance absorbs rounding in the parameter's value.
double EngineRatio(double ratio)
{
    return std::fabs(ratio - 20.0) < 1e-10 ? MVastcaveDynamicsData::UnlimitedRatio : ratio;
}

// Whether this thread holds the plug-in's block lock (set-up, a state load,
// an offline block): no block runs meanwhile. Never takes the lock, which
// would make a block wait.
bool HoldsBlockLock(MVastcavePlugin& plugin)
{
    // A processing lock of another type makes the cast null and the answer false. Build then
    // leaves its record to the next block, as it does when another thread holds the lock.
    auto* lock = dynamic_cast<MLock*>(&plugin.GetRootPlugin().GetProcessingLock());
    return lock != nullptr && lock->IsOwnedByCurrentThread();
}
} // namespace VastcaveDynamics
} // namespace

MVastcaveDynamicsData::MVastcaveDynamicsData(MModule* module)
{
    // Undeclared, the parameters already hold their table defaults.
    MVastcaveDeclare(lookAhead, nullptr, "Look-ahead", "", "", 0.0, MaximumLookAhead, 0.0);
    *pre.GetVariable() = 1;
    buildEvent.Add(this, &MVastcaveDynamicsData::OnBuildRequest);
    if (module != nullptr)
        engine.Create(*module);
}

MVastcaveDynamicsData::~MVastcaveDynamicsData() = default;

// Ties the parameters, graphs and change handlers to the plug-in. The owner kept here is what
// OnBuildRequest builds for; while it is null that handler does nothing.
void MVastcaveDynamicsData::Declare(MVastcavePlugin& plugin)
{
    using namespace VastcaveDynamics;
    owner = &plugin;
    MPlugin* const p = &plugin;
    tab.SetTab(p, MStringT<60>("Dynamics"));
    group.SetG(p, "Dynamics", "", Documentation("Reverb_Dynamics"), 0, 0);
    group.displayColor = GroupColour;
    group.OnChange.Add(p, &MPlugin::OnRequestAnyChangeNotify);
    MPresetManagerPluginGroup::Create(group, "MVastcaveDynamics", 39);
    globals.SetG(p, "Globals", "", "", 0);
    globals.displayColor = GroupColour;

    // The default of 1 matches the value the constructor writes, so the switch reads the same
    // whether or not it was declared.
    pre.SetB(p, "Pre", "DPre", PreHelp, 1, MParameterButtonType::Push, 0);
    sideChain.SetB(p, "Side-chain", "DSideChain", SideChainHelp, 0, MParameterButtonType::Push, 0);
    drySideChain.SetB(p, "Dry as side-chain", "DDrySideChain", DrySideChainHelp, 0, MParameterButtonType::Push, 0);
    MVastcaveDeclare(dryWet, p, "Dry/Wet", "DDepth", Documentation("D_DryWet"), 0.0, 1.0, 1.0);
    // The maxima of this parameter and of the peak hold size the detector window in Setup, so a
    // wider range here also enlarges that capacity.
    MVastcaveDeclare(rmsLength, p, "RMS length", "DRMSLength", Documentation("D_RMSLength"), 0.0, 1.0, 0.001);
    rmsLength.value.SetOffText(MStringT<60>("Peak"));
    MVastcaveDeclare(inputGain, p, "Input gain", "DGainIn", InputGainHelp, -24.0, 24.0, 0.0);
    inputGain.SetAlternativeName("Input");
    MVastcaveDeclare(outputGain, p, "Output gain", "DGainOut", OutputGainHelp, -24.0, 24.0, 0.0);
    outputGain.SetAlternativeName("Output");
    MVastcaveDeclare(attack, p, "Attack", "DAttack", Documentation("D_Attack"), 0.0, 10.0, 0.01);
    MVastcaveDeclare(release, p, "Release", "DRelease", Documentation("D_Release"), 0.0, 10.0, 0.1);
    releaseMode.SetE(p, "Release mode", "DReleaseMode", Documentation("D_ReleaseMode"),
                     MDynamicsProcessorFollower::MReleaseTimeProcessor::Mode::Manual);
    MVastcaveDeclare(peakHold, p, "Peak hold", "DPeakHold", Documentation("D_PeakHold"), 0.0, 1.0, 0.0);
    MVastcaveDeclare(lookAhead, p, "Look-ahead", "DLookAhead", Documentation("D_LookAhead"), 0.0, MaximumLookAhead,
                     0.0);
    lookAhead.value.SetOffText(MStringT<60>("Off"));
    // Host automation applies at once, and every change tells the host of
    // the new latency.
    lookAhead.SetFlag(MParameter::FlagImmediateAutomation, true);
    lookAhead.OnChange.Add(static_cast<MAudioPlugin*>(p), &MAudioPlugin::OnNotifyLatencyChangeContinuous);
    MVastcaveDeclare(frequencyMin, p, "Frequency min", "DBandPassMin", FrequencyMinHelp, 20.0, 20000.0, 20.0);
    MVastcaveDeclare(frequencyMax, p, "Frequency max", "DBandPassMax", FrequencyMaxHelp, 20.0, 20000.0, 20000.0);

    gate.SetG(p, "Gate", "DGate", GateHelp, 1, 1);
    gate.displayColor = GroupColour;
    // The threshold is kept as the square root of the level the engine gets: Build squares it, so
    // the default 0.4 becomes 0.16.
    MVastcaveDeclare(gateThreshold, p, "Threshold", "DGateThreshold", ThresholdHelp, 0.01, 1.0, 0.4);
    MVastcaveDeclare(gateRatio, p, "Ratio", "DGateRatio", RatioHelp, 1.0, 20.0, 8.0);
    MVastcaveDeclare(gateKnee, p, "Knee size", "DGateKnee", KneeHelp, 0.0, 1.0, 0.5);
    MVastcaveDeclare(gateRange, p, "Range", "DGateRange", RangeHelp, 1.0, 96.0, 96.0);

    compressor.SetG(p, "Compressor", "DCompressor", CompressorHelp, 1, 0);
    compressor.displayColor = GroupColour;
    MVastcaveDeclare(compressorThreshold, p, "Threshold", "DCompThreshold", ThresholdHelp, 0.01, 1.0, 0.5);
    MVastcaveDeclare(compressorRatio, p, "Ratio", "DComprRatio", RatioHelp, 1.0, 20.0, 2.0);
    MVastcaveDeclare(compressorKnee, p, "Knee size", "DCompKnee", KneeHelp, 0.0, 1.0, 0.5);
    MVastcaveDeclare(compressorRange, p, "Range", "DCompRange", RangeHelp, 1.0, 96.0, 96.0);

    plugin.reportsGainReduction = true;
    plugin.reportsLevelDetector = true;
    // CopyCurve holds this lock while it refills the curve.
    curve.synchronizer = &plugin.GetAutomationLock();

    // The display graphs: dragging a threshold line edits its parameter as
    // any editor control would.
    MVastcaveThresholdGraphV* const lines[2] = {&gateThresholdGraph, &compressorThresholdGraph};
    Volume* const thresholds[2] = {&gateThreshold, &compressorThreshold};
    for (int i = 0; i < 2; ++i)
    {
        // The line works on the parameter's own variable, so there is no second copy to keep in
        // step; OnChange then runs the parameter's normal change handling.
        lines[i]->value = thresholds[i]->value.GetVariable();
        lines[i]->OnChange.Add(static_cast<MParameter*>(thresholds[i]), &MParameter::OnParameterChangeHandler);
        lines[i]->stdColor = MStdColor::Enum(2);
        lines[i]->color.A = 0;
    }
    curveGraph.SetEnvelope(curve, 0);
    curveGraph.pointNameCallback = &MEnvelopeGraph::PointNameCallbackGainInOut;
    // CopyCurve refills this curve from the built shape, so an edit made in the graph would be
    // lost at the next copy.
    curveGraph.Set(MGraph::Editable, false);
    levelGraph.owner = &plugin;
}

// Sizes the engine for a sample rate, channel count and block length. No block may run meanwhile,
// because the states and the pointers that Process uses are replaced here.
void MVastcaveDynamicsData::Setup(MVastcavePlugin& plugin, double rate, int channels, int maxBlock)
{
    sampleRate = rate;
    channels = std::max(channels, 0);
    capacity = MDynamicsProcessor::Capacity();
    // Longer blocks run in pieces of the detector room.
    capacity.block = std::clamp(maxBlock, 1, static_cast<int>(MDynamicsProcessor::StackBlock));
    // The window covers the longest RMS length or peak hold the parameters allow, not their
    // current values, so moving either needs no new storage. With both maxima at 1 second, 48000
    // Hz gives 48000 samples.
    capacity.window = static_cast<int>(
        std::ceil(std::max(rmsLength.value.GetMaximum(), peakHold.value.GetMaximum()) * std::max(rate, 0.0)));
    // Half a sample rounds up here but to even in Build, so a look-ahead at its maximum still
    // fits: 220.5 samples give 221 here and 220 there.
    capacity.lookAhead = static_cast<int>(std::lround(lookAhead.value.GetMaximum() * std::max(rate, 0.0)));

    // The pointers go before the list changes, since adding or deleting states could leave them
    // pointing at the wrong place. They are collected again once the list is final.
    statePointers.Clear(false, true);
    // A section switched off keeps no state storage (see below).
    bool const on = MVastcaveIsOn(group);
    // With the section off every old state is deleted and replaced below by an empty one: the
    // storage goes, but the channel count stays right for the build that prepares the states
    // later.
    int const kept = on ? channels : 0;
    while (states.GetCount() > kept)
    {
        states[states.GetCount() - 1].Clear();
        states.Delete(states.GetCount() - 1);
    }
    while (states.GetCount() < channels)
        states.Add(MDynamicsProcessorAdvanced::State());
    engine.Reset(rate);
    {
        // Build holds this lock for its whole run, so a queued build cannot prepare the states or
        // publish a record while they are being renewed here.
        std::lock_guard<std::mutex> guard(handOver.BuildersLock());
        // States prepared for another rate or block size are prepared again;
        // a section switched off leaves it to its first build, and no record
        // reaches a block before that build.
        statesPrepared = false;
        if (on)
            PrepareStates();
        else
        {
            // Until TakeRecord sets this again, Process passes its input through and leaves the
            // unprepared states alone.
            engineReady = false;
            handOver.Drop();
        }
    }
    // There is one pointer per channel, in channel order; their number is the channel limit in
    // Process.
    for (MDynamicsProcessorAdvanced::State& state : states)
        statePointers.Add(&state);
    engine.keepLevel = true;
    engine.keepGain = true;
    engine.synchronizer = &plugin.GetAutomationLock();

    meterLock = &plugin.GetGUISynchronizer();
    // The full path also makes FeedMeters feed the views while none is shown.
    fullPath = plugin.IsFullPathForced();
    engine.keepDetectorCopies = fullPath;
    meters.lock = &plugin.GetGUISynchronizer();
    meters.Initialize(channels, rate);
    meters.Reset();
}

// Prepares the states at most once per set-up, so later builds leave running states alone. The
// caller holds the builders' lock, and no block may be using the states.
void MVastcaveDynamicsData::PrepareStates()
{
    if (statesPrepared)
        return;
    for (MDynamicsProcessorAdvanced::State& state : states)
    {
        engine.PrepareState(state, capacity);
        engine.ResetState(state);
    }
    statesPrepared = true;
}

void MVastcaveDynamicsData::Update(MVastcavePlugin& plugin)
{
    // A build may run later and on another thread, so it reads the switches from these atomic
    // copies. ProcessUpdate uses the two processor switches as well.
    gateOn.store(MVastcaveIsOn(gate), std::memory_order_relaxed);
    compressorOn.store(MVastcaveIsOn(compressor), std::memory_order_relaxed);
    secondaryOn.store(sideChain.IsOn() || drySideChain.IsOn(), std::memory_order_relaxed);
    releaseModeIndex.store(releaseMode.GetIndex(), std::memory_order_relaxed);
    enabled = MVastcaveIsOn(group);
    // A section that is off gets no build, but the copies above are already up to date.
    if (!enabled)
        return;
    // Building a curve allocates: never in a block, except offline, where
    // the block may wait for it.
    if (MRealTimeScope::IsActive() && !plugin.IsOffline())
        buildRequest.QueueOnce();
    else
        Build(plugin);
}

// Runs a queued build. An exception, such as a failed allocation, is caught here; Update calls
// Build directly, without this catch.
void MVastcaveDynamicsData::OnBuildRequest(MOnNotifyParams&)
{
    try
    {
        if (owner != nullptr)
            Build(*owner);
    }
    MCATCHALL("MVastcaveDynamicsData::OnBuildRequest")
}

// Turns the parameters into a complete settings record and publishes it for the next block. The
// builders' lock lets one build run at a time and also covers the built copies that CopyCurve
// reads.
void MVastcaveDynamicsData::Build(MVastcavePlugin& plugin)
{
    using namespace VastcaveDynamics;
    std::lock_guard<std::mutex> guard(handOver.BuildersLock());
    // The values of a record in flight are still to be read: the block that
    // takes it asks for this build again.
    bool const free = handOver.BeginBuild(
        [&]
        {
            // Without the block lock a block could be taking the record at this moment, so it is
            // left alone. With the lock held, this thread takes it itself and the build can go on.
            if (!HoldsBlockLock(plugin))
                return false;
            TakeRecord();
            return true;
        });
    if (!free)
        return;
    // Written this way round, the test also stops on a rate that is not a number, not just on zero
    // or a negative one.
    if (!(sampleRate > 0.0))
        return;
    // The first build since set-up of a section that was off: no block uses
    // the states until it takes the record published below.
    PrepareStates();

    auto record = std::make_unique<MDynamicsProcessor::Prepared>();
    MDynamicsProcessor::Settings& s = record->settings;
    s.SampleRate = sampleRate;
    s.Attack = attack.GetProcessingValue();
    s.Release = release.GetProcessingValue();
    s.Threshold = DefaultFollowerThreshold;
    s.RMSLength = rmsLength.GetProcessingValue();
    s.PeakHold = peakHold.GetProcessingValue();
    s.TrueHold = true;
    // A mode index outside the table takes the nearest end, so -1 becomes 0 and the cast yields a
    // listed mode.
    s.ReleaseTimeMode = static_cast<MDynamicsProcessorFollower::MReleaseTimeProcessor::Mode::Enum>(
        std::clamp(releaseModeIndex.load(std::memory_order_relaxed), 0,
                   MDynamicsProcessorFollower::MReleaseTimeProcessor::Mode::Count - 1));
    s.Mix = dryWet.GetProcessingValue();
    // Both gains go from decibels to linear factors: the parameter's limits of -24 and 24 dB give
    // about 0.063 and 15.85.
    s.InputGain = std::exp(inputGain.GetProcessingValue() * DecibelToLog);
    s.OutputGain = std::exp(outputGain.GetProcessingValue() * DecibelToLog);
    s.ShapeMode = MDynamicsProcessor::MShapeProcessor::Mode::Squared;
    s.HasShowShape = true;

    // The gate first, then the compressor.
    MDynamicsProcessor::ItemSettings items[2];
    // Both entries are filled even if neither processor is on, because builtItems copies both
    // whatever the count is.
    for (MDynamicsProcessor::ItemSettings& item : items)
    {
        item.threshold = 0.5;
        item.ratio = 1.0;
        item.knee = 0.0;
        item.range = 96.0;
        item.above = true;
    }
    // Active processors are packed from the front: with the gate off, the compressor takes
    // items[0] and the count is 1.
    int count = 0;
    if (gateOn.load(std::memory_order_relaxed))
    {
        MDynamicsProcessor::ItemSettings& item = items[count++];
        double const t = gateThreshold.GetProcessingValue();
        double const k = gateKnee.GetProcessingValue();
        // At the defaults a threshold of 0.4 becomes 0.16 and a knee of 0.5 becomes 0.25.
        // CopyCurve takes the root again for display, which puts 0.16 back at 0.4, the value the
        // threshold line edits.
        item.threshold = t * t;
        item.ratio = EngineRatio(gateRatio.GetProcessingValue());
        item.knee = k * k;
        item.range = gateRange.GetProcessingValue();
        item.above = false;
    }
    if (compressorOn.load(std::memory_order_relaxed))
    {
        MDynamicsProcessor::ItemSettings& item = items[count++];
        double const t = compressorThreshold.GetProcessingValue();
        item.threshold = t * t;
        item.ratio = EngineRatio(compressorRatio.GetProcessingValue());
        // A threshold at full scale gets no knee. Otherwise the knee is passed as it stands, not
        // squared like the gate's: 0.5 stays 0.5.
        item.knee = std::fabs(item.threshold - 1.0) < 1e-10 ? 0.0 : compressorKnee.GetProcessingValue();
        item.range = compressorRange.GetProcessingValue();
        item.above = true;
    }
    // Fills the shape from the active items. The returned level replaces the default follower
    // threshold only when it is at most 1.
    double const lowest = MDynamicsProcessor::CreateShape(items, count, nullptr, s.Shape, 0.0, 0);
    if (lowest <= 1.0)
        s.Threshold = lowest;
    s.ShowShape = s.Shape;

    // These values are not part of the settings record; TakeRecord writes them into the engine
    // together with it.
    EngineValues v;
    v.minimumFrequency = frequencyMin.GetProcessingValue();
    v.maximumFrequency = frequencyMax.GetProcessingValue();
    v.secondary = secondaryOn.load(std::memory_order_relaxed);
    // Ties to even.
    v.lookAhead = static_cast<int>(std::nearbyint(lookAhead.GetProcessingValue() * sampleRate));

    for (int i = 0; i < 2; ++i)
        builtItems[i] = items[i];
    builtItemCount = count;
    // The name s refers into the record, so this copy must be made before the record is moved away
    // below.
    builtSettings = s;
    builtValues = v;
    // Set after the built settings are complete. The flag stays up until a copy succeeds, so a
    // curve that cannot be copied now is not lost.
    curvePending.store(true, std::memory_order_release);
    // Only tries the curve's lock; if that is busy, ProcessUpdate makes the copy later.
    CopyCurve(false);

    record->Prepare();
    // The record goes to the engine before the hand-over announces it. In the reverse order a
    // block could take the values and find no record to go with them.
    engine.Publish(std::move(record));
    handOver.Publish(v);
    buildCount.fetch_add(1, std::memory_order_relaxed);
    // Set-up, a state load, an offline block: no block runs now. Otherwise
    // the next block takes it.
    if (HoldsBlockLock(plugin))
        TakeRecord();
}

// Copies the built shape into the displayed curve and returns whether it did. The caller holds the
// builders' lock, which keeps builtSettings from changing during the copy. With wait false, a busy
// curve lock ends the call and leaves the copy pending.
bool MVastcaveDynamicsData::CopyCurve(bool wait)
{
    if (!curvePending.load(std::memory_order_acquire))
        return false;
    MSynchronizer* const lock = curve.synchronizer;
    // Declared outside the branch so that a lock obtained by trying is held until the function
    // returns.
    std::unique_ptr<MTryLocker> tried;
    if (lock != nullptr && !wait)
    {
        tried = std::make_unique<MTryLocker>(*lock);
        if (!tried->IsHolding())
            return false;
    }
    MLockerT<1> waited(wait ? lock : nullptr);
    curve.items.Clear();
    MEnvelope const& shape = builtSettings.Shape;
    for (int i = 0; i < shape.items.GetCount(); ++i)
    {
        // The unique_ptr keeps the point until the list has it: if Add throws, the point is freed,
        // and after release only the list owns it.
        auto point = std::make_unique<MEnvelopeItem>(shape.items.Point(i));
        // The square root undoes the squaring done in Build, so a level of 0.16 is shown at 0.4.
        // The limit at 0 keeps a negative coordinate from turning into NaN.
        point->x = std::sqrt(std::max(point->x, 0.0));
        point->y = std::sqrt(std::max(point->y, 0.0));
        curve.items.Add(point.get());
        point.release();
    }
    curve.AdvanceChangeCounter();
    curvePending.store(false, std::memory_order_release);
    return true;
}

// Brings the graphs up to date with the latest switches and build.
void MVastcaveDynamicsData::ProcessUpdate()
{
    // The change notification that sets the switches may run in a block:
    // the lines follow them here, on the editor's thread.
    gateThresholdGraph.Set(MGraph::Visible, gateOn.load(std::memory_order_relaxed));
    compressorThresholdGraph.Set(MGraph::Visible, compressorOn.load(std::memory_order_relaxed));
    // This first look needs no lock, so an idle editor never holds up a build. CopyCurve looks
    // again under the lock, since a build may have made the copy in between.
    if (!curvePending.load(std::memory_order_acquire))
        return;
    // The builders' lock comes first and the curve's lock second, the same order as in Build;
    // reversing it here could deadlock the two.
    std::lock_guard<std::mutex> guard(handOver.BuildersLock());
    CopyCurve(true);
}

// Moves a published record into the engine and returns whether there was one. It runs either
// inside a block or with the block lock held, because it changes the engine and states that
// Process uses.
bool MVastcaveDynamicsData::TakeRecord()
{
    bool const took = handOver.Take(
        [&](EngineValues const& v)
        {
            engine.dynamicsOff = false;
            engine.lookAhead = v.lookAhead;
            engine.sideChainSecondaryChannel = v.secondary;
            MDynamicsProcessorPreprocessor& pre = engine.preprocessor;
            pre.sideChainEnabled = true;
            pre.minimumFrequency = v.minimumFrequency;
            pre.maximumFrequency = v.maximumFrequency;
            pre.lowPassQ = VastcaveDynamics::Resonance;
            // The states are initialised for the new settings before engineReady lets Process run
            // the engine on them.
            if (engine.TakePublished())
            {
                for (int c = 0; c < statePointers.GetCount(); ++c)
                    engine.InitializeState(*statePointers[c]);
                engineReady = true;
                recordsTaken.fetch_add(1, std::memory_order_relaxed);
            }
        });
    if (!took)
        return false;
    // A build that met a record in flight left this wish. It is queued rather than built here,
    // because this may be running in a block and a build allocates.
    if (handOver.TakeRebuildWish())
        buildRequest.QueueOnce();
    return true;
}

// Processes one block: takes new settings, feeds the input meters, runs the engine or passes the
// signal through, then feeds the output meter.
void MVastcaveDynamicsData::Process(MVastcavePlugin& plugin, float** key, float** source, float** side,
                                    float** destination, int count, int channels)
{
    if (standIn != nullptr)
    {
        standIn(key, source, side, destination, count, channels);
        return;
    }
    // Comes before the engineReady test, so the first record already applies to the block that
    // takes it.
    TakeRecord();
    // There is one state per channel set up: a call with 4 channels and 2 states handles the first
    // 2 and leaves the other destinations untouched.
    channels = std::min(channels, statePointers.GetCount());
    bool const sideBus = plugin.inputBusCount >= 2 && side != nullptr;
    // The input (and side-chain) views, then the output view: fed only
    // while the meter lock is free; the block never waits for it.
    FeedMeters(source, sideBus ? side : nullptr, nullptr, count, channels);
    if (channels < 1 || !engineReady)
    {
        // A channel processed in place already holds its output, so only separate buffers are
        // copied.
        for (int c = 0; c < channels; ++c)
            if (source[c] != destination[c])
                std::copy_n(source[c], count, destination[c]);
    }
    else
    {
        // The dry signal wins over a connected side-chain bus; with neither, the detector is fed
        // the processed signal itself.
        float** detector = drySideChain.IsOn() ? key : (sideBus ? side : source);
        engine.ProcessChannels(source, destination, detector, count, channels, statePointers.GetData());
        // Only the first channel's level is published. The branch guarantees at least one channel,
        // so the first state exists.
        detectorLevel.store(statePointers[0]->level, std::memory_order_relaxed);
    }
    // In-place processing has overwritten the source buffers by now, which is why the input views
    // had to be fed earlier.
    FeedMeters(nullptr, nullptr, destination, count, channels);
}

// Feeds the views whose buffers are given and skips the null ones. Process calls it twice per
// block and each call tries the lock anew, so a block may feed its inputs but not its output.
void MVastcaveDynamicsData::FeedMeters(float** input, float** side, float** output, int count, int channels)
{
    // No view is added to a panel in this product: with none shown the
    // block neither tries the lock nor counts a feed (an inactive view
    // takes nothing, and its readings start at rest whenever one is shown).
    if (meterLock == nullptr || !(fullPath || metersShown.load(std::memory_order_acquire)))
        return;
    MTryLocker meter(*meterLock);
    if (!meter.IsHolding())
        return;
    meterFeeds.fetch_add(1, std::memory_order_relaxed);
    // The meters were sized at set-up, so a larger channel count is cut to what they hold.
    int const metered = std::min(channels, meters.GetChannelCount());
    if (input != nullptr)
        inputView.ProcessChannels(input, count, metered);
    if (side != nullptr)
        sideChainView.ProcessChannels(side, count, metered);
    if (output != nullptr)
        outputView.ProcessChannels(output, count, metered);
}
