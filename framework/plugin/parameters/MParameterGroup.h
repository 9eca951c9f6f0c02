#pragma once

#include "parameters/MParameter.h"
#include "values/MTypeStorage.h"

#include <cstdint>
#include <memory>

class MPresetManagerPluginGroup;
class MXmlStore;

// The head of a group of parameters: the parameters after it in a plug-in's
// list belong to it, up to the next tab or section-starting group. A group
// can carry an on/off switch for the whole group (stored and automatable),
// a collapsed state for the editor (stored with the plug-in's state, never
// changed by a preset) and a preset manager of its own. A group that starts
// a section (editor flag 3) names a new section of the host's parameter
// names; one that does not nests under the section's group; a no-section
// group names none. Main thread; host automation may set the switch on the
// audio thread.
class MParameterGroup : public MParameterWithGUI
{
public:
    // Bits of the group flags.
    enum : std::uint16_t
    {
        GroupCollapsible = 0x4,
        GroupCollapsedByDefault = 0x8,
        GroupNested = 0x400,
        GroupUnnamedSection = 0x800,
        GroupHasSwitch = 0x1000,
        GroupOption = 0x2000,
        GroupKeptBySetG = 0xc000,
        GroupInitial = 0x50,
    };

    explicit MParameterGroup(MTypeStorage<char, char> const& storage = MTypeStorage<char, char>(char(0)));
    ~MParameterGroup() override;

    // A group without a switch: kept out of the host automation list.
    void SetG(MPlugin* plugin, MStringT<4> const& name, MStringT<4> const& id, MStringT<4> const& help, char flag);
    // A group with a switch that starts at defaultValue and can be automated.
    void SetG(MPlugin* plugin, MStringT<4> const& name, MStringT<4> const& id, MStringT<4> const& help, char flag,
              char defaultValue);
    // Points the switch at an outside byte (which must outlive it).
    void Bind(char* variable) { state = variable != nullptr ? variable : &ownState; }

    int GetParameterType() override { return TypeGroup; }
    int GetParameterValueCount() override { return 2; }
    double GetParameterEdited() override;
    double GetParameterProcessing() override;
    double GetParameterDefaultValue() override;
    // On when ratio >= 0.5; unchanged: false and nothing else; changed: the
    // switch byte, OnChange queued, true (no processing step).
    bool SetParameterEdited(double ratio) override;
    // Random settings from the group's presets, when it has a preset manager.
    void GenerateRandomSettingsSmart() override;
    MStringT<60> GetParameterValueText() override;
    MStringT<60> GetParameterValueTextFrom01(double ratio) override;
    double ParseParameterValueText(MStringT<60> const& text) override;
    // The switch, the collapsed state and the preset manager's state.
    void Store(MXmlStore& store, char trimmed) override;
    void RemoveEditorReferences() override;
    void UpdateEditorState() override;
    void SetupGUI() override;

    bool IsSectionStart() const { return (GetEditorFlags() & EditorEndsGroup) != 0; }
    bool IsUnnamedSection() const { return (groupFlags & GroupUnnamedSection) != 0; }
    bool IsNested() const { return (groupFlags & GroupNested) != 0; }
    bool HasSwitch() const { return (groupFlags & GroupHasSwitch) != 0; }
    bool IsOn() const { return *state != 0; }
    char* GetVariable() const { return state; }
    bool IsCollapsed() const { return collapsed != 0; }
    void SetCollapsed(bool on) { collapsed = on ? 1 : 0; }

    MPresetManagerPluginGroup* GetPresetManager() const { return presetManager.get(); }
    // Installs the group's preset manager; the previous one is destroyed.
    void SetPresetManager(std::unique_ptr<MPresetManagerPluginGroup> manager);

    std::uint16_t groupFlags = 0;
    // A second control of the editor (the switch button); borrowed.
    MControl* secondControl = nullptr;

private:
    void Declare(MPlugin* plugin, MStringT<4> const& name, MStringT<4> const& id, MStringT<4> const& help, char flag,
                 char defaultValue);

    char ownState;
    char* state;
    char defaultState = 0;
    char collapsed = 0;
    std::unique_ptr<MPresetManagerPluginGroup> presetManager;
};

// The head of a page of the editor. Named, not stored and kept out of the
// host list unless its owner gives it an identifier and the stored flag;
// then it keeps the selected page. Main thread.
class MParameterTab : public MParameterWithGUI
{
public:
    MParameterTab();
    ~MParameterTab() override;

    void SetTab(MPlugin* plugin, MStringT<60> const& name);

    int GetParameterType() override { return TypeTab; }
    // The selected page under the storage name + "Tab", from page 1 on
    // (always in group mode).
    void Store(MXmlStore& store, char trimmed) override;
    void RemoveEditorReferences() override;
    void UpdateEditorState() override {}

    int selectedPage = 0;
    std::uint8_t presentationFlags = 0;
    int count = 0;
    // A second control of the editor (the page bar); borrowed.
    MControl* secondControl = nullptr;
};
