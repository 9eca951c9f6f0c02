#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "containers/MList.h"
#include "core/MAudioPlugin.h"
#include "events/MDeferredNotification.h"
#include "events/MEvent.h"
#include "merger/MSignalMerger.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameterGain.h"
#include "parameters/MParameterGroup.h"
#include "values/MValueGain.h"
#include "values/MValuePanorama.h"
#include "values/MValuePercents.h"
#include "values/MValueScalePower.h"

// The grid's mixer: its input buses (as many as the grid routes into it)
// combined into one output. Input 1 is the base of the mix, through its
// volume and panorama; every later input, in order, is either added through
// its volume and panorama ("Mix") or combined with the mix so far by one of
// the signal merger's modes, its "Dry/Wet" weight and "Depth" ramping over
// one block when they moved. Mute silences an input, a Solo anywhere
// silences every input without one (mute wins over solo); a silenced input 1
// leaves a cleared output that later inputs still reach. The per-voice form
// mixes by volume and panorama only.
//
// One panel of parameters per channel the hosting grid can carry (its lane
// count; without a host the module's own input bus count), declared once:
// "Input N" with Mute, Solo, Volume, Panorama and, from input 2 on,
// Dry/Wet, Depth and Mode, stored as "#" + identifier ("#Volume2"). Panels
// beyond the routed inputs keep and store their values.
//
// Threads. Construction, InitializePluginFeatures and set-up on the main
// thread. The block and voice paths allocate nothing and take no lock:
// their scratch is sized at set-up for the largest block (a longer block is
// run in pieces). A merger is set up for its mode off the audio thread: at
// set-up for every input's mode, and when a block finds an input's mode
// changed, on the main thread through a deferred notification; the prepared
// merger is handed over atomically and the input plays its old merger until
// the new one arrives. Outside real time (offline, or no audio thread) the
// block sets the merger up at once. Switching an input to "Mix" and back
// keeps its merger and its state.
class MMixerPlugin : public MAudioPlugin
{
public:
    using Volume = MParameterVolumeSqrT<MValueScalePowerT<MValueVolumeSqr, 2>>;
    using VoiceVolume = MParameterVolumeSqrT<MValueVolumeSqr>;
    using Panorama = MParameterDoubleT<MValuePanorama, double>;
    using DryWet = MParameterDoubleT<MValueDryWet, double>;
    using Depth = MParameterDoubleT<MValuePercents, double>;
    using Mode = MParameterEnumT<MSignalMergerMode>;

    // The merge modes the mixer offers: "Mix" to "Sync".
    static constexpr int OfferedModes = 8;
    // Panels and mergers kept in place before the lists grow.
    static constexpr int PanelsInPlace = 6;

    // One input's parameters. Volume v (0..2) gives the gain v^2; the voice
    // volume is never declared and carries the Volume into the voice path.
    class MInputParameters
    {
    public:
        MInputParameters();
        ~MInputParameters();

        MParameterGroup panel;
        MParameterBool mute;
        MParameterBool solo;
        Volume volume;
        VoiceVolume voiceVolume;
        Panorama panorama;
        DryWet dryWet;
        Depth depth;
        Mode mode;
    };

    explicit MMixerPlugin(MPluginCreateParams& params);
    ~MMixerPlugin() override;

    void ProcessBasicPlugin(float** in, float** out, int count) override;
    int GetTailSamples() override;
    // The core's part, then one panel per channel the host can carry.
    void InitializePluginFeatures() override;
    // Voices gone; one merger per input bus, each set up for its input's
    // mode; the scratch for the largest block.
    void SetupBasicPlugin() override;
    // The core's step (a pending change request, the voiced ramps), then
    // every panel's Volume into its voice volume.
    void ProcessVoicesBefore(int count) override;
    // Input 1 written, later unmuted inputs added, by volume and panorama.
    // Returns 0.
    int ProcessVoice(MVoiceInfo const& voice, MVoiceData* data, float** in, float** out, int count,
                     char first) override;

    int GetPanelCount() const { return panels.GetCount(); }
    MInputParameters& GetPanel(int index) { return panels.ElementAt(index); }
    // The merger input index plays through (null before set-up or beyond
    // the input buses). For tests and owners; audio thread or no block
    // running.
    MSignalMerger const* GetMerger(int index) const
    {
        return index >= 0 && index < mergers.GetCount() ? &mergers.ElementAt(index) : nullptr;
    }

    // The mergers of the routed inputs (merger 0 exists but is never used).
    MList<MSignalMerger, PanelsInPlace> mergers;
    MList<MInputParameters, PanelsInPlace> panels;

private:
    // A merger prepared for an input and one the input no longer plays,
    // between the main thread and the audio thread.
    struct Handover
    {
        // The mode an input asked for (-1: none); written by the block.
        std::atomic<int> requested{-1};
        // Prepared by the main thread, taken by the block.
        std::atomic<MSignalMerger*> offered{nullptr};
        // Put down by the block, freed by the main thread.
        std::atomic<MSignalMerger*> retired{nullptr};
    };

    // The inputs a block mixes: the input buses, at most the panels.
    int InputCount() const;
    // The panels the host can carry.
    int HostBusCount() const;
    // The mode index of an input limited to the offered ones.
    static int ModeOf(MInputParameters& panel);
    // Makes merger k play mode, or asks for it (real time). True when the
    // merger plays mode after the call.
    bool EnsureMode(int k, int mode);
    // Whether input panel is muted, or not soloed while another is.
    static bool IsSilenced(MInputParameters& panel, bool soloing);
    // Whether input k is mixed in (no merger of its own runs).
    bool IsMixedIn(int k);
    // The first input with the next one heard in one pass where both take
    // steady, centred levels: the index after that one, or 1 (nothing done).
    int MixFirstPair(float** in, float** out, int count, bool soloing);
    // The merged path of input k over count samples from offset on (count
    // within the scratch), Dry/Wet and Depth ramping from their starts.
    void MergeInput(int k, float** in, float** out, int offset, int count, double mix, double mixStep, char mixRamp,
                    double depth, double depthStep, char depthRamp);
    // Main thread: prepares the asked-for mergers and frees the retired.
    void OnPrepareMergers(MOnNotifyParams& params);
    void ReleaseHandovers();

    // What every merger is set up with (kept at set-up).
    int mergerChannels = 0;
    double mergerRate = 44100.0;
    int vibratoSize = 0;
    char sinc = 0;
    // One channel of scratch per output channel, capacity floats each.
    MStaticList<float, 0> scratch;
    MStaticList<float*, 8> scratchChannels;
    MStaticList<float*, 16> pieceIn;
    MStaticList<float*, 8> pieceOut;
    int capacity = 0;
    std::unique_ptr<Handover[]> handovers;
    int handoverCount = 0;
    // Set-up and the main thread's preparation take turns.
    std::mutex preparing;
    MEvent<MOnNotifyParams> mergerEvent;
    MDeferredNotification mergerRequest{mergerEvent, MOnNotifyParams(&MEventProcessor::Global, nullptr)};
};

// The Basic variant, the form the module grid makes.
class MMixerPluginBasic final : public MMixerPlugin
{
public:
    using ModuleType = MMixerPlugin;
    using MMixerPlugin::MMixerPlugin;
    ~MMixerPluginBasic() override;
};

// The registry's factory of "Mixer": a new Basic variant, owned by the
// caller.
MAudioPlugin& MMixerPluginBasicInterface(MPluginCreateParams& params);
