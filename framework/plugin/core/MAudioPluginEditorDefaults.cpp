/*
 * Repaints or re-initialises the editor control through the installed GUI services, and does
 * nothing while the editor is not displayed or its service is absent.
 */
#include "core/MAudioPlugin.h"

#include "MPluginServices.h"

namespace
{

// The editor control while the editor is ready, else null.
MControl* ReadyEditor(MAudioPlugin& plugin)
{
    // pluginWindow goes before systemWindow, the same choice the help command and SetupGUI make.
    MControl* const editor = plugin.pluginWindow != nullptr ? plugin.pluginWindow : plugin.systemWindow;
    return editor != nullptr && plugin.GetShared().windowDisplayed ? editor : nullptr;
}

} // namespace

void MAudioPlugin::InvalidateEditor()
{
    MControlRepaint* const repaint = MControlRepaint::Installed.Get();
    if (MControl* editor = ReadyEditor(*this); editor != nullptr && repaint != nullptr)
        repaint->InvalidateControl(*editor);
}

void MAudioPlugin::InitializeEditor()
{
    MPluginControlServices* const controls = MPluginControlServices::Installed.Get();
    if (MControl* editor = ReadyEditor(*this); editor != nullptr && controls != nullptr)
        controls->InitializeControl(*editor);
}
