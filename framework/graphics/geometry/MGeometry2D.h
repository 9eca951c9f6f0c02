#pragma once

#include "containers/MVector2D.h"
#include "geometry/MRect.h"

#include <cmath>

// Static helpers of plane geometry shared by the rasteriser's shapes.
struct MGeometry2D
{
    // The single-precision square root of every anti-aliased shape (the
    // circle and rounded-rectangle fills of masks and bitmaps), so that all
    // of them give the same edge values: the IEEE square root, and 0 for an
    // argument below the smallest normal float, 1.1754944e-38 (zero,
    // denormals, negatives and NaN alike).
    static float Sqrt(float u) { return u >= 1.17549435e-38f ? std::sqrt(u) : 0.0f; }

    // Cuts the segment a-b in place to the part inside rect (inclusive
    // edges) and returns true; false when no part of it is inside, a and b
    // then possibly already exchanged or moved. a and b are exchanged
    // first when a.x > b.x, visibly to the caller, so that a line is always
    // traced from its end with the smaller x. One pass: the x edges first,
    // then the top and the bottom edge, each moving the point outside it
    // along the segment (Cohen-Sutherland region codes). Any thread.
    //
    // The integer form truncates each quotient toward zero after its
    // product; the products are exact whatever the points (they are formed
    // in 128 bits, where 32 bits overflow for far-off points), and every
    // moved coordinate lies between the two ends, so it fits an int. An
    // inverted rect gives false.
    static bool ClipLine(MRectT<int> const& rect, MVector2DT<int>& a, MVector2DT<int>& b);
    // The real form in double precision: a rect narrower or lower than
    // 1e-10 (one whose left equals its right, say) gives false. A NaN
    // coordinate gives false, and coordinates beyond +-FarCoordinate
    // (infinities included) count as that bound, so that the arithmetic
    // stays finite: a graph's point at -inf dB draws its segment as one
    // running to the bound, straight down.
    static bool ClipLine(MRectT<double> const& rect, MVector2DT<double>& a, MVector2DT<double>& b);
    static constexpr double FarCoordinate = 1e150;
};
