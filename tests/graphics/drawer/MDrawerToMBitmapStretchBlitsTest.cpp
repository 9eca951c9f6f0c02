// The software drawer's stretched, one-axis, rotated and arc blit slots:
// what they draw nothing for, what they hand the MBitmap members (the
// source rectangle as floats, bilinear stretching, the angles unchanged),
// that Copy takes no block-copy shortcut, and that none allocates.
#include "drawer/MDrawerToMBitmap.h"

#include "drawer/DrawerTestSupport.h"
#include "raster/MColorOpDispatch.h"
#include "support/realtime/MAllocationTrap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

namespace MDrawerToMBitmapStretchBlitsTest
{
using DrawerTestSupport::Bytes;

// A seeded generator in unsigned arithmetic, which wraps by definition, so the same arguments give
// the same bitmap on every platform. Tests call it again with the same seed to get back the
// untouched picture.
MBitmap Noise(int w, int h, unsigned seed)
{
    MBitmap bitmap(MVector2DT<int>(w, h));
    unsigned state = seed * 2246822519u + 7u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            state = state * 1103515245u + 12345u;
            // The low bits of such a generator repeat after short periods, so higher bits are
            // folded into them. The word fills all four channels, alpha included.
            bitmap.PixelAt(x, y) = MColor::FromWord(state ^ (state >> 11));
        }
    return bitmap;
}

// The five slots over a 16 x 12 target, from a source rectangle reaching
// past a 7 x 5 source.
struct Slot
{
    char const* name;
    // The source comes in as an argument, so the same list serves ordinary, empty and freshly made
    // sources.
    std::function<void(MDrawer&, MBitmap&, MColorOp::Enum)> draw;
};

std::vector<Slot> Slots()
{
    // The destination runs past the 16-pixel width on both sides, and the source rectangle asks
    // for columns 0 to 8 where only 0 to 6 exist, so each slot has to cope with both overhangs.
    // The lambdas copy the two rectangles, which end with this function.
    MRectT<int> const dest(-2, 1, 17, 10), from(0, 0, 8, 4);
    return {
        {"StretchBlt",
         [=](MDrawer& d, MBitmap& s, MColorOp::Enum op)
         {
             d.StretchBlt(dest, s, from, 200, op);
         }},
        {"StretchBltH",
         [=](MDrawer& d, MBitmap& s, MColorOp::Enum op)
         {
             d.StretchBltH(dest, s, from, 200, op);
         }},
        {"StretchBltV",
         [=](MDrawer& d, MBitmap& s, MColorOp::Enum op)
         {
             d.StretchBltV(dest, s, from, 200, op);
         }},
        {"RotatedBlt",
         [=](MDrawer& d, MBitmap& s, MColorOp::Enum op)
         {
             d.RotatedBlt(dest, s, from, 0.7f, 200, op);
         }},
        {"StretchBltArc",
         [=](MDrawer& d, MBitmap& s, MColorOp::Enum op)
         {
             d.StretchBltArc(dest, s, from, 0.5, 4.0, 200, op);
         }},
    };
}

TEST(MDrawerToMBitmapStretchBlits, EverySlotDrawsUnderEachOperationAndNothingOutsideThem)
{
    // Its own seed, so source and target differ and a drawn pixel can be told from an old one.
    MBitmap source = Noise(7, 5, 1);
    for (Slot const& slot : Slots())
        for (int op = -1; op <= 27; ++op)
        {
            MBitmap target = Noise(16, 12, 2);
            target.Flags.Exclude(MBaseBitmap::Modified);
            std::vector<unsigned char> const before = Bytes(target);
            MDrawerToMBitmap drawer(&target);
            slot.draw(drawer, source, static_cast<MColorOp::Enum>(op));
            bool const valid = op >= 1 && op <= 26;
            // One comparison for both cases: for 1 to 26 at least one byte has to change, for -1,
            // 0 and 27 none may.
            EXPECT_EQ(Bytes(target) != before, valid) << slot.name << " op " << op;
            // Expected for the valid operations as well: the slots change pixels without setting
            // the Modified flag.
            EXPECT_FALSE(target.IsModified()) << slot.name << " op " << op;
        }
}

TEST(MDrawerToMBitmapStretchBlits, SourceWithoutPixelsDrawsNothing)
{
    MBitmap empty;
    // Has a height but no width, so testing only one dimension, or only for a default-made bitmap,
    // would not be enough.
    MBitmap flat(MVector2DT<int>(0, 4));
    for (MBitmap* source : {&empty, &flat})
        for (Slot const& slot : Slots())
            for (int op = -1; op <= 27; ++op)
            {
                MBitmap target = Noise(16, 12, 3);
                std::vector<unsigned char> const before = Bytes(target);
                MDrawerToMBitmap drawer(&target);
                slot.draw(drawer, *source, static_cast<MColorOp::Enum>(op));
                EXPECT_EQ(Bytes(target), before) << slot.name << " op " << op;
            }
    // Nor does a drawer without a target.
    MBitmap source = Noise(7, 5, 4);
    MDrawerToMBitmap none;
    // Passes by returning; there is no bitmap to compare.
    for (Slot const& slot : Slots())
        slot.draw(none, source, MColorOp::AlphaBlend);
}

TEST(MDrawerToMBitmapStretchBlits, SlotsHandTheirMembersTheSourceRectangleAsFloats)
{
    MBitmap source = Noise(7, 5, 5);
    // Unlike the rectangle in Slots, this one stays inside the 7 x 5 source and starts at column
    // 1, so a lost left offset would show.
    MRectT<int> const dest(-2, 1, 17, 10), from(1, 0, 6, 4);
    for (MColorOp::Enum op : {MColorOp::AlphaBlend, MColorOp::Screen, MColorOp::Copy, MColorOp::DarkenByContrast})
    {
        MBitmap byDrawer[5], byMember[5];
        // Every pair starts from the same noise, so any difference at the end comes from the
        // drawing.
        for (int i = 0; i < 5; ++i)
            byDrawer[i] = byMember[i] = Noise(16, 12, 6);
        MDrawerToMBitmap drawer;
        int i = 0;
        // The order matters: slot i draws into byDrawer[i], which is compared with byMember[i]
        // below.
        for (Slot const &slot : std::vector<Slot>{{"StretchBlt",
                                                   [&](MDrawer&d, MBitmap&s, MColorOp::Enum o)
                                                   {
                                                       d.StretchBlt(dest, s, from, 150, o);
                                                   }},
                                                  {"StretchBltH",
                                                   [&](MDrawer&d, MBitmap&s, MColorOp::Enum o)
                                                   {
                                                       d.StretchBltH(dest, s, from, 150, o);
                                                   }},
                                                  {"StretchBltV",
                                                   [&](MDrawer&d, MBitmap&s, MColorOp::Enum o)
                                                   {
                                                       d.StretchBltV(dest, s, from, 150, o);
                                                   }},
                                                  {"RotatedBlt",
                                                   [&](MDrawer&d, MBitmap&s, MColorOp::Enum o)
                                                   {
                                                       d.RotatedBlt(dest, s, from, -0.4f, 150, o);
                                                   }},
                                                  {"StretchBltArc", [&](MDrawer&d, MBitmap&s, MColorOp::Enum o)
                                                   {
                                                       d.StretchBltArc(dest, s, from, 5.0, 1.0, 150, o);
                                                   }}})
        {
            // Bitmap is a plain pointer, so a single drawer is moved from target to target. It has
            // to be set before the slot is called, as the drawer was made without one.
            drawer.Bitmap = &byDrawer[i++];
            slot.draw(drawer, source, op);
        }
        // Turns the operation known at run time into a typed operand carrying opacity 150, and
        // calls the lambda with it. All five members are therefore drawn with the same operand.
        MColorOpDispatch::WithOperand(op, MColorOpDispatch::BlitColor(150),
                                      [&](auto operand)
                                      {
                                          byMember[0].StretchBlt(dest, source, 1, 0, 6, 4, operand, 1);
                                          byMember[1].StretchBltH(dest, source, 1, 0, 6, 4, operand);
                                          byMember[2].StretchBltV(dest, source, 1, 0, 6, 4, operand);
                                          byMember[3].RotatedBlt(dest, source, 1, 0, 6, 4, -0.4f, operand);
                                          // The angles stand in the other order than in the slot's
                                          // call; either order picks the same arc, as
                                          // ArcAnglesPassUnchangedInEitherOrder checks with its
                                          // own pair.
                                          byMember[4].StretchBltArc(dest, source, 1, 0, 6, 4, 1.0, 5.0, operand);
                                      });
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(Bytes(byDrawer[k]), Bytes(byMember[k])) << k << " op " << int(op);
    }
}

TEST(MDrawerToMBitmapStretchBlits, CopyStretchesAtTheSameSizeAndWritesTheWeight)
{
    // No block copy: every pixel (R, G, B, ((A + 1) * opacity) >> 8).
    MBitmap source = Noise(6, 4, 7);
    MBitmap target = Noise(6, 4, 8);
    MDrawerToMBitmap drawer(&target);
    // Source and destination are the same size and cover both bitmaps, the case in which a plain
    // copy would be tempting. A plain copy would keep the source's alpha and ignore the opacity.
    drawer.StretchBlt(MRectT<int>(0, 0, 5, 3), source, MRectT<int>(0, 0, 5, 3), 100, MColorOp::Copy);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
        {
            MColor const s = source.PixelAt(x, y);
            // With opacity 100, alpha 255 becomes (256 * 100) >> 8 = 100, alpha 127 becomes 50 and
            // alpha 0 becomes 0. The colour bytes are not scaled.
            EXPECT_EQ(target.PixelAt(x, y), MColor(s.R, s.G, s.B, std::uint8_t(((s.A + 1) * 100) >> 8)));
        }
    // Angle 0 still rotates: the same bilinear mapping.
    MBitmap rotated = Noise(6, 4, 8);
    drawer.Bitmap = &rotated;
    drawer.RotatedBlt(MRectT<int>(0, 0, 5, 3), source, MRectT<int>(0, 0, 5, 3), 0.0f, 100, MColorOp::Copy);
    EXPECT_EQ(Bytes(rotated), Bytes(target));
}

TEST(MDrawerToMBitmapStretchBlits, StretchOfANarrowSourceTakesTheNearestPixel)
{
    // One column, rows 0 and 200, onto 4 rows (positions 0, 1/3, 2/3, 1):
    // bilinear would mix the rows; the nearest rows give 0, 0, 200, 200.
    MBitmap source(MVector2DT<int>(1, 2));
    source.PixelAt(0, 0) = MColor(0, 0, 0, 255);
    source.PixelAt(0, 1) = MColor(200, 0, 0, 255);
    MBitmap target(MVector2DT<int>(1, 4));
    // Neither 0 nor 200, so a row left undrawn shows up as 9.
    target.Fill(MColor(9, 9, 9, 255));
    MDrawerToMBitmap drawer(&target);
    // Opacity and source alpha are both 255, so the target's own colour does not enter the result.
    drawer.StretchBlt(MRectT<int>(0, 0, 0, 3), source, MRectT<int>(0, 0, 0, 1), 255, MColorOp::AlphaBlend);
    std::vector<int> reds;
    for (int y = 0; y < 4; ++y)
        reds.push_back(target.PixelAt(0, y).R);
    // A bilinear mix would put values near 67 and 133 in the two middle rows.
    EXPECT_EQ(reds, (std::vector<int>{0, 0, 200, 200}));
}

TEST(MDrawerToMBitmapStretchBlits, RealDestinationIsRoundedIntoTheStretchSlot)
{
    MBitmap source = Noise(7, 5, 9);
    // The second bitmap is a copy of the first, so both calls draw over the same pixels.
    MBitmap rounded = Noise(16, 12, 10), exact = rounded;
    MDrawerToMBitmap drawer(&rounded);
    // 1.4 goes to 1 and 0.6 to 1. The two halves tell the rounding rule: 12.5 goes to 12 and 9.5
    // to 10, so ties go to the even number. Truncation would give 0 for 0.6, and rounding halves
    // up would give 13 for 12.5.
    drawer.StretchBltF(MRectT<double>(1.4, 0.6, 12.5, 9.5), source, MRectT<int>(0, 0, 6, 4), 200, MColorOp::Add);
    drawer.Bitmap = &exact;
    drawer.StretchBlt(MRectT<int>(1, 1, 12, 10), source, MRectT<int>(0, 0, 6, 4), 200, MColorOp::Add);
    EXPECT_EQ(Bytes(rounded), Bytes(exact));
    // Without this, the equality above would also hold if neither call drew anything.
    EXPECT_NE(Bytes(exact), Bytes(Noise(16, 12, 10)));
}

TEST(MDrawerToMBitmapStretchBlits, ArcAnglesPassUnchangedInEitherOrder)
{
    MBitmap source = Noise(7, 5, 11);
    // Three equal targets: one for each order of the angles and one for the call in degrees.
    MBitmap a = Noise(16, 12, 12), b = a, quarter = a;
    MDrawerToMBitmap drawer(&a);
    drawer.StretchBltArc(MRectT<int>(0, 0, 15, 11), source, MRectT<int>(0, 0, 6, 4), std::numbers::pi, 0.5, 255,
                         MColorOp::Overlay);
    drawer.Bitmap = &b;
    drawer.StretchBltArc(MRectT<int>(0, 0, 15, 11), source, MRectT<int>(0, 0, 6, 4), 0.5, std::numbers::pi, 255,
                         MColorOp::Overlay);
    EXPECT_EQ(Bytes(a), Bytes(b));
    // Degrees are not converted: 90 .. 180 holds no angle of (0, 2 pi].
    drawer.Bitmap = &quarter;
    // Read as radians, both limits lie far above 2 pi, about 6.28, so no pixel's angle falls
    // between them. If the slot converted them, a quarter of the picture would be drawn.
    drawer.StretchBltArc(MRectT<int>(0, 0, 15, 11), source, MRectT<int>(0, 0, 6, 4), 90.0, 180.0, 255,
                         MColorOp::Overlay);
    // Compared with newly made noise of the same seed, that is, with the target as it was before
    // the call.
    EXPECT_EQ(Bytes(quarter), Bytes(Noise(16, 12, 12)));
}

TEST(MDrawerToMBitmapStretchBlits, NoSlotAllocatesUnderAnyOperation)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    MBitmap source = Noise(7, 5, 13);
    MBitmap target = Noise(16, 12, 14);
    // Wider than one piece of the stretch sampler.
    MBitmap wide = Noise(2500, 3, 15);
    MDrawerToMBitmap drawer(&target);
    // The vector and its functions are made before the trap, so their own storage is not counted.
    auto const slots = Slots();
    long allocations = 0;
    {
        MAllocationTrap trap;
        for (Slot const& slot : slots)
            for (int op = -1; op <= 27; ++op)
                slot.draw(drawer, source, static_cast<MColorOp::Enum>(op));
        // Only a pointer changes, so switching targets adds nothing to the count.
        drawer.Bitmap = &wide;
        // These destinations end at x = 17, so on the wide bitmap they still draw only a narrow
        // part.
        for (Slot const& slot : slots)
            slot.draw(drawer, source, MColorOp::AlphaBlend);
        // This call and the next span all 2500 columns, which is what takes the sampler past one
        // piece. They show that longer rows are not served from a buffer on the heap.
        drawer.StretchBlt(MRectT<int>(0, 0, 2499, 2), source, MRectT<int>(0, 0, 6, 4), 255, MColorOp::Copy);
        drawer.StretchBltH(MRectT<int>(0, 0, 2499, 2), source, MRectT<int>(0, 0, 6, 4), 255, MColorOp::Copy);
        // Taken inside the scope and checked outside it, which keeps the framework's own
        // allocations out of the count.
        allocations = trap.GetCount();
    }
    EXPECT_EQ(allocations, 0);
}
} // namespace MDrawerToMBitmapStretchBlitsTest
