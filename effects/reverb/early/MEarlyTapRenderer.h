#pragma once

#include "containers/MList.h"
#include "delays/MDelay.h"

// What one block of an early-reflection generator's tap rendering reads of
// its parameters: the mode (0 "Direct" to 6 "Ringer"), Complexity (1 to 64,
// not necessarily whole), Length in seconds, Decay in dB, Deform (-1 to 1),
// Monophonic, the processing rate, and the two tap sets (times 0 to 1 of
// Length, levels -1 to 1). A plain record; the pointers are borrowed.
struct MEarlyTapBlock
{
    static constexpr int TapCount = 64;

    int mode = 0;
    double complexity = 30;
    double length = 0.1;
    double decay = 0;
    double deform = 0;
    bool monophonic = false;
    double sampleRate = 48000;
    double const* times[2] = {nullptr, nullptr};
    double const* levels[2] = {nullptr, nullptr};
};

// The delay lines of one early-reflection generator and the seven tap
// algorithms that run on them: a multi-tap delay ("Direct"), all-passes in
// series ("Diffuser") and in parallel ("Room"), parallel combs ("Reverb 1"),
// a ring of lines ("Reverb 2"), a cross-wired all-pass chain ("Canyon") and
// combs in series ("Ringer"). Each algorithm lowers or sets the block's
// normalisation, the gain that brings its output to unit energy.
//
// Lines get their lengths when first rendered with and keep their contents
// from block to block; a change of a tap's delay stretches its line. A
// change of mode silences every line but keeps its storage, so the only
// allocation on the audio thread is a line growing when a delay rises.
//
// Threads: Setup on the set-up thread; BeginBlock and Render on the audio
// thread, one generator at a time.
class MEarlyTapRenderer
{
public:
    static constexpr int TapCount = MEarlyTapBlock::TapCount;

    // Sizes the per-channel lists for the channel count and empties every
    // line (no length until first used).
    void Setup(int channels);

    // Before the block's channels: a mode that differs from the last one
    // silences every line. Returns the normalisation's start value.
    double BeginBlock(MEarlyTapBlock const& block) noexcept;

    // Renders channel c: from in (count samples) into out (another buffer),
    // with work as a scratch block of count floats; lowers or sets
    // normalisation. Audio thread; allocates only when a line must grow.
    void Render(MEarlyTapBlock const& block, int channel, float const* in, float* out, float* work, int count,
                double& normalisation);

    // Zeroes every line, keeping its length and storage.
    void Silence() noexcept;

    // The tap delays (samples) and gains of a channel for a block, as the
    // algorithms use them before their own scaling; the number of taps.
    static int ComputeTaps(MEarlyTapBlock const& block, int channel, int* delays, float* gains) noexcept;

    int GetLastMode() const noexcept { return lastMode; }

    // One line per channel for "Direct"; one line per tap and channel for
    // the other algorithms.
    MStaticListC<MDelay<float>, 2> channelDelays;
    MStaticListC<MDelay<float>, 2> tapDelays[TapCount];

private:
    static constexpr int RingPiece = 32;
    template <class Body>
    void Pieces(int taps, int const* delays, int n, Body&& body);

    int lastMode = 0;
    MDelay<float>* currentLines[TapCount] = {};
};
