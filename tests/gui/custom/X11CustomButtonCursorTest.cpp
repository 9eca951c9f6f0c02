// A skinned button on a real display (the Xvfb of the test run): with the
// pointer over it the view shows the standard "link" cursor, the same one
// a control asking for "link" outright gets, and not the cursor of the
// window's plain background (read back through XFixes).
#include "custom/MCustomButton.h"

#include "core/MStyleEnums.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>
#include <xcb/xfixes.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace X11CustomButtonCursorTest
{
// The pointer's cursor picture as XFixes reports it.
std::vector<std::uint32_t> CursorPixels(xcb_connection_t* c)
{
    std::vector<std::uint32_t> pixels;
    xcb_xfixes_query_version_reply_t* version =
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr);
    std::free(version);
    xcb_xfixes_get_cursor_image_reply_t* reply =
        xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr);
    if (reply == nullptr)
        return pixels;
    std::uint32_t const* p = xcb_xfixes_get_cursor_image_cursor_image(reply);
    pixels.assign(p, p + xcb_xfixes_get_cursor_image_cursor_image_length(reply));
    std::free(reply);
    return pixels;
}

// The reference: a control that asks for "link" everywhere.
class LinkArea : public MControl
{
public:
    using MControl::MControl;
    int GetCursor(MVector2DT<int>, MCursor**) override { return MStdCursor::Link; }
};

class X11CustomButtonCursor : public MX11Test
{
};

TEST_F(X11CustomButtonCursor, TheViewShowsTheLinkCursorOverASkinnedButton)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    {
        MControl window(gui.root, MStringT<60>("W"));
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {300, 100};
        auto& button = *new MCustomButton(window, MStringT<60>("Button"));
        button.Set(MControl::ControlFlag::AutoSize, false);
        button.Position = {20, 20};
        button.Size = {60, 40};
        auto& link = *new LinkArea(window, MStringT<60>("Link"));
        link.Set(MControl::ControlFlag::AutoSize, false);
        link.Position = {200, 20};
        link.Size = {60, 40};
        gui.ShowTopWindow(window, "Cursor", {300, 100});
        MVector2DT<int> const corner = display.OnRoot(window);
        ASSERT_GE(corner.x, 0);

        display.WarpPointer(corner.x + 150, corner.y + 80);
        gui.Settle();
        std::vector<std::uint32_t> const plain = CursorPixels(display.Get());
        display.WarpPointer(corner.x + 230, corner.y + 40);
        gui.Settle();
        std::vector<std::uint32_t> const expected = CursorPixels(display.Get());
        display.WarpPointer(corner.x + 50, corner.y + 40);
        gui.Settle();
        std::vector<std::uint32_t> const overButton = CursorPixels(display.Get());

        ASSERT_FALSE(expected.empty());
        EXPECT_NE(expected, plain) << "the link cursor is not the background's";
        EXPECT_EQ(overButton, expected);
        window.DestroySystemWindow();
    }
}
} // namespace X11CustomButtonCursorTest
