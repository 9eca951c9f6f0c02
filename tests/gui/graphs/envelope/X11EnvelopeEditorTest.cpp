// The envelope editor windows on the test display, driven by XTest: a point
// dragged with the mouse and a preset loaded are undone by a click on
// "Cancel" with one change notification, kept by "Ok"; the custom-shape
// window's X axis is the musical one and the pointer on its first point
// reads "1.00".
#include "graphs/envelope/MEnvelopeEditor.h"

#include "controls/MButton.h"
#include "envelopes/MEnvelope.h"
#include "events/MEvent.h"
#include "graphs/MGraphEditor.h"
#include "graphs/axes/MAxisRenderer.h"
#include "graphs/envelope/MEnvelopeGraph.h"
#include "graphs/envelope/MOscillatorEnvelopeEditor.h"
#include "modulators/MOscillator.h"
#include "support/gui/MTestText.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace X11EnvelopeEditorTestFile
{
using V = MVector2DT<int>;
using MTestText::Owned;
using MTestText::Str;

// Replaces whatever the envelope holds with the given (x, y) pairs, all of one item type, so the
// edited envelope and the preset are built alike and differ only in their points. An empty list
// leaves the envelope empty.
void Straight(MEnvelope& envelope, std::vector<std::pair<double, double>> const& points)
{
    envelope.items.Clear();
    for (auto const& [x, y] : points)
    {
        auto* item = new MEnvelopeItem(x, y, 0.0);
        item->type = MEnvelopeItemType::Mode1;
        envelope.items.Add(item);
    }
}

// Flattens the points to x, y, x, y so that two envelopes compare with a single ==; the opening
// envelope of the test gives {0.0, 0.2, 0.5, 0.5, 1.0, 0.2}. Item types take no part in the
// comparison.
std::vector<double> Points(MEnvelope const& envelope)
{
    std::vector<double> out;
    for (int i = 0; i < envelope.items.GetCount(); ++i)
    {
        out.push_back(envelope.items.Point(i).x);
        out.push_back(envelope.items.Point(i).y);
    }
    return out;
}

class Listener : public MEventTarget
{
public:
    void OnNotify(MOnNotifyParams&) { ++count; }
    int count = 0;
};

// The window shown and mapped on the display, with its view's corner on
// the root window.
bool Show(MX11TestDisplay& display, MX11TestGui& gui, MControl& window, V& origin)
{
    window.Show();
    gui.Settle();
    gui.Tick();
    // The descriptor is looked up only once the window is shown and its events have settled. A
    // null one, or a view that does not get mapped in time, ends in false with origin left as it
    // was.
    MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
    if (d == nullptr || !gui.WaitFor([&] { return display.IsMapped(d->View); }))
        return false;
    gui.Tick();
    origin = display.OnRoot(window);
    return origin.x >= 0;
}

// A left click, or a drag along path, of window pixels.
void Drag(MX11TestDisplay& display, MX11TestGui& gui, V origin, std::vector<V> const& path)
{
    // The pointer stands on the first pixel before the button goes down, so path must hold at
    // least one entry.
    display.WarpPointer(origin.x + path.front().x, origin.y + path.front().y);
    gui.Settle();
    display.FakeButton(1, true);
    gui.Settle();
    // The walk begins with the first pixel again, which moves nothing, so a path of one pixel is a
    // plain click.
    for (V const& p : path)
    {
        display.WarpPointer(origin.x + p.x, origin.y + p.y);
        gui.Settle();
    }
    display.FakeButton(1, false);
    gui.Settle();
}

// The result is in window pixels, the unit Drag takes; Drag adds the window's origin on the root
// itself.
V Centre(MControl& control)
{
    return V(control.WindowPosition.x + control.Size.x / 2, control.WindowPosition.y + control.Size.y / 2);
}

class X11EnvelopeEditor : public MX11Test
{
};

TEST_F(X11EnvelopeEditor, CancelUndoesDragsAndPresetsOkKeepsThemAndShapesReadMusically)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    // Each pass builds its own envelope and window, so the "Ok" pass starts from the same opening
    // points as the "Cancel" pass.
    for (bool cancel : {true, false})
    {
        SCOPED_TRACE(cancel ? "Cancel" : "Ok");
        MEnvelope envelope;
        Straight(envelope, {{0.0, 0.2}, {0.5, 0.5}, {1.0, 0.2}});
        std::vector<double> const opening = Points(envelope);
        MEnvelopeEditor window(gui.root, Owned("EnvelopeWindow"), Owned("Shape"), envelope);
        Listener listener;
        window.OnChange.Add(&listener, &Listener::OnNotify);
        V origin;
        ASSERT_TRUE(Show(display, gui, window, origin));
        MGraphEditor& editor = *window.GetGraphEditor();
        MEnvelopeGraph& graph = window.GetGraph();
        ASSERT_GT(editor.field.x2 - editor.field.x1, 100);

        // The middle point dragged up by a fifth of the field.
        V const from(editor.WindowPosition.x + int(std::lround(graph.PixelX(0.5))),
                     editor.WindowPosition.y + int(std::lround(graph.PixelY(0.5))));
        // Screen y grows downwards, so the path subtracts. With a field 200 pixels high the rise
        // is 40 and the steps are 0, 8, 16, 24, 32 and 40; multiplying before dividing makes the
        // last step exactly the full rise.
        int const rise = (editor.field.y2 - editor.field.y1) / 5;
        std::vector<V> path;
        for (int k = 0; k <= 5; ++k)
            path.push_back(V(from.x, from.y - k * rise / 5));
        Drag(display, gui, origin, path);
        // The release has been handled once the graph's contact lets go; reading the envelope
        // earlier could catch the drag half done.
        ASSERT_TRUE(gui.WaitFor([&] { return !graph.contacts[0].Holds(); }));
        MEventProcessor::Global.ExecuteEvents();
        ASSERT_EQ(envelope.items.GetCount(), 3);
        // If the field shows 0 to 1, a fifth of it lifts 0.5 to about 0.7, so 0.6 leaves room for
        // pixel rounding.
        EXPECT_GT(envelope.items.Point(1).y, 0.6) << "dragged up";
        EXPECT_GE(listener.count, 1) << "the edit reached the window";

        // A preset on top.
        MEnvelope preset;
        Straight(preset, {{0.0, 1.0}, {1.0, 0.0}});
        MXmlItem item;
        {
            MXmlStore store(item, true);
            preset.Store(store, 0);
        }
        item.SetPresetMark(true);
        graph.LoadPreset(item, nullptr);
        MEventProcessor::Global.ExecuteEvents();
        std::vector<double> const edited = Points(envelope);
        EXPECT_EQ(edited, Points(preset));
        // Taken after the queued events have run, so notifications from the drag and the preset
        // are not charged to the button click.
        int const before = listener.count;

        MButton& button = cancel ? *window.GetCancelButton() : *window.GetOkButton();
        Drag(display, gui, origin, {Centre(button)});
        ASSERT_TRUE(gui.WaitFor([&] { return !window.Has(MControl::WindowFlag::Shown); })) << "the button closes";
        if (cancel)
        {
            // Cancel goes back to the points from before the drag, not merely to those from before
            // the preset.
            EXPECT_EQ(Points(envelope), opening);
            EXPECT_EQ(listener.count, before + 1);
        }
        else
        {
            EXPECT_EQ(Points(envelope), edited);
            EXPECT_EQ(listener.count, before);
        }
        window.DestroySystemWindow();
    }

    MOscillator oscillator;
    MOscillatorEnvelopeEditor shape(gui.root, oscillator);
    V origin;
    ASSERT_TRUE(Show(display, gui, shape, origin));
    MGraphEditor& editor = *shape.GetGraphEditor();
    EXPECT_NE(dynamic_cast<MAxisRendererMusical*>(editor.xAxis), nullptr);
    MEnvelope& custom = oscillator.settingsNormal.customShape;
    ASSERT_GT(custom.items.GetCount(), 0);
    // The reading "1.00" below is expected for the left edge, so the first point must lie exactly
    // there.
    ASSERT_EQ(custom.items.Point(0).x, custom.minX) << "the first point at the left edge";
    MEnvelopeGraph& graph = shape.GetGraph();
    V const first(editor.WindowPosition.x + int(std::lround(graph.PixelX(custom.items.Point(0).x))),
                  editor.WindowPosition.y + int(std::lround(graph.PixelY(custom.items.Point(0).y))));
    display.WarpPointer(origin.x + first.x, origin.y + first.y);
    gui.Settle();
    // The cursor text is read after a forced repaint, with the pointer already resting on the
    // point.
    editor.Invalidate();
    gui.Tick();
    // Five characters cover "1.00" and its line break; the text after them is not checked but is
    // printed on failure.
    EXPECT_EQ(Str(editor.cursorText).substr(0, 5), "1.00\n") << Str(editor.cursorText);
    display.WarpPointer(0, 0);
    shape.DestroySystemWindow();
}
} // namespace X11EnvelopeEditorTestFile
