/*
 * Compiles the text drawing template once per colour operation, so callers can link without its
 * definition.
 */
#include "raster/MBitmapText.h"

#include "raster/MColorOpDispatch.h"

// Carries its own semicolon because MCOLOROP_EACH puts no separator between entries.
#define MBITMAP_TEXT(Name)                                                                                             \
    template void MBitmap::AlignedTextOut<MColorOp::Name##Op>(MRectT<int>, MStringT<60> const&, MFont&, MSet<char>,    \
                                                              MColorOp::Name##Op);
MCOLOROP_EACH(MBITMAP_TEXT)
#undef MBITMAP_TEXT
