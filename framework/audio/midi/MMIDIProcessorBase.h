#pragma once

#include <cstdint>

#include "containers/MList.h"
#include "midi/MMIDIFilter.h"
#include "midi/MMIDINoteParams.h"
#include "text/MString.h"

class MSynchronizer;

// The MIDI state machine: receives decoded events through virtual handlers,
// counts the notes held on every channel (with the sustain and sostenuto
// pedals), maps the standard controllers to handlers and passes every event
// on to its listeners first. Plug-ins, modules, LFOs and the arpeggiator are
// MIDI processors; listeners are other processors that an owner registers
// (borrowed, never deleted here).
//
// Events arrive on the audio thread. Every handler holds the MIDI lock (when
// an owner set one) for its whole run; the owner's lock must be one that is
// held only for short sections, such as the plug-in's automation lock. The
// note counters are fixed arrays inside the object, so no handler allocates;
// only AddListener may grow the listener list (set-up, main thread).
class MMIDIProcessorBase
{
public:
    static constexpr int Channels = 16;
    static constexpr int Notes = 128;

    MMIDIProcessorBase();
    virtual ~MMIDIProcessorBase();
    MMIDIProcessorBase(const MMIDIProcessorBase&) = delete;
    MMIDIProcessorBase& operator=(const MMIDIProcessorBase&) = delete;

    // Every enabled listener's ClearMIDI, both pedals up, every channel's
    // counts and all totals zero.
    virtual void ClearMIDI();
    // The hook through which a processor reacts to a booked note; the base
    // does nothing.
    virtual void ProcessNote(MMIDINoteParams& params);
    // ProcessNote for the note-offs that the bookkeeping generates (pedal
    // releases, all notes off).
    virtual void ProcessNoteOffExternal(MMIDINoteParams& params);
    // Entry point of every note on and note off: forwards, then books the
    // note and, when perform is set and the counts are consistent, calls
    // ProcessNote.
    virtual void ProcessNotePerform(MMIDINoteParams& params, char perform);
    // Every listener's ProcessAllNotesOff, then a note off for every held
    // instance of every note, then ClearMIDI.
    virtual void ProcessAllNotesOff(int offset, double position);
    virtual void ProcessSustain(int offset, double position, char channel, char down, double value);
    virtual void ProcessSostenuto(int offset, double position, char channel, char down, double value);
    // Every enabled listener's ProcessPanic, then ClearMIDI.
    virtual void ProcessPanic();
    // Forwards, then this processor's ProcessAllNotesOff.
    virtual void ProcessStop(int offset, double position, char channel);
    virtual void ProcessAftertouch(MMIDINoteParams& params);
    virtual void ProcessProgramChange(int offset, double position, char channel, char program);
    virtual void ProcessVolume(int offset, double position, char channel, double value);
    virtual void ProcessPanorama(int offset, double position, char channel, double value);
    virtual void ProcessPitchBend(int offset, double position, char channel, double value);
    // Offers the controller to the listeners, then handles 7 (volume), 10
    // (panorama), 64 (sustain), 66 (sostenuto), 123 (all notes off) and 126
    // (stop). True when handled here or by a listener.
    virtual bool ProcessMIDIController(int offset, double position, char channel, char controller, double value);

    // The forwarding steps of the note and sustain handlers.
    void ProcessNotePerformForward(MMIDINoteParams& params, char perform);
    void ProcessSustainForward(int offset, double position, char channel, char down, double value);
    void ProcessSostenutoForward(int offset, double position, char channel, char down, double value);
    // The bookkeeping steps.
    void ProcessNotePerformCore(MMIDINoteParams& params, char forward);
    void ProcessSustainCore(int offset, double position, char channel, char down, double value);
    void ProcessSostenutoCore(int offset, double position, char channel, char down, double value);
    // Recomputes the totals of one note over the channels in use.
    void UpdateNotesForAllChannels(int note);
    void CheckConsistency() {}

    // Registers and removes a listener under the MIDI lock, so that the
    // audio thread never walks a list that is being changed. Adding a
    // listener twice keeps one entry.
    void AddListener(MMIDIProcessorBase* listener);
    void RemoveListener(MMIDIProcessorBase* listener);
    int GetListenerCount() const { return listeners.GetCount(); }

    // The counters, for owners and tests. Out-of-range channels and notes
    // read as 0.
    int GetHeldCount(int channel, int note) const;
    int GetDeferredCount(int channel, int note) const;
    int GetCapturedCount(int channel, int note) const;
    int GetHeldOnChannel(int channel) const;
    int GetHeldTotal(int note) const;
    int GetDeferredTotal(int note) const;
    int GetHeldInAll() const { return heldInAll; }

    bool enabled = true;
    bool* enabledFlag = &enabled; // what a parent reads; owners may redirect it
    MStringT<60> name;
    double volume = 0.5;
    double panorama = 0.0;
    double pitchBend = 0.0;
    MPointerList<MMIDIProcessorBase, 0> listeners;
    std::uint32_t channelMask = 0xFFFFFFFFu; // channels accepted as a listener
    std::uint8_t lowestNote = 0;             // notes accepted as a listener
    std::uint8_t highestNote = 127;
    bool sustainEnabled = true;
    bool sostenutoEnabled = true;
    std::uint8_t lastController = 255; // the last controller 0-31 seen by the decoder; 255 = none
    std::uint8_t lastControllerValue = 0;
    double pedalThreshold = 0.5;
    bool sustainDown = false;
    bool sostenutoDown = false;
    int bank[Channels] = {};
    MMIDIFilter* filter = nullptr;
    MSynchronizer* midiLock = nullptr;

private:
    // The counts of one channel, in use from its first note until ClearMIDI
    // (made all zero at that note; not read while not in use).
    struct ChannelNotes
    {
        int deferred[Notes]; // note offs held back by the sustain pedal
        int captured[Notes]; // held counts taken when the sostenuto pedal went down
        int held[Notes];     // instances sounding
    };

    bool Accepts(const MMIDIProcessorBase& listener, char channel) const;
    // An event handed to every listener that takes the channel, that
    // takes(listener) (when given) and that its filter, where it has one,
    // lets through (passes(filter)): send(listener) delivers it. The caller
    // holds the MIDI lock.
    template <class Passes, class Send>
    void Broadcast(char channel, Passes&& passes, Send&& send);
    template <class Takes, class Passes, class Send>
    void Broadcast(char channel, Takes&& takes, Passes&& passes, Send&& send);
    // Lowers the held counts of (channel, note) once and sends the note off.
    void ReleaseOne(int offset, double position, int channel, int note);
    void UseChannel(int channel);
    // Whether (channel, note) is valid and the channel's counts are in use.
    bool HasCounts(int channel, int note) const;

    ChannelNotes channelNotes[Channels];
    bool channelInUse[Channels] = {};
    int heldOnChannel[Channels] = {};
    int deferredTotal[Notes] = {};
    int heldTotal[Notes] = {};
    int heldInAll = 0;
};
