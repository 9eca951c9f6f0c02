#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "containers/MList.h"
#include "core/MAudioPlugin.h"
#include "crossovers/MCrossoverGeneralized.h"
#include "crossovers/MCrossoverLevel.h"
#include "crossovers/MCrossoverPanorama.h"
#include "events/MDeferredNotification.h"
#include "memory/MTemp.h"
#include "parameters/MParameterDouble.h"
#include "parameters/MParameterEnum.h"
#include "parameters/MParameterGain.h"
#include "parameters/MParameterTextProxy.h"
#include "threads/MThreadPool.h"
#include "values/MValueGain.h"
#include "values/MValuePanorama.h"
#include "values/MValuePercents.h"
#include "values/MValueScalePower.h"
#include "values/MValueTimeMS.h"

// The grid's band splitter: one input bus split into as many output buses as
// the grid gives the module (N, set at set-up; -1 before), one band per bus.
// The split is by frequency ("Analog" IIR, "Analog LP", "Linear-phase" and
// "Hybrid" FIR), by a control level ("Level"), by stereo position
// ("Panorama", "Mid/Side"), by the level of each spectral bin ("Spectrum")
// or by how fast each bin rises ("Tonal/Transient"; the four reserved types
// load as themselves and run as it). Every band has a gain; a muted band is
// silent. The band limits are log10 Hz; the position-based types read them
// as positions 0..1 between 20 Hz and 20 kHz. Settings: the parameters as
// "#" + identifier and "Mute0".."MuteM-1" (only muted bands are written, a
// missing one plays); the solo flags follow from the mute flags.
//
// The splitter in force is what a block runs. Set-up builds it on its own
// thread. A change on the audio thread that moves only coefficients in
// place ("Level", "Panorama", "Mid/Side", and the band rule of a spectral
// splitter whose frame geometry stays) applies before the next block;
// anything that designs filters or sizes buffers (every IIR or FIR design,
// a new spectral geometry, a change of type into one of those) is handed to
// a task of the shared thread pool, while the splitter in force keeps
// playing; the audio thread takes the finished one over at a block
// boundary, keeping the filter memories when the new design fits them. A
// new latency is reported through the core's latency-change event on the
// main thread. Offline, the block waits for the design instead.
//
// Threads: construction, InitializePluginFeatures, SetupBasicPlugin, Store
// and destruction on the main thread (set-up and destruction while no block
// runs); AnyChangeNotify inside set-up or on the audio thread before a
// block; ProcessBasicPlugin on the audio thread, where nothing allocates and
// no lock is waited for (the band limits' display objects change under
// their locks only when a try succeeds, else at a later block).
class MCrossoverPlugin : public MAudioPlugin
{
public:
    // The crossover types, in the order of their names.
    struct MCrossoverType
    {
        enum Enum : int
        {
            Analog = 0,
            AnalogLP = 1,
            LinearPhase = 2,
            Hybrid = 3,
            Level = 4,
            Panorama = 5,
            MidSide = 6,
            Spectrum = 7,
            TonalTransient = 8,
            Reserved1 = 9,
            Reserved2 = 10,
            Reserved3 = 11,
            Reserved4 = 12
        };
        static constexpr int Count = 13;
        static char const* const Names[Count];
    };

    using LimitParameter = MParameterTextByValueT<MValueFrequencyLog>;
    using GainParameter = MParameterGainT<MValueGainCO>;
    using Percent = MParameterDoubleT<MValuePercents, double>;
    using Time = MParameterDoubleT<MValueScalePowerT<MValueTimeMS, 2>, double>;

    // The most bands a module declares parameters for (the widest grid).
    static constexpr int MaxBands = 64;

    // The inputs of one splitter: the type, the band limits and the values
    // the set-up fixes, taken from the parameters at once
    // (mode: the effective type, 0 .. 8; limits: log10 Hz).
    struct Request
    {
        int mode = 0;
        int slope = 0;
        int bands = 0;
        double limits[MaxBands - 1] = {};
        double sampleRate = 44100.0;
        int channels = 1;
        int stride = 1;
        int block = 1;
        double levelSlope = 0.5;
        double tone = 0.0;
        double smoothing = 0.0;
        double resolution = 0.5;
        double transientResolution = 0.05;
        double transientRelease = 0.05;
        unsigned serial = 0;
    };

    explicit MCrossoverPlugin(MPluginCreateParams& params);
    ~MCrossoverPlugin() override;

    // Brings the splitter in line with the parameters (see the class
    // comment) and reports a changed latency.
    void AnyChangeNotify() override;
    // The core's part, then the mute flags; the solo flags are derived after
    // saving and after loading.
    void Store(MXmlStore& store) override;
    void ProcessBasicPlugin(float** in, float** out, int count) override;
    // The latency of the splitter in force, in samples.
    int GetLatency() override;
    // By the mode in force: 4096 for "Analog", twice the latency for the FIR
    // and spectral types, 0 otherwise.
    int GetTailSamples() override;
    // The core's parameters, then the module's in their order, with M - 1
    // band limits and M band gains for the hosting plug-in's maximum bus
    // count M (without a host: the module's own).
    void InitializePluginFeatures() override;
    // Voices destroyed, the splitters let go, N from the output bus count;
    // the core's AnyChangeNotify that follows builds the splitter here.
    void SetupBasicPlugin() override;

    // The type a "Crossover" value runs as (the reserved ones as
    // "Tonal/Transient").
    static int ProcessingType(int type) noexcept;
    // The splitter a type builds: "Analog LP" with a first-order slope is
    // "Analog".
    static int EffectiveMode(int type, int slope) noexcept;

    int GetBandCount() const noexcept { return bandCount; }
    int GetMaximumBandCount() const noexcept { return maximumBands; }
    // The type the splitter in force was built for (0 .. 8).
    int GetModeInForce() const noexcept { return modeInForce.load(std::memory_order_acquire); }
    bool IsBandMuted(int band) const noexcept;
    bool IsBandSoloed(int band) const noexcept;
    // Mutes or unmutes a band (the editor's; read by the next block).
    void SetBandMuted(int band, bool muted) noexcept;
    // The value object band limit k shows its value through (null: its own
    // frequency). Main thread.
    MValue* GetLimitDisplay(int k);
    // Returns when the pool task has nothing left to build or free (tests,
    // teardown); what it built is taken over by the next block.
    void WaitForWorker();
    // Designs taken over at block boundaries since construction (tests).
    int GetAdoptedDesignCount() const noexcept { return adoptedDesigns; }

    MParameterEnumT<MCrossoverType> crossover;
    MParameterEnumT<MCrossoverGeneralizedType> slope;
    MParameterVolumeSqrT<MValueVolumeSqr> levelValue;
    Percent levelSlope;
    Time transientRelease;
    Time transientResolution;
    Percent smoothing;
    Percent spectralResolution;
    GainParameter tone;
    std::vector<std::unique_ptr<LimitParameter>> bandLimits;
    std::vector<std::unique_ptr<GainParameter>> bandGains;

    // What the band limits show under "Level" and "Spectrum", under
    // "Mid/Side" and "Tonal/Transient", and under "Panorama".
    MValueVolumeSqr limitVolumeText;
    MValuePercents limitPercentText;
    MValuePanorama limitPanoramaText;

private:
    struct Splitter;
    class Worker : public MThreadPool::Task
    {
    public:
        explicit Worker(MCrossoverPlugin& owner) : owner(owner) {}
        void ProcessTask() override;

    private:
        MCrossoverPlugin& owner;
    };

    Request TakeRequest() const;
    void Decide(Request& request, bool direct);
    static Splitter* Build(Request const& request);
    static bool SameDesign(Request const& a, Request const& b) noexcept;
    static bool SameSplitter(Request const& a, Request const& b) noexcept;
    // The light types, set in place.
    void ApplyLevel(Request const& request) noexcept;
    void ApplyPanorama(Request const& request) noexcept;
    // A new spectral band rule for the splitter in force (same geometry).
    void RetuneSpectral(Request const& request) noexcept;
    // Takes a built splitter over (the one it replaces is let go).
    void Adopt(Splitter* splitter, bool direct) noexcept;
    // Hands a heavy request to the worker (or keeps it for the next block).
    void Post(Request const& request) noexcept;
    void Wake() noexcept;
    // Nothing built before serial is taken over any more.
    void Supersede(unsigned serial) noexcept;
    void Retire(Splitter* splitter, bool direct) noexcept;
    void HandOver() noexcept;
    // At a block boundary: retired splitters handed over, a finished one
    // taken over, a waiting request posted, the display brought along.
    void BeginBlock() noexcept;
    void SetLatency(int samples, bool direct) noexcept;
    void OnLatencyNotice(MOnNotifyParams& params);
    void ApplyDisplay(bool wait) noexcept;
    // Cancels a queued run and waits for a running one, then frees every
    // splitter in flight (set-up and destruction).
    void StopWorker();
    void FreeAll() noexcept;
    void DeriveSolos() noexcept;
    // One chunk of at most chunkCapacity samples; offset and total place it
    // in the block for the level ramp.
    void ProcessChunk(float* const* in, float* const* out, int n, int offset, int total, double levelStart,
                      double levelEnd, bool levelRamps);
    void FinishBands(float* const* out, int n) noexcept;
    // The FIR blocks' transform scratch: one pooled block of every size
    // class a FIR design at this rate uses, made at set-up and given by the
    // first block to its thread's own cache of blocks, from which that
    // thread's FIR blocks then take it (a thread whose cache is empty would
    // otherwise refill it from the shared list, which the worker's designs
    // may have emptied, and allocate).
    void PrepareScratch();
    void GiveScratch() noexcept;
    void ReleaseScratch() noexcept;

    int maximumBands = 1;
    int bandCount = -1;
    MStaticList<char, 6> mutes;
    MStaticList<char, 6> solos;

    // The light splitters (set in place) and the built one in force.
    MCrossoverLevel level;
    MCrossoverPanorama panorama;
    Splitter* current = nullptr;
    bool parked = false; // current is not in force and waits to be let go
    std::atomic<int> modeInForce{0};
    std::atomic<int> latency{0};
    int noticedLatency = -1;      // audio side: the latency last announced
    int lastReportedLatency = -1; // main thread: the latency the event last told
    double previousLevel = 0.5;

    // Requests: every decision has a serial; builds of requests older than
    // dropBelow are let go.
    unsigned serial = 0;
    unsigned dropBelow = 0;
    Request wanted;                // the newest heavy request
    bool heavyOutstanding = false; // wanted is not in force yet
    bool retryPost = false;
    bool wakePending = false;
    bool buildDirectly = false;
    bool poolReady = false;

    // Hand-off to the worker: the audio thread only tries the lock.
    std::mutex requestLock;
    Request posted;
    bool postPending = false;
    std::atomic<bool> workerPosted{false};
    std::atomic<Splitter*> incoming{nullptr};
    static constexpr int RetiredCapacity = 4;
    std::atomic<Splitter*> outgoing[RetiredCapacity] = {};
    Splitter* retired[RetiredCapacity] = {};
    int retiredCount = 0;
    int adoptedDesigns = 0;
    Worker worker{*this};

    // The band limits' display object: wanted by the mode in force, shown.
    int displayWanted = 0;
    int displayShown = -1;

    MTemp::Block* scratchGift[MTemp::SizeClasses] = {};
    bool scratchGiftPending = false;

    // Block work memory: the input when it shares a buffer with an output.
    MStaticList<float, 0> inputScratch;
    int chunkCapacity = 1;

    MEvent<MOnNotifyParams> latencyNoticeEvent;
    MDeferredNotification latencyNotice{latencyNoticeEvent, MOnNotifyParams(&MEventProcessor::Global, nullptr)};
};

// The Basic variant, the form the module grid makes.
class MCrossoverPluginBasic final : public MCrossoverPlugin
{
public:
    using ModuleType = MCrossoverPlugin;
    using MCrossoverPlugin::MCrossoverPlugin;
    ~MCrossoverPluginBasic() override;
};

// The registry's factory of "Crossover": a new Basic variant, owned by the
// caller.
MAudioPlugin& MCrossoverPluginBasicInterface(MPluginCreateParams& params);
