// The standard icons: one drawing per standard icon name, in a 26-unit
// square (centre 13, 13; a margin of about 3 units), rendered at 26 and at
// 13 pixels. Strokes are W wide, thin ones T.
#include "MSkinArt.h"

#include "drawer/MStyleEnums.h"

#include <cmath>

namespace MSkinArt
{
namespace
{

// At the 13 pixel size a unit is half a pixel, so W comes to 1.3 pixels and T to 0.9.
constexpr double W = 2.6; // the common stroke
constexpr double T = 1.8; // thin strokes and outlines
// The centre on both axes. The turned shapes rotate about it, so a shape drawn pointing right can
// serve all four directions.
constexpr double C = 13.0;

using Points = std::vector<Point>;

// A filled arrow pointing right, centred, turned to the direction.
void BoldArrow(Ink& ink, double degrees)
{
    // y grows downward, so positive angles turn clockwise on the picture: 90 points down and 270
    // up. The outline spans 4 to 22 and 5 to 21, even about the centre, so each direction fills
    // the same room.
    ShapePtr const right = Polygon({{4, 10.5}, {13, 10.5}, {13, 5}, {22, 13}, {13, 21}, {13, 15.5}, {4, 15.5}});
    ink.Add(Turned(right, degrees, C, C));
}

// A chevron pointing right, turned.
void Chevron(Ink& ink, double degrees, double width = W)
{
    ink.Add(Turned(Stroke({{9.5, 5}, {17.5, 13}, {9.5, 21}}, width), degrees, C, C));
}

// A filled triangle pointing right, turned.
void Triangle(Ink& ink, double degrees)
{
    ink.Add(Turned(Polygon({{8, 5}, {20, 13}, {8, 21}}), degrees, C, C));
}

// A filled triangle pointing right at (x, y) of half height h.
ShapePtr PlayAt(double x, double y, double h)
{
    // x is the flat back edge and not the middle. With x = 10.5 and h = 4.5 the tip lies at 17.25
    // and the centre of mass at 12.75, close to the icon's centre.
    return Polygon({{x, y - h}, {x + h * 1.5, y}, {x, y + h}});
}

// An arrow head pointing in the direction at the point.
ShapePtr Head(double x, double y, double degrees, double size = 5.0)
{
    // The given point lies inside the head and is what it turns about. At size 5 the tip is 4.5
    // units ahead of it and the base 3 behind, with 4.5 to either side.
    return Turned(Polygon({{x + size * 0.9, y}, {x - size * 0.6, y - size * 0.9}, {x - size * 0.6, y + size * 0.9}}),
                  degrees, x, y);
}

// An arrow of stroke width from a to b with a head at b.
void LineArrow(Ink& ink, Point a, Point b, double width = W, double head = 5.0)
{
    // The two points must differ, since the offsets below divide by the distance between them. The
    // angle follows the downward y axis, as Turned expects: from (13, 3) to (13, 17) it is 90,
    // which points down.
    double const degrees = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / 3.14159265358979323846;
    double const back = head * 0.5;
    double const length = std::hypot(b.x - a.x, b.y - a.y);
    // The shaft stops half a head before b so that its end is hidden under the head and does not
    // blunt the tip.
    Point const end{b.x - (b.x - a.x) / length * back, b.y - (b.y - a.y) / length * back};
    ink.Add(Stroke({a, end}, width));
    // The head's anchor is 0.6 of its size before b while its tip is 0.9 ahead of the anchor, so
    // the tip passes b by 0.3 of the size. With the default head of 5 that is 1.5 units, which
    // must be allowed for near the icon's border.
    ink.Add(Head(b.x - (b.x - a.x) / length * head * 0.6, b.y - (b.y - a.y) / length * head * 0.6, degrees, head));
}

void Plus(Ink& ink, double size = 8.0, double width = W)
{
    // size is half the length of a bar: the default 8 runs from 5 to 21.
    ink.Add(Stroke({{C - size, C}, {C + size, C}}, width));
    ink.Add(Stroke({{C, C - size}, {C, C + size}}, width));
}

void Cross(Ink& ink, double size = 7.0, double width = W, double cx = C, double cy = C)
{
    // size is measured along each axis, so the diagonal arms are longer than it says: at 7 each
    // arm is about 9.9 units.
    ink.Add(Stroke({{cx - size, cy - size}, {cx + size, cy + size}}, width));
    ink.Add(Stroke({{cx - size, cy + size}, {cx + size, cy - size}}, width));
}

void Check(Ink& ink, double width = W)
{
    ink.Add(Stroke({{5.5, 13.5}, {10.5, 18.5}, {20.5, 7.5}}, width));
}

// A document outline with a folded corner.
void Document(Ink& ink, double x1, double y1, double x2, double y2)
{
    // The outline leaves out the corner by 4 units, and the stroke below adds the two inner sides
    // of the flap between the same end points. The rectangle must therefore be wider and taller
    // than 4.
    ink.Add(Outline({{x1, y1}, {x2 - 4, y1}, {x2, y1 + 4}, {x2, y2}, {x1, y2}}, T));
    ink.Add(Stroke({{x2 - 4, y1}, {x2 - 4, y1 + 4}, {x2, y1 + 4}}, T));
}

// A folder, filled.
void Folder(Ink& ink)
{
    ink.Add(Polygon({{3, 7}, {10, 7}, {12, 9}, {23, 9}, {23, 20}, {3, 20}}));
}

// A magnifier: lens ring and handle.
void Magnifier(Ink& ink)
{
    ink.Add(Ring(11, 11, 6, W));
    // The handle starts on the diagonal about 6.4 units from the lens centre, beside the ring of
    // radius 6. The inside of the lens stays free for the signs of the zoom icons, which are
    // centred on (11, 11).
    ink.Add(Stroke({{15.5, 15.5}, {21.5, 21.5}}, W + 0.8));
}

// A five-pointed star about the centre.
Points StarPoints()
{
    Points points;
    for (int i = 0; i < 10; ++i)
    {
        // Ten points, 36 degrees apart, alternate between the outer and inner radius. Starting at
        // -90 puts the first one straight up.
        double const angle = (-90.0 + 36.0 * i) * 3.14159265358979323846 / 180.0;
        double const r = i % 2 == 0 ? 10.0 : 4.2;
        // The centre is lowered to 13.8 because a star reaches further up than down: the top lies
        // at 3.8 and the two feet at about 21.9, which balances the figure around 13.
        points.push_back({C + r * std::cos(angle), 13.8 + r * std::sin(angle)});
    }
    return points;
}

// A heart: two discs and a point.
void Heart(Ink& ink, bool filled)
{
    if (filled)
    {
        ink.Add(Disc(9, 10, 5));
        ink.Add(Disc(17, 10, 5));
        // The upper corners sit about 5 units from the disc centres, on their rims, so the
        // straight sides carry on from the curves without a step.
        ink.Add(Polygon({{4.4, 12}, {21.6, 12}, {13, 22}}));
        return;
    }
    // Arc angles run clockwise on the picture, and an end above 360 lets the sweep pass through
    // zero. The two arcs meet near (13, 8.6), and their outer ends lie near (5.8, 12.7) and (20.2,
    // 12.7), where the stroke below picks them up.
    ink.Add(Arc(9, 10, 4.2, 140, 340, T));
    ink.Add(Arc(17, 10, 4.2, 200, 400, T));
    ink.Add(Stroke({{5.6, 12.6}, {13, 21}, {20.4, 12.6}}, T));
}

// A speaker body.
void Speaker(Ink& ink)
{
    // The front edge is at x = 12. The waves of the sound icon are centred on it and the cross of
    // the mute icon starts to the right of it at 15.5.
    ink.Add(Polygon({{3, 10}, {7, 10}, {12, 5}, {12, 21}, {7, 16}, {3, 16}}));
}

// A gear with teeth, with a hole.
void Gear(Ink& ink, int teeth, double outer)
{
    for (int i = 0; i < teeth; ++i)
        ink.Add(Turned(Box(C - 1.8, C - outer, C + 1.8, C), 360.0 / teeth * i, C, C));
    // The body hides the inner part of the bars and leaves 2.5 units of each tooth showing.
    ink.Add(Disc(C, C, outer - 2.5));
    // The hole has to come last, because the teeth start at the centre and would fill it again.
    ink.Cut(Disc(C, C, 3));
}

// A rounded rectangle outline, width wide inside the bounds.
void FrameOutline(Ink& ink, double x1, double y1, double x2, double y2, double radius, double width = T)
{
    ink.Add(RoundBox(x1, y1, x2, y2, radius));
    // Shapes apply in the order they are given, so this cut also clears whatever was drawn inside
    // the bounds before. Call it before adding the contents of a frame. The inner radius shrinks
    // by the width to keep the border even, and stops at zero: a radius of 0.5 with a width of 1.8
    // gives square inner corners.
    ink.Cut(RoundBox(x1 + width, y1 + width, x2 - width, y2 - width, std::max(0.0, radius - width)));
}

// A die face with pips cut out.
void Die(Ink& ink)
{
    ink.Add(RoundBox(4, 4, 22, 22, 3.5));
    for (Point p : Points{{8.5, 8.5}, {17.5, 8.5}, {13, 13}, {8.5, 17.5}, {17.5, 17.5}})
        ink.Cut(Disc(p.x, p.y, 1.7));
}

} // namespace

void DrawIcon(int icon, Ink& ink)
{
    // The shapes are appended to whatever the caller's ink already holds. A value without a case
    // falls to the default and adds nothing, with no error reported.
    switch (static_cast<MStdIcon::Enum>(icon))
    {
    case MStdIcon::Left:
        BoldArrow(ink, 180);
        break;
    case MStdIcon::Right:
        BoldArrow(ink, 0);
        break;
    case MStdIcon::Up:
        BoldArrow(ink, 270);
        break;
    case MStdIcon::Down:
        BoldArrow(ink, 90);
        break;
    case MStdIcon::LeftThin:
        Chevron(ink, 180, T);
        break;
    case MStdIcon::RightThin:
        Chevron(ink, 0, T);
        break;
    case MStdIcon::UpThin:
        Chevron(ink, 270, T);
        break;
    case MStdIcon::DownThin:
        Chevron(ink, 90, T);
        break;
    case MStdIcon::RightTriangle:
        Triangle(ink, 0);
        break;
    case MStdIcon::LeftTriangle:
        Triangle(ink, 180);
        break;
    case MStdIcon::UpTriangle:
        Triangle(ink, 270);
        break;
    case MStdIcon::DownTriangle:
        Triangle(ink, 90);
        break;
    case MStdIcon::Add:
        Plus(ink);
        break;
    case MStdIcon::Delete:
        // A waste bin: lid, handle and a ribbed body.
        ink.Add(Stroke({{4.5, 7}, {21.5, 7}}, T));
        ink.Add(Stroke({{10.5, 6.5}, {10.5, 4.5}, {15.5, 4.5}, {15.5, 6.5}}, T));
        // The body narrows from 13 units at the top to 11 at the bottom, and the ribs below lean
        // inward with it.
        ink.Add(Outline({{6.5, 9}, {19.5, 9}, {18.5, 22}, {7.5, 22}}, T));
        ink.Add(Stroke({{10.5, 12}, {10.8, 19}}, T));
        ink.Add(Stroke({{15.5, 12}, {15.2, 19}}, T));
        break;
    case MStdIcon::Duplicate:
        FrameOutline(ink, 4, 4, 16, 16, 2);
        // The front sheet is solid and added after the frame, so it hides the corner of the frame
        // that it overlaps.
        ink.Add(RoundBox(10, 10, 22, 22, 2));
        break;
    case MStdIcon::Report:
        Document(ink, 5, 3, 21, 23);
        for (double y : {10.0, 14.0, 18.0})
            ink.Add(Stroke({{8.5, y}, {17.5, y}}, T * 0.9));
        break;
    case MStdIcon::List:
        for (double y : {7.0, 13.0, 19.0})
        {
            ink.Add(Disc(5.5, y, 1.8));
            ink.Add(Stroke({{10, y}, {22, y}}, W * 0.8));
        }
        break;
    case MStdIcon::Eye:
        ink.Add(Polygon({{2, 13}, {7, 7.5}, {13, 6}, {19, 7.5}, {24, 13}, {19, 18.5}, {13, 20}, {7, 18.5}}));
        ink.Cut(Polygon(
            {{4.5, 13}, {8.3, 9.3}, {13, 8.2}, {17.7, 9.3}, {21.5, 13}, {17.7, 16.7}, {13, 17.8}, {8.3, 16.7}}));
        // The pupil is added after the cut that hollows the eye. In the other order the cut would
        // remove it.
        ink.Add(Disc(C, C, 3.6));
        break;
    case MStdIcon::RotateLeft:
        // From 200 to 480 is a sweep of 280 degrees, which leaves a gap of 80 at the lower left.
        ink.Add(Arc(C, 14, 7.5, 200, 480, W));
        ink.Add(Head(6.4, 11.0, 290, 5));
        break;
    case MStdIcon::RotateRight:
        // The arc of RotateLeft mirrored about x = 13: an angle a becomes 180 - a, so 200 turns
        // into 340 and 480 into 60. Keep the two in step.
        ink.Add(Arc(C, 14, 7.5, 60, 340, W));
        ink.Add(Head(19.6, 11.0, 250, 5));
        break;
    case MStdIcon::Reorder:
        LineArrow(ink, {9, 21}, {9, 4});
        LineArrow(ink, {17, 5}, {17, 22});
        break;
    case MStdIcon::Sort:
        ink.Add(Stroke({{4, 7}, {22, 7}}, W));
        ink.Add(Stroke({{4, 13}, {16, 13}}, W));
        ink.Add(Stroke({{4, 19}, {10, 19}}, W));
        break;
    case MStdIcon::SortDown:
        ink.Add(Stroke({{4, 7}, {10, 7}}, W));
        ink.Add(Stroke({{4, 13}, {16, 13}}, W));
        ink.Add(Stroke({{4, 19}, {22, 19}}, W));
        break;
    case MStdIcon::Minus:
        ink.Add(Stroke({{5, C}, {21, C}}, W));
        break;
    case MStdIcon::Mul:
        Cross(ink, 6);
        break;
    case MStdIcon::Div:
        ink.Add(Stroke({{5, C}, {21, C}}, W));
        ink.Add(Disc(C, 7, 2));
        ink.Add(Disc(C, 19, 2));
        break;
    case MStdIcon::Close:
        Cross(ink, 6.5, W);
        break;
    case MStdIcon::Maximize:
        FrameOutline(ink, 5, 5, 21, 21, 0.5);
        ink.Add(Box(5, 5, 21, 9));
        break;
    case MStdIcon::Unmaximize:
        FrameOutline(ink, 9, 4, 22, 16, 0.5);
        ink.Add(Box(4, 10, 17, 22));
        // The cut starts at 13, which leaves a title bar 3 units high, and it also wipes the lines
        // of the rear window that cross the front one.
        ink.Cut(Box(4 + T, 13, 17 - T, 22 - T));
        break;
    case MStdIcon::Minimize:
        ink.Add(Box(6, 17, 20, 20));
        break;
    case MStdIcon::Help:
        // 405 is 45 degrees after a full turn. The hook ends near (16.5, 13), where the next
        // stroke begins.
        ink.Add(Arc(C, 9.5, 5, 180, 405, W));
        ink.Add(Stroke({{16.5, 13}, {C, 15.2}, {C, 17}}, W));
        ink.Add(Disc(C, 21.2, 1.7));
        break;
    case MStdIcon::Collapse:
        ink.Add(Stroke({{5, 6}, {21, 6}}, W));
        Chevron(ink, 270, W);
        break;
    case MStdIcon::CollapseH:
        ink.Add(Stroke({{6, 5}, {6, 21}}, W));
        Chevron(ink, 180, W);
        break;
    case MStdIcon::FullScreen:
        ink.Add(Stroke({{4, 10}, {4, 4}, {10, 4}}, W));
        ink.Add(Stroke({{16, 4}, {22, 4}, {22, 10}}, W));
        ink.Add(Stroke({{22, 16}, {22, 22}, {16, 22}}, W));
        ink.Add(Stroke({{10, 22}, {4, 22}, {4, 16}}, W));
        break;
    case MStdIcon::ShowPopup:
        FrameOutline(ink, 3, 5, 23, 21, 2);
        ink.Add(Polygon({{8.5, 11}, {17.5, 11}, {13, 16.5}}));
        break;
    case MStdIcon::Load:
        Folder(ink);
        ink.Cut(Polygon({{8, 14}, {13, 10}, {18, 14}, {15, 14}, {15, 18.5}, {11, 18.5}, {11, 14}}));
        break;
    case MStdIcon::Save:
        // A diskette: body, label and shutter.
        ink.Add(Polygon({{4, 4}, {19, 4}, {22, 7}, {22, 22}, {4, 22}}));
        ink.Cut(Box(8, 4 + T, 17, 10));
        ink.Cut(RoundBox(7.5, 14, 18.5, 22 - T, 1));
        // The box goes back into the label area cut just above, so it has to follow that cut. It
        // starts at 5.2, above the cut's top at 5.8, and so stays joined to the body.
        ink.Add(Box(13.5, 5.2, 15.5, 9));
        break;
    case MStdIcon::SaveAs:
        ink.Add(Polygon({{3, 4}, {16, 4}, {19, 7}, {19, 12}, {12, 19}, {12, 22}, {3, 22}}));
        ink.Cut(Box(6.5, 4 + T, 14.5, 9.5));
        // The bar runs from lower left to upper right, parallel to the slanted edge from (19, 12)
        // to (12, 19) that makes room for it.
        ink.Add(Turned(Box(15.5, 10.5, 19.5, 23.5), 45, 17.5, 17));
        break;
    case MStdIcon::Download:
        // The arrow's tip comes to 18.5, clear of the tray, whose floor is centred on 22 and is
        // 2.6 thick.
        LineArrow(ink, {C, 3}, {C, 17});
        ink.Add(Stroke({{4, 17}, {4, 22}, {22, 22}, {22, 17}}, W));
        break;
    case MStdIcon::Upload:
        LineArrow(ink, {C, 18}, {C, 3});
        ink.Add(Stroke({{4, 17}, {4, 22}, {22, 22}, {22, 17}}, W));
        break;
    case MStdIcon::Export:
        ink.Add(Stroke({{14, 5}, {4, 5}, {4, 21}, {14, 21}}, W));
        LineArrow(ink, {9, C}, {23.5, C});
        break;
    case MStdIcon::Import:
        ink.Add(Stroke({{12, 5}, {22, 5}, {22, 21}, {12, 21}}, W));
        LineArrow(ink, {2.5, C}, {17, C});
        break;
    case MStdIcon::Directory:
        Folder(ink);
        break;
    case MStdIcon::DirectoryUp:
        Folder(ink);
        ink.Cut(Polygon({{13, 10.5}, {18, 15}, {15, 15}, {15, 18.5}, {11, 18.5}, {11, 15}, {8, 15}}));
        break;
    case MStdIcon::Drive:
        ink.Add(RoundBox(3, 8, 23, 19, 2.5));
        ink.Cut(Disc(18.5, 13.5, 1.6));
        ink.Cut(Box(6, 12.5, 12, 14.5));
        break;
    case MStdIcon::Ok:
        Check(ink, W + 0.4);
        break;
    case MStdIcon::Cancel:
        Cross(ink, 7, W + 0.4);
        break;
    case MStdIcon::Enable:
        // The power sign: an open ring and a bar.
        ink.Add(Arc(C, 14, 7.5, -50, 230, W));
        ink.Add(Stroke({{C, 3.5}, {C, 13}}, W));
        break;
    case MStdIcon::Pencil:
        ink.Add(Turned(Polygon({{1, 10}, {19, 10}, {25, 13}, {19, 16}, {1, 16}}), -45, C, C));
        // The band is turned by the same angle about the same point as the body, so it can be
        // placed in the unturned coordinates. It separates the end of the pencil from the shaft.
        ink.Cut(Turned(Box(5, 10, 6.4, 16), -45, C, C));
        break;
    case MStdIcon::Selector:
        // The dashes start at 4, 8.5, 13 and 17.5, and the next value, 22, ends the loop. A step
        // of 4.5 is exact in binary, so no rounding can add or drop a dash.
        for (double x = 4; x < 21; x += 4.5)
        {
            ink.Add(Box(x, 4, x + 2.5, 5.8));
            ink.Add(Box(x, 20.2, x + 2.5, 22));
        }
        for (double y = 4; y < 21; y += 4.5)
        {
            ink.Add(Box(4, y, 5.8, y + 2.5));
            ink.Add(Box(20.2, y, 22, y + 2.5));
        }
        break;
    case MStdIcon::Eraser:
        ink.Add(Turned(RoundBox(3, 9, 23, 17, 1.5), -40, C, C));
        // This cut and the next one touch at 11.5 and together hollow the body from 10.5 to 21.2,
        // with a border of T. The end from 3 to 10.5 stays solid.
        ink.Cut(Turned(Box(10.5, 9 + T, 11.5, 17 - T), -40, C, C));
        ink.Cut(Turned(Box(11.5, 9 + T, 23 - T, 17 - T), -40, C, C));
        ink.Add(Stroke({{12, 23}, {23, 23}}, T));
        break;
    case MStdIcon::Hand:
        // A palm, four fingers and a thumb.
        ink.Add(RoundBox(7, 12, 19, 23, 4));
        for (double x : {8.5, 11.5, 14.5, 17.5})
            ink.Add(Stroke({{x, x == 8.5 || x == 17.5 ? 7.0 : 4.5}, {x, 14}}, 2.6));
        ink.Add(Stroke({{4.5, 12}, {8, 17}}, 2.6));
        break;
    case MStdIcon::Aim:
        ink.Add(Ring(C, C, 7, T));
        // Each of the four lines crosses the ring and stops 4 units from the centre, which leaves
        // the middle open.
        ink.Add(Stroke({{C, 2}, {C, 9}}, T));
        ink.Add(Stroke({{C, 17}, {C, 24}}, T));
        ink.Add(Stroke({{2, C}, {9, C}}, T));
        ink.Add(Stroke({{17, C}, {24, C}}, T));
        break;
    case MStdIcon::Arrow:
        ink.Add(Polygon({{7, 3}, {7, 20}, {11, 16.5}, {14, 23}, {16.8, 21.7}, {13.9, 15.4}, {19, 15}}));
        break;
    case MStdIcon::Undo:
        // The arc runs from the left side, over the top and the right, to the bottom at (15,
        // 21.5), since 450 is 90 after a full turn. The stroke below continues from there as the
        // tail.
        ink.Add(Arc(15, 15, 6.5, 180, 450, W));
        ink.Add(Stroke({{15, 21.5}, {11, 21.5}}, W));
        ink.Add(Head(8.5, 12.5, 90, 5.5));
        break;
    case MStdIcon::Redo:
        ink.Add(Arc(11, 15, 6.5, 90, 360, W));
        ink.Add(Stroke({{11, 21.5}, {15, 21.5}}, W));
        // Undo mirrored about x = 13, so 8.5 becomes 17.5. The direction stays 90, because
        // pointing down is unchanged by the mirror.
        ink.Add(Head(17.5, 12.5, 90, 5.5));
        break;
    case MStdIcon::SnapHorizontal:
        ink.Add(Stroke({{3, 18}, {23, 18}}, T));
        ink.Add(RoundBox(7, 6, 19, 14, 1.5));
        for (double x : {5.0, 9.0, 13.0, 17.0, 21.0})
            ink.Add(Stroke({{x, 18}, {x, 22}}, T * 0.8));
        break;
    case MStdIcon::SnapVertical:
        ink.Add(Stroke({{8, 3}, {8, 23}}, T));
        ink.Add(RoundBox(12, 7, 20, 19, 1.5));
        for (double y : {5.0, 9.0, 13.0, 17.0, 21.0})
            ink.Add(Stroke({{4, y}, {8, y}}, T * 0.8));
        break;
    case MStdIcon::Grid:
        // Each value serves as both a column and a row, giving three cells of 6 units each way.
        for (double v : {4.0, 10.0, 16.0, 22.0})
        {
            ink.Add(Stroke({{v, 4}, {v, 22}}, T * 0.9));
            ink.Add(Stroke({{4, v}, {22, v}}, T * 0.9));
        }
        break;
    case MStdIcon::FadeOut:
        ink.Add(Polygon({{3, 6}, {23, 20}, {3, 20}}));
        break;
    case MStdIcon::FadeIn:
        ink.Add(Polygon({{3, 20}, {23, 6}, {23, 20}}));
        break;
    case MStdIcon::Lock:
        ink.Add(Arc(C, 10.5, 5, 180, 360, W));
        // The arc ends at (8, 10.5) and (18, 10.5), and these short legs carry the shackle down to
        // the body at 12.
        ink.Add(Stroke({{8, 10.5}, {8, 12}}, W));
        ink.Add(Stroke({{18, 10.5}, {18, 12}}, W));
        ink.Add(RoundBox(5, 12, 21, 23, 1.5));
        ink.Cut(Disc(C, 16.5, 1.8));
        ink.Cut(Box(12.3, 16.5, 13.7, 20));
        break;
    case MStdIcon::Unlock:
        ink.Add(Arc(17, 8.5, 5, 180, 360, W));
        // The right leg stops at 10, in the open beyond the body's edge at 19, while the left one
        // reaches the body. That is what makes the shackle look open.
        ink.Add(Stroke({{22, 8.5}, {22, 10}}, W));
        ink.Add(Stroke({{12, 8.5}, {12, 12}}, W));
        ink.Add(RoundBox(3, 12, 19, 23, 1.5));
        ink.Cut(Disc(11, 16.5, 1.8));
        ink.Cut(Box(10.3, 16.5, 11.7, 20));
        break;
    case MStdIcon::ClipboardCopy:
        FrameOutline(ink, 4, 3, 16, 18, 1.5);
        ink.Add(RoundBox(10, 8, 22, 23, 1.5));
        ink.Cut(Box(12.5, 12, 19.5, 13.2));
        ink.Cut(Box(12.5, 15.5, 19.5, 16.7));
        break;
    case MStdIcon::ClipboardPaste:
        FrameOutline(ink, 5, 5, 21, 23, 1.5);
        ink.Add(RoundBox(9, 3, 17, 8, 1.2));
        ink.Add(Stroke({{9, 13}, {17, 13}}, T));
        ink.Add(Stroke({{9, 17}, {17, 17}}, T));
        break;
    case MStdIcon::Play:
        ink.Add(Polygon({{7, 4}, {21, 13}, {7, 22}}));
        break;
    case MStdIcon::Mute:
        Speaker(ink);
        // The cross spans 15.5 to 22.5, clear of the speaker's front edge.
        Cross(ink, 3.5, T + 0.4, 19, C);
        break;
    case MStdIcon::Pause:
        ink.Add(Box(6, 5, 10.5, 21));
        ink.Add(Box(15.5, 5, 20, 21));
        break;
    case MStdIcon::Record:
        ink.Add(Disc(C, C, 8));
        break;
    case MStdIcon::Start:
        ink.Add(Box(5, 5, 8, 21));
        ink.Add(Polygon({{21, 5}, {21, 21}, {9, 13}}));
        break;
    case MStdIcon::Stop:
        ink.Add(Box(6, 6, 20, 20));
        break;
    case MStdIcon::Repeat:
        ink.Add(Stroke({{6, 15}, {6, 9}, {19, 9}}, W));
        // The head reaches from 17 to 24.5 and so covers the end of the stroke at 19.
        ink.Add(Head(20, 9, 0, 5));
        ink.Add(Stroke({{20, 11}, {20, 17}, {7, 17}}, W));
        ink.Add(Head(6, 17, 180, 5));
        break;
    case MStdIcon::RewindLeft:
        ink.Add(Polygon({{13, 6}, {13, 20}, {2.5, 13}}));
        ink.Add(Polygon({{23.5, 6}, {23.5, 20}, {13, 13}}));
        break;
    case MStdIcon::RewindRight:
        ink.Add(Polygon({{2.5, 6}, {2.5, 20}, {13, 13}}));
        ink.Add(Polygon({{13, 6}, {13, 20}, {23.5, 13}}));
        break;
    case MStdIcon::NextSong:
        ink.Add(Polygon({{5, 5}, {5, 21}, {17, 13}}));
        ink.Add(Box(18, 5, 21, 21));
        break;
    case MStdIcon::PrevSong:
        ink.Add(Box(5, 5, 8, 21));
        ink.Add(Polygon({{21, 5}, {21, 21}, {9, 13}}));
        break;
    case MStdIcon::Input:
        ink.Add(Stroke({{15, 4}, {22, 4}, {22, 22}, {15, 22}}, W));
        LineArrow(ink, {3, C}, {17, C});
        break;
    case MStdIcon::SideChain:
        ink.Add(Stroke({{3, 8}, {12, 8}, {17, C}}, W));
        ink.Add(Stroke({{3, 19}, {12, 19}, {17, C}}, W));
        // The arrow starts one unit before the point where both lines meet, so the join has no
        // gap.
        LineArrow(ink, {16, C}, {24, C}, W, 4.5);
        break;
    case MStdIcon::Output:
        ink.Add(Stroke({{11, 4}, {4, 4}, {4, 22}, {11, 22}}, W));
        LineArrow(ink, {9, C}, {23.5, C});
        break;
    case MStdIcon::InvertPhase:
        ink.Add(Ring(C, C, 7, W));
        ink.Add(Stroke({{6, 20}, {20, 6}}, W));
        break;
    case MStdIcon::Panic:
        ink.Add(Polygon({{C, 2.5}, {24.5, 22.5}, {1.5, 22.5}}));
        // The mark tapers from 2.8 to 1.6 units. It and the dot are holes in the triangle, so they
        // must follow it.
        ink.Cut(Polygon({{11.6, 9}, {14.4, 9}, {13.8, 16.5}, {12.2, 16.5}}));
        ink.Cut(Disc(C, 19.2, 1.5));
        break;
    case MStdIcon::Sound:
        Speaker(ink);
        ink.Add(Arc(12, C, 5, -45, 45, T));
        ink.Add(Arc(12, C, 9, -45, 45, T));
        break;
    case MStdIcon::ZoomIn:
        Magnifier(ink);
        ink.Add(Stroke({{8, 11}, {14, 11}}, T));
        ink.Add(Stroke({{11, 8}, {11, 14}}, T));
        break;
    case MStdIcon::ZoomOut:
        Magnifier(ink);
        ink.Add(Stroke({{8, 11}, {14, 11}}, T));
        break;
    case MStdIcon::ZoomDefault:
        Magnifier(ink);
        ink.Add(Stroke({{8, 9.5}, {14, 9.5}}, T * 0.9));
        ink.Add(Stroke({{8, 12.5}, {14, 12.5}}, T * 0.9));
        break;
    case MStdIcon::Parallel:
        ink.Add(Stroke({{2, C}, {5, C}}, T));
        ink.Add(Stroke({{21, C}, {24, C}}, T));
        ink.Add(Stroke({{5, 6}, {5, 20}}, T));
        ink.Add(Stroke({{21, 6}, {21, 20}}, T));
        ink.Add(RoundBox(8, 3.5, 18, 9, 1));
        ink.Add(RoundBox(8, 17, 18, 22.5, 1));
        ink.Add(Stroke({{5, 6.2}, {8, 6.2}}, T));
        ink.Add(Stroke({{18, 6.2}, {21, 6.2}}, T));
        ink.Add(Stroke({{5, 19.8}, {8, 19.8}}, T));
        ink.Add(Stroke({{18, 19.8}, {21, 19.8}}, T));
        break;
    case MStdIcon::Serial:
        ink.Add(RoundBox(2, 9, 10, 17, 1));
        ink.Add(RoundBox(16, 9, 24, 17, 1));
        ink.Add(Stroke({{10, C}, {16, C}}, T));
        break;
    case MStdIcon::Swap:
        LineArrow(ink, {3, 8.5}, {23, 8.5}, T + 0.4, 4.5);
        LineArrow(ink, {23, 17.5}, {3, 17.5}, T + 0.4, 4.5);
        break;
    case MStdIcon::Feedback:
        ink.Add(Stroke({{3, 9}, {23, 9}}, T + 0.2));
        ink.Add(Stroke({{18, 9}, {18, 19}, {8, 19}, {8, 14}}, T + 0.2));
        ink.Add(Head(8, 12.5, 270, 4.5));
        ink.Add(Head(22, 9, 0, 4.5));
        break;
    case MStdIcon::Bullet1:
        ink.Add(Disc(C, C, 3.5));
        break;
    case MStdIcon::Bullet2:
        ink.Add(Ring(C, C, 4, T));
        break;
    case MStdIcon::Bullet3:
        ink.Add(Box(9.5, 9.5, 16.5, 16.5));
        break;
    case MStdIcon::CheckBoxOff:
        FrameOutline(ink, 4, 4, 22, 22, 1.5);
        break;
    case MStdIcon::CheckBoxOn:
        FrameOutline(ink, 4, 4, 22, 22, 1.5);
        ink.Add(Stroke({{8, 13.5}, {11.5, 17}, {18, 9}}, W));
        break;
    case MStdIcon::CheckBoxGrayed:
        FrameOutline(ink, 4, 4, 22, 22, 1.5);
        ink.Add(Box(8.5, 8.5, 17.5, 17.5));
        break;
    case MStdIcon::Www:
        // A globe: the rim, a meridian and two parallels.
        ink.Add(Ring(C, C, 9, T));
        ink.Add(Stroke({{4, C}, {22, C}}, T * 0.9));
        ink.Add(Stroke({{C, 4}, {C, 22}}, T * 0.9));
        ink.Add(Arc(C + 11, C, 12.5, 135, 225, T * 0.9));
        ink.Add(Arc(C - 11, C, 12.5, -45, 45, T * 0.9));
        break;
    case MStdIcon::Mail:
        FrameOutline(ink, 3, 6, 23, 20, 1);
        ink.Add(Stroke({{4, 7}, {C, 14}, {22, 7}}, T));
        break;
    case MStdIcon::Message:
        ink.Add(RoundBox(3, 4, 23, 17, 3));
        // The tail starts at 15, inside the bubble that ends at 17, so that the two shapes merge.
        ink.Add(Polygon({{7, 15}, {13, 15}, {7, 22}}));
        break;
    case MStdIcon::Phone:
        // A handset: two ear pieces joined by a curved grip.
        ink.Add(Arc(16.5, 9.5, 10, 95, 175, W + 0.6));
        ink.Add(Turned(RoundBox(3, 4, 9, 9, 1.5), 20, 6, 6.5));
        ink.Add(Turned(RoundBox(14, 17, 19, 23, 1.5), 20, 16.5, 20));
        break;
    case MStdIcon::Video:
        ink.Add(RoundBox(2, 7, 17, 19, 2));
        ink.Add(Polygon({{18, 13}, {24, 8}, {24, 18}}));
        break;
    case MStdIcon::Audio:
        // A waveform.
        ink.Add(Stroke(
            {{2, C}, {5, C}, {7, 8}, {9, 19}, {11, 5}, {13, 21}, {15, 7}, {17, 18}, {19, 10}, {21, C}, {24, C}}, T));
        break;
    case MStdIcon::Midi:
        ink.Add(Ring(C, C, 9, T));
        // Five pins spread over the upper half circle: 180 gives (7.5, 14), 270 gives (13, 8.5)
        // and 360 gives (18.5, 14).
        for (double a : {180.0, 225.0, 270.0, 315.0, 360.0})
        {
            double const r = a * 3.14159265358979323846 / 180.0;
            ink.Add(Disc(C + 5.5 * std::cos(r), 14 + 5.5 * std::sin(r), 1.4));
        }
        ink.Add(Box(11.5, 18.5, 14.5, 20.5));
        break;
    case MStdIcon::Facebook:
        // A rounded tile with a lower-case f cut out.
        ink.Add(RoundBox(3, 3, 23, 23, 4));
        // The stem begins at 23, the tile's lower edge, so the letter is open at the bottom.
        ink.Cut(Stroke({{15, 23}, {15, 11}, {15.5, 8.5}, {18, 7.5}, {19.5, 7.5}}, 2.8));
        ink.Cut(Stroke({{11.5, 13}, {19, 13}}, 2.4));
        break;
    case MStdIcon::Twitter:
        // A rounded tile with a lower-case t cut out.
        ink.Add(RoundBox(3, 3, 23, 23, 4));
        ink.Cut(Stroke({{11, 6}, {11, 16}, {12.5, 19}, {17, 19}}, 2.8));
        ink.Cut(Stroke({{7.5, 10.5}, {17, 10.5}}, 2.4));
        break;
    case MStdIcon::YouTube:
        ink.Add(RoundBox(2, 5, 24, 21, 5));
        ink.Cut(PlayAt(10.5, C, 4.5));
        break;
    case MStdIcon::ThumbUp:
        ink.Add(Box(3, 12, 7, 22));
        ink.Add(Polygon({{9, 12}, {13, 4}, {15.5, 5}, {14.5, 11}, {22, 11}, {21, 22}, {9, 22}}));
        break;
    case MStdIcon::ThumbDown:
        // ThumbUp mirrored about y = 13, each y becoming 26 - y. A change to one needs the same
        // change in the other.
        ink.Add(Box(3, 4, 7, 14));
        ink.Add(Polygon({{9, 14}, {13, 22}, {15.5, 21}, {14.5, 15}, {22, 15}, {21, 4}, {9, 4}}));
        break;
    case MStdIcon::StarFull:
        ink.Add(Polygon(StarPoints()));
        break;
    case MStdIcon::StarEmpty:
        ink.Add(Outline(StarPoints(), T));
        break;
    case MStdIcon::HeartFull:
        Heart(ink, true);
        break;
    case MStdIcon::HeartEmpty:
        Heart(ink, false);
        break;
    case MStdIcon::Presets:
        // A stack of cards, the front one with lines.
        ink.Add(Stroke({{7, 4}, {19, 4}}, T));
        ink.Add(Stroke({{5, 7.5}, {21, 7.5}}, T));
        ink.Add(RoundBox(3, 10, 23, 23, 1.5));
        ink.Cut(Box(6.5, 14, 19.5, 15.3));
        ink.Cut(Box(6.5, 18, 15, 19.3));
        break;
    case MStdIcon::Randomize:
        Die(ink);
        break;
    case MStdIcon::Process:
        ink.Add(Ring(C, C, 9, T));
        ink.Add(PlayAt(10.5, C, 4.5));
        break;
    case MStdIcon::Settings:
        Gear(ink, 8, 10.5);
        break;
    case MStdIcon::Menu:
        for (double y : {6.5, C, 19.5})
            ink.Add(Stroke({{4, y}, {22, y}}, W));
        break;
    case MStdIcon::Reset:
        // The arc of RotateLeft, 10 degrees shorter, with a dot at its centre.
        ink.Add(Arc(C, 14, 7.5, 200, 470, W));
        ink.Add(Head(6.4, 11.0, 290, 5));
        ink.Add(Disc(C, 14, 2));
        break;
    case MStdIcon::Meters:
        ink.Add(Box(4, 12, 8, 22));
        ink.Add(Box(11, 4, 15, 22));
        ink.Add(Box(18, 8, 22, 22));
        break;
    case MStdIcon::MeterVU:
        ink.Add(Arc(C, 19, 10, 200, 340, T));
        // The needle is about 11.2 units long and the scale's radius is 10, so it crosses the
        // scale.
        ink.Add(Stroke({{C, 19}, {18, 9}}, T));
        ink.Add(Disc(C, 19, 2.2));
        break;
    case MStdIcon::Analyse:
        ink.Add(Stroke({{3, 3}, {3, 23}, {23, 23}}, T));
        for (double x : {7.0, 11.0, 15.0, 19.0})
        {
            // A bell curve peaking at x = 10. The bars at 7, 11, 15 and 19 get their tops at about
            // 10.4, 7.4, 14.4 and 19.1. The top stays above 20 on the picture, so a bar is at
            // least one unit high.
            double const top = 20 - 13 * std::exp(-(x - 10) * (x - 10) / 30.0);
            ink.Add(Box(x - 1.3, top, x + 1.3, 21));
        }
        break;
    case MStdIcon::Normalize:
        ink.Add(Stroke({{3, 4}, {23, 4}}, T));
        // The tip ends at 6, just below the line, whose lower edge is at 4.9.
        LineArrow(ink, {C, 23}, {C, 7.5}, W, 5);
        break;
    case MStdIcon::Search:
        Magnifier(ink);
        break;
    case MStdIcon::DragNDrop:
        // The dashes start at 3, 7 and 11. Only the top and left sides are drawn, which leaves the
        // lower right to the pointer.
        for (double x = 3; x < 15; x += 4)
            ink.Add(Box(x, 3, x + 2.2, 4.6));
        for (double y = 3; y < 15; y += 4)
            ink.Add(Box(3, y, 4.6, y + 2.2));
        ink.Add(Polygon({{10, 10}, {23, 15}, {17.5, 17}, {15.5, 23}}));
        break;
    case MStdIcon::Keyboard:
        FrameOutline(ink, 2, 5, 24, 21, 1);
        // The lines split the frame from 2 to 24 into four white keys of 5.5 units each.
        for (double x : {7.5, 13.0, 18.5})
            ink.Add(Stroke({{x, 6}, {x, 20}}, T * 0.8));
        // Black keys sit on the first and third line only, leaving the middle one bare.
        for (double x : {7.5, 18.5})
            ink.Add(Box(x - 1.8, 6, x + 1.8, 14));
        break;
    case MStdIcon::Tap:
        ink.Add(Disc(C, C, 3.5));
        ink.Add(Ring(C, C, 8, T));
        break;
    case MStdIcon::Eq:
        for (double x : {6.0, 13.0, 20.0})
            ink.Add(Stroke({{x, 4}, {x, 22}}, T * 0.8));
        // The three knobs are 5 wide and centred on the tracks at 6, 13 and 20, so moving a track
        // means moving its knob.
        ink.Add(RoundBox(3.5, 14, 8.5, 18, 1));
        ink.Add(RoundBox(10.5, 7, 15.5, 11, 1));
        ink.Add(RoundBox(17.5, 16, 22.5, 20, 1));
        break;
    case MStdIcon::Graph:
        ink.Add(Stroke({{3, 3}, {3, 23}, {23, 23}}, T));
        ink.Add(Stroke({{5, 19}, {10, 11}, {14, 15}, {21, 5}}, T + 0.3));
        break;
    case MStdIcon::Clock:
        ink.Add(Ring(C, C, 9, T));
        ink.Add(Stroke({{C, 7}, {C, C}, {17.5, 15.5}}, T + 0.2));
        break;
    case MStdIcon::Layout:
        FrameOutline(ink, 3, 4, 23, 22, 1);
        ink.Add(Box(3, 9, 23, 10.5));
        ink.Add(Box(10, 9, 11.5, 22));
        break;
    case MStdIcon::Morphing:
        ink.Add(Disc(8, 8, 5));
        ink.Add(Box(13, 13, 23, 23));
        ink.Add(Stroke({{11, 18}, {6, 18}, {6, 15}}, T));
        ink.Add(Stroke({{15, 8}, {20, 8}, {20, 11}}, T));
        break;
    case MStdIcon::Network:
        // The first point is repeated to close the triangle, because a stroke does not join its
        // ends by itself. The discs then cover the corners.
        ink.Add(Stroke({{C, 6}, {6, 20}, {20, 20}, {C, 6}}, T));
        ink.Add(Disc(C, 6, 3.2));
        ink.Add(Disc(6, 20, 3.2));
        ink.Add(Disc(20, 20, 3.2));
        break;
    case MStdIcon::Link:
        // Two chain links, turned.
        ink.Add(Turned(RoundBox(2, 9.5, 14, 16.5, 3.5), -45, C, C));
        // The hole is cut before the second link is added. It reaches to 12.2 and the second link
        // starts at 12, so a later cut would eat into that link's edge.
        ink.Cut(Turned(RoundBox(2 + T, 9.5 + T, 14 - T, 16.5 - T, 1.7), -45, C, C));
        ink.Add(Turned(RoundBox(12, 9.5, 24, 16.5, 3.5), -45, C, C));
        ink.Cut(Turned(RoundBox(12 + T, 9.5 + T, 24 - T, 16.5 - T, 1.7), -45, C, C));
        break;
    case MStdIcon::Bypass:
        ink.Add(Stroke({{2, 17}, {24, 17}}, T));
        // The arc starts and ends at (6, 17) and (20, 17), where the two discs mark the ends of
        // the detour.
        ink.Add(Arc(C, 17, 7, 180, 360, T));
        ink.Add(Disc(6, 17, 2.2));
        ink.Add(Disc(20, 17, 2.2));
        break;
    case MStdIcon::User:
        ink.Add(Disc(C, 8.5, 4.8));
        // The shoulders start at 14.5 and the head ends at 13.3, which leaves a gap that keeps
        // them apart.
        ink.Add(Polygon({{4, 23}, {5, 17.5}, {9, 14.5}, {17, 14.5}, {21, 17.5}, {22, 23}}));
        break;
    case MStdIcon::Signal:
    {
        Points wave;
        for (int i = 0; i <= 40; ++i)
        {
            // 41 points cover x from 3 to 23. The factor 20.0 makes the division one of doubles,
            // where whole numbers would drop the fraction.
            double const x = 3 + 20.0 * i / 40;
            // One full sine period. It is subtracted because y grows downward, so the first half
            // rises: at x = 8 y is 6, and at x = 18 it is 20.
            wave.push_back({x, C - 7 * std::sin((x - 3) / 20.0 * 2 * 3.14159265358979323846)});
        }
        ink.Add(Stroke(wave, T + 0.2));
        break;
    }
    case MStdIcon::Pin:
        ink.Add(Disc(C, 10, 6.5));
        // The upper corners lie about 6.3 units from the disc's centre, just inside its radius of
        // 6.5, so no step shows where the point leaves the head.
        ink.Add(Polygon({{7.2, 12.5}, {18.8, 12.5}, {C, 23.5}}));
        ink.Cut(Disc(C, 10, 2.5));
        break;
    case MStdIcon::Bell:
        ink.Add(Polygon({{6, 18}, {7, 10}, {10, 6}, {13, 5}, {16, 6}, {19, 10}, {20, 18}, {22, 20}, {4, 20}}));
        // The clapper begins at 19.2, above the bell's lower edge at 20, so only its lower part
        // shows.
        ink.Add(Disc(C, 21.5, 2.3));
        ink.Add(Disc(C, 4.5, 1.5));
        break;
    case MStdIcon::StepSequencer:
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
            {
                // Cells are 4 units wide at a pitch of 5.2, which leaves gaps of 1.2. The last
                // column ends at 22.6.
                double const x = 3 + column * 5.2;
                double const y = 6 + row * 5.2;
                // Fills four of the twelve cells, counted from zero as row and column: (0, 0), (0,
                // 3), (1, 2) and (2, 1). The others become frames one unit thick, and each cut
                // stays inside its own cell.
                if ((row + column) % 3 == 0)
                    ink.Add(Box(x, y, x + 4, y + 4));
                else
                {
                    ink.Add(Box(x, y, x + 4, y + 4));
                    ink.Cut(Box(x + 1, y + 1, x + 3, y + 3));
                }
            }
        break;
    default:
        break;
    }
}

} // namespace MSkinArt
