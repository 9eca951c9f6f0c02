#pragma once

// What the plug-in core knows of one voice while it is processed: its slot,
// the note that started it, its MIDI channel (counted from 0) and velocity
// (0 to 1). The voice allocator keeps the rest of a voice's state in its own
// data. Audio thread.
struct MVoiceInfo
{
    int slot = 0;
    int note = -1;
    int channel = 0;
    double velocity = 0.0;
};
