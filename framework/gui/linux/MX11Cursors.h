#pragma once

#include <cstdint>

#include <xcb/xcb.h>

class MX11Connection;

// Cursors of the X server: a named cursor of the user's Xcursor theme (the
// core cursor font's shape coreShape when the theme has no such name; none
// for a negative one), and
// an ARGB cursor made from RGBA pixels. Both give 0 when nothing could be
// made; the caller frees what it gets with xcb_free_cursor. Main thread.
namespace MX11Cursors
{
xcb_cursor_t LoadThemed(MX11Connection& connection, char const* name, int coreShape);
xcb_cursor_t MakeFromPixels(MX11Connection& connection, std::uint8_t const* rgba, int width, int height, int hotX,
                            int hotY);
} // namespace MX11Cursors
