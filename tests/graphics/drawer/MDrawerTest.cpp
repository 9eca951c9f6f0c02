#include "drawer/MDrawer.h"

#include "bitmap/MBitmap.h"
#include "drawer/RecordingDrawer.h"
#include "geometry/MPolygon.h"
#include "kernel/text/MStringTestSupport.h"
#include "mask/MAlphaMask.h"
#include "runtime/MException.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace MDrawerTest
{
using RecordingDrawerSupport::Recorder;
using RecordingDrawerSupport::Str;

TEST(MDrawerView, AddsItsOriginToDestinationCoordinatesOnly)
{
    Recorder parent;
    MDrawer view(&parent, MVector2DT<int>(10, 20));
    MBitmap bitmap;
    MAlphaMask mask;
    MPolygonT<MVector2DT<int>> ints;
    MPolygonT<MVector2DT<double>> reals, lower;
    MFont* const font = reinterpret_cast<MFont*>(&bitmap); // only its address travels
    MColor const c(9, 8, 7, 6);
    MLineParams lp;
    lp.Color = c;
    lp.Width = 3;
    lp.Op = MColorOp::Add;
    MRectT<int> const r(1, 2, 3, 4), s(5, 6, 7, 8);
    MVector2DT<int> const p(1, 2), q(3, 4);
    std::string const B = Str(static_cast<void const*>(&bitmap)), M = Str(static_cast<void const*>(&mask));
    std::string const I = Str(static_cast<void const*>(&ints)), R = Str(static_cast<void const*>(&reals));
    std::string const L = Str(static_cast<void const*>(&lower)), F = Str(static_cast<void const*>(font));
    std::string const C = Str(c), LP = Str(lp);

    struct Case
    {
        std::function<void()> call;
        std::string expected;
    } const cases[] = {
        {[&] { view.PatBltFromRect(r, bitmap, s, 7, MColorOp::Copy); },
         "PatBltFromRect (11 22 13 24) " + B + " (5 6 7 8) 7 12"},
        {[&] { view.BitBlt(r, bitmap, p, 7, MColorOp::Copy); }, "BitBlt (11 22 13 24) " + B + " (1 2) 7 12"},
        {[&] { view.AlphaMask(r, mask, p, c, MColorOp::Add); }, "AlphaMask (11 22 13 24) " + M + " (1 2) " + C + " 15"},
        {[&] { view.StretchBlt(r, bitmap, s, 7, MColorOp::Copy); },
         "StretchBlt (11 22 13 24) " + B + " (5 6 7 8) 7 12"},
        {[&] { view.StretchBltF(MRectT<double>(0.5, 1.5, 2.5, 3.5), bitmap, s, 7, MColorOp::Copy); },
         "StretchBltF (10.5 21.5 12.5 23.5) " + B + " (5 6 7 8) 7 12"},
        // The image slots go through the view's own blits, which shift once.
        {[&] { view.BitBltImage(r, bitmap, p, 7, MColorOp::Copy); }, "BitBlt (11 22 13 24) " + B + " (1 2) 7 12"},
        {[&] { view.BitBltImage(r, mask, p, c, MColorOp::Add); },
         "AlphaMask (11 22 13 24) " + M + " (1 2) " + C + " 15"},
        {[&] { view.StretchBltH(r, bitmap, s, 7, MColorOp::Copy); },
         "StretchBltH (11 22 13 24) " + B + " (5 6 7 8) 7 12"},
        {[&] { view.StretchBltV(r, bitmap, s, 7, MColorOp::Copy); },
         "StretchBltV (11 22 13 24) " + B + " (5 6 7 8) 7 12"},
        {[&] { view.RotatedBlt(r, bitmap, s, 0.5f, 7, MColorOp::Copy); },
         "RotatedBlt (11 22 13 24) " + B + " (5 6 7 8) 0.5 7 12"},
        {[&] { view.StretchBltArc(r, bitmap, s, 0.25, 1.5, 7, MColorOp::Copy); },
         "StretchBltArc (11 22 13 24) " + B + " (5 6 7 8) 0.25 1.5 7 12"},
        {[&] { view.AlignedTextOutCore(*font, r, MStringT<60>("hi"), MSet<char>(16), c, MColorOp::Add); },
         "AlignedTextOutCore " + F + " (1 2 3 4) 16 " + C + " 15 hi"},
        {[&] { view.LineTo(p, lp); }, "LineTo (11 22) " + LP},
        {[&] { view.Line(p, q, lp); }, "Line (11 22) (13 24) " + LP},
        {[&] { view.LineToF(MVector2DT<double>(0.25, 0.5), lp); }, "LineToF (10.25 20.5) " + LP},
        {[&] { view.LineF(MVector2DT<double>(0.25, 0.5), MVector2DT<double>(-1, -2), lp); },
         "LineF (10.25 20.5) (9 18) " + LP},
        {[&] { view.LineFinish(); }, "LineFinish"},
        {[&] { view.Rectangle(r, c, MColorOp::Add); }, "Rectangle (11 22 13 24) " + C + " 15"},
        {[&] { view.FillRectangle(MRectT<int>(0, 0, 4, 4), c, MColorOp::Add); },
         "FillRectangle (10 20 14 24) " + C + " 15"},
        {[&] { view.FillRectangleGradient(r, c, MColor(), MOrientation::Vertical, MColorOp::Add); },
         "FillRectangleGradient (11 22 13 24) " + C + " " + Str(MColor()) + " 2 15"},
        {[&] { view.RoundRectangle(r, 3, c, MColorOp::Add); }, "RoundRectangle (11 22 13 24) 3 " + C + " 15"},
        {[&] { view.FillRoundRectangle(r, 3, c, MColorOp::Add); }, "FillRoundRectangle (11 22 13 24) 3 " + C + " 15"},
        {[&] { view.Circle(p, 3, c, MColorOp::Add); }, "Circle (11 22) 3 " + C + " 15"},
        {[&] { view.FillCircle(p, 3, c, MColorOp::Add); }, "FillCircle (11 22) 3 " + C + " 15"},
        {[&] { view.FillTriangle(p, q, MVector2DT<int>(-10, -20), c, MColorOp::Add); },
         "FillTriangle (11 22) (13 24) (0 0) " + C + " 15"},
        {[&] { view.PolyLine(ints, lp, p); }, "PolyLine " + I + " " + LP + " (11 22)"},
        {[&] { view.PolyLineF(reals, lp, p); }, "PolyLineF " + R + " " + LP + " (11 22)"},
        {[&] { view.FillPolygon(ints, c, MColorOp::Add, p); }, "FillPolygon " + I + " " + C + " 15 (11 22)"},
        {[&] { view.FillPolygonF(reals, c, MColorOp::Add, p); }, "FillPolygonF " + R + " " + C + " 15 (11 22)"},
        {[&] { view.PaintHorizontalPolyLine(reals, lp, p); }, "PaintHorizontalPolyLine " + R + " " + LP + " (11 22)"},
        {[&] { view.PaintHorizontalGraph(reals, 5, c, MColor(), MColorOp::Add, p); },
         "PaintHorizontalGraph " + R + " 5 " + C + " " + Str(MColor()) + " 15 (11 22)"},
        {[&] { view.PaintHorizontalIntervalGraph(reals, lower, c, MColorOp::Add, p); },
         "PaintHorizontalIntervalGraph " + R + " " + L + " " + C + " 15 (11 22)"},
        {[&] { view.SetPixel(p, c); }, "SetPixel (11 22) " + C},
    };
    for (auto const& item : cases)
    {
        parent.calls.clear();
        item.call();
        ASSERT_EQ(parent.calls.size(), 1u) << item.expected;
        EXPECT_EQ(parent.calls[0], item.expected);
    }
}

TEST(MDrawerView, PassesPolygonsOnUnchanged)
{
    Recorder parent;
    MDrawer view(&parent, MVector2DT<int>(10, 20));
    MPolygonT<MVector2DT<int>> points;
    points.Add(MVector2DT<int>(1, 1));
    points.Add(MVector2DT<int>(5, 9));
    view.PolyLine(points, MLineParams(), MVector2DT<int>(0, 0));
    ASSERT_EQ(points.GetCount(), 2);
    EXPECT_EQ(points[0], MVector2DT<int>(1, 1));
    EXPECT_EQ(points[1], MVector2DT<int>(5, 9));
}

TEST(MDrawerView, NestedViewsAddEveryOrigin)
{
    Recorder parent;
    MDrawer outer(&parent, MVector2DT<int>(10, 20));
    MDrawer inner(&outer, MVector2DT<int>(1, 2));
    inner.FillRectangle(MRectT<int>(0, 0, 4, 4), MColor(), MColorOp::Copy);
    EXPECT_EQ(parent.calls.at(0), "FillRectangle (11 22 15 26) " + Str(MColor()) + " 12");
    EXPECT_EQ(inner.GetWidth(), 200 - 11);
    EXPECT_EQ(inner.GetClipRect(), MRectT<int>(-11, -22, 88, 77));
}

TEST(MDrawerView, SizeAndClipRectAreThoseOfTheParentInViewCoordinates)
{
    Recorder parent;
    MDrawer view(&parent, MVector2DT<int>(50, 20));
    EXPECT_EQ(view.GetWidth(), 150);
    EXPECT_EQ(view.GetHeight(), 80);
    view.Width = 30;
    view.Height = 7;
    EXPECT_EQ(view.GetWidth(), 30);
    EXPECT_EQ(view.GetHeight(), 7);

    view.Origin = MVector2DT<int>(10, 20);
    EXPECT_EQ(view.GetClipRect(), MRectT<int>(-10, -20, 89, 79));
    view.SetClipRect(MRectT<int>(0, 0, 9, 9));
    EXPECT_EQ(parent.clip, MRectT<int>(10, 20, 19, 29));
}

TEST(MDrawerView, AsksItsParentTheStyleQuestionsUnchanged)
{
    Recorder parent;
    MDrawer view(&parent, MVector2DT<int>(10, 20));
    EXPECT_EQ(&view.GetIcon(MStdIcon::Close), &parent.icon_);
    EXPECT_EQ(&view.GetBitmap(MStdBitmap::Question), &parent.bitmap_);
    EXPECT_THROW(view.GetFont(MStdFont::ControlFont), MException);
    EXPECT_EQ(view.GetColor(MStdColor::Red), MColor(1, 2, 3, 4));
    EXPECT_EQ(view.AdjustColor(MColor(0, 0, 0, 1)), MColor(5, 6, 7, 8));
    EXPECT_EQ(view.GetMetrics(MStyleMetrics::LabelSpace), 11);
    EXPECT_EQ(view.ConvertStandardX(5), 10);
    EXPECT_EQ(view.ConvertStandardY(5), 15);
    view.SetControlState(MControlState::Focused | MControlState::Pressed);
    EXPECT_EQ(view.GetControlState(), MControlState::Focused | MControlState::Pressed);
    EXPECT_EQ(parent.calls,
              (std::vector<std::string>{"GetIcon 26", "GetBitmap 3", "GetFont -1", "GetColor 2",
                                        "AdjustColor " + Str(MColor(0, 0, 0, 1)), "GetMetrics 7", "ConvertStandardX 5",
                                        "ConvertStandardY 5", "SetControlState 10"}));
}

TEST(MDrawerView, WithoutAParentDrawsNothingAndHasNoStyle)
{
    MDrawer lone;
    lone.Width = 12;
    EXPECT_EQ(lone.GetWidth(), 12);
    EXPECT_EQ(lone.GetHeight(), 0);
    EXPECT_TRUE(lone.GetClipRect().IsEmpty());
    lone.FillRectangle(MRectT<int>(0, 0, 4, 4), MColor(), MColorOp::Copy);
    MBitmap bitmap;
    lone.BitBltImage(MRectT<int>(0, 0, 4, 4), bitmap, MVector2DT<int>(), 255, MColorOp::Copy);
    try
    {
        lone.GetColor(MStdColor::Text);
        ADD_FAILURE() << "no exception";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "The drawer has no style.");
    }
    EXPECT_THROW(lone.GetIcon(MStdIcon::Left), MException);
    EXPECT_THROW(lone.GetControlState(), MException);
}

// --- AlignedBlt ----------------------------------------------------------------

TEST(MDrawerAlignedBlt, PlacesFitsAndPicksTheBlit)
{
    MBitmap image(MVector2DT<int>(64, 32));
    std::string const B = Str(static_cast<void const*>(&image));
    auto const bits = [](std::initializer_list<int> values)
    {
        return MSet<unsigned char>::Of(values);
    };
    struct Case
    {
        char const* what;
        MRectT<int> dest;
        MSet<unsigned char> placement;
        MVector2DT<int> size;
        std::string expected; // "" draws nothing
    } const cases[] = {
        {"scaled down, centred", {0, 0, 31, 31}, {}, {64, 32}, "StretchBlt (0 8 31 23) " + B + " (0 0 63 31) 200 15"},
        {"right bottom, unscaled",
         {0, 0, 99, 99},
         bits({MDrawer::PlaceRight, MDrawer::PlaceBottom}),
         {64, 32},
         "BitBlt (36 68 99 99) " + B + " (0 0) 200 15"},
        {"fill width",
         {0, 0, 99, 99},
         bits({MDrawer::PlaceFillWidth}),
         {64, 32},
         "StretchBlt (0 34 99 65) " + B + " (0 0 63 31) 200 15"},
        {"left wins over right, top over bottom",
         {10, 10, 99, 99},
         bits({MDrawer::PlaceLeft, MDrawer::PlaceRight, MDrawer::PlaceTop, MDrawer::PlaceBottom}),
         {64, 32},
         "BitBlt (10 10 73 41) " + B + " (0 0) 200 15"},
        {"fill wins over the edges",
         {0, 0, 99, 99},
         bits({MDrawer::PlaceLeft, MDrawer::PlaceFillWidth, MDrawer::PlaceTop, MDrawer::PlaceFillHeight}),
         {64, 32},
         "StretchBlt (0 0 99 99) " + B + " (0 0 63 31) 200 15"},
        {"centred unscaled", {0, 0, 99, 99}, {}, {64, 32}, "BitBlt (18 34 81 65) " + B + " (0 0) 200 15"},
        {"size of the source rectangle", {0, 0, 99, 99}, {}, {-1, 0}, "BitBlt (18 34 81 65) " + B + " (0 0) 200 15"},
        {"scaled down by height", {0, 0, 99, 9}, {}, {64, 32}, "StretchBlt (41 0 59 9) " + B + " (0 0 63 31) 200 15"},
        {"an image one pixel wide", {0, 0, 99, 99}, {}, {1, 10}, ""},
        {"a dest one pixel high", {0, 0, 99, 0}, {}, {64, 32}, ""},
    };
    for (auto const& c : cases)
    {
        Recorder drawer;
        drawer.AlignedBlt<MBitmap, unsigned char>(c.dest, image, MRectT<int>(0, 0, 63, 31), c.placement, 200,
                                                  MColorOp::Add, c.size);
        if (c.expected.empty())
            EXPECT_TRUE(drawer.calls.empty()) << c.what;
        else
            EXPECT_EQ(drawer.calls, std::vector<std::string>{c.expected}) << c.what;
    }
}

TEST(MDrawerAlignedBlt, UnscaledBlitStartsAtTheSourceRectangleCorner)
{
    MBitmap image(MVector2DT<int>(64, 32));
    Recorder drawer;
    drawer.AlignedBlt<MBitmap, unsigned char>(MRectT<int>(0, 0, 99, 99), image, MRectT<int>(4, 2, 13, 7),
                                              MSet<unsigned char>(), 255, MColorOp::Copy, MVector2DT<int>(-1, 0));
    EXPECT_EQ(drawer.calls, std::vector<std::string>{"BitBlt (45 47 54 52) " + Str(static_cast<void const*>(&image)) +
                                                     " (4 2) 255 12"});
}

TEST(MDrawerAlignedBlt, MaskIsPaintedThroughItsBitmapWhenScaled)
{
    MAlphaMask mask;
    mask.Create(MVector2DT<int>(64, 32));
    mask.Fill(255);
    MColor const colour(10, 20, 30, 40);
    Recorder drawer;
    drawer.AlignedBlt<MAlphaMask, MColor>(MRectT<int>(0, 0, 31, 31), mask, MRectT<int>(0, 0, 63, 31),
                                          MSet<unsigned char>(), colour, MColorOp::Add, MVector2DT<int>(64, 32));
    ASSERT_NE(mask.CachedBitmap, nullptr);
    EXPECT_EQ(mask.CachedColor, colour);
    EXPECT_EQ(drawer.calls,
              std::vector<std::string>{"StretchBlt (0 8 31 23) " + Str(static_cast<void const*>(mask.CachedBitmap)) +
                                       " (0 0 63 31) 255 15"});

    // Unscaled it goes through the mask slot of this drawer, and through a
    // view's own (shifting) mask slot.
    MDrawer view(&drawer, MVector2DT<int>(10, 20));
    drawer.calls.clear();
    view.AlignedBlt<MAlphaMask, MColor>(MRectT<int>(0, 0, 99, 99), mask, MRectT<int>(0, 0, 63, 31),
                                        MSet<unsigned char>::Of({MDrawer::PlaceLeft, MDrawer::PlaceTop}), colour,
                                        MColorOp::Add, MVector2DT<int>(64, 32));
    EXPECT_EQ(drawer.calls, std::vector<std::string>{"AlphaMask (10 20 73 51) " + Str(static_cast<void const*>(&mask)) +
                                                     " (0 0) " + Str(colour) + " 15"});
}
} // namespace MDrawerTest
