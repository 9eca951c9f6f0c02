#pragma once

#include "text/MCharFilter.h"
#include "text/MString.h"

#include <functional>

class MAudioPlugin;
class MControl;
class MModule;

// The calls through which the plug-in core starts work that the layers
// above it implement: windows, controls, message windows, the preset
// manager's defaults and the product's module object. The core never
// includes the GUI or the hosts; each layer sets its entries (the GUI
// core's from the static initialisation of units every editor uses, the
// plug-in GUI's from MPluginGuiHooks::Install before the first editor), and
// they are read afterwards without a lock. An entry left null does nothing
// visible and fails safe: no window opens, a message is dropped, a question
// answers "cancelled".
struct MPluginHooks
{
    // Shows a window over parent with a title and a read-only multi-line
    // text (the parameter replacement log).
    static void (*ShowTextWindow)(MControl& parent, MStringT<60> const& title, MStringT<60> const& text);
    // Enables or disables a control (the editor's undo and redo buttons).
    static void (*SetControlEnabled)(MControl& control, bool enabled);
    // Deletes a control the core owns (the plug-in window).
    static void (*DeleteControl)(MControl* control);
    // Creates the default plug-in window object for a plug-in; null when no
    // window can be made.
    static MControl* (*CreatePluginWindowObject)(MControl& parent, MStringT<60> const& caption, MAudioPlugin& plugin);
    // Measures the window's minimal size and initialises it.
    static void (*InitializeWindow)(MControl& window);
    // Asks a control to repaint, and (re)initialises a control tree.
    static void (*InvalidateControl)(MControl& control);
    static void (*InitializeControl)(MControl& control);
    // The window system's switch that shows diagnostic displays unasked.
    static bool (*SecretFeaturesEnabled)();
    // Sets the name field of a plug-in's module object, from which its data
    // folders are named.
    static void (*SetModuleName)(MModule& module, MStringT<60> const& name);
    // The text-entry window with an information field, over control: the
    // caption, the proposed text, the information field's caption and
    // text; with a cancel button and every character allowed. Runs as the
    // editor's other windows run (modeless inside a host, blocking
    // stand-alone): entered gets both texts when the window closes with
    // ok, and never on cancel, once control is gone or when unset. The
    // preset owners ask a new preset's name with it.
    static void (*AskTextAndInfo)(MControl& control, MStringT<60> const& caption, MStringT<60> const& text,
                                  MStringT<60> const& infoCaption, MStringT<60> const& info,
                                  std::function<void(MStringT<60> const& text, MStringT<60> const& info)> entered);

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
    static bool (*GetWindowGeometry)(MControl& window, WindowGeometry& geometry);
    // Requests a client size and clears the window's user-size mark.
    static void (*SetRequestedClientSize)(MControl& window, int width, int height);
    // Shows a message to the user; a fatal error with its own look. The
    // window system must not block a host that has no display: unset (or
    // without a display) the text goes to the error log instead.
    static void (*ShowMessageBox)(MStringT<60> const& text);
    // Shows an error over a control (none: the plug-in's embedded editor)
    // with a window name (empty: the default).
    static void (*ShowError)(MControl* parent, MStringT<60> const& text, MStringT<60> const& name);
    // Reads an entry of a control's tag table; false when it has none.
    static bool (*GetControlTag)(MControl& control, int key, long long& value);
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
    static bool (*GetControlPointer)(MControl& control, ControlPointer& pointer);
    // Runs the context menu of the parameter at index of plugin at control:
    // the commands of its GetParameterRClickMenu in a modal menu, the chosen
    // command's id (-1 for none) handed to its ProcessParameterRClickMenu
    // while the menu exists. False when no menu was shown.
    static bool (*RunParameterMenu)(MAudioPlugin& plugin, int index, MControl& control);
    // Shows a parameter's help message (rich text) with the help mark-up in
    // the information window titled "Help" over window (null: no owner).
    static void (*ShowParameterHelp)(MControl* window, MStringT<60> const& message);
    static void (*ShowFatalError)(MStringT<60> const& text);
    // The custom preset window of plugin for a preset ID, made as a window
    // owned by parent's window and not shown yet; MException when it cannot
    // be built (an unknown preset ID).
    static MControl* (*CreateCustomPresetWindow)(MControl& parent, MAudioPlugin& plugin, MStringT<60> const& id);
    // Whether a control has a positive size and is visible; showing and
    // hiding it.
    static bool (*IsControlShown)(MControl& control);
    static void (*SetControlShown)(MControl& control, bool shown);
    // Starts a repeating main-thread timer that calls tick(owner) every
    // period milliseconds; returns a handle for StopTimer (null: no timer).
    static void* (*StartTimer)(int milliseconds, void (*tick)(void* owner), void* owner);
    static void (*StopTimer)(void* handle);
    // Fires a timer that waits for a run loop (none is current: no editor
    // is open) when its period has passed; true when it fired. A timer on
    // a loop runs there and is left alone. Main thread.
    static bool (*RunTimerIfDue)(void* handle);
    // The window system's global options read by the plug-in core: the
    // swapped right click, sleeping on silence allowed at all, silence
    // instead of a dry copy while the processing lock is busy. Unset:
    // false, true, false.
    static bool (*RightClickDefault)();
    static bool (*PluginDisableOnSilence)();
    static bool (*SilenceWhenBusy)();

    // The plug-in editor window's steps on its control tree, main thread.
    // The root control of the GUI module behind a plug-in's module, under
    // which its editor window is made; null when there is none.
    static MControl* (*GetModuleRootControl)(MModule& module);
    // A new editor window: not centred at its first initialisation, no
    // stored window state, not closed by Escape, the help caption button
    // alone.
    static void (*PrepareEditorWindow)(MControl& window);
    static void (*SetControlFocus)(MControl& control);
    // The style of a top-level plug-in's editor window: when the window's
    // GUI module keeps style settings of its own, marks them in use and,
    // with fitToScreen, shrinks the style until the window fits the screen
    // with room for a caption. Nothing otherwise.
    static void (*AdaptEditorWindowStyle)(MControl& window, bool fitToScreen);
    // Links the window's controls in their focus order.
    static void (*ActualiseControlChain)(MControl& window);
    // Makes the window's system window unless it has one (true when it was
    // made now): a top-level window or only a view to embed.
    static bool (*RestoreSystemWindow)(MControl& window, bool resizable, bool viewOnly);
    static bool (*HasSystemWindow)(MControl& window);
    static void (*HideWindow)(MControl& window);
    // Places the system window into a host's native view; null detaches.
    static void (*SetSystemParent)(MControl& window, void* view, void* hostWindow);
    static void (*DestroySystemWindow)(MControl& window);
    // The initialised mark of a control's top-level window: while it is
    // clear, changes to the window's controls do not re-initialise it.
    static bool (*IsWindowInitialized)(MControl& control);
    static void (*SetWindowInitialized)(MControl& control, bool initialized);
};

// Shows a message through the hook, or writes it to the error log when no
// window system is there. Any thread; never blocks.
void MPluginShowMessage(MStringT<60> const& text) noexcept;
void MPluginShowFatalError(MStringT<60> const& text) noexcept;
// Writes a line to the error log only, for failures that must not open a
// window (the host is in the middle of opening one). Any thread.
void MPluginLogError(MStringT<60> const& text) noexcept;
