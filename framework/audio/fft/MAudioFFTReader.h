#pragma once

#include "containers/MList.h"
#include "fft/MAudioFFTFrames.h"
#include "fft/MFFT.h"
#include "fft/MSignalWindow.h"

// Short-time analysis without resynthesis: cuts the stream into Hann-windowed
// frames of N samples every H samples and hands each to the hooks, the
// last one as the plain DFT in the packed layout of MFFT. The first frame
// needs N samples after Reset. The owner sets frameSize and overlap, calls
// Actualise (set-up: it sizes the buffers and plans the transform) and then
// Process from one thread at a time; Process allocates nothing.
class MAudioFFTReader : public MAudioFFTFrames
{
public:
    MAudioFFTReader() = default;
    MAudioFFTReader(MAudioFFTReader const&) = delete;
    MAudioFFTReader& operator=(MAudioFFTReader const&) = delete;
    virtual ~MAudioFFTReader() = default;

    // Clamps the fill position to N, updates the window and the geometry,
    // grows the frames to N; never resets the stream.
    virtual void Actualise();
    // With N set: an empty input frame.
    virtual void Reset();
    // The frame as read, before windowing; the windowed frame; its spectrum.
    virtual void ProcessBeforeWindowing(int size, float* frame);
    virtual void ProcessBeforeFFT(int size, float* frame);
    virtual void ProcessFFT(int size, float* spectrum);

    void Process(const float* samples, int count);

    MSignalWindow<float> window;
    MFFT<float> fft;

protected:
    MStaticList<float, 0> inputFrame;
    MStaticList<float, 0> workFrame;
};
