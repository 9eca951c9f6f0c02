#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "containers/MList.h"
#include "core/MAudioPlugin.h"
#include "core/MVoiceData.h"
#include "data/MKeptByBits.h"
#include "dynamics/MDynamicsProcessorAdvanced.h"
#include "events/MDeferredNotification.h"
#include "events/MEvent.h"
#include "meters/MMeters.h"
#include "meters/MViewGainReduction.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameterGain.h"
#include "parameters/MParameterGroup.h"
#include "saturation/MSaturation.h"
#include "threads/MHandOver.h"
#include "values/MValueGain.h"
#include "values/MValuePercents.h"
#include "values/MValueScalePower.h"
#include "values/MValueTimeMS.h"

// The grid's peak limiter: the advanced dynamics engine run as a look-ahead
// limiter whose static curve is the identity up to the threshold and flat
// above it, followed by a saturation stage and, as a grid module, a hard
// output ceiling. The look-ahead is the longer of the attack and peak-hold
// times scaled by "Look-ahead", and is the module's latency.
//
// One class serves two roles, fixed when the parameters are declared: the
// grid's module (stand-alone: input gain, ceiling, a squared threshold with
// make-up gain, and a saturation panel with dry/wet, threshold and mode),
// and a band of the multiband limiter (its parent's identifier is
// "DOveveroMB": a relative threshold in dB moved by the multiband module's
// offset and compensation factor, an output gain, a saturation amount shaped
// relative to the threshold, no ceiling: the multiband module has its own).
//
// Stored besides its parameters: the engine's own settings, "TrueHold"
// (written only when off), "AttackMode" and "ReleaseMode" by name, and for a
// custom curve mode its curve ("CustomShapes"); the meter set
// ("MDynamicsMeters2") when meters are shown, which this product never
// does.
//
// Threads. Construction, InitializePluginFeatures, set-up, storing and the
// building of engine records on the main thread (or the thread of a state
// load). AnyChangeNotify runs where the framework serves a change: on the
// audio thread before a block (offline blocks too) it only asks the main
// thread for a rebuild (a deferred notification, lock-free); anywhere else
// it rebuilds on the calling thread. A rebuild compiles the curve into a
// prepared engine record and writes the values the block applies with it
// (the look-ahead and the threshold gain) into one slot; one record is in
// flight at a time, and the block takes it at its start. Every voice keeps
// the generation of the record its states were initialised for and
// initialises them again when a newer one was taken. The block and voice
// paths allocate nothing and take no lock.
class DOveveroPlugin : public MAudioPlugin
{
public:
    using Gain = MParameterGainT<MValueGainCO>;
    using Volume = MParameterVolumeSqrT<MValueVolumeSqr>;
    using Percent = MParameterDoubleT<MValuePercents, double>;
    using Time = MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 4>, double>;
    using ShapeModeParameter = MParameterEnumT<MDynamicsProcessor::MShapeProcessor::Mode>;
    using CurveMode = MDynamicsProcessorFollower::MAttackReleaseProcessor::Mode;

    // The colour of the saturation parameters: opaque, red 127.
    static constexpr std::uint32_t SaturationColor = 0xff00007fu;

    // The processing state of one voice (the built-in voice serves the plain
    // block): one engine state per channel with the pointer list the engine
    // takes, the saturation unit with one state per channel, the previous
    // saturation amount of the voice's ramp and the record generation its
    // engine states follow. Constructed in memory the framework provides
    // (AllocateVoice), sized by Setup (allocates: set-up or voice creation).
    class MVoice : public MVoiceData
    {
    public:
        MVoice();
        // Clears every engine state.
        ~MVoice() override;

        // One engine state and one saturation state per channel of the
        // plug-in, prepared for the longest look-ahead and reset.
        void Setup(DOveveroPlugin& plugin);

        MListT<MDynamicsProcessorAdvanced::State, MItemType::Object, 0, 2> states;
        MStaticList<MDynamicsProcessorAdvanced::State*, 2> statePointers;
        MSaturation saturation;
        MListT<MSaturationState, MItemType::Value, 1, 2> saturationStates;
        // The saturation amount this voice's last block ended with: the
        // ramp is the voice's own, so a voice after another still ramps.
        double previousAmount = 0.0;
        // The record generation the engine states were initialised for.
        std::int32_t stateGeneration = -1;
    };

    // What the block applies together with a record, besides the record's
    // own settings.
    struct EngineValues
    {
        int lookAhead = 0;          // samples
        double thresholdGain = 1.0; // linear: the level the limiter holds
    };

    explicit DOveveroPlugin(MPluginCreateParams& params);
    ~DOveveroPlugin() override;

    // ---- overrides --------------------------------------------------------
    // The rebuild of the engine settings (see the class comment).
    void AnyChangeNotify() override;
    // The core's part, the engine's settings, then the module's own.
    void Store(MXmlStore& store) override;
    // The core's part, then the meters' settings when meters are shown.
    void SetupGUI() override;
    // ProcessLimiter on the built-in voice. Audio thread.
    void ProcessBasicPlugin(float** in, float** out, int count) override;
    // The core's part, then the meters' refresh while an editor is open.
    void ProcessUpdate() override;
    // The look-ahead in samples the block applies (0 before the first
    // record). Any thread.
    int GetLatency() override;
    int GetTailSamples() override;
    // A silent block: the built-in voice's engine states advance. Audio
    // thread.
    void ProcessSpace(int count) override;
    // The core's part, the role, the stored settings' defaults, the engine
    // and the parameters of the role in their host order.
    void InitializePluginFeatures() override;
    // Voices ended, the engine reset for the rate, the built-in voice sized
    // and reset, the engine's lock, the meters prepared and a record built.
    void SetupBasicPlugin() override;
    int AllocateVoice(MVoiceData* memory) override;
    bool CreateVoice(MVoiceInfo const& voice, MVoiceData* data) override;
    // ProcessLimiter on the voice; returns 0. Audio thread.
    int ProcessVoice(MVoiceInfo const& voice, MVoiceData* data, float** in, float** out, int count,
                     char first) override;

    // ---- the module's own operations -------------------------------------
    // One block on a voice: engine, saturation stage, and in the stand-alone
    // role the ceiling. reports gates the core's meter reports, which this
    // product switches off. Audio thread.
    void ProcessLimiter(MVoice& voice, float** in, float** out, int count, char reports);
    // Builds the engine record and its values for the sample rate and hands
    // them to the block. Never on the audio thread.
    void BuildEngineRecord();
    // The engine settings the parameters and stored settings give now, and
    // the values that go with them.
    void FillSettings(MDynamicsProcessor::Settings& settings, EngineValues& values);
    // The three-point curve of a threshold gain d: (0, 0), (d, d) with the
    // knee as its rounding, (1, d).
    static void CreateLimiterShape(MEnvelope& shape, double d, double knee, bool clean);
    // The look-ahead in samples of the times (seconds) at a rate.
    static int LookAheadSamples(double attack, double peakHold, double ratio, double rate);

    // ---- read by others and by tests --------------------------------------
    bool IsBandRole() const noexcept { return bandRole; }
    bool AreMetersOn() const noexcept { return metersOn; }
    double GetThresholdGain() const noexcept { return thresholdGain; }
    MDynamicsProcessor::Settings const& GetBuiltSettings() const { return builtSettings; }
    EngineValues const& GetBuiltValues() const { return builtValues; }
    int GetRecordsTaken() const noexcept { return recordsTaken.load(std::memory_order_relaxed); }
    MVoice& GetBuiltInVoice() noexcept { return builtInVoice; }

    // ---- parameters, in member order --------------------------------------
    Gain bandThreshold;
    Gain outputGain;
    Gain inputGain;
    Gain ceilingGain;
    Volume threshold;
    Percent kneeSize;
    MParameterGroup advancedGroup;
    ShapeModeParameter shapeMode;
    Time attack;
    Time release;
    Time peakHold;
    Percent lookAhead;
    MParameterStringList character;
    MParameterGroup saturationGroup;
    Percent saturation;
    Volume saturationThreshold;
    MParameterEnumT<MSaturationMode> saturationMode;

    // Fixed by InitializePluginFeatures.
    bool bandRole = false;
    bool metersOn = false;

    MDynamicsProcessorAdvanced engine;
    MVoice builtInVoice;

    // Settings that are not parameters.
    bool trueHold = true;
    CurveMode::Enum attackMode = CurveMode::Fast;
    CurveMode::Enum releaseMode = CurveMode::Fast;

    // Written by the multiband limiter for its bands; read by rebuilds.
    // The multiband limiter writes them before its blocks; the rebuilds read
    // them on the main thread.
    std::atomic<double> const* thresholdCompensation = nullptr;
    std::atomic<double> bandThresholdOffset{0.0};
    // The threshold gain of the record the block runs (linear).
    double thresholdGain = 1.0;

    MMeters meters;
    MMeters::MViewGainReduction gainReductionView;

private:
    // At a block boundary (fromBlock), or outside blocks while no block can
    // run: the record in flight with its values; true when there was one.
    bool TakeRecord(bool fromBlock);
    MSynchronizer& BlockLock();
    bool HoldsBlockLock();
    std::unique_lock<std::mutex> LockBuildersWithoutRecordInFlight();
    void OnRebuildRequest(MOnNotifyParams& params);
    // The voice's engine states follow the record the block runs.
    void FollowRecord(MVoice& voice);
    // The output ceiling's factor of a level in dB (at most 1), kept with
    // the level it was taken of: every block asks, and the same bits of the
    // level give the same factor. Audio thread.
    float CeilingFactor(double decibels);

    MKeptByBits<double, float> ceilingFactor;

    MDynamicsProcessor::Settings builtSettings;
    EngineValues builtValues;
    MHandOverT<EngineValues> handOver;
    std::atomic<std::int32_t> generation{0};
    std::atomic<std::int32_t> reportedLatency{0};
    std::atomic<std::int32_t> recordsTaken{0};
    MEvent<MOnNotifyParams> rebuildEvent;
    MDeferredNotification rebuildRequest{rebuildEvent, MOnNotifyParams(&MEventProcessor::Global, nullptr)};
};

// The Basic variant: what the grid's "Limiter" row and the multiband
// limiter's bands make.
class DOveveroPluginBasic final : public DOveveroPlugin
{
public:
    using ModuleType = DOveveroPlugin;
    using DOveveroPlugin::DOveveroPlugin;
    ~DOveveroPluginBasic() override;
};

// The registry's factory of "Limiter": a new Basic variant, owned by the
// caller.
MAudioPlugin& DOveveroPluginBasicInterface(MPluginCreateParams& params);
