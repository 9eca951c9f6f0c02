#include "core/MAudioPlugin.h"

#include "MPluginHooks.h"

namespace
{

// The editor control while the editor is ready, else null.
MControl* ReadyEditor(MAudioPlugin& plugin)
{
    MControl* const editor = plugin.pluginWindow != nullptr ? plugin.pluginWindow : plugin.systemWindow;
    return editor != nullptr && plugin.GetShared().windowDisplayed ? editor : nullptr;
}

} // namespace

void MAudioPlugin::InvalidateEditor()
{
    if (MControl* editor = ReadyEditor(*this); editor != nullptr && MPluginHooks::InvalidateControl != nullptr)
        MPluginHooks::InvalidateControl(*editor);
}

void MAudioPlugin::InitializeEditor()
{
    if (MControl* editor = ReadyEditor(*this); editor != nullptr && MPluginHooks::InitializeControl != nullptr)
        MPluginHooks::InitializeControl(*editor);
}
