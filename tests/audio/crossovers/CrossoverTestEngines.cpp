// The transform of CrossoverTestSupport.h, which takes most of the crossover
// tests' time: a source of its own, which the sanitizer trees compile
// optimised (see drift_test_engines).

#include <cmath>
#include <complex>
#include <vector>

#include "CrossoverTestSupport.h"

namespace CrossoverTest
{
namespace
{
template <class T>
std::complex<double> TransformOf(const std::vector<T>& h, double frequency, double rate)
{
    const double w = 2.0 * Pi * frequency / rate;
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < h.size(); ++n)
        sum += static_cast<double>(h[n]) * std::polar(1.0, -w * static_cast<double>(n));
    return sum;
}
} // namespace

std::complex<double> Transform(const std::vector<float>& h, double frequency, double rate)
{
    return TransformOf(h, frequency, rate);
}

std::complex<double> Transform(const std::vector<double>& h, double frequency, double rate)
{
    return TransformOf(h, frequency, rate);
}
} // namespace CrossoverTest
