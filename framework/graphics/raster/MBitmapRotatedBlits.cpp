#include "raster/MBitmapStretchBlits.h"

#include "raster/MColorOpDispatch.h"

// The rotated and the arc blit of every operation (the Copy rotation
// included, which resizing and the drawer share).
#define MBITMAP_ROTATED_BLITS(Name)                                                                                    \
    template void MBitmap::RotatedBlt<MColorOp::Name##Op, MBitmap>(MRectT<int>, MBitmap&, float, float, float, float,  \
                                                                   float, MColorOp::Name##Op);                         \
    template void MBitmap::StretchBltArc<MColorOp::Name##Op, MBitmap>(MRectT<int>, MBitmap&, float, float, float,      \
                                                                      float, double, double, MColorOp::Name##Op);
MCOLOROP_EACH(MBITMAP_ROTATED_BLITS)
#undef MBITMAP_ROTATED_BLITS
