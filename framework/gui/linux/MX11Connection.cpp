/*
 * Opens the X display through Xlib, takes the xcb connection beneath it and gives xcb the event
 * queue, then gathers the screen, pixel layout, atoms and extension versions once in the
 * constructor. The later queries about the desktop go through GetProperty or RandR and ask the
 * server anew at each call. Events come out of PollEvent, which empties the deferred queue before
 * it turns to the connection. Xlib and xcb requests share one connection, so Flush and Sync push
 * out Xlib's buffer first.
 */
#include "MX11Connection.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/randr.h>
#include <xcb/shm.h>

#include "runtime/MException.h"

namespace MX11ConnectionNames
{
// Indexed by MX11Atom::Enum, so both lists must keep the same order. A missing name would leave a
// null pointer at the end, which the constructor would pass to strlen.
char const* const AtomNames[MX11Atom::Count] = {"WM_PROTOCOLS",
                                                "WM_DELETE_WINDOW",
                                                "WM_STATE",
                                                "WM_CHANGE_STATE",
                                                "_MOTIF_WM_HINTS",
                                                "_NET_WM_WINDOW_TYPE",
                                                "_NET_WM_WINDOW_TYPE_DIALOG",
                                                "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                                                "_NET_WM_STATE",
                                                "_NET_WM_STATE_MODAL",
                                                "_NET_ACTIVE_WINDOW",
                                                "_NET_WM_MOVERESIZE",
                                                "_NET_SUPPORTING_WM_CHECK",
                                                "_NET_WORKAREA",
                                                "_NET_WM_NAME",
                                                "UTF8_STRING",
                                                "_XEMBED",
                                                "_XEMBED_INFO",
                                                "XdndAware",
                                                "XdndEnter",
                                                "XdndPosition",
                                                "XdndStatus",
                                                "XdndLeave",
                                                "XdndDrop",
                                                "XdndFinished",
                                                "XdndSelection",
                                                "XdndTypeList",
                                                "XdndActionCopy",
                                                "text/uri-list",
                                                "INCR",
                                                "_DRIFT_XDND_DATA"};

// The value of "Xft.dpi" in a resource text ("name:\tvalue" lines); 0
// without one. Numbers are read without the C locale.
double ParseXftDpi(std::string const& text)
{
    // For "Xft.dpi:\t96" the colon is at 7, the value starts at 9 and the result is 96. The first
    // line with that name decides, even when its number is unusable.
    std::size_t line = 0;
    while (line < text.size())
    {
        std::size_t end = text.find('\n', line);
        // The last line may lack its newline; line then becomes size + 1, which ends the loop.
        if (end == std::string::npos)
            end = text.size();
        std::string const entry = text.substr(line, end - line);
        line = end + 1;
        std::size_t const colon = entry.find(':');
        if (colon == std::string::npos)
            continue;
        std::size_t nameEnd = colon;
        while (nameEnd > 0 && (entry[nameEnd - 1] == ' ' || entry[nameEnd - 1] == '\t'))
            --nameEnd;
        if (entry.compare(0, nameEnd, "Xft.dpi") != 0 || nameEnd != 7)
            continue;
        // from_chars does not skip leading blanks itself.
        std::size_t value = colon + 1;
        while (value < entry.size() && (entry[value] == ' ' || entry[value] == '\t'))
            ++value;
        double dpi = 0.0;
        auto const [ptr, ec] = std::from_chars(entry.data() + value, entry.data() + entry.size(), dpi);
        (void)ptr;
        // Text after the number is tolerated. The range check also turns away infinities and NaN.
        if (ec == std::errc() && dpi > 0.0 && dpi < 10000.0)
            return dpi;
        return 0.0;
    }
    return 0.0;
}
} // namespace MX11ConnectionNames

namespace MX11ConnectionErrors
{
// Xlib ignores the returned value; what matters is that the handler returns, so that the process
// goes on.
int LogError(Display*, XErrorEvent* error)
{
    std::fprintf(stderr, "X11 window system: Xlib error %u (request %u) on 0x%lx\n", unsigned(error->error_code),
                 unsigned(error->request_code), static_cast<unsigned long>(error->resourceid));
    return 0;
}
} // namespace MX11ConnectionErrors

// Xlib has one error handler for the whole process, so traps must end in the reverse order of
// their creation, as scoped locals do. Otherwise an outdated handler would be put back.
MX11XlibErrorTrap::MX11XlibErrorTrap(Display* display)
    : display(display), previous(reinterpret_cast<void*>(XSetErrorHandler(&MX11ConnectionErrors::LogError)))
{
}

MX11XlibErrorTrap::~MX11XlibErrorTrap()
{
    // Errors arrive later than the requests that cause them, so the sync has to come before the
    // old handler returns.
    XSync(display, False);
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous));
}

namespace MX11ConnectionNames
{
// XOpenDisplay, tried up to ten times 20 ms apart: a server refuses
// connections for a moment while it resets after its last client left
// (Xvfb does without -noreset), which is no reason for a GUI not to start.
// Null when every try failed.
Display* OpenDisplay(char const* name)
{
    for (int attempt = 0;; ++attempt)
    {
        if (Display* const display = XOpenDisplay(name))
            return display;
        // Tested before the sleep: ten tries have nine waits between them, 180 ms in all.
        if (attempt == 9)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
} // namespace MX11ConnectionNames

MX11Connection::MX11Connection()
{
    char const* const name = std::getenv("DISPLAY");
    if (name == nullptr || *name == 0 || (display = MX11ConnectionNames::OpenDisplay(name)) == nullptr)
        throw MException(MStringT<60>("Could not open the X display."));
    connection = XGetXCBConnection(display);
    // Must come before any event is read; otherwise Xlib would keep events in its own queue, where
    // PollEvent does not look.
    XSetEventQueueOwner(display, XCBOwnsEventQueue);
    xcb_setup_t const* const setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    // The setup lists the screens in order, so the default one is reached by stepping to its
    // number.
    for (int i = 0; i < DefaultScreen(display) && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    screen = screens.data;
    lsbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;

    // The root visual's pixel layout.
    bool thirtyTwoBits = false;
    // Depth does not give the storage size: pixels of depth 24 may take 24 or 32 bits, and only
    // the pixmap formats tell which.
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0; xcb_format_next(&f))
        if (f.data->depth == screen->root_depth && f.data->bits_per_pixel == 32)
            thirtyTwoBits = true;
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0; xcb_depth_next(&d))
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual)
                rgbPixels = thirtyTwoBits && v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                            v.data->red_mask == 0xff0000u && v.data->green_mask == 0xff00u &&
                            v.data->blue_mask == 0xffu;

    // The atom requests all go out before the first reply is awaited, so the 31 names cost about
    // one round trip instead of 31.
    xcb_intern_atom_cookie_t cookies[MX11Atom::Count];
    for (int i = 0; i < MX11Atom::Count; ++i)
        cookies[i] = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(MX11ConnectionNames::AtomNames[i])),
                                     MX11ConnectionNames::AtomNames[i]);
    xcb_shm_query_version_cookie_t const shmCookie = xcb_shm_query_version(connection);
    xcb_randr_query_version_cookie_t const randrCookie = xcb_randr_query_version(connection, 1, 5);
    // A request without a reply leaves its atom at 0, which is XCB_ATOM_NONE.
    for (int i = 0; i < MX11Atom::Count; ++i)
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr))
        {
            atoms[i] = reply->atom;
            std::free(reply);
        }
    if (xcb_shm_query_version_reply_t* reply = xcb_shm_query_version_reply(connection, shmCookie, nullptr))
    {
        sharedMemory = true;
        std::free(reply);
    }
    if (xcb_randr_query_version_reply_t* reply = xcb_randr_query_version_reply(connection, randrCookie, nullptr))
    {
        // The server may answer with a lower version than the one asked for. With 1.4 randr stays
        // false and GetMonitors falls back to the root rectangle.
        randr = reply->major_version > 1 || (reply->major_version == 1 && reply->minor_version >= 5);
        std::free(reply);
    }
}

MX11Connection::~MX11Connection()
{
    // PollEvent passes ownership to its caller; events still queued here belong to the connection.
    for (xcb_generic_event_t* event : deferred)
        std::free(event);
    // Also closes the xcb connection, which Xlib owns, so there must be no xcb_disconnect.
    XCloseDisplay(display);
}

// Events may already wait in the deferred queue or in xcb's own while this descriptor is quiet,
// for instance after a reply was read. Waiting on it is therefore only sound once PollEvent has
// returned null.
int MX11Connection::GetFd() const
{
    return xcb_get_file_descriptor(connection);
}

std::string MX11Connection::GetVendor() const
{
    xcb_setup_t const* const setup = xcb_get_setup(connection);
    // The vendor text in the setup data has no terminating zero, hence the explicit length.
    return std::string(xcb_setup_vendor(setup), std::size_t(xcb_setup_vendor_length(setup)));
}

std::uint32_t MX11Connection::GetMaximumRequestBytes() const
{
    // xcb counts in units of four bytes: 65535 units are 262140 bytes.
    return xcb_get_maximum_request_length(connection) * 4u;
}

std::vector<std::uint8_t> MX11Connection::GetProperty(xcb_window_t window, xcb_atom_t property,
                                                      std::uint32_t maxLongs) const
{
    std::vector<std::uint8_t> bytes;
    // Reads from offset 0 and leaves the property in place. A value longer than maxLongs units is
    // cut without notice.
    xcb_get_property_cookie_t const cookie =
        xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxLongs);
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* const reply = xcb_get_property_reply(connection, cookie, &error);
    std::free(error); // a window that is gone has no properties
    if (reply != nullptr)
    {
        // The length is in bytes whatever the property's format. xcb stores 32-bit items in four
        // bytes each, unlike Xlib's longs, so GetWorkArea and HasWindowManager can copy them
        // straight into 32-bit variables.
        int const length = xcb_get_property_value_length(reply);
        // A missing property still brings a reply, with type None.
        if (reply->type != XCB_NONE && length > 0)
        {
            auto const* const value = static_cast<std::uint8_t const*>(xcb_get_property_value(reply));
            bytes.assign(value, value + length);
        }
        std::free(reply);
    }
    return bytes;
}

double MX11Connection::GetXftDpi() const
{
    // Takes up to 65536 units, or 262144 bytes. Reading the property each time shows changes made
    // since the display was opened, which Xlib's own copy of the string would not.
    std::vector<std::uint8_t> const text = GetProperty(GetRoot(), XCB_ATOM_RESOURCE_MANAGER, 1u << 16);
    return MX11ConnectionNames::ParseXftDpi(std::string(text.begin(), text.end()));
}

std::vector<MRectT<int>> MX11Connection::GetMonitors() const
{
    std::vector<MRectT<int>> monitors;
    if (randr)
    {
        // The last argument asks for active monitors only.
        xcb_randr_get_monitors_cookie_t const cookie = xcb_randr_get_monitors(connection, GetRoot(), 1);
        if (xcb_randr_get_monitors_reply_t* reply = xcb_randr_get_monitors_reply(connection, cookie, nullptr))
        {
            for (xcb_randr_monitor_info_iterator_t m = xcb_randr_get_monitors_monitors_iterator(reply); m.rem > 0;
                 xcb_randr_monitor_info_next(&m))
            {
                // With inclusive edges an empty monitor would get a right or bottom edge before
                // its left or top one.
                if (m.data->width == 0 || m.data->height == 0)
                    continue;
                // A monitor 1920 wide at x = 0 spans 0 to 1919, and its right-hand neighbour
                // starts at 1920.
                MRectT<int> const r(m.data->x, m.data->y, m.data->x + m.data->width - 1,
                                    m.data->y + m.data->height - 1);
                if (m.data->primary)
                    monitors.insert(monitors.begin(), r);
                else
                    monitors.push_back(r);
            }
            std::free(reply);
        }
    }
    // Covers missing RandR, a failed request and a list of nothing but empty monitors, so the
    // result has at least one rectangle.
    if (monitors.empty())
        monitors.emplace_back(0, 0, screen->width_in_pixels - 1, screen->height_in_pixels - 1);
    return monitors;
}

bool MX11Connection::GetWorkArea(MRectT<int>& area) const
{
    // The property holds x, y, width and height for each desktop in turn; four units are the first
    // desktop's.
    std::vector<std::uint8_t> const bytes = GetProperty(GetRoot(), atoms[MX11Atom::NetWorkArea], 4);
    if (bytes.size() < 16)
        return false;
    std::uint32_t v[4];
    std::memcpy(v, bytes.data(), sizeof v);
    if (v[2] == 0 || v[3] == 0)
        return false;
    // 0, 27, 1920, 1053 becomes the inclusive rectangle 0, 27, 1919, 1079. On the false returns
    // above, area is left untouched.
    area = MRectT<int>(int(v[0]), int(v[1]), int(v[0] + v[2]) - 1, int(v[1] + v[3]) - 1);
    return true;
}

bool MX11Connection::HasWindowManager() const
{
    // The root's property can outlive the window manager that set it, so its presence alone proves
    // nothing.
    std::vector<std::uint8_t> const bytes = GetProperty(GetRoot(), atoms[MX11Atom::NetSupportingWmCheck], 1);
    if (bytes.size() < 4)
        return false;
    xcb_window_t check = 0;
    std::memcpy(&check, bytes.data(), sizeof check);
    // The check window must exist and name itself.
    std::vector<std::uint8_t> const again = GetProperty(check, atoms[MX11Atom::NetSupportingWmCheck], 1);
    xcb_window_t self = 0;
    if (again.size() >= 4)
        std::memcpy(&self, again.data(), sizeof self);
    // Without the test for 0, a root property of 0 would match the self that stayed 0 because
    // nothing could be read.
    return self == check && check != 0;
}

void MX11Connection::Iconify(xcb_window_t window) const
{
    // Declared first, so it goes last: its sync follows the flush and makes this call wait for the
    // server.
    MX11XlibErrorTrap const trap(display);
    XIconifyWindow(display, Window(window), DefaultScreen(display));
    Flush();
}

void MX11Connection::Flush() const
{
    // Xlib buffers its requests above xcb, where xcb_flush alone would not reach them.
    XFlush(display);
    xcb_flush(connection);
}

void MX11Connection::Sync() const
{
    // Xlib's pending requests must be on their way before the round trip, or it would not cover
    // them. The focus query serves only because it has a reply; its content is dropped, and free
    // accepts the null of a failed one.
    XFlush(display);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

xcb_generic_event_t* MX11Connection::PollEvent() const
{
    // Deferred events were read earlier than anything still on the connection, so taking them
    // first keeps the server's order.
    if (!deferred.empty())
    {
        xcb_generic_event_t* const event = deferred.front();
        deferred.pop_front();
        return event;
    }
    // Null can also mean a broken connection; HasError tells the two apart.
    return xcb_poll_for_event(connection);
}

bool MX11Connection::HasError() const
{
    return xcb_connection_has_error(connection) != 0;
}
