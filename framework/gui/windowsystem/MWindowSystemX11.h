#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

#include "bitmap/MBitmap.h"
#include "containers/MTagSet.h"
#include "drawer/MDrawerToMBitmap.h"
#include "linux/MX11Connection.h"
#include "opengl/MDrawerOpenGL.h"
#include "windowsystem/MWindowSystem.h"
#include "windowsystem/MX11View.h"

class MRunLoop;
class MWindowSystemX11;
class MX11Image;
class MX11OpenGLLayer;
class MX11Selection;

// The native state of one window control: its drawers and back buffer,
// its X windows (a top-level "panel" frame unless the window is only a view
// for a host, and the view that is painted into) and the window state the
// window system keeps. Kept in the control's tag set under Key, owned by the
// slot; destroying it destroys its X windows (never a host's). The back
// buffer goes before the OpenGL drawer.
class MX11WindowDescriptor : public MTagObject
{
public:
    static constexpr std::int32_t Key = 0x44573357;

    explicit MX11WindowDescriptor(MWindowSystemX11* system);
    ~MX11WindowDescriptor() override;
    MX11WindowDescriptor(MX11WindowDescriptor const&) = delete;
    MX11WindowDescriptor& operator=(MX11WindowDescriptor const&) = delete;

    // The scale the host gives the editor (VST3 setContentScaleFactor); the
    // next UpdateDPIFactor takes it. 0 or less: none given.
    void SetContentScale(double scale) { ContentScale = scale; }

    MDrawerToMBitmap BitmapDrawer;
    bool OpenGLInitialized = false;
    MDrawerOpenGL OpenGLDrawer;
    MBitmap BackBuffer;
    MControl* Control = nullptr;
    // The top-level window; 0 for a window that lives inside a host's.
    xcb_window_t Frame = 0;
    // The window painted into: a child of the frame, or of the host's window.
    xcb_window_t View = 0;
    double Scale = 1.0;
    MRectT<int> RestoreRect{0, 0, -1, -1};
    bool Maximized = false;
    // The left press being handled (root position and button), for
    // StartWindowMoving; Button 0 while there is none.
    struct Press
    {
        int RootX = 0;
        int RootY = 0;
        int Button = 0;
    } Press;

    // The host's window the view is a child of (0: none).
    xcb_window_t HostParent = 0;
    // A pop-up menu window: override-redirect (no window manager places,
    // decorates or focuses it); while it is shown modally it holds the
    // pointer and keyboard grab.
    bool Popup = false;
    // Area of the view waiting to be painted (window pixels).
    MRectT<int> Pending{0, 0, -1, -1};
    double ContentScale = 0.0;
    // Made to live inside a host's window: only the host's factor scales
    // it (1 until the host gives one), never the desktop's.
    bool InsideHost = false;
    // The event side of the view and of the panel (null without a frame).
    std::unique_ptr<MX11View> ViewObject;
    std::unique_ptr<MX11Panel> PanelObject;
    // The view's OpenGL layer while GPU drawing is on and a context could
    // be made; tried once per view.
    std::unique_ptr<MX11OpenGLLayer> Layer;
    bool OpenGLTried = false;
    // A frame of the layer is being painted: the drawer is the OpenGL one.
    bool PaintingOpenGL = false;

private:
    friend class MWindowSystemX11;
    MWindowSystemX11* system;
    std::unique_ptr<MX11Image> image;
    xcb_gcontext_t gc = 0;
};

// The native cursor made from one style cursor, kept in the cursor's tag
// set under Key (owned): made once, freed with the cursor.
class MX11Cursor : public MTagObject
{
public:
    static constexpr std::int32_t Key = 0x44433357;

    MX11Cursor(std::weak_ptr<MX11Connection> connection, xcb_cursor_t cursor)
        : connection(std::move(connection)), Cursor(cursor)
    {
    }
    // Frees the cursor while its connection is still open.
    ~MX11Cursor() override;

private:
    std::weak_ptr<MX11Connection> connection;

public:
    // 0 when none could be made.
    xcb_cursor_t Cursor;
};

// The window system on X11. Top-level windows ("panels": stand-alone,
// pop-up and modal windows) are undecorated top-level X windows whose
// caption the style draws; the plug-in editor is a view made as a child of
// the host's window and destroyed when it is taken out. X11 works in pixels
// with the origin top left, so positions and sizes pass unchanged; the
// DPI factor is the window's zoom only. Software windows are painted into
// their back buffer and shown through MIT-SHM (plain put-image requests
// without it). Events are read by Pump, from the X connection's descriptor
// on the run loop (AttachToRunLoop) or from a host's idle calls; repaints
// asked for between two pumps wait on a wake-up descriptor of the same loop.
// Modal loops are nested MPollRunLoop runs. One per process, made by the
// window registry; every call on the thread that called Initialize.
class MWindowSystemX11 : public MWindowSystem
{
public:
    MWindowSystemX11();
    ~MWindowSystemX11() override;

    // The window system the registry makes when it is given none.
    static MWindowSystem* Create();

    int GetCapabilities() const override;
    Info GetInfo() const override;
    // Opens the display DISPLAY names; MException "Could not open the X
    // display." without one. Attaches to the current run loop, if any.
    void Initialize(MWindows& windows) override;
    MRectT<int> GetControlScreenRect(MControl& window) override;
    MRectT<int> GetScreenRect(MVector2DT<int> const* position) override;
    void SetGenerateEvents(char first, char second) override;
    void CreateWindowControl(MControl& window, MStringT<60> const& caption, char resizable,
                             MVector2DT<int> const& position, MVector2DT<int> const& size, char viewOnly) override;
    void DestroyWindowControl(MControl& window) override;
    void InitializeWindowControl(MControl& window) override;
    double GetDPIFactor(MControl& window) override;
    void UpdateDPIFactor(MControl& window) override;
    void PrepareChangeStyle(MControl& window) override;
    void SetParent(MControl& window, MControl* owner, char flag) override;
    // view: the host's X window id (null detaches, destroying the view).
    void SetSystemParent(MControl& window, void* view, void* nativeWindow) override;
    void* GetSystemHandle(MControl& window) override;
    void* GetSystemViewHandle(MControl& window) override;
    char IsVisible(MControl& window) override;
    void SetCaption(MControl& window) override;
    void SetPosition(MControl& window, MVector2DT<int> const& position) override;
    void SetPositionAndSize(MControl& window, MRectT<int> const& rect) override;
    MRectT<int> GetPositionAndSize(MControl& window) override;
    char StartWindowMoving(MControl& window) override;
    void Maximize(MControl& window) override;
    void UnMaximize(MControl& window) override;
    void Minimize(MControl& window) override;
    char IsMaximized(MControl& window) override;
    char IsMinimized(MControl& window) override;
    void Show(MControl& window) override;
    void Hide(MControl& window) override;
    void Activate(MControl& window) override;
    MControl* GetActiveWindow() override;
    int FlushMessages(MControl& window) override;
    // Runs a nested loop until the run is ended, the connection fails, or
    // the window or one it is modal above (as far as they were shown when
    // it began) leaves the server; a run that cannot be ended any more
    // ends as Cancel.
    void DoModal(MControl& window) override;
    void EndModal(MControl& window, MModalValue::Enum value) override;
    void DoMWindows() override;
    void EndMWindows() override;
    void DrawResizeRect(MControl& window, int x, int y, int w, int h, char show) override;
    void Invalidate(MControl& window, MRectT<int> rect) override;
    void Update(MControl& window) override;
    MDrawer* GetDrawer(MControl& window) override;
    char GetScreenshot(MControl& window, MBitmap& bitmap) override;
    void SetMouseCapture(MControl& window, char capture) override;
    void SetMouseCursor(MControl& window, MCursor& cursor, MStdCursor::Enum standard) override;
    MVector2DT<int> GetMouseCursorPos() override;
    MVector2DT<int> GetWindowMouseCursorPos(MControl& window) override;
    char SetWindowMouseCursorPos(MControl& window, MVector2DT<int> position) override;
    void ProcessMouseEnterLeave(MControl& window, char entered) override;
    int GetButtons() override;

    // Paints the window control: the back buffer made again at the
    // window's size (the whole window invalidated), the paint pass, then
    // rect shown in the view.
    void PaintWindow(MControl& window, MRectT<int> rect);
    // Reads every queued event and dispatches it, runs the GUI tick when it
    // waits for a loop and is due (MWindows::PumpIfDue), then paints the
    // windows with pending areas; the number of events read. For the run loop, a
    // host's idle calls and MWindows::PumpIfDue's callers.
    int Pump();
    // Watches the X connection and the wake-up descriptor on loop (null:
    // none); the previous loop forgets them.
    void AttachToRunLoop(MRunLoop* loop);
    // The descriptors a host's run loop must watch (calling Pump when one is
    // readable): the X connection and the wake-up descriptor.
    std::vector<int> GetFds() const;

    // The descriptor of a window control, or null.
    static MX11WindowDescriptor* GetDescriptor(MControl& window);
    MX11Connection* GetConnection() const { return connection.get(); }
    // The CLIPBOARD selection of the connection, made at the first call
    // (its events are dispatched from Pump); null without a connection.
    // When the window system goes, a running clipboard manager is given
    // what we own.
    MX11Selection* GetSelection();
    // Tests: send pictures with plain put-image requests even where MIT-SHM
    // is there.
    void SetUseSharedMemory(bool use) { useSharedMemory = use; }
    double GetDefaultFactor() const { return dpiFactor; }
    // The keyboard of the connection (null before Initialize).
    MX11Keyboard* GetKeyboard() const { return keyboard.get(); }
    // The view shows the arrow (the pointer left it).
    void ShowArrowCursor(MControl& window);
    // A drop whose data could not be read.
    void ReportDropFailure();
    // Reads one event as if it came from the server (tests feed events
    // with chosen times this way).
    void DispatchEvent(xcb_generic_event_t const& event) { Dispatch(event); }
    // The pop-up window that holds the pointer and keyboard grab (the
    // modal root of a menu chain), or null. While it holds it, a press
    // outside every window of ours reaches it and ends it with cancel when
    // it closes on deactivation, and the keys go to the pop-up activated
    // last (a sub-menu the keyboard moved to).
    MControl* GetGrabWindow() const;
    // The pop-up that takes the keys while the grab holds (null without
    // a grab).
    MControl* GetKeyPopup() const;

private:
    friend class MX11WindowDescriptor;

    void Forget(MX11WindowDescriptor& descriptor);
    void DestroyViewPart(MX11WindowDescriptor& descriptor);
    void ReleaseX(MX11WindowDescriptor& descriptor);
    xcb_window_t CreateView(MX11WindowDescriptor& descriptor, xcb_window_t parent, int width, int height);
    void Dispatch(xcb_generic_event_t const& event);
    // The parts of Dispatch with more to do than pass the event on: an
    // error of one of our requests, a window's new size or place, and a
    // client message (drag and drop, closing, embedding).
    void DispatchError(xcb_generic_error_t const& error);
    void DispatchConfigure(xcb_generic_event_t const& event);
    void DispatchClientMessage(xcb_generic_event_t const& event);
    void PaintPending();
    void Wake();
    MX11WindowDescriptor* FindByWindow(xcb_window_t window) const;
    // The window of a modal run and its owners that have a system window.
    static std::vector<MControl*> ShownWindowsOfModalRun(MControl& window);
    // Whether a modal run of those windows can still be ended.
    bool ModalRunCanGoOn(std::vector<MControl*> const& shown) const;
    std::vector<MRectT<int>> GetScreens() const;
    MRectT<int> MainScreen() const;
    xcb_window_t TopLevelOf(xcb_window_t window) const;
    void SendToRoot(xcb_atom_t type, xcb_window_t window, std::uint32_t d0, std::uint32_t d1, std::uint32_t d2,
                    std::uint32_t d3, std::uint32_t d4);
    xcb_cursor_t StandardCursor(int standard);
    // Takes the pointer and the keyboard for a modal pop-up just mapped;
    // releases them.
    void GrabInput(MX11WindowDescriptor& descriptor);
    void ReleaseInput();
    // Routes an input event while a pop-up holds the grab: keys to the
    // active pop-up, a press outside our windows ends the grab's window.
    // True when it was handled here.
    bool DispatchGrabbed(xcb_generic_event_t const& event);

    MWindows* registry = nullptr;
    double dpiFactor = 1.0;
    std::uint8_t eventSwitches = 0;
    std::shared_ptr<MX11Connection> connection;
    std::unique_ptr<MX11Keyboard> keyboard;
    std::vector<MX11WindowDescriptor*> descriptors;
    MRunLoop* loop = nullptr;
    int wakeFd = -1;
    bool wakePending = false;
    bool useSharedMemory = true;
    xcb_cursor_t standardCursors[16] = {};
    // Nested DoMWindows runs end through this flag.
    bool* mainLoopQuit = nullptr;
    std::unique_ptr<MX11Selection> selection;
    // The pop-up holding the grab, and the pop-up that takes the keys.
    MX11WindowDescriptor* grabHolder = nullptr;
    MX11WindowDescriptor* activePopup = nullptr;
};
