#pragma once

#include "fft/MAudioFFTReader.h"
#include "pitch/MPitchFFTBase.h"

// A pitch detector on the short-time analysis reader: the owner sets the
// reader's frameSize and overlap and pitch.sampleRate (and the other
// settings of pitch), calls Actualise, feeds samples with Process and reads
// pitch.currentPitch (Hz, -1 until a first detection) after each block.
// Process runs on one audio thread and allocates nothing.
class MPitchDetectorFFT : public MAudioFFTReader
{
public:
    void Actualise() override;
    void ProcessBeforeWindowing(int size, float* frame) override;
    void ProcessFFT(int size, float* spectrum) override;

    MPitchFFTBase pitch;
};
