#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "fft/MAudioFFTReader.h"
#include "pitch/MFrequencyTransformer.h"

// A polyphonic string tuner: for each of up to eight strings with a target
// pitch it looks for that string's harmonic series among the spectral peaks
// of each frame and reports whether it sounds and how far (in semitones) it
// deviates. Initialize is set-up (it sizes every buffer and plans the
// transform); the per-frame analysis runs on the feeding audio thread and
// allocates nothing. The GUI reads the results through GetResults, a
// consistent snapshot published with a sequence counter.
class MPolyTuner : public MAudioFFTReader
{
public:
    static constexpr int StringCount = 8;
    static constexpr int MaxCandidates = 256;
    static constexpr int MaxHarmonics = 16;

    // What the display shows of the strings, copied as one snapshot.
    struct Results
    {
        std::uint8_t detected[StringCount] = {};
        double deviation[StringCount] = {};
    };

    MPolyTuner();

    // Each string's target frequency from its pitch and the reference; -1
    // for a pitch below 0.
    void UpdateFrequencies();
    // Sets the FFT to the power of two nearest to 16384 at 48 kHz scaled to
    // the rate, prepares the analysis for 20..20000 Hz and resets the stream.
    void Initialize(double sampleRate);
    void ProcessFFT(int size, float* frame) override;

    // The analysis of one frame on what the transformer holds (magnitudes,
    // true frequencies and peaks).
    void AnalyzePeaks();
    // The shown-deviation rule for string s given this frame's estimate:
    // shown when within 0.1 semitone of the last estimate, which it becomes.
    void UpdateDeviation(int s, double semitones);
    // A consistent copy of the last published results (GUI thread).
    void GetResults(Results& results) const;
    // Publishes stringDetected and deviationShown as they are (the analysis
    // does so after each frame; the one writer at a time).
    void Publish();

    double sampleRate = 0;
    int stringPitches[StringCount] = {-1, 40, 45, 50, 55, 59, 64, -1};
    double stringFrequencies[StringCount] = {};
    double deviationShown[StringCount] = {};
    double lastDeviation[StringCount] = {};
    std::uint8_t stringDetected[StringCount] = {};
    double referenceFrequency = 440.0;
    double peakThreshold = 0.003162277660168379;
    double harmonicWeightMinimum = 0.01;
    int harmonicCount = 8;
    double harmonicTolerance = 0.05;
    MFrequencyTransformer transformer;

private:
    struct Candidate
    {
        double frequency = 0;
        double weight = 0;
        std::uint8_t used = 0;
    };

    void ClearDetected();
    // Tries candidate a as harmonic k; on success fills match (H entries)
    // and the sums.
    bool TryAnchor(int a, int k, int* match, double& error, double& weight) const;

    std::array<Candidate, MaxCandidates> candidates{};
    int candidateCount = 0;
    std::array<double, MaxHarmonics> estimates{};

    // Even while no write is in progress; the published copy.
    std::atomic<std::uint32_t> sequence{0};
    std::array<std::atomic<std::uint8_t>, StringCount> publishedDetected{};
    std::array<std::atomic<double>, StringCount> publishedDeviation{};
};
