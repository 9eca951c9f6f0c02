#pragma once

// The pixel step shared by the drawing families' loops: one target pixel
// combined with a blit's source pixel or a shape's colour by the operand's
// rule. Included by the family headers of raster/ only.
//
// For the operand types of MColorOp the rule is inlined into the loop and
// applied to the pixel by reference, except for the eight operations whose
// two forms are out-of-line calls (MColorOp::Operand<>::OutOfLine), which
// get the target and the position. Any other operand type (a test's
// recording operand, say) is called through its ProcessPixel and
// ProcessShapePixel members, so it sees every visit in order.

#include "raster/MColorOpRules.h"

namespace MRasterPixel
{
template <class Op>
concept InlineRule = requires
{
    Op::OutOfLine;
}
&&!Op::OutOfLine;

// Source pixel s of source at (sx, sy) into pixel, which is (x, y) of
// target, at the blit weight of s's alpha and the opacity.
template <class Op>
inline void Blit(Op const& op, int opacity, MBitmap& target, MColor& pixel, int x, int y, MColor s,
                 MBitmap const& source, int sx, int sy)
{
    if constexpr (InlineRule<Op>)
        Op::Apply(pixel, s, MColorOp::BlitWeight(s.A, opacity));
    else
        op.ProcessPixel(target, x, y, s, source, float(sx), float(sy));
}

// The operand's colour into pixel, which is (x, y) of target, at the shape
// weight of the colour's alpha and the coverage.
template <class Op>
inline void Shape(Op const& op, MColor color, MBitmap& target, MColor& pixel, int x, int y, int coverage)
{
    if constexpr (InlineRule<Op>)
        Op::Apply(pixel, color, MColorOp::ShapeWeight(color.A, coverage));
    else
        op.ProcessShapePixel(target, x, y, static_cast<unsigned char>(coverage), 0);
}

// Whether the families draw on this bitmap at all: a 32-bit store.
inline bool Drawable(MBitmap const& bitmap)
{
    return bitmap.Pixels != nullptr && !bitmap.Palletized;
}
} // namespace MRasterPixel
