#include "raster/MBitmapCircles.h"

#include "raster/MColorOpDispatch.h"

// The disc of every operation (defined with the outline).
#define MBITMAP_CIRCLE_FILLS(Name)                                                                                     \
    template void MBitmap::FillCircle<MColorOp::Name##Op>(MVector2DT<int> const&, int, MColorOp::Name##Op);
MCOLOROP_EACH(MBITMAP_CIRCLE_FILLS)
#undef MBITMAP_CIRCLE_FILLS
