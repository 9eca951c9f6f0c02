#pragma once

#include "midi/MMIDIOutBase.h"
#include "midi/MMIDIProcessorBase.h"
#include "midi/MMIDIState.h"

// A MIDI processor that can also emit MIDI, with the owner's copy of the
// host transport. The plug-in base is one. Audio thread.
class MMIDIProcessor : public MMIDIProcessorBase, public MMIDIOutBase
{
public:
    MMIDIProcessor() = default;

    MMIDIState midiState;
};
