// The X11 window system's connection and its events: the life of the window
// system, the selection, the pointer and cursors, the pop-up grab and the
// dispatch of what the server sends.
#include "windowsystem/MWindowSystemX11.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <sys/eventfd.h>
#include <unistd.h>

#include "core/MControl.h"
#include "core/MWindows.h"
#include "events/MSystemEventParams.h"
#include "linux/MX11Cursors.h"
#include "linux/MX11Selection.h"
#include "runtime/MException.h"
#include "core/MCursor.h"
#include "windowsystem/MWindowSystemX11Detail.h"

// --- Life -----------------------------------------------------------------------

namespace MWindowSystemX11Shared
{
// The display's shared GL context, for the drawer's globals.
struct Context final : MSharedContextRelease
{
    void Release() override { X11Detail::ReleaseSharedContext(); }
};
} // namespace MWindowSystemX11Shared

MWindowSystemX11::MWindowSystemX11() = default;

// Takes things down from the users of the connection to the connection itself: the selection is
// handed over first, while requests can still be sent, then the windows are released, then the
// shared context and the cursors. MCatchAll keeps a failing hand-over from throwing out of the
// destructor, which would end the process.
MWindowSystemX11::~MWindowSystemX11()
{
    if (selection != nullptr)
    {
        MCatchAll("MWindowSystemX11::~MWindowSystemX11", [this] { selection->HandOver(); });
        selection.reset();
    }
    AttachToRunLoop(nullptr);
    // The descriptors are not deleted here. Clearing their back pointer tells those that live on
    // that this window system is gone.
    for (MX11WindowDescriptor* d : descriptors)
    {
        ReleaseX(*d);
        d->system = nullptr;
    }
    descriptors.clear();
    // The shared context lives on this connection's display, which closes
    // with it.
    X11Detail::ReleaseSharedContext();
    // Uninstalls the service only if it is still this one, so that a service installed by someone
    // else meanwhile is left in place.
    if (MSharedContextRelease::Installed.Get() == &MProcessService<MWindowSystemX11Shared::Context>())
        MSharedContextRelease::Installed.Install(nullptr);
    if (connection != nullptr)
    {
        // Entries of 0 were not loaded and have nothing to free. The requests are merely queued by
        // xcb, hence the flush after them.
        for (xcb_cursor_t& cursor : standardCursors)
            if (cursor != 0)
                xcb_free_cursor(connection->GetConnection(), cursor);
        connection->Flush();
    }
    if (wakeFd >= 0)
        ::close(wakeFd);
}

// Opens no display yet; until Initialize has run, connection is null, which many methods here test
// for.
MWindowSystem* MWindowSystemX11::Create()
{
    return new MWindowSystemX11;
}

int MWindowSystemX11::GetCapabilities() const
{
    return ReportsMouseLeave | LiveMoveResize;
}

MWindowSystem::Info MWindowSystemX11::GetInfo() const
{
    Info info;
    info.Version = 0;
    info.Name = MStringT<60>("X11 window-system");
    if (connection != nullptr)
        info.Description << connection->GetVendor().c_str();
    return info;
}

// The connection comes first because the keyboard is built on it, and its failure is passed on as
// an exception. The steps inside MCatchAll are optional: if they fail, the window system still
// starts, with a factor of 1.0 if none was computed.
void MWindowSystemX11::Initialize(MWindows& windows)
{
    registry = &windows;
    eventSwitches = 3;
    // No display is the caller's to handle: the registry keeps no window
    // system then, and its next start tries again.
    connection = std::make_shared<MX11Connection>();
    keyboard = std::make_unique<MX11Keyboard>(connection->GetConnection());
    MSharedContextRelease::Installed.Install(&MProcessService<MWindowSystemX11Shared::Context>());
    dpiFactor = 1.0;
    MCatchAll("MWindowSystemX11::Initialize",
              [this]
              {
                  if (MWindows::EnableHDPI)
                  {
                      // 96 dpi counts as factor 1: 144 gives 1.5, while 72 would give 0.75 and is
                      // raised to 1.0. A value of 0 or less leaves the factor alone.
                      double const dpi = connection->GetXftDpi();
                      if (dpi > 0.0)
                          dpiFactor = std::max(1.0, dpi / 96.0);
                  }
                  wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
                  AttachToRunLoop(MRunLoop::GetCurrent());
              });
}

// Creates the selection at the first request and returns the same object afterwards. Callers must
// expect null at any call, since a connection that has failed gives null even when the selection
// already exists. The handler may capture this because the selection is owned here and destroyed
// with the window system.
MX11Selection* MWindowSystemX11::GetSelection()
{
    if (connection == nullptr || connection->HasError())
        return nullptr;
    if (selection == nullptr)
    {
        selection = std::make_unique<MX11Selection>(*connection);
        selection->OnDeferred = [this]
        {
            Wake();
        };
    }
    return selection.get();
}

// --- Pointer and cursors --------------------------------------------------------

MX11Cursor::~MX11Cursor()
{
    // The cursor holds the connection weakly, as the MCursor it is attached to may outlive the
    // window system. Once the connection is closed there is nothing to free: the server drops a
    // client's cursors with it.
    if (std::shared_ptr<MX11Connection> const c = connection.lock(); c != nullptr && Cursor != 0)
    {
        xcb_free_cursor(c->GetConnection(), Cursor);
        xcb_flush(c->GetConnection());
    }
}

// Nothing to do: after a button press the X server itself keeps sending the pointer's events to
// the pressed window until the buttons are released.
void MWindowSystemX11::SetMouseCapture(MControl&, char) {}

void MWindowSystemX11::ShowArrowCursor(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    if (d == nullptr || d->View == 0 || connection == nullptr)
        return;
    // If the arrow cannot be loaded this is 0, which X11 takes as no cursor of its own: the window
    // then shows its parent's.
    std::uint32_t const arrow[] = {StandardCursor(0)};
    xcb_change_window_attributes(connection->GetConnection(), d->View, XCB_CW_CURSOR, arrow);
    connection->Flush();
}

void MWindowSystemX11::ReportDropFailure()
{
    X11Detail::WriteToErrorLog("Paste Error: Sorry, the drag & drop operation failed.");
}

// Loads each standard cursor at its first use and keeps it until the destructor frees it. A failed
// load leaves 0 in the table, so the next call tries again.
xcb_cursor_t MWindowSystemX11::StandardCursor(int standard)
{
    if (standard < 0 || standard > 15 || connection == nullptr)
        return 0;
    if (standardCursors[standard] == 0)
    {
        X11Detail::StandardCursorName const& entry = X11Detail::StandardCursors[standard];
        xcb_cursor_t cursor = 0;
        // With two names, the first is tried with -1 instead of a core shape, and the core shape
        // goes with the second name. An entry with one name passes it at once.
        if (entry.second != nullptr)
        {
            cursor = MX11Cursors::LoadThemed(*connection, entry.name, -1);
            if (cursor == 0)
                cursor = MX11Cursors::LoadThemed(*connection, entry.second, entry.coreShape);
        }
        else
            cursor = MX11Cursors::LoadThemed(*connection, entry.name, entry.coreShape);
        standardCursors[standard] = cursor;
    }
    return standardCursors[standard];
}

void MWindowSystemX11::SetMouseCursor(MControl& window, MCursor& cursor, MStdCursor::Enum standard)
{
    // The cursor is set on the top window's view, since a control inside it has no X window of its
    // own to set it on.
    MControl& top = window.Window != nullptr ? *window.Window : window;
    MX11WindowDescriptor* const d = GetDescriptor(top);
    if (d == nullptr || d->View == 0 || connection == nullptr)
        return;
    // The X cursor is made once for each MCursor and kept in its tags. One without a usable image
    // (none, no pixels, or palletized) is kept with 0, so that later calls go straight to the
    // standard cursor without trying again.
    auto* native = dynamic_cast<MX11Cursor*>(cursor.Tags.Get(MX11Cursor::Key));
    if (native == nullptr)
    {
        xcb_cursor_t made = 0;
        if (cursor.Image != nullptr && cursor.Image->Pixels != nullptr && !cursor.Image->Palletized)
            made = MX11Cursors::MakeFromPixels(*connection, cursor.Image->Pixels, cursor.Image->Width,
                                               cursor.Image->Height, cursor.HotSpotX, cursor.HotSpotY);
        native = new MX11Cursor(connection, made);
        // A negative result means the tags did not take the object, so it is deleted here, which
        // also frees its X cursor; the standard one is shown instead.
        if (cursor.Tags.Attach(MX11Cursor::Key, native, true) < 0)
        {
            delete native;
            native = nullptr;
        }
    }
    xcb_cursor_t shown = native != nullptr ? native->Cursor : 0;
    if (shown == 0)
        shown = StandardCursor(int(standard));
    // With neither an own nor a standard cursor the window keeps the one it has.
    if (shown == 0)
        return;
    if (d->ViewObject != nullptr)
        d->ViewObject->CurrentCursor = shown;
    std::uint32_t const values[] = {shown};
    xcb_change_window_attributes(connection->GetConnection(), d->View, XCB_CW_CURSOR, values);
    connection->Flush();
}

// Asks the server and waits for the answer, so each call costs a round trip. A missing reply gives
// 0, 0; free accepts the null.
MVector2DT<int> MWindowSystemX11::GetMouseCursorPos()
{
    if (connection == nullptr)
        return {0, 0};
    xcb_connection_t* const c = connection->GetConnection();
    xcb_query_pointer_reply_t* const p =
        xcb_query_pointer_reply(c, xcb_query_pointer(c, connection->GetRoot()), nullptr);
    MVector2DT<int> result{0, 0};
    if (p != nullptr)
        result = {p->root_x, p->root_y};
    std::free(p);
    return result;
}

// With a view the server gives the position relative to it. Without one it is derived from the
// window's own position: a pointer at 500, 300 and a window at 450, 280 give 50, 20.
MVector2DT<int> MWindowSystemX11::GetWindowMouseCursorPos(MControl& window)
{
    MX11WindowDescriptor* const d = GetDescriptor(window);
    MVector2DT<int> result{0, 0};
    if (d != nullptr && d->View != 0)
    {
        xcb_connection_t* const c = connection->GetConnection();
        xcb_query_pointer_reply_t* const p = xcb_query_pointer_reply(c, xcb_query_pointer(c, d->View), nullptr);
        if (p != nullptr)
            result = {p->win_x, p->win_y};
        std::free(p);
    }
    else
    {
        MVector2DT<int> const screen = GetMouseCursorPos();
        result = {screen.x - window.Position.x, screen.y - window.Position.y};
    }
    if (result.x < -10000 || result.x > 10000)
        return {0, 0};
    return result;
}

// The pointer is not moved, and 0 tells the caller so.
char MWindowSystemX11::SetWindowMouseCursorPos(MControl&, MVector2DT<int>)
{
    return 0;
}

void MWindowSystemX11::ProcessMouseEnterLeave(MControl&, char) {}

// Reports what is held at the moment of the call, which may differ from the state when the event
// being handled was sent. Control maps to the command flag and the first modifier, usually Alt, to
// the option flag. X11 numbers the middle button 2 and the right one 3. Without a reply nothing
// counts as held.
int MWindowSystemX11::GetButtons()
{
    if (connection == nullptr)
        return 0;
    xcb_connection_t* const c = connection->GetConnection();
    xcb_query_pointer_reply_t* const p =
        xcb_query_pointer_reply(c, xcb_query_pointer(c, connection->GetRoot()), nullptr);
    if (p == nullptr)
        return 0;
    std::uint16_t const mask = p->mask;
    std::free(p);
    int flags = 0;
    if (mask & XCB_MOD_MASK_CONTROL)
        flags |= MSystemEventParams::FlagCommand;
    if (mask & XCB_MOD_MASK_1)
        flags |= MSystemEventParams::FlagOption;
    if (mask & XCB_MOD_MASK_SHIFT)
        flags |= MSystemEventParams::FlagShift;
    if (mask & XCB_BUTTON_MASK_1)
        flags |= MSystemEventParams::FlagLeftButton;
    if (mask & XCB_BUTTON_MASK_2)
        flags |= MSystemEventParams::FlagMiddleButton;
    if (mask & XCB_BUTTON_MASK_3)
        flags |= MSystemEventParams::FlagRightButton;
    return flags;
}

// --- Pop-up grab ------------------------------------------------------------------

void MWindowSystemX11::GrabInput(MX11WindowDescriptor& d)
{
    if (connection == nullptr || d.View == 0)
        return;
    // There is one holder at a time; a grab passing to another pop-up is given up first.
    if (grabHolder != nullptr && grabHolder != &d)
        ReleaseInput();
    xcb_connection_t* const c = connection->GetConnection();
    // The pointer with owner events: our other windows (sub-menus, the
    // window under the menu) get their events as usual, everything else is
    // reported to the pop-up. The keyboard without: every key comes here.
    xcb_grab_pointer_cookie_t const pointer =
        xcb_grab_pointer(c, 1, d.View,
                         XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                             XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
    // Both requests are sent before either reply is awaited, which saves a round trip.
    xcb_grab_keyboard_cookie_t const keys =
        xcb_grab_keyboard(c, 0, d.View, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_grab_pointer_reply_t* const pointerReply = xcb_grab_pointer_reply(c, pointer, nullptr);
    xcb_grab_keyboard_reply_t* const keysReply = xcb_grab_keyboard_reply(c, keys, nullptr);
    bool const pointerTaken = pointerReply != nullptr && pointerReply->status == XCB_GRAB_STATUS_SUCCESS;
    bool const keysTaken = keysReply != nullptr && keysReply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(pointerReply);
    std::free(keysReply);
    // Without the pointer a press outside would never reach us: the pop-up
    // then works as a plain window (presses on our own windows still end it).
    if (!pointerTaken || !keysTaken)
    {
        X11Detail::WriteToErrorLog("Could not grab the pointer and keyboard for a pop-up.");
        if (pointerTaken)
            xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        if (keysTaken)
            xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        connection->Flush();
        return;
    }
    // Set only when both grabs were granted. After a partial success the one obtained is returned
    // above, so grabHolder, where it is set here, stands for pointer and keyboard together.
    grabHolder = &d;
}

void MWindowSystemX11::ReleaseInput()
{
    if (grabHolder == nullptr)
        return;
    // Cleared before the connection is tested, so that no stale holder remains without one. The
    // flush at the end matters: until the server gets the requests, other applications stay
    // without input.
    grabHolder = nullptr;
    if (connection == nullptr)
        return;
    xcb_connection_t* const c = connection->GetConnection();
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    connection->Flush();
}

MControl* MWindowSystemX11::GetGrabWindow() const
{
    return grabHolder != nullptr ? grabHolder->Control : nullptr;
}

// Keys go to the active pop-up if it still has a control, else to the holder of the grab; without
// a grab there is no key pop-up at all. DispatchGrabbed makes the same choice and the two must
// stay in step.
MControl* MWindowSystemX11::GetKeyPopup() const
{
    if (grabHolder == nullptr)
        return nullptr;
    return activePopup != nullptr && activePopup->Control != nullptr ? activePopup->Control : grabHolder->Control;
}

// Returns true when the event is used up; on false, Dispatch delivers it in the usual way. Key
// events are redirected whatever window they name, while of the pointer events only a press
// outside the pop-up is of interest here.
bool MWindowSystemX11::DispatchGrabbed(xcb_generic_event_t const& event)
{
    if (grabHolder == nullptr || grabHolder->Control == nullptr)
        return false;
    // The top bit marks events sent by another client and is masked out, so that they are treated
    // like the server's own.
    std::uint8_t const type = event.response_type & 0x7f;
    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE)
    {
        MX11WindowDescriptor* const target =
            activePopup != nullptr && activePopup->Control != nullptr ? activePopup : grabHolder;
        if (target->ViewObject == nullptr)
            return false;
        target->ViewObject->HandleEvent(event);
        return true;
    }
    if (type != XCB_BUTTON_PRESS)
        return false;
    auto const& press = reinterpret_cast<xcb_button_press_event_t const&>(event);
    if (press.event != grabHolder->View)
        return false;
    // Owner events report a press over any of our windows to that window:
    // one reported to the pop-up outside its area is outside them all.
    MVector2DT<int> const size = grabHolder->Control->GetEffectiveSize();
    // Coordinates are relative to the pop-up: at a size of 200 by 100, x = 199 is still inside and
    // x = 200 or -1 is outside. A press inside is left to the view.
    if (press.event_x >= 0 && press.event_y >= 0 && press.event_x < size.x && press.event_y < size.y)
        return false;
    MControl& window = *grabHolder->Control;
    if (!window.Has(X11Detail::WF::CloseOnDeactivation))
        return false;
    // The press that closes the pop-up is used up and does not also act on the view.
    window.EndModal(MModalValue::Cancel);
    return true;
}

void MWindowSystemX11::SetGenerateEvents(char first, char second)
{
    // The first switch is bit 1 and the second bit 2; both on gives 3, the value Initialize starts
    // with.
    eventSwitches = std::uint8_t((first ? 1 : 0) | (second ? 2 : 0));
}

// --- Events ---------------------------------------------------------------------

void MWindowSystemX11::Dispatch(xcb_generic_event_t const& event)
{
    // The keyboard and the selection look at each event before the windows do, and what one of
    // them takes goes no further. The selection is asked only once GetSelection has created it.
    if (keyboard != nullptr && keyboard->HandleEvent(event))
        return;
    if (selection != nullptr && selection->HandleEvent(event))
        return;
    switch (event.response_type & 0x7f)
    {
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    {
        if (DispatchGrabbed(event))
            break;
        // These events share their layout up to the event window.
        auto const& input = reinterpret_cast<xcb_button_press_event_t const&>(event);
        // FindByWindow can also find a descriptor by its host's window, so the event window is
        // compared again: input reported on the host's window is not ours. Input on the frame goes
        // to the view as well.
        if (MX11WindowDescriptor* d = FindByWindow(input.event);
            d != nullptr && d->ViewObject != nullptr && (input.event == d->View || input.event == d->Frame))
            d->ViewObject->HandleEvent(event);
        break;
    }
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
    {
        auto const& focus = reinterpret_cast<xcb_focus_in_event_t const&>(event);
        MX11WindowDescriptor* const d = FindByWindow(focus.event);
        if (d == nullptr)
            break;
        // Focus on the frame is the panel's business and focus on the view the view's; a change on
        // a host's window is ignored.
        if (focus.event == d->Frame && d->PanelObject != nullptr)
            d->PanelObject->HandleEvent(event, d->Frame);
        else if (focus.event == d->View && d->ViewObject != nullptr)
            d->ViewObject->HandleEvent(event);
        break;
    }
    case XCB_SELECTION_NOTIFY:
    {
        auto const& selection = reinterpret_cast<xcb_selection_notify_event_t const&>(event);
        if (MX11WindowDescriptor* d = FindByWindow(selection.requestor); d != nullptr && d->ViewObject != nullptr)
            d->ViewObject->HandleEvent(event);
        break;
    }
    // xcb puts errors of unchecked requests into the event queue with response type 0.
    case 0:
        DispatchError(reinterpret_cast<xcb_generic_error_t const&>(event));
        break;
    case XCB_EXPOSE:
    {
        auto const& expose = reinterpret_cast<xcb_expose_event_t const&>(event);
        // Nothing is painted here; the exposed areas are gathered in Pending. Its edges are
        // inclusive, so x = 10 with a width of 5 covers 10 to 14.
        if (MX11WindowDescriptor* d = FindByWindow(expose.window); d != nullptr && d->View == expose.window)
            d->Pending = X11Detail::Union(
                d->Pending, MRectT<int>(expose.x, expose.y, expose.x + expose.width - 1, expose.y + expose.height - 1));
        break;
    }
    case XCB_CONFIGURE_NOTIFY:
        DispatchConfigure(event);
        break;
    case XCB_DESTROY_NOTIFY:
    {
        auto const& destroyed = reinterpret_cast<xcb_destroy_notify_event_t const&>(event);
        MX11WindowDescriptor* const d = FindByWindow(destroyed.window);
        if (d == nullptr)
            break;
        // The host destroyed its window (and ours with it) before taking the
        // view out: nothing of it is touched again.
        if (destroyed.window == d->HostParent || destroyed.window == d->View)
        {
            // The ids are cleared before DestroyViewPart runs, so that it sends no requests for
            // windows that no longer exist.
            d->View = 0;
            d->HostParent = 0;
            DestroyViewPart(*d);
        }
        else if (destroyed.window == d->Frame)
            d->Frame = 0;
        break;
    }
    case XCB_CLIENT_MESSAGE:
        DispatchClientMessage(event);
        break;
    default:
        break;
    }
}

// Writes each error to the log and goes on. The view is given up only for a bad window or drawable
// that belongs to a descriptor and is not its frame.
void MWindowSystemX11::DispatchError(xcb_generic_error_t const& error)
{
    // An error of one of our requests: a host window that went away is
    // no reason to stop; the view that lived in it is forgotten.
    if (error.error_code == XCB_WINDOW || error.error_code == XCB_DRAWABLE)
        if (MX11WindowDescriptor* d = FindByWindow(error.resource_id); d != nullptr && d->Frame != error.resource_id)
        {
            d->View = 0;
            d->HostParent = 0;
            DestroyViewPart(*d);
        }
    // The codes are bytes and the id has at most eight hex digits, so the longest text is 39
    // characters.
    char text[96];
    std::snprintf(text, sizeof text, "X error %u (request %u) on 0x%x", unsigned(error.error_code),
                  unsigned(error.major_code), unsigned(error.resource_id));
    X11Detail::WriteToErrorLog(text);
}

void MWindowSystemX11::DispatchConfigure(xcb_generic_event_t const& event)
{
    auto const& configure = reinterpret_cast<xcb_configure_notify_event_t const&>(event);
    MX11WindowDescriptor* const d = FindByWindow(configure.window);
    // A notify can also arrive through the parent, naming the parent as its event window; only the
    // window's own report is used, so that one change is not handled twice.
    if (d == nullptr || d->Control == nullptr || configure.event != configure.window)
        return;
    MVector2DT<int> const size{configure.width, configure.height};
    if (configure.window == d->Frame)
    {
        if (d->PanelObject != nullptr)
            d->PanelObject->HandleEvent(event, d->Frame);
        // Tested again because the panel's handler may have closed the window in the meantime.
        if (d->Control == nullptr)
            return;
        // The position is taken over even from a notify whose size is stale, as it was asked for
        // just now.
        MRectT<int> const placed = GetPositionAndSize(*d->Control);
        d->Control->Position = {placed.x1, placed.y1};
        // A notify of a size the frame no longer has is stale: a later
        // resize is on its way with a notify of its own. Answering it
        // would resize the window back, and its notify forth again,
        // without end.
        if (placed.GetWidth() != size.x || placed.GetHeight() != size.y)
            return;
        if (d->View != 0)
        {
            // The view fills the frame, so it is resized along with it before the control lays
            // itself out in AcceptResize.
            std::uint32_t const values[] = {std::uint32_t(size.x), std::uint32_t(size.y)};
            xcb_configure_window(connection->GetConnection(), d->View,
                                 XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        }
        d->Control->AcceptResize(size);
        return;
    }
    // A notify of a size the window no longer has is stale, as on the
    // frame: the notify of the later size follows.
    xcb_connection_t* const c = connection->GetConnection();
    // Compares the notify with the size the window has now: one for 400 pixels is stale if the
    // window is already at 500. No reply counts as not stale. As it waits for the server, the
    // view's case asks it last, after the comparison with the control's size has dropped notifies
    // that bring no change.
    auto const stale = [&]
    {
        xcb_get_geometry_reply_t* const now = xcb_get_geometry_reply(c, xcb_get_geometry(c, configure.window), nullptr);
        bool const old = now != nullptr && (now->width != size.x || now->height != size.y);
        std::free(now);
        return old;
    };
    if (configure.window == d->HostParent)
    {
        if (stale())
            return;
        // The host resized its window, on its own or granting a size
        // the window asked for: the view follows, and the window is laid
        // out for the new size, which is never asked back of the host.
        // The same size is passed on as well: it answers a request.
        std::uint32_t const values[] = {std::uint32_t(size.x), std::uint32_t(size.y)};
        if (d->View != 0)
            xcb_configure_window(c, d->View, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        d->Control->AcceptHostResize(size);
    }
    else if (configure.window == d->View && d->Frame == 0 && size != d->Control->Size && !stale())
        // The host resized the view itself.
        d->Control->AcceptHostResize(size);
}

// Sorts messages by type: drag and drop goes to the view, a close request of the window manager to
// Close, and embedding messages from a host are handled here. The types are atoms, whose numbers
// the server assigns at run time, so they cannot be switch cases.
void MWindowSystemX11::DispatchClientMessage(xcb_generic_event_t const& event)
{
    auto const& message = reinterpret_cast<xcb_client_message_event_t const&>(event);
    MX11WindowDescriptor* const d = FindByWindow(message.window);
    if (d == nullptr || d->Control == nullptr)
        return;
    if (d->ViewObject != nullptr && (message.type == connection->GetAtom(MX11Atom::XdndEnter) ||
                                     message.type == connection->GetAtom(MX11Atom::XdndPosition) ||
                                     message.type == connection->GetAtom(MX11Atom::XdndLeave) ||
                                     message.type == connection->GetAtom(MX11Atom::XdndDrop)))
        d->ViewObject->HandleEvent(event);
    else if (message.type == connection->GetAtom(MX11Atom::WmProtocols) && message.window == d->Frame &&
             message.data.data32[0] == connection->GetAtom(MX11Atom::WmDeleteWindow))
        d->Control->Close();
    else if (message.type == connection->GetAtom(MX11Atom::XEmbed) && message.window == d->View)
    {
        // In an XEmbed message the first value is a time stamp and the second says what happened.
        std::uint32_t const what = message.data.data32[1];
        if (what == X11Detail::XEmbedEmbeddedNotify)
        {
            // The view is shown once the host confirms the embedding. The flush sends the request
            // now rather than with some later one.
            xcb_map_window(connection->GetConnection(), d->View);
            connection->Flush();
        }
        else if (what == X11Detail::XEmbedWindowActivate || what == X11Detail::XEmbedWindowDeactivate)
        {
            // The host owns the top-level window, so its message stands in for the activation a
            // window of our own would see: data1 is 1 when the host becomes active and 0 when it
            // no longer is.
            MSystemEventParams activation;
            activation.control = d->Control;
            activation.type = MSystemEventParams::ActivationChanged;
            activation.data1 = what == X11Detail::XEmbedWindowActivate ? 1 : 0;
            d->Control->EventDispatcher(activation);
        }
    }
}
