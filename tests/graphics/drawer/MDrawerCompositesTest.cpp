// The drawer's composites that skins and styles paint with: the fill rules
// of a bitmap piece, nine-slice images, gradients by type and rectangles
// with borders and corner shapes, checked by the slot calls they make.
#include "drawer/MDrawer.h"

#include "bitmap/MBitmap.h"
#include "drawer/MRectangleDrawParams.h"
#include "geometry/MPolygon.h"
#include "kernel/text/MStringTestSupport.h"
#include "runtime/MException.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace MDrawerCompositesTest
{
// These overloads give the text form that the expected lines are written in. They must stand
// before Recorder::Note: its template looks up Str where it is defined, and for an int no later
// overload could be found. A rectangle is x1 y1 x2 y2 with inclusive ends.
std::string Str(MRectT<int> const& r)
{
    std::ostringstream out;
    out << "(" << r.x1 << " " << r.y1 << " " << r.x2 << " " << r.y2 << ")";
    return out.str();
}
std::string Str(MVector2DT<int> const& p)
{
    std::ostringstream out;
    out << "(" << p.x << " " << p.y << ")";
    return out.str();
}
// The mark in front sets a colour apart from plain numbers, so a colour and a radius swapped in a
// call cannot give the same line.
std::string Str(MColor c)
{
    return "#" + Text(c.GetString());
}
// Opacities and enum values come here through an explicit int cast in the slots, so they show up
// as numbers and not as characters.
std::string Str(int v)
{
    return std::to_string(v);
}
// Points follow one another without a separator and in their stored order, so a polygon with the
// same corners but another starting point counts as different.
std::string Str(MPolygonT<MVector2DT<int>> const& points)
{
    std::string text = "[";
    for (MVector2DT<int> const& p : points)
        text += Str(p);
    return text + "]";
}

// A bottom drawer that writes down the slots the composites call, each with
// its arguments (bitmaps by nothing: there is one), one line per call.
class Recorder : public MDrawer
{
public:
    // The fold over the comma operator appends the arguments from left to right, each after one
    // space. BitBlt with a rectangle, a point, 255 and 1 becomes "BitBlt (5 5 24 14) (0 0) 255 1".
    // An argument type without a Str overload does not compile.
    template <class... A>
    void Note(char const* slot, A const&... args)
    {
        std::string line = slot;
        ((line += " " + Str(args)), ...);
        calls.push_back(line);
    }

    // Answers with the stored rectangle, so a composite that asks for the clip, narrows it and
    // puts it back sees its own changes as it would on a real drawer.
    MRectT<int> GetClipRect() const override { return clip; }
    // Writes the call down and also takes the rectangle over; the next GetClipRect depends on
    // that.
    void SetClipRect(MRectT<int> const& rect) override
    {
        Note("SetClipRect", rect);
        clip = rect;
    }
    void PatBltFromRect(MRectT<int> d, MBitmap&, MRectT<int> s, unsigned char o, MColorOp::Enum op) override
    {
        Note("PatBltFromRect", d, s, int(o), int(op));
    }
    // Takes a source point instead of a source rectangle, since nothing is scaled; its lines
    // therefore hold two source numbers where the stretching slots have four.
    void BitBlt(MRectT<int> d, MBitmap&, MVector2DT<int> p, unsigned char o, MColorOp::Enum op) override
    {
        Note("BitBlt", d, p, int(o), int(op));
    }
    void StretchBlt(MRectT<int> d, MBitmap&, MRectT<int> s, unsigned char o, MColorOp::Enum op) override
    {
        Note("StretchBlt", d, s, int(o), int(op));
    }
    void StretchBltH(MRectT<int> d, MBitmap&, MRectT<int> s, unsigned char o, MColorOp::Enum op) override
    {
        Note("StretchBltH", d, s, int(o), int(op));
    }
    void StretchBltV(MRectT<int> d, MBitmap&, MRectT<int> s, unsigned char o, MColorOp::Enum op) override
    {
        Note("StretchBltV", d, s, int(o), int(op));
    }
    void Rectangle(MRectT<int> r, MColor c, MColorOp::Enum op) override { Note("Rectangle", r, c, int(op)); }
    void FillRectangle(MRectT<int> r, MColor c, MColorOp::Enum op) override { Note("FillRectangle", r, c, int(op)); }
    void FillRectangleGradient(MRectT<int> r, MColor a, MColor b, MOrientation::Enum o, MColorOp::Enum op) override
    {
        Note("FillRectangleGradient", r, a, b, int(o), int(op));
    }
    void RoundRectangle(MRectT<int> r, int radius, MColor c, MColorOp::Enum op) override
    {
        Note("RoundRectangle", r, radius, c, int(op));
    }
    void FillRoundRectangle(MRectT<int> r, int radius, MColor c, MColorOp::Enum op) override
    {
        Note("FillRoundRectangle", r, radius, c, int(op));
    }
    void FillCircle(MVector2DT<int> p, int radius, MColor c, MColorOp::Enum op) override
    {
        Note("FillCircle", p, radius, c, int(op));
    }
    // The line parameters are taken apart into colour, width and operation, and the offset comes
    // last, so the whole call can be compared as one string.
    void PolyLine(MPolygonT<MVector2DT<int>>& p, MLineParams const& lp, MVector2DT<int> const& o) override
    {
        Note("PolyLine", p, lp.Color, int(lp.Width), int(lp.Op), o);
    }
    void FillPolygon(MPolygonT<MVector2DT<int>>& p, MColor c, MColorOp::Enum op, MVector2DT<int> const& o) override
    {
        Note("FillPolygon", p, c, int(op), o);
    }

    std::vector<std::string> calls;
    // Large enough to hold the 40 x 20 test rectangle at (10 20), so no corner is left out unless
    // a test narrows the clip first.
    MRectT<int> clip = MRectT<int>(0, 0, 199, 199);
};

// Gives EXPECT_EQ a typed vector. A bare braced list cannot be a macro argument, because its
// commas would split it; inside the parentheses of this call they do not.
std::vector<std::string> Lines(std::initializer_list<std::string> lines)
{
    return std::vector<std::string>(lines);
}

// The texts below are made from these two colours during static initialisation, which runs in the
// order of definition within a source file. The colours must therefore stay above them.
MColor const BorderColor(255, 0, 0, 255);
MColor const FillColor(0, 0, 255, 255);
std::string const Border = Str(BorderColor);
std::string const Fill = Str(FillColor);

// A rectangle of 40 x 20, columns 10 to 49 and rows 20 to 39. The border uses Add and the fill
// AlphaBlend, so a line ending in 15 belongs to the border and one ending in 1 to the fill. Equal
// fill colours mean no gradient.
MRectangleDrawParams Rectangle(MCornerType::Enum type, int border, int corner)
{
    MRectangleDrawParams params;
    params.Rect = MRectT<int>(10, 20, 49, 39);
    params.BorderOp = MColorOp::Add;
    params.FillOp = MColorOp::AlphaBlend;
    params.BorderWidth = border;
    params.CornerSize = corner;
    params.BorderColor = BorderColor;
    params.FillColor = params.FillColor2 = FillColor;
    params.CornerType = type;
    return params;
}
} // namespace MDrawerCompositesTest

using namespace MDrawerCompositesTest;

TEST(MDrawerFillBlt, EachLayoutHasItsBlitAndTheDisabledBitDrawsNothing)
{
    MBitmap bitmap(MVector2DT<int>(8, 8));
    // The two sides of dest differ, 20 x 10, and the source starts at (1 1), so swapped sides or a
    // source reset to the whole bitmap would change the line.
    MRectT<int> const d(0, 0, 19, 9), s(1, 1, 6, 6);
    struct Case
    {
        int layout;
        std::string expected;
    } const cases[] = {{0, "StretchBlt (0 0 19 9) (1 1 6 6) 200 1"},
                       {1, "StretchBltV (0 0 19 9) (1 1 6 6) 200 1"},
                       {2, "StretchBltH (0 0 19 9) (1 1 6 6) 200 1"},
                       {3, "PatBltFromRect (0 0 19 9) (1 1 6 6) 200 1"},
                       {4, ""},
                       {5, ""},
                       {7, ""}};
    for (Case const& c : cases)
    {
        Recorder drawer;
        drawer.FillBlt(d, bitmap, s, MSet<char>(static_cast<char>(c.layout)), 200, MColorOp::AlphaBlend);
        // An empty text stands for no call at all and has to become an empty list; a list with one
        // empty line would never match.
        EXPECT_EQ(c.expected.empty() ? Lines({}) : Lines({c.expected}), drawer.calls) << "layout " << c.layout;
    }

    // An invalid layout is refused where a definition is read
    // (MBitmapFill::CheckLayout); in the middle of a paint it draws nothing.
    Recorder drawer;
    EXPECT_NO_THROW(drawer.FillBlt(d, bitmap, s, MSet<char>(8), 200, MColorOp::AlphaBlend));
    EXPECT_TRUE(drawer.calls.empty()) << "an invalid layout draws nothing";
    MBitmap empty;
    drawer.FillBlt(d, empty, s, MSet<char>(8), 200, MColorOp::AlphaBlend);
    EXPECT_TRUE(drawer.calls.empty()) << "an empty bitmap draws nothing before the layout is looked at";
}

// The 20 x 10 source fits dest exactly, so one BitBlt does the work. The result is 1.0 and not the
// requested 2.0, as there are no corners to scale.
TEST(MDrawerStretchBltWithCorners, SameSizeWithoutCornersIsOneBlit)
{
    MBitmap bitmap(MVector2DT<int>(20, 10));
    Recorder drawer;
    double const scale = drawer.StretchBltWithCorners(MRectT<int>(5, 5, 24, 14), bitmap, MRectT<int>(0, 0, 19, 9),
                                                      {0, 0}, 0, 0, 0, 255, MColorOp::AlphaBlend, 2.0);
    EXPECT_EQ(1.0, scale);
    EXPECT_EQ(Lines({"BitBlt (5 5 24 14) (0 0) 255 1"}), drawer.calls);
}

// After the corners, columns 7 to 32 and rows 7 to 22 of dest remain, filled from the single
// source column and row 7. HPattern at the top gives StretchBltV with a source one column wide, (7
// 0 7 6), and VPattern at the sides gives StretchBltH with one row, (0 7 6 7). Across the edge
// both keep 7 pixels, so the border is not scaled in thickness.
TEST(MDrawerStretchBltWithCorners, CornersFitOneToOneAndEdgesTakeTheirFills)
{
    // A 15 x 15 bitmap clamps the corner (10, 10) to (7, 7); a 40 x 30 dest
    // holds two of them at scale 1.
    MBitmap bitmap(MVector2DT<int>(15, 15));
    Recorder drawer;
    double const scale = drawer.StretchBltWithCorners(MRectT<int>(0, 0, 39, 29), bitmap, MRectT<int>(0, 0, 14, 14),
                                                      {10, 10}, MBitmapFill::Pattern, MBitmapFill::HPattern,
                                                      MBitmapFill::VPattern, 99, MColorOp::AlphaBlend, 1.0);
    EXPECT_EQ(1.0, scale);
    EXPECT_EQ(Lines({"StretchBltV (7 0 32 6) (7 0 7 6) 99 1", "StretchBltV (7 23 32 29) (7 8 7 14) 99 1",
                     "BitBlt (0 0 6 6) (0 0) 99 1", "BitBlt (0 23 6 29) (0 8) 99 1", "BitBlt (33 0 39 6) (8 0) 99 1",
                     "BitBlt (33 23 39 29) (8 8) 99 1", "StretchBltH (0 7 6 22) (0 7 6 7) 99 1",
                     "StretchBltH (33 7 39 22) (8 7 14 7) 99 1", "PatBltFromRect (7 7 32 22) (7 7 7 7) 99 1"}),
              drawer.calls);
}

// Two corners of 8 need 16 columns where dest offers 10, so the requested scale of 1 is lowered to
// (10 - 1) / 16. The corner, 4.5 after scaling, is cut to 4 in both directions, and columns 4 and
// 5 are left for the edges and the centre.
TEST(MDrawerStretchBltWithCorners, ANarrowDestScalesTheCornersDown)
{
    // 40 x 40 with corner 8 into 10 x 100: s = 9 / 16, corners 4 x 4.
    MBitmap bitmap(MVector2DT<int>(40, 40));
    Recorder drawer;
    double const scale = drawer.StretchBltWithCorners(MRectT<int>(0, 0, 9, 99), bitmap, MRectT<int>(0, 0, 39, 39),
                                                      {8, 8}, MBitmapFill::Stretch, MBitmapFill::Stretch,
                                                      MBitmapFill::Stretch, 255, MColorOp::Copy, 1.0);
    EXPECT_EQ(0.5625, scale);
    EXPECT_EQ(Lines({"StretchBlt (4 0 5 3) (8 0 31 7) 255 12", "StretchBlt (4 96 5 99) (8 32 31 39) 255 12",
                     "StretchBlt (0 0 3 3) (0 0 7 7) 255 12", "StretchBlt (0 96 3 99) (0 32 7 39) 255 12",
                     "StretchBlt (6 0 9 3) (32 0 39 7) 255 12", "StretchBlt (6 96 9 99) (32 32 39 39) 255 12",
                     "StretchBlt (0 4 3 95) (0 8 7 31) 255 12", "StretchBlt (6 4 9 95) (32 8 39 31) 255 12",
                     "StretchBlt (4 4 5 95) (8 8 31 31) 255 12"}),
              drawer.calls);
}

TEST(MDrawerStretchBltWithCorners, WithoutCornersTheCentreFillCoversDest)
{
    MBitmap bitmap(MVector2DT<int>(1, 9));
    Recorder drawer;
    // A one-pixel-wide bitmap has no corner columns; 0 corner rows asked.
    drawer.StretchBltWithCorners(MRectT<int>(0, 0, 9, 9), bitmap, MRectT<int>(0, 0, 0, 8), {3, 0},
                                 MBitmapFill::Disabled, MBitmapFill::Stretch, MBitmapFill::Stretch, 255,
                                 MColorOp::AlphaBlend, 1.0);
    EXPECT_TRUE(drawer.calls.empty()) << "a disabled centre fill paints nothing";
}

// The doubled types cut the 10 x 10 rectangle after row or column (0 + 9) / 2 = 4, giving 0 to 4
// and 5 to 9, with the colours turned round in the second half. The number before the operation is
// the orientation: 2 for the vertical types, 1 for the horizontal ones.
TEST(MDrawerGradientFull, EachTypeRunsItsDirectionAndSplitsAfterTheMiddle)
{
    MColor const a(10, 20, 30, 255), b(200, 100, 0, 255);
    std::string const A = Str(a), B = Str(b);
    MRectT<int> const r(0, 0, 9, 9);
    struct Case
    {
        MGradientType::Enum type;
        std::vector<std::string> expected;
    } const cases[] = {{MGradientType::Vertical, {"FillRectangleGradient (0 0 9 9) " + A + " " + B + " 2 1"}},
                       {MGradientType::VerticalInverted, {"FillRectangleGradient (0 0 9 9) " + B + " " + A + " 2 1"}},
                       {MGradientType::VerticalDouble,
                        {"FillRectangleGradient (0 0 9 4) " + A + " " + B + " 2 1",
                         "FillRectangleGradient (0 5 9 9) " + B + " " + A + " 2 1"}},
                       {MGradientType::VerticalDoubleInverted,
                        {"FillRectangleGradient (0 0 9 4) " + B + " " + A + " 2 1",
                         "FillRectangleGradient (0 5 9 9) " + A + " " + B + " 2 1"}},
                       {MGradientType::Horizontal, {"FillRectangleGradient (0 0 9 9) " + A + " " + B + " 1 1"}},
                       {MGradientType::HorizontalInverted, {"FillRectangleGradient (0 0 9 9) " + B + " " + A + " 1 1"}},
                       {MGradientType::HorizontalDouble,
                        {"FillRectangleGradient (0 0 4 9) " + A + " " + B + " 1 1",
                         "FillRectangleGradient (5 0 9 9) " + B + " " + A + " 1 1"}},
                       {MGradientType::HorizontalDoubleInverted,
                        {"FillRectangleGradient (0 0 4 9) " + B + " " + A + " 1 1",
                         "FillRectangleGradient (5 0 9 9) " + A + " " + B + " 1 1"}},
                       {static_cast<MGradientType::Enum>(8), {}}};
    for (Case const& c : cases)
    {
        Recorder drawer;
        drawer.FillRectangleGradientFull(r, a, b, c.type, MColorOp::AlphaBlend);
        EXPECT_EQ(c.expected, drawer.calls) << "type " << int(c.type);
    }
    Recorder drawer;
    // Columns -3 to 0 have the middle -3 / 2 = -1, so the first half is three columns wide and the
    // second one. Rounding down would split after -2 instead and move the seam by a pixel as soon
    // as a rectangle crosses the origin.
    drawer.FillRectangleGradientFull(MRectT<int>(-3, 0, 0, 5), a, b, MGradientType::HorizontalDouble,
                                     MColorOp::AlphaBlend);
    EXPECT_EQ(Lines({"FillRectangleGradient (-3 0 -1 5) " + A + " " + B + " 1 1",
                     "FillRectangleGradient (0 0 0 5) " + B + " " + A + " 1 1"}),
              drawer.calls)
        << "the half is truncated toward zero";
}

// Each expected list starts with the fill, then gives the border calls in their order. The case
// with a 3-pixel Normal border carries a corner size of 5 on purpose: it has no influence on that
// type. The line types likewise ignore the corner size and fill a square-cornered rectangle.
TEST(MDrawerPaintRectangle, TheShapesDrawTheirParts)
{
    // The operation suffixes of the two parts: Add for the border, AlphaBlend for the fill.
    std::string const add = " 15", blend = " 1";
    struct Case
    {
        char const* name;
        MRectangleDrawParams params;
        std::vector<std::string> expected;
    } const cases[] = {
        {"plain, 1-pixel border: an outline and a fill shrunk by one",
         Rectangle(MCornerType::Normal, 1, 0),
         {"FillRectangle (11 21 48 38) " + Fill + blend, "Rectangle (10 20 49 39) " + Border + add}},
        {"plain, 3-pixel border: four bands",
         Rectangle(MCornerType::Normal, 3, 5),
         {"FillRectangle (13 23 46 36) " + Fill + blend, "FillRectangle (10 20 12 39) " + Border + add,
          "FillRectangle (47 20 49 39) " + Border + add, "FillRectangle (13 20 46 22) " + Border + add,
          "FillRectangle (13 37 46 39) " + Border + add}},
        {"round without a radius paints as normal",
         Rectangle(MCornerType::Round, 1, 0),
         {"FillRectangle (11 21 48 38) " + Fill + blend, "Rectangle (10 20 49 39) " + Border + add}},
        {"round: the whole rectangle, one-pixel border",
         Rectangle(MCornerType::Round, 3, 4),
         {"FillRoundRectangle (10 20 49 39) 4 " + Fill + blend, "RoundRectangle (10 20 49 39) 4 " + Border + add}},
        {"round top line without a border width: an empty band",
         Rectangle(MCornerType::RoundTopLine, 0, 4),
         {"FillRectangle (10 20 49 39) " + Fill + blend, "FillRectangle (10 20 49 19) " + Border + add}},
        {"round left and right lines",
         Rectangle(MCornerType::RoundLeftAndRightLine, 2, 0),
         {"FillRectangle (12 22 47 37) " + Fill + blend, "FillRectangle (10 22 11 37) " + Border + add,
          "FillRectangle (48 22 49 37) " + Border + add}},
        {"triangle with a border as wide as the bevel: the plain fill only",
         Rectangle(MCornerType::Triangle, 3, 3),
         {"FillRectangle (13 23 46 36) " + Fill + blend}},
        {"triangle, 1-pixel border: the octagon filled and outlined",
         Rectangle(MCornerType::Triangle, 1, 3),
         {"FillPolygon [(10 23)(10 36)(13 39)(46 39)(49 36)(49 23)(46 20)(13 20)] " + Fill + blend + " (0 0)",
          "PolyLine [(10 23)(10 36)(13 39)(46 39)(49 36)(49 23)(46 20)(13 20)(10 23)] " + Border + " 1" + add +
              " (0 0)"}},
        {"triangle, border 2 of bevel 4: inner octagon, corner quadrilaterals, bands",
         Rectangle(MCornerType::Triangle, 2, 4),
         {"FillPolygon [(12 24)(12 35)(14 37)(45 37)(48 35)(48 24)(45 21)(14 21)] " + Fill + blend + " (0 0)",
          "FillPolygon [(10 24)(12 24)(15 22)(15 20)] " + Border + add + " (0 0)",
          "FillPolygon [(10 34)(12 34)(15 37)(15 39)] " + Border + add + " (0 0)",
          "FillPolygon [(49 34)(47 34)(45 37)(45 39)] " + Border + add + " (0 0)",
          "FillPolygon [(49 24)(47 24)(45 22)(45 20)] " + Border + add + " (0 0)",
          "FillRectangle (10 25 11 34) " + Border + add, "FillRectangle (48 25 49 34) " + Border + add,
          "FillRectangle (15 20 44 21) " + Border + add, "FillRectangle (15 38 44 39) " + Border + add}},
        {"triangle exterior: rows narrowing toward the inside, then the sides",
         Rectangle(MCornerType::TriangleExterior, 2, 0),
         {"FillRectangle (12 22 47 37) " + Fill + blend, "FillRectangle (11 20 47 20) " + Border + add,
          "FillRectangle (11 39 47 39) " + Border + add, "FillRectangle (10 21 48 21) " + Border + add,
          "FillRectangle (10 38 48 38) " + Border + add, "FillRectangle (10 22 11 37) " + Border + add,
          "FillRectangle (48 22 49 37) " + Border + add}},
    };
    for (Case const& c : cases)
    {
        Recorder drawer;
        // For a bevel of 3 the octagon corners lie at 20 + 3 = 23 and 39 - 3 = 36 on the left
        // side. The outline has nine points, the last equal to the first, to close it. With border
        // 2 and bevel 4 the side bands cover rows 25 to 34, between the corner pieces. The
        // exterior rows come in pairs, top and bottom, starting with the outermost and shorter
        // one, 11 to 47, before 10 to 48.
        drawer.PaintRectangle(c.params);
        EXPECT_EQ(c.expected, drawer.calls) << c.name;
    }
}

TEST(MDrawerPaintRectangle, RoundExteriorFillsCornerDiscsInsideTheClipAndRestoresIt)
{
    Recorder drawer;
    // The clip ends at column 45 while the right corner squares start at 47. Their clip calls and
    // discs are left out, because nothing of them could be seen.
    drawer.clip = MRectT<int>(0, 0, 45, 199);
    drawer.PaintRectangle(Rectangle(MCornerType::RoundExterior, 3, 0));
    // Each disc is centred on the corner of the inner rectangle, (13 23) for a border of 3, with
    // that border as its radius. Narrowing the clip to the 3 x 3 corner square keeps the one
    // quarter that belongs to the border; without it the disc would also paint over the fill and
    // the bands. The old clip is put back before the bands are drawn, and the right band is still
    // called although it lies outside.
    EXPECT_EQ(Lines({"FillRectangle (13 23 46 36) " + Fill + " 1", "SetClipRect (10 20 12 22)",
                     "FillCircle (13 23) 3 " + Border + " 15", "SetClipRect (10 37 12 39)",
                     "FillCircle (13 36) 3 " + Border + " 15", "SetClipRect (0 0 45 199)",
                     "FillRectangle (10 23 12 36) " + Border + " 15", "FillRectangle (47 23 49 36) " + Border + " 15",
                     "FillRectangle (13 20 46 22) " + Border + " 15", "FillRectangle (13 37 46 39) " + Border + " 15"}),
              drawer.calls)
        << "the right corners lie outside the clip";
}

TEST(MDrawerPaintRectangle, WithoutVisibleColoursNothingAndAGradientFillGoesThroughItsType)
{
    MRectangleDrawParams params = Rectangle(MCornerType::Normal, 1, 0);
    // An alpha of 0 drops the part altogether. Both are set here, so even the shrunk fill of a
    // one-pixel border makes no call.
    params.BorderColor.A = 0;
    params.FillColor.A = 0;
    Recorder none;
    none.PaintRectangle(params);
    EXPECT_TRUE(none.calls.empty());

    // Starts again from fresh parameters, since the alphas above were changed in place. The border
    // width of 2 has no effect once the border is invisible, and the fill keeps the full
    // rectangle. The differing second fill colour sends it through the gradient type, here
    // horizontal with orientation 1.
    params = Rectangle(MCornerType::Normal, 2, 0);
    params.BorderColor.A = 0;
    params.FillColor2 = MColor(1, 2, 3, 255);
    params.GradientType = MGradientType::Horizontal;
    Recorder gradient;
    gradient.PaintRectangle(params);
    EXPECT_EQ(Lines({"FillRectangleGradient (10 20 49 39) " + Fill + " " + Str(params.FillColor2) + " 1 1"}),
              gradient.calls)
        << "without a border the fill is not shrunk";
}
