#pragma once

#include <atomic>
#include <mutex>

#include "reverb/late/MLateGeneratorValues.h"
#include "reverb_network/MRSNetworkDriver.h"
#include "reverb_network/MRSSettings.h"
#include "text/MString.h"
#include "threads/MThreadPool.h"

// The running network of one late-reverb generator and the way parameter
// changes reach it without the audio thread allocating or waiting.
//
// The change path (Change, audio thread between blocks) only compares the
// new values with those of the running network and, when the network must
// be rebuilt (algorithm text, Complexity, user parameters, Panic, any
// setting that moves delay lengths, a failed network), hands a request to a
// task of the shared thread pool. The task builds a complete network
// (substitution, embedded expressions, compilation, generation of every
// channel, the memory budget, initialisation) while the old one plays; the
// audio thread swaps it in at the next block boundary (Process), and the
// task then frees the old network and publishes the new one's status. A
// change that keeps every delay length (Length, the dampening filters'
// gain, frequency and Q, input and output coefficients) regenerates the
// running network in place between blocks and allocates nothing. A
// rebuilt network starts from silence: its tail restarts instead of
// gliding.
//
// A text that fails waits for a changed compile input; a group switched on
// re-initialises every channel. Setup, and every change while synchronous
// (offline rendering), build on the calling thread.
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
    // active network from in to out (the same buffers allowed). Returns
    // false, writing nothing, when the generator is not active. A network
    // that puts out a sample that is not finite is silenced and rebuilt.
    // Audio thread; never allocates.
    bool Process(float* const* in, float* const* out, int samples, int channels) noexcept;
    // The block boundary alone: takes over a network the worker finished
    // (Process does it as well), so that IsActive holds for the block.
    // Audio thread; never allocates.
    void BeginBlock() noexcept;

    // The group is on and a network is running.
    bool IsActive() const noexcept;

    // While set, changes build on the calling thread (offline rendering).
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
        unsigned serial = 0;        // the request it was built for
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
    void Reconcile() noexcept;
    void Request(MRS::GeneratorSettings const& settings) noexcept;
    void Replace(Network* network);
    void Publish(Network const& network);
    void Drain();
    void Wake() noexcept;

    // Audio-thread state.
    Network* current = nullptr;
    MLateGeneratorValues wanted;
    MLateGeneratorValues requested;
    MRS::GeneratorSettings requestedSettings;
    bool requestValid = false;
    bool rebuild = false;    // the running network failed
    bool switchedOn = false; // re-initialise every channel
    bool retry = false;      // a request waits to be handed over
    double sampleRate = 0.0;
    int channels = 0;
    bool synchronous = false;
    bool poolReady = false;
    unsigned serial = 0;    // of the newest request
    unsigned dropBelow = 0; // builds of older requests are not taken over

    // Hand-off to the worker: the newest request, taken under a lock the
    // audio thread only tries.
    std::mutex requestLock;
    MLateGeneratorValues request;
    double requestRate = 0.0;
    int requestChannels = 0;
    unsigned requestSerial = 0;
    bool requestPending = false;
    // Networks travelling between the threads: built and not yet running,
    // running and not yet published, replaced and not yet freed.
    std::atomic<Network*> incoming{nullptr};
    std::atomic<Network*> adopted{nullptr};
    std::atomic<Network*> outgoing{nullptr};
    std::atomic<bool> posted{false};    // a run of the worker is queued or recorded
    std::atomic<bool> wakeAgain{false}; // the pool refused a wake-up: the next block asks again
    Worker worker{*this};

    mutable std::mutex statusLock;
    MStringT<60> status;
    std::atomic<bool> statusChanged{false};
    std::atomic<int> buildCount{0};
};
