#pragma once

#include <cstdint>

#include "modulation/MModulationManagerVoice.h"

// What the plug-in core knows of one voice while it is processed: its slot,
// the note that started it, its MIDI channel (counted from 0) and velocity
// (0 to 1), its modulation streams and drift states, and its own random
// state. The voice allocator keeps the rest of a voice's state in its own
// data. Voice processing gets the record as const: the modulation part and
// the random state change as the voice's modulation is generated. Audio
// thread.
struct MVoiceInfo
{
    int slot = 0;
    int note = -1;
    int channel = 0;
    double velocity = 0.0;
    mutable MModulationManagerVoice modulation;
    // A 48-bit state in the low bits.
    mutable std::uint64_t randomState = 0;

    // The next uniform number in [0, 1) of the voice: the drand48 recurrence
    // x := (x * 0x5DEECE66D + 11) mod 2^48, bits 16..47 of the new state
    // (2^32 - 1 read as 0) times 2^-32.
    double DrawRandom() const
    {
        randomState = (randomState * 0x5DEECE66Dull + 11u) & ((std::uint64_t(1) << 48) - 1);
        std::uint32_t u = static_cast<std::uint32_t>(randomState >> 16);
        if (u == 0xFFFFFFFFu)
            u = 0;
        return u * 2.3283064365386963e-10;
    }
};
