// The content controls and the GUI timer on a real display (the Xvfb of
// the test run): the window's pixels on the server against the numpy
// reference and the headless rig's bitmap, and a timer ticking through the
// poll loop that also serves the X connection.
#include "controls/MContentReference.h"

#include "DriftBuildPaths.h"
#include "core/MTimer.h"
#include "core/MWindowsModule.h"
#include "linux/MPollRunLoop.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestDataHome.h"
#include "support/gui/MTestBackdrop.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace X11ContentControlsTest
{
using Reference = MContentReference::Reference;

// A window that fills itself with the reference's background.
using Backdrop = MTestBackdrop;

class Counting : public MTimer
{
public:
    void OnTimer() override { ++ticks; }
    int ticks = 0;
};

// The GUI module on a poll loop with the X11 window system.
struct RealLoopGui
{
    RealLoopGui() : previous(MRunLoop::GetCurrent())
    {
        MRunLoop::SetCurrent(&loop);
        module = std::make_unique<MWindowsModule>();
        module->InitMWindows(nullptr, new MTestStyle, new MWindowSystemX11);
    }
    ~RealLoopGui()
    {
        module.reset();
        MRunLoop::SetCurrent(previous);
    }
    RealLoopGui(RealLoopGui const&) = delete;
    RealLoopGui& operator=(RealLoopGui const&) = delete;
    MRunLoop* previous;
    // A failed start or a message while the loop runs is written to
    // standard error, never shown in a box that waits for a user.
    MTestMessages hooks;
    MTestDataHome dataHome;
    MPollRunLoop loop;
    std::unique_ptr<MWindowsModule> module;
};

class X11ContentControls : public MX11Test
{
};

// The numpy scene in a panel on the server: its pixels equal the
// reference's and the headless rig's bitmap of the same scene.
TEST_F(X11ContentControls, TheWindowOnTheServerShowsTheReferencePixels)
{
    Reference ref;
    ASSERT_TRUE(ref.Read(DRIFT_CONTENT_REFERENCE)) << DRIFT_CONTENT_REFERENCE;

    // The headless rig's picture first: one GUI module at a time.
    std::vector<std::uint32_t> headless;
    {
        MControlTestRig rig({ref.width, ref.height});
        std::map<MControl const*, MColor> headlessShapes;
        MContentReference::Answer(rig.gui.style, headlessShapes);
        rig.Window.reset(new Backdrop(rig.gui.root, ref.background));
        rig.Window->Size = {ref.width, ref.height};
        MContentReference::Build(*rig.Window, ref, headlessShapes);
        rig.Initialize();
        rig.Paint();
        for (int y = 0; y < ref.height; ++y)
            for (int x = 0; x < ref.width; ++x)
            {
                MColor const c = rig.Pixel(x, y);
                headless.push_back(std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B);
            }
    }

    MX11TestDisplay display;
    MX11TestGui gui;
    std::map<MControl const*, MColor> shapes;
    MContentReference::Answer(gui.style, shapes);
    {
        Backdrop window(gui.root, ref.background);
        window.Size = {ref.width, ref.height};
        MContentReference::Build(window, ref, shapes);
        gui.ShowTopWindow(window, "Content");
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->BackBuffer.Width, ref.width);
        std::vector<std::uint32_t> const shown = display.ReadPixels(d->View, ref.width, ref.height);
        ASSERT_EQ(shown.size(), std::size_t(ref.width) * std::size_t(ref.height));
        int wrong = 0;
        for (int y = 0; y < ref.height; ++y)
            for (int x = 0; x < ref.width; ++x)
            {
                std::size_t const i = std::size_t(y) * std::size_t(ref.width) + std::size_t(x);
                std::uint32_t const want = std::uint32_t(ref.pixels[i * 4]) << 16 |
                                           std::uint32_t(ref.pixels[i * 4 + 1]) << 8 | ref.pixels[i * 4 + 2];
                std::uint32_t const bitmap = headless[i];
                if ((shown[i] != want || bitmap != want) && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": server " << std::hex << shown[i] << ", bitmap "
                                  << bitmap << ", expected " << want;
            }
        EXPECT_EQ(wrong, 0);
        window.DestroySystemWindow();
    }
}

// A 40 ms GUI timer ticks on the poll loop that serves the X connection;
// the run ends at its third tick (no time is measured).
TEST_F(X11ContentControls, AGuiTimerTicksThroughTheXRunLoop)
{
    RealLoopGui gui;
    Counting timer;
    timer.Start(40);
    // A bound on the rounds, not on time: a timer that never fires ends
    // the test instead of hanging it.
    for (int round = 0; round < 500 && timer.ticks < 3; ++round)
        gui.loop.RunOnce(100);
    EXPECT_EQ(timer.ticks, 3);
}
} // namespace X11ContentControlsTest
