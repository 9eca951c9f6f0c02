#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "core/MWindowsModule.h"
#include "geometry/MRect.h"
#include "support/gui/MFakeRunLoop.h"
#include "support/gui/MTestDataHome.h"
#include "support/gui/MTestStyle.h"

class MControl;
class MWindowSystemX11;

// The X11 tests' own connection to the display of DISPLAY (the Xvfb that
// scripts/test starts): a fake host's parent window, the pixels of a window
// read back with xcb_get_image, the window tree, properties and client
// messages as another client sees them. Everything it sends is flushed and
// acknowledged (Sync) before it returns, so that the window system's next
// events or replies come after it. Main thread.
class MX11TestDisplay
{
public:
    // Why the X11 tests cannot run here (no DISPLAY, no server), or empty.
    static std::string Unavailable();
    // Mesa's DRI driver (llvmpipe under Xvfb) keeps allocations of its
    // shader compiler in its own globals and is unloaded when the display
    // closes; LeakSanitizer then counts them as leaked in an unknown module.
    // Pinning every loaded DRI driver keeps them reachable: nothing of ours
    // is hidden. Call it once a test has drawn with OpenGL.
    static void PinDriDrivers();

    MX11TestDisplay();
    ~MX11TestDisplay();
    MX11TestDisplay(MX11TestDisplay const&) = delete;
    MX11TestDisplay& operator=(MX11TestDisplay const&) = delete;

    xcb_connection_t* Get() const { return connection; }
    xcb_window_t Root() const { return screen->root; }
    int ScreenWidth() const { return screen->width_in_pixels; }
    int ScreenHeight() const { return screen->height_in_pixels; }
    std::string Vendor() const;
    xcb_atom_t Atom(char const* name) const;

    // A mapped top-level window as a host would give for its editor.
    xcb_window_t CreateHostParent(int width, int height);
    void Resize(xcb_window_t window, int width, int height);
    void Destroy(xcb_window_t window);
    // The window's children, bottom first.
    std::vector<xcb_window_t> Children(xcb_window_t window) const;
    bool IsMapped(xcb_window_t window) const;
    bool Exists(xcb_window_t window) const;
    // Whether the window is override-redirect (a pop-up no window manager
    // handles).
    bool IsOverrideRedirect(xcb_window_t window) const;
    // The window's place as the server has it, inclusive corners relative
    // to its parent; (0, 0, -1, -1) when it cannot be read.
    MRectT<int> Placement(xcb_window_t window) const;
    // Whether another client could take the pointer (and with keyboard the
    // keyboard too) now; given back at once. False while a grab holds them.
    bool OthersCanGrab(bool keyboard);
    // The window's pixels as 0xRRGGBB words, row by row; empty when it
    // cannot be read.
    std::vector<std::uint32_t> ReadPixels(xcb_window_t window, int width, int height) const;
    // The top-left corner of a control window's view on the root window;
    // (-1, -1) when it has no view or the server does not answer.
    MVector2DT<int> OnRoot(MControl& window) const;
    // A property's 32-bit values (or its bytes for format 8, one per value).
    std::vector<std::uint32_t> Property(xcb_window_t window, xcb_atom_t property) const;
    void SetProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, int format,
                     std::vector<std::uint32_t> const& values);
    void SetText(xcb_window_t window, xcb_atom_t property, std::string const& text);
    void DeleteProperty(xcb_window_t window, xcb_atom_t property);
    // A 32-bit client message to window (no event mask: its creator gets it).
    void SendClientMessage(xcb_window_t window, xcb_atom_t type, std::vector<std::uint32_t> const& data);
    void WarpPointer(int x, int y);
    // XTest input: a button (1 left, 2 middle, 3 right) or the key of a
    // keysym pressed or released, as a real device would. A keysym that no
    // key of the server's keymap types fails the running test.
    void FakeButton(int button, bool press);
    void FakeKey(std::uint32_t keysym, bool press);
    // The X input focus: given to window (as a window manager would), or
    // read back.
    void SetInputFocus(xcb_window_t window);
    xcb_window_t InputFocus() const;
    void Move(xcb_window_t window, int x, int y);
    // The next event that done() takes, read within two seconds (the
    // others are dropped); null when none came. free() it.
    xcb_generic_event_t* WaitForEvent(std::function<bool(xcb_generic_event_t const&)> const& done);
    void Sync() const;
    // Selects events of window for this client (as a window manager selects
    // the root's substructure redirection); false when the server refused.
    bool SelectEvents(xcb_window_t window, std::uint32_t mask);
    // The first client message of type sent to this client within two
    // seconds: its five 32-bit values; empty when none came.
    std::vector<std::uint32_t> WaitForClientMessage(xcb_atom_t type);

private:
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    std::vector<xcb_window_t> made;
};

// The server's keymap set by setxkbmap from layout (its arguments, as
// "us -variant intl") for as long as this lives, then plain US again. It
// holds a connection of its own throughout, so that a server that resets
// when its last client leaves (Xvfb without -noreset) keeps the keymap
// between the setting and the test's own connections.
class MX11TestKeymap
{
public:
    explicit MX11TestKeymap(std::string const& layout);
    ~MX11TestKeymap();
    MX11TestKeymap(MX11TestKeymap const&) = delete;
    MX11TestKeymap& operator=(MX11TestKeymap const&) = delete;

    // Whether setxkbmap set it.
    bool Ok() const { return ok; }

private:
    xcb_connection_t* holder = nullptr;
    bool ok = false;
};

// A GUI module whose registry has the X11 window system and the test style,
// on a fake run loop (the GUI tick runs only when the test calls Tick); the
// window system's events are read when the test pumps or waits. Windows
// paint in software (EnableGPU 0) unless the test turns GPU drawing on.
class MX11TestGui
{
public:
    MX11TestGui();
    ~MX11TestGui();
    MX11TestGui(MX11TestGui const&) = delete;
    MX11TestGui& operator=(MX11TestGui const&) = delete;

    // One GUI tick, then the window system's pump (painting included).
    void Tick();
    // Pumps the window system until done() holds, waiting for its X events
    // up to two seconds; false when they did not come.
    bool WaitFor(std::function<bool()> const& done);
    // Pumps and makes a round trip on the window system's connection.
    void Settle();
    // Makes window a top-level window of its own (no owner, not a host's
    // view) with caption at position on the screen, of size ({0, 0}: its
    // own Size), resizable or not, then shows it and settles.
    void ShowTopWindow(MControl& window, char const* caption, MVector2DT<int> size = {0, 0},
                       MVector2DT<int> position = {40, 40}, char resizable = 0);

    MTestDataHome dataHome;
    MFakeRunLoop loop;
    MWindowsModule module;
    MWindowSystemX11& system;
    MTestStyle& style;
    MControl& root;

private:
    std::int32_t savedEnableGPU = 0;
};
