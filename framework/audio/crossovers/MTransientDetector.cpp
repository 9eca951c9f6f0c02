/*
 * Measures how fast the level of a power signal rises. Each value passes two running-sum windows,
 * the first giving an RMS and the second the mean of those, and the growth of the second mean over
 * its predecessor becomes a capped rise. ProcessSamples returns that rise normalised, while
 * ProcessSample feeds it into a decaying envelope.
 */
#include "crossovers/MTransientDetector.h"

#include <algorithm>
#include <cmath>

MTransientDetector::MTransientDetector()
{
    powerWindow.SetWindowSize(1);
    rmsWindow.SetWindowSize(1);
}

void MTransientDetector::Initialize(double sampleRate)
{
    rate = sampleRate;
    // One value moves the mean of a window twice as long half as much, so the scale doubles with
    // the rate: 88200 Hz gives 2.
    scale = sampleRate * 2.2675736961451248e-05;
    limit = RiseLimit(time);
    powerWindow.SetWindowSize(std::max(time, 0.01) * sampleRate);
    rmsWindow.SetWindowSize(time * sampleRate);
}

double MTransientDetector::RiseLimit(double t)
{
    const double t2 = t * t;
    // Even and odd powers are summed separately in t2; 0.01 s gives about 0.00765.
    return ((6571.60321045 * t2 + 1110.73858786) * t2 + 9.19609538838) * t2 + 0.01040297688 +
           ((-4340.17949486 * t2 - 139.423931897) * t2 - 0.354776623542) * t;
}

template <int Mode, class T>
void MTransientDetector::ProcessSamples(const T* power, T* out, int count, char multiply)
{
    MRMS& pw = powerWindow;
    MRMS& rw = rmsWindow;
    const int powerLength = pw.ring.GetCount();
    const int rmsLength = rw.ring.GetCount();
    if (powerLength < 1 || rmsLength < 1)
        return;
    float* powerRing = pw.ring.GetData();
    float* rmsRing = rw.ring.GetData();
    for (int i = 0; i < count; ++i)
    {
        const double p = power[i];
        pw.sum = pw.sum + p - powerRing[pw.position];
        powerRing[pw.position] = static_cast<float>(p);
        const double mean = pw.sum * pw.scale;
        // Rounding can leave the running sum just below 0, and the NaN from its root would stay in
        // the second sum.
        const float r = static_cast<float>(std::sqrt(mean > 0 ? mean : 0));
        lastRms = r;

        const double newSum = r + rw.sum - rmsRing[rw.position];
        rmsRing[rw.position] = r;
        // Needs the previous rw.sum, so the new sum is stored only further down.
        const double ratio = std::max(newSum * rw.scale, 1e-8) / std::max(rw.sum * rw.scale, 1e-8);
        const double rise = ratio <= 1 ? 0 : std::min((ratio - 1) * scale, limit) / limit;
        out[i] = static_cast<T>(multiply ? rise * p : rise);

        rw.sum = newSum;
        if (++pw.position >= powerLength)
            pw.position = 0;
        if (++rw.position >= rmsLength)
            rw.position = 0;
    }
}

template void MTransientDetector::ProcessSamples<0, float>(const float*, float*, int, char);

float MTransientDetectorC::ProcessSample(float power) noexcept
{
    MRMS& pw = powerWindow;
    MRMS& rw = rmsWindow;
    const int powerLength = pw.ring.GetCount();
    const int rmsLength = rw.ring.GetCount();
    if (powerLength < 1 || rmsLength < 1)
        return 0.0f;
    float* const powerRing = pw.ring.GetData();
    pw.sum = power + (pw.sum - powerRing[pw.position]);
    powerRing[pw.position] = power;
    if (++pw.position >= powerLength)
        pw.position = 0;
    const double mean = pw.sum * pw.scale;
    lastRms = std::sqrt(mean > 0 ? mean : 0);

    float* const rmsRing = rw.ring.GetData();
    const double previous = rw.sum;
    // The same rounded value goes into sum and ring, so that removing it later takes out what was
    // added.
    const float r = static_cast<float>(lastRms);
    rw.sum = r + (previous - rmsRing[rw.position]);
    rmsRing[rw.position] = r;
    if (++rw.position >= rmsLength)
        rw.position = 0;
    const double ratio = std::max(rw.sum * rw.scale, 1e-8) / std::max(rw.scale * previous, 1e-8);
    float rise = 0.0f;
    if (ratio > 1)
        rise = static_cast<float>(std::min((ratio - 1) * scale, limit));
    // With envelope 0.006, coefficient 0.9 and rise 0.001 the envelope falls to 0.0054; a larger
    // rise would replace it at once.
    envelope = std::max(envelope * releaseCoefficient, static_cast<double>(rise));
    return static_cast<float>(envelope);
}
