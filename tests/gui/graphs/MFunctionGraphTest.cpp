// The function-graph painter over a small function graph on a 101-pixel
// field of the headless rig: one point per visible column at the closed
// form of the function, clamped to the Y range, the fill to the baseline's
// row, the line's alpha and width, the preparation step first, the clip,
// the split mode, a zoomed view and a field outside the clip.
#include "graphs/MFunctionGraph.h"

#include "geometry/MPolygon.h"
#include "graphs/MGraphEditor.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MRecordingDrawer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace MFunctionGraphTest
{
using V = MVector2DT<int>;
using P = MVector2DT<double>;

// 1.5 sin(pi x) over X 0..2 and Y -1..1: clamped near the peak and trough.
class Wave : public MGraphWithRangesBase
{
public:
    Wave()
    {
        maxX = 2;
        minY = -1;
        maxY = 1;
    }
    // Draws nothing and only counts, which shows how often the painter runs the wrapped graph's
    // own Paint as its preparation step.
    void Paint(MGraphEditor&, MDrawer&) override { ++prepared; }
    // Returns the raw value up to 1.5 although the range ends at 1, so the clamping has to happen
    // in the painter. The counter shows how many columns were evaluated.
    double GetValue(double x)
    {
        ++evaluated;
        return 1.5 * std::sin(std::numbers::pi * x);
    }
    int prepared = 0;
    int evaluated = 0;
};

// Records the graph operations with their points.
struct Recorder : MRecordingDrawer
{
    using MRecordingDrawer::MRecordingDrawer;
    // Only the parts that belong to a kind are filled: baseline for "fill", width for "line" and
    // lower for "interval". The clip is the one in force during the call.
    struct Op
    {
        std::string kind;
        std::vector<P> points, lower;
        int baseline = 0;
        MColor colour;
        int width = 0;
        MRectT<int> clip;
    };
    // Copies the points during the call, so the record does not depend on what the painter does
    // with its polygon afterwards.
    static std::vector<P> Copy(MPolygonT<P>& points)
    {
        std::vector<P> out;
        for (int i = 0; i < points.GetCount(); ++i)
            out.push_back(points[i]);
        return out;
    }
    void PaintHorizontalPolyLine(MPolygonT<P>& points, MLineParams const& params, V const&) override
    {
        ops.push_back({"line", Copy(points), {}, 0, params.Color, params.Width, clip});
    }
    void PaintHorizontalGraph(MPolygonT<P>& points, int baseline, MColor color1, MColor, MColorOp::Enum,
                              V const&) override
    {
        ops.push_back({"fill", Copy(points), {}, baseline, color1, 0, clip});
    }
    void PaintHorizontalIntervalGraph(MPolygonT<P>& upper, MPolygonT<P>& lower, MColor color, MColorOp::Enum,
                                      V const&) override
    {
        ops.push_back({"interval", Copy(upper), Copy(lower), 0, color, 0, clip});
    }
    std::vector<Op> ops;
};

struct Scene
{
    Scene() : rig(V{300, 300})
    {
        editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->Position = {10, 10};
        editor->Size = {200, 200};
        rig.Initialize();
        // The field is smaller than the editor by its margins, so it is measured after the first
        // layout and the editor resized by the difference. A field 170 wide adds 101 - 170 = -69.
        // The controls are then initialised again so the field follows.
        editor->Size.x += 101 - (editor->field.x2 - editor->field.x1 + 1);
        editor->Size.y += 101 - (editor->field.y2 - editor->field.y1 + 1);
        rig.Window->InitializeAllControls();
        graph.color = MColor(200, 100, 50, 200);
        editor->AddGraph(graph, 1);
        graph.Zoomed(*editor);
    }
    // The default clip reaches beyond the 300-pixel window and so leaves the whole field visible.
    std::vector<Recorder::Op> Paint(MRectT<int> clip = {0, 0, 999, 999})
    {
        Recorder drawer(*editor->GetWindowStyle(), editor, 0);
        drawer.clip = clip;
        graph.Paint(*editor, drawer);
        EXPECT_EQ(drawer.clip, clip) << "the clip is restored";
        // Keeps the converted width of two standard units, as the result depends on the drawer and
        // cannot be written as a constant.
        lineWidth = drawer.ConvertStandardX(2);
        return drawer.ops;
    }
    MColor Colour()
    {
        Recorder drawer(*editor->GetWindowStyle(), editor, 0);
        return graph.GetColorValue(*editor, drawer);
    }
    // The closed form's row of the column: X 0..2 over 100 pixels, Y -1..1
    // over 100 pixels from the bottom.
    double Row(int column, double scale = 1.0, double first = 0.0) const
    {
        double const x = first + (column - editor->field.x1) * 0.02 * scale;
        double const v = std::clamp(1.5 * std::sin(std::numbers::pi * x), -1.0, 1.0);
        return editor->field.y2 - (v + 1.0) * 50.0;
    }
    MControlTestRig rig;
    MGraphEditor* editor = nullptr;
    MFunctionGraphT<Wave> graph;
    int lineWidth = 0;
};

TEST(FunctionGraph, DrawsOneClampedPointPerColumnOverAFillToTheBaseline)
{
    Scene s;
    EXPECT_FLOAT_EQ(s.graph.fillAlpha, 0.3f);
    EXPECT_FLOAT_EQ(s.graph.lineAlpha, 1.0f);
    EXPECT_EQ(s.graph.lineWidth, 2);
    EXPECT_EQ(s.graph.sampleCount, 0);
    std::vector<Recorder::Op> const ops = s.Paint();
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(s.graph.prepared, 1);
    // One evaluation per column although fill and line are both drawn, so the two share a single
    // set of points.
    EXPECT_EQ(s.graph.evaluated, 101);
    MRectT<int> const f = s.editor->field;
    MColor const colour = s.Colour();
    Recorder::Op const& fill = ops[0];
    EXPECT_EQ(fill.kind, "fill");
    // The baseline is value 0, halfway through -1..1, and so lies 50 rows above the bottom of the
    // 101-pixel field.
    EXPECT_EQ(fill.baseline, f.y2 - 50);
    // The product is cut to a whole number: an alpha of 200 becomes 60 for the fill, while the
    // line keeps the full colour.
    EXPECT_EQ(fill.colour.A, int(0.3 * colour.A));
    EXPECT_EQ(fill.clip, f) << "painted inside the field";
    ASSERT_EQ(fill.points.size(), 101u);
    for (int i = 0; i <= 100; ++i)
    {
        EXPECT_DOUBLE_EQ(fill.points[i].x, f.x1 + i);
        EXPECT_NEAR(fill.points[i].y, s.Row(f.x1 + i), 1e-9) << i;
    }
    EXPECT_DOUBLE_EQ(fill.points[25].y, f.y1) << "1.5 is clamped to the top";
    EXPECT_DOUBLE_EQ(fill.points[75].y, f.y2) << "-1.5 is clamped to the bottom";
    Recorder::Op const& line = ops[1];
    EXPECT_EQ(line.kind, "line");
    EXPECT_EQ(line.colour, colour);
    EXPECT_EQ(line.width, s.lineWidth);
    EXPECT_EQ(line.points.size(), 101u);
}

TEST(FunctionGraph, LeavesOutTheFillOrTheLineAndSplitsThePartsOnRequest)
{
    Scene s;
    // A zero alpha removes the drawing call altogether instead of painting something invisible.
    s.graph.fillAlpha = 0;
    s.graph.lineWidth = 1;
    std::vector<Recorder::Op> ops = s.Paint();
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].kind, "line");
    EXPECT_EQ(ops[0].width, 1) << "one pixel is not converted";
    s.graph.lineAlpha = 0;
    s.graph.fillAlpha = 0.5f;
    // In split mode the fill arrives as one interval between an upper and a lower curve, not as a
    // graph over a baseline.
    s.graph.curveFlags = MFunctionGraphT<Wave>::Split;
    ops = s.Paint();
    ASSERT_EQ(ops.size(), 1u);
    ASSERT_EQ(ops[0].kind, "interval");
    MRectT<int> const f = s.editor->field;
    // Columns 10 and 25 lie in the positive half of the wave, 60 and 75 in the negative half; 25
    // and 75 are also clamped.
    for (int i : {10, 25, 60, 75})
    {
        double const v = 1.5 * std::sin(std::numbers::pi * i * 0.02);
        double const mid = f.y2 - 50.0;
        // Above zero the upper curve follows the function and the lower one rests on the middle
        // row; below zero they swap roles.
        EXPECT_NEAR(ops[0].points[i].y, v > 0 ? s.Row(f.x1 + i) : mid, 1e-9) << i;
        EXPECT_NEAR(ops[0].lower[i].y, v < 0 ? s.Row(f.x1 + i) : mid, 1e-9) << i;
    }
}

TEST(FunctionGraph, EvaluatesOnlyTheVisibleColumnsOfTheZoomedView)
{
    Scene s;
    s.editor->viewMinX = 0.25;
    s.editor->viewMaxX = 0.5;
    s.graph.Zoomed(*s.editor);
    MRectT<int> const f = s.editor->field;
    // A clip that leaves out the field's first ten columns.
    std::vector<Recorder::Op> ops = s.Paint({f.x1 + 10, 0, 999, 999});
    ASSERT_EQ(ops.size(), 2u);
    // 101 columns less the ten clipped ones leave 91, and the first point belongs to column x1 +
    // 10, not to the field's edge.
    ASSERT_EQ(ops[0].points.size(), 91u);
    for (std::size_t i = 0; i < ops[0].points.size(); ++i)
    {
        int const column = f.x1 + 10 + int(i);
        EXPECT_DOUBLE_EQ(ops[0].points[i].x, column);
        // A quarter of X 0..2 from 0.25 on starts at 0.5 and steps by 0.02 * 0.25 = 0.005, so the
        // first visible column is x = 0.55.
        EXPECT_NEAR(ops[0].points[i].y, s.Row(column, 0.25, 0.5), 1e-9) << i;
    }
    // A clip beside the field paints nothing and prepares nothing.
    int const prepared = s.graph.prepared;
    // x2 is still part of the field, so x2 + 1 is the first column beside it. The painter has to
    // notice this before the preparation step, or the counter would move.
    EXPECT_TRUE(s.Paint({f.x2 + 1, 0, 999, 999}).empty());
    EXPECT_EQ(s.graph.prepared, prepared);
}
} // namespace MFunctionGraphTest
