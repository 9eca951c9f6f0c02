#pragma once

// The definitions of the line family of MBitmap: Line and LineF (declared
// in bitmap/MBitmap.h). Included by MBitmapLines.cpp, which instantiates
// them for the operations, and by tests that run them with operand types
// of their own.

#include "raster/MLineWalk.h"
#include "raster/MRasterPixel.h"

template <class Op>
void MBitmap::Line(MVector2DT<int> from, MVector2DT<int> to, Op op)
{
    if (!MRasterPixel::Drawable(*this))
        return;
    MColor const color = op.Color;
    MLineWalk::Integer(ClipRect, from, to,
                       [&](int x, int y, int coverage)
                       { MRasterPixel::Shape(op, color, *this, PixelAt(x, y), x, y, coverage); });
}

template <class Op>
void MBitmap::LineF(MVector2DT<double> from, MVector2DT<double> to, Op op)
{
    if (!MRasterPixel::Drawable(*this))
        return;
    MColor const color = op.Color;
    MLineWalk::Real(ClipRect, from, to,
                    [&](int x, int y, int coverage)
                    { MRasterPixel::Shape(op, color, *this, PixelAt(x, y), x, y, coverage); });
}
