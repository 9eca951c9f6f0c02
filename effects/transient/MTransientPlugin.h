#pragma once

#include <cstdint>

#include "containers/MList.h"
#include "core/MAudioPlugin.h"
#include "core/MVoiceData.h"
#include "delays/MRMS.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeComputer.h"
#include "modulation/MParameterExtEnvelope.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameterGain.h"
#include "parameters/MParameterGroup.h"
#include "saturation/MSaturation.h"
#include "values/MValueGain.h"
#include "values/MValuePercents.h"
#include "values/MValueScalePower.h"
#include "values/MValueTimeMS.h"

// A one-pole smoother of the transient detector: one step with input v sets
// State to InputCoefficient * v + FeedbackCoefficient * State. Plain data,
// owned per channel by a transient shaper voice.
struct MRMSApproximation
{
    double State = 0.0;
    double InputCoefficient = 0.0;
    double FeedbackCoefficient = 0.0;
};

// The transient shaper module. It follows a level envelope of its main (or
// side-chain) input in two stages, tells the rising part of each event (the
// attack) from the falling part after it (the sustain), and gives each a gain
// of its own, optionally saturating the added attack part. Three forms use
// the class: the grid's full module ("TransEx", which keeps the core's
// modulation objects), its Basic variant ("Transient") and a band of the
// multiband transient shaper, which declares "SampleRateIndependent" and
// takes other defaults.
//
// Every value the processing needs that depends only on the parameters is
// derived by AnyChangeNotify and kept in the public cached members below; the
// block routine (ProcessTransient) and its kernels read them. Settings:
// the parameters as "#" + identifier, the curve under the child element
// "Transformation" and the switch "TransformationEnabled".
//
// Threads: construction, InitializePluginFeatures, SetupBasicPlugin, Store,
// AllocateVoice and CreateVoice on the main thread (set-up and voice creation
// size the voice lists and reserve the detector windows); AnyChangeNotify
// inside set-up or on the audio thread before a block; ProcessBasicPlugin and
// ProcessVoice on the audio thread, which allocate nothing and take no lock.
class MTransientPlugin : public MAudioPlugin
{
public:
    // The detector modes: which of the two stages are moving windows.
    struct MDetectorMode
    {
        enum Enum
        {
            Approximated = 0, // smoother, then smoother
            Accurate = 1,     // window, then window
            Hybrid = 2,       // smoother, then window
            Count = 3
        };
        static char const* const Names[Count];
    };

    // The signals the "Output" parameter offers.
    struct MOutputMode
    {
        enum Enum
        {
            Normal = 0,
            Difference = 1,
            Transients = 2,
            Count = 3
        };
        static char const* const Names[Count];
    };

    using Gain = MParameterGainT<MValueGainCO>;
    using Percents = MParameterDoubleT<MValuePercents, double>;
    using Time = MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 2>, double>;

    // The per-channel detector state of one voice (the module's own, or one
    // of the voice system's): both detector stages in both of their forms,
    // and the saturation of the added attack part. Each list keeps two
    // elements inside the voice, so mono and stereo voices hold no heap
    // memory for their lists. The lists are sized on the main thread
    // (Setup); the audio thread only reads and writes their elements.
    class MVoice : public MVoiceData
    {
    public:
        // Empty lists; the saturation configured as "Soft 1" with threshold
        // 0, normalised and anti-aliased.
        MVoice();
        // Clears every window and releases the lists' storage.
        ~MVoice() override;

        // Sizes every list to the module's channel count and puts the state
        // to rest: smoother states 0, new windows one sample long, every
        // window reset (sum, position and ring 0, length kept), saturation
        // states 0 and the saturation configured as "Clip 2" (threshold 0,
        // normalised, anti-aliased) with its amount at 1. The same count
        // again keeps the storage and only zeroes the states. Main thread.
        void Setup(MTransientPlugin& plugin);
        // Makes room in every window for the longest stage the "Resolution"
        // range allows at the module's sample rate, so that Initialize never
        // allocates. Main thread, after Setup.
        void ReserveWindows(MTransientPlugin& plugin);
        // Gives the stages that the detector mode selects the module's
        // cached lengths: a window's length changes keeping its history, a
        // smoother gets the coefficients of its time constant (its state
        // stays). Remembers the module's settings count. Set-up, or the
        // audio thread (within the reserved room it allocates nothing).
        void Initialize(MTransientPlugin& plugin);

        MStaticList<MRMSApproximation, 2> PowerSmoothers;
        MStaticList<MRMSApproximation, 2> LevelSmoothers;
        MStaticListC<MRMS, 2> PowerWindows;
        MStaticListC<MRMS, 2> LevelWindows;
        MSaturation AttackSaturator;
        MStaticList<MSaturationState, 2> AttackSaturatorStates;
        // The module's settings count when Initialize last ran; a voice whose
        // count is behind re-initialises before its next block.
        std::uint32_t InitializedSettingsCount = 0;
    };

    explicit MTransientPlugin(MPluginCreateParams& params);
    ~MTransientPlugin() override;

    // Derives every cached value from the processing values of the
    // parameters, re-initialises MainVoice and moves the settings count on,
    // so that every other voice re-initialises before its next block.
    void AnyChangeNotify() override;
    // The core's settings, the "Transformation" curve (the default line when
    // it ends up without a point) and "TransformationEnabled" (written only
    // when on; missing loads off).
    void Store(MXmlStore& store) override;
    // MainVoice through the block routine.
    void ProcessBasicPlugin(float** in, float** out, int count) override;
    int GetTailSamples() override;
    // The core's features, then the parameters in their order (with
    // "SampleRateIndependent" and the band defaults in a band of the
    // multiband transient shaper), the default curve and, when the product
    // enables it, the curve's parameter extension "Shape".
    void InitializePluginFeatures() override;
    // Ends the voices, sizes MainVoice to the channel count and reserves its
    // windows, makes the automation lock the curve's synchronizer and
    // compiles the curve, so that its evaluator never starts empty on the
    // audio thread.
    void SetupBasicPlugin() override;
    // The size of one MVoice; with memory given, an MVoice is built there.
    int AllocateVoice(MVoiceData* memory) override;
    // Setup, ReserveWindows and Initialize of the voice; true.
    bool CreateVoice(MVoiceInfo const& voice, MVoiceData* data) override;
    // The voice (re-initialised first when the settings moved on since its
    // last block) through the block routine; 0.
    int ProcessVoice(MVoiceInfo const& voice, MVoiceData* data, float** in, float** out, int count,
                     char first) override;

    // The block routine of one voice: builds the detector signal (squared
    // main or side-chain input, the channels linked by "linkchannels"),
    // brings the curve's evaluator up to date, runs the block kernel that
    // the current flags select and applies the output gain with
    // CompensationGain. Blocks longer than the scratch reserved at set-up
    // run through the kernel in pieces, with the same result. Defined in
    // MTransientProcess.cpp. Audio thread; allocates nothing and never
    // waits for the curve's lock (while it is held elsewhere the block runs
    // with the curve compiled last).
    void ProcessTransient(MVoice& voice, float** in, float** out, int count);

    // The eight compile-time flags of the block kernel, in template order.
    struct MKernelFlags
    {
        int OutputMode = MOutputMode::Normal;
        bool Saturate = false;
        bool LevelIndependent = false;
        bool WindowedPower = false;
        bool WindowedLevel = false;
        bool Transform = false; // never without AttackActive
        bool AttackActive = false;
        bool SustainActive = false;
    };
    // The flags a block with this saturation amount (the "Saturation" value
    // in single precision) runs with: the cached flags, "Output", the
    // amount above 1e-8, and Transform only while the curve is enabled and
    // the attack active.
    MKernelFlags GetKernelFlags(float saturationAmount) const;

    // The block kernel: for every channel the two detector stages over the
    // detector signal (power values), the difference law (LevelIndependent
    // off) or the ratio law, and the output mode's signal written to out,
    // which may be in. Only the voice lists the flags select change. One
    // body per combination that behaves differently; they are defined and
    // instantiated, with the table that picks one by flags, in
    // MTransientKernels.cpp only. Audio thread; count is at most
    // GetKernelScratchLength() with Saturate.
    template <int OutputMode, int Saturate, int LevelIndependent, int WindowedPower, int WindowedLevel, int Transform,
              int AttackActive, int SustainActive>
    void ProcessBlock(MVoice& voice, float** in, float** detector, float** out, int count, float saturation);
    using Kernel = void (MTransientPlugin::*)(MVoice&, float**, float**, float**, int, float);
    // The kernel with these flags (the body of an equivalent combination
    // where flags have no effect). Defined in MTransientKernels.cpp.
    static Kernel SelectKernel(MKernelFlags const& flags);
    // How many combinations there are (216) and how many bodies serve them.
    static int GetKernelCombinationCount();
    static int GetKernelBodyCount();

    // The channels every voice list holds and the kernels process.
    int GetChannelCount() const { return dspChannels; }
    // The channels the kernels process for this voice: the channel count,
    // bounded by what the voice's lists and the scratch hold.
    int GetKernelChannelCount(MVoice const& voice) const;
    // Samples one kernel call may take (the scratch's length per channel).
    int GetKernelScratchLength() const { return kernelScratchLength; }

    // The attack ceiling of the level-independent (ratio) law for a
    // detector mode (other than 0 and 1: "Hybrid") at a resolution in
    // seconds, and the sustain floor. AnyChangeNotify moves a ceiling of
    // exactly 1, which would make the attack factor and the "Transients"
    // normaliser 1 / (ceiling - 1) infinite, to the next number above 1, so
    // that such an attack sample counts as one at the ceiling.
    static double AttackCeilingOf(int mode, double resolution);
    static double SustainFloorOf(int mode, double resolution);

    // ---- parameters, in declaration order --------------------------------
    MParameterGroup basicGroup;
    Gain outputGain;
    Gain attack;
    Gain sustain;
    Percents saturation;
    MParameterGroup advancedGroup;
    MParameterBool sideChain;
    Time resolution;
    Percents linkChannels;
    MParameterEnumT<MDetectorMode> detectorMode;
    MParameterBool gainCompensation;
    MParameterBool levelIndependent;
    // Declared only in a band of the multiband transient shaper.
    MParameterBool sampleRateIndependent;
    MParameterStringList output;

    MVoice MainVoice;

    // ---- cached values (InitializePluginFeatures and AnyChangeNotify) ------
    bool IsMultibandBand = false;
    // First stage a moving window ("Accurate"); second stage a moving
    // window (not "Approximated").
    bool WindowedPower = false;
    bool WindowedLevel = false;
    // In samples: max(0.01 s, Resolution) and Resolution.
    double PowerStageLength = 0.0;
    double LevelStageLength = 0.0;
    // The ratio law (on) or the difference law (off).
    bool LevelIndependentActive = false;
    double AttackFactor = 0.0;
    double SustainFactor = 0.0;
    // The ratio law's clamps of the rise and the fall term.
    double AttackCeiling = 2.0;
    double SustainFloor = 0.0;
    double Sensitivity = 1.0;
    // The attack term into the curve's input range and the curve's value
    // back to a logarithmic gain; kept while the attack is inactive.
    double TransformInputScale = 0.0;
    double TransformOutputScale = 0.0;
    bool AttackActive = false;
    bool SustainActive = false;
    // The automatic gain compensation's linear factor (1 when it does not
    // apply).
    double CompensationGain = 1.0;
    // Moves on at every AnyChangeNotify (never 0 after the first), so that
    // voices know their stage lengths are stale.
    std::uint32_t SettingsCount = 0;

    // ---- the transformation curve ------------------------------------------
    bool TransformationEnabled = false;
    MEnvelope Transformation;
    MEnvelopeComputer TransformationComputer;
    // The curve's points as automatable parameters; created only when the
    // product's "TransientAutomateShapes" switch is on.
    MParameterExtEnvelope ShapeExtension;

private:
    // Sizes the block scratch for the channel count and the largest block
    // (bounded; longer blocks run in pieces). Main thread, set-up.
    void SizeKernelScratch();
    // Compiles the curve on the main thread with room for at least the
    // points it has (and the bound point count), so that the audio thread
    // recompiles an edited curve of up to that many points without
    // allocating.
    void PrepareTransformation();

    // The detector buffers (one per channel, each on a 32-byte boundary),
    // then the attack and the dry part of the saturation; the pointer tables
    // of one kernel call (detector, main input, output).
    MStaticList<float, 0> kernelScratch;
    MStaticList<float*, 0> kernelTables;
    float* kernelDetectors = nullptr;
    float* kernelAttack = nullptr;
    float* kernelDry = nullptr;
    int kernelStride = 0;
    int kernelScratchLength = 0;
    int kernelScratchChannels = 0;
    // The most points the evaluator has room for, point copy included.
    int transformationRoom = 0;
};

// The Basic variant: the grid's "Transient" module and the bands of the
// multiband transient shaper.
class MTransientPluginBasic final : public MTransientPlugin
{
public:
    using ModuleType = MTransientPlugin;
    using MTransientPlugin::MTransientPlugin;
    ~MTransientPluginBasic() override;
};

// The registry's factories: "TransEx" (a full module) and "Transient" (a
// Basic variant). The caller owns the result.
MAudioPlugin& MTransientPluginInterface(MPluginCreateParams& params);
MAudioPlugin& MTransientPluginBasicInterface(MPluginCreateParams& params);
