// The composite operations of MDrawer against a drawer that records every
// slot it is handed: each expectation is the list of primitive calls, with
// the rectangles worked out by hand from the operation's rules.
#include "drawer/MDrawer.h"

#include "bitmap/MBitmap.h"
#include "drawer/MDrawerEnums.h"
#include "drawer/MRectangleDrawParams.h"
#include "drawer/RecordingDrawer.h"
#include "kernel/text/MStringTestSupport.h"
#include "runtime/MException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace MDrawerCompositeTest
{
using RecordingDrawerSupport::Recorder;
using RecordingDrawerSupport::Str;
using Calls = std::vector<std::string>;

// Names a bitmap by its address, so an expected line matches only when the drawer handed on this
// very object and not a copy. The text must be made from the same variable that is passed to the
// drawer.
std::string At(MBitmap const& bitmap)
{
    return Str(static_cast<void const*>(&bitmap));
}

// The left edge is the centre minus size / 2 in whole numbers and the right edge lies size - 1
// further on. Width 5 around 10 gives 10 - 2 = 8 to 12; height 4 around 10 gives 8 to 11.
TEST(MDrawerComposite, StretchBltCenterPutsTheOddPixelRightAndBelow)
{
    MBitmap bitmap(MVector2DT<int>(7, 3));
    std::string const B = At(bitmap);
    struct Case
    {
        MVector2DT<int> centre, size;
        // The destination as the recorder writes it: x1 y1 x2 y2 with both ends inclusive, so a 1
        // x 1 size gives the same point twice.
        char const* dest;
    } const cases[] = {
        {{10, 10}, {5, 4}, "(8 8 12 11)"},
        {{0, 0}, {4, 5}, "(-2 -2 1 2)"},
        {{3, 4}, {1, 1}, "(3 4 3 4)"},
    };
    for (Case const& c : cases)
    {
        Recorder drawer;
        drawer.StretchBltCenter(c.centre, bitmap, c.size, 90, MColorOp::Add);
        // The source is the whole 7 x 3 bitmap, (0 0 6 2) with inclusive ends. The last two
        // numbers are the opacity, 90, and the numeric value of MColorOp::Add, 15, which ends the
        // other Add lines in these tests too.
        EXPECT_EQ(drawer.calls, Calls{"StretchBlt " + std::string(c.dest) + " " + B + " (0 0 6 2) 90 15"});
    }
}

// The image is scaled to the width of dest, and its height follows from the aspect: 100 x 50 into
// a width of 200 doubles it to 100 rows, 0 to 99. Rows 100 to 299 are then left alone, filled with
// a colour or covered by stretched bottom rows, depending on the two arguments after the bitmap.
TEST(MDrawerComposite, StretchBltBottomStretchKeepsTheAspectAndFillsOrStretchesTheRest)
{
    MBitmap bitmap(MVector2DT<int>(100, 50));
    std::string const B = At(bitmap);
    MColor const red(200, 10, 20, 255);
    struct Case
    {
        char const* what;
        MRectT<int> dest;
        // How many rows at the bottom of the source are stretched over the rest; 0 leaves the rest
        // to the colour. With 10, source rows 0 to 39 take 80 rows at the doubled scale, and
        // source rows 40 to 49 cover rows 80 to 299.
        int rows;
        // Used for the rest when no rows are stretched. Its alpha is combined with the opacity, so
        // 255 at opacity 128 is drawn as 128. With ten stretched rows the colour plays no part,
        // although it is opaque red in that case.
        MColor color;
        Calls expected;
    } const cases[] = {
        {"a transparent colour leaves the rest",
         {0, 0, 199, 299},
         0,
         MColor(),
         {"StretchBlt (0 0 199 99) " + B + " (0 0 99 49) 128 15"}},
        {"the colour fills the rest at the opacity",
         {0, 0, 199, 299},
         0,
         red,
         {"StretchBlt (0 0 199 99) " + B + " (0 0 99 49) 128 15",
          "FillRectangle (0 100 199 299) " + Str(MColor(200, 10, 20, 128)) + " 15"}},
        {"the last ten rows stretched over the last 220",
         {0, 0, 199, 299},
         10,
         red,
         {"StretchBlt (0 0 199 79) " + B + " (0 0 99 39) 128 15",
          "StretchBlt (0 80 199 299) " + B + " (0 40 99 49) 128 15"}},
        {"no rest under an image taller than dest",
         {5, 5, 204, 54},
         0,
         red,
         {"StretchBlt (5 5 204 104) " + B + " (0 0 99 49) 128 15"}},
    };
    for (Case const& c : cases)
    {
        Recorder drawer;
        // In the last case dest is 50 rows high but the scaled image needs 100, and the expected
        // blit runs down to row 104, past the bottom of dest at 54. The height is not cut to dest,
        // so a caller that needs it cut has to rely on the clip rectangle.
        drawer.StretchBltBottomStretch(c.dest, bitmap, c.rows, c.color, 128, MColorOp::Add);
        EXPECT_EQ(drawer.calls, c.expected) << c.what;
    }
    // An empty bitmap has no aspect: nothing, and no division by its size.
    MBitmap empty;
    Recorder drawer;
    drawer.StretchBltBottomStretch(MRectT<int>(0, 0, 199, 299), empty, 10, red, 255, MColorOp::Copy);
    EXPECT_TRUE(drawer.calls.empty());
}

// The values 0 to 3 each choose a blit, and the bit of value 4 turns the drawing off whatever the
// lower bits say, hence nothing for 4, 5 and 7. Values with other bits, such as 8 and -128, also
// draw nothing and raise no exception here, unlike in CheckLayout.
TEST(MDrawerComposite, FillBltPicksTheBlitOfItsLayoutAndSkipsDisabledAndInvalidOnes)
{
    MBitmap bitmap(MVector2DT<int>(8, 8));
    std::string const B = At(bitmap);
    // The tail shared by the four blits: dest, bitmap, source, opacity and operation pass through
    // unchanged, so the cases differ in the slot name alone.
    std::string const args = " (1 2 30 40) " + B + " (2 2 5 5) 77 15";
    struct Case
    {
        int layout;
        Calls expected;
    } const cases[] = {
        {0, {"StretchBlt" + args}},
        {1, {"StretchBltV" + args}},
        {2, {"StretchBltH" + args}},
        {3, {"PatBltFromRect" + args}},
        {4, {}},
        {5, {}},
        {7, {}},
        {8, {}},
        {-128, {}},
    };
    for (Case const& c : cases)
    {
        Recorder drawer;
        // The layout is narrowed to char because the set is stored in one; -128 stands for the top
        // bit alone when char is signed.
        drawer.FillBlt(MRectT<int>(1, 2, 30, 40), bitmap, MRectT<int>(2, 2, 5, 5), MSet<char>(char(c.layout)), 77,
                       MColorOp::Add);
        EXPECT_EQ(drawer.calls, c.expected) << c.layout;
    }
    MBitmap empty;
    Recorder drawer;
    drawer.FillBlt(MRectT<int>(1, 2, 30, 40), empty, MRectT<int>(0, 0, 3, 3), MSet<char>(0), 255, MColorOp::Copy);
    EXPECT_TRUE(drawer.calls.empty());
}

// A value passes when it lies in 0 to 3 or has the disabling bit 4 set, whatever else is in it. So
// 12 (8 + 4) and -124 (bits 0x84) are accepted, while 8, 9 (8 + 1), 35 (32 + 3) and -128 (0x80)
// lack that bit and are refused.
TEST(MDrawerComposite, CheckLayoutRefusesWhatFillBltCannotLayOut)
{
    for (int layout : {0, 1, 2, 3, 4, 5, 6, 7, 12, -124})
        EXPECT_NO_THROW(MBitmapFill::CheckLayout(MSet<char>(char(layout)))) << layout;
    for (int layout : {8, 9, 16, 35, -128})
    {
        try
        {
            MBitmapFill::CheckLayout(MSet<char>(char(layout)));
            // Reached only if CheckLayout returned. ADD_FAILURE records the failure without
            // leaving the test, so the remaining layouts are still tried.
            ADD_FAILURE() << layout << " passed";
        }
        catch (MException const& e)
        {
            EXPECT_EQ(Text(e.GetMessage()), "Invalid bitmap layout flags specified for processing.");
        }
    }
}

// Source and dest are both 10 x 10 in the two cases, so a plain BitBlt from the source's top left
// (4 6) is enough. That holds for no corners at any scale, and for corners at scale 1. The
// returned scale is 1.0 even where 2.5 was asked, because without corners there is nothing to
// scale.
TEST(MDrawerComposite, StretchBltWithCornersIsOneBlitWhenNothingIsScaled)
{
    MBitmap bitmap(MVector2DT<int>(20, 20));
    std::string const B = At(bitmap);
    struct Case
    {
        MVector2DT<int> corner;
        double scale;
    } const cases[] = {{{0, 0}, 2.5}, {{5, 5}, 1.0}};
    for (Case const& c : cases)
    {
        Recorder drawer;
        double const used = drawer.StretchBltWithCorners(MRectT<int>(30, 40, 39, 49), bitmap, MRectT<int>(4, 6, 13, 15),
                                                         c.corner, 0, 0, 0, 99, MColorOp::Add, c.scale);
        EXPECT_EQ(used, 1.0);
        EXPECT_EQ(drawer.calls, Calls{"BitBlt (30 40 39 49) " + B + " (4 6) 99 15"});
    }
    // Without corners a dest of another size is only the centre.
    Recorder drawer;
    // The three numbers after the corner are the layouts of the centre, of the top and bottom
    // edges, and of the left and right edges. Here only the first matters: 3 makes the centre a
    // pattern blit over the whole of dest.
    EXPECT_EQ(drawer.StretchBltWithCorners(MRectT<int>(0, 0, 49, 9), bitmap, MRectT<int>(0, 0, 19, 19),
                                           MVector2DT<int>(0, 0), 3, 1, 2, 99, MColorOp::Add, 2.0),
              1.0);
    EXPECT_EQ(drawer.calls, Calls{"PatBltFromRect (0 0 49 9) " + B + " (0 0 19 19) 99 15"});
    // An empty bitmap draws nothing.
    MBitmap empty;
    Recorder none;
    EXPECT_EQ(none.StretchBltWithCorners(MRectT<int>(0, 0, 49, 9), empty, MRectT<int>(0, 0, 19, 19),
                                         MVector2DT<int>(4, 4), 0, 0, 0, 99, MColorOp::Add, 1.0),
              1.0);
    EXPECT_TRUE(none.calls.empty());
}

// A corner of 10 on a 15-pixel bitmap is clamped to 7; with room for two
// corners each way they are copied 1:1. The fills are told apart by their
// blits: centre Pattern, top and bottom HPattern, left and right VPattern.
TEST(MDrawerComposite, StretchBltWithCornersCopiesClampedCornersOneToOne)
{
    // Clamping to 7 leaves one source row and column, number 7, for the edges and the centre, and
    // the far corners start at 8. In the 30-pixel dest the corners take 0 to 6 and 23 to 29, and
    // the middle is 7 to 22.
    MBitmap bitmap(MVector2DT<int>(15, 15));
    std::string const B = " " + At(bitmap) + " ";
    Recorder drawer;
    double const used = drawer.StretchBltWithCorners(MRectT<int>(0, 0, 29, 29), bitmap, MRectT<int>(0, 0, 14, 14),
                                                     MVector2DT<int>(10, 10), 3, 1, 2, 255, MColorOp::Copy, 1.0);
    EXPECT_EQ(used, 1.0);
    // The vector is compared in order, so the sequence is fixed too: top and bottom edges, the
    // four corners, left and right edges, centre. Changing the order in the drawer fails this test
    // even if the picture stays the same.
    EXPECT_EQ(drawer.calls, (Calls{
                                "StretchBltV (7 0 22 6)" + B + "(7 0 7 6) 255 12",
                                "StretchBltV (7 23 22 29)" + B + "(7 8 7 14) 255 12",
                                "BitBlt (0 0 6 6)" + B + "(0 0) 255 12",
                                "BitBlt (0 23 6 29)" + B + "(0 8) 255 12",
                                "BitBlt (23 0 29 6)" + B + "(8 0) 255 12",
                                "BitBlt (23 23 29 29)" + B + "(8 8) 255 12",
                                "StretchBltH (0 7 6 22)" + B + "(0 7 6 7) 255 12",
                                "StretchBltH (23 7 29 22)" + B + "(8 7 14 7) 255 12",
                                "PatBltFromRect (7 7 22 22)" + B + "(7 7 7 7) 255 12",
                            }));
}

// A 40-pixel bitmap with corners of 8 into a dest 10 wide: the scale is
// 9 / 16 and the corners are stretched to 4 x 4.
TEST(MDrawerComposite, StretchBltWithCornersScalesCornersThatDoNotFit)
{
    // The narrow side decides for both directions: (10 - 1) / (2 * 8) = 0.5625, although the
    // height of 100 would have room for full corners. 8 * 0.5625 = 4.5 is cut to 4, which leaves
    // columns 4 and 5 for the middle. The source pieces keep their unscaled size, 8 to 31 in the
    // middle.
    MBitmap bitmap(MVector2DT<int>(40, 40));
    std::string const B = " " + At(bitmap) + " ";
    Recorder drawer;
    double const used = drawer.StretchBltWithCorners(MRectT<int>(0, 0, 9, 99), bitmap, MRectT<int>(0, 0, 39, 39),
                                                     MVector2DT<int>(8, 8), 0, 0, 0, 255, MColorOp::Copy, 1.0);
    // An exact comparison is possible because 9 / 16 has an exact binary representation.
    EXPECT_EQ(used, 0.5625);
    EXPECT_EQ(drawer.calls, (Calls{
                                "StretchBlt (4 0 5 3)" + B + "(8 0 31 7) 255 12",
                                "StretchBlt (4 96 5 99)" + B + "(8 32 31 39) 255 12",
                                "StretchBlt (0 0 3 3)" + B + "(0 0 7 7) 255 12",
                                "StretchBlt (0 96 3 99)" + B + "(0 32 7 39) 255 12",
                                "StretchBlt (6 0 9 3)" + B + "(32 0 39 7) 255 12",
                                "StretchBlt (6 96 9 99)" + B + "(32 32 39 39) 255 12",
                                "StretchBlt (0 4 3 95)" + B + "(0 8 7 31) 255 12",
                                "StretchBlt (6 4 9 95)" + B + "(32 8 39 31) 255 12",
                                "StretchBlt (4 4 5 95)" + B + "(8 8 31 31) 255 12",
                            }));
}

// A scale that is not a number, or negative, gives no corners (and no
// undefined conversion): only the centre piece is drawn.
TEST(MDrawerComposite, StretchBltWithCornersWithoutAUsableScaleDrawsOnlyTheCentre)
{
    // The returned 0.0 tells the caller that no corner was drawn. The source piece is still the
    // bitmap without its 8-pixel corners, (8 8 31 31), now stretched over the whole 60 x 60 dest,
    // and no empty edge or corner blits are made.
    MBitmap bitmap(MVector2DT<int>(40, 40));
    std::string const B = " " + At(bitmap) + " ";
    for (double scale : {std::numeric_limits<double>::quiet_NaN(), -2.0})
    {
        Recorder drawer;
        EXPECT_EQ(drawer.StretchBltWithCorners(MRectT<int>(0, 0, 59, 59), bitmap, MRectT<int>(0, 0, 39, 39),
                                               MVector2DT<int>(8, 8), 0, 0, 0, 255, MColorOp::Copy, scale),
                  0.0);
        EXPECT_EQ(drawer.calls, Calls{"StretchBlt (0 0 59 59)" + B + "(8 8 31 31) 255 12"});
    }
}

// The default gradient in one-pixel strips across the clip rectangle, each
// byte (to * t + from * (255 - t) + 127) / 255 at t = 255 * i / span.
TEST(MDrawerComposite, DefaultGradientStripsRunFromOneColourToTheOther)
{
    // For five rows the span is 4, so t takes the values 0, 63, 127, 191 and 255. Red in the
    // second row is (250 * 63 + 10 * 192 + 127) / 255 = 17797 / 255 = 69. Alpha is blended in the
    // same way, from 0 to 255. A single column has a span of 0 and must not reach the division; it
    // takes the first colour.
    MColor const black(0, 0, 0, 255), white(255, 255, 255, 255);
    MColor const from(10, 200, 0, 0), to(250, 0, 100, 255);
    struct Case
    {
        char const* what;
        MRectT<int> rect;
        MColor from, to;
        MOrientation::Enum orientation;
        Calls expected;
    } const cases[] = {
        {"one column uses from only",
         {3, 0, 3, 9},
         black,
         white,
         MOrientation::Horizontal,
         {"FillRectangle (3 0 3 9) " + Str(black) + " 15"}},
        {"two columns give from then to",
         {3, 0, 4, 9},
         black,
         white,
         MOrientation::Horizontal,
         {"FillRectangle (3 0 3 9) " + Str(black) + " 15", "FillRectangle (4 0 4 9) " + Str(white) + " 15"}},
        {"five rows",
         {0, 2, 9, 6},
         from,
         to,
         MOrientation::Vertical,
         {"FillRectangle (0 2 9 2) " + Str(from) + " 15",
          "FillRectangle (0 3 9 3) " + Str(MColor(69, 151, 25, 63)) + " 15",
          "FillRectangle (0 4 9 4) " + Str(MColor(130, 100, 50, 127)) + " 15",
          "FillRectangle (0 5 9 5) " + Str(MColor(190, 50, 75, 191)) + " 15",
          "FillRectangle (0 6 9 6) " + Str(to) + " 15"}},
        {"only the rows inside the clip rectangle",
         {0, 97, 9, 101},
         from,
         to,
         MOrientation::Vertical,
         {"FillRectangle (0 97 9 97) " + Str(from) + " 15",
          "FillRectangle (0 98 9 98) " + Str(MColor(69, 151, 25, 63)) + " 15",
          "FillRectangle (0 99 9 99) " + Str(MColor(130, 100, 50, 127)) + " 15"}},
        {"an inverted rectangle", {5, 5, 4, 9}, from, to, MOrientation::Horizontal, {}},
    };
    for (Case const& c : cases)
    {
        Recorder drawer;
        // The clip rectangle of the recorder ends at row 99, so a gradient over rows 97 to 101
        // gives three strips. Their colours equal those of the unclipped five-row case, which
        // shows that t is counted over the whole rectangle and not over the visible part.
        drawer.FillRectangleGradientDefault(c.rect, c.from, c.to, c.orientation, MColorOp::Add);
        EXPECT_EQ(drawer.calls, c.expected) << c.what;
    }
}

// In the type number 4 selects horizontal (orientation 1 instead of 2), 2 doubles the gradient and
// 1 swaps the colours. A doubled one is split after (first + last) / 2: rows 0 to 9 split after 4,
// columns 2 to 7 after (2 + 7) / 2 = 4. The second half runs the colours backwards, so the halves
// meet in the same colour.
TEST(MDrawerComposite, GradientTypesSplitAndSwapThroughTheGradientSlot)
{
    MColor const a(1, 1, 1, 255), b(9, 9, 9, 255);
    std::string const A = " " + Str(a) + " ", Bs = " " + Str(b) + " ";
    struct Case
    {
        // Kept as an int so that 8 and -1, which name no gradient type, can be listed; they must
        // draw nothing.
        int type;
        MRectT<int> rect;
        Calls expected;
    } const cases[] = {
        {0, {0, 0, 9, 9}, {"FillRectangleGradient (0 0 9 9)" + A + Str(b) + " 2 15"}},
        {1, {0, 0, 9, 9}, {"FillRectangleGradient (0 0 9 9)" + Bs + Str(a) + " 2 15"}},
        {2,
         {0, 0, 9, 9},
         {"FillRectangleGradient (0 0 9 4)" + A + Str(b) + " 2 15",
          "FillRectangleGradient (0 5 9 9)" + Bs + Str(a) + " 2 15"}},
        {3,
         {0, 0, 9, 9},
         {"FillRectangleGradient (0 0 9 4)" + Bs + Str(a) + " 2 15",
          "FillRectangleGradient (0 5 9 9)" + A + Str(b) + " 2 15"}},
        {4, {0, 0, 9, 9}, {"FillRectangleGradient (0 0 9 9)" + A + Str(b) + " 1 15"}},
        {5, {0, 0, 9, 9}, {"FillRectangleGradient (0 0 9 9)" + Bs + Str(a) + " 1 15"}},
        {6,
         {2, 0, 7, 9},
         {"FillRectangleGradient (2 0 4 9)" + A + Str(b) + " 1 15",
          "FillRectangleGradient (5 0 7 9)" + Bs + Str(a) + " 1 15"}},
        {7,
         {2, 0, 7, 9},
         {"FillRectangleGradient (2 0 4 9)" + Bs + Str(a) + " 1 15",
          "FillRectangleGradient (5 0 7 9)" + A + Str(b) + " 1 15"}},
        // The middle of rows -3..0 is -1: halves truncate toward zero.
        {2,
         {0, -3, 9, 0},
         {"FillRectangleGradient (0 -3 9 -1)" + A + Str(b) + " 2 15",
          "FillRectangleGradient (0 0 9 0)" + Bs + Str(a) + " 2 15"}},
        {8, {0, 0, 9, 9}, {}},
        {-1, {0, 0, 9, 9}, {}},
    };
    for (Case const& c : cases)
    {
        Recorder drawer;
        drawer.FillRectangleGradientFull(c.rect, a, b, static_cast<MGradientType::Enum>(c.type), MColorOp::Add);
        EXPECT_EQ(drawer.calls, c.expected) << c.type;
    }
    // The doubled gradient: rows for Vertical, columns otherwise, with the
    // orientation handed on.
    Recorder drawer;
    drawer.FillRectangleGradientDouble(MRectT<int>(0, 0, 9, 9), a, b, MOrientation::Vertical, MColorOp::Add);
    // Orientation 0 is neither of the named directions. It still splits by columns, and the 0
    // reaches the gradient slot unchanged.
    drawer.FillRectangleGradientDouble(MRectT<int>(0, 0, 9, 9), a, b, static_cast<MOrientation::Enum>(0),
                                       MColorOp::Add);
    EXPECT_EQ(drawer.calls, (Calls{"FillRectangleGradient (0 0 9 4)" + A + Str(b) + " 2 15",
                                   "FillRectangleGradient (0 5 9 9)" + Bs + Str(a) + " 2 15",
                                   "FillRectangleGradient (0 0 4 9)" + A + Str(b) + " 0 15",
                                   "FillRectangleGradient (5 0 9 9)" + Bs + Str(a) + " 0 15"}));
}

// ---- PaintRectangle ----------------------------------------------------------

MRectangleDrawParams Params(MCornerType::Enum type, int border, int corner)
{
    // The rectangle is 50 x 30 with inclusive ends. Border and fill get different operations, 15
    // and 12, and different colours, so an expected line shows which part it belongs to. The
    // second fill colour equals the first, which keeps the fill a plain one; a test that wants a
    // gradient changes it afterwards.
    MRectangleDrawParams p;
    p.Rect = MRectT<int>(10, 20, 59, 49);
    p.BorderOp = MColorOp::Add;
    p.FillOp = MColorOp::Copy;
    p.BorderWidth = border;
    p.CornerSize = corner;
    p.BorderColor = MColor(200, 0, 0, 255);
    p.FillColor = MColor(0, 0, 200, 255);
    p.FillColor2 = p.FillColor;
    p.CornerType = type;
    return p;
}

std::string Fill(char const* rect)
{
    return std::string("FillRectangle ") + rect + " " + Str(MColor(0, 0, 200, 255)) + " 12";
}

std::string Band(char const* rect)
{
    return std::string("FillRectangle ") + rect + " " + Str(MColor(200, 0, 0, 255)) + " 15";
}

// The fill comes first and is shrunk by the border width on each side, except for Round, which
// fills the whole rounded rectangle. Wide borders are built from bands that do not overlap: with
// Add, a pixel painted twice would come out brighter. So the left and right bands of a 3-pixel
// border run the full height, and the top and bottom ones only from 13 to 56.
TEST(MDrawerComposite, PaintRectangleDrawsEachCornerTypesBands)
{
    using T = MCornerType;
    std::string const border = Str(MColor(200, 0, 0, 255)), fill = Str(MColor(0, 0, 200, 255));
    struct Case
    {
        char const* what;
        MRectangleDrawParams params;
        Calls expected;
    } const cases[] = {
        {"a one-pixel outline and a fill shrunk by one",
         Params(T::Normal, 1, 0),
         {Fill("(11 21 58 48)"), "Rectangle (10 20 59 49) " + border + " 15"}},
        {"a wide border in four bands",
         Params(T::Normal, 3, 0),
         {Fill("(13 23 56 46)"), Band("(10 20 12 49)"), Band("(57 20 59 49)"), Band("(13 20 56 22)"),
          Band("(13 47 56 49)")}},
        {"Round with no radius paints as Normal",
         Params(T::Round, 1, 0),
         {Fill("(11 21 58 48)"), "Rectangle (10 20 59 49) " + border + " 15"}},
        {"Round: a one-pixel round border whatever its width",
         Params(T::Round, 4, 6),
         {"FillRoundRectangle (10 20 59 49) 6 " + fill + " 12", "RoundRectangle (10 20 59 49) 6 " + border + " 15"}},
        {"left line", Params(T::RoundLeftLine, 3, 0), {Fill("(13 23 56 46)"), Band("(10 23 12 46)")}},
        {"right line", Params(T::RoundRightLine, 3, 0), {Fill("(13 23 56 46)"), Band("(57 23 59 46)")}},
        {"left and right lines",
         Params(T::RoundLeftAndRightLine, 3, 0),
         {Fill("(13 23 56 46)"), Band("(10 23 12 46)"), Band("(57 23 59 46)")}},
        {"top line", Params(T::RoundTopLine, 3, 0), {Fill("(13 23 56 46)"), Band("(13 20 56 22)")}},
        {"bottom line", Params(T::RoundBottomLine, 3, 0), {Fill("(13 23 56 46)"), Band("(13 47 56 49)")}},
        {"top and bottom lines",
         Params(T::RoundTopAndBottomLine, 3, 0),
         {Fill("(13 23 56 46)"), Band("(13 20 56 22)"), Band("(13 47 56 49)")}},
        {"a line type with a one-pixel border takes the plain route",
         Params(T::RoundLeftLine, 1, 0),
         {Fill("(11 21 58 48)"), Band("(10 21 10 48)")}},
        {"top line without width: the band is empty",
         Params(T::RoundTopLine, 0, 0),
         {Fill("(10 20 59 49)"), Band("(10 20 59 19)")}},
        {"Triangle with a border as wide as the bevel: the shrunk fill only",
         Params(T::Triangle, 3, 3),
         {Fill("(13 23 56 46)")}},
        {"Round exterior: corner discs clipped to their squares, then the bands",
         Params(T::RoundExterior, 4, 0),
         {Fill("(14 24 55 45)"), "SetClipRect (10 20 13 23)", "FillCircle (14 24) 4 " + border + " 15",
          "SetClipRect (10 46 13 49)", "FillCircle (14 45) 4 " + border + " 15", "SetClipRect (56 46 59 49)",
          "FillCircle (55 45) 4 " + border + " 15", "SetClipRect (56 20 59 23)",
          "FillCircle (55 24) 4 " + border + " 15", "SetClipRect (0 0 99 99)", Band("(10 24 13 45)"),
          Band("(56 24 59 45)"), Band("(14 20 55 23)"), Band("(14 46 55 49)")}},
        {"Triangle exterior: rows growing toward the middle, then the sides",
         Params(T::TriangleExterior, 3, 0),
         {Fill("(13 23 56 46)"), Band("(12 20 56 20)"), Band("(12 49 56 49)"), Band("(11 21 57 21)"),
          Band("(11 48 57 48)"), Band("(10 22 58 22)"), Band("(10 47 58 47)"), Band("(10 23 12 46)"),
          Band("(57 23 59 46)")}},
        {"an unknown type has no border", Params(static_cast<T::Enum>(42), 3, 0), {Fill("(13 23 56 46)")}},
        {"a negative border counts as none",
         Params(T::Normal, -5, 0),
         {Fill("(10 20 59 49)"), "Rectangle (10 20 59 49) " + border + " 15"}},
    };
    for (Case const& c : cases)
    {
        Recorder drawer;
        // Several expectations rest on limits. A top line of width 0 still makes its call, with
        // the bottom at 19, one above the top at 20, so it covers no row. A border of -5 is
        // treated as 0, which leaves the fill unshrunk but still draws the outline. The unknown
        // type 42 shrinks the fill by 3 although no border follows.
        drawer.PaintRectangle(c.params);
        EXPECT_EQ(drawer.calls, c.expected) << c.what;
    }
}

TEST(MDrawerComposite, PaintRectangleLeavesOutTransparentPartsAndFillsGradients)
{
    Recorder drawer;
    // With both alphas at 0 nothing may be drawn, not even a call with a transparent colour, since
    // a Copy would overwrite the target with it.
    MRectangleDrawParams none = Params(MCornerType::Round, 2, 4);
    none.BorderColor.A = 0;
    none.FillColor.A = 0;
    drawer.PaintRectangle(none);
    EXPECT_TRUE(drawer.calls.empty());

    MRectangleDrawParams gradient = Params(MCornerType::Normal, 2, 0);
    gradient.BorderColor.A = 0;
    // Differs from the first fill colour in alpha alone, 254 against 255, which is enough to make
    // the fill a gradient. The inverted type then hands this colour over first. The invisible
    // border of 2 does not shrink the fill.
    gradient.FillColor2 = MColor(0, 0, 200, 254);
    gradient.GradientType = MGradientType::HorizontalInverted;
    drawer.PaintRectangle(gradient);
    MRectangleDrawParams borderOnly = Params(MCornerType::Round, 2, 4);
    borderOnly.FillColor.A = 0;
    drawer.PaintRectangle(borderOnly);
    EXPECT_EQ(drawer.calls, (Calls{"FillRectangleGradient (10 20 59 49) " + Str(MColor(0, 0, 200, 254)) + " " +
                                       Str(MColor(0, 0, 200, 255)) + " 1 12",
                                   "RoundRectangle (10 20 59 49) 4 " + Str(MColor(200, 0, 0, 255)) + " 15"}));
}

TEST(MDrawerComposite, PaintRectangleBevelsCornersWithOctagons)
{
    std::string const border = Str(MColor(200, 0, 0, 255)), fill = Str(MColor(0, 0, 200, 255));
    using P = std::vector<MVector2DT<int>>;
    // One-pixel border: the octagon filled, then outlined and closed.
    Recorder thin;
    thin.PaintRectangle(Params(MCornerType::Triangle, 1, 5));
    // The corner points lie 5 pixels in from the ends of each side: 20 + 5 = 25 and 49 - 5 = 44 on
    // the left, 10 + 5 = 15 and 59 - 5 = 54 at the bottom. The list starts on the left side and
    // goes down first. The outline needs the first point again at its end to be a closed line.
    P const octagon = {{10, 25}, {10, 44}, {15, 49}, {54, 49}, {59, 44}, {59, 25}, {54, 20}, {15, 20}};
    P closed = octagon;
    closed.push_back(octagon[0]);
    // ASSERT rather than EXPECT, because the lines below index into the calls and would read past
    // the end if one were absent. The corner points are compared through Polygons; the text is
    // searched for colour, operation and offset alone.
    ASSERT_EQ(thin.calls.size(), 2u);
    EXPECT_EQ(thin.calls[0].substr(0, 12), "FillPolygon ");
    EXPECT_NE(thin.calls[0].find(fill + " 12 (0 0)"), std::string::npos) << thin.calls[0];
    EXPECT_NE(thin.calls[1].find(border + " w1 op15 (0 0)"), std::string::npos) << thin.calls[1];
    EXPECT_EQ(thin.Polygons, (std::vector<P>{octagon, closed}));

    // A wider border: the inner octagon, four corner quadrilaterals and
    // four bands in the border colour.
    Recorder wide;
    wide.PaintRectangle(Params(MCornerType::Triangle, 3, 8));
    // One inner polygon, four corner pieces and four bands make nine calls. The corner pieces are
    // therefore calls 1 to 4, and the bands start at index 5.
    ASSERT_EQ(wide.calls.size(), 9u);
    EXPECT_EQ(wide.Polygons, (std::vector<P>{
                                 {{13, 28}, {13, 41}, {18, 46}, {51, 46}, {57, 41}, {57, 28}, {51, 22}, {18, 22}},
                                 {{10, 28}, {13, 28}, {19, 23}, {19, 20}},
                                 {{10, 40}, {13, 40}, {19, 46}, {19, 49}},
                                 {{59, 40}, {56, 40}, {51, 46}, {51, 49}},
                                 {{59, 28}, {56, 28}, {51, 23}, {51, 20}},
                             }));
    for (int i = 1; i <= 4; ++i)
        EXPECT_NE(wide.calls[i].find(border + " 15 (0 0)"), std::string::npos) << wide.calls[i];
    EXPECT_EQ(Calls(wide.calls.begin() + 5, wide.calls.end()),
              (Calls{Band("(10 29 12 40)"), Band("(57 29 59 40)"), Band("(19 20 50 22)"), Band("(19 47 50 49)")}));
}

TEST(MDrawerComposite, PaintRectangleStaysInsideTheRectangleAndPassesThroughViews)
{
    // A border wider than the rectangle is high stops at its rows instead
    // of drawing a row pair per pixel of border.
    Recorder drawer;
    drawer.PaintRectangle(Params(MCornerType::TriangleExterior, 1000000, 0));
    // One fill, a pair of rows for each of the 30 rows of the rectangle, and two side bands: 63
    // calls. Without the limit the border of 1000000 would give two million rows.
    EXPECT_EQ(drawer.calls.size(), 1u + 2u * 30u + 2u);

    // The clip rectangle comes back after the corner discs even when it
    // keeps only the right-hand corners.
    Recorder clipped;
    // The left corner squares, columns 10 to 13, lie outside a clip that starts at 40, so neither
    // their clip call nor their disc is made. After the fill at index 0, two pairs of calls for
    // the right corners take 1 to 4, and the restoring call is at 5.
    clipped.clip = MRectT<int>(40, 0, 99, 99);
    clipped.PaintRectangle(Params(MCornerType::RoundExterior, 4, 0));
    EXPECT_EQ(clipped.calls[1], "SetClipRect (56 46 59 49)");
    EXPECT_EQ(clipped.calls[5], "SetClipRect (40 0 99 99)");
    EXPECT_EQ(clipped.clip, MRectT<int>(40, 0, 99, 99));

    // Through a view every primitive is shifted once.
    Recorder parent;
    // The view forwards to its parent with the offset added: 11 + 100 = 111 and 21 + 200 = 221. If
    // the composite shifted the rectangle and the forwarded slot did so again, 211 would appear.
    // The parent is passed by pointer and is declared first, so it outlives the view.
    MDrawer view(&parent, MVector2DT<int>(100, 200));
    view.PaintRectangle(Params(MCornerType::Normal, 1, 0));
    EXPECT_EQ(parent.calls,
              (Calls{Fill("(111 221 158 248)"), "Rectangle (110 220 159 249) " + Str(MColor(200, 0, 0, 255)) + " 15"}));
}
} // namespace MDrawerCompositeTest
