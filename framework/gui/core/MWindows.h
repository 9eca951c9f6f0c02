#pragma once

#include "containers/MList.h"

class MControl;
class MWindowSystem;

// The window registry: the window system every GUI call reaches, the
// windows that have a system window, and the GUI timer. OnTimer is the GUI
// timer's tick, called on the host's main thread every 1000 / FPS
// milliseconds; it is the only place where deferred events run. Main
// thread.
class MWindows
{
public:
    // Sets denormals-are-zero and flush-to-zero for this thread, then runs the
    // events queued on MEventProcessor::Global. No exception leaves it.
    static void OnTimer();

    // The window system; null until one is set, and then every
    // window-system step of the controls is skipped. Not owned here.
    static MWindowSystem* GetWindowSystem();
    static void SetWindowSystem(MWindowSystem* windowSystem);

    // The windows that have a system window, in the order they got it.
    static MPointerList<MControl, 0>& GetWindowList();
    // A control that goes forgets its deferred invalidation.
    static void NotifyDestroyControl(MControl& control);

    // Colorizing of controls whose ControlType is above 6, and of those of
    // type 6 or less (panels, windows); both on.
    static bool EnableColorize;
    static bool EnableColorizePanels;
    // Whether a window may be larger than its screen; off.
    static bool AllowWindowsBiggerThanScreen;
};
