/*
 * Acts on an X server as a client separate from the GUI under test: it makes host windows, reads
 * back what the server holds, fakes input, and starts and pumps the GUI itself. The two sides have
 * separate connections, between which X promises no order, so a request that only sends is
 * followed by a round trip before the caller goes on. Queries wait for their own reply, which XCB
 * allocates and which is freed here. The GUI's side takes in its X events when Tick, Settle or
 * WaitFor pumps it, so a test acts through the display first and pumps afterwards.
 */
#include "support/gui/MX11TestDisplay.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <poll.h>
#include <xcb/xtest.h>

#include "core/MControl.h"
#include "core/MWindows.h"
#include "support/gui/MTestGui.h"
#include "runtime/MException.h"
#include "windowsystem/MWindowSystemX11.h"

namespace MX11TestDisplayOpen
{
// A connection to DISPLAY, tried a few times: a server that resets when its
// last client leaves refuses connections while it does (null after the
// last try).
xcb_connection_t* Connect(int* screen)
{
    // Ten attempts with 20 ms between them: attempts 0 to 8 sleep after failing and attempt 9
    // gives up, so a server that stays away costs about 180 ms of sleep.
    for (int attempt = 0;; ++attempt)
    {
        xcb_connection_t* const connection = xcb_connect(nullptr, screen);
        // xcb_connect returns an object even when it fails, so the error has to be asked for, and
        // a failed connection still has to be disconnected to free it.
        if (xcb_connection_has_error(connection) == 0)
            return connection;
        xcb_disconnect(connection);
        if (attempt == 9)
            return nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
} // namespace MX11TestDisplayOpen

// Opens a real connection and closes it again, because a set DISPLAY does not show that a server
// answers there.
std::string MX11TestDisplay::Unavailable()
{
    char const* const name = std::getenv("DISPLAY");
    if (name == nullptr || *name == 0)
        return "DISPLAY is not set: the X11 tests need an X server (scripts/test starts Xvfb)";
    xcb_connection_t* const probe = MX11TestDisplayOpen::Connect(nullptr);
    if (probe == nullptr)
        return std::string("the X display ") + name + " cannot be opened";
    // If the probe was the only client, closing it can make the server reset; the retries in
    // Connect carry the next connection over that moment.
    xcb_disconnect(probe);
    return "";
}

MX11TestDisplay::MX11TestDisplay()
{
    // Receives the screen number that DISPLAY names: 0 for ":0", 1 for ":0.1".
    int number = 0;
    connection = MX11TestDisplayOpen::Connect(&number);
    if (connection == nullptr)
        throw MException(MStringT<60>("Could not open the X display."));
    // XCB has no access by index, so the iterator is stepped number times. The screen it ends on
    // lies inside the connection's setup data: it is not freed separately and is valid only until
    // the disconnect.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < number && it.rem > 0; ++i)
        xcb_screen_next(&it);
    screen = it.data;
}

MX11TestDisplay::~MX11TestDisplay()
{
    // Only windows still in made are destroyed here; Destroy takes its window off the list, so
    // that no id is destroyed twice.
    for (xcb_window_t window : made)
        xcb_destroy_window(connection, window);
    xcb_disconnect(connection);
}

std::string MX11TestDisplay::Vendor() const
{
    xcb_setup_t const* const setup = xcb_get_setup(connection);
    // The vendor string in the setup data is not null-terminated, so its length has to come with
    // it.
    return std::string(xcb_setup_vendor(setup), std::size_t(xcb_setup_vendor_length(setup)));
}

xcb_atom_t MX11TestDisplay::Atom(char const* name) const
{
    // The 0 (only_if_exists) makes the server create an atom it does not know yet, so a test may
    // ask for a name before the GUI has used it. XCB_NONE then means that no reply came.
    xcb_intern_atom_reply_t* const reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    xcb_atom_t const atom = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// The server handles the requests of one connection in order, so the reply to this cheap query
// shows that all requests sent before it are done. Waiting for the reply also flushes them. An
// error of an earlier unchecked request is not reported here: it lands in the event queue.
void MX11TestDisplay::Sync() const
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

xcb_window_t MX11TestDisplay::CreateHostParent(int width, int height)
{
    xcb_window_t const window = xcb_generate_id(connection);
    std::uint32_t const values[] = {screen->black_pixel};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, std::uint16_t(width),
                      std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    xcb_map_window(connection, window);
    made.push_back(window);
    // The id is about to be used on another connection, where it would be unknown until the server
    // has created the window.
    Sync();
    return window;
}

void MX11TestDisplay::Resize(xcb_window_t window, int width, int height)
{
    // The values must stand in the order of the mask's bits, width before height, whatever order
    // the mask is written in.
    std::uint32_t const values[] = {std::uint32_t(width), std::uint32_t(height)};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    Sync();
}

void MX11TestDisplay::Destroy(xcb_window_t window)
{
    xcb_destroy_window(connection, window);
    // A window that was not made by CreateHostParent is destroyed all the same and leaves the list
    // as it is.
    for (std::size_t i = 0; i < made.size(); ++i)
        if (made[i] == window)
            made.erase(made.begin() + std::ptrdiff_t(i));
    Sync();
}

// A window that is already gone gives an empty list, the same as a window without children; Exists
// tells the two apart.
std::vector<xcb_window_t> MX11TestDisplay::Children(xcb_window_t window) const
{
    std::vector<xcb_window_t> children;
    xcb_generic_error_t* error = nullptr;
    xcb_query_tree_reply_t* const tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), &error);
    std::free(error);
    if (tree != nullptr)
    {
        xcb_window_t const* const list = xcb_query_tree_children(tree);
        // The children lie inside the reply, so they are copied out before it is freed.
        children.assign(list, list + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    return children;
}

bool MX11TestDisplay::IsMapped(xcb_window_t window) const
{
    xcb_generic_error_t* error = nullptr;
    xcb_get_window_attributes_reply_t* const reply =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), &error);
    std::free(error);
    // A window that is mapped under an unmapped ancestor (unviewable) counts as mapped too.
    bool const mapped = reply != nullptr && reply->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(reply);
    return mapped;
}

bool MX11TestDisplay::IsOverrideRedirect(xcb_window_t window) const
{
    xcb_get_window_attributes_reply_t* const reply =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    bool const set = reply != nullptr && reply->override_redirect != 0;
    std::free(reply);
    return set;
}

MRectT<int> MX11TestDisplay::Placement(xcb_window_t window) const
{
    xcb_get_geometry_reply_t* const g =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    MRectT<int> r(0, 0, -1, -1);
    // X gives a position and a size, the rectangle wants inclusive corners: x 10 and width 320
    // become left 10 and right 329. The default has a width of 0 by the same reckoning.
    if (g != nullptr)
        r = MRectT<int>(g->x, g->y, g->x + g->width - 1, g->y + g->height - 1);
    std::free(g);
    return r;
}

// Finds out by trying: the server refuses a grab while another client, such as the GUI under test,
// holds the device. On success this connection has the grab itself for a moment, so it must be
// released before the GUI tries for it again.
bool MX11TestDisplay::OthersCanGrab(bool keyboard)
{
    xcb_grab_pointer_reply_t* const pointer =
        xcb_grab_pointer_reply(connection,
                               xcb_grab_pointer(connection, 0, Root(), XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                               nullptr);
    bool free = pointer != nullptr && pointer->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(pointer);
    if (keyboard)
    {
        xcb_grab_keyboard_reply_t* const keys = xcb_grab_keyboard_reply(
            connection,
            xcb_grab_keyboard(connection, 0, Root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
            nullptr);
        // The keyboard is tried even when the pointer was refused, but the answer is true only if
        // both grabs succeeded.
        free = free && keys != nullptr && keys->status == XCB_GRAB_STATUS_SUCCESS;
        std::free(keys);
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
    }
    // Ungrabbing after a refused grab does nothing, since X releases only the asking client's own
    // grab. The Sync after it makes sure the devices are free on return.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    Sync();
    return free;
}

bool MX11TestDisplay::Exists(xcb_window_t window) const
{
    // Geometry can be read for unmapped windows as well, so a hidden window still exists here.
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* const reply =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), &error);
    std::free(error);
    bool const exists = reply != nullptr;
    std::free(reply);
    return exists;
}

MVector2DT<int> MX11TestDisplay::OnRoot(MControl& window) const
{
    MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
    if (d == nullptr)
        return {-1, -1};
    // The server translates the view's own (0, 0), so parents in between, such as a window
    // manager's frame, are accounted for.
    xcb_translate_coordinates_reply_t* const at = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, d->View, Root(), 0, 0), nullptr);
    if (at == nullptr)
        return {-1, -1};
    MVector2DT<int> const corner(at->dst_x, at->dst_y);
    std::free(at);
    return corner;
}

std::vector<std::uint32_t> MX11TestDisplay::ReadPixels(xcb_window_t window, int width, int height) const
{
    std::vector<std::uint32_t> pixels;
    xcb_generic_error_t* error = nullptr;
    // The server refuses this for a window that is not viewable, or when the area reaches outside
    // it; the result is then empty.
    xcb_get_image_reply_t* const image =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, std::uint16_t(width),
                                          std::uint16_t(height), ~0u),
                            &error);
    std::free(error);
    if (image == nullptr)
        return pixels;
    bool const lsb = xcb_get_setup(connection)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    std::uint8_t const* const data = xcb_get_image_data(image);
    std::size_t const bytes = std::size_t(xcb_get_image_data_length(image));
    // The loop reads four bytes per pixel, so it runs only when the server sent that many: 320 x
    // 300 needs 384000 bytes. A shorter image, as from a screen with 16 bits per pixel, gives an
    // empty result instead of a read past its end.
    if (bytes >= std::size_t(width) * std::size_t(height) * 4u)
        for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i)
        {
            // The byte order is the server's, not this machine's. The pixel 0x112233 arrives as 33
            // 22 11 xx with the low byte first and as xx 11 22 33 with the high byte first; the
            // unused byte is left out either way.
            std::uint8_t const* p = data + i * 4u;
            pixels.push_back(lsb ? (std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0])
                                 : (std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]));
        }
    std::free(image);
    return pixels;
}

std::vector<std::uint32_t> MX11TestDisplay::Property(xcb_window_t window, xcb_atom_t property) const
{
    std::vector<std::uint32_t> values;
    xcb_generic_error_t* error = nullptr;
    // Reads without deleting, whatever the type, and at most 1024 units of 32 bits (4096 bytes);
    // what lies beyond is cut off.
    xcb_get_property_reply_t* const reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), &error);
    std::free(error);
    if (reply == nullptr)
        return values;
    int const length = xcb_get_property_value_length(reply);
    auto const* const bytes = static_cast<std::uint8_t const*>(xcb_get_property_value(reply));
    // The length is in bytes, so two 32-bit values give 8 and the loop runs at 0 and 4. A property
    // that does not exist comes back with format 0 and gives an empty result, as does format 16.
    if (reply->format == 32)
        for (int i = 0; i + 4 <= length; i += 4)
        {
            std::uint32_t v = 0;
            std::memcpy(&v, bytes + i, 4);
            values.push_back(v);
        }
    else if (reply->format == 8)
        values.assign(bytes, bytes + length);
    std::free(reply);
    return values;
}

void MX11TestDisplay::SetProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, int format,
                                  std::vector<std::uint32_t> const& values)
{
    // The count is in units of format, not bytes: with format 32 each entry of values is one unit.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, type, std::uint8_t(format),
                        std::uint32_t(values.size()), values.data());
    Sync();
}

void MX11TestDisplay::SetText(xcb_window_t window, xcb_atom_t property, std::string const& text)
{
    // Format 8 makes the count a number of bytes; the terminating null is not stored.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_STRING, 8,
                        std::uint32_t(text.size()), text.data());
    Sync();
}

void MX11TestDisplay::DeleteProperty(xcb_window_t window, xcb_atom_t property)
{
    xcb_delete_property(connection, window, property);
    Sync();
}

void MX11TestDisplay::SendClientMessage(xcb_window_t window, xcb_atom_t type, std::vector<std::uint32_t> const& data)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = type;
    // A message carries exactly five 32-bit values. Missing ones stay 0 from the initialization
    // above, and those past the fifth are dropped.
    for (std::size_t i = 0; i < data.size() && i < 5; ++i)
        message.data.data32[i] = data[i];
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char const*>(&message));
    Sync();
}

void MX11TestDisplay::WarpPointer(int x, int y)
{
    // With no source window the move is unconditional, and x and y are absolute positions on the
    // root window.
    xcb_warp_pointer(connection, XCB_NONE, screen->root, 0, 0, 0, 0, std::int16_t(x), std::int16_t(y));
    Sync();
}

void MX11TestDisplay::FakeButton(int button, bool press)
{
    // Press and release are separate events, so a click takes two calls, and a button stays down
    // on the server until its release is sent.
    xcb_test_fake_input(connection, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, std::uint8_t(button),
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    Sync();
}

// XTest takes keycodes, not keysyms, so the server's keymap is searched backwards for the first
// key that has the keysym in any of its columns. The column is not kept: a keysym on a shifted
// level presses only its key, and the test has to hold Shift itself.
void MX11TestDisplay::FakeKey(std::uint32_t keysym, bool press)
{
    xcb_setup_t const* const setup = xcb_get_setup(connection);
    std::uint8_t const first = setup->min_keycode;
    // Both ends count: keycodes 8 to 255 are 248 keys.
    std::uint8_t const count = std::uint8_t(setup->max_keycode - first + 1);
    xcb_get_keyboard_mapping_reply_t* const map =
        xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, first, count), nullptr);
    if (map == nullptr)
        return;
    xcb_keysym_t const* const syms = xcb_get_keyboard_mapping_keysyms(map);
    int const perCode = map->keysyms_per_keycode;
    std::uint8_t code = 0;
    // The table has perCode keysyms for each key in turn. With first 8 and perCode 7, index 212
    // belongs to key 8 + 212 / 7 = 38. Code 0 can stand for "not found" because X keycodes start
    // at 8.
    for (int i = 0; i < int(count) * perCode && code == 0; ++i)
        if (syms[i] == keysym)
            code = std::uint8_t(first + i / perCode);
    std::free(map);
    if (code == 0)
    {
        // A key that cannot be typed would leave the test waiting for what
        // it never sends: the keymap is not the one the test needs.
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%x", unsigned(keysym));
        ADD_FAILURE() << "no key of the server's keymap types keysym " << hex;
        return;
    }
    xcb_test_fake_input(connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    Sync();
}

void MX11TestDisplay::SetInputFocus(xcb_window_t window)
{
    // If the window goes away or is unmapped, the focus falls back to PointerRoot. The server
    // refuses focus to a window that is not viewable, which this call does not report; InputFocus
    // shows what holds.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    Sync();
}

xcb_window_t MX11TestDisplay::InputFocus() const
{
    xcb_get_input_focus_reply_t* const reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    xcb_window_t const focus = reply != nullptr ? reply->focus : XCB_NONE;
    std::free(reply);
    return focus;
}

void MX11TestDisplay::Move(xcb_window_t window, int x, int y)
{
    // A negative position survives the cast, as the server reads these values as signed.
    std::uint32_t const values[] = {std::uint32_t(x), std::uint32_t(y)};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    Sync();
}

// The two seconds cover the whole call, however many other events arrive. Since those are dropped
// for good, a test waiting for two events must ask for them in the order in which they come, or
// take both in one done().
xcb_generic_event_t* MX11TestDisplay::WaitForEvent(std::function<bool(xcb_generic_event_t const&)> const& done)
{
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;)
    {
        // The queue is emptied before the poll below: an earlier Sync may already have read the
        // event off the socket, and the descriptor would then not wake for it.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        {
            if (done(*event))
                return event;
            std::free(event);
        }
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        // On a broken connection poll would return at once each time, so the loop would spin until
        // the deadline.
        if (left <= 0 || xcb_connection_has_error(connection))
            return nullptr;
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&fd, 1, int(left));
    }
}

bool MX11TestDisplay::SelectEvents(xcb_window_t window, std::uint32_t mask)
{
    // The checked form brings a refusal back here, for instance when another client already holds
    // the root's substructure redirection. It waits for the server, so no Sync is needed. The mask
    // replaces what this client had selected on the window before.
    xcb_generic_error_t* const error = xcb_request_check(
        connection, xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask));
    bool const ok = error == nullptr;
    std::free(error);
    return ok;
}

std::vector<std::uint32_t> MX11TestDisplay::WaitForClientMessage(xcb_atom_t type)
{
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;)
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection))
        {
            std::vector<std::uint32_t> data;
            // The top bit marks events that came through SendEvent: a client message, type 33,
            // then arrives as 161, and the mask turns it back into 33.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
            {
                auto const* message = reinterpret_cast<xcb_client_message_event_t const*>(event);
                if (message->type == type)
                    data.assign(message->data.data32, message->data.data32 + 5);
            }
            std::free(event);
            // A match always fills in five values, even if all are 0, so empty means that this
            // event was not the one.
            if (!data.empty())
                return data;
        }
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0 || xcb_connection_has_error(connection))
            return {};
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&fd, 1, int(left));
    }
}

// --- The test GUI -----------------------------------------------------------------

namespace MX11TestGuiStart
{
// The unnamed loop parameter has a purpose: its argument, the call of Current, must be evaluated
// before this body runs, so the fake loop is current by the time the GUI starts.
MControl& Start(MFakeRunLoop&, MWindowsModule& module, MWindowSystemX11& system, MTestStyle& style)
{
    // Starting the GUI gives the plug-in's unset message hooks the message
    // box, which waits for a user; tests set hooks that write to standard
    // error while it starts (a failure is shown from inside) and put them
    // back afterwards, so that no message blocks the run.
    MTestMessages const keep;
    module.InitMWindows(nullptr, &style, &system);
    return *module.RootControl;
}

MFakeRunLoop& Current(MFakeRunLoop& loop)
{
    loop.MakeCurrent();
    return loop;
}
} // namespace MX11TestGuiStart

// Members are initialized in the order of their declaration, so root has to stay after loop,
// module, system and style, all of which its initializer uses.
MX11TestGui::MX11TestGui()
    : system(*new MWindowSystemX11), style(*new MTestStyle),
      root(MX11TestGuiStart::Start(MX11TestGuiStart::Current(loop), module, system, style))
{
    // The switch is shared beyond this object, so its value is kept here and put back by the
    // destructor, which does so while module is still alive.
    savedEnableGPU = MWindows::EnableGPU;
    MWindows::EnableGPU = 0;
}

MX11TestGui::~MX11TestGui()
{
    MWindows::EnableGPU = savedEnableGPU;
}

void MX11TestGui::Tick()
{
    loop.Advance(MWindows::GetTimerPeriod());
    system.Pump();
}

void MX11TestGui::Settle()
{
    // The first pump handles what is waiting, the round trip brings in the events the server had
    // for the requests made so far, and the second pump handles those.
    system.Pump();
    system.GetConnection()->Sync();
    system.Pump();
}

void MX11TestGui::ShowTopWindow(MControl& window, char const* caption, MVector2DT<int> size, MVector2DT<int> position,
                                char resizable)
{
    window.MakeWindow(nullptr, MStringT<60>(caption), resizable, position, size, 0);
    window.Show();
    Settle();
}

// Only X events are waited for: loop is not advanced, so a condition that depends on a GUI tick
// needs Tick instead.
bool MX11TestGui::WaitFor(std::function<bool()> const& done)
{
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    system.GetConnection()->Sync();
    for (;;)
    {
        system.Pump();
        // Tested after each pump and before the deadline, so done() is asked at least once, and
        // once more after the last wait.
        if (done())
            return true;
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fd{system.GetConnection()->GetFd(), POLLIN, 0};
        ::poll(&fd, 1, int(left));
    }
}

// --- Keymaps ----------------------------------------------------------------------

MX11TestKeymap::MX11TestKeymap(std::string const& layout) : holder(MX11TestDisplayOpen::Connect(nullptr))
{
    // Without a connection to hold the server, setxkbmap is not run and Ok() stays false.
    if (holder == nullptr)
        return;
    std::string const command = "setxkbmap " + layout + " >/dev/null 2>&1";
    ok = std::system("command -v setxkbmap >/dev/null 2>&1") == 0 && std::system(command.c_str()) == 0;
}

MX11TestKeymap::~MX11TestKeymap()
{
    // Restored only if it was changed. The empty -option clears options that layout may have
    // added, which setxkbmap would otherwise keep. The holder is closed after this.
    if (ok) [[maybe_unused]]
        int const ignored = std::system("setxkbmap us -option '' >/dev/null 2>&1");
    if (holder != nullptr)
        xcb_disconnect(holder);
}

void MX11TestDisplay::PinDriDrivers()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*)
        {
            // The main program is listed with an empty name, and the length test passes over it.
            char const* const name = info->dlpi_name;
            std::size_t const n = name != nullptr ? std::strlen(name) : 0;
            // RTLD_NOLOAD loads nothing new: it finds the library already in memory and adds
            // RTLD_NODELETE to it. The suffix has 7 characters, so for "swrast_dri.so" (13) the
            // comparison starts at 6.
            if (n > 7 && std::strcmp(name + n - 7, "_dri.so") == 0)
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            // 0 lets the walk go on to the next library.
            return 0;
        },
        nullptr);
}
