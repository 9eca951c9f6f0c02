// The expression evaluator window: the formula's points against their
// closed forms (the diagonal, the borders, no point for NaN), the window's
// wiring of the text, the knob and the change event, and Cancel, which
// keeps the generated curve.
#include "graphs/envelope/MExpressionEvaluator.h"

#include "controls/MKnob.h"
#include "core/MControl.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeItem.h"
#include "events/MEvent.h"
#include "graphs/envelope/MEnvelopeGraph.h"
#include "text/MEdit.h"

#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace MExpressionEvaluatorTest
{
using Evaluator = MExpressionEvaluator;
using MTestText::Str;

struct XY
{
    double x;
    double y;
};

// Returns copies, so a list taken earlier stays valid when the window rebuilds the envelope.
std::vector<XY> Points(MEnvelope& envelope)
{
    std::vector<XY> points;
    for (int i = 0; i < envelope.items.GetCount(); ++i)
        points.push_back({envelope.items.Point(i).x, envelope.items.Point(i).y});
    return points;
}

struct Changes : MEventTarget
{
    void On(MOnNotifyParams&) { ++count; }
    int count = 0;
};

TEST(MExpressionEvaluatorTest, TheFormulasPointsFollowTheirClosedForms)
{
    // The order is minimum X, maximum X, minimum Y, maximum Y.
    MEnvelopeCSV::Range const unit{0, 1, 0, 1};
    std::vector<MEnvelopeCSV::Point> points;
    ASSERT_TRUE(Evaluator::BuildPoints(MStringT<60>("x"), 16, unit, points));
    ASSERT_EQ(points.size(), 16u);
    for (int i = 0; i < 16; ++i)
    {
        // Sixteen points leave fifteen gaps, hence i / 15. The last point is checked for exact
        // equality below, so it must land on the range's end without rounding drift.
        EXPECT_NEAR(points[std::size_t(i)].x, i / 15.0, 1e-15) << i;
        EXPECT_NEAR(points[std::size_t(i)].y, i / 15.0, 1e-15) << i;
    }
    EXPECT_EQ(points.back().x, 1.0);

    // Beyond the range on the border, infinities too.
    ASSERT_TRUE(Evaluator::BuildPoints(MStringT<60>("x * 4 - 2"), 5, unit, points));
    // At x = 0, 0.25, 0.5, 0.75 and 1 the formula gives -2, -1, 0, 1 and 2, which the Y range of 0
    // to 1 turns into these values.
    std::vector<double> const ys = {0, 0, 0, 1, 1};
    ASSERT_EQ(points.size(), ys.size());
    for (std::size_t i = 0; i < ys.size(); ++i)
        EXPECT_EQ(points[i].y, ys[i]) << i;
    ASSERT_TRUE(Evaluator::BuildPoints(MStringT<60>("1 / (x - 0.5)"), 3, {0, 1, -2, 2}, points));
    // The middle point divides by zero at x = 0.5. An infinity is clamped and still counts as a
    // point, unlike a NaN.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].y, -2.0);
    EXPECT_EQ(points[2].y, 2.0);

    // The parser's square root of a negative is 0; a NaN (acos beyond
    // -1 .. 1) gives no point, whatever the clamp.
    ASSERT_TRUE(Evaluator::BuildPoints(MStringT<60>("sqrt(x - 2)"), 5, {0, 4, 0, 10}, points));
    ASSERT_EQ(points.size(), 5u);
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_DOUBLE_EQ(points[i].y, i < 2 ? 0.0 : std::sqrt(double(i) - 2.0)) << i;
    ASSERT_TRUE(Evaluator::BuildPoints(MStringT<60>("acos(x - 2)"), 5, {0, 4, 0, 10}, points));
    // Over X 0 to 4 the arguments run from -2 to 2. The first and last give NaN and are dropped,
    // leaving x = 1, 2 and 3 with the angles of -1, 0 and 1.
    ASSERT_EQ(points.size(), 3u);
    std::vector<double> const angles = {std::acos(-1.0), std::acos(0.0), 0.0};
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_EQ(points[i].x, 1.0 + double(i));
        EXPECT_DOUBLE_EQ(points[i].y, angles[i]);
    }

    // A marker point: a text that does not parse must return false and leave the caller's list
    // with this one entry.
    points = {{7, 7}};
    for (char const* text : {"x) + 1", "(x * (2 +", "x +", "", "sin"})
    {
        EXPECT_FALSE(Evaluator::BuildPoints(MStringT<60>(text), 16, unit, points)) << text;
        ASSERT_EQ(points.size(), 1u) << text;
    }
}

struct Scene
{
    Scene()
    {
        rig.Initialize();
        graph.CreateEnvelope();
        MEnvelope& envelope = *graph.GetEnvelope();
        envelope.minX = -1;
        envelope.maxX = 1;
        // One point to start with, so a rebuild that replaces the curve can be told from one that
        // adds to it.
        envelope.items.Add(new MEnvelopeItem(0.3, 0.3, 0.0));
    }
    // Members are destroyed in reverse order, so the graph would go before the rig. Closing the
    // window first removes the controls while the graph they may refer to still exists.
    ~Scene() { rig.Window.reset(); }
    MEnvelope& Envelope() { return *graph.GetEnvelope(); }

    MControlTestRig rig{{200, 200}};
    MEnvelopeGraph graph;
};

TEST(MExpressionEvaluatorTest, TheWindowRebuildsOnTextAndKnobAndKeepsTheCurveOnAFault)
{
    Scene scene;
    Evaluator window(*scene.rig.Window, scene.graph);
    EXPECT_EQ(Str(window.GetText()), "");
    EXPECT_EQ(window.countValue.GetValue(), 16);
    EXPECT_EQ(window.countValue.GetMinimum(), 2);
    EXPECT_EQ(window.countValue.GetMaximum(), 256);
    ASSERT_NE(window.countKnob, nullptr);
    EXPECT_EQ(Str(window.countKnob->ID), "Count");

    window.Edit->SetText(MStringT<60>("x"));
    // This change is queued and takes effect only in Pump, whereas the knob's change further down
    // runs at once and needs none.
    window.ExecuteOnChange();
    scene.rig.Pump();
    std::vector<XY> points = Points(scene.Envelope());
    ASSERT_EQ(points.size(), 16u);
    EXPECT_EQ(points.front().x, -1.0);
    EXPECT_EQ(points.back().x, 1.0);
    EXPECT_EQ(points.front().y, 0.0) << "clamped into Y 0 .. 1";
    EXPECT_NEAR(points[15].y, 1.0, 1e-15);
    EXPECT_TRUE(window.changed);

    window.countValue.SetValue(2);
    window.countKnob->ExecuteOnChangeImmediately();
    points = Points(scene.Envelope());
    // Two is the smallest count allowed, which leaves just the two ends of the X range.
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, -1.0);
    EXPECT_EQ(points[1].x, 1.0);

    std::int32_t const counter = scene.Envelope().changeCounter;
    window.Edit->SetText(MStringT<60>("x) + 1"));
    MOnNotifyParams params(&MEventProcessor::Global, &window);
    // Calls the handler directly, so the fault is dealt with before the checks. Neither the points
    // nor the change counter may move.
    window.OnExpressionChange(params);
    EXPECT_EQ(Points(scene.Envelope()).size(), 2u) << "the last valid curve stays";
    EXPECT_EQ(scene.Envelope().changeCounter, counter);
}

TEST(MExpressionEvaluatorTest, CancelKeepsTheGeneratedPointsAndTheChangeIsForwarded)
{
    Scene scene;
    Changes forwarded;
    // Owned by the rig's window.
    auto* const owner = new MControl(*scene.rig.Window, MStringT<60>("owner"));
    owner->OnChange.Add(&forwarded, &Changes::On);
    MDialogScript script(scene.rig.gui.system);
    // The field's change is queued, then the window's.
    script.Type("1 - x")
        .Call(
            [&](MControl&)
            {
                scene.rig.Pump();
                scene.rig.Pump();
            })
        .Click("Cancel");
    // Run returns only when the script has closed the window, and gives true even though Cancel
    // closed it, since the curve was changed.
    EXPECT_TRUE(Evaluator::Run(*scene.rig.Window, scene.graph, owner));
    scene.rig.Pump();
    ASSERT_GE(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].name, "GraphExpression");
    EXPECT_EQ(script.seen[0].caption, "Expression evaluator");
    std::vector<XY> const points = Points(scene.Envelope());
    // The count knob was not touched, so its starting value of 16 applies.
    ASSERT_EQ(points.size(), 16u);
    EXPECT_EQ(points.front().y, 1.0) << "1 - (-1) clamped";
    EXPECT_EQ(points.back().y, 0.0);
    // Only a lower bound, because the number of changes forwarded during typing is not fixed here.
    EXPECT_GE(forwarded.count, 1);
}
} // namespace MExpressionEvaluatorTest
