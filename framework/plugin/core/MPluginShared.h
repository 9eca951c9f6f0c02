#pragma once

#include <cstdint>

#include "containers/MList.h"
#include "text/MString.h"

class MMIDIOutBase;
class MModulationManager;
class MPluginFeedbackState;
class MXmlItem;

// The settings and state that a plug-in shares with the plug-ins inside it.
// Every plug-in embeds one and reaches the one it uses through a pointer; a
// plug-in placed inside another is pointed at its parent's record, so one
// record serves a whole tree. Owns the tree's feedback state. Plain data,
// read and written by the tree's plug-ins on the main thread; the phase
// groups, the capture table and the LFO block sizes are read on the audio
// thread.
class MPluginShared
{
public:
    // One phase-synchronisation slot: LFOs of the same group, in any
    // plug-in of the tree, run with one rate and phase. Phases are fractions
    // of a cycle, rates cycles per sample. Audio thread only, no lock.
    struct PhaseGroup
    {
        std::uint8_t leaderPresent = 0;
        std::int32_t callNumber = 0;
        std::int32_t leaderCallNumber = 0;
        double blockPhase = 0.0;
        double nextBlockPhase = 0.0;
        double rate = 0.0;
    };

    // One custom-analyzer capture: the samples captured, a second counter
    // and the channel buffers (borrowed).
    struct Capture
    {
        std::int32_t captured = 0;
        std::int32_t counter = 0;
        MPointerList<float, 0> channels;
    };

    // The module switches: which internals of the modules a product offers
    // as automatable parameters, and the LFO and multiparameter counts of
    // nested products and reverb modules. The product's definition fills
    // them before any module exists; modules read them when they set up
    // their features. The members below Load's switches are kept at their
    // start values by Load (no product of this build sets them).
    struct ModuleFeatures
    {
        std::uint8_t OscAutomateStepSequencer = 1;
        std::uint8_t OscAutomateCustomShape = 1;
        std::uint8_t OscAutomateTransform = 1;
        std::uint8_t OscAutomateShapeHarmonics = 1;
        std::uint8_t OscAutomateHarmonics = 1;
        std::uint8_t ModulatorAutomateShape = 1;
        std::int32_t ModularExMods = 4;
        std::int32_t ModularExMPs = 32;
        std::uint8_t FreeformEqAutomateShape = 1;
        std::uint8_t DynamicsAutomateCustomShape = 1;
        std::uint8_t DynamicsAutomateEq = 1;
        std::uint8_t VastcaveAutomateTaps = 1;
        std::uint8_t VastcaveAutomateMPRanges = 1;
        std::uint8_t QuenchboxAutomateMPRanges = 1;
        std::uint8_t QuenchboxAutomateFollowerEq = 1;
        std::uint8_t QuenchboxAutomateFollowerTransform = 1;
        std::int32_t QuenchboxModulators = 8;
        std::int32_t VastcaveModulators = 8;
        std::uint8_t SpectralDynamicsAutomateShapes = 1;
        std::uint8_t TransientAutomateShapes = 1;
        std::uint8_t TransformerAutomateShapes = 1;

        // Replaces each of the fourteen switches of the product definition
        // (the Osc*, ModulatorAutomateShape, ModularEx*, Dynamics*,
        // Vastcave* and TransientAutomateShapes members) by the root
        // attribute of its name, read as an integer (flags truncated to 8
        // bits); an absent attribute gives 0, except "ModularExMods" 1. No
        // other attribute is read.
        void Load(MXmlItem const& root);
    };

    MPluginShared() = default;
    MPluginShared(MPluginShared const&) = delete;
    MPluginShared& operator=(MPluginShared const&) = delete;
    ~MPluginShared();

    // Creates the feedback state unless the record has one.
    MPluginFeedbackState& EnsureFeedbackState();
    MPluginFeedbackState* GetFeedbackState() const { return feedbackState; }

    bool sinc = false;
    PhaseGroup phaseGroups[4];
    // The resets of the groups since the last synchronisation call, up to
    // two: a reset changes nothing after two in a row (the first zeroes the
    // call numbers, the second drops a leader those passed), so the
    // sub-blocks of modules without synchronised LFOs skip it. Audio thread.
    std::uint8_t phaseResetsSinceUse = 0;
    bool synchronizePhase = false;

private:
    MPluginFeedbackState* feedbackState = nullptr; // owned

public:
    bool midSide = false;
    bool windowDisplayed = false;
    std::int32_t settingsVersion = 0;
    std::int64_t reserved64 = 0;
    MStringT<60> text1;
    MStringT<60> text2;
    // The parameter-replacement report: identifiers that had to be mapped.
    MStringT<60> mappingLog;
    std::int32_t maxLFOBlockSize = 32;
    std::int32_t maxLFOBlockSizeOffline = 2048;
    std::int32_t setting1 = 0;
    std::int32_t setting2 = 1;
    std::int32_t setting3 = 0;
    std::int64_t setting4 = 0;
    MModulationManager* modulationManager = nullptr; // not owned
    bool analogDrift = false;
    // Holds the analog drift off while set, whatever the switch.
    bool analogDriftBlocked = false;
    double analogDriftDepth = 0.5;
    double analogDriftSpeed = 0.0;
    std::int32_t setting5 = 2;
    std::int16_t setting6 = 1;
    std::int64_t setting7 = 1;
    double setting8 = 1.0;
    std::int64_t setting9 = 0;
    // Per-voice modulated widening is applied in steps of this many samples.
    std::int32_t voiceModulationStep = 16;
    ModuleFeatures moduleFeatures;
    // The MIDI output of the plug-in that owns the record.
    MMIDIOutBase* midiOut = nullptr;
    // The custom-analyzer capture table, null while no analyzer captures.
    Capture* captures = nullptr; // 16 entries, not owned
};
