/*
 * Declares the sync switch and converts the host's tempo and position into a modulator's phase and
 * step. Process relies on syncRatio, which the concrete class's Update must have computed, and
 * asks its GetPhase for the offset.
 */
#include "modulation/MAudioPluginHostSyncBase.h"

#include <cstdint>
#include <cstring>

#include "midi/MMIDIState.h"

double const MAudioPluginHostSyncBase::NoteLengthValues[NoteLengthCount] = {
    1.0 / 128.0, 1.0 / 64.0, 1.0 / 32.0, 1.0 / 16.0, 0.125, 0.25, 0.5, 1.0, 2.0, 4.0, 8.0, 16.0, 32.0, 64.0, 128.0};

char const* const MAudioPluginHostSyncBase::NoteTypeNames[NoteTypeCount] = {"Straight", "Triplets", "Dotted",
                                                                            "Tuplets"};

MAudioPluginHostSyncBase::MAudioPluginHostSyncBase() = default;

MAudioPluginHostSyncBase::~MAudioPluginHostSyncBase() = default;

void MAudioPluginHostSyncBase::InitParameterEnabled(MPlugin* plugin)
{
    MStringT<60> name("Synchronization");
    if (!identifierSuffix.IsEmpty())
        name << " " << identifierSuffix;
    MStringT<60> id("sync");
    id << identifierSuffix;
    synchronization.SetG(plugin, MStringT<4>(name), MStringT<4>(id),
                         "<name>Synchronization panel</name> contains parameters for the to-host synchronization.", 0,
                         0);
    synchronization.SetAlternativeName("Sync");
    // Bytes R, G, B, A in memory order.
    std::uint8_t const color[4] = {0x4F, 0x6C, 0x7F, 0xFF};
    std::memcpy(&synchronization.displayColor, color, sizeof color);
}

void MAudioPluginHostSyncBase::Process(MMIDIState const& state, double& increment, double& phase,
                                       double sampleRate) const
{
    // The comparisons are negated so that a NaN tempo or sample rate also returns here.
    if (!IsOn() || !(state.tempo >= 0.0) || !(sampleRate >= 1.0))
        return;
    // 240 is 60 seconds times four quarter notes. At 120 bpm, ratio 4 and 48000 Hz this is 480 /
    // 11520000, one cycle in 24000 samples or half a second.
    increment = state.tempo * syncRatio / (sampleRate * 240.0);
    // Position counts quarter notes, hence the 0.25: position 6 at ratio 4 is 6 cycles plus the
    // offset.
    if ((state.flags & MMIDIState::Playing) != 0 && state.position >= 0.0)
        phase = GetPhase() + state.position * 0.25 * syncRatio;
}
