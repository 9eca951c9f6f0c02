#pragma once

// The project's artwork, drawn at build time: simple vector shapes in a
// drawing's own unit space, rendered into coverage masks and RGBA bitmaps
// of the graphics library by supersampling. Every drawing is data of the
// program; the tool (MSkinArtMain.cpp) writes them in the formats the
// styles read. Single-threaded, deterministic: the same build gives the
// same bytes.

#include "bitmap/MBitmap.h"
#include "color/MColor.h"
#include "drawer/MDrawerToMBitmap.h"
#include "mask/MAlphaMask.h"

#include <functional>
#include <memory>
#include <string>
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

// ---- Pictures through the software drawer --------------------------------

// The part of the pixel around (x, y) that a shape covers, from the signed
// distance of (x, y) to its edge (negative inside): one pixel of smooth
// edge.
double Cover(double distance);
// Signed distances to a disc, to an axis-aligned box with rounded corners
// (x1, y1)-(x2, y2) in continuous coordinates, to a segment (a capsule
// when a half width is taken off), and to the centre line of an arc of the
// circle about (cx, cy) from degree a0 to a1 (0 to the right, clockwise on
// the screen) with round ends.
double DiscDistance(double x, double y, double cx, double cy, double r);
double BoxDistance(double x, double y, double x1, double y1, double x2, double y2, double radius);
double SegmentDistanceTo(double x, double y, Point a, Point b);
double ArcDistance(double x, double y, double cx, double cy, double r, double a0, double a1);

// A coverage of 0..1 at the pixel whose centre is (x, y) (pixel (i, j) has
// its centre at (i + 0.5, j + 0.5)).
using Coverage = std::function<double(double x, double y)>;
// How a layer paints on one plane: in its colours with AlphaBlend on the
// colour plane; on the coverage plane in white of the colours' alpha with
// Add, so that coverage only grows where layers meet (blending white over
// white would wear full coverage down to 254).
struct Tint
{
    bool coverage = false;
    MColor operator()(MColor c) const { return coverage ? MColor(255, 255, 255, c.A) : c; }
    MColorOp::Enum Op() const { return coverage ? MColorOp::Add : MColorOp::AlphaBlend; }
};
// What paints a layer: the drawer of one plane and the plane's tint, which
// every colour the layer paints goes through.
using Paint = std::function<void(MDrawer& drawer, Tint const& tint)>;

// A picture with transparency painted through the software drawer
// (MDrawerToMBitmap). Every layer is painted twice (Tint): in its colour on
// a colour plane that starts black, and as coverage on a coverage plane
// that starts black. The two planes hold the layers composed over
// transparency, premultiplied; Finish divides the colour back out. Erasing
// blends black over both.
class Canvas
{
public:
    Canvas(int width, int height);
    Canvas(Canvas const&) = delete;
    Canvas& operator=(Canvas const&) = delete;

    void Layer(Paint const& paint);
    // A mask made from coverage over area, painted in color (or erasing).
    void Fill(Coverage const& coverage, MColor color, MRectT<int> area);
    void Fill(Coverage const& coverage, MColor color) { Fill(coverage, color, Whole()); }
    void Erase(Coverage const& coverage, MRectT<int> area);
    // An ink drawing rendered at size x size pixels with its top-left at
    // (x, y).
    void Draw(Ink const& ink, int size, int x, int y, MColor color);
    MRectT<int> Whole() const { return MRectT<int>(0, 0, width - 1, height - 1); }
    // The picture: colours divided by their coverage, which becomes alpha.
    void Finish(MBitmap& picture) const;

private:
    int width, height;
    MBitmap colorPlane, coverPlane;
    MDrawerToMBitmap colorDrawer, coverDrawer;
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

// The skin images embedded in the graphics artwork library and the file
// icons, in the order of artwork/MEmbeddedImageList.h: each drawn at its
// listed size.
int SkinImageCount();
char const* SkinImageName(int image);
void DrawSkinImage(int image, MBitmap& picture);
int FileIconCount();
char const* FileIconName(int icon);
void DrawFileIcon(int icon, MBitmap& picture);

// The bitmaps of the textured style's two colour sets (0 the built-in
// style, 1 "Neon"): panels, buttons, the knob strip, tracker parts, caption
// bands, check marks, scroll bars and tabs, each at its own size.
constexpr int StyleSkinSetCount = 2;
char const* StyleSkinSetName(int set);
int StyleSkinPartCount();
char const* StyleSkinPartName(int part);
void DrawStyleSkinPart(int part, int set, MBitmap& picture);

// An MIMG record of the picture: type 0 (zlib B, G, R, A pixels), 1 (a
// JPEG of the colours, opaque) or 2 (a JPEG and a zlib alpha plane whose
// bytes after the first alphaPeriod rows are deltas against that band).
std::vector<unsigned char> EncodeMIMG(MBitmap const& picture, int type, int alphaPeriod);
// zlib data of the bytes.
std::vector<unsigned char> Deflate(std::vector<unsigned char> const& bytes);

} // namespace MSkinArt
