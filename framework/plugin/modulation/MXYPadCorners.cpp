/*
 * Turns a point on the pad into one weight per corner, and can hand back the corner positions it
 * used. GetCornerWeights calls GetCornerPositions, then weighs by inverse powers of distance, or
 * bilinearly for four corners. Nothing is kept between calls.
 */
#include "modulation/MXYPadCorners.h"

#include <cmath>
#include <numbers>

void MXYPadCorners::GetCornerPositions(int n, MVector2DT<double>* positions)
{
    if (n < 1 || n > MaxCorners)
        return;
    if (n == 4)
    {
        positions[0] = {0.0, 0.0};
        positions[1] = {1.0, 0.0};
        positions[2] = {0.0, 1.0};
        positions[3] = {1.0, 1.0};
        return;
    }
    double step = 2.0 * std::numbers::pi / n;
    if (std::fabs(step) < 1e-10)
        step = 0.0;
    for (int i = 0; i < n; ++i)
    {
        double const t = i * step;
        positions[i] = {(std::cos(t) + 1.0) / 2.0, (std::sin(t) + 1.0) / 2.0};
    }
}

void MXYPadCorners::GetCornerWeights(int n, MVector2DT<double> point, double* weights, MVector2DT<double>* positions)
{
    if (n < 1 || n > MaxCorners)
        return;
    double const x = point.x;
    double const y = point.y;
    MVector2DT<double> own[MaxCorners];
    MVector2DT<double>* const corners = positions != nullptr ? positions : own;
    // This comes before the four-corner branch so that a caller's positions are filled in there
    // too, although the bilinear products don't read them.
    GetCornerPositions(n, corners);
    if (n == 4)
    {
        weights[0] = (1.0 - x) * (1.0 - y);
        weights[1] = x * (1.0 - y);
        weights[2] = (1.0 - x) * y;
        weights[3] = x * y;
        return;
    }
    // A higher power favours the nearest corner more. With two corners at distances 0.25 and 0.75,
    // the fourth powers differ 81 times, giving weights of about 0.988 and 0.012.
    bool const fourth = n < 5;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        double const dx = corners[i].x - x;
        double const dy = corners[i].y - y;
        double const squared = dx * dx + dy * dy;
        // d^4 = (d^2)^2 and d^3 = d^2 * d, without a general power.
        double v = fourth ? squared * squared : squared * std::sqrt(squared);
        if (v < PowerFloor)
            v = PowerFloor;
        weights[i] = 1.0 / v;
        sum += weights[i];
    }
    if (sum < PowerFloor)
        sum = PowerFloor;
    for (int i = 0; i < n; ++i)
        weights[i] /= sum;
}
