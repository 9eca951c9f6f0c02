// Pictures with transparency painted through the software drawer, and the
// signed distances that the smooth shapes of the skin images are made of.
#include "MSkinArt.h"

#include <algorithm>
#include <cmath>

namespace MSkinArt
{

// The edge itself counts as half covered: distance -0.5 or less gives 1, 0 gives 0.5, and 0.5 or
// more gives 0.
double Cover(double distance)
{
    return std::clamp(0.5 - distance, 0.0, 1.0);
}

double DiscDistance(double x, double y, double cx, double cy, double r)
{
    return std::hypot(x - cx, y - cy) - r;
}

// Measures to a box shrunk by radius on every side, then takes radius off, which rounds the
// corners. For the box (0, 0)-(10, 10) with radius 2, the point (12, 5) has qx = 4 and qy = -3, so
// the result is 4 - 2 = 2. The radius must not exceed half the shorter side.
double BoxDistance(double x, double y, double x1, double y1, double x2, double y2, double radius)
{
    double const cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    double const hx = (x2 - x1) / 2 - radius, hy = (y2 - y1) / 2 - radius;
    double const qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    double const outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

double SegmentDistanceTo(double x, double y, Point a, Point b)
{
    double const dx = b.x - a.x, dy = b.y - a.y;
    double const length = dx * dx + dy * dy;
    // t is the nearest place along the segment, held between its ends. length is the squared
    // length; when it is 0 the segment is a single point and the division is skipped.
    double const t = length > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + t * dx - x, a.y + t * dy - y);
}

double ArcDistance(double x, double y, double cx, double cy, double r, double a0, double a1)
{
    constexpr double Pi = 3.14159265358979323846;
    double angle = std::atan2(y - cy, x - cx) * 180.0 / Pi;
    // atan2 gives -180 to 180, so the angle is raised by full turns until it reaches a0. On an arc
    // from 180 to 400, a point at 20 degrees becomes 380 and counts as on the arc.
    while (angle < a0)
        angle += 360.0;
    if (angle <= a1)
        return std::fabs(std::hypot(x - cx, y - cy) - r);
    // Beyond the sweep the nearer end point decides, which makes the ends round.
    double best = 1e300;
    for (double a : {a0, a1})
        best = std::min(best,
                        std::hypot(x - (cx + r * std::cos(a * Pi / 180.0)), y - (cy + r * std::sin(a * Pi / 180.0))));
    return best;
}

// The drawers take the addresses of the planes, so the planes must stay declared before them in
// the class.
Canvas::Canvas(int width, int height)
    : width(width), height(height), colorPlane(MVector2DT<int>(width, height)),
      coverPlane(MVector2DT<int>(width, height)), colorDrawer(&colorPlane), coverDrawer(&coverPlane)
{
    colorPlane.Fill(MColor(0, 0, 0, 255));
    coverPlane.Fill(MColor(0, 0, 0, 255));
}

// paint runs twice, so it must draw the same shapes both times and pass its colours and operation
// through the tint.
void Canvas::Layer(Paint const& paint)
{
    paint(colorDrawer, Tint{false});
    paint(coverDrawer, Tint{true});
}

namespace
{
void MaskOf(Coverage const& coverage, MRectT<int> const& area, MAlphaMask& mask)
{
    // The area's right and bottom edges are inclusive, hence the + 1: from 0 to 9 is 10 pixels.
    mask.Create(MVector2DT<int>(area.x2 - area.x1 + 1, area.y2 - area.y1 + 1));
    for (int y = 0; y < mask.Height; ++y)
        for (int x = 0; x < mask.Width; ++x)
        {
            double const c = std::clamp(coverage(area.x1 + x + 0.5, area.y1 + y + 0.5), 0.0, 1.0);
            mask.At(x, y) = static_cast<unsigned char>(std::lround(c * 255.0));
        }
}
} // namespace

// The coverage is sampled once into a mask that serves both planes, so their edges agree exactly.
void Canvas::Fill(Coverage const& coverage, MColor color, MRectT<int> area)
{
    MAlphaMask mask;
    MaskOf(coverage, area, mask);
    Layer([&](MDrawer& drawer, Tint const& tint)
          { drawer.AlphaMask(area, mask, MVector2DT<int>(0, 0), tint(color), tint.Op()); });
}

// Blending black scales colour and coverage down by the same share, so what remains keeps its hue
// in Finish. It bypasses Layer because the tint would turn the black into white on the coverage
// plane.
void Canvas::Erase(Coverage const& coverage, MRectT<int> area)
{
    MAlphaMask mask;
    MaskOf(coverage, area, mask);
    for (MDrawer* drawer : {static_cast<MDrawer*>(&colorDrawer), static_cast<MDrawer*>(&coverDrawer)})
        drawer->AlphaMask(area, mask, MVector2DT<int>(0, 0), MColor(0, 0, 0, 255), MColorOp::AlphaBlend);
}

void Canvas::Draw(Ink const& ink, int size, int x, int y, MColor color)
{
    MAlphaMask mask;
    ink.Render(size, mask);
    Layer(
        [&](MDrawer& drawer, Tint const& tint)
        {
            drawer.AlphaMask(MRectT<int>(x, y, x + size - 1, y + size - 1), mask, MVector2DT<int>(0, 0), tint(color),
                             tint.Op());
        });
}

// Undoes the premultiplication: a stored 100 under coverage 128 gives (100 * 255 + 64) / 128 =
// 199. The cap at 255 catches a colour that rounding has left above its coverage.
void Canvas::Finish(MBitmap& picture) const
{
    picture.Create(MVector2DT<int>(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            int const a = coverPlane.PixelAt(x, y).R;
            MColor const c = colorPlane.PixelAt(x, y);
            auto const out = [a](int v)
            {
                return static_cast<std::uint8_t>(std::min(255, (v * 255 + a / 2) / a));
            };
            // out divides by a, so it may run only where a is not 0; uncovered pixels become
            // transparent black.
            picture.PixelAt(x, y) = a == 0 ? MColor(0, 0, 0, 0) : MColor(out(c.R), out(c.G), out(c.B), std::uint8_t(a));
        }
}

} // namespace MSkinArt
