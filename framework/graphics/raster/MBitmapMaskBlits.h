#pragma once

// The definition of the alpha-mask family of MBitmap (declared in
// bitmap/MBitmap.h). Included by MBitmapMaskBlits.cpp, which instantiates
// it for the operations, and by tests that run it with operand types of
// their own.

#include "mask/MAlphaMask.h"
#include "raster/MRasterPixel.h"

template <class Op>
void MBitmap::AlphaMask(MRectT<int> dest, MAlphaMask const& mask, MVector2DT<int> maskPoint, Op op, int)
{
    if (!MRasterPixel::Drawable(*this) || mask.Coverage == nullptr || ClipBlockTransfer(dest, mask, maskPoint))
        return;
    MColor const color = op.Color;
    int const columns = dest.x2 - dest.x1 + 1;
    for (int y = dest.y1; y <= dest.y2; ++y)
    {
        MColor* const to = &PixelAt(dest.x1, y);
        unsigned char const* const from = mask.Coverage +
                                          std::size_t(maskPoint.y + (y - dest.y1)) * std::size_t(mask.Width) +
                                          std::size_t(maskPoint.x);
        for (int j = 0; j < columns; ++j)
            MRasterPixel::Shape(op, color, *this, to[j], dest.x1 + j, y, from[j]);
    }
}
