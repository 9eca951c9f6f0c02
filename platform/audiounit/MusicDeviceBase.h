#pragma once

#include "AUBase.h"

// The MIDI half of a unit: the host's MIDI and system-exclusive calls, which
// a derived unit answers (the defaults accept and drop them).
class AUMIDIBase
{
public:
    virtual ~AUMIDIBase() = default;
    virtual OSStatus MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset);
    virtual OSStatus SysEx(UInt8 const* data, UInt32 length);
};

// A unit that also takes notes: the effect that accepts MIDI and the
// instrument both stand on it.
class MusicDeviceBase : public AUBase, public AUMIDIBase
{
public:
    MusicDeviceBase(AudioComponentInstance instance, UInt32 inputs, UInt32 outputs);

    virtual OSStatus StartNote(MusicDeviceInstrumentID instrument, MusicDeviceGroupID group, NoteInstanceID* note,
                               UInt32 offset, MusicDeviceNoteParams const& params);
    virtual OSStatus StopNote(MusicDeviceGroupID group, NoteInstanceID note, UInt32 offset);

    // The Component Manager road of every call but open: the arguments are
    // read from the record (last argument first). Close runs PreDestructor
    // and deletes the unit. An unknown selector gives badComponentSelector.
    static OSStatus ComponentEntryDispatch(ComponentParameters* params, MusicDeviceBase* unit);
};

// The selector table of the AudioComponent road: each entry finds the unit
// in the instance block it is called with.
struct AUMusicLookup
{
    static AudioComponentMethod Lookup(SInt16 selector);
};

// The unit behind an instance block of the AudioComponent road (null before
// a successful open).
MusicDeviceBase* MusicDeviceFromInstanceBlock(void* self) noexcept;
