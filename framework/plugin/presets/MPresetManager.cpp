#include "presets/MPresetManager.h"

#include "xml/MXmlStore.h"

void (*MPresetManagerHooks::Randomize)(MPresetManager&) = nullptr;
void (*MPresetManagerHooks::UpdatePresetName)(MPresetManager&) = nullptr;

void MPresetManagerState::Store(MXmlStore& store)
{
    MStringT<60> const none;
    store.Store("CurrentPresetID", currentPresetID, none);
    store.Store("CurrentPresetName", currentPresetName, none);
}

MPresetManager::MPresetManager() = default;

MPresetManager::~MPresetManager() = default;

void MPresetManager::Initialize(MPresetBase& owner_, MStringT<60> const& name_, MControl* parent_,
                                MStringT<60> const& path_)
{
    owner = &owner_;
    parent = parent_;
    name = name_;
    path = path_;
}

void MPresetManager::Randomize()
{
    if (MPresetManagerHooks::Randomize != nullptr)
        MPresetManagerHooks::Randomize(*this);
}

void MPresetManager::UpdatePresetName()
{
    if (MPresetManagerHooks::UpdatePresetName != nullptr)
        MPresetManagerHooks::UpdatePresetName(*this);
}
