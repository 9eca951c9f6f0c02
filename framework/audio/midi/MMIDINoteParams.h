#pragma once

#include <cstdint>

// One note or pressure event: filled by the decoder and completed by the
// note bookkeeping of MMIDIProcessorBase. A small value that lives on the
// stack of the handler chain.
struct MMIDINoteParams
{
    enum Kind : std::uint8_t
    {
        NoteOff = 0,
        NoteOn = 1,
        Pressure = 2
    };

    int sampleOffset = 0;  // within the block
    double position = 0.0; // beats
    char channel = 0;      // 0-15
    std::uint8_t note = 0; // 0-127; 255 for channel pressure
    std::uint8_t kind = NoteOff;
    double velocity = 0.0; // velocity or pressure, 0..1
    int noteCount = 0;     // instances of this note held on the channel after the event
    int channelCount = 0;  // notes held on the channel after the event
    bool heldBack = false; // note on: the sustain pedal state; note off: released later by a pedal
};
