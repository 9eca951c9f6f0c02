/*
 * Turns a block of samples into saturated output by running each channel through an optional
 * compander gain, the shaper, a clamp, the harmonics generator and the division that undoes the
 * compander. Parameter changes travel two ways: AnyChangeNotify reconfigures the shaper at once,
 * while compander values are compiled into a record that is published and then taken at a block
 * start. The role must be fixed before parameters are declared, and its flags later decide which
 * parameters may be read. The plain path uses the built-in voice and takes its ramps itself; the
 * voiced path takes them once in ProcessVoicesBefore and shares them between voices.
 */
#include "dynamics/MSaturatorPlugin.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "MAccelerate.h"
#include "MIpp.h"
#include "core/MVoiceInfo.h"
#include "dynamics/MDynamicsModuleHelpers.h"
#include "dynamics/MModuleParameter.h"
#include "dynamics/MPluginBasic.h"
#include "dynamics/MSaturatorGraphs.h"
#include "events/MRealTimeScope.h"
#include "kernels/MArrayKernels.h"
#include "parameters/MParameterDoubleImpl.h"
#include "runtime/MException.h"
#include "saturation/MHarmonicGenerator.h"
#include "text/MStringCompare.h"

// The one instantiation that matches the extern template in the header. Without it, code that uses
// the Ratio type would compile but find no definitions at link time.
template class MParameterDoubleT<MValueScalePowerT<MValueRatioT<20>, 4>, double>;

namespace
{

using MDynamicsModuleHelpers::CopyOrZero;
using MDynamicsModuleHelpers::Declare;
using MDynamicsModuleHelpers::SameIdentifier;

// dB to a linear factor: ln 10 / 20.
constexpr double SaturatorDecibelToFactor = 0.11512925464970228;
// Samples of one channel the compander's gain buffer holds on the stack.
constexpr int Chunk = 512;
// Changes below this are no changes.
constexpr double SaturatorTolerance = 1e-10;

// The help constants are only handed to the parameter declarations in InitializePluginFeatures;
// the processing code does not read them.
char const* const SaturatorInputGainHelp = "<name>Input gain</name> defines the input gain.";
char const* const SaturatorOutputGainHelp = "<name>Output gain</name> defines the gain applied to the output.";
char const* const SaturatorCeilingHelp =
    "<name>Ceiling</name> defines the gain applied to the output after the saturation, "
    "hence this is the maximal level that the output can reach.";
char const* const DepthHelp = "<name>Dry/wet</name> defines ratio between dry and wet signals. 100% means fully "
                              "processed, 0% means no processing at all.";
char const* const SaturatorThresholdHelp =
    "<name>Threshold</name> determines the minimal signal level above which the effect starts to apply. By "
    "lowering the threshold you increase loudness and also distortion.";
char const* const EvenHelp =
    "<name>Analog</name> determines the amount of even harmonics added to the signal in addition to the main "
    "saturation, which is typical for analogue saturation. The amount of the harmonics is dependent on the "
    "saturation signal, unlike the full harmonic control in the <reference>Harmonics</reference> panel, which is "
    "completely independent of the actual saturation processing.";
char const* const ModeHelp = "<name>Mode</name> defines the limiting shape. When disabled the whole saturation unit "
                             "is disabled leaving only the harmonics processor.";
// Used for the limiter stage, whose mode list is one entry shorter than the full variant's. The
// sentence about disabling the unit is therefore left out.
char const* const ModeLimiterHelp = "<name>Mode</name> defines the limiting shape.";
char const* const ClipHelp = "<name>Enable clipping</name> activates the clipper performed after the saturation and "
                             "before the harmonics generator.";
char const* const AntialiasingHelp = "<name>Antialiasing</name> activates the integrated antialiasing system which "
                                     "lowers the level of aliasing without the need for oversampling.";
char const* const HarmonicsHelp =
    "<name>Harmonics panel</name> provides a generator of additional harmonics. This processing is applied after "
    "the saturation. It is well-known phenomenon, that transistors and digital shaping devices generate only odd "
    "harmonics (3rd, 5th), while tubes, tapes and other nonlinear analog devices create even harmonics (2nd, 4th) "
    "too.";
char const* const HarmonicsGainHelp =
    "<name>Gain</name> defines the input gain when the harmonics control is enabled. It may come in handy as the "
    "character of each harmonic depends on the input level and also the clipper being the last module in the "
    "plugin could cause hard digital distortion if overdriven by generated harmonics.";
char const* const H2Help = "<name>2nd</name> controls the amount of 2nd harmonic typical for tubes.";
char const* const H3Help = "<name>3rd</name> controls the amount of 3rd harmonic typical for transistors.";
char const* const H4Help = "<name>4th</name> controls the amount of 4th harmonic typical for tubes.";
char const* const H5Help = "<name>5th</name> controls the amount of 5th harmonic typical for transistors.";
char const* const CompanderHelp =
    "<name>Compander panel</name> controls the integrated compander dynamics section, which works like this: a "
    "compressor processes the input so that the levels are more stable for the saturation section and afterwards "
    "the compressor effect is undone. This feature greatly improves the saturation stability and produces sort of "
    "analogue behaviour, which is generally dynamic.";
char const* const CompanderDryWetHelp =
    "<name>Dry/wet</name> defines the ratio between dry and wet signals for the compressor. 100% means fully "
    "processed, 0% means no processing at all.<p>This feature essentially provides a modern way to do so-called "
    "parallel (or 'New York') compression. Essentially there are main 2 approaches to compression - A) set the "
    "threshold high, so that it affects everything above it, B) set the threshold low and use dry/wet to actually "
    "lower the effect of compression, which provides an easy way to control the amount of compression without too "
    "much editing of the more advanced parameters. Please note that lowering ratio does NOT have the same effect as "
    "lowering dry/wet in most cases.";
char const* const CompanderOutputHelp =
    "<name>Output gain</name> defines the power modification applied to the output signal. The compressor "
    "generally lowers the level, it is reasonable to amplify the output, so that the saturator can produce the "
    "desired effect. Since the gain is undone by the compander output, it mostly controls the amount of saturation "
    "actually.";
char const* const CompanderThresholdHelp =
    "<name>Threshold</name> determines the minimal signal level above which the effect is applied.";
char const* const CompanderRatioHelp =
    "<name>Ratio</name> defines the compression ratio of the input signal above the threshold.";

// The compander group's colour: opaque, red 127, green 93, blue 0.
constexpr std::uint32_t CompanderColor = 0xff005d7fu;

// A start value, an end value and whether they differ by the tolerance.
void Ramp(double previous, double current, double& start, double& end, bool& moves)
{
    // A change below the tolerance gives a flat ramp at the current value. For 1.0 to 0.5 the
    // result is start 1.0, end 0.5 and moves true; for two equal values start and end are both the
    // current one. TakeRamps stores the new previous value only when moves is true, so tiny steps
    // add up against the old one until they count as a change.
    moves = std::fabs(current - previous) >= SaturatorTolerance;
    start = moves ? previous : current;
    end = current;
}

// Undoes the compander gain in place. The divisors must not be zero, which GuardCompanderGains has
// ensured for the same buffer before this is called.
void Divide(float* samples, float const* divisors, int count)
{
    for (int i = 0; i < count; ++i)
        samples[i] /= divisors[i];
}

} // namespace

// ---------------------------------------------------------------------------
// the voice

MSaturatorPlugin::MVoice::MVoice()
{
    // Gives the shaper a definite configuration from the start, because Setup copies its type,
    // threshold and antialiasing into the fields that the block later compares with.
    shaper.Initialize(MSaturationMode::Soft1, 0.0, 1, 1);
}

MSaturatorPlugin::MVoice::~MVoice()
{
    for (MDynamicsProcessor::State& state : companderStates)
        state.Clear();
    companderStates.Clear(false, true);
    shaperStates.Clear(false, true);
}

// Can run repeatedly, for instance after a change of the channel count: it resizes both lists and
// returns every state to its start, whether or not the count changed. The plug-in's dspChannels
// must already be valid.
void MSaturatorPlugin::MVoice::Setup(MSaturatorPlugin& plugin)
{
    // At least one state of each kind exists even when the plug-in reports no channels.
    int const channels = std::max(plugin.dspChannels, 1);
    shaperStates.SetCountZeroIfChanged(channels);
    for (MSaturationState& state : shaperStates)
        state = MSaturationState();
    // Records the configuration that the fresh states belong to. The next block then resets them
    // again only if its own configuration differs from this one.
    statesType = shaper.type;
    statesThreshold = shaper.threshold;
    statesAntialiasing = shaper.antialiasing;

    // Surplus states go from the end of the list, each cleared before it is deleted, just as the
    // destructor clears before it empties the list. Going from 4 channels to 2 removes index 3,
    // then index 2, and leaves the first two in place to be reset below.
    while (companderStates.GetCount() > channels)
    {
        companderStates[companderStates.GetCount() - 1].Clear();
        companderStates.Delete(companderStates.GetCount() - 1);
    }
    while (companderStates.GetCount() < channels)
        companderStates.Add(MDynamicsProcessor::State());
    for (MDynamicsProcessor::State& state : companderStates)
    {
        // The compander has no detection window and no peak hold: the room
        // of one sample, which the states hold inline.
        plugin.compander.ReserveState(state, 1);
        plugin.compander.ResetState(state);
    }
}

// ---------------------------------------------------------------------------
// construction and parameters

MSaturatorPlugin::MSaturatorPlugin(MPluginCreateParams& params) : MAudioPlugin(params)
{
    InitializePluginID("MSaturator", "Distortion");
    name2 = MStringT<60>("DOvevero");
    name3 = MStringT<60>("DOvevero");
    multiParameterCount = 0;
    hasCeiling = true;
    // Linear until the first record brings the compander's curve.
    compander.shapeMode = MDynamicsProcessor::MShapeProcessor::Mode::Linear;
    // The curve and its display counterpart are set together with the mode, so that the three
    // describe the same linear shape.
    compander.shapeFunction = &MDynamicsProcessor::MShapeProcessor::Linear;
    compander.showFunction = &MDynamicsProcessor::MShapeProcessor::LinearShow;
    // The audio thread cannot compile a curve, so it queues companderRequest, which is bound to
    // this event. The handler added here then does the build.
    companderEvent.Add(this, &MSaturatorPlugin::OnCompanderRebuild);
}

// Defined here and not in the header because the header only forward-declares Graphs. Destroying
// the unique_ptr to it needs the complete type, which this file includes.
MSaturatorPlugin::~MSaturatorPlugin() = default;

MSaturatorPluginBasic::~MSaturatorPluginBasic() = default;

MAudioPlugin& MSaturatorPluginBasicInterface(MPluginCreateParams& params)
{
    return MCreatePluginBasic<MSaturatorPluginBasic>(params);
}

// The order matters: the base's part, then the role, then the flags derived from it, then the
// parameters, whose names, ranges and very presence depend on those flags.
void MSaturatorPlugin::InitializePluginFeatures()
{
    MAudioPlugin::InitializePluginFeatures();
    // A role requested through SetRole wins over the parent. Otherwise a missing parent is ruled
    // out before its identifier is read, and a parent with any other identifier gives a standalone
    // module.
    if (roleRequested)
        role = requestedRole;
    else if (parent == nullptr)
        role = Role::Standalone;
    else if (SameIdentifier(parent->GetPluginID(), "MSaturatorMB"))
        role = Role::Band;
    else if (SameIdentifier(parent->GetPluginID(), "DOveveroMB"))
        role = Role::LimiterStage;
    else
        role = Role::Standalone;
    // In the limiter stage the members for input gain, clipping, antialiasing, harmonics and
    // compander exist but are not declared. Code that reads them has to test one of these flags
    // first, as TakeRamps, AntialiasingRequest and ProcessSaturator do.
    fullVariant = role != Role::LimiterStage;
    clipPresent = fullVariant;
    companderAvailable = fullVariant;
    standalone = role == Role::Standalone;
    ceilingMode = role == Role::LimiterStage;

    double const g = MHasWideGainRange(*this) ? 48.0 : 24.0;
    bool const band = role == Role::Band;
    // Both branches declare the same outputGain object under the same identifier, so the block
    // applies it in one way for every role. As a ceiling its range ends at 0 dB, so it can only
    // lower the level.
    if (fullVariant)
    {
        Declare(gain, *this, "Gain", band ? "GainIn" : "Gain", SaturatorInputGainHelp, -g, g, 0.0, band ? 90000 : 0);
        gain.SetAlternativeName("Input");
        Declare(outputGain, *this, "Output gain", "OutputGain", SaturatorOutputGainHelp, -g, g, 0.0);
        outputGain.SetAlternativeName("Output");
    }
    else
        Declare(outputGain, *this, "Ceiling", "OutputGain", SaturatorCeilingHelp, -g, 0.0, 0.0);
    // The default depends on the role: fully wet for the full variant, 20% for the limiter stage.
    Declare(depth, *this, "Dry/Wet", "depth", DepthHelp, 0.0, 1.0, fullVariant ? 1.0 : 0.2);
    Declare(threshold, *this, "Threshold", "threshold", SaturatorThresholdHelp, 1e-40, 1.0, 1e-40);
    Declare(evenHarmonics, *this, "Even harmonics", "evenharmonics", EvenHelp, 0.0, 5.0, 0.5);
    evenHarmonics.SetAlternativeName("Analog");
    // The limiter stage offers one mode fewer. Its saturationOn stays true, because
    // AnyChangeNotify derives that flag from the mode only in the full variant.
    mode.value.SetNames(MSaturationMode::Names, fullVariant ? 10 : 9);
    mode.SetE(this, "Mode", "mode", fullVariant ? ModeHelp : ModeLimiterHelp, MSaturationMode::Soft1);
    // An enumeration's change does not mark the plug-in by itself.
    mode.OnChange.Add(static_cast<MPlugin*>(this), &MPlugin::OnRequestAnyChangeNotify);

    if (fullVariant)
    {
        clip.SetB(this, "Enable clipping", "Clip", ClipHelp, 1, MParameterButtonType::Switch, 0);
        clip.SetHostNumber(band ? 712 : 110000);
        antialiasing.SetB(this, "Antialiasing", "", AntialiasingHelp, 1, MParameterButtonType::Switch, 0);
        harmonics.SetG(this, "Harmonics", "", HarmonicsHelp, 0, 0);
        harmonics.SetHostNumber(6);
        // A band has already given its input gain the identifier GainIn, which leaves Gain free
        // for this parameter. In a standalone module the input gain holds Gain, so this one has to
        // be HGain.
        Declare(harmonicsGain, *this, "Gain", band ? "Gain" : "HGain", HarmonicsGainHelp, -g, g, 0.0, 6);
        Declare(h2, *this, "2nd", "H2", H2Help, -1.0, 1.0, 0.0, 6);
        Declare(h3, *this, "3rd", "H3", H3Help, -1.0, 1.0, 0.0, 6);
        Declare(h4, *this, "4th", "H4", H4Help, -1.0, 1.0, 0.0, 6);
        Declare(h5, *this, "5th", "H5", H5Help, -1.0, 1.0, 0.0, 6);
        companderGroup.SetG(this, "Compander", "EnableCompander", CompanderHelp, 0, 0);
        companderGroup.displayColor = CompanderColor;
        companderGroup.SetHostNumber(140500);
        // A group's switch does not mark the plug-in by itself either.
        companderGroup.OnChange.Add(static_cast<MPlugin*>(this), &MPlugin::OnRequestAnyChangeNotify);
        Declare(companderDryWet, *this, "Dry/Wet", "CompanderDryWet", CompanderDryWetHelp, 0.0, 1.0, 1.0, 140500);
        Declare(companderOutput, *this, "Output", "CompanderOutput", CompanderOutputHelp, -20.0, 20.0, 0.0, 140500);
        // The lower bound is the single-precision value nearest 0.01.
        Declare(companderThreshold, *this, "Threshold", "CompanderThreshold", CompanderThresholdHelp,
                static_cast<double>(0.01f), 1.0, 0.1, 140500);
        Declare(companderRatio, *this, "Ratio", "CompanderRatio", CompanderRatioHelp, 1.0, 20.0, 20.0, 140500);
        Declare(companderAttack, *this, "Attack", "CompanderAttack", MDocumentationHelp("D_Attack"), 0.0, 1.0, 0.01,
                140500);
        Declare(companderRelease, *this, "Release", "CompanderRelease", MDocumentationHelp("D_Release"), 0.001, 10.0,
                0.1, 140500);
    }
    // The ceiling as a linear factor: 1.0 matches the parameter's default of 0 dB.
    // ProcessBasicPlugin refreshes it after each block.
    if (ceilingMode)
        ceiling = 1.0;
    saturationOn = true;
}

void MSaturatorPlugin::Store(MXmlStore& store)
{
    MAudioPlugin::Store(store);
}

int MSaturatorPlugin::GetTailSamples()
{
    return 0;
}

// Limits the index at both ends. With 10 entries, -1 gives 0 and 12 gives 9. With an empty list
// last is -1, and the inner maximum still returns 0 and not a negative mode.
int MSaturatorPlugin::ModeIndex()
{
    int const last = mode.value.GetItemCount() - 1;
    int const k = mode.value.GetIndex();
    return k < 0 ? 0 : (k > last ? std::max(last, 0) : k);
}

// The limiter stage has no antialiasing switch and always asks for it. The test of fullVariant
// comes first, so the undeclared parameter is not read there.
char MSaturatorPlugin::AntialiasingRequest()
{
    return !fullVariant || antialiasing.IsOn() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// changes and the compander's records

MDynamicsProcessor::ItemSettings MSaturatorPlugin::CompanderItem(double thresholdLevel, double ratio)
{
    MDynamicsProcessor::ItemSettings item;
    item.threshold = thresholdLevel;
    // The top of the knob's range stands for a limiter: 19.9 is passed on as it is, while 20
    // becomes InfiniteRatio.
    item.ratio = ratio >= 20.0 ? InfiniteRatio : ratio;
    item.knee = 0.0;
    item.range = 96.0;
    item.above = true;
    return item;
}

// Converts parameter values into processing units. The threshold parameter holds the square root
// of the level, so its default 0.1 becomes 0.01; the output in dB becomes a factor, so 20 dB gives
// exp(2.3026), about 10. The settings and the curve item receive the same squared level and must
// stay in step.
void MSaturatorPlugin::FillCompanderSettings(CompanderValues const& values, MDynamicsProcessor::Settings& settings)
{
    double const level = values.threshold * values.threshold;
    settings.SampleRate = values.sampleRate;
    settings.Attack = values.attack;
    settings.Release = values.release;
    settings.Threshold = level;
    settings.Mix = values.dryWet;
    settings.OutputGain = std::exp(values.outputDb * SaturatorDecibelToFactor);
    settings.AutoGain = 0.5;
    MDynamicsProcessor::ItemSettings const item = CompanderItem(level, values.ratio);
    MDynamicsProcessor::CreateShape(&item, 1, nullptr, settings.Shape, 20.0, 0);
}

void MSaturatorPlugin::GuardCompanderGains(float* gains, int count) noexcept
{
    // The undo divides by these: a gain of 0 would make it inf or NaN.
    for (int i = 0; i < count; ++i)
    {
        // For example, 0.25 passes unchanged, 0 becomes 1e-20 and -1e-30 becomes -1e-20. A NaN
        // fails the comparison and is replaced as well.
        float const g = gains[i];
        gains[i] = std::fabs(g) >= SmallestCompanderGain ? g : std::copysign(SmallestCompanderGain, g);
    }
}

MSaturatorPlugin::CompanderValues MSaturatorPlugin::GetCompanderValues() const
{
    CompanderValues v;
    v.sampleRate = sampleRate;
    v.dryWet = companderDryWet.GetProcessingValue();
    v.outputDb = companderOutput.GetProcessingValue();
    v.threshold = companderThreshold.GetProcessingValue();
    v.ratio = companderRatio.GetProcessingValue();
    v.attack = companderAttack.GetProcessingValue();
    v.release = companderRelease.GetProcessingValue();
    return v;
}

// Filling and compiling happen before the lock is taken, so the mutex covers just the hand-over.
// With adopt the record is also taken under that lock, so no other record can be published in
// between. If the build throws, nothing is published and the compander keeps the curve it has.
void MSaturatorPlugin::BuildCompanderRecord(CompanderValues const& values, bool adopt)
{
    auto record = std::make_unique<MDynamicsProcessor::Prepared>();
    FillCompanderSettings(values, record->settings);
    record->Prepare();
    std::lock_guard<std::mutex> guard(recordLock);
    compander.Publish(std::move(record));
    if (adopt)
        AdoptCompanderRecord();
}

void MSaturatorPlugin::OnCompanderRebuild(MOnNotifyParams&)
{
    // Without a valid rate there is nothing to build for; SetupBasicPlugin builds a record once
    // the rate is known.
    if (sampleRate < 1.0)
        return;
    try
    {
        // Reads the parameters afresh instead of using requestedValues, which the audio thread may
        // be writing. The record then also reflects changes made since the request was queued.
        BuildCompanderRecord(GetCompanderValues(), false);
    }
    MCATCHALL("MSaturatorPlugin::OnCompanderRebuild")
}

void MSaturatorPlugin::AdoptCompanderRecord()
{
    if (!companderAvailable)
        return;
    // The flag is read and cleared in one step, before the record is looked for. If both causes
    // are present in one block, the states are initialised once and not again at the next block.
    bool initialise = companderReinitialise.exchange(false, std::memory_order_acq_rel);
    if (compander.TakePublished())
    {
        ++recordsTaken;
        initialise = true;
    }
    if (initialise)
        for (MDynamicsProcessor::State& state : builtInVoice.companderStates)
            compander.InitializeState(state);
}

void MSaturatorPlugin::AnyChangeNotify()
{
    int const m = ModeIndex();
    double const t = threshold.GetProcessingValue();
    if (fullVariant)
        saturationOn = m < MSaturationMode::Disabled;
    // The threshold parameter holds a square root, so the shaper gets t squared, here and in
    // ProcessSaturator: 0.5 becomes 0.25. Only the built-in voice is configured here; other voices
    // configure their own shaper in their block.
    builtInVoice.shaper.Initialize(m, t * t, 1, AntialiasingRequest());
    PublishShaper();
    if (companderAvailable)
    {
        bool const on = companderGroup.IsOn();
        // While the compander is off, its values are not even compared. If the ratio goes from 20
        // to 4 in that time, nothing is built; switching on then finds 4 against the requested 20
        // and asks for a record. If no value changed, the old curve still fits and just the states
        // start afresh.
        if (on)
        {
            CompanderValues const values = GetCompanderValues();
            if (!companderRequested || !(values == requestedValues))
            {
                // Noted before the build or the queueing, so that further notifications with the
                // same values do not ask again while the record is pending. Blocks run on the
                // previous curve until then.
                requestedValues = values;
                companderRequested = true;
                // The record compiles a curve: never on the audio thread,
                // except offline, where the block may wait for it.
                if (!MRealTimeScope::IsActive() || IsOffline())
                    BuildCompanderRecord(values, false);
                else
                    companderRequest.QueueOnce();
            }
            else if (!companderOn)
                companderReinitialise.store(true, std::memory_order_release);
        }
        // Updated last, because the branch above needs the old state to recognise the moment of
        // switching on.
        companderOn = on;
    }
    editorInvalidationRequested.store(true, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// set-up and voices

void MSaturatorPlugin::SetupBasicPlugin()
{
    MAudioPlugin::SetupBasicPlugin();
    if (companderAvailable)
        compander.synchronizer = &GetProcessingLock();
    // Must come before the record is built with adopt below: adoption initialises the built-in
    // voice's compander states, which have to exist and have their room reserved by then.
    builtInVoice.Setup(*this);
    if (companderAvailable && sampleRate >= 1.0)
    {
        // The compander is made ready for the rate now, also while it is
        // off, so that switching it on never runs a processor without a
        // curve.
        CompanderValues const values = GetCompanderValues();
        BuildCompanderRecord(values, true);
        // Marks these values as already requested, so the next change notification does not build
        // the same curve a second time.
        requestedValues = values;
        companderRequested = true;
    }
}

// Serves two purposes: with null it only reports the size a voice needs, and with memory it also
// constructs one there. The caller has to provide at least the returned number of bytes, suitably
// aligned.
int MSaturatorPlugin::AllocateVoice(MVoiceData* memory)
{
    if (memory != nullptr)
        new (static_cast<void*>(memory)) MVoice();
    return static_cast<int>(sizeof(MVoice));
}

// A voice of another type, or none, is reported as success and left alone; ProcessVoice later
// passes its input through. Setup comes first because the loop initialises the states that it
// creates.
bool MSaturatorPlugin::CreateVoice(MVoiceInfo const&, MVoiceData* data)
{
    auto* voice = dynamic_cast<MVoice*>(data);
    if (voice == nullptr)
        return true;
    voice->Setup(*this);
    for (MDynamicsProcessor::State& state : voice->companderStates)
        compander.InitializeState(state);
    return true;
}

void MSaturatorPlugin::ProcessVoicesBefore(int)
{
    // A pending change is served before the record is taken, so that offline, where the build
    // happens inside the notification, the new curve already applies to this block.
    if (TakeUpdateNeeded())
        AnyChangeNotify();
    AdoptCompanderRecord();
    PrepareVoicedValues();
    // Taken once for all voices, because TakeRamps moves the previous values. If depth went from 1
    // to 0.5, a second call would return a flat 0.5 and later voices would jump instead of
    // ramping.
    voiceRamps = TakeRamps();
}

int MSaturatorPlugin::ProcessVoice(MVoiceInfo const& info, MVoiceData* data, float** in, float** out, int count, char)
{
    auto* voice = dynamic_cast<MVoice*>(data);
    if (voice == nullptr || in == nullptr)
    {
        // A voice the saturator did not make passes its input on; a voice
        // without input is processed from silence.
        for (int c = 0; c < dspChannels; ++c)
            CopyOrZero(in != nullptr ? in[c] : nullptr, out[c], count);
        if (voice == nullptr)
            return 0;
        in = out;
    }
    // Runs in place when the input was missing, since in then points at the zeroed output. The
    // shaper and its states belong to the voice; only the ramps and the parameters are shared.
    ProcessSaturator(*voice, in, out, count, voiceRamps);
    ProcessVoiceGain(info, outputGain, out, out, count, 1.0f, dspChannels);
    return 0;
}

// ---------------------------------------------------------------------------
// the block

void MSaturatorPlugin::ProcessBasicPlugin(float** in, float** out, int count)
{
    AdoptCompanderRecord();
    ProcessSaturator(builtInVoice, in, out, count);
    ProcessGain(outputGain, out, count, 1.0);
    // The reported ceiling follows the parameter's current value and not the smoothed gain: -6 dB
    // gives about 0.501.
    if (ceilingMode)
        ceiling = std::exp(outputGain.GetProcessingValue() * SaturatorDecibelToFactor);
}

// Has a side effect: each parameter that moved has its previous value advanced, so this may be
// called only once per block.
MSaturatorPlugin::Ramps MSaturatorPlugin::TakeRamps()
{
    Ramps r;
    Ramp(depth.GetPreviousValue(), depth.GetProcessingValue(), r.depthStart, r.depthEnd, r.depthMoves);
    if (r.depthMoves)
        depth.SetPreviousValue(r.depthEnd);
    if (fullVariant)
    {
        double start = 0.0;
        double end = 0.0;
        Ramp(gain.GetPreviousValue(), gain.GetProcessingValue(), start, end, r.driveMoves);
        if (r.driveMoves)
            gain.SetPreviousValue(end);
        // The change is detected in dB but ramped linearly between the two factors: from 0 to 20
        // dB the drive runs from 1 to 10 and passes 5.5 halfway. In the limiter stage the drive
        // keeps its default of 1.
        r.driveStart = std::exp(start * SaturatorDecibelToFactor);
        r.driveEnd = std::exp(end * SaturatorDecibelToFactor);
    }
    // While the saturation stage is off, the even amount is flat and its previous value stays
    // untouched. Once the stage runs again, the first block ramps from the last amount that was
    // processed.
    if (saturationOn)
    {
        Ramp(evenHarmonics.GetPreviousValue(), evenHarmonics.GetProcessingValue(), r.evenStart, r.evenEnd, r.evenMoves);
        if (r.evenMoves)
            evenHarmonics.SetPreviousValue(r.evenEnd);
    }
    else
        r.evenStart = r.evenEnd = evenHarmonics.GetProcessingValue();
    return r;
}

void MSaturatorPlugin::ProcessSaturator(MVoice& voice, float** in, float** out, int count)
{
    Ramps const ramps = TakeRamps();
    ProcessSaturator(voice, in, out, count, ramps);
}

void MSaturatorPlugin::MeasureInputLevel(float peak, double drive)
{
    double const previous = inputLevel.load(std::memory_order_relaxed);
    inputLevel.store((1.0 - 0.8) * previous + 0.8 * drive * static_cast<double>(peak), std::memory_order_relaxed);
}

void MSaturatorPlugin::ProcessSaturator(MVoice& voice, float** in, float** out, int count, Ramps const& r)
{
    int const channels = dspChannels;
    // Only channels that have both a shaper state and a compander state are processed, so a layout
    // larger than the one Setup saw does not index past the lists.
    int const states = std::min(voice.shaperStates.GetCount(), voice.companderStates.GetCount());
    int const shaped = std::min(channels, states);
    bool const measure = standalone && (pluginWindow != nullptr || systemWindow != nullptr);
    // Leaves before the division by count below. An empty block counts as silence for the meter,
    // so the shown level still falls to a fifth.
    if (count <= 0)
    {
        if (measure)
            MeasureInputLevel(0.0f, r.driveStart);
        return;
    }

    double const perSample = 1.0 / count;
    double const depthStep = r.depthMoves ? (r.depthEnd - r.depthStart) * perSample : 0.0;
    double const driveStep = r.driveMoves ? (r.driveEnd - r.driveStart) * perSample : 0.0;
    double const evenStep = r.evenMoves ? (r.evenEnd - r.evenStart) * perSample : 0.0;
    char const ramp = r.depthMoves || r.evenMoves ? 1 : 0;

    // The saturation stage: the shaper of the current mode and threshold,
    // whose states start again from silence under a new configuration.
    bool const saturate = saturationOn;
    MSaturation& shaper = voice.shaper;
    if (saturate)
    {
        double const t = threshold.GetProcessingValue();
        // Repeated for every block because AnyChangeNotify configures only the built-in voice,
        // while each voice carries a shaper of its own.
        shaper.Initialize(ModeIndex(), t * t, 1, AntialiasingRequest());
        if (&voice == &builtInVoice)
            PublishShaper();
        if (shaper.type != voice.statesType || shaper.threshold != voice.statesThreshold ||
            shaper.antialiasing != voice.statesAntialiasing)
        {
            for (MSaturationState& state : voice.shaperStates)
                state = MSaturationState();
            voice.statesType = shaper.type;
            voice.statesThreshold = shaper.threshold;
            voice.statesAntialiasing = shaper.antialiasing;
        }
    }
    // Depth 1 without even harmonics is the pure curve, which stays within
    // its ceiling: no clamp then.
    bool const clamp = saturate && (!clipPresent || clip.IsOn()) &&
                       !(std::fabs(r.depthStart - 1.0) <= SaturatorTolerance && r.evenStart <= 1e-5);

    bool const harmonicsOn = fullVariant && harmonics.IsOn();
    MHarmonicGenerator<5>::Settings harmonicSettings;
    if (harmonicsOn)
    {
        // Depth scales the four added harmonics but not weight 0: with the 2nd at 0.5 and depth
        // 0.5 its weight is 0.25. The depth at the block's start holds for the whole block, so
        // these weights do not ramp.
        harmonicSettings.gain = std::exp(harmonicsGain.GetProcessingValue() * SaturatorDecibelToFactor);
        harmonicSettings.weights[0] = 1.0;
        harmonicSettings.weights[1] = h2.GetProcessingValue() * r.depthStart;
        harmonicSettings.weights[2] = h3.GetProcessingValue() * r.depthStart;
        harmonicSettings.weights[3] = h4.GetProcessingValue() * r.depthStart;
        harmonicSettings.weights[4] = h5.GetProcessingValue() * r.depthStart;
    }

    bool const companding = companderAvailable && companderOn;
    alignas(32) float companderGain[Chunk];
    // Pieces are needed only because the gain buffer holds 512 samples. With the compander on,
    // 1200 samples run as 512, 512 and 176; otherwise the block is processed in one go.
    int const piece = companding ? Chunk : count;
    float peak = 0.0f;
    for (int c = 0; c < shaped; ++c)
    {
        for (int offset = 0; offset < count; offset += piece)
        {
            int const m = std::min(piece, count - offset);
            vDSP_Length const length = static_cast<vDSP_Length>(m);
            float const* x = in[c] + offset;
            float* y = out[c] + offset;
            if (companding)
            {
                // One buffer serves three steps: it first holds the squared input, ProcessSamples
                // turns that into gains in place, and the gains stay there for the division at the
                // end. The input is squared before y is written, so in and out may be the same
                // buffer.
                vDSP_vsq(x, 1, companderGain, 1, length);
                compander.ProcessSamples(voice.companderStates[c], companderGain, m);
                GuardCompanderGains(companderGain, m);
                vDSP_vmul(x, 1, companderGain, 1, y, 1, length);
            }
            else if (x != y)
                ippsMove_32f(x, y, m);
            if (measure)
            {
                float low = 0.0f;
                float high = 0.0f;
                ippsMinMax_32f(y, m, &low, &high);
                // The larger magnitude of the two extremes: -0.7 and 0.4 give 0.7. It is kept
                // across all pieces and channels, and measured after the compander gain but before
                // the drive, which MeasureInputLevel multiplies in.
                peak = std::max(peak, std::max(-low, high));
            }
            if (saturate)
            {
                float* buffer[1] = {y};
                // Each piece continues the ramps where the last one ended. With depth going from 1
                // to 0.5 over 1024 samples, the piece at offset 512 starts at 0.75.
                shaper.ProcessChannels(&voice.shaperStates[c], buffer, buffer, m, 1, ramp,
                                       r.depthStart + offset * depthStep, depthStep, r.driveStart + offset * driveStep,
                                       driveStep, r.evenStart + offset * evenStep, evenStep);
                // The limiter stage has no clip switch, so its default depth of 0.2 leads to the
                // clamp. Harmonics are added afterwards and can exceed this range again.
                if (clamp)
                    MArray_Limit_FloatPtr(y, y, m, -1.0f, 1.0f);
            }
            if (harmonicsOn)
                MHarmonicGenerator<5>::Process<float>(harmonicSettings, y, m);
            // Has to happen inside the piece loop, as the next piece overwrites the gains. A
            // sample of 0.8 with gain 0.25 enters the shaper path as 0.2, and if that left it
            // unchanged, the division would bring back 0.8.
            if (companding)
                Divide(y, companderGain, m);
        }
    }
    // Channels beyond the voice's states (a layout not set up) pass.
    for (int c = shaped; c < channels; ++c)
        CopyOrZero(in[c], out[c], count);
    if (measure)
        MeasureInputLevel(peak, r.driveStart);
}
