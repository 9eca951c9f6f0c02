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
#include "reference/LinesReference.h"

namespace MBitmapLinesReferenceTest
{
using LinesReference::Integer;
using LinesReference::Listed;
using LinesReference::Real;
using LinesReference::Reference;
using LinesReference::Scene;
using LinesReference::Segment;
using LinesReference::TheReference;
using LinesReference::Visit;
using LinesReference::Walk;

// Labels a failure with all that is needed to repeat the segment by hand. A kind other than
// Integer is shown as LineF, so the test asserts the kind first.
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
    // drawn is indexed by the kind itself, which is why the kind is asserted before it is used.
    int listed = 0, drawn[3] = {}, failures = 0;
    for (std::size_t i = 0; i < ref.walks.size(); ++i)
    {
        Walk const& w = ref.walks[i];
        ASSERT_TRUE(w.kind == Integer || w.kind == Real);
        // A new target for each walk keeps one walk's clip from reaching the next.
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
        // An empty text means that the visits agree.
        std::string const problem = GraphicsReference::VisitDifference(got, w.visits);
        // failures grows for each walk that differs, since && reaches it only then, but no more
        // than the first ten are reported in detail. The total is checked after the loop.
        if (!problem.empty() && failures++ < 10)
            ADD_FAILURE() << "walk " << i << ": " << Describe(w.kind, w.segment, w.clip) << ": " << problem;
        listed += (w.flags & Listed) != 0;
        drawn[w.kind] += !w.visits.empty();
    }
    EXPECT_EQ(failures, 0);
    // These minimums keep the test from passing on a reference file that is well formed but has
    // few walks, or walks that mostly draw nothing.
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
    // Indexed directly by kind and operation; operations run from 1 to 26, so slot 0 stays unused.
    bool seen[3][27] = {};
    for (std::size_t i = 0; i < ref.scenes.size(); ++i)
    {
        Scene const& s = ref.scenes[i];
        ASSERT_TRUE((s.kind == Integer || s.kind == Real) && s.op >= 1 && s.op <= 26);
        ASSERT_EQ(s.target.bytes.size(), std::size_t(ref.width) * ref.height * 4);
        MBitmap target = GraphicsReference::ToBitmap(s.target);
        // The drawer works on target through the pointer, so target must outlive it and holds the
        // result that is compared later.
        MDrawerToMBitmap drawer(&target);
        drawer.SetClipRect(s.clip);
        MLineParams params;
        params.Color = s.color;
        params.Op = static_cast<MColorOp::Enum>(s.op);
        // The segments of a scene pile up on one target, so where they cross, the later one blends
        // with what the earlier one left. Their order is part of the expected image.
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
    // Asks for all 2 * 26 pairs of kind and operation, so a scene dropped from the reference file
    // is noticed by name if it was the last of its pair.
    for (std::uint32_t kind : {Integer, Real})
        for (int op = 1; op <= 26; ++op)
            EXPECT_TRUE(seen[kind][op]) << kind << " " << MColorOp::Names[op];
}
} // namespace MBitmapLinesReferenceTest
