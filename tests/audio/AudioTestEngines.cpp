// The references of AudioTestSupport.h that take most of their tests' time:
// a source of their own, which the sanitizer trees compile optimised (see
// drift_test_engines).

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "AudioTestSupport.h"

namespace AudioTest
{
std::vector<std::complex<double>> DirectDft(const std::vector<double>& x)
{
    const size_t n = x.size();
    std::vector<std::complex<double>> X(n);
    for (size_t k = 0; k < n; ++k)
        for (size_t j = 0; j < n; ++j)
            X[k] += x[j] * std::polar(1.0, -2 * M_PI * double((k * j) % n) / double(n));
    return X;
}

double TransformMagnitudeDb(const std::vector<float>& h, double frequency, double sampleRate)
{
    // The tail that no longer counts is left out.
    size_t length = h.size();
    while (length > 1 && std::fabs(h[length - 1]) < 1e-11f)
        --length;
    const double w = 2.0 * 3.141592653589793 * frequency / sampleRate;
    const std::complex<double> step = std::polar(1.0, -w);
    std::complex<double> z = 1.0, sum = 0.0;
    for (size_t i = 0; i < length; ++i)
    {
        if ((i & 1023) == 0)
            z = std::polar(1.0, -w * static_cast<double>(i));
        sum += static_cast<double>(h[i]) * z;
        z *= step;
    }
    return 20.0 * std::log10(std::abs(sum));
}

// y[n] = sum over i of h[i] x[n - i], each sum added in order of rising i
// from zero. The loops run over the outputs innermost, a tile of them at a
// time, so that neighbouring outputs are summed side by side (which the
// compiler can vectorise without reordering any one sum) while the tile
// stays in the cache.
std::vector<double> DirectConvolution(const std::vector<float>& x, const std::vector<float>& h)
{
    constexpr size_t Tile = 1024;
    const size_t count = x.size();
    std::vector<double> y(count, 0.0);
    for (size_t first = 0; first < count; first += Tile)
    {
        const size_t end = std::min(count, first + Tile);
        for (size_t i = 0; i < h.size() && i < end; ++i)
        {
            const double weight = h[i];
            double* out = y.data();
            const float* in = x.data() - i;
            for (size_t n = std::max(first, i); n < end; ++n)
                out[n] += weight * double(in[n]);
        }
    }
    return y;
}
} // namespace AudioTest
