#include "core/MPresetBase.h"

#include "MPluginHooks.h"
#include "xml/MXmlStore.h"

MPresetBase::~MPresetBase() = default;

bool MPresetBase::IsPresetContentNeedData()
{
    return false;
}

void MPresetBase::GetPresetContent(MXmlItem& preset, MContent& content, MControl& parent)
{
    if (MPluginHooks::GetPresetContent != nullptr)
        MPluginHooks::GetPresetContent(*this, preset, content, parent);
}

bool MPresetBase::SavePreset(MXmlItem& preset, int index, MControl& parent, char askName, MStringT<60> const& name)
{
    if (MPluginHooks::SavePreset == nullptr)
        return false;
    return MPluginHooks::SavePreset(*this, preset, index, parent, askName, name);
}

bool MPresetBase::LoadPreset(MXmlItem&, MControl*)
{
    return false;
}

void MPresetBase::RandomizeUsingPresets() {}

bool MPresetBaseWithStore::SavePreset(MXmlItem& preset, int, MControl&, char, MStringT<60> const&)
{
    MXmlStore store(preset, true);
    Store(store);
    return true;
}

bool MPresetBaseWithStore::LoadPreset(MXmlItem& preset, MControl*)
{
    MXmlStore store(preset, false);
    Store(store);
    return true;
}

void MPresetBaseWithStore::Store(MXmlStore&) {}
