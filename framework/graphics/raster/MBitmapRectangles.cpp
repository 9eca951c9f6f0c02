#include "raster/MBitmapRectangles.h"

#include "raster/MColorOpDispatch.h"

// The line members of every operation, and the outline of all but the four
// whose outline the drawer draws from lines (the fills are instantiated in
// MBitmapFills.cpp, to share the compile time out).
#define MBITMAP_RECTANGLES_LINES(Name)                                                                                 \
    template void MBitmap::HLine<MColorOp::Name##Op>(int, int, int, MColorOp::Name##Op);                               \
    template void MBitmap::VLine<MColorOp::Name##Op>(int, int, int, MColorOp::Name##Op);
MCOLOROP_EACH(MBITMAP_RECTANGLES_LINES)
#undef MBITMAP_RECTANGLES_LINES

#define MBITMAP_RECTANGLES_OUTLINE(Name)                                                                               \
    template void MBitmap::Rectangle<MColorOp::Name##Op>(MRectT<int> const&, MColorOp::Name##Op);
MBITMAP_RECTANGLES_OUTLINE(AlphaBlend)
MBITMAP_RECTANGLES_OUTLINE(Combine)
MBITMAP_RECTANGLES_OUTLINE(Modulate)
MBITMAP_RECTANGLES_OUTLINE(Screen)
MBITMAP_RECTANGLES_OUTLINE(ModulateScreen)
MBITMAP_RECTANGLES_OUTLINE(ScreenModulate)
MBITMAP_RECTANGLES_OUTLINE(Color)
MBITMAP_RECTANGLES_OUTLINE(ColorWithSaturation)
MBITMAP_RECTANGLES_OUTLINE(ColorMulSaturation)
MBITMAP_RECTANGLES_OUTLINE(CopyS)
MBITMAP_RECTANGLES_OUTLINE(CopyV)
MBITMAP_RECTANGLES_OUTLINE(Copy)
MBITMAP_RECTANGLES_OUTLINE(Overlay)
MBITMAP_RECTANGLES_OUTLINE(Invert)
MBITMAP_RECTANGLES_OUTLINE(Add)
MBITMAP_RECTANGLES_OUTLINE(Subtract)
MBITMAP_RECTANGLES_OUTLINE(Min)
MBITMAP_RECTANGLES_OUTLINE(Max)
MBITMAP_RECTANGLES_OUTLINE(Lighten)
MBITMAP_RECTANGLES_OUTLINE(Darken)
MBITMAP_RECTANGLES_OUTLINE(IncContrast)
MBITMAP_RECTANGLES_OUTLINE(LightenByContrast)
#undef MBITMAP_RECTANGLES_OUTLINE
