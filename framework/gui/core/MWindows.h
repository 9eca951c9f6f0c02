#pragma once

#include <atomic>
#include <cstdint>

#include "containers/MList.h"
#include "core/MTimer.h"
#include "events/MEvent.h"
#include "text/MString.h"
#include "threads/MLock.h"

class MControl;
class MStyle;
class MWindowSystem;

// The window registry, one per process (Instance), shared by every GUI
// module through a reference count that the modules change under the
// globals' GUI lock: the first MWindowsModule creates it, the last deletes
// it. It owns the window system, lists the registered top-level windows and
// every style in use (each entry one counted reference), keeps what event
// routing and drag and drop share across windows (the cursor override, the
// drag source and name) and is the GUI timer.
//
// The tick (OnTimer), every 1000 / FPS milliseconds on the current run loop
// (or, without one, from PumpIfDue), under the globals' timer lock: the
// thread's denormals are treated as zero and flushed (the thread's own
// setting is restored afterwards), the timer listeners run, then the
// deferred events of MEventProcessor::Global, then Invalidate of the
// controls on the invalidate queue, then PerformInvalidate of every
// registered window. It paints nothing: the window system asks the windows
// to paint when it redraws them.
//
// Everything runs on the main thread, the invalidate queue included (the
// queue has its lock, but nothing queues from other threads: values shown
// from the audio side are read by the controls themselves through atomics
// or lock-free hand-overs, never under the painting lock).
class MWindows : public MEventTarget, public MTimer
{
public:
    // Creation of the registry: starts the GUI timer.
    MWindows();
    // Deletes the window system; the timer stops.
    ~MWindows() override;

    // The registry, or null while no GUI module exists.
    static MWindows* Instance;

    // Takes windowSystem (owned from here) when the registry has none; with
    // null, the default window system when one is available. A window
    // system given while the registry has one stays the caller's. An
    // MException from the window system's Initialize passes on, the window
    // system deleted and none kept.
    void Initialize(MWindowSystem* windowSystem);

    // The GUI timer's tick (see the class comment). No exception leaves it.
    void OnTimer() override;

    // The tick's period: 1000 / FPS in whole milliseconds, FPS taken within
    // 1..200 (25 ms at the default 40).
    static int GetTimerPeriod();
    // Runs the registry's tick when its timer waits for a run loop and its
    // period has passed; true when it ran. For the host adapters' main-thread
    // entry points, so that deferred events never pile up without a loop.
    static bool PumpIfDue();

    // --- Styles (under the globals' GUI lock) -------------------------------
    // One more counted reference, listed.
    void RegisterStyle(MStyle& style);
    // One reference less and one list entry less; the last one (a count of
    // 1 or less before) deletes the style. A style that is not listed is
    // left alone.
    void ReleaseStyle(MStyle& style);
    // Before a style's configuration changes: every registered window drawn
    // with it drops its style resources (MControl::PrepareChangeStyle). A
    // style held once is returned itself; a shared one is left to its
    // other holders and a registered copy with the same configuration,
    // initialised for the same module, is returned in its place.
    MStyle* PrepareChangeStyle(MStyle& style);
    // After a style changed: every registered window re-initialises (its own
    // sizes detected again when it is drawn with style). The window system
    // flushes no messages meanwhile (FlushMessagesEnabled). An exception ends
    // the pass quietly (an unexpected one reported as "SYSTEM EXCEPTION! {0}"
    // with "MWindows::UpdateStyle").
    void UpdateStyle(MStyle& style);

    // --- Windows ----------------------------------------------------------
    bool IsValidWindow(MControl& control) const;
    // Whether some registered window is visible (MControl::IsWindowVisible).
    bool IsThereVisibleWindow() const;
    // Puts a control on the invalidate queue (QueuedForInvalidate set); its
    // Invalidate runs in the next tick. Main thread.
    void QueueForInvalidate(MControl& control);
    // A control that goes leaves the invalidate queue.
    void NotifyDestroyControl(MControl& control);

    // The cursor override (an MStdCursor value, -1 for none).
    int GetCursor() const { return CursorOverride; }

    // The registry's window system; null without a registry or before one
    // is set.
    static MWindowSystem* GetWindowSystem();

    // --- Settings read by the GUI core ------------------------------------
    // Frames per second of the GUI timer; 40.
    static std::int32_t FPS;
    // Above 0 the window system may flush pending system messages; 1.
    static std::int32_t FlushMessagesEnabled;
    // Colorizing of controls whose ControlType is above 6, and of those of
    // type 6 or less (panels, windows); both on.
    static bool EnableColorize;
    static bool EnableColorizePanels;
    // Whether a window may be larger than its screen; off.
    static bool AllowWindowsBiggerThanScreen;
    // Whether the plug-in's editor takes keyboard input (then an inactive
    // editor shows the arrow like any inactive window); off.
    static bool EnablePluginKeyboardInput;
    // Tablet mode: the GUI never moves the pointer; off.
    static bool EnableTabletMode;

    // --- Members ----------------------------------------------------------
    // The GUI modules using the registry.
    std::atomic<std::int32_t> ReferenceCount{0};
    MWindowSystem* WindowSystem = nullptr;
    // Registered top-level windows, in registration order (borrowed).
    MPointerList<MControl, 0> Windows;
    std::int32_t CursorOverride = -1;
    MPointerList<MStyle, 0> Styles;
    MListT<MControl*, MItemType::Value, 1, 0> InvalidateQueue;
    MLock InvalidateLock;
    // Raised by the documentation export for each documented window.
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnDocumentation;
    // The control that started the running drag and drop, and its name
    // (kept after the drag ends).
    MControl* DragSource = nullptr;
    MStringT<60> DragName;

    // Creates the window system Initialize takes when it is given none; null
    // (none available) until the platform's window system sets it.
    static MWindowSystem* (*CreateDefaultWindowSystem)();
};

// Shows the wait cursor over every window (SetWait) and takes it away
// (SetNormal) through the registry's cursor override; the active window's
// cursor changes at once. Main thread.
class MWaitCursor
{
public:
    static void SetWait();
    static void SetNormal();
};
