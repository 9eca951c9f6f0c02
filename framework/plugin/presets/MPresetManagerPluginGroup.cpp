/*
 * Saves and loads one parameter group's settings as a preset and gives the group a manager for
 * such presets. Both directions go through the plug-in's StoreGroup, and the flag passed to
 * MXmlStore tells writing (true) from reading (false). Create builds a manager around its own
 * preset owner, then moves it into the group.
 */
#include "presets/MPresetManagerPluginGroup.h"

#include "core/MPlugin.h"
#include "parameters/MParameterGroup.h"
#include "runtime/MException.h"
#include "xml/MXmlStore.h"

#include <memory>

// ---------------------------------------------------------------------------
// MPresetManagerPluginGroupBase

MPresetManagerPluginGroupBase::MPresetManagerPluginGroupBase(MParameterGroup& group_, int index_)
    : group(&group_), index(index_)
{
}

MPresetManagerPluginGroupBase::~MPresetManagerPluginGroupBase() = default;

bool MPresetManagerPluginGroupBase::SavePreset(MXmlItem& preset, int index_, MControl& parent, char silent,
                                               MStringT<60> const& name)
{
    MPlugin* const plugin = group->GetOwner();
    if (plugin == nullptr)
        return false;
    // The base step comes before the store, so a cancelled naming returns before any group
    // settings are written.
    if (!MPresetBase::SavePreset(preset, index_, parent, silent, name))
        return false;
    MXmlStore store(preset, true);
    return plugin->StoreGroup(*group, store);
}

bool MPresetManagerPluginGroupBase::LoadPreset(MXmlItem& preset, MControl*)
{
    MPlugin* const plugin = group->GetOwner();
    if (plugin == nullptr)
        return false;
    bool loaded = false;
    // Both handlers turn an exception into a false result, so control still reaches the updates
    // below.
    try
    {
        MXmlStore store(preset, false);
        loaded = plugin->StoreGroup(*group, store);
    }
    catch (MException const&)
    {
        loaded = false;
    }
    catch (...)
    {
        MReportUnexpectedException("MPresetManagerPluginGroupBase::LoadPreset");
        loaded = false;
    }
    // Whatever was loaded before a failure takes effect.
    plugin->LoadUpdate();
    plugin->LoadUpdateGUI();
    return loaded;
}

// ---------------------------------------------------------------------------
// MPresetManagerPluginGroup

MPresetManagerPluginGroup::MPresetManagerPluginGroup(MParameterGroup& group, MStringT<60> const& name, int index)
    : presetOwner(group, index)
{
    // The body runs after presetOwner is constructed, so the base class receives a finished
    // object.
    Initialize(presetOwner, name, nullptr, MStringT<60>());
}

MPresetManagerPluginGroup::~MPresetManagerPluginGroup() = default;

MPresetManagerPluginGroup& MPresetManagerPluginGroup::Create(MParameterGroup& group, MStringT<60> const& name,
                                                             int index)
{
    std::unique_ptr<MPresetManagerPluginGroup> manager(new MPresetManagerPluginGroup(group, name, index));
    // Taken before the move, which leaves the unique_ptr null.
    MPresetManagerPluginGroup& result = *manager;
    group.SetPresetManager(std::move(manager));
    return result;
}
