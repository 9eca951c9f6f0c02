// The XY pad and the item order editor on a real display (the Xvfb of the
// test run): the pad's pixels on the server against the numpy reference of
// its corner lines, dots and grid, and an XTest drag of the order editor's
// first item across the second that swaps them, and changes the order value
// (and a test host's parameter), before the button is released.
#include "controls/MOrder12Editor.h"
#include "controls/MXYPad.h"

#include "DriftBuildPaths.h"
#include "controls/MXYPadReference.h"
#include "support/gui/MStandInValue.h"
#include "support/gui/MTestBackdrop.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include "support/plugin/HostHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace X11XYPadTestFile
{
using V = MVector2DT<int>;

// A black window.
class Backdrop : public MTestBackdrop
{
public:
    explicit Backdrop(MControl& parent) : MTestBackdrop(parent, MColor(0, 0, 0, 255)) {}
};

// The pad of the reference: its field is its first 90 x 90 pixels.
class NarrowPad : public MXYPad
{
public:
    using MXYPad::MXYPad;
    MRectT<int> GetFieldRect() override { return {0, 0, 89, 89}; }
};

V OnScreen(MX11TestDisplay& display, xcb_window_t window)
{
    xcb_translate_coordinates_reply_t* const at = xcb_translate_coordinates_reply(
        display.Get(), xcb_translate_coordinates(display.Get(), window, display.Root(), 0, 0), nullptr);
    if (at == nullptr)
        return {0, 0};
    V const origin(at->dst_x, at->dst_y);
    std::free(at);
    return origin;
}

// The order value of a plug-in's parameter under a test host: each new
// ratio becomes the parameter's edited value and is sent to the host, as the
// plug-in's automation does for an edited parameter.
class HostedValue : public MStandInValue
{
public:
    HostedValue(ProbePlugin& plugin, int index) : MStandInValue(0, false, 0.0), plugin(plugin), index(index) {}
    bool SetRatio(double r) override
    {
        MStandInValue::SetRatio(r);
        plugin.level.edited = r;
        plugin.SendAutomation(index, r);
        return true;
    }
    ProbePlugin& plugin;
    int index;
};

// Lets the button go however the test ends, so that no later test finds it
// held.
struct ButtonGuard
{
    MX11TestDisplay& display;
    bool down = false;
    void Press()
    {
        display.FakeButton(1, true);
        down = true;
    }
    void Release()
    {
        display.FakeButton(1, false);
        down = false;
    }
    ~ButtonGuard()
    {
        if (down)
            Release();
    }
};

class Counter : public MEventTarget
{
public:
    void OnNotify(MOnNotifyParams&) { ++count; }
    int count = 0;
};

class X11XYPad : public MX11Test
{
};

TEST_F(X11XYPad, TheServerShowsTheReferenceCornerLinesDotsAndGrid)
{
    std::vector<MXYPadReference::Case> const cases = MXYPadReference::Read(DRIFT_XY_PAD_REFERENCE);
    ASSERT_EQ(cases.size(), 6u) << DRIFT_XY_PAD_REFERENCE;
    MX11TestDisplay display;
    MX11TestGui gui;
    gui.style.ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
    {
        return MColor(255, 255, 255, 255);
    };
    {
        Backdrop window(gui.root);
        window.Size = {200, 160};
        NarrowPad& pad = *new NarrowPad(window, MStringT<60>("Pad"), MStringT<60>("X"), new MStandInValue(),
                                        MStringT<60>("Y"), new MStandInValue(), 1, 1, 4);
        pad.Set(MControl::ControlFlag::AutoSize, false);
        pad.Position = {10, 10};
        pad.Size = {100, 100};
        gui.ShowTopWindow(window, "Pad", {200, 160});
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
        ASSERT_NE(d, nullptr);
        for (MXYPadReference::Case const& c : cases)
        {
            MXYPadReference::Configure(pad, c);
            window.Invalidate();
            gui.Tick();
            gui.Settle();
            std::vector<std::uint32_t> const shown = display.ReadPixels(d->View, 200, 160);
            ASSERT_EQ(shown.size(), 200u * 160u);
            MXYPadReference::Check(
                c, [&](int x, int y) { return shown[std::size_t(y) * 200 + std::size_t(x)] & 0xFFFFFFu; }, "server");
        }
        window.DestroySystemWindow();
    }
}

class X11Order12Editor : public MX11Test
{
};

TEST_F(X11Order12Editor, AnXTestDragSwapsTheItemsBeforeTheRelease)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    {
        MControl window(gui.root, MStringT<60>("W"));
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {200, 60};
        MStandInValue value(0, false, 0.0);
        auto& editor = *new MOrder12Editor(window, MStringT<60>("Order"), &value);
        editor.Set(MControl::ControlFlag::AutoSize, false);
        editor.Position = {10, 10};
        editor.Size = {180, 40};
        editor.ItemGap = 0;
        for (char const* name : {"A", "B", "C"})
            editor.AddItem(MContent(name, MSet<char>(24)), MColor(200, 40, 40, 255));
        Counter notifies;
        editor.OnOrderNotify.Add(&notifies, &Counter::OnNotify);
        gui.ShowTopWindow(window, "Order", {200, 60});
        gui.Tick(); // the first paint lays the slots out: 60 pixels each
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(gui.WaitFor([&] { return display.IsMapped(d->View); }));
        V const origin = OnScreen(display, d->View);
        display.WarpPointer(origin.x + 5, origin.y + 5);
        gui.Settle();

        display.WarpPointer(origin.x + 40, origin.y + 30);
        gui.Settle();
        ButtonGuard button{display};
        button.Press();
        ASSERT_TRUE(gui.WaitFor([&] { return editor.DragPosition != -1; })) << "no press arrived";
        display.WarpPointer(origin.x + 60, origin.y + 30);
        gui.Settle();
        EXPECT_EQ(editor.GetOrder().Positions[0], 0) << "still over its own slot";
        display.WarpPointer(origin.x + 100, origin.y + 30);
        ASSERT_TRUE(gui.WaitFor([&] { return editor.GetOrder().Positions[0] == 1; })) << "no swap while pressed";
        EXPECT_EQ(editor.GetOrder().Positions[1], 0);
        EXPECT_EQ(editor.GetSelected(), 1);
        ASSERT_FALSE(value.ratios.empty()) << "the value changes during the drag";
        EXPECT_EQ(value.ratios.back(), 1.0 / 479001599.0);
        EXPECT_EQ(notifies.count, 1);
        EXPECT_NE(editor.DragPosition, -1) << "the button is still down";
        button.Release();
        EXPECT_TRUE(gui.WaitFor([&] { return editor.DragPosition == -1; }));
        EXPECT_EQ(value.ratios.size(), 1u);
        window.DestroySystemWindow();
    }
}

// The same drag with the order value carried by a plug-in's parameter under
// a test host:
// four items, the third dragged across the fourth (number 12, ratio
// 12 / 479001599, above the host's change tolerance), and the host hears
// of the new value while the button is still down.
TEST_F(X11Order12Editor, TheTestHostSeesTheOrderParameterChangeDuringTheDrag)
{
    TestAdapter adapter;
    auto* plugin = new ProbePlugin;
    adapter.SetPlugin(*plugin, MStringT<60>("VST3"));
    adapter.InterfaceInitialized();
    adapter.Prepare(48000.0, 2, 2, 64);
    int const index = plugin->GetParameterIndex(plugin->level);
    ASSERT_GE(index, 0);
    HostedValue hosted(*plugin, index);
    MX11TestDisplay display;
    MX11TestGui gui;
    {
        MControl window(gui.root, MStringT<60>("W"));
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {260, 60};
        auto& editor = *new MOrder12Editor(window, MStringT<60>("Order"), &hosted);
        editor.Set(MControl::ControlFlag::AutoSize, false);
        editor.Position = {10, 10};
        editor.Size = {240, 40};
        editor.ItemGap = 0;
        for (char const* name : {"A", "B", "C", "D"})
            editor.AddItem(MContent(name, MSet<char>(24)), MColor(40, 120, 200, 255));
        gui.ShowTopWindow(window, "Order", {260, 60});
        gui.Tick();
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(gui.WaitFor([&] { return display.IsMapped(d->View); }));
        V const origin = OnScreen(display, d->View);
        adapter.ClearLog();
        display.WarpPointer(origin.x + 5, origin.y + 5);
        gui.Settle();

        display.WarpPointer(origin.x + 140, origin.y + 30); // the third slot: x 130..189
        gui.Settle();
        ButtonGuard button{display};
        button.Press();
        ASSERT_TRUE(gui.WaitFor([&] { return editor.DragPosition != -1; })) << "no press arrived";
        display.WarpPointer(origin.x + 210, origin.y + 30);
        ASSERT_TRUE(gui.WaitFor([&] { return editor.GetOrder().Positions[3] == 2; })) << "no swap while pressed";
        EXPECT_EQ(editor.GetOrder().Number, 12);
        std::vector<HostCall> heard;
        for (HostCall const& call : adapter.log)
            if (call.index == index && (call.kind == "Perform" || call.kind == "Change"))
                heard.push_back(call);
        ASSERT_FALSE(heard.empty()) << "the host heard nothing before the release";
        EXPECT_NEAR(heard.back().value, 12.0 / 479001599.0, 1e-15);
        button.Release();
        EXPECT_TRUE(gui.WaitFor([&] { return editor.DragPosition == -1; }));
        window.DestroySystemWindow();
    }
}

} // namespace X11XYPadTestFile
