// The software drawer's polygon, poly-line, graph and pixel slots by their
// cases: the edge records the builders hand to the scan fill, what draws
// nothing, the poly-lines' pens and skipped points, the graphs' curves
// (points, count, storage) after every call and after an exception in a
// derived FillPolygonF, SetPixel at the clip's edges, and fills with
// vertices far off that end within the clip's lines. The pixels of every
// operation are held to the numpy reference in
// raster/MBitmapPolygonsReferenceTest.cpp.
#include "drawer/MDrawerToMBitmap.h"

#include "bitmap/MBitmap.h"
#include "containers/MArray.h"
#include "drawer/DrawerTestSupport.h"
#include "geometry/MPolygon.h"
#include "raster/MBitmapLines.h"
#include "raster/MBitmapPolygons.h"
#include "runtime/MException.h"
#include "support/realtime/MAllocationTrap.h"
#include "kernel/text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace MDrawerToMBitmapPolygonsTest
{
using DrawerTestSupport::Background;
using DrawerTestSupport::Black;
using DrawerTestSupport::Bytes;
using DrawerTestSupport::Observe;
using DrawerTestSupport::Reported;

using IPoint = MVector2DT<int>;
using DPoint = MVector2DT<double>;
// An edge record's six fields in order: x, x1, y1, x2, y2, direction.
struct Edge
{
    // x is the column where the scan starts, in sixteen-sixteen fixed point: column 10 is 655360.
    // The ends are sorted so that y1 is the upper one, and direction keeps the turning sense that
    // sorting loses: 1 for an edge the polygon walks downwards, -1 for one it walks upwards.
    int x, x1, y1, x2, y2, direction;
    friend bool operator==(Edge const&, Edge const&) = default;
    // Lets a failed comparison print the record's numbers.
    friend std::ostream& operator<<(std::ostream& out, Edge const& e)
    {
        return out << "{" << e.x << ", " << e.x1 << ", " << e.y1 << ", " << e.x2 << ", " << e.y2 << ", " << e.direction
                   << "}";
    }
};

// An operand whose scan fill is replaced (below) by one that keeps the
// edge list as the builder handed it over.
struct EdgeRecorder
{
    // Edges is borrowed: the vector belongs to the caller and must outlive the fill. As a pointer
    // it survives the operand being passed by value.
    MColor Color;
    std::vector<Edge>* Edges;
};
} // namespace MDrawerToMBitmapPolygonsTest

// A full specialisation has to be declared before the first call that would instantiate the
// general template, and in a namespace that encloses MBitmap. That is why the test's namespace is
// closed above and opened again below.
template <>
void MBitmap::FillPolygonProcessing<MDrawerToMBitmapPolygonsTest::EdgeRecorder>(
    MStaticList<PolygonEdge, 0>& edges, MDrawerToMBitmapPolygonsTest::EdgeRecorder op)
{
    // Starts afresh, so the vector holds the list of the latest fill and not a mixture of several.
    op.Edges->clear();
    // The order is kept, because the tests also check which edge the builder lists first.
    for (PolygonEdge const& e : edges)
        op.Edges->push_back(MDrawerToMBitmapPolygonsTest::Edge{e.x, e.x1, e.y1, e.x2, e.y2, e.direction});
}

namespace MDrawerToMBitmapPolygonsTest
{
// The caller names Point, since it cannot be deduced from nested braces. The points are added in
// the order given, which fixes the polygon's turning direction.
template <class Point>
MPolygonT<Point> Polygon(std::initializer_list<Point> points)
{
    MPolygonT<Point> out;
    for (Point const& p : points)
        out.Add(p);
    return out;
}

// Runs the builder for its edge list alone, as the recorder paints nothing. The 4 x 4 target is
// far smaller than the polygons used, which shows that the list is not cut to the bitmap.
template <class Point>
std::vector<Edge> EdgesOf(MPolygonT<Point> const& points, IPoint origin)
{
    std::vector<Edge> edges;
    MBitmap target(MVector2DT<int>(4, 4));
    target.FillPolygon(points, origin, EdgeRecorder{MColor(), &edges});
    return edges;
}

// Counts the pixels in which a and b differ. The loops run over a's size, so b must be at least as
// large.
int Changed(MBitmap const& a, MBitmap const& b)
{
    int n = 0;
    for (int y = 0; y < a.Height; ++y)
        for (int x = 0; x < a.Width; ++x)
            n += !(a.PixelAt(x, y) == b.PixelAt(x, y));
    return n;
}

// The default colour is opaque red, so under Add on a black target the red channel shows where a
// line went.
MLineParams Params(MColorOp::Enum op, MColor color = MColor(255, 0, 0, 255), int width = 1)
{
    MLineParams params;
    params.Color = color;
    params.Width = width;
    params.Op = op;
    return params;
}

TEST(MBitmapPolygonEdges, TheBuildersListTheEdgesClosingEdgeFirstWithoutHorizontalOnes)
{
    std::vector<Edge> triangle;
    MBitmap target(MVector2DT<int>(4, 4));
    MArray<MVector2DT<int>, 3, 0> points;
    points[0] = IPoint(0, 0);
    points[1] = IPoint(10, 0);
    points[2] = IPoint(0, 10);
    target.FillPolygon(points, EdgeRecorder{MColor(), &triangle});
    // The closing edge (0, 10) to (0, 0) comes first and runs upwards, so it is -1. The edge (0,
    // 0) to (10, 0) is horizontal and left out. The edge (10, 0) to (0, 10) runs downwards, so it
    // is 1 and starts at 10 * 65536 = 655360.
    EXPECT_EQ(triangle, (std::vector<Edge>{{0, 0, 0, 0, 10, -1}, {655360, 10, 0, 0, 10, 1}}));
    // Origin (5, 3): one edge each way between the same ends.
    std::vector<Edge> const segment = {{327680, 5, 3, 9, 11, -1}, {327680, 5, 3, 9, 11, 1}};
    EXPECT_EQ(EdgesOf(Polygon<IPoint>({{0, 0}, {4, 8}}), IPoint(5, 3)), segment);
    // Whole-numbered real points build what the integer ones build.
    EXPECT_EQ(EdgesOf(Polygon<DPoint>({{0, 0}, {4, 8}}), IPoint(5, 3)), segment);
    // A star whose edges cross, with an origin that moves x = 5 to -2. Both point types must agree
    // on negative columns and on the order of the edges too.
    MPolygonT<IPoint> const star = Polygon<IPoint>({{20, 4}, {29, 33}, {5, 15}, {35, 15}, {11, 33}});
    MPolygonT<DPoint> const starF = Polygon<DPoint>({{20, 4}, {29, 33}, {5, 15}, {35, 15}, {11, 33}});
    EXPECT_EQ(EdgesOf(star, IPoint(-7, 2)), EdgesOf(starF, IPoint(-7, 2)));
    // Real points truncated toward zero after the origin is added.
    EXPECT_EQ(EdgesOf(Polygon<DPoint>({{-0.5, 2.9}, {3.7, -1.2}}), IPoint(0, 0)),
              (std::vector<Edge>{{196608, 3, -1, 0, 2, 1}, {196608, 3, -1, 0, 2, -1}}));
    // Shows the order of the steps: -0.5 + 3 = 2.5 is cut to 2, whereas cutting first would give 0
    // + 3 = 3. The other end is 3.7 + 3 = 6.7, cut to 6, and 6 * 65536 = 393216.
    EXPECT_EQ(EdgesOf(Polygon<DPoint>({{-0.5, 2.9}, {3.7, -1.2}}), IPoint(3, 0)),
              (std::vector<Edge>{{393216, 6, -1, 2, 2, 1}, {393216, 6, -1, 2, 2, -1}}));
    // No points, one point, one row: no edges.
    EXPECT_TRUE(EdgesOf(Polygon<IPoint>({}), IPoint(0, 0)).empty());
    EXPECT_TRUE(EdgesOf(Polygon<IPoint>({{5, 5}}), IPoint(0, 0)).empty());
    // All three edges, the closing one included, are horizontal, so the list stays empty although
    // there are enough points.
    EXPECT_TRUE(EdgesOf(Polygon<IPoint>({{1, 7}, {9, 7}, {30, 7}}), IPoint(0, 0)).empty());
}

TEST(MBitmapPolygonEdges, FarOffPositionsAreCutToTheRangeOfSixteenSixteenAndNaNBuildsNothing)
{
    double const inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // Each polygon has at least one vertex whose position does not fit sixteen-sixteen, while part
    // of its outline stays near the origin.
    struct Case
    {
        char const* name;
        MPolygonT<DPoint> points;
    } const cases[] = {
        {"x 1e12", Polygon<DPoint>({{5, 5}, {1e12, 20}, {5, 35}})},
        {"y -1e9", Polygon<DPoint>({{10, -1e9}, {40, 30}, {4, 30}})},
        {"infinities", Polygon<DPoint>({{6, 10}, {40, 10}, {inf, inf}, {-inf, inf}})},
        {"1e300", Polygon<DPoint>({{6, 10}, {40, 12}, {1e300, -1e300}})},
    };
    for (auto const& c : cases)
    {
        std::vector<Edge> const edges = EdgesOf(c.points, IPoint(0, 0));
        EXPECT_FALSE(edges.empty()) << c.name;
        for (Edge const& e : edges)
        {
            // Columns must fit a signed 16-bit integer part, because x1 * 65536 has to fit a
            // 32-bit int: 32767 * 65536 is just below 2^31.
            EXPECT_TRUE(e.x1 >= -32768 && e.x1 <= 32767 && e.x2 >= -32768 && e.x2 <= 32767) << c.name << " " << e;
            // With both rows within 2^29 of zero the height y2 - y1 is at most 2^30 and cannot
            // overflow an int. The strict y1 < y2 also says that cutting leaves no horizontal edge
            // in the list.
            EXPECT_TRUE(e.y1 >= -(1 << 29) && e.y2 <= (1 << 29) && e.y1 < e.y2) << c.name << " " << e;
            EXPECT_EQ(e.x, e.x1 * 65536) << c.name;
        }
    }
    // The visible part stays: the edges that end near the clip are those
    // of the uncut polygon.
    std::vector<Edge> const far = EdgesOf(Polygon<DPoint>({{5, 5}, {1e12, 20}, {5, 35}}), IPoint(0, 0));
    // The closing edge from (5, 35) up to (5, 5) does not touch the far vertex, so it must come
    // through unchanged: 5 * 65536 = 327680, direction -1.
    EXPECT_EQ(far.front(), (Edge{327680, 5, 5, 5, 35, -1}));
    // One NaN coordinate, in x here and in y on the next line, empties the whole list. The sound
    // edge from (6, 10) to (40, 12) is dropped as well.
    EXPECT_TRUE(EdgesOf(Polygon<DPoint>({{6, 10}, {40, 12}, {nan, 30}}), IPoint(0, 0)).empty());
    EXPECT_TRUE(EdgesOf(Polygon<DPoint>({{6, 10}, {40, nan}, {20, 30}}), IPoint(0, 0)).empty());
    // Integer points far off, or moved out of range by the origin.
    int const big = std::numeric_limits<int>::max();
    // In the second polygon the vertex still fits an int, but adding the origin does not:
    // 2147483637 + 20 is above 2147483647. The sum therefore has to be formed in a wider type
    // before it is cut.
    for (auto const& edges : {EdgesOf(Polygon<IPoint>({{5, 5}, {big, 20}, {5, 35}}), IPoint(0, 0)),
                              EdgesOf(Polygon<IPoint>({{5, 5}, {big - 10, 20}, {5, 35}}), IPoint(20, 0)),
                              EdgesOf(Polygon<IPoint>({{40000, 10}, {-40000, 12}, {20, 30}}), IPoint(0, 0))})
    {
        EXPECT_FALSE(edges.empty());
        for (Edge const& e : edges)
            EXPECT_TRUE(e.x1 >= -32768 && e.x1 <= 32767 && e.x2 >= -32768 && e.x2 <= 32767) << e;
    }
}

// An operand that counts the lines the scan fill walks and the pixels it
// paints.
struct LineCounter
{
    // The counters sit behind pointers because the operand's methods are const and it is passed by
    // value, so copies must add to the same two numbers.
    MColor Color;
    long long* Lines;
    long long* Pixels;
    void ScanLine(int) const { ++*Lines; }
    void ProcessShapePixel(MBitmap&, int, int, unsigned char, int) const { ++*Pixels; }
};

TEST(MBitmapPolygonFill, VerticesFarAboveOrAsideAreFilledWithinTheClipsLines)
{
    struct Case
    {
        char const* name;
        MPolygonT<DPoint> points;
        // The exact number of painted pixels, or -1 where it is enough that more than 100 are
        // painted.
        long long pixels;
    } const cases[] = {
        {"top at y -1e9", Polygon<DPoint>({{10, -1e9}, {30, 39}, {10, 39}}), -1},
        {"x at 1e12", Polygon<DPoint>({{5, 5}, {1e12, 20}, {5, 35}}), -1},
        {"x at -1e12 and y at 1e9", Polygon<DPoint>({{-1e12, 5}, {20, 1e9}, {30, 3}}), -1},
        {"all above", Polygon<DPoint>({{0, -1e9}, {30, -1e9 + 5}, {10, -2e6}}), 0},
        {"a tall sliver", Polygon<DPoint>({{10, -4e8}, {10.5, 4e8}, {10.25, 4e8}}), 40},
    };
    for (auto const& c : cases)
    {
        long long lines = 0, pixels = 0;
        // With 40 rows a fill may walk at most 40 lines, however far above or below the vertices
        // lie. Walking from the topmost vertex would take hundreds of millions of steps.
        MBitmap target(MVector2DT<int>(48, 40));
        target.FillPolygon(c.points, IPoint(0, 0), LineCounter{MColor(), &lines, &pixels});
        // The sliver's columns 10, 10.5 and 10.25 are all cut to 10, so it paints one pixel in
        // each of the 40 rows. The polygon wholly above the bitmap paints none.
        EXPECT_LE(lines, 40) << c.name;
        if (c.pixels >= 0)
            EXPECT_EQ(pixels, c.pixels) << c.name;
        else
            EXPECT_GT(pixels, 100) << c.name;
    }
    // The stepped walk would have begun 2^29 lines up.
    long long lines = 0, pixels = 0;
    MBitmap target(MVector2DT<int>(48, 40));
    target.SetClipRect(MRectT<int>(0, 30, 47, 33));
    target.FillPolygon(Polygon<DPoint>({{10, -1e9}, {30, 39}, {10, 39}}), IPoint(0, 0),
                       LineCounter{MColor(), &lines, &pixels});
    // The clip keeps rows 30 to 33, both included, and the triangle crosses all four of them.
    EXPECT_EQ(lines, 4);
}

TEST(MDrawerToMBitmapPolygons, TheFillsDrawNothingForInvalidOperationsAndTheRightShapeOtherwise)
{
    // Held in variables because the fill slots take the polygon by non-const reference.
    MPolygonT<IPoint> square = Polygon<IPoint>({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    MPolygonT<DPoint> squareF = Polygon<DPoint>({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // All three fill slots run for each value before the bytes are compared, so one that painted
    // is noticed here even if the others did not.
    for (int op : {0, 27, -1, 1000})
    {
        MBitmap target = Background(20, 16);
        std::vector<unsigned char> const before = Bytes(target);
        MDrawerToMBitmap drawer(&target);
        auto const o = static_cast<MColorOp::Enum>(op);
        drawer.FillTriangle(IPoint(0, 0), IPoint(10, 0), IPoint(0, 10), MColor(1, 2, 3, 255), o);
        drawer.FillPolygon(square, MColor(1, 2, 3, 255), o, IPoint(0, 0));
        drawer.FillPolygonF(squareF, MColor(1, 2, 3, 255), o, IPoint(0, 0));
        EXPECT_EQ(Bytes(target), before) << op;
    }
    // With Add each covered pixel gets the colour once: 66 pixels of the
    // triangle, 121 of the square, either turning order.
    struct Case
    {
        char const* name;
        // A plain function pointer is enough, since the lambdas capture nothing and get the drawer
        // as their argument.
        void (*draw)(MDrawerToMBitmap&);
        // Edges count as inside. The triangle has rows of 11, 10, down to 1 pixels, 66 in all, and
        // the square has 11 * 11 = 121.
        int pixels;
    } const cases[] = {
        {"triangle",
         [](MDrawerToMBitmap& d)
         { d.FillTriangle(IPoint(0, 0), IPoint(10, 0), IPoint(0, 10), MColor(100, 0, 0, 255), MColorOp::Add); },
         66},
        {"triangle reversed",
         [](MDrawerToMBitmap& d)
         { d.FillTriangle(IPoint(0, 10), IPoint(10, 0), IPoint(0, 0), MColor(100, 0, 0, 255), MColorOp::Add); },
         66},
        {"square",
         [](MDrawerToMBitmap& d)
         {
             MPolygonT<IPoint> points = Polygon<IPoint>({{2, 3}, {12, 3}, {12, 13}, {2, 13}});
             d.FillPolygon(points, MColor(100, 0, 0, 255), MColorOp::Add, IPoint(0, 0));
         },
         121},
        {"square twice round",
         [](MDrawerToMBitmap& d)
         {
             // The outline goes round twice, so its inside has winding number 2. It must still be
             // filled: counting crossings as odd or even would leave it empty.
             MPolygonT<DPoint> points =
                 Polygon<DPoint>({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}});
             d.FillPolygonF(points, MColor(100, 0, 0, 255), MColorOp::Add, IPoint(2, 3));
         },
         121},
    };
    for (auto const& c : cases)
    {
        MBitmap target = Black(20, 16);
        MDrawerToMBitmap drawer(&target);
        c.draw(drawer);
        int covered = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x)
            {
                int const r = target.PixelAt(x, y).R;
                // A value of 200 would mean that a pixel was painted twice, as could happen where
                // two edges share a row or a vertex.
                EXPECT_TRUE(r == 0 || r == 100) << c.name << " " << x << ", " << y;
                covered += r == 100;
            }
        EXPECT_EQ(covered, c.pixels) << c.name;
    }
}

TEST(MDrawerToMBitmapPolyLines, TheIntegerPathDrawsFromVertexToVertexAndLeavesThePenAtTheLast)
{
    // A, B, C with Add: B is the end of one segment and the start of the
    // next, so it gets the colour twice.
    MBitmap target = Black(20, 12);
    MDrawerToMBitmap drawer(&target);
    MPolygonT<IPoint> points = Polygon<IPoint>({{2, 2}, {8, 2}, {8, 9}});
    // The width 5 plays no part, as the comparison with two plain lines below shows.
    drawer.PolyLine(points, Params(MColorOp::Add, MColor(100, 0, 0, 255), 5), IPoint(0, 0));
    EXPECT_EQ(target.PixelAt(2, 2).R, 100);
    EXPECT_EQ(target.PixelAt(5, 2).R, 100);
    EXPECT_EQ(target.PixelAt(8, 2).R, 200);
    // The last vertex has one coat. A path closed back to its start would have painted it and (2,
    // 2) a second time.
    EXPECT_EQ(target.PixelAt(8, 9).R, 100);
    EXPECT_EQ(target.PenPoint, IPoint(8, 9));
    EXPECT_EQ(points.GetCount(), 3);
    // The same path through the line member directly.
    MBitmap lines = Black(20, 12);
    MColorOp::AddOp const add{MColor(100, 0, 0, 255)};
    // Two separate lines in the same order are the full meaning of the path. Equal bytes rule out
    // both a closing segment and a joint painted just once.
    lines.Line(IPoint(2, 2), IPoint(8, 2), add);
    lines.Line(IPoint(8, 2), IPoint(8, 9), add);
    EXPECT_EQ(Bytes(target), Bytes(lines));

    struct Case
    {
        char const* name;
        MPolygonT<IPoint> points;
        IPoint origin;
        int op;
        // Whether pixels change is kept apart from the pen, because a point given twice paints
        // nothing and still moves the pen to (5, 5).
        bool painted;
        // The pen holds target coordinates: in the origin case (-4, -20) + (10, 20) gives (6, 0).
        // It is not clipped either, so a path that ends at x = 50 leaves it at 50.
        IPoint pen;
    } const cases[] = {
        {"empty", Polygon<IPoint>({}), IPoint(0, 0), MColorOp::Add, false, IPoint(-7, -7)},
        {"one point", Polygon<IPoint>({{3, 3}}), IPoint(0, 0), MColorOp::Add, false, IPoint(-7, -7)},
        {"operation 0", Polygon<IPoint>({{1, 1}, {9, 5}}), IPoint(0, 0), MColorOp::None, false, IPoint(-7, -7)},
        {"operation 27", Polygon<IPoint>({{1, 1}, {9, 5}}), IPoint(0, 0), 27, false, IPoint(-7, -7)},
        {"a point twice", Polygon<IPoint>({{5, 5}, {5, 5}}), IPoint(0, 0), MColorOp::Add, false, IPoint(5, 5)},
        {"origin", Polygon<IPoint>({{-10, -20}, {-4, -20}}), IPoint(10, 20), MColorOp::Add, true, IPoint(6, 0)},
        {"ends outside", Polygon<IPoint>({{1, 1}, {50, 1}}), IPoint(0, 0), MColorOp::Add, true, IPoint(50, 1)},
    };
    for (auto const& c : cases)
    {
        MBitmap bitmap = Black(20, 12);
        // A marker no case draws to. If it is still there afterwards, the call returned before
        // placing the pen.
        bitmap.PenPoint = IPoint(-7, -7);
        MDrawerToMBitmap d(&bitmap);
        // PolyLine takes its points by non-const reference and the table is const, so each round
        // works on a copy.
        MPolygonT<IPoint> pts = c.points;
        d.PolyLine(pts, Params(static_cast<MColorOp::Enum>(c.op)), c.origin);
        EXPECT_EQ(Changed(bitmap, Black(20, 12)) > 0, c.painted) << c.name;
        EXPECT_EQ(bitmap.PenPoint, c.pen) << c.name;
    }
    // A, A, B: one segment; A, B, A: both ways, the shared pixels twice.
    MBitmap once = Black(20, 12), twice = Black(20, 12);
    MDrawerToMBitmap a(&once), b(&twice);
    MPolygonT<IPoint> aab = Polygon<IPoint>({{1, 1}, {1, 1}, {9, 4}});
    MPolygonT<IPoint> aba = Polygon<IPoint>({{1, 1}, {9, 4}, {1, 1}});
    a.PolyLine(aab, Params(MColorOp::Add, MColor(60, 0, 0, 255)), IPoint(0, 0));
    b.PolyLine(aba, Params(MColorOp::Add, MColor(60, 0, 0, 255)), IPoint(0, 0));
    // The repeated first point is skipped: painted as a segment of its own it would add a second
    // 60 here.
    EXPECT_EQ(once.PixelAt(1, 1).R, 60);
    EXPECT_EQ(once.PixelAt(9, 4).R, 60);
    // (1, 1) starts the first segment and ends the second, and (9, 4) ends the first and starts
    // the second, so both get 60 twice.
    EXPECT_EQ(twice.PixelAt(1, 1).R, 120);
    EXPECT_EQ(twice.PixelAt(9, 4).R, 120);
    EXPECT_EQ(twice.PenPoint, IPoint(1, 1));
}

TEST(MDrawerToMBitmapPolyLines, TheRealPathSkipsPointsWithinATenBillionthOfTheLastDrawnVertex)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        char const* name;
        MPolygonT<DPoint> points;
        // The lines that should appear, in target coordinates with the origin already added. They
        // are drawn below through the line member to make the expected picture.
        std::vector<std::pair<DPoint, DPoint>> segments;
        DPoint pen;
    } const cases[] = {
        {"5e-11 skipped", Polygon<DPoint>({{0, 0}, {5e-11, 0}, {1, 0}}), {{{0, 0}, {1, 0}}}, {1, 0}},
        {"1.2e-10 from the last drawn",
         Polygon<DPoint>({{0, 0}, {6e-11, 0}, {1.2e-10, 0}}),
         {{{0, 0}, {1.2e-10, 0}}},
         {1.2e-10, 0}},
        {"all skipped", Polygon<DPoint>({{3.5, 2.5}, {3.5, 2.5}, {3.5 + 1e-11, 2.5}}), {}, {3.5, 2.5}},
        // The segments to and from a point that is not a number draw
        // nothing (the line's clipper refuses them); both coordinates NaN
        // never differ enough and are passed over.
        {"not a number", Polygon<DPoint>({{1, 1}, {nan, 5}, {9.5, 6.5}}), {}, {9.5, 6.5}},
        {"no number at all", Polygon<DPoint>({{1, 1}, {nan, nan}, {9.5, 6.5}}), {{{1, 1}, {9.5, 6.5}}}, {9.5, 6.5}},
        {"origin", Polygon<DPoint>({{-10, -20}, {-4.5, -19.5}}), {{{0, 0}, {5.5, 0.5}}}, {5.5, 0.5}},
    };
    // The distance is measured from the last vertex kept, not from the previous point. In the
    // second case 1.2e-10 is just 6e-11 past the skipped point but more than 1e-10 from (0, 0), so
    // small steps add up and are not lost.
    for (auto const& c : cases)
    {
        MBitmap target = Black(20, 12), expected = Black(20, 12);
        MDrawerToMBitmap drawer(&target);
        MPolygonT<DPoint> points = c.points;
        // The case is chosen by its name, so renaming it in the table would silently turn its
        // origin into (0, 0).
        IPoint const origin = std::string(c.name) == "origin" ? IPoint(10, 20) : IPoint(0, 0);
        drawer.PolyLineF(points, Params(MColorOp::Add, MColor(70, 0, 0, 255)), origin);
        MColorOp::AddOp const add{MColor(70, 0, 0, 255)};
        for (auto const& [from, to] : c.segments)
            expected.LineF(from, to, add);
        EXPECT_EQ(Bytes(target), Bytes(expected)) << c.name;
        // The pen ends at the last vertex kept: when all later points are skipped it is the first
        // one, (3.5, 2.5).
        EXPECT_EQ(target.PenPointF, c.pen) << c.name;
    }
    // Fewer than two points or an invalid operation leave the pen.
    MBitmap target = Black(20, 12);
    // The marker must survive all three calls: one with a single point and two with a refused
    // operation.
    target.PenPointF = DPoint(-7, -7);
    MDrawerToMBitmap drawer(&target);
    MPolygonT<DPoint> one = Polygon<DPoint>({{2, 2}});
    MPolygonT<DPoint> two = Polygon<DPoint>({{2, 2}, {9, 9}});
    drawer.PolyLineF(one, Params(MColorOp::Add), IPoint(0, 0));
    drawer.PolyLineF(two, Params(MColorOp::None), IPoint(0, 0));
    drawer.PolyLineF(two, Params(static_cast<MColorOp::Enum>(27)), IPoint(0, 0));
    EXPECT_EQ(target.PenPointF, DPoint(-7, -7));
    EXPECT_EQ(Bytes(target), Bytes(Black(20, 12)));
}

// A drawer whose PolyLineF and FillPolygonF record their calls (and may
// throw from FillPolygonF), to see what the composite slots hand on.
class Recording : public MDrawerToMBitmap
{
public:
    using MDrawerToMBitmap::MDrawerToMBitmap;
    // What a fill was given at the moment of the call. The graph slots take their added points out
    // again afterwards, so the points have to be copied while the call runs.
    struct Fill
    {
        std::vector<DPoint> points;
        int capacity;
        MColor color;
        MColorOp::Enum op;
        IPoint offset;
    };
    // Records the call and paints nothing, so a caller's use of this virtual method can be
    // counted.
    void PolyLineF(MPolygonT<DPoint>& points, MLineParams const&, IPoint const& offset) override
    {
        ++polyLines;
        lastOffset = offset;
        lastCount = points.GetCount();
    }
    void FillPolygonF(MPolygonT<DPoint>& points, MColor color, MColorOp::Enum op, IPoint const& offset) override
    {
        // Recorded before the throws below, so that a call which ends in an exception can still be
        // inspected.
        fills.push_back(
            Fill{std::vector<DPoint>(points.begin(), points.end()), points.GetCapacity(), color, op, offset});
        if (throwStd)
            throw std::runtime_error("not ours");
        if (throwOurs)
            throw MException(MStringT<60>("ours"));
        if (passOn)
            MDrawerToMBitmap::FillPolygonF(points, color, op, offset);
    }
    int polyLines = 0, lastCount = 0;
    IPoint lastOffset;
    std::vector<Fill> fills;
    bool throwStd = false, throwOurs = false, passOn = false;
};

TEST(MDrawerToMBitmapPolyLines, PaintHorizontalPolyLineIsThisDrawersOwnPolyLineF)
{
    MBitmap target = Black(20, 12);
    Recording drawer(&target);
    MPolygonT<DPoint> points = Polygon<DPoint>({{1, 1}, {9, 5}, {15, 2}});
    // The call has to go through the virtual PolyLineF and end in the override above, with points
    // and offset unchanged. A direct call of the base version would leave polyLines at 0.
    drawer.PaintHorizontalPolyLine(points, Params(MColorOp::Add), IPoint(3, 4));
    EXPECT_EQ(drawer.polyLines, 1);
    EXPECT_EQ(drawer.lastOffset, IPoint(3, 4));
    EXPECT_EQ(drawer.lastCount, 3);
    MBitmap one = Black(20, 12), other = Black(20, 12);
    MDrawerToMBitmap a(&one), b(&other);
    a.PaintHorizontalPolyLine(points, Params(MColorOp::Add, MColor(50, 0, 0, 255), 7), IPoint(1, 1));
    b.PolyLineF(points, Params(MColorOp::Add, MColor(50, 0, 0, 255), 1), IPoint(1, 1));
    EXPECT_EQ(Bytes(one), Bytes(other));
    // Makes sure that the equality above is not that of two blank bitmaps.
    EXPECT_GT(Changed(one, Black(20, 12)), 10);
}

// Makes n points 1.5 apart in x whose y runs 10, 11, 12 and starts again. All neighbours differ,
// so a lost or swapped point shows when the curve is compared.
MPolygonT<DPoint> Curve(int n)
{
    MPolygonT<DPoint> curve;
    for (int i = 0; i < n; ++i)
        curve.Add(DPoint(i * 1.5, 10 + (i % 3)));
    return curve;
}

// Tells whether the points lie in the polygon object's own memory or in a separate block, by
// testing whether the data address falls within the object's bytes.
bool HeldInside(MPolygonT<DPoint> const& curve)
{
    auto const* const begin = reinterpret_cast<unsigned char const*>(&curve);
    auto const* const data = reinterpret_cast<unsigned char const*>(curve.GetData());
    return data >= begin && data < begin + sizeof curve;
}

TEST(MDrawerToMBitmapGraphs, TheBaselineGraphFillsTheCurveClosedDownToTheBaselineAndGivesItBack)
{
    MBitmap target = Black(20, 40);
    Recording drawer(&target);
    MPolygonT<DPoint> curve = Polygon<DPoint>({{0, 10}, {10, 20}});
    drawer.PaintHorizontalGraph(curve, 30, MColor(1, 2, 3, 4), MColor(9, 9, 9, 9), MColorOp::Add, IPoint(5, 6));
    ASSERT_EQ(drawer.fills.size(), 1u);
    // Two points close the curve: the last x at the baseline, (10, 30), then the first x at the
    // baseline, (0, 30). That order walks back to the start without crossing the outline.
    EXPECT_EQ(drawer.fills[0].points, (std::vector<DPoint>{{0, 10}, {10, 20}, {10, 30}, {0, 30}}));
    EXPECT_EQ(drawer.fills[0].color, MColor(1, 2, 3, 4));
    EXPECT_EQ(drawer.fills[0].op, MColorOp::Add);
    EXPECT_EQ(drawer.fills[0].offset, IPoint(5, 6));
    // The two closing points are gone again once the call returns, so the caller can paint the
    // same curve repeatedly.
    EXPECT_EQ(curve.GetCount(), 2);
    EXPECT_EQ(curve[1], DPoint(10, 20));
    // Fewer than two points: no fill, the curve untouched; an invalid
    // operation still closes and restores the curve.
    MPolygonT<DPoint> single = Polygon<DPoint>({{3, 3}});
    drawer.PaintHorizontalGraph(single, 30, MColor(), MColor(), MColorOp::Add, IPoint(0, 0));
    EXPECT_EQ(drawer.fills.size(), 1u);
    // The slot does not test the operation itself and leaves that to the fill, so the override is
    // reached and the number of fills rises to 2.
    drawer.PaintHorizontalGraph(curve, 30, MColor(), MColor(), MColorOp::None, IPoint(0, 0));
    EXPECT_EQ(drawer.fills.size(), 2u);
    EXPECT_EQ(curve.GetCount(), 2);
    // What the real drawer paints is the quadrilateral's fill, whatever
    // the second colour; a curve crossing the baseline fills both sides.
    MBitmap graph = Black(20, 40), quad = Black(20, 40), other = Black(20, 40);
    MDrawerToMBitmap g(&graph), q(&quad), o(&other);
    g.PaintHorizontalGraph(curve, 30, MColor(100, 0, 0, 255), MColor(0, 0, 0, 0), MColorOp::Add, IPoint(2, 1));
    o.PaintHorizontalGraph(curve, 30, MColor(100, 0, 0, 255), MColor(100, 0, 0, 255), MColorOp::Add, IPoint(2, 1));
    // The closed outline written out by hand, which the plain fill paints for comparison.
    MPolygonT<DPoint> outline = Polygon<DPoint>({{0, 10}, {10, 20}, {10, 30}, {0, 30}});
    q.FillPolygonF(outline, MColor(100, 0, 0, 255), MColorOp::Add, IPoint(2, 1));
    EXPECT_EQ(Bytes(graph), Bytes(quad));
    EXPECT_EQ(Bytes(graph), Bytes(other));
    // The box from x 0 to 10 and y 10 to 30 has 11 * 21 = 231 pixels. Column x starts at row 10 +
    // x, so 0 + 1 + ... + 10 = 55 of them lie above the curve, which leaves 176.
    EXPECT_EQ(Changed(graph, Black(20, 40)), 11 * 21 - 55);
    MBitmap crossing = Black(20, 40);
    MDrawerToMBitmap c(&crossing);
    // The curve meets the baseline 20 at x = 5. At x = 1 it is at y = 8, so row 10 lies between
    // curve and baseline. At x = 9 it is at y = 32, so row 30 does too, while row 10 lies outside.
    MPolygonT<DPoint> across = Polygon<DPoint>({{0, 5}, {10, 35}});
    c.PaintHorizontalGraph(across, 20, MColor(100, 0, 0, 255), MColor(), MColorOp::Add, IPoint(0, 0));
    EXPECT_EQ(crossing.PixelAt(1, 10).R, 100);
    EXPECT_EQ(crossing.PixelAt(9, 30).R, 100);
    EXPECT_EQ(crossing.PixelAt(9, 10).R, 0);
}

TEST(MDrawerToMBitmapGraphs, ACurveInItsOwnRoomGoesToTheHeapForTheFillAndComesBack)
{
    struct Case
    {
        // The fill sees two more points than the curve has: 30 + 2 = 32 still fits a capacity of
        // 32, while 31 + 2 = 33 needs 64 and 63 + 2 = 65 needs 128.
        int points, capacityDuringFill, capacityAfter;
        // Curves of up to 32 points end up in the object's own memory again. Those of 40 and 63
        // points were on the heap before the call and stay there with their capacity of 64.
        bool insideAfter;
    } const cases[] = {
        {2, 4, 2, true},    {30, 32, 30, true},  {31, 64, 31, true},
        {32, 64, 32, true}, {40, 64, 64, false}, {63, 128, 64, false},
    };
    for (auto const& c : cases)
    {
        MBitmap target = Black(8, 8);
        Recording drawer(&target);
        MPolygonT<DPoint> curve = Curve(c.points);
        // Sets the capacity to a known value before the call. capacityAfter repeats it, so the
        // test asks for the storage to be put back as it was and not just the points.
        curve.AllocateSpecific(int(MListBase::FitCapacity(c.points, 32)));
        std::vector<DPoint> const before(curve.begin(), curve.end());
        drawer.PaintHorizontalGraph(curve, 30, MColor(), MColor(), MColorOp::Add, IPoint(0, 0));
        ASSERT_EQ(drawer.fills.size(), 1u);
        EXPECT_EQ(int(drawer.fills[0].points.size()), c.points + 2);
        // Taken inside the fill, so it shows the growth that the capacity after the call no longer
        // does.
        EXPECT_EQ(drawer.fills[0].capacity, c.capacityDuringFill) << c.points;
        EXPECT_EQ(std::vector<DPoint>(curve.begin(), curve.end()), before) << c.points;
        EXPECT_EQ(curve.GetCount(), c.points);
        EXPECT_EQ(curve.GetCapacity(), c.capacityAfter) << c.points;
        EXPECT_EQ(HeldInside(curve), c.insideAfter) << c.points;
    }
}

TEST(MDrawerToMBitmapGraphs, AnExceptionFromADerivedFillLeavesTheCurveRestoredAndIsReportedWithThePlaceName)
{
    // Collects in Reported what the guard passes on, and is swapped back for the previous observer
    // at the end.
    MFatalExceptionObserver const previous = MSetFatalExceptionObserver(&Observe);
    struct Case
    {
        // ours selects the library's own exception, which the guard ends quietly. Otherwise a
        // standard one is thrown, which it reports with the slot's place name.
        bool ours;
        bool interval;
        char const* place;
    } const cases[] = {
        {false, false, "SYSTEM EXCEPTION! MDrawerToMBitmap::PaintHorizontalGraph"},
        {true, false, nullptr},
        {false, true, "SYSTEM EXCEPTION! MDrawerToMBitmap::PaintHorizontalIntervalGraph"},
        {true, true, nullptr},
    };
    for (auto const& c : cases)
    {
        // Reported is shared by all rounds, so a report from the round before would spoil the
        // check for an empty list.
        Reported.clear();
        MBitmap target = Black(8, 8);
        Recording drawer(&target);
        drawer.throwStd = !c.ours;
        drawer.throwOurs = c.ours;
        // With 31 points both slots need more than 32 places during the fill, so the exception
        // strikes while the curve is away from its own memory.
        MPolygonT<DPoint> curve = Curve(31), lower = Curve(5);
        std::vector<DPoint> const before(curve.begin(), curve.end());
        if (c.interval)
            drawer.PaintHorizontalIntervalGraph(curve, lower, MColor(), MColorOp::Add, IPoint(0, 0));
        else
            drawer.PaintHorizontalGraph(curve, 30, MColor(), MColor(), MColorOp::Add, IPoint(0, 0));
        ASSERT_EQ(drawer.fills.size(), 1u);
        // The interval graph adds the five lower points, 31 + 5 = 36, and the baseline graph adds
        // two, 31 + 2 = 33.
        EXPECT_EQ(drawer.fills[0].points.size(), c.interval ? 36u : 33u);
        // Restoring must also happen on the way out of an exception: points, capacity 31 and place
        // in memory are all as before the call.
        EXPECT_EQ(std::vector<DPoint>(curve.begin(), curve.end()), before);
        EXPECT_EQ(curve.GetCapacity(), 31);
        EXPECT_TRUE(HeldInside(curve));
        // A null place marks the cases in which nothing may be reported.
        if (c.place == nullptr)
            EXPECT_TRUE(Reported.empty());
        else
            EXPECT_EQ(Reported, std::vector<std::string>{c.place});
    }
    MSetFatalExceptionObserver(previous);
}

TEST(MDrawerToMBitmapGraphs, TheIntervalGraphClosesTheUpperCurveAlongTheLowerOneWalkedBackwards)
{
    struct Case
    {
        char const* name;
        MPolygonT<DPoint> upper, lower;
        // The outline expected by the fill: the upper points in order, then the lower ones from
        // last to first, so that the path turns back at the right end and does not cross itself.
        std::vector<DPoint> outline;
    } const cases[] = {
        {"equal lengths",
         Polygon<DPoint>({{0, 5}, {10, 4}, {20, 6}}),
         Polygon<DPoint>({{0, 15}, {10, 17}, {20, 16}}),
         {{0, 5}, {10, 4}, {20, 6}, {20, 16}, {10, 17}, {0, 15}}},
        {"lower empty", Polygon<DPoint>({{0, 5}, {10, 4}, {20, 6}}), Polygon<DPoint>({}), {{0, 5}, {10, 4}, {20, 6}}},
        {"lower one point", Polygon<DPoint>({{0, 5}, {10, 4}}), Polygon<DPoint>({{5, 20}}), {{0, 5}, {10, 4}, {5, 20}}},
        {"lower longer",
         Polygon<DPoint>({{0, 5}, {10, 4}}),
         Polygon<DPoint>({{0, 15}, {5, 16}, {10, 17}, {15, 15}}),
         {{0, 5}, {10, 4}, {15, 15}, {10, 17}, {5, 16}, {0, 15}}},
        {"lower shorter",
         Polygon<DPoint>({{0, 5}, {10, 4}, {20, 6}, {30, 5}}),
         Polygon<DPoint>({{0, 15}, {30, 16}}),
         {{0, 5}, {10, 4}, {20, 6}, {30, 5}, {30, 16}, {0, 15}}},
    };
    // The lower curve is appended whole, whatever its length: none, one, fewer or more points than
    // the upper one. Its x values need not match those of the upper curve.
    for (auto const& c : cases)
    {
        MBitmap target = Black(8, 8);
        Recording drawer(&target);
        // Copies, because the slot takes both curves by non-const reference. Comparing them
        // afterwards shows that the upper one is restored and the lower one unchanged.
        MPolygonT<DPoint> upper = c.upper, lower = c.lower;
        std::vector<DPoint> const upperBefore(upper.begin(), upper.end()), lowerBefore(lower.begin(), lower.end());
        drawer.PaintHorizontalIntervalGraph(upper, lower, MColor(5, 6, 7, 8), MColorOp::Max, IPoint(1, 2));
        ASSERT_EQ(drawer.fills.size(), 1u) << c.name;
        EXPECT_EQ(drawer.fills[0].points, c.outline) << c.name;
        EXPECT_EQ(drawer.fills[0].offset, IPoint(1, 2)) << c.name;
        EXPECT_EQ(std::vector<DPoint>(upper.begin(), upper.end()), upperBefore) << c.name;
        EXPECT_EQ(std::vector<DPoint>(lower.begin(), lower.end()), lowerBefore) << c.name;
    }
    // One curve as both: its own points, then the same walked back.
    MBitmap target = Black(8, 8);
    Recording drawer(&target);
    // Here the curve that grows is also the one being read. With 20 + 20 = 40 points it outgrows
    // 32 places, so its storage changes during the call. The number of points to copy has to be
    // fixed before the first is added, and the reading must not cling to the old memory.
    MPolygonT<DPoint> curve = Curve(20);
    std::vector<DPoint> const before(curve.begin(), curve.end());
    drawer.PaintHorizontalIntervalGraph(curve, curve, MColor(), MColorOp::Add, IPoint(0, 0));
    ASSERT_EQ(drawer.fills.size(), 1u);
    std::vector<DPoint> expected = before;
    // The last point appears twice in a row, as the end of the way out and the start of the way
    // back.
    expected.insert(expected.end(), before.rbegin(), before.rend());
    EXPECT_EQ(drawer.fills[0].points, expected);
    EXPECT_EQ(std::vector<DPoint>(curve.begin(), curve.end()), before);
    // An upper curve of fewer than two points: nothing at all.
    MPolygonT<DPoint> single = Polygon<DPoint>({{1, 1}});
    // The lower curve has 20 points here, yet the upper curve's count alone decides, so no fill is
    // added.
    drawer.PaintHorizontalIntervalGraph(single, curve, MColor(), MColorOp::Add, IPoint(0, 0));
    EXPECT_EQ(drawer.fills.size(), 1u);
    EXPECT_EQ(single.GetCount(), 1);
}

TEST(MDrawerToMBitmapPixels, SetPixelStoresTheColourInsideTheClipOnly)
{
    MBitmap target = Background(10, 8);
    MDrawerToMBitmap drawer(&target);
    drawer.SetClipRect(MRectT<int>(2, 1, 7, 5));
    MColor const transparent(10, 20, 30, 0);
    // Stored as it is and not blended: with alpha 0 a blend would leave the background. The corner
    // (7, 5) also shows that the clip's right and bottom lines belong to it.
    drawer.SetPixel(IPoint(7, 5), transparent);
    drawer.SetPixel(IPoint(2, 1), MColor(1, 2, 3, 4));
    EXPECT_EQ(target.PixelAt(7, 5), transparent);
    EXPECT_EQ(target.PixelAt(2, 1), MColor(1, 2, 3, 4));
    MBitmap const background = Background(10, 8);
    // The first four lie one step past each side of the clip, in the order right, bottom, top-left
    // column and top row. (-1, -1) and (100, 3) are off the bitmap, where a missing test would
    // write outside its storage.
    for (IPoint const p : {IPoint(8, 5), IPoint(7, 6), IPoint(1, 1), IPoint(2, 0), IPoint(-1, -1), IPoint(100, 3)})
        drawer.SetPixel(p, MColor(255, 255, 255, 255));
    EXPECT_EQ(Changed(target, background), 2);
    // With x1 = 5 and x2 = 4 the clip holds no column, so neither of the two columns next to the
    // boundary may be written.
    drawer.SetClipRect(MRectT<int>(5, 1, 4, 5));
    drawer.SetPixel(IPoint(4, 3), MColor(255, 255, 255, 255));
    drawer.SetPixel(IPoint(5, 3), MColor(255, 255, 255, 255));
    EXPECT_EQ(Changed(target, background), 2);
    // Without a bitmap SetPixel must simply return.
    MDrawerToMBitmap none;
    none.SetPixel(IPoint(0, 0), MColor());
}

TEST(MDrawerToMBitmapPolyLines, NeitherPolyLineNorSetPixelAllocates)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    MBitmap target = Background(40, 30);
    MDrawerToMBitmap drawer(&target);
    // Built before the trap starts, because adding points may allocate. The vertices lie on both
    // sides of the target's edges, so that segments are clipped as well.
    MPolygonT<IPoint> points = Polygon<IPoint>({{-5, 3}, {20, 28}, {45, 1}, {10, 10}});
    MPolygonT<DPoint> pointsF = Polygon<DPoint>({{-5.5, 3.25}, {20.5, 28.5}, {45.25, 1.75}, {10, 10}});
    long allocations = 0;
    {
        MAllocationTrap trap;
        for (int op = -1; op <= 27; ++op)
        {
            MLineParams const params = Params(static_cast<MColorOp::Enum>(op), MColor(10, 200, 90, 140));
            drawer.PolyLine(points, params, IPoint(1, 2));
            drawer.PolyLineF(pointsF, params, IPoint(1, 2));
            drawer.PaintHorizontalPolyLine(pointsF, params, IPoint(-1, 0));
            // op doubles as the column: -1 lies off the bitmap and is refused, and 0 to 27 are
            // stored.
            drawer.SetPixel(IPoint(op, 5), MColor(1, 2, 3, 4));
        }
        // Read before the trap ends and checked after it, so the test framework's own allocations
        // do not count.
        allocations = trap.GetCount();
    }
    EXPECT_EQ(allocations, 0);
}
} // namespace MDrawerToMBitmapPolygonsTest
