#pragma once

// The pieces that the anti-aliased round shapes of MBitmap share (the
// rounded rectangles of MBitmapRoundRects.h and the circles): the clip
// rectangle in 64 bits, the edge coverage of the filled shapes, and the arc
// walk of the outlines, written once so that a rounded rectangle's corners
// and a circle of the same radius step through the same pixels with the
// same coverages. Included by the shape headers of raster/ only.
//
// Every coordinate is formed in 64 bits: the shapes accept any int corners
// and radii, and their centres, offsets and squared distances leave the int
// range long before the clip rectangle (which lies inside the bitmap) is
// consulted.

#include "bitmap/MBitmapResampling.h"
#include "geometry/MGeometry2D.h"
#include "geometry/MRect.h"
#include "raster/MRasterPixel.h"

#include <cmath>
#include <limits>

namespace MRasterArcs
{
// The bitmap's clip rectangle, inclusive on all four sides.
struct Clip
{
    long long x1, y1, x2, y2;
    explicit Clip(MRectT<int> const& r) : x1(r.x1), y1(r.y1), x2(r.x2), y2(r.y2) {}
    bool HasRow(long long y) const { return y >= y1 && y <= y2; }
    bool HasColumn(long long x) const { return x >= x1 && x <= x2; }
    bool Has(long long x, long long y) const { return HasColumn(x) && HasRow(y); }
};

// The coverage of a filled round shape's pixel at the squared distance d2
// from the centre of its arc of radius r: v = (r - sqrt(d2)) + 1 in single
// precision, limited to at most 1 and then to at least 0, times 255,
// rounded to nearest with halves to even. 255 within the radius, 0 from
// r + 1 on.
inline int Coverage(long long r, long long d2)
{
    float v = (float(r) - MGeometry2D::Sqrt(float(d2))) + 1.0f;
    v = v > 1.0f ? 1.0f : v;
    v = v < 0.0f ? 0.0f : v;
    return MBitmapSampling::RoundToInt(v * 255.0f);
}

// Pixels from..to of row y at coverage 255, the inner runs of the filled
// shapes (the caller has clipped them). A plain loop in a function of its
// own, so that the operation's rule is inlined into it: inside the large
// shape members the compiler would call the rule once per pixel.
template <class Op>
[[gnu::noinline]] void FullRun(MBitmap& target, Op const& op, long long y, long long from, long long to)
{
    MColor const color = op.Color;
    MColor* const row = &target.PixelAt(0, int(y));
    for (long long x = from; x <= to; ++x)
        MRasterPixel::Shape(op, color, target, row[x], int(x), int(y), 255);
}

// The steps of an arc walk that can plot inside the clip rectangle. Step i
// plots only in the columns xR + i and xL - i and in the rows yB + i and
// yT - i (its flat pixels share their step's columns, its steep pixels its
// rows), so a step outside the four ranges of i that put one of them inside
// the clip plots nothing there and can be skipped: the walk then costs
// steps in proportion to the clip's size, not to the radius.
class Window
{
public:
    // For arcs centred at the columns xL (left half) and xR (right half)
    // and the rows yT (upper half) and yB (lower half).
    Window(Clip const& clip, long long xL, long long xR, long long yT, long long yB)
        : from{clip.x1 - xR, xL - clip.x2, clip.y1 - yB, yT - clip.y2}, to{clip.x2 - xR, xL - clip.x1, clip.y2 - yB,
                                                                           yT - clip.y1}
    {
    }

    // No step from here on plots inside the clip.
    static constexpr long long None = std::numeric_limits<long long>::max();

    // The first step at or after i that can plot inside the clip, or None.
    long long Next(long long i) const
    {
        long long next = None;
        for (int k = 0; k < 4; ++k)
        {
            if (from[k] > to[k] || to[k] < i)
                continue;
            if (from[k] <= i)
                return i;
            next = from[k] < next ? from[k] : next;
        }
        return next;
    }

private:
    long long from[4], to[4];
};

// One step of the walk at offset i along the axis: s = sqrt(f) for
// f = r * r - i * i (0 below the smallest normal float), the outer offset
// e = s + 1 truncated, the outer pixel's coverage 255 - |e - s| * 255
// truncated (low 8 bits), all in single precision in this order; the inner
// pixel at e - 1 takes the complement. The step is the last one when
// i + 1 >= e.
struct Step
{
    long long e;
    int coverage;
    bool last;

    Step(long long r2, long long i)
    {
        float const s = MGeometry2D::Sqrt(float(r2 - i * i));
        e = static_cast<long long>(s + 1.0f);
        coverage = int(255.0f - std::fabs(float(e) - s) * 255.0f) & 255;
        last = i + 1 >= e;
    }
};

// The anti-aliased arc of radius r (taken as |r|) in all four quadrants, in
// the order of the outlines: for i = 1, 2, ... each step plots the eight
// outer pixels (i, e), (i, -e), (-i, e), (-i, -e), (e, i), (e, -i), (-e, i),
// (-e, -i) at its coverage c and then the same eight with e - 1 for e at
// 255 - c, until the last step: with e = i + 1 its eight outer pixels at c
// and the four diagonal pixels (i, i), (i, -i), (-i, i), (-i, -i) at
// 255 - c; with e <= i only its first four outer pixels at c.
// plot(dx, dy, coverage) receives offsets from the centre of the arc's
// quadrant, which the signs tell (dx > 0 the right half, dy > 0 the lower
// half); neither is ever 0. Every plot is made, coverage 0 included, so a
// pixel the walk reaches twice is plotted twice.
//
// A radius of 0 walks nothing: its first argument, 0 - 1, is below 0, and
// the walk stops at a negative argument instead of taking its root. Steps
// that the window says plot nothing inside the clip are skipped; as e never
// grows while i does, whether the walk ended among them is known from the
// last of them alone.
template <class Plot>
void Walk(long long r, Window const& window, Plot&& plot)
{
    r = r < 0 ? -r : r;
    long long const r2 = r * r;
    for (long long i = 1;; ++i)
    {
        long long const next = window.Next(i);
        if (next != i)
        {
            // The walk has ended by step r (whose root is 0) at the latest.
            if (next == Window::None || next - 1 >= r || Step(r2, next - 1).last)
                return;
            i = next;
        }
        if (r2 - i * i < 0)
            return;
        Step const step(r2, i);
        long long const e = step.e;
        int const c = step.coverage;
        if (step.last && e != i + 1)
        {
            plot(i, e, c);
            plot(i, -e, c);
            plot(-i, e, c);
            plot(-i, -e, c);
            return;
        }
        plot(i, e, c);
        plot(i, -e, c);
        plot(-i, e, c);
        plot(-i, -e, c);
        plot(e, i, c);
        plot(e, -i, c);
        plot(-e, i, c);
        plot(-e, -i, c);
        if (step.last)
        {
            plot(i, i, 255 - c);
            plot(i, -i, 255 - c);
            plot(-i, i, 255 - c);
            plot(-i, -i, 255 - c);
            return;
        }
        long long const n = e - 1;
        plot(i, n, 255 - c);
        plot(i, -n, 255 - c);
        plot(-i, n, 255 - c);
        plot(-i, -n, 255 - c);
        plot(n, i, 255 - c);
        plot(n, -i, 255 - c);
        plot(-n, i, 255 - c);
        plot(-n, -i, 255 - c);
    }
}
} // namespace MRasterArcs
