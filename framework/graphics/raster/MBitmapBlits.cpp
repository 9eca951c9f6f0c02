/*
 * Generates the linkable code of BitBlt and PatBltFromRect with an MBitmap as source, one copy per
 * operation type. Both clip first and then hand each pixel pair to MRasterPixel::Blit. BitBlt
 * picks its walking order to suit overlapping moves within one bitmap, while PatBltFromRect walks
 * forward and wraps round the pattern.
 */
#include "raster/MBitmapBlits.h"

#include "raster/MColorOpDispatch.h"

// The tiling of every operation, and the block transfer of all but Copy
// (whose blit is BitBltFast).
#define MBITMAP_BLITS_PATTERN(Name)                                                                                    \
    template void MBitmap::PatBltFromRect<MColorOp::Name##Op, MBitmap>(MRectT<int>, MBitmap const&, MRectT<int>,       \
                                                                       MColorOp::Name##Op, int, int);
// An operation in this list gets its tiling without further edits here, but its block transfer
// needs a line of its own in the hand-written list below.
MCOLOROP_EACH(MBITMAP_BLITS_PATTERN)
#undef MBITMAP_BLITS_PATTERN

#define MBITMAP_BLITS_BLOCK(Name)                                                                                      \
    template void MBitmap::BitBlt<MColorOp::Name##Op, MBitmap>(MRectT<int>, MBitmap const&, MVector2DT<int>,           \
                                                               MColorOp::Name##Op);
MBITMAP_BLITS_BLOCK(AlphaBlend)
MBITMAP_BLITS_BLOCK(Combine)
MBITMAP_BLITS_BLOCK(Modulate)
MBITMAP_BLITS_BLOCK(Screen)
MBITMAP_BLITS_BLOCK(ModulateScreen)
MBITMAP_BLITS_BLOCK(ScreenModulate)
MBITMAP_BLITS_BLOCK(Color)
MBITMAP_BLITS_BLOCK(ColorWithSaturation)
MBITMAP_BLITS_BLOCK(ColorMulSaturation)
MBITMAP_BLITS_BLOCK(CopyS)
MBITMAP_BLITS_BLOCK(CopyV)
MBITMAP_BLITS_BLOCK(Overlay)
MBITMAP_BLITS_BLOCK(Invert)
MBITMAP_BLITS_BLOCK(Add)
MBITMAP_BLITS_BLOCK(Subtract)
MBITMAP_BLITS_BLOCK(Average)
MBITMAP_BLITS_BLOCK(Min)
MBITMAP_BLITS_BLOCK(Max)
MBITMAP_BLITS_BLOCK(Lighten)
MBITMAP_BLITS_BLOCK(Darken)
MBITMAP_BLITS_BLOCK(Difference)
MBITMAP_BLITS_BLOCK(IncContrast)
MBITMAP_BLITS_BLOCK(DecContrast)
MBITMAP_BLITS_BLOCK(LightenByContrast)
MBITMAP_BLITS_BLOCK(DarkenByContrast)
#undef MBITMAP_BLITS_BLOCK
