#pragma once

#include "events/MEvent.h"
#include "text/MString.h"

class MControl;
class MPresetBase;
class MXmlStore;

// The identity of a preset manager's current preset, stored with its owner:
// "CurrentPresetID" and "CurrentPresetName", each written only when set.
class MPresetManagerState
{
public:
    void Store(MXmlStore& store);

    MStringT<60> currentPresetID;
    MStringT<60> currentPresetName;
};

// The preset database of one preset owner: it saves and loads presets
// through the owner's SavePreset and LoadPreset. The database, its window
// and its randomizer belong to the GUI library, which reaches a manager
// through MPresetManagerHooks; without them the manager keeps its binding
// and state and does nothing visible. Main thread.
class MPresetManager
{
public:
    MPresetManager();
    MPresetManager(MPresetManager const&) = delete;
    MPresetManager& operator=(MPresetManager const&) = delete;
    virtual ~MPresetManager();

    // Binds the manager to its owner, the name of its preset collection, an
    // optional parent control and an optional explicit file path.
    void Initialize(MPresetBase& owner, MStringT<60> const& name, MControl* parent, MStringT<60> const& path);
    // Random settings made from the collection's presets, loaded through
    // the owner.
    void Randomize();
    // Shows the current preset's name on the manager's button.
    void UpdatePresetName();

    MPresetBase* GetOwner() const { return owner; }
    MStringT<60> const& GetName() const { return name; }
    MStringT<60> const& GetPath() const { return path; }
    MControl* GetParent() const { return parent; }
    MPresetManagerState& GetState() { return state; }

    // Raised by the randomizer after a random preset was loaded into the
    // owner; owners subscribe to re-derive what the preset leaves open.
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> onRandomize;

private:
    MPresetBase* owner = nullptr;
    MControl* parent = nullptr;
    MStringT<60> name;
    MStringT<60> path;
    MPresetManagerState state;
};

// What the GUI library's preset database does for a manager; unset, nothing.
struct MPresetManagerHooks
{
    static void (*Randomize)(MPresetManager& manager);
    static void (*UpdatePresetName)(MPresetManager& manager);
};
