#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "containers/MList.h"
#include "core/MAudioPlugin.h"
#include "core/MVoiceData.h"
#include "dynamics/MDynamicsProcessor.h"
#include "events/MDeferredNotification.h"
#include "events/MEvent.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameterGain.h"
#include "parameters/MParameterGroup.h"
#include "saturation/MSaturation.h"
#include "values/MValueGain.h"
#include "values/MValuePercents.h"
#include "values/MValueRatio.h"
#include "values/MValueScalePower.h"
#include "values/MValueTimeMS.h"

class MGraphEditor;

// The compander's ratio: a compression ratio on a fourth-power knob, 20
// reading "Infinity". Compiled with the saturator.
extern template class MParameterDoubleT<MValueScalePowerT<MValueRatioT<20>, 4>, double>;

// The saturation module: a waveshaper (MSaturation) with a drive, a dry/wet
// depth and an even-harmonic colour, an optional clipper to [-1, 1], an
// optional generator of the 2nd to 5th harmonics and an optional compander,
// a compressor whose gain is applied before the shaper and divided out after
// it. One block: compander gain, drive, shaper, clipper, harmonics, compander
// undo, then the output gain. No latency, no tail, no oversampling (the
// shaper's anti-aliased curves serve against aliasing).
//
// One class serves three roles, fixed when the parameters are declared: the
// grid's module (standalone), a band of the multiband saturator (its parent's
// identifier is "MSaturatorMB"; the input gain is stored as "GainIn" and the
// harmonics gain as "Gain") and the saturation stage of the multiband limiter
// (parent "DOveveroMB": five parameters, the output gain becomes the
// "Ceiling", no clipper switch, harmonics or compander). An owner may also
// name the role before the plug-in is initialised (SetRole).
//
// Threads. Construction, InitializePluginFeatures, set-up and the compander's
// record building on the main thread. AnyChangeNotify runs where the
// framework serves a change: the main thread under the plug-in's locks, or
// the audio thread before a block. It only re-initialises the shaper (which
// allocates nothing) and compares the compander's values with those of the
// last record; a changed compander gets a new settings record built off the
// audio thread (on the calling thread when that is not the audio thread, or
// offline; otherwise on the main thread through a deferred notification) and
// handed over atomically, and the block takes it at its start. The block and
// voice paths allocate nothing and take no lock.
class MSaturatorPlugin : public MAudioPlugin
{
public:
    enum class Role
    {
        Standalone,
        Band,
        LimiterStage
    };

    using Gain = MParameterGainT<MValueGainCO>;
    using Percent = MParameterDoubleT<MValuePercents, double>;
    using SignedPercent = MParameterDoubleT<MValuePercentsCO, double>;
    using Volume = MParameterVolumeSqrT<MValueVolumeSqr>;
    using Ratio = MParameterDoubleT<MValueScalePowerT<MValueRatioT<20>, 4>, double>;
    using Time = MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 4>, double>;

    // What a compander ratio of 20 ("Infinity") becomes in the curve.
    static constexpr double InfiniteRatio = 1.7e308;
    // The smallest magnitude the compander gain is divided by: a gain of 0
    // (or one that underflowed) would turn the undo into inf or NaN.
    static constexpr float SmallestCompanderGain = 1e-20f;

    // The processing state of one voice (the plug-in's built-in voice serves
    // the plain block): the shaper, one shaper state and one compander state
    // per channel, and the shaper configuration the shaper states follow.
    // Constructed in memory the framework provides (AllocateVoice), sized by
    // Setup (main thread, or the voice code's thread on CreateVoice: with up
    // to two channels the lists stay in their inline room).
    class MVoice : public MVoiceData
    {
    public:
        MVoice();
        // Clears every compander state.
        ~MVoice() override;

        // One shaper state and one compander state per channel of the
        // plug-in, all back at silence; the compander states reset on the
        // plug-in's compander.
        void Setup(MSaturatorPlugin& plugin);

        MSaturation shaper;
        MListT<MSaturationState, MItemType::Value, 1, 2> shaperStates;
        MListT<MDynamicsProcessor::State, MItemType::Object, 0, 2> companderStates;
        // The configuration the shaper states were last zeroed for: a new
        // curve must not continue the anti-aliasing memory of another.
        int statesType = -1;
        float statesThreshold = 0.0f;
        char statesAntialiasing = -1;
    };

    // The compander's inputs; a record is built again only when they differ.
    struct CompanderValues
    {
        double sampleRate = 0.0;
        double dryWet = 1.0;
        double outputDb = 0.0;
        double threshold = 0.1;
        double ratio = 20.0;
        double attack = 0.01;
        double release = 0.1;

        bool operator==(CompanderValues const& other) const = default;
    };

    // One block's ramps of depth, drive and even-harmonic amount: the value
    // at the block's start and at its end; each moves only when it changed
    // by 1e-10 or more since the previous block.
    struct Ramps
    {
        double depthStart = 1.0;
        double depthEnd = 1.0;
        double driveStart = 1.0; // linear
        double driveEnd = 1.0;
        double evenStart = 0.5;
        double evenEnd = 0.5;
        bool depthMoves = false;
        bool driveMoves = false;
        bool evenMoves = false;
    };

    explicit MSaturatorPlugin(MPluginCreateParams& params);
    ~MSaturatorPlugin() override;

    // The role this plug-in takes instead of the one its parent's identifier
    // gives; before InitializePlugin.
    void SetRole(Role role) noexcept
    {
        requestedRole = role;
        roleRequested = true;
    }
    Role GetRole() const noexcept { return role; }

    // ---- overrides --------------------------------------------------------
    // Derives the shaper's settings and, with the compander on and its
    // values changed, has a new compander record built (see the class
    // comment). Switching the compander on again re-initialises its states.
    void AnyChangeNotify() override;
    void Store(MXmlStore& store) override;
    // The kernel on the built-in voice, then the smoothed output gain; in
    // the limiter stage the reported ceiling follows the Ceiling. Audio
    // thread.
    void ProcessBasicPlugin(float** in, float** out, int count) override;
    int GetTailSamples() override;
    // The core's part, the role, then the parameters of the role in their
    // host order.
    void InitializePluginFeatures() override;
    // The framework's step, the processing lock lent to the compander, the
    // built-in voice sized and reset, and the compander prepared for the
    // rate.
    void SetupBasicPlugin() override;
    int AllocateVoice(MVoiceData* memory) override;
    bool CreateVoice(MVoiceInfo const& voice, MVoiceData* data) override;
    // A pending change first; then the compander's new record, the voiced
    // values and the block's ramps, which every voice of the block shares.
    // Audio thread.
    void ProcessVoicesBefore(int count) override;
    // The kernel on the voice with the ramps of ProcessVoicesBefore (so the
    // input gain acts once, as the drive, and the depth once, in the
    // shaper), then the per-voice output gain. Returns 0. Audio thread.
    int ProcessVoice(MVoiceInfo const& voice, MVoiceData* data, float** in, float** out, int count,
                     char first) override;

    // ---- the kernel (audio thread; in and out may be the same buffers) -----
    // One block of the saturation on a voice: takes the block's ramps from
    // the parameters (their previous values move to the current ones), then
    // runs them.
    void ProcessSaturator(MVoice& voice, float** in, float** out, int count);
    // The block's ramps; the parameters' previous values move to the current
    // ones (the even amount's only while the saturation stage is on).
    Ramps TakeRamps();
    void ProcessSaturator(MVoice& voice, float** in, float** out, int count, Ramps const& ramps);

    // ---- compander records (any thread but the audio thread) --------------
    // The compander's curve item for a threshold (linear) and a ratio.
    static MDynamicsProcessor::ItemSettings CompanderItem(double threshold, double ratio);
    // A settings record for the values.
    static void FillCompanderSettings(CompanderValues const& values, MDynamicsProcessor::Settings& settings);
    // Keeps compander gains at SmallestCompanderGain or more in magnitude,
    // with their sign (a NaN becomes the smallest positive gain). Audio
    // thread.
    static void GuardCompanderGains(float* gains, int count) noexcept;
    // The values of the compander's parameters now.
    CompanderValues GetCompanderValues() const;

    // ---- state read by others ----------------------------------------------
    // Whether the saturation stage runs (Mode is not "Disabled").
    bool IsSaturationOn() const noexcept { return saturationOn; }
    bool IsCompanderOn() const noexcept { return companderOn; }
    bool IsFullVariant() const noexcept { return fullVariant; }
    // The smoothed input level that the transfer-curve graph shows: measured
    // only by a standalone saturator while it has an editor. Any thread.
    double GetInputLevel() const noexcept { return inputLevel.load(std::memory_order_relaxed); }
    // Records the compander took at a block boundary (tests).
    int GetCompanderRecordsTaken() const noexcept { return recordsTaken; }

    // ---- the transfer-curve display (MSaturatorGraphs.h; main thread) ----
    // The shaper's curve for input levels 0..1 as a graph.
    class GraphType;
    // The curve, the input-level line and the level axis's renderer, which
    // an editor adds to the graph editor that shows them.
    struct Graphs;
    // Made on first use.
    Graphs& GetGraphs();
    // The editor that shows the graphs (null: none); ProcessUpdate repaints
    // the level line in it.
    void SetGraphEditor(MGraphEditor* editor) noexcept { graphEditor = editor; }
    MGraphEditor* GetGraphEditor() const noexcept { return graphEditor; }
    // The framework's step, then the level line follows the input level.
    void ProcessUpdate() override;
    // The built-in voice shaper's mode and threshold as last configured, for
    // the curve on the main thread: the shaper itself is rewritten by every
    // block, so the graph reads these copies. Written wherever the built-in
    // shaper is configured (any thread; two relaxed stores).
    void PublishShaper() noexcept
    {
        shownShaperType.store(builtInVoice.shaper.type, std::memory_order_relaxed);
        shownShaperThreshold.store(builtInVoice.shaper.threshold, std::memory_order_relaxed);
    }
    int GetShownShaperType() const noexcept { return shownShaperType.load(std::memory_order_relaxed); }
    float GetShownShaperThreshold() const noexcept { return shownShaperThreshold.load(std::memory_order_relaxed); }

    MVoice builtInVoice;
    MDynamicsProcessor compander;

    Gain gain;
    Gain outputGain;
    Percent depth;
    Volume threshold;
    Percent evenHarmonics;
    MParameterStringList mode;
    MParameterBool clip;
    MParameterBool antialiasing;
    MParameterGroup harmonics;
    Gain harmonicsGain;
    SignedPercent h2;
    SignedPercent h3;
    SignedPercent h4;
    SignedPercent h5;
    MParameterGroup companderGroup;
    Percent companderDryWet;
    Gain companderOutput;
    Volume companderThreshold;
    Ratio companderRatio;
    Time companderAttack;
    Time companderRelease;

private:
    // The mode index limited to the offered values.
    int ModeIndex();
    // The antialiasing request of the role.
    char AntialiasingRequest();
    // Builds a record for the values and hands it to the compander; with
    // adopt (no block runs) it is taken at once. Not the audio thread.
    void BuildCompanderRecord(CompanderValues const& values, bool adopt);
    // The main-thread half of a change made on the audio thread.
    void OnCompanderRebuild(MOnNotifyParams& params);
    // At a block boundary: a new record, or the compander switched on again,
    // re-initialises the built-in voice's compander states.
    void AdoptCompanderRecord();
    void MeasureInputLevel(float peak, double drive);

    Role role = Role::Standalone;
    Role requestedRole = Role::Standalone;
    bool roleRequested = false;
    bool fullVariant = true;
    bool clipPresent = true;
    bool companderAvailable = true;
    bool standalone = true;
    bool ceilingMode = false;
    bool saturationOn = true;
    bool companderOn = false;
    // The values of the newest record asked for, and whether one was.
    CompanderValues requestedValues;
    bool companderRequested = false;
    std::atomic<bool> companderReinitialise{false};
    int recordsTaken = 0;
    // The block ramps that the voices of one block share.
    Ramps voiceRamps;
    std::atomic<double> inputLevel{0.0};
    std::atomic<int> shownShaperType{MSaturationMode::Soft1};
    std::atomic<float> shownShaperThreshold{0.0f};
    MGraphEditor* graphEditor = nullptr;
    std::unique_ptr<Graphs> graphs;
    // Records are built on one thread at a time.
    std::mutex recordLock;
    MEvent<MOnNotifyParams> companderEvent;
    MDeferredNotification companderRequest{companderEvent, MOnNotifyParams(&MEventProcessor::Global, nullptr)};
};

// The Basic variant, the form the grid and the multiband saturator make.
class MSaturatorPluginBasic final : public MSaturatorPlugin
{
public:
    using ModuleType = MSaturatorPlugin;
    using MSaturatorPlugin::MSaturatorPlugin;
    ~MSaturatorPluginBasic() override;
};

// The registry's factory of "Saturator": a new Basic variant, owned by the
// caller.
MAudioPlugin& MSaturatorPluginBasicInterface(MPluginCreateParams& params);
