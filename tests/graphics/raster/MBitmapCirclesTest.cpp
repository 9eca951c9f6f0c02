// The circle members of MBitmap by their cases: the outline's plots at the
// small radii and for a negative radius, the disc's small shapes and that it
// changes each pixel once, that clipping only removes visits of either
// shape, and that radii beyond the 32-bit squares stay on the circle and
// finish. The visits of radii 0 to 70 and of seeded clips are held to the
// numpy reference in drawer/MDrawerToMBitmapCirclesReferenceTest.cpp.
#include "raster/MBitmapCircles.h"

#include "raster/MColorOpDispatch.h"
#include "reference/GraphicsReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace MBitmapCirclesTest
{
using Visit = GraphicsReference::ShapeVisit;
using Recording = GraphicsReference::RecordingShapes;

enum Shape
{
    Outline,
    Disc
};

MRectT<int> const Whole(0, 0, 63, 63);

std::vector<Visit> VisitsOf(Shape shape, MVector2DT<int> centre, int radius, MRectT<int> clip = Whole)
{
    std::vector<Visit> visits;
    MBitmap target(MVector2DT<int>(64, 64));
    target.SetClipRect(clip);
    Recording const op{MColor(), &visits};
    if (shape == Outline)
        target.Circle(centre, radius, op);
    else
        target.FillCircle(centre, radius, op);
    return visits;
}

// The visits as offsets from the centre (32, 32).
std::vector<Visit> Offsets(std::vector<Visit> visits)
{
    for (Visit& v : visits)
    {
        v.x -= 32;
        v.y -= 32;
    }
    return visits;
}

TEST(MBitmapCircle, SmallRadiiPlotTheAxisPixelsThenThePairsOfEachStep)
{
    MVector2DT<int> const centre(32, 32);
    // Radius 0: the centre four times.
    EXPECT_EQ(Offsets(VisitsOf(Outline, centre, 0)), std::vector<Visit>(4, Visit{0, 0, 255}));
    // Radius 1: the axis pixels, then the diagonals at coverage 0.
    EXPECT_EQ(
        Offsets(VisitsOf(Outline, centre, 1)),
        (std::vector<Visit>{
            {0, 1, 255}, {0, -1, 255}, {1, 0, 255}, {-1, 0, 255}, {1, 1, 0}, {1, -1, 0}, {-1, 1, 0}, {-1, -1, 0}}));
    // The lower right octants of radii 2, 3 and 4 (each pixel once).
    struct Case
    {
        int r;
        std::vector<Visit> quadrant;
    };
    Case const cases[] = {
        {2, {{0, 2, 255}, {2, 0, 255}, {1, 2, 186}, {2, 1, 186}, {1, 1, 69}}},
        {3,
         {{0, 3, 255},
          {3, 0, 255},
          {1, 3, 211},
          {3, 1, 211},
          {1, 2, 44},
          {2, 1, 44},
          {2, 3, 60},
          {3, 2, 60},
          {2, 2, 195}}},
        {4,
         {{0, 4, 255},
          {4, 0, 255},
          {1, 4, 222},
          {4, 1, 222},
          {1, 3, 33},
          {3, 1, 33},
          {2, 4, 118},
          {4, 2, 118},
          {2, 3, 137},
          {3, 2, 137},
          {3, 3, 164}}},
    };
    for (Case const& c : cases)
    {
        std::vector<Visit> const all = Offsets(VisitsOf(Outline, centre, c.r));
        std::vector<Visit> quadrant;
        std::copy_if(all.begin(), all.end(), std::back_inserter(quadrant),
                     [](Visit const& v) { return v.x >= 0 && v.y >= 0; });
        EXPECT_EQ(quadrant, c.quadrant) << "radius " << c.r;
        std::vector<Visit> sorted = all;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end(),
                                     [](Visit const& a, Visit const& b) { return a.x == b.x && a.y == b.y; }),
                  sorted.end())
            << "radius " << c.r << " plots a pixel twice";
    }
}

TEST(MBitmapCircle, DiagonalsOfRadiusOneActUnderCopy)
{
    MBitmap target(MVector2DT<int>(5, 5));
    target.Fill(MColor(1, 2, 3, 200));
    target.Circle(MVector2DT<int>(2, 2), 1, MColorOp::CopyOp{MColor(250, 120, 30, 255)});
    EXPECT_EQ(target.PixelAt(1, 1), MColor(250, 120, 30, 0));
    EXPECT_EQ(target.PixelAt(3, 3), MColor(250, 120, 30, 0));
    EXPECT_EQ(target.PixelAt(2, 1), MColor(250, 120, 30, 255));
    EXPECT_EQ(target.PixelAt(2, 2), MColor(1, 2, 3, 200));
    EXPECT_EQ(target.PixelAt(0, 0), MColor(1, 2, 3, 200));
}

TEST(MBitmapCircle, NegativeRadiusPlotsAsItsMagnitudeAndIsNotDroppedByAPartialClip)
{
    // The axis plots land mirrored, the arc is the same.
    std::vector<Visit> negative = Offsets(VisitsOf(Outline, MVector2DT<int>(32, 32), -6));
    std::vector<Visit> positive = Offsets(VisitsOf(Outline, MVector2DT<int>(32, 32), 6));
    EXPECT_EQ((std::vector<Visit>(negative.begin(), negative.begin() + 4)),
              (std::vector<Visit>{{0, -6, 255}, {0, 6, 255}, {-6, 0, 255}, {6, 0, 255}}));
    EXPECT_EQ((std::vector<Visit>(negative.begin() + 4, negative.end())),
              (std::vector<Visit>(positive.begin() + 4, positive.end())));
    // Centred near the left edge, its bounding square only partly inside.
    std::vector<Visit> cut = VisitsOf(Outline, MVector2DT<int>(2, 30), -6);
    std::vector<Visit> whole = VisitsOf(Outline, MVector2DT<int>(2, 30), 6);
    ASSERT_FALSE(cut.empty());
    std::sort(cut.begin(), cut.end());
    std::sort(whole.begin(), whole.end());
    EXPECT_EQ(cut, whole);
}

TEST(MBitmapFillCircle, SmallDiscsHaveTheirPixelCountsAndNonPositiveRadiiPaintNothing)
{
    std::map<int, std::size_t> const counts = {{1, 9}, {2, 21}, {3, 45}, {5, 101}};
    for (auto const& [r, count] : counts)
    {
        std::vector<Visit> visits = VisitsOf(Disc, MVector2DT<int>(32, 32), r);
        EXPECT_EQ(visits.size(), count) << "radius " << r;
        std::sort(visits.begin(), visits.end());
        EXPECT_EQ(std::adjacent_find(visits.begin(), visits.end(),
                                     [](Visit const& a, Visit const& b) { return a.x == b.x && a.y == b.y; }),
                  visits.end())
            << "radius " << r;
    }
    // The four axis pixels at distance r are full; radius 1's diagonals 149.
    for (Visit const& v : Offsets(VisitsOf(Disc, MVector2DT<int>(32, 32), 1)))
        EXPECT_EQ(v.coverage, v.x != 0 && v.y != 0 ? 149 : 255) << v.x << ", " << v.y;
    for (int r : {0, -1, -3, std::numeric_limits<int>::min()})
        EXPECT_TRUE(VisitsOf(Disc, MVector2DT<int>(32, 32), r).empty()) << "radius " << r;
}

TEST(MBitmapFillCircle, AddAndInvertChangeEachCoveredPixelOnce)
{
    for (int r : {1, 4, 11, 20, 31})
    {
        // Add of (10, 10, 10): full coverage gives exactly 10, nothing more.
        MBitmap added(MVector2DT<int>(64, 64));
        added.Fill(MColor(0, 0, 0, 255));
        added.FillCircle(MVector2DT<int>(32, 32), r, MColorOp::AddOp{MColor(10, 10, 10, 255)});
        // Invert with an opaque colour: a full-coverage pixel is inverted
        // once, never back to its old value.
        MBitmap inverted(MVector2DT<int>(64, 64));
        inverted.Fill(MColor(40, 90, 200, 255));
        inverted.FillCircle(MVector2DT<int>(32, 32), r, MColorOp::InvertOp{MColor(0, 0, 0, 255)});
        int full = 0;
        for (Visit const& v : VisitsOf(Disc, MVector2DT<int>(32, 32), r))
        {
            EXPECT_LE(added.PixelAt(v.x, v.y).R, 10);
            if (v.coverage != 255)
                continue;
            ++full;
            EXPECT_EQ(added.PixelAt(v.x, v.y), MColor(10, 10, 10, 255)) << "radius " << r;
            EXPECT_EQ(inverted.PixelAt(v.x, v.y), MColor(215, 165, 55, 255)) << "radius " << r;
        }
        EXPECT_GT(full, 0);
    }
}

// The disc of radius 20 about (32, 32) in rows and columns cut by clips:
// the rows the old rule painted by their own coverages when the clip began
// or ended there now come out as in the whole disc.
TEST(MBitmapFillCircle, RepaintUnderAClipMatchesTheWholeDisc)
{
    MVector2DT<int> const centre(32, 32);
    auto const row = [](std::vector<Visit> const& visits, int y)
    {
        std::vector<int> coverages;
        for (Visit const& v : visits)
            if (v.y == y)
                coverages.push_back(v.coverage);
        return coverages;
    };
    std::vector<int> edged(17, 255);
    edged.front() = edged.back() = 98;
    EXPECT_EQ(row(VisitsOf(Disc, centre, 20), 13), edged);
    EXPECT_EQ(row(VisitsOf(Disc, centre, 20, MRectT<int>(0, 13, 63, 63)), 13), edged);
    EXPECT_EQ(row(VisitsOf(Disc, centre, 20, MRectT<int>(0, 13, 63, 13)), 13), edged);
    // Row 19 below the centre stays an edge row, row 20 takes its own.
    std::vector<Visit> const lower = VisitsOf(Disc, centre, 20, MRectT<int>(0, 51, 63, 63));
    EXPECT_EQ(row(lower, 51), edged);
    EXPECT_EQ(row(lower, 52), (std::vector<int>{154, 198, 230, 249, 255, 249, 230, 198, 154}));
    // Columns from x = 41 on: row -18 gives 255 and 104 as the whole disc
    // does (not its own 223 for the cut end), row -17 255, 255, 192.
    std::vector<Visit> const right = VisitsOf(Disc, centre, 20, MRectT<int>(41, 13, 63, 63));
    EXPECT_TRUE(row(right, 13).empty());
    EXPECT_EQ(row(right, 14), (std::vector<int>{255, 104}));
    EXPECT_EQ(row(right, 15), (std::vector<int>{255, 255, 192}));
    // Radius 5 from x = cx + 3: the end rows paint nothing, 23 pixels in all.
    EXPECT_EQ(VisitsOf(Disc, centre, 5, MRectT<int>(35, 0, 63, 63)).size(), 23u);
    // Touching the clip with its left edge: the one column x2.
    std::vector<Visit> const touching = VisitsOf(Disc, MVector2DT<int>(45, 32), 5, MRectT<int>(0, 0, 40, 63));
    EXPECT_EQ(touching,
              (std::vector<Visit>{{40, 30, 157}, {40, 31, 230}, {40, 32, 255}, {40, 33, 230}, {40, 34, 157}}));
    EXPECT_TRUE(VisitsOf(Disc, MVector2DT<int>(46, 32), 5, MRectT<int>(0, 0, 40, 63)).empty());
}

// Seeded centres, radii and clips: clipping drops the visits outside the
// clip and keeps the others, coverages and order as they were.
TEST(MBitmapCircles, ClippingOnlyRemovesVisits)
{
    std::uint32_t state = 424242;
    auto const next = [&](int n)
    {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % std::uint32_t(n));
    };
    for (int i = 0; i < 400; ++i)
    {
        MVector2DT<int> const centre(next(80) - 8, next(80) - 8);
        int const radius = next(40) - 3;
        int const cx = next(64), cy = next(64);
        MRectT<int> const clip(cx, cy, cx + next(40), cy + next(40));
        for (Shape shape : {Outline, Disc})
        {
            std::vector<Visit> kept;
            for (Visit const& v : VisitsOf(shape, centre, radius))
                if (v.x >= clip.x1 && v.x <= clip.x2 && v.y >= clip.y1 && v.y <= clip.y2)
                    kept.push_back(v);
            ASSERT_EQ(VisitsOf(shape, centre, radius, clip), kept)
                << (shape == Outline ? "outline " : "disc ") << centre.x << ", " << centre.y << " radius " << radius
                << " clip " << clip.x1 << " " << clip.y1 << " " << clip.x2 << " " << clip.y2;
        }
    }
}

// Radius 100000 (its square beyond 32 bits) with its rightmost point at
// (32, 32): the outline stays in the columns beside x = 32, the disc covers
// the bitmap up to it; and the largest radius about the origin finishes
// with no visible plot.
TEST(MBitmapCircles, HugeRadiiDrawTheirVisiblePartOnly)
{
    int const r = 100000;
    MVector2DT<int> const centre(32 - r, 32);
    std::vector<Visit> const outline = VisitsOf(Outline, centre, r);
    ASSERT_FALSE(outline.empty());
    for (Visit const& v : outline)
        EXPECT_TRUE(v.x >= 31 && v.x <= 33) << v.x << ", " << v.y;
    MBitmap disc(MVector2DT<int>(64, 64));
    disc.Fill(MColor(0, 0, 0, 0));
    disc.FillCircle(centre, r, MColorOp::CopyOp{MColor(255, 255, 255, 255)});
    for (int y = 0; y < 64; ++y)
    {
        EXPECT_EQ(disc.PixelAt(31, y).A, 255) << y;
        EXPECT_GE(disc.PixelAt(32, y).A, 250) << y;
        EXPECT_EQ(disc.PixelAt(33, y), MColor(0, 0, 0, 0)) << y;
    }
    int const high = std::numeric_limits<int>::max();
    EXPECT_TRUE(VisitsOf(Outline, MVector2DT<int>(0, 0), high).empty());
    EXPECT_TRUE(VisitsOf(Outline, MVector2DT<int>(0, 0), -high).empty());
    // The disc of the largest radius covers the whole bitmap, each pixel once.
    EXPECT_EQ(VisitsOf(Disc, MVector2DT<int>(0, 0), high).size(), 64u * 64u);
}

TEST(MBitmapCircles, EmptyOrPalettisedBitmapIsLeftAlone)
{
    std::vector<Visit> visits;
    Recording const op{MColor(), &visits};
    MBitmap empty;
    empty.Circle(MVector2DT<int>(2, 2), 2, op);
    empty.FillCircle(MVector2DT<int>(2, 2), 2, op);
    MBitmap palettised;
    palettised.CreatePalletized(MVector2DT<int>(8, 8));
    palettised.Circle(MVector2DT<int>(2, 2), 2, op);
    palettised.FillCircle(MVector2DT<int>(2, 2), 2, op);
    EXPECT_TRUE(visits.empty());
    EXPECT_TRUE(VisitsOf(Outline, MVector2DT<int>(20, 20), 5, MRectT<int>(10, 10, 9, 30)).empty());
    EXPECT_TRUE(VisitsOf(Disc, MVector2DT<int>(20, 20), 5, MRectT<int>(10, 10, 9, 30)).empty());
}
} // namespace MBitmapCirclesTest
