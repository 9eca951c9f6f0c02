// The shapes of the artwork and their rendering by supersampling: each
// pixel is sampled on a regular grid, every sample composed exactly from the
// layers, and the pixel's coverage (or colour) is the mean of its samples.
#include "MSkinArt.h"

#include <algorithm>
#include <cmath>

namespace MSkinArt
{
namespace
{

// Angles are given in degrees throughout and converted with this where the trigonometric functions
// need radians.
constexpr double Pi = 3.14159265358979323846;

// Projects the point onto the line through a and b and clamps the parameter t, so beyond an end
// the distance is taken to that end. From (0,0) to (10,0), the point (13,4) gives t = 1.3, clamped
// to 1, and the distance is 5.
double SegmentDistance(double x, double y, Point a, Point b)
{
    double const dx = b.x - a.x;
    double const dy = b.y - a.y;
    double const length = dx * dx + dy * dy;
    // Coinciding ends have no direction to project on; t stays 0 and the result is the distance to
    // a.
    double t = length > 0.0 ? ((x - a.x) * dx + (y - a.y) * dy) / length : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    double const ex = a.x + t * dx - x;
    double const ey = a.y + t * dy - y;
    return std::sqrt(ex * ex + ey * ey);
}

double PolylineDistance(double x, double y, std::vector<Point> const& points, bool closed)
{
    if (points.size() == 1)
        return SegmentDistance(x, y, points[0], points[0]);
    // An empty list runs no loop and returns this huge value, so it counts as far from everything.
    double best = 1e300;
    std::size_t const n = points.size();
    for (std::size_t i = 0; i + 1 < n; ++i)
        best = std::min(best, SegmentDistance(x, y, points[i], points[i + 1]));
    // With two points the closing segment would only repeat the first one.
    if (closed && n > 2)
        best = std::min(best, SegmentDistance(x, y, points[n - 1], points[0]));
    return best;
}

// Filled by the non-zero winding rule: areas overlapped twice in the same direction stay filled,
// while loops of opposite direction cancel. The last point joins the first by itself, so callers
// need not repeat it.
class PolygonShape : public Shape
{
public:
    explicit PolygonShape(std::vector<Point> points) : points(std::move(points)) {}
    bool Inside(double x, double y, double grow) const override
    {
        int winding = 0;
        std::size_t const n = points.size();
        for (std::size_t i = 0; i < n; ++i)
        {
            Point const a = points[i];
            Point const b = points[(i + 1) % n];
            double const cross = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
            // Each edge includes its lower y and excludes its upper y. A vertex shared by two
            // rising edges is therefore counted once, and horizontal edges never count. The sign
            // of cross keeps only crossings on one side of the point.
            if (a.y <= y)
            {
                if (b.y > y && cross > 0)
                    ++winding;
            }
            else if (b.y <= y && cross < 0)
                --winding;
        }
        if (winding != 0)
            return true;
        // Growing adds a band of that width around the outline, which rounds the outer corners. A
        // negative grow leaves the polygon as it is.
        return grow > 0.0 && PolylineDistance(x, y, points, true) <= grow;
    }

private:
    std::vector<Point> points;
};

class DiscShape : public Shape
{
public:
    DiscShape(double cx, double cy, double r) : cx(cx), cy(cy), r(r) {}
    bool Inside(double x, double y, double grow) const override { return std::hypot(x - cx, y - cy) <= r + grow; }

private:
    double cx, cy, r;
};

class RingShape : public Shape
{
public:
    RingShape(double cx, double cy, double r, double width) : cx(cx), cy(cy), r(r), half(width / 2) {}
    bool Inside(double x, double y, double grow) const override
    {
        // The band is centred on r and grows both ways: r = 10 with width 2 covers distances 9 to
        // 11.
        return std::fabs(std::hypot(x - cx, y - cy) - r) <= half + grow;
    }

private:
    double cx, cy, r, half;
};

class RoundBoxShape : public Shape
{
public:
    // Stores the inner rectangle left after taking radius off each side. The names in the
    // initialisers mean the parameters, not the members, so x2 is still computed from the original
    // x1. The corners may come in either order.
    RoundBoxShape(double x1, double y1, double x2, double y2, double radius)
        : x1(std::min(x1, x2) + radius), y1(std::min(y1, y2) + radius), x2(std::max(x1, x2) - radius),
          y2(std::max(y1, y2) - radius), radius(radius)
    {
    }
    bool Inside(double x, double y, double grow) const override
    {
        // These are the distances to the inner rectangle per axis, 0 within its span. For a box
        // from 0 to 24 with radius 5 the inner span is 5 to 19; the point (1,1) gives 4 and 4, and
        // 32 > 25 leaves it outside the rounded corner.
        double const dx = std::max({x1 - x, 0.0, x - x2});
        double const dy = std::max({y1 - y, 0.0, y - y2});
        return dx * dx + dy * dy <= (radius + grow) * (radius + grow);
    }

private:
    double x1, y1, x2, y2, radius;
};

class StrokeShape : public Shape
{
public:
    StrokeShape(std::vector<Point> points, double width, bool closed)
        : points(std::move(points)), half(width / 2), closed(closed)
    {
    }
    bool Inside(double x, double y, double grow) const override
    {
        // Testing distance to the line gives round ends and joins, and a single point becomes a
        // dot as wide as the stroke.
        return !points.empty() && PolylineDistance(x, y, points, closed) <= half + grow;
    }

private:
    std::vector<Point> points;
    double half;
    bool closed;
};

class ArcShape : public Shape
{
public:
    // The ends are sorted, not wrapped: 350 and 10 describe the long way from 10 to 350. An arc
    // across 0 is written as 350 to 370.
    ArcShape(double cx, double cy, double r, double a0, double a1, double width)
        : cx(cx), cy(cy), r(r), a0(std::min(a0, a1)), a1(std::max(a0, a1)), half(width / 2)
    {
    }
    bool Inside(double x, double y, double grow) const override
    {
        double angle = std::atan2(y - cy, x - cx) * 180.0 / Pi;
        // atan2 returns -180 to 180, so the angle is raised by whole turns to reach a0. For an arc
        // from 135 to 405, direction 0 becomes 360 and lies inside, while 90 becomes 450 and lies
        // outside.
        while (angle < a0)
            angle += 360.0;
        if (angle <= a1 && std::fabs(std::hypot(x - cx, y - cy) - r) <= half + grow)
            return true;
        // Both ends get a round cap, so an arc of zero length still draws a dot.
        for (double a : {a0, a1})
        {
            double const ex = cx + r * std::cos(a * Pi / 180.0);
            double const ey = cy + r * std::sin(a * Pi / 180.0);
            if (std::hypot(x - ex, y - ey) <= half + grow)
                return true;
        }
        return false;
    }

private:
    double cx, cy, r, a0, a1, half;
};

// Like the two wrappers after it, this applies the inverse motion to the sampled point instead of
// changing the shape. Distances are unaffected, so grow passes through unchanged. Wrappers nest
// from the inside out: a moved turned shape is turned first, then moved.
class MovedShape : public Shape
{
public:
    MovedShape(ShapePtr shape, double dx, double dy) : shape(std::move(shape)), dx(dx), dy(dy) {}
    bool Inside(double x, double y, double grow) const override { return shape->Inside(x - dx, y - dy, grow); }

private:
    ShapePtr shape;
    double dx, dy;
};

class MirroredShape : public Shape
{
public:
    MirroredShape(ShapePtr shape, double axis) : shape(std::move(shape)), axis(axis) {}
    // With the axis at x = 10, a sample at 3 asks the wrapped shape about 17.
    bool Inside(double x, double y, double grow) const override { return shape->Inside(2 * axis - x, y, grow); }

private:
    ShapePtr shape;
    double axis;
};

// Positive degrees turn +x towards +y, the same sense as in ArcShape: at 90 degrees about the
// origin, a sample at (0,1) looks up (1,0). Sine and cosine are computed once, since Inside runs
// for every sample.
class TurnedShape : public Shape
{
public:
    TurnedShape(ShapePtr shape, double degrees, double cx, double cy)
        : shape(std::move(shape)), c(std::cos(degrees * Pi / 180.0)), s(std::sin(degrees * Pi / 180.0)), cx(cx), cy(cy)
    {
    }
    bool Inside(double x, double y, double grow) const override
    {
        // The point turned back by the angle.
        double const dx = x - cx;
        double const dy = y - cy;
        return shape->Inside(cx + c * dx + s * dy, cy - s * dx + c * dy, grow);
    }

private:
    ShapePtr shape;
    double c, s, cx, cy;
};

} // namespace

ShapePtr Polygon(std::vector<Point> points)
{
    return std::make_shared<PolygonShape>(std::move(points));
}

ShapePtr Disc(double cx, double cy, double r)
{
    return std::make_shared<DiscShape>(cx, cy, r);
}

ShapePtr Ring(double cx, double cy, double r, double width)
{
    return std::make_shared<RingShape>(cx, cy, r, width);
}

ShapePtr Box(double x1, double y1, double x2, double y2)
{
    return std::make_shared<RoundBoxShape>(x1, y1, x2, y2, 0.0);
}

ShapePtr RoundBox(double x1, double y1, double x2, double y2, double radius)
{
    return std::make_shared<RoundBoxShape>(x1, y1, x2, y2, radius);
}

ShapePtr Stroke(std::vector<Point> points, double width)
{
    return std::make_shared<StrokeShape>(std::move(points), width, false);
}

// Unlike Stroke, this also joins the last point to the first.
ShapePtr Outline(std::vector<Point> points, double width)
{
    return std::make_shared<StrokeShape>(std::move(points), width, true);
}

ShapePtr Arc(double cx, double cy, double r, double a0, double a1, double width)
{
    return std::make_shared<ArcShape>(cx, cy, r, a0, a1, width);
}

ShapePtr Moved(ShapePtr shape, double dx, double dy)
{
    return std::make_shared<MovedShape>(std::move(shape), dx, dy);
}

ShapePtr Mirrored(ShapePtr shape, double axis)
{
    return std::make_shared<MirroredShape>(std::move(shape), axis);
}

ShapePtr Turned(ShapePtr shape, double degrees, double cx, double cy)
{
    return std::make_shared<TurnedShape>(std::move(shape), degrees, cx, cy);
}

void Ink::Render(int size, MAlphaMask& mask) const
{
    mask.Create({size, size});
    // Shapes are laid out in units, and step is the size of one pixel in them, so the same layers
    // serve any output size.
    double const step = units / size;
    int const total = Samples * Samples;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px)
        {
            int count = 0;
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx)
                {
                    // Samples sit in the middle of their cells: with 4 a side they fall at 0.125,
                    // 0.375, 0.625 and 0.875 of the pixel.
                    double const x = (px + (sx + 0.5) / Samples) * step;
                    double const y = (py + (sy + 0.5) / Samples) * step;
                    bool inside = false;
                    // Order matters: a cut removes only what earlier layers put there, and a later
                    // layer can fill the hole again.
                    for (Layer const& layer : layers)
                        if (layer.cut)
                            inside = inside && !layer.shape->Inside(x, y, 0.0);
                        else
                            inside = inside || layer.shape->Inside(x, y, 0.0);
                    count += inside ? 1 : 0;
                }
            // Adding half of total rounds to nearest in integers: 8 of 16 samples give (2040 + 8)
            // / 16 = 128, and all 16 give 255.
            mask.At(px, py) = static_cast<unsigned char>((count * 255 + total / 2) / total);
        }
}

void Painting::Render(int width, int height, MBitmap& bitmap, int samples) const
{
    bitmap.Create({width, height});
    bitmap.Fill(MColor(0, 0, 0, 0));
    // Each axis has its own step, so unequal width and height stretch the artwork.
    double const stepX = units / width;
    double const stepY = units / height;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
        {
            // Sums of premultiplied channels over the samples.
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                {
                    double const x = (px + (sx + 0.5) / samples) * stepX;
                    double const y = (py + (sy + 0.5) / samples) * stepY;
                    double cr = 0, cg = 0, cb = 0, ca = 0;
                    for (Layer const& layer : layers)
                        if (layer.shape->Inside(x, y, layer.grow))
                        {
                            // Each layer is laid over the earlier ones. The colours stay
                            // multiplied by alpha, on a 0 to 255 scale, while ca runs from 0 to 1.
                            double const la = layer.color.A / 255.0;
                            cr = layer.color.R * la + cr * (1 - la);
                            cg = layer.color.G * la + cg * (1 - la);
                            cb = layer.color.B * la + cb * (1 - la);
                            ca = la + ca * (1 - la);
                        }
                    r += cr;
                    g += cg;
                    b += cb;
                    a += ca;
                }
            double const n = double(samples) * samples;
            MColor& pixel = bitmap.PixelAt(px, py);
            // A pixel no layer covers has no colour to recover, and the divisions by a below would
            // be by zero.
            if (a <= 0.0)
            {
                pixel = MColor(0, 0, 0, 0);
                continue;
            }
            auto const channel = [](double v)
            {
                return static_cast<std::uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
            };
            // Dividing by the summed alpha rather than n keeps edge colours undarkened: 8 of 16
            // opaque samples with red 200 sum to 1600 and 8, giving red 200 and alpha 128.
            pixel = MColor(channel(r / a), channel(g / a), channel(b / a), channel(a / n * 255.0));
        }
}

} // namespace MSkinArt
