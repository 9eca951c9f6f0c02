#pragma once

#include "text/MString.h"

// The plug-in core's services that the plug-in GUI serves (MEditorServices):
// the editor's default window object (MAudioPlugin::MPluginWindow), the undo
// and redo buttons' enabled state, a parameter's context menu and its help
// window, what a note button tells its handler and the custom preset browser
// (MCustomPresetEditor) with its showing and hiding; with them the editor
// window's steps (MEditorWindowServices) and the plug-in GUI's other
// services. Install installs every one of them. The GUI library is a plain
// static library, so a service installed by a static initialiser of a unit
// that nothing else uses would never be installed in a loadable module: the
// plug-ins' InitializeMWindows call Install before they start the GUI. Main
// thread.
struct MPluginGuiInstaller
{
    // Sets the entries; calling it again changes nothing.
    static void Install();
    // What the help window shows for a parameter's help message: the help
    // mark-up (MControl::HelpInfoTemplate) followed by the message.
    static MStringT<60> GetParameterHelpPage(MStringT<60> const& message);
};
