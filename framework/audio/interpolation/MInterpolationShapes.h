#pragma once

// The further curve shapes of MInterpolation that the interpolation kernels
// evaluate and the envelope computer fills: plain values of doubles, copied
// freely and read on any thread.

#include "interpolation/MInterpolation.h"

namespace MInterpolation
{
// y = c2 x^2 + c1 x + c0.
struct Quadratic
{
    double c2 = 0.0;
    double c1 = 0.0;
    double c0 = 0.0;
};

// y = base + delta (1 - max(1 - t^p, 0)^q) with t = (x + offset) scale: over
// a segment from (x0, y0) to (x1, y1) the envelope computer sets offset -x0,
// scale 1 / (x1 - x0), base y0, delta y1 - y0 and q = 1 / p.
struct Exponential
{
    double offset = 0.0;
    double scale = 0.0;
    double base = 0.0;
    double delta = 0.0;
    double p = 0.0;
    double q = 0.0;
};

// Two pieces and the split position: positions below the split use the
// first piece, all others the second.
struct DoubleFourthOrder
{
    FourthOrder first;
    FourthOrder second;
    double split = 0.0;
};

struct DoubleExponential
{
    Exponential first;
    Exponential second;
    double split = 0.0;
};
} // namespace MInterpolation
