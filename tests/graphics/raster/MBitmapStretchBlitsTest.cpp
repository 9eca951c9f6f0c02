// The stretched, one-axis, rotated and arc blit members of MBitmap: their
// worked values, clipping as a mask over the unclipped draw, the samples
// kept inside the source (positions handed to the operand, and reads of a
// source whose pixels end or start at an inaccessible page).
#include "bitmap/MBitmap.h"

#include "raster/MBitmapStretchBlits.h"
#include "raster/MColorOpDispatch.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace MBitmapStretchBlitsTest
{
constexpr double Pi = std::numbers::pi;

MBitmap Filled(int w, int h, MColor color)
{
    MBitmap bitmap(MVector2DT<int>(w, h));
    bitmap.Fill(color);
    return bitmap;
}

// Seeded colours of every alpha.
MBitmap Noise(int w, int h, unsigned seed)
{
    MBitmap bitmap(MVector2DT<int>(w, h));
    unsigned state = seed * 2654435761u + 1u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            state = state * 1664525u + 1013904223u;
            bitmap.PixelAt(x, y) = MColor::FromWord(state ^ (state >> 13));
        }
    return bitmap;
}

// An opaque source whose row y has the reds rows[y].
MBitmap Reds(std::vector<std::vector<int>> const& rows)
{
    MBitmap bitmap(MVector2DT<int>(int(rows[0].size()), int(rows.size())));
    for (int y = 0; y < bitmap.Height; ++y)
        for (int x = 0; x < bitmap.Width; ++x)
            bitmap.PixelAt(x, y) = MColor(std::uint8_t(rows[y][x]), 0, 0, 255);
    return bitmap;
}

std::vector<int> RedsOfRow(MBitmap const& b, int y)
{
    std::vector<int> reds;
    for (int x = 0; x < b.Width; ++x)
        reds.push_back(b.PixelAt(x, y).R);
    return reds;
}

std::vector<int> RedsOfColumn(MBitmap const& b, int x)
{
    std::vector<int> reds;
    for (int y = 0; y < b.Height; ++y)
        reds.push_back(b.PixelAt(x, y).R);
    return reds;
}

std::vector<MColor> PixelsOf(MBitmap const& b)
{
    MColor const* const p = reinterpret_cast<MColor const*>(b.Pixels);
    return std::vector<MColor>(p, p + std::size_t(b.Width) * std::size_t(b.Height));
}

MColorOp::AlphaBlendOp const Blend255{MColorOpDispatch::BlitColor(255)};

TEST(MBitmapStretchBlits, StretchWorkedValues)
{
    // Bilinear between a black and a white column: the samples in between
    // have alpha 254, so they weigh 254.
    MBitmap const halves = []
    {
        MBitmap b = Filled(2, 2, MColor(255, 255, 255, 255));
        b.PixelAt(0, 0) = b.PixelAt(0, 1) = MColor(0, 0, 0, 255);
        return b;
    }();
    MBitmap target = Filled(5, 1, MColor(9, 9, 9, 9));
    target.StretchBlt(MRectT<int>(0, 0, 4, 0), halves, 0, 0, 1, 0, Blend255, 1);
    for (int x = 0; x < 5; ++x)
    {
        int const expected[] = {0, 62, 126, 188, 255};
        EXPECT_EQ(target.PixelAt(x, 0),
                  MColor(std::uint8_t(expected[x]), std::uint8_t(expected[x]), std::uint8_t(expected[x]), 9))
            << x;
    }

    // Nearest: positions 0.5 and 1.5 go to the even pixels 0 and 2.
    MBitmap const row = Reds({{10, 20, 30}, {10, 20, 30}});
    target = Filled(5, 1, MColor(0, 0, 0, 255));
    target.StretchBlt(MRectT<int>(0, 0, 4, 0), row, 0, 0, 2, 0, Blend255, 0);
    EXPECT_EQ(RedsOfRow(target, 0), (std::vector<int>{10, 10, 20, 30, 30}));

    // The grey ramp 0, 0, 255, 255 onto 7 pixels, bicubic and bilinear.
    MBitmap ramp(MVector2DT<int>(4, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            std::uint8_t const v = x < 2 ? 0 : 255;
            ramp.PixelAt(x, y) = MColor(v, v, v, 255);
        }
    for (int quality : {2, 1})
    {
        target = Filled(7, 1, MColor(9, 9, 9, 9));
        target.StretchBlt(MRectT<int>(0, 0, 6, 0), ramp, 0, 0, 3, 0, Blend255, quality);
        EXPECT_EQ(RedsOfRow(target, 0), quality == 2 ? (std::vector<int>{0, 0, 0, 127, 255, 255, 255})
                                                     : (std::vector<int>{0, 0, 0, 126, 255, 252, 255}))
            << "quality " << quality;
    }

    // Opacity 128 of an opaque 200 over opaque black gives 100.
    target = Filled(1, 1, MColor(0, 0, 0, 255));
    target.StretchBlt(MRectT<int>(0, 0, 0, 0), Filled(2, 2, MColor(200, 200, 200, 255)), 0, 0, 1, 1,
                      MColorOp::AlphaBlendOp{MColorOpDispatch::BlitColor(128)}, 1);
    EXPECT_EQ(target.PixelAt(0, 0), MColor(100, 100, 100, 255));
}

TEST(MBitmapStretchBlits, StretchMapsTheSourceEdges)
{
    // A ramp 0, 10, .. 90 (two rows, so that every quality applies).
    std::vector<int> reds;
    for (int i = 0; i < 10; ++i)
        reds.push_back(10 * i);
    MBitmap const ramp10 = Reds({reds, reds});
    MBitmap const ramp5 = Reds({{0, 10, 20, 30, 40}, {0, 10, 20, 30, 40}});
    int const U = 255; // untouched (the target's red)
    struct Case
    {
        char const* name;
        MBitmap const* source;
        MRectT<int> clip;
        float sx1, sx2;
        MRectT<int> dest;
        std::vector<int> reds;
    } const cases[] = {
        {"1:1 clipped from column 3", &ramp10, {3, 0, 9, 0}, 0, 9, {0, 0, 9, 0}, {U, U, U, 30, 40, 50, 60, 70, 80, 90}},
        {"corners past a 5-pixel source", &ramp5, {0, 0, 9, 0}, 0, 9, {0, 0, 9, 0}, {0, 10, 20, 30, 40, U, U, U, U, U}},
        {"corners before the source",
         &ramp10,
         {0, 0, 9, 0},
         -2,
         7,
         {0, 0, 9, 0},
         {U, U, 0, 10, 20, 30, 40, 50, 60, 70}},
        {"one destination pixel", &ramp5, {0, 0, 9, 0}, 4, 9, {2, 0, 2, 0}, {U, U, 40, U, U, U, U, U, U, U}},
    };
    for (Case const& c : cases)
        for (int quality = 0; quality <= 2; ++quality)
        {
            MBitmap target = Filled(10, 1, MColor(255, 0, 0, 255));
            target.SetClipRect(c.clip);
            target.StretchBlt(c.dest, *c.source, c.sx1, 0, c.sx2, 0, Blend255, quality);
            EXPECT_EQ(RedsOfRow(target, 0), c.reds) << c.name << ", quality " << quality;
        }
}

TEST(MBitmapStretchBlits, CopyWritesTheWeightAsAlpha)
{
    // Same size: whole positions, each pixel (R, G, B, k); bilinear samples
    // between two opaque pixels have alpha 254.
    MBitmap const source = Noise(6, 4, 3);
    MBitmap target = Filled(6, 4, MColor(1, 2, 3, 4));
    target.StretchBlt(MRectT<int>(0, 0, 5, 3), source, 0, 0, 5, 3, MColorOp::CopyOp{MColorOpDispatch::BlitColor(128)},
                      1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
        {
            MColor const s = source.PixelAt(x, y);
            EXPECT_EQ(target.PixelAt(x, y), MColor(s.R, s.G, s.B, std::uint8_t(((s.A + 1) * 128) >> 8)));
        }
    MBitmap const opaque = Reds({{0, 100, 200}, {50, 150, 250}});
    target = Filled(5, 1, MColor(0, 0, 0, 0));
    target.StretchBltH(MRectT<int>(0, 0, 4, 0), opaque, 0, 0, 2, 1, MColorOp::CopyOp{MColorOpDispatch::BlitColor(255)});
    std::vector<int> alphas;
    for (int x = 0; x < 5; ++x)
        alphas.push_back(target.PixelAt(x, 0).A);
    EXPECT_EQ(alphas, (std::vector<int>{255, 254, 255, 254, 255}));
}

TEST(MBitmapStretchBlits, OneAxisWorkedValues)
{
    MBitmap const source = Reds({{0, 100, 200}, {50, 150, 250}});
    struct Case
    {
        char const* name;
        MRectT<int> dest, clip;
        int sy1, sy2;
        std::vector<std::vector<int>> rows; // empty: untouched (0)
    } const cases[] = {
        {"rows repeated",
         {0, 0, 4, 2},
         {0, 0, 4, 2},
         0,
         1,
         {{0, 49, 100, 147, 200}, {50, 98, 150, 197, 250}, {0, 49, 100, 147, 200}}},
        {"clip from row 1",
         {0, 0, 4, 2},
         {0, 1, 4, 2},
         0,
         1,
         {{0, 0, 0, 0, 0}, {50, 98, 150, 197, 250}, {0, 49, 100, 147, 200}}},
        {"top at -1",
         {0, -1, 4, 2},
         {0, 0, 4, 2},
         0,
         1,
         {{50, 98, 150, 197, 250}, {0, 49, 100, 147, 200}, {50, 98, 150, 197, 250}}},
        {"band of one row",
         {0, 0, 4, 2},
         {0, 0, 4, 2},
         1,
         1,
         {{50, 98, 150, 197, 250}, {50, 98, 150, 197, 250}, {50, 98, 150, 197, 250}}},
        {"band cut to the source",
         {0, 0, 4, 2},
         {0, 0, 4, 2},
         1,
         9,
         {{50, 98, 150, 197, 250}, {50, 98, 150, 197, 250}, {50, 98, 150, 197, 250}}},
    };
    for (Case const& c : cases)
    {
        MBitmap target = Filled(5, 3, MColor(0, 0, 0, 255));
        target.SetClipRect(c.clip);
        target.StretchBltH(c.dest, source, 0, c.sy1, 2, c.sy2, Blend255);
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(RedsOfRow(target, y), c.rows[y]) << c.name << ", row " << y;
    }

    // A source one pixel high: the nearest column.
    MBitmap target = Filled(5, 1, MColor(0, 0, 0, 255));
    target.StretchBltH(MRectT<int>(0, 0, 4, 0), Reds({{0, 100, 200}}), 0, 0, 2, 0, Blend255);
    EXPECT_EQ(RedsOfRow(target, 0), (std::vector<int>{0, 0, 100, 200, 200}));

    // V: columns 0, 1, 0 repeated, rows stretched.
    MBitmap const tall = Reds({{0, 50}, {100, 150}, {200, 250}});
    target = Filled(3, 5, MColor(0, 0, 0, 255));
    target.StretchBltV(MRectT<int>(0, 0, 2, 4), tall, 0, 0, 1, 2, Blend255);
    EXPECT_EQ(RedsOfColumn(target, 0), (std::vector<int>{0, 49, 100, 147, 200}));
    EXPECT_EQ(RedsOfColumn(target, 2), RedsOfColumn(target, 0));
    EXPECT_EQ(RedsOfColumn(target, 1)[0], 50);
}

TEST(MBitmapStretchBlits, OneAxisBandWithoutSourceRowsDrawsNothing)
{
    MBitmap const source = Noise(4, 3, 5);
    MBitmap const before = Noise(8, 8, 6);
    // Bands wholly past, before or beside the source (4 x 3), or
    // inverted: no row or column to repeat (and no remainder by a count of
    // 0 or less).
    int const rows[][2] = {{3, 5}, {7, 9}, {-4, -1}, {2, 1}};
    int const columns[][2] = {{4, 6}, {8, 9}, {-4, -1}, {3, 2}};
    for (int i = 0; i < 4; ++i)
    {
        MBitmap target = before;
        target.StretchBltH(MRectT<int>(0, 0, 7, 7), source, 0, rows[i][0], 3, rows[i][1], Blend255);
        target.StretchBltV(MRectT<int>(0, 0, 7, 7), source, columns[i][0], 0, columns[i][1], 2, Blend255);
        EXPECT_EQ(PixelsOf(target), PixelsOf(before)) << i;
    }
}

TEST(MBitmapStretchBlits, RotationTurnsCounterClockwiseOnScreen)
{
    // A 5 x 5 source whose bottom row is red 200, the rest 0.
    MBitmap source =
        Reds({{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {200, 200, 200, 200, 200}});
    for (float angle : {float(Pi / 2), float(-Pi / 2)})
    {
        MBitmap target = Filled(5, 5, MColor(0, 0, 0, 255));
        target.RotatedBlt(MRectT<int>(0, 0, 4, 4), source, 0, 0, 4, 4, angle,
                          MColorOp::CopyOp{MColorOpDispatch::BlitColor(255)});
        // The bottom edge on the right side for pi / 2, on the left for
        // -pi / 2.
        int const edge = angle > 0 ? 4 : 0, other = angle > 0 ? 0 : 4;
        for (int y = 1; y <= 3; ++y)
        {
            EXPECT_EQ(target.PixelAt(edge, y).R, 200) << angle << " " << y;
            EXPECT_EQ(target.PixelAt(other, y).R, 0) << angle << " " << y;
        }
    }
    // 90 is radians: not a quarter turn.
    MBitmap quarter = Filled(5, 5, MColor(0, 0, 0, 255)), ninety = quarter;
    quarter.RotatedBlt(MRectT<int>(0, 0, 4, 4), source, 0, 0, 4, 4, float(Pi / 2), Blend255);
    ninety.RotatedBlt(MRectT<int>(0, 0, 4, 4), source, 0, 0, 4, 4, 90.0f, Blend255);
    EXPECT_NE(PixelsOf(quarter), PixelsOf(ninety));

    // One column or one row of destination draws nothing.
    MBitmap const before = Noise(6, 6, 9);
    MBitmap target = before;
    target.RotatedBlt(MRectT<int>(2, 0, 2, 5), source, 0, 0, 4, 4, 0.3f, Blend255);
    target.RotatedBlt(MRectT<int>(0, 3, 5, 3), source, 0, 0, 4, 4, 0.3f, Blend255);
    EXPECT_EQ(PixelsOf(target), PixelsOf(before));
}

TEST(MBitmapStretchBlits, ArcDrawsTheSectorFromStraightDownClockwise)
{
    MBitmap source = Filled(9, 9, MColor(200, 0, 0, 255));
    // The centre (4, 4) falls on a pixel of the 9 x 9 destination.
    auto const arc = [&](double a1, double a2)
    {
        MBitmap target = Filled(9, 9, MColor(0, 0, 0, 255));
        target.StretchBltArc(MRectT<int>(0, 0, 8, 8), source, 0, 0, 8, 8, a1, a2, Blend255);
        return target;
    };
    auto const drawn = [](MBitmap const& b, int x, int y)
    {
        return b.PixelAt(x, y).R != 0;
    };
    MBitmap const whole = arc(0, 2 * Pi), swapped = arc(2 * Pi, 0);
    MBitmap plain = Filled(9, 9, MColor(0, 0, 0, 255));
    plain.StretchBlt(MRectT<int>(0, 0, 8, 8), source, 0, 0, 8, 8, Blend255, 0);
    EXPECT_EQ(PixelsOf(whole), PixelsOf(plain));
    EXPECT_EQ(PixelsOf(swapped), PixelsOf(plain));

    // 0..pi: the left half from straight down through left to straight up
    // (included); straight below the centre is 2 pi, not drawn.
    MBitmap const left = arc(0, Pi);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
        {
            bool const expected = x < 4 || (x == 4 && y < 4);
            EXPECT_EQ(drawn(left, x, y), expected) << x << ", " << y;
        }
    // The centre row: left pi / 2, right 3 pi / 2, the centre itself 3 pi / 2.
    MBitmap const leftRay = arc(Pi / 2, Pi / 2), rightRay = arc(3 * Pi / 2, 3 * Pi / 2);
    for (int x = 0; x < 9; ++x)
    {
        EXPECT_EQ(drawn(leftRay, x, 4), x < 4) << x;
        EXPECT_EQ(drawn(rightRay, x, 4), x >= 4) << x;
    }
    EXPECT_FALSE(drawn(leftRay, 2, 3));
    // pi / 2 .. pi: the quarter between left and up.
    MBitmap const quarter = arc(Pi / 2, Pi);
    EXPECT_TRUE(drawn(quarter, 1, 1));
    EXPECT_FALSE(drawn(quarter, 7, 1));
    EXPECT_FALSE(drawn(quarter, 1, 7));
    // A NaN end holds no angle.
    MBitmap const none = arc(std::nan(""), Pi);
    EXPECT_EQ(PixelsOf(none), PixelsOf(Filled(9, 9, MColor(0, 0, 0, 255))));
}

// One member call with rectangles that touch, reach past or lie wholly
// outside the source's edges, fractional corners and one-pixel spans: the
// scenes of the two tests below.
struct Edge
{
    enum Kind
    {
        Stretch,
        StretchH,
        StretchV,
        Rotated,
        Arc
    } kind;
    MRectT<int> dest;
    float c[4];
    int quality;
    float angle;

    template <class Op>
    void Draw(MBitmap& t, MBitmap& s, Op op) const
    {
        switch (kind)
        {
        case Stretch:
            t.StretchBlt(dest, s, c[0], c[1], c[2], c[3], op, quality);
            break;
        case StretchH:
            t.StretchBltH(dest, s, c[0], int(std::floor(c[1])), c[2], int(std::floor(c[3])), op);
            break;
        case StretchV:
            t.StretchBltV(dest, s, int(std::floor(c[0])), c[1], int(std::floor(c[2])), c[3], op);
            break;
        case Rotated:
            t.RotatedBlt(dest, s, c[0], c[1], c[2], c[3], angle, op);
            break;
        case Arc:
            t.StretchBltArc(dest, s, c[0], c[1], c[2], c[3], angle, 6.0, op);
            break;
        }
    }
};

std::vector<Edge> EdgeScenes()
{
    std::vector<Edge> scenes;
    float const corners[][4] = {{0, 0, 1e9f, 1e9f},   {-3, -2, 50, 40},    {0.5f, 0.25f, 99.75f, 99.5f},
                                {-0.5f, -0.5f, 0, 0}, {3.6f, 2.6f, 4, 3},  {60, 50, 70, 60},
                                {-9, -9, -1, -1},     {2, 1, 2.5f, 1.75f}, {-2.5f, 0, 6.5f, 4.5f},
                                {0, 0, 6, 4},         {0, 0, 0.75f, 0.75f}};
    MRectT<int> const dests[] = {{0, 0, 15, 11}, {-3, -5, 20, 14}, {4, 4, 4, 9}, {2, 6, 13, 6}, {7, 3, 7, 3}};
    for (auto const& c : corners)
        for (MRectT<int> const& d : dests)
        {
            for (int q = 0; q <= 2; ++q)
                scenes.push_back({Edge::Stretch, d, {c[0], c[1], c[2], c[3]}, q, 0});
            scenes.push_back({Edge::StretchH, d, {c[0], c[1], c[2], c[3]}, 0, 0});
            scenes.push_back({Edge::StretchV, d, {c[0], c[1], c[2], c[3]}, 0, 0});
            for (float angle : {0.0f, 0.4f, -2.0f, 3.1415927f})
                scenes.push_back({Edge::Rotated, d, {c[0], c[1], c[2], c[3]}, 0, angle});
            scenes.push_back({Edge::Arc, d, {c[0], c[1], c[2], c[3]}, 0, 0.5f});
        }
    return scenes;
}

// Records the source position of every visit.
struct Positions
{
    MColor Color;
    std::vector<std::pair<float, float>>* At;
    void ProcessPixel(MBitmap&, int, int, MColor, MBitmap const&, float sx, float sy) const { At->push_back({sx, sy}); }
};

TEST(MBitmapStretchBlits, EverySampleLiesInsideTheSource)
{
    int const sizes[][2] = {{1, 1}, {1, 5}, {5, 1}, {2, 2}, {7, 5}};
    std::size_t visits = 0;
    for (auto const& size : sizes)
    {
        MBitmap source = Noise(size[0], size[1], 11);
        float const right = float(size[0] - 1), bottom = float(size[1] - 1);
        for (Edge const& scene : EdgeScenes())
        {
            std::vector<std::pair<float, float>> at;
            MBitmap target = Noise(16, 12, 12);
            target.SetClipRect(MRectT<int>(1, 1, 14, 10));
            scene.Draw(target, source, Positions{MColorOpDispatch::BlitColor(255), &at});
            visits += at.size();
            for (auto const& [x, y] : at)
            {
                ASSERT_TRUE(x >= 0.0f && x <= right) << "kind " << scene.kind << " x " << x;
                ASSERT_TRUE(y >= 0.0f && y <= bottom) << "kind " << scene.kind << " y " << y;
            }
        }
    }
    EXPECT_GT(visits, 10000u);
}

TEST(MBitmapStretchBlits, ClippedDrawIsTheUnclippedDrawMasked)
{
    // Every pixel inside the clip as the unclipped call draws it, none
    // outside: clipping moves neither the mapping, the one-axis phase, the
    // rotation nor the arc's centre. The rotation measures every pixel from
    // the unclipped corner, so any scene holds; the others advance their
    // source start by the clipped pixels in single precision, which equals
    // the unclipped positions where the steps are exact (quarters here).
    std::vector<Edge> scenes;
    for (Edge const& scene : EdgeScenes())
        if (scene.kind == Edge::Rotated)
            scenes.push_back(scene);
    MRectT<int> const stretched(-4, -3, 19, 14), reduced(-2, -1, 17, 12);
    for (int q = 0; q <= 2; ++q)
    {
        scenes.push_back({Edge::Stretch, stretched, {0, 0, 5.75f, 4.25f}, q, 0});
        scenes.push_back({Edge::Stretch, reduced, {0, 0, 4.75f, 3.25f}, q, 0});
    }
    scenes.push_back({Edge::StretchH, stretched, {0, 1, 5.75f, 3}, 0, 0});
    scenes.push_back({Edge::StretchV, MRectT<int>(-3, -4, 14, 19), {1, 0, 4, 5.75f}, 0, 0});
    scenes.push_back({Edge::Arc, stretched, {0, 0, 5.75f, 4.25f}, 0, 0.5f});
    scenes.push_back({Edge::Arc, MRectT<int>(-3, -3, 13, 13), {0, 0, 4, 4}, 0, 2.0f});
    MBitmap source = Noise(7, 5, 31);
    MRectT<int> const clips[] = {{3, 2, 12, 9}, {0, 4, 15, 4}, {8, 0, 8, 11}, {5, 5, 20, 20}, {-5, -5, 6, 3}};
    MBitmap const before = Noise(16, 12, 32);
    int compared = 0;
    for (Edge const& scene : scenes)
        for (MRectT<int> const& clip : clips)
        {
            MBitmap whole = before, clipped = before;
            scene.Draw(whole, source, Blend255);
            clipped.SetClipRect(clip);
            MRectT<int> const cut = clipped.ClipRect;
            scene.Draw(clipped, source, Blend255);
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 16; ++x)
                {
                    bool const inside = x >= cut.x1 && x <= cut.x2 && y >= cut.y1 && y <= cut.y2;
                    ASSERT_EQ(clipped.PixelAt(x, y), inside ? whole.PixelAt(x, y) : before.PixelAt(x, y))
                        << "kind " << scene.kind << " at " << x << ", " << y;
                }
            compared += PixelsOf(whole) != PixelsOf(before);
        }
    EXPECT_GT(compared, 250);
}

// A source whose pixels end at (or start after) a page that cannot be
// read: a read past either end of the store faults.
class FencedPixels
{
public:
    FencedPixels(MBitmap const& image, bool atEnd)
    {
        page = std::size_t(sysconf(_SC_PAGESIZE));
        bytes = std::size_t(image.Width) * std::size_t(image.Height) * 4;
        std::size_t const body = (bytes + page - 1) / page * page;
        length = body + 2 * page;
        void* const at = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base = at == MAP_FAILED ? nullptr : static_cast<unsigned char*>(at);
        if (base == nullptr)
            return;
        mprotect(base, page, PROT_NONE);
        mprotect(base + page + body, page, PROT_NONE);
        pixels = atEnd ? base + page + body - bytes : base + page;
        std::memcpy(pixels, image.Pixels, bytes);
    }
    ~FencedPixels()
    {
        if (base != nullptr)
            munmap(base, length);
    }
    FencedPixels(FencedPixels const&) = delete;
    FencedPixels& operator=(FencedPixels const&) = delete;

    unsigned char* pixels = nullptr;

private:
    unsigned char* base = nullptr;
    std::size_t page = 0, bytes = 0, length = 0;
};

TEST(MBitmapStretchBlits, SourcesInFencedPagesAreNeverReadOutside)
{
    int const sizes[][2] = {{1, 1}, {1, 5}, {5, 1}, {2, 2}, {7, 5}, {3, 2}};
    std::vector<Edge> const scenes = EdgeScenes();
    int drawn = 0;
    for (auto const& size : sizes)
        for (bool atEnd : {true, false})
        {
            MBitmap source = Noise(size[0], size[1], 21);
            FencedPixels fence(source, atEnd);
            ASSERT_NE(fence.pixels, nullptr);
            // The bitmap reads the fenced copy; its own store comes back
            // before it is freed.
            unsigned char* const own = source.Pixels;
            source.Pixels = fence.pixels;
            for (Edge const& scene : scenes)
            {
                MBitmap target = Noise(16, 12, 22);
                MBitmap const before = target;
                target.SetClipRect(MRectT<int>(1, 1, 14, 10));
                // An inline rule, an out-of-line one and Copy.
                for (MColorOp::Enum op : {MColorOp::AlphaBlend, MColorOp::Combine, MColorOp::Copy})
                    MColorOpDispatch::WithOperand(op, MColorOpDispatch::BlitColor(200),
                                                  [&](auto operand) { scene.Draw(target, source, operand); });
                drawn += PixelsOf(target) != PixelsOf(before);
            }
            source.Pixels = own;
        }
    EXPECT_GT(drawn, 1000);
}
} // namespace MBitmapStretchBlitsTest
