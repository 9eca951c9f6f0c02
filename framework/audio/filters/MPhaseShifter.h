#pragma once

#include "containers/MList.h"
#include "filters/MFilter.h"

// The fixed designs of the phase shifter, by number (no name table).
struct MPhaseShifterCharacter
{
    enum Enum : int
    {
        Wide = 0, // the closest quadrature, 50 Hz to 19 kHz; the one this system uses
        Alternative1 = 1,
        Alternative2 = 2,
        Alternative3 = 3
    };
    static constexpr int Count = 4;
};

// A 90-degree phase-difference network: one input feeds two chains of four
// second-order all-passes, chain A (sections 0, 2, 4, 6) and chain B
// (sections 1, 3, 5, 7), whose outputs stay about a quarter period apart
// over the audio band. The sections are designed for 44100 Hz whatever the
// running rate, so their corners scale with it. The object holds only the
// design; each channel's memories live in a State the caller owns. Initialize
// is set-up; Process runs on the audio thread and allocates nothing.
class MPhaseShifter
{
public:
    static constexpr int SectionCount = 8;
    static constexpr double DesignRate = 44100.0;

    // The memories of the eight sections of one channel, zero after a reset.
    struct State
    {
        MFilterState sections[SectionCount];
    };
    using StateList = MListT<State, MItemType::Value, 1, 2>;

    // Designs the eight all-passes of the character (a value outside 0..3
    // is taken as 0). Touches no state.
    void Initialize(MPhaseShifterCharacter::Enum character);

    // The quadrature pair of n input samples: chain A into a, chain B into
    // b. a may be in; b must differ from both.
    void Process(State& state, const float* in, float* a, float* b, int n);

    MFilter sections[SectionCount];
};
