#pragma once

#include "buffers/MArrayOfBusses.h"
#include "containers/MList.h"
#include "crossovers/MCrossoverLevel.h"
#include "crossovers/MTransientDetector.h"
#include "fft/MAudioFFTProcessorMultiChannel.h"

// Splits every channel into bands by the level of each frequency bin
// (spectrum mode) or by how fast each bin rises (transient mode, mode 1),
// inside an overlap-add FFT processor: each bin goes to the bands by the
// gains of an MCrossoverLevel, so the bands sum back to the input delayed
// by the FFT size (the crossover's latency). Initialize and ResetCrossover
// are set-up; Process runs on one audio thread and allocates only when a
// block is longer than any before (and than 1024 samples).
class MCrossoverSpectral : public MAudioFFTProcessorMultiChannel
{
public:
    struct Settings
    {
        int mode = 0;
        int channelCount = 1;
        int channelStride = 1;
        int fftSize = 0;
        int bandCount = 1;
        double sampleRate = 44100;
        double overlap = 0.875;
        MStaticList<double, 8> thresholds;
        double steepness = 1;
        double toneSlope = 0;
        int smoothing = 0;
        double transientTime = 0.01;
        double transientRelease = 0.1;
    };

    // Takes the settings (raising the caller's stride to the channel count)
    // and rebuilds the geometry, the band rule and the detectors.
    void Initialize(Settings& settings);
    // Clears the stream: frames, accumulators, detector windows, envelopes.
    void ResetCrossover();
    // in[0 .. C-1] to out[0 .. C-1] for one band. Band 0 analyses and
    // resynthesises every band of the block; call it first in every block,
    // then take the other bands before the next block.
    void Process(int band, const float* const* in, float* const* out, int count);

    void ProcessFFT(float** inputSpectra, float** outputSpectra, int size) override;

    const MCrossoverLevel& GetLevelRule() const { return level; }

private:
    MCrossoverLevel level;
    Settings settings;
    MArrayOfBussesT<float, 8> bands;
    MList<MList<MTransientDetectorC, 0>, 0> detectors;
    MStaticList<float, 0> scratch;
};
