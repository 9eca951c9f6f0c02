#include "geometry/MRect.h"

#include <gtest/gtest.h>

// Integer corners are inclusive: a one-pixel rectangle has equal corners,
// and the default (0, 0, -1, -1) is empty with size 0.
TEST(Rect, IntegerCornersAreInclusiveAndTheDefaultIsEmpty)
{
    constexpr MRectT<int> empty;
    static_assert(empty == MRectT<int>(0, 0, -1, -1) && empty.IsEmpty());
    static_assert(empty.GetWidth() == 0 && empty.GetHeight() == 0);
    constexpr MRectT<int> pixel(3, 4, 3, 4);
    static_assert(!pixel.IsEmpty() && pixel.GetWidth() == 1 && pixel.GetHeight() == 1);
    EXPECT_TRUE(MRectT<int>(5, 0, 4, 9).IsEmpty());
    EXPECT_TRUE(MRectT<int>(0, 5, 9, 4).IsEmpty());
    EXPECT_FALSE(MRectT<double>(0.5, 0.5, 0.5, 0.5).IsEmpty());
}
