#pragma once

#include "containers/MList.h"
#include "fft/MFFT.h"

// The fundamental-frequency estimator of a monophonic signal, fed one
// overlapped FFT frame at a time: phase-vocoder true frequencies per bin, a
// harmonic-product search over the magnitudes, an optional autocorrelation
// estimate, a median over harmonics, a stability requirement and a slew
// limit in log frequency. A plain record: the owner writes the settings
// directly and calls the matching update operation. InitializePitchDetector
// is set-up (it sizes every array and plans the FFT); the per-frame
// operations allocate nothing (the autocorrelation takes pooled scratch) and
// run on the owner's one audio thread.
class MPitchFFTBase
{
public:
    MPitchFFTBase() = default;
    MPitchFFTBase(MPitchFFTBase const&) = delete;
    MPitchFFTBase& operator=(MPitchFFTBase const&) = delete;

    void InitializePitchDetector(double overlap, double sampleRate, int frameSize);
    void UpdateStabilization();
    void UpdateSpeed();
    void UpdateFrequencyRange();

    // Phases, true frequencies (bins firstBin .. endBin - 1), magnitudes and
    // peak magnitude of a packed spectrum, then the harmonic-product passes.
    void ProcessFFTBinAnalysis(float* spectrum, int firstBin, int endBin);
    // One detection step on what ProcessFFTBinAnalysis left.
    void ProcessPitchDetector(float* spectrum);
    int GetFundamentalFromMagnitudes();
    int GetFundamentalUsingAutoCorrelation(int frameSize, float* frame);
    int PostProcessFundamentalUsingAutoCorrelation(int lowBin, int highBin);
    void UpdatePitch(int bin);

    int frameSize = 0;
    double overlap = 0.875;
    double overlapRatio = 0;
    double hopRatio = 0;
    int overlapSamples = 0;
    int hop = 0;
    double sampleRate = 0;
    int lowestBin = 0;
    int highestBin = 0;
    double phaseAdvance = 0;
    double binWidth = 0;
    double binsPerHz = 0;
    int fundamentalBin = -1;
    MFFT<float> fft;
    char autoCorrelationValid = 0;
    MStaticList<float, 0> magnitudes;
    MStaticList<float, 0> phases;
    MStaticList<float, 0> work;
    MStaticList<double, 0> trueFrequencies;
    MStaticList<double, 0> previousPhases;
    float peakMagnitude = 0;
    double candidatePitch = 0;
    double stabilizationTime = 0;
    int stabilizationHops = 0;
    int countdown = 0;
    double speed = 1;
    double slewLimit = 0;
    char slewLimitOn = 0;
    bool strongestBinMode = false;
    double gate = -1;
    double lowestFrequency = 20;
    double highestFrequency = 1000;
    int currentBin = -1;
    double currentPitch = -1;
    int harmonicCount = 0;
    int productPasses = 0;

protected:
    // The index of the largest of values[from .. to - 1], or from - 1.
    static int ArgMax(float const* values, int from, int to);
    int Climb(int i, int lowBin, int endBin) const;

    MStaticList<double, 0> harmonics; // the median's values, sized in set-up
};

// Wraps a phase difference into about -pi .. pi.
double MPitchWrapPhase(double d);
