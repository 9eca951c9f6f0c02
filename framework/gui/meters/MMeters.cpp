#include "meters/MMeters.h"

#include <algorithm>
#include <cmath>

void MMeters::Initialize(int channelCount, double rate)
{
    channels = channelCount > 0 ? channelCount : 0;
    sampleRate = rate > 0.0 ? rate : 0.0;
    // Rounded to the nearest, ties to even (the default rounding mode).
    double const perPixel = std::nearbyint(secondsPerPixel * sampleRate);
    samplesPerPixel = perPixel >= 1.0 ? static_cast<int>(std::min(perPixel, 1e6)) : 1;
}

void MMeters::Reset() {}

void MMeters::Update() {}

void MMeters::LoadUpdateGUI() {}

void MMeters::Store(MXmlStore&) {}
