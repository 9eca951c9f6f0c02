/*
 * Adds the global controls around the dynamic equalizer engine: input gain, engine, soft
 * saturation and output gain run in that order, largely in place on the output buffers. Dry/wet
 * and shift are built into the filters, so a change only raises a flag, which the next block
 * compares with the values last built before it asks for a rebuild. The gains and saturation
 * amounts are read every block instead. One processor serves the plug-in's own path and any
 * voices; each path has a state with its own memories, and a null voice state selects the own one.
 */
#include "equalizer/MDynamicEqPluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/MAudioPluginBase.h"
#include "equalizer/MParameterExtEQ.h"
#include "events/MRealTimeScope.h"
#include "parameters/MParameterDeclare.h"

namespace
{
namespace DynamicEqGlobals
{
// ln 2 / 12: a shift in semitones times this is the logarithm of its
// frequency factor; ln 10 / 20 the same for a gain in dB.
constexpr double SemitoneToLog = 0.057762265046662105;
// For example 6 dB gives 6 * 0.115129 = 0.690776, whose exponential is a gain of about 1.995.
constexpr double DecibelToLog = 0.11512925464970228;

constexpr const char* DryWetHelp =
    "<name>Dry/wet</name> defines ratio between dry and wet signals. 100% means fully processed, 0% means no "
    "processing at all. In normal mode only peak and shelf filters are affected correctly, other filters are left "
    "at 100% unless the ratio is set to 0%, in which case the equalizer is bypassed.";
constexpr const char* ShiftHelp =
    "<name>Shift</name> lets you pitch shift all bands by specified number of semitones. It doesn't change the "
    "actual band points, but changes the resulting EQ shape appropriately.";
constexpr const char* InputGainHelp = "<name>Input gain</name> defines input gain applied before the equalization. "
                                      "Therefore this affects all dynamics-based processes.";
constexpr const char* OutputGainHelp =
    "<name>Output gain</name> defines output gain applied after the equalization. Please note that the real output "
    "gain is affected by dry/wet parameter, as opposed to input gain, which is not, because it affects the "
    "resulting sound.";
constexpr const char* SoftSaturationHelp =
    "<name>Soft saturation</name> defines amount of saturation simulating analog equalizers.";
constexpr const char* AnalogHelp =
    "<name>Analog</name> controls the amount of internal nonlinearities in each filter, typical for analog "
    "equalizers. Note that this processing also changes the actual filter shapes, so they won't fully match the "
    "displayed graphs anymore when Analog feature is used. It can also require a solid amount of CPU power.";

// The range, the default (value and processing) and the declaration of a
// global parameter.
template <class P>
void Declare(P& parameter, MPlugin* plugin, const char* name, MStringT<60> const& id, const char* help, double minimum,
             double maximum, double defaultValue)
{
    MDeclareInRange(parameter, plugin, name, MStringT<4>(id), help, minimum, maximum, defaultValue);
}

// Prefix and suffix keep identifiers distinct when an owner has several processors: prefix "A",
// stem "Shift" and suffix "2" give "AShift2". The stems are part of stored settings and must stay
// as they are.
MStringT<60> Identifier(MStringT<60> const& prefix, const char* stem, MStringT<60> const& suffix)
{
    MStringT<60> id(prefix);
    id << stem << suffix;
    return id;
}

// g to the power amount, for a positive gain (0 gives 0, or 1 at amount 0).
double GainPower(double g, double amount)
{
    // The logarithm has no value at 0, so this case is decided by hand.
    if (g <= 0.0)
        return amount == 0.0 ? 1.0 : 0.0;
    // Scales the gain in dB by amount: a gain of 2 with amount 0.5 gives exp(0.5 * 0.6931), about
    // 1.414, half the decibels.
    return std::exp(amount * std::log(g));
}

// A voice's ramp of a value from its previous block to now: the start and
// the step per sample, previous moved on.
void VoiceRamp(double& previous, double now, int count, double& start, double& end)
{
    // NaN stands for "no previous block": a fresh voice starts at the current value instead of
    // gliding to it from an arbitrary one.
    const double from = std::isnan(previous) ? now : previous;
    start = from;
    // The result is an end value, from which the callers derive the step in their own scale. A
    // change below 1e-10 counts as steady and leaves previous where it was, so tiny changes add up
    // until they pass the threshold. An empty block moves nothing, and the ramp waits for the next
    // block with samples.
    end = count > 0 && std::fabs(now - from) >= 1e-10 ? now : from;
    if (count > 0)
        previous = end;
}
} // namespace DynamicEqGlobals
} // namespace

// Prepares a state for a new start: engine memories, one saturation memory per channel, and no
// remembered gains. Growing the list may allocate, so it is called with the final channel count
// off the audio thread first; a later call with the same count finds the size already right.
void MDynamicEqState::Reset(MDynamicEqProcessor& processor, int channels)
{
    processor.ResetState(engine);
    const int n = std::max(channels, 0);
    saturationStates.SetCountZeroIfChanged(n);
    // Cleared in every case, because an unchanged count leaves the old contents in place.
    for (MSaturationState& s : saturationStates)
        s = MSaturationState();
    previousInputGain = std::numeric_limits<double>::quiet_NaN();
    previousOutputGain = std::numeric_limits<double>::quiet_NaN();
    previousSaturation = std::numeric_limits<double>::quiet_NaN();
}

MDynamicEqPluginProcessor::MDynamicEqPluginProcessor()
{
    saturator.Initialize(MSaturationMode::Soft1, 0.0, 1, 1);
    voiceSaturator.Initialize(MSaturationMode::Soft1, 0.0, 1, 1);
}

// A rebuild on the pool calls this class's overrides: it ends before any
// of it goes. The own state leaves the rebuilds as it goes, before the
// engine.
MDynamicEqPluginProcessor::~MDynamicEqPluginProcessor()
{
    StopRebuilds();
}

// Must run before the CreateParameter methods, which declare their parameters on the owner stored
// here.
void MDynamicEqPluginProcessor::Create(MAudioPluginBase& theOwner, int bandCount)
{
    owner = &theOwner;
    MDynamicEqProcessor::Create(theOwner.GetModule(), bandCount, 0);
    theOwner.AddParameterExtension(GetParameterExtension());
    saturator.Initialize(MSaturationMode::Soft1, 0.0, 1, 1);
    // Voices use a second shaper, which ProcessSoftSaturation gives the same value, so both paths
    // sound alike.
    saturator.evenHarmonics = 0.5f;
    // From here on the engine's rebuilds also take care of the own state; voices are attached one
    // by one as they are allocated.
    AttachState(ownState.engine);
}

void MDynamicEqPluginProcessor::CreateParameterDryWet()
{
    DynamicEqGlobals::Declare(dryWetParameter, owner, "Dry/Wet",
                              DynamicEqGlobals::Identifier(idPrefix, "Depth", idSuffix), DynamicEqGlobals::DryWetHelp,
                              0.0, 1.0, 1.0);
    // The handler only raises a flag. The rebuild is decided at the next block, so many changes
    // between two blocks cost one comparison.
    dryWetParameter.OnChangeProcessing.Add(this, &MDynamicEqPluginProcessor::OnParameterChange);
}

void MDynamicEqPluginProcessor::CreateParameterPitchShift()
{
    DynamicEqGlobals::Declare(shiftParameter, owner, "Shift", DynamicEqGlobals::Identifier(idPrefix, "Shift", idSuffix),
                              DynamicEqGlobals::ShiftHelp, -24.0, 24.0, 0.0);
    shiftParameter.SetHostNumber(ShiftHostNumber);
    shiftParameter.OnChangeProcessing.Add(this, &MDynamicEqPluginProcessor::OnParameterChange);
}

void MDynamicEqPluginProcessor::CreateParameterGain()
{
    DynamicEqGlobals::Declare(inputGainParameter, owner, "Input gain",
                              DynamicEqGlobals::Identifier(idPrefix, "Gain", idSuffix), DynamicEqGlobals::InputGainHelp,
                              -24.0, 24.0, 0.0);
    inputGainParameter.SetAlternativeName("Input");
    // The block reads it; the owner need not update for it.
    inputGainParameter.SetFlag(MParameter::FlagMarksUpdate, false);
    // A gain change raises the same flag, but InitializeIfRequested then finds dry/wet and shift
    // unchanged and drops the request.
    inputGainParameter.OnChangeProcessing.Add(this, &MDynamicEqPluginProcessor::OnParameterChange);
}

void MDynamicEqPluginProcessor::CreateParameterGainOut()
{
    DynamicEqGlobals::Declare(outputGainParameter, owner, "Output gain",
                              DynamicEqGlobals::Identifier(idPrefix, "GainOut", idSuffix),
                              DynamicEqGlobals::OutputGainHelp, -24.0, 24.0, 0.0);
    outputGainParameter.SetAlternativeName("Output");
    outputGainParameter.SetFlag(MParameter::FlagMarksUpdate, false);
    outputGainParameter.OnChangeProcessing.Add(this, &MDynamicEqPluginProcessor::OnParameterChange);
}

void MDynamicEqPluginProcessor::CreateParameterSoftSaturation()
{
    // No change handler is attached: the amount is read each block and ramped there, and no filter
    // depends on it.
    DynamicEqGlobals::Declare(softSaturationParameter, owner, "Soft saturation",
                              DynamicEqGlobals::Identifier(idPrefix, "SoftSaturation", idSuffix),
                              DynamicEqGlobals::SoftSaturationHelp, 0.0, 1.0, 0.0);
    softSaturationParameter.SetAlternativeName("Saturation");
    softSaturationParameter.displayColor = SaturationColor;
}

void MDynamicEqPluginProcessor::CreateParameterAnalog()
{
    // Also read at every block, in ProcessSamples, where it is turned into the engine's saturation
    // amount.
    DynamicEqGlobals::Declare(analogParameter, owner, "Analog",
                              DynamicEqGlobals::Identifier(idPrefix, "Analog", idSuffix), DynamicEqGlobals::AnalogHelp,
                              0.0, 1.0, 0.0);
    analogParameter.displayColor = SaturationColor;
    analogParameter.SetFlag(MParameter::FlagShownToHost, false);
}

void MDynamicEqPluginProcessor::Setup(int theChannels, double theSampleRate)
{
    MDynamicEqProcessor::Setup(theChannels, theSampleRate);
    // Follows the engine's set-up, because the reset prepares the state from the engine as it is
    // now.
    ownState.Reset(*this, theChannels);
}

float MDynamicEqPluginProcessor::GetWantedDryWet() const
{
    // The level set in code and the user's parameter multiply: 0.5 and 0.8 give 0.4. Without a
    // declared parameter the level alone counts.
    double wet = wetLevel;
    if (IsDeclared(dryWetParameter))
        wet *= dryWetParameter.GetProcessingValue();
    return static_cast<float>(wet);
}

double MDynamicEqPluginProcessor::GetWantedFrequencyFactor() const
{
    if (!IsDeclared(shiftParameter))
        return 1.0;
    // 12 semitones give a factor of 2, -24 give 0.25. Rounding to float happens here, for the
    // build and for the later comparison alike, so an unchanged parameter compares exactly equal.
    return static_cast<float>(std::exp(shiftParameter.GetProcessingValue() * DynamicEqGlobals::SemitoneToLog));
}

// Fixes the values a build works with and publishes them as atomics, which the block's code reads
// without a lock to tell whether the filters are still current.
void MDynamicEqPluginProcessor::TakeGlobalSettings()
{
    dryWet = GetWantedDryWet();
    frequencyFactor = GetWantedFrequencyFactor();
    builtDryWet.store(dryWet, std::memory_order_release);
    builtFrequencyFactor.store(frequencyFactor, std::memory_order_release);
}

void MDynamicEqPluginProcessor::Initialize()
{
    // On a real-time thread only a request goes to the pool: none without
    // channels. Off it the rebuild itself decides, under the locks the
    // set-up writes the channels under (AcceptsBuild): a check made here
    // and released before the rebuild let a pool rebuild that passed it
    // build after a set-up had taken the channels away.
    if (MRealTimeScope::IsActive() && GetChannelCount() <= 0)
        return;
    MDynamicEqProcessor::Initialize();
}

bool MDynamicEqPluginProcessor::AcceptsBuild() const
{
    // Without channels there is nothing to build for; a set-up that brings channels has to come
    // first.
    return GetChannelCount() > 0;
}

// Counted by the rebuild itself: comparing the build count around a call
// would count another thread's rebuild that ended meanwhile as this one's.
void MDynamicEqPluginProcessor::Built()
{
    // Voices compare this counter with the one they kept, and prepare their state again when it
    // differs.
    initializeCount.fetch_add(1, std::memory_order_acq_rel);
}

void MDynamicEqPluginProcessor::InitializeIfRequested()
{
    // The plain load keeps the usual block free of an atomic write. The exchange clears the flag
    // before the parameters are read, so a change that arrives during the comparison raises it
    // again and is seen at the next block.
    if (needsInitialize.load(std::memory_order_relaxed) == 0 ||
        needsInitialize.exchange(0, std::memory_order_acq_rel) == 0)
        return;
    // The gains are read by every block: only dry/wet and shift change the
    // filters.
    if (GetWantedDryWet() != builtDryWet.load(std::memory_order_acquire) ||
        GetWantedFrequencyFactor() != builtFrequencyFactor.load(std::memory_order_acquire))
        Initialize();
}

void MDynamicEqPluginProcessor::OnParameterChange(MOnNotifyParams&)
{
    // The release store pairs with the exchange in InitializeIfRequested, so the block that sees
    // the flag also sees what was written before it.
    needsInitialize.store(1, std::memory_order_release);
}

void MDynamicEqPluginProcessor::ProcessInputGain(float** in, float** out, int count, int channels,
                                                 DynamicEqState* voiceState)
{
    double start = 1.0;
    double step = 0.0;
    // The parameter keeps only one previous value, which serves the own path. Voices share the
    // parameter, so each ramps from the value in its own state; otherwise the first voice of a
    // block would use up the ramp for the rest.
    if (voiceState == nullptr)
        inputGainParameter.ProcessGainParameter(count, start, step, 1.0);
    else
    {
        double from = 0.0;
        double to = 0.0;
        DynamicEqGlobals::VoiceRamp(voiceState->previousInputGain, inputGainParameter.GetProcessingValue(), count, from,
                                    to);
        start = std::exp(from * DynamicEqGlobals::DecibelToLog);
        // The ends are converted from dB first and the ramp between them is linear in gain. From 0
        // to 6 dB over 512 samples the start is 1 and the step (1.9953 - 1) / 512, about 0.00194.
        step = count > 0 ? (std::exp(to * DynamicEqGlobals::DecibelToLog) - start) / count : 0.0;
    }
    for (int c = 0; c < channels; ++c)
        owner->ProcessGainSingleChannel(in[c], out[c], count, start, step, 0);
}

// Remembers the last two results, enough for the start and end of one ramp, so a steady gain costs
// no exponential or logarithm per block. The slots are shared by the own path and the voices
// without a lock, so calls must not overlap.
double MDynamicEqPluginProcessor::KeptGainPower(double gain, double amount)
{
    auto same = [](double a, double b)
    {
        // Compares bits rather than values: even a NaN finds its own entry again, and 0 and -0
        // count as different.
        return std::memcmp(&a, &b, sizeof a) == 0;
    };
    for (KeptPower const& kept : keptPowers)
        if (kept.valid && same(kept.gain, gain) && same(kept.amount, amount))
            return kept.power;
    KeptPower& slot = keptPowers[nextKeptPower];
    // Alternates between slots 0 and 1, so the older result is the one replaced.
    nextKeptPower ^= 1;
    slot.gain = gain;
    slot.amount = amount;
    slot.power = DynamicEqGlobals::GainPower(gain, amount);
    slot.valid = true;
    return slot.power;
}

void MDynamicEqPluginProcessor::ProcessOutputGain(float** out, int count, int channels, DynamicEqState* voiceState,
                                                  double amount)
{
    double start = 1.0;
    double end = 1.0;
    if (voiceState == nullptr)
    {
        double s = 1.0;
        double i = 0.0;
        outputGainParameter.ProcessGainParameter(count, s, i, 1.0);
        start = s;
        // The parameter delivers a start and a step; the end is needed because the power is
        // applied to both ends, not to the step.
        end = s + i * count;
    }
    else
    {
        double from = 0.0;
        double to = 0.0;
        DynamicEqGlobals::VoiceRamp(voiceState->previousOutputGain, outputGainParameter.GetProcessingValue(), count,
                                    from, to);
        start = std::exp(from * DynamicEqGlobals::DecibelToLog);
        end = std::exp(to * DynamicEqGlobals::DecibelToLog);
    }
    // In dB the output gain times the dry/wet ratio.
    const double s = KeptGainPower(start, amount);
    // A steady gain's end is its start, whose power was just kept.
    const double e = std::memcmp(&end, &start, sizeof end) == 0 ? s : KeptGainPower(end, amount);
    // Linear between the two powers. At amount 0 both are 1, so a fully dry equalizer ignores its
    // output gain; at amount 1 the gain applies in full.
    const double step = count > 0 ? (e - s) / count : 0.0;
    for (int c = 0; c < channels; ++c)
        owner->ProcessGainSingleChannel(out[c], out[c], count, s, step, 0);
}

void MDynamicEqPluginProcessor::ProcessSoftSaturation(float** out, int count, int channels, DynamicEqState& state,
                                                      bool voice)
{
    const double v = softSaturationParameter.GetProcessingValue();
    // As with the gains, the own path's previous value lives in the parameter and a voice's in its
    // state.
    double p = voice ? state.previousSaturation : softSaturationParameter.GetPreviousValue();
    if (std::isnan(p))
        p = v;
    double start = 0.0;
    double step = 0.0;
    if (std::fabs(v - p) >= 1e-10 && count > 0)
    {
        // The amount moves from the last block's to the new one over this
        // block, even when the new one is 0.
        start = p;
        // Fading from 0.5 to 0 over 100 samples starts at 0.5 and steps by -0.005, so switching
        // the saturation off does not cut it abruptly.
        step = (v - p) / count;
    }
    else if (v > 1e-10)
        start = v;
    else
    {
        // Saturation is off and steady: the signal stays untouched, but a voice still records the
        // value, so that a later rise ramps from here.
        if (voice)
            state.previousSaturation = v;
        return;
    }
    // An empty block keeps the old value, otherwise the change would be taken as done without a
    // sample having been ramped.
    if (count > 0)
    {
        if (voice)
            state.previousSaturation = v;
        else
            softSaturationParameter.SetPreviousValue(v);
    }
    MSaturation& shaper = voice ? voiceSaturator : saturator;
    if (voice)
    {
        // All voices share this shaper, so its settings are made afresh for each call; what must
        // last between blocks is in the voice's saturationStates.
        shaper.Initialize(MSaturationMode::Soft1, 0.0, 1, 1);
        shaper.evenHarmonics = 0.5f;
    }
    // Channels beyond the prepared saturation states are left unsaturated instead of reading past
    // the list.
    const int n = std::min(channels, state.saturationStates.GetCount());
    for (int c = 0; c < n; ++c)
        shaper.ProcessSamples(state.saturationStates[c], out[c], out[c], count, start, step);
}

void MDynamicEqPluginProcessor::ProcessSamples(float** in, float** sideChain, float** out, int count, int channels,
                                               DynamicEqState* voiceState)
{
    DynamicEqState& state = voiceState != nullptr ? *voiceState : ownState;
    float** engineIn = in;
    if (IsDeclared(inputGainParameter) && owner != nullptr)
    {
        // Writes the amplified input to out, which then becomes the engine's input, so the band
        // detectors on the main signal react to the gain as well. The side chain is passed on
        // unamplified.
        ProcessInputGain(in, out, count, channels, voiceState);
        engineIn = out;
    }
    if (IsDeclared(analogParameter))
    {
        const double a = analogParameter.GetProcessingValue();
        const double a2 = a * a;
        // The sixth power makes the lower part of the control gentle: 0.5 gives 0.015625, 1 stays
        // 1. Set before the engine runs, so it counts for this block.
        saturation = a2 * a2 * a2;
    }
    MDynamicEqProcessor::ProcessSamples(state, engineIn, sideChain, out, count, channels);
    if (IsDeclared(softSaturationParameter))
        ProcessSoftSaturation(out, count, channels, state, voiceState != nullptr);
    if (IsDeclared(outputGainParameter) && owner != nullptr)
    {
        const FilterList* list = GetRunningList();
        // Takes the ratio of the filters running now. builtDryWet may already belong to a newer
        // build that this block does not use yet, and would put the output gain out of step with
        // the filters; it serves only while no list runs.
        const double amount = list != nullptr ? list->dryWet : builtDryWet.load(std::memory_order_acquire);
        ProcessOutputGain(out, count, channels, voiceState, amount);
    }
}
