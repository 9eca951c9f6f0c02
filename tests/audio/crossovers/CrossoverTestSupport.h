#pragma once

// Independent views of band signals for the crossover tests: the discrete-
// time Fourier transform of a response at one frequency, a noise signal and
// an impulse, none of which uses the audio library.

#include <cmath>
#include <complex>
#include <vector>

namespace CrossoverTest
{
constexpr double Pi = 3.141592653589793;

// sum over n of h[n] e^(-i w n), w = 2 pi frequency / rate
// (CrossoverTestEngines.cpp).
std::complex<double> Transform(const std::vector<float>& h, double frequency, double rate);
std::complex<double> Transform(const std::vector<double>& h, double frequency, double rate);

template <class T>
std::vector<T> Impulse(int n, int at = 0)
{
    std::vector<T> x(static_cast<size_t>(n), T(0));
    x[static_cast<size_t>(at)] = T(1);
    return x;
}

template <class T>
std::vector<T> Noise(int n, unsigned seed)
{
    std::vector<T> x(static_cast<size_t>(n));
    unsigned s = seed;
    for (T& v : x)
    {
        s = s * 1664525u + 1013904223u;
        v = static_cast<T>(static_cast<double>(s >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0);
    }
    return x;
}

// The sample-by-sample sum of the bands.
template <class T>
std::vector<T> Sum(const std::vector<std::vector<T>>& bands)
{
    std::vector<T> sum(bands[0].size(), T(0));
    for (const std::vector<T>& band : bands)
        for (size_t i = 0; i < sum.size(); ++i)
            sum[i] += band[i];
    return sum;
}
} // namespace CrossoverTest
