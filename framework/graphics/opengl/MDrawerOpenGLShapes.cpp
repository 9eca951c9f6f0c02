// The geometry slots of the OpenGL drawer: lines and line chains,
// rectangles and gradients, rounded rectangles, circles, triangles,
// poly-lines, polygons and the graphs, on the frame state of
// MDrawerOpenGL.cpp.
#include "opengl/MDrawerOpenGL.h"

#include "geometry/MPolygon.h"
#include "opengl/MOpenGLFunctions.h"
#include "runtime/MException.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace MDrawerOpenGLShapes
{
// Raises a scratch list's count to n; its storage is kept for later calls.
template <class List>
void Grow(List& list, long long n)
{
    // The count is only raised, so after a large shape a list can be longer than the next one
    // needs; callers pass their own point count to DrawArrays instead of GetCount(). Taking n as
    // long long lets sums such as 4ll * r + 8 be compared before they are narrowed to int.
    if (list.GetCount() < n)
        list.SetCountZeroIfChanged(int(n));
}

// Curved shapes take four points a pixel of radius: a radius beyond any
// frame (or one whose point count overflows) is bad input and draws
// nothing.
constexpr long long MaximumRadius = 1 << 22;
// Called inside the slot's MCatchAll, ahead of the prologue and of the list growth, so a refused
// radius changes no GL state and allocates nothing. At the limit, 1 << 22 = 4194304, the largest
// count used here, 8 * r + 10 = 33554442, still fits an int.
void CheckRadius(long long r)
{
    if (r > MaximumRadius)
        throw MException(MStringT<60>("The radius is too large to draw."));
}

// Callers widen the result by half a unit on each side, which works only when x1 <= x2 and y1 <=
// y2. The corners (5, 9) and (2, 1) come back as (2, 1, 5, 9).
MRectT<int> Ordered(MRectT<int> r)
{
    if (r.x1 > r.x2)
        std::swap(r.x1, r.x2);
    if (r.y1 > r.y2)
        std::swap(r.y1, r.y2);
    return r;
}

MVector2DT<float> Point(double x, double y)
{
    return MVector2DT<float>(float(x), float(y));
}

// The colour with its alpha cleared and red, green and blue kept, for the outer edge of a fringe.
// Because both ends of the fringe share the same RGB, interpolation changes alpha alone; an outer
// edge of plain 0 would also pull the colour towards black.
std::uint32_t Transparent(MColor c)
{
    c.A = 0;
    return c.GetWord();
}

// (x, y) / sqrt(max(x^2 + y^2, 1e-10)), the normalisation of the vector
// kernels (which graphics does not reach).
MVector2DT<double> Normalised(MVector2DT<double> v)
{
    // The floor of 1e-10 avoids a division by zero: two equal neighbouring points give (0, 0) /
    // 1e-5 = (0, 0). Vectors shorter than 1e-5 therefore come out shorter than unit length.
    double const length = std::sqrt(std::max(v.x * v.x + v.y * v.y, 1e-10));
    return MVector2DT<double>(v.x / length, v.y / length);
}

// Unlike Normalised it has no floor: a zero vector gives a zero vector, and other short ones are
// still divided by their own length. FillTriangle relies on the zero result when two corners
// coincide.
MVector2DT<double> UnitOrZero(double x, double y)
{
    double const length = std::sqrt(x * x + y * y);
    return length > 0 ? MVector2DT<double>(x / length, y / length) : MVector2DT<double>();
}

// The vertices of a polygon's points moved by offset, in order: integer
// points as integers, real ones as floats.
void Vertices(MOpenGLFunctions& gl, MPolygonT<MVector2DT<int>> const& points, MVector2DT<int> const& offset)
{
    // Must run between Begin and End. Inside a drawer method it has to be called with its
    // namespace, because the member list Vertices hides the name there.
    for (MVector2DT<int> const& p : points)
        gl.Vertex2i(offset.x + p.x, offset.y + p.y);
}
void Vertices(MOpenGLFunctions& gl, MPolygonT<MVector2DT<double>> const& points, MVector2DT<int> const& offset)
{
    // The offset is added in double and the sum narrowed afterwards, so fractions are rounded
    // once.
    for (MVector2DT<double> const& p : points)
        gl.Vertex2f(float(offset.x + p.x), float(offset.y + p.y));
}

// A drawer's cached mask, built by draw into the cleared mask of size on
// first use. False when building it failed: the slot then draws nothing.
template <class Draw>
bool CachedMask(char const* place, MAlphaMask& mask, MVector2DT<int> size, Draw&& draw)
{
    // Stays true for a mask that is already built, recognised by a non-zero width and height.
    bool built = true;
    MCatchAll(place,
              [&]
              {
                  if (mask.Width == 0 || mask.Height == 0)
                  {
                      // Cleared before Create and set again only after draw has returned, so an
                      // exception in between, stopped by MCatchAll, leaves it false and the caller
                      // skips its blit.
                      built = false;
                      mask.Create(size);
                      mask.Fill(0);
                      draw(mask);
                      built = true;
                  }
              });
    // The result is read outside the boundary, since the lambda cannot return it through
    // MCatchAll.
    return built;
}
} // namespace MDrawerOpenGLShapes

// Works in place in four stages: segment directions, their normals, the joined normals, the
// scaling. For (0,0), (10,0), (10,10) the normals are (0,1), (0,1), (-1,0); the inner point joins
// to (-1,1), normalised to about (-0.71, 0.71). The result has the given length at corners too,
// with no mitre extension, so a wide line gets thinner at a sharp bend.
template <class Polygon>
void MDrawerOpenGLGenerateLineShift(MStaticList<MVector2DT<double>, 0>& shifts, Polygon& points, double length)
{
    namespace S = MDrawerOpenGLShapes;
    int const n = points.GetCount();
    // With fewer than two points there is no segment, and shifts keeps whatever an earlier call
    // left in it. The slots that call this ask for at least 3 points.
    if (n < 2)
        return;
    S::Grow(shifts, n);
    // After this loop shifts[i] is the direction of the segment that ends at point i. Point 0 ends
    // no segment and borrows the direction of the first one below.
    for (int i = 1; i < n; ++i)
        shifts[i] = S::Normalised(MVector2DT<double>(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y));
    shifts[0] = shifts[1];
    // A quarter turn, (x, y) to (-y, x). With y growing downwards, a line running to the right,
    // (1, 0), gets (0, 1), which points down the screen; the fringes of PaintHorizontalPolyLine
    // depend on this side.
    for (int i = 0; i < n; ++i)
        shifts[i] = MVector2DT<double>(-shifts[i].y, shifts[i].x);
    // Going up, shifts[i + 1] is still the normal of the segment that
    // starts at i when point i is joined.
    for (int i = 1; i + 1 < n; ++i)
    {
        MVector2DT<double> const sum(shifts[i].x + shifts[i + 1].x, shifts[i].y + shifts[i + 1].y);
        // Where the line turns back the two normals nearly cancel and their sum has no usable
        // direction, so the incoming normal stays. A sum above 0.5 replaces it, and its length, up
        // to 2, is corrected in the next loop.
        if (std::fabs(sum.x) + std::fabs(sum.y) > 0.5)
            shifts[i] = sum;
    }
    for (int i = 1; i + 1 < n; ++i)
        shifts[i] = S::Normalised(shifts[i]);
    // Skipped for a length of 1, which PaintHorizontalPolyLine passes, since the vectors already
    // have it.
    if (!(std::fabs(length - 1.0) < 1e-10))
        for (int i = 0; i < n; ++i)
            shifts[i] = MVector2DT<double>(shifts[i].x * length, shifts[i].y * length);
}

// The template's body is visible in this source file alone, so other sources can link only against
// instantiations listed here. Using it with another polygon type from elsewhere needs a further
// line like this one.
template void MDrawerOpenGLGenerateLineShift<MPolygonT<MVector2DT<double>>>(MStaticList<MVector2DT<double>, 0>&,
                                                                            MPolygonT<MVector2DT<double>>&, double);

// These calls are not allowed between Begin and End, except for the colour, so the prologue has to
// run before a primitive is opened.
void MDrawerOpenGL::Prologue(MColor color, MColorOp::Enum op)
{
    UpdateBeforeDrawing();
    MOpenGL().Color4ub(color.R, color.G, color.B, color.A);
    MSetGLOp(op);
}

// Leaves the primitive open: the caller sends the vertices and ends it. The width is set ahead of
// Begin because GL rejects LineWidth inside a primitive.
void MDrawerOpenGL::BeginLines(MLineParams const& params, unsigned int mode)
{
    Prologue(params.Color, params.Op);
    MOpenGLFunctions& gl = MOpenGL();
    gl.LineWidth(GLfloat(params.Width));
    gl.Begin(mode);
}

void MDrawerOpenGL::ChainPoint(MLineParams const& params)
{
    // LinePointCount doubles as the mark of an open strip. Width, operation and clip are taken
    // from the chain's first point; GL would refuse to change them inside the strip, so later
    // points contribute just their colour, and GL blends between the colours of neighbouring
    // vertices.
    if (LinePointCount == 0)
        BeginLines(params, GL_LINE_STRIP);
    else
        MOpenGL().Color4ub(params.Color.R, params.Color.G, params.Color.B, params.Color.A);
}

// Fills the drawer's shared tables, so the values last only until the next call. Radius 10 and
// count 2 give the angles 30 and 60 degrees: TempA = 5, 8.66 and TempB = 8.66, 5; with a non-zero
// complement TempA = 1.34, 5 and TempB = 5, 1.34.
void MDrawerOpenGL::ComputeTempSinCos(double radius, int count, char complement)
{
    namespace S = MDrawerOpenGLShapes;
    S::Grow(TempA, count);
    S::Grow(TempB, count);
    // Dividing by count + 1 leaves out 0 and 90 degrees. The shapes add those end points
    // themselves, which keeps the quarters from repeating a vertex where they meet.
    double const step = 1.5707963267948966 / (count + 1);
    for (int i = 0; i < count; ++i)
    {
        double const angle = (i + 1) * step;
        double const s = std::sin(angle) * radius, c = std::cos(angle) * radius;
        if (complement == 0)
        {
            TempA[i] = s;
            TempB[i] = c;
        }
        else
        {
            TempA[i] = radius - c;
            TempB[i] = radius - s;
        }
    }
}

// --- lines ------------------------------------------------------------------

void MDrawerOpenGL::LineTo(MVector2DT<int> const& point, MLineParams const& params)
{
    MCatchAll("MDrawerOpenGL::LineTo",
              [&]
              {
                  ChainPoint(params);
                  MOpenGL().Vertex2i(point.x, point.y);
                  // Counted after the vertex is sent, because ChainPoint must still see 0 for the
                  // first point. LineToF uses the same counter, so integer and real points can be
                  // mixed in one chain.
                  ++LinePointCount;
              });
}

void MDrawerOpenGL::LineToF(MVector2DT<double> const& point, MLineParams const& params)
{
    MCatchAll("MDrawerOpenGL::LineToF",
              [&]
              {
                  ChainPoint(params);
                  MOpenGL().Vertex2f(float(point.x), float(point.y));
                  ++LinePointCount;
              });
}

void MDrawerOpenGL::LineFinish()
{
    // The reset makes the next LineTo or LineToF open a new strip with its own width and
    // operation. Until End has run, GL accepts no other drawing or state change, so a chain has to
    // be finished before another slot is used.
    LinePointCount = 0;
    MOpenGL().End();
}

void MDrawerOpenGL::Line(MVector2DT<int> const& from, MVector2DT<int> const& to, MLineParams const& params)
{
    MCatchAll("MDrawerOpenGL::Line",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  // The scissor box, colour, blend function and width are all settled in here,
                  // leaving just the two vertices to send before End.
                  BeginLines(params, GL_LINES);
                  gl.Vertex2i(from.x, from.y);
                  gl.Vertex2i(to.x, to.y);
                  gl.End();
              });
}

void MDrawerOpenGL::LineF(MVector2DT<double> const& from, MVector2DT<double> const& to, MLineParams const& params)
{
    MCatchAll("MDrawerOpenGL::LineF",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  BeginLines(params, GL_LINES);
                  gl.Vertex2f(float(from.x), float(from.y));
                  gl.Vertex2f(float(to.x), float(to.y));
                  gl.End();
              });
}

// --- rectangles -------------------------------------------------------------

void MDrawerOpenGL::Rectangle(MRectT<int> rect, MColor color, MColorOp::Enum op)
{
    MCatchAll("MDrawerOpenGL::Rectangle",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  Prologue(color, op);
                  // The order makes no difference to the closed outline itself; it fixes the
                  // direction in which the loop runs. The corners are integers, so the line goes
                  // through the centres of the border pixels.
                  MRectT<int> const r = MDrawerOpenGLShapes::Ordered(rect);
                  // Line width is GL state that earlier line slots change, so an outline has to
                  // set its own.
                  gl.LineWidth(1);
                  gl.Begin(GL_LINE_LOOP);
                  gl.Vertex2i(r.x1, r.y1);
                  gl.Vertex2i(r.x2, r.y1);
                  gl.Vertex2i(r.x2, r.y2);
                  gl.Vertex2i(r.x1, r.y2);
                  gl.End();
              });
}

void MDrawerOpenGL::FillRectangle(MRectT<int> rect, MColor color, MColorOp::Enum op)
{
    MCatchAll("MDrawerOpenGL::FillRectangle",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  Prologue(color, op);
                  MRectT<int> const r = MDrawerOpenGLShapes::Ordered(rect);
                  // The corners are inclusive pixels whose centres lie on integers, so the quad
                  // reaches half a unit further on each side. The rectangle (2, 3, 2, 3) becomes
                  // 1.5..2.5 by 2.5..3.5, exactly one pixel; without the half units it would have
                  // no area.
                  float const x1 = float(r.x1 - 0.5), x2 = float(r.x2 + 0.5);
                  float const y1 = float(r.y1 - 0.5), y2 = float(r.y2 + 0.5);
                  gl.Begin(GL_QUADS);
                  gl.Vertex2f(x1, y1);
                  gl.Vertex2f(x2, y1);
                  gl.Vertex2f(x2, y2);
                  gl.Vertex2f(x1, y2);
                  gl.End();
              });
}

void MDrawerOpenGL::FillRectangleGradient(MRectT<int> rect, MColor from, MColor to, MOrientation::Enum orientation,
                                          MColorOp::Enum op)
{
    MCatchAll("MDrawerOpenGL::FillRectangleGradient",
              [&]
              {
                  // A reversed rectangle draws nothing here, whereas FillRectangle puts its
                  // corners in order. Equal corners are valid and give one row or column. The test
                  // comes before the clip update, so a pending clip change is kept for the next
                  // operation.
                  if (rect.x2 < rect.x1 || rect.y2 < rect.y1)
                      return;
                  MOpenGLFunctions& gl = MOpenGL();
                  // The shared prologue is not used because it sets a single colour, and here the
                  // colour changes between vertices.
                  UpdateBeforeDrawing();
                  MSetGLOp(op);
                  float const x1 = float(rect.x1 - 0.5), x2 = float(rect.x2 + 0.5);
                  float const y1 = float(rect.y1 - 0.5), y2 = float(rect.y2 + 0.5);
                  auto colour = [&gl](MColor c)
                  {
                      gl.Color4ub(c.R, c.G, c.B, c.A);
                  };
                  gl.Begin(GL_QUADS);
                  // A GL colour applies to the vertices sent after it. In this branch both left
                  // corners get from and both right ones get to, so the blend runs from left to
                  // right; the other branch does the same with top and bottom. Both send the
                  // corners round the outline, as GL_QUADS needs.
                  if (orientation == MOrientation::Horizontal)
                  {
                      colour(from);
                      gl.Vertex2f(x1, y1);
                      gl.Vertex2f(x1, y2);
                      colour(to);
                      gl.Vertex2f(x2, y2);
                      gl.Vertex2f(x2, y1);
                  }
                  else
                  {
                      colour(from);
                      gl.Vertex2f(x1, y1);
                      gl.Vertex2f(x2, y1);
                      colour(to);
                      gl.Vertex2f(x2, y2);
                      gl.Vertex2f(x1, y2);
                  }
                  gl.End();
              });
}

// Builds one closed outline clockwise from the top edge: four straight edges of two points and
// four corners of radius points, 4 * r + 8 in total. A radius of 0 or less leaves nothing to round
// and falls back to Rectangle.
void MDrawerOpenGL::RoundRectangle(MRectT<int> rect, int radius, MColor color, MColorOp::Enum op)
{
    namespace S = MDrawerOpenGLShapes;
    if (radius <= 0)
    {
        Rectangle(rect, color, op);
        return;
    }
    MCatchAll("MDrawerOpenGL::RoundRectangle",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  S::CheckRadius(radius);
                  Prologue(color, op);
                  gl.LineWidth(1);
                  int const r = radius;
                  // Complement 1 gives distances measured inwards from the rectangle's edges, so
                  // each corner below only adds them to or subtracts them from x1, y1, x2 and y2.
                  ComputeTempSinCos(r, r, 1);
                  S::Grow(Vertices, 4ll * r + 8);
                  double const x1 = rect.x1, y1 = rect.y1, x2 = rect.x2, y2 = rect.y2;
                  // The pointer is taken after Grow, which may move the storage. The list must not
                  // grow again before DrawArrays, which reads the same memory.
                  MVector2DT<float>* v = Vertices.GetData();
                  *v++ = S::Point(x1 + r, y1);
                  *v++ = S::Point(x2 - r, y1);
                  // Top right corner. TempB falls towards 0 while TempA rises towards r, so the
                  // points run from the end of the top edge to the start of the right edge.
                  for (int i = 0; i < r; ++i)
                      *v++ = S::Point(x2 - TempB[i], y1 + TempA[i]);
                  *v++ = S::Point(x2, y1 + r);
                  *v++ = S::Point(x2, y2 - r);
                  // Bottom right corner, with the tables' roles exchanged so that the path keeps
                  // its direction. Mixing them up would make the outline cross itself.
                  for (int i = 0; i < r; ++i)
                      *v++ = S::Point(x2 - TempA[i], y2 - TempB[i]);
                  *v++ = S::Point(x2 - r, y2);
                  *v++ = S::Point(x1 + r, y2);
                  for (int i = 0; i < r; ++i)
                      *v++ = S::Point(x1 + TempB[i], y2 - TempA[i]);
                  *v++ = S::Point(x1, y2 - r);
                  *v++ = S::Point(x1, y1 + r);
                  // Top left corner, ending just short of the first vertex; GL_LINE_LOOP draws the
                  // closing segment.
                  for (int i = 0; i < r; ++i)
                      *v++ = S::Point(x1 + TempA[i], y1 + TempB[i]);
                  // Stride 0 means tightly packed pairs of floats. The slots here enable only the
                  // colour array themselves, so they depend on the vertex array being enabled
                  // already.
                  gl.VertexPointer(2, GL_FLOAT, 0, Vertices.GetData());
                  gl.DrawArrays(GL_LINE_LOOP, 0, 4 * r + 8);
              });
}

// Takes one of three ways by radius: a plain rectangle, cached corner masks up to 64, or one
// triangle strip above that. The first two go through other slots, which run their own prologue
// and exception boundary.
void MDrawerOpenGL::FillRoundRectangle(MRectT<int> rect, int radius, MColor color, MColorOp::Enum op)
{
    namespace S = MDrawerOpenGLShapes;
    MRectT<int> const o = S::Ordered(rect);
    // Computed in long long because the extent of a rectangle with far apart corners can exceed an
    // int.
    long long const w = (long long)o.x2 - o.x1 + 1, h = (long long)o.y2 - o.y1 + 1;
    // The limit keeps 2 * r below the shorter side, so at least one row and one column remain
    // between the corners. A 10 x 7 rectangle with radius 5 gets min(5, (7 - 1) / 2) = 3. Without
    // the spare row the middle FillRectangle would receive reversed corners, put them in order and
    // paint over pixels already covered.
    int const r = int(std::min<long long>(radius, (std::min(w, h) - 1) / 2));
    if (r <= 0)
    {
        FillRectangle(o, color, op);
        return;
    }
    // The same bound as the size of CornerMasks: radii 1 to 64 use entries 0 to 63.
    if (r <= 64)
    {
        MAlphaMask& mask = CornerMasks[r - 1];
        if (!S::CachedMask("MDrawerOpenGL::FillRoundRectangle", mask, MVector2DT<int>(2 * r, 2 * r),
                           [r](MAlphaMask& m)
                           { m.FillRoundRectangle(MRectT<int>(0, 0, 2 * r - 1, 2 * r - 1), r, MAlphaOp::Set{255}); }))
            return;
        // Seven pieces that do not overlap, so that operations that are not
        // idempotent (Add) touch every pixel once.
        AlphaMask(MRectT<int>(o.x1, o.y1, o.x1 + r - 1, o.y1 + r - 1), mask, MVector2DT<int>(0, 0), color, op);
        // The point picks the matching quarter of the 2r x 2r mask, here the lower left one. For
        // the rectangle (0, 0, 9, 6) with r = 3 this corner covers (0, 4) to (2, 6).
        AlphaMask(MRectT<int>(o.x1, o.y2 - r + 1, o.x1 + r - 1, o.y2), mask, MVector2DT<int>(0, r), color, op);
        AlphaMask(MRectT<int>(o.x2 - r + 1, o.y1, o.x2, o.y1 + r - 1), mask, MVector2DT<int>(r, 0), color, op);
        AlphaMask(MRectT<int>(o.x2 - r + 1, o.y2 - r + 1, o.x2, o.y2), mask, MVector2DT<int>(r, r), color, op);
        // The strips between the corners, then the full-width middle. In the example above they
        // are (3, 0, 6, 2), (3, 4, 6, 6) and (0, 3, 9, 3), which together with the corners cover
        // the 70 pixels once.
        FillRectangle(MRectT<int>(o.x1 + r, o.y1, o.x2 - r, o.y1 + r - 1), color, op);
        FillRectangle(MRectT<int>(o.x1 + r, o.y2 - r + 1, o.x2 - r, o.y2), color, op);
        FillRectangle(MRectT<int>(o.x1, o.y1 + r, o.x2, o.y2 - r), color, op);
        return;
    }
    MCatchAll("MDrawerOpenGL::FillRoundRectangle",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  S::CheckRadius(r);
                  Prologue(color, op);
                  ComputeTempSinCos(r, r, 1);
                  S::Grow(Vertices, 4ll * r + 4);
                  // The outer edges of the border pixels, as in FillRectangle; the corner
                  // distances are measured from these and not from the pixel centres.
                  double const L = o.x1 - 0.5, T = o.y1 - 0.5, R = o.x2 + 0.5, B = o.y2 + 0.5;
                  MVector2DT<float>* v = Vertices.GetData();
                  *v++ = S::Point(L, T + r);
                  *v++ = S::Point(L, B - r);
                  // The strip sweeps from left to right with an upper and a lower vertex at the
                  // same x. In this half TempA moves x away from the left edge while TempB brings
                  // y out to the top and bottom.
                  for (int i = 0; i < r; ++i)
                  {
                      *v++ = S::Point(L + TempA[i], T + TempB[i]);
                      *v++ = S::Point(L + TempA[i], B - TempB[i]);
                  }
                  // The right half exchanges the tables, so x goes on rising towards R while the
                  // height shrinks again. Keeping the order upper, lower is what makes
                  // neighbouring pairs form a filled band.
                  for (int i = 0; i < r; ++i)
                  {
                      *v++ = S::Point(R - TempB[i], T + TempA[i]);
                      *v++ = S::Point(R - TempB[i], B - TempA[i]);
                  }
                  *v++ = S::Point(R, T + r);
                  *v++ = S::Point(R, B - r);
                  gl.VertexPointer(2, GL_FLOAT, 0, Vertices.GetData());
                  // Two vertices for each straight side and 2 * r for each half: 4 * r + 4.
                  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4 * r + 4);
              });
}

// --- circles and triangles --------------------------------------------------

namespace MDrawerOpenGLShapes
{
// The ring of 4r + 4 points of radius a (A = a sin, B = a cos) round the
// centre, clockwise on screen from the top, written every stride points.
void Ring(MVector2DT<float>* out, int stride, double cx, double cy, double a, int r, double const* A, double const* B)
{
    // Writes one point and moves on by stride. With stride 2 two rings can be interleaved in one
    // list, the second starting one element later.
    auto put = [&](double x, double y)
    {
        *out = Point(x, y);
        out += stride;
    };
    // The four exact compass points are put by hand because the tables leave out 0 and 90 degrees.
    // Between them A grows and B shrinks, and changing their roles and signs from quarter to
    // quarter keeps the direction.
    put(cx, cy - a);
    for (int i = 0; i < r; ++i)
        put(cx + A[i], cy - B[i]);
    put(cx + a, cy);
    for (int i = 0; i < r; ++i)
        put(cx + B[i], cy + A[i]);
    put(cx, cy + a);
    for (int i = 0; i < r; ++i)
        put(cx - A[i], cy + B[i]);
    put(cx - a, cy);
    for (int i = 0; i < r; ++i)
        put(cx - B[i], cy - A[i]);
}
} // namespace MDrawerOpenGLShapes

// Without a positive radius a single pixel is drawn by SetPixel, which takes no operation, so op
// has no effect in that case.
void MDrawerOpenGL::Circle(MVector2DT<int> centre, int radius, MColor color, MColorOp::Enum op)
{
    namespace S = MDrawerOpenGLShapes;
    if (radius <= 0)
    {
        SetPixel(centre, color);
        return;
    }
    MCatchAll("MDrawerOpenGL::Circle",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  S::CheckRadius(radius);
                  Prologue(color, op);
                  gl.LineWidth(1);
                  int const r = radius;
                  // Complement 0 gives offsets from the centre, the form Ring expects. Radius and
                  // count are both r, which makes r points in each quarter besides the four
                  // compass points.
                  ComputeTempSinCos(r, r, 0);
                  S::Grow(Vertices, 4ll * r + 4);
                  S::Ring(Vertices.GetData(), 1, centre.x, centre.y, r, r, TempA.GetData(), TempB.GetData());
                  gl.VertexPointer(2, GL_FLOAT, 0, Vertices.GetData());
                  gl.DrawArrays(GL_LINE_LOOP, 0, 4 * r + 4);
              });
}

// Radii up to 64 are blitted from a cached disc mask; larger ones are drawn as a solid polygon
// with a fading rim. The masks hold coverage and no colour, so one entry serves every colour and
// operation.
void MDrawerOpenGL::FillCircle(MVector2DT<int> centre, int radius, MColor color, MColorOp::Enum op)
{
    namespace S = MDrawerOpenGLShapes;
    if (radius <= 0)
    {
        SetPixel(centre, color);
        return;
    }
    int const r = radius;
    // The bound matches the 64 entries of CircleMasks, with radius r in entry r - 1.
    if (r <= 64)
    {
        MAlphaMask& mask = CircleMasks[r - 1];
        // The mask has 2 * r + 1 pixels a side, so that the centre pixel (r, r) has r pixels on
        // each side of it, and the destination below has the same extent.
        if (S::CachedMask("MDrawerOpenGL::FillCircle", mask, MVector2DT<int>(2 * r + 1, 2 * r + 1),
                          [r](MAlphaMask& m) { m.FillCircle(MVector2DT<int>(r, r), r, MAlphaOp::Set{255}); }))
            AlphaMask(MRectT<int>(centre.x - r, centre.y - r, centre.x + r, centre.y + r), mask, MVector2DT<int>(0, 0),
                      color, op);
        return;
    }
    MCatchAll("MDrawerOpenGL::FillCircle",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  S::CheckRadius(r);
                  Prologue(color, op);
                  // The rim is one unit wide and centred on the nominal radius. For r = 100 the
                  // solid part ends at 99.5 and the fade at 100.5.
                  double const ri = r - 0.5, ro = r + 0.5;
                  ComputeTempSinCos(ri, r, 0);
                  // Each ring has 4 * r + 4 points; interleaved, and with the first pair repeated
                  // at the end, they make 2 * (4 * r + 4) + 2 = 8 * r + 10 vertices. For r = 100
                  // that is 404 and 810.
                  int const ring = 4 * r + 4, strip = 8 * r + 10;
                  S::Grow(Vertices, strip);
                  S::Grow(Colors, strip);
                  double const cx = centre.x, cy = centre.y;
                  S::Ring(Vertices.GetData(), 2, cx, cy, ri, r, TempA.GetData(), TempB.GetData());
                  // The tables are linear in the radius, so scaling them gives the outer ring
                  // without computing the sines again. The inner ring has to be written first, as
                  // its values are lost here.
                  double const grow = ro / ri;
                  for (int i = 0; i < r; ++i)
                  {
                      TempA[i] *= grow;
                      TempB[i] *= grow;
                  }
                  S::Ring(Vertices.GetData() + 1, 2, cx, cy, ro, r, TempA.GetData(), TempB.GetData());
                  // A triangle strip does not close by itself; repeating the first inner and outer
                  // vertex fills the last gap of the rim.
                  Vertices[strip - 2] = Vertices[0];
                  Vertices[strip - 1] = Vertices[1];
                  // GL reads the words as four bytes in the order R, G, B, A, so the result of
                  // GetWord has to have that layout in memory.
                  std::uint32_t const inner = color.GetWord(), outer = S::Transparent(color);
                  for (int i = 0; i < strip; ++i)
                      Colors[i] = i % 2 == 0 ? inner : outer;
                  // The interior is the inner ring (every second vertex); the
                  // rim fades from the colour at ri to alpha 0 at ro.
                  gl.VertexPointer(2, GL_FLOAT, 16, Vertices.GetData());
                  // Drawn before the colour array is enabled, so that the interior takes the one
                  // colour set by the prologue. The stride of 16 bytes above is two points of two
                  // floats and skips the outer ring.
                  gl.DrawArrays(GL_POLYGON, 0, ring);
                  gl.EnableClientState(GL_COLOR_ARRAY);
                  gl.VertexPointer(2, GL_FLOAT, 0, Vertices.GetData());
                  gl.ColorPointer(4, GL_UNSIGNED_BYTE, 0, Colors.GetData());
                  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, strip);
                  // The other slots set their colour through Color4ub, which an enabled colour
                  // array would override.
                  gl.DisableClientState(GL_COLOR_ARRAY);
              });
}

// Pushes each corner outwards by half of the incoming side's direction minus the outgoing one's,
// so the filled area also takes in the border pixels. For (0,0), (10,0), (0,10) the first corner
// moves to (-0.5, -0.5) and the second to about (10.85, -0.35).
void MDrawerOpenGL::FillTriangle(MVector2DT<int> a, MVector2DT<int> b, MVector2DT<int> c, MColor color,
                                 MColorOp::Enum op)
{
    namespace S = MDrawerOpenGLShapes;
    MCatchAll("MDrawerOpenGL::FillTriangle",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  Prologue(color, op);
                  double const ax = a.x, ay = a.y, bx = b.x, by = b.y, cx = c.x, cy = c.y;
                  // Unit directions along a to b, b to c and c to a. A side of no length
                  // contributes nothing to the shift; three equal corners stay one point and fill
                  // nothing.
                  MVector2DT<double> const e1 = S::UnitOrZero(bx - ax, by - ay);
                  MVector2DT<double> const e2 = S::UnitOrZero(cx - bx, cy - by);
                  MVector2DT<double> const e3 = S::UnitOrZero(ax - cx, ay - cy);
                  gl.Begin(GL_TRIANGLES);
                  gl.Vertex2f(float(ax + 0.5 * (e3.x - e1.x)), float(ay + 0.5 * (e3.y - e1.y)));
                  gl.Vertex2f(float(bx + 0.5 * (e1.x - e2.x)), float(by + 0.5 * (e1.y - e2.y)));
                  gl.Vertex2f(float(cx + 0.5 * (e2.x - e3.x)), float(cy + 0.5 * (e2.y - e3.y)));
                  gl.End();
              });
}

// --- poly-lines and polygons ------------------------------------------------

void MDrawerOpenGL::PolyLine(MPolygonT<MVector2DT<int>>& points, MLineParams const& params,
                             MVector2DT<int> const& offset)
{
    if (points.GetCount() < 3)
        return;
    MCatchAll("MDrawerOpenGL::PolyLine",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  // Opens a strip and not a loop, so the last point is not joined to the first.
                  BeginLines(params, GL_LINE_STRIP);
                  MDrawerOpenGLShapes::Vertices(gl, points, offset);
                  gl.End();
              });
}

void MDrawerOpenGL::PolyLineF(MPolygonT<MVector2DT<double>>& points, MLineParams const& params,
                              MVector2DT<int> const& offset)
{
    namespace S = MDrawerOpenGLShapes;
    int const n = points.GetCount();
    if (n < 3)
        return;
    MCatchAll("MDrawerOpenGL::PolyLineF",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  UpdateBeforeDrawing();
                  MColor const color = params.Color;
                  auto p = [&](int i)
                  {
                      return MVector2DT<double>(offset.x + points[i].x, offset.y + points[i].y);
                  };
                  // Thin lines are left to GL. Taking widths up to 1 here also keeps the divisor e
                  // below greater than zero.
                  if (params.Width <= 1)
                  {
                      gl.Color4ub(color.R, color.G, color.B, color.A);
                      MSetGLOp(params.Op);
                      gl.LineWidth(GLfloat(params.Width));
                      S::Grow(Vertices, n);
                      for (int i = 0; i < n; ++i)
                          Vertices[i] = S::Point(p(i).x, p(i).y);
                      gl.VertexPointer(2, GL_FLOAT, 0, Vertices.GetData());
                      gl.DrawArrays(GL_LINE_STRIP, 0, n);
                      return;
                  }
                  MSetGLOp(params.Op);
                  // e is half the width of the solid core, and f stretches a shift from the core's
                  // edge to the fringe's outer edge. Width 4 gives hw = 2, e = 1.5 and f = 2.5 /
                  // 1.5, so the fringe runs from 1.5 to 2.5 on each side of the line.
                  double const hw = params.Width / 2.0, e = hw - 0.5, f = (hw + 0.5) / e;
                  MDrawerOpenGLGenerateLineShift(LineShift, points, e);
                  S::Grow(Vertices, 2ll * n);
                  S::Grow(Colors, 2ll * n);
                  std::uint32_t const full = color.GetWord(), none = S::Transparent(color);
                  for (int i = 0; i < n; ++i)
                  {
                      // Even vertices are the outer edge and odd ones the core's edge; the loop
                      // that fills Vertices must keep this order.
                      Colors[2 * i] = none;
                      Colors[2 * i + 1] = full;
                  }
                  gl.EnableClientState(GL_COLOR_ARRAY);
                  // GL reads these arrays when DrawArrays runs, so the pointers can be set once
                  // and the contents rewritten for each strip. This holds because both lists got
                  // their full size beforehand.
                  gl.VertexPointer(2, GL_FLOAT, 0, Vertices.GetData());
                  gl.ColorPointer(4, GL_UNSIGNED_BYTE, 0, Colors.GetData());
                  // One fringe for each side of the line; the negated shifts mirror the same
                  // strip.
                  for (double side : {1.0, -1.0})
                  {
                      for (int i = 0; i < n; ++i)
                      {
                          MVector2DT<double> const s(side * LineShift[i].x, side * LineShift[i].y);
                          Vertices[2 * i] = S::Point(p(i).x + f * s.x, p(i).y + f * s.y);
                          Vertices[2 * i + 1] = S::Point(p(i).x + s.x, p(i).y + s.y);
                      }
                      gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 2 * n);
                  }
                  gl.DisableClientState(GL_COLOR_ARRAY);
                  // GL leaves the current colour undefined after drawing with a colour array, so
                  // it is set again before the core.
                  gl.Color4ub(color.R, color.G, color.B, color.A);
                  // The core spans from +s to -s and meets the opaque edges of both fringes
                  // without overlapping them.
                  for (int i = 0; i < n; ++i)
                  {
                      MVector2DT<double> const s = LineShift[i];
                      Vertices[2 * i] = S::Point(p(i).x + s.x, p(i).y + s.y);
                      Vertices[2 * i + 1] = S::Point(p(i).x - s.x, p(i).y - s.y);
                  }
                  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 2 * n);
              });
}

void MDrawerOpenGL::FillPolygon(MPolygonT<MVector2DT<int>>& points, MColor color, MColorOp::Enum op,
                                MVector2DT<int> const& offset)
{
    if (points.GetCount() < 4)
        return;
    MCatchAll("MDrawerOpenGL::FillPolygon",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  Prologue(color, op);
                  // GL joins the last point to the first. The points are used as they are, without
                  // the half unit that FillRectangle and FillTriangle add outwards.
                  gl.Begin(GL_POLYGON);
                  MDrawerOpenGLShapes::Vertices(gl, points, offset);
                  gl.End();
              });
}

void MDrawerOpenGL::FillPolygonF(MPolygonT<MVector2DT<double>>& points, MColor color, MColorOp::Enum op,
                                 MVector2DT<int> const& offset)
{
    if (points.GetCount() < 4)
        return;
    MCatchAll("MDrawerOpenGL::FillPolygon",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  Prologue(color, op);
                  gl.Begin(GL_POLYGON);
                  // The offset is added to each real point, so the same polygon can be drawn at
                  // different places without being changed.
                  MDrawerOpenGLShapes::Vertices(gl, points, offset);
                  gl.End();
              });
}

// --- graphs -----------------------------------------------------------------

void MDrawerOpenGL::PaintHorizontalPolyLine(MPolygonT<MVector2DT<double>>& points, MLineParams const& params,
                                            MVector2DT<int> const& offset)
{
    namespace S = MDrawerOpenGLShapes;
    int const n = points.GetCount();
    if (n < 3)
        return;
    // Below width 2 PolyLineF does the whole job, with its own prologue and exception boundary.
    if (params.Width < 2)
    {
        PolyLineF(points, params, offset);
        return;
    }
    MCatchAll("MDrawerOpenGL::PaintHorizontalPolyLine",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  MColor const color = params.Color;
                  Prologue(color, params.Op);
                  S::Grow(Vertices, 2ll * n);
                  S::Grow(FringeVertices, 2ll * n);
                  S::Grow(Colors, 2ll * n);
                  // Half the height of the solid band; a fringe of one unit is added outside it.
                  // Width 3 gives u = 1, a band from y - 1 to y + 1.
                  float const u = float(params.Width * 0.5 - 0.5);
                  for (int i = 0; i < n; ++i)
                  {
                      float const x = float(points[i].x + offset.x), y = float(points[i].y + offset.y);
                      Vertices[2 * i] = MVector2DT<float>(x, y - u);
                      Vertices[2 * i + 1] = MVector2DT<float>(x, y + u);
                  }
                  // Steep parts of a curve sampled at every pixel get bands
                  // that reach their neighbours' bands; each pass reads a
                  // neighbour before the pass changes it.
                  if (points[1].x == points[0].x + 1)
                  {
                      // Return references into Vertices, so the passes below edit the band in
                      // place. Vertices must not grow while they are in use.
                      auto top = [&](int i) -> float&
                      {
                          return Vertices[2 * i].y;
                      };
                      auto bottom = [&](int i) -> float&
                      {
                          return Vertices[2 * i + 1].y;
                      };
                      // Runs Width - 1 passes of alternating direction, each spreading bands by
                      // one column. With width 3 and heights 0, 10, 10 the bands start as -1..1,
                      // 9..11, 9..11; pass 2 makes the second -1..11, pass 3 the first -1..11.
                      // Walking the other way within a pass would carry the first band along the
                      // whole curve.
                      for (int pass = 2; pass <= params.Width; ++pass)
                      {
                          if (pass % 2 == 0)
                              for (int i = n - 2; i >= 0; --i)
                              {
                                  float const t = top(i), b = bottom(i);
                                  // The new band encloses its own range and the neighbour's, so a
                                  // band can grow but not shrink.
                                  top(i + 1) = std::min({t, b, top(i + 1)});
                                  bottom(i + 1) = std::max({t, b, bottom(i + 1)});
                              }
                          else
                              for (int i = 0; i <= n - 2; ++i)
                              {
                                  float const t = top(i + 1), b = bottom(i + 1);
                                  top(i) = std::min({t, b, top(i)});
                                  bottom(i) = std::max({t, b, bottom(i)});
                              }
                      }
                  }
                  // The normals come from the original points and not from the widened bands. At
                  // unit length they make each fringe one unit wide.
                  MDrawerOpenGLGenerateLineShift(LineShift, points, 1.0);
                  std::uint32_t const full = color.GetWord(), none = S::Transparent(color);
                  for (int i = 0; i < n; ++i)
                  {
                      Colors[2 * i] = full;
                      Colors[2 * i + 1] = none;
                  }
                  gl.EnableClientState(GL_COLOR_ARRAY);
                  gl.VertexPointer(2, GL_FLOAT, 0, FringeVertices.GetData());
                  gl.ColorPointer(4, GL_UNSIGNED_BYTE, 0, Colors.GetData());
                  for (int i = 0; i < n; ++i)
                  {
                      MVector2DT<float> const t = Vertices[2 * i];
                      FringeVertices[2 * i] = t;
                      // Subtracting the normal moves upwards from the band's top when the points
                      // run from left to right; the lower fringe adds it for the same reason.
                      FringeVertices[2 * i + 1] = S::Point(t.x - LineShift[i].x, t.y - LineShift[i].y);
                  }
                  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 2 * n);
                  // The list can be refilled here because the upper fringe has already been handed
                  // to GL by DrawArrays. The bands stay untouched in Vertices, which is why the
                  // fringes have a list of their own.
                  for (int i = 0; i < n; ++i)
                  {
                      MVector2DT<float> const b = Vertices[2 * i + 1];
                      FringeVertices[2 * i] = b;
                      FringeVertices[2 * i + 1] = S::Point(b.x + LineShift[i].x, b.y + LineShift[i].y);
                  }
                  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 2 * n);
                  gl.DisableClientState(GL_COLOR_ARRAY);
                  gl.Color4ub(color.R, color.G, color.B, color.A);
                  // Back to the bands, which are drawn as one opaque strip between the two
                  // fringes.
                  gl.VertexPointer(2, GL_FLOAT, 0, Vertices.GetData());
                  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 2 * n);
              });
}

void MDrawerOpenGL::PaintHorizontalGraph(MPolygonT<MVector2DT<double>>& points, int baseline, MColor color1,
                                         MColor color2, MColorOp::Enum op, MVector2DT<int> const& offset)
{
    namespace S = MDrawerOpenGLShapes;
    int const n = points.GetCount();
    if (n < 3)
        return;
    MCatchAll("MDrawerOpenGL::PaintHorizontalGraph",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  Prologue(color1, op);
                  S::Grow(Vertices, 2ll * n);
                  // The baseline moves with the offset like the curve: baseline 100 and offset.y
                  // 20 give 120. Adding in double keeps the sum from overflowing an int.
                  double const base = double(baseline) + offset.y;
                  for (int i = 0; i < n; ++i)
                  {
                      double const x = points[i].x + offset.x;
                      // Pairs of a curve point and the baseline point at the same x make the strip
                      // fill the area between them, whichever side of the baseline the curve is
                      // on.
                      Vertices[2 * i] = S::Point(x, points[i].y + offset.y);
                      Vertices[2 * i + 1] = S::Point(x, base);
                  }
                  gl.VertexPointer(2, GL_FLOAT, 0, Vertices.GetData());
                  // With one colour the prologue's current colour is enough, and the colour array
                  // is neither filled nor enabled.
                  if (color1 == color2)
                  {
                      gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 2 * n);
                      return;
                  }
                  S::Grow(Colors, 2ll * n);
                  for (int i = 0; i < n; ++i)
                  {
                      // color1 belongs to the curve and color2 to the baseline, so the blend
                      // covers the full height in each column, however high the curve is there.
                      Colors[2 * i] = color1.GetWord();
                      Colors[2 * i + 1] = color2.GetWord();
                  }
                  gl.EnableClientState(GL_COLOR_ARRAY);
                  gl.ColorPointer(4, GL_UNSIGNED_BYTE, 0, Colors.GetData());
                  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 2 * n);
                  gl.DisableClientState(GL_COLOR_ARRAY);
              });
}

void MDrawerOpenGL::PaintHorizontalIntervalGraph(MPolygonT<MVector2DT<double>>& upper,
                                                 MPolygonT<MVector2DT<double>>& lower, MColor color, MColorOp::Enum op,
                                                 MVector2DT<int> const& offset)
{
    namespace S = MDrawerOpenGLShapes;
    // The pairs both curves have: a shorter lower curve must not be read
    // past its end.
    int const n = std::min(upper.GetCount(), lower.GetCount());
    // Counts pairs, not points: an upper curve of 5 points with a lower one of 2 gives n = 2 and
    // draws nothing.
    if (n < 3)
        return;
    MCatchAll("MDrawerOpenGL::PaintHorizontalIntervalGraph",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  Prologue(color, op);
                  S::Grow(Vertices, 2ll * n);
                  for (int i = 0; i < n; ++i)
                  {
                      // Points are paired by index and each keeps its own x, so the filled area
                      // has upright sides only where both curves use the same x values.
                      Vertices[2 * i] = S::Point(upper[i].x + offset.x, upper[i].y + offset.y);
                      Vertices[2 * i + 1] = S::Point(lower[i].x + offset.x, lower[i].y + offset.y);
                  }
                  gl.VertexPointer(2, GL_FLOAT, 0, Vertices.GetData());
                  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 2 * n);
              });
}
