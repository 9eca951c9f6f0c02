/*
 * Runs the signal through an optional amp, convolution and compressor, then multiplies it by a
 * gain found by comparing its level with a reference, which is the driven input or the side chain.
 * Blocks enter at ProcessBasicPlugin or, for a voice, at ProcessVoice; both go through
 * ProcessGrumbo, which cuts them into pieces that fit the scratch memory and hands these to
 * ProcessPiece. SetupBasicPlugin sizes that memory and the states, so it has to run first.
 * Compressor curves are built as records, published, and adopted later by the processing side.
 * Impulse response requests pass from the parameters to GenerateIR as copies under a lock. A
 * generation counter tells each voice when its states lag behind the settings.
 */
#include "utility/MGrumboPlugin.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include "MAccelerate.h"
#include "MIpp.h"
#include "MPlatformFolders.h"
#include "convolution/MDeconvolution.h"
#include "core/MVoiceInfo.h"
#include "dynamics/MModuleParameter.h"
#include "dynamics/MPluginBasic.h"
#include "events/MRealTimeScope.h"
#include "files/MFile.h"
#include "files/MFileFilter.h"
#include "files/MPathFormat.h"
#include "parameters/MParameterDeclare.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MFilterRunners.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"
#include "xml/MXmlStore.h"

// The build may join this file with its neighbours into one translation
// unit: helpers whose plain names a neighbour uses too carry the module's.
namespace
{

// Gives a continuous parameter its range and default, sets it to the
// default, declares it on the plug-in and sets its version stamp. Only the
// parameters the settings derivation reads keep the change notification;
// the others are read in every block.
template <class P>
void GrumboDeclare(P& parameter, MPlugin& plugin, char const* name, char const* id, MStringT<4> const& help,
                   double minimum, double maximum, double defaultValue, bool derived = false, int version = 0)
{
    MDeclareInRange(parameter, &plugin, name, id, help, minimum, maximum, defaultValue);
    // AnyChangeNotify reads Speed, Attack, Sustain and the compressor's values, so a parameter
    // newly used there must be declared with derived set, or its changes would not reach the
    // followers or the curve.
    parameter.SetFlag(MParameter::FlagMarksUpdate, derived);
    if (version != 0)
        parameter.SetHostNumber(version);
}

// Whether a path text has a ".." component (either separator).
bool HasParentStep(MStringT<60> const& text)
{
    int const length = text.GetLength();
    int start = 0;
    // The loop goes one step past the last character so that the final component is closed as
    // well; the length test comes first, so no character is read there. For "a/.." the separator
    // at 1 sets start to 2, and at i = 4 the component has length 2 and consists of two dots,
    // which gives true. "a..b" is one component of length 4 and passes.
    for (int i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == u'/' || text[i] == u'\\')
        {
            if (i - start == 2 && text[start] == u'.' && text[start + 1] == u'.')
                return true;
            start = i + 1;
        }
    }
    return false;
}

// Whether a path text is absolute in any of the forms a stored state may
// carry: a root, a home folder, a drive.
bool IsAbsoluteText(MStringT<60> const& text)
{
    int const length = text.GetLength();
    if (length == 0)
        return false;
    MChar const first = text[0];
    // The length test guards the read of the second character. A colon there is enough, so "C:x"
    // counts as absolute although no separator follows the drive.
    return first == u'/' || first == u'\\' || first == u'~' || (length >= 2 && text[1] == u':');
}

// Whether path lies below folder (both corrected).
bool IsBelow(MStringT<60> const& path, MStringT<60> const& folder)
{
    // The separator at the end keeps a sibling with a longer name out: with the folder "/lib" the
    // prefix is "/lib/", which "/library/a.wav" does not start with. An empty folder turns into
    // the prefix "/", so callers have to refuse an empty folder themselves.
    MStringT<60> prefix(folder);
    if (prefix.GetLength() == 0 || prefix[prefix.GetLength() - 1] != u'/')
        prefix << "/";
    int const n = prefix.GetLength();
    // The path must be longer than the prefix, so the folder itself does not count as lying below
    // it.
    return path.GetLength() > n && path.GetSubString(0, n) == prefix;
}

char const* const GlobalsHelp = "<name>Globals</name> holds the settings of the dynamics restoration that follows the "
                                "amp, the convolution and the compressor.";
char const* const GrumboSideChainHelp =
    "<name>Side-chain</name> takes the level reference from the side-chain input instead of the input.";
char const* const GrumboDryWetHelp =
    "<name>Dry/wet</name> defines the ratio between the dry input and the processed output. 100% means fully "
    "processed, 0% means no processing at all.";
char const* const DynamicsHelp =
    "<name>Dynamics</name> defines how much of the level correction is applied. 100% gives the processed signal the "
    "dynamics of the reference, 0% leaves it as the amp, the convolution and the compressor made it.";
char const* const GrumboModeHelp =
    "<name>Mode</name> defines how the processed signal follows the reference. <b>Matching</b> gives it the level "
    "of the reference, raising or lowering it. <b>Matching (no boost)</b> only lowers it. This mode is the default. "
    "<b>Ducking</b> lowers the processed signal when the reference gets louder. Ducking generally requires some sort "
    "of threshold, which is defined by the <reference>Range</reference> parameter, it is '-range' to be exact.";
char const* const DriveHelp = "<name>Drive</name> defines the input gain.";
char const* const GrumboRangeHelp = "<name>Range</name> defines the largest level correction, in both directions.";
char const* const GrumboGainOutHelp = "<name>Gain Out</name> defines the gain applied to the output.";
char const* const GrumboSpeedHelp = "<name>Speed</name> defines the time response of both level followers.";
char const* const GrumboAttackHelp =
    "<name>Attack</name> makes the reference follower rise faster (positive values) or "
    "slower (negative values), so that the restored attacks are sharper or softer.";
char const* const GrumboSustainHelp =
    "<name>Sustain</name> makes the reference follower fall slower (positive values) or "
    "faster (negative values), so that the restored sustain is longer or shorter.";
char const* const AmpHelp = "<name>Amp</name> enables the integrated amplifier simulator. The effect order is amp -> "
                            "convolution -> compressor.";
char const* const AmpTypeHelp = "<name>Type</name> selects the character of the amplifier.";
char const* const AmpDriveHelp = "<name>Drive</name> defines how hard the amplifier is driven.";
char const* const AmpCharacterHelp = "<name>Character</name> defines the amount of harmonics the amplifier adds.";
char const* const CompressorHelp =
    "<name>Compressor</name> enables the integrated compressor. The effect order is amp -> convolution -> "
    "compressor.";
char const* const CompDryWetHelp = "<name>Dry/wet</name> defines the ratio between the uncompressed and the "
                                   "compressed signal.";
char const* const CompGainOutHelp = "<name>Gain Out</name> defines the make-up gain of the compressor.";
char const* const CompThresholdHelp =
    "<name>Threshold</name> determines the level above which the compressor starts to work.";
char const* const CompRatioHelp =
    "<name>Ratio</name> defines the compression ratio above the threshold; the maximum is an infinite ratio.";
char const* const MeasureInputHelp =
    "<name>Measure input</name> makes the compressor detect the level of the input before the drive, the amp and "
    "the convolution.";
char const* const ConvolutionHelp =
    "<name>Convolution</name> enables the integrated convolution reverb. The effect order is amp -> convolution -> "
    "compressor.";
char const* const ConvolutionDryWetHelp =
    "<name>Dry/wet</name> defines the ratio between the signal before and after the convolution.";
char const* const HighPassHelp = "<name>High-pass</name> removes low frequencies from the convolution's output.";
char const* const LowPassHelp = "<name>Low-pass</name> removes high frequencies from the convolution's output.";
char const* const FileHelp = "<name>File</name> selects the impulse response of the convolution.";
char const* const ResamplingHelp =
    "<name>Resampling</name> converts the impulse response to the sample rate of the processing. It is disabled by "
    "default for sake of backwards compatibility.";

// Panel colours of the three switchable groups.
constexpr std::uint32_t AmpColor = 0xff00007fu;
constexpr std::uint32_t CompressorColor = 0xff005d7fu;
constexpr std::uint32_t ConvolutionColor = 0xff007f72u;

// The corner Q of the convolution's output filters.
constexpr double FilterQ = 0.7071067811865476;

// The detector's mean square as array steps: the first present channel
// (source(c), null for a silent one) squared, each further one's square added
// to it, silence where none is present, the sum times 1 / channelCount from
// two channels on.
template <class Source>
void ArrayMeanSquare(int channelCount, int count, float* level, Source const& source)
{
    vDSP_Length const n = static_cast<vDSP_Length>(count);
    bool any = false;
    // Each channel is squared into level before the next one is asked for. The source may
    // therefore return the same buffer for every channel, which MeasureDetector relies on.
    for (int c = 0; c < channelCount; ++c)
    {
        float const* const samples = source(c);
        if (samples == nullptr)
            continue;
        // The first present channel overwrites level, so the caller need not clear it; the later
        // ones add to it.
        if (!any)
            vDSP_vsq(samples, 1, level, 1, n);
        else
            vDSP_vma(samples, 1, samples, 1, level, 1, level, 1, n);
        any = true;
    }
    if (!any)
        vDSP_vclr(level, 1, n);
    // Silent channels count in the divisor. With two channels, one missing and the other at 0.5,
    // the result is 0.25 * 0.5 = 0.125.
    if (channelCount >= 2)
        MArray_Multiply_FloatPtr(level, level, count, static_cast<float>(1.0 / channelCount));
}
} // namespace

// The order has to follow the enum's values, because the selected index goes into the switch of
// ComputeGainsWithin as the mode.
char const* const MGrumboPlugin::MGrumboMode::Names[MGrumboPlugin::MGrumboMode::Count] = {
    "Matching", "Matching (no boost)", "Ducking"};

// ---------------------------------------------------------------------------
// the voice

MGrumboPlugin::MVoice::~MVoice()
{
    // The body of a destructor runs before the members are destroyed, so the list still holds its
    // states here.
    for (MDynamicsProcessorAdvanced::State* state : compressorStates)
        state->Clear();
}

// Brings every per-channel list to the channel count and resets the states. It reads the plug-in's
// capacity, so that must be set before. Both the built-in voice and the voices made in CreateVoice
// pass through here.
void MGrumboPlugin::MVoice::Setup(MGrumboPlugin& plugin)
{
    // At least one state exists even with no channels; ProcessGrumbo takes the smaller of the
    // counts, so the spare one does no harm.
    int const channels = std::max(plugin.dspChannels, 1);
    while (ampStates.GetCount() > channels)
        ampStates.Delete(ampStates.GetCount() - 1);
    while (ampStates.GetCount() < channels)
        ampStates.Add(MAudioAmp::State());
    for (MAudioAmp::State& state : ampStates)
        state = MAudioAmp::State();

    if (compressorStates.GetCount() > channels)
        compressorStates.DeleteAllFrom(channels);
    while (compressorStates.GetCount() < channels)
        compressorStates.Add(new MDynamicsProcessorAdvanced::State());
    // The room reserved here is for blocks of up to capacity samples, which is the longest piece
    // ProcessGrumbo hands on.
    MDynamicsProcessor::Capacity room;
    room.block = plugin.capacity;
    room.window = 1;
    room.lookAhead = 0;
    // The compressor takes a plain array of pointers. It is rebuilt on each set-up, since states
    // deleted above would otherwise leave dangling entries in it.
    compressorStatePointers.Clear(false, true);
    for (MDynamicsProcessorAdvanced::State* state : compressorStates)
    {
        plugin.compressor.PrepareState(*state, room);
        plugin.compressor.ResetState(*state);
        compressorStatePointers.Add(state);
    }

    // The processed signal and the reference are filtered separately, so each has its own state
    // per channel; sharing them would mix the memories of two different signals.
    for (auto* states : {&processedPreprocessorStates, &inputPreprocessorStates})
    {
        if (states->GetCount() > channels)
            states->DeleteAllFrom(channels);
        while (states->GetCount() < channels)
            states->Add(new MDynamicsProcessorPreprocessor::State());
        for (MDynamicsProcessorPreprocessor::State* state : *states)
            plugin.preprocessor.ResetState(*state);
    }

    // The detectors fold all channels into one level signal, so a voice needs a single state for
    // each follower and not one per channel.
    plugin.processedFollower.ReserveState(processedFollowerState, 1);
    plugin.inputFollower.ReserveState(inputFollowerState, 1);
    plugin.processedFollower.ResetState(processedFollowerState);
    plugin.inputFollower.ResetState(inputFollowerState);
    // Marks the states as not yet matched to the settings: ProcessGrumbo compares this number with
    // the plug-in's and calls CatchUp when they differ.
    settingsGeneration = -1;
}

// ---------------------------------------------------------------------------
// the convolution stage

MGrumboPlugin::ConvolutionProcessorType::~ConvolutionProcessorType()
{
    // The task runs GenerateIR on this object. Cancelling it in the destructor's body comes while
    // the members it works with still exist.
    MGlobalsInstance.GetThreadPool().CancelTask(*this, INT_MAX);
}

bool MGrumboPlugin::ConvolutionProcessorType::HasResponse()
{
    Processor& p = GetCurrent();
    if (p.engines.GetCount() == 0)
        return false;
    // GenerateIR fills or clears all engines of a processor together, so the first one answers for
    // all of them.
    MConvolution<float, 6> const& engine = *p.engines[0];
    return engine.GetHeadLength() > 0 || engine.GetStageCount() > 0;
}

// Turns the current request into a response for the given processor. The decoded file is kept in
// impulseResponse between calls, so a processor that is merely built anew is filled from memory
// without reading the disk.
void MGrumboPlugin::ConvolutionProcessorType::GenerateIR(Processor& processor)
{
    if (owner == nullptr)
        return;
    // The parameters may change while the file is being read. Working from one copy keeps path,
    // switch and permission from the same moment.
    ImpulseResponseRequest const r = owner->GetRequestSnapshot();
    MStringT<60> const path = ResolveImpulseResponsePath(r);
    double const rate = GetSampleRate();
    ImpulseResponseStatus status = ImpulseResponseStatus::Loaded;
    // An empty path has two causes that the status tells apart: no text was given, or
    // ResolveImpulseResponsePath refused the text.
    if (path.IsEmpty())
        status = r.text.IsEmpty() ? ImpulseResponseStatus::None : ImpulseResponseStatus::Rejected;
    else
    {
        std::uint8_t const switchValue = r.resampling ? 1 : 0;
        // The rate matters only while resampling is on. With it off, going from 44100 to 48000
        // keeps the loaded samples as they are; with it on, the same step exceeds the half-hertz
        // tolerance and the file is loaded and converted again.
        bool const changed =
            path != lastPath || switchValue != lastResampling || (r.resampling && std::fabs(rate - lastRate) >= 0.5);
        if (changed)
        {
            try
            {
                // The file is loaded, converted and levelled in a local buffer, so an exception in
                // any of these steps leaves impulseResponse untouched.
                MAudioBuffer loaded;
                loaded.Load(path);
                if (r.resampling && rate >= 1.0)
                    loaded.Resample(rate, 0, 0);
                int const length = loaded.GetLength();
                int const fileChannels = loaded.GetChannelCount();
                if (length > 0 && fileChannels > 0)
                {
                    // The loudness is measured on the first channel alone. It follows the
                    // resampling, so rate and length are those of the samples the engines will
                    // get.
                    double const g = MDeconvolution::GetAdjustLoudnessGain(loaded.GetSampleRate(), loaded.GetChannel(0),
                                                                           length, MDeconvolution::PinkKWeighted);
                    loaded.Gain(static_cast<float>(g), 0, length);
                }
                // The limits keep the shape valid for an empty file, with one channel and length
                // zero; the copy below is then skipped and the buffer cleared.
                impulseResponse.Create(std::max(fileChannels, 1), loaded.GetSampleRate(), std::max(length, 0), 1);
                for (int c = 0; c < fileChannels && length > 0; ++c)
                    std::copy(loaded.GetChannel(c), loaded.GetChannel(c) + length, impulseResponse.GetChannel(c));
                if (length <= 0 || fileChannels <= 0)
                    impulseResponse.Clear();
                // These three are what the next call compares with. They are set last, once the
                // samples have been copied, so that they describe the contents of impulseResponse.
                lastPath = path;
                lastResampling = switchValue;
                lastRate = rate;
            }
            catch (MException const&)
            {
                // The response in use stays; the path is not remembered, so
                // the next set-up reads the file again.
                status = ImpulseResponseStatus::Failed;
            }
            catch (std::exception const&)
            {
                status = ImpulseResponseStatus::Failed;
            }
        }
    }
    owner->impulseResponseStatus.store(static_cast<int>(status), std::memory_order_release);

    // The processor's engines take the response in use (the new one, or the
    // one kept after a failure); without any they pass their input through.
    int const length = impulseResponse.GetLength();
    int const fileChannels = impulseResponse.GetChannelCount();
    try
    {
        // Engines beyond the file's channels start again at its first one: a mono file feeds every
        // engine, and a stereo file on four engines gives channels 0, 1, 0, 1.
        for (int c = 0; c < processor.engines.GetCount(); ++c)
        {
            if (length > 0 && fileChannels > 0)
                processor.engines[c]->Initialize(impulseResponse.GetChannel(c % fileChannels), length, 1);
            else
                processor.engines[c]->Clear();
        }
    }
    catch (...)
    {
        // The exception may come after some engines already took the response. Clearing all of
        // them keeps one channel from being convolved while another is not.
        for (int c = 0; c < processor.engines.GetCount(); ++c)
            processor.engines[c]->Clear();
        owner->impulseResponseStatus.store(static_cast<int>(ImpulseResponseStatus::Failed), std::memory_order_release);
    }
}

// ---------------------------------------------------------------------------
// construction and parameters

MGrumboPlugin::MGrumboPlugin(MPluginCreateParams& params) : MAudioPlugin(params)
{
    InitializePluginID("MGrumbo", "Dynamics");
    // The second bus is the side chain. Both are marked as in use until the first block, where
    // ProcessGrumbo lowers the number to one while the side chain is off.
    inputBusCount = 2;
    inputBusesInUse = 2;
    multiParameterCount = 0;
    reportsGainReduction = true;
    // Feature bits that only hosting code reads; the module keeps them clear.
    featureFlags &= ~((1u << 13) | (1u << 21));
    convolution.owner = this;
    // Linear until the first record brings the compressor's curve.
    compressor.shapeMode = MDynamicsProcessor::MShapeProcessor::Mode::Linear;
    // Mode, processing function and display function describe the same curve and have to be
    // changed together.
    compressor.shapeFunction = &MDynamicsProcessor::MShapeProcessor::Linear;
    compressor.showFunction = &MDynamicsProcessor::MShapeProcessor::LinearShow;
    compressorEvent.Add(this, &MGrumboPlugin::OnCompressorRebuild);
}

MGrumboPlugin::~MGrumboPlugin()
{
    // The generation reads this plug-in's request: it ends before anything
    // goes.
    MGlobalsInstance.GetThreadPool().CancelTask(convolution, INT_MAX);
}

MGrumboPluginBasic::~MGrumboPluginBasic() = default;

MAudioPlugin& MGrumboPluginBasicInterface(MPluginCreateParams& params)
{
    return MCreatePluginBasic<MGrumboPluginBasic>(params);
}

void MGrumboPlugin::InitializePluginFeatures()
{
    MAudioPlugin::InitializePluginFeatures();
    if (MModule* const module = GetModule())
    {
        preprocessor.Create(*module);
        compressor.Create(*module);
    }
    // Fully linked channels, the detector reading the buffers the kernel
    // passes.
    compressor.link = 1.0;
    compressor.sideChainSecondaryChannel = true;
    convolution.owner = this;

    globals.SetG(this, "Globals", "Globals", GlobalsHelp, 0);
    sideChain.SetB(this, "Side-chain", "SideChain", GrumboSideChainHelp, 0, MParameterButtonType::Push, 0);
    GrumboDeclare(dryWet, *this, "Dry/Wet", "DryWet", GrumboDryWetHelp, 0.0, 1.0, 1.0);
    GrumboDeclare(dynamics, *this, "Dynamics", "Dynamics", DynamicsHelp, 0.0, 1.0, 1.0);
    mode.SetNames(MGrumboMode::Names, MGrumboMode::Count);
    mode.SetE(this, "Mode", "Mode", GrumboModeHelp, MGrumboMode::MatchingNoBoost);
    GrumboDeclare(gainIn, *this, "Drive", "GainIn", DriveHelp, -24.0, 24.0, 0.0);
    GrumboDeclare(range, *this, "Range", "Range", GrumboRangeHelp, 0.0, 60.0, 40.0);
    GrumboDeclare(gainOut, *this, "Gain Out", "GainOut", GrumboGainOutHelp, -24.0, 24.0, 0.0);
    gainOut.SetShortName("Output");
    GrumboDeclare(speed, *this, "Speed", "Speed", GrumboSpeedHelp, 0.001, 1.0, 0.04, true);
    GrumboDeclare(attack, *this, "Attack", "Attack", GrumboAttackHelp, -1.0, 1.0, 0.0, true);
    GrumboDeclare(sustain, *this, "Sustain", "Sustain", GrumboSustainHelp, -1.0, 1.0, 0.0, true);
    psychoAcousticPrefiltering.SetB(this, "Psycho-acoustic prefiltering", "PsychoAcousticPrefiltering",
                                    MDocumentationHelp("D_PsychoAcousticPrefiltering"), 0, MParameterButtonType::Push,
                                    0);
    psychoAcousticPrefiltering.SetHostNumber(92300);

    // A group parameter is also the on/off switch of its stage: ProcessPiece asks ampGroup,
    // compGroup and convolutionGroup whether to run it.
    ampGroup.SetG(this, "Amp", "EnableAmp", AmpHelp, 0, 1);
    ampGroup.displayColor = AmpColor;
    ampType.SetNames(MAudioAmp::Type::Names, 3);
    ampType.SetE(this, "Type", "AmpType", AmpTypeHelp, MAudioAmp::Type::Vintage1);
    GrumboDeclare(ampDrive, *this, "Drive", "AmpDrive", AmpDriveHelp, 0.0, 1.0, 0.5);
    GrumboDeclare(ampCharacter, *this, "Character", "AmpCharacter", AmpCharacterHelp, 0.0, 1.0, 0.5);

    compGroup.SetG(this, "Compressor", "EnableComp", CompressorHelp, 1, 1);
    compGroup.displayColor = CompressorColor;
    GrumboDeclare(compDryWet, *this, "Dry/Wet", "CompDryWet", CompDryWetHelp, 0.0, 1.0, 0.5, true);
    GrumboDeclare(compGainOut, *this, "Gain Out", "CompGainOut", CompGainOutHelp, 0.0, 40.0, 12.0, true);
    compGainOut.SetShortName("Output");
    GrumboDeclare(compThreshold, *this, "Threshold", "CompThreshold", CompThresholdHelp, 0.01, 1.0, 0.1, true);
    GrumboDeclare(compRatio, *this, "Ratio", "CompRatio", CompRatioHelp, 1.0, 20.0, 20.0, true);
    GrumboDeclare(compAttack, *this, "Attack", "CompAttack", MDocumentationHelp("D_Attack"), 0.0, 1.0, 0.01, true);
    // Attack is the one parameter here whose change also goes to the latency notification, in
    // addition to the update that the derived flag brings.
    compAttack.OnChange.Add(static_cast<MAudioPlugin*>(this), &MAudioPlugin::OnNotifyLatencyChangeContinuous);
    GrumboDeclare(compRelease, *this, "Release", "CompRelease", MDocumentationHelp("D_Release"), 0.001, 10.0, 0.1,
                  true);
    compMeasureInput.SetB(this, "Measure input", "CompMeasureInput", MeasureInputHelp, 0, MParameterButtonType::Switch,
                          0);
    compMeasureInput.SetHostNumber(92300);

    convolutionGroup.SetG(this, "Convolution", "EnableConvolution", ConvolutionHelp, 0, 1);
    convolutionGroup.displayColor = ConvolutionColor;
    GrumboDeclare(convolutionDryWet, *this, "Dry/Wet", "ConvolutionDryWet", ConvolutionDryWetHelp, 0.0, 1.0, 0.5);
    GrumboDeclare(convolutionWidth, *this, "Widening", "ConvolutionWidth", MDocumentationHelp("P_Widening"), -1.0, 2.0,
                  0.0);
    // The defaults of these two filters lie outside the range in which ProcessGrumbo switches them
    // on, 21 Hz upwards and 19999 Hz downwards, so untouched controls leave the convolution's
    // output unfiltered.
    GrumboDeclare(highPass, *this, "High-pass", "HP", HighPassHelp, 20.0, 20000.0, 20.0, false, 100500);
    GrumboDeclare(lowPass, *this, "Low-pass", "LP", LowPassHelp, 20.0, 20000.0, 20000.0, false, 100500);
    convolutionFile.SetT(this, "File", "ConvolutionFile", FileHelp, MStringT<60>("Plate/Medium 01.flac"),
                         MParameterText::TypeFilePath, &MFileFilter::Audio);
    convolutionFile.SetBaseFolder(FindImpulseResponseLibrary());
    // The handlers are attached after the default text and the folder are set, so neither of those
    // reaches them. The first request is taken by SetupBasicPlugin instead.
    convolutionFile.OnChange.Add(this, &MGrumboPlugin::OnSampleChange);
    convolutionFile.OnChangeEdited.Add(this, &MGrumboPlugin::OnFileEdited);
    convolutionResampling.SetB(this, "Resampling", "ConvolutionResampling", ResamplingHelp, 0,
                               MParameterButtonType::Push, 0);
    convolutionResampling.OnChange.Add(this, &MGrumboPlugin::OnSampleChange);

    // These switches are read where they are used, in the block or in the request, and
    // AnyChangeNotify derives nothing from them, so they need not mark an update. The casts give
    // the braced list a single element type.
    for (MParameterWithGUI* p :
         {static_cast<MParameterWithGUI*>(&sideChain), static_cast<MParameterWithGUI*>(&psychoAcousticPrefiltering),
          static_cast<MParameterWithGUI*>(&compMeasureInput), static_cast<MParameterWithGUI*>(&convolutionResampling)})
        p->SetFlag(MParameter::FlagMarksUpdate, false);
}

MStringT<60> MGrumboPlugin::FindImpulseResponseLibrary()
{
    std::string const company = MCompany;
    MStringT<60> const user = MPathFormat<0>::AppendPath(
        MPathText::Decode(MPlatformFolders::UserData() + "/" + company), MStringT<60>(LibraryFolderName));
    // The user's folder is taken only if it exists. The shared one below is returned without such
    // a test, so the result may name a folder that is not there.
    if (MFile::IsDirectory(user))
        return MPathFormat<0>::GetCorrectPath(user);
    return MPathFormat<0>::GetCorrectPath(MPathFormat<0>::AppendPath(
        MPathText::Decode(MPlatformFolders::GlobalData() + "/" + company), MStringT<60>(LibraryFolderName)));
}

// Returns the file to load, or an empty path when the request is refused. With the library "/lib",
// the text "Plate/Medium 01.flac" gives "/lib/Plate/Medium 01.flac", while "/other/a.wav" is
// refused unless it is a custom path the user chose.
MStringT<60> MGrumboPlugin::ResolveImpulseResponsePath(ImpulseResponseRequest const& r)
{
    MStringT<60> const& text = r.text;
    // A parent step is refused before the branches, so it holds for custom paths as well as for
    // those in the library.
    if (text.IsEmpty() || HasParentStep(text))
        return MStringT<60>();
    if (r.customPath)
    {
        // Outside the library only the user's own choice.
        if (!r.userChosen)
            return MStringT<60>();
        // A custom text without a root is taken from the root of the file system: "Music/a.wav"
        // becomes "/Music/a.wav".
        return MPathFormat<0>::GetCorrectPath(
            IsAbsoluteText(text) ? text : MPathFormat<0>::AppendPath(MStringT<60>("/"), text));
    }
    // The empty library has to be caught here, because IsBelow would turn it into the prefix "/"
    // and accept any path from the root.
    if (IsAbsoluteText(text) || r.library.IsEmpty())
        return MStringT<60>();
    MStringT<60> const library = MPathFormat<0>::GetCorrectPath(r.library);
    // IsBelow compares texts, so both sides go through the same correction first. The test is made
    // on the joined and corrected path, the one that will be opened.
    MStringT<60> const path = MPathFormat<0>::GetCorrectPath(MPathFormat<0>::AppendPath(library, text));
    return IsBelow(path, library) ? path : MStringT<60>();
}

void MGrumboPlugin::OnFileEdited(MOnNotifyParams&)
{
    // Only an edit the open editor reports is the user's choice: neither a
    // stored state nor a link applies edits through an editor control.
    if (convolutionFile.GetEditor() == nullptr)
        return;
    // The text is read before the lock is taken, so the lock covers only the assignment.
    MStringT<60> const text = convolutionFile.GetText();
    std::lock_guard<std::mutex> guard(requestLock);
    userChosenText = text;
}

void MGrumboPlugin::TakeRequestSnapshot()
{
    ImpulseResponseRequest r;
    r.library = convolutionFile.GetBaseFolder();
    r.text = convolutionFile.GetText();
    r.customPath = convolutionFile.HasCustomPath();
    r.resampling = convolutionResampling.IsOn();
    std::lock_guard<std::mutex> guard(requestLock);
    // The recorded choice counts only while the text still equals it. If something else then sets
    // a different custom path, the comparison fails and the request is no longer the user's. The
    // test needs the lock because userChosenText is written under it.
    r.userChosen = r.customPath && !userChosenText.IsEmpty() && r.text == userChosenText;
    request = r;
}

MGrumboPlugin::ImpulseResponseRequest MGrumboPlugin::GetRequestSnapshot()
{
    // Returning by value copies the request while the guard still holds; a reference would be read
    // after the lock is gone.
    std::lock_guard<std::mutex> guard(requestLock);
    return request;
}

void MGrumboPlugin::OnSampleChange(MOnNotifyParams&)
{
    // The request is replaced before the flag is raised. In the other order a generation started
    // by the flag could still pick up the old request.
    TakeRequestSnapshot();
    convolution.regenerationRequest.store(1, std::memory_order_release);
}

void MGrumboPlugin::Store(MXmlStore& store)
{
    MAudioPlugin::Store(store);
    // The preprocessor keeps its values in a nested node of its own, apart from the plug-in's
    // parameters. This runs for saving and loading alike.
    MXmlStore nested(store, MStringT<60>("Preprocessor"));
    preprocessor.Store(nested, 0);
    if (store.IsSaving())
        return;
    // A loaded text raises no change event: the request is taken here. A
    // stored state is never the user's own choice of a file.
    {
        // The inner scope releases the lock before TakeRequestSnapshot takes it again; std::mutex
        // is not recursive, so holding it across that call would deadlock.
        std::lock_guard<std::mutex> guard(requestLock);
        userChosenText = MStringT<60>();
    }
    TakeRequestSnapshot();
    convolution.regenerationRequest.store(1, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// settings

void MGrumboPlugin::FillCompressorSettings(CompressorValues const& v, MDynamicsProcessor::Settings& s,
                                           MDynamicsProcessor::ItemSettings& item)
{
    // The control holds the root of the level, so it is squared: the default 0.1 gives 0.01. The
    // same value goes into the settings and into the curve's item, which have to agree.
    double const level = v.threshold * v.threshold;
    s.SampleRate = v.sampleRate;
    s.Attack = v.attack;
    s.Release = v.release;
    s.Threshold = level;
    s.AttackMode = MDynamicsProcessorFollower::MAttackReleaseProcessor::Mode::Fast;
    s.ReleaseMode = MDynamicsProcessorFollower::MAttackReleaseProcessor::Mode::Fast;
    s.ReleaseTimeMode = MDynamicsProcessorFollower::MReleaseTimeProcessor::Mode::Manual;
    s.Mix = v.dryWet;
    s.OutputGain = std::exp(DecibelToFactor * v.gainOutDb);
    s.ShapeMode = MDynamicsProcessor::MShapeProcessor::Mode::Logarithmic;
    item.threshold = level;
    // The top of the ratio's range stands for an infinite ratio. The tolerance absorbs rounding of
    // the stored value; 19.9 is still used as it is.
    item.ratio = std::fabs(v.ratio - 20.0) < 1e-10 ? InfiniteRatio : v.ratio;
    item.knee = 0.0;
    item.range = 96.0;
    item.above = true;
}

MGrumboPlugin::CompressorValues MGrumboPlugin::GetCompressorValues() const
{
    // The sample rate is part of the values, so a change of rate alone makes them differ from
    // requestedValues and leads to a new record.
    CompressorValues v;
    v.sampleRate = sampleRate;
    v.attack = compAttack.GetProcessingValue();
    v.release = compRelease.GetProcessingValue();
    v.threshold = compThreshold.GetProcessingValue();
    v.ratio = compRatio.GetProcessingValue();
    v.dryWet = compDryWet.GetProcessingValue();
    v.gainOutDb = compGainOut.GetProcessingValue();
    return v;
}

// Builds a complete record from the values and publishes it. With adopt set, as in set-up, it is
// taken over at once; otherwise the processing side takes it at its next block.
void MGrumboPlugin::BuildCompressorRecord(CompressorValues const& values, bool adopt)
{
    // Filling the settings, compiling the curve and preparing the record all happen before the
    // lock, which is then held only for the hand-over.
    auto record = std::make_unique<MDynamicsProcessor::Prepared>();
    MDynamicsProcessor::ItemSettings item;
    FillCompressorSettings(values, record->settings, item);
    MDynamicsProcessor::CreateShape(&item, 1, nullptr, record->settings.Shape, 20.0, 0);
    record->Prepare();
    // Lets one builder publish at a time. When adopting, the lock stays held, so no other builder
    // can slip a record in between the two steps.
    std::lock_guard<std::mutex> guard(recordLock);
    compressor.Publish(std::move(record));
    if (adopt)
        AdoptCompressorRecord();
}

void MGrumboPlugin::OnCompressorRebuild(MOnNotifyParams&)
{
    // Without a valid rate there is nothing to build from; SetupBasicPlugin makes the record
    // itself once the rate is known.
    if (sampleRate < 1.0)
        return;
    try
    {
        BuildCompressorRecord(GetCompressorValues(), false);
    }
    MCATCHALL("MGrumboPlugin::OnCompressorRebuild")
}

void MGrumboPlugin::AdoptCompressorRecord()
{
    // With nothing new published the call ends here, which is why it can stand at the start of
    // every block.
    if (!compressor.TakePublished())
        return;
    ++recordsTaken;
    for (MDynamicsProcessorAdvanced::State* state : builtInVoice.compressorStates)
        compressor.InitializeState(*state);
    // The built-in voice has just been matched, so it takes the new number. Any other voice still
    // carries the old one: if the generation goes from 4 to 5, a voice marked 4 runs CatchUp in
    // its next ProcessGrumbo.
    ++settingsGeneration;
    builtInVoice.settingsGeneration = settingsGeneration;
}

// Matches a voice's follower and compressor states to the current settings and then marks it as up
// to date. The mark comes last, after all the states have been treated.
void MGrumboPlugin::CatchUp(MVoice& voice)
{
    processedFollower.InitializeState(voice.processedFollowerState);
    inputFollower.InitializeState(voice.inputFollowerState);
    for (MDynamicsProcessorAdvanced::State* state : voice.compressorStates)
        compressor.InitializeState(*state);
    voice.settingsGeneration = settingsGeneration;
}

void MGrumboPlugin::AnyChangeNotify()
{
    using Follower = MDynamicsProcessorFollower;
    // The two followers get the same settings except for their times. With Attack and Sustain at 0
    // they also share these, so a gain other than one then comes from a difference in level and
    // not from a different response.
    for (Follower::Settings* s : {&processedFollowerSettings, &inputFollowerSettings})
    {
        s->SampleRate = sampleRate;
        s->TrueRMS = true;
        s->TrueHold = true;
        s->RMSLength = 0.0;
        s->PeakHold = 0.0;
        s->ReleaseTimeMode = Follower::MReleaseTimeProcessor::Mode::Opto;
        s->AttackMode = Follower::MAttackReleaseProcessor::Mode::Fast;
        s->ReleaseMode = Follower::MAttackReleaseProcessor::Mode::Fast;
    }
    double const t = speed.GetProcessingValue();
    processedFollowerSettings.Attack = t;
    processedFollowerSettings.Release = t;
    // Attack +1 rises ten times faster, Sustain +1 falls twenty times slower.
    inputFollowerSettings.Attack = t * std::exp(-2.302585092994046 * attack.GetProcessingValue());
    // Traced with Speed at 0.04: Attack +1 multiplies by 0.1 and gives 0.004, Attack -1 gives 0.4.
    // Sustain +1 multiplies by 20 and gives 0.8, Sustain -1 gives 0.002.
    inputFollowerSettings.Release = t * std::pow(2.0, 4.321928094887363 * sustain.GetProcessingValue());
    processedFollower.Initialize(processedFollowerSettings);
    inputFollower.Initialize(inputFollowerSettings);

    CompressorValues const values = GetCompressorValues();
    // A curve is asked for only when one of its own values has changed, so moving Speed or Sustain
    // does not compile one. The flag forces the first request, when requestedValues holds nothing
    // to compare with.
    if ((!compressorRequested || !(values == requestedValues)) && values.sampleRate >= 1.0)
    {
        // Remembered at the time of the request, not when the record arrives, so that further
        // updates with the same values do not ask for it again.
        requestedValues = values;
        compressorRequested = true;
        // The record compiles a curve: never on the audio thread, except
        // offline, where the block may wait for it.
        if (!MRealTimeScope::IsActive() || IsOffline())
            BuildCompressorRecord(values, false);
        else
            compressorRequest.QueueOnce();
    }

    // The followers were given new settings above, so the built-in voice's states are matched here
    // and marked; other voices notice the raised number by themselves.
    processedFollower.InitializeState(builtInVoice.processedFollowerState);
    inputFollower.InitializeState(builtInVoice.inputFollowerState);
    for (MDynamicsProcessorAdvanced::State* state : builtInVoice.compressorStates)
        compressor.InitializeState(*state);
    ++settingsGeneration;
    builtInVoice.settingsGeneration = settingsGeneration;
}

// ---------------------------------------------------------------------------
// set-up and voices

void MGrumboPlugin::SetupBasicPlugin()
{
    // The order matters: voices sized for the old set-up go first, the request is taken before the
    // convolution starts, and capacity and scratch are ready before the built-in voice reserves
    // its room from them.
    DestroyVoices();
    amp.Initialize(sampleRate);
    int const channels = std::max(dspChannels, 1);
    TakeRequestSnapshot();
    convolution.Initialize(channels, sampleRate);

    MSynchronizer* const lock = &GetProcessingLock();
    compressor.synchronizer = lock;
    processedFollower.synchronizer = lock;
    inputFollower.synchronizer = lock;
    compressor.Reset(sampleRate);
    preprocessor.Reset(sampleRate);

    for (auto* states : {&lowPassStates, &highPassStates})
    {
        states->Clear(false, true);
        for (int c = 0; c < channels; ++c)
            states->Add(MFilterState());
    }

    // Scratch: reference, levels, pre-filtered channel and one dry copy per
    // channel, each on a 32-byte boundary.
    capacity = std::max(1, static_cast<int>(maxBlockSize)) * std::max(1, static_cast<int>(oversamplingFactor));
    // Rounds the row length up to a multiple of 8 floats, which is 32 bytes, so that every row is
    // aligned once the first is: 1001 becomes 1008, 2048 stays.
    stride = (capacity + 7) & ~7;
    // Three common rows and one per channel, plus 8 floats of slack for moving the start to the
    // boundary.
    scratch.SetCountZeroIfChanged((3 + channels) * stride + 8);
    float* base = scratch.GetData();
    std::uintptr_t const misalign = reinterpret_cast<std::uintptr_t>(base) & 31u;
    // If the address lies 16 bytes past a boundary, the start moves by (32 - 16) / 4 = 4 floats.
    // The shift is at most 7 floats and fits into the slack.
    if (misalign != 0)
        base += (32u - misalign) / sizeof(float);
    scratchStart = base;
    // Kept so that the block can limit its channels to the rows that were really reserved.
    scratchChannels = channels;
    // The pointer lists get their length here, so that ProcessPiece only has to fill in entries
    // and does not grow a list on the audio thread.
    for (auto* pointers : {&inPointers, &outPointers, &sidePointers, &dryPointers, &gainPointers})
    {
        pointers->Clear(false, true);
        for (int c = 0; c < channels; ++c)
            pointers->Add(nullptr);
    }

    builtInVoice.Setup(*this);
    // The compressor is ready for the rate at once, also while it is off,
    // so that switching it on never runs it without a curve.
    compressorRequested = false;
    if (sampleRate >= 1.0)
    {
        CompressorValues const values = GetCompressorValues();
        BuildCompressorRecord(values, true);
        // Set after the build so that AnyChangeNotify below finds equal values and does not build
        // the same record a second time.
        requestedValues = values;
        compressorRequested = true;
    }
    AnyChangeNotify();
}

bool MGrumboPlugin::IsFinishedReady()
{
    // With the compressor off its states do not advance, so they are not asked and cannot hold up
    // the end.
    if (!compGroup.IsOn())
        return true;
    int const channels = std::min(static_cast<int>(dspChannels), builtInVoice.compressorStatePointers.GetCount());
    return compressor.IsFinished(channels, builtInVoice.compressorStatePointers.GetData());
}

int MGrumboPlugin::AllocateVoice(MVoiceData* memory)
{
    // Without memory the call only reports the size a voice needs; with memory it constructs the
    // voice in the place the caller provides.
    if (memory != nullptr)
        new (static_cast<void*>(memory)) MVoice();
    return static_cast<int>(sizeof(MVoice));
}

bool MGrumboPlugin::CreateVoice(MVoiceInfo const&, MVoiceData* data)
{
    auto* voice = dynamic_cast<MVoice*>(data);
    // Data of another type is accepted without set-up; ProcessVoice recognises it by the same cast
    // and passes the input on.
    if (voice == nullptr)
        return true;
    voice->Setup(*this);
    // Done at once after the set-up, so the voice starts with states that match the current
    // settings.
    CatchUp(*voice);
    return true;
}

void MGrumboPlugin::ProcessVoicesBefore(int)
{
    // Settings and record are brought up to date before the voices run. Both steps may raise the
    // generation, and each voice then compares itself with the final number.
    if (TakeUpdateNeeded())
        AnyChangeNotify();
    AdoptCompressorRecord();
    PrepareVoicedValues();
}

int MGrumboPlugin::ProcessVoice(MVoiceInfo const& info, MVoiceData* data, float** in, float** out, int count, char)
{
    auto* voice = dynamic_cast<MVoice*>(data);
    if (voice == nullptr || in == nullptr)
    {
        // A voice the module did not make passes its input on.
        for (int c = 0; c < dspChannels; ++c)
        {
            if (in == nullptr)
                vDSP_vclr(out[c], 1, static_cast<vDSP_Length>(std::max(count, 0)));
            else if (in[c] != out[c])
                ippsMove_32f(in[c], out[c], count);
        }
        return 0;
    }
    // Drive writes into out, and the stages then work there in place. The input is read again
    // further on, by Measure input and by the final Dry/wet.
    ProcessVoiceGain(info, gainIn, in, out, count, 1.0f, 0x7fffffff);
    ProcessGrumbo(*voice, in, out, count);
    ProcessVoiceGain(info, gainOut, out, out, count, 1.0f, 0x7fffffff);
    ProcessVoiceDryWet(info, dryWet, in, out, count, 0);
    return 0;
}

// ---------------------------------------------------------------------------
// the block

void MGrumboPlugin::ProcessBasicPlugin(float** in, float** out, int count)
{
    if (count <= 0)
        return;
    // Taken before the test for missing input, so that a published record is adopted during
    // silence too.
    AdoptCompressorRecord();
    if (in == nullptr)
    {
        ZeroDestination(out, count);
        return;
    }
    ProcessGain(gainIn, in, out, count, 1.0, 0);
    ProcessGrumbo(builtInVoice, in, out, count);
    ProcessGain(gainOut, out, count, 1.0);
    ProcessDryWet(dryWet, in, out, count, 0);
}

// The limits are reciprocal factors, as far below one as above it in dB. A range of 0 makes both
// 1, which pins the gain to unity whatever the levels are.
void MGrumboPlugin::RangeBounds::Of(double rangeDb, float& floor, float& ceiling)
{
    auto const& bounds = kept.Of(rangeDb,
                                 [](double range)
                                 {
                                     return std::array<float, 2>{static_cast<float>(std::exp(-DecibelToFactor * range)),
                                                                 static_cast<float>(std::exp(DecibelToFactor * range))};
                                 });
    floor = bounds[0];
    ceiling = bounds[1];
}

// The form for callers without limits of their own. ProcessPiece goes directly to
// ComputeGainsWithin with the limits from its rangeBounds member.
void MGrumboPlugin::ComputeGains(int modeIndex, double rangeDb, double amount, float const* reference, float* levels,
                                 int count)
{
    if (count <= 0)
        return;
    RangeBounds bounds;
    float floor = 0.0f;
    float ceiling = 0.0f;
    bounds.Of(rangeDb, floor, ceiling);
    ComputeGainsWithin(modeIndex, floor, ceiling, amount, reference, levels, count);
}

// On entry levels holds the processed signal's level, on return the gain. Both arrays are divisors
// in one mode or another, so they must be above zero; ProcessPiece raises them to LevelFloor
// first.
void MGrumboPlugin::ComputeGainsWithin(int modeIndex, float floor, float ceiling, double amount, float const* reference,
                                       float* levels, int count)
{
    if (count <= 0)
        return;
    vDSP_Length const n = static_cast<vDSP_Length>(count);
    switch (modeIndex)
    {
    // Only the reference counts here, and the level found in levels is overwritten. With a floor
    // of 0.01, a reference of 0.005 gives 2 and is held at 1, 0.02 gives 0.5, and 2 gives 0.005,
    // which is raised to 0.01.
    case MGrumboMode::Ducking:
        // The gain falls as the reference rises above -Range dB, never
        // below the floor.
        for (int i = 0; i < count; ++i)
            levels[i] = std::max(std::min(floor / reference[i], 1.0f), floor);
        break;
    case MGrumboMode::MatchingNoBoost:
        // vDSP_vdiv takes the divisor first, so this is reference / level. A reference of 0.2
        // against a level of 0.1 gives 2, which the loop below lowers to 1; 0.1 against 0.2 gives
        // 0.5 and stays.
        vDSP_vdiv(levels, 1, reference, 1, levels, 1, n);
        for (int i = 0; i < count; ++i)
            levels[i] = std::min(levels[i], 1.0f);
        break;
    default:
        vDSP_vdiv(levels, 1, reference, 1, levels, 1, n);
        break;
    }
    // Bounded, then blended with unity by the amount, in one pass: the
    // array limit's comparisons (a NaN takes the ceiling), its product and
    // its sum.
    auto const d = static_cast<float>(amount);
    // The blend keeps unity at amount 0 and the full correction at amount 1. A bounded gain of 0.5
    // with an amount of 0.5 becomes 0.25 + 0.5 = 0.75.
    float const rest = 1.0f - d;
    for (int i = 0; i < count; ++i)
    {
        float const x = levels[i];
        float const below = x < ceiling ? x : ceiling;
        float const bounded = below > floor ? below : floor;
        float const scaled = bounded * d;
        levels[i] = scaled + rest;
    }
}

// Gives the same measure as ArrayMeanSquare but handles up to two present channels in a single
// loop. Samples of 0.6 and 0.8 give (0.64 + 0.36) * 0.5 = 0.5.
void MGrumboPlugin::MeanSquare(float const* const* channels, int channelCount, int count, float* level)
{
    if (count <= 0)
        return;
    float const* present[2] = {};
    int found = 0;
    for (int c = 0; c < channelCount; ++c)
        if (channels[c] != nullptr)
        {
            // Reached at the third present channel. Nothing has been written to level yet, so the
            // other method can simply start from the beginning.
            if (found == 2)
            {
                // More than two channels: the array steps themselves.
                ArrayMeanSquare(channelCount, count, level, [channels](int k) { return channels[k]; });
                return;
            }
            present[found++] = channels[c];
        }
    // The divisor is the number of all channels, missing ones included. The lower limit avoids a
    // division by zero when there are none, in which case the result is filled with silence.
    auto const mean = static_cast<float>(1.0 / std::max(channelCount, 1));
    float const* const a = present[0];
    float const* const b = present[1];
    if (found == 0)
        std::fill(level, level + count, 0.0f);
    else if (found == 1 && channelCount < 2)
        for (int i = 0; i < count; ++i)
            level[i] = a[i] * a[i];
    else if (found == 1)
        for (int i = 0; i < count; ++i)
        {
            float const square = a[i] * a[i];
            level[i] = square * mean;
        }
    else
        for (int i = 0; i < count; ++i)
        {
            float const first = a[i] * a[i];
            float const second = b[i] * b[i];
            float const sum = second + first;
            level[i] = sum * mean;
        }
}

void MGrumboPlugin::MeasureDetector(float* const* channels, int count,
                                    MList<MDynamicsProcessorPreprocessor::State, 2>& states, float* level)
{
    // The third scratch row. The first two hold the reference and the levels, one of which is the
    // target of this very call.
    float* const filtered = scratchStart + 2 * static_cast<std::ptrdiff_t>(stride);
    int const channelCount = std::min(scratchChannels, states.GetCount());
    // A preprocessor that would only copy is read through.
    bool const passThrough = preprocessor.PassesThrough(1);
    if (passThrough)
    {
        MeanSquare(channels, channelCount, count, level);
        return;
    }
    // All channels are filtered into the same row, so MeanSquare cannot be used: it gathers the
    // pointers first and would find the last channel's samples behind each of them.
    ArrayMeanSquare(channelCount, count, level,
                    [&](int c) -> float const*
                    {
                        // A channel without signal (a missing side chain)
                        // adds silence.
                        if (channels[c] == nullptr)
                            return nullptr;
                        preprocessor.ProcessSamples(*states[c], channels[c], filtered, count, 1);
                        return filtered;
                    });
}

// Prepares everything that stays constant over the block, then processes it piece by piece. On
// entry out already holds the input after Drive.
void MGrumboPlugin::ProcessGrumbo(MVoice& voice, float** in, float** out, int count)
{
    // The smallest of all the lists' lengths, so that no stage indexes past its states or the
    // scratch rows if the counts ever differ.
    int const channels =
        std::min({static_cast<int>(dspChannels), scratchChannels, voice.ampStates.GetCount(),
                  voice.compressorStatePointers.GetCount(), voice.processedPreprocessorStates.GetCount(),
                  voice.inputPreprocessorStates.GetCount()});
    if (count <= 0 || channels <= 0 || capacity <= 0 || in == nullptr || out == nullptr)
        return;
    // Covers voices that were not matched when the settings or the compressor's record last
    // changed.
    if (voice.settingsGeneration != settingsGeneration)
        CatchUp(voice);

    preprocessor.psychoAcousticPrefiltering = psychoAcousticPrefiltering.IsOn();
    bool const sideChainOn = sideChain.IsOn();
    inputBusesInUse = sideChainOn ? 2 : 1;
    // The side chain's channels follow the main ones at the channel stride;
    // a module without that bus measures silence.
    float** side = nullptr;
    // With two channel slots per bus, in[0] and in[1] are the main input and in[2] and in[3] the
    // side chain.
    if (sideChainOn && inputBusCount >= 2)
        side = in + channelSlots;

    if (ampGroup.IsOn())
    {
        int const type = std::clamp(ampType.GetIndex(), 0, 2);
        amp.SetParameters(static_cast<MAudioAmp::Type::Enum>(type), ampDrive.GetProcessingValue(),
                          ampCharacter.GetProcessingValue(), 0);
    }
    double const hp = highPass.GetProcessingValue();
    double const lp = lowPass.GetProcessingValue();
    // A filter runs only when its control has left the end of its range and the corner lies below
    // half the sample rate. At 32000 Hz the limit is 15968 Hz, so a low-pass at 16000 Hz is off,
    // while at 48000 Hz the limit of 23952 Hz leaves the whole range usable.
    highPassOn = hp >= 21.0 && hp <= 0.499 * sampleRate;
    lowPassOn = lp <= 19999.0 && lp <= 0.499 * sampleRate;
    if (highPassOn)
        highPassFilter.Initialize(MFilterType::HighPass, 0.0, hp, sampleRate, FilterQ);
    if (lowPassOn)
        lowPassFilter.Initialize(MFilterType::LowPass, 0.0, lp, sampleRate, FilterQ);

    // A scratch row holds capacity samples, so a longer block is divided: 5000 samples with a
    // capacity of 2048 run as 2048, 2048 and 904. The states carry on from piece to piece.
    for (int done = 0; done < count; done += capacity)
        ProcessPiece(voice, in, out, side, done, std::min(capacity, count - done), channels);
}

void MGrumboPlugin::ProcessPiece(MVoice& voice, float** in, float** out, float** side, int offset, int count,
                                 int channels)
{
    float* const reference = scratchStart;
    float* const levels = scratchStart + stride;
    float** const input = inPointers.GetData();
    float** const output = outPointers.GetData();
    float** const sideInput = sidePointers.GetData();
    float** const dry = dryPointers.GetData();
    bool const sideChainOn = sideChain.IsOn();
    for (int c = 0; c < channels; ++c)
    {
        input[c] = in[c] + offset;
        output[c] = out[c] + offset;
        // With the side chain off the reference is the output buffer, which at this point still
        // holds the signal after Drive. A missing side channel becomes null and is measured as
        // silence.
        if (!sideChainOn)
            sideInput[c] = output[c];
        else
            sideInput[c] = side != nullptr && side[c] != nullptr ? side[c] + offset : nullptr;
        // The rows after the three common ones hold the dry copies, one for each channel.
        dry[c] = scratchStart + static_cast<std::ptrdiff_t>(3 + c) * stride;
    }

    // The reference: the side chain, or the input after Drive. Its detector
    // is taken before the stages change the output; its follower runs with
    // the processed signal's below.
    MeasureDetector(sideInput, count, voice.inputPreprocessorStates, reference);

    if (ampGroup.IsOn())
        for (int c = 0; c < channels; ++c)
            amp.ProcessSamples(voice.ampStates[c], output[c], output[c], count);

    if (convolutionGroup.IsOn())
    {
        // Without any response the stage passes the signal on dry.
        bool const passDry = !convolution.HasResponse() && !convolution.IsFading();
        // The copy serves twice: the convolution reads it while writing to the output, and its
        // Dry/wet mixes it back in afterwards.
        for (int c = 0; c < channels; ++c)
            ippsCopy_32f(output[c], dry[c], count);
        convolution.ProcessSamples(dry, output, count);
        // The fade is asked about again because processing may have just begun one towards a new
        // response, after passDry was determined. If there is still none, widening and filters are
        // skipped, since they belong to the convolution's sound and would colour the dry signal.
        if (!passDry || convolution.IsFading())
        {
            ProcessWidening(convolutionWidth, output, count, 0);
            for (int c = 0; c < channels; ++c)
            {
                if (highPassOn)
                    MFilterProcessSamplesFloatPtr(highPassFilter, highPassStates[c], output[c], output[c], count);
                if (lowPassOn)
                    MFilterProcessSamplesFloatPtr(lowPassFilter, lowPassStates[c], output[c], output[c], count);
            }
            ProcessDryWet(convolutionDryWet, dry, output, count, 1);
        }
    }

    // With Measure input on, the compressor detects on the buffers as they were before Drive, but
    // still applies its gain to the output.
    if (compGroup.IsOn())
        compressor.ProcessChannels(output, output, compMeasureInput.IsOn() ? input : output, count, channels,
                                   voice.compressorStatePointers.GetData());

    // Measured after the compressor, so its make-up gain is part of the level that gets compared
    // with the reference.
    MeasureDetector(output, count, voice.processedPreprocessorStates, levels);
    // The two followers are independent: one pass runs both.
    MDynamicsProcessorFollower::ProcessFollowers(inputFollower, voice.inputFollowerState, reference, processedFollower,
                                                 voice.processedFollowerState, levels, count);
    // Both levels are limited because the gain is a quotient of them. In silence both sit at
    // LevelFloor, and the quotient in the matching modes is 1 instead of 0 / 0.
    ippsThreshold_LT_32f_I(reference, count, LevelFloor);
    ippsThreshold_LT_32f_I(levels, count, LevelFloor);
    float floor = 0.0f;
    float ceiling = 0.0f;
    rangeBounds.Of(range.GetProcessingValue(), floor, ceiling);
    ComputeGainsWithin(std::clamp(mode.GetIndex(), 0, MGrumboMode::Count - 1), floor, ceiling,
                       dynamics.GetProcessingValue(), reference, levels, count);
    // All channels are multiplied by the same gains, so the balance between them is not changed by
    // the correction.
    for (int c = 0; c < channels; ++c)
        MArray_MultiplyArraysMul_FloatPtr(output[c], output[c], levels, count, 1.0f);
    if (reportsGainReduction)
    {
        // The report takes one gain array per channel; as the channels share their gain, every
        // entry points to the same row.
        float** const gains = gainPointers.GetData();
        for (int c = 0; c < channels; ++c)
            gains[c] = levels;
        ProcessGainReport(*this, gains, count, channels);
    }
}
