#include "raster/MBitmapRectangles.h"

#include "raster/MColorOpDispatch.h"

// The fill member of every operation (defined with the rectangle family).
#define MBITMAP_FILLS(Name) template void MBitmap::FillRectangle<MColorOp::Name##Op>(MRectT<int>, MColorOp::Name##Op);
MCOLOROP_EACH(MBITMAP_FILLS)
#undef MBITMAP_FILLS
