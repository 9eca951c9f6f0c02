#pragma once

#include <xcb/xcb.h>

#include <string>
#include <vector>

class MX11TestDisplay;
class MX11TestGui;

// A drag source of the test's own (XDND version 5) on the test display: it
// offers data to a target window (enter, position, drop), answers the
// target's selection request with the data and reads the target's answers
// (XdndStatus, XdndFinished) back. Main thread.
class MX11DropSource
{
public:
    struct Result
    {
        // The status message's accept bit.
        bool accepted = false;
        // The finished message's accept bit.
        bool finished = false;
    };

    MX11DropSource(MX11TestDisplay& display, MX11TestGui& gui);
    MX11DropSource(MX11DropSource const&) = delete;
    MX11DropSource& operator=(MX11DropSource const&) = delete;

    // Offers data (null: the source has none to give when asked) in the
    // given types, the pointer at (x, y) of the root window.
    Result Drop(xcb_window_t target, std::string const* data, std::vector<std::string> const& types = {"text/uri-list"},
                int x = 40, int y = 40);

private:
    void Answer(std::string const* data);

    MX11TestDisplay& display;
    MX11TestGui& gui;
    xcb_window_t window;
};
