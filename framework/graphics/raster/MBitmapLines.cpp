/*
 * Compiles Line (integer end points) and LineF (double end points) for each operation, so that
 * code seeing only their declarations can link to them.
 */
#include "raster/MBitmapLines.h"

#include "raster/MColorOpDispatch.h"

// The two line members of every operation.
#define MBITMAP_LINES(Name)                                                                                            \
    template void MBitmap::Line<MColorOp::Name##Op>(MVector2DT<int>, MVector2DT<int>, MColorOp::Name##Op);             \
    template void MBitmap::LineF<MColorOp::Name##Op>(MVector2DT<double>, MVector2DT<double>, MColorOp::Name##Op);
MCOLOROP_EACH(MBITMAP_LINES)
#undef MBITMAP_LINES
