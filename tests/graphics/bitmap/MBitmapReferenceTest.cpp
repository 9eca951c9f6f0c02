// The samplers, the Copy stretch and rotation, the sizes, FixZeroAlpha and
// the colour adjustments against the bytes that reference/bitmap_ref.py
// computes from the operations' steps on seeded images.
#include "bitmap/MBitmap.h"
#include "raster/MColorOpRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "reference/GraphicsReference.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MBitmapReferenceTestFile
{

namespace
{
using GraphicsReference::Difference;
using GraphicsReference::FromBitmap;
using GraphicsReference::Image;
using GraphicsReference::ToBitmap;

// One reference case: the inputs of a single operation and the image it must give. The kind
// decides which fields count: the samplers read floats as x, y pairs, while the operations that
// need numbers take them from params.
struct Record
{
    std::uint32_t kind = 0;
    // For a stretch or a rotation, slots 0 to 3 hold the destination, 4 to 7 the source rectangle,
    // 8 the quality or the angle, 9 the alpha of the copy colour and 10 to 13 the clip; a rotation
    // adds its sine and cosine in 14 and 15.
    double params[16] = {};
    std::vector<Image> images;
    std::vector<float> floats;
    Image expected;
};

// These numbers stand in the reference file, running on from 1 to 11. An enumerator put in the
// middle would shift the later ones and make their tests pick up records of another kind.
enum Kind : std::uint32_t
{
    GetItemf = 1,
    GetItemfCubic,
    Stretch,
    Rotated,
    HalfSized,
    Sized,
    FixZeroAlpha,
    ContrastBrightness,
    HSV,
    ChangeSaturation,
    InvertBrightness
};

// One record as bitmap_ref.py writes it.
Record TakeRecord(GraphicsReference::Reader& reader)
{
    // Each read moves the reader on, so the calls must keep the order of the file: kind, params,
    // image count, images, floats, expected image.
    Record r;
    r.kind = reader.Word();
    reader.Take(r.params, sizeof r.params);
    std::uint32_t const images = reader.Word();
    // A failed read ends the loop, and at most eight images are taken, so a damaged count cannot
    // keep it running for billions of rounds.
    for (std::uint32_t k = 0; k < images && reader.good && k < 8; ++k)
        r.images.push_back(reader.TakeImage(4));
    r.floats = reader.TakeArray<float>();
    r.expected = reader.TakeImage(4);
    return r;
}

std::vector<Record> const& Records()
{
    // Read once, on the first call, and unchanged until the program ends. RecordsOf relies on
    // that, since it gives out pointers into this vector.
    static std::vector<Record> const records =
        GraphicsReference::ReadRecords(DRIFT_BITMAP_REFERENCE, "DCBITMP1", TakeRecord);
    return records;
}

// The records of one kind; the test fails when the file holds none.
std::vector<Record const*> RecordsOf(std::initializer_list<std::uint32_t> kinds)
{
    // An empty result raises nothing here. The callers assert on it, because a loop over no
    // records would let a test pass without checking anything.
    std::vector<Record const*> found;
    for (Record const& r : Records())
        for (std::uint32_t kind : kinds)
            if (r.kind == kind)
                found.push_back(&r);
    return found;
}

std::string Pixel(unsigned char const* p)
{
    std::ostringstream text;
    text << "(" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]) << ", " << int(p[3]) << ")";
    return text.str();
}

MRectT<int> RectAt(Record const& r, int at)
{
    return MRectT<int>(int(r.params[at]), int(r.params[at + 1]), int(r.params[at + 2]), int(r.params[at + 3]));
}

float F(Record const& r, int at)
{
    return float(r.params[at]);
}

// Runs one sampler, given as a member pointer, over the records of its kind. Position i is the
// pair floats[2i], floats[2i + 1] and its answer the pixel at byte 4i: position 3 takes floats 6
// and 7 and bytes 12 to 15.
void CheckSamples(Kind kind, MColor (MBitmap::*sample)(float, float) const)
{
    auto const records = RecordsOf({kind});
    ASSERT_FALSE(records.empty()) << "no reference records at " << DRIFT_BITMAP_REFERENCE;
    for (Record const* r : records)
    {
        MBitmap const source = ToBitmap(r->images[0]);
        ASSERT_EQ(r->floats.size() / 2, std::size_t(r->expected.w));
        int differing = 0;
        for (std::size_t i = 0; i < r->floats.size() / 2; ++i)
        {
            float const x = r->floats[2 * i], y = r->floats[2 * i + 1];
            MColor const got = (source.*sample)(x, y);
            unsigned char const* const want = &r->expected.bytes[4 * i];
            // The counter rises only on a mismatch, and just the first three of a record are
            // printed; the others show in the count checked after the loop.
            if (std::memcmp(&got, want, 4) != 0 && ++differing <= 3)
                ADD_FAILURE() << source.Width << " x " << source.Height << " at (" << x << ", " << y << "): got "
                              << Pixel(&got.R) << ", expected " << Pixel(want);
        }
        EXPECT_EQ(differing, 0);
    }
}
} // namespace

TEST(BitmapReference, BilinearSamplesMatchTheReference)
{
    CheckSamples(GetItemf, &MBitmap::GetItemf);
}

TEST(BitmapReference, BicubicSamplesMatchTheReference)
{
    CheckSamples(GetItemfCubic, &MBitmap::GetItemfCubic);
}

TEST(BitmapReference, CopyStretchMatchesTheReferenceAtEveryQuality)
{
    auto const records = RecordsOf({Stretch});
    ASSERT_FALSE(records.empty()) << "no reference records at " << DRIFT_BITMAP_REFERENCE;
    for (Record const* r : records)
    {
        // The first image is the target before the blit, so the comparison also covers the pixels
        // that the clip or the destination leaves out.
        MBitmap target = ToBitmap(r->images[0]);
        MBitmap const source = ToBitmap(r->images[1]);
        target.SetClipRect(RectAt(*r, 10));
        MColorOp::CopyOp const op{MColor(255, 255, 255, std::uint8_t(r->params[9]))};
        target.StretchBlt(RectAt(*r, 0), source, F(*r, 4), F(*r, 5), F(*r, 6), F(*r, 7), op, int(r->params[8]));
        EXPECT_EQ(Difference(FromBitmap(target), r->expected), "")
            << "quality " << r->params[8] << ", source " << source.Width << " x " << source.Height << " rectangle ("
            << F(*r, 4) << ", " << F(*r, 5) << ")-(" << F(*r, 6) << ", " << F(*r, 7) << ") onto (" << r->params[0]
            << ", " << r->params[1] << ")-(" << r->params[2] << ", " << r->params[3] << ")";
    }
}

TEST(BitmapReference, CopyRotationMatchesTheReference)
{
    auto const records = RecordsOf({Rotated});
    ASSERT_FALSE(records.empty()) << "no reference records at " << DRIFT_BITMAP_REFERENCE;
    for (Record const* r : records)
    {
        // Slot 8, the quality in a stretch record, is the angle here. Sine and cosine are compared
        // exactly before the blit, so that a difference in the maths library shows as such and not
        // as wrong pixels.
        float const angle = F(*r, 8);
        // The reference rounds the double sine and cosine to single
        // precision; the blit takes the single-precision functions.
        ASSERT_EQ(std::sin(angle), F(*r, 14)) << "angle " << angle;
        ASSERT_EQ(std::cos(angle), F(*r, 15)) << "angle " << angle;
        MBitmap target = ToBitmap(r->images[0]);
        MBitmap source = ToBitmap(r->images[1]);
        target.SetClipRect(RectAt(*r, 10));
        MColorOp::CopyOp const op{MColor(255, 255, 255, std::uint8_t(r->params[9]))};
        target.RotatedBlt(RectAt(*r, 0), source, F(*r, 4), F(*r, 5), F(*r, 6), F(*r, 7), angle, op);
        EXPECT_EQ(Difference(FromBitmap(target), r->expected), "") << "angle " << angle;
    }
}

TEST(BitmapReference, HalfSizeAndResizeMatchTheReference)
{
    auto const records = RecordsOf({HalfSized, Sized});
    ASSERT_FALSE(records.empty()) << "no reference records at " << DRIFT_BITMAP_REFERENCE;
    for (Record const* r : records)
    {
        MBitmap const source = ToBitmap(r->images[0]);
        MBitmap result;
        // A resize takes its new size from slots 0 and 1 and its quality from slot 2; halving
        // needs no numbers.
        if (r->kind == HalfSized)
            result.CreateHalfSized(source);
        else
            result.CreateSized(source, MVector2DT<int>(int(r->params[0]), int(r->params[1])), int(r->params[2]));
        EXPECT_EQ(Difference(FromBitmap(result), r->expected), "")
            << (r->kind == HalfSized ? "half of " : "resize of ") << source.Width << " x " << source.Height;
        EXPECT_EQ(result.ClipRect, MRectT<int>(0, 0, result.Width - 1, result.Height - 1));
    }
}

TEST(BitmapReference, FixZeroAlphaMatchesTheReference)
{
    auto const records = RecordsOf({FixZeroAlpha});
    ASSERT_FALSE(records.empty()) << "no reference records at " << DRIFT_BITMAP_REFERENCE;
    for (Record const* r : records)
    {
        MBitmap bitmap = ToBitmap(r->images[0]);
        bitmap.FixZeroAlpha();
        EXPECT_EQ(Difference(FromBitmap(bitmap), r->expected), "") << bitmap.Width << " x " << bitmap.Height;
    }
}

// Each adjustment on the 32-bit form, and on the palettised form whose
// palette holds the image's first 256 pixels: the palette changes as those
// pixels do, the indices not at all.
TEST(BitmapReference, ColourAdjustmentsMatchTheReferenceInBothForms)
{
    auto const records = RecordsOf({ContrastBrightness, HSV, ChangeSaturation, InvertBrightness});
    ASSERT_FALSE(records.empty()) << "no reference records at " << DRIFT_BITMAP_REFERENCE;
    // Shared by both forms, so that image and palette get the same call with the same numbers. The
    // default branch stands for InvertBrightness, the one kind left of the four that RecordsOf
    // lets through.
    auto const adjust = [](MBitmap& bitmap, Record const& r)
    {
        switch (r.kind)
        {
        case ContrastBrightness:
            bitmap.AdjustContrastBrightness(r.params[0], r.params[1]);
            break;
        case HSV:
            bitmap.AdjustHSV(r.params[0], r.params[1], r.params[2]);
            break;
        case ChangeSaturation:
            bitmap.ChangeSaturation(int(r.params[0]), F(r, 1));
            break;
        default:
            bitmap.InvertBrightness();
        }
    };
    for (Record const* r : records)
    {
        Image const& image = r->images[0];
        MBitmap bitmap = ToBitmap(image);
        adjust(bitmap, *r);
        EXPECT_EQ(Difference(FromBitmap(bitmap), r->expected), "")
            << "adjustment " << r->kind << " (" << r->params[0] << ", " << r->params[1] << ", " << r->params[2] << ")";

        // A palette has 256 entries, so a smaller image fills only part of it: 10 x 10 pixels give
        // 100 entries, and only those 100 are compared afterwards.
        int const entries = std::min(256, image.w * image.h);
        MPalette palette{};
        std::memcpy(palette.Colors, image.bytes.data(), std::size_t(entries) * 4);
        MBitmap palettised;
        palettised.CreatePalletized(MVector2DT<int>(5, 3), palette);
        for (int i = 0; i < 15; ++i)
            palettised.IndexPlane()[i] = std::uint8_t(i * 17);
        adjust(palettised, *r);
        EXPECT_EQ(std::memcmp(palettised.GetPalette().Colors, r->expected.bytes.data(), std::size_t(entries) * 4), 0)
            << "palettised adjustment " << r->kind;
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(palettised.IndexPlane()[i], std::uint8_t(i * 17));
    }
}

} // namespace MBitmapReferenceTestFile
