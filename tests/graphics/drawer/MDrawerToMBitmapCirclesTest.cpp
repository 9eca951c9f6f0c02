// The software drawer's circle entries by their cases: what draws nothing,
// that centre and radius reach the members as given, the guard with each
// entry's place name, and that no entry allocates. The pixels under every
// operation are held to the numpy reference in
// MDrawerToMBitmapCirclesReferenceTest.cpp.
#include "drawer/MDrawerToMBitmap.h"

#include "drawer/DrawerTestSupport.h"
#include "drawer/MDrawerToMBitmapSlot.h"
#include "raster/MBitmapCircles.h"
#include "runtime/MException.h"
#include "support/realtime/MAllocationTrap.h"
#include "kernel/text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace MDrawerToMBitmapCirclesTest
{
using DrawerTestSupport::Bytes;
using DrawerTestSupport::Observe;
using DrawerTestSupport::Reported;
using DrawerTestSupport::StdError;
using DrawerTestSupport::Throwing;

// Builds a bitmap whose bytes depend on position and seed, so a shifted, skipped or doubled pixel
// shows in a byte comparison. The casts wrap modulo 256: with seed 1 the pixel (8, 6) gets red 8 *
// 41 + 1 = 329, stored as 73, and alpha 30 * 17 + 1 = 511, stored as 255. Equal arguments give
// equal bytes, which the twin bitmaps below rely on.
MBitmap Pattern(int w, int h, int seed)
{
    MBitmap bitmap(MVector2DT<int>(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.PixelAt(x, y) = MColor(std::uint8_t(x * 41 + seed), std::uint8_t(y * 29 + seed * 5),
                                          std::uint8_t(x * y + 9), std::uint8_t((3 * x + y) * 17 + seed));
    return bitmap;
}

// The four channels differ and the alpha is neither 0 nor 255, so a swapped channel or an ignored
// alpha changes the result.
MColor const Paint(90, 160, 30, 200);

// Draws one shape per call: outline picks Circle, otherwise FillCircle. The colour is the same
// Paint throughout.
void DrawBoth(MDrawer& drawer, MVector2DT<int> centre, int radius, MColorOp::Enum op, bool outline)
{
    if (outline)
        drawer.Circle(centre, radius, Paint, op);
    else
        drawer.FillCircle(centre, radius, Paint, op);
}

TEST(MDrawerToMBitmapCircles, OperationsOutsideOneToTwentySixDrawNothing)
{
    // The two neighbours of the valid range and both ends of int, so that a bound tested on one
    // side only lets one of them through.
    int const ops[] = {0, 27, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    for (bool outline : {true, false})
        for (int op : ops)
        {
            MBitmap target = Pattern(16, 12, 1);
            // Cleared after the pattern is painted, so a flag found set below can come from the
            // draw alone.
            target.Flags.Exclude(MBaseBitmap::Modified);
            std::vector<unsigned char> const before = Bytes(target);
            MDrawerToMBitmap drawer(&target);
            DrawBoth(drawer, MVector2DT<int>(8, 6), 4, static_cast<MColorOp::Enum>(op), outline);
            EXPECT_EQ(Bytes(target), before) << (outline ? "Circle" : "FillCircle") << " with operation " << op;
            EXPECT_FALSE(target.IsModified());
        }
    // This drawer has no bitmap. The operation is valid, so the missing target is the one reason
    // to draw nothing, and the test is that both calls return.
    MDrawerToMBitmap bare;
    DrawBoth(bare, MVector2DT<int>(8, 6), 4, MColorOp::Add, true);
    DrawBoth(bare, MVector2DT<int>(8, 6), 4, MColorOp::Add, false);
}

TEST(MDrawerToMBitmapCircles, EntriesDrawTheMembersWithCentreAndRadiusAsGiven)
{
    struct Case
    {
        MVector2DT<int> centre;
        int radius;
    };
    // The radius -4 must arrive with its sign and 0 must arrive as 0. The centre (-2, 13) lies off
    // the 16 x 12 bitmap, and (15, 0) lies on it but outside the clip, so neither may be moved or
    // refused by the entry.
    Case const cases[] = {{MVector2DT<int>(8, 6), 4},
                          {MVector2DT<int>(8, 6), -4},
                          {MVector2DT<int>(8, 6), 0},
                          {MVector2DT<int>(-2, 13), 9},
                          {MVector2DT<int>(15, 0), 1}};
    for (Case const& c : cases)
        for (MColorOp::Enum op : {MColorOp::Add, MColorOp::Copy, MColorOp::Combine})
            for (bool outline : {true, false})
            {
                // Both start from the same bytes, so a difference at the end comes from the
                // drawing or from the clip, which is set once through the drawer and once on the
                // bitmap.
                MBitmap byEntry = Pattern(16, 12, 2), byMember = Pattern(16, 12, 2);
                MDrawerToMBitmap drawer(&byEntry);
                drawer.SetClipRect(MRectT<int>(1, 1, 14, 10));
                byMember.SetClipRect(MRectT<int>(1, 1, 14, 10));
                DrawBoth(drawer, c.centre, c.radius, op, outline);
                // Turns the operation and colour into the operand type and passes it to the
                // lambda, which calls the member directly. This is the expected picture for the
                // entry.
                MColorOpDispatch::WithOperand(op, Paint,
                                              [&](auto operand)
                                              {
                                                  if (outline)
                                                      byMember.Circle(c.centre, c.radius, operand);
                                                  else
                                                      byMember.FillCircle(c.centre, c.radius, operand);
                                              });
                EXPECT_EQ(Bytes(byEntry), Bytes(byMember))
                    << (outline ? "Circle" : "FillCircle") << " radius " << c.radius << " " << MColorOp::Names[op];
            }
}

TEST(MDrawerToMBitmapCircles, GuardEndsAnMExceptionQuietlyAndReportsAnyOtherWithTheEntrysName)
{
    // The observer is global state: it fills Reported, and the previous one is put back at the end
    // so that later tests are not observed.
    MFatalExceptionObserver const previous = MSetFatalExceptionObserver(&Observe);
    MColor const paint(9, 8, 7, 255);
    for (char const* place : {"MDrawerToMBitmap::Circle", "MDrawerToMBitmap::FillCircle"})
        for (bool ours : {true, false})
        {
            Reported.clear();
            MBitmap target(MVector2DT<int>(9, 9));
            target.Fill(MColor(0, 0, 0, 0));
            int drawn = 0;
            bool const outline = std::string(place) == "MDrawerToMBitmap::Circle";
            // The slot runner is called directly because the entries build their own operand,
            // which leaves no place for one that throws.
            MDrawerToMBitmapSlot::Run(&target, place, MColorOp::Add, paint,
                                      [&](MBitmap& bitmap, auto operand)
                                      {
                                          auto const draw = [&](auto op)
                                          {
                                              if (outline)
                                                  bitmap.Circle(MVector2DT<int>(4, 4), 3, op);
                                              else
                                                  bitmap.FillCircle(MVector2DT<int>(4, 4), 3, op);
                                          };
                                          if (ours)
                                              draw(Throwing<MException>{operand.Color, &drawn});
                                          else
                                              draw(Throwing<StdError>{operand.Color, &drawn});
                                      });
            EXPECT_EQ(Reported, ours ? std::vector<std::string>()
                                     : std::vector<std::string>{std::string("SYSTEM EXCEPTION! ") + place});
            // The three pixels drawn before the throw stay.
            int painted = 0;
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 9; ++x)
                    painted += target.PixelAt(x, y) == paint;
            // The target began as all zeros and paint has alpha 255, so a pixel equal to paint was
            // drawn in this round.
            EXPECT_EQ(painted, 3) << place;
        }
    MSetFatalExceptionObserver(previous);
}

TEST(MDrawerToMBitmapCircles, NoEntryAllocatesUnderAnyOperation)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    MBitmap target = Pattern(16, 12, 4);
    MDrawerToMBitmap drawer(&target);
    drawer.SetClipRect(MRectT<int>(1, 1, 14, 10));
    long allocations = 0;
    {
        // Target, drawer and clip are set up before the trap exists, so their allocations are not
        // counted.
        MAllocationTrap trap;
        // Covers the 26 operations and the refused values -1, 0 and 27. Radius 9 around (7, 5)
        // reaches past the clip on all sides, so the clipped path runs too.
        for (int op = -1; op <= 27; ++op)
            for (int radius : {0, 3, 9})
            {
                DrawBoth(drawer, MVector2DT<int>(7, 5), radius, static_cast<MColorOp::Enum>(op), true);
                DrawBoth(drawer, MVector2DT<int>(7, 5), radius, static_cast<MColorOp::Enum>(op), false);
            }
        // Read while the trap still lives. The expectation stands outside the block, where the
        // test framework may allocate freely.
        allocations = trap.GetCount();
    }
    EXPECT_EQ(allocations, 0);
}
} // namespace MDrawerToMBitmapCirclesTest
