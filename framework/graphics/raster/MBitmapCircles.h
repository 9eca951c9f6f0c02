#pragma once

// The definitions of the circle families of MBitmap: Circle and FillCircle
// (declared in bitmap/MBitmap.h). Included by MBitmapCircles.cpp and
// MBitmapCircleFills.cpp, which instantiate them for the 26 operations, and
// by tests that run them with operand types of their own.

#include "raster/MRasterArcs.h"
#include "raster/MRasterPixel.h"

#include <algorithm>

template <class Op>
void MBitmap::Circle(MVector2DT<int> const& centre, int radius, Op op)
{
    if (!MRasterPixel::Drawable(*this))
        return;
    MRasterArcs::Clip const clip(ClipRect);
    long long const cx = centre.x, cy = centre.y, r = radius, m = r < 0 ? -r : r;
    // The bounding square of the circle, which a negative radius spans as
    // its magnitude does.
    if (cx - m > clip.x2 || cx + m < clip.x1 || cy - m > clip.y2 || cy + m < clip.y1)
        return;
    MColor const color = op.Color;
    auto const plot = [&](long long x, long long y, int coverage)
    {
        if (clip.Has(x, y))
            MRasterPixel::Shape(op, color, *this, PixelAt(int(x), int(y)), int(x), int(y), coverage);
    };
    plot(cx, cy + r, 255);
    plot(cx, cy - r, 255);
    plot(cx + r, cy, 255);
    plot(cx - r, cy, 255);
    MRasterArcs::Walk(m, MRasterArcs::Window(clip, cx, cx, cy, cy),
                      [&](long long dx, long long dy, int coverage) { plot(cx + dx, cy + dy, coverage); });
}

template <class Op>
void MBitmap::FillCircle(MVector2DT<int> const& centre, int radius, Op op)
{
    if (!MRasterPixel::Drawable(*this))
        return;
    MRasterArcs::Clip const clip(ClipRect);
    long long const cx = centre.x, cy = centre.y, r = radius;
    if (cx - r > clip.x2 || cx + r < clip.x1 || cy - r > clip.y2 || cy + r < clip.y1)
        return;
    MColor const color = op.Color;
    double const q = double(r * r);
    // The rows of the disc inside the clip (none for a negative radius).
    long long const first = std::max(clip.y1 - cy, -r), last = std::min(clip.y2 - cy, r);
    for (long long i = first; i <= last; ++i)
    {
        // The half-width at the row's edge nearer the centre, rounded: in
        // double, then its square root in single precision; none where the
        // argument is negative (radius 0).
        double const t = double(i < 0 ? -i : i) - 0.5;
        float const a = float(q - t * t);
        if (a < 0.0f)
            continue;
        long long const w = std::min(static_cast<long long>(MGeometry2D::Sqrt(a) + 0.5f), r);
        long long const jl = std::max(-w, clip.x1 - cx), jr = std::min(w, clip.x2 - cx);
        if (jl > jr)
            continue;
        long long const y = cy + i;
        MColor* const row = &PixelAt(0, int(y));
        // Pixel j with the coverage of its distance from the centre.
        auto const own = [&](long long j)
        {
            MRasterPixel::Shape(op, color, *this, row[cx + j], int(cx + j), int(y),
                                MRasterArcs::Coverage(r, j * j + i * i));
        };
        // The top and the bottom row take each pixel's own coverage; the
        // others their two ends and 255 between. Both follow the disc's own
        // rows and spans, never the clip, so that a part of the disc
        // repainted under a clip comes out as the whole disc has it.
        if (i == -r || i == r)
        {
            for (long long j = jl; j <= jr; ++j)
                own(j);
            continue;
        }
        long long j = jl;
        if (j == -w)
            own(j++);
        long long const end = std::min(jr, w - 1);
        if (j <= end)
            MRasterArcs::FullRun(*this, op, y, cx + j, cx + end);
        if (w >= j && w <= jr)
            own(w);
    }
}
