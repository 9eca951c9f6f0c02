// The splitter on a real display (the Xvfb of the test run): an XTest drag
// at a crossing of a 2 x 2 splitter moves both bars and the children, and
// the pointer over the crossing shows another cursor than over a cell (read
// back through XFixes).
#include "controls/MSplitter.h"

#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>
#include <xcb/xfixes.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace X11SplitterTest
{
using V = MVector2DT<int>;

// The pointer's cursor image as XFixes reports it: its name and pixels.
struct CursorShot
{
    std::string name;
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
};

// Returns an empty shot when the server sends no image; the caller has to check pixels before it
// compares two shots.
CursorShot CurrentCursor(xcb_connection_t* c)
{
    CursorShot shot;
    // XFixes expects a client to announce its version before it uses other requests. The answer
    // itself is not needed and is only freed.
    xcb_xfixes_query_version_reply_t* version =
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr);
    std::free(version);
    xcb_xfixes_get_cursor_image_and_name_reply_t* reply =
        xcb_xfixes_get_cursor_image_and_name_reply(c, xcb_xfixes_get_cursor_image_and_name(c), nullptr);
    if (reply == nullptr)
        return shot;
    shot.name.assign(xcb_xfixes_get_cursor_image_and_name_name(reply),
                     std::size_t(xcb_xfixes_get_cursor_image_and_name_name_length(reply)));
    // This points into the reply's own memory, so the pixels are copied out before the reply is
    // freed.
    std::uint32_t const* p = xcb_xfixes_get_cursor_image_and_name_cursor_image(reply);
    shot.pixels.assign(p, p + xcb_xfixes_get_cursor_image_and_name_cursor_image_length(reply));
    shot.width = reply->width;
    shot.height = reply->height;
    std::free(reply);
    return shot;
}

class X11Splitter : public MX11Test
{
};

// Gaps of 4 + 2 x 2: columns 100 | 100 and rows 50 | 50 in 208 x 108.
TEST_F(X11Splitter, AnXTestDragAtACrossingMovesBothBarsAndTheSizeCursorShows)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    gui.style.Metrics[MStyleMetrics::VSplitterSize] = 4;
    gui.style.Metrics[MStyleMetrics::HSplitterSize] = 4;
    {
        MControl window(gui.root, MStringT<60>("W"));
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {208, 108};
        auto* splitter = new MSplitter(window, MStringT<60>("S"), 0);
        splitter->Set(MControl::ControlFlag::AutoSize, false);
        splitter->Size = {208, 108};
        splitter->SetCount(V(2, 2));
        std::vector<MControl*> cells;
        for (int i = 0; i < 4; ++i)
        {
            auto* child = new MControl(*splitter, MStringT<60>("C"));
            child->LayoutPlacement = 16;
            child->Set(MControl::ControlFlag::AutoSize, false);
            // The index runs along the rows: 0 to 3 become (0,0), (1,0), (0,1) and (1,1), so
            // cells[3] is the bottom right child.
            splitter->SetCell(V(i % 2, i / 2), child);
            cells.push_back(child);
        }
        gui.ShowTopWindow(window, "Splitter");
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
        ASSERT_NE(d, nullptr);
        V const origin = display.OnRoot(window);

        // Well inside the first cell, which gives the cursor to compare the crossing with.
        display.WarpPointer(origin.x + 20, origin.y + 20);
        gui.Settle();
        CursorShot const plain = CurrentCursor(display.Get());
        // The gaps cover x 100 to 107 and y 50 to 57, so (103, 53) lies on both bars at once.
        display.WarpPointer(origin.x + 103, origin.y + 53);
        gui.Settle();
        CursorShot const crossing = CurrentCursor(display.Get());
        // A failed query gives no pixels and would also differ from the plain cursor, so the
        // inequality below needs this check.
        EXPECT_FALSE(crossing.pixels.empty());
        EXPECT_NE(crossing.pixels, plain.pixels) << "the crossing shows another cursor than a cell";

        display.FakeButton(1, true);
        gui.Settle();
        // The pointer moves by +30 and -10 from the press, so the first column grows from 100 to
        // 130 and the first row shrinks from 50 to 40.
        display.WarpPointer(origin.x + 133, origin.y + 43);
        gui.Settle();
        display.FakeButton(1, false);
        gui.Settle();
        EXPECT_NEAR(splitter->Columns[0].Size, 130, 1e-9);
        EXPECT_NEAR(splitter->Rows[0].Size, 40, 1e-9);
        // The last cell starts behind the 8-pixel gaps, at 130 + 8 and 40 + 8. What remains of 208
        // x 108 is 70 x 60.
        EXPECT_EQ(cells[3]->Position, V(138, 48));
        EXPECT_EQ(cells[3]->Size, V(70, 60));
        // The release has to end the drag, after which no column is marked as dragged.
        EXPECT_EQ(splitter->DraggedColumn, -1);
        window.DestroySystemWindow();
    }
}

} // namespace X11SplitterTest
