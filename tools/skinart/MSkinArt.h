#pragma once

// The project's artwork, drawn at build time: simple vector shapes in a
// drawing's own unit space, rendered into coverage masks and RGBA bitmaps
// of the graphics library by supersampling. Every drawing is data of the
// program; the tool (MSkinArtMain.cpp) writes them in the formats the
// styles read. Single-threaded, deterministic: the same build gives the
// same bytes.

#include "bitmap/MBitmap.h"
#include "color/MColor.h"
#include "mask/MAlphaMask.h"

#include <memory>
#include <vector>

namespace MSkinArt
{

struct Point
{
    double x = 0.0;
    double y = 0.0;
};

// A filled region. Inside answers whether the point lies within the shape
// grown outward by grow units (grow 0: the shape itself), so that cursors
// can draw the same shape again as its own outline.
class Shape
{
public:
    virtual ~Shape() = default;
    virtual bool Inside(double x, double y, double grow) const = 0;
};

using ShapePtr = std::shared_ptr<Shape const>;

// A closed polygon, non-zero winding.
ShapePtr Polygon(std::vector<Point> points);
// A disc.
ShapePtr Disc(double cx, double cy, double r);
// The band between radius r - width / 2 and r + width / 2.
ShapePtr Ring(double cx, double cy, double r, double width);
// An axis-aligned rectangle between the two corners.
ShapePtr Box(double x1, double y1, double x2, double y2);
// The same with corners rounded by radius.
ShapePtr RoundBox(double x1, double y1, double x2, double y2, double radius);
// A line through the points, width wide, with round caps and joins.
ShapePtr Stroke(std::vector<Point> points, double width);
// An arc of the circle about (cx, cy), radius r, from angle a0 to a1
// (degrees, 0 to the right, growing clockwise on the screen), width wide
// with round caps.
ShapePtr Arc(double cx, double cy, double r, double a0, double a1, double width);
// The outline of a polygon, width wide (round joins).
ShapePtr Outline(std::vector<Point> points, double width);
// The shape moved, or mirrored left to right about x = axis.
ShapePtr Moved(ShapePtr shape, double dx, double dy);
ShapePtr Mirrored(ShapePtr shape, double axis);
// The shape turned by degrees (clockwise on the screen) about (cx, cy).
ShapePtr Turned(ShapePtr shape, double degrees, double cx, double cy);

// A coverage drawing in a square unit space of Units, rendered at a pixel
// size: union and cut layers in order. Samples per pixel: Samples x Samples.
class Ink
{
public:
    explicit Ink(double units) : units(units) {}
    void Add(ShapePtr shape) { layers.push_back({std::move(shape), false}); }
    void Cut(ShapePtr shape) { layers.push_back({std::move(shape), true}); }
    bool Empty() const { return layers.empty(); }
    // The drawing at size x size pixels.
    void Render(int size, MAlphaMask& mask) const;

    static constexpr int Samples = 8;

private:
    struct Layer
    {
        ShapePtr shape;
        bool cut;
    };
    double units;
    std::vector<Layer> layers;
};

// A colour drawing: shapes painted over each other in order, each in one
// colour and grown by its own amount (an outline is the same shape grown and
// painted first). Units map onto the pixel size.
class Painting
{
public:
    explicit Painting(double units) : units(units) {}
    void Paint(ShapePtr shape, MColor color, double grow = 0.0) { layers.push_back({std::move(shape), color, grow}); }
    // The painting at width x height pixels over transparent black.
    void Render(int width, int height, MBitmap& bitmap, int samples) const;

private:
    struct Layer
    {
        ShapePtr shape;
        MColor color;
        double grow;
    };
    double units;
    std::vector<Layer> layers;
};

// ---- The drawings --------------------------------------------------------

// The 138 standard icons, in the order of the standard icon names, in a
// 26-unit square.
constexpr int IconCount = 138;
constexpr double IconUnits = 26.0;
void DrawIcon(int icon, Ink& ink);

// The 16 standard cursors, in the order of the standard cursor names, in a
// 64-unit square (image pixels at twice the screen resolution), and their
// hot spots in image pixels.
constexpr int CursorCount = 16;
constexpr double CursorUnits = 64.0;
void DrawCursor(int cursor, Painting& painting);
Point CursorHotSpot(int cursor);

// The five standard message bitmaps ("yes", "no", "notice", "question",
// "exclamation") in a 48-unit square.
constexpr int MessageBitmapCount = 5;
constexpr double MessageBitmapUnits = 48.0;
char const* MessageBitmapName(int bitmap);
void DrawMessageBitmap(int bitmap, Painting& painting);

} // namespace MSkinArt
