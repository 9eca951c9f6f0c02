// The message box of its own: a top-level window on its own connection
// that Return, Escape and a click on "OK" close, and standard error when
// there is no display. The box runs its nested loop on a thread of the
// test while the test's own connection plays the user through XTest.
#include "MX11MessageBox.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <xkbcommon/xkbcommon-keysyms.h>

#include "dialogs/MDialogs.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"

namespace MX11MessageBoxTest
{
// The box shown on a thread of its own; the test waits for its window to be
// mapped and for the call to return, each within two seconds. A box that
// did not go is destroyed from the test's connection, which ends its loop.
class Running
{
public:
    Running(MX11TestDisplay& display, char const* text) : display(display)
    {
        display.SelectEvents(display.Root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
        result = std::async(std::launch::async,
                            [text] { return MX11MessageBox::Show(MStringT<60>(text), MStringT<60>("Message")); });
        xcb_generic_event_t* const mapped = display.WaitForEvent(
            [](xcb_generic_event_t const& event) { return (event.response_type & 0x7f) == XCB_MAP_NOTIFY; });
        if (mapped != nullptr)
        {
            window = reinterpret_cast<xcb_map_notify_event_t*>(mapped)->window;
            std::free(mapped);
        }
    }
    ~Running()
    {
        if (result.valid() && result.wait_for(std::chrono::seconds(0)) != std::future_status::ready && window != 0)
            display.Destroy(window);
        if (result.valid())
            result.wait();
    }
    Running(Running const&) = delete;
    Running& operator=(Running const&) = delete;

    // The box's answer once it has gone; empty when it is still there after
    // two seconds.
    std::optional<bool> Finished()
    {
        if (result.wait_for(std::chrono::seconds(2)) != std::future_status::ready)
            return std::nullopt;
        return result.get();
    }
    // The window's place on the screen and its size.
    MRectT<int> Geometry() const
    {
        xcb_connection_t* const c = display.Get();
        xcb_get_geometry_reply_t* const g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        if (g == nullptr)
            return {};
        MRectT<int> const r{g->x, g->y, g->x + g->width - 1, g->y + g->height - 1};
        std::free(g);
        return r;
    }
    // Whether the pixel at (x, y) of the window gets colour within two
    // seconds (the box paints at its first exposure).
    bool Shows(int x, int y, std::uint32_t colour) const
    {
        MRectT<int> const r = Geometry();
        int const width = r.x2 - r.x1 + 1;
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end)
        {
            std::vector<std::uint32_t> const pixels = display.ReadPixels(window, width, r.y2 - r.y1 + 1);
            if (!pixels.empty() && pixels[std::size_t(y * width + x)] == colour)
                return true;
        }
        return false;
    }

    MX11TestDisplay& display;
    xcb_window_t window = 0;

private:
    std::future<bool> result;
};

class Fixture : public MX11Test
{
protected:
    void SetUpOnDisplay() override { display = std::make_unique<MX11TestDisplay>(); }
    std::unique_ptr<MX11TestDisplay> display;
};
} // namespace MX11MessageBoxTest

using X11MessageBox = MX11MessageBoxTest::Fixture;

TEST_F(X11MessageBox, ReturnOrEscapeClosesTheBox)
{
    for (std::uint32_t const key : {std::uint32_t(XKB_KEY_Return), std::uint32_t(XKB_KEY_Escape)})
    {
        SCOPED_TRACE(key);
        MX11MessageBoxTest::Running box(*display, "Settings could not be saved.\nThe disk is full.");
        ASSERT_NE(box.window, 0u) << "the box was not mapped";
        MRectT<int> const button = MX11MessageBox::GetButtonRect(
            {box.Geometry().x2 - box.Geometry().x1 + 1, box.Geometry().y2 - box.Geometry().y1 + 1});
        EXPECT_TRUE(box.Shows(button.x1, button.y1, 0x606060)) << "the button's frame is painted";
        display->SetInputFocus(box.window);
        display->FakeKey(key, true);
        display->FakeKey(key, false);
        EXPECT_EQ(box.Finished(), std::optional<bool>(true));
        EXPECT_FALSE(display->Exists(box.window));
    }
}

TEST_F(X11MessageBox, AClickOnOkClosesTheBox)
{
    MX11MessageBoxTest::Running box(*display, "Done.");
    ASSERT_NE(box.window, 0u);
    MRectT<int> const place = box.Geometry();
    MRectT<int> const button = MX11MessageBox::GetButtonRect({place.x2 - place.x1 + 1, place.y2 - place.y1 + 1});
    ASSERT_TRUE(box.Shows(button.x1, button.y1, 0x606060));
    display->WarpPointer(place.x1 + (button.x1 + button.x2) / 2, place.y1 + (button.y1 + button.y2) / 2);
    display->FakeButton(1, true);
    display->FakeButton(1, false);
    EXPECT_EQ(box.Finished(), std::optional<bool>(true));
}

TEST(X11MessageBoxWithoutDisplay, TheTextGoesToStandardError)
{
    char const* const saved = std::getenv("DISPLAY");
    std::string const keep = saved != nullptr ? saved : "";
    ::unsetenv("DISPLAY");
    EXPECT_FALSE(MX11MessageBox::Show(MStringT<60>("x"), MStringT<60>("t")));
    ::testing::internal::CaptureStderr();
    MShowMessageBox(MStringT<60>("Preset folder is missing."));
    MShowFatalError(MStringT<60>("Could not start."));
    std::string const written = ::testing::internal::GetCapturedStderr();
    if (saved != nullptr)
        ::setenv("DISPLAY", keep.c_str(), 1);
    EXPECT_EQ(written, "message: Preset folder is missing.\nerror: Could not start.\n");
}
