/*
 * Builds small masks from rows of numbers, runs an operation and compares the content, so that
 * both the changed and the untouched bytes are visible. Make and Rows convert between nested lists
 * and masks, and the load tests feed hand-made byte lists and compare the message that comes back.
 * Beside the coverage, the tests follow the clip rectangle, the cached bitmap, the texture and the
 * Modified flag, because operations differ in what they drop: Clear releases bitmap and texture,
 * Fill the bitmap, and drawing a circle neither. For extreme coordinates the check is mainly that
 * nothing outside the clip changes.
 */
#include "mask/MAlphaMask.h"

#include "kernel/text/MStringTestSupport.h"
#include "opengl/MOpenGLTexture.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace MAlphaMaskTest
{
// A mask of the given rows, each row one list of bytes.
void Make(MAlphaMask& mask, std::vector<std::vector<int>> const& rows)
{
    // The width comes from the first row, so all rows need that length; a shorter one would be
    // read past its end. No rows at all give a mask of 0 x 0.
    int const h = int(rows.size()), w = h == 0 ? 0 : int(rows[0].size());
    mask.Create(MVector2DT<int>(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask.At(x, y) = static_cast<unsigned char>(rows[std::size_t(y)][std::size_t(x)]);
}

// Converts to int so that a failed comparison prints numbers and the expectations can be written
// as plain lists.
std::vector<std::vector<int>> Rows(MAlphaMask const& mask)
{
    std::vector<std::vector<int>> rows(std::size_t(mask.Height), std::vector<int>(std::size_t(mask.Width)));
    for (int y = 0; y < mask.Height; ++y)
        for (int x = 0; x < mask.Width; ++x)
            rows[std::size_t(y)][std::size_t(x)] = mask.At(x, y);
    return rows;
}

// The "MASK" stream of a mask, byte by byte: magic, width, height, the two
// reserved fields, the coverage.
std::vector<unsigned char> Stream(std::int32_t w, std::int32_t h, std::vector<unsigned char> const& coverage,
                                  std::int32_t reserved1 = 0, std::int32_t reserved2 = 0)
{
    // The header takes 4 + 4 * 4 = 20 bytes, with numbers stored lowest byte first. The coverage
    // is appended without comparing it to w * h, which lets the tests build headers that claim
    // more than they deliver.
    std::vector<unsigned char> bytes = {'M', 'A', 'S', 'K'};
    for (std::int32_t v : {w, h, reserved1, reserved2})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(std::uint32_t(v) >> (8 * i)));
    bytes.insert(bytes.end(), coverage.begin(), coverage.end());
    return bytes;
}

// The 2 x 1 mask (10, 250), its 22 raw bytes written out, and the same
// bytes deflated by Python's zlib.compress at level 9.
std::vector<unsigned char> const Raw2x1 = {'M', 'A', 'S', 'K', 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 250};
std::vector<unsigned char> const Zlib2x1 = {0x78, 0xDA, 0xF3, 0x75, 0x0C, 0xF6, 0x66, 0x62, 0x60, 0x60, 0x60,
                                            0x64, 0x40, 0x00, 0xAE, 0x5F, 0x00, 0x19, 0x56, 0x02, 0x34};
// A 3 x 2 mask (0, 1, 2 / 253, 254, 255) with reserved fields 7 and -1,
// deflated by Python's zlib.compress at its default level.
std::vector<unsigned char> const Zlib3x2 = {0x78, 0x9C, 0xF3, 0x75, 0x0C, 0xF6, 0x66, 0x66, 0x60, 0x60,
                                            0x60, 0x02, 0x62, 0x76, 0x20, 0xFE, 0x0F, 0x04, 0x0C, 0x8C,
                                            0x4C, 0x7F, 0xFF, 0xFD, 0x07, 0x00, 0x45, 0x6F, 0x08, 0x32};

// Loading has two failure texts. In the cases below this one stands for a wrong magic, impossible
// sizes, missing coverage and damaged deflate data.
std::string const Invalid = "Alphamask stream content is invalid.";
// This one stands for a stream that ends inside the 20 header bytes, even when the part that is
// there is correct.
std::string const Short = "Could not read the required data from stream.";

// The message of loading bytes through Load(data, size, compressed), or ""
// when it loads.
std::string LoadMessage(MAlphaMask& mask, std::vector<unsigned char> const& bytes, char compressed)
{
    // Only MException becomes a text; another exception type would leave the helper and fail the
    // test.
    try
    {
        mask.Load(bytes.data(), int(bytes.size()), compressed);
        return "";
    }
    catch (MException const& e)
    {
        return Text(e.GetMessage());
    }
}

// The list is taken by value, so the shared constants stay as they are. A size above the current
// one would append zeros instead of cutting.
std::vector<unsigned char> Truncated(std::vector<unsigned char> bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// Works on its own copy too; at has to be inside the list, as it is not checked.
std::vector<unsigned char> WithByte(std::vector<unsigned char> bytes, std::size_t at, unsigned char value)
{
    bytes[at] = value;
    return bytes;
}

// --- storage -----------------------------------------------------------------

TEST(MAlphaMask, NewMaskIsEmptyWithWhiteCachedColour)
{
    MAlphaMask mask;
    EXPECT_EQ(mask.Width, 0);
    EXPECT_EQ(mask.Height, 0);
    // The corners are inclusive, so an empty clip has its right and bottom edges one below the
    // left and top ones.
    EXPECT_EQ(mask.ClipRect, MRectT<int>(0, 0, -1, -1));
    EXPECT_EQ(mask.Coverage, nullptr);
    EXPECT_EQ(mask.CachedBitmap, nullptr);
    EXPECT_EQ(mask.CachedColor.GetWord(), 0xFFFFFFFFu);
    EXPECT_TRUE(mask.Flags.Contains(MBaseBitmap::StandardSize));
}

TEST(MAlphaMask, CreateSetsSizeAndClipAndRefusesTooLargeSizes)
{
    MAlphaMask mask;
    mask.Create(MVector2DT<int>(5, 3));
    ASSERT_NE(mask.Coverage, nullptr);
    EXPECT_EQ(mask.ClipRect, MRectT<int>(0, 0, 4, 2));
    // One side of 0 makes the whole mask empty: the 7 is not kept and both sides read 0.
    mask.Create(MVector2DT<int>(0, 7));
    EXPECT_EQ(mask.Coverage, nullptr);
    EXPECT_EQ(mask.Width, 0);
    EXPECT_EQ(mask.Height, 0);
    mask.Create(MVector2DT<int>(4, 4));
    // 65536 * 1025 is 67,174,400 bytes, above the accepted size. The 4 x 4 mask made just before
    // is gone after the exception, so a refused Create leaves an empty mask, unlike a failed Load,
    // which keeps the old content.
    EXPECT_THROW(mask.Create(MVector2DT<int>(65536, 1025)), MException);
    EXPECT_EQ(mask.Coverage, nullptr);
    EXPECT_EQ(mask.Width, 0);
}

TEST(MAlphaMask, ClearKeepsCachedColourAndFlagsButDropsBitmapAndTexture)
{
    MAlphaMask mask;
    Make(mask, {{1, 2}});
    mask.GetBitmap(MColor(1, 2, 3, 4));
    // The mask takes over the texture: Clear resets the pointer and the test does not delete the
    // object itself.
    mask.Texture = new MOpenGLTexture;
    mask.Flags.Include(MBaseBitmap::NearestWhenEnlarged);
    mask.Clear();
    EXPECT_EQ(mask.Coverage, nullptr);
    EXPECT_EQ(mask.CachedBitmap, nullptr);
    EXPECT_EQ(mask.Texture, nullptr);
    EXPECT_EQ(mask.CachedColor, MColor(1, 2, 3, 4));
    EXPECT_TRUE(mask.Flags.Contains(MBaseBitmap::NearestWhenEnlarged));
    std::vector<unsigned> names;
    MOpenGLTexture::TakeDeletedNames(names);
}

TEST(MAlphaMask, FillSetsEveryByteAndDropsOnlyTheCachedBitmap)
{
    MAlphaMask mask;
    Make(mask, {{1, 2, 3}, {4, 5, 6}});
    // Fills the cache first, so that the null check after Fill shows a real drop.
    mask.GetBitmap(MColor(9, 9, 9, 255));
    mask.Texture = new MOpenGLTexture;
    mask.Fill(77);
    EXPECT_EQ(Rows(mask), (std::vector<std::vector<int>>{{77, 77, 77}, {77, 77, 77}}));
    EXPECT_EQ(mask.CachedBitmap, nullptr);
    EXPECT_NE(mask.Texture, nullptr);
    MAlphaMask empty;
    // A mask without storage accepts Fill and stays without storage.
    empty.Fill(3);
    EXPECT_EQ(empty.Coverage, nullptr);
    // Fill left the texture in place, so it is released here before the names are collected.
    mask.Clear();
    std::vector<unsigned> names;
    MOpenGLTexture::TakeDeletedNames(names);
}

// --- the "MASK" stream ------------------------------------------------------

TEST(MAlphaMaskLoad, BothFormsOfEachFixtureGiveTheExpectedMaskOrText)
{
    // With compressed 0 the bytes are read as they stand, so deflated data fails on the magic.
    // With compressed 1 both forms load. The claimed size of 65536 x 65536 is 2 to the power of
    // 32, which wraps to 0 in 32 bits, so it is refused only if the product is judged in a wider
    // type or the sides are checked first.
    struct Case
    {
        char const* what;
        std::vector<unsigned char> bytes;
        // The outcome with compressed 0 and with compressed 1: "" loads.
        std::string raw, either;
    } const cases[] = {
        {"the raw 2 x 1 mask", Raw2x1, "", ""},
        {"the deflated 2 x 1 mask", Zlib2x1, Invalid, ""},
        {"another first byte", WithByte(Raw2x1, 0, 'm'), Invalid, Invalid},
        {"another second byte", WithByte(Raw2x1, 1, 'B'), Invalid, Invalid},
        {"another third byte", WithByte(Raw2x1, 2, 's'), Invalid, Invalid},
        {"another fourth byte", WithByte(Raw2x1, 3, 0), Invalid, Invalid},
        {"no bytes", {}, Short, Short},
        {"three bytes of magic", Truncated(Raw2x1, 3), Short, Short},
        {"the magic alone", Truncated(Raw2x1, 4), Short, Short},
        {"a header without its last reserved byte", Truncated(Raw2x1, 19), Short, Short},
        {"a header and one of two coverage bytes", Truncated(Raw2x1, 21), Invalid, Invalid},
        {"a header claiming 65536 x 65536", Stream(65536, 65536, {}), Invalid, Invalid},
        {"a header claiming 8193 x 8192", Stream(8193, 8192, {}), Invalid, Invalid},
        {"a negative width", Stream(-1, 1, {5}), Invalid, Invalid},
        {"a negative height", Stream(1, -2, {5, 6}), Invalid, Invalid},
        {"the deflated 2 x 1 mask cut in its deflate data", Truncated(Zlib2x1, 12), Invalid, Invalid},
    };
    for (auto const& c : cases)
    {
        for (char compressed : {char(0), char(1)})
        {
            MAlphaMask mask;
            // The mask starts with other content of another size, so that a failed load can be
            // shown to leave both the bytes and the clip alone.
            Make(mask, {{1, 2, 3}, {4, 5, 6}});
            std::string const expected = compressed ? c.either : c.raw;
            EXPECT_EQ(LoadMessage(mask, c.bytes, compressed), expected) << c.what << ", compressed " << int(compressed);
            if (expected.empty())
            {
                // After success nothing of the 3 x 2 mask remains, and the clip covers the new 2 x
                // 1 area with inclusive corners.
                EXPECT_EQ(Rows(mask), (std::vector<std::vector<int>>{{10, 250}})) << c.what;
                EXPECT_EQ(mask.ClipRect, MRectT<int>(0, 0, 1, 0)) << c.what;
            }
            else
            {
                EXPECT_EQ(Rows(mask), (std::vector<std::vector<int>>{{1, 2, 3}, {4, 5, 6}})) << c.what;
                EXPECT_EQ(mask.ClipRect, MRectT<int>(0, 0, 2, 1)) << c.what;
            }
        }
    }
}

TEST(MAlphaMaskLoad, ReservedFieldsAreIgnoredAndALoadDropsTheCachedBitmap)
{
    MAlphaMask mask;
    Make(mask, {{9}});
    // Creates the cached bitmap that the load has to drop; otherwise the null check at the end
    // would prove nothing.
    mask.GetBitmap(MColor(0, 0, 0, 255));
    mask.Load(Zlib3x2.data(), int(Zlib3x2.size()), 1);
    EXPECT_EQ(Rows(mask), (std::vector<std::vector<int>>{{0, 1, 2}, {253, 254, 255}}));
    EXPECT_EQ(mask.CachedBitmap, nullptr);
}

TEST(MAlphaMaskLoad, StreamIsLeftJustBehindTheCoverage)
{
    std::vector<unsigned char> bytes = Raw2x1;
    // Three foreign bytes follow the mask, as when it is embedded in a longer stream.
    bytes.insert(bytes.end(), {1, 2, 3});
    MMemoryStream stream;
    stream.Attach(bytes.data(), static_cast<long long>(bytes.size()));
    MAlphaMask mask;
    mask.Load(stream);
    // 20 header bytes and 2 coverage bytes are consumed, so a caller can go on reading directly
    // behind the mask.
    EXPECT_EQ(stream.GetPosition(), 22);
    EXPECT_EQ(Rows(mask), (std::vector<std::vector<int>>{{10, 250}}));
}

TEST(MAlphaMaskLoad, ASideOfZeroLoadsTheEmptyMask)
{
    MAlphaMask mask;
    Make(mask, {{1}});
    // A width of 0 needs no coverage bytes, and the claimed height of 5 is dropped, in line with
    // what Create does for such a size.
    auto const bytes = Stream(0, 5, {});
    EXPECT_EQ(LoadMessage(mask, bytes, 0), "");
    EXPECT_EQ(mask.Coverage, nullptr);
    EXPECT_EQ(mask.Width, 0);
    EXPECT_EQ(mask.Height, 0);
}

// --- conversion and resampling -------------------------------------------

TEST(MAlphaMask, GetBitmapScalesTheColourAlphaByCoverageAndCachesPerColour)
{
    MAlphaMask mask;
    Make(mask, {{128, 0}, {255, 1}});
    // The alpha is (coverage * (alpha + 1)) >> 8, so an alpha of 255 passes the coverage on
    // unchanged: 128 * 256 >> 8 = 128, and a coverage of 1 stays 1.
    MBitmap& red = mask.GetBitmap(MColor(255, 0, 0, 255));
    EXPECT_EQ(red.Width, 2);
    EXPECT_EQ(red.Height, 2);
    EXPECT_EQ(red.PixelAt(0, 0), MColor(255, 0, 0, 128));
    EXPECT_EQ(red.PixelAt(1, 0), MColor(255, 0, 0, 0));
    EXPECT_EQ(red.PixelAt(0, 1), MColor(255, 0, 0, 255));
    EXPECT_EQ(red.PixelAt(1, 1), MColor(255, 0, 0, 1));
    // The same colour gives the same object, not an equal copy.
    EXPECT_EQ(&mask.GetBitmap(MColor(255, 0, 0, 255)), &red);
    EXPECT_EQ(mask.CachedBitmap, &red);

    // Another colour replaces the cached content, and red is not used after this point. For alpha
    // 127 the first pixel is 128 * 128 >> 8 = 64; the variant (128 + 1) * 127 >> 8 would give 63.
    MBitmap& half = mask.GetBitmap(MColor(255, 0, 0, 127));
    EXPECT_EQ(half.PixelAt(0, 0), MColor(255, 0, 0, 64));
    EXPECT_EQ(mask.CachedColor, MColor(255, 0, 0, 127));

    // Drawing keeps the cached bitmap; Fill drops it and the next one shows
    // the new content.
    mask.FillCircle(MVector2DT<int>(0, 0), 3, MAlphaOp::Set{255});
    EXPECT_EQ(mask.CachedBitmap, &half);
    mask.Fill(200);
    EXPECT_EQ(mask.CachedBitmap, nullptr);
    // The new coverage shows: 200 * 128 >> 8 = 100.
    EXPECT_EQ(mask.GetBitmap(MColor(255, 0, 0, 127)).PixelAt(1, 1), MColor(255, 0, 0, 100));
}

TEST(MAlphaMask, QuarterTurnsMoveTheTopRowToASideColumn)
{
    MAlphaMask mask, turned;
    Make(mask, {{10, 250}});
    // The left turn brings the right end of a row to the top. In general the pixel (x, y) of the
    // result comes from (width - 1 - y, x) of the source.
    mask.GetRotatedL(turned);
    EXPECT_EQ(Rows(turned), (std::vector<std::vector<int>>{{250}, {10}}));
    EXPECT_EQ(turned.ClipRect, MRectT<int>(0, 0, 0, 1));
    mask.GetRotatedR(turned);
    EXPECT_EQ(Rows(turned), (std::vector<std::vector<int>>{{10}, {250}}));

    Make(mask, {{1, 2, 3}, {4, 5, 6}});
    mask.GetRotatedL(turned);
    EXPECT_EQ(Rows(turned), (std::vector<std::vector<int>>{{3, 6}, {2, 5}, {1, 4}}));
    // The right turn takes (x, y) from (y, height - 1 - x): the first result pixel is source (0,
    // 1), which holds 4. Width and height change places in both turns, and the former content of
    // the target is replaced.
    mask.GetRotatedR(turned);
    EXPECT_EQ(Rows(turned), (std::vector<std::vector<int>>{{4, 1}, {5, 2}, {6, 3}}));
    // Into itself.
    mask.GetRotatedR(mask);
    // Turning in place gives the same result as turning into another mask, so source pixels must
    // not be overwritten before they are read.
    EXPECT_EQ(Rows(mask), (std::vector<std::vector<int>>{{4, 1}, {5, 2}, {6, 3}}));
}

TEST(MAlphaMask, CreateSizedCopiesAtTheSameSizeAndSetsModified)
{
    MAlphaMask source, copy;
    Make(source, {{1, 2, 3}, {4, 5, 6}});
    // The flag is removed first, so that finding it set afterwards can be credited to CreateSized.
    copy.Flags.Exclude(MBaseBitmap::Modified);
    copy.CreateSized(source, MVector2DT<int>(3, 2), 0);
    EXPECT_EQ(Rows(copy), Rows(source));
    // The bytes are equal but the storage is separate, so changing one mask leaves the other
    // alone.
    EXPECT_NE(copy.Coverage, source.Coverage);
    EXPECT_TRUE(copy.IsModified());
    EXPECT_EQ(copy.ClipRect, MRectT<int>(0, 0, 2, 1));
}

TEST(MAlphaMask, ChangeSizeToTheCurrentSizeDoesNothing)
{
    MAlphaMask mask;
    Make(mask, {{1, 2}, {3, 4}});
    mask.Flags.Exclude(MBaseBitmap::Modified);
    // Comparing the address shows that no new storage was made, which equal content alone would
    // not reveal.
    unsigned char* const before = mask.Coverage;
    mask.ChangeSize(MVector2DT<int>(2, 2), 1);
    EXPECT_EQ(mask.Coverage, before);
    EXPECT_FALSE(mask.IsModified());
    // A real change of size is the counter-check: it sets the flag that the call above left unset.
    mask.ChangeSize(MVector2DT<int>(4, 2), 0);
    EXPECT_TRUE(mask.IsModified());
    EXPECT_EQ(mask.Width, 4);
}

TEST(MAlphaMask, WideningNeverSamplesNearestButNarrowingAtQualityZeroDoes)
{
    // The end pixels of source and target coincide, so the step is (source side - 1) / (target
    // side - 1). Going from 4 to 3 pixels it is 3 / 2 = 1.5, and the bilinear middle is (20 + 30)
    // / 2 = 25. Fractions are cut: 100 + 2/3 * 100 gives 166.
    struct Case
    {
        std::vector<std::vector<int>> source;
        MVector2DT<int> size;
        int quality;
        std::vector<std::vector<int>> expected;
    } const cases[] = {
        // Widened bilinearly although quality 0 was asked for; each row is
        // sampled at its own source row (steps of 1/3 along x).
        {{{0, 255}, {100, 200}}, {4, 2}, 0, {{0, 85, 170, 255}, {100, 133, 166, 200}}},
        // Narrowed: positions 0, 1.5 and 3, the middle rounded to even.
        {{{10, 20, 30, 40}, {50, 60, 70, 80}}, {3, 2}, 0, {{10, 30, 40}, {50, 70, 80}}},
        // The same narrowing bilinearly.
        {{{10, 20, 30, 40}, {50, 60, 70, 80}}, {3, 2}, 1, {{10, 25, 40}, {50, 65, 80}}},
        // A source one pixel high is always sampled nearest.
        {{{10, 250}}, {4, 1}, 1, {{10, 10, 250, 250}}},
        // A quality other than 0..2 writes nothing: the new mask stays 0.
        {{{10, 20}, {30, 40}}, {3, 3}, 7, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (auto const& c : cases)
    {
        MAlphaMask source, sized;
        Make(source, c.source);
        sized.CreateSized(source, c.size, c.quality);
        EXPECT_EQ(Rows(sized), c.expected) << c.size.x << " x " << c.size.y << " at quality " << c.quality;
    }
}

TEST(MAlphaMask, CreateSizedFromItselfResamples)
{
    MAlphaMask mask;
    Make(mask, {{10, 20, 30, 40}, {50, 60, 70, 80}});
    // Source and target are the same object, so the old pixels have to remain readable until the
    // new ones are computed. The result equals the narrowing into a separate mask in the table
    // above.
    mask.CreateSized(mask, MVector2DT<int>(3, 2), 0);
    EXPECT_EQ(Rows(mask), (std::vector<std::vector<int>>{{10, 30, 40}, {50, 70, 80}}));
}

TEST(MAlphaMask, StretchScalesBySampleThenValue)
{
    // ((c + 1) * v) >> 8: c = 10, v = 250 gives 10, where the other
    // members' (c * (v + 1)) >> 8 would give 9.
    MAlphaMask source, target;
    Make(source, {{10, 10}, {10, 10}});
    target.Create(MVector2DT<int>(2, 2));
    // The target pixels 0 to 1 map to the source positions 0 to 1, and the source is flat, so
    // interpolation cannot alter the 10 and the result shows the scaling alone: 11 * 250 = 2750,
    // and 2750 >> 8 = 10.
    target.StretchBlt(MRectT<int>(0, 0, 1, 1), source, 0.0f, 0.0f, 1.0f, 1.0f, MAlphaOp::Set{250}, 1);
    EXPECT_EQ(Rows(target), (std::vector<std::vector<int>>{{10, 10}, {10, 10}}));
}

TEST(MAlphaMask, StretchNeverReadsOrWritesOutsideItsMasks)
{
    // Extreme corners and steps: whatever is drawn stays inside the clip,
    // and every sample lies in the source (the sanitizer builds check it).
    MAlphaMask source, target;
    Make(source, {{1, 2, 3}, {4, 5, 6}});
    target.Create(MVector2DT<int>(8, 8));
    // The ground of 9 makes a stray write visible, since the source has no 9 and the stretch
    // replaces bytes.
    target.Fill(9);
    target.SetClipRect(MRectT<int>(2, 2, 5, 5));
    // The rows cover a target wider than an int can count, source corners far beyond what an int
    // holds, a source range without extent, a target of one pixel, where a step over side - 1
    // would divide by 0, and a target wholly outside the clip.
    struct Case
    {
        MRectT<int> dest;
        float x1, y1, x2, y2;
    } const cases[] = {
        {{-2147483647, -2147483647, 2147483647, 2147483647}, 0.0f, 0.0f, 2.0f, 1.0f},
        {{0, 0, 7, 7}, -1e30f, -1e30f, 1e30f, 1e30f},
        {{0, 0, 7, 7}, 5.0f, 5.0f, 5.0f, 5.0f},
        {{3, 3, 3, 3}, 1e9f, 0.0f, 1e9f, 0.0f},
        {{40, 40, 90, 90}, 0.0f, 0.0f, 1e30f, 1e30f},
    };
    for (auto const& c : cases)
        for (int quality : {0, 1, 2})
            target.StretchBlt(c.dest, source, c.x1, c.y1, c.x2, c.y2, MAlphaOp::Set{255}, quality);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            // Bytes inside the clip are left unjudged, because the test is about where writing
            // happens.
            if (x < 2 || x > 5 || y < 2 || y > 5)
            {
                EXPECT_EQ(target.At(x, y), 9) << x << ", " << y;
            }
        }
}

// --- drawing ---------------------------------------------------------------

TEST(MAlphaMask, AddingAMaskSaturatesAndANegativeSourcePointMovesTheStart)
{
    MAlphaMask source, target;
    Make(source, {{100, 200, 50}});
    Make(target, {{0, 0, 0, 0, 0}});
    // A source point of -2 makes target x read source x - 2. Targets 0 and 1 would fall left of
    // the source and stay untouched, so the three source pixels land at 2, 3 and 4.
    target.AlphaMask(MRectT<int>(0, 0, 4, 0), source, MVector2DT<int>(-2, 0), MAlphaOp::Add{255}, 0);
    EXPECT_EQ(Rows(target), (std::vector<std::vector<int>>{{0, 0, 100, 200, 50}}));
    target.AlphaMask(MRectT<int>(0, 0, 4, 0), source, MVector2DT<int>(-2, 0), MAlphaOp::Add{255}, 0);
    // The second addition doubles the values, and 200 + 200 stops at 255 instead of wrapping to
    // 144.
    EXPECT_EQ(Rows(target), (std::vector<std::vector<int>>{{0, 0, 200, 255, 100}}));
    // Inverted and at half strength: (c * 128) >> 8 of 255 - c.
    Make(target, {{10, 10, 10}});
    // The last argument inverts the source: 255 - 100 = 155, and 155 * 128 >> 8 = 77 on the ground
    // of 10 gives 87. The others follow as 55 to 27 to 37 and 205 to 102 to 112.
    target.AlphaMask(MRectT<int>(0, 0, 2, 0), source, MVector2DT<int>(0, 0), MAlphaOp::Add{127}, 1);
    EXPECT_EQ(Rows(target), (std::vector<std::vector<int>>{{87, 37, 112}}));
}

TEST(MAlphaMask, AddingAMaskCutsToTheClipAndToTheSource)
{
    MAlphaMask source, target;
    Make(source, {{1, 2}, {3, 4}});
    target.Create(MVector2DT<int>(4, 4));
    // The clip cuts one column and one row from the target rectangle. The 2 x 2 source ends at (1,
    // 1), so a single pixel is left to add, the one with value 4.
    target.SetClipRect(MRectT<int>(1, 1, 3, 3));
    target.AlphaMask(MRectT<int>(0, 0, 3, 3), source, MVector2DT<int>(0, 0), MAlphaOp::Add{255}, 0);
    // The cut on the left and top moves the source point to (1, 1).
    EXPECT_EQ(Rows(target), (std::vector<std::vector<int>>{{0, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}));
}

TEST(MAlphaMask, FillCircleGivesTheCoverageTables)
{
    // A circle of radius r spans 2 * r + 1 pixels on each side, so the blocks are 3 and 5 wide.
    // Pixels beyond the block must stay 0.
    struct Case
    {
        int radius;
        std::vector<std::vector<int>> block; // centred on (5, 5)
    } const cases[] = {
        {1, {{149, 255, 149}, {255, 255, 255}, {149, 255, 149}}},
        {2,
         {{0, 195, 255, 195, 0},
          {195, 255, 255, 255, 195},
          {255, 255, 255, 255, 255},
          {195, 255, 255, 255, 195},
          {0, 195, 255, 195, 0}}},
    };
    for (auto const& c : cases)
    {
        MAlphaMask mask;
        mask.Create(MVector2DT<int>(11, 11));
        mask.Fill(0);
        mask.FillCircle(MVector2DT<int>(5, 5), c.radius, MAlphaOp::Set{255});
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x)
            {
                // Moves mask coordinates to block coordinates: for radius 1 the columns 4 to 6
                // become 0 to 2. The range test in the next statement has to come before the
                // lookup, as most positions lie outside the block.
                int const dx = x - 5 + c.radius, dy = y - 5 + c.radius, side = 2 * c.radius + 1;
                int const expected =
                    dx >= 0 && dy >= 0 && dx < side && dy < side ? c.block[std::size_t(dy)][std::size_t(dx)] : 0;
                EXPECT_EQ(mask.At(x, y), expected) << "radius " << c.radius << " at " << x << ", " << y;
            }
    }
}

TEST(MAlphaMask, FillCircleAddedTwiceDoublesWithSaturationAndRadiusZeroDrawsNothing)
{
    MAlphaMask once, twice;
    for (MAlphaMask* m : {&once, &twice})
    {
        m->Create(MVector2DT<int>(9, 9));
        m->Fill(0);
    }
    once.FillCircle(MVector2DT<int>(4, 4), 3, MAlphaOp::Add{100});
    twice.FillCircle(MVector2DT<int>(4, 4), 3, MAlphaOp::Add{100});
    twice.FillCircle(MVector2DT<int>(4, 4), 3, MAlphaOp::Add{100});
    // At this strength even one painted pixel would jump to 255 and break the comparison below, so
    // radius 0 and a negative radius are shown to draw nothing, not even the centre.
    twice.FillCircle(MVector2DT<int>(4, 4), 0, MAlphaOp::Add{255});
    twice.FillCircle(MVector2DT<int>(4, 4), -3, MAlphaOp::Add{255});
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(twice.At(x, y), std::min(255, 2 * once.At(x, y))) << x << ", " << y;
    // Full coverage at strength 100 is (255 * 101) >> 8 = 100. This also rules out that both masks
    // are simply blank.
    EXPECT_EQ(once.At(4, 4), 100);
}

TEST(MAlphaMask, FillRoundRectangleCases)
{
    // Builds the expected block for radius 1: full strength everywhere except the four corners,
    // which have the same 149 as the corners of the circle of radius 1.
    auto const corners149 = [](int w, int h)
    {
        std::vector<std::vector<int>> rows(std::size_t(h), std::vector<int>(std::size_t(w), 255));
        rows[0][0] = rows[0][std::size_t(w - 1)] = rows[std::size_t(h - 1)][0] =
            rows[std::size_t(h - 1)][std::size_t(w - 1)] = 149;
        return rows;
    };
    auto const all = [](int w, int h, int v)
    {
        return std::vector<std::vector<int>>(std::size_t(h), std::vector<int>(std::size_t(w), v));
    };
    // The expected rows have the size of the rectangle, not of the mask. With a width of 2 the
    // radius of 5 is cut down until no corner is rounded, so that case looks like radius 0.
    struct Case
    {
        char const* what;
        MRectT<int> rect;
        int radius;
        int value;
        std::vector<std::vector<int>> expected; // the mask, 10 x 10 or as given
    } const cases[] = {
        {"radius 1", {0, 0, 9, 9}, 1, 255, corners149(10, 10)},
        {"radius 0", {0, 0, 9, 9}, 0, 255, all(10, 10, 255)},
        {"two pixels wide", {0, 0, 1, 9}, 5, 255, all(2, 10, 255)},
        // A negative radius counts as 0: nothing beyond the rectangle.
        {"negative radius", {0, 2, 9, 7}, -3, 255, all(10, 6, 255)},
    };
    for (auto const& c : cases)
    {
        MAlphaMask mask;
        mask.Create(MVector2DT<int>(12, 12));
        // The ground differs from the painted values, so pixels beyond the rectangle can be told
        // from painted ones.
        mask.Fill(33);
        mask.FillRoundRectangle(c.rect, c.radius, MAlphaOp::Set{static_cast<unsigned char>(c.value)});
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
            {
                // Both edges belong to the rectangle. The expected rows are looked up relative to
                // its top left corner and only for pixels inside, since other indices would leave
                // them.
                bool const inside = x >= c.rect.x1 && x <= c.rect.x2 && y >= c.rect.y1 && y <= c.rect.y2;
                int const expected = inside ? c.expected[std::size_t(y - c.rect.y1)][std::size_t(x - c.rect.x1)] : 33;
                EXPECT_EQ(mask.At(x, y), expected) << c.what << " at " << x << ", " << y;
            }
    }
}

TEST(MAlphaMask, FillRoundRectangleCutsALargeRadiusAndAtStrengthZeroClearsTheShapeOnly)
{
    MAlphaMask reduced, cut;
    for (MAlphaMask* m : {&reduced, &cut})
    {
        m->Create(MVector2DT<int>(10, 10));
        m->Fill(0);
    }
    // On a side of 10 the largest usable radius is (10 - 1) / 2 = 4, so asking for 100 has to draw
    // exactly what 4 draws.
    reduced.FillRoundRectangle(MRectT<int>(0, 0, 9, 9), 100, MAlphaOp::Set{255});
    cut.FillRoundRectangle(MRectT<int>(0, 0, 9, 9), 4, MAlphaOp::Set{255});
    EXPECT_EQ(Rows(reduced), Rows(cut));

    // Value 0: every pixel the shape paints becomes 0, its anti-aliased
    // edge included; the corner pixels it never reaches keep their value.
    // Painted are the pixels that change on two different backgrounds.
    MAlphaMask on77, on78, cleared;
    // Two grounds are needed because an edge pixel could happen to receive the value it already
    // had. It cannot equal 77 and 78 at once, so a painted pixel changes on at least one of them.
    for (MAlphaMask* m : {&on77, &on78, &cleared})
    {
        m->Create(MVector2DT<int>(10, 10));
        m->Fill(m == &on78 ? 78 : 77);
    }
    on77.FillRoundRectangle(MRectT<int>(0, 0, 9, 9), 4, MAlphaOp::Set{255});
    on78.FillRoundRectangle(MRectT<int>(0, 0, 9, 9), 4, MAlphaOp::Set{255});
    cleared.FillRoundRectangle(MRectT<int>(0, 0, 9, 9), 4, MAlphaOp::Set{0});
    int untouched = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
        {
            bool const painted = on77.At(x, y) != 77 || on78.At(x, y) != 78;
            untouched += painted ? 0 : 1;
            // An edge pixel at strength 0 becomes 0 and is not blended with the ground of 77.
            EXPECT_EQ(cleared.At(x, y), painted ? 0 : 77) << x << ", " << y;
        }
    // Two pixels at each corner stay outside the shape.
    EXPECT_EQ(untouched, 8);
}

TEST(MAlphaMask, ShapesStayInsideTheClipForExtremeArguments)
{
    MAlphaMask mask;
    mask.Create(MVector2DT<int>(16, 16));
    mask.Fill(5);
    mask.SetClipRect(MRectT<int>(4, 4, 11, 11));
    // This is the largest int, so a sum such as centre + radius, or the width of a rectangle from
    // -big to big, overflows unless it is computed in a wider type or cut to the clip beforehand.
    int const big = 2147483647;
    mask.FillCircle(MVector2DT<int>(-big, -big), big, MAlphaOp::Add{255});
    mask.FillCircle(MVector2DT<int>(8, 8), big, MAlphaOp::Set{255});
    mask.FillCircle(MVector2DT<int>(big, 0), 3, MAlphaOp::Set{255});
    // Set replaces the 255 of the circle before it, so the 200 expected at (8, 8) at the end comes
    // from this call. The next rectangle has its corners swapped and counts as empty.
    mask.FillRoundRectangle(MRectT<int>(-big, -big, big, big), big, MAlphaOp::Set{200});
    mask.FillRoundRectangle(MRectT<int>(big, big, -big, -big), 3, MAlphaOp::Set{200});
    MAlphaMask source;
    Make(source, {{1, 2}, {3, 4}});
    // The source starts at the far corner of the target rectangle, so its four pixels lie well
    // away from the clip and add nothing to the 200.
    mask.AlphaMask(MRectT<int>(-big, -big, big, big), source, MVector2DT<int>(0, 0), MAlphaOp::Add{255}, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // The bytes around the clip must still have the ground value after all the calls
            // together.
            if (x < 4 || x > 11 || y < 4 || y > 11)
            {
                EXPECT_EQ(mask.At(x, y), 5) << x << ", " << y;
            }
        }
    // The huge circle about (8, 8) covers the clip fully.
    EXPECT_EQ(mask.At(8, 8), 200);
}
} // namespace MAlphaMaskTest
