#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "containers/MList.h"
#include "core/MAudioPlugin.h"
#include "dynamics/MDynamicsProcessorAdvanced.h"
#include "envelopes/MEnvelope.h"
#include "events/MDeferredNotification.h"
#include "events/MEvent.h"
#include "modulation/MParameterExtEnvelope.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameterFrequency.h"
#include "parameters/MParameterGain.h"
#include "parameters/MParameterGroup.h"
#include "parameters/MParameterRMS.h"
#include "threads/MHandOver.h"
#include "threads/MLock.h"
#include "values/MValueFrequency.h"
#include "values/MValueGain.h"
#include "values/MValueMinOff.h"
#include "values/MValuePercents.h"
#include "values/MValueRatio.h"
#include "values/MValueScaleLog.h"
#include "values/MValueScalePower.h"
#include "values/MValueTimeMS.h"
#include "xml/MXmlItem.h"

// The grid's general dynamics processor: up to two compressor or expander
// stages ("Processor 1", "Processor 2"), a noise gate, or a freely drawn
// transfer curve (the custom shape), all driven by one level detector with
// an optional filtered or external side chain. Its signal path is entirely
// the dynamics engine (MDynamicsProcessorAdvanced with its follower, gain
// computer and side-chain preprocessor); the module turns its parameters
// into the engine's settings, keeps one engine state per channel, keeps the
// transfer curve the shape graph shows (the graph itself comes with the
// editors) and reports the look-ahead as its latency. The registry offers
// it as "Dynamics" (the Basic variant) and "DynEx" (the full module); the
// multiband dynamics module runs six Basic variants as its bands.
//
// Stored besides its parameters: the shape graph's envelope ("graph", in
// the graph's square-root scale), the follower's true hold, the curve
// builder's "DoNotLimitAbove0dB", the graph's zoom ("Zoom", kept as loaded
// until the graph editor exists), the engine's own settings, the custom
// shape and expander switches, the attack and release curve modes and,
// for a custom mode, its curve ("CustomShapes").
//
// Threads. Construction, InitializePluginFeatures, set-up, storing and the
// building of engine records on the main thread (or the thread of a state
// load, or an offline block). AnyChangeNotify runs where the framework
// serves a change: on the audio thread before a block it only asks the
// main thread for a rebuild (a deferred notification, lock-free); anywhere
// else it rebuilds on the calling thread. A rebuild compiles the curve
// (CreateShape) into a prepared engine record and writes the values the
// block applies with it (link, look-ahead, side-chain settings, the
// dynamics-off switch) into one slot; one record is in flight at a time.
// The block takes it at its start: the values, the engine's hand-over
// (TakePublished), the regrouping of the states when the link moved to or
// from full linking, and the states sized to the look-ahead within the room
// reserved at set-up. The block path allocates nothing and takes no lock.
// A rebuild that finds a record still in flight takes it itself when no
// block runs (it holds, or gets at once, the lock the blocks run under: the
// top-most plug-in's processing lock), else leaves the rebuild to be asked
// for again by the block that takes it. Saving waits, without holding up
// the blocks, until no record is in flight; loading holds the blocks' lock.
// The shape graph's envelope has a lock of its own, which the custom
// shape's host parameters only try from a block (their values wait while it
// is busy), so that a rebuild never holds up the blocks.
class MDynamicsPlugin : public MAudioPlugin
{
public:
    using Gain = MParameterGainT<MValueGainCO>;
    using Percent = MParameterDoubleT<MValuePercents, double>;
    using Time = MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 4>, double>;
    using SpeedTime = MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 2>, double>;
    using LookAheadTime = MParameterDoubleT<MValueMinOffT<MValueScalePowerT<MValueTimeMS, 4>>, double>;
    using MinimalFrequency =
        MParameterFrequency_StoreLogT<MParameterDoubleT<MValueMinOffT<MValueScaleLogT<MValueFrequencyLinear>>, double>>;
    using MaximalFrequency =
        MParameterFrequency_StoreLogT<MParameterDoubleT<MValueMaxOffT<MValueScaleLogT<MValueFrequencyLinear>>, double>>;
    using Volume = MParameterVolumeSqrT<MValueVolumeSqr>;
    using Ratio = MParameterDoubleT<MValueScaleSqrT<MValueRatioT<20>>, double>;
    using Range = MParameterGainT<MValueMaxOffT<MValueScalePowerT<MValueGainCO, 4>>>;
    using ShapeModeParameter = MParameterEnumT<MDynamicsProcessor::MShapeProcessor::Mode>;
    using ReleaseModeParameter = MParameterEnumT<MDynamicsProcessorFollower::MReleaseTimeProcessor::Mode>;
    using CurveMode = MDynamicsProcessorFollower::MAttackReleaseProcessor::Mode;

    // What a ratio of 20 becomes in the curve: unlimited compression.
    static constexpr double UnlimitedRatio = 1.7e308;
    // The follower's threshold of the release-time modes when no curve item
    // gives one.
    static constexpr double DefaultDetectorThreshold = 0.3;

    // The settings the block applies together with a record, besides the
    // record's own: what the advanced processor reads from its members.
    struct EngineValues
    {
        bool dynamicsOff = false;
        double link = 1.0;
        int lookAhead = 0; // samples
        bool sideChainEnabled = false;
        bool secondaryChannel = false;
        double minimumFrequency = MDynamicsProcessorPreprocessor::DefaultMinimumFrequency;
        double maximumFrequency = MDynamicsProcessorPreprocessor::DefaultMaximumFrequency;
        double lowPassQ = MDynamicsProcessorPreprocessor::DefaultLowPassQ;
        double sideChainGain = MDynamicsProcessorPreprocessor::DefaultGain;
    };

    explicit MDynamicsPlugin(MPluginCreateParams& params);
    ~MDynamicsPlugin() override;

    // ---- overrides --------------------------------------------------------
    // The rebuild of the engine settings (see the class comment), the shape
    // graph editable exactly with the custom shape, the editor invalidated.
    void AnyChangeNotify() override;
    // The core's part (parameters and framework state), then MDynamicsStore.
    void Store(MXmlStore& store) override;
    // The engine's block with the side-chain channels that follow the main
    // input channels (the main inputs without a second bus). Audio thread.
    void ProcessBasicPlugin(float** in, float** out, int count) override;
    // 0 while the dynamics are off, else the look-ahead in samples, as the
    // block applies them. Any thread.
    int GetLatency() override;
    int GetTailSamples() override;
    // A silent block through the engine. Audio thread.
    void ProcessSpace(int count) override;
    // The core's part, the parameters, the curve builder's limit off and
    // the gain and level report capabilities.
    void InitializePluginFeatures() override;
    // Voices ended, the engine and the states made for the rate and the
    // channel count, the engine's lock, and a record taken at once.
    void SetupBasicPlugin() override;
    // Whether the engine's levels have died away. Audio thread.
    bool IsFinishedReady() override;

    // ---- the module's own operations -------------------------------------
    // Builds the engine record and its values for the engine's sample rate
    // and the look-ahead's, and hands them to the block (see the class
    // comment). Never on the audio thread, except in an offline block.
    void MDynamicsChangeNotify(double engineRate, double lookAheadRate);
    // The settings that are not parameters, two-way.
    void MDynamicsStore(MXmlStore& store);
    // The graph's straight line from (0, 0) to (1, 1), under the graph's
    // lock. Main thread.
    void InitDynamicsGraph();
    // The flags, the graph's events and lock, the parameter extensions (the
    // side-chain equalizer's with sideChainEqualizer set), the engine, the
    // graph and the parameters in their order. Once, from
    // InitializePluginFeatures.
    void CreateMDynamicsParameters(char sideChainEqualizer);
    // The engine reset for the sample rate and one prepared, silent state per
    // channel. Set-up (no block runs).
    void MDynamicsReset(int channels);

    // The ratio a "Ratio" value gives the curve: 20 unlimited, from 1 up the
    // value itself, below 1 the expansion ratio 1 / (2 - r) (0: 1/2, -1:
    // 1/3).
    static double EngineRatio(double ratio);

    // ---- read by others and by tests --------------------------------------
    // The record the last rebuild made, before the curves went into the
    // engine's domain, and the values that go with it. Main thread.
    MDynamicsProcessor::Settings const& GetBuiltSettings() const { return builtSettings; }
    EngineValues const& GetBuiltValues() const { return builtValues; }
    // Records the block (or a rebuild outside blocks) took.
    int GetRecordsTaken() const noexcept { return recordsTaken.load(std::memory_order_relaxed); }
    int GetStateCount() const { return states.GetCount(); }
    MDynamicsProcessorAdvanced::State& GetState(int channel) { return states[channel]; }
    bool IsShapeEditable() const noexcept { return shapeEditable.load(std::memory_order_relaxed); }
    // Whether the module has its second input bus (the side chain).
    bool HasSideChainInput() const noexcept { return inputBusCount >= 2; }

    // ---- parameters, in their order ----------------------------------------
    MParameterGroup generalGroup;
    Gain inputGain;
    Gain outputGain;
    Gain tempGain;
    Percent dryWet;
    ShapeModeParameter shapeMode;
    Percent maximize;
    MParameterBool invert;
    Percent linkChannels;
    MParameterGroup detectorGroup;
    Time attack;
    Time release;
    ReleaseModeParameter releaseTimeMode;
    SpeedTime autoSpeed;
    Time peakHold;
    MParameterRMS_2 rmsLength;
    LookAheadTime lookAhead;
    MParameterGroup sideChainGroup;
    MinimalFrequency minimalFrequency;
    MaximalFrequency maximalFrequency;
    Percent resonance;
    Gain sideChainGain;
    MParameterBool useSecondaryChannel;
    MParameterGroup gateGroup;
    Volume gateThreshold;
    Gain gateSize;
    Percent gateKnee;
    Volume gateBottom;
    MParameterGroup processor1Group;
    Volume threshold1;
    Ratio ratio1;
    Percent knee1;
    Range range1;
    MParameterGroup processor2Group;
    Volume threshold2;
    Ratio ratio2;
    Percent knee2;
    Range range2;

    // The shape graph's envelope, in the graph's square-root scale: the
    // custom shape while it is enabled, otherwise the last curve shown.
    MEnvelope shapeEnvelope;
    // The graph's zoom as last loaded (no element: the full view).
    MXmlItem zoomState;
    bool zoomStored = false;
    // The custom shape's points as host parameters.
    MParameterExtEnvelope customShapeExtension;
    // The envelope's lock (see the class comment).
    MLock graphLock;
    // The engine and one state per channel, with the pointer list its calls
    // take.
    MDynamicsProcessorAdvanced engine;
    MListT<MDynamicsProcessorAdvanced::State, MItemType::Object, 0, 2> states;
    MStaticList<MDynamicsProcessorAdvanced::State*, 2> statePointers;

    // Settings that are not parameters.
    bool expander1 = false;
    bool expander2 = false;
    bool enabledCustomShape = false;
    bool doNotLimitAbove0dB = false;
    bool trueHold = true;
    CurveMode::Enum attackMode = CurveMode::Fast;
    CurveMode::Enum releaseMode = CurveMode::Fast;

private:
    // The custom shape: the graph's points (its host parameters' values for
    // the first 32 when it has them) with X and Y squared. The caller holds
    // the envelope's lock.
    void SquaredCustomShape(MEnvelope& shape);
    // The graph shows the curve: X and Y of its points as square roots, the
    // maximize gain applied. The caller holds the envelope's lock.
    void ShowCurve(MEnvelope const& shape, double maximizeAmount);
    // At a block boundary (fromBlock), or outside blocks while no block can
    // run: the record in flight with its values; true when there was one.
    // A block asks for the rebuild that waited for it. Never allocates.
    bool TakeRecord(bool fromBlock);
    // The engine set to a taken record's values. Audio thread.
    void TakeValues(EngineValues const& v);
    // The lock every block of the module runs under: the processing lock
    // of the top-most plug-in, whose block drives the module's (a band's or
    // a grid module's own lock is not held by the blocks).
    MSynchronizer& BlockLock();
    // Whether the calling thread holds it.
    bool HoldsBlockLock();
    // The builders' lock, once no record is in flight (a block takes it, or
    // this thread while no block runs). Never on the audio thread.
    std::unique_lock<std::mutex> LockBuildersWithoutRecordInFlight();
    // The main-thread half of a change served on the audio thread.
    void OnRebuildRequest(MOnNotifyParams& params);
    // The graph's point change: a change notification.
    void OnShapePointChanged(MOnItemParams<int>& params);
    // The look-ahead moved: the latency report, marked as a continuous one.
    void OnLookAheadChange(MOnNotifyParams& params);

    template <class P>
    void DeclareValue(P& parameter, char const* name, char const* id, MStringT<4> const& help, double minimum,
                      double maximum, double defaultValue);
    void DeclareSection(MParameterGroup& group, char const* name, char const* id, MStringT<4> const& help, int on);

    MDynamicsProcessor::Settings builtSettings;
    EngineValues builtValues;
    bool valuesBuilt = false;
    // The record's values, handed to the block that takes the record.
    MHandOverT<EngineValues> handOver;
    std::atomic<std::int32_t> reportedLatency{0};
    std::atomic<std::int32_t> recordsTaken{0};
    std::atomic<bool> shapeEditable{false};
    MEvent<MOnNotifyParams> rebuildEvent;
    MDeferredNotification rebuildRequest{rebuildEvent, MOnNotifyParams(&MEventProcessor::Global, nullptr)};
};

// The Basic variant: what the grid's "Dynamics" row and the multiband
// dynamics module's bands make.
class MDynamicsPluginBasic final : public MDynamicsPlugin
{
public:
    using ModuleType = MDynamicsPlugin;
    using MDynamicsPlugin::MDynamicsPlugin;
    ~MDynamicsPluginBasic() override;
};

// The registry's factories: "Dynamics" (a new Basic variant) and "DynEx" (a
// new full module), owned by the caller.
MAudioPlugin& MDynamicsPluginBasicInterface(MPluginCreateParams& params);
MAudioPlugin& MDynamicsPluginInterface(MPluginCreateParams& params);
