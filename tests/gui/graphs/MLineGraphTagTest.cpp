// The name tags of the marker lines for every name side and position on
// both orientations: the filled rectangle, the polygon points and the
// stored text rectangle against line_tag_reference.py, and the tags as
// painted by the software drawer against the reviewed pictures under golden/
// (solid pixels only; written again with DRIFT_UPDATE_GOLDENS set, see
// update_goldens.sh).
#include "graphs/MLineGraphHorizontal.h"
#include "graphs/MLineGraphVertical.h"

#include "DriftBuildPaths.h"
#include "fonts/MFont.h"
#include "geometry/MPolygon.h"
#include "graphs/MGraphEditor.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MRecordingDrawer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace MLineGraphTagTest
{
using V = MVector2DT<int>;

// Also records the points of filled polygons.
class PolygonRecorder : public MRecordingDrawer
{
public:
    using MRecordingDrawer::MRecordingDrawer;
    // Adds the offset to each point, so the stored polygon is in the coordinates actually painted:
    // (3, 4) with offset (20, 120) is kept as (23, 124). The base version is not called, so these
    // polygons are found in the list below and not through Of.
    void FillPolygon(MPolygonT<V>& points, MColor, MColorOp::Enum, V const& offset) override
    {
        std::vector<V> list;
        for (int i = 0; i < points.GetCount(); ++i)
            list.push_back(V{points[i].x + offset.x, points[i].y + offset.y});
        polygons.push_back(list);
    }
    std::vector<std::vector<V>> polygons;
};

struct Scene
{
    Scene() : rig(V{260, 250})
    {
        // The result is stored because a fatal gtest assertion can't be used in a constructor;
        // both tests assert it before relying on text.
        loaded = rig.LoadFonts();
        rig.Clear = MColor(0, 0, 0, 255);
        editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->Position = {0, 0};
        editor->Size = {250, 240};
        rig.Initialize();
    }
    MControlTestRig rig;
    MGraphEditor* editor = nullptr;
    bool loaded = false;
};

// Both lines are 200 pixels long, so a name position of 0.375 lies 75 pixels from an end. The
// reference figures and the golden pictures belong to these coordinates, so moving a line means
// renewing both.
MRectT<int> const VerticalLine(100, 20, 100, 220), HorizontalLine(20, 120, 220, 120);

TEST(LineGraphTag, GeometryFollowsTheReference)
{
    Scene s;
    ASSERT_TRUE(s.loaded);
    std::ifstream file(DRIFT_LINE_TAG_REFERENCE);
    ASSERT_TRUE(file.good()) << DRIFT_LINE_TAG_REFERENCE;
    // One object serves both orientations: the last argument of PaintName selects the shape, 1 for
    // vertical and 0 for horizontal.
    MLineGraphVertical line;
    line.name = MStringT<60>("Gain");
    std::string text;
    int cases = 0;
    // Each row starts with its kind. A "size" row holds the text's width and height. The others
    // hold side, position and text rectangle, followed by the filled rectangle for "v", or by a
    // point count and the points.
    while (std::getline(file, text))
    {
        std::istringstream in(text);
        std::string kind;
        in >> kind;
        // A new drawer per row keeps the fills, polygons and texts of earlier rows out of the
        // checks.
        PolygonRecorder drawer(*s.editor->GetWindowStyle(), s.editor, 0);
        if (kind == "size")
        {
            V size;
            in >> size.x >> size.y;
            // A font with other metrics would shift the tag figures, so a mismatch ends the test
            // here with one clear message.
            ASSERT_EQ(drawer.GetFont(MStdFont::ControlFont).GetTextSize(line.name), size)
                << "the reference assumes DejaVu Sans 12 px";
            continue;
        }
        int side = 0;
        double position = 0;
        MRectT<int> expected;
        in >> side >> position >> expected.x1 >> expected.y1 >> expected.x2 >> expected.y2;
        // side is read as an int first, since streaming into an std::int8_t would take a single
        // character, turning "-1" into '-'.
        line.nameSide = std::int8_t(side);
        line.namePosition = position;
        std::string const what = text.substr(0, 12);
        ++cases;
        if (kind == "v")
        {
            MRectT<int> fill;
            in >> fill.x1 >> fill.y1 >> fill.x2 >> fill.y2;
            line.PaintName(*s.editor, drawer, VerticalLine, 1);
            std::vector<MRecordedCall> const fills = drawer.Of("fill");
            ASSERT_EQ(fills.size(), 1u) << what;
            EXPECT_EQ(fills[0].dest, fill) << what;
        }
        else
        {
            int n = 0;
            in >> n;
            // A negative count would become a huge size_t, so it is clamped to 0; the comparison
            // below then fails normally.
            std::vector<V> points(std::size_t(std::max(n, 0)));
            for (V& p : points)
                in >> p.x >> p.y;
            line.PaintName(*s.editor, drawer, HorizontalLine, 0);
            ASSERT_EQ(drawer.polygons.size(), 1u) << what;
            EXPECT_EQ(drawer.polygons[0], points) << what;
        }
        EXPECT_EQ(line.nameRect, expected) << what;
        std::vector<MRecordedCall> const texts = drawer.Of("text");
        // back() needs at least one recorded text. The last one must lie exactly in the rectangle
        // that PaintName stored in nameRect.
        ASSERT_FALSE(texts.empty()) << what;
        EXPECT_EQ(texts.back().dest, expected) << what;
    }
    // Three sides times three positions times two orientations. Without this count an empty or
    // shortened reference file would pass.
    EXPECT_EQ(cases, 18);
}

// Without the macro the bare name is returned, which resolves against the working directory.
std::string GoldenPath(std::string const& name)
{
#ifdef DRIFT_GRAPH_GOLDENS
    return std::string(DRIFT_GRAPH_GOLDENS) + "/" + name;
#else
    return name;
#endif
}

// Nine tags of one orientation, each on its own picture cell, painted by the
// software drawer in an opaque orange on black.
TEST(LineGraphTag, TheNineTagsOfEachOrientationPaintAsReviewed)
{
    // Must stay opaque and differ from the clear colour: the comparison recognises solid pixels by
    // exact equality with one of the two, and blending would change the painted value.
    MColor const tag(230, 140, 20, 255);
    for (char vertical : {char(1), char(0)})
    {
        Scene s;
        ASSERT_TRUE(s.loaded);
        MLineGraphVertical line;
        line.name = MStringT<60>("Gain");
        line.color = tag;
        line.opacity = 1.0f;
        for (int side = -1; side <= 1; ++side)
            for (double position : {0.0, 1.0, 0.375})
            {
                line.nameSide = std::int8_t(side);
                line.namePosition = position;
                // Each case drawn on its own.
                MBitmap& cell = s.rig.Bitmap;
                // The same bitmap serves all nine cases, so the previous tag has to be wiped
                // first. The clip rectangle's ends are inclusive, hence Width - 1 and Height - 1.
                cell.Fill(s.rig.Clear);
                s.rig.Drawer.SetClipRect(MRectT<int>(0, 0, cell.Width - 1, cell.Height - 1));
                line.PaintName(*s.editor, s.rig.Drawer, vertical ? VerticalLine : HorizontalLine, vertical);
                std::ostringstream name;
                // side + 1 turns -1..1 into the single digit 0..2, which keeps the names distinct:
                // vertical, side -1, position 0.375 gives LineTagV0375.png.
                name << "LineTag" << (vertical ? "V" : "H") << (side + 1) << int(position * 1000) << ".png";
                std::string const golden = GoldenPath(name.str());
                // Any value counts, even an empty one. In this mode the picture is written and the
                // comparison skipped.
                if (std::getenv("DRIFT_UPDATE_GOLDENS") != nullptr)
                {
                    cell.SavePNG(MStringT<60>(golden.c_str()));
                    continue;
                }
                ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
                MBitmap expected;
                expected.LoadPNG(MStringT<60>(golden.c_str()));
                // Both sizes are checked first because the loops read the two pictures with the
                // same coordinates.
                ASSERT_EQ(expected.Width, cell.Width) << golden;
                ASSERT_EQ(expected.Height, cell.Height) << golden;
                int solid = 0, mismatches = 0;
                for (int y = 0; y < cell.Height; ++y)
                    for (int x = 0; x < cell.Width; ++x)
                    {
                        MColor const want = expected.PixelAt(x, y);
                        // The golden pixel alone decides whether a place is compared, so a painted
                        // pixel of the wrong colour at a solid place counts as a mismatch and is
                        // not skipped.
                        if (want != tag && want != s.rig.Clear)
                            continue; // text and anti-aliased edges
                        ++solid;
                        mismatches += cell.PixelAt(x, y) != want;
                    }
                EXPECT_EQ(mismatches, 0) << golden;
                // Zero mismatches would also result from comparing nothing, for instance with a
                // golden in other colours. solid counts background pixels as well as those of the
                // tag.
                EXPECT_GT(solid, 1000) << golden;
            }
    }
}
} // namespace MLineGraphTagTest
