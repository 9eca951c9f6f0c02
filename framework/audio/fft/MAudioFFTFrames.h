#pragma once

// How a sample stream is cut into frames: frame size N (0 = not
// configured), the requested overlapped fraction of a frame, and what
// follows from them (Update): the overlap in samples K = trunc(overlap N)
// clamped to 0 .. N - 1, its ratio K / N, the hop ratio 1 - overlap (from the
// request, not from K) and the hop H = N - K. fillPosition counts the
// samples in the current input frame. The owner writes frameSize and
// overlap directly, then calls its processor's Actualise.
struct MAudioFFTFrames
{
    int frameSize = 0;
    double overlap = 0;
    int overlapSamples = 0;
    double overlapRatio = 0;
    double hopRatio = 1;
    int hop = 0;
    int fillPosition = 0;

    void Update();
};
