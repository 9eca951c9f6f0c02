#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "containers/MVector2D.h"
#include "linux/MX11Keyboard.h"

class MAudioPlugin;
class MControl;
class MWindowSystemX11;
class MX11OpenGLLayer;

// The X11 counterpart of a window control: turns the X events of its view
// (pointer, wheel, keys, crossing and file drops) into the framework's
// event records and hands them to the window's dispatcher. Made by the
// window system with the window's descriptor and owned by it; Destroy cuts
// it off from the control, after which every event finds no control. Main
// thread.
class MX11View
{
public:
    // A second press of the same button within this time (server
    // milliseconds) and distance (pixels on each axis) is a double click.
    static constexpr std::uint32_t DoubleClickTime = 400;
    static constexpr int DoubleClickDistance = 4;

    MX11View(MControl* control, MWindowSystemX11* windowSystem);
    MX11View(MX11View const&) = delete;
    MX11View& operator=(MX11View const&) = delete;

    // One event of the view's window (or its panel's frame, for keys);
    // false when it is not one of the view's.
    bool HandleEvent(xcb_generic_event_t const& event);
    // A pointer event record of the given type at pos, with the flags of the
    // X state; non-zero when handled. Without a control: 1.
    int ProcessMouseEvent(int type, MVector2DT<int> pos, std::uint16_t state, int wheel = 0);
    // A key press (13) or release (14): true when handled.
    bool ProcessKeyEvent(MX11Key const& key, int type, MVector2DT<int> pos, std::uint16_t state);
    // A key the host forwarded (no X focus involved), by keysym and the
    // framework's modifier flags: true when handled; false sends it back.
    bool ProcessForwardedKey(std::uint32_t keysym, std::uint8_t flags, bool press);
    // Cuts the view off from the framework.
    void Destroy();

    // The framework's flags of an X key/button state.
    static std::uint8_t FlagsOf(std::uint16_t state);

    MControl* Control = nullptr;
    MWindowSystemX11* WindowSystem = nullptr;
    MX11OpenGLLayer* OpenGLLayer = nullptr;
    // The plug-in whose editor this view is, when a host took it; else null.
    MAudioPlugin* Plugin = nullptr;
    // The cursor shown over the view; 0: the arrow.
    xcb_cursor_t CurrentCursor = 0;

private:
    void HandleButton(xcb_button_press_event_t const& event, bool press);
    // Inside a host: takes the X focus (on a press, mayTake) while a control
    // has the focus, gives it back to the host's window when none has.
    void TakeOrGiveBackFocus(std::uint32_t time, bool mayTake);
    int DispatchPointer(int type, MVector2DT<int> pos, std::uint8_t flags, int wheel);
    void HandleClientMessage(xcb_client_message_event_t const& message);
    void HandleSelection(xcb_selection_notify_event_t const& event);
    void FinishDrop(bool accepted);
    xcb_window_t OwnWindow() const;

    // The last press, for double clicks: button 0 after a double click.
    struct LastPress
    {
        int Button = 0;
        std::uint32_t Time = 0;
        MVector2DT<int> Pos;
    } last;
    bool holdsFocus = false;

    // The drag offered to us (XDND): its source and whether it has files.
    struct Drag
    {
        xcb_window_t Source = 0;
        std::uint32_t Version = 0;
        bool HasUriList = false;
        bool Dropping = false;
    } drag;
};

// The top-level X window ("panel") of a stand-alone or pop-up window:
// reports focus as activation and moves as position updates. Owned by the
// window's descriptor; SetControl(null) stops the reports. Main thread.
class MX11Panel
{
public:
    explicit MX11Panel(MControl* control) : Control(control) {}

    void SetControl(MControl* control) { Control = control; }
    // FocusIn/FocusOut of the frame (activation), ConfigureNotify (a move
    // updates the window's position); false for other events.
    bool HandleEvent(xcb_generic_event_t const& event, xcb_window_t frame);

    MControl* Control = nullptr;

private:
    int lastX = -100000;
    int lastY = -100000;
};
