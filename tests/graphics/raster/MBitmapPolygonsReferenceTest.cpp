// The polygon fills against reference/polyfill_ref.py, which builds the
// edges and walks the scan fill line by line from their steps: triangles,
// stars, self-crossing, doubly wound and holed outlines, sub-pixel slivers,
// outlines reaching far above the clip, far-off and non-finite vertices and
// cutting clips, drawn through the drawer's FillTriangle, FillPolygon and
// FillPolygonF under AlphaBlend, Add and the other operations; every pixel
// is visited as often as the reference says (once or never), and the
// outline walked the other way round paints the same pixels (unless it
// passes through one point several times).
#include "drawer/MDrawerToMBitmap.h"

#include "containers/MArray.h"
#include "geometry/MPolygon.h"
#include "raster/MBitmapPolygons.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "reference/GraphicsReference.h"

namespace MBitmapPolygonsReferenceTest
{
// The three kinds are consecutive, which the range check Triangle..PolygonF in the slot test
// relies on. Reversible is a bit in a scene's flags and not a fourth kind.
constexpr std::uint32_t Triangle = 1, Polygon = 2, PolygonF = 3, Reversible = 1;

using GraphicsReference::Image;
using GraphicsReference::Reader;

// Filled straight from the file's bytes and compared with memcmp, so it must stay two doubles
// without padding; another member would break the reading of all that follows it.
struct Point
{
    double x, y;
};

struct Scene
{
    std::uint32_t kind = 0, flags = 0;
    int op = 0;
    MColor color;
    MVector2DT<int> origin;
    MRectT<int> clip;
    std::vector<Point> points;
    Image target, expected;
    // One byte per pixel, row by row: how often the reference visits it.
    std::vector<unsigned char> counts;
};

struct Reference
{
    int width = 0, height = 0;
    std::vector<Scene> scenes;
};

// The reads follow the file's layout field by field, so their order can't change. A wrong magic, a
// read past the end or bytes left over all give an empty Reference, which the tests recognise by
// its missing scenes.
Reference ReadReference()
{
    std::vector<unsigned char> const bytes = GraphicsReference::ReadFile(DRIFT_POLYFILL_REFERENCE);
    Reader reader(bytes);
    Reference ref;
    if (!reader.Magic("DCPOLYF1"))
        return {};
    ref.width = int(reader.Word());
    ref.height = int(reader.Word());
    std::uint32_t const scenes = reader.Word();
    // Checking good on each turn ends the loop at the first failed read, so a damaged scene count
    // can't keep it running over data that isn't there.
    for (std::uint32_t i = 0; i < scenes && reader.good; ++i)
    {
        Scene s;
        s.kind = reader.Word();
        s.flags = reader.Word();
        s.op = int(reader.Word());
        reader.Take(&s.color, 4);
        std::int32_t v[6] = {};
        // Six values in file order: the origin's x and y, then the clip's x1, y1, x2 and y2.
        reader.Take(v, sizeof v);
        s.origin = MVector2DT<int>(v[0], v[1]);
        s.clip = MRectT<int>(v[2], v[3], v[4], v[5]);
        s.points = reader.TakeArray<Point>();
        s.target = reader.TakeImage(4);
        s.expected = reader.TakeImage(4);
        // The buffer needs its full size before Take copies into it; the size comes from the
        // header's width and height, which must have been read by then.
        s.counts.resize(std::size_t(ref.width) * ref.height);
        reader.Take(s.counts.data(), s.counts.size());
        ref.scenes.push_back(std::move(s));
    }
    // Scenes read before an error are thrown away as well, so a damaged file fails the tests
    // instead of running part of them.
    if (!reader.good || !reader.AtEnd())
        return {};
    return ref;
}

Reference const& TheReference()
{
    // Read on the first call and kept until the program ends, so the tests share one copy and may
    // hold references into it.
    static Reference const ref = ReadReference();
    return ref;
}

// The conversion drops any fraction and needs values that fit an int. With reversed set, four
// points are taken as 3, 2, 1, 0.
MPolygonT<MVector2DT<int>> IntegerPoints(std::vector<Point> const& points, bool reversed)
{
    MPolygonT<MVector2DT<int>> out;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        Point const& p = points[reversed ? points.size() - 1 - i : i];
        out.Add(MVector2DT<int>(int(p.x), int(p.y)));
    }
    return out;
}

// Keeps the coordinates as doubles, so fractions, huge values and non-finite ones reach the fill
// unchanged.
MPolygonT<MVector2DT<double>> RealPoints(std::vector<Point> const& points, bool reversed)
{
    MPolygonT<MVector2DT<double>> out;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        Point const& p = points[reversed ? points.size() - 1 - i : i];
        out.Add(MVector2DT<double>(p.x, p.y));
    }
    return out;
}

// A test's own operand: counts the visits of every pixel.
struct Counting
{
    MColor Color;
    // Not owned. ProcessShapePixel is const, so the counts have to live behind a pointer to be
    // changed.
    std::vector<int>* Counts;
    int Width;
    void ProcessShapePixel(MBitmap&, int x, int y, unsigned char coverage, int) const
    {
        // Polygon fills have no soft edges: a pixel is drawn at full coverage or left out.
        EXPECT_EQ(coverage, 255);
        // Row-major, as in Scene::counts; Width must be the target's width. In a target 10 wide,
        // the pixel (3, 2) has index 23. The bitmap itself isn't touched.
        ++(*Counts)[std::size_t(y) * Width + x];
    }
};

// The scene through the builder with the counting operand.
std::vector<int> Counts(Scene const& s, int width, int height, bool reversed)
{
    // Starts at zero for all pixels, so those the fill leaves out compare equal to a reference
    // count of 0.
    std::vector<int> counts(std::size_t(width) * height);
    MBitmap target(MVector2DT<int>(width, height));
    target.SetClipRect(s.clip);
    Counting const op{s.color, &counts, width};
    if (s.kind == Triangle)
    {
        // A triangle goes to the overload without an origin, so its points are already in target
        // coordinates. Reversed, the corners are taken as 2, 1, 0.
        MArray<MVector2DT<int>, 3, 0> triangle;
        for (int i = 0; i < 3; ++i)
        {
            Point const& p = s.points[reversed ? 2 - i : i];
            triangle[i] = MVector2DT<int>(int(p.x), int(p.y));
        }
        target.FillPolygon(triangle, op);
    }
    else if (s.kind == Polygon)
        target.FillPolygon(IntegerPoints(s.points, reversed), s.origin, op);
    else
        target.FillPolygon(RealPoints(s.points, reversed), s.origin, op);
    return counts;
}

// The origin is printed for triangles too, although their drawing doesn't use it.
std::string Describe(Scene const& s)
{
    std::string text = std::string(s.kind == Triangle  ? "FillTriangle"
                                   : s.kind == Polygon ? "FillPolygon"
                                                       : "FillPolygonF") +
                       " " + MColorOp::Names[s.op] + " origin " + std::to_string(s.origin.x) + "," +
                       std::to_string(s.origin.y) + " points";
    for (Point const& p : s.points)
        text += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
    return text;
}

TEST(MBitmapPolygonsReference, EveryOutlinePaintsTheReferencePixelsThroughTheSlots)
{
    Reference const& ref = TheReference();
    ASSERT_FALSE(ref.scenes.empty()) << "reference file missing or malformed: " << DRIFT_POLYFILL_REFERENCE;
    int failures = 0, painted = 0;
    bool seen[27] = {};
    for (std::size_t i = 0; i < ref.scenes.size(); ++i)
    {
        Scene const& s = ref.scenes[i];
        ASSERT_TRUE(s.kind >= Triangle && s.kind <= PolygonF && s.op >= 1 && s.op <= 26);
        // The triangle branch reads points 0 to 2 without looking at the size, so the count is
        // settled here.
        ASSERT_TRUE(s.kind != Triangle || s.points.size() == 3);
        ASSERT_EQ(s.target.bytes.size(), std::size_t(ref.width) * ref.height * 4);
        MBitmap target = GraphicsReference::ToBitmap(s.target);
        MDrawerToMBitmap drawer(&target);
        drawer.SetClipRect(s.clip);
        auto const op = static_cast<MColorOp::Enum>(s.op);
        if (s.kind == Triangle)
            drawer.FillTriangle(MVector2DT<int>(int(s.points[0].x), int(s.points[0].y)),
                                MVector2DT<int>(int(s.points[1].x), int(s.points[1].y)),
                                MVector2DT<int>(int(s.points[2].x), int(s.points[2].y)), s.color, op);
        else if (s.kind == Polygon)
        {
            MPolygonT<MVector2DT<int>> points = IntegerPoints(s.points, false);
            drawer.FillPolygon(points, s.color, op, s.origin);
        }
        else
        {
            MPolygonT<MVector2DT<double>> points = RealPoints(s.points, false);
            drawer.FillPolygonF(points, s.color, op, s.origin);
        }
        seen[s.op] = true;
        // Counts scenes in which the reference changes at least one byte. The minimum after the
        // loop makes sure that enough of them paint something, as scenes that leave the target
        // alone would pass with a fill that does nothing.
        painted += std::memcmp(s.target.bytes.data(), s.expected.bytes.data(), s.target.bytes.size()) != 0;
        std::string const problem = GraphicsReference::Difference(GraphicsReference::FromBitmap(target), s.expected);
        // The counter moves on for each scene that differs, while the description is written for
        // the first ten.
        if (!problem.empty() && failures++ < 10)
            ADD_FAILURE() << "scene " << i << ": " << Describe(s) << ": " << problem;
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GE(painted, 300);
    for (int op = 1; op <= 26; ++op)
        EXPECT_TRUE(seen[op]) << MColorOp::Names[op];
}

TEST(MBitmapPolygonsReference, EveryPixelIsVisitedOnceOrNotAtAllInEitherTurningOrder)
{
    Reference const& ref = TheReference();
    ASSERT_FALSE(ref.scenes.empty()) << "reference file missing or malformed: " << DRIFT_POLYFILL_REFERENCE;
    int failures = 0, reversible = 0;
    for (std::size_t i = 0; i < ref.scenes.size(); ++i)
    {
        Scene const& s = ref.scenes[i];
        // One check per outline: its scenes differ only in the operation.
        if (i > 0 && ref.scenes[i - 1].points.size() == s.points.size() && ref.scenes[i - 1].kind == s.kind &&
            (s.points.empty() ||
             std::memcmp(ref.scenes[i - 1].points.data(), s.points.data(), s.points.size() * sizeof(Point)) == 0) &&
            ref.scenes[i - 1].clip == s.clip && ref.scenes[i - 1].origin == s.origin)
            continue;
        // Widens the bytes to int so that the two vectors can be compared directly.
        std::vector<int> const expected(s.counts.begin(), s.counts.end());
        // Sits after the skip above, so an outline repeated in neighbouring scenes under several
        // operations counts once towards the minimum of 150.
        reversible += (s.flags & Reversible) != 0;
        // The given order is checked for all outlines, the reversed one just where the flag allows
        // it. The conditions run from left to right, so the reversed fill isn't even drawn without
        // the flag, and failures grows only on a mismatch.
        for (bool reversed : {false, true})
            if ((!reversed || (s.flags & Reversible)) && Counts(s, ref.width, ref.height, reversed) != expected &&
                failures++ < 10)
                ADD_FAILURE() << "scene " << i << (reversed ? " reversed" : "") << ": " << Describe(s);
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GE(reversible, 150);
}
} // namespace MBitmapPolygonsReferenceTest
