/*
 * Splits a multichannel stream into bands by spectral level. Initialize sets the frame geometry,
 * the band rule and, in mode 1, a detector for each channel and bin. Process with band 0 runs the
 * overlapping transform, whose frames ProcessFFT turns into decibel levels and one scaled copy of
 * the input spectrum per band. The resynthesised bands wait in a shared buffer, so a call for a
 * higher band relies on the band 0 call before it.
 */
#include "crossovers/MCrossoverSpectral.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Stands for the kernel MArray_SlopeFFT: a tilt of slope dB per octave above
// 20 Hz over a half spectrum of count bins.
void SlopeFFT(float* dst, const float* src, int count, double slope, double sampleRate)
{
    for (int i = 0; i < count; ++i)
    {
        const double f = i * sampleRate / (2.0 * count);
        // The floor of 1 keeps DC away from log2(0) and leaves bins below 20 Hz untilted. A slope
        // of 3 at 80 Hz gives 2 octaves, 6 dB and a factor of about 1.995.
        const double octaves = std::log2(std::max(f / 20, 1.0));
        dst[i] = static_cast<float>(src[i] * std::pow(10.0, slope * octaves / 20));
    }
}

// Stands for the kernel MArray_MovingAverage_Float (clamp clear): a centred
// moving average of width values, missing neighbours counting as 0.
void MovingAverage(float* dst, const float* src, int count, int width)
{
    for (int i = 0; i < count; ++i)
    {
        // An even width reaches one further down than up: width 4 at i = 10 covers 8 to 11, width
        // 3 covers 9 to 11.
        const int first = std::max(i - width / 2, 0);
        const int last = std::min(i + (width + 1) / 2 - 1, count - 1);
        double sum = 0;
        for (int j = first; j <= last; ++j)
            sum += src[j];
        dst[i] = static_cast<float>(sum / width);
    }
}

// The limit of the relative rise for a detector window of t seconds.
double RiseLimit(double t)
{
    return 0.01040297688 - 0.354776623542 * t + 9.19609538838 * t * t - 139.423931897 * t * t * t +
           1110.73858786 * t * t * t * t - 4340.17949486 * t * t * t * t * t + 6571.60321045 * t * t * t * t * t * t;
}

// Room made for the band outputs at set-up, so that usual host blocks never
// allocate on the audio thread.
constexpr int PreparedBlock = 1024;
} // namespace

void MCrossoverSpectral::Initialize(Settings& given)
{
    settings = given;
    settings.channelStride = std::max(settings.channelCount, settings.channelStride);
    given.channelStride = settings.channelStride;

    inputSetCount = 1;
    outputSetCount = settings.bandCount;
    channelCount = settings.channelCount;
    channelStride = settings.channelStride;
    frameSize = settings.fftSize;
    overlap = settings.overlap;
    Actualise();

    level.Initialize(settings.bandCount, settings.thresholds.GetData(), settings.steepness);

    const int n = settings.fftSize;
    // Room for the four arrays of n / 2 floats that ProcessFFT lays end to end.
    scratch.SetCountZeroIfChanged(2 * n);
    bands.SetBusCountIfLower(settings.bandCount, channelCount, channelStride, PreparedBlock);

    if (settings.mode != 1)
    {
        detectors.Clear();
        return;
    }
    // A detector gets one value per FFT frame, so it runs at the frame rate: 44100 Hz with a hop
    // of 256 gives about 172.3 frames per second and a scale of 1 / 256.
    const double frameRate = hop > 0 ? settings.sampleRate / hop : 0;
    detectors.SetCount(channelCount, true);
    for (int c = 0; c < channelCount; ++c)
    {
        MList<MTransientDetectorC, 0>& list = *detectors[c];
        list.SetCount(n / 2, true);
        if (n < 2)
            continue;
        for (int k = 0; k < n / 2; ++k)
        {
            MTransientDetectorC& d = *list[k];
            d.time = settings.transientTime;
            d.releaseTime = settings.transientRelease;
            d.rate = frameRate;
            d.scale = frameRate / 44100;
            d.rmsWindow.SetWindowSize(d.time * frameRate);
            d.limit = RiseLimit(d.time);
            const double frames = frameRate * d.releaseTime;
            // The envelope falls to 1 / e in releaseTime: 0.1 s at 172.3 frames per second is 17.2
            // frames, a factor of about 0.944. A release of no frames gives 0 and avoids dividing
            // by zero.
            d.releaseCoefficient = std::fabs(frames) < 1e-10 ? 0 : std::exp(-1 / frames);
        }
    }
}

void MCrossoverSpectral::ResetCrossover()
{
    MAudioFFTProcessorMultiChannel::Reset();
    for (int c = 0; c < detectors.GetCount(); ++c)
        for (MTransientDetectorC* d : *detectors[c])
        {
            d->powerWindow.Reset();
            d->rmsWindow.Reset();
            d->envelope = 0;
        }
}

void MCrossoverSpectral::Process(int band, const float* const* in, float* const* out, int count)
{
    if (band == 0)
    {
        bands.SetBusCountIfLower(settings.bandCount, channelCount, channelStride, count);
        MAudioFFTProcessorMultiChannel::Process(in, bands.GetTable(), count);
    }
    // A band out of range or a block longer than the buffers leaves out untouched.
    if (band < 0 || band >= bands.GetBusCount() || count > bands.GetSamples())
        return;
    for (int c = 0; c < channelCount; ++c)
        std::memcpy(out[c], bands.Get(band, c), sizeof(float) * size_t(count));
}

void MCrossoverSpectral::ProcessFFT(float** inputSpectra, float** outputSpectra, int n)
{
    const int half = n / 2;
    if (half < 1 || scratch.GetCount() < 2 * n)
        return;
    float* magnitudes = scratch.GetData();
    float* levels = magnitudes + half;
    float* smoothed = levels + half;
    float* gains = smoothed + half;
    const float levelScale = static_cast<float>(std::sqrt(1.0 / n));
    const bool transient = settings.mode == 1 && detectors.GetCount() >= channelCount;
    const int bandCount = settings.bandCount;
    for (int c = 0; c < channelCount; ++c)
    {
        const float* x = inputSpectra[c];
        // Pair 0 holds DC and Nyquist; it is taken as one complex value.
        for (int k = 0; k < half; ++k)
        {
            magnitudes[k] = std::sqrt(x[2 * k] * x[2 * k] + x[2 * k + 1] * x[2 * k + 1]);
            levels[k] = magnitudes[k] * levelScale;
        }
        if (std::fabs(settings.toneSlope) >= 1e-10)
            SlopeFFT(levels, levels, half, settings.toneSlope, settings.sampleRate);
        if (settings.smoothing > 0)
        {
            // The average reads neighbours that an in-place pass would already have overwritten,
            // hence the second array.
            MovingAverage(smoothed, levels, half, settings.smoothing);
            std::memcpy(levels, smoothed, sizeof(float) * size_t(half));
        }
        if (transient)
        {
            MList<MTransientDetectorC, 0>& list = *detectors[c];
            for (int k = 0; k < half && k < list.GetCount(); ++k)
            {
                MTransientDetectorC& d = *list[k];
                MRMS& w = d.rmsWindow;
                const int length = w.ring.GetCount();
                const double oldSum = w.sum;
                const double newSum = levels[k] + oldSum - w.ring[w.position];
                w.ring[w.position] = levels[k];
                w.sum = newSum;
                if (++w.position >= length)
                    w.position = 0;
                // The floors keep silence from dividing by zero; silence after silence gives 1, no
                // rise. With length 4, a sum going from 0.4 to 0.8 gives 2, and scale 0.0039 with
                // limit 0.0076 makes that a rise of about 0.51.
                const double ratio = std::max(newSum / length, 1e-8) / std::max(oldSum / length, 1e-8);
                const double rise = ratio <= 1 ? 0 : std::min((ratio - 1) * d.scale, d.limit) / d.limit;
                // A rise above the decayed envelope takes over at once. From here on the bin's
                // level is this 0 to 1 value, not its magnitude.
                d.envelope = std::max(d.envelope * d.releaseCoefficient, rise);
                levels[k] = static_cast<float>(std::min(d.envelope, 1.0));
            }
        }
        for (int k = 0; k < half; ++k)
            levels[k] = 20 * std::log10(std::max(levels[k], 1e-15f));
        for (int j = 0; j < bandCount; ++j)
        {
            // Output spectra are laid out by band, then channel: with a stride of 2, band 1 of
            // channel 1 is entry 3.
            float* y = outputSpectra[channelStride * j + c];
            for (int k = 0; k < half; ++k)
                gains[k] = static_cast<float>(level.GetGain(j, levels[k]));
            // The gain is real, so scaling the complex value keeps its phase.
            for (int k = 0; k < half; ++k)
            {
                y[2 * k] = gains[k] * x[2 * k];
                y[2 * k + 1] = gains[k] * x[2 * k + 1];
            }
        }
    }
}
