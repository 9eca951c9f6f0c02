/*
 * Mixes the input buses into one output in order, each later input working on the mix made so far.
 * Parameters live in panels, one per possible input, while the mergers that combine inputs exist
 * for the routed ones and are built at set-up. A block writes input 1 first, then adds a "Mix"
 * input directly or sends it through scratch and its merger. Changing a mode in real time takes a
 * round trip: the block posts a request, the main thread prepares a merger and offers it, and a
 * later block swaps it in and returns the old one to be freed.
 */
#include "utility/MMixerPlugin.h"

#include <algorithm>
#include <cmath>

#include "dynamics/MModuleParameter.h"
#include "dynamics/MPluginBasic.h"
#include "events/MRealTimeScope.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"

namespace
{

// Below this a dry/wet or depth value has not moved.
constexpr double MixerTolerance = 1e-10;
// Opaque, red 0, green 127, blue 125 in memory order: the stereo controls'
// colour.
constexpr std::uint32_t PanoramaColour = 0xff7d7f00u;

char const* const PanelHelp = "<name>Input panel</name> contains settings of a particular input.";
char const* const MuteHelp = "<name>Mute</name> button mutes this input.";
char const* const MixerVolumeHelp = "<name>Volume</name> defines the volume of the input.";
char const* const MixerPanoramaHelp = "<name>Panorama</name> defines the panorama applied to the input.";
char const* const DryWetHelp = "<name>Dry/wet</name> defines the mix ratio for this input.";
char const* const DepthHelp = "<name>Depth</name> controls the amount of modulation. It is used in some modes only.";
char const* const MixerModeHelp = "<name>Mode</name> defines the way the input is combined with the previous one. ";

// Makes the numbered names and identifiers, so "Volume" with 2 gives "Volume2". Stored settings
// are found by these identifiers, so changing the pattern would lose them.
MStringT<60> Numbered(char const* text, int number)
{
    MStringT<60> s(text);
    s << MStringT<60>(number);
    return s;
}

// A ramp of a dry/wet or depth value over a block: from the previous value
// when it moved by at least 1e-10 (the previous value becoming the current
// one), else the current value throughout.
template <class P>
char BlockRamp(P& parameter, int count, double& start, double& step)
{
    // With a previous value of 1.0, a current one of 0.5 and 100 samples, start is 1.0 and step
    // -0.005; the last sample gets 0.505 and the next block starts at 0.5. As the previous value
    // is overwritten here, this may run only once per block and parameter, and count must be above
    // zero.
    double const current = parameter.GetProcessingValue();
    double const previous = parameter.GetPreviousValue();
    if (std::fabs(current - previous) >= MixerTolerance)
    {
        start = previous;
        step = (current - previous) / count;
        parameter.SetPreviousValue(current);
        return 1;
    }
    start = current;
    step = 0.0;
    return 0;
}

} // namespace

MMixerPlugin::MInputParameters::MInputParameters()
{
    // The voice path may carry the full Volume range.
    voiceVolume.value.SetMaximum(2.0);
    voiceVolume.value.OnRangeChanged();
    panorama.value.SetOriginPosition(0.5);
}

MMixerPlugin::MInputParameters::~MInputParameters() = default;

MMixerPlugin::MMixerPlugin(MPluginCreateParams& params) : MAudioPlugin(params)
{
    InitializePluginID("MMixer", "Tools");
    // Connects the handler that mergerRequest triggers; without it a mode asked for in real time
    // would never be prepared.
    mergerEvent.Add(this, &MMixerPlugin::OnPrepareMergers);
}

MMixerPlugin::~MMixerPlugin()
{
    // The atomics hold plain pointers, which free nothing themselves, so mergers still offered or
    // retired are deleted here.
    ReleaseHandovers();
}

MMixerPluginBasic::~MMixerPluginBasic() = default;

MAudioPlugin& MMixerPluginBasicInterface(MPluginCreateParams& params)
{
    return MCreatePluginBasic<MMixerPluginBasic>(params);
}

int MMixerPlugin::GetTailSamples()
{
    return 0;
}

int MMixerPlugin::HostBusCount() const
{
    // The grid gives its modules its lane count; a module without a host
    // keeps a panel for each of its own input buses.
    if (parent != nullptr)
        return std::max(1, static_cast<int>(parent->laneCount));
    return std::max(1, static_cast<int>(inputBusCount));
}

int MMixerPlugin::InputCount() const
{
    // Bounds the loops over the inputs. Four buses with six panels give 4; no buses give 0, for
    // which both processing paths clear the output.
    return std::clamp(static_cast<int>(inputBusCount), 0, panels.GetCount());
}

int MMixerPlugin::ModeOf(MInputParameters& panel)
{
    // A stored index outside the offered modes lands on the nearest one, so 12 becomes 7 and a
    // negative index becomes 0.
    return std::clamp(panel.mode.GetIndex(), 0, OfferedModes - 1);
}

void MMixerPlugin::InitializePluginFeatures()
{
    MAudioPlugin::InitializePluginFeatures();
    int const count = HostBusCount();
    // Panels are removed and added only at the end, so the ones that stay keep their objects when
    // this runs again with another count.
    while (panels.GetCount() > count)
        panels.Delete(panels.GetCount() - 1);
    while (panels.GetCount() < count)
        panels.Add(new MInputParameters());
    // The help text is put together once and shared by the Mode parameters of all panels.
    MStringT<4> modeHelp(MixerModeHelp);
    modeHelp << MGlobalsInstance.LoadDocumentation(MStringT<60>("P_SignalMergerMode"));
    for (int k = 0; k < count; ++k)
    {
        MInputParameters& p = panels.ElementAt(k);
        int const n = k + 1;
        p.panel.SetG(this, Numbered("Input ", n), Numbered("Input", n), PanelHelp, 0);
        p.panel.layoutCode = k == 0 ? 2 : 4;
        p.mute.SetB(this, "Mute", Numbered("Mute", n), MuteHelp, 0, MParameterButtonType::Push, 0);
        p.solo.SetB(this, "Solo", Numbered("Solo", n), "", 0, MParameterButtonType::Push, 0);
        MDeclareModuleParameter(p.volume, *this, "Volume", Numbered("Volume", n), MixerVolumeHelp, 0.0, 2.0, 1.0);
        MDeclareModuleParameter(p.panorama, *this, "Panorama", Numbered("Panorama", n), MixerPanoramaHelp, -1.0, 1.0,
                                0.0);
        p.panorama.displayColor = PanoramaColour;
        for (MParameter* q :
             {static_cast<MParameter*>(&p.panel), static_cast<MParameter*>(&p.mute), static_cast<MParameter*>(&p.solo),
              static_cast<MParameter*>(&p.volume), static_cast<MParameter*>(&p.panorama)})
            q->SetFlag(MParameter::FlagBit7, false);
        // Input 1 has nothing before it to be combined with, so its Dry/Wet, Depth and Mode stay
        // undeclared.
        if (n < 2)
            continue;
        MDeclareModuleParameter(p.dryWet, *this, "Dry/Wet", Numbered("DryWet", n), DryWetHelp, -2.0, 2.0, 1.0);
        MDeclareModuleParameter(p.depth, *this, "Depth", Numbered("Depth", n), DepthHelp, 0.0, 1.0, 0.5);
        p.depth.SetFlag(MParameter::FlagBit7, true);
        // Only the first OfferedModes names are given to the parameter, which keeps the choice
        // within the range ModeOf accepts.
        p.mode.SetNames(MSignalMergerMode::Names, OfferedModes);
        p.mode.SetE(this, "Mode", Numbered("Mode", n), modeHelp, MSignalMergerMode::Mix);
        p.mode.layoutCode = 1;
        p.mode.SetFlag(MParameter::FlagBit7, false);
        p.mode.EnablePrepareGUI();
    }
    // Every value is read in every block: nothing asks for AnyChangeNotify.
    SetAnyChangeNotifyToAll(false);
}

// ---------------------------------------------------------------------------
// set-up and the mergers' hand-over

void MMixerPlugin::ReleaseHandovers()
{
    for (int k = 0; k < handoverCount; ++k)
    {
        // Taking the pointer out and leaving null in one step means that a merger is deleted by
        // exactly one owner.
        delete handovers[k].offered.exchange(nullptr, std::memory_order_acq_rel);
        delete handovers[k].retired.exchange(nullptr, std::memory_order_acq_rel);
    }
    // The array and its count go together: EnsureMode and OnPrepareMergers check the count before
    // they index the array.
    handovers.reset();
    handoverCount = 0;
}

void MMixerPlugin::SetupBasicPlugin()
{
    DestroyVoices();
    // Keeps OnPrepareMergers from walking the hand-over array, or reading the kept settings, while
    // both are replaced below.
    std::lock_guard<std::mutex> guard(preparing);
    // Mergers still waiting were prepared for the former rate and channel count, so they are
    // dropped before the new settings are kept.
    ReleaseHandovers();
    int const inputs = InputCount();
    // These copies are what OnPrepareMergers and EnsureMode use later, so a merger prepared after
    // a mode change matches those made here.
    mergerChannels = dspChannels;
    mergerRate = sampleRate;
    vibratoSize = MSignalMerger::GetDefaultMaxVibratoSize(sampleRate);
    sinc = GetShared().sinc ? 1 : 0;
    while (mergers.GetCount() > inputs)
        mergers.Delete(mergers.GetCount() - 1);
    while (mergers.GetCount() < inputs)
        mergers.Add(new MSignalMerger());
    // Each merger starts fresh in its input's mode, so that the first block
    // after a set-up needs nothing of the main thread.
    for (int k = 0; k < inputs; ++k)
    {
        // Panel 1 has no declared Mode, so its unused merger takes mode 0 instead of reading the
        // parameter.
        auto const mode = static_cast<MSignalMergerMode::Enum>(k == 0 ? 0 : ModeOf(panels.ElementAt(k)));
        mergers.ElementAt(k).Initialize(mergerChannels, mergerRate, mode, vibratoSize, sinc);
    }
    if (inputs > 0)
        handovers.reset(new Handover[static_cast<std::size_t>(inputs)]);
    handoverCount = inputs;

    int const channels = std::max(1, static_cast<int>(dspChannels));
    // The largest block is counted after oversampling: 512 samples at factor 4 need 2048 floats
    // per channel.
    capacity = std::max(1, static_cast<int>(maxBlockSize)) * std::max(1, static_cast<int>(oversamplingFactor));
    scratch.SetCountZeroIfChanged(capacity * channels);
    scratchChannels.Clear(false, true);
    pieceIn.Clear(false, true);
    pieceOut.Clear(false, true);
    for (int c = 0; c < channels; ++c)
    {
        // Channel c starts at c * capacity in the one buffer. The pointers are taken after the
        // buffer has its final size, since resizing may move it.
        scratchChannels.Add(scratch.GetData() + static_cast<std::size_t>(c) * static_cast<std::size_t>(capacity));
        // The null entries only reserve places; MergeInput fills them for each piece, so the audio
        // thread never has to grow the lists.
        pieceIn.Add(nullptr);
        pieceOut.Add(nullptr);
    }
}

void MMixerPlugin::OnPrepareMergers(MOnNotifyParams&)
{
    try
    {
        std::lock_guard<std::mutex> guard(preparing);
        for (int k = 0; k < handoverCount; ++k)
        {
            Handover& h = handovers[k];
            // Freeing the retired merger first empties the slot, without which the block may not
            // take another offer.
            delete h.retired.exchange(nullptr, std::memory_order_acq_rel);
            // Reading the request also clears it, so a second notification for the same request
            // prepares nothing more.
            int const mode = h.requested.exchange(-1, std::memory_order_acq_rel);
            // Covers both -1, which stands for no request, and "Mix", which needs no merger.
            if (mode <= MSignalMergerMode::Mix || mode >= OfferedModes)
                continue;
            // The unique_ptr frees the merger if Initialize throws; ownership is given up only
            // once it is ready to be offered.
            auto fresh = std::make_unique<MSignalMerger>();
            fresh->Initialize(mergerChannels, mergerRate, static_cast<MSignalMergerMode::Enum>(mode), vibratoSize,
                              sinc);
            // An offer the block has not taken is replaced by the newer one.
            delete h.offered.exchange(fresh.release(), std::memory_order_acq_rel);
        }
    }
    MCATCHALL("MMixerPlugin::OnPrepareMergers")
}

bool MMixerPlugin::EnsureMode(int k, int mode)
{
    MSignalMerger& merger = mergers.ElementAt(k);
    if (merger.GetMode() == mode)
        return true;
    // Setting up a merger in place may take long, which is acceptable only where no real-time
    // deadline applies. The new mode then plays in this very block.
    if (!MRealTimeScope::IsActive() || IsOffline())
    {
        merger.Initialize(mergerChannels, mergerRate, static_cast<MSignalMergerMode::Enum>(mode), vibratoSize, sinc);
        return true;
    }
    if (k >= handoverCount)
        return false;
    Handover& h = handovers[k];
    // Only the block puts a merger down, and only where the main thread
    // has taken the last one away.
    if (h.retired.load(std::memory_order_acquire) == nullptr)
        if (MSignalMerger* offered = h.offered.exchange(nullptr, std::memory_order_acq_rel))
        {
            // An offer can be out of date when the mode changed again while it was being prepared,
            // so its mode is compared before use.
            if (offered->GetMode() == mode)
            {
                MSignalMerger*& slot = mergers.GetData()[k];
                // The old merger is handed to the main thread for deletion because the audio
                // thread must not free memory. It is not touched here after this store.
                h.retired.store(slot, std::memory_order_release);
                slot = offered;
                // Nothing is asked for this time; the notification makes the main thread free the
                // retired merger.
                mergerRequest.QueueOnce();
                return true;
            }
            // An unsuitable offer goes the same way as a merger that has been played, and the
            // wanted mode is requested below.
            h.retired.store(offered, std::memory_order_release);
        }
    // The mode is stored before the notification is queued, so the handler finds it when it runs.
    // Blocks repeat this until a fitting merger arrives.
    h.requested.store(mode, std::memory_order_release);
    mergerRequest.QueueOnce();
    return false;
}

// ---------------------------------------------------------------------------
// processing

void MMixerPlugin::MergeInput(int k, float** in, float** out, int offset, int count, double mix, double mixStep,
                              char mixRamp, double depth, double depthStep, char depthRamp)
{
    MInputParameters& p = panels.ElementAt(k);
    // Buses lie one after another at a stride of channelSlots pointers: with a stride of 8, the
    // third input (k = 2) starts at in[16].
    float** const source = in + static_cast<std::ptrdiff_t>(k) * channelSlots;
    int const channels = std::min(static_cast<int>(dspChannels), pieceIn.GetCount());
    for (int c = 0; c < channels; ++c)
    {
        pieceIn[c] = source[c] + offset;
        pieceOut[c] = out[c] + offset;
    }
    // The levelled input goes to scratch, as the input buffers are only read and the output
    // already holds the mix that the merger needs.
    ProcessGainPan(p.volume, p.panorama, pieceIn.GetData(), scratchChannels.GetData(), count, 1.0, 0.0, 0);
    mergers.ElementAt(k).Process(scratchChannels.GetData(), pieceOut.GetData(), count, mix, mixStep, mixRamp, depth,
                                 depthStep, depthRamp);
}

bool MMixerPlugin::IsSilenced(MInputParameters& panel, bool soloing)
{
    // A muted input stays silent even when its own Solo is on; without any Solo only Mute counts.
    return (soloing && !panel.solo.IsOn()) || panel.mute.IsOn();
}

bool MMixerPlugin::IsMixedIn(int k)
{
    // Without a merger or scratch (no set-up for this bus yet) the input is
    // mixed in.
    return ModeOf(panels.ElementAt(k)) == MSignalMergerMode::Mix || k >= mergers.GetCount() || capacity < 1 ||
           mergerChannels != dspChannels;
}

int MMixerPlugin::MixFirstPair(float** in, float** out, int count, bool soloing)
{
    // The first input and the next one heard, both at steady levels and
    // centred, go into the output in one pass instead of a copy (or a
    // product) and an added product over it: the output is fetched and
    // written once. The forced full path runs the two stages.
    if (IsFullPathForced())
        return 1;
    int const inputs = InputCount();
    int k = 1;
    // Silenced inputs add nothing and can be passed over: with input 2 muted and input 3 heard, k
    // stops at 2 and a successful pass returns 3.
    while (k < inputs && IsSilenced(panels.ElementAt(k), soloing))
        ++k;
    // If the next input heard uses a merger, it needs the finished mix before it, so no later
    // input may be pulled forward in its place.
    if (k >= inputs || !IsMixedIn(k))
        return 1;
    MInputParameters& first = panels.ElementAt(0);
    MInputParameters& second = panels.ElementAt(k);
    float** const source = in + static_cast<std::ptrdiff_t>(k) * channelSlots;
    return ProcessKeptGainSum(first.volume, first.panorama, in, second.volume, second.panorama, source, out, count, 1.0)
               ? k + 1
               : 1;
}

void MMixerPlugin::ProcessBasicPlugin(float** in, float** out, int count)
{
    int const inputs = InputCount();
    if (inputs < 1)
    {
        ZeroDestination(out, count);
        return;
    }
    // Has to come before BlockRamp, which divides by count and would use up a parameter's move on
    // an empty block.
    if (count <= 0)
        return;
    bool soloing = false;
    // Looks at routed inputs only, so a Solo left on in a panel beyond them does not silence the
    // others.
    for (int k = 0; k < inputs; ++k)
        soloing = soloing || panels.ElementAt(k).solo.IsOn();

    MInputParameters& first = panels.ElementAt(0);
    int next = 1;
    if (first.mute.IsOn() || (soloing && !first.solo.IsOn()))
        ZeroDestination(out, count);
    else
    {
        next = MixFirstPair(in, out, count, soloing);
        // A result of 1 means the joint pass wrote nothing, so input 1 is written alone and the
        // loop starts with input 2.
        if (next == 1)
            ProcessGainPan(first.volume, first.panorama, in, out, count, 1.0, 0.0, 0);
    }

    for (int k = next; k < inputs; ++k)
    {
        MInputParameters& p = panels.ElementAt(k);
        // Skipping leaves the previous Dry/Wet and Depth values as they were, so an input heard
        // again through its merger ramps from the values it last played with.
        if (IsSilenced(p, soloing))
            continue;
        float** const source = in + static_cast<std::ptrdiff_t>(k) * channelSlots;
        if (IsMixedIn(k))
        {
            ProcessGainPan(p.volume, p.panorama, source, out, count, 1.0, 0.0, 1);
            continue;
        }
        int const mode = ModeOf(p);
        double mix = 0.0;
        double mixStep = 0.0;
        double depth = 0.0;
        double depthStep = 0.0;
        // Both ramps are worked out once over the whole block, before it is cut into pieces;
        // calling BlockRamp for each piece would end the ramp after the first.
        char const mixRamp = BlockRamp(p.dryWet, count, mix, mixStep);
        char const depthRamp = BlockRamp(p.depth, count, depth, depthStep);
        // The result is not needed: on false the former merger keeps playing with the new Dry/Wet
        // and Depth.
        EnsureMode(k, mode);
        for (int done = 0; done < count; done += capacity)
        {
            // With a capacity of 512, a block of 1200 runs as 512, 512 and 176 samples, and the
            // third piece starts its ramps at 1024 steps.
            int const piece = std::min(capacity, count - done);
            MergeInput(k, in, out, done, piece, mix + done * mixStep, mixStep, mixRamp, depth + done * depthStep,
                       depthStep, depthRamp);
        }
    }
}

void MMixerPlugin::ProcessVoicesBefore(int count)
{
    MAudioPlugin::ProcessVoicesBefore(count);
    // Runs ahead of the voices so that they all read this block's Volume. Every panel is covered,
    // routed or not.
    for (int k = 0; k < panels.GetCount(); ++k)
        *panels.ElementAt(k).voiceVolume.GetProcessingValuePtr() = panels.ElementAt(k).volume.GetProcessingValue();
}

int MMixerPlugin::ProcessVoice(MVoiceInfo const& voice, MVoiceData*, float** in, float** out, int count, char)
{
    int const inputs = InputCount();
    if (inputs < 1)
    {
        ZeroDestination(out, count);
        return 0;
    }
    if (count <= 0)
        return 0;
    MInputParameters& first = panels.ElementAt(0);
    if (first.mute.IsOn())
        ZeroDestination(out, count);
    else
        ProcessVoiceVolumePanorama(voice, first.voiceVolume, first.panorama, in, out, count, 0);
    // Mode, Dry/Wet and Depth play no part for voices: each later unmuted input is simply added to
    // what input 1 wrote or cleared.
    for (int k = 1; k < inputs; ++k)
    {
        MInputParameters& p = panels.ElementAt(k);
        if (p.mute.IsOn())
            continue;
        ProcessVoiceVolumePanorama(voice, p.voiceVolume, p.panorama, in + static_cast<std::ptrdiff_t>(k) * channelSlots,
                                   out, count, 1);
    }
    return 0;
}
