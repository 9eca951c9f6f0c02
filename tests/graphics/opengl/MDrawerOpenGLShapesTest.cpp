// The OpenGL drawer's lines, shapes and graphs as the GL calls they make,
// read from a recording function table (no context).
#include "RecordingGL.h"

#include "geometry/MPolygon.h"
#include "opengl/MDrawerOpenGL.h"
#include "opengl/MOpenGLTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace MDrawerOpenGLShapesTest
{
using RecordingGLSupport::Call;
using RecordingGLSupport::RecordingGL;

// Builds the expected text through Call::Text(), so a test lists a name and numbers and leaves the
// formatting to Call. GL enum constants pass through as doubles like the other arguments. The
// remaining three fields of the call stay empty.
std::string T(char const* name, std::initializer_list<double> args)
{
    return Call{name, std::vector<double>(args), {}, {}, {}}.Text();
}

// Line parameters with alpha blending unless a test names another operation; the chain test names
// one for each point to see which of them reaches GL.
MLineParams Params(MColor color, int width, MColorOp::Enum op = MColorOp::AlphaBlend)
{
    MLineParams p;
    p.Color = color;
    p.Width = width;
    p.Op = op;
    return p;
}

// Adds the points in list order, which the tests rely on when they read vertices back by index.
// Callers spell out the point type, P for the floating-point overloads and PI for the integer
// ones.
template <class Point>
MPolygonT<Point> Polygon(std::initializer_list<Point> points)
{
    MPolygonT<Point> polygon;
    for (Point const& p : points)
        polygon.Add(p);
    return polygon;
}

using P = MVector2DT<double>;
using PI = MVector2DT<int>;

// A drawer inside an open frame, with the recording table in place and the
// frame's own calls forgotten.
struct Frame
{
    // Declared before the drawer on purpose: members are constructed in order and destroyed in
    // reverse, so the table exists before the drawer is built and outlives its destructor.
    RecordingGL gl;
    MDrawerOpenGL drawer;
    Frame()
    {
        // The scale is 1.0 on both axes. Forget() must follow StartPainting, or the checks for an
        // empty record would see the calls that open the frame.
        drawer.StartPainting(MVector2DT<int>(400, 300), MVector2DT<double>(1.0, 1.0));
        gl.Forget();
    }
};

// The array draws alone. Shapes sent between Begin and End do not show up here, so an empty result
// also tells that a shape took the immediate path or a cached mask.
std::vector<Call> Draws(RecordingGL const& gl)
{
    return gl.Named("DrawArrays");
}

// The first LineTo sets colour, blending and width and opens the strip. Later points send just a
// colour and a vertex, so the widths 5 and 7 and the operations Copy and Invert leave no trace. GL
// does not accept a width or blend change between Begin and End, so these have to be settled
// before the strip starts.
TEST(MDrawerOpenGLLines, AChainIsOneStripWithTheWidthAndOperationOfItsFirstPoint)
{
    Frame f;
    f.drawer.LineTo(PI(10, 10), Params(MColor(1, 2, 3, 255), 2, MColorOp::Add));
    f.drawer.LineTo(PI(20, 10), Params(MColor(4, 5, 6, 255), 5, MColorOp::Copy));
    f.drawer.LineTo(PI(20, 20), Params(MColor(7, 8, 9, 255), 7, MColorOp::Invert));
    f.drawer.LineFinish();
    std::vector<std::string> const expected = {
        T("Color4ub", {1, 2, 3, 255}), T("BlendFunc", {GL_SRC_ALPHA, GL_ONE}),
        T("LineWidth", {2}),           T("Begin", {GL_LINE_STRIP}),
        T("Vertex2i", {10, 10}),       T("Color4ub", {4, 5, 6, 255}),
        T("Vertex2i", {20, 10}),       T("Color4ub", {7, 8, 9, 255}),
        T("Vertex2i", {20, 20}),       T("End", {}),
    };
    // The filter keeps calls of different names in the order they were made, so this checks the
    // sequence and not merely the presence of each call.
    EXPECT_EQ(f.gl.Texts({"Color4ub", "BlendFunc", "LineWidth", "Begin", "Vertex2i", "End"}), expected);
    EXPECT_EQ(f.drawer.LinePointCount, 0);
    // LineFinish without a chain still ends a primitive.
    f.gl.Forget();
    f.drawer.LineFinish();
    EXPECT_EQ(f.gl.Texts(), (std::vector<std::string>{T("End", {})}));
    EXPECT_EQ(f.drawer.LinePointCount, 0);
}

TEST(MDrawerOpenGLLines, SegmentsAreOneLinesPrimitiveOfTheirWidth)
{
    Frame f;
    f.drawer.Line(PI(1, 2), PI(30, 4), Params(MColor(9, 9, 9, 90), 3));
    f.drawer.LineF(P(1.25, 2.5), P(30.75, 4), Params(MColor(9, 9, 9, 90), 1));
    EXPECT_EQ(f.gl.Texts({"LineWidth", "Begin", "Vertex2i", "Vertex2f"}),
              (std::vector<std::string>{T("LineWidth", {3}), T("Begin", {GL_LINES}), T("Vertex2i", {1, 2}),
                                        T("Vertex2i", {30, 4}), T("LineWidth", {1}), T("Begin", {GL_LINES}),
                                        T("Vertex2f", {1.25, 2.5}), T("Vertex2f", {30.75, 4})}));
}

TEST(MDrawerOpenGLShapes, RectanglesTakeTheirCornersInOrder)
{
    // The first rectangle names its bottom right corner before its top left one. Both orders must
    // give the same calls, so the corners are sorted before drawing.
    Frame f;
    f.drawer.Rectangle(MRectT<int>(20, 15, 5, 3), MColor(1, 1, 1, 255), MColorOp::AlphaBlend);
    std::vector<std::string> const reversed = f.gl.Texts({"Begin", "Vertex2i"});
    f.gl.Forget();
    f.drawer.Rectangle(MRectT<int>(5, 3, 20, 15), MColor(1, 1, 1, 255), MColorOp::AlphaBlend);
    EXPECT_EQ(f.gl.Texts({"Begin", "Vertex2i"}), reversed);
    EXPECT_EQ(reversed,
              (std::vector<std::string>{T("Begin", {GL_LINE_LOOP}), T("Vertex2i", {5, 3}), T("Vertex2i", {20, 3}),
                                        T("Vertex2i", {20, 15}), T("Vertex2i", {5, 15})}));
    f.gl.Forget();
    // Rectangles include their last pixel, and a fill reaches half a unit beyond the pixel
    // centres: x from 5 - 0.5 to 20 + 0.5 is 16 pixels, y from 3 - 0.5 to 15 + 0.5 is 13. The
    // outline above stays on the whole coordinates.
    f.drawer.FillRectangle(MRectT<int>(20, 15, 5, 3), MColor(1, 1, 1, 255), MColorOp::AlphaBlend);
    EXPECT_EQ(f.gl.Texts({"Begin", "Vertex2f"}),
              (std::vector<std::string>{T("Begin", {GL_QUADS}), T("Vertex2f", {4.5, 2.5}), T("Vertex2f", {20.5, 2.5}),
                                        T("Vertex2f", {20.5, 15.5}), T("Vertex2f", {4.5, 15.5})}));
}

TEST(MDrawerOpenGLShapes, GradientsRunEdgeToEdgeAndAnInvertedOneDrawsNothing)
{
    Frame f;
    MColor const from(10, 20, 30, 255), to(200, 100, 0, 128);
    // Each colour is set once and holds for the two vertices after it, so the vertex order depends
    // on the orientation. Horizontal sends the left edge and then the right one; vertical sends
    // the top edge and then the bottom one.
    f.drawer.FillRectangleGradient(MRectT<int>(0, 0, 9, 4), from, to, MOrientation::Horizontal, MColorOp::AlphaBlend);
    EXPECT_EQ(f.gl.Texts({"Color4ub", "Vertex2f"}),
              (std::vector<std::string>{T("Color4ub", {10, 20, 30, 255}), T("Vertex2f", {-0.5, -0.5}),
                                        T("Vertex2f", {-0.5, 4.5}), T("Color4ub", {200, 100, 0, 128}),
                                        T("Vertex2f", {9.5, 4.5}), T("Vertex2f", {9.5, -0.5})}));
    f.gl.Forget();
    f.drawer.FillRectangleGradient(MRectT<int>(0, 0, 9, 4), from, to, MOrientation::Vertical, MColorOp::AlphaBlend);
    EXPECT_EQ(f.gl.Texts({"Color4ub", "Vertex2f"}),
              (std::vector<std::string>{T("Color4ub", {10, 20, 30, 255}), T("Vertex2f", {-0.5, -0.5}),
                                        T("Vertex2f", {9.5, -0.5}), T("Color4ub", {200, 100, 0, 128}),
                                        T("Vertex2f", {9.5, 4.5}), T("Vertex2f", {-0.5, 4.5})}));
    f.gl.Forget();
    // Here x runs from 9 to 0. Unlike FillRectangle, the gradient does not sort its corners, and
    // it returns before making a single GL call.
    f.drawer.FillRectangleGradient(MRectT<int>(9, 0, 0, 4), from, to, MOrientation::Horizontal, MColorOp::AlphaBlend);
    EXPECT_TRUE(f.gl.Texts().empty());
}

// The arguments are the radius, the number of inner points and the kind of table. Three points
// split the quarter circle into four steps, at 22.5, 45 and 67.5 degrees; the ends at 0 and 90
// degrees are not in the table.
TEST(MDrawerOpenGLShapes, QuarterCircleTablesOfBothKinds)
{
    MDrawerOpenGL drawer;
    drawer.ComputeTempSinCos(10.0, 3, 0);
    double const pi = 3.14159265358979323846;
    for (int i = 0; i < 3; ++i)
    {
        double const angle = (i + 1) * (pi / 2) / 4;
        EXPECT_NEAR(drawer.TempA[i], 10 * std::sin(angle), 1e-12);
        EXPECT_NEAR(drawer.TempB[i], 10 * std::cos(angle), 1e-12);
    }
    // Kind 1 measures from the corner of the enclosing square instead of from the centre, and
    // swaps sine and cosine: 2 - 2 * cos(45°) is about 0.586. This call needs one entry, so the
    // list's count of 3 does not say how many entries belong to the latest call.
    drawer.ComputeTempSinCos(2.0, 1, 1);
    EXPECT_NEAR(drawer.TempA[0], 2 - 2 * std::cos(pi / 4), 1e-12);
    EXPECT_NEAR(drawer.TempB[0], 2 - 2 * std::sin(pi / 4), 1e-12);
    // The lists only grow.
    EXPECT_EQ(drawer.TempA.GetCount(), 3);
}

TEST(MDrawerOpenGLShapes, RoundRectangleOutlinesAreLoopsOfFourPointsAPixelOfRadius)
{
    Frame f;
    // Radius 0 falls back to a plain loop of four integer vertices and makes no arc.
    f.drawer.RoundRectangle(MRectT<int>(0, 0, 20, 10), 0, MColor(1, 1, 1, 255), MColorOp::AlphaBlend);
    EXPECT_EQ(f.gl.Texts({"Begin"}), (std::vector<std::string>{T("Begin", {GL_LINE_LOOP})}));
    EXPECT_EQ(f.gl.Named("Vertex2i").size(), 4u);
    f.gl.Forget();
    f.drawer.RoundRectangle(MRectT<int>(0, 0, 20, 10), 3, MColor(1, 1, 1, 255), MColorOp::AlphaBlend);
    std::vector<Call> draws = Draws(f.gl);
    // ASSERT stops the test here on a wrong count, so the indexing below cannot run past the end.
    ASSERT_EQ(draws.size(), 1u);
    // Each corner has r + 2 points, its r inner ones and two ends: 4 * (3 + 2) = 20. With radius 6
    // below the same rule gives 4 * 8 = 32.
    EXPECT_EQ(draws[0].args, (std::vector<double>{GL_LINE_LOOP, 0, 20}));
    EXPECT_EQ(draws[0].vertices[0], 3.f); // (x1 + r, y1)
    // Vertices are stored flat as x, y pairs, so index 2 is the x of the second point: x2 - r = 20
    // - 3.
    EXPECT_EQ(draws[0].vertices[2], 17.f);
    // A radius larger than half the rectangle is used as it is.
    f.gl.Forget();
    f.drawer.RoundRectangle(MRectT<int>(0, 0, 4, 4), 6, MColor(1, 1, 1, 255), MColorOp::AlphaBlend);
    draws = Draws(f.gl);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[2], 32);
    // The first point is at 0 + 6 and the second at 4 - 6 = -2, so the top edge runs backwards.
    // The outline does not limit its radius, whereas FillRoundRectangle does.
    EXPECT_EQ(draws[0].vertices[0], 6.f);
    EXPECT_EQ(draws[0].vertices[2], -2.f);
}

TEST(MDrawerOpenGLShapes, FilledRoundRectanglesUseCachedCornersUpTo64AndStripsAbove)
{
    Frame f;
    MColor const c(50, 60, 70, 255);
    // (0, 0, 9, 5) with radius 10: r' = (6 - 1) / 2 = 2: four 2 x 2 corner
    // pieces of a 4 x 4 mask and three rectangles.
    f.drawer.FillRoundRectangle(MRectT<int>(0, 0, 9, 5), 10, c, MColorOp::AlphaBlend);
    // Masks are indexed by radius - 1, and a corner mask is 2r wide. The index uses the reduced
    // radius 2, not the 10 that was asked for.
    EXPECT_EQ(f.drawer.CornerMasks[1].Width, 4);
    std::vector<Call> const uploads = f.gl.Named("TexImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    // Argument 3 of glTexImage2D is the texture width.
    EXPECT_EQ(uploads[0].args[3], 4);
    std::vector<std::string> const quads = f.gl.Texts({"Vertex2f"});
    // The seven quads cover the 10 x 6 pixels once each: corners 4 * 4 = 16, top and bottom bands
    // 2 * 12 = 24, middle band 10 * 2 = 20, together 60. An overlap would blend a translucent
    // colour twice and show as a darker or denser patch.
    std::vector<std::string> const expected = {
        // corners: (0,0,1,1), (0,4,1,5), (8,0,9,1), (8,4,9,5)
        T("Vertex2f", {-0.5, -0.5}),
        T("Vertex2f", {1.5, -0.5}),
        T("Vertex2f", {1.5, 1.5}),
        T("Vertex2f", {-0.5, 1.5}),
        T("Vertex2f", {-0.5, 3.5}),
        T("Vertex2f", {1.5, 3.5}),
        T("Vertex2f", {1.5, 5.5}),
        T("Vertex2f", {-0.5, 5.5}),
        T("Vertex2f", {7.5, -0.5}),
        T("Vertex2f", {9.5, -0.5}),
        T("Vertex2f", {9.5, 1.5}),
        T("Vertex2f", {7.5, 1.5}),
        T("Vertex2f", {7.5, 3.5}),
        T("Vertex2f", {9.5, 3.5}),
        T("Vertex2f", {9.5, 5.5}),
        T("Vertex2f", {7.5, 5.5}),
        // bands: (2,0,7,1), (2,4,7,5), (0,2,9,3)
        T("Vertex2f", {1.5, -0.5}),
        T("Vertex2f", {7.5, -0.5}),
        T("Vertex2f", {7.5, 1.5}),
        T("Vertex2f", {1.5, 1.5}),
        T("Vertex2f", {1.5, 3.5}),
        T("Vertex2f", {7.5, 3.5}),
        T("Vertex2f", {7.5, 5.5}),
        T("Vertex2f", {1.5, 5.5}),
        T("Vertex2f", {-0.5, 1.5}),
        T("Vertex2f", {9.5, 1.5}),
        T("Vertex2f", {9.5, 3.5}),
        T("Vertex2f", {-0.5, 3.5}),
    };
    EXPECT_EQ(quads, expected);
    // The corner mask is made once: drawn again, nothing is uploaded.
    f.gl.Forget();
    // Another place and size but the same final radius 2, so the mask from the first call is found
    // again.
    f.drawer.FillRoundRectangle(MRectT<int>(10, 10, 30, 30), 2, c, MColorOp::AlphaBlend);
    EXPECT_TRUE(f.gl.Named("TexImage2D").empty());
    // A one-pixel-wide rectangle has no corner to round.
    f.gl.Forget();
    // With a width of one pixel the limit is (1 - 1) / 2 = 0, which leaves one untextured quad.
    f.drawer.FillRoundRectangle(MRectT<int>(0, 0, 0, 9), 5, c, MColorOp::AlphaBlend);
    EXPECT_EQ(f.gl.Texts({"Begin"}), (std::vector<std::string>{T("Begin", {GL_QUADS})}));
    EXPECT_TRUE(f.gl.Named("BindTexture").empty());
    // 64: the cached 128 x 128 mask; 65: one strip of 264 points.
    f.gl.Forget();
    // The rectangle is 200 pixels each way and its limit is (200 - 1) / 2 = 99, so both 64 and 65
    // are used unreduced and the choice rests on the radius alone.
    f.drawer.FillRoundRectangle(MRectT<int>(0, 0, 199, 199), 64, c, MColorOp::AlphaBlend);
    EXPECT_EQ(f.drawer.CornerMasks[63].Width, 128);
    EXPECT_TRUE(Draws(f.gl).empty());
    f.gl.Forget();
    f.drawer.FillRoundRectangle(MRectT<int>(0, 0, 199, 199), 65, c, MColorOp::AlphaBlend);
    std::vector<Call> const strip = Draws(f.gl);
    ASSERT_EQ(strip.size(), 1u);
    EXPECT_EQ(strip[0].args, (std::vector<double>{GL_TRIANGLE_STRIP, 0, 264}));
    // The strip starts on the left edge where the upper left arc ends: x = 0 - 0.5, y = -0.5 + 65.
    EXPECT_EQ(strip[0].vertices[0], -0.5f);
    EXPECT_EQ(strip[0].vertices[1], 64.5f);
}

// The ring has 4 * (r + 1) points, so radius 1 gives 8 points, 45 degrees apart.
TEST(MDrawerOpenGLShapes, CirclesAreRingsOfFourPointsAPixelOfRadius)
{
    Frame f;
    f.drawer.Circle(PI(50, 40), 1, MColor(1, 1, 1, 255), MColorOp::AlphaBlend);
    std::vector<Call> const draws = Draws(f.gl);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args, (std::vector<double>{GL_LINE_LOOP, 0, 8}));
    float const s = float(std::sqrt(0.5));
    // Starts at the top, y - r, and goes clockwise on screen, where y grows downwards. The test
    // compares by position, so a different start or direction fails it.
    std::vector<float> const ring = {50, 39, 50 + s, 40 - s, 51, 40, 50 + s, 40 + s,
                                     50, 41, 50 - s, 40 + s, 49, 40, 50 - s, 40 - s};
    ASSERT_EQ(draws[0].vertices.size(), ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i)
        EXPECT_NEAR(draws[0].vertices[i], ring[i], 1e-6) << i;
    // Radius 0: a point.
    f.gl.Forget();
    f.drawer.Circle(PI(5, 6), 0, MColor(1, 1, 1, 255), MColorOp::AlphaBlend);
    EXPECT_EQ(f.gl.Texts({"Begin", "Vertex2i"}),
              (std::vector<std::string>{T("Begin", {GL_POINTS}), T("Vertex2i", {5, 6})}));
}

TEST(MDrawerOpenGLShapes, FilledCirclesUseCachedDiscsUpTo64AndAFadingRimAbove)
{
    Frame f;
    MColor const c(200, 10, 20, 230);
    f.drawer.FillCircle(PI(100, 100), 64, c, MColorOp::AlphaBlend);
    // A disc is centred on a pixel and so is 2r + 1 wide, here 129, while a corner mask is an even
    // 2r. The texture is rounded up to the next power of two, 256.
    EXPECT_EQ(f.drawer.CircleMasks[63].Width, 129);
    std::vector<Call> const uploads = f.gl.Named("TexImage2D");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].args[3], 256);
    // The quad spans the disc and not the texture: 100 - 64 - 0.5 = 35.5 to 100 + 64 + 0.5 =
    // 164.5, which is 129 units.
    EXPECT_EQ(f.gl.Texts({"Vertex2f"})[0], T("Vertex2f", {35.5, 35.5}));
    EXPECT_EQ(f.gl.Texts({"Vertex2f"})[2], T("Vertex2f", {164.5, 164.5}));

    f.gl.Forget();
    f.drawer.FillCircle(PI(100, 100), 65, c, MColorOp::AlphaBlend);
    std::vector<Call> const draws = Draws(f.gl);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args, (std::vector<double>{GL_POLYGON, 0, 264}));
    // The ring has 4 * (65 + 1) = 264 directions. The rim needs an inner and an outer vertex for
    // each, plus one repeated pair to close it: 2 * 265 = 530.
    EXPECT_EQ(draws[1].args, (std::vector<double>{GL_TRIANGLE_STRIP, 0, 530}));
    // The polygon is the inner ring (radius 64.5), every second vertex.
    EXPECT_EQ(f.gl.Texts({"VertexPointer"})[0], T("VertexPointer", {2, GL_FLOAT, 16}));
    EXPECT_NEAR(draws[0].vertices[1], 100 - 64.5, 1e-4);
    EXPECT_NEAR(draws[1].vertices[3], 100 - 65.5, 1e-4);
    // Colour at the inner ring, alpha 0 at the outer one, closed by the
    // first pair.
    ASSERT_EQ(draws[1].colours.size(), 530u);
    for (std::size_t i = 0; i < 530; ++i)
        EXPECT_EQ(draws[1].colours[i], i % 2 == 0 ? c.GetWord() : MColor(200, 10, 20, 0).GetWord()) << i;
    EXPECT_EQ(draws[1].vertices[528 * 2], draws[1].vertices[0]);
    EXPECT_EQ(draws[1].vertices[529 * 2 + 1], draws[1].vertices[3]);
    // Client state persists in GL. If the colour array stayed enabled, a later array draw meant to
    // have one flat colour would read its colours from it.
    EXPECT_EQ(f.gl.Texts({"EnableClientState", "DisableClientState"}),
              (std::vector<std::string>{T("EnableClientState", {GL_COLOR_ARRAY}),
                                        T("DisableClientState", {GL_COLOR_ARRAY})}));
}

TEST(MDrawerOpenGLShapes, TrianglesGrowHalfAPixelAtEachCorner)
{
    Frame f;
    f.drawer.FillTriangle(PI(0, 0), PI(10, 0), PI(0, 10), MColor(1, 1, 1, 255), MColorOp::AlphaBlend);
    std::vector<Call> const v = f.gl.Named("Vertex2f");
    ASSERT_EQ(v.size(), 3u);
    // The second corner moves by (e1 - e2) / 2, where e2 = (-1, 1) / sqrt(2) is the unit direction
    // from the second corner to the third. That gives x = 10 + 0.5 + 0.354 and y = -0.354.
    double const r = std::sqrt(0.5) / 2;
    EXPECT_NEAR(v[0].args[0], -0.5, 1e-6); // a + (e3 - e1) / 2, e3 = (0, -1), e1 = (1, 0)
    EXPECT_NEAR(v[0].args[1], -0.5, 1e-6);
    EXPECT_NEAR(v[1].args[0], 10 + 0.5 + r, 1e-6);
    EXPECT_NEAR(v[1].args[1], -r, 1e-6);
    // Two equal corners meet at one point: no area.
    f.gl.Forget();
    // The edge between equal corners has no length and so no direction. Comparing the two results
    // for equality also catches a division by that length, because NaN is not equal to itself.
    f.drawer.FillTriangle(PI(5, 5), PI(5, 5), PI(9, 5), MColor(1, 1, 1, 255), MColorOp::AlphaBlend);
    std::vector<Call> const w = f.gl.Named("Vertex2f");
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].args, w[1].args);
}

// The smallest accepted counts are three points for poly-lines and graphs and four for polygons,
// so even a triangle passed to FillPolygon is dropped. For the interval graph the shorter curve
// decides.
TEST(MDrawerOpenGLShapes, TooFewPointsDrawNothing)
{
    Frame f;
    MLineParams const thin = Params(MColor(1, 1, 1, 255), 1), thick = Params(MColor(1, 1, 1, 255), 4);
    auto two = Polygon<P>({P(0, 0), P(5, 5)});
    auto twoI = Polygon<PI>({PI(0, 0), PI(5, 5)});
    auto three = Polygon<P>({P(0, 0), P(5, 5), P(9, 0)});
    auto threeI = Polygon<PI>({PI(0, 0), PI(5, 5), PI(9, 0)});
    f.drawer.PolyLine(twoI, thin, PI(0, 0));
    f.drawer.PolyLineF(two, thick, PI(0, 0));
    f.drawer.FillPolygon(threeI, MColor(1, 1, 1, 255), MColorOp::AlphaBlend, PI(0, 0));
    f.drawer.FillPolygonF(three, MColor(1, 1, 1, 255), MColorOp::AlphaBlend, PI(0, 0));
    f.drawer.PaintHorizontalGraph(two, 10, MColor(1, 1, 1, 255), MColor(1, 1, 1, 255), MColorOp::AlphaBlend, PI(0, 0));
    f.drawer.PaintHorizontalPolyLine(two, thick, PI(0, 0));
    f.drawer.PaintHorizontalIntervalGraph(three, two, MColor(1, 1, 1, 255), MColorOp::AlphaBlend, PI(0, 0));
    // The unfiltered record is empty after all seven calls, so the counts are tested before
    // colour, blending or width is set.
    EXPECT_TRUE(f.gl.Texts().empty());
    // Enough points: drawn, the offset added to each.
    f.drawer.PolyLine(threeI, thin, PI(100, 200));
    EXPECT_EQ(f.gl.Texts({"Vertex2i"}), (std::vector<std::string>{T("Vertex2i", {100, 200}), T("Vertex2i", {105, 205}),
                                                                  T("Vertex2i", {109, 200})}));
}

TEST(MDrawerOpenGLShapes, ThickPolyLinesHaveAFullCoreAndAOnePixelFringeEachSide)
{
    Frame f;
    MColor const c(10, 200, 30, 255);
    auto line = Polygon<P>({P(0, 0), P(10, 0), P(20, 0)});
    f.drawer.PolyLineF(line, Params(c, 2), PI(5, 5));
    std::vector<Call> const draws = Draws(f.gl);
    // The order is the fringe on the +y side, the fringe on the -y side, then the core. The checks
    // below index the draws by that order.
    ASSERT_EQ(draws.size(), 3u);
    // Width 2: half-width 1, core to 0.5, fringe to 1.5 on each side; the
    // normal of a line to the right points down (+y).
    EXPECT_FLOAT_EQ(draws[0].vertices[1], 5 + 1.5f);
    EXPECT_FLOAT_EQ(draws[0].vertices[3], 5 + 0.5f);
    EXPECT_FLOAT_EQ(draws[1].vertices[1], 5 - 1.5f);
    EXPECT_FLOAT_EQ(draws[2].vertices[1], 5 + 0.5f);
    EXPECT_FLOAT_EQ(draws[2].vertices[3], 5 - 0.5f);
    // A fringe pair lists the transparent outer vertex first and the opaque inner one second. The
    // core carries no colour array, since its colour is uniform.
    EXPECT_EQ(draws[0].colours[0], MColor(10, 200, 30, 0).GetWord());
    EXPECT_EQ(draws[0].colours[1], c.GetWord());
    EXPECT_TRUE(draws[2].colours.empty());
    // Width 1: one plain strip of the points.
    f.gl.Forget();
    f.drawer.PolyLineF(line, Params(c, 1), PI(0, 0));
    EXPECT_EQ(f.gl.Texts({"LineWidth", "DrawArrays"}),
              (std::vector<std::string>{T("LineWidth", {1}), T("DrawArrays", {GL_LINE_STRIP, 0, 3})}));
}

// Each shift has the length passed in. The ends take the normal of their one segment, and an inner
// point takes the direction halfway between its two normals.
TEST(MDrawerOpenGLShapes, LineShiftsAreUnitBisectorsThatKeepTheIncomingNormalWhereTheLineTurnsBack)
{
    MStaticList<MVector2DT<double>, 0> shifts;
    auto bend = Polygon<P>({P(0, 0), P(10, 0), P(10, 10)});
    MDrawerOpenGLGenerateLineShift(shifts, bend, 2.0);
    ASSERT_EQ(shifts.GetCount(), 3);
    // The normals (0, 1) and (-1, 0) have the bisector (-1, 1) / sqrt(2), scaled to length 2. It
    // is not lengthened to a mitre, so at this right angle the half-width across each segment is 2
    // * cos(45°), about 1.41.
    double const h = std::sqrt(0.5) * 2;
    EXPECT_NEAR(shifts[0].x, 0, 1e-12);
    EXPECT_NEAR(shifts[0].y, 2, 1e-12);
    EXPECT_NEAR(shifts[1].x, -h, 1e-12);
    EXPECT_NEAR(shifts[1].y, h, 1e-12);
    EXPECT_NEAR(shifts[2].x, -2, 1e-12);
    EXPECT_NEAR(shifts[2].y, 0, 1e-12);
    // The two normals (0, 1) and (0, -1) add up to zero, which cannot be scaled to unit length.
    // The incoming normal (0, 1) is kept instead.
    auto back = Polygon<P>({P(0, 0), P(10, 0), P(0, 0)});
    MDrawerOpenGLGenerateLineShift(shifts, back, 1.0);
    EXPECT_NEAR(shifts[1].x, 0, 1e-12);
    EXPECT_NEAR(shifts[1].y, 1, 1e-12);
}

TEST(MDrawerOpenGLShapes, HorizontalPolyLinesJoinBandsOnlyForCurvesSampledAtEveryPixel)
{
    Frame f;
    MColor const c(1, 2, 3, 255);
    // Width 3 on x = 0, 1, 2, 3: two passes (right to left, then left to
    // right); each band reaches its neighbours' bands.
    auto steep = Polygon<P>({P(0, 0), P(1, 10), P(2, 20), P(3, 30)});
    f.drawer.PaintHorizontalPolyLine(steep, Params(c, 3), PI(0, 0));
    std::vector<Call> draws = Draws(f.gl);
    ASSERT_EQ(draws.size(), 3u);
    std::vector<float> const& band = draws[2].vertices;
    // top, bottom of each point: before the passes y - 1, y + 1.
    std::vector<float> const tops = {band[1], band[5], band[9], band[13]};
    std::vector<float> const bottoms = {band[3], band[7], band[11], band[15]};
    EXPECT_EQ(tops, (std::vector<float>{-1, -1, 9, 19}));
    EXPECT_EQ(bottoms, (std::vector<float>{11, 21, 31, 31}));
    // Points two pixels apart: no pass.
    f.gl.Forget();
    auto sparse = Polygon<P>({P(0, 0), P(2, 10), P(4, 20)});
    f.drawer.PaintHorizontalPolyLine(sparse, Params(c, 3), PI(0, 0));
    draws = Draws(f.gl);
    ASSERT_EQ(draws.size(), 3u);
    // The bottom of point 0 is still 0 + 1 and the top of point 1 is still 10 - 1. The strip
    // itself slopes across the gap of two pixels.
    EXPECT_EQ(draws[2].vertices[3], 1);
    EXPECT_EQ(draws[2].vertices[5], 9);
    // The fringes fade from the colour at the band to alpha 0.
    EXPECT_EQ(draws[0].colours[0], c.GetWord());
    EXPECT_EQ(draws[0].colours[1], MColor(1, 2, 3, 0).GetWord());
    // Width below 2: the plain poly-line.
    f.gl.Forget();
    f.drawer.PaintHorizontalPolyLine(sparse, Params(c, 1), PI(0, 0));
    EXPECT_EQ(f.gl.Texts({"DrawArrays"}), (std::vector<std::string>{T("DrawArrays", {GL_LINE_STRIP, 0, 3})}));
}

TEST(MDrawerOpenGLShapes, GraphsFillDownToTheBaselineWithOrWithoutAGradient)
{
    Frame f;
    MColor const top(200, 0, 0, 255), base(0, 0, 200, 255);
    auto curve = Polygon<P>({P(0, 5), P(10, 2), P(20, 8)});
    f.drawer.PaintHorizontalGraph(curve, 30, top, top, MColorOp::AlphaBlend, PI(1, 2));
    std::vector<Call> draws = Draws(f.gl);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args, (std::vector<double>{GL_TRIANGLE_STRIP, 0, 6}));
    // Each curve point is followed by its foot on the baseline, with the offset added to both: (0,
    // 5) becomes (1, 7) and (1, 30 + 2).
    EXPECT_EQ(draws[0].vertices, (std::vector<float>{1, 7, 1, 32, 11, 4, 11, 32, 21, 10, 21, 32}));
    EXPECT_TRUE(draws[0].colours.empty());
    f.gl.Forget();
    f.drawer.PaintHorizontalGraph(curve, 30, top, base, MColorOp::AlphaBlend, PI(1, 2));
    draws = Draws(f.gl);
    ASSERT_EQ(draws.size(), 1u);
    // Two different colours switch on one colour per vertex, alternating like the vertices, so
    // each column fades from the curve to the baseline whatever its height.
    EXPECT_EQ(draws[0].colours, (std::vector<std::uint32_t>{top.GetWord(), base.GetWord(), top.GetWord(),
                                                            base.GetWord(), top.GetWord(), base.GetWord()}));
}

TEST(MDrawerOpenGLShapes, IntervalGraphsPairOnlyThePointsBothCurvesHave)
{
    Frame f;
    auto upper = Polygon<P>({P(0, 0), P(1, 1), P(2, 2), P(3, 3), P(4, 4)});
    auto lower = Polygon<P>({P(0, 10), P(1, 11), P(2, 12)});
    f.drawer.PaintHorizontalIntervalGraph(upper, lower, MColor(1, 1, 1, 255), MColorOp::AlphaBlend, PI(0, 0));
    std::vector<Call> const draws = Draws(f.gl);
    ASSERT_EQ(draws.size(), 1u);
    // The lower curve has 3 points, so 3 pairs are drawn and the upper curve's points at x = 3 and
    // 4 are left out.
    EXPECT_EQ(draws[0].args, (std::vector<double>{GL_TRIANGLE_STRIP, 0, 6}));
    EXPECT_EQ(draws[0].vertices, (std::vector<float>{0, 0, 0, 10, 1, 1, 1, 11, 2, 2, 2, 12}));
}

TEST(MDrawerOpenGLShapes, PolygonsAreOneConvexPolygonThroughTheirPoints)
{
    Frame f;
    auto square = Polygon<P>({P(0.5, 0.25), P(10, 0), P(10, 10), P(0, 10)});
    // Copy replaces the target, hence GL_ONE and GL_ZERO. The points get the offset and no
    // half-pixel growth, unlike rectangles and triangles: (0.5, 0.25) becomes (2.5, 3.25).
    f.drawer.FillPolygonF(square, MColor(1, 1, 1, 255), MColorOp::Copy, PI(2, 3));
    EXPECT_EQ(f.gl.Texts({"BlendFunc", "Begin", "Vertex2f"}),
              (std::vector<std::string>{T("BlendFunc", {GL_ONE, GL_ZERO}), T("Begin", {GL_POLYGON}),
                                        T("Vertex2f", {2.5, 3.25}), T("Vertex2f", {12, 3}), T("Vertex2f", {12, 13}),
                                        T("Vertex2f", {2, 13})}));
}

TEST(MDrawerOpenGLShapes, ScratchListsOnlyGrow)
{
    Frame f;
    f.drawer.FillCircle(PI(100, 100), 80, MColor(1, 1, 1, 255), MColorOp::AlphaBlend);
    int const grown = f.drawer.Vertices.GetCount();
    // The rim of radius 80 needs 2 * (4 * 81 + 1) = 650 points.
    EXPECT_EQ(grown, 8 * 80 + 10);
    f.drawer.Circle(PI(100, 100), 3, MColor(1, 1, 1, 255), MColorOp::AlphaBlend);
    EXPECT_EQ(f.drawer.Vertices.GetCount(), grown);
    // The list still holds 650 points, yet 4 * (3 + 1) = 16 are drawn. The draw count therefore
    // has to come from the radius; taking it from the list would draw leftovers of the larger
    // circle.
    EXPECT_EQ(Draws(f.gl).back().args[2], 16);
}
} // namespace MDrawerOpenGLShapesTest
