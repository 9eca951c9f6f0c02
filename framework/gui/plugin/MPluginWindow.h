#pragma once

#include "core/MAudioPlugin.h"
#include "core/MControl.h"
#include "text/MString.h"

// The root control of a plug-in's editor, the control the host's view
// shows: it runs the plug-in's OnTimer on every tick of the GUI timer while
// it exists, tells the host when the editor's size changes, and in the one
// host that takes the keyboard from plug-ins' editors (Reason) switches the
// plug-ins' keyboard input off. Made by the plug-in's
// CreatePluginWindowObject and owned by the plug-in (deleted through
// MPluginHooks::DeleteControl). Main thread.
class MAudioPlugin::MPluginWindow : public MControl
{
public:
    MPluginWindow(MControl& parent, MStringT<60> const& name, MAudioPlugin& plugin);
    // Leaves the GUI timer first.
    ~MPluginWindow() override;

    // The GUI timer's handler: the plug-in's OnTimer.
    void OnTimer(MOnNotifyParams& params);
    // A new size (newSize) other than the one last reported goes to a bound
    // host (ChangeEditorSize); the new size is kept in every case.
    void AfterChangeSize(MVector2DT<int> oldSize, MVector2DT<int> newSize) override;

    MAudioPlugin& GetPlugin() const { return plugin; }
    MVector2DT<int> GetLastSize() const { return lastSize; }

    // Whether a host of that application name is the one that takes the
    // keyboard: its first six characters are "Reason" (without regard to
    // case or diacritics); a shorter name never is.
    static bool IsKeyboardTakingHost(MStringT<60> const& hostName);

private:
    MAudioPlugin& plugin;
    MVector2DT<int> lastSize{0, 0};
};
