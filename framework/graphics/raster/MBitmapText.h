#pragma once

// The definition of the text family of MBitmap: AlignedTextOut (declared
// in bitmap/MBitmap.h). Included by MBitmapText.cpp, which instantiates it
// for the operations, and by tests that run it with operand types of their
// own.

#include "fonts/MFont.h"
#include "raster/MBitmapMaskBlits.h"
#include "text/MRenderingDrawer.h"

#include <climits>
#include <type_traits>

namespace MBitmapTextDetail
{
// Calls glyph(dest, mask) for every glyph mask the walker yields for the
// text, dest its box (x, y, x + w - 1, y + h - 1).
template <class Glyph>
void EachGlyph(MRectT<int> rect, MStringT<60> const& text, MFont& font, MSet<char> flags, Glyph&& glyph)
{
    MRenderingStringSource source(text, &font);
    MRenderingDrawer walker(rect, source, flags);
    MRenderingNextParams item;
    while (walker.GetNext(item))
        if (item.Mask != nullptr)
        {
            // Positions at the ends of the int range keep their box inside
            // it; the clip cuts such a box away anyway.
            long long const right = static_cast<long long>(item.X) + item.Mask->Width - 1;
            long long const bottom = static_cast<long long>(item.Y) + item.Mask->Height - 1;
            if (right > INT_MAX || bottom > INT_MAX)
                continue;
            glyph(MRectT<int>(item.X, item.Y, int(right), int(bottom)), *item.Mask);
        }
}
} // namespace MBitmapTextDetail

template <class Op>
void MBitmap::AlignedTextOut(MRectT<int> rect, MStringT<60> const& text, MFont& font, MSet<char> flags, Op op)
{
    if (font.Processor == nullptr)
        return;
    if constexpr (std::is_same_v<Op, MColorOp::CopyOp>)
    {
        if (!MRasterPixel::Drawable(*this))
            return;
        // Copy replaces what it covers: first every glyph box becomes the
        // colour at alpha 0, then each glyph raises the alpha of its
        // pixels to its own weight, so every pixel ends with the weight of
        // the largest coverage over it, as one copy of the whole string's
        // coverage would leave it.
        MColor const color = op.Color;
        auto const each = [&](auto&& write)
        {
            MBitmapTextDetail::EachGlyph(rect, text, font, flags,
                                         [&](MRectT<int> dest, MAlphaMask const& mask)
                                         {
                                             MVector2DT<int> from(0, 0);
                                             if (ClipBlockTransfer(dest, mask, from))
                                                 return;
                                             for (int y = dest.y1; y <= dest.y2; ++y)
                                             {
                                                 unsigned char const* const m =
                                                     mask.Coverage +
                                                     std::size_t(from.y + (y - dest.y1)) * std::size_t(mask.Width) +
                                                     std::size_t(from.x);
                                                 for (int x = dest.x1; x <= dest.x2; ++x)
                                                     write(PixelAt(x, y), m[x - dest.x1]);
                                             }
                                         });
        };
        each([&](MColor& pixel, int) { pixel = MColor(color.R, color.G, color.B, 0); });
        each(
            [&](MColor& pixel, int coverage)
            {
                int const a = MColorOp::ShapeWeight(color.A, coverage);
                if (a > pixel.A)
                    pixel.A = static_cast<std::uint8_t>(a);
            });
    }
    else
    {
        MBitmapTextDetail::EachGlyph(rect, text, font, flags,
                                     [&](MRectT<int> dest, MAlphaMask const& mask)
                                     { AlphaMask(dest, mask, MVector2DT<int>(0, 0), op, 0); });
    }
}
