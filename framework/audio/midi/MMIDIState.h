#pragma once

#include <cstdint>

// The host transport record: what the host reported about the musical
// position of the current block. A negative tempo, position, bar start or
// sample position means "not reported". The plug-in core refreshes its copy
// before every block; the MIDI decoder reads tempo, position and sample rate
// to place events in beats. A plain value; one thread at a time.
struct MMIDIState
{
    enum Flags : std::uint8_t
    {
        Playing = 1,
        Changed = 2,
        Jumped = 4
    };

    double tempo = -1.0;    // beats per minute
    double position = -1.0; // quarter notes at the block start
    double barStart = -1.0; // quarter notes
    std::int64_t samplePosition = -1;
    std::int32_t timeSignatureNumerator = 4;
    std::int32_t timeSignatureDenominator = 4;
    double cycleStart = -1.0; // quarter notes
    double cycleEnd = -1.0;   // quarter notes
    std::uint8_t flags = 0;
    double sampleRate = 48000.0; // the processing rate

    // The tempo of the block being processed, for code without a plug-in at
    // hand; written by the block pipeline at every block start.
    static inline double GlobalTempo = 120.0;
};
