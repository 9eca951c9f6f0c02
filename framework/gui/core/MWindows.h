#pragma once

#include <atomic>
#include <cstdint>

#include "containers/MList.h"
#include "core/MTimer.h"
#include "events/MEvent.h"
#include "text/MString.h"
#include "runtime/MServiceSlot.h"
#include "threads/MLock.h"

class MControl;
class MStyle;
class MWindowSystem;
class MWindowsModule;
class MXmlItem;
class MXmlStore;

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
// notifications real-time threads handed off (MDeferredNotification) join
// the deferred events of MEventProcessor::Global, which run, then
// Invalidate of the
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
    // Creation of the registry: reads the GPU settings (LoadGPUSettings),
    // then starts the GUI timer.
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
    // with "MWindows::UpdateStyle"). Then the style hears that the pass is
    // over (MStyle::StyleUpdated).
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

    // --- The GPU and display settings ("GPU.xml") ----------------------------
    // Kept in "GPU.xml", a text XML document with the root "GPU" in the root
    // of the user data folder; each attribute is absent while its value is
    // the default of a read file (in brackets below; the values before any
    // file was read differ for EnableGPU, SampleMaxMemory and
    // EnablePluginKeyboardInput). Main thread.
    // Non-zero draws windows through OpenGL; 2 ("Enable", [1]).
    static std::int32_t EnableGPU;
    // The window system uses the screens' scale factors; on ("HDPI", [on]).
    static bool EnableHDPI;
    // Frames per second of the GUI timer; 40 ("FPS", [40]).
    static std::int32_t FPS;
    // Whether the plug-in's editor takes keyboard input (then an inactive
    // editor shows the arrow like any inactive window); off
    // ("EnablePluginKeyboardInput", [on]).
    static bool EnablePluginKeyboardInput;
    // Whether plug-ins may sleep on silent input; on
    // ("PluginDisableOnSilence", [on]).
    static bool PluginDisableOnSilence;
    // Kept for the file's sake: "CheckForUpdates" [on],
    // "SamplePreloadingLength" [1], "SampleMaxMemory" [4000] (10000 before a
    // file was read), "SampleMinimizeSize" [on], "ParallelLoadingThreads" [4].
    static bool CheckForUpdates;
    static std::int32_t SamplePreloadingLength;
    static std::int32_t SampleMaxMemory;
    static bool SampleMinimizeSize;
    static std::int32_t ParallelLoadingThreads;
    // Whether saturation curves may be anti-aliased (handed on to
    // MSaturation); on ("SaturationAntialiasing", [on]).
    static bool SaturationAntialiasing;
    // The samples folder ("SampleRoot", [SampleRootDefault]): empty until a
    // file was read; a read folder that does not exist gives the default.
    static MStringT<60> SampleRoot;
    // "Samples" in the user's documents folder, set at load.
    static MStringT<60> SampleRootDefault;

    // Reads "GPU.xml" (once, as the registry is created); a file that cannot
    // be read leaves every value as it is.
    static void LoadGPUSettings();
    // Stores or loads the settings through the archive, in the order above
    // ("DisableMBX", MXmlItem::DisableMBX, before "ParallelLoadingThreads"):
    // saving sets an attribute in place (appended when new) or deletes it
    // when the value is the default; loading takes each attribute or the
    // default. Attributes of other names stay. SampleRoot is then put in
    // its absolute form.
    static void StoreGPUSettings(MXmlStore& store);
    // Writes "GPU.xml" over the file's own attributes and restarts the GUI
    // timer at the period of FPS. A failure to write passes as MException.
    void StoreGPUSettings();

    // --- Other settings read by the GUI core -------------------------------
    // Above 0 the window system may flush pending system messages; 1.
    static std::int32_t FlushMessagesEnabled;
    // Colorizing of controls whose ControlType is above 6, and of those of
    // type 6 or less (panels, windows); both on.
    static bool EnableColorize;
    static bool EnableColorizePanels;
    // The plug-in editor's toolbar starts collapsed; on.
    static bool DefaultCollapsePluginToolbar;
    // Whether a window may be larger than its screen; off.
    static bool AllowWindowsBiggerThanScreen;
    // Tablet mode: the GUI never moves the pointer; off.
    static bool EnableTabletMode;
    // The documentation export's switch and the one control it documents;
    // 0 and null.
    static std::int32_t EnableDocumentation;
    static MControl* TheOnlyRelevantControl;
    // Read by the plug-in core (MPluginWindowSystemOptions): the swapped right click,
    // silence while the processing lock is busy, diagnostic displays; off.
    static bool RightClickDefault;
    static bool SilenceWhenBusy;
    static bool EnableSecretFeatures;

    // --- Styles by settings ------------------------------------------------
    // A style for settings, with one counted reference for the caller: a
    // registered style that already shows them (IsSameConfiguration; the
    // record's colour scheme resolved first), else a new default style
    // (CreateDefaultStyle) registered, configured and initialised for
    // module; one that throws while it is configured is released before
    // the exception passes. Under the globals' GUI lock.
    MStyle* GetStyleBySettings(MWindowsModule& module, MXmlItem& settings);
    // Makes the GUI modules' default styles: the installed
    // MDefaultStyleMaker (the textured style's); null when none is installed.
    static MStyle* CreateDefaultStyle();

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

    // Creates the window system Initialize takes when it is given none: the
    // X11 window system (MWindowSystemX11::Create); null for none.
    static MWindowSystem* CreateDefaultWindowSystem();
};

// Makes the style class of the GUI modules' default styles. The GUI core
// installs the textured style's at static initialisation; a test installs
// its own for a scope, or empties the slot (no style can be made). Main
// thread.
class MDefaultStyleMaker
{
public:
    // A new style, owned by the caller; null when none can be made.
    virtual MStyle* Create() = 0;

    static constinit inline MServiceSlot<MDefaultStyleMaker> Installed;

protected:
    ~MDefaultStyleMaker() = default;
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
