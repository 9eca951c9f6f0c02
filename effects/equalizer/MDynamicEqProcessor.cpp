/*
 * Builds the filters of a dynamic equalizer away from the audio thread and hands them over as
 * finished lists. Build copies the bands under the equalizer's locks, designs a list from the
 * copy, prepares the attached states for it and publishes it in pending. BeginBlock takes it from
 * there, makes it the running list and pushes the old one on the retired chain, which a later
 * build frees. InitializeState then fits an owner's memories to the running list, matching filters
 * by key so that their history survives a rebuild. Plain gain changes skip the rebuild:
 * SetBandGainTarget counts them, and the next block applies them to the running list where it can.
 */
#include "equalizer/MDynamicEqProcessor.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>

#include "events/MRealTimeScope.h"
#include "kernels/MFilterRunners.h"
#include "runtime/MGlobals.h"

namespace
{
using FilterType = MDynamicEqProcessorFilters::FilterType;

// Marks a band whose gain target was never set; ApplyGainTargets passes over it.
constexpr double Nan = std::numeric_limits<double>::quiet_NaN();

MThreadPool& SharedPool()
{
    return MGlobalsInstance.GetThreadPool();
}

// The detection window and peak hold a follower state needs for a detector,
// in samples (as the follower sizes them).
int WindowOf(MDynamicsProcessor const& detector)
{
    // A detector with neither an RMS window nor a hold still gets one sample.
    int window = 1;
    // The cap comes before the cast, since converting a double beyond the int range is undefined.
    // An rmsSamples of 441.7 gives a window of 441.
    if (detector.trueRMS && !detector.noWindow && detector.rmsSamples >= 1.0)
        window = detector.rmsSamples >= static_cast<double>(INT_MAX / 2) ? INT_MAX / 2
                                                                         : static_cast<int>(detector.rmsSamples);
    // The hold needs one sample more than its length: holdSamples of 100 asks for at least 101.
    // Capping at INT_MAX / 2 - 1 first keeps the sum from overflowing.
    if (detector.trueHold)
        window = std::max(window, std::min(detector.holdSamples, INT_MAX / 2 - 1) + 1);
    return window;
}

// Holds an MLock for a scope.
class Hold
{
public:
    explicit Hold(MLock& lock) : lock(lock) { lock.Enter(true, 1, false); }
    ~Hold() { lock.Exit(1); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    MLock& lock;
};

// The cut cascades run with their sections fused in pairs; the fused blocks
// are made here, off the audio thread, so that no block makes one.
void PrepareCascades(MEqualizerCore::CutFilters& cuts)
{
    for (MMultiFilter<MEqualizerCore::MaxCutSections>* cascade : {&cuts.highPass, &cuts.lowPass})
    {
        MFilterState scratch[2];
        // Steps over neighbours (0,1), (2,3) and so on; the bound k + 1 keeps the partner inside
        // the array, so an odd last section stays unpaired.
        for (int k = 0; k + 1 < MEqualizerCore::MaxCutSections; k += 2)
            cascade->sections[k].InitializeFilterOrder4Optimization(cascade->sections[k + 1], scratch[0], scratch[1]);
        cascade->sections[0].pairable = 1;
        // Leaves the cascade empty, so this must run before DesignCutFilters, never after it.
        cascade->count = 0;
    }
}
} // namespace

// ---- the list ----------------------------------------------------------------

MDynamicEqProcessor::FilterList::~FilterList() = default;

// The gains lie row by row, one row per filter: with two columns, filter 2 and channel 1 read
// index 5. The access is atomic because a build reads the running list's gains while the audio
// thread may be writing them. The indices are not checked.
double MDynamicEqProcessor::FilterList::GetCurrentGain(int filter, int channel) const
{
    return std::atomic_ref<double>(gains[static_cast<size_t>(filter) * gainColumns + channel])
        .load(std::memory_order_relaxed);
}

void MDynamicEqProcessor::FilterList::SetCurrentGain(int filter, int channel, double gainDb)
{
    std::atomic_ref<double>(gains[static_cast<size_t>(filter) * gainColumns + channel])
        .store(gainDb, std::memory_order_relaxed);
}

// ---- per-owner memories --------------------------------------------------------

MDynamicEqProcessor::FilterState::FilterState(int theChannels, int theWindow)
    : FilterState(theChannels, FilterNeeds{theWindow, 0, 0.0, 0.01})
{
}

// Allocates everything one filter needs for its channels, so that a block finds the room ready.
// The arrays follow the clamped channels rather than the argument, which means that even a count
// of 0 gives one usable channel.
MDynamicEqProcessor::FilterState::FilterState(int theChannels, FilterNeeds const& needs)
    : channels(std::max(theChannels, 1)), window(std::max(needs.window, 1)), delayRoom(std::max(needs.delay, 0)),
      transientRate(needs.transientRate), banks(std::make_unique<MFilterBank::State[]>(static_cast<size_t>(channels))),
      measurements(std::make_unique<MFilterBank::State[]>(static_cast<size_t>(channels))),
      followers(std::make_unique<MDynamicsProcessorFollower::State[]>(static_cast<size_t>(channels))),
      sideHighPass(std::make_unique<MFilterState[]>(static_cast<size_t>(channels))),
      sideLowPass(std::make_unique<MFilterState[]>(static_cast<size_t>(channels)))
{
    MDynamicsProcessorFollower reserver;
    for (int c = 0; c < channels; ++c)
    {
        MFilterBank::PrepareState(banks[c]);
        MFilterBank::PrepareState(measurements[c]);
        // No bank holds -1 filters, so the state starts as unused; ClearDetection puts the same
        // mark back.
        banks[c].count = -1;
        measurements[c].count = -1;
        // One temporary follower sizes the states of all channels; they depend on the window
        // alone, not on the detector's other settings.
        reserver.ReserveState(followers[c], window);
    }
    delays = std::make_unique<DetectorDelay[]>(static_cast<size_t>(channels));
    if (delayRoom > 0)
    {
        // One block of floats serves all channels: with a delayRoom of 480, channel 1 starts at
        // float 480. The pointers in delays stay valid as long as this FilterState owns the block.
        delayRings = std::make_unique<float[]>(static_cast<size_t>(channels) * static_cast<size_t>(delayRoom));
        for (int c = 0; c < channels; ++c)
            delays[c].ring = delayRings.get() + static_cast<size_t>(c) * static_cast<size_t>(delayRoom);
    }
    if (transientRate > 0.0)
    {
        transients = std::make_unique<MTransientDetector[]>(static_cast<size_t>(channels));
        for (int c = 0; c < channels; ++c)
        {
            // The time has to be in place before Initialize, which prepares the detector for the
            // rate.
            transients[c].time = needs.transientTime;
            transients[c].Initialize(transientRate);
        }
    }
}

// Room may be larger than asked, but transient detectors must match exactly, as they were
// initialized for one rate and time. A window of 512 serves a need of 441, while detectors made
// for 44100 Hz do not serve 48000 Hz. A need without a transient rate accepts any.
bool MDynamicEqProcessor::FilterState::Holds(int channelCount, FilterNeeds const& needs) const
{
    return channels >= channelCount && window >= needs.window && delayRoom >= needs.delay &&
           (needs.transientRate <= 0.0 || (transients != nullptr && transientRate == needs.transientRate &&
                                           transients[0].time == needs.transientTime));
}

// Forgets the filter and detection history without allocating. The followers are left out because
// resetting them takes the detector, which InitializeState has at hand and does itself right after
// this call.
void MDynamicEqProcessor::FilterState::ClearDetection()
{
    for (int c = 0; c < channels; ++c)
    {
        banks[c].count = -1;
        measurements[c].count = -1;
        sideHighPass[c] = MFilterState();
        sideLowPass[c] = MFilterState();
        delays[c].length = 0;
        delays[c].position = 0;
        if (transients != nullptr)
        {
            MTransientDetector& t = transients[c];
            t.lastRms = 0.0;
            t.powerWindow.Reset();
            t.rmsWindow.Reset();
        }
    }
}

// entries and replacements are indexed by a filter's key, which stays the same across rebuilds;
// inUse is indexed by the filter's position in the list the state is fitted to.
MDynamicEqProcessor::State::State()
    : entries(std::make_unique<std::atomic<FilterState*>[]>(KeyCount)),
      replacements(std::make_unique<std::atomic<FilterState*>[]>(KeyCount)),
      inUse(std::make_unique<FilterState*[]>(MaxFilters + 1))
{
    for (int k = 0; k < KeyCount; ++k)
    {
        entries[k].store(nullptr, std::memory_order_relaxed);
        replacements[k].store(nullptr, std::memory_order_relaxed);
    }
}

MDynamicEqProcessor::State::~State()
{
    // Detaching comes before the deletes: DetachState waits for the builder lock, so afterwards no
    // build is still preparing these entries.
    if (owner != nullptr)
        owner->DetachState(*this);
    for (int k = 0; k < KeyCount; ++k)
    {
        delete entries[k].load(std::memory_order_acquire);
        delete replacements[k].load(std::memory_order_acquire);
    }
    for (FilterState* e = discarded.load(std::memory_order_acquire); e != nullptr;)
    {
        // The link is read before the delete, since it lives in the entry being freed.
        FilterState* next = e->nextDiscarded;
        delete e;
        e = next;
    }
}

// ---- the processor ---------------------------------------------------------------

void MDynamicEqProcessor::RebuildTask::ProcessTask()
{
    owner.Initialize();
}

MDynamicEqProcessor::MDynamicEqProcessor()
{
    bandGraph.Bind(*this);
    for (std::atomic<double>& target : gainTargets)
        target.store(Nan, std::memory_order_relaxed);
}

// Withdraws the queued task first and then waits for it, so that the task no longer uses this
// object afterwards. Before Created has run nothing was queued and the pool is left alone.
void MDynamicEqProcessor::StopRebuilds() noexcept
{
    if (poolReady)
    {
        SharedPool().CancelTask(rebuildTask, INT_MAX);
        rebuildTask.TaskWait(false);
    }
}

MDynamicEqProcessor::~MDynamicEqProcessor()
{
    // The rebuild task calls back into this object, so it must be over before anything below is
    // freed.
    StopRebuilds();
    {
        // States may outlive the processor. With their owner cleared, their destructors do not
        // call DetachState on an object that is gone.
        Hold hold(builder);
        for (State* state : attached)
            state->owner = nullptr;
        attached.clear();
    }
    FreeRetired();
    FilterList* waiting = pending.exchange(nullptr, std::memory_order_acq_rel);
    if (waiting != running)
        delete waiting;
    delete running;
}

void MDynamicEqProcessor::Created()
{
    // The pool's workers exist before any real-time thread may need them.
    SharedPool().Initialize(-1);
    // From here on ScheduleRebuild may queue the task; earlier requests only raise the changed
    // mark.
    poolReady = true;
}

// Rebuilds at once on an ordinary thread and only queues on a real-time one, because a build locks
// and allocates. NotifyChanged waits until Build has returned, by which time the locks it took are
// released.
void MDynamicEqProcessor::Initialize()
{
    if (MRealTimeScope::IsActive())
    {
        ScheduleRebuild();
        return;
    }
    if (Build())
        NotifyChanged();
}

void MDynamicEqProcessor::RebuildOffAudioThread()
{
    if (MRealTimeScope::IsActive())
        ScheduleRebuild();
    else
        Initialize();
}

// Queues even when called off the audio thread, unlike Initialize, so the caller does not wait for
// a build.
void MDynamicEqProcessor::RequestRebuild()
{
    ScheduleRebuild();
}

// Stores the target and queues nothing. The next BeginBlock notices the moved count, and
// ApplyGainTargets asks for a rebuild if the running list cannot take the gain as it is.
void MDynamicEqProcessor::RequestBandGain(int band, double gainDb)
{
    SetBandGainTarget(band, gainDb);
    RaiseChanged();
}

// Queues the rebuild task or notes that it is wanted. The changed mark is raised before any early
// return, so a request that queues nothing still leaves a trace, which the next accepted Build
// clears. If the pool's ring refuses the task, rebuildAgain makes BeginBlock try again.
void MDynamicEqProcessor::ScheduleRebuild()
{
    RaiseChanged();
    if (!poolReady)
        return;
    // Before the first set-up a rebuild would build nothing (no sample
    // rate), and the set-up rebuilds from the bands as they are then: the
    // parameters that a new instance initialises one by one wake no worker.
    if (!HasSampleRate())
        return;
    if (rebuildHolds.load(std::memory_order_acquire) > 0)
    {
        // A flag rather than a count: ten requests during a hold end in one rebuild when it is
        // released.
        heldRebuild.store(true, std::memory_order_release);
        return;
    }
    // The audio thread queues through the pool's bounded ring, which never
    // waits; other threads may take the queue lock.
    if (!MRealTimeScope::IsActive())
        SharedPool().AddTaskKeepingRunAgain(rebuildTask, 2);
    else if (!SharedPool().PostTask(rebuildTask, 2, 1))
        rebuildAgain.store(true, std::memory_order_release);
}

// Gives back one hold; each call must match one earlier increase of rebuildHolds.
void MDynamicEqProcessor::ReleaseRebuilds()
{
    // fetch_sub returns the value before the decrease, so 1 means the last hold. With two holds
    // the first release sees 2 and leaves heldRebuild untouched for the second.
    if (rebuildHolds.fetch_sub(1, std::memory_order_acq_rel) == 1 &&
        heldRebuild.exchange(false, std::memory_order_acq_rel))
        ScheduleRebuild();
}

void MDynamicEqProcessor::FreeRetired()
{
    // Takes the whole chain in one exchange; lists the audio thread retires meanwhile start a new
    // chain for the next call.
    for (FilterList* list = retired.exchange(nullptr, std::memory_order_acq_rel); list != nullptr;)
    {
        FilterList* next = list->nextRetired;
        delete list;
        list = next;
    }
}

// ---- building ------------------------------------------------------------------

struct MDynamicEqProcessor::BuildContext
{
    // Owned by Build until it publishes the list.
    FilterList* list = nullptr;
    double rate = 0.0;
    int channels = 1;
    bool soloing = false;
    double frequencyFactor = 1.0;
    // The list the audio thread runs, whose current gains carry over, and
    // its filters by identity.
    const FilterList* previous = nullptr;
    // Maps a filter key to its index in previous, -1 where that list has no such filter; empty
    // when there is no previous list.
    std::vector<int> previousByKey;
    // The gain rows in filter order, channels values each. Row i belongs to filter i, so every
    // appended filter must be given exactly one row.
    std::vector<double> rows;
};

// Adds one filter to three vectors that share an index, so they must always grow together. The
// processor may be null, for a filter that detects nothing; the list still keeps its slot.
void MDynamicEqProcessor::AppendFilter(BuildContext& context, std::unique_ptr<Filter> filter, FilterInfo const& info,
                                       std::unique_ptr<MDynamicsProcessor> processor)
{
    FilterList& list = *context.list;
    list.anyDynamic = list.anyDynamic || filter->dynamic;
    list.filters.push_back(std::move(filter));
    list.info.push_back(info);
    list.processors.push_back(std::move(processor));
}

// Appends the filters of one band: the band itself and its harmonics, or a single listening filter
// while soloing. A type without a bank type, or a gain type that is flat and has no dynamic range,
// appends nothing.
bool MDynamicEqProcessor::ProcessBand(BuildContext& context, MEqualizerBandPoint& band, int bandIndex, float scale)
{
    FilterList& list = *context.list;
    const double rate = context.rate;
    MEqualizerBandPointDynamicSettings& dynamics = band.dynamics;
    const int type = band.type;
    const int bankType = Filter::BankTypeOf(type);
    if (bankType < 0)
        return false;
    const bool hasGain = MFilterBankType::HasGain(bankType);

    // The dry/wet ratio scales the decibels: a range of -6 dB at a scale of 0.5 becomes -3 dB.
    // Without enabled dynamics the range is 0.
    double range = dynamics.enabled ? band.processDynamicGain * scale : 0.0;
    bool active = std::fabs(range) >= 1e-10;
    double gain = band.processY * scale;
    if (hasGain && std::fabs(gain) < 1e-10 && std::fabs(range) < 1e-10 && !context.soloing)
    {
        // Remembered because no filter exists to take a later gain: ApplyGainTargets reads this
        // and asks for a rebuild.
        list.bandSkippedFlat[bandIndex] = true;
        return false;
    }

    // A width that is not a number is replaced before clamping, as std::clamp would hand it
    // through.
    const double width =
        std::isnan(band.processWidth) ? MEqualizerBandPoint::DefaultWidth : std::clamp(band.processWidth, 0.0, 1.0);
    const double q = MDynamicEqWidthToQ(width);
    // processX is the base-10 logarithm of the frequency: 3 means 1000 Hz, and a shift factor of 2
    // makes that 2000 Hz.
    double f = std::pow(10.0, band.processX) * context.frequencyFactor;
    f = std::min(f, rate / 2.0 - 1.0);
    // Applied after the upper limit, so 20 Hz wins should the two ever cross. At 44100 Hz the
    // range is 20 to 22049 Hz.
    f = std::max(f, 20.0);
    const double order = band.order;
    const bool enables[2] = {band.left, band.right};

    // The detector's settings.
    MDynamicsProcessor::Settings settings;
    FilterInfo info;
    info.band = bandIndex;
    info.type = type;
    info.bankType = bankType;
    info.order = order;
    if (hasGain)
    {
        settings.SampleRate = rate;
        settings.RMSLength = dynamics.rmsLength;
        settings.PeakHold = dynamics.peakHold;
        double attack = dynamics.attack;
        if (std::fabs(attack) < 1e-10)
        {
            // One period of the band frequency (of half of it for the low
            // shelves and the low slope), between 1 ms and 25 ms.
            const bool low =
                type == FilterType::LowShelfHO || type == FilterType::LowShelf || type == FilterType::LowSlope;
            // A bell at 100 Hz gets 10 ms and a low shelf there 20 ms, as its 50 Hz counts. At
            // 5000 Hz the cap of 1000 gives 1 ms, at 30 Hz the floor of 40 gives 25 ms.
            attack = 1.0 / std::clamp(low ? f / 2.0 : f, 40.0, 1000.0);
        }
        settings.Attack = attack;
        if (std::fabs(dynamics.release) >= 1e-10)
            settings.Release = dynamics.release;
        else
        {
            // A release of zero is automatic: five times the attack, which counts as at least 1 ms
            // here. An attack of 10 ms gives 50 ms.
            settings.Threshold = 0.0;
            settings.Release = 5.0 * std::max(attack, 0.001);
            settings.ReleaseTimeMode = MDynamicsProcessorFollower::MReleaseTimeProcessor::Mode::Opto;
        }
        info.attack = settings.Attack;
        info.release = settings.Release;
        info.releaseTimeMode = settings.ReleaseTimeMode;
    }
    else
        active = false;

    // One row of current gains per filter: the row of the same filter in
    // the running list, or the filter's static gain throughout.
    auto row = [&context](int key, double staticGain) -> double*
    {
        // Adds the row and returns a pointer into rows that the next call may invalidate, since
        // the resize can move the storage. Carrying the gains over lets a dynamic filter go on
        // from where it stood instead of jumping to its static gain.
        const size_t at = context.rows.size();
        context.rows.resize(at + static_cast<size_t>(context.channels), staticGain);
        const int previous = context.previousByKey.empty() ? -1 : context.previousByKey[static_cast<size_t>(key)];
        if (previous >= 0 && context.previous->IsProcessed())
        {
            // Channels the previous list did not have keep the static gain: going from one column
            // to two carries over column 0 alone.
            const int columns = std::min(context.channels, context.previous->GetGainColumns());
            for (int c = 0; c < columns; ++c)
                context.rows[at + static_cast<size_t>(c)] = context.previous->GetCurrentGain(previous, c);
        }
        return context.rows.data() + at;
    };

    if (context.soloing)
    {
        // Listening uses one filter without harmonics or detector. Its key comes from a separate
        // range, so it never picks up the gains or memories of the band's normal filter.
        auto filter = std::make_unique<Filter>();
        filter->InitializeAutoListen(dynamics, type, gain, f, rate, q, width, order);
        info.key = ListenKeyBase + bandIndex;
        info.gainFactor = hasGain ? scale : 0.0;
        info.frequency = f;
        info.q = q;
        info.widthRatio = width;
        row(info.key, gain);
        AppendFilter(context, std::move(filter), info, nullptr);
        return active;
    }

    // The loop below runs from 0 to n inclusive, with 0 for the band itself: a count of 0 still
    // builds one filter, a negative one builds none.
    const int n = std::min(band.harmonicsMaxCount, MEqualizerBandPoint::MaxHarmonicsCount);
    if (n < 0)
        return active;
    // Types without gain need a start value for the series, which ends once gain and range are
    // both below 0.001. With a depth of 0.5 and no range, 0.01 lasts through harmonic 3 and then
    // falls to 0.000625.
    if (!hasGain)
        gain = 0.01;
    // A negative depth is allowed and flips the sign each time: 6 dB at -0.5 runs 6, -3, 1.5.
    const double depth = std::isnan(band.harmonicsDepth) ? 0.0 : std::clamp(band.harmonicsDepth, -1.0, 1.0);
    const double semitones = band.harmonicsSemitones;
    // Octaves take their own path below, which multiplies by whole numbers and so avoids the
    // rounding of pow.
    const bool octaves = std::fabs(semitones - 12.0) < 1e-10;
    const double ratio = std::pow(2.0, semitones / 12.0);
    const double f0 = f;
    const double q0 = q;
    double gainH = gain;
    double rangeH = range;
    // Follows gainH step by step, so that a later target can be turned into this harmonic's gain
    // without a rebuild. At full scale and a depth of 0.5 the factors are 1, 0.5, 0.25, and a
    // target of 8 dB gives 8, 4, 2.
    double factor = hasGain ? scale : 0.0;
    double fH = f;
    double qH = q;
    double rH = width;
    for (int h = 0; h <= n; ++h)
    {
        // A disabled harmonic is left out, but the steps below still advance, so the ones after it
        // keep their frequency and gain.
        if (h == 0 || band.harmonicsEnabled[h - 1])
        {
            // Built from the harmonic's number, not from how many were made: switching one off
            // does not shift the keys of the others, by which gains and states are found again.
            info.key = bandIndex * FiltersPerBand + h;
            info.harmonic = h;
            info.gainFactor = factor;
            info.frequency = fH;
            info.q = qH;
            info.widthRatio = rH;
            const bool byFundamental = dynamics.harmonicsByFundamental;
            const double* current = row(info.key, gainH);
            auto filter = std::make_unique<Filter>();
            // With harmonicsByFundamental the last three arguments are the band's own frequency, Q
            // and width for every harmonic, otherwise the harmonic's own.
            filter->Initialize(dynamics, type, gainH, rangeH, current[0], current, fH, context.channels, rate, qH, rH,
                               order, enables, byFundamental ? f0 : fH, byFundamental ? q0 : qH,
                               byFundamental ? width : rH);
            std::unique_ptr<MDynamicsProcessor> detector;
            if (hasGain && filter->dynamic)
            {
                detector = std::make_unique<MDynamicsProcessor>();
                // Initialize gets a copy, so each harmonic's detector starts from the same
                // settings.
                MDynamicsProcessor::Settings copy = settings;
                detector->Initialize(copy);
            }
            AppendFilter(context, std::move(filter), info, std::move(detector));
        }
        // The next harmonic: gain and range fall by the depth.
        gainH *= depth;
        rangeH *= depth;
        factor *= depth;
        if (std::fabs(gainH) < 0.001 && std::fabs(rangeH) < 0.001)
        {
            // Set when the gain ended the series early, because a larger target could then need
            // more harmonics and so a rebuild. With 0.5 dB and a depth of 0.1 the series stops
            // after harmonic 2. A depth of 0 never yields more, and at h equal to n the count was
            // the limit.
            list.bandSeriesByGain[bandIndex] = hasGain && depth != 0.0 && h < n;
            break;
        }
        double next = 0.0;
        if (band.harmonicsLinear)
        {
            // Whole multiples for octaves: 2, 3, 4 times f0. Other spacings bend the series: 24
            // semitones make the ratio 4 and the exponent 2, hence 4 and 9 times f0.
            next = octaves ? (h + 2) * f0 : std::pow(static_cast<double>(h + 2), ratio / 2.0) * f0;
            // Higher harmonics get narrower: a Q of 1 becomes 2.9, then 4.61. The width shrinks by
            // the same ratio, so 0.5 becomes about 0.17.
            const double qNext = 0.9 * qH + 2.0;
            rH = std::max(0.0, rH * qH / qNext);
            qH = qNext;
        }
        else
            next = octaves ? 2.0 * fH : fH * ratio;
        // Written as a negation so that a frequency that is not a number ends the series too.
        if (!(next < rate / 2.0))
            break;
        fH = next;
    }
    return active;
}

// Works in three steps: copy the settings under the equalizer's locks, design the list from the
// copy under the builder lock alone, then prepare the states and publish. Returns false, with
// nothing published, when the rebuild is refused or there is no sample rate yet.
bool MDynamicEqProcessor::Build()
{
    auto list = std::make_unique<FilterList>();
    BuildContext context;
    context.list = list.get();
    std::vector<MEqualizerBandPoint> bands;
    // With last below first the band loop does nothing, which is the case when there are no bands.
    int first = 0;
    int last = -1;
    float scale = 1.0f;
    bool audition = false;
    double auditionFrequency = 0.0;
    double auditionWidth = 0.0;
    int theListenBand = -1;
    int theDisplayBand = -1;
    // The builder lock is taken inside the equalizer's locks (a band editor
    // may ask for a rebuild while it holds them) and kept after them.
    std::optional<Hold> building;
    {
        // The copy of everything the build reads, under the locks that
        // every band edit holds.
        Access access(*this, true);
        // Made inside this block but held by the outer optional, so the lock lasts until Build
        // returns while the equalizer's locks end with the block. Editors therefore do not wait
        // for the filter design.
        building.emplace(builder);
        FreeRetired();
        // A refused rebuild leaves the request standing.
        if (!AcceptsBuild())
            return false;
        // Cleared before the settings are read: a change raised later marks the equalizer again
        // and is not lost.
        ClearChanged();
        // The negated test refuses a rate that is not a number as well.
        if (!(sampleRate >= 1.0))
            return false;
        // Must come before frequencyFactor and dryWet are copied below, so that the build uses
        // what this hook has set.
        TakeGlobalSettings();
        // Counted before the gains are read: a target set after this is
        // applied again when the audio thread takes the list.
        list->targetSerials = TargetSerials();
        context.rate = sampleRate;
        context.channels = std::clamp(GetChannelCount(), 1, MaxChannels);
        context.soloing = IsSoloing();
        context.frequencyFactor = frequencyFactor;
        audition = listening != 0;
        auditionFrequency = listenFrequency;
        auditionWidth = listenWidth;
        scale = dryWet;
        theListenBand = listenBand;
        theDisplayBand = displayBand;
        const int count = std::min(GetBandPointCount(), GetBandCount());
        bands.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            bands.push_back(GetBandPoint(i));
            // The copy is the builder's own: compiling its curve waits for
            // nobody.
            bands.back().dynamics.gainShape.synchronizer = nullptr;
        }
        if (context.soloing && count > 0)
        {
            // While soloing the range is one band, clamped because the band chosen for listening
            // may lie beyond the present count.
            first = std::clamp(autoListenBand, 0, count - 1);
            last = first;
        }
        else
            last = count - 1;
        CutSetting highPass;
        CutSetting lowPass;
        GetProcessingCuts(highPass, lowPass);
        // PrepareCascades empties the cascades, so the design has to follow it.
        PrepareCascades(list->cuts);
        DesignCutFilters(list->cuts, highPass, lowPass);
    }

    FilterList& built = *list;
    built.sampleRate = context.rate;
    built.channels = context.channels;
    // Auditioning counts as soloing, which keeps ApplyGainTargets from writing band gains into the
    // audition filter.
    built.soloing = context.soloing || audition;
    std::fill(std::begin(built.bandFirst), std::end(built.bandFirst), -1);
    // The list read here stays alive for the whole build even if the audio thread retires it
    // meanwhile, since it is freed by a later build, which needs the builder lock held here.
    context.previous = runningShared.load(std::memory_order_acquire);
    if (context.previous != nullptr)
    {
        context.previousByKey.assign(KeyCount, -1);
        for (int i = 0; i < context.previous->GetCount(); ++i)
            context.previousByKey[static_cast<size_t>(context.previous->GetInfo(i).key)] = i;
    }

    bool separate = false;
    if (audition)
    {
        auto filter = std::make_unique<Filter>();
        const double width = std::isnan(auditionWidth) ? 0.0 : std::clamp(auditionWidth, 0.0, 1.0);
        // fmin returns the other value when one is not a number, so such a frequency falls back to
        // 0.499 of the rate: 23952 Hz at 48000.
        const double frequency = std::fmin(0.499 * context.rate, auditionFrequency);
        filter->InitializeNormal(false, MFilterBankType::BandPass, 0.0, frequency, context.rate,
                                 MDynamicEqWidthToQ(width), width, 1.0);
        filter->listen = true;
        FilterInfo info;
        info.key = AuditionKey;
        info.type = FilterType::BandPass;
        info.bankType = MFilterBankType::BandPass;
        info.frequency = frequency;
        info.q = MDynamicEqWidthToQ(width);
        info.widthRatio = width;
        info.order = 1.0;
        // The audition filter skips the row function, so its one row of 0 dB is made here.
        context.rows.resize(static_cast<size_t>(context.channels), 0.0);
        AppendFilter(context, std::move(filter), info, nullptr);
    }
    else if (scale - 1e-10 > 0.0)
    {
        // Not reached when dry/wet is practically zero: the list then has no band filters and
        // bandFirst stays -1 throughout.
        for (int i = first; i <= last; ++i)
        {
            MEqualizerBandPoint& band = bands[static_cast<size_t>(i)];
            const int before = built.GetCount();
            if (band.Enabled && !band.mute)
            {
                if (band.dynamics.inputMeasurement)
                    built.anyInputMeasurement = true;
                ProcessBand(context, band, i, scale);
                if (context.channels > 1)
                {
                    // Channels can be processed together only if they get the same gain. A band on
                    // one side separates them, and so does a link of 0.5 with a depth of 1; the
                    // same link with a depth of 0 does not.
                    const bool both = band.left && band.right;
                    const bool fullyLinked =
                        !band.dynamics.linkGridEnabled && std::fabs(band.dynamics.linkChannels - 1.0) < 1e-10;
                    if (!both || (!fullyLinked && std::fabs(band.dynamics.depth) >= 1e-4))
                        separate = true;
                }
            }
            const int made = built.GetCount() - before;
            // A band's filters are contiguous: if three existed and two were added, bandFirst is 3
            // and bandFilters 2. Disabled and muted bands record 0 and -1.
            built.bandFilters[i] = made;
            built.bandFirst[i] = made > 0 ? before : -1;
            // A band that built nothing records no filter: the next band's
            // first filter is not this band's.
            if (i == theListenBand)
                built.listenFilterIndex = built.bandFirst[i];
            if (i == theDisplayBand)
                built.displayFilterIndex = built.bandFirst[i];
        }
    }
    built.separateChannels = separate && !audition;
    if (audition)
        built.anyDynamic = false;
    built.dryWet = scale;
    built.gainColumns = context.channels;
    built.gains = std::make_unique<double[]>(std::max<size_t>(context.rows.size(), 1));
    std::copy(context.rows.begin(), context.rows.end(), built.gains.get());
    // Identifies this list to the states: one whose fitted equals it needs no further fitting.
    built.serial = ++serial;

    // Has to happen before the list is published, so that the audio thread finds the entries ready
    // and need not allocate them.
    for (State* state : attached)
        PrepareState(*state, built);

    FilterList* raw = list.release();
    // Kept for AttachState, which prepares states that join between two builds.
    latest = raw;
    // A list the audio thread never took goes at once.
    delete pending.exchange(raw, std::memory_order_acq_rel);
    // The audio thread may already have taken or retired the list, but raw stays valid: freeing it
    // is up to a later build, shut out by the builder lock.
    latestFilterCount.store(raw->GetCount(), std::memory_order_release);
    latestDynamic.store(raw->anyDynamic, std::memory_order_release);
    buildCount.fetch_add(1, std::memory_order_acq_rel);
    Built();
    RaiseRepaintRequest();
    if (trackChannelDifference)
        SetChannelsDiffer(raw->separateChannels);
    return true;
}

// ---- states ----------------------------------------------------------------------

void MDynamicEqProcessor::AttachState(State& state)
{
    // Taken so that no build walks attached while it changes. Attaching the same state twice has
    // no effect, and a state belongs to one processor at a time.
    Hold hold(builder);
    if (state.owner == this)
        return;
    if (state.owner != nullptr)
        state.owner->DetachState(state);
    state.owner = this;
    attached.push_back(&state);
    if (latest != nullptr)
        PrepareState(state, *latest);
}

void MDynamicEqProcessor::DetachState(State& state)
{
    Hold hold(builder);
    if (state.owner != this)
        return;
    // Removes the registration alone; the state keeps its entries and frees them itself.
    attached.erase(std::remove(attached.begin(), attached.end(), &state), attached.end());
    state.owner = nullptr;
}

// Gives a state room for every filter of a list; both callers hold the builder lock. An entry the
// audio thread may be using is never altered or deleted here: empty slots are filled, and entries
// that are too small get a larger one posted in replacements.
void MDynamicEqProcessor::PrepareState(State& state, FilterList const& list)
{
    // Entries the audio thread replaced and handed back.
    for (FilterState* e = state.discarded.exchange(nullptr, std::memory_order_acq_rel); e != nullptr;)
    {
        FilterState* next = e->nextDiscarded;
        delete e;
        e = next;
    }
    for (int i = 0; i < list.GetCount(); ++i)
    {
        const int key = list.GetInfo(i).key;
        const FilterNeeds needs = NeedsOf(list, i);
        FilterState* e = state.entries[key].load(std::memory_order_acquire);
        if (e == nullptr)
            state.entries[key].store(new FilterState(list.channels, needs), std::memory_order_release);
        else if (!e->Holds(list.channels, needs))
        {
            // Too small for this filter: a larger one for the audio thread to
            // swap in. One it has not taken yet is replaced, so the new one
            // also holds what that one held: a list published before this
            // one may still be the next the audio thread runs.
            FilterNeeds larger = needs;
            // Starts from the larger of both channel counts. An entry with a window of 441, a
            // waiting one of 1000 and a need of 2000 give 2000; were the need 800, the result
            // would be 1000.
            int channels = std::max(list.channels, e->channels);
            auto merge = [&](FilterState const& other)
            {
                channels = std::max(channels, other.channels);
                larger.window = std::max(larger.window, other.window);
                larger.delay = std::max(larger.delay, other.delayRoom);
                // The new filter's own transient rate and time win; older ones are taken over if
                // it needs none, since two different settings cannot be merged.
                if (larger.transientRate <= 0.0 && other.transients != nullptr)
                {
                    larger.transientRate = other.transientRate;
                    larger.transientTime = other.transients[0].time;
                }
            };
            merge(*e);
            // The audio thread may take this one at any moment, yet it stays readable: entries it
            // lets go land in discarded, which is emptied at the start of this function under the
            // same lock.
            if (const FilterState* waiting = state.replacements[key].load(std::memory_order_acquire))
                merge(*waiting);
            auto* made = new FilterState(channels, larger);
            // The exchange returns a replacement that was never taken, which is deleted, or null
            // if the audio thread got it first.
            delete state.replacements[key].exchange(made, std::memory_order_acq_rel);
        }
    }
}

// Derives the room a filter needs from its detector and settings. Static and listening filters
// need neither delay nor transient detector, and without a detector the window is one sample.
MDynamicEqProcessor::FilterNeeds MDynamicEqProcessor::NeedsOf(FilterList const& list, int index)
{
    FilterNeeds needs;
    const MDynamicsProcessor* detector = list.GetProcessor(index);
    needs.window = detector != nullptr ? WindowOf(*detector) : 1;
    const Filter& filter = list.GetFilter(index);
    if (filter.dynamic && !filter.listen)
    {
        needs.delay = std::max(filter.detectorDelay, 0);
        if (filter.transientActive)
        {
            needs.transientRate = list.sampleRate;
            needs.transientTime = filter.transient.time;
        }
    }
    return needs;
}

// Fits a state to the running list, normally once per list: swaps in larger entries, clears stale
// memories and fills inUse in list order. Without a list the state holds no filters.
void MDynamicEqProcessor::InitializeState(State& state)
{
    FilterList* list = running;
    if (list == nullptr)
    {
        state.count = 0;
        return;
    }
    if (state.fitted == list->serial)
        return;
    const int n = list->GetCount();
    for (int i = 0; i < n; ++i)
    {
        const int key = list->GetInfo(i).key;
        MDynamicsProcessor* detector = list->GetProcessor(i);
        // The cheap test spares the exchange in the usual case; the exchange then decides, because
        // a build may have put a newer replacement there in between.
        if (state.replacements[key].load(std::memory_order_relaxed) != nullptr)
            if (FilterState* larger = state.replacements[key].exchange(nullptr, std::memory_order_acq_rel))
            {
                FilterState* old = state.entries[key].load(std::memory_order_relaxed);
                if (old != nullptr)
                {
                    // The filter's history goes with it; the detector starts
                    // afresh in its larger window.
                    for (int c = 0; c < old->channels; ++c)
                    {
                        // larger was made with at least as many channels as old, so the index fits
                        // both.
                        std::swap(larger->banks[c], old->banks[c]);
                        std::swap(larger->measurements[c], old->measurements[c]);
                        larger->sideHighPass[c] = old->sideHighPass[c];
                        larger->sideLowPass[c] = old->sideLowPass[c];
                    }
                    larger->fitted = old->fitted;
                    // Pushes the old entry on a chain for PrepareState to delete, which keeps the
                    // delete off the audio thread. If another thread changed the head, the
                    // exchange fails, loads the new head and the link is set again.
                    FilterState* head = state.discarded.load(std::memory_order_relaxed);
                    do
                        old->nextDiscarded = head;
                    while (!state.discarded.compare_exchange_weak(head, old, std::memory_order_release,
                                                                  std::memory_order_relaxed));
                }
                state.entries[key].store(larger, std::memory_order_release);
            }
        FilterState* e = state.entries[key].load(std::memory_order_acquire);
        if (e == nullptr || !e->Holds(list->channels, NeedsOf(*list, i)))
        {
            // Never prepared (not attached): the one allocation of this path.
            FilterState* made = new FilterState(list->channels, NeedsOf(*list, i));
            if (e != nullptr)
            {
                FilterState* head = state.discarded.load(std::memory_order_relaxed);
                do
                    e->nextDiscarded = head;
                while (!state.discarded.compare_exchange_weak(head, e, std::memory_order_release,
                                                              std::memory_order_relaxed));
            }
            e = made;
            state.entries[key].store(e, std::memory_order_release);
        }
        // Only a filter of the list the state ran before keeps its history.
        const bool continuous = state.fitted != 0 && e->fitted == state.fitted;
        if (!continuous)
        {
            e->ClearDetection();
            if (detector != nullptr)
                for (int c = 0; c < e->channels; ++c)
                    detector->ResetState(e->followers[c]);
        }
        // Runs for continuing filters too, since a rebuild brings a new detector, and after any
        // reset above.
        if (detector != nullptr)
            for (int c = 0; c < e->channels; ++c)
                detector->InitializeState(e->followers[c]);
        e->fitted = list->serial;
        state.inUse[static_cast<size_t>(i)] = e;
    }
    state.count = n;
    state.fitted = list->serial;
}

void MDynamicEqProcessor::ResetState(State& state)
{
    for (int c = 0; c < MaxChannels; ++c)
        for (int k = 0; k < MaxCutSections; ++k)
        {
            state.highPass[c][k] = MFilterState();
            state.lowPass[c][k] = MFilterState();
        }
    // Marks the gains as not processed, so that the next build starts from the static gains
    // instead of carrying these over.
    if (running != nullptr)
        running->processed.store(false, std::memory_order_release);
    // Unfitted, every filter of the list is fitted afresh: its memories
    // cleared.
    state.fitted = 0;
    InitializeState(state);
}

// Runs the filter's side filters over a channel and returns where the result is: x itself when
// neither is active, otherwise scratch. x is never written. The scratch is shared, so the result
// holds only until the next call.
float* MDynamicEqProcessor::PreProcessChannelForMeasurement(Filter& filter, FilterState& memories, int channel,
                                                            float* x, int count)
{
    if (count <= 0 || (!filter.highPassActive && !filter.lowPassActive))
        return x;
    if (count > scratchSize)
    {
        // Beyond the reserved room: the one allocation of this path.
        scratch = std::make_unique<float[]>(static_cast<size_t>(count));
        scratchSize = count;
    }
    float* in = x;
    if (filter.highPassActive)
    {
        MFilterProcessSamplesFloatPtr(filter.highPass, memories.sideHighPass[channel], in, scratch.get(), count);
        in = scratch.get();
    }
    if (filter.lowPassActive)
    {
        // After an active high pass the input is already scratch, and the low pass works in place
        // on it.
        MFilterProcessSamplesFloatPtr(filter.lowPass, memories.sideLowPass[channel], in, scratch.get(), count);
        in = scratch.get();
    }
    return in;
}

void MDynamicEqProcessor::ReserveBlockSize(int count)
{
    // Grows and never shrinks: reserving 512 and then 256 keeps 512. Setup uses the value again,
    // so a reservation made before it is not lost.
    reservedLength = std::max(reservedLength, count);
    PrepareWork(std::max(reservedLength, MinimumPieceLength), std::max(workChannels, GetChannelCount()));
}

void MDynamicEqProcessor::Setup(int theChannels, double theSampleRate)
{
    MDynamicEqualizerBase::Setup(theChannels, theSampleRate);
    PrepareWork(std::max(reservedLength, MinimumPieceLength), theChannels);
}

// Sizes the buffers for a piece length and channel count, both clamped. scratch only grows, while
// work is made to the exact size. A new work buffer loses its contents and invalidates pointers
// into it, so this must not run during a block.
void MDynamicEqProcessor::PrepareWork(int length, int theChannels)
{
    length = std::clamp(length, 1, MaximumPieceLength);
    theChannels = std::clamp(theChannels, 1, MaxChannels);
    if (length > scratchSize)
    {
        scratch = std::make_unique<float[]>(static_cast<size_t>(length));
        scratchSize = length;
    }
    if (length == workLength && theChannels == workChannels)
        return;
    // Two rows per channel on top of the fixed ones: two channels at 512 samples add 2048 floats
    // to WorkRows times 512.
    const size_t floats = static_cast<size_t>(length) * static_cast<size_t>(WorkRows + 2 * theChannels);
    work = std::make_unique<float[]>(floats);
    workLength = length;
    workChannels = theChannels;
}

// ---- the block boundary --------------------------------------------------------

MDynamicEqProcessor::TargetSerialSet MDynamicEqProcessor::TargetSerials() const
{
    TargetSerialSet set;
    // The total is read before the bands. A target that arrives in between leaves this total
    // behind, so BeginBlock sees a difference and checks the bands again.
    set.total = targetTotal.load(std::memory_order_acquire);
    for (int b = 0; b < MaxBandCount; ++b)
        set.bands[b] = targetSerials[b].load(std::memory_order_acquire);
    return set;
}

// Ignores a band out of range and a gain that is not finite, so neither reaches a filter design.
void MDynamicEqProcessor::SetBandGainTarget(int band, double gainDb)
{
    if (band < 0 || band >= MaxBandCount || !std::isfinite(gainDb))
        return;
    // The order matters: the value first, then the band's count, then the total. A reader that
    // sees the total move also finds the band's count and at least this value.
    gainTargets[band].store(gainDb, std::memory_order_relaxed);
    targetSerials[band].fetch_add(1, std::memory_order_acq_rel);
    targetTotal.fetch_add(1, std::memory_order_acq_rel);
}

// Called by the audio thread before it processes: retries a refused rebuild request, takes a
// waiting list, then brings gains and cut filters up to date. Returns null as long as no list has
// been built.
MDynamicEqProcessor::FilterList* MDynamicEqProcessor::BeginBlock()
{
    if (rebuildAgain.load(std::memory_order_relaxed) && rebuildAgain.exchange(false, std::memory_order_acq_rel))
        ScheduleRebuild();
    // Offline the block takes the list its own changes asked for: the
    // rebuild reads no lock a block holds, so the wait ends.
    if (synchronous.load(std::memory_order_relaxed) && poolReady)
        rebuildTask.TaskWait(true);
    if (pending.load(std::memory_order_relaxed) != nullptr)
        if (FilterList* next = pending.exchange(nullptr, std::memory_order_acq_rel))
        {
            // The new list is published before the old one is retired: a
            // rebuild frees the retired lists and then reads the running
            // one, and must never find the one it has just freed.
            FilterList* const old = running;
            running = next;
            runningShared.store(next, std::memory_order_release);
            if (old != nullptr)
            {
                FilterList* head = retired.load(std::memory_order_relaxed);
                do
                    old->nextRetired = head;
                while (!retired.compare_exchange_weak(head, old, std::memory_order_release, std::memory_order_relaxed));
            }
        }
    FilterList* list = running;
    if (list == nullptr)
        return nullptr;
    // One comparison per block is enough while no gain changes; the bands are compared only after
    // the total has moved.
    if (targetTotal.load(std::memory_order_acquire) != list->targetSerials.total)
        ApplyGainTargets(*list);
    // Cut changes need no rebuild: the running list's cascades are designed anew in place.
    if (TakeCutsChanged())
    {
        CutSetting highPass;
        CutSetting lowPass;
        GetProcessingCuts(highPass, lowPass);
        DesignCutFilters(list->cuts, highPass, lowPass);
    }
    return list;
}

// Writes the gain targets that changed since the list last looked into its filters, and asks for a
// rebuild where the filters themselves would have to change.
void MDynamicEqProcessor::ApplyGainTargets(FilterList& list)
{
    // Taken before the band counts, so that a target set during the loop makes the totals differ
    // again at the next block.
    list.targetSerials.total = targetTotal.load(std::memory_order_acquire);
    bool rebuild = false;
    for (int b = 0; b < MaxBandCount; ++b)
    {
        const std::uint32_t seen = targetSerials[b].load(std::memory_order_acquire);
        if (seen == list.targetSerials.bands[b])
            continue;
        list.targetSerials.bands[b] = seen;
        const double target = gainTargets[b].load(std::memory_order_relaxed);
        if (std::isnan(target))
            continue;
        // Three cases a new gain alone cannot serve: a soloing list holds other filters, a flat
        // band has none, and a series cut short by its gain may need more harmonics. In the last
        // case the existing filters still take the gain at once.
        if (list.soloing || list.bandSkippedFlat[b] || list.bandSeriesByGain[b])
            rebuild = true;
        if (list.soloing)
            continue;
        const int first = list.bandFirst[b];
        // A first of -1 means the band has no filters, and the loop ends before it starts.
        for (int i = first; first >= 0 && i < first + list.bandFilters[b]; ++i)
        {
            const FilterInfo& info = list.info[static_cast<size_t>(i)];
            // Zero stands for types without gain and for harmonics at a depth of 0; a target
            // changes nothing there.
            if (info.gainFactor == 0.0)
                continue;
            Filter& filter = *list.filters[static_cast<size_t>(i)];
            // A target of 6 dB with a factor of 0.25 sets 1.5 dB, as a rebuild with that band gain
            // would.
            const double gain = target * info.gainFactor;
            filter.gain = gain;
            if (filter.dynamic)
                continue; // the block designs its banks from the gain every sample
            // (A static band filter measures nothing: its measurement bank
            // stays as the build left it.)
            for (int c = 0; c < filter.banks.GetCount(); ++c)
                filter.banks[c].Initialize(info.bankType, gain, info.frequency, list.sampleRate, info.q,
                                           info.widthRatio, info.order);
        }
    }
    // Asked for once after the loop, however many bands need it.
    if (rebuild)
        ScheduleRebuild();
}
