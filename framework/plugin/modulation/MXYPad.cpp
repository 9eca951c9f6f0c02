/*
 * Places up to 128 corners on the unit square and shares a position's weight among them.
 * GetCornerWeights clamps the position, takes its corners from the caller or from
 * GetCornerPositions, and scales the inverse distances by their sum. With four corners it returns
 * the bilinear products directly and ignores any corners passed in.
 */
#include "modulation/MXYPad.h"

#include <cmath>
#include <numbers>

namespace
{
double Unit(double v)
{
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}
} // namespace

void MXYPad::GetCornerPositions(int n, MVector2DT<double>* out)
{
    if (n < 1)
        n = 1;
    if (n > MaxCorners)
        n = MaxCorners;
    if (n == 4)
    {
        out[0] = {0.0, 0.0};
        out[1] = {1.0, 0.0};
        out[2] = {0.0, 1.0};
        out[3] = {1.0, 1.0};
        return;
    }
    for (int k = 0; k < n; ++k)
    {
        // The minus on the cosine puts corner 0 at y = 0. For n = 3, corner 1 has an angle of 120
        // degrees and lands at (0.933, 0.75).
        double const angle = 2.0 * std::numbers::pi * k / n;
        out[k] = {0.5 + 0.5 * std::sin(angle), 0.5 - 0.5 * std::cos(angle)};
    }
}

void MXYPad::GetCornerWeights(int n, MVector2DT<double> position, double* weights, MVector2DT<double> const* corners)
{
    if (n < 1 || n > MaxCorners)
        return;
    double const x = Unit(position.x);
    double const y = Unit(position.y);
    if (n == 4)
    {
        weights[0] = (1.0 - x) * (1.0 - y);
        weights[1] = x * (1.0 - y);
        weights[2] = (1.0 - x) * y;
        weights[3] = x * y;
        return;
    }
    MVector2DT<double> own[MaxCorners];
    if (corners == nullptr)
    {
        GetCornerPositions(n, own);
        corners = own;
    }
    double sum = 0.0;
    for (int k = 0; k < n; ++k)
    {
        double d = std::hypot(corners[k].x - x, corners[k].y - y);
        if (d < DistanceFloor)
            d = DistanceFloor;
        weights[k] = 1.0 / d;
        sum += weights[k];
    }
    for (int k = 0; k < n; ++k)
        weights[k] /= sum;
}
