#pragma once

#include "interpolation/MVector2D.h"

// The corner arithmetic of an XY pad: where n corners sit on the unit square
// and how much each contributes at a position. The audio path of a
// multiparameter pair weights its banks with it, so it lives beside the
// plug-in core; the pad control draws with the same numbers. Any thread; no
// allocation.
class MXYPad
{
public:
    // Most corners a pad has (one per bank).
    static constexpr int MaxCorners = 128;
    // Distances below this count as this, so a position on a corner gives
    // that corner nearly all the weight and nothing divides by zero.
    static constexpr double DistanceFloor = 1e-6;

    // Four corners are the square's: (0, 0), (1, 0), (0, 1), (1, 1). Any
    // other count sits evenly on the circle inscribed in the square, the
    // first at the top (0.5, 0), going clockwise. n is clamped to
    // 1..MaxCorners; out receives that many points.
    static void GetCornerPositions(int n, MVector2DT<double>* out);

    // n weights summing to 1 for the position (x, y), each clamped to 0..1.
    // Four corners: bilinear, (1 - x)(1 - y), x(1 - y), (1 - x)y, xy.
    // Otherwise each corner weighs by its inverse distance to the position.
    // corners may hold the positions already (GetCornerPositions), or be
    // null to have them computed on the stack. n outside 1..MaxCorners
    // writes nothing.
    static void GetCornerWeights(int n, MVector2DT<double> position, double* weights,
                                 MVector2DT<double> const* corners = nullptr);
};
