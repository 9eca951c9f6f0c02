/*
 * Gives eight operand types ordinary function bodies for their blit and shape steps: each takes a
 * reference to the destination pixel, reduces two alphas, or an alpha and a coverage, to one
 * weight, and lets the operation's rule write the pixel in place. Full specializations of members
 * are not implicitly inline, so the bodies sit in one source file while the header only declares
 * them.
 */
#include "raster/MColorOpRules.h"

// The two forms of the operations that the drawing families call out of
// line; the same arithmetic as the inline forms of the other operations.
#define MCOLOROP_OUT_OF_LINE(Op)                                                                                       \
    template <>                                                                                                        \
    void MColorOp::Operand<MColorOp::Op>::ProcessPixel(MBitmap& target, int x, int y, MColor source, MBitmap const&,   \
                                                       float, float) const                                             \
    {                                                                                                                  \
        MColorOpRule<MColorOp::Op>::Apply(target.PixelAt(x, y), source, BlitWeight(source.A, Color.A));                \
    }                                                                                                                  \
    template <>                                                                                                        \
    void MColorOp::Operand<MColorOp::Op>::ProcessShapePixel(MBitmap& target, int x, int y, unsigned char coverage,     \
                                                            int) const                                                 \
    {                                                                                                                  \
        MColorOpRule<MColorOp::Op>::Apply(target.PixelAt(x, y), Color, ShapeWeight(Color.A, coverage));                \
    }
// Keep this list equal to the header's declarations and its OutOfLine test: a name declared there
// but dropped here leaves its callers with an undefined symbol at link time.
MCOLOROP_OUT_OF_LINE(Combine)
MCOLOROP_OUT_OF_LINE(Screen)
MCOLOROP_OUT_OF_LINE(ModulateScreen)
MCOLOROP_OUT_OF_LINE(ScreenModulate)
MCOLOROP_OUT_OF_LINE(Color)
MCOLOROP_OUT_OF_LINE(ColorWithSaturation)
MCOLOROP_OUT_OF_LINE(ColorMulSaturation)
MCOLOROP_OUT_OF_LINE(IncContrast)
#undef MCOLOROP_OUT_OF_LINE
