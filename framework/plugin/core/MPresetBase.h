#pragma once

#include "events/MEvent.h"
#include "text/MString.h"

class MContent;
class MControl;
class MXmlItem;
class MXmlStore;

// The interface of anything that has presets: the preset manager asks it
// for a preset's display content, has it write a preset into an element and
// load one back. An event target, so that handlers attached on its behalf go
// with it. The defaults of the display and the writing are the preset
// manager's (reached through MPluginHooks; without it nothing is written).
// Main thread.
class MPresetBase : public MEventTarget
{
public:
    MPresetBase() = default;
    ~MPresetBase() override;

    // Whether the display content needs the preset's data; false.
    virtual bool IsPresetContentNeedData();
    virtual void GetPresetContent(MXmlItem& preset, MContent& content, MControl& parent);
    // Writes the preset into the element; false when nothing was written
    // (cancelled, or no preset manager).
    virtual bool SavePreset(MXmlItem& preset, int index, MControl& parent, char askName, MStringT<60> const& name);
    // Loads the preset from the element; false here.
    virtual bool LoadPreset(MXmlItem& preset, MControl* parent);
    virtual void RandomizeUsingPresets();
};

// A preset owner whose presets are its settings: saving and loading a preset
// run its two-way Store on the preset element.
class MPresetBaseWithStore : public MPresetBase
{
public:
    bool SavePreset(MXmlItem& preset, int index, MControl& parent, char askName, MStringT<60> const& name) override;
    bool LoadPreset(MXmlItem& preset, MControl* parent) override;
    virtual void Store(MXmlStore& store);
};
