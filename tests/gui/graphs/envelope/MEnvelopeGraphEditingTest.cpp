// Editing an envelope graph through event scripts on the headless rig's
// 101-pixel field (one pixel a hundredth of the 0..1 range). The expected
// point lists come from the editing rules themselves: pixel distances
// times the precise factors, the chord handle formula, the rod ratio, the
// stroke intervals of three standard units and the push-and-stop repair.
#include "graphs/envelope/MEnvelopeGraph.h"

#include "core/MControl.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeComputer.h"
#include "events/MEvent.h"
#include "events/MSystemEventParams.h"
#include "graphs/MGraphEditor.h"
#include "core/MStyle.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MRecordingWindowSystem.h"
#include "threads/MRWLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace MEnvelopeGraphEditingTest
{
using V = MVector2DT<int>;
using E = MSystemEventParams;
constexpr std::uint8_t Cmd = E::FlagCommand;
constexpr std::uint8_t Alt = E::FlagOption;
constexpr std::uint8_t Shift = E::FlagShift;

// The change reports of an envelope, in order.
struct Log : MEventTarget
{
    std::vector<int> items;
    void On(MOnItemParams<int>& params) { items.push_back(params.Item); }
};

struct Scene
{
    Scene() : rig(V{400, 400})
    {
        editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->Position = {10, 10};
        editor->Size = {200, 200};
        rig.Initialize();
        editor->Size.x += 101 - (editor->field.x2 - editor->field.x1 + 1);
        editor->Size.y += 101 - (editor->field.y2 - editor->field.y1 + 1);
        rig.Window->InitializeAllControls();
        editor->AddGraph(graph, 1);
        graph.Zoomed(*editor);
        env().onPointChanged.Add(&log, &Log::On);
    }
    MEnvelopeItem& Add(double x, double y, MEnvelopeItemType::Enum type = MEnvelopeItemType::Mode1,
                       unsigned char flags = MEnvelopeItem::NewPointFlags)
    {
        MEnvelopeItem* item = new MEnvelopeItem(x, y, 0.0);
        item->type = type;
        item->flags = flags;
        env().items.Add(item);
        return *item;
    }
    MEnvelope& env() { return *graph.GetEnvelope(); }
    MEnvelopeItem& P(int i) { return env().items.Point(i); }
    int Count() { return env().items.GetCount(); }
    int Column(double x) const { return editor->field.x1 + int(std::lround(x * 100)); }
    int Row(double y) const { return editor->field.y2 - int(std::lround(y * 100)); }
    V At(double x, double y) const { return V{Column(x), Row(y)}; }
    int Units(int n) const { return editor->GetWindowStyle()->ConvertStandardX(n); }
    // Sends an event at an editor pixel through the window's dispatcher.
    int Send(int type, V p, std::uint8_t flags = 0, int contact = 0, int wheel = 0)
    {
        E event;
        event.type = type;
        event.pos = V{p.x + editor->WindowPosition.x, p.y + editor->WindowPosition.y};
        event.flags = flags;
        event.contact = contact;
        event.wheel = wheel;
        return rig.Inject(event);
    }
    // A key release handed to the editor.
    int Key(int key, std::uint8_t flags)
    {
        E event;
        event.type = E::KeyUp;
        event.key = key;
        event.flags = flags;
        return editor->Event(event);
    }
    // A left drag from a to b in steps moves, then the release.
    void Drag(V a, V b, int steps, std::uint8_t flags = 0)
    {
        Send(E::LeftPress, a, flags);
        for (int k = 1; k <= steps; ++k)
            Send(E::MouseMove, V{a.x + (b.x - a.x) * k / steps, a.y + (b.y - a.y) * k / steps}, flags);
        Send(E::LeftRelease, b, flags);
    }
    MRecordingWindowSystem& System() { return rig.gui.system; }

    MControlTestRig rig;
    MGraphEditor* editor = nullptr;
    MEnvelopeGraph graph;
    Log log;
};

TEST(EnvelopeGraphEditing, PointsPushTheirSuccessorsAndStopAtTheirPredecessors)
{
    struct Case
    {
        int point;
        double target;
        double expected[3];
        int index;
    };
    Case const cases[] = {{1, 0.7, {0.1, 0.7, 0.7}, 1}, {2, 0.3, {0.1, 0.5, 0.5}, 2}, {0, 0.55, {0.55, 0.55, 0.6}, 0}};
    for (Case const& c : cases)
    {
        Scene s;
        for (double x : {0.1, 0.5, 0.6})
            s.Add(x, 0.5);
        double const start = s.P(c.point).x;
        s.Send(E::LeftPress, s.At(start, 0.5));
        EXPECT_EQ(s.graph.contacts[0].kind, MEnvelopeGraph::KindPoint);
        s.Send(E::MouseMove, s.At(c.target, 0.5));
        EXPECT_EQ(s.graph.contacts[0].index, c.index) << c.point;
        s.Send(E::LeftRelease, s.At(c.target, 0.5));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(s.P(i).x, c.expected[i], 1e-9) << c.point << " " << i;
        EXPECT_EQ(s.log.items, std::vector<int>{-1});
        EXPECT_FALSE(s.graph.contacts[0].Holds());
    }
}

// Shift: 0.0001 of the range per pixel counted from the anchor, the
// pointer held there when the window system can move it, and no step past
// the range's edge.
TEST(EnvelopeGraphEditing, APreciseDragMovesAHundredthOfTheRangePerHundredPixels)
{
    struct Case
    {
        bool movesPointer;
        double start;
        double expected;
    };
    Case const cases[] = {{true, 0.5, 0.51}, {false, 0.5, 0.51}, {true, 0.995, 1.0}, {false, 0.995, 1.0}};
    for (Case const& c : cases)
    {
        Scene s;
        s.Add(c.start, c.start);
        s.System().movesPointer = c.movesPointer;
        V const a = s.At(c.start, c.start);
        s.Send(E::LeftPress, a, Shift);
        s.System().calls.clear();
        for (int k = 1; k <= 10; ++k)
        {
            // A held pointer comes back to the anchor; a free one goes on.
            int const d = c.movesPointer ? 10 : 10 * k;
            s.Send(E::MouseMove, V{a.x + d, a.y - d}, Shift);
            EXPECT_TRUE(s.graph.contacts[0].cursorHidden);
            EXPECT_LE(s.P(0).x, 1.0);
            EXPECT_LE(s.P(0).y, 1.0);
            EXPECT_EQ(s.graph.contacts[0].anchor, c.movesPointer ? a : V(a.x + d, a.y - d));
        }
        EXPECT_EQ(s.graph.GetCursor(*s.editor, a, nullptr), int(MStdCursor::Hollow));
        EXPECT_EQ(s.System().Calls("SetWindowMouseCursorPos").size(), 10u);
        s.Send(E::LeftRelease, a, Shift);
        EXPECT_NEAR(s.P(0).x, c.expected, 1e-9) << c.start << c.movesPointer;
        EXPECT_NEAR(s.P(0).y, c.expected, 1e-9);
        EXPECT_FALSE(s.graph.contacts[0].cursorHidden);
    }
}

TEST(EnvelopeGraphEditing, AltSnapsAPointDragToTheGridWithTheSwitchesOff)
{
    for (std::uint8_t const flags : {std::uint8_t(0), Alt})
    {
        Scene s;
        s.Add(0.3, 0.3);
        for (double v : {0.25, 0.5, 0.75})
            s.editor->snapX.Add(v);
        s.editor->snapY.Add(0.5);
        s.editor->snapXReady = s.editor->snapYReady = 0;
        s.Send(E::LeftPress, s.At(0.3, 0.3));
        s.Send(E::MouseMove, s.At(0.42, 0.61), flags);
        s.Send(E::LeftRelease, s.At(0.42, 0.61), flags);
        EXPECT_NEAR(s.P(0).x, flags ? 0.5 : 0.42, 1e-9);
        EXPECT_NEAR(s.P(0).y, flags ? 0.5 : 0.61, 1e-9);
    }
}

// A drag of three selected points moves them all; a locked one and one
// fixed in X stay where they must.
TEST(EnvelopeGraphEditing, ASelectionDragMovesTheFreeSelectedPoints)
{
    Scene s;
    unsigned char const selected = MEnvelopeItem::NewPointFlags | MEnvelopeItem::Selected;
    s.Add(0.2, 0.3, MEnvelopeItemType::Mode1, selected);
    s.Add(0.4, 0.3, MEnvelopeItemType::Mode1, selected);
    s.Add(0.6, 0.3, MEnvelopeItemType::Mode1, selected | MEnvelopeItem::FixedX);
    s.Add(0.8, 0.3, MEnvelopeItemType::Mode1, selected | MEnvelopeItem::Locked);
    s.Drag(s.At(0.4, 0.3), s.At(0.45, 0.5), 2);
    double const x[4] = {0.25, 0.45, 0.6, 0.8};
    double const y[4] = {0.5, 0.5, 0.5, 0.3};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(s.P(i).x, x[i], 1e-9) << i;
        EXPECT_NEAR(s.P(i).y, y[i], 1e-9) << i;
    }
}

TEST(EnvelopeGraphEditing, HandleLineAndRodDragsFollowTheirFactors)
{
    using T = MEnvelopeItemType;
    unsigned char const plain = MEnvelopeItem::WholeRepetitions;
    struct Case
    {
        char const* name;
        T::Enum type;
        double press[2];
        double to[2];
        std::uint8_t flags;
        int kind;
        double cx, c, y0, y1, w1, w2;
    };
    // Chord handle of a Free1 segment (0.2, 0.2)-(0.6, 0.6): cx and c from
    // the pointer; on the curve (Mode1): c += s 0.005, s = y - anchor.y on
    // a rising segment; precise: 0.0005. Line: t - v, precise Cmd 0.0001
    // of the range per pixel. Rods of the middle point of 0.1, 0.5, 0.9:
    // (X - x) / (e - x) with e = 0.3 or 0.7, clamped.
    Case const cases[] = {
        {"chord", T::Free1, {0.4, 0.4}, {0.5, 0.3}, 0, 3, 0.5, -0.5, 0.2, 0.6, 0, 0},
        {"curve", T::Mode1, {0.4, 0.4}, {0.4, 0.5}, 0, 3, 0, -0.05, 0.2, 0.6, 0, 0},
        {"precise curve", T::Mode1, {0.4, 0.4}, {0.4, 0.5}, Shift, 3, 0, -0.005, 0.2, 0.6, 0, 0},
        {"line", T::Mode1, {0.3, 0.3}, {0.3, 0.45}, 0, 4, 0, 0, 0.35, 0.75, 0, 0},
        {"precise line", T::Mode1, {0.3, 0.3}, {0.3, 0.4}, Cmd, 4, 0, 0, 0.201, 0.601, 0, 0},
        {"left rod", T::Mode1, {0.43, 0.5}, {0.4, 0.5}, 0, 5, 0, 0, 0.5, 0.5, 0.5, 0},
        {"right rod", T::Mode1, {0.57, 0.5}, {0.65, 0.5}, 0, 6, 0, 0, 0.5, 0.5, 0, 0.75},
        {"rod clamped", T::Mode1, {0.57, 0.5}, {0.95, 0.5}, 0, 6, 0, 0, 0.5, 0.5, 0, 1.0},
    };
    for (Case const& c : cases)
    {
        Scene s;
        bool const rod = c.kind >= 5;
        int const held = rod ? 1 : 0;
        if (rod)
            for (double x : {0.1, 0.5, 0.9})
                s.Add(x, 0.5, c.type, plain);
        else
        {
            s.Add(0.2, 0.2, c.type, plain);
            s.Add(0.6, 0.6, c.type, plain);
        }
        s.graph.Paint(*s.editor, s.rig.Drawer);
        s.Send(E::LeftPress, s.At(c.press[0], c.press[1]));
        EXPECT_EQ(s.graph.contacts[0].kind, c.kind) << c.name;
        s.Send(E::MouseMove, s.At(c.to[0], c.to[1]), c.flags);
        s.Send(E::LeftRelease, s.At(c.to[0], c.to[1]), c.flags);
        MEnvelopeItem const& p = s.P(held);
        EXPECT_NEAR(p.curvatureX, c.cx, 1e-9) << c.name;
        EXPECT_NEAR(p.curvature, c.c, 1e-9) << c.name;
        EXPECT_NEAR(s.P(held).y, c.y0, 1e-9) << c.name;
        EXPECT_NEAR(s.P(held + 1).y, c.y1, 1e-9) << c.name;
        EXPECT_NEAR(p.smoothX1, c.w1, 1e-9) << c.name;
        EXPECT_NEAR(p.smoothX2, c.w2, 1e-9) << c.name;
        EXPECT_EQ(s.log.items, std::vector<int>{-1}) << c.name;
    }
}

// A Ctrl stroke from the first column to the last at one row over an
// envelope with fixed end points.
TEST(EnvelopeGraphEditing, AStrokeKeepsFixedEndsAndLeavesOneCollinearPoint)
{
    Scene s;
    unsigned char const fixed = MEnvelopeItem::NewPointFlags | MEnvelopeItem::FixedX;
    s.Add(0.0, 0.2, MEnvelopeItemType::Mode1, fixed);
    for (double x : {0.3, 0.5, 0.7})
        s.Add(x, 0.6);
    s.Add(1.0, 0.8, MEnvelopeItemType::Mode1, fixed);
    int const r = s.Units(3);
    s.Send(E::LeftPress, s.At(0.0, 0.5), Cmd);
    for (int k = 5; k <= 100; k += 5)
        s.Send(E::MouseMove, s.At(k / 100.0, 0.5), Cmd);
    s.Send(E::LeftRelease, s.At(1.0, 0.5), Cmd);
    // The last stroke point: the last step whose columns stop short of the
    // fixed end; every earlier one lay on the line to its successor.
    int last = 0;
    for (int k = 5; k < 100; k += 5)
        if (k + r < 100)
            last = k;
    ASSERT_EQ(s.Count(), 3);
    double const x[3] = {0.0, last / 100.0, 1.0};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(s.P(i).x, x[i], 1e-9) << i;
        EXPECT_NEAR(s.P(i).y, 0.5, 1e-9) << i;
    }
    EXPECT_TRUE(s.P(0).HasFlag(MEnvelopeItem::FixedX));
    EXPECT_TRUE(s.P(2).HasFlag(MEnvelopeItem::FixedX));
    EXPECT_FALSE(s.graph.contacts[0].Holds());
}

// A bent stroke keeps its corner; the middle button draws as Ctrl does.
TEST(EnvelopeGraphEditing, AMiddleStrokeKeepsItsCorner)
{
    Scene s;
    s.Send(E::MiddlePress, s.At(0.2, 0.2));
    for (int k = 1; k <= 6; ++k)
        s.Send(E::MouseMove, s.At(0.2 + k * 0.05, 0.2 + k * 0.05));
    for (int k = 1; k <= 6; ++k)
        s.Send(E::MouseMove, s.At(0.5 + k * 0.05, 0.5 - k * 0.05));
    s.Send(E::MiddleRelease, s.At(0.8, 0.2));
    ASSERT_EQ(s.Count(), 3);
    double const x[3] = {0.2, 0.5, 0.8}, y[3] = {0.2, 0.5, 0.2};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(s.P(i).x, x[i], 1e-9) << i;
        EXPECT_NEAR(s.P(i).y, y[i], 1e-9) << i;
    }
    EXPECT_EQ(s.log.items, std::vector<int>{-1});
}

TEST(EnvelopeGraphEditing, ACtrlRightStrokeErasesDownToNothing)
{
    Scene s;
    for (double x : {0.0, 0.3, 0.5, 1.0})
        s.Add(x, x);
    s.Send(E::RightPress, s.At(0.0, 0.5), Cmd);
    for (int k = 5; k <= 100; k += 5)
        s.Send(E::MouseMove, s.At(k / 100.0, 0.5), Cmd);
    s.Send(E::RightRelease, s.At(1.0, 0.5), Cmd);
    EXPECT_EQ(s.Count(), 0);
    EXPECT_EQ(s.log.items, std::vector<int>{-1});
}

TEST(EnvelopeGraphEditing, AnEraseOverEmptySpaceChangesNothingAndRepaints)
{
    Scene s;
    s.Add(0.2, 0.2, MEnvelopeItemType::Mode1, MEnvelopeItem::NewPointFlags | MEnvelopeItem::FixedY);
    s.Add(0.9, 0.9);
    s.rig.Paint();
    s.System().calls.clear();
    s.graph.DeletePoints(*s.editor, 0, s.Column(0.2), 0, s.Column(0.2));
    s.graph.DeletePoints(*s.editor, 0, s.Column(0.6), 0, s.Column(0.6));
    s.rig.gui.Tick();
    EXPECT_FALSE(s.System().Calls("Invalidate").empty());
    EXPECT_EQ(s.Count(), 2);
    EXPECT_FALSE(s.graph.contacts[0].changed);
    EXPECT_TRUE(s.log.items.empty());
}

// At minPoints a double click on a point falls through: with a
// neighbour it hits the point's rod (zeroed), alone it inserts a point
// that the next move drags.
TEST(EnvelopeGraphEditing, ADoubleClickAtMinPointsFallsThrough)
{
    {
        Scene s;
        s.graph.minPoints = 1;
        s.Add(0.4, 0.4);
        s.Send(E::LeftDoubleClick, s.At(0.4, 0.4));
        ASSERT_EQ(s.Count(), 2);
        EXPECT_EQ(s.graph.contacts[0].kind, MEnvelopeGraph::KindPoint);
        EXPECT_EQ(s.graph.contacts[0].index, 1);
        s.Send(E::MouseMove, s.At(0.6, 0.7));
        s.Send(E::LeftRelease, s.At(0.6, 0.7));
        EXPECT_NEAR(s.P(0).x, 0.4, 1e-9);
        EXPECT_NEAR(s.P(1).x, 0.6, 1e-9);
        EXPECT_NEAR(s.P(1).y, 0.7, 1e-9);
        EXPECT_EQ(s.log.items, std::vector<int>{-1});
    }
    {
        Scene s;
        s.graph.minPoints = 2;
        s.Add(0.2, 0.2).smoothX1 = 0.3;
        s.Add(0.8, 0.8);
        s.Send(E::LeftDoubleClick, s.At(0.2, 0.2));
        EXPECT_EQ(s.Count(), 2);
        EXPECT_EQ(s.P(0).smoothX1, 0.0);
        EXPECT_EQ(s.log.items, std::vector<int>{0});
    }
    {
        // Above minPoints the point goes.
        Scene s;
        s.Add(0.2, 0.2);
        s.Add(0.8, 0.8);
        s.Send(E::LeftDoubleClick, s.At(0.2, 0.2));
        s.Send(E::LeftRelease, s.At(0.2, 0.2));
        EXPECT_EQ(s.Count(), 1);
        EXPECT_EQ(s.log.items, std::vector<int>{-1});
    }
}

TEST(EnvelopeGraphEditing, DoubleClickOnAHandleZeroesItsTensionAndInsertsOnTheCurve)
{
    Scene s;
    s.Add(0.2, 0.2, MEnvelopeItemType::Free1).curvature = 0.5;
    s.Add(0.8, 0.2, MEnvelopeItemType::Mode1);
    s.graph.Paint(*s.editor, s.rig.Drawer);
    // The chord handle of a flat chord sits on it whatever the curvature.
    s.Send(E::LeftDoubleClick, s.At(0.5, 0.2));
    EXPECT_EQ(s.P(0).curvature, 0.0);
    EXPECT_EQ(s.log.items, std::vector<int>{0});
    s.Send(E::LeftRelease, s.At(0.5, 0.2));
    s.graph.Paint(*s.editor, s.rig.Drawer);
    // Off the handle, one pixel off the (flat) curve: the point takes the
    // curve's value.
    s.Send(E::LeftDoubleClick, V{s.Column(0.35), s.Row(0.2) - 1});
    ASSERT_EQ(s.Count(), 3);
    EXPECT_NEAR(s.P(1).x, 0.35, 1e-9);
    EXPECT_NEAR(s.P(1).y, 0.2, 1e-9);
    EXPECT_EQ(s.P(1).type, MEnvelopeItemType::Free1);
}

TEST(EnvelopeGraphEditing, TheWheelStepsRodWidthsWithinZeroToOne)
{
    struct Case
    {
        int amount;
        double start1, start2;
        bool lockSides;
        double expected1, expected2;
    };
    Case const cases[] = {{60, 0, 0, true, 0.05, 0.05},        {240, 0, 0, true, 0.1, 0.1},
                          {-360, 0.5, 0.5, true, 0.35, 0.35},  {60, 0.98, 0.98, true, 1.0, 1.0},
                          {-360, 0.1, 0.1, true, 0.0, 0.0},    {119, 0.2, 0.6, false, 0.25, 0.65},
                          {-100, 0.2, 0.02, false, 0.15, 0.0}, {-119, 0.5, 0.5, false, 0.45, 0.45}};
    for (Case const& c : cases)
    {
        Scene s;
        unsigned char const flags =
            c.lockSides ? MEnvelopeItem::NewPointFlags : (unsigned char)(MEnvelopeItem::WholeRepetitions);
        s.Add(0.2, 0.5);
        MEnvelopeItem& p = s.Add(0.5, 0.5, MEnvelopeItemType::Mode1, flags);
        s.Add(0.8, 0.5);
        p.smoothX1 = c.start1;
        p.smoothX2 = c.start2;
        EXPECT_EQ(s.Send(E::Wheel, s.At(0.5, 0.5), 0, 0, c.amount), 1);
        EXPECT_NEAR(p.smoothX1, c.expected1, 1e-12) << c.amount;
        EXPECT_NEAR(p.smoothX2, c.expected2, 1e-12) << c.amount;
        EXPECT_EQ(s.log.items, std::vector<int>{1});
        // With Shift the wheel is not the graph's.
        s.graph.Event(*s.editor,
                      [&]
                      {
                          E e;
                          e.type = E::Wheel;
                          e.pos = s.At(0.5, 0.5);
                          e.flags = Shift;
                          e.wheel = 120;
                          return e;
                      }());
        EXPECT_NEAR(p.smoothX1, c.expected1, 1e-12);
    }
}

TEST(EnvelopeGraphEditing, AShiftRectangleAddsToTheSelection)
{
    for (std::uint8_t const flags : {std::uint8_t(0), Shift})
    {
        Scene s;
        s.Add(0.2, 0.2, MEnvelopeItemType::Mode1, MEnvelopeItem::NewPointFlags | MEnvelopeItem::Selected);
        s.Add(0.6, 0.6);
        s.Add(0.9, 0.9);
        s.Send(E::LeftPress, s.At(0.5, 0.7), flags);
        EXPECT_EQ(s.graph.contacts[0].kind, MEnvelopeGraph::KindRectangle);
        EXPECT_EQ(s.P(0).HasFlag(MEnvelopeItem::Selected), flags != 0);
        s.Send(E::MouseMove, s.At(0.7, 0.5), flags);
        s.Send(E::LeftRelease, s.At(0.7, 0.5), flags);
        EXPECT_EQ(s.P(0).HasFlag(MEnvelopeItem::Selected), flags != 0);
        EXPECT_TRUE(s.P(1).HasFlag(MEnvelopeItem::Selected));
        EXPECT_FALSE(s.P(2).HasFlag(MEnvelopeItem::Selected));
        EXPECT_FALSE(s.graph.contacts[0].Holds());
        EXPECT_TRUE(s.log.items.empty());
    }
}

TEST(EnvelopeGraphEditing, NotifyEachPointReportsEverySelectedPointPerMove)
{
    for (char const each : {char(1), char(0)})
    {
        Scene s;
        s.graph.notifyEachPoint = each;
        for (double x : {0.2, 0.5, 0.8})
            s.Add(x, 0.3, MEnvelopeItemType::Mode1, MEnvelopeItem::NewPointFlags | MEnvelopeItem::Selected);
        s.Send(E::LeftPress, s.At(0.5, 0.3));
        EXPECT_EQ(s.graph.contacts[0].kind, MEnvelopeGraph::KindSelection);
        s.Send(E::MouseMove, s.At(0.5, 0.35));
        s.Send(E::MouseMove, s.At(0.5, 0.4));
        std::vector<int> const moves = s.log.items;
        s.Send(E::LeftRelease, s.At(0.5, 0.4));
        if (each)
        {
            EXPECT_EQ(moves, (std::vector<int>{0, 1, 2, 0, 1, 2}));
            EXPECT_EQ(s.log.items, moves);
        }
        else
        {
            EXPECT_TRUE(moves.empty());
            EXPECT_EQ(s.log.items, std::vector<int>{-1});
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(s.P(i).y, 0.4, 1e-9);
    }
}

// A line drag reports both of its points at every move.
TEST(EnvelopeGraphEditing, NotifyEachPointReportsBothEndsOfALine)
{
    Scene s;
    s.graph.notifyEachPoint = 1;
    s.Add(0.2, 0.2);
    s.Add(0.6, 0.6);
    s.Add(0.9, 0.2);
    s.graph.Paint(*s.editor, s.rig.Drawer);
    // The curve is at 0.32 at 0.81; the pointer lifts it by 0.1.
    s.Send(E::LeftPress, s.At(0.81, 0.32));
    EXPECT_EQ(s.graph.contacts[0].kind, MEnvelopeGraph::KindLine);
    s.Send(E::MouseMove, s.At(0.81, 0.42));
    s.Send(E::LeftRelease, s.At(0.81, 0.42));
    EXPECT_EQ(s.log.items, (std::vector<int>{1, 2}));
    EXPECT_NEAR(s.P(1).y, 0.7, 1e-9);
    EXPECT_NEAR(s.P(2).y, 0.3, 1e-9);
}

// A press that comes before the release of the last drag still reports
// that drag's edit.
TEST(EnvelopeGraphEditing, ASecondPressBeforeTheReleaseReportsThePendingEdit)
{
    Scene s;
    s.Add(0.3, 0.3);
    s.Send(E::LeftPress, s.At(0.3, 0.3));
    s.Send(E::MouseMove, s.At(0.4, 0.4));
    EXPECT_TRUE(s.log.items.empty());
    s.graph.Event(*s.editor,
                  [&]
                  {
                      E e;
                      e.type = E::RightPress;
                      e.pos = s.At(0.4, 0.4);
                      return e;
                  }());
    EXPECT_EQ(s.log.items, std::vector<int>{-1});
    EXPECT_FALSE(s.graph.contacts[0].Holds());
}

TEST(EnvelopeGraphEditing, KeysSelectAllAndDeleteTheSelection)
{
    Scene s;
    s.Add(0.0, 0.5, MEnvelopeItemType::Mode1, MEnvelopeItem::NewPointFlags | MEnvelopeItem::FixedX);
    s.Add(0.5, 0.5);
    s.Add(1.0, 0.5);
    EXPECT_EQ(s.Key(E::KeyDelete, 0), 0);
    EXPECT_EQ(s.Key('A', 0), 0);
    EXPECT_EQ(s.Key('A', Cmd), 1);
    EXPECT_EQ(s.env().GetSelectedCount(), 3);
    EXPECT_TRUE(s.log.items.empty());
    EXPECT_EQ(s.Key(E::KeyDelete, 0), 1);
    ASSERT_EQ(s.Count(), 1);
    EXPECT_EQ(s.P(0).x, 0.0);
    EXPECT_EQ(s.log.items, std::vector<int>{-1});
}

TEST(EnvelopeGraphEditing, FocusLostResetsEveryContact)
{
    Scene s;
    s.Add(0.3, 0.3);
    s.Add(0.7, 0.7);
    s.Send(E::LeftPress, s.At(0.3, 0.3));
    s.Send(E::MouseMove, s.At(0.35, 0.3));
    s.Send(E::LeftPress, s.At(0.7, 0.7), 0, 5);
    EXPECT_TRUE(s.graph.contacts[5].Holds());
    E lost;
    lost.type = E::FocusLost;
    EXPECT_EQ(s.graph.Event(*s.editor, lost), 0);
    for (MEnvelopeGraph::Contact const& c : s.graph.contacts)
    {
        EXPECT_EQ(c.index, -1);
        EXPECT_EQ(c.kind, MEnvelopeGraph::KindPoint);
        EXPECT_FALSE(c.changed);
        EXPECT_FALSE(c.cursorHidden);
        EXPECT_EQ(c.anchor, V(0, 0));
    }
    // The cut drag's edit is still reported.
    EXPECT_EQ(s.log.items, std::vector<int>{-1});
}

TEST(EnvelopeGraphEditing, TouchContactsDoubleTheRadiiAndDragOnTheirOwn)
{
    Scene s;
    s.Add(0.5, 0.5);
    int const r = s.Units(6);
    V const off{s.Column(0.5) + r + 2, s.Row(0.5)};
    for (int contact = 1; contact < MEnvelopeGraph::ContactCount; contact += 7)
    {
        s.Send(E::LeftPress, off, 0, contact);
        EXPECT_EQ(s.graph.contacts[contact].kind, MEnvelopeGraph::KindPoint) << contact;
        EXPECT_EQ(s.graph.contacts[contact].index, 0);
        s.Send(E::LeftRelease, off, 0, contact);
    }
    // The mouse misses there and starts a rectangle, while a touch contact
    // drags the point.
    s.Send(E::LeftPress, off, 0, 0);
    EXPECT_EQ(s.graph.contacts[0].kind, MEnvelopeGraph::KindRectangle);
    s.Send(E::LeftPress, off, 0, 3);
    s.Send(E::MouseMove, s.At(0.6, 0.4), 0, 3);
    EXPECT_NEAR(s.P(0).x, 0.6, 1e-9);
    EXPECT_EQ(s.graph.contacts[0].kind, MEnvelopeGraph::KindRectangle);
    // Contact 16 and beyond are not the graph's.
    E far;
    far.type = E::LeftPress;
    far.pos = s.At(0.6, 0.4);
    far.contact = MEnvelopeGraph::ContactCount;
    EXPECT_EQ(s.graph.Event(*s.editor, far), 0);
}

TEST(EnvelopeGraphEditing, ContextItemsFollowWhatIsUnderThePointer)
{
    Scene s;
    s.Add(0.2, 0.2, MEnvelopeItemType::Mode1, MEnvelopeItem::NewPointFlags | MEnvelopeItem::Locked);
    s.Add(0.6, 0.6);
    s.Add(0.9, 0.9);
    s.graph.Paint(*s.editor, s.rig.Drawer);
    struct Case
    {
        V at;
        bool selectTwo, drawing;
        int first, count;
        char insert;
    };
    Case const cases[] = {
        {s.At(0.2, 0.2), false, false, 0, 1, 0},                // a locked point still counts here
        {s.At(0.4, 0.4), false, false, 0, 1, 1},                // its handle: the segment's first point
        {s.At(0.3, 0.3), false, false, 0, 2, 1},                // the line: both points
        {V{s.Column(0.67), s.Row(0.6)}, false, false, 1, 1, 1}, // a rod: its point
        {s.At(0.5, 0.95), false, false, 0, 3, 1},               // nothing: all points
        {s.At(0.6, 0.6), true, false, 1, 2, 0},                 // a selected point: the selection
        {s.At(0.5, 0.95), true, false, 1, 2, 1},                // nothing: the selection
        {s.At(0.6, 0.6), false, true, 0, 3, 1},                 // drawing mode: no hit test
    };
    for (Case const& c : cases)
    {
        for (int i = 1; i < 3; ++i)
            s.P(i).flags =
                c.selectTwo ? s.P(i).flags | MEnvelopeItem::Selected : s.P(i).flags & ~MEnvelopeItem::Selected;
        s.env().drawingMode = c.drawing ? 1 : 0;
        MPointerList<MEnvelopeItem, 0> items;
        char insert = 9;
        s.graph.GetContextItems(*s.editor, 0, c.at, items, insert);
        ASSERT_EQ(items.GetCount(), c.count) << c.at.x << " " << c.at.y;
        EXPECT_EQ(items[0], &s.P(c.first)) << c.at.x << " " << c.at.y;
        EXPECT_EQ(insert, c.insert) << c.at.x << " " << c.at.y;
    }
}

// The audio side compiles the envelope through its own evaluator while a
// scripted drag moves all points of a flat curve together: every curve it
// gets is flat (one level), never half moved.
TEST(EnvelopeGraphEditing, AnAudioThreadSeesOnlyCompleteCurvesDuringADrag)
{
    Scene s;
    MRWLock lock;
    s.env().synchronizer = &lock;
    for (int i = 0; i < 400; ++i)
        s.Add(i / 399.0, 0.3, MEnvelopeItemType::Mode1, MEnvelopeItem::NewPointFlags | MEnvelopeItem::Selected);
    MEnvelopeComputer audio(s.env());
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0}, compiles{0}, rounds{0};
    std::thread thread(
        [&]
        {
            double values[64];
            while (!stop)
            {
                // Forced: the points are read whatever the counter says.
                if (audio.Initialize(s.env(), 1, 1))
                    ++compiles;
                audio.GetIncreasing(values, 0.0, 1.0 / 64, 64);
                for (double v : values)
                    if (std::fabs(v - values[0]) > 1e-9)
                        ++torn;
                ++rounds;
            }
        });
    V const a = s.At(0.5, 0.3);
    s.Send(E::LeftPress, a);
    for (int k = 1; k <= 30; ++k)
    {
        // Each move meets the audio side at least once.
        int const seen = rounds;
        while (rounds == seen)
            std::this_thread::yield();
        s.Send(E::MouseMove, V{a.x, a.y - k});
    }
    s.Send(E::LeftRelease, V{a.x, a.y - 30});
    stop = true;
    thread.join();
    EXPECT_EQ(torn, 0);
    EXPECT_NEAR(s.P(0).y, 0.6, 1e-9);
    audio.Initialize(s.env(), 1, 0);
    EXPECT_GT(compiles, 0);
    EXPECT_NEAR(audio.Get(0.5), 0.6, 1e-9);
    s.env().synchronizer = nullptr;
}
} // namespace MEnvelopeGraphEditingTest
