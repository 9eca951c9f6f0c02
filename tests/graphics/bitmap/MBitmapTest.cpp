#include "bitmap/MBitmap.h"

#include "runtime/MException.h"

#include <gtest/gtest.h>

// A new store is opaque white with the whole image as its clip; the same
// size keeps the pixels; a side below 1 empties the bitmap.
TEST(Bitmap, CreateMakesOpaqueWhiteAndKeepsPixelsAtTheSameSize)
{
    MBitmap bitmap(MVector2DT<int>(3, 2));
    ASSERT_EQ(bitmap.Width, 3);
    ASSERT_EQ(bitmap.Height, 2);
    EXPECT_EQ(bitmap.ClipRect, MRectT<int>(0, 0, 2, 1));
    EXPECT_EQ(bitmap.PixelAt(2, 1), MColor(255, 255, 255, 255));
    bitmap.PixelAt(2, 1) = MColor(1, 2, 3, 4);
    EXPECT_EQ(bitmap.Pixels[(1 * 3 + 2) * 4 + 3], 4) << "rows of exactly the width, bytes R, G, B, A";
    bitmap.Create(MVector2DT<int>(3, 2));
    EXPECT_EQ(bitmap.PixelAt(2, 1), MColor(1, 2, 3, 4));
    bitmap.Create(MVector2DT<int>(0, 2));
    EXPECT_EQ(bitmap.Pixels, nullptr);
    EXPECT_EQ(bitmap.Width, 0);
    EXPECT_TRUE(bitmap.ClipRect.IsEmpty());
}

// The pixel count is computed in 64 bits: a size whose byte count wraps
// 32 bits is refused, and the bitmap is left empty.
TEST(Bitmap, CreateRefusesMoreThanTwoToThe26Pixels)
{
    MBitmap bitmap(MVector2DT<int>(2, 2));
    EXPECT_THROW(bitmap.Create(MVector2DT<int>(65536, 16384)), MException);
    EXPECT_EQ(bitmap.Pixels, nullptr);
    EXPECT_THROW(bitmap.Create(MVector2DT<int>(8193, 8192)), MException);
}
