// The software drawer's rounded-rectangle and gradient entries by their
// cases: what draws nothing, the order of the corners, the fill's radius
// limit, the gradient's strips, ends and opacity, the guard with each
// entry's place name, and that no entry allocates. The pixels under every
// operation are held to the numpy reference in
// MDrawerToMBitmapRoundRectsReferenceTest.cpp.
#include "drawer/MDrawerToMBitmap.h"

#include "drawer/DrawerTestSupport.h"
#include "drawer/MDrawerToMBitmapSlot.h"
#include "raster/MBitmapRoundRects.h"
#include "runtime/MException.h"
#include "support/realtime/MAllocationTrap.h"
#include "kernel/text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace MDrawerToMBitmapRoundRectsTest
{
using DrawerTestSupport::Bytes;
using DrawerTestSupport::Observe;
using DrawerTestSupport::Reported;
using DrawerTestSupport::StdError;
using DrawerTestSupport::Throwing;

// Builds pixels from position and seed alone, so two calls with the same arguments give equal
// bitmaps, which the byte comparisons below rely on. The casts keep the low eight bits, and alpha
// varies as well, so a drawing error in any channel shows. With seed 1, pixel (2, 1) is R = 2 * 37
// + 1 = 75, G = 53 + 7 = 60, B = 2 + 5 = 7, A = 4 * 19 + 1 = 77.
MBitmap Pattern(int w, int h, int seed)
{
    MBitmap bitmap(MVector2DT<int>(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.PixelAt(x, y) = MColor(std::uint8_t(x * 37 + seed), std::uint8_t(y * 53 + seed * 7),
                                          std::uint8_t(x * y + 5), std::uint8_t((x + 2 * y) * 19 + seed));
    return bitmap;
}

// The three entries over a rectangle with a colour and an operation.
struct Entry
{
    // Used in the failure messages to tell which entry went wrong.
    char const* name;
    // Takes the MDrawer base, so the call goes in by the interface that other drawers share.
    std::function<void(MDrawer&, MRectT<int>, MColorOp::Enum)> draw;
};

std::vector<Entry> Entries()
{
    // Both alphas lie below 255, so the entries are tried with translucent paint. The lambdas
    // capture the colours by value because they outlive this function's locals.
    MColor const color(90, 160, 30, 200), second(10, 250, 120, 90);
    return {
        {"RoundRectangle",
         [color](MDrawer& d, MRectT<int> r, MColorOp::Enum op)
         {
             d.RoundRectangle(r, 3, color, op);
         }},
        {"FillRoundRectangle",
         [color](MDrawer& d, MRectT<int> r, MColorOp::Enum op)
         {
             d.FillRoundRectangle(r, 3, color, op);
         }},
        {"FillRectangleGradient",
         [color, second](MDrawer& d, MRectT<int> r, MColorOp::Enum op)
         {
             d.FillRectangleGradient(r, color, second, MOrientation::Horizontal, op);
         }},
    };
}

TEST(MDrawerToMBitmapRoundRects, OperationsOutsideOneToTwentySixDrawNothing)
{
    // 0 and 27 are the nearest values outside the valid range; the extremes would expose an index
    // or a subtraction made before the range check.
    int const ops[] = {0, 27, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    for (Entry const& entry : Entries())
        for (int op : ops)
        {
            // A fresh bitmap for each pair, so a stray pixel is charged to the operation that drew
            // it.
            MBitmap target = Pattern(16, 12, 1);
            // Cleared after the pattern is written, so the check below sees only what the entry
            // itself sets.
            target.Flags.Exclude(MBaseBitmap::Modified);
            std::vector<unsigned char> const before = Bytes(target);
            MDrawerToMBitmap drawer(&target);
            entry.draw(drawer, MRectT<int>(1, 1, 14, 10), static_cast<MColorOp::Enum>(op));
            EXPECT_EQ(Bytes(target), before) << entry.name << " with operation " << op;
            EXPECT_FALSE(target.IsModified()) << entry.name << " with operation " << op;
        }
    // Nor without a bitmap.
    MDrawerToMBitmap bare;
    // There are no pixels to compare here: the calls only have to return, with a valid operation
    // so that the operation check cannot be what ends them.
    for (Entry const& entry : Entries())
        entry.draw(bare, MRectT<int>(1, 1, 14, 10), MColorOp::Add);
}

TEST(MDrawerToMBitmapRoundRects, CornersInAnyOrderDrawAsTheOrderedRectangle)
{
    // In turn: both axes reversed, only y reversed, only x reversed.
    MRectT<int> const swapped[] = {MRectT<int>(10, 8, 2, 3), MRectT<int>(2, 8, 10, 3), MRectT<int>(10, 3, 2, 8)};
    for (Entry const& entry : Entries())
        for (MColorOp::Enum op : {MColorOp::Add, MColorOp::Copy, MColorOp::Invert})
        {
            MBitmap ordered = Pattern(16, 12, 2);
            MDrawerToMBitmap drawer(&ordered);
            entry.draw(drawer, MRectT<int>(2, 3, 10, 8), op);
            for (MRectT<int> const& rect : swapped)
            {
                // The same seed as for the ordered bitmap, so equal bytes afterwards mean equal
                // drawing. For the gradient this also means that reversed corners do not swap the
                // two colours.
                MBitmap target = Pattern(16, 12, 2);
                MDrawerToMBitmap other(&target);
                entry.draw(other, rect, op);
                EXPECT_EQ(Bytes(target), Bytes(ordered)) << entry.name << " " << MColorOp::Names[op];
            }
        }
}

TEST(MDrawerToMBitmapRoundRects, FillDrawsWithTheRadiusLimitedToHalfTheSmallerSide)
{
    // (rect, radius, the radius the member draws it with)
    struct Case
    {
        MRectT<int> rect;
        // The limit is half the smaller difference between the inclusive corners, not half the
        // pixel count: 0 to 9 is ten pixels but gives 9 / 2 = 4, while 0 to 10 gives 5. It works
        // only downwards, so -4 reaches the member unchanged, and a single pixel has the limit 0.
        int radius, drawn;
    };
    Case const cases[] = {
        {MRectT<int>(0, 0, 4, 2), 10, 1},  {MRectT<int>(0, 0, 4, 2), -4, -4}, {MRectT<int>(3, 3, 3, 3), 5, 0},
        {MRectT<int>(0, 0, 9, 9), 100, 4}, {MRectT<int>(0, 0, 10, 10), 9, 5}, {MRectT<int>(1, 2, 12, 7), 2, 2},
    };
    for (Case const& c : cases)
    {
        // Both start from the same pattern; one is drawn through the drawer, the other by the
        // member with the radius already limited.
        MBitmap byEntry = Pattern(16, 12, 3), byMember = Pattern(16, 12, 3);
        MDrawerToMBitmap(&byEntry).FillRoundRectangle(c.rect, c.radius, MColor(200, 10, 60, 180), MColorOp::Add);
        byMember.FillRoundRectangle(c.rect, c.drawn, MColorOp::AddOp{MColor(200, 10, 60, 180)});
        EXPECT_EQ(Bytes(byEntry), Bytes(byMember)) << "radius " << c.radius;
    }
}

// A drawer that records the strips the gradient fills.
class StripRecorder : public MDrawerToMBitmap
{
public:
    using MDrawerToMBitmap::MDrawerToMBitmap;
    // Notes the arguments before passing them on, so a strip is listed even when its operation
    // paints nothing. The gradient has to call this virtual method for each strip; if it wrote
    // pixels directly, the list would stay empty.
    void FillRectangle(MRectT<int> rect, MColor color, MColorOp::Enum op) override
    {
        strips.push_back({rect, color, op});
        MDrawerToMBitmap::FillRectangle(rect, color, op);
    }
    struct Strip
    {
        MRectT<int> rect;
        MColor color;
        MColorOp::Enum op;
        // Compares rectangle, colour and operation, which lets whole strip lists be checked with a
        // single EXPECT_EQ, order included.
        friend bool operator==(Strip const&, Strip const&) = default;
    };
    // In call order. It grows over all draws of one recorder, so a test clears it between draws.
    std::vector<Strip> strips;
};

TEST(MDrawerToMBitmapGradient, FillsOneStripPerColumnOrRowThroughTheVirtualFillRectangle)
{
    MColor const first(0, 0, 0, 255), second(255, 100, 10, 255);
    MBitmap target(MVector2DT<int>(8, 6));
    StripRecorder drawer(&target);
    // Columns over x = 0..3: t = 0, 85, 170, 255; each byte
    // (second * t + first * (255 - t) + 127) / 255.
    drawer.FillRectangleGradient(MRectT<int>(3, 4, 0, 1), first, second, MOrientation::Horizontal, MColorOp::Max);
    using Strip = StripRecorder::Strip;
    // The corners were given reversed, yet the strips run from left to right with y from 1 to 4.
    // For t = 85 the bytes are (255 * 85 + 127) / 255 = 85, (100 * 85 + 127) / 255 = 33 and (10 *
    // 85 + 127) / 255 = 3; alpha is 255 at both ends and stays so.
    EXPECT_EQ(drawer.strips, (std::vector<Strip>{{MRectT<int>(0, 1, 0, 4), first, MColorOp::Max},
                                                 {MRectT<int>(1, 1, 1, 4), MColor(85, 33, 3, 255), MColorOp::Max},
                                                 {MRectT<int>(2, 1, 2, 4), MColor(170, 67, 7, 255), MColorOp::Max},
                                                 {MRectT<int>(3, 1, 3, 4), second, MColorOp::Max}}));
    // Rows for every orientation but 1; the operation reaches FillRectangle
    // unchanged, also one that draws nothing.
    for (int orientation : {2, 0, 7})
        for (int op : {3, 0, 27})
        {
            drawer.strips.clear();
            drawer.FillRectangleGradient(MRectT<int>(1, 0, 6, 2), first, second,
                                         static_cast<MOrientation::Enum>(orientation), static_cast<MColorOp::Enum>(op));
            // Three rows give t = 0, 255 / 2 = 127 and 255. The middle bytes are (255 * 127 + 127)
            // / 255 = 127, (100 * 127 + 127) / 255 = 50 and (10 * 127 + 127) / 255 = 5.
            EXPECT_EQ(drawer.strips,
                      (std::vector<Strip>{{MRectT<int>(1, 0, 6, 0), first, MColorOp::Enum(op)},
                                          {MRectT<int>(1, 1, 6, 1), MColor(127, 50, 5, 255), MColorOp::Enum(op)},
                                          {MRectT<int>(1, 2, 6, 2), second, MColorOp::Enum(op)}}))
                << "orientation " << orientation << " operation " << op;
        }
    // Only the strips inside the clip, each with its colour of the whole
    // rectangle; the other axis is left to FillRectangle.
    drawer.strips.clear();
    // Leaves column 2 only, and rows 2 and 3.
    drawer.SetClipRect(MRectT<int>(2, 2, 2, 3));
    drawer.FillRectangleGradient(MRectT<int>(0, 0, 3, 5), first, second, MOrientation::Horizontal, MColorOp::Max);
    // Column 2 of 0 to 3 keeps t = 2 * 255 / 3 = 170; counting from the clip's edge would have
    // given it the first colour. The strip still spans y from 0 to 5, although the clip is
    // shorter.
    EXPECT_EQ(drawer.strips, (std::vector<Strip>{{MRectT<int>(2, 0, 2, 5), MColor(170, 67, 7, 255), MColorOp::Max}}));
}

TEST(MDrawerToMBitmapGradient, EndsAreExactlyTheTwoColoursAndOpaqueColoursStayOpaque)
{
    // Red and blue rise while green falls, so the mixing is checked in both directions.
    MColor const first(10, 200, 30, 255), second(250, 0, 130, 255);
    // On transparent black, AlphaBlend with two opaque colours: every strip
    // is opaque and takes the block fill, alpha included.
    MBitmap target(MVector2DT<int>(256, 10));
    target.Fill(MColor(0, 0, 0, 0));
    MDrawerToMBitmap(&target).FillRectangleGradient(MRectT<int>(0, 0, 255, 9), first, second, MOrientation::Horizontal,
                                                    MColorOp::AlphaBlend);
    for (int y = 0; y < 10; ++y)
    {
        EXPECT_EQ(target.PixelAt(0, y), first);
        EXPECT_EQ(target.PixelAt(255, y), second);
        // ASSERT rather than EXPECT, so a wrong alpha stops the test at the first pixel instead of
        // reporting up to 2560 of them.
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(target.PixelAt(x, y).A, 255) << x << ", " << y;
    }
    // t = x here: x = 128 gives (250 * 128 + 10 * 127 + 127) / 255 = 130,
    // (200 * 127 + 127) / 255 = 100, (130 * 128 + 30 * 127 + 127) / 255 = 80.
    EXPECT_EQ(target.PixelAt(128, 4), MColor(130, 100, 80, 255));

    // One pixel wide: the one column in the first colour.
    MBitmap column(MVector2DT<int>(4, 4));
    column.Fill(MColor(0, 0, 0, 0));
    // First and last column coincide, so the span is 0 and t cannot be found by dividing by it.
    MDrawerToMBitmap(&column).FillRectangleGradient(MRectT<int>(2, 0, 2, 3), first, second, MOrientation::Horizontal,
                                                    MColorOp::Copy);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(column.PixelAt(x, y), x == 2 ? first : MColor(0, 0, 0, 0)) << x << ", " << y;
}

TEST(MDrawerToMBitmapGradient, RectangleBeyondTheIntRangeTakesEachStripsShareOfTheWholeSpan)
{
    // x = 0 lies 2^31 columns into a span of 2^32 - 1: t = 127.
    MColor const first(0, 0, 0, 255), second(255, 255, 255, 255);
    MBitmap target(MVector2DT<int>(4, 2));
    StripRecorder drawer(&target);
    // The difference of these corners does not fit an int, so the span and the offset need wider
    // arithmetic: 2^31 * 255 / (2^32 - 1) is just above 127.5 and truncates to 127.
    drawer.FillRectangleGradient(MRectT<int>(std::numeric_limits<int>::min(), 0, std::numeric_limits<int>::max(), 1),
                                 first, second, MOrientation::Horizontal, MColorOp::Copy);
    // Only the bitmap's four columns are filled, not the whole span. The assertion comes first
    // because the lines below index the list.
    ASSERT_EQ(drawer.strips.size(), 4u);
    EXPECT_EQ(drawer.strips[0].rect, MRectT<int>(0, 0, 0, 1));
    EXPECT_EQ(drawer.strips[0].color, MColor(127, 127, 127, 255));
    EXPECT_EQ(drawer.strips[3].rect, MRectT<int>(3, 0, 3, 1));
}

// A drawer whose strips throw after the second.
template <class Exception>
class ThrowingStrips : public MDrawerToMBitmap
{
public:
    using MDrawerToMBitmap::MDrawerToMBitmap;
    // Counts before it draws: calls 1 and 2 reach the base class, and call 3 throws with nothing
    // of its strip painted.
    void FillRectangle(MRectT<int> rect, MColor color, MColorOp::Enum op) override
    {
        if (++filled > 2)
            throw Exception(MStringT<60>("thrown while filling"));
        MDrawerToMBitmap::FillRectangle(rect, color, op);
    }
    // Belongs to the one drawer, so each temporary drawer in the test below starts again at 0.
    int filled = 0;
};

TEST(MDrawerToMBitmapRoundRects, GuardEndsAnMExceptionQuietlyAndReportsAnyOtherWithTheEntrysName)
{
    // The observer is global state, so the former one is kept and put back at the end of the test.
    MFatalExceptionObserver const previous = MSetFatalExceptionObserver(&Observe);
    // Used for both ends of the gradient, which makes every strip the same colour and leaves a
    // single colour to look for.
    MColor const paint(9, 8, 7, 255);
    for (bool ours : {true, false})
    {
        // The gradient's own guard, around the strips.
        Reported.clear();
        MBitmap target(MVector2DT<int>(6, 2));
        target.Fill(MColor(0, 0, 0, 0));
        // The exception type is a template argument, so the choice made at run time needs two
        // separate calls.
        if (ours)
            ThrowingStrips<MException>(&target).FillRectangleGradient(MRectT<int>(0, 0, 5, 1), paint, paint,
                                                                      MOrientation::Horizontal, MColorOp::Copy);
        else
            ThrowingStrips<StdError>(&target).FillRectangleGradient(MRectT<int>(0, 0, 5, 1), paint, paint,
                                                                    MOrientation::Horizontal, MColorOp::Copy);
        // An MException ends the entry without a report; the other type leaves exactly one line,
        // made of the prefix and the place name. In both cases the exception must not leave the
        // entry.
        EXPECT_EQ(Reported,
                  ours ? std::vector<std::string>()
                       : std::vector<std::string>{"SYSTEM EXCEPTION! MDrawerToMBitmap::FillRectangleGradient"});
        // The two strips filled before the throw stay.
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(target.PixelAt(x, 0), x < 2 ? paint : MColor(0, 0, 0, 0)) << x;

        // The rounded rectangles' members under the slot scheme with their
        // place names: the pixels drawn before the throw stay.
        for (char const* place : {"MDrawerToMBitmap::RoundRectangle", "MDrawerToMBitmap::FillRoundRectangle"})
        {
            Reported.clear();
            MBitmap shape(MVector2DT<int>(8, 2));
            shape.Fill(MColor(0, 0, 0, 0));
            // The operand is handed on by value, so its count lives out here and is reached
            // through a pointer. Declared inside the loop, it starts at 0 for each place.
            int drawn = 0;
            bool const outline = std::string(place) == "MDrawerToMBitmap::RoundRectangle";
            // Run is called directly because the entries offer no way to pass in a throwing
            // operand. The operand it supplies is used only for its colour, which a throwing one
            // then carries.
            MDrawerToMBitmapSlot::Run(&shape, place, MColorOp::Add, paint,
                                      [&](MBitmap& bitmap, auto operand)
                                      {
                                          // A single row with radius 0 leaves no corners to round,
                                          // so the pixels come in a plain run and the ones drawn
                                          // before the throw can be told by x.
                                          MRectT<int> const row(0, 0, 7, 0);
                                          // Generic, because the two throwing operands are
                                          // different types.
                                          auto const draw = [&](auto op)
                                          {
                                              if (outline)
                                                  bitmap.RoundRectangle(row, 0, op);
                                              else
                                                  bitmap.FillRoundRectangle(row, 0, op);
                                          };
                                          if (ours)
                                              draw(Throwing<MException>{operand.Color, &drawn});
                                          else
                                              draw(Throwing<StdError>{operand.Color, &drawn});
                                      });
            EXPECT_EQ(Reported, ours ? std::vector<std::string>()
                                     : std::vector<std::string>{std::string("SYSTEM EXCEPTION! ") + place});
            // Pixels 0 to 2 were painted before the throw and are not rolled back.
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(shape.PixelAt(x, 0), x < 3 ? paint : MColor(0, 0, 0, 0)) << place << " " << x;
        }
    }
    // The EXPECT checks above carry on after a failure, so a failed one does not skip this.
    MSetFatalExceptionObserver(previous);
}

TEST(MDrawerToMBitmapRoundRects, NoEntryAllocatesUnderAnyOperation)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    MBitmap target = Pattern(16, 12, 4);
    MDrawerToMBitmap drawer(&target);
    // One pixel smaller than the drawn rectangle on every side, so the clipped paths are covered
    // too.
    drawer.SetClipRect(MRectT<int>(1, 1, 14, 10));
    // Built before the trap starts, since filling the vector allocates by itself.
    auto const entries = Entries();
    long allocations = 0;
    {
        MAllocationTrap trap;
        // From -1 to 27, so the operations that draw nothing are counted along with the valid
        // ones.
        for (Entry const& entry : entries)
            for (int op = -1; op <= 27; ++op)
                entry.draw(drawer, MRectT<int>(0, 0, 15, 11), static_cast<MColorOp::Enum>(op));
        // Read while the trap is alive, but checked after its scope, so that nothing the test
        // framework allocates is counted.
        allocations = trap.GetCount();
    }
    EXPECT_EQ(allocations, 0);
}
} // namespace MDrawerToMBitmapRoundRectsTest
