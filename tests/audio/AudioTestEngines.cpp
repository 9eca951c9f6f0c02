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

std::vector<double> DirectConvolution(const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<double> y(x.size());
    for (size_t n = 0; n < x.size(); ++n)
    {
        double sum = 0;
        const size_t last = std::min(n + 1, h.size());
        for (size_t i = 0; i < last; ++i)
            sum += double(h[i]) * double(x[n - i]);
        y[n] = sum;
    }
    return y;
}
} // namespace AudioTest
