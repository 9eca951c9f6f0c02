#pragma once

#include "runtime/MServiceSlot.h"
#include "text/MCharFilter.h"
#include "text/MString.h"

#include <functional>

class MAudioPlugin;
class MControl;
class MModule;

// What the plug-in core asks of the layers above it: controls and windows,
// message windows, timers, the window system's options and the editor's own
// steps. The core never includes the GUI or the hosts; each concern is one
// small interface here, held in its slot. The GUI installs its
// implementations where the layers meet (the GUI core's from the static
// initialisation of units every editor uses, the plug-in GUI's from
// MPluginGuiInstaller::Install before the first editor), and the slots are read
// afterwards without a lock. Every entry's own body does what an empty slot
// does, nothing visible that fails safe: no window opens, a message goes to
// the error log, a question answers "cancelled". A test installs an
// implementation that overrides only the entries it watches.
//
// The interfaces are not destroyed through their pointers: an installed
// implementation is MProcessService's instance or a test's object that
// outlives the scope it is installed for.

// The GUI core's steps on controls and their windows (main thread).
class MPluginControlServices
{
public:
    // Deletes a control the core owns (the plug-in window).
    virtual void DeleteControl(MControl* control);
    // (Re)initialises a control tree.
    virtual void InitializeControl(MControl& control);
    // Measures the window's minimal size and initialises it.
    virtual void InitializeWindow(MControl& window);
    // Reads an entry of a control's tag table; false when it has none.
    virtual bool GetControlTag(MControl& control, int key, long long& value);

    // What the window system knows of a plug-in window: the zoom factor of
    // its main style, its client size and the screen area it may use
    // (inclusive bounds).
    struct WindowGeometry
    {
        double zoom = 1.0;
        int clientWidth = 0;
        int clientHeight = 0;
        int screenLeft = 0;
        int screenTop = 0;
        int screenRight = -1;
        int screenBottom = -1;
    };
    // Fills the geometry of the window; false when it is not known.
    virtual bool GetWindowGeometry(MControl& window, WindowGeometry& geometry);
    // Requests a client size and clears the window's user-size mark.
    virtual void SetRequestedClientSize(MControl& window, int width, int height);

    static constinit inline MServiceSlot<MPluginControlServices> Installed;

protected:
    ~MPluginControlServices() = default;
};

// The window system's global options read by the plug-in core: the swapped
// right click, sleeping on silence allowed at all, silence instead of a dry
// copy while the processing lock is busy, and the switch that shows
// diagnostic displays unasked. Empty: false, true, false, false. The audio
// thread reads the two silence options: their implementations read a
// stored switch and never wait.
class MPluginWindowSystemOptions
{
public:
    virtual bool RightClickDefault();
    virtual bool PluginDisableOnSilence();
    virtual bool SilenceWhenBusy();
    virtual bool SecretFeaturesEnabled();

    static constinit inline MServiceSlot<MPluginWindowSystemOptions> Installed;

protected:
    ~MPluginWindowSystemOptions() = default;
};

// Main-thread timers of the plug-in interface.
class MPluginTimers
{
public:
    // Starts a repeating main-thread timer that calls tick(owner) every
    // period milliseconds; returns a handle for StopTimer (null: no timer).
    virtual void* StartTimer(int milliseconds, void (*tick)(void* owner), void* owner);
    virtual void StopTimer(void* handle);
    // Fires a timer that waits for a run loop (none is current: no editor
    // is open) when its period has passed; true when it fired. A timer on
    // a loop runs there and is left alone. Main thread.
    virtual bool RunTimerIfDue(void* handle);

    static constinit inline MServiceSlot<MPluginTimers> Installed;

protected:
    ~MPluginTimers() = default;
};

// The message box and the fatal error with its own look. The window system
// must not block a host that has no display: empty (or without a display)
// the text goes to the error log instead (MPluginShowMessage,
// MPluginShowFatalError).
class MPluginMessages
{
public:
    // Both answer false when they showed nothing, and the text is logged.
    virtual bool ShowMessageBox(MStringT<60> const& text);
    virtual bool ShowFatalError(MStringT<60> const& text);

    static constinit inline MServiceSlot<MPluginMessages> Installed;

protected:
    ~MPluginMessages() = default;
};

// The GUI's dialogs over a control (main thread).
class MPluginDialogs
{
public:
    // Shows an error over a control (none: the plug-in's embedded editor)
    // with a window name (empty: the default).
    virtual void ShowError(MControl* parent, MStringT<60> const& text, MStringT<60> const& name);
    // Shows a window over parent with a title and a read-only multi-line
    // text (the parameter replacement log).
    virtual void ShowTextWindow(MControl& parent, MStringT<60> const& title, MStringT<60> const& text);
    // The text-entry window with an information field, over control: the
    // caption, the proposed text, the information field's caption and
    // text; with a cancel button and every character allowed. Runs as the
    // editor's other windows run (modeless inside a host, blocking
    // stand-alone): entered gets both texts when the window closes with
    // ok, and never on cancel, once control is gone or when nothing is
    // installed. The preset owners ask a new preset's name with it.
    virtual void AskTextAndInfo(MControl& control, MStringT<60> const& caption, MStringT<60> const& text,
                                MStringT<60> const& infoCaption, MStringT<60> const& info,
                                std::function<void(MStringT<60> const& text, MStringT<60> const& info)> entered);

    static constinit inline MServiceSlot<MPluginDialogs> Installed;

protected:
    ~MPluginDialogs() = default;
};

// What the plug-in GUI serves for the plug-in core's editor: the default
// window object, the undo and redo buttons' state, a parameter's context
// menu and help window, a note button's pointer and the custom preset
// browser with its showing and hiding (main thread).
class MEditorServices
{
public:
    // Creates the default plug-in window object for a plug-in; null when no
    // window can be made.
    virtual MControl* CreatePluginWindowObject(MControl& parent, MStringT<60> const& caption, MAudioPlugin& plugin);
    // Enables or disables a control (the editor's undo and redo buttons).
    virtual void SetControlEnabled(MControl& control, bool enabled);

    // What a clicked control tells its handler: its client height, the
    // pointer's vertical position inside it (MControl::GetLocalCursorPos)
    // and its value as a ratio.
    struct ControlPointer
    {
        int clientHeight = 0;
        int cursorY = 0;
        double ratio = 0.0;
    };
    // Fills the pointer state of the control; false when it has no value.
    virtual bool GetControlPointer(MControl& control, ControlPointer& pointer);
    // Runs the context menu of the parameter at index of plugin at control:
    // the commands of its GetParameterRClickMenu in a modal menu, the chosen
    // command's id (-1 for none) handed to its ProcessParameterRClickMenu
    // while the menu exists. False when no menu was shown.
    virtual bool RunParameterMenu(MAudioPlugin& plugin, int index, MControl& control);
    // Shows a parameter's help message (rich text) with the help mark-up in
    // the information window titled "Help" over window (null: no owner).
    virtual void ShowParameterHelp(MControl* window, MStringT<60> const& message);
    // The custom preset window of plugin for a preset ID, made as a window
    // owned by parent's window and not shown yet; MException when it cannot
    // be built (an unknown preset ID). Null when none can be made.
    virtual MControl* CreateCustomPresetWindow(MControl& parent, MAudioPlugin& plugin, MStringT<60> const& id);
    // Whether a control has a positive size and is visible; showing and
    // hiding it.
    virtual bool IsControlShown(MControl& control);
    virtual void SetControlShown(MControl& control, bool shown);

    static constinit inline MServiceSlot<MEditorServices> Installed;

protected:
    ~MEditorServices() = default;
};

// The plug-in editor window's steps on its control tree (main thread).
class MEditorWindowServices
{
public:
    // The root control of the GUI module behind a plug-in's module, under
    // which its editor window is made; null when there is none.
    virtual MControl* GetModuleRootControl(MModule& module);
    // A new editor window: not centred at its first initialisation, no
    // stored window state, not closed by Escape, the help caption button
    // alone.
    virtual void PrepareEditorWindow(MControl& window);
    virtual void SetControlFocus(MControl& control);
    // The style of a top-level plug-in's editor window: when the window's
    // GUI module keeps style settings of its own, marks them in use and,
    // with fitToScreen, shrinks the style until the window fits the screen
    // with room for a caption. Nothing otherwise.
    virtual void AdaptEditorWindowStyle(MControl& window, bool fitToScreen);
    // Links the window's controls in their focus order.
    virtual void ActualiseControlChain(MControl& window);
    // Makes the window's system window unless it has one (true when it was
    // made now): a top-level window or only a view to embed.
    virtual bool RestoreSystemWindow(MControl& window, bool resizable, bool viewOnly);
    virtual bool HasSystemWindow(MControl& window);
    virtual void HideWindow(MControl& window);
    // Places the system window into a host's native view; null detaches.
    virtual void SetSystemParent(MControl& window, void* view, void* hostWindow);
    virtual void DestroySystemWindow(MControl& window);
    // The initialised mark of a control's top-level window: while it is
    // clear, changes to the window's controls do not re-initialise it.
    // Empty: no mark, and setting it does nothing.
    virtual bool IsWindowInitialized(MControl& control);
    virtual void SetWindowInitialized(MControl& control, bool initialized);

    static constinit inline MServiceSlot<MEditorWindowServices> Installed;

protected:
    ~MEditorWindowServices() = default;
};

// Asks a control to repaint: the analyzer displays and the editor after a
// default's change. No layer installs one yet; empty, nothing is asked.
class MControlRepaint
{
public:
    virtual void InvalidateControl(MControl& control);

    static constinit inline MServiceSlot<MControlRepaint> Installed;

protected:
    ~MControlRepaint() = default;
};

// Sets the name field of a plug-in's module object, from which its data
// folders are named. No layer installs one yet; empty, the name is left.
class MModuleNaming
{
public:
    virtual void SetModuleName(MModule& module, MStringT<60> const& name);

    static constinit inline MServiceSlot<MModuleNaming> Installed;

protected:
    ~MModuleNaming() = default;
};

// Shows a message through the installed MPluginMessages, or writes it to
// the error log when no window system is there. Any thread; never blocks.
void MPluginShowMessage(MStringT<60> const& text) noexcept;
void MPluginShowFatalError(MStringT<60> const& text) noexcept;
// Writes a line to the error log only, for failures that must not open a
// window (the host is in the middle of opening one). Any thread.
void MPluginLogError(MStringT<60> const& text) noexcept;
