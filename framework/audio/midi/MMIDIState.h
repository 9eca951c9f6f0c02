#pragma once

#include <cmath>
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
        Jumped = 2,
        Changed = 4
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

    // Back to "not reported" before a block's host answers are read: tempo,
    // positions, bar start and cycle -1, 4/4, the playing, changed and jumped
    // bits cleared (other bits and the rate kept).
    void ResetReported() noexcept
    {
        tempo = -1.0;
        position = -1.0;
        barStart = -1.0;
        samplePosition = -1;
        timeSignatureNumerator = 4;
        timeSignatureDenominator = 4;
        cycleStart = -1.0;
        cycleEnd = -1.0;
        flags = static_cast<std::uint8_t>(flags & ~(Playing | Changed | Jumped));
    }

    // The start of the bar that holds position (quarter notes), bars being
    // numerator x 4 / denominator quarter notes long from 0; both counts at
    // least 1.
    static double BarStart(double position, int numerator, int denominator) noexcept
    {
        double const length = numerator * 4.0 / denominator;
        return length * std::floor(position / length);
    }

    // The tempo of the block being processed, for code without a plug-in at
    // hand; written by the block pipeline at every block start.
    static inline double GlobalTempo = 120.0;
};
