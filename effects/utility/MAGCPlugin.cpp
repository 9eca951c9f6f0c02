/*
 * Matches the main input's level to the side chain's by a gain worked out per sample. A block
 * first gets "Gain In" written into out, is then cut into pieces of at most capacity samples, and
 * ApplyGain measures both buses through Measure, turns the two levels into one gain curve and
 * multiplies the channels by it. "Gain Out" and the side-chain listening come last.
 * SetupBasicPlugin has to run before the first measured block, because the pieces, the filter
 * states and the pointers into the shared work buffer are sized there. The level windows carry
 * their history from piece to piece and from block to block.
 */
#include "utility/MAGCPlugin.h"

#include <algorithm>
#include <cmath>

#include "MAccelerate.h"
#include "MIpp.h"
#include "dynamics/MAutoGainControl.h"
#include "dynamics/MModuleParameter.h"
#include "dynamics/MPluginBasic.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MFilterRunners.h"
#include "runtime/MGlobals.h"

namespace
{

char const* const GainInHelp = "<name>Input gain</name> defines the input gain, power modification applied to the "
                               "input signal, but not the side-chain.";
char const* const GainOutHelp = "<name>Output gain</name> defines the power modification applied to the output signal.";
char const* const RangeHelp = "<name>Range</name> controls the maximum gain the plugin can perform.";
char const* const SpeedHelp = "<name>Speed</name> defines the time response of the plugin.";
char const* const SetHelp =
    "<name>Set output gain</name> when enabled takes the current level compensation and sets it as output gain. It "
    "also stops processing, so while Set is enabled, the level is kept stable.";
char const* const ListenHelp =
    "<name>Side-chain listen</name> replaces the output with the side-chain signal. It is useful to monitor if the "
    "signal driving the processor is the correct one.";

// The parameter numbers of the two switches.
constexpr int SetNumber = 141500;
constexpr int ListenNumber = 150000;

// The side chain's channels (they follow the main bus at the channel
// stride), or null when the module has no second bus.
float** AGCSideChain(MAudioPlugin const& plugin, float** in)
{
    if (plugin.inputBusCount < 2 || in == nullptr)
        return nullptr;
    float** const side = in + plugin.channelSlots;
    // A null first channel counts as no side chain, and the callers then take silence in its
    // place.
    return side[0] == nullptr ? nullptr : side;
}

} // namespace

MAGCPlugin::MAGCPlugin(MPluginCreateParams& params) : MAudioPlugin(params)
{
    InitializePluginID("MAGC", "Dynamics");
    inputBusCount = 2;
    inputBusesInUse = 2;
    multiParameterCount = 0;
    reportsGainReduction = true;
    // Feature bits that only hosting code reads; the module keeps them clear.
    featureFlags &= ~((1u << 13) | (1u << 21));
    // One sample is a placeholder: the sample rate that turns Speed into a length is applied in
    // SetupBasicPlugin.
    mainLevel.SetWindowSize(1.0);
    sideLevel.SetWindowSize(1.0);
}

MAGCPlugin::~MAGCPlugin() = default;

MAGCPluginBasic::~MAGCPluginBasic() = default;

MAudioPlugin& MAGCPluginBasicInterface(MPluginCreateParams& params)
{
    return MCreatePluginBasic<MAGCPluginBasic>(params);
}

int MAGCPlugin::GetTailSamples()
{
    // The output is the present input times a gain. The pre-filter feeds the measurement alone, so
    // its ringing is not heard.
    return 0;
}

void MAGCPlugin::InitializePluginFeatures()
{
    MAudioPlugin::InitializePluginFeatures();
    MDeclareModuleParameter(gainIn, *this, "Gain In", "GainIn", GainInHelp, -24.0, 24.0, 0.0);
    gainIn.InsertSectionName("Input");
    MDeclareModuleParameter(gainOut, *this, "Gain Out", "GainOut", GainOutHelp, -24.0, 24.0, 0.0);
    gainOut.InsertSectionName("Output");
    MDeclareModuleParameter(range, *this, "Range", "", RangeHelp, 0.0, 60.0, 40.0);
    // The upper end is the same constant that SetupBasicPlugin reserves the windows for; raising
    // one without the other would break the promise that a Speed change allocates nothing.
    MDeclareModuleParameter(speed, *this, "Speed", "", SpeedHelp, 0.001, LongestSpeed, 0.3);
    // The averaging time resizes the windows.
    speed.SetFlag(MParameter::FlagMarksUpdate, true);
    prefiltering.SetB(this, "Psycho-acoustic prefiltering", "PsychoAcousticPrefiltering",
                      MGlobalsInstance.LoadDocumentation(MStringT<60>("D_PsychoAcousticPrefiltering")), 0,
                      MParameterButtonType::Switch, 0);
    setOutputGain.SetB(this, "Set output gain", "Set", SetHelp, 0, MParameterButtonType::Switch, 0);
    setOutputGain.SetHostNumber(SetNumber);
    sideChainListen.SetB(this, "Side-chain listen", "SideChainListen", ListenHelp, 0, MParameterButtonType::Switch, 0);
    sideChainListen.SetHostNumber(ListenNumber);
    // The block asks these switches for their state itself, so a change needs no notification.
    for (MParameter* p : {static_cast<MParameter*>(&prefiltering), static_cast<MParameter*>(&setOutputGain),
                          static_cast<MParameter*>(&sideChainListen)})
        p->SetFlag(MParameter::FlagMarksUpdate, false);
}

void MAGCPlugin::AnyChangeNotify()
{
    // Seconds times samples per second: 0.3 s at 48000 Hz gives 14400 samples. Both windows must
    // keep the same length, or the two levels would be compared over different times.
    double const window = speed.GetProcessingValue() * sampleRate;
    mainLevel.SetWindowSizeInterpolated(window, 0);
    sideLevel.SetWindowSizeInterpolated(window, 0);
}

void MAGCPlugin::SetupBasicPlugin()
{
    DestroyVoices();
    // Taking the switch as it stands keeps the first block from seeing a change. Otherwise a
    // module loaded with Set on would overwrite its stored Gain Out.
    lastSet = setOutputGain.IsOn() ? 1 : 0;
    firstGain = 1.0f;
    mainLevel.Reset();
    sideLevel.Reset();
    MAutoGainControl::InitializeWeighting(prefilter, sampleRate);
    int const channels = std::max(0, static_cast<int>(dspChannels));
    for (auto* states : {&mainStates, &sideStates})
    {
        // A filter remembers its past samples, so each channel of each bus gets a fresh state of
        // its own.
        states->Clear(false, true);
        for (int c = 0; c < channels; ++c)
            states->Add(MMultiFilter<2>::State());
    }
    double const window = speed.GetProcessingValue() * sampleRate;
    mainLevel.SetWindowSize(window);
    sideLevel.SetWindowSize(window);
    // Room for the longest Speed, so that a change on the audio thread
    // allocates nothing.
    mainLevel.ReserveWindow(LongestSpeed * sampleRate);
    sideLevel.ReserveWindow(LongestSpeed * sampleRate);

    // Both factors are held at 1 or more, so capacity is at least 1. A block of 512 at
    // oversampling 4 gives 2048, and work then holds 6144 floats.
    capacity = std::max(1, static_cast<int>(maxBlockSize)) * std::max(1, static_cast<int>(oversamplingFactor));
    work.SetCountZeroIfChanged(3 * capacity);
    channelPointers.Clear(false, true);
    reportPointers.Clear(false, true);
    for (int c = 0; c < channels; ++c)
    {
        channelPointers.Add(nullptr);
        // All channels share one gain curve, so the report pointers all lead to the second third
        // of work. They are set after work is sized, since resizing can move its memory.
        reportPointers.Add(work.GetData() + capacity);
    }
}

void MAGCPlugin::Measure(float** channels, int count, MStaticListC<MMultiFilter<2>::State, 2>& states, MRMS& window,
                         float* level)
{
    // The first third of work is reused channel after channel; its content is needed just until
    // the channel's power has been added to level.
    float* const filtered = work.GetData();
    int const c0 = std::min(static_cast<int>(dspChannels), channelPointers.GetCount());
    bool const filter = prefiltering.IsOn();
    for (int c = 0; c < c0; ++c)
    {
        float const* source = channels[c];
        if (filter && c < states.GetCount())
        {
            MFilterMultiProcessSamplesPtr(prefilter.sections, states[c].states, prefilter.count, source, filtered,
                                          count, 1);
            source = filtered;
        }
        // The first channel overwrites level and the later ones add to it, so no clearing is
        // needed beforehand.
        if (c == 0)
            vDSP_vsq(source, 1, level, 1, static_cast<vDSP_Length>(count));
        else
            vDSP_vma(source, 1, source, 1, level, 1, level, 1, static_cast<vDSP_Length>(count));
    }
    if (c0 < 1)
        vDSP_vclr(level, 1, static_cast<vDSP_Length>(count));
    if (c0 >= 2)
    {
        // Averaging keeps the level independent of the channel count: powers of 0.04 and 0.02 give
        // 0.03.
        float const mean = static_cast<float>(1.0 / c0);
        vDSP_vsmul(level, 1, &mean, level, 1, static_cast<vDSP_Length>(count));
    }
    // The floor comes after the running mean, so the divisor in ApplyGain is above zero. With both
    // buses silent the ratio is 1e-10 / 1e-10, a gain of 1.
    window.ProcessSamplesLinear(level, level, count);
    ippsThreshold_LT_32f_I(level, count, LevelFloor);
}

void MAGCPlugin::ApplyGain(float** side, float** out, int offset, int count, float low, float high)
{
    float* const gains = work.GetData() + capacity;
    float* const reference = work.GetData() + 2 * capacity;
    int const channels = std::min(static_cast<int>(dspChannels), channelPointers.GetCount());
    float** const pointers = channelPointers.GetData();
    for (int c = 0; c < channels; ++c)
        pointers[c] = out[c] + offset;
    // out already holds the input after Gain In, so that gain counts in the measured level. The
    // pointer table is free again afterwards and serves the side chain next.
    Measure(pointers, count, mainStates, mainLevel, gains);
    if (side != nullptr)
    {
        for (int c = 0; c < channels; ++c)
            pointers[c] = side[c] + offset;
        Measure(pointers, count, sideStates, sideLevel, reference);
    }
    else
    {
        // No side chain: a silent one.
        vDSP_vclr(reference, 1, static_cast<vDSP_Length>(count));
        // Silence still runs through the window, so an earlier side-chain level fades out over
        // Speed instead of staying frozen.
        sideLevel.ProcessSamplesLinear(reference, reference, count);
        ippsThreshold_LT_32f_I(reference, count, LevelFloor);
    }
    // g = sqrt(F / M) within the range.
    vDSP_vdiv(gains, 1, reference, 1, gains, 1, static_cast<vDSP_Length>(count));
    // vDSP_vdiv takes the divisor first, so gains now holds F / M. With F = 0.04 and M = 0.01 that
    // is 4, and the root gives an amplitude gain of 2.
    vvsqrtf(gains, gains, &count);
    MArray_Limit_FloatPtr(gains, gains, count, low, high);
    if (offset == 0)
        firstGain = gains[0];
    // One curve for all channels keeps their balance unchanged.
    for (int c = 0; c < channels; ++c)
        vDSP_vmul(out[c] + offset, 1, gains, 1, out[c] + offset, 1, static_cast<vDSP_Length>(count));
    if (reportsGainReduction)
        ProcessGainReport(*this, reportPointers.GetData(), count, channels);
}

void MAGCPlugin::ProcessBasicPlugin(float** in, float** out, int count)
{
    if (count <= 0)
        return;
    float** const side = AGCSideChain(*this, in);
    bool const set = setOutputGain.IsOn();
    bool const before = lastSet != 0;
    // While Set stays on nothing is measured. The block in which it is switched on still takes the
    // other path, so that firstGain is fresh when it is written to Gain Out below.
    if (before && set == before)
        CopySourceToDestination(in, out, count);
    else
    {
        lastSet = set ? 1 : 0;
        double const r = range.GetProcessingValue();
        ProcessGain(gainIn, in, out, count, 1.0, 0);
        if (capacity > 0 && channelPointers.GetCount() > 0)
        {
            // Range in dB becomes a pair of reciprocal factors: 20 dB gives 0.1 and 10.
            auto const low = static_cast<float>(std::pow(10.0, -r / 20.0));
            auto const high = static_cast<float>(std::pow(10.0, r / 20.0));
            for (int done = 0; done < count; done += capacity)
                ApplyGain(side, out, done, std::min(capacity, count - done), low, high);
        }
    }
    // Gain Out is applied before the switch is handled. When Set goes on, this block already
    // carries the measured correction, and the new Gain Out would add it a second time.
    ProcessGain(gainOut, out, count, 1.0);
    if (set != before)
    {
        // The correction of this block becomes the output gain (0 dB when
        // the switch goes off); the processing value follows at once.
        double const db = set ? 20.0 * std::log10(static_cast<double>(firstGain)) : 0.0;
        // Range reaches 60 dB but Gain Out ends at 24 dB either way, so the correction may have to
        // be cut. A firstGain of 2 becomes about 6.02 dB.
        gainOut.value.SetValue(std::clamp(db, gainOut.value.GetMinimum(), gainOut.value.GetMaximum()));
        gainOut.NotifyChanged(1, 1, 1);
    }
    // Listening replaces the finished output, so measuring, reporting and the Set switch carry on
    // as usual underneath.
    if (sideChainListen.IsOn())
        for (int c = 0; c < dspChannels; ++c)
        {
            if (side != nullptr)
                ippsCopy_32f(side[c], out[c], count);
            else
                vDSP_vclr(out[c], 1, static_cast<vDSP_Length>(count));
        }
}
