#pragma once

#include "fft/MAudioFFTProcessor.h"

// The resynthesising frame processor over C channels, I input sets and O
// output sets, with one hook that sees every spectrum of a hop at once.
// Channel j of set s is entry s x S + j of the caller's arrays and of the
// spectrum tables (S, the stride, is C unless I or O exceed 1; entries for
// channels C .. S - 1 are null). The owner writes the counts and the
// geometry, calls Actualise (set-up), then Process from one thread at a
// time; Process allocates nothing.
class MAudioFFTProcessorMultiChannel : public MAudioFFTProcessorBase
{
public:
    MAudioFFTProcessorMultiChannel() { overlap = 0.875; }

    void Actualise() override;
    void Reset() override;
    // inputSpectra: I x S plain DFTs in the packed layout; outputSpectra:
    // O x S spectra to resynthesise, written by the hook.
    virtual void ProcessFFT(float** inputSpectra, float** outputSpectra, int size);

    // out may be null: analysis only, the hook still runs once per hop.
    void Process(const float* const* in, float* const* out, int count);

    int channelCount = 1;
    int channelStride = 1;
    int inputSetCount = 1;
    int outputSetCount = 1;

protected:
    MStaticList<float, 0> inputFrames;
    MStaticList<float, 0> accumulators;
    MStaticList<float, 0> analysisSpectra;
    MStaticList<float, 0> synthesisSpectra;
    MStaticList<float*, 0> inputFrameTable;
    MStaticList<float*, 0> accumulatorTable;
    MStaticList<float*, 0> analysisTable;
    MStaticList<float*, 0> synthesisTable;
};
