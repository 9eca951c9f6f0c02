// The standard cursors: 64 x 64 pictures drawn at twice the screen
// resolution, black shapes inside a white rim of two pixels, each placed so
// that its working point lies on the cursor's hot spot. The two
// drag-and-drop cursors (14 and 15) share one picture; "hollow" (13) is
// fully transparent.
#include "MSkinArt.h"

#include <cmath>

namespace MSkinArt
{
namespace
{

MColor const Black(0, 0, 0, 255);
MColor const White(255, 255, 255, 255);
constexpr double CursorRim = 2.0;

// A black shape inside its white rim.
void Rimmed(Painting& painting, std::vector<ShapePtr> const& shapes)
{
    for (ShapePtr const& shape : shapes)
        painting.Paint(shape, White, CursorRim);
    for (ShapePtr const& shape : shapes)
        painting.Paint(shape, Black);
}

// The pointer with its tip at (x, y), 40 pixels long.
ShapePtr Pointer(double x, double y)
{
    return Polygon({{x, y},
                    {x, y + 38},
                    {x + 9, y + 30},
                    {x + 15, y + 43},
                    {x + 21, y + 40.5},
                    {x + 15, y + 28},
                    {x + 27, y + 27}});
}

// A double arrow through (cx, cy), half length reach, turned by degrees.
std::vector<ShapePtr> DoubleArrow(double cx, double cy, double reach, double degrees)
{
    double const head = 8.0;
    ShapePtr const shaft = Box(cx - reach + head, cy - 2, cx + reach - head, cy + 2);
    ShapePtr const right =
        Polygon({{cx + reach, cy}, {cx + reach - head - 2, cy - 8}, {cx + reach - head - 2, cy + 8}});
    ShapePtr const left = Polygon({{cx - reach, cy}, {cx - reach + head + 2, cy - 8}, {cx - reach + head + 2, cy + 8}});
    return {Turned(shaft, degrees, cx, cy), Turned(right, degrees, cx, cy), Turned(left, degrees, cx, cy)};
}

} // namespace

Point CursorHotSpot(int cursor)
{
    static Point const spots[CursorCount] = {{1, 1},  {14, 22}, {25, 22}, {13, 19}, {19, 1},  {25, 18}, {8, 0}, {14, 5},
                                             {10, 0}, {35, 33}, {30, 18}, {30, 23}, {36, 16}, {10, 0},  {1, 1}, {1, 1}};
    return cursor >= 0 && cursor < CursorCount ? spots[cursor] : Point{0, 0};
}

void DrawCursor(int cursor, Painting& painting)
{
    switch (cursor)
    {
    case 0: // arrow
        Rimmed(painting, {Pointer(2.5, 2.5)});
        break;
    case 1: // wait: an hourglass about its waist
    {
        double const cx = 14, cy = 22;
        std::vector<ShapePtr> glass = {Box(cx - 11, cy - 20, cx + 11, cy - 17), Box(cx - 11, cy + 17, cx + 11, cy + 20),
                                       Outline({{cx - 8, cy - 17},
                                                {cx + 8, cy - 17},
                                                {cx + 8, cy - 12},
                                                {cx + 1.5, cy},
                                                {cx + 8, cy + 12},
                                                {cx + 8, cy + 17},
                                                {cx - 8, cy + 17},
                                                {cx - 8, cy + 12},
                                                {cx - 1.5, cy},
                                                {cx - 8, cy - 12}},
                                               2.5)};
        Rimmed(painting, glass);
        painting.Paint(
            Polygon({{cx - 5, cy + 14}, {cx + 5, cy + 14}, {cx + 5, cy + 11}, {cx, cy + 5}, {cx - 5, cy + 11}}), Black);
        painting.Paint(Polygon({{cx - 5, cy - 12}, {cx + 5, cy - 12}, {cx, cy - 6}}), Black);
        break;
    }
    case 2: // cross
    {
        double const cx = 25, cy = 22;
        Rimmed(painting, {Box(cx - 1.5, cy - 18, cx + 1.5, cy - 4), Box(cx - 1.5, cy + 4, cx + 1.5, cy + 18),
                          Box(cx - 18, cy - 1.5, cx - 4, cy + 1.5), Box(cx + 4, cy - 1.5, cx + 18, cy + 1.5),
                          Box(cx - 1, cy - 1, cx + 1, cy + 1)});
        break;
    }
    case 3: // ibeam
    {
        double const cx = 13, cy = 19;
        Rimmed(painting, {Box(cx - 1.5, cy - 14, cx + 1.5, cy + 14), Box(cx - 7, cy - 17, cx - 1.5, cy - 14),
                          Box(cx + 1.5, cy - 17, cx + 7, cy - 14), Box(cx - 7, cy + 14, cx - 1.5, cy + 17),
                          Box(cx + 1.5, cy + 14, cx + 7, cy + 17)});
        break;
    }
    case 4: // link: a pointing hand, the finger tip on the hot spot
    {
        double const x = 19;
        Rimmed(painting, {Stroke({{x, 6.5}, {x, 26}}, 8), RoundBox(x - 9, 20, x + 17, 46, 6),
                          Stroke({{x + 6, 22}, {x + 6, 28}}, 7.5), Stroke({{x + 12.5, 24}, {x + 12.5, 30}}, 7),
                          Stroke({{x - 9, 32}, {x - 14, 24}}, 7)});
        break;
    }
    case 5: // no: a ring with a bar
    {
        double const cx = 25, cy = 18;
        Rimmed(painting, {Ring(cx, cy, 13, 5), Turned(Box(cx - 13, cy - 2.5, cx + 13, cy + 2.5), 45, cx, cy)});
        break;
    }
    case 6: // pen: the nib on the hot spot, the body running down to the right
    {
        ShapePtr const pen = Polygon({{8, 2}, {13, 11}, {33, 43}, {27, 47}, {7, 15}});
        Rimmed(painting, {pen});
        painting.Paint(Stroke({{9.5, 13}, {12, 11.5}}, 1.5), White);
        break;
    }
    case 7: // eraser: a tilted block, its rubbing corner on the hot spot
    {
        ShapePtr const block = Polygon({{14, 6}, {22, 2}, {40, 32}, {32, 38}});
        Rimmed(painting, {block});
        painting.Paint(Polygon({{15.5, 8}, {21, 5}, {27, 15}, {21.5, 18.5}}), White);
        break;
    }
    case 8: // selection: a pointer and a dashed frame
    {
        std::vector<ShapePtr> shapes = {Pointer(10, 1.5)};
        for (double x = 30; x < 58; x += 8)
        {
            shapes.push_back(Box(x, 34, x + 4, 36.5));
            shapes.push_back(Box(x, 58, x + 4, 60.5));
        }
        for (double y = 34; y < 60; y += 8)
        {
            shapes.push_back(Box(30, y, 32.5, y + 4));
            shapes.push_back(Box(56, y, 58.5, y + 4));
        }
        Rimmed(painting, shapes);
        break;
    }
    case 9: // move: arrows in four directions
    {
        std::vector<ShapePtr> shapes = DoubleArrow(35, 33, 20, 0);
        for (ShapePtr& s : DoubleArrow(35, 33, 20, 90))
            shapes.push_back(s);
        Rimmed(painting, shapes);
        break;
    }
    case 10: // size: a diagonal double arrow
        Rimmed(painting, DoubleArrow(30, 18, 16, 45));
        break;
    case 11: // arrowud
        Rimmed(painting, DoubleArrow(30, 23, 18, 90));
        break;
    case 12: // arrowlr
        Rimmed(painting, DoubleArrow(36, 16, 18, 0));
        break;
    case 13: // hollow: nothing
        break;
    case 14: // drag and drop: a pointer carrying a sheet
    case 15:
        Rimmed(painting, {Pointer(2.5, 2.5), Polygon({{30, 34}, {44, 34}, {50, 40}, {50, 58}, {30, 58}})});
        painting.Paint(Polygon({{32.5, 36.5}, {42.5, 36.5}, {47.5, 41.5}, {47.5, 55.5}, {32.5, 55.5}}), White);
        painting.Paint(Polygon({{43, 36}, {49, 42}, {43, 42}}), Black);
        break;
    default:
        break;
    }
}

} // namespace MSkinArt
