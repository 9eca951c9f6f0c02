#pragma once

#include <memory>

#include "dynamics/MPsychoAcousticFilter.h"
#include "dynamics/MSideChainEqualizer.h"
#include "events/MEvent.h"
#include "filters/MFilter.h"
#include "filters/MPhaseShifter.h"
#include "xml/MXmlItem.h"

class MModule;
class MSynchronizer;
class MXmlStore;

// Shapes the detector signal of a dynamics processor before its level
// follower sees it. Stages, each optional, in this order: the psychoacoustic
// weighting, the K-weighting of loudness meters, a low-pass and a high-pass
// at the side chain's frequency limits, the side-chain equalizer, a
// three-phase magnitude estimate from a phase-shift network, and a gain.
//
// One object holds the settings and the filter designs for all channels;
// each channel's memories live in a State that the owner keeps (one per
// channel, usually in a list). Owners change the settings and call Reset on
// the main thread, between blocks; Initialize allocates nothing, so an owner
// may also call it on the audio thread before a block; ProcessSamples runs
// on the audio thread.
//
// The side-chain equalizer comes from MSideChainEqualizerMaker when a module
// is given. Without one the equalizer stage passes the signal unchanged
// (what a six-band equalizer in its default layout does) and the stored
// "SideChainEq" element is kept as loaded and written back as it was, so no
// settings are lost.
class MDynamicsProcessorPreprocessor : public MEventTarget
{
public:
    static constexpr int StackBlock = 1024;
    static constexpr double DefaultMinimumFrequency = 20.0;
    static constexpr double DefaultMaximumFrequency = 20000.0;
    static constexpr double DefaultLowPassQ = 0.7071067811865476;
    static constexpr double DefaultHighPassQ = 0.5;
    static constexpr double DefaultGain = 1.0;

    // One channel's filter memories. Owns its equalizer state (made by
    // ResetState, or by the first block that runs the equalizer); move-only,
    // so lists of States may grow, move and shrink without leaking or
    // deleting it twice.
    struct State
    {
        MFilterState lowPass;
        MFilterState highPass;
        std::unique_ptr<MSideChainEqualizer::State> equalizer;
        MFilterState psychoAcoustic[MPsychoAcousticFilter::Count];
        MFilterState kWeighting[2];
        MPhaseShifter::State phaseShifter;
    };

    // Filters cleared, the defaults set, no equalizer, sample rate 0.
    MDynamicsProcessorPreprocessor();
    // The same with Create(module) instead of the defaults alone.
    explicit MDynamicsProcessorPreprocessor(MModule& module);
    MDynamicsProcessorPreprocessor(const MDynamicsProcessorPreprocessor&) = delete;
    MDynamicsProcessorPreprocessor& operator=(const MDynamicsProcessorPreprocessor&) = delete;
    ~MDynamicsProcessorPreprocessor() override;

    // The defaults, the side-chain equalizer created for the module through
    // the installed MSideChainEqualizerMaker (once; a later call keeps it),
    // sample rate 0.
    void Create(MModule& module);
    // The defaults of the settings; the equalizer keeps its settings.
    void InitDefaults();
    // Saves or loads the settings on the store's current element. With
    // storeFrequencies clear, the two frequencies, the two Qs and the gain
    // are neither written nor read (owners that keep them in parameters).
    void Store(MXmlStore& store, char storeFrequencies);

    // Designs every stage for the sample rate and sets the equalizer up for
    // one channel; a rate below 1 is only stored.
    void Reset(double sampleRate);
    // Stores the sample rate and designs only the low-pass and the high-pass,
    // after their settings changed.
    void Initialize(double sampleRate);
    // Clears every memory of the state, the equalizer's included; makes the
    // equalizer state here, at set-up, when there is an equalizer.
    void ResetState(State& state);
    // Nothing to prepare per channel.
    void InitializeState(State&) {}
    // Rebuilds the side-chain equalizer's filters (after loading settings).
    void InitializeSideChainEq();

    // Whether the detector must pass through ProcessSamples: some stage is
    // active or the gain is not 0 (so with the default gain 1 it is).
    bool IsEnabled() const;

    // Runs count samples of one channel from in to out through the active
    // stages; allowThreePhase lets the three-phase stage run when it is on.
    // in is never written (out may be in). Audio thread: allocates nothing
    // for blocks up to StackBlock samples, except the one-time equalizer
    // state of a channel that was never reset; longer blocks borrow pooled
    // scratch memory.
    void ProcessSamples(State& state, const float* in, float* out, int count, char allowThreePhase);
    // Whether ProcessSamples with allowThreePhase would only copy its input
    // (no stage active, the gain 1), so that an owner may read the input
    // itself instead. Audio thread.
    bool PassesThrough(char allowThreePhase) const;

    // The lock the side-chain equalizer takes while it rebuilds its filters.
    void SetSynchronizer(MSynchronizer* lock);
    MSynchronizer* GetSynchronizer() const { return synchronizer; }
    // The side-chain equalizer, or null when no installed maker made one.
    MSideChainEqualizer* GetSideChainEqualizer() const { return equalizer.get(); }

    // Settings, with their stored keys.
    bool sideChainEnabled = false;                     // "EnabledSideChain": the low-pass and high-pass may run
    double minimumFrequency = DefaultMinimumFrequency; // "SideChainMinF": high-pass corner, Hz
    double maximumFrequency = DefaultMaximumFrequency; // "SideChainMaxF": low-pass corner, Hz
    double lowPassQ = DefaultLowPassQ;                 // "SideChainResonance"
    double highPassQ = DefaultHighPassQ;               // "SideChainMaxQ"
    double gain = DefaultGain;                         // "SideChainGain", linear
    bool psychoAcousticPrefiltering = false;           // "DynamicsPsychoAcousticPrefiltering"
    bool kWeighting = false;                           // "DynamicsPsychoAcousticPrefilteringITU1770"
    bool threePhaseFiltering = false;                  // "ThreePhaseFiltering"
    bool sideChainEqEnabled = false;                   // "SideChainEqEnabled"; the equalizer in "SideChainEq"

    // Derived from the settings by Reset and Initialize.
    double sampleRate = 0.0;
    MFilter lowPass;
    MFilter highPass;
    bool lowPassActive = false;
    bool highPassActive = false;
    MFilter psychoAcousticFilters[MPsychoAcousticFilter::Count];
    int psychoAcousticCount = MPsychoAcousticFilter::Count;
    MFilter kWeightingFilters[2];
    int kWeightingCount = 2;
    MPhaseShifter phaseShifter;

private:
    std::unique_ptr<MSideChainEqualizer> equalizer;
    // The "SideChainEq" element as last loaded, written back unchanged while
    // there is no equalizer object.
    MXmlItem keptEqualizer;
    MSynchronizer* synchronizer = nullptr;
};
