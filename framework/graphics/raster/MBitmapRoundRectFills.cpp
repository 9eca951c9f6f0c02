#include "raster/MBitmapRoundRects.h"

#include "raster/MColorOpDispatch.h"

// The filled rounded rectangle of every operation (defined with the
// outline).
#define MBITMAP_ROUND_RECTANGLE_FILLS(Name)                                                                            \
    template void MBitmap::FillRoundRectangle<MColorOp::Name##Op>(MRectT<int>, int, MColorOp::Name##Op);
MCOLOROP_EACH(MBITMAP_ROUND_RECTANGLE_FILLS)
#undef MBITMAP_ROUND_RECTANGLE_FILLS
