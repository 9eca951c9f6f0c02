// The segment kinds' icons against the strokes that their numpy script
// works out from the closed forms: coverage at every vertex and dot, none
// far from the stroke; and all thirteen side by side against their
// reviewed picture golden/CurvatureIcons.png (written again with
// DRIFT_UPDATE_GOLDENS set).
#include "graphs/envelope/MEnvelopeCurvatureIcons.h"

#include "DriftBuildPaths.h"
#include "bitmap/MBitmap.h"
#include "color/MColor.h"
#include "envelopes/MEnvelopeItem.h"
#include "mask/MAlphaMask.h"
#include "support/gui/MGoldenPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace MEnvelopeCurvatureIconsTest
{
struct Point
{
    double x;
    double y;
};

// The vertices form one open polyline in drawing order, each consecutive pair being a segment; the
// dots stand apart from it and join nothing.
struct Stroke
{
    std::vector<Point> vertices;
    std::vector<Point> dots;
};

// Reads word by word: "type" opens a new stroke, "dot" adds a dot to the latest one, and any other
// word adds a vertex. The number after "type" is read but not stored, so a stroke's index is its
// place in the file and the kinds must be listed in order from 0. A file that can't be opened
// gives an empty list, which the caller's size check reports.
std::vector<Stroke> ReadReference()
{
    std::vector<Stroke> strokes;
    std::ifstream file(DRIFT_CURVATURE_ICONS_REFERENCE);
    std::string word;
    while (file >> word)
    {
        if (word == "type")
        {
            int kind = 0;
            file >> kind;
            strokes.emplace_back();
            continue;
        }
        Point p{0, 0};
        file >> p.x >> p.y;
        // A point ahead of the first "type" has no stroke to join, and back() on an empty vector
        // is undefined.
        if (strokes.empty())
            break;
        (word == "dot" ? strokes.back().dots : strokes.back().vertices).push_back(p);
    }
    return strokes;
}

// Projects p onto the line through a and b, then clamps to the ends. For p (5, 3), a (0, 0), b (4,
// 0), t is 20 / 16 = 1.25, clamped to 1, so the distance is measured from b: hypot(1, 3), about
// 3.16.
double SegmentDistance(Point p, Point a, Point b)
{
    double const dx = b.x - a.x, dy = b.y - a.y;
    // This is the squared length, which the projection divides by; when a and b coincide it is 0
    // and t stays 0.
    double const length = dx * dx + dy * dy;
    double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The largest coverage of the pixels that a sample at p can reach.
int Near(MAlphaMask const& icon, Point p)
{
    int best = 0;
    // floor, unlike a cast, rounds negatives down, so -0.5 belongs to pixel -1 and not to pixel 0.
    int const x0 = static_cast<int>(std::floor(p.x)), y0 = static_cast<int>(std::floor(p.y));
    for (int y = y0 - 1; y <= y0 + 1; ++y)
        for (int x = x0 - 1; x <= x0 + 1; ++x)
            if (x >= 0 && y >= 0 && x < icon.Width && y < icon.Height)
                best = std::max(best, static_cast<int>(icon.At(x, y)));
    return best;
}

TEST(MEnvelopeCurvatureIconsTest, EachIconIsItsStrokeAndNothingElse)
{
    std::vector<Stroke> const strokes = ReadReference();
    // Fatal, because the loop below indexes strokes by kind.
    ASSERT_EQ(strokes.size(), static_cast<std::size_t>(MEnvelopeItemType::Count)) << DRIFT_CURVATURE_ICONS_REFERENCE;
    MAlphaMask icons[MEnvelopeItemType::Count];
    MEnvelopeCurvatureIcons::Draw(icons);
    for (int kind = 0; kind < MEnvelopeItemType::Count; ++kind)
    {
        MAlphaMask const& icon = icons[kind];
        Stroke const& stroke = strokes[static_cast<std::size_t>(kind)];
        ASSERT_EQ(icon.Width, 48) << kind;
        ASSERT_EQ(icon.Height, 48) << kind;
        for (Point const& v : stroke.vertices)
        {
            EXPECT_GT(Near(icon, v), 0) << "kind " << kind << " vertex " << v.x << ", " << v.y;
        }
        for (Point const& d : stroke.dots)
        {
            EXPECT_EQ(icon.At(static_cast<int>(d.x), static_cast<int>(d.y)), 255) << "kind " << kind << " dot";
        }
        int far = 0, lit = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
            {
                // Pixel x spans x to x + 1 in the reference's coordinates, so distances are taken
                // from its middle.
                Point const centre{x + 0.5, y + 0.5};
                double distance = 1e9;
                for (std::size_t i = 1; i < stroke.vertices.size(); ++i)
                    distance = std::min(distance, SegmentDistance(centre, stroke.vertices[i - 1], stroke.vertices[i]));
                // A dot counts as a disc of radius 1.5, so with the 2.5 limit below, pixels may be
                // lit up to 4 from its centre.
                for (Point const& d : stroke.dots)
                    distance = std::min(distance, std::hypot(centre.x - d.x, centre.y - d.y) - 1.5);
                if (icon.At(x, y) != 0)
                    ++lit;
                if (distance > 2.5 && icon.At(x, y) != 0)
                    ++far;
            }
        EXPECT_EQ(far, 0) << "kind " << kind;
        EXPECT_GT(lit, 40) << "kind " << kind;
    }
}

TEST(MEnvelopeCurvatureIconsTest, AKindOutsideTheTableDrawsNothing)
{
    // The nearest values on either side of the valid range 0 to Count - 1.
    for (int kind : {-1, MEnvelopeItemType::Count})
    {
        MAlphaMask icon;
        MEnvelopeCurvatureIcons::Draw(icon, kind);
        EXPECT_EQ(icon.Coverage, nullptr) << kind;
    }
}

TEST(MEnvelopeCurvatureIconsTest, SampledShapesRunFromZeroToOne)
{
    for (int kind : {0, 1, 2, 3, 4, 5, 6, 7})
    {
        EXPECT_NEAR(MEnvelopeCurvatureIcons::Shape(kind, 0.0), 0.0, 1e-9) << kind;
        EXPECT_NEAR(MEnvelopeCurvatureIcons::Shape(kind, 1.0), 1.0, 1e-9) << kind;
    }
    // Both halves of the double kinds meet in the middle.
    EXPECT_NEAR(MEnvelopeCurvatureIcons::Shape(4, 0.5), 0.5, 1e-9);
    EXPECT_NEAR(MEnvelopeCurvatureIcons::Shape(5, 0.5), 0.5, 1e-9);
}

TEST(MEnvelopeCurvatureIconsTest, TheIconsMatchTheirReviewedPicture)
{
    constexpr int size = MEnvelopeCurvatureIcons::Size;
    MAlphaMask icons[MEnvelopeItemType::Count];
    MEnvelopeCurvatureIcons::Draw(icons);
    // The coverage as grey levels, kind after kind from the left.
    MBitmap strip;
    // Kind k fills the columns from k * size, so with 48-pixel icons kind 2 starts at column 96.
    strip.Create(MVector2DT<int>(size * MEnvelopeItemType::Count, size));
    for (int kind = 0; kind < MEnvelopeItemType::Count; ++kind)
    {
        // Fatal, because the coverage is read through this pointer below.
        ASSERT_NE(icons[kind].Coverage, nullptr) << kind;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // Coverage rows are indexed without padding, size bytes each.
                unsigned char const c = icons[kind].Coverage[y * size + x];
                strip.PixelAt(kind * size + x, y) = MColor(c, c, c, 255);
            }
    }
    EXPECT_TRUE(MMatchesGoldenPicture(strip, std::string(DRIFT_GRAPH_GOLDENS) + "/CurvatureIcons.png"));
}
} // namespace MEnvelopeCurvatureIconsTest
