#pragma once

// What a voice is playing: its note, MIDI channel (counted from 0) and
// velocity (0 to 1). A small value handed to the voice operations.
struct MVoiceInfo
{
    int note = 0;
    int channel = 0;
    double velocity = 0.0;
};
