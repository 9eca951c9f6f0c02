#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "containers/MList.h"
#include "dynamics/MDynamicsProcessorAdvanced.h"
#include "envelopes/MEnvelope.h"
#include "graphs/axes/MAxisRenderer.h"
#include "graphs/envelope/MEnvelopeGraph.h"
#include "equalizer/MDynamicEqPluginProcessor.h"
#include "events/MDeferredNotification.h"
#include "events/MEvent.h"
#include "meters/MMeterSqrViews.h"
#include "meters/MMeterViews.h"
#include "meters/MMeters.h"
#include "meters/MViewGainReduction.h"
#include "parameters/MParameterRMS.h"
#include "reverb/MVastcaveDynamicsGraphs.h"
#include "reverb/MVastcaveEnums.h"
#include "reverb/MVastcaveParameters.h"
#include "spectrum/MSpectralAnalyzerAdvanced.h"
#include "threads/MHandOver.h"
#include "values/MValueRatio.h"

class MModule;
class MVastcavePlugin;
class MSynchronizer;

// The reverb module's dynamics section: a gate and a second processor (a
// compressor or expander) on one level follower, with a band-limited
// detector, look-ahead, input and output gain and a dry/wet, run by the
// shared dynamics engine (MDynamicsProcessorAdvanced). It works before the
// generators ("Pre") or on the reverb signal, and detects on the signal
// itself, the side-chain input or the dry input.
//
// Threads: Declare once on the main thread; Setup in the module's locked
// set-up; Update from the module's change notification, which may run on
// the audio thread: there it only asks the main thread (a deferred event)
// to build the engine record, since building a curve allocates; off it
// (set-up, a state load, tests, offline) it builds at once. A built record
// goes to the engine through its atomic hand-over with the section's own
// values beside it, and the next block (or the builder itself, when it
// holds the block lock) takes both; the main thread never takes the block
// lock for it. Process on the audio thread allocates nothing
// and takes no lock but a try of the meter lock.
//
// The channel states (look-ahead lines and detector windows for the longest
// settings, megabytes at high rates) are prepared at set-up only while the
// section is on; a section switched off reaches none of it, and its first
// build prepares them before it publishes the first record: until a block
// takes a record, no block touches the engine or the states.
class MVastcaveDynamicsData : public MEventTarget
{
public:
    // key: the unprocessed input; source into destination; side: side-chain.
    using StandIn = void (*)(float** key, float** source, float** side, float** destination, int count, int channels);
    using Percent = MParameterDoubleT<MValuePercents, double>;
    using Gain = MParameterGainT<MValueGainCO>;
    using Time = MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 4>, double>;
    using Frequency = MParameterFrequency_StoreLogT<MParameterDoubleT<MValueScaleLogT<MValueFrequencyLinear>, double>>;
    using Volume = MParameterVolumeSqrT<MValueVolumeSqr>;
    using Ratio = MParameterDoubleT<MValueScaleSqrT<MValueRatioT<20>>, double>;
    using GateRange = MParameterGainT<MValueScalePowerT<MValueGainCO, 4>>;
    using CompressorRange = MParameterGainT<MValueMaxOffT<MValueScalePowerT<MValueGainCO, 4>>>;
    using ReleaseMode = MParameterEnumT<MDynamicsProcessorFollower::MReleaseTimeProcessor::Mode>;

    // A ratio within 1e-10 of 20 ("Infinity") reaches the engine as this.
    static constexpr double UnlimitedRatio = 1.7e308;
    // The follower's threshold when no processor gives a lower one.
    static constexpr double DefaultFollowerThreshold = 0.3;
    // The longest look-ahead, detection window and peak hold, in seconds:
    // the states are sized for them at set-up.
    static constexpr double MaximumLookAhead = 1.0;
    // The colour of the section's groups (R 127, G 93, B 0, opaque).
    static constexpr std::uint32_t GroupColour = 0xFF005D7Fu;

    // What the block applies together with a record, besides the record's
    // own settings: the engine members the section sets.
    struct EngineValues
    {
        int lookAhead = 0;
        bool secondary = false;
        double minimumFrequency = 20.0;
        double maximumFrequency = 20000.0;
    };

    explicit MVastcaveDynamicsData(MModule* module);
    ~MVastcaveDynamicsData();

    // The tab, groups and parameters in table order (main thread, once).
    void Declare(MVastcavePlugin& plugin);
    // States for the channels (sized for the longest look-ahead, window and
    // block while the section is on), the engine reset for the rate, meters
    // initialised. Set-up.
    void Setup(MVastcavePlugin& plugin, double sampleRate, int channels, int maxBlock);
    // The module's change notification: the enabled flag, then (while
    // enabled) the engine settings, built now or asked for (class comment).
    void Update(MVastcavePlugin& plugin);
    // Builds the engine record from the parameters and publishes it; takes
    // it at once when this thread holds the block lock. Never on the audio
    // thread.
    void Build(MVastcavePlugin& plugin);
    // At a block boundary: the newest record and its values into the
    // engine and the states. Audio thread; allocation-free.
    bool TakeRecord();
    void Process(MVastcavePlugin& plugin, float** key, float** source, float** side, float** destination, int count,
                 int channels);
    // Editor side: a transfer curve whose copy into the display envelope
    // found its lock busy is copied now. Main thread.
    void ProcessUpdate();

    // ---- members, in declaration order ------------------------------------
    MParameterTab tab;
    MParameterGroup group;
    MParameterGroup globals;
    MParameterBool pre;
    MParameterBool sideChain;
    MParameterBool drySideChain;
    Percent dryWet;
    MParameterRMS_2 rmsLength;
    Gain inputGain;
    Gain outputGain;
    Time attack;
    Time release;
    ReleaseMode releaseMode;
    Time peakHold;
    MVastcaveLookAhead lookAhead;
    Frequency frequencyMin;
    Frequency frequencyMax;
    MParameterGroup gate;
    Volume gateThreshold;
    Ratio gateRatio;
    Percent gateKnee;
    GateRange gateRange;
    MParameterGroup compressor;
    Volume compressorThreshold;
    Ratio compressorRatio;
    Percent compressorKnee;
    CompressorRange compressorRange;
    bool enabled = false;
    MDynamicsProcessorAdvanced engine;
    MListT<MDynamicsProcessorAdvanced::State, MItemType::Object, 0, 2> states;
    MStaticList<MDynamicsProcessorAdvanced::State*, 2> statePointers;
    // The transfer curve's display envelope (square roots of the engine's
    // curve points), guarded by the plug-in's automation lock.
    MEnvelope curve;
    // The editor's graphs of the section, bound by Declare: the transfer
    // curve (showing curve), the detector's level line and its axis, and
    // the thresholds as lines, each shown while its processor is on
    // (ProcessUpdate).
    MEnvelopeGraph curveGraph;
    MVastcaveLevelGraph levelGraph;
    MAxisRendererVolumedB levelAxis{0};
    // The section's meter panel for the editor and its views, inert until
    // an editor adds them to the panel: gain reduction, the detector level
    // and the input, side-chain and output waveforms.
    MMeters meters;
    MMeters::MViewGainReduction gainReductionView;
    MMeters::MViewT<MMeters::MSourceTransformSqr<MMeters::MSourceSingleValueMaximize>, MMeters::MTimeGraphSingle>
        levelView;
    MMeters::MViewWaveformAbsSqr inputView;
    MMeters::MViewWaveformAbsSqr sideChainView;
    MMeters::MViewWaveformAbsSqr outputView;
    MVastcaveThresholdGraphV gateThresholdGraph;
    MVastcaveThresholdGraphV compressorThresholdGraph;
    // The first channel's detector level after the last block, for the
    // level graph: written by the block, read by the editor.
    std::atomic<double> detectorLevel{0.0};
    StandIn standIn = nullptr;

    // ---- what the last build made (tests and the editor) -------------------
    // The processor list handed to the curve and its length, the settings
    // and the section's engine values.
    MDynamicsProcessor::ItemSettings builtItems[2];
    int builtItemCount = 0;
    MDynamicsProcessor::Settings builtSettings;
    EngineValues builtValues;
    // Records built, records the engine took, blocks whose meters were fed
    // (the meter lock was free).
    std::atomic<int> buildCount{0};
    std::atomic<int> recordsTaken{0};
    std::atomic<int> meterFeeds{0};
    // Set by whoever adds the three waveform views to a panel (after adding
    // them, under the meter lock): until then the blocks feed nothing.
    std::atomic<bool> metersShown{false};

private:
    void OnBuildRequest(MOnNotifyParams& params);
    // Under a try of the meter lock: the input (and side-chain) views
    // before the block, the output view after it.
    void FeedMeters(float** input, float** side, float** output, int count, int channels);
    // Copies the built curve into the display envelope when its lock is
    // free (wait false) or always (wait true); true when it did.
    bool CopyCurve(bool wait);

    MVastcavePlugin* owner = nullptr;
    MSynchronizer* meterLock = nullptr;
    // The instance runs every step in full (IsFullPathForced).
    bool fullPath = false;
    double sampleRate = 0.0;
    // The engine took a record: it has a curve to run.
    bool engineReady = false;
    // What the states are prepared for, and whether they are (under
    // the hand-over's builders' lock, or in set-up).
    MDynamicsProcessor::Capacity capacity;
    bool statesPrepared = false;
    void PrepareStates();
    // The switches and the list a build reads, as the last change
    // notification saw them: their parameters' bytes belong to the thread
    // that automates them.
    std::atomic<bool> gateOn{true};
    std::atomic<bool> compressorOn{false};
    std::atomic<bool> secondaryOn{false};
    std::atomic<int> releaseModeIndex{0};
    // The hand-over of the record's values to the block that takes it; its
    // builders' lock is the one builder at a time.
    MHandOverT<EngineValues> handOver;
    std::atomic<bool> curvePending{false};
    MEvent<MOnNotifyParams> buildEvent;
    MDeferredNotification buildRequest{buildEvent, MOnNotifyParams(&MEventProcessor::Global, nullptr)};
};

// One dynamic-equalizer slot of the reverb: the dynamic equalizer processor
// (the "DynamicsEq" module's, instantiated for the reverb), its spectrum
// analyzer, tab, on/off switch and location. Slot 0 works on the block's
// channels; slot 1 on channels 0 and 1 as mid and side (a mono block as it
// is). The rebuilds of the band filters run off the audio thread (the
// processor's own hand-over); the block only asks for one when dry/wet or
// shift moved.
//
// Threads: Declare once on the main thread; Setup in set-up; Process on
// the audio thread, allocating and locking nothing.
class MVastcaveEQData
{
public:
    using StandIn = void (*)(int slot, float** channels, float** side, int count, int channels_);
    using Processor = MDynamicEqPluginProcessorT<MVastcavePlugin>;

    static constexpr int BandCount = 5;

    MVastcaveEQData();
    ~MVastcaveEQData();

    // The slot's parameters (slot 0 "EQ", slot 1 "EQMS"), main thread, once.
    void Declare(MVastcavePlugin& plugin, int slot);
    // Channel count (slot 1 at most 2), processing rate, longest block and
    // whether the equalizer's channels are mid and side (the editor's
    // flag).
    void Setup(MVastcavePlugin& plugin, int channels, double sampleRate, int maxBlock, bool midSide);
    void Process(MVastcavePlugin& plugin, int slot, float** channels, float** side, int count);
    // Editor-side refresh of the equalizer's views.
    void ProcessUpdate();

    Processor processor;
    MSpectralAnalyzerAdvancedT<float, 1024> analyzer;
    MParameterTab tab;
    MParameterGroup group;
    MParameterEnumT<MVastcaveEQLocation> location;
    bool refreshEditor = false;
    bool midSide = false;
    int channelCount = 0;
    double sampleRate = 0.0;
    // Blocks that fed the analyzer (tests).
    int analyzerFeeds = 0;
    StandIn standIn = nullptr;
};
