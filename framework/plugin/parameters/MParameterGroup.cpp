/*
 * Implements the head of a parameter group, with its optional switch, collapsed state and preset
 * manager, and the editor tab that remembers a page. Both SetG forms go through Declare, which
 * resets flags and state before they add their own settings. The switch is read and written
 * through the state pointer, which leads to the group's own byte or to one supplied from outside.
 * Loading writes the switch, the collapsed state and the page directly, without queuing a change.
 */
#include "parameters/MParameterGroup.h"

#include "parameters/MParameterBool.h"
#include "presets/MPresetManagerPluginGroup.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

// ---------------------------------------------------------------------------
// MParameterGroup

MParameterGroup::MParameterGroup(MTypeStorage<char, char> const& storage)
    : ownState(storage.IsBound() ? 0 : storage.GetValue()), state(storage.IsBound() ? storage.GetVariable() : &ownState)
{
    SetFlag(FlagNotAutomated, true);
}

// Defined here because the header only forward-declares MPresetManagerPluginGroup, and unique_ptr
// needs the complete type to delete it.
MParameterGroup::~MParameterGroup() = default;

void MParameterGroup::Declare(MPlugin* plugin, MStringT<4> const& name_, MStringT<4> const& id,
                              MStringT<4> const& help_, char flag, char defaultValue)
{
    // Only the bits of GroupKeptBySetG survive, so 0xd00c becomes 0xc050. The collapsible, nested
    // and section bits are lost with the rest and must be set after SetG.
    groupFlags = static_cast<std::uint16_t>((groupFlags & GroupKeptBySetG) | GroupInitial);
    SetFlag(FlagReportsTouch, false);
    collapsed = 0;
    Initialize(plugin, name_, id, MStringT<60>(help_));
    SetFlag(FlagStepped, true);
    layoutCode = 2;
    if ((flag & 1) != 0)
        groupFlags |= GroupOption;
    // The default is written through the state pointer, so an outside byte receives it only if it
    // was bound before SetG.
    defaultState = defaultValue;
    *state = defaultValue;
}

void MParameterGroup::SetG(MPlugin* plugin, MStringT<4> const& name_, MStringT<4> const& id, MStringT<4> const& help_,
                           char flag)
{
    Declare(plugin, name_, id, help_, flag, 0);
    SetFlag(FlagNotAutomated, true);
}

void MParameterGroup::SetG(MPlugin* plugin, MStringT<4> const& name_, MStringT<4> const& id, MStringT<4> const& help_,
                           char flag, char defaultValue)
{
    Declare(plugin, name_, id, help_, flag, defaultValue);
    // Declare clears this bit, so it is set afterwards. HasSwitch depends on it, and without it
    // Store and UpdateEditorState ignore the switch.
    groupFlags |= GroupHasSwitch;
    // The switch is registered like any parameter, so a host can automate
    // it.
    SetFlag(FlagNotAutomated, false);
}

double MParameterGroup::GetParameterEdited()
{
    return *state != 0 ? 1.0 : 0.0;
}

double MParameterGroup::GetParameterProcessing()
{
    return GetParameterEdited();
}

double MParameterGroup::GetParameterDefaultValue()
{
    return defaultState != 0 ? 1.0 : 0.0;
}

bool MParameterGroup::SetParameterEdited(double ratio)
{
    char const next = ratio >= 0.5 ? 1 : 0;
    // An outside byte may hold a nonzero value other than 1. Both sides are compared as 0 or 1, so
    // a byte of 5 set to on counts as unchanged and keeps its 5.
    if ((*state != 0 ? 1 : 0) == next)
        return false;
    *state = next;
    QueueChange();
    return true;
}

void MParameterGroup::GenerateRandomSettingsSmart()
{
    if (presetManager)
        presetManager->Randomize();
}

MStringT<60> MParameterGroup::GetParameterValueText()
{
    return MParameterOnOff::Text(IsOn());
}

MStringT<60> MParameterGroup::GetParameterValueTextFrom01(double ratio)
{
    return MParameterOnOff::Text(ratio >= 0.5);
}

double MParameterGroup::ParseParameterValueText(MStringT<60> const& text)
{
    return MParameterOnOff::Parse(text);
}

void MParameterGroup::Store(MXmlStore& store, char trimmed)
{
    if (!IsStored())
        return;
    bool const collapsible = (groupFlags & GroupCollapsible) != 0;
    bool const collapsedByDefault = (groupFlags & GroupCollapsedByDefault) != 0;
    if (!HasSwitch() && !collapsible && !presetManager)
        return;
    // Saving uses identifier form 1; loading falls back to form 0 for settings without the new
    // parameter IDs. The switch, collapsed and preset manager keys all build on this name.
    MStringT<60> const name_ = GetStorageIdentifier(store.IsSaving() || store.HasNewParameterIDs() ? 1 : 0, trimmed);
    MStringT<60> collapsedName(name_);
    collapsedName << "Collapsed";
    MStringAndHashT<24> const key(name_);
    MStringAndHashT<24> const collapsedKey(collapsedName);
    if (store.IsSaving())
    {
        if (HasSwitch() && (trimmed || (*state != 0) != (defaultState != 0)))
            store->SetAttribute(key, MVariant(char(*state != 0 ? 1 : 0)));
        // A group collapsed by default writes its state even when open, because a missing
        // attribute loads as 1 there. Otherwise missing means 0, so only a collapsed group needs
        // the attribute.
        if (collapsible && (collapsedByDefault || collapsed != 0))
            store->SetAttribute(collapsedKey, MVariant(collapsed));
    }
    else
    {
        if (HasSwitch())
        {
            // GetAttribute takes no key: it returns the one HasAttribute has just found, so no
            // other lookup may come between the two.
            if (store->HasAttribute(key))
                *state = store->GetAttribute().GetInt32() != 0 ? 1 : 0;
            else
                *state = defaultState != 0 ? 1 : 0;
        }
        // A preset never changes which groups are collapsed.
        if (collapsible && !store.IsPreset())
        {
            if (store->HasAttribute(collapsedKey))
                collapsed = static_cast<char>(store->GetAttribute().GetInt32());
            else
                collapsed = collapsedByDefault ? 1 : 0;
        }
    }
    if (presetManager)
    {
        MStringT<60> childName(name_);
        childName << "PresetManager";
        MXmlItem* const child = store->GetSubItem(childName);
        MXmlStore inner(store, *child);
        presetManager->GetState().Store(inner);
        // A sub-item left without content is dropped, so a preset manager with nothing to store
        // leaves no empty element behind. This comes last, because inner works on child.
        if (child->GetAttributeCount() == 0 && child->GetSubItemCount() == 0)
            store->DeleteSubItem(*child);
    }
}

void MParameterGroup::RemoveEditorReferences()
{
    // With no editor set, UpdateEditorState returns early and cannot reach a control that is gone.
    SetEditor(nullptr);
    secondControl = nullptr;
}

void MParameterGroup::UpdateEditorState()
{
    MControl* const editor = GetEditor();
    if (editor == nullptr)
        return;
    // There may be no installed controls; the switch state is then not applied, but the base class
    // update still runs.
    MParameterEditorControls* const controls = MParameterEditorControls::Installed.Get();
    if (HasSwitch() && controls != nullptr)
        controls->ApplySwitchState(*editor, IsOn());
    MParameterWithGUI::UpdateEditorState();
}

void MParameterGroup::SetupGUI()
{
    UpdateEditorState();
    if (presetManager)
        presetManager->UpdatePresetName();
}

void MParameterGroup::SetPresetManager(std::unique_ptr<MPresetManagerPluginGroup> manager)
{
    presetManager = std::move(manager);
}

// ---------------------------------------------------------------------------
// MParameterTab

MParameterTab::MParameterTab() = default;

MParameterTab::~MParameterTab() = default;

void MParameterTab::SetTab(MPlugin* plugin, MStringT<60> const& name_)
{
    // The identifier ~ makes Store return early, so the page is kept only after the owner assigns
    // another one.
    Initialize(plugin, MStringT<4>(name_), "~", MStringT<60>());
    SetFlag(FlagNotAutomated, true);
    presentationFlags = static_cast<std::uint8_t>((presentationFlags & 0x30) | 0x3a);
    count = 4;
    selectedPage = 0;
}

void MParameterTab::Store(MXmlStore& store, char trimmed)
{
    if (!IsStored() || identifier.IsEmpty() || identifier == "~")
        return;
    MStringT<60> tabName(GetStorageIdentifier(store.IsSaving() || store.HasNewParameterIDs() ? 1 : 0, trimmed));
    tabName << "Tab";
    MStringAndHashT<24> const key(tabName);
    if (store.IsSaving())
    {
        // Page 0 is left out because a missing attribute loads as 0; a trimmed store writes it
        // too.
        if (trimmed || selectedPage >= 1)
            store->SetAttribute(key, MVariant(selectedPage));
        return;
    }
    selectedPage = store->HasAttribute(key) ? store->GetAttribute().GetInt32() : 0;
}

void MParameterTab::RemoveEditorReferences()
{
    SetEditor(nullptr);
    secondControl = nullptr;
}
