#pragma once

// The one switch of the software drawer's slots over the colour operations,
// and the list of the 26 operand types that the .cpp files of the drawing
// families instantiate their templates with.
//
// A slot of MDrawerToMBitmap checks its arguments, then hands its operation
// and colour to MColorOpDispatch::WithOperand with a generic lambda that
// calls one family member of MBitmap; the lambda is instantiated once per
// operand type, and each instance only calls the member instance that the
// family's .cpp file holds, so a slot costs one table jump per call and the
// operation's rule sits inside that member's pixel loop. The slots of later
// primitives (lines, rounded rectangles, circles, polygons, text, the
// stretched blits) are written the same way in their own .cpp files.

#include "raster/MColorOpRules.h"

// M(Name) for each operation 1..26 in value order; Name is the entry of
// MColorOp::Names and MColorOp::NameOp its operand type.
#define MCOLOROP_EACH(M)                                                                                               \
    M(AlphaBlend)                                                                                                      \
    M(Combine)                                                                                                         \
    M(Modulate)                                                                                                        \
    M(Screen)                                                                                                          \
    M(ModulateScreen)                                                                                                  \
    M(ScreenModulate)                                                                                                  \
    M(Color)                                                                                                           \
    M(ColorWithSaturation)                                                                                             \
    M(ColorMulSaturation)                                                                                              \
    M(CopyS)                                                                                                           \
    M(CopyV)                                                                                                           \
    M(Copy)                                                                                                            \
    M(Overlay)                                                                                                         \
    M(Invert)                                                                                                          \
    M(Add)                                                                                                             \
    M(Subtract)                                                                                                        \
    M(Average)                                                                                                         \
    M(Min)                                                                                                             \
    M(Max)                                                                                                             \
    M(Lighten)                                                                                                         \
    M(Darken)                                                                                                          \
    M(Difference)                                                                                                      \
    M(IncContrast)                                                                                                     \
    M(DecContrast)                                                                                                     \
    M(LightenByContrast)                                                                                               \
    M(DarkenByContrast)

namespace MColorOpDispatch
{
// The colour of a blit's operand: white carrying the opacity in its alpha,
// the word (opacity << 24) | 0xFFFFFF.
constexpr MColor BlitColor(unsigned char opacity)
{
    return MColor(255, 255, 255, opacity);
}

// Calls draw(operand) with the operand of op whose Color is color and
// returns true; an operation outside 1..26 (None, Count, negative values)
// calls nothing and returns false.
template <class Draw>
bool WithOperand(MColorOp::Enum op, MColor color, Draw&& draw)
{
    switch (op)
    {
#define MCOLOROP_DISPATCH_CASE(Name)                                                                                   \
    case MColorOp::Name:                                                                                               \
        draw(MColorOp::Name##Op{color});                                                                               \
        return true;
        MCOLOROP_EACH(MCOLOROP_DISPATCH_CASE)
#undef MCOLOROP_DISPATCH_CASE
    default:
        return false;
    }
}
} // namespace MColorOpDispatch
