#include "raster/MBitmapCircles.h"

#include "raster/MColorOpDispatch.h"

// The circle outline of every operation (the discs are instantiated in
// MBitmapCircleFills.cpp, to share the compile time out).
#define MBITMAP_CIRCLES(Name)                                                                                          \
    template void MBitmap::Circle<MColorOp::Name##Op>(MVector2DT<int> const&, int, MColorOp::Name##Op);
MCOLOROP_EACH(MBITMAP_CIRCLES)
#undef MBITMAP_CIRCLES
