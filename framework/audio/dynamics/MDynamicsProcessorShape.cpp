// The static curve of the gain computer: built in decibels from the items
// and the gate, then written as an envelope of linear amplitudes.

#include <cmath>

#include "dynamics/MDynamicsProcessor.h"

namespace
{
using ShapePoint = MDynamicsProcessor::ShapePoint;
using PointList = MStaticList<ShapePoint, 16>;

constexpr double Floor = -140.0;   // the curve's lowest level, dB
constexpr double Unlimited = 96.0; // a range that never ends
constexpr double Infinite = 1.7e308;
constexpr double ShapeEpsilon = 1e-10;
constexpr double Plus64Db = 1584.893192461113;

// The decibels of an item's threshold; thresholds at or below 0 and those
// that are not numbers act at the floor, and so do all below it (an item
// there must not sort before the start point).
double ThresholdDb(double threshold)
{
    if (!(threshold > 0.0))
        return Floor;
    const double x = 20.0 * std::log10(threshold);
    return x > Floor ? x : Floor;
}

// A ratio of exactly 20 is infinite; one that is not above 0 (or not a
// number) would divide by zero or turn the curve over, so it counts as 1.
double Ratio(double ratio)
{
    if (!(ratio > 0.0))
        return 1.0;
    return std::fabs(ratio - 20.0) < ShapeEpsilon ? Infinite : ratio;
}

double Amplitude(double decibels)
{
    return decibels <= -139.9999999999 ? 0.0 : std::pow(10.0, decibels / 20.0);
}

ShapePoint Point(double x, double a, double b, double c, double d, double y)
{
    ShapePoint p;
    p.x = x;
    p.a = a;
    p.b = b;
    p.c = c;
    p.d = d;
    p.y = y;
    return p;
}

// Stable: a point moves in front of an earlier one only when it lies more
// than 1e-10 below it.
void SortByX(PointList& points)
{
    ShapePoint* p = points.GetData();
    for (int i = 1; i < points.GetCount(); ++i)
        for (int j = i; j > 0 && p[j - 1].x > p[j].x + ShapeEpsilon; --j)
            std::swap(p[j - 1], p[j]);
}

void Shift(PointList& points, int before, double offset)
{
    for (int i = 0; i < before; ++i)
        points[i].y += offset;
}

// The walk over neighbouring pairs P, C. It edits the list while it walks,
// so every index is taken afresh after an insertion or a removal.
void Walk(PointList& points)
{
    int l = 1;
    while (l < points.GetCount())
    {
        const ShapePoint p = points[l - 1];
        ShapePoint& c = points[l];
        c.y = p.y + (c.x - p.x) / p.b;
        if (c.a <= 0.0)
        {
            // An above item (or the start or end point): its ratio holds over
            // its range, then the curve returns to the slope before it.
            const bool last = l == points.GetCount() - 1;
            if (c.b > 0.0 && !last && c.x + c.d < points[l + 1].x - ShapeEpsilon)
            {
                const ShapePoint back = Point(c.x + c.d, -1.0, p.b, c.c, Unlimited, 0.0);
                points.Insert(l + 1, back);
            }
            ++l;
            continue;
        }
        // A below item: its expansion line runs back from the threshold.
        const ShapePoint item = c;
        const double reach = std::fabs(item.d - Unlimited) >= ShapeEpsilon ? item.x - item.d : Floor;
        if (reach > p.x + ShapeEpsilon || std::fabs(p.b - 1.0) >= ShapeEpsilon)
        {
            const double k = std::max(reach, (p.x + item.x) / 2.0);
            const double yk = item.y + (k - item.x) * item.a;
            if (yk > Floor)
            {
                c.b = p.b;
                const double s = std::min(yk - p.y - (item.x - p.x) / (2.0 * p.b), 0.0);
                Shift(points, l, s);
                points.Insert(l, Point(k, item.a, item.a, item.c, Unlimited, yk));
                l += 2; // the pair after the item
            }
            else
            {
                // The line reaches the floor first: it replaces every point
                // between the start point and the item.
                const ShapePoint crossing =
                    Point(item.x + (Floor - item.y) / item.a, item.a, item.b, item.c, Unlimited, Floor);
                points.DeleteRange(1, l - 1);
                points.Insert(1, crossing);
                l = 3;
            }
        }
        else
        {
            // The range reaches P and the segment before the item is 1:1.
            const double yp = item.y - (item.x - p.x) * item.a;
            if (yp >= Floor)
            {
                Shift(points, l, yp - p.y);
                ++l;
            }
            else
            {
                const ShapePoint crossing =
                    Point(item.x + (Floor - item.y) / item.a, item.a, item.a, item.c, item.d, Floor);
                points.Insert(l, crossing);
                points.DeleteRange(1, l - 1);
                l = 3;
            }
        }
    }
}

// Nothing lies below the floor: the point before the first one at or above
// it moves along their segment to the floor, and every earlier point lies
// on it. When no point reaches the floor there is no crossing to move to;
// the whole curve then lies on the floor.
void ApplyFloor(PointList& points)
{
    const int n = points.GetCount();
    int first = 0;
    while (first < n && !(points[first].y + ShapeEpsilon >= Floor))
        ++first;
    if (first == n)
    {
        for (int i = 0; i < n; ++i)
            points[i].y = Floor;
        return;
    }
    if (first == 0)
        return;
    ShapePoint& q = points[first - 1];
    const ShapePoint& r = points[first];
    q.x += (Floor - q.y) * (r.x - q.x) / (r.y - q.y);
    for (int i = 0; i < first; ++i)
        points[i].y = Floor;
}

void ApplyGate(PointList& points, const MDynamicsProcessor::GateSettings& gate)
{
    const double xg = gate.threshold > 0.0 ? 20.0 * std::log10(gate.threshold) : -800.0;
    const double xl = xg - gate.size;
    const double yl = 20.0 * std::log10(std::max(gate.bottom, 1e-40));
    const int n = points.GetCount();
    int j = n - 1;
    for (int i = 1; i < n - 1; ++i)
        if (points[i].x + ShapeEpsilon >= xg)
        {
            j = i;
            break;
        }
    const ShapePoint& p = points[j - 1];
    const ShapePoint& q = points[j];
    const double yg = q.x == p.x ? q.y : p.y + (xg - p.x) * (q.y - p.y) / (q.x - p.x);
    points.DeleteRange(1, j - 1);
    points.Insert(1, Point(xl, -1.0, 1.0, gate.knee, Unlimited, yl));
    points.Insert(2, Point(xg, -1.0, 1.0, gate.knee, Unlimited, yg));
    points[0].y = std::min(points[0].y, yl);
}

void Append(MEnvelope& shape, double x, double y, double smoothing)
{
    MEnvelopeItem* point = new MEnvelopeItem(x, y, 0.0);
    point->flags &= static_cast<unsigned char>(~(MEnvelopeItem::FixedX | MEnvelopeItem::FixedY));
    point->smoothX1 = smoothing;
    point->smoothX2 = smoothing;
    try
    {
        shape.items.Add(point);
    }
    catch (...)
    {
        delete point;
        throw;
    }
}
} // namespace

double MDynamicsProcessor::CreateShape(const ItemSettings* items, int count, const GateSettings* gate, MEnvelope& shape,
                                       double topDb, char extend)
{
    if (items == nullptr || count < 0)
        count = 0;
    Append(shape, 0.0, 0.0, 0.0);

    PointList points;
    points.Add(Point(Floor, -1.0, 1.0, 0.0, Unlimited, Floor));
    double lowest = Infinite;
    for (int i = 0; i < count; ++i)
    {
        const ItemSettings& item = items[i];
        lowest = std::min(lowest, item.threshold);
        const double x = ThresholdDb(item.threshold);
        const double r = Ratio(item.ratio);
        const double range = std::isnan(item.range) ? Unlimited : item.range;
        if (item.above)
            points.Add(Point(x, -1.0, r, item.knee, range, 0.0));
        else
            points.Add(Point(x, r, 1.0, item.knee, range, 0.0));
    }
    points.Add(Point(topDb, -1.0, 1.0, 0.0, Unlimited, 0.0));
    SortByX(points);

    Walk(points);
    ApplyFloor(points);
    if (gate != nullptr)
        ApplyGate(points, *gate);

    for (const ShapePoint& p : points)
        Append(shape, Amplitude(p.x), Amplitude(p.y), p.c);
    const int n = points.GetCount();
    if (extend && n >= 2 && std::fabs(points[n - 1].x - points[n - 2].x) >= ShapeEpsilon)
    {
        const ShapePoint& last = points[n - 1];
        const ShapePoint& previous = points[n - 2];
        const double y64 = last.y + (64.0 - last.x) * (last.y - previous.y) / (last.x - previous.x);
        Append(shape, Plus64Db, std::pow(10.0, y64 / 20.0), 0.0);
    }

    shape.Sort();
    shape.DeleteDuplicities();
    // The end points are kept when an editor deletes points.
    const int kept = shape.items.GetCount();
    if (kept > 0)
    {
        shape.items.Point(0).flags |= MEnvelopeItem::FixedX;
        shape.items.Point(kept - 1).flags |= MEnvelopeItem::FixedX;
    }
    shape.AdvanceChangeCounter();
    return lowest;
}
