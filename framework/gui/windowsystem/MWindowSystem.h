#pragma once

#include <cstdint>

#include "containers/MVector2D.h"
#include "core/MModalValue.h"
#include "geometry/MRect.h"
#include "core/MStyleEnums.h"
#include "text/MString.h"

class MBitmap;
class MControl;
class MCursor;
class MDrawer;
class MWindows;

// The GUI core's way to the native window system: it creates and destroys
// the native window or view behind a window control, moves, sizes, shows
// and hides it, runs modal loops, forwards invalidation, supplies the drawer
// that paints into the window and answers questions about screens, the
// pointer and the mouse buttons. Positions and sizes are pixels, origin top
// left, y downwards; rectangles are inclusive. A window without a native
// counterpart (no CreateWindowControl yet) makes every call do nothing or
// answer false, null or 0. Handles (void*) carry X11 window ids on this
// build. The window registry owns one; main thread only, no locks.
class MWindowSystem
{
public:
    // What GetInfo answers: a number, the window system's name and a
    // description.
    struct Info
    {
        std::int32_t Version = 0;
        MStringT<60> Name;
        MStringT<60> Description;
    };

    // Capability bits of GetCapabilities.
    enum Capability : int
    {
        ReportsMouseLeave = 1, // the pointer leaving a window is reported by the system
        LiveMoveResize = 2     // windows move and resize live: no resize outlines
    };

    MWindowSystem() = default;
    MWindowSystem(MWindowSystem const&) = delete;
    MWindowSystem& operator=(MWindowSystem const&) = delete;
    virtual ~MWindowSystem();

    virtual int GetCapabilities() const = 0;
    virtual Info GetInfo() const = 0;
    // Called once before any other call; may throw MException.
    virtual void Initialize(MWindows& windows) = 0;
    // The visible area of the screen that shows the window.
    virtual MRectT<int> GetControlScreenRect(MControl& window) = 0;
    // The visible area of the screen holding position (the main screen for
    // null or a position on no screen).
    virtual MRectT<int> GetScreenRect(MVector2DT<int> const* position) = 0;
    virtual void SetGenerateEvents(char first, char second) = 0;
    // Creates the native counterpart; viewOnly makes only a view for a host
    // to place into its own (the plug-in editor).
    virtual void CreateWindowControl(MControl& window, MStringT<60> const& caption, char resizable,
                                     MVector2DT<int> const& position, MVector2DT<int> const& size, char viewOnly) = 0;
    virtual void DestroyWindowControl(MControl& window) = 0;
    virtual void InitializeWindowControl(MControl& window) = 0;
    // Pixels per platform point for the window.
    virtual double GetDPIFactor(MControl& window) = 0;
    virtual void UpdateDPIFactor(MControl& window) = 0;
    virtual void PrepareChangeStyle(MControl& window) = 0;
    // The window's owner window changed.
    virtual void SetParent(MControl& window, MControl* owner, char flag) = 0;
    // Places the window's view into a host's native view; null detaches.
    virtual void SetSystemParent(MControl& window, void* view, void* nativeWindow) = 0;
    virtual void* GetSystemHandle(MControl& window) = 0;
    virtual void* GetSystemViewHandle(MControl& window) = 0;
    virtual char IsVisible(MControl& window) = 0;
    virtual void SetCaption(MControl& window) = 0;
    virtual void SetPosition(MControl& window, MVector2DT<int> const& position) = 0;
    virtual void SetPositionAndSize(MControl& window, MRectT<int> const& rect) = 0;
    virtual MRectT<int> GetPositionAndSize(MControl& window) = 0;
    // True when the system moves the window itself for the press being
    // handled.
    virtual char StartWindowMoving(MControl& window) = 0;
    virtual void Maximize(MControl& window) = 0;
    virtual void UnMaximize(MControl& window) = 0;
    virtual void Minimize(MControl& window) = 0;
    virtual char IsMaximized(MControl& window) = 0;
    virtual char IsMinimized(MControl& window) = 0;
    virtual void Show(MControl& window) = 0;
    virtual void Hide(MControl& window) = 0;
    virtual void Activate(MControl& window) = 0;
    // The active window, or null.
    virtual MControl* GetActiveWindow() = 0;
    // Processes pending native events; 0 when it did nothing.
    virtual int FlushMessages(MControl& window) = 0;
    // Runs a modal loop for the window until EndModal; the GUI timer keeps
    // ticking meanwhile.
    virtual void DoModal(MControl& window) = 0;
    // Ends the window's blocking modal loop; the first result stored wins.
    virtual void EndModal(MControl& window, MModalValue::Enum value) = 0;
    virtual void DoMWindows() = 0;
    virtual void EndMWindows() = 0;
    virtual void DrawResizeRect(MControl& window, int x, int y, int w, int h, char show) = 0;
    // Marks an area of the window (window pixels) for repainting.
    virtual void Invalidate(MControl& window, MRectT<int> rect) = 0;
    virtual void Update(MControl& window) = 0;
    virtual MDrawer* GetDrawer(MControl& window) = 0;
    virtual char GetScreenshot(MControl& window, MBitmap& bitmap) = 0;
    virtual void SetMouseCapture(MControl& window, char capture) = 0;
    virtual void SetMouseCursor(MControl& window, MCursor& cursor, MStdCursor::Enum standard) = 0;
    // Returns to the default cursor; nothing here.
    virtual void SetDefaultMouseCursor(MControl& window);
    virtual MVector2DT<int> GetMouseCursorPos() = 0;
    virtual MVector2DT<int> GetWindowMouseCursorPos(MControl& window) = 0;
    virtual char SetWindowMouseCursorPos(MControl& window, MVector2DT<int> position) = 0;
    virtual void ProcessMouseEnterLeave(MControl& window, char entered) = 0;
    // The mouse buttons and modifier keys held, as event flags.
    virtual int GetButtons() = 0;

    // Pixels per point of every window while high-DPI handling is off; the
    // base style multiplies the user's size setting by it.
    double DefaultDPIFactor = 1.0;
};
