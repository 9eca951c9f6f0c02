#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <vector>

// The analyses of the product's renders that take the most of their tests'
// own time (energies, decay curves, spectra over seconds of stereo audio),
// in a source of their own (ProductTestEngines.cpp), which the sanitizer
// trees compile optimised as the code under test (see drift_test_engines).
// Spans are in samples.
namespace ProductTest
{
using Stereo = std::array<std::vector<float>, 2>;

// Whether every sample of both channels is finite.
bool AllFinite(Stereo const& s);

// The largest magnitude of both channels in [from, to).
float Peak(Stereo const& s, std::size_t from, std::size_t to);

// The sum of squares of both channels in [from, to), and how many samples
// it took.
double SumOfSquares(Stereo const& s, std::size_t from, std::size_t to, std::size_t& count);

// The first sample, counted from `from`, at which the two renders differ;
// -1 when none does.
long FirstDifference(Stereo const& a, Stereo const& b, std::size_t from);

// The largest level distance, in dB, of two renders' backward-integrated
// energy curves (Schroeder's, both channels) from `from`, both measured
// against the first's energy there, down to `floorDb` of it; 300 when the
// first has no energy there.
double DecayDistance(Stereo const& a, Stereo const& b, std::size_t from, double floorDb);

// In place, the discrete Fourier transform of a power-of-two length
// (radix 2, decimation in time).
void FFT(std::vector<std::complex<double>>& a);

// The power per frequency bin of [from, to) of a signal: Hann frames of
// `frame` samples, half overlapping, summed over both channels; bin 0 is
// left at 0.
std::vector<double> PowerSpectrum(Stereo const& x, std::size_t from, std::size_t to, std::size_t frame);
} // namespace ProductTest
