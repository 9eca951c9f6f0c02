#pragma once

#include "core/MPresetBase.h"
#include "presets/MPresetManager.h"

class MParameterGroup;

// The preset owner of one parameter group: a preset of the group is the
// group's part of its plug-in's settings, stored by the plug-in's group
// store under the trimmed names, so a preset of one group loads into
// another group of the same layout. Main thread.
class MPresetManagerPluginGroupBase : public MPresetBase
{
public:
    MPresetManagerPluginGroupBase(MParameterGroup& group, int index);
    ~MPresetManagerPluginGroupBase() override;

    // False without an owner plug-in, or when the naming is cancelled
    // (MPresetBase::SavePreset; silent asks nothing); otherwise the result
    // of the plug-in's group store.
    bool SavePreset(MXmlItem& preset, int index, MControl& parent, char silent, MStringT<60> const& name) override;
    // The plug-in's group store on the preset; then, in every case, the
    // plug-in's LoadUpdate and LoadUpdateGUI. False without an owner plug-in
    // or when the store fails.
    bool LoadPreset(MXmlItem& preset, MControl* parent) override;

    MParameterGroup& GetGroup() const { return *group; }
    int GetIndex() const { return index; }

private:
    MParameterGroup* group;
    int index;
};

// A group's preset manager, serving its own preset owner. Constructing one
// installs it as the group's preset manager (destroying the previous one);
// the group owns it.
class MPresetManagerPluginGroup : public MPresetManager
{
public:
    // Creates the manager and hands it to the group; returns it.
    static MPresetManagerPluginGroup& Create(MParameterGroup& group, MStringT<60> const& name, int index);
    ~MPresetManagerPluginGroup() override;

    MPresetManagerPluginGroupBase& GetPresetOwner() { return presetOwner; }

private:
    MPresetManagerPluginGroup(MParameterGroup& group, MStringT<60> const& name, int index);

    MPresetManagerPluginGroupBase presetOwner;
};
