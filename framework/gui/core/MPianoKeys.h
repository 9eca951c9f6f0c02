#pragma once

#include <cstdint>

// One key of an octave of the piano control, from C: the right edge of the
// key's upper part and of its lower part, in standard units from the
// octave's left edge, and 1 for a black key.
struct MPianoKey
{
    std::int32_t UpperRight;
    std::int32_t LowerRight;
    std::int32_t Black;
};

// The twelve keys of an octave, set at load; read only afterwards.
extern MPianoKey PianoKeys[12];
