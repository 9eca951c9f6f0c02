// The tree control on a real display (the Xvfb of the test run): XTest
// clicks with the real pointer on an opener box and on a check box, and the
// window's pixels on the server of the opened 3-level tree against the
// headless rig's render of the same tree.
#include "lists/MTreeControl.h"

#include "controls/MScrollBar.h"
#include "lists/MTreeControlFixture.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestBackdrop.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace X11TreeControlTest
{
using namespace MTreeControlFixture;
using V = MVector2DT<int>;
using Item = MTreeControlItem;

V const WindowSize(180, 200);

// A window that fills itself with one colour, so that both pictures start
// from the same pixels.
class Backdrop : public MTestBackdrop
{
public:
    explicit Backdrop(MControl& parent) : MTestBackdrop(parent, MColor(60, 10, 90, 255)) { Size = WindowSize; }
};

// The reference tree with check boxes in a window of the paint style: rows
// of 16 pixels, check boxes of 9, a scroll bar 12 pixels wide.
MTreeControl* BuildTree(MControl& window, TreePaintStyle& style)
{
    style.Metrics[MStyleMetrics::DefaultTreeItemHeight] = 16;
    style.Metrics[MStyleMetrics::TreeItemCheckBoxSize] = 9;
    window.SetStyle(&style);
    auto* tree = new MTreeControl(window, MStringT<60>("Tree"));
    tree->Set(MControl::ControlFlag::AutoSize, false);
    tree->Size = WindowSize;
    tree->ScrollBar->MinimalClientSize = V(12, 0);
    std::unique_ptr<MXmlItem> element =
        Parse("<treecontrol itemchecks=\"1\">" + LoadReference().xml + "</treecontrol>");
    tree->LoadDefinition(*element);
    tree->DetectMinimalSize();
    return tree;
}

// The points of an item's check box and opener column, in the tree's
// coordinates (the tree fills the window).
V CheckPoint(MTreeControl& tree, Item* item)
{
    MRectT<int> rect;
    tree.GetItemRect(item, rect);
    return V(tree.ClientRect.x1 + 2 + (item->Level + 1) * 14 + 4, rect.y1 + 8);
}

void Click(MX11TestDisplay& display, MX11TestGui& gui, V at)
{
    display.WarpPointer(at.x, at.y);
    gui.Settle();
    display.FakeButton(1, true);
    gui.Settle();
    display.FakeButton(1, false);
    gui.Settle();
}

class X11TreeControl : public MX11Test
{
};

TEST_F(X11TreeControl, RealClicksOpenAndCheckAndTheScreenShowsTheHeadlessRender)
{
    ASSERT_TRUE(LoadReference().ok) << DRIFT_TREE_REFERENCE;

    // The headless picture of the whole tree opened: one GUI module at a
    // time.
    std::vector<std::uint32_t> headless;
    {
        TreePaintStyle style;
        MControlTestRig rig(WindowSize);
        rig.Window.reset(new Backdrop(rig.gui.root));
        MTreeControl* const tree = BuildTree(*rig.Window, style);
        rig.Initialize();
        tree->_ExpandTree(nullptr, 1);
        tree->SetSelectedItem(Find(tree->GetRoot(), "Alpha two"), 0);
        tree->Actualise();
        rig.Paint();
        for (int y = 0; y < WindowSize.y; ++y)
            for (int x = 0; x < WindowSize.x; ++x)
            {
                MColor const c = rig.Pixel(x, y);
                headless.push_back(std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B);
            }
        rig.Window.reset();
    }

    MX11TestDisplay display;
    MX11TestGui gui;
    TreePaintStyle style;
    {
        Backdrop window(gui.root);
        MTreeControl* const tree = BuildTree(window, style);
        gui.ShowTopWindow(window, "Tree");
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
        ASSERT_NE(d, nullptr);
        V const origin = display.OnRoot(window);
        V const at(origin.x + tree->WindowPosition.x, origin.y + tree->WindowPosition.y);

        // "Beta" is closed: a click in its opener column opens it.
        Item* const beta = Find(tree->GetRoot(), "Beta");
        ASSERT_FALSE(beta->IsOpen());
        V const opener = CheckPoint(*tree, beta);
        Click(display, gui, V(at.x + opener.x - 14, at.y + opener.y));
        EXPECT_TRUE(beta->IsOpen());
        EXPECT_EQ(Text(tree->NthVisibleItem(6)), "Beta one");

        // A click on the check box of "Alpha two" checks it; the selection
        // stays where it was.
        Item* const alphaTwo = Find(tree->GetRoot(), "Alpha two");
        V const box = CheckPoint(*tree, alphaTwo);
        Click(display, gui, V(at.x + box.x, at.y + box.y));
        EXPECT_EQ(alphaTwo->GetCheck(), 1);
        EXPECT_EQ(Text(tree->GetSelectedItem()), "Root");
        Click(display, gui, V(at.x + box.x, at.y + box.y));
        EXPECT_EQ(alphaTwo->GetCheck(), 0);

        // The whole tree opened, as in the headless picture.
        tree->_ExpandTree(nullptr, 1);
        tree->SetSelectedItem(alphaTwo, 0);
        tree->Actualise();
        gui.Tick();
        gui.Settle();
        ASSERT_EQ(d->BackBuffer.Width, WindowSize.x);
        std::vector<std::uint32_t> const shown = display.ReadPixels(d->View, WindowSize.x, WindowSize.y);
        ASSERT_EQ(shown.size(), headless.size());
        int wrong = 0;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if ((shown[i] & 0xffffffu) != headless[i] && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << i % std::size_t(WindowSize.x) << "," << i / std::size_t(WindowSize.x)
                              << ": server " << std::hex << shown[i] << ", headless " << headless[i];
        EXPECT_EQ(wrong, 0);
        // The picture shows the rows: a selected row's colour and check
        // boxes are there.
        int selectedPixels = 0;
        for (std::uint32_t pixel : headless)
            selectedPixels += pixel == 0x2850a0u;
        EXPECT_GT(selectedPixels, 100);
        window.DestroySystemWindow();
    }
}
} // namespace X11TreeControlTest
