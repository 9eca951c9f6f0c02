#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

#include "containers/MList.h"
#include "equalizer/MDynamicEqProcessor.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterGain.h"
#include "saturation/MSaturation.h"
#include "text/MString.h"
#include "values/MValueGain.h"
#include "values/MValuePercents.h"
#include "values/MValuePitch.h"

class MAudioPluginBase;

// The memories of one owner of a dynamic equalizer processor (the module's
// own path, one of its voices, a reverb slot): the engine state of all its
// channels and one soft-saturation state per channel, with the ramps the
// owner's stages continue from. Sized by Reset on the main thread (or on
// the voice code's thread: with up to two channels the saturation list
// stays in its inline room); the block reads and writes it on the audio
// thread.
class MDynamicEqState
{
public:
    MDynamicEqState() = default;
    MDynamicEqState(const MDynamicEqState&) = delete;
    MDynamicEqState& operator=(const MDynamicEqState&) = delete;

    // Every memory of the engine back to silence for the processor (which
    // keeps the state prepared for its rebuilds from then on), one zeroed
    // saturation state per channel; the same count again keeps the
    // storage. The ramps start afresh.
    void Reset(MDynamicEqProcessor& processor, int channels);

    MDynamicEqProcessor::State& GetEngineState() { return engine; }
    int GetChannelCount() const { return saturationStates.GetCount(); }

    MDynamicEqProcessor::State engine;
    MStaticList<MSaturationState, 2> saturationStates;
    // What a voice's stages ramp from (the main path ramps from the
    // parameters' own previous values): the input and output gain in dB
    // and the soft-saturation amount of its last block; not a number
    // before its first.
    double previousInputGain = std::numeric_limits<double>::quiet_NaN();
    double previousOutputGain = std::numeric_limits<double>::quiet_NaN();
    double previousSaturation = std::numeric_limits<double>::quiet_NaN();
};

// The dynamic equalizer as a plug-in component: the engine
// (MDynamicEqProcessor) with the six global parameters a module declares
// around it ("Depth" dry/wet, "Shift", input "Gain", "GainOut",
// "SoftSaturation", "Analog", each identifier between idPrefix and
// idSuffix), the owner's own state, two soft saturators and the block
// wrapper: input gain, the engine, soft saturation ramped over the block,
// output gain raised to the dry/wet ratio. The type-free part of MDynamicEqPluginProcessorT.
//
// Dry/wet and shift reach the band filters through the rebuilds, which take
// them under the equalizer's locks; a change of dry/wet, shift or either
// gain only raises needsInitialize, which the owner turns into at most one
// rebuild request per block (InitializeIfRequested). Soft saturation and
// analog are read by every block.
//
// Threads: Create, the declarations, Setup and Store on the main thread;
// Initialize off the audio thread rebuilds at once, on it only asks the
// shared pool; the parameter handler on any thread; ProcessSamples on the
// audio thread, allocating and locking nothing.
class MDynamicEqPluginProcessor : public MDynamicEqProcessor
{
public:
    using DynamicEqState = MDynamicEqState;
    using Gain = MParameterGainT<MValueGainCO>;
    using Percent = MParameterDoubleT<MValuePercents, double>;
    using Pitch = MParameterDoubleT<MValuePitch, double>;

    // The colour of the saturation and analog controls.
    static constexpr std::uint32_t SaturationColor = 0xFF00007Fu;
    // The host number of the shift parameter.
    static constexpr int ShiftHostNumber = 150200;

    MDynamicEqPluginProcessor();
    ~MDynamicEqPluginProcessor() override;

    // The engine's block routine over an owner state stays visible beside
    // the wrapper below.
    using MDynamicEqProcessor::ProcessSamples;

    // Creates the equalizer with bandCount bands for the owner (its module,
    // no parallel sections), hands its band parameters to the owner's
    // extension list and sets up the saturator. Main thread, once.
    void Create(MAudioPluginBase& owner, int bandCount);

    // The declarations, in the order a module makes them; after Create.
    void CreateParameterDryWet();
    void CreateParameterPitchShift();
    void CreateParameterGain();
    void CreateParameterGainOut();
    void CreateParameterSoftSaturation();
    void CreateParameterAnalog();

    // The frame's set-up and the reset of the own state for the channels.
    void Setup(int channels, double sampleRate) override;
    // A rebuild of the band filters from the bands and the current dry/wet
    // and shift (off the audio thread at once, on it on the shared pool);
    // nothing while the equalizer has no channels. initializeCount moves on
    // with every rebuild made here.
    void Initialize() override;
    // Takes the needsInitialize request; when dry/wet or shift differ from
    // what the newest filters were built with, asks for a rebuild. Before a
    // block, on the audio thread.
    void InitializeIfRequested();
    // The handler of the dry/wet, shift and gain parameters' processing
    // changes: raises needsInitialize. Any thread.
    void OnParameterChange(MOnNotifyParams& params);

    // One block: in and out may be the same buffers, sideChain the
    // side-chain channels (may be null); voiceState null runs the own
    // state with the parameters' own ramps, a voice's state with its own
    // ramps and the voice saturator. Audio thread.
    void ProcessSamples(float** in, float** sideChain, float** out, int count, int channels,
                        DynamicEqState* voiceState);

    // The dry/wet ratio and the frequency factor a rebuild now takes from
    // the parameters (wetLevel alone, and exactly 1, where a parameter is
    // not declared).
    float GetWantedDryWet() const;
    double GetWantedFrequencyFactor() const;
    // Whether a global parameter is declared (its name is set).
    static bool IsDeclared(MParameterWithGUI const& parameter) { return !parameter.GetName().IsEmpty(); }

    Gain inputGainParameter;
    Gain outputGainParameter;
    Percent dryWetParameter;
    Percent softSaturationParameter;
    Percent analogParameter;
    Pitch shiftParameter;
    // Put before and appended to every global parameter's identifier (the
    // reverb's slots prefix theirs, "EQDepth"); set before the declarations.
    MStringT<60> idPrefix;
    MStringT<60> idSuffix;
    MAudioPluginBase* owner = nullptr;
    // The wet amount the dry/wet parameter scales.
    double wetLevel = 1.0;
    std::atomic<int> initializeCount{0};
    // A global parameter changed: the owner asks for a rebuild before its
    // next block.
    std::atomic<char> needsInitialize{0};
    MDynamicEqState ownState;
    MSaturation saturator;
    MSaturation voiceSaturator;

protected:
    void TakeGlobalSettings() override;
    bool AcceptsBuild() const override;
    void Built() override;

private:
    // The stages of the wrapper for the own path and a voice's.
    void ProcessInputGain(float** in, float** out, int count, int channels, DynamicEqState* voiceState);
    void ProcessSoftSaturation(float** out, int count, int channels, DynamicEqState& state, bool voice);
    void ProcessOutputGain(float** out, int count, int channels, DynamicEqState* voiceState, double amount);
    // A gain raised to the dry/wet amount (GainPower), the last two kept
    // with their arguments: a steady output gain raises one gain every
    // block, a ramp starts at the gain the last one ended at. The same
    // function of the same arguments (bit for bit) gives the same power.
    // Audio thread.
    double KeptGainPower(double gain, double amount);

    struct KeptPower
    {
        double gain = 0.0;
        double amount = 0.0;
        double power = 0.0;
        bool valid = false;
    };
    KeptPower keptPowers[2];
    int nextKeptPower = 0;

    // The dry/wet and shift of the newest rebuild.
    std::atomic<float> builtDryWet{1.0f};
    std::atomic<double> builtFrequencyFactor{1.0};
};

// The processor for an owning plug-in class P (a module, the reverb): the
// same object with the owner typed. Create takes the owner's P, the rest is
// MDynamicEqPluginProcessor's.
template <class P>
class MDynamicEqPluginProcessorT : public MDynamicEqPluginProcessor
{
public:
    using DynamicEqState = MDynamicEqState;

    void Create(P& theOwner, int bandCount)
    {
        plugin = &theOwner;
        MDynamicEqPluginProcessor::Create(theOwner, bandCount);
    }
    using MDynamicEqPluginProcessor::ProcessSamples;

    P* plugin = nullptr;
};
