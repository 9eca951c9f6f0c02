/*
 * Makes cursors through Xcursor on the connection's Xlib display and returns their ids for use
 * with xcb, 0 on failure. Xlib errors are trapped around the loading calls, and XFlush sends the
 * requests out before the id is used through xcb.
 */
#include "MX11Cursors.h"

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>

#include "MX11Connection.h"

xcb_cursor_t MX11Cursors::LoadThemed(MX11Connection& connection, char const* name, int coreShape)
{
    Display* const display = connection.GetDisplay();
    MX11XlibErrorTrap const trap(display);
    // The theme comes first; the core font shape is a fallback, and an unusable coreShape leaves
    // the result 0.
    Cursor cursor = XcursorLibraryLoadCursor(display, name);
    // The core font has shapes 0 to 152, even numbers (each with its mask).
    if (cursor == 0 && coreShape >= 0 && coreShape <= 152 && coreShape % 2 == 0)
        cursor = XCreateFontCursor(display, unsigned(coreShape));
    XFlush(display);
    return xcb_cursor_t(cursor);
}

xcb_cursor_t MX11Cursors::MakeFromPixels(MX11Connection& connection, std::uint8_t const* rgba, int width, int height,
                                         int hotX, int hotY)
{
    // The limit also keeps width * height within 1048576, far from int overflow.
    if (rgba == nullptr || width <= 0 || height <= 0 || width > 1024 || height > 1024)
        return 0;
    XcursorImage* const image = XcursorImageCreate(width, height);
    if (image == nullptr)
        return 0;
    // The hot spot must lie inside the image: for width 32, 40 becomes 31.
    image->xhot = XcursorDim(hotX < 0 ? 0 : (hotX >= width ? width - 1 : hotX));
    image->yhot = XcursorDim(hotY < 0 ? 0 : (hotY >= height ? height - 1 : hotY));
    // Xcursor takes premultiplied ARGB words.
    for (int i = 0; i < width * height; ++i)
    {
        // Adding 127 rounds to nearest: red 200 at alpha 128 gives (25600 + 127) / 255 = 100.
        std::uint8_t const* p = rgba + std::size_t(i) * 4u;
        unsigned const a = p[3];
        unsigned const r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
        image->pixels[i] = XcursorPixel(a << 24 | r << 16 | g << 8 | b);
    }
    Cursor cursor = 0;
    {
        MX11XlibErrorTrap const trap(connection.GetDisplay());
        cursor = XcursorImageLoadCursor(connection.GetDisplay(), image);
    }
    XcursorImageDestroy(image);
    XFlush(connection.GetDisplay());
    return xcb_cursor_t(cursor);
}
