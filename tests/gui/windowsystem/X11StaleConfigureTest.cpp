// A top-level window on a real X server (the display of DISPLAY) resized
// twice before the server's notifies are read: the first notify, of a size
// the window no longer has, must not resize it back (each answer would
// bring a notify that resizes it forth again, and the pump would never
// return). The resizes run in a child process under an alarm, so that a
// window that keeps resizing fails the test instead of hanging it.
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/MControl.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"

namespace X11StaleConfigureTest
{
// 0 when the window and its frame end at the last size asked for.
int ResizeTwice()
{
    alarm(10);
    MX11TestDisplay display;
    MX11TestGui gui;
    int result = 1;
    {
        MControl window(gui.root, MStringT<60>("Stale"));
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {120, 80};
        gui.ShowTopWindow(window, "Stale", window.Size);
        window.SetSize({200, 100});
        window.SetSize({180, 120});
        gui.Settle();
        gui.Settle();
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
        MRectT<int> const frame = d != nullptr ? display.Placement(d->Frame) : MRectT<int>(0, 0, -1, -1);
        if (window.Size == MVector2DT<int>(180, 120) && frame.GetWidth() == 180 && frame.GetHeight() == 120)
            result = 0;
        window.DestroySystemWindow();
    }
    return result;
}
} // namespace X11StaleConfigureTest

class X11StaleConfigure : public MX11Test
{
};

TEST_F(X11StaleConfigure, AStaleNotifyDoesNotResizeTheWindowBack)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(X11StaleConfigureTest::ResizeTwice()), ::testing::ExitedWithCode(0), "");
}
