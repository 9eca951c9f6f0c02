#pragma once

#include <cstdint>

#include "containers/MList.h"
#include "midi/MMIDIFilter.h"
#include "midi/MMIDINoteParams.h"

class MSynchronizer;

// The MIDI processing base: virtual handlers for decoded events and a list
// of listener processors (borrowed, never deleted here) that receive each
// event first when they accept its channel and their filter lets it
// through. Events arrive on the audio thread; every handler holds the MIDI
// lock (when the owner set one); the listener list changes only under it.
class MMIDIProcessorBase
{
public:
    MMIDIProcessorBase() = default;
    virtual ~MMIDIProcessorBase();
    MMIDIProcessorBase(const MMIDIProcessorBase&) = delete;
    MMIDIProcessorBase& operator=(const MMIDIProcessorBase&) = delete;

    virtual void ClearMIDI();
    virtual void ProcessNote(MMIDINoteParams& params);
    virtual void ProcessNoteOffExternal(MMIDINoteParams& params);
    virtual void ProcessNotePerform(MMIDINoteParams& params, char perform);
    virtual void ProcessAllNotesOff(int offset, double position);
    virtual void ProcessSustain(int offset, double position, char channel, char down, double value);
    virtual void ProcessSostenuto(int offset, double position, char channel, char down, double value);
    virtual void ProcessPanic();
    virtual void ProcessStop(int offset, double position, char channel);
    virtual void ProcessAftertouch(MMIDINoteParams& params);
    // Offers the change to every enabled listener whose channel mask has the
    // channel and whose filter (if any) accepts it.
    virtual void ProcessProgramChange(int offset, double position, char channel, char program);
    virtual void ProcessVolume(int offset, double position, char channel, double value);
    virtual void ProcessPanorama(int offset, double position, char channel, double value);
    virtual void ProcessPitchBend(int offset, double position, char channel, double value);
    virtual bool ProcessMIDIController(int offset, double position, char channel, char controller, double value);

    // Registers and removes a listener under the MIDI lock, so that the audio
    // thread never walks a list that is being changed. Adding a listener
    // twice keeps one entry.
    void AddListener(MMIDIProcessorBase* listener);
    void RemoveListener(MMIDIProcessorBase* listener);
    int GetListenerCount() const { return listeners.GetCount(); }

    bool enabled = true;
    bool* enabledFlag = &enabled; // what a parent reads; owners may redirect it
    double pitchBend = 0.0;
    MPointerList<MMIDIProcessorBase, 0> listeners;
    std::uint32_t channelMask = 0xFFFFFFFFu; // channels accepted as a listener
    std::uint8_t lowestNote = 0;
    std::uint8_t highestNote = 127;
    MMIDIFilter* filter = nullptr;
    MSynchronizer* midiLock = nullptr;

private:
    bool Accepts(const MMIDIProcessorBase& listener, char channel) const;
};
