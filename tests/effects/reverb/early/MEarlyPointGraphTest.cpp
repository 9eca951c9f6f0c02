// The early-reflection tap graph over a real module's taps on the headless
// GUI rig: the binding of the 128 points, the mapping and hit test, tables
// of pointer gestures against the tap parameters, the selection and the
// raised events, the cursor, the help, the stored state and the painted
// stems and dots.
#include "reverb/early/MEarlyPointGraph.h"

#include "reverb/VastcaveTestSupport.h"
#include "core/MControl.h"
#include "drawer/MStyleEnums.h"
#include "events/MEvent.h"
#include "events/MSystemEventParams.h"
#include "graphs/MGraphEditor.h"
#include "reverb/MVastcavePlugin.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestStyle.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace MEarlyPointGraphTestFile
{
using Ev = MSystemEventParams;
using V = MVector2DT<int>;
using S = MPullPointGraphShared;
using Graph = MVastcavePlugin::MEarlyPointGraph;

V operator+(V a, V b)
{
    return {a.x + b.x, a.y + b.y};
}

// A module's first early generator's graph in an editor whose field spans
// 101 x 101 pixels: 100 pixels per unit of time, 50 per unit of level.
struct Scene : MEventTarget
{
    explicit Scene(bool plain = false) : rig(V{300, 300})
    {
        rig.Clear = MColor(0, 0, 0, 255);
        rig.gui.style.Metrics[MStyleMetrics::PointGraphAlpha] = 230;
        rig.gui.style.Metrics[MStyleMetrics::PointGraphAxisAlpha] = 25;
        rig.gui.style.ColorAnswer = [](MStdColor::Enum color, MControl*, MControlState::Set)
        {
            return color == MStdColor::Green ? MColor(0, 255, 0, 255) : MColor(200, 180, 160, 255);
        };
        editor = new MGraphEditor(*rig.Window, MStringT<60>("Taps"));
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->MakePlain();
        if (plain)
            editor->flags &= ~std::uint32_t(MGraphEditor::GridX | MGraphEditor::GridY | MGraphEditor::PositionText |
                                            MGraphEditor::CursorLineX | MGraphEditor::CursorLineY);
        editor->Position = {10, 10};
        editor->Size = {200, 200};
        rig.Initialize();
        editor->Size.x += 101 - (editor->field.x2 - editor->field.x1 + 1);
        editor->Size.y += 101 - (editor->field.y2 - editor->field.y1 + 1);
        rig.Window->InitializeAllControls();
        editor->AddGraph(graph(), 0);
        graph().Zoomed(*editor);
        graph().OnPointChange.Add(this, &Scene::Changed);
        graph().OnPointSelect.Add(this, &Scene::Selected);
        // Three taps of channel 0 and one of channel 1 enabled.
        graph().list.EnableTaps(3, false);
        for (int i = 3; i < 128; ++i)
        {
            graph().list.points[i].Enabled = i == 64;
            // Out of every scripted path: the far corner.
            Put(i, 1.0, -1.0);
        }
        Put(0, 0.2, 0.5);
        Put(1, 0.5, -0.5);
        Put(2, 0.8, 0.0);
        Put(64, 0.2, 0.5);
    }
    Graph& graph() { return module.plugin.early[0].graph; }
    MVastcaveEarlyPoint& P(int i) { return graph().list.points[i]; }
    void Put(int i, double x, double y)
    {
        SetValue(*P(i).X.parameter, x);
        SetValue(*P(i).Y.parameter, y);
    }
    V At(double x, double y) { return {int(std::lround(graph().PixelX(x))), int(std::lround(graph().PixelY(y)))}; }
    int Send(Ev::Type type, V pos, std::uint8_t flags = 0, int contact = 0)
    {
        Ev e;
        e.type = type;
        e.pos = pos;
        e.flags = flags;
        e.contact = contact;
        return graph().Event(*editor, e);
    }
    void Changed(MOnItemParams<int>& p) { changed.push_back(p.Item); }
    void Selected(MOnItemParams<int>& p) { selected.push_back(p.Item); }
    void RightClicked(MOnItemParams<int>& p) { rightClicked.push_back(p.Item); }
    void Pressed(MOnItemParams<int>& p) { pressed.push_back(p.Item); }
    void DoubleClicked(MOnItemParams<int>& p) { doubleClicked.push_back(p.Item); }
    void SystemEvent(MOnSystemEventParams& p)
    {
        systemEvents.push_back(int(p.Value));
        EXPECT_NE(p.Event, nullptr);
        if (p.Event != nullptr)
        {
            EXPECT_EQ(p.Event->type, Ev::LeftPress);
        }
    }
    std::vector<int> Selection()
    {
        std::vector<int> s;
        for (int i = 0; i < 128; ++i)
            if (P(i).selected)
                s.push_back(i);
        return s;
    }

    VastcaveModule module;
    MControlTestRig rig;
    MGraphEditor* editor = nullptr;
    std::vector<int> changed, selected, rightClicked, pressed, doubleClicked, systemEvents;
};

TEST(VastcaveEarlyPointGraph, PointsAreBoundToTheTapsOfTheirChannel)
{
    VastcaveModule module;
    for (int g = 0; g < MVastcavePlugin::EarlyCount; ++g)
    {
        MVastcavePlugin::EarlyGenerator& e = module.plugin.early[g];
        for (int c = 0; c < 2; ++c)
            for (int t = 0; t < 64; ++t)
            {
                MVastcaveEarlyPoint const& p = e.graph.list.points[64 * c + t];
                ASSERT_EQ(p.X.parameter, &e.tapTimes[c][t]) << g << " " << c << " " << t;
                ASSERT_EQ(p.Y.parameter, &e.tapLevels[c][t]) << g << " " << c << " " << t;
                ASSERT_EQ(p.module, &module.plugin);
                ASSERT_EQ(p.color.R, 0);
                ASSERT_EQ(p.color.G, c == 0 ? 0 : 128);
                ASSERT_EQ(p.color.B, c == 0 ? 128 : 0);
                ASSERT_EQ(p.color.A, 255);
                ASSERT_EQ(p.selected, 0);
                ASSERT_EQ(double(p.X), e.tapTimes[c][t].GetEditedValue());
            }
        EXPECT_EQ(e.graph.pointFlags, 0x7b3f);
        double r[4] = {};
        e.graph.GetRange(r[0], r[1], r[2], r[3]);
        EXPECT_EQ(r[0], 0.0);
        EXPECT_EQ(r[1], 1.0);
        EXPECT_EQ(r[2], -1.0);
        EXPECT_EQ(r[3], 1.0);
    }
}

TEST(VastcaveEarlyPointGraph, MappingAndHitTolerance)
{
    Scene s;
    MRectT<int> const f = s.editor->field;
    // Closed form: x over [left, right], y over [bottom, top].
    EXPECT_DOUBLE_EQ(s.graph().PixelX(0.25), f.x1 + 0.25 * (f.x2 - f.x1));
    EXPECT_DOUBLE_EQ(s.graph().PixelY(0.5), f.y2 + 1.5 * (f.y1 - f.y2) / 2.0);
    EXPECT_EQ(s.graph().pointRadius, 8);
    // Tap 0 and tap 64 share a place: the lower index wins; 12 pixels of
    // tolerance on each axis.
    V const p = s.At(0.2, 0.5);
    EXPECT_EQ(s.graph().HitTest(p.x, p.y), 0);
    EXPECT_EQ(s.graph().HitTest(p.x + 12, p.y - 12), 0);
    EXPECT_EQ(s.graph().HitTest(p.x + 13, p.y), -1);
    s.P(0).Enabled = 0;
    EXPECT_EQ(s.graph().HitTest(p.x, p.y), 64);
    s.P(64).Enabled = 0;
    EXPECT_EQ(s.graph().HitTest(p.x, p.y), -1);
    EXPECT_EQ(s.graph().GetCursor(*s.editor, p, nullptr), -1);
    EXPECT_EQ(s.graph().GetCursor(*s.editor, s.At(0.5, -0.5), nullptr), MStdCursor::Move);
    s.Send(Ev::LeftPress, s.At(0.5, -0.5));
    EXPECT_EQ(s.graph().GetCursor(*s.editor, V{0, 0}, nullptr), MStdCursor::Hollow);
}

// One pointer event of a script, and what must hold after it.
struct Step
{
    Ev::Type type;
    V offset; // pixels from the anchor point's place
    std::uint8_t flags;
    int handled;
};

struct Script
{
    char const* name;
    int anchor; // the tap whose place the offsets are from (before moves)
    std::vector<Step> steps;
    // Expected tap values after the script: index, time, level.
    std::vector<std::array<double, 3>> values;
    std::vector<int> selection;
};

TEST(VastcaveEarlyPointGraph, GestureScriptsEditTheTaps)
{
    std::vector<Script> const scripts = {
        {"plain drag",
         1,
         {{Ev::LeftPress, {0, 0}, 0, 1}, {Ev::MouseMove, {10, 5}, 0, 1}, {Ev::LeftRelease, {10, 5}, 0, 1}},
         {{1, 0.6, -0.6}, {0, 0.2, 0.5}},
         {1}},
        {"shift keeps the time, alt the level",
         1,
         {{Ev::LeftPress, {0, 0}, 0, 1},
          {Ev::MouseMove, {10, 5}, S::Shift, 1},
          {Ev::MouseMove, {20, 0}, S::Alt, 1},
          {Ev::LeftRelease, {20, 0}, 0, 1}},
         {{1, 0.6, -0.6}},
         {1}},
        {"ctrl steps 0.0005 and 0.001 a pixel, up raises",
         1,
         {{Ev::LeftPress, {0, 0}, 0, 1}, {Ev::MouseMove, {4, -4}, S::Command, 1}},
         {{1, 0.502, -0.496}},
         {1}},
        {"drags stop at the ends and come back at once",
         2,
         {{Ev::LeftPress, {0, 0}, 0, 1},
          {Ev::MouseMove, {60, -80}, 0, 1},
          {Ev::MouseMove, {50, -80}, 0, 1},
          {Ev::MouseMove, {50, -70}, 0, 1}},
         {{2, 0.9, 0.8}},
         {2}},
        {"a rubber band selects a disabled tap and a drag moves it",
         0,
         {{Ev::LeftPress, {-15, -15}, 0, 0},
          {Ev::MouseMove, {15, 15}, 0, 1},
          {Ev::LeftRelease, {15, 15}, 0, 0},
          {Ev::LeftPress, {0, 0}, 0, 1},
          {Ev::MouseMove, {5, 0}, 0, 1}},
         {{0, 0.25, 0.5}, {64, 0.25, 0.5}, {127, 0.25, 0.5}, {3, 1.0, -1.0}},
         {0, 64, 127}},
        {"shift-click deselects but holds",
         0,
         {{Ev::LeftPress, {0, 0}, 0, 1},
          {Ev::LeftPress, {30, 50}, S::Shift, 1}, // tap 1 added
          {Ev::LeftRelease, {30, 50}, 0, 1},
          {Ev::LeftPress, {30, 50}, S::Shift, 1}, // tap 1 removed, held
          {Ev::MouseMove, {40, 50}, 0, 1}},
         {{1, 0.6, -0.5}, {0, 0.3, 0.5}, {2, 0.8, 0.0}},
         {0}},
        {"a modifier press on empty space clears and starts no band",
         0,
         {{Ev::LeftPress, {0, 0}, 0, 1}, {Ev::LeftPress, {60, -20}, S::Alt, 0}, {Ev::MouseMove, {-40, -40}, 0, 0}},
         {{0, 0.2, 0.5}},
         {}},
        {"focus lost ends the drag",
         1,
         {{Ev::LeftPress, {0, 0}, 0, 1}, {Ev::FocusLost, {0, 0}, 0, 0}, {Ev::MouseMove, {10, 10}, 0, 0}},
         {{1, 0.5, -0.5}},
         {1}},
    };
    for (Script const& script : scripts)
    {
        Scene s;
        // For the rubber band: tap 127, disabled, inside the band.
        s.Put(127, 0.2, 0.5);
        V const anchor = s.At(s.P(script.anchor).X, s.P(script.anchor).Y);
        for (Step const& step : script.steps)
        {
            EXPECT_EQ(s.Send(step.type, anchor + step.offset, step.flags), step.handled) << script.name;
        }
        for (auto const& v : script.values)
        {
            int const i = int(v[0]);
            EXPECT_NEAR(double(s.P(i).X), v[1], 1e-9) << script.name << " tap " << i;
            EXPECT_NEAR(double(s.P(i).Y), v[2], 1e-9) << script.name << " tap " << i;
            // Written as an editor writes: the processing value follows.
            EXPECT_NEAR(s.P(i).X.parameter->GetProcessingValue(), v[1], 1e-9) << script.name;
        }
        EXPECT_EQ(s.Selection(), script.selection) << script.name;
    }
}

TEST(VastcaveEarlyPointGraph, EventsOfPressDragReleaseAndClicks)
{
    Scene s;
    V const p = s.At(0.5, -0.5);
    MEventProcessor::Global.ExecuteEvents();
    int const queued = MEventProcessor::Global.GetQueuedCount();
    // No handler on OnPointPress: nothing is queued.
    EXPECT_EQ(s.Send(Ev::LeftPress, p), 1);
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), queued);
    s.graph().OnPointRightClick.Add(&s, &Scene::RightClicked);
    EXPECT_EQ(s.changed, std::vector<int>{1});
    EXPECT_EQ(s.selected, std::vector<int>{1});
    s.Send(Ev::MouseMove, p + V{1, 0});
    EXPECT_EQ(s.changed, (std::vector<int>{1, 1}));
    // Changes were announced at once: the release has none left.
    EXPECT_EQ(s.Send(Ev::LeftRelease, p), 1);
    EXPECT_EQ(s.changed, (std::vector<int>{1, 1}));
    // With the pressed-index output set, the release announces the tap.
    int pressed = -1;
    s.graph().currentBandTarget = &pressed;
    s.Send(Ev::LeftPress, p);
    EXPECT_EQ(pressed, 1);
    s.changed.clear();
    EXPECT_EQ(s.Send(Ev::LeftRelease, p), 1);
    EXPECT_EQ(s.changed, std::vector<int>{1});
    EXPECT_EQ(pressed, -1);
    s.graph().currentBandTarget = nullptr;
    // Pressing a selected tap selects nothing new.
    s.Send(Ev::LeftPress, s.At(0.51, -0.5));
    EXPECT_EQ(s.selected, std::vector<int>{1});
    s.Send(Ev::LeftRelease, p);
    // A right press outside the field, a release on the tap: no click.
    MRectT<int> const f = s.editor->field;
    EXPECT_EQ(s.Send(Ev::RightPress, V{f.x2 + 5, f.y1}), 0);
    EXPECT_EQ(s.Send(Ev::RightRelease, s.At(0.51, -0.5)), 0);
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), queued);
    // Right press and release on one tap: queued.
    EXPECT_EQ(s.Send(Ev::RightPress, s.At(0.51, -0.5)), 1);
    EXPECT_EQ(s.Send(Ev::RightRelease, s.At(0.51, -0.5)), 1);
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), queued + 1);
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(s.rightClicked, std::vector<int>{1});
    // With handlers: the press is queued, the system event carries the
    // tap and the event; a double click on a tap of a selection of two
    // announces the other one as changed.
    s.graph().OnPointPress.Add(&s, &Scene::Pressed);
    s.graph().OnPointSystemEvent.Add(&s, &Scene::SystemEvent);
    s.graph().OnPointDoubleClick.Add(&s, &Scene::DoubleClicked);
    EXPECT_EQ(s.Send(Ev::LeftPress, s.At(0.8, 0.0), S::Shift), 1);
    EXPECT_EQ(MEventProcessor::Global.GetQueuedCount(), queued + 1);
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(s.pressed, std::vector<int>{2});
    EXPECT_EQ(s.systemEvents, std::vector<int>{2});
    s.Send(Ev::LeftRelease, s.At(0.8, 0.0));
    EXPECT_EQ(s.Selection(), (std::vector<int>{1, 2}));
    s.changed.clear();
    EXPECT_EQ(s.Send(Ev::LeftDoubleClick, s.At(0.8, 0.0)), 1);
    EXPECT_EQ(s.doubleClicked, std::vector<int>{2});
    EXPECT_EQ(s.changed, std::vector<int>{1});
    EXPECT_EQ(s.Send(Ev::LeftDoubleClick, V{s.editor->field.x1, s.editor->field.y1}), 0);
    // Pointers 16 and up have no record: ignored.
    EXPECT_EQ(s.Send(Ev::LeftPress, p, 0, 16), 0);
    EXPECT_EQ(s.Send(Ev::LeftPress, p, 0, -1), 0);
}

TEST(VastcaveEarlyPointGraph, HelpAndStateStoreNothingOfTheirOwn)
{
    Scene s;
    MXmlItem help;
    s.graph().GetHelpInfo(help);
    ASSERT_EQ(help.GetSubItemCount(), 4);
    MXmlItem state;
    EXPECT_EQ(s.graph().SaveState(state), 1);
    EXPECT_EQ(state.GetSubItemCount(), 0);
}

// The pixels of make_early_point_paint_fixtures.py: x, y from the field's
// top-left corner, r, g, b.
struct ExpectedPixel
{
    int x, y, r, g, b;
};
ExpectedPixel const PaintFixture[] = {
#include "reverb/early/MEarlyPointPaintFixtures.inc"
};

TEST(VastcaveEarlyPointGraph, PaintingMatchesTheNumpyReference)
{
    Scene s(true);
    for (int i = 0; i < 128; ++i)
        s.P(i).Enabled = 0;
    s.P(0).Enabled = s.P(1).Enabled = s.P(64).Enabled = 1;
    s.Put(0, 0.3, 0.6);
    s.Put(64, 0.3, 0.6);
    s.Put(1, 0.7, -0.4);
    s.Put(2, 0.5, 0.0);
    s.P(1).selected = 1;
    s.graph().dragStates[0].selecting = true;
    s.graph().selectionStart = MVector2DT<double>(0.05, -0.9);
    s.graph().selectionEnd = MVector2DT<double>(0.25, -0.5);
    s.rig.Paint();
    EXPECT_EQ(s.graph().pointRadius, 8);
    MRectT<int> const& f = s.editor->field;
    V const at = s.editor->WindowPosition;
    for (ExpectedPixel const& e : PaintFixture)
    {
        MColor const p = s.rig.Pixel(at.x + f.x1 + e.x, at.y + f.y1 + e.y);
        EXPECT_EQ(MColor(p.R, p.G, p.B, 255).GetWord(),
                  MColor(std::uint8_t(e.r), std::uint8_t(e.g), std::uint8_t(e.b), 255).GetWord())
            << e.x << " " << e.y;
    }
}
} // namespace MEarlyPointGraphTestFile
