/*
 * Measures stereo renders for the tests, from plain sample scans to decay curves and spectra.
 * DecayDistance compares two curves from DecayEnergy, and PowerSpectrum passes each windowed frame
 * through FFT. Nothing is kept between calls, and FFT alone changes its argument.
 */
#include "ProductTestEngines.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ProductTest
{
bool AllFinite(Stereo const& s)
{
    for (auto const& channel : s)
        for (float x : channel)
            if (!std::isfinite(x))
                return false;
    return true;
}

// The end is clamped to each channel's length, and an empty span gives 0. A NaN never wins the
// std::max here, so AllFinite has to check for those.
float Peak(Stereo const& s, std::size_t from, std::size_t to)
{
    float peak = 0.0f;
    for (auto const& channel : s)
        for (std::size_t i = from; i < std::min(to, channel.size()); ++i)
            peak = std::max(peak, std::fabs(channel[i]));
    return peak;
}

double SumOfSquares(Stereo const& s, std::size_t from, std::size_t to, std::size_t& count)
{
    double sum = 0.0;
    // Both channels count: a span of 100 samples gives 200, so sum / count is the mean square.
    count = 0;
    for (auto const& channel : s)
        for (std::size_t i = from; i < std::min(to, channel.size()); ++i, ++count)
            sum += static_cast<double>(channel[i]) * channel[i];
    return sum;
}

long FirstDifference(Stereo const& a, Stereo const& b, std::size_t from)
{
    // Time is the outer loop, so the earliest difference in either channel wins. Channel 0's
    // length bounds both, and samples beyond the shorter render are not compared.
    for (std::size_t i = from; i < a[0].size() && i < b[0].size(); ++i)
        for (std::size_t c = 0; c < 2; ++c)
            if (a[c][i] != b[c][i])
                return static_cast<long>(i - from);
    return -1;
}

namespace
{
std::vector<double> DecayEnergy(Stereo const& s, std::size_t start)
{
    std::size_t const n = s[0].size() > start ? s[0].size() - start : 0;
    std::vector<double> energy(n);
    double sum = 0.0;
    // Summing from the end makes each entry the energy still to come: sample energies 4, 1, 1
    // become 6, 2, 1.
    for (std::size_t k = n; k-- > 0;)
    {
        double const l = s[0][start + k];
        double const r = s[1][start + k];
        sum += l * l + r * r;
        energy[k] = sum;
    }
    return energy;
}
} // namespace

double DecayDistance(Stereo const& a, Stereo const& b, std::size_t from, double floorDb)
{
    std::vector<double> const x = DecayEnergy(a, from);
    std::vector<double> const y = DecayEnergy(b, from);
    if (x.empty() || y.empty() || x[0] <= 0.0)
        return 300.0;
    double distance = 0.0;
    for (std::size_t k = 0; k < x.size() && k < y.size(); ++k)
    {
        double const level = 10.0 * std::log10(x[k] / x[0]);
        // The curve never rises with k, so every later point would lie below the floor too.
        if (level < floorDb)
            break;
        // Dividing by x[0] here as well lets a plain loudness difference count: with x[0] = 100,
        // x[k] = 1 and y[k] = 10 the levels are -20 and -10 dB, 10 apart.
        double const other = y[k] > 0.0 ? 10.0 * std::log10(y[k] / x[0]) : -300.0;
        distance = std::max(distance, std::fabs(level - other));
    }
    return distance;
}

void FFT(std::vector<std::complex<double>>& a)
{
    std::size_t const n = a.size();
    // Here j counts in bit-reversed order, the carry running down from the top bit: for n = 8, i =
    // 1 pairs with 4 and 3 with 6. The i < j test swaps each pair once.
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1)
    {
        std::complex<double> const w = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len)
        {
            std::complex<double> u = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k)
            {
                std::complex<double> const t = a[i + k + len / 2] * u;
                // The upper half is written first, while a[i + k] still holds its old value.
                a[i + k + len / 2] = a[i + k] - t;
                a[i + k] += t;
                u *= w;
            }
        }
    }
}

std::vector<double> PowerSpectrum(Stereo const& x, std::size_t from, std::size_t to, std::size_t frame)
{
    // The frame must be a power of two, at least 2, for FFT and the half-frame hop. Only whole
    // frames count: 1024 over [0, 2560) starts at 0, 512, 1024 and 1536. Powers are summed, not
    // averaged, so they grow with the span.
    std::vector<double> power(frame / 2, 0.0);
    for (auto const& channel : x)
        for (std::size_t at = from; at + frame <= to && at + frame <= channel.size(); at += frame / 2)
        {
            std::vector<std::complex<double>> a(frame);
            for (std::size_t i = 0; i < frame; ++i)
                a[i] = channel[at + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / frame));
            FFT(a);
            for (std::size_t k = 1; k < frame / 2; ++k)
                power[k] += std::norm(a[k]);
        }
    return power;
}
} // namespace ProductTest
