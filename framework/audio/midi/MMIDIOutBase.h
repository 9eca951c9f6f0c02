#pragma once

// The secondary base through which a plug-in emits MIDI (the arpeggiator
// sends its notes this way). The base drops every message; the plug-in
// overrides GenerateMIDIEvent to pass the message to the host. Called on the
// audio thread.
class MMIDIOutBase
{
public:
    // Builds {0x80 or 0x90 with the channel, note, velocity * 127 rounded
    // (held to 0..127), 1} and passes it to GenerateMIDIEvent.
    void GenerateNote(int sampleOffset, char channel, char note, double velocity, char on);
    virtual void GenerateMIDIEvent(int sampleOffset, char* message);

protected:
    MMIDIOutBase() = default;
    ~MMIDIOutBase() = default;
};
