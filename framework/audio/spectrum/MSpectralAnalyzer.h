#pragma once

#include <atomic>
#include <memory>

#include "containers/MList.h"
#include "events/MEvent.h"
#include "fft/MSignalWindow.h"
#include "spectrum/MFFTState.h"
#include "spectrum/MLogScaleConvertor.h"
#include "threads/MLock.h"

// What a block processor of the analyzer keeps of the frames it is fed.
struct MSpectralAnalyzerBlockProcessorType
{
    // Of a fixed width: a stored or passed number outside the five still
    // holds (it makes the mean).
    enum Enum : int
    {
        Average = 0,                    // the mean of the last few frames
        AverageInfinite = 1,            // the mean of every frame since the last reset
        Maximum = 2,                    // a maximum that decays by one unit per second
        MaximumInfinite = 3,            // the maximum since the last reset
        MaximumMinusAverageInfinite = 4 // the maximum over the long-term mean, lifted to the maximum's top
    };
    static constexpr int Count = 5;
};

template <class T, int Points>
class MSpectralAnalyzerT;

// The measuring core of the spectrum analyzer. Audio is pushed into a State
// on the audio thread; the engine cuts it into overlapping FFT frames (in
// multi-stage mode also at a half, a quarter, an eighth and a sixteenth of
// the rate, each stage covering its own stretch of the display), turns each
// frame into bin magnitudes (natural logarithms of them in a logarithmic
// state) and feeds them to the block processors of the enabled types. A
// reader asks for one type's result as 1024 points on a logarithmic axis
// from 20 Hz to the top frequency.
//
// Threads: Initialize, InitializeState and ResetState are set-up and run on
// the main thread (they allocate); each builds what changes aside and hands
// it over to the audio thread, which takes it at its next block. The audio
// thread alone owns the framing, the FFT and the processors: ProcessSamples
// allocates nothing, takes no lock and never waits. After every analysed
// frame it publishes the processors' outputs of that stage into a triple
// buffer of the state, and GetResults (main or GUI thread) maps the newest
// published frame with scratch lists of its own, under the engine's reader
// lock and the state's lock, neither of which the audio thread takes. So
// GetResults is not for the audio thread (a listener that wants results
// hands the work to its own thread). Rates above 100 kHz are decimated by a
// power of two first.
template <>
class MSpectralAnalyzerT<float, 1024> : public MEventTarget
{
public:
    static constexpr int Points = 1024;
    static constexpr int StageCount = 5;
    static constexpr int TypeCount = MSpectralAnalyzerBlockProcessorType::Count;
    using Spectrum = MFFTState<1024, float, -200>;
    using Type = MSpectralAnalyzerBlockProcessorType::Enum;

    // The display points each stage covers, and the points where the
    // stages' stretches meet (the cross-fades run between neighbours).
    static constexpr int StageFirstPoint[StageCount] = {613, 408, 203, 0, 0};
    static constexpr int StageLastPoint[StageCount] = {1023, 818, 613, 408, 203};
    static constexpr int CrossFadePoints[StageCount + 1] = {1023, 818, 613, 408, 203, 0};

    // One kind of running result over frames of size values (natural
    // logarithms of magnitudes in a logarithmic state, linear magnitudes
    // otherwise). Initialize (set-up: it allocates when the size or the
    // count changes) takes the number of frames the result spans and the
    // frames per second of its stage; Process and Get run on the audio
    // thread and allocate nothing.
    class BlockProcessor
    {
    public:
        virtual ~BlockProcessor() = default;
        virtual void Initialize(int count, int size, double rate) = 0;
        // Back to the start state (empty sums, maxima at -400).
        virtual void Reset(char) = 0;
        virtual void Process(float const* block) noexcept = 0;
        virtual void Get(float* out) const noexcept = 0;
        // Takes over the running values of a processor of the same type
        // where they fit this one's size (and, for the average, its count);
        // otherwise keeps its own. Allocates nothing.
        virtual void CarryFrom(BlockProcessor const& other) noexcept = 0;
        virtual Type GetType() const noexcept = 0;

        void Process(MStaticList<float, 0> const& block) noexcept { Process(block.GetData()); }
        // out holds GetSize() values.
        void Get(MStaticList<float, 0>& out) const noexcept { Get(out.GetData()); }
        int GetSize() const noexcept { return size; }

    protected:
        int size = 0;
    };
    class BlockProcessorAverage;
    class BlockProcessorAverageInfinite;
    class BlockProcessorMaximum;
    class BlockProcessorMaximumInfinite;
    class BlockProcessorMaximumMinusAverageInfinite;
    struct BlockProcessorType
    {
        // A value outside 1..4 makes an average.
        static std::unique_ptr<BlockProcessor> Create(Type type);
    };

    struct StateSettings
    {
        // Span of the finite average and time base of the decaying peak.
        double time = 0.0;
        // Fraction of a frame kept for the next frame (0 .. 1).
        double overlap = 0.0;
        char multiStage = 1;
        char logarithmic = 1;
        char enabled[TypeCount] = {1, 1, 1, 1, 1};
    };

    class State;
    class PostProcessor;
    class Interpolator;
    // The display classes; the GUI library defines them (a graph of a
    // state's results, a graph of a fixed spectrum, the scrolling
    // sonogram).
    class GraphBaseC;
    class GraphFunctionBase;
    class GraphSonogramBase;
    template <class Base>
    class GraphStateT;
    template <class Base>
    class GraphStateConstantT;

    // Told of every analysed frame of the first stage of the states it is
    // registered with, on the audio thread, in registration order; it must
    // not block nor allocate. Registration is two-way. A listener whose
    // BlockProcessed uses its own members calls RemoveFromAllStates in its
    // own destructor, before they go; neither that nor any removal may be
    // called from inside BlockProcessed.
    class Listener
    {
    public:
        Listener() = default;
        Listener(Listener const&) = delete;
        Listener& operator=(Listener const&) = delete;
        virtual ~Listener();

        virtual void BlockProcessed(State&) {}

        int GetStateCount() const { return states.GetCount(); }
        State& GetState(int index) const { return *states[index]; }
        // Throws MException "Index out of range." for a bad index.
        void RemoveState(int index);
        void RemoveFromAllStates();

    private:
        friend class State;
        MPointerList<State, 0> states;
    };

    // One analysed signal, owned by whoever analyses it. It is uninitialised
    // until InitializeState (or a first read) sets it up; an uninitialised
    // state analyses nothing.
    class State
    {
    public:
        State() = default;
        State(State const&) = delete;
        State& operator=(State const&) = delete;
        ~State();

        // Main thread; removal waits until the audio thread is out of the
        // list it is calling.
        void RegisterListener(Listener& listener);
        int GetListenerCount() const { return listeners.GetCount(); }
        Listener& GetListener(int index) const { return *listeners[index]; }
        // Throws MException "Index out of range." for a bad index.
        void RemoveListener(int index);
        void RemoveListener(Listener& listener);

        // What the newest set-up made of the settings (main thread).
        bool IsInitialized() const;
        int GetOverlapLength() const;
        bool IsMultiStage() const;
        bool IsLogarithmic() const;
        bool HasProcessors(int stage, Type type) const;
        int GetBlockCount(int stage) const;
        double GetBlockRate(int stage) const;

        // Taken by set-up and readers, never by the audio thread.
        MLock lock;

    private:
        friend class MSpectralAnalyzerT<float, 1024>;
        friend class Listener;
        struct Core;
        struct ListenerSnapshot;

        // Audio thread: the core to run, taking over a newer one first.
        Core* Adopt() noexcept;
        // Under the lock: the newest core (handed over or not).
        Core* Newest() const noexcept;
        void Install(Core* core);
        void CollectRetired() noexcept;
        void PublishListeners();
        void Notify() noexcept;
        void Detach(Listener& listener);

        std::atomic<Core*> pending{nullptr};
        std::atomic<Core*> active{nullptr};
        std::atomic<Core*> retired{nullptr};
        MPointerList<Listener, 0> listeners;
        std::atomic<ListenerSnapshot*> snapshot{nullptr};
        std::atomic<ListenerSnapshot*> snapshotInUse{nullptr};
    };

    MSpectralAnalyzerT();
    ~MSpectralAnalyzerT() override;

    // Set-up (main thread, under the owner's lock): decimation, FFT size,
    // window and converters for the given rate, FFT size (a power of two,
    // at least 16; others are rounded up) and top frequency; timeResolution
    // 0 lets the window span the whole frame, 1 only 20 ms. States take the
    // new set-up with their next InitializeState.
    void Initialize(double sampleRate, int fftSize, int topFrequency, double timeResolution);
    // Set-up: builds the state's stages and processors for the settings and
    // the current set-up, keeping the running values of processors that
    // stay (as far as their sizes allow).
    void InitializeState(State& state, StateSettings const& settings);
    // Set-up: every processor of the state back to its start state; the
    // stages keep the samples they hold.
    void ResetState(State& state);

    // Audio thread: feeds count samples (or, with the spectral-input flag,
    // one packed FFT frame of up to N values).
    void ProcessSamples(State& state, float const* samples, int count) noexcept;

    // Reader: the newest result of a type as 1024 points (linear
    // magnitudes); zeros for a type the state has no processors for.
    // deharmonize (0..1) blends in the product with the second and third
    // harmonics.
    virtual void GetResults(State& state, Spectrum& out, Type type, double deharmonize);
    virtual void PostProcessResults(Spectrum&) {}

    // Weighs stage s's logarithmic points so that neighbouring stages sum to
    // 1 where their stretches overlap.
    static void PerformStageCrossFade(int stage, Spectrum& spectrum) noexcept;
    // Emphasises bins whose second and third harmonics carry energy (linear
    // magnitudes, count bins; bins from count on count as silent). Reader
    // side: uses the engine's reader scratch.
    void PerformDeharmonize(float* bins, int count, double amount);

    void SetWindowType(MSignalWindowType::Enum type) { windowType = type; }
    MSignalWindowType::Enum GetWindowType() const { return windowType; }
    // Read by the audio thread at every frame; any thread may set them.
    void SetPeakDetection(double amount, double thresholddB) noexcept;
    void SetSpectralInput(bool on) noexcept { spectralInput.store(on ? 1 : 0, std::memory_order_relaxed); }
    bool IsSpectralInput() const noexcept { return spectralInput.load(std::memory_order_relaxed) != 0; }

    // The current set-up (main thread).
    double GetSampleRate() const;
    int GetDecimation() const;
    double GetEffectiveRate() const;
    int GetFFTSize() const;
    int GetWindowLength() const;
    float GetMagnitudeScale() const;
    MLogScaleConvertor<float> const* GetConvertor() const;
    MLogScaleConvertor<float> const* GetStageConvertor(int stage) const;

    // The lowest level the graphs show (dB).
    double displayFloor = -120.0;

private:
    struct Setup;

    void BuildState(State& state, StateSettings const& settings, bool reset);
    void RunFrame(State& state, State::Core& core, int stage) noexcept;
    void FeedFirstStage(State& state, State::Core& core, float const* samples, int count) noexcept;
    void Analyse(State::Core& core, int stage, float factor) noexcept;

    std::shared_ptr<Setup> setup;
    MSignalWindow<float> window;
    MSignalWindowType::Enum windowType = MSignalWindowType::Hann;
    std::atomic<double> peakAmount{0.0};
    std::atomic<double> peakThreshold{-40.0};
    std::atomic<char> spectralInput{0};
    // The readers' lock and scratch lists.
    MLock readerLock;
    MStaticList<float, 0> readBins;
    MStaticList<float, 0> readCopy;
    Spectrum readScratch;
};
