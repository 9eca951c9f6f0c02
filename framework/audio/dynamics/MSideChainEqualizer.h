#pragma once

#include <memory>

#include "runtime/MServiceSlot.h"

class MModule;
class MSynchronizer;
class MXmlStore;

// What the side-chain preprocessor needs of its parametric equalizer. The
// equalizer itself carries plug-in parameters and editor graphs, so it lives
// in a library above audio; that library derives from this interface and
// installs its MSideChainEqualizerMaker from its static initialisation.
// Without a maker a preprocessor has no equalizer object (see
// MDynamicsProcessorPreprocessor for what it does then).
//
// Threads: Setup, Store and the state creation run on the main thread;
// Initialize runs on the audio thread before a block (or on the GUI thread)
// and holds the synchronizer while it rebuilds; ProcessSamples runs on the
// audio thread and allocates nothing.
class MSideChainEqualizer
{
public:
    // The filter memories of one channel. Made by CreateState, owned by the
    // caller and deleted through this base, which the equalizer derives from.
    class State
    {
    public:
        State() = default;
        State(const State&) = delete;
        State& operator=(const State&) = delete;
        virtual ~State() = default;
    };

    MSideChainEqualizer() = default;
    MSideChainEqualizer(const MSideChainEqualizer&) = delete;
    MSideChainEqualizer& operator=(const MSideChainEqualizer&) = delete;
    virtual ~MSideChainEqualizer() = default;

    // Prepares one channel at the sample rate: every band's processing
    // values are taken from its edited values and the changed flag is raised,
    // so that the filters are rebuilt before their next use.
    virtual void Setup(double sampleRate) = 0;
    // The changed flag: the band filters must be rebuilt before the next block.
    virtual bool IsChanged() const = 0;
    virtual void ClearChanged() = 0;
    // Rebuilds the band filters from the bands, under the synchronizer when
    // one is set.
    virtual void Initialize() = 0;
    // The lock taken while the filters are rebuilt (null: none).
    virtual void SetSynchronizer(MSynchronizer* synchronizer) = 0;

    // A new, silent channel state for this equalizer.
    virtual std::unique_ptr<State> CreateState() = 0;
    // Clears every filter memory of a state made by this equalizer.
    virtual void ResetState(State& state) = 0;
    // Filters count samples of channel 0 from in to out (in may be out).
    // Audio thread; allocates nothing once the state fits the filters.
    virtual void ProcessSamples(State& state, const float* in, float* out, int count) = 0;

    // Saves or loads the settings on the store's current element.
    virtual void Store(MXmlStore& store) = 0;
};

// How the equalizer library provides side-chain equalizers: Create builds a
// six-band equalizer for a module. Installed is empty until that library's
// static initialisation installs its maker; it is read only when a
// preprocessor is created for a module, after every static initialiser has
// run.
class MSideChainEqualizerMaker
{
public:
    virtual std::unique_ptr<MSideChainEqualizer> Create(MModule& module) = 0;

    static MServiceSlot<MSideChainEqualizerMaker> Installed;

protected:
    // Not destroyed through the interface (MProcessService).
    ~MSideChainEqualizerMaker() = default;
};
