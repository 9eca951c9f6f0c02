#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "dynamics/MDynamicsProcessor.h"
#include "equalizer/MDynamicEqProcessorFilter.h"
#include "equalizer/MEqualizerBandGraph.h"
#include "equalizer/MEqualizerBase.h"
#include "threads/MLock.h"
#include "threads/MThreadPool.h"

// What the dynamic equalizer's block routine reports to the editor's level
// and gain displays: per display channel a value and (the gain display) a
// maximum for a block of count samples. The block calls them on the audio
// thread: an implementation takes no lock and allocates nothing. The owner
// attaches and detaches a display while no block runs, and a display
// outlives its attachment.
class MDynamicEqDisplay
{
public:
    virtual ~MDynamicEqDisplay() = default;
    virtual void ReportChannelValue(int channel, double value, int count) = 0;
    virtual void ReportChannelMaximum(int channel, double value, int count) = 0;
};

// The engine of the dynamic equalizer: turns the bands into a flat list of
// band filters (MDynamicEqProcessorFilters::Filter), one per active band and
// enabled harmonic, gives every dynamic filter its own level detector (an
// MDynamicsProcessor used as follower), keeps a row of current gains per
// filter and channel, and designs the cut cascades. The block routine that
// runs a list (the dynamic EQ module's and the reverb's) reads it through
// BeginBlock and the per-owner State.
//
// A rebuild (Initialize) builds a complete new FilterList off the audio
// thread: it copies the bands under the equalizer's locks (the synchronizer
// and the build lock, waiting), builds filters, banks, detectors and rows
// from the copy without holding them, prepares the memories of every
// attached State for the new list, and publishes the list with an atomic
// exchange. The audio thread takes the newest list at its next block
// boundary (BeginBlock) and hands the old one back; the next rebuild frees
// it. So the audio thread never waits for a lock, never sees a half-built
// list and allocates nothing. A rebuild asked for on a real-time thread (a
// parameter change during automation) runs on the shared thread pool.
//
// Memories follow their filter: every filter has an identity (its band and
// harmonic, or the band's auto-listen filter, or the audition), and a State
// keeps one FilterState per identity, so a list with a band added, removed or
// retyped keeps the memories of every filter that stays (a bank re-tuned to
// the same section count keeps its history, see MFilterBank) and starts the
// new ones from silence. The rows of current gains are carried over the same
// way; a new filter's row starts at its band's static gain.
//
// Two faster paths need no rebuild: SetBandGainTarget moves the gain of the
// existing filters of a band (interpolated gain automation), and a change of
// a cut parameter redesigns the cut cascades of the running list; both are
// applied by BeginBlock.
class MDynamicEqProcessor : public MDynamicEqualizerBase
{
public:
    using Filter = MDynamicEqProcessorFilters::Filter;
    using FilterType = MDynamicEqProcessorFilters::FilterType;

    // Filters one band builds at most: the fundamental and 16 harmonics.
    static constexpr int FiltersPerBand = MaxSectionsPerBand;
    static constexpr int MaxFilters = MaxBandCount * FiltersPerBand;
    // Identities: band * FiltersPerBand + harmonic for the band filters,
    // ListenKeyBase + band for a band's auto-listen filter, AuditionKey for
    // the audition band-pass.
    static constexpr int ListenKeyBase = MaxFilters;
    static constexpr int AuditionKey = ListenKeyBase + MaxBandCount;
    static constexpr int KeyCount = AuditionKey + 1;
    // Channels a State serves at most (the dynamics engine's limit).
    static constexpr int MaxChannels = MDynamicsProcessor::MaxChannels;

    // What the list knows of each filter besides the filter itself: its
    // identity and band (-1 for the audition), its harmonic, the design
    // values, the filter's gain per dB of band gain (gain scale times the
    // harmonic depth to the power of the harmonic; 0 for the types without
    // gain) and, for a dynamic filter, its detector's times.
    struct FilterInfo
    {
        int key = 0;
        int band = -1;
        int harmonic = 0;
        int type = 0;
        int bankType = 0;
        double gainFactor = 0.0;
        double frequency = 0.0;
        double q = 0.0;
        double widthRatio = 0.0;
        double order = 0.0;
        double attack = 0.0;  // s
        double release = 0.0; // s
        int releaseTimeMode = 0;
    };

    // The band gain targets a list has taken in: a count per band of the
    // SetBandGainTarget calls, and of all of them.
    struct TargetSerialSet
    {
        std::uint32_t total = 0;
        std::uint32_t bands[MaxBandCount] = {};
    };

    // One complete set of band filters with everything the block reads. Made
    // by a rebuild and never changed by it afterwards; the audio thread
    // writes only the current gains, the processed mark and (BeginBlock) the
    // gains of filters and the cut cascades of the list it runs.
    class FilterList
    {
    public:
        FilterList() = default;
        FilterList(const FilterList&) = delete;
        FilterList& operator=(const FilterList&) = delete;
        ~FilterList();

        int GetCount() const { return static_cast<int>(filters.size()); }
        Filter& GetFilter(int index) const { return *filters[static_cast<size_t>(index)]; }
        const FilterInfo& GetInfo(int index) const { return info[static_cast<size_t>(index)]; }
        // The detector of filter index, null for a static filter.
        MDynamicsProcessor* GetProcessor(int index) const { return processors[static_cast<size_t>(index)].get(); }
        // The first filter and the number of filters of a band (0 when it
        // built none).
        int GetFirstFilterOfBand(int band) const { return bandFirst[band]; }
        int GetFilterCountOfBand(int band) const { return bandFilters[band]; }

        // The current gain in dB of a filter on a channel (the row has one
        // value per channel of the set-up, at least one). The block writes
        // them (audio thread); a rebuild reads them for the filters it
        // keeps. Lock-free.
        int GetGainColumns() const { return gainColumns; }
        double GetCurrentGain(int filter, int channel) const;
        void SetCurrentGain(int filter, int channel, double gainDb);
        // The block ran with this list, so its current gains are valid.
        void MarkProcessed() { processed.store(true, std::memory_order_release); }
        bool IsProcessed() const { return processed.load(std::memory_order_acquire); }

        std::uint64_t GetSerial() const { return serial; }

        // The cut cascades of this list.
        CutFilters cuts;
        // Some filter has active dynamics; some processed band measures the
        // unprocessed input; the channels need processing apart (a band on
        // one channel only, or one with dynamics not fully linked).
        bool anyDynamic = false;
        bool anyInputMeasurement = false;
        bool separateChannels = false;
        // The first filter of the processor's listenBand and displayBand (-1
        // when the band built none), which the block auditions and shows.
        int listenFilterIndex = -1;
        int displayFilterIndex = -1;
        // The list was built while a band was soloed or an audition ran.
        bool soloing = false;
        double sampleRate = 0.0;
        int channels = 1;
        // The dry/wet ratio the band gains and depths were scaled by; the
        // block raises the output gain to this power.
        float dryWet = 1.0f;

    private:
        friend class MDynamicEqProcessor;

        std::vector<std::unique_ptr<Filter>> filters;
        std::vector<FilterInfo> info;
        std::vector<std::unique_ptr<MDynamicsProcessor>> processors;
        std::unique_ptr<double[]> gains;
        int gainColumns = 1;
        std::atomic<bool> processed{false};
        std::uint64_t serial = 0;
        int bandFirst[MaxBandCount] = {};
        int bandFilters[MaxBandCount] = {};
        // A band that an enabled band point skipped for being flat, and one
        // whose harmonic series ended on the gain rule: a new gain may need
        // another set of filters.
        bool bandSkippedFlat[MaxBandCount] = {};
        bool bandSeriesByGain[MaxBandCount] = {};
        TargetSerialSet targetSerials;
        FilterList* nextRetired = nullptr;
    };

    // One channel's detector delay line: a ring of room samples of which
    // the first length are in use (0: no delay).
    struct DetectorDelay
    {
        float* ring = nullptr;
        int length = 0;
        int position = 0;
    };

    // What a filter's memories must hold beyond its channels: the detection
    // window, the detector delay in samples and the sample rate of a
    // transient detector (0: none).
    struct FilterNeeds
    {
        int window = 1;
        int delay = 0;
        double transientRate = 0.0;
        double transientTime = 0.01;
    };

    // The memories of one filter for every channel of an owner: the audio
    // banks' (bank c for channel c; a shared bank runs all channels with
    // them), the measurement bank's, the detector's follower state, the
    // side-chain band-pass states, one pair per channel, and a dynamic
    // filter's detector delay lines and transient detectors, one per
    // channel. Made for a channel count and the filter's needs and never
    // resized on the audio thread.
    struct FilterState
    {
        FilterState(int channels, int window);
        FilterState(int channels, FilterNeeds const& needs);
        FilterState(const FilterState&) = delete;
        FilterState& operator=(const FilterState&) = delete;

        // Whether it holds what a filter of that many channels needs.
        bool Holds(int channelCount, FilterNeeds const& needs) const;
        // Back to silence: banks and side-chain passes cleared at their next
        // use, delay lines empty, transient windows reset.
        void ClearDetection();

        int channels;
        int window; // the detection window and peak hold the followers have room for, in samples
        int delayRoom = 0;
        double transientRate = 0.0;
        std::unique_ptr<MFilterBank::State[]> banks;
        std::unique_ptr<MFilterBank::State[]> measurements;
        std::unique_ptr<MDynamicsProcessorFollower::State[]> followers;
        std::unique_ptr<MFilterState[]> sideHighPass;
        std::unique_ptr<MFilterState[]> sideLowPass;
        std::unique_ptr<float[]> delayRings;
        std::unique_ptr<DetectorDelay[]> delays;
        // One per channel when made for a transient detector.
        std::unique_ptr<MTransientDetector[]> transients;
        std::uint64_t fitted = 0; // the serial of the list it last served
        FilterState* nextDiscarded = nullptr;
    };

    // The memories one owner keeps across blocks, for all its channels: the
    // main path's, or a voice's. Attach it (off the audio thread) so that
    // every rebuild prepares it; InitializeState fits it to the running list
    // on the audio thread; filter i of the running list then finds its
    // memories in (*this)[i]. Destroying a State detaches it (off the audio
    // thread).
    class State
    {
    public:
        State();
        ~State();
        State(const State&) = delete;
        State& operator=(const State&) = delete;

        // The filters of the list the state is fitted to.
        int GetCount() const { return count; }
        FilterState& operator[](int index) const { return *inUse[static_cast<size_t>(index)]; }

        // The cut cascades' memories of every channel.
        MFilterState highPass[MaxChannels][MaxCutSections] = {};
        MFilterState lowPass[MaxChannels][MaxCutSections] = {};
        // The channels' detector work buffers; the block routine sets them.
        float* detectorBuffers[MaxChannels] = {};

    private:
        friend class MDynamicEqProcessor;

        std::unique_ptr<std::atomic<FilterState*>[]> entries;
        std::unique_ptr<std::atomic<FilterState*>[]> replacements;
        std::unique_ptr<FilterState*[]> inUse;
        int count = 0;
        std::uint64_t fitted = 0;
        std::atomic<FilterState*> discarded{nullptr};
        MDynamicEqProcessor* owner = nullptr;
    };

    using BandGraphType = MDynamicEqualizerBandGraph;

    MDynamicEqProcessor();
    ~MDynamicEqProcessor() override;

    // The band editor, bound to this equalizer for its whole life: it reads
    // the synchronizer of the moment, so a new SetSynchronizer needs no new
    // binding. Main thread.
    BandGraphType bandGraph;

    // The frame's set-up, then the block's work buffers for the channel
    // count (and the reserved block size, at least 1024 samples). Main
    // thread, while no block runs.
    void Setup(int channels, double sampleRate) override;

    // Rebuilds the band filters from the bands and publishes them (the
    // change event follows); nothing before a Setup with a sample rate of 1
    // or more. Off the audio thread it waits for the locks; on a real-time
    // thread it only asks the shared thread pool to rebuild. Throws "Could
    // not acquire lock." when the synchronizer cannot be entered.
    void Initialize() override;

    // The newest built list, for inspection (tests, graphs): main thread,
    // while no rebuild runs. Null before the first build.
    const FilterList* GetLatestList() const { return latest; }
    // Rebuilds so far (tests and benchmarks).
    int GetBuildCount() const { return buildCount.load(std::memory_order_acquire); }

    // ---- the audio thread ------------------------------------------------
    // At a block boundary: takes the newest list if one was published (and
    // hands the previous one back), applies the band gain targets and a cut
    // change, and returns the list to run this block (null before the first
    // build). Then InitializeState fits every State to it. Allocates
    // nothing, takes no lock; while synchronous it first waits for the
    // rebuild asked for before it (spinning, on the pool's worker).
    FilterList* BeginBlock();
    // Offline rendering: a block waits for the rebuild the changes before
    // it asked for instead of taking whichever list is ready, so that a
    // render plays the same whatever the worker's timing. Set at set-up.
    void SetSynchronous(bool on) { synchronous.store(on, std::memory_order_release); }
    FilterList* GetRunningList() const { return running; }
    // Fits a state to the running list: filter i gets the memories of its
    // identity, kept from the list the state ran before when the filter was
    // in it and otherwise cleared, and the detectors' follower states are
    // prepared for their detector. Cheap when already fitted. No allocation
    // for an attached state; a state never prepared gets its memories made
    // here, the one allocation of this path.
    void InitializeState(State& state);
    // Clears every memory of a state and the current-gains mark of the
    // running list (processing starts). Allocates nothing.
    void ResetState(State& state);
    // The filter's side-chain band-pass over one channel of detector input:
    // x itself when neither edge is active, otherwise the scratch buffer
    // holding the filtered samples. The scratch grows only beyond the size
    // ReserveBlockSize gave it.
    float* PreProcessChannelForMeasurement(Filter& filter, FilterState& memories, int channel, float* x, int count);

    // ---- set-up and the other threads ------------------------------------
    // Every rebuild prepares the attached states; attaching prepares the
    // state for the newest list at once. Off the audio thread.
    void AttachState(State& state);
    void DetachState(State& state);
    // Room in the measurement scratch and the block's work buffers for
    // blocks of up to count samples; longer blocks run in pieces of the
    // reserved length. Set-up, while no block runs.
    void ReserveBlockSize(int count);
    // The samples one piece of a block may have (0 before a set-up).
    int GetBlockPieceLength() const { return workLength; }

    // ---- the block routine (MDynamicEqProcessorBlock.cpp) -----------------
    // One block of the equalizer for the owner state: takes the newest
    // list at the block boundary (BeginBlock), fits the state to it, runs
    // the global cut cascades and then every band filter in list order (a
    // static or listen filter with its fixed coefficients, a dynamic one
    // from a detector signal through the gain law into a gain in dB for
    // every sample), or with an audition of the listened filter's
    // detector signal instead of the band stage, and marks the list's
    // current gains valid. in and out may be the same buffers; sideChain
    // (may be null) the side-chain channels. S is an owner's state type
    // whose GetEngineState() gives its State: the dynamic EQ module's and
    // the reverb's equalizer slots instantiate it for theirs. Audio thread:
    // no allocation (for an attached state), no lock, no I/O.
    template <class S>
    void ProcessSamples(S& state, float** in, float** sideChain, float** out, int count, int channels)
    {
        ProcessBlock(state.GetEngineState(), in, sideChain, out, count, channels);
    }
    void ProcessBlock(State& state, float** in, float** sideChain, float** out, int count, int channels);

    // The filters of the newest list and whether some of them are dynamic.
    // Any thread.
    int GetFilterCount() const { return latestFilterCount.load(std::memory_order_acquire); }
    bool HasDynamicBands() const { return latestDynamic.load(std::memory_order_acquire); }

    // The displays the block reports to (null: none) and which engine
    // channels they show: engine channel c (only 0 and 1 are reported) is
    // display channel c - displayFirstChannel when that lies in 0 ..
    // displayChannelCount - 1.
    std::atomic<MDynamicEqDisplay*> levelDisplay{nullptr};
    std::atomic<MDynamicEqDisplay*> gainDisplay{nullptr};
    std::atomic<int> displayFirstChannel{0};
    std::atomic<int> displayChannelCount{2};
    // Moves the gain of band's existing filters to gainDb (before the gain
    // scale), taken at the next block boundary: a static filter is designed
    // again at the new gain, a dynamic one gets it as its static gain. Where
    // the new gain needs other filters (a band that was flat, a harmonic
    // series cut off by the gain), a rebuild is asked for as well. The
    // caller writes the band point's gain too, which later rebuilds read.
    // Any thread, lock-free.
    void SetBandGainTarget(int band, double gainDb);

    // The non-linear feedback amount of the band filters (0 linear); the
    // owner sets it before each block.
    double saturation = 0.0;
    // The bands whose first filter the lists record as listenFilterIndex
    // and displayFilterIndex (-1 for none). Write under the synchronizer and
    // call RequestInitialize.
    int listenBand = -1;
    int displayBand = -1;

    // Takes a queued rebuild off the shared pool and waits for a running
    // one. Owners call it before the processor's destruction begins, and a
    // class that overrides TakeGlobalSettings, AcceptsBuild or Built first
    // thing in its destructor: a rebuild still running would call into a
    // half-destroyed object. Main thread.
    void StopRebuilds() noexcept;

    // While held, rebuild requests only raise the changed flag and are
    // remembered; the last release asks the pool once for them all. An
    // owner holds them over its set-up, whose parameter initialisation asks
    // once per band parameter, so that one rebuild after it reads what all
    // of them would. Main thread (the audio thread's requests meanwhile are
    // held too).
    void HoldRebuilds() noexcept { rebuildHolds.fetch_add(1, std::memory_order_acq_rel); }
    void ReleaseRebuilds();

protected:
    void Created() override;
    void RebuildOffAudioThread() override;
    // Called by every rebuild at its start, under the equalizer's locks:
    // an owner brings dryWet and frequencyFactor up to date from its own
    // settings there. Nothing here.
    virtual void TakeGlobalSettings() {}
    // Asked by every rebuild under the same locks, before it reads
    // anything: false leaves the newest list as it is and counts no build.
    // The check belongs here, not before the rebuild: a set-up may change
    // what it looks at between the two. Everything may build here.
    virtual bool AcceptsBuild() const { return true; }
    // Called by every rebuild that published a list, once it is counted,
    // still holding the builder lock. Nothing here.
    virtual void Built() {}
    // A band parameter's change: a rebuild on the shared pool (the audio
    // thread posts it through the pool's ring, which never waits), and a new
    // band gain as a gain target.
    void RequestRebuild() override;
    void RequestBandGain(int band, double gainDb) override;

private:
    class RebuildTask : public MThreadPool::Task
    {
    public:
        explicit RebuildTask(MDynamicEqProcessor& owner) : owner(owner) {}
        void ProcessTask() override;

    private:
        MDynamicEqProcessor& owner;
    };
    struct BuildContext;

    bool Build();
    // Appends the filters of one band; true when the band's dynamics are
    // active.
    bool ProcessBand(BuildContext& context, MEqualizerBandPoint& band, int bandIndex, float scale);
    void AppendFilter(BuildContext& context, std::unique_ptr<Filter> filter, FilterInfo const& info,
                      std::unique_ptr<MDynamicsProcessor> processor);
    void PrepareState(State& state, FilterList const& list);
    static FilterNeeds NeedsOf(FilterList const& list, int index);
    // The block's work buffers for pieces of length samples and channels
    // channels.
    void PrepareWork(int length, int channels);
    // One piece of a block (MDynamicEqProcessorBlock.cpp).
    void ProcessPiece(FilterList& list, State& state, float** in, float** sideChain, float** out, int n, int channels);
    // A block longer than the work buffers, piece by piece.
    void ProcessPieces(FilterList& list, State& state, float** in, float** sideChain, float** out, int count,
                       int channels);
    void RunStatic(FilterList& list, int b, State& state, float** out, int n, int channels);
    void RunDynamic(FilterList& list, int b, State& state, float** in, float** sideChain, float** out, int n,
                    int channels);
    void RunAudition(FilterList& list, State& state, float** in, float** sideChain, float** out, int n, int channels);
    // The gain law of filter b on one channel's (or the linked channels')
    // detector signal: levels, squared, become the dynamic gain in dB, in
    // place; peak (written when b is the displayed filter) is the detected
    // level's largest magnitude, extreme the deepest cut or largest boost.
    void PostProcessChannelLevels(FilterList& list, State& state, float* levels, int n, int channel, int b, float& peak,
                                  float& extreme);
    void ReportDisplay(std::atomic<MDynamicEqDisplay*>& display, bool maximum, int channel, double value, int n);
    void ScheduleRebuild();
    void FreeRetired();
    void ApplyGainTargets(FilterList& list);
    TargetSerialSet TargetSerials() const;

    // Serialises the rebuilds, attaching and detaching (off the audio thread).
    MLock builder;
    std::vector<State*> attached;
    FilterList* latest = nullptr;              // under builder
    std::atomic<FilterList*> pending{nullptr}; // published, not yet taken
    std::atomic<FilterList*> runningShared{nullptr};
    FilterList* running = nullptr;             // the audio thread's
    std::atomic<FilterList*> retired{nullptr}; // handed back, a chain
    std::uint64_t serial = 0;
    std::atomic<int> buildCount{0};
    std::atomic<double> gainTargets[MaxBandCount];
    std::atomic<std::uint32_t> targetSerials[MaxBandCount] = {};
    std::atomic<std::uint32_t> targetTotal{0};
    std::unique_ptr<float[]> scratch;
    int scratchSize = 0;
    // The pieces of a block: at least this long, at most that (longer
    // reservations run in pieces of the maximum).
    static constexpr int MinimumPieceLength = 1024;
    static constexpr int MaximumPieceLength = 8192;
    // Buffers of the work area before the per-channel ones.
    static constexpr int WorkRows = 4;
    // The block's work buffers: gains, the dynamic loop's multipliers, the
    // transient signal and silence, then per channel a detector buffer and
    // a copy of the dry input, each workLength samples.
    std::unique_ptr<float[]> work;
    int workLength = 0;
    int workChannels = 0;
    int reservedLength = 0;
    std::atomic<int> latestFilterCount{0};
    std::atomic<bool> latestDynamic{false};
    RebuildTask rebuildTask{*this};
    bool poolReady = false;
    // The pool's submission ring was full when the audio thread asked for a
    // rebuild: the next block asks again.
    std::atomic<bool> rebuildAgain{false};
    std::atomic<bool> synchronous{false};
    std::atomic<int> rebuildHolds{0};
    std::atomic<bool> heldRebuild{false};
};
