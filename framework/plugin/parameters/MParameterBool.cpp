/*
 * Implements a two-state parameter whose edited and processing values are one and the same char,
 * held either in the object or in a variable it is bound to. Ratios and texts are reduced to on or
 * off, and an actual change queues OnChange and runs the processing event. Store leaves out values
 * equal to the default, so a load must restore the default when the attribute is absent.
 */
#include "parameters/MParameterBool.h"

#include "core/MPlugin.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

double MParameterOnOff::Parse(MStringT<60> const& text)
{
    MStringT<60> trimmed(text);
    using Blanks = MStringT<60>::CutOffClassificators::Whitespace;
    trimmed.CutOffFromBeginningT(Blanks());
    trimmed.CutOffFromEndT(Blanks());
    return trimmed == "0" || trimmed == "Off" ? 0.0 : 1.0;
}

// When the storage is bound, state points at the outside variable, which must outlive every use of
// this parameter; otherwise it points at ownState.
MParameterBool::MParameterBool(MTypeStorage<char, char> const& storage)
    : ownState(storage.IsBound() ? 0 : storage.GetValue()), state(storage.IsBound() ? storage.GetVariable() : &ownState)
{
    SetFlag(FlagStepped, true);
}

MParameterBool::~MParameterBool() = default;

void MParameterBool::SetB(MPlugin* plugin, MStringT<4> const& name_, MStringT<4> const& id, MStringT<4> const& help_,
                          char defaultValue, MParameterButtonType::Enum type, char flag)
{
    Initialize(plugin, name_, id, MStringT<60>(help_));
    SetFlag(FlagStepped, true);
    defaultState = defaultValue;
    *state = defaultValue;
    // A flag of 0 gives 12, 1 gives 9 and 2 gives 8.
    boolFlags = static_cast<std::uint8_t>(8 | ((flag & 1) != 0 ? 1 : 0) | (flag == 0 ? 4 : 0));
    buttonType = type;
}

double MParameterBool::GetParameterEdited()
{
    return *state != 0 ? 1.0 : 0.0;
}

double MParameterBool::GetParameterProcessing()
{
    return GetParameterEdited();
}

double MParameterBool::GetParameterDefaultValue()
{
    return defaultState != 0 ? 1.0 : 0.0;
}

bool MParameterBool::SetParameterEdited(double ratio)
{
    char const next = ratio >= 0.5 ? 1 : 0;
    // Any nonzero char counts as on, so a bound variable holding 5 is already on and a ratio of
    // 0.5 changes nothing.
    if ((*state != 0 ? 1 : 0) == next)
        return false;
    *state = next;
    changed = true;
    // Audio-safe: on the audio thread the queueing takes no lock.
    QueueChange();
    MParameter::SetParameterProcessing(next);
    return true;
}

bool MParameterBool::SetParameterProcessing(double)
{
    // The argument is dropped: the edited state is already the processing state, so only the
    // update mark and the event remain.
    return MParameter::SetParameterProcessing(GetParameterEdited());
}

MStringT<60> MParameterBool::GetParameterValueText()
{
    return MParameterOnOff::Text(IsOn());
}

MStringT<60> MParameterBool::GetParameterValueTextFrom01(double ratio)
{
    return MParameterOnOff::Text(ratio >= 0.5);
}

double MParameterBool::ParseParameterValueText(MStringT<60> const& text)
{
    return MParameterOnOff::Parse(text);
}

void MParameterBool::Store(MXmlStore& store, char trimmed)
{
    if (!IsStored())
        return;
    bool const on = *state != 0;
    if (store.IsSaving())
    {
        // A trimmed save writes the value even when it equals the default. With a default of on,
        // an untrimmed save writes 0 for off and nothing for on.
        if (trimmed || on != (defaultState != 0))
            store->SetAttribute(MStringAndHashT<24>(GetStorageIdentifier(1, trimmed)), MVariant(char(on ? 1 : 0)));
        return;
    }
    if (MVariant const* const stored = FindStoredValue(store, trimmed))
        *state = stored->GetInt32() != 0 ? 1 : 0;
    else
        *state = defaultState != 0 ? 1 : 0;
}

// Stores the state under a name and default given by the caller, without consulting IsStored or
// the parameter's own default.
void MParameterBool::StoreValue(MXmlStore& store, MStringT<60> const& attribute, char defaultValue)
{
    MStringAndHashT<24> const key(attribute);
    if (store.IsSaving())
    {
        if ((*state != 0) != (defaultValue != 0))
            store->SetAttribute(key, MVariant(*state));
        return;
    }
    *state = store->HasAttribute(key) ? static_cast<char>(store->GetAttribute().GetInt8()) : defaultValue;
}
