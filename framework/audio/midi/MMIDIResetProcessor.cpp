/*
 * Checks each booked note against the trigger settings and calls MIDIReset when all of them match.
 * It relies on channelCount already including the event.
 */
#include "midi/MMIDIResetProcessor.h"

#include "threads/MLock.h"
#include "xml/MXmlStore.h"

MMIDIResetProcessor::MMIDIResetProcessor()
{
    name = MStringT<60>("MIDI reset - (Re)Trigger");
}

void MMIDIResetProcessor::ProcessNote(MMIDINoteParams& params)
{
    MLockerT<1> lock(midiLock);
    if (!retriggerEnabled)
        return;
    if (params.kind == MMIDINoteParams::NoteOn)
    {
        // The first note on a silent channel arrives with channelCount 1, so a larger count means
        // others are held.
        if (!noteOn || (noteOnOnlyFirst && params.channelCount > 1))
            return;
    }
    else if (params.kind == MMIDINoteParams::NoteOff)
    {
        // The last release leaves channelCount at 0.
        if (!noteOff || (noteOffOnlyLast && params.channelCount != 0))
            return;
    }
    else
        return;
    if (params.note < minNote || params.note > maxNote)
        return;
    // 0 accepts every channel; 1 to 16 match the zero-based 0 to 15.
    if (channel != 0 && channel != params.channel + 1)
        return;
    // The small tolerance keeps rounding from rejecting a velocity that sits exactly on a bound.
    if (minVelocity - 1e-10 > params.velocity || params.velocity - 1e-10 > maxVelocity)
        return;
    MIDIReset();
}

double MMIDIResetProcessor::GetOscillatorMax() const
{
    return singleShotReset ? 1.0 : 0.9998779296875;
}

// The strings identify the stored settings, so renaming one would cut it off from data already
// saved.
void MMIDIResetProcessor::Store(MXmlStore& store)
{
    store.Store("Enabled", retriggerEnabled, false);
    store.Store("NoteOn", noteOn, true);
    store.Store("NoteOnOnlyFirst", noteOnOnlyFirst, false);
    store.Store("NoteOff", noteOff, false);
    store.Store("NoteOffOnlyLast", noteOffOnlyLast, false);
    store.Store("MinVelocity", minVelocity, 0.0);
    store.Store("MaxVelocity", maxVelocity, 1.0);
    store.Store("Channel", channel, 0);
    store.Store("MinNote", minNote, 0);
    store.Store("MaxNote", maxNote, 127);
    store.Store("Phase", phase, 0.0);
    store.Store("SingleShot", singleShot, false);
    store.Store("SingleShotReset", singleShotReset, true);
}
