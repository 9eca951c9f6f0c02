/*
 * Connects the host's effect GUI object to the plug-in's own editor window. CreateViewContents
 * binds this object to its adapter and has the window object made, CreateViewContainer puts that
 * window into the host's X11 view, and DeleteViewContainer only marks it as not displayed. The
 * destructor undoes the binding and has the window destroyed. The methods share the adapter
 * pointer, and a null one means unbound, so they can be called before binding or after
 * ForgetAdapter.
 */
#include "aax/MAAXGUI.h"

#include <algorithm>
#include <cstdint>

#include "MEditorSize.h"
#include "MHostPump.h"
#include "aax/MAudioPluginAAXAdapter.h"
#include "core/MAudioPlugin.h"
#include "core/MControl.h"
#include "core/MWindowsModule.h"
#include "runtime/MException.h"

namespace MAAXGUIDetail
{
// Holds back the window's size requests while it attaches to the host's
// view (the host reads the size itself afterwards); lowered on every path,
// never below 0.
class AttachGuard
{
public:
    // Only a guard that finds the counter at 0 raises it. With the counter already at 1, raised
    // stays false and the destructor leaves the outer holder's count alone.
    explicit AttachGuard(std::int32_t& counter) : guard(counter), raised(counter <= 0)
    {
        if (raised)
            ++guard;
    }
    ~AttachGuard()
    {
        // The clamp matters if the counter was lowered in the meantime: from 0 this gives max(0,
        // -1) = 0.
        if (raised)
            guard = std::max<std::int32_t>(0, guard - 1);
    }
    // A copy would lower the counter a second time.
    AttachGuard(AttachGuard const&) = delete;
    AttachGuard& operator=(AttachGuard const&) = delete;

private:
    std::int32_t& guard;
    bool raised;
};
} // namespace MAAXGUIDetail

MAAXGUI::~MAAXGUI()
{
    MCatchAll("MAAXGUI::~MAAXGUI",
              [&]
              {
                  MAudioPluginAAXAdapter* const bound = adapter;
                  // Cleared before the window goes, so a call that arrives during its destruction
                  // finds this object unbound.
                  adapter = nullptr;
                  if (bound == nullptr)
                      return;
                  // Another GUI may have registered itself with the adapter since; its pointer
                  // must stay.
                  if (bound->GetEditor() == this)
                      bound->SetEditor(nullptr);
                  if (MAudioPlugin* const plugin = bound->GetPlugin())
                      plugin->DestroyPluginWindow();
              });
}

AAX_Result MAAXGUI::GetViewSize(AAX_Point* size) const
{
    // Stands until the body reaches its last line, so each early return answers with this error.
    AAX_Result result = AAX_ERROR_NULL_OBJECT;
    MCatchAll("MAAXGUI::GetViewSize",
              [&]
              {
                  MAudioPlugin* const plugin = adapter != nullptr ? adapter->GetPlugin() : nullptr;
                  if (size == nullptr || plugin == nullptr || plugin->pluginWindow == nullptr)
                      return;
                  MVector2DT<int> const host =
                      MEditorSize::ToHost(MEditorSize::OfWindow(*plugin->pluginWindow), MEditorSize::HostFactor);
                  size->vert = static_cast<float>(host.y);
                  size->horz = static_cast<float>(host.x);
                  result = AAX_SUCCESS;
              });
    return result;
}

AAX_Result MAAXGUI::TimerWakeup()
{
    MHostPump::RunDue();
    return AAX_CEffectGUI::TimerWakeup();
}

void MAAXGUI::CreateViewContents()
{
    MCatchAll("MAAXGUI::CreateViewContents",
              [&]
              {
                  // CreateViewContainer calls this method too, so a second call must not bind or
                  // create a window again.
                  if (adapter != nullptr)
                      return;
                  auto* const bound = dynamic_cast<MAudioPluginAAXAdapter*>(GetEffectParameters());
                  if (bound == nullptr)
                      return;
                  adapter = bound;
                  // Registered before the window is created, so the adapter already knows its
                  // editor while CreatePluginWindow runs.
                  bound->SetEditor(this);
                  MAudioPlugin* const plugin = bound->GetPlugin();
                  if (plugin == nullptr)
                      return;
                  if (auto* const module = dynamic_cast<MWindowsModule*>(plugin->GetModule()))
                      module->SetStyleSaveOnWindowInit(false);
                  plugin->CreatePluginWindow();
              });
}

void MAAXGUI::CreateViewContainer()
{
    MCatchAll("MAAXGUI::CreateViewContainer",
              [&]
              {
                  // Makes the container call work whether or not the contents were created before
                  // it.
                  CreateViewContents();
                  MAudioPlugin* const plugin = adapter != nullptr ? adapter->GetPlugin() : nullptr;
                  if (plugin == nullptr || plugin->pluginWindow == nullptr)
                      return;
                  void* const view = GetViewContainerPtr();
                  if (view == nullptr || GetViewContainerType() != AAX_eViewContainer_Type_X11Window)
                      return;
                  // Lives to the end of this body, so ChangeEditorSize returns early during the
                  // creation, parenting and showing below.
                  MAAXGUIDetail::AttachGuard const hold(adapter->editorResizeGuard);
                  plugin->CreatePluginSystemWindow(false);
                  MControl& window = *plugin->pluginWindow;
                  window.SetSystemParent(view, nullptr);
                  plugin->SetPluginWindowDisplayed(true);
                  window.Show();
              });
}

void MAAXGUI::DeleteViewContainer()
{
    MCatchAll("MAAXGUI::DeleteViewContainer",
              [&]
              {
                  MAudioPlugin* const plugin = adapter != nullptr ? adapter->GetPlugin() : nullptr;
                  // The window object and the binding remain, so a later CreateViewContainer can
                  // attach the same window again.
                  if (plugin != nullptr && plugin->pluginWindow != nullptr)
                      plugin->SetPluginWindowDisplayed(false);
              });
}
