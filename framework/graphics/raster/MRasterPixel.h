#pragma once

// The pixel step shared by the drawing families' loops: one target pixel
// combined with a blit's source pixel or a shape's colour by the operand's
// rule. Included by the family headers of raster/ only.
//
// For the operand types of MColorOp the rule is inlined into the loop and
// applied to the pixel by reference (AlphaBlend on the whole word), except
// for the eight operations whose two forms are out-of-line calls
// (MColorOp::Operand<>::OutOfLine), which get the target and the position.
// Any other operand type (a test's recording operand, say) is called
// through its ProcessPixel and ProcessShapePixel members, so it sees every
// visit in order.

#include "raster/MColorOpRules.h"

#include <cstring>
#include <type_traits>

namespace MRasterPixel
{
// True for the operand types whose rule the loops inline.
template <class Op, class = void>
struct InlineRule : std::false_type
{
};
template <class Op>
struct InlineRule<Op, std::void_t<decltype(Op::OutOfLine)>> : std::bool_constant<!Op::OutOfLine>
{
};

// The AlphaBlend rule on the whole word: R, G and B become mix(d, s, k)
// and A stays. Two channels share a 32-bit word in 16-bit lanes; the ends
// weigh their side 256 (d at k = 0, s at 255), so that the one shift gives
// the rule's exact values without a branch, and with the weights summing
// to at most 256 no lane carries into the next.
inline void AlphaBlendWord(MColor& pixel, MColor s, unsigned k)
{
    // The pixel as one word, read and written through memcpy (one load
    // and one store).
    std::uint32_t d;
    std::memcpy(&d, static_cast<void const*>(&pixel), 4);
    std::uint32_t const x = s.GetWord();
    unsigned const wa = 255 - k + (k == 0), wb = k + (k == 255);
    std::uint32_t const rb = (((x & 0x00FF00FFu) * wb + (d & 0x00FF00FFu) * wa) >> 8) & 0x00FF00FFu;
    std::uint32_t const g = (((x >> 8) & 0xFFu) * wb + ((d >> 8) & 0xFFu) * wa) & 0xFF00u;
    std::uint32_t const result = rb | g | (d & 0xFF000000u);
    std::memcpy(static_cast<void*>(&pixel), &result, 4);
}

// Source pixel s of source at (sx, sy) into pixel, which is (x, y) of
// target, at the blit weight of s's alpha and the opacity.
template <class Op>
inline void Blit(Op const& op, int opacity, MBitmap& target, MColor& pixel, int x, int y, MColor s,
                 MBitmap const& source, int sx, int sy)
{
    if constexpr (std::is_same_v<Op, MColorOp::AlphaBlendOp>)
        AlphaBlendWord(pixel, s, unsigned(MColorOp::BlitWeight(s.A, opacity)));
    else if constexpr (InlineRule<Op>::value)
        Op::Apply(pixel, s, MColorOp::BlitWeight(s.A, opacity));
    else
        op.ProcessPixel(target, x, y, s, source, float(sx), float(sy));
}

// The operand's colour into pixel, which is (x, y) of target, at the shape
// weight of the colour's alpha and the coverage.
template <class Op>
inline void Shape(Op const& op, MColor color, MBitmap& target, MColor& pixel, int x, int y, int coverage)
{
    if constexpr (std::is_same_v<Op, MColorOp::AlphaBlendOp>)
        AlphaBlendWord(pixel, color, unsigned(MColorOp::ShapeWeight(color.A, coverage)));
    else if constexpr (InlineRule<Op>::value)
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
