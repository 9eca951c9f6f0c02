#pragma once

#include <vector>

// The dry signal of the demo render, made here so that no sample file is
// needed: a short noise burst (an excitation that shows a reverb's whole
// response), then plucked notes of a chord panned left and right, then a
// last lower note and a second burst. Deterministic; peaks at about
// -6 dBFS. Planar stereo.
class MDemoSignal
{
public:
    static std::vector<std::vector<float>> Make(double sampleRate);
};
