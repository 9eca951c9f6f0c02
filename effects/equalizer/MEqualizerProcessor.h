#pragma once

#include <atomic>
#include <memory>

#include "bitmap/MBitmap.h"
#include "equalizer/MEqualizerBandGraph.h"
#include "equalizer/MEqualizerBase.h"
#include "equalizer/MEqualizerProcessorFilter.h"
#include "filters/MFilter.h"

// The static equalizer's signal path. Every rebuild turns the enabled bands
// into one flat list of sections, each tagged with the channels it applies
// to: a peak or shelf band one section per harmonic of its series, a pass,
// notch or all-pass band "Order" + 1 equal stages; a soloed band what it
// adds to or removes from the signal; an audition one band-pass. Per block
// and channel the list runs in series, then the global high-pass and
// low-pass cascades.
//
// Real time: the section storage is sized by Create for the largest list of
// the band count (17 sections a band) in three sets: the audio thread runs
// one, a rebuild writes another and publishes it with an atomic exchange,
// and ProcessSamples takes the newest published set at the start of a
// block. So a rebuild allocates nothing and the audio thread never sees a
// half-built list. Rebuilds happen on the main thread where they can (after
// Setup, a load or RequestInitialize, when the locks are free); on the
// audio thread TryInitialize only tries the locks and, when they are busy,
// leaves the changed flag raised and the block runs with the sections it
// has. The change event is queued without a lock on a real-time thread.
template <>
class MEqualizerProcessor<0> : public MParametricEqualizerBase
{
public:
    using Filter = MEqualizerProcessorFilter::Filter;
    static constexpr int CutStateCount = 2 * MaxCutSections;

    // One channel's filter memories: one per section position (they carry
    // over from one rebuild to the next position by position) and the
    // memories of both cut cascades. Owned by the caller; sized by
    // InitializeState (or ResetState) for the equalizer's section capacity.
    struct State
    {
        State() = default;
        State(const State&) = delete;
        State& operator=(const State&) = delete;

        std::unique_ptr<MFilterState[]> sections;
        int capacity = 0;
        int used = 0; // the memories fitted to the sections in use
        MFilterState cascades[CutStateCount];
    };

    using BandGraphType = MParametricEqualizerBandGraph;

    MEqualizerProcessor();
    ~MEqualizerProcessor() override;

    // Rebuilds the sections from the bands, waiting for the synchronizer and
    // the build lock (the change event follows). Nothing happens before a
    // Setup with a sample rate of 1 or more. Main or GUI thread.
    void Initialize() override;
    // The same without waiting: false, with the changed flag raised again,
    // when either lock is busy (the sections already built stay in use).
    // Any thread, the audio thread included: allocates nothing.
    bool TryInitialize();

    // Sizes a state's memories for the section capacity (zeroed). Main
    // thread, at set-up.
    void InitializeState(State& state);
    // Zeroes every memory of a state, sizing it first when it is not sized.
    void ResetState(State& state);

    // Filters count samples of one channel from in to out (in may be out).
    // The sections whose switch for the channel's parity is off leave it
    // alone. Audio thread: allocates nothing once the state is sized.
    void ProcessSamples(int channel, State& state, const float* in, float* out, int count);

    // The sections each band may make, times the band count.
    int GetSectionCapacity() const { return capacity; }

    // The newest rebuild's sections, for inspection (tests, the response
    // graphs). Main thread, while neither a rebuild nor a block runs.
    int GetFilterCount() const;
    const Filter& GetFilter(int index) const;
    const CutFilters& GetCutFilters() const;

    // The band editor, bound to this equalizer for its whole life: it reads
    // the synchronizer of the moment, so a new SetSynchronizer needs no new
    // binding. Main thread.
    // The bands' pictures for the band editor, empty until an owner loads
    // one (an empty picture leaves the band a disc). Main thread.
    MBitmap bandBitmaps[32];
    BandGraphType bandGraph;

private:
    struct SectionSet
    {
        std::unique_ptr<Filter[]> filters;
        int count = 0;
        // The positions of the sections each channel parity runs.
        std::unique_ptr<int[]> active[2];
        int activeCount[2] = {0, 0};
        CutFilters cuts;
    };
    static constexpr int SetCount = 3;
    static constexpr int Fresh = 4; // in published: a set not yet taken by the audio thread

    void Created() override;
    void RebuildOffAudioThread() override;
    // Builds into the writer's set and publishes it; the caller holds the
    // locks. Returns false before set-up.
    bool Build();
    void ProcessBand(MEqualizerBandPoint const& band, SectionSet& set, int& used, float gainScale);
    void AddSection(SectionSet& set, int& used, MEqualizerBandPoint const& band, int type, double gain, double f,
                    double q);
    void FitMemories(State& state, int count);

    SectionSet sets[SetCount];
    int capacity = 0;
    int writing = 2;               // the set the next rebuild fills (build lock)
    std::atomic<int> published{1}; // the newest published set, with Fresh until taken
    std::atomic<int> latest{0};    // the set the newest rebuild filled
    int reading = 0;               // the set the audio thread runs
};

using MStaticEqualizerProcessor = MEqualizerProcessor<0>;
