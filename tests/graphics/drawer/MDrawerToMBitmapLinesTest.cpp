// The software drawer's line slots by their cases: the chains' pen points
// and count, what draws nothing, joints painted twice, the width, clipping
// (a clipped line is the line between its clipped end points, masked to the
// clip), the moat around the clip for far-off and non-finite end points,
// and that no line slot allocates. The walks' visits and pixels are held to
// the numpy reference in raster/MBitmapLinesReferenceTest.cpp.
#include "drawer/MDrawerToMBitmap.h"

#include "bitmap/MBitmap.h"
#include "drawer/DrawerTestSupport.h"
#include "geometry/MGeometry2D.h"
#include "support/realtime/MAllocationTrap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace MDrawerToMBitmapLinesTest
{
using DrawerTestSupport::Background;
using DrawerTestSupport::Black;
using DrawerTestSupport::Bytes;

using IPoint = MVector2DT<int>;
using DPoint = MVector2DT<double>;

// Bundles the arguments of a line call. The defaults are an opaque colour and width 1, so a test
// names just what it varies.
MLineParams Params(MColorOp::Enum op, MColor color = MColor(40, 80, 120, 255), int width = 1)
{
    MLineParams params;
    params.Color = color;
    params.Width = width;
    params.Op = op;
    return params;
}

TEST(MDrawerToMBitmapLines, LineToPlacesThePenFirstThenDrawsFromIt)
{
    // The drawer's count starts at 0, and that is what makes the first LineTo a move: it stores
    // the pen and raises the count to 1. Later calls draw from the stored pen to the new point and
    // then store that point.
    MBitmap target = Black(12, 8);
    MDrawerToMBitmap drawer(&target);
    MLineParams const add = Params(MColorOp::Add, MColor(255, 0, 0, 255));
    drawer.LineTo(IPoint(1, 1), add);
    EXPECT_EQ(drawer.LinePointCount, 1);
    EXPECT_EQ(target.PenPoint, IPoint(1, 1));
    EXPECT_EQ(target.PixelAt(1, 1).R, 0) << "the first LineTo draws nothing";
    drawer.LineTo(IPoint(6, 1), add);
    drawer.LineTo(IPoint(6, 5), add);
    EXPECT_EQ(drawer.LinePointCount, 3);
    EXPECT_EQ(target.PenPoint, IPoint(6, 5));
    // The joint (6, 1) ends one segment and starts the next: twice 255.
    EXPECT_EQ(target.PixelAt(6, 1).R, 255);
    EXPECT_EQ(target.PixelAt(3, 1).R, 255);
    EXPECT_EQ(target.PixelAt(6, 3).R, 255);
    // With the opaque colour the joint saturates at 255 and looks like any other pixel, so the
    // chain is repeated with alpha 127, where a second coat can be seen.
    MBitmap translucent(MVector2DT<int>(12, 8));
    translucent.Fill(MColor(0, 0, 0, 255));
    MDrawerToMBitmap second(&translucent);
    MLineParams const half = Params(MColorOp::Add, MColor(255, 0, 0, 127));
    second.LineTo(IPoint(1, 1), half);
    second.LineTo(IPoint(6, 1), half);
    second.LineTo(IPoint(6, 5), half);
    EXPECT_EQ(translucent.PixelAt(3, 1).R, 127);
    // Each coat adds 255 * 127 / 255 = 127 to red. The middle of the segment has one coat, the
    // joint has two: 127 + 127 = 254.
    EXPECT_EQ(translucent.PixelAt(6, 1).R, 254);
    // LineFinish ends the chain: the next LineTo only moves the pen.
    drawer.LineFinish();
    EXPECT_EQ(drawer.LinePointCount, 0);
    std::vector<unsigned char> const before = Bytes(target);
    drawer.LineTo(IPoint(0, 7), add);
    EXPECT_EQ(Bytes(target), before);
    EXPECT_EQ(target.PenPoint, IPoint(0, 7));
    // The count went from 0 to 1 with the move to (0, 7), so this call draws the row from there.
    // Without the reset in LineFinish the move itself would have drawn a line from (6, 5).
    drawer.LineTo(IPoint(3, 7), add);
    EXPECT_EQ(target.PixelAt(0, 7).R, 255);
    EXPECT_EQ(target.PixelAt(3, 7).R, 255);
}

TEST(MDrawerToMBitmapLines, AChainStepThatDrawsNothingStillCountsAndAnInvalidOperationLeavesThePen)
{
    // The last two columns say whether the second LineTo changes pixels and where the pen stands
    // afterwards. A refused operation keeps the pen at (2, 3), while the count reaches 2 in all
    // cases.
    struct Case
    {
        char const* name;
        int op;
        IPoint to;
        bool drawn;
        IPoint pen;
    } const cases[] = {
        {"a segment", MColorOp::Add, IPoint(7, 4), true, IPoint(7, 4)},
        {"to the pen itself", MColorOp::Add, IPoint(2, 3), false, IPoint(2, 3)},
        {"operation 0", MColorOp::None, IPoint(7, 4), false, IPoint(2, 3)},
        {"operation 27", 27, IPoint(7, 4), false, IPoint(2, 3)},
        {"operation -1", -1, IPoint(7, 4), false, IPoint(2, 3)},
    };
    for (auto const& c : cases)
    {
        MBitmap target = Black(10, 8);
        MDrawerToMBitmap drawer(&target);
        // The first call just places the pen, so the snapshot taken next is still the untouched
        // bitmap and a difference later belongs to the second call.
        drawer.LineTo(IPoint(2, 3), Params(MColorOp::Add));
        std::vector<unsigned char> const before = Bytes(target);
        drawer.LineTo(c.to, Params(static_cast<MColorOp::Enum>(c.op), MColor(255, 0, 0, 255)));
        EXPECT_EQ(drawer.LinePointCount, 2) << c.name;
        EXPECT_EQ(target.PenPoint, c.pen) << c.name;
        EXPECT_EQ(Bytes(target) != before, c.drawn) << c.name;
    }
    // The real chain: closer than 1e-10 on both axes is the pen itself.
    struct RealCase
    {
        char const* name;
        int op;
        DPoint to;
        bool drawn;
        DPoint pen;
    } const real[] = {
        {"a segment", MColorOp::Add, DPoint(7.5, 4.25), true, DPoint(7.5, 4.25)},
        {"within 1e-10", MColorOp::Add, DPoint(2.5 + 5e-11, 3.5 - 5e-11), false, DPoint(2.5, 3.5)},
        {"1e-10 away in x", MColorOp::Add, DPoint(2.5 + 2e-10, 3.5), true, DPoint(2.5 + 2e-10, 3.5)},
        {"operation 0", MColorOp::None, DPoint(7.5, 4.25), false, DPoint(2.5, 3.5)},
        {"operation 27", 27, DPoint(7.5, 4.25), false, DPoint(2.5, 3.5)},
    };
    // A step of 5e-11 on both axes is under the limit, so the pen stays at exactly (2.5, 3.5) and
    // nothing is drawn. A step of 2e-10 in x is enough although y does not move: it paints, and
    // the pen takes the new value.
    for (auto const& c : real)
    {
        MBitmap target = Black(10, 8);
        MDrawerToMBitmap drawer(&target);
        drawer.LineToF(DPoint(2.5, 3.5), Params(MColorOp::Add));
        std::vector<unsigned char> const before = Bytes(target);
        drawer.LineToF(c.to, Params(static_cast<MColorOp::Enum>(c.op), MColor(255, 0, 0, 255)));
        EXPECT_EQ(drawer.LinePointCount, 2) << c.name;
        EXPECT_EQ(target.PenPointF, c.pen) << c.name;
        EXPECT_EQ(Bytes(target) != before, c.drawn) << c.name;
    }
}

TEST(MDrawerToMBitmapLines, TheIntegerAndTheRealChainShareTheCountButNotThePen)
{
    // One count decides for both chains whether a call moves or draws, but each chain keeps its
    // own pen. Changing from one kind to the other in mid-chain therefore draws from the other
    // pen's last value, even if no call ever placed it.
    MBitmap target = Black(16, 10);
    MDrawerToMBitmap drawer(&target);
    MLineParams const add = Params(MColorOp::Add, MColor(255, 0, 0, 255));
    drawer.LineTo(IPoint(1, 1), add);  // places the integer pen
    // No real point has been placed, yet this draws from (0, 0) to (9, 8), because the integer
    // call above already raised the shared count.
    drawer.LineToF(DPoint(9, 8), add); // the count is 1: draws from PenPointF
    EXPECT_EQ(drawer.LinePointCount, 2);
    EXPECT_EQ(target.PenPoint, IPoint(1, 1));
    EXPECT_EQ(target.PenPointF, DPoint(9, 8));
    // PenPointF was (0, 0) from the bitmap's construction.
    EXPECT_EQ(target.PixelAt(0, 0).R, 255);
    drawer.LineTo(IPoint(5, 1), add); // from the integer pen (1, 1)
    EXPECT_EQ(target.PixelAt(1, 1).R, 255);
    EXPECT_EQ(target.PixelAt(3, 1).R, 255);
    EXPECT_EQ(target.PenPoint, IPoint(5, 1));
    EXPECT_EQ(target.PenPointF, DPoint(9, 8));
    // The pen is the point itself, not its clipped form.
    drawer.SetClipRect(MRectT<int>(0, 0, 7, 7));
    // The segment from (9, 8) to (30.5, 8) lies wholly below the clip's last row 7, so nothing
    // shows, but the pen still moves to the point as given.
    drawer.LineToF(DPoint(30.5, 8), add);
    EXPECT_EQ(target.PenPointF, DPoint(30.5, 8));
    // Draws from (5, 1) and is cut at column 7. Were the cut end stored as the pen, the next
    // segment of the chain would start at (7, 1) and could take another slope.
    drawer.LineTo(IPoint(40, 1), add);
    EXPECT_EQ(target.PenPoint, IPoint(40, 1));
    EXPECT_EQ(target.PixelAt(7, 1).R, 255);
}

TEST(MDrawerToMBitmapLines, LineAndLineFLeaveThePenAloneAndDrawNothingForInvalidOperations)
{
    // Single lines refuse the same values as the chains. Both neighbours of the valid range are
    // here, with one value farther off on each side.
    for (int op : {0, 27, -5, 1000})
    {
        MBitmap target = Background(12, 9);
        std::vector<unsigned char> const before = Bytes(target);
        MDrawerToMBitmap drawer(&target);
        drawer.Line(IPoint(0, 0), IPoint(11, 8), Params(static_cast<MColorOp::Enum>(op)));
        drawer.LineF(DPoint(0.5, 0), DPoint(11, 8.5), Params(static_cast<MColorOp::Enum>(op)));
        EXPECT_EQ(Bytes(target), before) << op;
    }
    MBitmap target = Background(12, 9);
    // Marker values for a chain in progress, with both pens set and a count of 3. A line that went
    // through the chain's code would change at least one of them.
    target.PenPoint = IPoint(3, 4);
    target.PenPointF = DPoint(5.5, 6.5);
    MDrawerToMBitmap drawer(&target);
    drawer.LinePointCount = 3;
    drawer.Line(IPoint(0, 0), IPoint(11, 8), Params(MColorOp::AlphaBlend));
    drawer.LineF(DPoint(0.5, 0), DPoint(11, 8.5), Params(MColorOp::AlphaBlend));
    EXPECT_EQ(target.PenPoint, IPoint(3, 4));
    EXPECT_EQ(target.PenPointF, DPoint(5.5, 6.5));
    EXPECT_EQ(drawer.LinePointCount, 3);
}

TEST(MDrawerToMBitmapLines, TheWidthPlaysNoPart)
{
    for (int width : {0, 5, -3, 1000})
    {
        // Twin bitmaps take the same lines, one with width 1 and one with the width under test.
        // Equal bytes mean that zero, negative and large widths neither thicken the line nor
        // suppress it.
        MBitmap one = Background(20, 14), other = Background(20, 14);
        MDrawerToMBitmap a(&one), b(&other);
        MColor const color(200, 30, 90, 170);
        a.Line(IPoint(1, 2), IPoint(18, 11), Params(MColorOp::AlphaBlend, color, 1));
        b.Line(IPoint(1, 2), IPoint(18, 11), Params(MColorOp::AlphaBlend, color, width));
        a.LineF(DPoint(0.3, 12.7), DPoint(17.2, 1.1), Params(MColorOp::Add, color, 1));
        b.LineF(DPoint(0.3, 12.7), DPoint(17.2, 1.1), Params(MColorOp::Add, color, width));
        EXPECT_EQ(Bytes(one), Bytes(other)) << width;
    }
}

TEST(MDrawerToMBitmapLines, NothingIsDrawnOnPalettisedOrEmptyBitmapsOrWithoutOne)
{
    MBitmap palette;
    palette.CreatePalletized(MVector2DT<int>(8, 8));
    // Copies the first 1032 + 64 = 1096 bytes from Pixels on, so a write anywhere in that stretch
    // shows, not just one to the 8 * 8 pixels.
    std::vector<unsigned char> const before(palette.Pixels, palette.Pixels + 1032 + 64);
    MDrawerToMBitmap drawer(&palette);
    drawer.Line(IPoint(0, 0), IPoint(7, 7), Params(MColorOp::Copy));
    drawer.LineF(DPoint(0, 0), DPoint(7, 7), Params(MColorOp::Copy));
    EXPECT_EQ(std::vector<unsigned char>(palette.Pixels, palette.Pixels + 1032 + 64), before);
    // A bitmap without storage: Pixels is null, and the last check shows that drawing did not
    // create any.
    MBitmap empty;
    MDrawerToMBitmap onEmpty(&empty);
    onEmpty.Line(IPoint(0, 0), IPoint(7, 7), Params(MColorOp::Copy));
    onEmpty.LineF(DPoint(0, 0), DPoint(7, 7), Params(MColorOp::Copy));
    MDrawerToMBitmap none;
    // Two calls, because the first LineTo of a chain merely places the pen. The second is the one
    // that could try to draw through the missing bitmap.
    none.LineTo(IPoint(1, 1), Params(MColorOp::Copy));
    none.LineTo(IPoint(5, 1), Params(MColorOp::Copy));
    none.Line(IPoint(0, 0), IPoint(7, 7), Params(MColorOp::Copy));
    none.LineF(DPoint(0, 0), DPoint(7, 7), Params(MColorOp::Copy));
    EXPECT_EQ(empty.Pixels, nullptr);
}

// Seeded segments over a 40 x 30 target under random clips, drawn with Add
// (so that every visit shows): drawn under the clip, each is the segment
// cut by MGeometry2D::ClipLine drawn under the whole target, with the
// pixels outside the clip left as they were. Inside the clip that is the
// full drawing itself; a segment that crosses the clip becomes the line
// between its cut ends, each of them an end point at full coverage.
TEST(MDrawerToMBitmapLines, AClippedLineIsTheLineBetweenItsClippedEndsMaskedToTheClip)
{
    // The fixed seed makes a failing segment number reproducible from run to run.
    std::mt19937 random(0xC11B);
    auto const uniform = [&](double low, double high)
    {
        // The generator yields 32-bit values, so dividing by 2^32 gives a number from 0 up to but
        // not including 1, and the result stays below high.
        return low + (high - low) * (random() / 4294967296.0);
    };
    int const w = 40, h = 30;
    int crossing = 0, inside = 0;
    for (int i = 0; i < 600; ++i)
    {
        // Odd rounds test the real line, even rounds the integer one. Both use the same way of
        // choosing points.
        bool const real = i % 2 == 1;
        // The corners may fall off the bitmap on either side, for example x1 = -2 or x2 = 44.
        MRectT<int> const clip(int(uniform(-3, 15)), int(uniform(-3, 10)), int(uniform(20, 45)), int(uniform(15, 35)));
        DPoint s(uniform(-15, 55), uniform(-15, 45)), e(uniform(-15, 55), uniform(-15, 45));
        // Every fifth segment is short, with both ends between 8 and 12, so that enough of them
        // lie wholly inside their clip for the second floor at the end.
        if (i % 5 == 0)
        {
            s = DPoint(uniform(8, 12), uniform(8, 12));
            e = DPoint(uniform(8, 12), uniform(8, 12));
        }
        if (!real)
        {
            // Drops the fractions here, so that the integer branch works on whole coordinates
            // throughout.
            s = DPoint(int(s.x), int(s.y));
            e = DPoint(int(e.x), int(e.y));
        }
        MLineParams const add = Params(MColorOp::Add, MColor(90, 255, 20, 255));
        MBitmap clipped = Background(w, h), full = Background(w, h);
        MBitmap const original = Background(w, h);
        MDrawerToMBitmap clippedDrawer(&clipped), fullDrawer(&full);
        clippedDrawer.SetClipRect(clip);
        // The clip is read back from the bitmap, since the expected cut must use the limits the
        // line really meets and not the rectangle that was asked for.
        MRectT<int> const bounds = clipped.ClipRect;
        bool drawn;
        if (real)
        {
            clippedDrawer.LineF(s, e, add);
            DPoint a = s, b = e;
            // ClipLine moves a and b in place and returns false if nothing of the segment is left.
            // In that case full stays plain background, which is also what the clipped drawing
            // must show.
            drawn = MGeometry2D::ClipLine(MRectT<double>(bounds.x1, bounds.y1, bounds.x2, bounds.y2), a, b);
            if (drawn)
                fullDrawer.LineF(a, b, add);
            // The cut hands its ends back from left to right, so they are compared with the ends
            // in that order. If both are unchanged, the segment lay inside the clip.
            inside += drawn && a == (s.x <= e.x ? s : e) && b == (s.x <= e.x ? e : s);
        }
        else
        {
            IPoint const si(int(s.x), int(s.y)), ei(int(e.x), int(e.y));
            clippedDrawer.Line(si, ei, add);
            IPoint a = si, b = ei;
            drawn = MGeometry2D::ClipLine(bounds, a, b);
            if (drawn)
                fullDrawer.Line(a, b, add);
            inside += drawn && a == (si.x <= ei.x ? si : ei) && b == (si.x <= ei.x ? ei : si);
        }
        // Counts all segments with a visible part, the ones wholly inside included.
        crossing += drawn;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // The clip's right and bottom lines belong to it, hence <= on both ends.
                bool const in = x >= bounds.x1 && x <= bounds.x2 && y >= bounds.y1 && y <= bounds.y2;
                MColor const expected = in ? full.PixelAt(x, y) : original.PixelAt(x, y);
                ASSERT_EQ(clipped.PixelAt(x, y), expected) << "segment " << i << " pixel " << x << ", " << y;
            }
    }
    // Floors for the random choice: without them the pixel loop would also pass if nearly all
    // segments missed their clips.
    EXPECT_GE(crossing, 300);
    EXPECT_GE(inside, 80);
}

// End points far away, at infinity or NaN: every call ends, no byte
// outside the clip changes, and the visible part of a segment to a far or
// infinite point is drawn as the segment to its cut end.
TEST(MDrawerToMBitmapLines, FarOffAndNonFiniteEndPointsNeverTouchTheMoatAroundTheClip)
{
    // These values break the usual slope arithmetic: inf - inf is NaN, comparisons with NaN are
    // false, and converting 1e300 to int is undefined.
    double const inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    double const reals[] = {-1e9, 1e9, -inf, inf, nan, 7, 20.5, -3.25, 1e300, -1e300};
    int const ints[] = {
        std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -1000000000, 1000000000, 7, 20, -3};
    // On the 36 x 28 target this leaves a moat of five columns on the left and right, four rows
    // above and five below. A write just past the clip lands in it and is seen.
    MRectT<int> const clip(5, 4, 30, 22);
    for (MColorOp::Enum op : {MColorOp::AlphaBlend, MColorOp::Add, MColorOp::Copy})
    {
        // One target collects the strokes of all calls for an operation, so the moat is compared
        // once after thousands of lines.
        MBitmap target = Background(36, 28);
        MBitmap const original = Background(36, 28);
        MDrawerToMBitmap drawer(&target);
        drawer.SetClipRect(clip);
        MLineParams const params = Params(op, MColor(250, 10, 10, 190));
        for (double x1 : reals)
            for (double y1 : reals)
                for (double x2 : reals)
                    for (double y2 : {7.0, 1e9, -inf, nan, 20.5})
                    {
                        drawer.LineF(DPoint(x1, y1), DPoint(x2, y2), params);
                        // The pen keeps the point as given, so the next chain call starts from a
                        // far, infinite or NaN pen as well as ending at one.
                        drawer.LineToF(DPoint(x1, y1), params);
                        drawer.LineToF(DPoint(y2, x2), params);
                    }
        // Runs through 7^4 = 2401 combinations. From the smallest to the largest int the distance
        // is 2^32 - 1, which an int cannot hold.
        for (int x1 : ints)
            for (int y1 : ints)
                for (int x2 : ints)
                    for (int y2 : ints)
                    {
                        drawer.Line(IPoint(x1, y1), IPoint(x2, y2), params);
                        // The real chain has already raised the shared count, so even the first of
                        // these calls draws from PenPoint and does not merely place it.
                        drawer.LineTo(IPoint(x1, y2), params);
                    }
        int changedInside = 0;
        for (int y = 0; y < 28; ++y)
            for (int x = 0; x < 36; ++x)
            {
                bool const in = x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2;
                if (!in)
                    ASSERT_EQ(target.PixelAt(x, y), original.PixelAt(x, y))
                        << MColorOp::Names[op] << " " << x << ", " << y;
                else
                    changedInside += !(target.PixelAt(x, y) == original.PixelAt(x, y));
            }
        // Shows that lines did reach the inside. If all of them were refused, the moat check alone
        // would pass.
        EXPECT_GT(changedInside, 100) << MColorOp::Names[op];
    }
    // The segment from (10, 12) to infinity below runs straight down to the
    // clip's bottom row; one with a NaN end draws nothing.
    MBitmap target = Black(36, 28);
    MDrawerToMBitmap drawer(&target);
    drawer.SetClipRect(clip);
    MLineParams const add = Params(MColorOp::Add, MColor(255, 0, 0, 255));
    // Against an infinite drop the single step in x vanishes, so the line stays in column 10 and
    // paints rows 12 to 22, eleven pixels.
    drawer.LineF(DPoint(10, 12), DPoint(11, inf), add);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 36; ++x)
            EXPECT_EQ(target.PixelAt(x, y).R, x == 10 && y >= 12 && y <= 22 ? 255 : 0) << x << ", " << y;
    MBitmap untouched = Black(36, 28);
    MDrawerToMBitmap nanDrawer(&untouched);
    nanDrawer.LineF(DPoint(10, 12), DPoint(nan, 20), add);
    nanDrawer.LineF(DPoint(nan, nan), DPoint(10, 20), add);
    EXPECT_EQ(Bytes(untouched), Bytes(Black(36, 28)));
}

TEST(MDrawerToMBitmapLines, NoLineSlotAllocatesUnderAnyOperation)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    MBitmap target = Background(40, 30);
    MDrawerToMBitmap drawer(&target);
    drawer.SetClipRect(MRectT<int>(2, 1, 37, 27));
    long allocations = 0;
    {
        MAllocationTrap trap;
        // The valid operations and the refused values -1, 0 and 27, so the early return is
        // measured too.
        for (int op = -1; op <= 27; ++op)
        {
            MLineParams const params = Params(static_cast<MColorOp::Enum>(op), MColor(10, 200, 90, 140));
            // Both ends of the two single lines lie outside the clip, so the cutting code runs
            // under the trap as well.
            drawer.Line(IPoint(-5, 3), IPoint(45, 26), params);
            drawer.LineF(DPoint(-5.5, 28.25), DPoint(44.75, 0.5), params);
            // The targets shift with op, so a chain call does not land on its own pen, where it
            // would draw nothing.
            drawer.LineTo(IPoint(3 + op, 20), params);
            drawer.LineToF(DPoint(30.5, 2.5 + op), params);
        }
        drawer.LineFinish();
        allocations = trap.GetCount();
    }
    EXPECT_EQ(allocations, 0);
}
} // namespace MDrawerToMBitmapLinesTest
