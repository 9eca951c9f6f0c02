#pragma once

#include "containers/MList.h"
#include "fft/MAudioFFTFrames.h"
#include "fft/MFFT.h"
#include "fft/MSignalWindow.h"

// What the resynthesising frame processors share: the geometry, the output
// read position, the transform and the analysis window (Hann with
// complement, so that frames overlapping by a power-of-two fraction add up
// to a constant). With synthesisWindow set every resynthesised frame is
// windowed again. Actualise is set-up (it plans the transform and sizes the
// buffers); the processing calls allocate nothing. One thread at a time.
class MAudioFFTProcessorBase : public MAudioFFTFrames
{
public:
    MAudioFFTProcessorBase() = default;
    MAudioFFTProcessorBase(MAudioFFTProcessorBase const&) = delete;
    MAudioFFTProcessorBase& operator=(MAudioFFTProcessorBase const&) = delete;
    virtual ~MAudioFFTProcessorBase() = default;

    // With N set: updates the geometry; a new N rebuilds the window and
    // resets the stream, a new K alone resets it.
    virtual void Actualise();
    // With N set: the input frame counts as holding K zeros and the output
    // starts over, so the first frame completes after H samples.
    virtual void Reset();

    MFFT<float> fft;
    MSignalWindow<float> window;
    char synthesisWindow = 0;

protected:
    // The output gain that makes an unchanged spectrum come back at unity:
    // the hop ratio over the window's sum (of squares, with the synthesis
    // window), set as the transform's output scale.
    void PrepareOutputScale();
    // Inverse transform of one spectrum, synthesis window, and overlap-add
    // into an accumulator of 2N values at N - K.
    void Resynthesise(float* spectrum, float* accumulator);
    // Moves an accumulator on by one hop.
    void ShiftAccumulator(float* accumulator);

    int readPosition = 0;
};

// Analysis, a spectral hook, inverse transform and overlap-add for one
// channel. The output is the input delayed by N samples after the hook
// (exactly so with an empty hook when N/2 is a multiple of H); every call
// writes count samples, whatever the block sizes. ProcessOutput is a hook
// for derived classes and is not called here.
class MAudioFFTProcessor : public MAudioFFTProcessorBase
{
public:
    void Reset() override;
    virtual void ProcessBeforeWindowing(int size, float* frame);
    virtual void ProcessBeforeFFT(int size, float* frame);
    virtual void ProcessFFT(int size, float* spectrum);
    virtual void ProcessOutput(float* samples, int count);

    // out must not be in: the output of a hop may run ahead of the input
    // read so far.
    void ProcessSamples(const float* in, float* out, int count);

protected:
    MStaticList<float, 0> inputFrame;
    MStaticList<float, 0> accumulator;
    MStaticList<float, 0> workFrame;
};
