#include "drawer/MDrawerToMBitmap.h"

#include "containers/MArray.h"
#include "drawer/MDrawerToMBitmapSlot.h"
#include "geometry/MPolygon.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace MDrawerToMBitmapPolygonsDetail
{
using RealCurve = MPolygonT<MVector2DT<double>>;

// a + b in 32-bit two's complement, as the integer poly-line adds its
// origin (far-off points wrap instead of overflowing).
int Wrapped(int a, int b)
{
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Gives a graph's curve back its own count points on every exit: the
// appended ones removed without moving the storage (which cannot fail),
// then the storage fitted by the list's rule.
class CurveRestore
{
public:
    CurveRestore(RealCurve& curve, int count) : curve(curve), count(count) {}
    CurveRestore(CurveRestore const&) = delete;
    CurveRestore& operator=(CurveRestore const&) = delete;
    ~CurveRestore()
    {
        if (curve.GetCount() > count)
            curve.DeleteRange(count, curve.GetCount() - 1);
        try
        {
            curve.DeleteAllFrom(count);
        }
        catch (...)
        {
            // The points are back; only the storage stays larger.
        }
    }

private:
    RealCurve& curve;
    int const count;
};

// Room for extra more points at once, as appending them one by one would
// grow it, so that no point is appended from storage that moves.
void Reserve(RealCurve& curve, long long extra)
{
    long long const wanted = curve.GetCount() + extra;
    if (wanted > std::numeric_limits<int>::max())
        throw MException(MStringT<60>("The curve is too long."));
    if (curve.GetCapacity() < wanted)
        curve.AllocateSpecific(int(MListBase::FitCapacity(int(wanted), RealCurve::InlineCapacity)));
}
} // namespace MDrawerToMBitmapPolygonsDetail

void MDrawerToMBitmap::FillTriangle(MVector2DT<int> a, MVector2DT<int> b, MVector2DT<int> c, MColor color,
                                    MColorOp::Enum op)
{
    MArray<MVector2DT<int>, 3, 0> triangle;
    triangle[0] = a;
    triangle[1] = b;
    triangle[2] = c;
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::FillTriangle", op, color,
                              [&](MBitmap& target, auto operand) { target.FillPolygon(triangle, operand); });
}

void MDrawerToMBitmap::FillPolygon(MPolygonT<MVector2DT<int>>& points, MColor color, MColorOp::Enum op,
                                   MVector2DT<int> const& offset)
{
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::FillPolygon", op, color,
                              [&](MBitmap& target, auto operand) { target.FillPolygon(points, offset, operand); });
}

void MDrawerToMBitmap::FillPolygonF(MPolygonT<MVector2DT<double>>& points, MColor color, MColorOp::Enum op,
                                    MVector2DT<int> const& offset)
{
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::FillPolygonF", op, color,
                              [&](MBitmap& target, auto operand) { target.FillPolygon(points, offset, operand); });
}

void MDrawerToMBitmap::PolyLine(MPolygonT<MVector2DT<int>>& points, MLineParams const& params,
                                MVector2DT<int> const& offset)
{
    using MDrawerToMBitmapPolygonsDetail::Wrapped;
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::PolyLine", params.Op, params.Color,
                              [&](MBitmap& target, auto operand)
                              {
                                  int const count = points.GetCount();
                                  if (count < 2)
                                      return;
                                  MVector2DT<int> last(Wrapped(offset.x, points[0].x), Wrapped(offset.y, points[0].y));
                                  target.PenPoint = last;
                                  for (int i = 1; i < count; ++i)
                                  {
                                      MVector2DT<int> const vertex(Wrapped(offset.x, points[i].x),
                                                                   Wrapped(offset.y, points[i].y));
                                      if (vertex == last)
                                          continue;
                                      target.Line(last, vertex, operand);
                                      target.PenPoint = vertex;
                                      last = vertex;
                                  }
                              });
}

void MDrawerToMBitmap::PolyLineF(MPolygonT<MVector2DT<double>>& points, MLineParams const& params,
                                 MVector2DT<int> const& offset)
{
    MDrawerToMBitmapSlot::Run(
        Bitmap, "MDrawerToMBitmap::PolyLineF", params.Op, params.Color,
        [&](MBitmap& target, auto operand)
        {
            int const count = points.GetCount();
            if (count < 2)
                return;
            double const ox = offset.x, oy = offset.y;
            MVector2DT<double> last(ox + points[0].x, oy + points[0].y);
            target.PenPointF = last;
            for (int i = 1; i < count; ++i)
            {
                MVector2DT<double> const vertex(ox + points[i].x, oy + points[i].y);
                // Drawn to only when at least 1e-10 away on an axis (a
                // point with no number at all never is); the segments to
                // and from a point with one NaN coordinate draw nothing.
                if (!(std::fabs(vertex.x - last.x) >= 1e-10 || std::fabs(vertex.y - last.y) >= 1e-10))
                    continue;
                target.LineF(last, vertex, operand);
                target.PenPointF = vertex;
                last = vertex;
            }
        });
}

void MDrawerToMBitmap::PaintHorizontalPolyLine(MPolygonT<MVector2DT<double>>& points, MLineParams const& params,
                                               MVector2DT<int> const& offset)
{
    PolyLineF(points, params, offset);
}

void MDrawerToMBitmap::PaintHorizontalGraph(MPolygonT<MVector2DT<double>>& points, int baseline, MColor color1, MColor,
                                            MColorOp::Enum op, MVector2DT<int> const& offset)
{
    using namespace MDrawerToMBitmapPolygonsDetail;
    MCatchAll("MDrawerToMBitmap::PaintHorizontalGraph",
              [&]
              {
                  int const n = points.GetCount();
                  if (n < 2)
                      return;
                  // Taken before the list grows: the points below the last
                  // and the first point, on the baseline.
                  MVector2DT<double> const underLast(points[n - 1].x, baseline), underFirst(points[0].x, baseline);
                  CurveRestore const restore(points, n);
                  Reserve(points, 2);
                  points.Add(underLast);
                  points.Add(underFirst);
                  FillPolygonF(points, color1, op, offset);
              });
}

void MDrawerToMBitmap::PaintHorizontalIntervalGraph(MPolygonT<MVector2DT<double>>& upper,
                                                    MPolygonT<MVector2DT<double>>& lower, MColor color,
                                                    MColorOp::Enum op, MVector2DT<int> const& offset)
{
    using namespace MDrawerToMBitmapPolygonsDetail;
    MCatchAll("MDrawerToMBitmap::PaintHorizontalIntervalGraph",
              [&]
              {
                  int const n = upper.GetCount();
                  if (n < 2)
                      return;
                  // The lower curve's own count, read once: it may be the
                  // upper curve itself, whose first n points stay in place.
                  int const m = lower.GetCount() > 0 ? lower.GetCount() : 0;
                  CurveRestore const restore(upper, n);
                  Reserve(upper, m);
                  for (int i = m - 1; i >= 0; --i)
                      upper.Add(MVector2DT<double>(lower[i]));
                  FillPolygonF(upper, color, op, offset);
              });
}

void MDrawerToMBitmap::SetPixel(MVector2DT<int> const& point, MColor color)
{
    if (Bitmap == nullptr || Bitmap->Pixels == nullptr || Bitmap->Palletized)
        return;
    MRectT<int> const& clip = Bitmap->ClipRect;
    if (point.x < clip.x1 || point.x > clip.x2 || point.y < clip.y1 || point.y > clip.y2)
        return;
    Bitmap->PixelAt(point.x, point.y) = color;
}
