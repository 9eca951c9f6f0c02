#pragma once

#include "midi/MMIDIOutBase.h"
#include "midi/MMIDIProcessorBase.h"
#include "midi/MMIDIState.h"

// Turns raw MIDI channel messages into the handlers of MMIDIProcessorBase.
// The plug-in base owns one and feeds it the host's MIDI events while it cuts
// the block into sub-blocks; the owner keeps the transport copy current
// before every block. Called on the audio thread; allocates nothing.
class MMIDIProcessor : public MMIDIProcessorBase, public MMIDIOutBase
{
public:
    MMIDIProcessor();

    // Decodes one message of up to three bytes at a sample offset within the
    // block; only as many bytes are read as the status needs. Returns 1 for a
    // handled note, pressure or bend, the handler's result for a controller,
    // 0 for program changes, everything that is not a channel message (no
    // running status) and after an exception.
    int ProcessMIDIEvent(int sampleOffset, char* message);

    MMIDIState midiState; // tempo, block start position and sample rate are read
};
