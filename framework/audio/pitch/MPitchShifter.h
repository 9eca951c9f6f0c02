#pragma once

#include "fft/MAudioFFTProcessor.h"
#include "pitch/MFrequencyTransformer.h"

// An overlap-add FFT processor whose spectral hook analyses each frame with
// the frequency transformer (true frequencies, peaks, envelope), clears the
// spectrum and lets DoPitchShifting write a new one. Set-up: set frameSize,
// Actualise(sampleRate); the processing calls allocate nothing.
class MPitchFFTPeak : public MAudioFFTProcessor
{
public:
    using MAudioFFTProcessorBase::Actualise;
    void Reset() override;
    void ProcessBeforeWindowing(int size, float* frame) override;
    void ProcessFFT(int size, float* spectrum) override;
    virtual void Actualise(double sampleRate);
    virtual void DoTransformation(int size, float* spectrum);
    virtual void DoTransformationAfter(int size, float* spectrum);
    virtual void DoPitchShifting(float* spectrum);

    MFrequencyTransformer transformer;
};

// Shifts the pitch of one channel by ratio, keeping the formants in place
// by formantKeeping (1 keeps them, 0 moves them with the pitch), reading the
// envelope at positions scaled by formantFactor. The owner: construct, set
// frameSize, Actualise(sampleRate), voice.Clear(frameSize), set the ratio
// and formant members, then ProcessSamples per block (the output lags the
// input by frameSize samples). One stream, one audio thread; no allocation
// while processing.
class MPitchShifter : public MPitchFFTPeak
{
public:
    MPitchShifter();
    void DoPitchShifting(float* spectrum) override;

    MFrequencyTransformer::Voice voice;
    double ratio = 1;
    double formantKeeping = 1;
    double formantFactor = 1;
};
