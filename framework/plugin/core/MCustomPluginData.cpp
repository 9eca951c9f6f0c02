/*
 * Reads settings from the product definition's root element and keeps the preset IDs with a folder
 * and a name for each of the two A/B slots. The getters look their attributes up at each call, so
 * they give their fallbacks until the definition is loaded. AddPresetID grows all the lists
 * together, so an index from GetPresetIDIndex is valid in each of them.
 */
#include "core/MCustomPluginData.h"

#include <algorithm>

#include "runtime/MException.h"
#include "text/MStringAndHash.h"

namespace
{

constexpr MStringKey PresetFoldersKey("presetfolders");
constexpr MStringKey PresetFoldersShowKey("presetfoldersshow");
constexpr MStringKey PublicMultiKey("publicmulti");
constexpr MStringKey MultiKey("multi");

} // namespace

MAudioPlugin::MCustomPluginData::MCustomPluginData()
    : MXmlItem(), slotSwitches{SwitchValue(static_cast<char>(0), 0, 1), SwitchValue(static_cast<char>(0), 0, 1)},
      oversampling(0, 0, 3)
{
    for (SwitchValue& value : slotSwitches)
    {
        value.SetMinimum(0);
        value.SetMaximum(1);
        value.OnRangeChanged();
    }
    oversampling.SetMinimum(0);
    oversampling.SetMaximum(3);
    oversampling.SetInc(1);
    oversampling.SetMaxInc(10);
    // Takes entry 0, so it must come before any other ID is added.
    AddPresetID(MStringT<60>());
}

MAudioPlugin::MCustomPluginData::~MCustomPluginData() = default;

int MAudioPlugin::MCustomPluginData::GetDefinitionInt(MStringAndHashT<24> const& name, int fallback) const
{
    return HasAttribute(name) ? GetAttribute().GetInt32() : fallback;
}

int MAudioPlugin::MCustomPluginData::IsEnablePresetFolders() const
{
    return GetDefinitionInt(PresetFoldersKey, 1);
}

int MAudioPlugin::MCustomPluginData::IsShowPresetFolders() const
{
    return GetDefinitionInt(PresetFoldersShowKey, 0);
}

int MAudioPlugin::MCustomPluginData::GetPublicMulti() const
{
    int const published = GetDefinitionInt(PublicMultiKey, 0);
    int const existing = GetDefinitionInt(MultiKey, 0);
    // With 8 published but only 4 existing the result is 4; a negative attribute gives 0.
    return std::max(0, std::min(published, existing));
}

void MAudioPlugin::MCustomPluginData::AddPresetID(MStringT<60> const& id)
{
    presetIDs.Add(id);
    for (int slot = 0; slot < 2; ++slot)
    {
        presetFolders[slot].Add(MStringT<60>());
        presetNames[slot].Add(MStringT<60>("INIT"));
    }
}

// A linear search, so the first of duplicate IDs wins.
int MAudioPlugin::MCustomPluginData::GetPresetIDIndex(MStringT<60> const& id) const
{
    for (int i = 0; i < presetIDs.GetCount(); ++i)
        if (MStringCompare::CompareStrings(presetIDs[i], 0, id, 0, MStringCompare::MaximumCount) == 0)
            return i;
    throw MException(MStringT<60>("Unknown preset ID."));
}
