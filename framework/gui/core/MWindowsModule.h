#pragma once

#include "containers/MVector2D.h"
#include "runtime/MModule.h"
#include "runtime/MServiceSlot.h"

class MControl;
class MPluginMessages;
class MStyle;
class MWindowSystem;
class MXmlItem;

// The GUI side of one loaded module, between the kernel's MModule and the
// product's module class: it owns the module's root control, under which
// the module's windows are made, and holds the module's default style (one
// counted reference in the window registry), the style of every window
// without a style of its own. Its construction creates the process-wide
// window registry (MWindows::Instance) when there is none and counts itself
// in; its destruction closes the module's GUI and deletes the registry with
// the last module. Constructed and destroyed under the module lock, on any
// host thread (the registry's count under the globals' GUI lock);
// everything else on the main thread.
class MWindowsModule : public MModule
{
public:
    // The name of the user's style settings file.
    static char const* const StyleSettingsFileName; // "StyleSettingsV13.cfg"
    // The message box and the fatal error's box, which the plug-in core's
    // messages go to once a GUI starts (InitMWindows): the dialogs install
    // them as the GUI library loads; empty without them.
    static MServiceSlot<MPluginMessages> MessageWindows;

    MWindowsModule();
    ~MWindowsModule() override;

    // Starts the module's GUI: the registry takes the window system
    // (MWindows::Initialize), the root control is made, and the default
    // style is the given one (registered, initialised for this module) or,
    // without one, the style settings' (LoadAndInitializeStyleConfiguration).
    // An MException shows "Could not initialize the GUI subsystem.\n\nError: "
    // and its message as a fatal error, leaves no root control and no
    // default style, and passes on. First the plug-in's message and fatal
    // error hooks, where unset, are given the message box (MShowMessageBox,
    // MShowFatalError). A style given while the module has a
    // default style stays the caller's.
    void InitMWindows(MXmlItem* styleDefaults, MStyle* style, MWindowSystem* windowSystem);
    // Stops the module's GUI: the root control is deleted and the default
    // style released. No exception leaves it.
    void CloseMWindows();

    // Whether the window, enlarged by extra, fits the main screen, shrinking
    // the module's style to make it fit: the style's "Resize" factor lowered
    // in steps of 0.2 (not below 1.0, or 0.6 on screens of a DPI factor of
    // 1.5 or more), then the "Neon" style with its default colours. The
    // style settings are saved on success with saveSettings. Always true
    // with MWindows::AllowWindowsBiggerThanScreen or without a window
    // system. No exception leaves it (the answer is then false).
    bool EnsureWindowFitsTheScreen(MControl& window, bool saveSettings, MVector2DT<int> extra);

    // Context help for a control (reason 0: asked by key or menu; it does
    // not change the page): the help page of the control, its ancestors it
    // defers to and its listed sub-controls, shown through MShowInfo titled
    // "Help" over the window of the control that ended the walk. Nothing for
    // a null control or when there is nothing to say.
    void DoHelp(int reason, MControl* control);
    // The STML page DoHelp shows (MControl::HelpInfoTemplate and the body),
    // or the empty text when there is nothing to say; helpControl receives
    // the control whose help ended the walk.
    MStringT<60> GetHelpPage(int reason, MControl& control, MControl** helpControl);
    // The listed help texts of the user caption buttons and sub-controls of
    // control, one "<p><s/><left>" paragraph each.
    MStringT<60> GetSubControlHelp(int reason, MControl& control);

    // Set (the default): the style settings file lives in the module's own
    // sub-folder of the user data folder. Clear: directly in the user data
    // folder, shared by every plug-in of the software family.
    bool IsPerModuleStyleSettings() const { return perModuleStyleSettings; }
    void SetPerModuleStyleSettings(bool on) { perModuleStyleSettings = on; }
    // Set once a top-level plug-in editor window of the module uses the
    // module's own style settings.
    bool IsPerModuleStyleSettingsInUse() const { return perModuleStyleSettingsInUse; }
    void SetPerModuleStyleSettingsInUse(bool on) { perModuleStyleSettingsInUse = on; }
    // Set (the default): a plug-in editor window's initialisation saves the
    // style settings when it fits the window to the screen. Hosts whose
    // editors are made before they are shown clear it.
    bool IsStyleSaveOnWindowInit() const { return styleSaveOnWindowInit; }
    void SetStyleSaveOnWindowInit(bool on) { styleSaveOnWindowInit = on; }
    // The style settings file: in the module's own user data folder for
    // perModule, else in the root of the user data folder.
    MStringT<60> GetStyleSettingsPath(bool perModule) const;
    // Reads the style settings file into settings: the module's own file
    // with the per-module flag set, falling back to the shared one when
    // there is none (answer true), else the shared file (false). A file
    // that cannot be read throws MException.
    bool LoadStyleConfiguration(MXmlItem& settings);
    // Gives the module its default style. At start-up (no default style
    // yet) the built-in style: a new default style (MWindows::
    // CreateDefaultStyle) on the "mstyle" item of the program's embedded
    // resources, styleDefaults merged into its definition, the style
    // settings file (when it can be read) taken before Initialize. When that
    // fails, and for a module that has a default style: the style settings
    // (the product's styleDefaults added when they came from the shared
    // file) configure the default style, or pick one (MWindows::
    // GetStyleBySettings); when they cannot be read, styleDefaults (or an
    // empty record) do. Throws "No style couldn't be created. Ensure you
    // have any fonts installed in your operating system. Consider
    // reinstalling the software and/or operating system." when the module
    // ends without a default style.
    void LoadAndInitializeStyleConfiguration(MXmlItem* styleDefaults);
    // The item "StyleConfiguration" with the default style's configuration.
    void SaveStyleSettings(MXmlItem& settings);
    // Writes the style settings file as text XML: per module for a negative
    // where when the module's flag is set, else when where's low byte is
    // not 0. Throws MException when it cannot be written.
    void SaveStyleSettings(int where);

    // The root control; owned, null before InitMWindows.
    MControl* RootControl = nullptr;
    // The style of every window without a style of its own; one counted
    // reference in the registry. Null before InitMWindows.
    MStyle* DefaultStyle = nullptr;

private:
    // Whether window, enlarged by extra, fits screen after measuring it.
    bool Fits(MControl& window, MVector2DT<int> screen, MVector2DT<int> extra);
    // The default style takes settings and every window follows.
    void ApplyStyleSettings(MControl& window, MXmlItem& settings);

    bool perModuleStyleSettings = true;
    bool perModuleStyleSettingsInUse = false;
    bool styleSaveOnWindowInit = true;
};
