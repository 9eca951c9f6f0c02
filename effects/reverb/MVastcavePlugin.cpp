/*
 * Runs the reverb module around its generators: declares the global parameters, sizes lines and
 * buffers at set-up, passes parameter changes on and does the deferred work of the update call.
 * Set-up prepares the generators first, then equalizers and dynamics, and last the module's own
 * delay lines and scratch memory. Parameter changes go to the late generators and the dynamics at
 * once, while notifications and log refreshes wait for ProcessUpdate. Pending flags carry the
 * audition switches' news there, and a guard counter keeps the two switches from triggering each
 * other.
 */
#include "reverb/MVastcavePlugin.h"

#include <vector>

#include <algorithm>
#include <cmath>

#include "events/MRealTimeScope.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"
#include "text/MStringFormatter.h"

namespace
{

// The documentation text under key, empty when the product has none.
MStringT<4> Documentation(char const* key)
{
    return MStringT<4>(MGlobalsInstance.LoadDocumentation(MStringT<60>(key)));
}

// Help texts of the global parameters. Those given only by their opening in
// the parameter table keep that opening.
char const* const GlobalsHelp = "<name>Globals panel</name> contains basic audio processing features.";
char const* const GainHelp =
    "<name>Output gain</name> defines the gain performed on the reverberation signal. You can use it to match "
    "the input level, so that <reference>Dry/wet</reference> becomes easy to use and won't fool your ears by "
    "changing the output loudness.";
char const* const VolumeHelp =
    "<name>Volume</name> defines the gain performed on the reverberation signal. It's similar to "
    "<reference>Output gain</reference>, but has a different range";
// Appended to the loaded widening documentation, so it holds only what is particular to the
// reverberation signal.
char const* const WideningHelpTail =
    "<p>Please note that this algorithm is applied to the reverberation signal only. This is one of the ways to "
    "push the audio further away (lower values) or closer (higher values). The advantage is that the original "
    "signal's width is kept intact, yet the brain is often able to understand the distance clues.";
char const* const PanoramaHelp = "<name>Panorama</name> defines the panorama applied to the reverberation signal.";
char const* const RightDelayHelp = "<name>Right delay</name> lets you delay the right channel reverberation signal "
                                   "against the left channel or vice versa.";
char const* const MidHelp =
    "<name>Mid</name> button lets you audition the mid (mono) from the reverberation signal only";
char const* const SideHelp = "<name>Side</name> button lets you audition the side from the reverberation signal "
                             "only, that is the stereo part of the output.";
char const* const SwapHelp = "<name>Swap L/R</name> button swaps the left and right output channels in the "
                             "reverberation signal, so it lets you check for stereo field correctness.";
char const* const InvertHelp = "<name>Invert</name> switch inverts the phase of the final reverberation signal.";
char const* const ParallelHelp = "<name>Parallel</name> switch defines how the reverb processes individual ER and "
                                 "LR modules and creates the output signal from them.";
char const* const CompensationHelp =
    "<name>Gain compensation</name> switch activates the gain compensation, which reduces the level when "
    "multiple modules are used to maintain approximately constant level.";

// The colour of the stereo-image parameters.
constexpr std::uint32_t StereoColour = 0xFF7D7F00u; // R 0, G 127, B 125, A 255 in memory order

} // namespace

MVastcavePlugin::MVastcavePlugin(MPluginCreateParams& params) : MAudioPlugin(params), dynamics(params.module)
{
    InitializePluginID("MVastcave", "Reverb");
    inputBusCount = 2;
    inputBusesInUse = 2;
    multiParameterCount = 64;
    fullLFOLimit = 0x7FFFFFFF;
}

MVastcavePlugin::~MVastcavePlugin() = default;

// The object is created with new and no pointer to it is kept here, so its release falls to the
// side that receives the reference.
MAudioPlugin& MVastcavePluginInterface(MPluginCreateParams& params)
{
    return *new MVastcavePlugin(params);
}

void MVastcavePlugin::InitializePluginFeatures()
{
    MAudioPlugin::InitializePluginFeatures();
    MPluginShared::ModuleFeatures const& features = GetShared().moduleFeatures;
    lfoCount = features.VastcaveModulators;
    multiParameterRangesAutomatable = features.VastcaveAutomateMPRanges;

    globals.SetG(this, "Globals", "Globals", GlobalsHelp, 0);

    MVastcaveDeclare(dryWet, this, "Dry/Wet", "DryWet", Documentation("Reverb_DryWet"), 0.0, 1.0, 0.5);
    MVastcaveDeclare(predelay, this, "Predelay", "Predelay", Documentation("Reverb_Predelay"), 0.0, MaximumPredelay,
                     0.0);
    MVastcaveDeclare(earlyLate, this, "Early/late", "Reverbation", Documentation("Reverb_EarlyLate"), 0.0, 1.0, 0.5);
    MVastcaveDeclare(gain, this, "Gain", "Gain", GainHelp, -24.0, 24.0, 0.0);
    MVastcaveDeclare(volume, this, "Volume", "Volume", VolumeHelp, 0.0, 2.0, 1.0);
    MStringT<4> wideningHelp = Documentation("P_Widening");
    wideningHelp << WideningHelpTail;
    MVastcaveDeclare(widening, this, "Widening", "Widening", wideningHelp, -1.0, 2.0, 0.0);
    MVastcaveDeclare(panorama, this, "Panorama", "Panorama", PanoramaHelp, -1.0, 1.0, 0.0);
    MVastcaveDeclare(rightDelay, this, "Right delay", "RightDelay", RightDelayHelp, -MaximumRightDelay,
                     MaximumRightDelay, 0.0);
    // The origin is the position of zero within the range. Widening runs from -1 to 2, so zero
    // lies at (0 + 1) / 3, one third; panorama and right delay have symmetric ranges with zero in
    // the middle.
    widening.value.SetOriginPosition(1.0 / 3.0);
    panorama.value.SetOriginPosition(0.5);
    rightDelay.value.SetOriginPosition(0.5);
    widening.displayColor = StereoColour;
    panorama.displayColor = StereoColour;
    gain.SetAlternativeName("Output");

    mid.SetB(this, "Mid", "Mid", MidHelp, 0, MParameterButtonType::Push, 0);
    // The handlers make Mid and Side exclusive: each one switches the other button off through
    // OnAudition.
    mid.OnChangeProcessing.Add(this, &MVastcavePlugin::OnParameterChange_AuditionMid);
    side.SetB(this, "Side", "Side", SideHelp, 0, MParameterButtonType::Push, 0);
    side.OnChangeProcessing.Add(this, &MVastcavePlugin::OnParameterChange_AuditionSide);
    swapLR.SetB(this, "Swap L/R", "SwapLR", SwapHelp, 0, MParameterButtonType::Push, 0);
    invert.SetB(this, "Invert", "Invert", InvertHelp, 0, MParameterButtonType::Push, 0);
    parallel.SetB(this, "Parallel", "Topology", ParallelHelp, 0, MParameterButtonType::Switch, 0);
    gainCompensation.SetB(this, "Gain compensation", "GainCompensation", CompensationHelp, 1,
                          MParameterButtonType::Push, 0);

    // Only the two topology switches change what the change path builds.
    MParameter* const quiet[] = {&dryWet,   &predelay,   &earlyLate, &gain, &volume, &widening,
                                 &panorama, &rightDelay, &mid,       &side, &swapLR, &invert};
    for (MParameter* parameter : quiet)
        parameter->SetFlag(MParameter::FlagMarksUpdate, false);

    InitializeER();
    InitializeLR();
    InitializeDynamics();
    InitializeEQ(0);
    InitializeEQ(1);
}

void MVastcavePlugin::InitializeDynamics()
{
    dynamics.Declare(*this);
}

void MVastcavePlugin::InitializeEQ(int slot)
{
    eq[slot].Declare(*this, slot);
}

void MVastcavePlugin::SetupDynamics()
{
    // The block length is counted at the oversampled rate: 512 samples at factor 4 give 2048. Both
    // factors are raised to at least 1, so the length is never zero. SetupBasicPlugin uses the
    // same product for the equalizers and the scratch buffers, and the three have to agree.
    dynamics.Setup(*this, sampleRate, dspChannels, std::max(maxBlockSize, 1) * std::max(oversamplingFactor, 1));
}

void MVastcavePlugin::UpdateDynamics()
{
    dynamics.Update(*this);
}

void MVastcavePlugin::Setup_Locked()
{
    // Both slots are held before the base class set-up starts and released after it has returned,
    // so the hold covers everything that set-up does to them.
    for (EQData& slot : eq)
        slot.processor.HoldRebuilds();
    MAudioPlugin::Setup_Locked();
    for (EQData& slot : eq)
        slot.processor.ReleaseRebuilds();
}

void MVastcavePlugin::SetupBasicPlugin()
{
    DestroyVoices();
    // Negative channel counts and rates are treated as zero, which the sizes below rely on.
    int const channels = std::max(dspChannels, 0);
    double const rate = std::max(sampleRate, 0.0);
    // Five milliseconds in whole samples, cut down: 240 at 48 kHz, and 220 rather than 220.5 at
    // 44.1 kHz.
    maximumModulationDepth = static_cast<int>(rate * 0.005);

    MRandT<MRandBase, unsigned int> random;
    // The source is local and seeded afresh, so a repeated set-up with the same SetupSeed starts
    // from the same sequence instead of continuing the last one.
    random.SetSeed(SetupSeed);
    for (EarlyGenerator& generator : early)
        generator.Setup(*this, random);
    SetupLR(random);

    bool const midSide = GetShared().midSide;
    int const longestBlock = std::max(maxBlockSize, 1) * std::max(oversamplingFactor, 1);
    for (int slot = 0; slot < 2; ++slot)
    {
        EQData& data = eq[slot];
        data.refreshEditor = true;
        // The two slots work in opposite stereo modes, whichever one midSide selects for the
        // first. Slot 0 takes all channels and slot 1 at most two: with six channels they get 6
        // and 2.
        data.Setup(*this, slot == 0 ? channels : std::min(channels, 2), rate, longestBlock,
                   slot == 0 ? midSide : !midSide);
    }
    SetupDynamics();

    // The module's own lines get the storage of their longest delay now, so
    // that the block processing never allocates for them.
    while (predelayLines.GetCount() > channels)
        predelayLines.DeleteAllFrom(channels);
    // Lines are added or removed only to match the channel count; those that remain are reused and
    // emptied below.
    while (predelayLines.GetCount() < channels)
        predelayLines.Add(MDelayMod<float>());
    predelayCapacity = static_cast<int>(std::lround(MaximumPredelay * rate));
    // The reach follows the predelay in use now, whereas predelayCapacity holds the longest one
    // the parameter allows.
    int const reach = GeneratorBase::PredelaySamples(predelay.GetProcessingValue(), rate);
    for (int c = 0; c < channels; ++c)
        GeneratorBase::EmptyPredelayLine(predelayLines[c], reach);
    // Must come after the generators' set-up and after the module's list has its final size,
    // because the grower is given the addresses of the single lines.
    BindPredelayLines(channels);
    rightDelayCapacity = static_cast<int>(std::lround(MaximumRightDelay * rate));
    // Room for twice the longest delay (the line rotates its history in
    // place when the length changes), reserved but not written: the line
    // grows within it, its new samples zeroed, only as far as the delays in
    // use reach.
    rightDelayLine.Reserve(2 * std::max(rightDelayCapacity, 1) + 2);
    rightDelayLine.SetCount(1);
    // Clears the history, so that nothing from before the set-up is heard through the right delay.
    std::fill_n(rightDelayLine.GetSamples().GetData(), rightDelayLine.GetSamples().GetCount(), 0.0f);
    rightDelaySign = 0;

    SizeScratch(channels, std::max(maxBlockSize, 1) * std::max(oversamplingFactor, 1));
}

void MVastcavePlugin::BindPredelayLines(int channels)
{
    // Slots: the module's lines, then each early and each late generator's.
    std::vector<MDelayMod<float>*> lines;
    // A channel without a line still takes a slot, filled with null. Every list therefore occupies
    // exactly channels slots, which the arithmetic in PredelaySlot depends on.
    auto add = [&](MStaticListC<MDelayMod<float>, 2>& list)
    {
        for (int c = 0; c < channels; ++c)
            lines.push_back(c < list.GetCount() ? &list[c] : nullptr);
    };
    add(predelayLines);
    for (EarlyGenerator& generator : early)
        add(generator.predelayLines);
    for (LateGenerator& generator : late)
        add(generator.predelayLines);
    predelayGrower.Bind(lines.data(), static_cast<int>(lines.size()), IsOffline());
    // Remembered together with the binding, so that PredelaySlot computes with the channel count
    // the slots were laid out for.
    predelaySlotChannels = channels;
}

// Finds the first slot of a list by its address, not its contents; the line of channel c follows c
// places later. With two channels the module's list starts at 0, early[0] at 2 and early[1] at 4,
// and the late generators follow the last early one. A list that was never bound gives -1.
int MVastcavePlugin::PredelaySlot(MStaticListC<MDelayMod<float>, 2> const& lines) const noexcept
{
    int const c = predelaySlotChannels;
    if (&lines == &predelayLines)
        return 0;
    for (int g = 0; g < EarlyCount; ++g)
        if (&lines == &early[g].predelayLines)
            return c * (1 + g);
    for (int g = 0; g < LateCount; ++g)
        if (&lines == &late[g].predelayLines)
            return c * (1 + EarlyCount + g);
    return -1;
}

void MVastcavePlugin::SizeScratch(int channels, int samples)
{
    // Four channel sets and one mono buffer, each channel on a 32-byte
    // boundary (strides of whole 8-float groups).
    constexpr int Sets = 4;
    // Rounds up to a multiple of 8 floats, which is 32 bytes: 100 samples give (107 & ~7) = 104.
    // If the first channel is aligned, all later ones are too.
    int const stride = (samples + 7) & ~7;
    scratchCapacity = samples;
    scratchChannels = channels;
    // The extra 8 floats leave room for moving the start to the boundary. Two channels of 100
    // samples need 104 * 9 + 8 = 944 floats, the ninth stride being the mono buffer.
    scratch.SetCountZeroIfChanged(stride * (Sets * channels + 1) + 8);
    modulationScratch.SetCountZeroIfChanged(samples);
    scratchPointers.SetCountZeroIfChanged(Sets * std::max(channels, 1));
    piecePointers.SetCountZeroIfChanged(3 * std::max(channels, 1));
    float* base = scratch.GetData();
    std::uintptr_t const misalign = reinterpret_cast<std::uintptr_t>(base) & 31u;
    // An address 16 bytes past a boundary moves on by (32 - 16) / 4 = 4 floats. The shift is at
    // most 7 floats, so it stays within the reserve.
    if (misalign != 0)
        base += (32u - misalign) / sizeof(float);
    float** pointers = scratchPointers.GetData();
    for (int i = 0; i < Sets * channels; ++i)
        pointers[i] = base + static_cast<std::size_t>(i) * stride;
    // The four sets are consecutive sections of one pointer array; with two channels they start at
    // entries 0, 2, 4 and 6. They point into scratch, so they have to be set again whenever it is
    // resized.
    processedInput = pointers;
    generatorInput = pointers + channels;
    generatorOutput = pointers + 2 * channels;
    dryCopy = pointers + 3 * channels;
    monoWork = base + static_cast<std::size_t>(Sets * channels) * stride;
}

// A false from Change means the algorithm text was locked and nothing reached that engine; asking
// for an update brings the change round again. The remaining generators and the dynamics are
// served regardless.
void MVastcavePlugin::AnyChangeNotify()
{
    // The late generators only compare and post: their networks are built
    // off this thread and taken over at a block boundary.
    for (LateGenerator& generator : late)
        if (!generator.Change())
            SetUpdateNeeded();
    UpdateDynamics();
}

void MVastcavePlugin::ProcessUpdate()
{
    // An MException from any step ends this round without a report, and the steps after it are
    // left out; other exceptions are reported as fatal.
    try
    {
        MAudioPlugin::ProcessUpdate();
        // What the audition handlers could not do on the audio thread: tell
        // the host and the editor that the other switch went off.
        MParameterBool* const switches[2] = {&mid, &side};
        for (int i = 0; i < 2; ++i)
        {
            // The exchange reads and clears the flag in one step, so a request set at the same
            // moment is either taken now or left for the next call. It pairs with the release
            // store in OnAudition, which makes the switch's new value visible here.
            if (auditionNotifyPending[i].exchange(false, std::memory_order_acq_rel))
            {
                // While the counter is above zero OnAudition returns at once, so a handler run by
                // this notification cannot switch the other button.
                ++auditionGuard;
                try
                {
                    switches[i]->NotifyChanged(1, 1, 1);
                }
                catch (...)
                {
                    // The counter has to come down on this path as well, or the audition buttons
                    // would stop excluding each other.
                    --auditionGuard;
                    throw;
                }
                --auditionGuard;
            }
        }
        for (EQData& slot : eq)
            slot.ProcessUpdate();
        dynamics.ProcessUpdate();
        dynamics.meters.Update();
        // The loop visits all generators without stopping at the first hit, so that each status
        // flag is taken; one refresh of the log view then serves them all.
        for (LateGenerator& generator : late)
            if (generator.engine.TakeStatusChanged())
                lateStatusRefresh = true;
        if (lateStatusRefresh)
        {
            // Cleared before the call, so that a request raised during the refresh is kept for the
            // next round.
            lateStatusRefresh = false;
            UpdateLogViewLR();
        }
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MFATALEXCEPTION(MStringFormatter(MStringT<60>("SYSTEM EXCEPTION! {0}"))
                            .arg(MStringT<60>("MVastcavePlugin::ProcessUpdate"))
                            .GetString());
    }
}

void MVastcavePlugin::SetupGUI()
{
    MAudioPlugin::SetupGUI();
    UpdateEarlyGraphs();
    dynamics.meters.LoadUpdateGUI();
}

int MVastcavePlugin::GetSilenceDetectionSamples()
{
    // Everything that still sounds from inside the module's lines after the
    // input fell silent: the global predelay, the predelays of the running
    // generators, the dynamics look-ahead and the right delay.
    double seconds = predelay.GetProcessingValue();
    for (EarlyGenerator& generator : early)
        if (MVastcaveIsOn(generator.group))
            seconds += generator.predelay.GetProcessingValue();
    // Late generators are counted by active, not by their switch, since one that is on may have no
    // network running yet.
    for (LateGenerator& generator : late)
        if (generator.active != 0)
            seconds += generator.predelay.GetProcessingValue();
    if (dynamics.enabled)
        seconds += dynamics.lookAhead.GetProcessingValue();
    // The sign only tells which channel is delayed; the tail is equally long either way.
    seconds += std::fabs(rightDelay.GetProcessingValue());
    // Sums of decimal times land a hair above whole samples (0.65 s at
    // 48 kHz is 31200.000000000004): such a hair is no further sample.
    double const samples = std::ceil(seconds * sampleRate - 1e-7);
    // Written as a negated comparison so that a NaN also ends here and gives 0.
    if (!(samples > 0.0))
        return 0;
    // Larger counts are held at the greatest int, because converting them directly would be
    // undefined.
    return samples < 2147483647.0 ? static_cast<int>(samples) : 2147483647;
}

void MVastcavePlugin::OnParameterChange_AuditionMid(MOnNotifyParams&)
{
    // The index is the place of the button being switched off in ProcessUpdate's array: 1 for Side
    // here, 0 for Mid in the handler below.
    OnAudition(side, 1);
}

void MVastcavePlugin::OnParameterChange_AuditionSide(MOnNotifyParams&)
{
    OnAudition(mid, 0);
}

void MVastcavePlugin::OnAudition(MParameterBool& other, int otherIndex)
{
    // Switching the other button off can run its own handler, which would come back here and
    // switch off the button just pressed. The counter stops that second pass.
    if (auditionGuard > 0)
        return;
    ++auditionGuard;
    try
    {
        if (other.IsOn())
        {
            if (MRealTimeScope::IsActive())
            {
                // On the audio thread (host automation): switch the other one
                // off directly; the host and the editor hear of it from
                // ProcessUpdate, which may take the event lock.
                other.SetParameterEdited(0.0);
                // Stored after the edit, with release order, so that whoever sees the flag also
                // sees the switch already off.
                auditionNotifyPending[otherIndex].store(true, std::memory_order_release);
            }
            else
            {
                other.SetParameterEdited(0.0);
                other.changed = true;
                other.NotifyChanged(1, 0, 1);
            }
        }
    }
    catch (...)
    {
        // Restores the counter before the exception goes on; the lower bound keeps it from falling
        // below zero.
        auditionGuard = std::max(auditionGuard - 1, 0);
        throw;
    }
    auditionGuard = std::max(auditionGuard - 1, 0);
}
