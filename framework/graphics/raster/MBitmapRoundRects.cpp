#include "raster/MBitmapRoundRects.h"

#include "raster/MColorOpDispatch.h"

// The rounded-rectangle outline of every operation (the fills are
// instantiated in MBitmapRoundRectFills.cpp, to share the compile time out).
#define MBITMAP_ROUND_RECTANGLES(Name)                                                                                 \
    template void MBitmap::RoundRectangle<MColorOp::Name##Op>(MRectT<int> const&, int, MColorOp::Name##Op);
MCOLOROP_EACH(MBITMAP_ROUND_RECTANGLES)
#undef MBITMAP_ROUND_RECTANGLES
