/*
 * Turns a frame size and a requested overlap into whole samples: N = 1024 with overlap 0.75 gives
 * K = 768 and H = 256.
 */
#include "fft/MAudioFFTFrames.h"

void MAudioFFTFrames::Update()
{
    const double k = overlap * frameSize;
    int samples = 0;
    if (k >= frameSize - 1)
        samples = frameSize > 0 ? frameSize - 1 : 0;
    else if (k > 0)
        samples = static_cast<int>(k);
    overlapSamples = samples;
    overlapRatio = frameSize > 0 ? double(samples) / frameSize : 0;
    hopRatio = 1 - overlap;
    hop = frameSize - samples;
}
