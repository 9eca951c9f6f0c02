// The drawing families of MBitmap by their visits and by the cases worked
// out by hand: the outline's runs and their multiplicity through a
// recording operand, the tiling's phase, the Copy members' unblended
// writes, and block transfers within one bitmap against the same transfer
// from a copy of it.
#include "bitmap/MBitmap.h"
#include "mask/MAlphaMask.h"
#include "raster/MBitmapBlits.h"
#include "raster/MBitmapMaskBlits.h"
#include "raster/MBitmapRectangles.h"
#include "raster/MColorOpDispatch.h"
#include "reference/GraphicsReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace MBitmapFamiliesTest
{
using Visit = GraphicsReference::FamilyVisit;
using Recording = GraphicsReference::RecordingFamilies;

// How often each pixel was visited.
std::map<std::pair<int, int>, int> Counts(std::vector<Visit> const& visits)
{
    // A pixel that was never visited gets no entry, so walking this map can't reveal a missing
    // one. The check on the total number of visits has to cover that.
    std::map<std::pair<int, int>, int> counts;
    for (Visit const& v : visits)
        ++counts[{v.x, v.y}];
    return counts;
}

// The outline is made of the top and bottom rows at full width and the left and right columns
// without their ends. Where two of these runs fall on the same pixels, both are drawn, so a
// blending operand would act twice there; the cases pin down exactly where that happens.
TEST(MBitmapRectangle, OutlineVisitsEachRunInOrderWithItsMultiplicity)
{
    struct Case
    {
        MRectT<int> rect;
        MRectT<int> clip;
        // Pixels visited twice; all others once.
        std::vector<std::pair<int, int>> twice;
        // Repeats are included. For (2, 2, 5, 4) the rows give 4 + 4 and the sides 1 + 1, so 10;
        // for the single column (3, 0, 3, 9) the ends give 1 + 1 and the sides 8 + 8, so 18.
        int visits;
        char const* what;
    };
    // column3 leaves out rows 0 and 9, because the ends come from the top and bottom runs, once
    // each, while rows 1..8 belong to both sides. row7 takes all ten columns, as its top and
    // bottom runs share one row.
    std::vector<std::pair<int, int>> row7, column3;
    for (int x = 0; x <= 9; ++x)
        row7.push_back({x, 7});
    for (int y = 1; y <= 8; ++y)
        column3.push_back({3, y});
    Case const cases[] = {
        {MRectT<int>(2, 2, 5, 4), MRectT<int>(0, 0, 63, 63), {}, 10, "ten pixels once"},
        {MRectT<int>(5, 4, 2, 2), MRectT<int>(0, 0, 63, 63), {}, 10, "inverted: the same ten"},
        {MRectT<int>(0, 7, 9, 7), MRectT<int>(0, 0, 63, 63), row7, 20, "one row: top and bottom"},
        {MRectT<int>(0, 7, 9, 8), MRectT<int>(0, 0, 63, 63), {}, 20, "two rows: no sides"},
        {MRectT<int>(3, 0, 3, 9), MRectT<int>(0, 0, 63, 63), column3, 18, "one column: ends once, middle twice"},
        {MRectT<int>(4, 4, 4, 4), MRectT<int>(0, 0, 63, 63), {{4, 4}}, 2, "one pixel: top and bottom"},
        {MRectT<int>(-5, -5, 5, 5), MRectT<int>(0, 0, 9, 9), {}, 11, "top and left outside the clip"},
    };
    for (Case const& c : cases)
    {
        MBitmap bitmap(MVector2DT<int>(64, 64));
        bitmap.SetClipRect(c.clip);
        std::vector<Visit> visits;
        bitmap.Rectangle(c.rect, Recording{MColor(1, 2, 3, 4), &visits});
        // Comes before the look at single pixels: a pixel lost from the outline changes this total
        // but leaves no trace in the map.
        ASSERT_EQ(int(visits.size()), c.visits) << c.what;
        auto const counts = Counts(visits);
        for (auto const& [pixel, count] : counts)
        {
            bool const twice = std::find(c.twice.begin(), c.twice.end(), pixel) != c.twice.end();
            EXPECT_EQ(count, twice ? 2 : 1) << c.what << " at " << pixel.first << ", " << pixel.second;
        }
        for (Visit const& v : visits)
            EXPECT_EQ(v.a, 255) << c.what << ": the outline's coverage";
    }
}

TEST(MBitmapRectangle, OutlineRunsComeTopBottomLeftRightEachInIncreasingOrder)
{
    MBitmap bitmap(MVector2DT<int>(16, 16));
    std::vector<Visit> visits;
    // Rows 3 and 6 are drawn with their corners, which leaves rows 4 and 5 to the sides: 3 + 3 + 2
    // + 2 visits.
    bitmap.Rectangle(MRectT<int>(2, 3, 4, 6), Recording{MColor(), &visits});
    std::vector<std::pair<int, int>> got;
    for (Visit const& v : visits)
        got.push_back({v.x, v.y});
    std::vector<std::pair<int, int>> const expected = {{2, 3}, {3, 3}, {4, 3}, {2, 6}, {3, 6},
                                                       {4, 6}, {2, 4}, {2, 5}, {4, 4}, {4, 5}};
    // Comparing the sequences makes the order part of the check, not just the set of pixels.
    EXPECT_EQ(got, expected);
}

TEST(MBitmapRectangle, ClippedOutlineDrawsOnlyTheBottomRowAndTheRightColumn)
{
    // (-5, -5, 5, 5) in the clip (0, 0, 9, 9): row 5 at columns 0..5, then
    // column 5 at rows 0..4.
    MBitmap bitmap(MVector2DT<int>(16, 16));
    bitmap.SetClipRect(MRectT<int>(0, 0, 9, 9));
    std::vector<Visit> visits;
    // The top row and left column at -5 lie outside the clip. The right side covers rows -4..4
    // before the cut and 0..4 after it; the corner (5, 5) already belongs to the bottom row, so
    // there are 6 + 5 visits and none is repeated.
    bitmap.Rectangle(MRectT<int>(-5, -5, 5, 5), Recording{MColor(), &visits});
    std::vector<std::pair<int, int>> got;
    for (Visit const& v : visits)
        got.push_back({v.x, v.y});
    std::vector<std::pair<int, int>> expected;
    for (int x = 0; x <= 5; ++x)
        expected.push_back({x, 5});
    for (int y = 0; y <= 4; ++y)
        expected.push_back({5, y});
    EXPECT_EQ(got, expected);
}

// Both members sort their ends and then cut the run to the clip, so what is drawn always runs
// upwards in x or y, whichever end was given first.
TEST(MBitmapLines, ReversedEndsDrawTheSameRunAndTheClipCutsIt)
{
    struct Case
    {
        bool horizontal;
        // a and b are the ends along the line and at is the fixed coordinate across it: the row of
        // an HLine, the column of a VLine.
        int a, at, b;
        int from, to; // the run drawn, or from > to for none
    };
    // With the clip (1, 1, 12, 9), the run -9..99 shrinks to 1..12 and the column's -3..40 to
    // 1..9. Row 14, column 13 and a run starting at x = 13 miss the clip altogether, which the
    // pair 1, 0 expresses as an empty run.
    Case const cases[] = {
        {true, 10, 5, 2, 2, 10}, {true, 2, 5, 10, 2, 10}, {true, -9, 5, 99, 1, 12}, {true, 0, 14, 5, 1, 0},
        {true, 13, 5, 20, 1, 0}, {false, 9, 4, 1, 1, 9},  {false, -3, 4, 40, 1, 9}, {false, 0, 13, 3, 1, 0},
    };
    for (Case const& c : cases)
    {
        MBitmap bitmap(MVector2DT<int>(16, 16));
        // The clip lies well inside the 16 by 16 bitmap on all four sides, so a cut made at the
        // bitmap's edge instead of the clip's would show up as extra visits.
        bitmap.SetClipRect(MRectT<int>(1, 1, 12, 9));
        std::vector<Visit> visits;
        Recording const op{MColor(), &visits};
        if (c.horizontal)
            bitmap.HLine(c.a, c.at, c.b, op);
        else
            bitmap.VLine(c.at, c.a, c.b, op);
        std::vector<Visit> expected;
        // Counts upwards even for cases with reversed ends, and does nothing when from > to, which
        // leaves the expected list empty.
        for (int i = c.from; i <= c.to; ++i)
            expected.push_back(c.horizontal ? Visit{i, c.at, 255, 0} : Visit{c.at, i, 255, 0});
        EXPECT_EQ(visits, expected) << (c.horizontal ? "HLine " : "VLine ") << c.a << " " << c.at << " " << c.b;
    }
}

// The phase is measured from the anchor passed as the last two arguments, not from the first pixel
// that survives the clip. Otherwise redrawing part of an area through a smaller clip would shift
// the pattern.
TEST(MBitmapPatBltFromRect, TilingPhaseStaysAnchoredAtTheUnclippedCorner)
{
    // dest (5, 5, 14, 5), a 4-pixel pattern from source column 2: columns
    // 5, 6, ... take 2, 3, 4, 5, 2, 3, 4, 5, 2, 3; a clip from x = 7 keeps
    // the phase: 4, 5, 2, ...
    MBitmap source(MVector2DT<int>(8, 4));
    struct Case
    {
        int clipLeft;
        std::vector<int> columns;
    };
    Case const cases[] = {{0, {2, 3, 4, 5, 2, 3, 4, 5, 2, 3}}, {7, {4, 5, 2, 3, 4, 5, 2, 3}}};
    for (Case const& c : cases)
    {
        MBitmap target(MVector2DT<int>(20, 10));
        // Moves the left clip edge but leaves the dest rectangle and the anchor alone. At x = 7
        // the offset from the anchor is 7 - 5 = 2, so the first column read is 2 + 2 = 4; at x = 9
        // the offset 4 wraps to 0 and column 2 returns.
        target.SetClipRect(MRectT<int>(c.clipLeft, 0, 19, 9));
        std::vector<Visit> visits;
        target.PatBltFromRect(MRectT<int>(5, 5, 14, 5), source, MRectT<int>(2, 1, 5, 2), Recording{MColor(), &visits},
                              5, 5);
        std::vector<int> columns;
        for (Visit const& v : visits)
        {
            // In a pattern visit, a and b carry the source column and row that was read, where the
            // line and outline visits above carry the coverage in a. The dest has the single row
            // 5, which is the anchor's row, so b stays at the pattern's first row, 1.
            columns.push_back(v.a);
            EXPECT_EQ(v.b, 1) << "the first pattern row";
        }
        EXPECT_EQ(columns, c.columns) << "clip from " << c.clipLeft;
    }
}

TEST(MBitmapPatBltFromRect, PatternOutsideTheSourceIsCutToItOrDrawsNothing)
{
    // Six columns and five rows, so valid reads are columns 0..5 and rows 0..4; the cases and the
    // bounds check at the end depend on this size.
    MBitmap source(MVector2DT<int>(6, 5));
    struct Case
    {
        MRectT<int> pattern;
        int visits;
        // Looked at when something is drawn; the zeros in the cases without visits have no
        // meaning.
        int firstColumn, firstRow;
    };
    // Tiling (0, 0, 7, 1), 16 pixels; the phase at the dest corner.
    Case const cases[] = {
        {MRectT<int>(-3, -2, 1, 1), 16, 0, 0}, // cut to (0, 0, 1, 1)
        {MRectT<int>(4, 3, 9, 9), 16, 4, 3},   // cut to (4, 3, 5, 4)
        {MRectT<int>(3, 2, 1, 4), 0, 0, 0},    // inverted: w < 0
        {MRectT<int>(6, 0, 8, 4), 0, 0, 0},    // right of the source
        {MRectT<int>(0, -5, 5, -1), 0, 0, 0},  // above it
    };
    for (Case const& c : cases)
    {
        MBitmap target(MVector2DT<int>(8, 2));
        std::vector<Visit> visits;
        // The dest corner is also the anchor, so the first visit shows where the pattern starts
        // after it was cut. For (-3, -2, 1, 1) that is (0, 0): the cut comes first and the phase
        // then counts from the cut pattern's corner.
        target.PatBltFromRect(MRectT<int>(0, 0, 7, 1), source, c.pattern, Recording{MColor(), &visits}, 0, 0);
        // Cutting the pattern makes the tile smaller but doesn't shrink the dest: all 8 * 2 pixels
        // are still covered, by more repeats. The assertion also guards the access to visits[0]
        // below.
        ASSERT_EQ(int(visits.size()), c.visits);
        if (!visits.empty())
        {
            EXPECT_EQ(visits[0].a, c.firstColumn);
            EXPECT_EQ(visits[0].b, c.firstRow);
        }
        for (Visit const& v : visits)
            EXPECT_TRUE(v.a >= 0 && v.a < 6 && v.b >= 0 && v.b < 5) << "reads stay in the source";
    }
}

// The Copy members replace pixels without reading them: R, G, B of the
// colour and alpha ((A + 1) * coverage) >> 8.
TEST(MBitmapCopyMembers, ReplacePixelsWithTheColourAndTheWeightedAlpha)
{
    struct Case
    {
        MColor color;
        unsigned char coverage;
        unsigned char alpha;
    };
    // Worked through: (255 + 1) * 128 >> 8 is 128, (127 + 1) * 128 >> 8 is 64, and (77 + 1) * 255
    // = 19890, >> 8, is 77. Adding 1 to A is what lets full coverage keep the alpha exactly.
    // Coverage 0 still writes the colour, with alpha 0.
    Case const cases[] = {{MColor(10, 20, 30, 255), 128, 128}, {MColor(10, 20, 30, 127), 128, 64},
                          {MColor(10, 20, 30, 200), 0, 0},     {MColor(10, 20, 30, 0), 255, 0},
                          {MColor(10, 20, 30, 77), 255, 77},   {MColor(10, 20, 30, 255), 255, 255}};
    for (Case const& c : cases)
    {
        MBitmap target(MVector2DT<int>(4, 3));
        // The starting colour differs from the operand's in R, G and B, so a blend with the old
        // pixel, or a pixel skipped at coverage 0, would be noticed.
        target.Fill(MColor(200, 100, 50, 90));
        MAlphaMask mask;
        mask.Create(MVector2DT<int>(4, 3));
        mask.Fill(c.coverage);
        target.AlphaMask(MRectT<int>(0, 0, 3, 2), mask, MVector2DT<int>(0, 0), MColorOp::CopyOp{c.color}, 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(target.PixelAt(x, y), MColor(10, 20, 30, c.alpha))
                    << "mask, colour alpha " << int(c.color.A) << ", coverage " << int(c.coverage);

        MBitmap framed(MVector2DT<int>(5, 4));
        framed.Fill(MColor(1, 2, 3, 0));
        // The outline is drawn at coverage 255, and ((A + 1) * 255) >> 8 gives back A for each A
        // in 0..255, so the border must equal the operand's colour unchanged.
        framed.Rectangle(MRectT<int>(0, 0, 4, 3), MColorOp::CopyOp{c.color});
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
            {
                bool const border = x == 0 || x == 4 || y == 0 || y == 3;
                EXPECT_EQ(framed.PixelAt(x, y), border ? c.color : MColor(1, 2, 3, 0))
                    << "outline at " << x << ", " << y;
            }
    }
}

TEST(MBitmapAlphaMask, NegativeMaskPointLeavesTheFirstColumnsAndPlacesColumnZeroAfterThem)
{
    MAlphaMask mask;
    mask.Create(MVector2DT<int>(4, 2));
    // The values 1..32 are all different and never 0, so the coverage in a visit tells which mask
    // pixel was read.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            mask.At(x, y) = static_cast<unsigned char>(10 * x + y + 1);
    MBitmap target(MVector2DT<int>(12, 4));
    std::vector<Visit> visits;
    // The mask column for x is (x - 2) - 3, so column 0 lands on x = 5 and dest columns 2..4 have
    // no mask. On the far side the mask ends after x = 8 and after row 2, short of the dest's
    // column 11 and row 3.
    target.AlphaMask(MRectT<int>(2, 1, 11, 3), mask, MVector2DT<int>(-3, 0), Recording{MColor(), &visits}, 0);
    // Columns 5..8 (mask 0..3) of rows 1 and 2.
    std::vector<Visit> expected;
    // For the pixel (7, 2) this gives mask column 2 and row 1, so coverage 10 * 2 + 1 + 1 = 22.
    for (int y = 1; y <= 2; ++y)
        for (int x = 5; x <= 8; ++x)
            expected.push_back(Visit{x, y, 10 * (x - 5) + (y - 1) + 1, 0});
    EXPECT_EQ(visits, expected);
}

// A transfer within one bitmap sees the source as it was: the same as the
// transfer from a copy, for every direction of overlap.
TEST(MBitmapBitBlt, OverlappingTransferWithinOneBitmapReadsTheSourceAsItWas)
{
    MBitmap original(MVector2DT<int>(14, 11));
    // The casts wrap the larger values modulo 256. Red changes by 17 from column to column and by
    // 5 from row to row, so reading a neighbour or an already written pixel gives a different
    // result.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 14; ++x)
            original.PixelAt(x, y) = MColor(std::uint8_t(x * 17 + y * 5), std::uint8_t(x * y * 3),
                                            std::uint8_t(200 - x * 7), std::uint8_t(x * 19 + y * 23));
    struct Case
    {
        MRectT<int> dest;
        // The source's top left corner; its size is that of dest. In the first case the source is
        // (1, 1, 10, 7), and a plain forward walk would write (3, 3) before reading it as the
        // source of (5, 5).
        MVector2DT<int> point;
    };
    Case const cases[] = {
        {MRectT<int>(3, 3, 12, 9), MVector2DT<int>(1, 1)}, // down and right
        {MRectT<int>(0, 0, 9, 6), MVector2DT<int>(2, 3)},  // up and left
        {MRectT<int>(4, 2, 13, 8), MVector2DT<int>(1, 2)}, // right, same rows
        {MRectT<int>(0, 2, 9, 8), MVector2DT<int>(3, 2)},  // left, same rows
        {MRectT<int>(2, 4, 8, 10), MVector2DT<int>(2, 1)}, // down, same columns
        {MRectT<int>(5, 0, 11, 5), MVector2DT<int>(1, 4)}, // up and right
        {MRectT<int>(2, 2, 9, 9), MVector2DT<int>(2, 2)},  // onto itself
    };
    MColorOp::Enum const ops[] = {MColorOp::AlphaBlend, MColorOp::Add,     MColorOp::Overlay,
                                  MColorOp::Average,    MColorOp::Combine, MColorOp::CopyV};
    for (Case const& c : cases)
        for (MColorOp::Enum op : ops)
        {
            // self and other start out equal and get the same transfer; they differ in whether the
            // source is the bitmap being written or an untouched copy.
            MBitmap self(original);
            MBitmap other(original);
            MBitmap const copy(original);
            // The operation is known at run time but BitBlt takes an operand type, so the dispatch
            // passes a typed operand to the generic lambda. Both transfers run inside it to share
            // the same operand.
            MColorOpDispatch::WithOperand(op, MColorOpDispatch::BlitColor(180),
                                          [&](auto operand)
                                          {
                                              self.BitBlt(c.dest, self, c.point, operand);
                                              other.BitBlt(c.dest, copy, c.point, operand);
                                          });
            // Compares all 14 * 11 pixels at 4 bytes each, so a write outside dest is caught too.
            EXPECT_EQ(std::memcmp(self.Pixels, other.Pixels, 14 * 11 * 4), 0)
                << MColorOp::Names[op] << " onto (" << c.dest.x1 << ", " << c.dest.y1 << ") from (" << c.point.x << ", "
                << c.point.y << ")";
        }
}

TEST(MBitmapFamilies, PalettisedOrEmptyBitmapsAreLeftAlone)
{
    MBitmap palettised;
    palettised.CreatePalletized(MVector2DT<int>(8, 8));
    MBitmap plain(MVector2DT<int>(8, 8));
    MBitmap empty;
    MAlphaMask mask;
    mask.Create(MVector2DT<int>(8, 8));
    mask.Fill(200);
    // Taken before any drawing call; the comparison at the end uses its size, so both must cover
    // the same bytes.
    std::vector<unsigned char> const before(palettised.Pixels, palettised.Pixels + 1032 + 64);
    std::vector<Visit> visits;
    Recording const op{MColor(9, 9, 9, 255), &visits};
    // Covers the 8 by 8 bitmaps completely, so a missing visit can't be put down to a rectangle
    // that lies elsewhere.
    MRectT<int> const all(0, 0, 7, 7);
    for (MBitmap* target : {&palettised, &empty})
    {
        target->HLine(0, 1, 7, op);
        target->VLine(1, 0, 7, op);
        target->Rectangle(all, op);
        target->FillRectangle(all, op);
        target->BitBlt(all, plain, MVector2DT<int>(0, 0), op);
        target->PatBltFromRect(all, plain, all, op, 0, 0);
        target->AlphaMask(all, mask, MVector2DT<int>(0, 0), op, 0);
    }
    // A palettised or empty source draws nothing either.
    plain.BitBlt(all, palettised, MVector2DT<int>(0, 0), op);
    plain.PatBltFromRect(all, palettised, all, op, 0, 0);
    plain.BitBlt(all, empty, MVector2DT<int>(0, 0), op);
    // All calls share one recording operand, so a single visit from any of them fails here. The
    // byte comparison that follows also catches a write that bypasses the operand.
    EXPECT_TRUE(visits.empty());
    EXPECT_EQ(std::memcmp(before.data(), palettised.Pixels, before.size()), 0);
}
// The loops' whole-word AlphaBlend against the rule itself, for every pair
// of channel values at every weight (each channel of the grid pixel meets
// all pairs; A varies and must stay).
TEST(MRasterPixel, WholeWordAlphaBlendIsTheRuleForEveryPairAndWeight)
{
    // Mismatches are summed and checked once, as the loops make 256 * 256 * 256, nearly 17
    // million, comparisons.
    int wrong = 0;
    for (int k = 0; k <= 255; ++k)
        for (int d = 0; d <= 255; ++d)
            for (int s = 0; s <= 255; ++s)
            {
                // Red meets the pair (d, s), green (s, d) and blue (255 - d, 255 - s). As d and s
                // run through 0..255, each channel therefore sees all pairs, in a different order,
                // which would expose a carry from one channel into the next.
                MColor const pixel(std::uint8_t(d), std::uint8_t(s), std::uint8_t(255 - d), std::uint8_t(d ^ s));
                MColor const operand(std::uint8_t(s), std::uint8_t(d), std::uint8_t(255 - s), std::uint8_t(k));
                MColor word = pixel, rule = pixel;
                MRasterPixel::AlphaBlendWord(word, operand, unsigned(k));
                MColorOp::AlphaBlendOp::Apply(rule, operand, k);
                wrong += word != rule;
            }
    EXPECT_EQ(wrong, 0);
}
} // namespace MBitmapFamiliesTest
