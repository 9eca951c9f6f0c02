#include "core/MCursor.h"

#include "bitmap/MBitmap.h"

#include <gtest/gtest.h>

namespace MCursorTest
{
struct Counted : MTagObject
{
    explicit Counted(int& live) : live(live) { ++live; }
    ~Counted() override { --live; }
    int& live;
};

struct CountedBitmap : MBitmap
{
    explicit CountedBitmap(int& live) : live(live) { ++live; }
    ~CountedBitmap() override { --live; }
    int& live;
};

// Clear deletes what the tag set owns (the window system's native cursor)
// and the image, forgets borrowed attachments and keeps the hot spot; the
// cursor takes attachments again afterwards, and its destruction clears it
// once more.
TEST(MCursor, ClearDeletesOwnedAttachmentsAndTheImage)
{
    int attached = 0;
    int images = 0;
    Counted borrowed(attached);
    {
        MCursor cursor;
        cursor.Image = new CountedBitmap(images);
        cursor.HotSpotX = -3;
        cursor.HotSpotY = 7;
        ASSERT_GE(cursor.Tags.Attach(0x58435552, new Counted(attached), true), 0);
        ASSERT_GE(cursor.Tags.Attach(0x58435553, &borrowed, false), 0);
        EXPECT_EQ(attached, 2);
        cursor.Clear();
        EXPECT_EQ(attached, 1);
        EXPECT_EQ(images, 0);
        EXPECT_EQ(cursor.Image, nullptr);
        EXPECT_EQ(cursor.Tags.Get(0x58435552), nullptr);
        EXPECT_EQ(cursor.Tags.Get(0x58435553), nullptr);
        EXPECT_EQ(cursor.HotSpotX, -3);
        EXPECT_EQ(cursor.HotSpotY, 7);
        cursor.Image = new CountedBitmap(images);
        ASSERT_GE(cursor.Tags.Attach(0x58435552, new Counted(attached), true), 0);
        EXPECT_EQ(attached, 2);
    }
    EXPECT_EQ(attached, 1);
    EXPECT_EQ(images, 0);
}
} // namespace MCursorTest
