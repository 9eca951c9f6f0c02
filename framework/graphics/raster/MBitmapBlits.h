#pragma once

// The definitions of the block transfer families of MBitmap: BitBlt and
// PatBltFromRect (declared in bitmap/MBitmap.h). Included by
// MBitmapBlits.cpp, which instantiates them for the operations, and by
// tests that run them with operand types of their own.

#include "raster/MRasterPixel.h"

#include <algorithm>

template <class Op, class Source>
void MBitmap::BitBlt(MRectT<int> dest, Source const& source, MVector2DT<int> point, Op op)
{
    if (!MRasterPixel::Drawable(*this) || !MRasterPixel::Drawable(source) || ClipBlockTransfer(dest, source, point))
        return;
    int const opacity = op.Color.A;
    int const columns = dest.x2 - dest.x1 + 1, rows = dest.y2 - dest.y1 + 1;
    // Within one bitmap a block moved down is walked bottom row first, and
    // one moved right within the same rows right to left, so that no pixel
    // is read after it was written.
    bool const self = static_cast<void const*>(&source) == static_cast<void const*>(this);
    bool const bottomUp = self && point.y < dest.y1;
    bool const rightToLeft = self && point.y == dest.y1 && point.x < dest.x1;
    for (int i = 0; i < rows; ++i)
    {
        int const r = bottomUp ? rows - 1 - i : i;
        int const y = dest.y1 + r, sy = point.y + r;
        MColor* const to = &PixelAt(dest.x1, y);
        MColor const* const from = &source.PixelAt(point.x, sy);
        if (rightToLeft)
        {
            for (int j = columns - 1; j >= 0; --j)
                MRasterPixel::Blit(op, opacity, *this, to[j], dest.x1 + j, y, from[j], source, point.x + j, sy);
        }
        else
        {
            for (int j = 0; j < columns; ++j)
                MRasterPixel::Blit(op, opacity, *this, to[j], dest.x1 + j, y, from[j], source, point.x + j, sy);
        }
    }
}

template <class Op, class Source>
void MBitmap::PatBltFromRect(MRectT<int> dest, Source const& source, MRectT<int> sourceRect, Op op, int originX,
                             int originY)
{
    if (!MRasterPixel::Drawable(*this) || !MRasterPixel::Drawable(source))
        return;
    MRectT<int> const pattern(std::max(sourceRect.x1, 0), std::max(sourceRect.y1, 0),
                              std::min(sourceRect.x2, source.Width - 1), std::min(sourceRect.y2, source.Height - 1));
    if (pattern.IsEmpty() || ClipRectangle(dest))
        return;
    int const w = pattern.GetWidth(), h = pattern.GetHeight();
    // The phase of the clipped corner; in 64 bits and never negative, so
    // that any origin works.
    auto const phase = [](int at, int origin, int period)
    {
        long long const r = (static_cast<long long>(at) - origin) % period;
        return int(r < 0 ? r + period : r);
    };
    int const firstColumn = pattern.x1 + phase(dest.x1, originX, w);
    int sy = pattern.y1 + phase(dest.y1, originY, h);
    int const opacity = op.Color.A;
    for (int y = dest.y1; y <= dest.y2; ++y)
    {
        MColor* const to = &PixelAt(0, y);
        MColor const* const from = &source.PixelAt(0, sy);
        int sx = firstColumn;
        for (int x = dest.x1; x <= dest.x2; ++x)
        {
            MRasterPixel::Blit(op, opacity, *this, to[x], x, y, from[sx], source, sx, sy);
            if (++sx > pattern.x2)
                sx = pattern.x1;
        }
        if (++sy > pattern.y2)
            sy = pattern.y1;
    }
}
