#pragma once

#include "events/MEvent.h"
#include "parameters/MParameterGroup.h"
#include "text/MString.h"

struct MMIDIState;
class MPlugin;

// The common base of the objects that let a modulator follow the host's
// tempo and song position: the "Synchronization" switch (a switchable
// parameter group, off until turned on), the sync ratio in cycles per whole
// note (-1 until the concrete sync object computes it) and the suffix that
// tells several sync objects of one plug-in apart. The concrete class adds
// the note-length parameters and computes the ratio and the phase. Main
// thread, except Process, which a block runs.
class MAudioPluginHostSyncBase : public MEventTarget
{
public:
    static constexpr int NoteLengthCount = 15;
    static constexpr int NoteTypeCount = 4;
    // Cycles per whole note of the note lengths "128" .. "1 / 128".
    static double const NoteLengthValues[NoteLengthCount];
    // "Straight", "Triplets", "Dotted", "Tuplets".
    static char const* const NoteTypeNames[NoteTypeCount];

    MAudioPluginHostSyncBase();
    ~MAudioPluginHostSyncBase() override;
    MAudioPluginHostSyncBase(MAudioPluginHostSyncBase const&) = delete;
    MAudioPluginHostSyncBase& operator=(MAudioPluginHostSyncBase const&) = delete;

    // Recomputes the sync ratio from the concrete object's parameters.
    virtual void Update() = 0;
    // The phase offset the concrete object's parameters give, in cycles.
    virtual double GetPhase() const = 0;

    // Declares the switch on plugin: "Synchronization" (a space and the
    // suffix after it when there is one), identifier "sync" + suffix, off by
    // default, short name "Sync". The concrete object calls it before
    // declaring its own parameters.
    void InitParameterEnabled(MPlugin* plugin);

    // While the switch is on and the host's tempo is known (not negative):
    // the phase increment per sample; while the transport also plays at a
    // known song position: the phase (cycles since the song start, not
    // wrapped). What is not known is left as it is, and so is everything for
    // a sample rate below 1. Audio thread; allocates nothing.
    void Process(MMIDIState const& state, double& increment, double& phase, double sampleRate) const;

    bool IsOn() const { return synchronization.IsOn(); }

    // Cycles per whole note (four quarter notes).
    double syncRatio = -1.0;
    MParameterGroup synchronization;
    MStringT<60> identifierSuffix;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> onChange;
};
