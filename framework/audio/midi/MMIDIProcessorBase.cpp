/*
 * Takes decoded MIDI events, passes them down a tree of listeners and keeps per-channel note
 * counts that both pedals act on. A note is forwarded first, then booked in the counts, and only
 * then shown to the ProcessNote hook, so the hook sees counts that include the event. Note offs
 * withheld by a pedal stay in the counts until its release, when ReleaseOne lowers them and sends
 * the note off to this processor alone. If the counts contradict each other, ProcessPanic drops
 * them. The handlers nest the MIDI lock, so it must be re-entrant for its thread.
 */
#include "midi/MMIDIProcessorBase.h"

#include <cstring>

#include "runtime/MException.h"
#include "threads/MLock.h"

namespace
{

bool ValidChannel(int channel)
{
    return channel >= 0 && channel < MMIDIProcessorBase::Channels;
}

bool ValidNote(int note)
{
    return note >= 0 && note < MMIDIProcessorBase::Notes;
}

} // namespace

// While the base is being constructed, this call runs the base ClearMIDI even if a derived class
// overrides it.
MMIDIProcessorBase::MMIDIProcessorBase()
{
    // The channels' counts are made at their first notes: an instance that
    // never hears one (nearly every module of a grid) leaves their pages
    // untouched.
    ClearMIDI();
}

MMIDIProcessorBase::~MMIDIProcessorBase() = default;

// Bit n of the mask stands for channel n, so a mask of 1 takes channel 0 only. The & 31 keeps the
// shift within the 32-bit mask. The flag is read through the pointer without a null check, so an
// owner that redirects it must keep its target alive.
bool MMIDIProcessorBase::Accepts(const MMIDIProcessorBase& listener, char channel) const
{
    return *listener.enabledFlag && ((listener.channelMask >> (static_cast<unsigned char>(channel) & 31u)) & 1u) != 0;
}

// The index is not checked here, so the caller must have validated the channel.
void MMIDIProcessorBase::UseChannel(int channel)
{
    // The counts of a channel not in use are never read: its first note
    // makes them, all zero.
    if (channelInUse[channel])
        return;
    std::memset(&channelNotes[channel], 0, sizeof(ChannelNotes));
    channelInUse[channel] = true;
}

// ---------------------------------------------------------------------------
// listeners

void MMIDIProcessorBase::AddListener(MMIDIProcessorBase* listener)
{
    // A processor listening to itself would forward each event to itself without end.
    if (listener == nullptr || listener == this)
        return;
    MLockerT<1> lock(midiLock);
    for (int i = 0; i < listeners.GetCount(); ++i)
        if (listeners[i] == listener)
            return;
    listeners.Add(listener);
}

void MMIDIProcessorBase::RemoveListener(MMIDIProcessorBase* listener)
{
    MLockerT<1> lock(midiLock);
    // Going backwards, a removal shifts only entries that have already been looked at.
    for (int i = listeners.GetCount() - 1; i >= 0; --i)
        if (listeners[i] == listener)
            listeners.Delete(i, false, true);
}

// The form for events without a condition of their own: takes is always true, leaving the enabled
// flag, the channel mask and the filter to decide.
template <class Passes, class Send>
void MMIDIProcessorBase::Broadcast(char channel, Passes&& passes, Send&& send)
{
    Broadcast(
        channel, [](MMIDIProcessorBase const&) { return true; }, passes, send);
}

// The filter belongs to the listener and is asked last, so it is not called for events that the
// listener would refuse anyway.
template <class Takes, class Passes, class Send>
void MMIDIProcessorBase::Broadcast(char channel, Takes&& takes, Passes&& passes, Send&& send)
{
    for (int i = 0; i < listeners.GetCount(); ++i)
    {
        MMIDIProcessorBase* listener = listeners[i];
        if (!Accepts(*listener, channel) || !takes(*listener))
            continue;
        if (listener->filter != nullptr && !passes(*listener->filter))
            continue;
        send(*listener);
    }
}

// ---------------------------------------------------------------------------
// handlers

void MMIDIProcessorBase::ClearMIDI()
{
    // Channel mask and filter play no part here: a listener is reset whenever it is enabled.
    // Volume, panorama, pitch bend and the bank numbers survive the reset.
    MLockerT<1> lock(midiLock);
    for (int i = 0; i < listeners.GetCount(); ++i)
        if (*listeners[i]->enabledFlag)
            listeners[i]->ClearMIDI();
    sustainDown = false;
    sostenutoDown = false;
    // The next note of a channel makes its counts again.
    std::memset(channelInUse, 0, sizeof(channelInUse));
    // Unlike the per-note counts, these arrays are read without a look at channelInUse, so they
    // have to be zeroed here.
    std::memset(heldOnChannel, 0, sizeof(heldOnChannel));
    std::memset(deferredTotal, 0, sizeof(deferredTotal));
    std::memset(heldTotal, 0, sizeof(heldTotal));
    heldInAll = 0;
}

void MMIDIProcessorBase::ProcessNote(MMIDINoteParams&)
{
    MLockerT<1> lock(midiLock);
    CheckConsistency();
}

// Goes straight to the hook, past forwarding and booking: the callers have already lowered the
// counts, and booking the note off again would lower them twice.
void MMIDIProcessorBase::ProcessNoteOffExternal(MMIDINoteParams& params)
{
    MLockerT<1> lock(midiLock);
    ProcessNote(params);
}

void MMIDIProcessorBase::ProcessNotePerform(MMIDINoteParams& params, char perform)
{
    MLockerT<1> lock(midiLock);
    // Listeners book the note in this same params object, writing heldBack and both counts.
    // Running this processor's own booking afterwards replaces them with its own values before its
    // ProcessNote is called.
    ProcessNotePerformForward(params, perform);
    ProcessNotePerformCore(params, perform);
}

void MMIDIProcessorBase::ProcessNotePerformForward(MMIDINoteParams& params, char)
{
    MLockerT<1> lock(midiLock);
    Broadcast(
        params.channel,
        [&](MMIDIProcessorBase const& listener)
        {
            // Both bounds are inclusive: 60 to 72 takes 72 but not 73. Compared as signed bytes, a
            // note of 128 or more turns negative and falls outside the default range 0 to 127.
            return static_cast<signed char>(params.note) >= static_cast<signed char>(listener.lowestNote) &&
                   static_cast<signed char>(params.note) <= static_cast<signed char>(listener.highestNote);
        },
        [&](MMIDIFilter& filter) { return filter.ProcessNote(params); },
        [&](MMIDIProcessorBase& listener) { listener.ProcessNotePerform(params, 1); });
}

void MMIDIProcessorBase::ProcessSustain(int offset, double position, char channel, char down, double value)
{
    MLockerT<1> lock(midiLock);
    // Listeners keep their own counts, so each needs the pedal event itself; the note offs
    // generated below are not forwarded to them.
    ProcessSustainForward(offset, position, channel, down, value);
    ProcessSustainCore(offset, position, channel, down, value);
}

void MMIDIProcessorBase::ProcessSustainForward(int offset, double position, char channel, char down, double value)
{
    MLockerT<1> lock(midiLock);
    Broadcast(
        channel, [&](MMIDIFilter& filter) { return filter.ProcessSustain(offset, position, channel, down, value); },
        [&](MMIDIProcessorBase& listener) { listener.ProcessSustain(offset, position, channel, down, value); });
}

void MMIDIProcessorBase::ProcessSostenuto(int offset, double position, char channel, char down, double value)
{
    MLockerT<1> lock(midiLock);
    ProcessSostenutoForward(offset, position, channel, down, value);
    ProcessSostenutoCore(offset, position, channel, down, value);
}

void MMIDIProcessorBase::ProcessSostenutoForward(int offset, double position, char channel, char down, double value)
{
    MLockerT<1> lock(midiLock);
    Broadcast(
        channel, [&](MMIDIFilter& filter) { return filter.ProcessSostenuto(offset, position, channel, down, value); },
        [&](MMIDIProcessorBase& listener) { listener.ProcessSostenuto(offset, position, channel, down, value); });
}

void MMIDIProcessorBase::ProcessAllNotesOff(int offset, double position)
{
    MLockerT<1> lock(midiLock);
    // Sent to every listener, whatever its enabled flag, channel mask or filter, so that one
    // disabled while notes sound can still end them.
    for (int i = 0; i < listeners.GetCount(); ++i)
        listeners[i]->ProcessAllNotesOff(offset, position);
    MCatchAll("MMIDIProcessorBase::ProcessAllNotesOff",
              [&]
              {
                  MLockerT<1> inner(midiLock);
                  for (int c = 0; c < Channels; ++c)
                  {
                      if (!channelInUse[c])
                          continue;
                      ChannelNotes& notes = channelNotes[c];
                      for (int k = 0; k < Notes; ++k)
                      {
                          // Both pedals lose their hold before the note offs go out, so nothing is
                          // left for a later pedal release to send again.
                          notes.deferred[k] = 0;
                          notes.captured[k] = 0;
                          while (notes.held[k] > 0)
                          {
                              // The channel's count is the sum over its notes, so it cannot run
                              // out while one of them is still held. If it does, the counts are
                              // unusable: panic clears them, and the return skips the remaining
                              // notes.
                              if (heldOnChannel[c] < 1)
                              {
                                  ProcessPanic();
                                  return;
                              }
                              // Lowered before the note off is built, so the hook is told what
                              // remains: three held instances produce note offs with noteCount 2,
                              // 1 and 0.
                              --notes.held[k];
                              --heldOnChannel[c];
                              MMIDINoteParams off;
                              off.sampleOffset = offset;
                              off.position = position;
                              off.channel = static_cast<char>(c);
                              off.note = static_cast<std::uint8_t>(k);
                              off.kind = MMIDINoteParams::NoteOff;
                              off.noteCount = notes.held[k];
                              off.channelCount = heldOnChannel[c];
                              ProcessNoteOffExternal(off);
                          }
                          UpdateNotesForAllChannels(k);
                      }
                      heldOnChannel[c] = 0;
                  }
                  // Also puts both pedals up and takes every channel out of use, so the next note
                  // on each starts from zero counts.
                  ClearMIDI();
              });
}

// Sends no note offs: the counts are simply dropped. A derived class with sounding voices has to
// end them in its own override of this handler or of ClearMIDI.
void MMIDIProcessorBase::ProcessPanic()
{
    MLockerT<1> lock(midiLock);
    for (int i = 0; i < listeners.GetCount(); ++i)
        if (*listeners[i]->enabledFlag)
            listeners[i]->ProcessPanic();
    ClearMIDI();
}

void MMIDIProcessorBase::ProcessStop(int offset, double position, char channel)
{
    MLockerT<1> lock(midiLock);
    Broadcast(
        channel, [&](MMIDIFilter& filter) { return filter.ProcessStop(offset, position, channel); },
        [&](MMIDIProcessorBase& listener) { listener.ProcessStop(offset, position, channel); });
    // The channel only selects who receives the stop; this call ends the notes of all channels.
    ProcessAllNotesOff(offset, position);
}

// Keeps no state and does not check the note, because channel pressure arrives with note 255,
// which must never be used as an index into the counts.
void MMIDIProcessorBase::ProcessAftertouch(MMIDINoteParams& params)
{
    MLockerT<1> lock(midiLock);
    Broadcast(
        params.channel, [&](MMIDIFilter& filter) { return filter.ProcessAftertouch(params); },
        [&](MMIDIProcessorBase& listener) { listener.ProcessAftertouch(params); });
}

void MMIDIProcessorBase::ProcessProgramChange(int offset, double position, char channel, char program)
{
    MLockerT<1> lock(midiLock);
    Broadcast(
        channel, [&](MMIDIFilter& filter) { return filter.ProcessProgramChange(offset, position, channel, program); },
        [&](MMIDIProcessorBase& listener) { listener.ProcessProgramChange(offset, position, channel, program); });
}

void MMIDIProcessorBase::ProcessVolume(int offset, double position, char channel, double value)
{
    MLockerT<1> lock(midiLock);
    // One value serves all channels, so the latest event wins. It is stored even when no listener
    // takes the event.
    volume = value;
    Broadcast(
        channel, [&](MMIDIFilter& filter) { return filter.ProcessVolume(offset, position, channel, value); },
        [&](MMIDIProcessorBase& listener) { listener.ProcessVolume(offset, position, channel, value); });
}

void MMIDIProcessorBase::ProcessPanorama(int offset, double position, char channel, double value)
{
    MLockerT<1> lock(midiLock);
    panorama = value;
    Broadcast(
        channel, [&](MMIDIFilter& filter) { return filter.ProcessPanorama(offset, position, channel, value); },
        [&](MMIDIProcessorBase& listener) { listener.ProcessPanorama(offset, position, channel, value); });
}

void MMIDIProcessorBase::ProcessPitchBend(int offset, double position, char channel, double value)
{
    MLockerT<1> lock(midiLock);
    // Also shared by all channels; the decoder delivers values from -1.0 to just below 1.0.
    pitchBend = value;
    Broadcast(
        channel, [&](MMIDIFilter& filter) { return filter.ProcessPitchBend(offset, position, channel, value); },
        [&](MMIDIProcessorBase& listener) { listener.ProcessPitchBend(offset, position, channel, value); });
}

bool MMIDIProcessorBase::ProcessMIDIController(int offset, double position, char channel, char controller, double value)
{
    bool result = false;
    MCatchAll("MMIDIProcessorBase::ProcessMIDIController",
              [&]
              {
                  MLockerT<1> lock(midiLock);
                  Broadcast(
                      channel,
                      [&](MMIDIFilter& filter)
                      { return filter.ProcessMIDIController(offset, position, channel, controller, value); },
                      [&](MMIDIProcessorBase& listener)
                      {
                          // The call stands in the condition so that every accepting listener gets
                          // the controller, even after an earlier one has reported it as handled.
                          if (listener.ProcessMIDIController(offset, position, channel, controller, value))
                              result = true;
                      });
                  // Runs whether or not a listener handled the controller; the listeners' answer
                  // only affects the returned result.
                  switch (controller)
                  {
                  case 7:
                      ProcessVolume(offset, position, channel, value);
                      result = true;
                      break;
                  case 10:
                  {
                      // Maps 0 to 1 onto -1 to 1. The decoder turns data byte 64 into 63 / 126 =
                      // 0.5, which lands exactly on the centre, 0. The clamp below catches callers
                      // that pass values outside 0 to 1.
                      double pan = 2.0 * value - 1.0;
                      pan = pan < -1.0 ? -1.0 : (pan > 1.0 ? 1.0 : pan);
                      ProcessPanorama(offset, position, channel, pan);
                      result = true;
                      break;
                  }
                  case 64:
                      // With the default threshold of 0.5, data byte 64 (0.5) is pedal down and 63
                      // (62 / 126, about 0.49) is pedal up.
                      ProcessSustain(offset, position, channel, value >= pedalThreshold ? 1 : 0, value);
                      result = true;
                      break;
                  case 66:
                      ProcessSostenuto(offset, position, channel, value >= pedalThreshold ? 1 : 0, value);
                      result = true;
                      break;
                  case 123:
                      // The channel is not passed on: the controller ends the notes of all
                      // channels, whichever one it came in on.
                      ProcessAllNotesOff(offset, position);
                      result = true;
                      break;
                  case 126:
                      ProcessStop(offset, position, channel);
                      result = true;
                      break;
                  default:
                      break;
                  }
              });
    return result;
}

// ---------------------------------------------------------------------------
// bookkeeping

void MMIDIProcessorBase::ProcessNotePerformCore(MMIDINoteParams& params, char forward)
{
    MCatchAll("MMIDIProcessorBase::ProcessNotePerformCore",
              [&]
              {
                  MLockerT<1> lock(midiLock);
                  const int c = static_cast<unsigned char>(params.channel);
                  const int k = params.note;
                  // Leaves before any count is touched, and without calling ProcessNote.
                  if (!ValidChannel(c) || !ValidNote(k))
                      return;
                  UseChannel(c);
                  ChannelNotes& notes = channelNotes[c];
                  if (params.kind == MMIDINoteParams::NoteOn)
                  {
                      // Counts instances, not keys: the same note played twice without a note off
                      // is held twice and needs two releases.
                      ++notes.held[k];
                      ++heldOnChannel[c];
                      params.heldBack = sustainDown;
                  }
                  else if (sustainDown)
                  {
                      // The instance stays in held as well, since it still sounds; deferred only
                      // records that a note off is owed when the pedal comes up.
                      ++notes.deferred[k];
                      params.heldBack = true;
                  }
                  else if (notes.captured[k] < notes.held[k])
                  {
                      if (notes.held[k] > 0)
                      {
                          --notes.held[k];
                          --heldOnChannel[c];
                      }
                      params.heldBack = false;
                  }
                  else
                      params.heldBack = true;
                  if (notes.held[k] < 0)
                      notes.held[k] = 0;
                  if (heldOnChannel[c] < 0)
                      heldOnChannel[c] = 0;
                  params.noteCount = notes.held[k];
                  params.channelCount = heldOnChannel[c];
                  // A channel can never hold fewer instances than one of its notes. When it does,
                  // the event is not passed to ProcessNote.
                  if (heldOnChannel[c] < notes.held[k])
                      ProcessPanic();
                  else
                  {
                      // Totals are refreshed before the hook, so the getters already reflect this
                      // event when an override reads them.
                      UpdateNotesForAllChannels(k);
                      if (forward != 0)
                          ProcessNote(params);
                  }
              });
}

// Expects a valid channel that is in use. The counts are lowered first, so the note off carries
// what remains and the totals agree with it.
void MMIDIProcessorBase::ReleaseOne(int offset, double position, int c, int k)
{
    ChannelNotes& notes = channelNotes[c];
    if (notes.held[k] > 0)
        --notes.held[k];
    if (heldOnChannel[c] > 0)
        --heldOnChannel[c];
    UpdateNotesForAllChannels(k);
    MMIDINoteParams off;
    off.sampleOffset = offset;
    off.position = position;
    off.channel = static_cast<char>(c);
    off.note = static_cast<std::uint8_t>(k);
    off.kind = MMIDINoteParams::NoteOff;
    off.noteCount = notes.held[k];
    off.channelCount = heldOnChannel[c];
    ProcessNoteOffExternal(off);
}

void MMIDIProcessorBase::ProcessSustainCore(int offset, double position, char, char down, double)
{
    MCatchAll("MMIDIProcessorBase::ProcessSustain",
              [&]
              {
                  MLockerT<1> lock(midiLock);
                  // With sustain disabled a press counts as pedal up, and the code goes on to
                  // release whatever is still deferred.
                  sustainDown = sustainEnabled && down != 0;
                  if (sustainDown)
                      return;
                  // One pedal for all channels: a release on any channel
                  // releases the deferred notes of all of them.
                  for (int c = 0; c < Channels; ++c)
                  {
                      if (!channelInUse[c])
                          continue;
                      for (int k = 0; k < Notes; ++k)
                      {
                          const int n = channelNotes[c].deferred[k];
                          if (n <= 0)
                              continue;
                          // Cleared before the loop, so the totals that ReleaseOne recomputes no
                          // longer include these deferrals.
                          channelNotes[c].deferred[k] = 0;
                          const int m = channelNotes[c].captured[k];
                          // Instances that sostenuto captured stay held. With 2 deferred and 1
                          // captured, one note off goes out here and the other waits for the
                          // sostenuto release.
                          for (int i = m; i < n; ++i)
                              ReleaseOne(offset, position, c, k);
                      }
                  }
              });
}

void MMIDIProcessorBase::ProcessSostenutoCore(int offset, double position, char channel, char down, double)
{
    MCatchAll("MMIDIProcessorBase::ProcessSostenuto",
              [&]
              {
                  MLockerT<1> lock(midiLock);
                  sostenutoDown = sostenutoEnabled && down != 0;
                  if (sostenutoDown)
                  {
                      const int c = static_cast<unsigned char>(channel);
                      // The snapshot covers only the event's channel. Notes played afterwards
                      // raise held above captured, so their note offs still take effect at once. A
                      // channel not in use has no counts to copy.
                      if (ValidChannel(c) && channelInUse[c])
                          std::memcpy(channelNotes[c].captured, channelNotes[c].held, sizeof(channelNotes[c].held));
                      return;
                  }
                  for (int c = 0; c < Channels; ++c)
                  {
                      if (!channelInUse[c])
                          continue;
                      for (int k = 0; k < Notes; ++k)
                      {
                          const int n = channelNotes[c].captured[k];
                          if (n <= 0)
                              continue;
                          channelNotes[c].captured[k] = 0;
                          const int m = channelNotes[c].deferred[k];
                          // Instances whose note off the sustain pedal still owes are left to it.
                          // With 1 captured and 1 deferred nothing is sent here; captured is now
                          // 0, so the sustain release sends the note off.
                          for (int i = m; i < n; ++i)
                              ReleaseOne(offset, position, c, k);
                      }
                  }
              });
}

// Sums afresh instead of adjusting the old totals, so an earlier deviation cannot build up.
// Callers change the counts first and call this afterwards.
void MMIDIProcessorBase::UpdateNotesForAllChannels(int note)
{
    if (!ValidNote(note))
        return;
    MLockerT<1> lock(midiLock);
    int deferred = 0;
    int held = 0;
    int all = 0;
    for (int c = 0; c < Channels; ++c)
    {
        if (!channelInUse[c])
            continue;
        deferred += channelNotes[c].deferred[note];
        held += channelNotes[c].held[note];
        // Adds whole channels, not just this note, so heldInAll covers every held instance.
        all += heldOnChannel[c];
    }
    deferredTotal[note] = deferred;
    heldTotal[note] = held;
    heldInAll = all;
}

// ---------------------------------------------------------------------------
// counters

bool MMIDIProcessorBase::HasCounts(int channel, int note) const
{
    // The order matters: channelInUse may be indexed only after the channel is known to be valid.
    // A channel not in use has to read as 0, because its stored counts are leftovers.
    return ValidChannel(channel) && ValidNote(note) && channelInUse[channel];
}

int MMIDIProcessorBase::GetHeldCount(int channel, int note) const
{
    return HasCounts(channel, note) ? channelNotes[channel].held[note] : 0;
}

int MMIDIProcessorBase::GetDeferredCount(int channel, int note) const
{
    return HasCounts(channel, note) ? channelNotes[channel].deferred[note] : 0;
}

int MMIDIProcessorBase::GetCapturedCount(int channel, int note) const
{
    return HasCounts(channel, note) ? channelNotes[channel].captured[note] : 0;
}

int MMIDIProcessorBase::GetHeldOnChannel(int channel) const
{
    // Needs no look at channelInUse, since ClearMIDI zeroes this array itself.
    return ValidChannel(channel) ? heldOnChannel[channel] : 0;
}

int MMIDIProcessorBase::GetHeldTotal(int note) const
{
    return ValidNote(note) ? heldTotal[note] : 0;
}

int MMIDIProcessorBase::GetDeferredTotal(int note) const
{
    return ValidNote(note) ? deferredTotal[note] : 0;
}
