// The references of EffectsTestEngines.h: a source of their own, which the
// sanitizer trees compile optimised (see drift_test_engines).

#include "EffectsTestEngines.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace EffectsTest
{
void RotateChannels(const float* left, const float* right, float* outLeft, float* outRight, int samples)
{
    for (int i = 0; i < samples; ++i)
    {
        // Both inputs are read before either output is written, which is what lets the outputs
        // overwrite them.
        float const a = left[i], b = right[i];
        outLeft[i] = 0.8f * a + 0.6f * b;
        outRight[i] = 0.8f * b - 0.6f * a;
    }
}

double TransformMagnitudeDb(const std::vector<float>& h, double f, double rate)
{
    const double w = -2.0 * M_PI * f / rate;
    const std::complex<double> step = std::polar(1.0, w);
    std::complex<double> sum = 0.0;
    std::complex<double> phasor = 1.0;
    for (size_t n = 0; n < h.size(); ++n)
    {
        // Rounding errors build up in the repeated products, so this restart limits them to a run
        // of 1024.
        if (n % 1024 == 0)
            phasor = std::polar(1.0, w * static_cast<double>(n));
        sum += static_cast<double>(h[n]) * phasor;
        phasor *= step;
    }
    return 20.0 * std::log10(std::abs(sum));
}

double HannBandPower(const std::vector<float>& y, std::size_t from, double low, double high)
{
    int const n = 4096;
    // The windowed samples, the same for every bin.
    std::vector<double> windowed(n);
    for (int i = 0; i < n; ++i)
    {
        double const w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n);
        windowed[static_cast<std::size_t>(i)] = w * static_cast<double>(y[from + static_cast<std::size_t>(i)]);
    }
    double power = 0;
    // Bins are 48000 / 4096, about 11.7 Hz, apart and the edges truncate: 1000 to 2000 Hz takes
    // bins 85 to 169. Bands that share an edge therefore count no bin twice.
    for (int k = static_cast<int>(low * n / 48000); k < static_cast<int>(high * n / 48000); ++k)
    {
        std::complex<double> sum = 0;
        for (int i = 0; i < n; ++i)
            sum += windowed[static_cast<std::size_t>(i)] * std::polar(1.0, -2 * std::numbers::pi * k * i / n);
        power += std::norm(sum);
    }
    return power;
}

void PlainTransientDetector::Window::Push(double v)
{
    values[oldest] = v;
    oldest = oldest + 1 == values.size() ? 0 : oldest + 1;
}

// From zero, oldest value first, one value at a time.
double PlainTransientDetector::Window::Sum() const
{
    double sum = 0.0;
    // With four slots and oldest at 2 the order is 2, 3, 0, 1, so the rounding depends on the
    // values' age and not on their place in the ring.
    for (std::size_t k = oldest; k < values.size(); ++k)
        sum += values[k];
    for (std::size_t k = 0; k < oldest; ++k)
        sum += values[k];
    return sum;
}

// Only the level window has a floor of 10 ms: at 48 kHz a w of 0.005 gives 480 samples for the
// level and 240 for the mean. A release time of zero makes the factor 0, so the output holds
// nothing over.
PlainTransientDetector::PlainTransientDetector(double w, double fs, double releaseTime)
    : level(static_cast<std::size_t>(std::max(w, 0.01) * fs)), mean(static_cast<std::size_t>(fs * w)),
      scale(fs / 44100), release(releaseTime > 0 ? std::exp(-1 / (fs * releaseTime)) : 0)
{
    double const g = w * w;
    maximum = ((6571.60321045 * g + 1110.73858786) * g + 9.19609538838) * g + 0.01040297688 +
              ((-4340.17949486 * g - 139.423931897) * g - 0.354776623542) * w;
}

double PlainTransientDetector::Step(double p)
{
    level.Push(p);
    double const rms = std::sqrt(std::max(level.Sum() / level.Size(), 0.0));
    // Taken before the push, as the detector measures how much this one sample raises the mean.
    double const before = mean.Sum() / mean.Size();
    mean.Push(static_cast<float>(rms));
    double const after = mean.Sum() / mean.Size();
    // The floors keep silence from dividing by zero; when both apply the ratio is 1 and no
    // transient is seen.
    double const ratio = std::max(after, 1e-8) / std::max(before, 1e-8);
    double const t = ratio > 1 ? std::min((ratio - 1) * scale, maximum) : 0.0;
    // A larger value takes over at once, while a smaller one lets the old output decay.
    output = std::max(output * release, t);
    return output;
}
} // namespace EffectsTest
