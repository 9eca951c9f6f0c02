#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "geometry/MRect.h"

typedef struct _XDisplay Display;

// The atoms the window system uses, interned once per connection.
struct MX11Atom
{
    enum Enum : int
    {
        WmProtocols,
        WmDeleteWindow,
        WmState,
        WmChangeState,
        MotifWmHints,
        NetWmWindowType,
        NetWmWindowTypeDialog,
        NetWmWindowTypePopupMenu,
        NetWmState,
        NetWmStateModal,
        NetActiveWindow,
        NetWmMoveResize,
        NetSupportingWmCheck,
        NetWorkArea,
        NetWmName,
        Utf8String,
        XEmbed,
        XEmbedInfo,
        XdndAware,
        XdndEnter,
        XdndPosition,
        XdndStatus,
        XdndLeave,
        XdndDrop,
        XdndFinished,
        XdndSelection,
        XdndTypeList,
        XdndActionCopy,
        TextUriList,
        Incr,
        // The property our drops' data is converted into.
        DropData,
        Count
    };
};

// While it lives, errors of Xlib requests on the connection's display are
// logged and forgotten instead of reaching the process's Xlib error handler
// (the host's, or Xlib's default, which ends the process); the handler
// before it is put back when it goes, after a round trip that collects the
// errors of the requests made meanwhile. Only around our own Xlib calls.
class MX11XlibErrorTrap
{
public:
    explicit MX11XlibErrorTrap(Display* display);
    ~MX11XlibErrorTrap();
    MX11XlibErrorTrap(MX11XlibErrorTrap const&) = delete;
    MX11XlibErrorTrap& operator=(MX11XlibErrorTrap const&) = delete;

private:
    Display* display;
    void* previous;
};

// One connection to the X server named by DISPLAY. Xlib opens it (GLX and
// Xcursor need an Xlib display) and hands the event queue to xcb, so that
// every event and every error of our own requests comes back through
// PollEvent and the host's Xlib error handler is never touched. Answers
// the questions the window system asks of the server: atoms, the root
// window and its visual, the extensions, the screens and the desktop
// settings. Main thread only.
class MX11Connection
{
public:
    // Throws MException "Could not open the X display." when there is no
    // display to open (DISPLAY unset or the server unreachable).
    MX11Connection();
    ~MX11Connection();
    MX11Connection(MX11Connection const&) = delete;
    MX11Connection& operator=(MX11Connection const&) = delete;

    xcb_connection_t* GetConnection() const { return connection; }
    Display* GetDisplay() const { return display; }
    int GetFd() const;
    xcb_screen_t* GetScreen() const { return screen; }
    xcb_window_t GetRoot() const { return screen->root; }
    xcb_atom_t GetAtom(MX11Atom::Enum atom) const { return atoms[atom]; }
    // The server's vendor string.
    std::string GetVendor() const;
    bool HasSharedMemory() const { return sharedMemory; }
    // RandR 1.5 or later: monitors can be asked for.
    bool HasRandR() const { return randr; }
    // Whether the root visual takes 32-bit pixels with 8-bit red, green and
    // blue at bits 16, 8 and 0 (every TrueColor display of depth 24 or 32);
    // images are sent only then.
    bool HasRGBPixels() const { return rgbPixels; }
    // The byte order of image pixels: least significant byte first.
    bool IsLsbFirst() const { return lsbFirst; }
    // The largest request in bytes.
    std::uint32_t GetMaximumRequestBytes() const;

    // "Xft.dpi" of the root's RESOURCE_MANAGER text; 0 without one.
    double GetXftDpi() const;
    // The monitors (RandR), the primary one first, as inclusive rectangles;
    // without RandR or monitors the root window's rectangle.
    std::vector<MRectT<int>> GetMonitors() const;
    // The first desktop's work area (_NET_WORKAREA); false without one.
    bool GetWorkArea(MRectT<int>& area) const;
    // A window manager that follows the EWMH is running
    // (_NET_SUPPORTING_WM_CHECK on the root).
    bool HasWindowManager() const;
    // The bytes of a property (any type), at most maxLongs 32-bit units;
    // empty when it is missing.
    std::vector<std::uint8_t> GetProperty(xcb_window_t window, xcb_atom_t property, std::uint32_t maxLongs) const;

    // Asks the window manager to iconify a top-level window.
    void Iconify(xcb_window_t window) const;
    void Flush() const;
    // A round trip: every request sent before has been processed.
    void Sync() const;
    // The next queued event without waiting (free() it), or null: first
    // those handed back with DeferEvent, in their order.
    xcb_generic_event_t* PollEvent() const;
    // Queues an event (malloc'ed, as xcb gives them) that a nested wait
    // read but does not handle, for the next PollEvent.
    void DeferEvent(xcb_generic_event_t* event) { deferred.push_back(event); }
    // The connection broke (the server went away).
    bool HasError() const;

private:
    Display* display = nullptr;
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_atom_t atoms[MX11Atom::Count] = {};
    bool sharedMemory = false;
    bool randr = false;
    bool rgbPixels = false;
    bool lsbFirst = true;
    mutable std::deque<xcb_generic_event_t*> deferred;
};
