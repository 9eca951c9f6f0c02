// The software drawer's slots by their cases: what draws nothing, what the
// fast paths write and flag, the blits' and masks' cases at weight 0 and
// full weight and where they land, the clip and the sizes, the rounding of
// StretchBltF, the slots' guard, and that no slot allocates. The pixels of
// every operation are held to the numpy reference in
// MDrawerToMBitmapReferenceTest.cpp.
#include "drawer/MDrawerToMBitmap.h"

#include "drawer/DrawerTestSupport.h"
#include "drawer/MDrawerToMBitmapSlot.h"
#include "mask/MAlphaMask.h"
#include "raster/MBitmapRectangles.h"
#include "runtime/MException.h"
#include "support/realtime/MAllocationTrap.h"
#include "kernel/text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace MDrawerToMBitmapTest
{
using DrawerTestSupport::Bytes;
using DrawerTestSupport::Observe;
using DrawerTestSupport::Reported;
using DrawerTestSupport::StdError;
using DrawerTestSupport::Throwing;

// Red, green and alpha shift with the seed, and the results are cut to 8 bits. With seed 5, pixel
// (0, 0) is (5, 15, 11, 5) and pixel (1, 0) is (36, 15, 11, 34). Neighbours differ, so a shifted
// copy shows in a byte comparison. Tests give source and target different seeds so that a draw
// which does nothing cannot pass for a copy.
MBitmap Pattern(int w, int h, int seed)
{
    MBitmap bitmap(MVector2DT<int>(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.PixelAt(x, y) = MColor(std::uint8_t(x * 31 + seed), std::uint8_t(y * 47 + seed * 3),
                                          std::uint8_t(x * y + 11), std::uint8_t((x + y) * 29 + seed));
    return bitmap;
}

// The drawing slots of this drawer, each over the whole 16 x 12 target
// with a source and a mask of its own.
struct Slot
{
    // Used in failure messages, and compared as text by the test of the Modified flag, so renaming
    // a slot here means renaming it in that test's cases too.
    char const* name;
    // Rectangles, opacity and colour are bound inside, which leaves the drawer and the operation
    // as the two things a test can vary.
    std::function<void(MDrawer&, MColorOp::Enum)> draw;
};

// The lambdas for the blits and masks hold source and mask by reference, so both must outlive the
// returned vector. The target rectangle and the colour are locals of this function and are
// therefore captured by value; a reference to them would dangle as soon as the function returns.
std::vector<Slot> Slots(MBitmap& source, MAlphaMask& mask)
{
    // Rectangles include their right and bottom edges: 0 to 15 and 0 to 11 cover 16 x 12 pixels.
    MRectT<int> const all(0, 0, 15, 11);
    // An alpha of 200, like the opacity of 200 given to the blits, is neither 0 nor 255, so
    // AlphaBlend has to mix here instead of taking a shortcut for nothing or full cover.
    MColor const color(90, 160, 30, 200);
    return {
        {"PatBltFromRect",
         [&, all](MDrawer& d, MColorOp::Enum op)
         {
             // The pattern is the 4 x 3 block from (1, 1) to (4, 3), smaller than the target, so
             // it has to repeat to fill the 16 x 12 pixels.
             d.PatBltFromRect(all, source, MRectT<int>(1, 1, 4, 3), 200, op);
         }},
        {"BitBlt",
         [&, all](MDrawer& d, MColorOp::Enum op)
         {
             d.BitBlt(all, source, MVector2DT<int>(0, 0), 200, op);
         }},
        {"AlphaMask",
         [&, all, color](MDrawer& d, MColorOp::Enum op)
         {
             d.AlphaMask(all, mask, MVector2DT<int>(0, 0), color, op);
         }},
        {"Rectangle",
         [all, color](MDrawer& d, MColorOp::Enum op)
         {
             d.Rectangle(all, color, op);
         }},
        {"FillRectangle",
         [all, color](MDrawer& d, MColorOp::Enum op)
         {
             d.FillRectangle(all, color, op);
         }},
        {"BitBltImage",
         [&, all](MDrawer& d, MColorOp::Enum op)
         {
             d.BitBltImage(all, source, MVector2DT<int>(0, 0), 200, op);
         }},
        {"BitBltImage (mask)",
         [&, all, color](MDrawer& d, MColorOp::Enum op)
         {
             d.BitBltImage(all, mask, MVector2DT<int>(0, 0), color, op);
         }},
    };
}

// Holds the operands that the lambdas from Slots refer to. They are members, so they live as long
// as the test body, and the tests create a fresh target themselves for each draw they compare.
class MDrawerToMBitmapSlots : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Create comes before the loop because the loop writes straight into Coverage, one value
        // for each of the 16 * 12 pixels.
        mask.Create(MVector2DT<int>(16, 12));
        // The products are cut to 8 bits. As 37 is odd, the 192 values are all different, and they
        // include both ends of the range: index 0 gives 0 and index 83 gives 3071, which is 255
        // modulo 256. One mask therefore holds no cover, full cover and values between.
        for (int i = 0; i < 16 * 12; ++i)
            mask.Coverage[i] = static_cast<unsigned char>(i * 37);
    }
    MBitmap source = Pattern(16, 12, 5);
    MAlphaMask mask;
};

TEST_F(MDrawerToMBitmapSlots, OperationsOutsideOneToTwentySixDrawNothing)
{
    // 0 and 27 are the nearest values on each side of the valid range; the extremes of int would
    // show a range check that overflows or that tests one side alone.
    int const ops[] = {0, 27, -1, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    for (Slot const& slot : Slots(source, mask))
        for (int op : ops)
        {
            MBitmap target = Pattern(16, 12, 1);
            // The flag is cleared after the bitmap is filled and before the drawer runs, so that
            // if it is set afterwards, the slot set it.
            target.Flags.Exclude(MBaseBitmap::Modified);
            std::vector<unsigned char> const before = Bytes(target);
            MDrawerToMBitmap drawer(&target);
            slot.draw(drawer, static_cast<MColorOp::Enum>(op));
            EXPECT_EQ(Bytes(target), before) << slot.name << " with operation " << op;
            EXPECT_FALSE(target.IsModified()) << slot.name << " with operation " << op;
        }
}

// Pins which path a call took by its side effect: the flag is set by the block copy and the block
// fill, while calls that go through the mixing loops leave it clear although they change pixels.
// Code that depends on the flag after such a draw has to set it itself.
TEST_F(MDrawerToMBitmapSlots, OnlyTheBlockCopyAndTheBlockFillSetModified)
{
    struct Case
    {
        char const* slot;
        MColorOp::Enum op;
        bool modified;
    };
    // The colour in Slots has alpha 200, so FillRectangle with AlphaBlend mixes and leaves the
    // flag clear, whereas Copy takes the block fill at any alpha. PatBltFromRect and AlphaMask
    // stay clear even for Copy.
    Case const cases[] = {
        {"BitBlt", MColorOp::Copy, true},
        {"BitBlt", MColorOp::AlphaBlend, false},
        {"FillRectangle", MColorOp::Copy, true},
        {"FillRectangle", MColorOp::AlphaBlend, false},
        {"PatBltFromRect", MColorOp::Copy, false},
        {"AlphaMask", MColorOp::Copy, false},
        {"Rectangle", MColorOp::Copy, false},
        {"Rectangle", MColorOp::Average, false},
        {"FillRectangle", MColorOp::Overlay, false},
    };
    for (Case const& c : cases)
        for (Slot const& slot : Slots(source, mask))
        {
            // Picks the slot by its exact text. A case name that matches no slot would run no
            // check at all, so keep the spelling as in Slots.
            if (std::string(slot.name) != c.slot)
                continue;
            MBitmap target = Pattern(16, 12, 2);
            target.Flags.Exclude(MBaseBitmap::Modified);
            MDrawerToMBitmap drawer(&target);
            slot.draw(drawer, c.op);
            EXPECT_EQ(target.IsModified(), c.modified) << c.slot << " " << MColorOp::Names[c.op];
        }
    // AlphaBlend with an opaque colour is the block fill.
    MBitmap target = Pattern(4, 4, 3);
    target.Flags.Exclude(MBaseBitmap::Modified);
    MDrawerToMBitmap(&target).FillRectangle(MRectT<int>(0, 0, 3, 3), MColor(1, 2, 3, 255), MColorOp::AlphaBlend);
    EXPECT_TRUE(target.IsModified());
}

// Each case fills a 3 x 3 bitmap with one colour, draws over it and expects one colour everywhere.
// The cases sit at the borders between the paths: alpha 255 against 254, alpha 0, and a target
// pixel of alpha 0.
TEST(MDrawerToMBitmap, FillRectangleCasesOfTheFastAndTheMixingFill)
{
    struct Case
    {
        MColor before;
        MColor color;
        MColorOp::Enum op;
        MColor after;
    };
    // 254: (0 * 1 + 10 * 254) >> 8 = 9, (20 * 254) >> 8 = 19, 29; alpha kept.
    Case const cases[] = {
        {MColor(0, 0, 0, 0), MColor(10, 20, 30, 255), MColorOp::AlphaBlend, MColor(10, 20, 30, 255)},
        {MColor(0, 0, 0, 0), MColor(10, 20, 30, 254), MColorOp::AlphaBlend, MColor(9, 19, 29, 0)},
        {MColor(50, 60, 70, 99), MColor(10, 20, 30, 0), MColorOp::AlphaBlend, MColor(50, 60, 70, 99)},
        {MColor(50, 60, 70, 99), MColor(10, 20, 30, 200), MColorOp::AlphaBlend, MColor(18, 28, 38, 99)},
        {MColor(50, 60, 70, 255), MColor(10, 20, 30, 0), MColorOp::Copy, MColor(10, 20, 30, 0)},
        {MColor(50, 60, 70, 255), MColor(10, 20, 30, 77), MColorOp::Copy, MColor(10, 20, 30, 77)},
        {MColor(50, 60, 70, 0), MColor(10, 20, 30, 0), MColorOp::Overlay, MColor(10, 20, 30, 0)},
        {MColor(50, 60, 70, 0), MColor(10, 20, 30, 40), MColorOp::Average, MColor(10, 20, 30, 40)},
    };
    for (Case const& c : cases)
    {
        MBitmap target(MVector2DT<int>(3, 3));
        target.Fill(c.before);
        // The corners are given in reverse, from (2, 2) to (0, 0), so the loop below also checks
        // that such a rectangle still covers the full 3 x 3 pixels.
        MDrawerToMBitmap(&target).FillRectangle(MRectT<int>(2, 2, 0, 0), c.color, c.op);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(target.PixelAt(x, y).GetWord(), c.after.GetWord())
                    << MColorOp::Names[c.op] << " colour alpha " << int(c.color.A);
    }
}

// Two checks work together here: the byte comparison shows that both forms draw alike, and the
// count shows that they draw the right number of pixels. The comparison alone would also pass if
// neither fill drew anything.
TEST(MDrawerToMBitmap, InvertedFillCoversTheSamePixelsAsItsNormalisedForm)
{
    MBitmap a(MVector2DT<int>(16, 16)), b(MVector2DT<int>(16, 16));
    a.Fill(MColor(0, 0, 0, 255));
    b.Fill(MColor(0, 0, 0, 255));
    MDrawerToMBitmap(&a).FillRectangle(MRectT<int>(10, 10, 0, 0), MColor(5, 6, 7, 100), MColorOp::Add);
    MDrawerToMBitmap(&b).FillRectangle(MRectT<int>(0, 0, 10, 10), MColor(5, 6, 7, 100), MColorOp::Add);
    EXPECT_EQ(Bytes(a), Bytes(b));
    int changed = 0;
    // Adds 1 for each pixel that no longer has its starting colour. Both edges belong to the
    // rectangle, so 0 to 10 is 11 pixels a side and 11 * 11 = 121.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            changed += a.PixelAt(x, y) != MColor(0, 0, 0, 255);
    EXPECT_EQ(changed, 121);
}

// Opacity 0 and a source pixel of alpha 0 are the two inputs that would suppress a blend. Neither
// may have an effect under Copy, which must carry the raw bytes over, alpha included.
TEST(MDrawerToMBitmap, CopyBlitCopiesEveryByteWhateverTheOpacity)
{
    MBitmap source = Pattern(6, 5, 9);
    source.PixelAt(2, 2).A = 0;
    MBitmap target = Pattern(6, 5, 4);
    MDrawerToMBitmap(&target).BitBlt(MRectT<int>(0, 0, 5, 4), source, MVector2DT<int>(0, 0), 0, MColorOp::Copy);
    EXPECT_EQ(Bytes(target), Bytes(source));
}

// Weight 0 (a transparent source pixel, opacity 0, a mask value of 0 or a
// colour of alpha 0) leaves the pixel under every operation but three: Copy
// writes the operand's R, G, B with alpha 0 (the BitBlt Copy copies the
// source pixel as it is), and Overlay and Average do the same on a pixel of
// alpha 0.
bool ActsAtWeightZero(MColorOp::Enum op, MColor pixel)
{
    // For example, Overlay gives false on a pixel of alpha 99 and true on one of alpha 0, while
    // Copy gives true on both. The pixel passed in is the target as it was before drawing.
    return op == MColorOp::Copy || ((op == MColorOp::Overlay || op == MColorOp::Average) && pixel.A == 0);
}

// Runs the 26 operations over a target of alpha 99 and one of alpha 0, with each of the two ways
// to reach weight 0. BitBlt, PatBltFromRect and AlphaMask each get their own target, so one draw
// cannot hide the result of another.
TEST(MDrawerToMBitmap, WeightZeroChangesOnlyCopyAndOverlayOrAverageOnAlphaZero)
{
    MColor const paint(40, 140, 240, 255);
    struct Case
    {
        char const* what;
        MColor sourcePixel;  // the blits' source pixel
        unsigned char value; // the blits' opacity, the mask's value
        MColor color;        // the mask's colour
    };
    // In the first case the source pixel or the mask brings the weight to 0 while the opacity and
    // the colour are full; in the second it is the other way round. Together they show that either
    // factor alone is enough.
    Case const cases[] = {
        {"transparent source, mask value 0", MColor(40, 140, 240, 0), 255, paint},
        {"opacity 0, colour of alpha 0", MColor(40, 140, 240, 255), 0, MColor(40, 140, 240, 0)},
    };
    for (Case const& c : cases)
        for (MColor const before : {MColor(50, 60, 70, 99), MColor(50, 60, 70, 0)})
            for (int op = 1; op <= 26; ++op)
            {
                MColorOp::Enum const o = static_cast<MColorOp::Enum>(op);
                MBitmap source(MVector2DT<int>(1, 1));
                source.PixelAt(0, 0) = c.sourcePixel;
                MAlphaMask mask;
                mask.Create(MVector2DT<int>(3, 2));
                // The mask takes the opposite end of value. When the opacity is 255 the mask is 0
                // and the colour opaque; when the opacity is 0 the mask is 255 and the colour has
                // alpha 0. Passing value straight through would make the mask draw at full weight
                // in the first case and put both factors at 0 in the second.
                mask.Fill(c.value == 255 ? 0 : 255);
                // The tiled and masked targets are 3 x 2, so the one source pixel has to repeat
                // and the loop below can check each position; the plain blit needs a single pixel.
                MBitmap blit(MVector2DT<int>(1, 1)), tiled(MVector2DT<int>(3, 2)), masked(MVector2DT<int>(3, 2));
                blit.Fill(before);
                tiled.Fill(before);
                masked.Fill(before);
                MDrawerToMBitmap(&blit).BitBlt(MRectT<int>(0, 0, 0, 0), source, MVector2DT<int>(0, 0), c.value, o);
                MDrawerToMBitmap(&tiled).PatBltFromRect(MRectT<int>(0, 0, 2, 1), source, MRectT<int>(0, 0, 0, 0),
                                                        c.value, o);
                MDrawerToMBitmap(&masked).AlphaMask(MRectT<int>(0, 0, 2, 1), mask, MVector2DT<int>(0, 0), c.color, o);
                bool const acts = ActsAtWeightZero(o, before);
                MColor const replaced(40, 140, 240, 0);
                // BitBlt under Copy is the exception: it copies the source pixel raw, so with
                // opacity 0 its alpha stays 255. PatBltFromRect under Copy goes through the weight
                // and ends with alpha 0, which is why it is compared with replaced.
                MColor const blitted = o == MColorOp::Copy ? c.sourcePixel : replaced;
                EXPECT_EQ(blit.PixelAt(0, 0), acts ? blitted : before)
                    << "BitBlt, " << c.what << ", " << MColorOp::Names[op] << ", pixel alpha " << int(before.A);
                for (int y = 0; y < 2; ++y)
                    for (int x = 0; x < 3; ++x)
                    {
                        EXPECT_EQ(tiled.PixelAt(x, y), acts ? replaced : before)
                            << "PatBlt, " << c.what << ", " << MColorOp::Names[op] << ", pixel alpha " << int(before.A);
                        EXPECT_EQ(masked.PixelAt(x, y), acts ? replaced : before)
                            << "AlphaMask, " << c.what << ", " << MColorOp::Names[op] << ", pixel alpha "
                            << int(before.A);
                    }
            }
}

// One table serves two slots: mask selects AlphaMask or BitBlt, and operand and value change their
// role with it. Target and operand are uniform, so each of the four pixels must come out the same.
TEST(MDrawerToMBitmap, FullWeightAndOverlayCasesOfTheBlitsAndMasks)
{
    struct Case
    {
        char const* what;
        bool mask;
        MColor before;
        MColor operand;      // the source pixel, or the mask's colour
        unsigned char value; // the opacity, or the mask value
        MColorOp::Enum op;
        MColor after;
    };
    // Overlay: R, G, B mixed with weight k, (d (255 - k) + s k) >> 8, and
    // alpha min(255, a + k): (50 * 155 + 250 * 100) >> 8 = 127,
    // (60 * 155) >> 8 = 36, (70 * 155 + 10 * 100) >> 8 = 46.
    Case const cases[] = {
        {"opaque source at opacity 255", false, MColor(50, 60, 70, 99), MColor(250, 0, 10, 255), 255,
         MColorOp::AlphaBlend, MColor(250, 0, 10, 99)},
        {"opaque colour, mask 255", true, MColor(50, 60, 70, 99), MColor(250, 0, 10, 255), 255, MColorOp::AlphaBlend,
         MColor(250, 0, 10, 99)},
        {"opaque colour, mask 0", true, MColor(50, 60, 70, 99), MColor(250, 0, 10, 255), 0, MColorOp::AlphaBlend,
         MColor(50, 60, 70, 99)},
        {"Overlay, mask 100 on alpha 50", true, MColor(50, 60, 70, 50), MColor(250, 0, 10, 255), 100, MColorOp::Overlay,
         MColor(127, 36, 46, 150)},
        {"Overlay, mask 100 on alpha 200", true, MColor(50, 60, 70, 200), MColor(250, 0, 10, 255), 100,
         MColorOp::Overlay, MColor(127, 36, 46, 255)},
        {"Overlay, mask 100 on alpha 0", true, MColor(50, 60, 70, 0), MColor(250, 0, 10, 255), 100, MColorOp::Overlay,
         MColor(250, 0, 10, 100)},
        {"Copy mask: the mask becomes the alpha", true, MColor(50, 60, 70, 99), MColor(250, 0, 10, 255), 37,
         MColorOp::Copy, MColor(250, 0, 10, 37)},
        // k = ((127 + 1) * 100) >> 8 = 50: (50 * 205 + 250 * 50) >> 8 = 88,
        // (60 * 205) >> 8 = 48, (70 * 205 + 10 * 50) >> 8 = 58, alpha 100.
        {"Overlay source of alpha 127 at opacity 100", false, MColor(50, 60, 70, 50), MColor(250, 0, 10, 127), 100,
         MColorOp::Overlay, MColor(88, 48, 58, 100)},
    };
    for (Case const& c : cases)
    {
        MBitmap target(MVector2DT<int>(2, 2));
        target.Fill(c.before);
        MDrawerToMBitmap drawer(&target);
        if (c.mask)
        {
            MAlphaMask mask;
            mask.Create(MVector2DT<int>(2, 2));
            mask.Fill(c.value);
            drawer.AlphaMask(MRectT<int>(0, 0, 1, 1), mask, MVector2DT<int>(0, 0), c.operand, c.op);
        }
        else
        {
            MBitmap source(MVector2DT<int>(2, 2));
            source.Fill(c.operand);
            drawer.BitBlt(MRectT<int>(0, 0, 1, 1), source, MVector2DT<int>(0, 0), c.value, c.op);
        }
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(target.PixelAt(x, y), c.after) << c.what;
    }
}

// Where a blit and a mask land: the source or mask column each target
// column takes (-1: untouched), for a moved point, a narrow source and a
// one-pixel pattern.
TEST(MDrawerToMBitmap, BlitsAndMasksLandWhereTheirPointAndExtentPut)
{
    struct Case
    {
        char const* what;
        int slot; // 0 BitBlt, 1 AlphaMask, 2 PatBltFromRect
        int destX1, destX2;
        // Pairs with the left edge of the destination: target column x takes column point + (x -
        // destX1). For PatBltFromRect the pattern is this single column, so x does not matter
        // there.
        int point;       // the point's x, or the pattern's first column
        int sourceWidth; // the source's or the mask's width
        std::vector<int> columns;
    };
    // The target starts at 10 and the point is -3, so column 13 is the first to meet source column
    // 0. The source is 5 wide and ends at column 17; 18 and 19 lie inside the destination but past
    // the source and stay untouched.
    std::vector<int> const fromThirteen = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 2, 3, 4, -1, -1};
    // In the narrow cases the source does not repeat or stretch. Three pixels drawn into columns 2
    // to 9 fill 2, 3 and 4; a mask read from column 1 has two columns left and fills 2 and 3. The
    // pattern does repeat, so column 3 appears in the 13 columns from 4 to 16.
    Case const cases[] = {
        {"BitBlt from x = -3 onto x = 10", 0, 10, 19, -3, 5, fromThirteen},
        {"mask from x = -3 onto x = 10", 1, 10, 19, -3, 5, fromThirteen},
        {"BitBlt of a 3-pixel source into 8", 0, 2, 9, 0, 3, {-1, -1, 0,  1,  2,  -1, -1, -1, -1, -1,
                                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"mask of 3 pixels from column 1 into 8", 1, 2, 9, 1, 3, {-1, -1, 1,  2,  -1, -1, -1, -1, -1, -1,
                                                                  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"pattern of one pixel", 2, 4, 16, 3, 5, {-1, -1, -1, -1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, -1, -1, -1}},
    };
    for (Case const& c : cases)
    {
        // Column i of the source or mask holds 10 + 20 i; the colour op
        // Copy shows it in the target's red channel (and its alpha for the
        // mask), untouched columns keep red 0 and alpha 255.
        MBitmap target(MVector2DT<int>(20, 1));
        target.Fill(MColor(0, 0, 0, 255));
        MDrawerToMBitmap drawer(&target);
        MRectT<int> const dest(c.destX1, 0, c.destX2, 0);
        if (c.slot == 1)
        {
            MAlphaMask mask;
            mask.Create(MVector2DT<int>(c.sourceWidth, 1));
            for (int i = 0; i < c.sourceWidth; ++i)
                mask.At(i, 0) = static_cast<unsigned char>(10 + 20 * i);
            drawer.AlphaMask(dest, mask, MVector2DT<int>(c.point, 0), MColor(1, 0, 0, 255), MColorOp::Copy);
        }
        else
        {
            MBitmap source(MVector2DT<int>(c.sourceWidth, 1));
            for (int i = 0; i < c.sourceWidth; ++i)
                source.PixelAt(i, 0) = MColor(std::uint8_t(10 + 20 * i), 0, 0, 255);
            if (c.slot == 0)
                drawer.BitBlt(dest, source, MVector2DT<int>(c.point, 0), 255, MColorOp::Copy);
            else
                drawer.PatBltFromRect(dest, source, MRectT<int>(c.point, 0, c.point, 0), 255, MColorOp::Copy);
        }
        std::vector<int> columns;
        for (int x = 0; x < 20; ++x)
        {
            MColor const p = target.PixelAt(x, 0);
            int const value = c.slot == 1 ? p.A : p.R;
            // Turns the stored value back into its column: 50 gives (50 - 10) / 20 = 2. The offset
            // of 10 keeps column 0 apart from a background red of 0, and the untouched test has to
            // come first because the background holds no column value.
            columns.push_back(p == MColor(0, 0, 0, 255) ? -1 : (value - 10) / 20);
        }
        EXPECT_EQ(columns, c.columns) << c.what;
    }
}

// A drawer without a target must accept the drawing calls and return. There are no pixels to
// compare, so the loop passes by finishing without a crash or an exception.
TEST(MDrawerToMBitmap, WithoutABitmapSizesAreZeroAndNothingIsDrawn)
{
    MBitmap source = Pattern(4, 4, 1);
    MAlphaMask mask;
    mask.Create(MVector2DT<int>(4, 4));
    MDrawerToMBitmap drawer;
    EXPECT_EQ(drawer.GetWidth(), 0);
    EXPECT_EQ(drawer.GetHeight(), 0);
    EXPECT_TRUE(drawer.GetClipRect().IsEmpty());
    // Setting a clip with no bitmap must not be remembered: the last line of the test finds the
    // clip still empty.
    drawer.SetClipRect(MRectT<int>(0, 0, 3, 3));
    for (Slot const& slot : Slots(source, mask))
        for (MColorOp::Enum op : {MColorOp::Copy, MColorOp::AlphaBlend, MColorOp::Overlay})
            slot.draw(drawer, op);
    drawer.StretchBltF(MRectT<double>(0, 0, 3, 3), source, MRectT<int>(0, 0, 3, 3), 255, MColorOp::Copy);
    EXPECT_TRUE(drawer.GetClipRect().IsEmpty());
}

// A target bitmap is given here, so the exceptions cannot come from a missing one. The queries and
// the setter alike have to throw MException rather than return a default value.
TEST(MDrawerToMBitmap, StyleSlotsOfABareDrawerThrowInsteadOfCallingThroughNoParent)
{
    MBitmap target(MVector2DT<int>(4, 4));
    MDrawerToMBitmap drawer(&target);
    EXPECT_THROW(drawer.GetIcon(MStdIcon::Enum(0)), MException);
    EXPECT_THROW(drawer.GetBitmap(MStdBitmap::Enum(0)), MException);
    EXPECT_THROW(drawer.GetFont(MStdFont::ControlFont), MException);
    EXPECT_THROW(drawer.GetColor(MStdColor::Text), MException);
    EXPECT_THROW(drawer.AdjustColor(MColor()), MException);
    EXPECT_THROW(drawer.GetMetrics(MStyleMetrics::LabelSpace), MException);
    EXPECT_THROW(drawer.ConvertStandardX(3), MException);
    EXPECT_THROW(drawer.ConvertStandardY(3), MException);
    EXPECT_THROW(drawer.GetControlState(), MException);
    EXPECT_THROW(drawer.SetControlState(1), MException);
}

// Covers both directions. First the target is palettised and the operands are normal, and neither
// its bytes nor its flag may change; then the source is palettised and the target must keep its
// bytes. Copy is among the operations because its block path has to make the same check as the
// mixing paths.
TEST_F(MDrawerToMBitmapSlots, PalettisedTargetOrSourceIsLeftAlone)
{
    for (Slot const& slot : Slots(source, mask))
        for (MColorOp::Enum op : {MColorOp::Copy, MColorOp::AlphaBlend, MColorOp::Overlay, MColorOp::Combine})
        {
            MBitmap target;
            target.CreatePalletized(MVector2DT<int>(16, 12));
            target.Flags.Exclude(MBaseBitmap::Modified);
            std::vector<unsigned char> const before = Bytes(target);
            MDrawerToMBitmap drawer(&target);
            slot.draw(drawer, op);
            EXPECT_EQ(Bytes(target), before) << slot.name << " " << MColorOp::Names[op];
            EXPECT_FALSE(target.IsModified()) << slot.name << " " << MColorOp::Names[op];
        }
    MBitmap palettised;
    palettised.CreatePalletized(MVector2DT<int>(16, 12));
    for (MColorOp::Enum op : {MColorOp::Copy, MColorOp::AlphaBlend, MColorOp::Max})
    {
        MBitmap target = Pattern(16, 12, 7);
        std::vector<unsigned char> const before = Bytes(target);
        MDrawerToMBitmap drawer(&target);
        drawer.BitBlt(MRectT<int>(0, 0, 15, 11), palettised, MVector2DT<int>(0, 0), 255, op);
        drawer.PatBltFromRect(MRectT<int>(0, 0, 15, 11), palettised, MRectT<int>(0, 0, 3, 3), 255, op);
        EXPECT_EQ(Bytes(target), before) << MColorOp::Names[op];
    }
}

// The clip lives in the bitmap: what SetClipRect is given gets cut to the bitmap's bounds and then
// shows in target.ClipRect as well as in GetClipRect. Width and height do not follow the clip.
TEST(MDrawerToMBitmap, ClipIsTheBitmapsCutToItAndSizesStayTheBitmaps)
{
    MBitmap target(MVector2DT<int>(20, 10));
    MDrawerToMBitmap drawer(&target);
    // The starting clip is the whole bitmap, with inclusive edges: 20 x 10 pixels end at (19, 9).
    EXPECT_EQ(drawer.GetClipRect(), MRectT<int>(0, 0, 19, 9));
    drawer.SetClipRect(MRectT<int>(-5, -5, 100, 100));
    EXPECT_EQ(drawer.GetClipRect(), MRectT<int>(0, 0, 19, 9));
    EXPECT_EQ(target.ClipRect, MRectT<int>(0, 0, 19, 9));
    drawer.SetClipRect(MRectT<int>(3, 2, 7, 5));
    EXPECT_EQ(drawer.GetClipRect(), MRectT<int>(3, 2, 7, 5));
    EXPECT_EQ(drawer.GetWidth(), 20);
    EXPECT_EQ(drawer.GetHeight(), 10);
    drawer.FillRectangle(MRectT<int>(0, 0, 19, 9), MColor(1, 2, 3, 255), MColorOp::Copy);
    int filled = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            filled += target.PixelAt(x, y) == MColor(1, 2, 3, 255);
    // The clip from (3, 2) to (7, 5) is 5 columns by 4 rows. The fill was asked for the whole
    // bitmap, so a count of 20 means that the clip cut it.
    EXPECT_EQ(filled, 5 * 4);
}

// A drawer that records the StretchBlt calls it receives.
class StretchRecorder : public MDrawerToMBitmap
{
public:
    using MDrawerToMBitmap::MDrawerToMBitmap;
    // Draws nothing and keeps the arguments. It sees a call from StretchBltF because that call is
    // virtual; were it bound to the base class, the list would stay empty.
    void StretchBlt(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                    MColorOp::Enum op) override
    {
        calls.push_back({dest, &source, sourceRect, opacity, op});
    }
    struct Call
    {
        MRectT<int> dest;
        // A borrowed address, compared with the test's own bitmap to show that the same object was
        // passed on and not a copy.
        MBitmap* source;
        MRectT<int> sourceRect;
        unsigned char opacity;
        MColorOp::Enum op;
    };
    std::vector<Call> calls;
};

// Holds StretchBltF to two duties: convert the four coordinates of the destination, and pass
// source, source rectangle, opacity and operation on unchanged in a single call.
TEST(MDrawerToMBitmap, StretchBltFRoundsEachCoordinateToNearestEvenAndCallsTheVirtualStretchBlt)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    int const low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
    struct Case
    {
        MRectT<double> dest;
        MRectT<int> expected;
    };
    // Ties go to the even neighbour: 0.5 becomes 0 while 1.5 and 2.5 both become 2, and -1.5 and
    // -2.5 both become -2. Values beyond int stop at its limits, so 2147483648.0 gives the highest
    // int, and NaN gives the lowest. A plain cast would be undefined for these inputs.
    Case const cases[] = {
        {MRectT<double>(0.5, 1.5, 2.5, -0.5), MRectT<int>(0, 2, 2, 0)},
        {MRectT<double>(9.49, 9.51, -1.5, -2.5), MRectT<int>(9, 10, -2, -2)},
        {MRectT<double>(3.0, -3.0, 1e300, -1e300), MRectT<int>(3, -3, high, low)},
        {MRectT<double>(nan, 2147483647.4, -2147483648.4, 2147483648.0), MRectT<int>(low, high, low, high)},
    };
    MBitmap target(MVector2DT<int>(4, 4)), source(MVector2DT<int>(3, 3));
    StretchRecorder drawer(&target);
    for (Case const& c : cases)
    {
        drawer.calls.clear();
        drawer.StretchBltF(c.dest, source, MRectT<int>(1, 2, 3, 4), 77, MColorOp::Max);
        // ASSERT ends the test here if no call arrived, since the lines below index the first
        // entry.
        ASSERT_EQ(drawer.calls.size(), 1u);
        EXPECT_EQ(drawer.calls[0].dest, c.expected) << c.dest.x1 << " " << c.dest.y1 << " " << c.dest.x2;
        EXPECT_EQ(drawer.calls[0].source, &source);
        EXPECT_EQ(drawer.calls[0].sourceRect, MRectT<int>(1, 2, 3, 4));
        EXPECT_EQ(drawer.calls[0].opacity, 77);
        EXPECT_EQ(drawer.calls[0].op, MColorOp::Max);
    }
}

// The slots' guard, with a fake operand that throws after its third pixel.
TEST(MDrawerToMBitmap, GuardEndsAnMExceptionQuietlyAndReportsAnyOtherWithThePlaceName)
{
    char const* const places[] = {"MDrawerToMBitmap::BitBlt", "MDrawerToMBitmap::PatBlt", "MDrawerToMBitmap::AlphaMask",
                                  "MDrawerToMBitmap::Rectangle", "MDrawerToMBitmap::FillRectangle"};
    // The observer is process-wide state. The previous one is kept and put back at the end of the
    // test, so that later tests do not report into this test's list.
    MFatalExceptionObserver const previous = MSetFatalExceptionObserver(&Observe);
    for (char const* place : places)
        for (bool ours : {true, false})
        {
            // Reported is shared by the runs of this loop and has to be emptied each time;
            // otherwise the report of one place would be counted against the next.
            Reported.clear();
            MBitmap target(MVector2DT<int>(8, 2));
            target.Fill(MColor(0, 0, 0, 0));
            int drawn = 0;
            // Run is given the place name for its report and hands the lambda the bitmap and an
            // operand. The lambda takes just the operand's colour and wraps it in one that throws,
            // so the exception starts deep inside the fill and has to be stopped by Run; if it
            // escaped, the test would fail.
            MDrawerToMBitmapSlot::Run(&target, place, MColorOp::Add, MColor(9, 8, 7, 6),
                                      [&](MBitmap& bitmap, auto operand)
                                      {
                                          // One row of 8 pixels is drawn, so the throw after the
                                          // third leaves five more that must keep their starting
                                          // colour.
                                          MRectT<int> const row(0, 0, 7, 0);
                                          if (ours)
                                              bitmap.FillRectangle(row, Throwing<MException>{operand.Color, &drawn});
                                          else
                                              bitmap.FillRectangle(row, Throwing<StdError>{operand.Color, &drawn});
                                      });
            if (ours)
                EXPECT_TRUE(Reported.empty()) << place;
            else
                EXPECT_EQ(Reported, std::vector<std::string>{std::string("SYSTEM EXCEPTION! ") + place});
            // The pixels drawn before the throw stay.
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(target.PixelAt(x, 0), x < 3 ? MColor(9, 8, 7, 6) : MColor(0, 0, 0, 0)) << place << " " << x;
        }
    MSetFatalExceptionObserver(previous);
}

TEST_F(MDrawerToMBitmapSlots, NoSlotAllocatesUnderAnyOperation)
{
    // When the trap cannot count, a result of 0 would say nothing, so the test is skipped instead
    // of passing.
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    MBitmap target = Pattern(16, 12, 3);
    MDrawerToMBitmap drawer(&target);
    // The clip is one pixel smaller than the target on each side, so the slots have to cut their
    // rectangles while they are being watched.
    drawer.SetClipRect(MRectT<int>(1, 1, 14, 10));
    // Built before the trap is set, because the vector and its std::function entries may allocate
    // themselves. Only the draws should be counted.
    auto const slots = Slots(source, mask);
    long allocations = 0;
    {
        MAllocationTrap trap;
        // From -1 to 27 takes in the 26 operations and the values just outside them, so the early
        // return is watched too.
        for (Slot const& slot : slots)
            for (int op = -1; op <= 27; ++op)
                slot.draw(drawer, static_cast<MColorOp::Enum>(op));
        // Source and target are the same bitmap and the areas overlap: pixel (2, 2) reads (1, 0).
        // This is where a temporary copy would be tempting, and it has to do without one on the
        // heap.
        drawer.BitBlt(MRectT<int>(2, 2, 12, 9), target, MVector2DT<int>(1, 0), 128, MColorOp::Overlay);
        // Read while the trap is still alive, but compared after the block, so that whatever gtest
        // allocates for the check is not counted.
        allocations = trap.GetCount();
    }
    EXPECT_EQ(allocations, 0);
}
} // namespace MDrawerToMBitmapTest
