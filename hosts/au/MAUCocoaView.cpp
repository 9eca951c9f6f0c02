/*
 * Builds the plug-in's editor window for an Audio Unit host and hands back its system view handle.
 * A request travels from the view class to the dispatch, which reads the adapter's address out of
 * the unit, and then to the implementation, which creates, initialises and shows the window.
 * Release takes the same adapter address and only marks the window not displayed.
 */
#include "au/MAUCocoaView.h"

#include "core/MAudioPlugin.h"
#include "core/MControl.h"
#include "core/MWindows.h"
#include "runtime/MException.h"
#include "windowsystem/MWindowSystemX11.h"

void* MAUCreateCocoaGUIImplementation(MAudioPluginAUAdapter* adapter)
{
    if (adapter == nullptr)
        return nullptr;
    void* view = nullptr;
    MCatchAll("MAUCreateCocoaGUIImplementation",
              [&]
              {
                  MAudioPlugin* const plugin = adapter->GetPlugin();
                  // Must succeed first: pluginWindow is dereferenced below without a check of its
                  // own.
                  if (plugin == nullptr || !plugin->CreatePluginWindow())
                      return;
                  plugin->CreatePluginSystemWindow(false);
                  plugin->ActualisePluginWindowSize(true);
                  MControl& window = *plugin->pluginWindow;
                  window.FirstInitialize();
                  MWindowSystem* const system = MWindows::GetWindowSystem();
                  // Without a window system the answer stays null and the window is neither marked
                  // displayed nor shown.
                  if (system == nullptr)
                      return;
                  view = system->GetSystemViewHandle(window);
                  plugin->SetPluginWindowDisplayed(true);
                  if (MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window))
                      if (d->ViewObject != nullptr)
                          d->ViewObject->Plugin = plugin;
                  window.Show();
              });
    return view;
}

void* MAUDispatchCreateCocoaGUI(AudioUnit unit)
{
    void* adapter = nullptr;
    UInt32 size = sizeof adapter;
    // The call writes back the size it delivered, so anything but a full pointer is refused before
    // the cast.
    if (AudioUnitGetProperty(unit, MAudioPluginAUAdapter::AdapterProperty, kAudioUnitScope_Global, 0, &adapter,
                             &size) != noErr ||
        size != sizeof adapter)
        return nullptr;
    return MAUCreateCocoaGUIImplementation(static_cast<MAudioPluginAUAdapter*>(adapter));
}

void MAUReleaseCocoaGUI(void* adapter)
{
    // Checked on the bare address, before the cast and the first dereference.
    if (!MAudioPluginAUAdapter::IsLiveAdapter(adapter))
        return;
    MCatchAll("MAUReleaseCocoaGUI",
              [&]
              {
                  MAudioPlugin* const plugin = static_cast<MAudioPluginAUAdapter*>(adapter)->GetPlugin();
                  if (plugin != nullptr && plugin->pluginWindow != nullptr)
                      plugin->SetPluginWindowDisplayed(false);
              });
}

void* DriftchamberCocoaView::uiViewForAudioUnit(AudioUnit unit, double, double)
{
    return MAUDispatchCreateCocoaGUI(unit);
}
