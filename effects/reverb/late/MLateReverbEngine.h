#pragma once

#include <atomic>
#include <mutex>

#include "containers/MList.h"
#include "reverb/late/MLateGeneratorValues.h"
#include "reverb_network/MRSNetworkDriver.h"
#include "reverb_network/MRSSettings.h"
#include "text/MString.h"
#include "threads/MThreadPool.h"

// The running network of one late-reverb generator and the way parameter
// changes reach it without the audio thread allocating or waiting.
//
// The change path (Change, audio thread between blocks) only compares the
// new values with those of the running network and, when they differ in
// anything the network is built from (algorithm text, Complexity, user
// parameters, Panic, a generator setting that places the delays or a
// network whose nodes cannot take new settings in place, see below; a
// group switched on; a failed network), hands a request to a task of the
// shared thread pool. The task builds a complete network
// (substitution, embedded expressions, compilation, generation of every
// channel, the memory budget, initialisation) while the old one plays; the
// audio thread swaps it in at the next block boundary (Process), and the
// task then frees what the audio thread let go of and publishes the new
// network's status. Nothing of a network is generated or initialised on
// the audio thread, so no node's set-up (its locks, its allocations) ever
// runs there.
//
// A rebuilt network whose nodes and delay lengths are those of the running
// one (a change of coefficients the running nodes cannot take in place, such
// as an all-pass's gain from a user parameter) takes over the running one's
// signal state at the swap (MRS::Processor::TakeStateFrom: delay lines,
// filter states, pending feedback, by swapping storage) and goes on from
// where it was with its own coefficients; the replaced one, holding the new
// one's empty state, is let go at once. Plain all-passes whose delay times
// alone changed (lines of at most a second) take it over too, each line's
// signal resampled onto its new length as a delay line stretches. Not
// after Panic, a group switched
// on or a network that put out a sample that is not finite: those start
// from silence. Set-up swaps without either. In real time such a network
// is built one every 10 ms at most (like regenerations, below): each one's
// nodes are new to the audio thread's caches, which at short blocks costs
// more than the block under steady automation.
//
// Any other rebuilt network starts from silence, so the one it replaces is
// not cut off: it rings out on silent input beside the new one, which takes the
// input from the swap on, until its output stays below the silence level
// (about -140 dB) for a tenth of a second or a minute has passed. A newer
// network is swapped in only once the ringing one has rung a sixth of its
// decay time (a second at most; at once when none rings), and then fades
// the ringing one over 20 ms: under steady automation the tail is rebuilt
// a few times a second and never emptied. In real time a request for the
// running text is not handed to the worker before that either (it waits at
// the block boundaries), so that the worker builds the newest values once
// the swap may come instead of one network after another that none would
// take; a new text is built at once, so that its faults are told at once. A build that fails
// (a fault of the text, the memory budget) while a network plays leaves
// that network playing and publishes the failure's message once; it is not
// built again until an input changes.
//
// A text that fails waits for a changed compile input. Setup builds on the
// calling thread. While synchronous (offline rendering) a change that needs
// a network waits in its block for the worker's build (spinning on the
// task's state: no lock, no system call, nothing allocated) and swaps it in
// at once, so that an offline render plays the same whatever the worker's
// timing (while a swap must wait, the block that may take it waits for the
// newest request's network instead); the networks it lets go are freed by
// the worker as in real time.
//
// A change of the generator settings alone that leaves every delay where it
// is (Length, the dampening filters, the input and output coefficients,
// with the compile inputs, Panic, the seed, Size and the delay controls as
// they are) needs no new network when every node of the running one may be
// initialised again between two blocks (MRS::Processor::
// ReinitializesInPlace): the worker generates every channel's settings into
// settings of its own from the running network's requirements, the audio
// thread checks at the block boundary that their counts and delay lengths
// are the running ones, swaps them in and initialises the changed channels
// of the same network, whose lines keep their content: nothing rings out
// beside it. Regenerations coalesce like builds (the newest values): one at
// a time, and in real time one every 10 ms at most, since each wakes the
// worker and initialises the network again (under steady automation at
// short blocks that would cost more than the block); offline the block of
// the change waits for its regeneration. Settings
// whose delays differ after all go the way of a new network.
//
// Threads: Setup, SetSynchronous, the destructor and the status readers on
// the main thread (Setup and the destructor while the audio thread does not
// run this engine); Change, Process and IsActive on the audio thread.
class MLateReverbEngine
{
public:
    MLateReverbEngine();
    ~MLateReverbEngine();
    MLateReverbEngine(MLateReverbEngine const&) = delete;
    MLateReverbEngine& operator=(MLateReverbEngine const&) = delete;

    // Set-up at a new rate or channel layout: waits for the worker, then,
    // when the group is on, builds the network for the values on the
    // calling thread (a failing text with unchanged compile inputs is not
    // compiled again) with every channel generated and initialised. With
    // the group off the network stays as it is.
    void Setup(double sampleRate, int channels, MLateGeneratorValues const& values);

    // The change path. Audio thread; allocates nothing, waits for nothing
    // (a request that meets the worker copying the previous one is handed
    // over at the next call or block).
    void Change(MLateGeneratorValues const& values) noexcept;

    // One block: takes over a network the worker finished, then runs the
    // active network from in to out (the same buffers allowed) and adds what
    // the networks it replaced still ring out. Returns false, writing
    // nothing, when the generator is not active (the ringing networks are
    // let go). A network that puts out a sample that is not finite is
    // silenced and rebuilt. With finite given, it tells whether every
    // sample written is known to be finite: the active network's samples
    // alone (its driver checks them), with no ringing network's added to
    // them (a sum of finite samples may overflow). Audio thread; never
    // allocates.
    bool Process(float* const* in, float* const* out, int samples, int channels, bool* finite = nullptr) noexcept;
    // The block boundary alone: takes over a network the worker finished
    // (Process does it as well), so that IsActive holds for the block.
    // Audio thread; never allocates. A boundary with nothing to do (the
    // usual one) is a few loads in line.
    void BeginBlock() noexcept
    {
        if (!wakeAgain.load(std::memory_order_relaxed) && retiredCount == 0 && !awaitDeferred && !retry &&
            !statusStale && !(regenRetry && regenSince >= regenPace) && regenSpent == nullptr &&
            incoming.load(std::memory_order_acquire) == nullptr &&
            regenIncoming.load(std::memory_order_acquire) == nullptr)
            return;
        HandleBoundary();
    }

    // The group is on and a network is running.
    bool IsActive() const noexcept { return wanted.enabled && Runs(current); }
    // The group is off and nothing of the generator rings out: a change
    // that leaves the group off has nothing to do here (the values are
    // read again in full when it is switched on). Audio thread.
    bool RestsOff() const noexcept { return !wanted.enabled && tail == nullptr && dropping == nullptr; }

    // While set, a change waits in its block for the worker's network
    // (offline rendering).
    void SetSynchronous(bool on) noexcept { synchronous = on; }

    // The running network's status message (empty when it compiled), as
    // published with it; and whether a new one was published since the last
    // call. Main thread.
    MStringT<60> GetStatusMessage() const;
    bool TakeStatusChanged() noexcept { return statusChanged.exchange(false, std::memory_order_acq_rel); }

    // Returns when the worker has nothing left to do (tests, teardown).
    void WaitForWorker();

    // The running network's driver, or null; audio thread or tests.
    MRS::NetworkDriver const* GetDriver() const noexcept { return current ? &current->driver : nullptr; }
    // How many networks were built (compiled or failed) since construction.
    int GetBuildCount() const noexcept { return buildCount.load(std::memory_order_acquire); }
    // Whether a replaced network still rings out; audio thread or tests.
    bool IsRingingOut() const noexcept { return tail != nullptr || dropping != nullptr; }
    // The values the running network was built or last regenerated from.
    MLateGeneratorValues const* GetRunningValues() const noexcept { return current ? &current->values : nullptr; }

private:
    struct Network
    {
        MLateGeneratorValues values;
        MRS::GeneratorSettings settings;
        MRS::NetworkDriver driver;
        MStringT<60> status;
        bool compileFailed = false; // no network: a fault of the text, or an empty text
        bool refused = false;       // built, but generation was refused
        bool inPlace = false;       // every node reinitialises in place
        unsigned serial = 0;        // the request it was built for
    };

    // Settings generated on the worker for the running network.
    struct Regeneration
    {
        MLateGeneratorValues values;
        MRS::GeneratorSettings settings;
        MList<MRS::Settings, 2> channels;
        unsigned serial = 0; // the regeneration request
        unsigned epoch = 0;  // the network it was asked for
    };

    class Worker : public MThreadPool::Task
    {
    public:
        explicit Worker(MLateReverbEngine& e) : engine(e) {}
        void ProcessTask() override;

    private:
        MLateReverbEngine& engine;
    };

    Network* Build(MLateGeneratorValues const& values, double sampleRate, int channels, unsigned serial);
    bool Runs(Network const* network) const noexcept;
    bool Adopt() noexcept;
    // BeginBlock's work when anything may be waiting at the boundary.
    void HandleBoundary() noexcept;
    // Whether a finished network may be swapped in now (see HoldPartOfLength).
    bool SwapAllowed() const noexcept;
    // Takes a finished network over (see the class comment); false when the
    // running network plays on instead. direct: on the thread that may free
    // and publish itself (set-up).
    bool Take(Network* network, bool direct) noexcept;
    void Reconcile() noexcept;
    void Request(MRS::GeneratorSettings const& settings) noexcept;
    // The in-place path: whether the change from the running network to
    // target alters coefficients alone; the request to the worker; taking
    // its settings over at a boundary; offline, the wait for them.
    bool InPlaceChange(Network const& network, MRS::GeneratorSettings const& target) const noexcept;
    void RequestRegeneration(MRS::GeneratorSettings const& target) noexcept;
    bool TakeRegeneration() noexcept;
    void AwaitRegeneration() noexcept;
    void RetireRegeneration(Regeneration* r) noexcept;
    void AwaitBuild() noexcept;
    // Offline waits: one run of the worker, then the retired networks
    // handed over; false when the pool had refused its wake-up (asked again).
    bool AwaitWorkerRun() noexcept;
    // Takes a hand-off lock the audio thread only tries; offline it waits
    // for the worker's run that holds it. False: ask again at a boundary.
    bool TryLockHandOff(std::mutex& lock) noexcept;
    void Replace(Network* network);
    void Publish(Network const& network);
    void Drain();
    void Wake() noexcept;
    // Adds what the replaced networks ring out on silence to out.
    void RingOut(float* const* out, int samples, int channels) noexcept;
    // Lets a network go: freed here when direct, else by the worker.
    void Retire(Network* network, bool direct) noexcept;
    void RetireRinging(bool direct) noexcept;
    // Hands the retired networks to the worker as its slots free up.
    void HandOver() noexcept;
    bool Direct() const noexcept { return !poolReady; }

    // Audio-thread state.
    Network* current = nullptr;
    MLateGeneratorValues wanted;
    MLateGeneratorValues requested;
    MRS::GeneratorSettings requestedSettings;
    bool requestValid = false;
    bool rebuild = false;         // the running network failed
    bool switchedOn = false;      // re-initialise every channel
    bool keepState = false;       // the next network taken over may take the running one's signal
    long long continuedSince = 0; // samples since a network took the running one's signal over
    bool retry = false;           // a request waits to be handed over
    double sampleRate = 0.0;
    int channels = 0;
    bool synchronous = false;
    bool awaitDeferred = false; // offline: a request waits for the swap to be allowed
    bool poolReady = false;
    unsigned serial = 0;      // of the newest request
    unsigned dropBelow = 0;   // builds of older requests are not taken over
    bool rejected = false;    // the newest build failed; the running one plays on
    bool statusStale = false; // the running network's status is to be published again
    // In-place regeneration (audio thread): the newest request and its
    // settings, the running network's epoch (counted up with every network
    // taken over), whether its settings were found to move delays.
    unsigned regenSerial = 0;
    bool regenValid = false;
    bool regenRetry = false;  // a request waits to be handed over
    long long regenSince = 0; // samples since the last request
    long long regenPace = 0;  // samples between requests in real time
    MRS::GeneratorSettings regenSettings;
    unsigned epoch = 0;
    bool inPlaceRefused = false;
    Regeneration* regenSpent = nullptr; // waits for the worker's slot

    // Replaced networks still sounding: tail rings out on silence, dropping
    // fades out. Both belong to the audio thread.
    Network* tail = nullptr;
    Network* dropping = nullptr;
    long long tailRung = 0;  // samples the tail has rung
    long long tailQuiet = 0; // samples in a row below the silence level
    float droppingGain = 0.0f;
    // Networks let go, waiting for a free slot of the worker's.
    static constexpr int RetiredCapacity = 6;
    Network* retired[RetiredCapacity] = {};
    int retiredCount = 0;
    // Work memory of the ringing networks, sized at set-up: one chunk of
    // silence, one chunk of output per channel, their pointer tables.
    MStaticList<float, 0> silence;
    MStaticList<float, 0> ringBuffer;
    MStaticList<float*, 0> ringIn;
    MStaticList<float*, 0> ringOut;

    // Hand-off to the worker: the newest request, taken under a lock the
    // audio thread only tries.
    std::mutex requestLock;
    MLateGeneratorValues request;
    double requestRate = 0.0;
    int requestChannels = 0;
    unsigned requestSerial = 0;
    bool requestPending = false;
    // Networks travelling between the threads: built and not yet running,
    // running and not yet published (or published again), failed while
    // another plays (published, then freed), let go and not yet freed.
    static constexpr int OutgoingSlots = 4;
    std::atomic<Network*> incoming{nullptr};
    std::atomic<Network*> adopted{nullptr};
    std::atomic<Network*> failedBuild{nullptr};
    std::atomic<Network*> outgoing[OutgoingSlots] = {};
    std::atomic<bool> posted{false};    // a run of the worker is queued or recorded
    std::atomic<bool> wakeAgain{false}; // the pool refused a wake-up: the next block asks again
    // Hand-off of regenerations: the request under a lock the audio thread
    // only tries, the generated settings, the replaced ones to be freed.
    std::mutex regenLock;
    MLateGeneratorValues regenRequest;
    MRS::GeneratorSettings regenRequestSettings;
    MRS::Requirements regenRequirements;
    unsigned regenRequestSerial = 0;
    unsigned regenRequestEpoch = 0;
    bool regenPending = false;
    std::atomic<Regeneration*> regenIncoming{nullptr};
    std::atomic<Regeneration*> regenOutgoing{nullptr};
    Worker worker{*this};

    mutable std::mutex statusLock;
    MStringT<60> status;
    std::atomic<bool> statusChanged{false};
    std::atomic<int> buildCount{0};
};
