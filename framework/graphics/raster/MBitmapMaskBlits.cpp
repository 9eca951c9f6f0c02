/*
 * Emits AlphaMask for each operation; the mask's bytes become the per-pixel coverage of the
 * operation's colour, and the trailing int is ignored.
 */
#include "raster/MBitmapMaskBlits.h"

#include "raster/MColorOpDispatch.h"

#define MBITMAP_MASK_BLITS(Name)                                                                                       \
    template void MBitmap::AlphaMask<MColorOp::Name##Op>(MRectT<int>, MAlphaMask const&, MVector2DT<int>,              \
                                                         MColorOp::Name##Op, int);
MCOLOROP_EACH(MBITMAP_MASK_BLITS)
#undef MBITMAP_MASK_BLITS
