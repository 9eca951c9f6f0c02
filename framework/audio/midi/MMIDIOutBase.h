#pragma once

// The secondary base through which a plug-in emits MIDI. The base drops
// every message; the plug-in overrides GenerateMIDIEvent to pass the message
// to the host. Called on the audio thread.
class MMIDIOutBase
{
public:
    virtual void GenerateMIDIEvent(int sampleOffset, char* message);

protected:
    MMIDIOutBase() = default;
    ~MMIDIOutBase() = default;
};
