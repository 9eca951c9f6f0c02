#pragma once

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
};
