// The line members against reference/lines_ref.py, which walks the integer
// and the real lines from their steps: every segment's visits (pixel,
// weight, order) through a recording operand, and scenes of 25 segments
// drawn through the drawer's Line and LineF slots onto a target of
// transparent, translucent and opaque pixels, under Add and AlphaBlend and
// once under each of the 26 operations.
#include "drawer/MDrawerToMBitmap.h"
#include "raster/MBitmapLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "reference/GraphicsReference.h"

namespace MBitmapLinesReferenceTest
{
constexpr std::uint32_t Integer = 1, Real = 2, Listed = 1;

using GraphicsReference::Image;
using GraphicsReference::Reader;
using Visit = GraphicsReference::ShapeVisit;

struct Segment
{
    double x1, y1, x2, y2;
};

struct Walk
{
    std::uint32_t kind = 0, flags = 0;
    Segment segment{};
    MRectT<int> clip;
    std::vector<Visit> visits;
};

struct Scene
{
    std::uint32_t kind = 0;
    int op = 0;
    MColor color;
    MRectT<int> clip;
    std::vector<Segment> segments;
    Image target, expected;
};

struct Reference
{
    int width = 0, height = 0;
    std::vector<Walk> walks;
    std::vector<Scene> scenes;
};

MRectT<int> TakeRect(Reader& reader)
{
    std::int32_t r[4] = {};
    reader.Take(r, sizeof r);
    return MRectT<int>(r[0], r[1], r[2], r[3]);
}

Reference ReadReference()
{
    std::vector<unsigned char> const bytes = GraphicsReference::ReadFile(DRIFT_LINES_REFERENCE);
    Reader reader(bytes);
    Reference ref;
    if (!reader.Magic("DCLINES1"))
        return {};
    ref.width = int(reader.Word());
    ref.height = int(reader.Word());
    std::uint32_t const walks = reader.Word();
    for (std::uint32_t i = 0; i < walks && reader.good; ++i)
    {
        Walk w;
        w.kind = reader.Word();
        w.flags = reader.Word();
        reader.Take(&w.segment, sizeof w.segment);
        w.clip = TakeRect(reader);
        w.visits = reader.TakeArray<Visit>();
        ref.walks.push_back(std::move(w));
    }
    std::uint32_t const scenes = reader.Word();
    for (std::uint32_t i = 0; i < scenes && reader.good; ++i)
    {
        Scene s;
        s.kind = reader.Word();
        s.op = int(reader.Word());
        reader.Take(&s.color, 4);
        s.clip = TakeRect(reader);
        s.segments = reader.TakeArray<Segment>();
        s.target = reader.TakeImage(4);
        s.expected = reader.TakeImage(4);
        ref.scenes.push_back(std::move(s));
    }
    if (!reader.good || !reader.AtEnd())
        return {};
    return ref;
}

Reference const& TheReference()
{
    static Reference const ref = ReadReference();
    return ref;
}

std::string Describe(std::uint32_t kind, Segment const& s, MRectT<int> const& clip)
{
    return std::string(kind == Integer ? "Line" : "LineF") + " (" + std::to_string(s.x1) + ", " + std::to_string(s.y1) +
           ")-(" + std::to_string(s.x2) + ", " + std::to_string(s.y2) + ") clip " + std::to_string(clip.x1) + " " +
           std::to_string(clip.y1) + " " + std::to_string(clip.x2) + " " + std::to_string(clip.y2);
}

TEST(MBitmapLinesReference, EverySegmentVisitsTheReferencePixelsWithTheirWeightsInOrder)
{
    Reference const& ref = TheReference();
    ASSERT_FALSE(ref.walks.empty()) << "reference file missing or malformed: " << DRIFT_LINES_REFERENCE;
    int listed = 0, drawn[3] = {}, failures = 0;
    for (std::size_t i = 0; i < ref.walks.size(); ++i)
    {
        Walk const& w = ref.walks[i];
        ASSERT_TRUE(w.kind == Integer || w.kind == Real);
        MBitmap target(MVector2DT<int>(ref.width, ref.height));
        target.SetClipRect(w.clip);
        std::vector<Visit> got;
        GraphicsReference::RecordingShapes const op{MColor(1, 2, 3, 4), &got};
        if (w.kind == Integer)
            target.Line(MVector2DT<int>(int(w.segment.x1), int(w.segment.y1)),
                        MVector2DT<int>(int(w.segment.x2), int(w.segment.y2)), op);
        else
            target.LineF(MVector2DT<double>(w.segment.x1, w.segment.y1), MVector2DT<double>(w.segment.x2, w.segment.y2),
                         op);
        std::string const problem = GraphicsReference::VisitDifference(got, w.visits);
        if (!problem.empty() && failures++ < 10)
            ADD_FAILURE() << "walk " << i << ": " << Describe(w.kind, w.segment, w.clip) << ": " << problem;
        listed += (w.flags & Listed) != 0;
        drawn[w.kind] += !w.visits.empty();
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GE(listed, 25);
    EXPECT_GE(ref.walks.size(), 2000u);
    EXPECT_GE(drawn[Integer], 200);
    EXPECT_GE(drawn[Real], 200);
}

TEST(MBitmapLinesReference, ScenesThroughTheSlotsPaintTheReferencePixels)
{
    Reference const& ref = TheReference();
    ASSERT_FALSE(ref.scenes.empty()) << "reference file missing or malformed: " << DRIFT_LINES_REFERENCE;
    int failures = 0;
    bool seen[3][27] = {};
    for (std::size_t i = 0; i < ref.scenes.size(); ++i)
    {
        Scene const& s = ref.scenes[i];
        ASSERT_TRUE((s.kind == Integer || s.kind == Real) && s.op >= 1 && s.op <= 26);
        ASSERT_EQ(s.target.bytes.size(), std::size_t(ref.width) * ref.height * 4);
        MBitmap target = GraphicsReference::ToBitmap(s.target);
        MDrawerToMBitmap drawer(&target);
        drawer.SetClipRect(s.clip);
        MLineParams params;
        params.Color = s.color;
        params.Op = static_cast<MColorOp::Enum>(s.op);
        for (Segment const& g : s.segments)
        {
            if (s.kind == Integer)
                drawer.Line(MVector2DT<int>(int(g.x1), int(g.y1)), MVector2DT<int>(int(g.x2), int(g.y2)), params);
            else
                drawer.LineF(MVector2DT<double>(g.x1, g.y1), MVector2DT<double>(g.x2, g.y2), params);
        }
        seen[s.kind][s.op] = true;
        std::string const problem = GraphicsReference::Difference(GraphicsReference::FromBitmap(target), s.expected);
        if (!problem.empty() && failures++ < 10)
            ADD_FAILURE() << "scene " << i << " (" << (s.kind == Integer ? "Line" : "LineF") << ", "
                          << MColorOp::Names[s.op] << "): " << problem;
    }
    EXPECT_EQ(failures, 0);
    for (std::uint32_t kind : {Integer, Real})
        for (int op = 1; op <= 26; ++op)
            EXPECT_TRUE(seen[kind][op]) << kind << " " << MColorOp::Names[op];
}
} // namespace MBitmapLinesReferenceTest
