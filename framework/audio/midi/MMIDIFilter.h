#pragma once

#include "midi/MMIDINoteParams.h"

// Asked by a parent MIDI processor before it passes an event on to the
// listener that this filter guards: true lets the event through. Each
// operation takes the arguments of the processor operation of the same name.
// Notes, controllers and the sustain pedal must be decided by every
// implementer; the other kinds pass unless overridden. Called on the thread
// that delivers the MIDI (the audio thread), under the parent's MIDI lock.
class MMIDIFilter
{
public:
    virtual bool ProcessNote(MMIDINoteParams& params) = 0;
    virtual bool ProcessMIDIController(int offset, double position, char channel, char controller, double value) = 0;
    virtual bool ProcessSustain(int offset, double position, char channel, char down, double value) = 0;
    virtual bool ProcessSostenuto(int, double, char, char, double) { return true; }
    virtual bool ProcessStop(int, double, char) { return true; }
    virtual bool ProcessAftertouch(MMIDINoteParams&) { return true; }
    virtual bool ProcessProgramChange(int, double, char, char) { return true; }
    virtual bool ProcessVolume(int, double, char, double) { return true; }
    virtual bool ProcessPanorama(int, double, char, double) { return true; }
    virtual bool ProcessPitchBend(int, double, char, double) { return true; }

protected:
    ~MMIDIFilter() = default;
};
