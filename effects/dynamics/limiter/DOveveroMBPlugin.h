#pragma once

#include <atomic>
#include <cstdint>

#include "multiband/MAudioPluginMB.h"
#include "parameters/MParameterGain.h"
#include "text/MString.h"
#include "values/MValueGain.h"

// The multiband limiter's compensation modes, stored by name.
struct DOveveroMBMode
{
    enum Enum
    {
        Manual = 0,                 // no compensation
        OutputGainCompensation = 1, // the summed output is scaled down
        ThresholdCompensation = 2   // every band threshold is scaled down
    };
    static constexpr int Count = 3;
    static char const* const Names[Count];
    // An empty text or one not in the table gives Manual.
    static Enum ParseString(MStringT<60> const& text);
};

// The multiband limiter: the multiband base splits the input into six bands
// with its crossover, runs one band limiter per band (the limiter in its
// band role, a Basic variant), sums the bands and passes the sum through its
// post stage, a saturator in its limiter-stage role whose Ceiling is the
// module's output ceiling (its "Threshold" is the plug-in's
// "Saturation - Threshold", which a reference to "Threshold" resolves to).
// It adds a threshold tilt across the bands ("Slope") and a compensation
// mode that keeps the summed bands from exceeding the level one limiter
// would give.
//
// Before every block the bands' threshold offsets follow the slope and the
// band edges, and the compensation factor (or the base's output factor)
// follows the mode; a band whose offset or factor moved is asked to rebuild
// its engine settings, which it does off the audio thread and takes at a
// block boundary. Stored: "LimiterSlope" (written when not -3) and
// "LimiterMode" (always, by name).
//
// Threads: as the multiband base; the per-block step runs on the audio
// thread without locks or allocation.
class DOveveroMBPlugin final : public MAudioPluginMB
{
public:
    using Gain = MParameterGainT<MValueGainCO>;

    static constexpr int BandCount = 6;
    static constexpr double DefaultSlope = -3.0;
    // Band threshold offsets by band count, dB.
    static constexpr double ThresholdRanges[6] = {0.0, -3.0, -5.0, -6.0, -6.7, -7.2};

    explicit DOveveroMBPlugin(MPluginCreateParams& params);
    ~DOveveroMBPlugin() override;

    void Store(MXmlStore& store) override;
    // The bands and the post stage, the base's features, then Slope.
    void InitializePluginFeatures() override;
    // The post stage's ceiling while it runs, else -1.
    double GetCeiling() override;
    // The base's step, then the band thresholds and the compensation.
    void PreProcessAudioInitial(int count) override;
    // The band's look-ahead at the longest attack, hold and look-ahead.
    int GetBandLatencyCapacity(int band) override;

    // The band offsets for a slope and the band edges (log10 Hz, count - 1
    // of them), into offsets; the position of a band is that of its centre
    // within 20 Hz .. 20 kHz.
    static void ComputeOffsets(double slope, double const* edges, int count, double* offsets);
    // Offsets and factors for the current parameters and edges. Audio
    // thread, or anywhere while no block runs.
    void UpdateBandThresholds();

    int GetMode() const noexcept { return mode.load(std::memory_order_relaxed); }
    void SetMode(int value) noexcept
    {
        mode.store(value < 0 || value >= DOveveroMBMode::Count ? 0 : value, std::memory_order_relaxed);
    }
    double GetThresholdCompensation() const noexcept { return thresholdCompensation; }
    // Bands asked to rebuild by the last UpdateBandThresholds (bit per band).
    unsigned GetLastMarkedBands() const noexcept { return lastMarked; }

    // Written before the blocks, read by the bands' rebuilds on the main
    // thread.
    std::atomic<double> thresholdCompensation{1.0};
    // Changed by state loads (and tests) on the main thread, read before
    // every block.
    std::atomic<int> mode{DOveveroMBMode::Manual};
    Gain slope;
    int bandCount = BandCount;

private:
    unsigned lastMarked = 0;
};

// The registry's factory of "LimiterMB": a new multiband limiter, owned by
// the caller.
MAudioPlugin& DOveveroMBPluginInterface(MPluginCreateParams& params);
