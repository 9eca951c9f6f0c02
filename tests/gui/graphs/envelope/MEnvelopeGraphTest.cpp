// The envelope graph on a 101-pixel field of the headless rig (one pixel a
// hundredth of the 0..1 range): defaults, hit tests at their radii, the
// precedence around locked points, handle and rod positions, the unit
// grid, cursors, the painted colours and window state.
#include "graphs/envelope/MEnvelopeGraph.h"

#include "envelopes/MEnvelope.h"
#include "events/MSystemEventParams.h"
#include "graphs/MGraphEditor.h"
#include "core/MStyle.h"
#include "core/MStyleEnums.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MRecordingDrawer.h"
#include "support/realtime/MAllocationTrap.h"
#include "text/MLocale.h"
#include "threads/MLock.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace MEnvelopeGraphTest
{
using V = MVector2DT<int>;

// Shared fixture: an editor in the rig's window with one graph on it. The graph is declared after
// the rig, so it is destroyed first, while the window and editor it was attached to still exist.
struct Scene
{
    Scene() : rig(V{400, 400})
    {
        rig.LoadFonts();
        editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->Position = {10, 10};
        editor->Size = {200, 200};
        rig.Initialize();
        // The field bounds are inclusive, so its width is x2 - x1 + 1 and the editor grows or
        // shrinks by the difference to 101. A field from 0 to 180 is 181 pixels wide, so the size
        // changes by -80. With 101 pixels, 0.0 lands on the first pixel and 1.0 on the last, and
        // two-decimal values hit whole pixels.
        editor->Size.x += 101 - (editor->field.x2 - editor->field.x1 + 1);
        editor->Size.y += 101 - (editor->field.y2 - editor->field.y1 + 1);
        // A second layout pass makes the field follow the new size. It has to come before the
        // graph is attached and zoomed, or the pixel positions worked out below would belong to
        // the old field.
        rig.Window->InitializeAllControls();
        editor->AddGraph(graph, 1);
        graph.Zoomed(*editor);
    }
    // Appends a point and returns it for further changes. The list takes the pointer, so the
    // reference stays usable after more points are added, which the tests rely on. Points are
    // appended as given, so the tests add them in ascending x.
    MEnvelopeItem& Add(double x, double y, MEnvelopeItemType::Enum type = MEnvelopeItemType::Mode1)
    {
        MEnvelopeItem* item = new MEnvelopeItem(x, y, 0.0);
        item->type = type;
        env().items.Add(item);
        return *item;
    }
    MEnvelope& env() { return *graph.GetEnvelope(); }
    // Editor pixels of a value.
    int Column(double x) const { return editor->field.x1 + int(std::lround(x * 100)); }
    // Pixel rows grow downwards while values grow upwards, so the row counts back from y2: 0.2 is
    // 20 rows above the bottom edge.
    int Row(double y) const { return editor->field.y2 - int(std::lround(y * 100)); }
    V At(double x, double y) const { return V{Column(x), Row(y)}; }
    // Converts a distance in standard units to pixels of the current style, so the expected radii
    // follow the style's scaling. The same conversion serves vertical distances.
    int Units(int n) const { return editor->GetWindowStyle()->ConvertStandardX(n); }
    // Compiles the evaluator as a paint does.
    std::vector<MRecordedCall> Paint()
    {
        MRecordingDrawer drawer(*editor->GetWindowStyle(), editor, 0);
        graph.Paint(*editor, drawer);
        // The drawer is gone once this returns, so the colours that can only be asked with it are
        // kept for the tests to compare against.
        green = drawer.GetColor(MStdColor::Green);
        colour = graph.GetColorValue(*editor, drawer);
        return drawer.calls;
    }
    // Picks the calls of one kind and keeps their order, so an index into the result is the
    // painting order within that kind.
    static std::vector<MRecordedCall> Of(std::vector<MRecordedCall> const& calls, char const* kind)
    {
        std::vector<MRecordedCall> out;
        for (MRecordedCall const& call : calls)
            if (call.kind == kind)
                out.push_back(call);
        return out;
    }
    MControlTestRig rig;
    MGraphEditor* editor = nullptr;
    MEnvelopeGraph graph;
    // Filled by Paint; they mean nothing before the first paint.
    MColor green, colour;
};

TEST(EnvelopeGraph, StartsWithAnOwnEmptyEnvelopeAndIdleContacts)
{
    MEnvelopeGraph graph;
    ASSERT_NE(graph.GetEnvelope(), nullptr);
    EXPECT_EQ(graph.ownsEnvelope, 1);
    EXPECT_EQ(graph.GetEnvelope()->items.GetCount(), 0);
    EXPECT_EQ(graph.minPoints, 0);
    EXPECT_EQ(graph.maxPoints, 2147483647);
    EXPECT_EQ(graph.stepCount, -1);
    EXPECT_EQ(graph.pointNameCallback, nullptr);
    // An idle contact has kind 1, which is also a kind a contact can hold (CursorsOfHeldKinds
    // gives it the Move cursor), so the kind alone does not tell whether something is held.
    for (MEnvelopeGraph::Contact const& c : graph.contacts)
    {
        EXPECT_EQ(c.index, -1);
        EXPECT_EQ(c.kind, 1);
        EXPECT_FALSE(c.Holds());
    }
    MEnvelope other;
    // The second argument ends up in ownsEnvelope. With 0 the graph only borrows the envelope,
    // which is needed here because it is a local object the graph must not delete.
    graph.SetEnvelope(other, 0);
    EXPECT_EQ(graph.GetEnvelope(), &other);
    EXPECT_EQ(graph.ownsEnvelope, 0);
}

TEST(EnvelopeGraph, SegmentTypeTableAndBaseLevel)
{
    int const expected[MEnvelopeItemType::Count] = {6, 6, 6, 3, 6, 6, 4, 4, 2, 2, 2, 2, 2};
    for (int i = 0; i < MEnvelopeItemType::Count; ++i)
    {
        EXPECT_EQ(MEnvelopeItemType::Infos[i].flags, expected[i]) << i;
        EXPECT_NE(MEnvelopeItemType::Infos[i].description[0], '\0') << i;
    }
    // A type outside the table, on either side, falls back to the Mode2 row. Comparing addresses
    // proves that it is the table's own row and not a copy with equal contents.
    EXPECT_EQ(&MEnvelopeItemType::GetInfo(99), &MEnvelopeItemType::Infos[MEnvelopeItemType::Mode2]);
    EXPECT_EQ(&MEnvelopeItemType::GetInfo(-1), &MEnvelopeItemType::Infos[MEnvelopeItemType::Mode2]);
    MEnvelope a;
    EXPECT_EQ(a.baseLevel, 0.0);
    a.baseLevel = 0.25;
    // The copy constructor and the assignment are separate paths, so each is checked for carrying
    // the base level. 0.25 is exact in binary, so plain equality is enough.
    MEnvelope b(a), c;
    c = a;
    EXPECT_EQ(b.baseLevel, 0.25);
    EXPECT_EQ(c.baseLevel, 0.25);
}

// The radius applies to each axis by itself, so the hit area is a square and not a circle: a
// corner offset of (r, r) still hits although it is about 1.4 r away.
TEST(EnvelopeGraph, PointHitsWithinTheRadiusPerAxisDoubledForTouch)
{
    Scene s;
    s.Add(0.5, 0.5);
    int const r = s.Units(6);
    struct Case
    {
        int dx, dy;
        char wide;
        int expected;
    };
    // Each limit is tested from both sides: r hits and r + 1 misses, and with the wide flag 2r
    // hits and 2r + 1 misses. The last case is inside in x but one pixel out in y, so one matching
    // axis is not enough.
    Case const cases[] = {{0, 0, 0, 0},       {r, r, 0, 0},         {-r, -r, 0, 0},        {r + 1, 0, 0, -1},
                          {0, -r - 1, 0, -1}, {2 * r, 2 * r, 1, 0}, {2 * r + 1, 0, 1, -1}, {r, -r - 1, 0, -1}};
    for (Case const& c : cases)
    {
        V const p = s.At(0.5, 0.5);
        EXPECT_EQ(s.graph.PointAtPos(*s.editor, c.wide, V{p.x + c.dx, p.y + c.dy}), c.expected)
            << c.dx << "," << c.dy << " wide " << int(c.wide);
    }
}

TEST(EnvelopeGraph, ALockedPointOverAHandleGivesTheHandle)
{
    Scene s;
    // A free-curve segment with its handle pulled onto its first point.
    MEnvelopeItem& p = s.Add(0.2, 0.2, MEnvelopeItemType::Free1);
    // A free curve's handle is a weighted mean of the segment's ends, ((1 + c) * second + (1 - c)
    // * first) / 2 per axis. With -1 the second point has weight 0 and the first weight 2, which
    // gives exactly (0.2, 0.2).
    p.curvature = -1;
    p.curvatureX = -1;
    p.flags |= MEnvelopeItem::Locked;
    s.Add(0.8, 0.8);
    V const at = s.At(0.2, 0.2);
    EXPECT_EQ(s.graph.PointAtPos(*s.editor, 0, at), 0);
    // The last argument chooses whether points that can't be moved are passed over. With false the
    // locked point is reported like any other.
    MEnvelopeGraph::Hit const hit = s.graph.HitTest(*s.editor, 0, at, false);
    EXPECT_EQ(hit.kind, MEnvelopeGraph::KindPoint);
    // The handle belongs to the locked point too, so the line under it
    // would be next; it is locked as well, so nothing is held at all.
    MEnvelopeGraph::Hit const skipped = s.graph.HitTest(*s.editor, 0, at, true);
    EXPECT_EQ(skipped.kind, -1);
    // Only fixed in both axes: the point passes, the handle is taken.
    p.flags = std::uint8_t((p.flags & ~MEnvelopeItem::Locked) | MEnvelopeItem::FixedX | MEnvelopeItem::FixedY);
    MEnvelopeGraph::Hit const handle = s.graph.HitTest(*s.editor, 0, at, true);
    EXPECT_EQ(handle.kind, MEnvelopeGraph::KindCurvature);
    EXPECT_EQ(handle.index, 0);
    // The cursor agrees with the skipping hit test: it shows Link, the cursor of a handle, and not
    // the Move of a point that can't go anywhere.
    EXPECT_EQ(s.graph.GetCursor(*s.editor, at, nullptr), MStdCursor::Link);
}

// Two ways to place a handle: the first segment's lies on its curve, the free-curve segment's on a
// position weighted between its end points.
TEST(EnvelopeGraph, HandlePositionsOnTheCurveAndOnTheChord)
{
    Scene s;
    s.Add(0.5, 0.2);
    s.Add(0.5, 0.8, MEnvelopeItemType::Free1).curvature = 0.5;
    s.Add(0.9, 0.4);
    // The paint compiles the evaluator before the handle positions are asked for.
    s.Paint();
    double x = 0, y = 0;
    // Both ends of the first segment are at x = 0.5, so the segment is vertical and has no single
    // value there. The handle goes to the middle, (0.2 + 0.8) / 2 = 0.5.
    s.graph.GetCurvaturePos(0, x, y);
    EXPECT_DOUBLE_EQ(x, 0.5);
    EXPECT_DOUBLE_EQ(y, 0.5);
    s.env().items.Point(1).curvatureX = -0.5;
    // The free-curve handle comes from the item's present values, so changing curvatureX takes
    // effect without another paint. Here x = (0.45 + 0.75) / 2 = 0.6 and y = (0.6 + 0.4) / 2 =
    // 0.5.
    s.graph.GetCurvaturePos(1, x, y);
    EXPECT_DOUBLE_EQ(x, (0.5 * 0.9 + 1.5 * 0.5) / 2);
    EXPECT_DOUBLE_EQ(y, (1.5 * 0.4 + 0.5 * 0.8) / 2);
    // The two handles share y = 0.5 and are 10 pixels apart in x, so the hit has to pick the
    // first.
    EXPECT_EQ(s.graph.PointCurvatureAtPos(*s.editor, 0, s.At(0.5, 0.5)), 0);
}

TEST(EnvelopeGraph, ProportionalRodWithOneNeighbourReachesHalfTheGapBothWays)
{
    Scene s;
    MEnvelopeItem& p = s.Add(0.2, 0.5);
    p.flags |= MEnvelopeItem::SymmetricWidthLimits | MEnvelopeItem::SymmetricSmoothing;
    p.smoothX1 = 1.0;
    s.Add(0.6, 0.5);
    double left = 0, right = 0;
    // The gap to the only neighbour is 0.6 - 0.2 = 0.4 and a full smoothX1 reaches half of it,
    // 0.2. The side without a neighbour takes the same reach, so the rod runs from 0.0 to 0.4.
    s.env().items.GetSmoothWidthExtremes(0, left, right);
    EXPECT_NEAR(left, 0.0, 1e-12);
    EXPECT_NEAR(right, 0.4, 1e-12);
    char side = 0;
    // Side 0 is the right end and 1 the left. 0.38 is two pixels from the right end and 0.01 one
    // pixel from the left. 0.45 is five pixels past the end, and the last position is ten rows
    // above the rod, so both miss.
    EXPECT_EQ(s.graph.PointWidthAtPos(*s.editor, 0, s.At(0.38, 0.5), side), 0);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(s.graph.PointWidthAtPos(*s.editor, 0, s.At(0.01, 0.5), side), 0);
    EXPECT_EQ(side, 1);
    EXPECT_EQ(s.graph.PointWidthAtPos(*s.editor, 0, s.At(0.45, 0.5), side), -1);
    EXPECT_EQ(s.graph.PointWidthAtPos(*s.editor, 0, s.At(0.38, 0.6), side), -1);
}

TEST(EnvelopeGraph, LineHitsUseTheLastPaintedCurve)
{
    Scene s;
    s.Add(0.0, 0.2);
    s.Add(1.0, 0.2);
    // Line hits are measured against the curve compiled by a paint, so without this call there
    // would be nothing to test against.
    s.Paint();
    EXPECT_EQ(s.graph.LineAtPos(*s.editor, 0, s.At(0.3, 0.2)), 0);
    // Smaller rows are higher up, so this is Units(2) + 1 pixels above the line, just too far for
    // a hit.
    EXPECT_EQ(s.graph.LineAtPos(*s.editor, 0, V{s.Column(0.3), s.Row(0.2) - s.Units(2) - 1}), -1);
    EXPECT_EQ(s.graph.GetCursor(*s.editor, s.At(0.3, 0.2), nullptr), MStdCursor::ArrowUD);
    // Fifty rows above the line nothing is hit, which leaves the plain arrow.
    EXPECT_EQ(s.graph.GetCursor(*s.editor, s.At(0.3, 0.7), nullptr), MStdCursor::Arrow);
}

// The override pointers tell whether the graph replaces the editor's own axis units. Only the
// choice is checked here, not the values in the units.
TEST(EnvelopeGraph, UnitsFollowTheOverridesAndSnapping)
{
    Scene s;
    struct Case
    {
        int overrideX, overrideY;
        unsigned char snapX, snapY;
        bool gridX, gridY;
        bool xSet, ySet;
    };
    // The rows run on one scene, so a null after a row that set the same axis also proves that the
    // old override is taken away: the second row clears Y and the third clears X. In the fourth, 2
    // and 101 count as no override. The fifth is the first with a grid line already on Y: an
    // override of 8 still sets the units, unlike the third row, where it is 0.
    Case const cases[] = {{0, 8, 0, 1, false, false, false, true}, // Y: snapping wins, 5 units
                          {8, 0, 1, 0, false, false, true, false}, // X: the override wins
                          {0, 0, 1, 0, true, false, false, false}, // grid exists: cleared
                          {2, 101, 0, 0, false, false, false, false},
                          {0, 8, 0, 1, false, true, false, true}};
    for (Case const& c : cases)
    {
        s.env().overrideUnitsX = c.overrideX;
        s.env().overrideUnitsY = c.overrideY;
        s.env().snapToGridX = c.snapX;
        s.env().snapToGridY = c.snapY;
        // The snap lines belong to the shared editor, so those of the previous row have to go
        // first.
        s.editor->snapX.Clear();
        s.editor->snapY.Clear();
        if (c.gridX)
            s.editor->snapX.Add(0.5);
        if (c.gridY)
            s.editor->snapY.Add(0.5);
        s.graph.UpdateUnits(*s.editor);
        EXPECT_EQ(s.editor->xAxisOverride, c.xSet ? &s.graph.xUnits : nullptr) << c.overrideX;
        EXPECT_EQ(s.editor->yAxisOverride, c.ySet ? &s.graph.yUnits : nullptr) << c.overrideY;
    }
    EXPECT_NE(s.editor->paintSynchronizer, nullptr);
}

TEST(EnvelopeGraph, CursorsOfHeldKinds)
{
    Scene s;
    // Indexed by the contact's kind, 0 to 6.
    int const expected[] = {MStdCursor::Arrow,   MStdCursor::Move,    MStdCursor::Move,   MStdCursor::Link,
                            MStdCursor::ArrowUD, MStdCursor::ArrowLR, MStdCursor::ArrowLR};
    for (int kind = 0; kind < 7; ++kind)
    {
        s.graph.contacts[0].kind = kind;
        // The envelope is empty, so index 0 names no real point: while something is held, the
        // cursor follows from the kind alone and not from what lies under the mouse.
        s.graph.contacts[0].index = 0;
        EXPECT_EQ(s.graph.GetCursor(*s.editor, V{0, 0}, nullptr), expected[kind]) << kind;
    }
    // The contact still has kind 6 from the loop, so this shows that a hidden cursor wins over the
    // held kind's.
    s.graph.contacts[0].cursorHidden = 1;
    EXPECT_EQ(s.graph.GetCursor(*s.editor, V{0, 0}, nullptr), MStdCursor::Hollow);
    // The contact is put back to idle, otherwise it would decide the cursor before the drawing
    // mode could.
    s.graph.contacts[0] = MEnvelopeGraph::Contact();
    s.env().drawingMode = 1;
    EXPECT_EQ(s.graph.GetCursor(*s.editor, V{0, 0}, nullptr), MStdCursor::Pen);
}

// One point for each reason to colour a dot: the first is selected, the second locked, and the
// third has neither flag but lies inside the selection rectangle being dragged.
TEST(EnvelopeGraph, PaintAlphasDotsRodsAndHandles)
{
    Scene s;
    s.graph.color = MColor(200, 40, 40, 255);
    s.graph.fillArea = 1;
    s.Add(0.1, 0.2).flags |= MEnvelopeItem::Selected;
    s.Add(0.5, 0.6).flags |= MEnvelopeItem::Locked;
    s.Add(0.9, 0.3);
    // The rectangle is held by the second contact, so the paint must look beyond the first one.
    // The four values are left, bottom, right and top in graph values, and (0.9, 0.3) falls
    // inside.
    s.graph.contacts[1].kind = MEnvelopeGraph::KindRectangle;
    s.graph.selectionRect[0] = 0.8;
    s.graph.selectionRect[1] = 0.0;
    s.graph.selectionRect[2] = 1.0;
    s.graph.selectionRect[3] = 0.5;
    std::vector<MRecordedCall> const calls = s.Paint();
    // The literal alphas below are only right for an opaque graph colour, so this is settled
    // before they are compared.
    ASSERT_EQ(s.colour.A, 255);
    std::vector<MRecordedCall> const discs = Scene::Of(calls, "disc");
    // Three dots, then the two handles.
    ASSERT_EQ(discs.size(), 5u);
    EXPECT_EQ(discs[0].colour, MColor(0, 255, 0, 255));
    EXPECT_EQ(discs[1].colour, MColor(255, 0, 0, 255));
    EXPECT_EQ(discs[2].colour, MColor(0, 255, 0, 255)) << "inside the rectangle";
    // A recorded disc keeps its centre in x1 and y1 and its radius in x2; it is not a rectangle.
    EXPECT_EQ(discs[0].dest.x1, s.Column(0.1));
    EXPECT_EQ(discs[0].dest.y1, s.Row(0.2));
    EXPECT_EQ(discs[0].dest.x2, s.Units(3));
    EXPECT_EQ(discs[3].dest.x2, s.Units(4));
    // Contrast of (200, 40, 40): the brightest channel is 128 or more.
    EXPECT_EQ(discs[3].colour, MColor(0, 0, 0, 200));
    std::vector<MRecordedCall> const circles = Scene::Of(calls, "circle");
    // Three points make two segments, and each segment's handle is a disc with a ring around it in
    // the graph's colour.
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_EQ(circles[0].colour, MColor(200, 40, 40, 200));
    std::vector<MRecordedCall> const fills = Scene::Of(calls, "fill");
    bool rectangle = false, rods = false;
    for (MRecordedCall const& f : fills)
    {
        // The alpha is scaled by (A + 1) * 50 >> 8. Top and bottom change places on the way to
        // pixels: the value 0.5 becomes the upper row and 0.0 the lower.
        if (f.colour == MColor(s.green.R, s.green.G, s.green.B, std::uint8_t(((s.green.A + 1) * 50) >> 8)))
            rectangle = f.dest == MRectT<int>(s.Column(0.8), s.Row(0.5), s.Column(1.0), s.Row(0.0));
        // Rods are recognised only by their colour, the graph's own at alpha 200; how many there
        // are or where they lie is not checked.
        rods = rods || f.colour == MColor(200, 40, 40, 200);
    }
    EXPECT_TRUE(rectangle);
    EXPECT_TRUE(rods);
    // Adding 1 to the alpha before the shift makes full opacity give back the exact factor: 256 *
    // 200 / 256 = 200. Without it 255 * 200 >> 8 would be 199.
    EXPECT_EQ(((255 + 1) * 200) >> 8, 200);
    EXPECT_EQ(((255 + 1) * 100) >> 8, 100);
    EXPECT_EQ(((255 + 1) * 50) >> 8, 50);
}

// A single point has no segment, so there is no handle, rod or curve. Its dot has no special state
// and takes the graph's colour at alpha 200.
TEST(EnvelopeGraph, OnePointPaintsItsDotOnly)
{
    Scene s;
    s.graph.color = MColor(10, 200, 10, 255);
    s.Add(0.5, 0.5);
    std::vector<MRecordedCall> const calls = s.Paint();
    std::vector<MRecordedCall> const discs = Scene::Of(calls, "disc");
    ASSERT_EQ(discs.size(), 1u);
    EXPECT_EQ(discs[0].colour, MColor(10, 200, 10, 200));
    EXPECT_TRUE(Scene::Of(calls, "circle").empty());
    // Other fills may be recorded, so only the rod's colour is ruled out.
    for (MRecordedCall const& f : Scene::Of(calls, "fill"))
        EXPECT_NE(f.colour, MColor(10, 200, 10, 200)) << "no rod";
    EXPECT_TRUE(Scene::Of(calls, "line").empty());
}

TEST(EnvelopeGraph, AStoredRangeOfNoWidthPaintsAndHitsNothing)
{
    Scene s;
    s.Add(0.5, 0.5);
    s.Add(0.5, 0.7);
    // With both ends at 0.5 the range has width 0, and turning a value into a column would divide
    // by it. Both points sit exactly on that one value, so nothing could rule them out by lying
    // outside the range.
    s.env().minX = s.env().maxX = 0.5;
    s.env().flags |= MEnvelope::CustomRange;
    // The range changed after the fixture's first zoom, so the graph has to take it over again.
    s.graph.Zoomed(*s.editor);
    EXPECT_TRUE(s.Paint().empty());
    // Sweeps the whole field with the wide radius, once at the first point's height and once
    // halfway between the two points, where the line would be.
    for (int x = s.editor->field.x1; x <= s.editor->field.x2; x += 5)
    {
        EXPECT_EQ(s.graph.PointAtPos(*s.editor, 1, V{x, s.Row(0.5)}), -1);
        EXPECT_EQ(s.graph.HitTest(*s.editor, 1, V{x, s.Row(0.6)}, false).kind, -1);
    }
}

TEST(EnvelopeGraph, InfoTextForThePointUnderTheMouseAndTheGainCallback)
{
    Scene s;
    s.Add(0.5, 0.5);
    MEnvelopeItem item(0.5, 1.0, 0.0);
    MStringT<60> const text = MEnvelopeGraph::PointNameCallbackGainInOut(&s.graph, &item);
    // The callback shows both coordinates as volumes after squaring them: the item's x of 0.5
    // gives 0.25, and its y of 1.0 stays 1.0.
    MStringT<60> const expected = MStringT<60>("In : ")
                                  << MVOLUMETOSTRING(0.25) << MStringT<60>("\nOut : ") << MVOLUMETOSTRING(1.0);
    EXPECT_EQ(text, expected);
    // A held rod makes the paint write that side's smoothing to the editor's cursor text. The text
    // is emptied first, so it can only come from this paint.
    s.graph.contacts[0].kind = MEnvelopeGraph::KindRodLeft;
    s.graph.contacts[0].index = 0;
    s.env().items.Point(0).smoothX1 = 0.5;
    s.editor->cursorText = MStringT<60>();
    s.Paint();
    EXPECT_EQ(s.editor->cursorText, Locale.PercentsToString(0.5));
    EXPECT_EQ(s.editor->cursorTextColor, MColor(0, 0, 0, 0));
}

TEST(EnvelopeGraph, WindowStateCarriesOnlyAnOwnedEnvelope)
{
    MEnvelopeGraph graph;
    graph.GetEnvelope()->items.Add(new MEnvelopeItem(0.25, 0.75, 0.0));
    MXmlItem state;
    EXPECT_TRUE(graph.SaveState(state));
    MEnvelopeGraph owned;
    owned.LoadState(state);
    ASSERT_EQ(owned.GetEnvelope()->items.GetCount(), 1);
    EXPECT_DOUBLE_EQ(owned.GetEnvelope()->items.Point(0).x, 0.25);
    MEnvelope module;
    MEnvelopeGraph borrowing;
    // The borrowed envelope belongs to someone else, so loading a window state must leave its
    // points alone. It is declared before the graph so that it outlives it.
    borrowing.SetEnvelope(module, 0);
    borrowing.LoadState(state);
    EXPECT_EQ(module.items.GetCount(), 0);
}
TEST(EnvelopeGraph, APaintWaitsForAnotherThreadsEditWhileTheAudioSideKeepsItsCurve)
{
    Scene s;
    MLock envelopeLock;
    s.env().synchronizer = &envelopeLock;
    s.Add(0.0, 0.2);
    s.Add(1.0, 0.2);
    MEnvelopeComputer audio;
    // Compiled while nobody holds the lock, so the audio side starts with the curve at 0.2.
    ASSERT_TRUE(audio.Initialize(s.env(), 1, 0));
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // Takes the lock, reports it through held and keeps it until release is set, so the audio
    // check below surely runs against a taken lock.
    std::thread editor(
        [&]
        {
            MLockerT<1> const locker(envelopeLock);
            held = true;
            while (!release)
                std::this_thread::yield();
            // Edited while the paint waits for the lock.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            s.env().items.Point(0).y = 0.6;
            s.env().items.Point(1).y = 0.6;
            s.env().AdvanceChangeCounter();
        });
    while (!held)
        std::this_thread::yield();
    // The audio side does not wait: it keeps the curve it has.
    EXPECT_FALSE(audio.Initialize(s.env(), 1, 0));
    EXPECT_DOUBLE_EQ(audio.Get(0.5), 0.2);
    // The paint may start before or after the edit is made. It needs the lock in either case, so
    // it can only see the finished edit.
    release = true;
    std::vector<MRecordedCall> const calls = s.Paint();
    // Only EXPECT checks stand between the thread's start and this join: an ASSERT that returned
    // earlier would destroy a joinable thread, which ends the program.
    editor.join();
    std::vector<MRecordedCall> const discs = Scene::Of(calls, "disc");
    // The dots are painted before the handles, so the first two discs are the two points.
    ASSERT_GE(discs.size(), 2u);
    EXPECT_EQ(discs[0].dest.y1, s.Row(0.6));
    EXPECT_EQ(discs[1].dest.y1, s.Row(0.6));
    // With the lock free again the audio side can compile, and it picks up the edited level.
    EXPECT_TRUE(audio.Initialize(s.env(), 1, 0));
    EXPECT_DOUBLE_EQ(audio.Get(0.5), 0.6);
    // The lock is declared after the scene and so is destroyed before it; the envelope must not
    // keep a pointer to it.
    s.env().synchronizer = nullptr;
}

TEST(EnvelopeGraph, HelpPageNamesTheGraphAndItsSixItems)
{
    MEnvelopeGraph graph;
    MXmlItem item;
    graph.GetHelpInfo(item);
    EXPECT_EQ(item.GetAttribute(MStringAndHashT<24>(MStringT<60>("controlname")), MStringT<60>()),
              MStringT<60>("Envelope graph"));
    EXPECT_TRUE(item.HasAttribute(MStringAndHashT<24>(MStringT<60>("control"))));
    int count = 0;
    MXmlItem::IteratorName entry;
    entry.Reset(item, MStringT<60>("controlitem"));
    // Reset only prepares the search. The first increment steps onto the first entry, so counting
    // after each successful step misses none.
    while (++entry)
        ++count;
    EXPECT_EQ(count, 6);
}
// Allocations of a repeated paint: one per point for the private copy,
// the rest (the sample buffer; the fill polygon and the evaluator reuse
// their storage) independent of the point count.
TEST(EnvelopeGraph, ARepeatedPaintAllocatesOnlyThePointCopiesBeyondAFixedFew)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "allocations are not counted under this sanitizer";
    auto count = [](int points)
    {
        Scene s;
        s.graph.fillArea = 1;
        for (int i = 0; i < points; ++i)
            s.Add(double(i) / (points - 1), 0.3 + 0.2 * (i % 2));
        // Two paints let the reused buffers grow to their full size, so the third, measured one
        // shows only what every repeated paint costs.
        s.Paint();
        s.Paint();
        MRecordingDrawer drawer(*s.editor->GetWindowStyle(), s.editor, 0);
        // The recorder's own list must not grow while allocations are counted, so room for 8 calls
        // a point plus 64 is reserved: 144 for 10 points, 1664 for 200.
        drawer.calls.reserve(8 * std::size_t(points) + 64);
        // Set up last, so building the scene and the drawer is not counted.
        MAllocationTrap trap;
        s.graph.Paint(*s.editor, drawer);
        return trap.GetCount();
    };
    long const few = count(10);
    long const many = count(200);
    // 200 - 10 = 190 more points cost exactly 190 more allocations, one each. A buffer that grew
    // again on each paint would break the equality.
    EXPECT_EQ(many - few, 190);
    EXPECT_LE(few, 10 + 4) << few;
}
} // namespace MEnvelopeGraphTest
