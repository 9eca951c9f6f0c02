// The OpenGL drawer's pixels on Mesa (llvmpipe through an off-screen EGL
// context), against two independent references: the software drawer (blits,
// masks, rectangles, text, the cached disc and corner masks, and the shapes
// both drawers draw alike), and the ideal pictures of opengl_ref.py (exact
// shape areas) for every line, shape and graph. A scene passes when every
// pixel at least 2 pixels from any edge of the picture is within 2 of the
// reference in each channel, the anti-aliased band along the edges is
// within a mean of 24 per channel, and the shape's summed coverage is
// within 5 % of the reference's. A failing scene leaves the reference, the
// GL picture and their difference (times 4) as PNG files.
#include "GLTestContext.h"
#include "MOffscreenGLContext.h"

#include "DriftBuildPaths.h"
#include "drawer/MDrawerToMBitmap.h"
#include "drawer/RasterImages.h"
#include "fonts/MFont.h"
#include "text/MRenderingDrawer.h"
#include "geometry/MPolygon.h"
#include "mask/MAlphaMask.h"
#include "opengl/MDrawerOpenGL.h"
#include "opengl/MOpenGLFunctions.h"
#include "opengl/MOpenGLTexture.h"
#include "reference/GraphicsReference.h"
#include "streams/MMemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace MDrawerOpenGLPixelTest
{
// Both painters fill with this colour before a scene, and Judge measures coverage as the distance
// from it, so a reference made on another background cannot be compared.
MColor const Background(30, 40, 60, 255);

// The reference picture: RGB per pixel (real-valued for the ideal ones),
// and the coverage of the shape where it is known.
struct Reference
{
    int w = 0, h = 0;
    std::vector<float> rgb;
    std::vector<float> coverage; // empty: take the flat regions of rgb
};

// Leaves coverage empty, which tells Judge to find the flat regions from the three colour
// channels. Alpha is dropped, so a test that cares about it has to compare it separately.
Reference FromBitmap(MBitmap const& b)
{
    Reference r;
    r.w = b.Width;
    r.h = b.Height;
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x)
        {
            MColor const c = b.PixelAt(x, y);
            r.rgb.insert(r.rgb.end(), {float(c.R), float(c.G), float(c.B)});
        }
    return r;
}

// The far figures belong to pixels in flat regions of the reference, the edge figures to the rest.
// The two sums count covered pixels, with fractions, for the reference and the GL picture.
struct Verdict
{
    double farMax = 0, edgeMean = 0, referenceSum = 0, glSum = 0;
    int farCount = 0, edgeCount = 0;
    // Exact: every pixel within 2 (bitmaps and fills, whose texels and
    // edges fall on pixels); within 3 for masks and glyphs, where the
    // software drawer's integer blend rounds its weight once more.
    bool Passes(int strict, double coverageBound = 0.05) const
    {
        // A non-zero strict is the largest error allowed in any channel of any pixel, flat or
        // edge; the edge mean and the coverage sums then play no part.
        if (strict != 0)
            return std::max(farMax, edgeMax) <= double(strict);
        double const sumError = std::fabs(glSum - referenceSum);
        // The coverage bound is relative, with a floor for tiny shapes: at 0.05 a reference sum of
        // 200 pixels allows an error of 10, while a sum of 0.4 still allows 0.05 because the
        // maximum lifts it to 1.
        return farMax <= 2.0 && edgeMean <= 24.0 && sumError <= coverageBound * std::max(referenceSum, 1.0);
    }
    // Decides the verdict in strict mode; otherwise it is just reported by Describe.
    double edgeMax = 0;
};

// Turns three floats per pixel into four bytes with an opaque alpha. Ideal pictures hold real
// values, so each one is clamped and then rounded to the nearest byte.
std::vector<unsigned char> Bytes(Reference const& r)
{
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i < r.rgb.size(); i += 3)
        for (int c = 0; c < 4; ++c)
            out.push_back(c == 3 ? 255 : (unsigned char)std::lround(std::clamp(r.rgb[i + c], 0.0f, 255.0f)));
    return out;
}

// Compares the GL picture with the reference. The shape's summed coverage
// is measured along the colour's direction from the background.
Verdict Judge(Reference const& ref, MBitmap const& gl, MColor colour)
{
    Verdict v;
    // A pixel is flat when the 5 by 5 window around it, cut off at the picture's borders, holds a
    // single value. With a sharp vertical edge between columns 9 and 10, columns 8 to 11 count as
    // edge, while 7 and 12 are flat again because their windows stop at 9 and 10.
    auto flat = [&](int x, int y)
    {
        auto at = [&](int xx, int yy, int c)
        {
            std::size_t const i = std::size_t(yy * ref.w + xx);
            // With coverage known the channel is ignored, as there is one value per pixel; without
            // it the pixel's three colour channels are compared in turn.
            return ref.coverage.empty() ? ref.rgb[i * 3 + std::size_t(c)] : ref.coverage[i];
        };
        float const first = at(x, y, 0);
        // A partly covered pixel is always edge, even if its whole neighbourhood has the same
        // fraction, since anti-aliasing decides its value.
        if (!ref.coverage.empty() && first != 0.0f && first != 1.0f)
            return false;
        for (int yy = std::max(0, y - 2); yy <= std::min(ref.h - 1, y + 2); ++yy)
            for (int xx = std::max(0, x - 2); xx <= std::min(ref.w - 1, x + 2); ++xx)
                for (int c = 0; c < (ref.coverage.empty() ? 3 : 1); ++c)
                    if (at(xx, yy, c) != at(x, y, c))
                        return false;
        return true;
    };
    double const d[3] = {double(colour.R) - Background.R, double(colour.G) - Background.G,
                         double(colour.B) - Background.B};
    // Squared length of the step from background to colour. Projecting a pixel's own step on it
    // and dividing by this gives its coverage: for (250, 200, 30) the step is (220, 160, -30) and
    // norm is 74900, so a half-blended pixel (140, 120, 45) gives 37450 / 74900 = 0.5.
    double const norm = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    double edgeTotal = 0;
    for (int y = 0; y < ref.h; ++y)
        for (int x = 0; x < ref.w; ++x)
        {
            MColor const g = gl.PixelAt(x, y);
            double const got[3] = {double(g.R), double(g.G), double(g.B)};
            bool const isFlat = flat(x, y);
            for (int c = 0; c < 3; ++c)
            {
                double const expected = ref.rgb[std::size_t(y * ref.w + x) * 3 + std::size_t(c)];
                double const error = std::fabs(got[c] - expected);
                if (isFlat)
                    v.farMax = std::max(v.farMax, error);
                else
                {
                    edgeTotal += error;
                    v.edgeMax = std::max(v.edgeMax, error);
                }
                double const background[3] = {double(Background.R), double(Background.G), double(Background.B)};
                // A colour equal to the background has no direction to measure along; both sums
                // then stay 0 and agree, and the division by zero is avoided.
                if (norm > 0)
                {
                    v.glSum += (got[c] - background[c]) * d[c] / norm;
                    v.referenceSum += (expected - background[c]) * d[c] / norm;
                }
            }
            (isFlat ? v.farCount : v.edgeCount) += 1;
        }
    // The total was added up over three channels while edgeCount counts pixels, hence the factor
    // 3. A picture without edge pixels gets a mean of 0.
    v.edgeMean = v.edgeCount > 0 ? edgeTotal / (3.0 * v.edgeCount) : 0;
    return v;
}

std::string Describe(Verdict const& v)
{
    return "far max " + std::to_string(v.farMax) + " (" + std::to_string(v.farCount) + " pixels), edge mean " +
           std::to_string(v.edgeMean) + " max " + std::to_string(v.edgeMax) + " (" + std::to_string(v.edgeCount) +
           " pixels), summed coverage " + std::to_string(v.glSum) + " against " + std::to_string(v.referenceSum);
}

// Writes the three pictures of a failing scene; returns where.
std::string WriteDiff(std::string const& name, Reference const& ref, MBitmap const& gl)
{
    // The directory is created on demand, when a scene fails, so a passing run writes nothing. The
    // reference and the GL picture must have the same size: expected is indexed by the length of
    // actual, and all three files are written with the reference's dimensions.
    std::filesystem::create_directories(DRIFT_OPENGL_ARTIFACTS);
    std::string const base = std::string(DRIFT_OPENGL_ARTIFACTS) + "/" + name;
    std::vector<unsigned char> const expected = Bytes(ref);
    std::vector<unsigned char> actual(gl.Pixels, gl.Pixels + std::size_t(gl.Width) * std::size_t(gl.Height) * 4);
    std::vector<unsigned char> diff(actual.size());
    // Scaling by 4 makes small errors visible: a difference of 3 is drawn as 12, and from 64
    // upwards the value is held at 255 instead of wrapping round in the byte.
    for (std::size_t i = 0; i < actual.size(); ++i)
        diff[i] = i % 4 == 3 ? 255 : (unsigned char)std::min(255, 4 * std::abs(int(actual[i]) - int(expected[i])));
    // Copy scenes can leave translucent alpha in the buffer; an opaque one lets the PNG show the
    // colours as they were compared.
    for (std::size_t i = 3; i < actual.size(); i += 4)
        actual[i] = 255;
    RasterImages::WritePng(base + "-expected.png", ref.w, ref.h, expected);
    RasterImages::WritePng(base + "-opengl.png", ref.w, ref.h, actual);
    RasterImages::WritePng(base + "-diff.png", ref.w, ref.h, diff);
    return base + "-*.png";
}

// Reports through ADD_FAILURE, which does not leave the test, so the scenes after a failing one
// are still compared. WriteDiff stands inside the failure message and therefore runs just for a
// verdict that did not pass.
void ExpectClose(std::string const& name, Reference const& ref, MBitmap const& gl, MColor colour, int strict,
                 double coverageBound = 0.05)
{
    Verdict const v = Judge(ref, gl, colour);
    // DRIFT_OPENGL_VERBOSE=1 prints every scene's measures.
    if (char const* verbose = std::getenv("DRIFT_OPENGL_VERBOSE"); verbose != nullptr && *verbose == '1')
        std::printf("%s: %s\n", name.c_str(), Describe(v).c_str());
    if (!v.Passes(strict, coverageBound))
        ADD_FAILURE() << name << ": " << Describe(v) << "; pictures in " << WriteDiff(name, ref, gl);
}

// Paints a scene through the OpenGL drawer on an opaque background and
// reads it back.
MBitmap PaintGL(GLTestSupport::Frame const& frame, int w, int h, std::function<void(MDrawer&)> const& scene)
{
    // Each call gets a new drawer, but the frame's buffer is shared and still holds the previous
    // scene. The Copy fill replaces all of it, alpha included, before the scene runs. Rectangles
    // include their right and bottom pixels, hence w - 1 and h - 1. The frame must be the current
    // one and have the size w by h.
    MDrawerOpenGL drawer;
    drawer.StartPainting(MVector2DT<int>(w, h), MVector2DT<double>(1.0, 1.0));
    drawer.FillRectangle(MRectT<int>(0, 0, w - 1, h - 1), Background, MColorOp::Copy);
    scene(drawer);
    drawer.FinishPainting();
    return frame.Read();
}

// The same scene through the software drawer.
MBitmap PaintSoftware(int w, int h, std::function<void(MDrawer&)> const& scene)
{
    // Starts from the same background as PaintGL and takes the scene through the same MDrawer
    // interface, so one lambda can paint both pictures and differences come from the drawers
    // alone.
    MBitmap target(MVector2DT<int>(w, h));
    target.Fill(Background);
    MDrawerToMBitmap drawer(&target);
    scene(drawer);
    return target;
}

// The values depend on the position alone, so every run gets the same bitmap, and neighbouring
// texels differ, which makes a shift by one pixel show up. The casts wrap modulo 256: red at (22,
// 16) is 814 + 176 = 990, stored as 222.
MBitmap Pattern(int w, int h, bool translucent)
{
    MBitmap b(MVector2DT<int>(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.PixelAt(x, y) = MColor(std::uint8_t(37 * x + 11 * y), std::uint8_t(200 - 9 * x), std::uint8_t(15 * y + 3),
                                     std::uint8_t(translucent ? (x * 29 + y * 7) % 256 : 255));
    return b;
}

// The weights come from a fixed formula, so both drawers and every run see the same mask.
void RandomMask(MAlphaMask& mask, int w, int h)
{
    mask.Create(MVector2DT<int>(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mask.At(x, y) = std::uint8_t((x * 53 + y * 97 + x * y * 5) % 256);
    // These two entries make sure that a fully clear and a fully opaque weight both occur. They
    // need a mask at least two pixels wide.
    mask.At(0, 0) = 0;
    mask.At(1, 0) = 255;
}

// --- against the software drawer ----------------------------------------------

TEST(MDrawerOpenGLPixels, BlitsAndMasksMatchTheSoftwareDrawer)
{
    int const w = 64, h = 48;
    DRIFT_GL_FRAME_OR_SKIP(frame, w, h);
    MBitmap opaque = Pattern(23, 17, false), translucent = Pattern(23, 17, true);
    MAlphaMask mask;
    RandomMask(mask, 19, 13);
    MColor const ink(250, 200, 30, 255), pale(90, 220, 250, 150);
    struct Case
    {
        // The name is more than a label: it becomes part of the picture files' names, and the loop
        // below looks for "copy" in it to decide whether alpha is compared. A new Copy scene needs
        // that word in its name.
        char const* name;
        std::function<void(MDrawer&)> scene;
        MColor colour;
        int strict;
    } const cases[] = {
        {"bitblt-alphablend",
         [&](MDrawer& d) {
             // The target is 36 by 35 pixels and the bitmap 23 by 17, so the comparison also
             // covers what the drawers do where the bitmap has ended.
             d.BitBlt(MRectT<int>(5, 6, 40, 40), translucent, {0, 0}, 255, MColorOp::AlphaBlend);
         },
         ink, 2},
        {"bitblt-opacity",
         [&](MDrawer& d) {
             // An opaque bitmap at opacity 160, read from texel (3, 2) onwards, so the source
             // offset and the constant weight are tested together.
             d.BitBlt(MRectT<int>(5, 6, 40, 40), opaque, {3, 2}, 160, MColorOp::AlphaBlend);
         },
         ink, 2},
        {"bitblt-copy",
         [&](MDrawer& d) {
             d.BitBlt(MRectT<int>(30, 20, 60, 45), opaque, {0, 0}, 255, MColorOp::Copy);
         },
         ink, 2},
        {"patblt",
         [&](MDrawer& d) {
             // The source part is 10 by 8 texels and the target 60 by 42 pixels: six repeats fit
             // across exactly, while five fit down with 2 rows left over, so a cut-off repeat is
             // compared as well.
             d.PatBltFromRect(MRectT<int>(2, 3, 61, 44), translucent, MRectT<int>(4, 2, 13, 9), 255,
                              MColorOp::AlphaBlend);
         },
         ink, 2},
        {"mask-alphablend",
         [&](MDrawer& d) {
             d.AlphaMask(MRectT<int>(10, 10, 60, 40), mask, {0, 0}, pale, MColorOp::AlphaBlend);
         },
         pale, 3},
        {"mask-point",
         [&](MDrawer& d) {
             d.AlphaMask(MRectT<int>(3, 4, 30, 30), mask, {5, 3}, ink, MColorOp::AlphaBlend);
         },
         ink, 3},
        {"mask-copy",
         [&](MDrawer& d) {
             d.AlphaMask(MRectT<int>(10, 10, 60, 40), mask, {0, 0}, ink, MColorOp::Copy);
         },
         ink, 3},
        {"fill", [&](MDrawer& d) { d.FillRectangle(MRectT<int>(7, 5, 50, 30), pale, MColorOp::AlphaBlend); }, pale, 2},
        {"fill-copy", [&](MDrawer& d) { d.FillRectangle(MRectT<int>(7, 5, 50, 30), ink, MColorOp::Copy); }, ink, 2},
    };
    for (Case const& c : cases)
    {
        MBitmap const gl = PaintGL(frame, w, h, c.scene);
        MBitmap const sw = PaintSoftware(w, h, c.scene);
        ExpectClose(c.name, FromBitmap(sw), gl, c.colour, c.strict);
        if (std::string(c.name).find("copy") != std::string::npos)
        {
            // Copy writes the alpha too: the window's alpha is the
            // software drawer's.
            int worst = 0;
            // Judge looks at the colour channels alone, so a wrong alpha would pass ExpectClose;
            // this loop finds the largest alpha error in the picture.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    worst = std::max(worst, std::abs(int(gl.PixelAt(x, y).A) - int(sw.PixelAt(x, y).A)));
            EXPECT_LE(worst, 2) << c.name;
        }
    }
}

TEST(MDrawerOpenGLPixels, OutlinesAndCachedShapeMasksMatchTheSoftwareDrawer)
{
    int const w = 80, h = 64;
    DRIFT_GL_FRAME_OR_SKIP(frame, w, h);
    MColor const ink(250, 200, 30, 255), pale(90, 220, 250, 150);
    // The cached disc and corner masks are the drawer's own: the software
    // drawer paints the same masks with its AlphaMask and the same bands
    // with FillRectangle.
    {
        // Painted here and not through PaintGL, because the drawer has to outlive the painting:
        // its cached masks are read from it below.
        MDrawerOpenGL drawer;
        drawer.StartPainting(MVector2DT<int>(w, h), MVector2DT<double>(1.0, 1.0));
        drawer.FillRectangle(MRectT<int>(0, 0, w - 1, h - 1), Background, MColorOp::Copy);
        drawer.FillCircle(MVector2DT<int>(30, 30), 20, pale, MColorOp::AlphaBlend);
        drawer.FillRoundRectangle(MRectT<int>(50, 8, 77, 60), 9, ink, MColorOp::AlphaBlend);
        drawer.FinishPainting();
        MBitmap const gl = frame.Read();
        // The caches are indexed by radius minus one: the disc of radius 20 is entry 19 and the
        // corner of radius 9 is entry 8. Both are fetched after the painting that used them.
        MAlphaMask& disc = drawer.CircleMasks[19];
        MAlphaMask& corner = drawer.CornerMasks[8];
        MBitmap const sw =
            PaintSoftware(w, h,
                          [&](MDrawer& d)
                          {
                              // Centre (30, 30) with radius 20 covers 10 to 50 in both directions,
                              // 41 pixels each way.
                              d.AlphaMask(MRectT<int>(10, 10, 50, 50), disc, {0, 0}, pale, MColorOp::AlphaBlend);
                              d.AlphaMask(MRectT<int>(50, 8, 58, 16), corner, {0, 0}, ink, MColorOp::AlphaBlend);
                              // One mask holds all four corners, 9 pixels wide and high each, so
                              // the source offsets are 0 or 9: {0, 9} picks the lower left one for
                              // rows 52 to 60.
                              d.AlphaMask(MRectT<int>(50, 52, 58, 60), corner, {0, 9}, ink, MColorOp::AlphaBlend);
                              d.AlphaMask(MRectT<int>(69, 8, 77, 16), corner, {9, 0}, ink, MColorOp::AlphaBlend);
                              d.AlphaMask(MRectT<int>(69, 52, 77, 60), corner, {9, 9}, ink, MColorOp::AlphaBlend);
                              // Two bands between the corners, columns 59 to 68, and one across
                              // the full width, rows 17 to 51, complete the shape. Corners and
                              // bands meet without overlapping, so each pixel is blended once.
                              d.FillRectangle(MRectT<int>(59, 8, 68, 16), ink, MColorOp::AlphaBlend);
                              d.FillRectangle(MRectT<int>(59, 52, 68, 60), ink, MColorOp::AlphaBlend);
                              d.FillRectangle(MRectT<int>(50, 17, 77, 51), ink, MColorOp::AlphaBlend);
                          });
        ExpectClose("cached-masks", FromBitmap(sw), gl, ink, 3);
    }
    // One-pixel outlines (GL's smoothed lines; under Copy GL writes a smoothed
    // line's whole footprint, so only the blended outline is compared).
    auto scene = [&ink](MDrawer& d)
    {
        d.Rectangle(MRectT<int>(6, 5, 70, 50), ink, MColorOp::AlphaBlend);
        d.Rectangle(MRectT<int>(20, 20, 40, 30), ink, MColorOp::AlphaBlend);
    };
    // Strictness 0 selects the tolerant test, as a smoothed line may spread its weight differently
    // from the software drawer's full pixels while its summed coverage stays the same.
    ExpectClose("rectangle", FromBitmap(PaintSoftware(w, h, scene)), PaintGL(frame, w, h, scene), ink, 0);
}

TEST(MDrawerOpenGLPixels, TextMatchesTheSoftwareDrawersGlyphs)
{
    std::string const path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    int const w = 160, h = 48;
    DRIFT_GL_FRAME_OR_SKIP(frame, w, h);
    MFont::Init();
    {
        std::ifstream file(path, std::ios::binary);
        std::vector<char> const bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        MMemoryStream stream;
        stream.Write(bytes.data(), (long long)bytes.size());
        // The write leaves the stream behind the last byte; the load has to start from the first.
        stream.Seek(0, MStream::FromStart);
        MFont font;
        font.LoadFile(stream, 0, 0, -15.0, 0.0);
        ASSERT_NE(font.Processor, nullptr);
        MStringT<60> const text("Driftchamber: OpenGL text, wrapped at the right edge");
        MRectT<int> const box(4, 3, 150, 44);
        for (MColorOp::Enum op : {MColorOp::AlphaBlend, MColorOp::Copy})
        {
            // Copy runs with opaque ink and blending with alpha 200, so the blended pass also
            // tests the ink's own alpha on top of the glyph's weights.
            MColor const ink(250, 230, 120, op == MColorOp::Copy ? 255 : 200);
            MBitmap const gl =
                PaintGL(frame, w, h, [&](MDrawer& d) { d.AlignedTextOutCore(font, box, text, 1, ink, op); });
            // The software drawer's text output: the walker's glyph masks
            // blitted with its AlphaMask slot.
            MBitmap const sw =
                PaintSoftware(w, h,
                              [&](MDrawer& d)
                              {
                                  MRenderingStringSource source(text, &font);
                                  // The walker gets the same box, text, font and last argument 1
                                  // as the GL call above, so both pictures place their glyphs by
                                  // the same layout and the comparison is about the pixels.
                                  MRenderingDrawer walker(box, source, 1);
                                  MRenderingNextParams item;
                                  int glyphs = 0;
                                  while (walker.GetNext(item))
                                      if (item.Mask != nullptr)
                                      {
                                          ++glyphs;
                                          d.AlphaMask(MRectT<int>(item.X, item.Y, item.X + item.Mask->Width - 1,
                                                                  item.Y + item.Mask->Height - 1),
                                                      *item.Mask, {0, 0}, ink, op);
                                      }
                                  // Guards against an empty comparison: without glyphs both
                                  // pictures could be bare background and agree. The text has 45
                                  // characters other than spaces, so more than 30 must turn up.
                                  EXPECT_GT(glyphs, 30);
                              });
            ExpectClose(op == MColorOp::Copy ? "text-copy" : "text", FromBitmap(sw), gl, ink, 3);
        }
    }
    // The font and its stream belong to the block that has just ended, so they are destroyed
    // before the library is closed.
    MFont::Close();
}

// --- against the ideal pictures ------------------------------------------------

struct IdealScene
{
    // Selects the drawer call in PaintIdeal, the name in KindNames and the entry of the table of
    // shapes both drawers share, so all three must keep the same numbering.
    int kind = 0;
    MColor colour, second, background;
    int w = 0, h = 0;
    // The meaning depends on kind: coordinates, widths, radii or a point count, all stored as
    // doubles and cast to int where the drawer call takes integers.
    std::vector<double> params;
    Reference reference;
};

// Reads an 8-byte tag and a scene count, then for each scene its kind, three RGBA colours, size,
// parameter count, parameters, coverage and RGB. The order of the reads is the file format. Any
// mismatch gives an empty list, so the caller has one condition to test.
std::vector<IdealScene> ReadIdealScenes()
{
    std::ifstream file(DRIFT_OPENGL_REFERENCE, std::ios::binary);
    std::vector<unsigned char> const bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    GraphicsReference::Reader in(bytes);
    char magic[8] = {};
    in.Take(magic, 8);
    // The tag fills the array without a terminating zero, so the string is built with an explicit
    // length.
    if (!in.good || std::string(magic, 8) != "DCGLREF1")
        return {};
    std::uint32_t const count = in.Word();
    std::vector<IdealScene> scenes;
    // The count comes from the file; testing good as well ends the loop soon after the data run
    // out.
    for (std::uint32_t i = 0; i < count && in.good; ++i)
    {
        IdealScene s;
        s.kind = int(in.Word());
        unsigned char c[12] = {};
        in.Take(c, 12);
        s.colour = MColor(c[0], c[1], c[2], c[3]);
        s.second = MColor(c[4], c[5], c[6], c[7]);
        s.background = MColor(c[8], c[9], c[10], c[11]);
        s.w = int(in.Word());
        s.h = int(in.Word());
        std::uint32_t const n = in.Word();
        // Has to come before the resizes below, which allocate by these numbers. At the limit of
        // 4096 by 4096 a scene already takes 16777216 pixels with four floats each, 256 MiB. Words
        // too large for int turn negative and are caught by the first two tests.
        if (s.w <= 0 || s.h <= 0 || s.w > 4096 || s.h > 4096 || n > 100000)
            return {};
        s.params.resize(n);
        // The bytes go straight into the doubles, and further down into floats, with no
        // conversion, so the file must use the number format and byte order of the machine that
        // runs the test.
        in.Take(s.params.data(), n * sizeof(double));
        s.reference.w = s.w;
        s.reference.h = s.h;
        s.reference.coverage.resize(std::size_t(s.w) * std::size_t(s.h));
        s.reference.rgb.resize(std::size_t(s.w) * std::size_t(s.h) * 3);
        in.Take(s.reference.coverage.data(), s.reference.coverage.size() * sizeof(float));
        in.Take(s.reference.rgb.data(), s.reference.rgb.size() * sizeof(float));
        scenes.push_back(std::move(s));
    }
    // Bytes left over mean that writer and reader disagree about the layout, so they reject the
    // file just as a short one is rejected.
    return in.good && in.AtEnd() ? scenes : std::vector<IdealScene>();
}

// Kinds start at 1, so entry 0 is an empty placeholder. The order is that of the cases in
// PaintIdeal.
char const* const KindNames[] = {"",          "line",       "linef",         "lineto",   "rectangle", "roundrect",
                                 "circle",    "fillcircle", "fillroundrect", "triangle", "polygon",   "polygonf",
                                 "polylinef", "hpolyline",  "graph",         "interval", "gradient"};

// Paints one ideal scene with the drawer slot of its kind.
void PaintIdeal(IdealScene const& s, MDrawer& d)
{
    std::vector<double> const& p = s.params;
    auto line = [&](int width)
    {
        MLineParams params;
        params.Color = s.colour;
        params.Width = width;
        params.Op = MColorOp::AlphaBlend;
        return params;
    };
    // Collects count points from x, y pairs that begin at index from. The caller must make sure
    // that from + 2 * count does not go past the end of the parameters.
    auto points = [&](std::size_t from, std::size_t count)
    {
        MPolygonT<MVector2DT<double>> polygon;
        for (std::size_t i = 0; i < count; ++i)
            polygon.Add(MVector2DT<double>(p[from + 2 * i], p[from + 2 * i + 1]));
        return polygon;
    };
    // As above for calls with integer points; the cast cuts off a fraction instead of rounding it.
    auto ints = [&](std::size_t from, std::size_t count)
    {
        MPolygonT<MVector2DT<int>> polygon;
        for (std::size_t i = 0; i < count; ++i)
            polygon.Add(MVector2DT<int>(int(p[from + 2 * i]), int(p[from + 2 * i + 1])));
        return polygon;
    };
    auto rect = [&]
    {
        return MRectT<int>(int(p[0]), int(p[1]), int(p[2]), int(p[3]));
    };
    MColorOp::Enum const op = MColorOp::AlphaBlend;
    MVector2DT<int> const none(0, 0);
    switch (s.kind)
    {
    case 1:
        d.Line(MVector2DT<int>(int(p[0]), int(p[1])), MVector2DT<int>(int(p[2]), int(p[3])), line(int(p[4])));
        break;
    case 2:
        d.LineF(MVector2DT<double>(p[0], p[1]), MVector2DT<double>(p[2], p[3]), line(int(p[4])));
        break;
    case 3:
        // The width comes first, then the points. Seven parameters give three LineTo calls, at i =
        // 1, 3 and 5; testing i + 1 drops a coordinate that has no partner. LineFinish then ends
        // the path.
        for (std::size_t i = 1; i + 1 < p.size(); i += 2)
            d.LineTo(MVector2DT<int>(int(p[i]), int(p[i + 1])), line(int(p[0])));
        d.LineFinish();
        break;
    case 4:
        d.Rectangle(rect(), s.colour, op);
        break;
    case 5:
        d.RoundRectangle(rect(), int(p[4]), s.colour, op);
        break;
    case 6:
        d.Circle(MVector2DT<int>(int(p[0]), int(p[1])), int(p[2]), s.colour, op);
        break;
    case 7:
        d.FillCircle(MVector2DT<int>(int(p[0]), int(p[1])), int(p[2]), s.colour, op);
        break;
    case 8:
        d.FillRoundRectangle(rect(), int(p[4]), s.colour, op);
        break;
    case 9:
        d.FillTriangle(MVector2DT<int>(int(p[0]), int(p[1])), MVector2DT<int>(int(p[2]), int(p[3])),
                       MVector2DT<int>(int(p[4]), int(p[5])), s.colour, op);
        break;
    case 10:
    {
        // Every parameter is a coordinate here, so the point count is half their number. The cases
        // that start with a width take one off first and read from index 1.
        auto polygon = ints(0, p.size() / 2);
        d.FillPolygon(polygon, s.colour, op, none);
        break;
    }
    case 11:
    {
        auto polygon = points(0, p.size() / 2);
        d.FillPolygonF(polygon, s.colour, op, none);
        break;
    }
    case 12:
    {
        auto polygon = points(1, (p.size() - 1) / 2);
        d.PolyLineF(polygon, line(int(p[0])), none);
        break;
    }
    case 13:
    {
        auto polygon = points(1, (p.size() - 1) / 2);
        d.PaintHorizontalPolyLine(polygon, line(int(p[0])), none);
        break;
    }
    case 14:
    {
        auto polygon = points(1, (p.size() - 1) / 2);
        // Both colour arguments are the scene's one colour, so Judge can measure the summed
        // coverage along a single direction.
        d.PaintHorizontalGraph(polygon, int(p[0]), s.colour, s.colour, op, none);
        break;
    }
    case 15:
    {
        // The first parameter is the number of points in each outline. With n = 3 the upper one
        // takes indices 1 to 6 and the lower one 7 to 12.
        std::size_t const n = std::size_t(p[0]);
        auto upper = points(1, n);
        auto lower = points(1 + 2 * n, n);
        d.PaintHorizontalIntervalGraph(upper, lower, s.colour, op, none);
        break;
    }
    case 16:
        // The one kind that uses the second colour; the fifth parameter is cast to the
        // orientation.
        d.FillRectangleGradient(rect(), s.colour, s.second, MOrientation::Enum(int(p[4])), op);
        break;
    default:
        ADD_FAILURE() << "unknown scene kind " << s.kind;
    }
}

TEST(MDrawerOpenGLPixels, LinesShapesAndGraphsMatchTheirIdealPictures)
{
    std::vector<IdealScene> const scenes = ReadIdealScenes();
    // Checked before the skip for a missing GL context, so a broken reference file fails the test
    // on machines without GL too.
    ASSERT_FALSE(scenes.empty()) << "reference file missing or malformed: " << DRIFT_OPENGL_REFERENCE;
    // This small frame serves the skip check; the scenes are painted into frames of their own size
    // below.
    DRIFT_GL_FRAME_OR_SKIP(frame, 8, 8);
    int index = 0;
    for (IdealScene const& s : scenes)
    {
        // PaintGL fills with the constant, not with the colour from the file, so a scene made on
        // another background would differ everywhere.
        ASSERT_EQ(s.background, Background);
        // Resizes the shared context's buffer to the scene, because Read returns the whole buffer
        // and Judge needs pictures of equal size. The nested frame saves the limits set by the
        // outer one and puts those back at the end of each pass.
        GLTestSupport::Frame sized(s.w, s.h);
        ASSERT_TRUE(sized.IsValid());
        MBitmap const gl = PaintGL(sized, s.w, s.h, [&](MDrawer& d) { PaintIdeal(s, d); });
        // The running index keeps the picture files apart when several scenes have the same kind.
        std::string const name = std::to_string(index++) + "-" + KindNames[s.kind];
        // A gradient is judged pixel by pixel: its colour, not its area,
        // varies. A circle's outline is a GL line loop of segments about a
        // pixel and a half long, and GL's smoothed lines fade at their ends,
        // so every join of the loop is light: on llvmpipe small outlines
        // keep 91 to 96 % of the ring's area, and are held to 10 %.
        ExpectClose(name, s.reference, gl, s.colour, s.kind == 16 ? 2 : 0, s.kind == 6 ? 0.10 : 0.05);
        // Where the software drawer draws the same shape, the two drawers
        // are held to each other as well: outlined and filled rectangles,
        // rounded rectangles, discs, polygons, intervals and gradients.
        // Lines (the software drawer's own one-pixel walk, which ignores
        // widths), circle outlines, triangles (grown half a pixel here) and
        // graphs (the software fill takes the outline's pixels) differ by
        // design and are held to the ideal pictures only.
        static constexpr bool same[17] = {false, false, false, false, true,  true,  false, true, true,
                                          false, true,  true,  false, false, false, true,  true};
        if (same[s.kind])
        {
            MBitmap const sw = PaintSoftware(s.w, s.h, [&](MDrawer& d) { PaintIdeal(s, d); });
            // The software picture brings no coverage, so flat regions are found from its colours.
            // Strictness is 0 even for gradients: where their neighbouring colours differ, pixels
            // count as edge and are held to the mean. The suffix keeps these files from
            // overwriting those of the ideal comparison.
            ExpectClose(name + "-software", FromBitmap(sw), gl, s.colour, 0);
        }
    }
}

// --- textures on the real GL --------------------------------------------------

TEST(MDrawerOpenGLPixels, TiledBitmapsDrawAsTheWholeTexture)
{
    int const w = 96, h = 64;
    DRIFT_GL_FRAME_OR_SKIP(frame, w, h);
    MBitmap const bitmap = Pattern(45, 37, true);
    auto scene = [&](MBitmap& b)
    {
        return [&b](MDrawer& d)
        {
            d.BitBlt(MRectT<int>(2, 3, 60, 60), b, {0, 0}, 255, MColorOp::AlphaBlend);
            // Repeats the whole bitmap, 45 by 37, over 46 by 64 pixels, so the seams between
            // repeats are drawn as well as those between tiles. It overlaps the first blit, which
            // makes the order of the two calls matter.
            d.PatBltFromRect(MRectT<int>(50, 0, 95, 63), b, MRectT<int>(0, 0, 44, 36), 200, MColorOp::AlphaBlend);
        };
    };
    // The two paintings use separate copies of a bitmap that is never drawn itself, so the texture
    // made under one size limit is not there to be used under the other.
    MBitmap whole = bitmap;
    MBitmap const one = PaintGL(frame, w, h, scene(whole));
    // Has to follow the frame's constructor, which sets the limit from the real GL, and the first
    // painting, which needs the bitmap whole. The frame's destructor restores the saved limit, so
    // later tests do not see 16.
    MDrawerOpenGL::MaxTextureSize = 16;
    MBitmap tiled = bitmap;
    MBitmap const tiles = PaintGL(frame, w, h, scene(tiled));
    EXPECT_TRUE(MDrawerOpenGL::NPOTTexturesSupported);
    // The reference is the GL picture of the undivided texture, not the software drawer's, so what
    // is tested is the division alone.
    ExpectClose("tiled", FromBitmap(one), tiles, MColor(255, 255, 255, 255), 2);
    ASSERT_NE(tiled.Texture, nullptr);
    // With a limit of 16, the width 45 needs three pieces (16, 16 and 13) and the height 37 also
    // three (16, 16 and 5), which makes 9.
    EXPECT_EQ(tiled.Texture->SubTextures.GetCount(), 9);
}

TEST(MDrawerOpenGLPixels, AnErrorLeftByALineDoesNotTurnOffTexturesOfAnySize)
{
    DRIFT_GL_FRAME_OR_SKIP(frame, 32, 32);
    MBitmap bitmap = Pattern(7, 5, false);
    MBitmap const image = PaintGL(frame, 32, 32,
                                  [&](MDrawer& d)
                                  {
                                      MLineParams zero;
                                      zero.Color = MColor(255, 255, 255, 255);
                                      zero.Width = 0; // GL_INVALID_VALUE, left unread
                                      d.Line(MVector2DT<int>(0, 0), MVector2DT<int>(10, 10), zero);
                                      // GL keeps an error until glGetError reads it. The bitmap is
                                      // drawn for the first time right after the failing line, so
                                      // its texture is made while that error is still pending and
                                      // must not be blamed for it.
                                      d.BitBlt(MRectT<int>(10, 10, 16, 14), bitmap, {0, 0}, 255, MColorOp::Copy);
                                  });
    EXPECT_TRUE(MDrawerOpenGL::NPOTTexturesSupported);
    ASSERT_NE(bitmap.Texture, nullptr);
    // The texture keeps the bitmap's own 7 by 5 texels; rounding up to powers of two would have
    // given 8 by 8.
    EXPECT_EQ(bitmap.Texture->TextureSize, MVector2DT<int>(7, 5));
    // The bitmap covers columns 10 to 16 and rows 10 to 14, so its last texel (6, 4) lands on (16,
    // 14). A texture stretched or cut short would miss it.
    EXPECT_EQ(image.PixelAt(16, 14), bitmap.PixelAt(6, 4));
}

TEST(MDrawerOpenGLPixels, ASharedContextDrawsTheTexturesOfTheFirstWithoutUploads)
{
    DRIFT_GL_FRAME_OR_SKIP(frame, 40, 30);
    MBitmap bitmap = Pattern(9, 8, false);
    auto scene = [&](MDrawer& d)
    {
        d.BitBlt(MRectT<int>(3, 4, 11, 11), bitmap, {0, 0}, 255, MColorOp::Copy);
    };
    // This painting in the first context makes the bitmap's texture, which the second context is
    // then expected to use.
    MBitmap const first = PaintGL(frame, 40, 30, scene);
    MOffscreenGLContext second(GLTestSupport::SharedContext());
    ASSERT_TRUE(second.IsValid()) << second.GetError();
    ASSERT_TRUE(second.SetFrameSize(40, 30));
    // Read after the first painting, so its uploads are part of the starting value and any later
    // increase comes from the second context.
    long long const uploads = MOpenGLTexture::Uploads;
    // The steps of PaintGL are repeated by hand because that function reads back through the
    // shared context, while this picture is in the second one's buffer.
    MDrawerOpenGL drawer;
    drawer.StartPainting(MVector2DT<int>(40, 30), MVector2DT<double>(1.0, 1.0));
    drawer.FillRectangle(MRectT<int>(0, 0, 39, 29), Background, MColorOp::Copy);
    scene(drawer);
    drawer.FinishPainting();
    glFinish();
    std::vector<unsigned char> const pixels = second.ReadPixels();
    EXPECT_EQ(MOpenGLTexture::Uploads, uploads);
    // Compared byte for byte, alpha included, with no tolerance: the same calls on the same GL
    // should give the same picture.
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), first.Pixels));
    // The second context was current for the drawing above. The shared one is made current again
    // because later tests draw through it.
    ASSERT_TRUE(GLTestSupport::SharedContext()->MakeCurrent());
}
} // namespace MDrawerOpenGLPixelTest

namespace MDrawerOpenGLPixelTest
{
TEST(MDrawerOpenGLPixels, AnUnchangedSecondFrameUploadsNothing)
{
    DRIFT_GL_FRAME_OR_SKIP(frame, 64, 48);
    MBitmap bitmap = Pattern(20, 12, true);
    MAlphaMask mask;
    RandomMask(mask, 9, 7);
    auto scene = [&](MDrawer& d)
    {
        d.BitBlt(MRectT<int>(1, 1, 30, 30), bitmap, {0, 0}, 255, MColorOp::AlphaBlend);
        d.PatBltFromRect(MRectT<int>(30, 0, 63, 47), bitmap, MRectT<int>(2, 2, 9, 9), 255, MColorOp::AlphaBlend);
        d.AlphaMask(MRectT<int>(5, 30, 20, 40), mask, {0, 0}, MColor(1, 2, 3, 255), MColorOp::AlphaBlend);
        d.FillCircle(MVector2DT<int>(40, 30), 9, MColor(9, 8, 7, 200), MColorOp::AlphaBlend);
    };
    // One drawer paints all the frames of this test, so the disc mask it cached in the first frame
    // can be used again in the next.
    MDrawerOpenGL drawer;
    auto paint = [&]
    {
        drawer.StartPainting(MVector2DT<int>(64, 48), MVector2DT<double>(1.0, 1.0));
        drawer.FillRectangle(MRectT<int>(0, 0, 63, 47), Background, MColorOp::Copy);
        scene(drawer);
        drawer.FinishPainting();
        return frame.Read();
    };
    // The counter runs on through the whole process, so earlier tests have already raised it; the
    // checks use the difference from this value.
    long long const start = MOpenGLTexture::Uploads;
    MBitmap const first = paint();
    // The bitmap, its tiled part, the mask and the drawer's disc mask.
    EXPECT_EQ(MOpenGLTexture::Uploads - start, 4);
    MBitmap const second = paint();
    EXPECT_EQ(MOpenGLTexture::Uploads - start, 4);
    // All 64 * 48 * 4 = 12288 bytes must agree, which shows that the frame without uploads still
    // drew everything and did not merely skip work.
    EXPECT_TRUE(std::equal(first.Pixels, first.Pixels + 64 * 48 * 4, second.Pixels));
    // Marked modified, a bitmap is uploaded again and its part with it.
    bitmap.SetModified();
    paint();
    // Four uploads from the first frame plus two, for the bitmap and its tiled part. The mask and
    // the disc mask were not modified, so they add none.
    EXPECT_EQ(MOpenGLTexture::Uploads - start, 6);
}
} // namespace MDrawerOpenGLPixelTest
