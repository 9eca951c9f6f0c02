#pragma once

#include <cstdint>

#include "text/MString.h"

class MAudioBuffer;

// The impulse responses the phat dynamics module ships with, all of them
// our own synthesis: stereo noise (an independent generator per channel)
// through a one-pole low-pass whose corner glides down over the response,
// so that the highs die first, shaped by an exponential decay that reaches
// -60 dB at the decay time. A plate starts dense within a millisecond; a room
// waits for its predelay, scatters a few early reflections and lets its
// diffuse tail build up over 15 ms. No direct sound: the module mixes the
// dry signal itself. The peak over both channels is 0.5. Deterministic: the
// same design gives the same samples on every machine.
namespace MImpulseResponseLibrary
{
struct Design
{
    char const* path;     // below the library folder, with its extension
    bool room;            // early reflections and a slow build-up
    double decay;         // seconds to -60 dB
    double brightStart;   // low-pass corner at the start, Hz
    double brightEnd;     // low-pass corner at the end, Hz
    double predelay;      // seconds before the first sound
    int earlyReflections; // discrete reflections (rooms)
    double earlySpan;     // seconds after the predelay they spread over
    std::uint64_t seed;
};

constexpr double SampleRate = 48000.0;

int GetDesignCount();
Design const& GetDesign(int index);
// The response of a design: two channels at SampleRate, 1.1 decay times
// long, with a source depth of 24 bits.
void Render(Design const& design, MAudioBuffer& response);
// Writes every design as FLAC below folder (creating the sub-folders).
void WriteAll(MStringT<60> const& folder);
} // namespace MImpulseResponseLibrary
