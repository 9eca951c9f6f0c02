#pragma once

// The definitions of the rectangle families of MBitmap: HLine, VLine, the
// outline Rectangle and FillRectangle (declared in bitmap/MBitmap.h).
// Included by MBitmapRectangles.cpp and MBitmapFills.cpp, which instantiate
// them for the operations, and by tests that run them with operand types of
// their own.

#include "raster/MRasterPixel.h"

#include <algorithm>

template <class Op>
void MBitmap::HLine(int x1, int y, int x2, Op op)
{
    if (!MRasterPixel::Drawable(*this) || y < ClipRect.y1 || y > ClipRect.y2)
        return;
    int const from = std::max(std::min(x1, x2), ClipRect.x1);
    int const to = std::min(std::max(x1, x2), ClipRect.x2);
    if (to < from)
        return;
    MColor const color = op.Color;
    MColor* const row = &PixelAt(0, y);
    for (int x = from; x <= to; ++x)
        MRasterPixel::Shape(op, color, *this, row[x], x, y, 255);
}

template <class Op>
void MBitmap::VLine(int x, int y1, int y2, Op op)
{
    if (!MRasterPixel::Drawable(*this) || x < ClipRect.x1 || x > ClipRect.x2)
        return;
    int const from = std::max(std::min(y1, y2), ClipRect.y1);
    int const to = std::min(std::max(y1, y2), ClipRect.y2);
    if (to < from)
        return;
    MColor const color = op.Color;
    std::size_t const stride = std::size_t(Width);
    MColor* pixel = &PixelAt(x, from);
    for (int y = from; y <= to; ++y, pixel += stride)
        MRasterPixel::Shape(op, color, *this, *pixel, x, y, 255);
}

template <class Op>
void MBitmap::Rectangle(MRectT<int> const& rect, Op op)
{
    int const x1 = std::min(rect.x1, rect.x2), x2 = std::max(rect.x1, rect.x2);
    int const y1 = std::min(rect.y1, rect.y2), y2 = std::max(rect.y1, rect.y2);
    HLine(x1, y1, x2, op);
    HLine(x1, y2, x2, op);
    // The sides hold the rows strictly between the edges; a rectangle one
    // or two rows high has none (and VLine would turn the empty range
    // round). In 64 bits: the corners may lie far apart.
    if (static_cast<long long>(y2) - y1 >= 2)
    {
        VLine(x1, y1 + 1, y2 - 1, op);
        VLine(x2, y1 + 1, y2 - 1, op);
    }
}

template <class Op>
void MBitmap::FillRectangle(MRectT<int> rect, Op op)
{
    if (!MRasterPixel::Drawable(*this) || ClipRectangle(rect))
        return;
    MColor const color = op.Color;
    // The bounds in locals: the clip took the rectangle's address, so the
    // pixel stores would otherwise reload them at every pixel.
    int const x1 = rect.x1, x2 = rect.x2, y1 = rect.y1, y2 = rect.y2;
    for (int y = y1; y <= y2; ++y)
    {
        MColor* const row = &PixelAt(0, y);
        for (int x = x1; x <= x2; ++x)
            MRasterPixel::Shape(op, color, *this, row[x], x, y, 255);
    }
}
