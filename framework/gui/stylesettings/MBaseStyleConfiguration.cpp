#include "stylesettings/MBaseStyleConfiguration.h"

#include <algorithm>

#include "core/MWindows.h"
#include "core/MWindowsModule.h"
#include "presets/MPresetWindow.h"
#include "styles/MBaseStyle.h"

namespace MBaseStyleConfigurationParts
{
// The GUI module's root control, where windows are made; control itself
// without a module or root.
MControl& RootOf(MControl& control)
{
    MWindowsModule* const module = control.Module;
    return module != nullptr && module->RootControl != nullptr ? *module->RootControl : control;
}

// A window's current extent (collapsed: the width it keeps and its
// collapsed height) while it is shown; (0, 0) otherwise.
MVector2DT<int> ShownExtent(MControl* window)
{
    if (window == nullptr || !window->IsVisibleButMayBeEmpty())
        return {0, 0};
    if (window->IsCollapsed())
        return {std::max(window->Size.x, window->CollapsedSize.x), window->CollapsedSize.y};
    return window->Size;
}
} // namespace MBaseStyleConfigurationParts

MBaseStyleConfiguration::MBaseStyleConfiguration(MControl& control, MBaseStyle& style)
    : MWindow(MBaseStyleConfigurationParts::RootOf(control), MStringT<60>("MBaseStyleConfiguration"))
{
    MControl* const owner = control.Has(ControlFlag::Root) ? nullptr : control.Window;
    MakeWindow(owner, MStringT<60>("Style configuration"), 1, {0, 0}, {1, 1}, 0);
    Set(WindowFlag::AutoSaveState, true);
    Set(WindowFlag::SaveWindowSize, false);
    Set(WindowFlag::SaveSubControlState, false);
    // A colour editor or the preset window becoming active must not close
    // the settings window.
    Set(WindowFlag::CloseOnDeactivation, false);
    SetStyle(&style);
    style.SaveConfiguration(SavedConfiguration);
    PresetManager.Style = &style;
    PresetManager.onPresetLoaded.Add(this, &MBaseStyleConfiguration::OnStylePresetChange);
}

MBaseStyleConfiguration::~MBaseStyleConfiguration() = default;

void MBaseStyleConfiguration::PrepareModuleStyle()
{
    MStyle* const main = GetMainStyle();
    MWindowsModule* const module = main != nullptr ? main->GetModule() : nullptr;
    if (module != nullptr && module->DefaultStyle != nullptr && MWindows::Instance != nullptr)
        module->DefaultStyle = MWindows::Instance->PrepareChangeStyle(*module->DefaultStyle);
}

void MBaseStyleConfiguration::UpdateChange(char prepare)
{
    MStyle* const style = GetMainStyle();
    if (prepare != 0)
        PrepareModuleStyle();
    if (style == nullptr)
        return;
    // The colour schemes' preset window keeps at least its size across the
    // change and takes the activation while it is shown.
    MControl* const presets = PresetManager.GetPresetWindow();
    MVector2DT<int> const before = MBaseStyleConfigurationParts::ShownExtent(presets);
    MWindowsModule* const module = style->GetModule() != nullptr ? style->GetModule() : Module;
    if (module != nullptr)
        style->Initialize(*module);
    Changed = 1;
    if (MWindows::Instance != nullptr)
        MWindows::Instance->UpdateStyle(*style);
    MControl* const shown = PresetManager.GetPresetWindow();
    MVector2DT<int> const after = MBaseStyleConfigurationParts::ShownExtent(shown);
    if (shown != nullptr && after.x > 0 && after.y > 0)
    {
        if (shown == presets)
            shown->SetSize({std::max(after.x, before.x), std::max(after.y, before.y)});
        shown->Activate();
        return;
    }
    Activate();
}

void MBaseStyleConfiguration::OnStyleChange(MOnNotifyParams&)
{
    UpdateStyle(1, 0);
}

void MBaseStyleConfiguration::OnStyleSettingsChange(MOnNotifyParams&)
{
    UpdateStyle(0, 0);
}

void MBaseStyleConfiguration::OnStylePresetChange(MOnNotifyParams&)
{
    UpdateStyle(0, 1);
}

void MBaseStyleConfiguration::OnCancel(MOnNotifyParams&)
{
    PrepareModuleStyle();
    if (MStyle* const style = GetMainStyle())
        style->LoadConfiguration(SavedConfiguration);
    UpdateChange(1);
    EndModal(MModalValue::Cancel);
}
