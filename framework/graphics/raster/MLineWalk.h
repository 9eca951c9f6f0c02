#pragma once

// The two walks of the one-pixel anti-aliased lines: which pixels a
// segment paints, with which coverage and in which order. The bitmap's
// Line and LineF members (MBitmapLines.h) run them with an operation's
// pixel step; a mask's line runs the real walk with its own alpha
// operation. Each walk clips the segment with MGeometry2D::ClipLine, then
// calls plot(x, y, coverage) for every pixel it paints that lies inside the
// clip rectangle (inclusive edges), in painting order; nothing else. No
// allocation, no state; any thread.

#include "geometry/MGeometry2D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace MLineWalk
{
namespace Detail
{
// The integer walk after clipping, in the integer type T: int while the
// coverage products fit 32 bits, long long for the widest clips.
template <class T, class Plot>
void IntegerSteps(MVector2DT<int> s, MVector2DT<int> e, Plot& plot)
{
    T const dx = T(e.x) - s.x, dy = T(e.y) - s.y;
    T const adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int const sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int x = s.x, y = s.y;
    if (adx > ady)
    {
        // w: the distance in 1/256 pixel from the pixel's centre to the
        // ideal line across the walk, positive toward sy; -128..127.
        T err = -adx;
        while (x != e.x)
        {
            int const w = int(((adx + err) * 256) / (2 * adx));
            plot(x, y, 255 - std::abs(w));
            if (w > 0)
                plot(x, y + sy, w);
            else if (w < 0)
                plot(x, y - sy, -w);
            err += 2 * ady;
            if (err >= 0)
            {
                y += sy;
                err -= 2 * adx;
            }
            x += sx;
        }
    }
    else if (ady > 0)
    {
        T err = -ady;
        while (y != e.y)
        {
            int const w = int(((ady + err) * 256) / (2 * ady));
            plot(x, y, 255 - std::abs(w));
            if (w > 0)
                plot(x + sx, y, w);
            else if (w < 0)
                plot(x - sx, y, -w);
            err += 2 * adx;
            if (err >= 0)
            {
                x += sx;
                err -= 2 * ady;
            }
            y += sy;
        }
    }
    plot(x, y, 255);
}

// plot limited to the pixels of clip, and for the real walk to weights
// above 0.
template <class Plot>
struct Clipped
{
    MRectT<int> clip;
    Plot& plot;
    void operator()(int x, int y, int coverage) const
    {
        if (coverage > 0 && x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2)
            plot(x, y, coverage);
    }
};
} // namespace Detail

// The integer line from s to e, traced from its end with the smaller x
// (the clipper orders them): at each step along the major axis (x when
// |dx| > |dy|, so 45 degrees is y-major) the main pixel gets 255 - |w| and
// its neighbour across the minor axis |w|, w being the ideal line's offset
// from the pixel's centre; the last pixel, and a line of zero length,
// 255. A neighbour outside clip is skipped while its main pixel is
// painted; every pixel at most once.
template <class Plot>
void Integer(MRectT<int> clip, MVector2DT<int> s, MVector2DT<int> e, Plot&& plot)
{
    if (!MGeometry2D::ClipLine(clip, s, e))
        return;
    Detail::Clipped<Plot> const clipped{clip, plot};
    // The clipped points lie inside clip, so the spans are clip's; 256
    // times the larger one must fit the type.
    long long const span =
        std::max(std::llabs(static_cast<long long>(e.x) - s.x), std::llabs(static_cast<long long>(e.y) - s.y));
    if (span < (1ll << 22))
        Detail::IntegerSteps<int>(s, e, clipped);
    else
        Detail::IntegerSteps<long long>(s, e, clipped);
}

// The real-valued line from s to e in double precision (whole numbers are
// pixel centres): clipped as reals to clip (so a clip one pixel wide or
// high draws nothing), then sampled at unit steps from the clipped start,
// along x from the end with the smaller x, or, within about 0.06 degrees
// of vertical (|direction x| < 0.001), along y from the end with the
// smaller y; a sample whose position passes the far end (by more than
// 1.2e-38) is not taken, so the far end is painted only when it lies a
// whole number of steps away. Each sample spreads over the 2 x 2 pixels
// from its truncated position with the integer weights of its truncated
// fractions fx and fy (0..254): (ix + 1, iy + 1) ((fx + 1) * fy) >> 8,
// (ix + 1, iy) ((fx + 1) * (255 - fy)) >> 8, (ix, iy + 1)
// ((256 - fx) * fy) >> 8, (ix, iy) ((256 - fx) * (255 - fy)) >> 8, painted
// in this order, a weight of 0 skipped. A pixel near the line is usually
// painted by two samples, one after the other.
template <class Plot>
void Real(MRectT<int> clip, MVector2DT<double> s, MVector2DT<double> e, Plot&& plot)
{
    if (!MGeometry2D::ClipLine(MRectT<double>(clip.x1, clip.y1, clip.x2, clip.y2), s, e))
        return;
    Detail::Clipped<Plot> const clipped{clip, plot};
    // The clipped points lie inside clip (to a rounding error), so the
    // truncations below stay inside the int range.
    auto const sample = [&](double x, double y)
    {
        int const ix = int(x), iy = int(y);
        int const fx = int((x - ix) * 255), fy = int((y - iy) * 255);
        clipped(ix + 1, iy + 1, ((fx + 1) * fy) >> 8);
        clipped(ix + 1, iy, ((fx + 1) * (255 - fy)) >> 8);
        clipped(ix, iy + 1, ((256 - fx) * fy) >> 8);
        clipped(ix, iy, ((256 - fx) * (255 - fy)) >> 8);
    };
    // Only the end tests take this margin: the single-precision 1.2e-38.
    double const margin = double(1.2e-38f);
    double const dx = e.x - s.x, dy = e.y - s.y;
    double const length = std::sqrt(dx * dx + dy * dy);
    double gx = 1.0, gy = 0.0;
    if (length != 0.0)
    {
        double const inverse = 1.0 / length;
        gx = dx * inverse;
        gy = dy * inverse;
    }
    if (std::fabs(gx) >= 0.001)
    {
        if (s.x > e.x + margin)
            return;
        double x = s.x, y = s.y;
        for (; x <= e.x + margin; x += gx, y += gy)
            sample(x, y);
        return;
    }
    bool const down = s.y <= e.y;
    MVector2DT<double> const from = down ? s : e, to = down ? e : s;
    double const stepY = std::fabs(gy), stepX = to.x >= from.x ? std::fabs(gx) : -std::fabs(gx);
    double x = from.x, y = from.y;
    for (; y <= to.y + margin; y += stepY, x += stepX)
        sample(x, y);
}
} // namespace MLineWalk
