#pragma once

#include <atomic>
#include <cstdint>

#include "containers/MList.h"
#include "midi/MMIDIFilter.h"
#include "modular/MAudioPluginModular.h"
#include "modular/MVelocityOffBy.h"
#include "parameters/MParameterInt.h"
#include "values/MValueIntSigned.h"
#include "xml/MXmlItem.h"

// One module of the modular grid: a sub-plugin slot whose plug-in is made
// from a registry descriptor, with the routing the grid schedules it by
// (input lanes and which of them it consumes, output lanes, feedback channel
// and gain, mute, disable-when-bypassed), banks of stored snapshots of the
// plug-in's settings chosen by the "Bank" parameter, and a MIDI filter that
// gates notes by probability and turns note-offs, a controller and the
// sustain pedal into trigger notes.
//
// Built and changed on the main thread (placement, loading, Initialize before
// a schedule); the filter runs on the audio thread inside the host's MIDI
// forwarding, under the host's MIDI lock, and allocates nothing.
class MAudioPluginModular::MModularSubPlugin : public MAudioPluginWithFX::MSubPlugin, public MMIDIFilter
{
public:
    static constexpr int TriggerNote = 60;
    // The most banks a stored module element may ask for.
    static constexpr int MaxBankCount = 1024;

    MModularSubPlugin(MAudioPluginModular& modular, MPluginDescriptor const& descriptor);
    ~MModularSubPlugin() override;

    // The meters, then Enabled and Bank, under the section.
    void AddParameters(MAudioPluginWithFX& host, MStringT<60> const& section) override;
    bool IsRelevantForDisableOnSilence() override;
    void OnRename() override;
    // One "Plugin" element of the stored arrangement after its "X" and "Y":
    // every field of the module written only when it differs from its
    // default (trigger fields for a host without the instrument flag,
    // voice-filter fields for one with it), the banks with their "Bank" + i
    // copies, then the slot's part. Loading keeps every value inside the
    // grid (counts, channels, notes and velocities limited, each limit
    // reported to the host's load report) and reads the older "Bypass".
    void Store(MXmlStore& store) override;

    // Routing from the module's lane before the grid schedules it: the
    // variable inputs from MaskIn, the fixed inputs' MaskIn from InputIndex,
    // the outputs on consecutive lanes from the own one, wrapping; then the
    // plug-in's bus counts and the trigger states (ApplyRouting).
    void Initialize(int lane);
    // The routing fields alone (a compile: the plug-in is left as it is).
    void Route(int lane);
    // The bus counts Route gave (inputBuses -1: the type's fixed inputs
    // stay), the sustain and controller trigger states cleared.
    void ApplyRouting(int inputBuses, int outputBuses);

    // The setters that keep the routing inside the grid: counts within the
    // lane count (at least 0), the feedback channel within -1..15, the MIDI
    // channel within 0..16.
    void SetInputCount(int count);
    void SetOutputCount(int count);
    void SetFeedbackChannel(int channel);
    void SetMIDIChannel(int channel);

    // Banks: the Bank range and the snapshot list follow BankCount (with trim
    // the surplus snapshots go); a change of Bank loads the chosen snapshot;
    // LoadBank loads snapshot CurrentBank into the plug-in and re-applies the
    // multiparameters named in BankUpdateMP.
    void UpdateBanks(char trim);
    void LoadBank();
    void OnChangeBankAndLoad(MOnNotifyParams& params);

    // The MIDI filter (audio thread).
    bool ProcessNote(MMIDINoteParams& note) override;
    bool ProcessMIDIController(int position, double time, char channel, char controller, double value) override;
    bool ProcessSustain(int position, double time, char channel, char on, double value) override;

    MAudioPluginModular* modular;
    std::int32_t moduleLatency = 0;
    std::uint8_t sustainState = 0;
    std::uint8_t controllerState = 0;
    MPluginDescriptor const* descriptor;
    std::int32_t inputCount;
    std::int32_t effectiveInputCount;
    MStaticList<std::int32_t, 0> inputIndex;
    MStaticList<std::uint8_t, 0> inputSteal;
    std::uint64_t maskIn = 0;
    std::int32_t outputCount;
    std::int32_t effectiveOutputCount;
    MStaticList<std::int32_t, 0> outputIndex;
    std::int32_t feedbackChannel = -1;
    double feedbackGain = 1.0;
    std::uint64_t maskInSteal = 0;
    std::uint64_t maskOut = 0;
    std::uint8_t active = 0;
    // The switch as the thread that serves its changes last saw it: what a
    // compile on the shared pool reads, beside edits on that thread.
    std::atomic<std::uint8_t> switchedOn{1};
    // The fade a swap gives the module (audio thread): its output is mixed
    // with its inputs by fadeGain, which moves toward fadeTarget.
    float fadeGain = 1.0f;
    float fadeTarget = 1.0f;
    std::uint8_t mute = 0;
    std::uint8_t dwb = 0;
    std::uint8_t enableMIDIInput;
    std::int32_t midiChannel = 0;
    std::int32_t noteMin = 0;
    std::int32_t noteMax = 127;
    std::uint8_t tNoteOn = 1;
    std::uint8_t tNoteOff = 0;
    std::uint8_t tSustainOn = 0;
    std::uint8_t tSustainOff = 0;
    std::uint8_t tCCOn = 0;
    std::uint8_t tCCOff = 0;
    std::uint8_t tVOOverride = 0;
    MVelocityOffBy::Enum tVOBy = MVelocityOffBy::NoteOnVelocity;
    std::int32_t tCC = 66;
    double tProbability = 1.0;
    double tVOIncPerSec = -0.1;
    std::uint8_t voicesWhilePedalDown = 1;
    std::uint8_t voicesWhilePedalUp = 1;
    std::int32_t voiceVelocityMin = 0;
    std::int32_t voiceVelocityMax = 127;
    MStringT<60> notes;
    std::int32_t bankCount = 1;
    std::int32_t currentBank = 1;
    MParameterIntT<MValuePlus1> bank;
    MList<MXmlItem, 0> bankSnapshots;
    MStringT<60> bankUpdateMP;
    std::uint8_t bankUpdateRoot = 0;

private:
    // Performs a trigger note on the plug-in's MIDI processor.
    void PerformTrigger(int position, double time, char channel, bool on, std::uint8_t state);

    // Note-ons the probability gate dropped, per channel and note, so that
    // only their note-offs are dropped too.
    std::uint8_t droppedNoteOns[16][128] = {};
};
