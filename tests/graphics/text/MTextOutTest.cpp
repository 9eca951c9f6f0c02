// Text on bitmaps and in masks with DejaVu Sans (Debian's fonts-dejavu-core):
// every glyph the walker yields is painted where the walker puts it (a
// Copy of opaque white onto transparent pixels leaves the glyph coverage
// as alpha, the largest where boxes overlap), mask text is the saturated
// sum of the same masks, vertical text is the turned horizontal mask, the
// shadow and origin rules of MDrawer::AlignedTextOut, and goldens per
// alignment (text/goldens, compared with a tolerance of 1 on anti-aliased
// pixels and exact glyph boxes; DRIFT_WRITE_TEXT_GOLDENS=1 rewrites them).
#include "drawer/MDrawerToMBitmap.h"
#include "raster/MColorOpRules.h"
#include "fonts/MFont.h"
#include "fonts/MFontProcessor.h"
#include "mask/MAlphaMask.h"
#include "runtime/MException.h"
#include "streams/MFileStream.h"
#include "graphics/text/FakeFont.h"
#include "text/MRenderingDrawer.h"

#include "files/MPathFormat.h"
#include "kernel/text/MStringTestSupport.h"
#include "support/realtime/MAllocationTrap.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"

namespace MTextOutTest
{
// Tests of the fixture below skip themselves when this file is absent; the ones built on FakeFont
// don't need it.
std::string const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Fixture for the tests that need real glyphs. The font system is started once for the suite and
// closed after its last test, so fonts must live inside test bodies, not in statics that outlast
// the suite.
class TextOut : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { MFont::Init(); }
    static void TearDownTestSuite() { MFont::Close(); }
    void SetUp() override
    {
        // A skip raised in SetUp keeps the test body from running, so the bodies can load the font
        // without checking for it.
        if (!std::filesystem::exists(DejaVuSans))
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    // DejaVu Sans at a size in pixels, italic emulated on request.
    static void Load(MFont& font, int pixels, char italic = 0)
    {
        // The open mode is a bit set, so the OpenRead value is shifted into its bit. The stream
        // closes when Load returns.
        MFileStream file(MPathText::Decode(DejaVuSans), 1u << MStream::OpenRead);
        // The pixel size is passed negated, and as a double; callers give plain positive pixels.
        font.LoadFile(file, 0, italic, -double(pixels), 0.0);
    }
};

// Place and size of a glyph's mask in target pixels. This is the painted box, not the walker's
// cell, which spans the advance and the line height.
struct Box
{
    int x, y, w, h;
    friend bool operator==(Box const&, Box const&) = default;
};

std::vector<Box> Boxes(MFont& font, MRectT<int> rect, MStringT<60> const& text, int flags)
{
    MRenderingStringSource source(text, &font);
    MRenderingDrawer walker(rect, source, MSet<char>(static_cast<char>(flags)));
    MRenderingNextParams item;
    std::vector<Box> boxes;
    // Blanks have no mask and are left out, so an index into the result counts painted glyphs
    // rather than characters of the text.
    while (walker.GetNext(item))
        if (item.Mask != nullptr)
            boxes.push_back(Box{item.X, item.Y, item.Mask->Width, item.Mask->Height});
    return boxes;
}

// The glyph masks the walker yields, composed into a w x h image inside
// clip: -1 where no glyph box reaches, else the largest coverage (max) or
// the saturated sum (!max) over the boxes.
std::vector<int> Compose(MFont& font, MRectT<int> rect, MStringT<60> const& text, int flags, int w, int h,
                         MRectT<int> clip, bool max)
{
    // -1 is kept apart from coverage 0 because Copy treats them differently: inside a glyph box it
    // writes the text colour with alpha 0, outside it the old pixel stays.
    std::vector<int> image(std::size_t(w) * h, -1);
    MRenderingStringSource source(text, &font);
    MRenderingDrawer walker(rect, source, MSet<char>(static_cast<char>(flags)));
    MRenderingNextParams item;
    while (walker.GetNext(item))
    {
        if (item.Mask == nullptr)
            continue;
        MAlphaMask const& m = *item.Mask;
        for (int y = 0; y < m.Height; ++y)
            for (int x = 0; x < m.Width; ++x)
            {
                int const px = item.X + x, py = item.Y + y;
                // Besides cutting like the target's clip, this is the only bounds check before the
                // image is indexed, so clip must lie within w x h. Its edges are inclusive.
                if (px < clip.x1 || px > clip.x2 || py < clip.y1 || py > clip.y2)
                    continue;
                int& v = image[std::size_t(py) * w + px];
                int const c = m.At(x, y);
                // The first glyph to reach a pixel replaces the -1 rather than adding to it. Where
                // coverages 200 and 100 meet, max gives 200 and the sum stops at 255.
                v = v < 0 ? c : max ? std::max(v, c) : std::min(255, v + c);
            }
    }
    return image;
}

// Holds a line feed, so the tests that use it cover more than one line.
MStringT<60> const Sample("Quick brown fox jumps; Waltz, nymph!\nVexed by 17 jolly quags.");

TEST_F(TextOut, EveryGlyphLandsWhereTheWalkerPutsItAtTwoSizes)
{
    for (int pixels : {12, 20})
        for (int flags : {0, 1, 2, 3, 9, 6})
        {
            MFont font;
            Load(font, pixels);
            MBitmap target(MVector2DT<int>(240, 90));
            target.Fill(MColor(0, 0, 0, 0));
            // The clip cuts glyphs on every side.
            MRectT<int> const clip(3, 4, 230, 80);
            target.SetClipRect(clip);
            MDrawerToMBitmap drawer(&target);
            MRectT<int> const rect(5, 2, 200, 85);
            drawer.AlignedTextOut(font, rect, Sample, MSet<char>(static_cast<char>(flags)), MColor(255, 255, 255, 255),
                                  MColorOp::Copy);
            // The expected picture comes from a second walk with the same rectangle and flags.
            // This proves the painting against the walker; the walker's own positions are checked
            // elsewhere against hand-worked layouts.
            std::vector<int> const expected = Compose(font, rect, Sample, flags, 240, 90, clip, true);
            int wrong = 0, inked = 0;
            for (int y = 0; y < 90; ++y)
                for (int x = 0; x < 240; ++x)
                {
                    int const e = expected[std::size_t(y) * 240 + x];
                    // A pixel in a glyph box with no coverage is expected as white with alpha 0,
                    // which is a different colour from the untouched transparent black.
                    MColor const want = e < 0 ? MColor(0, 0, 0, 0) : MColor(255, 255, 255, std::uint8_t(e));
                    // Mismatches are counted and reported once for each size and alignment,
                    // instead of one failure for each of the 21600 pixels.
                    wrong += target.PixelAt(x, y) != want;
                    inked += e > 0;
                }
            EXPECT_EQ(wrong, 0) << pixels << " px, flags " << flags;
            // Without this an empty layout would pass, since nothing painted would equal nothing
            // expected.
            EXPECT_GT(inked, 200) << pixels << " px, flags " << flags;
        }
}

TEST_F(TextOut, LineAdvancesAndPenFollowFreeType)
{
    MFont font;
    Load(font, 20);
    // FreeType's own advances of the same face and size, hinted the same.
    FT_Face face = font.Processor->FTFace;
    MStringT<60> const word("Waltz");
    long sum = 0;
    for (int i = 0; i < word.GetLength(); ++i)
    {
        ASSERT_EQ(
            FT_Load_Glyph(face, FT_Get_Char_Index(face, char16_t(word[i])), FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT),
            0);
        // FreeType gives advances in 64ths of a pixel. The expected width is their plain sum, so
        // it also states that no kerning is applied between pairs such as W and a.
        sum += face->glyph->advance.x / 64;
    }
    EXPECT_EQ(font.GetTextSize(word), MVector2DT<int>(int(sum), font.Processor->LineHeight));
    // The rectangle is far wider than the word, so no wrapping can split it.
    std::vector<Box> const boxes = Boxes(font, MRectT<int>(10, 30, 500, 100), word, 0);
    ASSERT_EQ(boxes.size(), 5u);
    // W has to be loaded again, because the loop above left the slot holding the z.
    ASSERT_EQ(FT_Load_Glyph(face, FT_Get_Char_Index(face, 'W'), FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT), 0);
    // FreeType measures bitmap_top upwards from the baseline, so it is subtracted from the
    // baseline's row, the rectangle's top plus the ascent.
    EXPECT_EQ(boxes[0], (Box{10 + face->glyph->bitmap_left, 30 + font.Processor->Ascent - face->glyph->bitmap_top,
                             int(face->glyph->bitmap.width), int(face->glyph->bitmap.rows)}));
}

TEST_F(TextOut, CopyKeepsTheLargerCoverageWhereItalicGlyphsOverlap)
{
    MFont font;
    // Emulated italic makes the glyphs lean into their neighbours' boxes, which the overlap count
    // below relies on.
    Load(font, 20, 1);
    MStringT<60> const text("fffjjj ///");
    MRectT<int> const rect(2, 2, 300, 40);
    MBitmap target(MVector2DT<int>(200, 40));
    target.Fill(MColor(0, 0, 0, 0));
    MDrawerToMBitmap drawer(&target);
    drawer.AlignedTextOut(font, rect, text, MSet<char>(), MColor(10, 20, 30, 255), MColorOp::Copy);
    std::vector<int> const expected = Compose(font, rect, text, 0, 200, 40, target.ClipRect, true);
    // The case only proves something where a later box covers inked
    // pixels of an earlier glyph with less coverage of its own.
    std::vector<Box> const boxes = Boxes(font, rect, text, 0);
    int overlaps = 0;
    // Two neighbours overlap when a box starts left of where the previous one ends. The assertion
    // on the count stops the test if the font ever yields too few such pairs to mean anything.
    for (std::size_t i = 1; i < boxes.size(); ++i)
        overlaps += boxes[i].x < boxes[i - 1].x + boxes[i - 1].w;
    ASSERT_GE(overlaps, 3);
    int wrong = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
        {
            int const e = expected[std::size_t(y) * 200 + x];
            // Inside any glyph box the colour is the text's own, unmixed, and just the alpha
            // carries the coverage.
            wrong += target.PixelAt(x, y) != (e < 0 ? MColor(0, 0, 0, 0) : MColor(10, 20, 30, std::uint8_t(e)));
        }
    EXPECT_EQ(wrong, 0);
    // Every other operation combines glyph over glyph: Add saturates the
    // sum where boxes overlap.
    MBitmap added(MVector2DT<int>(200, 40));
    // White added to black leaves the summed coverage in the red channel, so one channel is enough
    // to compare.
    added.Fill(MColor(0, 0, 0, 255));
    MDrawerToMBitmap addDrawer(&added);
    addDrawer.AlignedTextOut(font, rect, text, MSet<char>(), MColor(255, 255, 255, 255), MColorOp::Add);
    std::vector<int> const sum = Compose(font, rect, text, 0, 200, 40, added.ClipRect, false);
    wrong = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
        {
            // Untouched pixels are -1 in the composed image but stay black in the bitmap, hence
            // the lower limit of 0.
            int const e = std::max(0, sum[std::size_t(y) * 200 + x]);
            wrong += added.PixelAt(x, y).R != e;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(TextOut, MaskTextIsTheSaturatedSumOfTheGlyphsAndMatchesTheBitmapAlpha)
{
    MFont font;
    Load(font, 12);
    MRectT<int> const rect(1, 1, 150, 60);
    MAlphaMask mask;
    mask.Create(MVector2DT<int>(160, 64));
    // The clip is set in from the mask's edges and the bitmap below gets the same one, so both
    // targets cut the glyphs at the same pixels.
    mask.ClipRect = MRectT<int>(2, 3, 150, 50);
    mask.AlignedTextOut(rect, Sample, font, MSet<char>(MTextFlags::AlignCenter), MAlphaOp::Add{255});
    std::vector<int> const sum = Compose(font, rect, Sample, MTextFlags::AlignCenter, 160, 64, mask.ClipRect, false);
    std::vector<int> const max = Compose(font, rect, Sample, MTextFlags::AlignCenter, 160, 64, mask.ClipRect, true);
    MBitmap target(MVector2DT<int>(160, 64));
    target.Fill(MColor(0, 0, 0, 0));
    target.SetClipRect(mask.ClipRect);
    MDrawerToMBitmap drawer(&target);
    drawer.AlignedTextOut(font, rect, Sample, MSet<char>(MTextFlags::AlignCenter), MColor(255, 255, 255, 255),
                          MColorOp::Copy);
    int wrong = 0, compared = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 160; ++x)
        {
            std::size_t const i = std::size_t(y) * 160 + x;
            wrong += mask.At(x, y) != std::max(0, sum[i]);
            // Where no two glyphs overlap, the mask is the bitmap's alpha.
            if (sum[i] == max[i])
            {
                ++compared;
                wrong += mask.At(x, y) != target.PixelAt(x, y).A;
            }
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(compared, 1000);
    // A quarter Value adds a quarter of each coverage.
    MAlphaMask quarter;
    quarter.Create(MVector2DT<int>(160, 64));
    quarter.AlignedTextOut(rect, MStringT<60>("Q"), font, MSet<char>(), MAlphaOp::Add{63});
    std::vector<int> const q = Compose(font, rect, MStringT<60>("Q"), 0, 160, 64, quarter.ClipRect, false);
    // The factor is Value + 1, so 63 scales by 64 / 256: a coverage of 255 adds 63 and one of 128
    // adds 32. The flat index works because rows lie 160 apart with no padding.
    for (int i = 0; i < 160 * 64; ++i)
        wrong += quarter.Coverage[i] != (std::max(0, q[std::size_t(i)]) * 64 >> 8);
    EXPECT_EQ(wrong, 0);
}

TEST_F(TextOut, VerticalTextIsTheHorizontalMaskTurned)
{
    MFont font;
    Load(font, 12);
    MStringT<60> const text("Gain 12 dB");
    MVector2DT<int> const size = font.GetTextSize(text);
    ASSERT_GT(size.x, 20);
    // The horizontal text: centred in its own size on one line.
    std::vector<int> const flat = Compose(font, MRectT<int>(0, 0, size.x - 1, size.y - 1), text, 0x19, size.x, size.y,
                                          MRectT<int>(0, 0, size.x - 1, size.y - 1), false);
    for (char left : {char(1), char(0)})
    {
        MAlphaMask out;
        font.GetVerticalTextAlphaMask(text, out, left);
        // Width and height change places, and the loops below index out by the turned coordinates,
        // so a wrong size has to stop the test here.
        ASSERT_EQ(out.Width, size.y);
        ASSERT_EQ(out.Height, size.x);
        int wrong = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
            {
                // Left: (x, y) goes to (y, w - 1 - x); right: to (h - 1 - y, x).
                int const got = left ? out.At(y, size.x - 1 - x) : out.At(size.y - 1 - y, x);
                wrong += got != std::max(0, flat[std::size_t(y) * size.x + x]);
            }
        EXPECT_EQ(wrong, 0) << int(left);
    }
    MFont none;
    MAlphaMask out;
    // The mask starts with pixels of its own to show that a font without a processor empties the
    // output instead of leaving the old contents.
    out.Create(MVector2DT<int>(3, 3));
    none.GetVerticalTextAlphaMask(text, out, 1);
    EXPECT_EQ(out.Width, 0);
    EXPECT_EQ(out.Coverage, nullptr);
}

TEST_F(TextOut, NothingWithoutProcessorForAnInvalidOperationOrAnEmptyText)
{
    MFont font;
    Load(font, 12);
    MFont none;
    MBitmap target(MVector2DT<int>(40, 20));
    // Four different channel values, so that a stray write to any one channel is noticed by the
    // comparison at the end.
    target.Fill(MColor(1, 2, 3, 4));
    MDrawerToMBitmap drawer(&target);
    MRectT<int> const rect(0, 0, 39, 19);
    // Both the public call and the core are tried, since the core can also be reached directly and
    // must cope with such a font itself.
    drawer.AlignedTextOut(none, rect, MStringT<60>("abc"), MSet<char>(), MColor(255, 255, 255, 255), MColorOp::Copy);
    drawer.AlignedTextOutCore(none, rect, MStringT<60>("abc"), MSet<char>(), MColor(255, 255, 255, 255),
                              MColorOp::Copy);
    // Values just outside the valid range of 1 to 26 at both ends, plus one below zero and one far
    // above.
    for (int op : {-1, 0, 27, 99})
        drawer.AlignedTextOut(font, rect, MStringT<60>("abc"), MSet<char>(), MColor(255, 255, 255, 255),
                              static_cast<MColorOp::Enum>(op));
    drawer.AlignedTextOut(font, rect, MStringT<60>(""), MSet<char>(), MColor(255, 255, 255, 255), MColorOp::Copy);
    // Copy with alpha 0 would turn the glyph boxes transparent if it ran, so this proves that an
    // invisible colour returns before any pixel is written.
    drawer.AlignedTextOut(font, rect, MStringT<60>("abc"), MSet<char>(), MColor(255, 255, 255, 0), MColorOp::Copy);
    target.AlignedTextOut(rect, MStringT<60>("abc"), none, MSet<char>(), MColorOp::CopyOp{MColor(9, 9, 9, 255)});
    MAlphaMask mask;
    mask.Create(MVector2DT<int>(40, 20));
    mask.AlignedTextOut(rect, MStringT<60>("abc"), none, MSet<char>(), MAlphaOp::Add{255});
    // One check after all the calls: none may have changed a single pixel, whichever entry point
    // it used.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
        {
            ASSERT_EQ(target.PixelAt(x, y), MColor(1, 2, 3, 4));
            ASSERT_EQ(mask.At(x, y), 0);
        }
}

// A bottom drawer that records the core text calls.
struct RecordingDrawer : MDrawer
{
    // The arguments of one core call as they arrive at the bottom, with origins already added.
    // Flags and operation are plain ints for easy comparison.
    struct Call
    {
        MRectT<int> rect;
        MColor color;
        int flags, op;
    };
    // In painting order, which is what lets the tests tell the shadow from the text.
    std::vector<Call> calls;
    // Makes the core throw before it records anything.
    bool raise = false;
    void AlignedTextOutCore(MFont&, MRectT<int> rect, MStringT<60> const&, MSet<char> flags, MColor color,
                            MColorOp::Enum op) override
    {
        if (raise)
            throw std::runtime_error("boom");
        calls.push_back(Call{rect, color, int(flags.GetBits()), int(op)});
    }
};

// The observer is a plain function and can't carry state, so its reports land in this global; a
// test clears it before use.
std::vector<std::string> Reported;
void Observe(MStringT<60> const& text)
{
    Reported.push_back(Text(text));
}

TEST(MDrawerAlignedTextOut, ShadowFromLineHeight11InTheInvertedColourOnePixelRightAndDown)
{
    // The heights on either side of the limit: 10 paints the text alone, 11 paints a shadow first.
    for (int lineHeight : {10, 11})
    {
        TextTestSupport::FakeFont font(lineHeight, 8);
        RecordingDrawer bottom;
        // Two nested views, so that an origin added once too often or not at all shows. For the
        // left edge: 1 + 100 + 5 = 106.
        MDrawer view(&bottom, MVector2DT<int>(5, 7));
        MDrawer inner(&view, MVector2DT<int>(100, 200));
        inner.TextShadowAlpha = 128;
        inner.AlignedTextOut(font, MRectT<int>(1, 2, 30, 40), MStringT<60>("ab"), MSet<char>(MTextFlags::AlignCenter),
                             MColor(10, 20, 250, 255), MColorOp::Max);
        // Both origins are added: (105, 207).
        MRectT<int> const moved(106, 209, 135, 247);
        if (lineHeight == 10)
        {
            ASSERT_EQ(bottom.calls.size(), 1u);
        }
        else
        {
            ASSERT_EQ(bottom.calls.size(), 2u);
            EXPECT_EQ(bottom.calls[0].rect, MRectT<int>(107, 210, 136, 248));
            // Each channel is 255 minus the text's: 245, 235, 5. The alpha is (255 + 1) * 128 >> 8
            // = 128.
            EXPECT_EQ(bottom.calls[0].color, MColor(245, 235, 5, 128));
            EXPECT_EQ(bottom.calls[0].flags, MTextFlags::AlignCenter);
            EXPECT_EQ(bottom.calls[0].op, int(MColorOp::Max));
        }
        // The text must come last, or the shadow would lie on top of it.
        EXPECT_EQ(bottom.calls.back().rect, moved);
        EXPECT_EQ(bottom.calls.back().color, MColor(10, 20, 250, 255));
    }
    // The shadow's alpha follows the colour's: (128 + 1) * 128 >> 8 = 64;
    // one that comes out 0 draws no shadow: (254 + 1) * 1 >> 8.
    TextTestSupport::FakeFont font(11, 8);
    RecordingDrawer drawer;
    drawer.TextShadowAlpha = 128;
    drawer.AlignedTextOut(font, MRectT<int>(0, 0, 9, 9), MStringT<60>("a"), MSet<char>(), MColor(0, 0, 0, 128),
                          MColorOp::AlphaBlend);
    drawer.TextShadowAlpha = 1;
    drawer.AlignedTextOut(font, MRectT<int>(0, 0, 9, 9), MStringT<60>("a"), MSet<char>(), MColor(0, 0, 0, 254),
                          MColorOp::AlphaBlend);
    // Two calls from the first text, shadow and letters, and one from the second, whose shadow
    // alpha rounds down to 0.
    ASSERT_EQ(drawer.calls.size(), 3u);
    EXPECT_EQ(drawer.calls[0].color, MColor(255, 255, 255, 64));
    EXPECT_EQ(drawer.calls[2].color, MColor(0, 0, 0, 254));
}

TEST(MDrawerAlignedTextOut, IsTheExceptionBoundaryOfTextPainting)
{
    TextTestSupport::FakeFont font;
    RecordingDrawer drawer;
    drawer.raise = true;
    Reported.clear();
    // The observer is global to the process, so the previous one is kept and put back, or later
    // tests would report into this file's list.
    MFatalExceptionObserver const previous = MSetFatalExceptionObserver(&Observe);
    drawer.AlignedTextOut(font, MRectT<int>(0, 0, 9, 9), MStringT<60>("a"), MSet<char>(), MColor(0, 0, 0, 255),
                          MColorOp::AlphaBlend);
    MSetFatalExceptionObserver(previous);
    // The report names the method that caught the exception and not the exception's own text, so
    // "boom" does not appear.
    EXPECT_EQ(Reported, std::vector<std::string>{"SYSTEM EXCEPTION! MDrawer::AlignedTextOut"});
}

TEST_F(TextOut, NeitherTheBitmapNorTheMaskTextAllocatesOnceGlyphsAreCached)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    MFont font;
    Load(font, 12);
    MBitmap target(MVector2DT<int>(200, 60));
    MDrawerToMBitmap drawer(&target);
    MAlphaMask mask;
    mask.Create(MVector2DT<int>(200, 60));
    MRectT<int> const rect(0, 0, 199, 59);
    // A text longer than a string's inline room, shared by the sources.
    MStringT<60> const text = Sample;
    // The first painting renders and caches the glyphs, which may allocate. It has to stay outside
    // the trap.
    drawer.AlignedTextOut(font, rect, text, MSet<char>(), MColor(0, 0, 0, 255), MColorOp::AlphaBlend);
    long allocations = 0;
    {
        // The block limits what is counted: the number is read while the trap is alive, and the
        // expectation runs after it has gone.
        MAllocationTrap trap;
        // All 26 operations, with op & 3 turning through the alignments: 1 centre, 2 right, 3
        // justify, 4 left again.
        for (int op = 1; op <= 26; ++op)
            drawer.AlignedTextOut(font, rect, text, MSet<char>(static_cast<char>(op & 3)), MColor(40, 80, 120, 200),
                                  static_cast<MColorOp::Enum>(op));
        mask.AlignedTextOut(rect, text, font, MSet<char>(3), MAlphaOp::Add{200});
        mask.LineF(MVector2DT<double>(0.5, 1.25), MVector2DT<double>(150.0, 40.5), MAlphaOp::Add{255});
        (void)font.GetTextSize(text);
        allocations = trap.GetCount();
    }
    EXPECT_EQ(allocations, 0);
}

// --- goldens -------------------------------------------------------------

struct Golden
{
    // Serves both as the PNG's file name and as the tag of its lines in boxes.txt, so a rename
    // needs both rewritten.
    char const* name;
    int flags;
};
Golden const Goldens[] = {{"left", 0},    {"center", 1},         {"right", 2},
                          {"justify", 3}, {"vcenter_center", 9}, {"bottom_right", 6}};

std::string GoldenFolder()
{
    return DRIFT_TEXT_GOLDENS;
}

// Long enough to wrap in the 162 px rectangle and with a line feed as well, so justified text has
// both kinds of line end.
MStringT<60> const
    Paragraph("Sphinx of black quartz, judge my vow. The five boxing wizards jump quickly.\nPack my box.");

TEST_F(TextOut, GoldensPerAlignmentWithinOneLevelAndExactBoxes)
{
    // Being set is what counts: even an empty value switches to writing.
    bool const write = std::getenv("DRIFT_WRITE_TEXT_GOLDENS") != nullptr;
    std::ostringstream boxText;
    MFont font;
    Load(font, 13);
    for (Golden const& g : Goldens)
    {
        MBitmap target(MVector2DT<int>(170, 80));
        target.Fill(MColor(255, 255, 255, 255));
        MDrawerToMBitmap drawer(&target);
        MRectT<int> const rect(4, 3, 165, 76);
        drawer.AlignedTextOut(font, rect, Paragraph, MSet<char>(static_cast<char>(g.flags)), MColor(0, 0, 0, 255),
                              MColorOp::AlphaBlend);
        // Boxes go into one text for all alignments, in the order of Goldens, so reordering that
        // table also changes boxes.txt.
        for (Box const& b : Boxes(font, rect, Paragraph, g.flags))
            boxText << g.name << ' ' << b.x << ' ' << b.y << ' ' << b.w << ' ' << b.h << '\n';
        std::string const path = GoldenFolder() + "/" + g.name + ".png";
        if (write)
        {
            target.SavePNG(MPathText::Decode(path));
            // When writing there is nothing to compare yet, so the loop goes on to the next
            // alignment.
            continue;
        }
        MBitmap golden;
        golden.LoadPNG(MPathText::Decode(path));
        // Brings a golden that was loaded with a palette into direct colours before its pixels are
        // compared.
        golden.MakeNonpalletized();
        // The loops below read both bitmaps at the same coordinates, so unequal sizes have to end
        // the test first.
        ASSERT_EQ(golden.Width, target.Width) << g.name;
        ASSERT_EQ(golden.Height, target.Height) << g.name;
        int wrong = 0;
        for (int y = 0; y < target.Height; ++y)
            for (int x = 0; x < target.Width; ++x)
            {
                MColor const e = golden.PixelAt(x, y), a = target.PixelAt(x, y);
                // Untouched and fully inked pixels exactly, anti-aliased
                // ones within one level.
                bool const exact = e.R == 255 || e.R == 0;
                // Exact pixels compare all four channels. For the others red may differ by one, so
                // 120 accepts 119 to 121, and the pixel must be grey, which black text on white
                // has to be.
                wrong += exact ? a != e : std::abs(int(a.R) - int(e.R)) > 1 || a.R != a.G || a.G != a.B;
            }
        EXPECT_EQ(wrong, 0) << g.name;
    }
    std::string const boxesPath = GoldenFolder() + "/boxes.txt";
    if (write)
    {
        std::ofstream(boxesPath) << boxText.str();
        // Ends as skipped, so that a run that rewrote its own expectations isn't taken for a pass.
        GTEST_SKIP() << "goldens written to " << GoldenFolder();
    }
    // A missing file reads as empty text and so fails the comparison, since boxText is not empty.
    std::ifstream in(boxesPath);
    std::stringstream committed;
    committed << in.rdbuf();
    EXPECT_EQ(boxText.str(), committed.str());
}
} // namespace MTextOutTest
