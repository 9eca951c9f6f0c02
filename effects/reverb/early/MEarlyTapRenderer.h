#pragma once

#include "containers/MList.h"
#include "delays/MDelay.h"
#include "delays/MDelayGrower.h"

// What one block of an early-reflection generator's tap rendering reads of
// its parameters: the mode (MVastcaveERMode, 0 "Direct" to 6 "Ringer"), Complexity (1 to 64,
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
    // A number that its maker changes whenever any value above differs from
    // the last block's (the taps as far as they are read included), so that
    // two blocks with the same number hold the same values; 0 for a block
    // without one, whose values are always compared.
    unsigned long long revision = 0;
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
// change of mode silences every line but keeps its storage. The storage is
// reserved at set-up for the taps of the values then (Reserve: every mode's
// lines for the current Complexity, Length, Deform and taps), and grows off
// the audio thread (MDelayGrower): a line asked for more than it holds plays
// on at the length it holds (a tap whose line holds less than half of its
// delay is muted) until a worker has made the longer storage, which the
// next block takes over. While synchronous (offline) the block waits for
// the storage instead. Nothing is allocated on the audio thread.
//
// Threads: Setup and Reserve on the set-up thread; BeginBlock and Render on
// the audio thread, one generator at a time.
class MEarlyTapRenderer
{
public:
    static constexpr int TapCount = MEarlyTapBlock::TapCount;

    // Sizes the per-channel lists for the channel count and empties every
    // line (no length until first used); while synchronous a line that must
    // grow waits for its storage. Set-up only (allocates).
    void Setup(int channels, bool synchronous = true);
    // Reserves the storage every mode's lines need for the block's values.
    // Set-up only (allocates).
    void Reserve(MEarlyTapBlock const& block);

    // Before the block's channels: a mode that differs from the last one
    // silences every line. Returns the normalisation's start value.
    double BeginBlock(MEarlyTapBlock const& block) noexcept;

    // Renders channel c: from in (count samples) into out (another buffer),
    // with work as a scratch block of count floats; lowers or sets
    // normalisation. Returns whether it wrote all count samples of out
    // without reading any first; otherwise (no taps in a mode that runs
    // its lines in pieces, a channel without lines) it neither read nor
    // wrote out. Audio thread; never allocates.
    bool Render(MEarlyTapBlock const& block, int channel, float const* in, float* out, float* work, int count,
                double& normalisation);

    // Zeroes every line, keeping its length and storage. Only the lines
    // rendered since the last silence are touched: a second call, or one
    // after a mode that used few lines, costs little.
    void Silence() noexcept;

    // The tap delays (samples) and gains of a channel for a block, as the
    // algorithms use them before their own scaling; the number of taps.
    static int ComputeTaps(MEarlyTapBlock const& block, int channel, int* delays, float* gains) noexcept
    {
        return ComputeTaps(block, channel, delays, gains, nullptr);
    }

    int GetLastMode() const noexcept { return lastMode; }
    // A line waits for longer storage.
    bool IsGrowing() const noexcept { return grower.IsAsking(); }
    // The floats of storage every line holds together.
    long long GetReservedFloats() const noexcept;
    MDelayGrower& GetGrower() noexcept { return grower; }

    // One line per channel for "Direct"; one line per tap and channel for
    // the other algorithms. After a "Ringer" block the first two channels'
    // tap lines take their positions back at the next block, Silence or
    // Reserve.
    MStaticListC<MDelay<float>, 2> channelDelays;
    MStaticListC<MDelay<float>, 2> tapDelays[TapCount];

private:
    static constexpr int RingPiece = 32;
    // The grower's slot of a line: per channel the tap lines, then the
    // channel's own.
    static int SlotOf(int channel, int tap) noexcept { return channel * (TapCount + 1) + tap; }
    // Gives line (slot) the length when it holds it (asking the grower for
    // more otherwise) and answers the length it runs with; clears gain when
    // that is less than half of what was asked.
    // whole becomes false when the line holds less than length.
    int Fit(MDelay<float>& line, int slot, int length, float& gain, bool& whole) noexcept;

    // The cross-coupled modes' lines (currentLines) run over a block on
    // their rings in place, in pieces that cross no ring's end.
    template <class Body>
    void RingPieces(int taps, int n, Body&& body);

    // Render of channel 0 or 1 for a block that takes the last block's taps
    // and fit over in "Direct", or in "Ringer" on its kept rings: the same
    // steps as RenderFitting takes for it, without its set-up. False, having
    // done nothing, for any other block.
    bool RenderKept(MEarlyTapBlock const& block, int channel, float const* in, float* out, int count,
                    double& normalisation) noexcept;
    // Render for a channel that has lines, count > 0: the taps fitted to
    // the lines (or taken over from the last block) and the mode run on
    // them.
    [[gnu::noinline]] bool RenderFitting(MEarlyTapBlock const& block, int channel, float const* in, float* out,
                                         float* work, int count, double& normalisation);
    // What RenderFitting fitted for a channel, handed to the mode's
    // algorithm: the taps' delays and gains (muted taps cleared), which
    // taps are muted, the direct line's length, whether the last block's
    // fit was taken over (then every line has its length already and none
    // is set; otherwise the lines take theirs, stretching what they hold),
    // and the channel's fit cache (null past channel 1).
    struct FittedTaps;
    // The algorithms of the modes, one each, on the fitted taps. False when
    // nothing was written to out.
    bool RenderDirect(FittedTaps const& f, float const* x, float* y, int n, double& normalisation);
    bool RenderDiffuser(FittedTaps const& f, float const* x, float* y, int n, double& normalisation);
    bool RenderRoom(FittedTaps const& f, float const* x, float* y, int n, double& normalisation);
    bool RenderReverb1(FittedTaps const& f, float const* x, float* y, int n, double& normalisation);
    bool RenderReverb2(FittedTaps const& f, float const* x, float* y, int n, double& normalisation);
    bool RenderCanyon(FittedTaps const& f, float const* x, float* y, int n, double& normalisation);
    bool RenderRinger(FittedTaps const& f, float const* x, float* y, int n, double& normalisation);
    // Tap line k of a channel, and a line's length as the modes set it: not
    // at all when the last block's fit was taken over (reuse). Every mode
    // reads its lines through their positions (chunks, the tap sum, the
    // rings with their positions), so a new length stretches a line where
    // it lies instead of turning it to index 0 first.
    MDelay<float>& TapLine(int channel, int k) { return tapDelays[k][channel]; }
    static void SetTapLength(bool reuse, MDelay<float>& line, int length)
    {
        if (!reuse)
            line.SetCountKeepingPosition(length);
    }

    // ComputeTaps that also gives each tap's time as its delay scales it
    // (limited and deformed; shaped may be null).
    static int ComputeTaps(MEarlyTapBlock const& block, int channel, int* delays, float* gains,
                           double* shaped) noexcept;

    // The last taps ComputeTaps gave a channel and what it read for them:
    // a block whose values are all the same takes them as they are, since
    // they depend on nothing else (the exponentials and powers are most of
    // a short block's cost). A block whose length (or rate) alone changed
    // scales the kept times into new delays: the gains and the shaped
    // times depend on neither. The first two channels only; the others are
    // computed every block.
    struct TapCache
    {
        bool valid = false;
        int taps = 0;
        // The block revision the values were last found in (0: none).
        unsigned long long revision = 0;
        double complexity = 0, length = 0, decay = 0, deform = 0, sampleRate = 0;
        bool monophonic = false;
        double times[TapCount] = {};
        double levels[TapCount] = {};
        int delays[TapCount] = {};
        float gains[TapCount] = {};
        double shaped[TapCount] = {};
    };
    // ComputeTaps through the channel's cache; unchanged says that the
    // cache answered (the same values as the block before), and then, with
    // keepWhenUnchanged, delays and gains are left as they are (the caller
    // takes its fitted taps instead). Audio thread.
    int CachedTaps(MEarlyTapBlock const& block, int channel, int* delays, float* gains, bool& unchanged,
                   bool keepWhenUnchanged) noexcept;

    // What fitting the taps to their lines gave a channel in the last block
    // (the lengths run, the gains with the muted taps cleared, which taps
    // were muted, the direct line's length), kept only when every line held
    // what it was asked for. Lines only ever gain storage between blocks, so
    // while the taps and the mode stay the same, fitting them again would
    // ask the same lengths of the same lines and give the same answers: the
    // block takes them as they are instead of asking every tap's line. The
    // first two channels only, like the tap cache.
    struct FitCache
    {
        bool valid = false;
        int mode = 0;
        int directLength = 0;
        int delays[TapCount] = {};
        float gains[TapCount] = {};
        bool muted[TapCount] = {};
        // "Ringer": the combs' feedbacks and output gains and the first
        // stage's output gain, which follow from the gains alone.
        float feedbacks[TapCount] = {};
        float combGains[TapCount] = {};
        float firstGain = 0.0f;
        // "Direct": the normalisation of the gains (one over the root of
        // the sum of their squares), which follows from the gains alone as
        // well.
        double directGain = 0.0;
        // "Ringer": every tap line's ring, length and position as the last
        // block left them (its positions written back to the lines as well).
        // Only the block's own lengths, the grower's adoption, Silence and
        // set-up change a line, so while none of them ran since, the lines
        // hold exactly these and the block runs on them without gathering
        // them again. Any of them clears ringsValid.
        bool ringsValid = false;
        float* rings[TapCount] = {};
        int lengths[TapCount] = {};
        int positions[TapCount] = {};
        // A block on the kept rings leaves their positions here alone: the
        // first positionsOwed tap lines take them back (SettlePositions)
        // before anything else reads or changes a line, so a run of such
        // blocks writes none of them.
        int positionsOwed = 0;
    };
    struct FittedTaps
    {
        int channel;
        int taps;
        int* delays;
        float* g;
        bool* muted;
        int directLength;
        bool reuse;
        FitCache* fit;
    };
    // Gives the tap lines of the first two channels the positions their
    // kept rings reached. Audio thread (set-up for Reserve); never
    // allocates.
    void SettlePositions() noexcept;
    void SettlePositions(int channel) noexcept;

    int lastMode = 0;
    // What was rendered since the last silence (or set-up): the channels'
    // direct lines, and the first tapLinesWritten tap lines of every channel.
    bool directWritten = false;
    int tapLinesWritten = 0;
    TapCache tapCache[2];
    FitCache fitCache[2];
    MDelay<float>* currentLines[TapCount] = {};
    MDelayGrower grower;
};
