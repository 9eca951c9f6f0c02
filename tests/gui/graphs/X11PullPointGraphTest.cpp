// The pull-point graph in a real window on the test display, driven by
// XTest: a band pressed and dragged moves by the pixel distance its
// mapping gives, and a width-handle drag keeps its anchor with the
// pointer.
#include "graphs/MPullPointGraph.h"

#include "graphs/MGraphEditor.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MX11GraphEditorWindow.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"
#include "xml/MXmlStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace X11PullPointGraphTestFile
{
using V = MVector2DT<int>;

struct Band
{
    bool selected = false;
    double X = 0, Y = 0;
    char Enabled = 1;
    double width = 0.5;
};

struct Bands
{
    int GetCount() const { return int(items.size()); }
    Band& operator[](int i) { return items[std::size_t(i)]; }
    void ClampAll() {}
    void Store(MXmlStore&) {}
    std::vector<Band> items;
    double minX = 0, maxX = 100, minY = -50, maxY = 50;
};

class Graph : public MPullPointGraph<Bands>
{
public:
    bool HasWidth(Band const&) const override { return true; }
    double GetWidth(Band const& b) const override { return b.width; }
    void SetWidth(Band& b, double w) override { b.width = w; }
};

class X11PullPointGraph : public MX11Test
{
};

TEST_F(X11PullPointGraph, XTestDragMovesTheBandByTheMappedDistance)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    {
        Bands bands;
        bands.items = {Band{false, 50, 0, 1, 0.5}};
        Graph graph;
        graph.points = &bands;
        MX11GraphEditorWindow shown(gui, display, graph, "Graph");
        ASSERT_TRUE(shown.Ready()) << "a field of 101 x 101 pixels, mapped";
        MControl& window = shown.window;
        MGraphEditor& editor = shown.editor;
        V const origin = shown.origin;
        auto screen = [&](V p)
        {
            return V(origin.x + editor.WindowPosition.x + p.x, origin.y + editor.WindowPosition.y + p.y);
        };
        V const band(int(std::lround(graph.PixelX(50))), int(std::lround(graph.PixelY(0))));
        V const start = screen(band);
        display.WarpPointer(start.x, start.y);
        gui.Settle();
        display.FakeButton(1, true);
        ASSERT_TRUE(gui.WaitFor([&] { return graph.dragStates[0].point == 0; })) << "no press on the band";
        display.WarpPointer(start.x + 10, start.y - 7);
        bool const moved = gui.WaitFor([&] { return bands.items[0].X > 50.0; });
        display.FakeButton(1, false);
        ASSERT_TRUE(moved) << "the band did not follow";
        ASSERT_TRUE(gui.WaitFor([&] { return graph.dragStates[0].point < 0; }));
        EXPECT_NEAR(bands.items[0].X, 50 + 10 * graph.invScaleX, 1e-9);
        EXPECT_NEAR(bands.items[0].Y, 0 - 7 * graph.invScaleY, 1e-9);
        EXPECT_NEAR(bands.items[0].Y, 7.0, 1e-9); // 101 pixels for 100 units of Y

        // A width-handle drag asks for the pointer back at its anchor; the
        // X11 window system does not move it, so the anchor follows the
        // pointer and the width changes by each step alone.
        V const now =
            V(int(std::lround(graph.PixelX(bands.items[0].X))), int(std::lround(graph.PixelY(bands.items[0].Y))));
        V const handle = screen(V(now.x + 30, now.y));
        display.WarpPointer(handle.x, handle.y);
        gui.Settle();
        display.FakeButton(1, true);
        ASSERT_TRUE(gui.WaitFor([&] { return graph.dragStates[0].widthHandle == 0; })) << "no press on the handle";
        display.WarpPointer(handle.x + 6, handle.y);
        bool const widened = gui.WaitFor([&] { return bands.items[0].width > 0.5; });
        V const anchor = graph.dragStates[0].position;
        display.FakeButton(1, false);
        ASSERT_TRUE(widened);
        ASSERT_TRUE(gui.WaitFor([&] { return graph.dragStates[0].widthHandle < 0; }));
        EXPECT_EQ(anchor, V(now.x + 36, now.y));
        EXPECT_NEAR(bands.items[0].width, 0.5 + 6 * 0.005, 1e-9);
        display.WarpPointer(0, 0);
        window.DestroySystemWindow();
    }
}
} // namespace X11PullPointGraphTestFile
