// The envelope graph in a real window on the test display, driven by
// XTest: a point drag, a Shift precise drag, a Ctrl stroke and a Ctrl+right
// erase leave the same points as the same gestures injected into the
// headless rig (whose window system, like X11's, does not move the
// pointer back in the precise drag).
#include "graphs/envelope/MEnvelopeGraph.h"

#include "envelopes/MEnvelope.h"
#include "events/MSystemEventParams.h"
#include "graphs/MGraphEditor.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MX11GraphEditorWindow.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace X11EnvelopeGraphTestFile
{
using V = MVector2DT<int>;
using E = MSystemEventParams;

// A press of button (1 left, 3 right) with modifiers at the first pixel
// offset from the field's bottom-left corner, moves along the others, the
// release at the last.
struct Gesture
{
    char const* name;
    int button;
    std::uint8_t modifiers;
    // Offsets count to the right and upwards from the corner, so users of the path subtract y from
    // the field's bottom pixel.
    std::vector<V> path;
};

// Yields count + 1 pixels, both ends included: Line(V(50, 40), V(3, 4), 4) runs from (50, 40) to
// (62, 56) in four steps.
std::vector<V> Line(V from, V step, int count)
{
    std::vector<V> path;
    for (int k = 0; k <= count; ++k)
        path.push_back(V(from.x + k * step.x, from.y + k * step.y));
    return path;
}

std::vector<Gesture> Gestures()
{
    // In a field of 101 x 101 pixels an offset of n stands for n / 100. The point drag thus starts
    // on the point (0.5, 0.4) set by Fill and the precise drag on (0.3, 0.6), while the stroke
    // runs from 15 to 65 at height 50 and the erase from 20 to 80 at height 10.
    return {{"point drag", 1, 0, Line(V(50, 40), V(3, 4), 4)},
            {"precise drag", 1, E::FlagShift, Line(V(30, 60), V(6, -4), 10)},
            {"stroke", 1, E::FlagCommand, Line(V(15, 50), V(5, 0), 10)},
            {"erase", 3, E::FlagCommand, Line(V(20, 10), V(5, 0), 12)}};
}

// The common starting state of the injected and the real runs; both must call it before a gesture
// for their results to be comparable.
void Fill(MEnvelope& envelope)
{
    envelope.items.Clear();
    double const xs[5] = {0.1, 0.3, 0.5, 0.7, 0.9}, ys[5] = {0.3, 0.6, 0.4, 0.7, 0.2};
    for (int i = 0; i < 5; ++i)
    {
        auto* item = new MEnvelopeItem(xs[i], ys[i], 0.0);
        item->type = MEnvelopeItemType::Mode1;
        envelope.items.Add(item);
    }
}

std::vector<double> Points(MEnvelope& envelope)
{
    std::vector<double> out;
    for (int i = 0; i < envelope.items.GetCount(); ++i)
    {
        out.push_back(envelope.items.Point(i).x);
        out.push_back(envelope.items.Point(i).y);
    }
    return out;
}

// Lets keys and buttons go however the test ends.
struct Held
{
    MX11TestDisplay& display;
    std::vector<std::uint32_t> keys;
    int button = 0;
    void Key(std::uint32_t keysym, bool press)
    {
        display.FakeKey(keysym, press);
        if (press)
            keys.push_back(keysym);
        else
            std::erase(keys, keysym);
    }
    void Button(int which, bool press)
    {
        display.FakeButton(which, press);
        button = press ? which : 0;
    }
    // Runs on the early return of a failed ASSERT too. A key or button left down on the display
    // would otherwise carry over into the gestures that follow.
    ~Held()
    {
        if (button != 0)
            display.FakeButton(button, false);
        for (std::uint32_t key : keys)
            display.FakeKey(key, false);
    }
};

// The same gestures as injected events on the headless rig.
std::vector<std::vector<double>> Injected()
{
    std::vector<std::vector<double>> results;
    for (Gesture const& g : Gestures())
    {
        // Each gesture gets its own rig, editor and graph, so no result depends on the gesture
        // before it.
        MControlTestRig rig(V{400, 400});
        auto* editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->Position = {10, 10};
        editor->Size = {200, 200};
        rig.Initialize();
        // The field's bounds are inclusive, hence the + 1. The first layout shows how much the
        // editor's margins take; a field 181 pixels wide, for instance, makes the editor 80 pixels
        // narrower. The second initialisation then lays it out at the corrected size.
        editor->Size.x += 101 - (editor->field.x2 - editor->field.x1 + 1);
        editor->Size.y += 101 - (editor->field.y2 - editor->field.y1 + 1);
        rig.Window->InitializeAllControls();
        MEnvelopeGraph graph;
        Fill(*graph.GetEnvelope());
        editor->AddGraph(graph, 1);
        // These two calls are made by hand, since the graph is added after the rig has been laid
        // out and the events follow at once.
        graph.Zoomed(*editor);
        graph.Paint(*editor, rig.Drawer);
        auto send = [&](int type, V offset)
        {
            E event;
            event.type = type;
            event.pos = V(editor->WindowPosition.x + editor->field.x1 + offset.x,
                          editor->WindowPosition.y + editor->field.y2 - offset.y);
            // The modifiers travel in the event itself here, where the X11 run has to hold real
            // keys down.
            event.flags = g.modifiers;
            rig.Inject(event);
        };
        // The press carries the first pixel, so the moves start at index 1 and the release repeats
        // the last pixel.
        send(g.button == 1 ? E::LeftPress : E::RightPress, g.path.front());
        for (std::size_t k = 1; k < g.path.size(); ++k)
            send(E::MouseMove, g.path[k]);
        send(g.button == 1 ? E::LeftRelease : E::RightRelease, g.path.back());
        results.push_back(Points(*graph.GetEnvelope()));
    }
    return results;
}

class X11EnvelopeGraph : public MX11Test
{
};

TEST_F(X11EnvelopeGraph, XTestGesturesLeaveThePointsOfTheInjectedRuns)
{
    std::vector<std::vector<double>> const expected = Injected();
    std::vector<double> initial;
    {
        MEnvelope untouched;
        Fill(untouched);
        initial = Points(untouched);
    }
    // Every gesture changed the envelope.
    for (std::vector<double> const& points : expected)
        EXPECT_NE(points, initial);
    MX11TestDisplay display;
    MX11TestGui gui;
    {
        MEnvelopeGraph graph;
        MX11GraphEditorWindow shown(gui, display, graph, "Envelope");
        ASSERT_TRUE(shown.Ready()) << "a field of 101 x 101 pixels, mapped";
        MControl& window = shown.window;
        MGraphEditor& editor = shown.editor;
        V const origin = shown.origin;
        auto warp = [&](V offset)
        {
            display.WarpPointer(origin.x + editor.WindowPosition.x + editor.field.x1 + offset.x,
                                origin.y + editor.WindowPosition.y + editor.field.y2 - offset.y);
            gui.Settle();
        };
        std::vector<Gesture> const gestures = Gestures();
        for (std::size_t i = 0; i < gestures.size(); ++i)
        {
            Gesture const& g = gestures[i];
            // The graph is shared by all gestures here, so its points are put back before each
            // one.
            Fill(*graph.GetEnvelope());
            // A paint compiles the evaluator of the hit tests.
            editor.Invalidate();
            gui.Tick();
            Held held{display, {}};
            warp(g.path.front());
            // The gestures use at most one modifier, and the one that is not Shift is pressed as
            // Control. For the plain point drag the value is computed but no key is pressed.
            std::uint32_t const key = g.modifiers & E::FlagShift ? XKB_KEY_Shift_L : XKB_KEY_Control_L;
            if (g.modifiers != 0)
                held.Key(key, true);
            gui.Settle();
            // The key goes down before the button and comes up after it, so press, moves and
            // release all happen under the modifier, as in the injected run.
            held.Button(g.button, true);
            gui.Settle();
            for (std::size_t k = 1; k < g.path.size(); ++k)
                warp(g.path[k]);
            held.Button(g.button, false);
            gui.Settle();
            if (g.modifiers != 0)
                held.Key(key, false);
            gui.Settle();
            ASSERT_TRUE(gui.WaitFor([&] { return !graph.contacts[0].Holds(); })) << g.name;
            std::vector<double> const points = Points(*graph.GetEnvelope());
            // Has to stop the test on a mismatch, because the loop below indexes the expected
            // values by the size of the actual ones.
            ASSERT_EQ(points.size(), expected[i].size()) << g.name;
            // Even k are x values and odd k are y values, so a failure at k = 5 concerns the y of
            // point 2.
            for (std::size_t k = 0; k < points.size(); ++k)
                EXPECT_NEAR(points[k], expected[i][k], 1e-12) << g.name << " " << k;
        }
        display.WarpPointer(0, 0);
        window.DestroySystemWindow();
    }
}
} // namespace X11EnvelopeGraphTestFile
