#pragma once

// Independent views of a designed section for the tests: its transfer
// function evaluated on the unit circle, a stability check and a plain
// direct-form run of the recursion, none of which uses the audio library's
// own processing.

#include "filters/MFilter.h"

#include <cmath>
#include <complex>
#include <vector>

namespace FilterTest
{
// H(z) = (b0 + b1/z + b2/z^2) / (1 - f1/z - f2/z^2) at z = exp(i w).
inline std::complex<double> Response(const MFilter& f, double w)
{
    const std::complex<double> zi = std::polar(1.0, -w);
    const std::complex<double> num = f.b0 + zi * (f.b1 + zi * f.b2);
    const std::complex<double> den = 1.0 - zi * (f.f1 + zi * f.f2);
    return num / den;
}

// Both poles strictly inside the unit circle (the stability triangle of
// 1 - f1/z - f2/z^2), and every coefficient finite.
inline bool IsStableAndFinite(const MFilter& f)
{
    for (double c : {f.b0, f.b1, f.b2, f.f1, f.f2})
        if (!std::isfinite(c))
            return false;
    return std::fabs(f.f2) < 1.0 && std::fabs(f.f1) < 1.0 - f.f2;
}

// Runs the section's recursion over x in double precision from silence.
inline std::vector<double> Run(const MFilter& f, const std::vector<double>& x)
{
    std::vector<double> y(x.size());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t n = 0; n < x.size(); ++n)
    {
        const double v = f.b0 * x[n] + f.b1 * x1 + f.b2 * x2 + f.f1 * y1 + f.f2 * y2;
        x2 = x1;
        x1 = x[n];
        y2 = y1;
        y1 = v;
        y[n] = v;
    }
    return y;
}

inline std::vector<double> Noise(int n, unsigned seed)
{
    std::vector<double> x(static_cast<size_t>(n));
    unsigned s = seed;
    for (double& v : x)
    {
        s = s * 1664525u + 1013904223u;
        v = static_cast<double>(s >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    }
    return x;
}
} // namespace FilterTest
