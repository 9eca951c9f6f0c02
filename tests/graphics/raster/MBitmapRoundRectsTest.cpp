// The rounded-rectangle members of MBitmap by their cases: how often the
// outline visits each pixel, the coverages of the corners and of the
// filled shape, what coverage 0 does, that a fill changes each pixel once
// and clipping only removes pixels, and that radii and corners beyond the
// 32-bit products stay on the shape and finish. The visits of a large table
// of sizes and radii are held to the numpy reference in
// drawer/MDrawerToMBitmapRoundRectsReferenceTest.cpp.
#include "raster/MBitmapRoundRects.h"

#include "raster/MColorOpDispatch.h"
#include "reference/GraphicsReference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace MBitmapRoundRectsTest
{
using Visit = GraphicsReference::ShapeVisit;
using Recording = GraphicsReference::RecordingShapes;

enum Shape
{
    Outline,
    Fill
};

std::vector<Visit> VisitsOf(Shape shape, MRectT<int> rect, int radius, MRectT<int> clip = MRectT<int>(0, 0, 63, 47))
{
    std::vector<Visit> visits;
    MBitmap target(MVector2DT<int>(64, 48));
    target.SetClipRect(clip);
    Recording const op{MColor(), &visits};
    if (shape == Outline)
        target.RoundRectangle(rect, radius, op);
    else
        target.FillRoundRectangle(rect, radius, op);
    return visits;
}

// The visits as rows of a grid over (0, 0) .. (w - 1, h - 1): per pixel the
// number of visits, '.' for none.
std::vector<std::string> CountGrid(std::vector<Visit> const& visits, int w, int h)
{
    std::vector<std::string> rows(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '.'));
    for (Visit const& v : visits)
    {
        char& cell = rows[std::size_t(v.y)][std::size_t(v.x)];
        cell = cell == '.' ? '1' : char(cell + 1);
    }
    return rows;
}

TEST(MBitmapRoundRectangle, VisitsEachPartOfTheOutlineAsOftenAsItsSidesAndEndsMeet)
{
    struct Case
    {
        MRectT<int> rect;
        int radius;
        std::vector<std::string> counts;
    };
    Case const cases[] = {
        // Radius 0: the border, the four corners twice.
        {MRectT<int>(0, 0, 4, 3), 0, {"21112", "1...1", "1...1", "21112"}},
        // A negative radius draws as 0.
        {MRectT<int>(0, 0, 4, 3), -1, {"21112", "1...1", "1...1", "21112"}},
        // t = 1: the corners at coverage 0 (below), each once.
        {MRectT<int>(0, 0, 4, 3), 7, {"11111", "1...1", "1...1", "11111"}},
        {MRectT<int>(0, 0, 2, 2), 3, {"111", "1.1", "111"}},
        // One pixel wide: the two columns coincide.
        {MRectT<int>(0, 0, 0, 5), 3, {"3", "2", "2", "2", "2", "3"}},
        // One pixel high: the two rows coincide.
        {MRectT<int>(0, 0, 4, 0), 3, {"32223"}},
        // A single pixel: the four end pixels.
        {MRectT<int>(0, 0, 0, 0), 3, {"4"}},
        // Two pixels wide (t = 0).
        {MRectT<int>(0, 0, 1, 2), 5, {"22", "11", "22"}},
        // t = 2: every pixel once.
        {MRectT<int>(0, 0, 5, 4), 2, {".1111.", "11..11", "1....1", "11..11", ".1111."}},
    };
    for (Case const& c : cases)
    {
        int const w = c.rect.x2 + 1, h = c.rect.y2 + 1;
        EXPECT_EQ(CountGrid(VisitsOf(Outline, c.rect, c.radius), w, h), c.counts)
            << c.rect.x1 << " " << c.rect.y1 << " " << c.rect.x2 << " " << c.rect.y2 << " radius " << c.radius;
    }
}

TEST(MBitmapRoundRectangle, CornerStepsSplitTheirCoverageBetweenPixelPairs)
{
    // The corner around (xR, yB) by offset from it, -1 where nothing is
    // visited: t = 4 (222 / 33, 118 / 137, then 164 alone), t = 2 (186
    // twice and the diagonal 69) and t = 1 (the diagonal at coverage 0).
    struct Case
    {
        int t;
        std::vector<std::vector<int>> corner;
    };
    Case const cases[] = {
        {4,
         {{-1, -1, -1, -1, 255},
          {-1, -1, -1, 33, 222},
          {-1, -1, -1, 137, 118},
          {-1, 33, 137, 164, -1},
          {255, 222, 118, -1, -1}}},
        {2, {{-1, -1, 255}, {-1, 69, 186}, {255, 186, -1}}},
        {1, {{-1, 255}, {255, 0}}},
    };
    for (Case const& c : cases)
    {
        int const side = 4 * c.t + 1;
        int const xR = side - 1 - c.t, yB = side - 1 - c.t;
        std::vector<std::vector<int>> corner(std::size_t(c.t + 1), std::vector<int>(std::size_t(c.t + 1), -1));
        std::map<std::pair<int, int>, int> seen;
        for (Visit const& v : VisitsOf(Outline, MRectT<int>(0, 0, side - 1, side - 1), c.t))
        {
            EXPECT_EQ(++seen[std::make_pair(v.x, v.y)], 1)
                << "t " << c.t << " visits (" << v.x << ", " << v.y << ") again";
            if (v.x >= xR && v.y >= yB)
                corner[std::size_t(v.y - yB)][std::size_t(v.x - xR)] = v.coverage;
        }
        EXPECT_EQ(corner, c.corner) << "t " << c.t;
    }
}

TEST(MBitmapRoundRectangle, LargeRadiusIsCutToHalfTheSmallerSide)
{
    EXPECT_EQ(VisitsOf(Outline, MRectT<int>(0, 0, 20, 20), 1000), VisitsOf(Outline, MRectT<int>(0, 0, 20, 20), 10));
    EXPECT_EQ(VisitsOf(Outline, MRectT<int>(3, 2, 30, 11), 25), VisitsOf(Outline, MRectT<int>(3, 2, 30, 11), 4));
    EXPECT_EQ(VisitsOf(Fill, MRectT<int>(0, 0, 9, 9), 100), VisitsOf(Fill, MRectT<int>(0, 0, 9, 9), 4));
    // The corners may come in any order.
    EXPECT_EQ(VisitsOf(Outline, MRectT<int>(10, 8, 2, 3), 2), VisitsOf(Outline, MRectT<int>(2, 3, 10, 8), 2));
    EXPECT_EQ(VisitsOf(Fill, MRectT<int>(10, 8, 2, 3), 2), VisitsOf(Fill, MRectT<int>(2, 3, 10, 8), 2));
}

// Copy of an opaque colour onto transparent black: each visited pixel's
// alpha is its coverage ((255 + 1) * c) >> 8 = c.
std::vector<std::vector<int>> CopyAlpha(MRectT<int> rect, int radius)
{
    int const w = rect.x2 + 1, h = rect.y2 + 1;
    MBitmap target(MVector2DT<int>(w, h));
    target.Fill(MColor(0, 0, 0, 0));
    target.FillRoundRectangle(rect, radius, MColorOp::CopyOp{MColor(250, 120, 30, 255)});
    std::vector<std::vector<int>> alpha(static_cast<std::size_t>(h), std::vector<int>(static_cast<std::size_t>(w)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha[std::size_t(y)][std::size_t(x)] = target.PixelAt(x, y).A;
    return alpha;
}

TEST(MBitmapFillRoundRectangle, CopyOfAnOpaqueColourLeavesTheCoverageAsAlpha)
{
    std::vector<int> const full8(8, 255);
    EXPECT_EQ(CopyAlpha(MRectT<int>(0, 0, 7, 5), 2),
              (std::vector<std::vector<int>>{{44, 195, 255, 255, 255, 255, 195, 44},
                                             {195, 255, 255, 255, 255, 255, 255, 195},
                                             full8,
                                             full8,
                                             {195, 255, 255, 255, 255, 255, 255, 195},
                                             {44, 195, 255, 255, 255, 255, 195, 44}}));
    // 11 x 11 with radius 5: no top and bottom bands.
    std::vector<int> const row0 = {0, 0, 43, 157, 230, 255, 230, 157, 43, 0, 0};
    std::vector<int> const row1 = {0, 88, 255, 255, 255, 255, 255, 255, 255, 88, 0};
    auto edged = [](int e)
    {
        std::vector<int> row(11, 255);
        row.front() = row.back() = e;
        return row;
    };
    EXPECT_EQ(CopyAlpha(MRectT<int>(0, 0, 10, 10), 5),
              (std::vector<std::vector<int>>{row0, row1, edged(43), edged(157), edged(230), edged(255), edged(230),
                                             edged(157), edged(43), row1, row0}));
    // Radius 1: the four corner pixels at 149.
    EXPECT_EQ(CopyAlpha(MRectT<int>(0, 0, 3, 2), 1),
              (std::vector<std::vector<int>>{{149, 255, 255, 149}, {255, 255, 255, 255}, {149, 255, 255, 149}}));
    // One pixel high, whatever the radius, and radius 0 or below: full.
    EXPECT_EQ(CopyAlpha(MRectT<int>(0, 0, 4, 0), 9), (std::vector<std::vector<int>>{{255, 255, 255, 255, 255}}));
    EXPECT_EQ(CopyAlpha(MRectT<int>(0, 0, 2, 1), -3),
              (std::vector<std::vector<int>>{{255, 255, 255}, {255, 255, 255}}));
}

TEST(MBitmapFillRoundRectangle, EdgePixelsOfCoverageZeroAreHandedToTheRule)
{
    // 11 x 11 with radius 4: the ends of the second and of the second-last
    // row lie at distance r + 1 from their corner centres.
    std::vector<Visit> const visits = VisitsOf(Fill, MRectT<int>(0, 0, 10, 10), 4);
    std::vector<std::pair<int, int>> zero;
    for (Visit const& v : visits)
        if (v.coverage == 0)
            zero.emplace_back(v.x, v.y);
    EXPECT_EQ(zero, (std::vector<std::pair<int, int>>{{0, 1}, {10, 1}, {0, 9}, {10, 9}}));
    // Copy writes the colour there with alpha 0; Overlay and Average give a
    // transparent pixel the colour's R, G, B; AlphaBlend leaves it.
    MColor const color(250, 120, 30, 255), before(1, 2, 3, 0);
    struct Case
    {
        MColorOp::Enum op;
        MColor after;
    };
    Case const cases[] = {{MColorOp::Copy, MColor(250, 120, 30, 0)},
                          {MColorOp::Overlay, MColor(250, 120, 30, 0)},
                          {MColorOp::Average, MColor(250, 120, 30, 0)},
                          {MColorOp::AlphaBlend, before}};
    for (Case const& c : cases)
    {
        MBitmap target(MVector2DT<int>(11, 11));
        target.Fill(before);
        MColorOpDispatch::WithOperand(
            c.op, color, [&](auto operand) { target.FillRoundRectangle(MRectT<int>(0, 0, 10, 10), 4, operand); });
        EXPECT_EQ(target.PixelAt(0, 1), c.after) << MColorOp::Names[c.op];
        EXPECT_EQ(target.PixelAt(10, 9), c.after) << MColorOp::Names[c.op];
        EXPECT_EQ(target.PixelAt(0, 0), before) << MColorOp::Names[c.op];
    }
}

// Add of (63, 63, 63) onto opaque black: every visit adds 63, so a pixel
// shows 63 times its visits.
TEST(MBitmapRoundRects, AddShowsHowOftenEachPixelIsVisited)
{
    MColorOp::AddOp const add{MColor(63, 63, 63, 255)};
    MBitmap outline(MVector2DT<int>(5, 4));
    outline.Fill(MColor(0, 0, 0, 255));
    outline.RoundRectangle(MRectT<int>(0, 0, 4, 3), 0, add);
    EXPECT_EQ(outline.PixelAt(0, 0), MColor(126, 126, 126, 255));
    EXPECT_EQ(outline.PixelAt(4, 3), MColor(126, 126, 126, 255));
    EXPECT_EQ(outline.PixelAt(2, 0), MColor(63, 63, 63, 255));
    EXPECT_EQ(outline.PixelAt(2, 1), MColor(0, 0, 0, 255));

    // Fills never exceed 63, clipped or not, whatever the radius.
    MRectT<int> const clips[] = {MRectT<int>(0, 0, 39, 29), MRectT<int>(3, 2, 17, 21), MRectT<int>(0, 9, 39, 9)};
    for (MRectT<int> const& clip : clips)
        for (int radius : {-2, 0, 1, 3, 7, 12, 40})
        {
            MBitmap fill(MVector2DT<int>(40, 30));
            fill.Fill(MColor(0, 0, 0, 255));
            fill.SetClipRect(clip);
            fill.FillRoundRectangle(MRectT<int>(1, 2, 38, 26), radius, add);
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    ASSERT_LE(fill.PixelAt(x, y).R, 63) << "radius " << radius << " at " << x << ", " << y;
        }
}

// Seeded rectangles, radii and clips: clipping drops the visits outside the
// clip and keeps the others, coverages and order as they were.
TEST(MBitmapRoundRects, ClippingOnlyRemovesVisits)
{
    std::uint32_t state = 12345;
    auto const next = [&](int n)
    {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % std::uint32_t(n));
    };
    for (int i = 0; i < 300; ++i)
    {
        int const x1 = next(30), y1 = next(20);
        MRectT<int> const rect(x1, y1, x1 + next(34), y1 + next(28));
        int const radius = next(20) - 2;
        int const cx = next(64), cy = next(48);
        MRectT<int> const clip(cx, cy, cx + next(40), cy + next(30));
        for (Shape shape : {Outline, Fill})
        {
            std::vector<Visit> kept;
            for (Visit const& v : VisitsOf(shape, rect, radius))
                if (v.x >= clip.x1 && v.x <= clip.x2 && v.y >= clip.y1 && v.y <= clip.y2)
                    kept.push_back(v);
            ASSERT_EQ(VisitsOf(shape, rect, radius, clip), kept)
                << (shape == Outline ? "outline " : "fill ") << rect.x1 << " " << rect.y1 << " " << rect.x2 << " "
                << rect.y2 << " radius " << radius << " clip " << clip.x1 << " " << clip.y1 << " " << clip.x2 << " "
                << clip.y2;
        }
    }
}

// Shapes whose radius squared or whose corners leave the int range: the
// part inside the bitmap is the one the shape has there, and the members
// finish after work in proportion to the clip, not to the radius.
TEST(MBitmapRoundRects, HugeRadiiAndCornersDrawTheirVisiblePartOnly)
{
    int const low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
    MColorOp::CopyOp const copy{MColor(255, 255, 255, 255)};
    auto const blank = []
    {
        MBitmap b(MVector2DT<int>(64, 64));
        b.Fill(MColor(0, 0, 0, 0));
        return b;
    };
    // Radius 50000 (its square beyond 32 bits) with its top apex on row 10
    // at x = 32: row 10 is covered, the rows below it from 12 on are inside
    // the shape (fill) or untouched (outline).
    int const r = 50000;
    MRectT<int> const apex(32 - r, 10, 32 + r, 10 + 2 * r);
    MBitmap fill = blank(), outline = blank();
    fill.FillRoundRectangle(apex, r, copy);
    outline.RoundRectangle(apex, r, copy);
    for (int x = 0; x < 64; ++x)
    {
        EXPECT_EQ(fill.PixelAt(x, 9).A, 0) << x;
        EXPECT_GE(fill.PixelAt(x, 10).A, 250) << x;
        EXPECT_EQ(fill.PixelAt(x, 40).A, 255) << x;
        EXPECT_GE(outline.PixelAt(x, 10).A, 250) << x;
        EXPECT_EQ(outline.PixelAt(x, 40), MColor(0, 0, 0, 0)) << x;
    }
    // The whole int plane with the largest radius puts the corner centres
    // at the bitmap's origin and the arcs 2^31 pixels away: no outline
    // pixel is visible, and the fill covers the bitmap with the inside of
    // its lower right corner. With the left edge at x = 0 instead, the
    // outline's left column runs down the bitmap.
    std::vector<Visit> visits;
    MBitmap target(MVector2DT<int>(64, 64));
    Recording const recording{MColor(), &visits};
    target.RoundRectangle(MRectT<int>(low, low, high, high), high, recording);
    EXPECT_TRUE(visits.empty());
    target.RoundRectangle(MRectT<int>(0, low, high, high), high, recording);
    ASSERT_EQ(visits.size(), 64u);
    for (int y = 0; y < 64; ++y)
        EXPECT_EQ(visits[std::size_t(y)], (Visit{0, y, 255}));
    visits.clear();
    target.FillRoundRectangle(MRectT<int>(low, low, high, high), high, recording);
    ASSERT_EQ(visits.size(), 64u * 64u);
    for (std::size_t i = 0; i < visits.size(); ++i)
        EXPECT_EQ(visits[i], (Visit{int(i % 64), int(i / 64), 255}));
}

TEST(MBitmapRoundRects, EmptyOrPalettisedBitmapIsLeftAlone)
{
    std::vector<Visit> visits;
    Recording const op{MColor(), &visits};
    MBitmap empty;
    empty.RoundRectangle(MRectT<int>(0, 0, 5, 5), 2, op);
    empty.FillRoundRectangle(MRectT<int>(0, 0, 5, 5), 2, op);
    MBitmap palettised;
    palettised.CreatePalletized(MVector2DT<int>(8, 8));
    palettised.RoundRectangle(MRectT<int>(0, 0, 5, 5), 2, op);
    palettised.FillRoundRectangle(MRectT<int>(0, 0, 5, 5), 2, op);
    EXPECT_TRUE(visits.empty());
    // An empty clip rectangle: nothing either.
    EXPECT_TRUE(VisitsOf(Outline, MRectT<int>(0, 0, 20, 20), 5, MRectT<int>(10, 10, 9, 30)).empty());
    EXPECT_TRUE(VisitsOf(Fill, MRectT<int>(0, 0, 20, 20), 5, MRectT<int>(10, 10, 9, 30)).empty());
}
} // namespace MBitmapRoundRectsTest
