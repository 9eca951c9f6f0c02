/*
 * Cuts a line segment to a rectangle, once for int points with exact quotients before truncation
 * and once for doubles. Both forms order the ends by x, reject a segment whose ends lie beyond the
 * same edge, and cut at left and right. They then take the region codes again, because the cuts
 * moved y, and reject once more before cutting at top and bottom. The caller's points are changed
 * in place and no state is kept between calls.
 */
#include "geometry/MGeometry2D.h"

#include <utility>

namespace MGeometry2DDetail
{
// Bit 0: left of the rect, 1: right of it, 2: above, 3: below.
template <class T>
int RegionCode(MRectT<T> const& r, MVector2DT<T> const& p)
{
    // The comparisons are strict, so a point on an edge counts as inside.
    return (p.x < r.x1 ? 1 : 0) | (p.x > r.x2 ? 2 : 0) | (p.y < r.y1 ? 4 : 0) | (p.y > r.y2 ? 8 : 0);
}

// (u * v) / w truncated toward zero, exactly: u, v and w are differences of
// ints, so the product needs up to 66 bits. The callers' quotients lie
// between 0 and a difference of the moved coordinate, so they fit an int
// once added to it.
long long MulDiv(long long u, long long v, long long w)
{
    return static_cast<long long>((static_cast<__int128>(u) * v) / w);
}

double Bounded(double v)
{
    // With ends within 1e150, a difference is at most 2e150 and a product of two at most 4e300,
    // which a double still holds. NaN fails both tests and comes back unchanged, so the caller
    // rejects it first.
    return v > MGeometry2D::FarCoordinate    ? MGeometry2D::FarCoordinate
           : v < -MGeometry2D::FarCoordinate ? -MGeometry2D::FarCoordinate
                                             : v;
}
} // namespace MGeometry2DDetail

bool MGeometry2D::ClipLine(MRectT<int> const& rect, MVector2DT<int>& a, MVector2DT<int>& b)
{
    using MGeometry2DDetail::MulDiv;
    using MGeometry2DDetail::RegionCode;
    if (rect.x2 < rect.x1 || rect.y2 < rect.y1)
        return false;
    // Once ordered, only a can be left of the rect and only b right of it, so bx - ax is above 0
    // wherever it divides.
    if (a.x > b.x)
        std::swap(a, b);
    if ((RegionCode(rect, a) & RegionCode(rect, b)) != 0)
        return false;
    // 64-bit copies of the coordinates: their differences need 33 bits.
    long long ax = a.x, ay = a.y, bx = b.x, by = b.y;
    long long const left = rect.x1, top = rect.y1, right = rect.x2, bottom = rect.y2;
    if (ax < left)
    {
        // With left = 0, a = (-5, 0) and b = (5, 5), this adds 5 * 5 / 10 = 2, giving a = (0, 2).
        ay = ay + MulDiv(by - ay, left - ax, bx - ax);
        ax = left;
    }
    if (bx > right)
    {
        by = by - MulDiv(by - ay, bx - right, bx - ax);
        bx = right;
    }
    a = MVector2DT<int>(int(ax), int(ay));
    b = MVector2DT<int>(int(bx), int(by));
    // In a rect from (0, 0) to (10, 10), (-4, 8) to (4, 16) passes the first test, but its cut at
    // x = 0 gives y = 12, so both ends are now below.
    int const codeA = RegionCode(rect, a), codeB = RegionCode(rect, b);
    if ((codeA & codeB) != 0)
        return false;
    if (((codeA | codeB) & 4) != 0)
    {
        if (ay < top)
        {
            ax = ax + MulDiv(top - ay, bx - ax, by - ay);
            ay = top;
        }
        else
        {
            // by - ay is negative here, so the addition moves bx back toward ax.
            bx = bx + MulDiv(bx - ax, top - by, by - ay);
            by = top;
        }
    }
    // The codes are still good after the top cut, which moves only the end above.
    if (((codeA | codeB) & 8) != 0)
    {
        if (ay > bottom)
        {
            ax = ax - MulDiv(bx - ax, ay - bottom, by - ay);
            ay = bottom;
        }
        else
        {
            bx = bx - MulDiv(bx - ax, by - bottom, by - ay);
            by = bottom;
        }
    }
    a = MVector2DT<int>(int(ax), int(ay));
    b = MVector2DT<int>(int(bx), int(by));
    return true;
}

bool MGeometry2D::ClipLine(MRectT<double> const& rect, MVector2DT<double>& a, MVector2DT<double>& b)
{
    using MGeometry2DDetail::Bounded;
    using MGeometry2DDetail::RegionCode;
    double const left = rect.x1, top = rect.y1, right = rect.x2, bottom = rect.y2;
    // Written as negated comparisons so that a NaN edge also gives false.
    if (!(right > left + 1e-10) || !(bottom > top + 1e-10))
        return false;
    if (std::isnan(a.x) || std::isnan(a.y) || std::isnan(b.x) || std::isnan(b.y))
        return false;
    a = MVector2DT<double>(Bounded(a.x), Bounded(a.y));
    b = MVector2DT<double>(Bounded(b.x), Bounded(b.y));
    if (a.x > b.x)
        std::swap(a, b);
    int codeA = RegionCode(rect, a), codeB = RegionCode(rect, b);
    if ((codeA & codeB) != 0)
        return false;
    if (((codeA | codeB) & 1) != 0)
    {
        a.y = a.y + (b.y - a.y) * (left - a.x) / (b.x - a.x);
        // Assigned exactly, so rounding cannot leave a outside the left edge when the codes are
        // taken again.
        a.x = left;
    }
    if (((codeA | codeB) & 2) != 0)
    {
        b.y = (a.y - b.y) * (b.x - right) / (b.x - a.x) + b.y;
        b.x = right;
    }
    codeA = RegionCode(rect, a);
    codeB = RegionCode(rect, b);
    if ((codeA & codeB) != 0)
        return false;
    if (((codeA | codeB) & 4) != 0)
    {
        if (a.y < top)
        {
            a.x = (top - a.y) * (b.x - a.x) / (b.y - a.y) + a.x;
            a.y = top;
        }
        else
        {
            b.x = (b.x - a.x) * (top - b.y) / (b.y - a.y) + b.x;
            b.y = top;
        }
    }
    if (((codeA | codeB) & 8) != 0)
    {
        if (a.y > bottom)
        {
            a.x = (a.x - b.x) * (a.y - bottom) / (b.y - a.y) + a.x;
            a.y = bottom;
        }
        else
        {
            b.x = (a.x - b.x) * (b.y - bottom) / (b.y - a.y) + b.x;
            b.y = bottom;
        }
    }
    return true;
}
