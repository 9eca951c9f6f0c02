/*
 * Turns X events into MSystemEventParams records, sends them to the control's dispatcher and lets
 * the result decide what follows. Pointer events pass from HandleEvent through ProcessMouseEvent
 * to DispatchPointer, while keys from X and keys forwarded by a host meet in ProcessKeyEvent. A
 * file drop runs over several events whose state is kept in drag: enter, position, drop, the
 * selection's arrival, and FinishDrop as the answer to the source. A handler can close the window,
 * so Control is tested again after calls that may have led to Destroy. MX11Panel works apart from
 * this and reports focus and moves of the frame.
 */
#include "windowsystem/MX11View.h"

#include <cstdlib>
#include <cstring>

#include <xkbcommon/xkbcommon.h>

#include "core/MControl.h"
#include "core/MWindows.h"
#include "events/MSystemEventParams.h"
#include "linux/MX11UriList.h"
#include "text/MEncoding.h"
#include "text/MStringList.h"
#include "windowsystem/MWindowSystemX11.h"

namespace MX11ViewDetail
{
using EP = MSystemEventParams;

// XDND: the version we speak, and XdndStatus's flags.
constexpr std::uint32_t XdndVersion = 5;
constexpr std::uint32_t XdndAccept = 1;
constexpr std::uint32_t XdndWantPositions = 2;

// Absolute difference. X event coordinates are 16-bit, so the subtraction cannot overflow an int.
int Distance(int a, int b)
{
    return a > b ? a - b : b - a;
}
} // namespace MX11ViewDetail

MX11View::MX11View(MControl* control, MWindowSystemX11* windowSystem) : Control(control), WindowSystem(windowSystem) {}

// HandleEvent goes on claiming the same event types after this; the handlers find null pointers
// and reach no control.
void MX11View::Destroy()
{
    Plugin = nullptr;
    Control = nullptr;
    WindowSystem = nullptr;
}

// Control becomes FlagCommand and Mod1 becomes FlagOption; bits without a test here, such as Caps
// Lock, are dropped. State 0x0105 (button 1, Control, Shift) gives FlagLeftButton, FlagCommand and
// FlagShift.
std::uint8_t MX11View::FlagsOf(std::uint16_t state)
{
    std::uint8_t flags = 0;
    if (state & XCB_BUTTON_MASK_1)
        flags |= MSystemEventParams::FlagLeftButton;
    if (state & XCB_BUTTON_MASK_2)
        flags |= MSystemEventParams::FlagMiddleButton;
    if (state & XCB_BUTTON_MASK_3)
        flags |= MSystemEventParams::FlagRightButton;
    if (state & XCB_MOD_MASK_CONTROL)
        flags |= MSystemEventParams::FlagCommand;
    if (state & XCB_MOD_MASK_1)
        flags |= MSystemEventParams::FlagOption;
    if (state & XCB_MOD_MASK_SHIFT)
        flags |= MSystemEventParams::FlagShift;
    return flags;
}

// Looked up in the descriptor at each call, not stored; 0 stands for no control or no descriptor.
xcb_window_t MX11View::OwnWindow() const
{
    MX11WindowDescriptor* const d = Control != nullptr ? MWindowSystemX11::GetDescriptor(*Control) : nullptr;
    return d != nullptr ? d->View : 0;
}

bool MX11View::HandleEvent(xcb_generic_event_t const& event)
{
    // The top bit marks events sent by another client with SendEvent. Masking it off lets them
    // take the same cases as the server's own.
    switch (event.response_type & 0x7f)
    {
    case XCB_BUTTON_PRESS:
        HandleButton(reinterpret_cast<xcb_button_press_event_t const&>(event), true);
        return true;
    case XCB_BUTTON_RELEASE:
        // XCB gives press and release the same structure, so one cast and one handler serve both.
        HandleButton(reinterpret_cast<xcb_button_press_event_t const&>(event), false);
        return true;
    case XCB_MOTION_NOTIFY:
    {
        auto const& motion = reinterpret_cast<xcb_motion_notify_event_t const&>(event);
        ProcessMouseEvent(MSystemEventParams::MouseMove, {motion.event_x, motion.event_y}, motion.state);
        return true;
    }
    case XCB_ENTER_NOTIFY:
        // While a modal window is up the cursor is left as it is.
        if (Control != nullptr && Control->GetTopLevelModalChild() == nullptr)
            Control->UpdateCursor();
        return true;
    case XCB_LEAVE_NOTIFY:
    {
        CurrentCursor = 0;
        if (WindowSystem != nullptr && Control != nullptr)
            WindowSystem->ShowArrowCursor(*Control);
        return true;
    }
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    {
        auto const& key = reinterpret_cast<xcb_key_press_event_t const&>(event);
        MX11Keyboard* const keyboard = WindowSystem != nullptr ? WindowSystem->GetKeyboard() : nullptr;
        if (keyboard == nullptr)
            return true;
        bool const press = (event.response_type & 0x7f) == XCB_KEY_PRESS;
        // The result is not used here: the event belongs to the view whether or not a control took
        // the key. ProcessForwardedKey is the caller that passes it on.
        ProcessKeyEvent(press ? keyboard->DecodePress(key.detail) : keyboard->Decode(key.detail),
                        press ? MSystemEventParams::KeyDown : MSystemEventParams::KeyUp, {key.event_x, key.event_y},
                        key.state);
        // A key that moved the focus off every control gives the keys back.
        TakeOrGiveBackFocus(key.time, false);
        return true;
    }
    case XCB_FOCUS_OUT:
    {
        auto const& focus = reinterpret_cast<xcb_focus_out_event_t const&>(event);
        // With these two details the focus went to a child window or the event only follows the
        // pointer, so holdsFocus stays. Any other loss clears it, and a later press can take the
        // focus again.
        if (focus.detail != XCB_NOTIFY_DETAIL_INFERIOR && focus.detail != XCB_NOTIFY_DETAIL_POINTER)
            holdsFocus = false;
        return true;
    }
    case XCB_CLIENT_MESSAGE:
        HandleClientMessage(reinterpret_cast<xcb_client_message_event_t const&>(event));
        return true;
    case XCB_SELECTION_NOTIFY:
        HandleSelection(reinterpret_cast<xcb_selection_notify_event_t const&>(event));
        return true;
    default:
        return false;
    }
}

void MX11View::HandleButton(xcb_button_press_event_t const& event, bool press)
{
    namespace D = MX11ViewDetail;
    MVector2DT<int> const pos{event.event_x, event.event_y};
    int const button = event.detail;
    if (button == 4 || button == 5)
    {
        // The wheel: one step a press; the releases mean nothing, and the
        // horizontal buttons (6, 7) are not sent.
        if (press)
            ProcessMouseEvent(D::EP::Wheel, pos, event.state, button == 4 ? 120 : -120);
        return;
    }
    if (button < 1 || button > 3)
        return;
    // The arithmetic below relies on the order of the event type values: a release is its press
    // plus 3 and a double click its press plus 6. Renumbering them would send wrong types.
    int const pressType = button == 1 ? D::EP::LeftPress : button == 3 ? D::EP::RightPress : D::EP::MiddlePress;
    // The descriptor keeps the root position of a held left button. It is updated before the
    // dispatch, so handlers see it set during the press and cleared during the release. Releasing
    // another button does not match and leaves it alone.
    if (MX11WindowDescriptor* const d = Control != nullptr ? MWindowSystemX11::GetDescriptor(*Control) : nullptr)
    {
        if (press && button == 1)
            d->Press = {event.root_x, event.root_y, button};
        else if (!press && button == d->Press.Button)
            d->Press = {};
    }
    if (!press)
    {
        ProcessMouseEvent(pressType + 3, pos, event.state);
        return;
    }
    // The unsigned subtraction stays right when the server's 32-bit clock wraps: a press at
    // 4294967200 followed by one at 100 is 196 ms apart. Both limits are inclusive, so a move from
    // x 10 to 14 still counts and one to 15 does not.
    bool const second = last.Button == button && std::uint32_t(event.time - last.Time) <= DoubleClickTime &&
                        D::Distance(pos.x, last.Pos.x) <= DoubleClickDistance &&
                        D::Distance(pos.y, last.Pos.y) <= DoubleClickDistance;
    if (second)
    {
        // A third press starts a new pair.
        last = {};
        // A double click that nobody handled is sent again as a plain press, so controls that know
        // only presses do not lose every second click.
        if (ProcessMouseEvent(pressType + 6, pos, event.state) == 0)
            ProcessMouseEvent(pressType, pos, event.state);
    }
    else
    {
        last = {button, event.time, pos};
        ProcessMouseEvent(pressType, pos, event.state);
    }
    // Comes after the dispatch because the press itself may have given a control the focus or
    // taken it away.
    TakeOrGiveBackFocus(event.time, true);
}

// holdsFocus records whether the X focus was requested for this view, so a request goes out only
// on a change. Key events pass mayTake as false and can only give the focus back.
void MX11View::TakeOrGiveBackFocus(std::uint32_t time, bool mayTake)
{
    if (Control == nullptr || WindowSystem == nullptr || !MWindows::EnablePluginKeyboardInput)
        return;
    MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*Control);
    // Without a host parent the window is not embedded, and there is nobody to share the focus
    // with.
    if (d == nullptr || d->HostParent == 0 || d->View == 0)
        return;
    // Inside a host the keys are the host's unless a control that takes
    // them has the focus: only then is the X focus ours, and it goes back
    // to the host's window when no such control has it any more.
    bool const wants = Control->FocusControl != nullptr;
    xcb_connection_t* const c = WindowSystem->GetConnection()->GetConnection();
    if (wants && !holdsFocus && mayTake)
    {
        // The time is that of the event behind the request, so the server can drop it if the focus
        // has changed since. Should the window stop being viewable, the focus reverts to its
        // parent.
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, d->View, time);
        holdsFocus = true;
    }
    else if (!wants && holdsFocus)
    {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, d->HostParent, time);
        holdsFocus = false;
    }
}

// Returns non-zero when the event is used up, which includes events swallowed because a modal
// window is open.
int MX11View::ProcessMouseEvent(int type, MVector2DT<int> pos, std::uint16_t state, int wheel)
{
    namespace D = MX11ViewDetail;
    if (Control == nullptr)
        return 1;
    bool const release = type == D::EP::LeftRelease || type == D::EP::RightRelease || type == D::EP::MiddleRelease;
    // Releases pass even under a modal window, so a control that got the press before the modal
    // one opened also gets the matching release.
    if (MControl* modal = Control->GetTopLevelModalChild(); modal != nullptr && !release)
    {
        if (type == D::EP::MouseMove)
            return 1;
        // A press or wheel step outside such a window cancels it and is itself used up. If another
        // modal window remains after that, it is activated below.
        if (modal->Has(MControl::WindowFlag::CloseOnDeactivation))
        {
            modal->EndModal(MModalValue::Cancel);
            // EndModal can run code that closes this window too, hence the new test of Control.
            modal = Control != nullptr ? Control->GetTopLevelModalChild() : nullptr;
            if (modal == nullptr)
                return 1;
        }
        modal->Activate();
        return 1;
    }
    // A lone left press arrives with state 0 and leaves with FlagLeftButton set; its release
    // arrives with 0x0100 and leaves with the flag cleared.
    std::uint8_t flags = FlagsOf(state);
    // The X state is the one before the event: a press adds its button,
    // a release takes it away.
    if (type == D::EP::LeftPress || type == D::EP::LeftDoubleClick)
        flags |= D::EP::FlagLeftButton;
    else if (type == D::EP::RightPress || type == D::EP::RightDoubleClick)
        flags |= D::EP::FlagRightButton;
    else if (type == D::EP::MiddlePress || type == D::EP::MiddleDoubleClick)
        flags |= D::EP::FlagMiddleButton;
    else if (type == D::EP::LeftRelease)
        flags &= std::uint8_t(~D::EP::FlagLeftButton);
    else if (type == D::EP::RightRelease)
        flags &= std::uint8_t(~D::EP::FlagRightButton);
    else if (type == D::EP::MiddleRelease)
        flags &= std::uint8_t(~D::EP::FlagMiddleButton);
    if (type == D::EP::Wheel && wheel == 0)
        return 0;
    return DispatchPointer(type, pos, flags, type == D::EP::Wheel ? wheel : 0);
}

// Control must not be null here; ProcessMouseEvent has tested it.
int MX11View::DispatchPointer(int type, MVector2DT<int> pos, std::uint8_t flags, int wheel)
{
    MSystemEventParams event;
    event.control = Control;
    event.type = type;
    event.pos = pos;
    event.flags = flags;
    event.wheel = wheel;
    return Control->EventDispatcher(event);
}

// The steps run in a fixed order, and each may end the key: compose sequence, Escape for a modal
// child, block by a modal child, characters, key record, Escape for the window's own modal run.
// Only a key down can count as Escape, so its release never cancels anything.
bool MX11View::ProcessKeyEvent(MX11Key const& key, int type, MVector2DT<int> pos, std::uint16_t state)
{
    // A press inside a compose sequence is used up by it.
    if (key.Composing)
        return true;
    bool const escape = key.Valid && type == MSystemEventParams::KeyDown && key.Code == MSystemEventParams::KeyEscape;
    if (Control != nullptr && escape)
        if (MControl* const modal = Control->GetModalChild())
        {
            // Escape in a window that a modal one blocks ends that run.
            modal->EndModal(MModalValue::Cancel);
            return true;
        }
    // Keys blocked by a modal child are reported as not handled, so a forwarded one goes back to
    // the host.
    if (Control == nullptr || Control->GetModalChild() != nullptr || !key.Valid)
        return false;
    std::uint8_t const flags = FlagsOf(state);
    MSystemEventParams event;
    event.control = Control;
    event.pos = pos;
    event.flags = flags;
    // With Command or Option held no characters are sent, so Control+A arrives only as a key down.
    if (key.UnitCount > 0 && type == MSystemEventParams::KeyDown &&
        (flags & (MSystemEventParams::FlagCommand | MSystemEventParams::FlagOption)) == 0)
    {
        // One character event per unit (a pair in two, a composed text in
        // order); the key down follows only when the first was not taken.
        event.type = MSystemEventParams::Character;
        bool taken = false;
        // Control is tested in each round, as a character handler may close the window. Only the
        // first unit decides: if it is refused and the second is handled, taken stays false and
        // the key down still follows.
        for (int i = 0; i < key.UnitCount && Control != nullptr; ++i)
        {
            event.character = key.Units[i];
            bool const handled = Control->EventDispatcher(event) != 0;
            taken = taken || (i == 0 && handled);
        }
        if (taken || Control == nullptr)
            return true;
        // The same record is reused for the key, so the last character must not remain in it.
        event.character = 0;
    }
    event.type = type;
    event.key = key.Code;
    int const result = Control->EventDispatcher(event);
    // An Escape that no control took ends the window's modal run: a modal
    // window always has a way out from the keyboard.
    if (result == 0 && escape && Control != nullptr && Control->Has(MControl::ControlFlag::Modal))
    {
        Control->EndModal(MModalValue::Cancel);
        return true;
    }
    // A digit of the main row counts as handled even when no control took it, so a forwarded one
    // is not sent back.
    return key.MainRowDigit || result != 0;
}

// ProcessKeyEvent expects an X state, so the framework's flags are turned into X masks here and
// FlagsOf turns them back. Only the three modifiers make the trip; button flags are dropped.
bool MX11View::ProcessForwardedKey(std::uint32_t keysym, std::uint8_t flags, bool press)
{
    if (Control == nullptr)
        return false;
    // There is no key code to look up, so the keysym fills both arguments. The conversion gives 0
    // for a keysym without a character.
    MX11Key const key = MX11KeyDecoder::Decode(keysym, keysym, xkb_keysym_to_utf32(keysym));
    std::uint16_t state = 0;
    if (flags & MSystemEventParams::FlagCommand)
        state |= XCB_MOD_MASK_CONTROL;
    if (flags & MSystemEventParams::FlagOption)
        state |= XCB_MOD_MASK_1;
    if (flags & MSystemEventParams::FlagShift)
        state |= XCB_MOD_MASK_SHIFT;
    // No X event carries a position here, so the pointer's current one is asked for.
    MVector2DT<int> const pos =
        WindowSystem != nullptr ? WindowSystem->GetWindowMouseCursorPos(*Control) : MVector2DT<int>{0, 0};
    return ProcessKeyEvent(key, press ? MSystemEventParams::KeyDown : MSystemEventParams::KeyUp, pos, state);
}

// --- File drops (XDND) ----------------------------------------------------------

void MX11View::HandleClientMessage(xcb_client_message_event_t const& message)
{
    namespace D = MX11ViewDetail;
    // Only format 32 messages may be read through data32.
    if (WindowSystem == nullptr || message.format != 32)
        return;
    MX11Connection& x = *WindowSystem->GetConnection();
    xcb_connection_t* const c = x.GetConnection();
    std::uint32_t const* const data = message.data.data32;
    if (message.type == x.GetAtom(MX11Atom::XdndEnter))
    {
        // A new enter discards whatever was left of an earlier drag.
        drag = {};
        drag.Source = data[0];
        // The version is in the top byte and bit 0 announces the longer type list: 0x05000001
        // means version 5 with the list on the source.
        drag.Version = data[1] >> 24;
        xcb_atom_t const uriList = x.GetAtom(MX11Atom::TextUriList);
        if (data[1] & 1)
        {
            // More than three types: the list is on the source.
            std::vector<std::uint8_t> const types = x.GetProperty(drag.Source, x.GetAtom(MX11Atom::XdndTypeList), 1024);
            // The property comes as bytes holding 4-byte atoms, copied out so that alignment does
            // not matter. Leftover bytes are skipped: 10 bytes give atoms at 0 and 4. An empty
            // property leaves HasUriList false.
            for (std::size_t i = 0; i + 4 <= types.size(); i += 4)
            {
                xcb_atom_t type = 0;
                std::memcpy(&type, types.data() + i, 4);
                drag.HasUriList = drag.HasUriList || type == uriList;
            }
        }
        else
            drag.HasUriList = data[2] == uriList || data[3] == uriList || data[4] == uriList;
        return;
    }
    // Messages from a window other than the one that entered are ignored. The zero test is needed
    // as well: with no drag open, a message naming window 0 would otherwise match.
    if (data[0] != drag.Source || drag.Source == 0)
        return;
    if (message.type == x.GetAtom(MX11Atom::XdndPosition))
    {
        bool const accept = drag.HasUriList && Control != nullptr;
        xcb_client_message_event_t status{};
        status.response_type = XCB_CLIENT_MESSAGE;
        status.format = 32;
        status.window = drag.Source;
        status.type = x.GetAtom(MX11Atom::XdndStatus);
        status.data.data32[0] = message.window;
        // A refusal is answered too: the flags are 3 when accepting and 2 when not. The rectangle
        // in the two fields after this one stays zero.
        status.data.data32[1] = (accept ? D::XdndAccept : 0) | D::XdndWantPositions;
        status.data.data32[4] = accept ? x.GetAtom(MX11Atom::XdndActionCopy) : XCB_NONE;
        // With an empty event mask the server delivers the message to the client that created the
        // source window.
        xcb_send_event(c, 0, drag.Source, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char const*>(&status));
        x.Flush();
    }
    else if (message.type == x.GetAtom(MX11Atom::XdndLeave))
        drag = {};
    else if (message.type == x.GetAtom(MX11Atom::XdndDrop))
    {
        // A drop that cannot be used still gets its finished message, because the source waits for
        // one.
        if (!drag.HasUriList || Control == nullptr || OwnWindow() == 0)
        {
            FinishDrop(false);
            return;
        }
        drag.Dropping = true;
        // The data does not come back from this call. The source writes it to the DropData
        // property of our window and a SelectionNotify follows, which HandleSelection takes only
        // while Dropping is set. The last argument is the time stamp of the drop message.
        xcb_convert_selection(c, OwnWindow(), x.GetAtom(MX11Atom::XdndSelection), x.GetAtom(MX11Atom::TextUriList),
                              x.GetAtom(MX11Atom::DropData), data[2]);
        x.Flush();
    }
}

void MX11View::HandleSelection(xcb_selection_notify_event_t const& event)
{
    if (WindowSystem == nullptr || !drag.Dropping)
        return;
    MX11Connection& x = *WindowSystem->GetConnection();
    if (event.selection != x.GetAtom(MX11Atom::XdndSelection))
        return;
    // No property means that the source could not convert the data.
    if (event.property == XCB_NONE || Control == nullptr)
    {
        WindowSystem->ReportDropFailure();
        FinishDrop(false);
        return;
    }
    xcb_connection_t* const c = x.GetConnection();
    // One byte more than the cap: longer data is refused whole.
    std::uint32_t const longs = std::uint32_t(MX11UriList::MaxBytes / 4 + 1);
    // The length counts 4-byte units, so a cap of 1000 bytes would ask for 251. The first 1 has
    // the server delete the property once it has been read to its end.
    xcb_get_property_reply_t* const reply = xcb_get_property_reply(
        c, xcb_get_property(c, 1, event.requestor, event.property, XCB_GET_PROPERTY_TYPE_ANY, 0, longs), nullptr);
    if (reply == nullptr || reply->type == x.GetAtom(MX11Atom::Incr) || reply->format != 8)
    {
        // Worked out before the reply is freed. Only a missing reply or property is reported as a
        // failure; incremental transfers and other formats are just declined.
        bool const none = reply == nullptr || reply->type == XCB_NONE;
        std::free(reply);
        if (none)
            WindowSystem->ReportDropFailure();
        FinishDrop(false);
        return;
    }
    bool const tooLong = reply->bytes_after > 0;
    // The value points into the reply and has no terminator, so it is copied by length before the
    // reply is freed.
    std::string const bytes(static_cast<char const*>(xcb_get_property_value(reply)),
                            std::size_t(xcb_get_property_value_length(reply)));
    std::free(reply);
    bool accepted = false;
    if (!tooLong)
    {
        std::vector<std::string> const paths = MX11UriList::LocalPaths(bytes, MX11UriList::HostName());
        if (!paths.empty())
        {
            MStringList files;
            for (std::string const& path : paths)
                files.Add(MEncoding::UTF8Codec::DecodeText(path.data(), (long long)path.size()));
            accepted = Control->PerformAcceptFiles(files);
        }
    }
    FinishDrop(accepted);
}

// The common end of a drop, taken or not: tells the source the outcome and resets drag.
void MX11View::FinishDrop(bool accepted)
{
    // Tested again because accepting the files may have closed the window. Nothing can be sent
    // then, and only the state is cleared.
    if (WindowSystem == nullptr || drag.Source == 0)
    {
        drag = {};
        return;
    }
    MX11Connection& x = *WindowSystem->GetConnection();
    xcb_client_message_event_t finished{};
    finished.response_type = XCB_CLIENT_MESSAGE;
    finished.format = 32;
    finished.window = drag.Source;
    finished.type = x.GetAtom(MX11Atom::XdndFinished);
    finished.data.data32[0] = OwnWindow();
    finished.data.data32[1] = accepted ? 1 : 0;
    finished.data.data32[2] = accepted ? x.GetAtom(MX11Atom::XdndActionCopy) : XCB_NONE;
    xcb_send_event(x.GetConnection(), 0, drag.Source, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<char const*>(&finished));
    x.Flush();
    // Cleared last, since the source window is needed for the message above.
    drag = {};
}

// --- Panel --------------------------------------------------------------------------

bool MX11Panel::HandleEvent(xcb_generic_event_t const& event, xcb_window_t frame)
{
    switch (event.response_type & 0x7f)
    {
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
    {
        // Focus in and focus out share one structure, so a single cast covers both cases.
        auto const& focus = reinterpret_cast<xcb_focus_in_event_t const&>(event);
        // Focus moving inside the frame, and the grabs of a window
        // manager's key bindings, change nothing.
        if (focus.event != frame || focus.detail == XCB_NOTIFY_DETAIL_INFERIOR ||
            focus.detail == XCB_NOTIFY_DETAIL_POINTER || focus.mode == XCB_NOTIFY_MODE_GRAB ||
            focus.mode == XCB_NOTIFY_MODE_UNGRAB)
            return true;
        if (Control != nullptr)
        {
            MSystemEventParams activation;
            activation.control = Control;
            activation.type = MSystemEventParams::ActivationChanged;
            activation.data1 = (event.response_type & 0x7f) == XCB_FOCUS_IN ? 1 : 0;
            Control->EventDispatcher(activation);
        }
        return true;
    }
    case XCB_CONFIGURE_NOTIFY:
    {
        auto const& configure = reinterpret_cast<xcb_configure_notify_event_t const&>(event);
        if (configure.window != frame)
            return false;
        // The starting values lie outside the 16-bit range of X positions, so the first event
        // always counts as a move. After that a pure resize does not trigger an update.
        if (configure.x != lastX || configure.y != lastY)
        {
            lastX = configure.x;
            lastY = configure.y;
            if (Control != nullptr)
                Control->UpdateWindowPositionAndSize(0);
        }
        // False even for our own frame: the size in the event is not looked at here and is left to
        // the caller.
        return false;
    }
    default:
        return false;
    }
}
