/*
 * Works out, once per call, the geometry for the one-axis stretches and the arc blit, and
 * instantiates the three stretch members for the operations. Each preparation turns away inverted
 * spans and undrawable bitmaps, cuts the destination to the target's ClipRect and fills a plan
 * owned by the caller. The plan may be read only after a true return, since a false one can leave
 * it partly or wholly unset. The pixel loops in the header then run over the plan's bounds without
 * clipping again.
 */
#include "raster/MBitmapStretchBlits.h"

#include "raster/MColorOpDispatch.h"

namespace MStretchBlits
{
namespace
{
bool Drawable(MBitmap const& target, MBitmap const& source)
{
    return MRasterPixel::Drawable(target) && MRasterPixel::Drawable(source);
}

// The band of a one-axis stretch: the source rows (columns) first..last cut
// to the source's size; false when none is left.
bool Band(BandPlan& plan, int first, int last, int size, int origin)
{
    long long const from = std::max(first, 0);
    // In 64 bits, since a far negative last minus a large first would overflow an int. Rows -2..5
    // of a source 4 high give from = 0 and count = 3 - 0 + 1 = 4.
    long long const count = static_cast<long long>(std::min(last, size - 1)) - from + 1;
    if (count <= 0)
        return false;
    plan.band = int(from);
    plan.count = int(count);
    // The cut band starts at the origin: with rows -2..5 the first destination row takes row 0,
    // not a skipped one.
    plan.origin = origin;
    return true;
}

// The plan's fields of the stretched axis from a.
void SetX(MBitmapSampling::StretchPlan& s, MBitmapSampling::Axis const& a, int size)
{
    s.x1 = int(a.first);
    s.x2 = int(a.last);
    s.sx1 = a.start;
    s.hx = a.step;
    // The highest valid index, 7 for a source 8 wide; StretchWholePixels holds its columns to it.
    s.maxX = float(size - 1);
}

void SetY(MBitmapSampling::StretchPlan& s, MBitmapSampling::Axis const& a, int size)
{
    s.y1 = int(a.first);
    s.y2 = int(a.last);
    s.sy1 = a.start;
    s.hy = a.step;
    s.maxY = float(size - 1);
}

// The repeated axis: only clipped, no step.
MBitmapSampling::Axis Repeated(int d1, int d2, int c1, int c2)
{
    // May come back inverted when the clip misses the destination, so callers compare last with
    // first before using it.
    return MBitmapSampling::Axis{std::max(d1, c1), std::min(d2, c2), 0.0f, 0.0f};
}
} // namespace

bool PrepareStretchH(BandPlan& plan, MBitmap const& target, MRectT<int> const& dest, MBitmap const& source, float sx1,
                     int sy1, float sx2, int sy2)
{
    if (dest.x2 < dest.x1 || dest.y1 > dest.y2 || sx1 > sx2 || sy1 > sy2 || !Drawable(target, source))
        return false;
    MRectT<int> const& clip = target.ClipRect;
    MBitmapSampling::Axis const ax =
        MBitmapSampling::StretchAxis(dest.x1, dest.x2, clip.x1, clip.x2, sx1, sx2, source.Width);
    MBitmapSampling::Axis const ay = Repeated(dest.y1, dest.y2, clip.y1, clip.y2);
    // Band divides the work with BandPlan::At, which takes a remainder by count; refusing an empty
    // band here keeps that divisor at least 1.
    if (ay.last < ay.first || ax.last < ax.first || !Band(plan, sy1, sy2, source.Height, dest.y1))
        return false;
    SetX(plan.stretch, ax, source.Width);
    SetY(plan.stretch, ay, source.Height);
    // Bilinear mixing needs a neighbour at index + 1, so a source one pixel wide or high falls
    // back to the nearest pixel.
    plan.stretch.quality = source.Width < 2 || source.Height < 2 ? 0 : 1;
    return true;
}

bool PrepareStretchV(BandPlan& plan, MBitmap const& target, MRectT<int> const& dest, MBitmap const& source, int sx1,
                     float sy1, int sx2, float sy2)
{
    if (dest.x1 > dest.x2 || dest.y2 < dest.y1 || sx1 > sx2 || sy1 > sy2 || !Drawable(target, source))
        return false;
    MRectT<int> const& clip = target.ClipRect;
    MBitmapSampling::Axis const ay =
        MBitmapSampling::StretchAxis(dest.y1, dest.y2, clip.y1, clip.y2, sy1, sy2, source.Height);
    MBitmapSampling::Axis const ax = Repeated(dest.x1, dest.x2, clip.x1, clip.x2);
    // Here the band is made of source columns, counted from the destination's left edge.
    if (ax.last < ax.first || ay.last < ay.first || !Band(plan, sx1, sx2, source.Width, dest.x1))
        return false;
    SetX(plan.stretch, ax, source.Width);
    SetY(plan.stretch, ay, source.Height);
    plan.stretch.quality = source.Width < 2 || source.Height < 2 ? 0 : 1;
    return true;
}

bool PrepareArc(ArcPlan& plan, MBitmap const& target, MRectT<int> const& dest, MBitmap const& source, float sx1,
                float sy1, float sx2, float sy2, double angle1, double angle2)
{
    if (dest.IsEmpty() || sx1 > sx2 || sy1 > sy2 || !Drawable(target, source))
        return false;
    MRectT<int> const& clip = target.ClipRect;
    MBitmapSampling::Axis const ax =
        MBitmapSampling::StretchAxis(dest.x1, dest.x2, clip.x1, clip.x2, sx1, sx2, source.Width);
    MBitmapSampling::Axis const ay =
        MBitmapSampling::StretchAxis(dest.y1, dest.y2, clip.y1, clip.y2, sy1, sy2, source.Height);
    if (ax.last < ax.first || ay.last < ay.first)
        return false;
    SetX(plan.stretch, ax, source.Width);
    SetY(plan.stretch, ay, source.Height);
    plan.stretch.quality = 0;
    // The centre of the whole destination rectangle, so that clipping does
    // not move the sector.
    plan.cx = (double(dest.x1) + double(dest.x2)) / 2.0;
    // Halved as doubles, so the sum cannot overflow an int and a centre may fall between rows: 10
    // and 13 give 11.5.
    plan.cy = (double(dest.y1) + double(dest.y2)) / 2.0;
    // The angles may come in either order, and the range does not wrap: 6 and 0.5 draw 0.5..6, not
    // the wedge across 0.
    plan.low = std::min(angle1, angle2);
    plan.high = std::max(angle1, angle2);
    // A range with a NaN end holds no angle.
    return !std::isnan(angle1) && !std::isnan(angle2);
}
} // namespace MStretchBlits

// These definitions match the extern template declarations in the header, so both lists must
// change together.
#define MBITMAP_STRETCH_BLITS(Name)                                                                                    \
    template void MBitmap::StretchBlt<MColorOp::Name##Op, MBitmap>(MRectT<int>, MBitmap const&, float, float, float,   \
                                                                   float, MColorOp::Name##Op, int);                    \
    template void MBitmap::StretchBltH<MColorOp::Name##Op, MBitmap>(MRectT<int>, MBitmap const&, float, int, float,    \
                                                                    int, MColorOp::Name##Op);                          \
    template void MBitmap::StretchBltV<MColorOp::Name##Op, MBitmap>(MRectT<int>, MBitmap const&, int, float, int,      \
                                                                    float, MColorOp::Name##Op);
MCOLOROP_EACH(MBITMAP_STRETCH_BLITS)
#undef MBITMAP_STRETCH_BLITS
