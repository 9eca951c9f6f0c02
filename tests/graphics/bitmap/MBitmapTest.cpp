/*
 * Checks a bitmap's storage, copying, clipping, drawing, resizing and colour adjustments on tiny
 * images with values worked out by hand. The helpers make images whose pixels or indices tell
 * their position; a test then runs an operation and compares pixels, clip, flags or texture names.
 * Two storage forms occur: four bytes R, G, B, A per pixel, or a palette of 256 colours with one
 * index byte per pixel, and several operations are checked on both. Rectangles include their right
 * and bottom edges, so an empty one ends before it starts. The queue of deleted texture names is
 * shared, so the test that reads it empties it first.
 */
#include "bitmap/MBitmap.h"

#include "kernel/text/MStringTestSupport.h"
#include "opengl/MOpenGLTexture.h"
#include "raster/MColorOpRules.h"
#include "runtime/MException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace
{
// A bitmap whose pixels all differ: (x, y, x * 16 + y, 200 + x).
MBitmap Pattern(int w, int h)
{
    // Red and green hold the column and row, so a pixel in the wrong place tells where it came
    // from. Alpha differs by column too, which shows an operation that copies only the colour.
    MBitmap bitmap(MVector2DT<int>(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.PixelAt(x, y) =
                MColor(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x * 16 + y), std::uint8_t(200 + x));
    return bitmap;
}

// Makes an image one pixel high, the given colours from left to right, for cases that are worked
// out by hand.
MBitmap Row(std::initializer_list<MColor> pixels)
{
    MBitmap bitmap(MVector2DT<int>(int(pixels.size()), 1));
    int x = 0;
    for (MColor c : pixels)
        bitmap.PixelAt(x++, 0) = c;
    return bitmap;
}

// Lists the pixels row by row, whatever the clip, so that two images can be compared in one step.
// It reads four-byte pixels; the tests convert a palettised bitmap before they call it. An empty
// bitmap gives an empty list.
std::vector<MColor> PixelsOf(MBitmap const& bitmap)
{
    std::vector<MColor> pixels;
    for (int y = 0; y < bitmap.Height; ++y)
        for (int x = 0; x < bitmap.Width; ++x)
            pixels.push_back(bitmap.PixelAt(x, y));
    return pixels;
}

// Each channel follows its own rule, so a wrong index or swapped channels show up: entry 9 is (9,
// 246, 27, 83).
MPalette Rainbow()
{
    MPalette palette;
    for (int i = 0; i < 256; ++i)
        palette.Colors[i] = MColor(std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 3), std::uint8_t(i ^ 0x5A));
    return palette;
}

// The indices run 1, 8, 15, 22, 29, 36 and so on. The tests use these numbers directly: position 4
// holds 29 and position 5 holds 36.
MBitmap Palettised(int w, int h)
{
    MBitmap bitmap;
    bitmap.CreatePalletized(MVector2DT<int>(w, h), Rainbow());
    for (int i = 0; i < w * h; ++i)
        bitmap.IndexPlane()[i] = std::uint8_t(i * 7 + 1);
    return bitmap;
}

// Takes the names queued for deletion so far. Calling it and dropping the result is how the tests
// empty the queue.
std::vector<unsigned int> DeletedNames()
{
    std::vector<unsigned int> names;
    MOpenGLTexture::TakeDeletedNames(names);
    return names;
}

// A tag that reports its own destruction through a flag of the test. The flag is held by
// reference, so it must outlive the tag.
struct Tagged : MTagObject
{
    explicit Tagged(bool& deleted) : deleted(deleted) {}
    ~Tagged() override { deleted = true; }
    bool& deleted;
};
} // namespace

// ---------------------------------------------------------------------------
// Creation and the data model.

TEST(Bitmap, ConstructorsGiveWhiteOrEmptyImagesWithFreshFlags)
{
    MBitmap const empty;
    EXPECT_EQ(empty.Pixels, nullptr);
    EXPECT_EQ(empty.ClipRect, MRectT<int>(0, 0, -1, -1));
    EXPECT_EQ(empty.Flags.GetBits(), 1 << MBaseBitmap::StandardSize) << "StandardSize only";
    EXPECT_EQ(empty.ScaleDivisor, 1);
    EXPECT_EQ(empty.Texture, nullptr);

    MBitmap const white(MVector2DT<int>(3, 2));
    EXPECT_EQ(white.ClipRect, MRectT<int>(0, 0, 2, 1));
    EXPECT_EQ(PixelsOf(white), std::vector<MColor>(6, MColor(255, 255, 255, 255)));
    EXPECT_TRUE(white.IsModified());

    // One side below 1 makes both sides 0, so no bitmap keeps a height without having pixels.
    MBitmap const none(MVector2DT<int>(0, 5));
    EXPECT_EQ(none.Pixels, nullptr);
    EXPECT_EQ(none.Width, 0);
    EXPECT_EQ(none.Height, 0);
    EXPECT_EQ(none.ClipRect, MRectT<int>(0, 0, -1, -1));
    EXPECT_FALSE(none.IsModified());
}

// A new store is opaque white with the whole image as its clip; the same
// size keeps the pixels; a side below 1 empties the bitmap.
TEST(Bitmap, CreateMakesOpaqueWhiteAndKeepsPixelsAtTheSameSize)
{
    MBitmap bitmap(MVector2DT<int>(3, 2));
    ASSERT_EQ(bitmap.Width, 3);
    ASSERT_EQ(bitmap.Height, 2);
    EXPECT_EQ(bitmap.ClipRect, MRectT<int>(0, 0, 2, 1));
    EXPECT_EQ(bitmap.PixelAt(2, 1), MColor(255, 255, 255, 255));
    bitmap.PixelAt(2, 1) = MColor(1, 2, 3, 4);
    // The last pixel's alpha is byte (1 * 3 + 2) * 4 + 3 = 23, the final byte of the 24, which
    // leaves no room for padding between rows.
    EXPECT_EQ(bitmap.Pixels[(1 * 3 + 2) * 4 + 3], 4) << "rows of exactly the width, bytes R, G, B, A";
    // Taken away so that the next call has to set it again, even though that call keeps the
    // pixels.
    bitmap.Flags.Exclude(MBaseBitmap::Modified);
    bitmap.Create(MVector2DT<int>(3, 2));
    EXPECT_EQ(bitmap.PixelAt(2, 1), MColor(1, 2, 3, 4));
    EXPECT_TRUE(bitmap.IsModified());
    bitmap.Create(MVector2DT<int>(0, 2));
    EXPECT_EQ(bitmap.Pixels, nullptr);
    EXPECT_EQ(bitmap.Width, 0);
    EXPECT_TRUE(bitmap.ClipRect.IsEmpty());
}

TEST(Bitmap, CreateOfAPalettisedBitmapAtItsSizeMakesANewWhiteStore)
{
    MBitmap bitmap = Palettised(2, 2);
    // The size is the same but the form is not, so the store cannot be kept as it would be for a
    // 32-bit bitmap.
    bitmap.Create(MVector2DT<int>(2, 2));
    EXPECT_EQ(bitmap.Palletized, 0);
    EXPECT_EQ(PixelsOf(bitmap), std::vector<MColor>(4, MColor(255, 255, 255, 255)));
}

// The pixel count is computed in 64 bits: a size whose byte count wraps
// 32 bits is refused, and the bitmap is left empty, in both forms.
TEST(Bitmap, CreateRefusesMoreThanTwoToThe26Pixels)
{
    MBitmap bitmap(MVector2DT<int>(2, 2));
    // 65536 x 16384 is 2^30 pixels, or 2^32 bytes, which would count as 0 in 32 bits.
    EXPECT_THROW(bitmap.Create(MVector2DT<int>(65536, 16384)), MException);
    EXPECT_EQ(bitmap.Pixels, nullptr);
    // 8193 x 8192 is 2^26 + 8192 pixels, one row past the limit.
    EXPECT_THROW(bitmap.Create(MVector2DT<int>(8193, 8192)), MException);
    bitmap.CreatePalletized(MVector2DT<int>(2, 2));
    try
    {
        // 2^20 x 2^12 makes 2^32 pixels, so here even the pixel count would wrap to 0. The call
        // stands in a try block because the text of the message is checked as well.
        bitmap.CreatePalletized(MVector2DT<int>(1 << 20, 1 << 12));
        ADD_FAILURE() << "no exception";
    }
    catch (MException const& e)
    {
        EXPECT_EQ(Text(e.GetMessage()), "Image of 1048576 x 4096 pixels is too large.");
    }
    EXPECT_EQ(bitmap.Pixels, nullptr);
    EXPECT_EQ(bitmap.Palletized, 0);
}

// One block: 1024 palette bytes, the index plane pointer, the indices.
TEST(Bitmap, PalettisedStoreHoldsPaletteAndIndicesInOneBlock)
{
    MBitmap bitmap = Palettised(3, 2);
    EXPECT_EQ(bitmap.Palletized, 1);
    // 256 colours of 4 bytes make 1024, and a 64-bit pointer adds 8, so the indices start at byte
    // 1032.
    EXPECT_EQ(bitmap.IndexPlane(), bitmap.Pixels + 1032);
    EXPECT_EQ(bitmap.GetPalette().Colors[9], Rainbow().Colors[9]);
    EXPECT_EQ(bitmap.ClipRect, MRectT<int>(0, 0, 2, 1));

    bitmap.MakeNonpalletized();
    EXPECT_EQ(bitmap.Palletized, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bitmap.PixelAt(i % 3, i / 3), Rainbow().Colors[i * 7 + 1]);
    std::vector<MColor> const before = PixelsOf(bitmap);
    bitmap.MakeNonpalletized();
    EXPECT_EQ(PixelsOf(bitmap), before) << "a 32-bit bitmap stays as it is";
}

// Copies own their stores: changing or destroying one leaves the other
// (run under ASan, a shared block would show).
TEST(Bitmap, CopiesOfPalettisedBitmapsAreIndependent)
{
    // Held by a pointer so that the original can be destroyed halfway through the test while the
    // copies are still in use.
    auto first = std::make_unique<MBitmap>(Palettised(4, 3));
    MBitmap copy(*first);
    MBitmap assigned;
    assigned = *first;
    // The block holds a pointer to its own indices. Copied byte for byte, it would still lead to
    // the first bitmap's block, so each copy has to set it anew.
    for (MBitmap* b : {&copy, &assigned})
    {
        ASSERT_EQ(b->Palletized, 1);
        EXPECT_NE(b->Pixels, first->Pixels);
        EXPECT_EQ(b->IndexPlane(), b->Pixels + 1032) << "the copy's plane points into its own block";
        EXPECT_EQ(std::memcmp(b->IndexPlane(), first->IndexPlane(), 12), 0);
    }
    copy.IndexPlane()[5] = 99;
    copy.GetPalette().Colors[0] = MColor(1, 1, 1, 1);
    EXPECT_EQ(first->IndexPlane()[5], 36);
    EXPECT_EQ(first->GetPalette().Colors[0], Rainbow().Colors[0]);
    first.reset();
    EXPECT_EQ(copy.IndexPlane()[4], 29);
    EXPECT_EQ(assigned.IndexPlane()[5], 36);
    EXPECT_EQ(assigned.GetPalette().Colors[255], Rainbow().Colors[255]);
}

// The copy constructor starts fresh (flags plus Modified, ScaleDivisor 1,
// no tags or texture); assignment keeps the target's own flag bits 1-2,
// divisor and tags; a bitmap assigned to itself keeps its pixels.
TEST(Bitmap, CopyingCarriesPixelsButNotFlagsTagsOrTexture)
{
    bool deleted = false;
    MBitmap source = Pattern(3, 2);
    // Bit 0 is Modified, bit 1 NearestWhenEnlarged and bit 2 StandardSize. The source lacks
    // StandardSize and has bit 1, so the copy's 0b101 can only come from a fresh start and not
    // from the source.
    source.Flags = MSet<unsigned char>(0b011);
    source.ScaleDivisor = 2;
    // The last argument hands the tag to the bitmap, which deletes it when it is destroyed itself.
    // The flag is declared before the bitmap, so it still exists then.
    source.Tags.Attach(0x54414731, new Tagged(deleted), true);
    source.Texture = new MOpenGLTexture;

    MBitmap const copy(source);
    EXPECT_EQ(PixelsOf(copy), PixelsOf(source));
    EXPECT_EQ(copy.Flags.GetBits(), 0b101) << "StandardSize and Modified";
    EXPECT_EQ(copy.ScaleDivisor, 1);
    EXPECT_EQ(copy.Tags.Get(0x54414731), nullptr);
    EXPECT_EQ(copy.Texture, nullptr);

    MBitmap target(MVector2DT<int>(1, 1));
    // The target starts with bit 1 alone and the source has bits 0 and 1. The result 0b011 is the
    // target's own bit with Modified added.
    target.Flags = MSet<unsigned char>(0b010);
    target.ScaleDivisor = 3;
    target = source;
    EXPECT_EQ(PixelsOf(target), PixelsOf(source));
    EXPECT_EQ(target.Flags.GetBits(), 0b011) << "NearestWhenEnlarged kept, Modified set";
    EXPECT_EQ(target.ScaleDivisor, 3);
    EXPECT_EQ(target.ClipRect, MRectT<int>(0, 0, 2, 1));

    // The reference hides the self-assignment from compilers that warn about it. Freeing the old
    // store before copying would lose the pixels in this case.
    MBitmap& self = target;
    target = self;
    EXPECT_EQ(PixelsOf(target), PixelsOf(source));

    source.Clear();
    EXPECT_FALSE(deleted) << "Clear leaves the tags";
}

TEST(Bitmap, OwnedTagsAreDeletedWithTheBitmap)
{
    bool deleted = false;
    {
        // The inner scope destroys the bitmap while the flag can still be read.
        MBitmap bitmap(MVector2DT<int>(1, 1));
        bitmap.Tags.Attach(0x54414732, new Tagged(deleted), true);
    }
    EXPECT_TRUE(deleted);
}

// Replacing or freeing the store deletes the cached texture, whose GL name
// goes to the deletion queue; keeping the store keeps the texture.
TEST(Bitmap, ReplacingTheStoreQueuesTheTextureName)
{
    // One way of changing a bitmap, and whether it must delete the texture. Each change runs on a
    // fresh 4 x 3 image, so Create at (4, 3) is the same size and ChangeSize to (8, 6) is a real
    // change.
    struct Case
    {
        char const* name;
        std::function<void(MBitmap&)> change;
        bool deletes;
    };
    MBitmap const other = Pattern(2, 2);
    // The destruction case builds a new empty bitmap in the same place after calling the
    // destructor. Without it, the loop would destroy the object a second time at the end of the
    // round.
    Case const cases[] = {
        {"Clear", [](MBitmap& b) { b.Clear(); }, true},
        {"Create at a new size", [](MBitmap& b) { b.Create(MVector2DT<int>(5, 5)); }, true},
        {"Create at the same size", [](MBitmap& b) { b.Create(MVector2DT<int>(4, 3)); }, false},
        {"CreatePalletized", [](MBitmap& b) { b.CreatePalletized(MVector2DT<int>(4, 3)); }, true},
        {"RotateRight", [](MBitmap& b) { b.RotateRight(); }, true},
        {"ChangeSize", [](MBitmap& b) { b.ChangeSize(MVector2DT<int>(8, 6), 1); }, true},
        {"assignment", [&other](MBitmap& b) { b = other; }, true},
        {"Invert", [](MBitmap& b) { b.Invert(); }, false},
        {"destruction",
         [](MBitmap& b)
         {
             b.~MBitmap();
             new (&b) MBitmap();
         },
         true},
    };
    // Earlier tests may have left names in the queue, which would be counted with the first case.
    DeletedNames();
    unsigned int name = 100;
    for (Case const& c : cases)
    {
        MBitmap bitmap = Pattern(4, 3);
        bitmap.Texture = new MOpenGLTexture;
        // Each round uses the next number, from 101 on, so a name left over from another round
        // cannot pass for this one.
        bitmap.Texture->Name = ++name;
        c.change(bitmap);
        EXPECT_EQ(bitmap.Texture == nullptr, c.deletes) << c.name;
        EXPECT_EQ(DeletedNames(), c.deletes ? std::vector<unsigned int>{name} : std::vector<unsigned int>{}) << c.name;
        // A case that keeps its texture still has it here. Clearing the bitmap and taking the
        // queued name starts the next round with an empty queue.
        bitmap.Clear();
        DeletedNames();
    }
    MBitmap palettised = Palettised(2, 2);
    palettised.Texture = new MOpenGLTexture;
    palettised.Texture->Name = 7;
    palettised.MakeNonpalletized();
    EXPECT_EQ(DeletedNames(), std::vector<unsigned int>{7});
}

// Which operations set Modified: the whole-image ones; not the drawing
// families, FixZeroAlpha, Clear or operations that do nothing.
TEST(Bitmap, WholeImageOperationsSetModified)
{
    // An operation and whether it must leave Modified set. The flag tells that a whole-image
    // operation ran, not that bytes changed: contrast 1 with brightness 0 sets it, though the
    // worked case further down leaves its pixel as it was.
    struct Case
    {
        char const* name;
        std::function<void(MBitmap&)> operation;
        bool modifies;
    };
    MBitmap const source = Pattern(6, 4);
    MColorOp::CopyOp const copy{MColor(255, 255, 255, 255)};
    // The images are 4 x 3, which makes some of the calls do nothing: the block at (5, 5) lies
    // outside, the rectangle (2, 2)-(1, 1) is inverted and a change to (4, 3) asks for the present
    // size.
    Case const cases[] = {
        {"Create", [](MBitmap& b) { b.Create(MVector2DT<int>(2, 2)); }, true},
        {"Create empty", [](MBitmap& b) { b.Create(MVector2DT<int>(0, 2)); }, false},
        {"CreatePalletized", [](MBitmap& b) { b.CreatePalletized(MVector2DT<int>(2, 2)); }, true},
        {"Duplicate", [&source](MBitmap& b) { b.Duplicate(source); }, true},
        {"Fill", [](MBitmap& b) { b.Fill(MColor(1, 2, 3, 4)); }, true},
        {"Invert", [](MBitmap& b) { b.Invert(); }, true},
        {"SetAlpha", [](MBitmap& b) { b.SetAlpha(9); }, true},
        {"AdjustContrastBrightness", [](MBitmap& b) { b.AdjustContrastBrightness(1.0, 0.0); }, true},
        {"AdjustHSV", [](MBitmap& b) { b.AdjustHSV(0.0, 0.0, 0.0); }, true},
        {"ChangeSaturation", [](MBitmap& b) { b.ChangeSaturation(0, 1.0f); }, true},
        {"InvertBrightness", [](MBitmap& b) { b.InvertBrightness(); }, true},
        {"RotateRight", [](MBitmap& b) { b.RotateRight(); }, true},
        {"CreateHalfSized", [&source](MBitmap& b) { b.CreateHalfSized(source); }, true},
        {"CreateSized", [&source](MBitmap& b) { b.CreateSized(source, MVector2DT<int>(9, 9), 1); }, true},
        {"ChangeSize", [](MBitmap& b) { b.ChangeSize(MVector2DT<int>(3, 3), 0); }, true},
        {"ChangeSize to its size", [](MBitmap& b) { b.ChangeSize(MVector2DT<int>(4, 3), 0); }, false},
        {"BitBltFast",
         [&source](MBitmap& b) { b.BitBltFast(MRectT<int>(0, 0, 1, 1), const_cast<MBitmap&>(source), {}); }, true},
        {"BitBltFast of nothing",
         [&source](MBitmap& b) { b.BitBltFast(MRectT<int>(5, 5, 9, 9), const_cast<MBitmap&>(source), {}); }, false},
        {"FillRectangleFast", [](MBitmap& b) { b.FillRectangleFast(MRectT<int>(0, 0, 1, 1), MColor()); }, true},
        {"FillRectangleFast inverted", [](MBitmap& b) { b.FillRectangleFast(MRectT<int>(2, 2, 1, 1), MColor()); },
         false},
        {"FixZeroAlpha", [](MBitmap& b) { b.FixZeroAlpha(); }, false},
        {"Clear", [](MBitmap& b) { b.Clear(); }, false},
        {"StretchBlt", [&](MBitmap& b) { b.StretchBlt(MRectT<int>(0, 0, 3, 2), source, 0, 0, 5, 3, copy, 1); }, false},
        {"RotatedBlt",
         [&](MBitmap& b)
         { b.RotatedBlt(MRectT<int>(0, 0, 3, 2), const_cast<MBitmap&>(source), 0, 0, 5, 3, 0.5f, copy); },
         false},
    };
    for (Case const& c : cases)
    {
        MBitmap bitmap = Pattern(4, 3);
        // Creating the pattern sets the flag itself, so it has to be cleared before the operation
        // runs.
        bitmap.Flags.Exclude(MBaseBitmap::Modified);
        c.operation(bitmap);
        EXPECT_EQ(bitmap.IsModified(), c.modifies) << c.name;
    }
    // Tested apart from the table, whose images are 32-bit: on those the conversion has nothing to
    // do.
    MBitmap palettised = Palettised(2, 2);
    palettised.Flags.Exclude(MBaseBitmap::Modified);
    palettised.MakeNonpalletized();
    EXPECT_TRUE(palettised.IsModified()) << "MakeNonpalletized";
}

// ---------------------------------------------------------------------------
// Clipping.

TEST(Bitmap, SetClipRectKeepsTheClipInsideTheImage)
{
    // The top-left corner is raised to 0 and the bottom-right lowered to 9, each by itself. So
    // (20, 20)-(30, 30) becomes (20, 20)-(9, 9), an empty clip that is stored as it is and not
    // swapped round.
    struct Case
    {
        MRectT<int> rect, clip;
    } const cases[] = {
        {{-5, -5, 100, 100}, {0, 0, 9, 9}},
        {{5, 5, 2, 2}, {5, 5, 2, 2}},
        {{3, -1, 4, 12}, {3, 0, 4, 9}},
        {{20, 20, 30, 30}, {20, 20, 9, 9}},
    };
    for (Case const& c : cases)
    {
        MBitmap bitmap = Pattern(10, 10);
        bitmap.SetClipRect(c.rect);
        EXPECT_EQ(bitmap.ClipRect, c.clip);
        // Only the empty clips go on to the drawing calls, which must then leave every pixel
        // alone.
        if (!c.clip.IsEmpty())
            continue;
        // An empty clip draws nothing, whatever the operation.
        std::vector<MColor> const before = PixelsOf(bitmap);
        MBitmap const source = Pattern(6, 6);
        MColorOp::CopyOp const op{MColor(255, 255, 255, 255)};
        bitmap.FillRectangleFast(MRectT<int>(0, 0, 9, 9), MColor());
        bitmap.BitBltFast(MRectT<int>(0, 0, 9, 9), const_cast<MBitmap&>(source), {});
        bitmap.StretchBlt(MRectT<int>(0, 0, 9, 9), source, 0, 0, 9, 9, op, 0);
        bitmap.StretchBlt(MRectT<int>(0, 0, 9, 9), source, 0, 0, 5, 5, op, 1);
        bitmap.RotatedBlt(MRectT<int>(0, 0, 9, 9), const_cast<MBitmap&>(source), 0, 0, 5, 5, 0.1f, op);
        EXPECT_EQ(PixelsOf(bitmap), before);
    }
}

TEST(Bitmap, ClipRectangleCutsInPlaceAndReportsEmptiness)
{
    // The clip is (1, 1)-(8, 8). A rectangle starting at x = 9 keeps that start and has its right
    // edge cut to 8, so it is empty; the cut values are written back in that case too.
    struct Case
    {
        MRectT<int> rect, cut;
        bool empty;
    } const cases[] = {
        {{-3, 2, 20, 4}, {1, 2, 8, 4}, false},
        {{2, 2, 1, 5}, {2, 2, 1, 5}, true},
        {{9, 0, 12, 3}, {9, 1, 8, 3}, true},
    };
    MBitmap bitmap(MVector2DT<int>(10, 10));
    bitmap.SetClipRect(MRectT<int>(1, 1, 8, 8));
    for (Case const& c : cases)
    {
        MRectT<int> rect = c.rect;
        EXPECT_EQ(bitmap.ClipRectangle(rect), c.empty);
        EXPECT_EQ(rect, c.cut);
    }
}

// Cutting the destination on the left or top moves the source point by the same amount, so each
// remaining pixel keeps its partner. A destination starting at -3 is cut to 0 and the point goes
// from 0 to 3; a 4-wide source then has only column 3 left, which makes the block one pixel wide.
TEST(Bitmap, ClipBlockTransferFitsTheBlockToClipAndSource)
{
    struct Case
    {
        char const* name;
        MRectT<int> clip;
        int sourceWidth, sourceHeight;
        MRectT<int> dest;
        // The source pixel that belongs to the top-left corner of dest. A negative one moves the
        // destination instead: x = -2 with dest starting at 1 gives a start of 3 and a point of 0.
        MVector2DT<int> point;
        // Also limited by the source's size: from (1, 1) a 5 x 3 source has 4 columns and 2 rows
        // left, so a block at (2, 2) ends at (5, 3).
        MRectT<int> clippedDest;
        MVector2DT<int> clippedPoint;
        // The expected return value, true when nothing is left to copy. The last case stores its
        // edge as -2147483647 - 1, since 2147483648 does not fit an int and cannot be negated as
        // one.
        bool empty;
    } const cases[] = {
        {"left cut", {0, 0, 9, 9}, 20, 20, {-3, 0, 5, 0}, {0, 0}, {0, 0, 5, 0}, {3, 0}, false},
        {"left cut, 4-wide source", {0, 0, 9, 9}, 4, 20, {-3, 0, 5, 0}, {0, 0}, {0, 0, 0, 0}, {3, 0}, false},
        {"negative point", {0, 0, 9, 9}, 20, 20, {1, 1, 6, 6}, {-2, 0}, {3, 1, 6, 6}, {0, 0}, false},
        {"clip on all sides", {2, 3, 7, 6}, 20, 20, {0, 0, 9, 9}, {1, 1}, {2, 3, 7, 6}, {3, 4}, false},
        {"source ends first", {0, 0, 9, 9}, 5, 3, {2, 2, 9, 9}, {1, 1}, {2, 2, 5, 3}, {1, 1}, false},
        {"point past the source", {0, 0, 9, 9}, 5, 5, {0, 0, 9, 9}, {5, 0}, {0, 0, -1, 4}, {5, 0}, true},
        {"inverted dest", {0, 0, 9, 9}, 5, 5, {4, 0, 3, 9}, {0, 0}, {4, 0, 3, 9}, {0, 0}, true},
        // The cut moves the point beyond int without overflowing; what is
        // stored of the empty remainder is limited to int.
        {"far outside on the left",
         {0, 0, 9, 9},
         20,
         20,
         {-2147483647, 0, 5, 0},
         {100, 0},
         {0, 0, -2147483647 - 1, 0},
         {2147483647, 0},
         true},
    };
    for (Case const& c : cases)
    {
        MBitmap target(MVector2DT<int>(10, 10));
        target.SetClipRect(c.clip);
        MBitmap source(MVector2DT<int>(c.sourceWidth, c.sourceHeight));
        source.SetClipRect(MRectT<int>(1, 1, 1, 1)); // plays no part
        // The call changes both arguments in place, so it is given copies of the case's values.
        MRectT<int> dest = c.dest;
        MVector2DT<int> point = c.point;
        EXPECT_EQ(target.ClipBlockTransfer(dest, source, point), c.empty) << c.name;
        EXPECT_EQ(dest, c.clippedDest) << c.name;
        EXPECT_EQ(point, c.clippedPoint) << c.name;
    }
}

// ---------------------------------------------------------------------------
// The fast operations.

TEST(Bitmap, BitBltFastCopiesTheClippedBlockWithAllFourBytes)
{
    MBitmap target(MVector2DT<int>(5, 4));
    MBitmap source = Pattern(3, 3);
    target.SetClipRect(MRectT<int>(0, 1, 4, 3));
    // The clip cuts the block to (0, 1)-(4, 3) and moves the source point to (1, 1). Of the 3 x 3
    // source two columns and two rows remain from there.
    target.BitBltFast(MRectT<int>(-1, 0, 4, 3), source, MVector2DT<int>(0, 0));
    // dest (0, 1)-(1, 2) from source (1, 1)-(2, 2).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
        {
            bool const copied = x <= 1 && y >= 1 && y <= 2;
            EXPECT_EQ(target.PixelAt(x, y), copied ? source.PixelAt(x + 1, y) : MColor(255, 255, 255, 255))
                << x << ", " << y;
        }
}

// Within one bitmap, overlapping blocks in every direction give what a
// copy from a snapshot gives.
TEST(Bitmap, SelfOverlappingBitBltFastEqualsACopyFromASnapshot)
{
    // Each offset is the way from the source block to the destination. With (1, 0), columns 2 to 5
    // go to 3 to 6: copying from left to right would overwrite column 3 before it has been read.
    // The other directions need other orders.
    MVector2DT<int> const offsets[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {2, 3}, {-3, -2}, {1, -1}, {-2, 1}};
    for (MVector2DT<int> const offset : offsets)
    {
        MBitmap bitmap = Pattern(9, 8);
        MBitmap snapshot(bitmap);
        MRectT<int> const dest(3, 3, 6, 5);
        MVector2DT<int> const point(3 - offset.x, 3 - offset.y);
        // The expected image gets the same block from a separate bitmap, where the order of
        // copying cannot matter.
        MBitmap expected(bitmap);
        expected.BitBltFast(dest, snapshot, point);
        bitmap.BitBltFast(dest, bitmap, point);
        EXPECT_EQ(PixelsOf(bitmap), PixelsOf(expected)) << offset.x << ", " << offset.y;
    }
}

TEST(Bitmap, FillsSetAllFourBytesAndFillOfAPaletteKeepsTheIndices)
{
    MBitmap bitmap = Pattern(4, 4);
    bitmap.FillRectangleFast(MRectT<int>(3, 1, 1, 2), MColor(9, 9, 9, 9));
    EXPECT_EQ(PixelsOf(bitmap), PixelsOf(Pattern(4, 4))) << "an inverted rectangle fills nothing";
    bitmap.SetClipRect(MRectT<int>(1, 0, 3, 1));
    // The clip leaves row 1, columns 1 to 3. The colour has alpha 0 and must still be stored as
    // given, since this fill replaces pixels and does not blend.
    bitmap.FillRectangleFast(MRectT<int>(0, 1, 9, 9), MColor(1, 2, 3, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bitmap.PixelAt(x, y), x >= 1 && y == 1 ? MColor(1, 2, 3, 0) : Pattern(4, 4).PixelAt(x, y));

    bitmap.Fill(MColor(5, 6, 7, 8));
    EXPECT_EQ(PixelsOf(bitmap), std::vector<MColor>(16, MColor(5, 6, 7, 8)));

    MBitmap palettised = Palettised(3, 2);
    // Filling a palettised bitmap sets all 256 palette colours, which changes how each pixel looks
    // while index 5 stays 36.
    palettised.Fill(MColor(5, 6, 7, 8));
    for (MColor const c : palettised.GetPalette().Colors)
        EXPECT_EQ(c, MColor(5, 6, 7, 8));
    EXPECT_EQ(palettised.IndexPlane()[5], 36);
}

// ---------------------------------------------------------------------------
// Sampling and the blits.

TEST(Bitmap, BilinearSampleWorkedCases)
{
    // Halfway between black and white, both with alpha 255. The integer weights make the results
    // 127 and 254, one below the rounded 128 and the full 255, and the test fixes exactly these
    // values.
    MBitmap const pair = Row({MColor(0, 0, 0, 255), MColor(255, 255, 255, 255)});
    // 127.5 rounds to the even 128; 255 with 255 at w = 128 mixes to 254.
    EXPECT_EQ(pair.GetItemf(0.5f, 0.0f), MColor(127, 127, 127, 254));
    // The last column read exactly: there is no column to its right, and none may be touched.
    EXPECT_EQ(pair.GetItemf(1.0f, 0.0f), MColor(255, 255, 255, 255));

    MBitmap const one = Row({MColor(10, 20, 30, 40)});
    EXPECT_EQ(one.GetItemf(0.0f, 0.0f), MColor(10, 20, 30, 40));
    // A 1-pixel-wide image is read only in its own column, however far
    // right the position lies.
    MBitmap column(MVector2DT<int>(1, 2));
    column.PixelAt(0, 0) = MColor(0, 0, 0, 0);
    column.PixelAt(0, 1) = MColor(200, 100, 50, 250);
    EXPECT_EQ(column.GetItemf(7.0f, 1.0f), MColor(200, 100, 50, 250));
    // An image without 32-bit pixels answers with the default colour.
    EXPECT_EQ(MBitmap().GetItemf(0.0f, 0.0f), MColor());
    EXPECT_EQ(Palettised(2, 2).GetItemf(0.0f, 0.0f), MColor());
}

TEST(Bitmap, BicubicSampleAtWholePositionsIsThePixel)
{
    // At a whole position the neighbours must have no weight at all, so the pixel comes back
    // exactly, on the borders as well as inside.
    MBitmap const bitmap = Pattern(6, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(bitmap.GetItemfCubic(float(x), float(y)), bitmap.PixelAt(x, y));
    EXPECT_EQ(bitmap.GetItemfCubic(-5.0f, 2.0f), bitmap.PixelAt(0, 2)) << "far left reads the left column";
    // NaN compares false with any limit, so clamping alone might let it through to the column
    // number; it has to give the default colour.
    EXPECT_EQ(bitmap.GetItemfCubic(std::nanf(""), 2.0f), MColor());
}

TEST(Bitmap, StretchDrawsNothingForDegenerateArguments)
{
    // Arguments for which the blit must return without drawing. The accepted qualities are 0 to 2,
    // so 3 and -1 stand just outside; the source is 4 wide, so a start at x = 6 lies beyond it.
    struct Case
    {
        char const* name;
        MRectT<int> dest;
        float sx1, sy1, sx2, sy2;
        int quality;
    } const cases[] = {
        {"inverted destination", {5, 0, 4, 9}, 0, 0, 3, 3, 1},
        {"inverted source", {0, 0, 9, 9}, 3, 0, 2, 3, 1},
        {"quality 3", {0, 0, 9, 9}, 0, 0, 3, 3, 3},
        {"quality -1", {0, 0, 9, 9}, 0, 0, 3, 3, -1},
        {"source start past the source", {0, 0, 9, 9}, 6, 0, 9, 3, 1},
    };
    MBitmap const source = Pattern(4, 4);
    MColorOp::CopyOp const op{MColor(255, 255, 255, 255)};
    for (Case const& c : cases)
    {
        MBitmap target = Pattern(10, 10);
        target.StretchBlt(c.dest, source, c.sx1, c.sy1, c.sx2, c.sy2, op, c.quality);
        EXPECT_EQ(PixelsOf(target), PixelsOf(Pattern(10, 10))) << c.name;
    }
    // Nothing to read or write: an empty or palettised source or target.
    MBitmap target = Pattern(10, 10);
    target.StretchBlt(MRectT<int>(0, 0, 9, 9), MBitmap(), 0, 0, 0, 0, op, 0);
    target.StretchBlt(MRectT<int>(0, 0, 9, 9), Palettised(4, 4), 0, 0, 3, 3, op, 0);
    MBitmap empty;
    target.RotatedBlt(MRectT<int>(0, 0, 9, 9), empty, 0, 0, 0, 0, 0.5f, op);
    EXPECT_EQ(PixelsOf(target), PixelsOf(Pattern(10, 10)));
    MBitmap palettised = Palettised(4, 4);
    // A palettised target has one byte per pixel. Four-byte writes for 4 x 4 pixels would need 64
    // bytes where there are 16 indices, so these calls must leave it alone.
    palettised.StretchBlt(MRectT<int>(0, 0, 3, 3), source, 0, 0, 3, 3, op, 0);
    palettised.BitBltFast(MRectT<int>(0, 0, 3, 3), const_cast<MBitmap&>(source), {});
    palettised.FillRectangleFast(MRectT<int>(0, 0, 3, 3), MColor());
    // The last index keeps its starting value, 15 * 7 + 1 = 106.
    EXPECT_EQ(palettised.IndexPlane()[15], std::uint8_t(15 * 7 + 1));
}

// ---------------------------------------------------------------------------
// Sizes.

TEST(Bitmap, HalfSizeWorkedCases)
{
    MBitmap quad(MVector2DT<int>(2, 2));
    // One opaque red pixel and three fully transparent blue ones. Alpha is the plain mean, 255 / 4
    // = 63, while colours are weighted by alpha, so the blue counts for nothing and the red stays
    // 255.
    quad.PixelAt(0, 0) = MColor(255, 0, 0, 255);
    quad.PixelAt(1, 0) = quad.PixelAt(0, 1) = quad.PixelAt(1, 1) = MColor(0, 0, 255, 0);
    MBitmap half;
    half.CreateHalfSized(quad);
    EXPECT_EQ(PixelsOf(half), std::vector<MColor>{MColor(255, 0, 0, 63)});

    MBitmap const three = Pattern(3, 3);
    // The odd last row and column are dropped, so 3 x 3 becomes 1 x 1.
    half.CreateHalfSized(three);
    ASSERT_EQ(half.Width, 1);
    MColor const p[4] = {three.PixelAt(0, 0), three.PixelAt(1, 0), three.PixelAt(0, 1), three.PixelAt(1, 1)};
    int const a = p[0].A + p[1].A + p[2].A + p[3].A;
    // Green holds the row and the alphas are 200, 201, 200, 201: the weighted sum is 401, and 401
    // / 802 is cut to 0.
    EXPECT_EQ(half.PixelAt(0, 0).G, (p[0].A * p[0].G + p[1].A * p[1].G + p[2].A * p[2].G + p[3].A * p[3].G) / a)
        << "the top-left block, weighted by alpha";

    // Half of a width of 1 is 0, which leaves the result empty, although the bitmap held an image
    // before.
    half.CreateHalfSized(MBitmap(MVector2DT<int>(1, 5)));
    EXPECT_EQ(half.Pixels, nullptr);

    // Palettised: the palette and each block's top-left index.
    MBitmap const palettised = Palettised(5, 4);
    half.CreateHalfSized(palettised);
    ASSERT_EQ(half.Palletized, 1);
    ASSERT_EQ(half.Width, 2);
    ASSERT_EQ(half.Height, 2);
    EXPECT_EQ(std::memcmp(half.GetPalette().Colors, Rainbow().Colors, 1024), 0);
    // Blocks start at every second column and row. With rows 5 wide these are positions 0 and 2,
    // then 10 and 12; indices cannot be averaged, so one of each block is taken.
    unsigned char const expected[4] = {palettised.IndexPlane()[0], palettised.IndexPlane()[2],
                                       palettised.IndexPlane()[10], palettised.IndexPlane()[12]};
    EXPECT_EQ(std::memcmp(half.IndexPlane(), expected, 4), 0);

    // The source may be the bitmap itself.
    MBitmap self = Pattern(4, 4);
    MBitmap expectedHalf;
    // Worked out first, because the next call replaces the pixels of its own source.
    expectedHalf.CreateHalfSized(self);
    self.CreateHalfSized(self);
    EXPECT_EQ(PixelsOf(self), PixelsOf(expectedHalf));
}

TEST(Bitmap, CreateSizedPicksCopyHalfOrStretch)
{
    // At 8 x 6, the size (4, 3) is exactly half on both sides and (13, 6) is wider at the same
    // height, so each request below takes a different route.
    MBitmap const source = Pattern(8, 6);
    MBitmap sized;
    sized.CreateSized(source, MVector2DT<int>(8, 6), 2);
    EXPECT_EQ(PixelsOf(sized), PixelsOf(source)) << "its own size: an exact copy";

    MBitmap half;
    half.CreateHalfSized(source);
    sized.CreateSized(source, MVector2DT<int>(4, 3), 2);
    EXPECT_EQ(PixelsOf(sized), PixelsOf(half)) << "the integer halves: the 2 x 2 reduction, even at quality 2";

    MBitmap bilinear;
    // Made at quality 1 to stand as the answer for quality 0 at the same size, which must give the
    // same pixels.
    bilinear.CreateSized(source, MVector2DT<int>(13, 6), 1);
    sized.CreateSized(source, MVector2DT<int>(13, 6), 0);
    EXPECT_EQ(PixelsOf(sized), PixelsOf(bilinear)) << "a wider image is never sampled nearest";

    // A palettised source at another size is resampled from its colours.
    MBitmap palettised = Palettised(4, 4);
    // The copy is converted to 32 bits before it is resized; resizing the palettised original
    // directly must give the same colours, in the 32-bit form.
    MBitmap colours(palettised);
    colours.MakeNonpalletized();
    MBitmap expected;
    expected.CreateSized(colours, MVector2DT<int>(7, 5), 1);
    sized.CreateSized(palettised, MVector2DT<int>(7, 5), 1);
    EXPECT_EQ(sized.Palletized, 0);
    EXPECT_EQ(PixelsOf(sized), PixelsOf(expected));
}

// ChangeSize builds beside the old store: when the new size is refused,
// the bitmap is as it was.
TEST(Bitmap, ChangeSizeResamplesInPlaceOrLeavesTheBitmapOnFailure)
{
    MBitmap bitmap = Pattern(8, 6);
    MBitmap expected;
    // Made before ChangeSize, which replaces the image this one is computed from.
    expected.CreateSized(bitmap, MVector2DT<int>(5, 9), 2);
    bitmap.ChangeSize(MVector2DT<int>(5, 9), 2);
    EXPECT_EQ(PixelsOf(bitmap), PixelsOf(expected));
    EXPECT_EQ(bitmap.ClipRect, MRectT<int>(0, 0, 4, 8));

    MBitmap kept = Pattern(8, 6);
    // 2^14 x 2^13 is 2^27 pixels, twice the limit. The exception must come before the old store is
    // given up.
    EXPECT_THROW(kept.ChangeSize(MVector2DT<int>(1 << 14, 1 << 13), 1), MException);
    EXPECT_EQ(PixelsOf(kept), PixelsOf(Pattern(8, 6)));
}

TEST(Bitmap, RotateRightTurnsClockwiseInBothForms)
{
    MColor const a(1, 0, 0, 255), b(2, 0, 0, 255), c(3, 0, 0, 255);
    MBitmap row = Row({a, b, c});
    // The row a, b, c becomes a column with a at the top. Turned again, the bottom of the column
    // comes to the left, which gives c, b, a; turning the other way would give other orders.
    row.RotateRight();
    ASSERT_EQ(row.Width, 1);
    ASSERT_EQ(row.Height, 3);
    EXPECT_EQ(PixelsOf(row), (std::vector<MColor>{a, b, c})) << "a at the top";
    row.RotateRight();
    EXPECT_EQ(PixelsOf(row), (std::vector<MColor>{c, b, a}));
    EXPECT_EQ(row.ClipRect, MRectT<int>(0, 0, 2, 0));

    MBitmap const pattern = Pattern(4, 3);
    MBitmap turned(pattern);
    turned.RotateRight();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(turned.PixelAt(x, y), pattern.PixelAt(y, 2 - x));

    // Palettised: the indices turn, the palette stays.
    MBitmap palettised = Palettised(4, 3);
    // One bitmap is converted and then turned, the other turned and then converted. The order must
    // make no difference to the colours.
    MBitmap colours(palettised);
    colours.MakeNonpalletized();
    colours.RotateRight();
    palettised.RotateRight();
    ASSERT_EQ(palettised.Palletized, 1);
    EXPECT_EQ(std::memcmp(palettised.GetPalette().Colors, Rainbow().Colors, 1024), 0);
    palettised.MakeNonpalletized();
    EXPECT_EQ(PixelsOf(palettised), PixelsOf(colours));
}

// ---------------------------------------------------------------------------
// Adjustments.

TEST(Bitmap, FixZeroAlphaWorkedCases)
{
    MColor const green(0, 255, 0, 255), clear(9, 9, 9, 0), marker(255, 0, 0, 0);
    // The pixel beside the green one takes its colour and keeps alpha 0. The pixel two steps away
    // has no coloured neighbour and becomes the marker, pure red with alpha 0.
    MBitmap row = Row({green, clear, clear});
    row.FixZeroAlpha();
    EXPECT_EQ(PixelsOf(row), (std::vector<MColor>{green, MColor(0, 255, 0, 0), marker}))
        << "the spread is diagonal only";

    // An opaque enough pure red would spread the marker's own colour, so the value passed on is
    // 254 in place of 255.
    MBitmap red = Row({MColor(255, 0, 0, 10), clear});
    red.FixZeroAlpha();
    EXPECT_EQ(red.PixelAt(1, 0), MColor(254, 0, 0, 0)) << "the marker is never a real colour";

    MBitmap palettised = Palettised(2, 2);
    // The entry is given alpha 0 to invite a change, but a palettised bitmap is left as it is: the
    // colour stays (1, 254, 3).
    palettised.GetPalette().Colors[1].A = 0;
    palettised.FixZeroAlpha();
    EXPECT_EQ(palettised.GetPalette().Colors[1], MColor(1, 254, 3, 0));
}

TEST(Bitmap, AdjustmentWorkedCases)
{
    // One pixel before and after an adjustment. Alpha keeps its value in each row but the one that
    // sets it, and results beyond a byte are held at 0 or 255, even for a contrast of 1e300.
    struct Case
    {
        char const* name;
        std::function<void(MBitmap&)> adjust;
        // Saturation 0 raises the lower channels to the highest, so (200, 100, 50) turns to 200
        // throughout, and a NaN factor acts as 0. Inverting brightness turns orange, with value
        // 255, to black, while black has no saturation and turns to white. Invert takes each
        // colour from 255: 100 gives 155.
        MColor before, after;
    } const cases[] = {
        {"contrast 1, brightness 0",
         [](MBitmap& b) { b.AdjustContrastBrightness(1.0, 0.0); },
         {10, 128, 250, 7},
         {10, 128, 250, 7}},
        {"contrast 0, brightness 0",
         [](MBitmap& b) { b.AdjustContrastBrightness(0.0, 0.0); },
         {10, 128, 250, 7},
         {127, 127, 127, 7}},
        {"contrast 1, brightness 1",
         [](MBitmap& b) { b.AdjustContrastBrightness(1.0, 1.0); },
         {10, 128, 250, 7},
         {255, 255, 255, 7}},
        {"contrast beyond any byte",
         [](MBitmap& b) { b.AdjustContrastBrightness(1e300, -1e300); },
         {10, 127, 250, 7},
         {0, 0, 0, 7}},
        // Hue 1.0 is 255 steps: one step back, not a full turn.
        {"hue 1", [](MBitmap& b) { b.AdjustHSV(1.0, 0.0, 0.0); }, {255, 0, 0, 9}, {255, 0, 5, 9}},
        {"HSV 0, 0, 0", [](MBitmap& b) { b.AdjustHSV(0.0, 0.0, 0.0); }, {85, 255, 255, 9}, {85, 255, 255, 9}},
        {"saturation to 0", [](MBitmap& b) { b.ChangeSaturation(0, 0.0f); }, {200, 100, 50, 3}, {200, 200, 200, 3}},
        {"saturation factor NaN",
         [](MBitmap& b) { b.ChangeSaturation(0, std::nanf("")); },
         {200, 100, 50, 3},
         {200, 200, 200, 3}},
        {"invert brightness of black", [](MBitmap& b) { b.InvertBrightness(); }, {0, 0, 0, 5}, {255, 255, 255, 5}},
        {"invert brightness of orange", [](MBitmap& b) { b.InvertBrightness(); }, {255, 128, 0, 5}, {0, 0, 0, 5}},
        {"invert", [](MBitmap& b) { b.Invert(); }, {0, 100, 255, 5}, {255, 155, 0, 5}},
        {"alpha", [](MBitmap& b) { b.SetAlpha(77); }, {0, 100, 255, 5}, {0, 100, 255, 77}},
    };
    for (Case const& c : cases)
    {
        // A fresh one-pixel image per case, so no adjustment works on the result of another.
        MBitmap bitmap = Row({c.before});
        c.adjust(bitmap);
        EXPECT_EQ(bitmap.PixelAt(0, 0), c.after) << c.name;
    }
}
