#pragma once

#include <atomic>
#include <cstdint>

#include "containers/MList.h"
#include "envelopes/MEnvelope.h"
#include "fft/MFFT.h"
#include "spectrum/MLogScaleConvertor.h"
#include "values/MValueFrequency.h"
#include "values/MValueNumber.h"
#include "values/MValueScaleLog.h"

class MXmlStore;

// The long-term spectrum of a signal, the automatic equalizer's measure:
// Hann-windowed frames of FFTSize samples, half overlapping, whose bin
// powers are summed; the result is the root mean power of every bin carried
// onto 1024 logarithmically spaced points from 20 Hz to 20 kHz (linear
// magnitudes).
//
// Threads: Prepare and Collect on the main thread; Add on the audio thread
// (it allocates nothing and takes no lock). A reset is handed to the audio
// thread through an atomic request that its next Add carries out before it
// adds, so the main thread never writes the sums while the audio thread may
// add to them. The owner stops the adding (its analysing flag) and waits
// for a running Add to end before it collects (see MAutoEqualizerAnalysis).
class MAutoEqualizerAccumulator
{
public:
    static constexpr int Points = 1024;
    static constexpr int FFTSize = 4096;
    static constexpr int Hop = FFTSize / 2;

    // Channel modes: the first channel, the second, the mean of all.
    enum ChannelMode : int
    {
        FirstChannel = 0,
        SecondChannel = 1,
        MeanOfChannels = 2
    };

    // Makes the buffers and the FFT set-up for the rate (allocates). Main
    // thread, while nothing adds.
    void Prepare(double sampleRate);
    // Asks the audio thread to start from nothing at its next Add.
    void RequestReset() { resetRequested.store(true, std::memory_order_release); }
    // Adds count samples of channelCount channels (audio thread).
    void Add(float const* const* channels, int count, int channelCount, int mode) noexcept;
    // The spectrum so far into points (1024 linear magnitudes; zeros when no
    // frame completed). Main thread, while nothing adds.
    void Collect(float* points);

    int GetFrameCount() const { return frames; }
    double GetSampleRate() const { return sampleRate; }

private:
    void Clear() noexcept;
    void TakeFrame() noexcept;

    std::atomic<bool> resetRequested{false};
    double sampleRate = 0.0;
    MFFT<float> fft;
    MStaticList<float, 0> window;
    MStaticList<float, 0> fifo;
    MStaticList<float, 0> frame;
    MStaticList<double, 0> power;
    MStaticList<float, 0> bins;
    MLogScaleConvertor<float> convertor;
    int filled = 0;
    int frames = 0;
};

// The measuring half of the automatic equalizer of the dynamic equalizer
// module: a source and a target long-term spectrum, the settings of an
// equalization (adaption range, never amplify, space-in-mix limit, the
// transfer curve "AutoEqEnvelope"), their storage, and the preparation of a
// correction curve (PreprocessTarget). The core (MAutoEqualizerCore) starts
// and ends the analyses, fits and writes the bands.
//
// The spectra are 1024 linear magnitudes over the logarithmic axis 20 Hz to
// 20 kHz; they are stored as 4096-byte blobs of little-endian floats.
//
// Threads: everything on the main thread except Feed, which the owner's
// audio path calls with every block; Feed reads the analysing flag
// atomically and only adds to the preallocated accumulation.
class MAutoEqualizerAnalysis
{
public:
    static constexpr int Points = MAutoEqualizerAccumulator::Points;
    // The "none" fill of PreprocessTarget: take the nearest point inside.
    static constexpr float NoFill = 3.4e38f;

    MAutoEqualizerAnalysis();
    virtual ~MAutoEqualizerAnalysis();
    MAutoEqualizerAnalysis(MAutoEqualizerAnalysis const&) = delete;
    MAutoEqualizerAnalysis& operator=(MAutoEqualizerAnalysis const&) = delete;

    // Clears never amplify, both defined flags and the state flags. Main
    // thread, while the owner declares its features.
    void Initialize();
    // Prepares the accumulation for the rate (nothing below 1 Hz; nothing
    // while an analysis runs). Main thread. The accumulation's buffers and
    // tables are made when the next analysis starts: most equalizers are
    // never analysed, and every set-up and load would make them for nothing.
    void Actualise(double sampleRate, char reset);

    // Saves or loads the analysis keys on the store's element.
    virtual void Store(MXmlStore& store);

    // Limits and shapes a 1024-point correction curve in dB in place: fill
    // outside the adaption range (NoFill: the nearest value inside), never
    // amplify, then the transfer curve on the magnitudes within the range.
    void PreprocessTarget(float* curve, int count, float fill);

    // The audio path's feed (audio thread): adds the block to the running
    // analysis, the side chain's channels instead of the main ones while a
    // side-chain analysis runs. Nothing while no analysis runs.
    void Feed(float const* const* main, float const* const* sideChain, int count, int channelCount) noexcept;

    // Whether an analysis runs (any thread).
    bool IsAnalysing() const { return analysing.load(std::memory_order_seq_cst); }

    // What the editor shows of the analysis, brought in line with the state
    // flags by ActualiseGUI (the editor reads it; there is no editor yet).
    struct GuiState
    {
        bool liveGraph = false;        // while an analysis runs
        bool targetGraph = false;      // the stored target, while idle
        bool sourceGraph = false;      // the stored source, while idle and not blocked
        bool sourceCurveGraph = false; // the source analysis curve, while blocked
        // The target button: not during a source analysis, not blocked.
        bool targetButtonEnabled = true;
        // The source buttons: idle, during their own analysis or blocked;
        // switched during a source analysis.
        bool sourceButtonEnabled = true;
        bool sourceButtonSwitched = false;
        // The equalization buttons: idle, both spectra defined, not blocked.
        bool equalizeButtonsEnabled = false;
    };

    // The comparison files' extension and folder (the per-user data folder's
    // "Comparisons", made when missing).
    static constexpr const char* ComparisonExtension = "MAutoEqComparison";
    static MStringT<60> GetComparisonFolder();

    // The hooks of the core.
    virtual void ActualiseGUI();
    virtual void UpdateEnableEqProcessing() {}
    virtual void PerformEqualization(float* curve, int count) = 0;
    virtual void PerformRemoveResonances(float* curve, int count) = 0;

    float targetSpectrum[Points];
    float sourceSpectrum[Points];
    std::uint8_t targetDefined = 0;
    std::uint8_t sourceDefined = 0;
    std::uint8_t neverAmplify = 0;
    MValueScaleLogT<MValueFrequencyLinear> adaptionFrequencyMin;
    MValueScaleLogT<MValueFrequencyLinear> adaptionFrequencyMax;
    MValueNumber<double, double, 0, 0> spaceInMixLimit;
    MEnvelope autoEqEnvelope;
    MEnvelope sourceAnalysisEnvelope;
    // The smoothing width of the spectra before an equalization (points);
    // 1 or less smooths nothing.
    double smoothWidth = 0.0;
    // Which channels of a block are analysed (MAutoEqualizerAccumulator).
    int channelMode = MAutoEqualizerAccumulator::MeanOfChannels;
    // The running analysis is a source analysis; it reads the side chain.
    std::uint8_t analysingSource = 0;
    std::uint8_t sideChain = 0;
    // Blocks the equalization buttons (an owner's own use).
    std::uint8_t blocked = 0;
    double sampleRate = 0.0;
    GuiState guiState;

protected:
    // Starts an analysis (the accumulation reset by the audio thread at its
    // next block); false when one runs already.
    bool StartAnalysis(bool source, bool fromSideChain);
    // Ends the running analysis and collects its spectrum into out.
    void FinishAnalysis(float* out);

    std::atomic<bool> analysing{false};
    // Set by Feed while it adds; the main thread waits for it to clear
    // after it stopped the analysis (never the other way round).
    std::atomic<bool> feeding{false};
    MAutoEqualizerAccumulator accumulator;
    // The rate the last Actualise asked the accumulation to be made for,
    // until the next analysis makes it; 0 when none is due. Main thread.
    double dueRate = 0.0;
    MLogScaleFrequencyConvertor<float> frequencies;
};
