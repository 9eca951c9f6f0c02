#include "plugin/MPluginWindow.h"

#include "core/MAudioPluginInterface.h"
#include "core/MControlType.h"
#include "core/MWindows.h"

MAudioPlugin::MPluginWindow::MPluginWindow(MControl& parent, MStringT<60> const& name, MAudioPlugin& plugin_)
    : MControl(parent, name), plugin(plugin_)
{
    // The type a control that becomes a window takes.
    ControlType = MControlType::Window;
    Set(ControlFlag::PluginWindow, true);
    if (plugin.hostInterface != nullptr && IsKeyboardTakingHost(plugin.hostInterface->hostApplicationName))
        MWindows::EnablePluginKeyboardInput = false;
    if (MWindows::Instance != nullptr)
        MWindows::Instance->OnNotify.Add(this, &MPluginWindow::OnTimer);
}

MAudioPlugin::MPluginWindow::~MPluginWindow()
{
    if (MWindows::Instance != nullptr)
        MWindows::Instance->OnNotify.Delete(this);
}

void MAudioPlugin::MPluginWindow::OnTimer(MOnNotifyParams&)
{
    plugin.OnTimer();
}

void MAudioPlugin::MPluginWindow::AfterChangeSize(MVector2DT<int>, MVector2DT<int> newSize)
{
    if ((newSize.x != lastSize.x || newSize.y != lastSize.y) && plugin.hostInterface != nullptr)
        plugin.hostInterface->ChangeEditorSize(newSize);
    lastSize = newSize;
}

bool MAudioPlugin::MPluginWindow::IsKeyboardTakingHost(MStringT<60> const& hostName)
{
    // Compared over the name's own length, an empty name or any leading
    // part of it would count as well.
    MStringT<60> const host("Reason");
    return hostName.GetLength() >= host.GetLength() &&
           MStringT<60>::CompareStrings(hostName, 0, host, 0, host.GetLength()) == 0;
}
