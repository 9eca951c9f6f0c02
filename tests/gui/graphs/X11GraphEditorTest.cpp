// The graph editor in a real window on the test display, driven by XTest:
// an Alt drag rectangle, wheel notches with Shift and Ctrl, an Alt+Ctrl drag
// scroll, and a plain press that reaches the graph at editor pixels; the
// grid scene on the server equals the same scene painted headless.
#include "graphs/MGraphEditor.h"

#include "support/gui/MControlTestRig.h"
#include "support/gui/MX11GraphEditorWindow.h"
#include "support/gui/MTestBackdrop.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdlib>
#include <vector>

namespace X11GraphEditorTestFile
{
using V = MVector2DT<int>;
using Ev = MSystemEventParams;

class Recording : public MGraph
{
public:
    int Event(MGraphEditor&, MSystemEventParams const& event) override
    {
        if (event.type == Ev::LeftPress || event.type == Ev::LeftRelease)
            events.push_back(event);
        return 0;
    }
    std::vector<Ev> events;
};

// Lets keys and buttons go however the test ends.
struct Held
{
    MX11TestDisplay& display;
    std::vector<std::uint32_t> keys;
    bool button = false;
    void Key(std::uint32_t keysym, bool press)
    {
        display.FakeKey(keysym, press);
        if (press)
            keys.push_back(keysym);
        else
            std::erase(keys, keysym);
    }
    void Button(bool press)
    {
        display.FakeButton(1, press);
        button = press;
    }
    ~Held()
    {
        if (button)
            display.FakeButton(1, false);
        for (std::uint32_t key : keys)
            display.FakeKey(key, false);
    }
};

class X11GraphEditor : public MX11Test
{
};

TEST_F(X11GraphEditor, XTestGesturesZoomScrollAndReachTheGraph)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    {
        Recording graph;
        MX11GraphEditorWindow shown(gui, display, graph, "Graph");
        ASSERT_TRUE(shown.Ready()) << "a field of 101 x 101 pixels, mapped";
        MControl& window = shown.window;
        MGraphEditor& editor = shown.editor;
        V const origin = shown.origin;
        // The screen position of the field point at pixel offsets (i, j)
        // from its bottom-left corner.
        auto at = [&](int i, int j)
        {
            return V(origin.x + editor.WindowPosition.x + editor.field.x1 + i,
                     origin.y + editor.WindowPosition.y + editor.field.y2 - j);
        };
        auto warp = [&](V p)
        {
            display.WarpPointer(p.x, p.y);
            gui.Settle();
        };
        auto expectView = [&](double x0, double x1, double y0, double y1, char const* what)
        {
            EXPECT_NEAR(editor.viewMinX, x0, 1e-8) << what;
            EXPECT_NEAR(editor.viewMaxX, x1, 1e-8) << what;
            EXPECT_NEAR(editor.viewMinY, y0, 1e-8) << what;
            EXPECT_NEAR(editor.viewMaxY, y1, 1e-8) << what;
        };
        Held held{display, {}};
        warp(at(20, 20));
        held.Key(XKB_KEY_Alt_L, true);
        held.Button(true);
        ASSERT_TRUE(gui.WaitFor([&] { return editor.HasFlag(MGraphEditor::ZoomRectDrag); })) << "no Alt press";
        warp(at(40, 40));
        held.Button(false);
        ASSERT_TRUE(gui.WaitFor([&] { return !editor.HasFlag(MGraphEditor::ZoomRectDrag); }));
        held.Key(XKB_KEY_Alt_L, false);
        expectView(0.2, 0.4, 0.2, 0.4, "the Alt rectangle");

        // One notch down with Shift: X one step (0.15 of the page) on; one
        // notch up with Ctrl: Y one step up.
        warp(at(50, 50));
        held.Key(XKB_KEY_Shift_L, true);
        display.FakeButton(5, true);
        display.FakeButton(5, false);
        ASSERT_TRUE(gui.WaitFor([&] { return editor.viewMinX > 0.21; })) << "no Shift notch";
        held.Key(XKB_KEY_Shift_L, false);
        held.Key(XKB_KEY_Control_L, true);
        display.FakeButton(4, true);
        display.FakeButton(4, false);
        ASSERT_TRUE(gui.WaitFor([&] { return editor.viewMinY > 0.21; })) << "no Ctrl notch";
        held.Key(XKB_KEY_Control_L, false);
        expectView(0.23, 0.43, 0.23, 0.43, "the notches");

        // Alt+Ctrl drag 10 pixels right and 10 up: the view moves by the
        // 0.02 that they cover, left and down.
        held.Key(XKB_KEY_Alt_L, true);
        held.Key(XKB_KEY_Control_L, true);
        held.Button(true);
        ASSERT_TRUE(gui.WaitFor([&] { return editor.HasFlag(MGraphEditor::ScrollDrag); })) << "no scroll press";
        warp(at(60, 60));
        held.Button(false);
        ASSERT_TRUE(gui.WaitFor([&] { return !editor.HasFlag(MGraphEditor::ScrollDrag); }));
        held.Key(XKB_KEY_Control_L, false);
        held.Key(XKB_KEY_Alt_L, false);
        expectView(0.21, 0.41, 0.21, 0.41, "the drag scroll");
        // The presses are the editor's; the release that ends a drag scroll
        // goes on to the graphs (only the zoom rectangle's is consumed).
        ASSERT_EQ(graph.events.size(), 1u);
        EXPECT_EQ(graph.events[0].type, Ev::LeftRelease);
        graph.events.clear();

        // A plain press goes on to the graph, at editor pixels.
        warp(at(30, 70));
        held.Button(true);
        held.Button(false);
        ASSERT_TRUE(gui.WaitFor([&] { return graph.events.size() >= 2; })) << "the graph heard nothing";
        EXPECT_EQ(graph.events[0].type, Ev::LeftPress);
        EXPECT_EQ(graph.events[0].pos, V(editor.field.x1 + 30, editor.field.y2 - 70));
        EXPECT_EQ(graph.events[0].contact, 0);
        display.WarpPointer(0, 0);
        window.DestroySystemWindow();
    }
}
// A black window.
class Backdrop : public MTestBackdrop
{
public:
    explicit Backdrop(MControl& parent) : MTestBackdrop(parent, MColor(0, 0, 0, 255)) {}
};

// The grid scene: an editor at the window's corner whose field is 241 x 121
// with both grids and the field edges, shape (100, 50, 0).
MGraphEditor& GridScene(MControl& window, MTestStyle& style)
{
    style.Metrics[MStyleMetrics::GraphGridAlpha] = 70;
    style.Metrics[MStyleMetrics::GraphGridSmallAlpha] = 35;
    style.Metrics[MStyleMetrics::GraphUnitsAlpha] = 140;
    style.ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
    {
        return MColor(100, 50, 0, 255);
    };
    auto& editor = *new MGraphEditor(window, MStringT<60>("Graph"));
    editor.Set(MControl::ControlFlag::AutoSize, false);
    editor.flags = MGraphEditor::GridX | MGraphEditor::GridY | MGraphEditor::FieldEdges;
    editor.Position = {0, 0};
    editor.Size = {300, 200};
    return editor;
}

void FitField(MControl& window, MGraphEditor& editor)
{
    editor.Size.x += 241 - (editor.field.x2 - editor.field.x1 + 1);
    editor.Size.y += 121 - (editor.field.y2 - editor.field.y1 + 1);
    window.InitializeAllControls();
}

TEST_F(X11GraphEditor, TheGridSceneOnTheServerEqualsTheHeadlessOne)
{
    // The headless picture first: one GUI module at a time.
    std::vector<std::uint32_t> painted;
    MRectT<int> f;
    {
        MControlTestRig rig({320, 240});
        rig.Clear = MColor(0, 0, 0, 255);
        MGraphEditor& headless = GridScene(*rig.Window, rig.gui.style);
        rig.Initialize();
        FitField(*rig.Window, headless);
        rig.Paint();
        f = headless.frame;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
            {
                MColor const p = rig.Pixel(x, y);
                painted.push_back(std::uint32_t(p.R) << 16 | std::uint32_t(p.G) << 8 | p.B);
            }
    }

    MX11TestDisplay display;
    MX11TestGui gui;
    {
        Backdrop window(gui.root);
        window.Size = {320, 240};
        MGraphEditor& editor = GridScene(window, gui.style);
        gui.ShowTopWindow(window, "Grid", {320, 240});
        FitField(window, editor);
        ASSERT_EQ(editor.frame, f);
        window.Invalidate();
        gui.Tick();
        gui.Settle();
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
        ASSERT_NE(d, nullptr);
        std::vector<std::uint32_t> const shown = display.ReadPixels(d->View, 320, 240);
        ASSERT_EQ(shown.size(), 320u * 240u);
        int differing = 0;
        for (int y = f.y1; y <= f.y2; ++y)
            for (int x = f.x1; x <= f.x2; ++x)
            {
                std::size_t const at = std::size_t(y) * 320 + std::size_t(x);
                differing += (shown[at] & 0xFFFFFFu) != painted[at];
            }
        EXPECT_EQ(differing, 0);
        int lit = 0;
        for (int y = f.y1; y <= f.y2; ++y)
            lit += painted[std::size_t(y) * 320 + std::size_t(f.x1 + 2 + 30)] != 0; // the field starts 2 in
        EXPECT_GT(lit, 100) << "the grid column at 30 and the rows are there";
        window.DestroySystemWindow();
    }
}
} // namespace X11GraphEditorTestFile
