// The vertical line indicator on a 101-pixel field of the headless rig,
// painted into a recording drawer: the paint notification, the visible
// range with its ends, the side lines' alphas, whole and fractional pixels,
// the thick line, bound positions and an empty visible range.
#include "graphs/MLineGraphIndicatorVertical.h"

#include "events/MEvent.h"
#include "graphs/MGraphEditor.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MRecordingDrawer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace MLineGraphIndicatorVerticalTest
{
using V = MVector2DT<int>;
using Indicator = MLineGraphIndicatorVertical<1>;

struct Scene
{
    // The editor is resized after the first Initialize because the correction is measured from the
    // field that call leaves. Field bounds are inclusive, hence the + 1: a field from 12 to 191 is
    // 180 wide, so Size.x changes by 101 - 180 = -79. InitializeAllControls then lays the field
    // out for the new size. With 101 pixels x2 - x1 is 100, so a position step of 0.01 is one
    // pixel.
    Scene() : rig(V{300, 300})
    {
        editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->Position = {10, 10};
        editor->Size = {200, 200};
        rig.Initialize();
        editor->Size.x += 101 - (editor->field.x2 - editor->field.x1 + 1);
        editor->Size.y += 101 - (editor->field.y2 - editor->field.y1 + 1);
        rig.Window->InitializeAllControls();
        indicator.color = MColor(10, 20, 30, 255);
        editor->AddGraph(indicator, 0);
    }
    // Uses a fresh drawer per call, so the result holds the calls of this one paint. Going
    // straight to the indicator's Paint also makes one call here equal one paint notification,
    // which the count checks below rely on.
    std::vector<MRecordedCall> Paint(char const* kind = "line")
    {
        MRecordingDrawer drawer(*editor->GetWindowStyle(), editor, 0);
        drawer.recordShapes = true;
        indicator.Paint(*editor, drawer);
        return drawer.Of(kind);
    }
    // Rounds halves up, while the indicator sends them to the even neighbour, so use it for
    // positions that don't fall on half pixels. It also assumes the unzoomed view from 0 to 1;
    // 0.75 gives x1 + 75.
    int Column(double x) const { return editor->field.x1 + int(x * 100 + 0.5); }
    MControlTestRig rig;
    MGraphEditor* editor = nullptr;
    Indicator indicator;
};

struct Notified : MEventTarget
{
    void OnPaint(MOnNotifyParams&)
    {
        ++count;
        if (move != nullptr)
            *move = 0.25;
    }
    int count = 0;
    // Null means the handler just counts. When set, the target is overwritten with 0.25 at every
    // notification, so a value the test stores there beforehand does not survive the paint.
    double* move = nullptr;
};

TEST(LineGraphIndicatorVertical, StartsEmptyAndRunsThePaintNotificationEvenWithNothingToDraw)
{
    Indicator fresh;
    EXPECT_EQ(fresh.count, 0);
    EXPECT_EQ(fresh.positions[0], 0.0);
    EXPECT_EQ(fresh.positionPtrs[0], nullptr);
    EXPECT_FALSE(fresh.pixelAligned);
    EXPECT_FALSE(fresh.thickLine);

    Scene s;
    Notified n;
    s.indicator.onPaint.Add(&n, &Notified::OnPaint);
    s.indicator.pixelAligned = true;
    s.indicator.positions[0] = 0.5;
    // count is still 0, so the position 0.5 is ignored although it lies in the visible range. The
    // notification is expected all the same.
    EXPECT_TRUE(s.Paint().empty());
    EXPECT_EQ(n.count, 1);
    s.indicator.count = 1;
    EXPECT_EQ(s.Paint().size(), 1u);
    EXPECT_EQ(n.count, 2);
}

TEST(LineGraphIndicatorVertical, DrawsTheEndsOfTheVisibleRangeAndNothingBeyond)
{
    Scene s;
    s.indicator.count = 1;
    s.indicator.pixelAligned = true;
    MRectT<int> const f = s.editor->field;
    // The two cases 1e-9 outside the range would round onto x1 or x2, so they pass only if the
    // range is tested on the position itself, before it becomes a pixel.
    struct Case
    {
        double x;
        int column; // -1: not drawn
    } const cases[] = {{0.0, f.x1},
                       {1.0, f.x2},
                       {1.0 + 1e-9, -1},
                       {-1e-9, -1},
                       // Pixel halves go to the even neighbour.
                       {0.375, int(std::nearbyint(f.x1 + 37.5))},
                       {0.125, int(std::nearbyint(f.x1 + 12.5))}};
    for (Case const& c : cases)
    {
        s.indicator.positions[0] = c.x;
        std::vector<MRecordedCall> const lines = s.Paint();
        if (c.column < 0)
        {
            EXPECT_TRUE(lines.empty()) << c.x;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.x;
        EXPECT_EQ(lines[0].dest, MRectT<int>(c.column, f.y1, c.column, f.y2)) << c.x;
        EXPECT_EQ(lines[0].colour, MColor(10, 20, 30, 255));
        // For recorded lines the flags value carries the line width.
        EXPECT_EQ(lines[0].flags, 1) << "one pixel wide";
    }
}

TEST(LineGraphIndicatorVertical, FadesTheSideLinesByTheirDistance)
{
    Scene s;
    s.indicator.count = 1;
    s.indicator.pixelAligned = true;
    s.indicator.positions[0] = 0.5;
    int const x = s.Column(0.5);
    // A fade of n gives n - 1 side lines, so 0 and 1 both leave the main line alone. The line at
    // distance k has alpha 255 / (k + 1), rounded down: 127, 85, 63 for k = 1 to 3. The order
    // matters too: main line, left side going outwards, then right side.
    struct Case
    {
        int left, right;
        std::vector<std::pair<int, int>> lines; // column offset, alpha
    } const cases[] = {
        {1, 1, {{0, 255}}},
        {0, 0, {{0, 255}}},
        {1, 4, {{0, 255}, {1, 127}, {2, 85}, {3, 63}}},
        {3, 2, {{0, 255}, {-1, 127}, {-2, 85}, {1, 127}}},
    };
    for (Case const& c : cases)
    {
        s.indicator.fadeLeft[0] = c.left;
        s.indicator.fadeRight[0] = c.right;
        std::vector<MRecordedCall> const lines = s.Paint();
        // The sizes must match before the loop, which indexes both lists with the same i.
        ASSERT_EQ(lines.size(), c.lines.size()) << c.left << " " << c.right;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ(lines[i].dest.x1, x + c.lines[i].first) << i;
            EXPECT_EQ(lines[i].dest.x2, x + c.lines[i].first) << i;
            EXPECT_EQ(lines[i].colour.A, c.lines[i].second) << i;
            EXPECT_EQ(lines[i].colour.R, 10);
            EXPECT_EQ(lines[i].flags, 1) << "side lines are one pixel wide";
        }
    }
}

TEST(LineGraphIndicatorVertical, DrawsFractionalLinesAndTheThickMainLine)
{
    Scene s;
    s.indicator.count = 1;
    // pixelAligned stays false here, so the calls are recorded as "linef". 0.3725 of 100 steps is
    // 37.25, a column that any rounding to whole pixels would change.
    s.indicator.positions[0] = 0.3725;
    s.indicator.fadeRight[0] = 2;
    s.indicator.thickLine = true;
    std::vector<MRecordedCall> const lines = s.Paint("linef");
    ASSERT_EQ(lines.size(), 2u);
    double const px = s.editor->field.x1 + 37.25;
    EXPECT_DOUBLE_EQ(lines[0].destF.x1, px);
    EXPECT_DOUBLE_EQ(lines[0].destF.x2, px);
    EXPECT_DOUBLE_EQ(lines[0].destF.y1, s.editor->field.y1);
    EXPECT_DOUBLE_EQ(lines[0].destF.y2, s.editor->field.y2);
    // The thick line's width goes through the style's scaling, while the side line below keeps a
    // width of 1.
    EXPECT_EQ(lines[0].flags, s.editor->GetWindowStyle()->ConvertStandardX(3));
    EXPECT_DOUBLE_EQ(lines[1].destF.x1, px + 1);
    EXPECT_EQ(lines[1].flags, 1);
    EXPECT_EQ(lines[1].colour.A, 127);
    EXPECT_TRUE(s.Paint("line").empty()) << "no whole-pixel lines in fractional mode";
}

TEST(LineGraphIndicatorVertical, FollowsABoundPositionAndTheZoom)
{
    Scene s;
    s.indicator.count = 1;
    s.indicator.pixelAligned = true;
    double level = 0.75;
    // A non-null pointer takes precedence over positions[0], whose 0.1 would land on column 10
    // instead of 75. It is read again at each paint, so changing level is enough to move the line.
    s.indicator.positionPtrs[0] = &level;
    s.indicator.positions[0] = 0.1;
    ASSERT_EQ(s.Paint().size(), 1u);
    EXPECT_EQ(s.Paint()[0].dest.x1, s.Column(0.75));
    level = 0.2;
    EXPECT_EQ(s.Paint()[0].dest.x1, s.Column(0.2));

    // The notification may move a bound position before it is drawn.
    Notified n;
    n.move = &level;
    s.indicator.onPaint.Add(&n, &Notified::OnPaint);
    // level is 0.2 before this call, and the handler sets it to 0.25 during it. Column 25 instead
    // of 20 shows that the position is read after the notification.
    EXPECT_EQ(s.Paint()[0].dest.x1, s.Column(0.25));

    // A zoomed view maps its own ends onto the field's.
    s.editor->viewMinX = 0.2;
    s.editor->viewMaxX = 0.3;
    // The handler holds level at 0.25, halfway between the view's ends 0.2 and 0.3, hence 50 of
    // the 100 steps.
    EXPECT_EQ(s.Paint()[0].dest.x1, s.editor->field.x1 + 50);
    // An empty visible range draws nothing.
    s.editor->viewMaxX = 0.2;
    level = 0.2;
    EXPECT_TRUE(s.Paint().empty());
    // Three paints have run since the handler was added, and the one with the empty range counts
    // as well.
    EXPECT_EQ(n.count, 3);
}
} // namespace MLineGraphIndicatorVerticalTest
