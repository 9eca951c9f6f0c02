#include "parameters/MParameterBool.h"

#include "core/MPlugin.h"

MParameterBool::MParameterBool()
{
    SetFlag(FlagStepped, true);
}

void MParameterBool::SetB(MPlugin* plugin, MStringT<4> const& name_, MStringT<4> const& id, MStringT<60> const& help_,
                          char defaultValue, MParameterButtonType::Enum, char)
{
    Initialize(plugin, name_, id, help_);
    SetFlag(FlagStepped, true);
    defaultState = defaultValue != 0 ? 1 : 0;
    *value = defaultState;
}

double MParameterBool::GetParameterEdited()
{
    return *value != 0 ? 1.0 : 0.0;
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
    unsigned char const state = ratio >= 0.5 ? 1 : 0;
    if ((*value != 0 ? 1 : 0) == state)
        return false;
    *value = state;
    changed = true;
    // Audio-safe: on the audio thread the queueing takes no lock.
    QueueChange();
    if (HasFlag(FlagMarksUpdate) && owner != nullptr)
        owner->SetUpdateNeeded();
    MOnNotifyParams record = Record();
    OnChangeProcessing.ExecuteImmediately(record);
    return true;
}

bool MParameterBool::SetParameterProcessing(double)
{
    return MParameter::SetParameterProcessing(GetParameterEdited());
}
