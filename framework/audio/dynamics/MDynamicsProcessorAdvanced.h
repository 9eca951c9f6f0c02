#pragma once

#include "delays/MDelay.h"
#include "dynamics/MDynamicsProcessor.h"
#include "dynamics/MDynamicsProcessorPreprocessor.h"

class MModule;
class MXmlStore;

// The complete dynamics processor that the dynamics, limiter and reverb
// modules run: the gain computer with a side-chain preprocessor, an optional
// secondary (side-chain) input as the detector, a look-ahead delay of the
// audio path, channel linking, a side-chain listen mode, and a switch that
// turns the dynamics off while the static gains still apply.
//
// One processor serves every channel of its owner; each channel has a State
// (the gain computer's, the preprocessor's filter memories, a detector
// buffer and the look-ahead line), kept by the owner in a list and handed
// over as an array of pointers.
//
// Owners: Create(module) -> Store on load -> Reset(sample rate) -> for every
// channel a State, PrepareState and ResetState -> on every change a Settings
// record with CreateShape into its Shape, then Initialize (or Publish and, at
// the next block boundary, TakePublished), then InitializeState for every
// state, and UpdateChannelLink when the link moved to or from full linking ->
// ProcessChannels per block, ProcessChannelsSilence for a silent block.
// The owner reports the look-ahead as its latency (0 while the dynamics are
// off).
//
// Threads: as the gain computer. Create, Store, Reset, PrepareState,
// Initialize and Publish where the settings change, while no block runs
// (Publish also while blocks run); ResetState, InitializeState,
// UpdateChannelLink, IsFinished, TakePublished, ProcessChannels and
// ProcessChannelsSilence on the audio thread, where nothing allocates and no
// lock is taken once the states are prepared (the side-chain equalizer takes
// the owner's processing synchroniser while it rebuilds its filters).
class MDynamicsProcessorAdvanced : public MDynamicsProcessor
{
public:
    // One channel. The preprocessor state owns its equalizer state; the
    // detector buffer holds the preprocessed (or copied) detector of a piece.
    struct State : MDynamicsProcessor::State
    {
        MDynamicsProcessorPreprocessor::State preprocessor;
        MStaticList<float, 0> detectorBuffer;
        MDelay<float> lookAheadLine;
        int lookAheadRoom = 0; // the prepared longest look-ahead (0: none prepared)
    };

    MDynamicsProcessorAdvanced() = default;
    MDynamicsProcessorAdvanced(const MDynamicsProcessorAdvanced&) = delete;
    MDynamicsProcessorAdvanced& operator=(const MDynamicsProcessorAdvanced&) = delete;

    // The preprocessor's defaults with its side-chain equalizer for the
    // module, sample rate 0.
    void Create(MModule& module);
    // Two-way. "LinkChannels", "SideChainPlay", "SideChainSecondaryChannel"
    // and "LookAheadDelay" are always written and loaded only when present
    // (missing, the owner's values stay); "TrueRMS" (written when false) and
    // "SuperFastAttack" (written when true) load their defaults when
    // missing; then the preprocessor with storeFrequencies.
    void Store(MXmlStore& store, char storeFrequencies);
    // The preprocessor's designs for the sample rate.
    void Reset(double sampleRate);
    // Initialize as the gain computer does, with this processor's TrueRMS in
    // the follower's settings and its Floor at the follower's Threshold when
    // SuperFastAttack is set (else 0); then, unless the dynamics are off, the
    // side-chain limits for the settings' rate, the look-ahead and the
    // detector source.
    void Initialize(Settings& settings);
    // The gain computer's hand-over with this processor's steps.
    bool TakePublished();

    // Room for the capacity: the gain computer's, the detector buffer for
    // the largest block, the look-ahead line for the longest look-ahead and
    // the side-chain equalizer's state. Allocates; set-up.
    void PrepareState(State& state, const Capacity& capacity);
    // Back to silence: the follower's reset with the level marker at the
    // channel's level, the preprocessor's memories cleared and the
    // look-ahead line emptied (its room stays).
    void ResetState(State& state);
    // The follower's InitializeState, then, unless the dynamics are off, the
    // look-ahead line sized to the look-ahead (zeros after ResetState; an
    // unchanged length keeps the line), or emptied for a look-ahead of 0 or
    // less.
    void InitializeState(State& state);
    // When the link moved to or from full linking. No longer fully linked:
    // every state after the first takes the first one's level and adaptive
    // release time, so that the channels continue from the common detector.
    // Fully linked: the level followers of the states after the first start
    // again (their look-ahead lines and side-chain filters keep running).
    void UpdateChannelLink(int channels, State** states);
    // Whether the owner may stop after silence: true when the dynamics are
    // off; false while a channel's level at or above 1e-5 moved (fell, or
    // rose) by more than 1e-8 since the last call or the last reset.
    bool IsFinished(int channels, State** states);

    // One block: in into out (they may be the same arrays), secondary the
    // side-chain input (may be null). Blocks longer than the states'
    // detector room are processed in pieces. Audio thread.
    void ProcessChannels(float** in, float** out, float** secondary, int count, int channels, State** states);
    // A silent block: the active side-chain filters forget, the levels fall;
    // the look-ahead lines stand still. Audio thread.
    void ProcessChannelsSilence(int count, int channels, State** states);

    // Settings, with their stored keys. The link and the look-ahead come
    // from the owner's parameters.
    double link = 0.0;            // "LinkChannels": 0 independent .. 1 fully linked
    int lookAhead = 0;            // "LookAheadDelay", samples
    bool trueRMS = true;          // "TrueRMS"
    bool superFastAttack = false; // "SuperFastAttack"
    MDynamicsProcessorPreprocessor preprocessor;
    bool sideChainPlay = false;             // "SideChainPlay": listen to the side chain
    bool sideChainSecondaryChannel = false; // "SideChainSecondaryChannel"
    // The owner's forced full path: the preprocessor's pass copies the
    // detector also where it would only copy it, and the input is copied
    // into the output before the gains multiply it (otherwise the detector
    // and the input are read where they stand).
    bool keepDetectorCopies = false;
    // Derived by Initialize.
    bool detectorFromSecondary = false;
    bool lookAheadActive = false;

private:
    void InitializeAdvanced(double sampleRate);
    void ProcessPiece(float** in, float** out, float** secondary, int count, int channels, State** states,
                      float* fallback);
    // Whether the gains may read the input where it stands instead of a
    // copy of it in the output (same values).
    bool ReadsInputsDirectly(float* const* detector, float* const* in, float* const* out, int c) const;
};
