#pragma once

#include "midi/MMIDIProcessorBase.h"

class MXmlStore;

// The "MIDI reset - (Re)Trigger" filter of an LFO: watches the notes that
// reach it and calls the owner's MIDIReset for those that pass its settings.
// The owner (the LFO) derives from it, provides MIDIReset and stores these
// settings with its own. Notes arrive on the audio thread; Store runs on the
// main thread while no block is processed.
class MMIDIResetProcessor : public MMIDIProcessorBase
{
public:
    MMIDIResetProcessor();

    // Calls MIDIReset when retriggering is on and the note passes the note
    // on / note off, note range, channel and velocity settings.
    void ProcessNote(MMIDINoteParams& params) override;
    virtual void MIDIReset() = 0;

    // 1.0 when a single shot restarts, else 1 - 1/8192.
    double GetOscillatorMax() const;

    // Two-way: saving writes only values that differ from the defaults;
    // loading resets every missing attribute to its default.
    void Store(MXmlStore& store);

    bool noteOn = true;
    bool noteOnOnlyFirst = false;
    bool noteOff = false;
    bool noteOffOnlyLast = false;
    double minVelocity = 0.0;
    double maxVelocity = 1.0;
    int minNote = 0;
    int maxNote = 127;
    int channel = 0; // 0 = any, else the channel number + 1
    double phase = 0.0;
    bool retriggerEnabled = false; // stored as "Enabled"
    bool singleShot = false;
    bool singleShotReset = true;
};
