#pragma once

// The definitions of the rounded-rectangle families of MBitmap:
// RoundRectangle and FillRoundRectangle (declared in bitmap/MBitmap.h).
// Included by MBitmapRoundRects.cpp and MBitmapRoundRectFills.cpp, which
// instantiate them for the 26 operations, and by tests that run them with
// operand types of their own.

#include "raster/MBitmapRectangles.h"
#include "raster/MRasterArcs.h"

#include <algorithm>

namespace MBitmapRoundRectsDetail
{
// The rectangle's corners in order, in 64 bits.
struct Corners
{
    long long left, top, right, bottom;
    explicit Corners(MRectT<int> const& r)
        : left(std::min(r.x1, r.x2)), top(std::min(r.y1, r.y2)), right(std::max(r.x1, r.x2)),
          bottom(std::max(r.y1, r.y2))
    {
    }
    // The radius limited to half the width and half the height (the halves
    // truncated), and 0 for a negative one when nonNegative is set.
    long long Radius(int radius, bool nonNegative) const
    {
        long long const r = std::min<long long>(radius, std::min((right - left) / 2, (bottom - top) / 2));
        return nonNegative && r < 0 ? 0 : r;
    }
};
} // namespace MBitmapRoundRectsDetail

template <class Op>
void MBitmap::RoundRectangle(MRectT<int> const& rect, int radius, Op op)
{
    if (!MRasterPixel::Drawable(*this))
        return;
    MBitmapRoundRectsDetail::Corners const c(rect);
    long long const t = c.Radius(radius, true);
    long long const xL = c.left + t, xR = c.right - t, yT = c.top + t, yB = c.bottom - t;
    MRasterArcs::Clip const clip(ClipRect);
    MColor const color = op.Color;
    auto const plot = [&](long long x, long long y, int coverage)
    {
        if (clip.Has(x, y))
            MRasterPixel::Shape(op, color, *this, PixelAt(int(x), int(y)), int(x), int(y), coverage);
    };
    // The sides: the rows from xL to xR - 1 and the columns from yT to
    // yB - 1 as clipped runs (an empty range, as for a rectangle one pixel
    // wide, draws nothing), then the four end pixels one by one.
    if (xL <= xR - 1)
    {
        HLine(int(xL), int(c.top), int(xR - 1), op);
        HLine(int(xL), int(c.bottom), int(xR - 1), op);
    }
    if (yT <= yB - 1)
    {
        VLine(int(c.left), int(yT), int(yB - 1), op);
        VLine(int(c.right), int(yT), int(yB - 1), op);
    }
    plot(xR, c.bottom, 255);
    plot(xR, c.top, 255);
    plot(c.right, yB, 255);
    plot(c.left, yB, 255);
    // The corners: the arc walk of radius t about the four corner centres.
    MRasterArcs::Walk(t, MRasterArcs::Window(clip, xL, xR, yT, yB),
                      [&](long long dx, long long dy, int coverage)
                      { plot((dx > 0 ? xR : xL) + dx, (dy > 0 ? yB : yT) + dy, coverage); });
}

template <class Op>
void MBitmap::FillRoundRectangle(MRectT<int> rect, int radius, Op op)
{
    if (!MRasterPixel::Drawable(*this))
        return;
    MBitmapRoundRectsDetail::Corners const c(rect);
    long long const r = c.Radius(radius, false);
    // Without corners: the rectangle, row by row.
    if (r <= 0)
    {
        FillRectangle(MRectT<int>(int(c.left), int(c.top), int(c.right), int(c.bottom)), op);
        return;
    }
    long long const cL = c.left + r, cR = c.right - r, cT = c.top + r, cB = c.bottom - r;
    // The three bands at full coverage (each within the rectangle, so its
    // corners are ints; an empty band draws nothing).
    FillRectangle(MRectT<int>(int(cL), int(c.top), int(cR - 1), int(cT - 1)), op);
    FillRectangle(MRectT<int>(int(cL), int(cB), int(cR - 1), int(c.bottom)), op);
    FillRectangle(MRectT<int>(int(c.left), int(cT), int(c.right), int(cB - 1)), op);

    MRasterArcs::Clip const clip(ClipRect);
    MColor const color = op.Color;
    long long const r2 = r * r;
    auto const pixel = [&](long long x, long long y, int coverage)
    {
        MRasterPixel::Shape(op, color, *this, PixelAt(int(x), int(y)), int(x), int(y), coverage);
    };
    // Pixels from..to of row y (inside the clip's rows) at coverage 255,
    // cut to the clip's columns.
    auto const run = [&](long long y, long long from, long long to)
    {
        from = std::max(from, clip.x1);
        to = std::min(to, clip.x2);
        if (from <= to)
            MRasterArcs::FullRun(*this, op, y, from, to);
    };
    // The half-span of the corner row at l rows from its corner centres:
    // sqrt(r * r - (|l| - 0.5)^2) + 0.99 truncated, in single precision.
    // It lies in 1..r; held there so that a radius too large for single
    // precision still keeps to the rectangle and visits each pixel once.
    auto const halfSpan = [&](long long l)
    {
        float const a = float(l < 0 ? -l : l) - 0.5f;
        long long const w = static_cast<long long>(MGeometry2D::Sqrt(float(r2) - a * a) + 0.99f);
        return std::clamp<long long>(w, 1, r);
    };
    // The top (l = -r) and the bottom row (l = r): every pixel of the two
    // corner parts with its own coverage, w left of cL and w + 1 from cR on.
    auto const outerRow = [&](long long y)
    {
        if (!clip.HasRow(y))
            return;
        long long const w = halfSpan(r);
        for (long long x = std::max(cL - w, clip.x1); x <= std::min(cL - 1, clip.x2); ++x)
            pixel(x, y, MRasterArcs::Coverage(r, (x - cL) * (x - cL) + r2));
        for (long long x = std::max(cR, clip.x1); x <= std::min(cR + w, clip.x2); ++x)
            pixel(x, y, MRasterArcs::Coverage(r, (x - cR) * (x - cR) + r2));
    };
    // Any other corner row: its two edge pixels share one coverage; the
    // pixels between them and the bands are full.
    auto const cornerRow = [&](long long y, long long l)
    {
        long long const w = halfSpan(l);
        int const edge = MRasterArcs::Coverage(r, w * w + l * l);
        if (clip.HasColumn(cL - w))
            pixel(cL - w, y, edge);
        run(y, cL - w + 1, cL - 1);
        run(y, cR, cR + w - 1);
        if (clip.HasColumn(cR + w))
            pixel(cR + w, y, edge);
    };
    outerRow(c.top);
    for (long long y = std::max(c.top + 1, clip.y1); y <= std::min(cT - 1, clip.y2); ++y)
        cornerRow(y, y - cT);
    for (long long y = std::max(cB, clip.y1); y <= std::min(c.bottom - 1, clip.y2); ++y)
        cornerRow(y, y - cB);
    outerRow(c.bottom);
}
