#pragma once

// The definitions of the polygon family of MBitmap: the scan fill
// FillPolygonProcessing and the edge builders FillPolygon (declared in
// bitmap/MBitmap.h). Included by MBitmapPolygons.cpp, which instantiates
// them for the operations, and by tests that run them with operand types
// of their own. An operand type with a member ScanLine(int y) hears of
// every line the fill walks (the tests count them).

#include "containers/MList.h"
#include "raster/MRasterPixel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace MPolygonScan
{
// The positions the 16.16 edges hold: x from -32768 to 32767, and y
// within +-2^29, so that the fill's 64-bit products (dx * dy * 65536)
// cannot overflow.
constexpr int XLow = -32768, XHigh = 32767, YLimit = 1 << 29;
// Coordinates beyond this (infinities among them) count as it while a
// polygon is cut to that range, so that the arithmetic stays finite.
constexpr double Far = 1e150;
// How many lines back the first visible line's edge order is traced (see
// ActiveBefore); beyond it edges that still coincide keep their joining
// order.
constexpr int OrderLookback = 1 << 16;

using Edge = MBitmap::PolygonEdge;
using Working = MBitmap::PolygonEdgeWorking;
using EdgeList = MStaticList<Edge, 0>;

// The integer position of a vertex, false when 16.16 cannot hold it.
inline bool Pixel(MVector2DT<long long> const& v, MVector2DT<int>& out)
{
    if (v.x < XLow || v.x > XHigh || v.y < -YLimit || v.y > YLimit)
        return false;
    out = MVector2DT<int>(int(v.x), int(v.y));
    return true;
}
// Real positions are truncated toward zero; NaN is out of range.
inline bool Pixel(MVector2DT<double> const& v, MVector2DT<int>& out)
{
    if (!(v.x > XLow - 1.0 && v.x < XHigh + 1.0 && v.y > -YLimit - 1.0 && v.y < YLimit + 1.0))
        return false;
    out = MVector2DT<int>(int(v.x), int(v.y));
    return true;
}
inline MVector2DT<double> Real(MVector2DT<long long> const& v)
{
    return MVector2DT<double>(double(v.x), double(v.y));
}
inline MVector2DT<double> Real(MVector2DT<double> const& v)
{
    return v;
}

// Appends the edge from p to q; nothing for a horizontal one.
inline void AddEdge(EdgeList& edges, MVector2DT<int> p, MVector2DT<int> q)
{
    if (p.y == q.y)
        return;
    if (p.y < q.y)
        edges.Add(Edge{std::int32_t(std::uint32_t(p.x) << 16), p.x, p.y, q.x, q.y, 1});
    else
        edges.Add(Edge{std::int32_t(std::uint32_t(q.x) << 16), q.x, q.y, p.x, p.y, -1});
}

// The polygon cut to the half-plane inside(p) in place (Sutherland and
// Hodgman: the winding of every point inside stays), the crossing of a
// side at cross(a, b), a and b in the order of their coordinates so that a
// side gives the same point walked either way.
template <class Inside, class Cross>
void CutTo(MStaticList<MVector2DT<double>, 0>& polygon, MStaticList<MVector2DT<double>, 0>& out, Inside inside,
           Cross cross)
{
    out.Clear();
    int const n = polygon.GetCount();
    if (n == 0)
        return;
    auto const crossing = [&](MVector2DT<double> a, MVector2DT<double> b)
    {
        if (b.x < a.x || (b.x == a.x && b.y < a.y))
            std::swap(a, b);
        return cross(a, b);
    };
    MVector2DT<double> previous = polygon[n - 1];
    bool previousInside = inside(previous);
    for (int i = 0; i < n; ++i)
    {
        MVector2DT<double> const current = polygon[i];
        bool const currentInside = inside(current);
        if (currentInside != previousInside)
            out.Add(crossing(previous, current));
        if (currentInside)
            out.Add(current);
        previous = current;
        previousInside = currentInside;
    }
    polygon.Clear();
    out.MoveTo(polygon);
}

// The edges of a polygon with a position 16.16 cannot hold: cut in double
// to the range's border, then truncated; nothing when a coordinate is NaN.
template <class Vertex>
void BuildCutEdges(EdgeList& edges, int count, Vertex const& vertex)
{
    MStaticList<MVector2DT<double>, 0> polygon, spare;
    polygon.AllocateSpecific(int(MListBase::FitCapacity(count, 0)));
    for (int i = 0; i < count; ++i)
    {
        MVector2DT<double> v = Real(vertex(i));
        if (std::isnan(v.x) || std::isnan(v.y))
            return;
        v.x = std::clamp(v.x, -Far, Far);
        v.y = std::clamp(v.y, -Far, Far);
        polygon.Add(v);
    }
    double const left = XLow, right = XHigh, top = -YLimit, bottom = YLimit;
    auto const atX = [](double x)
    {
        return [x](MVector2DT<double> a, MVector2DT<double> b)
        {
            return MVector2DT<double>(x, a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y));
        };
    };
    auto const atY = [](double y)
    {
        return [y](MVector2DT<double> a, MVector2DT<double> b)
        {
            return MVector2DT<double>(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x), y);
        };
    };
    CutTo(
        polygon, spare, [&](MVector2DT<double> p) { return p.x >= left; }, atX(left));
    CutTo(
        polygon, spare, [&](MVector2DT<double> p) { return p.x <= right; }, atX(right));
    CutTo(
        polygon, spare, [&](MVector2DT<double> p) { return p.y >= top; }, atY(top));
    CutTo(
        polygon, spare, [&](MVector2DT<double> p) { return p.y <= bottom; }, atY(bottom));
    int const n = polygon.GetCount();
    if (n == 0)
        return;
    auto const pixel = [&](int i)
    {
        return MVector2DT<int>(int(polygon[i].x), int(polygon[i].y));
    };
    MVector2DT<int> previous = pixel(n - 1);
    for (int i = 0; i < n; ++i)
    {
        MVector2DT<int> const p = pixel(i);
        AddEdge(edges, previous, p);
        previous = p;
    }
}

// The edge list of the polygon through vertex(0) .. vertex(count - 1):
// the closing edge (last to first) first, then each vertex to the next.
template <class Vertex>
void BuildEdges(EdgeList& edges, int count, Vertex const& vertex)
{
    if (count <= 0)
        return;
    MVector2DT<int> previous;
    if (Pixel(vertex(count - 1), previous))
    {
        edges.AllocateSpecific(int(MListBase::FitCapacity(count, 0)));
        int i = 0;
        for (; i < count; ++i)
        {
            MVector2DT<int> p;
            if (!Pixel(vertex(i), p))
                break;
            AddEdge(edges, previous, p);
            previous = p;
        }
        if (i == count)
            return;
        edges.Clear();
    }
    BuildCutEdges(edges, count, vertex);
}

// The edge's x on line, as the fill computes it line by line: from its end
// points, the 64-bit quotient truncated toward zero.
inline std::int32_t XAt(Working const& e, int line)
{
    long long const q = (static_cast<long long>(e.x2 - e.x1) * (line - e.y1) * 65536) / (e.y2 - e.y1);
    return std::int32_t(static_cast<long long>(e.x1) * 65536 + q);
}

// Whether a comes before b in the active list on the first visible line
// when the lines above it are not walked: the walk sorts by x on every
// line, stably, so the order is that of x on the latest line (back to the
// later of the two joining lines) where they differ, and for edges that
// coincide back to there, the earlier joined first; edges that joined on
// the same line keep their list order (the caller's stable sort).
inline bool ActiveBefore(Working const& a, Working const& b, int line)
{
    int const joined = std::max(a.y1, b.y1);
    for (int l = line, steps = 0; l >= joined && steps < OrderLookback; --l, ++steps)
    {
        std::int32_t const xa = XAt(a, l), xb = XAt(b, l);
        if (xa != xb)
            return xa < xb;
    }
    return a.y1 < b.y1;
}

// Stable insertion sort by before(a, b) (a strictly first); the active
// list is nearly in order from one line to the next.
template <class Before>
void SortActive(MStaticList<Working, 16>& active, Before before)
{
    Working* const w = active.GetData();
    int const n = active.GetCount();
    for (int i = 1; i < n; ++i)
    {
        if (!before(w[i], w[i - 1]))
            continue;
        Working const held = w[i];
        int j = i;
        do
        {
            w[j] = w[j - 1];
            --j;
        } while (j > 0 && before(held, w[j - 1]));
        w[j] = held;
    }
}

// The edge list's order: y1, then x, then x2, then x1, each by value.
struct EdgeOrder
{
    int Compare(Edge const& a, Edge const& b) const
    {
        if (a.y1 != b.y1)
            return a.y1 < b.y1 ? -1 : 1;
        if (a.x != b.x)
            return a.x < b.x ? -1 : 1;
        if (a.x2 != b.x2)
            return a.x2 < b.x2 ? -1 : 1;
        if (a.x1 != b.x1)
            return a.x1 < b.x1 ? -1 : 1;
        return 0;
    }
};
} // namespace MPolygonScan

template <class Op>
void MBitmap::FillPolygonProcessing(MStaticList<PolygonEdge, 0>& edges, Op op)
{
    using namespace MPolygonScan;
    if (edges.GetCount() == 0 || !MRasterPixel::Drawable(*this))
        return;
    edges.MergeSort(EdgeOrder{});
    MRectT<int> const clip = ClipRect;
    Edge const* const list = edges.GetData();
    int const total = edges.GetCount();
    if (list[0].y1 > clip.y2 || clip.IsEmpty())
        return;
    // The first visible line; the edges that began above it enter with
    // their x on it.
    int y = std::max(list[0].y1, clip.y1);
    MStaticList<Working, 16> active;
    int next = 0;
    for (; next < total && list[next].y1 <= y; ++next)
    {
        Edge const& e = list[next];
        if (e.y2 < y)
            continue;
        Working w{e.x, e.x1, e.y1, e.x2, e.y2, e.direction};
        w.x = XAt(w, y);
        active.Add(w);
    }
    if (y > list[0].y1)
        SortActive(active, [y](Working const& a, Working const& b) { return ActiveBefore(a, b, y); });
    MColor const color = op.Color;
    while (active.GetCount() > 0)
    {
        if constexpr (requires { op.ScanLine(y); })
            op.ScanLine(y);
        // The spans of line y, left to right; m keeps each pixel to one
        // span.
        Working const* const w = active.GetData();
        int const n = active.GetCount();
        MColor* const row = &PixelAt(0, y);
        int m = clip.x1;
        for (int h = 0; h < n;)
        {
            int const s = std::max(m, (w[h].x + 0xFFFF) >> 16);
            if (s > clip.x2)
                break;
            auto const winding = [y](Working const& e)
            {
                return y == e.y1 || y == e.y2 ? e.direction : 2 * e.direction;
            };
            int sum = winding(w[h]);
            int e = h;
            while (sum != 0 && e + 1 < n)
                sum += winding(w[++e]);
            int const t = w[e].x >> 16;
            if (t < clip.x1)
            {
                m = s;
                h = e + 1;
                continue;
            }
            int const end = std::max(s, std::min(t, clip.x2));
            for (int x = s; x <= end; ++x)
                MRasterPixel::Shape(op, color, *this, row[x], x, y, 255);
            m = end + 1;
            h = e + 1;
        }
        if (y >= clip.y2)
            break;
        // On to line y + 1: edges ending on y leave, the others' x from
        // their end points, the edges beginning on y + 1 join at the end,
        // and all are sorted by x, stably.
        Working* const a = active.GetData();
        int kept = 0;
        for (int i = 0; i < n; ++i)
            if (y < a[i].y2)
            {
                a[kept] = a[i];
                a[kept].x = XAt(a[kept], y + 1);
                ++kept;
            }
        active.DeleteRange(kept, n - 1);
        for (; next < total && list[next].y1 == y + 1; ++next)
        {
            Edge const& e = list[next];
            active.Add(Working{e.x, e.x1, e.y1, e.x2, e.y2, e.direction});
        }
        SortActive(active, [](Working const& p, Working const& q) { return p.x < q.x; });
        ++y;
    }
}

template <class Op, class Points>
void MBitmap::FillPolygon(Points const& triangle, Op op)
{
    MStaticList<PolygonEdge, 0> edges;
    MPolygonScan::BuildEdges(edges, triangle.GetCount(),
                             [&](int i) { return MVector2DT<long long>(triangle[i].x, triangle[i].y); });
    FillPolygonProcessing(edges, op);
}

template <class Op, class Point, class Points>
void MBitmap::FillPolygon(Points const& points, Point const& origin, Op op)
{
    MStaticList<PolygonEdge, 0> edges;
    int const count = points.GetCount();
    if constexpr (std::is_floating_point_v<decltype(points[0].x)>)
        MPolygonScan::BuildEdges(
            edges, count,
            [&](int i) { return MVector2DT<double>(double(origin.x) + points[i].x, double(origin.y) + points[i].y); });
    else
        MPolygonScan::BuildEdges(edges, count,
                                 [&](int i)
                                 {
                                     return MVector2DT<long long>(static_cast<long long>(points[i].x) + origin.x,
                                                                  static_cast<long long>(points[i].y) + origin.y);
                                 });
    FillPolygonProcessing(edges, op);
}
